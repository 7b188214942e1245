// key_words.h -- the keystroke words of the keys without a character, as the
// window and the web page hand them to the BIOS ring: plain, with Shift, with
// Ctrl, with Alt (0: as plain). Each backend maps its own key codes to these.
#pragma once

#include <cstdint>

struct KeyWords {
    uint16_t plain, shift, ctrl, alt;

    // The word with the modifiers held (Alt before Ctrl before Shift).
    uint16_t With(bool shiftHeld, bool ctrlHeld, bool altHeld) const {
        const uint16_t word = altHeld ? alt : ctrlHeld ? ctrl : shiftHeld ? shift : 0;
        return word ? word : plain;
    }
};

namespace Keys {
inline constexpr KeyWords Up{0x4800, 0, 0x8D00, 0}, Down{0x5000, 0, 0x9100, 0},
    Left{0x4B00, 0, 0x7300, 0}, Right{0x4D00, 0, 0x7400, 0}, Home{0x4700, 0, 0x7700, 0},
    End{0x4F00, 0, 0x7500, 0}, PageUp{0x4900, 0, 0x8400, 0}, PageDown{0x5100, 0, 0x7600, 0},
    Insert{0x5200, 0, 0x9200, 0}, Delete{0x5300, 0, 0x9300, 0}, Enter{0x1C0D, 0, 0x1C0A, 0},
    Escape{0x011B, 0, 0, 0}, Tab{0x0F09, 0x0F00, 0x9400, 0}, Backspace{0x0E08, 0, 0x0E7F, 0},
    F1{0x3B00, 0x5400, 0x5E00, 0x6800}, F2{0x3C00, 0x5500, 0x5F00, 0x6900},
    F3{0x3D00, 0x5600, 0x6000, 0x6A00}, F4{0x3E00, 0x5700, 0x6100, 0x6B00},
    F5{0x3F00, 0x5800, 0x6200, 0x6C00}, F6{0x4000, 0x5900, 0x6300, 0x6D00},
    F7{0x4100, 0x5A00, 0x6400, 0x6E00}, F8{0x4200, 0x5B00, 0x6500, 0x6F00},
    F9{0x4300, 0x5C00, 0x6600, 0x7000}, F10{0x4400, 0x5D00, 0x6700, 0x7100},
    F11{0x8500, 0x8700, 0x8900, 0x8B00}, F12{0x8600, 0x8800, 0x8A00, 0x8C00};
}  // namespace Keys
