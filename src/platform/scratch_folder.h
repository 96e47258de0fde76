#pragma once
// A private folder of the process's own under the temporary directory, for files that live
// only as long as one piece of work (a hand-in's world, goal and program while it is graded, an
// uploaded world while it is read); removed with everything in it at the end.

#include <string>

namespace platform {

class ScratchFolder {
  public:
    // Throws std::runtime_error when no folder can be made.
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    // The path of name in the folder, written with bytes (replacing what was there); "" when it
    // could not be written.
    std::string put(const std::string& name, const std::string& bytes);
    // Reads a file of the folder (at most maxBytes); false when it cannot be read.
    bool get(const std::string& name, std::string& bytes, std::size_t maxBytes) const;
    const std::string& path() const { return folder; }

  private:
    std::string folder;
};

// Reads a whole file anywhere (at most maxBytes); false when it cannot be read.
bool readWholeFile(const std::string& path, std::string& bytes, std::size_t maxBytes);

}  // namespace platform
