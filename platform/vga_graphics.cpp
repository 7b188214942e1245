// vga_graphics.cpp -- the VGA graphics controller (3CEh/3CFh) and the planar latches.
#include "platform/ports.h"
#include "platform/video_card.h"

namespace {

constexpr uint8_t GcSetReset = 0x00;
constexpr uint8_t GcEnableSetReset = 0x01;
constexpr uint8_t GcColorCompare = 0x02;
constexpr uint8_t GcRotate = 0x03;        // bits 0-2 rotate count, 3-4 function
constexpr uint8_t GcReadMap = 0x04;
constexpr uint8_t GcMode = 0x05;          // bits 0-1 write mode, bit 3 read mode
constexpr uint8_t GcColorDontCare = 0x07;
constexpr uint8_t GcBitMask = 0x08;
constexpr uint8_t GcParadiseBank = 0x09;  // PR0A: window A in 4 KiB units
constexpr uint8_t GcParadiseLock = 0x0F;  // PR5: 05h unlocks PR0-PR4

bool IsParadise() { return Card.card != nullptr && Card.card->bank == BankKind::Paradise; }

uint8_t ReadIndex(uint16_t) { return Vga.gcIndex; }
void WriteIndex(uint16_t, uint8_t value) { Vga.gcIndex = value; }

uint8_t ReadData(uint16_t) { return Vga.gc[Vga.gcIndex]; }

void WriteData(uint16_t, uint8_t value) {
    uint8_t i = Vga.gcIndex;
    if (IsParadise() && i >= GcParadiseBank && i < GcParadiseLock && (Vga.gc[GcParadiseLock] & 7) != 5) return;
    Vga.gc[i] = value;
    if (i == GcRotate || i == GcMode) UpdateGraphicsDerived();
    if (i == GcParadiseBank) UpdateBanks();
}

// Rotates right by n bits.
uint8_t Rotate(uint8_t v, uint8_t n) { return static_cast<uint8_t>((v >> n) | (v << ((8 - n) & 7))); }

}  // namespace

void UpdateGraphicsDerived() {
    Vga.rotate = Vga.gc[GcRotate] & 7;
    Vga.function = (Vga.gc[GcRotate] >> 3) & 3;
    Vga.writeMode = Vga.gc[GcMode] & 3;
    Vga.readMode = (Vga.gc[GcMode] >> 3) & 1;
}

// A CPU read of plane byte `address`: loads the latches, answers by read mode.
uint8_t PlanarRead(uint8_t* memory, uint32_t address) {
    for (int p = 0; p < 4; ++p) Vga.latch[p] = memory[p * PlaneSize + address];
    if (Vga.readMode == 0) return Vga.latch[Vga.gc[GcReadMap] & 3];
    // read mode 1: bit set where every cared-for plane matches the compare colour
    uint8_t result = 0xFF;
    for (int p = 0; p < 4; ++p) {
        if (!(Vga.gc[GcColorDontCare] >> p & 1)) continue;
        uint8_t want = (Vga.gc[GcColorCompare] >> p & 1) ? 0xFF : 0x00;
        result &= static_cast<uint8_t>(~(Vga.latch[p] ^ want));
    }
    return result;
}

// A CPU write of `value` to plane byte `address` under the write mode, the
// set/reset registers, the logical function, the bit mask and the map mask.
void PlanarWrite(uint8_t* memory, uint32_t address, uint8_t value) {
    uint8_t mask = Vga.gc[GcBitMask];
    uint8_t planes = Vga.seq[0x02] & 0x0F;
    uint8_t data[4];
    switch (Vga.writeMode) {
    case 0: {
        uint8_t v = Rotate(value, Vga.rotate);
        for (int p = 0; p < 4; ++p)
            data[p] = (Vga.gc[GcEnableSetReset] >> p & 1) ? ((Vga.gc[GcSetReset] >> p & 1) ? 0xFF : 0x00) : v;
        break;
    }
    case 1:  // the latches as they are
        for (int p = 0; p < 4; ++p)
            if (planes >> p & 1) memory[p * PlaneSize + address] = Vga.latch[p];
        return;
    case 2:
        for (int p = 0; p < 4; ++p) data[p] = (value >> p & 1) ? 0xFF : 0x00;
        break;
    default: {  // 3: set/reset colour under the rotated value and the bit mask
        mask &= Rotate(value, Vga.rotate);
        for (int p = 0; p < 4; ++p) data[p] = (Vga.gc[GcSetReset] >> p & 1) ? 0xFF : 0x00;
        break;
    }
    }
    for (int p = 0; p < 4; ++p) {
        if (!(planes >> p & 1)) continue;
        uint8_t d = data[p], l = Vga.latch[p];
        switch (Vga.function) {  // logical function with the latch
        case 1: d &= l; break;
        case 2: d |= l; break;
        case 3: d ^= l; break;
        default: break;
        }
        // bits outside the mask keep the latched value
        memory[p * PlaneSize + address] = static_cast<uint8_t>((d & mask) | (l & ~mask));
    }
}

void InstallGraphicsPorts() {
    RegisterPort(0x3CE, ReadIndex, WriteIndex);
    RegisterPort(0x3CF, ReadData, WriteData);
}
