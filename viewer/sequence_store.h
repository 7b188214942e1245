// sequence_store.h -- recording into and deleting from a sequence file, without the screen.
//
// Each operation changes the file completely or not at all. Appending writes
// one picture at the end of the file (O(bodies)) and cuts the file back to
// its old size when the write fails; creating, prepending and deleting build
// the new contents in the scratch file (sequence_scratch.h), copying the old
// file once in large pieces, and rename it over the sequence. A file whose
// first picture names another body count is refused and left unchanged. The
// bytes of a cut picture behind the last whole one (left by a crash) are
// passed over: appending writes over them, prepending and deleting leave
// them out; `LastSequenceNotes` says how many there were.
#pragma once

#include <cstdint>
#include <string>

enum class SequenceResult {
    Ok,
    NotFound,      // the sequence cannot be opened
    Mismatch,      // the sequence was made for another scene
    ScratchTaken,  // "TEMPTEMP.SEQ" exists beside the sequence
    WriteFailed,   // the sequence or its directory cannot be written
    ReadFailed,    // reading the old sequence failed
};

// What the last operation passed over or cleaned up, for a note on the bottom line.
struct SequenceNotes {
    uint32_t ignoredBytes = 0;      // of a cut picture at the end of the file
    bool abandonedScratch = false;  // a scratch file of a viewer that no longer runs was erased
};
extern SequenceNotes LastSequenceNotes;  // set by every operation below

// True when a file of `size` bytes whose first picture names `firstCount`
// bodies (ignored for a file shorter than one record) holds pictures of a
// scene of `bodies`, perhaps with a cut picture at its end.
bool SequenceFitsScene(uint32_t size, uint16_t firstCount, uint16_t bodies);
// Bytes of a cut picture behind the whole pictures of a file of `size` bytes.
uint32_t SequenceTailBytes(uint32_t size, uint16_t bodies);

// A new file `name` holding the current picture (an existing file is replaced).
SequenceResult CreateSequence(const std::string& name, bool* changed);
// The current picture behind the last one of `name`.
SequenceResult AppendToSequence(const std::string& name, bool* changed);
// The current picture in front of the first one of `name`.
SequenceResult PrependToSequence(const std::string& name, bool* changed);
// Pictures in `name` (Ok), after the same checks as the other operations.
SequenceResult CountSequencePictures(const std::string& name, uint32_t& pictures);
// Removes picture `number` (1-based) of `name`; Ok also for a number outside
// 1..pictures, which changes nothing.
SequenceResult DeleteSequencePicture(const std::string& name, uint32_t number);
