#pragma once
// Putting new content on the disk in the place of a file so that, whenever the process is
// killed, the old content or the new one is whole somewhere.
//
// Normally the content goes to a temporary file beside the old one, hidden and named after it
// and the process (".KIERROS.KGB.karel-PID-N"). It takes the old file's owner, group,
// permission bits, access control lists and other extended attributes, goes to the disk in
// full, and only then takes the old one's name in one step.
//
// Where a new file cannot stand for the old one (the old one has other hard links, its
// directory takes no new file, its owner, one of its attributes or inode flags cannot be given
// to a new file, or it may hold attributes this process cannot see) the old file is
// overwritten in place. Its content is first copied to a backup,
// "KIERROS.KGB.karel-DEVICE-INODE-N.backup" (mode 0600, the old file's identity in hex),
// beside it or, where that directory takes none, in the home directory or the temporary
// directory. The backup goes once the file is whole again: after the write, or after a failed
// write has put the old content back. When even that fails the backup stays, and the result
// names it.
//
// Each file a save makes is locked by it while it runs. After a successful save the temporary
// files of the same file whose lock is free (their saver was killed) are removed; backups are
// never removed but named in the result, as the only whole copy of a file a cut save left.
// A file that merely looks like one of these is never touched.

#include <sys/stat.h>

#include <string>

#include "platform/file_system.h"

namespace platform {

// path: the OS path of the file itself, symbolic links followed; its directory must exist.
WriteResult saveFile(const std::string& path, const std::string& bytes);

// The stamp of the open file at path, or of the file at path with that status.
FileStamp stampOf(int descriptor, const std::string& path);
FileStamp stampOf(const struct stat& status, const std::string& path);

// The moments of a save at which a kill or a failure leaves something worth checking. Just
// before each the save asks saveFault: 0 lets the step that follows go on, an errno value makes
// it fail as if the system had refused it with that value.
enum class SaveStep {
    TemporaryCreated,  // the temporary file exists, empty; next: its attributes and content
    TemporaryWritten,  // the new content is in it; next: the sync
    Replacing,         // synced; next: it takes the old name
    BackupWritten,     // the backup is whole, the old file still untouched; next: the sync
    InPlaceWritten,    // the new content is over the start of the old file; next: the cut
    Restoring,         // the write in place failed; next: the old content written back
    InPlaceDone,       // the file is whole and synced, the backup still there (only a moment)
};
// The program's own answer is always 0. The tests link a definition of their own, which may
// also kill the process there (tests/support/save_faults.h), so that the program itself keeps
// no hook to set.
int saveFault(SaveStep step);

}  // namespace platform
