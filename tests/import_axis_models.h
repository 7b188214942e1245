// import_axis_models.h -- an axis model written in several mesh formats: a red box on +x, a
// green one on +y, a blue one on +z (unit boxes centred 2 units out), for the up-direction tests.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace axis_model {

// Writes one scene of three coloured boxes as OBJ, glTF, 3DS, COLLADA and FBX, so that the same
// geometry can be read back through different importers. The geometry writers share one table of
// boxes, one corner numbering and one triangle list, so a change there reaches them together. They
// return strings and store nothing: the caller has to save a companion file under the name its
// main file mentions, achsen.mtl for OBJ and achsen.bin for glTF. COLLADA and FBX take the up axis
// as a parameter, which alters the declaration while the coordinates stay as they are.
struct Box {
    const char* name;
    float r, g, b;
    std::array<float, 3> centre;
};
// The names become object and material names and, in COLLADA, the stem of the ids, so they must
// differ from each other and need no escaping. Colour parts run from 0 to 1; ThreeDs scales them
// to bytes.
inline const Box Boxes[3] = {
    {"rot", 1, 0, 0, {2, 0, 0}}, {"gruen", 0, 1, 0, {0, 2, 0}}, {"blau", 0, 0, 1, {0, 0, 2}}};

// Corner k of a box (bit 0: +x, bit 1: +y, bit 2: +z) and its 12 outward triangles.
inline std::array<float, 3> Corner(const Box& box, int k) {
    return {box.centre[0] + ((k & 1) ? 0.5f : -0.5f), box.centre[1] + ((k & 2) ? 0.5f : -0.5f),
            box.centre[2] + ((k & 4) ? 0.5f : -0.5f)};
}
// Counterclockwise seen from outside. For 0 2 3 the edges from corner 0 are +y and +x+y, and their
// cross product points to -z, the side this triangle lies on.
inline constexpr int Triangles[12][3] = {{0, 2, 3}, {0, 3, 1}, {4, 5, 7}, {4, 7, 6},
                                         {0, 1, 5}, {0, 5, 4}, {2, 6, 7}, {2, 7, 3},
                                         {0, 4, 6}, {0, 6, 2}, {1, 3, 7}, {1, 7, 5}};

inline std::string Obj() {
    std::string text = "mtllib achsen.mtl\n";
    for (int b = 0; b < 3; ++b) {
        text += std::string("o ") + Boxes[b].name + "\nusemtl " + Boxes[b].name + "\n";
        for (int k = 0; k < 8; ++k) {
            const auto c = Corner(Boxes[b], k);
            text += "v " + std::to_string(c[0]) + " " + std::to_string(c[1]) + " " +
                    std::to_string(c[2]) + "\n";
        }
        // OBJ counts vertices from 1 through the whole file, not per object, so box b starts at 8b
        // + 1: the triangle 0 2 3 of box 2 is written as 17 19 20.
        for (const auto& t : Triangles)
            text += "f " + std::to_string(8 * b + t[0] + 1) + " " +
                    std::to_string(8 * b + t[1] + 1) + " " + std::to_string(8 * b + t[2] + 1) +
                    "\n";
    }
    return text;
}

// Holds the materials that Obj selects with usemtl; both take the names from Boxes, so they match
// without further care.
inline std::string Mtl() {
    std::string text;
    for (const Box& box : Boxes)
        text += std::string("newmtl ") + box.name + "\nKd " + std::to_string(box.r) + " " +
                std::to_string(box.g) + " " + std::to_string(box.b) + "\n";
    return text;
}

// glTF: the buffer "achsen.bin" (GltfBuffer) holds per box 8 corners then 36 uint16 indices.
inline std::string GltfBuffer() {
    std::string data;
    for (const Box& box : Boxes) {
        for (int k = 0; k < 8; ++k) {
            const auto c = Corner(box, k);
            // Three packed floats as they lie in memory, which is the little-endian order glTF
            // asks for when the host is little-endian too.
            data.append(reinterpret_cast<const char*>(c.data()), 12);
        }
        // Indices start again at 0 for each box, because each mesh has a position accessor of its
        // own.
        for (const auto& t : Triangles)
            for (int i : t) {
                const uint16_t index = static_cast<uint16_t>(i);
                data.append(reinterpret_cast<const char*>(&index), 2);
            }
    }
    return data;
}

