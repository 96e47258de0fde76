#include "world/world_editor.h"

#include <string>

#include "ui/help_viewer.h"
#include "ui/helppages/help_pages.h"
#include "ui/number_input.h"
#include "ui/screen.h"
#include "ui/sound.h"
#include "ui/status_lines.h"
#include "ui/taps.h"
#include "world/world.h"
#include "world/world_display.h"

namespace world {

using platform::operator""_cp;

// Indexed by the sum computeJoint builds. A square with one wall gets the straight piece of that
// direction: index 1 (west only), 4 (east only) and 5 (both) all give WallEW. Index 12, north and
// east, gives WallNE.
const std::array<std::uint8_t, 16> jointTable = {
    CellEmpty, WallEW, WallNS, WallSW,  WallEW, WallEW,  WallES,  WallESW,
    WallNS,    WallNW, WallNS, WallNSW, WallNE, WallNEW, WallNES, WallNESW,
};

namespace {

using Place = WorldEditor::Place;

constexpr int IndicatorColumn = 40;
constexpr int BagCounterFirst = 28;  // the places of the top border that the counter covers
constexpr int BagCounterLast = 37;

const platform::Text& editorKeyLine() {
    static const platform::Text text =
        "F1=alue F2=piirrä F3=poista F4=maalaa F5=pyyhi RET=liiku SPC=karel ^P=palaa"_cp;
    return text;
}

bool onBorder(Place p) { return p.x == 1 || p.x == GridWidth || p.y == 1 || p.y == GridHeight; }

// Steps are two places long because the place between two neighbours of the same area belongs to
// the wall or street between them. Whatever is not Up, Down or Left counts as Right, so callers
// pass arrow keys only.
Place stepOf(ui::KeyEvent key) {
    if (key == ui::keys::Up) return {0, -2};
    if (key == ui::keys::Down) return {0, 2};
    if (key == ui::keys::Left) return {-2, 0};
    return {2, 0};
}

// The place of a tap on the pane. A tap between two places (on a wall's place) goes to the
// neighbour of the cursor's area that lies nearer the cursor.
Place tappedPlace(Place cursor, ui::KeyEvent tap) {
    // The pane draws grid row y on screen row y + 1.
    Place p{tap.pointerX, tap.pointerY - 1};
    // Equal parity means a square (both odd) or an intersection (both even), so the tap is taken
    // as it is, even into the other area.
    if ((p.x & 1) == (p.y & 1)) return p;
    const int parity = cursor.x & 1;
    // Moves one place towards the cursor, so the result stays between the tap and the cursor and
    // cannot leave the grid. With the cursor on (2, 2), a tap on (5, 4) has the wrong parity in x
    // only and becomes (4, 4).
    auto toward = [](int value, int from) { return value + (from < value ? -1 : 1); };
    if ((p.x & 1) != parity) p.x = toward(p.x, cursor.x);
    if ((p.y & 1) != parity) p.y = toward(p.y, cursor.y);
    return p;
}

// Lets through only taps on the grid's own screen rows, 2 to GridHeight + 1; tappedPlace does no
// range check of its own.
std::optional<ui::KeyEvent> tapOnPane(ui::KeyEvent tap) {
    if (ui::tapInside(tap, 1, 2, GridWidth, GridHeight + 1)) return tap;
    return std::nullopt;
}

bool isArrow(ui::KeyEvent key) {
    return key == ui::keys::Up || key == ui::keys::Down || key == ui::keys::Left ||
           key == ui::keys::Right;
}

// The heading keys are told by their code alone, so H, K, M and P count as arrows too.
std::uint8_t readHeading(ui::Screen& screen) {
    // Other keys are dropped and the wait goes on, so the caller gets one of the four headings; no
    // key cancels.
    for (;;) {
        switch (screen.readKey().code) {
            case ui::keys::Up.code:
                return DirNorth;
            case ui::keys::Left.code:
                return DirWest;
            case ui::keys::Right.code:
                return DirEast;
            case ui::keys::Down.code:
                return DirSouth;
            default:
                break;
        }
    }
}

}  // namespace

// The terminal's cursor stands there too, for a screen reader or a braille display.
void WorldEditor::drawCursor(Place p) {
    screen.putCell(p.x, p.y + 1, cellGlyph(designedCode(p.x, p.y), p.x, p.y),
                   screen.colours.barAttr);
    platform::setCursor(p.x, p.y + 1);
}

// The cursor may stand on a border square under the bag counter; the counter comes back when
// the cursor leaves, also by F1, which moves it without a square move.
void WorldEditor::eraseCursor(Place p) {
    // The order matters: drawCell covers Karel's glyph, so Karel is drawn after it.
    pane.drawCell(p.x, p.y);
    pane.drawKarel();
    if (p.y == 1 && p.x >= BagCounterFirst && p.x <= BagCounterLast) pane.showBeeperBag();
}

void WorldEditor::drawHelp() {
    ui::drawHelpScreen(screen, ui::helppages::worldEditorHelp, helpScreen, helpAtEnd,
                       ui::RightPane);
}

// F1: from a square to the intersection up and left of it (down or right along the north and
// west border), from an intersection to the square down and right of it.
void WorldEditor::switchArea(Place& cursor) {
    if (isSquare(cursor.x, cursor.y)) {
        // At the first column or row there is nothing further up or left, so the step turns round:
        // (1, 1) goes to (2, 2), and so does (3, 3).
        cursor.x += cursor.x > 1 ? -1 : 1;
        cursor.y += cursor.y > 1 ? -1 : 1;
    } else {
        cursor.x += cursor.x < GridWidth ? 1 : -1;
        cursor.y += cursor.y < GridHeight ? 1 : -1;
        singleOn = false;
    }
    paintOn = false;
    showModeIndicators();
}

void WorldEditor::armSingleStroke(bool erase) {
    // Painting is left on. The single stroke goes first for one move, then painting resumes: after
    // F4, F3 erases one wall and the move after that draws again.
    singleOn = true;
    singleErase = erase;
    showModeIndicators();
}

void WorldEditor::startPainting(Place cursor, bool erase) {
    paintOn = true;
    paintErase = erase;
    singleOn = false;
    showModeIndicators();
    // Beepers change at once under the cursor, but a wall needs a direction, so on a square the
    // first stroke waits for the next move.
    if (!isSquare(cursor.x, cursor.y)) changeBeepers(cursor.x, cursor.y, erase);
}

void WorldEditor::stopDrawing() {
    paintOn = false;
    singleOn = false;
    showModeIndicators();
}

// A stroke between two border squares would lie on the border itself, which stays as it is.
void WorldEditor::strokeOnSquareReached(Place from, Place to, ui::KeyEvent key) {
    if (!(onBorder(from) && onBorder(to))) {
        if (singleOn)
            drawWallStroke(to.x, to.y, singleErase, key);
        else if (paintOn)
            drawWallStroke(to.x, to.y, paintErase, key);
    }
    // The single stroke is used up by the move even when the border kept it from being drawn.
    singleOn = false;
    showModeIndicators();
    // The stroke redraws the squares at both its ends, and one of them may lie in the top border
    // under the counter.
    pane.showBeeperBag();
}

void WorldEditor::moveCursor(Place& cursor, ui::KeyEvent key) {
    Place step = stepOf(key);
    Place target{cursor.x + step.x, cursor.y + step.y};
    // A refused move leaves the cursor and the armed modes as they were.
    if (!insideGrid(target.x, target.y)) {
        ui::beep();
        return;
    }
    Place from = cursor;
    cursor = target;
    // Two-place steps keep the parity, so the square test holds for the place left as well as the
    // one reached.
    if (isSquare(cursor.x, cursor.y))
        strokeOnSquareReached(from, cursor, key);
    else if (paintOn)
        changeBeepers(cursor.x, cursor.y, paintErase);
}

// A tap moves the cursor without drawing. Into the other area it switches as F1 does: painting
// stops, and a single stroke armed at the intersections is dropped.
void WorldEditor::moveToTap(Place& cursor, ui::KeyEvent tap) {
    const Place target = tappedPlace(cursor, tap);
    if (isSquare(target.x, target.y) != isSquare(cursor.x, cursor.y)) {
        if (isSquare(target.x, target.y)) singleOn = false;
        paintOn = false;
        showModeIndicators();
    }
    cursor = target;
}

void WorldEditor::actOnKey(Place& cursor, ui::KeyEvent key) {
    // Taken before the key acts, since the cursor may move below.
    const bool square = isSquare(cursor.x, cursor.y);
    if (key.isPointer()) {
        moveToTap(cursor, key);
    } else if (key == ui::keys::F1) {
        switchArea(cursor);
    } else if (key == ui::keys::F2 || key == ui::keys::F3) {
        bool erase = key == ui::keys::F3;
        if (square)
            armSingleStroke(erase);
        else
            changeBeepers(cursor.x, cursor.y, erase);
    } else if (key == ui::keys::F4 || key == ui::keys::F5) {
        startPainting(cursor, key == ui::keys::F5);
    } else if (isArrow(key)) {
        moveCursor(cursor, key);
    } else if (key == ui::keys::PgUp) {
        ui::helpScreenUp(screen, ui::helppages::worldEditorHelp, helpScreen, helpAtEnd,
                         ui::RightPane);
    } else if (key == ui::keys::PgDn) {
        ui::helpScreenDown(screen, ui::helppages::worldEditorHelp, helpScreen, helpAtEnd,
                           ui::RightPane);
    } else if (key == ui::keys::Enter) {
        stopDrawing();
    } else if (key == ui::keys::Space) {
        placeKarel(cursor.x, cursor.y);
    }
}

void WorldEditor::readBeeperBag() {
    std::int32_t bag = worlds.designed.beeperBag;
    ui::inputNumber(screen, "Montako beeperiä Karelilla on alussa pussissaan?"_cp, bag);
    worlds.designed.beeperBag = bag;
}

WorldEditor::WorldEditor(ui::Screen& itsScreen, Worlds& itsWorlds, WorldPane& itsPane)
    : screen(itsScreen), worlds(itsWorlds), pane(itsPane) {}

std::uint8_t WorldEditor::designedCode(int x, int y) const { return codeAt(worlds.designed, x, y); }

void WorldEditor::run() {
    ui::TapScope taps(screen, tapOnPane);
    ui::ScreenImage saved;
    ui::saveScreen(saved);
    Place cursor{2, 2};
    resetWorld(worlds, pane);
    showEditorStatus(cursor.x, cursor.y);
    ui::showKeyLine(screen, editorKeyLine());
    drawHelp();
    drawCursor(cursor);
    showModeIndicators();
    for (ui::KeyEvent key = screen.readKey(); !(key == ui::keys::CtrlP); key = screen.readKey()) {
        eraseCursor(cursor);
        actOnKey(cursor, key);
        showEditorStatus(cursor.x, cursor.y);
        drawCursor(cursor);
    }
    ui::restoreScreen(saved);
    platform::setCursor(1, 1);
    worlds.set(worlds.designed);
    resetWorld(worlds, pane);
}

void WorldEditor::showModeIndicators() {
    // Modes that are off are written as blanks, which wipes their old letters; call this after
    // each change of a flag.
    auto show = [this](int row, char character) {
        screen.putCell(IndicatorColumn, row, static_cast<std::uint8_t>(character),
                       screen.colours.brightAttr);
    };
    show(4, singleOn ? 'S' : ' ');
    show(5, singleOn ? (singleErase ? '-' : '+') : ' ');
    show(9, paintOn ? 'M' : ' ');
    show(10, paintOn ? (paintErase ? '-' : '+') : ' ');
    show(14, worlds.modified ? 'T' : ' ');
}

// Squares have both coordinates odd, intersections both even; one odd and one even is the place of
// a wall, such as (4, 3).
bool isSquare(int x, int y) { return (x & 1) == 1 && (y & 1) == 1; }

std::uint8_t computeJoint(const World& w, int x, int y) {
    int index = 0;
    // The range tests keep the neighbour inside the grid: a square with y = 1 has none to the
    // north. Walls to the north and east give 8 + 4 = 12.
    if (y >= 3 && isWall(codeAt(w, x, y - 1))) index += 8;
    if (x <= GridWidth - 2 && isWall(codeAt(w, x + 1, y))) index += 4;
    if (y <= GridHeight - 2 && isWall(codeAt(w, x, y + 1))) index += 2;
    if (x >= 3 && isWall(codeAt(w, x - 1, y))) index += 1;
    return jointTable[static_cast<std::size_t>(index)];
}

void WorldEditor::setDesignedCell(int x, int y, std::uint8_t code) {
    worlds.designed.cells[static_cast<std::size_t>(cellIndex(x, y))] = code;
    // Both worlds are written before the pane draws, because the pane takes the code from the
    // world it shows.
    worlds.setWorkingCell(x, y, code);
    pane.drawCell(x, y);
    worlds.modified = true;
    showModeIndicators();
}

void WorldEditor::changeBeepers(int x, int y, bool remove) {
    std::uint8_t code = designedCode(x, y);
    // The code of an intersection is its beeper count. Taking from an empty one or adding to one
    // with MaxBeepers only beeps.
    if (remove ? code > 0 : code < MaxBeepers)
        setDesignedCell(x, y, static_cast<std::uint8_t>(remove ? code - 1 : code + 1));
    else
        ui::beep();
}

void WorldEditor::drawWallStroke(int x, int y, bool erase, ui::KeyEvent key) {
    Place step = stepOf(key);
    // The step is taken backwards from the square reached: Right arriving at (5, 3) gives the wall
    // place (4, 3) and the starting square (3, 3).
    Place wall{x - step.x / 2, y - step.y / 2};
    Place from{x - step.x, y - step.y};
    CellCode wallCode = step.x == 0 ? WallNS : WallEW;
    // The wall goes in first, since computeJoint reads the neighbouring places from the designed
    // world. An end left with no walls becomes empty.
    setDesignedCell(wall.x, wall.y, erase ? CellEmpty : wallCode);
    setDesignedCell(from.x, from.y, computeJoint(worlds.designed, from.x, from.y));
    setDesignedCell(x, y, computeJoint(worlds.designed, x, y));
}

void WorldEditor::placeKarel(int x, int y) {
    if (isSquare(x, y)) {
        ui::beep();
        return;
    }
    ui::showKeyLine(screen, "NUOLINÄPPÄIMET=Karelin suunta"_cp);
    worlds.designed.direction = readHeading(screen);
    // Clears Karel's glyph from the old place, which must happen before the coordinates are
    // overwritten.
    pane.drawCell(worlds.designed.karelX, worlds.designed.karelY);
    worlds.designed.karelX = static_cast<std::int16_t>(x);
    worlds.designed.karelY = static_cast<std::int16_t>(y);
    ui::showKeyLine(screen, editorKeyLine());
    readBeeperBag();
    // The pane draws Karel and the bag from the world it shows, so the design has to be handed
    // over before the two draw calls.
    worlds.set(worlds.designed);
    pane.drawKarel();
    pane.showBeeperBag();
    // Karel's start is stored in the world file like the cells, so it is a change to save.
    worlds.modified = true;
    showModeIndicators();
}

void WorldEditor::showEditorStatus(int x, int y) {
    platform::Text title = "KENTÄN SUUNNITTELU:"_cp;
    // Only an intersection's code is a beeper count; on a square it would be a wall code.
    if (!isSquare(x, y)) title += "  Beepereitä: "_cp + std::to_string(designedCode(x, y));
    ui::showLeftTitle(screen, title, false);
}

}  // namespace world
