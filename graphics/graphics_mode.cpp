// graphics_mode.cpp -- EnterGraphicsMode / LeaveGraphicsMode and the memory helpers.
#include "graphics/graphics_mode.h"

#include <cstring>
#include <string>

#include "cardcfg/card_table.h"
#include "graphics/buffered_drawing.h"
#include "graphics/colors.h"
#include "graphics/drivers.h"
#include "graphics/frame_buffer.h"
#include "graphics/graphics_state.h"
#include "graphics/pixel_format.h"
#include "graphics/primitives.h"
#include "graphics/text.h"
#include "platform/dos/console.h"
#include "platform/dos/cp437.h"
#include "platform/dos/heap.h"
#include "platform/host/system.h"
#include "platform/machine/interrupts.h"
#include "platform/machine/memory.h"
#include "platform/machine/ports.h"

namespace {

// 256 source bytes times 8 slots each. FreeBlock needs the same size again, so allocation and
// release share these constants.
constexpr uint16_t UnpackTableSize = 2048;
constexpr uint16_t ConversionTableSize = 4096;

// Sizes of the blocks taken by the last EnterGraphicsMode (for freeing).
uint16_t LineBufferSize = 0;
// Set just before the buffer is allocated, because the size depends on the mode and
// FreeModeBuffers must hand back the same number.
uint16_t PlanarLineBufferSize = 0;

// Exit-chain link: the handler that was newest when ours was linked.
ExitHandler SavedExitProc = nullptr;
// Stays true after LeaveGraphicsMode when a newer handler still leads to ours, so it is kept apart
// from ModeActive.
bool ExitLinked = false;
bool ModeActive = false;

// Fills the bank slot for a card without a selectBank procedure, so that the slot can be called
// without a null test.
void SelectBankNothing(uint16_t) {}

// Takes itself out of the chain before anything else, so the next handler runs after it and
// LeaveGraphicsMode finds nothing left to unlink. ModeActive is tested because the handler can
// still be in the chain after the mode was left.
void GraphicsExitHandler() {
    ExitProc = SavedExitProc;
    ExitLinked = false;
    if (ModeActive) LeaveGraphicsMode();
}

// Spreads each byte into its pixels, the leftmost pixel coming from the highest bits. With bits =
// 4, byte 0xA5 gives perByte = 2 and mask = 15, so slot 0 gets 0xA5 >> 4 = 10 and slot 1 gets 5.
// Each byte owns 8 slots whatever the depth, and the slots not used stay 0 from the memset. bits
// must divide 8, which AllocateModeBuffers checks.
void FillUnpackTable(uint8_t* table, uint8_t bits) {
    int perByte = 8 / bits;
    uint8_t mask = static_cast<uint8_t>((1u << bits) - 1);
    std::memset(table, 0, UnpackTableSize);
    for (int b = 0; b < 256; ++b)
        for (int k = 0; k < perByte; ++k)
            table[b * 8 + k] = static_cast<uint8_t>(b >> (bits * (perByte - 1 - k)) & mask);
}

// The 3-3-2 palette: entry i is the colour of index i.
void Fill332Palette(Rgb* palette) {
    for (uint16_t i = 0; i < 256; ++i) palette[i] = Color332(i);
}

void FillFixedPalette() {
    if (PhysicalBits == 1) {
        HardwarePalette[0] = {0, 0, 0};
        HardwarePalette[1] = {255, 255, 255};
    } else if (PhysicalBits == 4) {
        // Bit 2 of the index is red, bit 1 green and bit 0 blue, so index 5 becomes {255, 0, 255}.
        // Entries 8 to 15 are left as they were.
        for (int i = 0; i < 8; ++i)
            HardwarePalette[i] = {static_cast<uint8_t>(i & 4 ? 255 : 0),
                                  static_cast<uint8_t>(i & 2 ? 255 : 0),
                                  static_cast<uint8_t>(i & 1 ? 255 : 0)};
    } else if (PhysicalBits == 8) {
        Fill332Palette(HardwarePalette);
    }
}

// ES value of a conventional-memory block for the video BIOS.
uint16_t BufferSegmentRegister(uint16_t selector, uint16_t segment) {
    // The BIOS call needs a selector in ES under protected mode and a plain segment otherwise. The
    // program itself reaches the same block through RealAddress with the segment in both cases.
    return ProtectedMode() ? selector : segment;
}

// HardwarePalette := the card's 256 DAC entries (int 10h AX = 1017h), 6 -> 8 bits.
void ReadCardPalette() {
    uint8_t dac[768];
    uint16_t selector = 0, segment = 0;
    // The BIOS writes to ES:DX, so the 768 bytes need a block in conventional memory; 768 / 16 =
    // 48 paragraphs.
    if (AllocateDosBlock(768 / 16, selector, segment)) {
        Registers regs;
        regs.ax = 0x1017, regs.bx = 0, regs.cx = 256, regs.dx = 0;
        regs.es = BufferSegmentRegister(selector, segment);
        Interrupt(0x10, regs);
        CopyFromMemory(dac, RealAddress(segment, 0), sizeof dac);
        FreeDosBlock(selector);
    } else {
        // no conventional memory left: read the DAC through its ports
        OutPort(0x3C7, 0);
        // Writing 0 to port 3C7h starts reading at entry 0. The DAC then moves on by itself after
        // every three reads, so 768 reads deliver all entries in the order red, green, blue.
        for (uint8_t& v : dac) v = InPort(0x3C9);
    }
    // DAC components run from 0 to 63; times 4 they reach 252 at most, not 255.
    for (int i = 0; i < 256; ++i)
        HardwarePalette[i] = {static_cast<uint8_t>(dac[3 * i] * 4),
                              static_cast<uint8_t>(dac[3 * i + 1] * 4),
                              static_cast<uint8_t>(dac[3 * i + 2] * 4)};
}

// The 16 attribute palette registers := 0..15, overscan 0 (int 10h AX = 1002h).
void SetIdentityAttributes() {
    // The BIOS expects 17 bytes at ES:DX: the 16 palette registers, then the overscan colour. Two
    // paragraphs, 32 bytes, hold them.
    uint8_t table[17];
    for (int i = 0; i < 16; ++i) table[i] = static_cast<uint8_t>(i);
    table[16] = 0;
    uint16_t selector = 0, segment = 0;
    if (AllocateDosBlock(2, selector, segment)) {
        CopyToMemory(RealAddress(segment, 0), table, sizeof table);
        Registers regs;
        regs.ax = 0x1002, regs.dx = 0;
        regs.es = BufferSegmentRegister(selector, segment);
        Interrupt(0x10, regs);
        FreeDosBlock(selector);
        return;
    }
    // no conventional memory left: program the attribute controller directly
    InPort(0x3DA);
    // Port 3C0h takes index and value in turn, and the read of 3DAh above resets it to expect an
    // index. Without that read the pairs could be taken the wrong way round.
    for (uint8_t i = 0; i < 16; ++i) OutPort(0x3C0, i), OutPort(0x3C0, i);
    OutPort(0x3C0, 0x11), OutPort(0x3C0, 0);
    // Bit 5 gives the palette back to the display; the screen stays blank while it is clear, as it
    // is during the writes above.
    OutPort(0x3C0, 0x20);
}

// Works on a partly built set too: a buffer that was not allocated is null and FreeBlock passes
// over it. The globals are cleared by hand because FreeBlock clears only the local pointer it is
// given.
void FreeModeBuffers() {
    void* block = PixelUnpackTable;
    FreeBlock(block, UnpackTableSize);
    PixelUnpackTable = nullptr;
    block = PlanarConversionTable;
    FreeBlock(block, ConversionTableSize);
    PlanarConversionTable = nullptr;
    block = PlanarLineBuffer;
    FreeBlock(block, PlanarLineBufferSize);
    PlanarLineBuffer = nullptr;
}

// All four rows have the same size, so LineBufferSize must not change between allocation and this
// call.
void FreeLineBuffers() {
    for (uint8_t*& buffer : LineBuffers) {
        void* block = buffer;
        FreeBlock(block, LineBufferSize);
        buffer = nullptr;
    }
}

// On failure the buffer becomes null, which lets the cleanup in EnterGraphicsMode free whatever
// came before it.
bool Allocate(uint8_t*& buffer, uint16_t size) {
    void* block = nullptr;
    bool ok = AllocateOrFail(block, size);
    buffer = static_cast<uint8_t*>(block);
    return ok;
}

// Steps 2 to 6 of entering a mode: tables and buffers. False: out of memory.
bool AllocateModeBuffers() {
    // Only 1, 2 and 4 logical bits pass: these depths pack whole pixels into a byte, while 3, 5, 6
    // and 7 leave a remainder.
    if (PhysicalBits >= 8 && LogicalBits < 8 && LogicalBits > 0 && 8 % LogicalBits == 0) {
        if (!Allocate(PixelUnpackTable, UnpackTableSize)) return false;
        FillUnpackTable(PixelUnpackTable, LogicalBits);
    }

    // frame-buffer selector by memoryKind
    switch (CurrentMode.memoryKind) {
        case 0:
            break;
        case 1:
            CurrentMode.frameSelector = SelectorA000;
            break;
        case 2:
            CurrentMode.frameSelector = SelectorB000;
            break;
        case 3:
            CurrentMode.frameSelector = SelectorB800;
            break;
        default:
            WriteStdoutLn("Unbekanntes Videosegment."_cp437);
            Halt(1);
    }
    // Must follow the switch, which has just chosen the selector. With memoryKind 0 there is no
    // selector and FrameWindowLinear keeps its value.
    if (CurrentMode.memoryKind != 0) FrameWindowLinear = SelectorBase(CurrentMode.frameSelector);

    // 4 bits give 15 and 1 bit gives 1. From 8 bits on the limit is 255, since the palettes have
    // 256 entries.
    MaxPhysicalIndex = PhysicalBits < 8 ? static_cast<uint16_t>((1u << PhysicalBits) - 1) : 255;
    MaxLogicalIndex = LogicalBits <= 8 ? static_cast<uint16_t>((1u << LogicalBits) - 1) : 255;

    bool direct = CurrentMode.memoryKind != 0;
    if (PhysicalBits == 1 && direct) Drivers.SelectPlane = SelectPlaneDirect;
    if (PhysicalBits == 4) {
        if (direct) {
            Drivers.SelectPlane = SelectPlaneDirect;
            void* table = nullptr;
            if (!AllocateOrFail(table, ConversionTableSize)) return false;
            PlanarConversionTable = static_cast<uint32_t*>(table);
            FillPlanarConversionTable(PlanarConversionTable);
        }
        // Direct modes need room for all four planes of a line, others for one: at 80 bytes a line
        // that is 4 * 80 + 20 = 340 or 80 + 20 = 100 bytes.
        uint32_t size = (direct ? PhysicalBits : 1u) * CurrentMode.bytesPerLine + 20u;
        // Allocate takes a 16-bit size, so a larger value would be cut short by the cast and yield
        // a block that is too small.
        if (size > 0xFFFF) {
            LastErrorText = "Nicht genügend Speicher"_cp437;
            return false;
        }
        PlanarLineBufferSize = static_cast<uint16_t>(size);
        if (!Allocate(PlanarLineBuffer, PlanarLineBufferSize)) return false;
    }

    Drivers.SelectBankProc = CurrentCard.selectBank ? CurrentCard.selectBank : SelectBankNothing;
    // One pattern row covers all planes of a screen line: 80 bytes times 4 planes makes 320. The
    // product is formed in 32 bits so that the range test below sees its true value.
    uint32_t rowSize = static_cast<uint32_t>(CurrentMode.bytesPerLine) * CurrentMode.planes;
    if (rowSize == 0 || rowSize > 0xFFFF) {
        LastErrorText = "Nicht genügend Speicher"_cp437;
        return false;
    }
    LineBufferSize = static_cast<uint16_t>(rowSize);
    for (uint8_t*& buffer : LineBuffers)
        if (!Allocate(buffer, LineBufferSize)) return false;
    return true;
}

// Runs before setMode, while the text screen is still up. The colour count is 2 to the power
// PhysicalBits, for example 16777216 at 24 bits.
void Announce() {
    std::string line = "Graphikmodus ";
    line += std::to_string(CurrentMode.modeNumber) + " (" + std::to_string(CurrentMode.width) +
            "x" + std::to_string(CurrentMode.height) + "x" + std::to_string(1ull << PhysicalBits) +
            ") " + "wird gesetzt...";
    WriteStdoutLn(line);
    WriteLineHook("Wenn Sie jetzt Text sehen, beherrscht"_cp437);
    WriteLineHook("Ihre Grafikkarte diesen Modus nicht!"_cp437);
}

}  // namespace

