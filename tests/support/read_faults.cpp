/*
 * Puts a possible wait in front of the program's file reads: setSlowReads stores a path ending and
 * a delay, and readFileBytes finds the path behind its descriptor and sleeps first when the ending
 * matches.
 */
#include "support/read_faults.h"

#include <unistd.h>

#include <cerrno>
#include <ctime>

#include "platform/file_system.h"

namespace testing_support {

namespace {
std::string slowEnd;
std::chrono::milliseconds slowDelay{0};
}  // namespace

void setSlowReads(const std::string& pathEnd, std::chrono::milliseconds delay) {
    slowEnd = pathEnd;
    slowDelay = delay;
}

}  // namespace testing_support

namespace platform {

// Takes the place of the program's own, which is ::read.
ssize_t readFileBytes(int fd, void* buffer, std::size_t size) {
    using testing_support::slowDelay;
    using testing_support::slowEnd;
    if (!slowEnd.empty()) {
        char path[4096];
        const std::string link = "/proc/self/fd/" + std::to_string(fd);
        // readlink adds no terminating null, so the string is built from its length; a failure
        // gives -1 and an empty name, which matches no ending set.
        const ssize_t length = ::readlink(link.c_str(), path, sizeof path);
        const std::string named(path, length > 0 ? static_cast<std::size_t>(length) : 0);
        if (named.ends_with(slowEnd)) {
            // nanosleep wants less than a second of nanoseconds: 1500 ms becomes 1 s and
            // 500,000,000 ns.
            const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(slowDelay);
            struct timespec wait {
                static_cast<time_t>(seconds.count()),
                    static_cast<long>(
                        std::chrono::duration_cast<std::chrono::nanoseconds>(slowDelay - seconds)
                            .count())
            };
            if (::nanosleep(&wait, nullptr) != 0) return -1;  // EINTR, as the read would
        }
    }
    return ::read(fd, buffer, size);
}

}  // namespace platform
