// language-guide man|text: writes the guide to the Karel language on standard output, as the
// manual page karel(5) or as the lines of the help viewer. man/karel.5 is made by this program
// and a test checks that it still is, so the guide is changed in its one source
// (src/ui/helppages/language_guide.cpp) and never in the manual page by hand.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "ui/helppages/language_guide.h"

namespace {

using ui::helppages::GuideBlock;
using ui::helppages::GuideKind;

// The Finnish letters as groff's own names, so that the page reads the same in any locale.
bool appendLetter(std::string& out, std::string_view utf8, std::size_t& at) {
    static const std::pair<const char*, const char*> Letters[] = {
        {"ä", "\\[:a]"}, {"ö", "\\[:o]"}, {"å", "\\[oa]"},
        {"Ä", "\\[:A]"}, {"Ö", "\\[:O]"}, {"Å", "\\[oA]"},
    };
    for (const auto& [letter, name] : Letters) {
        if (utf8.substr(at).starts_with(letter)) {
            out += name;
            at += std::strlen(letter);
            return true;
        }
    }
    return false;
}

// Text for a line of the page: backslashes and minus signs escaped, and a line that would
// begin with a control character made plain.
std::string roff(std::string_view utf8) {
    std::string out;
    if (!utf8.empty() && (utf8[0] == '.' || utf8[0] == '\'')) out += "\\&";
    for (std::size_t at = 0; at < utf8.size();) {
        char c = utf8[at];
        if (static_cast<unsigned char>(c) >= 0x80) {
            if (!appendLetter(out, utf8, at)) {
                std::fprintf(stderr, "language-guide: no roff name for a character in: %.*s\n",
                             static_cast<int>(utf8.size()), utf8.data());
                std::exit(1);
            }
            continue;
        }
        if (c == '\\')
            out += "\\e";
        else if (c == '-')
            out += "\\-";
        else
            out += c;
        ++at;
    }
    return out;
}

// Each paragraph of a text (lines of it joined by "\n") on a line of its own.
std::string paragraphs(std::string_view text) {
    std::string out;
    for (std::size_t at = 0;;) {
        std::size_t end = text.find('\n', at);
        if (at > 0) out += ".br\n";
        out += roff(text.substr(at, end - at)) + "\n";
        if (end == std::string_view::npos) return out;
        at = end + 1;
    }
}

// Lines as they stand, less the indentation they all share.
std::string literal(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t common = std::string_view::npos;
    for (std::size_t at = 0;;) {
        std::size_t end = text.find('\n', at);
        lines.push_back(text.substr(at, end - at));
        common = std::min(common, lines.back().find_first_not_of(' '));
        if (end == std::string_view::npos) break;
        at = end + 1;
    }
    std::string out = ".nf\n";
    for (std::string_view line : lines) out += roff(line.substr(common)) + "\n";
    return out + ".fi\n";
}

std::string manPage() {
    std::string out =
        ".TH KAREL 5 2026-12-23 \"karel 1.0\" \"File Formats\"\n"
        ".\\\" Made by tools/language_guide.cpp from src/ui/helppages/language_guide.cpp.\n"
        ".nh\n"
        ".SH NAME\n"
        "karel \\- Karel\\-kielen opas\n";
    const std::span<const GuideBlock> blocks = ui::helppages::languageGuide();
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        const GuideBlock& b = blocks[i];
        switch (b.kind) {
            case GuideKind::Section:
                out += ".SH \"" + roff(b.text) + "\"\n";
                break;
            case GuideKind::Paragraph:
                out += ".PP\n" + paragraphs(b.text);
                break;
            case GuideKind::Program:
            case GuideKind::Fragment:
            case GuideKind::List:
                out += ".PP\n.RS\n" + literal(b.text) + ".RE\n";
                break;
            case GuideKind::Index: {
                // The sections by name; the letters are the help viewer's keys.
                std::string names;
                for (std::size_t j = i + 1; j < blocks.size(); ++j)
                    if (blocks[j].kind == GuideKind::Section)
                        names += (names.empty() ? "" : "\n") + std::string(blocks[j].text);
                out += ".PP\n.RS\n" + literal(names) + ".RE\n";
                break;
            }
            case GuideKind::Term:
                out += ".TP\n.B \"" + roff(b.text) + "\"\n" + paragraphs(b.more);
                break;
            case GuideKind::Message:
                out += ".TP\n.B \"" + roff(b.text) + "\"\n" + paragraphs(b.more);
                break;
            case GuideKind::Mistake:
                out += ".br\nEsimerkki:\n.RS\n.RS 4\n" + literal(b.text) + ".RE\n.RE\n";
                break;
        }
    }
    out += ".SH \"KATSO MY\\[:O]S\"\n.BR karel (1),\n.BR karel\\-check (1)\n";
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string what = argc == 2 ? argv[1] : "";
    if (what == "man") {
        std::fputs(manPage().c_str(), stdout);
    } else if (what == "text") {
        std::fputs(ui::helppages::languageGuideText().c_str(), stdout);
    } else {
        std::fputs("usage: language-guide man|text\n", stderr);
        return 2;
    }
    return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
}
