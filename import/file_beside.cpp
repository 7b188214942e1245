// file_beside.cpp -- CreateBeside: exclusive new files under free scratch names.
#include "import/file_beside.h"

#include <cstdio>

// Creates numbered scratch files in a target's own directory, trying names in order until one is
// free, and checks separately whether the target may be replaced.
std::string DirectoryOf(const std::string& path) {
    // A colon also ends the directory part, so "C:A.OBJ" gives "C:".
    const size_t slash = path.find_last_of("/:");
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

uint16_t CreateBeside(const std::string& target, const char* prefix, DosFile& file,
                      std::string& path) {
    const std::string directory = DirectoryOf(target);
    for (unsigned n = 0; n < 4096; ++n) {
        char name[16];
        // At most 4 + 4 + 4 characters and the terminator, which fit in name.
        std::snprintf(name, sizeof name, "%.4s%04X.TMP", prefix, n);
        const uint16_t error = DosCreateNew(directory + name, file);
        if (error == 80) continue;  // taken: try the next name
        if (error == 0) path = directory + name;
        return error;
    }
    return 80;
}

uint16_t CheckReplaceable(const std::string& target) {
    uint8_t attrs = 0;
    // A failed attribute query, as for a target not there yet, counts as replaceable.
    if (DosGetAttr(target, attrs) == 0 && (attrs & (AttrDirectory | AttrReadOnly)) != 0) return 5;
    return 0;
}
