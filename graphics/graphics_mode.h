// graphics_mode.h -- entering and leaving graphics modes; memory helpers.
//
// EnterGraphicsMode switches the card into CurrentMode (cardcfg/card_table.h)
// through the current card's setMode procedure and prepares everything the
// drawing operations need: the state of graphics_state.h, the driver table,
// the pattern rows, the palette, the default font and the clip window. It
// announces the mode on the text screen first, so a card that ignores the mode
// leaves a readable explanation. LeaveGraphicsMode undoes it; it is also linked
// into the exit-handler chain (platform/system.h) while a mode is active.
//
// Return convention: bool results, false with LastErrorText set (code page 437).
#pragma once

#include <cstdint>
#include <string_view>

// Switches into CurrentMode; callers give colours in `logicalBits` bits (the
// viewer: 24). False: "Nicht genügend Speicher" or "Videomodus konnte nicht
// gesetzt werden" in LastErrorText, nothing of the mode kept, the card in text
// mode. A mode whose memoryKind is not 0..3 ends the program with
// "Unbekanntes Videosegment." (exit code 1).
bool EnterGraphicsMode(uint8_t logicalBits);
// Back to the BIOS mode found before; frees every mode buffer, ends buffered
// drawing, unlinks the exit handler. Call only in graphics mode.
void LeaveGraphicsMode();
// AspectX, AspectY of the mode (10000 = square).
void GetAspectRatio(uint16_t& xAspect, uint16_t& yAspect);

// Allocates `size` bytes from the program heap (platform/heap.h) when the
// largest free block is at least that large; else block := nullptr,
// LastErrorText := "Nicht genügend Speicher", false.
bool AllocateOrFail(void*& block, uint16_t size);
// Frees a block of AllocateOrFail (same size) and sets it to nullptr; a null
// block is left alone.
void FreeBlock(void*& block, uint16_t size);

// Fills `count` bytes at dest with value (aligned 32-bit stores on a 386).
void FillBytes(void* dest, uint16_t count, uint8_t value);
// Copies `count` bytes; overlapping ranges are copied correctly.
void MoveBytes(const void* source, void* dest, uint16_t count);

// The default WriteLineHook: each character through the BIOS teletype
// (int 10h, AH = 0Eh, attribute 7), then CR and LF.
void BiosWriteLine(std::string_view line);
