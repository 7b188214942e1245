// dos_search.cpp -- directory search (FindFirst/FindNext), masks, attributes, packed times.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <ctime>
#include <map>
#include <vector>

#include "platform/dos/dos.h"
#include "platform/dos/dos_host.h"

namespace {

struct Found {
    uint8_t attr = 0;
    int32_t time = 0;
    int32_t size = 0;
    std::string name;
};

// Results of open searches by id; ids are never reused, so a stale or copied
// record cannot reach another search's results.
std::map<uintptr_t, std::vector<Found>> searches;
// Ids start at 1, so the null state of a closed record matches no search.
uintptr_t nextSearchId = 1;

std::vector<Found>* SearchOf(const SearchRec& rec) {
    // `state` is the id itself in pointer form; it is looked up here and not dereferenced.
    auto it = searches.find(reinterpret_cast<uintptr_t>(rec.state));
    return it == searches.end() ? nullptr : &it->second;
}

// '*' any run, '?' exactly one character; both texts already folded.
bool Glob(const std::string& mask, const std::string& name) {
    std::size_t m = 0, n = 0;
    // The latest '*' and the name position after its run. For "a*c" and "abcc" the first 'c'
    // matches too early, so the run grows to "bc" and the last 'c' completes the mask.
    std::size_t starMask = std::string::npos, starName = 0;
    while (n < name.size()) {
        if (m < mask.size() && (mask[m] == '?' || mask[m] == name[n])) {
            ++m;
            ++n;
        } else if (m < mask.size() && mask[m] == '*') {
            starMask = m++;
            starName = n;
        } else if (starMask != std::string::npos) {
            m = starMask + 1;  // let the last '*' take one more character
            n = ++starName;
        } else {
            return false;
        }
    }
    while (m < mask.size() && mask[m] == '*') ++m;
    return m == mask.size();
}

// An entry passes when each of its hidden, system and directory bits is asked for.
bool AttributesPass(uint8_t attr, uint8_t asked) {
    // Read-only and archive bits do not count. A hidden directory (12h) asked for with 10h leaves
    // 02h and is turned away.
    const uint8_t special = attr & (AttrHidden | AttrSystem | AttrDirectory);
    return (special & ~asked) == 0;
}

bool Hidden(const std::string& name) {
    return name.size() > 0 && name[0] == '.' && name != "." && name != "..";
}

// Reads one directory into `out` (sorted, "." and ".." first outside a root).
uint16_t ReadMatches(const std::string& host, const std::string& mask, uint8_t attrs,
                     std::vector<Found>& out) {
    DIR* stream = opendir(host.empty() ? "." : host.c_str());
    if (!stream) return 3;
    const int fd = dirfd(stream);
    while (dirent* entry = readdir(stream)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        struct stat info;
        // Flag 0 follows links, so a link to a file or directory is listed with its target's type
        // and size, under its own name.
        if (fstatat(fd, name.c_str(), &info, 0) != 0) continue;  // dangling link
        if (!S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode)) continue;
        const bool writable = faccessat(fd, name.c_str(), W_OK, AT_EACCESS) == 0;
        Found found{HostAttributes(info, writable, name), PackedTimeOf(info.st_mtime),
                    S_ISDIR(info.st_mode) ? 0 : ClampedSize(info.st_size), HostToDos(name)};
        if (AttributesPass(found.attr, attrs) && MaskMatches(mask, found.name))
            out.push_back(std::move(found));
    }
    std::sort(out.begin(), out.end(),
              [](const Found& a, const Found& b) { return a.name < b.name; });

    // Drive roots are known by absolute path, so a relative `host` is made absolute and loses its
    // trailing '/' before the comparison.
    const std::string absolute =
        NormaliseHostPath("/", HostCurrentDir(), host.empty() ? "." : host);
    std::string dir = absolute;
    if (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    if ((attrs & AttrDirectory) && !IsDriveRoot(dir)) {
        std::vector<Found> dots;
        for (const char* name : {".", ".."}) {
            struct stat info;
            if (!MaskMatches(mask, name) || fstatat(fd, name, &info, 0) != 0) continue;
            dots.push_back({AttrDirectory, PackedTimeOf(info.st_mtime), 0, name});
        }
        // The dots go in after the sort, since a name starting with '!', for example, would sort
        // before them.
        out.insert(out.begin(), dots.begin(), dots.end());
    }
    closedir(stream);
    return 0;
}

void CopyFound(const Found& found, SearchRec& rec) {
    rec.attr = found.attr;
    rec.time = found.time;
    rec.size = found.size;
    rec.name = found.name;
}

}  // namespace

bool MaskMatches(const std::string& mask, const std::string& name) {
    // "README.*" fails against "readme" in the first Glob, which wants the '.', and matches once
    // ".*" is cut off; "*.*" takes any name, with a dot or without.
    const std::string m = FoldDosName(mask), n = FoldDosName(name);
    if (m == "*.*" || Glob(m, n)) return true;
    // "NAME.*" also takes a name without extension, "NAME." only such names
    if (m.size() >= 2 && m.compare(m.size() - 2, 2, ".*") == 0 &&
        Glob(m.substr(0, m.size() - 2), n))
        return true;
    if (!m.empty() && m.back() == '.' && n.find('.') == std::string::npos &&
        Glob(m.substr(0, m.size() - 1), n))
        return true;
    return false;
}

