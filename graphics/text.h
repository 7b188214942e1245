// text.h -- text in graphics mode from the five built-in bitmap fonts.
//
// Fonts (code page 437, 256 glyphs each): 10 = 6 × 8, 0 = 8 × 8, 8 = 8 × 14,
// 9 = 8 × 16, 12 = 12 × 20. Each set glyph bit becomes a size × size block drawn
// with PutPixel in the current colour (clipped to Window); clear bits leave
// the screen as it is. Direction 0 runs left to right, 1 bottom to top (glyphs
// turned a quarter turn counter-clockwise).
//
// Alignment to the given point: horizontal 0 = text starts there, 1 = centred,
// 2 = ends there; vertical 2 = top at the point, 1 = centred, 0 = bottom just
// above it. A size of 0 (the user scale, which nothing sets) is drawn as 1.
#pragma once

#include <cstdint>
#include <string_view>

struct TextSettings {
    uint16_t font = 0;             // 0, 8, 9, 10 or 12
    uint16_t direction = 0;        // 0 = left to right, 1 = bottom to top
    uint16_t size = 1;             // scale factor; 0 = user scale (drawn as 1)
    uint16_t horizontalAlign = 0;  // 0, 1 or 2
    uint16_t verticalAlign = 2;    // 0, 1 or 2
};

// Font 8, 9, 10 or 12 selects that font, any other number font 0. direction is
// stored only when 0 or 1; size always.
void SelectFont(uint16_t font, uint16_t direction, uint16_t size);
// Each value is stored only when it is 0, 1 or 2.
void SetTextAlign(uint16_t horizontal, uint16_t vertical);
void GetTextSettings(TextSettings& settings);

// length × charWidth × size, whatever the direction.
int16_t TextWidth(std::string_view s);
// charHeight × size, whatever the text and direction.
int16_t TextHeight(std::string_view s);
// Draws s (code page 437) aligned to (x, y). The current position is unchanged.
void DrawText(int16_t x, int16_t y, std::string_view s);
// Draws s in white, centred on the screen, with font 0, and beeps; the text
// settings and colour are restored afterwards. Clipped by the window.
void ShowGraphicsMessage(std::string_view s);

// The default font for the resolution (MaxX, MaxY), direction 0, size 1:
// font 10 below 512 pixels width, else font 0 below 300 lines, font 12 from
// 700 lines, font 8 between. Called by EnterGraphicsMode.
void SelectDefaultFont();
