// What a run tells its observer: every paced instruction while the settings pace it, a key
// look every StepsPerKeyLook steps otherwise, and once at the end the message and the
// instruction that ended the run. The settings an observer changes take effect at once.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/cp437.h"
#include "run_fixture.h"
#include "runtime/interpreter.h"
#include "world/world_display.h"

namespace {

using namespace run_testing;
using runtime::RunEnd;
using runtime::RunSettings;

class Recorder final : public runtime::RunObserver {
  public:
    void beforeStep(RunSettings& settings, compiler::Instruction record) override {
        steps.push_back(record.line);
        if (static_cast<int>(steps.size()) == fastAfter) {
            settings.highlight = false;
            settings.stepDelay = 0;
        }
        if (static_cast<int>(steps.size()) == stopAfter) settings.stopRequested = true;
    }
    void lookAtKeys(RunSettings&, compiler::Instruction record, bool inLoop) override {
        looks.push_back({record.opcode, inLoop});
    }
    void runEnded(const runtime::RunResult& result, compiler::Instruction endedBy) override {
        ++ends;
        message = platform::cp437ToUtf8(result.message);
        endLine = endedBy.line;
        endColumn = endedBy.column;
    }

    int fastAfter = 0;       // the paced step after which the run goes on unpaced
    int stopAfter = 0;       // the paced step at which a stop is requested
    std::vector<int> steps;  // the line of each paced instruction shown
    struct Look {
        int opcode;
        bool inLoop;
        bool operator==(const Look&) const = default;
    };
    std::vector<Look> looks;
    int ends = 0;
    std::string message;
    int endLine = 0;
    int endColumn = 0;
};

class RunObserver : public FastRun {
  protected:
    runtime::RunResult runWith(Recorder& recorder, const RunSettings& settings) {
        makeInitialWorld(worlds, {});
        world::resetWorld(worlds, worldPane);
        runtime::Run run(compiled, worlds.working, recorder);
        run.settings = settings;
        return run.fromMain();
    }
};

RunSettings paced() {
    RunSettings settings;
    settings.stepDelay = 0;
    return settings;
}

TEST_F(RunObserver, SeesEveryPacedInstructionAndTheEndWithItsInstruction) {
    ASSERT_TRUE(compile({"BEGINNING-OF-PROGRAM", "  MOVE;", "  ITERATE 2 TIMES TURNLEFT;",
                         "  PICKBEEPER", "END-OF-PROGRAM"}));
    Recorder recorder;
    runtime::RunResult result = runWith(recorder, paced());
    EXPECT_EQ(result.end, RunEnd::Failed);
    EXPECT_EQ(recorder.steps, (std::vector<int>{2, 3, 3, 3, 4}));
    EXPECT_TRUE(recorder.looks.empty());
    EXPECT_EQ(recorder.ends, 1);
    EXPECT_EQ(recorder.message, "SHUTOFF!  Karel ei ole beeperin päällä :-)");
    EXPECT_EQ(recorder.endLine, 4);
    EXPECT_EQ(recorder.endColumn, 3);
}

// Unpaced, the keys are looked at once in StepsPerKeyLook steps, whether the steps are paced
// instructions or iterations of a loop that paces nothing.
TEST_F(RunObserver, UnpacedRunLooksAtTheKeysOnceInSoManySteps) {
    struct Case {
        const char* name;
        std::vector<std::string> main;
        std::size_t looks;
        bool inLoop;  // the look comes at the start of an iteration
    };
    // 600 TURNLEFTs in a row, six to a line.
    const std::vector<std::string> turns(
        100, "TURNLEFT; TURNLEFT; TURNLEFT; TURNLEFT; TURNLEFT; TURNLEFT;");
    const Case cases[] = {
        {"paced instructions only", turns, 600 / runtime::StepsPerKeyLook, false},
        {"an empty loop",
         {"ITERATE 1000 TIMES BEGIN END"},
         (1 + 1000) / runtime::StepsPerKeyLook,
         true},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(compile(program({}, c.main))) << c.name;
        Recorder recorder;
        runWith(recorder, runtime::unattendedSettings());
        EXPECT_TRUE(recorder.steps.empty()) << c.name;
        EXPECT_EQ(recorder.looks.size(), c.looks) << c.name;
        for (const Recorder::Look& look : recorder.looks)
            EXPECT_EQ(look.inLoop, c.inLoop) << c.name;
        EXPECT_EQ(recorder.ends, 1);
        EXPECT_EQ(recorder.message, "");
    }
}

TEST_F(RunObserver, SettingsChangedByTheObserverTakeEffectAtOnce) {
    ASSERT_TRUE(compile(program({}, {"ITERATE 600 TIMES TURNLEFT"})));
    Recorder fast;
    fast.fastAfter = 2;  // the ITERATE and the first TURNLEFT are shown, then no more
    EXPECT_EQ(runWith(fast, paced()).end, RunEnd::Finished);
    EXPECT_EQ(fast.steps.size(), 2u);
    EXPECT_EQ(fast.looks.size(), (1 + 2 * 600 - 2) / runtime::StepsPerKeyLook);

    Recorder stopping;
    stopping.stopAfter = 3;  // the stop lets the shown TURNLEFT go, then the run ends
    runtime::RunResult result = runWith(stopping, paced());
    EXPECT_EQ(result.end, RunEnd::Interrupted);
    EXPECT_EQ(stopping.steps.size(), 3u);
    EXPECT_EQ(result.instructions, 3);
    EXPECT_EQ(worlds.working.direction, world::DirWest);  // two left turns from east
    EXPECT_EQ(stopping.message, "") << "an interruption raises no message";
}

}  // namespace

