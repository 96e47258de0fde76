#pragma once
// The one report of a failed file routine: a routine runs all its steps, then checks once.

namespace files {

// True when a file step failed since the last check; the box "L E V Y V I R H E !" has then
// been shown. The pending error is cleared either way.
bool checkDiskError();

// The error that the last check found (an errno value, 0 for none): karel-check names it where
// the box only says that something failed.
int lastDiskError();

}  // namespace files
