/*
 * Keeps the main menu's Finnish help text in one array and offers it in two forms, as the plain
 * lines and as a page that makeHelpPage builds from them.
 */
#include "ui/helppages/help_pages.h"

namespace ui::helppages {

namespace {
constexpr std::string_view Lines[] = {
    "",
    "PÄÄVALIKON APU:",
    "---------------",
    "Olet päävalikossa. Valitse näppäimellä:",
    "",
    "F1  tehtäväkentän lataus, muokkaus ja",
    "    talletus",
    "F2  tekstin eli ohjelman lataus,",
    "    muokkaus ja talletus",
    "F3  ohjelman simuloitu ajo kentällä",
    "F4  kentän päivitys: kenttä palaa",
    "    ajoa edeltävään alkutilaansa",
    "^P  poistuminen Karelista. Jos kenttä",
    "    tai ohjelma on tallettamatta,",
    "    Karel huomauttaa siitä.",
    "",
    "Karel-kielen opas: F2, ^A ja PgDn. Opas",
    "alkaa sisällyksellä.",
    "Mukavia hetkiä Karelin parissa!",
    "Tekijät: Karel-opetusympäristön työryhmä",
    "@",
};
}  // namespace

// A view, not a copy: it stays valid because Lines has static storage.
const std::span<const std::string_view> mainMenuText = Lines;
const HelpPage mainMenuHelp = makeHelpPage(Lines);

}  // namespace ui::helppages