// Memory comes first and the card second: AllocateModeBuffers takes everything before setMode
// runs, so running out of memory leaves the screen untouched. Palette, drivers and pattern rows
// follow once the mode is set. PhysicalBits and LogicalBits must be set before the allocation,
// which sizes its tables by them.
bool EnterGraphicsMode(uint8_t logicalBits) {
    LineWidth = 1;
    PhysicalBits = static_cast<uint8_t>(PhysicalBitsOf(CurrentMode));
    LogicalBits = logicalBits;
    // Reset before AllocateModeBuffers, which replaces it for 1-bit and 4-bit modes with a frame
    // window.
    Drivers.SelectPlane = SelectPlaneNone;

    if (!AllocateModeBuffers()) {
        FreeModeBuffers();
        FreeLineBuffers();
        return false;
    }

    if (CurrentMode.memoryKind != 0) Announce();

    // A card without a setMode procedure counts as a failure, the same as one that reports false.
    bool set = CurrentCard.setMode && CurrentCard.setMode(CurrentMode);
    if (!set) {
        LastErrorText = "Videomodus konnte nicht gesetzt werden"_cp437;
        FreeModeBuffers();
        FreeLineBuffers();
        return false;
    }

    // A caller with 24-bit colours on an 8-bit mode gets dithering, so the card needs a known
    // palette: the fixed one filled here goes to SetPalette further down.
    DitherActive = PhysicalBits < LogicalBits;
    if (DitherActive) FillFixedPalette();
    Fill332Palette(LogicalPalette);

    AspectX = CurrentMode.aspectX;
    AspectY = CurrentMode.aspectY;
    MaxX = static_cast<int16_t>(CurrentMode.width - 1);
    MaxY = static_cast<int16_t>(CurrentMode.height - 1);
    SelectDefaultFont();
    SetTextAlign(0, 2);
    SetWindow(0, 0, MaxX, MaxY, 1);
    CurrentX = 0, CurrentY = 0;
    Buffered = false;

    InstallDirectDrivers();
    PlanarFastPath =
        (CurrentCard.planarLevel == 2 || CurrentCard.planarLevel == 3) && PhysicalBits == 4;

    // At equal depths the caller's indices are the card's own, so its palette is read back rather
    // than replaced.
    if (LogicalBits == PhysicalBits && PhysicalBits <= 8) {
        if (CurrentMode.memoryKind != 0) ReadCardPalette();
    } else if (PhysicalBits <= 8) {
        SetPalette(HardwarePalette);
    } else {
        // Above 8 bits, PutIndexDirect and GetIndexDirect translate indices through
        // HardwarePalette, so it takes over the 3-3-2 colours.
        std::memcpy(HardwarePalette, LogicalPalette, sizeof HardwarePalette);
    }

    SetDrawColor(ColorWhite);
    RebuildPatternRows();  // the LineBuffers are new: whatever PatternColor says, build them
    // The recorded bank and the one selected on the card must agree, so both are set to 0
    // together.
    CurrentBank = 0;
    Drivers.SelectBankProc(0);
    // Linking a second time while a newer handler still leads to ours would save that handler as
    // our successor, and the chain would run in a circle.
    if (!ExitLinked) {
        SavedExitProc = ExitProc;
        ExitProc = GraphicsExitHandler;
        ExitLinked = true;
    }
    ModeActive = true;
    if (PhysicalBits == 1) Drivers.SelectPlane(0);
    if ((PhysicalBits == 1 || PhysicalBits == 4) && CurrentMode.memoryKind != 0)
        SetIdentityAttributes();
    return true;
}

