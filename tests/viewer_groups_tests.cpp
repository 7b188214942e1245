// viewer_groups_tests.cpp -- groups of bodies: selection, fixpoint, turning, moving, the group
// line's text.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "dialogs/text/keyboard.h"
#include "platform/host/host_io.h"
#include "scene/scene_model.h"
#include "scene/sphere.h"
#include "scene/transform.h"
#include "viewer/groups.h"
#include "viewer/status_lines.h"

namespace {

// Tests build triangles with MakeBodies, mark some of them in a ManualState and call the group
// functions, then read the results back from the global Bodies table and from the state. Bodies
// are numbered from 1 in the order of their offsets. Scene and keyboard are globals shared by all
// tests, so SetUp has to run before each new scene; the tests with case tables call it again
// themselves.
class Groups : public ::testing::Test {
protected:
    // Leftover keys or a pending scan code would be read by the next SelectBody, and leftover
    // bodies would shift the numbers the tests rely on. A fresh ManualState drops the old marks
    // and Changed flags.
    void SetUp() override {
        KbdFlush();
        PendingScanCode = 0;
        FreeScene();
        state = std::make_unique<ManualState>();
    }
    void TearDown() override { FreeScene(); }

    // Bodies with these offsets, each a triangle of three local points.
    void MakeBodies(const std::vector<Point>& offsets) {
        for (const Point& offset : offsets) {
            ASSERT_TRUE(StartBody());
            Bodies[BodyCount].Offset = offset;
            AddCorner(CornerStart, {0, 0, 0});
            AddCorner(CornerVisibleEdge, {100, 0, 0});
            AddCorner(CornerVisibleEdge | CornerLast, {0, 200, 30});
            TransformBody(BodyCount, 0, 0, 0, UnitScale, ZeroPoint);
        }
    }
    // Only adds marks: earlier ones stay, and the fixpoint is not recomputed, so a test sets it or
    // calls ComputeFixpoint itself.
    void Select(std::initializer_list<int> bodies) {
        for (int b : bodies) state->Selected[b] = true;
    }
    // Returns copies, so a list taken before a group operation can be compared with the points
    // after it.
    static std::vector<Point> Worlds(uint16_t body) {
        std::vector<Point> worlds;
        for (int32_t i = 0; i < Bodies[body].PointCount; ++i)
            worlds.push_back(PointAt(Bodies[body].Points + static_cast<uint32_t>(i)).World);
        return worlds;
    }

