// scene_generator_main.cpp -- writes large scene files for benchmarks and load tests.
//
//     scene-generator DATEI KUGELN PRÄZISION POLYGONE
//
// KUGELN spheres ("ba" lines, one body each, on a grid behind the others) and
// POLYGONE quadrilaterals in bodies of up to 4096 (a wavy 64 × 64 grid each,
// facing the viewer). The spheres get their facets when the file is read:
// 8 · P² each at precision P, so the file is to be read with /pP. Everything
// fits the picture at /d9600 /f2000. Lines end in CR LF.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/host/fatal_exception.h"

namespace {

constexpr int MaxBodies = 99;
constexpr int QuadsPerBody = 4096;
constexpr int GridSide = 64;  // quads per row of a polygon body
constexpr int QuadSize = 40;  // edge of one quad in body units
constexpr int SphereRadius = 250;
constexpr int SphereColumns = 14;

[[noreturn]] void Usage(const std::string& problem) {
    if (!problem.empty()) std::fprintf(stderr, "scene-generator: %s\n\n", problem.c_str());
    std::fprintf(stderr,
                 "Aufruf: scene-generator DATEI KUGELN PRÄZISION POLYGONE\n"
                 "\n"
                 "  DATEI      die zu schreibende Szene (.3DD)\n"
                 "  KUGELN     Zahl der Kugeln, 0..%d (je ein Körper)\n"
                 "  PRÄZISION  Präzisionsfaktor 1..32, mit dem die Datei gelesen wird (/p)\n"
                 "  POLYGONE   Zahl der Vierecke, in Körpern zu höchstens %d\n"
                 "\n"
                 "Beispiel: scene-generator gross.3dd 20 8 90000\n",
                 MaxBodies - 1, QuadsPerBody);
    std::exit(1);
}

// A decimal number within [low, high]; anything else ends with the usage text.
long Number(const char* text, const char* what, long low, long high) {
    char* end = nullptr;
    long value = std::strtol(text, &end, 10);
    if (*text == '\0' || *end != '\0' || value < low || value > high)
        Usage(std::string(what) + " muss eine Zahl von " + std::to_string(low) + " bis " +
              std::to_string(high) + " sein: \"" + text + "\"");
    return value;
}

void BodyHeader(std::ofstream& out, int x, int y, int z, int r, int g, int b) {
    out << "ka\r\ntm 1 0 0 0 1 0 0 0 1\r\nof " << x << ' ' << y << ' ' << z << "\r\nco " << r << ' '
        << g << ' ' << b << "\r\n";
}

// Depth of a grid corner: a gentle wave, so that the quads do not share one depth.
int Wave(int column, int row) {
    return ((column * 7 + row * 13) % 41) * 3 - 60;
}

void WriteSpheres(std::ofstream& out, int count) {
    for (int s = 0; s < count; ++s) {
        const int column = s % SphereColumns, row = s / SphereColumns;
        BodyHeader(out, -2600 + column * 400, 1500 - row * 500, 1500, 80 + (s * 37) % 176, 200,
                   255 - (s * 53) % 176);
        out << "ba " << SphereRadius << " 1 0\r\nke\r\n";
    }
}

// One body of `quads` quadrilaterals, clockwise seen from the viewer.
void WriteQuadBody(std::ofstream& out, int index, int quads) {
    const int x = -1400 + (index % 3) * 1400, y = 900 - ((index / 3) % 3) * 900,
              z = -400 + index * 20;
    BodyHeader(out, x, y, z, 255 - (index * 41) % 200, 60 + (index * 67) % 196, (index * 29) % 256);
    for (int q = 0; q < quads; ++q) {
        const int column = q % GridSide, row = q / GridSide;
        // half-size quads in the body's 1280 × 1280 square, so each one stands free
        const int x0 = (column - GridSide / 2) * QuadSize / 2,
                  y0 = (row - GridSide / 2) * QuadSize / 2;
        const int x1 = x0 + QuadSize / 2 - 4, y1 = y0 + QuadSize / 2 - 4;
        out << "pa " << x0 << ' ' << y0 << ' ' << Wave(column, row) << "\r\n";
        out << "ls " << x0 << ' ' << y1 << ' ' << Wave(column, row + 1) << "\r\n";
        out << "ls " << x1 << ' ' << y1 << ' ' << Wave(column + 1, row + 1) << "\r\n";
        out << "ls " << x1 << ' ' << y0 << ' ' << Wave(column + 1, row) << "\r\npe\r\n";
    }
    out << "ke\r\n";
}

}  // namespace

int main(int argc, char** argv) {
    InstallFatalExceptionHandler("scene-generator");
    if (argc != 5) Usage(argc == 1 ? "" : "vier Angaben erwartet");
    const std::string file = argv[1];
    const int spheres = static_cast<int>(Number(argv[2], "KUGELN", 0, MaxBodies - 1));
    const int precision = static_cast<int>(Number(argv[3], "PRÄZISION", 1, 32));
    const long maxQuads = static_cast<long>(MaxBodies - spheres) * QuadsPerBody;
    const long polygons = Number(argv[4], "POLYGONE", 0, maxQuads);
    if (spheres == 0 && polygons == 0) Usage("die Szene wäre leer");

    std::ofstream out(file, std::ios::binary);
    if (!out) {
        std::fprintf(stderr, "scene-generator: \"%s\" kann nicht geschrieben werden\n",
                     file.c_str());
        return 1;
    }
    const long facets = static_cast<long>(spheres) * 8 * precision * precision;
    out << "rm Testszene: " << spheres << " Kugeln und " << polygons << " Vierecke\r\n";
    out << "rm Lesen mit /p" << precision << " (" << facets
        << " Kugelflaechen), Ansicht mit /d9600 /f2000\r\n";
    WriteSpheres(out, spheres);
    int body = 0;
    for (long left = polygons; left > 0; left -= QuadsPerBody)
        WriteQuadBody(out, body++, static_cast<int>(left < QuadsPerBody ? left : QuadsPerBody));
    out.close();
    if (!out) {
        std::fprintf(stderr, "scene-generator: Fehler beim Schreiben von \"%s\"\n", file.c_str());
        return 1;
    }
    std::printf("%s: %d Körper, %ld Polygone (%ld Kugelflächen bei /p%d)\n", file.c_str(),
                spheres + body, polygons + facets, facets, precision);
    return 0;
}
