#include "compiler/keywords.h"

namespace compiler {

Keyword keywordOf(std::string_view word) {
    for (int k = 1; k <= KeywordCount; ++k)
        if (KeywordTable[static_cast<std::size_t>(k)].word == word) return static_cast<Keyword>(k);
    return KwNone;
}

}  // namespace compiler
