// gltf_export.cpp -- WriteGltf: bodies as nodes with meshes and materials, the camera, the
// animation.
#include "export/gltf_export.h"

#include <tiny_gltf.h>

#include <algorithm>
#include <cstring>
#include <ostream>
#include <streambuf>

#include "export/node_pose.h"
#include "export/polygon_triangles.h"
#include "import/scene_units.h"

namespace {

// An output stream's bytes written straight to a DOS file.
class DosFileBuffer : public std::streambuf {
public:
    // Keeps only a reference, so the file must stay open for as long as the buffer lives. No put
    // area is set up: block writes go through xsputn, and single characters reach it through
    // overflow.
    explicit DosFileBuffer(DosFile& file) : file_(file) {}
    uint16_t error = 0;

protected:
    // The first failure sticks in error: later calls skip DosWrite and report 0 bytes, which the
    // stream takes as a failure. WriteGltf reads the code from here afterwards, since a stream
    // only knows that it failed, not why.
    std::streamsize xsputn(const char* bytes, std::streamsize count) override {
        uint32_t written = 0;
        if (error == 0) error = DosWrite(file_, bytes, static_cast<uint32_t>(count), written);
        // A short write can come back without a DOS error, so the count is compared as well and
        // recorded as 101.
        if (error == 0 && written != count) error = 101;
        return error == 0 ? count : 0;
    }
    int_type overflow(int_type c) override {
        // eof means there is no character to store; not_eof returns a value other than eof, so the
        // stream does not take it as a failure.
        if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
        const char byte = traits_type::to_char_type(c);
        return xsputn(&byte, 1) == 1 ? c : traits_type::eof();
    }

private:
    DosFile& file_;
};

// The model's one buffer and its views and accessors.
struct Builder {
    tinygltf::Model& model;
    // Refers to the vector inside model.buffers[0], so model.buffers must not be resized or
    // cleared while a Builder is in use.
    std::vector<unsigned char>& data;

