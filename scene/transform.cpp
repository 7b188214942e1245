// transform.cpp -- rotations, point transforms and view angles in extended precision.
#include "scene/transform.h"

#include <algorithm>
#include <bit>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstring>

Matrix ViewMatrix = IdentityMatrix;
float ViewAlpha = 0.0f;
float ViewBeta = 0.0f;
float ViewGamma = 0.0f;

namespace {

using Extended = long double;

constexpr Extended Pi = 3.14159265358979323846264338327950288L;
constexpr Extended HalfPi = 1.5707963268L;  // the decimal value the angles use, not Pi / 2
constexpr Extended DegToRadFactor = 0.01745329252L;
constexpr Extended RadToDegFactor = 57.29577951L;

int16_t Component(Point p, int r) {
    return r == 0 ? p.x : (r == 1 ? p.y : p.z);
}

void SetComponent(Point& p, int r, int16_t v) {
    if (r == 0)
        p.x = v;
    else if (r == 1)
        p.y = v;
    else
        p.z = v;
}

// Row r of M times p, summed left to right in extended precision.
Extended RowProduct(const Matrix& m, int r, Point p) {
    return static_cast<Extended>(m[r][0]) * p.x + static_cast<Extended>(m[r][1]) * p.y +
           static_cast<Extended>(m[r][2]) * p.z;
}

int16_t Wrap16(int32_t value) {
    return static_cast<int16_t>(static_cast<uint16_t>(value));
}

}  // namespace

int16_t RoundToInt16(long double value) {
    // Adding 1.5 · 2^(mantissa bits - 1) (2^63 for the 64-bit mantissa) leaves no
    // fraction bits, so the sum is rounded to an integer in the current mode:
    // nearest, ties to even. Warning: the size of long double differs by target.
    constexpr Extended Shift = [] {
        Extended shift = 1.5L;
        for (int bit = 1; bit < LDBL_MANT_DIG; ++bit) shift *= 2;
        return shift;
    }();
    if (value > -0x1p52L && value < 0x1p52L) {
        // Integers of this size convert to double exactly (and quickly).
        const double rounded = static_cast<double>((value + Shift) - Shift);
        return static_cast<int16_t>(static_cast<uint16_t>(static_cast<int64_t>(rounded)));
    }
    if (!std::isfinite(value)) return 0;
    // Large values: their low 16 bits are the remainder mod 65536 of the rounded value.
    Extended low = std::fmod(std::nearbyint(value), 65536.0L);
    if (low < 0) low += 65536.0L;
    return static_cast<int16_t>(
        static_cast<uint16_t>(static_cast<int64_t>(static_cast<double>(low))));
}

