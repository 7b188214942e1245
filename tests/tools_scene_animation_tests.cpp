// An imported model's animation: scene-import writes it as a sequence, "P" plays it, scene-render
// turns it into pictures, against the same views set by keys.
#include <cmath>
#include <string>

#include "import_animated_model.h"
#include "viewer/sequence_file.h"
#include "viewer_e2e_support.h"

using namespace e2e;

namespace {

class SceneAnimation : public ViewerTest {
protected:
    void WriteModel(const float centre[3], double degrees) {
        std::ofstream(dir / "kiste.gltf", std::ios::binary) << animated_model::Gltf;
        std::ofstream(dir / "turn.bin", std::ios::binary)
            << animated_model::Buffer(centre, degrees);
    }
    int Tool(const std::string& name, const std::string& arguments) {
        const ProgramResult run = RunTool(name, arguments);
        output = run.out;
        return run.exitCode;
    }
    std::string output;
};

// 60° in one second at 10 pictures a second: 11 pictures, 6° apart, of the
// box's turn about the node's origin, seen in the scene (z away from the viewer).
TEST_F(SceneAnimation, SceneImportWritesTheSequence) {
    const float centre[3] = {1, 0, 0};  // off the node's origin: the turn moves it
    WriteModel(centre, 60);
    ASSERT_EQ(Tool("scene-import", "kiste.gltf kiste.3dd"), 0) << output;
    EXPECT_NE(output.find("Animation: 11 Bilder in kiste.SEQ"), std::string::npos) << output;
    const std::string bytes = ReadText(dir / "kiste.SEQ");
    ASSERT_EQ(bytes.size(), 11u * 2 * SequenceRecordSize);
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
    // Framing of the 2 × 1 × 0.5 box: the width binds, s = 1350 · 7600 / (1 · 2000 + 1350 · 0.25).
    const double scale = 1350.0 * 7600 / (2000 + 1350 * 0.25);
    for (int p = 0; p < 11; ++p) {
        const uint8_t* record = data + p * 2 * SequenceRecordSize;
        const PictureRecord picture = DecodePictureRecord(record);
        EXPECT_EQ(picture.Flags, PictureFlagFilled | PictureFlagLighting);
        EXPECT_EQ(picture.ViewMatrix, IdentityMatrix);
        EXPECT_EQ(picture.LightSource, (Point{-4000, 24000, -10000}));
        EXPECT_EQ(picture.BodyCount, 1);
        EXPECT_EQ(picture.ViewDistance, 9600);
        EXPECT_EQ(picture.FocalLength, 2000);
        const BodyRecord body = DecodeBodyRecord(record + SequenceRecordSize);
        EXPECT_EQ(record[SequenceRecordSize], p == 0 ? 0 : BodyFlagChanged) << p;
        const double a = p * 6.0 * 3.14159265358979323846 / 180, c = std::cos(a), s = std::sin(a);
        // The file's turn [c 0 s; 0 1 0; -s 0 c] with z negated on both sides.
        const double expected[3][3] = {{c, 0, -s}, {0, 1, 0}, {s, 0, c}};
        for (int r = 0; r < 3; ++r)
            for (int k = 0; k < 3; ++k) EXPECT_NEAR(body.Matrix[r][k], expected[r][k], 1e-6) << p;
        // The box's centre (1, 0, 0) goes to (c, 0, -s): the offset is (c - 1, 0, s) · scale in the
        // scene.
        EXPECT_NEAR(body.Offset.x, (c - 1) * scale, 1.0) << p;
        EXPECT_EQ(body.Offset.y, 0) << p;
        EXPECT_NEAR(body.Offset.z, s * scale, 1.0) << p;
    }

    // Counted from 1; --fps 20 doubles the pictures; a number beyond the file's is refused.
    ASSERT_EQ(Tool("scene-import", "kiste.gltf k2.3dd --animation 1 --fps 20"), 0) << output;
    EXPECT_EQ(fs::file_size(dir / "k2.SEQ"), 21u * 2 * SequenceRecordSize);
    EXPECT_EQ(Tool("scene-import", "kiste.gltf k3.3dd --animation 2"), 1) << output;
    EXPECT_NE(output.find("keine solche Animation im Modell"), std::string::npos) << output;
    EXPECT_FALSE(fs::exists(dir / "k3.3dd"));
    EXPECT_FALSE(fs::exists(dir / "k3.SEQ"));
    // A model without one writes no sequence.
    std::ofstream(dir / "dreieck.obj") << "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n";
    ASSERT_EQ(Tool("scene-import", "dreieck.obj dreieck.3dd"), 0) << output;
    EXPECT_FALSE(fs::exists(dir / "dreieck.SEQ"));
}

// "P" plays the sequence (as scene-render does) pixel for pixel as the views set by keys: body 1
// selected and turned by the rotation step (6°) about its fixpoint, the centre.
TEST_F(SceneAnimation, PicturesOfPAreTheViewsTurnedByKeys) {
    const float centre[3] = {0, 0, 0};
    WriteModel(centre, 60);
    ASSERT_EQ(Tool("scene-import", "kiste.gltf kiste.3dd"), 0) << output;
    ASSERT_EQ(Tool("scene-render", "kiste.3dd kiste.SEQ --frames bilder"), 0) << output;
    std::string keys = IntoManual + " \"c\" \"01\" ";  // filled; body 1 selected
    for (int k = 0; k <= 10; k += 5) {
        std::string turns;
        for (int i = 0; i < k; ++i) turns += " Right";
        RunResult run =
            Run({"kiste.3dd", "/d9600", "/f2000"}, keys + turns + ShotKey("key.png") + "Esc Esc");
        ASSERT_EQ(run.exitCode, 0) << run.out;
        char frame[32];
        std::snprintf(frame, sizeof frame, "bilder/bild%04d.png", k + 1);
        const Image played = Shot(frame), turned = Shot("key.png");
        int unequal = 0, lit = 0;
        for (int y = 0; y <= PictureBottom; ++y)
            for (int x = 0; x < 800; ++x) {
                unequal += !(played.At(x, y) == turned.At(x, y));
                lit += !played.Black(x, y);
            }
        EXPECT_GT(lit, 20000) << k;
        EXPECT_EQ(unequal, 0) << k << " turns: " << unequal << " of " << lit;
    }
}

// scene-render on the model itself: the animation sampled and played in one step.
TEST_F(SceneAnimation, SceneRenderPlaysTheModelsAnimation) {
    const float centre[3] = {0, 0, 0};
    WriteModel(centre, 60);
    ASSERT_EQ(Tool("scene-import", "kiste.gltf kiste.3dd"), 0) << output;
    ASSERT_EQ(Tool("scene-render", "kiste.3dd kiste.SEQ --frames a"), 0) << output;
    ASSERT_EQ(Tool("scene-render", "kiste.gltf --animation --frames b --gif b.gif"), 0) << output;
    EXPECT_NE(output.find("Bild 11/11"), std::string::npos) << output;
    for (int k = 1; k <= 11; ++k) {
        char name[32];
        std::snprintf(name, sizeof name, "/bild%04d.png", k);
        EXPECT_EQ(ReadText(dir / ("a" + std::string(name))),
                  ReadText(dir / ("b" + std::string(name))))
            << k;
    }
    EXPECT_FALSE(fs::exists(dir / "bild0012.png"));
    EXPECT_GT(fs::file_size(dir / "b.gif"), 1000u);
    // A model without an animation, a scene file: refused.
    std::ofstream(dir / "dreieck.obj") << "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n";
    EXPECT_EQ(Tool("scene-render", "dreieck.obj --animation --frames c"), 1) << output;
    EXPECT_NE(output.find("dreieck.obj: keine Animation im Modell"), std::string::npos) << output;
    EXPECT_EQ(Tool("scene-render", "kiste.gltf --animation 2 --frames c"), 1) << output;
    EXPECT_NE(output.find("keine solche Animation im Modell"), std::string::npos) << output;
    for (const auto& entry : fs::directory_iterator(dir))  // the sequence was a temporary file
        if (entry.path().extension() == ".SEQ") {
            EXPECT_EQ(entry.path().filename(), "kiste.SEQ") << entry.path() << " left behind";
        }
}

// A skinned mesh (one triangle bound to a bone node) plays its nodes' motion
// only, and stderr says so.
TEST_F(SceneAnimation, SkinnedMeshesMoveWithTheirNodesOnly) {
    std::string data;
    auto put = [&](const auto& value) {
        data.append(reinterpret_cast<const char*>(&value), sizeof value);
    };
    for (float v : {0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f}) put(v);  // 0: corners
    for (uint16_t i : {0, 1, 2, 0}) put(i);                                         // 36: indices
    for (int k = 0; k < 3; ++k) put(uint32_t{0});                                   // 44: joints
    for (int k = 0; k < 3; ++k)
        for (float w : {1.0f, 0.0f, 0.0f, 0.0f}) put(w);                            // 56: weights
    for (float t : {0.0f, 1.0f}) put(t);                                            // 104: times
    for (float q : {0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.5f, 0.8660254f}) put(q);  // 112: turns
    for (int k = 0; k < 16; ++k)
        put(k % 5 == 0 ? 1.0f : 0.0f);  // 144: the bone's inverse bind matrix
    std::ofstream(dir / "haut.bin", std::ios::binary) << data;
    std::ofstream(dir / "haut.gltf")
        << R"({"asset":{"version":"2.0"},"scene":0,"scenes":[{"nodes":[0,1]}],
"nodes":[{"name":"haut","mesh":0,"skin":0},{"name":"knochen"}],
"skins":[{"joints":[1],"inverseBindMatrices":6}],
"meshes":[{"primitives":[{"attributes":{"POSITION":0,"JOINTS_0":2,"WEIGHTS_0":3},"indices":1}]}],
"animations":[{"channels":[{"sampler":0,"target":{"node":1,"path":"rotation"}}],
"samplers":[{"input":4,"output":5}]}],"buffers":[{"byteLength":208,"uri":"haut.bin"}],
"bufferViews":[{"buffer":0,"byteOffset":0,"byteLength":36},{"buffer":0,"byteOffset":36,"byteLength":6},
{"buffer":0,"byteOffset":44,"byteLength":12},{"buffer":0,"byteOffset":56,"byteLength":48},
{"buffer":0,"byteOffset":104,"byteLength":8},{"buffer":0,"byteOffset":112,"byteLength":32},
{"buffer":0,"byteOffset":144,"byteLength":64}],
"accessors":[{"bufferView":0,"componentType":5126,"count":3,"type":"VEC3","min":[0,0,0],"max":[1,1,0]},
{"bufferView":1,"componentType":5123,"count":3,"type":"SCALAR"},
{"bufferView":2,"componentType":5121,"count":3,"type":"VEC4"},
{"bufferView":3,"componentType":5126,"count":3,"type":"VEC4"},
{"bufferView":4,"componentType":5126,"count":2,"type":"SCALAR","min":[0],"max":[1]},
{"bufferView":5,"componentType":5126,"count":2,"type":"VEC4"},
{"bufferView":6,"componentType":5126,"count":1,"type":"MAT4"}]})";
    ASSERT_EQ(Tool("scene-import", "haut.gltf haut.3dd"), 0) << output;
    EXPECT_NE(output.find("haut.gltf: Netze mit Knochen: die Animation bewegt nur ihre Knoten"),
              std::string::npos)
        << output;
    // The mesh's own node does not move: every picture keeps the rest pose.
    const std::string bytes = ReadText(dir / "haut.SEQ");
    ASSERT_EQ(bytes.size(), 11u * 2 * SequenceRecordSize);
    for (int p = 0; p < 11; ++p) {
        const BodyRecord body = DecodeBodyRecord(reinterpret_cast<const uint8_t*>(bytes.data()) +
                                                 (2 * p + 1) * SequenceRecordSize);
        EXPECT_EQ(body.Matrix, IdentityMatrix) << p;
        EXPECT_EQ(body.Offset, (Point{0, 0, 0})) << p;
    }
}

}  // namespace
