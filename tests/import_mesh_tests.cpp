// ImportMesh: small meshes of several formats into the scene model, the reader's messages,
// the errors, and the ".3DD" written of the model reading back to the same model.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "import/mesh_import.h"
#include "import/scene_writer.h"
#include "import_axis_models.h"
#include "platform/dos/heap.h"
#include "render/filled_picture.h"
#include "render/lighting.h"
#include "render/view_state.h"
#include "scene/scene_model.h"
#include "scene/scene_reader.h"
#include "scene_test_io.h"
#include "scene_walk_support.h"

namespace {

// OBJ counts vertices from 1. The quad 5 6 7 8 is the face at z = +1, counter-clockwise seen from
// outside. The colour comes from cube.mtl, which tests write into the same directory before
// importing.
const std::string CubeObj =
    "mtllib cube.mtl\n"
    "o Cube\n"
    "v -1 -1 -1\nv 1 -1 -1\nv 1 1 -1\nv -1 1 -1\nv -1 -1 1\nv 1 -1 1\nv 1 1 1\nv -1 1 1\n"
    "usemtl blau\n"
    "f 5 6 7 8\nf 2 1 4 3\nf 1 5 8 4\nf 6 2 3 7\nf 8 7 3 4\nf 1 2 6 5\n";
// The parts of Kd times 255 give the body colour expected below: 51, 102, 153.
const std::string CubeMtl = "newmtl blau\nKd 0.2 0.4 0.6\n";

// Two triangles sharing a diagonal fill a 2 × 1 rectangle: six corners in the file, four different
// points.
const std::string AsciiStl =
    "solid t\n"
    "facet normal 0 0 1\n outer loop\n  vertex 0 0 0\n  vertex 2 0 0\n  vertex 0 1 0\n "
    "endloop\nendfacet\n"
    "facet normal 0 0 1\n outer loop\n  vertex 2 0 0\n  vertex 2 1 0\n  vertex 0 1 0\n "
    "endloop\nendfacet\n"
    "endsolid t\n";

// Binary STL of the triangles given (nine floats each).
std::string BinaryStl(const std::vector<std::vector<float>>& triangles) {
    // A binary STL opens with 80 header bytes, whose content does not matter here, then the 4-byte
    // triangle count.
    std::string data(80, '\0');
    const uint32_t count = static_cast<uint32_t>(triangles.size());
    // The count and floats are copied in the machine's own byte order; STL is little-endian, so
    // this relies on a little-endian machine.
    data.append(reinterpret_cast<const char*>(&count), 4);
    // Each record takes 12 + 36 + 2 = 50 bytes. The 36 are read straight from the vector, so it
    // must hold at least nine floats.
    for (const auto& t : triangles) {
        const float normal[3] = {0, 0, 1};
        data.append(reinterpret_cast<const char*>(normal), 12);
        data.append(reinterpret_cast<const char*>(t.data()), 36);
        data.append(2, '\0');
    }
    return data;
}

// A wavy grid of columns × rows quads, two triangles each, every triangle
// with its own corners as binary STL keeps them: rows longer than the window.
std::string GridStl(int columns, int rows) {
    // Each quad is split along its diagonal from (c, r) to (c + 1, r + 1). A grid of 300 × 20
    // quads gives 12000 triangles.
    std::vector<std::vector<float>> triangles;
    auto corner = [](int c, int r) {
        return std::vector<float>{static_cast<float>(c), static_cast<float>(r),
                                  static_cast<float>(std::sin(c * 0.3) * std::cos(r * 0.2) * 3.0)};
    };
    // The first corner is taken by value because the other two are appended to it, giving the nine
    // floats BinaryStl needs.
    auto triangle = [&](std::vector<float> a, const std::vector<float>& b,
                        const std::vector<float>& c) {
        a.insert(a.end(), b.begin(), b.end());
        a.insert(a.end(), c.begin(), c.end());
        triangles.push_back(a);
    };
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            triangle(corner(c, r), corner(c + 1, r), corner(c + 1, r + 1));
            triangle(corner(c, r), corner(c + 1, r + 1), corner(c, r + 1));
        }
    return BinaryStl(triangles);
}

