// directory_listing.cpp -- ParseFileSpec, ReadDirectory and the drive entries.
#include "dialogs/directory_listing.h"

#include <vector>

#include "dialogs/file_entries.h"
#include "dialogs/mark_list.h"
#include "dialogs/text/text_windows.h"
#include "platform/dos/cp437.h"
#include "platform/dos/dos.h"
#include "platform/machine/interrupts.h"
#include "platform/machine/memory.h"

// Splits a typed pattern into a directory and masks, and fills the shared list Entries with what
// the picker shows. ReadDirectory depends on its order: drives, then directories, then one pass
// for each mask, because driveCount and dirCount are read off Entries.count between these steps.
// The disk is searched once and the passes filter the stored results. RememberedIndex carries the
// highlight from one listing to the next; 32767 lies above the slot limit of 16380 and so means no
// position yet.
int16_t RememberedIndex = 32767;

namespace {

constexpr uint16_t StackParagraphs = 128;  // 2048 bytes for the real-mode call
constexpr uint16_t StackPointer = 2046;
constexpr uint8_t PlainFileAttrs = AttrReadOnly | AttrArchive;
constexpr uint8_t SpecialAttrs = AttrHidden | AttrSystem | AttrDirectory;

struct Found {
    uint8_t attr;
    int32_t time, size;
    std::string name;
};

// The directory is searched once; each pass walks these results in the
// search's order, as separate searches of the unchanged directory would.
struct SearchResults {
    std::vector<Found> found;
    bool full = false;  // a pass stopped at a full list
};

// With a drive letter or without any '/', each '\' is a separator: "C:\a\b" becomes "C:/a/b". In a
// text such as "/d/a\b" it stays part of the name.
std::string WithForwardSlashes(std::string text) {
    const bool hasDrive = text.size() >= 2 && text[1] == ':';
    if (hasDrive || text.find('/') == std::string::npos)
        for (char& c : text)
            if (c == '\\') c = '/';
    return text;
}

std::string WithTrailingSlash(std::string path) {
    if (path.empty() || path.back() != '/') path += '/';
    return path;
}

// Takes the masks after the first out of s ("/d/a,b,c" leaves "/d/a"); masks
// past the thirteenth are dropped. Only commas after the last separator part
// masks, so a directory whose host name has a comma still works.
void SplitMasks(std::string& s, FileMasks& masks, int& maskCount) {
    maskCount = 1;
    const std::size_t separator = s.find_last_of("/\\");
    const std::size_t from = separator == std::string::npos ? 0 : separator + 1;
    std::size_t comma;
    // Each round lifts one mask out of s: "/d/a,b,c" becomes "/d/a,c" with "b" stored, then "/d/a"
    // with "c" stored.
    while ((comma = s.find(',', from)) != std::string::npos && maskCount < MaxFileMasks) {
        std::size_t next = s.find(',', comma + 1);
        if (next == std::string::npos) next = s.size();
        masks[maskCount++] = s.substr(comma + 1, next - comma - 1);
        s.erase(comma, next - comma);
    }
    if ((comma = s.find(',', from)) != std::string::npos) s.erase(comma);
}

void ReadSearch(const std::string& dir, uint8_t attrs, SearchResults& results) {
    SearchRec rec;
    for (uint16_t error = FindFirst(dir + "*.*", attrs, rec); error == 0; error = FindNext(rec))
        results.found.push_back({rec.attr, rec.time, rec.size, rec.name});
}

// One pass of the directory search with attribute set attrs and mask.
void AddMatchingEntries(const std::string& dir, const std::string& mask, uint8_t attrs,
                        SearchResults& results) {
    const bool wantsDirs = attrs & AttrDirectory;
    bool first = true;
    for (const Found& found : results.found) {
        // A hidden file stops here when attrs lacks AttrHidden, and a directory stops here in the
        // file passes, which do not set AttrDirectory.
        if ((found.attr & SpecialAttrs & ~attrs) != 0 || !MaskMatches(mask, found.name)) continue;
        // The dots are made up only when the first match is not "." itself, so they come first and
        // are not doubled by a search that delivers them.
        if (first && wantsDirs && found.name != "." && !IsRootDirectory(dir)) {
            AddEntry(AttrDirectory, 0, 0, ".");
            AddEntry(AttrDirectory, 0, 0, "..");
        }
        first = false;
        const uint8_t a = found.attr;
        // A file without attribute bits gets into a file pass by a == 0. The directory pass also
        // needs the directory bit, so plain files that matched "*.*" drop out here.
        const bool passes =
            ((a & attrs) != 0 || a == 0) && (!wantsDirs || (a & attrs & AttrDirectory));
        if (passes && !AddEntry(found.attr, found.time, found.size, found.name)) {
            results.full = true;
            return;
        }
    }
    if (first && wantsDirs && !IsRootDirectory(dir)) {
        AddEntry(AttrDirectory, 0, 0, ".");
        AddEntry(AttrDirectory, 0, 0, "..");
    }
}

// The network shell's table of 32 drive flags; false when none answers.
bool NetworkDriveTable(uint8_t (&table)[32]) {
    Registers r;
    r.ax = 0xEF01;
    // SI and ES are compared with their preset values after the call: it counts as answered only
    // with AX 0, a changed ES and an SI other than FFFFh.
    r.si = 0xFFFF;
    const uint16_t presetEs = r.es;
    if (ProtectedMode()) {
        uint16_t selector = 0, segment = 0;
        if (!AllocateDosBlock(StackParagraphs, selector, segment)) return false;
        const bool called = RealModeInterrupt(0x21, r, segment, StackPointer);
        FreeDosBlock(selector);
        if (!called) return false;
    } else {
        Interrupt(0x21, r);
    }
    if (r.ax != 0 || r.es == presetEs || r.si == 0xFFFF) return false;
    CopyFromMemory(table, RealAddress(r.es, r.si), sizeof table);
    return true;
}

uint8_t DosDriveCall(uint8_t function, uint8_t drive) {
    Registers r;
    r.setAh(function);
    r.setDl(drive);
    Interrupt(0x21, r);
    return r.al();
}

void AddDrive(uint8_t drive) {
    const char name[2] = {static_cast<char>('A' + drive), ':'};
    AddEntry(AttrVolume, 0, 0, std::string_view(name, 2));
}

}  // namespace

