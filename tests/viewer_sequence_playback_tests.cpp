// Taking a played picture into the scene: only bodies whose record differs are recomputed.
#include <gtest/gtest.h>

#include <vector>

#include "render_scene_support.h"
#include "scene/transform.h"
#include "viewer/sequence_file.h"
#include "viewer/sequence_playback.h"

namespace {

// Checks that a played picture changes no more than it has to: TakePictureView takes over the view
// values, while TakePictureBodies compares the records with their bodies and transforms those that
// differ. The fixture builds two equal triangles, and CurrentBodies turns the scene into matching
// records that a test can then alter. Recomputation is made visible by planting a World value that
// the transform would not give and looking whether it survives.
class TakePicture : public ::testing::Test {
protected:
    void SetUp() override {
        ResetRenderState();
        for (int b = 0; b < 2; ++b) {
            ASSERT_TRUE(StartBody());
            AddTestPolygon({{CornerStart, {0, 0, 0}},
                            {CornerVisibleEdge, {100, 0, 0}},
                            {CornerVisibleEdge, {0, 100, 0}}});
            TransformBody(BodyCount, 0, 0, 0, UnitScale, ZeroPoint);
        }
    }
    void TearDown() override { FreeScene(); }

    // Body records of the scene as it stands.
    std::vector<uint8_t> CurrentBodies() const {
        // Holds body records alone, without a picture record in front, so body b, counted from 1,
        // lies at (b - 1) * SequenceRecordSize.
        std::vector<uint8_t> bytes(BodyCount * SequenceRecordSize);
        for (uint16_t b = 1; b <= BodyCount; ++b) {
            BodyRecord r;
            r.Matrix = Bodies[b].Matrix;
            r.Offset = Bodies[b].Offset;
            EncodeBodyRecord(r, bytes.data() + (b - 1) * SequenceRecordSize);
        }
        return bytes;
    }
    // The body number starts at 1, the point index at 0.
    static Point World(uint16_t body, int point) {
        return PointAt(Bodies[body].Points + point).World;
    }
};

}  // namespace

TEST_F(TakePicture, ARecordEqualToItsBodyCausesNoRecomputation) {
    std::vector<uint8_t> records = CurrentBodies();
    // a stale World value would be overwritten by a recomputation
    PointAt(Bodies[1].Points).World = {999, 999, 999};
    PointAt(Bodies[2].Points).World = {999, 999, 999};
    EXPECT_EQ(TakePictureBodies(records.data()), 0);
    EXPECT_EQ(World(1, 0), (Point{999, 999, 999}));
    EXPECT_EQ(World(2, 0), (Point{999, 999, 999}));
}

TEST_F(TakePicture, ADifferingRecordBecomesTheBodysTransform) {
    std::vector<uint8_t> records = CurrentBodies();
    BodyRecord moved;
    moved.Matrix = {{{0.0f, -1.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}}};  // 90° about z
    moved.Offset = {10, 20, 30};
    moved.Flags = BodyFlagChanged;
    // Overwrites the second record, which belongs to body 2; the first still equals body 1.
    EncodeBodyRecord(moved, records.data() + SequenceRecordSize);
    PointAt(Bodies[1].Points).World = {999, 999, 999};
    EXPECT_EQ(TakePictureBodies(records.data()), 1);
    EXPECT_EQ(World(1, 0), (Point{999, 999, 999}));  // body 1 untouched
    EXPECT_EQ(Bodies[2].Matrix, moved.Matrix);
    EXPECT_EQ(Bodies[2].Offset, moved.Offset);
    EXPECT_EQ(World(2, 1),
              (Point{10, 120, 30}));  // (100, 0, 0) turned to (0, 100, 0), then shifted
}

TEST_F(TakePicture, ViewParametersComeFromThePictureRecord) {
    PictureRecord picture;
    picture.ViewMatrix = {{{0.0f, 0.0f, 1.0f}, {0.0f, 1.0f, 0.0f}, {-1.0f, 0.0f, 0.0f}}};
    picture.LightSource = {1, -2, 3};
    // 65000 does not fit a signed 16-bit value, so the distance has to stay unsigned on its way
    // into the view state.
    picture.ViewDistance = 65000;
    picture.FocalLength = 7;
    TakePictureView(picture);
    EXPECT_EQ(ViewMatrix, picture.ViewMatrix);
    EXPECT_EQ(LightSource, picture.LightSource);
    EXPECT_EQ(ViewDistance, 65000);
    EXPECT_EQ(FocalLength, 7);
}
