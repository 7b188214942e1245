// grafcard_config_fuzz.cpp -- ReadGraphicsConfig on any GRAFCARD.CFG beside the program.
//
// A file it rejects, an invalid number or a mode that cannot be set ends the
// program by design: a clean end here. An accepted file enters graphics mode,
// which is left again.
#include <cstdint>
#include <string>

#include "cardcfg/card_table.h"
#include "cardcfg/config_file.h"
#include "fuzz_support.h"
#include "graphics/graphics_config.h"
#include "graphics/graphics_mode.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path = ConfigFilePath();
    fuzz::WriteWhole(path, data, size);
    fuzz::CatchProgramEnd();
    const int fd = fuzz::NextDescriptor();
    try {
        ReadGraphicsConfig();
        LeaveGraphicsMode();
    } catch (const fuzz::ProgramEnd&) {
        fuzz::CloseLeftOpen(fd);
    }
    SelectCard(0);
    return 0;
}
