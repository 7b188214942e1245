// file_entries.h -- the file picker's entry list: entries, sorting, display lines.
//
// A `FileEntry` is one heap block of exactly length(name) + 10 bytes, laid out
// as the tail of a DOS search record from the attribute on:
//
//     offset 0  attributes  uint8   DOS bits; 08h marks a drive entry, 80h a marked file
//     offset 1  time        int32   packed DOS date and time, 0 for drives and made-up dots
//     offset 5  size        int32   bytes; 0 for drives and directories
//     offset 9  name        length byte + the name (code page 437, host case kept)
//
// `EntryList` holds references to the entries of the directory shown: the
// first driveCount are drives, the next dirCount directories, the rest files.
// Names are the host's, whole; masks and the name keys compare them folded
// to upper case, as DOS names were.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

inline constexpr uint8_t EntryMarked = 0x80;      // attribute bit of a marked file
inline constexpr int32_t EntrySlotLimit = 16380;  // slot array below 64 KiB at 4 bytes a slot
inline constexpr char EntryCutMark = '\xAF';      // "»" after a name cut to its columns
inline constexpr char EntryCheckMark = '\xFB';    // "√" in column 13 of a marked file

struct FileEntry;  // the raw block; reached through the accessors below

uint8_t EntryAttributes(const FileEntry* entry);
void SetEntryAttributes(FileEntry* entry, uint8_t attributes);
int32_t EntryTime(const FileEntry* entry);
int32_t EntrySize(const FileEntry* entry);
std::string_view EntryName(const FileEntry* entry);
// Bytes the entry occupies on the heap: length(name) + 10.
std::size_t EntryBytes(const FileEntry* entry);

struct EntryList {
    FileEntry** slots = nullptr;  // capacity references, on the heap
    int32_t capacity = 0;
    int32_t count = 0;       // entries in use
    int32_t driveCount = 0;  // entries 0 .. driveCount - 1 are drives
    int32_t dirCount = 0;    // then dirCount directories, then the files
};
extern EntryList Entries;  // the list of the directory shown

// Slot array of MinLong(HeapMaxAvail div 28 - 1024, 16380) slots (none when
// memory is that short); a list still there is freed first.
void AllocateEntrySlots();
// Appends an entry when a slot and the memory for it are free; false otherwise.
bool AddEntry(uint8_t attributes, int32_t time, int32_t size, std::string_view name);
// Frees every entry, newest first, and the slot array; count := 0.
void FreeEntries();

// Sorts directories and files separately by key N, E, S, T, U or blank (any
// case); drives keep their order. Another key writes "Falsche Sortieroption "
// and the key to standard output and ends the program with exit code 1.
void SortEntries(char sortKey);

// Display line: 34 columns (19 for a directory or file without time): name
// and extension in columns 1-12, the mark in 13, size or <DIR>/<DISK> in
// 14-19, date and time in 20-34. A name that does not fit its columns is cut
// and ends in EntryCutMark.
std::string FormatEntryLine(const FileEntry* entry);
// value right-aligned in width columns, else in K, else in M (width - 2 digits).
std::string FormatSize(int32_t value, int width);
