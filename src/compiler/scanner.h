#pragma once
// The scanner: cuts the program text, one upper-cased line at a time, into words. A space or
// a tab separates words; ";" ends the word before it and is always a word of its own; every
// other character belongs to a word. Past the last line every request yields the end-of-text
// marker, each time on the next line number.

#include <cstdint>
#include <vector>

#include "compiler/compile_errors.h"
#include "compiler/keywords.h"
#include "platform/text.h"

namespace compiler {

// The single character 0: the word that follows the last line of the text.
extern const platform::Text EndOfTextMarker;

// The scanner state of one compile.
class Scanner {
  public:
    // Before line 1 of these lines, nothing read. The lines are kept by the caller until the
    // compile ends.
    explicit Scanner(const std::vector<platform::Text>& lines) : source(lines) {}

    // Reads the next word into word().
    void nextWord();
    // Hands the word back, so that the next nextWord yields it at the same position.
    void pushBackWord();
    // Reads the next word; whether it is ";".
    bool nextIsSemicolon();

    const platform::Text& word() const { return currentWord; }
    // The keyword the word is, or KwNone.
    Keyword keyword() const { return currentKeyword; }
    bool is(Keyword k) const { return currentKeyword == k; }
    bool isSemicolon() const { return currentWord == ";"; }
    bool atEndOfText() const { return currentWord == EndOfTextMarker; }
    // One of the 36 reserved words (all keywords but the two beeper-bag tests).
    bool isReservedWord() const { return isReservedKeyword(currentKeyword); }

    int line() const { return scanLine; }
    int wordColumn() const { return scanColumn - wordLength(); }
    int wordLength() const { return static_cast<int>(currentWord.size()); }
    SourceWord position() const { return {line(), wordColumn(), wordLength()}; }

    // Why the word is not a well-formed name for a new instruction, or nullptr when it is.
    const platform::Text* nameProblem() const;

  private:
    void readNextLine();
    void skipToWord();

    const std::vector<platform::Text>& source;
    std::int16_t scanLine = 0;    // line being read; 0 before the first
    std::int16_t scanColumn = 0;  // column just after the word
    platform::Text restOfLine;    // unread rest of the line, upper case
    platform::Text currentWord;
    Keyword currentKeyword = KwNone;
};

bool isNameCharacter(std::uint8_t character);

}  // namespace compiler
