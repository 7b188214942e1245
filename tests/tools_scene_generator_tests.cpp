// tools_scene_generator_tests.cpp -- scene-generator: its arguments, and a scene the viewer reads.
#include <string>
#include <vector>

#include "viewer_e2e_support.h"

using namespace e2e;

namespace {

// Runs scene-generator as a separate program and checks what it refuses and what it writes.
// Generate puts the program's path before the arguments, keeps the printed text in `output` and
// returns the exit code, so a test reads `output` before it calls again. An accepted scene is
// checked twice: Lines counts entries in the text, then the viewer opens the file and its
// screenshot must show enough of the picture.
class SceneGenerator : public ViewerTest {
protected:
    int Generate(std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), std::string(KUBOLUX_BUILD_DIR) + "/scene-generator");
        const ProgramResult run = RunProgram(arguments, {.mergeErrors = true});
        output = run.out;
        return run.exitCode;
    }
    static int Lines(const std::string& text, const std::string& start) {
        int n = 0;
        // Searching for the line end before `start` finds it only at the beginning of a line, and
        // never in the file's first line. The search goes on two characters later, just past that
        // line end, because a `start` such as "pe\r\n" ends with the line end that the next match
        // needs.
        for (size_t at = text.find("\r\n" + start); at != std::string::npos;
             at = text.find("\r\n" + start, at + 2))
            ++n;
        return n;
    }
    std::string output;
};

TEST_F(SceneGenerator, BadArgumentsGiveTheUsageAndExitCode1) {
    const std::string file = Path("x.3dd");
    using Arguments = std::vector<std::string>;
    // The polygon limit depends on the spheres: 4097 is refused with 98 of them, while the next
    // test gets 5000 with 3.
    for (const Arguments& arguments : {Arguments{},
                                       {file},
                                       {file, "1", "3"},
                                       {file, "1", "3", "10", "4"},
                                       {file, "x", "3", "10"},
                                       {file, "1", "0", "10"},
                                       {file, "1", "33", "10"},
                                       {file, "99", "3", "10"},
                                       {file, "-1", "3", "10"},
                                       {file, "1", "3", "10x"},
                                       {file, "0", "3", "0"},
                                       {file, "98", "3", "4097"},
                                       {Path("fehlt/x.3dd"), "1", "3", "10"}}) {
        std::string shown;
        for (const std::string& a : arguments) shown += a + " ";
        EXPECT_EQ(Generate(arguments), 1) << shown;
        // Here the arguments are valid and only the writing fails, so the usage must not appear.
        const bool unwritable = shown.find("fehlt") != std::string::npos;
        EXPECT_EQ(output.find("Aufruf: scene-generator DATEI KUGELN PRÄZISION POLYGONE") !=
                      std::string::npos,
                  !unwritable)
            << shown << output;
    }
    EXPECT_FALSE(fs::exists(dir / "x.3dd"));
}

TEST_F(SceneGenerator, WritesSpheresAndQuadBodiesTheViewerReads) {
    ASSERT_EQ(Generate({Path("gross.3dd"), "3", "2", "5000"}), 0) << output;
    // Three spheres and two bodies of quads make 5. The 96 polygons beyond the 5000 asked for
    // belong to the spheres, 32 each at precision 2.
    EXPECT_NE(output.find("5 Körper, 5096 Polygone"), std::string::npos) << output;
    const std::string text = ReadText(dir / "gross.3dd");
    EXPECT_EQ(Lines(text, "ka\r\n"), 5);
    EXPECT_EQ(Lines(text, "ba "), 3);
    EXPECT_EQ(Lines(text, "pa "), 5000);
    EXPECT_EQ(Lines(text, "pe\r\n"), 5000);
    RunResult run = Run({"gross.3dd", "/p2", "/d9600", "/f2000"},
                        IntoManual + ShotKey("picture.png") + "Esc Esc");
    EXPECT_EQ(run.exitCode, 0) << run.out;
    EXPECT_GT(Shot("picture.png").NonBlack(0, 0, 799, PictureBottom), 5000);
}

}  // namespace
