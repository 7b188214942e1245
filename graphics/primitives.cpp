// primitives.cpp -- the public drawing operations, written once against the driver table.
#include "graphics/primitives.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "cardcfg/card_table.h"
#include "graphics/colors.h"
#include "graphics/drivers.h"
#include "graphics/frame_buffer.h"
#include "graphics/polygon_fill.h"
#include "platform/machine/memory.h"

namespace {

// Clips pixels, lines and rectangles to the shared Window and passes what remains to the Drivers
// table as single pixels or horizontal spans. LineTo records the new current position, shortens
// the segment with ClipLine, then hands it to ThickLine or ThinLine; DrawLine, DrawPolygon and
// DrawRectangle are sequences of MoveTo and LineTo. The thin-line helpers do no clipping of their
// own, so they must get clipped ends, while FillRectangle and ClippedSpan clip for themselves.
inline bool Inside(int32_t x, int32_t y) {
    return x >= Window.x1 && x <= Window.x2 && y >= Window.y1 && y <= Window.y2;
}

// a + Round(num / den × span), halves away from zero.
int16_t Interpolate(int32_t a, int32_t num, int32_t den, int32_t span) {
    // den must not be 0; ClipEndpoint ensures this by calling only when its two ends lie on
    // different sides of an edge. With num = -10, den = -20 and span = 5, t is 2.5 and the result
    // is a + 3.
    double t = static_cast<double>(num) / static_cast<double>(den) * static_cast<double>(span);
    return static_cast<int16_t>(a + static_cast<int32_t>(std::round(t)));
}

// Draws the body as a rectangle or a four-point polygon, then a disc on each end. The ends are
// already clipped, but the body and discs reach beyond them by half the width, so this relies on
// the fills clipping again.
void ThickLine(int16_t x0, int16_t y0, int16_t x1, int16_t y1) {
    int32_t w = LineWidth;
    if (x0 == x1) {
        // Both edge columns are filled: x0 = 10 with w = 3 gives 17 / 2 = 8 and 23 / 2 = 11, so
        // columns 8 to 11.
        FillRectangle(static_cast<int16_t>((2 * x0 - w) / 2), y0,
                      static_cast<int16_t>((2 * x0 + w) / 2), y1);
    } else if (y0 == y1) {
        FillRectangle(x0, static_cast<int16_t>((2 * y0 - w) / 2), x1,
                      static_cast<int16_t>((2 * y1 + w) / 2));
    } else {
        // (t, u) is half the width measured at right angles to the line. For dx = 30, dy = 40 and
        // w = 10, t = 5 / 1.25 = 4 and u = 5 / 1.667 = 3; the offset (-4, 3) is perpendicular to
        // (30, 40). The divisions need dx and dy nonzero, which the two branches above guarantee.
        double dx = x1 - x0, dy = y1 - y0, h = w / 2.0;
        int32_t t = static_cast<int32_t>(std::nearbyint(h / std::sqrt(1 + dx * dx / (dy * dy))));
        int32_t u = static_cast<int32_t>(std::nearbyint(h / std::sqrt(1 + dy * dy / (dx * dx))));
        // The roots are positive whatever the direction, so the signs are put back here; otherwise
        // the offset would not be perpendicular for lines that fall to the other side.
        if (dx < 0) t = -t;
        if (dy < 0) u = -u;
        int16_t points[8] = {
            static_cast<int16_t>(x0 - t), static_cast<int16_t>(y0 + u),
            static_cast<int16_t>(x1 - t), static_cast<int16_t>(y1 + u),
            static_cast<int16_t>(x1 + t), static_cast<int16_t>(y1 - u),
            static_cast<int16_t>(x0 + t), static_cast<int16_t>(y0 - u),
        };
        FillPolygon(4, points);
    }
    // The discs round the ends and also cover the notch where two LineTo segments meet at an
    // angle.
    int16_t r = static_cast<int16_t>(w >> 1);
    FillEllipse(x0, y0, r, r);
    FillEllipse(x1, y1, r, r);
}

// The stepping of a thin line from (x0, y0) to (x1, y1), not horizontal:
// max(dx, dy) + 1 calls of plot(x, y), both ends included.
template <class Plot>
void StepLine(int16_t x0, int16_t y0, int16_t x1, int16_t y1, Plot plot) {
    int32_t dx = std::abs(x0 - x1), dy = std::abs(y0 - y1);
    if (dx == 0) {
        for (int32_t y = std::min(y0, y1); y <= std::max(y0, y1); ++y) plot(x0, y);
        return;
    }
    // start at the end with the smaller x
    int32_t x = x0, y = y0, otherY = y1;
    // x then only ever grows, and a line that is not vertical gives the same pixels from whichever
    // end it is drawn.
    if (x0 >= x1) x = x1, y = y1, otherY = y0;
    int32_t yStep = otherY < y ? -1 : 1;
    int32_t n = std::max(dx, dy);
    // Starting at half of the longer side centres the steps. From (0, 0) to (4, 2), err starts at
    // 2 and the pixels are (0, 0), (1, 1), (2, 1), (3, 2), (4, 2).
    int32_t err = n >> 1;
    plot(x, y);
    for (int32_t i = 0; i < n; ++i) {
        // On a flat line x moves at each step and y only when err reaches dx; on a steep one y
        // moves at each step and x only when err has dropped below dx. The order of the two tests
        // matters, as the second uses the err raised by the first.
        if (err < dx) err += dy, ++x;
        if (err >= dx) err -= dx, y += yStep;
        plot(x, y);
    }
}

// The stepping of StepLine for a packed 8-bit frame buffer, walking the byte
// offset along instead of recomputing it; the bank is checked at every pixel.
void PackedLine(int16_t x0, int16_t y0, int16_t x1, int16_t y1) {
    int32_t pitch = CurrentMode.bytesPerLine;
    uint8_t value = static_cast<uint8_t>(CurrentColorIndex);
    int32_t dx = std::abs(x0 - x1), dy = std::abs(y0 - y1);
    int32_t x = x0, y = y0, otherY = y1;
    if (x0 >= x1) x = x1, y = y1, otherY = y0;
    int32_t yStep = otherY < y ? -1 : 1;
    // A vertical line runs from top to bottom, as in StepLine; the general loop below then moves
    // only the line offset.
    if (dx == 0) y = std::min(y0, y1), yStep = 1;
    int32_t lineStep = yStep * pitch;
    uint32_t offset = static_cast<uint32_t>(y * pitch + x);
    // the window's bytes straight, re-fetched whenever the bank changes
    uint8_t* window = VideoWindowPointer(FrameWindowLinear, 0x10000, true);
    // The upper 16 bits of the offset select the bank and the lower 16 the byte in it: 70000 is
    // bank 1, byte 4464. Without a direct pointer the byte goes through WriteByte.
    auto plot = [value, &window](uint32_t at) {
        if ((at >> 16) != CurrentBank) {
            SwitchBank(static_cast<uint16_t>(at >> 16));
            window = VideoWindowPointer(FrameWindowLinear, 0x10000, true);
        }
        if (window)
            window[at & 0xFFFF] = value;
        else
            WriteByte(FrameWindowLinear + (at & 0xFFFF), value);
    };
    int32_t n = std::max(dx, dy);
    int32_t err = n >> 1;
    // Runs average about four pixels or more here, so they are filled whole. For dx = 8, dy = 2,
    // err starts at 4 and the runs are 2, 4 and 3 pixels long, together the 9 of max(dx, dy) + 1.
    if (dx >= 4 * dy) {
        // flat: x advances at every step, so the pixels form runs along each line
        uint32_t runStart = offset, runLength = 1;
        for (int32_t i = 0; i < n; ++i) {
            err += dy, ++offset;
            if (err < dx) {
                ++runLength;
                continue;
            }
            err -= dx, offset += static_cast<uint32_t>(lineStep);
            FillFrameRun(runStart, runLength, value);
            runStart = offset, runLength = 1;
        }
        // The loop writes a run only when the line changes, so the last one is still pending.
        FillFrameRun(runStart, runLength, value);
        return;
    }
    plot(offset);
    for (int32_t i = 0; i < n; ++i) {
        if (err < dx) err += dy, ++offset;
        if (err >= dx) err -= dx, offset += static_cast<uint32_t>(lineStep);
        plot(offset);
    }
}

// Thin line between two points inside the window.
void ThinLine(int16_t x0, int16_t y0, int16_t x1, int16_t y1) {
    if (y0 == y1) {
        Drivers.Span(std::min(x0, x1), std::max(x0, x1), y0);
        return;
    }
    if (DirectPackedIndexPlot()) {
        PackedLine(x0, y0, x1, y1);
        return;
    }
    // The early returns above leave before the fast path is switched on, so it is on only while
    // StepLine plots and must be switched off after it.
    SetPlanarFastPath(true);
    auto plot = Drivers.PlotPixel;
    StepLine(x0, y0, x1, y1, [plot](int32_t x, int32_t y) {
        plot(static_cast<int16_t>(x), static_cast<int16_t>(y));
    });
    SetPlanarFastPath(false);
}

}  // namespace

