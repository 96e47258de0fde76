#include "platform/web_console.h"

#include <dirent.h>
#include <emscripten.h>
#include <emscripten/stack.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/cp437.h"
#include "platform/large_stack_thread.h"
#include "platform/shared_folder.h"

// The page's half of each call is Module.karel in web/page.js.
EM_JS(void, page_start, (const void* cells), { Module.karel.start(cells); });
EM_JS(void, page_show_cursor, (int x, int y), { Module.karel.cursorAt(x, y); });
EM_JS(int, page_motion_reduced, (), { return Module.karel.motionReduced() ? 1 : 0; });
EM_JS(int, page_keys_waiting, (), { return Module.karel.keys.length; });
EM_JS(int, page_take_key, (), { return Module.karel.keys.shift(); });
EM_JS(int, page_first_key, (), { return Module.karel.keys[0]; });
EM_JS(int, page_take_waiting_key, (int key), {
    const keys = Module.karel.keys;
    const at = keys.indexOf(key);
    if (at < 0) return 0;
    keys.splice(at, 1);
    return 1;
});
EM_ASYNC_JS(void, page_key_arrival, (), { await Module.karel.keyArrival(); });
EM_ASYNC_JS(void, page_turn, (), { await Module.karel.turn(); });
EM_JS(double, page_turn_ends, (), { return Module.karel.turnEnds(); });
EM_ASYNC_JS(void, page_load_folder, (const char* folder),
            { await Module.karel.loadFolder(UTF8ToString(folder)); });
EM_ASYNC_JS(void, page_save_folder, (), { await Module.karel.saveFolder(); });
// In web/library_karel.js: they wait for the page's storage only when the program may wait.
extern "C" void karel_folder_refresh();
extern "C" int karel_folder_store(const char* path, const char* bytes, std::size_t size);
EM_JS(void, page_chirp, (int fromHz, int toHz), { Module.karel.chirp(fromHz, toHz); });
EM_JS(void, page_ended, (), { Module.karel.ended(); });
EM_JS(int, page_touch_first, (), { return Module.karel.touchFirst() ? 1 : 0; });
EM_JS(void, page_typing_area, (int left, int top, int right, int bottom),
      { Module.karel.typingArea(left, top, right, bottom); });
EM_JS(void, page_hangup_notes, (const char* utf8),
      { Module.karel.hangupNotes(UTF8ToString(utf8)); });
// Whether the browser's own stack, which is far smaller than the C stack and cannot be asked
// for its size, still takes a few thousand small frames on top of the current ones.
EM_JS(int, page_stack_left, (), {
    function down(n) { return n > 0 ? 1 + down(n - 1) : 0; }
    try {
        down(2000);
        return 1;
    } catch (error) {
        return 0;
    }
});

namespace platform {

namespace {

// The page's inputs: a key is its code, plus Extended for a scan code; a tap or click is
// PointerInput plus its cell (row * 256 + column, 1-based).
constexpr int Extended = 0x100;
constexpr int PointerInput = 0x10000;

KeyPress inputOf(int input) {
    if ((input & PointerInput) != 0) return pointerPress(input & 0xFF, (input >> 8) & 0xFF);
    return KeyPress{static_cast<std::uint8_t>(input & 0xFF), (input & Extended) != 0};
}

// A run that never waits still hands the page a turn when the page says (before each frame is
// due), so that the page repaints every frame and an Esc is answered at once.
constexpr int LooksPerClockRead = 64;

class PageConsole : public Backend {
  public:
    explicit PageConsole(Application& itsApplication) : application(itsApplication) {}
    // The page was hidden or is going away: the same emergency copies as a terminal hang-up.
    void pageHidden();

    bool monochrome() override { return false; }
    bool motionReduced() override { return page_motion_reduced() != 0; }
    bool keyWaiting() override;
    bool takeWaitingKey(KeyPress key) override;
    KeyPress readKeyPress() override;
    bool pointerFirst() override { return (page_first_key() & PointerInput) != 0; }
    void waitForKey() override;
    void toneOn(int hertz) override;
    void toneOff() override;
    void pause(int milliseconds) override;
    int randomBelow(int bound) override;
    void disableBreak() override {}
    bool touchFirst() override { return page_touch_first() != 0; }
    void typingArea(CellArea area) override {
        page_typing_area(area.left, area.top, area.right, area.bottom);
    }

  private:
    void showCursor() { page_show_cursor(cursorColumn, cursorRow); }
    void turnTaken() { turnEnds = page_turn_ends(); }

