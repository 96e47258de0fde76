// Any bytes as a program file, loaded as the text menu loads one and compiled and shown as the
// run command does: the compile ends, either compiled without a word said or with exactly one
// of the compiler's own messages, pointing inside the text, in one box.
#include <array>

#include "compiler/parser.h"
#include "platform/large_stack_thread.h"
#include "runtime/run_control.h"
#include "support/fuzz_support.h"
#include "text/program_text.h"
#include "ui/keyboard.h"

namespace {

using platform::operator""_cp;

// The complete set of texts a failed compile may show. The match is exact, so a message that is
// added or reworded in the compiler has to be changed here too, or the target aborts on the first
// input that brings it up.
const std::array CompilerMessages = {
    "Ohjelma alkaa aina sanalla BEGINNING-OF-PROGRAM"_cp,
    "BEGINNING-OF-EXECUTION puuttuu"_cp,
    "END-OF-EXECUTION puuttuu tai ; on väärin"_cp,
    "END-OF-PROGRAM tai ; puuttuu"_cp,
    "Ohjelman viimeinen käsky on AINA END-OF-PROGRAM"_cp,
    "DEFINE-NEW-INSTRUCTIONin AS puuttuu"_cp,
    "; puuttuu"_cp,
    "Komennon pitää alkaa KIRJAIMELLA"_cp,
    "Outoja merkkejä komennossa"_cp,
    "Tämä sana yritetään määritellä toiseen kertaan"_cp,
    "Aliohjelman nimeksi määritellään varattu sana"_cp,
    "Olet määritellyt liian monta uutta käskyä"_cp,
    "Kirjoitusvirhe"_cp,
    "BEGIN puuttuu tai kirjoitusvirhe"_cp,
    "END tai ; puuttuu tai kirjoitusvirhe"_cp,
    "END tai ; puuttuu"_cp,
    "THEN puuttuu"_cp,
    "ELSE, END tai ; puuttuu"_cp,
    "Virheellinen vertailukomento"_cp,
    "Toistojen lukumäärässä virhe"_cp,
    "TIMES puuttuu"_cp,
    "DO puuttuu"_cp,
    "Liian suuri ohjelma (ylittää kääntäjän kapasiteetin)"_cp,
    "Ohjelma on liian syvästi sisäkkäinen"_cp,
};

bool isCompilerMessage(const platform::Text& line) {
    for (const platform::Text& message : CompilerMessages)
        if (line == message) return true;
    return false;
}

// Holds before and after the compile. The upper bound is the 999 lines the loader keeps plus the
// empty line that ends the text, 1000 in all.
void checkTextShape() {
    int count = fuzzing::workspace().program.lineCount();
    if (count < 1 || count > 1000) fuzzing::fail("line count out of range");
    for (int n = 1; n <= count; ++n)
        if (fuzzing::workspace().program.getLine(n).size() > 80)
            fuzzing::fail("a line longer than 80");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzing::startSystem();
    if (!fuzzing::loadProgramBytes(data, size)) fuzzing::fail("the scratch file did not load");
    checkTextShape();

    platform::HeadlessConsole& headless = fuzzing::console();
    std::vector<platform::Text> shown;
    // The hook runs before each key read, while the box that waits is still on the screen, so
    // shown gets one entry for each wait.
    headless.beforeKeyRead = [&shown] { shown.push_back(fuzzing::messageLine()); };
    // One box is allowed, but four keys are ready: a second or third box then turns up as a wrong
    // count in shown instead of stopping the run for want of a key.
    for (int i = 0; i < 4; ++i) headless.pushKey(ui::keys::Space);

    compiler::CompileResult result;
    bool waitedTooLong = false;
    platform::runWithLargeStack([&] {
        try {
            result = compiler::compile(fuzzing::workspace().program.allLines());
            if (result.diagnostic)
                runtime::showDiagnostic(fuzzing::workspace().screen, fuzzing::workspace().textPane,
                                        *result.diagnostic);
        } catch (const platform::HeadlessStop&) {
            // The stop is caught inside the callable and only a flag is carried out, so the hook
            // is taken off before the failure is reported.
            waitedTooLong = true;
        }
    });
    // The hook refers to the local vector shown, so it must not outlive this call.
    headless.beforeKeyRead = nullptr;

    if (waitedTooLong) fuzzing::fail("the compile waited for more keys than four");
    if (result.compiled) {
        if (!shown.empty() || result.diagnostic) fuzzing::fail("compiled, yet a message came");
    } else {
        if (!result.diagnostic) fuzzing::fail("not compiled, yet no message");
        if (shown.size() != 1) fuzzing::fail("not compiled, yet not exactly one message");
        if (!isCompilerMessage(shown.front()))
            fuzzing::fail("a message outside the compiler's set: " + shown.front());
        const compiler::Diagnostic& d = *result.diagnostic;
        if (d.message != shown.front()) fuzzing::fail("the box shows another message");
        // The line is checked first, so getLine is asked only for a line that exists. Columns
        // count from 1 and the marked part may end just behind the text: in a line of 5
        // characters, column 6 with length 0 passes (6 <= 6) and with length 1 fails (7 > 6).
        if (d.line < 1 || d.line > fuzzing::workspace().program.lineCount() || d.column < 1 ||
            d.column + d.length >
                static_cast<int>(fuzzing::workspace().program.getLine(d.line).size()) + 1)
            fuzzing::fail("a message that points outside the text");
    }
    checkTextShape();
    return 0;
}
