// mesh_import_fuzz.cpp -- any bytes as a mesh file, read through the isolated import with small
// limits, its bodies built into the scene model.
//
// The first byte chooses the file's extension (one of the formats the import
// lists), the rest is the file. The library reads it in a child process:
// whatever it does there (a crash, a loop, an exhausted limit) is a refusal
// with its reason, not a finding. What is fuzzed is the import's own side:
// the checks of the header, the bodies taken back from the child, the model
// built of them.
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "import/isolated_read.h"
#include "import/mesh_import.h"
#include "scene/scene_model.h"

namespace {

constexpr const char* Extensions[] = {".obj", ".stl", ".ply", ".off", ".gltf",
                                      ".glb", ".3ds", ".dae", ".x"};
constexpr size_t ExtensionCount = sizeof Extensions / sizeof Extensions[0];

constexpr uint64_t MiB = uint64_t{1} << 20;
constexpr ChildLimits SmallLimits = {
    .memoryBytes = 256 * MiB, .cpuSeconds = 2, .stackBytes = 8 * MiB, .wallMilliseconds = 5000};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const std::string path =
        fuzz::ScratchDirectory() + "model" + Extensions[data[0] % ExtensionCount];
    fuzz::WriteWhole(path, data + 1, size - 1);
    MeshScene mesh;
    std::string detail, reason;
    const MeshError error =
        ReadMeshIsolated(path, MeshReadOptions{}, mesh, detail, reason, SmallLimits);
    if (error == MeshError::None) {
        if (mesh.bodies.empty() || mesh.bodies.size() > MaxBodies || reason.empty() == false)
            __builtin_trap();
        BuildMeshBodies(mesh);
        if (BodyCount != mesh.bodies.size()) __builtin_trap();
        FreeScene();
    } else if (reason.empty()) {
        __builtin_trap();  // every refusal says why
    }
    return 0;
}