// Faces in the z = 0 plane, all turning counter-clockwise in the file: a
// square, a quad with a repeated corner, two with no area, a pentagon whose
// reversed order starts with three corners in a line, and an L whose reversed
// order starts with its inner (reflex) corner in the middle. The box is
// 16 × 12 and flat: the height binds, so one unit of the file is
// 900 · 7600 / (6 · 2000) = 570 scene units around (8, 6).
const std::string PlaneOff =
    "OFF\n17 6 0\n"
    "0 0 0\n4 0 0\n4 4 0\n0 4 0\n"                        // 0-3 square
    "8 0 0\n12 0 0\n"                                     // 4, 5
    "0 8 0\n4 8 0\n8 8 0\n8 4 0\n0 4 0\n"                 // 6-10 pentagon
    "12 4 0\n16 4 0\n16 12 0\n14 12 0\n14 6 0\n12 6 0\n"  // 11-16 L
    "4 0 1 2 3\n"
    "4 4 5 2 2\n"
    "4 0 1 1 0\n"
    "4 0 1 4 5\n"
    "5 10 9 8 7 6\n"
    "6 11 12 13 14 15 16\n";

// One OBJ object (a triangle) per mesh.
std::string ManyObjects(int count) {
    std::string text;
    for (int i = 0; i < count; ++i) {
        text += "o m" + std::to_string(i) + "\n";
        text += "v " + std::to_string(i) + " 0 0\nv " + std::to_string(i) + " 1 0\nv " +
                std::to_string(i + 1) + " 0 0\n";
        // OBJ vertex numbers start at 1 and run on through the whole file, not per object: the
        // third object, i = 2, uses vertices 7, 8 and 9.
        const int v = 3 * i + 1;
        text += "f " + std::to_string(v) + " " + std::to_string(v + 1) + " " +
                std::to_string(v + 2) + "\n";
    }
    return text;
}

// A glTF of one square mesh (material "blau") placed twice, the second 2 units to the right.
const std::string TwoSquaresGltf =
    R"({"asset":{"version":"2.0"},"scene":0,"scenes":[{"nodes":[0,1]}],
"nodes":[{"mesh":0},{"mesh":0,"translation":[2,0,0]}],
"meshes":[{"primitives":[{"attributes":{"POSITION":0},"indices":1,"material":0}]}],
"materials":[{"name":"blau","pbrMetallicRoughness":{"baseColorFactor":[0,0,1,1]}}],
"buffers":[{"byteLength":60,"uri":"data:application/octet-stream;base64,AAAAAAAAAAAAAAAAAACAPwAAAAAAAAAAAACAPwAAgD8AAAAAAAAAAAAAgD8AAAAAAAABAAIAAAACAAMA"}],
"bufferViews":[{"buffer":0,"byteOffset":0,"byteLength":48},{"buffer":0,"byteOffset":48,"byteLength":12}],
"accessors":[{"bufferView":0,"componentType":5126,"count":4,"type":"VEC3","min":[0,0,0],"max":[1,1,0]},
{"bufferView":1,"componentType":5123,"count":6,"type":"SCALAR"}]})";

// Everything of the model that reading must reproduce.
struct Snapshot {
    // Holds the counts but not the start indices into the shared corner and point storage, so two
    // models compare equal wherever their data lies there.
    struct BodyData {
        Matrix matrix;
        Point offset;
        Rgb colour;
        int32_t polygons, corners, points;
        friend bool operator==(const BodyData&, const BodyData&) = default;
    };
    std::vector<BodyData> bodies;
    std::vector<std::pair<uint8_t, uint32_t>> corners;  // kind, point index within the body
    std::vector<Point> points;                          // Local, World of each point
    uint16_t totalPolygons = 0;
    friend bool operator==(const Snapshot&, const Snapshot&) = default;
};

// Copies everything by value, so the result stays valid after the scene is freed or replaced.
// Bodies are numbered from 1.
Snapshot TakeSnapshot() {
    Snapshot s;
    s.totalPolygons = TotalPolygons;
    for (uint16_t n = 1; n <= BodyCount; ++n) {
        const Body& b = Bodies[n];
        s.bodies.push_back(
            {b.Matrix, b.Offset, b.Colour, b.PolygonCount, b.CornerCount, b.PointCount});
        for (int32_t i = 0; i < b.CornerCount; ++i) {
            const Corner& c = CornerAt(b.Corners + i);
            // The vertex index is taken relative to the body's first point, for the same
            // independence from where the points are stored.
            s.corners.emplace_back(c.Kind, c.Vertex - b.Points);
        }
        for (int32_t i = 0; i < b.PointCount; ++i) {
            s.points.push_back(PointAt(b.Points + i).Local);
            s.points.push_back(PointAt(b.Points + i).World);
        }
    }
    return s;
}

