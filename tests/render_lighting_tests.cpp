// render_lighting_tests.cpp -- FacesAway and LightLevel against their definitions with the
// division, on degenerate, nearly collinear and extreme triangles and on random ones.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "render/filled_picture.h"
#include "render/lighting.h"
#include "render/view_state.h"
#include "render_scene_support.h"

namespace {

// Components are float because corner differences reach 65535 and their products pass 32 bits:
// 65535² is 4294836225. The references below depend on float rounding, so a wider type would
// change the expected values for slivers.
struct Vec {
    float x, y, z;
};
// Converts before subtracting. Each difference is at most 65535 in size, below 2^24, so it is
// exact in float and rounding starts only with the products.
Vec Minus(const Point& a, const Point& b) {
    return {static_cast<float>(a.x) - b.x, static_cast<float>(a.y) - b.y,
            static_cast<float>(a.z) - b.z};
}
// The order of the operands sets the sign: (0, 100, 0) × (100, 0, 0) is (0, 0, -10000), pointing
// at the viewer, and swapped it is +10000.
Vec Cross(Vec a, Vec b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
float Dot(Vec a, Vec b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
// Equals |a × b|² in exact arithmetic, so it is 0 for collinear edges: (100, 100, 100) and (200,
// 200, 200) give 30000 · 120000 - 60000² = 0. In float the subtraction of two nearly equal
// products can leave a negative remainder.
float Gram(Vec a, Vec b) {
    float ab = Dot(a, b);
    return Dot(a, a) * Dot(b, b) - ab * ab;
}

// s := (V · (A × B)) / (|V|² (|A|²|B|² - (A · B)²)) < 0 with V = (0, 0, -d), in float.
bool FacesAwayByDivision(const Point& p0, const Point& p1, const Point& p2) {
    Vec a = Minus(p1, p0), b = Minus(p2, p0);
    Vec v{0.0f, 0.0f, -static_cast<float>(ViewDistance)};
    // A zero distance, like a zero Gram term, makes this 0 and must be caught before the division.
    // A negative value goes through and flips the sign of the quotient, so the numerator alone
    // doesn't decide the answer.
    float den = Dot(v, v) * Gram(a, b);
    if (den == 0.0f) return false;
    // With (0, 0, 0), (100, 0, 0), (0, 100, 0) and distance 9600 the numerator is -9600 · 10000
    // and the divisor is positive, so the face is turned away.
    return Dot(v, Cross(a, b)) / den < 0.0f;
}

// Round(127 × num / √den), a signed byte; 0 where den is not positive.
int8_t LightLevelByDefinition(const Point& p0, const Point& p1, const Point& p2,
                              const Point& light) {
    Vec w = Minus(light, p0), a = Minus(p1, p0), b = Minus(p2, p0);
    float num = Dot(w, Cross(a, b));
    float den = Dot(w, w) * Gram(a, b);
    // Must come before the square root, which has no real result for a Gram term rounded below 0.
    if (!(den > 0.0f)) return 0;
    // Light (0, 0, -5000) on (0, 0, 0), (0, 100, 0), (100, 0, 0): num is 5e7 and √den is 5e7, so
    // the level is 127.
    double level = std::nearbyint(127.0 * num / std::sqrt(static_cast<double>(den)));
    // A den rounded too small can push the ratio past 1, so the level is limited before it is
    // narrowed to a byte; -128 never occurs.
    return static_cast<int8_t>(static_cast<int>(std::clamp(level, -127.0, 127.0)));
}

struct Case {
    Point p0, p1, p2;
};

// Coincident and collinear corners, a normal lying in the picture plane, the
// 16-bit limits, and slivers whose float Gram term rounds to 0 or below.
const Case EdgeCases[] = {
    {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}},
    {{5, 5, 5}, {5, 5, 5}, {9, 1, 2}},
    {{0, 0, 0}, {100, 100, 100}, {200, 200, 200}},
    {{0, 0, 0}, {0, 100, 0}, {100, 0, 0}},
    {{0, 0, 0}, {100, 0, 0}, {0, 100, 0}},
    {{0, 0, 0}, {1, 0, 5}, {2, 0, 7}},  // A × B has no z: edge-on to the viewer
    {{-32768, -32768, -32768}, {32767, 32767, 32767}, {32767, -32768, 0}},
    {{-32768, -32768, -32768}, {32767, -32768, 32767}, {-32768, 32767, 32767}},
    {{32767, 32767, 32767}, {-32768, -32768, -32768}, {32767, 32766, 32767}},
    {{-32768, 0, 32767}, {32767, 1, -32768}, {-32767, 0, 32766}},
    {{-32768, -32768, 0}, {32767, 32767, 1}, {32767, 32766, 0}},
    {{0, 0, 0}, {30000, 30001, 29999}, {-30000, -30002, -29998}},
    {{1, 2, 3}, {32767, 32767, -32768}, {-32768, -32768, 32767}},
};

const uint16_t Distances[] = {0, 1, 2, 9600, 65535};

// The fixed seed repeats the same 60000 triangles on each call, 20000 of each of three kinds.
std::vector<Case> RandomCases() {
    std::mt19937 random(4711);
    std::uniform_int_distribution<int> wide(-32768, 32767), small(-300, 300), jitter(-2, 2);
    auto point = [&](auto& d) {
        return Point{static_cast<int16_t>(d(random)), static_cast<int16_t>(d(random)),
                     static_cast<int16_t>(d(random))};
    };
    // Saturates, so a corner pushed past the limit stays near its neighbours: 33067 becomes 32767,
    // where narrowing alone would wrap to -32469.
    auto clamp16 = [](long v) { return static_cast<int16_t>(std::clamp(v, -32768L, 32767L)); };
    std::vector<Case> cases;
    for (int i = 0; i < 60000; ++i) {
        Case c;
        if (i % 3 == 0) {
            c = {point(wide), point(wide), point(wide)};
        } else if (i % 3 == 1) {
            // A small triangle anywhere in the range: p1 and p2 lie within 300 of p0 on each axis.
            const Point p0 = point(wide);
            c = {p0, p0, p0};
            c.p1 = {clamp16(p0.x + small(random)), clamp16(p0.y + small(random)),
                    clamp16(p0.z + small(random))};
            c.p2 = {clamp16(p0.x + small(random)), clamp16(p0.y + small(random)),
                    clamp16(p0.z + small(random))};
        } else {
            // nearly collinear: p2 a multiple of p1 - p0 plus a step of at most 2
            const Point p0 = point(small), p1 = point(wide);
            // Counts quarters of the edge: with p0.x = 0, p1.x = 1000 and t = 3, p2.x is 750 give
            // or take 2. At t = 0 p2 nearly coincides with p0.
            const long t = std::uniform_int_distribution<int>(-3, 3)(random);
            c = {p0,
                 p1,
                 {clamp16(p0.x + t * (p1.x - p0.x) / 4 + jitter(random)),
                  clamp16(p0.y + t * (p1.y - p0.y) / 4 + jitter(random)),
                  clamp16(p0.z + t * (p1.z - p0.z) / 4 + jitter(random))}};
        }
        cases.push_back(c);
    }
    return cases;
}

TEST(FacesAway, AgreesWithTheDivisionOnEdgeCases) {
    ResetRenderState();
    for (const uint16_t d : Distances) {
        ViewDistance = d;
        for (const Case& c : EdgeCases) {
            EXPECT_EQ(FacesAway(c.p0, c.p1, c.p2), FacesAwayByDivision(c.p0, c.p1, c.p2))
                << d << ": " << c.p0.x << " " << c.p1.x << " " << c.p2.x;
            // Swapping two corners reverses the normal and takes the edges from another corner, so
            // the float terms round differently.
            EXPECT_EQ(FacesAway(c.p1, c.p0, c.p2), FacesAwayByDivision(c.p1, c.p0, c.p2)) << d;
        }
    }
    ResetRenderState();
}

TEST(FacesAway, AgreesWithTheDivisionOnRandomTriangles) {
    ResetRenderState();
    // Picks only the distances; the triangles come from their own generator.
    std::mt19937 random(99);
    int belowZero = 0, away = 0;  // float Gram terms that rounded below 0; faces away
    for (const Case& c : RandomCases()) {
        ViewDistance = Distances[random() % std::size(Distances)];
        const bool expected = FacesAwayByDivision(c.p0, c.p1, c.p2);
        ASSERT_EQ(FacesAway(c.p0, c.p1, c.p2), expected)
            << ViewDistance << ": (" << c.p0.x << " " << c.p0.y << " " << c.p0.z << ") (" << c.p1.x
            << " " << c.p1.y << " " << c.p1.z << ") (" << c.p2.x << " " << c.p2.y << " " << c.p2.z
            << ")";
        belowZero += Gram(Minus(c.p1, c.p0), Minus(c.p2, c.p0)) < 0.0f;
        away += expected;
    }
    EXPECT_GT(belowZero, 0);  // the cases reach the sign of a rounded Gram term
    // Guards against a comparison that would pass with nearly every answer false.
    EXPECT_GT(away, 10000);
    ResetRenderState();
}

TEST(LightLevel, AgreesWithTheDefinitionOnEdgeAndRandomCases) {
    const Point lights[] = {
        {0, 0, 0}, {-4000, 24000, -10000}, {32767, 32767, 32767}, {-32768, 0, -32768},
        {1, 1, 1}, {0, 0, -30000}};
    for (const Case& c : EdgeCases)
        for (const Point& light : lights) {
            EXPECT_EQ(LightLevel(c.p0, c.p1, c.p2, light),
                      LightLevelByDefinition(c.p0, c.p1, c.p2, light));
            EXPECT_EQ(LightLevel(c.p0, c.p1, c.p2, c.p0), 0);  // the light on p0
        }
    std::mt19937 random(7);
    std::uniform_int_distribution<int> coordinate(-32768, 32767);
    for (const Case& c : RandomCases()) {
        // About a quarter of the lights come from the fixed list, the rest from the whole 16-bit
        // range.
        const Point light = random() % 4 == 0 ? lights[random() % std::size(lights)]
                                              : Point{static_cast<int16_t>(coordinate(random)),
                                                      static_cast<int16_t>(coordinate(random)),
                                                      static_cast<int16_t>(coordinate(random))};
        ASSERT_EQ(LightLevel(c.p0, c.p1, c.p2, light),
                  LightLevelByDefinition(c.p0, c.p1, c.p2, light))
            << c.p0.x << " " << c.p1.x << " " << c.p2.x << " " << light.x;
    }
}

}  // namespace
