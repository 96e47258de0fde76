#pragma once
// Checks of values that share nothing, run side by side: the same cases on several threads at
// once, each thread in an order of its own so that different cases overlap.

#include <cstddef>
#include <functional>
#include <vector>

namespace testing_support {

// Calls holds(i) for cases 0..cases-1, rounds times on each of the threads; how many calls
// gave false on each thread (all zero when nothing was shared).
std::vector<int> failuresSideBySide(std::size_t cases,
                                    const std::function<bool(std::size_t)>& holds, int threads = 6,
                                    int rounds = 12);

}  // namespace testing_support
