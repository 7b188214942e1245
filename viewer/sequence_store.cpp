// sequence_store.cpp -- the file side of recording and deleting pictures.
#include "viewer/sequence_store.h"

#include <vector>

#include "platform/dos/dos.h"
#include "platform/dos/dos_locks.h"
#include "scene/scene_model.h"
#include "viewer/sequence_file.h"
#include "viewer/sequence_scratch.h"

namespace {

// Records, counts and deletes pictures in sequence files and reports each outcome as a
// SequenceResult. OpenFitting is the common entry for existing files: it compares the first
// picture's body count with the scene and reduces the size to whole pictures. AppendToSequence
// writes in place, while creating, prepending and deleting build a scratch file and commit it.
// Each operation resets LastSequenceNotes before it starts, so the notes belong to the latest one.
// The changed flags are cleared only after success, so a failed recording leaves them for the next
// try.
SequenceResult FromScratch(ScratchResult result) {
    switch (result) {
        case ScratchResult::Ok:
            return SequenceResult::Ok;
        case ScratchResult::ScratchTaken:
            return SequenceResult::ScratchTaken;
        case ScratchResult::ReadFailed:
            return SequenceResult::ReadFailed;
        case ScratchResult::WriteFailed:
            break;
    }
    return SequenceResult::WriteFailed;
}

// Opens `name` and checks that it holds pictures of this scene; `size` the
// bytes of its whole pictures, those of a cut one behind them noted.
SequenceResult OpenFitting(const std::string& name, DosAccess access, DosFile& file,
                           uint32_t& size) {
    // On Ok the file stays open and the caller has to close it; on every failure after opening it
    // is closed here. The check moves the file position, so callers seek before they read or
    // write.
    const uint16_t error = DosOpen(name, access, file);
    if (error == 2 || error == 3) return SequenceResult::NotFound;
    // Other errors in write mode must not become NotFound, because AppendPicture answers NotFound
    // by creating the file anew.
    if (error != 0)
        return access == DosAccess::Read ? SequenceResult::NotFound : SequenceResult::WriteFailed;
    size = DosFileSize(file);
    // A file shorter than one record has no count to read, so the scene's own count stands in and
    // the file is accepted.
    uint16_t firstCount = BodyCount;
    if (size >= SequenceRecordSize) {
        uint8_t first[SequenceRecordSize];
        uint32_t got = 0;
        if (DosRead(file, first, SequenceRecordSize, got) != 0 || got != SequenceRecordSize) {
            DosClose(file);
            return SequenceResult::ReadFailed;
        }
        firstCount = DecodePictureRecord(first).BodyCount;
    }
    if (!SequenceFitsScene(size, firstCount, BodyCount)) {
        DosClose(file);
        return SequenceResult::Mismatch;
    }
    // With 3 bodies a picture takes 200 bytes: a file of 450 bytes gives 50 ignored bytes and a
    // size of 400.
    LastSequenceNotes.ignoredBytes = SequenceTailBytes(size, BodyCount);
    size -= LastSequenceNotes.ignoredBytes;
    return SequenceResult::Ok;
}

void NoteScratch(const SequenceScratch& scratch) {
    LastSequenceNotes.abandonedScratch = scratch.abandonedErased;
}

void ClearChanged(bool* changed) {
    for (uint16_t b = 1; b <= BodyCount; ++b) changed[b] = false;
}

}  // namespace

SequenceNotes LastSequenceNotes;

bool SequenceFitsScene(uint32_t size, uint16_t firstCount, uint16_t bodies) {
    // The count is looked at only when a whole first record exists; an empty file fits every
    // scene.
    return size < SequenceRecordSize || firstCount == bodies;
}

uint32_t SequenceTailBytes(uint32_t size, uint16_t bodies) {
    return size % PictureBytes(bodies);
}

SequenceResult CreateSequence(const std::string& name, bool* changed) {
    LastSequenceNotes = {};
    std::vector<uint8_t> picture;
    EncodeCurrentPicture(changed, picture);
    SequenceScratch scratch;
    ScratchResult result = BeginScratch(scratch, name);
    if (result != ScratchResult::Ok) return FromScratch(result);
    WriteScratch(scratch, picture.data(), static_cast<uint32_t>(picture.size()));
    NoteScratch(scratch);
    result = CommitScratch(scratch);
    // The flags mean "since last written", so they may go only when the picture is really in the
    // file.
    if (result == ScratchResult::Ok) ClearChanged(changed);
    return FromScratch(result);
}

