#pragma once
// Every message a compile can end with, in one table: the parser, the scanner and the
// instruction tables report these, and the language guide explains each of them. Constants,
// so that the recursive rules keep no temporaries on their frames.

#include <span>

#include "platform/text.h"

namespace compiler {

namespace messages {
extern const platform::Text NoBeginningOfProgram;
extern const platform::Text NoBeginningOfExecution;
extern const platform::Text NoEndOfExecution;
extern const platform::Text NoEndOfProgram;
extern const platform::Text WordsAfterEnd;
extern const platform::Text NoAs;
extern const platform::Text NoSemicolon;
extern const platform::Text NameNotLetter;
extern const platform::Text StrangeCharacters;
extern const platform::Text DefinedTwice;
extern const platform::Text ReservedName;
extern const platform::Text TooManyDefinitions;
extern const platform::Text TypingError;
extern const platform::Text NoBegin;
extern const platform::Text NoEndOfBlock;
extern const platform::Text NoTerminator;
extern const platform::Text NoThen;
extern const platform::Text NoElseOrTerminator;
extern const platform::Text BadTest;
extern const platform::Text BadCount;
extern const platform::Text NoTimes;
extern const platform::Text NoDo;
extern const platform::Text ProgramTooLarge;
extern const platform::Text NestedTooDeeply;
}  // namespace messages

// All of the above, each once, in CP437.
std::span<const platform::Text* const> compileMessages();

}  // namespace compiler
