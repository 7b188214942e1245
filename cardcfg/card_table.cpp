// card_table.cpp -- the card table, the mode lists and SelectCard.
#include "cardcfg/card_table.h"

#include <array>
#include <cstddef>

#include "cardcfg/card_procedures.h"
#include "platform/dos/console.h"
#include "platform/dos/cp437.h"
#include "platform/host/system.h"

namespace {

// Builds the mode list of each supported card at compile time and ties it to that card's bank, set
// and restore procedures in CardTable. Row turns a size, a colour count and a mode number into a
// full record, With changes what differs from the defaults, and Join and First assemble lists from
// shared parts. The results are copied into writable arrays, to which the table's records point.
// SelectCard copies one record and its first mode into CurrentCard and CurrentMode; it sets no
// mode itself, which is left to the record's setMode.
enum class Colours { C2, C16, C256, C32K, C64K, C16M };
using enum Colours;

// Pixel width to height, in ten-thousandths. On a 4:3 screen 320 × 200 gives (4/3) / (320/200) =
// 0.8333, hence 8333. Sizes not named here count as square, 1280 × 1024 among them.
constexpr int16_t AspectOf(int16_t width, int16_t height) {
    if (width == 320 && height == 200) return 8333;
    if (width == 640 && height == 400) return 8333;
    if (width == 640 && height == 200) return 4500;
    if (width == 640 && height == 350) return 7750;
    return 10000;
}

// One table row by the default rules: depth and line length from the colours.
constexpr ModeRecord Row(int16_t width, int16_t height, Colours colours, int16_t number) {
    ModeRecord m;
    m.width = width;
    m.height = height;
    m.modeNumber = number;
    m.aspectX = AspectOf(width, height);
    m.aspectY = 10000;
    m.memoryKind = 1;
    m.blueFirst = 0;
    switch (colours) {
        case C2:
            m.bitsPerPlane = 1;
            m.planes = 1;
            m.bytesPerLine = width / 8;
            break;
        case C16:
            m.bitsPerPlane = 1;
            m.planes = 4;
            // Bytes of one plane, not of all four: 640 pixels take 80 bytes in each plane.
            m.bytesPerLine = width / 8;
            break;
        case C256:
            m.bitsPerPlane = 8;
            m.planes = 1;
            m.bytesPerLine = width;
            break;
        case C32K:
            // 15 bits still occupy two bytes a pixel, so 640 pixels take 1280 bytes, the same as
            // with 16 bits.
            m.bitsPerPlane = 15;
            m.planes = 1;
            m.bytesPerLine = 2 * width;
            break;
        case C64K:
            m.bitsPerPlane = 16;
            m.planes = 1;
            m.bytesPerLine = 2 * width;
            break;
        case C16M:
            m.bitsPerPlane = 24;
            m.planes = 1;
            m.bytesPerLine = 3 * width;
            break;
    }
    return m;
}

// Takes the row by value and returns the changed copy. Both fields are replaced, so a caller that
// wants to change only blueFirst has to repeat the default line length.
constexpr ModeRecord With(ModeRecord m, uint16_t bytesPerLine, uint8_t blueFirst) {
    m.bytesPerLine = bytesPerLine;
    m.blueFirst = blueFirst;
    return m;
}

template <std::size_t N>
using Rows = std::array<ModeRecord, N>;

// The length of the result is the sum of the parts' lengths. A list declared with another row
// count therefore does not compile, and adding a row means raising the number in the declarations
// too.
template <std::size_t... N>
constexpr auto Join(const Rows<N>&... parts) {
    Rows<(N + ...)> out{};
    std::size_t i = 0;
    (
        [&] {
            // Runs once per part, from left to right, with i carried on from part to part, so rows
            // keep the order of the arguments.
            for (const ModeRecord& m : parts) out[i++] = m;
        }(),
        ...);
    return out;
}

// Used to drop the last row of a list: 22 of the 23 SpeedStar 24 rows leave out its 24-bit mode,
// so that another card can append its own.
template <std::size_t Count, std::size_t N>
constexpr Rows<Count> First(const Rows<N>& rows) {
    static_assert(Count <= N);
    Rows<Count> out{};
    for (std::size_t i = 0; i < Count; ++i) out[i] = rows[i];
    return out;
}

// The 2-colour and 16-colour rows share the numbers 0Dh, 0Eh and 10h; only 640 × 480 has one for
// each, 11h and 12h. A mode number alone thus does not identify a row.
constexpr Rows<8> VgaBlock = {Row(320, 200, C2, 0x0D),  Row(640, 200, C2, 0x0E),
                              Row(640, 350, C2, 0x10),  Row(640, 480, C2, 0x11),
                              Row(320, 200, C16, 0x0D), Row(640, 200, C16, 0x0E),
                              Row(640, 350, C16, 0x10), Row(640, 480, C16, 0x12)};

constexpr Rows<17> Et4000List =
    Join(VgaBlock,
         Rows<9>{Row(800, 600, C16, 0x29), Row(1024, 768, C16, 0x37), Row(1280, 1024, C16, 0x3D),
                 Row(320, 200, C256, 0x13), Row(640, 350, C256, 0x2D), Row(640, 400, C256, 0x2F),
                 Row(640, 480, C256, 0x2E), Row(800, 600, C256, 0x30), Row(1024, 768, C256, 0x38)});

constexpr Rows<9> VgaModesInit = Join(VgaBlock, Rows<1>{Row(320, 200, C256, 0x13)});

// Not derived from Et4000List, because it has 960 × 720 and lacks 640 × 400 and 1024 × 768 in 256
// colours.
constexpr Rows<15> Et3000ModesInit = Join(
    VgaBlock, Rows<7>{Row(800, 600, C16, 0x29), Row(960, 720, C16, 0x36), Row(1024, 768, C16, 0x37),
                      Row(320, 200, C256, 0x13), Row(640, 350, C256, 0x2D),
                      Row(640, 480, C256, 0x2E), Row(800, 600, C256, 0x30)});

// Written out in full since a 2-colour 1024 × 768 row stands between the rows that VgaBlock keeps
// together.
constexpr Rows<16> VideoSevenModesInit = {
    Row(320, 200, C2, 0x0D),   Row(640, 200, C2, 0x0E),   Row(640, 350, C2, 0x10),
    Row(640, 480, C2, 0x11),   Row(1024, 768, C2, 0x63),  Row(320, 200, C16, 0x0D),
    Row(640, 200, C16, 0x0E),  Row(640, 350, C16, 0x10),  Row(640, 480, C16, 0x12),
    Row(720, 540, C16, 0x61),  Row(800, 600, C16, 0x62),  Row(1024, 768, C16, 0x65),
    Row(320, 200, C256, 0x13), Row(640, 400, C256, 0x66), Row(640, 480, C256, 0x67),
    Row(800, 600, C256, 0x69)};

constexpr Rows<15> AtiModesInit =
    Join(VgaBlock,
         Rows<7>{Row(800, 600, C16, 0x54), Row(1024, 768, C16, 0x55), Row(320, 200, C256, 0x13),
                 Row(640, 400, C256, 0x61), Row(640, 480, C256, 0x62), Row(800, 600, C256, 0x63),
                 Row(1024, 768, C256, 0x64)});

constexpr Rows<13> Trident8800ModesInit =
    Join(VgaBlock,
         Rows<5>{Row(800, 600, C16, 0x5B), Row(1024, 768, C16, 0x5F), Row(320, 200, C256, 0x13),
                 Row(640, 400, C256, 0x5C), Row(640, 480, C256, 0x5D)});

constexpr Rows<15> Trident8900ModesInit =
    Join(Trident8800ModesInit, Rows<2>{Row(800, 600, C256, 0x5E), Row(1024, 768, C256, 0x62)});

constexpr Rows<16> ParadiseModesInit = {
    Row(320, 200, C2, 0x0D),   Row(640, 200, C2, 0x0E),   Row(640, 350, C2, 0x10),
    Row(640, 480, C2, 0x11),   Row(800, 600, C2, 0x59),   Row(320, 200, C16, 0x0D),
    Row(640, 200, C16, 0x0E),  Row(640, 350, C16, 0x10),  Row(640, 480, C16, 0x12),
    Row(800, 600, C16, 0x58),  Row(1024, 768, C16, 0x5D), Row(320, 200, C256, 0x13),
    Row(640, 400, C256, 0x5E), Row(640, 480, C256, 0x5F), Row(800, 600, C256, 0x5C),
    Row(1024, 768, C256, 0x60)};

constexpr Rows<15> OakModesInit =
    Join(VgaBlock,
         Rows<7>{Row(800, 600, C16, 0x52), Row(1024, 768, C16, 0x56), Row(1280, 1024, C16, 0x58),
                 Row(320, 200, C256, 0x13), Row(640, 480, C256, 0x53), Row(800, 600, C256, 0x54),
                 Row(1024, 768, C256, 0x59)});

// Rows 9..36 stay free for the detection.
constexpr Rows<VesaModeRows> VesaModesInit =
    Join(Rows<1>{Row(320, 200, C256, 0x13)}, VgaBlock, Rows<VesaModeRows - VesaFixedRows>{});

// The 32768-colour rows reuse the numbers of the 256-colour ones. SetModeSpeedStar24 goes by the
// depth of the row and sends them through AX = 10F0h.
constexpr Rows<22> SpeedStar24Head =
    Join(Et4000List,
         Rows<5>{Row(320, 200, C32K, 0x13), Row(640, 350, C32K, 0x2D), Row(640, 400, C32K, 0x2F),
                 Row(640, 480, C32K, 0x2E), Row(800, 600, C32K, 0x30)});

// A line takes 2048 bytes although 640 pixels fill only 1920, leaving 128 unused. 64 KiB / 2048 =
// 32 whole lines, so no line crosses a bank boundary.
constexpr Rows<23> SpeedStar24ModesInit =
    Join(SpeedStar24Head, Rows<1>{With(Row(640, 480, C16M, 0x2E), 2048, 0)});

// Its deep modes have numbers of their own (62h, 63h, 72h), so the table can give this card plain
// SetModeBios. The 24-bit row keeps the default 1920 bytes a line.
constexpr Rows<20> SpeedStar24xModesInit =
    Join(VgaBlock,
         Rows<12>{Row(800, 600, C16, 0x58), Row(1024, 768, C16, 0x5D), Row(1280, 960, C16, 0x6C),
                  Row(1280, 1024, C16, 0x64), Row(320, 200, C256, 0x13), Row(640, 400, C256, 0x5E),
                  Row(640, 480, C256, 0x5F), Row(800, 600, C256, 0x5C), Row(1024, 768, C256, 0x60),
                  Row(640, 480, C32K, 0x62), Row(800, 600, C32K, 0x63), Row(640, 480, C16M, 0x72)});

// The four 32768-colour rows share their numbers 2Dh..30h with the chip's
// 256-colour modes; SetModeEt4000HiColor sets them through AX = 10F0h.
constexpr Rows<21> Et4000HiColorModesInit =
    Join(Et4000List, Rows<4>{Row(640, 350, C32K, 0x2D), Row(640, 400, C32K, 0x2F),
                             Row(640, 480, C32K, 0x2E), Row(800, 600, C32K, 0x30)});

// Same size and line length as the SpeedStar 24 row it replaces, but with mode number 3Eh and blue
// first.
constexpr Rows<23> Genoa24ModesInit =
    Join(First<22>(SpeedStar24ModesInit), Rows<1>{With(Row(640, 480, C16M, 0x3E), 2048, 1)});

// The 2048 must agree with the line offset that WidenLinesForMegaEva programs; change both
// together.
constexpr Rows<23> MegaEvaModesInit =
    Join(First<22>(SpeedStar24ModesInit), Rows<1>{With(Row(640, 480, C16M, 0x2E), 2048, 1)});

constexpr Rows<17> AtiWonderXlModesInit =
    Join(AtiModesInit, Rows<2>{Row(640, 480, C32K, 0x72), Row(800, 600, C32K, 0x73)});

// The six sizes 320 × 200 ... 1024 × 768 of the Dynamite's deep modes.
constexpr Rows<6> DynamiteSizes(Colours colours) {
    // The same six numbers serve 256, 32768 and 65536 colours; SetModeDynamite tells the depths
    // apart by the row's bits.
    return {Row(320, 200, colours, 0x13), Row(640, 350, colours, 0x2D),
            Row(640, 400, colours, 0x2F), Row(640, 480, colours, 0x2E),
            Row(800, 600, colours, 0x30), Row(1024, 768, colours, 0x38)};
}

// 21 + 6 + 6 + 1 = 34 rows. The last repeats the default 3 × 640 bytes because only its blueFirst
// differs.
constexpr Rows<34> DynamiteModesInit = Join(
    Rows<21>{Row(320, 200, C2, 0x0D),   Row(640, 480, C2, 0x11),    Row(640, 200, C2, 0x0E),
             Row(640, 350, C2, 0x10),   Row(320, 200, C16, 0x0D),   Row(640, 200, C16, 0x0E),
             Row(640, 350, C16, 0x10),  Row(640, 480, C16, 0x12),   Row(800, 600, C2, 0x29),
             Row(1024, 768, C2, 0x37),  Row(1280, 1024, C2, 0x3D),  Row(800, 600, C16, 0x29),
             Row(1024, 768, C16, 0x37), Row(1280, 1024, C16, 0x3D), Row(320, 200, C256, 0x13),
             Row(640, 350, C256, 0x2D), Row(640, 400, C256, 0x2F),  Row(640, 480, C256, 0x2E),
             Row(800, 600, C256, 0x30), Row(1024, 768, C256, 0x38), Row(1280, 1024, C256, 0x3F)},
    DynamiteSizes(C32K), DynamiteSizes(C64K), Rows<1>{With(Row(640, 480, C16M, 0x2E), 3 * 640, 1)});

// The lists the table points to (the VESA one is written by the detection).
constinit Rows<9> VgaModes = VgaModesInit;
// These arrays are writable and have static storage, so the table can hold pointers to them;
// constinit makes sure they are filled before any code runs.
constinit Rows<15> Et3000Modes = Et3000ModesInit;
constinit Rows<17> Et4000Modes = Et4000List;
constinit Rows<16> VideoSevenModes = VideoSevenModesInit;
constinit Rows<15> AtiModes = AtiModesInit;
constinit Rows<13> Trident8800Modes = Trident8800ModesInit;
constinit Rows<15> Trident8900Modes = Trident8900ModesInit;
constinit Rows<16> ParadiseModes = ParadiseModesInit;
constinit Rows<15> OakModes = OakModesInit;
constinit Rows<VesaModeRows> VesaModes = VesaModesInit;
constinit Rows<23> SpeedStar24Modes = SpeedStar24ModesInit;
constinit Rows<20> SpeedStar24xModes = SpeedStar24xModesInit;
constinit Rows<21> Et4000HiColorModes = Et4000HiColorModesInit;
constinit Rows<23> Genoa24Modes = Genoa24ModesInit;
constinit Rows<23> MegaEvaModes = MegaEvaModesInit;
constinit Rows<17> AtiWonderXlModes = AtiWonderXlModesInit;
constinit Rows<34> DynamiteModes = DynamiteModesInit;

// Takes the count apart from the array's length for the VESA card, which starts with 1: only its
// 320 × 200 row in 256 colours counts at first, though the array is longer.
template <std::size_t N>
constexpr CardRecord Card(std::string_view name, Rows<N>& modes, uint16_t count,
                          void (*selectBank)(uint16_t), bool (*setMode)(const ModeRecord&),
                          void (*restoreMode)()) {
    return CardRecord{.name = name,
                      .modeCount = count,
                      .modes = modes.data(),
                      .selectBank = selectBank,
                      .setMode = setMode,
                      .restoreMode = restoreMode,
                      .planarLevel = 3};
}

// For lists that are complete as written: the count is the array's length, so the two cannot
// disagree.
template <std::size_t N>
constexpr CardRecord Card(std::string_view name, Rows<N>& modes, void (*selectBank)(uint16_t),
                          bool (*setMode)(const ModeRecord&), void (*restoreMode)()) {
    return Card(name, modes, static_cast<uint16_t>(N), selectBank, setMode, restoreMode);
}

}  // namespace

