#pragma once
// Slow reads (platform::FileReader's): the tests' own platform::readFileBytes, which waits
// before reading a file whose path ends as set here, as a hung network mount or a slow device
// would. The wait is a real one, ended early only by a signal (the read then fails with EINTR).

#include <chrono>
#include <string>

namespace testing_support {

// Every read of a file whose path ends with pathEnd waits delay first, until set again; an
// empty pathEnd makes every read quick.
void setSlowReads(const std::string& pathEnd, std::chrono::milliseconds delay);

}  // namespace testing_support
