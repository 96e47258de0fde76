/*
 * Answers questions about paths with stat, and lists a directory with readdir, where listFiles
 * turns to isDirectory for entries whose type the listing leaves open.
 */
#include "platform/directory_files.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cerrno>

namespace platform {

bool isDirectory(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::int64_t fileSize(const std::string& path) {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) return -1;
    return static_cast<std::int64_t>(st.st_size);
}

int listFiles(const std::string& directory, std::vector<std::string>& names) {
    names.clear();
    DIR* dir = ::opendir(directory.c_str());
    if (dir == nullptr) return errno;
    int error = 0;
    for (;;) {
        // readdir returns null both at the end and on failure; only an errno cleared beforehand
        // tells them apart.
        errno = 0;
        const dirent* e = ::readdir(dir);
        if (e == nullptr) {
            error = errno;
            break;
        }
        std::string name = e->d_name;
        if (name[0] == '.') continue;
        std::string path = directory.back() == '/' ? directory + name : directory + "/" + name;
        // A link to a directory is skipped too, while a dangling link stays in the list.
        if (e->d_type == DT_DIR ||
            ((e->d_type == DT_LNK || e->d_type == DT_UNKNOWN) && isDirectory(path)))
            continue;
        names.push_back(name);
    }
    ::closedir(dir);
    return error;
}

}  // namespace platform
