#pragma once
// The keys as the program names them. Reading them is the screen's (ui/screen.h), which
// toggles the insert/overwrite mode with Ins wherever the program waits.

#include <cstdint>

#include "platform/console.h"

namespace ui {

using KeyEvent = platform::KeyPress;

namespace keys {
constexpr KeyEvent plain(std::uint8_t code) { return {code, false}; }
constexpr KeyEvent F1{0x3B, true};
constexpr KeyEvent F2{0x3C, true};
constexpr KeyEvent F3{0x3D, true};
constexpr KeyEvent F4{0x3E, true};
constexpr KeyEvent F5{0x3F, true};
constexpr KeyEvent Home{0x47, true};
constexpr KeyEvent Up{0x48, true};
constexpr KeyEvent PgUp{0x49, true};
constexpr KeyEvent Left{0x4B, true};
constexpr KeyEvent Right{0x4D, true};
constexpr KeyEvent End{0x4F, true};
constexpr KeyEvent Down{0x50, true};
constexpr KeyEvent PgDn{0x51, true};
constexpr KeyEvent Ins{0x52, true};
constexpr KeyEvent Del{0x53, true};
constexpr KeyEvent CtrlLeft{0x73, true};
constexpr KeyEvent CtrlRight{0x74, true};
constexpr KeyEvent CtrlPgDn{0x76, true};
constexpr KeyEvent CtrlPgUp{0x84, true};
constexpr KeyEvent CtrlA{0x01, false};
constexpr KeyEvent Backspace{0x08, false};
constexpr KeyEvent Tab{0x09, false};
constexpr KeyEvent Enter{0x0D, false};
constexpr KeyEvent CtrlO{0x0F, false};
constexpr KeyEvent CtrlP{0x10, false};
constexpr KeyEvent CtrlX{0x18, false};
constexpr KeyEvent CtrlY{0x19, false};
constexpr KeyEvent Esc{0x1B, false};
constexpr KeyEvent Space{0x20, false};
}  // namespace keys

}  // namespace ui
