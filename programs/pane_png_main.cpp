// pane_png_main.cpp -- a terminal's cells (tmux capture-pane -e) drawn into a PNG.
//
//   pane-png INPUT OUTPUT.png [COLUMNS ROWS]
//
// INPUT holds the lines of `tmux capture-pane -p -e`: characters in UTF-8 and
// SGR colour sequences (24-bit, 256 colours, the 16 ANSI colours, defaults).
// Each cell becomes 10 × 20 pixels, the shape the terminal display assumes
// for a cell: block elements (halves, eighths, quadrants, shades) as their
// shapes, other characters of code page 437 in the 8 × 16 text font, centred.
// Cells a line leaves out are the default background (black). Exit code 1
// when the input cannot be read or the PNG not written.
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/dos/cp437.h"
#include "platform/machine/video.h"

namespace {

constexpr int CellWidth = 10, CellHeight = 20;

struct Colour {
    uint8_t r = 0, g = 0, b = 0;
};

constexpr Colour DefaultForeground{170, 170, 170};
constexpr Colour DefaultBackground{0, 0, 0};

// The 16 ANSI colours as the VGA text screen shows them (red = 1, blue = 4).
constexpr Colour Ansi[16] = {
    {0, 0, 0},     {170, 0, 0},     {0, 170, 0},    {170, 85, 0},    {0, 0, 170},   {170, 0, 170},
    {0, 170, 170}, {170, 170, 170}, {85, 85, 85},   {255, 85, 85},   {85, 255, 85}, {255, 255, 85},
    {85, 85, 255}, {255, 85, 255},  {85, 255, 255}, {255, 255, 255},
};

Colour Palette256(int n) {
    if (n < 16) return Ansi[n < 0 ? 0 : n];
    if (n >= 232) {
        const uint8_t v = static_cast<uint8_t>(8 + 10 * (n - 232));
        return {v, v, v};
    }
    constexpr uint8_t Levels[6] = {0, 95, 135, 175, 215, 255};
    n -= 16;
    return {Levels[n / 36], Levels[n / 6 % 6], Levels[n % 6]};
}

struct Cell {
    char32_t symbol = ' ';
    Colour fg = DefaultForeground, bg = DefaultBackground;
};

// One SGR sequence's numbers applied to the current colours.
void ApplySgr(const std::vector<int>& p, Colour& fg, Colour& bg) {
    for (size_t i = 0; i < p.size(); ++i) {
        const int n = p[i];
        if (n == 0) {
            fg = DefaultForeground;
            bg = DefaultBackground;
        } else if (n == 39) {
            fg = DefaultForeground;
        } else if (n == 49) {
            bg = DefaultBackground;
        } else if ((n == 38 || n == 48) && i + 1 < p.size()) {
            Colour c;
            if (p[i + 1] == 2 && i + 4 < p.size()) {
                c = {static_cast<uint8_t>(p[i + 2]), static_cast<uint8_t>(p[i + 3]),
                     static_cast<uint8_t>(p[i + 4])};
                i += 4;
            } else if (p[i + 1] == 5 && i + 2 < p.size()) {
                c = Palette256(p[i + 2]);
                i += 2;
            } else {
                continue;
            }
            (n == 38 ? fg : bg) = c;
        } else if (n >= 30 && n <= 37) {
            fg = Ansi[n - 30];
        } else if (n >= 90 && n <= 97) {
            fg = Ansi[n - 90 + 8];
        } else if (n >= 40 && n <= 47) {
            bg = Ansi[n - 40];
        } else if (n >= 100 && n <= 107) {
            bg = Ansi[n - 100 + 8];
        }
    }
}

// A line of the capture as its cells; colours carry over from line to line.
std::vector<Cell> ReadLine(const std::string& line, Colour& fg, Colour& bg) {
    std::vector<Cell> cells;
    for (size_t i = 0; i < line.size();) {
        const unsigned char b = static_cast<unsigned char>(line[i]);
        if (b == 0x1B && i + 1 < line.size() && line[i + 1] == '[') {
            std::vector<int> numbers(1, 0);
            size_t j = i + 2;
            for (; j < line.size() && (std::isdigit(static_cast<unsigned char>(line[j])) ||
                                       line[j] == ';' || line[j] == ':');
                 ++j) {
                if (line[j] == ';' || line[j] == ':')
                    numbers.push_back(0);
                else
                    numbers.back() = numbers.back() * 10 + (line[j] - '0');
            }
            if (j < line.size() && line[j] == 'm') ApplySgr(numbers, fg, bg);
            i = j + 1;
            continue;
        }
        cells.push_back({NextCodePoint(line, i), fg, bg});
    }
    return cells;
}

// Quadrants of U+2596..U+259F: 1 upper left, 2 upper right, 4 lower left, 8 lower right.
constexpr uint8_t Quadrants[10] = {4,         8,         1, 1 | 4 | 8, 1 | 8,
                                   1 | 2 | 4, 1 | 2 | 8, 2, 2 | 4,     2 | 4 | 8};

// Whether pixel (x, y) of a cell showing block element `c` is ink; -1 when
// `c` is no block element.
int BlockInk(char32_t c, int x, int y) {
    const int w = CellWidth, h = CellHeight;
    if (c == ' ' || c == 0xA0) return 0;
    if (c == 0x2580) return y < h / 2;
    if (c >= 0x2581 && c <= 0x2588) return y >= h - static_cast<int>(c - 0x2580) * h / 8;
    if (c >= 0x2589 && c <= 0x258F) return x < static_cast<int>(0x2590 - c) * w / 8;
    if (c == 0x2590) return x >= w / 2;
    if (c >= 0x2591 && c <= 0x2593) {  // shades: a quarter, half, three quarters of the pixels
        const int level = static_cast<int>(c - 0x2590), at = (x & 1) + 2 * (y & 1);
        constexpr int Order[4] = {0, 2, 3, 1};
        return Order[at] < level;
    }
    if (c == 0x2594) return y < h / 8;
    if (c == 0x2595) return x >= w - w / 8;
    if (c >= 0x2596 && c <= 0x259F) {
        const int quadrant = (x >= w / 2 ? 2 : 1) << (y >= h / 2 ? 2 : 0);
        return (Quadrants[c - 0x2596] & quadrant) != 0;
    }
    return -1;
}

// Whether pixel (x, y) of the cell is the character's ink.
bool Ink(char32_t c, int x, int y) {
    const int block = BlockInk(c, x, y);
    if (block >= 0) return block != 0;
    const int byte = cp437_detail::FromCodePoint(c);
    const int gx = x - (CellWidth - 8) / 2, gy = y - (CellHeight - 16) / 2;
    if (byte < 0 || gx < 0 || gx >= 8 || gy < 0 || gy >= 16) return false;
    return (TextFont8x16[byte * 16 + gy] >> (7 - gx) & 1) != 0;
}

void DrawCell(ScreenImage& image, int column, int row, const Cell& cell) {
    for (int y = 0; y < CellHeight; ++y) {
        uint8_t* p = image.rgb.data() + (static_cast<size_t>(row * CellHeight + y) * image.width +
                                         static_cast<size_t>(column) * CellWidth) *
                                            3;
        for (int x = 0; x < CellWidth; ++x, p += 3) {
            const Colour c = Ink(cell.symbol, x, y) ? cell.fg : cell.bg;
            p[0] = c.r;
            p[1] = c.g;
            p[2] = c.b;
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3 && argc != 5) {
        std::fprintf(stderr, "usage: pane-png INPUT OUTPUT.png [COLUMNS ROWS]\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "pane-png: %s cannot be read\n", argv[1]);
        return 1;
    }
    std::vector<std::vector<Cell>> lines;
    Colour fg = DefaultForeground, bg = DefaultBackground;
    size_t columns = 0;
    for (std::string line; std::getline(in, line);) {
        lines.push_back(ReadLine(line, fg, bg));
        if (lines.back().size() > columns) columns = lines.back().size();
    }
    size_t rows = lines.size();
    if (argc == 5) {
        columns = static_cast<size_t>(std::atoi(argv[3]));
        rows = static_cast<size_t>(std::atoi(argv[4]));
    }
    if (columns == 0 || rows == 0 || columns > 1000 || rows > 1000) {
        std::fprintf(stderr, "pane-png: no cells\n");
        return 1;
    }
    ScreenImage image;
    image.width = static_cast<int>(columns) * CellWidth;
    image.height = static_cast<int>(rows) * CellHeight;
    image.rgb.assign(static_cast<size_t>(image.width) * image.height * 3, 0);
    for (size_t row = 0; row < rows; ++row)
        for (size_t column = 0; column < columns; ++column) {
            const bool given = row < lines.size() && column < lines[row].size();
            DrawCell(image, static_cast<int>(column), static_cast<int>(row),
                     given ? lines[row][column] : Cell{});
        }
    if (!WritePng(argv[2], image)) {
        std::fprintf(stderr, "pane-png: %s cannot be written\n", argv[2]);
        return 1;
    }
    return 0;
}
