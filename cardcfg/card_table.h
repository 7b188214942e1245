// card_table.h -- the 17 supported graphics cards, their modes and procedures.
//
// A card and one of its modes are chosen by position (CardTable index, row of
// its mode list); GRAFCARD.CFG stores exactly these two positions, so the order
// of cards and rows is part of the file format. The VESA card's list (index 9)
// has room for 37 rows: its first 9 are fixed, the rest come from the start-up
// detection (DetectCard).
//
// The card procedures write the chip's registers: `selectBank` pages a 64 KiB
// bank into the window, `setMode` switches into a mode row (true on success),
// `restoreMode` returns to the saved BIOS mode and page.
#pragma once

#include <cstdint>
#include <string_view>

#include "cardcfg/mode_record.h"

struct CardRecord {
    std::string_view name;    // at most 20 characters, code page 437
    uint16_t modeCount = 0;   // valid rows in modes
    ModeRecord* modes = nullptr;
    void (*selectBank)(uint16_t bank) = nullptr;
    bool (*setMode)(const ModeRecord& mode) = nullptr;
    void (*restoreMode)() = nullptr;
    uint8_t planarLevel = 3;  // 2 or 3 enables the planar fast path in 16-colour modes
};

inline constexpr int CardCount = 17;
inline constexpr int VesaCardIndex = 9;
inline constexpr int VesaModeRows = 37;

extern CardRecord CardTable[CardCount];
extern uint8_t CurrentCardIndex;  // position of the current card in CardTable
extern CardRecord CurrentCard;    // copy of the selected row
extern ModeRecord CurrentMode;    // the mode to enter / in use (a copy of a row)
