#pragma once
// The hang-up handler: when the terminal goes away or the program is told to end, the program
// text and the world, each only when it has unsaved changes, are written as emergency copies
// ("KIERROS.KGB.save" beside the file the work came from, "karel.KGB.save" and
// "karel.KAR.save" in the current directory for work that has no file yet).

namespace shell {

void saveUnsavedWork();

}  // namespace shell
