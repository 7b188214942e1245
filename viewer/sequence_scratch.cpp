// sequence_scratch.cpp -- the scratch file of a sequence being rewritten.
#include "viewer/sequence_scratch.h"

#include <algorithm>
#include <vector>

#include "platform/dos/dos.h"
#include "platform/dos/dos_locks.h"
#include "platform/dos/pending_files.h"
#include "scene/scene_model.h"
#include "viewer/sequence_file.h"

namespace {

// Builds the new contents of a sequence in a locked scratch file and swaps it in by rename.
// BeginScratch comes first, then any number of writes and copies, then CommitScratch or
// AbandonScratch. The steps share one SequenceScratch: its result keeps the first failure and
// turns later writes and copies into no-ops, so callers need to test only the beginning and the
// commit. A non-empty path means that the scratch file is ours to rename or erase.
constexpr uint16_t ErrorFileExists = 80;
constexpr uint32_t CopyPiece = 65536;

void Forget(SequenceScratch& scratch) {
    // Releasing needs the path, so it comes before the path is cleared. Once path is empty, a
    // further AbandonScratch does nothing.
    ReleasePendingFile(scratch.path);
    scratch.file = {};
    scratch.path.clear();
}

void Fail(SequenceScratch& scratch, ScratchResult result) {
    // Later failures are often consequences of the first, so they do not replace it.
    if (scratch.result == ScratchResult::Ok) scratch.result = result;
}

// A scratch file of this scene as a killed viewer leaves it: empty, or
// beginning with a picture record that names this scene's body count.
bool LooksLikeScratch(const uint8_t* head, uint32_t size) {
    if (size == 0) return true;
    if (size < SequenceRecordSize) return false;
    const PictureRecord picture = DecodePictureRecord(head);
    constexpr uint8_t Flags = PictureFlagFilled | PictureFlagLighting;
    // Any flag bit besides 0x80 and 0x01 speaks against a picture record; such a file is not
    // erased.
    return (picture.Flags & ~Flags) == 0 && picture.BodyCount == BodyCount;
}

std::string DirectoryOf(const std::string& path) {
    // The scratch file has to share the target's directory, as a rename cannot move a file between
    // file systems.
    return path.substr(0, DosNameStart(path));
}

}  // namespace

std::string SequenceTarget(const std::string& sequence) {
    return DosFollowLinks(sequence);
}

bool SequenceWritable(const std::string& target) {
    uint8_t attrs = 0;
    if (DosGetAttr(target, attrs) != 0) return true;  // not there: it will be created
    return (attrs & (AttrReadOnly | AttrDirectory)) == 0;
}

ScratchResult BeginScratch(SequenceScratch& scratch, const std::string& sequence) {
    scratch = SequenceScratch{};
    scratch.target = SequenceTarget(sequence);
    if (!SequenceWritable(scratch.target)) return scratch.result = ScratchResult::WriteFailed;
    const std::string path = DirectoryOf(scratch.target) + ScratchFileName;
    // The path stays local until the lock is held; while scratch.path is empty, neither commit nor
    // abandon erases the file.
    uint16_t error = DosCreateNew(path, scratch.file);
    // Erasing is tried once. If another viewer creates the name before the second attempt, that
    // attempt fails too and the result is ScratchTaken.
    if (error == ErrorFileExists && DosEraseAbandoned(path, SequenceRecordSize, LooksLikeScratch)) {
        scratch.abandonedErased = true;  // left by a viewer that no longer runs
        error = DosCreateNew(path, scratch.file);
    }
    if (error == ErrorFileExists) return scratch.result = ScratchResult::ScratchTaken;
    if (error != 0) return scratch.result = ScratchResult::WriteFailed;
    // Between creation and lock the file is empty and unlocked, which LooksLikeScratch accepts as
    // abandoned. Another viewer may have erased it and created its own, so the name is checked
    // again under the lock.
    if (!DosLockFile(scratch.file) || !DosStillNames(path, scratch.file)) {
        DosClose(scratch.file);  // another viewer took the name meanwhile: not ours to erase
        return scratch.result = ScratchResult::ScratchTaken;
    }
    scratch.path = path;
    TrackPendingFile(scratch.file, path);
    return ScratchResult::Ok;
}

void WriteScratch(SequenceScratch& scratch, const void* bytes, uint32_t count) {
    if (scratch.result != ScratchResult::Ok || scratch.file.handle < 0 || count == 0) return;
    uint32_t written = 0;
    // A short write counts as a failure even without an error code, as DOS reports a full disk
    // that way.
    if (DosWrite(scratch.file, bytes, count, written) != 0 || written != count)
        Fail(scratch, ScratchResult::WriteFailed);
}

void CopyToScratch(SequenceScratch& scratch, DosFile& source, uint32_t from, uint32_t count) {
    if (scratch.result != ScratchResult::Ok || count == 0) return;
    if (DosSeek(source, from) != 0) return Fail(scratch, ScratchResult::ReadFailed);
    std::vector<uint8_t> buffer(std::min(count, CopyPiece));
    while (count > 0 && scratch.result == ScratchResult::Ok) {
        // Pieces bound the memory needed: 150000 bytes go as 65536, 65536 and 18928.
        const uint32_t piece = std::min(count, CopyPiece);
        uint32_t got = 0;
        // The caller measured the source beforehand, so fewer bytes than asked for mean that it
        // can no longer be copied whole.
        if (DosRead(source, buffer.data(), piece, got) != 0 || got != piece)
            return Fail(scratch, ScratchResult::ReadFailed);
        WriteScratch(scratch, buffer.data(), piece);
        count -= piece;
    }
}

ScratchResult CommitScratch(SequenceScratch& scratch) {
    // No scratch file is open, because beginning failed or it was already finished. This must not
    // pass for success, but an earlier failure is kept.
    if (scratch.path.empty()) {
        Fail(scratch, ScratchResult::WriteFailed);
        return scratch.result;
    }
    // on the disk first; renamed while still open, so the lock keeps the name ours
    if (scratch.result == ScratchResult::Ok && DosCommit(scratch.file) != 0)
        Fail(scratch, ScratchResult::WriteFailed);
    const std::string target = DosResolvePath(scratch.target);
    const bool renamed =
        scratch.result == ScratchResult::Ok && DosRename(scratch.path, target) == 0;
    if (!renamed) Fail(scratch, ScratchResult::WriteFailed);
    if (!renamed) DosErase(scratch.path);  // still ours: erased while locked
    if (DosClose(scratch.file) != 0) Fail(scratch, ScratchResult::WriteFailed);
    scratch.file = {};
    if (renamed && DosCommitDirectory(target) != 0) Fail(scratch, ScratchResult::WriteFailed);
    Forget(scratch);
    return scratch.result;
}

void AbandonScratch(SequenceScratch& scratch) {
    if (scratch.path.empty()) return;
    DosErase(scratch.path);  // while still locked, so it is ours
    if (scratch.file.handle >= 0) DosClose(scratch.file);
    Forget(scratch);
}
