// mesh_import.cpp -- ImportMesh: the reader's messages and open loop around ReadMesh.
#include "import/mesh_import.h"

#include <assimp/Importer.hpp>
#include <cstdio>

#include "import/isolated_read.h"
#include "platform/cp437.h"
#include "platform/dos.h"
#include "scene/scene_io.h"
#include "scene/scene_model.h"
#include "scene/scene_reader.h"
#include "scene/sphere.h"

std::vector<std::string> ImportRemarks;

namespace {

std::string Extension(const std::string& fileName) {
    const size_t slash = fileName.find_last_of("/:");
    const size_t dot = fileName.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
    std::string extension = fileName.substr(dot);
    for (char& c : extension) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    return extension;
}

}  // namespace

bool IsMeshFileName(const std::string& fileName) {
    const std::string extension = Extension(fileName);
    if (extension.size() < 2 || extension == ".3dd") return false;
    Assimp::Importer importer;
    return importer.IsExtensionSupported(extension.c_str());
}

void BuildMeshBodies(const MeshScene& mesh) {
    FreeScene();
    CornersRead = 0;
    RepeatedCorners = 0;
    const Point* corner = mesh.corners.data();
    const uint32_t* size = mesh.polygonSizes.data();
    for (const MeshBody& meshBody : mesh.bodies) {
        StartBody();
        Body& body = Bodies[BodyCount];
        body.Colour = meshBody.Colour;
        AddPolygons(corner, size, meshBody.PolygonCount);
        for (uint32_t p = 0; p < meshBody.PolygonCount; ++p) corner += *size++;
        TotalPolygons = static_cast<uint16_t>(TotalPolygons + body.PolygonCount);
    }
}

bool ImportMesh(std::string& fileName) {
    ShowReadingStart(fileName);
    DosFile file;
    if (!OpenSceneName(fileName, file)) return false;
    DosClose(file);  // the mesh library opens it by name
    if (!IsMeshFileName(fileName)) return ReadScene(fileName);

    MeshScene mesh;
    std::string detail, reason;
    const MeshError error = ReadMeshIsolated(fileName, mesh, detail, reason);
    if (error == MeshError::NoMemory) SceneOutOfMemory();
    if (error != MeshError::None) {
        if (!detail.empty())
            std::fprintf(stderr, "%s: %s\n", Cp437ToUtf8(fileName).c_str(), detail.c_str());
        SceneFileFailure(fileName, reason);
    }
    ImportRemarks = mesh.remarks;

    // What the first pass of the reader shows and counts for the ".3DD" text.
    for (const std::string& remark : mesh.remarks) ShowSceneRemark("rm " + remark);
    EstimatedBodies = static_cast<uint16_t>(mesh.bodies.size());
    EstimatedPolygons = static_cast<uint16_t>(mesh.polygonSizes.size());
    ShowSceneEstimates();
    BuildMeshBodies(mesh);
    FinishMeshRead();
    ShowSceneTotals();
    return true;
}

bool LoadScene(std::string& fileName) {
    return IsMeshFileName(fileName) ? ImportMesh(fileName) : ReadScene(fileName);
}
