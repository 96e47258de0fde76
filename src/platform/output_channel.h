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

// A stream buffer that writes to a file descriptor and keeps the first write error.
class DescriptorBuffer : public std::streambuf {
  public:
    explicit DescriptorBuffer(int descriptor) : fd(descriptor) {
        setp(space, space + sizeof space);
    }
    ~DescriptorBuffer() override { sync(); }
    int error() const { return firstError; }

  protected:
    int overflow(int c) override;
    int sync() override;
    std::streamsize xsputn(const char* s, std::streamsize n) override;

  private:
    bool drain();
    int fd;
    int firstError = 0;
    char space[1 << 13];
};

// The errno text of error in lower case, as it reads inside a sentence ("permission denied").
std::string errorText(int error);

// Why writing to out failed, as errorText gives it; empty when out is not a DescriptorBuffer's
// stream or its buffer kept no error.
std::string writeFailure(std::ostream& out);

}  // namespace platform
