/*
 * Keeps the text menu's help in one line table, from which both exported objects are made: a span
 * that only refers to the table, and a help page built by makeHelpPage.
 */
#include "ui/helppages/help_pages.h"

namespace ui::helppages {

namespace {
constexpr std::string_view Lines[] = {
    "",
    "TEKSTIVALIKON APU:",
    "------------------",
    "",
    "F1  Lataa tekstin eli ohjelman levyltä",
    "    muistiin.",
    "F2  Tekstin muokkaus.",
    "F3  Tallettaa tekstin levylle. Karel",
    "    kysyy tiedoston nimen.",
    "F4  Tyhjentää tekstin muistista.",
    "",
    "F4 ei poista leikattua lohkoa, eikä",
    "sitä tarvitse painaa ennen uuden",
    "tekstin lataamista.",
    "",
    "^P  Paluu päävalikkoon.",
    "@",
};
}  // namespace

const std::span<const std::string_view> textMenuText = Lines;
const HelpPage textMenuHelp = makeHelpPage(Lines);

}  // namespace ui::helppages
