/*
 * Starts the threads, lets each walk the cases from its own offset, and joins them before the
 * counts are read.
 */
#include "support/side_by_side.h"

#include <thread>

namespace testing_support {

std::vector<int> failuresSideBySide(std::size_t cases,
                                    const std::function<bool(std::size_t)>& holds, int threads,
                                    int rounds) {
    // One counter per thread, so counting needs no lock.
    std::vector<int> failures(static_cast<std::size_t>(threads), 0);
    std::vector<std::thread> running;
    for (int t = 0; t < threads; ++t)
        running.emplace_back([&, t] {
            // With 5 cases thread 3 takes 3, 4, 0, 1; cases must not be 0.
            for (int round = 0; round < rounds; ++round)
                if (!holds(static_cast<std::size_t>(t + round) % cases))
                    ++failures[static_cast<std::size_t>(t)];
        });
    for (std::thread& thread : running) thread.join();
    return failures;
}

}  // namespace testing_support
