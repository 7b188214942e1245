// status_lines.cpp -- heading, values and group line of manual control's status field.
#include "viewer/status_lines.h"

#include <cmath>
#include <cstdio>

#include "dialogs/messages.h"
#include "graphics/buffered_drawing.h"
#include "graphics/colors.h"
#include "graphics/primitives.h"
#include "graphics/text.h"
#include "render/picture.h"
#include "render/view_state.h"
#include "scene/transform.h"
#include "viewer/credits.h"

namespace {

// Draws text over text in a fixed strip at the bottom of the screen, relying on opaque drawing and
// padding to wipe what stood there. Showing the heading also draws the values and the group line,
// which can each be refreshed alone when the state changes. Positions are derived from the bottom
// edge and the line height. Switching the field on or off flips a shared flag that the two
// refreshes obey.
constexpr std::string_view HeadingText = "Alpha Beta  Gamma  Entf. Brennw. Offs.Step Rotat.Step";
constexpr std::string_view MoveModeText = "VERSCH";
constexpr std::size_t GroupTextLimit = 128;

// The + 1 makes the field exactly StatusHeight rows: with DrawBottom 479 and StatusHeight 60 it
// runs from 420 to 479.
int16_t FieldTop() {
    return static_cast<int16_t>(DrawBottom - StatusHeight + 1);
}
int16_t GroupLineY(const ManualState& state) {
    return static_cast<int16_t>(DrawBottom - state.LineHeight);
}

// Right-aligned decimal of at least `width` characters.
std::string Padded(long value, int width) {
    char text[24];
    std::snprintf(text, sizeof text, "%*ld", width, value);
    return text;
}

// The widths are minimums that keep the values in their columns; a longer number pushes everything
// behind it to the right.
std::string ValuesText(const ManualState& state) {
    // whole degrees, rounded half away from zero
    long degrees = std::lround(RadToDeg(state.RotationStep));
    return Padded(ViewDistance, 5) + "  " + Padded(FocalLength, 5) + "     " +
           Padded(state.OffsetStep, 4) + "    " + Padded(degrees, 3) + " Grad";
}

}  // namespace

// Bodies 2 and 11 with a fixpoint of 0,0,5 give " 211 Fixpunkt:0,0,5". Numbers above 99 take three
// columns.
std::string BuildGroupText(const ManualState& state) {
    std::string text;
    for (uint16_t b = 1; b <= BodyCount; ++b)
        if (state.Selected[b]) text += Padded(b, 2);
    if (!text.empty()) text += ' ';
    text += "Fixpunkt:" + std::to_string(state.Fixpoint.x) + "," +
            std::to_string(state.Fixpoint.y) + "," + std::to_string(state.Fixpoint.z);
    if (text.size() > GroupTextLimit) text.resize(GroupTextLimit);
    return text;
}

// The previous colour is put back because ShowGroupLine goes on drawing its text after this call.
void DrawStatusCredit() {
    Rgb previous;
    GetDrawColor(previous);
    SetDrawColor(ColorBlue);
    std::string_view credit = StatusCredit();
    DrawTextOpaque(static_cast<int16_t>(DrawRight - TextWidth(credit)),
                   static_cast<int16_t>(DrawBottom - TextHeight("M")), credit);
    SetDrawColor(previous);
}

void ShowStatusHeading(ManualState& state) {
    SetDrawColor(ColorGrey);
    DrawTextOpaque(0, FieldTop(), HeadingText);
    ShowStatusValues(state);
    ShowGroupLine(state);
}

void ShowStatusValues(ManualState& state) {
    if (!StatusFieldOn) return;
    const int16_t h = state.LineHeight;
    DrawTextOpaque(state.HeadingWidth, static_cast<int16_t>(FieldTop() + h + h / 4),
                   ValuesText(state));
    // The blanks overwrite the mark once MoveMode is off.
    const std::string_view mark = state.MoveMode ? MoveModeText : "      ";
    DrawTextOpaque(static_cast<int16_t>(DrawRight - TextWidth(mark)), FieldTop(), mark);
}

void ShowGroupLine(ManualState& state) {
    if (!StatusFieldOn) return;
    const int16_t y = GroupLineY(state);
    PutPixelRGB(0, y, ColorBlack);  // the blanks' bar takes the colour found here
    // The order matters: the blanks wipe the old text and may run under the credit, so the credit
    // follows. The group text comes last and covers the credit where they meet.
    DrawTextOpaque(0, y, std::string(GroupTextLimit, ' '));
    DrawStatusCredit();
    state.GroupText = BuildGroupText(state);
    DrawTextOpaque(0, y, state.GroupText);
}

void ToggleStatusField(ManualState& state) {
    // Flipped first, since the values and the group line drawn below return at once while the flag
    // is off.
    StatusFieldOn = !StatusFieldOn;
    if (!StatusFieldOn) {
        SetWindow(0, FieldTop(), DrawRight, DrawBottom, 0);
        ClearWindow();
        // With buffered drawing the field is cleared again after the flush, so that neither copy
        // still shows it.
        if (BufferedDrawing) {
            FlushBuffer();
            ClearWindow();
        }
        SavedDrawing ignored;
        UseFullScreen(ignored);
    } else {
        ShowStatusHeading(state);
    }
}
