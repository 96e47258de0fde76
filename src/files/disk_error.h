#pragma once
// The one report of a failed file routine: a routine runs all its steps, then checks once.

namespace files {

// True when a file step failed since the last check; the box "L E V Y V I R H E !" has then
// been shown. The pending error is cleared either way.
bool checkDiskError();

}  // namespace files
