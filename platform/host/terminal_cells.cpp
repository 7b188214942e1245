// terminal_cells.cpp -- cell rows converted where the screen changed; changed cells written.
#include "platform/host/terminal_cells.h"

#include <chafa.h>
#include <sched.h>

#include <cstring>

#include "platform/dos/cp437.h"

namespace {

constexpr gunichar UpperHalfBlock = 0x2580;

// Threads besides the caller: one for each other core the program may use.
int Helpers() {
    cpu_set_t cores;
    const int count = sched_getaffinity(0, sizeof cores, &cores) == 0 ? CPU_COUNT(&cores) : 1;
    return count > 16 ? 15 : count > 1 ? count - 1 : 0;
}

// Nearest colour of the 256-colour palette: the 6 × 6 × 6 cube or the 24 greys.
int PaletteIndex(uint32_t rgb) {
    constexpr int Levels[6] = {0, 95, 135, 175, 215, 255};
    const int c[3] = {static_cast<int>(rgb >> 16 & 0xFF), static_cast<int>(rgb >> 8 & 0xFF),
                      static_cast<int>(rgb & 0xFF)};
    int cube = 16, cubeError = 0;
    for (int k = 0; k < 3; ++k) {
        const int step = c[k] < 48 ? 0 : c[k] < 115 ? 1 : (c[k] - 35) / 40;
        const int d = c[k] - Levels[step];
        cube += step * (k == 0 ? 36 : k == 1 ? 6 : 1);
        cubeError += d * d;
    }
    const int mean = (c[0] + c[1] + c[2]) / 3;
    const int grey = mean < 8 ? 0 : mean > 238 ? 23 : (mean - 3) / 10;
    int greyError = 0;
    for (int k = 0; k < 3; ++k) {
        const int d = c[k] - (8 + 10 * grey);
        greyError += d * d;
    }
    return greyError < cubeError ? 232 + grey : cube;
}

// `n` in decimal (printf is the slower part of a picture of many cells).
void AppendNumber(std::string& out, unsigned n) {
    char digits[10];
    int count = 0;
    do {
        digits[count++] = static_cast<char>('0' + n % 10);
        n /= 10;
    } while (n != 0);
    while (count > 0) out += digits[--count];
}

void AppendColours(std::string& out, uint32_t fg, uint32_t bg, bool trueColour) {
    if (trueColour) {
        out += "\x1b[38;2;";
        for (int k = 0; k < 6; ++k) {
            const uint32_t colour = k < 3 ? fg : bg;
            AppendNumber(out, colour >> (16 - 8 * (k % 3)) & 0xFF);
            out += k == 5 ? "m" : k == 2 ? ";48;2;" : ";";
        }
        return;
    }
    out += "\x1b[38;5;";
    AppendNumber(out, static_cast<unsigned>(PaletteIndex(fg)));
    out += ";48;5;";
    AppendNumber(out, static_cast<unsigned>(PaletteIndex(bg)));
    out += 'm';
}

}  // namespace

void AppendCursorMove(std::string& out, int row, int column) {
    out += "\x1b[";
    AppendNumber(out, static_cast<unsigned>(row + 1));
    out += ';';
    AppendNumber(out, static_cast<unsigned>(column + 1));
    out += 'H';
}

void MakeCellCanvases(TerminalPicture& p, ChafaCanvasConfig* config) {
    // the threads are the team's: chafa converts a canvas on the thread that asks
    chafa_set_n_threads(1);
    chafa_canvas_config_set_geometry(config, p.box.columns, 1);
    chafa_canvas_config_set_dither_mode(config, CHAFA_DITHER_MODE_NONE);
    // one symbol, weighed fully (work factor 1): the fastest, each half its mean colour
    chafa_canvas_config_set_work_factor(config, 1.0f);
    ChafaSymbolMap* symbols = chafa_symbol_map_new();
    chafa_symbol_map_add_by_range(symbols, UpperHalfBlock, UpperHalfBlock);
    chafa_canvas_config_set_symbol_map(config, symbols);
    chafa_symbol_map_unref(symbols);
    p.cellCanvases.resize(static_cast<size_t>(p.box.rows));
    for (ChafaCanvas*& canvas : p.cellCanvases) canvas = chafa_canvas_new(config);
    const size_t cells = static_cast<size_t>(p.box.columns) * p.box.rows;
    p.shown.assign(cells, TerminalPicture::Cell{});
    p.converted.assign(cells, TerminalPicture::Cell{});
    p.changedRows.assign(static_cast<size_t>(p.box.rows), 0);
    p.lastRgb.clear();
}

