#pragma once
// Standard output and standard error for karel-check: a failed write must be noticed and its
// reason named, and no file the program opens may take the place of a closed stream.

#include <ostream>
#include <streambuf>
#include <string>

namespace platform {

// Puts /dev/null, opened for reading only, on each of descriptors 0, 1 and 2 that is closed:
// files opened later cannot land there, and a write to a closed output still fails.
void occupyClosedStandardStreams();

// A stream buffer that writes to a file descriptor and keeps the first write error. It sends
// whole lines: what it holds goes out up to its last line end once it holds enough, and all
// of it at a flush, and writing never allocates. When the file takes part of the bytes and then
// fails (a full disk), the part of a line it took is cut off again where the file allows it, so
// that the output never ends in half a line. Its bytes live on the heap: the stack it is made on
// may be tiny.
class DescriptorBuffer : public std::streambuf {
  public:
    explicit DescriptorBuffer(int descriptor) : fd(descriptor) { held.reserve(2 * SendAt); }
    ~DescriptorBuffer() override { sync(); }
    int error() const { return firstError; }

  protected:
    int overflow(int c) override;
    int sync() override;
    std::streamsize xsputn(const char* s, std::streamsize n) override;

  private:
    // Held bytes go out once there are this many (or at a flush); twice as many are room for
    // all writes, reserved at the start so that writing never allocates.
    static constexpr std::size_t SendAt = 1 << 13;
    // Sends the first count bytes held; false after an error (then or before).
    bool send(std::size_t count);
    void sendWholeLines();
    int fd;
    int firstError = 0;
    std::string held;
};

// The errno text of error in lower case, as it reads inside a sentence ("permission denied").
std::string errorText(int error);

// Why writing to out failed, as errorText gives it; empty when out is not a DescriptorBuffer's
// stream or its buffer kept no error.
std::string writeFailure(std::ostream& out);

}  // namespace platform
