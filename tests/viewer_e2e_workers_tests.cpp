// The programs on one and on several drawing workers (KUBOLUX_THREADS), run
// headless: the same pictures, metafiles and sequence files, byte for byte.
#include <string>
#include <vector>

#include "viewer_e2e_support.h"

using namespace e2e;

namespace {

// Every test does the same job once per worker count, each time into a folder of its own under the
// scratch directory, and ExpectSameFiles then compares the two folders. The runs are held against
// each other, not against stored pictures, so a change that alters both alike still passes.
class Workers : public ViewerTest {
protected:
    // The files of `folder` in name order, with their bytes.
    std::vector<std::pair<std::string, std::string>> Files(const fs::path& folder) const {
        std::vector<std::pair<std::string, std::string>> files;
        for (const auto& entry : fs::directory_iterator(folder))
            if (entry.is_regular_file())
                files.emplace_back(entry.path().filename().string(), ReadText(entry.path()));
        // The directory iterator gives no fixed order; sorting makes index i stand for the same
        // file in both lists.
        std::sort(files.begin(), files.end());
        return files;
    }
    // atLeast keeps two empty or half-filled folders from passing as equal. The size check has to
    // end the method before the loop, which indexes b by a's length.
    void ExpectSameFiles(const fs::path& one, const fs::path& many, std::size_t atLeast) const {
        const auto a = Files(one), b = Files(many);
        EXPECT_GE(a.size(), atLeast);
        ASSERT_EQ(a.size(), b.size());
        for (std::size_t i = 0; i < a.size(); ++i) {
            EXPECT_EQ(a[i].first, b[i].first);
            // Compared with == so that a difference prints the file name, not the binary contents.
            EXPECT_TRUE(a[i].second == b[i].second) << a[i].first << " differs";
        }
    }
};

TEST_F(Workers, DemonstrationPicturesAreTheSameOnOneAndOnSevenWorkers) {
    struct Case {
        int demo;
        const char* mode;
    };
    for (const Case c : {Case{1, "800x600x24"}, Case{2, "640x480x8"}, Case{3, "800x600x16"}}) {
        for (const char* workers : {"1", "7"}) {
            const std::string folder = std::string("demo") + std::to_string(c.demo) + "_" + workers;
            const ProgramResult run =
                RunTool("scene-render",
                        "kugeln.3dd --demo " + std::to_string(c.demo) + " --filled --mode " +
                            c.mode + " --frames " + folder,
                        {{"KUBOLUX_THREADS", workers}});
            ASSERT_EQ(run.exitCode, 0) << run.out;
        }
        const std::string demo = "demo" + std::to_string(c.demo);
        ExpectSameFiles(dir / (demo + "_1"), dir / (demo + "_7"), 20);
    }
}

TEST_F(Workers, APlayedSequenceWritesTheSameMetafilesOnOneAndOnThreeWorkers) {
    // three pictures recorded, then played with metafiles on, and a shot at the end
    for (const char* workers : {"1", "3"}) {
        const fs::path folder = dir / (std::string("run") + workers);
        fs::create_directory(folder);
        // With this folder as working directory the viewer finds the scene by its bare name;
        // start.png and trace.txt still go to dir, outside the comparison.
        fs::copy_file(dir / "kugeln.3dd", folder / "kugeln.3dd");
        const RunResult run =
            Run({"kugeln.3dd", "/d9600", "/f2000"},
                IntoManual + " \"c\" \"s\" Enter Left \"s\" Left PgUp \"s\" " +
                    "\"m\" \"p\" Enter wait:5000 wait:100 shot:" + (folder / "end.png").string() +
                    " Esc Esc",
                {{"KUBOLUX_THREADS", workers}}, folder);
        ASSERT_EQ(run.exitCode, 0) << run.out;
        // The copied scene would count towards the five files asked for below and could hide a
        // missing output.
        fs::remove(folder / "kugeln.3dd");
    }
    ExpectSameFiles(dir / "run1", dir / "run3", 5);  // 3 metafiles, the sequence, the shot
}

}  // namespace
