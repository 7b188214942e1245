// terminal_picture.h -- graphics-mode pictures for a terminal: block characters or an image
// protocol.
//
// The `terminal` display backend (display_terminal.cpp) shows a graphics mode
// through these functions; none of them touches the terminal itself.
//
//   - How: TerminalGraphics, chosen by KUBOLUX_TERMINAL_GRAPHICS (kitty,
//     iterm, sixel, symbols, off) or else detected: the kitty graphics query
//     and the primary device attributes (TerminalQuery) are sent once, the
//     answers taken out of the input (TakeTerminalAnswers); kitty's answer
//     means kitty, attribute 4 in the device attributes means sixel; without
//     them the terminal's environment (TERM, TERM_PROGRAM, ... through chafa's
//     terminal database) decides; otherwise block characters.
//   - Where: FitPicture places the picture in the terminal's cells, as large
//     as fits, with the mode's shape on the monitor, centred.
//   - What: ConvertPicture turns the screen into escape sequences through
//     chafa. Block characters (terminal_cells.h) are written cell by cell,
//     only the cells that differ from what the terminal shows (24-bit colours,
//     or the 256-colour palette); an image protocol sends the whole picture
//     again when it changed. The same picture twice appends nothing.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host/worker_team.h"
#include "platform/machine/video.h"

struct ChafaCanvas;
struct ChafaCanvasConfig;
struct ChafaTermInfo;

enum class TerminalGraphics { Symbols, Kitty, Iterm, Sixel, Off };

// The name of KUBOLUX_TERMINAL_GRAPHICS (any case); false for another name.
bool ParseTerminalGraphics(std::string_view name, TerminalGraphics& graphics);
const char* TerminalGraphicsName(TerminalGraphics graphics);

// Asks kitty's graphics support, then the device attributes, which every
// terminal answers: once that answer is in, all answers are.
inline constexpr char TerminalQuery[] = "\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\\x1b[c";

struct TerminalAnswers {
    bool kitty = false;     // kitty's graphics answer came
    bool sixel = false;     // the device attributes name sixel graphics (4)
    bool complete = false;  // the device attributes came: nothing more will
};

// Takes the answers to TerminalQuery out of `input` (the bytes typed and
// answered so far), leaving the keys; an answer cut off at the end stays.
void TakeTerminalAnswers(std::string& input, TerminalAnswers& answers);

// The image protocol the answers or `envp` (null-terminated, as environ)
// name; Symbols when none.
TerminalGraphics DetectTerminalGraphics(const TerminalAnswers& answers, char** envp);

// A rectangle of cells, 0-based.
struct CellBox {
    int column = 0, row = 0, columns = 0, rows = 0;
};

// The largest box of `columns` × `rows` cells (each cellWidth × cellHeight
// pixels) that shows a picture of `aspect` (shown width / height), centred;
// at least one cell.
CellBox FitPicture(double aspect, int columns, int rows, int cellWidth, int cellHeight);

// One terminal's pictures: its kind, size and what it shows.
struct TerminalPicture {
    TerminalGraphics graphics = TerminalGraphics::Symbols;
    bool trueColour = true;                  // 24-bit SGR colours, else the 256-colour palette
    int columns = 80, rows = 25;             // terminal size in cells
    int cellWidth = 10, cellHeight = 20;     // one cell in pixels (the terminal's, or a usual size)
    ChafaCanvasConfig* config = nullptr;     // chafa's canvas for the box below
    ChafaCanvas* canvas = nullptr;           // image protocols
    std::vector<ChafaCanvas*> cellCanvases;  // block characters: one for each cell row
    ChafaTermInfo* termInfo = nullptr;       // sequences of the image protocols
    CellBox box;                             // where the picture stands
    bool valid = false;                      // false: the terminal shows something else
    std::vector<uint8_t> lastRgb;            // the picture as last converted
    int lastWidth = 0, lastHeight = 0;
    std::vector<uint8_t> rgba;  // the picture as chafa takes it (reused)
    // block characters (terminal_cells.cpp), all reused
    std::vector<uint8_t> nextRgb;      // the screen being converted, lastRgb after
    std::vector<uint8_t> changedRows;  // cell rows whose part of the screen changed
    std::unique_ptr<WorkerTeam> team;  // the threads converting them
    struct Cell {
        uint32_t symbol = 0, fg = 0, bg = 0;  // Unicode character, colours as 0xRRGGBB
        bool operator==(const Cell&) const = default;
    };
    std::vector<Cell> shown;      // the box's cells as the terminal shows them
    std::vector<Cell> converted;  // and as chafa converted them (block characters)
};

// Appends to `out` what brings the terminal from what it shows to `image`
// (the screen, pixelAspect as CaptureScreen gives it). After a change of
// size, kind or `valid` = false, the terminal is cleared and drawn anew.
void ConvertPicture(TerminalPicture& picture, const ScreenImage& image, std::string& out);

// Frees chafa's objects; the picture is drawn anew next time.
void FreePicture(TerminalPicture& picture);