bool SamePoint(Point a, Point b) {
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

namespace {

// How a matrix's rows are summed: in double when, for every 16-bit point, each
// row's products and partial sums are exact in double and below 2^51 (the
// double sum is then the exact sum, which extended precision holds too, and
// both round it alike); in 64-bit integers when each row's sum, a multiple of
// 2^low below 2^(high + 17), has at most 62 bits from 2^low (or 1) up
// (extended precision's 64-bit partial sums are then exact as well); else in
// extended.
enum class RowSum { Double, Integer, Extended };

struct IntegerRows {
    int64_t factor[3][3];  // element × 2^shift, an integer
    int shift[3];          // the row's sum is the integer sum × 2^-shift
};

RowSum ChooseRowSum(const Matrix& m, IntegerRows& rows) {
    RowSum kind = RowSum::Double;
    for (int r = 0; r < 3; ++r) {
        int high = INT_MIN, low = INT_MAX;  // |element| < 2^high; lowest set bit 2^low
        for (const float e : m[r]) {
            if (e == 0.0f) continue;
            if (!std::isfinite(e)) return RowSum::Extended;
            int exponent = 0;
            const float fraction = std::frexp(e, &exponent);
            const auto mantissa = static_cast<uint32_t>(std::fabs(std::ldexp(fraction, 24)));
            high = std::max(high, exponent);
            low = std::min(low, exponent - 24 + std::countr_zero(mantissa));
        }
        // |point| <= 2^15 and three terms: |sum| < 2^(high + 17), a multiple of 2^low.
        const int shift = high == INT_MIN ? 0 : std::max(0, -low);
        if (high != INT_MIN && (high + 17 + shift > 62 || shift > 62)) return RowSum::Extended;
        if (high != INT_MIN && (high + 17 - low > 53 || high + 17 > 51)) kind = RowSum::Integer;
        rows.shift[r] = shift;
        for (int c = 0; c < 3; ++c)
            rows.factor[r][c] =
                static_cast<int64_t>(std::ldexp(static_cast<double>(m[r][c]), shift));
    }
    return kind;
}

// The way of the last two matrices seen (a body's and a rotation's), each
// thread's own: several may rotate parts of one run at once.
[[gnu::always_inline]] inline const IntegerRows* CachedRowSum(const Matrix& m, RowSum& kind) {
    struct Entry {
        Matrix matrix;
        RowSum kind = RowSum::Extended;
        IntegerRows rows;
        bool used = false;
    };
    thread_local Entry entries[2];
    thread_local int next = 0;
    for (const Entry& e : entries)
        if (e.used && std::memcmp(&e.matrix, &m, sizeof m) == 0) {
            kind = e.kind;
            return &e.rows;
        }
    Entry& e = entries[next];
    next ^= 1;
    e.matrix = m;
    e.kind = ChooseRowSum(m, e.rows);
    e.used = true;
    kind = e.kind;
    return &e.rows;
}

// Row r of M times p in double, rounded half to even (|sum| < 2^51), low 16 bits.
int16_t RoundedRowInDouble(const Matrix& m, int r, Point p) {
    const double sum = static_cast<double>(m[r][0]) * p.x + static_cast<double>(m[r][1]) * p.y +
                       static_cast<double>(m[r][2]) * p.z;
    constexpr double Shift = 0x1.8p52;  // leaves no fraction bits: rounds in the current mode
    const double rounded = (sum + Shift) - Shift;
    return static_cast<int16_t>(static_cast<uint16_t>(static_cast<int64_t>(rounded)));
}

// Row r in integers, rounded half to even, low 16 bits.
int16_t RoundedRowInIntegers(const IntegerRows& rows, int r, Point p) {
    const int64_t sum = rows.factor[r][0] * p.x + rows.factor[r][1] * p.y + rows.factor[r][2] * p.z;
    const int shift = rows.shift[r];
    if (shift == 0) return static_cast<int16_t>(static_cast<uint16_t>(sum));
    // floor((sum + half - 1 + odd) / 2^shift), odd the last bit of floor(sum / 2^shift):
    // above half up, below down, on half to the even one
    const int64_t half = int64_t(1) << (shift - 1), odd = (sum >> shift) & 1;
    return static_cast<int16_t>(static_cast<uint16_t>((sum + half - 1 + odd) >> shift));
}

// M · p, each row summed the way `kind` says.
template <RowSum kind>
[[gnu::always_inline]] inline Point RotateBy(const Matrix& m, const IntegerRows& rows, Point p) {
    if constexpr (kind == RowSum::Double)
        return {RoundedRowInDouble(m, 0, p), RoundedRowInDouble(m, 1, p),
                RoundedRowInDouble(m, 2, p)};
    else if constexpr (kind == RowSum::Integer)
        return {RoundedRowInIntegers(rows, 0, p), RoundedRowInIntegers(rows, 1, p),
                RoundedRowInIntegers(rows, 2, p)};
    else
        return {RoundToInt16(RowProduct(m, 0, p)), RoundToInt16(RowProduct(m, 1, p)),
                RoundToInt16(RowProduct(m, 2, p))};
}

// The points block by block of the store: a copy of the matrix in the
// loop's own locals, nothing read again per point.
template <RowSum kind>
void RotateWorldPointsBy(const Matrix& matrix, const IntegerRows& integerRows, uint32_t first,
                         int32_t count, Point* out) {
    constexpr uint32_t BlockPoints = 1u << PointBlockShift;
    const Matrix m = matrix;
    const IntegerRows rows = integerRows;
    for (int32_t i = 0; i < count;) {
        const uint32_t index = first + static_cast<uint32_t>(i);
        const ScenePoint* block = &PointAt(index);
        const int32_t run =
            std::min(count - i, static_cast<int32_t>(BlockPoints - (index & (BlockPoints - 1))));
        for (int32_t k = 0; k < run; ++k) out[i + k] = RotateBy<kind>(m, rows, block[k].World);
        i += run;
    }
}

}  // namespace

// The rows as RotateBy sums them, written out: the one-point path stays as
// fast as it was (the call through RotateBy is laid out slower).
Point RotatePoint(const Matrix& m, Point p) {
    RowSum kind;
    const IntegerRows* rows = CachedRowSum(m, kind);
    if (kind == RowSum::Double)
        return {RoundedRowInDouble(m, 0, p), RoundedRowInDouble(m, 1, p),
                RoundedRowInDouble(m, 2, p)};
    if (kind == RowSum::Integer)
        return {RoundedRowInIntegers(*rows, 0, p), RoundedRowInIntegers(*rows, 1, p),
                RoundedRowInIntegers(*rows, 2, p)};
    return {RoundToInt16(RowProduct(m, 0, p)), RoundToInt16(RowProduct(m, 1, p)),
            RoundToInt16(RowProduct(m, 2, p))};
}

void RotateWorldPoints(const Matrix& m, uint32_t first, int32_t count, Point* out) {
    RowSum kind;
    const IntegerRows* rows = CachedRowSum(m, kind);
    if (kind == RowSum::Double)
        RotateWorldPointsBy<RowSum::Double>(m, *rows, first, count, out);
    else if (kind == RowSum::Integer)
        RotateWorldPointsBy<RowSum::Integer>(m, *rows, first, count, out);
    else
        RotateWorldPointsBy<RowSum::Extended>(m, *rows, first, count, out);
}

Point TransformPoint(const Matrix& m, Point offset, Point p) {
    const Point q = RotatePoint(m, p);
    return {Wrap16(q.x + offset.x), Wrap16(q.y + offset.y), Wrap16(q.z + offset.z)};
}

float DegToRad(float degrees) {
    return static_cast<float>(degrees * DegToRadFactor);
}

float RadToDeg(float radians) {
    return static_cast<float>(radians * RadToDegFactor);
}

namespace {

// Rows a and b of M := [c -s; s c] · rows (a, b); cos and sin stored as floats first.
void TurnRows(Matrix& m, int a, int b, float angle) {
    const float c = static_cast<float>(std::cos(static_cast<Extended>(angle)));
    const float s = static_cast<float>(std::sin(static_cast<Extended>(angle)));
    for (int col = 0; col < 3; ++col) {
        const Extended ra = m[a][col], rb = m[b][col];
        m[a][col] = static_cast<float>(c * ra - s * rb);
        m[b][col] = static_cast<float>(s * ra + c * rb);
    }
}

}  // namespace

void RotateX(Matrix& m, float angle) {
    TurnRows(m, 1, 2, angle);
}

void RotateY(Matrix& m, float angle) {
    // Ry has +s in row 1 and -s in row 3: the same turn of rows (3, 1).
    TurnRows(m, 2, 0, angle);
}

void RotateZ(Matrix& m, float angle) {
    TurnRows(m, 0, 1, angle);
}

float Determinant(const Matrix& m) {
    using E = Extended;
    const E a = (E(m[1][1]) * m[2][2] - E(m[2][1]) * m[1][2]) * m[0][0];
    const E b = (E(m[2][2]) * m[0][1] - E(m[2][1]) * m[0][2]) * m[1][0];
    const E c = (E(m[1][2]) * m[0][1] - E(m[1][1]) * m[0][2]) * m[2][0];
    return static_cast<float>(a - b + c);
}

void TransformBody(uint16_t body, float ax, float ay, float az, const ScaleFactors& scale,
                   Point shift) {
    if (body < 1 || body > BodyCount) return;
    Body& b = Bodies[body];
    if (ax != 0.0f) RotateX(b.Matrix, ax);
    if (ay != 0.0f) RotateY(b.Matrix, ay);
    if (az != 0.0f) RotateZ(b.Matrix, az);
    for (int r = 0; r < 3; ++r) {
        if (scale[r] != 1.0f)
            for (float& element : b.Matrix[r])
                element = static_cast<float>(static_cast<Extended>(element) * scale[r]);
        SetComponent(b.Offset, r, Wrap16(Component(b.Offset, r) + Component(shift, r)));
    }
    for (int32_t i = 0; i < b.PointCount; ++i) {
        ScenePoint& p = PointAt(b.Points + static_cast<uint32_t>(i));
        p.World = TransformPoint(b.Matrix, b.Offset, p.Local);
    }
}

void BuildViewMatrix() {
    ViewMatrix = IdentityMatrix;
    if (ViewAlpha != 0.0f) RotateX(ViewMatrix, ViewAlpha);
    if (ViewBeta != 0.0f) RotateY(ViewMatrix, ViewBeta);
    if (ViewGamma != 0.0f) RotateZ(ViewMatrix, ViewGamma);
}

void ViewAnglesFromMatrix() {
    Matrix t = ViewMatrix;
    // Gamma from the first column's x and y.
    if (t[0][0] == 0.0f)
        ViewGamma = static_cast<float>(t[1][0] > 0.0f ? HalfPi : -HalfPi);
    else
        ViewGamma = static_cast<float>(std::atan(static_cast<Extended>(t[1][0]) / t[0][0]) +
                                       (t[0][0] < 0.0f ? Pi : 0.0L));
    RotateZ(t, -ViewGamma);
    // Beta from the first column's x and z.
    if (t[0][0] == 0.0f)
        ViewBeta = static_cast<float>(t[2][0] > 0.0f ? -HalfPi : HalfPi);
    else
        ViewBeta = static_cast<float>(-std::atan(static_cast<Extended>(t[2][0]) / t[0][0]));
    RotateY(t, -ViewBeta);
    // Alpha from the second column's y and z.
    if (t[1][1] == 0.0f)
        ViewAlpha = static_cast<float>(t[2][1] > 0.0f ? HalfPi : -HalfPi);
    else
        ViewAlpha = static_cast<float>(std::atan(static_cast<Extended>(t[2][1]) / t[1][1]) +
                                       (t[1][1] < 0.0f ? Pi : 0.0L));
}
