// The language guide against the compiler and the interpreter it describes: every compile
// message is explained and every mistake shown gives it, every program shown compiles, every
// word of the language and every limit is there with the number the code uses, and the page
// fits the help viewer.
#include "ui/helppages/language_guide.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "compiler/compile_messages.h"
#include "compiler/instruction_code.h"
#include "compiler/keywords.h"
#include "compiler/parser.h"
#include "platform/cp437.h"
#include "platform/large_stack_thread.h"
#include "runtime/interpreter.h"
#include "support/shell_command.h"
#include "support/world_bytes.h"
#include "text/program_text.h"
#include "world/robot.h"
#include "world/world.h"

namespace {

using testing_support::emptyWorld;

namespace fs = std::filesystem;
using ui::helppages::GuideBlock;
using ui::helppages::GuideKind;
using ui::helppages::languageGuide;

// The text between two marks, built by appending (gcc 12 warns wrongly of a chain of operator+).
std::string between(const char* mark, const std::string& text) {
    std::string out = mark;
    out += text;
    out += mark;
    return out;
}

// Cuts the text at each newline and turns the pieces into CP437, the form the compiler and the
// viewer's lines use. "A\nB" gives two lines, "A\n" gives "A" and an empty one, and an empty text
// gives one empty line. The result is therefore never empty, which the calls of front() and back()
// on it rely on.
std::vector<platform::Text> linesOf(std::string_view utf8) {
    std::vector<platform::Text> lines;
    for (std::size_t at = 0;;) {
        // For the last line end is npos, so end - at is a huge count that substr cuts down to what
        // is left. After a final newline at equals the size, which substr still accepts.
        std::size_t end = utf8.find('\n', at);
        lines.push_back(platform::utf8ToCp437(utf8.substr(at, end - at)));
        if (end == std::string_view::npos) return lines;
        at = end + 1;
    }
}

compiler::CompileResult compileText(std::string_view utf8) {
    compiler::CompileResult result;
    const std::vector<platform::Text> lines = linesOf(utf8);
    // The lambda fills result and reads lines by reference, and result is returned right after, so
    // the call has to be finished with the lambda by the time it comes back.
    platform::runWithLargeStack([&] { result = compiler::compile(lines); });
    return result;
}

// Everything the guide says, as written (before the lines are broken for the window).
std::string allText() {
    std::string text;
    for (const GuideBlock& b : languageGuide()) {
        // The newline after each field keeps the end of one and the start of the next from joining
        // into a word that neither of them holds.
        text += b.text;
        text += '\n';
        text += b.more;
        text += '\n';
    }
    return text;
}

TEST(LanguageGuide, ExplainsEachCompileMessageOnce) {
    // Multisets keep duplicates, so a message explained twice fails here just as one left out
    // does. The compiler's texts are CP437 and the guide's are UTF-8, so the compiler's are
    // converted before the two are compared.
    std::multiset<std::string> explained;
    for (const GuideBlock& b : languageGuide())
        if (b.kind == GuideKind::Message) explained.insert(std::string(b.text));
    std::multiset<std::string> given;
    for (const platform::Text* message : compiler::compileMessages())
        given.insert(platform::cp437ToUtf8(*message));
    EXPECT_EQ(explained, given);
    for (const GuideBlock& b : languageGuide()) {
        if (b.kind != GuideKind::Message) continue;
        SCOPED_TRACE(b.text);
        EXPECT_TRUE(b.more.starts_with("Syy: ")) << "a typical cause first";
        // The newline is part of what is searched for: the remedy has to begin a line of its own.
        EXPECT_NE(b.more.find("\nKorjaus: "), std::string_view::npos) << "then the fix";
    }
}

// A mistake block has no field for its message; the expected one is the text of the block just
// before it. A Mistake must therefore directly follow its Message, and a second Mistake after the
// same Message would stop the test.
TEST(LanguageGuide, EachMistakeGivesItsMessageAtItsOwnLines) {
    const std::span<const GuideBlock> blocks = languageGuide();
    int mistakes = 0;
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        if (blocks[i].kind != GuideKind::Mistake) continue;
        ++mistakes;
        // An ASSERT, since the next line would otherwise read before the start of the span.
        ASSERT_GT(i, 0u);
        ASSERT_EQ(blocks[i - 1].kind, GuideKind::Message) << blocks[i].text;
        const std::string_view message = blocks[i - 1].text;
        SCOPED_TRACE(message);
        // An example may show a few lines of a longer program. Then more holds the whole program
        // and text the lines shown; with more empty, text is itself the whole program.
        const std::string_view whole = blocks[i].more.empty() ? blocks[i].text : blocks[i].more;
        EXPECT_NE(whole.find(blocks[i].text), std::string_view::npos)
            << "the lines shown are those of the program";
        compiler::CompileResult result = compileText(whole);
        EXPECT_FALSE(result.compiled);
        // The diagnostic is dereferenced below, so the test can't go on without one.
        ASSERT_TRUE(result.diagnostic);
        EXPECT_EQ(platform::cp437ToUtf8(result.diagnostic->message), message);
        // The word it points at lies within the lines shown.
        const std::vector<platform::Text> all = linesOf(whole);
        const std::vector<platform::Text> shown = linesOf(blocks[i].text);
        std::size_t first = 0;
        while (first < all.size() && all[first] != shown.front()) ++first;
        const auto line = static_cast<std::size_t>(result.diagnostic->line);
        EXPECT_GE(line, first + 1);
        EXPECT_LE(line, first + shown.size());
    }
    // Without a lower bound the loop would also pass on a guide that had lost its Mistake blocks.
    EXPECT_GE(mistakes, 20);
}

