// card_table.h -- the 17 supported graphics cards, their modes and procedures.
//
// A card and one of its modes are chosen by position (CardTable index, row of
// its mode list); GRAFCARD.CFG stores exactly these two positions, so the order
// of cards and rows is part of the file format. The VESA card's list (index 9)
// has room for 37 rows: its first 9 are fixed, the rest come from the start-up
// detection (DetectCard, cardcfg/detection.h); its modeCount is 1 until then.
//
// The card procedures (cardcfg/card_procedures.h) write the chip's registers:
// `selectBank` pages a 64 KiB bank into the window, `setMode` switches into a
// mode row (true on success), `restoreMode` returns to the saved BIOS mode and
// page. The graphics library calls them through CurrentCard.
//
// Card index, name, rows: 0 VGA Standard 9, 1 Tseng ET3000 15, 2 Tseng ET4000
// 17, 3 Video Seven 16, 4 ATI 15, 5 Trident 8800 13, 6 Trident 8900 15,
// 7 Paradise 16, 8 OAK 15, 9 VESA kompatibel 1 + detected, 10 SpeedStar 24 23,
// 11 Speedstar 24X 20, 12 ET4000 HiColor 21, 13 Genoa 7900/24 23, 14 MegaEva
// 1024S 23, 15 ATI VGA Won XL 17, 16 Dynamite W32/i 34.
#pragma once

#include <cstdint>
#include <string_view>

#include "cardcfg/mode_record.h"

struct CardRecord {
    std::string_view name;   // at most 20 characters, code page 437
    uint16_t modeCount = 0;  // valid rows in modes
    ModeRecord* modes = nullptr;
    void (*selectBank)(uint16_t bank) = nullptr;
    bool (*setMode)(const ModeRecord& mode) = nullptr;
    void (*restoreMode)() = nullptr;
    uint8_t planarLevel = 3;  // 2 or 3 enables the planar fast path in 16-colour modes
};

inline constexpr int CardCount = 17;
inline constexpr int VesaCardIndex = 9;
inline constexpr int VesaModeRows = 37;
inline constexpr int VesaFixedRows = 9;  // rows of the VESA list before the detected ones

extern CardRecord CardTable[CardCount];
extern uint8_t CurrentCardIndex;  // position of the current card in CardTable; 0 at start
extern CardRecord CurrentCard;    // copy of the selected row (set by SelectCard)
extern ModeRecord CurrentMode;    // the mode to enter / in use (a copy of a row)

// Makes card `cardIndex` current: CurrentCardIndex, CurrentCard := its row,
// CurrentMode := its first mode row. An index outside 0..16 writes "Nicht
// unterstützter VGA-Typ!" as a line to standard output and ends the program
// with exit code 1 (an int, so that a 16-bit number read from a file is
// checked as it stands and not cut to a byte first).
void SelectCard(int cardIndex);
