#pragma once
// The number input box: asks for a non-negative whole number in the message band.

#include <cstdint>

#include "platform/text.h"
#include "ui/screen.h"

namespace ui {

// Shows the prompt and the value in a field; Enter accepts a valid non-negative number
// (decimal, or hexadecimal after "$"), anything else starts again with the old value; Esc
// keeps the old value.
void inputNumber(Screen& screen, const platform::Text& prompt, std::int32_t& value);

}  // namespace ui
