#pragma once
// Failures and kills at the moments of a save (platform/file_save.h): the tests' own
// platform::saveFault, which asks the hook set here.

#include "platform/file_save.h"

namespace testing_support {

// Called just before each step of every save from now on, until it is set to nullptr: 0 lets
// the step go on, an errno value fails it; the hook may also kill the process there.
using SaveFaultHook = int (*)(platform::SaveStep step);
void setSaveFaults(SaveFaultHook hook);

}  // namespace testing_support
