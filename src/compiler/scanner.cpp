/*
 * Words are cut from the front of restOfLine, which is refilled from source only when it is empty,
 * so no word spans two lines. scanColumn grows by exactly what is erased and so stays just past
 * the current word. nextWord must have run before nameProblem, which reads the word's first
 * character.
 */
#include "compiler/scanner.h"

#include "compiler/compile_messages.h"

namespace compiler {

const platform::Text EndOfTextMarker(1, '\0');

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }

void upperCaseAsciiLetters(platform::Text& line) {
    for (char& c : line)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
}

}  // namespace

void Scanner::readNextLine() {
    ++scanLine;
    const std::size_t index = static_cast<std::size_t>(scanLine - 1);
    restOfLine = index >= source.size() ? EndOfTextMarker : source[index];
    scanColumn = 1;
    upperCaseAsciiLetters(restOfLine);
}

// Skips blanks and blank lines until restOfLine begins with a word.
void Scanner::skipToWord() {
    for (;;) {
        if (restOfLine.empty()) readNextLine();
        std::size_t blanks = 0;
        while (blanks < restOfLine.size() && isBlank(restOfLine[blanks])) ++blanks;
        restOfLine.erase(0, blanks);
        scanColumn = static_cast<std::int16_t>(scanColumn + blanks);
        // A blank line is empty by now, so the loop reads on; the end-of-text marker is not a
        // blank and ends it.
        if (!restOfLine.empty()) return;
    }
}

void Scanner::nextWord() {
    skipToWord();
    std::size_t length = 0;
    while (length < restOfLine.size() && !isBlank(restOfLine[length]) && restOfLine[length] != ';')
        ++length;
    // Only a leading ";" gives length 0, as skipToWord stops at a non-blank; without this nothing
    // would be consumed.
    if (length == 0) length = 1;
    currentWord.assign(restOfLine, 0, length);
    restOfLine.erase(0, length);
    scanColumn = static_cast<std::int16_t>(scanColumn + length);
    currentKeyword = keywordOf(currentWord);
}

// The space goes in front of the word: reading skips it and takes the word at its old column.
void Scanner::pushBackWord() {
    restOfLine.insert(0, currentWord);
    restOfLine.insert(0, 1, ' ');
    // A two-letter word at column 5 leaves scanColumn at 7; it becomes 4, and skipping the space
    // makes it 5 again.
    scanColumn = static_cast<std::int16_t>(scanColumn - wordLength() - 1);
}

bool Scanner::nextIsSemicolon() {
    nextWord();
    return isSemicolon();
}

const platform::Text* Scanner::nameProblem() const {
    std::uint8_t first = static_cast<std::uint8_t>(currentWord[0]);
    if (first < 'A' || first > 'Z') return &messages::NameNotLetter;
    for (char c : currentWord)
        if (!isNameCharacter(static_cast<std::uint8_t>(c))) return &messages::StrangeCharacters;
    return nullptr;
}

bool isNameCharacter(std::uint8_t character) {
    return (character >= 'A' && character <= 'Z') || (character >= '0' && character <= '9') ||
           character == '-';
}

}  // namespace compiler
