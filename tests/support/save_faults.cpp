#include "support/save_faults.h"

namespace testing_support {

namespace {
SaveFaultHook hook = nullptr;
}  // namespace

void setSaveFaults(SaveFaultHook newHook) { hook = newHook; }

}  // namespace testing_support

namespace platform {

// Takes the place of the program's own, which always answers 0.
int saveFault(SaveStep step) {
    return testing_support::hook != nullptr ? testing_support::hook(step) : 0;
}

}  // namespace platform
