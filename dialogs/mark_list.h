// mark_list.h -- the file picker's marked files, kept in a temporary list file.
//
// MarkListFile holds the full path (dir + name) of every marked file, one per
// line (CR LF), in the order of marking; markedCount is its number of lines.
// The name comes from CreateTempFile; the file is created exclusively by the
// first mark (a new name is drawn when someone took that one meanwhile) and
// deleted when the last mark goes. Marks outlive directory changes, so a
// directory shown again shows its marks again.
#pragma once

#include <cstdint>
#include <string>

struct FileEntry;

extern std::string MarkListFile;  // path of the list file ("" before the picker named one)
extern int32_t MarkedCount;       // lines in it

// A fresh list: markedCount := 0 and a new name from CreateTempFile (the
// file itself is created by the first mark).
void StartMarkList();
// Marks or unmarks a file entry of directory dir and updates the list; the
// copy without the line is a second exclusively created temporary file.
void ToggleMark(const std::string& dir, FileEntry* entry);
// Sets the marked bit of the entries whose dir + name is a line of the list.
void ApplyMarks(const std::string& dir);
// Deletes the list file; markedCount := 0.
void DeleteMarkList();
// Forgets the marks but leaves the file on disk (its reader owns it now).
void ForgetMarks();
