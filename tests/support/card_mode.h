// card_mode.h -- entering an emulated card's graphics mode, for tests and benchmarks.
//
// `EmulatedCardNames[i]` is the automation name of the card at CardTable
// position i. `UseCard` selects that emulated card (reset to text mode), runs
// the start-up detection and selects the table row; `FindModeRow` looks a mode
// of the current card up by geometry and depth (PhysicalBits: 1, 4, 8, 15, 16
// or 24); `SelectCardMode` makes that row CurrentMode, `EnterCardMode` enters it.
#pragma once

#include <cstdint>
#include <string_view>

#include "cardcfg/card_table.h"

extern const char* const EmulatedCardNames[CardCount];

// CardTable position of the emulated card `name`; -1 when there is none.
int CardIndexOf(std::string_view name);

// False when the card cannot be emulated.
bool UseCard(int cardIndex);

// Row of the current card's list with this geometry and depth; -1 if none.
int FindModeRow(int width, int height, int bits);

// UseCard, then CurrentMode := the row of that geometry and depth; false when there is none.
bool SelectCardMode(int cardIndex, int width, int height, int bits);
bool SelectCardMode(std::string_view card, int width, int height, int bits);

// SelectCardMode, then EnterGraphicsMode(logicalBits).
bool EnterCardMode(int cardIndex, int width, int height, int bits, uint8_t logicalBits);
bool EnterCardMode(std::string_view card, int width, int height, int bits, uint8_t logicalBits);
