#pragma once
// The guide to the Karel language, in Finnish: written once as blocks (a heading, a paragraph,
// a program, a term with its explanation, a compile message with its cause and fix) and laid
// out from them as a help page of 40-column lines, the further page of the text menu's and
// the text editor's help. The same blocks make the manual page karel(5).

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "ui/help_viewer.h"

namespace ui::helppages {

enum class GuideKind : std::uint8_t {
    Section,    // a heading: a section begins on a screenful of its own
    Paragraph,  // running text, wrapped
    Program,    // a whole program, line by line ("\n" between lines): it compiles as shown
    Fragment,   // a few lines of a program as they are written, not a whole program
    List,       // lines shown as they stand, not Karel
    Index,      // the sections after this one, each with the letter that shows it (text: none)
    Term,       // a word or a form (text), explained by `more`
    Message,    // a compile message as the compiler gives it (text), its cause and fix (`more`)
    Mistake,    // the lines that give the message of the Message before it (text), and the
                // whole program they stand in (`more`; empty when the lines are all of it),
                // which gives exactly that message
};

struct GuideBlock {
    GuideKind kind;
    std::string_view text;  // UTF-8
    std::string_view more = {};
};

// The letter of the index that shows section number `section` (0 for the first after the
// index's own).
constexpr char guideSectionLetter(std::size_t section) { return static_cast<char>('A' + section); }

// The guide's blocks in their order.
std::span<const GuideBlock> languageGuide();

// Lines of programs shown in the window are indented by two; no line of one may be longer.
constexpr int GuideProgramWidth = HelpLineWidth - 2;

// The guide as a help page: each section from the top of a screenful, a block never split
// between two screenfuls where it fits on one; the end line last. Its first screenful is the
// index, whose letters show the sections.
const HelpPage& languageGuideHelp();
// The guide's lines in UTF-8 as one text (for the web page): the end line left out, one "\n"
// after each line, and one empty line where the page fills a screenful.
std::string languageGuideText();

// The help of the text menu and of the text editor with the guide after them.
const HelpPage& textMenuHelpWithGuide();
const HelpPage& textEditorHelpWithGuide();

}  // namespace ui::helppages
