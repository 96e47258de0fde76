#pragma once
// The one file selection dialog behind every load and save: the file name and the search
// pattern on top, the matching files and every subdirectory below. The caller keeps the
// pattern and the name between calls; the dialog changes both in place.

#include <vector>

#include "platform/text.h"
#include "ui/screen.h"

namespace files {

// "<DIR> " in front of a directory's name in the listing.
extern const platform::Text DirPrefix;

struct PatternParts {
    platform::Text directory;  // with its final separator, or empty, or a drive such as "A:"
    platform::Text file;
};

// A pattern without ".", "*" and "?" names a directory and means every file in it.
PatternParts splitPattern(const platform::Text& pattern);

// The files that match the pattern, then every subdirectory of its directory (".." last),
// each part in ascending order.
using DirectoryListing = std::vector<platform::Text>;
DirectoryListing buildListing(const platform::Text& pattern);

// The pattern after Enter on the listed directory name (".." is the parent).
platform::Text enterDirectory(const platform::Text& pattern, const platform::Text& name);

// True when the user chose a non-empty name with Enter; false on Ctrl+P or an empty name.
bool chooseFile(ui::Screen& screen, const platform::Text& title, platform::Text& pattern,
                platform::Text& fileName);

}  // namespace files
