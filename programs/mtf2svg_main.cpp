// mtf2svg_main.cpp -- turns a metafile (".MTF", one filled picture) into an SVG drawing.
//
//     mtf2svg BILD.MTF [BILD.SVG]
//
// Metafile lines (CR LF or LF; a Ctrl-Z ends the file; empty lines are passed
// over): "bb X0 Y0 X1 Y1" the picture box, at most once and before the
// polygons; "tc R G B" the fill colour (0..255 each) of the polygons after
// it; "fp N X1 Y1 ... XN YN" a polygon of N corners. Coordinates are
// integers with y upwards; they may lie outside the box. The drawing is the
// box (default 0 0 2999 1999: the 3000 × 2000 picture plane) on black, the
// polygons in file order, filled as the viewer fills them (even-odd), y
// turned downwards for SVG. Each polygon's outline is drawn in its fill colour
// too, a four-hundredth of the box wide, so neighbours close without the thin
// seams of anti-aliased edges wherever the drawing is shown 600 pixels wide or
// more. Without BILD.SVG the drawing goes beside the
// metafile with the extension ".svg". It is written to a new file, created
// exclusively, and renamed over the target only when complete.
//
// Exit code 0 when the drawing was written; 1 for the usage, a malformed line
// (the message names the line number and shows the line with its control
// bytes escaped), a line longer than 1 MB, or a file that cannot be read or
// written. A device as the target is written into, never replaced.
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <istream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host/fatal_exception.h"

namespace {

struct Box {
    int64_t x0 = 0, y0 = 0, x1 = 2999, y1 = 1999;
};

[[noreturn]] void Fail(const std::string& message) {
    std::fprintf(stderr, "mtf2svg: %s\n", message.c_str());
    std::exit(1);
}

[[noreturn]] void Usage() {
    std::fprintf(
        stderr,
        "Aufruf: mtf2svg BILD.MTF [BILD.SVG]\n"
        "\n"
        "  BILD.MTF  ein Metafile der Sequenzwiedergabe\n"
        "  BILD.SVG  die zu schreibende Zeichnung (ohne Angabe: neben BILD.MTF, Endung .svg)\n");
    std::exit(1);
}

// The fields of a line, split at blanks and tabs.
std::vector<std::string_view> Fields(std::string_view line) {
    std::vector<std::string_view> fields;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        const size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
        if (i > start) fields.push_back(line.substr(start, i - start));
    }
    return fields;
}

// A decimal integer with an optional "-", within ±2^31.
bool Integer(std::string_view text, int64_t& value) {
    size_t i = text.size() > 1 && text[0] == '-' ? 1 : 0;
    if (i == text.size() || text.size() - i > 10) return false;
    value = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        value = value * 10 + (text[i] - '0');
    }
    if (text[0] == '-') value = -value;
    return value >= INT32_MIN && value <= INT32_MAX;
}

struct Converter {
    Box box;
    bool boxSeen = false, polygonSeen = false;
    char colour[8] = "#000000";
    std::string polygons;  // the SVG elements, in file order

    // One line; false when it is malformed.
    bool Line(std::string_view line) {
        const std::vector<std::string_view> f = Fields(line);
        if (f.empty()) return true;
        std::vector<int64_t> n(f.size() - 1);
        for (size_t i = 1; i < f.size(); ++i)
            if (!Integer(f[i], n[i - 1])) return false;
        if (f[0] == "bb") {
            if (n.size() != 4 || boxSeen || polygonSeen || n[2] < n[0] || n[3] < n[1]) return false;
            box = {n[0], n[1], n[2], n[3]};
            boxSeen = true;
            return true;
        }
        if (f[0] == "tc") {
            if (n.size() != 3) return false;
            for (int64_t c : n)
                if (c < 0 || c > 255) return false;
            std::snprintf(colour, sizeof colour, "#%02x%02x%02x", static_cast<unsigned>(n[0]),
                          static_cast<unsigned>(n[1]), static_cast<unsigned>(n[2]));
            return true;
        }
        if (f[0] == "fp") {
            if (n.empty() || n[0] < 1 || n.size() != 1 + 2 * static_cast<size_t>(n[0]))
                return false;
            polygonSeen = true;
            polygons += "<polygon fill=\"";
            polygons += colour;
            polygons += "\" stroke=\"";
            polygons += colour;
            polygons += "\" points=\"";
            for (int64_t k = 0; k < n[0]; ++k) {
                // SVG y runs downwards from the box's top edge.
                if (k > 0) polygons += ' ';
                polygons += std::to_string(n[1 + 2 * k] - box.x0) + "," +
                            std::to_string(box.y1 + 1 - n[2 + 2 * k]);
            }
            polygons += "\"/>\n";
            return true;
        }
        return false;
    }

    std::string Svg() const {
        const int64_t width = box.x1 - box.x0 + 1;
        const std::string w = std::to_string(width), h = std::to_string(box.y1 - box.y0 + 1);
        // the outline: width / 400, in tenths, at least one tenth
        const int64_t tenths = std::max<int64_t>(1, width / 40);
        const std::string stroke = std::to_string(tenths / 10) + "." + std::to_string(tenths % 10);
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
               "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" +
               w + "\" height=\"" + h + "\" viewBox=\"0 0 " + w + " " + h + "\">\n<rect width=\"" +
               w + "\" height=\"" + h + "\" fill=\"#000000\"/>\n" +
               "<g fill-rule=\"evenodd\" stroke-width=\"" + stroke +
               "\" stroke-linejoin=\"round\">\n" + polygons + "</g>\n</svg>\n";
    }
};

