// vga_attribute.cpp -- the attribute controller (3C0h index/data, 3C1h data read).
#include "platform/machine/ports.h"
#include "platform/machine/video_card.h"

namespace {

// 3C0h alternates between index and data; reading 3DAh makes the next write an index.
void WriteAttribute(uint16_t, uint8_t value) {
    if (!Vga.attrData)
        Vga.attrIndex = value & 0x3F;  // bit 5: palette address source
    else
        Vga.attr[Vga.attrIndex & 0x1F] = value;
    Vga.attrData = !Vga.attrData;
}

uint8_t ReadIndex(uint16_t) {
    return Vga.attrIndex;
}
uint8_t ReadData(uint16_t) {
    return Vga.attr[Vga.attrIndex & 0x1F];
}

// EGA colours of the 16 palette registers of the BIOS modes.
constexpr uint8_t EgaPalette[16] = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x14, 0x07,
                                    0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F};
constexpr uint8_t MonoPalette[16] = {0x00, 0x07, 0x07, 0x07, 0x07, 0x07, 0x07, 0x07,
                                     0x00, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F};

}  // namespace

void LoadDefaultAttributes(const CardMode& mode) {
    bool mono = mode.bits == 0 && mode.number == 7;
    for (int i = 0; i < 16; ++i) Vga.attr[i] = mono ? MonoPalette[i] : EgaPalette[i];
    if (mode.bits == 0)
        Vga.attr[0x10] = 0x08;  // text, blinking on
    else if (mode.bits == 4)
        Vga.attr[0x10] = 0x01;  // graphics
    else
        Vga.attr[0x10] = 0x41;  // graphics, 8-bit pixels
    Vga.attr[0x11] = 0;
    Vga.attr[0x12] = mode.bits == 4 ? mode.planeEnable : 0x0F;
    Vga.attr[0x13] = 0;
    Vga.attr[0x14] = 0;
    Vga.attrIndex = 0x20;
    Vga.attrData = false;
}

void InstallAttributePorts() {
    RegisterPort(0x3C0, ReadIndex, WriteAttribute);
    RegisterPort(0x3C1, ReadData, nullptr);
}
