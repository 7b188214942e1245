// platform_dos_files_tests.cpp -- DOS file handles, case-insensitive names, create, rename, erase.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "platform/dos/dos.h"
#include "platform_dos_temp_dir.h"

namespace fs = std::filesystem;

namespace {

// Exercises the DOS file calls on real files in a temporary directory and compares what they
// return with what the host then holds. Names go in as code page 437 without regard to case and
// are matched against the host's entries, so one DOS name can reach a file spelled otherwise.
// ReadThrough goes through that matching, while HostContents opens the exact host name, which
// shows which file a call really changed. The calls return 0 or a DOS error code: 2 for a missing
// file, 3 for a missing directory on the way, 5 for access denied.
class DosFiles : public DosTempDir {
protected:
    // Contents of a file opened through DosOpen; "<error N>" when it fails.
    std::string ReadThrough(const std::string& path) {
        DosFile file;
        // Error codes are nonzero, so the body runs only on failure, and the code becomes part of
        // the text that tests compare.
        if (uint16_t error = DosOpen(path, DosAccess::Read, file))
            return "<error " + std::to_string(error) + ">";
        std::string text(DosFileSize(file), '\0');
        uint32_t got = 0;
        EXPECT_EQ(DosRead(file, text.data(), static_cast<uint32_t>(text.size()), got), 0);
        // Cuts the text to what was really read, so a short read shows up as a difference instead
        // of as zero bytes.
        text.resize(got);
        EXPECT_EQ(DosClose(file), 0);
        return text;
    }

