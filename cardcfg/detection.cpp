// detection.cpp -- VESA probe and mode enumeration, chip tests, real-mode calls.
#include "cardcfg/detection.h"

#include <cstring>
#include <string>
#include <string_view>

#include "cardcfg/card_procedures.h"
#include "cardcfg/card_table.h"
#include "platform/dos/cp437.h"
#include "platform/host/system.h"
#include "platform/machine/memory.h"

bool VesaProbeEnabled = true;

namespace {

constexpr std::string_view VesaWarning =
    "Wenn Ihr Rechner hängt, starten Sie bitte mit Parameter /NoVESA"_cp437;
// DetectCard erases the warning with one BS-blank-BS per byte, so each character must be a single
// byte. In UTF-8 the "ä" would take two and make 64.
static_assert(VesaWarning.size() == 63);

// DOS blocks are counted in paragraphs of 16 bytes: 512 bytes are 32 paragraphs, the 2048-byte
// stack is 128.
constexpr uint16_t BufferParagraphs = VesaBufferSize / 16;
constexpr uint16_t StackParagraphs = 2048 / 16;
constexpr uint16_t StackPointer = 2046;

uint16_t StackSelector = 0;  // real-mode stack block; 0 while there is none
uint16_t StackSegment = 0;

// The two globals are set only after a successful allocation, so a failure leaves StackSelector at
// 0 and the next call tries again.
bool EnsureRealModeStack() {
    if (StackSelector != 0) return true;
    uint16_t selector = 0, segment = 0;
    if (!AllocateDosBlock(StackParagraphs, selector, segment)) return false;
    StackSelector = selector;
    StackSegment = segment;
    return true;
}

// Words in the VESA blocks are stored low byte first: the bytes 00h A0h give A000h.
uint16_t WordAt(const uint8_t* block, int offset) {
    return static_cast<uint16_t>(block[offset] | block[offset + 1] << 8);
}

// A view of a real-mode segment: in protected mode a temporary selector with
// base segment × 16 and a 64 KiB limit, in real mode the segment itself.
struct SegmentView {
    uint16_t selector = 0;
    bool temporary = false;
};

bool OpenSegment(uint16_t segment, SegmentView& view) {
    if (!ProtectedMode()) {
        view = {segment, false};
        return true;
    }
    const uint16_t selector = AllocateSelector();
    if (selector == 0) return false;
    // C000h becomes base C0000h. When either setting fails the selector is given back, so a false
    // result leaves nothing to close.
    if (!SetSelectorBase(selector, segment * 16u) || !SetSelectorLimit(selector, 0xFFFF)) {
        FreeSelector(selector);
        return false;
    }
    view = {selector, true};
    return true;
}

// Clearing the view makes a second close harmless; a real-mode view owns nothing and is just
// reset.
void CloseSegment(SegmentView& view) {
    if (view.temporary) FreeSelector(view.selector);
    view = {};
}

struct StandardVesaMode {
    uint16_t number;
    int16_t width, height;
    // bits is the depth of the whole pixel over all planes; VesaModeRow divides it, so 102h with 4
    // bits on 4 planes becomes 1 bit per plane.
    int16_t bits, planes;
};

// Standard VESA numbers: their geometry is taken from here, not from the BIOS.
constexpr StandardVesaMode StandardVesaModes[] = {
    {0x100, 640, 400, 8, 1},   {0x101, 640, 480, 8, 1},   {0x102, 800, 600, 4, 4},
    {0x103, 800, 600, 8, 1},   {0x104, 1024, 768, 4, 4},  {0x105, 1024, 768, 8, 1},
    {0x106, 1280, 1024, 4, 4}, {0x107, 1280, 1024, 8, 1}, {0x10D, 320, 200, 15, 1},
    {0x10E, 320, 200, 16, 1},  {0x10F, 320, 200, 24, 1},  {0x110, 640, 480, 15, 1},
    {0x111, 640, 480, 16, 1},  {0x112, 640, 480, 24, 1},  {0x113, 800, 600, 15, 1},
    {0x114, 800, 600, 16, 1},  {0x115, 800, 600, 24, 1},  {0x116, 1024, 768, 15, 1},
    {0x117, 1024, 768, 16, 1}, {0x118, 1024, 768, 24, 1}};

const StandardVesaMode* FindStandardVesaMode(uint16_t number) {
    for (const StandardVesaMode& m : StandardVesaModes)
        if (m.number == number) return &m;
    return nullptr;
}

// The result is set against an aspectY of 10000. For 320 x 200 on a 4:3 screen, (4/320) / (3/200)
// = 0.8333, hence 8333. Sizes not listed count as having square pixels.
int16_t VesaAspectX(int16_t width, int16_t height) {
    if (width == 320 && height == 200) return 8333;
    if (width == 640 && height == 200) return 4500;
    if (width == 640 && height == 350) return 7750;
    if (width == 640 && height == 400) return 8333;
    return 10000;
}

uint8_t MemoryKindOf(uint16_t windowSegment) {
    switch (windowSegment) {
        case 0xA000:
            return 1;
        case 0xB000:
            return 2;
        case 0xB800:
            return 3;
        default:
            return 4;
    }
}

bool SameModeListed(const ModeRecord* rows, uint16_t count, int16_t width, int16_t height,
                    int16_t bits) {
    for (uint16_t i = 0; i < count; ++i)
        if (rows[i].width == width && rows[i].height == height && rows[i].bitsPerPlane == bits)
            return true;
    return false;
}

// The row for VESA mode `number`, or false when the mode is not offered.
bool VesaModeRow(uint16_t number, const uint8_t (&info)[VesaBufferSize], const ModeRecord* rows,
                 uint16_t used, ModeRecord& row) {
    const uint16_t attributes = WordAt(info, 0);
    int16_t width, height, bits, planes;
    // A standard number skips the attribute, depth and duplicate tests below; the caller has
    // already checked through VesaGetModeInfo that the BIOS supports the mode.
    if (const StandardVesaMode* standard = FindStandardVesaMode(number)) {
        width = standard->width;
        height = standard->height;
        bits = standard->bits;
        planes = standard->planes;
    } else {
        // Both bits of 12h must be set: attributes 1Bh pass, while 0Fh, a text mode, leaves only
        // 02h and is refused.
        if ((attributes & 0x12) != 0x12 || info[24] != 1) return false;  // graphics, extended
        width = static_cast<int16_t>(WordAt(info, 18));
        height = static_cast<int16_t>(WordAt(info, 20));
        bits = info[25];
        // only the depths a mode row can have (no packed 4-bit or 32-bit rows)
        if (bits != 1 && bits != 8 && bits != 15 && bits != 16 && bits != 24) return false;
        planes = 1;
        if (SameModeListed(rows, used, width, height, bits)) return false;
    }
    // The row is written only once the mode is accepted, so a refused mode leaves it untouched.
    row = ModeRecord{};
    row.width = width;
    row.height = height;
    row.bitsPerPlane = static_cast<int16_t>(bits / planes);
    row.planes = planes;
    // The line length comes from the BIOS even for standard modes, as it may be longer than the
    // visible width needs.
    row.bytesPerLine = WordAt(info, 16);
    row.modeNumber = static_cast<int16_t>(number);
    row.aspectX = VesaAspectX(width, height);
    row.aspectY = 10000;
    row.blueFirst = 1;
    row.memoryKind = MemoryKindOf(WordAt(info, 8));
    row.frameSelector = 0;
    return true;
}

bool SameTextIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 'a' + 'A');
        if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 'a' + 'A');
        if (x != y) return false;
    }
    return true;
}