// The corners of polygon `index` (0-based, all bodies) as body-local points.
std::vector<Point> Polygon(int index) {
    // Starts at -1 so that the first CornerStart makes it 0. Corners are collected while the count
    // equals index, and the next start ends the search; an index past the last polygon gives an
    // empty vector.
    int seen = -1;
    std::vector<Point> out;
    for (uint16_t n = 1; n <= BodyCount; ++n) {
        const Body& b = Bodies[n];
        for (int32_t i = 0; i < b.CornerCount; ++i) {
            const Corner& c = CornerAt(b.Corners + i);
            if ((c.Kind & CornerKindMask) == CornerStart) ++seen;
            if (seen == index) out.push_back(PointAt(c.Vertex).Local);
            if (seen > index) return out;
        }
    }
    return out;
}

// Opened as binary so that no line ends are converted and the comparison is of the true bytes.
std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Twice the signed area of the triangle a, b, c: positive for counter-clockwise with y upwards,
// negative for clockwise, 0 for corners in a line. Coordinates are 16-bit, so a difference can
// reach 65535 and a product can exceed 32 bits.
int64_t CrossZ(const Point& a, const Point& b, const Point& c) {
    return static_cast<int64_t>(b.x - a.x) * (c.y - a.y) -
           static_cast<int64_t>(b.y - a.y) * (c.x - a.x);
}

// Gives each test an empty scene, a fresh record of the messages and its own directory for the
// files it writes. The scene is global state, hence the freeing on both sides of a test.
class ImportMeshTest : public ::testing::Test {
protected:
    void SetUp() override {
        RecordingIo::Install();
        FreeScene();
        // With DirectStart set the import remark is not shown, so the message tests depend on its
        // being off.
        DirectStart = false;
    }
    void TearDown() override {
        FreeScene();
        // Lifts a heap limit, so that none carries over into the next test.
        SetHeapLimit(SIZE_MAX);
    }
    // The path is kept in the member because ImportMesh takes it by reference and may change it;
    // tests read it afterwards.
    bool Import(const std::string& name, const std::string& content) {
        path = dir.Write(name, content);
        return ImportMesh(path);
    }
    TempDir dir;
    std::string path;
};

TEST_F(ImportMeshTest, CubeWithMaterial) {
    dir.Write("cube.mtl", CubeMtl);
    ASSERT_TRUE(Import("cube.obj", CubeObj));
    ASSERT_EQ(BodyCount, 1);
    const Body& b = Bodies[1];
    EXPECT_EQ(b.PolygonCount, 6);
    EXPECT_EQ(b.CornerCount, 24);
    EXPECT_EQ(b.PointCount, 8);
    EXPECT_EQ(TotalPolygons, 6);
    EXPECT_EQ(b.Colour, (Rgb{51, 102, 153}));
    EXPECT_EQ(b.Matrix, IdentityMatrix);
    EXPECT_EQ(b.Offset, ZeroPoint);
    // Framed: the near face spans 90 % of the picture's height, 1800 of 2000
    // units: s · 2000 / (7600 - s) = 900 at s = 6840000 / 2900 = 2358.62.
    for (int32_t i = 0; i < b.PointCount; ++i) {
        const Point p = PointAt(b.Points + i).Local;
        EXPECT_EQ(std::abs(p.x), 2359);
        EXPECT_EQ(std::abs(p.y), 2359);
        EXPECT_EQ(std::abs(p.z), 2359);
        EXPECT_EQ(PointAt(b.Points + i).World, p);
    }
    for (int32_t i = 0; i < b.CornerCount; ++i) {
        const uint8_t kind = CornerAt(b.Corners + i).Kind;
        EXPECT_EQ(kind & CornerKindMask, i % 4 == 0 ? CornerStart : CornerVisibleEdge);
        EXPECT_EQ((kind & CornerLast) != 0, i % 4 == 3);
    }
    // The file's front face (z = +1) faces the viewer at z = -2359; its back face turns away.
    ViewDistance = 9600;
    for (int f = 0; f < 6; ++f) {
        const std::vector<Point> face = Polygon(f);
        ASSERT_EQ(face.size(), 4u);
        if (face[0].z == face[1].z && face[1].z == face[2].z) {
            EXPECT_EQ(FacesAway(face[0], face[1], face[2]), face[0].z > 0) << "face " << f;
        }
    }
}