void PutPixel(int16_t x, int16_t y) {
    if (Inside(x, y)) Drivers.PlotPixel(x, y);
}

void PutPixelRGB(int16_t x, int16_t y, Rgb rgb) {
    if (!Inside(x, y)) return;
    if (LogicalBits <= 8)
        Drivers.PutIndex(x, y, NearestPaletteIndex(rgb, HardwarePalette, 0, MaxLogicalIndex));
    else
        Drivers.PutRGB(x, y, rgb);
}

void GetPixelRGB(int16_t x, int16_t y, Rgb& rgb) {
    if (!Inside(x, y)) return;
    if (LogicalBits <= 8)
        rgb = HardwarePalette[Drivers.GetIndex(x, y) & 255];
    else
        Drivers.GetRGB(x, y, rgb);
}

void MoveTo(int16_t x, int16_t y) {
    CurrentX = x;
    CurrentY = y;
}

void MoveBy(int16_t dx, int16_t dy) {
    CurrentX = static_cast<int16_t>(CurrentX + dx);
    CurrentY = static_cast<int16_t>(CurrentY + dy);
}

void SetLineWidth(uint16_t, uint16_t, uint16_t width) {
    if (width != 0) LineWidth = width;
}

bool ClipEndpoint(int16_t ax, int16_t ay, int16_t& bx, int16_t& by) {
    // An edge is handled only when a is on its inner side. If both ends are beyond the same edge,
    // b stays outside and the result is false. bx is computed before by is overwritten, since the
    // formula needs the old by: a = (10, 10), b = (30, -10) and a top edge of 0 give b = (20, 0).
    if (by < Window.y1 && Window.y1 <= ay) {
        bx = Interpolate(ax, Window.y1 - ay, by - ay, bx - ax);
        by = Window.y1;
    } else if (ay <= Window.y2 && Window.y2 < by) {
        bx = Interpolate(ax, Window.y2 - ay, by - ay, bx - ax);
        by = Window.y2;
    }
    // Works on the b already moved to a horizontal edge, so a segment leaving past a corner is cut
    // twice.
    if (bx < Window.x1 && Window.x1 <= ax) {
        by = Interpolate(ay, Window.x1 - ax, bx - ax, by - ay);
        bx = Window.x1;
    } else if (ax <= Window.x2 && Window.x2 < bx) {
        by = Interpolate(ay, Window.x2 - ax, bx - ax, by - ay);
        bx = Window.x2;
    }
    return Inside(bx, by);
}

