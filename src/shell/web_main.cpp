// Karel on a web page: the same program as in the terminal, with the page as its console.
#include <emscripten.h>

#include <string>

#include "platform/web_console.h"
#include "shell/program.h"
#include "ui/helppages/language_guide.h"

int main() {
    shell::Karel karel;
    return platform::runInBrowser(karel);
}

extern "C" {

// The language guide for the page's tool bar, in UTF-8: the lines of the help viewer.
EMSCRIPTEN_KEEPALIVE const char* karel_language_guide() {
    static const std::string text = ui::helppages::languageGuideText();
    return text.c_str();
}

}  // extern "C"
