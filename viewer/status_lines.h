// status_lines.h -- the three lines of manual control's status field.
//
// Rows from y0 = DrawBottom - StatusHeight + 1, h = LineHeight: the heading
// "Alpha Beta  Gamma  Entf. Brennw. Offs.Step Rotat.Step" at y0 (with
// "VERSCH" right-aligned while MoveMode is on); the values at x HeadingWidth,
// y0 + h + h div 4 (the three angles left of them come from the renderer);
// the group line at DrawBottom - h: GroupText, and the status credit in blue
// at its right end. Every line is drawn opaque on the background colour.
#pragma once

#include <string>

#include "viewer/manual_state.h"

// Heading in grey, then the values and the group line.
void ShowStatusHeading(ManualState& state);
// Distance, focal length, offset step and rotation step, and the "VERSCH"
// mark; nothing while the status field is off.
void ShowStatusValues(ManualState& state);
// Rebuilds GroupText and draws it with the status credit; nothing while the
// status field is off.
void ShowGroupLine(ManualState& state);
// Switches the status field: off clears it (and the screen buffer's copy),
// on draws it anew.
void ToggleStatusField(ManualState& state);

// The group line's text: the selected bodies' numbers, two columns each,
// a blank, then "Fixpunkt:x,y,z"; at most 128 characters.
std::string BuildGroupText(const ManualState& state);
// The status credit text in blue, right-aligned at the end of the bottom line
// (demonstrations and manual control).
void DrawStatusCredit();
