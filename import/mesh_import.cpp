// mesh_import.cpp -- ImportMesh: the reader's messages and open loop around ReadMesh.
#include "import/mesh_import.h"

#include <cstdio>

#include "import/isolated_read.h"
#include "platform/dos/cp437.h"
#include "platform/dos/dos.h"
#include "platform/host/system.h"
#include "scene/scene_io.h"
#include "scene/scene_model.h"
#include "scene/scene_reader.h"
#include "scene/sphere.h"

// Carries a mesh file into the global scene model and sends a name on to the scene reader where
// its extension asks for that. ImportMesh opens the file, hands it to ReadMeshIsolated for an
// intermediate MeshScene and reports a failure before the model is touched. Then it shows the
// remarks and estimates, has BuildMeshBodies replace the loaded scene, and shows the totals last.
// What the import leaves beside the model stays in the two globals here until the next successful
// import.
std::vector<std::string> ImportRemarks;
MeshAnimation ImportAnimation;

const char* const SceneAndMeshMasks =
    "*.3DD,*.OBJ,*.STL,*.PLY,*.OFF,*.GLTF,*.GLB,*.3DS,*.DAE,*.FBX";

namespace {

// Share of the percentage line the library's reading takes; building the bodies the rest.
constexpr float ReadingShare = 90.0f;

// Lower-cased and with its dot; empty when the last dot stands before the last '/' or ':'. So
// "A:CUBE.OBJ" gives ".obj" and "models.v2/cube" gives "".
std::string Extension(const std::string& fileName) {
    const size_t slash = fileName.find_last_of("/:");
    const size_t dot = fileName.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
    std::string extension = fileName.substr(dot);
    for (char& c : extension) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    return extension;
}

void ShowLibraryProgress(float done) {
    ShowReadingPercent(static_cast<uint32_t>(done * ReadingShare));
}

}  // namespace

bool IsMeshFileName(const std::string& fileName) {
    const std::string extension = Extension(fileName);
    // The length test turns away no extension and a lone dot ("cube." gives ".") before the
    // library is asked.
    return extension.size() >= 2 && extension != ".3dd" && MeshExtensionKnown(extension);
}

std::string_view MeshErrorText(MeshError error) {
    switch (error) {
        case MeshError::None:
            return "";
        case MeshError::Refused:
            return "kein lesbares 3D-Modell";
        case MeshError::Empty:
            return "keine Polygone im Modell";
        case MeshError::BadGeometry:
            return "ungültige Eckpunkte"_cp437;
        case MeshError::NoMemory:
            return "Nicht genügend Speicher"_cp437;
        case MeshError::TooLarge:
            return "Koordinaten außerhalb von -32767..32767 mm"_cp437;
        case MeshError::NoAnimation:
            return "keine solche Animation im Modell";
    }
    return "";
}

void BuildMeshBodies(const MeshScene& mesh) {
    FreeScene();
    CornersRead = 0;
    RepeatedCorners = 0;
    for (const MeshBody& meshBody : mesh.bodies) {
        StartBody();
        // Taken after StartBody, since BodyCount then indexes the body just begun.
        Body& body = Bodies[BodyCount];
        body.Colour = meshBody.Colour;
        for (uint32_t index : meshBody.parts) {
            // Corners and polygons have separate offsets: a part that follows two triangles and a
            // quad starts at polygon 3 but corner 10.
            const MeshPart& part = mesh.parts[index];
            AddPolygons(mesh.corners.data() + part.firstCorner,
                        mesh.polygonSizes.data() + part.firstPolygon, part.polygonCount);
        }
        TotalPolygons = static_cast<uint16_t>(TotalPolygons + body.PolygonCount);
    }
}

bool ImportMesh(std::string& fileName, const ImportOptions& options) {
    ShowReadingStart(fileName);
    DosFile file;
    const std::string asked = fileName;
    if (!OpenSceneName(fileName, file)) return false;
    // Only an edited name is sent elsewhere; an unchanged one goes to the library whatever its
    // extension. The file is closed first, as ReadScene gets just the name.
    if (fileName != asked && !IsMeshFileName(fileName)) {
        DosClose(file);
        return ReadScene(fileName);
    }

    MeshScene mesh;
    std::string detail, reason;
    MeshReadOptions read;
    read.animation = options.animation;
    read.fps = options.fps;
    read.opened = &file;  // closed by ReadMeshIsolated
    read.progress = ShowLibraryProgress;
    const MeshError error = ReadMeshIsolated(fileName, read, mesh, detail, reason);
    // Both failure calls must end the program: what follows uses `mesh` without another check.
    if (error == MeshError::NoMemory) SceneOutOfMemory();
    if (error != MeshError::None) {
        if (!detail.empty()) WriteHostNote(fileName + ": " + Utf8ToCp437(detail));
        SceneFileFailure(fileName, reason);
    }
    for (const std::string& note : mesh.notes) WriteHostNote(fileName + ": " + note);
    // Copied, as the loop below still reads mesh.remarks; the animation is not needed again here
    // and can be moved.
    ImportRemarks = mesh.remarks;
    ImportAnimation = std::move(mesh.animation);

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
