// scene_export_main.cpp -- writes a scene, and the flight of a sequence, as glTF, OBJ, PLY or STL.
//
//     scene-export SZENE AUSGABE.(glb|gltf|obj|stl|ply) [--sequence DATEI.SEQ] [--fps N] [/pN]
//
// The scene (".3DD" or a mesh file) is read as the viewer reads it, spheres
// generated at precision N (/p, default 3), and written as ExportScene
// (export/scene_export.h) writes it: in metres, one scene unit a millimetre.
// With --sequence (glTF only) the pictures become one animation at --fps
// pictures a second (default 10). Counts of what a format could not hold go
// to stderr, the reader's messages too. Exit code 0 when the file was
// written, 1 otherwise.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "export/scene_export.h"
#include "graphics/colors.h"
#include "import/mesh_import.h"
#include "import/scene_io_stderr.h"
#include "platform/dos/cp437.h"
#include "platform/dos/dos.h"
#include "platform/host/host_io.h"
#include "render/view_state.h"
#include "scene/scene_io.h"
#include "scene/scene_model.h"
#include "viewer/sequence_commands.h"
#include "viewer/sequence_file.h"
#include "viewer/sequence_store.h"

namespace {

// Boils the command line down to one ExportScene call. Names are turned into code page 437 for the
// DOS file functions and back into UTF-8 for messages. The order in main matters: parsing sets the
// global PrecisionFactor, LoadScene then reads the scene, and only after that can ReadSequence use
// BodyCount to cut the sequence file into pictures. Errors found here leave through Fail or Usage,
// which do not return.
struct Options {
    std::string scene, output, sequence;  // code page 437
    int fps = 10;
};

[[noreturn]] void Fail(const std::string& message) {
    std::fprintf(stderr, "scene-export: %s\n", message.c_str());
    std::exit(1);
}

// An empty problem prints the help alone, as when fewer than two names were given; the exit code
// is 1 then too.
[[noreturn]] void Usage(const std::string& problem) {
    if (!problem.empty()) std::fprintf(stderr, "scene-export: %s\n\n", problem.c_str());
    std::fprintf(
        stderr,
        "Aufruf: scene-export SZENE AUSGABE [--sequence DATEI.SEQ] [--fps N] [/pN]\n"
        "\n"
        "  SZENE       eine Szene (.3DD) oder ein 3D-Modell (.obj, .stl, ...)\n"
        "  AUSGABE     .glb oder .gltf (glTF 2.0), .obj, .ply oder .stl; in Metern, y oben\n"
        "  --sequence  eine Animationssequenz (.SEQ) der Szene als Animation (nur glTF)\n"
        "  --fps N     Bilder pro Sekunde der Animation, 1..100 (Vorgabe 10)\n"
        "  /pN         Präzision der Kugeln, 1..32 (Vorgabe 3)\n");
    std::exit(1);
}

// Writes value only on success, so a refused number leaves the caller's variable as it was.
bool Number(const std::string& text, int low, int high, int& value) {
    int64_t number = 0;
    if (!ParseDecimal(text, low, high, false, number)) return false;
    value = static_cast<int>(number);
    return true;
}

Options ParseArguments(int argc, char** argv) {
    Options options;
    std::vector<std::string> names;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Captures i by reference and moves it on, so the loop does not take the option's value
        // for a file name.
        auto value = [&]() -> std::string {
            if (i + 1 == argc) Usage(a + " ohne Wert");
            return argv[++i];
        };
        int precision = 0;
        if (a == "--sequence") {
            options.sequence = Utf8ToCp437(value());
        } else if (a == "--fps") {
            if (!Number(value(), 1, 100, options.fps)) Usage("--fps nimmt 1 bis 100");
        } else if (a.size() >= 2 && (a[0] == '/' || a[0] == '-') && (a[1] == 'p' || a[1] == 'P') &&
                   a.rfind("--", 0) != 0) {
            // The number is joined to the letter: /p8 and -P8 both give 8.
            if (!Number(a.substr(2), 1, 32, precision)) Usage("/p nimmt 1 bis 32");
            PrecisionFactor = static_cast<uint16_t>(precision);
        } else if (a.rfind("--", 0) == 0) {
            Usage("unbekanntes Argument \"" + a + "\"");
        } else {
            names.push_back(Utf8ToCp437(a));
        }
    }
    // Options may stand before, between or after the names; the first name is the scene, the
    // second the output.
    if (names.size() != 2) Usage(names.size() < 2 ? "" : "zu viele Argumente");
    options.scene = names[0];
    options.output = names[1];
    return options;
}

