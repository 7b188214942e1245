// card_procedures.cpp -- mode-set, mode-restore and bank procedures per chip.
#include "cardcfg/card_procedures.h"

#include "cardcfg/detection.h"
#include "platform/machine/interrupts.h"
#include "platform/machine/memory.h"
#include "platform/machine/ports.h"

// Sets video modes, moves the 64 KiB bank seen at A000h and puts the old mode back, by port writes
// and int 10h calls. Each mode setter first records the BIOS mode and page, which RestoreModeBios
// uses later, then makes a vendor or VESA call or falls back on SetModeBios. SetModeVesa also
// fixes BankStep, by which SelectBankVesa multiplies, so there the mode set has to come before any
// bank change.
uint8_t SavedBiosMode = 3;
uint8_t SavedBiosPage = 0;
uint16_t BankStep = 1;
uint16_t VideoSevenBank = 0xFF;

namespace {

constexpr uint16_t SequencerIndex = 0x3C4;
constexpr uint16_t SequencerData = 0x3C5;
constexpr uint16_t GraphicsIndex = 0x3CE;
constexpr uint16_t MiscOutputWrite = 0x3C2;
constexpr uint16_t MiscOutputRead = 0x3CC;
constexpr uint16_t TsengSegment = 0x3CD;
constexpr uint16_t TsengSegmentHigh = 0x3CB;
constexpr uint16_t TsengKey = 0x3BF;
constexpr uint16_t OakBank = 0x3DF;
constexpr uint16_t AtiIndex = 0x1CE;
constexpr uint16_t AtiData = 0x1CF;

constexpr uint16_t VendorSuccess = 0x0010;  // AX of a vendor mode set that worked

// Index and data in one word, as OUT DX,AX does on an index/data pair.
void WriteIndexed(uint16_t port, uint8_t index, uint8_t value) {
    // The low byte goes to the port and the high byte to port + 1: index 06h with value EAh is
    // sent as EA06h.
    OutPortWord(port, static_cast<uint16_t>(value << 8 | index));
}

uint16_t VideoCall(uint16_t ax, uint16_t bx = 0) {
    Registers r;
    r.ax = ax;
    r.bx = bx;
    Interrupt(0x10, r);
    return r.ax;
}

// Low byte of the mode number: the BIOS and vendor calls take a byte.
uint8_t ModeByte(const ModeRecord& mode) {
    return static_cast<uint8_t>(mode.modeNumber);
}

bool VendorSet(uint16_t ax, uint16_t bx) {
    return VideoCall(ax, bx) == VendorSuccess;
}

// Clears 1 MiB of video memory: 16 banks of the A000h window, two 32 KiB halves each.
void ClearVideoMemory() {
    for (uint8_t bank = 0; bank < 16; ++bank) {
        OutPort(TsengSegment, bank);
        FillMemory(LinearAddress({SelectorA000, 0x0000}, 0x8000), 0x8000, 0);
        FillMemory(LinearAddress({SelectorA000, 0x8000}, 0x8000), 0x8000, 0);
    }
}

// MegaEva: CRTC line offset and mode control for 2048-byte lines.
void WidenLinesForMegaEva() {
    OutPort(TsengKey, 0x03);
    // Bit 0 of the misc output register tells where the CRTC answers: 3D4h and 3D8h when set, 3B4h
    // and 3B8h when clear.
    const uint16_t base = (InPort(MiscOutputRead) & 1) ? 0x3D0 : 0x3B0;
    const uint16_t modeControl = base + 0x08;
    const uint16_t crtcIndex = base + 0x04;
    OutPort(modeControl, 0xA0);
    // Offset low byte 0 plus the ninth bit, set below as bit 7 of 3Fh, makes 100h; at 8 bytes a
    // unit that is 2048 bytes a line.
    WriteIndexed(crtcIndex, 0x13, 0x00);
    OutPort(crtcIndex, 0x3F);
    const uint8_t value = InPort(crtcIndex + 1);
    OutPort(crtcIndex + 1, value | 0x80);
    OutPort(modeControl, 0x29);
    OutPort(TsengKey, 0x01);
}

// These numbers bypass the VESA calls; they are the ones used in the nine fixed rows of the VESA
// mode list.
bool IsBiosVesaMode(int16_t number) {
    switch (number) {
        case 0x0D:
        case 0x0E:
        case 0x10:
        case 0x11:
        case 0x12:
        case 0x13:
            return true;
        default:
            return false;
    }
}

}  // namespace

