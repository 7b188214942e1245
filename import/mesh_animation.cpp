// mesh_animation.cpp -- SampleAnimation: node channels evaluated per picture, the change from rest
// per body.
#include "import/mesh_animation.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>
#include <string_view>
#include <unordered_map>

namespace {

// The key pair around `time` of keys sorted by time: the value interpolated by `mix`.
template <typename Key, typename Value, typename Mix>
Value KeyAt(const Key* keys, unsigned count, double time, Value rest, Mix mix) {
    // With no keys of this kind the channel leaves that component at the node's rest value.
    // Returning here also keeps the accesses to keys[0] and keys[count - 1] in range.
    if (count == 0) return rest;
    if (time <= keys[0].mTime) return keys[0].mValue;
    if (time >= keys[count - 1].mTime) return keys[count - 1].mValue;
    // The returns above leave `time` between the first and the last key, so the search ends past
    // keys[0] and next - 1 exists. With keys at 0, 10 and 20 and time 10, `next` is the key at 20
    // and `before` the one at 10, giving share 0.
    const Key* next = std::upper_bound(keys, keys + count, time,
                                       [](double t, const Key& key) { return t < key.mTime; });
    const Key* before = next - 1;
    const double span = next->mTime - before->mTime;
    const float share = span > 0.0 ? static_cast<float>((time - before->mTime) / span) : 0.0f;
    return mix(before->mValue, next->mValue, share);
}

// A node without a channel returns its matrix as it is, never taken apart. With a channel the
// whole transform is rebuilt from scale, rotation and position, each from its keys or, lacking
// those, from the decomposed rest matrix.
aiMatrix4x4 LocalAt(const aiNode& node, const aiNodeAnim* channel, double ticks) {
    if (channel == nullptr) return node.mTransformation;
    aiVector3D restScale, restPosition;
    aiQuaternion restRotation;
    node.mTransformation.Decompose(restScale, restRotation, restPosition);
    const auto line = [](const aiVector3D& a, const aiVector3D& b, float s) {
        return a + (b - a) * s;
    };
    const auto turn = [](const aiQuaternion& a, const aiQuaternion& b, float s) {
        aiQuaternion out;
        aiQuaternion::Interpolate(out, a, b, s);
        return out.Normalize();
    };
    const aiVector3D position =
        KeyAt(channel->mPositionKeys, channel->mNumPositionKeys, ticks, restPosition, line);
    const aiQuaternion rotation =
        KeyAt(channel->mRotationKeys, channel->mNumRotationKeys, ticks, restRotation, turn);
    const aiVector3D scale =
        KeyAt(channel->mScalingKeys, channel->mNumScalingKeys, ticks, restScale, line);
    return aiMatrix4x4(scale, rotation, position);
}

// The inverse of an affine map; the identity when it has none.
Placement Inverse(const Placement& p) {
    const double a = p[0][0], b = p[0][1], c = p[0][2], d = p[1][0], e = p[1][1], f = p[1][2],
                 g = p[2][0], h = p[2][1], i = p[2][2];
    const double det = a * (e * i - f * h) - b * (d * i - f * g) + c * (d * h - e * g);
    // A flattened or non-finite map would fill the result with infinities or NaN when divided by
    // `det`.
    if (!std::isfinite(det) || det == 0.0) return {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}}};
    Placement q{};
    // These are the transposed cofactors, so dividing by `det` gives the inverse of the 3x3 part.
    const double m[3][3] = {{e * i - f * h, c * h - b * i, b * f - c * e},
                            {f * g - d * i, a * i - c * g, c * d - a * f},
                            {d * h - e * g, b * g - a * h, a * e - b * d}};
    for (int r = 0; r < 3; ++r)
        for (int k = 0; k < 3; ++k) q[r][k] = m[r][k] / det;
    // The shift must undo p's own after the inverse 3x3 part is applied: for x -> 2x + 6 the
    // inverse is 0.5x - 3.
    for (int r = 0; r < 3; ++r)
        q[r][3] = -(q[r][0] * p[0][3] + q[r][1] * p[1][3] + q[r][2] * p[2][3]);
    return q;
}

// A matrix entry as a float, held at the float range (no number stays one).
float AsFloat(double value) {
    constexpr double Most = std::numeric_limits<float>::max();
    return static_cast<float>(value > Most ? Most : value < -Most ? -Most : value);
}

int16_t Held(double value) {
    // The negated test is also true for NaN, which ends at -32767 instead of reaching the integer
    // cast. The bounds are symmetric: -32768 is never returned.
    if (!(value > -32767.0)) return value > 0.0 ? 32767 : -32767;  // also no number
    if (value > 32767.0) return 32767;
    return static_cast<int16_t>(std::nearbyint(value));
}

