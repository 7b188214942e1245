// groups.h -- groups of bodies in manual control, turned and moved about a fixpoint.
//
// The group is the set of bodies with Selected set. Its fixpoint follows the
// selection: the mean of the selected bodies' offsets, summed and divided in
// 16-bit arithmetic (the sum wraps; the division truncates towards zero),
// (0, 0, 0) with nothing selected. "F" types it in; the next change of the
// selection replaces it again. Turning and moving mark the bodies Changed.
#pragma once

#include <cstdint>
#include <string_view>

#include "scene/scene_model.h"
#include "viewer/manual_state.h"

// True when no body 1..BodyCount is selected.
bool GroupEmpty(const ManualState& state);
// The digit key `firstDigit` (0..9) was read: reads the second digit (a key
// that is no digit beeps and changes nothing) and inverts the selection of
// body 10 × first + second; "00" selects all when the group is empty, else
// none; a number above BodyCount changes nothing. Then the fixpoint anew.
void SelectBody(ManualState& state, int firstDigit);
// Fixpoint := the truncated 16-bit mean of the selected offsets.
void ComputeFixpoint(ManualState& state);
// Turns every selected body by ax about X, then ay about Y, then az about Z
// (radians, scene axes) about the fixpoint: its offset moves on the circle,
// its own matrix turns by the same angles, each point is recomputed once.
void RotateGroup(ManualState& state, float ax, float ay, float az);
// Moves every selected body along the scene's axes (16-bit sums); the
// fixpoint stays.
void MoveGroup(ManualState& state, int16_t dx, int16_t dy, int16_t dz);
// Asks for the three coordinates of a point on the bottom line:
// "X-Koordinate des <name>es" and so on; an aborted field keeps its value.
void InputPointCoordinates(std::string_view name, Point& point);
