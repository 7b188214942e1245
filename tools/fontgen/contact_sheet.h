// contact_sheet.h -- a PNG of a cell font for looking at it.
//
// The 256 glyphs in a 16 × 16 grid (code = row × 16 + column, grey rules between
// cells), below it sample lines drawn cell against cell, so box lines, blocks and
// shades show whether they join. Every font pixel is a 3 × 3 block.
#pragma once

#include <string>

#include "cell_font.h"

// Writes the sheet; false when the file cannot be written.
bool WriteContactSheet(const std::string& path, const CellFont& font);
