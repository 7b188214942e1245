// projection.h -- from a scene point to picture units or pixels.
//
// View transform: v = ViewMatrix · World, rounded to int16. Perspective:
// k = FocalLength / |v.z + ViewDistance - FocalLength|, so the projection
// centre lies at depth FocalLength - ViewDistance and a corner behind it is
// drawn like one as far in front. A corner exactly at the centre is drawn as
// if it were one unit away.
#pragma once

#include <cstdint>

#include "scene/scene_model.h"

float PerspectiveFactor(int16_t viewZ);
// Clears ScreenDone of the body's points: a new picture projects them afresh.
void ResetScreenDone(const Body& body);
// Projects into picture units (filled pictures); nothing when ScreenDone is set.
void ProjectToPicture(ScenePoint& point);
// Projects into pixels (wire-frame pictures); nothing when ScreenDone is set.
void ProjectToPixels(ScenePoint& point);
// Pixel position of a point in picture units (low 16 bits of the sums).
void PictureToPixel(int16_t px, int16_t py, int16_t& x, int16_t& y);

// A pixel position, as PictureToPixel gives it.
struct PixelXY {
    int16_t x, y;
};
// For the count points from store index first: screen[i] := the Screen that
// ProjectToPicture gives point first + i, pixels[i] := PictureToPixel of it.
// The points themselves (Screen, ScreenDone) are left alone.
void ProjectPointsToPicture(uint32_t first, int32_t count, Point* screen, PixelXY* pixels);
