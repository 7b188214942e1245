// obj_reader.cpp -- ReadObjMesh: statements of the file in pieces, then framing, parts, colours and
// bodies.
#include "import/obj_reader.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "import/mesh_bodies.h"
#include "import/mesh_colours.h"
#include "import/mesh_geometry.h"
#include "platform/dos/cp437.h"
#include "platform/dos/dos.h"

namespace {

constexpr float DefaultDiffuse = 0.6f;  // the library's Kd of a material that names none
constexpr int NoMaterial = -1;          // a part before any "usemtl"

struct Material {
    std::string name;
    float kd[3] = {DefaultDiffuse, DefaultDiffuse, DefaultDiffuse};
    std::string texture;  // "map_Kd", code page 437
};

struct Run {
    uint32_t firstFace;
    int material;
};

struct ObjFile {
    LargeVector<float> xyz;                  // vertex positions
    std::vector<float> rgb;                  // vertex colours, where coloured[i]
    std::vector<bool> coloured;              // kept only once a vertex has a colour
    LargeVector<unsigned> indices;           // corners of the faces, 0-based vertex numbers
    LargeVector<uint32_t> faceSizes;         // corners per face (3 or more)
    std::vector<Run> runs;                   // parts: runs of faces
    std::vector<std::string> materialNames;  // "usemtl" names in order of first use
    std::unordered_map<std::string, int> materialIndex;
    std::vector<std::string> libraries;  // "mtllib" files
    std::string object;                  // name of the current object
    int material = NoMaterial;           // the current material
    bool newRun = true;                  // the next face opens a part
    bool broken = false;                 // a statement could not be read
};

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v';
}

const char* SkipBlanks(const char* p, const char* end) {
    while (p < end && IsBlank(*p)) ++p;
    return p;
}

// A number at p (a leading '+' allowed); false when none is there.
template <typename T>
bool NumberAt(const char*& p, const char* end, T& value) {
    p = SkipBlanks(p, end);
    if (p < end && *p == '+') ++p;
    const auto [next, error] = std::from_chars(p, end, value);
    if (error != std::errc()) return false;
    p = next;
    return true;
}

std::string_view RestOfLine(const char* p, const char* end) {
    p = SkipBlanks(p, end);
    while (end > p && IsBlank(end[-1])) --end;
    return {p, static_cast<size_t>(end - p)};
}

void Vertex(ObjFile& obj, const char* p, const char* end) {
    float v[7];
    int n = 0;
    while (n < 7 && NumberAt(p, end, v[n])) ++n;
    if (n < 3) {
        obj.broken = true;
        return;
    }
    if (n == 4 && v[3] != 0.0f) v[0] /= v[3], v[1] /= v[3], v[2] /= v[3];
    obj.xyz.insert(obj.xyz.end(), v, v + 3);
    const size_t vertex = obj.xyz.size() / 3 - 1;
    if (n >= 6) {
        obj.coloured.resize(vertex + 1, false);
        obj.rgb.resize(3 * vertex + 3, 0.0f);
        obj.coloured[vertex] = true;
        std::copy(v + 3, v + 6, obj.rgb.begin() + 3 * vertex);
    }
}

void Face(ObjFile& obj, const char* p, const char* end) {
    const size_t start = obj.indices.size();
    const long long vertices = static_cast<long long>(obj.xyz.size() / 3);
    for (;;) {
        long long index = 0;
        if (!NumberAt(p, end, index)) break;
        // 1-based, or counted back from the last vertex; 0 and what lies outside fail later.
        const long long zeroBased = index > 0 ? index - 1 : vertices + index;
        obj.indices.push_back(
            zeroBased >= 0 && zeroBased < (1LL << 32) - 1 ? static_cast<unsigned>(zeroBased) : ~0u);
        while (p < end && !IsBlank(*p)) ++p;  // "/vt/vn"
    }
    const size_t count = obj.indices.size() - start;
    if (count < 3) {  // points and lines are no faces
        obj.indices.resize(start);
        return;
    }
    if (obj.newRun) {
        obj.runs.push_back({static_cast<uint32_t>(obj.faceSizes.size()), obj.material});
        obj.newRun = false;
    }
    obj.faceSizes.push_back(static_cast<uint32_t>(count));
}

