// scene_import_main.cpp -- writes a mesh file (OBJ, STL, PLY, glTF, ...) as a ".3DD" scene file.
//
//     scene-import [--keep-scale] MODELL SZENE.3DD
//
// The mesh is read exactly as the viewer opens it (ImportMesh), or with
// --keep-scale as it stands (metres to millimetres, neither centred nor
// fitted: what scene-export wrote comes back unchanged); the scene file
// holds the same model, with remark lines naming the source, and reads back
// to the identical model. The reader's messages go to stderr. Exit code 0
// when the file was written, 1 otherwise (usage, unreadable model, write error).
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "import/mesh_import.h"
#include "import/mesh_reader.h"
#include "import/scene_io_stderr.h"
#include "import/scene_writer.h"
#include "platform/dos/cp437.h"
#include "platform/dos/dos.h"
#include "scene/scene_io.h"

namespace {

[[noreturn]] void Stop(int code) {
    std::fflush(stderr);
    std::exit(code);
}

[[noreturn]] void Usage(const std::string& problem) {
    if (!problem.empty()) std::fprintf(stderr, "scene-import: %s\n\n", problem.c_str());
    std::fprintf(
        stderr,
        "Aufruf: scene-import [--keep-scale] MODELL SZENE.3DD\n"
        "\n"
        "  MODELL        ein 3D-Modell (.obj, .stl, .ply, .off, .gltf, .glb, .3ds, .dae, ...)\n"
        "  SZENE.3DD     die zu schreibende Szenendatei\n"
        "  --keep-scale  Koordinaten unverändert (1 m = 1000 Einheiten), nicht eingepasst\n");
    Stop(1);
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> names;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--keep-scale")
            MeshKeepScale = true;
        else if (a.rfind("--", 0) == 0)
            Usage("unbekanntes Argument \"" + a + "\"");
        else
            names.push_back(a);
    }
    if (names.size() != 2) Usage(names.size() < 2 ? "" : "zu viele Argumente");
    std::string input = Utf8ToCp437(names[0]);
    const std::string output = Utf8ToCp437(names[1]);
    if (!IsMeshFileName(input)) Usage("kein Format eines 3D-Modells: \"" + names[0] + "\"");
    DosFile file;
    if (DosOpen(input, DosAccess::Read, file) != 0) {
        std::fprintf(stderr, "scene-import: Datei nicht gefunden: %s\n", names[0].c_str());
        Stop(1);
    }
    DosClose(file);

    SceneIo = SceneIoStderr;
    ImportMesh(input);
    if (const uint16_t error = WriteSceneFile(output, ImportRemarks); error != 0) {
        std::fprintf(stderr, "scene-import: %s kann nicht geschrieben werden (Fehler Nr. %u)\n",
                     names[1].c_str(), static_cast<unsigned>(error));
        Stop(1);
    }
    return 0;
}
