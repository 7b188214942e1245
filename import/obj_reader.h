// obj_reader.h -- Wavefront OBJ files read straight into a MeshScene, without the mesh library.
//
// ReadObjMesh gives an OBJ file the MeshScene that ReadMesh makes of other
// formats through the library, reading the file once in pieces and keeping
// only its vertices and face indices (bench/import_mesh_bench.cpp:
// ratio_to_assimp and bytes_per_triangle). It follows the library's reading
// of OBJ: a part per object ("o" or "g" with a new name) and material
// ("usemtl"; a part without one yet takes the first named), parts in file
// order; faces of any corner count, indices counted from 1 or back from the
// last vertex ("-1"), only the vertex of "v/vt/vn" used; "v x y z w" divided
// by w, "v x y z r g b" with a vertex colour; materials from the "mtllib"
// files ("newmtl", "Kd", default 0.6 as the library has it, "map_Kd"); lines
// and points are no faces; other statements are skipped. Where the library
// refuses a file, it may read it: statements indented, a comment behind a
// face. An OBJ has no animation. Colours, framing and bodies are those of mesh_reader.h.
#pragma once

#include <string>

#include "import/mesh_reader.h"

// As ReadMesh for a file whose name ends in ".obj" (any case).
MeshError ReadObjMesh(const std::string& fileName, const MeshReadOptions& options, MeshScene& mesh);
