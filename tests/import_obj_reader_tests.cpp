// ReadObjMesh against the mesh library's reading of the same OBJ files, and its own edge cases.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "import/mesh_reader.h"
#include "import/obj_reader.h"
#include "scene_test_io.h"

namespace {

// Each test writes OBJ text into its own temporary directory and has ReadObjMesh read it back by
// path. Where ReadLibraryMesh supplies the expected answer, both readers fill separate scenes from
// the same path, and FinishMeshRead runs before the results are compared. The other tests expect a
// fixed error code or the result of a second, simpler file. The materials below give the colour
// cases: one with Kd, one with only Ka, and one whose lines end in CR LF.
const std::string Materials =
    "newmtl rot\nKd 1 0 0\nnewmtl leer\nKa 1 1 1\nnewmtl blau\r\nKd 0.2 0.4 0.6\r\n";

// The name must match the one the comparison test writes Materials under. "fehlt", used further
// down, is deliberately not defined there.
const char* const Header = "mtllib farben.mtl\n";

// Files the two readers must read alike: objects, groups, materials in every
// order, index forms, polygons, homogeneous vertices, comments, CR LF.
const struct {
    // Also the stem of the file on disk, so it has to be unique and valid in a file name.
    const char* name;
    // Negative indices count back from the latest vertex: in "forms", with four vertices read, -4,
    // -3 and -1 mean vertices 1, 2 and 4.
    std::string obj;
} Files[] = {
    {"plain", "v 0 0 0\nv 1 0 0\nv 0 1 0\nv 1 1 0\nf 1 2 3\nf 2 4 3\n"},
    {"forms",
     "v 0 0 0\nv 2 0 0\nv 0 1 0\nv 2 1 1\nvt 0 0\nvn 0 0 1\n"
     "f 1/1 2/1 3/1\nf 2//1 4//1 3//1\nf -4/1/1 -3/1/1 -1/1/1\n"},
    {"polygons",
     "v 0 0 0\nv 2 0 0\nv 3 1 0\nv 1 2 0\nv -1 1 0\nv 0 0 1\n"
     "f 1 2 3 4 5\nf 1 2 2 3\nf 1 1 1\nf 1 2 6\n"},
    {"objects",
     "v 0 0 0\nv 1 0 0\nv 0 1 0\nv 1 1 1\nf 1 2 3\no a\nf 1 2 4\ng b\nf 2 3 4\n"
     "g b\nf 1 3 4\no\nf 1 2 3\ng a\nf 3 2 1\n"},
    {"materials", std::string(Header) +
                      "v 0 0 0\nv 1 0 0\nv 0 1 0\nv 1 1 1\nf 1 2 3\nusemtl blau\nf 1 2 4\n"
                      "usemtl rot\nf 2 3 4\nusemtl rot\nf 1 3 4\nusemtl fehlt\nf 1 2 3\n"
                      "g x\nf 1 2 4\nusemtl leer\nf 2 3 4\n"},
    {"comments",
     "# Kopf\r\nv 0 0 0 # Ecke\r\nv 1 0 0\r\n\r\nv 0 1 0\r\ns 1\r\nf 1 2 3\r\n"
     "l 1 2\r\np 3\r\n"},
    {"homogeneous", "v 0 0 0 1\nv 2 0 0 2\nv 0 3 0 0.5\nf 1 2 3\n"},
    {"lastline", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3"},
};

struct Seen {
    std::vector<std::pair<Rgb, uint32_t>> bodies;  // colour, polygons
    FilledLaterVector<uint32_t> sizes;
    FilledLaterVector<Point> corners;
    uint32_t meshCount;
    double scale;
    std::vector<std::string> notes;
};

// The initialiser follows the member order of Seen, so a reordered field must be moved here too.
// Bodies keep their order, which makes a different order a mismatch.
Seen Look(const MeshScene& mesh) {
    Seen seen{{}, mesh.polygonSizes, mesh.corners, mesh.meshCount, mesh.scale, mesh.notes};
    for (const MeshBody& body : mesh.bodies)
        seen.bodies.emplace_back(body.Colour, body.PolygonCount);
    return seen;
}

TEST(ReadObjMesh, ReadsAsTheLibraryDoes) {
    TempDir dir;
    dir.Write("farben.mtl", Materials);
    for (const auto& file : Files) {
        const std::string path = dir.Write(std::string(file.name) + ".obj", file.obj);
        MeshScene own, library;
        std::string detail;
        // A failed ASSERT leaves the whole test, so the files after it are not tried; the EXPECT
        // lines below carry on.
        ASSERT_EQ(ReadObjMesh(path, {}, own), MeshError::None) << file.name;
        ASSERT_EQ(ReadLibraryMesh(path, {}, library, detail), MeshError::None)
            << file.name << detail;
        // Comes after both reads and before the first look at the results. Tests that call only
        // ReadObjMesh compare without it.
        FinishMeshRead();
        const Seen a = Look(own), b = Look(library);
        EXPECT_EQ(a.bodies, b.bodies) << file.name;
        EXPECT_EQ(a.sizes, b.sizes) << file.name;
        EXPECT_EQ(a.corners, b.corners) << file.name;
        EXPECT_EQ(a.meshCount, b.meshCount) << file.name;
        // Compared without tolerance: both readers must arrive at exactly the same double.
        EXPECT_EQ(a.scale, b.scale) << file.name;
        EXPECT_EQ(a.notes, b.notes) << file.name;
    }
}

// Vertices no face uses neither widen the box nor leave 16 bits when rounded.
TEST(ReadObjMesh, UnusedVerticesStayOutOfTheFraming) {
    TempDir dir;
    MeshScene alone, withFar;
    ASSERT_EQ(ReadObjMesh(dir.Write("a.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n"), {}, alone),
              MeshError::None);
    // Vertices 1 and 3 are the outliers, so face 2 4 5 names the same three points as face 1 2 3
    // in a.obj.
    ASSERT_EQ(ReadObjMesh(dir.Write("b.obj",
                                    "v 1e9 -1e9 1e9\nv 0 0 0\nv nan 0 0\nv 1 0 0\nv 0 1 0\n"
                                    "f 2 4 5\n"),
                          {}, withFar),
              MeshError::None);
    EXPECT_EQ(withFar.corners, alone.corners);
    EXPECT_EQ(withFar.scale, alone.scale);
}

TEST(ReadObjMesh, Refusals) {
    TempDir dir;
    // Empty covers both vertices without a face and a face whose corners lie on one line. With
    // three vertices, -3 is the first, so -4 points before the list, just as 4 points past it. An
    // infinite coordinate is an error here because the face uses it.
    const struct {
        const char* obj;
        MeshError error;
    } cases[] = {
        {"", MeshError::Refused},
        {"# nichts\n", MeshError::Refused},
        {"v 0 0\nf 1 1 1\n", MeshError::Refused},
        {"v 0 0 0\nv 1 1 1\n", MeshError::Empty},
        {"v 0 0 0\nv 1 0 0\nv 2 0 0\nf 1 2 3\n", MeshError::Empty},
        {"v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 4\n", MeshError::BadGeometry},
        {"v 0 0 0\nv 1 0 0\nv 0 1 0\nf 0 1 2\n", MeshError::BadGeometry},
        {"v 0 0 0\nv 1 0 0\nv 0 1 0\nf -4 1 2\n", MeshError::BadGeometry},
        {"v inf 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n", MeshError::BadGeometry},
    };
    for (const auto& c : cases) {
        MeshScene mesh;
        EXPECT_EQ(ReadObjMesh(dir.Write("x.obj", c.obj), {}, mesh), c.error) << c.obj;
    }
    MeshScene mesh;
    MeshReadOptions animated;
    // The same triangle reads without error under default options, so the request for an animation
    // is the only cause of the error; 0 counts as a request.
    animated.animation = 0;
    EXPECT_EQ(
        ReadObjMesh(dir.Write("y.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n"), animated, mesh),
        MeshError::NoAnimation);
}

// A line longer than the reader's piece of the file, and lines cut by its edge.
TEST(ReadObjMesh, LinesAcrossThePiecesOfTheFile) {
    TempDir dir;
    // The comment line alone is over 3 MiB (3 * 1048576 characters); the 60000 vertex lines after
    // it have 8 bytes each.
    std::string obj = "# " + std::string(3u << 20, 'x') + "\n";
    for (int i = 0; i < 60000; ++i)
        obj += "v " + std::to_string(i % 7) + " " + std::to_string(i % 5) + " 0\n";
    // Vertices 1 to 5 are (0,0), (1,1) up to (4,4), all on one line, while vertex 6 is (5,0). Both
    // faces need it to have an area; 1 2 3 would be flat.
    obj += "f 1 2 6\nf 4 5 6\n";
    MeshScene own, library;
    std::string detail;
    const std::string path = dir.Write("lang.obj", obj);
    ASSERT_EQ(ReadObjMesh(path, {}, own), MeshError::None);
    ASSERT_EQ(ReadLibraryMesh(path, {}, library, detail), MeshError::None) << detail;
    FinishMeshRead();
    EXPECT_EQ(own.corners, library.corners);
    // Agreement alone would also hold if both readers lost a face, so the count is pinned to the
    // two written.
    EXPECT_EQ(own.polygonSizes.size(), 2u);
}

}  // namespace
