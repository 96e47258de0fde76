/*
 * Feeds short texts to the scanner and compares each word it yields, with its line, column and
 * length, against a written-out list. The lines go through the loaded program text, as wordsOf
 * loads them and scans the copy it reads back. The last test checks the reserved-word lookup
 * against the keyword table instead.
 */
#include "compiler/scanner.h"

#include <gtest/gtest.h>

#include "compile_fixture.h"
#include "text/program_text.h"

namespace {

using namespace compiler;
using compiler_testing::CompilerTest;
using compiler_testing::loadProgram;

struct Word {
    std::string text;
    int line;
    int column;
    int length;
    // Compares the position as well as the text, so a right word at a wrong column still fails.
    bool operator==(const Word&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Word& w) {
    std::string shown = w.text == EndOfTextMarker ? "<end>" : w.text;
    return out << shown << "@" << w.line << ":" << w.column << "+" << w.length;
}

Word readWord(Scanner& scanner) {
    scanner.nextWord();
    return {scanner.word(), scanner.line(), scanner.wordColumn(), scanner.wordLength()};
}

// The caller says how many words to read, because the scanner goes on answering after the text has
// run out.
std::vector<Word> wordsOf(const std::vector<std::string>& lines, int count) {
    loadProgram(lines);
    const std::vector<platform::Text> text = compiler_testing::programText().allLines();
    Scanner scanner(text);
    std::vector<Word> words;
    for (int i = 0; i < count; ++i) words.push_back(readWord(scanner));
    return words;
}

// Built from a count and a character: a "\0" literal would be read as a C string and give an empty
// one.
const std::string End(1, '\0');

TEST_F(CompilerTest, WordsOfALineAndTheEndOfTextAfterIt) {
    // Two blanks put MOVE at column 3; the blank at 7 puts the semicolon at 8 and TURNLEFT at 9.
    // Each read past the end gives the marker again, one line further down.
    std::vector<Word> expected = {
        {"MOVE", 1, 3, 4}, {";", 1, 8, 1}, {"TURNLEFT", 1, 9, 8}, {End, 2, 1, 1}, {End, 3, 1, 1}};
    EXPECT_EQ(wordsOf({"  move ;turnleft"}, 5), expected);
}

TEST_F(CompilerTest, SingleEmptyLineGivesTheEndOfTextOnLineTwo) {
    EXPECT_EQ(wordsOf({""}, 1), (std::vector<Word>{{End, 2, 1, 1}}));
}

TEST_F(CompilerTest, BlankLinesAndLinesOfBlanksAreSkipped) {
    // A tab counts as one column, so the tab and blank before TURNLEFT put it at 3.
    std::vector<Word> expected = {{"MOVE", 2, 2, 4}, {"TURNLEFT", 7, 3, 8}, {End, 8, 1, 1}};
    EXPECT_EQ(wordsOf({"", "\tMOVE   \t", "", "    ", "\t\t \t", "", "\t TURNLEFT"}, 3), expected);
}

TEST_F(CompilerTest, EndOfProgramOnTheLastLineIsFollowedByTheEndOfText) {
    std::vector<Word> expected = {
        {"BEGINNING-OF-PROGRAM", 1, 1, 20}, {"END-OF-PROGRAM", 2, 2, 14}, {End, 3, 1, 1}};
    EXPECT_EQ(wordsOf({"Beginning-Of-Program", " end-of-program"}, 3), expected);
}

TEST_F(CompilerTest, SemicolonSplitsWordsButOtherPunctuationDoesNot) {
    // Letters a-z are raised but ä stays as it is. The length 6 counts CP437 bytes; in UTF-8 the
    // same word takes 8.
    std::vector<Word> expected = {{"MOVE,", 1, 1, 5},
                                  {";", 1, 6, 1},
                                  {";", 1, 7, 1},
                                  {"A.B", 1, 8, 3},
                                  {platform::utf8ToCp437("KääNNY"), 1, 12, 6},
                                  {End, 2, 1, 1}};
    EXPECT_EQ(wordsOf({"move,;;a.b käänny"}, 6), expected);
}

TEST_F(CompilerTest, PushedBackWordComesBackAtTheSamePlace) {
    loadProgram({"  MOVE;TURNLEFT", "", "\tPICKBEEPER"});
    const std::vector<platform::Text> text = sourceText.allLines();
    Scanner scanner(text);
    // Four words and then the end of the text twice, so pushing back is tried on the end marker
    // too, whose line number changes with each read.
    for (int i = 0; i < 6; ++i) {
        Word first = readWord(scanner);
        scanner.pushBackWord();
        EXPECT_EQ(readWord(scanner), first);
        scanner.pushBackWord();
        EXPECT_EQ(readWord(scanner), first) << "pushed back twice over";
    }
}

TEST_F(CompilerTest, OnlyTheBeeperBagTestsAreUnreservedKeywords) {
    for (int k = 1; k <= KeywordCount; ++k) {
        const std::string_view word = Keywords[static_cast<std::size_t>(k)];
        bool bagTest = k == KwAnyBeepersInBeeperbag || k == KwNoBeepersInBeeperbag;
        EXPECT_EQ(isReservedWord(word), !bagTest) << word;
    }
    // The match must be on the whole word: MOVE; has a character too many and MOV one too few.
    for (const char* word : {"MOVE;", "TURNRIGHT", "MOV", ";", "\0"}) {
        EXPECT_FALSE(isReservedWord(word)) << word;
    }
}

}  // namespace