// The date fills the upper 16 bits and the time the lower, so later times give larger unsigned
// values. Seconds lose their lowest bit: 59 is stored as 29 and reads as 58. 1 January 1980, 00:00
// gives 210000h.
int32_t PackDosTime(int year, int month, int day, int hour, int minute, int second) {
    const uint32_t packed =
        (static_cast<uint32_t>(year - 1980) & 0x7F) << 25 |
        (static_cast<uint32_t>(month) & 0x0F) << 21 | (static_cast<uint32_t>(day) & 0x1F) << 16 |
        (static_cast<uint32_t>(hour) & 0x1F) << 11 | (static_cast<uint32_t>(minute) & 0x3F) << 5 |
        (static_cast<uint32_t>(second / 2) & 0x1F);
    return static_cast<int32_t>(packed);  // years from 2044 on are negative
}

int32_t PackedTimeOf(time_t mtime) {
    struct tm local;
    if (!localtime_r(&mtime, &local)) return PackDosTime(1980, 1, 1, 0, 0, 0);
    const int year = local.tm_year + 1900;
    // The year field has 7 bits, 0 to 127 counted from 1980; without the limits a year outside
    // would wrap to a wrong one.
    if (year < 1980) return PackDosTime(1980, 1, 1, 0, 0, 0);
    if (year > 2107) return PackDosTime(2107, 12, 31, 23, 59, 58);
    return PackDosTime(year, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                       local.tm_sec);
}

int32_t ClampedSize(off_t size) {
    if (size < 0) return 0;
    return size > INT32_MAX ? INT32_MAX : static_cast<int32_t>(size);
}

uint8_t HostAttributes(const struct stat& info, bool writable, const std::string& name) {
    uint8_t attr = 0;
    if (S_ISDIR(info.st_mode))
        attr = AttrDirectory;
    else
        attr = AttrArchive | (writable ? 0 : AttrReadOnly);
    if (Hidden(name)) attr |= AttrHidden;
    return attr;
}

uint16_t FindFirst(const std::string& given, uint8_t attrs, SearchRec& rec) {
    // A record used again gives up its earlier search first, so those results do not linger in
    // `searches`.
    FindClose(rec);
    const std::string pattern = DosSeparators(given);
    std::string dir, mask;
    const std::size_t slash = pattern.rfind(PathSeparator);
    if (slash != std::string::npos) {
        // `dir` keeps its separator, so a search in a root does not end up with an empty `dir`,
        // which stands for the current directory.
        dir = pattern.substr(0, slash + 1);
        mask = pattern.substr(slash + 1);
    } else if (pattern.size() >= 2 && pattern[1] == ':') {
        dir = pattern.substr(0, 2);
        mask = pattern.substr(2);
    } else {
        mask = pattern;
    }
    rec.attr = 0;
    rec.time = 0;
    rec.size = 0;
    rec.name = mask;  // stays the mask when nothing is found
    rec.directory = dir;
    rec.mask = mask;
    rec.searchAttrs = attrs;
    rec.next = 0;

    std::string host;
    if (!DosHostPath(dir.empty() ? std::string(".") : dir, host)) return 3;
    std::vector<Found> found;
    if (uint16_t error = ReadMatches(host, mask, attrs, found)) return error;
    // No search is stored, and `state` stays null from FindClose, so a later FindNext also answers
    // 18 (no more files).
    if (mask.empty() || found.empty()) return 18;
    CopyFound(found[0], rec);
    rec.next = 1;
    const uintptr_t id = nextSearchId++;
    searches.emplace(id, std::move(found));
    rec.state = reinterpret_cast<void*>(id);
    return 0;
}

// Hands out the list that FindFirst read in full, so files made or erased since then do not change
// it.
uint16_t FindNext(SearchRec& rec) {
    std::vector<Found>* found = SearchOf(rec);
    if (!found) return 18;
    if (rec.next >= found->size()) {
        // Running off the end frees the results, so a loop that goes on to 18 needs no FindClose.
        FindClose(rec);
        return 18;
    }
    CopyFound((*found)[rec.next++], rec);
    return 0;
}

// An unknown or null id erases nothing, so a record may be closed twice.
void FindClose(SearchRec& rec) {
    searches.erase(reinterpret_cast<uintptr_t>(rec.state));
    rec.state = nullptr;
}

uint16_t DosGetAttr(const std::string& path, uint8_t& attrs) {
    attrs = 0;
    std::string host;
    if (!DosHostPath(path, host)) return 3;
    struct stat info;
    // stat follows links, so type and access are the target's, while the hidden bit comes from the
    // last name in the path.
    if (stat(host.c_str(), &info) != 0)
        return errno == ENOENT ? MissingFileError(host) : DosErrorOf(errno, 3);
    std::string name = host;
    while (name.size() > 1 && name.back() == '/') name.pop_back();
    name = name.substr(name.rfind('/') == std::string::npos ? 0 : name.rfind('/') + 1);
    attrs = HostAttributes(info, access(host.c_str(), W_OK) == 0, name);
    return 0;
}

bool IsRootDirectory(const std::string& dir) {
    std::string host;
    if (!DosHostPath(dir.empty() ? std::string(".") : dir, host)) return false;
    // DosHostPath may leave the path relative, while IsDriveRoot needs an absolute one without a
    // trailing '/'.
    std::string absolute = NormaliseHostPath("/", HostCurrentDir(), host);
    if (absolute.size() > 1 && absolute.back() == '/') absolute.pop_back();
    return IsDriveRoot(absolute);
}
