/*
 * Shows the same box for every nonzero error; zero returns false without drawing.
 */
#include "files/disk_error.h"

#include "ui/boxes.h"

namespace files {

using platform::operator""_cp;

bool reportDiskError(ui::Screen& screen, int error) {
    if (error == 0) return false;
    ui::showError(screen, "L E V Y V I R H E !"_cp);
    return true;
}

}  // namespace files
