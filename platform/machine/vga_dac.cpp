// vga_dac.cpp -- the colour registers: pel mask 3C6h, read index 3C7h, write index 3C8h, data 3C9h.
#include "platform/machine/ports.h"
#include "platform/machine/video_card.h"

namespace {

uint8_t ReadPelMask(uint16_t) {
    return Vga.pelMask;
}
void WritePelMask(uint16_t, uint8_t value) {
    Vga.pelMask = value;
}

// 3C7h read: 00h after a write index, 03h after a read index.
uint8_t ReadState(uint16_t) {
    return Vga.dacReading ? 0x03 : 0x00;
}
void WriteReadIndex(uint16_t, uint8_t value) {
    Vga.dacReadIndex = value;
    Vga.dacComponent = 0;
    Vga.dacReading = true;
}

uint8_t ReadWriteIndex(uint16_t) {
    return Vga.dacWriteIndex;
}
void WriteWriteIndex(uint16_t, uint8_t value) {
    Vga.dacWriteIndex = value;
    Vga.dacComponent = 0;
    Vga.dacReading = false;
}

// Three components per entry, red first; the index advances after blue.
uint8_t ReadData(uint16_t) {
    uint8_t v = Vga.dac[Vga.dacReadIndex][Vga.dacComponent];
    if (++Vga.dacComponent == 3) {
        Vga.dacComponent = 0;
        ++Vga.dacReadIndex;
    }
    return v;
}

void WriteData(uint16_t, uint8_t value) {
    Vga.dac[Vga.dacWriteIndex][Vga.dacComponent] = value & 0x3F;
    if (++Vga.dacComponent == 3) {
        Vga.dacComponent = 0;
        ++Vga.dacWriteIndex;
    }
}

void SetEntry(int i, uint8_t r, uint8_t g, uint8_t b) {
    Vga.dac[i][0] = r;
    Vga.dac[i][1] = g;
    Vga.dac[i][2] = b;
}

// Entry i of the EGA's 64 colours: bits 0-2 blue, green, red at 2/3, bits 3-5 at 1/3.
void EgaEntry(int i) {
    auto level = [i](int high, int low) {
        return static_cast<uint8_t>(((i >> high & 1) ? 0x2A : 0) + ((i >> low & 1) ? 0x15 : 0));
    };
    SetEntry(i, level(2, 5), level(1, 4), level(0, 3));
}

}  // namespace

// The BIOS's colour registers: the EGA colours in 16-colour and text modes; in
// 256-colour modes the 16 standard colours, a grey ramp and 9 rings of 24 hues.
void LoadDefaultDac(bool palette256) {
    for (int i = 0; i < 256; ++i) SetEntry(i, 0, 0, 0);
    if (!palette256) {
        for (int i = 0; i < 64; ++i) EgaEntry(i);
        return;
    }
    constexpr uint8_t Standard[16] = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x14, 0x07,
                                      0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F};
    for (int i = 0; i < 16; ++i) {
        EgaEntry(Standard[i]);
        SetEntry(i, Vga.dac[Standard[i]][0], Vga.dac[Standard[i]][1], Vga.dac[Standard[i]][2]);
    }
    constexpr uint8_t Grey[16] = {0x00, 0x05, 0x08, 0x0B, 0x0E, 0x11, 0x14, 0x18,
                                  0x1C, 0x20, 0x24, 0x28, 0x2D, 0x32, 0x38, 0x3F};
    for (int i = 0; i < 16; ++i) SetEntry(16 + i, Grey[i], Grey[i], Grey[i]);
    // five steps per ring (intensity × saturation); the hue walks blue, red, green
    constexpr uint8_t Steps[9][5] = {{0x00, 0x10, 0x1F, 0x2F, 0x3F}, {0x1F, 0x27, 0x2F, 0x37, 0x3F},
                                     {0x2D, 0x31, 0x36, 0x3A, 0x3F}, {0x00, 0x07, 0x0E, 0x15, 0x1C},
                                     {0x0E, 0x11, 0x15, 0x18, 0x1C}, {0x14, 0x16, 0x18, 0x1A, 0x1C},
                                     {0x00, 0x04, 0x08, 0x0C, 0x10}, {0x08, 0x0A, 0x0C, 0x0E, 0x10},
                                     {0x0B, 0x0C, 0x0D, 0x0F, 0x10}};
    constexpr uint8_t Red[24] = {0, 1, 2, 3, 4, 4, 4, 4, 4, 4, 4, 4,
                                 4, 3, 2, 1, 0, 0, 0, 0, 0, 0, 0, 0};
    constexpr uint8_t Green[24] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3,
                                   4, 4, 4, 4, 4, 4, 4, 4, 4, 3, 2, 1};
    constexpr uint8_t Blue[24] = {4, 4, 4, 4, 4, 3, 2, 1, 0, 0, 0, 0,
                                  0, 0, 0, 0, 0, 1, 2, 3, 4, 4, 4, 4};
    for (int ring = 0; ring < 9; ++ring)
        for (int h = 0; h < 24; ++h)
            SetEntry(32 + ring * 24 + h, Steps[ring][Red[h]], Steps[ring][Green[h]],
                     Steps[ring][Blue[h]]);
}

void InstallDacPorts() {
    RegisterPort(0x3C6, ReadPelMask, WritePelMask);
    RegisterPort(0x3C7, ReadState, WriteReadIndex);
    RegisterPort(0x3C8, ReadWriteIndex, WriteWriteIndex);
    RegisterPort(0x3C9, ReadData, WriteData);
}
