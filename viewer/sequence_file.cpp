// sequence_file.cpp -- encoding and decoding the records of a sequence file.
#include "viewer/sequence_file.h"

#include <cstring>

#include "platform/dos/dos.h"
#include "render/view_state.h"
#include "scene/transform.h"

namespace {

// Translates between the scene in memory and the 50-byte records of a sequence file.
// CurrentPictureRecord gathers the view settings, and EncodeCurrentPicture puts them in front of
// one record per body; the decoders only fill a record and leave the scene alone. All numbers pass
// through the byte-wise Put and Get helpers, so the layout does not depend on the byte order of
// the machine. An offset changed in an encoder has to change in its decoder too, or existing files
// are misread.
void PutWord(uint8_t* p, uint16_t value) {
    p[0] = static_cast<uint8_t>(value & 0xFF);
    p[1] = static_cast<uint8_t>(value >> 8);
}
uint16_t GetWord(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

void PutMatrix(uint8_t* p, const Matrix& m) {
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            // The float's bits are copied unchanged and written low byte first, so 1.0 becomes 00
            // 00 80 3F. Element [1][2] has index 5 and lands in bytes 20..23 of the matrix.
            uint32_t bits;
            std::memcpy(&bits, &m[r][c], 4);
            for (int k = 0; k < 4; ++k)
                p[(r * 3 + c) * 4 + k] = static_cast<uint8_t>(bits >> (8 * k));
        }
}
Matrix GetMatrix(const uint8_t* p) {
    Matrix m;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            const uint8_t* q = p + (r * 3 + c) * 4;
            // The top byte is widened before its shift because it can reach the sign bit of an
            // int, as with BF in a negative float.
            uint32_t bits = q[0] | (q[1] << 8) | (q[2] << 16) | (static_cast<uint32_t>(q[3]) << 24);
            std::memcpy(&m[r][c], &bits, 4);
        }
    return m;
}

void PutPoint(uint8_t* p, Point v) {
    // The casts keep the bit pattern of negative coordinates: -2 is stored as FE FF, and GetPoint
    // casts it back to -2.
    PutWord(p, static_cast<uint16_t>(v.x));
    PutWord(p + 2, static_cast<uint16_t>(v.y));
    PutWord(p + 4, static_cast<uint16_t>(v.z));
}
Point GetPoint(const uint8_t* p) {
    return {static_cast<int16_t>(GetWord(p)), static_cast<int16_t>(GetWord(p + 2)),
            static_cast<int16_t>(GetWord(p + 4))};
}

}  // namespace

void EncodePictureRecord(const PictureRecord& record, uint8_t* bytes) {
    // Clearing first gives the unused byte 43 its 0; the matrix ends at byte 36, the light source
    // at 42, and the words start at 44.
    std::memset(bytes, 0, SequenceRecordSize);
    bytes[0] = record.Flags;
    PutMatrix(bytes + 1, record.ViewMatrix);
    PutPoint(bytes + 37, record.LightSource);
    PutWord(bytes + 44, record.BodyCount);
    PutWord(bytes + 46, record.ViewDistance);
    PutWord(bytes + 48, record.FocalLength);
}

PictureRecord DecodePictureRecord(const uint8_t* bytes) {
    PictureRecord record;
    record.Flags = bytes[0];
    record.ViewMatrix = GetMatrix(bytes + 1);
    record.LightSource = GetPoint(bytes + 37);
    record.BodyCount = GetWord(bytes + 44);
    record.ViewDistance = GetWord(bytes + 46);
    record.FocalLength = GetWord(bytes + 48);
    return record;
}

void EncodeBodyRecord(const BodyRecord& record, uint8_t* bytes) {
    std::memset(bytes, 0, SequenceRecordSize);
    bytes[0] = record.Flags;
    PutMatrix(bytes + 1, record.Matrix);
    PutPoint(bytes + 37, record.Offset);
}

BodyRecord DecodeBodyRecord(const uint8_t* bytes) {
    // Flags keeps its default 0, whatever the file holds in byte 0.
    BodyRecord record;
    record.Matrix = GetMatrix(bytes + 1);
    record.Offset = GetPoint(bytes + 37);
    return record;
}

PictureRecord CurrentPictureRecord() {
    PictureRecord record;
    record.Flags = static_cast<uint8_t>((SurfaceMode ? PictureFlagFilled : 0) |
                                        (LightingOn ? PictureFlagLighting : 0));
    record.ViewMatrix = ViewMatrix;
    record.LightSource = LightSource;
    record.BodyCount = BodyCount;
    record.ViewDistance = ViewDistance;
    record.FocalLength = FocalLength;
    return record;
}

void EncodeCurrentPicture(const bool* changed, std::vector<uint8_t>& bytes) {
    bytes.assign(PictureBytes(BodyCount), 0);
    EncodePictureRecord(CurrentPictureRecord(), bytes.data());
    for (uint16_t b = 1; b <= BodyCount; ++b) {
        BodyRecord record;
        // changed is indexed by body number from 1, so it needs at least BodyCount + 1 entries.
        record.Flags = changed[b] ? BodyFlagChanged : 0;
        record.Matrix = Bodies[b].Matrix;
        record.Offset = Bodies[b].Offset;
        // The picture record takes slot 0, so body b starts at b * 50: body 2 fills bytes
        // 100..149.
        EncodeBodyRecord(record, bytes.data() + b * SequenceRecordSize);
    }
}

bool BodyDiffers(uint16_t body, const BodyRecord& record) {
    // Exact comparison works because the file keeps each float bit for bit; a body that has not
    // moved since recording compares equal.
    const Body& current = Bodies[body];
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            if (record.Matrix[r][c] != current.Matrix[r][c]) return true;
    return !(record.Offset == current.Offset);
}

std::string DefaultSequenceName(const std::string& sceneName) {
    // The search starts at the file name, so a dot in a directory does not count. Only the first
    // dot matters: "HAUS.ALT.BLD" becomes "HAUS.SEQ".
    const std::size_t dot = sceneName.find('.', DosNameStart(sceneName));
    return (dot == std::string::npos ? sceneName : sceneName.substr(0, dot)) + ".SEQ";
}
