#pragma once
// The one report of a failed file routine: a routine runs all its steps, then checks once.

namespace files {

// True when error (an errno value, 0 for none) is a failure; the box "L E V Y V I R H E !"
// has then been shown.
bool reportDiskError(int error);

// True when a file step failed since the last check, the box shown. The pending error is
// cleared either way.
bool checkDiskError();

}  // namespace files