SequenceResult AppendToSequence(const std::string& name, bool* changed) {
    LastSequenceNotes = {};
    // A missing file passes this test and is reported as NotFound by OpenFitting, which lets the
    // caller create it.
    if (!SequenceWritable(SequenceTarget(name))) return SequenceResult::WriteFailed;
    DosFile file;
    uint32_t size = 0;
    const SequenceResult opened = OpenFitting(name, DosAccess::ReadWrite, file, size);
    if (opened != SequenceResult::Ok) return opened;
    std::vector<uint8_t> picture;
    EncodeCurrentPicture(changed, picture);
    uint32_t written = 0;
    // The full length before writing, including the cut picture, is needed to undo a failed
    // append.
    const uint32_t oldSize = size + LastSequenceNotes.ignoredBytes;
    // Writing starts behind the last whole picture, not at the end of the file. In the 450-byte
    // example the new picture goes to 400..599 and covers the 50 leftover bytes.
    bool ok = DosSeek(file, size) == 0 &&
              DosWrite(file, picture.data(), static_cast<uint32_t>(picture.size()), written) == 0 &&
              written == picture.size();
    if (ok && LastSequenceNotes.ignoredBytes > picture.size()) ok = DosTruncate(file) == 0;
    // The whole pictures lie before `size`, where nothing was written; cutting at oldSize removes
    // what the failed write added beyond the old end.
    if (!ok && DosSeek(file, oldSize) == 0) DosTruncate(file);  // no half picture stays behind
    // An error in writing may show only at closing, so it counts as a failed append.
    if (DosClose(file) != 0) ok = false;
    if (!ok) return SequenceResult::WriteFailed;
    ClearChanged(changed);
    return SequenceResult::Ok;
}

SequenceResult PrependToSequence(const std::string& name, bool* changed) {
    LastSequenceNotes = {};
    DosFile old;
    uint32_t size = 0;
    const SequenceResult opened = OpenFitting(name, DosAccess::Read, old, size);
    if (opened != SequenceResult::Ok) return opened;
    SequenceScratch scratch;
    ScratchResult result = BeginScratch(scratch, name);
    if (result != ScratchResult::Ok) {
        DosClose(old);
        return FromScratch(result);
    }
    std::vector<uint8_t> picture;
    EncodeCurrentPicture(changed, picture);
    WriteScratch(scratch, picture.data(), static_cast<uint32_t>(picture.size()));
    // `size` leaves out a cut last picture, so the rewritten file ends with a whole one. A failed
    // copy needs no test here: CommitScratch sees it and removes the scratch file.
    CopyToScratch(scratch, old, 0, size);
    // The old file is closed before the commit puts the new one in its place.
    DosClose(old);
    NoteScratch(scratch);
    result = CommitScratch(scratch);
    if (result == ScratchResult::Ok) ClearChanged(changed);
    return FromScratch(result);
}

SequenceResult CountSequencePictures(const std::string& name, uint32_t& pictures) {
    LastSequenceNotes = {};
    // Set first, so the caller finds 0 when opening fails.
    pictures = 0;
    DosFile file;
    uint32_t size = 0;
    const SequenceResult opened = OpenFitting(name, DosAccess::Read, file, size);
    if (opened != SequenceResult::Ok) return opened;
    DosClose(file);
    pictures = size / PictureBytes(BodyCount);
    return SequenceResult::Ok;
}

SequenceResult DeleteSequencePicture(const std::string& name, uint32_t number) {
    LastSequenceNotes = {};
    DosFile old;
    uint32_t size = 0;
    const SequenceResult opened = OpenFitting(name, DosAccess::Read, old, size);
    if (opened != SequenceResult::Ok) return opened;
    const uint32_t pictureBytes = PictureBytes(BodyCount);
    // Pictures count from 1. The test also protects the unsigned arithmetic below, where 0 or a
    // number beyond the last would wrap around.
    if (number < 1 || number > size / pictureBytes) {
        DosClose(old);
        return SequenceResult::Ok;
    }
    SequenceScratch scratch;
    ScratchResult result = BeginScratch(scratch, name);
    if (result != ScratchResult::Ok) {
        DosClose(old);
        return FromScratch(result);
    }
    // Deleting picture 2 of 3 at 200 bytes each gives cut = 200: bytes 0..199 are copied, then the
    // 200 bytes from 400 on. For the first or the last picture one of the copies has length 0 and
    // does nothing. Deleting the only picture leaves an empty file.
    const uint32_t cut = (number - 1) * pictureBytes;
    CopyToScratch(scratch, old, 0, cut);
    CopyToScratch(scratch, old, cut + pictureBytes, size - cut - pictureBytes);
    DosClose(old);
    NoteScratch(scratch);
    return FromScratch(CommitScratch(scratch));
}
