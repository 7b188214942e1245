// lighting.cpp -- the back-face test, the light level and the side of the light.
#include "render/lighting.h"

#include <cmath>
#include <utility>

#include "render/lighting_terms.h"
#include "scene/transform.h"

// Derives a polygon's lighting answers from its first three corners. The facing test and the light
// level turn the 16-bit corners into floats, build one Triangle and leave the decision to the
// inline routines of lighting_terms.h. The side of the light instead comes from a 3 × 3 linear
// system, solved by elimination with the global ViewDistance.
bool FacesAway(const Point& p0, const Point& p1, const Point& p2) {
    return FacesAwayOf(MakeTriangle(AsFloats(p0), AsFloats(p1), AsFloats(p2)));
}

int8_t LightLevel(const Point& p0, const Point& p1, const Point& p2, const Point& light) {
    const Vec f0 = AsFloats(p0);
    // f0 is both the triangle's origin and the point the light is measured from. Corners (0,0,0),
    // (1,0,0), (0,1,0) with the light at (3,0,4) give 127 · 4/5 = 101.6, returned as 102.
    return LightLevelOf(MakeTriangle(f0, AsFloats(p1), AsFloats(p2)), f0, AsFloats(light));
}

bool LightSideParameter(const Point& p0, const Point& p1, const Point& p2, const Point& light,
                        float& t) {
    Point e{p0.x, p0.y, static_cast<int16_t>(-static_cast<int32_t>(ViewDistance))};
    Vec toLight{static_cast<float>(light.x) - e.x, static_cast<float>(light.y) - e.y,
                static_cast<float>(light.z) + static_cast<float>(ViewDistance)};
    Vec a = Minus(p1, p0), b = Minus(p2, p0);
    Vec rhs{static_cast<float>(e.x) - p0.x, static_cast<float>(e.y) - p0.y,
            -static_cast<float>(ViewDistance) - p0.z};
    // columns: light - E, A, B; augmented with E - p0
    float m[3][4] = {
        {toLight.x, a.x, b.x, rhs.x}, {toLight.y, a.y, b.y, rhs.y}, {toLight.z, a.z, b.z, rhs.z}};
    Matrix square = {
        {{m[0][0], m[0][1], m[0][2]}, {m[1][0], m[1][1], m[1][2]}, {m[2][0], m[2][1], m[2][2]}}};
    // t is left unset here, so the caller must test the result before using it.
    if (std::fabs(Determinant(square)) < 1.0f) return false;
    for (int col = 0; col < 3; ++col) {
        int pivot = col;  // partial pivoting: the largest entry of the column
        for (int r = col + 1; r < 3; ++r)
            if (std::fabs(m[r][col]) > std::fabs(m[pivot][col])) pivot = r;
        if (pivot != col)
            for (int c = 0; c < 4; ++c) std::swap(m[col][c], m[pivot][c]);
        for (int r = col + 1; r < 3; ++r) {
            float f = m[r][col] / m[col][col];
            for (int c = col; c < 4; ++c) m[r][c] -= f * m[col][c];
        }
    }
    float x[3];
    for (int r = 2; r >= 0; --r) {
        float s = m[r][3];
        for (int c = r + 1; c < 3; ++c) s -= m[r][c] * x[c];
        x[r] = s / m[r][r];
    }
    // The unknown x[0] multiplies light - E in a sum equal to E - p0, hence the sign: with
    // ViewDistance 9600, a polygon in z = 0 and the light at (0,0,9600), 19200 · x[0] = -9600 and
    // t = 0.5.
    t = -x[0];
    return true;
}
