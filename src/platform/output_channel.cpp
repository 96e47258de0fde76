#include "platform/output_channel.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>

namespace platform {

void occupyClosedStandardStreams() {
    for (int fd = 0; fd <= 2; ++fd) {
        if (::fcntl(fd, F_GETFD) >= 0 || errno != EBADF) continue;
        int opened = ::open("/dev/null", O_RDONLY);
        if (opened >= 0 && opened != fd) {
            ::dup2(opened, fd);
            ::close(opened);
        }
    }
}

bool DescriptorBuffer::send(std::size_t count) {
    if (firstError != 0) {
        held.clear();
        return false;
    }
    struct stat st;
    const bool file = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    const off_t start = file ? ::lseek(fd, 0, SEEK_CUR) : -1;
    std::size_t done = 0;
    while (done < count) {
        ssize_t n = ::write(fd, held.data() + done, count - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            firstError = n < 0 ? errno : ENOSPC;
            // Of the bytes the file took, those after their last line end are half a line:
            // the file ends after the last whole one again.
            std::size_t whole = 0;
            if (done > 0) {
                std::size_t end = held.rfind('\n', done - 1);
                whole = end == std::string::npos ? 0 : end + 1;
            }
            if (start >= 0 && whole < done) {
                [[maybe_unused]] int ignored = ::ftruncate(fd, start + static_cast<off_t>(whole));
            }
            held.clear();
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    held.erase(0, count);
    return true;
}

void DescriptorBuffer::sendWholeLines() {
    if (held.size() < SendAt) return;
    std::size_t end = held.rfind('\n');
    // A line longer than the whole buffer goes out in parts; nothing else can be done.
    send(end == std::string::npos ? held.size() : end + 1);
}

int DescriptorBuffer::overflow(int c) {
    if (firstError != 0) return traits_type::eof();
    if (held.size() == held.capacity() && !send(held.size())) return traits_type::eof();
    if (c != traits_type::eof()) held.push_back(static_cast<char>(c));
    sendWholeLines();
    return firstError != 0 ? traits_type::eof() : traits_type::not_eof(c);
}

int DescriptorBuffer::sync() { return send(held.size()) ? 0 : -1; }

std::streamsize DescriptorBuffer::xsputn(const char* s, std::streamsize n) {
    if (firstError != 0) return 0;
    // Within the room reserved at the start, in parts if need be: a write never allocates, so
    // that the words of running out of memory still go out.
    auto rest = static_cast<std::size_t>(n);
    while (rest > 0) {
        if (held.size() == held.capacity() && !send(held.size())) return 0;
        const std::size_t take = std::min(rest, held.capacity() - held.size());
        held.append(s, take);
        s += take;
        rest -= take;
        sendWholeLines();
        if (firstError != 0) return 0;
    }
    return n;
}

std::string errorText(int error) {
    std::string text = std::strerror(error);
    // "Permission denied" reads "permission denied" after a colon; names such as "I/O" stay.
    if (text.size() > 1 && std::isupper(static_cast<unsigned char>(text[0])) &&
        std::islower(static_cast<unsigned char>(text[1])))
        text[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
    return text;
}

std::string writeFailure(std::ostream& out) {
    auto* buffer = dynamic_cast<DescriptorBuffer*>(out.rdbuf());
    if (buffer == nullptr || buffer->error() == 0) return "";
    return errorText(buffer->error());
}

}  // namespace platform
