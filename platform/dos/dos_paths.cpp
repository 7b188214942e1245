// dos_paths.cpp -- DOS path expansion and case-insensitive resolution on the host.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

#include "platform/dos/cp437.h"
#include "platform/dos/dos.h"
#include "platform/dos/dos_host.h"

namespace {

// "X:..." with an ASCII letter: the drive number and the text after the colon.
bool SplitDrive(const std::string& path, uint8_t& drive, std::string& rest) {
    // Gives "c:\tmp" as drive 2 and "\tmp"; "1:x" has no drive letter and fails, leaving both
    // outputs untouched.
    if (path.size() < 2 || path[1] != ':') return false;
    char letter = path[0];
    if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
    if (letter < 'A' || letter > 'Z') return false;
    drive = static_cast<uint8_t>(letter - 'A');
    rest = path.substr(2);
    return true;
}

// Empty components vanish, so "/a//b/" gives "a" and "b". The leading and trailing '/' are lost
// here; ResolveCase and NormaliseHostPath put them back themselves.
std::vector<std::string> SplitComponents(const std::string& path) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        if (end > start) parts.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

// The one entry of `dir` whose name equals `name` without regard to case; ""
// when there is none or more than one.
std::string UniqueCaseMatch(const std::string& dir, const std::string& name) {
    DIR* stream = opendir(dir.empty() ? "." : dir.c_str());
    if (!stream) return {};
    // Both sides are folded as code page 437 text, so accented letters such as é match across case
    // too, while host bytes outside the code page must be equal exactly.
    const std::string wanted = FoldDosName(HostToDos(name));
    std::string found;
    int matches = 0;
    while (dirent* entry = readdir(stream)) {
        const std::string candidate = entry->d_name;
        if (candidate == "." || candidate == "..") continue;
        if (FoldDosName(HostToDos(candidate)) != wanted) continue;
        found = candidate;
        if (++matches > 1) break;
    }
    closedir(stream);
    return matches == 1 ? found : std::string();
}

// Each component of a host path that does not exist under its exact name is
// replaced by its unique case-insensitive match; after the first component
// without one, the rest stays as written.
std::string ResolveCase(const std::string& host) {
    std::string out = (!host.empty() && host[0] == '/') ? "/" : "";
    bool resolving = true;
    for (const std::string& part : SplitComponents(host)) {
        const std::string dir = out;
        std::string candidate = out;
        if (!candidate.empty() && candidate.back() != '/') candidate += '/';
        const std::string prefix = candidate;
        candidate += part;
        if (resolving && part != "." && part != "..") {
            struct stat info;
            // The exact spelling is tried first, so of "a" and "A" side by side the one named
            // wins. With lstat a dangling link counts as existing.
            if (lstat(candidate.c_str(), &info) != 0) {
                std::string match;
                // A directory that may not be searched, for example, fails with another errno;
                // then the rest stays as written, without a scan.
                if (errno == ENOENT) match = UniqueCaseMatch(dir, part);
                if (match.empty())
                    resolving = false;
                else
                    candidate = prefix + match;
            }
        }
        out = candidate;
    }
    if (!host.empty() && host.back() == '/' && !out.empty() && out.back() != '/') out += '/';
    return out;
}

// Absolute host path of a host-encoded DOS path (drive mapped, "." and ".."
// resolved); false for an unmapped drive.
bool HostExpand(const std::string& path, std::string& out) {
    uint8_t drive = 0;
    std::string rest;
    // After a drive prefix, "/x" starts at the drive's root and "x" at that drive's current
    // directory; in both cases `root` is the limit for "..".
    if (SplitDrive(path, drive, rest)) {
        const std::string root = HostDriveRoot(drive);
        if (root.empty()) return false;
        const std::string base =
            (!rest.empty() && rest[0] == '/') ? root : HostDriveDirectory(drive);
        out = NormaliseHostPath(root, base, rest);
        return true;
    }
    // Without a drive prefix a leading '/' means the host's own root, not that of the current
    // drive.
    if (!path.empty() && path[0] == '/') {
        out = NormaliseHostPath("/", "/", path);
        return true;
    }
    const std::string cwd = HostCurrentDir();
    out = NormaliseHostPath(HostDriveRootOf(cwd), cwd, path);
    return true;
}

}  // namespace

