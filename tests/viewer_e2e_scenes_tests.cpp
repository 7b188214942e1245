// viewer_e2e_scenes_tests.cpp -- the sample scenes: their file layout, and that each reads and draws.
#include <string>
#include <vector>

#include "viewer_e2e_support.h"

using namespace e2e;

namespace {

const char* const SampleScenes[] = {"wuerfel.3dd", "uhr.3dd", "kugeln.3dd", "haus.3dd"};

class SampleScene : public ViewerTest {};

TEST_F(SampleScene, LinesEndInCrLfWithNothingAfterTheLastNumber) {
    for (const char* scene : SampleScenes) {
        SCOPED_TRACE(scene);
        const std::string text = ReadText(dir / scene);
        ASSERT_FALSE(text.empty());
        EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
        size_t start = 0, remarks = 0, bodies = 0;
        while (start < text.size()) {
            const size_t end = text.find("\r\n", start);
            ASSERT_NE(end, std::string::npos) << "line without CR LF at " << start;
            const std::string line = text.substr(start, end - start);
            EXPECT_EQ(line.find('\n'), std::string::npos) << line;
            EXPECT_EQ(line.find('\r'), std::string::npos) << line;
            if (!line.empty() && line.rfind("rm", 0) != 0) {
                EXPECT_NE(line.back(), ' ') << line;
                EXPECT_NE(line[0], ' ') << line;
            }
            remarks += line.rfind("rm", 0) == 0;
            bodies += line == "ka";
            start = end + 2;
        }
        EXPECT_GE(remarks, 3u);
        EXPECT_GE(bodies, 1u);
    }
}

TEST_F(SampleScene, EachReadsAndDrawsInWireFrameAndFilled) {
    for (const char* scene : SampleScenes) {
        SCOPED_TRACE(scene);
        // the distance dialog after reading, then Demo 1 switched to filled pictures
        RunResult run = Run({scene}, "Enter Enter \"41\" Enter" + ShotKey("wire.png") + "\"c\"" + ShotKey("filled.png") +
                                         "Esc Esc");
        EXPECT_EQ(run.exitCode, 0) << run.out;
        const Image reading = Shot("start.png");
        EXPECT_GT(reading.NonBlack(0, 0, 799, 599), 2000);  // remarks and statistics
        const int wire = Shot("wire.png").NonBlack(0, 0, 799, PictureBottom);
        const int filled = Shot("filled.png").NonBlack(0, 0, 799, PictureBottom);
        EXPECT_GT(wire, 300);
        EXPECT_GT(filled, wire);
    }
}

}  // namespace
