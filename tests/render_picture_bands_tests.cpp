// Pictures filled by several workers in bands of lines against one worker:
// every byte of the frame the same.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "graphics/band_fill.h"
#include "graphics/colors.h"
#include "graphics/draw_workers.h"
#include "graphics/graphics_mode.h"
#include "graphics/polygon_fill.h"
#include "graphics/primitives.h"
#include "platform/machine/video.h"
#include "render/filled_picture.h"
#include "render/picture.h"
#include "render/picture_bands.h"
#include "render/view_state.h"
#include "render_scene_support.h"
#include "shell/startup.h"

namespace {

// One graphics mode to test, as EnterCardMode takes it. With fewer than 8 physical bits the frame
// lies in planes, and the tests take other paths.
struct BandMode {
    const char* card;
    int width, height, bits;
};

// Each count is compared with one worker. Neither 200, 480 nor 600 lines divide evenly by 7.
const int WorkerCounts[] = {2, 3, 7};

// The frame's bytes: the packed modes' lines, or every plane's.
std::vector<uint8_t> Frame() {
    const uint8_t* memory = VideoMemory();
    const std::size_t bytes = static_cast<std::size_t>(MaxY + 1) * CurrentMode.bytesPerLine;
    if (PhysicalBits >= 8) return {memory, memory + bytes};
    std::vector<uint8_t> planes;
    // The planes start 1 << 20 bytes apart, so plane 2 begins at byte 2097152. All four are copied
    // in 1-bit modes too.
    for (std::size_t p = 0; p < 4; ++p)
        planes.insert(planes.end(), memory + (p << 20), memory + (p << 20) + bytes);
    return planes;
}

void ExpectSameFrame(const std::vector<uint8_t>& one, const std::vector<uint8_t>& many,
                     const std::string& what) {
    ASSERT_EQ(one.size(), many.size());
    const auto at = std::mismatch(one.begin(), one.end(), many.begin()).first;
    EXPECT_TRUE(at == one.end()) << what << ": first different byte " << (at - one.begin())
                                 << " (line " << (at - one.begin()) / CurrentMode.bytesPerLine
                                 << ")";
}

uint32_t Seed = 1;
// Advances the shared Seed modulo 2^32 and returns 0 to range - 1, so range must be above 0. The
// low 8 bits are dropped because they repeat soonest in such a generator. From Seed 1 the state
// becomes 1103527590, shifted 4310654, and Next(256) gives 126.
int Next(int range) {
    Seed = Seed * 1103515245u + 12345u;
    return static_cast<int>((Seed >> 8) % static_cast<uint32_t>(range));
}

class PictureBands : public ::testing::TestWithParam<BandMode> {
protected:
    void SetUp() override {
        const BandMode& m = GetParam();
        ASSERT_TRUE(EnterCardMode(m.card, m.width, m.height, m.bits, 24));
        // Restarting the sequence gives a test the same shapes whichever tests ran before it.
        Seed = 1;
    }
    void TearDown() override {
        SetDrawWorkers(0);
        FreeScene();
        LeaveGraphicsMode();
    }
};

// ---- polygons of pixels, straight through the bands ----

struct Filled {
    // x and y in turn, so the number of corners is half the size.
    std::vector<int16_t> points;
    Rgb colour;
};

// The callback through which FillInBands fetches shape n. The context must point to a
// std::vector<Filled>, since the cast cannot check it, and pixels needs room for two values per
// corner. It only reads the shared vector, so calls from several workers do not disturb each
// other.
uint16_t FilledAt(const void* context, std::size_t n, int16_t* pixels, Rgb& fill) {
    const Filled& f = (*static_cast<const std::vector<Filled>*>(context))[n];
    std::copy(f.points.begin(), f.points.end(), pixels);
    fill = f.colour;
    return static_cast<uint16_t>(f.points.size() / 2);
}

Rgb AnyColour() {
    // Braces evaluate from left to right, so the three calls to Next always come in the same
    // order; function arguments would not promise that.
    return {static_cast<uint8_t>(Next(256)), static_cast<uint8_t>(Next(256)),
            static_cast<uint8_t>(Next(256))};
}

// Polygons of a window of lines y1 .. y2 that meet every band edge: a thin
// sliver and a one-pixel row on every line, triangles with a corner on it,
// shapes across many bands, concave and self-touching ones, random triangles,
// some reaching past the window's sides.
std::vector<Filled> BandEdgeShapes(const ClipWindow& w) {
    std::vector<Filled> shapes;
    auto add = [&](std::initializer_list<int> xy) {
        Filled f{{}, AnyColour()};
        for (int v : xy) f.points.push_back(static_cast<int16_t>(v));
        shapes.push_back(f);
    };
    const int left = w.x1, right = w.x2, width = right - left;
    for (int y = w.y1 - 2; y <= w.y2 + 2; ++y) {
        const int x = left + Next(width);
        add({x, y, x + 40, y, x + 25, y + 1});                    // sliver over two lines
        add({x - 9, y, x + 30, y, x + 11, y});                    // one row
        add({x, y - 5, x + 7, y, x - 3, y + 4});                  // a corner on the line
        add({x + 3, y, x + 60, y - 1, x + 61, y + 1, x + 2, y});  // thin quad
    }
    for (int i = 0; i < 60; ++i) {
        const int x = left + Next(width), y = w.y1 + Next(w.y2 - w.y1 + 1);
        add({x, y, x + Next(300) - 150, y + Next(300) - 150, x + Next(300) - 150,
             y + Next(300) - 150});
    }
    const int top = w.y1, bottom = w.y2, middle = (top + bottom) / 2;
    add({left - 30, top - 20, right + 30, middle, left + 5, bottom + 20});  // across all
    add({left + 10, top, right - 10, top + 3, left + 40, bottom, right - 50, bottom - 2, left + 10,
         middle});  // self-crossing
    // The pair -32768, 0 separates the outer outline from the inner one and is counted as a point,
    // giving nine in all.
    add({left, top, right, top, right, bottom, left, bottom, -32768, 0, left + 20, top + 20,
         right - 20, top + 20, right - 20, bottom - 20, left + 20, bottom - 20});  // a hole
    return shapes;
}

// The reference picture. Shapes overlap, so their order decides the final bytes, and the bands
// must keep it.
void DrawOneByOne(const std::vector<Filled>& shapes) {
    for (const Filled& f : shapes) {
        SetDrawColor(f.colour);
        FillPolygon(static_cast<uint16_t>(f.points.size() / 2), f.points.data());
    }
}

TEST_P(PictureBands, FillInBandsSetsTheBytesOfOneFillAfterAnother) {
    if (PhysicalBits < 8) {
        BandFrame frame;
        EXPECT_FALSE(OpenBandFrame(frame)) << "the planar modes draw on one thread";
        return;
    }
    for (const ClipWindow window : {ClipWindow{0, 0, MaxX, MaxY, 1},
                                    ClipWindow{13, 7, int16_t(MaxX - 21), int16_t(MaxY - 30), 1}}) {
        const std::vector<Filled> shapes = BandEdgeShapes(window);
        // The whole frame is cleared before the window is narrowed, because Frame also compares
        // the bytes outside the window. Leftovers of an earlier fill there would count as
        // differences.
        Window = {0, 0, MaxX, MaxY, 1};
        ClearWindow();
        Window = window;
        DrawOneByOne(shapes);
        const std::vector<uint8_t> one = Frame();
        for (int workers : WorkerCounts) {
            Window = {0, 0, MaxX, MaxY, 1};
            ClearWindow();
            Window = window;
            BandFrame frame;
            ASSERT_TRUE(OpenBandFrame(frame));
            FillInBands(frame, workers, shapes.size(), FilledAt, &shapes);
            ExpectSameFrame(one, Frame(),
                            std::to_string(workers) + " workers, window from line " +
                                std::to_string(window.y1));
        }
    }
}

// ---- whole pictures through DrawFilledPicture ----

void Triangle(Point a, Point b, Point c) {
    // Callers give the corners clockwise with y up, so that the untilted view keeps the triangle
    // when culling is on.
    AddTestPolygon({{CornerStart, a}, {CornerVisibleEdge, b}, {CornerVisibleEdge, c}});
}

// Bodies of triangles at a few depths (many ties of all three keys),
// slivers, large polygons across the picture and a quad or two.
void BandScene() {
    for (int b = 0; b < 4; ++b) {
        ASSERT_TRUE(StartBody());
        Bodies[BodyCount].Colour = AnyColour();
        for (int i = 0; i < 150; ++i) {
            const auto x = static_cast<int16_t>(Next(3000) - 1500),
                       y = static_cast<int16_t>(Next(2000) - 1000),
                       z = static_cast<int16_t>(Next(4) * 100);
            const auto s = static_cast<int16_t>(20 + Next(400));
            if (i % 3 == 0)  // a sliver: one or two pixels high
                Triangle({x, y, z}, {x, static_cast<int16_t>(y + 4), z},
                         {static_cast<int16_t>(x + 3 * s), y, z});
            else
                Triangle({x, y, z}, {x, static_cast<int16_t>(y + s), z},
                         {static_cast<int16_t>(x + s), y, static_cast<int16_t>(z + Next(2) * 50)});
        }
    }
    ASSERT_TRUE(StartBody());
    Bodies[BodyCount].Colour = {90, 200, 140};
    AddTestPolygon({{CornerStart, {-1400, -900, 300}},
                    {CornerVisibleEdge, {-1300, 950, 300}},
                    {CornerVisibleEdge, {1450, 900, 300}},
                    {CornerVisibleEdge, {1400, -950, 300}}});
    Triangle({-1500, -1000, 200}, {0, 1000, 200}, {1500, -1000, 200});
}

class PictureBandsScene : public PictureBands {
protected:
    void SetUp() override {
        // The mode is entered and Seed restarted before BandScene draws its numbers, so every mode
        // gets the same scene.
        PictureBands::SetUp();
        ResetRenderState();
        ComputeScreenGeometry();
        SurfaceMode = true;
        BandScene();
    }
    // Clears before drawing, so nothing of the previous picture can hide a missing band, and
    // returns a copy that later drawing leaves unchanged.
    static std::vector<uint8_t> Drawn(int workers) {
        SetDrawWorkers(workers);
        ClearWindow();
        DrawFilledPicture();
        return Frame();
    }
};

TEST_P(PictureBandsScene, EveryWorkerCountDrawsThePictureOfOne) {
    struct View {
        bool culling;
        Matrix turn;
    };
    Matrix tilted = IdentityMatrix;
    RotateX(tilted, DegToRad(20));
    RotateY(tilted, DegToRad(-35));
    // The second view turns the scene and keeps back faces, which changes both the outlines and
    // the set of polygons drawn.
    for (const View& view : {View{true, IdentityMatrix}, View{false, tilted}}) {
        BackFaceCulling = view.culling;
        ViewMatrix = view.turn;
        const std::vector<uint8_t> one = Drawn(1);
        for (int workers : WorkerCounts)
            ExpectSameFrame(
                one, Drawn(workers),
                std::to_string(workers) + " workers, culling " + std::to_string(view.culling));
    }
}

// 320 x 200 at 8 bits takes 64000 bytes and fits a 64 KB bank; 640 x 480 at 8 bits takes 307200
// and crosses several.
const BandMode Modes[] = {
    {"vga", 640, 480, 1},    {"vga", 640, 480, 4},          {"vga", 320, 200, 8},  // one bank
    {"et4000", 640, 480, 8}, {"atiwonxl", 640, 480, 15},    {"vesa", 800, 600, 16},
    {"vesa", 800, 600, 24},  {"speedstar24", 640, 480, 24},
};

// Gives names such as vga_640_1. They must be unique within a suite, and the height is left out,
// so modes differing only in height would clash.
std::string ModeName(const ::testing::TestParamInfo<BandMode>& info) {
    return std::string(info.param.card) + "_" + std::to_string(info.param.width) + "_" +
           std::to_string(info.param.bits);
}

INSTANTIATE_TEST_SUITE_P(Modes, PictureBands, ::testing::ValuesIn(Modes), ModeName);
// Tests of the base fixture are not inherited, so each fixture needs its own instantiation.
INSTANTIATE_TEST_SUITE_P(Modes, PictureBandsScene, ::testing::ValuesIn(Modes), ModeName);

}  // namespace
