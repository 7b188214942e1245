// import_animated_model.h -- a glTF model with one animation, for the animation tests: a box
// (2 × 1 × 0.5, centred at `centre`) on node 0, turned about +y from 0 to `degrees` in one second
// by two rotation keys; "turn.bin" beside the file holds the buffer.
#pragma once

#include <cmath>
#include <string>

namespace animated_model {

// Builds the bytes of turn.bin, which the JSON text in Gltf describes by fixed offsets, so the
// order of the writes here and the views there have to change together. Corners come first, then
// triangle indices, the two key times and the two rotations. A test stores both strings in one
// directory, since Gltf names the buffer by a relative path.
inline std::string Buffer(const float centre[3], double degrees) {
    std::string data;
    auto put = [&](float v) { data.append(reinterpret_cast<const char*>(&v), 4); };
    for (int k = 0; k < 8; ++k) {
        put(centre[0] + ((k & 1) ? 1.0f : -1.0f));
        put(centre[1] + ((k & 2) ? 0.5f : -0.5f));
        put(centre[2] + ((k & 4) ? 0.25f : -0.25f));
    }
    const int triangles[12][3] = {{0, 2, 3}, {0, 3, 1}, {4, 5, 7}, {4, 7, 6}, {0, 1, 5}, {0, 5, 4},
                                  {2, 6, 7}, {2, 7, 3}, {0, 4, 6}, {0, 6, 2}, {1, 3, 7}, {1, 7, 5}};
    for (const auto& t : triangles)
        for (int i : t) {
            const uint16_t index = static_cast<uint16_t>(i);
            data.append(reinterpret_cast<const char*>(&index), 2);
        }
    put(0.0f);
    put(1.0f);
    // A quaternion holds half the turning angle, hence 360 rather than 180: 90 degrees give a half
    // angle of pi/4, and y and w both become about 0.7071. The first key is 0 0 0 1, no turn.
    const double half = degrees * 3.14159265358979323846 / 360.0;
    for (float v : {0.0f, 0.0f, 0.0f, 1.0f}) put(v);
    for (float v :
         {0.0f, static_cast<float>(std::sin(half)), 0.0f, static_cast<float>(std::cos(half))})
        put(v);
    return data;  // 96 + 72 + 8 + 32 bytes
}

// The byte length 208 is 96 + 72 + 8 + 32, the four blocks of Buffer. The position bounds of 9 are
// wider than the box, so they hold for a centre moved a few units.
inline const std::string Gltf =
    R"({"asset":{"version":"2.0"},"scene":0,"scenes":[{"nodes":[0]}],"nodes":[{"name":"kiste","mesh":0}],
"meshes":[{"primitives":[{"attributes":{"POSITION":0},"indices":1,"material":0}]}],
"materials":[{"name":"rot","pbrMetallicRoughness":{"baseColorFactor":[1,0.2,0.1,1]}}],
"animations":[{"name":"drehen","channels":[{"sampler":0,"target":{"node":0,"path":"rotation"}}],
"samplers":[{"input":2,"output":3,"interpolation":"LINEAR"}]}],
"buffers":[{"byteLength":208,"uri":"turn.bin"}],
"bufferViews":[{"buffer":0,"byteOffset":0,"byteLength":96},{"buffer":0,"byteOffset":96,"byteLength":72},
{"buffer":0,"byteOffset":168,"byteLength":8},{"buffer":0,"byteOffset":176,"byteLength":32}],
"accessors":[{"bufferView":0,"componentType":5126,"count":8,"type":"VEC3","min":[-9,-9,-9],"max":[9,9,9]},
{"bufferView":1,"componentType":5123,"count":36,"type":"SCALAR"},
{"bufferView":2,"componentType":5126,"count":2,"type":"SCALAR","min":[0],"max":[1]},
{"bufferView":3,"componentType":5126,"count":2,"type":"VEC4"}]})";

}  // namespace animated_model
