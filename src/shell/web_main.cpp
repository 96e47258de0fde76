// Karel on a web page: the same program as in the terminal, with the page as its console.
#include <emscripten.h>

#include <string>

#include "platform/web_console.h"
#include "shell/program.h"
#include "ui/helppages/language_guide.h"
#include "world/karel_whereabouts.h"

namespace {

// For the page's calls between the program's waits.
shell::Karel* running = nullptr;

}  // namespace

int main() {
    shell::Karel karel;
    running = &karel;
    const int result = platform::runInBrowser(karel);
    running = nullptr;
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
    text = running != nullptr && running->started()
               ? world::karelWhereabouts(running->workspace().worlds.working)
               : std::string();
    return text.c_str();
}

}  // extern "C"
