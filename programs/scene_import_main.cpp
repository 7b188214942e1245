// scene_import_main.cpp -- writes a mesh file (OBJ, STL, PLY, glTF, ...) as a ".3DD" scene file.
//
//     scene-import [--keep-scale] MODELL SZENE.3DD [--animation N] [--fps N]
//
// The mesh is read exactly as the viewer opens it (ImportMesh), or with
// --keep-scale as it stands (metres to millimetres, neither centred nor
// fitted: what scene-export wrote comes back unchanged); the scene file
// holds the same model, with remark lines naming the source, and reads back
// to the identical model. When the model holds an animation (the first, or
// number N counted from 1), its samples at --fps pictures a second (default
// 10) also go into the scene's sequence file (SZENE.SEQ, the name the viewer
// offers), which "P" in manual control plays. The reader's messages go to
// stderr. Exit code 0 when the files were written, 1 otherwise (usage,
// unreadable model, no such animation, write error).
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
#include "platform/host/fatal_exception.h"
#include "scene/scene_io.h"
#include "scene/scene_model.h"
#include "viewer/animation_sequence.h"
#include "viewer/sequence_file.h"

namespace {

[[noreturn]] void Stop(int code) {
    std::fflush(stderr);
    std::exit(code);
}

[[noreturn]] void Usage(const std::string& problem) {
    if (!problem.empty()) std::fprintf(stderr, "scene-import: %s\n\n", problem.c_str());
    std::fprintf(
        stderr,
        "Aufruf: scene-import [--keep-scale] MODELL SZENE.3DD [--animation N] [--fps N]\n"
        "\n"
        "  MODELL         ein 3D-Modell (.obj, .stl, .ply, .off, .gltf, .glb, .3ds, .dae, ...)\n"
        "  SZENE.3DD      die zu schreibende Szenendatei; eine Animation des Modells\n"
        "                 kommt als Sequenz in SZENE.SEQ\n"
        "  --keep-scale   Koordinaten unverändert (1 m = 1000 Einheiten), nicht eingepasst\n"
        "  --animation N  die N-te Animation (Vorgabe: die erste)\n"
        "  --fps N        Bilder pro Sekunde der Sequenz, 1..100 (Vorgabe 10)\n");
    Stop(1);
}

bool Number(const char* text, int low, int high, int& value) {
    const std::string digits = text;
    if (digits.empty() || digits.size() > 6 ||
        digits.find_first_not_of("0123456789") != std::string::npos)
        return false;
    value = std::stoi(digits);
    return value >= low && value <= high;
}

// The two file names and the options of the command line; a usage error ends the program.
std::vector<const char*> ParseArguments(int argc, char** argv, ImportOptions& options) {
    std::vector<const char*> names;
    options.animation = MeshFirstAnimation;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--keep-scale") {
            MeshKeepScale = true;
        } else if (a == "--animation" || a == "--fps") {
            if (i + 1 == argc) Usage(a + " ohne Wert");
            int value = 0;
            if (a == "--fps" && !Number(argv[++i], 1, 100, options.fps))
                Usage("--fps nimmt 1 bis 100");
            if (a == "--animation") {
                if (!Number(argv[++i], 1, 65536, value))
                    Usage("--animation nimmt eine Nummer ab 1");
                options.animation = value - 1;
            }
        } else if (a.rfind("--", 0) == 0) {
            Usage("unbekanntes Argument \"" + a + "\"");
        } else {
            names.push_back(argv[i]);
        }
    }
    if (names.size() != 2) Usage(names.size() < 2 ? "" : "zu viele Argumente");
    return names;
}

}  // namespace

int main(int argc, char** argv) {
    InstallFatalExceptionHandler("scene-import");
    ImportOptions options;
    const std::vector<const char*> names = ParseArguments(argc, argv, options);
    std::string input = Utf8ToCp437(names[0]);
    const std::string output = Utf8ToCp437(names[1]);
    if (!IsMeshFileName(input))
        Usage("kein Format eines 3D-Modells: \"" + std::string(names[0]) + "\"");
    DosFile file;
    if (DosOpen(input, DosAccess::Read, file) != 0) {
        std::fprintf(stderr, "scene-import: Datei nicht gefunden: %s\n", names[0]);
        Stop(1);
    }
    DosClose(file);

    SceneIo = SceneIoStderr;
    ImportMesh(input, options);
    if (const uint16_t error = WriteSceneFile(output, ImportRemarks); error != 0) {
        std::fprintf(stderr, "scene-import: %s kann nicht geschrieben werden (Fehler Nr. %u)\n",
                     names[1], static_cast<unsigned>(error));
        Stop(1);
    }
    if (ImportAnimation.pictures > 0) {
        const std::string sequence = DefaultSequenceName(output);
        if (WriteAnimationSequence(sequence, ImportAnimation, BodyCount) != SequenceResult::Ok) {
            std::fprintf(stderr, "scene-import: %s kann nicht geschrieben werden\n",
                         Cp437ToUtf8(sequence).c_str());
            Stop(1);
        }
        std::fprintf(stderr, "Animation: %u Bilder in %s\n", ImportAnimation.pictures,
                     Cp437ToUtf8(sequence).c_str());
    }
    return 0;
}
