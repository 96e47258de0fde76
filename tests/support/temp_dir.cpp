/*
 * Makes a uniquely named directory, offers whole-file reads and writes in it, and deletes the tree
 * at the end. InTempDir adds a change of the current directory for its lifetime.
 */
#include "support/temp_dir.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace testing_support {

namespace fs = std::filesystem;

TempDir::TempDir() {
    std::string pattern = (fs::temp_directory_path() / "karel-test-XXXXXX").string();
    // mkdtemp writes the chosen name over the X's, so the pattern has to be a writable string.
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    root = pattern;
    // Open to all, so that a test may work in it as an unprivileged user.
    fs::permissions(root, fs::perms::all);
}

TempDir::~TempDir() {
    std::error_code ignored;
    // A directory gets its rights back when it is visited, before increment steps down into it.
    // Symbolic links are passed over, because fs::permissions follows them and could change a file
    // outside the tree.
    for (auto it = fs::recursive_directory_iterator(root, ignored);
         it != fs::recursive_directory_iterator(); it.increment(ignored))
        if (!it->is_symlink())
            fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::permissions(root, fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(root, ignored);
}

void TempDir::write(const std::string& name, const std::string& bytes) const {
    std::ofstream out(at(name), std::ios::binary | std::ios::trunc);
    out << bytes;
}

std::string TempDir::read(const std::string& name) const {
    std::ifstream in(at(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void TempDir::makeDirectory(const std::string& name) const { fs::create_directories(at(name)); }

std::vector<std::string> TempDir::names(const std::string& subdirectory) const {
    std::vector<std::string> out;
    for (const auto& entry : fs::directory_iterator(subdirectory.empty() ? root : at(subdirectory)))
        out.push_back(entry.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

// The base class has already made the directory, so path() is valid here.
InTempDir::InTempDir() : previous(fs::current_path().string()) { fs::current_path(path()); }

// Runs before ~TempDir, so the directory is left before it is removed.
InTempDir::~InTempDir() {
    std::error_code ignored;
    fs::current_path(previous, ignored);
}

}  // namespace testing_support
