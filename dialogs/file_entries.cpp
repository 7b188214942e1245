// file_entries.cpp -- entry blocks, the slot array, sorting and display lines.
#include "dialogs/file_entries.h"

#include <cstring>
#include <utility>
#include <vector>

#include "dialogs/utilities.h"
#include "platform/dos/console.h"
#include "platform/dos/dos.h"
#include "platform/dos/heap.h"
#include "platform/host/system.h"

// Keeps the directory shown in one global list, Entries, whose slots point to separately
// allocated, packed byte blocks. AllocateEntrySlots has to run before AddEntry, because a list of
// capacity 0 takes nothing. Whoever fills the list sets driveCount and dirCount, and SortEntries
// relies on them to sort directories and files as two ranges. Freeing recomputes a block's size
// from its length byte, so a name's length must not change once it is stored. FormatEntryLine and
// FormatSize only read an entry and build its fixed-column text.
struct FileEntry {
    uint8_t bytes[10];  // attributes, time, size, name length; the name follows
};

EntryList Entries;

namespace {

constexpr std::size_t NameOffset = 10;  // first name byte (the length byte is at 9)

uint8_t* Raw(FileEntry* entry) {
    return entry->bytes;
}
const uint8_t* Raw(const FileEntry* entry) {
    return entry->bytes;
}

int32_t ReadInt32(const uint8_t* at) {
    int32_t value;
    // The integers lie at offsets 1 and 5, so they are copied bytewise instead of being read
    // through a misaligned pointer.
    std::memcpy(&value, at, 4);
    return value;
}

void WriteInt32(uint8_t* at, int32_t value) {
    std::memcpy(at, &value, 4);
}

uint8_t Fold(char c) {
    return DosUpCase(static_cast<uint8_t>(c));
}

// One slot's sort record: its key computed once (names folded to upper case).
struct SortItem {
    std::string text;  // keys N and E
    int64_t number;    // keys S and T (T negated: newest first)
    FileEntry* entry;
};

using SortsBefore = bool (*)(const SortItem&, const SortItem&);

bool ByText(const SortItem& a, const SortItem& b) {
    return a.text < b.text;
}  // unsigned bytes
bool ByNumber(const SortItem& a, const SortItem& b) {
    return a.number < b.number;
}

std::string Folded(std::string_view text) {
    std::string folded(text);
    for (char& c : folded) c = static_cast<char>(Fold(c));
    return folded;
}

// The extension key: the up to three characters after the first dot, then
// the part before it; three blanks and the whole name when the first dot is
// the first character or there is none.
std::string ExtensionKeyOf(std::string_view name) {
    const std::size_t dot = name.find('.');
    // The blanks sort before letters and digits: "readme" gets the key "   README" and comes
    // before "head.3dd" with "3DDHEAD".
    if (dot == std::string_view::npos || dot == 0) return "   " + Folded(name);
    return Folded(name.substr(dot + 1, 3)) + Folded(name.substr(0, dot));
}

SortItem ItemOf(FileEntry* entry, char key) {
    std::string_view name = EntryName(entry);
    std::string shown;  // names holding kept host bytes sort as they are shown
    if (name.find(HostByteMark) != std::string_view::npos) name = shown = DosShownName(name);
    switch (key) {
        case 'N':
            return {Folded(name), 0, entry};
        case 'E':
            return {ExtensionKeyOf(name), 0, entry};
        case 'S':
            return {{}, EntrySize(entry), entry};
        default:
            return {{}, -static_cast<int64_t>(EntryTime(entry)), entry};  // newest first
    }
}

// The quicksort; its order of equal keys is part of the result.
void QuickSort(std::vector<SortItem>& items, int32_t lo, int32_t hi, SortsBefore before) {
    while (lo < hi) {
        int32_t i = lo, j = hi;
        // A copy, since the swaps below may move the pivot's own slot. For the keys 3 1 2 the
        // pivot is 1: the first swap gives 1 3 2 and ends the scan with i = 1 and j = 0, and the
        // loop goes on with 3 2.
        const SortItem pivot = items[(lo + hi) / 2];
        do {
            while (before(items[i], pivot)) ++i;
            while (before(pivot, items[j])) --j;
            // Equal positions are swapped as well, so that both indexes move on and the scan ends.
            if (i <= j) {
                std::swap(items[i], items[j]);
                ++i;
                --j;
            }
        } while (i <= j);
        // the smaller part by recursion, the larger by looping: same order, bounded depth
        if (j - lo < hi - i) {
            if (lo < j) QuickSort(items, lo, j, before);
            lo = i;
        } else {
            if (i < hi) QuickSort(items, i, hi, before);
            hi = j;
        }
    }
}

void SortRange(int32_t lo, int32_t count, char key) {
    if (count < 2) return;
    std::vector<SortItem> items;
    items.reserve(count);
    for (int32_t i = lo; i < lo + count; ++i) items.push_back(ItemOf(Entries.slots[i], key));
    QuickSort(items, 0, count - 1, key == 'N' || key == 'E' ? ByText : ByNumber);
    // Only the references change places; the entry blocks stay where they are.
    for (int32_t i = 0; i < count; ++i) Entries.slots[lo + i] = items[i].entry;
}

// One name field: the text padded to `width` columns, or cut to width - 1
// characters and the cut mark when it is longer than `fits`.
std::string NameField(std::string_view text, std::size_t fits, std::size_t width) {
    // With fits 8 and width 9, "longfilename" becomes "longfil", the cut mark and one blank; with
    // 3 and 3, "html" becomes "ht" and the mark.
    std::string field(text.size() > fits ? text.substr(0, fits - 1) : text);
    if (text.size() > fits) field += EntryCutMark;
    field.resize(width, ' ');
    return field;
}

std::string TwoDigits(int value) {
    return std::string{static_cast<char>('0' + value / 10 % 10),
                       static_cast<char>('0' + value % 10)};
}

}  // namespace

