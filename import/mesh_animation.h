// mesh_animation.h -- inside import/: one animation of a library scene sampled into body poses.
//
// SampleAnimation samples `animation` at `fps` pictures a second from time 0
// to its duration (both included when the duration is a whole number of
// steps): each body whose parts are all placed by one node gets, per
// picture, the Matrix and Offset that carry its rest corners to where that
// node's animated transform puts them (keys interpolated: positions and
// scales linearly, rotations by slerp; before the first key and after the
// last the end key holds); a body of parts of several nodes keeps the
// identity. Offsets beyond ±32767 are held at the bound.
#pragma once

#include <assimp/anim.h>

#include <vector>

#include "import/mesh_geometry.h"

void SampleAnimation(const aiAnimation& animation, int fps, const std::vector<Instance>& placed,
                     const Placement& upright, const Fit& fit, MeshScene& mesh);
