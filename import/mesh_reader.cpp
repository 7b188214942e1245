// mesh_reader.cpp -- ReadMesh: the library's scene into parts, colours, bodies and poses.
#include "import/mesh_reader.h"

#include <assimp/config.h>
#include <assimp/scene.h>

#include <algorithm>
#include <assimp/Importer.hpp>
#include <assimp/ProgressHandler.hpp>
#include <cmath>
#include <cstdio>
#include <exception>
#include <memory>
#include <new>
#include <set>
#include <stdexcept>
#include <thread>
#include <utility>

#include "import/dos_io_system.h"
#include "import/mesh_animation.h"
#include "import/mesh_bodies.h"
#include "import/mesh_colours.h"
#include "import/mesh_geometry.h"
#include "import/obj_reader.h"
#include "platform/dos/cp437.h"

// Turns a mesh file into plain scene data and maps each failure to a MeshError. ReadMesh picks the
// OBJ reader or the library by file extension. On the library path, Convert settles the animation
// index, places and frames the meshes, appends their polygons part by part, groups the parts into
// bodies and samples poses last. Instances point into the library's scene, so the importer must
// outlive Convert; only then does it go to the one shared LibraryRelease, which frees it on a
// second thread. Each new ReadMesh first waits for that thread.
bool MeshKeepScale = false;