// For cards 4 and 3 CurrentCard keeps its old contents. RunGrafconf needs only the index, as a
// starting position for its list, and calls SelectCard itself after the choice.
void AlternativeDetection() {
    if (AtiSignaturePresent())
        CurrentCardIndex = 4;
    else if (VideoSevenPresent())
        CurrentCardIndex = 3;
    else
        SelectCard(0);
}

}  // namespace

void TakeNoVesaSwitch() {
    // Runs from the last argument to the first, so removing one does not shift those still to be
    // looked at.
    for (int i = ParamCount(); i >= 1; --i) {
        const std::string arg = ParamStr(i);
        if (SameTextIgnoringCase(arg, "/NoVESA") || SameTextIgnoringCase(arg, "-NoVESA")) {
            RemoveParam(i);
            VesaProbeEnabled = false;
        }
    }
}

bool RealModeStackAllocated() {
    return StackSelector != 0;
}

void FreeRealModeStack() {
    if (StackSelector == 0) return;
    FreeDosBlock(StackSelector);
    StackSelector = 0;
    StackSegment = 0;
}

bool CallRealModeInterrupt(uint8_t number, Registers& regs, uint8_t (&buffer)[VesaBufferSize]) {
    uint16_t selector = 0, segment = 0;
    if (!AllocateDosBlock(BufferParagraphs, selector, segment)) return false;
    const uint32_t linear = RealAddress(segment, 0);
    CopyToMemory(linear, buffer, VesaBufferSize);
    // ES and DI are overwritten here, so values the caller put there are lost; the other registers
    // go to the interrupt as given and carry its answer back.
    regs.es = segment;
    regs.di = 0;
    bool ok = true;
    if (ProtectedMode())
        ok = EnsureRealModeStack() && RealModeInterrupt(number, regs, StackSegment, StackPointer);
    else
        Interrupt(number, regs);
    // After a failed call the caller's buffer keeps what it held before.
    if (ok) CopyFromMemory(buffer, linear, VesaBufferSize);
    FreeDosBlock(selector);
    return ok;
}

