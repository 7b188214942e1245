// mesh_reader_absent.cpp -- ReadMesh of the browser build (web.sh), which has no mesh library:
// every mesh file is refused, with a note that the desktop program reads it.
#ifdef __EMSCRIPTEN__

#include "import/mesh_reader.h"

MeshError ReadMesh(const std::string&, MeshScene& mesh, std::string& detail) {
    mesh = MeshScene{};
    detail = "Mesh-Dateien liest nur die Desktop-Fassung";
    return MeshError::Refused;
}

void FinishMeshRead() {}

#endif  // __EMSCRIPTEN__
