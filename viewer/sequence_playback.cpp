// sequence_playback.cpp -- playing a sequence forwards or backwards.
#include "viewer/sequence_playback.h"

#include <vector>

#include "dialogs/input_fields.h"
#include "dialogs/messages.h"
#include "dialogs/text/keyboard.h"
#include "dialogs/utilities.h"
#include "graphics/colors.h"
#include "graphics/primitives.h"
#include "platform/dos/cp437.h"
#include "platform/dos/dos.h"
#include "render/picture.h"
#include "render/view_state.h"
#include "scene/scene_reader.h"
#include "scene/transform.h"
#include "viewer/metafile.h"
#include "viewer/scene_file.h"
#include "viewer/sequence_commands.h"
#include "viewer/status_lines.h"

namespace {

// A waiting key stops playback only when neither the clock nor a direct start
// feeds keys to manual control.
bool StopKeyWaiting() {
    return !ClockOn && !DirectStart && KbdKeyPressed();
}

void ClearStatusField() {
    SetWindow(0, static_cast<int16_t>(DrawBottom - StatusHeight + 1), DrawRight, DrawBottom, 0);
    ClearWindow();
    SavedDrawing ignored;
    UseFullScreen(ignored);
    StatusFieldOn = false;
}

void DrawPlaybackPicture() {
    if (!MetafileOn) return DrawPicture();
    OpenNextMetafile();
    MetafileOpen = true;
    DrawPicture();
    MetafileOpen = false;
    CloseMetafile();
}

// The number padded with blanks, so a shorter one covers a longer one before it.
void ShowPictureNumber(const ManualState& state, int64_t number) {
    std::string text = std::to_string(number);
    if (text.size() < 6) text.resize(6, ' ');
    DrawTextOpaque(0, SequenceLineY(state), text);
}

// Plays the whole pictures of the open file, in `direction`, until a key waits
// or a picture names another body count (which is said on the bottom line).
void PlayFile(ManualState& state, DosFile& file, int direction) {
    const int64_t pictureBytes = PictureBytes(BodyCount);
    const int64_t pictures = DosFileSize(file) / pictureBytes;  // a cut last picture is not played
    int64_t number = direction > 0 ? 1 : pictures;
    std::vector<uint8_t> buffer(static_cast<size_t>(pictureBytes));
    while (number >= 1 && number <= pictures && !StopKeyWaiting()) {
        uint32_t got = 0;
        if (DosSeek(file, static_cast<uint32_t>((number - 1) * pictureBytes)) != 0 ||
            DosRead(file, buffer.data(), static_cast<uint32_t>(pictureBytes), got) != 0 ||
            got < SequenceRecordSize)
            return;
        const PictureRecord picture = DecodePictureRecord(buffer.data());
        TakePictureModes(picture);
        if (picture.BodyCount != BodyCount) {
            ShowSequenceMessage(state, SequenceResultText(SequenceResult::Mismatch));
            return;
        }
        if (got < pictureBytes) return;
        TakePictureView(picture);
        TakePictureBodies(buffer.data() + SequenceRecordSize);
        DrawPlaybackPicture();
        ShowPictureNumber(state, number);
        number += direction;
    }
}

}  // namespace

void TakePictureModes(const PictureRecord& picture) {
    LightingOn = (picture.Flags & PictureFlagLighting) != 0;
    if (((picture.Flags & PictureFlagFilled) != 0) != SurfaceMode) ToggleSurfaceMode();
}

void TakePictureView(const PictureRecord& picture) {
    ViewMatrix = picture.ViewMatrix;
    LightSource = picture.LightSource;
    ViewDistance = picture.ViewDistance;
    FocalLength = picture.FocalLength;
}

uint16_t TakePictureBodies(const uint8_t* bodyRecords) {
    uint16_t recomputed = 0;
    for (uint16_t b = 1; b <= BodyCount; ++b) {
        const BodyRecord record = DecodeBodyRecord(bodyRecords + (b - 1) * SequenceRecordSize);
        if (!BodyDiffers(b, record)) continue;  // unchanged bodies keep their points
        Bodies[b].Matrix = record.Matrix;
        Bodies[b].Offset = record.Offset;
        TransformBody(b, 0, 0, 0, UnitScale, ZeroPoint);
        ++recomputed;
    }
    return recomputed;
}

void PlaySequence(ManualState& state, int direction) {
    if (state.SequenceName.empty()) state.SequenceName = DefaultSequenceName(SceneFileName);
    const int16_t y = SequenceLineY(state);
    PutPixelRGB(0, y, ColorBlack);
    bool aborted = false;
    EditField(0, y, SequenceNamePrompt, SequenceNameLength, state.SequenceName, aborted);
    ClearStatusField();
    DosFile file;
    bool opened = false;
    if (!aborted) {
        if (DosOpen(state.SequenceName, DosAccess::Read, file) != 0) {
            ShowSequenceMessage(state, SequenceResultText(SequenceResult::NotFound));
            state.SequenceName.clear();
        } else {
            opened = true;
            LastSequenceNotes = {};
            LastSequenceNotes.ignoredBytes = SequenceTailBytes(DosFileSize(file), BodyCount);
            PlayFile(state, file, direction);
        }
    }
    if (StopKeyWaiting()) WaitForKey();  // the key that stopped it
    if (file.handle >= 0) DosClose(file);
    StatusFieldOn = true;
    ShowStatusHeading(state);
    if (opened) ShowSequenceNotes(state);
}
