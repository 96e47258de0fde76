#include "server/pupil_files.h"

#include <gtest/gtest.h>

namespace {

TEST(PupilFiles, NamesAndTheNamesOfKeptCopies) {
    EXPECT_EQ(server::storedFileName("P.KGB"), "P.KGB");
    EXPECT_EQ(server::storedFileName("oma ohjelma.kgb"), "oma ohjelma.kgb");
    for (const char* refused : {"", ".", "..", "a/b.KGB", "a\\b.KGB", "a\nb.KGB", "a\x7f.KGB"})
        EXPECT_EQ(server::storedFileName(refused), "") << refused;
    // The names the page's import takes: code page 437, Karel's kinds of file, no wildcard.
    for (const char* kept : {"Ä-öljy.KAR", "T.tavoite", "P.KGB.save", "P.kgb.SAVE.12", "ü ½.Kgb"})
        EXPECT_EQ(server::storedFileName(kept), kept);
    for (const char* refused : {"P.TXT", "P", "P.KGB.7", "P.save", ".P.KGB", "C:P.KGB", "P*.KGB",
                                "P?.KGB", "\xe2\x82\xac.KGB", "\xff.KGB", "P\x01.KGB"})
        EXPECT_EQ(server::storedFileName(refused), "") << refused;
    EXPECT_EQ(server::storedFileName(std::string(251, 'a') + ".KGB"),
              std::string(251, 'a') + ".KGB");
    EXPECT_EQ(server::storedFileName(std::string(252, 'a') + ".KGB"), "");

    EXPECT_EQ(server::conflictCopyName("P.KGB", "X", 1), "P (kopio laitteelta X).KGB");
    EXPECT_EQ(server::conflictCopyName("P.KGB", "X", 2), "P (kopio 2 laitteelta X).KGB");
    EXPECT_EQ(server::conflictCopyName("LUONNOS", "tabletti", 1),
              "LUONNOS (kopio laitteelta tabletti)");
    EXPECT_EQ(server::conflictCopyName(".KGB", "X", 1), ".KGB (kopio laitteelta X)");
}

}  // namespace
