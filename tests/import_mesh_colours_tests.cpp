// Body colours of imported models: texture means (PNG, JPEG, embedded, beside the model),
// vertex colour means, the fallback for a texture that cannot be read; TextureMean itself.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "import/mesh_import.h"
#include "import/texture_mean.h"
#include "platform/machine/video.h"
#include "scene/scene_model.h"
#include "scene_test_io.h"
#include "support/jpeg_bytes.h"

namespace {

// Fills the picture row by row and starts the list again when it runs out, so one entry gives a
// plain area of any size. The list must not be empty, as its size is the divisor.
ScreenImage Pixels(int width, int height, const std::vector<Rgb>& pixels) {
    ScreenImage image;
    image.width = width;
    image.height = height;
    for (int i = 0; i < width * height; ++i) {
        const Rgb p = pixels[i % pixels.size()];
        image.rgb.insert(image.rgb.end(), {p.r, p.g, p.b});
    }
    return image;
}

// Binary mode keeps the line-end bytes inside a PNG as they are. A file that cannot be opened
// gives an empty string.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Goes through a scratch file in `dir` that the next call overwrites. The bytes are returned, so
// callers can store them under another name or embed them.
std::string PngBytes(const TempDir& dir, const ScreenImage& image) {
    const std::string path = (dir.path / "scratch.png").string();
    EXPECT_TRUE(WritePng(path, image));
    return ReadFile(path);
}

// Turns three bytes into four digits and pads a short last group with '='. The single byte 0x4D
// becomes v = 0x4D0000, digits 19 and 16, so "TQ==". The casts to uint8_t keep bytes from 0x80 up
// from spreading their sign into v.
std::string Base64(const std::string& bytes) {
    static const char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (size_t i = 0; i < bytes.size(); i += 3) {
        uint32_t v = static_cast<uint8_t>(bytes[i]) << 16;
        if (i + 1 < bytes.size()) v |= static_cast<uint8_t>(bytes[i + 1]) << 8;
        if (i + 2 < bytes.size()) v |= static_cast<uint8_t>(bytes[i + 2]);
        out += digits[v >> 18];
        out += digits[(v >> 12) & 63];
        out += i + 1 < bytes.size() ? digits[(v >> 6) & 63] : '=';
        out += i + 2 < bytes.size() ? digits[v & 63] : '=';
    }
    return out;
}

// A square (two triangles) with texture coordinates, in material "haut".
const std::string SquareObj =
    "mtllib quad.mtl\nv 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nvt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\n"
    "usemtl haut\nf 1/1 2/2 3/3\nf 1/1 3/3 4/4\n";

// A glTF square; `extra` adds to the primitive's attributes, `material` is its material.
std::string SquareGltf(const std::string& extra, const std::string& material,
                       const std::string& buffer, const std::string& more) {
    // The three views must match SquareBuffer: 48 bytes of corners, 12 of indices, 48 of colours,
    // 108 in all. Accessor 2 is always declared but takes effect only when `extra` names it as an
    // attribute. `more` must start with a comma, as it continues the outer object.
    return R"({"asset":{"version":"2.0"},"scene":0,"scenes":[{"nodes":[0]}],"nodes":[{"mesh":0}],
"meshes":[{"primitives":[{"attributes":{"POSITION":0)" +
           extra + R"(},"indices":1,"material":0}]}],"materials":[)" + material +
           R"(],"buffers":[{"byteLength":108,"uri":"data:application/octet-stream;base64,)" +
           Base64(buffer) + R"("}],"bufferViews":[{"buffer":0,"byteOffset":0,"byteLength":48},
{"buffer":0,"byteOffset":48,"byteLength":12},{"buffer":0,"byteOffset":60,"byteLength":48}],
"accessors":[{"bufferView":0,"componentType":5126,"count":4,"type":"VEC3","min":[0,0,0],"max":[1,1,0]},
{"bufferView":1,"componentType":5123,"count":6,"type":"SCALAR"},
{"bufferView":2,"componentType":5126,"count":4,"type":"VEC3"}])" +
           more + "}";
}

// Corners, indices, then a VEC3 per corner (vertex colours where the file names them).
std::string SquareBuffer(const float colours[4][3]) {
    std::string data;
    const float corners[4][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    data.append(reinterpret_cast<const char*>(corners), sizeof corners);
    const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
    data.append(reinterpret_cast<const char*>(indices), sizeof indices);
    // `colours` is a pointer here, so sizeof would give the pointer's size; 48 is 4 corners × 3
    // floats × 4 bytes.
    data.append(reinterpret_cast<const char*>(colours), 48);
    return data;
}

// The scene is global, so it is emptied before and after each test.
class ImportColours : public ::testing::Test {
protected:
    void SetUp() override {
        RecordingIo::Install();
        FreeScene();
    }
    void TearDown() override { FreeScene(); }
    // Imports `name` and returns body 1's colour; the stderr lines in `notes`.
    Rgb Import(const std::string& name, const std::string& content) {
        std::string path = dir.Write(name, content);
        ::testing::internal::CaptureStderr();
        // The result is kept until the capture has ended, so that a failed check does not print
        // into `notes`.
        const bool read = ImportMesh(path);
        notes = ::testing::internal::GetCapturedStderr();
        EXPECT_TRUE(read) << name;
        // A failed import does not stop here, since ASSERT cannot be used in a function that
        // returns a value. Without a body the result is black.
        return BodyCount >= 1 ? Bodies[1].Colour : Rgb{};
    }
    TempDir dir;
    std::string notes;
};

// Red and black halves: red 0.5 in linear light, 188 in sRGB.
const std::vector<Rgb> RedAndBlack = {{255, 0, 0}, {255, 0, 0}, {0, 0, 0}, {0, 0, 0}};

// Kd scales the finished sRGB mean, not the linear one: 188 × 0.5 = 94.
TEST_F(ImportColours, ObjTextureMeanTimesTheMaterialColour) {
    const std::string png = PngBytes(dir, Pixels(2, 2, RedAndBlack));
    dir.Write("Tex/Haut.png", png);
    const struct {
        const char* mtl;
        Rgb colour;
    } cases[] = {
        {"newmtl haut\nKd 1 1 1\nmap_Kd tex/haut.png\n", {188, 0, 0}},  // name matched in any case
        {"newmtl haut\nKd 0.5 1 1\nmap_Kd Tex/Haut.png\n", {94, 0, 0}},
        {"newmtl haut\nKd 1 1 1\nmap_Kd Tex\\Haut.png\n", {188, 0, 0}},
    };
    for (const auto& c : cases) {
        dir.Write("quad.mtl", c.mtl);
        EXPECT_EQ(Import("quad.obj", SquareObj), c.colour) << c.mtl;
        // No message means that the texture was found and read, also under the differently written
        // name.
        EXPECT_EQ(notes, "") << c.mtl;
    }
}

TEST_F(ImportColours, JpegTexture) {
    // One plain colour keeps the JPEG loss small, but the result may still be off by a step or
    // two, hence the tolerance.
    dir.Write("haut.jpg", JpegBytes(Pixels(16, 16, {{200, 100, 50}}), 95));
    dir.Write("quad.mtl", "newmtl haut\nKd 1 1 1\nmap_Kd haut.jpg\n");
    const Rgb colour = Import("quad.obj", SquareObj);
    EXPECT_NEAR(colour.r, 200, 2);
    EXPECT_NEAR(colour.g, 100, 2);
    EXPECT_NEAR(colour.b, 50, 2);
}

TEST_F(ImportColours, EmbeddedGltfTextureTimesTheBaseColourFactor) {
    // Fills the third view, which no attribute names in this test.
    const float unused[4][3] = {};
    const std::string png = PngBytes(dir, Pixels(2, 2, RedAndBlack));
    const std::string images =
        R"(,"textures":[{"source":0}],"images":[{"uri":"data:image/png;base64,)" + Base64(png) +
        R"("}])";
    const struct {
        const char* factor;
        Rgb colour;
    } cases[] = {{"[1,1,1,1]", {188, 0, 0}}, {"[0.5,1,1,1]", {94, 0, 0}}};
    for (const auto& c : cases) {
        const std::string material = std::string(R"({"pbrMetallicRoughness":{"baseColorFactor":)") +
                                     c.factor + R"(,"baseColorTexture":{"index":0}}})";
        EXPECT_EQ(Import("haut.gltf", SquareGltf("", material, SquareBuffer(unused), images)),
                  c.colour)
            << c.factor;
    }
}

