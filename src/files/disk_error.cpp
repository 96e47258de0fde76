#include "files/disk_error.h"

#include "platform/file_system.h"
#include "ui/boxes.h"

namespace files {

using ui::operator""_cp;

namespace {

int lastError = 0;

}  // namespace

bool checkDiskError() {
    lastError = platform::takeFileError();
    if (lastError == 0) return false;
    ui::showError("L E V Y V I R H E !"_cp);
    return true;
}

int lastDiskError() { return lastError; }

}  // namespace files