bool ClipLine(int16_t& x1, int16_t& y1, int16_t& x2, int16_t& y2) {
    // Both results are stored before they are combined, because each call also moves its end
    // point; a short-circuited test could leave the second end unclipped.
    bool firstInside = ClipEndpoint(x2, y2, x1, y1);
    bool secondInside = ClipEndpoint(x1, y1, x2, y2);
    return !firstInside && !secondInside;
}

// Aligned: the pixel loops inlined here ran up to 7 % slower at some code
// addresses of the linked program (graphics_primitives_bench, LineTo).
[[gnu::aligned(64)]] void LineTo(int16_t x, int16_t y) {
    // The clipping works on copies. CurrentX and CurrentY keep the unclipped target, so the next
    // segment starts from the true corner and keeps its slope.
    int16_t x0 = CurrentX, y0 = CurrentY, x1 = x, y1 = y;
    CurrentX = x;
    CurrentY = y;
    if (ClipLine(x0, y0, x1, y1)) return;
    if (LineWidth != 1) {
        ThickLine(x0, y0, x1, y1);
        return;
    }
    ThinLine(x0, y0, x1, y1);
}

void DrawLine(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
    int16_t savedX = CurrentX, savedY = CurrentY;
    MoveTo(x1, y1);
    LineTo(x2, y2);
    MoveTo(savedX, savedY);
}

