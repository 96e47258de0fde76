// The fused records of the largest arrays the compiler makes, and of damaged ones of that size:
// every place a record goes on to lies inside the fused array, and every loop's end knows its
// loop, however many records the targets outside the program add.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "compiler/instruction_code.h"

namespace {

using namespace compiler;

struct FullArrayCase {
    const char* name;
    // The raw record at each index of a full array (4251 records).
    std::function<Instruction(int index)> record;
    int userEntry;  // the entry of new instruction 1
    int loopEnds;   // the loops' closing returns that fuse finds
};

std::ostream& operator<<(std::ostream& out, const FullArrayCase& c) { return out << c.name; }

Instruction code(int opcode, int operand = 1) {
    return {static_cast<std::uint8_t>(opcode), 1, static_cast<std::int16_t>(operand), 1};
}

// Record index i of groups of `size` records, at position i % size in its group.
int inGroup(int index, int size) { return index % size; }

const FullArrayCase Cases[] = {
    // WHILE FRONT-IS-CLEAR DO MOVE, as the compiler lays it out, again and again.
    {"loops closed by their returns",
     [](int i) {
         const int base = i - inGroup(i, 5);
         switch (inGroup(i, 5)) {
             case 0:
                 return code(OpWhile);
             case 1:
                 return code(OpFrontIsClear);
             case 2:
                 return code(OpOperand, base + 5);
             case 3:
                 return code(OpMove);
             default:
                 return code(OpReturn);
         }
     },
     0, InstructionCapacity / 5},
    // Every target and every count as far outside the program as the operand reaches.
    {"loops and jumps that lead outside",
     [](int i) {
         switch (inGroup(i, 6)) {
             case 0:
                 return code(OpIterate);
             case 1:
                 return code(OpOperand, 32767);
             case 2:
                 return code(OpOperand, -32768);
             case 3:
                 return code(OpIf);
             case 4:
                 return code(OpFacingNorth);
             default:
                 return code(OpOperand, 32767);
         }
     },
     0, 0},
    // Calls of an instruction whose entry lies outside, the last one's return past the end.
    {"calls that lead outside", [](int i) { return code(i % 2 == 0 ? OpCall : 1); }, 30000, 0},
};

class FusedFullArray : public ::testing::TestWithParam<FullArrayCase> {};

TEST_P(FusedFullArray, EveryPlaceLiesInsideAndEveryLoopEndKnowsItsLoop) {
    const FullArrayCase& c = GetParam();
    Program program;
    for (int i = 0; i < InstructionCapacity; ++i) program.instructions.push_back(c.record(i));
    program.userInstructions.push_back({"P", static_cast<std::int16_t>(c.userEntry)});

    const std::vector<FusedRecord> fused = fuse(program);
    ASSERT_GT(fused.size(), static_cast<std::size_t>(InstructionCapacity));
    const auto inside = [&](int place) {
        return place >= 0 && static_cast<std::size_t>(place) < fused.size();
    };
    int loopEnds = 0;
    for (std::size_t i = 0; i < fused.size(); ++i) {
        const FusedRecord& r = fused[i];
        SCOPED_TRACE(testing::Message() << "record " << i);
        switch (r.kind) {
            case Fused::Call:
                EXPECT_TRUE(inside(r.target) && inside(r.next));
                break;
            case Fused::Jump:
                EXPECT_TRUE(inside(r.target));
                break;
            case Fused::Iterate:
            case Fused::IfFront:
            case Fused::IfLeft:
            case Fused::IfRight:
            case Fused::IfBeeper:
            case Fused::IfFacing:
            case Fused::IfBag:
            case Fused::WhileFront:
            case Fused::WhileLeft:
            case Fused::WhileRight:
            case Fused::WhileBeeper:
            case Fused::WhileFacing:
            case Fused::WhileBag:
                EXPECT_TRUE(inside(r.target) && inside(r.next));
                break;
            case Fused::AgainFront:
            case Fused::Repeat: {
                ++loopEnds;
                EXPECT_TRUE(inside(r.target) && inside(r.next));
                const int loop = r.loop >> 2;
                EXPECT_EQ(r.loop, loopKey(loop, r.kind != Fused::Repeat));
                EXPECT_EQ(r.next, loop + 3);
                EXPECT_EQ(fused[static_cast<std::size_t>(loop)].kind,
                          r.kind == Fused::Repeat ? Fused::Iterate : Fused::WhileFront);
                break;
            }
            case Fused::OffTheEnd:
                EXPECT_GE(i, static_cast<std::size_t>(InstructionCapacity));
                EXPECT_TRUE(r.target >= -1 && r.target < InstructionCapacity);
                break;
            default:
                break;
        }
    }
    EXPECT_EQ(loopEnds, c.loopEnds);
}

std::string caseName(const testing::TestParamInfo<FullArrayCase>& info) {
    std::string name;
    for (const char* p = info.param.name; *p != '\0'; ++p)
        if (*p != ' ') name += *p;
    return name;
}

INSTANTIATE_TEST_SUITE_P(Arrays, FusedFullArray, ::testing::ValuesIn(Cases), caseName);

}  // namespace
