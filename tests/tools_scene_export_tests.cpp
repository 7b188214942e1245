// scene-export: round trips through scene-import --keep-scale, the sequence as a glTF animation,
// refusals.
#include <assimp/scene.h>
#include <tiny_gltf.h>

#include <assimp/Importer.hpp>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "platform/dos/cp437.h"
#include "scene/scene_io.h"
#include "scene/scene_model.h"
#include "scene/scene_reader.h"
#include "scene_test_io.h"
#include "viewer/sequence_file.h"
#include "viewer_e2e_support.h"

using namespace e2e;

namespace {

// Three bodies: a quad with a hidden edge and a triangle; a concave L turned
// 90° about z, scaled by 2 and moved; a convex pentagon mirrored in z.
const std::string Scene =
    "rm Drei Körper\r\n"
    "ka\r\ntm 1 0 0 0 1 0 0 0 1\r\nof 0 0 0\r\nco 200 40 30\r\n"
    "pa 0 0 0\r\nls 1000 0 0\r\nlu 1000 1000 0\r\nls 0 1000 0\r\npe\r\n"
    "pa 0 0 0\r\nls 0 0 -800\r\nls 1000 0 0\r\npe\r\nke\r\n"
    "ka\r\ntm 0 -2 0 2 0 0 0 0 2\r\nof 100 -200 300\r\nco 10 200 90\r\n"
    "pa 0 0 50\r\nls 300 0 50\r\nls 300 100 50\r\nls 100 100 50\r\nls 100 300 50\r\n"
    "ls 0 300 50\r\npe\r\nke\r\n"
    "ka\r\ntm 1 0 0 0 1 0 0 0 -1\r\nof 0 0 0\r\nco 0 0 255\r\n"
    "pa 0 0 100\r\nls 400 0 100\r\nls 500 300 100\r\nls 200 500 100\r\nls -100 300 100\r\n"
    "pe\r\nke\r\n";

// Holds the corners in file order. Tests compare them with ==, so a format that keeps polygons
// must keep the first corner and the direction too. Corner kinds are dropped: the hidden edge of
// the quad is not compared.
struct PolygonModel {
    std::vector<Point> corners;  // World
};
// Holds copies of the scene's values, so that a model stays usable after FreeScene and two files
// can be compared with each other.
struct BodyModel {
    Rgb colour;
    std::vector<PolygonModel> polygons;
};

// The scene file read as the viewer reads it, polygon by polygon in scene coordinates.
std::vector<BodyModel> ReadModel(const fs::path& path) {
    RecordingIo::Install();  // the reader's lines kept, shown only should it stop
    std::string name = path.string();
    // EXPECT, because the fatal ASSERT macros only work in functions that return void; a failed
    // read is reported and the caller goes on.
    EXPECT_TRUE(ReadScene(name)) << name;
    std::vector<BodyModel> model;
    // Bodies are numbered from 1 to BodyCount inclusive; entry 0 is not read.
    for (uint16_t b = 1; b <= BodyCount; ++b) {
        const Body& body = Bodies[b];
        BodyModel out{body.Colour, {}};
        for (int32_t i = 0; i < body.CornerCount; ++i) {
            const Corner& c = CornerAt(body.Corners + static_cast<uint32_t>(i));
            // A start corner opens a new polygon and the others join the latest one. The first
            // corner of a body therefore has to be a start, since back() needs a polygon to exist.
            if ((c.Kind & CornerKindMask) == CornerStart) out.polygons.emplace_back();
            out.polygons.back().corners.push_back(PointAt(c.Vertex).World);
        }
        model.push_back(out);
    }
    // Frees the shared scene only once every value has been copied; the next ReadModel fills the
    // same globals again.
    FreeScene();
    return model;
}

// Doubles, because products of differences between 16-bit coordinates need more than 32 bits; up
// to 2^53 whole numbers stay exact.
struct Vec {
    double x, y, z;
};
// Cross product of the edges a-b and a-c: its length is twice the triangle's area, its direction
// follows the order of the corners. (0,0,0), (1000,0,0), (1000,1000,0) gives (0, 0, 1000000) for
// an area of 500000.
Vec Normal(const Point& a, const Point& b, const Point& c) {
    const Vec u{double(b.x - a.x), double(b.y - a.y), double(b.z - a.z)};
    const Vec v{double(c.x - a.x), double(c.y - a.y), double(c.z - a.z)};
    return {u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x};
}
double Length(const Vec& v) {
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

// Triangles `got[first..]` cover `polygon` exactly once, turning as it does.
void ExpectTriangulated(const PolygonModel& polygon, const std::vector<PolygonModel>& got,
                        size_t first, const std::string& where) {
    // A polygon of n corners splits into n - 2 triangles, the L of six into four. n has to be at
    // least 3: the subtraction is unsigned.
    const size_t n = polygon.corners.size();
    // A failing ASSERT leaves only this helper, not the test that called it. The check comes first
    // so that got[t] below stays in range.
    ASSERT_LE(first + n - 2, got.size()) << where;
    // Summed over all edges rather than taken from one corner, as a cross product at the inward
    // corner of the L would point the wrong way. For the 1000 × 1000 quad only the edge from
    // (1000,1000) to (0,1000) adds to z: 1000 · 2000 = 2000000, twice its area.
    Vec normal{0, 0, 0};  // twice the polygon's area as a vector
    for (size_t i = 0; i < n; ++i) {
        const Point &a = polygon.corners[i], &b = polygon.corners[(i + 1) % n];
        normal.x += double(a.y - b.y) * (a.z + b.z);
        normal.y += double(a.z - b.z) * (a.x + b.x);
        normal.z += double(a.x - b.x) * (a.y + b.y);
    }
    double area = 0;
    for (size_t t = first; t < first + n - 2; ++t) {
        const std::vector<Point>& c = got[t].corners;
        ASSERT_EQ(c.size(), 3u) << where;
        // Each triangle may use only corners of the polygon itself; a split that adds points of
        // its own fails here.
        for (const Point& p : c)
            EXPECT_NE(std::find(polygon.corners.begin(), polygon.corners.end(), p),
                      polygon.corners.end())
                << where << " triangle " << t;
        const Vec tn = Normal(c[0], c[1], c[2]);
        // A positive dot product means that the triangle faces the same way as the polygon. A
        // triangle without area gives 0 and fails as well.
        EXPECT_GT(tn.x * normal.x + tn.y * normal.y + tn.z * normal.z, 0) << where;
        area += Length(tn);
    }
    // Both sides are twice the area, so neither is halved: the quad's two triangles add 1000000
    // each and meet its 2000000.
    EXPECT_DOUBLE_EQ(area, Length(normal)) << where;  // no overlap, nothing left out
}

// One row of the round trip's table: what a file format can carry, and so which changes to the
// original the comparison has to allow for.
struct Format {
    const char* extension;
    bool bodiesKept;    // false: one body in light grey (the format has neither)
    bool polygonsKept;  // false: triangles
};

class SceneExport : public ViewerTest {
protected:
    // The base class goes first because the scene is written into its dir. The text is UTF-8 here
    // and goes out as code page 437, which matters for the ö in the remark; binary mode keeps the
    // \r\n as written.
    void SetUp() override {
        ViewerTest::SetUp();
        std::ofstream(dir / "drei.3dd", std::ios::binary) << Utf8ToCp437(Scene);
    }
    // Each call replaces `output`, so a message has to be looked for before the next tool runs.
    int Tool(const std::string& name, const std::string& arguments) {
        const ProgramResult run = RunTool(name, arguments);
        output = run.out;
        return run.exitCode;
    }
    std::string output;
};

TEST_F(SceneExport, RoundTripGivesTheSameBodiesPolygonsColoursAndCoordinates) {
    const Format formats[] = {{"glb", true, false},
                              {"gltf", true, false},
                              {"obj", true, true},
                              {"ply", false, true},
                              {"stl", false, false}};
    // The original goes through the same reader as the files that come back, so both sides hold
    // the coordinates after the body's matrix and offset.
    const std::vector<BodyModel> original = ReadModel(dir / "drei.3dd");
    ASSERT_EQ(original.size(), 3u);
    for (const Format& format : formats) {
        const std::string file = std::string("aus.") + format.extension;
        ASSERT_EQ(Tool("scene-export", "drei.3dd " + file), 0) << output;
        // Corners are compared for equality below, so the import must not fit the model to the
        // picture, as it does with the box in the animation tests.
        ASSERT_EQ(Tool("scene-import", "--keep-scale " + file + " zurueck.3dd"), 0) << output;
        const std::vector<BodyModel> back = ReadModel(dir / "zurueck.3dd");

        std::vector<BodyModel> expected = original;
        if (!format.bodiesKept) {  // all polygons in one body of the import's grey
            BodyModel merged{{192, 192, 192}, {}};
            for (const BodyModel& body : original)
                merged.polygons.insert(merged.polygons.end(), body.polygons.begin(),
                                       body.polygons.end());
            expected = {merged};
        }
        ASSERT_EQ(back.size(), expected.size()) << file;
        for (size_t b = 0; b < back.size(); ++b) {
            const std::string where = file + " body " + std::to_string(b + 1);
            EXPECT_EQ(back[b].colour, expected[b].colour) << where;
            // Counts corners first, so that a lost or doubled polygon shows up even where the walk
            // below stops early. For triangles, body 1 expects 3 · 2 + 3 · 1 = 9 corners, the L 3
            // · 4 = 12.
            size_t corners = 0, got = 0;
            for (const PolygonModel& p : expected[b].polygons)
                corners += format.polygonsKept ? p.corners.size() : 3 * (p.corners.size() - 2);
            for (const PolygonModel& p : back[b].polygons) got += p.corners.size();
            EXPECT_EQ(got, corners) << where;
            // Walks through the polygons read back, one step per kept polygon or n - 2 per split
            // one. This relies on the order of the file: the triangles of one polygon lie
            // together, and polygons follow each other as in the original.
            size_t at = 0;
            for (const PolygonModel& p : expected[b].polygons) {
                if (format.polygonsKept) {
                    ASSERT_LT(at, back[b].polygons.size()) << where;
                    EXPECT_EQ(back[b].polygons[at++].corners, p.corners) << where;
                } else {
                    ExpectTriangulated(p, back[b].polygons, at, where);
                    at += p.corners.size() - 2;
                }
            }
            // Nothing may be left over after the last expected polygon.
            EXPECT_EQ(at, back[b].polygons.size()) << where;
        }
    }
    // The .obj run must have put its materials beside the model, and none of the ten tool runs may
    // leave a .TMP file in the folder.
    EXPECT_TRUE(fs::exists(dir / "aus.mtl"));
    for (const auto& entry : fs::directory_iterator(dir))
        EXPECT_NE(entry.path().extension(), ".TMP");
}

// Rotation about axis 0, 1 or 2. The other two axes are taken in cyclic order, which gives every
// axis the same sense of turning: axis 1 has i = 2, j = 0. Turn(90, 2) sets m[0][1] = -1 and
// m[1][0] = 1, so x goes to y.
Matrix Turn(double degrees, int axis) {
    const double a = degrees * std::numbers::pi / 180.0;
    Matrix m = IdentityMatrix;
    const int i = (axis + 1) % 3, j = (axis + 2) % 3;
    m[i][i] = m[j][j] = static_cast<float>(std::cos(a));
    m[i][j] = static_cast<float>(-std::sin(a));
    m[j][i] = static_cast<float>(std::sin(a));
    return m;
}

// The floats of an accessor (tightly packed, as scene-export writes them).
std::vector<float> Floats(const tinygltf::Model& model, int index) {
    const tinygltf::Accessor& a = model.accessors[index];
    const tinygltf::BufferView& v = model.bufferViews[a.bufferView];
    // Floats per element; whatever is neither a scalar nor a VEC3 counts as four, which fits the
    // rotations. The component type is not looked at, so this is for float accessors only, not for
    // indices.
    const size_t per = a.type == TINYGLTF_TYPE_SCALAR ? 1 : a.type == TINYGLTF_TYPE_VEC3 ? 3 : 4;
    std::vector<float> out(a.count * per);
    std::memcpy(out.data(), model.buffers[v.buffer].data.data() + v.byteOffset + a.byteOffset,
                out.size() * sizeof(float));
    return out;
}

// The scene matrix of a node's rotation q and scale s: C · R(q) · S · C, C negating z.
void SceneMatrix(const float* q, const float* s, double m[3][3]) {
    // glTF stores a quaternion as x, y, z, w. It has to be of length 1, as nothing is normalised
    // here: (0, 0, 0.7071, 0.7071) gives the quarter turn about z with r[0][1] = -1 and r[1][0] =
    // 1.
    const double x = q[0], y = q[1], z = q[2], w = q[3];
    const double r[3][3] = {{1 - 2 * (y * y + z * z), 2 * (x * y - z * w), 2 * (x * z + y * w)},
                            {2 * (x * y + z * w), 1 - 2 * (x * x + z * z), 2 * (y * z - x * w)},
                            {2 * (x * z - y * w), 2 * (y * z + x * w), 1 - 2 * (x * x + y * y)}};
    // The four factors multiplied out per element: column j takes its scale, and z changes sign
    // once for the row and once for the column. m[2][2] is negated twice and keeps its sign, while
    // turns about x and y run the other way.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            m[i][j] = (i == 2 ? -1 : 1) * r[i][j] * s[j] * (j == 2 ? -1 : 1);
}

// Builds five pictures with known records, exports them and checks the file three ways: the body
// nodes against the records, the camera against the view matrices, and both together against the
// viewer's projection.
TEST_F(SceneExport, SequenceBecomesOneAnimationSampledBackToEveryPicture) {
    constexpr int Pictures = 5, Fps = 25;
    // Its first two columns are not perpendicular (their dot product is 0.5), so no rotation and
    // scale make it up. It is used once, for body 3 in picture 3, which accounts for the "1
    // Matrizen" in the output.
    const Matrix shear = {{{1, 0.5f, 0}, {0, 1, 0}, {0, 0, 1}}};
    std::vector<PictureRecord> views;
    std::vector<std::vector<BodyRecord>> bodies;
    std::vector<uint8_t> bytes;
    for (int k = 0; k < Pictures; ++k) {
        PictureRecord view;
        view.ViewMatrix = Turn(15.0 * k, 1);
        view.BodyCount = 3;
        view.ViewDistance = static_cast<uint16_t>(9600 - 700 * k);
        // One picture departs from the first one's focal length. A glTF camera has a single angle
        // of view for the whole animation, so the tool has to report this picture.
        view.FocalLength = k == 3 ? 2500 : 2000;
        std::vector<BodyRecord> records(3);
        Matrix m = Turn(-40.0 * k, 2);
        // Scaling a column keeps the columns perpendicular, so the matrix still splits into
        // rotation and scale. Scaling a row would apply the scale after the turn and in general
        // give a shear. The factor grows from 1 to 3.
        for (auto& row : m) row[0] *= 1.0f + 0.5f * k;  // scaled along x, then turned
        records[0].Matrix = m;
        records[0].Offset = {static_cast<int16_t>(100 * k), static_cast<int16_t>(-50 * k),
                             static_cast<int16_t>(32000 - 8000 * k)};
        records[1].Matrix = {{{0, -2, 0}, {2, 0, 0}, {0, 0, 2}}};
        records[1].Offset = {100, -200, 300};
        records[2].Matrix = k == 2 ? shear : Turn(60.0 * k, 0);
        // Room is made before the pointer is taken, since resize may move the buffer. A picture is
        // its own record followed by one record per body, hence b + 1 below.
        bytes.resize(bytes.size() + PictureBytes(3));
        uint8_t* at = bytes.data() + bytes.size() - PictureBytes(3);
        EncodePictureRecord(view, at);
        for (int b = 0; b < 3; ++b) EncodeBodyRecord(records[b], at + (b + 1) * SequenceRecordSize);
        views.push_back(view);
        bodies.push_back(records);
    }
    std::ofstream(dir / "flug.seq", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));

    ASSERT_EQ(Tool("scene-export", "drei.3dd flug.glb --sequence flug.seq --fps 25"), 0) << output;
    EXPECT_NE(output.find("1 Matrizen sind keine Drehung mal Skalierung"), std::string::npos)
        << output;
    EXPECT_NE(output.find("1 Bilder mit anderer Brennweite"), std::string::npos) << output;

    tinygltf::Model model;
    tinygltf::TinyGLTF loader;
    std::string error, warning;
    ASSERT_TRUE(loader.LoadBinaryFromFile(&model, &error, &warning, (dir / "flug.glb").string()))
        << error;
    ASSERT_EQ(model.animations.size(), 1u);
    // Nodes 0 to 2 are the bodies in scene order, node 3 is the camera; the checks below address
    // them by these numbers.
    ASSERT_EQ(model.nodes.size(), 4u);
    EXPECT_EQ(model.nodes[3].camera, 0);
    // Half the picture's height is 1000 units, seen at the first picture's focal length of 2000: 2
    // · atan(0.5), about 53.13°.
    EXPECT_NEAR(model.cameras[0].perspective.yfov, 2 * std::atan(1000.0 / 2000.0), 1e-12);
    EXPECT_DOUBLE_EQ(model.cameras[0].perspective.aspectRatio, 1.5);  // 3000 × 2000 units
    EXPECT_GT(model.cameras[0].perspective.zfar, model.cameras[0].perspective.znear);
    const tinygltf::Animation& animation = model.animations[0];
    int samples[4][3] = {};  // node, path: keys seen
    for (const tinygltf::AnimationChannel& channel : animation.channels) {
        const tinygltf::AnimationSampler& sampler = animation.samplers[channel.sampler];
        const std::vector<float> times = Floats(model, sampler.input);
        ASSERT_EQ(times.size(), static_cast<size_t>(Pictures));
        // Compared exactly: 0, 0.04, 0.08, 0.12 and 0.16 as the picture's number divided by the
        // rate. Times added up step by step could differ in the last bit.
        for (int k = 0; k < Pictures; ++k) EXPECT_EQ(times[k], static_cast<float>(k) / Fps);
        const int path = channel.target_path == "translation" ? 0
                         : channel.target_path == "rotation"  ? 1
                                                              : 2;
        // Adds up instead of marking, so a second channel for the same node and path gives 10 and
        // fails just as a missing one gives 0. The camera must have no scale channel.
        samples[channel.target_node][path] += Pictures;
    }
    for (int node = 0; node < 4; ++node)
        for (int path = 0; path < 3; ++path)
            EXPECT_EQ(samples[node][path], node == 3 && path == 2 ? 0 : Pictures) << node << path;

    // Hides the fixture's `output` from here to the end of the test. Without a matching channel
    // the result is empty; the key counts above have reported that case already.
    auto output = [&](int node, const char* path) {
        for (const tinygltf::AnimationChannel& channel : animation.channels)
            if (channel.target_node == node && channel.target_path == path)
                return Floats(model, animation.samplers[channel.sampler].output);
        return std::vector<float>();
    };
    for (int b = 0; b < 3; ++b) {
        const std::vector<float> t = output(b, "translation"), r = output(b, "rotation"),
                                 s = output(b, "scale");
        for (int k = 0; k < Pictures; ++k) {
            const BodyRecord& record = bodies[k][b];
            const std::string where =
                "body " + std::to_string(b + 1) + " picture " + std::to_string(k + 1);
            // 1000 scene units are 1 in the file, and z changes sign: picture 2 of body 1 has the
            // offset (100, -50, 24000), stored as (0.1, -0.05, -24). Rounding removes the float
            // error. The sheared picture is checked here too, before it is skipped.
            EXPECT_EQ(std::lround(t[k * 3] * 1000.0), record.Offset.x) << where;
            EXPECT_EQ(std::lround(t[k * 3 + 1] * 1000.0), record.Offset.y) << where;
            EXPECT_EQ(std::lround(-t[k * 3 + 2] * 1000.0), record.Offset.z) << where;
            if (b == 2 && k == 2) continue;  // the shear: its nearest rotation · scale
            double m[3][3];
            // The product is compared, not rotation and scale by themselves, because the split is
            // not unique: two negative scales with a half turn about the third axis give the same
            // matrix.
            SceneMatrix(&r[k * 4], &s[k * 3], m);
            for (int i = 0; i < 3; ++i)
                for (int j = 0; j < 3; ++j)
                    EXPECT_NEAR(m[i][j], record.Matrix[i][j], 2e-6) << where;
        }
    }
    // The camera: the eye at depth FocalLength − ViewDistance of the view, looking along its z.
    const std::vector<float> t = output(3, "translation"), r = output(3, "rotation");
    for (int k = 0; k < Pictures; ++k) {
        const Matrix& v = views[k].ViewMatrix;
        // Negative here, 2000 - 9600 = -7600 in the first picture: the eye lies that far back from
        // the origin along the view's z.
        const double depth = double(views[k].FocalLength) - views[k].ViewDistance;
        const float one[3] = {1, 1, 1};
        double m[3][3];
        // columns: camera x, y and its line of sight, in scene axes
        SceneMatrix(&r[k * 4], one, m);
        for (int i = 0; i < 3; ++i) {
            // Row 2 of the view matrix is the line of sight in scene axes. Picture 1 puts the eye
            // at (0, 0, -7600), which the file holds as z = +7.6.
            EXPECT_NEAR(t[k * 3 + i] * (i == 2 ? -1 : 1), v[2][i] * depth / 1000.0, 1e-5) << k;
            // The rows of the view matrix are the columns of the camera's node, as the one leads
            // into the camera and the other out of it. A glTF camera looks along its own -z; the
            // column sign in SceneMatrix turns that into the line of sight, so the third column
            // compares without a minus.
            EXPECT_NEAR(m[i][0], v[0][i], 1e-6) << k;
            EXPECT_NEAR(m[i][1], v[1][i], 1e-6) << k;
            EXPECT_NEAR(m[i][2], v[2][i], 1e-6) << k;
        }
    }

    // What a glTF viewer shows: body 2's corners through its node and the camera land where
    // the viewer's projection puts them on the 3000 × 2000 picture plane.
    const std::vector<float> corners =
        Floats(model, model.meshes[model.nodes[1].mesh].primitives[0].attributes.at("POSITION"));
    // Body 2 has the same record in all pictures, so whatever changes in its projection comes from
    // the camera.
    const std::vector<float> bt = output(1, "translation"), br = output(1, "rotation"),
                             bs = output(1, "scale");
    const double tanHalf = std::tan(model.cameras[0].perspective.yfov / 2);
    for (int k = 0; k < Pictures; ++k) {
        if (views[k].FocalLength != views[0].FocalLength) continue;  // its angle is the first's
        double bm[3][3], cm[3][3];
        const float one[3] = {1, 1, 1};
        SceneMatrix(&br[k * 4], &bs[k * 3], bm);
        SceneMatrix(&r[k * 4], one, cm);
        for (size_t p = 0; p < corners.size(); p += 3) {
            // the file's corner in scene axes and units, placed by the node, seen from the eye
            const double local[3] = {corners[p] * 1000.0, corners[p + 1] * 1000.0,
                                     -corners[p + 2] * 1000.0};
            // World is the corner after the node's scale, turn and move; eye is the same point
            // relative to the camera's position, still along the scene's axes.
            double world[3], eye[3];
            for (int i = 0; i < 3; ++i) {
                world[i] = (i == 2 ? -bt[k * 3 + i] : bt[k * 3 + i]) * 1000.0;
                for (int j = 0; j < 3; ++j) world[i] += bm[i][j] * local[j];
                eye[i] = world[i] - (i == 2 ? -t[k * 3 + i] : t[k * 3 + i]) * 1000.0;
            }
            double cam[3] = {0, 0, 0};  // along the camera's x, y and line of sight
            // Indices swapped on purpose: for a rotation the transpose is the inverse, so each sum
            // measures the point along one axis of the camera.
            for (int i = 0; i < 3; ++i)
                for (int j = 0; j < 3; ++j) cam[i] += cm[j][i] * eye[j];
            // cam[2] · tanHalf is half the visible height at that depth, 1.5 times as much half
            // the width. A point 100 to the side at depth 7600 gives 100 / 5700 · 1500 = 26.3; the
            // viewer's factor 2000 / 7600 gives the same.
            const double gx = cam[0] / (cam[2] * tanHalf * 1.5) * 1500,
                         gy = cam[1] / (cam[2] * tanHalf) * 1000;
            // The viewer: v = ViewMatrix · World, k = FocalLength / |v.z + ViewDistance −
            // FocalLength|.
            const BodyRecord& record = bodies[k][1];
            const Matrix& vm = views[k].ViewMatrix;
            double sceneWorld[3], v[3] = {0, 0, 0};
            const int16_t offset[3] = {record.Offset.x, record.Offset.y, record.Offset.z};
            // The viewer's side uses only the sequence's own records, not the nodes read back, so
            // an error in the export cannot cancel itself out.
            for (int i = 0; i < 3; ++i) {
                sceneWorld[i] = offset[i];
                for (int j = 0; j < 3; ++j) sceneWorld[i] += record.Matrix[i][j] * local[j];
            }
            for (int i = 0; i < 3; ++i)
                for (int j = 0; j < 3; ++j) v[i] += vm[i][j] * sceneWorld[j];
            const double factor = views[k].FocalLength /
                                  std::fabs(v[2] + views[k].ViewDistance - views[k].FocalLength);
            EXPECT_NEAR(gx, v[0] * factor, 0.01) << "picture " << k + 1;
            EXPECT_NEAR(gy, v[1] * factor, 0.01) << "picture " << k + 1;
        }
    }
}

TEST_F(SceneExport, RefusalsEndWithExitCode1AndWriteNothing) {
    // The file has to exist, so that its case gets beyond the "nicht gefunden" message to the one
    // about a sequence that does not fit the scene.
    std::ofstream(dir / "kurz.seq", std::ios::binary) << std::string(100, '\0');
    const std::pair<std::string, std::string> cases[] = {
        {"", "Aufruf: scene-export SZENE AUSGABE"},
        {"drei.3dd", "Aufruf: scene-export"},
        {"drei.3dd x.glb y.glb", "zu viele Argumente"},
        {"drei.3dd x.fbx", "AUSGABE endet nicht auf .glb, .gltf, .obj, .ply oder .stl"},
        {"drei.3dd x.obj --sequence kurz.seq", "--sequence nur mit .glb oder .gltf"},
        {"drei.3dd x.glb --fps 0", "--fps nimmt 1 bis 100"},
        {"drei.3dd x.glb /p40", "/p nimmt 1 bis 32"},
        {"drei.3dd x.glb --sequence", "--sequence ohne Wert"},
        {"fehlt.3dd x.glb", "Datei nicht gefunden: fehlt.3dd"},
        {"drei.3dd x.glb --sequence fehlt.seq", "fehlt.seq: Datei nicht gefunden!"},
        {"drei.3dd x.glb --sequence kurz.seq", "kurz.seq: Sequenz paßt nicht zum Bild!"},
        {"drei.3dd fehlt/x.glb", "fehlt/x.glb kann nicht geschrieben werden"},
        {"drei.3dd fehlt/x.obj", "fehlt/x.obj kann nicht geschrieben werden"},
    };
    // Messages are matched as parts of the output. All cases share one folder, so a file written
    // by one of them also fails those after it; the first failure names the culprit.
    for (const auto& [arguments, message] : cases) {
        EXPECT_EQ(Tool("scene-export", arguments), 1) << arguments;
        EXPECT_NE(output.find(message), std::string::npos) << arguments << "\n" << output;
        EXPECT_FALSE(fs::exists(dir / "x.glb")) << arguments;
        EXPECT_FALSE(fs::exists(dir / "x.obj")) << arguments;
    }
}

// The mesh library reads the animated file as another program would: the flight, the camera.
TEST_F(SceneExport, AnimatedFileOpensInTheMeshLibrary) {
    std::vector<uint8_t> bytes(2 * PictureBytes(3));
    for (int k = 0; k < 2; ++k) {
        PictureRecord view;
        view.BodyCount = 3;
        view.ViewDistance = 9600;
        view.FocalLength = 2000;
        EncodePictureRecord(view, bytes.data() + k * PictureBytes(3));
        for (int b = 0; b < 3; ++b) {
            BodyRecord body;
            // All three bodies move by 500 along x in the second picture, while the camera stays
            // where it is.
            body.Offset = {static_cast<int16_t>(500 * k), 0, 0};
            EncodeBodyRecord(body,
                             bytes.data() + k * PictureBytes(3) + (b + 1) * SequenceRecordSize);
        }
    }
    std::ofstream(dir / "zwei.seq", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    for (const char* file : {"zwei.glb", "zwei.gltf"}) {
        ASSERT_EQ(Tool("scene-export", std::string("drei.3dd ") + file + " --sequence zwei.seq"), 0)
            << output;
        // The importer owns the scene it returns, so it has to live until the last check on that
        // file.
        Assimp::Importer importer;
        const aiScene* scene = importer.ReadFile((dir / file).string(), 0);
        ASSERT_NE(scene, nullptr) << importer.GetErrorString();
        EXPECT_EQ(scene->mNumMeshes, 3u) << file;
        EXPECT_EQ(scene->mNumCameras, 1u) << file;
        ASSERT_EQ(scene->mNumAnimations, 1u) << file;
        const aiAnimation& animation = *scene->mAnimations[0];
        ASSERT_EQ(animation.mNumChannels, 4u) << file;  // three bodies and the camera
        for (unsigned c = 0; c < animation.mNumChannels; ++c) {
            const aiNodeAnim& channel = *animation.mChannels[c];
            // The camera does not move but still needs a key for each picture, like the bodies.
            ASSERT_EQ(channel.mNumPositionKeys, 2u) << file;
            if (std::string(channel.mNodeName.C_Str()) == "Koerper_1") {
                EXPECT_FLOAT_EQ(channel.mPositionKeys[1].mValue.x, 0.5f) << file;  // 500 mm
            }
        }
    }
}

// Polygons of one or two corners have no face: left out, and counted.
TEST_F(SceneExport, PolygonsWithoutAFaceAreLeftOutAndCounted) {
    // One polygon of a single corner, one of two, then a proper triangle: two to be left out, one
    // to survive with its corners in order.
    std::ofstream(dir / "kurz.3dd", std::ios::binary)
        << "ka\r\ntm 1 0 0 0 1 0 0 0 1\r\nof 0 0 0\r\nco 1 2 3\r\n"
           "pa 5 5 5\r\npe\r\npa 0 0 0\r\nls 9 9 9\r\npe\r\n"
           "pa 0 0 0\r\nls 100 0 0\r\nls 0 100 0\r\npe\r\nke\r\n";
    for (const char* file : {"k.glb", "k.obj", "k.stl"}) {
        ASSERT_EQ(Tool("scene-export", std::string("kurz.3dd ") + file), 0) << output;
        EXPECT_NE(output.find("2 Polygone mit weniger als 3 Ecken ausgelassen"), std::string::npos)
            << output;
        ASSERT_EQ(Tool("scene-import", std::string("--keep-scale ") + file + " z.3dd"), 0)
            << output;
        const std::vector<BodyModel> back = ReadModel(dir / "z.3dd");
        ASSERT_EQ(back.size(), 1u) << file;
        ASSERT_EQ(back[0].polygons.size(), 1u) << file;
        EXPECT_EQ(back[0].polygons[0].corners,
                  (std::vector<Point>{{0, 0, 0}, {100, 0, 0}, {0, 100, 0}}))
            << file;
    }
}

// A body of more points than 16-bit numbers reach keeps every corner.
TEST_F(SceneExport, BodyOfMorePointsThan16BitsKeepsItsCorners) {
    constexpr int Triangles = 23000;  // 69,000 distinct points
    std::string text = "ka\r\ntm 1 0 0 0 1 0 0 0 1\r\nof 0 0 0\r\nco 9 9 9\r\n";
    std::vector<PolygonModel> expected;
    for (int i = 0; i < Triangles; ++i) {
        // A grid of 200 columns with a spacing of 10 and legs of 5: the triangles never touch, so
        // no two corners coincide and the count of distinct points holds. Number 201 starts at
        // (10, 10). The largest values, 1995 and 1145, are well within 16 bits.
        const int16_t x = static_cast<int16_t>(i % 200 * 10),
                      y = static_cast<int16_t>(i / 200 * 10);
        const Point corners[3] = {
            {x, y, 0}, {static_cast<int16_t>(x + 5), y, 0}, {x, static_cast<int16_t>(y + 5), 0}};
        const char* keywords[3] = {"pa", "ls", "ls"};
        for (int k = 0; k < 3; ++k)
            text += std::string(keywords[k]) + " " + std::to_string(corners[k].x) + " " +
                    std::to_string(corners[k].y) + " 0\r\n";
        text += "pe\r\n";
        expected.push_back({{corners[0], corners[1], corners[2]}});
    }
    std::ofstream(dir / "gross.3dd", std::ios::binary) << text << "ke\r\n";
    ASSERT_EQ(Tool("scene-export", "gross.3dd g.glb"), 0) << output;
    ASSERT_EQ(Tool("scene-import", "--keep-scale g.glb g.3dd"), 0) << output;
    const std::vector<BodyModel> back = ReadModel(dir / "g.3dd");
    ASSERT_EQ(back.size(), 1u);
    ASSERT_EQ(back[0].polygons.size(), expected.size());
    // ASSERT stops at the first wrong polygon instead of printing thousands. A point number cut to
    // 16 bits would show here, since 65536 would become 0.
    for (size_t p = 0; p < expected.size(); ++p)
        ASSERT_EQ(back[0].polygons[p].corners, expected[p].corners) << p;
}

// Spheres come out at the precision given, as the viewer generates them.
TEST_F(SceneExport, SpheresAtThePrecisionGiven) {
    std::ofstream(dir / "kugel.3dd", std::ios::binary)
        << "ka\r\ntm 1 0 0 0 1 0 0 0 1\r\nof 0 0 0\r\nco 255 0 0\r\nba 1000 1 0\r\nke\r\n";
    size_t triangles[2] = {};
    for (int i = 0; i < 2; ++i) {
        // Both runs write k.glb, so the triangles are counted before the next run replaces it.
        ASSERT_EQ(Tool("scene-export", std::string("kugel.3dd k.glb /p") + (i == 0 ? "2" : "6")), 0)
            << output;
        tinygltf::Model model;
        tinygltf::TinyGLTF loader;
        std::string error, warning;
        ASSERT_TRUE(loader.LoadBinaryFromFile(&model, &error, &warning, (dir / "k.glb").string()));
        triangles[i] = model.accessors[model.meshes[0].primitives[0].indices].count / 3;
    }
    // A loose bound: it shows that the precision reaches the sphere's generation without fixing
    // either count.
    EXPECT_GT(triangles[1], 4 * triangles[0]);
}

}  // namespace