// Views and accessors are listed in pairs, positions then indices, so box b owns the numbers 2b
// and 2b + 1; for box 1 these are 2 and 3.
inline std::string Gltf() {
    std::string nodes, meshes, materials, views, accessors;
    for (int b = 0; b < 3; ++b) {
        // JSON allows no trailing comma, so the separator goes before an entry and is empty for
        // the first.
        const std::string n = std::to_string(b), sep = b ? "," : "";
        const Box& box = Boxes[b];
        nodes += sep + "{\"mesh\":" + n + "}";
        meshes += sep + "{\"primitives\":[{\"attributes\":{\"POSITION\":" + std::to_string(2 * b) +
                  "},\"indices\":" + std::to_string(2 * b + 1) + ",\"material\":" + n + "}]}";
        materials += sep + "{\"name\":\"" + box.name +
                     "\",\"pbrMetallicRoughness\":{\"baseColorFactor\":[" + std::to_string(box.r) +
                     "," + std::to_string(box.g) + "," + std::to_string(box.b) + ",1]}}";
        // One box takes 96 + 72 = 168 bytes in GltfBuffer. Box 2 starts at 336, its indices at
        // 432, and it ends at 504, the length given for the buffer below.
        views +=
            sep + "{\"buffer\":0,\"byteOffset\":" + std::to_string(b * 168) +
            ",\"byteLength\":96},{\"buffer\":0,\"byteOffset\":" + std::to_string(b * 168 + 96) +
            ",\"byteLength\":72}";
        // Corner 0 has the three bits clear and corner 7 has them set, so they are the minimum and
        // maximum that glTF requires for positions.
        const auto lo = Corner(box, 0), hi = Corner(box, 7);
        accessors += sep + "{\"bufferView\":" + std::to_string(2 * b) +
                     ",\"componentType\":5126,\"count\":8,\"type\":\"VEC3\",\"min\":[" +
                     std::to_string(lo[0]) + "," + std::to_string(lo[1]) + "," +
                     std::to_string(lo[2]) + "],\"max\":[" + std::to_string(hi[0]) + "," +
                     std::to_string(hi[1]) + "," + std::to_string(hi[2]) +
                     "]},{\"bufferView\":" + std::to_string(2 * b + 1) +
                     ",\"componentType\":5123,\"count\":36,\"type\":\"SCALAR\"}";
    }
    return "{\"asset\":{\"version\":\"2.0\"},\"scene\":0,\"scenes\":[{\"nodes\":[0,1,2]}],"
           "\"nodes\":[" +
           nodes + "],\"meshes\":[" + meshes + "],\"materials\":[" + materials +
           "],\"buffers\":[{\"byteLength\":504,\"uri\":\"achsen.bin\"}],\"bufferViews\":[" + views +
           "],\"accessors\":[" + accessors + "]}";
}

// 3DS chunks: id (uint16), length with the header (uint32), contents.
inline std::string Chunk(uint16_t id, const std::string& contents) {
    // The header is filled field by field at offsets 0 and 2, since a struct of these two fields
    // would normally be padded to 8 bytes.
    std::string out(6, '\0');
    // The length counts the header as well: a chunk around one uint32 says 10. Nested calls build
    // the inner chunks first, so a parent's length covers its children.
    const uint32_t length = static_cast<uint32_t>(contents.size() + 6);
    std::memcpy(&out[0], &id, 2);
    std::memcpy(&out[2], &length, 4);
    return out + contents;
}

// The type decides how many bytes are written, so plain literals need it spelled out: Bytes(3)
// would give the four bytes of an int where a count needs two.
template <typename T>
std::string Bytes(T value) {
    return std::string(reinterpret_cast<const char*>(&value), sizeof value);
}

