// directory_listing.h -- the file picker's file pattern, drives and directory reading.
//
// A file pattern is a directory path followed by up to 13 masks
// separated by commas ("/data/*.3dd,*.seq"). Paths are host paths with '/'
// (code page 437 texts, as the DOS unit takes them); "\" counts as a
// separator too when the text has a drive letter or no '/'. Masks match
// names folded to upper case; they are kept whole (host names are long).
#pragma once

#include <array>
#include <cstdint>
#include <string>

inline constexpr int MaxFileMasks = 13;
using FileMasks = std::array<std::string, MaxFileMasks>;

// The list index from which the picker's next run places its first highlight
// (32767 at start); ReadDirectory sets it to the last directory entry when it
// is not below the list's capacity.
extern int16_t RememberedIndex;

// Splits fileSpec into the absolute directory `dir` (ending in '/', its case as
// the host spells it) and 1 to 13 masks; fileSpec := dir + the masks joined with
// commas. The first mask is the name part of the path ("*" and ".*" filled
// in); an existing directory named without a mask gets "*.*".
void ParseFileSpec(std::string& fileSpec, std::string& dir, FileMasks& masks, int& maskCount);

// Fills Entries (freed before): the drives, the subdirectories of dir ("."
// and ".." first outside a drive's root) and the files matching each mask in
// turn (a file matched twice is listed twice), then applies the marks. A
// full list shows "Nicht genügend Speicher" and stays as far as it got.
// withHidden adds hidden and system entries. dir "" reads the current directory.
void ReadDirectory(const std::string& dir, const FileMasks& masks, int maskCount, bool withHidden);

// Appends a drive entry ("C:", attributes 08h) for every existing drive: from
// a network shell's drive flag table (int 21h EF01h) when one answers, else
// by selecting each drive in turn (0Eh) and reading the current drive (19h).
void AddDriveEntries();