namespace {

// The screen rows of cell row `row`: [first, end). A screen row shared by two
// cell rows (a height that is no multiple of theirs) belongs to both.
void ScreenRows(int row, int rows, int height, int& first, int& end) {
    first = row * height / rows;
    end = ((row + 1) * height + rows - 1) / rows;
}

// Converts the cell rows whose part of `image` differs from p.lastRgb (all
// when `fresh`) into p.converted, marking them in p.changedRows; p.nextRgb
// becomes `image`.
void ConvertChangedRows(TerminalPicture& p, const ScreenImage& image, bool fresh) {
    const int rows = p.box.rows, columns = p.box.columns;
    const size_t values = static_cast<size_t>(image.width) * 3;
    auto job = [&](int row, int) {
        int first, end, next = image.height, unused;
        ScreenRows(row, rows, image.height, first, end);
        if (row + 1 < rows) ScreenRows(row + 1, rows, image.height, next, unused);
        const uint8_t* screen = image.rgb.data() + static_cast<size_t>(first) * values;
        // from this row's first to the next row's: each screen row once
        std::memcpy(p.nextRgb.data() + static_cast<size_t>(first) * values, screen,
                    static_cast<size_t>(next - first) * values);
        const size_t bytes = static_cast<size_t>(end - first) * values;
        const bool changed =
            fresh ||
            std::memcmp(screen, p.lastRgb.data() + static_cast<size_t>(first) * values, bytes) != 0;
        p.changedRows[static_cast<size_t>(row)] = changed;
        if (!changed) return;
        ChafaCanvas* canvas = p.cellCanvases[static_cast<size_t>(row)];
        chafa_canvas_draw_all_pixels(canvas, CHAFA_PIXEL_RGB8, screen, image.width, end - first,
                                     static_cast<gint>(values));
        TerminalPicture::Cell* cells = p.converted.data() + static_cast<size_t>(row) * columns;
        for (int x = 0; x < columns; ++x) {
            cells[x].symbol = chafa_canvas_get_char_at(canvas, x, 0);
            gint fg = 0, bg = 0;
            chafa_canvas_get_colors_at(canvas, x, 0, &fg, &bg);
            cells[x].fg = static_cast<uint32_t>(fg) & 0xFFFFFF;
            cells[x].bg = static_cast<uint32_t>(bg) & 0xFFFFFF;
        }
    };
    p.team->Run(rows, job);
}

// The converted cells that differ from what the terminal shows.
void AppendChangedCells(TerminalPicture& p, std::string& out) {
    const CellBox& box = p.box;
    int cursorRow = -1, cursorColumn = -1;
    bool coloured = false;
    uint32_t fg = 0, bg = 0;
    for (int y = 0; y < box.rows; ++y) {
        if (!p.changedRows[static_cast<size_t>(y)]) continue;
        for (int x = 0; x < box.columns; ++x) {
            const size_t at = static_cast<size_t>(y * box.columns + x);
            const TerminalPicture::Cell& cell = p.converted[at];
            if (p.shown[at] == cell) continue;
            p.shown[at] = cell;
            const int row = box.row + y, column = box.column + x;
            if (row != cursorRow || column != cursorColumn) AppendCursorMove(out, row, column);
            if (!coloured || cell.fg != fg || cell.bg != bg) {
                AppendColours(out, cell.fg, cell.bg, p.trueColour);
                coloured = true;
                fg = cell.fg;
                bg = cell.bg;
            }
            AppendUtf8(out, cell.symbol);
            // warning: after the terminal's last column the cursor stays there (no wrap)
            cursorRow = row;
            cursorColumn = column + 1 < p.columns ? column + 1 : -1;
        }
    }
    if (coloured) out += "\x1b[0m";
}

}  // namespace

void ConvertCells(TerminalPicture& p, const ScreenImage& image, std::string& out) {
    const bool fresh = image.width != p.lastWidth || image.height != p.lastHeight ||
                       p.lastRgb.size() != image.rgb.size();
    p.lastWidth = image.width;
    p.lastHeight = image.height;
    if (!p.team) p.team = std::make_unique<WorkerTeam>(Helpers());
    p.nextRgb.resize(image.rgb.size());
    ConvertChangedRows(p, image, fresh);
    p.lastRgb.swap(p.nextRgb);
    AppendChangedCells(p, out);
}
