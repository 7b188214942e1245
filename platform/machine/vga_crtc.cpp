// vga_crtc.cpp -- the CRT controller (3D4h/3D5h, mono 3B4h/3B5h) and input status 1.
#include <initializer_list>

#include "platform/machine/ports.h"
#include "platform/machine/video_card.h"

namespace {

constexpr uint8_t CrtcOffset = 0x13;         // line pitch / 8 (24-bit Tseng modes)
constexpr uint8_t CrtcTsengOverflow = 0x3F;  // bit 7: offset bit 8

bool TsengFamily() {
    return Card.card != nullptr &&
           (Card.card->bank == BankKind::Et4000 || Card.card->bank == BankKind::W32);
}

uint8_t ReadIndex(uint16_t) {
    return Vga.crtcIndex;
}
void WriteIndex(uint16_t, uint8_t value) {
    Vga.crtcIndex = value;
}
uint8_t ReadData(uint16_t) {
    return Vga.crtc[Vga.crtcIndex];
}

void WriteData(uint16_t, uint8_t value) {
    uint8_t i = Vga.crtcIndex;
    Vga.crtc[i] = value;
    // the 24-bit Tseng modes take their line pitch from the offset register
    if ((i == CrtcOffset || i == CrtcTsengOverflow) && TsengFamily() && Card.mode != nullptr &&
        Card.mode->bits == 24)
        Card.pitch =
            (static_cast<uint32_t>(Vga.crtc[CrtcTsengOverflow] >> 7) << 8 | Vga.crtc[CrtcOffset]) *
            8;
}

// Input status 1: bit 0 (display disabled) and bit 3 (retrace) toggle on every
// read, so a program waiting for either edge goes on; the read also resets the
// attribute controller's flip-flop.
uint8_t ReadStatus(uint16_t) {
    Vga.retrace = !Vga.retrace;
    Vga.attrData = false;
    return Vga.retrace ? 0x09 : 0x00;
}

}  // namespace

void SetCrtcPitch(uint32_t pitch) {
    uint32_t offset = pitch / 8;
    Vga.crtc[CrtcOffset] = offset & 0xFF;
    Vga.crtc[CrtcTsengOverflow] =
        static_cast<uint8_t>((Vga.crtc[CrtcTsengOverflow] & 0x7F) | ((offset >> 8 & 1) << 7));
}

void InstallCrtcPorts() {
    for (uint16_t base : {0x3B4, 0x3D4}) {
        RegisterPort(base, ReadIndex, WriteIndex);
        RegisterPort(static_cast<uint16_t>(base + 1), ReadData, WriteData);
    }
    RegisterPort(0x3DA, ReadStatus, nullptr);
    RegisterPort(0x3BA, ReadStatus, nullptr);
}
