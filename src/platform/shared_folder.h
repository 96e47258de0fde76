#pragma once
// Karel's folder may have other writers while Karel runs. In the browser every tab of the page
// works on one folder kept in the browser's storage, and each tab reads and writes a copy of
// it in memory: before a directory is listed or a file is opened that copy is brought up to
// date, and a file counts as saved only once the storage has it. An operating system's file
// system is always up to date and has nothing to wait for, so there both do nothing.

#include <string>

namespace platform {

#ifdef __EMSCRIPTEN__
// Takes in what other tabs have stored, renamed or removed since the last look.
void refreshSharedFolder();
// After path was written: 0 once the storage has it, or the errno value of its refusal (the
// file is then as the storage still has it).
int keepInSharedFolder(const std::string& path);
#else
inline void refreshSharedFolder() {}
inline int keepInSharedFolder(const std::string&) { return 0; }
#endif

}  // namespace platform
