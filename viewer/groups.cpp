// groups.cpp -- selecting, turning and moving groups of bodies; the fixpoint.
#include "viewer/groups.h"

#include <string>

#include "dialogs/input_fields.h"
#include "dialogs/text/keyboard.h"
#include "graphics/primitives.h"
#include "graphics/text.h"
#include "render/view_state.h"
#include "scene/transform.h"
#include "viewer/manual_control.h"

namespace {

// Selection, turning and moving all work from the Selected flags, with body numbers starting at 1.
// Choosing bodies recomputes the fixpoint, while turning uses it as it stands, computed or typed
// in; after a move the group therefore still turns about the old centre until the selection
// changes. Point sums and differences wrap to 16 bits, so 32767 + 1 gives -32768.
int16_t Wrap16(int value) {
    return static_cast<int16_t>(static_cast<uint16_t>(value));
}

Point Sum(Point a, Point b) {
    return {Wrap16(a.x + b.x), Wrap16(a.y + b.y), Wrap16(a.z + b.z)};
}
Point Difference(Point a, Point b) {
    return {Wrap16(a.x - b.x), Wrap16(a.y - b.y), Wrap16(a.z - b.z)};
}

void SelectAll(ManualState& state, bool selected) {
    for (uint16_t b = 1; b <= BodyCount; ++b) state.Selected[b] = selected;
}

}  // namespace

bool GroupEmpty(const ManualState& state) {
    for (uint16_t b = 1; b <= BodyCount; ++b)
        if (state.Selected[b]) return false;
    return true;
}

void SelectBody(ManualState& state, int firstDigit) {
    char second;
    // A zero byte that leads an extended key is dropped; the byte after it is then judged as the
    // second character.
    do second = KbdReadKey();
    while (second == 0);
    if (second < '0' || second > '9') {
        Beep();
        return;
    }
    // "0" then "7" gives 7, "1" then "2" gives 12, so single-digit bodies need the leading zero.
    const int n = 10 * firstDigit + (second - '0');
    // GroupEmpty is evaluated before any flag changes. A partly selected group is thus cleared
    // first, and a second "00" selects everything.
    if (n == 0)
        SelectAll(state, GroupEmpty(state));
    else if (n <= BodyCount)
        state.Selected[n] = !state.Selected[n];
    else
        return;  // no such body: not even the fixpoint changes
    ComputeFixpoint(state);
}

// Two offsets of 20000 add up to 40000, which wraps to -25536 and gives -12768 as the mean. A sum
// of -7 over 2 bodies gives -3.
void ComputeFixpoint(ManualState& state) {
    Point sum = ZeroPoint;
    int16_t count = 0;
    for (uint16_t b = 1; b <= BodyCount; ++b)
        if (state.Selected[b]) {
            sum = Sum(sum, Bodies[b].Offset);  // wraps with many large offsets
            ++count;
        }
    // Returning here also keeps the division below from dividing by zero.
    if (count == 0) {
        state.Fixpoint = ZeroPoint;
        return;
    }
    // int16 divided by the count, truncated towards zero
    state.Fixpoint = {static_cast<int16_t>(sum.x / count), static_cast<int16_t>(sum.y / count),
                      static_cast<int16_t>(sum.z / count)};
}

// The matrix r only finds where each offset goes; TransformBody gets the same angles for the body
// itself. With the fixpoint at x = 100 and an offset at x = 300, a half turn about Z gives turned
// = -200, a new offset of -100 and so a shift of -400.
void RotateGroup(ManualState& state, float ax, float ay, float az) {
    Matrix r = IdentityMatrix;
    if (ax != 0.0f) RotateX(r, ax);
    if (ay != 0.0f) RotateY(r, ay);
    if (az != 0.0f) RotateZ(r, az);
    for (uint16_t b = 1; b <= BodyCount; ++b) {
        if (!state.Selected[b]) continue;
        state.Changed[b] = true;
        const Point offset = Bodies[b].Offset;
        const Point turned = RotatePoint(r, Difference(offset, state.Fixpoint));
        // the shift that puts the offset at Fixpoint + turned
        TransformBody(b, ax, ay, az, UnitScale, Difference(Sum(state.Fixpoint, turned), offset));
    }
}

void MoveGroup(ManualState& state, int16_t dx, int16_t dy, int16_t dz) {
    const Point shift = {dx, dy, dz};
    for (uint16_t b = 1; b <= BodyCount; ++b) {
        if (!state.Selected[b]) continue;
        state.Changed[b] = true;
        Body& body = Bodies[b];
        // A shift leaves the matrix alone, so the world points are moved directly instead of being
        // recomputed. Offset and points must move by the same amount to stay consistent.
        body.Offset = Sum(body.Offset, shift);
        for (int32_t i = 0; i < body.PointCount; ++i) {
            ScenePoint& p = PointAt(body.Points + static_cast<uint32_t>(i));
            p.World = Sum(p.World, shift);
        }
    }
}

void InputPointCoordinates(std::string_view name, Point& point) {
    const std::string shown(name.substr(0, 80));
    int16_t* coordinates[3] = {&point.x, &point.y, &point.z};
    for (int i = 1; i <= 3; ++i) {
        // Each of the three prompts starts again at the left of the bottom line.
        MoveTo(0, static_cast<int16_t>(DrawBottom - TextHeight("M")));
        // 87 + i runs through 88, 89 and 90, the characters X, Y and Z.
        const std::string prompt =
            std::string(1, static_cast<char>(87 + i)) + "-Koordinate des " + shown + "es";
        bool aborted = false;  // not looked at: all three are always asked
        InputInteger(prompt, *coordinates[i - 1], aborted);
    }
}