// The pose that carries scene points of the rest placement by `change` (model units):
// p -> Z L Z p + Z s (L c + t - c), Z the negation of z.
MeshPose PoseOf(const Placement& change, const Fit& fit) {
    MeshPose pose;
    for (int r = 0; r < 3; ++r)
        for (int k = 0; k < 3; ++k)
            pose.Matrix[r][k] = AsFloat(change[r][k] * ((r == 2) != (k == 2) ? -1 : 1));
    double shift[3];
    for (int r = 0; r < 3; ++r) {
        // `moved` is where the change takes the fit's centre. Only its distance from the centre is
        // scaled, so a turn about the centre gives no offset, and a move of 3 along z at scale 100
        // gives -300.
        double moved = change[r][3];
        for (int k = 0; k < 3; ++k) moved += change[r][k] * fit.centre[k];
        shift[r] = (moved - fit.centre[r]) * fit.scale * (r == 2 ? -1 : 1);
    }
    pose.Offset = {Held(shift[0]), Held(shift[1]), Held(shift[2])};
    return pose;
}

}  // namespace

void SampleAnimation(const aiAnimation& animation, int fps, const std::vector<Instance>& placed,
                     const Placement& upright, const Fit& fit, MeshScene& mesh) {
    // The keys are views of the names inside `animation`, which must outlive the map. If two
    // channels name one node, emplace keeps the first.
    std::unordered_map<std::string_view, const aiNodeAnim*> channels;
    for (unsigned c = 0; c < animation.mNumChannels; ++c) {
        const aiNodeAnim* channel = animation.mChannels[c];
        if (channel != nullptr) channels.emplace(channel->mNodeName.C_Str(), channel);
    }
    const auto channelOf = [&](const aiNode* node) -> const aiNodeAnim* {
        const auto found = channels.find(node->mName.C_Str());
        return found == channels.end() ? nullptr : found->second;
    };

    // The node of each body, when all its parts have the same one.
    std::vector<const aiNode*> nodes;
    for (const MeshBody& body : mesh.bodies) {
        const aiNode* node = body.parts.empty() ? nullptr : placed[body.parts[0]].node;
        for (uint32_t part : body.parts)
            if (placed[part].node != node) node = nullptr;
        nodes.push_back(node);
    }
    std::vector<Placement> restInverse;
    // One entry per body keeps the indices aligned. The first part can stand for the others
    // because only bodies with a single node use this inverse.
    for (const MeshBody& body : mesh.bodies)
        restInverse.push_back(Inverse(placed[body.parts.empty() ? 0 : body.parts[0]].place));

    const double perSecond = animation.mTicksPerSecond > 0.0 ? animation.mTicksPerSecond : 25.0;
    const double seconds = std::max(0.0, animation.mDuration / perSecond);
    // The small addition saves a last step lost to rounding: 0.29 s at 100 pictures a second
    // multiplies to just under 29, yet must give 29 steps, hence 30 pictures with the one at time
    // 0.
    const double steps = std::floor(seconds * fps + 1e-6);
    // Written negated so that NaN would be refused too; it also keeps the cast to uint32_t in
    // range.
    if (!(steps < 1e7)) throw std::bad_alloc();  // no file holds that much motion
    const uint32_t pictures = static_cast<uint32_t>(steps) + 1;
    const size_t bodies = mesh.bodies.size();
    mesh.animation.pictures = pictures;
    mesh.animation.poses.assign(static_cast<size_t>(pictures) * bodies, MeshPose{});

    std::vector<const aiNode*> chain;
    for (uint32_t p = 0; p < pictures; ++p) {
        // Computed afresh from the picture number, so no rounding error builds up: picture 5 at 10
        // a second and 25 ticks a second is tick 12.5.
        const double ticks = static_cast<double>(p) / fps * perSecond;
        for (size_t b = 0; b < bodies; ++b) {
            if (nodes[b] == nullptr) continue;
            chain.clear();
            // The chain runs from the node up to the root and is walked backwards below, since a
            // parent's transform has to be applied outside its child's.
            for (const aiNode* n = nodes[b]; n != nullptr; n = n->mParent) chain.push_back(n);
            Placement global = upright;
            for (size_t k = chain.size(); k-- > 0;)
                global =
                    Combine(global, PlacementOf(LocalAt(*chain[k], channelOf(chain[k]), ticks)));
            // The rest inverse takes a placed corner back to the node's own space, and `global`
            // puts it at its animated place. Where both placements agree the product is the
            // identity, up to rounding.
            mesh.animation.poses[p * bodies + b] = PoseOf(Combine(global, restInverse[b]), fit);
        }
    }
}
