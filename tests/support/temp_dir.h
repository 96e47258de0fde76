#pragma once
// A temporary directory tree for file tests, removed with everything in it at the end, even
// where a test took the write permission away.

#include <string>
#include <vector>

namespace testing_support {

class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return root; }
    // The path of a name inside the directory.
    std::string at(const std::string& name) const { return root + "/" + name; }
    void write(const std::string& name, const std::string& bytes) const;
    std::string read(const std::string& name) const;
    void makeDirectory(const std::string& name) const;
    // Every name in the directory (or a subdirectory of it), hidden ones too, sorted.
    std::vector<std::string> names(const std::string& subdirectory = "") const;

  private:
    std::string root;
};

// A temporary directory that is the current directory while the object lives: the program
// sees relative names there, as a student's would.
class InTempDir : public TempDir {
  public:
    InTempDir();
    ~InTempDir();

  private:
    std::string previous;
};

}  // namespace testing_support
