#include "files/file_dialog.h"

#include <algorithm>
#include <cctype>

#include "platform/file_system.h"

namespace files {

const ui::Text DirPrefix = "<DIR> ";

namespace {

bool isSeparator(char c) { return c == '/' || c == '\\'; }

bool hasDrive(const ui::Text& pattern) {
    return pattern.size() >= 2 && pattern[1] == ':' &&
           std::isalpha(static_cast<unsigned char>(pattern[0]));
}

// Every entry of one search in the order the search gives them, filtered.
void appendSearch(DirectoryListing& listing, const ui::Text& pattern, bool directories) {
    platform::DirectorySearch search;
    platform::DirectoryEntry entry;
    for (bool found = platform::findFirst(search, pattern, entry); found;
         found = platform::findNext(search, entry)) {
        if (entry.name == "." || entry.directory != directories) continue;
        listing.push_back(directories ? DirPrefix + entry.name : entry.name);
    }
}

}  // namespace

PatternParts splitPattern(const ui::Text& pattern) {
    ui::Text p = pattern;
    if (p.find_first_of(".*?") == ui::Text::npos) {
        if (p.empty() || !isSeparator(p.back())) p += '/';
        p += "*.*";
    }
    std::size_t k = hasDrive(p) ? 2 : 0;
    std::size_t separator = p.find_last_of("/\\");
    if (separator != ui::Text::npos) k = std::max(k, separator + 1);
    return {p.substr(0, k), p.substr(k)};
}

DirectoryListing buildListing(const ui::Text& pattern) {
    DirectoryListing listing;
    appendSearch(listing, splitPattern(pattern).directory + "*.*", true);
    appendSearch(listing, pattern, false);
    // Each entry goes to the front of the list: files first, then directories, each in the
    // reverse of the search's order.
    std::reverse(listing.begin(), listing.end());
    return listing;
}

ui::Text enterDirectory(const ui::Text& pattern, const ui::Text& name) {
    auto [directory, file] = splitPattern(pattern);
    if (name != "..") return directory + name + "/" + file;
    ui::Text parent = directory;
    if (!parent.empty() && isSeparator(parent.back())) parent.pop_back();
    std::size_t separator = parent.find_last_of("/\\");
    if (separator != ui::Text::npos) return parent.substr(0, separator + 1) + file;
    return directory + "../" + file;
}

}  // namespace files
