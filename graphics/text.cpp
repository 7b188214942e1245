// text.cpp -- bitmap text: font selection, alignment, glyph drawing, messages.
#include "graphics/text.h"

#include <algorithm>

#include "graphics/colors.h"
#include "graphics/font_table.h"
#include "graphics/frame_buffer.h"
#include "graphics/primitives.h"
#include "platform/machine/speaker.h"

namespace {

// Draws strings as square blocks of pixels. DrawText turns the alignment into a start position and
// steps along the string, DrawCharacter walks the rows and bits of a glyph, and PutBlock paints
// each set bit through PutPixel, which clips. Settings and Font are shared by all of these and
// must agree, so a font change has to go through SelectFont, which sets both.
TextSettings Settings;
const BuiltInFont* Font = &FontTable[FontIndex(0)];  // metrics and glyphs of Settings.font

// The user scale (size 0) is drawn as size 1.
int32_t Scale() {
    return std::max<int32_t>(Settings.size, 1);
}

// Puts one size × size block with its top-left corner at (x, y).
void PutBlock(int32_t x, int32_t y, int32_t size) {
    for (int32_t dy = 0; dy < size; ++dy)
        for (int32_t dx = 0; dx < size; ++dx)
            PutPixel(static_cast<int16_t>(x + dx), static_cast<int16_t>(y + dy));
}

void DrawCharacter(int32_t x, int32_t y, uint8_t c) {
    const int32_t size = Scale();
    for (int r = 0; r < Font->charHeight; ++r) {
        const uint16_t row = FontGlyphRow(*Font, c, r);
        int k = 0;
        for (uint16_t bit = Font->leftBitMask; bit != 0; bit >>= 1, ++k) {
            if (!(row & bit)) continue;
            if (Settings.direction == 0)
                PutBlock(x + k * size, y + r * size, size);
            else
                PutBlock(x + r * size, y - k * size, size);  // turned a quarter counter-clockwise
        }
    }
}

}  // namespace

void SelectFont(uint16_t font, uint16_t direction, uint16_t size) {
    // An unknown font falls back to 0, whereas a direction above 1 leaves the previous one in
    // force.
    if (font != 8 && font != 9 && font != 10 && font != 12) font = 0;
    Settings.font = font;
    if (direction <= 1) Settings.direction = direction;
    Settings.size = size;
    Font = &FontTable[FontIndex(font)];
}

void SetTextAlign(uint16_t horizontal, uint16_t vertical) {
    if (horizontal <= 2) Settings.horizontalAlign = horizontal;
    if (vertical <= 2) Settings.verticalAlign = vertical;
}

void GetTextSettings(TextSettings& settings) {
    settings = Settings;
}

int16_t TextWidth(std::string_view s) {
    return static_cast<int16_t>(int32_t(s.size()) * Font->charWidth * Scale());
}

int16_t TextHeight(std::string_view) {
    return static_cast<int16_t>(Font->charHeight * Scale());
}

void DrawText(int16_t x0, int16_t y0, std::string_view s) {
    const int32_t h = Font->charHeight * Scale();
    // Half a character is rounded down before it is multiplied. Five characters 6 wide at size 1
    // give 15, so centring moves by 15 and end alignment by 30.
    const int32_t half = int32_t(s.size()) * (Font->charWidth * Scale() / 2);
    const int32_t advance = Font->charWidth * Scale();
    int32_t x = x0, y = y0;
    if (Settings.direction == 0) {
        // For h = 14, alignments 2, 1 and 0 shift y by 0, -7 and -14.
        y += h * Settings.verticalAlign / 2 - h;
        x -= half * Settings.horizontalAlign;
        if (Settings.horizontalAlign == 1) ++x;
    } else {
        // The text runs upwards here, so its length shifts y downwards and its height shifts x.
        y += half * Settings.horizontalAlign;
        x += h * Settings.verticalAlign / 2 - h;
    }
    SetPlanarFastPath(true);
    for (const char c : s) {
        // positions wrap like the 16-bit coordinates they are
        DrawCharacter(static_cast<int16_t>(x), static_cast<int16_t>(y), static_cast<uint8_t>(c));
        if (Settings.direction == 0)
            x += advance;
        else
            y -= advance;
    }
    SetPlanarFastPath(false);
}

void ShowGraphicsMessage(std::string_view s) {
    const TextSettings savedSettings = Settings;
    const uint16_t savedIndex = CurrentColorIndex;
    const Rgb savedRgb = CurrentColorRGB;
    SelectFont(0, 0, 1);
    SetTextAlign(1, 1);
    SetDrawColor(ColorWhite);
    DrawText(static_cast<int16_t>(MaxX / 2), static_cast<int16_t>(MaxY / 2), s);
    Bell();
    CurrentColorIndex = savedIndex;
    CurrentColorRGB = savedRgb;
    // SelectFont is needed to point Font back at the saved font; the assignment after it brings
    // back the alignment, which SelectFont does not touch.
    SelectFont(savedSettings.font, savedSettings.direction, savedSettings.size);
    Settings = savedSettings;
}

void SelectDefaultFont() {
    uint16_t font = 8;
    // Width is tested first, so a narrow screen gets font 10 whatever its height. 640 × 480
    // reaches none of the branches and keeps 8; 1024 × 768 gets 12.
    if (MaxX < 512)
        font = 10;
    else if (MaxY < 300)
        font = 0;
    else if (MaxY >= 700)
        font = 12;
    SelectFont(font, 0, 1);
}
