// scene_export.h -- the scene model, and a sequence of it, written in the formats of other
// programs.
//
// ExportScene writes Bodies[1..BodyCount] to `path` (code page 437) in the
// format its extension names, in metres with y up (import/scene_units.h):
//
//   .glb / .gltf  glTF 2.0 (binary / text with the buffer embedded): each body
//                 a node "Koerper_n" with its mesh in body-local coordinates,
//                 triangulated (polygon_triangles.h), and its matrix and
//                 offset as the node's translation, rotation and scale
//                 (node_pose.h); its colour as the base colour of a material
//                 of its own (two-sided, not metallic). A camera node
//                 "Betrachter" shows the view given. With a sequence: one
//                 animation "Sequenz", a key per picture at `fps` pictures a
//                 second (linear between keys), each body's pose and the
//                 camera's place and turn; the opening angle is the first
//                 picture's (a file cannot animate it).
//   .obj          polygons as they are, each body a group with its material (.mtl beside)
//   .ply          polygons as they are, all bodies in one list, no colours
//   .stl          triangles, no colours
//
// OBJ, PLY and STL hold the scene coordinates (World) as the viewer shows
// them. Polygons of fewer than three corners are left out (counted). Each
// file is written to a new file beside its target and renamed over it only
// when complete; on failure every target is as it was.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "scene/scene_model.h"

// One picture's view and its bodies' transforms, as a sequence stores them.
struct SequenceView {
    ::Matrix ViewMatrix = IdentityMatrix;
    uint16_t ViewDistance = 0;
    uint16_t FocalLength = 0;
};
struct SequencePose {
    ::Matrix Matrix = IdentityMatrix;
    Point Offset;
};
struct SceneSequence {
    std::vector<SequenceView> views;  // one per picture
    std::vector<SequencePose> poses;  // BodyCount per picture, picture by picture
};

enum class ExportFormat { None, Glb, Gltf, Obj, Ply, Stl };

struct ExportResult {
    uint16_t error = 0;          // DOS error code of the writing; 0 when written
    std::string refusal;         // the mesh library's explanation when it refused
    uint32_t inexactPoses = 0;   // body poses written as their nearest rotation · scale
    uint32_t shortPolygons = 0;  // polygons of fewer than three corners left out
    uint32_t otherFocal = 0;     // pictures whose focal length is not the first's
};

// The format of a file name by its extension (any case).
ExportFormat ExportFormatOf(const std::string& path);

// `view` places the camera (and is its rest pose under a sequence); `sequence`
// may be null; `fps` 1..100.
ExportResult ExportScene(const std::string& path, ExportFormat format, const SequenceView& view,
                         const SceneSequence* sequence, int fps);