bool VesaDetect(uint8_t (&info)[VesaBufferSize]) {
    // Cleared first, so a BIOS that reports success without filling the block fails the signature
    // test.
    std::memset(info, 0, VesaBufferSize);
    Registers r;
    r.ax = 0x4F00;
    if (!CallRealModeInterrupt(0x10, r, info)) return false;
    return r.ax == 0x004F && std::memcmp(info, "VESA", 4) == 0;
}

bool VesaGetModeInfo(uint16_t mode, uint8_t (&info)[VesaBufferSize]) {
    std::memset(info, 0, VesaBufferSize);
    Registers r;
    r.ax = 0x4F01;
    r.cx = mode;
    if (!CallRealModeInterrupt(0x10, r, info)) return false;
    return r.ax == 0x004F && (info[0] & 1) != 0;
}

void EnumerateVesaModes(const uint8_t (&info)[VesaBufferSize]) {
    CardRecord& vesa = CardTable[VesaCardIndex];
    // Each run starts again at row 9, so a repeated call replaces the detected rows and does not
    // append to them.
    uint16_t next = VesaFixedRows;
    SegmentView list;
    if (OpenSegment(WordAt(info, 16), list)) {
        uint8_t modeInfo[VesaBufferSize];
        // A list without its end marker ends with its segment (no word across the end).
        for (uint32_t offset = WordAt(info, 14); offset < 0xFFFF && next < VesaModeRows;
             offset += 2) {
            const uint16_t number = FarRead16({list.selector, static_cast<uint16_t>(offset)});
            if (number == 0xFFFF) break;
            if (!VesaGetModeInfo(number, modeInfo)) continue;
            // The mode is built directly in the first free row, and next moves on only when it is
            // accepted; otherwise the following mode uses the same row.
            if (VesaModeRow(number, modeInfo, vesa.modes, next, vesa.modes[next])) ++next;
        }
        CloseSegment(list);
    }
    vesa.modeCount = next;
    // CurrentCard is a copy, so its count must be set separately; its modes pointer leads to the
    // same rows, which need no copying.
    if (CurrentCardIndex == VesaCardIndex) CurrentCard.modeCount = next;
}

void DetectCard() {
    if (!VesaProbeEnabled) {
        AlternativeDetection();
        return;
    }
    // Remembers whether a stack existed before, so that only one created by this detection is
    // freed at the end.
    const bool hadStack = RealModeStackAllocated();
    uint8_t info[VesaBufferSize];
    if (VesaDetect(info)) {
        // Must come before EnumerateVesaModes, which updates the count in CurrentCard only when
        // the VESA card is current.
        SelectCard(VesaCardIndex);
        BiosWriteText(VesaWarning);
        EnumerateVesaModes(info);
        for (std::size_t i = 0; i < VesaWarning.size(); ++i) BiosWriteText("\b \b");
    }
    if (!hadStack && RealModeStackAllocated()) FreeRealModeStack();
}

bool AtiSignaturePresent() {
    SegmentView rom;
    // A ROM segment that cannot be opened counts as no ATI card.
    if (!OpenSegment(0xC000, rom)) return false;
    constexpr std::string_view signature = "761295520";
    bool present = true;
    // Compares offsets 31h to 39h and stops at the first difference; the two bytes at 40h are read
    // only when all nine match.
    for (std::size_t i = 0; i < signature.size() && present; ++i)
        present = FarRead8({rom.selector, static_cast<uint16_t>(0x31 + i)}) ==
                  static_cast<uint8_t>(signature[i]);
    present =
        present && FarRead8({rom.selector, 0x40}) == '3' && FarRead8({rom.selector, 0x41}) == '1';
    CloseSegment(rom);
    return present;
}

bool VideoSevenPresent() {
    Registers r;
    r.ax = 0x6F00;
    // Cleared so that a BIOS that ignores the call and leaves BX alone fails the test below.
    r.bx = 0;
    Interrupt(0x10, r);
    return r.bx == 0x5637;
}