inline std::string ThreeDs() {
    std::string editor = Chunk(0x3D3E, Bytes<uint32_t>(3));  // mesh version
    for (const Box& box : Boxes) {
        // 3DS names end with a zero byte. It has to be appended as a character, because a string's
        // own terminator is not part of its size and would be lost on joining.
        const std::string name = std::string(box.name) + '\0';
        const std::string rgb = {static_cast<char>(box.r * 255), static_cast<char>(box.g * 255),
                                 static_cast<char>(box.b * 255)};
        // The materials go in ahead of the objects, whose face groups refer to them by name.
        editor += Chunk(0xAFFF, Chunk(0xA000, name) + Chunk(0xA020, Chunk(0x0011, rgb)));
    }
    for (const Box& box : Boxes) {
        // Vertex and face lists begin with a 16-bit count, which has to agree with the loops
        // below.
        std::string vertices = Bytes<uint16_t>(8);
        for (int k = 0; k < 8; ++k)
            for (float v : Corner(box, k)) vertices += Bytes(v);
        // The material group lists the faces that use it: material name, count, then the face
        // numbers, here the full 0 to 11.
        std::string faces = Bytes<uint16_t>(12), used = std::string(box.name) + '\0';
        used += Bytes<uint16_t>(12);
        for (uint16_t f = 0; f < 12; ++f) {
            for (int i : Triangles[f]) faces += Bytes(static_cast<uint16_t>(i));
            // A face record is four 16-bit words: three corners and a word of flags, left at 0.
            faces += Bytes<uint16_t>(0);
            used += Bytes(f);
        }
        // The group is a chunk inside the face chunk, so it follows the last face record and is
        // counted in that chunk's length.
        faces += Chunk(0x4130, used);
        editor += Chunk(0x4000, std::string(box.name) + '\0' +
                                    Chunk(0x4100, Chunk(0x4110, vertices) + Chunk(0x4120, faces)));
    }
    return Chunk(0x4D4D, Chunk(0x0002, Bytes<uint32_t>(3)) + Chunk(0x3D3D, editor));
}

inline std::string Collada(const char* upAxis) {
    std::string effects, materials, geometries, nodes;
    for (const Box& box : Boxes) {
        const std::string n = box.name;
        effects += "<effect id=\"" + n +
                   "-fx\"><profile_COMMON><technique sid=\"t\"><lambert><diffuse><color>" +
                   std::to_string(box.r) + " " + std::to_string(box.g) + " " +
                   std::to_string(box.b) +
                   " 1</color></diffuse></lambert></technique></profile_COMMON></effect>";
        materials +=
            "<material id=\"" + n + "-mat\"><instance_effect url=\"#" + n + "-fx\"/></material>";
        std::string positions, indices;
        for (int k = 0; k < 8; ++k)
            for (float v : Corner(box, k)) positions += std::to_string(v) + " ";
        // Indices count from 0 within the box's own position source, so no offset is added as in
        // Obj.
        for (const auto& t : Triangles)
            for (int i : t) indices += std::to_string(i) + " ";
        // The array count 24 is 8 corners of 3 numbers. The triangles name their material by the
        // symbol m, which the node below binds to the box's real material.
        geometries += "<geometry id=\"" + n + "-geo\"><mesh><source id=\"" + n +
                      "-pos\"><float_array id=\"" + n + "-arr\" count=\"24\">" + positions +
                      "</float_array><technique_common><accessor source=\"#" + n +
                      "-arr\" count=\"8\" stride=\"3\"><param name=\"X\" type=\"float\"/><param "
                      "name=\"Y\" type=\"float\"/><param name=\"Z\" type=\"float\"/></accessor>"
                      "</technique_common></source><vertices id=\"" +
                      n + "-vtx\"><input semantic=\"POSITION\" source=\"#" + n +
                      "-pos\"/></vertices><triangles material=\"m\" count=\"12\"><input "
                      "semantic=\"VERTEX\" source=\"#" +
                      n + "-vtx\" offset=\"0\"/><p>" + indices +
                      "</p></triangles></mesh></geometry>";
        nodes += "<node id=\"" + n + "\"><instance_geometry url=\"#" + n +
                 "-geo\"><bind_material><technique_common><instance_material symbol=\"m\" "
                 "target=\"#" +
                 n + "-mat\"/></technique_common></bind_material></instance_geometry></node>";
    }
    return std::string(
               "<?xml version=\"1.0\"?>\n<COLLADA "
               "xmlns=\"http://www.collada.org/2005/11/COLLADASchema\" "
               "version=\"1.4.1\"><asset><unit meter=\"1\"/><up_axis>") +
           upAxis + "</up_axis></asset><library_effects>" + effects +
           "</library_effects><library_materials>" + materials +
           "</library_materials><library_geometries>" + geometries +
           "</library_geometries><library_visual_scenes><visual_scene id=\"s\">" + nodes +
           "</visual_scene></library_visual_scenes><scene><instance_visual_scene "
           "url=\"#s\"/></scene></COLLADA>\n";
}

