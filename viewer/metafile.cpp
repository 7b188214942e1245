// metafile.cpp -- metafile names, lines and the one open metafile.
#include "viewer/metafile.h"

#include <algorithm>
#include <charconv>

#include "platform/dos/console.h"
#include "platform/dos/dos.h"
#include "platform/host/system.h"
#include "render/filled_picture.h"
#include "viewer/scene_file.h"

// Collects metafile text in memory and writes it in blocks to a newly created file named after the
// scene. OpenNextMetafile creates the file and sets the hooks through which picture and polygon
// lines reach Pending. CloseMetafile must follow, since it writes what is still buffered. The
// hooks stay set after closing but do nothing while no file is open. A reported file error removes
// the unfinished file and ends the program.
uint16_t MetafileCounter = 0;

namespace {

constexpr uint16_t ErrorFileExists = 80;
constexpr uint16_t ErrorAccessDenied = 5;
constexpr std::size_t FlushThreshold = 32768;  // buffered text written in pieces of about this size

DosFile OpenFile;      // the metafile being written; closed when handle < 0
std::string OpenPath;  // its name
std::string Pending;   // text not yet written

void AppendNumber(std::string& out, int32_t value) {
    // The longest value, -2147483648, takes 11 characters; to_chars adds no terminator, so the end
    // pointer sets the length.
    char digits[12];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    out.append(digits, end);
}

// The run-time library's end after a file error: the incomplete file goes.
[[noreturn]] void MetafileError(uint16_t code) {
    if (OpenFile.handle >= 0) DosClose(OpenFile);
    // OpenPath is filled only after a successful create, so a failed create erases nothing.
    if (!OpenPath.empty()) DosErase(OpenPath);
    OpenPath.clear();
    Pending.clear();
    WriteStdoutLn("Runtime error " + std::to_string(code));
    Halt(code);
}

void Flush() {
    if (Pending.empty() || OpenFile.handle < 0) return;
    uint32_t written = 0;
    const uint16_t error =
        DosWrite(OpenFile, Pending.data(), static_cast<uint32_t>(Pending.size()), written);
    if (error != 0) MetafileError(error);
    Pending.clear();
}

void WritePictureLine() {
    if (OpenFile.handle < 0) return;
    AppendMetafilePictureLine(Pending);
}

void WritePolygonLines(Rgb colour, uint16_t count, const int16_t* pictureXY) {
    if (OpenFile.handle < 0) return;
    AppendMetafilePolygonLines(Pending, colour, count, pictureXY);
    // Checked only after a whole polygon is appended, so a block can exceed the threshold but
    // never ends inside a polygon.
    if (Pending.size() >= FlushThreshold) Flush();
}

}  // namespace

std::string MetafileName(const std::string& sceneName, uint16_t counter) {
    const std::size_t nameStart = DosNameStart(sceneName);
    std::size_t dot = sceneName.rfind('.');
    // A dot before the name start belongs to a directory, not to an extension; the whole rest then
    // counts as the name.
    if (dot == std::string::npos || dot < nameStart) dot = sceneName.size();
    // Five characters plus three digits fill an 8.3 name: TEAPOT.3DD with counter 7 becomes
    // TEAPO007.MTF.
    const std::string name = sceneName.substr(nameStart, std::min<std::size_t>(dot - nameStart, 5));
    // The last three digits are kept: 12 gives "0012" and then "012", 1234 gives "001234" and then
    // "234".
    const std::string number = "00" + std::to_string(counter);
    return sceneName.substr(0, nameStart) + name + number.substr(number.size() - 3) + ".MTF";
}

void OpenNextMetafile() {
    if (OpenFile.handle >= 0) CloseMetafile();
    MetafilePictureHook = WritePictureLine;
    MetafilePolygonHook = WritePolygonLines;
    // 1000 names in a row taken: every name is (the digits would only repeat)
    for (int tries = 0; tries < 1000; ++tries) {
        // Counted up before use and not reset here, so the search goes on after the last number
        // tried.
        ++MetafileCounter;
        const std::string name = MetafileName(SceneFileName, MetafileCounter);
        const uint16_t error = DosCreateNew(name, OpenFile);
        // An existing file is never overwritten; the next number is tried instead.
        if (error == ErrorFileExists) continue;
        if (error != 0) MetafileError(error);
        OpenPath = name;
        return;
    }
    MetafileError(ErrorAccessDenied);
}

void CloseMetafile() {
    if (OpenFile.handle < 0) return;
    // Must precede DosClose, because Flush writes nothing without an open handle.
    Flush();
    const uint16_t error = DosClose(OpenFile);
    if (error != 0) MetafileError(error);
    OpenPath.clear();
}

void AppendMetafilePictureLine(std::string& out) {
    out += "bb 0 0 2999 1999\r\n";
}

void AppendMetafilePolygonLines(std::string& out, Rgb colour, uint16_t count,
                                const int16_t* pictureXY) {
    out += "tc ";
    AppendNumber(out, colour.r);
    out += ' ';
    AppendNumber(out, colour.g);
    out += ' ';
    AppendNumber(out, colour.b);
    out += "\r\nfp ";
    AppendNumber(out, count);
    for (uint16_t k = 0; k < count; ++k) {
        out += ' ';
        // Moves the origin to the middle of the 3000 by 2000 box: x from -1500 to 1499 becomes 0
        // to 2999, y from -1000 to 999 becomes 0 to 1999. The sum is formed in int, so it cannot
        // overflow 16 bits.
        AppendNumber(out, pictureXY[2 * k] + 1500);
        out += ' ';
        AppendNumber(out, pictureXY[2 * k + 1] + 1000);
    }
    out += "\r\n";
}
