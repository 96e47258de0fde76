#include "platform/terminal_description.h"

#define NCURSES_WIDECHAR 1
#include <curses.h>
#include <sys/ioctl.h>
#include <term.h>

#include <cstdlib>

namespace platform {

namespace {

constexpr int NeededColumns = 80;
constexpr int NeededRows = 25;

// TERM as it can be printed: a hostile value changes no terminal.
std::string shownName(const char* term) {
    std::string name;
    for (const char* c = term; *c != '\0' && name.size() < 64; ++c)
        name += *c >= 0x20 && *c < 0x7F ? *c : '?';
    return "\"" + name + "\"";
}

bool hasString(const char* capability) {
    const char* value = tigetstr(capability);
    return value != nullptr && value != reinterpret_cast<const char*>(-1) && *value != '\0';
}

// The description set up for the terminal; empty when it will do.
std::string lackOf(const std::string& name, int tty) {
    if (tigetflag("hc") > 0)
        return "Karel: pääte " + name + " on paperipääte; Karel tarvitsee näyttöpäätteen.";
    if (!hasString("cup"))
        return "Karel: pääte " + name +
               " ei osaa siirtää kohdistinta (sen kuvauksesta puuttuu cup).";
    // A terminal that tells its size is followed as it changes (a window too small for now
    // shows a notice); one that cannot is as large as its description says, for good.
    winsize size{};
    if (::ioctl(tty, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) return "";
    // (term.h takes the names "columns" and "lines" for itself.)
    const int wide = tigetnum("cols");
    const int high = tigetnum("lines");
    if (wide <= 0 || high <= 0)
        return "Karel: pääte " + name +
               " ei kerro kokoaan; Karel tarvitsee vähintään 80x25 merkkiä.";
    if (wide < NeededColumns || high < NeededRows)
        return "Karel: pääte " + name + " on vain " + std::to_string(wide) + "x" +
               std::to_string(high) + " merkkiä; Karel tarvitsee vähintään 80x25.";
    return "";
}

}  // namespace

std::string terminalShortcoming(int tty) {
    const char* term = std::getenv("TERM");
    if (term == nullptr || *term == '\0')
        return "Karel: päätteen tyyppiä ei tiedetä (TERM puuttuu).";
    const std::string name = shownName(term);
    int result = 0;
    if (setupterm(nullptr, tty, &result) != OK) {
        if (result == 0)
            return "Karel: päätteen " + name + " kuvausta ei löydy terminfo-tietokannasta.";
        return "Karel: päätteiden kuvauksia ei löydy (terminfo-tietokanta puuttuu).";
    }
    std::string lack = lackOf(name, tty);
    // Curses sets the terminal up afresh; this description has told what it had to.
    del_curterm(cur_term);
    return lack;
}

}  // namespace platform