void UseMaterial(ObjFile& obj, std::string_view name) {
    const auto [at, fresh] = obj.materialIndex.try_emplace(
        std::string(name), static_cast<int>(obj.materialNames.size()));
    if (fresh) obj.materialNames.emplace_back(name);
    const int material = at->second;
    if (!obj.newRun && !obj.runs.empty() && obj.runs.back().material == NoMaterial) {
        obj.runs.back().material = material;  // the library gives the open part its first material
    } else if (material != obj.material) {
        obj.newRun = true;
    }
    obj.material = material;
}

void Statement(ObjFile& obj, const char* p, const char* end) {
    p = SkipBlanks(p, end);
    const char* word = p;
    while (p < end && !IsBlank(*p)) ++p;
    const std::string_view keyword(word, static_cast<size_t>(p - word));
    if (keyword == "v") {
        Vertex(obj, p, end);
    } else if (keyword == "f") {
        Face(obj, p, end);
    } else if (keyword == "o" || keyword == "g") {
        const std::string_view name = RestOfLine(p, end);
        if (!name.empty() && name != obj.object) {
            obj.object = name;
            obj.newRun = true;
        }
    } else if (keyword == "usemtl") {
        UseMaterial(obj, RestOfLine(p, end));
    } else if (keyword == "mtllib") {
        obj.libraries.emplace_back(RestOfLine(p, end));
    }
}

// Calls line(begin, end) for each line of the open file, read in pieces.
template <typename Line>
bool EachLine(DosFile& file, void (*progress)(float), const Line& line) {
    constexpr uint32_t Piece = 1u << 20;
    const uint32_t size = DosFileSize(file);
    std::vector<char> buffer(Piece);
    size_t kept = 0;  // the start of a line cut by the piece's end
    uint64_t done = 0;
    for (;;) {
        if (kept == buffer.size()) buffer.resize(buffer.size() * 2);  // a line longer than a piece
        uint32_t got = 0;
        if (DosRead(file, buffer.data() + kept, static_cast<uint32_t>(buffer.size() - kept), got) !=
            0)
            return false;
        done += got;
        const char* p = buffer.data();
        const char* end = buffer.data() + kept + got;
        const bool last = got == 0;
        for (;;) {
            const char* newline = static_cast<const char*>(std::memchr(p, '\n', end - p));
            if (newline == nullptr) {
                if (last && p < end) line(p, end);
                break;
            }
            line(p, newline);
            p = newline + 1;
        }
        if (last) return true;
        kept = static_cast<size_t>(end - p);
        std::memmove(buffer.data(), p, kept);
        if (progress != nullptr && size > 0) progress(static_cast<float>(done) / size);
    }
}

// The whole of a small file through the DOS file services.
bool ReadText(const std::string& path, std::string& text) {
    DosFile file;
    if (DosOpen(path, DosAccess::Read, file) != 0) return false;
    text.resize(DosFileSize(file));
    uint32_t got = 0;
    const bool read =
        text.empty() || (DosRead(file, text.data(), static_cast<uint32_t>(text.size()), got) == 0 &&
                         got == text.size());
    DosClose(file);
    return read;
}

