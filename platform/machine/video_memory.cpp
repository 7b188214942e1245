// video_memory.cpp -- the card's 16 MiB and the CPU windows onto it (A000h, B000h, B800h).
#include <cstring>

#include "platform/machine/video.h"
#include "platform/machine/video_card.h"

namespace {

// Backs every CPU window with one array. An address is first turned into a window offset, then the
// mode decides: text goes straight to the array, packed modes add the read or write bank base, and
// planar modes pass a plane address to PlanarRead, PlanarWrite or PlanarFill. The run and fill
// functions serve whole blocks and refuse those that do not fit.
uint8_t Memory[VideoMemorySize];

constexpr uint32_t GraphicsWindow = 0xA0000;
constexpr uint32_t GraphicsWindowSize = 0x10000;
constexpr uint32_t TextWindowSize = 0x8000;

uint32_t TextWindow() {
    return Card.modeNumber == 7 ? 0xB0000 : 0xB8000;
}

// Offset into the text window, or -1 when `linear` lies outside it.
int64_t TextOffset(uint32_t linear) {
    uint32_t start = TextWindow();
    if (linear < start || linear >= start + TextWindowSize) return -1;
    return linear - start;
}

// The signed 64-bit result leaves -1 free to mean outside the window.
int64_t GraphicsOffset(uint32_t linear) {
    if (linear < GraphicsWindow || linear >= GraphicsWindow + GraphicsWindowSize) return -1;
    return linear - GraphicsWindow;
}

}  // namespace

VgaRegisters Vga;
CardState Card;
bool ScreenChanged = true;
uint32_t VideoWindowEpoch = 0;

uint8_t* VideoMemory() {
    return Memory;
}

bool VideoWindowPlanar() {
    return Card.kind == FrameKind::Planar;
}

uint8_t VideoWindowRead(uint32_t linear) {
    if (Card.kind == FrameKind::Text) {
        int64_t off = TextOffset(linear);
        // Addresses outside the active window read as FFh.
        return off < 0 ? 0xFF : Memory[off];
    }
    int64_t off = GraphicsOffset(linear);
    if (off < 0) return 0xFF;
    if (Card.kind == FrameKind::Planar)
        return PlanarRead(Memory, (Card.readBase + off) & (PlaneSize - 1));
    // The size is a power of two, so the mask wraps an access past the end to offset 0.
    return Memory[(Card.readBase + off) & (VideoMemorySize - 1)];
}

void VideoWindowWrite(uint32_t linear, uint8_t value) {
    ScreenChanged = true;
    // the common case first: a pixel byte of a packed mode
    if (Card.kind == FrameKind::Packed && linear - GraphicsWindow < GraphicsWindowSize) {
        // The unsigned subtraction in the test turns addresses below A0000h into huge values, so
        // one comparison checks both ends.
        Memory[(Card.writeBase + (linear - GraphicsWindow)) & (VideoMemorySize - 1)] = value;
        return;
    }
    if (Card.kind == FrameKind::Text) {
        int64_t off = TextOffset(linear);
        if (off >= 0) Memory[off] = value;
        return;
    }
    int64_t off = GraphicsOffset(linear);
    if (off < 0) return;
    if (Card.kind == FrameKind::Planar)
        PlanarWrite(Memory, (Card.writeBase + off) & (PlaneSize - 1), value);
    else
        Memory[(Card.writeBase + off) & (VideoMemorySize - 1)] = value;
}

uint8_t* VideoWindowRun(uint32_t linear, uint32_t count, bool write) {
    // Marked when the pointer is handed out, since stores made through it do not pass through this
    // file.
    if (write) ScreenChanged = true;
    if (Card.kind == FrameKind::Text) {
        int64_t off = TextOffset(linear);
        if (off < 0 || off + count > TextWindowSize) return nullptr;
        return Memory + off;
    }
    if (Card.kind == FrameKind::Planar) return nullptr;
    int64_t off = GraphicsOffset(linear);
    if (off < 0 || off + count > GraphicsWindowSize) return nullptr;
    // Unlike single accesses, a run cannot wrap: base FF8000h with offset 7000h and count 2000h
    // would end at 1001000h, past 16 MiB, and gives nullptr.
    uint64_t at = (write ? Card.writeBase : Card.readBase) + static_cast<uint64_t>(off);
    if (at + count > VideoMemorySize) return nullptr;
    return Memory + at;
}

bool VideoWindowFill(uint32_t linear, uint32_t count, uint8_t value) {
    if (Card.kind != FrameKind::Planar) return false;
    int64_t off = GraphicsOffset(linear);
    if (off < 0 || off + count > GraphicsWindowSize) return false;
    // The start wraps within the plane as in VideoWindowWrite, so both reach the same byte.
    uint32_t address = (Card.writeBase + static_cast<uint32_t>(off)) & (PlaneSize - 1);
    if (address + count > PlaneSize) return false;  // wraps: byte by byte
    PlanarFill(Memory, address, count, value);
    return true;
}