TEST_F(ImportMeshTest, ShowsTheReadersMessages) {
    dir.Write("cube.mtl", CubeMtl);
    ASSERT_TRUE(Import("cube.obj", CubeObj));
    const auto& l = RecordingIo::lines;
    ASSERT_EQ(l.size(), 10u);
    EXPECT_EQ(l[0], "");
    EXPECT_EQ(l[1], path + " wird gelesen...   0%");
    EXPECT_EQ(l[2].rfind("Verfügbarer Speicher: ", 0), 0u);
    EXPECT_EQ(l[3], " Importiert aus cube.obj (1 Netz, Faktor 2358.62)");
    EXPECT_EQ(l[4], "Körper: 1, Polygone: 6");
    EXPECT_EQ(l[5], "");
    EXPECT_EQ(l[6], "Punkte: 24");
    EXPECT_EQ(l[7], "Davon paarweise verschieden: 8");
    EXPECT_EQ(l[8].rfind("Noch verfügbarer Speicher: ", 0), 0u);
    EXPECT_EQ(l[9], "");
    ASSERT_FALSE(RecordingIo::drawn.empty());
    EXPECT_EQ(RecordingIo::drawn.back(), "100");
    EXPECT_EQ(ImportRemarks,
              std::vector<std::string>{"Importiert aus cube.obj (1 Netz, Faktor 2358.62)"});

    FreeScene();
    RecordingIo::Install();
    DirectStart = true;
    ASSERT_TRUE(ImportMesh(path));
    EXPECT_FALSE(RecordingIo::HasLine(" Importiert aus cube.obj (1 Netz, Faktor 2358.62)"));
    DirectStart = false;
}

TEST_F(ImportMeshTest, StlAsciiAndBinary) {
    ASSERT_TRUE(Import("a.stl", AsciiStl));
    ASSERT_EQ(BodyCount, 1);
    EXPECT_EQ(Bodies[1].PolygonCount, 2);
    EXPECT_EQ(Bodies[1].CornerCount, 6);
    EXPECT_EQ(Bodies[1].PointCount, 4);
    EXPECT_EQ(Bodies[1].Colour, MeshDefaultColour);
    // A flat 2 × 1 box: the width binds, 90 % of 3000 units at s = 1350 · 7600 / 2000 = 5130.
    const std::vector<Point> first = Polygon(0);
    EXPECT_EQ(first, (std::vector<Point>{{-5130, 2565, 0}, {5130, -2565, 0}, {-5130, -2565, 0}}));

    // The second triangle has two equal corners: dropped.
    FreeScene();
    ASSERT_TRUE(
        Import("b.stl", BinaryStl({{0, 0, 0, 2, 0, 0, 0, 1, 0}, {0, 0, 0, 0, 0, 0, 0, 1, 0}})));
    ASSERT_EQ(BodyCount, 1);
    EXPECT_EQ(Bodies[1].PolygonCount, 1);
    EXPECT_EQ(Polygon(0), first);
    EXPECT_EQ(Bodies[1].Colour, MeshDefaultColour);
}

TEST_F(ImportMeshTest, OffFacesOfAnyCornerCount) {
    ASSERT_TRUE(Import("plane.off", PlaneOff));
    ASSERT_EQ(BodyCount, 1);
    ASSERT_EQ(Bodies[1].PolygonCount, 4);  // the two faces without area are dropped
    EXPECT_EQ(Polygon(0).size(), 4u);
    EXPECT_EQ(Polygon(1).size(), 3u);  // the repeated corner merged
    const std::vector<Point> pentagon = Polygon(2), ell = Polygon(3);
    ASSERT_EQ(pentagon.size(), 5u);
    // Every face turns clockwise (a front face), and so do its first three corners.
    for (int f = 0; f < 4; ++f) {
        const std::vector<Point> face = Polygon(f);
        int64_t area = 0;
        for (size_t i = 0; i < face.size(); ++i)
            area += static_cast<int64_t>(face[i].x) * face[(i + 1) % face.size()].y -
                    static_cast<int64_t>(face[(i + 1) % face.size()].x) * face[i].y;
        EXPECT_LT(area, 0) << "face " << f;
        EXPECT_LT(CrossZ(face[0], face[1], face[2]), 0) << "face " << f;
    }
    // Reversed and rotated to the first corner whose triple turns as the face does.
    EXPECT_EQ(
        pentagon,
        (std::vector<Point>{
            {-2280, 1140, 0}, {0, 1140, 0}, {0, -1140, 0}, {-4560, -1140, 0}, {-4560, 1140, 0}}));
    EXPECT_EQ(ell.size(), 6u);
    EXPECT_EQ(ell, (std::vector<Point>{{3420, 0, 0},
                                       {3420, 3420, 0},
                                       {4560, 3420, 0},
                                       {4560, -1140, 0},
                                       {2280, -1140, 0},
                                       {2280, 0, 0}}));
}