// Every picture of the sequence; a sequence that does not fit the scene ends the program.
SceneSequence ReadSequence(const std::string& name) {
    uint32_t pictures = 0;
    const SequenceResult result = CountSequencePictures(name, pictures);
    if (result != SequenceResult::Ok)
        Fail(Cp437ToUtf8(name) + ": " + Cp437ToUtf8(SequenceResultText(result)));
    // main takes views.front() later, so an empty sequence must not get through.
    if (pictures == 0) Fail(Cp437ToUtf8(name) + ": keine Bilder");
    const uint32_t size = PictureBytes(BodyCount);
    std::vector<uint8_t> bytes(static_cast<size_t>(pictures) * size);
    DosFile file;
    uint32_t got = 0;
    if (DosOpen(name, DosAccess::Read, file) != 0)
        Fail(Cp437ToUtf8(name) + " kann nicht gelesen werden");
    const uint16_t error = DosRead(file, bytes.data(), static_cast<uint32_t>(bytes.size()), got);
    // Closed before the checks, so a failed read does not leave the file open; a short read counts
    // as a failure too.
    DosClose(file);
    if (error != 0 || got != bytes.size()) Fail(Cp437ToUtf8(name) + " kann nicht gelesen werden");

    SceneSequence sequence;
    sequence.views.reserve(pictures);
    // Poses lie flat, picture by picture: with 5 bodies, body 3 of picture k = 2 is at 2 * 5 + 3 -
    // 1 = 12.
    sequence.poses.reserve(static_cast<size_t>(pictures) * BodyCount);
    for (uint32_t k = 0; k < pictures; ++k) {
        const uint8_t* picture = bytes.data() + static_cast<size_t>(k) * size;
        const PictureRecord record = DecodePictureRecord(picture);
        sequence.views.push_back({record.ViewMatrix, record.ViewDistance, record.FocalLength});
        // Record 0 of a picture holds its view, so body b sits b records in and the count starts
        // at 1.
        for (uint16_t b = 1; b <= BodyCount; ++b) {
            const BodyRecord body = DecodeBodyRecord(picture + b * SequenceRecordSize);
            sequence.poses.push_back({body.Matrix, body.Offset});
        }
    }
    return sequence;
}

}  // namespace

int main(int argc, char** argv) {
    Options options = ParseArguments(argc, argv);
    // The ending of the output name chooses the format; this and the sequence check come before
    // any file is opened.
    const ExportFormat format = ExportFormatOf(options.output);
    if (format == ExportFormat::None)
        Usage("AUSGABE endet nicht auf .glb, .gltf, .obj, .ply oder .stl");
    if (!options.sequence.empty() && format != ExportFormat::Glb && format != ExportFormat::Gltf)
        Usage("--sequence nur mit .glb oder .gltf");
    DosFile file;
    // Opened only to see whether it can be, so a missing scene is reported by name before
    // LoadScene starts.
    if (DosOpen(options.scene, DosAccess::Read, file) != 0)
        Fail("Datei nicht gefunden: " + Cp437ToUtf8(options.scene));
    DosClose(file);

    BuildShadePalette(ShadePalette);
    // Has to be set before LoadScene, so that the reader's messages already go to stderr.
    SceneIo = SceneIoStderr;
    if (!LoadScene(options.scene)) Fail("keine Szene gelesen");
    SequenceView view{IdentityMatrix, DefaultViewDistance, DefaultFocalLength};
    SceneSequence sequence;
    if (!options.sequence.empty()) {
        sequence = ReadSequence(options.sequence);
        // With a sequence, the view of its first picture replaces the default one.
        view = sequence.views.front();
    }
    const ExportResult result = ExportScene(
        options.output, format, view, options.sequence.empty() ? nullptr : &sequence, options.fps);
    // The counts are printed before the error check, so they appear even when writing failed.
    if (result.shortPolygons != 0)
        std::fprintf(stderr, "%u Polygone mit weniger als 3 Ecken ausgelassen\n",
                     result.shortPolygons);
    if (result.inexactPoses != 0)
        std::fprintf(stderr,
                     "%u Matrizen sind keine Drehung mal Skalierung: die nächste solche "
                     "geschrieben\n",
                     result.inexactPoses);
    if (result.otherFocal != 0)
        std::fprintf(stderr,
                     "%u Bilder mit anderer Brennweite: der Bildwinkel ist der des ersten\n",
                     result.otherFocal);
    if (result.error != 0) {
        // The reason, if there is one, has to go out first because Fail ends the program.
        if (!result.refusal.empty()) std::fprintf(stderr, "%s\n", result.refusal.c_str());
        Fail(Cp437ToUtf8(options.output) + " kann nicht geschrieben werden (Fehler Nr. " +
             std::to_string(result.error) + ")");
    }
    return 0;
}
