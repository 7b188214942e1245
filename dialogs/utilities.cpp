// utilities.cpp -- temporary files and small helpers.
#include "dialogs/utilities.h"

#include <random>
#include <vector>

#include "graphics/graphics_state.h"
#include "platform/dos/cp437.h"
#include "platform/dos/dos.h"
#include "platform/dos/heap.h"
#include "platform/host/system.h"
#include "platform/machine/timing.h"

namespace {

// Finds a path for a temporary file by really creating one there, optionally filling it to test
// for space, and deleting it again. CreateTempFile tries the directory from the environment, then
// that directory newly made, then the fallback, and passes a final failure to TempFileError, which
// reports through WriteLineHook and halts. The remaining functions are small independent helpers
// for file existence, time of day and number text.
constexpr uint16_t ErrorPathNotFound = 3;
constexpr uint16_t ErrorFileExists = 80;
constexpr uint16_t ErrorWriteFault = 101;
constexpr int NameAttempts = 100;

std::string RandomName(std::mt19937& random) {
    std::string name = "~";
    std::uniform_int_distribution<int> digit(0, 9);
    while (name.size() < 8) name += static_cast<char>('0' + digit(random));
    return name + ".TMP";
}

// An empty result means the current directory. Otherwise the trailing separator is required, since
// names are appended directly and CreateTempFile strips one character before making the directory.
std::string TempDirectory() {
    std::string dir = GetEnv("TEMP");
    if (dir.empty()) dir = GetEnv("TMP");
    if (!dir.empty() && dir.back() != PathSeparator)
        dir += PathSeparator;  // only the host's separator ends a path
    return dir;
}

// Creates dir + a fresh name exclusively; on success `name` holds the name.
uint16_t TryCreate(const std::string& dir, std::mt19937& random, std::string& name, DosFile& file) {
    // Starting with this code lets the first attempt run. Only a name collision draws another
    // name; any other error returns at once, and after 100 collisions code 80 is returned.
    uint16_t error = ErrorFileExists;
    for (int attempt = 0; attempt < NameAttempts && error == ErrorFileExists; ++attempt) {
        name = RandomName(random);
        error = DosCreateNew(dir + name, file);
    }
    return error;
}

uint16_t ReserveSpace(DosFile& file, uint16_t reserveBytes) {
    // The test block is limited to the free heap, so less than reserveBytes may be written.
    // Success is judged by the byte count alone.
    std::size_t size = std::min<std::size_t>(reserveBytes, HeapMaxAvail());
    std::vector<uint8_t> zeros(size, 0);
    uint32_t written = 0;
    DosWrite(file, zeros.data(), static_cast<uint32_t>(size), written);
    return written < size ? ErrorWriteFault : 0;
}

}  // namespace

std::string FallbackTempDirectory() {
    std::string dir = GetEnv("TMPDIR");
    if (dir.empty()) dir = "/tmp";
    if (dir.back() != '/') dir += '/';
    return dir;
}

void CreateTempFile(std::string& name, uint16_t reserveBytes) {
    std::mt19937 random(static_cast<uint32_t>(ElapsedMilliseconds() * 7919u) ^
                        static_cast<uint32_t>(HundredthsOfDay()) ^ std::random_device{}());
    std::string dir = TempDirectory();
    DosFile file;
    uint16_t error = TryCreate(dir, random, name, file);
    if (error == ErrorPathNotFound && !dir.empty()) {
        error = DosMkDir(dir.substr(0, dir.size() - 1));
        if (error == 0) error = TryCreate(dir, random, name, file);
    }
    // Reached with whatever error is left, be it a failed DosMkDir, a refused create or used-up
    // names.
    if (error != 0) {
        dir = FallbackTempDirectory();
        error = TryCreate(dir, random, name, file);
    }
    // TempFileError doesn't return, so file is open from here on.
    if (error != 0) TempFileError(error, dir);
    if (reserveBytes > 0 && ReserveSpace(file, reserveBytes) != 0) {
        DosClose(file);
        DosErase(dir + name);
        TempFileError(ErrorWriteFault, dir);
    }
    DosClose(file);
    DosErase(dir + name);
    // Until here name held only the bare file name. The caller gets a path with no file behind it.
    name = dir + name;
}

void TempFileError(uint16_t code, const std::string& dir) {
    WriteLineHook(std::string("Fehler Nr. "_cp437) + IntToStr(code) +
                  std::string(" beim Anlegen der temporären Datei im Verzeichnis"_cp437));
    WriteLineHook(dir);
    WriteLineHook("Mögliche Ursachen:"_cp437);
    WriteLineHook("DOS-Environment Variable TEMP auf ungültiges Verzeichnis gesetzt oder"_cp437);
    WriteLineHook("zuwenig Speicherplatz / Laufwerk schreibgeschützt."_cp437);
    Halt(1);
}

bool FileExists(const std::string& name) {
    uint8_t attrs = 0;
    // If the attributes can't be read, the attempt to open decides.
    if (DosGetAttr(name, attrs) == 0 && (attrs & AttrDirectory)) return false;
    DosFile file;
    if (DosOpen(name, DosAccess::Read, file) != 0) return false;
    DosClose(file);
    return true;
}

// Ranges from 0 to 8639999 (23:59:59.99) and starts again at midnight.
int32_t HundredthsOfDay() {
    TimeOfDay t = GetTime();
    return t.hour * 360000 + t.minute * 6000 + t.second * 100 + t.hundredths;
}

std::string IntToStr(int32_t value) {
    return std::to_string(value);
}
