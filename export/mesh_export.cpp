// mesh_export.cpp -- WriteMeshFile: the scene as the mesh library's scene, given to its exporter.
#include "export/mesh_export.h"

#include <assimp/material.h>
#include <assimp/mesh.h>
#include <assimp/scene.h>

#include <assimp/Exporter.hpp>
#include <memory>

#include "export/export_io_system.h"
#include "export/polygon_triangles.h"
#include "import/scene_units.h"

namespace {

// The body's faces in scene coordinates, in file axes and metres, turning
// the other way; triangles only when `triangles`. Null when it has none.
aiMesh* MeshOf(const Body& body, bool triangles, ExportResult& result) {
    // World coordinates, unlike the glTF writer's local ones: the nodes made in SceneOf carry no
    // transform, so each body's place must already be in its points.
    std::vector<Point> world(static_cast<size_t>(body.PointCount));
    for (size_t i = 0; i < world.size(); ++i)
        world[i] = PointAt(body.Points + static_cast<uint32_t>(i)).World;
    // sizes holds the corner count of each face and corners all their point numbers in a row, so
    // the sizes always add up to corners.size().
    std::vector<uint32_t> sizes, corners, polygon;
    for (int32_t i = 0; i < body.CornerCount;) {
        const int32_t n = PolygonLength(body, i, body.CornerCount);
        polygon.clear();
        // Backwards, because negating z below mirrors the body and would otherwise turn its faces
        // inside out.
        for (int32_t k = i + n; k-- > i;)
            polygon.push_back(CornerAt(body.Corners + static_cast<uint32_t>(k)).Vertex -
                              body.Points);
        i += n;
        if (n < 3) {
            ++result.shortPolygons;
        } else if (triangles) {
            const size_t before = corners.size();
            // Appends to corners, so the growth tells how many triangles came out: from 6 to 12
            // numbers is 2 faces of size 3.
            Triangulate(world.data(), polygon.data(), polygon.size(), corners);
            sizes.insert(sizes.end(), (corners.size() - before) / 3, 3);
        } else {
            corners.insert(corners.end(), polygon.begin(), polygon.end());
            sizes.push_back(static_cast<uint32_t>(n));
        }
    }
    // Decided before anything is allocated; SceneOf then leaves the body out.
    if (sizes.empty()) return nullptr;
    auto mesh = std::make_unique<aiMesh>();
    mesh->mPrimitiveTypes =
        triangles ? aiPrimitiveType_TRIANGLE : aiPrimitiveType_TRIANGLE | aiPrimitiveType_POLYGON;
    mesh->mNumVertices = static_cast<unsigned>(world.size());
    // aiMesh and aiFace free their arrays with delete[], so these must come from new[]. All the
    // body's points are written, including those no face uses, which keeps the point numbers
    // valid.
    mesh->mVertices = new aiVector3D[world.size()];
    for (size_t i = 0; i < world.size(); ++i)
        mesh->mVertices[i] = aiVector3D(static_cast<ai_real>(world[i].x / SceneUnitsPerMetre),
                                        static_cast<ai_real>(world[i].y / SceneUnitsPerMetre),
                                        static_cast<ai_real>(-world[i].z / SceneUnitsPerMetre));
    mesh->mNumFaces = static_cast<unsigned>(sizes.size());
    mesh->mFaces = new aiFace[sizes.size()];
    // Walks corners once from start to end, each face taking its size in numbers.
    const uint32_t* corner = corners.data();
    for (size_t f = 0; f < sizes.size(); ++f) {
        aiFace& face = mesh->mFaces[f];
        face.mNumIndices = sizes[f];
        face.mIndices = new unsigned[sizes[f]];
        for (uint32_t k = 0; k < sizes[f]; ++k) face.mIndices[k] = *corner++;
    }
    return mesh.release();
}

// The caller takes ownership; in SceneOf it passes on to the scene.
aiMaterial* MaterialOf(const Body& body, const std::string& name) {
    auto* material = new aiMaterial;
    const aiString text(name);
    material->AddProperty(&text, AI_MATKEY_NAME);
    const aiColor3D colour(body.Colour.r / 255.0f, body.Colour.g / 255.0f, body.Colour.b / 255.0f);
    material->AddProperty(&colour, 1, AI_MATKEY_COLOR_DIFFUSE);
    return material;
}

// The library's scene: a node per body with faces, each with its mesh and material.
std::unique_ptr<aiScene> SceneOf(bool triangles, ExportResult& result) {
    std::vector<aiMesh*> meshes;
    std::vector<aiMaterial*> materials;
    std::vector<aiNode*> nodes;
    for (uint16_t b = 1; b <= BodyCount; ++b) {
        aiMesh* mesh = MeshOf(Bodies[b], triangles, result);
        // Skipped bodies leave no gap, so the indices below come from the list sizes and not from
        // b: if body 1 has no faces, body 2 uses mesh 0 and material 0 but is still named
        // Koerper_2.
        if (mesh == nullptr) continue;
        const std::string name = "Koerper_" + std::to_string(b);
        mesh->mName = name;
        // Read before the push_back, so it is the index the new material will get; the same holds
        // for the mesh index below.
        mesh->mMaterialIndex = static_cast<unsigned>(materials.size());
        materials.push_back(MaterialOf(Bodies[b], name));
        auto* node = new aiNode(name);
        node->mNumMeshes = 1;
        node->mMeshes = new unsigned[1]{static_cast<unsigned>(meshes.size())};
        meshes.push_back(mesh);
        nodes.push_back(node);
    }
    auto scene = std::make_unique<aiScene>();
    scene->mRootNode = new aiNode("Szene");
    scene->mNumMeshes = static_cast<unsigned>(meshes.size());
    // The scene's destructor frees these arrays and the objects in them, so from here on the local
    // lists are mere copies of the pointers.
    scene->mMeshes = new aiMesh*[meshes.size()];
    std::copy(meshes.begin(), meshes.end(), scene->mMeshes);
    scene->mNumMaterials = static_cast<unsigned>(materials.size());
    scene->mMaterials = new aiMaterial*[materials.size()];
    std::copy(materials.begin(), materials.end(), scene->mMaterials);
    // The root takes over the nodes, and addChildren also sets their parent.
    scene->mRootNode->addChildren(static_cast<unsigned>(nodes.size()), nodes.data());
    return scene;
}

// The ids are the library's own; the trailing b picks its binary PLY and STL. Every format other
// than Obj and Ply ends up as STL.
const char* FormatId(ExportFormat format) {
    switch (format) {
        case ExportFormat::Obj:
            return "obj";
        case ExportFormat::Ply:
            return "plyb";
        default:
            return "stlb";
    }
}

}  // namespace

void WriteMeshFile(const std::string& path, ExportFormat format, ExportResult& result) {
    // STL can hold nothing but triangles; OBJ and PLY keep the polygons whole.
    std::unique_ptr<aiScene> scene = SceneOf(format == ExportFormat::Stl, result);
    // Deleted along with the exporter at the end of this function, so Commit and error must be
    // used before then.
    auto* files = new ExportIoSystem;  // the exporter owns it
    Assimp::Exporter exporter;
    exporter.SetIOHandler(files);
    if (exporter.Export(scene.get(), FormatId(format), path) != aiReturn_SUCCESS) {
        result.refusal = exporter.GetErrorString();
        // A DOS failure is the more exact cause and goes first; 29 marks an export that failed
        // without one. Returning without Commit lets the destructor erase the new files.
        result.error = files->error != 0 ? files->error : 29;
        return;
    }
    // Only after Export has succeeded, so the targets stay untouched until the whole set of files
    // has been produced.
    result.error = files->Commit();
}