uint8_t EntryAttributes(const FileEntry* entry) {
    return Raw(entry)[0];
}
void SetEntryAttributes(FileEntry* entry, uint8_t attributes) {
    Raw(entry)[0] = attributes;
}
int32_t EntryTime(const FileEntry* entry) {
    return ReadInt32(Raw(entry) + 1);
}
int32_t EntrySize(const FileEntry* entry) {
    return ReadInt32(Raw(entry) + 5);
}

// The view points into the entry's block, so it must not be used after FreeEntries; a caller that
// needs the name longer copies it.
std::string_view EntryName(const FileEntry* entry) {
    return {reinterpret_cast<const char*>(Raw(entry) + NameOffset), Raw(entry)[9]};
}

std::size_t EntryBytes(const FileEntry* entry) {
    return Raw(entry)[9] + NameOffset;
}

void AllocateEntrySlots() {
    const std::size_t budget = HeapMaxAvail() / 28;
    // A HeapMaxAvail of 56000 gives a budget of 2000 and thus 976 slots. The large case is decided
    // in size_t, before the cast to 32 bits could cut the value.
    int32_t capacity = budget > 1024 + static_cast<std::size_t>(EntrySlotLimit)
                           ? EntrySlotLimit
                           : MinLong(static_cast<int32_t>(budget) - 1024, EntrySlotLimit);
    if (capacity < 0) capacity = 0;
    FreeEntries();
    if (capacity == 0) return;
    Entries.slots = static_cast<FileEntry**>(HeapAllocate(capacity * sizeof(FileEntry*)));
    // If the allocation fails, capacity stays 0 and AddEntry refuses each entry.
    if (Entries.slots) Entries.capacity = capacity;
}

