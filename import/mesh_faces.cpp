// mesh_faces.cpp -- one placed mesh in scene units: rounded vertices, faces with an area.
#include <algorithm>
#include <cstdint>

#include "import/in_parts.h"
#include "import/mesh_geometry.h"

namespace {

// x rounded to the nearest integer, halves to even (|x| below 2^51): adding
// and taking away 1.5 · 2^52 leaves no fraction in the default rounding mode.
inline double RoundHalfEven(double x) {
    constexpr double Shift = 6755399441055744.0;
    return (x + Shift) - Shift;
}

// The mesh's vertices in scene units: centred, scaled, z negated, rounded.
}  // namespace

void Vertices::Resize(size_t count) {
    if (count > capacity_) {
        points_.reset(static_cast<Point*>(::operator new(count * sizeof(Point))));
        capacity_ = count;
    }
    size_ = count;
}

void QuantiseRun(const float* v, size_t count, const Fit& fit, Point* out) {
    // (c - v) · s is exactly (v - c) · -s: z in the same lanes as x and y.
    double centre[Lanes], scale[Lanes];
    for (size_t j = 0; j < Lanes; ++j)
        centre[j] = fit.centre[j % 3], scale[j] = j % 3 == 2 ? -fit.scale : fit.scale;
    int16_t* q = &out[0].x;
    InParts(count * 3, [&](size_t, size_t begin, size_t end) {
        size_t i = begin;
        for (; i + Lanes <= end; i += Lanes)
            for (size_t j = 0; j < Lanes; ++j)
                q[i + j] = static_cast<int16_t>(
                    RoundHalfEven((static_cast<double>(v[i + j]) - centre[j]) * scale[j]));
        for (size_t j = 0; i < end; ++i, ++j)
            q[i] = static_cast<int16_t>(
                RoundHalfEven((static_cast<double>(v[i]) - centre[j]) * scale[j]));
    });
}

void Quantise(const Instance& instance, const Fit& fit, Vertices& out) {
    out.Resize(instance.mesh->mNumVertices);
    if (instance.identity) {
        QuantiseRun(&instance.mesh->mVertices[0].x, out.size(), fit, out.data());
        return;
    }
    const Placement& p = instance.place;
    for (unsigned i = 0; i < instance.mesh->mNumVertices; ++i) {
        const aiVector3D& w = instance.mesh->mVertices[i];
        double v[3];
        for (int k = 0; k < 3; ++k) v[k] = p[k][0] * w.x + p[k][1] * w.y + p[k][2] * w.z + p[k][3];
        // The framed model stays well inside ±32767 (FramingScale), so the casts cannot overflow.
        out[i] = {static_cast<int16_t>(RoundHalfEven((v[0] - fit.centre[0]) * fit.scale)),
                  static_cast<int16_t>(RoundHalfEven((v[1] - fit.centre[1]) * fit.scale)),
                  static_cast<int16_t>(RoundHalfEven((fit.centre[2] - v[2]) * fit.scale))};
    }
}

namespace {

// True when the polygon has an area; then its first three corners span its
// plane turning as the whole polygon does (the corners rotated if need be).
bool SpansPlane(Point* corners, size_t count) {
    if (count == 3) return !IsZero(Cross(corners[0], corners[1], corners[2]));
    Vector64 normal{0, 0, 0};  // Newell's normal: exact in 64 bits for int16 corners
    for (size_t i = 0; i < count; ++i) {
        const Point& a = corners[i];
        const Point& b = corners[(i + 1) % count];
        normal.x += static_cast<int64_t>(a.y - b.y) * (a.z + b.z);
        normal.y += static_cast<int64_t>(a.z - b.z) * (a.x + b.x);
        normal.z += static_cast<int64_t>(a.x - b.x) * (a.y + b.y);
    }
    if (IsZero(normal)) return false;
    for (size_t s = 0; s < count; ++s) {
        const Vector64 c = Cross(corners[s], corners[(s + 1) % count], corners[(s + 2) % count]);
        const __int128 along = static_cast<__int128>(c.x) * normal.x +
                               static_cast<__int128>(c.y) * normal.y +
                               static_cast<__int128>(c.z) * normal.z;
        if (along > 0) {
            std::rotate(corners, corners + s, corners + count);
            break;
        }
    }
    return true;
}

// Appends one face of more than three corners (reversed, repeated neighbours
// merged) to the polygons unless it has no area. False when an index lies
// outside the vertices.
}  // namespace

bool AppendPolygon(const unsigned* indices, unsigned n, const Vertices& vertices, MeshScene& mesh) {
    FilledLaterVector<Point>& corners = mesh.corners;
    const size_t start = corners.size();
    for (unsigned j = n; j-- > 0;) {
        const unsigned index = indices[j];
        if (index >= vertices.size()) {
            corners.resize(start);
            return false;
        }
        const Point& p = vertices[index];
        if (corners.size() == start || !(corners.back() == p)) corners.push_back(p);
    }
    while (corners.size() - start > 1 && corners.back() == corners[start]) corners.pop_back();
    const size_t count = corners.size() - start;
    if (count < 3 || !SpansPlane(corners.data() + start, count)) {
        corners.resize(start);
        return true;
    }
    mesh.polygonSizes.push_back(static_cast<uint32_t>(count));
    return true;
}

bool AppendFaces(const aiMesh& source, const Vertices& vertices, MeshScene& mesh,
                 uint32_t& polygons) {
    const size_t before = mesh.polygonSizes.size();
    for (unsigned f = 0; f < source.mNumFaces; ++f) {
        const aiFace& face = source.mFaces[f];
        if (!AppendFace(face.mIndices, face.mNumIndices, vertices, mesh)) return false;
    }
    polygons = static_cast<uint32_t>(mesh.polygonSizes.size() - before);
    return true;
}