    // A view of `size` bytes, copied from `bytes` unless null (filled by the caller).
    int View(const void* bytes, size_t size, int target) {
        // Rounds the end up to a multiple of 4, padding with zero bytes: 5 bytes become (5 + 3) &
        // ~3 = 8, and 8 stay 8. The padding lies between views and belongs to none.
        data.resize((data.size() + 3) & ~size_t{3});  // every view on a 4-byte boundary
        tinygltf::BufferView view;
        view.buffer = 0;
        view.byteOffset = data.size();
        view.byteLength = size;
        view.target = target;
        const size_t at = data.size();
        // May move the whole buffer, so a pointer into data taken before this call is invalid
        // after it. Callers that pass null fetch their pointer from byteOffset afterwards.
        data.resize(at + size);
        if (bytes != nullptr && size != 0) std::memcpy(data.data() + at, bytes, size);
        model.bufferViews.push_back(view);
        return static_cast<int>(model.bufferViews.size() - 1);
    }
    int Accessor(int view, int componentType, int type, size_t count, std::vector<double> low = {},
                 std::vector<double> high = {}) {
        tinygltf::Accessor accessor;
        accessor.bufferView = view;
        accessor.componentType = componentType;
        accessor.type = type;
        accessor.count = count;
        // Left empty, the bounds are not written. glTF requires them for POSITION and for the
        // times of an animation, so those callers pass them.
        accessor.minValues = std::move(low);
        accessor.maxValues = std::move(high);
        model.accessors.push_back(accessor);
        return static_cast<int>(model.accessors.size() - 1);
    }
    int Floats(const std::vector<float>& values, int type, int per, std::vector<double> low = {},
               std::vector<double> high = {}) {
        // Target 0 marks the view as neither vertex nor index data, which suits animation keys.
        // `per` must match `type`: 12 floats with per = 3 are 4 elements of VEC3.
        const int view = View(values.data(), values.size() * sizeof(float), 0);
        return Accessor(view, TINYGLTF_COMPONENT_TYPE_FLOAT, type, values.size() / per,
                        std::move(low), std::move(high));
    }
};

// One name serves the body's node, mesh and material; the number is the body's own, counted from
// 1.
std::string BodyName(uint16_t body) {
    return "Koerper_" + std::to_string(body);
}

// Scratch of one body, kept from body to body.
struct BodyScratch {
    std::vector<Point> local;
    std::vector<uint32_t> polygon, triangles;
};

// The body's points in file axes and metres as a view of their own; their
// bounds go to low and high.
int AddPositions(Builder& b, const Body& body, BodyScratch& scratch, std::vector<double>& low,
                 std::vector<double>& high) {
    const size_t count = static_cast<size_t>(body.PointCount);
    // Triangles reads these points next, so AddPositions must run first for each body; scratch
    // still holds the previous body until then.
    scratch.local.resize(count);
    const int view = b.View(nullptr, count * 3 * sizeof(float), TINYGLTF_TARGET_ARRAY_BUFFER);
    // Taken after View, which may have moved the buffer.
    unsigned char* out = b.data.data() + b.model.bufferViews[view].byteOffset;
    float lo[3] = {HUGE_VALF, HUGE_VALF, HUGE_VALF}, hi[3] = {-HUGE_VALF, -HUGE_VALF, -HUGE_VALF};
    for (size_t i = 0; i < count; ++i) {
        const Point p = PointAt(body.Points + static_cast<uint32_t>(i)).Local;
        scratch.local[i] = p;
        const float f[3] = {static_cast<float>(p.x / SceneUnitsPerMetre),
                            static_cast<float>(p.y / SceneUnitsPerMetre),
                            static_cast<float>(-p.z / SceneUnitsPerMetre)};
        // The bounds come from the very floats that are written, so they match the data exactly,
        // and the negated z needs no swapping of low and high. A body without points leaves them
        // infinite.
        for (int k = 0; k < 3; ++k) lo[k] = std::min(lo[k], f[k]), hi[k] = std::max(hi[k], f[k]);
        std::memcpy(out + i * sizeof f, f, sizeof f);
    }
    low.assign(lo, lo + 3);
    high.assign(hi, hi + 3);
    return view;
}

// The body's polygons as triangles into scratch.triangles (point numbers of the body).
void Triangles(const Body& body, BodyScratch& scratch, ExportResult& result) {
    scratch.triangles.clear();
    // Corners is one run of polygons; PolygonLength gives the corners of the one starting at i,
    // and i steps on by that many.
    for (int32_t i = 0; i < body.CornerCount;) {
        const int32_t n = PolygonLength(body, i, body.CornerCount);
        scratch.polygon.clear();
        // Negating z mirrors the body and would turn every face inside out; reading the corners
        // backwards undoes that. With i = 4 and n = 3, k runs 6, 5, 4. Subtracting body.Points
        // turns a scene-wide point number into one counted from 0 within the body.
        for (int32_t k = i + n; k-- > i;)  // the other turning for the file's axes
            scratch.polygon.push_back(CornerAt(body.Corners + static_cast<uint32_t>(k)).Vertex -
                                      body.Points);
        if (n < 3) ++result.shortPolygons;
        Triangulate(scratch.local.data(), scratch.polygon.data(), scratch.polygon.size(),
                    scratch.triangles);
        i += n;
    }
}

// The triangles' point numbers, in 16 bits when every number fits (half the bytes).
int AddIndices(Builder& b, const std::vector<uint32_t>& triangles, int32_t points) {
    if (points > 65536) {
        const int view =
            b.View(triangles.data(), triangles.size() * 4, TINYGLTF_TARGET_ELEMENT_ARRAY_BUFFER);
        return b.Accessor(view, TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT, TINYGLTF_TYPE_SCALAR,
                          triangles.size());
    }
    // Each number is narrowed on its own, so the view is reserved empty and filled afterwards,
    // through a pointer fetched once View has resized the buffer.
    const int view = b.View(nullptr, triangles.size() * 2, TINYGLTF_TARGET_ELEMENT_ARRAY_BUFFER);
    unsigned char* out = b.data.data() + b.model.bufferViews[view].byteOffset;
    for (size_t i = 0; i < triangles.size(); ++i) {
        const uint16_t index = static_cast<uint16_t>(triangles[i]);
        std::memcpy(out + i * 2, &index, 2);
    }
    return b.Accessor(view, TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT, TINYGLTF_TYPE_SCALAR,
                      triangles.size());
}

// Adds exactly one node per call, with or without a mesh. AddAnimation and the scene's node list
// rely on body n being node n − 1.
void AddBody(Builder& b, uint16_t number, BodyScratch& scratch, ExportResult& result) {
    const Body& body = Bodies[number];
    const std::string name = BodyName(number);
    tinygltf::Node node;
    node.name = name;
    const NodePose pose = BodyNodePose(body.Matrix, body.Offset);
    if (!pose.exact) ++result.inexactPoses;
    node.translation.assign(pose.translation, pose.translation + 3);
    node.rotation.assign(pose.rotation, pose.rotation + 4);
    node.scale.assign(pose.scale, pose.scale + 3);
    std::vector<double> low, high;
    // Noted before AddPositions, so that the rollback below also removes the alignment padding. No
    // accessor needs undoing, as the one for the positions is made only once there are triangles.
    const size_t viewsBefore = b.model.bufferViews.size(), bytesBefore = b.data.size();
    const int positions = AddPositions(b, body, scratch, low, high);
    Triangles(body, scratch, result);
    if (scratch.triangles.empty()) {  // no mesh: its points are not written either
        b.model.bufferViews.resize(viewsBefore);
        b.data.resize(bytesBefore);
    } else {
        tinygltf::Material material;
        material.name = name;
        material.pbrMetallicRoughness.baseColorFactor = {
            body.Colour.r / 255.0, body.Colour.g / 255.0, body.Colour.b / 255.0, 1.0};
        // glTF takes a missing metallicFactor as 1, which would show the bodies as metal; 0 with
        // full roughness gives a matt surface.
        material.pbrMetallicRoughness.metallicFactor = 0.0;
        material.pbrMetallicRoughness.roughnessFactor = 1.0;
        material.doubleSided = true;  // the viewer may show back faces
        b.model.materials.push_back(material);

        tinygltf::Primitive primitive;
        primitive.mode = TINYGLTF_MODE_TRIANGLES;
        primitive.material = static_cast<int>(b.model.materials.size() - 1);
        // The points are in the body's local coordinates; the node's translation, rotation and
        // scale place them.
        primitive.attributes["POSITION"] =
            b.Accessor(positions, TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_VEC3,
                       static_cast<size_t>(body.PointCount), low, high);
        primitive.indices = AddIndices(b, scratch.triangles, body.PointCount);
        tinygltf::Mesh gltfMesh;
        gltfMesh.name = name;
        gltfMesh.primitives.push_back(primitive);
        b.model.meshes.push_back(gltfMesh);
        node.mesh = static_cast<int>(b.model.meshes.size() - 1);
    }
    b.model.nodes.push_back(node);
}

void AddCamera(Builder& b, const SequenceView& view, const SceneSequence* sequence,
               ExportResult& result) {
    // glTF animation channels can move a node but not change a camera's opening angle, so one
    // focal length must serve the whole sequence: that of its first picture.
    const uint16_t focal = sequence != nullptr ? sequence->views[0].FocalLength : view.FocalLength;
    tinygltf::Camera camera;
    camera.name = "Betrachter";
    camera.type = "perspective";
    camera.perspective.yfov = CameraYFov(focal);
    camera.perspective.aspectRatio = CameraAspectRatio;
    camera.perspective.znear = 0.01;
    camera.perspective.zfar = 1000.0;  // far beyond every 16-bit coordinate
    b.model.cameras.push_back(camera);
    // Counts the pictures whose opening angle the file cannot show. Their eye positions still
    // follow their own focal length, as AddAnimation passes it to CameraNodePose.
    if (sequence != nullptr)
        for (const SequenceView& v : sequence->views) result.otherFocal += v.FocalLength != focal;

    tinygltf::Node node;
    node.name = "Betrachter";
    node.camera = 0;
    const NodePose pose = CameraNodePose(view.ViewMatrix, view.ViewDistance, view.FocalLength);
    node.translation.assign(pose.translation, pose.translation + 3);
    node.rotation.assign(pose.rotation, pose.rotation + 4);
    // Must follow the last body: the camera is then node BodyCount, the index used for its
    // channels.
    b.model.nodes.push_back(node);
}

// Quaternions q and −q turn alike; each key takes the sign nearer the one before.
void AppendRotation(std::vector<float>& rotations, const double q[4]) {
    // Without the sign change, interpolation between two nearly equal turns could go the long way
    // round. After (0, 0, 0, 1), a key (0, 0, 0.1, −0.99) gives a negative product and is stored
    // as (0, 0, −0.1, 0.99). The comparison is with the key as stored, so the choice carries
    // through the track; the first key keeps its sign.
    double sign = 1.0;
    if (rotations.size() >= 4) {
        const float* last = &rotations[rotations.size() - 4];
        if (last[0] * q[0] + last[1] * q[1] + last[2] * q[2] + last[3] * q[3] < 0) sign = -1.0;
    }
    for (int k = 0; k < 4; ++k) rotations.push_back(static_cast<float>(sign * q[k]));
}

// Each channel gets a sampler of its own, while the samplers share the one accessor of times.
void AddChannel(tinygltf::Animation& animation, int times, int output, int node, const char* path) {
    tinygltf::AnimationSampler sampler;
    sampler.input = times;
    sampler.output = output;
    sampler.interpolation = "LINEAR";
    animation.samplers.push_back(sampler);
    tinygltf::AnimationChannel channel;
    channel.sampler = static_cast<int>(animation.samplers.size() - 1);
    channel.target_node = node;
    channel.target_path = path;
    animation.channels.push_back(channel);
}

// Writes one key per picture for every body and the camera. The sequence must hold at least one
// picture, as the first and last time are read, and fps must be above 0.
void AddAnimation(Builder& b, const SceneSequence& sequence, int fps, ExportResult& result) {
    const size_t pictures = sequence.views.size();
    std::vector<float> times(pictures);
    // Divided in double and rounded once, so errors do not add up along the sequence: at 25
    // pictures a second, picture 10 is at 0.4 s.
    for (size_t k = 0; k < pictures; ++k) times[k] = static_cast<float>(double(k) / fps);
    const int input = b.Floats(times, TINYGLTF_TYPE_SCALAR, 1, {times.front()}, {times.back()});
    tinygltf::Animation animation;
    animation.name = "Sequenz";
    std::vector<float> translations, rotations, scales;
    for (uint16_t body = 1; body <= BodyCount; ++body) {
        // Emptied for each body, as AppendRotation would otherwise match the first key's sign to
        // the previous body's last key.
        translations.clear(), rotations.clear(), scales.clear();
        for (size_t k = 0; k < pictures; ++k) {
            // The poses lie picture by picture, with all bodies of one picture together: with 3
            // bodies, body 1 of picture 2 is at 2 · 3 + 0 = 6.
            const SequencePose& p = sequence.poses[k * BodyCount + (body - 1)];
            const NodePose pose = BodyNodePose(p.Matrix, p.Offset);
            // Counts poses, not bodies: one body can add to it in every picture, besides the count
            // from AddBody.
            if (!pose.exact) ++result.inexactPoses;
            translations.insert(translations.end(), pose.translation, pose.translation + 3);
            scales.insert(scales.end(), pose.scale, pose.scale + 3);
            AppendRotation(rotations, pose.rotation);
        }
        const int node = body - 1;
        AddChannel(animation, input, b.Floats(translations, TINYGLTF_TYPE_VEC3, 3), node,
                   "translation");
        AddChannel(animation, input, b.Floats(rotations, TINYGLTF_TYPE_VEC4, 4), node, "rotation");
        AddChannel(animation, input, b.Floats(scales, TINYGLTF_TYPE_VEC3, 3), node, "scale");
    }
    // The camera's track starts afresh; it has no scale channel, as CameraNodePose leaves the
    // scale at 1.
    translations.clear(), rotations.clear();
    for (const SequenceView& v : sequence.views) {
        const NodePose pose = CameraNodePose(v.ViewMatrix, v.ViewDistance, v.FocalLength);
        translations.insert(translations.end(), pose.translation, pose.translation + 3);
        AppendRotation(rotations, pose.rotation);
    }
    const int camera = BodyCount;
    AddChannel(animation, input, b.Floats(translations, TINYGLTF_TYPE_VEC3, 3), camera,
               "translation");
    AddChannel(animation, input, b.Floats(rotations, TINYGLTF_TYPE_VEC4, 4), camera, "rotation");
    b.model.animations.push_back(animation);
}

}  // namespace

