// file_picker.h -- SelectFile: choosing a file in a framed text-mode window.
//
// The window lists the drives, the subdirectories and the files matching the
// file pattern's masks (directory_listing.h), one entry a row. Keys: cursor
// keys, Page Up/Down, Home, End and a first letter move the highlight; Enter
// takes a file or enters a directory or drive; "-" climbs to the parent;
// Ctrl with a drive letter changes the drive; Space marks files (multiSelect)
// or takes one; F1 shows the help box; Esc gives up. Any other key goes to
// the caller's key handler, after which the directory is read again.
// The picker leaves the process in the directory it showed last.
#pragma once

#include <cstdint>
#include <string>

#include "dialogs/text/text_windows.h"

// Called with the highlighted entry's path ("@" + the list file when files
// are marked; a drive's name) and the key, which it may change.
using PickerKeyHandler = void (*)(const std::string& name, char& key);

extern std::string LastSelection;  // the last result ("" at start); a blank while a handler ran
extern WindowSave PickerSave;      // the open picker window (the abort handler closes it)
extern uint32_t PickerRowsDrawn;   // list rows written since start (for measurements)

// result := the chosen path, "@" + the list file's path when files were
// marked, or "" when the user gave up. A fileSpec naming an existing file
// (and holding no '*' or '?' in its name part, which make it a pattern) is
// returned at once, unless it was the last result (then ""). The window
// (x1, y1)-(x2, y2) is at least 36 × 8 cells. sortKey as SortEntries.
// Ctrl-Break while the window is open closes it, writes "Programm wurde vom
// Benutzer abgebrochen." and lets the program end with exit code 255.
void SelectFile(std::string& result, const std::string& fileSpec, bool multiSelect, bool withHidden,
                char sortKey, uint8_t x1, uint8_t y1, uint8_t x2, uint8_t y2,
                PickerKeyHandler keyHandler);

// The key handler that does nothing (the viewer's).
void IgnorePickerKey(const std::string& name, char& key);
