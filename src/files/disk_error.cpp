#include "files/disk_error.h"

#include "ui/boxes.h"

namespace files {

using platform::operator""_cp;

bool reportDiskError(int error) {
    if (error == 0) return false;
    ui::showError("L E V Y V I R H E !"_cp);
    return true;
}

}  // namespace files