// FreeModeBuffers meets the unpack table already null and skips it. The line buffers go last,
// after the text mode is back.
void LeaveGraphicsMode() {
    void* block = PixelUnpackTable;
    FreeBlock(block, UnpackTableSize);
    PixelUnpackTable = nullptr;
    // Runs while the planar buffers and the pattern rows are still allocated, and before the card
    // leaves the mode.
    if (Buffered) StopBufferedDrawing();
    FreeModeBuffers();
    if (CurrentCard.restoreMode) CurrentCard.restoreMode();
    FreeLineBuffers();
    ModeActive = false;
    // unlink; when a newer handler was linked after ours, ours stays in the
    // chain and only passes on when it runs
    if (ExitLinked && ExitProc == GraphicsExitHandler) {
        ExitProc = SavedExitProc;
        ExitLinked = false;
    }
}

void GetAspectRatio(uint16_t& xAspect, uint16_t& yAspect) {
    xAspect = static_cast<uint16_t>(AspectX);
    yAspect = static_cast<uint16_t>(AspectY);
}

// The largest free block is checked before the heap is asked. The old value of block is
// overwritten in either case, so it must not own memory. LastErrorText changes only on failure.
bool AllocateOrFail(void*& block, uint16_t size) {
    block = HeapMaxAvail() >= size ? HeapAllocate(size) : nullptr;
    if (block) return true;
    LastErrorText = "Nicht genügend Speicher"_cp437;
    return false;
}

void FreeBlock(void*& block, uint16_t size) {
    if (!block) return;
    HeapFree(block, size);
    block = nullptr;
}

// Both helpers keep the outcome of the 386 routines (aligned 32-bit
// transfers, backwards copy for overlapping ranges); the C library does the
// same work at least as fast.
void FillBytes(void* dest, uint16_t count, uint8_t value) {
    std::memset(dest, value, count);
}

void MoveBytes(const void* source, void* dest, uint16_t count) {
    // The source comes first in this function but second in memmove.
    std::memmove(dest, source, count);
}

void BiosWriteLine(std::string_view line) {
    auto teletype = [](uint8_t c) {
        Registers regs;
        // AH = 0Eh selects the function and AL carries the character: 'A' (41h) gives 0E41h.
        regs.ax = static_cast<uint16_t>(0x0E00 | c);
        regs.bx = 0x0007;
        Interrupt(0x10, regs);
    };
    // Through uint8_t, because a code page 437 character above 127 may be negative as a char, and
    // its sign bits would overwrite AH.
    for (char c : line) teletype(static_cast<uint8_t>(c));
    teletype('\r');
    teletype('\n');
}
