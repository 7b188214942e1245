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
    auto span = [](int32_t x1, int32_t x2, int32_t y) {
        ClippedSpan(static_cast<int16_t>(x1), static_cast<int16_t>(x2), static_cast<int16_t>(y));
    };
    bool finished;
    do {
        if (rx >= ry) {
            span(cx - a, cx + a, cy + sb);
            span(cx - a, cx + a, cy - sb);
            span(cx - b, cx + b, cy + sa);
            span(cx - b, cx + b, cy - sa);
        } else {
            span(cx - sa, cx + sa, cy + b);
            span(cx - sa, cx + sa, cy - b);
            span(cx - sb, cx + sb, cy + a);
            span(cx - sb, cx + sb, cy - a);
        }
        finished = a <= b;
        err += 2 * b + 1;
        ++b;
        if (err > 0) {
            err -= 2 * a + 1;
            --a;
        }
        sa = a * ratio / 10000;
        sb = b * ratio / 10000;
    } while (!finished);
}
