#pragma once
// Karel's folder may have other writers while Karel runs. In the browser every tab of the page
// works on one folder kept in the browser's storage, and each tab reads and writes a copy of
// it in memory: before a directory is listed or a file is opened that copy is brought up to
// date, and a file is saved only once the storage has its new content. An operating system's file
// system is always up to date and has nothing to wait for, so there both do nothing.

#include <string>

namespace platform {

#ifdef __EMSCRIPTEN__
// Takes in what other tabs have stored, renamed or removed since the last look.
void refreshSharedFolder();
// Before path takes bytes as its content: 0 once the storage has them, or the errno value of
// its refusal, and then the file is to be left as it is.
int keepInSharedFolder(const std::string& path, const std::string& bytes);
#else
inline void refreshSharedFolder() {}
inline int keepInSharedFolder(const std::string&, const std::string&) { return 0; }
#endif

}  // namespace platform
