// terminal_cells.h -- the block characters of terminal_picture.h: chafa's cells, written where
// they changed.
//
// Each cell row is a canvas of its own, converted only when its part of the
// screen changed, on threads kept between pictures (worker_team.h); chafa
// scales that part itself. One symbol: the upper half block in two colours.
#pragma once

#include <string>

#include "platform/host/terminal_picture.h"

// The canvases for p.box, in `config`; p.shown cleared.
void MakeCellCanvases(TerminalPicture& p, ChafaCanvasConfig* config);

// Appends the cells of `image` that differ from what the terminal shows.
void ConvertCells(TerminalPicture& p, const ScreenImage& image, std::string& out);

void AppendCursorMove(std::string& out, int row, int column);
