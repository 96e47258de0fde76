// karel-check: grades Karel programs on a world without the screen, for teachers.
#include <ostream>
#include <string>
#include <vector>

#include "check/grader.h"
#include "platform/file_system.h"
#include "platform/large_stack_thread.h"
#include "platform/output_channel.h"

int main(int argc, char** argv) {
    platform::occupyClosedStandardStreams();
    // A reader that went away (karel-check ... | head -1) or a full disk is a failed write,
    // which ends with exit status 2 and its reason, not a signal.
    platform::ignoreWriteSignals();
    // Written straight to the descriptors, so that a failed write is seen with its reason.
    platform::DescriptorBuffer results(1), messages(2);
    std::ostream out(&results), err(&messages);
    err.setf(std::ios::unitbuf);
    std::vector<std::string> arguments(argv + 1, argv + argc);
    int status = 2;
    // Deeply nested programs compile on a large stack, whatever the shell's limit.
    if (!platform::runWithLargeStack([&] { status = check::runCheck(arguments, out, err); })) {
        err << platform::noRoomForStack("karel-check") << "\n";
        status = 2;
    }
    err.flush();
    return status;
}