TEST(LanguageGuide, ProgramsCompileAndFitTheWindow) {
    int programs = 0;
    for (const GuideBlock& b : languageGuide()) {
        if (b.kind == GuideKind::Program) {
            ++programs;
            compiler::CompileResult result = compileText(b.text);
            EXPECT_TRUE(result.compiled)
                << b.text << "\n"
                << (result.diagnostic ? platform::cp437ToUtf8(result.diagnostic->message) : "");
        }
        if (b.kind == GuideKind::Program || b.kind == GuideKind::Fragment ||
            b.kind == GuideKind::Mistake) {
            // The width is measured after the conversion to CP437, where a letter such as ä is one
            // byte and so one column; in UTF-8 it would count as two.
            for (const platform::Text& line : linesOf(b.text))
                EXPECT_LE(static_cast<int>(line.size()), ui::helppages::GuideProgramWidth) << line;
        }
    }
    EXPECT_GE(programs, 2);
}

// A fragment is part of a program: inside a frame of its own it compiles too.
TEST(LanguageGuide, FragmentsCompileInAProgram) {
    for (const GuideBlock& b : languageGuide()) {
        if (b.kind != GuideKind::Fragment) continue;
        std::string program = "BEGINNING-OF-PROGRAM\n";
        // A definition has to stand before the execution part, so it gets an empty one after it.
        // Other fragments are statements and go straight into the program, which needs no
        // execution part around them.
        if (b.text.starts_with("DEFINE-NEW-INSTRUCTION"))
            program += std::string(b.text) + "\nBEGINNING-OF-EXECUTION\nEND-OF-EXECUTION\n";
        else
            program += std::string(b.text) + "\n";
        compiler::CompileResult result = compileText(program + "END-OF-PROGRAM");
        EXPECT_TRUE(result.compiled) << b.text;
    }
}

// The words of the language, the five instructions and the 18 tests each with their own entry.
TEST(LanguageGuide, NamesEveryWordOfTheLanguage) {
    const std::string text = allText();
    std::set<std::string> terms;
    for (const GuideBlock& b : languageGuide())
        if (b.kind == GuideKind::Term) {
            std::string_view t = b.text;
            // An entry may cover several words, as "A / B / C". Each turn takes the word before
            // the separator and drops it with the separator's three characters; the last word, or
            // a lone one, is added after the loop.
            for (std::size_t slash; (slash = t.find(" / ")) != std::string_view::npos;) {
                terms.insert(std::string(t.substr(0, slash)));
                t.remove_prefix(slash + 3);
            }
            terms.insert(std::string(t));
        }
    // The keyword tables are read from index 1 up to and including KeywordCount.
    for (int k = 1; k <= compiler::KeywordCount; ++k) {
        const std::string word(compiler::Keywords[static_cast<std::size_t>(k)]);
        // This also finds a word inside a longer one, so it is enough just for the Syntax words.
        // The others must in addition equal an entry exactly.
        EXPECT_NE(text.find(word), std::string::npos) << word;
        if (compiler::KeywordTable[static_cast<std::size_t>(k)].role !=
            compiler::WordRole::Syntax) {
            EXPECT_TRUE(terms.count(word)) << word << " has no entry of its own";
        }
    }
}

