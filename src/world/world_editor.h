#pragma once
// The world editor: designedWorld is edited in place in the world pane. A cursor moves over
// the intersections (beepers, Karel) or over the squares (walls run from square to square);
// every change is written into designedWorld and workingWorld at once and drawn.

#include <array>
#include <cstdint>

#include "ui/keyboard.h"

namespace world {

// The drawing modes; they outlive one use of the editor.
extern bool singleOn;     // the next move in the square area draws or erases one wall
extern bool singleErase;  // that single stroke erases
extern bool paintOn;      // every move paints (or wipes) walls or beepers
extern bool paintErase;   // it wipes

// Which screenful of the editor's help page is shown beside the world, kept between uses.
extern std::int16_t editorHelpScreen;
extern bool editorHelpAtEnd;

// The joint code of a square by its walls: 8 north, 4 east, 2 south, 1 west.
extern const std::array<std::uint8_t, 16> jointTable;

// Start-up: all modes off, the help at its first screenful.
void initWorldEditor();

// Runs the editor until Ctrl+P; then the design becomes the initial and working world.
void worldEditor();

// The mode letters S, M (with + or -) and T in screen column 40.
void showModeIndicators();

bool isSquare(int x, int y);
// The code that square (x, y) should hold for the walls around it in designedWorld.
std::uint8_t computeJoint(int x, int y);
// Stores a code in designedWorld and workingWorld, draws it and marks the world changed.
void setDesignedCell(int x, int y, std::uint8_t code);
void changeBeepers(int x, int y, bool remove);
// The wall between the square just reached with the arrow key and the square before it.
void drawWallStroke(int x, int y, bool erase, ui::KeyEvent key);
// Asks for Karel's heading and bag and puts it on intersection (x, y).
void placeKarel(int x, int y);
// The title: what lies under the cursor.
void showEditorStatus(int x, int y);

}  // namespace world
