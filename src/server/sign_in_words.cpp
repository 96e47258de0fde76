/*
 * Draws the words, codes and passwords people sign in with, and brings typed names and codes into
 * one form. The drawing functions pick from fixed lists through platform::randomBelow. pupilName
 * and className share named, which tidies the text and then has charactersOf check and count it;
 * assignmentName and classCode work byte by byte. A refused name comes back as an empty string,
 * while classCode refuses nothing.
 */
#include "server/sign_in_words.h"

#include <cctype>
#include <iterator>

#include "platform/secrets.h"

namespace server {

namespace {

// Short, common and without ä or ö, so that every keyboard and every pupil types them alike.
constexpr const char* Words[] = {
    "kala",     "puu",      "kivi",    "talo",    "auto",    "kuu",    "sade",     "lumi",
    "tuli",     "vesi",     "kissa",   "koira",   "hiiri",   "karhu",  "kettu",    "susi",
    "ilves",    "hirvi",    "lintu",   "kana",    "omena",   "luumu",  "kirsikka", "mansikka",
    "porkkana", "peruna",   "maito",   "juusto",  "pulla",   "keksi",  "kakku",    "kulta",
    "hopea",    "rauta",    "kupari",  "meri",    "joki",    "saari",  "ranta",    "suo",
    "vuori",    "laakso",   "tunturi", "talvi",   "syksy",   "aamu",   "ilta",     "viikko",
    "pallo",    "maila",    "luistin", "sukset",  "kelkka",  "vene",   "laiva",    "juna",
    "bussi",    "kirja",    "paperi",  "kumi",    "viivain", "reppu",  "lakki",    "sukka",
    "takki",    "pilvi",    "tuuli",   "myrsky",  "salama",  "kukka",  "ruusu",    "tulppaani",
    "sammal",   "kaarna",   "havu",    "lehti",   "oksa",    "juuri",  "sieni",    "marja",
    "mustikka", "puolukka", "kuusi",   "koivu",   "pihlaja", "haapa",  "tammi",    "vaahtera",
    "lohi",     "hauki",    "ahven",   "kuha",    "silakka", "orava",  "pupu",     "sorsa",
    "joutsen",  "kurki",    "varis",   "harakka", "tikka",   "peippo", "kuikka",   "hylje",
    "mursu",    "norsu",    "leijona", "tiikeri", "kirahvi", "seepra", "kameli",
};

// I, L, O, 0 and 1 are left out. The rest is upper case, the form classCode gives to typed text,
// so a drawn code typed in lower case comes out the same.
constexpr std::string_view CodeLetters = "ABCDEFGHJKMNPQRSTUVWXYZ23456789";

std::string drawn(std::string_view letters, std::size_t count) {
    std::string out;
    for (std::size_t i = 0; i < count; ++i)
        out += letters[platform::randomBelow(static_cast<std::uint32_t>(letters.size()))];
    return out;
}

// The number of UTF-8 characters, or -1 for malformed UTF-8 or a control character.
int charactersOf(std::string_view s) {
    int count = 0;
    for (std::size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        // The first byte's top bits give the character's length; a continuation byte in first
        // place gets 0 and is refused. "ä" is C3 A4: length 2, one character.
        std::size_t length = c < 0x80         ? 1
                             : (c >> 5) == 6  ? 2
                             : (c >> 4) == 14 ? 3
                             : (c >> 3) == 30 ? 4
                                              : 0;
        if (length == 0 || i + length > s.size()) return -1;
        for (std::size_t k = 1; k < length; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xc0) != 0x80) return -1;
        if (c < 0x20 || c == 0x7f) return -1;
        // U+0080 to U+009F are written C2 80 to C2 9F. The byte at i + 1 is there, since C2 means
        // a length of 2.
        if (c == 0xc2 && static_cast<unsigned char>(s[i + 1]) < 0xa0) return -1;  // C1 controls
        i += length;
        ++count;
    }
    return count;
}

std::string tidied(std::string_view text) {
    std::string out;
    for (char c : text) {
        if (c == ' ' || c == '\t') {
            if (!out.empty() && out.back() != ' ') out += ' ';
        } else {
            out += c;
        }
    }
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

std::string named(std::string_view text, bool needsLetter) {
    std::string name = tidied(text);
    // Counted after tidying, so spaces that were dropped do not use up the 40, and a tab has
    // become a space and is no longer refused as a control character.
    const int characters = charactersOf(name);
    if (characters < 1 || characters > 40) return "";
    if (needsLetter) {
        bool letter = false;
        // Bytes from C0 up begin a character outside ASCII, which counts as a letter whichever it
        // is, so "Ä" alone passes and "42" does not.
        for (char c : name)
            if (std::isalpha(static_cast<unsigned char>(c)) ||
                static_cast<unsigned char>(c) >= 0xc0)
                letter = true;
        if (!letter) return "";
    }
    return name;
}

}  // namespace

std::string newPupilWord() {
    auto word = [] {
        return std::string(
            Words[platform::randomBelow(static_cast<std::uint32_t>(std::size(Words)))]);
    };
    // The two words are drawn separately and may be the same; 10 plus 0 to 89 keeps the number at
    // two digits.
    return word() + "-" + word() + "-" + std::to_string(10 + platform::randomBelow(90));
}

std::string newClassCode() { return drawn(CodeLetters, 6); }

std::string newTeacherPassword() {
    constexpr std::string_view letters = "abcdefghijkmnpqrstuvwxyz23456789";
    return drawn(letters, 4) + "-" + drawn(letters, 4) + "-" + drawn(letters, 4);
}

std::string pupilName(std::string_view text) { return named(text, true); }

std::string className(std::string_view text) { return named(text, false); }

std::string assignmentName(std::string_view text) {
    if (text.empty() || text.size() > 8) return "";
    std::string out;
    for (char c : text) {
        // isalnum and toupper are undefined for negative values other than EOF, which a byte of
        // "ä" can be as a plain char.
        const auto u = static_cast<unsigned char>(c);
        if (!std::isalnum(u) && c != '_' && c != '-') return "";
        out += static_cast<char>(std::toupper(u));
    }
    return out;
}

std::string classCode(std::string_view text) {
    std::string out;
    // Dashes go too: "k7q-4m2" becomes "K7Q4M2". Length and letters are not checked, so a wrong
    // code simply comes back tidied.
    for (char c : text)
        if (c != ' ' && c != '-')
            out += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

}  // namespace server