std::string Directory(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// The materials of the "mtllib" files, by name (the first definition of a name counts).
std::unordered_map<std::string, Material> ReadLibraries(const ObjFile& obj,
                                                        const std::string& fileName) {
    std::unordered_map<std::string, Material> materials;
    for (const std::string& library : obj.libraries) {
        std::string text, name = library;
        for (char& c : name)
            if (c == '\\') c = '/';
        if (!ReadText(name[0] == '/' ? name : Directory(fileName) + name, text)) continue;
        Material* current = nullptr;
        std::vector<Material> ignored(1);
        for (size_t at = 0; at < text.size();) {
            size_t newline = text.find('\n', at);
            if (newline == std::string::npos) newline = text.size();
            const char* p = SkipBlanks(text.data() + at, text.data() + newline);
            const char* end = text.data() + newline;
            const char* word = p;
            while (p < end && !IsBlank(*p)) ++p;
            const std::string_view keyword(word, static_cast<size_t>(p - word));
            if (keyword == "newmtl") {
                const std::string key(RestOfLine(p, end));
                const auto [it, fresh] = materials.try_emplace(key, Material{key});
                current = fresh ? &it->second : &ignored[0];
            } else if (current != nullptr && keyword == "Kd") {
                for (float& k : current->kd)
                    if (!NumberAt(p, end, k)) break;
            } else if (current != nullptr && keyword == "map_Kd") {
                // Options ("-s 1 1 1", ...) come first; the file name is the last word.
                const std::string_view rest = RestOfLine(p, end);
                const size_t blank = rest.find_last_of(" \t");
                current->texture =
                    std::string(blank == std::string_view::npos ? rest : rest.substr(blank + 1));
            }
            at = newline + 1;
        }
    }
    return materials;
}

// Colour of each "usemtl" material (texture mean times Kd, or Kd), and whether it came from a
// texture.
void MaterialColours(const ObjFile& obj, const std::string& fileName, MeshScene& mesh,
                     std::vector<Rgb>& colours, std::vector<bool>& textured) {
    const std::unordered_map<std::string, Material> materials = ReadLibraries(obj, fileName);
    for (const std::string& name : obj.materialNames) {
        const auto found = materials.find(name);
        const Material material = found == materials.end() ? Material{name} : found->second;
        Rgb colour = {ColourComponent(material.kd[0]), ColourComponent(material.kd[1]),
                      ColourComponent(material.kd[2])};
        bool fromTexture = false;
        if (!material.texture.empty()) {
            Rgb mean;
            std::string path;
            if (TextureFileMean(fileName, material.texture, mean, path)) {
                colour = {ColourComponent(mean.r / 255.0f * material.kd[0]),
                          ColourComponent(mean.g / 255.0f * material.kd[1]),
                          ColourComponent(mean.b / 255.0f * material.kd[2])};
                fromTexture = true;
            } else {
                mesh.notes.push_back(TextureNote(path));
            }
        }
        colours.push_back(colour);
        textured.push_back(fromTexture);
    }
}

// Box of the vertices the faces use; false when a coordinate is no number or
// infinite. Vertices no face uses take the place of one that is used, so that
// rounding them stays inside 16 bits.
bool FitFaces(ObjFile& obj, Fit& fit) {
    double low[3] = {HUGE_VAL, HUGE_VAL, HUGE_VAL}, high[3] = {-HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
    const size_t vertices = obj.xyz.size() / 3;
    std::vector<bool> used(vertices);
    for (unsigned index : obj.indices)
        if (index < vertices) used[index] = true;
    for (size_t i = 0; i < vertices; ++i) {
        if (!used[i]) continue;
        for (int k = 0; k < 3; ++k) {
            const double v = obj.xyz[3 * i + k];
            if (!std::isfinite(v)) return false;
            low[k] = std::min(low[k], v);
            high[k] = std::max(high[k], v);
        }
    }
    const bool framed = FitBox(low, high, fit);
    const size_t inside =
        static_cast<size_t>(std::find(used.begin(), used.end(), true) - used.begin());
    for (size_t i = 0; i < vertices && inside < vertices; ++i)
        if (!used[i]) std::copy_n(obj.xyz.begin() + 3 * inside, 3, obj.xyz.begin() + 3 * i);
    return framed;
}

// The mean vertex colour of a run's corners; false unless every corner has one.
bool RunColour(const ObjFile& obj, uint64_t firstCorner, uint64_t endCorner, Rgb& colour) {
    if (obj.coloured.empty() || endCorner == firstCorner) return false;
    double sum[3] = {};
    for (uint64_t c = firstCorner; c < endCorner; ++c) {
        const unsigned index = obj.indices[c];
        if (index >= obj.coloured.size() || !obj.coloured[index]) return false;
        for (int k = 0; k < 3; ++k) sum[k] += std::clamp(obj.rgb[3 * index + k], 0.0f, 1.0f);
    }
    const double n = static_cast<double>(endCorner - firstCorner);
    colour = {ColourComponent(static_cast<float>(sum[0] / n)),
              ColourComponent(static_cast<float>(sum[1] / n)),
              ColourComponent(static_cast<float>(sum[2] / n))};
    return true;
}

// The runs of faces as parts, in scene units, with their colours; false when
// an index lies outside the vertices.
bool BuildParts(const ObjFile& obj, const Vertices& vertices, const std::vector<Rgb>& colours,
                const std::vector<bool>& textured, MeshScene& mesh,
                std::vector<PartSummary>& summaries) {
    mesh.corners.reserve(obj.indices.size());
    mesh.polygonSizes.reserve(obj.faceSizes.size());
    uint64_t corner = 0;
    for (size_t r = 0; r < obj.runs.size(); ++r) {
        const Run& run = obj.runs[r];
        const uint32_t endFace = r + 1 < obj.runs.size()
                                     ? obj.runs[r + 1].firstFace
                                     : static_cast<uint32_t>(obj.faceSizes.size());
        MeshPart part{static_cast<uint32_t>(mesh.polygonSizes.size()), 0, mesh.corners.size()};
        const uint64_t firstCorner = corner;
        for (uint32_t f = run.firstFace; f < endFace; ++f) {
            if (!AppendFace(obj.indices.data() + corner, obj.faceSizes[f], vertices, mesh))
                return false;
            corner += obj.faceSizes[f];
        }
        part.polygonCount = static_cast<uint32_t>(mesh.polygonSizes.size()) - part.firstPolygon;
        Rgb colour = run.material == NoMaterial ? MeshDefaultColour : colours[run.material];
        const bool fromTexture = run.material != NoMaterial && textured[run.material];
        if (Rgb mean; !fromTexture && RunColour(obj, firstCorner, corner, mean)) colour = mean;
        mesh.parts.push_back(part);
        summaries.push_back(Summary(colour, part, mesh, obj.runs.size() > MaxBodies));
    }
    return true;
}

}  // namespace

MeshError ReadObjMesh(const std::string& fileName, const MeshReadOptions& options,
                      MeshScene& mesh) {
    DosFile file;
    if (options.opened != nullptr) {
        file = *options.opened;
        DosSeek(file, 0);
    } else if (DosOpen(fileName, DosAccess::Read, file) != 0) {
        return MeshError::Refused;
    }
    ObjFile obj;
    const bool read = EachLine(file, options.progress, [&](const char* begin, const char* end) {
        Statement(obj, begin, end);
    });
    DosClose(file);
    if (!read || (obj.xyz.empty() && obj.faceSizes.empty())) return MeshError::Refused;
    if (obj.broken) return MeshError::Refused;
    if (options.animation >= 0) return MeshError::NoAnimation;

    Fit fit;
    if (!FitFaces(obj, fit)) return MeshError::BadGeometry;
    if (obj.runs.empty() || fit.scale == 0.0) return MeshError::Empty;
    if (!fit.inRange) return MeshError::TooLarge;
    Vertices vertices;
    vertices.Resize(obj.xyz.size() / 3);
    QuantiseRun(obj.xyz.data(), vertices.size(), fit, vertices.data());
    obj.xyz = {};

    std::vector<Rgb> colours;
    std::vector<bool> textured;
    MaterialColours(obj, fileName, mesh, colours, textured);
    std::vector<PartSummary> summaries;
    if (!BuildParts(obj, vertices, colours, textured, mesh, summaries))
        return MeshError::BadGeometry;
    if (mesh.polygonSizes.empty()) return MeshError::Empty;
    mesh.bodies = GroupParts(summaries);
    mesh.meshCount = static_cast<uint32_t>(obj.runs.size());
    mesh.scale = fit.scale;
    return MeshError::None;
}
