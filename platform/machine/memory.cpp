// memory.cpp -- conventional memory, the ROM, the video window, selectors and DOS blocks.
#include "platform/machine/memory.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <map>
#include <vector>

#include "platform/machine/host_link.h"
#include "platform/machine/interrupts.h"
#include "platform/machine/video_card.h"

// Maps the emulated PC's linear addresses onto host storage. A far pointer becomes a linear
// address in LinearAddress, by descriptor or by real-mode segment, and the byte and block
// functions then send it to the Image array or to the video card's window. Block transfers are cut
// at region borders, so each piece has one kind of storage behind it and can take a host pointer
// where there is one. DOS blocks and selectors share the descriptor table, which is filled with
// its predefined entries on first use.
const uint16_t SelectorA000 = 0xA000;
const uint16_t SelectorB000 = 0xB000;
const uint16_t SelectorB800 = 0xB800;
const uint16_t Selector0040 = 0x0040;

namespace {

// FFFFh:FFFFh in real mode gives FFFF0h + FFFFh = 10FFEFh, so every real-mode address falls inside
// the array.
constexpr uint32_t MemoryTop = 0x10FFF0;  // one past the last byte
constexpr uint32_t ConventionalTop = 0xA0000;
constexpr uint32_t WindowStart = 0xA0000;
constexpr uint32_t RomStart = 0xC0000;
constexpr uint32_t HighStart = 0x100000;

// DOS blocks come from this range of paragraphs (the program sits below).
constexpr uint16_t DosArenaStart = 0x2000;
constexpr uint16_t DosArenaEnd = 0xA000;

// Indexed directly by linear address. The stretch A0000h..BFFFFh exists only to keep that indexing
// simple, as accesses there go to the card.
uint8_t Image[MemoryTop];

struct Descriptor {
    bool used = false;
    uint32_t base = 0;
    uint32_t limit = 0;  // highest valid offset
};
constexpr int DescriptorCount = 8192;
Descriptor Descriptors[DescriptorCount];
bool DescriptorsReady = false;

struct DosBlock {
    uint16_t paragraphs;
    uint16_t selector;
};
std::map<uint16_t, DosBlock> DosBlocks;  // by segment

bool IsRam(uint32_t linear) {
    return linear < ConventionalTop || (linear >= HighStart && linear < MemoryTop);
}
bool IsWindow(uint32_t linear) {
    return linear >= WindowStart && linear < RomStart;
}

// End of the region holding `linear`: RAM, each video window, ROM, high memory.
uint32_t RegionEnd(uint32_t linear) {
    if (linear < ConventionalTop) return ConventionalTop;
    if (linear < 0xB0000) return 0xB0000;
    if (linear < 0xB8000) return 0xB8000;
    if (linear < RomStart) return RomStart;
    if (linear < HighStart) return HighStart;
    if (linear < MemoryTop) return MemoryTop;
    return 0xFFFFFFFFu;
}

// Runs before every table lookup or allocation, so the predefined entries are already marked used
// when AllocateSelector searches. B800h lands in entry 1700h with base B8000h.
void SetupDescriptors() {
    if (DescriptorsReady) return;
    DescriptorsReady = true;
    for (uint16_t s : {SelectorA000, SelectorB000, SelectorB800, Selector0040})
        Descriptors[s >> 3] = {true, s * 16u, 0xFFFF};
}

// The low three bits of a selector are ignored, and the remaining 13 bits cannot exceed the 8192
// entries. Null means the zero selector or an unused entry.
Descriptor* FindDescriptor(uint16_t selector) {
    SetupDescriptors();
    Descriptor& d = Descriptors[selector >> 3];
    if (selector == 0 || !d.used) return nullptr;
    return &d;
}

[[noreturn]] void ProtectionFault() {
    std::fputs("Allgemeiner Schutzfehler\n", stderr);
    HaltThroughHost(216);
}

// Host pointer for a run that lies in one region, or nullptr.
uint8_t* RunPointer(uint32_t linear, uint32_t count, bool write) {
    if (IsRam(linear)) return Image + linear;
    if (IsWindow(linear)) return VideoWindowRun(linear, count, write);
    if (!write && linear >= RomStart && linear < HighStart) return Image + linear;
    return nullptr;
}

// Bytes of the run that fit before the region ends. For 20h bytes at 9FFF0h this gives 10h, and
// the caller's next round starts at A0000h in the video window.
uint32_t PieceLength(uint32_t linear, uint32_t count) {
    uint32_t end = RegionEnd(linear);
    return end - linear < count ? end - linear : count;
}

}  // namespace

