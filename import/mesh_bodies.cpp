// mesh_bodies.cpp -- GroupParts: parts joined by colour, then the small ones into their nearest
// body.
#include "import/mesh_bodies.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <unordered_map>

namespace {

// Parts gathered towards one body. The box starts inverted (low above high), which marks it as
// empty and lets the first real box replace it.
struct Group {
    Rgb colour;
    uint64_t polygons = 0;
    double low[3] = {HUGE_VAL, HUGE_VAL, HUGE_VAL}, high[3] = {-HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
    std::vector<uint32_t> parts;
    // An empty box has its centre at 0; without the test, adding the two infinities would give
    // NaN.
    double Centre(int k) const { return low[k] <= high[k] ? (low[k] + high[k]) / 2 : 0.0; }
};

void Widen(Group& group, const double low[3], const double high[3]) {
    for (int k = 0; k < 3; ++k) {
        group.low[k] = std::min(group.low[k], low[k]);
        group.high[k] = std::max(group.high[k], high[k]);
    }
}

std::vector<Group> ByColour(const std::vector<PartSummary>& parts) {
    std::vector<Group> groups;
    std::unordered_map<uint32_t, size_t> byColour;
    for (uint32_t i = 0; i < parts.size(); ++i) {
        const PartSummary& part = parts[i];
        const uint32_t key = part.colour.r << 16 | part.colour.g << 8 | part.colour.b;
        // groups.size() is the index the new group gets from the push_back below, so the two lines
        // must stay together. A known colour returns its earlier index.
        const auto [at, fresh] = byColour.try_emplace(key, groups.size());
        if (fresh) groups.push_back({part.colour});
        Group& group = groups[at->second];
        group.polygons += part.polygons;
        group.parts.push_back(i);
        Widen(group, part.low, part.high);
    }
    return groups;
}

// Keeps the MaxBodies largest groups; the others join the nearest kept one.
void JoinSmallest(std::vector<Group>& groups) {
    // Needs more than MaxBodies groups, as GroupParts ensures; with fewer, the range copied into
    // `kept` would run past the end of `order`.
    std::vector<size_t> order(groups.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return groups[a].polygons > groups[b].polygons; });
    std::vector<size_t> kept(order.begin(), order.begin() + MaxBodies);
    // Back from size order to group order: the bodies are emitted in this order, and the strict
    // comparison below then gives a tie to the earlier group.
    std::sort(kept.begin(), kept.end());
    std::vector<bool> stays(groups.size());
    for (size_t k : kept) stays[k] = true;
    for (size_t g = 0; g < groups.size(); ++g) {
        if (stays[g]) continue;
        size_t nearest = kept[0];
        double best = HUGE_VAL;
        for (size_t k : kept) {
            double d = 0.0;
            for (int c = 0; c < 3; ++c) {
                const double step = groups[g].Centre(c) - groups[k].Centre(c);
                d += step * step;
            }
            if (d < best) best = d, nearest = k;
        }
        // Parts and polygons are added but the box is not widened, so the distances for later
        // groups do not depend on what has joined already.
        Group& into = groups[nearest];
        into.parts.insert(into.parts.end(), groups[g].parts.begin(), groups[g].parts.end());
        into.polygons += groups[g].polygons;
    }
    std::vector<Group> joined;
    joined.reserve(MaxBodies);
    for (size_t k : kept) {
        // Joined parts were appended behind the group's own, for example 4, 9, 2; sorting restores
        // the file order.
        std::sort(groups[k].parts.begin(), groups[k].parts.end());
        joined.push_back(std::move(groups[k]));
    }
    groups = std::move(joined);
}

}  // namespace

std::vector<MeshBody> GroupParts(const std::vector<PartSummary>& parts) {
    std::vector<MeshBody> bodies;
    // No box is read on this path, so summaries made without `boxed` are enough here.
    if (parts.size() <= MaxBodies) {
        for (uint32_t i = 0; i < parts.size(); ++i)
            bodies.push_back({parts[i].colour, parts[i].polygons, {i}});
        return bodies;
    }
    std::vector<Group> groups = ByColour(parts);
    if (groups.size() > MaxBodies) JoinSmallest(groups);
    for (Group& group : groups) {
        uint32_t polygons = 0;
        for (uint32_t i : group.parts) polygons += parts[i].polygons;
        bodies.push_back({group.colour, polygons, std::move(group.parts)});
    }
    return bodies;
}

PartSummary Summary(Rgb colour, const MeshPart& part, const MeshScene& mesh, bool boxed) {
    PartSummary summary{colour,
                        part.polygonCount,
                        {HUGE_VAL, HUGE_VAL, HUGE_VAL},
                        {-HUGE_VAL, -HUGE_VAL, -HUGE_VAL}};
    if (!boxed) return summary;
    // Runs to the end of the corner array, not to a count of the part's own, so it has to be
    // called before the corners of a further part are appended.
    for (size_t c = part.firstCorner; c < mesh.corners.size(); ++c) {
        const Point& p = mesh.corners[c];
        const double v[3] = {double(p.x), double(p.y), double(p.z)};
        for (int k = 0; k < 3; ++k) {
            summary.low[k] = std::min(summary.low[k], v[k]);
            summary.high[k] = std::max(summary.high[k], v[k]);
        }
    }
    return summary;
}
