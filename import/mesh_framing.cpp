// mesh_framing.cpp -- FitModel: the bounding box of the placed meshes and the scale that frames it.
#include <algorithm>
#include <cmath>

#include "import/in_parts.h"
#include "import/mesh_geometry.h"
#include "import/scene_units.h"

namespace {

// The default view the framing is made for: distance 9600, focal length 2000,
// a picture plane of 3000 × 2000 units. A corner at view depth z is seen
// through k = Focal / (z + Distance - Focal).
constexpr double Focal = 2000.0, Depth = 9600.0 - Focal;
constexpr double HalfPicture[2] = {1500.0, 1000.0};

static_assert(sizeof(aiVector3D) == 3 * sizeof(float));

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

}  // namespace

double FramingScale(const double half[3]) {
    // The box's near face (view z = -half z · s) is seen largest: its half
    // width half[d] · s · Focal / (Depth - half z · s) is MeshFraming of the
    // picture's half at s = f W Depth / (half[d] Focal + f W half z), always
    // short of the scale that would bring the face to the projection centre.
    double scale = HUGE_VAL;
    for (int d = 0; d < 2; ++d) {
        if (!(half[d] > 0.0)) continue;  // a box without extent here cannot bind
        const double fw = MeshFraming * HalfPicture[d];
        scale = std::min(scale, fw * Depth / (half[d] * Focal + fw * half[2]));
    }
    return scale == HUGE_VAL ? 0.0 : scale;
}

bool FitModel(const std::vector<Instance>& placed, Fit& fit) {
    double low[3] = {HUGE_VAL, HUGE_VAL, HUGE_VAL}, high[3] = {-HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
    for (const Instance& instance : placed) {
        if (instance.identity) {
            if (!WidenToVertices(*instance.mesh, low, high)) return false;
            continue;
        }
        const Placement& p = instance.place;
        for (unsigned i = 0; i < instance.mesh->mNumVertices; ++i) {
            const aiVector3D& v = instance.mesh->mVertices[i];
            for (int k = 0; k < 3; ++k) {
                const double w = p[k][0] * v.x + p[k][1] * v.y + p[k][2] * v.z + p[k][3];
                if (!std::isfinite(w)) return false;
                low[k] = std::min(low[k], w);
                high[k] = std::max(high[k], w);
            }
        }
    }
    return FitBox(low, high, fit);
}

bool FitBox(const double low[3], const double high[3], Fit& fit) {
    if (MeshKeepScale) {
        fit.scale = SceneUnitsPerMetre;
        for (int k = 0; k < 3; ++k)
            fit.inRange = fit.inRange && std::max(-low[k], high[k]) * fit.scale < 32767.5;
        return true;
    }
    double half[3];
    for (int k = 0; k < 3; ++k) {
        fit.centre[k] = (low[k] + high[k]) / 2;
        half[k] = (high[k] - low[k]) / 2;
        if (!std::isfinite(half[k])) half[k] = 0.0;  // no corners at all
    }
    fit.scale = FramingScale(half);
    return std::isfinite(fit.scale);
}
