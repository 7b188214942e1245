// viewer_e2e_scenes_tests.cpp -- the sample scenes: their file layout, and that each reads and
// draws.
#include <cstring>
#include <string>
#include <vector>

#include "viewer_e2e_support.h"

using namespace e2e;

namespace {

// Checks the sample scenes in two ways: as bytes on disk, and by running the viewer on them. The
// scene texts must keep strict line ends, and the recorded clock sequence must fit the number of
// bodies in its scene. The last test draws each scene as lines and then filled, and compares how
// many pixels are lit.
const char* const SampleScenes[] = {"wuerfel.3dd", "uhr.3dd", "kugeln.3dd", "haus.3dd"};

class SampleScene : public ViewerTest {};

TEST_F(SampleScene, LinesEndInCrLfWithNothingAfterTheLastNumber) {
    for (const char* scene : SampleScenes) {
        SCOPED_TRACE(scene);
        const std::string text = ReadText(dir / scene);
        ASSERT_FALSE(text.empty());
        EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
        size_t start = 0, remarks = 0, bodies = 0;
        while (start < text.size()) {
            const size_t end = text.find("\r\n", start);
            // Must stop the test: npos + 2 wraps round to 1, and the loop would start over without
            // end.
            ASSERT_NE(end, std::string::npos) << "line without CR LF at " << start;
            const std::string line = text.substr(start, end - start);
            EXPECT_EQ(line.find('\n'), std::string::npos) << line;
            EXPECT_EQ(line.find('\r'), std::string::npos) << line;
            // Remark lines may begin or end with spaces, other lines may not.
            if (!line.empty() && line.rfind("rm", 0) != 0) {
                EXPECT_NE(line.back(), ' ') << line;
                EXPECT_NE(line[0], ' ') << line;
            }
            remarks += line.rfind("rm", 0) == 0;
            bodies += line == "ka";
            start = end + 2;
        }
        EXPECT_GE(remarks, 3u);
        EXPECT_GE(bodies, 1u);
    }
}

TEST_F(SampleScene, ClockSequenceHasOnePictureRecordAndARecordPerBody) {
    // 50-byte records, little-endian: a picture record, then one per body of uhr.3dd
    const std::string seq = ReadText(fs::path(KUBOLUX_SOURCE_DIR) / "scenes" / "uhr.seq");
    const std::string scene = ReadText(dir / "uhr.3dd");
    int bodies = 0;
    // Steps on by 2 only, because the CR LF that ends one "ka" line may also be the one before the
    // next.
    for (size_t at = scene.find("\r\nka\r\n"); at != std::string::npos;
         at = scene.find("\r\nka\r\n", at + 2))
        ++bodies;
    ASSERT_EQ(bodies, 5);
    // Five bodies and the picture record make 6 × 50 = 300 bytes.
    const size_t pictureBytes = 50 * static_cast<size_t>(bodies + 1);
    ASSERT_GT(seq.size(), 0u);
    // Whole pictures only, which also keeps the reads below inside the data.
    ASSERT_EQ(seq.size() % pictureBytes, 0u);
    // Low byte first: A0 0F gives 0x0FA0 = 4000. The casts keep bytes from 0x80 up from being
    // sign-extended.
    auto u16 = [&](size_t at) {
        return static_cast<uint16_t>(uint8_t(seq[at]) | uint8_t(seq[at + 1]) << 8);
    };
    // Collects the bytes from the highest down, then copies the bits: 00 00 80 3F becomes
    // 0x3F800000, which is 1.0.
    auto f32 = [&](size_t at) {
        uint32_t bits = 0;
        for (int i = 3; i >= 0; --i) bits = bits << 8 | uint8_t(seq[at + i]);
        float f;
        std::memcpy(&f, &bits, 4);
        return f;
    };
    for (size_t picture = 0; picture < seq.size(); picture += pictureBytes) {
        SCOPED_TRACE(picture / pictureBytes + 1);
        EXPECT_EQ(uint8_t(seq[picture]), 0x81);  // filled, lit
        EXPECT_EQ(u16(picture + 44), bodies);
        EXPECT_EQ(u16(picture + 46), 4000);
        EXPECT_EQ(u16(picture + 48), 2000);
        // the view matrix is a rotation: orthonormal rows
        for (int r = 0; r < 3; ++r)
            for (int s = 0; s < 3; ++s) {
                // Nine floats start at byte 1, row by row, 12 bytes a row. A row times itself must
                // give 1, times another row 0.
                float dot = 0;
                for (int c = 0; c < 3; ++c)
                    dot += f32(picture + 1 + 12 * r + 4 * c) * f32(picture + 1 + 12 * s + 4 * c);
                EXPECT_NEAR(dot, r == s ? 1.0f : 0.0f, 1e-5f);
            }
        for (int b = 1; b <= bodies; ++b) {
            // Slot 0 is the picture record, so body 5 starts at byte 250 and ends with the picture
            // at 300.
            const size_t record = picture + 50 * static_cast<size_t>(b);
            // Entries 0, 4 and 8 are the diagonal, so each body's matrix must be the identity.
            for (int k = 0; k < 9; ++k)
                EXPECT_EQ(f32(record + 1 + 4 * k), k % 4 == 0 ? 1.0f : 0.0f);
            // The OR is zero only if all three values are.
            EXPECT_EQ(u16(record + 37) | u16(record + 39) | u16(record + 41), 0);
        }
    }
}

TEST_F(SampleScene, EachReadsAndDrawsInWireFrameAndFilled) {
    for (const char* scene : SampleScenes) {
        SCOPED_TRACE(scene);
        // the distance dialog after reading, then Demo 1 switched to filled pictures
        RunResult run = Run({scene}, "Enter Enter \"41\" Enter" + ShotKey("wire.png") + "\"c\"" +
                                         ShotKey("filled.png") + "Esc Esc");
        EXPECT_EQ(run.exitCode, 0) << run.out;
        const Image reading = Shot("start.png");
        EXPECT_GT(reading.NonBlack(0, 0, 799, 599), 2000);  // remarks and statistics
        const int wire = Shot("wire.png").NonBlack(0, 0, 799, PictureBottom);
        const int filled = Shot("filled.png").NonBlack(0, 0, 799, PictureBottom);
        EXPECT_GT(wire, 300);
        // Surfaces cover more pixels than their lines, so this also shows that "c" took effect.
        EXPECT_GT(filled, wire);
    }
}

}  // namespace
