#include "compiler/keywords.h"

#include <algorithm>

namespace compiler {

namespace {

constexpr std::size_t LongestKeyword = [] {
    std::size_t longest = 0;
    for (int k = 1; k <= KeywordCount; ++k)
        longest = std::max(longest, KeywordTable[static_cast<std::size_t>(k)].word.size());
    return longest;
}();

// The keywords grouped by the length of their words, so that a word is compared only with the
// few of its own length: the scanner looks up every word it reads.
struct ByLength {
    std::array<std::uint8_t, KeywordCount> keywords{};
    std::array<std::uint8_t, LongestKeyword + 2> first{};  // where each length's group begins
};

constexpr ByLength byLength = [] {
    ByLength groups;
    std::size_t next = 0;
    for (std::size_t length = 0; length <= LongestKeyword; ++length) {
        groups.first[length] = static_cast<std::uint8_t>(next);
        for (int k = 1; k <= KeywordCount; ++k)
            if (KeywordTable[static_cast<std::size_t>(k)].word.size() == length)
                groups.keywords[next++] = static_cast<std::uint8_t>(k);
    }
    groups.first[LongestKeyword + 1] = static_cast<std::uint8_t>(next);
    return groups;
}();

}  // namespace

Keyword keywordOf(std::string_view word) {
    if (word.size() > LongestKeyword) return KwNone;
    for (std::size_t i = byLength.first[word.size()]; i < byLength.first[word.size() + 1]; ++i)
        if (KeywordTable[byLength.keywords[i]].word == word)
            return static_cast<Keyword>(byLength.keywords[i]);
    return KwNone;
}

}  // namespace compiler
