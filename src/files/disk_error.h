#pragma once
// The one report of a failed file routine: each routine returns its outcome, and its command
// shows a failure this way.

#include "ui/screen.h"

namespace files {

// True when error (an errno value, 0 for none) is a failure; the box "L E V Y V I R H E !"
// has then been shown.
bool reportDiskError(ui::Screen& screen, int error);

}  // namespace files
