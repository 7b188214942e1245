// terminal_picture.cpp -- the screen converted by chafa for a terminal; only changed cells written.
#include "platform/host/terminal_picture.h"

#include <chafa.h>

#include <cmath>
#include <cstring>

#include "platform/host/terminal_cells.h"

namespace {

// Works out which graphics protocol a terminal can show and turns screen images into the escape
// sequences that draw them, appended to a caller's string. Bytes read from the terminal become
// flags in TerminalAnswers, and those flags, or else the environment, choose the kind. For each
// image ConvertPicture fits a box of cells, rebuilds chafa's objects when that box moved or
// `valid` was false, then either hands over to ConvertCells or prints the whole image.
// TerminalPicture carries everything kept between calls.
constexpr struct {
    const char* name;
    TerminalGraphics graphics;
} GraphicsNames[] = {
    {"symbols", TerminalGraphics::Symbols}, {"kitty", TerminalGraphics::Kitty},
    {"iterm", TerminalGraphics::Iterm},     {"sixel", TerminalGraphics::Sixel},
    {"off", TerminalGraphics::Off},
};

// Only `a` is folded, and only A to Z, so `b` must already be lower case: "KiTTY" matches "kitty".
bool SameIgnoringCase(std::string_view a, const char* b) {
    if (a.size() != std::strlen(b)) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char c = a[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != b[i]) return false;
    }
    return true;
}

// ---- answers ----------------------------------------------------------------

// Where the string terminator ESC \ after `from` begins; npos when not yet in.
size_t FindTerminator(const std::string& input, size_t from) {
    return input.find("\x1b\\", from);
}

// A device attributes answer "ESC [ ? n ; n ... c" at `at`: its length (0 when
// cut off, npos when it is none), and whether one number is 4.
size_t DeviceAttributes(const std::string& input, size_t at, bool& sixel) {
    int number = 0;
    bool four = false;
    // Starts behind the three bytes ESC [ ? that the caller has already matched.
    for (size_t i = at + 3; i < input.size(); ++i) {
        const char c = input[i];
        if (c >= '0' && c <= '9') {
            // Stops growing once it reaches 1000, so a long run of digits can't overflow.
            number = number < 1000 ? number * 10 + (c - '0') : number;
        } else if (c == ';' || c == 'c') {
            // Whole numbers are compared, so 14 or 42 doesn't count. In "62;4;22c" the second
            // number sets `four`, and the final c returns the length including itself.
            four = four || number == 4;
            number = 0;
            if (c == 'c') {
                sixel = four;
                return i + 1 - at;
            }
        } else {
            return std::string::npos;
        }
    }
    return 0;
}

ChafaPixelMode PixelMode(TerminalGraphics graphics) {
    switch (graphics) {
        case TerminalGraphics::Kitty:
            return CHAFA_PIXEL_MODE_KITTY;
        case TerminalGraphics::Iterm:
            return CHAFA_PIXEL_MODE_ITERM2;
        case TerminalGraphics::Sixel:
            return CHAFA_PIXEL_MODE_SIXELS;
        default:
            return CHAFA_PIXEL_MODE_SYMBOLS;
    }
}

// A canvas of the box's size for the picture's kind.
void MakeCanvas(TerminalPicture& p) {
    // Must come before the new objects are stored, or the old ones would leak. It also sets
    // `valid` to false, which is why ConvertPicture sets it to true only after this function.
    FreePicture(p);
    p.config = chafa_canvas_config_new();
    chafa_canvas_config_set_geometry(p.config, p.box.columns, p.box.rows);
    chafa_canvas_config_set_cell_geometry(p.config, p.cellWidth, p.cellHeight);
    chafa_canvas_config_set_canvas_mode(p.config, CHAFA_CANVAS_MODE_TRUECOLOR);
    chafa_canvas_config_set_pixel_mode(p.config, PixelMode(p.graphics));
    chafa_canvas_config_set_preprocessing_enabled(p.config, FALSE);  // the screen's own colours
    if (p.graphics != TerminalGraphics::Symbols) {
        // The setting is global to chafa, and MakeCellCanvases lowers it to 1, so it is raised
        // again here.
        chafa_set_n_threads(-1);  // chafa's own threads
        p.canvas = chafa_canvas_new(p.config);
        // the protocol's own sequences, whatever the environment says
        p.termInfo = chafa_term_db_get_fallback_info(chafa_term_db_get_default());
    } else {
        // Changes the config's geometry to a single cell row; `p.canvas` and `p.termInfo` stay
        // null for block characters.
        MakeCellCanvases(p, p.config);
    }
}

}  // namespace

