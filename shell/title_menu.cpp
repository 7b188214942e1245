// title_menu.cpp -- title screen, main loop, precision and new scene.
#include "shell/title_menu.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "dialogs/input_fields.h"
#include "dialogs/messages.h"
#include "dialogs/text/keyboard.h"
#include "graphics/colors.h"
#include "graphics/graphics_config.h"
#include "graphics/graphics_mode.h"
#include "graphics/graphics_state.h"
#include "graphics/primitives.h"
#include "graphics/text.h"
#include "import/mesh_import.h"
#include "platform/dos/console.h"
#include "platform/dos/cp437.h"
#include "platform/host/system.h"
#include "platform/machine/key_codes.h"
#include "render/picture.h"
#include "render/view_state.h"
#include "scene/scene_model.h"
#include "scene/scene_reader.h"
#include "shell/demos.h"
#include "shell/program_state.h"
#include "shell/startup.h"
#include "viewer/credits.h"
#include "viewer/manual_control.h"
#include "viewer/scene_file.h"

// Alternates between the title screen and the items marked on it. TitleMenu turns keys into marks
// in MenuChoice, and MainLoop then runs the marked items by ascending number. The marks are not
// cleared after a pass, so the menu comes back with the same selection. EscapeFlag ends the loop.
// The precision dialog also serves the command line, which calls AskPrecisionOffering before any
// menu is shown.
std::array<bool, 8> MenuChoice = {false, false, false, false, true, false, false, false};

namespace {

constexpr int ItemCount = 7;

// Entry 0 is empty so that the item number indexes the names just as it indexes MenuChoice.
const std::string_view ItemNames[ItemCount + 1] = {
    "",
    "Demo 1",
    "Demo 2",
    "Demo 3",
    "Manuelle Steuerung",
    "Uhr ein/aus (für 4.)"_cp437,
    "Präzision ändern"_cp437,
    "Neue Bilddatei lesen",
};

constexpr std::string_view TitleText = " KUBOLUX ── 3D-Animation "_cp437;

void ClearMarks() {
    std::fill(MenuChoice.begin(), MenuChoice.end(), false);
}

void RunItem(int item) {
    switch (item) {
        case 1:
        case 2:
        case 3:
            RunDemonstration(item);
            break;
        case 4:
            ManualControl();
            break;
        case 5:
            ClockOn = !ClockOn;
            break;
        case 6:
            AskPrecision();
            break;
        case 7:
            LoadNewScene();
            break;
        default:
            break;
    }
}

// Rotates the marks by one item: up moves item 1's mark to item 7.
void MoveMarks(bool up) {
    // Slot 0 stays out of the rotation. A lone mark on item 4 goes to 3 with up and to 5 with
    // down.
    if (up)
        std::rotate(MenuChoice.begin() + 1, MenuChoice.begin() + 2, MenuChoice.end());
    else
        std::rotate(MenuChoice.begin() + 1, MenuChoice.end() - 1, MenuChoice.end());
}

// Returns the y at which the item list begins; DrawMarks needs it later to put the arrows on the
// same rows.
int16_t DrawTitle() {
    SelectFont(9, 0, MaxX < 511 ? 1 : 3);
    SetDrawColor(ColorWhite);
    std::string byline = "von " + std::string(TitleCredit());
    // Both widths are measured in the title font. The byline is measured again below, after the
    // font change, to centre it.
    int16_t w1 = TextWidth(TitleText), w2 = TextWidth(byline);
    int16_t w = std::max(w1, w2);
    MoveTo(static_cast<int16_t>(w + 4 - w1), 4);
    MsgWriteLn(TitleText);
    TextSettings now;
    GetTextSettings(now);
    // Keeps the size chosen for the title, 1 on narrow screens and 3 otherwise, while the font
    // changes.
    SelectFont(8, 0, now.size);
    MoveBy(static_cast<int16_t>((w - TextWidth(byline)) / 2 + 4), 0);
    MsgWriteLn(byline);
    DrawRectangle(0, 0, static_cast<int16_t>(w + 4),
                  static_cast<int16_t>(CurrentY + TextHeight("M") / 8));
    MoveBy(0, 20);
    return CurrentY;
}

void DrawHelpLines() {
    SetWindow(CurrentX, CurrentY, DrawRight, DrawBottom, 1);
    SetDrawColor(ColorYellow);
    MsgWriteLn(std::string("An-/Abwahl mit [1]..[7] und ") + '\x18' + " bzw. " + '\x19');
    MsgWriteLn(std::string("Start mit [") + '\x11' + std::string("┘], Rücksetzen mit [R]"_cp437));
    MsgWriteLn("Beenden mit [Esc]");
    MsgWriteLn("");
    // Opens the window to the full drawing area again, as the marks are drawn to the left of and
    // above the help lines.
    SetWindow(0, 0, DrawRight, DrawBottom, 1);
}

void DrawMarks(int16_t top) {
    SetDrawColor(ColorYellow);
    MoveTo(0, top);
    // An unmarked row gets three blanks, which take the place of an arrow drawn there before. The
    // item texts begin with three blanks to leave room for it.
    for (int i = 1; i <= ItemCount; ++i) MsgWriteLn(MenuChoice[i] ? "──►"_cp437 : "   ");
}

char ReadMenuKey() {
    char key = static_cast<char>(std::toupper(static_cast<unsigned char>(KbdReadKey())));
    // An extended key arrives as 0 followed by its scan code. The code is returned in the same
    // char as a letter would be, so the caller cannot tell the two apart.
    if (key == 0) key = KbdReadKey();
    return key;
}

}  // namespace

