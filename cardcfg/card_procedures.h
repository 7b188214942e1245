// card_procedures.h -- the card-specific mode-set, mode-restore and bank procedures.
//
// The card table points to these. Each writes exactly its chip's register
// values through the ports (platform/ports.h) and the video BIOS (int 10h,
// platform/interrupts.h); none keeps state of the graphics library.
//
// Set-mode procedures take the mode row and return true when the card is in
// the mode. Every one first saves the BIOS mode and page (int 10h AH = 0Fh)
// in SavedBiosMode / SavedBiosPage; the restore procedures put them back.
// "As SetModeBios" below means: AH = 00h with AL = modeNumber, then true when
// AH = 0Fh reads the same mode back.
//
// Bank procedures take the 64 KiB bank number. The graphics library keeps
// CurrentBank and calls them only on a change; SelectBankVideoSeven also keeps
// a cache of its own (VideoSevenBank).
#pragma once

#include <cstdint>
#include <string_view>

#include "cardcfg/mode_record.h"

extern uint8_t SavedBiosMode;    // BIOS video mode found by the last set-mode procedure
extern uint8_t SavedBiosPage;    // display page found with it
extern uint16_t BankStep;        // VESA: 64 / window granularity in KiB (set by SetModeVesa)
extern uint16_t VideoSevenBank;  // SelectBankVideoSeven's cache, FFh at start (no bank)

// Int 10h AH = 0Fh into SavedBiosMode (AL) and SavedBiosPage (BH).
void SaveBiosMode();

// AH = 00h, AL = modeNumber; true when AH = 0Fh reads modeNumber back.
bool SetModeBios(const ModeRecord& mode);
// AX = 6F05h, BL = modeNumber; sequencer 06h := EAh (extensions on). Always true.
bool SetModeVideoSeven(const ModeRecord& mode);
// SetModeBios, then sequencer index 0Bh := 00h and one read of 3C5h (the
// chip's new mode-control bank); the SetModeBios result.
bool SetModeTrident(const ModeRecord& mode);
// BIOS modes 0Dh, 0Eh, 10h..13h as SetModeBios; others through the VESA BIOS:
// 4F01h (fails on no answer or unsupported), BankStep from the granularity
// (0 counts as 1), 4F02h (true on 004Fh), then bank 0 in both windows.
bool SetModeVesa(const ModeRecord& mode);
// 15 bits: AX = 10F0h, BL = mode; 24 bits: AX = 10E0h, BL = mode, and on
// success all 16 banks (port 3CDh := bank) of the A000h window are cleared;
// true when AX = 0010h. Other depths as SetModeBios.
bool SetModeSpeedStar24(const ModeRecord& mode);
// 15 bits: AX = 10F0h, BL = mode, true when AX = 0010h (the HiColor BIOS's
// call: the same numbers through AH = 00h are the chip's 256-colour modes);
// else as SetModeBios.
bool SetModeEt4000HiColor(const ModeRecord& mode);
// 15 and 24 bits: AX = 10F0h, BL = mode, true when AX = 0010h; else as SetModeBios.
bool SetModeGenoa24(const ModeRecord& mode);
// 15 bits: AX = 10F0h, BL = mode. 24 bits: AX = 10F0h, BH = mode, BL = FFh, and
// on success the line offset is widened for 2048-byte lines (3BFh, mode
// control 3D8h/3B8h, CRTC 13h and 3Fh). True when AX = 0010h; else as SetModeBios.
bool SetModeMegaEva(const ModeRecord& mode);
// 15/16 bits: AX = 10F0h, BL = mode (true when AX = 0010h), then AX = 10F2h with
// BL = 0 (15) or 2 (16). 24 bits: AX = 10F0h, BH = mode, BL = FFh. Else as SetModeBios.
bool SetModeDynamite(const ModeRecord& mode);

// AH = 00h with SavedBiosMode, then AH = 05h with SavedBiosPage.
void RestoreModeBios();
// Sequencer 06h := AEh (extensions off), then RestoreModeBios.
void RestoreModeVideoSeven();

void SelectBankNone(uint16_t bank);        // nothing
void SelectBankEt3000(uint16_t bank);      // 3CDh := bank | bank << 3 | 40h
void SelectBankEt4000(uint16_t bank);      // 3CDh := bank | bank << 4
void SelectBankW32(uint16_t bank);         // 3CDh := (bank & 0Fh) × 11h; 3CBh high bits
void SelectBankTrident(uint16_t bank);     // sequencer 0Eh := bank ^ 2
void SelectBankParadise(uint16_t bank);    // graphics controller 0Fh := 05h, 09h := bank << 4
void SelectBankOak(uint16_t bank);         // 3DFh := (bank & 0Fh) | bank << 4
void SelectBankAti(uint16_t bank);         // extended register B2h bits 1-4 := bank
void SelectBankVideoSeven(uint16_t bank);  // sequencer F9h, misc output bit 5, sequencer F6h
void SelectBankVesa(uint16_t bank);        // 4F05h, windows A and B, DX = bank × BankStep

// Writes `text` at the cursor through the BIOS teletype (int 10h AH = 0Eh,
// BL = attribute 7), without a line end.
void BiosWriteText(std::string_view text);