// A count of 0 is checked as one byte. The result is linear only at its start: the caller may
// touch count bytes from there.
uint32_t LinearAddress(FarPtr p, uint32_t count) {
    if (count == 0) count = 1;
    if (!ProtectedMode()) {
        if (p.offset + count - 1 > 0xFFFFu) ProtectionFault();
        return RealAddress(p.selector, p.offset);
    }
    Descriptor* d = FindDescriptor(p.selector);
    // The limit is compared with count - 1 first, so the subtraction after it cannot wrap below
    // zero. With limit FFFFh and a word access, offset FFFEh passes and FFFFh faults.
    if (d == nullptr || d->limit < count - 1 || p.offset > d->limit - (count - 1))
        ProtectionFault();
    return d->base + p.offset;
}

// The window is tested before the general array read, which then serves both ROM and high memory.
// Addresses past the top read as FFh.
uint8_t ReadByte(uint32_t linear) {
    if (linear < ConventionalTop) return Image[linear];
    if (IsWindow(linear)) return VideoWindowRead(linear);
    if (linear < MemoryTop) return Image[linear];
    return 0xFF;
}

void WriteByte(uint32_t linear, uint8_t value) {
    if (IsRam(linear))
        Image[linear] = value;
    else if (IsWindow(linear))
        VideoWindowWrite(linear, value);
    // ROM and nothing: ignored
}

uint8_t* VideoWindowPointer(uint32_t linear, uint32_t count, bool write) {
    if (!IsWindow(linear) || VideoWindowPlanar()) return nullptr;
    return VideoWindowRun(linear, count, write);
}

uint16_t ReadWord(uint32_t linear) {
    return static_cast<uint16_t>(ReadByte(linear) | (ReadByte(linear + 1) << 8));
}

void WriteWord(uint32_t linear, uint16_t value) {
    WriteByte(linear, value & 0xFF);
    WriteByte(linear + 1, value >> 8);
}

void FillMemory(uint32_t linear, uint32_t count, uint8_t value) {
    while (count > 0) {
        uint32_t n = PieceLength(linear, count);
        // A direct pointer is tried first, then the card's own fill, and single bytes last. For
        // ROM the pointer is null and WriteByte drops each byte.
        if (uint8_t* p = RunPointer(linear, n, true))
            std::memset(p, value, n);
        else if (!(IsWindow(linear) && VideoWindowFill(linear, n, value)))
            for (uint32_t i = 0; i < n; ++i) WriteByte(linear + i, value);
        linear += n;
        count -= n;
    }
}

void CopyToMemory(uint32_t linear, const void* source, uint32_t count) {
    const uint8_t* s = static_cast<const uint8_t*>(source);
    while (count > 0) {
        uint32_t n = PieceLength(linear, count);
        if (uint8_t* p = RunPointer(linear, n, true))
            std::memcpy(p, s, n);
        else
            for (uint32_t i = 0; i < n; ++i) WriteByte(linear + i, s[i]);
        linear += n;
        s += n;
        count -= n;
    }
}

void CopyFromMemory(void* dest, uint32_t linear, uint32_t count) {
    uint8_t* d = static_cast<uint8_t*>(dest);
    while (count > 0) {
        uint32_t n = PieceLength(linear, count);
        if (uint8_t* p = RunPointer(linear, n, false))
            std::memcpy(d, p, n);
        else
            for (uint32_t i = 0; i < n; ++i) d[i] = ReadByte(linear + i);
        linear += n;
        d += n;
        count -= n;
    }
}