void SaveBiosMode() {
    Registers r;
    r.ax = 0x0F00;
    Interrupt(0x10, r);
    SavedBiosMode = r.al();
    SavedBiosPage = r.bh();
}

// Setters that have saved already may still call this: the second save reads the same mode, as
// none was set in between. The whole modeNumber is compared with AL, so a number above FFh cannot
// succeed.
bool SetModeBios(const ModeRecord& mode) {
    SaveBiosMode();
    VideoCall(0x0000 | ModeByte(mode));
    Registers r;
    r.ax = 0x0F00;
    Interrupt(0x10, r);
    return r.al() == mode.modeNumber;
}

bool SetModeVideoSeven(const ModeRecord& mode) {
    SaveBiosMode();
    VideoCall(0x6F05, ModeByte(mode));
    WriteIndexed(SequencerIndex, 0x06, 0xEA);
    return true;
}

bool SetModeTrident(const ModeRecord& mode) {
    const bool ok = SetModeBios(mode);
    WriteIndexed(SequencerIndex, 0x0B, 0x00);
    InPort(SequencerData);  // the read flips the mode-control registers to the new bank
    return ok;
}

bool SetModeVesa(const ModeRecord& mode) {
    SaveBiosMode();
    if (IsBiosVesaMode(mode.modeNumber)) return SetModeBios(mode);
    const uint16_t number = static_cast<uint16_t>(mode.modeNumber);
    uint8_t info[VesaBufferSize];
    if (!VesaGetModeInfo(number, info)) return false;
    // Bytes 4 and 5 hold the window granularity in KiB, low byte first. With 4 KiB BankStep
    // becomes 16, with 64 KiB it becomes 1.
    uint16_t granularity = static_cast<uint16_t>(info[4] | info[5] << 8);
    if (granularity == 0) granularity = 1;
    BankStep = 64 / granularity;
    if (VideoCall(0x4F02, number) != 0x004F) return false;
    SelectBankVesa(0);
    return true;
}

bool SetModeSpeedStar24(const ModeRecord& mode) {
    SaveBiosMode();
    switch (PhysicalBitsOf(mode)) {
        case 15:
            return VendorSet(0x10F0, ModeByte(mode));
        case 24:
            if (!VendorSet(0x10E0, ModeByte(mode))) return false;
            ClearVideoMemory();
            return true;
        default:
            return SetModeBios(mode);
    }
}

bool SetModeEt4000HiColor(const ModeRecord& mode) {
    SaveBiosMode();
    if (PhysicalBitsOf(mode) == 15) return VendorSet(0x10F0, ModeByte(mode));
    return SetModeBios(mode);
}

bool SetModeGenoa24(const ModeRecord& mode) {
    SaveBiosMode();
    const int bits = PhysicalBitsOf(mode);
    if (bits == 15 || bits == 24) return VendorSet(0x10F0, ModeByte(mode));
    return SetModeBios(mode);
}

bool SetModeMegaEva(const ModeRecord& mode) {
    SaveBiosMode();
    switch (PhysicalBitsOf(mode)) {
        case 15:
            return VendorSet(0x10F0, ModeByte(mode));
        case 24:
            if (!VendorSet(0x10F0, static_cast<uint16_t>(ModeByte(mode) << 8 | 0xFF))) return false;
            WidenLinesForMegaEva();
            return true;
        default:
            return SetModeBios(mode);
    }
}

