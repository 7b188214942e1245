// sequence_commands.cpp -- recording into and deleting from a sequence, with their prompts.
#include "viewer/sequence_commands.h"

#include <charconv>

#include "dialogs/input_fields.h"
#include "dialogs/messages.h"
#include "dialogs/utilities.h"
#include "platform/dos/cp437.h"
#include "render/view_state.h"
#include "viewer/manual_control.h"
#include "viewer/scene_file.h"
#include "viewer/sequence_file.h"
#include "viewer/status_lines.h"

namespace {

// Asks for a file name or picture number on the bottom line, then lets the sequence store record
// or delete, and shows the outcome. The shared state is state.SequenceName: an empty name makes
// recording ask for one, and Report empties it when the file is gone or does not fit the scene.
// state.Changed is handed down to the store, which clears it only after a successful recording.
// Results come back as SequenceResult, while the additional notes are read from LastSequenceNotes
// and therefore shown after the store call.
constexpr std::string_view DeletePrompt = "Löschen Bildnummer ([Esc]=Abbruch): "_cp437;
constexpr uint8_t NumberLength = 6;

// The value of a typed number; 0 when it is none.
int32_t NumberValue(const std::string& text) {
    int32_t value = 0;
    // from_chars accepts a minus sign but no plus, so one leading "+" is stepped over: "+7" gives
    // 7.
    const char* first = text.data() + (!text.empty() && text[0] == '+' ? 1 : 0);
    const char* last = text.data() + text.size();
    auto [end, error] = std::from_chars(first, last, value);
    // The whole text has to be used up: "12a" stops at the "a" and gives 0, as does an empty
    // field. DeletePicture acts only on numbers from 1 on, so 0 serves as "no number".
    return error == std::errc() && end == last && first != last ? value : 0;
}

// The message of a failed operation; the group line comes back. A file that
// is gone or belongs to another scene is no longer the one in use.
void Report(ManualState& state, SequenceResult result) {
    if (result != SequenceResult::Ok) ShowSequenceMessage(state, SequenceResultText(result));
    // Write, read and scratch failures keep the name, so the next try goes to the same file
    // without a prompt.
    if (result == SequenceResult::NotFound || result == SequenceResult::Mismatch)
        state.SequenceName.clear();
    ShowGroupLine(state);
}

}  // namespace

std::string_view SequenceResultText(SequenceResult result) {
    switch (result) {
        case SequenceResult::Ok:
            return {};
        case SequenceResult::NotFound:
            return "Datei nicht gefunden!";
        case SequenceResult::Mismatch:
            return "Sequenz paßt nicht zum Bild!"_cp437;
        case SequenceResult::ScratchTaken:
            return "Hilfsdatei TEMPTEMP.SEQ ist schon vorhanden!";
        case SequenceResult::WriteFailed:
            return "Animationsdatei kann nicht geschrieben werden!";
        case SequenceResult::ReadFailed:
            return "Animationsdatei kann nicht gelesen werden!";
    }
    return {};
}

int16_t SequenceLineY(const ManualState& state) {
    return static_cast<int16_t>(DrawBottom - state.LineHeight);
}

void ShowSequenceMessage(const ManualState& state, std::string_view text) {
    DrawTextOpaque(0, SequenceLineY(state), text);
    Beep();
    WaitForKey();
}

void ShowSequenceNotes(const ManualState& state) {
    std::string text;
    if (LastSequenceNotes.abandonedScratch) text = "Verwaiste Hilfsdatei TEMPTEMP.SEQ entfernt";
    // Both notes can apply at once and are then joined by "; ".
    if (LastSequenceNotes.ignoredBytes != 0) {
        if (!text.empty()) text += "; ";
        text += IntToStr(static_cast<int32_t>(LastSequenceNotes.ignoredBytes)) +
                std::string(" Bytes eines unvollständigen Bildes am Ende übergangen"_cp437);
    }
    if (!text.empty()) DrawTextOpaque(0, SequenceLineY(state), text);
}

void AppendPicture(ManualState& state) {
    SequenceResult result;
    if (!state.SequenceName.empty()) {
        result = AppendToSequence(state.SequenceName, state.Changed);
        // The changed flags are still set after a failed append, so the newly created file records
        // them too.
        if (result == SequenceResult::NotFound)
            result = CreateSequence(state.SequenceName, state.Changed);
    } else {
        state.SequenceName = DefaultSequenceName(SceneFileName);
        bool aborted = false;
        EditField(0, SequenceLineY(state), SequenceNamePrompt, SequenceNameLength,
                  state.SequenceName, aborted);
        ShowGroupLine(state);
        // EditField works directly on state.SequenceName. Without this reset the offered name
        // would count as the file in use, and the next recording would append to it without
        // asking.
        if (aborted) {
            state.SequenceName.clear();
            return;
        }
        result = CreateSequence(state.SequenceName, state.Changed);
    }
    if (result != SequenceResult::Ok) Report(state, result);
    ShowSequenceNotes(state);
}

void PrependPicture(ManualState& state) {
    if (state.SequenceName.empty()) return AppendPicture(state);
    SequenceResult result = PrependToSequence(state.SequenceName, state.Changed);
    if (result == SequenceResult::NotFound)
        result = CreateSequence(state.SequenceName, state.Changed);
    if (result != SequenceResult::Ok) Report(state, result);
    ShowSequenceNotes(state);
}

void DeletePicture(ManualState& state) {
    if (state.SequenceName.empty()) {
        ShowSequenceMessage(state, "Keine Animationssequenz geladen!");
        ShowGroupLine(state);
        return;
    }
    uint32_t pictures = 0;
    SequenceResult result = CountSequencePictures(state.SequenceName, pictures);
    // A file without a whole picture has nothing to delete, so no prompt appears.
    if (result == SequenceResult::Ok && pictures > 0) {
        // The field starts with the number of the last picture: a sequence of 12 offers 12.
        std::string text = IntToStr(static_cast<int32_t>(pictures));
        bool aborted = false;
        EditField(0, SequenceLineY(state), DeletePrompt, NumberLength, text, aborted);
        // Esc takes the same way as a non-number. Only the lower bound is tested here;
        // DeleteSequencePicture compares the number with the last picture.
        const int32_t number = aborted ? 0 : NumberValue(text);
        if (number >= 1)
            result = DeleteSequencePicture(state.SequenceName, static_cast<uint32_t>(number));
    }
    // Called for Ok as well: there is no message then, but the group line is redrawn after the
    // prompt.
    Report(state, result);
    ShowSequenceNotes(state);
}
