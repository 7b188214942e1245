// memory.h -- the emulated PC's memory: conventional memory, selectors, DOS blocks.
//
// Linear addresses 0..10FFEFh. Conventional memory 0..9FFFFh is plain RAM (the
// BIOS data area at 400h, the DOS blocks above the program). A0000h..BFFFFh is
// the video card's window (planar modes go through the VGA graphics controller
// and its latches; banked modes show the 64 KiB of video memory the card's bank
// registers select). C0000h.. holds the video BIOS ROM (read-only: the VESA mode
// list, the ATI signature of the `ati` and `atiwonxl` cards).
//
// The video ROM is 32 KiB, seen at C000h and again at C800h: 55h AAh at
// C000h:0000h, the ATI signature "761295520" at C000h:0031h and "31" at
// C000h:0040h (ATI cards only), the VESA mode list at C000h:0200h (`vesa`).
// DOS blocks come from segments 2000h..9FFFh, first fit. Allocated selectors
// are descriptor entries other than the four predefined ones.
//
// A selector is a descriptor with a linear base and a limit; a far pointer is a
// selector (or, in real mode, a segment) and an offset. Access beyond a
// selector's limit ends the program with "Allgemeiner Schutzfehler" and exit
// code 216, as the extender's fault handler would.
#pragma once

#include <cstddef>
#include <cstdint>

// BIOS data area (segment 40h): offsets of the words the programs use.
inline constexpr uint16_t BiosDataSegment = 0x0040;
inline constexpr uint16_t BiosKbdHead = 0x1A;  // next keystroke to read
inline constexpr uint16_t BiosKbdTail = 0x1C;  // next free place
inline constexpr uint16_t BiosKbdBufferStart = 0x1E;
inline constexpr uint16_t BiosKbdBufferEnd = 0x3E;  // one past the last word
inline constexpr uint16_t BiosVideoMode = 0x49;     // byte: current BIOS video mode

// Predefined selectors of the extender (also usable in real mode as segments:
// a real-mode program passes the segment value itself).
extern const uint16_t SelectorA000;
extern const uint16_t SelectorB000;
extern const uint16_t SelectorB800;
extern const uint16_t Selector0040;  // the BIOS data area

struct FarPtr {
    uint16_t selector = 0;  // selector, or a segment in real mode
    uint16_t offset = 0;
};

// Linear address of a far pointer for an access of `count` bytes: checks the
// limit (fault, see above). In real mode the selector is a segment (× 16).
uint32_t LinearAddress(FarPtr p, uint32_t count = 1);
inline uint32_t RealAddress(uint16_t segment, uint16_t offset) {
    return segment * 16u + offset;
}

// Access at linear addresses, byte by byte as the CPU would (video window
// writes pass through the card). Words are little-endian.
uint8_t ReadByte(uint32_t linear);
void WriteByte(uint32_t linear, uint8_t value);
uint16_t ReadWord(uint32_t linear);
void WriteWord(uint32_t linear, uint16_t value);

// Block transfers with the same outcome as byte loops, done fast where the
// range is plain memory or a packed-pixel window (no per-byte dispatch).
void FillMemory(uint32_t linear, uint32_t count, uint8_t value);
void CopyToMemory(uint32_t linear, const void* source, uint32_t count);
void CopyFromMemory(void* dest, uint32_t linear, uint32_t count);
void MoveMemory(uint32_t source, uint32_t dest, uint32_t count);  // overlap-safe

// Far-pointer shorthands (limit-checked).
inline uint8_t FarRead8(FarPtr p) {
    return ReadByte(LinearAddress(p, 1));
}
inline void FarWrite8(FarPtr p, uint8_t v) {
    WriteByte(LinearAddress(p, 1), v);
}
inline uint16_t FarRead16(FarPtr p) {
    return ReadWord(LinearAddress(p, 2));
}
inline void FarWrite16(FarPtr p, uint16_t v) {
    WriteWord(LinearAddress(p, 2), v);
}

// Host pointer to `count` bytes of plain RAM at a linear address (conventional
// memory only; never the video window); nullptr when the range is not RAM.
uint8_t* HostPointer(uint32_t linear, uint32_t count);

// Host pointer to `count` bytes of the video window at `linear` while the card
// shows a packed-pixel mode (writing: the write bank, else the read bank).
// Valid until the next port write or mode set; nullptr in planar and text
// modes and outside the window.
uint8_t* VideoWindowPointer(uint32_t linear, uint32_t count, bool write);

// Moves on at every port write, video BIOS call, mode set, bank change and
// presented picture: a pointer VideoWindowPointer gave for writing stays valid,
// and its writes reach the next picture, while the epoch is the same.
extern uint32_t VideoWindowEpoch;

// Selectors (DPMI 0000h/0001h/0007h/0008h): allocate one (base 0, limit 0),
// set base and limit, free. Allocation fails (returns 0) when the table is full.
uint16_t AllocateSelector();
bool SetSelectorBase(uint16_t selector, uint32_t base);
bool SetSelectorLimit(uint16_t selector, uint32_t limit);  // highest valid offset
bool FreeSelector(uint16_t selector);
uint32_t SelectorBase(uint16_t selector);

// DOS memory blocks (DPMI 0100h/0101h): `paragraphs` × 16 bytes of conventional
// memory; gives a selector over it and its real-mode segment. False when
// conventional memory is exhausted.
bool AllocateDosBlock(uint16_t paragraphs, uint16_t& selector, uint16_t& segment);
bool FreeDosBlock(uint16_t selector);
