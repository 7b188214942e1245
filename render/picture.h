// picture.h -- the picture entry points and what every picture shares.
//
// DrawPicture (manual control, playback, help screen) advances the clock's
// hands first when ClockOn; DemoFrame (demonstrations, reset) does not, and
// then handles at most one waiting key: Esc sets EscapeFlag, a blank pauses
// until the next key, C toggles the surface mode, B the lighting. Both draw a
// filled or a wire-frame picture by SurfaceMode.
#pragma once

#include "graphics/graphics_state.h"

void DrawPicture();
void DemoFrame();
// Switches between wire frame and filled polygons; draws nothing.
void ToggleSurfaceMode();
// The three view angles in whole degrees in the status field.
void DrawStatusAngles();
// Sixty tick marks on a circle of radius 1000 picture units around the origin.
void DrawClockDial();

// A clip window and drawing colour to come back to.
struct SavedDrawing {
    ClipWindow window;
    Rgb colour;
};
void UsePictureWindow(SavedDrawing& saved);  // then the clip window is PictureWindow
void UseFullScreen(SavedDrawing& saved);     // then (0, 0, DrawRight, DrawBottom)
void RestoreWindow(const SavedDrawing& saved);

// Advances the clock's hands before a picture of DrawPicture (set by the shell).
extern void (*ClockStepHook)();
