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
// turned downwards for SVG. Without BILD.SVG the drawing goes beside the
// metafile with the extension ".svg". It is written to a new file, created
// exclusively, and renamed over the target only when complete.
//
// Exit code 0 when the drawing was written; 1 for the usage, a malformed line
// (the message names the line number) or a file that cannot be read or written.
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "platform/fatal_exception.h"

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
        const std::string w = std::to_string(box.x1 - box.x0 + 1),
                          h = std::to_string(box.y1 - box.y0 + 1);
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
               "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" +
               w + "\" height=\"" + h + "\" viewBox=\"0 0 " + w + " " + h + "\">\n<rect width=\"" +
               w + "\" height=\"" + h + "\" fill=\"#000000\"/>\n" + "<g fill-rule=\"evenodd\">\n" +
               polygons + "</g>\n</svg>\n";
    }
};

std::string DefaultOutput(const std::string& input) {
    std::filesystem::path path(input);
    return path.replace_extension(".svg").string();
}

// Writes `text` to a new file beside `target`, then renames it over the target.
bool WriteReplacing(const std::string& target, const std::string& text) {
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
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) Fail(input + ": Lesefehler");
    if (const size_t end = text.find('\x1a'); end != std::string::npos) text.resize(end);

    Converter converter;
    size_t lineNumber = 0;
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string_view line(text.data() + start, end - start);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        ++lineNumber;
        if (!converter.Line(line))
            Fail(input + ", Zeile " + std::to_string(lineNumber) + ": fehlerhafter Eintrag \"" +
                 std::string(line) + "\"");
        start = end + 1;
    }
    if (!WriteReplacing(output, converter.Svg())) Fail(output + " kann nicht geschrieben werden");
    return 0;
}