TEST_F(ImportMeshTest, GltfNodesPlaceTheMeshTwice) {
    ASSERT_TRUE(Import("two.gltf", TwoSquaresGltf));
    ASSERT_EQ(BodyCount, 2);
    for (uint16_t n = 1; n <= 2; ++n) {
        EXPECT_EQ(Bodies[n].Colour, (Rgb{0, 0, 255}));
        EXPECT_EQ(Bodies[n].PolygonCount, 2);
    }
    int16_t low = INT16_MAX, high = INT16_MIN;
    for (int32_t i = 0; i < Bodies[2].PointCount; ++i) {
        low = std::min(low, PointAt(Bodies[2].Points + i).Local.x);
        high = std::max(high, PointAt(Bodies[2].Points + i).Local.x);
    }
    // A flat 3 × 1 box: the width binds at s = 1350 · 7600 / 3000 = 3420; the
    // second square spans x 2..3 → 1710..5130.
    EXPECT_EQ(low, 1710);
    EXPECT_EQ(high, 5130);
}

TEST_F(ImportMeshTest, MoreThan99MeshesJoinByMaterial) {
    // 150 triangles, one object each, in materials m0, m1, m2 by turns.
    std::string mtl, obj = "mtllib many.mtl\n" + ManyObjects(150);
    for (int m = 0; m < 3; ++m)
        mtl += "newmtl m" + std::to_string(m) + "\nKd 0." + std::to_string(2 * m + 2) + " 0 0\n";
    dir.Write("many.mtl", mtl);
    std::string withMaterials;
    for (size_t at = 0, i = 0; at < obj.size();) {
        const size_t end = obj.find('\n', at) + 1;
        const std::string line = obj.substr(at, end - at);
        withMaterials += line;
        if (line.rfind("o m", 0) == 0) withMaterials += "usemtl m" + std::to_string(i++ % 3) + "\n";
        at = end;
    }
    ::testing::internal::CaptureStderr();
    ASSERT_TRUE(Import("many.obj", withMaterials));
    const std::string notes = ::testing::internal::GetCapturedStderr();
    ASSERT_EQ(BodyCount, 3);
    for (uint16_t n = 1; n <= 3; ++n) {
        EXPECT_EQ(Bodies[n].PolygonCount, 50);
        EXPECT_EQ(Bodies[n].Colour, (Rgb{static_cast<uint8_t>(51 * n), 0, 0}));
    }
    EXPECT_TRUE(RecordingIo::HasLine(" Mehr als 99 Netze: 150 Netze bilden 3 Körper."));
    EXPECT_NE(notes.find("many.obj: Mehr als 99 Netze: 150 Netze bilden 3 Körper."),
              std::string::npos)
        << notes;
    // Body 1 holds meshes 1, 4, 7, ... in file order: each polygon three mesh steps to the right.
    auto left = [](const std::vector<Point>& face) {
        int16_t x = INT16_MAX;
        for (const Point& p : face) x = std::min(x, p.x);
        return x;
    };
    const int step = left(Polygon(1)) - left(Polygon(0));
    EXPECT_GT(step, 0);
    for (int k = 1; k < 50; ++k) EXPECT_NEAR(left(Polygon(k)) - left(Polygon(k - 1)), step, 1) << k;
}

// The mean of a body's points (body-local, as read).
std::array<double, 3> Centre(const Body& body) {
    std::array<double, 3> sum{};
    for (int32_t i = 0; i < body.PointCount; ++i) {
        const Point p = PointAt(body.Points + i).Local;
        sum[0] += p.x, sum[1] += p.y, sum[2] += p.z;
    }
    for (double& v : sum) v /= std::max(1, body.PointCount);
    return sum;
}

