// The million-key soak: the whole program on the headless console, in a temporary directory,
// fed keys drawn with a fixed seed from those that matter in the menus, editors, dialogs, boxes
// and runs, mixed with random bytes. Before every key is read (after the previous one has
// done its work) the program must hold its promises: the text has 1 to 1000 lines of at most
// 80 characters, the world keeps the border the editor keeps unless a world file was loaded,
// and nothing was written outside the screen. The program may end only through the exit
// question; it is then started again. A hang (polls without a read) or a sanitizer report
// fails the test.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "platform/cp437.h"
#include "shell/program.h"
#include "support/session.h"
#include "support/temp_dir.h"
#include "text/program_text.h"
#include "ui/screen.h"
#include "world/world.h"

namespace {

namespace keys = ui::keys;
using ui::KeyEvent;

#ifndef SOAK_KEYS
#define SOAK_KEYS 1'000'000
#endif
constexpr long SoakKeys = SOAK_KEYS;
constexpr unsigned Seed = 20261222;

// Every key that some menu, editor, dialog, box or run acts on.
constexpr std::array CommandKeys = {
    keys::F1,       keys::F2,    keys::F3,        keys::F4,       keys::F5,        keys::Home,
    keys::Up,       keys::PgUp,  keys::Left,      keys::Right,    keys::End,       keys::Down,
    keys::PgDn,     keys::Ins,   keys::Del,       keys::CtrlLeft, keys::CtrlRight, keys::CtrlPgDn,
    keys::CtrlPgUp, keys::CtrlA, keys::Backspace, keys::Tab,      keys::Enter,     keys::CtrlO,
    keys::CtrlP,    keys::CtrlX, keys::CtrlY,     keys::Esc,      keys::Space,
};
// Answers, speeds, the highlight switch, beeper counts, world editor letters.
constexpr char AnswerKeys[] = "KkEe0123456789+-;$";

// Words that make programs, file names that match the dialogs' patterns.
const std::array<std::string, 30> Words = {
    "BEGINNING-OF-PROGRAM ",
    "END-OF-PROGRAM",
    "BEGINNING-OF-EXECUTION ",
    "END-OF-EXECUTION ",
    "DEFINE-NEW-INSTRUCTION ",
    " AS ",
    "BEGIN ",
    " END",
    "IF ",
    " THEN ",
    " ELSE ",
    "WHILE ",
    " DO ",
    "ITERATE ",
    " TIMES ",
    "MOVE;",
    "TURNLEFT;",
    "PICKBEEPER;",
    "PUTBEEPER;",
    "TURNOFF ",
    "FRONT-IS-CLEAR",
    "NEXT-TO-A-BEEPER",
    "FACING-NORTH",
    "ANY-BEEPERS-IN-BEEPERBAG",
    "TURNRIGHT",
    "kierros.kgb",
    "rata.kar",
    "*.*",
    "..",
    "ÄÖÅäöå",
};

// A whole program that compiles and runs a while, so that runs happen often.
const std::string RunnableProgram =
    "BEGINNING-OF-PROGRAM DEFINE-NEW-INSTRUCTION TURNRIGHT AS ITERATE 3 TIMES TURNLEFT; "
    "BEGINNING-OF-EXECUTION ITERATE 30 TIMES BEGIN IF FRONT-IS-CLEAR THEN MOVE ELSE TURNRIGHT; "
    "IF NEXT-TO-A-BEEPER THEN PICKBEEPER ELSE PUTBEEPER END; WHILE FRONT-IS-CLEAR DO MOVE; "
    "TURNOFF END-OF-EXECUTION END-OF-PROGRAM";

struct ScriptedKey {
    KeyEvent key;
    int polls;  // polls before the key is ready: lets a run go on for a while
};

class KeySource {
  public:
    explicit KeySource(unsigned seed) : random(seed) {}

    ScriptedKey next() {
        while (burst.empty()) refill();  // a burst may come out empty
        ScriptedKey key = burst.front();
        burst.pop_front();
        return key;
    }

  private:
    int below(int bound) { return std::uniform_int_distribution<int>(0, bound - 1)(random); }

    void typeText(const std::string& utf8) {
        for (char c : platform::utf8ToCp437(utf8))
            burst.push_back({{static_cast<std::uint8_t>(c), false}, 0});
    }