// The position in this table is the card index SelectCard takes, so moving an entry changes which
// card an index means. Each setMode has to suit its list: where depths share mode numbers,
// SetModeBios could not tell them apart.
constinit CardRecord CardTable[CardCount] = {
    Card("VGA Standard", VgaModes, SelectBankNone, SetModeBios, RestoreModeBios),
    Card("Tseng ET3000", Et3000Modes, SelectBankEt3000, SetModeBios, RestoreModeBios),
    Card("Tseng ET4000", Et4000Modes, SelectBankEt4000, SetModeBios, RestoreModeBios),
    Card("Video Seven", VideoSevenModes, SelectBankVideoSeven, SetModeVideoSeven,
         RestoreModeVideoSeven),
    Card("ATI", AtiModes, SelectBankAti, SetModeBios, RestoreModeBios),
    Card("Trident 8800", Trident8800Modes, SelectBankTrident, SetModeTrident, RestoreModeBios),
    Card("Trident 8900", Trident8900Modes, SelectBankTrident, SetModeTrident, RestoreModeBios),
    Card("Paradise", ParadiseModes, SelectBankParadise, SetModeBios, RestoreModeBios),
    Card("OAK", OakModes, SelectBankOak, SetModeBios, RestoreModeBios),
    Card("VESA kompatibel", VesaModes, 1, SelectBankVesa, SetModeVesa, RestoreModeBios),
    Card("SpeedStar 24", SpeedStar24Modes, SelectBankEt4000, SetModeSpeedStar24, RestoreModeBios),
    Card("Speedstar 24X", SpeedStar24xModes, SelectBankParadise, SetModeBios, RestoreModeBios),
    Card("ET4000 HiColor", Et4000HiColorModes, SelectBankEt4000, SetModeEt4000HiColor,
         RestoreModeBios),
    Card("Genoa 7900/24", Genoa24Modes, SelectBankEt4000, SetModeGenoa24, RestoreModeBios),
    Card("MegaEva 1024S", MegaEvaModes, SelectBankEt4000, SetModeMegaEva, RestoreModeBios),
    Card("ATI VGA Won XL", AtiWonderXlModes, SelectBankAti, SetModeBios, RestoreModeBios),
    Card("Dynamite W32/i", DynamiteModes, SelectBankW32, SetModeDynamite, RestoreModeBios),
};

uint8_t CurrentCardIndex = 0;
// A copy of the record, but its modes pointer still leads to the shared list. Changed rows are
// seen through it at once; a modeCount changed in CardTable is seen only after another SelectCard.
CardRecord CurrentCard = CardTable[0];
ModeRecord CurrentMode = VgaModesInit[0];

// Accepts 0 to CardCount - 1 and sets the index, record and mode together, so that they describe
// the same card.
void SelectCard(int cardIndex) {
    if (cardIndex < 0 || cardIndex >= CardCount) {
        WriteStdoutLn("Nicht unterstützter VGA-Typ!"_cp437);
        // Must not return: the lines below index the table without another check.
        Halt(1);
    }
    CurrentCardIndex = static_cast<uint8_t>(cardIndex);
    CurrentCard = CardTable[cardIndex];
    // Row 0 is 320 × 200 on every card: 256 colours for VESA, 2 colours for the others.
    CurrentMode = CurrentCard.modes[0];
}
