#pragma once
// The keyword table of the language, expanded from language.def: each keyword's number, its
// word, its role in the grammar, the instruction code it compiles to and whether it is
// reserved. The two beeper-bag tests are the only keywords that are not reserved, so a new
// instruction may take their names.

#include <array>
#include <cstdint>
#include <string_view>

#include "compiler/instruction_code.h"

namespace compiler {

enum Keyword : int {
    KwNone = 0,  // not a keyword
#define KAREL_PRIMITIVE(Name, word, code) Kw##Name,
#define KAREL_TEST(Name, word, code, worldTest, holdsWhen, reserved) Kw##Name,
#define KAREL_SYNTAX(Name, word) Kw##Name,
#include "compiler/language.def"
    KeywordEnd
};

constexpr int KeywordCount = KeywordEnd - 1;

enum class WordRole : std::uint8_t {
    Primitive,  // an instruction of its own
    Test,       // a condition after IF or WHILE
    Syntax,     // a word of the grammar, with no code of its own
};

struct KeywordEntry {
    std::string_view word;
    WordRole role;
    std::uint8_t code;  // what a primitive or a test compiles to; OpOperand for the others
    bool reserved;      // may not name a new instruction
};

// Indexed by Keyword; entry 0 stands for a word that is no keyword.
inline constexpr std::array<KeywordEntry, KeywordCount + 1> KeywordTable = {{
    {"", WordRole::Syntax, OpOperand, false},
#define KAREL_PRIMITIVE(Name, word, code) {word, WordRole::Primitive, Op##Name, true},
#define KAREL_TEST(Name, word, code, worldTest, holdsWhen, reserved) \
    {word, WordRole::Test, Op##Name, reserved},
#define KAREL_SYNTAX(Name, word) {word, WordRole::Syntax, OpOperand, true},
#include "compiler/language.def"
}};

// The words alone, indexed by Keyword; entry 0 is empty.
inline constexpr std::array<std::string_view, KeywordCount + 1> Keywords = [] {
    std::array<std::string_view, KeywordCount + 1> words{};
    for (std::size_t k = 0; k < words.size(); ++k) words[k] = KeywordTable[k].word;
    return words;
}();

// A keyword whose instruction code lies below the control codes carries the code of its own
// number (MOVE is keyword 1 and code 1): the classic numbering of the keyword table.
#define KAREL_PRIMITIVE(Name, word, code)                               \
    static_assert(Op##Name >= OpCall || int{Op##Name} == int{Kw##Name}, \
                  "keyword " word " must be numbered like its instruction code");
#define KAREL_TEST(Name, word, code, worldTest, holdsWhen, reserved) \
    KAREL_PRIMITIVE(Name, word, code)
#include "compiler/language.def"

// No two rows share an instruction code.
inline constexpr bool codesAreDistinct() {
    constexpr std::uint8_t codes[] = {
#define KAREL_PRIMITIVE(Name, word, code) code,
#define KAREL_TEST(Name, word, code, worldTest, holdsWhen, reserved) code,
#define KAREL_CODE(Name, code, listedAs) code,
#include "compiler/language.def"
    };
    for (std::size_t i = 0; i < std::size(codes); ++i)
        for (std::size_t j = i + 1; j < std::size(codes); ++j)
            if (codes[i] == codes[j]) return false;
    return true;
}
static_assert(codesAreDistinct(), "two rows of language.def share an instruction code");

// The keyword written as word (already upper case), or KwNone.
Keyword keywordOf(std::string_view word);

inline bool isReservedKeyword(Keyword keyword) { return KeywordTable[keyword].reserved; }
// One of the 36 reserved words: every keyword but the two beeper-bag tests.
inline bool isReservedWord(std::string_view word) { return isReservedKeyword(keywordOf(word)); }

}  // namespace compiler
