// transform.h -- rotation and transform arithmetic of points, matrices and bodies.
//
// Angles are radians in 32-bit floats. Intermediate results are computed in
// the processor's extended precision (long double) and rounded to 32-bit
// floats where they are stored: matrix elements, angles, sines and cosines.
// (Point products use doubles where a double holds every sum of the matrix
// exactly: the same results, faster.) Every matrix-point product is rounded
// to the nearest integer, ties to even;
// a rounded value that does not fit 16 bits keeps its low 16 bits, and
// offsets are added modulo 65536.
//
// All rotations multiply from the left (M := R · M), so they turn about the
// fixed axes of the scene or of the view:
//     Rx = [1 0 0; 0 c -s; 0 s c]   Ry = [c 0 s; 0 1 0; -s 0 c]   Rz = [c -s 0; s c 0; 0 0 1]
#pragma once

#include <cstdint>

#include "scene/scene_model.h"

// View rotation and its angles (radians), set at start-up and by the viewer's
// controls; BuildViewMatrix and ViewAnglesFromMatrix convert between them.
extern Matrix
    ViewMatrix;  // Rz(ViewGamma) · Ry(ViewBeta) · Rx(ViewAlpha) when built from the angles
extern float ViewAlpha;  // about the X axis
extern float ViewBeta;   // about the Y axis
extern float ViewGamma;  // about the Z axis

// True when x, y and z are equal.
bool SamePoint(Point a, Point b);

// q[r] = round(M[r][0]·p.x + M[r][1]·p.y + M[r][2]·p.z) + offset[r], 16-bit.
Point TransformPoint(const Matrix& m, Point offset, Point p);
// q[r] = round(M[r][0]·p.x + M[r][1]·p.y + M[r][2]·p.z), 16-bit.
Point RotatePoint(const Matrix& m, Point p);
// out[i] = RotatePoint(m, World of point store index first + i) for i < count;
// how the matrix's rows are summed is chosen once for all of them. Several
// threads may rotate parts of one run at once.
void RotateWorldPoints(const Matrix& m, uint32_t first, int32_t count, Point* out);

// Round half to even of an extended value, kept to its low 16 bits (NaN: 0).
int16_t RoundToInt16(long double value);

// Degrees · 0.01745329252 and radians · 57.29577951 (not π/180, 180/π).
float DegToRad(float degrees);
float RadToDeg(float radians);

// M := Rx(angle) · M, Ry(angle) · M, Rz(angle) · M; cos and sin are stored as
// floats first, each new element is computed from the old ones.
void RotateX(Matrix& m, float angle);
void RotateY(Matrix& m, float angle);
void RotateZ(Matrix& m, float angle);

// Determinant, expanded along the first column as the renderer's lighting expects.
float Determinant(const Matrix& m);

// Turns body `body` (1..BodyCount) about the scene axes through its Offset by
// ax, then ay, then az (zero angles skipped), multiplies matrix row r by
// scale[r] (where not 1.0), adds shift to Offset (16-bit) and recomputes World
// of all its points. Pass UnitScale and ZeroPoint for no scaling or shifting.
void TransformBody(uint16_t body, float ax, float ay, float az, const ScaleFactors& scale,
                   Point shift);

// ViewMatrix := Identity turned by ViewAlpha about X, ViewBeta about Y,
// ViewGamma about Z (zero angles skipped).
void BuildViewMatrix();
// The inverse: sets ViewAlpha, ViewBeta, ViewGamma from ViewMatrix. Gamma and
// alpha come out in (-π/2, 3π/2), beta in [-π/2, π/2].
void ViewAnglesFromMatrix();
