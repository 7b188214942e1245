// mesh_reader.cpp -- ReadMesh: the library's scene, its placed meshes, faces in scene units.
#include "import/mesh_reader.h"

#include <assimp/config.h>
#include <assimp/material.h>
#include <assimp/mesh.h>
#include <assimp/scene.h>

#include <assimp/Importer.hpp>
#include <cmath>
#include <cstdio>
#include <exception>
#include <memory>
#include <new>
#include <thread>
#include <utility>

#include "import/dos_io_system.h"
#include "import/scene_units.h"
#include "platform/dos/cp437.h"

bool MeshKeepScale = false;

namespace {

// A placement transform: rows of a 3 × 4 matrix (rotation and scale, translation last).
using Placement = std::array<std::array<double, 4>, 3>;

struct Instance {
    const aiMesh* mesh;
    Placement place;
    bool identity;  // place changes nothing
};

Placement PlacementOf(const aiMatrix4x4& m) {
    return {{{m.a1, m.a2, m.a3, m.a4}, {m.b1, m.b2, m.b3, m.b4}, {m.c1, m.c2, m.c3, m.c4}}};
}

// parent · child, both as affine maps.
Placement Combine(const Placement& parent, const Placement& child) {
    Placement out{};
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 4; ++c) {
            double sum = c == 3 ? parent[r][3] : 0.0;
            for (int k = 0; k < 3; ++k) sum += parent[r][k] * child[k][c];
            out[r][c] = sum;
        }
    }
    return out;
}

bool IsIdentity(const Placement& p) {
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            if (p[r][c] != (r == c ? 1.0 : 0.0)) return false;
    return true;
}

void Apply(const Placement& p, bool identity, const aiVector3D& v, double out[3]) {
    if (identity) {
        out[0] = v.x, out[1] = v.y, out[2] = v.z;
        return;
    }
    for (int r = 0; r < 3; ++r) out[r] = p[r][0] * v.x + p[r][1] * v.y + p[r][2] * v.z + p[r][3];
}

bool HasFaces(const aiMesh* mesh) {
    return mesh->mNumVertices > 0 && mesh->mNumFaces > 0 &&
           (mesh->mPrimitiveTypes & (aiPrimitiveType_TRIANGLE | aiPrimitiveType_POLYGON)) != 0;
}

// Every mesh with faces placed in the node tree, depth first in the tree's order.
std::vector<Instance> PlacedMeshes(const aiScene& scene) {
    std::vector<Instance> placed;
    std::vector<std::pair<const aiNode*, Placement>> stack;
    if (scene.mRootNode != nullptr)
        stack.emplace_back(scene.mRootNode, PlacementOf(scene.mRootNode->mTransformation));
    while (!stack.empty()) {
        const auto [node, place] = stack.back();
        stack.pop_back();
        for (unsigned i = 0; i < node->mNumMeshes; ++i) {
            const unsigned index = node->mMeshes[i];
            if (index < scene.mNumMeshes && HasFaces(scene.mMeshes[index]))
                placed.push_back({scene.mMeshes[index], place, IsIdentity(place)});
        }
        // Children pushed last first, so the first child is taken next.
        for (unsigned i = node->mNumChildren; i-- > 0;) {
            const aiNode* child = node->mChildren[i];
            if (child != nullptr)
                stack.emplace_back(child, Combine(place, PlacementOf(child->mTransformation)));
        }
    }
    return placed;
}

// Scale and centre that bring the bounding box of all placed corners to MeshRadius.
struct Fit {
    double centre[3] = {};
    double scale = 0.0;
    bool inRange = true;  // MeshKeepScale: every coordinate fits 16 bits
};

static_assert(sizeof(aiVector3D) == 3 * sizeof(float) && sizeof(Point) == 3 * sizeof(int16_t));

// Vertices are taken as one run of floats, 12 at a time (four vertices, so
// that lane j always holds coordinate j % 3): loops the compiler vectorises.
constexpr size_t Lanes = 12;

// Runs part(n, begin, end) over [0, count) cut into runs n = 0, 1, ... of
// whole multiples of Lanes, up to MaxParts of them: run 0 on the calling
// thread, the others on threads of their own (here when none can be had).
constexpr size_t MaxParts = 4;

template <typename Part>
void InParts(size_t count, const Part& part) {
    constexpr size_t MinRun = size_t{1} << 18;
    const size_t cores = std::max(1u, std::thread::hardware_concurrency());
    const size_t parts = std::min({MaxParts, cores, count / MinRun + 1});
    const size_t step = (count / parts + Lanes - 1) / Lanes * Lanes;
    std::thread threads[MaxParts];
    for (size_t n = 1; n < parts; ++n) {
        const size_t begin = std::min(count, n * step),
                     end = n + 1 == parts ? count : std::min(count, (n + 1) * step);
        try {
            threads[n] = std::thread([&part, n, begin, end] { part(n, begin, end); });
        } catch (const std::exception&) {
            part(n, begin, end);
        }
    }
    part(0, 0, std::min(count, step));
    for (std::thread& thread : threads)
        if (thread.joinable()) thread.join();
}

