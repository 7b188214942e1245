// startup.cpp -- start-up sequence, command line and screen geometry.
#include "shell/startup.h"

#include <cctype>
#include <cmath>
#include <cstdlib>

#include "cardcfg/detection.h"
#include "dialogs/file_picker.h"
#include "dialogs/input_fields.h"
#include "dialogs/messages.h"
#include "dialogs/text/keyboard.h"
#include "dialogs/text/mouse_keys.h"
#include "dialogs/text/text_windows.h"
#include "dialogs/utilities.h"
#include "graphics/colors.h"
#include "graphics/graphics_config.h"
#include "graphics/graphics_mode.h"
#include "graphics/primitives.h"
#include "graphics/text.h"
#include "import/mesh_import.h"
#include "platform/dos/console.h"
#include "platform/dos/cp437.h"
#include "platform/dos/dos.h"
#include "platform/host/system.h"
#include "platform/machine/interrupts.h"
#include "render/picture.h"
#include "render/view_state.h"
#include "scene/scene_model.h"
#include "scene/scene_reader.h"
#include "scene/transform.h"
#include "shell/clock.h"
#include "shell/program_state.h"
#include "shell/scene_io_graphics.h"
#include "shell/title_menu.h"
#include "viewer/metafile.h"
#include "viewer/scene_file.h"

// Takes the viewer from program start to its main loop: options go into the shared view globals,
// the scene is loaded, and the projection scale is worked out from the graphics mode. RunViewer
// fixes the order. GraphicsActive tells the helpers which screen is up, because a precision dialog
// may enter graphics mode while the arguments are still being read. A distance or focal length
// still 0 after loading is asked for on the screen.
bool MousePresent = false;

namespace {

// The precision dialog draws in graphics mode: while the arguments are read
// the mode is entered for it as InitGraphics enters it; the start-up leaves
// it and enters it again.
void AskPrecisionNow(uint16_t offered) {
    // A second bad P finds the mode still on from the first and goes straight to the dialog.
    if (!GraphicsActive) {
        ConsoleWindow(1, 1, 80, 25);
        ClrScr();
        InitGraphics();
    }
    AskPrecisionOffering(offered);
}

// Back to the text screen after the precision dialog, for the text that follows.
void LeaveDialogGraphics() {
    // The flag is cleared along with the mode, so that a later caller does not leave graphics mode
    // twice.
    if (!GraphicsActive) return;
    LeaveGraphicsMode();
    GraphicsActive = false;
}

// "/d500" splits into the letter D and the value "500". A lone "-" has letter 0 and ends in the
// default branch.
void ApplyOption(const std::string& argument) {
    char letter = argument.size() > 1
                      ? static_cast<char>(std::toupper(static_cast<unsigned char>(argument[1])))
                      : 0;
    std::string value = argument.size() > 2 ? argument.substr(2) : std::string();
    bool valid = false;
    switch (letter) {
        case 'D':
            // Text that is no number stores 0, the same as an option not given.
            ViewDistance = OptionValue(value, valid);
            break;
        case 'F':
            FocalLength = OptionValue(value, valid);
            break;
        case 'P': {
            uint16_t p = OptionValue(value, valid);
            if (valid && p >= 1 && p <= 32)
                PrecisionFactor = p;
            else
                AskPrecisionNow(p);  // offering the value given, 0 when no integer
            break;
        }
        case 'Q':
            // Skips the first title menu, so MainLoop starts with the marks as they stand, at
            // program start item 4 alone.
            DirectStart = true;
            break;
        case 'U':
            // RunViewer looks at ClockOn, BufferedDrawing and DirectStart together to choose
            // filled surfaces for the first picture.
            ClockOn = true;
            BufferedDrawing = true;
            BackFaceCulling = true;
            DirectStart = true;
            StatusFieldOn = false;
            break;
        case '?':
        case 'H':
            // Does not return, so control never runs on into the default branch.
            ShowSyntax();
        default:
            LeaveDialogGraphics();
            WriteStdoutLn(std::string("Unbekannter Parameter ") + argument);
            WriteStdoutLn();
            ShowSyntax();
    }
}

// "/" starts an option, unless the argument names an existing file (an
// absolute host path), as given or with the scene extension.
bool IsOption(const std::string& argument) {
    if (argument.empty() || (argument[0] != '-' && argument[0] != '/')) return false;
    // Settled without looking at the disk: a file name that starts with "-" is taken for an
    // option.
    if (argument[0] == '-') return true;
    return !FileExists(argument) && !FileExists(WithSceneExtension(argument));
}

}  // namespace

// Only the low 16 bits are kept, so large numbers wrap and still count as valid: "70000" gives
// 4464 and "-1" gives 65535.
uint16_t OptionValue(const std::string& text, bool& valid) {
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    std::size_t start = i;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
    // Something must follow the blanks and the sign; an empty text or a lone "-" is invalid.
    valid = i < text.size();
    int64_t value = 0;
    for (; i < text.size(); ++i) {
        if (!std::isdigit(static_cast<unsigned char>(text[i]))) {
            valid = false;
            break;
        }
        // The mask keeps the value below 2^32, so the next multiplication by 10 cannot overflow 64
        // bits however many digits come.
        value = (value * 10 + (text[i] - '0')) & 0xFFFFFFFF;
    }
    if (!valid) return 0;
    if (text[start] == '-') value = -value;
    return static_cast<uint16_t>(value & 0xFFFF);
}

std::string WithSceneExtension(const std::string& name) {
    // The search starts at the file-name part, so a dot in a directory name does not count as an
    // extension.
    return name.find('.', DosNameStart(name)) == std::string::npos ? name + ".3DD" : name;
}