// The axis model in each format: +x to the right, the file's up axis up on the
// screen (y), y-up files' +z towards the viewer, z-up files' +y away from it.
TEST_F(ImportMeshTest, ZUpFormatsStandUpright) {
    struct Case {
        const char* name;
        std::string content;
        bool zUp;
    } cases[] = {
        {"achsen.obj", axis_model::Obj(), false},
        {"achsen.gltf", axis_model::Gltf(), false},
        {"achsen.3ds", axis_model::ThreeDs(), true},
        {"achsen.dae", axis_model::Collada("Z_UP"), true},
        {"achsen_y.dae", axis_model::Collada("Y_UP"), false},
        {"achsen.fbx", axis_model::Fbx(2), true},
        {"achsen_y.fbx", axis_model::Fbx(1), false},
    };
    dir.Write("achsen.mtl", axis_model::Mtl());
    dir.Write("achsen.bin", axis_model::GltfBuffer());
    for (const Case& c : cases) {
        FreeScene();
        ASSERT_TRUE(Import(c.name, c.content)) << c.name;
        ASSERT_EQ(BodyCount, 3) << c.name;
        std::array<double, 3> red{}, green{}, blue{};
        int found = 0;
        for (uint16_t n = 1; n <= 3; ++n) {
            const Rgb colour = Bodies[n].Colour;
            if (colour == Rgb{255, 0, 0}) red = Centre(Bodies[n]), found |= 1;
            if (colour == Rgb{0, 255, 0}) green = Centre(Bodies[n]), found |= 2;
            if (colour == Rgb{0, 0, 255}) blue = Centre(Bodies[n]), found |= 4;
        }
        ASSERT_EQ(found, 7) << c.name << ": the three colours";
        const auto& up = c.zUp ? blue : green;
        const auto& other = c.zUp ? green : blue;
        EXPECT_GT(red[0], up[0] + 1000) << c.name;
        EXPECT_GT(red[0], other[0] + 1000) << c.name;
        EXPECT_GT(up[1], red[1] + 1000) << c.name << ": up";
        EXPECT_GT(up[1], other[1] + 1000) << c.name << ": up";
        if (c.zUp)
            EXPECT_GT(other[2], red[2] + 1000) << c.name << ": +y goes away";
        else
            EXPECT_LT(other[2], red[2] - 1000) << c.name << ": +z comes near";
    }
}

// A file read in several pieces shows its percentage while it is read
// (up to 90), then while the bodies are built, always rising, to 100.
TEST_F(ImportMeshTest, ThePercentageRisesWhileTheFileIsRead) {
    std::string obj;
    constexpr int Side = 250;  // 62,500 quads: below the 16-bit count of the percentage
    for (int r = 0; r <= Side; ++r)
        for (int c = 0; c <= Side; ++c)
            obj += "v " + std::to_string(c) + " " + std::to_string(r) + " " +
                   std::to_string((c * r) % 7) + "\n";
    for (int r = 0; r < Side; ++r)
        for (int c = 0; c < Side; ++c) {
            const int a = r * (Side + 1) + c + 1, b = a + Side + 1;
            obj += "f " + std::to_string(a) + " " + std::to_string(a + 1) + " " +
                   std::to_string(b + 1) + " " + std::to_string(b) + "\n";
        }
    ASSERT_GT(obj.size(), 2u << 20);  // more than two pieces of the reader
    ASSERT_TRUE(Import("gitter.obj", obj));
    std::vector<int> shown;
    for (const std::string& text : RecordingIo::drawn) shown.push_back(std::stoi(text));
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back(), 100);
    EXPECT_TRUE(std::is_sorted(shown.begin(), shown.end())) << ::testing::PrintToString(shown);
    EXPECT_EQ(std::adjacent_find(shown.begin(), shown.end()), shown.end());
    const int whileRead = static_cast<int>(
        std::count_if(shown.begin(), shown.end(), [](int p) { return p > 0 && p < 90; }));
    EXPECT_GE(whileRead, 2) << ::testing::PrintToString(shown);
}

