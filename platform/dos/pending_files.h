// pending_files.h -- new files erased when the program ends before they are done.
//
// A unit that writes a new file to replace another by rename tracks it from its
// creation on and releases it once it is renamed or removed. When the program
// ends (Halt, Ctrl-Break, a return from main) every file still tracked is
// closed and erased, by one exit handler linked at the first tracking.
#pragma once

#include <string>

#include "platform/dos/dos.h"

// Erases `path` (closing `file` when open) at the program's end unless released.
void TrackPendingFile(const DosFile& file, const std::string& path);
// Stops tracking `path`; nothing when it is not tracked.
void ReleasePendingFile(const std::string& path);
