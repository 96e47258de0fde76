/*
 * Checks which file names are stored as they are, which are refused with an empty result, and how
 * the name of a kept copy is built.
 */
#include "server/pupil_files.h"

#include <gtest/gtest.h>

namespace {

TEST(PupilFiles, NamesAndTheNamesOfKeptCopies) {
    EXPECT_EQ(server::storedFileName("P.KGB"), "P.KGB");
    EXPECT_EQ(server::storedFileName("oma ohjelma.kgb"), "oma ohjelma.kgb");
    for (const char* refused : {"", ".", "..", "a/b", "a\\b", "a\nb", "a\x7f"})
        EXPECT_EQ(server::storedFileName(refused), "") << refused;
    EXPECT_EQ(server::storedFileName(std::string(65, 'a')), "");

    EXPECT_EQ(server::conflictCopyName("P.KGB", "X", 1), "P (kopio laitteelta X).KGB");
    EXPECT_EQ(server::conflictCopyName("P.KGB", "X", 2), "P (kopio 2 laitteelta X).KGB");
    EXPECT_EQ(server::conflictCopyName("LUONNOS", "tabletti", 1),
              "LUONNOS (kopio laitteelta tabletti)");
    // A dot in first place does not begin an extension, so the addition goes last and not before
    // ".KGB".
    EXPECT_EQ(server::conflictCopyName(".KGB", "X", 1), ".KGB (kopio laitteelta X)");
}

}  // namespace
