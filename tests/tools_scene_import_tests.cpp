// scene-import and KUBOLUX4 on mesh files: the written scene, its stability, refusals, the picture.
#include <string>

#include "viewer_e2e_support.h"

using namespace e2e;

namespace {

// Runs the scene-import tool and the viewer on small OBJ and STL models written for each test, and
// checks exit codes, messages, files and pictures. The fixture puts a green cube and its material
// into the test directory; a tool run leaves its text in a shared member that the checks read
// before the next run. The picture tests drive the viewer with key scripts, then compare or
// measure the screenshots it leaves in the same directory.
const std::string CubeObj =
    "mtllib cube.mtl\n"
    "v -1 -1 -1\nv 1 -1 -1\nv 1 1 -1\nv -1 1 -1\nv -1 -1 1\nv 1 -1 1\nv 1 1 1\nv -1 1 1\n"
    "usemtl gruen\n"
    "f 5 6 7 8\nf 2 1 4 3\nf 1 5 8 4\nf 6 2 3 7\nf 8 7 3 4\nf 1 2 6 5\n";

class SceneImport : public ViewerTest {
protected:
    // googletest calls just this override, so the base class's set-up has to be called from here.
    void SetUp() override {
        ViewerTest::SetUp();
        Write("wuerfel.obj", CubeObj);
        Write("cube.mtl", "newmtl gruen\nKd 0 1 0\n");
    }
    // Binary mode keeps line ends and control bytes as given. The temporary stream closes at the
    // end of the statement, so the content is on disk before a program reads it.
    void Write(const std::string& name, const std::string& content) {
        std::ofstream(dir / name, std::ios::binary) << content;
    }
    // Replaces the text of the previous run, so a check on output must come before the next
    // Import.
    int Import(const std::string& arguments) {
        const ProgramResult run = RunTool("scene-import", arguments);
        output = run.out;
        return run.exitCode;
    }
    std::string output;
};

TEST_F(SceneImport, WritesTheSceneStableToTheByte) {
    ASSERT_EQ(Import("wuerfel.obj a.3dd"), 0) << output;
    ASSERT_EQ(Import("WUERFEL.OBJ b.3dd"), 0) << output;  // names match without regard to case
    const std::string a = ReadText(dir / "a.3dd");
    // The corner -1 -1 1, first in the first face, comes out as -2359 2359 -2359: 1 · 2358.62
    // rounded, with the axes rearranged as well as scaled.
    EXPECT_EQ(a.rfind("rm Importiert aus wuerfel.obj (1 Netz, Faktor 2358.62)\r\nka\r\ntm 1 0 0 0 "
                      "1 0 0 0 1\r\n"
                      "of 0 0 0\r\nco 0 255 0\r\npa -2359 2359 -2359\r\nls 2359 2359 -2359\r\n",
                      0),
              0u)
        << a;
    // The first line names the model file, so the comparison starts at the first line end.
    EXPECT_EQ(a.substr(a.find("\r\n")),
              ReadText(dir / "b.3dd").substr(ReadText(dir / "b.3dd").find("\r\n")));
    // The target exists by now: writing over it must give the same bytes again.
    ASSERT_EQ(Import("wuerfel.obj a.3dd"), 0) << output;
    EXPECT_EQ(ReadText(dir / "a.3dd"), a);
    EXPECT_NE(output.find("Körper: 1, Polygone: 6"), std::string::npos) << output;
    for (const auto& entry : fs::directory_iterator(dir))
        EXPECT_NE(entry.path().extension(), ".TMP");
}

TEST_F(SceneImport, RefusalsEndWithExitCode1AndWriteNothing) {
    Write("kaputt.stl", "garbage\x01\x02");
    // Vertices without a single face.
    Write("punkte.obj", "v 0 0 0\nv 1 1 1\n");
    Write("gross.obj", "v 0 0 0\nv 32.8 0 0\nv 0 1 0\nf 1 2 3\n");  // 32,800 mm unscaled
    const std::pair<std::string, std::string> cases[] = {
        {"", "Aufruf: scene-import [--keep-scale] MODELL SZENE.3DD"},
        {"wuerfel.obj", "Aufruf: scene-import"},
        {"wuerfel.obj x.3dd y", "zu viele Argumente"},
        {"wuerfel.3dd x.3dd", "kein Format eines 3D-Modells"},
        {"fehlt.obj x.3dd", "Datei nicht gefunden: fehlt.obj"},
        {"kaputt.stl x.3dd", "Fehler in Datei kaputt.stl: kein lesbares 3D-Modell"},
        {"punkte.obj x.3dd", "Fehler in Datei punkte.obj: keine Polygone im Modell"},
        {"wuerfel.obj fehlt/x.3dd", "fehlt/x.3dd kann nicht geschrieben werden"},
        {"--keep-scale gross.obj x.3dd",
         "Fehler in Datei gross.obj: Koordinaten außerhalb von -32767..32767 mm"},
        {"--keep gross.obj x.3dd", "unbekanntes Argument \"--keep\""},
        {"wuerfel.obj x.3dd --fps 0", "--fps nimmt 1 bis 100"},
        {"wuerfel.obj x.3dd --animation 0", "--animation nimmt eine Nummer ab 1"},
        {"wuerfel.obj x.3dd --animation", "--animation ohne Wert"},
        {"--animation 1 wuerfel.obj x.3dd",
         "Fehler in Datei wuerfel.obj: keine solche Animation im Modell"},
        {"wuerfel.obj x.3dd --farbe", "unbekanntes Argument \"--farbe\""},
    };
    for (const auto& [arguments, message] : cases) {
        EXPECT_EQ(Import(arguments), 1) << arguments;
        EXPECT_NE(output.find(message), std::string::npos) << arguments << "\n" << output;
        // The target is the same in nearly all rows, so a file left by one refusal would fail the
        // rows after it too.
        EXPECT_FALSE(fs::exists(dir / "x.3dd")) << arguments;
    }
}

// The viewer opens the mesh directly with the picture of the scene written of it.
TEST_F(SceneImport, ViewerOpensTheMeshAsItsScene) {
    ASSERT_EQ(Import("wuerfel.obj w2.3dd"), 0) << output;
    // Manual control's picture, as wire frame and filled.
    const std::string keys =
        IntoManual + ShotKey("wire.png") + "\"c\"" + ShotKey("filled.png") + "Esc Esc";
    RunResult mesh = Run({"wuerfel.obj", "/d9600", "/f2000"}, keys);
    EXPECT_EQ(mesh.exitCode, 0) << mesh.out;
    // The second run uses the same key script and thus the same shot names; without renaming it
    // would overwrite these pictures.
    fs::rename(dir / "wire.png", dir / "mesh-wire.png");
    fs::rename(dir / "filled.png", dir / "mesh-filled.png");
    RunResult scene = Run({"w2.3dd", "/d9600", "/f2000"}, keys);
    EXPECT_EQ(scene.exitCode, 0) << scene.out;
    for (const std::string style : {"wire", "filled"}) {
        const Image a = Shot("mesh-" + style + ".png"), b = Shot(style + ".png");
        EXPECT_TRUE(a.SameRows(b, 0, PictureBottom)) << style;
        // Two black pictures would also be equal, so enough pixels of the cube's pure green are
        // required, in whatever brightness: more for filled faces than for edges.
        const int green = a.Count(0, 0, 799, PictureBottom,
                                  [](Pixel p) { return p.g > 0 && p.r == 0 && p.b == 0; });
        EXPECT_GT(green, style == "wire" ? 1000 : 40000) << style;
    }

    // The sequence of the mesh is named after it, as for a scene file.
    RunResult record =
        Run({"wuerfel.obj", "/d9600", "/f2000"}, IntoManual + " \"s\" Enter Esc Esc");
    EXPECT_EQ(record.exitCode, 0) << record.out;
    // One "s" records one picture, which takes 100 bytes.
    EXPECT_EQ(fs::file_size(dir / "wuerfel.SEQ"), 100u);

    Write("kaputt.stl", "garbage\x01\x02");
    RunResult broken = Run({"kaputt.stl", "/d9600", "/f2000"}, "Enter");
    EXPECT_EQ(broken.exitCode, 1) << broken.out;
}

// A box of the sizes given, centred anywhere, as an OBJ file.
std::string BoxObj(double x, double y, double z) {
    std::string text;
    for (int k = 0; k < 8; ++k)
        text += "v " + std::to_string((k & 1) ? x + 5 : 5) + " " + std::to_string((k & 2) ? y : 0) +
                " " + std::to_string((k & 4) ? z - 3 : -3) + "\n";
    return text + "f 1 3 4 2\nf 5 6 8 7\nf 1 2 6 5\nf 3 7 8 4\nf 1 5 7 3\nf 2 4 8 6\n";
}

// Opened models fill 90 % of the picture (800 × 534 pixels at 800 × 600) in
// the dimension that binds; the other one stays within the picture.
TEST_F(SceneImport, ModelsAreFramedInTheBindingDimension) {
    // The smaller of 800 / width and 534 / height binds: 4 × 3 gives 200 and 178, so the height;
    // 40 × 20 gives 20 and 26.7, so the width.
    const struct {
        const char* name;
        std::string obj;
        double width, height;  // expected share of the picture's width and height; 0: less
    } cases[] = {
        {"lang.obj", BoxObj(10, 1, 1), 0.9, 0},   {"hoch.obj", BoxObj(1, 10, 1), 0, 0.9},
        {"flach.obj", BoxObj(4, 3, 0), 0, 0.9},   {"breit.obj", BoxObj(40, 20, 0), 0.9, 0},
        {"wuerfel.obj", BoxObj(2, 2, 2), 0, 0.9},
    };
    for (const auto& c : cases) {
        // The last case replaces the cube written by SetUp.
        Write(c.name, c.obj);
        RunResult run =
            Run({c.name, "/d9600", "/f2000"}, IntoManual + ShotKey("bild.png") + "Esc Esc");
        ASSERT_EQ(run.exitCode, 0) << run.out;
        const Image picture = Shot("bild.png");
        // Starts inverted, so the first lit pixel sets all four edges. An entirely black picture
        // gives a width and height of -1 and fails below.
        int left = 800, right = -1, top = 534, bottom = -1;
        for (int y = 0; y <= PictureBottom; ++y)
            for (int x = 0; x < 800; ++x)
                if (!picture.Black(x, y)) {
                    left = std::min(left, x), right = std::max(right, x);
                    top = std::min(top, y), bottom = std::max(bottom, y);
                }
        // Both edges count, hence + 1: columns 40 to 759 are 720 pixels, 0.9 of the width.
        const double width = (right - left + 1) / 800.0, height = (bottom - top + 1) / 534.0;
        if (c.width > 0) {
            EXPECT_NEAR(width, c.width, 0.01) << c.name;
        }
        if (c.height > 0) {
            EXPECT_NEAR(height, c.height, 0.01) << c.name;
        }
        EXPECT_LE(width, 0.91) << c.name;
        EXPECT_LE(height, 0.91) << c.name;
        EXPECT_NEAR((left + right) / 2.0, 400, 2) << c.name << ": centred";
        EXPECT_NEAR((top + bottom) / 2.0, 267, 2) << c.name << ": centred";
    }
}

}  // namespace
