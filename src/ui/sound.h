#pragma once

namespace ui {

// The warning chirp: 501 one-hertz steps rising from a random start below 325 Hz.
void beep();

}  // namespace ui