namespace {

// The colon counts as a separator too, so a path with only a drive gives a bare name: "C:CUBE.STL"
// becomes "CUBE.STL".
std::string FileNamePart(const std::string& path) {
    const size_t slash = path.find_last_of("/:");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string Number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.6g", value);
    return text;
}

void AddRemarks(const std::string& fileName, MeshScene& mesh) {
    std::string source = "Importiert aus " + FileNamePart(fileName);
    const std::string counts = " (" + std::to_string(mesh.meshCount) +
                               (mesh.meshCount == 1 ? " Netz" : " Netze") + ", Faktor " +
                               Number(mesh.scale) + ")";
    // The name is cut, never the counts: with 30 bytes of counts, the text before them keeps at
    // most 220.
    if (source.size() + counts.size() > 250)
        source.resize(250 - counts.size());  // a remark line holds 255
    mesh.remarks.push_back(source + counts);
    if (mesh.meshCount > MaxBodies) {
        const std::string joined =
            Utf8ToCp437("Mehr als 99 Netze: " + std::to_string(mesh.meshCount) + " Netze bilden " +
                        std::to_string(mesh.bodies.size()) + " Körper.");
        mesh.remarks.push_back(joined);
        // The same line goes to the remarks for the scene and to the notes for stderr.
        mesh.notes.push_back(joined);
    }
}

// The polygons of every placed mesh as one part each, with the box of its corners.
MeshError BuildParts(const std::vector<Instance>& placed, const Fit& fit, MeshColours& colours,
                     MeshScene& mesh, std::vector<PartSummary>& summaries) {
    // A guess of three corners per face: 100 faces reserve 300 corners and 100 polygon sizes.
    // Faces with more corners only make the array grow.
    size_t expected = 0;
    for (const Instance& instance : placed)
        expected += static_cast<size_t>(instance.mesh->mNumFaces) * 3;
    mesh.corners.reserve(expected);
    mesh.polygonSizes.reserve(expected / 3);
    // Declared outside the loop so that one buffer serves all instances.
    Vertices vertices;
    for (const Instance& instance : placed) {
        // The start offsets must be taken before AppendFaces adds to the arrays; the count of 0 is
        // filled in by that call.
        MeshPart part{static_cast<uint32_t>(mesh.polygonSizes.size()), 0, mesh.corners.size()};
        Quantise(instance, fit, vertices);
        if (!AppendFaces(*instance.mesh, vertices, mesh, part.polygonCount))
            return MeshError::BadGeometry;
        // Part and summary are pushed together, so both lists share one index; the bodies refer to
        // parts by it. Summary comes after AppendFaces because it is given the finished part and
        // the mesh holding its corners.
        mesh.parts.push_back(part);
        summaries.push_back(
            Summary(colours.Of(*instance.mesh), part, mesh, placed.size() > MaxBodies));
    }
    return MeshError::None;
}

bool Skinned(const std::vector<Instance>& placed) {
    for (const Instance& instance : placed)
        if (instance.mesh->mNumBones > 0) return true;
    return false;
}

MeshError Convert(const aiScene& scene, const std::string& fileName, const MeshReadOptions& options,
                  MeshScene& mesh) {
    int wanted = options.animation;
    // MeshFirstAnimation becomes index 0, or -1 in a file without animations, which is then no
    // error. An explicit index must exist: 2 in a file with two animations gives NoAnimation
    // before any geometry is touched.
    if (wanted == MeshFirstAnimation) wanted = scene.mNumAnimations > 0 ? 0 : -1;
    if (wanted >= 0 && static_cast<unsigned>(wanted) >= scene.mNumAnimations)
        return MeshError::NoAnimation;
    const Placement upright = UprightTurn(scene);
    const std::vector<Instance> placed = PlacedMeshes(scene, upright);
    Fit fit;
    // The result is checked before the fields of `fit` are used, so bad coordinates are reported
    // as BadGeometry rather than as an empty or too large model.
    if (!FitModel(placed, fit)) return MeshError::BadGeometry;
    if (placed.empty() || fit.scale == 0.0) return MeshError::Empty;
    if (!fit.inRange) return MeshError::TooLarge;
    MeshColours colours(scene, fileName, mesh.notes);
    std::vector<PartSummary> summaries;
    if (const MeshError error = BuildParts(placed, fit, colours, mesh, summaries);
        error != MeshError::None)
        return error;
    if (mesh.polygonSizes.empty()) return MeshError::Empty;
    // Parts whose faces all had no area stay, empty, so that numbers follow the file.
    mesh.bodies = GroupParts(summaries);
    mesh.meshCount = static_cast<uint32_t>(placed.size());
    mesh.scale = fit.scale;
    if (wanted >= 0) {
        const aiAnimation* animation = scene.mAnimations[wanted];
        if (animation == nullptr) return MeshError::NoAnimation;
        // Runs after GroupParts since poses are stored per body, and takes the same `upright` and
        // `fit` as the geometry so that both share one coordinate system. A rate of 0 is sampled
        // at 1, one of 500 at 100.
        SampleAnimation(*animation, std::clamp(options.fps, 1, 100), placed, upright, fit, mesh);
        if (Skinned(placed))
            mesh.notes.push_back(
                "Netze mit Knochen: die Animation bewegt nur ihre Knoten, nicht die Haut.");
    }
    return MeshError::None;
}

// Passes the library's progress on to the caller's function.
class Progress : public Assimp::ProgressHandler {
public:
    explicit Progress(void (*report)(float)) : report_(report) {}
    bool Update(float percentage) override {
        // The library passes a negative value when it cannot tell the share done; such calls are
        // not reported.
        if (percentage >= 0.0f) report_(std::min(percentage, 1.0f));
        // Returning false would ask the library to abort the import.
        return true;
    }

private:
    void (*report_)(float);
};

// The library's data of the last file, freed on a thread of its own while the
// caller builds the model from the converted mesh.
struct LibraryRelease {
    std::thread thread;
    ~LibraryRelease() { Finish(); }
    void Finish() {
        // A std::thread destroyed or assigned to while still joinable ends the program, so both
        // the destructor and Start come through here. With nothing running it returns at once.
        if (thread.joinable()) thread.join();
    }
    void Start(std::unique_ptr<Assimp::Importer> importer) {
        Finish();
        try {
            thread = std::thread([owned = std::move(importer)]() mutable { owned.reset(); });
        } catch (const std::exception&) {
            // No thread to be had: the importer went with the closure, freed here.
        }
    }
};
LibraryRelease libraryRelease;

bool IsObjFileName(const std::string& fileName) {
    const size_t dot = fileName.rfind('.');
    // A slash after the last dot means the dot belongs to a directory: "parts.obj/cube" has no
    // extension.
    if (dot == std::string::npos || fileName.find('/', dot) != std::string::npos) return false;
    std::string extension = fileName.substr(dot);
    for (char& c : extension) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    return extension == ".obj";
}

}  // namespace

