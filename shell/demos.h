// demos.h -- the three demonstrations of the title menu and their status line.
//
// Each draws a picture after every step through DemoFrame: Esc stops, the
// blank pauses, C switches wire frame / filled, B the lighting. All three
// leave EscapeFlag clear.
#pragma once

#include <cstdint>

#include "scene/scene_model.h"

extern float DemoStepX, DemoStepY, DemoStepZ;  // per-step angles, radians
extern ScaleFactors DemoScale;                 // Demo 2's scale for TransformBody
extern Point DemoShift;                        // Demo 2's shift

// Demo 1: 180° about Z, X and Y in steps of az, ax, ay degrees.
void DemoTurn(float ax, float ay, float az);
// Demo 2: the bodies shrink and fly past turning; restored exactly afterwards.
void DemoFlyBy();
// Demo 3: n pictures tumbling from the start angles while the viewer backs off.
void DemoTumble(float a, float b, float c, int n);
// Title menu items 1..3: demonstration n with the title menu's arguments.
void RunDemonstration(int n);
void DemoStatusLine();
