// mesh_placement.cpp -- the node tree's placed meshes and the turn that stands a z-up model
// upright.
#include <utility>

#include "import/mesh_geometry.h"  // the library's scene.h, its metadata included

Placement PlacementOf(const aiMatrix4x4& m) {
    return {{{m.a1, m.a2, m.a3, m.a4}, {m.b1, m.b2, m.b3, m.b4}, {m.c1, m.c2, m.c3, m.c4}}};
}

Placement Combine(const Placement& parent, const Placement& child) {
    Placement out{};
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 4; ++c) {
            double sum = c == 3 ? parent[r][3] : 0.0;
            for (int k = 0; k < 3; ++k) sum += parent[r][k] * child[k][c];
            out[r][c] = sum;
        }
    }
    return out;
}

bool IsIdentity(const Placement& p) {
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            if (p[r][c] != (r == c ? 1.0 : 0.0)) return false;
    return true;
}

namespace {

bool HasFaces(const aiMesh* mesh) {
    return mesh->mNumVertices > 0 && mesh->mNumFaces > 0 &&
           (mesh->mPrimitiveTypes & (aiPrimitiveType_TRIANGLE | aiPrimitiveType_POLYGON)) != 0;
}

}  // namespace

Placement UprightTurn(const aiScene& scene) {
    // The library turns 3DS and COLLADA files itself (their root node); FBX
    // files only say in their metadata which way is up.
    int32_t axis = 1, sign = 1;  // the file's up direction: 0 x, 1 y, 2 z
    if (scene.mMetaData != nullptr) {
        int32_t value = 0;
        if (scene.mMetaData->Get("UpAxis", value) && value >= 0 && value <= 2) axis = value;
        if (scene.mMetaData->Get("UpAxisSign", value) && (value == 1 || value == -1)) sign = value;
    }
    const double s = sign;
    switch (axis) {
        case 0:  // x up: a quarter turn about z
            return {{{0, -s, 0, 0}, {s, 0, 0, 0}, {0, 0, 1, 0}}};
        case 2:  // z up: a quarter turn about x, y becomes the depth going away
            return {{{1, 0, 0, 0}, {0, 0, s, 0}, {0, -s, 0, 0}}};
        default:  // y up, or upside down: half a turn about x
            return {{{1, 0, 0, 0}, {0, s, 0, 0}, {0, 0, s, 0}}};
    }
}

std::vector<Instance> PlacedMeshes(const aiScene& scene, const Placement& upright) {
    std::vector<Instance> placed;
    std::vector<std::pair<const aiNode*, Placement>> stack;
    if (scene.mRootNode != nullptr)
        stack.emplace_back(scene.mRootNode,
                           Combine(upright, PlacementOf(scene.mRootNode->mTransformation)));
    while (!stack.empty()) {
        const auto [node, place] = stack.back();
        stack.pop_back();
        for (unsigned i = 0; i < node->mNumMeshes; ++i) {
            const unsigned index = node->mMeshes[i];
            if (index < scene.mNumMeshes && HasFaces(scene.mMeshes[index]))
                placed.push_back({scene.mMeshes[index], node, place, IsIdentity(place)});
        }
        // Children pushed last first, so the first child is taken next.
        for (unsigned i = node->mNumChildren; i-- > 0;) {
            const aiNode* child = node->mChildren[i];
            if (child != nullptr)
                stack.emplace_back(child, Combine(place, PlacementOf(child->mTransformation)));
        }
    }
    return placed;
}
