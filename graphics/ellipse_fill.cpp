// ellipse_fill.cpp -- filled ellipses, the round caps of thick lines.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "graphics/polygon_fill.h"
#include "graphics/primitives.h"

void FillEllipse(int16_t cx, int16_t cy, int16_t rx, int16_t ry) {
    const int32_t larger = std::max(rx, ry), smaller = std::min(rx, ry);
    if (larger <= 0) {  // no ratio for a zero radius: the centre alone
        ClippedSpan(cx, cx, cy);
        return;
    }
    const auto ratio = static_cast<int32_t>(std::round(double(smaller) / double(larger) * 10000.0));
    int32_t a = larger, b = 0, err = -larger;
    int32_t sa = a * ratio / 10000, sb = 0;
    // the rows cy + dy and cy - dy, from cx - half to cx + half
    auto rows = [cx, cy](int32_t half, int32_t dy) {
        for (const int32_t y : {cy + dy, cy - dy})
            ClippedSpan(static_cast<int16_t>(cx - half), static_cast<int16_t>(cx + half),
                        static_cast<int16_t>(y));
    };
    bool finished;
    do {
        if (rx >= ry)
            rows(a, sb), rows(b, sa);
        else
            rows(sa, b), rows(sb, a);
        finished = a <= b;
        err += 2 * b + 1, ++b;
        if (err > 0) err -= 2 * a + 1, --a;
        sa = a * ratio / 10000, sb = b * ratio / 10000;
    } while (!finished);
}