void ParseFileSpec(std::string& fileSpec, std::string& dir, FileMasks& masks, int& maskCount) {
    std::string s = fileSpec;
    SplitMasks(s, masks, maskCount);
    s = DosExpandPath(WithForwardSlashes(s));
    uint8_t attrs = 0;
    // The added slash puts an existing directory wholly into dirPart, which leaves rest empty and
    // so yields "*.*".
    if (!s.empty() && s.back() != '/' && DosGetAttr(s, attrs) == 0 && (attrs & AttrDirectory))
        s += '/';
    const std::size_t slash = s.rfind('/');
    const std::string dirPart = slash == std::string::npos ? std::string() : s.substr(0, slash + 1);
    const std::string rest = slash == std::string::npos ? s : s.substr(slash + 1);
    // The split is at the first dot: "a.tar.gz" gives "a" and ".tar.gz", ".txt" becomes "*.txt",
    // and "abc" that is no directory becomes "abc.*".
    const std::size_t dot = rest.find('.');
    std::string name = rest.substr(0, dot),
                extension = dot == std::string::npos ? "" : rest.substr(dot);
    if (name.empty()) name.assign(1, '*');
    if (extension.empty()) extension.assign(".*", 2);
    masks[0] = name + extension;
    dir = WithTrailingSlash(DosResolvePath(DosExpandPath(dirPart)));
    fileSpec = dir + masks[0];
    for (int i = 1; i < maskCount; ++i) fileSpec.append(",").append(masks[i]);
}

void AddDriveEntries() {
    uint8_t table[32];
    if (NetworkDriveTable(table)) {
        for (uint8_t d = 0; d < 26; ++d)
            if (table[d] != 0) AddDrive(d);
        return;
    }
    const std::string directory = DosCurrentDir();
    const uint8_t remembered = DosDriveCall(0x19, 0);
    uint8_t lastDrive = 25;
    // 0Eh returns a drive count in AL, which bounds the loop after the first call. The bound can
    // lie one past the last drive, so 19h must confirm the selection before the drive is listed.
    for (uint8_t d = 0; d <= lastDrive && d < 26; ++d) {
        lastDrive = DosDriveCall(0x0E, d);
        if (DosDriveCall(0x19, 0) == d) AddDrive(d);
    }
    DosDriveCall(0x0E, remembered);
    // a directory outside every drive is not a drive's own: go back to it too
    if (DosCurrentDir() != directory) DosChDir(directory);
}

void ReadDirectory(const std::string& dir, const FileMasks& masks, int maskCount, bool withHidden) {
    const uint8_t extra = withHidden ? AttrHidden | AttrSystem : 0;
    AllocateEntrySlots();
    AddDriveEntries();
    Entries.driveCount = Entries.count;
    SearchResults results;
    ReadSearch(dir, AttrDirectory | PlainFileAttrs | extra, results);
    AddMatchingEntries(dir, "*.*", AttrDirectory | extra, results);
    Entries.dirCount = Entries.count - Entries.driveCount;
    // Done before files are added: with 3 drives and 7 directories, 32767 becomes 9, and the
    // picker, which highlights the entry after it, starts on entry 10, the first file.
    if (RememberedIndex >= Entries.capacity)
        RememberedIndex = static_cast<int16_t>(Entries.count - 1);
    for (int i = 0; i < maskCount && !results.full; ++i)
        AddMatchingEntries(dir, masks[i], PlainFileAttrs | extra, results);
    ApplyMarks(dir);
    // results.full covers only the passes; the count test also covers a list filled by drive
    // entries and a capacity of 0.
    if (results.full || Entries.count == Entries.capacity)
        ShowMessage("Nicht genügend Speicher"_cp437);
}