// Each channel is 1 at two of the four vertices: 0.5 × 255 = 127.5, rounded to 128, with no
// linear-light step, which would give 188. Each vertex counts once; over the six triangle corners
// green would be 2/6, or 85. The black base colour shows that the factor does not darken the
// vertex colours.
TEST_F(ImportColours, GltfVertexColourMean) {
    const float colours[4][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 1}};
    const std::string material = R"({"pbrMetallicRoughness":{"baseColorFactor":[0,0,0,1]}})";
    EXPECT_EQ(
        Import("farben.gltf", SquareGltf(R"(,"COLOR_0":2)", material, SquareBuffer(colours), "")),
        (Rgb{128, 128, 128}));
}

TEST_F(ImportColours, ATextureThatCannotBeReadLeavesTheMaterialColour) {
    // The right signature with no valid data behind it reaches the PNG decoder and fails there;
    // fehlt.png is never written.
    dir.Write("kaputt.png", "\x89PNG\r\n\x1a\nnot really");
    const char* cases[] = {"kaputt.png", "fehlt.png"};
    for (const char* texture : cases) {
        // Two materials name the texture: one line.
        dir.Write("quad.mtl", std::string("newmtl haut\nKd 0.2 0.4 0.6\nmap_Kd ") + texture +
                                  "\nnewmtl fell\nmap_Kd " + texture + "\n");
        // The added face puts "fell" to use, so both materials ask for the texture. Body 1 keeps
        // Kd × 255: 51, 102, 153.
        EXPECT_EQ(Import("quad.obj", SquareObj + "usemtl fell\nf 1 2 4\n"), (Rgb{51, 102, 153}))
            << texture;
        EXPECT_NE(notes.find("Textur nicht lesbar, Farbe des Materials genommen: " +
                             (dir.path / texture).string()),
                  std::string::npos)
            << notes;
        EXPECT_EQ(std::count(notes.begin(), notes.end(), '\n'), 1) << notes;
    }
}

