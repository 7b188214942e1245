// dos_locks.h -- the lock a running program holds on a file it is writing, and commits to the disk.
//
// A program that writes a scratch file holds an exclusive lock on it while the
// file is open, so another program can tell a scratch file in use from one
// left behind by a program that no longer runs (which holds no lock: the
// host drops it with the process). Results as in dos.h.
#pragma once

#include <cstdint>
#include <string>

#include "platform/dos/dos.h"

// Takes the lock on `file` without waiting; false when another program holds it.
bool DosLockFile(const DosFile& file);
// True when `path` still names the open `file` (nobody removed or replaced it).
bool DosStillNames(const std::string& path, const DosFile& file);
// Erases `path` when it is a plain file of this user (no link) that nobody
// holds locked and whose first bytes (up to `headSize`, fewer in a short
// file) `isScratch` takes for the program's own: a scratch file of a program
// that no longer runs. True when erased.
bool DosEraseAbandoned(const std::string& path, uint32_t headSize,
                       bool (*isScratch)(const uint8_t* head, uint32_t size));

// The file's data on the disk (DOS function 68h, "commit file").
uint16_t DosCommit(const DosFile& file);
// The directory entry of `path` (a rename into it, say) on the disk.
uint16_t DosCommitDirectory(const std::string& path);
