// Taps: the key line's labels read from the row as drawn, the answers of a question, and
// nothing anywhere else.
#include "ui/taps.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "support/session.h"
#include "ui/boxes.h"
#include "ui/screen.h"
#include "ui/status_lines.h"

namespace {

using platform::operator""_cp;
using testing_support::Console;
using testing_support::Session;
namespace keys = ui::keys;

const char* const MainMenu =
    "F1=kenttä, F2=teksti, F3=ajo, F4=kentän päivitys, ^P=poistuminen, ^A=apu";
const char* const RunLine =
    "0=askellus,  1-9=suoritusnopeus,  +=älä näytä suoritusta,  ESC=keskeytys";
const char* const EditorLine =
    "F1=alue F2=piirrä F3=poista F4=maalaa F5=pyyhi RET=liiku SPC=karel ^P=palaa";
const char* const FileDialogLine =
    "F1=kopioi hakukaava tiedoston nimeksi, RET=valinta, ^P=hylkää, ^A=apu";

struct LabelCase {
    const char* line;
    const char* tapped;  // the tap is on the first character of this part of the line
    int offset;          // ... or this many characters after it
    std::optional<ui::KeyEvent> key;
};

const LabelCase LabelCases[] = {
    {MainMenu, "F1=", 0, keys::F1},
    {MainMenu, "kenttä,", 5, keys::F1},     // the label's last letter
    {MainMenu, ", F2", 0, std::nullopt},    // the comma between labels
    {MainMenu, ", F2", 1, std::nullopt},    // and the blank
    {MainMenu, "päivitys", 0, keys::F4},    // a meaning of two words
    {MainMenu, "n päivitys", 1, keys::F4},  // the blank inside it
    {MainMenu, "^P", 0, keys::CtrlP},
    {MainMenu, "apu", 2, keys::CtrlA},   // the line's last character
    {MainMenu, "apu", 3, std::nullopt},  // the blank after the line
    {EditorLine, "RET", 1, keys::Enter},
    {EditorLine, "karel", 0, keys::Space},
    {EditorLine, "F5", 0, keys::F5},
    {RunLine, "0=", 0, keys::plain('0')},
    {RunLine, "1-9", 0, keys::plain('1')},
    {RunLine, "1-9", 2, keys::plain('9')},
    {RunLine, "1-9", 1, std::nullopt},  // the dash of the range
    {RunLine, "suoritusnopeus", 0, std::nullopt},
    {RunLine, "+=", 0, keys::plain('+')},
    {RunLine, "näytä", 0, keys::plain('+')},
    {RunLine, "keskeytys", 3, keys::Esc},
    {FileDialogLine, "nimeksi", 0, keys::F1},
    {FileDialogLine, "valinta", 0, keys::Enter},
    {FileDialogLine, "hylkää", 0, keys::CtrlP},
    {"APUTEKSTI: ^P=palaa takaisin aputekstistä", "APUTEKSTI", 0, std::nullopt},
    {"APUTEKSTI: ^P=palaa takaisin aputekstistä", "takaisin", 0, keys::CtrlP},
    {"Anna tehtävän ohjeet ja paina sitten ESC -näppäintä.", "ESC", 2, keys::Esc},
    {"Anna tehtävän ohjeet ja paina sitten ESC -näppäintä.", "-näppäintä", 0, std::nullopt},
    {"Anna tehtävän ohjeet ja paina sitten ESC -näppäintä.", "ohjeet", 0, std::nullopt},
    {"NUOLINÄPPÄIMET=Karelin suunta", "Karelin", 0, std::nullopt},
    {"F10=x F12=y F13=z XF1=w", "F10", 2, ui::KeyEvent{0x44, true}},
    {"F10=x F12=y F13=z XF1=w", "y", 0, ui::KeyEvent{0x86, true}},
    {"F10=x F12=y F13=z XF1=w", "z", 0, std::nullopt},
    {"F10=x F12=y F13=z XF1=w", "w", 0, std::nullopt},
};

class KeyLineTaps : public ::testing::Test, public Console {
  protected:
    ui::Screen screen;
};

TEST_F(KeyLineTaps, LabelsMeanTheirKeysWhereverTheyAreDrawn) {
    for (const LabelCase& c : LabelCases) {
        const platform::Text line = platform::utf8ToCp437(c.line);
        ui::showKeyLine(screen, line);
        const std::size_t at = line.find(platform::utf8ToCp437(c.tapped));
        ASSERT_NE(at, platform::Text::npos) << c.tapped;
        const int x = static_cast<int>(at) + c.offset + 1;
        EXPECT_EQ(ui::keyLineKey(x), c.key) << c.line << " at column " << x;
    }
}

TEST_F(KeyLineTaps, TheInsertIndicatorMeansIns) {
    ui::showKeyLine(screen, platform::utf8ToCp437(MainMenu));
    EXPECT_EQ(ui::keyLineKey(77), std::nullopt);  // its bar
    EXPECT_EQ(ui::keyLineKey(78), keys::Ins);
    screen.setInsertMode(false);
    EXPECT_EQ(ui::keyLineKey(80), keys::Ins);
    ui::showKeyLine(screen, platform::Text());
    EXPECT_EQ(ui::keyLineKey(1), std::nullopt);
}

// The program's own screens: a tap that means nothing changes nothing, not even a flash.
TEST(Taps, ALabelActsAsItsKeyAndATapElsewhereDoesNothing) {
    Session s;
    const platform::CellMemory menu = platform::videoMemory();
    const std::uint64_t clock = s.headless().now();
    for (auto [x, y] : {std::pair{5, 5}, {60, 10}, {1, 1}, {40, 14}, {74, 25}}) s.tap(x, y);
    s.run();
    EXPECT_EQ(platform::videoMemory(), menu) << s.screenText();
    EXPECT_EQ(s.headless().now(), clock) << "the menu drew its lines again";

    s.tap(4, 25);  // "kenttä"
    s.run();
    EXPECT_EQ(s.rowText(1, 1, 7), "KENTTÄ:");
    s.tap(78, 25);
    s.run();
    EXPECT_EQ(s.rowText(25, 77, 80), "│OVR");
}

TEST(Taps, TheKAndTheEOfAQuestionAnswerIt) {
    Session s;
    s.run({keys::CtrlP});
    const std::size_t at = ui::rowAsDrawn(14).find("(K/E)?");
    ASSERT_NE(at, platform::Text::npos) << s.screenText();
    const int k = static_cast<int>(at) + 2;
    const platform::CellMemory question = platform::videoMemory();
    for (int x : {k - 1, k + 1, k + 3}) s.tap(x, 14);  // "(", "/" and ")"
    s.tap(k, 13);
    s.tap(10, 5);
    s.run();
    EXPECT_EQ(platform::videoMemory(), question);
    s.tap(k + 2, 14);
    s.run();
    EXPECT_EQ(s.rowText(1, 1, 11), "PÄÄVALIKKO:") << "E answered no";
    ASSERT_FALSE(s.ended());
    s.run({keys::CtrlP});
    s.tap(k, 14);
    s.run();
    EXPECT_TRUE(s.ended()) << "K answered yes";
    EXPECT_EQ(s.exitCode(), 0);
}

// The task box over the text editor: a tap on the pane beside it is no key for the box.
TEST(Taps, ABoxOverAnEditorStaysOpenUnderTapsOffItAndClosesOnATapOnIt) {
    Session s;
    s.run({keys::F2, keys::F2});
    s.type("ABC");
    s.run({keys::CtrlO});
    const platform::CellMemory box = platform::videoMemory();
    for (auto [x, y] : {std::pair{41, 2}, {40, 10}, {5, 16}, {5, 5}}) s.tap(x, y);
    s.run();
    EXPECT_EQ(platform::videoMemory(), box);
    s.tap(40, 15);
    s.run();
    EXPECT_NE(platform::videoMemory(), box);
    s.type("D");
    s.run();
    EXPECT_EQ(s.rowText(2, 41, 44), "ABCD") << "the cursor stayed where it was";
}

// The editor's text pane and the file dialog's name and pattern rows take typed text, and
// say so to the console; a box over them takes none.
TEST(Taps, TypingAreaIsWhereTextIsTypedAndNowhereElse) {
    Session s;
    const platform::CellArea None{};
    EXPECT_EQ(s.headless().typing, None);
    s.run({keys::F2, keys::F2});
    EXPECT_EQ(s.headless().typing, (platform::CellArea{41, 2, 80, 24}));
    s.run({keys::CtrlO});
    EXPECT_EQ(s.headless().typing, None);
    s.run({keys::Esc});
    EXPECT_EQ(s.headless().typing, (platform::CellArea{41, 2, 80, 24}));
    s.run({keys::CtrlP});
    EXPECT_EQ(s.headless().typing, None);
    s.run({keys::F1});
    EXPECT_EQ(s.rowText(1, 1, 15), "TEKSTIN LATAUS:");
    EXPECT_EQ(s.headless().typing, (platform::CellArea{41, 2, 80, 3}));
    s.run({keys::CtrlP});
    EXPECT_EQ(s.headless().typing, None);
}

}  // namespace