struct Bounds {
    double low[3] = {HUGE_VAL, HUGE_VAL, HUGE_VAL}, high[3] = {-HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
    bool finite = true;
};

// Widens the bounds to the coordinates v[0..count), count a multiple of 3,
// v[0] an x; finite becomes false when one is no number or infinite.
void Widen(const float* v, size_t count, Bounds& bounds) {
    float lo[Lanes], hi[Lanes], nan[Lanes];  // nan: sums of v · 0, not 0 once v is not finite
    for (size_t j = 0; j < Lanes; ++j) lo[j] = HUGE_VALF, hi[j] = -HUGE_VALF, nan[j] = 0.0f;
    size_t i = 0;
    for (; i + Lanes <= count; i += Lanes) {
        for (size_t j = 0; j < Lanes; ++j) {
            const float x = v[i + j];
            lo[j] = x < lo[j] ? x : lo[j];
            hi[j] = x > hi[j] ? x : hi[j];
            nan[j] += x * 0.0f;
        }
    }
    for (size_t j = 0; i < count; ++i, ++j) {
        const float x = v[i];
        lo[j] = x < lo[j] ? x : lo[j];
        hi[j] = x > hi[j] ? x : hi[j];
        nan[j] += x * 0.0f;
    }
    for (size_t j = 0; j < Lanes; ++j) {
        if (nan[j] != 0.0f) bounds.finite = false;
        bounds.low[j % 3] = std::min(bounds.low[j % 3], static_cast<double>(lo[j]));
        bounds.high[j % 3] = std::max(bounds.high[j % 3], static_cast<double>(hi[j]));
    }
}

// Widens low and high to the mesh's vertices as they are in the file; false
// when a coordinate is no number or infinite.
bool WidenToVertices(const aiMesh& mesh, double low[3], double high[3]) {
    const float* v = &mesh.mVertices[0].x;
    Bounds parts[MaxParts];
    InParts(static_cast<size_t>(mesh.mNumVertices) * 3,
            [&](size_t n, size_t begin, size_t end) { Widen(v + begin, end - begin, parts[n]); });
    for (const Bounds& part : parts) {
        if (!part.finite) return false;
        for (int k = 0; k < 3; ++k) {
            low[k] = std::min(low[k], part.low[k]);
            high[k] = std::max(high[k], part.high[k]);
        }
    }
    return true;
}

bool FitModel(const std::vector<Instance>& placed, Fit& fit) {
    double low[3] = {HUGE_VAL, HUGE_VAL, HUGE_VAL}, high[3] = {-HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
    for (const Instance& instance : placed) {
        if (instance.identity) {
            if (!WidenToVertices(*instance.mesh, low, high)) return false;
            continue;
        }
        for (unsigned i = 0; i < instance.mesh->mNumVertices; ++i) {
            double v[3];
            Apply(instance.place, false, instance.mesh->mVertices[i], v);
            for (int k = 0; k < 3; ++k) {
                if (!std::isfinite(v[k])) return false;
                low[k] = std::min(low[k], v[k]);
                high[k] = std::max(high[k], v[k]);
            }
        }
    }
    if (MeshKeepScale) {  // metres as they are: no centre, no fitting
        fit.scale = SceneUnitsPerMetre;
        for (int k = 0; k < 3; ++k)
            fit.inRange = fit.inRange && std::max(-low[k], high[k]) * fit.scale < 32767.5;
        return true;
    }
    double diagonal2 = 0.0;
    for (int k = 0; k < 3; ++k) {
        fit.centre[k] = (low[k] + high[k]) / 2;
        diagonal2 += (high[k] - low[k]) * (high[k] - low[k]);
    }
    const double half = std::sqrt(diagonal2) / 2;
    fit.scale = half > 0.0 && std::isfinite(half) ? MeshRadius / half : 0.0;
    return std::isfinite(fit.scale);
}

// x rounded to the nearest integer, halves to even (|x| below 2^51): adding
// and taking away 1.5 · 2^52 leaves no fraction in the default rounding mode.
inline double RoundHalfEven(double x) {
    constexpr double Shift = 6755399441055744.0;
    return (x + Shift) - Shift;
}

// A mesh's rounded vertices: storage taken without filling it, as every
// point is written before it is read.
class Vertices {
public:
    void Resize(size_t count) {
        if (count > capacity_) {
            points_.reset(static_cast<Point*>(::operator new(count * sizeof(Point))));
            capacity_ = count;
        }
        size_ = count;
    }
    size_t size() const { return size_; }
    Point* data() { return points_.get(); }
    const Point* data() const { return points_.get(); }
    Point& operator[](size_t i) { return points_.get()[i]; }
    const Point& operator[](size_t i) const { return points_.get()[i]; }

private:
    struct Release {
        void operator()(Point* p) const { ::operator delete(p); }
    };
    std::unique_ptr<Point, Release> points_;
    size_t size_ = 0, capacity_ = 0;
};

// The mesh's vertices in scene units: centred, scaled, z negated, rounded.
void Quantise(const Instance& instance, const Fit& fit, Vertices& out) {
    out.Resize(instance.mesh->mNumVertices);
    if (instance.identity) {
        // (c - v) · s is exactly (v - c) · -s: z in the same lanes as x and y.
        double centre[Lanes], scale[Lanes];
        for (size_t j = 0; j < Lanes; ++j)
            centre[j] = fit.centre[j % 3], scale[j] = j % 3 == 2 ? -fit.scale : fit.scale;
        const float* v = &instance.mesh->mVertices[0].x;
        int16_t* q = &out[0].x;
        InParts(out.size() * 3, [&](size_t, size_t begin, size_t end) {
            size_t i = begin;
            for (; i + Lanes <= end; i += Lanes)
                for (size_t j = 0; j < Lanes; ++j)
                    q[i + j] = static_cast<int16_t>(
                        RoundHalfEven((static_cast<double>(v[i + j]) - centre[j]) * scale[j]));
            for (size_t j = 0; i < end; ++i, ++j)
                q[i] = static_cast<int16_t>(
                    RoundHalfEven((static_cast<double>(v[i]) - centre[j]) * scale[j]));
        });
        return;
    }
    for (unsigned i = 0; i < instance.mesh->mNumVertices; ++i) {
        double v[3];
        Apply(instance.place, false, instance.mesh->mVertices[i], v);
        // |coordinate| <= MeshRadius after scaling, so the casts cannot overflow.
        out[i] = {static_cast<int16_t>(RoundHalfEven((v[0] - fit.centre[0]) * fit.scale)),
                  static_cast<int16_t>(RoundHalfEven((v[1] - fit.centre[1]) * fit.scale)),
                  static_cast<int16_t>(RoundHalfEven((fit.centre[2] - v[2]) * fit.scale))};
    }
}

struct Vector64 {
    int64_t x, y, z;
};

Vector64 Cross(const Point& a, const Point& b, const Point& c) {
    const int64_t ux = b.x - a.x, uy = b.y - a.y, uz = b.z - a.z;
    const int64_t vx = c.x - a.x, vy = c.y - a.y, vz = c.z - a.z;
    return {uy * vz - uz * vy, uz * vx - ux * vz, ux * vy - uy * vx};
}

bool IsZero(const Vector64& v) {
    return v.x == 0 && v.y == 0 && v.z == 0;
}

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
// merged) to the polygons unless it has no area; the caller counts it in its
// body. False when an index lies outside the mesh.
bool AppendPolygon(const aiFace& face, const Vertices& vertices, MeshScene& mesh) {
    const unsigned n = face.mNumIndices;
    std::vector<Point>& corners = mesh.corners;
    const size_t start = corners.size();
    for (unsigned j = n; j-- > 0;) {
        const unsigned index = face.mIndices[j];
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

// Appends the mesh's faces as AppendPolygon would, triangles at once, to the
// last body. False when an index lies outside the mesh.
bool AppendFaces(const aiMesh& source, const Vertices& vertices, MeshScene& mesh) {
    std::vector<Point>& corners = mesh.corners;
    std::vector<uint32_t>& sizes = mesh.polygonSizes;
    const Point* vertex = vertices.data();
    const size_t count = vertices.size();
    const size_t before = sizes.size();
    for (unsigned f = 0; f < source.mNumFaces; ++f) {
        const aiFace& face = source.mFaces[f];
        if (face.mNumIndices < 3) continue;  // points and lines are no faces
        if (face.mNumIndices > 3) {
            if (!AppendPolygon(face, vertices, mesh)) return false;
            continue;
        }
        const unsigned* index = face.mIndices;
        if (index[0] >= count || index[1] >= count || index[2] >= count) return false;
        const Point a = vertex[index[2]], b = vertex[index[1]], c = vertex[index[0]];
        if (IsZero(Cross(a, b, c))) continue;  // also when two corners are equal
        corners.push_back(a);
        corners.push_back(b);
        corners.push_back(c);
        sizes.push_back(3);
    }
    mesh.bodies.back().PolygonCount += static_cast<uint32_t>(sizes.size() - before);
    return true;
}

uint8_t Component(float value) {
    if (!(value > 0.0f)) return 0;
    if (value >= 1.0f) return 255;
    return static_cast<uint8_t>(std::nearbyint(value * 255.0f));
}

Rgb MaterialColour(const aiScene& scene, const aiMesh& mesh) {
    if (mesh.mMaterialIndex >= scene.mNumMaterials) return MeshDefaultColour;
    const aiMaterial* material = scene.mMaterials[mesh.mMaterialIndex];
    // Formats without materials get a stand-in from the library: unnamed, or by this name.
    aiString name;
    if (material->Get(AI_MATKEY_NAME, name) != aiReturn_SUCCESS || name.length == 0 ||
        std::string_view(name.C_Str()) == AI_DEFAULT_MATERIAL_NAME)
        return MeshDefaultColour;
    aiColor3D diffuse;
    if (material->Get(AI_MATKEY_COLOR_DIFFUSE, diffuse) != aiReturn_SUCCESS)
        return MeshDefaultColour;
    return {Component(diffuse.r), Component(diffuse.g), Component(diffuse.b)};
}

std::string FileNamePart(const std::string& path) {
    const size_t slash = path.find_last_of("/:");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string Number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.6g", value);
    return text;
}

void AddRemarks(const std::string& fileName, MeshScene& mesh) {
    std::string source = "Importiert aus " + FileNamePart(fileName);
    const std::string counts = " (" + std::to_string(mesh.meshCount) +
                               (mesh.meshCount == 1 ? " Netz" : " Netze") + ", Faktor " +
                               Number(mesh.scale) + ")";
    if (source.size() + counts.size() > 250)
        source.resize(250 - counts.size());  // a remark line holds 255
    mesh.remarks.push_back(source + counts);
    if (mesh.meshCount > MaxBodies)
        mesh.remarks.push_back(Utf8ToCp437("Mehr als 99 Netze: Netz 99 bis " +
                                           std::to_string(mesh.meshCount) + " bilden Körper 99."));
}

MeshError Convert(const aiScene& scene, const std::string& fileName, MeshScene& mesh) {
    const std::vector<Instance> placed = PlacedMeshes(scene);
    Fit fit;
    if (!FitModel(placed, fit)) return MeshError::BadGeometry;
    if (placed.empty() || fit.scale == 0.0) return MeshError::Empty;
    if (!fit.inRange) return MeshError::TooLarge;
    size_t expected = 0;
    for (const Instance& instance : placed)
        expected += static_cast<size_t>(instance.mesh->mNumFaces) * 3;
    mesh.corners.reserve(expected);
    mesh.polygonSizes.reserve(expected / 3);
    Vertices vertices;
    for (size_t k = 0; k < placed.size(); ++k) {
        if (k < MaxBodies) mesh.bodies.push_back({MaterialColour(scene, *placed[k].mesh), 0});
        Quantise(placed[k], fit, vertices);
        if (!AppendFaces(*placed[k].mesh, vertices, mesh)) return MeshError::BadGeometry;
    }
    if (mesh.polygonSizes.empty()) return MeshError::Empty;
    // Bodies whose faces all had no area stay, empty, so that numbers follow the file.
    mesh.meshCount = static_cast<uint32_t>(placed.size());
    mesh.scale = fit.scale;
    AddRemarks(fileName, mesh);
    return MeshError::None;
}

}  // namespace

namespace {

// The library's data of the last file, freed on a thread of its own while the
// caller builds the model from the converted mesh.
struct LibraryRelease {
    std::thread thread;
    ~LibraryRelease() { Finish(); }
    void Finish() {
        if (thread.joinable()) thread.join();
    }
    void Start(std::unique_ptr<Assimp::Importer> importer) {
        Finish();
        try {
            thread = std::thread([owned = std::move(importer)]() mutable { owned.reset(); });
        } catch (const std::exception&) {
            // No thread to be had: the importer went with the closure, freed here.
        }
    }
};
LibraryRelease libraryRelease;

}  // namespace

MeshError ReadMesh(const std::string& fileName, MeshScene& mesh, std::string& detail) {
    libraryRelease.Finish();
    mesh = MeshScene{};
    detail.clear();
    try {
        auto importer = std::make_unique<Assimp::Importer>();
        importer->SetIOHandler(NewDosIoSystem());
        importer->SetPropertyBool(AI_CONFIG_IMPORT_NO_SKELETON_MESHES, true);
        const aiScene* scene = importer->ReadFile(fileName, 0);
        if (scene == nullptr) {
            detail = importer->GetErrorString();
            return MeshError::Refused;
        }
        const MeshError error = Convert(*scene, fileName, mesh);
        if (error != MeshError::None) mesh = MeshScene{};
        libraryRelease.Start(std::move(importer));
        return error;
    } catch (const std::bad_alloc&) {
        mesh = MeshScene{};
        return MeshError::NoMemory;
    }
}

void FinishMeshRead() {
    libraryRelease.Finish();
}
