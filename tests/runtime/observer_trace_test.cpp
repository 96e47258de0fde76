// Every call a run makes of its observer, in order, with what the observer can see then (the
// instruction, the settings, the world), for runs that switch the pacing on and off, stop in
// the various places, meet a step limit or loop without a step; held against the traces
// checked in beside this file. A missing trace file is written, and the test fails.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "compiler/instruction_code.h"
#include "compiler/parser.h"
#include "platform/cp437.h"
#include "runtime/interpreter.h"
#include "world/world.h"

namespace {

using runtime::RunSettings;

const std::string TraceFile =
    std::string(KAREL_SOURCE_DIR) + "/tests/runtime/golden/observer_calls.txt";

compiler::Program compiled(const std::vector<std::string>& lines) {
    std::vector<platform::Text> text;
    for (const std::string& line : lines) text.push_back(platform::utf8ToCp437(line));
    compiler::CompileResult result = compiler::compile(text);
    EXPECT_TRUE(result.compiled) << lines[1];
    return std::move(result.program);
}

// Position, heading and bag stand as plain numbers, so a differing trace shows at once what moved;
// the cells are folded into a 32-bit FNV-1a hash, which depends on their order and wraps modulo
// 2^32. std::hex comes last, so only the hash is hexadecimal.
std::string worldDigest(const world::World& w) {
    std::uint32_t hash = 2166136261u;
    for (std::uint8_t c : w.cells) hash = (hash ^ c) * 16777619u;
    std::ostringstream out;
    out << "(" << w.karelX << "," << w.karelY << "," << int{w.direction} << "," << w.beeperBag
        << "," << std::hex << hash << ")";
    return out.str();
}

// The n-th call of the observer (from 1) may change the settings.
using Script = std::function<void(int call, RunSettings&)>;

// Writes one line per call and then lets the script act, with steps and looks sharing one count.
// The world is held by reference, so each digest shows it as it stands at that moment, and it must
// outlive the tracer.
class Tracer final : public runtime::RunObserver {
  public:
    Tracer(const world::World& w, Script s) : seen(w), script(std::move(s)) {}
    void beforeStep(RunSettings& settings, compiler::Instruction record) override {
        add("step", settings, record, false);
        script(calls, settings);
    }
    void lookAtKeys(RunSettings& settings, compiler::Instruction record, bool inLoop) override {
        add("look", settings, record, inLoop);
        script(calls, settings);
    }
    // The end line has no number and runs no script. Instructions and iterations are kept apart,
    // so a step that moves from one count to the other still shows.
    void runEnded(const runtime::RunResult& result, compiler::Instruction endedBy) override {
        std::ostringstream line;
        line << "end " << static_cast<int>(result.end) << " \""
             << platform::cp437ToUtf8(result.message) << "\" " << endedBy.line << ":"
             << int{endedBy.column} << " " << result.instructions << "+" << result.iterations << " "
             << worldDigest(seen) << "\n";
        trace += line.str();
    }
    std::string trace;

