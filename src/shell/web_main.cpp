// Karel on a web page: the same program as in the terminal, with the page as its console.
#include <emscripten.h>

#include <algorithm>
#include <string>

#include "platform/cp437.h"
#include "platform/web_console.h"
#include "shell/page_requests.h"
#include "shell/program.h"
#include "ui/helppages/language_guide.h"
#include "world/karel_whereabouts.h"

namespace {

// The program while it runs, for the page's requests between its waits.
shell::Karel* runningKarel = nullptr;
// What the last karel_program_bytes and karel_program_name handed the page, and the page's
// last name for karel_open_world.
std::string programCopy;
std::string programNameCopy;
std::string pageName;

}  // namespace

int main() {
    shell::Karel karel;
    runningKarel = &karel;
    const int result = platform::runInBrowser(karel);
    runningKarel = nullptr;
    return result;
}

extern "C" {

// The language guide for the page's tool bar, in UTF-8: the lines of the help viewer.
EMSCRIPTEN_KEEPALIVE const char* karel_language_guide() {
    static const std::string text = ui::helppages::languageGuideText();
    return text.c_str();
}

// Where Karel is in the world the pane shows, in words (UTF-8), for the page's position key;
// empty before the program has started.
EMSCRIPTEN_KEEPALIVE const char* karel_whereabouts() {
    static std::string text;
    text = runningKarel != nullptr && runningKarel->started()
               ? world::karelWhereabouts(runningKarel->workspace().worlds.working)
               : std::string();
    return text.c_str();
}

// Room for a UTF-8 name of bytes bytes and its end, which the page writes before it asks for
// karel_open_world.
EMSCRIPTEN_KEEPALIVE char* karel_name_buffer(int bytes) {
    pageName.assign(static_cast<std::size_t>(std::max(bytes, 0)) + 1, '\0');
    return pageName.data();
}

// The class's exercise: the world file (a UTF-8 name in Karel's folder) becomes Karel's world,
// as if loaded from the world menu. Answers a shell::OpenWorldResult; -1 before the program
// has started.
EMSCRIPTEN_KEEPALIVE int karel_open_world(const char* utf8Name, int dropChanges) {
    if (runningKarel == nullptr || !runningKarel->started()) return -1;
    return static_cast<int>(shell::openWorldBetweenWaits(
        runningKarel->workspace(), platform::utf8ToCp437(utf8Name), dropChanges != 0));
}

// The program as saving it would write it, for handing it in: its bytes stay at the address
// returned until the next call, and karel_program_size gives their count.
EMSCRIPTEN_KEEPALIVE const char* karel_program_bytes() {
    programCopy = runningKarel == nullptr || !runningKarel->started()
                      ? std::string()
                      : shell::currentProgramBytes(runningKarel->workspace());
    return programCopy.data();
}

EMSCRIPTEN_KEEPALIVE int karel_program_size() { return static_cast<int>(programCopy.size()); }

// The name the program was last loaded or saved under, in UTF-8; empty when none.
EMSCRIPTEN_KEEPALIVE const char* karel_program_name() {
    programNameCopy =
        runningKarel == nullptr || !runningKarel->started()
            ? std::string()
            : platform::cp437ToUtf8(shell::currentProgramName(runningKarel->workspace()));
    return programNameCopy.c_str();
}

}  // extern "C"