TEST_F(ImportMeshTest, RefusedFilesEndWithAMessage) {
    struct Case {
        const char* name;
        std::string content;
        const char* message;
    } cases[] = {
        {"kaputt.stl", "garbage\x01\x02", "kein lesbares 3D-Modell"},
        {"leer.obj", "", "kein lesbares 3D-Modell"},
        {"punkte.obj", "v 0 0 0\nv 1 1 1\n", "keine Polygone im Modell"},
        {"flach.obj", "v 0 0 0\nv 1 0 0\nv 2 0 0\nf 1 2 3\n", "keine Polygone im Modell"},
        {"nan.obj", "v nan 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n", "ungültige Eckpunkte"},
    };
    // Two cases have readable vertices but no polygon left: one has no faces at all, the other a
    // triangle whose corners lie in a line.
    for (const Case& c : cases) {
        const std::string file = dir.Write(c.name, c.content);
        // ImportMesh ends the program here, so it runs in a child process and the message is
        // matched on its error output. The brackets are escaped because the expected text is a
        // regular expression.
        EXPECT_EXIT(
            {
                std::string name = file;
                ImportMesh(name);
            },
            ::testing::ExitedWithCode(1), "\\[Fehler in Datei " + file + ": " + c.message + "\\]")
            << c.name;
    }
}

TEST_F(ImportMeshTest, RunningOutOfMemoryEndsWithAMessage) {
    // The file is written before the limit is set. The limit, 16 KB above what is in use, is set
    // inside the child process, so the parent's heap is not restricted.
    const std::string file = dir.Write("many.obj", ManyObjects(3000));
    EXPECT_EXIT(
        {
            SetHeapLimit(HeapInUse() + 16 * 1024);
            std::string name = file;
            ImportMesh(name);
        },
        ::testing::ExitedWithCode(1), "\\[Nicht genügend Speicher\\]");
}

TEST_F(ImportMeshTest, MissingFileOffersTheNameAgain) {
    dir.Write("cube.mtl", CubeMtl);
    const std::string cube = dir.Write("cube.obj", CubeObj);
    // A scene with a single corner, unlike the cube's 24, so the corner count tells which file was
    // read.
    const std::string scene =
        dir.Write("w.3dd", "ka\ntm 1 0 0 0 1 0 0 0 1\nof 0 0 0\nco 1\npa 1 2 3\npe\nke\n");
    std::string name = (dir.path / "fehlt.obj").string();
    // The answers are used up in order: W asks for another name, the next one is that name. It is
    // handed back through the reference.
    RecordingIo::answers = {"W", cube};
    ASSERT_TRUE(ImportMesh(name));
    EXPECT_EQ(name, cube);
    EXPECT_TRUE(RecordingIo::HasLine("Datei nicht gefunden..."));
    EXPECT_EQ(BodyCount, 1);
    EXPECT_EQ(Bodies[1].PolygonCount, 6);

    // A name edited to a scene file is read as one.
    name = (dir.path / "fehlt.obj").string();
    RecordingIo::answers = {"W", scene};
    ASSERT_TRUE(ImportMesh(name));
    EXPECT_EQ(Bodies[1].CornerCount, 1);

    // Without an extension it is the ".3DD" of that name, as for ReadScene.
    name = (dir.path / "fehlt.obj").string();
    RecordingIo::answers = {"W", (dir.path / "w").string()};
    ASSERT_TRUE(ImportMesh(name));
    // The file was written as w.3dd but the name comes back with .3DD, so finding it must not
    // depend on the case of the extension.
    EXPECT_EQ(name, (dir.path / "w.3DD").string());
    EXPECT_EQ(Bodies[1].CornerCount, 1);

    name = (dir.path / "fehlt.obj").string();
    // This answer gives up: the import returns false instead of ending the program.
    RecordingIo::answers = {"I"};
    EXPECT_FALSE(ImportMesh(name));
}