// The guide says that of the language's words only the two bag tests may name an instruction.
TEST(LanguageGuide, OnlyTheWordsItNamesCanNameANewInstruction) {
    // "... paitsi A ja B: ..."
    std::set<std::string> free;
    // The two names are read out of the guide's own sentence, so the test follows the guide if
    // they change there. The search depends on the Finnish wording: rewording "varattu sana" or
    // "paitsi" leaves the set empty, and the size check after the loop then fails.
    for (const GuideBlock& b : languageGuide()) {
        const std::size_t except = b.text.find(" paitsi ");
        if (b.kind != GuideKind::Paragraph ||
            b.text.find("varattu sana") == std::string_view::npos ||
            except == std::string_view::npos)
            continue;
        // 8 is the length of " paitsi " and the 4 below that of " ja ". From " paitsi A ja B:"
        // this leaves "A ja B", which is then split into A and B.
        const std::string_view named =
            b.text.substr(except + 8, b.text.find(':', except) - except - 8);
        const std::size_t both = named.find(" ja ");
        free = {std::string(named.substr(0, both)), std::string(named.substr(both + 4))};
    }
    ASSERT_EQ(free.size(), 2u);
    for (int k = 1; k <= compiler::KeywordCount; ++k) {
        const std::string word(compiler::Keywords[static_cast<std::size_t>(k)]);
        // The word is both defined and called, so compiling means that it works as an
        // instruction's name. The comparison holds both ways: the two words named must compile and
        // all the other keywords must be refused.
        const bool named = compileText("BEGINNING-OF-PROGRAM\nDEFINE-NEW-INSTRUCTION " + word +
                                       " AS MOVE;\nBEGINNING-OF-EXECUTION\n" + word +
                                       "\nEND-OF-EXECUTION\nEND-OF-PROGRAM")
                               .compiled;
        EXPECT_EQ(named, free.count(word) == 1) << word;
    }
}

// Each limit stated with the number the code holds to.
TEST(LanguageGuide, StatesTheLimitsTheCodeHoldsTo) {
    std::string limits;
    bool inLimits = false;
    for (const GuideBlock& b : languageGuide()) {
        // The flag is set anew at each Section block, so the text gathered runs from the title
        // RAJAT up to the next section.
        if (b.kind == GuideKind::Section) inLimits = b.text == "RAJAT";
        if (inLimits) limits += std::string(b.text) + " " + std::string(b.more) + "\n";
    }
    // A number counts just when no digit touches it: 100 is not found in 1000 or 2100. The guide
    // must also write it without a separator, since "1 000" would not match 1000. The casts give
    // the list one element type.
    for (long long n :
         {static_cast<long long>(text::MaxLines), static_cast<long long>(text::MaxLines - 1),
          static_cast<long long>(text::MaxLineLength),
          static_cast<long long>(compiler::MaxUserInstructions),
          static_cast<long long>(compiler::InstructionCapacity),
          static_cast<long long>(runtime::MaxActivations),
          static_cast<long long>(world::MaxBeepers), static_cast<long long>(world::MaxBeeperBag)})
        EXPECT_TRUE(
            std::regex_search(limits, std::regex("(^|[^0-9])" + std::to_string(n) + "([^0-9]|$)")))
            << n;
}

// The run messages the guide quotes are those a run ends with.
TEST(LanguageGuide, QuotesTheRunsOwnEndMessages) {
    struct Case {
        const char* statements;
        std::int32_t bag;
        std::uint8_t beepers;  // at Karel's start
    };
    // PICKBEEPER and PUTBEEPER come twice, each time from a different bag and a different number
    // of beepers on the corner, because the state decides how a run ends. Each program must
    // compile and then end with a message.
    const Case cases[] = {
        {"TURNLEFT; TURNLEFT; MOVE", 0, 0},
        {"PICKBEEPER", 0, 0},
        {"PICKBEEPER", 2147483647, 1},
        {"PUTBEEPER", 0, 0},
        {"PUTBEEPER", 1, 244},
        {"TURNOFF", 0, 0},
    };
    const std::string text = allText();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.statements);
        compiler::CompileResult compiled =
            compileText(std::string("BEGINNING-OF-PROGRAM ") + c.statements + " END-OF-PROGRAM");
        ASSERT_TRUE(compiled.compiled);
        world::World start = emptyWorld();
        start.beeperBag = c.bag;
        start.cells[world::cellIndex(2, 22)] = c.beepers;
        runtime::Unattended nobody;
        runtime::Run run(compiled.program, start, nobody);
        // The settings have to be in place before fromMain, which carries out the run and returns
        // its end message.
        run.settings = runtime::unattendedSettings();
        const std::string message = platform::cp437ToUtf8(run.fromMain().message);
        ASSERT_FALSE(message.empty());
        // Searched for with its quote marks, so the guide must quote the whole message; one that
        // is merely part of a longer quotation doesn't count.
        EXPECT_NE(text.find(between("\"", message)), std::string::npos) << message;
    }
}

