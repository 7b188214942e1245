// mtf2svg: the metafile example, malformed lines, and the drawing rasterised against the filled
// picture.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "graphics_mode_fixture.h"
#include "render/filled_picture.h"
#include "render/view_state.h"
#include "render_scene_support.h"
#include "scene/transform.h"
#include "viewer/metafile.h"
#include "viewer_e2e_support.h"

using namespace e2e;

namespace {

// Pixels at least three pixels away from any edge of the viewer's picture (rows
// 0..533 of 800 × 600) must be exactly its colour in the rasterised drawing;
// the anti-aliased edges, and the pixel by which each polygon's outline
// widens it at this scale, are passed over.
void ExpectSamePicture(const ScreenImage& screen, const Image& drawn, int colouredAtLeast) {
    auto viewer = [&](int x, int y) {
        const uint8_t* p = screen.rgb.data() + (static_cast<size_t>(y) * screen.width + x) * 3;
        return Pixel{p[0], p[1], p[2]};
    };
    int compared = 0, differing = 0, coloured = 0;
    for (int y = 3; y <= 530; ++y)
        for (int x = 3; x <= 796; ++x) {
            const Pixel here = viewer(x, y);
            bool inner = true;
            for (int dy = -3; dy <= 3 && inner; ++dy)
                for (int dx = -3; dx <= 3 && inner; ++dx) inner = viewer(x + dx, y + dy) == here;
            if (!inner) continue;
            ++compared;
            coloured += !(here == Pixel{});
            if (!(drawn.At(x, y) == here)) ++differing;
        }
    EXPECT_EQ(differing, 0);
    EXPECT_GT(compared, 350000);
    EXPECT_GT(coloured, colouredAtLeast);
}

class Mtf2Svg : public ViewerTest {
protected:
    void Write(const std::string& name, const std::string& content) {
        std::ofstream(dir / name, std::ios::binary) << content;
    }
    // The SVG of `name` rasterised at the 800 × 600 mode's scale.
    Image Rasterised(const std::string& svg) {
        const std::string png = svg + ".png";
        // The zoom is 800 / 3000: the 3000 × 2000 drawing becomes 800 pixels wide and about 533.3
        // high.
        EXPECT_EQ(
            RunProgram({"rsvg-convert", "-z", "0.26666666", Path(svg), "-o", Path(png)}).exitCode,
            0);
        Image image = Shot(png);
        // An ASSERT macro returns without a value and cannot stand in a function that returns an
        // Image. The checks here therefore go on after a failure, and the callers test the size
        // again before they read pixels.
        EXPECT_EQ(image.width, 800);
        // Only a lower bound, because 533.3 may end up as 533 or 534 rows.
        EXPECT_GE(image.height, 533);
        return image;
    }
    // Each call overwrites `output`, so a message has to be examined before the next conversion.
    int Convert(const std::string& arguments) {
        const ProgramResult run = RunTool("mtf2svg", arguments);
        output = run.out;
        return run.exitCode;
    }
    std::string output;
};

TEST_F(Mtf2Svg, TheTriangleExample) {
    Write("WUERF001.MTF",
          "bb 0 0 2999 1999\r\ntc 200 10 0\r\nfp 3 1500 1000 1600 1000 1500 1100\r\n");
    ASSERT_EQ(Convert("WUERF001.MTF"), 0) << output;
    EXPECT_EQ(ReadText(dir / "WUERF001.svg"),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
              "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"3000\" height=\"2000\" "
              "viewBox=\"0 0 3000 2000\">\n"
              "<rect width=\"3000\" height=\"2000\" fill=\"#000000\"/>\n"
              "<g fill-rule=\"evenodd\" stroke-width=\"7.5\" stroke-linejoin=\"round\">\n"
              "<polygon fill=\"#c80a00\" stroke=\"#c80a00\" "
              "points=\"1500,1000 1600,1000 1500,900\"/>\n"
              "</g>\n</svg>\n");
    // An empty metafile (a wire-frame picture) is the black plane; the target may be named.
    Write("LEER.MTF", "");
    ASSERT_EQ(Convert("LEER.MTF bild.svg"), 0) << output;
    EXPECT_NE(ReadText(dir / "bild.svg").find("stroke-linejoin=\"round\">\n</g>"),
              std::string::npos);
    for (const auto& entry : fs::directory_iterator(dir))
        EXPECT_NE(entry.path().extension(), ".TMP");
}

// Two triangles of one colour sharing a diagonal: rasterised as a browser would,
// the square they make has no seam along the diagonal, at the width the tests
// compare with and at the narrowest the outline is made for; the outline keeps
// to its width (a tenth of a unit for the smallest box).
TEST_F(Mtf2Svg, NeighbouringPolygonsCloseWithoutASeam) {
    Write(
        "NAHT.MTF",
        "tc 40 200 120\r\nfp 3 600 400 2400 400 600 1600\r\nfp 3 2400 400 2400 1600 600 1600\r\n");
    ASSERT_EQ(Convert("NAHT.MTF"), 0) << output;
    for (const char* width : {"600", "800", "1600"}) {
        const std::string png = std::string("naht") + width + ".png";
        ASSERT_EQ(
            RunProgram({"rsvg-convert", "-w", width, Path("NAHT.svg"), "-o", Path(png)}).exitCode,
            0);
        const Image drawn = Shot(png);
        const int w = drawn.width, h = drawn.height;
        int off = 0;
        // inside the square, two pixels from its sides; off by two at most for the rounding of
        // alpha
        for (int y = h / 5 + 2; y < h * 4 / 5 - 2; ++y)
            for (int x = w / 5 + 2; x < w * 4 / 5 - 2; ++x) {
                const Pixel p = drawn.At(x, y);
                if (std::abs(p.r - 40) > 2 || std::abs(p.g - 200) > 2 || std::abs(p.b - 120) > 2)
                    ++off;
            }
        EXPECT_EQ(off, 0) << width;
        EXPECT_EQ(drawn.At(w / 5 - 3, h / 2), Pixel{}) << width;  // the square does not grow
    }
    Write("KLEIN.MTF", "bb 0 0 9 9\r\ntc 1 2 3\r\nfp 1 0 0\r\n");
    ASSERT_EQ(Convert("KLEIN.MTF"), 0) << output;
    EXPECT_NE(ReadText(dir / "KLEIN.svg").find("stroke-width=\"0.1\""), std::string::npos);
}

TEST_F(Mtf2Svg, MalformedLinesNameTheirNumber) {
    const std::pair<std::string, int> cases[] = {
        {"bb 0 0 2999 1999\r\nxx 1 2\r\n", 2},
        {"tc 1 2\r\n", 1},
        {"tc 1 2 256\r\n", 1},
        {"tc -1 2 3\r\n", 1},
        {"tc 1 2 3\r\nfp 2 0 0 1 1 2\r\n", 2},
        {"tc 1 2 3\r\nfp 3 0 0 1 1\r\n", 2},
        {"\r\nfp 0\r\n", 2},
        {"fp 1 0 x\r\n", 1},
        {"fp 1 0 99999999999\r\n", 1},
        {"tc 1 2 3\r\nfp 1 0 0\r\nbb 0 0 2999 1999\r\n", 3},
        {"bb 0 0 2999 1999\r\nbb 0 0 2999 1999\r\n", 2},
        {"bb 0 0 -1 1999\r\n", 1},
        {"tc 1 2 3\r\nfp 1 -5 7\r\npe\r\n", 3},
    };
    for (const auto& [text, line] : cases) {
        Write("X.MTF", text);
        EXPECT_EQ(Convert("X.MTF"), 1) << text;
        EXPECT_NE(output.find("X.MTF, Zeile " + std::to_string(line) + ": fehlerhafter Eintrag"),
                  std::string::npos)
            << text << output;
        // All cases share the target X.svg, so a file left by one refusal would also fail the
        // cases after it.
        EXPECT_FALSE(fs::exists(dir / "X.svg")) << text;
    }
    EXPECT_EQ(Convert(""), 1);
    EXPECT_NE(output.find("Aufruf: mtf2svg BILD.MTF [BILD.SVG]"), std::string::npos);
    EXPECT_EQ(Convert("FEHLT.MTF"), 1);
    EXPECT_NE(output.find("FEHLT.MTF: Datei nicht gefunden"), std::string::npos);
}

TEST_F(Mtf2Svg, ARefusedLineIsShownEscapedAndAnEndlessOneIsNotReadWhole) {
    const struct {
        std::string text;
        std::string message;  // what stderr says
    } cases[] = {
        {"tc 1 2 3\r\nfp 1 0 \x1b[2J\x07\r\n",
         "X.MTF, Zeile 2: fehlerhafter Eintrag \"fp 1 0 \\x1B[2J\\x07\"\n"},
        {"fp \xff\\\r\n", "X.MTF, Zeile 1: fehlerhafter Eintrag \"fp \\xFF\\x5C\"\n"},
        {"xx " + std::string(100, 'y') + "\n",
         "X.MTF, Zeile 1: fehlerhafter Eintrag \"xx " + std::string(77, 'y') + "...\"\n"},
        {"tc 1 2 3\n" + std::string((1u << 20) + 1, '\0'), "X.MTF, Zeile 2: länger als 1 MB\n"},
        {"tc 1 2 3\n" + std::string((1u << 20) + 1, ' ') + "\n",
         "X.MTF, Zeile 2: länger als 1 MB\n"},
    };
    for (const auto& c : cases) {
        Write("X.MTF", c.text);
        EXPECT_EQ(Convert("X.MTF"), 1);
        EXPECT_EQ(output, "mtf2svg: " + c.message);
        EXPECT_FALSE(fs::exists(dir / "X.svg"));
    }
    // a line of just under 1 MB is read
    Write("X.MTF", "tc 1 2 3\n" + std::string((1u << 20) - 1, ' ') + "\n");
    EXPECT_EQ(Convert("X.MTF"), 0) << output;
}

TEST_F(Mtf2Svg, ADeviceAsTheTargetIsWrittenIntoNotReplaced) {
    Write("X.MTF", "tc 1 2 3\r\nfp 1 0 0\r\n");
    EXPECT_EQ(Convert("X.MTF /dev/full"), 1);
    EXPECT_NE(output.find("/dev/full kann nicht geschrieben werden"), std::string::npos) << output;
    EXPECT_TRUE(fs::is_character_file("/dev/full"));
    EXPECT_EQ(Convert("X.MTF /dev/null"), 0) << output;
    EXPECT_TRUE(fs::is_character_file("/dev/null"));
}

// The metafile of a filled picture, written by the metafile's own line writers
// through the renderer's metafile hooks.
std::string metafile;

// The hooks are called without any context of the test, so both writers append to the string at
// namespace level, which the test empties before drawing.
void PictureLine() {
    AppendMetafilePictureLine(metafile);
}

void PolygonLines(Rgb colour, uint16_t count, const int16_t* xy) {
    AppendMetafilePolygonLines(metafile, colour, count, xy);
}

// Overlapping lit polygons of three bodies, turned so that they are shaded differently.
void BuildScene() {
    const Rgb colours[3] = {{255, 200, 40}, {60, 160, 255}, {230, 60, 90}};
    for (int b = 0; b < 3; ++b) {
        ASSERT_TRUE(StartBody());
        // Once StartBody has succeeded, BodyCount is the index of the new body.
        Bodies[BodyCount].Colour = colours[b];
        // For b = 0, 1, 2 this gives z = 0, -400, -800, s = 1500, 1200, 900 and x = -1800, -900,
        // 0. The first polygons then span x from -1800 to 100, -900 to 700 and 0 to 1300, so
        // neighbours overlap.
        const int16_t z = static_cast<int16_t>(-400 * b), s = static_cast<int16_t>(1500 - 300 * b);
        const int16_t x = static_cast<int16_t>(-1800 + 900 * b);
        AddTestPolygon({{CornerStart, {x, static_cast<int16_t>(-s / 2), z}},
                        {CornerVisibleEdge, {x, s, static_cast<int16_t>(z + 300)}},
                        {CornerVisibleEdge, {static_cast<int16_t>(x + s), s, z}},
                        {CornerVisibleEdge,
                         {static_cast<int16_t>(x + s + 400), static_cast<int16_t>(-s), z}}});
        AddTestPolygon(
            {{CornerStart, {static_cast<int16_t>(x - 500), -1200, static_cast<int16_t>(z - 200)}},
             {CornerVisibleEdge,
              {static_cast<int16_t>(x + 200), 900, static_cast<int16_t>(z - 200)}},
             {CornerVisibleEdge,
              {static_cast<int16_t>(x + 900), -1200, static_cast<int16_t>(z - 600)}}});
    }
    // ViewMatrix is global; the test sets it back to IdentityMatrix when the picture is taken.
    RotateY(ViewMatrix, 0.3f);
    RotateX(ViewMatrix, -0.2f);
}

TEST_F(Mtf2Svg, RasterisedDrawingIsTheFilledPicture) {
    ResetRenderState();
    ASSERT_TRUE(EnterPictureMode800x600());
    PictureWindow = {0, 0, 799, 533, 1};
    BuildScene();
    metafile.clear();
    // The hooks are in place before MetafileOpen is set, and are taken out again only after it is
    // cleared. They are global, so one left behind would reach into later tests.
    MetafilePictureHook = PictureLine;
    MetafilePolygonHook = PolygonLines;
    MetafileOpen = true;
    DrawFilledPicture();
    MetafileOpen = false;
    MetafilePictureHook = nullptr;
    MetafilePolygonHook = nullptr;
    ScreenImage screen;
    // The screen has to be copied before the graphics mode is left.
    CaptureScreen(screen);
    LeaveGraphicsMode();
    FreeScene();
    ViewMatrix = IdentityMatrix;
    // One line for the picture and two, colour and polygon, for each of the six polygons: 13
    // lines. A polygon lost on the way would change the count.
    ASSERT_EQ(std::count(metafile.begin(), metafile.end(), '\n'), 1 + 2 * 6) << metafile;

    Write("BILD.MTF", metafile);
    ASSERT_EQ(Convert("BILD.MTF"), 0) << output;
    const Image drawn = Rasterised("BILD.svg");
    // Rasterised has already reported a wrong size; returning here keeps the comparison from
    // reading outside the image.
    if (drawn.width != 800 || drawn.height < 533) return;
    ExpectSamePicture(screen, drawn, 20000);
}

// A metafile the viewer writes while it plays a filled picture, against its screenshot of that
// picture.
TEST_F(Mtf2Svg, ViewersMetafileIsItsPicture) {
    // One filled picture turned 30° and tilted, recorded, then played with metafile output.
    const std::string keys = IntoManual +
                             " \"c\" Left Left Left Left Left Up Up \"s\" Enter \"m\" \"p\" Enter" +
                             ShotKey("before.png") + ShotKey("shown.png") + " wait:100 Esc Esc";
    RunResult run = Run({"wuerfel.3dd", "/d9600", "/f2000"}, keys);
    ASSERT_EQ(run.exitCode, 0) << run.out;
    ASSERT_TRUE(fs::exists(dir / "wuerf001.MTF"));
    ASSERT_EQ(Convert("wuerf001.MTF wuerfel.svg"), 0) << output;
    const Image drawn = Rasterised("wuerfel.svg");
    if (drawn.width != 800 || drawn.height < 533) return;
    const Image shown = Shot("shown.png");
    ScreenImage screen;
    // The screenshot arrives as an Image, while ExpectSamePicture takes a ScreenImage, so size and
    // pixels are carried over.
    screen.width = shown.width;
    screen.height = shown.height;
    screen.rgb = shown.rgb;
    ExpectSamePicture(screen, drawn, 15000);
}

}  // namespace