bool SetModeDynamite(const ModeRecord& mode) {
    SaveBiosMode();
    switch (const int bits = PhysicalBitsOf(mode)) {
        case 15:
        case 16: {
            const bool ok = VendorSet(0x10F0, ModeByte(mode));
            // 15 and 16 bits share their mode numbers in the card's list, so this second call
            // tells them apart. It runs even when the first one failed; the result is still that
            // of the first.
            VideoCall(0x10F2, bits == 15 ? 0 : 2);
            return ok;
        }
        case 24:
            return VendorSet(0x10F0, static_cast<uint16_t>(ModeByte(mode) << 8 | 0xFF));
        default:
            return SetModeBios(mode);
    }
}

void RestoreModeBios() {
    // Mode before page, because setting a mode makes page 0 active. With no earlier save the start
    // values give mode 3, page 0.
    VideoCall(0x0000 | SavedBiosMode);
    VideoCall(0x0500 | SavedBiosPage);
}

void RestoreModeVideoSeven() {
    WriteIndexed(SequencerIndex, 0x06, 0xAE);
    RestoreModeBios();
}

void SelectBankNone(uint16_t) {}

void SelectBankEt3000(uint16_t bank) {
    OutPort(TsengSegment, static_cast<uint8_t>(bank | bank << 3 | 0x40));
}

void SelectBankEt4000(uint16_t bank) {
    OutPort(TsengSegment, static_cast<uint8_t>(bank | bank << 4));
}

// Bank 12h sends 22h to 3CDh, and its upper bits go to 3CBh as 11h; the mask CCh keeps that port's
// other bits.
void SelectBankW32(uint16_t bank) {
    OutPort(TsengSegment, static_cast<uint8_t>((bank & 0x0F) * 0x11));
    const uint8_t high = InPort(TsengSegmentHigh);
    OutPort(TsengSegmentHigh,
            static_cast<uint8_t>((high & 0xCC) | (bank & 0x30) >> 4 | (bank & 0x30)));
}

void SelectBankTrident(uint16_t bank) {
    WriteIndexed(SequencerIndex, 0x0E, static_cast<uint8_t>(bank ^ 2));
}

void SelectBankParadise(uint16_t bank) {
    WriteIndexed(GraphicsIndex, 0x0F, 0x05);
    WriteIndexed(GraphicsIndex, 0x09, static_cast<uint8_t>(bank << 4));
}

void SelectBankOak(uint16_t bank) {
    OutPort(OakBank, static_cast<uint8_t>((bank & 0x0F) | bank << 4));
}

void SelectBankAti(uint16_t bank) {
    OutPort(AtiIndex, 0xB2);
    // E1h keeps bits 0 and 5-7 of the register; bank 5 adds 0Ah. A bank above 15 would spill into
    // bit 5.
    const uint8_t value = static_cast<uint8_t>((InPort(AtiData) & 0xE1) | bank << 1);
    WriteIndexed(AtiIndex, 0xB2, value);
}

// The bank's three low bits go to three registers: bank 6 clears F9h, sets misc output bit 5 and
// puts 5 in the low nibble of F6h.
void SelectBankVideoSeven(uint16_t bank) {
    if (bank == VideoSevenBank) return;
    VideoSevenBank = bank;
    WriteIndexed(SequencerIndex, 0xF9, static_cast<uint8_t>(bank & 1));
    const uint8_t misc = InPort(MiscOutputRead);
    OutPort(MiscOutputWrite, static_cast<uint8_t>((misc & ~0x20) | (bank & 2) << 4));
    OutPort(SequencerIndex, 0xF6);
    const uint8_t f6 = InPort(SequencerData);
    OutPort(SequencerData, static_cast<uint8_t>((f6 & 0xF0) | ((bank & 4) ? 5 : 0)));
}

void SelectBankVesa(uint16_t bank) {
    for (uint16_t window = 0; window <= 1; ++window) {
        Registers r;
        r.ax = 0x4F05;
        r.bx = window;
        r.dx = static_cast<uint16_t>(bank * BankStep);
        Interrupt(0x10, r);
    }
}

void BiosWriteText(std::string_view text) {
    // The inner cast stops sign extension: a character above 7Fh would otherwise fill the upper
    // byte with ones and spoil AH = 0Eh.
    for (char c : text) VideoCall(static_cast<uint16_t>(0x0E00 | static_cast<uint8_t>(c)), 0x0007);
}
