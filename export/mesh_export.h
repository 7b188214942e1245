// mesh_export.h -- OBJ, PLY and STL through the mesh library's exporter (scene_export.h).
#pragma once

#include <string>

#include "export/scene_export.h"

// Writes the scene as `format` (Obj, Ply or Stl) to `path` and the files it
// names beside it (an OBJ's .mtl), each through a new file renamed when all
// are complete.
void WriteMeshFile(const std::string& path, ExportFormat format, ExportResult& result);
