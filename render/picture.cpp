// picture.cpp -- picture entry points, status angles, clock dial, window helpers.
#include "render/picture.h"

#include <cctype>
#include <cmath>
#include <string>

#include "dialogs/text/keyboard.h"
#include "graphics/buffered_drawing.h"
#include "graphics/colors.h"
#include "graphics/primitives.h"
#include "graphics/text.h"
#include "platform/machine/key_codes.h"
#include "platform/machine/timing.h"
#include "render/filled_picture.h"
#include "render/view_state.h"
#include "render/wire_frame.h"
#include "scene/transform.h"

// Draws each picture through DrawByMode, where SurfaceMode alone picks the filled or the
// wire-frame renderer before the pacing. The clip window and drawing colour are shared graphics
// state: ToggleSurfaceMode and DrawStatusAngles borrow them by filling a SavedDrawing first and
// handing it to RestoreWindow at the end.
void (*ClockStepHook)() = nullptr;

namespace {

// One picture in the current style, paced to KUBOLUX_SPEED pictures a second.
void DrawByMode() {
    if (SurfaceMode)
        DrawFilledPicture();
    else
        DrawWireFramePicture();
    PacePicture();
}

// Rounds before the cast, which alone would cut towards zero: 89.6 degrees gives "90", not "89".
std::string Degrees(float angle) {
    return std::to_string(static_cast<int>(std::nearbyint(RadToDeg(angle))));
}

}  // namespace

void UsePictureWindow(SavedDrawing& saved) {
    GetWindow(saved.window);
    GetDrawColor(saved.colour);
    SetWindow(PictureWindow.x1, PictureWindow.y1, PictureWindow.x2, PictureWindow.y2,
              PictureWindow.clip);
}

void UseFullScreen(SavedDrawing& saved) {
    GetWindow(saved.window);
    GetDrawColor(saved.colour);
    SetWindow(0, 0, DrawRight, DrawBottom, 1);
}

void RestoreWindow(const SavedDrawing& saved) {
    SetWindow(saved.window.x1, saved.window.y1, saved.window.x2, saved.window.y2,
              saved.window.clip);
    SetDrawColor(saved.colour);
}

void DrawPicture() {
    if (ClockOn && ClockStepHook) ClockStepHook();
    DrawByMode();
}

void DemoFrame() {
    // The picture comes before the key, so a mode or lighting change shows from the next picture
    // on.
    DrawByMode();
    if (!KbdKeyPressed()) return;
    char key = KbdReadKey();
    if (key == 0) {
        // An extended key arrives as 0 and then a second code, which must be taken too or the next
        // call would read it as a key of its own.
        KbdReadKey();  // an extended key has no effect
        return;
    }
    if (key == CharEsc) {
        EscapeFlag = true;
        return;
    }
    if (key == ' ') {  // a pause: the next key is handled in its place
        key = KbdReadKey();
        if (key == 0) {
            KbdReadKey();
            return;
        }
    }
    // toupper is undefined for negative values, which codes above 127 would be where char is
    // signed.
    key = static_cast<char>(std::toupper(static_cast<unsigned char>(key)));
    if (key == 'C')
        ToggleSurfaceMode();
    else if (key == 'B')
        LightingOn = !LightingOn;
}

void ToggleSurfaceMode() {
    if (SurfaceMode) {
        StopBufferedDrawing();
        SurfaceMode = false;
        SavedDrawing saved;
        UsePictureWindow(saved);
        // Wire-frame pictures erase only their own previous lines, so the filled picture has to be
        // wiped here.
        ClearWindow();
        RestoreWindow(saved);
        CreateLineLists();
    } else {
        SurfaceMode = true;
        ReleaseLineLists();
        if (BufferedDrawing) StartBufferedDrawing();
    }
}

void DrawStatusAngles() {
    SavedDrawing saved;
    UseFullScreen(saved);
    int16_t w = TextWidth("Alpha ");
    int16_t h = TextHeight("M");
    // One text height plus 3 pixels below the top of the status field: with DrawBottom 479,
    // StatusHeight 40 and h 8, y is 450.
    int16_t y = static_cast<int16_t>(DrawBottom - StatusHeight + h + 3);
    ViewAnglesFromMatrix();
    SetDrawColor(ColorBlack);
    FillRectangle(0, y, static_cast<int16_t>(3 * w), static_cast<int16_t>(y + h));
    SetDrawColor(ColorGrey);
    DrawText(8, y, Degrees(ViewAlpha));
    DrawText(static_cast<int16_t>(w + 8), y, Degrees(ViewBeta));
    DrawText(static_cast<int16_t>(2 * w + 8), y, Degrees(ViewGamma));
    RestoreWindow(saved);
}

void DrawClockDial() {
    SetDrawColorNearest(ColorGrey);
    const int16_t cx = ProjCenterX, cy = ProjCenterY;
    // Steps of 6 degrees from 0 to 90, each mirrored into the four quadrants; the marks on the
    // axes (i = 0 and 15) are drawn twice, which leaves 60 different ones.
    for (int i = 0; i < 16; ++i) {
        float a = DegToRad(static_cast<float>(6 * i));
        int q;
        if (i % 5 == 0) {
            SetLineWidth(0, 0, 3);  // hour mark
            q = 6;
        } else {
            SetLineWidth(0, 0, 1);
            q = 10;
        }
        // cos and sin of the float angle in extended precision, not in float
        const long double ca = std::cos(static_cast<long double>(a)),
                          sa = std::sin(static_cast<long double>(a));
        int rx = static_cast<int>(std::nearbyint(1000.0L * ProjScaleX * ca));
        int ry = static_cast<int>(std::nearbyint(1000.0L * ProjScaleY * sa));
        // The inner end lies 1/q of the radius further in: rx = 300 gives ix = 250 for an hour
        // mark, 270 for a minute mark.
        int ix = rx - rx / q, iy = ry - ry / q;
        auto line = [](int x1, int y1, int x2, int y2) {
            DrawLine(static_cast<int16_t>(x1), static_cast<int16_t>(y1), static_cast<int16_t>(x2),
                     static_cast<int16_t>(y2));
        };
        line(cx + ix, cy - iy, cx + rx, cy - ry);
        line(cx - ix, cy + iy, cx - rx, cy + ry);
        line(cx + ix, cy + iy, cx + rx, cy + ry);
        line(cx - ix, cy - iy, cx - rx, cy - ry);
    }
    // The last step, i = 15, is an hour mark and leaves the width at 3.
    SetLineWidth(0, 0, 1);
}