namespace {

// The screen's observer, watching its run, compares at a look only Karel's places where no
// beeper moved since the last frame: every frame must still show what a full redraw shows.
// Beepers move now and then between the looks, and Karel walks between them.
class EveryFrameAsAFullRedraw final : public runtime::RunObserver {
  public:
    EveryFrameAsAFullRedraw(runtime::OnScreen& screen, world::WorldPane& pane)
        : onScreen(screen), worldPane(pane) {}
    void beforeStep(RunSettings& settings, compiler::Instruction record) override {
        onScreen.beforeStep(settings, record);
        check();
    }
    void lookAtKeys(RunSettings& settings, compiler::Instruction record, bool inLoop) override {
        onScreen.lookAtKeys(settings, record, inLoop);
        check();
    }
    void runEnded(const runtime::RunResult& result, compiler::Instruction endedBy) override {
        onScreen.runEnded(result, endedBy);
    }
    int frames = 0;
    int differing = 0;

  private:
    void check() {
        ++frames;
        const platform::CellMemory drawn = platform::videoMemory();
        worldPane.drawAll();
        if (std::memcmp(drawn.data(), platform::videoMemory().data(), sizeof drawn) != 0)
            ++differing;
    }
    runtime::OnScreen& onScreen;
    world::WorldPane& worldPane;
};

TEST_F(RunObserver, WatchedRunShowsAtEveryLookWhatAFullRedrawShows) {
    ASSERT_TRUE(compile(program(
        {"DEFINE-NEW-INSTRUCTION TURNAROUND AS BEGIN TURNLEFT; TURNLEFT END;"},
        {"ITERATE 40 TIMES BEGIN WHILE FRONT-IS-CLEAR DO MOVE; TURNAROUND;",
         "IF NEXT-TO-A-BEEPER THEN PICKBEEPER ELSE PUTBEEPER;", "ITERATE 37 TIMES TURNLEFT END"})));
    for (const bool withHighlight : {false, true}) {
        makeInitialWorld(worlds, WorldSetup().withBag(30).withBeepers({{38, 22, 2}}));
        world::resetWorld(worlds, worldPane);
        runtime::OnScreen screenObserver(screen, sourcePane, worldPane);
        EveryFrameAsAFullRedraw checking(screenObserver, worldPane);
        runtime::Run run(compiled, worlds.working, checking);
        screenObserver.watch(run);
        run.settings = runtime::unattendedSettings();
        run.settings.highlight = withHighlight;
        EXPECT_EQ(run.fromMain().end, RunEnd::Finished);
        EXPECT_GT(checking.frames, 12) << withHighlight;
        EXPECT_EQ(checking.differing, 0) << withHighlight;
    }
}

}  // namespace