// Folds the letters that have a capital in code page 437. Others, such as 85h (à), come back
// unchanged, as do capitals and signs.
uint8_t DosUpCase(uint8_t c) {
    if (c >= 'a' && c <= 'z') return static_cast<uint8_t>(c - 'a' + 'A');
    switch (c) {
        case 0x81:
            return 0x9A;  // ü
        case 0x82:
            return 0x90;  // é
        case 0x84:
            return 0x8E;  // ä
        case 0x86:
            return 0x8F;  // å
        case 0x87:
            return 0x80;  // ç
        case 0x91:
            return 0x92;  // æ
        case 0x94:
            return 0x99;  // ö
        case 0xA4:
            return 0xA5;  // ñ
        default:
            return c;
    }
}

std::string FoldDosName(const std::string& text) {
    std::string folded = text;
    for (std::size_t i = 0; i < folded.size(); ++i) {
        if (folded[i] == HostByteMark) {
            ++i;  // a kept host byte is no character to fold
            continue;
        }
        folded[i] = static_cast<char>(DosUpCase(static_cast<uint8_t>(folded[i])));
    }
    return folded;
}

std::string HostToDos(const std::string& host) {
    std::string out;
    out.reserve(host.size());
    for (std::size_t i = 0; i < host.size();) {
        // The subtraction wraps 0 to FFh, so one comparison shuts out both NUL and the bytes from
        // 80h up.
        std::size_t ascii = i;  // bytes 1..7Fh stand for themselves
        while (ascii < host.size() && static_cast<unsigned char>(host[ascii] - 1) < 0x7F) ++ascii;
        out.append(host, i, ascii - i);
        if ((i = ascii) == host.size()) break;
        const std::size_t start = i;
        const int byte = cp437_detail::FromCodePoint(NextCodePoint(host, i));
        const std::string_view spelled(host.data() + start, i - start);
        const char cp = static_cast<char>(byte);
        // a byte only where it spells the same host bytes again (not so for
        // bad or overlong sequences, nor the control glyphs)
        if (byte > 0 && Cp437ToUtf8(std::string_view(&cp, 1)) == spelled) {
            out += cp;
            continue;
        }
        // Each byte gets its own mark, so a three-byte character outside the code page becomes six
        // bytes here and DosToHost can restore the three unchanged.
        for (char raw : spelled) {
            out += HostByteMark;
            out += raw;
        }
    }
    return out;
}

std::string DosToHost(const std::string& dos) {
    if (dos.find(HostByteMark) == std::string::npos) return Cp437ToUtf8(dos, false);
    std::string out;
    out.reserve(dos.size());
    std::size_t from = 0;
    for (std::size_t mark = dos.find(HostByteMark); mark != std::string::npos;
         mark = dos.find(HostByteMark, from)) {
        out += Cp437ToUtf8(std::string_view(dos).substr(from, mark - from), false);
        // The byte after a mark is copied without conversion. A mark at the very end has no byte
        // and is dropped; `from` then lies past the end, which the check after the loop allows
        // for.
        if (mark + 1 < dos.size()) out += dos[mark + 1];
        from = mark + 2;
    }
    if (from < dos.size()) out += Cp437ToUtf8(std::string_view(dos).substr(from), false);
    return out;
}

// Kept bytes are gathered first and then decoded, so a three-byte character gives one '?' instead
// of three.
std::string DosShownName(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        if (text[i] != HostByteMark) {
            out += text[i++];
            continue;
        }
        std::string bytes;  // a run of kept host bytes: one '?' a character
        for (; i + 1 < text.size() && text[i] == HostByteMark; i += 2) bytes += text[i + 1];
        if (i < text.size() && text[i] == HostByteMark) ++i;  // a mark cut from its byte
        for (std::size_t k = 0; k < bytes.size();) {
            NextCodePoint(bytes, k);
            out += '?';
        }
    }
    return out;
}

// The character after the root decides: "/d/c" holds "/d/c/x" but not "/d/cd". The root "/" is
// treated apart because it already ends in its separator.
bool HostPathWithin(const std::string& root, const std::string& dir) {
    if (root == "/") return !dir.empty() && dir[0] == '/';
    if (dir.compare(0, root.size(), root) != 0) return false;
    return dir.size() == root.size() || dir[root.size()] == '/';
}

