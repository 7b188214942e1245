// scene_reader_fuzz.cpp -- ReadScene on any input, as it stands and straddling the 64 KiB block
// edge.
//
// Each input is read twice: as a file of its own, and behind a remark line
// that puts the reader's first block edge inside the input. A syntax error,
// a refused number or "Nicht genügend Speicher" ends the program by design:
// a clean end here.
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "scene/scene_model.h"
#include "scene/scene_reader.h"

namespace {

constexpr size_t BlockSize = 65536;  // the reader's block of a file

void ReadAsFile(const std::string& text) {
    const std::string path = fuzz::ScratchDirectory() + "SZENE.3DD";
    fuzz::WriteWhole(path, text.data(), text.size());
    const int fd = fuzz::NextDescriptor();
    std::string name = path;
    try {
        ReadScene(name);
    } catch (const fuzz::ProgramEnd&) {
        fuzz::CloseLeftOpen(fd);
    }
    FreeScene();
    BodyCount = 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    SceneIo = fuzz::QuietSceneIo;
    DirectStart = false;
    const std::string input(reinterpret_cast<const char*>(data), size);
    ReadAsFile(input);
    // the block edge falls `inside` bytes into the input
    const size_t inside = size == 0 ? 0 : (size * 7919) % (size + 1);
    std::string padded = "rm";
    padded.append(BlockSize - inside - 4, 'x');
    padded += "\r\n";
    ReadAsFile(padded + input);
    return 0;
}
