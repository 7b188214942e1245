// export_io_system.cpp -- ExportIoSystem: write-only streams over new DOS files.
#include "export/export_io_system.h"

#include <assimp/IOStream.hpp>
#include <cstring>

#include "import/file_beside.h"
#include "platform/dos/dos.h"

namespace {

// Gives Assimp's exporter streams that write to new files beside the real targets, which are
// replaced only when Commit renames the new files over them. Open records each pair of new path
// and target, and Discard erases the new files not yet renamed. Streams report failures into the
// error field of the ExportIoSystem by reference, so it must outlive them, and they should be
// closed before Commit, as closing can still set an error.
class NewFileStream : public Assimp::IOStream {
public:
    NewFileStream(DosFile file, uint16_t& error) : file_(file), error_(error) {}
    ~NewFileStream() override {
        // The file is closed in any case, but an earlier error is kept.
        if (const uint16_t closed = DosClose(file_); error_ == 0) error_ = closed;
    }
    size_t Read(void*, size_t, size_t) override { return 0; }
    // Returns items, not bytes: 10 items of 4 bytes return 10. A short write counts as error 101,
    // and after any error further writes are skipped and return 0.
    size_t Write(const void* buffer, size_t itemSize, size_t count) override {
        const size_t size = itemSize * count;
        uint32_t written = 0;
        if (error_ == 0 && size != 0)
            error_ = DosWrite(file_, buffer, static_cast<uint32_t>(size), written);
        if (error_ == 0 && written != size) error_ = 101;
        return error_ == 0 ? count : 0;
    }
    aiReturn Seek(size_t offset, aiOrigin origin) override {
        size_t base = origin == aiOrigin_CUR ? DosFilePos(file_) : 0;
        if (origin == aiOrigin_END) base = DosFileSize(file_);
        return DosSeek(file_, static_cast<uint32_t>(base + offset)) == 0 ? aiReturn_SUCCESS
                                                                         : aiReturn_FAILURE;
    }
    size_t Tell() const override { return DosFilePos(file_); }
    size_t FileSize() const override { return DosFileSize(file_); }
    void Flush() override {}

private:
    DosFile file_;
    uint16_t& error_;
};

}  // namespace

ExportIoSystem::~ExportIoSystem() {
    Discard();
}

bool ExportIoSystem::Exists(const char* path) const {
    uint8_t attrs = 0;
    return DosGetAttr(path, attrs) == 0;
}

char ExportIoSystem::getOsSeparator() const {
    return PathSeparator;
}

Assimp::IOStream* ExportIoSystem::Open(const char* path, const char* mode) {
    // A mode without 'w' is refused without setting error, so such an attempt doesn't make Commit
    // fail.
    if (std::strchr(mode, 'w') == nullptr) return nullptr;
    if (const uint16_t refused = CheckReplaceable(path); refused != 0) {
        if (error == 0) error = refused;
        return nullptr;
    }
    DosFile file;
    std::string newPath;
    if (const uint16_t failed = CreateBeside(path, "EXPW", file, newPath); failed != 0) {
        if (error == 0) error = failed;
        return nullptr;
    }
    files_.emplace_back(newPath, path);
    return new NewFileStream(file, error);
}

void ExportIoSystem::Close(Assimp::IOStream* stream) {
    delete stream;
}

// An error from any stream skips the renames and erases all new files. A failing rename stops the
// loop: if the second of three fails, the first target stays replaced and the other two new files
// are erased.
uint16_t ExportIoSystem::Commit() {
    uint16_t failed = error;
    for (size_t i = 0; failed == 0 && i < files_.size(); ++i) {
        failed = DosRename(files_[i].first, DosResolvePath(files_[i].second));
        // An empty path marks the file as delivered, so Discard leaves it alone.
        if (failed == 0) files_[i].first.clear();
    }
    Discard();
    return failed;
}

void ExportIoSystem::Discard() {
    for (const auto& [newPath, target] : files_)
        if (!newPath.empty()) DosErase(newPath);
    files_.clear();
}
