// mesh_bodies.h -- the parts of a model (one per placed mesh) gathered into at most 99 bodies.
//
// GroupParts gives one body per part while there are at most MaxBodies of
// them. Beyond that, parts of one colour become one body (in the order of
// their first part); if still more than MaxBodies remain, the MaxBodies with
// the most polygons stay (the earlier one on a tie) and each other joins the
// one whose box centre lies nearest to its own (the earlier on a tie). Bodies
// keep the order of their first parts, and a body's parts their file order.
// Work: one pass over the parts, and the joined ones against MaxBodies.
#pragma once

#include <vector>

#include "import/mesh_reader.h"

struct PartSummary {
    Rgb colour;
    uint32_t polygons = 0;
    double low[3], high[3];  // box of its corners in scene units (low > high: none)
};

std::vector<MeshBody> GroupParts(const std::vector<PartSummary>& parts);

// The summary of `part`, its polygons the last ones of `mesh`; the box of its
// corners only when `boxed` (GroupParts needs it beyond MaxBodies parts).
PartSummary Summary(Rgb colour, const MeshPart& part, const MeshScene& mesh, bool boxed);