void ParseCommandLine() {
    SceneFileName.clear();
    ViewDistance = 0;
    FocalLength = 0;
    DirectStart = false;
    for (int i = 1; i <= ParamCount(); ++i) {
        std::string argument = ParamStr(i);
        if (IsOption(argument))
            ApplyOption(argument);
        else
            SceneFileName = WithSceneExtension(argument);
    }
    if (SceneFileName.empty()) {
        // The picker works on the text screen, but a precision dialog may have left graphics mode
        // on.
        LeaveDialogGraphics();
        SceneFileName = ChooseSceneFile(SceneAndMeshMasks);
    }
}

void ShowSyntax() {
    LeaveDialogGraphics();
    WriteStdoutLn("Syntax: " + ParamStr(0) + " [Dateiname] [Optionen]");
    WriteStdoutLn();
    WriteStdoutLn("Optionen:");
    WriteStdoutLn("  /d<Entfernung> : Entfernung der Kamera von Szenerie");
    WriteStdoutLn("  /f<Brennweite> : Brennweite des Kameraobjektivs");
    WriteStdoutLn("  /p<Präzision>  : Präzision für Kugeln u.a. Roatationskörper"_cp437);
    WriteStdoutLn("  /u             : Uhranimation einschalten");
    Halt(1);
}

std::string ChooseSceneFile(const std::string& pattern) {
    ConsoleWindow(1, 1, 80, 25);
    ClrScr();
    std::string name;
    SelectFile(name, pattern.substr(0, 79), false, false, 'N', 1, 1, 40, 24, IgnorePickerKey);
    ConsoleWindow(1, 1, 80, 25);
    return name;
}

void ComputeScreenGeometry() {
    uint16_t xAspect, yAspect;
    GetAspectRatio(xAspect, yAspect);
    // Multiplying first keeps the fraction of 27/8: a text height of 8 gives 27 rows.
    StatusHeight = static_cast<uint16_t>(TextHeight("M") * 27 / 8);
    DrawRight = MaxX;
    double h = MaxY - StatusHeight;
    // Turns the rows above the status lines into units as wide as a pixel, so that height and
    // width can be compared.
    h = std::trunc((h + 1) * yAspect / xAspect - 1);
    double r = (DrawRight + 1) / (h + 1);
    // The picture is 3000 by 2000 units, and the tighter side sets the scale. With square pixels,
    // 640 columns and 453 rows the ratio is 1.41, so the width decides: 640 / 3000 = 0.213.
    float scale =
        r > 1.5 ? static_cast<float>((h + 1) / 2000) : static_cast<float>((DrawRight + 1) / 3000.0);
    ProjScaleX = ProjScaleY = scale;
    DrawBottom = MaxY;
    // Undoes the aspect correction of h, since the vertical scale must count real pixel rows.
    ProjScaleY = static_cast<float>(static_cast<double>(xAspect) * ProjScaleY / yAspect);
    ProjCenterX = static_cast<int16_t>(std::nearbyint(1500.0 * ProjScaleX));
    ProjCenterY = static_cast<int16_t>(std::nearbyint(1000.0 * ProjScaleY));
    PictureWindow = {0, 0, static_cast<int16_t>(std::trunc(ProjScaleX * 2999.0)),
                     static_cast<int16_t>(std::trunc(ProjScaleY * 1999.0)), 1};
}

void InitGraphics() {
    ReadGraphicsConfig();
    GraphicsActive = true;
    std::srand(static_cast<unsigned>(HundredthsOfDay()));
    BuildShadePalette(ShadePalette);
    // Comes after the mode is entered, because it reads the size, aspect ratio and text height of
    // that mode.
    ComputeScreenGeometry();
}

// The parameters are copies holding the offered values; a global changes only once its own
// question was answered without Esc.
void AskViewDistance(uint16_t distance, uint16_t focal) {
    SetDrawColor(ColorWhite);
    bool aborted = false;
    InputWord("Entfernung des Betrachters", distance, aborted);
    if (aborted) Halt(128);
    ViewDistance = distance;
    InputWord("Brennweite", focal, aborted);
    if (aborted) Halt(128);
    FocalLength = focal;
}

void ConnectSceneMessages() {
    SceneIo = SceneIoGraphics;
}

void RunViewer() {
    // units: card detection, text windows with their cursor handler, key hooks
    SetProtectedMode(true);
    TakeNoVesaSwitch();
    DetectCard();
    TextWindowsInit();
    ClockStepHook = ClockStep;

    // the random numbers are seeded by InitGraphics: nothing draws one before
    EscapeFlag = false;
    // Set before the command line is read, since option U switches it off again.
    StatusFieldOn = true;
    MousePresent = MouseKeysInstall();
    BodyCount = 0;

    ParseCommandLine();

    ConsoleWindow(1, 1, 80, 25);
    ClrScr();
    // True only after a precision dialog during parsing; InitGraphics then enters the mode afresh.
    if (GraphicsActive) LeaveGraphicsMode();
    InitGraphics();
    // Must precede LoadScene, whose messages and questions go through SceneIo.
    ConnectSceneMessages();

    LoadScene(SceneFileName);
    // One missing value is enough to ask for both, with the defaults offered for both.
    if (ViewDistance == 0 || FocalLength == 0)
        AskViewDistance(DefaultViewDistance, DefaultFocalLength);

    SurfaceMode = true;
    // Starting from true, the toggle ends in wire frame. After option U the second toggle goes
    // back to surfaces.
    ToggleSurfaceMode();
    if (ClockOn && BufferedDrawing && DirectStart) ToggleSurfaceMode();
    ViewMatrix = IdentityMatrix;
    LightingOn = true;
    LightSource = DefaultLightSource;
    MetafileCounter = 0;

    MainLoop();
    if (GraphicsActive) LeaveGraphicsMode();
    Halt(0);
}
