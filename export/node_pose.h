// node_pose.h -- a body's transform and the viewer's eye as the translation,
// rotation and scale of a node in a file of y-up metres (scene_units.h).
//
// A body's matrix M and offset O become, with the axis change C (z negated),
// the node transform C·M·C and the translation C·O in metres. That matrix is
// written as a rotation R times a diagonal scale S (S applied first): exact
// when the matrix's columns are orthogonal; otherwise the nearest such pair
// found by alternating the best R for S (the rotation part of M·S) and the
// best S for R (each column's length along R's), and `exact` is false.
//
// The viewer's eye sits on the view's z axis at depth FocalLength −
// ViewDistance and looks along the view's +z with y up; the camera node looks
// along its −z, so its rotation has the columns C·x, C·y and −C·z of the view
// axes (the rows of ViewMatrix) in scene coordinates.
#pragma once

#include <cstdint>

#include "scene/scene_model.h"

struct NodePose {
    double translation[3] = {};         // metres
    double rotation[4] = {0, 0, 0, 1};  // unit quaternion x, y, z, w
    double scale[3] = {1, 1, 1};
    bool exact = true;  // rotation · scale gives the matrix back (to float rounding)
};

NodePose BodyNodePose(const Matrix& matrix, const Point& offset);
NodePose CameraNodePose(const Matrix& viewMatrix, uint16_t viewDistance, uint16_t focalLength);

// The scene matrix and offset (in scene units, unrounded) that a node pose stands for.
void BodyFromNodePose(const NodePose& pose, double matrix[3][3], double offset[3]);

// The vertical opening angle in radians of a picture plane 2000 units high
// at FocalLength; its width is 1.5 times its height.
double CameraYFov(uint16_t focalLength);
inline constexpr double CameraAspectRatio = 1.5;