// ASCII FBX with the up axis of GlobalSettings given (1 y, 2 z).
inline std::string Fbx(int upAxis) {
    std::string objects, connections;
    for (int b = 0; b < 3; ++b) {
        const Box& box = Boxes[b];
        // Object ids must be unique across the file and 0 stands for the scene root; box 1 gets
        // geometry 101, model 201 and material 301.
        const std::string n = box.name, g = std::to_string(100 + b), m = std::to_string(200 + b),
                          t = std::to_string(300 + b);
        std::string vertices, indices;
        for (int k = 0; k < 8; ++k)
            for (float v : Corner(box, k))
                vertices += (vertices.empty() ? "" : ",") + std::to_string(v);
        // FBX marks the last corner of a polygon by storing -i - 1, which keeps corner 0
        // distinguishable: 0 2 3 becomes 0,2,-4.
        for (const auto& tri : Triangles)
            indices += (indices.empty() ? "" : ",") + std::to_string(tri[0]) + "," +
                       std::to_string(tri[1]) + "," + std::to_string(-tri[2] - 1);
        objects +=
            "\tGeometry: " + g + ", \"Geometry::" + n +
            "\", \"Mesh\" {\n\t\tVertices: *24 {\n\t\t\ta: " + vertices +
            "\n\t\t}\n\t\tPolygonVertexIndex: *36 {\n\t\t\ta: " + indices +
            "\n\t\t}\n\t\tGeometryVersion: 124\n"
            "\t\tLayerElementMaterial: 0 {\n\t\t\tVersion: 101\n\t\t\tMappingInformationType: "
            "\"AllSame\"\n\t\t\tReferenceInformationType: \"IndexToDirect\"\n\t\t\tMaterials: *1 "
            "{\n\t\t\t\ta: 0\n\t\t\t}\n\t\t}\n\t\tLayer: 0 {\n\t\t\tVersion: 100\n\t\t\t"
            "LayerElement:  {\n\t\t\t\tType: \"LayerElementMaterial\"\n\t\t\t\tTypedIndex: 0\n"
            "\t\t\t}\n\t\t}\n\t}\n";
        objects += "\tModel: " + m + ", \"Model::" + n + "\", \"Mesh\" {\n\t\tVersion: 232\n\t}\n";
        objects +=
            "\tMaterial: " + t + ", \"Material::" + n +
            "\", \"\" {\n\t\tVersion: 102\n\t\tShadingModel: \"lambert\"\n\t\tProperties70:  {\n"
            "\t\t\tP: \"DiffuseColor\", \"Color\", \"\", \"A\"," +
            std::to_string(box.r) + "," + std::to_string(box.g) + "," + std::to_string(box.b) +
            "\n\t\t}\n\t}\n";
        // Each connection names the child first, then its parent: geometry under model, model
        // under the root 0, material under model.
        connections += "\tC: \"OO\"," + g + "," + m + "\n\tC: \"OO\"," + m + ",0\n\tC: \"OO\"," +
                       t + "," + m + "\n";
    }
    return "; FBX 7.4.0 project file\nFBXHeaderExtension:  {\n\tFBXHeaderVersion: "
           "1003\n\tFBXVersion: "
           "7400\n}\nGlobalSettings:  {\n\tVersion: 1000\n\tProperties70:  {\n\t\tP: \"UpAxis\", "
           "\"int\", \"Integer\", \"\"," +
           std::to_string(upAxis) +
           "\n\t\tP: \"UpAxisSign\", \"int\", \"Integer\", \"\",1\n\t}\n}\nObjects:  {\n" +
           objects + "}\nConnections:  {\n" + connections + "}\n";
}

}  // namespace axis_model