bool AddEntry(uint8_t attributes, int32_t time, int32_t size, std::string_view name) {
    if (Entries.count >= Entries.capacity) return false;
    if (name.size() > 255) name = name.substr(0, 255);  // the length byte's limit
    // The block has no spare byte, and its size must match what EntryBytes computes when it is
    // freed.
    auto* raw = static_cast<uint8_t*>(HeapAllocate(name.size() + NameOffset));
    if (!raw) return false;
    raw[0] = attributes;
    WriteInt32(raw + 1, time);
    WriteInt32(raw + 5, size);
    raw[9] = static_cast<uint8_t>(name.size());
    std::memcpy(raw + NameOffset, name.data(), name.size());
    // The count goes up only when the block is complete, so a failed call leaves the list as it
    // was.
    Entries.slots[Entries.count++] = reinterpret_cast<FileEntry*>(raw);
    return true;
}

void FreeEntries() {
    while (Entries.count > 0) {
        FileEntry* entry = Entries.slots[--Entries.count];
        // The size is read from the block itself and so has to be worked out before the block is
        // given back.
        HeapFree(entry, EntryBytes(entry));
    }
    if (Entries.slots) HeapFree(Entries.slots, Entries.capacity * sizeof(FileEntry*));
    // Also resets the drive and directory counts, which would otherwise describe entries that are
    // gone.
    Entries = {};
}

void SortEntries(char sortKey) {
    const char key = static_cast<char>(Fold(sortKey));
    // Both keys keep the order in which the search delivered the entries.
    if (key == 'U' || key == ' ') return;
    if (key != 'N' && key != 'E' && key != 'S' && key != 'T') {
        WriteStdoutLn(std::string("Falsche Sortieroption ") + sortKey);
        Halt(1);
    }
    SortRange(Entries.driveCount, Entries.dirCount, key);
    const int32_t files = Entries.driveCount + Entries.dirCount;
    SortRange(files, Entries.count - files, key);
}

std::string FormatSize(int32_t value, int width) {
    // In 6 columns 1234567 is too long and becomes "1205 K"; 2000000000 is too long in K as well
    // and becomes "1907 M". Divisions round down, and a text that still does not fit is returned
    // uncut.
    std::string text = IntToStr(value);
    if (static_cast<int>(text.size()) > width) text = IntToStr(value / 1024) + " K";
    if (static_cast<int>(text.size()) > width) text = IntToStr(value / 1048576) + " M";
    if (static_cast<int>(text.size()) < width) text.insert(0, width - text.size(), ' ');
    return text;
}

std::string FormatEntryLine(const FileEntry* entry) {
    const std::string name = DosShownName(EntryName(entry));
    const uint8_t attributes = EntryAttributes(entry);
    const std::size_t dot = name.find('.');
    std::string line;
    if (dot != std::string::npos && dot >= 1)
        line = NameField(name.substr(0, dot), 8, 9) + NameField(name.substr(dot + 1), 3, 3);
    else
        line = NameField(name, 8, 9) + "   ";
    line += (attributes & EntryMarked) ? EntryCheckMark : ' ';
    if (attributes & AttrVolume)
        line += "<DISK>" + std::string(15, ' ');
    else if (attributes & AttrDirectory)
        line += "<DIR> ";
    else
        line += FormatSize(EntrySize(entry), 6);
    const int32_t time = EntryTime(entry);
    if (time > 0 && !(attributes & AttrVolume)) {
        const uint32_t packed = static_cast<uint32_t>(time);
        const int year = 1980 + static_cast<int>(packed >> 25), month = (packed >> 21) & 0x0F;
        const int day = (packed >> 16) & 0x1F, hour = (packed >> 11) & 0x1F,
                  minute = (packed >> 5) & 0x3F;
        line += FormatSize(day, 3) + "-" + TwoDigits(month) + "-" + TwoDigits(year % 100) +
                FormatSize(hour, 3) + ":" + TwoDigits(minute);
    }
    return line;
}
