// Recording into and deleting from sequence files, the scratch-file
// replacement, and the metafile counter on real files.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform_dos_temp_dir.h"
#include "render/view_state.h"
#include "scene/scene_model.h"
#include "scene/transform.h"
#include "support/run_program.h"
#include "viewer/metafile.h"
#include "viewer/scene_file.h"
#include "viewer/sequence_file.h"
#include "viewer/sequence_scratch.h"
#include "viewer/sequence_store.h"

namespace fs = std::filesystem;

namespace {

// Drives the sequence store on real files in a temporary directory, with a scene of two bodies set
// through globals. With BodyCount 2 a picture takes 150 bytes: a leading 50-byte record holding
// the distance and body count, then one record for each body. Picture n therefore starts at byte
// 150 * (n - 1), and the byte offsets in the tests rely on this. A test poses the scene, writes it
// through the store and compares the files byte for byte or by their distances.
class SequenceStore : public DosTempDir {
protected:
    // The scene lives in globals shared by all tests of the program, so each test frees what is
    // there and sets the view, light and mode values itself.
    void SetUp() override {
        DosTempDir::SetUp();
        FreeScene();
        BodyCount = 2;
        ViewMatrix = IdentityMatrix;
        LightSource = {-4000, 24000, -10000};
        SurfaceMode = false;
        LightingOn = true;
    }
    void TearDown() override {
        FreeScene();
        std::error_code ignored;
        fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add, ignored);
        // TearDown runs after a failed or skipped test too, so the immutable attribute is taken
        // off here and not in the tests. It is stored in the file system and would outlive the
        // program.
        if (immutable) Chattr("-i");
        if (!immutableFile.empty()) Chattr("-i", immutableFile);
        DosTempDir::TearDown();
    }

    // The scene as picture `n`: its distance tells the pictures apart.
    void Pose(uint16_t n) {
        ViewDistance = n;
        Bodies[1].Offset = {static_cast<int16_t>(n), 0, 0};
    }
    // A missing file reads as an empty string, just like an empty one, so a test that must tell
    // them apart also checks Names() or fs::exists.
    std::string Read(const std::string& name) const {
        std::ifstream in(Path(name), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    void Write(const std::string& name, const std::string& bytes) const {
        std::ofstream(Path(name), std::ios::binary) << bytes;
    }
    // The distances of the pictures in the file, in file order.
    std::vector<int> Distances(const std::string& name) const {
        const std::string bytes = Read(name);
        std::vector<int> distances;
        // Only whole pictures are decoded: a cut tail fails this condition and is passed over. The
        // step depends on the current BodyCount, so 300 bytes give two distances with two bodies.
        for (std::size_t at = 0; at + PictureBytes(BodyCount) <= bytes.size();
             at += PictureBytes(BodyCount))
            distances.push_back(
                DecodePictureRecord(reinterpret_cast<const uint8_t*>(bytes.data() + at))
                    .ViewDistance);
        return distances;
    }
    // The first picture creates the file and the later ones append, so calling this on an existing
    // file extends it. The check uses Path(name) but the store gets the bare name, so the working
    // directory must be the temporary one.
    void Record(const std::string& name, std::initializer_list<uint16_t> pictures) {
        for (uint16_t n : pictures) {
            Pose(n);
            EXPECT_EQ(fs::exists(Path(name)) ? AppendToSequence(name, changed)
                                             : CreateSequence(name, changed),
                      SequenceResult::Ok);
        }
    }
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const fs::directory_entry& e : fs::directory_iterator(dir))
            names.push_back(e.path().filename().string());
        // A directory iterator gives its entries in no fixed order; sorting lets the tests compare
        // with a literal list.
        std::sort(names.begin(), names.end());
        return names;
    }
    bool Chattr(const char* flag, const std::string& path) const {
        return RunProgram({"chattr", flag, path}).exitCode == 0;
    }
    bool Chattr(const char* flag) const { return Chattr(flag, dir); }
    // The directory write-protected, for root too (immutable where chmod is not enough).
    bool WriteProtect() {
        fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec);
        if (!std::ofstream(Path("probe"))) return true;
        fs::remove(Path("probe"));
        immutable = Chattr("+i");
        return immutable && !std::ofstream(Path("probe"));
    }
    // The file write-protected, for root too.
    bool WriteProtectFile(const std::string& name) {
        fs::permissions(Path(name), fs::perms::owner_read | fs::perms::group_read);
        // The probe opens for appending because a plain output stream would truncate the sequence
        // the test is about to compare.
        if (!std::ofstream(Path(name), std::ios::app)) return true;
        // Remembered before chattr runs, so TearDown clears the attribute whatever the outcome
        // here.
        immutableFile = Path(name);
        return Chattr("+i", immutableFile) && !std::ofstream(Path(name), std::ios::app);
    }

    // Indexed like Bodies, with the first body at 1, hence the extra element. The store reads
    // these flags when it writes a picture and clears them once it has succeeded.
    bool changed[MaxBodies + 1] = {};
    bool immutable = false;
    std::string immutableFile;
};

}  // namespace

