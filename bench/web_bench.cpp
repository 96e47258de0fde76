// Instructions per second of a long run at speed 9 in the browser, through the page's console
// (which hands the page a turn every frame): the walk of bench_run, best of three, with the
// highlight off and on. web/test/bench.mjs runs it beside the native bench_run.
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "bench_walk.h"
#include "compiler/instruction_code.h"
#include "compiler/parser.h"
#include "platform/cp437.h"
#include "platform/web_console.h"
#include "runtime/interpreter.h"
#include "runtime/run_control.h"
#include "text/editor_pane.h"
#include "text/program_text.h"
#include "ui/screen.h"
#include "world/world_display.h"

namespace {

using bench::Repeats;

compiler::Program walkProgram;
std::unique_ptr<bench::Walk> walkShown;

bool prepare(bool highlight) { return bench::prepareWalk(highlight, walkShown, walkProgram); }

double bestRate(bool highlight) {
    double best = 0;
    for (int i = 0; i < Repeats; ++i) {
        if (!prepare(highlight)) return 0;
        runtime::OnScreen screen(walkShown->screen, walkShown->pane);
        runtime::Run run(walkProgram, walkShown->worlds.working, screen, &walkShown->worldPane);
        run.settings.highlight = highlight;
        run.settings.stepDelay = 0;  // speed 9
        auto start = std::chrono::steady_clock::now();
        runtime::RunResult result = run.fromMain();
        std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        double rate = static_cast<double>(result.instructions) / took.count();
        if (rate > best) best = rate;
    }
    return best;
}

int benchmark() {
    double off = bestRate(false);
    double on = bestRate(true);
    std::printf("browser, highlight off %12.0f instructions/s\n", off);
    std::printf("browser, highlight on  %12.0f instructions/s\n", on);
    return 0;
}

}  // namespace

struct Benchmark final : platform::Application {
    int run() override { return benchmark(); }
};

int main() {
    Benchmark bench;
    return platform::runInBrowser(bench);
}