bool WriteGltf(DosFile& file, bool binary, const SequenceView& view, const SceneSequence* sequence,
               int fps, ExportResult& result) {
    tinygltf::Model model;
    model.asset.version = "2.0";
    model.asset.generator = "KUBOLUX4 scene-export";
    model.buffers.resize(1);
    size_t bytes = 0;
    // Room per body: 12 bytes a point for three floats, 12 a corner because n corners make n − 2
    // triangles of three indices of up to 4 bytes, and 8 for the padding of two views. This only
    // spares reallocation; the buffer still grows if it falls short.
    for (uint16_t body = 1; body <= BodyCount; ++body)
        bytes += static_cast<size_t>(Bodies[body].PointCount) * 12 +
                 static_cast<size_t>(Bodies[body].CornerCount) * 12 + 8;
    // Per picture, a body takes 12 + 16 + 12 = 40 bytes of keys; the camera takes 28 and the time
    // 4, within the 36.
    if (sequence != nullptr) bytes += sequence->views.size() * (BodyCount * 40 + 36);
    model.buffers[0].data.reserve(bytes);
    Builder b{model, model.buffers[0].data};

    BodyScratch scratch;
    // Bodies first, then the camera: the order fixes the node numbers that the animation and the
    // scene use.
    for (uint16_t body = 1; body <= BodyCount; ++body) AddBody(b, body, scratch, result);
    AddCamera(b, view, sequence, result);
    if (sequence != nullptr && !sequence->views.empty()) AddAnimation(b, *sequence, fps, result);
    tinygltf::Scene scene;
    for (int node = 0; node <= BodyCount; ++node) scene.nodes.push_back(node);
    model.scenes.push_back(scene);
    model.defaultScene = 0;
    // Happens when no body has triangles and there is no animation. It must come after the last
    // use of b, whose data reference ends here.
    if (model.buffers[0].data.empty()) model.buffers.clear();  // a buffer holds at least a byte

    DosFileBuffer buffer(file);
    std::ostream out(&buffer);
    tinygltf::TinyGLTF writer;
    // Text is indented and carries the buffer inside the JSON as base64; binary is written
    // compactly with the buffer as a chunk of its own.
    const bool ok = writer.WriteGltfSceneToStream(&model, out, !binary, binary);
    // The DOS code wins, even when the writer reports success; 29 stands only for a failure of the
    // writer without one.
    result.error = buffer.error != 0 ? buffer.error : ok ? 0 : 29;
    return result.error == 0;
}
