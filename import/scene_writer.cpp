// scene_writer.cpp -- WriteSceneFile: the model as ".3DD" text, through a new file renamed over the
// target.
#include "import/scene_writer.h"

#include <charconv>
#include <cstdio>
#include <string_view>

#include "import/file_beside.h"
#include "platform/dos/dos.h"
#include "scene/scene_model.h"

namespace {

// Turns the bodies of the scene model into text, gathered in one buffer and moved to disk in
// pieces of about a megabyte. WriteSceneFile checks the target, creates a file beside it and sends
// the remarks and then the bodies through TextOut, before closing and renaming. The first write
// error stays in TextOut::error, where it stops further writes and the body loop and becomes the
// return value.
constexpr size_t FlushSize = 1u << 20;  // bytes gathered before each write

struct TextOut {
    DosFile file;
    std::string buffer;
    uint16_t error = 0;

    void Flush() {
        uint32_t written = 0;
        if (error == 0 && !buffer.empty()) {
            error = DosWrite(file, buffer.data(), static_cast<uint32_t>(buffer.size()), written);
            // A write can report success and still take fewer bytes than asked, so a short count
            // is made an error as well.
            if (error == 0 && written != buffer.size()) error = 101;
        }
        // Cleared after an error too: the buffer stays small and no later piece lands behind a
        // gap.
        buffer.clear();
    }
    void Line(std::string_view text) {
        buffer += text;
        buffer += "\r\n";
        if (buffer.size() >= FlushSize) Flush();
    }
    void Number(int value) {
        char text[16];
        buffer += ' ';
        // to_chars adds no terminating zero; the end pointer it returns gives the length.
        buffer.append(text, std::to_chars(text, text + sizeof text, value).ptr);
    }
    void Real(float value) {
        char text[32];
        buffer += ' ';
        buffer.append(text, std::to_chars(text, text + sizeof text, value).ptr);
    }
    // A keyword and a point: "pa x y z".
    void PointLine(const char* keyword, const Point& p) {
        buffer += keyword;
        Number(p.x);
        Number(p.y);
        Number(p.z);
        buffer += "\r\n";
        if (buffer.size() >= FlushSize) Flush();
    }
};

const char* CornerKeyword(uint8_t kind) {
    switch (kind & CornerKindMask) {
        case CornerStart:
            return "pa";
        case CornerHiddenEdge:
            return "lu";
        default:
            return "ls";
    }
}

void WriteBody(TextOut& out, const Body& body) {
    out.Line("ka");
    // Appended without Line because the nine numbers belong on the same line; the next PointLine
    // does the size check.
    out.buffer += "tm";
    for (const auto& row : body.Matrix)
        for (float element : row) out.Real(element);
    out.buffer += "\r\n";
    out.PointLine("of", body.Offset);
    out.buffer += "co";
    out.Number(body.Colour.r);
    out.Number(body.Colour.g);
    out.Number(body.Colour.b);
    out.buffer += "\r\n";
    for (int32_t i = 0; i < body.CornerCount; ++i) {
        const Corner& corner = CornerAt(body.Corners + static_cast<uint32_t>(i));
        out.PointLine(CornerKeyword(corner.Kind), PointAt(corner.Vertex).Local);
        if (corner.Kind & CornerLast) out.Line("pe");
    }
    out.Line("ke");
}

}  // namespace

uint16_t WriteSceneFile(const std::string& path, const std::vector<std::string>& remarks) {
    if (const uint16_t refused = CheckReplaceable(path); refused != 0) return refused;
    TextOut out;
    std::string newPath;
    if (const uint16_t error = CreateBeside(path, "SCNW", out.file, newPath); error != 0)
        return error;
    // The extra bytes take the text that crosses the limit before Flush runs, so the buffer seldom
    // has to grow.
    out.buffer.reserve(FlushSize + 256);
    for (const std::string& remark : remarks) out.Line("rm " + remark);
    for (uint16_t b = 1; b <= BodyCount && out.error == 0; ++b) WriteBody(out, Bodies[b]);
    out.Flush();
    uint16_t error = out.error;
    // Closed even after a failed write; a close error counts only when nothing failed earlier, so
    // the caller gets the first cause.
    if (const uint16_t closed = DosClose(out.file); error == 0) error = closed;
    if (error == 0) error = DosRename(newPath, DosResolvePath(path));
    if (error != 0) DosErase(newPath);
    return error;
}
