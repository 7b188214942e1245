// pending_files.cpp -- the exit handler erasing new files not yet done.
#include "platform/dos/pending_files.h"

#include <vector>

#include "platform/dos/exit_chain.h"

namespace {

struct PendingFile {
    DosFile file;
    std::string path;
};

std::vector<PendingFile> Pending;
ExitHandler SavedExitProc = nullptr;
bool ExitHandlerLinked = false;

void PendingFilesExitHandler() {
    // Halt has set ExitProc to null before this call, so without this line the older handlers
    // would never run.
    ExitProc = SavedExitProc;
    for (PendingFile& pending : Pending) {
        if (pending.file.handle >= 0) DosClose(pending.file);
        DosErase(pending.path);
    }
    Pending.clear();
}

}  // namespace

void TrackPendingFile(const DosFile& file, const std::string& path) {
    // A path tracked again replaces its entry, so the list holds each path once, with the newest
    // file.
    ReleasePendingFile(path);
    Pending.push_back({file, path});
    // Linked once only: a second linking could save this handler as its own predecessor, and Halt
    // would call it endlessly.
    if (!ExitHandlerLinked) {
        SavedExitProc = ExitProc;
        ExitProc = PendingFilesExitHandler;
        ExitHandlerLinked = true;
    }
}

void ReleasePendingFile(const std::string& path) {
    std::erase_if(Pending, [&](const PendingFile& pending) { return pending.path == path; });
}