// With one pixel in three lit, a channel's linear mean is 1/3, which is 156 in sRGB; a plain mean
// would give 85.
TEST(TextureMean, InLinearLight) {
    TempDir dir;
    const struct {
        int width, height;
        std::vector<Rgb> pixels;
        Rgb mean;
    } cases[] = {
        {1, 1, {{10, 20, 30}}, {10, 20, 30}},
        {2, 1, {{255, 255, 255}, {0, 0, 0}}, {188, 188, 188}},
        {3, 1, {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}}, {156, 156, 156}},
        {301, 7, {{0, 128, 255}}, {0, 128, 255}},  // rows longer than any batch
    };
    for (const auto& c : cases) {
        const std::string png = PngBytes(dir, Pixels(c.width, c.height, c.pixels));
        Rgb mean;
        ASSERT_TRUE(TextureMean(reinterpret_cast<const uint8_t*>(png.data()), png.size(), mean));
        EXPECT_EQ(mean, c.mean) << c.width << "x" << c.height;
    }
    // Two texels of four bytes: blue is 255 and 0, so its mean is 188. The fourth byte, 9, does
    // not affect the result.
    const uint8_t texels[8] = {255, 0, 0, 9, 0, 0, 0, 9};  // blue first
    Rgb mean;
    ASSERT_TRUE(RawTextureMean(texels, 2, mean));
    EXPECT_EQ(mean, (Rgb{0, 0, 188}));
    // Starts as a JPEG does, so it is the decoding that must fail; the GIF signature below stands
    // for a format that is not read.
    const std::string garbage = "\xFF\xD8\xFF garbage";
    EXPECT_FALSE(
        TextureMean(reinterpret_cast<const uint8_t*>(garbage.data()), garbage.size(), mean));
    EXPECT_FALSE(TextureMean(reinterpret_cast<const uint8_t*>("GIF89a"), 6, mean));
}

}  // namespace
