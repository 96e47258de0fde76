#include "ui/sound.h"

#include "platform/console.h"

namespace ui {

void beep() {
    constexpr int StartBound = 325;
    constexpr int Rise = 500;
    constexpr int LowestAudible = 19;  // the PC's timer cannot make lower tones
    int start = platform::randomBelow(StartBound);
    platform::toneOff();
    for (int hertz = start; hertz <= start + Rise; ++hertz) {
        if (hertz >= LowestAudible) platform::toneOn(hertz);
    }
    platform::toneOff();
}

}  // namespace ui