MeshError ReadLibraryMesh(const std::string& fileName, const MeshReadOptions& options,
                          MeshScene& mesh, std::string& detail) {
    auto importer = std::make_unique<Assimp::Importer>();
    // The importer takes ownership of the I/O handler, and of the progress handler below, and
    // deletes them itself.
    importer->SetIOHandler(NewDosIoSystem(fileName, options.opened));
    if (options.progress != nullptr) importer->SetProgressHandler(new Progress(options.progress));
    // Keeps the library from making up a mesh to show the skeleton of a file that has none, which
    // would otherwise be counted and drawn as a part.
    importer->SetPropertyBool(AI_CONFIG_IMPORT_NO_SKELETON_MESHES, true);
    // Flags of 0 ask for no post-processing, so faces are not split into triangles.
    const aiScene* scene = importer->ReadFile(fileName, 0);
    if (scene == nullptr) {
        // Copied into `detail` because the library's text goes away with the importer on return.
        detail = importer->GetErrorString();
        return MeshError::Refused;
    }
    const MeshError error = Convert(*scene, fileName, options, mesh);
    libraryRelease.Start(std::move(importer));
    return error;
}

MeshError ReadMesh(const std::string& fileName, const MeshReadOptions& options, MeshScene& mesh,
                   std::string& detail) {
    // Waiting first keeps the previous file's library data from taking up memory alongside the new
    // one.
    libraryRelease.Finish();
    mesh = MeshScene{};
    detail.clear();
    try {
        const MeshError error = IsObjFileName(fileName)
                                    ? ReadObjMesh(fileName, options, mesh)
                                    : ReadLibraryMesh(fileName, options, mesh, detail);
        if (error != MeshError::None) {
            // On failure the caller gets an empty mesh, without half-built parts or notes;
            // `detail` stays.
            mesh = MeshScene{};
            return error;
        }
        AddRemarks(fileName, mesh);
        // A texture several materials name is reported once.
        std::set<std::string> seen;
        // The first of equal notes stays in its place. The set is captured by reference, so copies
        // of the predicate made by the algorithm still share it.
        std::erase_if(mesh.notes,
                      [&](const std::string& note) { return !seen.insert(note).second; });
        return error;
    } catch (const std::bad_alloc&) {
        mesh = MeshScene{};
        return MeshError::NoMemory;
    } catch (const std::length_error&) {
        mesh = MeshScene{};
        return MeshError::NoMemory;
    }
}

void FinishMeshRead() {
    libraryRelease.Finish();
}

bool MeshExtensionKnown(const std::string& extension) {
    // "*.3ds;*.obj;..." of the library, lower case, asked for once.
    static const std::set<std::string> known = [] {
        std::set<std::string> names;
        std::string list;
        Assimp::Importer().GetExtensionList(list);
        // Cuts the list at semicolons: "*.3ds;*.obj" yields ".3ds" and ".obj". After the last
        // entry `start` lies past the end, which stops the loop.
        for (size_t start = 0; start < list.size();) {
            size_t end = list.find(';', start);
            if (end == std::string::npos) end = list.size();
            std::string name = list.substr(start, end - start);
            if (name.rfind("*", 0) == 0) name.erase(0, 1);
            for (char& c : name) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
            // Drops empty entries and a lone dot.
            if (name.size() > 1) names.insert(name);
            start = end + 1;
        }
        return names;
    }();
    std::string lower = extension;
    for (char& c : lower) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    // The stored names keep their dot, so ".OBJ" is found but "obj" is not.
    return known.count(lower) != 0;
}