TEST(LanguageGuide, PageFitsTheViewerWithEachSectionAtAScreenfulsTop) {
    const ui::HelpPage& page = ui::helppages::languageGuideHelp();
    ASSERT_FALSE(page.lines.empty());
    EXPECT_EQ(page.lines.back(), ui::HelpEndLine);
    // Stops before the last line, which is the end line checked above and must not occur earlier.
    for (std::size_t i = 0; i + 1 < page.lines.size(); ++i) {
        SCOPED_TRACE(i + 1);
        EXPECT_NE(page.lines[i], ui::HelpEndLine);
        EXPECT_LE(page.lines[i].size(), static_cast<std::size_t>(ui::HelpLineWidth));
        // The cast matters where char is signed: a CP437 letter such as 0x84 would be negative and
        // fail the comparison.
        for (char c : page.lines[i]) EXPECT_GE(static_cast<std::uint8_t>(c), 0x20);
        // A later screenful may not open with an empty line; the first one is exempt.
        if (i > 0 && i % ui::HelpScreenLines == 0) {
            EXPECT_FALSE(page.lines[i].empty());
        }
    }
    for (const GuideBlock& b : languageGuide()) {
        if (b.kind != GuideKind::Section) continue;
        const platform::Text title = platform::utf8ToCp437(b.text);
        std::size_t at = 0;
        while (at < page.lines.size() && page.lines[at] != title) ++at;
        ASSERT_LT(at, page.lines.size()) << b.text;
        // A title in the first screenful must be its second line, index 1, and a later one the
        // first line of its screenful. With 20 lines to a screenful, index 40 would pass and 41
        // would not.
        EXPECT_EQ(at % ui::HelpScreenLines, at < ui::HelpScreenLines ? 1u : 0u) << b.text;
    }
}

// The manual page is made from the same blocks, and is what the generator makes of them now.
// The page's text is the viewer's, only without the empty lines that fill the screenfuls.
TEST(LanguageGuide, TextForThePageHasTheViewersLines) {
    const ui::HelpPage& page = ui::helppages::languageGuideHelp();
    std::vector<platform::Text> squeezed;
    // Leaves out the end line and keeps one empty line of each run: "A", "", "", "B" becomes "A",
    // "", "B".
    for (std::size_t i = 0; i + 1 < page.lines.size(); ++i)
        if (!page.lines[i].empty() || squeezed.empty() || !squeezed.back().empty())
            squeezed.push_back(page.lines[i]);
    std::vector<platform::Text> text = linesOf(ui::helppages::languageGuideText());
    ASSERT_EQ(text.back(), "");  // after the last line's "\n"
    text.pop_back();
    EXPECT_EQ(text, squeezed);
}

// Runs the generator that lies beside the program's binary and compares its output byte for byte
// with the page in the source tree. The generator must be built first, and a change to the guide's
// blocks that alters the page needs the page made again.
TEST(LanguageGuide, ManualPageIsWhatTheGeneratorMakes) {
    const fs::path tool = fs::path(KAREL_BINARY).parent_path() / "language-guide";
    // Error output is joined to the normal output so that a failed run shows its reason in the
    // assertion below. It also means that a warning printed by a successful run would make the
    // comparison fail.
    testing_support::ShellOutcome made =
        testing_support::shell(testing_support::shellWord(tool) + " man 2>&1");
    ASSERT_EQ(made.status, 0) << made.out;
    std::ifstream in(fs::path(KAREL_SOURCE_DIR) / "man" / "karel.5", std::ios::binary);
    const std::string committed(std::istreambuf_iterator<char>(in), {});
    // Compared inside EXPECT_TRUE, because EXPECT_EQ would print both pages in full on a failure.
    EXPECT_TRUE(made.out == committed)
        << "man/karel.5 differs from what language-guide makes: run build/language-guide man "
           "> man/karel.5";
}

}  // namespace
