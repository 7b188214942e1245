// mesh_colours.cpp -- MeshColours: texture means times the material's colour, vertex colour means.
#include "import/mesh_colours.h"

#include <assimp/material.h>

#include <cmath>

#include "import/mesh_reader.h"
#include "import/texture_mean.h"
#include "platform/dos/cp437.h"
#include "platform/dos/dos.h"

namespace {

uint8_t Component(float value) {
    // The negated test also sends NaN to 0, so the cast only sees values inside the byte range.
    // For 0.5 the product 127.5 rounds to 128.
    if (!(value > 0.0f)) return 0;
    if (value >= 1.0f) return 255;
    return static_cast<uint8_t>(std::nearbyint(value * 255.0f));
}

// The whole file, read through the DOS file services; false when it cannot be.
bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& bytes) {
    DosFile file;
    if (DosOpen(path, DosAccess::Read, file) != 0) return false;
    bytes.resize(DosFileSize(file));
    uint32_t got = 0;
    // An empty file counts as read without a DosRead call. A short read counts as a failure, and
    // the file is closed either way.
    const bool read = bytes.empty() ||
                      (DosRead(file, bytes.data(), static_cast<uint32_t>(bytes.size()), got) == 0 &&
                       got == bytes.size());
    DosClose(file);
    return read;
}

// A texture's name in the model taken as a path beside the model (absolute names kept).
std::string BesideModel(const std::string& model, std::string name) {
    // Separators are unified first, so the test for an absolute name and the joining need to know
    // only '/'. Model "models/car.obj" with texture "tex\a.png" gives "models/tex/a.png"; a model
    // name without a slash leaves the texture name alone.
    for (char& c : name)
        if (c == '\\') c = '/';
    if (!name.empty() && name[0] == '/') return name;
    const size_t slash = model.find_last_of('/');
    return slash == std::string::npos ? name : model.substr(0, slash + 1) + name;
}

// The mean of an embedded texture: a compressed file's bytes (height 0) or B, G, R, A texels.
bool EmbeddedMean(const aiTexture& texture, Rgb& mean) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(texture.pcData);
    // With height 0 the width holds the number of compressed bytes, not a count of texels.
    if (texture.mHeight == 0) return TextureMean(bytes, texture.mWidth, mean);
    static_assert(sizeof(aiTexel) == 4);
    return RawTextureMean(bytes, static_cast<size_t>(texture.mWidth) * texture.mHeight, mean);
}

}  // namespace

uint8_t ColourComponent(float value) {
    return Component(value);
}

bool TextureFileMean(const std::string& model, const std::string& name, Rgb& mean,
                     std::string& path) {
    std::vector<uint8_t> bytes;
    // Set before reading, so that the caller can name the full path in its note even when this
    // fails.
    path = BesideModel(model, name);
    return ReadWholeFile(path, bytes) && TextureMean(bytes.data(), bytes.size(), mean);
}

std::string TextureNote(const std::string& path) {
    return "Textur nicht lesbar, Farbe des Materials genommen: " + path;
}

// The index is not checked here; Of does that before calling. A readable texture decides the
// colour, then a named material's diffuse colour, then the default.
Rgb MeshColours::MaterialColour(unsigned index) {
    const aiMaterial* material = scene_.mMaterials[index];
    // White is the neutral factor: a texture whose material states no diffuse colour keeps its
    // plain mean.
    aiColor3D diffuse(1.0f, 1.0f, 1.0f);
    const bool coloured = material->Get(AI_MATKEY_COLOR_DIFFUSE, diffuse) == aiReturn_SUCCESS;
    aiString path;
    if (material->GetTexture(aiTextureType_BASE_COLOR, 0, &path) == aiReturn_SUCCESS ||
        material->GetTexture(aiTextureType_DIFFUSE, 0, &path) == aiReturn_SUCCESS) {
        Rgb mean;
        bool read = false;
        // An embedded texture is reported by this name; for a file, TextureFileMean replaces it
        // with the path it tried.
        std::string shown = Utf8ToCp437(path.C_Str());
        if (const aiTexture* embedded = scene_.GetEmbeddedTexture(path.C_Str())) {
            read = EmbeddedMean(*embedded, mean);
        } else {
            read = TextureFileMean(fileName_, Utf8ToCp437(path.C_Str()), mean, shown);
        }
        if (read) {
            // Tells Of that this colour comes from a texture and takes precedence over vertex
            // colours. A mean of 200 with a diffuse factor of 0.5 gives 100.
            textured_[index] = true;
            return {Component(mean.r / 255.0f * diffuse.r), Component(mean.g / 255.0f * diffuse.g),
                    Component(mean.b / 255.0f * diffuse.b)};
        }
        notes_.push_back(TextureNote(shown));
    }
    // Formats without materials get a stand-in from the library: unnamed, or by this name.
    aiString name;
    if (!coloured || material->Get(AI_MATKEY_NAME, name) != aiReturn_SUCCESS || name.length == 0 ||
        std::string_view(name.C_Str()) == AI_DEFAULT_MATERIAL_NAME)
        return MeshDefaultColour;
    return {Component(diffuse.r), Component(diffuse.g), Component(diffuse.b)};
}

// The order of precedence is textured material, mean of the vertex colours, plain material,
// default colour.
Rgb MeshColours::Of(const aiMesh& mesh) {
    const unsigned index = mesh.mMaterialIndex;
    std::optional<Rgb> material;
    if (index < materials_.size()) {
        // Worked out once per material and kept, so meshes sharing one neither read its texture
        // again nor repeat its note.
        if (!materials_[index]) materials_[index] = MaterialColour(index);
        material = materials_[index];
        if (textured_[index]) return *material;
    }
    if (mesh.HasVertexColors(0) && mesh.mNumVertices > 0) {
        double sum[3] = {};
        for (unsigned i = 0; i < mesh.mNumVertices; ++i) {
            const aiColor4D& c = mesh.mColors[0][i];
            // Each value is clamped before it is added, so a single one outside 0 to 1 cannot
            // outweigh the rest of the mean.
            sum[0] += std::clamp(c.r, 0.0f, 1.0f);
            sum[1] += std::clamp(c.g, 0.0f, 1.0f);
            sum[2] += std::clamp(c.b, 0.0f, 1.0f);
        }
        const double n = mesh.mNumVertices;
        return {Component(static_cast<float>(sum[0] / n)),
                Component(static_cast<float>(sum[1] / n)),
                Component(static_cast<float>(sum[2] / n))};
    }
    // Empty only when the mesh's material index lies beyond the table.
    return material.value_or(MeshDefaultColour);
}
