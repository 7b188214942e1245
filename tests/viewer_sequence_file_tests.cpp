// Sequence records byte for byte, the default sequence name, BodyDiffers,
// metafile names and lines.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "render/view_state.h"
#include "scene/scene_model.h"
#include "scene/transform.h"
#include "viewer/metafile.h"
#include "viewer/sequence_file.h"

namespace {

// Pins down the 50-byte records of a sequence file and the names and text lines that go with them.
// The record tests encode known values, compare chosen bytes through Slice and Bytes, then decode
// the same buffer, so an error that cancels out in a round trip still shows. The tests of
// EncodeCurrentPicture and BodyDiffers work on the global scene, which they fill by hand and
// release with FreeScene before and after. The name tests run through tables of input and expected
// name.
std::vector<uint8_t> Bytes(std::initializer_list<int> values) {
    std::vector<uint8_t> bytes;
    for (int v : values) bytes.push_back(static_cast<uint8_t>(v));
    return bytes;
}

// 1.0f, -2.5f, 0.5f little-endian
const std::vector<uint8_t> One = Bytes({0x00, 0x00, 0x80, 0x3F});
const std::vector<uint8_t> MinusTwoAndAHalf = Bytes({0x00, 0x00, 0x20, 0xC0});
const std::vector<uint8_t> Half = Bytes({0x00, 0x00, 0x00, 0x3F});

// Does no bounds check: from + count must stay within the buffer. Returning a vector lets
// EXPECT_EQ compare length and content and print the bytes on a mismatch.
std::vector<uint8_t> Slice(const uint8_t* bytes, int from, int count) {
    return {bytes + from, bytes + from + count};
}

}  // namespace

TEST(EncodePictureRecord, LaysOutEveryFieldLittleEndian) {
    PictureRecord record;
    record.Flags = PictureFlagFilled | PictureFlagLighting;
    // Three different values sit on the diagonal, so each marks its own place: element [r][c]
    // starts at byte 1 + 4 * (3 * r + c), which gives 1, 17 and 33.
    record.ViewMatrix = {{{1.0f, 0.0f, 0.0f}, {0.0f, -2.5f, 0.0f}, {0.0f, 0.0f, 0.5f}}};
    record.LightSource = {-4000, 24000, -10000};
    record.BodyCount = 3;
    // 40000 lies above 32767, so the field has to be handled as unsigned 16 bits; it is stored as
    // 0x9C40, low byte first.
    record.ViewDistance = 40000;
    record.FocalLength = 2000;
    uint8_t bytes[SequenceRecordSize];
    // Filled with a non-zero pattern so that a byte the encoder leaves alone, such as the gap at
    // 43, shows up as 0xEE instead of passing as 0.
    std::memset(bytes, 0xEE, sizeof bytes);
    EncodePictureRecord(record, bytes);
    EXPECT_EQ(bytes[0], 0x81);
    EXPECT_EQ(Slice(bytes, 1, 4), One);
    EXPECT_EQ(Slice(bytes, 5, 4), Bytes({0, 0, 0, 0}));
    EXPECT_EQ(Slice(bytes, 17, 4), MinusTwoAndAHalf);
    EXPECT_EQ(Slice(bytes, 33, 4), Half);
    EXPECT_EQ(Slice(bytes, 37, 6), Bytes({0x60, 0xF0, 0xC0, 0x5D, 0xF0, 0xD8}));
    EXPECT_EQ(bytes[43], 0);
    EXPECT_EQ(Slice(bytes, 44, 6), Bytes({3, 0, 0x40, 0x9C, 0xD0, 0x07}));

    const PictureRecord back = DecodePictureRecord(bytes);
    EXPECT_EQ(back.Flags, record.Flags);
    EXPECT_EQ(back.ViewMatrix, record.ViewMatrix);
    EXPECT_EQ(back.LightSource, record.LightSource);
    EXPECT_EQ(back.BodyCount, 3);
    EXPECT_EQ(back.ViewDistance, 40000);
    EXPECT_EQ(back.FocalLength, 2000);
}

