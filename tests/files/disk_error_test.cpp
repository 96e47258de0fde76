#include "files/disk_error.h"

#include <gtest/gtest.h>

#include "platform/file_system.h"
#include "support/session.h"
#include "ui/screen.h"

namespace {

class DiskError : public ::testing::Test, public testing_support::Console {
  protected:
    void SetUp() override { ui::initScreen(); }
};

TEST_F(DiskError, PendingErrorShowsTheBoxOnceAndIsCleared) {
    const platform::CellMemory before = platform::videoMemory();
    bool reported = false;
    bool reportedAgain = true;
    // The error is pending on the thread that met it, as Karel's file routines all run on one.
    headless().startProgram([&] {
        platform::FileHandle f;
        platform::openForReading(f, "/no/such/dir/x.kgb");
        platform::closeFile(f);
        reported = files::checkDiskError();
        // The check cleared the code: a second check shows nothing and reads no key.
        reportedAgain = files::checkDiskError();
        return 0;
    });
    ASSERT_TRUE(headless().programRunning());  // the box waits for a key
    EXPECT_EQ(rowText(13), std::string(30, ' ') + "L E V Y V I R H E !" + std::string(31, ' '));
    EXPECT_EQ(attrAt(1, 13), ui::colours.barAttr);
    EXPECT_EQ(headless().bells, 1);
    press(ui::keys::plain('x'));
    press(ui::keys::plain('y'));
    headless().resume();
    ASSERT_TRUE(headless().programEnded());
    EXPECT_TRUE(reported);
    EXPECT_EQ(platform::videoMemory(), before);
    EXPECT_FALSE(reportedAgain);
    EXPECT_EQ(headless().pendingKeys(), 1u);
    EXPECT_EQ(headless().bells, 1);
}

}  // namespace
