// wire_frame.cpp -- line lists and the wire-frame picture.
#include "render/wire_frame.h"

#include "graphics/colors.h"
#include "graphics/primitives.h"
#include "render/picture.h"
#include "render/projection.h"
#include "render/view_state.h"
#include "scene/scene_model.h"

// Turns the corners of the bodies into a flat list of moves and lines in pixels, then replays it
// on the screen. AppendBodyLines projects and stores, DrawLines replays, and DrawWireFramePicture
// fixes the order of the two. The lists outlive the call, since the next picture needs the last
// one to erase it.
std::vector<LineNode> NewLines;
std::vector<LineNode> OldLines;
bool LineListsExist = false;

namespace {

void DrawLines(const std::vector<LineNode>& lines) {
    for (const LineNode& node : lines) {
        SetDrawColor(node.LineColour);
        if (node.Step == CornerVisibleEdge)
            LineTo(node.X, node.Y);
        else
            MoveTo(node.X, node.Y);
    }
}

LineNode NodeOf(uint8_t step, Rgb colour, const ScenePoint& point) {
    return {step, colour, point.Screen.x, point.Screen.y};
}

void AppendBodyLines(const Body& body) {
    // Corners can share a point, which is projected once per picture; without this reset it would
    // keep its pixel from the previous one.
    ResetScreenDone(body);
    for (int32_t i = 0; i < body.CornerCount; ++i) {
        // a polygon: its corners, then the closing line to its first corner
        const int32_t length = PolygonLength(body, i, body.CornerCount);
        if (length >= 3) {
            std::size_t first = NewLines.size();
            for (int32_t k = 0; k < length; ++k) {
                const Corner& c = CornerAt(body.Corners + i + k);
                ScenePoint& p = PointAt(c.Vertex);
                ProjectToPixels(p);
                NewLines.push_back(NodeOf(c.Kind & CornerKindMask, body.Colour, p));
            }
            NewLines.push_back(
                {CornerVisibleEdge, body.Colour, NewLines[first].X, NewLines[first].Y});
        }
        // The loop adds the missing 1: a polygon of 4 corners at i = 0 leads to i = 4.
        i += length - 1;
    }
}

}  // namespace

void CreateLineLists() {
    NewLines.clear();
    OldLines.clear();
    LineListsExist = true;
}

void ReleaseLineLists() {
    // Swapping with an empty temporary frees the memory, which clear() would keep.
    std::vector<LineNode>().swap(NewLines);
    std::vector<LineNode>().swap(OldLines);
    LineListsExist = false;
}

void DrawWireFramePicture() {
    if (!LineListsExist) CreateLineLists();
    SavedDrawing saved;
    UsePictureWindow(saved);
    NewLines.clear();
    for (uint16_t b = 1; b <= BodyCount; ++b) AppendBodyLines(Bodies[b]);
    DrawLines(OldLines);
    // Drawn after the erasing pass, whose black lines would otherwise cut through the dial.
    if (ClockOn) DrawClockDial();
    DrawLines(NewLines);
    if (StatusFieldOn) DrawStatusAngles();
    NewLines.swap(OldLines);
    // Same positions, now black: replaying this list next time erases the picture just drawn.
    for (LineNode& node : OldLines) node.LineColour = ColorBlack;
    RestoreWindow(saved);
}
