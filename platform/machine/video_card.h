// video_card.h -- the emulated video card's units and their shared state (machine only).
//
// The card is split into units as the hardware is: sequencer, graphics
// controller (with the latches), CRT controller, attribute controller, DAC,
// video memory, the chip's own bank and extension registers, the video BIOS
// and its VESA extension. They share the register file `Vga` and the card
// state `Card`; each unit registers its ports in its Install* function, all of
// which InstallVideoBios calls.
//
// Video memory layout (16 MiB, `VideoMemory()`):
//   - text modes: character and attribute bytes in turn from offset 0, as the
//     program sees them at B800h (B000h in mode 7); page n starts at n × 4096;
//   - packed modes (8, 15, 16, 24 bits): linear, the pixel at line y and byte
//     x of the line lies at y × pitch + x; the A000h window shows the 64 KiB
//     from the card's bank base on;
//   - planar modes (2 and 16 colours): plane p of plane byte address a lies at
//     p × PlaneSize + a; the window shows plane addresses from the bank base on.
// The display starts at offset 0 (text: at the current page).
//
// A bank register write recomputes `Card.readBase` and `Card.writeBase` (byte
// offsets of window offset 0 for reads and writes); window accesses only add.
#pragma once

#include <cstdint>

struct Registers;

// How a mode keeps its pixels.
enum class FrameKind : uint8_t { Text, Planar, Packed };

// How a mode is set: the BIOS call that knows its number.
enum class ModeCall : uint8_t {
    Bios,        // int 10h AH = 00h (and VESA 4F02h with a number below 100h)
    VideoSeven,  // int 10h AX = 6F05h, BL = mode
    HiColor,     // int 10h AX = 10F0h, BL = mode (15 bits; 16 after 10F2h BL = 2)
    TrueE0,      // int 10h AX = 10E0h, BL = mode (24 bits)
    TrueF0,      // int 10h AX = 10F0h, BH = mode, BL = FFh (24 bits)
    Vesa         // int 10h AX = 4F02h, BX = mode
};

// One mode a card knows.
struct CardMode {
    uint16_t number = 0;  // BIOS, vendor or VESA number
    ModeCall call = ModeCall::Bios;
    uint16_t width = 0;            // pixels (text: columns)
    uint16_t height = 0;           // lines (text: rows)
    uint8_t bits = 0;              // 0 text, 4 planar (also the 2-colour modes), 8, 15, 16, 24
    uint16_t bytesPerLine = 0;     // pitch of one line (planar: of one plane)
    bool blueFirst = false;        // 24 bits: blue, green, red in memory
    uint8_t planeEnable = 0x0F;    // planar: colour plane enable of the attribute controller
    uint16_t granularityKiB = 64;  // VESA window granularity
};

// Bank register families, decoded into the window position.
enum class BankKind : uint8_t {
    None,
    Et3000,
    Et4000,
    W32,
    Trident,
    Paradise,
    Oak,
    Ati,
    VideoSeven,
    Vesa
};

// One emulated card: its automation name, bank decoding and mode list.
struct EmulatedCard {
    const char* name;
    BankKind bank;
    const CardMode* modes;
    int modeCount;
    bool atiRom;  // ROM carries the ATI signature
};

// The VGA register file (indices as in the data books).
struct VgaRegisters {
    uint8_t seqIndex = 0;
    uint8_t seq[256] = {};  // 02h map mask; Trident 0Bh/0Eh; Video Seven 06h, F6h, F9h
    uint8_t gcIndex = 0;
    uint8_t gc[256] = {};  // 00h set/reset, 01h enable, 03h rotate/function, 04h read map,
                           // 05h mode, 06h misc, 08h bit mask; Paradise 09h, 0Fh
    uint8_t crtcIndex = 0;
    uint8_t crtc[256] =
        {};  // 0Ah/0Bh cursor shape, 0Ch/0Dh start, 0Eh/0Fh cursor, 13h offset, Tseng 3Fh
    uint8_t attrIndex = 0;
    bool attrData = false;  // 3C0h flip-flop: next write is data
    uint8_t attr[32] =
        {};  // 00h-0Fh palette, 10h mode control, 11h overscan, 12h plane enable, 14h colour select
    uint8_t misc = 0x67;       // miscellaneous output
    uint8_t dac[256][3] = {};  // 6-bit red, green, blue
    uint8_t dacWriteIndex = 0, dacReadIndex = 0, dacComponent = 0;
    bool dacReading = false;  // last index written was 3C7h
    uint8_t pelMask = 0xFF;
    uint8_t latch[4] = {};  // planar latches, loaded by every window read
    bool retrace = false;   // input status 1 bit 0
    // derived, recomputed when the graphics controller is written
    uint8_t writeMode = 0, readMode = 0, rotate = 0, function = 0;
    // four plane bytes (plane p in bits 8p..8p+7): set/reset, its enable, the bit mask
    uint32_t setResetPlanes = 0, enableSetResetPlanes = 0, bitMaskPlanes = 0;
};
extern VgaRegisters Vga;

