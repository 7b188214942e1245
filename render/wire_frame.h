// wire_frame.h -- wire-frame pictures redrawn without clearing the window.
//
// Each picture's moves and lines are kept as LineNodes: NewLines while the
// picture is built, then OldLines recoloured black. The next picture first
// draws OldLines (erasing the previous picture pixel for pixel), then its own
// lines. Both lists exist only while SurfaceMode is false.
#pragma once

#include <cstdint>
#include <vector>

#include "graphics/graphics_state.h"

struct LineNode {
    uint8_t Step = 0;  // 5: line from the current position to (X, Y); else a move
    Rgb LineColour;
    int16_t X = 0, Y = 0;
};

// The lists without their heads, in drawing order.
extern std::vector<LineNode> NewLines;
extern std::vector<LineNode> OldLines;
extern bool LineListsExist;

void CreateLineLists();
void ReleaseLineLists();
void DrawWireFramePicture();
