// dos.h -- DOS file, directory, drive and path services on the host file system.
//
// Paths are host paths with '/' as separator (`PathSeparator`). A drive letter
// prefix "C:" stands for the host directory that KUBOLUX_DRIVES maps it to
// (default C=/), so "C:/data/x.3dd" and "/data/x.3dd" are the same file under
// the default map. Names are matched without regard to case, as DOS does: a
// path component that does not exist under its exact name is taken under its
// unique case-insensitive match (several matches: the exact name only).
// Path texts are code page 437, as every text of the system; the host sees
// them in UTF-8, and names found on the host come back in code page 437 as the
// host spells them. Host bytes no code page 437 character spells (bytes that
// are no UTF-8, characters the code page has not) come back kept, each as
// `HostByteMark` followed by the byte itself, so such a name still names its
// file; `DosShownName` is the text to show for it. A backslash is a separator
// too when the path has a drive prefix or contains no '/' (`C:\SZENEN\UHR.3DD`,
// `SZENEN\UHR.3DD`); in a path with a '/' and no drive it is an ordinary
// character. ".." after a drive prefix or in a relative path stops at the
// drive's root.
//
// Results are DOS error codes: 0 success, 2 file not found, 3 path not found,
// 4 too many open files, 5 access denied, 6 invalid handle, 15 invalid drive,
// 18 no more files, 80 file exists, 100 read fault, 101 write fault (disk full).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

inline constexpr char PathSeparator = '/';
inline constexpr char HostByteMark = '\0';  // never part of a host path

// A path or name as the user sees it: each character kept in host bytes
// shows as '?'.
std::string DosShownName(std::string_view text);

// DOS attribute bits.
inline constexpr uint8_t AttrReadOnly = 0x01;
inline constexpr uint8_t AttrHidden = 0x02;
inline constexpr uint8_t AttrSystem = 0x04;
inline constexpr uint8_t AttrVolume = 0x08;
inline constexpr uint8_t AttrDirectory = 0x10;
inline constexpr uint8_t AttrArchive = 0x20;

struct DosFile {
    int handle = -1;  // host descriptor; -1 when closed
};

enum class DosAccess { Read, Write, ReadWrite };

uint16_t DosOpen(const std::string& path, DosAccess access, DosFile& file);  // existing file
uint16_t DosCreate(const std::string& path, DosFile& file);     // create or truncate, read/write
uint16_t DosCreateNew(const std::string& path, DosFile& file);  // exclusive: 80 when it exists;
                                                                // never follows a symbolic link
uint16_t DosRead(DosFile& file, void* buffer, uint32_t count, uint32_t& got);
uint16_t DosWrite(DosFile& file, const void* buffer, uint32_t count, uint32_t& written);
uint16_t DosSeek(DosFile& file, uint32_t position);
uint32_t DosFilePos(const DosFile& file);
uint32_t DosFileSize(const DosFile& file);
uint16_t DosClose(DosFile& file);
uint16_t DosTruncate(
    DosFile& file);  // the file ends at the current position (DOS: a write of 0 bytes)

uint16_t DosErase(const std::string& path);
uint16_t DosRename(const std::string& from, const std::string& to);  // replaces `to` atomically
uint16_t DosMkDir(const std::string& path);
uint16_t DosChDir(const std::string& path);
uint16_t DosGetAttr(const std::string& path, uint8_t& attrs);

// The path with its backslashes turned into '/' where they count as separators
// (a drive prefix, or no '/'); every service here takes paths through it.
std::string DosSeparators(const std::string& path);
// Where the file-name part of `path` starts: behind its last separator (as
// DosSeparators counts them) or its drive prefix; 0 when it has neither.
std::size_t DosNameStart(const std::string& path);

// Current directory (absolute host path without trailing '/', "/" for the root).
std::string DosCurrentDir();
// FExpand: absolute path with the current directory prepended, a drive prefix
// mapped, "." and ".." resolved, repeated separators folded. A trailing '/' stays.
std::string DosExpandPath(const std::string& path);
// The path as it exists on the host (case-insensitive components resolved);
// the input unchanged where no component matches.
std::string DosResolvePath(const std::string& path);
// The file a symbolic link finally names (absolute host path); the path itself
// when it names no link or a dangling one.
std::string DosFollowLinks(const std::string& path);

// Directory search (FindFirst/FindNext). The mask is the last component of
// `pattern` ('*' any run, '?' one character, "*.*" everything, no case). Plain
// files (attributes 0, 01h, 20h) are always reported; hidden, system and
// directory entries only when `attrs` asks for them. A host name starting with
// '.' counts as hidden. Outside a drive's root "." and ".." come first, the
// other entries follow sorted by their name's bytes. A mask "NAME.*" also
// takes a name without extension, "NAME." only such names. Only plain files
// and directories are reported (symbolic links as what they point to); sizes
// above 2 GiB read INT32_MAX. A search that finds nothing leaves the mask in
// `name` (18; 3 when the directory cannot be read).
struct SearchRec {
    uint8_t attr = 0;
    int32_t time = 0;  // DOS packed date and time of the last change
    int32_t size = 0;
    std::string name;
    // search state
    std::string directory;
    std::string mask;
    uint8_t searchAttrs = 0;
    uint32_t next = 0;
    void* state = nullptr;
};
uint16_t FindFirst(const std::string& pattern, uint8_t attrs, SearchRec& rec);  // 18: none
uint16_t FindNext(SearchRec& rec);
// FindNext ends a search by itself when it reports 18; FindClose ends one early.
// A copied record shares its search: once either ends it, both report 18.
void FindClose(SearchRec& rec);
bool MaskMatches(const std::string& mask, const std::string& name);
// Upper case of one code page 437 byte as DOS folds names (ASCII letters and
// the accented pairs).
uint8_t DosUpCase(uint8_t c);
// True when `dir` (a path as DosExpandPath gives it, trailing '/' or not) is
// the root of a drive, where a search reports no "." and "..".
bool IsRootDirectory(const std::string& dir);

// DOS packed time: bits 31-25 year - 1980, 24-21 month, 20-16 day, 15-11 hour,
// 10-5 minute, 4-0 seconds / 2.
int32_t PackDosTime(int year, int month, int day, int hour, int minute, int second);

// Drives (KUBOLUX_DRIVES). Drive 0 = A:. `CurrentDrive` is the drive whose
// directory holds the current directory; `SelectDrive` makes that drive's own
// current directory the process's and returns the number of logical drives
// (the highest mapped drive + 1, at least 5, as LASTDRIVE reports).
uint8_t CurrentDrive();
uint8_t SelectDrive(uint8_t drive);
bool DriveExists(uint8_t drive);
std::string DriveRoot(uint8_t drive);  // host directory of the drive, "" when unmapped
// The drive's own current directory (absolute, as DosCurrentDir); "" when unmapped.
std::string DriveDirectory(uint8_t drive);

// Sets the drive map from a KUBOLUX_DRIVES value: entries LETTER=ABSOLUTE_PATH
// separated by ',' (letters in any case, each at most once; an empty value
// gives the default C=/). Each drive's current directory starts at its root;
// the drive holding the process's current directory keeps that directory.
// An existing directory is taken as the host resolves it (symbolic links
// followed), so that it compares with the current directory.
// False with a message naming the bad entry; the previous map then stays.
// Called by PlatformStart; without that call the first drive service reads
// KUBOLUX_DRIVES itself (a bad value there ends the program with exit code 1).
bool ConfigureDrives(const std::string& map, std::string& error);

// Installs int 21h functions 0Eh, 19h and EF01h (the platform's start).
void InstallDosServices();
