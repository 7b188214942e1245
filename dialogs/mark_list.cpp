// mark_list.cpp -- ToggleMark, ApplyMarks and the list file of marked files.
#include "dialogs/mark_list.h"

#include <unordered_set>
#include <vector>

#include "dialogs/file_entries.h"
#include "dialogs/utilities.h"
#include "platform/dos/dos.h"

std::string MarkListFile;
int32_t MarkedCount = 0;

namespace {

constexpr uint16_t ErrorFileExists = 80;
constexpr int NameAttempts = 10;

bool listCreated = false;  // MarkListFile exists because a mark created it

// Creates a new temporary file exclusively; `name` gets a fresh name first
// when `fresh`, and again whenever the name was taken meanwhile.
bool CreateExclusive(std::string& name, bool fresh, DosFile& file) {
    for (int attempt = 0; attempt < NameAttempts; ++attempt) {
        if (fresh || attempt > 0) CreateTempFile(name, 0);
        const uint16_t error = DosCreateNew(name, file);
        if (error == 0) return true;
        if (error != ErrorFileExists) return false;
    }
    return false;
}

bool WriteText(DosFile& file, const std::string& text) {
    uint32_t written = 0;
    return DosWrite(file, text.data(), static_cast<uint32_t>(text.size()), written) == 0 &&
           written == text.size();
}

// The lines of the list file (CR LF or LF ends a line); empty when it cannot be read.
std::vector<std::string> ReadLines(const std::string& path) {
    std::vector<std::string> lines;
    DosFile file;
    if (DosOpen(path, DosAccess::Read, file) != 0) return lines;
    std::string text(DosFileSize(file), '\0');
    uint32_t got = 0;
    DosRead(file, text.data(), static_cast<uint32_t>(text.size()), got);
    DosClose(file);
    text.resize(got);
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(std::move(line));
        start = end + 1;
    }
    return lines;
}

// Appends one line, creating the list with the first mark.
bool AppendMark(const std::string& path) {
    DosFile file;
    if (listCreated && DosOpen(MarkListFile, DosAccess::Write, file) == 0) {
        DosSeek(file, DosFileSize(file));
    } else if (CreateExclusive(MarkListFile, false, file)) {
        listCreated = true;
    } else {
        return false;
    }
    const bool ok = WriteText(file, path + "\r\n");
    DosClose(file);
    return ok;
}

// Rewrites the list without the lines equal to `path`.
void RemoveMark(const std::string& path) {
    const std::vector<std::string> lines = ReadLines(MarkListFile);
    std::string copyName;
    DosFile copy;
    if (!CreateExclusive(copyName, true, copy)) return;
    std::string text;
    for (const std::string& line : lines) {
        if (line == path)
            --MarkedCount;
        else
            text += line + "\r\n";
    }
    const bool written = WriteText(copy, text);
    DosClose(copy);
    if (MarkedCount > 0 && written) {
        DosRename(copyName, MarkListFile);  // replaces the old list in one step
        return;
    }
    DosErase(copyName);
    if (MarkedCount <= 0) {
        DosErase(MarkListFile);
        listCreated = false;
        MarkedCount = 0;
    }
}

}  // namespace

void StartMarkList() {
    MarkedCount = 0;
    listCreated = false;
    CreateTempFile(MarkListFile, 0);
}

void ToggleMark(const std::string& dir, FileEntry* entry) {
    const std::string path = dir + std::string(EntryName(entry));
    const uint8_t attributes = EntryAttributes(entry);
    if (!(attributes & EntryMarked)) {
        if (!AppendMark(path)) return;
        ++MarkedCount;
        SetEntryAttributes(entry, attributes | EntryMarked);
        return;
    }
    RemoveMark(path);
    SetEntryAttributes(entry, attributes & ~EntryMarked);
}

void ApplyMarks(const std::string& dir) {
    if (MarkedCount == 0) return;
    const std::vector<std::string> lines = ReadLines(MarkListFile);
    const std::unordered_set<std::string> marked(lines.begin(), lines.end());
    for (int32_t i = Entries.driveCount + Entries.dirCount; i < Entries.count; ++i) {
        FileEntry* entry = Entries.slots[i];
        if (marked.count(dir + std::string(EntryName(entry))))
            SetEntryAttributes(entry, EntryAttributes(entry) | EntryMarked);
    }
}

void DeleteMarkList() {
    if (listCreated) DosErase(MarkListFile);
    listCreated = false;
    MarkedCount = 0;
}

void ForgetMarks() {
    MarkedCount = 0;
}