    Application& application;
    double turnEnds = 0;
    int looksSinceClock = 0;
    bool sounding = false;
    int chirpFrom = 0;
    int chirpTo = 0;
    std::mt19937 random{std::random_device{}()};
};

bool PageConsole::keyWaiting() {
    if (page_keys_waiting() > 0) return true;
    // The browser's clock costs far more than this look at the keys, and a run with the
    // highlight looks many times per instruction: the clock is read only now and then.
    if (++looksSinceClock < LooksPerClockRead) return false;
    looksSinceClock = 0;
    if (emscripten_get_now() >= turnEnds) {
        paintFrame();
        showCursor();
        page_turn();
        turnTaken();
    }
    return page_keys_waiting() > 0;
}

// Looking for one key also gives the page its turn, or a loop that only looks would never see
// the key arrive.
bool PageConsole::takeWaitingKey(KeyPress key) {
    if (!keyWaiting()) return false;
    return page_take_waiting_key(key.code | (key.extended ? Extended : 0)) != 0;
}

KeyPress PageConsole::readKeyPress() {
    waitForKey();
    return inputOf(page_take_key());
}

void PageConsole::waitForKey() {
    while (page_keys_waiting() == 0) {
        paintFrame();
        showCursor();
        page_key_arrival();
        turnTaken();
    }
}

// The PC's beep is hundreds of tones set one after the other with no pause between; the page
// plays their whole sweep as one short chirp when the tone stops.
void PageConsole::toneOn(int hertz) {
    if (!sounding) chirpFrom = hertz;
    chirpTo = hertz;
    sounding = true;
}

void PageConsole::toneOff() {
    if (sounding) page_chirp(chirpFrom, chirpTo);
    sounding = false;
}

void PageConsole::pause(int milliseconds) {
    paintFrame();
    showCursor();
    emscripten_sleep(static_cast<unsigned>(std::max(milliseconds, 0)));
    turnTaken();
}

int PageConsole::randomBelow(int bound) {
    if (bound <= 1) return 0;
    return std::uniform_int_distribution<int>(0, bound - 1)(random);
}

// The console while the program runs: the page's calls reach it only through this handle.
PageConsole* runningPage = nullptr;
// The emergency copies written when the page was last hidden: each hiding replaces them, so
// that a pupil who switches tabs often finds one copy of the latest work, not dozens.
std::vector<std::string> pageCopies;

std::vector<std::string> folderEntries() {
    std::vector<std::string> names;
    if (DIR* dir = ::opendir(PageFolder)) {
        while (const dirent* entry = ::readdir(dir)) names.emplace_back(entry->d_name);
        ::closedir(dir);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// The copies of an earlier hiding are of work that was saved or left since, once the program
// has ended in order.
void removePageCopies() {
    for (const std::string& name : pageCopies)
        ::unlink((std::string(PageFolder) + "/" + name).c_str());
    pageCopies.clear();
}

void PageConsole::pageHidden() {
    removePageCopies();
    std::vector<std::string> before = folderEntries();
    std::string notes;
    for (const std::string& line : application.saveUnsavedWork()) notes += line + "\n";
    std::vector<std::string> after = folderEntries();
    std::set_difference(after.begin(), after.end(), before.begin(), before.end(),
                        std::back_inserter(pageCopies));
    page_hangup_notes(notes.c_str());
}

}  // namespace

void refreshSharedFolder() { karel_folder_refresh(); }

int keepInSharedFolder(const std::string& path, const std::string& bytes) {
    return karel_folder_store(path.c_str(), bytes.data(), bytes.size());
}

int runInBrowser(Application& application) {
    page_load_folder(PageFolder);
    if (::chdir(PageFolder) != 0) return 1;
    PageConsole console(application);
    installBackend(&console);
    page_start(console.cells.data());
    runningPage = &console;
    int result = application.run();
    runningPage = nullptr;
    installBackend(nullptr);
    removePageCopies();
    page_save_folder();
    page_ended();
    return result;
}

// Recursion stops in order while the rest of the program still has room: both the C stack
// and the browser's stack under it, which a deeply nested program runs out of first.
bool stackRunningOut() {
    constexpr std::size_t Reserve = 1 << 20;
    return emscripten_stack_get_free() < Reserve || page_stack_left() == 0;
}

}  // namespace platform

extern "C" {

// Emscripten's C library declares fallocate but has none. Saving in place uses it only to find
// a full disk before any byte changes; the answer of a file system without it will do.
int fallocate(int, int, off_t, off_t) {
    errno = ENOSYS;
    return -1;
}

// The page calls these between the program's waits.

EMSCRIPTEN_KEEPALIVE void karel_page_hidden() {
    if (platform::runningPage != nullptr) platform::runningPage->pageHidden();
}

EMSCRIPTEN_KEEPALIVE int karel_unicode_of(int byte) {
    return static_cast<int>(platform::unicodeOf(static_cast<std::uint8_t>(byte)));
}

EMSCRIPTEN_KEEPALIVE int karel_cp437_of(int character) {
    return platform::cp437Of(static_cast<char32_t>(character));
}

// The page lists and matches the folder's names as Karel's file dialog does.
EMSCRIPTEN_KEEPALIVE int karel_fold_case(int byte) {
    return platform::foldCase(static_cast<std::uint8_t>(byte));
}

}  // extern "C"