    std::string HostContents(const std::string& name) {
        std::ifstream in(Path(name), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
};

}  // namespace

TEST_F(DosFiles, DosOpenMatchesNamesWithoutCase) {
    fs::create_directories(Path("Sub/Deep"));
    Touch("Scene.3DD", "scene");
    Touch("Sub/Deep/F.txt", "deep");
    // Twins that differ only in case: each can be reached by its exact name, but a third spelling
    // cannot choose between them.
    Touch("data.txt", "lower");
    Touch("DATA.TXT", "upper");
    struct Case {
        const char* path;
        const char* expected;
    } cases[] = {
        {"Scene.3DD", "scene"},      // exact name
        {"SCENE.3dd", "scene"},      // unique match of another case
        {"sub/DEEP/f.TXT", "deep"},  // every component resolved
        {"./Sub/../sub/deep/F.TXT", "deep"},
        {"data.txt", "lower"},  // exact name preferred over a twin
        {"DATA.TXT", "upper"},
        {"Data.Txt", "<error 2>"},  // two matches, none exact: not found
        {"nothing.txt", "<error 2>"},
        {"nodir/x.txt", "<error 3>"},
        {"Sub", "<error 5>"},  // a directory is no file
    };
    for (const Case& c : cases) EXPECT_EQ(ReadThrough(c.path), c.expected) << c.path;
    EXPECT_EQ(ReadThrough(Path("scene.3dd")), "scene");
    EXPECT_EQ(ReadThrough("C:" + Path("SUB/deep/f.txt")), "deep");
}

TEST_F(DosFiles, NamesAreCodePage437InsideAndUtf8OnTheHost) {
    Touch("Würfel.3dd", "cube");
    Touch("\xFF.txt", "latin");  // not UTF-8 at all
    // 81h is ü in code page 437 and matches the two UTF-8 bytes on the host.
    EXPECT_EQ(ReadThrough("W\x81rfel.3dd"), "cube");
    EXPECT_EQ(ReadThrough("W\x9ARFEL.3DD"), "cube");  // Ü is the upper case of ü
    SearchRec rec;
    ASSERT_EQ(FindFirst("w*.3dd", 0, rec), 0);
    EXPECT_EQ(rec.name, "W\x81rfel.3dd");
    // The name found has to open the file again, though its host byte FFh is no valid UTF-8.
    ASSERT_EQ(FindFirst("*.txt", 0, rec), 0);
    EXPECT_EQ(ReadThrough(rec.name), "latin");  // reached through its unique match
    FindClose(rec);
    DosFile file;
    // The literal is split because the e would otherwise count as another hex digit of \xE1.
    ASSERT_EQ(DosCreate("Gr\x94\xE1"
                        "e.txt",
                        file),
              0);
    EXPECT_EQ(DosClose(file), 0);
    EXPECT_TRUE(fs::exists(Path("Größe.txt")));
}

TEST_F(DosFiles, HostBytesNoCharacterSpellsAreKeptAndShownAsQuestionMarks) {
    const struct {
        const char* host;
        const char* shown;
    } cases[] = {
        {"q\xFF.3dd", "q?.3dd"},        // no UTF-8, two names alike but for one byte
        {"q\xFE.3dd", "q?.3dd"},        //
        {"\xE2\x82\xAC.txt", "?.txt"},  // a character the code page has not
        {"x\xE2\x82.txt", "x?.txt"},    // cut short
        {"\xC0\xAF.txt", "?.txt"},      // an overlong '/'
        {"\xE2\x98\xBA.txt", "?.txt"},  // a control byte's glyph names another file
        {"Gr\xC3\xB6\xC3\x9F"
         "e.txt",
         "Gr\x94\xE1"
         "e.txt"},  // the code page has both
    };
    // Keyed by host name because two files share the shown name "q?.3dd"; keyed by the shown name,
    // one would hide the other.
    std::map<std::string, std::string> expected;  // host name: the name shown
    for (const auto& c : cases) {
        Touch(c.host, c.host);  // each file holds its host name
        expected[c.host] = c.shown;
    }
    SearchRec rec;
    std::map<std::string, std::string> found;
    for (uint16_t code = FindFirst("*.*", 0, rec); code == 0; code = FindNext(rec))
        found[ReadThrough(rec.name)] = DosShownName(rec.name);  // each opens its own file
    EXPECT_EQ(found, expected);
    // a kept name makes a new file under the host bytes too
    DosFile file;
    // The check below relies on the entry with FEh being found before the one with FFh.
    ASSERT_EQ(FindFirst("q*.3dd", 0, rec), 0);
    ASSERT_EQ(DosCreate(rec.name + ".bak", file), 0);
    EXPECT_EQ(DosClose(file), 0);
    FindClose(rec);
    EXPECT_TRUE(fs::exists(Path("q\xFE.3dd.bak")));
}

TEST_F(DosFiles, KeptHostBytesAreMatchedExactlyWithoutRegardToTheCaseAroundThem) {
    Touch("k\x9A.txt", "kept");
    // A kept byte is spelled as HostByteMark followed by the byte itself.
    const std::string kept = std::string("K") + HostByteMark + "\x9A.TXT";
    EXPECT_EQ(ReadThrough(kept), "kept");  // the letters without case
    // 9Ah and 81h are "Ü" and "ü" in the code page, but a kept byte is no letter
    EXPECT_EQ(ReadThrough(std::string("k") + HostByteMark + "\x81.txt"), "<error 2>");
}

TEST_F(DosFiles, DosResolvePathGivesTheHostNames) {
    fs::create_directories(Path("Sub"));
    Touch("Sub/Name.TXT");
    EXPECT_EQ(DosResolvePath("sub/name.txt"), "Sub/Name.TXT");
    EXPECT_EQ(DosResolvePath(Path("SUB/NAME.txt")), Path("Sub/Name.TXT"));
    // Resolving stops at the first part that does not exist; from there on the path stays as
    // given, so a new file gets the spelling asked for.
    EXPECT_EQ(DosResolvePath("SUB/missing/NAME.txt"), "Sub/missing/NAME.txt");
    EXPECT_EQ(DosResolvePath("sub/"), "Sub/");
}

TEST_F(DosFiles, DosCreateNewRefusesExistingNames) {
    Touch("Old.txt", "keep");
    // A link whose target is missing still takes up its name. Creating through it would make
    // target.txt, which is checked below.
    fs::create_symlink(Path("target.txt"), Path("link.txt"));  // dangling
    Touch("real.txt", "real");
    fs::create_symlink(Path("real.txt"), Path("alias.txt"));
    DosFile file;
    // 80 is the DOS error for a file that exists; a name in another case counts as the same file.
    EXPECT_EQ(DosCreateNew("Old.txt", file), 80);
    EXPECT_EQ(DosCreateNew("OLD.TXT", file), 80);
    EXPECT_EQ(DosCreateNew("link.txt", file), 80);
    EXPECT_EQ(DosCreateNew("alias.txt", file), 80);
    // Refused calls leave the file without a handle.
    EXPECT_EQ(file.handle, -1);
    EXPECT_FALSE(fs::exists(Path("target.txt")));
    EXPECT_EQ(HostContents("Old.txt"), "keep");
    EXPECT_EQ(HostContents("real.txt"), "real");

    ASSERT_EQ(DosCreateNew("new.tmp", file), 0);
    uint32_t written = 0;
    EXPECT_EQ(DosWrite(file, "abc", 3, written), 0);
    EXPECT_EQ(written, 3u);
    EXPECT_EQ(DosClose(file), 0);
    EXPECT_EQ(HostContents("new.tmp"), "abc");
    EXPECT_EQ(DosCreateNew("nodir/new.tmp", file), 3);
}

TEST_F(DosFiles, DosCreateTruncatesTheMatchingFile) {
    Touch("List.TMP", "old contents");
    DosFile file;
    // Opens the existing List.TMP and empties it rather than making a twin in small letters: its
    // 12 bytes give way to 3.
    ASSERT_EQ(DosCreate("list.tmp", file), 0);
    uint32_t written = 0;
    EXPECT_EQ(DosWrite(file, "new", 3, written), 0);
    EXPECT_EQ(DosClose(file), 0);
    EXPECT_EQ(HostContents("List.TMP"), "new");
    EXPECT_FALSE(fs::exists(Path("list.tmp")));
}

TEST_F(DosFiles, HandlesReadWriteSeekAndClose) {
    DosFile file;
    ASSERT_EQ(DosCreate("f.bin", file), 0);
    uint32_t n = 0;
    EXPECT_EQ(DosWrite(file, "0123456789", 10, n), 0);
    EXPECT_EQ(DosFilePos(file), 10u);
    EXPECT_EQ(DosFileSize(file), 10u);
    EXPECT_EQ(DosSeek(file, 4), 0);
    char buffer[16] = {};
    EXPECT_EQ(DosRead(file, buffer, 16, n), 0);
    EXPECT_EQ(n, 6u);  // short read at the end of the file
    EXPECT_EQ(std::string(buffer, n), "456789");
    // At the end of the file a read succeeds with a count of 0; that is no error.
    EXPECT_EQ(DosRead(file, buffer, 4, n), 0);
    EXPECT_EQ(n, 0u);
    EXPECT_EQ(DosClose(file), 0);
    // A closed file is no longer valid: closing, reading or writing it gives 6, invalid handle.
    EXPECT_EQ(DosClose(file), 6);
    EXPECT_EQ(DosRead(file, buffer, 1, n), 6);
    EXPECT_EQ(DosWrite(file, buffer, 1, n), 6);

    ASSERT_EQ(DosOpen("F.BIN", DosAccess::Read, file), 0);
    EXPECT_EQ(DosWrite(file, "x", 1, n), 5);  // not opened for writing
    EXPECT_EQ(DosClose(file), 0);
    ASSERT_EQ(DosOpen("f.bin", DosAccess::Write, file), 0);
    // The reverse case: a file opened only for writing refuses to be read.
    EXPECT_EQ(DosRead(file, buffer, 1, n), 5);
    EXPECT_EQ(DosClose(file), 0);
}

TEST_F(DosFiles, DosTruncateEndsTheFileAtThePosition) {
    Touch("t.bin", "0123456789");
    DosFile file;
    ASSERT_EQ(DosOpen("t.bin", DosAccess::ReadWrite, file), 0);
    // The position alone sets the new length: at 4, the bytes "0123" remain.
    EXPECT_EQ(DosSeek(file, 4), 0);
    EXPECT_EQ(DosTruncate(file), 0);
    EXPECT_EQ(DosFileSize(file), 4u);
    EXPECT_EQ(DosClose(file), 0);
    EXPECT_EQ(HostContents("t.bin"), "0123");
    EXPECT_EQ(DosTruncate(file), 6);  // closed
}

TEST_F(DosFiles, DosFollowLinksGivesTheLinksTarget) {
    fs::create_directory(Path("d"));
    Touch("d/Real.seq");
    fs::create_symlink("d/Real.seq", Path("link.seq"));       // relative to the link's directory
    fs::create_symlink(Path("link.seq"), Path("chain.seq"));  // a link to a link
    fs::create_symlink(Path("gone"), Path("dangling.seq"));
    EXPECT_EQ(DosFollowLinks("link.seq"), Path("d/Real.seq"));
    // The link's name is matched without case, then both links are followed to the file itself.
    EXPECT_EQ(DosFollowLinks("CHAIN.SEQ"), Path("d/Real.seq"));
    EXPECT_EQ(DosFollowLinks("d/Real.seq"), "d/Real.seq");  // no link: unchanged
    // A link that leads nowhere is given back as it came, like a name that does not exist.
    EXPECT_EQ(DosFollowLinks("dangling.seq"), "dangling.seq");
    EXPECT_EQ(DosFollowLinks("none.seq"), "none.seq");
}

TEST_F(DosFiles, DosRenameReplacesTheTarget) {
    Touch("copy.tmp", "new list");
    Touch("LIST.TMP", "old list");
    // The target matches LIST.TMP, so that file is replaced and keeps its own spelling; no
    // list.tmp appears beside it.
    EXPECT_EQ(DosRename("COPY.TMP", "list.tmp"), 0);
    EXPECT_FALSE(fs::exists(Path("copy.tmp")));
    EXPECT_EQ(HostContents("LIST.TMP"), "new list");
    EXPECT_FALSE(fs::exists(Path("list.tmp")));

    // Here the target matches the source itself. Taking the existing spelling, as above, would
    // change nothing, so the new one has to be used.
    EXPECT_EQ(DosRename("LIST.TMP", "List.Tmp"), 0);  // a change of case only
    EXPECT_TRUE(fs::exists(Path("List.Tmp")));
    EXPECT_FALSE(fs::exists(Path("LIST.TMP")));
    EXPECT_EQ(DosRename("missing.tmp", "x.tmp"), 2);
}

TEST_F(DosFiles, DosEraseRemovesFilesOnly) {
    Touch("Gone.txt");
    fs::create_directory(Path("dir"));
    EXPECT_EQ(DosErase("gone.TXT"), 0);
    EXPECT_FALSE(fs::exists(Path("Gone.txt")));
    // The same name again, now that the file is gone: 2, while a missing directory in the path
    // gives 3.
    EXPECT_EQ(DosErase("gone.txt"), 2);
    EXPECT_EQ(DosErase("nodir/gone.txt"), 3);
    EXPECT_EQ(DosErase("dir"), 5);
    EXPECT_TRUE(fs::exists(Path("dir")));
}

TEST_F(DosFiles, DosMkDirAndDosChDir) {
    EXPECT_EQ(DosMkDir("Data"), 0);
    // Without the matching, a host that tells case apart would make a second directory.
    EXPECT_EQ(DosMkDir("DATA"), 5);  // exists under another case
    EXPECT_EQ(DosMkDir("no/such"), 3);
    EXPECT_EQ(DosChDir("data"), 0);
    EXPECT_EQ(DosCurrentDir(), Path("Data"));
    EXPECT_EQ(DosChDir(".."), 0);
    EXPECT_EQ(DosCurrentDir(), dir);
    EXPECT_EQ(DosChDir("missing"), 3);
    // 15 is the error for a drive that is not mapped; 3 is for a missing directory. Neither moves
    // the current directory.
    EXPECT_EQ(DosChDir("Q:/"), 15);
    EXPECT_EQ(DosCurrentDir(), dir);
}

TEST_F(DosFiles, DosGetAttrReportsKinds) {
    Touch("plain.txt");
    Touch(".hidden");
    Touch("locked.txt");
    fs::create_directory(Path("Dir"));
    // Replaces all permission bits, leaving no write permission, which is reported as read-only.
    fs::permissions(Path("locked.txt"), fs::perms::owner_read, fs::perm_options::replace);
    uint8_t attrs = 0;
    EXPECT_EQ(DosGetAttr("PLAIN.TXT", attrs), 0);
    EXPECT_EQ(attrs, AttrArchive);
    EXPECT_EQ(DosGetAttr(".hidden", attrs), 0);
    // The hidden attribute comes from the leading dot of the host name.
    EXPECT_EQ(attrs, AttrArchive | AttrHidden);
    EXPECT_EQ(DosGetAttr("dir", attrs), 0);
    // A directory is reported without the archive attribute that files carry.
    EXPECT_EQ(attrs, AttrDirectory);
    EXPECT_EQ(DosGetAttr("missing", attrs), 2);
    if (geteuid() != 0) {  // root writes everything
        EXPECT_EQ(DosGetAttr("locked.txt", attrs), 0);
        EXPECT_EQ(attrs, AttrArchive | AttrReadOnly);
    }
}
