// manual_control.cpp -- the key loop of manual control: entry, keys, reset, exit.
#include "viewer/manual_control.h"

#include <cctype>
#include <memory>

#include "dialogs/text/keyboard.h"
#include "dialogs/text/mouse_keys.h"
#include "graphics/primitives.h"
#include "graphics/text.h"
#include "platform/dos/console.h"
#include "platform/machine/key_codes.h"
#include "render/picture.h"
#include "render/view_state.h"
#include "scene/scene_reader.h"
#include "scene/transform.h"
#include "viewer/groups.h"
#include "viewer/help_screen.h"
#include "viewer/sequence_commands.h"
#include "viewer/status_lines.h"

namespace {

constexpr int KeyClockTick = 255;  // no key waited while the clock runs

struct Key {
    int code = 0;  // upper-cased character; 0 for an extended key
    int scan = 0;  // scan code of an extended key
    bool extended() const { return code == 0; }
};

// Step 1 of the loop: a key, or a clock tick when the clock runs and none waits.
Key ReadManualKey() {
    Key key;
    if (!ClockOn || KbdKeyPressed()) {
        if (!ClockOn && !DirectStart) KbdDropTypeAhead();
        key.code = std::toupper(static_cast<unsigned char>(KbdReadKey()));
        if (key.code == 0) key.scan = static_cast<unsigned char>(KbdReadKey());
    } else {
        key.code = KeyClockTick;
    }
    return key;
}

// Bodies as on entry, every point recomputed from them.
void RestoreBodies(const ManualState& state) {
    for (uint16_t b = 1; b <= MaxBodies; ++b) Bodies[b] = state.SavedBodies[b];
    for (uint16_t b = 1; b <= BodyCount; ++b) TransformBody(b, 0, 0, 0, UnitScale, ZeroPoint);
}

void RestoreViewParameters(const ManualState& state) {
    LightSource = state.SavedLightSource;
    ViewDistance = state.SavedViewDistance;
    FocalLength = state.SavedFocalLength;
}

void Enter(ManualState& state) {
    if (ClockOn) MouseKeysSuspend();  // the loop polls the keyboard itself
    state.RotationStep = DegToRad(6);
    state.OffsetStep = 250;
    for (uint16_t b = 1; b <= MaxBodies; ++b) state.SavedBodies[b] = Bodies[b];
    state.SavedLightSource = LightSource;
    state.SavedViewDistance = ViewDistance;
    state.SavedFocalLength = FocalLength;
    state.HeadingWidth = TextWidth("Alpha Beta  Gamma  ");
    state.LineHeight = TextHeight("M");
    if (DirectStart) {
        ShowStatusHeading(state);
        DrawPicture();
    } else {
        ShowHelpScreen(state);
    }
    if (!StatusFieldOn) {
        StatusFieldOn = true;
        ToggleStatusField(state);  // off again, and the field cleared
    }
}

void Reset(ManualState& state) {
    RestoreBodies(state);
    ViewMatrix = IdentityMatrix;
    RestoreViewParameters(state);
    for (uint16_t b = 1; b <= BodyCount; ++b) state.Changed[b] = true;
    DemoFrame();
}

void Leave(const ManualState& state) {
    RestoreViewParameters(state);
    RestoreBodies(state);
    ClearWindow();
    if (ClockOn) MouseKeysResume();
}

// The six cursor and page keys: the view turned, or the group moved, or turned
// (directions in units of OffsetStep and RotationStep).
struct CursorKey {
    int scan;
    void (*turnView)(Matrix&, float);
    int viewSign;
    int move[3];
    int turn[3];
};
constexpr CursorKey CursorKeys[] = {
    {ScanUp, RotateX, +1, {0, +1, 0}, {+1, 0, 0}},
    {ScanDown, RotateX, -1, {0, -1, 0}, {-1, 0, 0}},
    {ScanRight, RotateY, -1, {+1, 0, 0}, {0, -1, 0}},
    {ScanLeft, RotateY, +1, {-1, 0, 0}, {0, +1, 0}},
    {ScanPgUp, RotateZ, +1, {0, 0, +1}, {0, 0, +1}},
    {ScanPgDn, RotateZ, -1, {0, 0, -1}, {0, 0, -1}},
};

// Tried in this order: the whole picture when the group is empty, else moving
// in move mode, else turning the group.
void TurnOrMove(ManualState& state, const CursorKey& key) {
    const float angle = state.RotationStep;
    if (GroupEmpty(state)) {
        key.turnView(ViewMatrix, key.viewSign > 0 ? angle : -angle);
    } else if (state.MoveMode) {
        auto step = [&](int k) { return static_cast<int16_t>(k * state.OffsetStep); };
        MoveGroup(state, step(key.move[0]), step(key.move[1]), step(key.move[2]));
    } else {
        auto step = [&](int k) { return k == 0 ? 0.0f : k > 0 ? angle : -angle; };
        RotateGroup(state, step(key.turn[0]), step(key.turn[1]), step(key.turn[2]));
    }
}

// An extended key; unlisted ones beep.
void ApplyExtendedKey(ManualState& state, int scan) {
    for (const CursorKey& key : CursorKeys)
        if (key.scan == scan) return TurnOrMove(state, key);
    switch (scan) {
        // distances in unsigned 16-bit arithmetic, without limits
        case ScanHome:
            ViewDistance = static_cast<uint16_t>(ViewDistance - state.OffsetStep);
            break;
        case ScanEnd:
            ViewDistance = static_cast<uint16_t>(ViewDistance + state.OffsetStep);
            break;
        case ScanIns:
            FocalLength = static_cast<uint16_t>(FocalLength + state.OffsetStep);
            break;
        case ScanDel:
            FocalLength = static_cast<uint16_t>(FocalLength - state.OffsetStep);
            break;
        case ScanF1:
            ShowHelpScreen(state);
            break;
        default:
            Beep();
            break;
    }
}

void IncreaseOffsetStep(ManualState& state) {
    state.OffsetStep = static_cast<int16_t>(state.OffsetStep + (state.OffsetStep < 100 ? 1 : 10));
}

void DecreaseOffsetStep(ManualState& state) {
    if (state.OffsetStep > 100)
        state.OffsetStep = static_cast<int16_t>(state.OffsetStep - 10);
    else if (state.OffsetStep > 1)
        --state.OffsetStep;
}

void ChangeRotationStep(ManualState& state, float degrees) {
    state.RotationStep = DegToRad(RadToDeg(state.RotationStep) + degrees);
}

void ToggleBufferedDrawing() {
    if (!SurfaceMode) return;
    BufferedDrawing = !BufferedDrawing;
    ToggleSurfaceMode();  // to wire frame and back: the buffer starts or stops
    ToggleSurfaceMode();
}

void RedrawIfFilled() {
    if (SurfaceMode) DrawPicture();
}

// A character key. "P", "O", "A", "S" and "D" are the sequence keys.
void ApplyCharacterKey(ManualState& state, int code) {
    if (code >= '0' && code <= '9') return SelectBody(state, code - '0');
    switch (code) {
        case '+':
            IncreaseOffsetStep(state);
            break;
        case '-':
            DecreaseOffsetStep(state);
            break;
        case '*':
            ChangeRotationStep(state, +1);
            break;
        case '/':
            if (state.RotationStep > 0) ChangeRotationStep(state, -1);  // stops at 0°
            break;
        case 'F':
            InputPointCoordinates("Fixpunkt", state.Fixpoint);
            ShowGroupLine(state);
            break;
        case 'V':
            state.MoveMode = !state.MoveMode;
            break;
        case 'C':
            ToggleSurfaceMode();
            DrawPicture();
            break;
        case 'T':
            BackFaceCulling = !BackFaceCulling;
            RedrawIfFilled();
            break;
        case 'Y':
            ToggleBufferedDrawing();
            break;
        case 'Z':
            ToggleStatusField(state);
            break;
        case 'B':
            LightingOn = !LightingOn;
            RedrawIfFilled();
            break;
        case 'L':
            InputPointCoordinates("Lichtpunkt", LightSource);
            RedrawIfFilled();
            ShowGroupLine(state);
            break;
        case 'R':
            Reset(state);
            break;
        case 'P':
            PlaySequence(state, +1);
            break;
        case 'O':
            PlaySequence(state, -1);
            break;
        case 'A':
            PrependPicture(state);
            break;
        case 'S':
            AppendPicture(state);
            break;
        case 'D':
            DeletePicture(state);
            break;
        case 'M':
            MetafileOn = !MetafileOn;
            break;
        case 'H':
        case '?':
            ShowHelpScreen(state);
            break;
        case CharEsc:
            break;
        case KeyClockTick:
            DrawPicture();
            break;  // the clock advances
        default:
            Beep();
            break;
    }
}

// Step 3 of the loop: the picture after extended keys, the status lines.
void UpdateScreen(ManualState& state, const Key& key) {
    if (key.extended() && key.scan != ScanF1) {
        DrawPicture();
        if (key.scan == ScanHome || key.scan == ScanEnd || key.scan == ScanIns ||
            key.scan == ScanDel)
            ShowStatusValues(state);
    } else if (key.code != KeyClockTick) {
        if (key.code >= '0' && key.code <= '9')
            ShowGroupLine(state);
        else
            ShowStatusValues(state);
    }
}

}  // namespace

void Beep() {
    ConsoleWrite("\a");
}

void ManualControl() {
    auto state = std::make_unique<ManualState>();
    Enter(*state);
    Key key;
    do {
        key = ReadManualKey();
        if (key.extended())
            ApplyExtendedKey(*state, key.scan);
        else
            ApplyCharacterKey(*state, key.code);
        UpdateScreen(*state, key);
    } while (key.code != CharEsc);
    Leave(*state);
}