// An unknown name leaves `graphics` untouched.
bool ParseTerminalGraphics(std::string_view name, TerminalGraphics& graphics) {
    for (const auto& entry : GraphicsNames) {
        if (!SameIgnoringCase(name, entry.name)) continue;
        graphics = entry.graphics;
        return true;
    }
    return false;
}

const char* TerminalGraphicsName(TerminalGraphics graphics) {
    for (const auto& entry : GraphicsNames)
        if (entry.graphics == graphics) return entry.name;
    return "symbols";
}

void TakeTerminalAnswers(std::string& input, TerminalAnswers& answers) {
    size_t at = 0;
    while ((at = input.find('\x1b', at)) != std::string::npos) {
        if (input.compare(at, 3, "\x1b_G") == 0) {  // kitty: ESC _ G i=31;OK ESC \ .
            const size_t end = FindTerminator(input, at + 3);
            // The cut-off answer stays in `input`; the next call scans from the start again, when
            // more bytes have come.
            if (end == std::string::npos) return;
            if (input.compare(at, end - at, "\x1b_Gi=31;OK") == 0) answers.kitty = true;
            // Any kitty answer is removed, the two terminator bytes included, but only OK for
            // image 31 sets the flag. `at` stays put because the following bytes move up to it.
            input.erase(at, end + 2 - at);
            continue;
        }
        if (input.compare(at, 3, "\x1b[?") == 0) {
            bool sixel = false;
            const size_t length = DeviceAttributes(input, at, sixel);
            if (length == 0) return;
            if (length != std::string::npos) {
                answers.sixel = answers.sixel || sixel;
                answers.complete = true;
                input.erase(at, length);
                continue;
            }
        }
        // An escape sequence of a key, such as ESC [ A, stays; stepping past its ESC keeps the
        // search from finding it again.
        ++at;
    }
}

TerminalGraphics DetectTerminalGraphics(const TerminalAnswers& answers, char** envp) {
    // Answers outrank the environment. Once the device attributes are in, a kitty or sixel entry
    // found through the environment no longer counts, since the terminal itself did not confirm
    // it.
    if (answers.kitty) return TerminalGraphics::Kitty;
    if (answers.sixel) return TerminalGraphics::Sixel;
    ChafaTermInfo* info = chafa_term_db_detect(chafa_term_db_get_default(), envp);
    TerminalGraphics graphics = TerminalGraphics::Symbols;
    // iTerm's protocol is known only by name; the others by what the terminal answered
    if (chafa_term_info_have_seq(info, CHAFA_TERM_SEQ_BEGIN_ITERM2_IMAGE))
        graphics = TerminalGraphics::Iterm;
    else if (!answers.complete &&
             chafa_term_info_have_seq(info, CHAFA_TERM_SEQ_BEGIN_KITTY_IMMEDIATE_IMAGE_V1))
        graphics = TerminalGraphics::Kitty;
    else if (!answers.complete && chafa_term_info_have_seq(info, CHAFA_TERM_SEQ_BEGIN_SIXELS))
        graphics = TerminalGraphics::Sixel;
    chafa_term_info_unref(info);
    return graphics;
}

CellBox FitPicture(double aspect, int columns, int rows, int cellWidth, int cellHeight) {
    CellBox box;
    const double width = static_cast<double>(columns) * cellWidth;
    const double height = static_cast<double>(rows) * cellHeight;
    // With 80 × 25 cells of 10 × 20 pixels and aspect 4/3, 800 >= 666.7, so the height limits: 25
    // rows, 67 columns, starting at column 6. With 40 columns, 400 < 666.7, so the width limits:
    // 40 columns, 15 rows, starting at row 5.
    if (width >= aspect * height) {
        box.rows = rows;
        box.columns = static_cast<int>(std::lround(height * aspect / cellWidth));
    } else {
        box.columns = columns;
        box.rows = static_cast<int>(std::lround(width / aspect / cellHeight));
    }
    // A very narrow or very flat picture can round to 0 cells.
    box.columns = box.columns < 1 ? 1 : box.columns > columns ? columns : box.columns;
    box.rows = box.rows < 1 ? 1 : box.rows > rows ? rows : box.rows;
    box.column = (columns - box.columns) / 2;
    box.row = (rows - box.rows) / 2;
    return box;
}

