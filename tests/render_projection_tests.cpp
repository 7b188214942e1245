// render_projection_tests.cpp -- the filled picture's projection of whole bodies against
// ProjectToPicture and PictureToPixel point by point: the projections and pixels, the points'
// Screen and ScreenDone after a draw list, and the pixels of the picture.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <random>
#include <set>
#include <vector>

#include "graphics/colors.h"
#include "graphics/graphics_mode.h"
#include "graphics/polygon_fill.h"
#include "graphics/primitives.h"
#include "platform/machine/video.h"
#include "render/filled_picture.h"
#include "render/picture.h"
#include "render/projection.h"
#include "render/view_state.h"
#include "render_scene_support.h"

namespace {

// Both ends of the range are inclusive, and callers keep them within 16 bits so the casts lose
// nothing. The braces evaluate x, y, z from left to right, so a given seed yields the same points
// on each run.
Point RandomPoint(std::mt19937& random, int low = -32768, int high = 32767) {
    std::uniform_int_distribution<int> coordinate(low, high);
    return {static_cast<int16_t>(coordinate(random)), static_cast<int16_t>(coordinate(random)),
            static_cast<int16_t>(coordinate(random))};
}

// A body of single-corner polygons at the given points (each its own point).
void PointBody(const std::vector<Point>& points) {
    // A failed ASSERT in a void helper leaves only the helper; the calling test goes on.
    ASSERT_TRUE(StartBody());
    // Start and last flag together close each polygon after one corner. PolygonCount is not
    // raised, which does for a test that reads only the body's Points and PointCount.
    for (const Point& p : points) AddCorner(CornerStart | CornerLast, p);
}

// The member order matters: the rows of Views are filled in by position, distance and focal length
// first, then the two scales, then the centre.
struct View {
    uint16_t distance, focal;
    float scaleX, scaleY;
    int16_t centreX, centreY;
};

// Distances around the projection centre and the 16-bit ends, scales from
// fractions to ones that overflow the pixel sums, centres at the limits.
const View Views[] = {
    {9600, 2000, 800.0f / 3000.0f, 800.0f / 3000.0f, 400, 267},
    {9600, 2000, 640.0f / 3000.0f, 0.2135f, 320, 213},
    {0, 0, 1.0f, 1.0f, 0, 0},
    {0, 65535, 3.75f, -2.5f, -32768, 32767},
    {65535, 1, 0.0001f, 1e9f, 32767, -32768},
    {2000, 2000, 37.5f, 37.5f, 100, 100},
    {100, 5000, 1e30f, -1e30f, 5, 5},
    // about 2^31 / 32768: the largest products just below and at 2^31
    {9600, 2000, 65535.0f, -65536.0f, 7, -7},
    {9600, 2000, -65536.0f, 65535.0f, 0, 0},
};

// Returns seven matrices: three fixed ones, then four random rotations. Callers that need one
// general view take back(), so a random rotation has to stay last. Each call advances the
// generator by the angles it draws, which changes whatever the caller draws afterwards.
std::vector<Matrix> ViewMatrices(std::mt19937& random) {
    // Angles are in radians; 7 is a little more than a full turn (about 6.28), in both directions.
    std::uniform_real_distribution<float> angle(-7.0f, 7.0f);
    Matrix quarter = IdentityMatrix;  // the extended sum
    RotateY(quarter, DegToRad(90.0f));
    const Matrix wide = {{{0.75f, 0x1p-40f, 0}, {0.25f, 0x1p-40f, 0}, {1, 2, 3}}};  // integers
    std::vector<Matrix> matrices = {IdentityMatrix, quarter, wide};
    for (int i = 0; i < 4; ++i) {
        Matrix m = IdentityMatrix;
        RotateX(m, angle(random));
        RotateY(m, angle(random));
        RotateZ(m, angle(random));
        matrices.push_back(m);
    }
    return matrices;
}

// The projection functions take their view from these globals, so all six are set together before
// projecting. ViewMatrix is separate and is set by the tests themselves.
void SetView(const View& v) {
    ViewDistance = v.distance;
    FocalLength = v.focal;
    ProjScaleX = v.scaleX;
    ProjScaleY = v.scaleY;
    ProjCenterX = v.centreX;
    ProjCenterY = v.centreY;
}

class Projection : public ::testing::Test {
protected:
    void SetUp() override { ResetRenderState(); }
    // ResetRenderState frees the scene and resets the view, but leaves the Proj values alone, so
    // they are put back here. Otherwise an extreme scale such as 1e30 would carry over into the
    // next test.
    void TearDown() override {
        ResetRenderState();
        ProjScaleX = ProjScaleY = 1.0f;
        ProjCenterX = ProjCenterY = 0;
    }
};

// Runs the whole-body pass over 3012 points (12 chosen, 3000 random) under 7 matrices and 9 views,
// 63 combinations, and compares each result with the single-point functions. The chosen points sit
// at the 16-bit limits and around the perspective centre: with distance 9600 and focal length 2000
// that centre is at depth 2000 - 9600 = -7600, so -7601 and -7599 lie one unit to either side.
TEST_F(Projection, BodyPassGivesEveryPointsProjectionAndPixel) {
    std::mt19937 random(2026);
    std::vector<Point> points = {{0, 0, 0},
                                 {-32768, -32768, -32768},
                                 {32767, 32767, 32767},
                                 {1, -1, -7600},
                                 {3, 5, -7601},
                                 {-3, 5, -7599},
                                 {1000, -1000, 0},
                                 {32767, -32768, -65},
                                 {7, 7, -100},
                                 {-7, 7, -4900},
                                 {-32768, -32768, -5600},  // k = 1 at 9600 and 2000
                                 {32767, 32767, -5600}};
    // Odd rounds draw from the full 16-bit range, even ones from within 4000 of the origin.
    for (int i = 0; i < 3000; ++i)
        points.push_back(i % 2 ? RandomPoint(random) : RandomPoint(random, -4000, 4000));
    PointBody(points);
    const Body& body = Bodies[1];
    const auto count = static_cast<std::size_t>(body.PointCount);
    std::vector<Point> screen(count);
    std::vector<PixelXY> pixels(count);
    for (const Matrix& m : ViewMatrices(random)) {
        ViewMatrix = m;
        for (const View& v : Views) {
            SetView(v);
            // Both output arrays are indexed from the body's first point, so entry i belongs to
            // scene point body.Points + i.
            ProjectPointsToPicture(body.Points, body.PointCount, screen.data(), pixels.data());
            for (std::size_t i = 0; i < count; ++i) {
                // A copy, so that the reference projection leaves the scene's own point untouched
                // for the next view.
                ScenePoint p = PointAt(body.Points + static_cast<uint32_t>(i));
                // ProjectToPicture keeps a stored projection once ScreenDone is set; clearing it
                // forces a fresh one for this view.
                p.ScreenDone = 0;
                ProjectToPicture(p);
                int16_t x, y;
                PictureToPixel(p.Screen.x, p.Screen.y, x, y);
                ASSERT_EQ(screen[i], p.Screen) << i << " distance " << v.distance;
                ASSERT_EQ(pixels[i].x, x) << i << " scale " << v.scaleX;
                ASSERT_EQ(pixels[i].y, y) << i << " scale " << v.scaleY;
            }
        }
    }
}

// Two bodies of polygons of 1 to 6 corners (more than a block of the corner
// store, so that some polygons lie in two blocks), some corners of kind 2
// (passed over by the draw list), some corners using the other body's points,
// every point left from an earlier picture with ScreenDone 1 and a Screen of
// its own.
void MixedScene(std::mt19937& random) {
    // The scene must be empty on entry: the code below addresses the two bodies as 1 and 2. Their
    // red parts are 90 and 190, so a polygon filled with the wrong body's colour shows up in the
    // picture.
    for (int b = 0; b < 2; ++b) {
        ASSERT_TRUE(StartBody());
        Bodies[BodyCount].Colour = {static_cast<uint8_t>(90 + 100 * b), 200, 60};
        for (int n = 0; n < 3000; ++n) {
            // One to six corners, so about a third of the polygons have fewer than three and must
            // not reach the draw list.
            const int corners = 1 + static_cast<int>(random() % 6);
            const Point centre = RandomPoint(random, -3000, 3000);
            CornerList list;
            for (int k = 0; k < corners; ++k) {
                // After the start corner, one in five corners gets kind 2 and the rest split
                // evenly between visible and hidden edges, about 40 percent each.
                const uint8_t kind =
                    k == 0 ? CornerStart
                           : (random() % 5 == 0
                                  ? 2
                                  : (random() % 2 ? CornerVisibleEdge : CornerHiddenEdge));
                // Offsets reach 400 in x and y but only 100 in depth. Added to a centre within
                // 3000 they stay below 3401, well inside 16 bits.
                Point p = RandomPoint(random, -400, 400);
                p = {static_cast<int16_t>(centre.x + p.x), static_cast<int16_t>(centre.y + p.y),
                     static_cast<int16_t>(centre.z + p.z / 4)};
                list.push_back({kind, p});
            }
            AddTestPolygon(list);
        }
    }
    const Body& first = Bodies[1];
    const Body& second = Bodies[2];
    // Done after both bodies are complete, since a corner can only borrow a point that exists. Odd
    // rounds let the first body use the second's points, even rounds the reverse, 100 each; only
    // Vertex changes, so kinds and polygon lengths stay as built.
    for (int n = 0; n < 200; ++n) {  // borrowed points, both ways
        const bool fromFirst = n % 2;
        const Body& user = fromFirst ? first : second;
        const Body& owner = fromFirst ? second : first;
        CornerAt(user.Corners + static_cast<uint32_t>(random() % user.CornerCount)).Vertex =
            owner.Points + static_cast<uint32_t>(random() % owner.PointCount);
    }
    // A wrongly kept projection would go unnoticed if Screen started out right, so each point gets
    // a random one that is marked as done.
    for (uint32_t i = 0; i < ScenePointTotal; ++i) {
        PointAt(i).ScreenDone = 1;
        PointAt(i).Screen = RandomPoint(random, -2000, 2000);
    }
}

// The points the draw list projects, body by body: a body's own points start
// undone; a polygon's first three corners, and while it is drawn its corners
// of kind 4 and 5, are projected.
std::set<uint32_t> ExpectedDone(const std::vector<DrawItem>& items) {
    // FirstCorner is an index into the corner store shared by the bodies, so it identifies a
    // polygon without the body number.
    std::set<uint32_t> drawn, done;
    for (const DrawItem& item : items) drawn.insert(item.FirstCorner);
    // Body order decides the fate of borrowed points. A point of body 2 projected by body 1 is
    // taken out again when body 2 begins, and returns only if body 2 projects it too; a point of
    // body 1 used by body 2 stays done.
    for (uint16_t b = 1; b <= BodyCount; ++b) {
        const Body& body = Bodies[b];
        for (int32_t i = 0; i < body.PointCount; ++i)
            done.erase(body.Points + static_cast<uint32_t>(i));
        // No step in the loop header: i moves on by the length of each polygon, so short ones are
        // passed over with all their corners.
        for (int32_t i = 0; i < body.CornerCount;) {
            const int32_t length = PolygonLength(body, i, 65535);
            const uint32_t first = body.Corners + static_cast<uint32_t>(i);
            if (CornerAt(first).Kind == CornerStart && length >= 3)
                for (int32_t k = 0; k < length; ++k) {
                    const Corner& c = CornerAt(first + static_cast<uint32_t>(k));
                    // The first three corners count even for a polygon that is dropped, because
                    // its facing is worked out from them. The mask removes the last-corner flag:
                    // 0x85 compares as 5 and passes, kind 2 does not.
                    if (k < 3 ||
                        (drawn.count(first) && (c.Kind & CornerKindMask) >= CornerHiddenEdge))
                        done.insert(c.Vertex);
                }
            i += length;
        }
    }
    return done;
}

// Checks the side effects of BuildDrawList on the points: which ones end up done, that those hold
// a fresh projection, and that the others keep the Screen they had. Without culling, back faces
// are drawn as well, so more of their later corners are projected.
TEST_F(Projection, DrawListLeavesEveryPointAsProjectingOneByOneWould) {
    std::mt19937 random(77);
    for (const bool culling : {true, false}) {
        FreeScene();
        MixedScene(random);
        std::vector<ScenePoint> before;
        // Copies taken before the draw list changes the points; they supply both the old Screen
        // and the input for the fresh projection.
        for (uint32_t i = 0; i < ScenePointTotal; ++i) before.push_back(PointAt(i));
        ViewMatrix = ViewMatrices(random).back();
        BackFaceCulling = culling;
        std::vector<DrawItem> items;
        BuildDrawList(items);
        // These two guards keep the test from passing on too little: enough polygons must be
        // drawn, and the corners must fill more than one block of the store.
        ASSERT_GT(items.size(), 1000u);
        ASSERT_GT(SceneCornerTotal, 1u << CornerBlockShift);
        for (const DrawItem& item : items) {
            const Body& body = Bodies[item.BodyNumber];
            // PolygonLength expects an offset within the body, whereas FirstCorner counts from the
            // start of the corner store.
            const auto first = static_cast<int32_t>(item.FirstCorner - body.Corners);
            ASSERT_EQ(item.CornerTotal, PolygonLength(body, first, 65535)) << first;
        }
        const std::set<uint32_t> done = ExpectedDone(items);
        for (uint32_t i = 0; i < ScenePointTotal; ++i) {
            const ScenePoint& p = PointAt(i);
            ASSERT_EQ(p.ScreenDone, done.count(i) ? 1 : 0) << i;
            ScenePoint fresh = before[i];
            fresh.ScreenDone = 0;
            ProjectToPicture(fresh);
            ASSERT_EQ(p.Screen, p.ScreenDone ? fresh.Screen : before[i].Screen) << i;
        }
    }
}

// The filled picture against one drawn from the items with PictureToPixel of
// each corner's Screen, with lighting on and off.
TEST_F(Projection, PictureDrawsEveryCornerAtPictureToPixelOfItsScreen) {
    ASSERT_TRUE(EnterPictureMode800x600());
    PictureWindow = {0, 0, MaxX, MaxY, 1};
    std::mt19937 random(5);
    for (const bool lighting : {true, false}) {
        FreeScene();
        MixedScene(random);
        LightingOn = lighting;
        ViewMatrix = ViewMatrices(random).back();
        // Larger than the 800 / 3000 set with the mode: a picture x of 3000 lies 930 pixels from
        // the centre, beyond the 800-pixel screen, so clipping is compared as well.
        ProjScaleX = ProjScaleY = 0.31f;
        std::vector<ScenePoint> before;  // borrowed points may keep an earlier Screen
        for (uint32_t i = 0; i < ScenePointTotal; ++i) before.push_back(PointAt(i));
        DrawFilledPicture();
        ScreenImage picture;
        CaptureScreen(picture);

        // DrawFilledPicture has changed Screen and ScreenDone. Both drawings must start from the
        // same points, or a borrowed point that keeps its earlier Screen would land elsewhere in
        // the reference.
        for (uint32_t i = 0; i < ScenePointTotal; ++i) PointAt(i) = before[i];
        std::vector<DrawItem> items;
        BuildDrawList(items);
        SavedDrawing saved;
        // Paired with RestoreWindow below. The clear that follows removes the first picture, so
        // none of its pixels can stand in for missing ones in the reference.
        UsePictureWindow(saved);
        ClearWindow();
        std::vector<int16_t> pixels;
        for (const DrawItem& item : items) {
            const Rgb colour = Bodies[item.BodyNumber].Colour;
            // Integer division cuts off the fraction: brightness 128 with a red of 90 gives 11520
            // / 255 = 45.
            SetDrawColor({static_cast<uint8_t>(item.Brightness * colour.r / 255),
                          static_cast<uint8_t>(item.Brightness * colour.g / 255),
                          static_cast<uint8_t>(item.Brightness * colour.b / 255)});
            // x and y alternate: corner k has its pixel at 2k and 2k + 1. Corners of kind 2 keep
            // their place too, with whatever Screen their point holds.
            pixels.assign(2 * item.CornerTotal, 0);
            for (uint16_t k = 0; k < item.CornerTotal; ++k) {
                const Point& s = PointAt(CornerAt(item.FirstCorner + k).Vertex).Screen;
                PictureToPixel(s.x, s.y, pixels[2 * k], pixels[2 * k + 1]);
            }
            FillPolygon(item.CornerTotal, pixels.data());
            // Outlines belong to the unlit style only. They are drawn right after their own fill,
            // so that nearer polygons later in the list cover them.
            if (lighting) continue;
            SetLineWidth(0, 0, 1);
            SetDrawColor(colour);
            for (uint16_t k = 0; k < item.CornerTotal; ++k) {
                const uint8_t kind = CornerAt(item.FirstCorner + k).Kind & CornerKindMask;
                // The kind describes the edge leading into the corner: a visible one is drawn from
                // the previous corner, while the start corner, hidden edges and kind 2 only move
                // the pen.
                if (kind == CornerVisibleEdge)
                    LineTo(pixels[2 * k], pixels[2 * k + 1]);
                else
                    MoveTo(pixels[2 * k], pixels[2 * k + 1]);
            }
            // The edge from the last corner back to the first has no kind of its own and is always
            // drawn.
            LineTo(pixels[0], pixels[1]);
        }
        RestoreWindow(saved);
        ScreenImage reference;
        CaptureScreen(reference);
        ASSERT_EQ(picture.rgb, reference.rgb) << "lighting " << lighting;
    }
    LeaveGraphicsMode();
}

}  // namespace
