// demos.cpp -- the demonstrations.
#include "shell/demos.h"

#include <cmath>
#include <vector>

#include "dialogs/messages.h"
#include "graphics/colors.h"
#include "graphics/primitives.h"
#include "graphics/text.h"
#include "platform/dos/cp437.h"
#include "platform/machine/timing.h"
#include "render/picture.h"
#include "render/view_state.h"
#include "scene/transform.h"
#include "viewer/status_lines.h"

// Plays animations by changing the shared view matrix, the viewer distance or the body array a
// step at a time, with a picture from DemoFrame for each step. The step angles and the scale and
// shift for the bodies are globals that a demonstration sets before its loop. Esc shows up as
// EscapeFlag, which the demonstrations clear on the way out, because MainLoop ends the program on
// the same flag.
float DemoStepX = 0, DemoStepY = 0, DemoStepZ = 0;
ScaleFactors DemoScale = UnitScale;
Point DemoShift = ZeroPoint;

namespace {

void TransformAllBodies(float angle) {
    for (uint16_t b = 1; b <= BodyCount; ++b)
        TransformBody(b, angle, angle, angle, DemoScale, DemoShift);
}

// n steps of `rotate` by `step`, a picture after each; stops after one with Esc.
void Turn(float degrees, float step, void (*rotate)(Matrix&, float)) {
    // Zero must go before the division below, and the negated test turns away NaN too. With Esc
    // still set from an earlier turn, the later turns are skipped.
    if (!(degrees > 0) || EscapeFlag) return;
    // 22.5 degrees give 8 steps, 12 degrees give 15; a step that does not divide 180 ends only
    // near the half turn.
    int n = static_cast<int>(std::nearbyint(180.0f / degrees));
    for (int i = 0; i < n && !EscapeFlag; ++i) {
        rotate(ViewMatrix, step);
        DemoFrame();
    }
}

}  // namespace

void DemoStatusLine() {
    SetDrawColor(ColorGrey);
    MoveTo(0, static_cast<int16_t>(DrawBottom - StatusHeight + 1));
    MsgWriteLn("Alpha Beta  Gamma    [C]:Wechsel Linien/Flächen"_cp437);
    MsgWriteLn("                     [B]:Beleuchtung ein/aus, [Esc]:Abbruch");
    DrawStatusCredit();
}

void DemoTurn(float ax, float ay, float az) {
    DemoStatusLine();
    ViewAlpha = ViewBeta = ViewGamma = 0;
    ViewMatrix = IdentityMatrix;
    DemoStepX = DegToRad(ax);
    DemoStepY = DegToRad(ay);
    DemoStepZ = DegToRad(az);
    DemoFrame();
    Delay(1000);
    Turn(az, DemoStepZ, RotateZ);
    Turn(ax, DemoStepX, RotateX);
    Turn(ay, DemoStepY, RotateY);
    EscapeFlag = false;
}

void DemoFlyBy() {
    DemoStatusLine();
    ViewMatrix = IdentityMatrix;
    std::vector<Body> saved(Bodies, Bodies + MaxBodies + 1);
    DemoStepX = DegToRad(10);
    DemoScale = {0.5f, 0.5f, 0.5f};
    DemoShift = {-3000, -500, 0};
    // Half size and the starting shift are applied once, before the loop switches to unit scale
    // and its own shift per step.
    TransformAllBodies(0);
    DemoScale = UnitScale;
    DemoShift = {260, 88, 0};
    for (int i = 0; i < 20 && !EscapeFlag; ++i) {
        TransformAllBodies(DemoStepX);
        DemoFrame();
    }
    // Back to neutral before the last pass, since TransformAllBodies reads both globals.
    DemoScale = UnitScale;
    DemoShift = ZeroPoint;
    std::copy(saved.begin(), saved.end(), Bodies);
    TransformAllBodies(0);
    EscapeFlag = false;
}

void DemoTumble(float a, float b, float c, int n) {
    DemoStatusLine();
    ViewAlpha = DegToRad(a);
    ViewBeta = DegToRad(b);
    ViewGamma = DegToRad(c);
    BuildViewMatrix();
    // The turn totals 432 degrees about each axis whatever n is; 48 pictures make 9 degrees a
    // step.
    DemoStepX = DegToRad(432.0f / static_cast<float>(n));
    // Taken once from the starting distance, so the viewer backs off evenly: 3200 gives 100 per
    // picture, anything below 32 gives 0.
    uint16_t d = ViewDistance / 32;
    uint16_t remembered = ViewDistance;
    for (int i = 0; i < n; ++i) {
        DemoFrame();
        ViewDistance = static_cast<uint16_t>(ViewDistance + d);
        RotateX(ViewMatrix, DemoStepX);
        RotateY(ViewMatrix, DemoStepX);
        RotateZ(ViewMatrix, DemoStepX);
        if (EscapeFlag) break;
    }
    ViewDistance = remembered;
    EscapeFlag = false;
}

void RunDemonstration(int n) {
    switch (n) {
        case 1:
            DemoTurn(18.0f, 12.0f, 22.5f);
            break;
        case 2:
            DemoFlyBy();
            break;
        default:
            DemoTumble(0.0f, 0.0f, 0.0f, 48);
            break;
    }
}
