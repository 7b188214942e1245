// export_io_system.h -- the mesh library's files written as new files, renamed when all are done.
//
// Every file the exporter opens for writing is created exclusively beside its
// target (file_beside.h) and written through the DOS file services. Commit
// renames each over its target; Discard (also the destructor, when Commit
// was not called) erases them, so no target is ever half-written.
#pragma once

#include <assimp/IOSystem.hpp>
#include <string>
#include <utility>
#include <vector>

class ExportIoSystem : public Assimp::IOSystem {
public:
    ~ExportIoSystem() override;
    bool Exists(const char* path) const override;
    char getOsSeparator() const override;
    Assimp::IOStream* Open(const char* path, const char* mode) override;
    void Close(Assimp::IOStream* stream) override;

    // Renames every new file over its target: 0, or the first DOS error code.
    uint16_t Commit();
    void Discard();
    uint16_t error = 0;  // the first failure of a create or write

private:
    std::vector<std::pair<std::string, std::string>> files_;  // new file, target
};