// Damaged meshes are read or refused with a message, never with a crash.
TEST_F(ImportMeshTest, DamagedFilesNeverCrash) {
    dir.Write("cube.mtl", CubeMtl);
    const std::pair<const char*, std::string> originals[] = {
        {"cube.obj", CubeObj},
        {"plane.off", PlaneOff},
        {"two.gltf", TwoSquaresGltf},
        {"b.stl", BinaryStl({{0, 0, 0, 2, 0, 0, 0, 1, 0}, {1, 1, 1, 2, 0, 0, 0, 1, 0}})}};
    // Code 0 means the import returned and the child reached _Exit, code 1 that it stopped with a
    // message. A child killed by a signal matches neither.
    const auto endsCleanly = [](int status) {
        return ::testing::ExitedWithCode(0)(status) || ::testing::ExitedWithCode(1)(status);
    };
    // The fixed seed starts the same sequence on every run, so a failing round can be repeated.
    // The generator is used in the parent, so each round continues the sequence.
    std::mt19937 random(11);
    const char letters[] = "vf /-0123456789.e\n#{}[]\":,\x00\xff\x80";
    const std::string alphabet(letters, sizeof letters - 1);  // the NUL included
    for (const auto& [name, good] : originals) {
        // The amount passed to Damaged goes from 1 to 6 twice over the twelve rounds.
        for (int round = 0; round < 12; ++round) {
            const std::string damaged = Damaged(good, alphabet, 1 + round % 6, random);
            const std::string file = dir.Write(name, damaged);
            EXPECT_EXIT(
                {
                    std::string path = file;
                    ImportMesh(path);
                    std::_Exit(0);
                },
                endsCleanly, "")
                << name << " round " << round;
        }
    }
}

TEST(IsMeshFileName, ByTheExtensionOfTheFileNamePart) {
    // The letter case of the extension does not matter. In "dir.obj/file" the dot belongs to the
    // directory, so the file itself has no extension.
    const std::pair<const char*, bool> cases[] = {
        {"a.obj", true},      {"A.STL", true},  {"x/y.ply", true}, {"m.off", true},
        {"m.gltf", true},     {"m.glb", true},  {"m.3ds", true},   {"m.dae", true},
        {"a.3dd", false},     {"a.3DD", false}, {"noext", false},  {"dir.obj/file", false},
        {"a.kubolux", false}, {"a.", false},    {"", false},
    };
    for (const auto& [name, mesh] : cases) EXPECT_EQ(IsMeshFileName(name), mesh) << name;
}

// The ".3DD" written of an imported model reads back to the identical model,
// and writing that model again gives the same bytes.
TEST_F(ImportMeshTest, WrittenSceneReadsBackToTheSameModel) {
    dir.Write("cube.mtl", CubeMtl);
    // Between them these cover shared corners, a material colour, faces of up to six corners,
    // several bodies, the joined body 99 and a model of 12000 triangles.
    const std::pair<const char*, std::string> meshes[] = {
        {"cube.obj", CubeObj},          {"a.stl", AsciiStl},
        {"plane.off", PlaneOff},        {"two.gltf", TwoSquaresGltf},
        {"many.obj", ManyObjects(101)}, {"grid.stl", GridStl(300, 20)}};
    for (const auto& [name, content] : meshes) {
        ASSERT_TRUE(Import(name, content)) << name;
        for (uint16_t n = 1; n <= BodyCount; ++n) ExpectSameAsTheWalk(Bodies[n]);
        // Has to be taken before ReadScene replaces the model. The message lines below are
        // likewise copied before the recorder is installed anew.
        const Snapshot imported = TakeSnapshot();
        const std::vector<std::string> importLines(RecordingIo::lines.begin() + 3,
                                                   RecordingIo::lines.end() - 2);
        const std::string first = (dir.path / "first.3dd").string(),
                          second = (dir.path / "second.3dd").string();
        ASSERT_EQ(WriteSceneFile(first, ImportRemarks), 0) << name;

        RecordingIo::Install();
        std::string readName = first;
        // No FreeScene comes before this read, so a body left over from the import would show up
        // as a difference in the snapshots.
        ASSERT_TRUE(ReadScene(readName)) << name;
        EXPECT_EQ(TakeSnapshot(), imported) << name;
        // The same remarks, estimates and totals (the name and memory lines aside).
        const std::vector<std::string> readLines(RecordingIo::lines.begin() + 3,
                                                 RecordingIo::lines.end() - 2);
        EXPECT_EQ(readLines, importLines) << name;

        ASSERT_EQ(WriteSceneFile(second, ImportRemarks), 0) << name;
        EXPECT_EQ(ReadBytes(first), ReadBytes(second)) << name;
        // Brings the scene and recorder back to the state SetUp gives, since the next mesh is
        // imported within the same test.
        FreeScene();
        RecordingIo::Install();
    }
}

}  // namespace
