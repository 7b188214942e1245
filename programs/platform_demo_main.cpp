// platform_demo_main.cpp -- a tour of the emulated PC: text mode, mode 13h, a banked 640 x 480
// mode.
//
// Each screen waits for a key (int 16h). Headless with KUBOLUX_KEYS='Enter'
// and KUBOLUX_SCREENSHOT the picture left behind is the mode 13h pattern.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "cardcfg/card_table.h"
#include "platform/dos/console.h"
#include "platform/dos/cp437.h"
#include "platform/host/system.h"
#include "platform/machine/interrupts.h"
#include "platform/machine/memory.h"
#include "platform/machine/ports.h"
#include "platform/machine/video.h"

namespace {

// Drives the emulated PC as a DOS program would: interrupt 10h sets modes, ports 3C8h and 3C9h
// load the palette, and pixels are copied into the 64 KiB window at A0000h. Both graphics screens
// draw the PatternLine picture, at different sizes. For 640 x 480 a BankedMode is first filled in,
// through the VESA BIOS or from the card table, and its bank procedure then moves the window along
// the picture. The mode is set before palette and pixels.
constexpr uint32_t WindowA000 = 0xA0000;

// Automation names in card-table order.
constexpr const char* CardNames[CardCount] = {
    "vga",           "et3000",   "et4000",  "video7",   "ati",         "trident8800",
    "trident8900",   "paradise", "oak",     "vesa",     "speedstar24", "speedstar24x",
    "et4000hicolor", "genoa",    "megaeva", "atiwonxl", "w32"};

void WaitKey() {
    Registers r;
    r.ax = 0x0000;
    Interrupt(0x16, r);
}

void SetBiosMode(uint8_t mode) {
    Registers r;
    r.ax = mode;
    Interrupt(0x10, r);
}

void WriteAt(uint8_t x, uint8_t y, std::string_view text) {
    GotoXY(x, y);
    ConsoleWrite(text);
}

void TextScreen() {
    TextBackground(1);
    TextColor(15);
    ClrScr();
    TextColor(14);
    WriteAt(2, 2,
            "╔══════════════════════════════════════════════════════════════════════════╗"_cp437);
    WriteAt(2, 3, "║"_cp437);
    WriteAt(77, 3, "║"_cp437);
    WriteAt(2, 4,
            "╚══════════════════════════════════════════════════════════════════════════╝"_cp437);
    TextColor(15);
    WriteAt(22, 3, " KUBOLUX ── Vorführung des emulierten PC "_cp437);
    TextColor(7);
    WriteAt(4, 6, "Karte: "_cp437);
    TextColor(11);
    ConsoleWrite(EmulatedCardName());
    TextColor(7);
    WriteAt(4, 7, "Grüße in Codepage 437: äöü ÄÖÜ ß ½ ° ± √ ∞ ░▒▓█"_cp437);
    WriteAt(4, 9, "Die 16 Textfarben auf den 8 Hintergründen:"_cp437);
    for (uint8_t bg = 0; bg < 8; ++bg) {
        GotoXY(4, static_cast<uint8_t>(11 + bg));
        for (uint8_t fg = 0; fg < 16; ++fg) {
            // Background in bits 4 to 6, foreground in the low four: 1 and 15 give 1Fh. Stopping
            // at background 7 keeps bit 7, the blink bit, clear.
            TextAttr = static_cast<uint8_t>(bg << 4 | fg);
            ConsoleWrite(" Ab "_cp437);
        }
    }
    TextAttr = 0x1F;
    WriteAt(4, 21, "Taste: Modus 13h (320 x 200, 256 Farben), dann 640 x 480 mit Bänken."_cp437);
    WriteAt(4, 23, "Strg+F5: Bildschirmfoto   Alt+Eingabe: Vollbild   Strg+Pause: Abbruch"_cp437);
}

// 256 colours: the 16 text colours, then red, green, blue and grey ramps of 60.
void LoadPalette() {
    static constexpr uint8_t Base[16][3] = {{0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {0, 42, 42},
                                            {42, 0, 0},   {42, 0, 42},  {42, 21, 0},  {42, 42, 42},
                                            {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63},
                                            {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63}};
    // One index write is enough: the DAC moves to the next entry after three components, so each
    // entry must send exactly red, green and blue, each 0..63.
    OutPort(0x3C8, 0);
    for (int i = 0; i < 256; ++i) {
        uint8_t rgb[3] = {0, 0, 0};
        if (i < 16) {
            for (int c = 0; c < 3; ++c) rgb[c] = Base[i][c];
        } else {
            // Entry 100 lies 84 past the text colours: ramp 1 (green), step 24, level 24 * 63 / 59
            // = 25. Step 59 reaches the full 63, and ramp 3 is the grey one.
            int ramp = (i - 16) / 60, level = (i - 16) % 60 * 63 / 59;
            if (ramp < 3)
                rgb[ramp] = static_cast<uint8_t>(level);
            else
                rgb[0] = rgb[1] = rgb[2] = static_cast<uint8_t>(level);
        }
        for (uint8_t component : rgb) OutPort(0x3C9, component);
    }
}

// The test pattern of a w x h picture, one line at a time: bars of the 16
// colours on top, the four ramps below, a white frame and a yellow diagonal.
void PatternLine(int y, int w, int h, std::vector<uint8_t>& line) {
    line.assign(static_cast<size_t>(w), 0);
    for (int x = 0; x < w; ++x) {
        // Upper half: x = 319 of 320 gives bar 15. Lower half: y = 150 of 200 is ramp 2, so x =
        // 160 gets 16 + 120 + 30 = 166; the highest index is 16 + 180 + 59 = 255.
        if (y < h / 2)
            line[x] = static_cast<uint8_t>(x * 16 / w);
        else
            line[x] = static_cast<uint8_t>(16 + ((y - h / 2) * 4 / (h - h / 2)) * 60 + x * 60 / w);
    }
    if (y == 0 || y == h - 1) line.assign(static_cast<size_t>(w), 15);
    line[0] = line[w - 1] = 15;
    // Scales y to 0..w - 1, so h must be at least 2. On the last line d is w - 1, and the bound on
    // x cuts the stroke to one pixel.
    int d = static_cast<int>(static_cast<long>(y) * (w - 1) / (h - 1));
    for (int x = d; x < d + 3 && x < w; ++x) line[x] = 14;
}

void Mode13Screen() {
    SetBiosMode(0x13);
    LoadPalette();
    std::vector<uint8_t> line;
    for (int y = 0; y < 200; ++y) {
        PatternLine(y, 320, 200, line);
        CopyToMemory(WindowA000 + static_cast<uint32_t>(y) * 320, line.data(), 320);
    }
}

// A banked 640 x 480 x 256 mode: the card's bank procedure selects each 64 KiB.
struct BankedMode {
    uint16_t bytesPerLine = 640;
    void (*selectBank)(uint16_t bank) = nullptr;
};

uint16_t VesaBankStep = 1;  // window positions per 64 KiB

void SelectVesaBank(uint16_t bank) {
    Registers r;
    r.ax = 0x4F05;
    r.bx = 0;
    // The BIOS counts window positions in granularity units: at 4 KiB the step is 16, so bank 3 is
    // position 48.
    r.dx = static_cast<uint16_t>(bank * VesaBankStep);
    Interrupt(0x10, r);
}

bool EnterVesa101(BankedMode& mode) {
    uint16_t selector = 0, segment = 0;
    if (!AllocateDosBlock(32, selector, segment)) return false;
    Registers r;
    r.ax = 0x4F01;
    r.cx = 0x101;
    // The BIOS writes the mode information through ES:DI, so ES needs a selector in protected mode
    // and a segment in real mode; the reads below use the segment in both.
    r.es = ProtectedMode() ? selector : segment;
    r.di = 0;
    Interrupt(0x10, r);
    // Granularity in KiB at offset 4, bytes per line at 16. Both are fetched before the status
    // check so that the block is freed on either outcome; they count only if AX is 004Fh.
    uint16_t granularity = ReadWord(RealAddress(segment, 4));
    uint16_t pitch = ReadWord(RealAddress(segment, 16));
    FreeDosBlock(selector);
    if (r.ax != 0x004F) return false;
    r = Registers{};
    r.ax = 0x4F02;
    r.bx = 0x101;
    Interrupt(0x10, r);
    if (r.ax != 0x004F) return false;
    VesaBankStep = static_cast<uint16_t>(64 / (granularity == 0 ? 1 : granularity));
    mode.bytesPerLine = pitch == 0 ? 640 : pitch;
    mode.selectBank = SelectVesaBank;
    return true;
}

// Other cards: their own mode row and procedures from the card table.
bool EnterCardMode(BankedMode& mode) {
    std::string name = EmulatedCardName();
    for (int card = 0; card < CardCount; ++card) {
        if (name != CardNames[card]) continue;
        // The position in CardNames serves as the index into CardTable, so both must keep the same
        // order.
        const CardRecord& record = CardTable[card];
        for (int row = 0; row < record.modeCount; ++row) {
            const ModeRecord& m = record.modes[row];
            if (m.width != 640 || m.height != 480 || PhysicalBitsOf(m) != 8) continue;
            if (!record.setMode(m)) return false;
            mode.bytesPerLine = m.bytesPerLine;
            mode.selectBank = record.selectBank;
            return true;
        }
    }
    return false;
}

void BankedScreen() {
    BankedMode mode;
    bool entered = EmulatedCardName() == "vesa" ? EnterVesa101(mode) : EnterCardMode(mode);
    if (!entered) return;  // the card has no such mode: 13h stays
    LoadPalette();
    std::vector<uint8_t> line;
    // Matches no bank, so the first piece selects bank 0 whatever the mode set left behind.
    int currentBank = -1;
    for (int y = 0; y < 480; ++y) {
        PatternLine(y, 640, 480, line);
        uint32_t offset = static_cast<uint32_t>(y) * mode.bytesPerLine;
        // a line may run across a bank boundary: write it in pieces
        for (uint32_t x = 0; x < 640;) {
            uint32_t at = offset + x;
            int bank = static_cast<int>(at >> 16);
            if (bank != currentBank) {
                mode.selectBank(static_cast<uint16_t>(bank));
                currentBank = bank;
            }
            uint32_t room = 0x10000 - (at & 0xFFFF);
            uint32_t count = 640 - x < room ? 640 - x : room;
            CopyToMemory(WindowA000 + (at & 0xFFFF), line.data() + x, count);
            x += count;
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    PlatformStart(argc, argv, ProgramKind::Graphics);
    TextScreen();
    WaitKey();
    Mode13Screen();
    WaitKey();
    // If no mode could be entered, the 13h picture stays and one more key is still awaited.
    BankedScreen();
    WaitKey();
    SetBiosMode(0x03);
    Halt(0);
}
