#pragma once
// The world editor: the designed world is edited in place in the world pane. A cursor moves
// over the intersections (beepers, Karel) or over the squares (walls run from square to square);
// every change is written into the designed and the working world at once and drawn.

#include <array>
#include <cstdint>

#include "ui/keyboard.h"
#include "ui/screen.h"
#include "world/world.h"
#include "world/world_display.h"

namespace world {

// The joint code of a square by its walls: 8 north, 4 east, 2 south, 1 west.
extern const std::array<std::uint8_t, 16> jointTable;

bool isSquare(int x, int y);
// The code that square (x, y) should hold for the walls around it in w.
std::uint8_t computeJoint(const World& w, int x, int y);

class WorldEditor {
  public:
    // A place of the grid, where the cursor stands.
    struct Place {
        int x;
        int y;
    };

    // All modes off, the help at its first screenful.
    WorldEditor(ui::Screen& screen, Worlds& worlds, WorldPane& pane);
    WorldEditor(const WorldEditor&) = delete;
    WorldEditor& operator=(const WorldEditor&) = delete;

    // The drawing modes; they outlive one use of the editor.
    bool singleOn = false;     // the next move in the square area draws or erases one wall
    bool singleErase = false;  // that single stroke erases
    bool paintOn = false;      // every move paints (or wipes) walls or beepers
    bool paintErase = false;   // it wipes

    // Which screenful of the editor's help page is shown beside the world, kept between uses.
    std::int16_t helpScreen = 0;
    bool helpAtEnd = false;

    // Runs the editor until Ctrl+P; then the design becomes the initial and working world.
    void run();

    // The mode letters S, M (with + or -) and T in screen column 40.
    void showModeIndicators();
    // Stores a code in the designed and the working world, draws it and marks the world
    // changed.
    void setDesignedCell(int x, int y, std::uint8_t code);
    void changeBeepers(int x, int y, bool remove);
    // The wall between the square just reached with the arrow key and the square before it.
    void drawWallStroke(int x, int y, bool erase, ui::KeyEvent key);
    // Asks for Karel's heading and bag and puts it on intersection (x, y).
    void placeKarel(int x, int y);
    // The title: what lies under the cursor.
    void showEditorStatus(int x, int y);

  private:
    std::uint8_t designedCode(int x, int y) const;
    void drawCursor(Place p);
    void eraseCursor(Place p);
    void drawHelp();
    void switchArea(Place& cursor);
    void armSingleStroke(bool erase);
    void startPainting(Place cursor, bool erase);
    void stopDrawing();
    void strokeOnSquareReached(Place from, Place to, ui::KeyEvent key);
    void moveCursor(Place& cursor, ui::KeyEvent key);
    void moveToTap(Place& cursor, ui::KeyEvent tap);
    void actOnKey(Place& cursor, ui::KeyEvent key);
    void readBeeperBag();

    ui::Screen& screen;
    Worlds& worlds;
    WorldPane& pane;
};

}  // namespace world
