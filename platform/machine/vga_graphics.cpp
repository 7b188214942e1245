// vga_graphics.cpp -- the VGA graphics controller (3CEh/3CFh) and the planar latches.
#include <cstring>

#include "platform/machine/ports.h"
#include "platform/machine/video_card.h"

namespace {

constexpr uint8_t GcSetReset = 0x00;
constexpr uint8_t GcEnableSetReset = 0x01;
constexpr uint8_t GcColorCompare = 0x02;
constexpr uint8_t GcRotate = 0x03;  // bits 0-2 rotate count, 3-4 function
constexpr uint8_t GcReadMap = 0x04;
constexpr uint8_t GcMode = 0x05;  // bits 0-1 write mode, bit 3 read mode
constexpr uint8_t GcColorDontCare = 0x07;
constexpr uint8_t GcBitMask = 0x08;
constexpr uint8_t GcParadiseBank = 0x09;  // PR0A: window A in 4 KiB units
constexpr uint8_t GcParadiseLock = 0x0F;  // PR5: 05h unlocks PR0-PR4

bool IsParadise() {
    return Card.card != nullptr && Card.card->bank == BankKind::Paradise;
}

uint8_t ReadIndex(uint16_t) {
    return Vga.gcIndex;
}
void WriteIndex(uint16_t, uint8_t value) {
    Vga.gcIndex = value;
}

uint8_t ReadData(uint16_t) {
    return Vga.gc[Vga.gcIndex];
}

void WriteData(uint16_t, uint8_t value) {
    uint8_t i = Vga.gcIndex;
    if (IsParadise() && i >= GcParadiseBank && i < GcParadiseLock &&
        (Vga.gc[GcParadiseLock] & 7) != 5)
        return;
    Vga.gc[i] = value;
    if (i == GcSetReset || i == GcEnableSetReset || i == GcRotate || i == GcMode || i == GcBitMask)
        UpdateGraphicsDerived();
    if (i == GcParadiseBank) UpdateBanks();
}

// Rotates right by n bits.
uint8_t Rotate(uint8_t v, uint8_t n) {
    return static_cast<uint8_t>((v >> n) | (v << ((8 - n) & 7)));
}

// Bit p of a 4-bit plane set -> byte p all ones (plane p in bits 8p..8p+7).
uint32_t PlaneBytes(uint8_t planes) {
    uint32_t bytes = 0;
    for (int p = 0; p < 4; ++p)
        if (planes >> p & 1) bytes |= 0xFFu << (8 * p);
    return bytes;
}

constexpr uint32_t EveryPlane = 0x01010101;  // a byte times this: the byte in all four planes

uint32_t Latches() {
    return Vga.latch[0] | Vga.latch[1] << 8 | Vga.latch[2] << 16 | uint32_t(Vga.latch[3]) << 24;
}

}  // namespace

void UpdateGraphicsDerived() {
    Vga.rotate = Vga.gc[GcRotate] & 7;
    Vga.function = (Vga.gc[GcRotate] >> 3) & 3;
    Vga.writeMode = Vga.gc[GcMode] & 3;
    Vga.readMode = (Vga.gc[GcMode] >> 3) & 1;
    Vga.setResetPlanes = PlaneBytes(Vga.gc[GcSetReset] & 0x0F);
    Vga.enableSetResetPlanes = PlaneBytes(Vga.gc[GcEnableSetReset] & 0x0F);
    Vga.bitMaskPlanes = Vga.gc[GcBitMask] * EveryPlane;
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

namespace {

// The four plane bytes a CPU write of `value` stores under the write mode,
// the set/reset registers, the logical function and the bit mask (plane p in
// bits 8p..8p+7). They depend on the latches, not on the address.
uint32_t PlanarResult(uint8_t value) {
    const uint32_t latches = Latches();
    if (Vga.writeMode == 1) return latches;  // the latches as they are
    uint32_t mask = Vga.bitMaskPlanes, data;
    switch (Vga.writeMode) {
        case 0:  // set/reset where enabled, else the rotated value
            data = (Vga.setResetPlanes & Vga.enableSetResetPlanes) |
                   (Rotate(value, Vga.rotate) * EveryPlane & ~Vga.enableSetResetPlanes);
            break;
        case 2:  // the value's low four bits, one per plane
            data = PlaneBytes(value & 0x0F);
            break;
        default:  // 3: set/reset colour under the rotated value and the bit mask
            mask &= Rotate(value, Vga.rotate) * EveryPlane;
            data = Vga.setResetPlanes;
            break;
    }
    switch (Vga.function) {  // logical function with the latch
        case 1:
            data &= latches;
            break;
        case 2:
            data |= latches;
            break;
        case 3:
            data ^= latches;
            break;
        default:
            break;
    }
    // bits outside the mask keep the latched value
    return (data & mask) | (latches & ~mask);
}

}  // namespace

void PlanarWrite(uint8_t* memory, uint32_t address, uint8_t value) {
    const uint8_t planes = Vga.seq[0x02] & 0x0F;
    const uint32_t result = PlanarResult(value);
    for (int p = 0; p < 4; ++p)
        if (planes >> p & 1)
            memory[p * PlaneSize + address] = static_cast<uint8_t>(result >> (8 * p));
}

void PlanarFill(uint8_t* memory, uint32_t address, uint32_t count, uint8_t value) {
    const uint8_t planes = Vga.seq[0x02] & 0x0F;
    const uint32_t result = PlanarResult(value);
    for (int p = 0; p < 4; ++p)
        if (planes >> p & 1)
            std::memset(memory + p * PlaneSize + address, static_cast<uint8_t>(result >> (8 * p)),
                        count);
}

void InstallGraphicsPorts() {
    RegisterPort(0x3CE, ReadIndex, WriteIndex);
    RegisterPort(0x3CF, ReadData, WriteData);
}
