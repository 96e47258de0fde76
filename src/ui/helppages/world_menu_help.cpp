/*
 * Supplies the help shown for the world menu. One table of lines feeds both the span of raw lines
 * and the page made by makeHelpPage, so the two cannot differ in wording.
 */
#include "ui/helppages/help_pages.h"

namespace ui::helppages {

namespace {
constexpr std::string_view Lines[] = {
    "NÄPPÄIMET:",
    "",
    "F1",
    "   Lataa kentän levyltä. Latausnäytössä",
    "   saat lisää apua näppäimellä ^A.",
    "",
    "F2",
    "   Kentän muokkaus eli suunnittelu.",
    "   Muokatessa apu näkyy oikealla.",
    "",
    "F3",
    "   Tallettaa kentän levylle. Lisää apua",
    "   saat talletusnäytössä näppäimellä ^A.",
    "",
    "F4",
    "   Hävittää muistissa olevan kentän ja",
    "   tuo tilalle tyhjän kentän.",
    "",
    "^O",
    "   Tehtävän ohje (tehtävän määrittely):",
    "   kirjoita se ja paina lopuksi ESC.",
    "^P",
    "   Paluu päävalikkoon. Kenttään tehdyt",
    "   muutokset eivät katoa.",
    "",
    "^A",
    "   Tämä aputeksti.",
    "",
    "Tallettamattomasta kentästä Karel",
    "kysyy ennen lataamista ja tyhjentämistä.",
    "@",
};
}  // namespace

// The span points into Lines without copying it, which works because the table has static storage
// and outlives every call.
const std::span<const std::string_view> worldMenuText = Lines;
const HelpPage worldMenuHelp = makeHelpPage(Lines);

}  // namespace ui::helppages
