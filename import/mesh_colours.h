// mesh_colours.h -- inside import/: the colour of a placed mesh, from its material's texture, its
// vertex colours or its material's colour (mesh_reader.h tells which wins).
#pragma once

#include <assimp/scene.h>

#include <optional>
#include <string>
#include <vector>

#include "graphics/rgb.h"

// value 0..1 as a colour byte (rounded; below 0 or no number 0, from 1 on 255).
uint8_t ColourComponent(float value);
// The mean of texture file `name` (code page 437; '\\' taken as '/') beside
// the model `model`; `path` gets the file's path. False when it cannot be read.
bool TextureFileMean(const std::string& model, const std::string& name, Rgb& mean,
                     std::string& path);
// The note for a texture that cannot be read (code page 437).
std::string TextureNote(const std::string& path);

// Colours of the meshes of one library scene; each material is looked at
// once (its texture decoded once), so meshes of one material share a colour.
class MeshColours {
public:
    // `fileName` is the model's path: textures that are files are found beside it.
    MeshColours(const aiScene& scene, const std::string& fileName, std::vector<std::string>& notes)
        : scene_(scene), fileName_(fileName), notes_(notes), materials_(scene.mNumMaterials) {}
    Rgb Of(const aiMesh& mesh);

private:
    Rgb MaterialColour(unsigned index);
    const aiScene& scene_;
    const std::string& fileName_;
    std::vector<std::string>& notes_;
    std::vector<std::optional<Rgb>> materials_;
    std::vector<bool> textured_ = std::vector<bool>(materials_.size());
};
