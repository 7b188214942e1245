// lighting_terms.h -- the back-face test and the light level from the corners as floats,
// for lighting.cpp and the draw list (render/ only): the terms both share are formed once.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "render/view_state.h"
#include "scene/scene_model.h"

struct Vec {
    float x, y, z;
};
inline Vec Minus(const Point& a, const Point& b) {
    return {static_cast<float>(a.x) - b.x, static_cast<float>(a.y) - b.y,
            static_cast<float>(a.z) - b.z};
}
inline Vec Minus(const Vec& a, const Vec& b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
inline Vec AsFloats(const Point& p) {
    return {static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z)};
}
inline Vec Cross(Vec a, Vec b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline float Dot(Vec a, Vec b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

// |A|²|B|² - (A·B)² = |A × B|²: zero for collinear or coincident corners.
inline float GramDenominator(Vec a, Vec b) {
    float ab = Dot(a, b);
    return Dot(a, a) * Dot(b, b) - ab * ab;
}

// What the back-face test and the light level share: A = p1 - p0, B = p2 - p0,
// A × B and the Gram term, all float as the definitions form them.
struct Triangle {
    Vec a, b, normal;
    float gram;
};

// The rest of the terms from A and B.
inline Triangle TriangleOf(Vec a, Vec b) {
    Triangle t;
    t.a = a;
    t.b = b;
    t.normal = Cross(t.a, t.b);
    t.gram = GramDenominator(t.a, t.b);
    return t;
}

// From the corners as floats (exact: they are 16-bit integers).
inline Triangle MakeTriangle(const Vec& p0, const Vec& p1, const Vec& p2) {
    return TriangleOf(Minus(p1, p0), Minus(p2, p0));
}

// The same from the corners: their differences are below 2^17, so the
// integer difference as a float is the difference of the floats.
inline Triangle MakeTriangle(const Point& p0, const Point& p1, const Point& p2) {
    auto minus = [](const Point& p, const Point& q) {
        return Vec{static_cast<float>(p.x - q.x), static_cast<float>(p.y - q.y),
                   static_cast<float>(p.z - q.z)};
    };
    return TriangleOf(minus(p1, p0), minus(p2, p0));
}

// s = (V · (A × B)) / (|V|² gram) < 0 with V = (0, 0, -d), by signs alone. Every
// term is an integer-valued float (the corners are integers), at least 1 where
// not 0 and below 2^100, so no product underflows or overflows: |V|² > 0
// exactly when d > 0, V · (A × B) has the sign of -d × normal.z, and the
// quotient is negative exactly when its two parts have opposite signs. With
// d > 0: when gram and normal.z have the same sign, neither 0 (gram 0: the
// denominator is 0), which is their product's sign (below 2^107, at least 1
// where not 0).
inline bool FacesAwayOfViewer(const Triangle& t) {  // the same with ViewDistance > 0
    return t.gram * t.normal.z > 0.0f;
}
inline bool FacesAwayOf(const Triangle& t) {
    return ViewDistance != 0 && FacesAwayOfViewer(t);  // |V|² = 0: denominator 0
}

// The light level's numerator and denominator: 127 num / √den.
struct LightTerms {
    float num, den;
};
inline LightTerms LightTermsOf(const Triangle& t, const Vec& p0, const Vec& light) {
    Vec w = Minus(light, p0);
    return {Dot(w, t.normal), Dot(w, w) * t.gram};
}

inline int8_t LightLevelFrom(float num, float den) {
    if (!(den > 0.0f)) return 0;
    // Round and then clamp to ±127 is clamp and then round; the clamped value
    // is rounded half to even by adding and taking away 1.5 · 2^52.
    const double level =
        std::clamp(127.0 * num / std::sqrt(static_cast<double>(den)), -127.0, 127.0);
    return static_cast<int8_t>(static_cast<int>((level + 0x1.8p52) - 0x1.8p52));
}

inline int8_t LightLevelOf(const Triangle& t, const Vec& p0, const Vec& light) {
    const LightTerms terms = LightTermsOf(t, p0, light);
    return LightLevelFrom(terms.num, terms.den);
}
