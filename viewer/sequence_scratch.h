// sequence_scratch.h -- replacing a sequence file through a scratch file beside it.
//
// The new contents go into "TEMPTEMP.SEQ", created exclusively in the
// sequence's own directory (never following or truncating an existing file);
// only when it is complete does it replace the sequence, by rename. A
// sequence that is a symbolic link is replaced at the link's target. On any
// failure the sequence is unchanged and the scratch file is removed; the
// program's end (Ctrl-Break) removes a scratch file still open too. The
// viewer holds a lock on its scratch file while it is open: one found without
// a lock (left by a viewer that was killed), a plain file of this user, is
// erased and the operation goes on; one locked by a running viewer is left
// alone. The new contents are on the disk (the file, then the directory after
// the rename) before CommitScratch reports success.
//
//     SequenceScratch s;
//     if (BeginScratch(s, name) != ScratchResult::Ok) ... nothing changed
//     WriteScratch(s, bytes, n); CopyToScratch(s, source, from, count);
//     if (CommitScratch(s) != ScratchResult::Ok) ... nothing changed
#pragma once

#include <cstdint>
#include <string>

#include "platform/dos/dos.h"

inline constexpr const char* ScratchFileName = "TEMPTEMP.SEQ";

enum class ScratchResult {
    Ok,
    ScratchTaken,  // a file "TEMPTEMP.SEQ" exists beside the sequence (it is left alone)
    WriteFailed,   // the directory or the sequence cannot be written, or a write failed
    ReadFailed,    // a copy from the old sequence failed
};

struct SequenceScratch {
    DosFile file;
    std::string path;                          // the scratch file; empty when none is open
    std::string target;                        // the file it replaces (links followed)
    ScratchResult result = ScratchResult::Ok;  // the first failure since BeginScratch
    bool abandonedErased = false;  // a scratch file of a viewer that no longer runs was erased
};

// The file a write to `sequence` changes: the target of a symbolic link, else itself.
std::string SequenceTarget(const std::string& sequence);
// True when `target` may be replaced: it does not exist, or is a plain file
// the user may write (DOS refuses read-only files and directories).
bool SequenceWritable(const std::string& target);

// Creates the scratch file beside `sequence`'s target.
ScratchResult BeginScratch(SequenceScratch& scratch, const std::string& sequence);
// Appends `count` bytes (nothing once a step has failed).
void WriteScratch(SequenceScratch& scratch, const void* bytes, uint32_t count);
// Appends `count` bytes of `source` from byte `from` on, in large pieces.
void CopyToScratch(SequenceScratch& scratch, DosFile& source, uint32_t from, uint32_t count);
// Closes the scratch file and renames it over the target when every step
// succeeded; otherwise (or when that fails) removes it. The first failure.
ScratchResult CommitScratch(SequenceScratch& scratch);
// Closes and removes the scratch file; the sequence stays as it was.
void AbandonScratch(SequenceScratch& scratch);