    void refill() {
        int choice = below(1000);
        int polls = below(8) == 0 ? below(3000) : 0;
        if (choice < 450) {
            burst.push_back(
                {CommandKeys[static_cast<std::size_t>(below(CommandKeys.size()))], polls});
        } else if (choice < 650) {
            burst.push_back(
                {keys::plain(static_cast<std::uint8_t>(AnswerKeys[below(sizeof AnswerKeys - 1)])),
                 polls});
        } else if (choice < 800) {
            typeText(Words[static_cast<std::size_t>(below(Words.size()))]);
        } else if (choice < 802) {
            typeText(RunnableProgram);
        } else if (choice < 812) {
            // Back out of wherever the program is, towards the text editor.
            for (KeyEvent key :
                 {keys::CtrlP, keys::CtrlP, keys::CtrlP, keys::Esc, keys::F2, keys::F2})
                burst.push_back({key, 0});
        } else if (choice < 814) {
            // Many lines at once, towards the text's limit of 1000.
            for (int i = below(400); i > 0; --i) burst.push_back({keys::Enter, 0});
        } else if (choice < 816) {
            // A line longer than a line may be.
            typeText(std::string(static_cast<std::size_t>(60 + below(60)), 'X'));
        } else if (choice < 900) {
            burst.push_back({keys::plain(static_cast<std::uint8_t>(below(256))), polls});
        } else if (choice < 950) {
            // A tap anywhere, often on the key line's labels.
            int y = below(3) == 0 ? platform::ScreenRows : 1 + below(platform::ScreenRows);
            burst.push_back({platform::pointerPress(1 + below(platform::ScreenColumns), y), polls});
        } else {
            burst.push_back({{static_cast<std::uint8_t>(below(256)), true}, polls});
        }
    }

    std::mt19937 random;
    std::deque<ScriptedKey> burst;
};

// The arms of a wall code, one bit each: north, east, south, west.
enum Arm : unsigned { North = 1, East = 2, South = 4, West = 8 };

unsigned armsOf(std::uint8_t code) {
    switch (code) {
        case world::WallNS:
            return North | South;
        case world::WallEW:
            return East | West;
        case world::WallNESW:
            return North | East | South | West;
        case world::WallES:
            return East | South;
        case world::WallSW:
            return South | West;
        case world::WallNE:
            return North | East;
        case world::WallNW:
            return North | West;
        case world::WallNES:
            return North | East | South;
        case world::WallNSW:
            return North | South | West;
        case world::WallNEW:
            return North | East | West;
        case world::WallESW:
            return East | South | West;
        default:
            return 0;
    }
}

// The border as the world editor keeps it: a closed ring of walls whose arms run along the
// edge and never out of the grid; a wall drawn up to it may only add an arm inwards.
std::string brokenBorder(const world::World& w) {
    for (int y = 1; y <= world::GridHeight; ++y) {
        for (int x = 1; x <= world::GridWidth; ++x) {
            unsigned outward = (x == 1 ? West : 0u) | (x == world::GridWidth ? East : 0u) |
                               (y == 1 ? North : 0u) | (y == world::GridHeight ? South : 0u);
            if (outward == 0) continue;
            // Along the edge: the two directions that are neither outwards nor inwards.
            unsigned inward = ((outward & North) ? South : 0u) | ((outward & South) ? North : 0u) |
                              ((outward & East) ? West : 0u) | ((outward & West) ? East : 0u);
            unsigned along = (North | East | South | West) & ~outward & ~inward;
            if (along == 0) along = inward;  // a corner turns inwards both ways
            unsigned arms = armsOf(world::codeAt(w, x, y));
            if ((arms & along) != along || (arms & outward) != 0)
                return "cell " + std::to_string(x) + "," + std::to_string(y) + " has code " +
                       std::to_string(world::codeAt(w, x, y));
        }
    }
    return std::string();
}

class Soak {
  public:
    Soak() : source(Seed) {
        console.pollLimit = 2'000'000;
        console.beforeKeyRead = [this] { beforeKey(); };
    }

    void run() {
        start();
        while (failure.empty() && sent < SoakKeys) {
            if (console.programEnded()) {
                checkEnd();
                if (!failure.empty()) break;
                start();
                continue;
            }
            // The program waits without reading (a run's single step): give it the next key.
            if (console.pendingKeys() == 0) pushNext();
            console.resume();
        }
        console.stopProgram();
    }

    std::string failure;
    long sent = 0;
    int starts = 0;
    int maxLines = 0;
    std::map<std::string, long> keysByTitle;  // where the keys were read, by the title line

  private:
    shell::Karel karel;
    void start() {
        ++starts;
        loadedRing.clear();
        exitAsked = false;
        console.clearKeys();
        console.startProgram([this] { return karel.run(); });
    }