void ConvertPicture(TerminalPicture& p, const ScreenImage& image, std::string& out) {
    // Also keeps the division below from a zero height.
    if (image.width <= 0 || image.height <= 0) return;
    const CellBox box = FitPicture(image.width * image.pixelAspect / image.height, p.columns,
                                   p.rows, p.cellWidth, p.cellHeight);
    // A new resolution of the same shape keeps its box, and so its canvas.
    const bool same = p.valid && box.column == p.box.column && box.row == p.box.row &&
                      box.columns == p.box.columns && box.rows == p.box.rows;
    if (!same) {
        p.box = box;
        // Colours are reset before clearing, because many terminals fill the cleared screen with
        // the current background.
        out += "\x1b[0m\x1b[?25l\x1b[2J";
        if (p.graphics == TerminalGraphics::Kitty) out += "\x1b_Ga=d\x1b\\";  // images of before
        // Otherwise an unchanged image would count as already shown, though the screen was just
        // cleared.
        p.lastRgb.clear();
        if (p.graphics == TerminalGraphics::Off)
            out += "\x1b[HGrafikmodus (KUBOLUX_TERMINAL_GRAPHICS=off)";
        else
            MakeCanvas(p);
        p.valid = true;
    }
    if (p.graphics == TerminalGraphics::Off) return;
    if (p.graphics == TerminalGraphics::Symbols) {
        ConvertCells(p, image, out);
        return;
    }
    // The sizes matter too: 320 × 200 and 200 × 320 hold equally many bytes.
    if (image.width == p.lastWidth && image.height == p.lastHeight && p.lastRgb == image.rgb)
        return;  // nothing new to show
    p.lastRgb = image.rgb;
    p.lastWidth = image.width;
    p.lastHeight = image.height;
    // chafa takes four bytes a pixel faster than three (bench/terminal_picture_bench.cpp)
    const size_t pixels = static_cast<size_t>(image.width) * image.height;
    p.rgba.resize(pixels * 4);
    const uint8_t* from = image.rgb.data();
    uint8_t* to = p.rgba.data();
    for (size_t i = 0; i < pixels; ++i, from += 3, to += 4) {
        to[0] = from[0];
        to[1] = from[1];
        to[2] = from[2];
        to[3] = 0xFF;
    }
    chafa_canvas_draw_all_pixels(p.canvas, CHAFA_PIXEL_RGBA8_UNASSOCIATED, p.rgba.data(),
                                 image.width, image.height, image.width * 4);
    GString* picture = chafa_canvas_print(p.canvas, p.termInfo);
    // The image protocols draw from the cursor, so it goes to the box's corner first.
    AppendCursorMove(out, p.box.row, p.box.column);
    // Removes the previous image, which would otherwise stay beneath the new one.
    if (p.graphics == TerminalGraphics::Kitty) out += "\x1b_Ga=d\x1b\\";
    out.append(picture->str, picture->len);
    g_string_free(picture, TRUE);
}

// May be called repeatedly or before anything was made. TerminalPicture has no destructor that
// does this, so its owner must call it; the buffers and the worker team stay for reuse.
void FreePicture(TerminalPicture& p) {
    if (p.canvas) chafa_canvas_unref(p.canvas);
    for (ChafaCanvas* canvas : p.cellCanvases) chafa_canvas_unref(canvas);
    p.cellCanvases.clear();
    if (p.config) chafa_canvas_config_unref(p.config);
    if (p.termInfo) chafa_term_info_unref(p.termInfo);
    p.canvas = nullptr;
    p.config = nullptr;
    p.termInfo = nullptr;
    p.valid = false;
}
