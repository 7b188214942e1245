// scene_import_main.cpp -- writes a mesh file (OBJ, STL, PLY, glTF, ...) as a ".3DD" scene file.
//
//     scene-import MODELL SZENE.3DD
//
// The mesh is read exactly as the viewer opens it (ImportMesh); the scene file
// holds the same model, with remark lines naming the source, and reads back
// to the identical model. The reader's messages go to stderr. Exit code 0
// when the file was written, 1 otherwise (usage, unreadable model, write error).
#include <cstdio>
#include <cstdlib>
#include <string>

#include "import/mesh_import.h"
#include "import/scene_writer.h"
#include "platform/cp437.h"
#include "platform/dos.h"
#include "platform/fatal_exception.h"
#include "scene/scene_io.h"

namespace {

int column = 0;  // characters on the current stderr line

void Out(std::string_view text) {
    const std::string utf8 = Cp437ToUtf8(text);
    std::fputs(utf8.c_str(), stderr);
    column += static_cast<int>(text.size());
}

void OutLn(std::string_view text) {
    Out(text);
    std::fputc('\n', stderr);
    column = 0;
}

std::string NumberText(std::string_view prefix, int32_t value, std::string_view suffix) {
    return std::string(prefix) + std::to_string(value) + std::string(suffix);
}

[[noreturn]] void Stop(int code) {
    std::fflush(stderr);
    std::exit(code);
}

// The reader's messages as lines on stderr; no questions (a question ends the program).
const SceneIoTable ToolIo = {
    .SetColour = [](Rgb) {},
    .Write = Out,
    .WriteLn = OutLn,
    .WriteNumber = [](std::string_view p, int32_t v,
                      std::string_view s) { Out(NumberText(p, v, s)); },
    .WriteNumberLn = [](std::string_view p, int32_t v,
                        std::string_view s) { OutLn(NumberText(p, v, s)); },
    .GetPosition =
        [](int16_t& x, int16_t& y) {
            x = static_cast<int16_t>(column);
            y = 0;
        },
    .DrawAt = [](int16_t, int16_t, std::string_view) {},
    .InputText =
        [](std::string_view prompt, uint8_t, std::string&, bool&) {
            OutLn(prompt);
            Stop(1);
        },
    .PeekKey = []() -> uint16_t { return 0; },
    .DropKeys = [] {},
    .Halt = [](int code) { Stop(code); },
};

[[noreturn]] void Usage(const std::string& problem) {
    if (!problem.empty()) std::fprintf(stderr, "scene-import: %s\n\n", problem.c_str());
    std::fprintf(
        stderr,
        "Aufruf: scene-import MODELL SZENE.3DD\n"
        "\n"
        "  MODELL     ein 3D-Modell (.obj, .stl, .ply, .off, .gltf, .glb, .3ds, .dae, ...)\n"
        "  SZENE.3DD  die zu schreibende Szenendatei\n");
    Stop(1);
}

}  // namespace

int main(int argc, char** argv) {
    InstallFatalExceptionHandler("scene-import");
    if (argc != 3) Usage(argc < 3 ? "" : "zu viele Argumente");
    std::string input = Utf8ToCp437(argv[1]);
    const std::string output = Utf8ToCp437(argv[2]);
    if (!IsMeshFileName(input))
        Usage("kein Format eines 3D-Modells: \"" + std::string(argv[1]) + "\"");
    DosFile file;
    if (DosOpen(input, DosAccess::Read, file) != 0) {
        std::fprintf(stderr, "scene-import: Datei nicht gefunden: %s\n", argv[1]);
        Stop(1);
    }
    DosClose(file);

    SceneIo = ToolIo;
    ImportMesh(input);
    if (const uint16_t error = WriteSceneFile(output, ImportRemarks); error != 0) {
        std::fprintf(stderr, "scene-import: %s kann nicht geschrieben werden (Fehler Nr. %u)\n",
                     argv[2], static_cast<unsigned>(error));
        Stop(1);
    }
    return 0;
}