    std::unique_ptr<ManualState> state;
};

TEST_F(Groups, FixpointIsTheTruncatedMeanIn16BitArithmetic) {
    // The wrapping case in numbers: 30000 + 30000 = 60000 becomes -5536 in 16 bits, and half of
    // that is -2768; 20000 + 20000 = 40000 becomes -25536, which gives -12768.
    struct Case {
        std::vector<Point> offsets;
        std::vector<int> selected;
        Point fixpoint;
    } cases[] = {
        {{{10, 20, 30}}, {1}, {10, 20, 30}},
        {{{-1, -101, -67}, {0, 0, 0}}, {1, 2}, {0, -50, -33}},         // towards zero, not down
        {{{3, 5, 7}, {4, 6, 8}, {100, 100, 100}}, {1, 2}, {3, 5, 7}},  // 7 / 2, 11 / 2, 15 / 2
        {{{30000, -30000, 20000}, {30000, -30000, 20000}},
         {1, 2},
         {-2768, 2768, -12768}},  // the sum wraps
        {{{5, 5, 5}, {7, 7, 7}}, {}, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SetUp();
        MakeBodies(c.offsets);
        for (int b : c.selected) state->Selected[b] = true;
        // A value no case expects, so the case without a selection shows that ComputeFixpoint
        // really writes zeros.
        state->Fixpoint = {1, 2, 3};
        ComputeFixpoint(*state);
        EXPECT_EQ(state->Fixpoint, c.fixpoint)
            << c.offsets.size() << " bodies, " << c.selected.size() << " selected";
    }
}

TEST_F(Groups, SelectBodyReadsTheSecondDigit) {
    const std::vector<Point> offsets = {{100, 0, 0}, {200, 0, 0}, {300, 0, 0}, {400, 0, 0},
                                        {500, 0, 0}, {600, 0, 0}, {700, 0, 0}};
    // A keystroke word holds the scan code in the high byte and the character in the low byte:
    // 0x0635 is the character 0x35, "5". An extended key has a zero character, and its scan code
    // is then taken as the character: 0x33 is the code of "3" and selects body 3, while 0x3B is no
    // digit.
    struct Case {
        std::vector<int> before;
        int first;
        std::vector<uint16_t> keys;  // keystroke words waiting
        std::vector<int> after;
        Point fixpoint;  // (9, 9, 9): left as typed
    } cases[] = {
        {{}, 0, {0x0635}, {5}, {500, 0, 0}},  // "0" "5"
        {{5}, 0, {0x0635}, {}, {0, 0, 0}},    // again: deselected
        {{1}, 0, {0x0635}, {1, 5}, {300, 0, 0}},
        {{}, 0, {0x0938}, {}, {9, 9, 9}},                       // "0" "8": no body 8
        {{2}, 9, {0x0A39}, {2}, {9, 9, 9}},                     // "99"
        {{}, 4, {0x2D78}, {}, {9, 9, 9}},                       // "4" "x": a beep
        {{}, 0, {0x0B30}, {1, 2, 3, 4, 5, 6, 7}, {400, 0, 0}},  // "00": all
        {{3, 6}, 0, {0x0B30}, {}, {0, 0, 0}},                   // "00": none
        {{}, 0, {0x3B00}, {}, {9, 9, 9}},                       // F1: its scan code 59 is no digit
        {{}, 0, {0x3300}, {3}, {300, 0, 0}},  // the zero of an extended key is skipped
    };
    for (const Case& c : cases) {
        SetUp();
        MakeBodies(offsets);
        Select({});
        for (int b : c.before) state->Selected[b] = true;
        // Stays in place when the input selects nothing new; a changed selection replaces it by
        // the mean, such as (100 + 500) / 2 = 300 for bodies 1 and 5.
        state->Fixpoint = {9, 9, 9};
        for (uint16_t word : c.keys) PushKey(word);
        SelectBody(*state, c.first);
        std::vector<int> after;
        // Runs to MaxBodies, not BodyCount, so a mark set on a body that does not exist would be
        // seen.
        for (int b = 1; b <= MaxBodies; ++b)
            if (state->Selected[b]) after.push_back(b);
        EXPECT_EQ(after, c.after) << c.first << " " << std::hex << c.keys[0];
        EXPECT_EQ(state->Fixpoint, c.fixpoint) << c.first << " " << std::hex << c.keys[0];
        // Both halves of an extended key must be used up, or the second would turn up as the next
        // keystroke.
        EXPECT_EQ(PendingScanCode, 0);
        EXPECT_FALSE(KbdKeyPressed());
    }
}

TEST_F(Groups, RotateGroupTurnsTheSelectedBodiesAboutTheFixpoint) {
    MakeBodies({{1000, 0, 0}, {-500, 300, 0}, {0, 0, 4000}});
    Select({1, 2});
    state->Fixpoint = {0, 0, 0};
    // Body 3 is not selected and serves as the control: its points, matrix and Changed flag must
    // stay as they are.
    const std::vector<Point> untouched = Worlds(3);
    const float quarter = DegToRad(90);
    RotateGroup(*state, 0, 0, quarter);
    // The bodies start with the identity matrix, so after one turn their matrix is the turn
    // itself. It is compared for equality, hence built here by the same RotateZ call.
    Matrix expected = IdentityMatrix;
    RotateZ(expected, quarter);
    for (uint16_t b : {1, 2}) {
        EXPECT_EQ(Bodies[b].Matrix, expected) << b;
        EXPECT_TRUE(state->Changed[b]);
    }
    // the offsets moved a quarter turn about the fixpoint, counter-clockwise
    EXPECT_EQ(Bodies[1].Offset, (Point{0, 1000, 0}));
    // A quarter turn takes (x, y) to (-y, x): (-500, 300) becomes (-300, -500).
    EXPECT_EQ(Bodies[2].Offset, (Point{-300, -500, 0}));
    // every point recomputed from the new matrix and offset
    for (uint16_t b : {1, 2}) {
        std::vector<Point> worlds;
        for (int32_t i = 0; i < Bodies[b].PointCount; ++i)
            worlds.push_back(
                TransformPoint(expected, Bodies[b].Offset, PointAt(Bodies[b].Points + i).Local));
        EXPECT_EQ(Worlds(b), worlds) << b;
    }
    EXPECT_EQ(Worlds(3), untouched);
    EXPECT_EQ(Bodies[3].Matrix, IdentityMatrix);
    EXPECT_FALSE(state->Changed[3]);
}

TEST_F(Groups, RotateGroupAboutAnotherFixpointInTheOrderXYZ) {
    MakeBodies({{1200, -700, 300}});
    Select({1});
    state->Fixpoint = {200, 300, -100};
    const float ax = DegToRad(6), ay = DegToRad(-12), az = DegToRad(30);
    RotateGroup(*state, ax, ay, az);
    // Turns about different axes do not commute, so this order X, Y, Z is part of what is tested.
    Matrix r = IdentityMatrix;
    RotateX(r, ax);
    RotateY(r, ay);
    RotateZ(r, az);
    // The arm from the fixpoint to the offset: 1200 - 200, -700 - 300 and 300 + 100. It is turned,
    // then added to the fixpoint again.
    const Point v = RotatePoint(r, {1000, -1000, 400});
    EXPECT_EQ(Bodies[1].Offset,
              (Point{static_cast<int16_t>(200 + v.x), static_cast<int16_t>(300 + v.y),
                     static_cast<int16_t>(-100 + v.z)}));
    EXPECT_EQ(Bodies[1].Matrix, r);
}

TEST_F(Groups, OneBodyAtTheFixpointTurnsInPlace) {
    MakeBodies({{-3000, 250, 77}});
    Select({1});
    // The fixpoint of a single body is its own offset, so the arm to be turned is zero and only
    // the matrix changes.
    ComputeFixpoint(*state);
    RotateGroup(*state, DegToRad(6), 0, 0);
    EXPECT_EQ(Bodies[1].Offset, (Point{-3000, 250, 77}));
    EXPECT_NE(Bodies[1].Matrix, IdentityMatrix);
}

TEST_F(Groups, MoveGroupShiftsOffsetsAndPointsAlongTheSceneAxes) {
    MakeBodies({{32000, -32000, 0}, {0, 0, 0}, {10, 20, 30}});
    Select({1, 3});
    // Not the mean of the selected offsets, so the check below would notice if MoveGroup
    // recomputed the fixpoint.
    state->Fixpoint = {5, 6, 7};
    const std::vector<Point> before1 = Worlds(1), before2 = Worlds(2), before3 = Worlds(3);
    MoveGroup(*state, 1000, -1000, 250);
    // 32000 + 1000 = 33000 wraps to -32536, and -32000 - 1000 = -33000 to 32536. The world points
    // below wrap in the same way.
    EXPECT_EQ(Bodies[1].Offset, (Point{-32536, 32536, 250}));  // 16-bit wrap
    EXPECT_EQ(Bodies[3].Offset, (Point{1010, -980, 280}));
    auto shifted = [](std::vector<Point> worlds) {
        for (Point& p : worlds)
            p = {static_cast<int16_t>(p.x + 1000), static_cast<int16_t>(p.y - 1000),
                 static_cast<int16_t>(p.z + 250)};
        return worlds;
    };
    EXPECT_EQ(Worlds(1), shifted(before1));
    EXPECT_EQ(Worlds(3), shifted(before3));
    EXPECT_EQ(Worlds(2), before2);
    EXPECT_EQ(Bodies[1].Matrix, IdentityMatrix);
    EXPECT_EQ(state->Fixpoint, (Point{5, 6, 7}));
    EXPECT_TRUE(state->Changed[1] && state->Changed[3]);
    EXPECT_FALSE(state->Changed[2]);
}

TEST_F(Groups, GroupTextListsTheBodiesAndIsCutAt128) {
    std::vector<Point> offsets(99, Point{0, 0, 0});
    MakeBodies(offsets);
    EXPECT_TRUE(GroupEmpty(*state));
    EXPECT_EQ(BuildGroupText(*state), "Fixpunkt:0,0,0");
    Select({3, 10, 11});
    state->Fixpoint = {-5, 0, 32767};
    EXPECT_FALSE(GroupEmpty(*state));
    // Each number takes two columns with no separator, so 3, 10 and 11 run together as " 31011".
    EXPECT_EQ(BuildGroupText(*state), " 31011 Fixpunkt:-5,0,32767");
    for (int b = 1; b <= 99; ++b) state->Selected[b] = true;
    const std::string all = BuildGroupText(*state);
    // Two columns each for 64 numbers fill the 128 characters, so the list ends at body 64 and the
    // fixpoint is cut off altogether.
    EXPECT_EQ(all.size(), 128u);
    EXPECT_EQ(all.substr(0, 20), " 1 2 3 4 5 6 7 8 910");
    EXPECT_EQ(all.substr(126), "64");  // 9 one-digit and 55 two-digit numbers
    // bodies above BodyCount do not count
    SetUp();
    MakeBodies({{0, 0, 0}});
    state->Selected[2] = true;
    EXPECT_TRUE(GroupEmpty(*state));
}

}  // namespace
