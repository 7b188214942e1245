// sequence_playback.h -- taking one picture of a sequence into the scene.
//
// PlaySequence (sequence_commands.h) reads a picture at a time and hands it
// here: the picture record sets the lighting and the surface mode, then the
// view parameters; each body record that differs from its body (BodyDiffers)
// becomes the body's transform and only that body's points are recomputed.
#pragma once

#include <cstdint>

#include "viewer/sequence_file.h"

// LightingOn from the flags; ToggleSurfaceMode when the picture was drawn in
// the other mode.
void TakePictureModes(const PictureRecord& picture);
// ViewMatrix, LightSource, ViewDistance and FocalLength from the record.
void TakePictureView(const PictureRecord& picture);
// BodyCount body records (50 bytes each) into bodies 1..BodyCount; returns
// how many bodies differed and were recomputed.
uint16_t TakePictureBodies(const uint8_t* bodyRecords);
