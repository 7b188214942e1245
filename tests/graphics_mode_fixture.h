// graphics_mode_fixture.h -- entering a card's mode on the emulated PC for graphics tests.
//
// `EmulatedCardNames[i]` is the automation name of the card at CardTable
// position i. `UseCard` selects that emulated card (reset to text mode), runs
// the start-up detection and selects the table row; `FindModeRow` looks a mode
// up by geometry; `GraphicsModeTest` leaves graphics mode on tear-down.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "cardcfg/card_table.h"
#include "cardcfg/detection.h"
#include "graphics/graphics_mode.h"
#include "graphics/graphics_state.h"
#include "platform/video.h"

inline const char* const EmulatedCardNames[CardCount] = {
    "vga",     "et3000",      "et4000",       "video7",        "ati",   "trident8800",
    "trident8900", "paradise", "oak",         "vesa",          "speedstar24", "speedstar24x",
    "et4000hicolor", "genoa",  "megaeva",     "atiwonxl",      "w32"};

// The emulated card of table position `cardIndex`, detected and selected.
inline void UseCard(int cardIndex) {
    ASSERT_TRUE(SelectEmulatedCard(EmulatedCardNames[cardIndex]));
    DetectCard();
    SelectCard(cardIndex);
}

// Row of the current card's list with this geometry and colour count; -1 if none.
inline int FindModeRow(int width, int height, uint32_t colours) {
    for (int row = 0; row < CurrentCard.modeCount; ++row) {
        const ModeRecord& m = CurrentCard.modes[row];
        if (m.width == width && m.height == height && (1u << PhysicalBitsOf(m)) == colours) return row;
    }
    return -1;
}

// Selects card and row and enters the mode.
inline bool EnterCardMode(int cardIndex, int row, uint8_t logicalBits) {
    UseCard(cardIndex);
    if (row < 0 || row >= CurrentCard.modeCount) return false;
    CurrentMode = CurrentCard.modes[row];
    return EnterGraphicsMode(logicalBits);
}

class GraphicsModeTest : public ::testing::Test {
protected:
    void TearDown() override {
        if (entered) LeaveGraphicsMode();
    }
    // Enters the card's mode of this geometry; fails the test when it cannot.
    void Enter(int cardIndex, int width, int height, uint32_t colours, uint8_t logicalBits) {
        UseCard(cardIndex);
        int row = FindModeRow(width, height, colours);
        ASSERT_GE(row, 0) << "no " << width << "x" << height << "x" << colours << " row";
        CurrentMode = CurrentCard.modes[row];
        entered = EnterGraphicsMode(logicalBits);
        ASSERT_TRUE(entered) << LastErrorText;
    }
    bool entered = false;
};
