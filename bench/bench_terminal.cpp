// The cost of keyWaiting on the real terminal, called in a tight loop as a fast run calls it
// once per instruction, while the screen keeps changing. Run it in a terminal; it takes the
// screen for a few seconds and prints its figures afterwards.
#include <chrono>
#include <cstdio>

#include "platform/console.h"
#include "platform/terminal_console.h"

namespace {

constexpr long Calls = 50'000'000;
double nanosecondsPerCall = 0;
long keysSeen = 0;

int measure() {
    auto start = std::chrono::steady_clock::now();
    for (long i = 0; i < Calls; ++i) {
        platform::videoMemory()[static_cast<std::size_t>(i % 2000)].character =
            static_cast<std::uint8_t>('A' + i % 26);
        keysSeen += platform::keyWaiting();
    }
    std::chrono::duration<double, std::nano> spent = std::chrono::steady_clock::now() - start;
    nanosecondsPerCall = spent.count() / Calls;
    return 0;
}

}  // namespace

struct Measure final : platform::Application {
    int run() override { return measure(); }
};

int main() {
    Measure measuring;
    platform::runInTerminal(measuring);
    std::printf("keyWaiting with a cell written per call: %.1f ns per call (%ld calls)\n",
                nanosecondsPerCall, Calls);
    return 0;
}