void MainLoop() {
    do {
        if (DirectStart)
            EscapeFlag = false;
        else
            TitleMenu();
        // After Esc in the menu no mark is left, so nothing runs here and the loop ends.
        for (int item = 1; item <= ItemCount; ++item)
            if (MenuChoice[item]) RunItem(item);
        // Only the first pass can skip the menu.
        DirectStart = false;
    } while (!EscapeFlag);
}

void TitleMenu() {
    TextSettings saved;
    // DrawTitle changes the font; the settings saved here are put back before the item list is
    // written.
    GetTextSettings(saved);
    ClearWindow();
    // always wire frame with fresh line lists afterwards
    if (!SurfaceMode) ToggleSurfaceMode();
    // From wire frame this is the second toggle, from surfaces the first, so either start ends in
    // wire frame.
    ToggleSurfaceMode();
    int16_t top = DrawTitle();
    SetDrawColor(ColorMagenta);
    SelectFont(saved.font, saved.direction, saved.size);
    SetTextAlign(saved.horizontalAlign, saved.verticalAlign);
    for (int i = 1; i <= ItemCount; ++i) {
        MoveBy(1, 0);
        MsgWriteLn("   " + std::to_string(i) + ". " + std::string(ItemNames[i]));
    }
    MsgWriteLn("");
    DrawHelpLines();
    for (;;) {
        DrawMarks(top);
        char key = ReadMenuKey();
        if (key == CharEsc) {
            ClearMarks();
            EscapeFlag = true;
            break;
        }
        // Leaves the marks as they are for MainLoop to run; with none set, the menu simply comes
        // up again.
        if (key == CharEnter) break;
        if (key == 'R')
            ClearMarks();
        else if (key >= '1' && key <= '7')
            MenuChoice[key - '0'] = !MenuChoice[key - '0'];
        else if (key == '8' || key == '9')
            Beep();
        else if (key == ScanUp || key == ScanLeft)
            MoveMarks(true);  // also H and K
        else if (key == ScanDown || key == ScanRight)
            MoveMarks(false);  // also P and M
        else
            Beep();
    }
    ClearWindow();
}

void AskPrecision() {
    AskPrecisionOffering(PrecisionFactor);
}

void AskPrecisionOffering(uint16_t shown) {
    uint16_t before = PrecisionFactor;
    MsgWriteLn("Dieser Parameter gilt nur für Kugeln, Rotationskörper und Kurven."_cp437);
    MsgWriteLn("Die Änderung gilt nur für anschließend geladene Dateien."_cp437);
    // Kept outside the loop, so a rejected entry is what the next round offers.
    std::string answer = std::to_string(shown);
    for (;;) {
        bool aborted = false;
        InputText("Präzisionsfaktor (1..32): "_cp437, 2, answer, aborted);
        if (aborted) {
            PrecisionFactor = before;  // never leave an invalid factor behind
            return;
        }
        bool valid = false;
        uint16_t value = OptionValue(answer, valid);
        // No test of valid is needed: text that is no number gives 0, which fails the range like
        // 33 does.
        if (value >= 1 && value <= 32) {
            PrecisionFactor = value;
            return;
        }
    }
}

void LoadNewScene() {
    // The variable carries the file masks into the picker and then receives the chosen name.
    SceneFileName = SceneAndMeshMasks;
    LeaveGraphicsMode();
    SceneFileName = ChooseSceneFile(SceneFileName);
    FreeScene();
    if (!EnterGraphicsMode(24)) {
        // Written to standard output because there is no graphics screen to draw the message on.
        WriteStdoutLn(LastErrorText);
        Halt(1);
    }
    // The mode was entered anew, so the scale and the status height are worked out again before
    // anything is drawn.
    ComputeScreenGeometry();
    LoadScene(SceneFileName);
    // Offers the values now in force; Esc here ends the program, as it does at start-up.
    AskViewDistance(ViewDistance, FocalLength);
}
