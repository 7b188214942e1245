// config_file.cpp -- GRAFCARD.CFG: path, reader and the replace-when-complete writer.
#include "cardcfg/config_file.h"

#include <cstdio>

#include "platform/dos/console.h"
#include "platform/dos/cp437.h"
#include "platform/dos/pending_files.h"
#include "platform/host/system.h"

namespace {

// Buffered reading of a DOS file, one byte at a time; -1 at the end.
struct ByteReader {
    DosFile& file;
    uint8_t buffer[512];
    // When position equals length the buffer is used up; both start at 0, so the first Peek
    // already reads from the file.
    uint32_t position = 0;
    uint32_t length = 0;

    // Shows the next byte without consuming it, refilling the buffer when it is used up. A read
    // error empties the buffer and so counts as the end of the file.
    int Peek() {
        if (position == length) {
            position = 0;
            if (DosRead(file, buffer, sizeof buffer, length) != 0) length = 0;
            if (length == 0) return -1;
        }
        // The byte is unsigned, so FFh comes back as 255 and cannot be mistaken for the -1 of the
        // end.
        return buffer[position];
    }
    int Get() {
        const int c = Peek();
        if (c >= 0) ++position;
        return c;
    }
};

// One line without its end (at most 255 characters kept); consumes CR LF, CR or LF.
std::string ReadLine(ByteReader& in) {
    std::string line;
    for (int c = in.Peek(); c >= 0 && c != '\r' && c != '\n'; c = in.Peek()) {
        in.Get();
        // Bytes past the 255th are consumed but dropped, so the next read still starts after the
        // line's real end.
        if (line.size() < 255) line.push_back(static_cast<char>(c));
    }
    // After a CR, a byte other than LF stays for the next read. At the end of the file Get gives
    // -1 and the text so far is the line.
    if (in.Get() == '\r' && in.Peek() == '\n') in.Get();
    return line;
}

void SkipRestOfLine(ByteReader& in) {
    for (int c = in.Get(); c >= 0 && c != '\n'; c = in.Get()) {
    }
}

[[noreturn]] void InvalidNumber() {
    WriteStdoutLn("Ungültiges Zahlenformat in Konfigurationsdatei."_cp437);
    Halt(1);
}

// A 16-bit integer after blanks and line ends; the rest of its line is skipped.
int16_t ReadNumberLine(ByteReader& in) {
    int c = in.Peek();
    while (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
        in.Get();
        c = in.Peek();
    }
    bool negative = false;
    if (c == '+' || c == '-') {
        negative = c == '-';
        in.Get();
        c = in.Peek();
    }
    // The end of the file (-1) lands here too, so a missing line counts as an invalid number.
    if (c < '0' || c > '9') InvalidNumber();
    int32_t value = 0;
    while (c >= '0' && c <= '9') {
        value = value * 10 + (c - '0');
        // Tested after each digit, so value cannot overflow. 32768 must still pass because the
        // sign is applied later: "-32768" is accepted, "32768" is refused by the second test.
        if (value > 32768) InvalidNumber();
        in.Get();
        c = in.Peek();
    }
    if (negative) value = -value;
    if (value > 32767) InvalidNumber();
    SkipRestOfLine(in);
    return static_cast<int16_t>(value);
}

// Keeps the final separator so that a file name can be appended directly; a path without a
// separator gives "", and the name stays relative.
std::string DirectoryOf(const std::string& path) {
    const std::size_t slash = path.rfind(PathSeparator);
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

}  // namespace

std::string ProgramConfigPath() {
    return ProgramDirectory() + "GRAFCARD.CFG";
}

std::string UserConfigPath() {
    std::string base = GetEnv("XDG_CONFIG_HOME");
    if (base.empty() || base[0] != PathSeparator) {
        const std::string home = GetEnv("HOME");
        if (home.empty()) return {};
        base = home + "/.config";
    }
    if (base.back() != PathSeparator) base += PathSeparator;
    return base + "kubolux4/GRAFCARD.CFG";
}

std::string SharedConfigPath() {
    std::string directory = ProgramDirectory();  // ends in '/'
    // Starting at size - 2 steps over the trailing separator: in "/usr/bin/" the search finds the
    // slash at 4, and the path is cut to "/usr/".
    const size_t parent = directory.rfind(PathSeparator, directory.size() - 2);
    directory.resize(parent == std::string::npos ? 0 : parent + 1);
    return directory + "share/kubolux4/GRAFCARD.CFG";
}

namespace {

bool Exists(const std::string& path) {
    uint8_t attrs = 0;
    return !path.empty() && DosGetAttr(path, attrs) == 0;
}

}  // namespace

std::string ConfigFilePath() {
    const std::string user = UserConfigPath();
    if (Exists(user)) return user;
    const std::string program = ProgramConfigPath();
    if (!Exists(program) && Exists(SharedConfigPath())) return SharedConfigPath();
    return program;
}

ConfigContents ReadConfigFile(const std::string& path, void (*cardRead)(int16_t cardIndex)) {
    ConfigContents result;
    DosFile file;
    if (DosOpen(path, DosAccess::Read, file) != 0) return result;
    ByteReader in{file};
    if (ReadLine(in) != ConfigSignature) {
        DosClose(file);
        result.status = ConfigStatus::BadSignature;
        return result;
    }
    result.cardIndex = ReadNumberLine(in);
    if (cardRead) cardRead(result.cardIndex);
    result.modeIndex = ReadNumberLine(in);
    DosClose(file);
    result.status = ConfigStatus::Ok;
    return result;
}

bool CreateConfigFile(ConfigWriter& writer, const std::string& target) {
    // Forgets the old handle and name, so a writer with an open file must be committed or
    // abandoned before it is used again.
    writer = ConfigWriter{};
    const std::string directory = DirectoryOf(target);
    for (unsigned n = 0; n < 4096; ++n) {
        char name[16];
        std::snprintf(name, sizeof name, "GCFG%04X.TMP", n);
        DosFile file;
        const uint16_t error = DosCreateNew(directory + name, file);
        if (error == 80) continue;  // taken: try the next name
        if (error != 0) return false;
        writer.file = file;
        writer.newPath = directory + name;
        writer.targetPath = target;
        writer.ok = true;
        // From here on the file must go through CommitConfigFile or AbandonConfigFile, which both
        // take it off the pending list.
        TrackPendingFile(file, writer.newPath);
        return true;
    }
    return false;
}

namespace {

enum class CreateResult { Created, Refused, NotWritable };

// The new file for `target`, after the refusals DOS would have made at this step.
CreateResult CreateFor(ConfigWriter& writer, const std::string& target) {
    const std::string file = DosFollowLinks(target);
    uint8_t attrs = 0;
    const bool exists = DosGetAttr(file, attrs) == 0;
    if (exists && (attrs & AttrDirectory)) return CreateResult::Refused;
    // Only NotWritable lets CreateGraphicsConfig move on to the user's directory; Refused ends the
    // attempt.
    if (!CreateConfigFile(writer, file)) return CreateResult::NotWritable;
    // checked after the directory proved writable: an installed read-only
    // file in a read-only directory sends the user to their own directory
    if (exists && (attrs & AttrReadOnly)) {
        AbandonConfigFile(writer);
        return CreateResult::Refused;
    }
    return CreateResult::Created;
}

// Makes the directories of `path` that do not exist yet.
void MakeDirectoriesFor(const std::string& path) {
    // Starts at 1 to pass over a leading slash. "/home/u/.config" yields "/home" and "/home/u";
    // the part after the last slash is the file name and is not made. A failed DosMkDir shows up
    // later, when the new file cannot be created.
    for (size_t slash = path.find(PathSeparator, 1); slash != std::string::npos;
         slash = path.find(PathSeparator, slash + 1)) {
        uint8_t attrs = 0;
        const std::string directory = path.substr(0, slash);
        if (DosGetAttr(directory, attrs) != 0) DosMkDir(directory);
    }
}

}  // namespace

bool CreateGraphicsConfig(ConfigWriter& writer) {
    const std::string user = UserConfigPath();
    if (!Exists(user)) {
        // the shared default stays as installed: the user gets a file of their own
        if (user.empty() || ConfigFilePath() != SharedConfigPath()) {
            const CreateResult result = CreateFor(writer, ProgramConfigPath());
            if (result != CreateResult::NotWritable || user.empty())
                return result == CreateResult::Created;
        }
        MakeDirectoriesFor(DosFollowLinks(user));
    }
    return CreateFor(writer, user) == CreateResult::Created;
}

bool WriteConfigLine(ConfigWriter& writer, std::string_view line) {
    // Once ok is false nothing more is written, so no line can follow a gap.
    if (!writer.ok || writer.file.handle < 0) return writer.ok = false;
    const std::string text = std::string(line) + "\r\n";
    uint32_t written = 0;
    // A short count without an error code also counts as a failure.
    if (DosWrite(writer.file, text.data(), static_cast<uint32_t>(text.size()), written) != 0 ||
        written != text.size())
        writer.ok = false;
    return writer.ok;
}

bool CommitConfigFile(ConfigWriter& writer) {
    if (writer.newPath.empty()) return false;
    bool ok = writer.ok;
    // The file is closed even after a failed write, and before the rename; an error on closing
    // also keeps the target from being replaced.
    if (DosClose(writer.file) != 0) ok = false;
    writer.file = {};
    if (ok) ok = DosRename(writer.newPath, DosResolvePath(writer.targetPath)) == 0;
    if (!ok) DosErase(writer.newPath);
    // Released only after the rename or erase, so a program end before that still has the new file
    // cleaned up.
    ReleasePendingFile(writer.newPath);
    writer.newPath.clear();
    writer.ok = false;
    return ok;
}

void AbandonConfigFile(ConfigWriter& writer) {
    // Does nothing after a commit, failed or not, since that clears newPath; error paths may
    // therefore call it in either case.
    if (writer.newPath.empty()) return;
    if (writer.file.handle >= 0) DosClose(writer.file);
    writer.file = {};
    DosErase(writer.newPath);
    ReleasePendingFile(writer.newPath);
    writer.newPath.clear();
    writer.ok = false;
}

bool WriteConfigFile(const std::string& target, int cardIndex, int modeIndex) {
    ConfigWriter writer;
    if (!CreateConfigFile(writer, target)) return false;
    // The results need no check here: a failed write stays recorded in writer.ok, and
    // CommitConfigFile then returns false.
    WriteConfigLine(writer, ConfigSignature);
    WriteConfigLine(writer, std::to_string(cardIndex));
    WriteConfigLine(writer, std::to_string(modeIndex));
    return CommitConfigFile(writer);
}
