// emulated_cards.cpp -- the 18 emulated cards: their modes, bank registers and ROM.
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "platform/machine/memory.h"
#include "platform/machine/ports.h"
#include "platform/machine/video.h"
#include "platform/machine/video_card.h"

namespace {

// Describes each emulated VGA card as a name, a bank scheme and a table of modes, and emulates the
// chip registers that choose which part of video memory the window shows. SelectEmulatedCard looks
// a name up in Cards and hands the entry to ResetCard; the port handlers and UpdateBanks then act
// by the bank kind of Card.card. A bank register write is stored in Card or Vga, and UpdateBanks
// turns the stored values into Card.readBase and Card.writeBase. The mode lists must be built
// before Cards, which points into them.
constexpr CardMode TextMode(uint16_t n) {
    return {n, ModeCall::Bios, 80, 25, 0, 160};
}
// One bit per pixel in each plane, so a line takes w / 8 bytes: 800 pixels make 100. `planes`
// masks the planes in use, 0x0F for 16 colours and 0x01 for a single plane.
constexpr CardMode Planar(uint16_t n, uint16_t w, uint16_t h, ModeCall c = ModeCall::Bios,
                          uint8_t planes = 0x0F) {
    return {n, c, w, h, 4, static_cast<uint16_t>(w / 8), false, planes};
}
constexpr CardMode Packed8(uint16_t n, uint16_t w, uint16_t h, ModeCall c = ModeCall::Bios) {
    return {n, c, w, h, 8, w};
}
constexpr CardMode Hi15(uint16_t n, uint16_t w, uint16_t h, ModeCall c = ModeCall::HiColor) {
    return {n, c, w, h, 15, static_cast<uint16_t>(2 * w)};
}
// The pitch is passed in because it can exceed 3 * w: 640 pixels fill 1920 bytes, but some cards
// use 2048-byte lines, of which exactly 32 fit a 64 KiB bank.
constexpr CardMode True24(uint16_t n, uint16_t w, uint16_t h, ModeCall c, uint16_t pitch,
                          bool blueFirst) {
    return {n, c, w, h, 24, pitch, blueFirst};
}
// `granularity` is the KiB step of the window position; UpdateBanks multiplies the window register
// by it.
constexpr CardMode Vesa(uint16_t n, uint16_t w, uint16_t h, uint8_t bits,
                        uint16_t granularity = 64) {
    // 15 and 16 bits share the last case, 2 bytes a pixel: 320 pixels make 640 bytes, against 960
    // at 24 bits.
    uint16_t pitch = bits == 4 ? w / 8 : bits == 8 ? w : bits == 24 ? 3 * w : 2 * w;
    return {n, ModeCall::Vesa, w, h, bits, pitch, true, 0x0F, granularity};
}

using ModeList = std::vector<CardMode>;

// Copies the parts in order, so the result does not depend on them afterwards. The parts must
// already be built, which is why the joined lists stand below their sources.
ModeList Join(std::initializer_list<ModeList> parts) {
    ModeList all;
    for (const ModeList& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

constexpr ModeCall V7 = ModeCall::VideoSeven;

// Modes every VGA BIOS knows.
const ModeList Standard = {TextMode(0x03),
                           TextMode(0x07),
                           Planar(0x0D, 320, 200),
                           Planar(0x0E, 640, 200),
                           Planar(0x0F, 640, 350, ModeCall::Bios, 0x05),
                           Planar(0x10, 640, 350),
                           Planar(0x11, 640, 480, ModeCall::Bios, 0x01),
                           Planar(0x12, 640, 480),
                           Packed8(0x13, 320, 200)};

const ModeList Et4000Bios = {Planar(0x29, 800, 600),   Planar(0x37, 1024, 768),
                             Planar(0x3D, 1280, 1024), Packed8(0x2D, 640, 350),
                             Packed8(0x2F, 640, 400),  Packed8(0x2E, 640, 480),
                             Packed8(0x30, 800, 600),  Packed8(0x38, 1024, 768)};

// All five numbers are also BIOS modes of the ET4000; only the call tells them apart. 2Eh is 8
// bits through ModeCall::Bios and 15 bits through ModeCall::HiColor.
const ModeList TsengHiColor = {Hi15(0x13, 320, 200), Hi15(0x2D, 640, 350), Hi15(0x2F, 640, 400),
                               Hi15(0x2E, 640, 480), Hi15(0x30, 800, 600)};

const ModeList AtiBios = {Planar(0x54, 800, 600),  Planar(0x55, 1024, 768),
                          Packed8(0x61, 640, 400), Packed8(0x62, 640, 480),
                          Packed8(0x63, 800, 600), Packed8(0x64, 1024, 768)};

const ModeList TridentBios = {Planar(0x5B, 800, 600), Planar(0x5F, 1024, 768),
                              Packed8(0x5C, 640, 400), Packed8(0x5D, 640, 480)};

// Numbers mean different things from card to card: 5Dh is planar 1024x768 here but packed 640x480
// in TridentBios, so these lists cannot be merged.
const ModeList ParadiseBios = {Planar(0x59, 800, 600, ModeCall::Bios, 0x01),
                               Planar(0x58, 800, 600),
                               Planar(0x5D, 1024, 768),
                               Packed8(0x5E, 640, 400),
                               Packed8(0x5F, 640, 480),
                               Packed8(0x5C, 800, 600),
                               Packed8(0x60, 1024, 768)};

const ModeList VgaModes = Standard;
const ModeList Et3000Modes =
    Join({Standard,
          {Planar(0x29, 800, 600), Planar(0x36, 960, 720), Planar(0x37, 1024, 768),
           Packed8(0x2D, 640, 350), Packed8(0x2E, 640, 480), Packed8(0x30, 800, 600)}});
const ModeList Et4000Modes = Join({Standard, Et4000Bios});
const ModeList VideoSevenModes =
    Join({Standard,
          {Planar(0x63, 1024, 768, V7, 0x01), Planar(0x61, 720, 540, V7),
           Planar(0x62, 800, 600, V7), Planar(0x65, 1024, 768, V7), Packed8(0x66, 640, 400, V7),
           Packed8(0x67, 640, 480, V7), Packed8(0x69, 800, 600, V7)}});
const ModeList AtiModes = Join({Standard, AtiBios});
const ModeList Trident8800Modes = Join({Standard, TridentBios});
const ModeList Trident8900Modes =
    Join({Standard, TridentBios, {Packed8(0x5E, 800, 600), Packed8(0x62, 1024, 768)}});
const ModeList ParadiseModes = Join({Standard, ParadiseBios});
const ModeList OakModes =
    Join({Standard,
          {Planar(0x52, 800, 600), Planar(0x56, 1024, 768), Planar(0x58, 1280, 1024),
           Packed8(0x53, 640, 480), Packed8(0x54, 800, 600), Packed8(0x59, 1024, 768)}});
// 160h and 161h are this BIOS's own numbers (161h repeats 101h's size and depth).
const ModeList VesaModes =
    Join({Standard,
          {Vesa(0x100, 640, 400, 8), Vesa(0x101, 640, 480, 8, 4), Vesa(0x102, 800, 600, 4),
           Vesa(0x103, 800, 600, 8), Vesa(0x104, 1024, 768, 4), Vesa(0x105, 1024, 768, 8),
           Vesa(0x106, 1280, 1024, 4), Vesa(0x107, 1280, 1024, 8), Vesa(0x10D, 320, 200, 15),
           Vesa(0x10E, 320, 200, 16), Vesa(0x10F, 320, 200, 24), Vesa(0x110, 640, 480, 15, 4),
           Vesa(0x111, 640, 480, 16), Vesa(0x112, 640, 480, 24), Vesa(0x113, 800, 600, 15),
           Vesa(0x114, 800, 600, 16), Vesa(0x115, 800, 600, 24), Vesa(0x116, 1024, 768, 15),
           Vesa(0x117, 1024, 768, 16), Vesa(0x118, 1024, 768, 24), Vesa(0x160, 1152, 864, 8),
           Vesa(0x161, 640, 480, 8),
           // today's screens: 720p, 1080p and 1440p at 16 and 24 bits
           Vesa(0x162, 1280, 720, 16), Vesa(0x163, 1280, 720, 24), Vesa(0x164, 1920, 1080, 16),
           Vesa(0x165, 1920, 1080, 24), Vesa(0x166, 2560, 1440, 16), Vesa(0x167, 2560, 1440, 24)}});
// Here 2Eh has three meanings, at 8, 15 and 24 bits, each reached through its own ModeCall.
const ModeList SpeedStar24Modes =
    Join({Et4000Modes, TsengHiColor, {True24(0x2E, 640, 480, ModeCall::TrueE0, 2048, false)}});
// High colour and true colour go through the ordinary BIOS call here, so their numbers must differ
// from those of the other Bios modes in the list.
const ModeList SpeedStar24xModes = Join(
    {Standard,
     {Planar(0x58, 800, 600), Planar(0x5D, 1024, 768), Planar(0x6C, 1280, 960),
      Planar(0x64, 1280, 1024), Packed8(0x5E, 640, 400), Packed8(0x5F, 640, 480),
      Packed8(0x5C, 800, 600), Packed8(0x60, 1024, 768), Hi15(0x62, 640, 480, ModeCall::Bios),
      Hi15(0x63, 800, 600, ModeCall::Bios), True24(0x72, 640, 480, ModeCall::Bios, 1920, false)}});
const ModeList Et4000HiColorModes = Join({Et4000Modes, TsengHiColor});
// The 24-bit mode shares ModeCall::HiColor with the 15-bit ones and therefore needs a number of
// its own, 3Eh.
const ModeList GenoaModes =
    Join({Et4000Modes, TsengHiColor, {True24(0x3E, 640, 480, ModeCall::HiColor, 2048, true)}});
// The 24-bit mode starts with 1920-byte lines; the CRT offset widens them.
const ModeList MegaEvaModes =
    Join({Et4000Modes, TsengHiColor, {True24(0x2E, 640, 480, ModeCall::TrueF0, 1920, true)}});
const ModeList AtiWonXlModes =
    Join({AtiModes, {Hi15(0x72, 640, 480, ModeCall::Bios), Hi15(0x73, 800, 600, ModeCall::Bios)}});
// The largest modes need more than the 16 banks a nibble can select: 1024x768 at 15 bits takes
// 2048 * 768 bytes, which is 24 banks. Hence the extra bits in segmentHigh.
const ModeList W32Modes =
    Join({Et4000Modes,
          {Packed8(0x3F, 1280, 1024)},
          TsengHiColor,
          {Hi15(0x38, 1024, 768), True24(0x2E, 640, 480, ModeCall::TrueF0, 1920, true)}});

// Keeps a pointer into `modes` without copying, so pass only a list that lives as long as the card
// and is not changed afterwards; a temporary would leave the pointer dangling.
EmulatedCard MakeCard(const char* name, BankKind bank, const ModeList& modes, bool atiRom) {
    return {name, bank, modes.data(), static_cast<int>(modes.size()), atiRom};
}

const EmulatedCard Cards[] = {
    MakeCard("vga", BankKind::None, VgaModes, false),
    MakeCard("et3000", BankKind::Et3000, Et3000Modes, false),
    MakeCard("et4000", BankKind::Et4000, Et4000Modes, false),
    MakeCard("video7", BankKind::VideoSeven, VideoSevenModes, false),
    MakeCard("ati", BankKind::Ati, AtiModes, true),
    MakeCard("trident8800", BankKind::Trident, Trident8800Modes, false),
    MakeCard("trident8900", BankKind::Trident, Trident8900Modes, false),
    MakeCard("paradise", BankKind::Paradise, ParadiseModes, false),
    MakeCard("oak", BankKind::Oak, OakModes, false),
    MakeCard("vesa", BankKind::Vesa, VesaModes, false),
    MakeCard("speedstar24", BankKind::Et4000, SpeedStar24Modes, false),
    MakeCard("speedstar24x", BankKind::Paradise, SpeedStar24xModes, false),
    MakeCard("et4000hicolor", BankKind::Et4000, Et4000HiColorModes, false),
    MakeCard("genoa", BankKind::Et4000, GenoaModes, false),
    MakeCard("megaeva", BankKind::Et4000, MegaEvaModes, false),
    MakeCard("atiwonxl", BankKind::Ati, AtiWonXlModes, true),
    MakeCard("w32", BankKind::W32, W32Modes, false),
};

constexpr uint32_t Bank64 = 0x10000;
constexpr uint8_t AtiBankRegister = 0xB2;  // bits 1-4: bank

// False while no card is selected, so the port handlers can run before the first selection.
bool Is(BankKind kind) {
    return Card.card != nullptr && Card.card->bank == kind;
}
// The W32 counts as well: it shares the segment, key and mode control registers and adds
// segmentHigh.
bool IsTseng() {
    return Is(BankKind::Et3000) || Is(BankKind::Et4000) || Is(BankKind::W32);
}

// On cards without this register the port reads 0xFF and WriteSegment ignores the byte; the other
// card-specific handlers follow the same pattern.
uint8_t ReadSegment(uint16_t) {
    return IsTseng() ? Card.segment : 0xFF;
}
void WriteSegment(uint16_t, uint8_t v) {
    if (!IsTseng()) return;
    Card.segment = v;
    UpdateBanks();
}
uint8_t ReadSegmentHigh(uint16_t) {
    return Is(BankKind::W32) ? Card.segmentHigh : 0xFF;
}
void WriteSegmentHigh(uint16_t, uint8_t v) {
    if (!Is(BankKind::W32)) return;
    Card.segmentHigh = v;
    UpdateBanks();
}
uint8_t ReadKey(uint16_t) {
    return IsTseng() ? Card.tsengKey : 0xFF;
}
// The key is only kept for reading back; WriteSegment takes a bank whatever it holds.
void WriteKey(uint16_t, uint8_t v) {
    if (IsTseng()) Card.tsengKey = v;
}
uint8_t ReadModeControl(uint16_t) {
    return IsTseng() ? Card.modeControl : 0xFF;
}
void WriteModeControl(uint16_t, uint8_t v) {
    if (IsTseng()) Card.modeControl = v;
}

uint8_t ReadOak(uint16_t) {
    return Is(BankKind::Oak) ? Card.oakBank : 0xFF;
}
void WriteOak(uint16_t, uint8_t v) {
    if (!Is(BankKind::Oak)) return;
    Card.oakBank = v;
    UpdateBanks();
}

uint8_t ReadAtiIndex(uint16_t) {
    return Is(BankKind::Ati) ? Card.atiIndex : 0xFF;
}
void WriteAtiIndex(uint16_t, uint8_t v) {
    if (Is(BankKind::Ati)) Card.atiIndex = v;
}
uint8_t ReadAtiData(uint16_t) {
    return Is(BankKind::Ati) ? Card.ati[Card.atiIndex] : 0xFF;
}
// Port 1CFh reaches the register last chosen through 1CEh, so the index must be written first.
void WriteAtiData(uint16_t, uint8_t v) {
    if (!Is(BankKind::Ati)) return;
    Card.ati[Card.atiIndex] = v;
    // The other registers do not enter the bank computation, so they need no update.
    if (Card.atiIndex == AtiBankRegister) UpdateBanks();
}

uint8_t ReadMisc(uint16_t) {
    return Vga.misc;
}
void WriteMisc(uint16_t, uint8_t v) {
    Vga.misc = v;
    // Only Video Seven takes a bank bit from the misc register (bit 5). The value itself is stored
    // for every card.
    if (Is(BankKind::VideoSeven)) UpdateBanks();
}
uint8_t ReadFeature(uint16_t) {
    return 0;
}

// Copies no terminating zero; a text ends in the ROM because BuildVideoRom clears the image first.
void PutText(uint8_t* rom, uint32_t at, const char* text) {
    std::memcpy(rom + at, text, std::strlen(text));
}

}  // namespace

const EmulatedCard* FindEmulatedCard(const char* name) {
    // The loop variable must stay a reference, since its address is returned and has to point into
    // Cards.
    for (const EmulatedCard& c : Cards)
        if (std::strcmp(c.name, name) == 0) return &c;
    return nullptr;
}

// Matches number and call together, because one number can stand for several modes of a card. Null
// when no card is selected or the card lacks the mode.
const CardMode* FindCardMode(uint16_t number, ModeCall call) {
    if (Card.card == nullptr) return nullptr;
    for (int i = 0; i < Card.card->modeCount; ++i) {
        const CardMode& m = Card.card->modes[i];
        if (m.number == number && m.call == call) return &m;
    }
    return nullptr;
}

// Window offset 0 in video memory for reads and writes, from the bank registers.
void UpdateBanks() {
    uint32_t read = 0, write = 0;
    switch (Card.card == nullptr ? BankKind::None : Card.card->bank) {
        case BankKind::None:
            break;
        case BankKind::Et3000:  // bits 0-2 write segment, 3-5 read segment
            // Example: segment 0x0A holds write bank 2 and read bank 1, giving bases 0x20000 and
            // 0x10000.
            write = (Card.segment & 7) * Bank64;
            read = (Card.segment >> 3 & 7) * Bank64;
            break;
        case BankKind::Et4000:  // low nibble write, high nibble read
            write = (Card.segment & 0x0F) * Bank64;
            read = (Card.segment >> 4) * Bank64;
            break;
        case BankKind::W32:  // 3CBh bits 0-1 and 4-5: bank bits 4-5 of write and read
            // Example: segment 0x21 with segmentHigh 0x10 writes to bank 1 and reads from bank 2 +
            // 16 = 18.
            write = ((Card.segment & 0x0F) | (Card.segmentHigh & 3) << 4) * Bank64;
            read = ((Card.segment >> 4) | (Card.segmentHigh >> 4 & 3) << 4) * Bank64;
            break;
        case BankKind::Trident:  // bit 1 is stored inverted
            // Example: a stored 0x02 is bank 0, 0x03 is bank 1 and 0x00 is bank 2.
            write = read = ((Vga.seq[0x0E] ^ 2) & 0x0F) * Bank64;
            break;
        case BankKind::Paradise:  // 4 KiB units
            // Example: 0x10 gives base 0x10000, the second 64 KiB; smaller steps let the window
            // start inside a bank.
            write = read = Vga.gc[0x09] * 0x1000u;
            break;
        case BankKind::Oak:
            write = (Card.oakBank & 0x0F) * Bank64;
            read = (Card.oakBank >> 4) * Bank64;
            break;
        case BankKind::Ati:
            write = read = (Card.ati[AtiBankRegister] >> 1 & 0x0F) * Bank64;
            break;
        case BankKind::VideoSeven: {  // F9h bit 0, misc bit 5, F6h bit 0 (write) / bit 2 (read)
            // These two bits are common to both accesses; bank bit 2 is separate. With F9h = 1,
            // misc bit 5 set and F6h = 4, writes go to bank 3 and reads to bank 7.
            uint32_t low = (Vga.seq[0xF9] & 1) | (Vga.misc >> 5 & 1) << 1;
            write = (low | (Vga.seq[0xF6] & 1) << 2) * Bank64;
            read = (low | (Vga.seq[0xF6] >> 2 & 1) << 2) * Bank64;
            break;
        }
        case BankKind::Vesa: {  // both accesses through window A
            // Outside a VESA mode the step is 64 KiB. With a granularity of 4, window position 16
            // gives 16 * 4 * 1024 = 0x10000.
            uint32_t gran = Card.mode != nullptr && Card.mode->call == ModeCall::Vesa
                                ? Card.mode->granularityKiB
                                : 64;
            write = read = Card.vesaWindow[0] * gran * 1024u;
            break;
        }
    }
    // A bank past the end of video memory wraps around, so a base always lies inside it.
    Card.readBase = read % VideoMemorySize;
    Card.writeBase = write % VideoMemorySize;
    // Counts every call, even one that leaves both bases as they were.
    ++VideoWindowEpoch;
}

// Clears the bank registers of every card kind, not just the selected one, and then recomputes the
// bases; UpdateBanks must stay last. Misc, tsengKey, modeControl and atiIndex keep their values.
void ResetChipRegisters() {
    Card.segment = Card.segmentHigh = Card.oakBank = 0;
    Card.ati[AtiBankRegister] = 0;
    Vga.seq[0x0E] = 0x02;  // bank 0 as Trident stores it
    Vga.seq[0xF6] = Vga.seq[0xF9] = 0;
    Vga.gc[0x09] = 0;
    Card.vesaWindow[0] = Card.vesaWindow[1] = 0;
    Card.hiColor16 = false;
    UpdateBanks();
}

// A 32 KiB ROM decoded twice, at C000h and C800h.
void BuildVideoRom() {
    // Needs a selected card and an image of at least 64 KiB, as the second copy fills the upper
    // half.
    uint8_t* rom = RomImage();
    std::memset(rom, 0, 0x8000);
    rom[0] = 0x55;
    rom[1] = 0xAA;
    rom[2] = 0x40;  // 64 × 512 bytes
    PutText(rom, 0x1E, "IBM");
    if (Card.card->atiRom) {
        PutText(rom, 0x31, "761295520");
        PutText(rom, 0x40, "31");
    }
    PutText(rom, 0x60, "KUBOLUX4 emulated video BIOS");
    if (Is(BankKind::Vesa)) {
        PutText(rom, VesaRomOem, "KUBOLUX4 VESA");
        // The list holds mode numbers as words, low byte first, and ends with FFFFh: 10Dh is
        // stored as 0D 01. Modes of other calls are skipped. The 28 VESA modes take 58 bytes with
        // the end mark, so a longer list needs more room here.
        uint32_t at = VesaRomModeList;
        for (int i = 0; i < Card.card->modeCount; ++i) {
            const CardMode& m = Card.card->modes[i];
            if (m.call != ModeCall::Vesa) continue;
            rom[at++] = m.number & 0xFF;
            rom[at++] = m.number >> 8;
        }
        rom[at++] = 0xFF;
        rom[at++] = 0xFF;
    }
    // Must come last, so that the second copy holds everything written above.
    std::memcpy(rom + 0x8000, rom, 0x8000);
}

// Registers the ports of all card kinds at once. The handlers check the card on each access, so
// changing the card needs no new registration.
void InstallChipPorts() {
    RegisterPort(0x3CD, ReadSegment, WriteSegment);
    RegisterPort(0x3CB, ReadSegmentHigh, WriteSegmentHigh);
    RegisterPort(0x3BF, ReadKey, WriteKey);
    // The colour and monochrome addresses, 3D8h and 3B8h, reach the same stored byte.
    RegisterPort(0x3D8, ReadModeControl, WriteModeControl);
    RegisterPort(0x3B8, ReadModeControl, WriteModeControl);
    RegisterPort(0x3DF, ReadOak, WriteOak);
    RegisterPort(0x1CE, ReadAtiIndex, WriteAtiIndex);
    RegisterPort(0x1CF, ReadAtiData, WriteAtiData);
    // The VGA writes the misc register at 3C2h but reads it back at 3CCh, so each port gets one
    // handler.
    RegisterPort(0x3C2, nullptr, WriteMisc);
    RegisterPort(0x3CC, ReadMisc, nullptr);
    RegisterPort(0x3CA, ReadFeature, nullptr);
}

// The name must match exactly, including case; an unknown one returns false and leaves the current
// card in place.
bool SelectEmulatedCard(const std::string& name) {
    const EmulatedCard* c = FindEmulatedCard(name.c_str());
    if (c == nullptr) return false;
    ResetCard(*c);
    return true;
}

// Call only once a card is selected; there is no null check here.
std::string EmulatedCardName() {
    return Card.card->name;
}

// The number alone may not identify the mode, as 2Eh shows; the call it was set through matters
// too.
uint16_t CurrentVideoMode() {
    return Card.modeNumber;
}

bool GraphicsModeShown() {
    return Card.kind != FrameKind::Text;
}