  private:
    void add(const char* what, const RunSettings& settings, compiler::Instruction record,
             bool inLoop) {
        ++calls;
        std::ostringstream line;
        line << calls << " " << what << " " << int{record.opcode} << "@" << record.line << ":"
             << int{record.column} << (inLoop ? " loop" : "") << " h" << settings.highlight << " d"
             << settings.stepDelay << " s" << settings.stopRequested << " " << worldDigest(seen)
             << "\n";
        trace += line.str();
    }
    const world::World& seen;
    Script script;
    int calls = 0;
};

struct Case {
    const char* name;
    std::vector<std::string> lines;
    RunSettings settings;
    Script script;
    bool jumpToItself = false;  // the second of three MOVEs made a jump to itself
};

RunSettings pacedSettings(bool highlight, std::int16_t delay = 0) {
    RunSettings s;
    s.highlight = highlight;
    s.stepDelay = delay;
    return s;
}

// Both branches turn Karel half round, by the user instruction when he faces west and by two turns
// in place otherwise, so walking to and fro along a row makes a call at every second wall.
const std::vector<std::string> Walk = {
    "BEGINNING-OF-PROGRAM",
    "  DEFINE-NEW-INSTRUCTION TURNAROUND AS BEGIN TURNLEFT; TURNLEFT END;",
    "  BEGINNING-OF-EXECUTION",
    "    ITERATE 30 TIMES BEGIN",
    "      WHILE FRONT-IS-CLEAR DO MOVE;",
    "      IF FACING-WEST THEN TURNAROUND ELSE BEGIN TURNLEFT; TURNLEFT END",
    "    END",
    "  END-OF-EXECUTION",
    "END-OF-PROGRAM",
};

std::vector<Case> cases() {
    auto nothing = [](int, RunSettings&) {};
    // The number is captured by value because the returned script outlives this call. It is
    // compared for equality, so a run that makes fewer calls is not stopped.
    auto stopAt = [](int at) {
        return [at](int call, RunSettings& s) {
            if (call == at) s.stopRequested = true;
        };
    };
    // The empty body changes nothing in the world, so a front that is clear once stays clear and
    // only the script's stop ends the loop.
    const std::vector<std::string> emptyLoop = {
        "BEGINNING-OF-PROGRAM", "WHILE FRONT-IS-CLEAR DO BEGIN END", "END-OF-PROGRAM"};
    const std::vector<std::string> calls = {
        "BEGINNING-OF-PROGRAM", "DEFINE-NEW-INSTRUCTION L AS BEGIN TURNLEFT; MOVE END;",
        "DEFINE-NEW-INSTRUCTION M AS BEGIN L; MOVE END;",
        "BEGINNING-OF-EXECUTION ITERATE 5 TIMES M; ITERATE 600 TIMES TURNLEFT END-OF-EXECUTION",
        "END-OF-PROGRAM"};
    std::vector<Case> all = {
        {"unpaced", Walk, runtime::unattendedSettings(), nothing},
        {"paced with the highlight", Walk, pacedSettings(true), nothing},
        {"paced by a delay", Walk, pacedSettings(false, 20), nothing},
        {"pacing off and on again", Walk, pacedSettings(true),
         [](int call, RunSettings& s) {
             // With the highlight off and no delay nothing paces the run, so calls 41 to 43 are
             // key looks, and 43 brings the single steps back. Calls 91 to 93 repeat this, but
             // there a delay resumes the pacing instead of the highlight.
             if (call == 40) s.highlight = false;
             if (call == 43) s.highlight = true;
             if (call == 90) s.highlight = false;
             if (call == 93) s.stepDelay = 40;
             if (call == 200) s.stopRequested = true;
         }},
        {"unpaced with a step limit", Walk, runtime::unattendedSettings(700), nothing},
        {"paced with a step limit", Walk,
         [] {
             RunSettings s = pacedSettings(true);
             s.stepLimit = 300;
             return s;
         }(),
         nothing},
        {"stop at a look", Walk, runtime::unattendedSettings(), stopAt(3)},
        {"empty loop paced, stopped at a look", emptyLoop, pacedSettings(true), stopAt(6)},
        {"empty loop unpaced, stopped at a look", emptyLoop, runtime::unattendedSettings(),
         stopAt(4)},
        {"stop at a call", calls, pacedSettings(true), stopAt(4)},
        {"stop at a call of a call", calls, pacedSettings(true), stopAt(1)},
        {"stop at a loop", calls, pacedSettings(true), stopAt(9)},
        {"calls unpaced", calls, runtime::unattendedSettings(), stopAt(2)},
        {"stopped before it began", calls,
         [] {
             RunSettings s = pacedSettings(true);
             s.stopRequested = true;
             return s;
         }(),
         nothing},
        {"jump to itself",
         {"BEGINNING-OF-PROGRAM", "MOVE; MOVE; MOVE", "END-OF-PROGRAM"},
         runtime::unattendedSettings(),
         stopAt(5),
         true},
        {"jump to itself with a limit",
         {"BEGINNING-OF-PROGRAM", "MOVE; MOVE; MOVE", "END-OF-PROGRAM"},
         runtime::unattendedSettings(1000),
         nothing,
         true},
        {"jump to itself paced",
         {"BEGINNING-OF-PROGRAM", "MOVE; MOVE; MOVE", "END-OF-PROGRAM"},
         pacedSettings(true),
         stopAt(4),
         true},
    };
    return all;
}

std::string traceOf(const Case& c) {
    compiler::Program program = compiled(c.lines);
    if (c.jumpToItself) {
        // A jump goes to the line field of the record after it, here 1, which is the jump's own
        // index. The first MOVE runs, then no further instruction is reached, so a stop or the
        // step limit has to end the run.
        program.instructions[1] = {compiler::OpJump, 7, 1, 4};
        program.instructions[2] = {compiler::OpOperand, 7, 1, 4};
    }
    world::World w{};
    world::clearWorld(w);
    Tracer tracer(w, c.script);
    runtime::Run run(program, w, tracer);
    run.settings = c.settings;
    run.fromMain();
    return "== " + std::string(c.name) + "\n" + tracer.trace;
}

TEST(ObserverTrace, RunsCallTheirObserverAsTheTracesCheckedIn) {
    std::string traces;
    for (const Case& c : cases()) traces += traceOf(c);
    std::ifstream in(TraceFile, std::ios::binary);
    if (!in) {
        // After an intended change of the traces, deleting the file and running the test once
        // writes the new ones. Binary mode on both sides keeps line ends from being translated.
        std::ofstream(TraceFile, std::ios::binary) << traces;
        FAIL() << "no traces to compare with: written to " << TraceFile;
    }
    std::ostringstream expected;
    expected << in.rdbuf();
    // The first line that differs, with the case it belongs to.
    std::istringstream want(expected.str()), got(traces);
    std::string wantLine, gotLine, current;
    for (int n = 1;; ++n) {
        // Both sides are read in every round, even when one has run out, so a trace that is too
        // short or too long is caught at its first unmatched line, where the other side reads
        // (nothing).
        const bool moreWanted = static_cast<bool>(std::getline(want, wantLine));
        const bool moreGot = static_cast<bool>(std::getline(got, gotLine));
        if (!moreWanted && !moreGot) break;
        if (moreWanted && wantLine.rfind("== ", 0) == 0) current = wantLine;
        ASSERT_EQ(moreGot ? gotLine : "(nothing)", moreWanted ? wantLine : "(nothing)")
            << "line " << n << " of " << current;
    }
}

}  // namespace
