// scene_render_main.cpp -- a demonstration of the viewer rendered headless into PNG frames, an
// animated GIF or a video.
//
//     scene-render SZENE (SEQUENZ | --demo 1|2|3 | --animation [N]) [--filled|--wire]
//                  [--mode BxHxBITS] [--frames VERZEICHNIS] [--gif DATEI]
//                  [--video DATEI.(mp4|webm)] [--fps N] [--clock HH:MM:SS]
//
// The scene (".3DD" or a mesh file) is read and the sequence played (as "P"
// in manual control plays it, each picture with its number on the bottom
// line) or the demonstration run (as the title menu runs it), at viewer
// distance 9600 and focal length 2000, with the viewer's own renderer on the
// emulated card (default 800x600x24, the mode of the shipped GRAFCARD.CFG).
// Every picture is taken as the screen shows it when the program next looks
// at the keyboard, so frames are pixel-identical to the viewer's. A
// demonstration starts with the wire frame (--wire, the default) or with
// filled polygons (--filled, the viewer's "C"); a sequence's pictures bring
// their own drawing mode. --frames
// writes DIR/bild0001.png, bild0002.png, ...; --gif one animated GIF of all
// pictures at --fps pictures a second (default 10); --video a video of them
// at --fps (platform/host/video_file.h: H.264 in .mp4, VP9 in .webm); a mode
// whose pixels are not square is exported in the monitor's shape (320x200 as
// 320x240, as screenshots with KUBOLUX_SCREENSHOT_ASPECT=1). Progress "Bild
// n/N" and the scene reader's messages go to stderr only. The display is
// headless unless KUBOLUX_VIDEO says otherwise; delays take no time unless
// KUBOLUX_CLOCK is set.
// --clock starts the virtual clock at that time (as KUBOLUX_CLOCK does) and
// turns the clock animation on: each picture of a sequence sets the first three
// bodies to the time, as the viewer's clock does, one second on per picture
// (the clock's own replays of the sequence stay off).
//
// --animation plays the animation a model holds (the first, or number N from
// 1), sampled at --fps pictures a second, as scene-import writes it into a
// sequence; the sequence is a temporary file, removed at the end.
// Exit code 0 when everything was written, 1 otherwise (a write error of an
// output too).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "cardcfg/card_table.h"
#include "cardcfg/detection.h"
#include "dialogs/text/keyboard.h"
#include "dialogs/utilities.h"
#include "graphics/colors.h"
#include "graphics/graphics_mode.h"
#include "graphics/graphics_state.h"
#include "graphics/text.h"
#include "import/mesh_import.h"
#include "platform/dos/cp437.h"
#include "platform/dos/dos.h"
#include "platform/host/gif.h"
#include "platform/host/host_io.h"
#include "platform/host/system.h"
#include "platform/host/video_file.h"
#include "platform/machine/interrupts.h"
#include "platform/machine/key_codes.h"
#include "platform/machine/timing.h"
#include "platform/machine/video.h"
#include "render/picture.h"
#include "render/view_state.h"
#include "scene/scene_io.h"
#include "scene/scene_model.h"
#include "scene/transform.h"
#include "shell/clock.h"
#include "shell/demos.h"
#include "shell/program_state.h"
#include "shell/scene_io_graphics.h"
#include "shell/startup.h"
#include "shell/title_menu.h"
#include "viewer/animation_sequence.h"
#include "viewer/manual_state.h"
#include "viewer/scene_file.h"
#include "viewer/sequence_commands.h"
#include "viewer/sequence_store.h"
#include "viewer/status_lines.h"

