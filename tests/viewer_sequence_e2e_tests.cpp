// viewer_sequence_e2e_tests.cpp -- recording, deleting and playing sequences in manual control, run
// headless.
//
// Playback draws without waiting for keys, and a scripted key is typed as soon
// as the ring is empty, which stops playback: so every "p" and "o" is followed
// by a wait long enough for its pictures (each small-scene picture takes the
// renderer's 500 ms pause). Pictures are compared through their metafiles.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "platform/dos/cp437.h"
#include "viewer_e2e_support.h"

using namespace e2e;

namespace {

const std::vector<std::string> Cube = {"wuerfel.3dd", "/d9600", "/f2000"};
const Pixel Grey{128, 128, 128};

// Three pictures, each turned 6° further, in a new wuerfel.SEQ.
const std::string ThreePictures = "\"s\" Enter Left \"s\" Left \"s\" ";
// Three pictures told apart by their distance: 9600, 9850, 10100.
const std::string ThreeDistances = "\"s\" Enter End \"s\" End \"s\" ";

std::string PlayKeys(const std::string& key) {
    return "\"" + key + "\" Enter wait:5000 ";
}
// After a playback ends, a key typed at once would be taken as the one that stopped it.
const std::string Settle = " wait:100 ";

class Sequences : public ViewerTest {
protected:
    RunResult Manual(const std::string& keys, const std::vector<std::string>& args = Cube,
                     const fs::path& cwd = {}) {
        RunResult run = Run(args, IntoManual + " " + keys + " Esc Esc", {}, cwd);
        EXPECT_EQ(run.exitCode, 0) << keys << "\n" << run.out;
        return run;
    }
    std::string File(const std::string& name) const { return ReadText(dir / name); }
    // The distances of the pictures of a sequence of `bodies` bodies, in file order.
    std::vector<int> Distances(const std::string& name, int bodies = 1) const {
        const std::string bytes = File(name);
        const size_t pictureBytes = 50 * static_cast<size_t>(bodies + 1);
        std::vector<int> distances;
        for (size_t at = 0; at + pictureBytes <= bytes.size(); at += pictureBytes)
            distances.push_back(uint8_t(bytes[at + 46]) | uint8_t(bytes[at + 47]) << 8);
        return distances;
    }
    std::vector<std::string> Metafiles() const {
        std::vector<std::string> texts;
        for (int n = 1; fs::exists(dir / MetafileName(n)); ++n)
            texts.push_back(File(MetafileName(n)));
        return texts;
    }
    static std::string MetafileName(int n) {
        char name[32];
        std::snprintf(name, sizeof name, "wuerf%03d.MTF", n);
        return name;
    }
    // True when the bottom line (the group line of 800 × 600) begins with `text`.
    bool BottomLineShows(const Image& image, std::string_view text) const {
        return TextAt(image, 0, 599 - 14, text, Grey);
    }
};

TEST_F(Sequences, PlayingForwardsAndBackwardsShowsThePicturesInOrder) {
    RunResult run = Manual("\"c\" " + ThreePictures + "\"m\" " + PlayKeys("p") + PlayKeys("o"));
    const std::vector<std::string> pictures = Metafiles();
    ASSERT_EQ(pictures.size(), 6u);
    EXPECT_EQ(std::set<std::string>(pictures.begin(), pictures.begin() + 3).size(),
              3u);  // three different pictures
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(pictures[3 + i], pictures[2 - i]) << i;  // backwards: 3, 2, 1
    EXPECT_EQ(pictures[0].rfind("bb 0 0 2999 1999\r\ntc ", 0), 0u);
    EXPECT_EQ(run.TraceCount("bell"), 0);
}

TEST_F(Sequences, PictureNumbersCountUpAndDown) {
    // a shot 100 ms into the playback: the first filled picture (after the
    // renderer's 500 ms pause) is drawn, its number shown
    Manual("\"c\" " + ThreePictures + "\"p\" Enter wait:100" + ShotKey("forwards.png") +
           "wait:3000 \"o\" Enter wait:100" + ShotKey("backwards.png") + "wait:3000");
    EXPECT_TRUE(BottomLineShows(Shot("forwards.png"), "1     "));
    EXPECT_TRUE(BottomLineShows(Shot("backwards.png"), "3     "));
}

TEST_F(Sequences, TheTriangleIsWrittenExactly) {
    // corners at picture units (0, 0), (100, 0), (0, 100) with /d4000 /f2000 (scale 1 at z 0);
    // the light straight in front, back faces drawn: brightness 255, fill colour = body colour
    std::ofstream(dir / "dreieck.3dd", std::ios::binary)
        << "rm ein Dreieck\r\nka\r\ntm 1 0 0 0 1 0 0 0 1\r\nof 0 0 0\r\nco 200 10 0\r\n"
        << "pa 0 0 0\r\nls 100 0 0\r\nls 0 100 0\r\npe\r\nke\r\n";
    Manual("\"c\" \"t\" \"l\" \"0\" Enter \"0\" Enter \"-10000\" Enter \"s\" Enter \"m\" " +
               PlayKeys("p"),
           {"dreieck.3dd", "/d4000", "/f2000"});
    EXPECT_EQ(File("dreie001.MTF"),
              "bb 0 0 2999 1999\r\ntc 200 10 0\r\nfp 3 1500 1000 1600 1000 1500 1100\r\n");
}

TEST_F(Sequences, MetafilesContinueTheirNumbersInTheNextRun) {
    Manual("\"c\" " + ThreePictures + "\"m\" " + PlayKeys("p"));
    ASSERT_EQ(Metafiles().size(), 3u);
    const std::string first = File(MetafileName(1));
    Manual("\"c\" \"m\" " + PlayKeys("p"));
    EXPECT_EQ(Metafiles().size(), 6u);
    EXPECT_EQ(File(MetafileName(1)), first);  // kept
    EXPECT_EQ(File(MetafileName(4)), first);
}

TEST_F(Sequences, AShortSceneNameIsUsedWhole) {
    fs::copy_file(dir / "wuerfel.3dd", dir / "A.3DD");
    Manual("\"c\" \"s\" Enter \"m\" " + PlayKeys("p"), {"A.3DD", "/d9600", "/f2000"});
    EXPECT_TRUE(fs::exists(dir / "A001.MTF"));
    EXPECT_FALSE(fs::exists(dir / "A002.MTF"));
}

TEST_F(Sequences, AWireFrameSequenceSwitchesFilledModeAtTheFirstPicture) {
    Manual(ThreePictures + "\"c\" \"m\" " + PlayKeys("p") + ShotKey("after.png"));
    const std::vector<std::string> pictures = Metafiles();
    ASSERT_EQ(pictures.size(), 3u);
    for (const std::string& text : pictures) EXPECT_EQ(text, "");  // wire frame: empty metafiles
    // the picture stays a wire frame: only the cube's edges are lit
    EXPECT_LT(Shot("after.png").NonBlack(0, 0, 799, PictureBottom), 3000);
}

TEST_F(Sequences, FirstSAsksForTheNameAndReplacesLaterOnesAppend) {
    std::ofstream(dir / "wuerfel.SEQ", std::ios::binary) << std::string(1234, 'x');
    Manual("\"s\"" + ShotKey("asked.png") + "Enter End \"s\" End \"s\"");
    EXPECT_TRUE(FindText(Shot("asked.png"), "Name der Animationsdatei: ", Grey).Found());
    EXPECT_EQ(Distances("wuerfel.SEQ"), (std::vector<int>{9600, 9850, 10100}));
    EXPECT_EQ(File("wuerfel.SEQ").size(), 300u);
    // Esc at the name: nothing written, and the next "s" asks again
    Manual("\"s\" Esc \"s\" \"neu.seq\" Enter");
    EXPECT_EQ(Distances("neu.seq"), std::vector<int>{9600});
    EXPECT_EQ(File("wuerfel.SEQ").size(), 300u);
}

TEST_F(Sequences, PrependPutsTheCurrentPictureFirst) {
    Manual("\"s\" Enter End \"s\" Home Home \"a\"");
    EXPECT_EQ(Distances("wuerfel.SEQ"), (std::vector<int>{9350, 9600, 9850}));
    EXPECT_FALSE(fs::exists(dir / "TEMPTEMP.SEQ"));
    // "a" with no sequence in use makes a new one, asking for its name
    Manual("\"a\" \"vorn.seq\" Enter");
    EXPECT_EQ(Distances("vorn.seq"), std::vector<int>{9600});
}

TEST_F(Sequences, DeleteRemovesOnePictureAndOtherAnswersChangeNothing) {
    Manual(ThreeDistances);
    const std::string before = File("wuerfel.SEQ");
    // the sequence named by playing it, then 0, 4, a word, Esc
    for (const std::string answer :
         {"\"0\" Enter", "\"4\" Enter", "\"zwei\" Enter", "Esc", "\"-1\" Enter"}) {
        Manual(PlayKeys("p") + "\"d\"" + ShotKey("asked.png") + answer);
        EXPECT_EQ(File("wuerfel.SEQ"), before) << answer;
    }
    EXPECT_TRUE(
        FindText(Shot("asked.png"), "L\x94schen Bildnummer ([Esc]=Abbruch): ", Grey).Found());
    Manual(PlayKeys("p") + "\"d\" \"2\" Enter");
    EXPECT_EQ(Distances("wuerfel.SEQ"), (std::vector<int>{9600, 10100}));
    EXPECT_EQ(File("wuerfel.SEQ"), before.substr(0, 100) + before.substr(200));
    EXPECT_FALSE(fs::exists(dir / "TEMPTEMP.SEQ"));
}

TEST_F(Sequences, DeleteWithoutASequenceSaysSo) {
    RunResult run = Manual("\"d\" wait:100" + ShotKey("message.png") + "Space");
    EXPECT_TRUE(BottomLineShows(Shot("message.png"), "Keine Animationssequenz geladen!"));
    EXPECT_EQ(run.TraceCount("bell"), 1);
}

TEST_F(Sequences, AMissingFileIsNotFoundAndForgotten) {
    RunResult run = Manual("\"p\" \"fehlt.seq\" Enter wait:100" + ShotKey("message.png") + "Space" +
                           Settle + "\"d\" Space");
    EXPECT_TRUE(BottomLineShows(Shot("message.png"), "Datei nicht gefunden!"));
    EXPECT_EQ(run.TraceCount("bell"), 2);  // and "d" finds no sequence in use
}

TEST_F(Sequences, ASequenceOfAnotherSceneIsRefusedAndLeftAlone) {
    Manual("\"s\" Enter End \"s\"", {"haus.3dd", "/d9600", "/f2000"});
    const std::string house = File("haus.SEQ");
    ASSERT_FALSE(house.empty());
    const std::string name = "\"haus.SEQ\" Enter";
    RunResult once =
        Manual("\"p\" " + name + " wait:100" + ShotKey("message.png") + "Space" + Settle);
    EXPECT_TRUE(BottomLineShows(Shot("message.png"), "Sequenz pa\xE1t nicht zum Bild!"));
    EXPECT_EQ(once.TraceCount("bell"), 1);
    // "s", "a" and "d" on it: refused each, the file unchanged
    const std::string play = "\"p\" " + name + " wait:100 Space" + Settle;
    RunResult edit = Manual(play + "\"s\" Space " + play + "\"a\" Space " + play + "\"d\" Space");
    EXPECT_EQ(edit.TraceCount("bell"), 6);
    EXPECT_EQ(File("haus.SEQ"), house);
    EXPECT_FALSE(fs::exists(dir / "TEMPTEMP.SEQ"));
}

TEST_F(Sequences, ACutSequencePlaysItsWholePictures) {
    Manual("\"c\" " + ThreePictures);
    std::string bytes = File("wuerfel.SEQ");
    bytes.resize(bytes.size() - 30);  // the third picture cut short
    std::ofstream(dir / "wuerfel.SEQ", std::ios::binary) << bytes;
    RunResult run = Manual("\"c\" \"m\" " + PlayKeys("p") + PlayKeys("o"));
    const std::vector<std::string> pictures = Metafiles();
    ASSERT_EQ(pictures.size(), 4u);  // 1, 2, then 2, 1
    EXPECT_EQ(pictures[0], pictures[3]);
    EXPECT_EQ(pictures[1], pictures[2]);
    EXPECT_NE(pictures[0], pictures[1]);
    EXPECT_EQ(run.TraceCount("bell"), 0);
}

TEST_F(Sequences, ACutSequenceIsPlayedAndExtendedFromItsLastWholePicture) {
    Manual(ThreeDistances);
    const std::string bytes = File("wuerfel.SEQ").substr(0, 270);  // two pictures and 70 bytes
    std::ofstream(dir / "wuerfel.SEQ", std::ios::binary) << bytes;
    RunResult run =
        Manual(PlayKeys("p") + ShotKey("played.png") + "End \"s\"" + ShotKey("extended.png"));
    constexpr std::string_view note =
        "70 Bytes eines unvollständigen Bildes am Ende übergangen"_cp437;
    EXPECT_TRUE(BottomLineShows(Shot("played.png"), note));
    EXPECT_TRUE(BottomLineShows(Shot("extended.png"), note));
    EXPECT_EQ(Distances("wuerfel.SEQ"), (std::vector<int>{9600, 9850, 10100}));
    EXPECT_EQ(File("wuerfel.SEQ").substr(0, 200), bytes.substr(0, 200));
    EXPECT_EQ(File("wuerfel.SEQ").size(), 300u);
    EXPECT_EQ(run.TraceCount("bell"), 0);
}

TEST_F(Sequences, SBeyondTheFileSizeLimitLeavesTheSequenceAsItWas) {
    if (!fs::exists("/usr/bin/prlimit")) GTEST_SKIP() << "no prlimit";
    std::string keys = "\"s\" Enter";
    for (int n = 1; n < 30; ++n) keys += " End \"s\"";
    Manual(keys);
    const std::string before = File("wuerfel.SEQ");
    ASSERT_EQ(before.size(), 3000u);
    const fs::path viewer = program;
    program = "/usr/bin/prlimit";
    // half the next picture fits below the limit
    RunResult run = Run({"--fsize=3050", viewer.string(), "wuerfel.3dd", "/d9600", "/f2000"},
                        IntoManual + " " + PlayKeys("p") + "End \"s\" wait:100 Space Esc Esc");
    program = viewer;
    EXPECT_EQ(run.exitCode, 0) << run.out;
    EXPECT_EQ(run.TraceCount("bell"), 1);
    EXPECT_EQ(File("wuerfel.SEQ"), before);
}

TEST_F(Sequences, AScratchFileOfAKilledViewerIsErasedOneInUseIsLeftAlone) {
    Manual(ThreeDistances);
    const std::string before = File("wuerfel.SEQ");
    for (const bool held : {false, true}) {
        SCOPED_TRACE(held ? "held" : "left behind");
        std::ofstream(dir / "wuerfel.SEQ", std::ios::binary) << before;
        // what a viewer killed during "a" leaves: its new picture and part of the old file
        std::ofstream(dir / "TEMPTEMP.SEQ", std::ios::binary) << before.substr(0, 170);
        const int holder = open((dir / "TEMPTEMP.SEQ").c_str(), O_RDONLY);
        ASSERT_GE(holder, 0);
        if (held) {
            ASSERT_EQ(flock(holder, LOCK_EX | LOCK_NB), 0);
        }
        RunResult run = Manual(PlayKeys("p") + "\"d\" \"1\" Enter wait:100" + ShotKey("d.png") +
                               (held ? "Space" : ""));
        close(holder);
        EXPECT_TRUE(
            BottomLineShows(Shot("d.png"), held ? "Hilfsdatei TEMPTEMP.SEQ ist schon vorhanden!"
                                                : "Verwaiste Hilfsdatei TEMPTEMP.SEQ entfernt"));
        EXPECT_EQ(run.TraceCount("bell"), held ? 1 : 0);
        EXPECT_EQ(File("wuerfel.SEQ"), held ? before : before.substr(100));
        EXPECT_EQ(fs::exists(dir / "TEMPTEMP.SEQ"), held);
    }
}

TEST_F(Sequences, AnExistingScratchFileLeavesEverythingUnchanged) {
    Manual(ThreeDistances);
    const std::string before = File("wuerfel.SEQ");
    std::ofstream(dir / "TEMPTEMP.SEQ", std::ios::binary) << "mine";
    RunResult run = Manual(PlayKeys("p") + "\"a\" wait:100" + ShotKey("message.png") +
                           "Space \"d\" \"1\" Enter Space");
    EXPECT_TRUE(
        BottomLineShows(Shot("message.png"), "Hilfsdatei TEMPTEMP.SEQ ist schon vorhanden!"));
    EXPECT_EQ(run.TraceCount("bell"), 2);
    EXPECT_EQ(File("wuerfel.SEQ"), before);
    EXPECT_EQ(File("TEMPTEMP.SEQ"), "mine");
}

TEST_F(Sequences, AReadOnlyDirectoryLeavesEverythingUnchanged) {
    // the viewer works in "ro", write-protected once the sequence is recorded
    const fs::path ro = dir / "ro";
    fs::create_directory(ro);
    fs::copy_file(dir / "wuerfel.3dd", ro / "wuerfel.3dd");
    Manual(ThreeDistances, Cube, ro);
    const std::string before = File("ro/wuerfel.SEQ");
    ASSERT_EQ(before.size(), 300u);
    fs::permissions(ro, fs::perms::owner_read | fs::perms::owner_exec);
    bool immutable = false;
    if (std::ofstream(ro / "probe")) {
        fs::remove(ro / "probe");
        immutable = RunProgram({"chattr", "+i", ro.string()}).exitCode == 0;
        if (!immutable || std::ofstream(ro / "probe")) {
            if (immutable) RunProgram({"chattr", "-i", ro.string()});
            fs::permissions(ro, fs::perms::owner_all);
            GTEST_SKIP() << "the directory cannot be write-protected here";
        }
    }
    RunResult edit = Manual(
        PlayKeys("p") + "\"a\" wait:100" + ShotKey("message.png") + "Space \"d\" \"1\" Enter Space",
        Cube, ro);
    RunResult create = Manual("\"s\" \"neu.seq\" Enter Space", Cube, ro);
    if (immutable) RunProgram({"chattr", "-i", ro.string()});
    fs::permissions(ro, fs::perms::owner_all);
    EXPECT_TRUE(
        BottomLineShows(Shot("message.png"), "Animationsdatei kann nicht geschrieben werden!"));
    EXPECT_EQ(edit.TraceCount("bell"), 2);
    EXPECT_EQ(create.TraceCount("bell"), 1);
    EXPECT_EQ(File("ro/wuerfel.SEQ"), before);
    EXPECT_FALSE(fs::exists(ro / "TEMPTEMP.SEQ"));
    EXPECT_FALSE(fs::exists(ro / "neu.seq"));
}

TEST_F(Sequences, TheSampleHouseSequencePlaysWithItsScene) {
    fs::copy_file(fs::path(KUBOLUX_SOURCE_DIR) / "scenes" / "haus.seq", dir / "haus.seq");
    const size_t pictures = File("haus.seq").size() / 400;  // 7 bodies
    ASSERT_GT(pictures, 1u);
    RunResult run = Manual("\"m\" \"p\" Enter wait:100000" + ShotKey("last.png"),
                           {"haus.3dd", "/d9600", "/f2000"});
    EXPECT_EQ(run.TraceCount("bell"), 0);
    size_t written = 0;
    for (char name[32];
         std::snprintf(name, sizeof name, "haus%03zu.MTF", written + 1), fs::exists(dir / name);)
        ++written;
    EXPECT_EQ(written, pictures);
    EXPECT_GT(Shot("last.png").NonBlack(0, 0, 799, PictureBottom), 10000);  // filled pictures
}

TEST_F(Sequences, TheClockReplaysTheScenesSequenceBackwardsAndForwards) {
    fs::copy_file(fs::path(KUBOLUX_SOURCE_DIR) / "scenes" / "uhr.seq", dir / "uhr.seq");
    const size_t pictures = File("uhr.seq").size() / 300;  // 5 bodies
    ASSERT_GT(pictures, 1u);
    // metafiles on; the first replay comes after 30 s, then one picture a second
    RunResult run = Run({"uhr.3dd", "/d4000", "/f2000", "/u"},
                        "\"m\" wait:" + std::to_string((40 + 2 * pictures) * 1000) + " Esc Esc");
    EXPECT_EQ(run.exitCode, 0) << run.out;
    size_t written = 0;
    for (int n = 1; n <= 999; ++n) {
        char name[32];
        std::snprintf(name, sizeof name, "uhr%03d.MTF", n);
        if (!fs::exists(dir / name)) break;
        EXPECT_EQ(File(name).rfind("bb 0 0 2999 1999\r\n", 0), 0u) << name;
        ++written;
    }
    // backwards and forwards, once or more: a replay runs to its end, keys wait meanwhile
    EXPECT_GE(written, 2 * pictures);
    EXPECT_EQ(written % (2 * pictures), 0u);
}

}  // namespace
