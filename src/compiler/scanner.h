#pragma once
// The scanner: cuts the program text, one upper-cased line at a time, into words. A space or
// a tab separates words; ";" ends the word before it and is always a word of its own; every
// other character belongs to a word. Past the last line every request yields the end-of-text
// marker, each time on the next line number.

#include <cstdint>
#include <vector>

#include "compiler/keywords.h"
#include "platform/text.h"

namespace compiler {

// The single character 0: the word that follows the last line of the text.
extern const platform::Text EndOfTextMarker;

extern std::int16_t scanLine;      // line being read; 0 before the first
extern std::int16_t scanColumn;    // column just after currentWord
extern platform::Text restOfLine;  // unread rest of the line, upper case
extern platform::Text currentWord;

// Start of a compile of these lines (kept by the caller until the compile ends): before line
// 1, nothing read.
void resetScanner(const std::vector<platform::Text>& lines);
void readNextLine();
void nextWord();
// Hands currentWord back, so that the next nextWord yields it at the same position.
void pushBackWord();
// Reads the next word; whether it is ";".
bool nextIsSemicolon();

int currentWordColumn();
int currentWordLength();
bool currentIs(Keyword keyword);
bool currentIsSemicolon();
bool atEndOfText();

// One of the 36 reserved words (all keywords but the two beeper-bag tests).
bool isReservedWord();
bool isNameCharacter(std::uint8_t character);
// Whether currentWord is a well-formed name for a new instruction; reports why not.
bool checkNameCharacters();

}  // namespace compiler