// A line holds at most this many bytes before its line end.
constexpr size_t MaxLineBytes = size_t{1} << 20;

enum class LineRead { Line, End, TooLong, Failed };

// The lines of a metafile one at a time (CR LF or LF, up to a Ctrl-Z), each
// at most MaxLineBytes: a file of one endless line is refused without being
// read whole.
struct LineReader {
    std::istream& in;
    std::string buffer;  // read and not yet handed out
    size_t at = 0;
    bool ended = false;  // end of file or Ctrl-Z reached

    LineRead Next(std::string& line) {
        for (;;) {
            const size_t newline = buffer.find('\n', at);
            if (newline != std::string::npos || (ended && at < buffer.size())) {
                const size_t end = newline != std::string::npos ? newline : buffer.size();
                if (end - at > MaxLineBytes) return LineRead::TooLong;
                line.assign(buffer, at, end - at);
                if (!line.empty() && line.back() == '\r') line.pop_back();
                at = newline != std::string::npos ? end + 1 : end;
                return LineRead::Line;
            }
            if (ended) return LineRead::End;
            if (buffer.size() - at > MaxLineBytes) return LineRead::TooLong;
            buffer.erase(0, at);
            at = 0;
            char piece[65536];
            in.read(piece, sizeof piece);
            if (in.bad()) return LineRead::Failed;
            const std::string_view got(piece, static_cast<size_t>(in.gcount()));
            const size_t stop = got.find('\x1a');
            buffer.append(got.substr(0, stop));
            ended = stop != std::string_view::npos || in.eof();
        }
    }
};

// A refused line as the message shows it: control and non-ASCII bytes as
// \xHH, at most 80 of its characters.
std::string Shown(std::string_view line) {
    constexpr size_t MaxShown = 80;
    std::string text;
    for (size_t i = 0; i < line.size() && i < MaxShown; ++i) {
        const auto c = static_cast<unsigned char>(line[i]);
        if (c < 0x20 || c >= 0x7F || c == '\\') {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
            text += escaped;
        } else {
            text += static_cast<char>(c);
        }
    }
    if (line.size() > MaxShown) text += "...";
    return text;
}

std::string DefaultOutput(const std::string& input) {
    std::filesystem::path path(input);
    return path.replace_extension(".svg").string();
}

// Writes `text` to a new file beside `target`, then renames it over the target.
bool WriteReplacing(const std::string& target, const std::string& text) {
    std::error_code unknown;
    const std::filesystem::file_status status = std::filesystem::status(target, unknown);
    if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) {
        // a device or a pipe is written into, never replaced by the new file
        std::FILE* file = std::fopen(target.c_str(), "wb");
        if (file == nullptr) return false;
        bool ok = std::fwrite(text.data(), 1, text.size(), file) == text.size();
        ok = std::fflush(file) == 0 && ok;
        return std::fclose(file) == 0 && ok;
    }
    const std::filesystem::path dir = std::filesystem::path(target).parent_path();
    for (unsigned n = 0; n < 4096; ++n) {
        char name[16];
        std::snprintf(name, sizeof name, "MTFS%04X.TMP", n);
        const std::string temp = (dir / name).string();
        std::FILE* file = std::fopen(temp.c_str(), "wbx");  // exclusive: never an existing file
        if (file == nullptr) {
            if (errno == EEXIST) continue;
            return false;
        }
        bool ok = std::fwrite(text.data(), 1, text.size(), file) == text.size();
        ok = std::fclose(file) == 0 && ok;
        std::error_code error;
        if (ok) std::filesystem::rename(temp, target, error);
        if (!ok || error) {
            std::filesystem::remove(temp, error);
            return false;
        }
        return true;
    }
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    InstallFatalExceptionHandler("mtf2svg");
    if (argc < 2 || argc > 3) Usage();
    const std::string input = argv[1];
    const std::string output = argc == 3 ? argv[2] : DefaultOutput(input);
    std::ifstream in(input, std::ios::binary);
    if (!in) Fail(input + ": Datei nicht gefunden");

    Converter converter;
    LineReader reader{in};
    std::string line;
    size_t lineNumber = 0;
    for (;;) {
        const LineRead read = reader.Next(line);
        if (read == LineRead::End) break;
        ++lineNumber;
        const std::string place = input + ", Zeile " + std::to_string(lineNumber);
        if (read == LineRead::Failed) Fail(input + ": Lesefehler");
        if (read == LineRead::TooLong)
            Fail(place + ": länger als " + std::to_string(MaxLineBytes >> 20) + " MB");
        if (!converter.Line(line)) Fail(place + ": fehlerhafter Eintrag \"" + Shown(line) + "\"");
    }
    if (!WriteReplacing(output, converter.Svg())) Fail(output + " kann nicht geschrieben werden");
    return 0;
}