// Byte 50 starts the first body's record and byte 100 the second's. Byte 200 is 150 + 50, the
// first body of the second picture, whose flag was cleared by writing the first picture.
TEST_F(SequenceStore, AppendWritesWholePicturesAndClearsTheChangedFlags) {
    changed[1] = changed[2] = true;
    Record("film.seq", {1, 2, 3});
    EXPECT_EQ(Distances("film.seq"), (std::vector<int>{1, 2, 3}));
    const std::string bytes = Read("film.seq");
    ASSERT_EQ(bytes.size(), 3u * 150);
    EXPECT_EQ(static_cast<uint8_t>(bytes[50]), 0x80);  // first picture: both bodies changed
    EXPECT_EQ(static_cast<uint8_t>(bytes[100]), 0x80);
    EXPECT_EQ(static_cast<uint8_t>(bytes[200]), 0);  // later pictures: written since
    EXPECT_FALSE(changed[1] || changed[2]);
    EXPECT_EQ(Names(), std::vector<std::string>{"film.seq"});
}

// The old content is no sequence at all, yet creating does not refuse it: the 1000 bytes give way
// to one picture of 150.
TEST_F(SequenceStore, CreateReplacesAnExistingFile) {
    Write("film.seq", std::string(1000, 'x'));
    Pose(7);
    EXPECT_EQ(CreateSequence("film.seq", changed), SequenceResult::Ok);
    EXPECT_EQ(Distances("film.seq"), std::vector<int>{7});
    EXPECT_EQ(Read("film.seq").size(), 150u);
}

TEST_F(SequenceStore, PrependPutsTheCurrentPictureFirst) {
    Record("film.seq", {1, 2});
    Pose(9);
    EXPECT_EQ(PrependToSequence("film.seq", changed), SequenceResult::Ok);
    EXPECT_EQ(Distances("film.seq"), (std::vector<int>{9, 1, 2}));
    EXPECT_EQ(Names(), std::vector<std::string>{"film.seq"});
}

// Picture numbers count from 1. Numbers outside 1 to 3 give Ok, not an error, and leave the bytes
// alone. Deleting number 2 takes out bytes 150 to 299 and joins what lies on either side.
TEST_F(SequenceStore, DeleteKeepsTheOthersAndOutOfRangeNumbersChangeNothing) {
    Record("film.seq", {1, 2, 3});
    const std::string before = Read("film.seq");
    for (uint32_t number : {0u, 4u, 1000u}) {
        EXPECT_EQ(DeleteSequencePicture("film.seq", number), SequenceResult::Ok);
        EXPECT_EQ(Read("film.seq"), before) << number;
    }
    EXPECT_EQ(DeleteSequencePicture("film.seq", 2), SequenceResult::Ok);
    EXPECT_EQ(Distances("film.seq"), (std::vector<int>{1, 3}));
    EXPECT_EQ(Read("film.seq"), before.substr(0, 150) + before.substr(300));
    uint32_t pictures = 0;
    EXPECT_EQ(CountSequencePictures("film.seq", pictures), SequenceResult::Ok);
    EXPECT_EQ(pictures, 2u);
}

