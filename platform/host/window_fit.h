// window_fit.h -- the size a window gives a new mode: whole factors where they fit.
//
// The mode is shown at `shownWidth` x `shownHeight` (its pixels stretched to
// their aspect). The window takes the largest whole factor of that size that
// fits the desktop's usable area less the window's frame; 1:1 also when it
// only fits the whole display (the window may then cover a panel, but every
// pixel stays sharp); a fractional factor, the same across and down, only when
// even 1:1 is larger than the display.
#pragma once

struct WindowFit {
    int width = 0, height = 0;  // the window's inner size
    int factor = 0;             // the whole factor, 0 when scaled down by a fraction
};

struct DesktopRoom {
    int usableWidth = 0, usableHeight = 0;    // the display less panels and docks
    int displayWidth = 0, displayHeight = 0;  // the whole display
    int frameWidth = 0, frameHeight = 0;      // the window's borders and title bar, both sides
};

WindowFit FitWindow(int shownWidth, int shownHeight, const DesktopRoom& room);
