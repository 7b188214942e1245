// dos_io_system.cpp -- Assimp::IOSystem and IOStream over DosOpen / DosRead / DosSeek.
#include "import/dos_io_system.h"

#include <algorithm>
#include <assimp/IOStream.hpp>
#include <cstring>
#include <string>

#include "platform/dos/dos.h"

namespace {

// Gives Assimp read-only file access through the DOS calls: DosIoSystem opens streams by path, and
// DosStream turns item counts and offsets into DosRead and DosSeek. A file handed over already
// open is lent to one stream at a time. Open sets lent_ and the stream's destructor clears it
// through a pointer, so a lent stream must be destroyed before its DosIoSystem.
class DosStream : public Assimp::IOStream {
public:
    // `lent`: the file stays open when the stream goes (its owner closes it).
    DosStream(DosFile file, bool* lent = nullptr)
        : file_(file), size_(DosFileSize(file)), lent_(lent) {}
    ~DosStream() override {
        if (lent_ != nullptr)
            *lent_ = false;
        else
            DosClose(file_);
    }

    // Whole items only, as fread counts them.
    size_t Read(void* buffer, size_t itemSize, size_t count) override {
        if (itemSize == 0 || count == 0) return 0;
        const uint64_t position = DosFilePos(file_);
        uint64_t wanted = static_cast<uint64_t>(itemSize) * count;
        // The division detects a product that overflowed; such a request, like one past the end,
        // is cut to the bytes that remain.
        if (wanted / itemSize != count || wanted > size_ - position) wanted = size_ - position;
        // With 100 bytes left, a request for ten 12-byte items becomes 96 bytes, or 8 items.
        wanted -= wanted % itemSize;
        uint64_t done = 0;
        while (done < wanted) {
            // DosRead takes a 32-bit count, so large reads go in pieces of at most 1 GiB.
            const uint32_t chunk =
                static_cast<uint32_t>(std::min<uint64_t>(wanted - done, 1u << 30));
            uint32_t got = 0;
            if (DosRead(file_, static_cast<char*>(buffer) + done, chunk, got) != 0 || got == 0)
                break;
            done += got;
        }
        // A read that stops early may end inside an item. With 12-byte items and 30 bytes done,
        // the position goes back by 6 and 2 items are reported.
        if (done % itemSize != 0)
            DosSeek(file_, static_cast<uint32_t>(position + done - done % itemSize));
        return static_cast<size_t>(done / itemSize);
    }
    size_t Write(const void*, size_t, size_t) override { return 0; }
    aiReturn Seek(size_t offset, aiOrigin origin) override {
        // Offsets from the current position or the end may be negative, passed wrapped.
        uint64_t base = 0;
        if (origin == aiOrigin_CUR) base = DosFilePos(file_);
        if (origin == aiOrigin_END) base = size_;
        // The unsigned sum wraps back for negative offsets: with a 64-bit size_t, 100 plus a
        // wrapped -20 is 80. A target before the start becomes huge and fails the size test.
        const uint64_t target = base + static_cast<uint64_t>(offset);
        if (target > size_) return aiReturn_FAILURE;
        return DosSeek(file_, static_cast<uint32_t>(target)) == 0 ? aiReturn_SUCCESS
                                                                  : aiReturn_FAILURE;
    }
    size_t Tell() const override { return DosFilePos(file_); }
    size_t FileSize() const override { return size_; }
    void Flush() override {}

private:
    DosFile file_;
    uint64_t size_;
    // Null when the stream owns file_ and closes it itself.
    bool* lent_;
};

class DosIoSystem : public Assimp::IOSystem {
public:
    DosIoSystem(const std::string& name, DosFile* opened) : name_(name), held_(opened != nullptr) {
        if (held_) file_ = *opened;
    }
    ~DosIoSystem() override {
        if (held_) DosClose(file_);
    }
    bool Exists(const char* path) const override {
        if (held_ && name_ == path) return true;
        DosFile file;
        if (DosOpen(path, DosAccess::Read, file) != 0) return false;
        DosClose(file);
        return true;
    }
    char getOsSeparator() const override { return PathSeparator; }
    Assimp::IOStream* Open(const char* path, const char* mode) override {
        if (std::strchr(mode, 'w') != nullptr || std::strchr(mode, 'a') != nullptr) return nullptr;
        // The seek comes last, so the held file is rewound only when it is about to be lent. If it
        // is in use or cannot be rewound, the path is opened afresh.
        if (held_ && !lent_ && name_ == path && DosSeek(file_, 0) == 0) {
            lent_ = true;
            return new DosStream(file_, &lent_);
        }
        DosFile file;
        if (DosOpen(path, DosAccess::Read, file) != 0) return nullptr;
        return new DosStream(file);
    }
    // The destructor decides whether the file is closed or only given back.
    void Close(Assimp::IOStream* stream) override { delete stream; }

private:
    std::string name_;
    bool held_;
    DosFile file_;
    bool lent_ = false;  // a stream reads the held file now
};

}  // namespace

Assimp::IOSystem* NewDosIoSystem(const std::string& name, DosFile* opened) {
    return new DosIoSystem(name, opened);
}
