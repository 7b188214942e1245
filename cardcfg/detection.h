// detection.h -- start-up card detection: the VESA probe and the chip tests.
//
// Both programs call TakeNoVesaSwitch first thing after PlatformStart (before
// any other command-line parsing), then DetectCard once. With the VESA probe
// on, DetectCard asks for a VESA BIOS; when one answers, the VESA card (9)
// becomes current and its mode list gets the modes the BIOS reports (rows 9..36,
// at most 28). A warning line stays on the text screen while the BIOS is
// queried and is erased afterwards. With /NoVESA the chip tests run instead.
//
// VESA blocks are 512 bytes (VesaBufferSize). Controller block (4F00h):
// signature "VESA" at 0, far pointer (offset, segment) to the mode-number list
// at 14, the list ended by FFFFh. Mode block (4F01h): attributes word at 0
// (bit 0 supported, bit 1 extended information, bit 4 graphics), granularity
// in KiB at 4, window A segment at 8, bytes per scan line at 16, x and y
// resolution at 18 and 20, planes at 24, bits per pixel at 25.
#pragma once

#include <cstdint>

#include "platform/machine/interrupts.h"

inline constexpr int VesaBufferSize = 512;

// False after TakeNoVesaSwitch found "/NoVESA" (the probe is skipped).
extern bool VesaProbeEnabled;

// Removes every argument equal to "/NoVESA" or "-NoVESA" (any case) from the
// command line (platform RemoveParam) and turns the VESA probe off when there
// was one. Call at start-up before any other parsing.
void TakeNoVesaSwitch();

// The start-up detection. VESA probe on: VesaDetect; on success SelectCard(9),
// the warning "Wenn Ihr Rechner hängt, starten Sie bitte mit Parameter
// /NoVESA" through BiosWriteText, EnumerateVesaModes, then 63 × (BS, blank,
// BS); a real-mode stack created by the detection is freed again. No VESA BIOS:
// nothing selected, CurrentCardIndex stays as it is (0 at start). Probe off:
// index 4 when AtiSignaturePresent, else 3 when VideoSevenPresent (index only,
// the card is not selected), else SelectCard(0).
void DetectCard();

// 4F00h into `info`; true when AX = 004Fh and `info` starts with "VESA".
// False also when no conventional memory is left for the buffer.
bool VesaDetect(uint8_t (&info)[VesaBufferSize]);
// 4F01h for `mode` into `info`; true when AX = 004Fh and attribute bit 0 is set.
bool VesaGetModeInfo(uint16_t mode, uint8_t (&info)[VesaBufferSize]);
// Fills the VESA card's rows from 9 on from the mode list of controller block
// `info` and sets its modeCount (also in CurrentCard when it is current).
// Standard numbers take their geometry from a built-in table; other numbers
// need graphics, extended information, one plane and 1, 8, 15, 16 or 24 bits,
// and are dropped when an earlier row has their size and depth.
void EnumerateVesaModes(const uint8_t (&info)[VesaBufferSize]);

// The system's real-mode call for services that exchange a buffer: ES:DI
// points to a 512-byte block of conventional memory, allocated for the call
// and freed after it, filled from `buffer` before and copied back after. In
// protected mode the call goes through the extender's real-mode interrupt
// (platform RealModeInterrupt) on a 2048-byte real-mode stack (allocated on
// first use, SP = 2046, kept); in real mode (grafconf) it is a plain Interrupt.
// False when the buffer or the stack cannot be had or the call fails.
bool CallRealModeInterrupt(uint8_t number, Registers& regs, uint8_t (&buffer)[VesaBufferSize]);
// Whether the real-mode stack block exists; FreeRealModeStack releases it.
bool RealModeStackAllocated();
void FreeRealModeStack();

// Alternative detection: the ATI BIOS signature ("761295520" at C000h:31h,
// "31" at C000h:40h) and the Video Seven answer (int 10h AX = 6F00h, BX = 0
// returns BX = 5637h).
bool AtiSignaturePresent();
bool VideoSevenPresent();