TEST(EncodeBodyRecord, MatrixOffsetAndZeroedRest) {
    BodyRecord record;
    record.Flags = BodyFlagChanged;
    record.Matrix = {{{0.5f, 1.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, -2.5f}}};
    record.Offset = {1, -1, 300};
    uint8_t bytes[SequenceRecordSize];
    std::memset(bytes, 0xEE, sizeof bytes);
    EncodeBodyRecord(record, bytes);
    EXPECT_EQ(bytes[0], 0x80);
    EXPECT_EQ(Slice(bytes, 1, 4), Half);
    EXPECT_EQ(Slice(bytes, 5, 4), One);
    EXPECT_EQ(Slice(bytes, 33, 4), MinusTwoAndAHalf);
    EXPECT_EQ(Slice(bytes, 37, 6), Bytes({1, 0, 0xFF, 0xFF, 0x2C, 0x01}));
    // The data of a body record ends at byte 42; the seven bytes up to the common record size must
    // be written as 0.
    EXPECT_EQ(Slice(bytes, 43, 7), Bytes({0, 0, 0, 0, 0, 0, 0}));
    const BodyRecord back = DecodeBodyRecord(bytes);
    EXPECT_EQ(back.Matrix, record.Matrix);
    EXPECT_EQ(back.Offset, record.Offset);
}

TEST(DecodeRecords, IgnoreTheUnusedBytesAndTheChangedFlag) {
    uint8_t bytes[SequenceRecordSize];
    EncodeBodyRecord(BodyRecord{}, bytes);
    // Sets the changed flag by hand, as the default record has none. The decoder drops it, so it
    // cannot be read from the Flags of a decoded body.
    bytes[0] = 0x80;
    for (int i = 43; i < 50; ++i) bytes[i] = 0xA5;
    BodyRecord body = DecodeBodyRecord(bytes);
    EXPECT_EQ(body.Flags, 0);
    EXPECT_EQ(body.Matrix, IdentityMatrix);
    EXPECT_EQ(body.Offset, ZeroPoint);

    PictureRecord picture;
    picture.BodyCount = 7;
    EncodePictureRecord(picture, bytes);
    bytes[43] = 0xA5;
    EXPECT_EQ(DecodePictureRecord(bytes).BodyCount, 7);
    EXPECT_EQ(DecodePictureRecord(bytes).LightSource, ZeroPoint);
}

TEST(EncodeCurrentPicture, ViewParametersThenEveryBodyWithItsChangedFlag) {
    FreeScene();
    BodyCount = 2;
    Bodies[1].Matrix = IdentityMatrix;
    Bodies[1].Offset = {10, 20, 30};
    Bodies[2].Matrix = {{{0.0f, -1.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}}};
    Bodies[2].Offset = {-5, 0, 5};
    ViewMatrix = IdentityMatrix;
    LightSource = {1, 2, 3};
    ViewDistance = 9600;
    FocalLength = 2000;
    SurfaceMode = false;
    LightingOn = true;
    bool changed[MaxBodies + 1] = {};
    changed[2] = true;
    std::vector<uint8_t> bytes;
    EncodeCurrentPicture(changed, bytes);
    // One picture record and two body records: 50 * (1 + 2) = 150, with body b starting at byte 50
    // * b.
    ASSERT_EQ(bytes.size(), 150u);
    const PictureRecord picture = DecodePictureRecord(bytes.data());
    EXPECT_EQ(picture.Flags, PictureFlagLighting);
    EXPECT_EQ(picture.BodyCount, 2);
    EXPECT_EQ(picture.ViewDistance, 9600);
    EXPECT_EQ(bytes[50], 0);
    EXPECT_EQ(bytes[100], 0x80);
    EXPECT_EQ(DecodeBodyRecord(bytes.data() + 50).Offset, (Point{10, 20, 30}));
    EXPECT_EQ(DecodeBodyRecord(bytes.data() + 100).Matrix, Bodies[2].Matrix);
    FreeScene();
}

TEST(BodyDiffers, AnyComponentOfMatrixOrOffset) {
    FreeScene();
    BodyCount = 1;
    Bodies[1].Matrix = {{{0.25f, 0.5f, 0.75f}, {1.0f, 1.25f, 1.5f}, {1.75f, 2.0f, 2.25f}}};
    Bodies[1].Offset = {100, -200, 300};
    BodyRecord same;
    same.Matrix = Bodies[1].Matrix;
    same.Offset = Bodies[1].Offset;
    same.Flags = BodyFlagChanged;  // the flag is no part of the comparison
    EXPECT_FALSE(BodyDiffers(1, same));
    for (int i = 0; i < 9; ++i) {
        BodyRecord r = same;
        // i runs through the matrix row by row: i = 5 is row 1, column 2. The start values are all
        // below 10, so the step goes to the next larger float, which a comparison with a tolerance
        // would miss.
        r.Matrix[i / 3][i % 3] =
            std::nextafter(r.Matrix[i / 3][i % 3], 10.0f);  // the smallest step
        EXPECT_TRUE(BodyDiffers(1, r)) << "element " << i;
    }
    for (int i = 0; i < 3; ++i) {
        BodyRecord r = same;
        int16_t* c = i == 0 ? &r.Offset.x : i == 1 ? &r.Offset.y : &r.Offset.z;
        *c = static_cast<int16_t>(*c + 1);
        EXPECT_TRUE(BodyDiffers(1, r)) << "offset " << i;
    }
    FreeScene();
}

