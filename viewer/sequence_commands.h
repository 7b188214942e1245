// sequence_commands.h -- manual control's sequence keys: S, A, D, P and O.
//
// Every prompt and message stands on the bottom line at (0, DrawBottom -
// LineHeight). A message is followed by a beep and waits for one keystroke.
// The file in use is state.SequenceName; when it is empty, S, P and O offer
// DefaultSequenceName of the scene ("Name der Animationsdatei: "). A file that
// does not hold pictures of this scene is refused with "Sequenz paßt nicht
// zum Bild!" and left unchanged; a failed write leaves the file as it was.
#pragma once

#include <string>
#include <string_view>

#include "viewer/manual_state.h"
#include "viewer/sequence_store.h"

// "S": the current picture at the end of the sequence. The first time (no
// name yet) asks for the name and replaces an existing file of that name;
// afterwards appends without asking (a file gone meanwhile is made anew).
void AppendPicture(ManualState& state);
// "A": the current picture in front of the sequence (like S without a name).
void PrependPicture(ManualState& state);
// "D": asks for the number of the picture to remove ("Löschen Bildnummer
// ([Esc]=Abbruch): "); 0, a number beyond the last, a non-number or Esc
// leave the file unchanged.
void DeletePicture(ManualState& state);
// "P" (+1) and "O" (-1): asks for the name and plays the pictures forwards or
// backwards, each number shown on the bottom line; a waiting key stops the
// playback unless the clock runs or the program started directly.
void PlaySequence(ManualState& state, int direction);

inline constexpr std::string_view SequenceNamePrompt = "Name der Animationsdatei: ";
inline constexpr uint8_t SequenceNameLength = 80;

// The message of a failed operation (empty for Ok).
std::string_view SequenceResultText(SequenceResult result);
// The message, a beep, and one keystroke waited for and discarded.
void ShowSequenceMessage(const ManualState& state, std::string_view text);
// y of the bottom line.
int16_t SequenceLineY(const ManualState& state);
// What the last operation passed over (LastSequenceNotes) on the bottom line,
// without a beep or a wait: "N Bytes eines unvollständigen Bildes am Ende
// übergangen", "Verwaiste Hilfsdatei TEMPTEMP.SEQ entfernt"; nothing when
// there is no note.
void ShowSequenceNotes(const ManualState& state);