namespace {

struct Options {
    std::string scene;
    std::string sequence;
    int demo = 0;
    int animation = 0;  // number (from 1) of the model's animation to play; -1: the first; 0: none
    bool filled = false;
    int width = 800, height = 600, bits = 24;
    std::string framesDir, gifPath, videoPath;
    int fps = 10;
    std::string clock;  // --clock HH:MM:SS, empty: no clock animation
};

struct Recording {
    Options options;
    int total = 0;  // pictures the run will draw
    int taken = 0;
    std::vector<ScreenImage> frames;  // kept for the GIF
    VideoWriter* video = nullptr;     // open from the first picture on
};
Recording recording;

[[noreturn]] void Fail(const std::string& message) {
    if (recording.video != nullptr) AbandonVideo(std::exchange(recording.video, nullptr));
    std::fprintf(stderr, "scene-render: %s\n", message.c_str());
    Halt(1);
}

[[noreturn]] void Usage(const std::string& problem) {
    if (!problem.empty()) std::fprintf(stderr, "scene-render: %s\n\n", problem.c_str());
    std::fprintf(
        stderr,
        "Aufruf: scene-render SZENE (SEQUENZ | --demo 1|2|3 | --animation [N]) [--filled|--wire]\n"
        "                    [--mode BxHxBITS] [--frames VERZEICHNIS] [--gif DATEI]\n"
        "                    [--video DATEI.mp4|DATEI.webm] [--fps N] [--clock HH:MM:SS]\n"
        "\n"
        "  SZENE        eine Szene (.3DD) oder ein 3D-Modell (.obj, .stl, ...)\n"
        "  SEQUENZ      eine Animationssequenz (.SEQ) dieser Szene\n"
        "  --demo N     Demo 1, 2 oder 3 des Titelmenüs\n"
        "  --animation  die (N-te) Animation des 3D-Modells, mit --fps Bildern pro Sekunde\n"
        "  --filled     mit Flächen beginnen (--wire: mit Linien, die Vorgabe)\n"
        "  --mode       Grafikmodus, z. B. 640x480x8 (Vorgabe 800x600x24)\n"
        "  --frames     jedes Bild als VERZEICHNIS/bild0001.png, ...\n"
        "  --gif        alle Bilder als animiertes GIF\n"
        "  --video      alle Bilder als Video (.mp4: H.264, .webm: VP9)\n"
        "  --fps N      Bilder pro Sekunde im GIF oder Video, 1..100 (Vorgabe 10)\n"
        "  --clock      Uhrzeit HH:MM:SS für die Zeiger der Uhr (die ersten drei Körper)\n");
    Halt(1);
}

bool Number(const std::string& text, int low, int high, int& value) {
    if (text.empty() || text.size() > 6 ||
        text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    value = std::stoi(text);
    return value >= low && value <= high;
}

bool ModeText(const std::string& text, Options& options) {
    const size_t x1 = text.find('x'), x2 = text.find('x', x1 == std::string::npos ? 0 : x1 + 1);
    if (x1 == std::string::npos || x2 == std::string::npos) return false;
    return Number(text.substr(0, x1), 1, 4096, options.width) &&
           Number(text.substr(x1 + 1, x2 - x1 - 1), 1, 4096, options.height) &&
           Number(text.substr(x2 + 1), 1, 32, options.bits);
}

Options ParseArguments() {
    Options options;
    for (int i = 1; i <= ParamCount(); ++i) {
        const std::string a = ParamStr(i);
        auto value = [&]() -> std::string {
            if (i == ParamCount()) Usage(a + " ohne Wert");
            return ParamStr(++i);
        };
        if (a == "--demo") {
            if (!Number(value(), 1, 3, options.demo)) Usage("--demo nimmt 1, 2 oder 3");
        } else if (a == "--animation") {
            int number = 0;
            options.animation = -1;
            if (i < ParamCount() && Number(ParamStr(i + 1), 1, 65536, number))
                options.animation = number, ++i;
        } else if (a == "--filled") {
            options.filled = true;
        } else if (a == "--wire") {
            options.filled = false;
        } else if (a == "--mode") {
            if (!ModeText(value(), options))
                Usage("--mode nimmt BREITExHÖHExBITS, z. B. 800x600x24");
        } else if (a == "--frames") {
            options.framesDir = value();
        } else if (a == "--gif") {
            options.gifPath = value();
        } else if (a == "--video") {
            options.videoPath = value();
            if (!IsVideoFileName(options.videoPath))
                Usage("--video nimmt DATEI.mp4 oder DATEI.webm");
        } else if (a == "--fps") {
            if (!Number(value(), 1, 100, options.fps)) Usage("--fps nimmt 1 bis 100");
        } else if (a == "--clock") {
            std::string error;
            options.clock = value();
            if (!StartVirtualClock(options.clock, error))
                Usage("--clock nimmt eine Uhrzeit HH:MM:SS, z. B. 10:08:30");
        } else if (a.rfind("--", 0) == 0 || !options.sequence.empty()) {
            Usage("unbekanntes Argument \"" + Cp437ToUtf8(a) + "\"");
        } else {
            (options.scene.empty() ? options.scene : options.sequence) = a;
        }
    }
    if (options.scene.empty()) Usage("SZENE fehlt");
    const int plays = (options.demo != 0) + (options.animation != 0) + !options.sequence.empty();
    if (plays == 0) Usage("eine SEQUENZ, --demo oder --animation fehlt");
    if (plays > 1) Usage("nur eins von SEQUENZ, --demo und --animation");
    if (options.animation != 0 && !IsMeshFileName(options.scene))
        Usage("--animation braucht ein 3D-Modell als SZENE");
    if (options.framesDir.empty() && options.gifPath.empty() && options.videoPath.empty())
        Usage("--frames, --gif oder --video fehlt");
    return options;
}

// Pictures of the demonstration with the title menu's parameters.
int DemoPictures(int demo) {
    if (demo == 1) {
        int n = 1;
        for (float step : {22.5f, 18.0f, 12.0f})
            n += static_cast<int>(std::nearbyint(180.0f / step));
        return n;
    }
    return demo == 2 ? 20 : 48;
}

// Each picture as the screen shows it at the next keyboard call (PictureShownHook).
void TakeFrame() {
    ScreenImage image;
    CaptureScreen(image);
    ScaleToDisplayAspect(image);  // 320x200, 640x350, ... in the monitor's shape
    ++recording.taken;
    if (!recording.options.framesDir.empty()) {
        char name[32];
        std::snprintf(name, sizeof name, "/bild%04d.png", recording.taken);
        const std::string path = Cp437ToUtf8(recording.options.framesDir) + name;
        if (!WritePng(path, image)) Fail(path + " kann nicht geschrieben werden");
    }
    const std::string& videoPath = recording.options.videoPath;
    if (!videoPath.empty()) {
        std::string error;
        if (recording.video == nullptr)
            recording.video = OpenVideo(Cp437ToUtf8(videoPath), image.width, image.height,
                                        recording.options.fps, 0, error);
        if (recording.video == nullptr) Fail(error);
        if (!AddVideoFrame(*recording.video, image))
            Fail(Cp437ToUtf8(videoPath) + " kann nicht geschrieben werden");
    }
    if (!recording.options.gifPath.empty()) recording.frames.push_back(std::move(image));
    std::fprintf(stderr, "\rBild %d/%d", recording.taken, recording.total);
    std::fflush(stderr);
}

// With the clock, playback looks at no key: the picture before is taken when
// the next one waits for its second, which the virtual clock jumps to (an idle
// wait would end a headless program without keys). The first picture shows
// the time given.
void FrameThenClockStep() {
    TakeShownPicture();
    if (ClockLastSecond < 60) AdvanceVirtualClockTo((ElapsedMilliseconds() / 1000 + 1) * 1000);
    ClockStep();
}

// The reader's lines on stderr only: on the screen a low mode's lines would
// fill it and ask for a key no one types.
void EchoWrite(std::string_view text) {
    std::fputs(Cp437ToUtf8(text).c_str(), stderr);
}
void EchoWriteLn(std::string_view text) {
    std::fprintf(stderr, "%s\n", Cp437ToUtf8(text).c_str());
}
void EchoNumber(std::string_view prefix, int32_t value, std::string_view suffix) {
    EchoWrite(std::string(prefix) + std::to_string(value) + std::string(suffix));
}
void EchoNumberLn(std::string_view prefix, int32_t value, std::string_view suffix) {
    EchoWriteLn(std::string(prefix) + std::to_string(value) + std::string(suffix));
}

// The card the detection found, in the mode asked for.
void EnterMode(const Options& options) {
    for (int row = 0; row < CurrentCard.modeCount; ++row) {
        const ModeRecord& m = CurrentCard.modes[row];
        if (m.width == options.width && m.height == options.height &&
            PhysicalBitsOf(m) == options.bits) {
            CurrentMode = m;
            if (!EnterGraphicsMode(24)) Fail(Cp437ToUtf8(LastErrorText));
            return;
        }
    }
    std::string modes;
    for (int row = 0; row < CurrentCard.modeCount; ++row) {
        const ModeRecord& m = CurrentCard.modes[row];
        modes += ' ';
        modes += std::to_string(m.width) + "x" + std::to_string(m.height) + "x" +
                 std::to_string(PhysicalBitsOf(m));
    }
    Fail("Modus " + std::to_string(options.width) + "x" + std::to_string(options.height) + "x" +
         std::to_string(options.bits) + " gibt es nicht; die Karte kennt:" + modes);
}

constexpr uint16_t KeyEnter = KeyWord(ScanEnter, CharEnter);

// While the title menu is passed, every wait of a dialog for a key (a low
// mode's full message area, "<Weiter mit beliebiger Taste...>") is answered
// with Enter, the ring left to the menu's own read.
char AnswerEnter() {
    return static_cast<char>(CharEnter);
}
bool KeyWaits() {
    return true;
}

// The title menu with only `item` marked, left with Enter.
void PassTitleMenu(int item) {
    MenuChoice.fill(false);
    MenuChoice[item] = true;
    PushKey(KeyEnter);
    char (*const readKey)() = ReadKeyHook;
    bool (*const keyPressed)() = KeyPressedHook;
    ReadKeyHook = AnswerEnter;
    KeyPressedHook = KeyWaits;
    TitleMenu();
    ReadKeyHook = readKey;
    KeyPressedHook = keyPressed;
}

// As the viewer: the title menu with manual control marked, then "P" with
// the sequence's name accepted at the name field.
void RunSequence(const Options& options) {
    PassTitleMenu(4);
    ManualState state;
    state.HeadingWidth = TextWidth("Alpha Beta  Gamma  ");
    state.LineHeight = TextHeight("M");
    state.SequenceName = options.sequence;
    ShowStatusHeading(state);  // manual control's status field, as it stands when "P" is typed
    PushKey(KeyEnter);
    PlaySequence(state, +1);
}

// Pictures of the sequence for this scene; a sequence that cannot be played ends the program.
int SequencePictures(const std::string& name) {
    uint32_t pictures = 0;
    const SequenceResult result = CountSequencePictures(name, pictures);
    if (result != SequenceResult::Ok)
        Fail(Cp437ToUtf8(name) + ": " + Cp437ToUtf8(SequenceResultText(result)));
    if (pictures == 0) Fail(Cp437ToUtf8(name) + ": keine Bilder");
    return static_cast<int>(std::min<uint32_t>(pictures, INT32_MAX));
}

// The temporary sequence of --animation, removed however the program ends.
std::string temporarySequence;
ExitHandler previousExit = nullptr;

void RemoveTemporarySequence() {
    ExitProc = previousExit;
    if (!temporarySequence.empty()) DosErase(temporarySequence);
    temporarySequence.clear();
}

// The model's animation as a temporary sequence, which the run then plays.
void SequenceOfAnimation(Options& options) {
    if (ImportAnimation.pictures == 0)
        Fail(Cp437ToUtf8(options.scene) + ": keine Animation im Modell");
    CreateTempFile(temporarySequence, 0);
    previousExit = ExitProc;
    ExitProc = RemoveTemporarySequence;
    if (WriteAnimationSequence(temporarySequence, ImportAnimation, BodyCount) != SequenceResult::Ok)
        Fail(Cp437ToUtf8(temporarySequence) + " kann nicht geschrieben werden");
    options.sequence = temporarySequence;
}

// As the viewer: title menu with the demonstration marked, Enter, the demonstration.
void RunDemo(const Options& options) {
    PassTitleMenu(options.demo);
    if (options.filled) ToggleSurfaceMode();
    RunDemonstration(options.demo);
}

}  // namespace

int main(int argc, char** argv) {
    PlatformStart(argc, argv, ProgramKind::Renderer);
    std::string error;
    if (GetEnv("KUBOLUX_CLOCK").empty() && !StartVirtualClock("00:00:00", error)) Fail(error);
    recording.options = ParseArguments();
    Options& options = recording.options;
    if (!FileExists(options.scene)) Fail("Datei nicht gefunden: " + Cp437ToUtf8(options.scene));
    if (!options.framesDir.empty()) {
        std::error_code failed;
        std::filesystem::create_directories(Cp437ToUtf8(options.framesDir), failed);
        if (failed) Fail(Cp437ToUtf8(options.framesDir) + " kann nicht angelegt werden");
    }

    // The viewer's start-up, with the mode asked for in place of GRAFCARD.CFG.
    SetProtectedMode(true);
    DetectCard();
    EnterMode(options);
    GraphicsActive = true;
    BuildShadePalette(ShadePalette);
    ComputeScreenGeometry();
    SceneIo = SceneIoGraphics;
    SceneIo.Write = EchoWrite;
    SceneIo.WriteLn = EchoWriteLn;
    SceneIo.WriteNumber = EchoNumber;
    SceneIo.WriteNumberLn = EchoNumberLn;
    SceneFileName = options.scene;
    if (options.animation != 0) {
        const int animation = options.animation > 0 ? options.animation - 1 : MeshFirstAnimation;
        if (!ImportMesh(SceneFileName, {.animation = animation, .fps = options.fps}))
            Fail("keine Szene gelesen");
        SequenceOfAnimation(options);
    } else if (!LoadScene(SceneFileName)) {
        Fail("keine Szene gelesen");
    }
    ViewDistance = DefaultViewDistance;
    FocalLength = DefaultFocalLength;
    SurfaceMode = true;
    ToggleSurfaceMode();
    if (!options.clock.empty()) {
        ClockOn = true;
        ClockCountdown = 32767;  // no replay keys: the pictures are this program's own
        ClockLastSecond = 60;    // no second to wait for before the first picture
        ClockStepHook = FrameThenClockStep;
    }
    ViewMatrix = IdentityMatrix;
    LightingOn = true;
    LightSource = DefaultLightSource;

    recording.total =
        options.demo != 0 ? DemoPictures(options.demo) : SequencePictures(options.sequence);
    PictureShownHook = TakeFrame;
    if (options.demo != 0)
        RunDemo(options);
    else
        RunSequence(options);
    TakeShownPicture();  // the last one, should nothing have looked at the keyboard since
    PictureShownHook = nullptr;
    std::fprintf(stderr, "\n");
    if (!options.gifPath.empty() &&
        !WriteAnimatedGif(Cp437ToUtf8(options.gifPath), recording.frames, options.fps))
        Fail(Cp437ToUtf8(options.gifPath) + " kann nicht geschrieben werden");
    if (recording.video != nullptr && !FinishVideo(std::exchange(recording.video, nullptr)))
        Fail(Cp437ToUtf8(options.videoPath) + " kann nicht geschrieben werden");
    LeaveGraphicsMode();
    Halt(0);
}
