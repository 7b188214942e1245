// Transform math: rounding and wrap of point products, rotations, view angles, bodies.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "scene/scene_model.h"
#include "scene/sphere.h"
#include "scene/transform.h"

namespace {

// Checks the transform math, in which a row of a float matrix times a 16-bit point is summed in
// extended precision, rounded half to even and cut to its low 16 bits. Hand-made cases pin down
// ties, wrap and axis directions; random and very wide matrices are compared with
// ExtendedReference, a plain long double version. The generators have fixed seeds. The later tests
// work on shared state: the view angles with ViewMatrix, and scene bodies that are built with
// StartBody and AddCorner and released with FreeScene.
Matrix Diagonal(float a, float b, float c) {
    return {{{a, 0, 0}, {0, b, 0}, {0, 0, c}}};
}

struct RoundCase {
    // Has to be wider than a double: the last case, 0.5 + 2^-60, would otherwise collapse to the
    // tie 0.5 and round to 0.
    long double value;
    int16_t rounded;
};

TEST(RoundToInt16, RoundsHalfToEvenAndKeepsTheLow16Bits) {
    // Rounding comes first and the wrap second: 32767.5 ties to the even 32768, which wraps to
    // -32768, and 65539 - 65536 = 3. Powers as large as 2^70 have no low 16 bits left and give 0.
    // NaN and infinity give 0 as well.
    const RoundCase cases[] = {
        {0.5L, 0},
        {1.5L, 2},
        {2.5L, 2},
        {-0.5L, 0},
        {-1.5L, -2},
        {-2.5L, -2},
        {2.4999L, 2},
        {2.5001L, 3},
        {32767.5L, -32768},
        {65539.0L, 3},
        {-65537.0L, -1},
        {0x1p70L, 0},
        {0x1p70L + 0x1p60L, 0},
        {std::numeric_limits<long double>::quiet_NaN(), 0},
        {std::numeric_limits<long double>::infinity(), 0},
        {0.5L + 0x1p-60L, 1},  // extended precision keeps the bit that decides
    };
    for (const auto& c : cases)
        EXPECT_EQ(RoundToInt16(c.value), c.rounded) << static_cast<double>(c.value);
}

TEST(TransformPoint, IdentityAndZeroOffsetKeepThePoint) {
    const Point p{-32768, 12345, 32767};
    EXPECT_EQ(TransformPoint(IdentityMatrix, ZeroPoint, p), p);
    EXPECT_EQ(RotatePoint(IdentityMatrix, p), p);
}

TEST(TransformPoint, RoundsTiesToEven) {
    // 3 · 0.5 = 1.5 -> 2, 5 · 0.5 = 2.5 -> 2, -3 · 0.5 = -1.5 -> -2.
    EXPECT_EQ(TransformPoint(Diagonal(0.5f, 0.5f, 0.5f), ZeroPoint, {3, 5, -3}), (Point{2, 2, -2}));
    // 3.5 goes up to 4, 4.5 goes down to 4, and 0.5 goes to 0.
    EXPECT_EQ(RotatePoint(Diagonal(0.5f, 0.5f, 0.5f), {7, 9, 1}), (Point{4, 4, 0}));
}

// In the first check, 16385 · 4 = 65540 leaves 4, and 20000 · 2 = 40000 becomes 40000 - 65536 =
// -25536.
TEST(TransformPoint, WrapsAt65536) {
    // Products beyond 16 bits keep their low 16 bits; so does the sum with the offset.
    EXPECT_EQ(TransformPoint(Diagonal(4.0f, 2.0f, 1.0f), ZeroPoint, {16385, 20000, 0}),
              (Point{4, -25536, 0}));
    // The products fit here and the offset causes the wrap: 30000 + 30000 = 60000 gives -5536, 1 +
    // 32767 gives -32768, and -1 - 32768 gives 32767.
    EXPECT_EQ(TransformPoint(IdentityMatrix, {30000, 1, -1}, {30000, 32767, -32768}),
              (Point{-5536, -32768, 32767}));
    EXPECT_EQ(RotatePoint(Diagonal(-2.0f, 1.0f, 1.0f), {-32768, 0, 0}), (Point{0, 0, 0}));
}

TEST(TransformPoint, AppliesRowsToTheColumnVector) {
    // The matrix is not symmetric, so swapping rows and columns would show. Row 0 gives 1 + 4 + 12
    // = 17, plus 10 is 27; row 2 gives -1 + 1 = 0, plus 30 is 30.
    const Matrix m = {{{1, 2, 3}, {0, 1, 0}, {-1, 0, 0.25f}}};
    EXPECT_EQ(TransformPoint(m, {10, 20, 30}, {1, 2, 4}), (Point{27, 22, 30}));
}

// The extended-precision definition, element by element, as a reference.
Point ExtendedReference(const Matrix& m, Point offset, Point p) {
    int16_t q[3];
    const int16_t in[3] = {p.x, p.y, p.z}, off[3] = {offset.x, offset.y, offset.z};
    for (int r = 0; r < 3; ++r) {
        long double sum = 0;
        // A float has 24 significant bits and a coordinate at most 16, so the product is exact and
        // rounding can enter through the sum alone.
        for (int c = 0; c < 3; ++c) sum += static_cast<long double>(m[r][c]) * in[c];
        // The addition is done in int and cannot overflow; the cast through uint16_t then keeps
        // the low 16 bits, so the offset wraps as the coordinates do.
        q[r] = static_cast<int16_t>(static_cast<uint16_t>(RoundToInt16(sum) + off[r]));
    }
    return {q[0], q[1], q[2]};
}

TEST(TransformPoint, KeepsTheExtendedSumWhereADoubleWouldLoseIt) {
    // 0.5 + 2^-60 needs 61 bits: it rounds to 1, not to the even 0.
    const Matrix m = {{{0.5f, 0x1p-60f, 0}, {0.5f, -0x1p-60f, 0}, {1.5f, 0x1p-70f, 0}}};
    // The second row lies just below one half and gives 0. In the third, 1.5 + 2^-70 spans more
    // than 64 bits, so the extended sum is exactly 1.5 and the tie goes to 2.
    EXPECT_EQ(TransformPoint(m, ZeroPoint, {1, 1, 0}), (Point{1, 0, 2}));
    EXPECT_EQ(RotatePoint(m, {3, -1, 0}), (Point{1, 2, 4}));  // 1.5 - 2^-60 rounds down
}

TEST(TransformPoint, MatchesTheExtendedDefinitionOnRandomMatrices) {
    std::mt19937 random(11);
    // The angles are radians, so -7 to 7 is more than a full turn in both directions.
    std::uniform_real_distribution<float> angle(-7.0f, 7.0f), scale(-40.0f, 40.0f);
    std::uniform_int_distribution<int> coordinate(-32768, 32767), exponent(-70, 20);
    for (int round = 0; round < 2000; ++round) {
        Matrix m = IdentityMatrix;
        RotateX(m, angle(random));
        RotateY(m, angle(random));
        RotateZ(m, angle(random));
        // The rounds take turns at three kinds of matrix: elements scaled by up to 40 so that
        // results pass 16 bits, elements shifted by their own power of two so that the terms of a
        // row lie far apart, and plain rotations.
        for (auto& row : m)
            for (float& e : row)
                if (round % 3 == 0)
                    e *= scale(random);
                else if (round % 3 == 1)
                    e = std::ldexp(e, exponent(random));
        const Point offset{static_cast<int16_t>(coordinate(random)), 0, 7};
        for (int i = 0; i < 20; ++i) {
            // With an odd i, z is fixed at -32768, the coordinate of largest magnitude, which
            // random draws would seldom hit.
            const Point p{static_cast<int16_t>(coordinate(random)),
                          static_cast<int16_t>(coordinate(random)),
                          static_cast<int16_t>(i % 2 ? -32768 : coordinate(random))};
            ASSERT_EQ(TransformPoint(m, offset, p), ExtendedReference(m, offset, p)) << round;
        }
    }
}

// Rows whose exact sums need more than a double holds but at most 62 bits:
// ties on either side, the 62-bit edge and one bit past it, a row of
// integers and a row of zeros beside them.
TEST(RotatePoint, WideRowsRoundLikeTheExtendedSum) {
    struct Case {
        Matrix m;
        Point p;
    };
    // With x = 2 the first two rows give 1.5 and 0.5, both ties. y = 1 or -1 adds or takes away
    // 2^-40 and decides the direction: 1.5 goes to 2, 1.5 - 2^-40 to 1.
    const Matrix ties = {{{0.75f, 0x1p-40f, 0}, {0.25f, 0x1p-40f, 0}, {1, 2, 3}}};
    // The small term of the second row lies one binary place below that of the first, so the exact
    // sum needs one bit more.
    const Matrix edge = {{{0x1p20f, 0x1p-24f, 0}, {0x1p20f, 0x1p-25f, 0}, {0, 0, 0}}};
    // 0x1.fffffep0 is the largest float below 2. All 24 of its significant bits are set, so its
    // products are as wide as a float allows.
    const Matrix tiny = {{{0x1p-30f, 0x1p-60f, 0x1.8p-45f},
                          {0x1.fffffep0f, -0x1p-40f, 0x1p-44f},
                          {0.5f, 0, 0x1p-46f}}};
    const Case cases[] = {
        {ties, {2, 0, 0}},
        {ties, {2, 1, 0}},
        {ties, {2, -1, 0}},
        {ties, {-2, 1, 0}},
        {ties, {-2, -1, 0}},
        {ties, {-2, 0, 0}},
        {ties, {10, 0, 0}},
        {ties, {-10, 0, 0}},
        {ties, {14, 0, 0}},
        {ties, {14, -1, 1}},
        {ties, {-32768, -32768, -32768}},
        {ties, {32767, 32767, 32767}},
        {edge, {32767, 1, 0}},
        {edge, {-32768, -1, 5}},
        {edge, {12345, 32767, 0}},
        {tiny, {32767, 32767, 32767}},
        {tiny, {-32768, 32767, -32768}},
        {tiny, {1, 1, 1}},
        {tiny, {0, 0, 0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RotatePoint(c.m, c.p), ExtendedReference(c.m, ZeroPoint, c.p))
            << c.p.x << " " << c.p.y << " " << c.p.z;
}

// Turned views: rotation matrices, some scaled by a power of two, on many points.
TEST(RotatePoint, TurnedViewsMatchTheExtendedSum) {
    std::mt19937 random(20261224);
    std::uniform_real_distribution<float> angle(-7.0f, 7.0f);
    std::uniform_int_distribution<int> coordinate(-32768, 32767), power(-12, 6);
    for (int round = 0; round < 500; ++round) {
        Matrix m = IdentityMatrix;
        RotateX(m, angle(random));
        RotateY(m, angle(random));
        RotateZ(m, angle(random));
        // Odd rounds draw a separate power for each element, so the result is no longer a
        // rotation, and the terms of a row can move up to 18 binary places further apart.
        if (round % 2)
            for (auto& row : m)
                for (float& e : row) e = std::ldexp(e, power(random));
        for (int i = 0; i < 40; ++i) {
            const Point p{static_cast<int16_t>(coordinate(random)),
                          static_cast<int16_t>(coordinate(random)),
                          static_cast<int16_t>(coordinate(random))};
            ASSERT_EQ(RotatePoint(m, p), ExtendedReference(m, ZeroPoint, p)) << round;
        }
    }
}

// Many points with one matrix, each way of summing the rows: doubles, 64-bit
// integers (wide rows), extended precision (a quarter turn, a NaN element).
TEST(RotateWorldPoints, GivesRotatePointOfEveryPoint) {
    std::mt19937 random(31337);
    std::uniform_int_distribution<int> coordinate(-32768, 32767);
    std::uniform_real_distribution<float> angle(-7.0f, 7.0f);
    FreeScene();
    ASSERT_TRUE(StartBody());
    const Point limits[] = {{-32768, -32768, -32768},
                            {32767, 32767, 32767},
                            {0, 0, 0},
                            {-32768, 32767, 1},
                            {2, -1, 0},
                            {14, -1, 1}};
    for (const Point& p : limits) AddCorner(CornerStart, p);
    for (int i = 0; i < 5000; ++i)  // over a block of the point store
        AddCorner(CornerStart, {static_cast<int16_t>(coordinate(random)),
                                static_cast<int16_t>(coordinate(random)),
                                static_cast<int16_t>(coordinate(random))});
    // BodyCount is also the index of the newest body, since bodies are numbered from 1.
    const Body& body = Bodies[BodyCount];
    // The points must not fit into one block of the store, or the step from block to block would
    // go untested. A larger PointBlockShift calls for more corners above.
    ASSERT_GT(body.PointCount, int32_t{1} << PointBlockShift);
    // The NaN stands in row 0, so x comes out as 0 for all points, even where z is 0, because NaN
    // · 0 is NaN.
    std::vector<Matrix> matrices = {
        IdentityMatrix,
        Diagonal(0.5f, -2.0f, 4.0f),
        {{{0.75f, 0x1p-40f, 0}, {0.25f, 0x1p-40f, 0}, {1, 2, 3}}},
        {{{0x1p20f, 0x1p-24f, 0}, {0x1p20f, 0x1p-25f, 0}, {0, 0, 0}}},
        {{{0.5f, 0x1p-60f, 0}, {0.5f, -0x1p-60f, 0}, {1.5f, 0x1p-70f, 0}}},
        {{{1, 0, std::numeric_limits<float>::quiet_NaN()}, {0, 1, 0}, {0, 0, 1}}},
    };
    // No float equals a quarter turn exactly, so the cosine is a tiny value instead of 0. It
    // stands in a row beside a sine close to 1, which makes the exact sum very wide.
    Matrix quarter = IdentityMatrix;
    RotateX(quarter, DegToRad(90.0f));
    matrices.push_back(quarter);
    for (int i = 0; i < 20; ++i) {
        Matrix m = IdentityMatrix;
        RotateX(m, angle(random));
        RotateY(m, angle(random));
        RotateZ(m, angle(random));
        matrices.push_back(m);
    }
    std::vector<Point> out(static_cast<std::size_t>(body.PointCount));
    for (const Matrix& m : matrices) {
        RotateWorldPoints(m, body.Points, body.PointCount, out.data());
        for (int32_t i = 0; i < body.PointCount; ++i) {
            // The points lie in blocks, so they are looked up by index from body.Points instead of
            // through one running pointer.
            const Point world = PointAt(body.Points + static_cast<uint32_t>(i)).World;
            ASSERT_EQ(out[static_cast<std::size_t>(i)], RotatePoint(m, world)) << i;
            // The second comparison is independent of the code under test and catches an error
            // that RotatePoint and RotateWorldPoints might share.
            ASSERT_EQ(out[static_cast<std::size_t>(i)], ExtendedReference(m, ZeroPoint, world));
        }
    }
    FreeScene();
}

struct TurnCase {
    void (*rotate)(Matrix&, float);
    Point in, out;
};

TEST(RotateXYZ, QuarterTurnsMoveTheAxes) {
    const float quarter = static_cast<float>(M_PI / 2);
    const TurnCase cases[] = {
        {RotateX, {0, 1, 0}, {0, 0, 1}},  {RotateX, {0, 0, 1}, {0, -1, 0}},
        {RotateY, {1, 0, 0}, {0, 0, -1}}, {RotateY, {0, 0, 1}, {1, 0, 0}},
        {RotateZ, {1, 0, 0}, {0, 1, 0}},  {RotateZ, {0, 1, 0}, {-1, 0, 0}},
    };
    for (const auto& c : cases) {
        Matrix m = IdentityMatrix;
        c.rotate(m, quarter);
        // At length 1000 the leftover cosine of about 4e-8 adds some 0.00004, which rounds away,
        // while a wrong sign or axis is plain to see.
        const Point scaled{static_cast<int16_t>(c.in.x * 1000), static_cast<int16_t>(c.in.y * 1000),
                           static_cast<int16_t>(c.in.z * 1000)};
        EXPECT_EQ(TransformPoint(m, ZeroPoint, scaled),
                  (Point{static_cast<int16_t>(c.out.x * 1000), static_cast<int16_t>(c.out.y * 1000),
                         static_cast<int16_t>(c.out.z * 1000)}));
    }
}

TEST(RotateXYZ, MultiplyFromTheLeft) {
    // Rz · Rx: a point on Y goes to Z by Rx, and Rz leaves Z alone.
    Matrix m = IdentityMatrix;
    const float quarter = static_cast<float>(M_PI / 2);
    RotateX(m, quarter);
    RotateZ(m, quarter);
    EXPECT_EQ(TransformPoint(m, ZeroPoint, {0, 100, 0}), (Point{0, 0, 100}));
    // This point shows the order: Rx leaves X alone and Rz takes it to Y. Multiplied the other way
    // round, Rz would move it to Y first and Rx on to Z.
    EXPECT_EQ(TransformPoint(m, ZeroPoint, {100, 0, 0}), (Point{0, 100, 0}));
}

TEST(RotateXYZ, StoresCosineAndSineAsFloatsFirst) {
    Matrix m = IdentityMatrix;
    const float angle = 0.3f;
    RotateZ(m, angle);
    // Taken in extended precision and rounded to float once. The comparisons are exact, which
    // works because multiplying by the identity leaves the sine and cosine unchanged.
    const float c = static_cast<float>(std::cos(static_cast<long double>(angle)));
    const float s = static_cast<float>(std::sin(static_cast<long double>(angle)));
    EXPECT_EQ(m[0][0], c);
    EXPECT_EQ(m[0][1], -s);
    EXPECT_EQ(m[1][0], s);
    EXPECT_EQ(m[2][2], 1.0f);
}

TEST(DegToRad, UsesTheDecimalFactors) {
    EXPECT_EQ(DegToRad(180.0f), static_cast<float>(180.0L * 0.01745329252L));
    EXPECT_EQ(RadToDeg(1.0f), static_cast<float>(57.29577951L));
    // The two factors are shortened decimals and not exact inverses, so the round trip needs a
    // tolerance.
    EXPECT_NEAR(RadToDeg(DegToRad(45.0f)), 45.0f, 1e-4f);
}

TEST(Determinant, ExpandsAlongTheFirstColumn) {
    EXPECT_EQ(Determinant(IdentityMatrix), 1.0f);
    EXPECT_EQ(Determinant(Diagonal(2, 3, 4)), 24.0f);
    // Down the first column: 1 · (50 - 48) - 4 · (20 - 24) + 7 · (12 - 15) = 2 + 16 - 21 = -3.
    EXPECT_EQ(Determinant({{{1, 2, 3}, {4, 5, 6}, {7, 8, 10}}}), -3.0f);
    // Exchanging two axes mirrors space, hence the negative sign.
    EXPECT_EQ(Determinant({{{0, 1, 0}, {1, 0, 0}, {0, 0, 1}}}), -1.0f);
}

struct AngleCase {
    float alpha, beta, gamma;           // degrees in
    float alphaOut, betaOut, gammaOut;  // degrees out
};

TEST(ViewAnglesFromMatrix, InvertsBuildViewMatrix) {
    // The angles that come back are not brought into -180 to 180: 200 stays as it is, while 300
    // returns as 300 - 360 = -60. Code that compares angles after a round trip has to allow for a
    // full turn.
    const AngleCase cases[] = {
        {0, 0, 200, 0, 0, 200},  // stays 200
        {0, 0, 300, 0, 0, -60},  // comes back as -60
        {30, 20, 10, 30, 20, 10}, {200, 0, 0, 200, 0, 0},
        {0, -45, 0, 0, -45, 0},   {0, 0, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        // The angles are shared and held in radians. BuildViewMatrix turns them into ViewMatrix,
        // and ViewAnglesFromMatrix then overwrites them, so the expected values must come from the
        // table.
        ViewAlpha = DegToRad(c.alpha);
        ViewBeta = DegToRad(c.beta);
        ViewGamma = DegToRad(c.gamma);
        BuildViewMatrix();
        ViewAnglesFromMatrix();
        EXPECT_NEAR(RadToDeg(ViewAlpha), c.alphaOut, 1e-3f)
            << c.alpha << " " << c.beta << " " << c.gamma;
        EXPECT_NEAR(RadToDeg(ViewBeta), c.betaOut, 1e-3f);
        EXPECT_NEAR(RadToDeg(ViewGamma), c.gammaOut, 1e-3f);
    }
}

TEST(ViewAnglesFromMatrix, ZeroDiagonalGivesTheQuarterTurnConstant) {
    const float half = static_cast<float>(1.5707963268L);
    // The cosine of the Z turn, at [0][0], is 0, so a quotient of sine and cosine is not
    // available. The sine at [1][0] gives the sign, and the constant must match to the last bit.
    ViewMatrix = {{{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}};  // Z turned by +90°
    ViewAnglesFromMatrix();
    EXPECT_EQ(ViewGamma, half);
    ViewMatrix = {{{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}}};  // Z turned by -90°
    ViewAnglesFromMatrix();
    EXPECT_EQ(ViewGamma, -half);
}

TEST(BuildViewMatrix, ZeroAnglesGiveTheIdentity) {
    ViewAlpha = ViewBeta = ViewGamma = 0.0f;
    // Filled with other values first, to show that the build starts from the identity and does not
    // multiply onto the old matrix.
    ViewMatrix = Diagonal(5, 5, 5);
    BuildViewMatrix();
    EXPECT_EQ(ViewMatrix, IdentityMatrix);
}

// Gives a test one body, number 1, with two corners. The accessors look the body up in Bodies at
// each call, so they stay right after the scene has been rebuilt within a test.
class TransformBodyTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Needed although TearDown frees the scene too: one test calls SetUp again in a loop, and
        // without this the new body would get a higher number while the accessors still look at
        // body 1.
        FreeScene();
        ASSERT_TRUE(StartBody());
        AddCorner(CornerStart, {3, 4, 5});
        AddCorner(CornerVisibleEdge | CornerLast, {-10, 0, 7});
    }
    void TearDown() override { FreeScene(); }
    const Body& body() { return Bodies[1]; }
    Point World(int i) { return PointAt(body().Points + i).World; }
};

TEST_F(TransformBodyTest, NoChangeOnlyRecomputesWorld) {
    // A false World shows that even a call that changes nothing computes it again from the local
    // corner.
    PointAt(body().Points).World = {99, 99, 99};
    TransformBody(1, 0, 0, 0, UnitScale, ZeroPoint);
    EXPECT_EQ(body().Matrix, IdentityMatrix);
    EXPECT_EQ(body().Offset, ZeroPoint);
    EXPECT_EQ(World(0), (Point{3, 4, 5}));
}

TEST_F(TransformBodyTest, ScalesRowsAndShiftsTheOffset) {
    TransformBody(1, 0, 0, 0, {2.0f, 1.0f, 0.5f}, {10, -20, 32767});
    EXPECT_EQ(body().Matrix, Diagonal(2.0f, 1.0f, 0.5f));
    EXPECT_EQ(body().Offset, (Point{10, -20, 32767}));
    // x is 3 · 2 + 10 = 16 and y is 4 - 20 = -16; the scale acts before the offset is added.
    EXPECT_EQ(World(0), (Point{16, -16, -32767}));   // 2.5 -> 2, then 32767 + 2 wraps
    EXPECT_EQ(World(1), (Point{-10, -20, -32765}));  // 3.5 -> 4
}

struct BodyTurnCase {
    int ax, ay, az;  // quarter turns about X, Y, Z (0 or 1)
    Point world;     // World of the local point (3, 4, 5) with the offset (100, 0, 0)
};

TEST_F(TransformBodyTest, TurnsAboutXThenYThenZ) {
    // Quarter turns: X takes (x, y, z) to (x, -z, y), Y to (z, y, -x), Z to (-y, x, z).
    const BodyTurnCase cases[] = {
        {1, 0, 0, {103, -5, 4}},  {0, 1, 0, {105, 4, -3}}, {0, 0, 1, {96, 3, 5}},
        {1, 1, 0, {104, -5, -3}}, {0, 1, 1, {96, 5, -3}},  {1, 0, 1, {105, 3, 4}},
        {1, 1, 1, {105, 4, -3}},
    };
    const float quarter = static_cast<float>(M_PI / 2);
    for (const auto& c : cases) {
        // TransformBody adds to what the body already has, so each case needs a fresh one.
        SetUp();
        // The offset is set in a call of its own, so the turn in the next call acts on a body that
        // has already been moved.
        TransformBody(1, 0, 0, 0, UnitScale, {100, 0, 0});
        TransformBody(1, c.ax * quarter, c.ay * quarter, c.az * quarter, UnitScale, ZeroPoint);
        EXPECT_EQ(body().Offset, (Point{100, 0, 0}));
        EXPECT_EQ(World(0), c.world) << c.ax << c.ay << c.az;
    }
}

TEST_F(TransformBodyTest, TurnsAboutTheOffsetPoint) {
    TransformBody(1, 0, 0, 0, UnitScale, {100, 0, 0});
    TransformBody(1, 0, 0, static_cast<float>(M_PI / 2), UnitScale, ZeroPoint);
    EXPECT_EQ(body().Offset, (Point{100, 0, 0}));  // the offset point does not move
    // The local corner (3, 4, 5) turns to (-4, 3, 5), and adding the unchanged offset gives (96,
    // 3, 5).
    EXPECT_EQ(World(0), (Point{96, 3, 5}));
}

}  // namespace
