// mesh_reader.h -- a mesh file of a common 3D format, read into bodies of polygons.
//
// ReadLibraryMesh is the one place that runs the Open Asset Import Library
// (STL, PLY, OFF, glTF/GLB, 3DS, DAE, FBX and whatever else it knows; OBJ
// files have a reader of their own, obj_reader.h); it reads through the DOS
// file services, so names match without regard to case as everywhere, and
// hands back plain data (MeshScene) with nothing of the library left in it.
// Neither reader writes to the screen or to stderr: the lines for the host go
// into `notes` (each once).
//
// Every mesh placed in the file's node tree is one part, in the tree's order,
// with the node transforms applied. Formats whose convention is z up stand
// upright as y-up formats do: 3DS and COLLADA (its up_axis) by the library's
// own turn of the root node, FBX by its metadata (UpAxis, UpAxisSign).
// The model is centred on its bounding box and scaled uniformly so that, seen
// at viewer distance 9600 and focal length 2000, its box's near face (seen
// largest) spans `MeshFraming` of the 3000 × 2000 picture in the dimension
// that binds; the scene's coordinates then stay far inside 16 bits. The
// file's right-handed coordinates (y up, z towards the viewer) become the
// scene's (z away): z is negated and each face's corners reversed, so outer
// faces stay front faces. Faces keep their corners (any count, rounded to
// integers); repeated neighbouring corners are merged, faces left with no area
// dropped, and a face's first three corners span its plane in its own turning
// sense (the renderers take the normal from them).
//
// Colours: a material with a base-colour or diffuse texture (embedded, or a
// PNG or JPEG file beside the model) gets the texture's mean (texture_mean.h)
// times the material's colour; a mesh with vertex colours and no texture gets
// their mean; otherwise the material's diffuse colour, light grey
// (`MeshDefaultColour`) without a material. A texture that cannot be read
// leaves the material's colour, with a note naming the file.
//
// Bodies: one per part while there are at most 99 parts; beyond that parts of
// one colour are joined, and if still more than 99 remain, the smaller ones
// join the body of the nearest of the 99 largest (mesh_bodies.h).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "graphics/rgb.h"
#include "platform/dos/dos.h"
#include "platform/host/host_memory.h"
#include "scene/scene_model.h"

inline constexpr double MeshFraming = 0.9;  // share of the picture the projected box spans
inline constexpr Rgb MeshDefaultColour = {192, 192, 192};
inline constexpr int MeshDefaultFps = 10;      // samples per second of an animation
inline constexpr int MeshFirstAnimation = -2;  // MeshReadOptions::animation: the first, if any

// The polygons of one placed mesh: a run of MeshScene::polygonSizes and corners.
struct MeshPart {
    uint32_t firstPolygon = 0, polygonCount = 0;
    uint64_t firstCorner = 0;
};

struct MeshBody {
    Rgb Colour;
    uint32_t PolygonCount = 0;    // of all its parts
    std::vector<uint32_t> parts;  // indices into MeshScene::parts, in file order
};

// A body's transform in one picture of an animation.
struct MeshPose {
    ::Matrix Matrix = IdentityMatrix;
    Point Offset;
};

struct MeshAnimation {
    uint32_t pictures = 0;        // samples, the first at time 0
    std::vector<MeshPose> poses;  // picture-major: poses[p * bodies + b]
};

// The bodies of one mesh file, ready to become the scene model.
struct MeshScene {
    std::vector<MeshBody> bodies;
    std::vector<MeshPart> parts;
    // The two large arrays: resize leaves new elements unset (they are filled at once).
    FilledLaterVector<uint32_t> polygonSizes;  // corners of each polygon, parts in order
    FilledLaterVector<Point> corners;          // body-local corners of all polygons in order
    std::vector<std::string> remarks;          // remark texts for the scene (code page 437)
    std::vector<std::string> notes;            // lines for the host's stderr (code page 437)
    uint32_t meshCount = 0;                    // meshes placed in the file, before joining
    double scale = 0.0;                        // scene units per unit of the file
    MeshAnimation animation;                   // the one asked for (MeshReadOptions), sampled
};

struct MeshReadOptions {
    int animation = -1;         // index of the animation to sample; -1: none; or MeshFirstAnimation
    int fps = MeshDefaultFps;   // samples per second
    DosFile* opened = nullptr;  // the file already open under its name (ReadMesh closes it)
    // Called now and then while the library reads, with the share done (0..1).
    void (*progress)(float done) = nullptr;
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
    TooLarge,     // MeshKeepScale: a coordinate beyond the 16-bit range
    NoAnimation,  // the animation asked for is not in the file
};

// Reads the mesh file `fileName` (code page 437 path) into `mesh`, with its
// remarks: an OBJ file with ReadObjMesh (obj_reader.h), any other with
// ReadLibraryMesh.
MeshError ReadMesh(const std::string& fileName, const MeshReadOptions& options, MeshScene& mesh,
                   std::string& detail);

// The library's reading of the file, everything ReadMesh does but the
// remarks; the one function that runs the library. `detail` gets its own
// explanation when it refused the file. Its data of the file is freed on a
// second thread afterwards (FinishMeshRead).
MeshError ReadLibraryMesh(const std::string& fileName, const MeshReadOptions& options,
                          MeshScene& mesh, std::string& detail);

// Waits until the library's data of the last ReadMesh is freed (the next
// ReadMesh and the end of the program wait as well).
void FinishMeshRead();

// True when `extension` (".obj", any case) names a format the library reads;
// its list is asked for once.
bool MeshExtensionKnown(const std::string& extension);

// The German text for an error (code page 437), shown after "Fehler in Datei NAME: ".
std::string_view MeshErrorText(MeshError error);