std::string NormaliseHostPath(const std::string& root, const std::string& base,
                              const std::string& path) {
    // A base outside the root is replaced by the root, so `parts` starts with at least `floor`
    // components, and the code below keeps it so.
    std::vector<std::string> parts = SplitComponents(HostPathWithin(root, base) ? base : root);
    const std::size_t floor = SplitComponents(root).size();
    // A leading '/' drops the base but keeps the root: with root "/d/c" and base "/d/c/a", "/x"
    // gives "/d/c/x", and "../../x" also ends at "/d/c/x".
    if (!path.empty() && path[0] == '/') parts.resize(floor);
    for (const std::string& part : SplitComponents(path)) {
        if (part == ".") continue;
        if (part == "..") {
            if (parts.size() > floor) parts.pop_back();  // never above the root
            continue;
        }
        parts.push_back(part);
    }
    std::string out;
    for (const std::string& part : parts) {
        out += '/';
        out += part;
    }
    if (out.empty()) out.push_back('/');
    if (!path.empty() && path.back() == '/' && out.back() != '/') out += '/';
    return out;
}

std::string HostCurrentDir() {
    // With a null buffer getcwd allocates the result itself, hence the free. It fails when the
    // directory has been removed, for example.
    char* cwd = getcwd(nullptr, 0);
    if (!cwd) return "/";
    std::string dir = cwd;
    std::free(cwd);
    return dir.empty() ? "/" : dir;
}

std::string DosSeparators(const std::string& path) {
    uint8_t drive = 0;
    std::string rest;
    // A text with '/' and no drive is taken as a host path, where '\' is an ordinary name
    // character: "/a\b" stays whole, while "C:a\b" becomes "C:a/b".
    if (!SplitDrive(path, drive, rest) && path.find('/') != std::string::npos) return path;
    std::string out = path;
    for (char& c : out)
        if (c == '\\') c = '/';
    return out;
}

// DosSeparators swaps characters one for one, so the index also holds in `path` itself: 2 for both
// "C:x" and "a\x".
std::size_t DosNameStart(const std::string& path) {
    const std::size_t cut = DosSeparators(path).find_last_of("/:");
    return cut == std::string::npos ? 0 : cut + 1;
}

bool DosHostPath(const std::string& path, std::string& host) {
    const std::string text = DosToHost(DosSeparators(path));
    uint8_t drive = 0;
    std::string rest;
    if (SplitDrive(text, drive, rest)) {
        std::string expanded;
        if (!HostExpand(text, expanded)) return false;
        host = ResolveCase(expanded);
        return true;
    }
    // ".." of a relative path stops at the drive's root, as after a drive prefix
    bool climbs = false;
    for (const std::string& part : SplitComponents(text)) climbs = climbs || part == "..";
    // `climbs` proves that `text` is not empty, so text[0] exists. HostExpand cannot fail here,
    // since SplitDrive has already found no drive.
    if (climbs && text[0] != '/') {
        std::string expanded;
        HostExpand(text, expanded);
        host = ResolveCase(expanded);
        return true;
    }
    host = ResolveCase(text);
    return true;
}

std::string DosCurrentDir() {
    return HostToDos(HostCurrentDir());
}

// Does not look the name up on the disk: it need not exist and its case is not matched, unlike in
// DosResolvePath. An unmapped drive gives the path back unchanged.
std::string DosExpandPath(const std::string& path) {
    std::string expanded;
    if (!HostExpand(DosToHost(DosSeparators(path)), expanded)) return path;
    return HostToDos(expanded);
}

std::string DosResolvePath(const std::string& path) {
    std::string host;
    if (!DosHostPath(path, host)) return path;
    return HostToDos(host);
}

std::string DosFollowLinks(const std::string& path) {
    std::string host;
    struct stat info;
    if (!DosHostPath(path, host) || lstat(host.c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
        return path;
    // realpath follows the whole chain of links and allocates its result. It fails on a dangling
    // link, and `path` then comes back as given.
    char* real = realpath(host.c_str(), nullptr);
    if (!real) return path;
    const std::string target = HostToDos(real);
    free(real);
    return target;
}