// The directory part is split off first, then the rest is cut at its first dot. In the last case
// the "/" leaves a name of a, dot, b, backslash, c, which is cut to "a".
TEST(DefaultSequenceName, SceneNameUpToItsFirstDotThenSeq) {
    const std::pair<const char*, const char*> cases[] = {
        {"WUERFEL.3DD", "WUERFEL.SEQ"},
        {"scenes/uhr.3dd", "scenes/uhr.SEQ"},
        {"uhr", "uhr.SEQ"},
        {"a.b.3dd", "a.SEQ"},
        {"../szenen.alt/uhr", "../szenen.alt/uhr.SEQ"},  // the dot of a directory does not count
        {"C:UHR.3DD", "C:UHR.SEQ"},
        {"C:\\SZ.D\\UHR",
         "C:\\SZ.D\\UHR.SEQ"},  // a backslash separates with a drive or without "/"
        {"SZ.D\\UHR.3DD", "SZ.D\\UHR.SEQ"},
        {"./a.b\\c", "./a.SEQ"},  // with "/" and no drive it is part of the name
    };
    for (const auto& [scene, sequence] : cases)
        EXPECT_EQ(DefaultSequenceName(scene), sequence) << scene;
}

// The name part loses its extension, is cut to at most five characters without padding, and gets
// the counter modulo 1000 in three digits: 65535 % 1000 = 535, and 1000 becomes 000.
TEST(MetafileName, DirectoryFiveCharactersThreeDigits) {
    struct Case {
        const char* scene;
        uint16_t counter;
        const char* name;
    };
    const Case cases[] = {
        {"C:/SZENEN/WUERFEL.3DD", 1, "C:/SZENEN/WUERF001.MTF"},
        {"C:/SZENEN/WUERFEL.3DD", 2, "C:/SZENEN/WUERF002.MTF"},
        {"A.3DD", 1, "A001.MTF"},
        {"scenes/uhr.3dd", 42, "scenes/uhr042.MTF"},
        {"HAUS", 7, "HAUS007.MTF"},
        {"A.3DD", 999, "A999.MTF"},
        {"A.3DD", 1000, "A000.MTF"},
        {"A.3DD", 65535, "A535.MTF"},
        {"dir.x/kugeln.3dd", 10, "dir.x/kugel010.MTF"},
        {"C:\\SZENEN\\WUERFEL.3DD", 3, "C:\\SZENEN\\WUERF003.MTF"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MetafileName(c.scene, c.counter), c.name) << c.scene << " " << c.counter;
}

// Corners are x, y pairs, and the lines add 1500 to x and 1000 to y: (100, 0) becomes 1600 1000.
// The 3 counts corners, not array elements.
TEST(MetafileLines, TheTriangleExample) {
    std::string text;
    AppendMetafilePictureLine(text);
    const int16_t corners[] = {0, 0, 100, 0, 0, 100};
    AppendMetafilePolygonLines(text, Rgb{200, 10, 0}, 3, corners);
    EXPECT_EQ(text, "bb 0 0 2999 1999\r\ntc 200 10 0\r\nfp 3 1500 1000 1600 1000 1500 1100\r\n");
}

// No clipping takes place, and the sums need more than 16 bits: 32767 + 1500 = 34267 does not fit
// an int16_t.
TEST(MetafileLines, CornersOutsideThePlaneAsTheyAre) {
    std::string text;
    const int16_t corners[] = {-1600, -32768, 32767, 999, -1500, -1000};
    AppendMetafilePolygonLines(text, Rgb{0, 0, 0}, 3, corners);
    EXPECT_EQ(text, "tc 0 0 0\r\nfp 3 -100 -31768 34267 1999 0 0\r\n");
}
