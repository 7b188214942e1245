// vesa_bios.cpp -- the VESA BIOS extension of the `vesa` card: functions 4F00h-4F05h (VBE 1.2).
//
// Controller block: signature, version 1.2, OEM string and mode list in the
// ROM at C000h, 256 × 64 KiB of memory. Mode information: window A at A000h,
// readable and writable, 64 KiB large, granularity 64 KiB (4 KiB in 101h and
// 110h); no window B. Reads and writes both go through window A; the position
// of window B is kept and reported but maps nothing. A VESA mode shows in the
// BIOS mode byte (40h:49h, function 0Fh) as 80h + (number mod 80h).
#include <cstring>

#include "platform/machine/interrupts.h"
#include "platform/machine/memory.h"
#include "platform/machine/video.h"
#include "platform/machine/video_card.h"

namespace {

constexpr uint16_t VesaOk = 0x004F;
constexpr uint16_t VesaFailed = 0x014F;
constexpr uint16_t RomSegment = 0xC000;
constexpr uint32_t BlockSize = 256;

void Put16(uint8_t* b, int at, uint16_t v) {
    b[at] = v & 0xFF;
    b[at + 1] = v >> 8;
}

void ControllerInfo(Registers& r) {
    uint8_t block[BlockSize] = {};
    std::memcpy(block, "VESA", 4);
    Put16(block, 4, 0x0102);
    Put16(block, 6, VesaRomOem);
    Put16(block, 8, RomSegment);
    Put16(block, 14, VesaRomModeList);
    Put16(block, 16, RomSegment);
    Put16(block, 18, VideoMemorySize >> 16);
    CopyToMemory(ServiceBufferAddress(r.es, r.di, BlockSize), block, BlockSize);
    r.ax = VesaOk;
}

// Field positions and sizes of the direct-colour masks.
void ColourFields(uint8_t* b, uint8_t bits) {
    uint8_t red = 5, green = bits == 16 ? 6 : 5, blue = 5;
    if (bits == 24) red = green = blue = 8;
    b[31] = red;
    b[32] = static_cast<uint8_t>(green + blue);
    b[33] = green;
    b[34] = blue;
    b[35] = blue;
    b[36] = 0;
    b[37] = bits == 15 ? 1 : 0;
    b[38] = 15;
}

void ModeInfo(Registers& r) {
    const CardMode* m = FindCardMode(r.cx, ModeCall::Vesa);
    if (m == nullptr) {
        r.ax = VesaFailed;
        return;
    }
    uint8_t b[BlockSize] = {};
    Put16(b, 0, 0x001B);  // supported, extended information, colour, graphics
    b[2] = 0x07;          // window A: present, readable, writable
    b[3] = 0x00;          // no window B
    Put16(b, 4, m->granularityKiB);
    Put16(b, 6, 64);
    Put16(b, 8, 0xA000);
    Put16(b, 10, 0x0000);
    Put16(b, 16, m->bytesPerLine);
    Put16(b, 18, m->width);
    Put16(b, 20, m->height);
    b[22] = 8;
    b[23] = 16;
    b[24] = m->bits == 4 ? 4 : 1;
    b[25] = m->bits;
    b[26] = 1;
    b[27] = m->bits == 4 ? 3 : m->bits == 8 ? 4 : 6;  // planar, packed, direct colour
    b[29] = 0;
    b[30] = 1;
    if (m->bits >= 15) ColourFields(b, m->bits);
    CopyToMemory(ServiceBufferAddress(r.es, r.di, BlockSize), b, BlockSize);
    r.ax = VesaOk;
}

void SetMode(Registers& r) {
    uint16_t number = r.bx & 0x3FFF;
    bool clear = !(r.bx & 0x8000);
    const CardMode* m = (r.bx & 0x4000)  ? nullptr
                        : number < 0x100 ? FindCardMode(number, ModeCall::Bios)
                                         : FindCardMode(number, ModeCall::Vesa);
    if (m == nullptr) {
        r.ax = VesaFailed;
        return;
    }
    SetCardMode(*m, clear);
    r.ax = VesaOk;
}

// 4F05h: BH = 0 sets window BL to DX granularity units, BH = 1 reports it.
void WindowControl(Registers& r) {
    if (r.bl() > 1) {
        r.ax = VesaFailed;
        return;
    }
    if (r.bh() == 1) {
        r.dx = Card.vesaWindow[r.bl()];
        r.ax = VesaOk;
        return;
    }
    if (r.bh() != 0) {
        r.ax = VesaFailed;
        return;
    }
    uint32_t granularity = Card.mode->call == ModeCall::Vesa ? Card.mode->granularityKiB : 64;
    if (static_cast<uint64_t>(r.dx) * granularity * 1024 >= VideoMemorySize) {
        r.ax = VesaFailed;
        return;
    }
    Card.vesaWindow[r.bl()] = r.dx;
    UpdateBanks();
    r.ax = VesaOk;
}

}  // namespace

void VesaBios(Registers& r) {
    switch (r.al()) {
        case 0x00:
            ControllerInfo(r);
            break;
        case 0x01:
            ModeInfo(r);
            break;
        case 0x02:
            SetMode(r);
            break;
        case 0x03:
            r.bx = Card.modeNumber;
            r.ax = VesaOk;
            break;
        case 0x04:  // state save/restore: nothing beyond the mode to keep
            if (r.dl() == 0) r.bx = 1;
            r.ax = r.dl() <= 2 ? VesaOk : VesaFailed;
            break;
        case 0x05:
            WindowControl(r);
            break;
        default:
            break;
    }
}
