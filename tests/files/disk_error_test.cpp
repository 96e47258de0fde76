/*
 * Checks the disk error box from both sides. A real ENOENT must draw it, ring the bell once, hold
 * until a key comes and then give the screen back unchanged, while error 0 must do none of this.
 */
#include "files/disk_error.h"

#include <gtest/gtest.h>

#include "platform/file_system.h"
#include "support/session.h"
#include "ui/screen.h"

namespace {

class DiskError : public ::testing::Test, public testing_support::Console {
  protected:
    ui::Screen screen;
};

TEST_F(DiskError, FailureShowsTheBoxAndNoFailureNothing) {
    const int error = platform::FileReader::open("/no/such/dir/x.kgb").error();
    ASSERT_EQ(error, ENOENT);
    const platform::CellMemory before = platform::videoMemory();
    bool reported = false;
    // The report blocks on a key, so it runs as the headless program; control returns here with
    // the box still up.
    headless().startProgram([&] {
        reported = files::reportDiskError(screen, error);
        return 0;
    });
    ASSERT_TRUE(headless().programRunning());  // the box waits for a key
    // 30 spaces, 19 characters of text and 31 spaces fill the 80 columns.
    EXPECT_EQ(rowText(13), std::string(30, ' ') + "L E V Y V I R H E !" + std::string(31, ' '));
    EXPECT_EQ(attrAt(1, 13), screen.colours.barAttr);
    EXPECT_EQ(headless().bells, 1);
    press(ui::keys::plain('x'));
    headless().resume();
    ASSERT_TRUE(headless().programEnded());
    EXPECT_TRUE(reported);
    EXPECT_EQ(platform::videoMemory(), before);
    // No failure shows nothing and reads no key.
    press(ui::keys::plain('y'));
    EXPECT_FALSE(files::reportDiskError(screen, 0));
    EXPECT_EQ(headless().pendingKeys(), 1u);
    EXPECT_EQ(headless().bells, 1);
}

}  // namespace