TEST_F(SequenceStore, FilesOfAnotherSceneAreRefusedAndLeftAlone) {
    Record("film.seq", {1, 2});
    const std::string twoBodies = Read("film.seq");
    std::string threeBodiesFirst = twoBodies;
    // Three bodies would need 200 bytes a picture, but 300 bytes still divide evenly by the 150 of
    // this scene. The size alone cannot show the mismatch, so the body count in the record has to
    // be read.
    threeBodiesFirst[44] = 3;  // first picture names 3 bodies, size still fits
    struct Case {
        const char* what;
        std::string bytes;
    };
    const Case cases[] = {
        {"another body count", threeBodiesFirst},
        {"another body count, cut", threeBodiesFirst.substr(0, 220)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Write("other.seq", c.bytes);
        uint32_t pictures = 0;
        EXPECT_EQ(AppendToSequence("other.seq", changed), SequenceResult::Mismatch);
        EXPECT_EQ(PrependToSequence("other.seq", changed), SequenceResult::Mismatch);
        EXPECT_EQ(DeleteSequencePicture("other.seq", 1), SequenceResult::Mismatch);
        EXPECT_EQ(CountSequencePictures("other.seq", pictures), SequenceResult::Mismatch);
        EXPECT_EQ(Read("other.seq"), c.bytes);
    }
}

// For 320 bytes, two pictures are counted and 20 bytes reported as ignored. Appending puts the new
// picture at byte 300 in place of the tail, giving 450 bytes; behind the tail it would be out of
// step with the 150-byte grid.
TEST_F(SequenceStore, ACutLastPictureIsPassedOverAndCounted) {
    Record("film.seq", {1, 2, 3});
    const std::string three = Read("film.seq");
    struct Case {
        const char* what;
        size_t whole;  // bytes of whole pictures
        size_t tail;   // bytes of the cut picture behind them
    };
    const Case cases[] = {
        {"two pictures and a cut third", 300, 20},
        {"two pictures and most of a third", 300, 149},
        {"shorter than a record", 0, 20},
        {"one record", 0, 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string cut = three.substr(0, c.whole + c.tail);
        const std::string whole = cut.substr(0, c.whole);
        std::vector<int> distances = Distances("film.seq");
        // Shortens {1, 2, 3} to the pictures that survive the cut: two for 300 whole bytes, none
        // for 0.
        distances.resize(c.whole / 150);
        uint32_t pictures = 0;
        Write("cut.seq", cut);
        EXPECT_EQ(CountSequencePictures("cut.seq", pictures), SequenceResult::Ok);
        EXPECT_EQ(pictures, c.whole / 150);
        EXPECT_EQ(LastSequenceNotes.ignoredBytes, c.tail);
        Pose(9);
        EXPECT_EQ(AppendToSequence("cut.seq", changed), SequenceResult::Ok);
        EXPECT_EQ(LastSequenceNotes.ignoredBytes, c.tail);
        std::vector<int> appended = distances;
        appended.push_back(9);
        EXPECT_EQ(Distances("cut.seq"), appended);
        EXPECT_EQ(Read("cut.seq").size(), c.whole + 150);
        EXPECT_EQ(Read("cut.seq").substr(0, c.whole), whole);

        Write("cut.seq", cut);
        EXPECT_EQ(PrependToSequence("cut.seq", changed), SequenceResult::Ok);
        std::vector<int> prepended = {9};
        prepended.insert(prepended.end(), distances.begin(), distances.end());
        EXPECT_EQ(Distances("cut.seq"), prepended);
        EXPECT_EQ(Read("cut.seq").size(), c.whole + 150);

        Write("cut.seq", cut);
        EXPECT_EQ(DeleteSequencePicture("cut.seq", 1), SequenceResult::Ok);
        EXPECT_EQ(LastSequenceNotes.ignoredBytes, c.tail);
        // Deleting picture 1 also drops the tail, so 320 bytes become 150. With no whole picture,
        // number 1 is out of range and the file keeps even its cut bytes.
        EXPECT_EQ(Read("cut.seq"), c.whole == 0 ? cut : whole.substr(150));
    }
}

TEST_F(SequenceStore, AppendBeyondTheFileSizeLimitLeavesTheFileAsItWas) {
    Record("film.seq", {1, 2});
    const std::string before = Read("film.seq");
    struct rlimit saved {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // The default action of SIGXFSZ ends the process; ignored, the write fails with an error the
    // store can report.
    void (*previous)(int) = signal(SIGXFSZ, SIG_IGN);        // as the programs run
    for (const rlim_t limit : {rlim_t{300}, rlim_t{400}}) {  // no byte, or half a picture, fits
        // Only the soft limit is lowered. The hard limit stays, so the old value can be set again
        // without privileges.
        const struct rlimit lowered { limit, saved.rlim_max };
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &lowered), 0);
        Pose(9);
        // The file has 300 bytes and the new picture 150. At a limit of 400 the first 100 can
        // reach the disk, so the store has to take them back to leave the file as it was.
        const SequenceResult result = AppendToSequence("film.seq", changed);
        // Restored before the checks, since the limit holds for every file the process writes,
        // including a log its output may go to.
        setrlimit(RLIMIT_FSIZE, &saved);
        EXPECT_EQ(result, SequenceResult::WriteFailed) << limit;
        EXPECT_EQ(Read("film.seq"), before) << limit;
    }
    signal(SIGXFSZ, previous);
}

// Appending does not create a missing file; that is left to CreateSequence, and no call leaves a
// scratch file behind.
TEST_F(SequenceStore, MissingFileIsNotFound) {
    uint32_t pictures = 0;
    EXPECT_EQ(AppendToSequence("none.seq", changed), SequenceResult::NotFound);
    EXPECT_EQ(PrependToSequence("none.seq", changed), SequenceResult::NotFound);
    EXPECT_EQ(DeleteSequencePicture("none.seq", 1), SequenceResult::NotFound);
    EXPECT_EQ(CountSequencePictures("none.seq", pictures), SequenceResult::NotFound);
    EXPECT_TRUE(Names().empty());
}

TEST_F(SequenceStore, AnExistingScratchFileLeavesEverythingUnchanged) {
    Record("film.seq", {1, 2, 3});
    const std::string before = Read("film.seq");
    Write("TEMPTEMP.SEQ", "the user's own file");
    // Set after Record, which clears the flags. It must still be set at the end, because a refused
    // write may not lose the note that body 1 changed.
    changed[1] = true;
    Pose(9);
    EXPECT_EQ(PrependToSequence("film.seq", changed), SequenceResult::ScratchTaken);
    EXPECT_EQ(DeleteSequencePicture("film.seq", 2), SequenceResult::ScratchTaken);
    EXPECT_EQ(CreateSequence("film.seq", changed), SequenceResult::ScratchTaken);
    EXPECT_EQ(Read("film.seq"), before);
    EXPECT_EQ(Read("TEMPTEMP.SEQ"), "the user's own file");
    EXPECT_TRUE(changed[1]);  // nothing was written
}

// The lock decides, not the mere presence of the file: an unlocked leftover is erased and the
// deletion goes ahead, while a locked one stops it, even when empty. The 170 bytes are one whole
// picture and 20 bytes of the next.
TEST_F(SequenceStore, AScratchFileOfAViewerThatNoLongerRunsIsErased) {
    Record("film.seq", {1, 2, 3});
    const std::string before = Read("film.seq");
    struct Case {
        const char* what;
        std::string scratch;  // what the killed viewer left
        bool held;            // a running viewer holds it
    };
    const Case cases[] = {
        {"empty", "", false},
        {"a picture of this scene", before.substr(0, 170), false},
        {"held by a running viewer", before.substr(0, 170), true},
        {"held and empty", "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Write("film.seq", before);
        Write("TEMPTEMP.SEQ", c.scratch);
        const int holder = open(Path("TEMPTEMP.SEQ").c_str(), O_RDONLY);
        ASSERT_GE(holder, 0);
        if (c.held) {
            // A flock lock belongs to the open file description, so this one conflicts with the
            // store's own open although both are in the same process. Closing the holder releases
            // it.
            ASSERT_EQ(flock(holder, LOCK_EX | LOCK_NB), 0);
        }
        EXPECT_EQ(DeleteSequencePicture("film.seq", 1),
                  c.held ? SequenceResult::ScratchTaken : SequenceResult::Ok);
        close(holder);
        EXPECT_EQ(LastSequenceNotes.abandonedScratch, !c.held);
        EXPECT_EQ(Read("film.seq"), c.held ? before : before.substr(150));
        EXPECT_EQ(fs::exists(Path("TEMPTEMP.SEQ")), c.held);
        if (c.held) {
            EXPECT_EQ(Read("TEMPTEMP.SEQ"), c.scratch);
        }
    }
}

TEST_F(SequenceStore, AScratchFileHeldWhileItIsWritten) {
    Record("film.seq", {1});
    SequenceScratch scratch;
    ASSERT_EQ(BeginScratch(scratch, "film.seq"), ScratchResult::Ok);
    const int other = open(Path("TEMPTEMP.SEQ").c_str(), O_RDONLY);
    ASSERT_GE(other, 0);
    // LOCK_NB makes flock fail at once; without it the test would wait forever for a lock that its
    // own scratch holds.
    EXPECT_NE(flock(other, LOCK_EX | LOCK_NB), 0);  // another viewer sees it in use
    close(other);
    EXPECT_EQ(CommitScratch(scratch), ScratchResult::Ok);
}

// The link must count as a taken name. Opening through it for writing could overwrite the victim,
// which lies outside the sequence.
TEST_F(SequenceStore, AScratchNameThatIsALinkIsNeverFollowed) {
    Record("film.seq", {1});
    Write("victim", "keep");
    fs::create_symlink(Path("victim"), Path("TEMPTEMP.SEQ"));
    EXPECT_EQ(PrependToSequence("film.seq", changed), SequenceResult::ScratchTaken);
    EXPECT_EQ(Read("victim"), "keep");
    EXPECT_EQ(Distances("film.seq"), std::vector<int>{1});
}

TEST_F(SequenceStore, AReadOnlyDirectoryLeavesEverythingUnchanged) {
    Record("film.seq", {1, 2, 3});
    const std::string before = Read("film.seq");
    if (!WriteProtect()) GTEST_SKIP() << "the directory cannot be write-protected here";
    Pose(9);
    EXPECT_EQ(PrependToSequence("film.seq", changed), SequenceResult::WriteFailed);
    EXPECT_EQ(DeleteSequencePicture("film.seq", 1), SequenceResult::WriteFailed);
    EXPECT_EQ(CreateSequence("film.seq", changed), SequenceResult::WriteFailed);
    EXPECT_EQ(CreateSequence("new.seq", changed), SequenceResult::WriteFailed);
    EXPECT_EQ(Read("film.seq"), before);
    EXPECT_EQ(Names(), std::vector<std::string>{"film.seq"});
}

// On POSIX systems, renaming a new file over a read-only one needs write permission on the
// directory only. Prepending and deleting must therefore respect the protection of the file
// itself, not just rely on a failing replacement.
TEST_F(SequenceStore, AReadOnlyFileIsRefused) {
    Record("film.seq", {1});
    const std::string before = Read("film.seq");
    if (!WriteProtectFile("film.seq")) GTEST_SKIP() << "the file cannot be write-protected here";
    Pose(9);
    EXPECT_EQ(AppendToSequence("film.seq", changed), SequenceResult::WriteFailed);
    EXPECT_EQ(PrependToSequence("film.seq", changed), SequenceResult::WriteFailed);
    EXPECT_EQ(DeleteSequencePicture("film.seq", 1), SequenceResult::WriteFailed);
    EXPECT_EQ(Read("film.seq"), before);
    EXPECT_EQ(Names(), std::vector<std::string>{"film.seq"});
}

// The target goes from {1, 2} to {9, 1, 2}, then {9, 1, 2, 10}, and deleting number 2 leaves {9,
// 2, 10}. Replacing the link's own name would turn it into a plain file and leave the target old,
// so the link is checked too.
TEST_F(SequenceStore, ALinkedSequenceIsWrittenThroughToItsTarget) {
    fs::create_directory(Path("real"));
    Record("real/film.seq", {1, 2});
    fs::create_symlink(Path("real/film.seq"), Path("link.seq"));
    Pose(9);
    EXPECT_EQ(PrependToSequence("link.seq", changed), SequenceResult::Ok);
    Pose(10);
    EXPECT_EQ(AppendToSequence("link.seq", changed), SequenceResult::Ok);
    EXPECT_EQ(DeleteSequencePicture("link.seq", 2), SequenceResult::Ok);
    EXPECT_TRUE(fs::is_symlink(Path("link.seq")));
    EXPECT_EQ(Distances("real/film.seq"), (std::vector<int>{9, 2, 10}));
    EXPECT_FALSE(fs::exists(Path("TEMPTEMP.SEQ")));
    EXPECT_FALSE(fs::exists(Path("real/TEMPTEMP.SEQ")));
}

TEST_F(SequenceStore, ScratchCommitFailsCleanlyAfterAFailedStep) {
    Record("film.seq", {1});
    const std::string before = Read("film.seq");
    SequenceScratch scratch;
    ASSERT_EQ(BeginScratch(scratch, "film.seq"), ScratchResult::Ok);
    EXPECT_TRUE(fs::exists(Path("TEMPTEMP.SEQ")));
    DosFile source;
    ASSERT_EQ(DosOpen("film.seq", DosAccess::Read, source), 0);
    // The file has only 150 bytes. The failure is not looked at here: the scratch remembers it,
    // and CommitScratch reports it, removes the scratch file and leaves the sequence alone.
    CopyToScratch(scratch, source, 100, 1000);  // past the end: a failed read
    DosClose(source);
    EXPECT_EQ(CommitScratch(scratch), ScratchResult::ReadFailed);
    EXPECT_EQ(Read("film.seq"), before);
    EXPECT_EQ(Names(), std::vector<std::string>{"film.seq"});
}

// The counter holds the last number used. From 0 the calls take 1, then 3 because 2 exists, then
// 4. Starting again from 0, the numbers 1 to 4 are passed over and 5 is taken.
TEST_F(SequenceStore, MetafilesTakeConsecutiveFreeNamesAndKeepExistingOnes) {
    SceneFileName = "A.3DD";
    MetafileCounter = 0;
    Write("A002.MTF", "old");
    for (int i = 0; i < 3; ++i) {
        OpenNextMetafile();
        CloseMetafile();
    }
    EXPECT_EQ(MetafileCounter, 4);
    EXPECT_EQ(Names(), (std::vector<std::string>{"A001.MTF", "A002.MTF", "A003.MTF", "A004.MTF"}));
    EXPECT_EQ(Read("A002.MTF"), "old");
    EXPECT_EQ(Read("A003.MTF"), "");  // nothing drawn: an empty metafile
    // a counter starting afresh skips the names taken
    MetafileCounter = 0;
    OpenNextMetafile();
    CloseMetafile();
    EXPECT_EQ(MetafileCounter, 5);
    EXPECT_TRUE(fs::exists(Path("A005.MTF")));
}

// With 001 to 999 taken the counter reaches 1000, but the name keeps three digits and becomes
// A000. The counter itself is not wrapped.
TEST_F(SequenceStore, MetafileDigitsWrapAfter999) {
    SceneFileName = Path("A.3DD");
    for (int n = 1; n <= 999; ++n) {
        char name[32];
        std::snprintf(name, sizeof name, "A%03d.MTF", n);
        Write(name, "");
    }
    MetafileCounter = 0;
    OpenNextMetafile();
    CloseMetafile();
    EXPECT_EQ(MetafileCounter, 1000);
    EXPECT_TRUE(fs::exists(Path("A000.MTF")));
}

TEST_F(SequenceStore, AMetafileThatCannotBeCreatedEndsTheProgram) {
    SceneFileName = "fehlt/A.3DD";  // no such directory
    MetafileCounter = 0;
    // The exit happens in a child process, so the test program goes on and can check that the
    // directory is still empty.
    EXPECT_EXIT(OpenNextMetafile(), ::testing::ExitedWithCode(3), "");
    EXPECT_TRUE(Names().empty());
}
