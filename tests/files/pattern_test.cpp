/*
 * Pins down the path from a typed pattern to the lines of the file dialog. Two tables check the
 * string work: splitting a pattern into directory and file part, and rewriting it when a directory
 * is entered. The listing tests then run patterns against real files in a temporary current
 * directory, where the same splitting shows in what is found.
 */
#include <gtest/gtest.h>

#include "files/file_dialog.h"
#include "support/temp_dir.h"

namespace {

struct SplitCase {
    const char* pattern;
    const char* directory;
    const char* file;
};

class SplitPattern : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitPattern, DirectoryPartEndsAtLastSeparatorOrDrive) {
    files::PatternParts parts = files::splitPattern(GetParam().pattern);
    EXPECT_EQ(parts.directory, GetParam().directory);
    EXPECT_EQ(parts.file, GetParam().file);
}

// A last part without a dot or wildcard is taken as a directory: "robot" becomes "robot/" with
// "*.*", while "v1.0" stays a file name. The separator is added only where none ends the text, so
// "robot/" and "sub\\" keep their own, and an empty pattern comes out as "/".
INSTANTIATE_TEST_SUITE_P(
    Table, SplitPattern,
    ::testing::Values(
        SplitCase{"*.KGB", "", "*.KGB"},
        SplitCase{"/home/opp/karel/*.KGB", "/home/opp/karel/", "*.KGB"},
        SplitCase{"A:\\ROBOT\\*.KGB", "A:\\ROBOT\\", "*.KGB"}, SplitCase{"A:*.KAR", "A:", "*.KAR"},
        SplitCase{"A:\\ROBOT", "A:\\ROBOT/", "*.*"}, SplitCase{"robot", "robot/", "*.*"},
        SplitCase{"robot/", "robot/", "*.*"}, SplitCase{"sub\\", "sub\\", "*.*"},
        SplitCase{"", "/", "*.*"}, SplitCase{"sub\\deeper/x?.kgb", "sub\\deeper/", "x?.kgb"},
        SplitCase{"a:b.kgb", "a:", "b.kgb"}, SplitCase{"notes:2/*.kgb", "notes:2/", "*.kgb"},
        SplitCase{"v1.0", "", "v1.0"}));

struct EnterCase {
    const char* pattern;
    const char* name;
    const char* result;
};

class EnterDirectory : public ::testing::TestWithParam<EnterCase> {};

TEST_P(EnterDirectory, GivesTheNewPattern) {
    EXPECT_EQ(files::enterDirectory(GetParam().pattern, GetParam().name), GetParam().result);
}

// Going up cuts the last directory off when a separator stands before it: "/karel/" becomes "/"
// and "a/b\\" becomes "a/". With none before it there is nothing to cut back to, so "../" is
// appended, as in "SUB/../" and "A:../". What is appended ends in "/" even after a backslash.
INSTANTIATE_TEST_SUITE_P(
    Table, EnterDirectory,
    ::testing::Values(
        EnterCase{"*.KGB", "SUB", "SUB/*.KGB"}, EnterCase{"*.KGB", "..", "../*.KGB"},
        EnterCase{"/home/opp/karel/*.KGB", "..", "/home/opp/*.KGB"},
        EnterCase{"/home/opp/karel/*.KGB", "SUB", "/home/opp/karel/SUB/*.KGB"},
        EnterCase{"C:\\WORK\\ROBOT\\*.KGB", "..", "C:\\WORK\\*.KGB"},
        EnterCase{"\\SUB\\*.KGB", "..", "\\*.KGB"}, EnterCase{"/karel/*.KAR", "..", "/*.KAR"},
        EnterCase{"SUB/*.KGB", "..", "SUB/../*.KGB"},
        EnterCase{"SUB\\*.KGB", "..", "SUB\\../*.KGB"}, EnterCase{"../*.KGB", "..", "../../*.KGB"},
        EnterCase{"A:*.KAR", "..", "A:../*.KAR"}, EnterCase{"robot", "SUB", "robot/SUB/*.*"},
        EnterCase{"a/b\\*.KGB", "..", "a/*.KGB"}));

class Listing : public ::testing::Test {
  protected:
    testing_support::InTempDir dir;
};

// Matching and sorting both ignore case, so "arkisto.kgb" comes before "Tehtavat". Directories are
// listed whatever the pattern, and names that start with a dot are left out even when they match,
// as ".piilo.kgb" does.
TEST_F(Listing, FilesAscendingThenDirectoriesAscendingDotDotLast) {
    for (const char* name : {"kierros.kgb", "Alku.KGB", "b.kgb", "maailma.kar", ".piilo.kgb",
                             "hyvin-pitka-ohjelman-nimi.kgb", "README"})
        dir.write(name, "");
    for (const char* name : {"Tehtavat", "arkisto.kgb", ".git", "vanhat"}) dir.makeDirectory(name);
    const files::DirectoryListing expected = {"Alku.KGB",
                                              "b.kgb",
                                              "hyvin-pitka-ohjelman-nimi.kgb",
                                              "kierros.kgb",
                                              "<DIR> arkisto.kgb",
                                              "<DIR> Tehtavat",
                                              "<DIR> vanhat",
                                              "<DIR> .."};
    EXPECT_EQ(files::buildListing("*.KGB"), expected);
    EXPECT_EQ(files::buildListing("*.kgb"), expected);
}

TEST_F(Listing, DirectoryPatternListsOnlyItsSubdirectories) {
    dir.makeDirectory("robot/sub");
    dir.write("robot/a.kgb", "");
    dir.write("b.kgb", "");
    EXPECT_EQ(files::buildListing("robot"), (files::DirectoryListing{"<DIR> sub", "<DIR> .."}));
    // Both the upper case and the backslash have to lead to the directory "robot" on disk.
    EXPECT_EQ(files::buildListing("ROBOT\\*.KGB"),
              (files::DirectoryListing{"a.kgb", "<DIR> sub", "<DIR> .."}));
    EXPECT_EQ(files::buildListing("robot/"), (files::DirectoryListing{"<DIR> sub", "<DIR> .."}));
}

// The result is wholly empty, without even "<DIR> ..". The a.kgb in the current directory shows
// that "C:*.KGB" does not fall back to it.
TEST_F(Listing, DriveOrMissingDirectoryListsNothing) {
    dir.write("a.kgb", "");
    for (const char* pattern : {"C:*.KGB", "A:\\", "nowhere/*.KGB"})
        EXPECT_EQ(files::buildListing(pattern), files::DirectoryListing{}) << pattern;
}

}  // namespace
