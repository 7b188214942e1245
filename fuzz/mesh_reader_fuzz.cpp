// mesh_reader_fuzz.cpp -- the OBJ reader and the texture means on any input.
//
// Each input is read as an OBJ file by ReadMesh (a refusal is an answer, not
// an end) and given to TextureMean as a texture's bytes.
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "import/mesh_reader.h"
#include "import/texture_mean.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = fuzz::ScratchDirectory() + "MODELL.OBJ";
    fuzz::WriteWhole(path, data, size);
    MeshScene mesh;
    std::string detail;
    ReadMesh(path, MeshReadOptions{}, mesh, detail);
    Rgb mean;
    TextureMean(data, size, mean);
    return 0;
}
