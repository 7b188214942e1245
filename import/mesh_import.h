// mesh_import.h -- a mesh file opened as a scene, exactly as a ".3DD" of it would be read.
//
// ImportMesh reads a mesh file (mesh_reader.h) into the scene model with the
// scene reader's messages and questions (SceneIo): "<name> wird gelesen...",
// the free memory, the open loop with its retry prompt, the remarks naming the
// source, "Körper: ", ", Polygone: ", the percentage (while the library reads,
// then while the bodies are built), "Punkte: " and the rest. Each body gets the
// identity matrix, offset 0, its colour and its polygons (first corner
// CornerStart, the others CornerVisibleEdge: no hidden edges), built corner by
// corner with AddCorner as the reader builds them, so the model equals the one
// read from the ".3DD" text that WriteSceneFile makes of it. The file is opened
// once. The reader's notes (textures that cannot be read, meshes joined,
// skinned meshes, the library's explanation of a refusal) go to the host's
// stderr (WriteHostNote). A file the library refuses, a model without polygons
// or with broken geometry, an animation asked for that it does not hold end
// the program with "Fehler in Datei <name>: <reason>" and exit code 1; no
// memory with "Nicht genügend Speicher", exit code 1.
#pragma once

#include <string>
#include <vector>

#include "import/mesh_reader.h"

// Remark texts of the last ImportMesh, for a ".3DD" of the scene (lines "rm " + text).
extern std::vector<std::string> ImportRemarks;
// The animation the last ImportMesh sampled (none unless asked for).
extern MeshAnimation ImportAnimation;

// What ImportMesh asks of the reader beyond the model: an animation to sample.
struct ImportOptions {
    int animation = -1;  // index, -1: none
    int fps = MeshDefaultFps;
};

// True when the file-name part of `fileName` ends in an extension the mesh
// library reads (any case) and that extension is not ".3DD".
bool IsMeshFileName(const std::string& fileName);

// The picker's masks for scene and mesh files: "*.3DD" first, then the mesh
// formats people have most (separated by ";").
extern const char* const SceneAndMeshMasks;

// Reads the mesh file `fileName` into Bodies (a scene still loaded is freed).
// After a failed open the user may edit the name; a name edited to a scene
// file is read by ReadScene. The name finally read is passed back. False when
// the user gave up at the name input (Esc, or I after a failed open).
bool ImportMesh(std::string& fileName, const ImportOptions& options = {});

// Reads the scene file or mesh file `fileName` by its extension: a mesh with
// ImportMesh, anything else (".3DD", no name) with ReadScene.
bool LoadScene(std::string& fileName);

// The bodies of `mesh` into the scene model, counted with PolygonDone.
void BuildMeshBodies(const MeshScene& mesh);