// The card's own state beside the VGA registers.
struct CardState {
    const EmulatedCard* card = nullptr;
    const CardMode* mode = nullptr;  // current mode
    uint16_t modeNumber = 3;         // as 0Fh / 4F03h report it
    FrameKind kind = FrameKind::Text;
    uint32_t pitch = 160;  // bytes per line now (CRT offset may widen it)
    uint32_t readBase = 0, writeBase = 0;
    uint32_t displayStart = 0;
    uint8_t page = 0;
    // chip registers
    uint8_t segment = 0;              // Tseng 3CDh
    uint8_t segmentHigh = 0;          // Tseng W32 3CBh
    uint8_t tsengKey = 0;             // 3BFh
    uint8_t modeControl = 0;          // 3D8h / 3B8h
    uint8_t oakBank = 0;              // OAK 3DFh
    uint8_t atiIndex = 0;             // 1CEh
    uint8_t ati[256] = {};            // extended registers behind 1CFh
    uint16_t vesaWindow[2] = {0, 0};  // 4F05h windows A and B, granularity units
    bool hiColor16 = false;           // 10F2h BL = 2: 5-6-5 pixels
    bool extensions = false;          // Video Seven sequencer 06h = EAh; Paradise 0Fh = 05h
    bool tridentNew = false;          // Trident: mode-control registers in their new bank
};
extern CardState Card;

// Plane size in planar modes.
inline constexpr uint32_t PlaneSize = 1u << 20;

// The 64 KiB of ROM from C0000h (memory.cpp); the ROM is read-only to programs.
uint8_t* RomImage();

// Cards (emulated_cards.cpp).
const EmulatedCard* FindEmulatedCard(const char* name);  // by automation name; nullptr if none
const CardMode* FindCardMode(uint16_t number,
                             ModeCall call);  // a mode of the current card, or nullptr
void UpdateBanks();         // recomputes the window bases; after any bank register write
void ResetChipRegisters();  // bank registers and VESA windows to 0 (a mode set does this)
void BuildVideoRom();       // the ROM image at C000h for the current card
void InstallChipPorts();    // 3CDh, 3CBh, 3BFh, 3D8h/3B8h, 3DFh, 1CEh/1CFh, 3C2h/3CCh, 3CAh

// Video BIOS (video_bios.cpp). SetCardMode sets a mode of the card as its
// BIOS does (registers, BIOS data area, memory cleared unless `clear` is
// false) and traces it; ApplyCardMode does the same without the trace.
// ResetCard makes `card` the emulated one, in text mode 3.
void SetCardMode(const CardMode& mode, bool clear);
void ApplyCardMode(const CardMode& mode, bool clear);
void ResetCard(const EmulatedCard& card);

// VESA BIOS (vesa_bios.cpp): functions 4F00h-4F05h.
void VesaBios(Registers& regs);
inline constexpr uint16_t VesaRomModeList = 0x0200;  // offset of the mode list at C000h
inline constexpr uint16_t VesaRomOem = 0x0180;       // offset of the OEM string

// VGA units: port registration and defaults for a mode.
void InstallSequencerPorts();
void InstallGraphicsPorts();
void InstallCrtcPorts();
void InstallAttributePorts();
void InstallDacPorts();
void UpdateGraphicsDerived();  // after a write of graphics controller 00h, 01h, 03h, 05h or 08h
// Planar CPU access to plane byte `address` of `memory` (vga_graphics.cpp):
// a read loads the latches; a write goes through write modes 0-3.
uint8_t PlanarRead(uint8_t* memory, uint32_t address);
void PlanarWrite(uint8_t* memory, uint32_t address, uint8_t value);
// `count` writes of the same value from plane byte `address` on, as many
// PlanarWrite calls store (address + count <= PlaneSize).
void PlanarFill(uint8_t* memory, uint32_t address, uint32_t count, uint8_t value);
// CRT offset (13h, Tseng 3Fh bit 7) for a pitch in bytes (vga_crtc.cpp).
void SetCrtcPitch(uint32_t pitch);
void LoadDefaultDac(bool palette256);
void LoadDefaultAttributes(const CardMode& mode);

// Video memory and the windows (video_memory.cpp). `linear` is A0000h..BFFFFh.
uint8_t VideoWindowRead(uint32_t linear);
void VideoWindowWrite(uint32_t linear, uint8_t value);
// Host pointer to a run of `count` bytes at `linear` when the run is plain
// video memory (text or packed window within one bank); nullptr otherwise
// (planar, unmapped, or past the end of video memory).
uint8_t* VideoWindowRun(uint32_t linear, uint32_t count, bool write);
// `count` window writes of `value` at `linear` in a planar mode, done at once
// when the run lies in the window and in one plane span; false (nothing
// written) otherwise.
bool VideoWindowFill(uint32_t linear, uint32_t count, uint8_t value);
// Whether window accesses go through the planar latch logic.
bool VideoWindowPlanar();

// Colour of a DAC entry as 8-bit components.
inline uint8_t DacComponent8(uint8_t v6) {
    return static_cast<uint8_t>((v6 << 2) | (v6 >> 4));
}
