// mesh_geometry.h -- inside import/: the placed meshes of a library scene and their faces in scene
// units.
//
// PlacedMeshes walks the node tree (mesh_placement.cpp); FitModel finds the
// centre and the framing scale of their bounding box (mesh_framing.cpp);
// Quantise and AppendFaces turn one placed mesh into scene-unit polygons
// (mesh_faces.cpp). ReadMesh (mesh_reader.cpp) runs them in this order.
#pragma once

#include <assimp/scene.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "import/mesh_reader.h"

// An affine map: rows of a 3 × 4 matrix (rotation and scale, translation last).
using Placement = std::array<std::array<double, 4>, 3>;

Placement PlacementOf(const aiMatrix4x4& m);
Placement Combine(const Placement& parent, const Placement& child);  // parent · child
bool IsIdentity(const Placement& p);

struct Instance {
    const aiMesh* mesh;
    const aiNode* node;  // the node that places it
    Placement place;     // node to model, the upright turn included
    bool identity;       // place changes nothing
};

// The turn that stands the model upright (y up) as its metadata "UpAxis" and
// "UpAxisSign" ask (FBX); identity without them.
Placement UprightTurn(const aiScene& scene);

// Every mesh with faces placed in the node tree, depth first in the tree's
// order, each placement starting with `upright`.
std::vector<Instance> PlacedMeshes(const aiScene& scene, const Placement& upright);

// Centre and scale of the model: scene = (file - centre) · scale, z negated.
struct Fit {
    double centre[3] = {};
    double scale = 0.0;
    bool inRange = true;  // MeshKeepScale: every coordinate fits 16 bits
};

// The scale at which a box of half extents `half` (x, y, z), centred, seen at
// the default view spans MeshFraming of the picture in the binding dimension;
// 0 when no dimension can bind (the box has no width and no height).
double FramingScale(const double half[3]);

// Fit of all placed corners; false when a coordinate is no number or infinite.
bool FitModel(const std::vector<Instance>& placed, Fit& fit);
// Fit of the box low..high (low above high: no corners); false when the scale is no number.
// With MeshKeepScale the file's metres as they are: no centre, no framing.
bool FitBox(const double low[3], const double high[3], Fit& fit);

// A mesh's rounded vertices: storage taken without filling it, as every
// point is written before it is read.
class Vertices {
public:
    void Resize(size_t count);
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
void Quantise(const Instance& instance, const Fit& fit, Vertices& out);
// The same for `count` vertices given as x, y, z floats in model units.
void QuantiseRun(const float* xyz, size_t count, const Fit& fit, Point* out);

// Appends the mesh's faces (reversed, merged, faces without area dropped) to
// mesh.polygonSizes and mesh.corners and returns how many; false when an
// index lies outside the mesh.
bool AppendFaces(const aiMesh& source, const Vertices& vertices, MeshScene& mesh,
                 uint32_t& polygons);
// A face of more than three corners as AppendFace takes it.
bool AppendPolygon(const unsigned* index, unsigned n, const Vertices& vertices, MeshScene& mesh);

struct Vector64 {
    int64_t x, y, z;
};

inline Vector64 Cross(const Point& a, const Point& b, const Point& c) {
    const int64_t ux = b.x - a.x, uy = b.y - a.y, uz = b.z - a.z;
    const int64_t vx = c.x - a.x, vy = c.y - a.y, vz = c.z - a.z;
    return {uy * vz - uz * vy, uz * vx - ux * vz, ux * vy - uy * vx};
}

inline bool IsZero(const Vector64& v) {
    return v.x == 0 && v.y == 0 && v.z == 0;
}

// One face of `n` corners (indices into `vertices`) as AppendFaces takes it;
// inline, as it runs once a triangle.
inline bool AppendFace(const unsigned* index, unsigned n, const Vertices& vertices,
                       MeshScene& mesh) {
    if (n < 3) return true;  // points and lines are no faces
    if (n > 3) return AppendPolygon(index, n, vertices, mesh);
    const size_t count = vertices.size();
    if (index[0] >= count || index[1] >= count || index[2] >= count) return false;
    const Point* vertex = vertices.data();
    const Point a = vertex[index[2]], b = vertex[index[1]], c = vertex[index[0]];
    if (IsZero(Cross(a, b, c))) return true;  // also when two corners are equal
    mesh.corners.push_back(a);
    mesh.corners.push_back(b);
    mesh.corners.push_back(c);
    mesh.polygonSizes.push_back(3);
    return true;
}
