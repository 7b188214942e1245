// mesh_reader.h -- a mesh file of a common 3D format, read into bodies of polygons.
//
// ReadMesh reads the file with the Open Asset Import Library (OBJ, STL, PLY,
// OFF, glTF/GLB, 3DS, DAE and whatever else it knows) through the DOS file
// services, so names match without regard to case as everywhere. Every mesh
// placed in the file's node tree becomes one body, in the tree's order, with
// the node transforms applied; meshes after the 99th go into the 99th body
// (a remark says so). The model is centred on its bounding box and scaled
// uniformly so that the box's half diagonal is `MeshRadius` units: it fits
// the picture at viewer distance 9600 and focal length 2000 in every
// orientation and never wraps a 16-bit coordinate. The file's right-handed
// coordinates (y up, z towards the viewer) become the scene's (z away): z is
// negated and each face's corners reversed, so outer faces stay front faces.
// Faces keep their corners (any count, rounded to integers); repeated
// neighbouring corners are merged, faces left with no area dropped, and a
// face's first three corners are made to span its plane in its own turning
// sense (the renderers take the normal from them). A body's colour is its
// material's diffuse colour, light grey (`MeshDefaultColour`) without one.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "graphics/graphics_state.h"  // Rgb
#include "scene/scene_model.h"

inline constexpr double MeshRadius = 2400.0;  // half diagonal of the model's box, in scene units
inline constexpr Rgb MeshDefaultColour = {192, 192, 192};

struct MeshBody {
    Rgb Colour;
    uint32_t PolygonCount = 0;  // its polygons, following those of the bodies before
};

// The bodies of one mesh file, ready to become the scene model.
struct MeshScene {
    std::vector<MeshBody> bodies;
    std::vector<uint32_t> polygonSizes;  // corners of each polygon, all bodies in order
    std::vector<Point> corners;          // body-local corners of all polygons in order
    std::vector<std::string> remarks;    // remark texts for the scene (code page 437)
    uint32_t meshCount = 0;              // meshes placed in the file, before merging
    double scale = 0.0;                  // scene units per unit of the file
};

// When true, ReadMesh neither centres nor fits the model: the file's
// coordinates are metres (scene_units.h), and a model reaching beyond the
// 16-bit range is refused (MeshError::TooLarge). Set by scene-import --keep-scale.
extern bool MeshKeepScale;

enum class MeshError {
    None,
    Refused,      // the library cannot read the file
    Empty,        // no face with an area
    BadGeometry,  // a corner index outside its mesh, or a coordinate that is no number
    NoMemory,
    TooLarge,  // MeshKeepScale: a coordinate beyond the 16-bit range
};

// Reads the mesh file `fileName` (code page 437 path) into `mesh`. `detail`
// gets the library's own explanation when it refused the file. The library's
// own data of the file is freed on a second thread afterwards (FinishMeshRead).
MeshError ReadMesh(const std::string& fileName, MeshScene& mesh, std::string& detail);

// Waits until the library's data of the last ReadMesh is freed (the next
// ReadMesh and the end of the program wait as well).
void FinishMeshRead();

// The German text for an error (code page 437), shown after "Fehler in Datei NAME: ".
std::string_view MeshErrorText(MeshError error);
