// dos_host.h -- host-side helpers shared by the DOS unit's files (not for the system above).
//
// Paths at dos.h are code page 437 texts; the host file system sees UTF-8.
// `DosHostPath` turns a DOS path into the host path that names the file: the
// drive prefix mapped, each existing component matched without regard to
// case. Relative paths stay relative to the process's current directory, so a
// current directory whose name code page 437 cannot spell still works; one
// with ".." is made absolute on the host, its ".." stopping at the drive's root.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <string>

// Host path of a DOS path; false when it names an unmapped drive.
bool DosHostPath(const std::string& path, std::string& host);

// Host (UTF-8) text to code page 437 and back.
std::string HostToDos(const std::string& host);
std::string DosToHost(const std::string& dos);
// A DOS name folded to upper case as DOS compares names (DosUpCase); kept
// host bytes stay as they are.
std::string FoldDosName(const std::string& text);

// DOS error code of a failed host call (errno); `fallback` for the unknown ones.
uint16_t DosErrorOf(int error, uint16_t fallback = 5);
// 2 (file not found) or 3 (path not found) for a missing host path.
uint16_t MissingFileError(const std::string& host);

// DOS attributes of a host entry: 10h directory, 20h plain file, 01h when the
// user cannot write it (files only), 02h for a name starting with '.'.
uint8_t HostAttributes(const struct stat& info, bool writable, const std::string& name);
// Packed DOS time of a host modification time (local time, clamped to 1980..2107).
int32_t PackedTimeOf(time_t mtime);
// File size for a search record: above 2 GiB it clamps to INT32_MAX.
int32_t ClampedSize(off_t size);

// Absolute host path with "." and ".." resolved and repeated '/' folded; ".."
// never climbs above `root` (absolute, normalised). `base` (under `root`) is
// where a relative `path` starts. A trailing '/' of `path` stays.
std::string NormaliseHostPath(const std::string& root, const std::string& base,
                              const std::string& path);
// True when `dir` is `root` or lies below it (both absolute, normalised).
bool HostPathWithin(const std::string& root, const std::string& dir);

// Absolute host path of the process's current directory ("/" when unknown).
std::string HostCurrentDir();
// Host root of the drive whose area holds `hostDir` ("/" when none does).
std::string HostDriveRootOf(const std::string& hostDir);
// True when `hostDir` (absolute, normalised) is the root of a mapped drive or "/".
bool IsDriveRoot(const std::string& hostDir);
// The current drive's own directory follows a change of the process's directory.
void NoteDirectoryChanged();
// Host directory of a drive's current directory; "" when unmapped.
std::string HostDriveDirectory(uint8_t drive);
// Host root of a drive; "" when unmapped.
std::string HostDriveRoot(uint8_t drive);