    void pushNext() {
        if (sent >= SoakKeys) return;
        ScriptedKey key = source.next();
        console.pushKey(key.key, key.polls);
        ++sent;
    }

    void fail(const std::string& what) {
        if (!failure.empty()) return;
        failure = what + " after key " + std::to_string(sent) + "\n" + screen.screenText();
    }

    void beforeKey() {
        check();
        if (failure.empty() && console.pendingKeys() == 0) pushNext();
    }

    void check() {
        const text::ProgramText& program = karel.workspace().program;
        int count = program.lineCount();
        if (count < 1 || count > text::MaxLines) return fail("line count " + std::to_string(count));
        for (int n = 1; n <= count; ++n)
            if (program.getLine(n).size() > text::MaxLineLength)
                return fail("line " + std::to_string(n) + " is longer than 80");
        if (karel.workspace().screen.refusedWrites() != 0)
            return fail("a write outside the screen");
        std::string title = screen.rowText(1, 1, 20);
        std::string broken = brokenBorder(karel.workspace().worlds.designed);
        if (!broken.empty() && !borderCameFromAFile())
            return fail("the world's border is broken without a load: " + broken);
        // The exit question and the save questions after it are boxes over the main menu; the
        // main menu without a box means the exit was not (or no longer) under way.
        bool boxShown =
            platform::cellAt(1, 11).character == ' ' &&
            platform::cellAt(1, 11).attribute == karel.workspace().screen.colours.barAttr;
        if (screen.rowText(12).find("Olet nyt poistumassa Karelista.") != std::string::npos)
            exitAsked = true;
        else if (title.starts_with("PÄÄVALIKKO:") && !boxShown)
            exitAsked = false;
        lastScreen = platform::videoMemory();
        ++keysByTitle[title.substr(0, title.find(':') + 1)];
        maxLines = std::max(maxLines, count);
    }

    // A world file may hold any border; the editor never changes the border cells. So a
    // broken border must be that of a file in the directory (the file dialog draws lazily, so
    // with keys always waiting its title may never show: the files tell, not the screen).
    bool borderCameFromAFile() {
        std::string ring =
            ringBytes(reinterpret_cast<const char*>(&karel.workspace().worlds.designed));
        if (ring == loadedRing) return true;
        for (const auto& entry : std::filesystem::directory_iterator(".")) {
            std::ifstream file(entry.path(), std::ios::binary);
            std::string record(sizeof(world::World), '\0');
            if (!file.read(record.data(), static_cast<std::streamsize>(record.size()))) continue;
            if (ringBytes(record.data()) == ring) {
                loadedRing = ring;
                return true;
            }
        }
        return false;
    }

    static std::string ringBytes(const char* record) {
        std::string ring;
        for (int y = 1; y <= world::GridHeight; ++y)
            for (int x = 1; x <= world::GridWidth; ++x)
                if (x == 1 || y == 1 || x == world::GridWidth || y == world::GridHeight)
                    ring += record[world::cellIndex(x, y)];
        return ring;
    }

    // The program ended: only the exit question (and the save questions after it) let it.
    void checkEnd() {
        if (console.hung()) return fail("the program hung");
        if (console.exitCode() != 0) return fail("exit code " + std::to_string(console.exitCode()));
        if (!exitAsked) {
            platform::videoMemory() = lastScreen;  // the screen at the last key read
            fail("the program ended without the exit question");
        }
    }

    testing_support::Console screen;  // installs the console the program runs on
    platform::HeadlessConsole& console = screen.headless();
    KeySource source;
    std::string loadedRing;  // the border of the file last found loaded
    bool exitAsked = false;  // the exit question came since the main menu last showed
    platform::CellMemory lastScreen{};
};

TEST(Soak, AMillionKeysKeepEveryPromise) {
    testing_support::InTempDir dir;
    dir.write("RATA.KAR", std::string(1674, '\0'));  // a world whose border is not the editor's
    dir.write("KIERROS.KGB", RunnableProgram + "\r\n");
    Soak soak;
    auto begun = std::chrono::steady_clock::now();
    soak.run();
    double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - begun).count();
    ASSERT_TRUE(soak.failure.empty()) << soak.failure;
    EXPECT_EQ(soak.sent, SoakKeys);
    std::printf(
        "soak: %ld keys in %.1f s, %.0f keys per second, %d program starts, text up to %d "
        "lines\n",
        soak.sent, seconds, static_cast<double>(soak.sent) / seconds, soak.starts, soak.maxLines);
    for (const auto& [title, count] : soak.keysByTitle)
        std::printf("  %8ld keys at %s\n", count, title.c_str());
}

}  // namespace
