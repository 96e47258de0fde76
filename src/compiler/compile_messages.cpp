/*
 * Defines the message texts once and gathers their addresses in a table for callers that need to
 * go through them all. The rules of the parser pass a constant by reference to its error report,
 * which copies it into the diagnostic. A new message needs its declaration in the header, its
 * definition here and an entry in the table; the compiler does not notice a missing entry.
 */
#include "compiler/compile_messages.h"

namespace compiler {

using platform::operator""_cp;

namespace messages {
const platform::Text NoBeginningOfProgram = "Ohjelma alkaa aina sanalla BEGINNING-OF-PROGRAM"_cp;
const platform::Text NoBeginningOfExecution = "BEGINNING-OF-EXECUTION puuttuu"_cp;
const platform::Text NoEndOfExecution = "END-OF-EXECUTION puuttuu tai ; on väärin"_cp;
const platform::Text NoEndOfProgram = "END-OF-PROGRAM tai ; puuttuu"_cp;
const platform::Text WordsAfterEnd = "Ohjelman viimeinen käsky on AINA END-OF-PROGRAM"_cp;
const platform::Text NoAs = "DEFINE-NEW-INSTRUCTIONin AS puuttuu"_cp;
const platform::Text NoSemicolon = "; puuttuu"_cp;
const platform::Text NameNotLetter = "Komennon pitää alkaa KIRJAIMELLA"_cp;
const platform::Text StrangeCharacters = "Outoja merkkejä komennossa"_cp;
const platform::Text DefinedTwice = "Tämä sana yritetään määritellä toiseen kertaan"_cp;
const platform::Text ReservedName = "Aliohjelman nimeksi määritellään varattu sana"_cp;
const platform::Text TooManyDefinitions = "Olet määritellyt liian monta uutta käskyä"_cp;
// A misspelt instruction in a statement list ends here; straight after THEN, DO, TIMES or AS the
// parser tries a block next and reports NoBegin instead.
const platform::Text TypingError = "Kirjoitusvirhe"_cp;
const platform::Text NoBegin = "BEGIN puuttuu tai kirjoitusvirhe"_cp;
const platform::Text NoEndOfBlock = "END tai ; puuttuu tai kirjoitusvirhe"_cp;
const platform::Text NoTerminator = "END tai ; puuttuu"_cp;
const platform::Text NoThen = "THEN puuttuu"_cp;
const platform::Text NoElseOrTerminator = "ELSE, END tai ; puuttuu"_cp;
const platform::Text BadTest = "Virheellinen vertailukomento"_cp;
// Covers a count that is no number and one outside 16 bits, such as 40000.
const platform::Text BadCount = "Toistojen lukumäärässä virhe"_cp;
const platform::Text NoTimes = "TIMES puuttuu"_cp;
const platform::Text NoDo = "DO puuttuu"_cp;
const platform::Text ProgramTooLarge = "Liian suuri ohjelma (ylittää kääntäjän kapasiteetin)"_cp;
const platform::Text NestedTooDeeply = "Ohjelma on liian syvästi sisäkkäinen"_cp;
}  // namespace messages

namespace {

using namespace messages;

// Holds pointers, so the table copies no text.
const platform::Text* const All[] = {
    &NoBeginningOfProgram,
    &NoBeginningOfExecution,
    &NoEndOfExecution,
    &NoEndOfProgram,
    &WordsAfterEnd,
    &NoAs,
    &NoSemicolon,
    &NameNotLetter,
    &StrangeCharacters,
    &DefinedTwice,
    &ReservedName,
    &TooManyDefinitions,
    &TypingError,
    &NoBegin,
    &NoEndOfBlock,
    &NoTerminator,
    &NoThen,
    &NoElseOrTerminator,
    &BadTest,
    &BadCount,
    &NoTimes,
    &NoDo,
    &ProgramTooLarge,
    &NestedTooDeeply,
};

}  // namespace

// The span views a static array, so it stays valid for the whole run.
std::span<const platform::Text* const> compileMessages() { return All; }

}  // namespace compiler
