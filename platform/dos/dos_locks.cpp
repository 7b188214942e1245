// dos_locks.cpp -- flock on scratch files, abandoned ones erased, fsync of files and directories.
#include "platform/dos/dos_locks.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "platform/dos/dos_host.h"

namespace {

// Device and inode together identify a host file; inode numbers repeat across file systems, so
// neither is enough alone.
bool SameEntry(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The first `size` bytes of `fd` at most; false on a read error.
bool ReadHead(int fd, std::vector<uint8_t>& head) {
    uint32_t got = 0;
    while (got < head.size()) {
        // pread takes its own offset and leaves the descriptor's position alone; a short read just
        // goes round again from `got`.
        const ssize_t n = pread(fd, head.data() + got, head.size() - got, got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) break;
        got += static_cast<uint32_t>(n);
    }
    // A file shorter than asked for shrinks `head`, so `isScratch` is told the size really read.
    head.resize(got);
    return true;
}

}  // namespace

bool DosEraseAbandoned(const std::string& path, uint32_t headSize,
                       bool (*isScratch)(const uint8_t* head, uint32_t size)) {
    std::string host;
    if (!DosHostPath(path, host)) return false;
    // O_NOFOLLOW refuses a link as the last component, and O_NONBLOCK keeps the open from hanging
    // on a FIFO.
    const int fd = open(host.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat open, named;
    std::vector<uint8_t> head(headSize);
    // the lock is held while the contents and the name are checked and it is erased
    const bool erased =
        fstat(fd, &open) == 0 && S_ISREG(open.st_mode) && open.st_uid == geteuid() &&
        flock(fd, LOCK_EX | LOCK_NB) == 0 && ReadHead(fd, head) &&
        isScratch(head.data(), static_cast<uint32_t>(head.size())) &&
        lstat(host.c_str(), &named) == 0 && SameEntry(named, open) && unlink(host.c_str()) == 0;
    // Closing also drops the lock, so it comes after the unlink.
    close(fd);
    return erased;
}

bool DosLockFile(const DosFile& file) {
    return file.handle >= 0 && flock(file.handle, LOCK_EX | LOCK_NB) == 0;
}

// lstat looks at the name itself, so a link put in its place counts as a different entry.
bool DosStillNames(const std::string& path, const DosFile& file) {
    std::string host;
    struct stat named, open;
    return file.handle >= 0 && DosHostPath(path, host) && lstat(host.c_str(), &named) == 0 &&
           fstat(file.handle, &open) == 0 && SameEntry(named, open);
}

uint16_t DosCommit(const DosFile& file) {
    // 6 is the DOS code for an invalid handle.
    if (file.handle < 0) return 6;
    return fsync(file.handle) == 0 ? 0 : DosErrorOf(errno, 101);
}

uint16_t DosCommitDirectory(const std::string& path) {
    std::string host;
    if (!DosHostPath(path, host)) return 3;
    const size_t slash = host.rfind('/');
    // "x" gives ".", "/x" gives "/", and "a/b" gives "a".
    const std::string dir = slash == std::string::npos ? "."
                            : slash == 0               ? "/"
                                                       : host.substr(0, slash);
    const int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return DosErrorOf(errno, 3);
    // `done` is settled before close, which may overwrite errno.
    const bool done =
        fsync(fd) == 0 || errno == EINVAL;  // some file systems keep no directory data
    close(fd);
    return done ? 0 : 101;
}
