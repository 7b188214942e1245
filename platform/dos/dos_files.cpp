// dos_files.cpp -- DOS file handles and directory operations on host files.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

#include "platform/dos/dos.h"
#include "platform/dos/dos_host.h"

namespace {

// Opens a resolved host path; directories are refused as DOS does (5).
uint16_t OpenHost(const std::string& host, int flags, DosFile& file) {
    // Cleared first, so that after any failure the record reads as closed.
    file.handle = -1;
    int fd;
    do {
        fd = open(host.c_str(), flags | O_CLOEXEC, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        // Saved at once, since the stat inside MissingFileError may overwrite errno.
        const int error = errno;
        if (error == ENOENT) return MissingFileError(host);
        // With O_NOFOLLOW, ELOOP is the host's answer to a symbolic link as the last component; to
        // DosCreateNew that is a name already taken. Without the flag ELOOP becomes 3 in
        // DosErrorOf.
        if ((flags & O_NOFOLLOW) && error == ELOOP) return 80;
        return DosErrorOf(error);
    }
    struct stat info;
    // The host lets a directory be opened for reading, so the type is tested on the open
    // descriptor, which is closed again before the refusal.
    if (fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
        close(fd);
        return 5;
    }
    file.handle = fd;
    return 0;
}

uint16_t OpenPath(const std::string& path, int flags, DosFile& file) {
    file.handle = -1;
    std::string host;
    if (!DosHostPath(path, host)) return 3;
    return OpenHost(host, flags, file);
}

// Error of a read or write on a handle: 5 when the handle lacks the direction.
uint16_t TransferError(int fd, int error, bool writing) {
    // EBADF has two meanings: the descriptor is not open, or it is open without the needed
    // direction. If fcntl can still read its flags it is open, so reading a write-only file gives
    // 5 and a dead descriptor 6.
    if (error == EBADF && fcntl(fd, F_GETFL) != -1) return 5;
    if (error == EBADF) return 6;
    // Access errors stay 5; whatever else stops a write is reported as 101.
    if (writing) return DosErrorOf(error, 101) == 5 ? 5 : 101;
    return 100;
}

}  // namespace

// Translates a host errno value; codes not listed give the caller's `fallback`, which lets each
// service name its own general error.
uint16_t DosErrorOf(int error, uint16_t fallback) {
    switch (error) {
        case ENOENT:
            return 2;
        case ENOTDIR:
        case ENAMETOOLONG:
        case ELOOP:
            return 3;
        case EMFILE:
        case ENFILE:
            return 4;
        case EACCES:
        case EPERM:
        case EROFS:
        case EISDIR:
        case ETXTBSY:
        case EBUSY:
        case ENOTEMPTY:
            return 5;
        case EBADF:
            return 6;
        case EXDEV:
            return 17;  // not the same device
        case EEXIST:
            return 80;
        case ENOSPC:
        case EDQUOT:
        case EFBIG:
            return 101;
        default:
            return fallback;
    }
}

// Splits ENOENT into 2 (the directory is there, the file is not) and 3 (the directory is missing
// too) by testing the parent. Trailing separators are skipped first: "/a/b/" tests "/a", "/b"
// tests "/", and a bare "b" tests ".".
uint16_t MissingFileError(const std::string& host) {
    std::size_t end = host.size();
    while (end > 1 && host[end - 1] == '/') --end;
    const std::size_t slash = host.rfind('/', end - 1);
    std::string parent(".");
    if (slash != std::string::npos) parent.assign(host, 0, slash == 0 ? 1 : slash);
    struct stat info;
    return stat(parent.c_str(), &info) == 0 && S_ISDIR(info.st_mode) ? 2 : 3;
}

uint16_t DosOpen(const std::string& path, DosAccess access, DosFile& file) {
    const int flags = access == DosAccess::Read    ? O_RDONLY
                      : access == DosAccess::Write ? O_WRONLY
                                                   : O_RDWR;
    return OpenPath(path, flags, file);
}

uint16_t DosCreate(const std::string& path, DosFile& file) {
    return OpenPath(path, O_RDWR | O_CREAT | O_TRUNC, file);
}

uint16_t DosCreateNew(const std::string& path, DosFile& file) {
    // O_EXCL: an existing name (also a dangling symbolic link) is never opened
    return OpenPath(path, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW, file);
}

// Repeats short reads until `count` bytes are in or the file ends. End of file is no error: asking
// for 100 bytes with 40 left returns 0 and got = 40. After an error `got` still tells how much
// arrived.
uint16_t DosRead(DosFile& file, void* buffer, uint32_t count, uint32_t& got) {
    got = 0;
    if (file.handle < 0) return 6;
    auto* bytes = static_cast<unsigned char*>(buffer);
    while (got < count) {
        const ssize_t n = read(file.handle, bytes + got, count - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return TransferError(file.handle, errno, false);
        if (n == 0) break;  // end of file
        got += static_cast<uint32_t>(n);
    }
    return 0;
}

uint16_t DosWrite(DosFile& file, const void* buffer, uint32_t count, uint32_t& written) {
    written = 0;
    if (file.handle < 0) return 6;
    const auto* bytes = static_cast<const unsigned char*>(buffer);
    while (written < count) {
        const ssize_t n = write(file.handle, bytes + written, count - written);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return TransferError(file.handle, errno, true);
        // A write that makes no progress would repeat forever, so it ends as a write fault.
        if (n == 0) return 101;
        written += static_cast<uint32_t>(n);
    }
    return 0;
}

uint16_t DosSeek(DosFile& file, uint32_t position) {
    if (file.handle < 0) return 6;
    if (lseek(file.handle, static_cast<off_t>(position), SEEK_SET) < 0)
        return DosErrorOf(errno, 25);
    return 0;
}

uint32_t DosFilePos(const DosFile& file) {
    if (file.handle < 0) return 0;
    const off_t position = lseek(file.handle, 0, SEEK_CUR);
    if (position < 0) return 0;
    // Positions beyond 2 GiB read INT32_MAX; such a value can't be handed back to DosSeek to
    // return to the same place.
    return position > INT32_MAX ? INT32_MAX : static_cast<uint32_t>(position);
}

uint32_t DosFileSize(const DosFile& file) {
    struct stat info;
    if (file.handle < 0 || fstat(file.handle, &info) != 0) return 0;
    return static_cast<uint32_t>(ClampedSize(info.st_size));
}

uint16_t DosClose(DosFile& file) {
    if (file.handle < 0) return 6;
    const int fd = file.handle;
    // Cleared before the close, so a second DosClose gets 6 and can't close a descriptor number
    // the host has given out again.
    file.handle = -1;
    // EINTR counts as closed: Linux has released the descriptor by then, and a retry could hit
    // another file.
    return close(fd) == 0 || errno == EINTR ? 0 : DosErrorOf(errno, 6);
}

uint16_t DosTruncate(DosFile& file) {
    if (file.handle < 0) return 6;
    const off_t position = lseek(file.handle, 0, SEEK_CUR);
    // Cuts the file, or extends it with zero bytes when the position lies behind its end; the
    // position itself does not move.
    if (position < 0 || ftruncate(file.handle, position) != 0) return DosErrorOf(errno, 101);
    return 0;
}

uint16_t DosErase(const std::string& path) {
    std::string host;
    if (!DosHostPath(path, host)) return 3;
    struct stat info;
    // lstat looks at the name itself, so a link is judged as a link, even a dangling one.
    if (lstat(host.c_str(), &info) != 0)
        return errno == ENOENT ? MissingFileError(host) : DosErrorOf(errno);
    if (S_ISDIR(info.st_mode)) return 5;
    if (unlink(host.c_str()) != 0)
        return errno == ENOENT ? MissingFileError(host) : DosErrorOf(errno);
    return 0;
}

uint16_t DosRename(const std::string& from, const std::string& to) {
    std::string source, target;
    if (!DosHostPath(from, source) || !DosHostPath(to, target)) return 3;
    // a change of case only: the target resolves to the source itself
    if (target == source) {
        // Rebuilds the target from the directory of the source and the name as typed in `to`;
        // otherwise both names would be equal and the rename would do nothing. Renaming
        // /szenen/uhr.3dd to "UHR.3DD" thus gives /szenen/UHR.3DD.
        const std::string path = DosSeparators(to);
        // The ':' covers a name right behind a drive prefix, as in "C:UHR.3DD".
        const std::size_t slash = path.find_last_of("/:");
        const std::string name =
            DosToHost(slash == std::string::npos ? path : path.substr(slash + 1));
        const std::size_t hostSlash = source.rfind('/');
        target =
            (hostSlash == std::string::npos ? std::string() : source.substr(0, hostSlash + 1)) +
            name;
    }
    struct stat info;
    // Checking the source first settles whose fault a later ENOENT is: after this test it is put
    // down to the target's path.
    if (lstat(source.c_str(), &info) != 0)
        return errno == ENOENT ? MissingFileError(source) : DosErrorOf(errno);
    if (rename(source.c_str(), target.c_str()) != 0)
        return errno == ENOENT ? MissingFileError(target) : DosErrorOf(errno);
    return 0;
}

uint16_t DosMkDir(const std::string& path) {
    std::string host;
    if (!DosHostPath(path, host)) return 3;
    if (mkdir(host.c_str(), 0777) != 0) {
        // For mkdir ENOENT means a missing parent, so this is 3 and not the 2 of DosErrorOf. An
        // existing name likewise gives 5 here instead of 80.
        if (errno == ENOENT) return 3;
        return errno == EEXIST ? 5 : DosErrorOf(errno);
    }
    return 0;
}

uint16_t DosChDir(const std::string& path) {
    std::string host;
    // A path that can't be translated is 15 here, while the other services report 3.
    if (!DosHostPath(path, host)) return 15;
    if (host.empty()) return 3;
    if (chdir(host.c_str()) != 0) return errno == EACCES ? 5 : 3;
    // Only after a successful chdir: stores the new directory with its drive and selects that
    // drive.
    NoteDirectoryChanged();
    return 0;
}
