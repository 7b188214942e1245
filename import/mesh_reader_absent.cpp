// mesh_reader_absent.cpp -- ReadMesh of the browser build (web.sh), which has no mesh library
// and no child processes: every mesh file is refused, with a note that the desktop program reads
// it.
#ifdef __EMSCRIPTEN__

#include "import/isolated_read.h"
#include "import/mesh_reader.h"

bool MeshKeepScale = false;

MeshError ReadMesh(const std::string&, const MeshReadOptions&, MeshScene& mesh,
                   std::string& detail) {
    mesh = MeshScene{};
    detail = "Mesh-Dateien liest nur die Desktop-Fassung";
    return MeshError::Refused;
}

void FinishMeshRead() {}

MeshError ReadMeshIsolated(const std::string& fileName, const MeshReadOptions& options,
                           MeshScene& mesh, std::string& detail, std::string& reason) {
    if (options.opened != nullptr) DosClose(*options.opened);
    const MeshError error = ReadMesh(fileName, options, mesh, detail);
    reason = MeshErrorText(error);
    return error;
}

// The common formats are recognised, so that the user gets the refusal above.
bool MeshExtensionKnown(const std::string& extension) {
    std::string lower = extension;
    for (char& c : lower) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    for (const char* mesh :
         {".obj", ".stl", ".ply", ".off", ".gltf", ".glb", ".3ds", ".dae", ".fbx"})
        if (lower == mesh) return true;
    return false;
}

#endif  // __EMSCRIPTEN__