void MoveMemory(uint32_t source, uint32_t dest, uint32_t count) {
    if (count == 0 || source == dest) return;
    // A direct move needs both ranges to lie whole in one region each; a range that crosses a
    // border leaves its pointer null and takes a slower path below.
    uint8_t* from =
        PieceLength(source, count) == count ? RunPointer(source, count, false) : nullptr;
    uint8_t* to = PieceLength(dest, count) == count ? RunPointer(dest, count, true) : nullptr;
    if (from != nullptr && to != nullptr) {
        std::memmove(to, from, count);
        return;
    }
    bool window = IsWindow(source) || IsWindow(dest) || IsWindow(source + count - 1) ||
                  IsWindow(dest + count - 1);
    if (window && VideoWindowPlanar()) {
        // byte by byte through the latches, in the direction that keeps overlaps intact
        if (source < dest)
            for (uint32_t i = count; i-- > 0;) WriteByte(dest + i, ReadByte(source + i));
        else
            for (uint32_t i = 0; i < count; ++i) WriteByte(dest + i, ReadByte(source + i));
        return;
    }
    // The whole source is read before the first write, so overlapping ranges come out right even
    // when the copy is done in pieces.
    std::vector<uint8_t> buffer(count);
    CopyFromMemory(buffer.data(), source, count);
    CopyToMemory(dest, buffer.data(), count);
}

uint8_t* HostPointer(uint32_t linear, uint32_t count) {
    // Comparing count with the space left, not linear + count with the top, avoids 32-bit
    // wraparound.
    if (linear >= ConventionalTop || count > ConventionalTop - linear) return nullptr;
    return Image + linear;
}

// Writable, unlike the ROM seen through WriteByte, so the ROM's contents can be put in place
// through this pointer.
uint8_t* RomImage() {
    return Image + RomStart;
}

uint16_t AllocateSelector() {
    SetupDescriptors();
    // Entry 0 is skipped because selector 0 is null and also means failure. Entry 1 gives 0Fh;
    // entry 8 belongs to selector 40h, so after 3Fh comes 4Fh.
    for (int i = 1; i < DescriptorCount; ++i) {
        if (!Descriptors[i].used) {
            Descriptors[i] = {true, 0, 0};
            return static_cast<uint16_t>(i << 3 | 7);
        }
    }
    return 0;
}

bool SetSelectorBase(uint16_t selector, uint32_t base) {
    Descriptor* d = FindDescriptor(selector);
    if (d == nullptr) return false;
    d->base = base;
    return true;
}

bool SetSelectorLimit(uint16_t selector, uint32_t limit) {
    Descriptor* d = FindDescriptor(selector);
    if (d == nullptr) return false;
    d->limit = limit;
    return true;
}

bool FreeSelector(uint16_t selector) {
    Descriptor* d = FindDescriptor(selector);
    if (d == nullptr) return false;
    for (uint16_t s : {SelectorA000, SelectorB000, SelectorB800, Selector0040})
        if (selector == s) return false;  // predefined ones stay
    *d = Descriptor{};
    return true;
}

uint32_t SelectorBase(uint16_t selector) {
    Descriptor* d = FindDescriptor(selector);
    return d == nullptr ? 0 : d->base;
}

bool AllocateDosBlock(uint16_t paragraphs, uint16_t& selector, uint16_t& segment) {
    // A size of zero would make the limit 0 - 1, which wraps to FFFFFFFFh.
    if (paragraphs == 0) return false;
    // first fit in the arena, blocks ordered by segment
    uint32_t candidate = DosArenaStart;
    for (const auto& [start, block] : DosBlocks) {
        // Stops at the first gap that is large enough. With 10h-paragraph blocks at 2000h and
        // 2020h, a request for 10h moves the candidate to 2010h, and 2020h >= 2020h ends the
        // search there.
        if (start >= candidate + paragraphs) break;
        candidate = start + block.paragraphs;
    }
    if (candidate + paragraphs > DosArenaEnd) return false;
    // The selector is taken only once the space is known to fit, so a failure on either count
    // leaves nothing to undo.
    uint16_t sel = AllocateSelector();
    if (sel == 0) return false;
    SetSelectorBase(sel, candidate * 16);
    SetSelectorLimit(sel, paragraphs * 16u - 1);
    segment = static_cast<uint16_t>(candidate);
    selector = sel;
    DosBlocks[segment] = {paragraphs, sel};
    return true;
}

// The map is keyed by segment, so the selector has to be searched for. Its descriptor and the
// paragraphs are released together.
bool FreeDosBlock(uint16_t selector) {
    for (auto it = DosBlocks.begin(); it != DosBlocks.end(); ++it) {
        if (it->second.selector == selector) {
            FreeSelector(selector);
            DosBlocks.erase(it);
            return true;
        }
    }
    return false;
}
