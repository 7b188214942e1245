// sequence_file.h -- the animation sequence file: its records, its default name.
//
// A sequence (".SEQ") is a file of 50-byte records without a header; numbers
// are little-endian, float32 in the IEEE single format. A picture is N + 1
// records for a scene of N bodies: the picture record, then one body record
// per body 1..N. The file is a plain concatenation of pictures.
//
//   picture record                     body record
//   0      flags (0x80 filled, 0x01 lit)  0      0x80: changed since last written
//   1..36  ViewMatrix, row by row         1..36  the body's Matrix, row by row
//   37..42 LightSource x, y, z (int16)    37..42 the body's Offset x, y, z (int16)
//   43     not used                       43..49 not used
//   44     N, the body count (uint16)
//   46     ViewDistance (uint16)
//   48     FocalLength (uint16)
//
// Unused bytes are written as 0; readers ignore them and the changed flag.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "scene/scene_model.h"

inline constexpr uint32_t SequenceRecordSize = 50;
inline constexpr uint8_t PictureFlagFilled = 0x80;    // drawn with filled polygons (SurfaceMode)
inline constexpr uint8_t PictureFlagLighting = 0x01;  // LightingOn
inline constexpr uint8_t BodyFlagChanged = 0x80;      // moved or turned since last written

struct PictureRecord {
    uint8_t Flags = 0;
    ::Matrix ViewMatrix = IdentityMatrix;
    Point LightSource;
    uint16_t BodyCount = 0;  // N
    uint16_t ViewDistance = 0;
    uint16_t FocalLength = 0;
};

struct BodyRecord {
    uint8_t Flags = 0;  // BodyFlagChanged or 0
    ::Matrix Matrix = IdentityMatrix;
    Point Offset;
};

void EncodePictureRecord(const PictureRecord& record, uint8_t* bytes);  // 50 bytes
PictureRecord DecodePictureRecord(const uint8_t* bytes);          // flags kept, byte 43 ignored
void EncodeBodyRecord(const BodyRecord& record, uint8_t* bytes);  // 50 bytes
BodyRecord DecodeBodyRecord(const uint8_t* bytes);                // flag and bytes 43..49 ignored

// Bytes of one picture of a scene of `bodies` bodies: (bodies + 1) × 50.
inline uint32_t PictureBytes(uint16_t bodies) {
    return (static_cast<uint32_t>(bodies) + 1) * SequenceRecordSize;
}

// The picture record of the current view parameters and BodyCount.
PictureRecord CurrentPictureRecord();
// The whole current picture into `bytes`: the picture record, then body
// 1..BodyCount with its flag from changed[b].
void EncodeCurrentPicture(const bool* changed, std::vector<uint8_t>& bytes);

// True when the record's Matrix or Offset differs from body `body`'s in any
// component (floats compared exactly).
bool BodyDiffers(uint16_t body, const BodyRecord& record);

// The scene file name up to its first "." (of the file-name part), then
// ".SEQ"; a name without "." gets ".SEQ" appended.
std::string DefaultSequenceName(const std::string& sceneName);
