// projection.cpp -- central perspective and the picture-to-pixel mapping.
#include "render/projection.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "render/view_state.h"
#include "scene/transform.h"

namespace {

// Trunc towards zero, kept to the low 16 bits like the 32-bit sums it feeds.
int32_t TruncWide(double value) {
    if (!(std::fabs(value) < 2147483647.0)) return value < 0 ? INT32_MIN : INT32_MAX;
    return static_cast<int32_t>(value);
}

int16_t Low16(int32_t value) {
    return static_cast<int16_t>(static_cast<uint16_t>(value));
}

// v × k rounded to the nearest integer, ties to even, kept to 16 bits: what
// RoundToInt16 gives for the product. The product is exact in double (16 and
// 24 significant bits) and below 2^32 (k is at most 65535), so adding
// 1.5 · 2^52 rounds it in the current mode, and the sum's low mantissa bits
// are the rounded product (2^51 above it: nothing in the low 16 bits).
int16_t RoundedProduct(int16_t v, float k) {
    const double sum = static_cast<double>(v) * static_cast<double>(k) + 0x1.8p52;
    uint64_t bits;
    std::memcpy(&bits, &sum, sizeof bits);
    return static_cast<int16_t>(bits);
}

// FocalLength / |viewZ + shift|, shift = ViewDistance - FocalLength.
float Perspective(int16_t viewZ, int32_t shift, uint16_t focal) {
    int32_t n = std::abs(static_cast<int32_t>(viewZ) + shift);
    if (n == 0) n = 1;  // at the projection centre: as if one unit away
    return static_cast<float>(focal) / static_cast<float>(n);
}

// a + b and a - b in 32 bits, wrapping (the low 16 bits are kept)
int32_t Add32(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
int32_t Subtract32(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}

int32_t PixelX(int16_t px, float scale, int16_t centre) {
    return Add32(TruncWide(static_cast<double>(px) * scale), centre);
}

int32_t PixelY(int16_t py, float scale, int16_t centre) {
    return Subtract32(centre, TruncWide(static_cast<double>(py) * scale));
}

// True when px × scale stays below 2^31 - 1 in magnitude for every 16-bit px
// (the product is exact in double): TruncWide is then the plain conversion.
bool ProductsFit(float scale) {
    return std::fabs(static_cast<double>(scale)) * 32768.0 < 2147483647.0;
}

// The projections and pixels of ProjectPointsToPicture from the view points
// in screen; `fit` when ProductsFit both scales.
template <bool fit>
void ProjectViewPoints(int32_t count, Point* screen, PixelXY* pixels) {
    const int32_t shift = int32_t(ViewDistance) - FocalLength;
    const uint16_t focal = FocalLength;
    const float scaleX = ProjScaleX, scaleY = ProjScaleY;
    const int16_t centreX = ProjCenterX, centreY = ProjCenterY;
    auto trunc = [](double value) { return fit ? static_cast<int32_t>(value) : TruncWide(value); };
    for (int32_t i = 0; i < count; ++i) {
        const Point v = screen[i];
        const float k = Perspective(v.z, shift, focal);
        const Point s{RoundedProduct(v.x, k), RoundedProduct(v.y, k), v.z};
        screen[i] = s;
        const int32_t x = Add32(trunc(static_cast<double>(s.x) * scaleX), centreX);
        const int32_t y = Subtract32(centreY, trunc(static_cast<double>(s.y) * scaleY));
        pixels[i] = {Low16(x), Low16(y)};
    }
}

}  // namespace

float PerspectiveFactor(int16_t viewZ) {
    return Perspective(viewZ, int32_t(ViewDistance) - FocalLength, FocalLength);
}

void ResetScreenDone(const Body& body) {
    for (int32_t i = 0; i < body.PointCount; ++i) PointAt(body.Points + i).ScreenDone = 0;
}

void ProjectToPicture(ScenePoint& point) {
    if (point.ScreenDone) return;
    Point v = RotatePoint(ViewMatrix, point.World);
    float k = PerspectiveFactor(v.z);
    point.Screen = {RoundedProduct(v.x, k), RoundedProduct(v.y, k), v.z};
    point.ScreenDone = 1;
}

void ProjectToPixels(ScenePoint& point) {
    if (point.ScreenDone) return;
    Point v = RotatePoint(ViewMatrix, point.World);
    float k = PerspectiveFactor(v.z);
    int32_t x = TruncWide(static_cast<double>(k) * ProjScaleX * v.x);
    int32_t y = TruncWide(static_cast<double>(k) * ProjScaleY * v.y);
    point.Screen = {Low16(Add32(x, ProjCenterX)), Low16(Subtract32(ProjCenterY, y)), v.z};
    point.ScreenDone = 1;
}

void PictureToPixel(int16_t px, int16_t py, int16_t& x, int16_t& y) {
    x = Low16(PixelX(px, ProjScaleX, ProjCenterX));
    y = Low16(PixelY(py, ProjScaleY, ProjCenterY));
}

void ProjectPointsToPicture(uint32_t first, int32_t count, Point* screen, PixelXY* pixels) {
    RotateWorldPoints(ViewMatrix, first, count, screen);
    if (ProductsFit(ProjScaleX) && ProductsFit(ProjScaleY))
        ProjectViewPoints<true>(count, screen, pixels);
    else
        ProjectViewPoints<false>(count, screen, pixels);
}
