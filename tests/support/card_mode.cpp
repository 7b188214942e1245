// card_mode.cpp -- entering an emulated card's graphics mode, for tests and benchmarks.
#include "support/card_mode.h"

#include <string>

#include "cardcfg/detection.h"
#include "graphics/graphics_mode.h"
#include "platform/machine/video.h"

// Turns a card name or a table index into a selected emulated card, and from there into a mode.
// The calls nest: EnterCardMode runs SelectCardMode, which runs UseCard and then FindModeRow, and
// the first step that fails stops the rest. The state is global: FindModeRow searches whatever
// CurrentCard holds, so a card has to be selected before it is called. The order of the names
// matters, since the same index is also handed to SelectCard.
const char* const EmulatedCardNames[CardCount] = {
    "vga",           "et3000",   "et4000",  "video7",   "ati",         "trident8800",
    "trident8900",   "paradise", "oak",     "vesa",     "speedstar24", "speedstar24x",
    "et4000hicolor", "genoa",    "megaeva", "atiwonxl", "w32"};

int CardIndexOf(std::string_view name) {
    for (int i = 0; i < CardCount; ++i)
        if (name == EmulatedCardNames[i]) return i;
    return -1;
}

bool UseCard(int cardIndex) {
    // The range check must come before the table is indexed; it also turns the -1 that CardIndexOf
    // gives for an unknown name into false.
    if (cardIndex < 0 || cardIndex >= CardCount ||
        !SelectEmulatedCard(EmulatedCardNames[cardIndex]))
        return false;
    DetectCard();
    SelectCard(cardIndex);
    return true;
}

int FindModeRow(int width, int height, int bits) {
    for (int row = 0; row < CurrentCard.modeCount; ++row) {
        const ModeRecord& m = CurrentCard.modes[row];
        if (m.width == width && m.height == height && PhysicalBitsOf(m) == bits) return row;
    }
    return -1;
}

bool SelectCardMode(int cardIndex, int width, int height, int bits) {
    if (!UseCard(cardIndex)) return false;
    const int row = FindModeRow(width, height, bits);
    // By now the card has already been switched; only CurrentMode is left as it was.
    if (row < 0) return false;
    CurrentMode = CurrentCard.modes[row];
    return true;
}

bool SelectCardMode(std::string_view card, int width, int height, int bits) {
    return SelectCardMode(CardIndexOf(card), width, height, bits);
}

bool EnterCardMode(int cardIndex, int width, int height, int bits, uint8_t logicalBits) {
    return SelectCardMode(cardIndex, width, height, bits) && EnterGraphicsMode(logicalBits);
}

bool EnterCardMode(std::string_view card, int width, int height, int bits, uint8_t logicalBits) {
    return EnterCardMode(CardIndexOf(card), width, height, bits, logicalBits);
}
