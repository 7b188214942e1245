// window_fit.cpp -- the size a window gives a new mode.
#include "platform/host/window_fit.h"

#include <algorithm>

WindowFit FitWindow(int shownWidth, int shownHeight, const DesktopRoom& room) {
    WindowFit fit;
    if (shownWidth < 1 || shownHeight < 1) return fit;
    const int roomW = std::max(1, room.usableWidth - room.frameWidth);
    const int roomH = std::max(1, room.usableHeight - room.frameHeight);
    fit.factor = std::min(roomW / shownWidth, roomH / shownHeight);
    if (fit.factor == 0 && shownWidth <= room.displayWidth && shownHeight <= room.displayHeight)
        fit.factor = 1;
    if (fit.factor > 0) {
        fit.width = shownWidth * fit.factor;
        fit.height = shownHeight * fit.factor;
        return fit;
    }
    // larger than the display: down to the usable room, the aspect kept
    const double shrink =
        std::min(static_cast<double>(roomW) / shownWidth, static_cast<double>(roomH) / shownHeight);
    fit.width = std::max(1, static_cast<int>(shownWidth * shrink));
    fit.height = std::max(1, static_cast<int>(shownHeight * shrink));
    return fit;
}
