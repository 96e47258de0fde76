#include "world/task_text.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/console.h"
#include "support/session.h"
#include "text/program_text.h"
#include "ui/keyboard.h"
#include "ui/screen.h"
#include "world/world.h"

namespace {

using testing_support::Session;
namespace keys = ui::keys;

std::string taskLine(const world::World& w, int k) {
    const world::TaskLine& line = w.taskLines[static_cast<std::size_t>(k - 1)];
    return std::string(line.characters.begin(), line.characters.begin() + line.length);
}

// The line as CP437 bytes; the text is given in UTF-8.
void setTaskLine(world::Worlds& worlds, int k, const std::string& utf8) {
    std::string text = platform::utf8ToCp437(utf8);
    world::TaskLine& line = worlds.designed.taskLines[static_cast<std::size_t>(k - 1)];
    line.length = static_cast<std::uint8_t>(text.size());
    std::copy(text.begin(), text.end(), line.characters.begin());
    worlds.set(worlds.designed);
}

// The task editor, opened with Ctrl+O from the world menu.
class TaskTextTest : public ::testing::Test {
  protected:
    void open() { s.run({keys::F1, keys::CtrlO}); }
    int bells() { return s.headless().bells; }
    Session s;
};

TEST_F(TaskTextTest, TypedLineIsKeptOnEscAndPassedOn) {
    open();
    EXPECT_EQ(s.rowText(25, 1, 52), "Anna tehtävän ohjeet ja paina sitten ESC -näppäintä.");
    for (int y = 11; y <= 15; ++y) {
        EXPECT_EQ(s.rowText(y), std::string(80, ' ')) << y;
        for (int x = 1; x <= 80; ++x)
            ASSERT_EQ(s.attrAt(x, y), s.workspace().screen.colours.barAttr);
    }
    s.type("Kerää beeperit");
    s.run({keys::Esc});
    EXPECT_EQ(taskLine(s.workspace().worlds.designed, 1), platform::utf8ToCp437("Kerää beeperit"));
    EXPECT_EQ(taskLine(s.workspace().worlds.initial, 1),
              taskLine(s.workspace().worlds.designed, 1));
    EXPECT_EQ(taskLine(s.workspace().worlds.working, 1),
              taskLine(s.workspace().worlds.designed, 1));
    EXPECT_TRUE(s.workspace().worlds.modified);
    // The screen is back: the world menu and the pane without the band.
    EXPECT_EQ(s.rowText(1, 1, 7), "KENTTÄ:");
    EXPECT_EQ(s.rowText(13, 1, 3), "║┼─");
}

TEST_F(TaskTextTest, EnterGoesDownToColumnOneAndStaysOnTheLastLine) {
    open();
    s.type("abc");
    s.run({keys::Enter});
    s.type("de");
    s.run({keys::Enter});
    s.type("f");
    s.run({keys::Enter});
    s.type("g");
    // A visited line is shown from the band's second column.
    EXPECT_EQ(s.rowText(12, 1, 5), " abc ");
    EXPECT_EQ(s.rowText(13, 1, 4), " de ");
    s.run({keys::Esc});
    EXPECT_EQ(taskLine(s.workspace().worlds.designed, 1), "abc");
    EXPECT_EQ(taskLine(s.workspace().worlds.designed, 2), "de");
    EXPECT_EQ(taskLine(s.workspace().worlds.designed, 3), "gf");
}

TEST_F(TaskTextTest, UpAndDownStopAtTheEdgesAndKeepTheColumn) {
    open();
    s.run({keys::Up});
    s.type("x");
    s.run({keys::Down, keys::Down, keys::Down});
    s.type("y");
    s.run({keys::Esc});
    EXPECT_EQ(taskLine(s.workspace().worlds.designed, 1), "x");
    EXPECT_EQ(taskLine(s.workspace().worlds.designed, 2), "");
    EXPECT_EQ(taskLine(s.workspace().worlds.designed, 3), " y");  // the column 2 reached on line 1
}

TEST_F(TaskTextTest, SeventyNinthCharacterIsRefused) {
    open();
    s.type(std::string(78, 'a'));
    int before = bells();
    s.type("b");
    s.run({keys::Esc});
    EXPECT_EQ(taskLine(s.workspace().worlds.designed, 1).size(), 78u);
    EXPECT_GT(bells(), before);
}

TEST_F(TaskTextTest, MovingWithoutTypingChangesNothing) {
    setTaskLine(s.workspace().worlds, 2, "valmis");
    open();
    s.run({keys::Down, keys::Right, keys::Right, keys::Enter, keys::Up, keys::Up, keys::Home,
           keys::End, keys::Esc});
    EXPECT_FALSE(s.workspace().worlds.modified);
    EXPECT_EQ(taskLine(s.workspace().worlds.designed, 2), "valmis");
}

TEST_F(TaskTextTest, ExistingLinesAreShownCentred) {
    setTaskLine(s.workspace().worlds, 1, "Vie beeperi");
    setTaskLine(s.workspace().worlds, 3, "nurkkaan");
    open();
    // Line 1 is the field now, drawn from the band's second column; the others stay centred.
    EXPECT_EQ(s.rowText(12, 1, 13), " Vie beeperi ");
    EXPECT_EQ(s.rowText(14, 36, 45), " nurkkaan ");
    s.run({keys::Esc});
    EXPECT_FALSE(s.workspace().worlds.modified);
}

TEST_F(TaskTextTest, TextEditorShowsTheTaskCentredAndForgetsTheClosingKey) {
    setTaskLine(s.workspace().worlds, 1, "Kerää");
    setTaskLine(s.workspace().worlds, 2, "kaikki beeperit");
    s.run({keys::F2, keys::F2});
    platform::CellMemory before = platform::videoMemory();
    s.run({keys::CtrlO});
    EXPECT_EQ(s.rowText(12, 37, 43), " Kerää ");
    EXPECT_EQ(s.rowText(13, 32, 48), " kaikki beeperit ");
    EXPECT_EQ(s.rowText(14), std::string(80, ' '));
    s.run({keys::plain('q')});
    EXPECT_EQ(platform::videoMemory(), before);
    EXPECT_EQ(s.workspace().program.getLine(1), "");
    EXPECT_FALSE(s.workspace().program.modified);
}

// A line longer than the editor allows can come from a world file: it stays whole unless the
// user shortens it.
class LongTaskLine : public TaskTextTest {
  protected:
    void SetUp() override {
        for (int i = 0; i < 100; ++i) text += static_cast<char>('0' + i % 10);
        setTaskLine(s.workspace().worlds, 1, text);
        open();
    }
    std::string text;
};

TEST_F(LongTaskLine, IsShownAndKeysThatLengthenItBeep) {
    EXPECT_EQ(s.rowText(12, 2, 79), text.substr(0, 78));
    int before = bells();
    s.type("x");
    s.run({keys::Tab});
    EXPECT_EQ(bells() - before, 2);
    s.run({keys::End});  // stops in the field's last column
    EXPECT_EQ(bells() - before, 3);
    s.run({keys::Esc});
    EXPECT_EQ(taskLine(s.workspace().worlds.designed, 1), text);
    EXPECT_FALSE(s.workspace().worlds.modified);
}

TEST_F(LongTaskLine, CanBeOverwrittenAndShortened) {
    s.run({keys::Ins});
    s.type("AB");
    // End stops in the field's last column: Del takes the 78th character, not the 100th.
    s.run({keys::End, keys::Del, keys::Home, keys::Del, keys::Esc});
    std::string expected = std::string(1, 'B').append(text, 2, 75).append(text, 78, 22);
    EXPECT_EQ(taskLine(s.workspace().worlds.designed, 1), expected);
    EXPECT_TRUE(s.workspace().worlds.modified);
}

// The three lines share the first shown column: a long line keeps it at the start, so the
// other lines never show blank while they hold text.
TEST_F(TaskTextTest, LongLineKeepsCursorAndViewWithinTheField) {
    std::string text;
    for (int i = 0; i < 100; ++i) text += static_cast<char>('0' + i % 10);
    setTaskLine(s.workspace().worlds, 1, text);
    setTaskLine(s.workspace().worlds, 2, "toinen rivi");
    open();
    int before = bells();
    s.run({keys::End});
    EXPECT_EQ(bells() - before, 1);
    s.run({keys::CtrlRight, keys::Right});
    EXPECT_EQ(platform::cursorX(), 79) << "the field's last column";
    EXPECT_EQ(s.rowText(12, 2, 79), text.substr(0, 78));
    s.run({keys::Down});
    EXPECT_EQ(s.rowText(13, 2, 12), "toinen rivi");
    EXPECT_EQ(platform::cursorY(), 13);
    s.run({keys::Esc});
    EXPECT_EQ(taskLine(s.workspace().worlds.designed, 1), text);
}

}  // namespace