void DrawPolygon(uint16_t count, const int16_t* points, bool closed) {
    // Returns before points[0] is read. A single point draws nothing when open, and is drawn as a
    // line of zero length when closed.
    if (count == 0) return;
    MoveTo(points[0], points[1]);
    for (uint16_t i = 1; i < count; ++i) LineTo(points[2 * i], points[2 * i + 1]);
    if (closed) LineTo(points[0], points[1]);
}

void DrawRectangle(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
    int16_t savedX = CurrentX, savedY = CurrentY;
    const int16_t corners[8] = {x1, y1, x2, y1, x2, y2, x1, y2};
    DrawPolygon(4, corners, true);
    MoveTo(savedX, savedY);
}

void FillRectangle(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    // Must come before the clamping, which would turn a rectangle wholly outside into a false one:
    // x 700..800 against a right edge of 639 becomes 700..639.
    if (x2 < Window.x1 || x1 > Window.x2 || y2 < Window.y1 || y1 > Window.y2) return;
    x1 = std::max(x1, Window.x1), x2 = std::min(x2, Window.x2);
    y1 = std::max(y1, Window.y1), y2 = std::min(y2, Window.y2);
    // Only full-width rectangles can go as whole lines; when FillWholeLines returns false, the
    // spans below do the work.
    if (x1 == 0 && x2 == MaxX && FillWholeLines(y1, y2)) return;
    for (int32_t y = y1; y <= y2; ++y) Drivers.Span(x1, x2, static_cast<int16_t>(y));
}

void ClippedSpan(int16_t x1, int16_t x2, int16_t y) {
    if (x1 > x2) std::swap(x1, x2);
    if (y < Window.y1 || y > Window.y2 || x2 < Window.x1 || x1 > Window.x2) return;
    Drivers.Span(std::max(x1, Window.x1), std::min(x2, Window.x2), y);
}

void SetWindow(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint8_t clip) {
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    // std::clamp needs low <= high, hence the lower bound of 0 on the limit. A window wholly off
    // the screen shrinks to its edge: 700..800 with MaxX = 639 becomes the single column 639.
    auto clamp = [](int16_t v, int16_t high) {
        return std::clamp<int16_t>(v, 0, std::max<int16_t>(high, 0));
    };
    Window.x1 = clamp(x1, MaxX), Window.x2 = clamp(x2, MaxX);
    Window.y1 = clamp(y1, MaxY), Window.y2 = clamp(y2, MaxY);
    Window.clip = clip;
}

void GetWindow(ClipWindow& window) {
    window = Window;
}

void ClearWindow() {
    uint16_t index = CurrentColorIndex;
    Rgb rgb = CurrentColorRGB;
    SetDrawColor(ColorBlack);
    for (int32_t y = Window.y1; y <= Window.y2; ++y)
        Drivers.Span(Window.x1, Window.x2, static_cast<int16_t>(y));
    SetDrawColorIndex(index);
    // a dithered index names a pattern pixel, not the colour: keep the colour itself
    CurrentColorRGB = rgb;
}
