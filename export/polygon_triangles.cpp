// polygon_triangles.cpp -- fans for convex polygons, ear clipping for the others.
#include "export/polygon_triangles.h"

#include <cstdlib>

namespace {

// Splits one polygon into triangles, given as triples of its own corner indices. Triangulate
// passes three corners straight through; for more it takes Newell's normal and tests the corners'
// Turn against it, which decides between Fan and EarClip. Both append to the caller's vector, and
// EarClip hands what is left to Fan when it finds no further ear.
struct V64 {
    int64_t x, y, z;
};

V64 Minus(const Point& a, const Point& b) {
    return {int64_t{a.x} - b.x, int64_t{a.y} - b.y, int64_t{a.z} - b.z};
}

V64 Cross(const V64& u, const V64& v) {
    return {u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x};
}

// Newell's normal: exact in 64 bits for int16 corners.
V64 Normal(const Point* at, const uint32_t* index, size_t count) {
    // The sum is twice the area vector, so its sign follows the corner order: the unit square
    // (0,0), (1,0), (1,1), (0,1) at z = 0 gives n.z = 2.
    V64 n{0, 0, 0};
    for (size_t i = 0; i < count; ++i) {
        const Point& a = at[index[i]];
        const Point& b = at[index[(i + 1) % count]];
        n.x += (int64_t{a.y} - b.y) * (int64_t{a.z} + b.z);
        n.y += (int64_t{a.z} - b.z) * (int64_t{a.x} + b.x);
        n.z += (int64_t{a.x} - b.x) * (int64_t{a.y} + b.y);
    }
    return n;
}

// Turn at corner b between a and c, seen along the normal: > 0 convex.
__int128 Turn(const Point& a, const Point& b, const Point& c, const V64& n) {
    const V64 t = Cross(Minus(b, a), Minus(c, b));
    // A cross component can reach about 2^33 and one of n grows with the corner count, so their
    // product can pass 64 bits.
    return static_cast<__int128>(t.x) * n.x + static_cast<__int128>(t.y) * n.y +
           static_cast<__int128>(t.z) * n.z;
}

void Fan(const uint32_t* index, size_t count, std::vector<uint32_t>& out) {
    for (size_t k = 1; k + 1 < count; ++k)
        out.insert(out.end(), {index[0], index[k], index[k + 1]});
}

// p inside or on the triangle abc that turns along n.
bool Inside(const Point& p, const Point& a, const Point& b, const Point& c, const V64& n) {
    return Turn(a, b, p, n) >= 0 && Turn(b, c, p, n) >= 0 && Turn(c, a, p, n) >= 0;
}

void EarClip(const Point* at, const uint32_t* index, size_t count, const V64& n,
             std::vector<uint32_t>& out) {
    std::vector<uint32_t> left(index, index + count);
    size_t i = 0, misses = 0;
    while (left.size() > 3) {
        const size_t m = left.size();
        const uint32_t a = left[(i + m - 1) % m], b = left[i % m], c = left[(i + 1) % m];
        bool ear = Turn(at[a], at[b], at[c], n) > 0;
        for (size_t k = 0; ear && k < m; ++k) {
            const uint32_t p = left[k];
            // Corners at the place of a, b or c are skipped, since Inside counts the edge as in
            // and a position the outline visits twice would block the ear.
            if (p != a && p != b && p != c && !(at[p] == at[a]) && !(at[p] == at[b]) &&
                !(at[p] == at[c]) && Inside(at[p], at[a], at[b], at[c], n))
                ear = false;
        }
        if (ear) {
            out.insert(out.end(), {a, b, c});
            left.erase(left.begin() + static_cast<std::ptrdiff_t>(i % m));
            misses = 0;
            // The index now points at c, the corner after the clipped one; clipping index 4 of 5
            // wraps to 0.
            i = i % (m - 1);
        } else if (++misses > m) {  // no ear left (a crossing outline): the rest as a fan
            Fan(left.data(), left.size(), out);
            return;
        } else {
            i = (i + 1) % m;
        }
    }
    out.insert(out.end(), {left[0], left[1], left[2]});
}

}  // namespace

void Triangulate(const Point* at, const uint32_t* index, size_t count, std::vector<uint32_t>& out) {
    if (count < 3) return;
    if (count == 3) {
        out.insert(out.end(), {index[0], index[1], index[2]});
        return;
    }
    const V64 n = Normal(at, index, count);
    bool convex = true;
    for (size_t k = 0; convex && k < count; ++k)
        convex = Turn(at[index[k]], at[index[(k + 1) % count]], at[index[(k + 2) % count]], n) >= 0;
    // A zero normal makes every Turn 0, so EarClip would find no ear.
    if (convex || (n.x == 0 && n.y == 0 && n.z == 0))
        Fan(index, count, out);
    else
        EarClip(at, index, count, n, out);
}
