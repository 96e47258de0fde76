// Writes the fuzzers' dictionary: every word of the language from its one definition, then
// the separators of the scanner and of the program file format, and the ends of a count.
#include <cstdio>

namespace {

const char* const Words[] = {
#define KAREL_PRIMITIVE(Name, word, code) word,
#define KAREL_TEST(Name, word, code, worldTest, holdsWhen, reserved) word,
#define KAREL_SYNTAX(Name, word) word,
#include "compiler/language.def"
};

// Entries in libFuzzer's own quoting: \xHH for a byte that is not printable.
const char* const Separators[] = {
    R"(";")", R"("\x0d\x0a")", R"("\x0d")",    R"("\x0a")",     R"("\x1a")",
    R"("$")", R"("-")",        R"(" 32767 ")", R"(" -32768 ")",
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s DICTIONARY\n", argv[0]);
        return 2;
    }
    std::FILE* out = std::fopen(argv[1], "w");
    if (out == nullptr) {
        std::perror(argv[1]);
        return 1;
    }
    std::fprintf(out, "# Words of the Karel language and the file format's separators.\n");
    // A word is followed by its separating space, as in a program.
    for (const char* word : Words) std::fprintf(out, "\"%s \"\n", word);
    for (const char* separator : Separators) std::fprintf(out, "%s\n", separator);
    return std::fclose(out) == 0 ? 0 : 1;
}
