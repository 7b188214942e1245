// video.h -- the emulated video card as seen from outside the program.
//
// `KUBOLUX_CARD` chooses the card at start-up (see DESIGN's list of names); the
// card answers the BIOS, VESA and vendor calls, decodes its bank registers into
// a position of the 64 KiB window in its 16 MiB of video memory, and shows its
// mode: text cells with the 8 × 16 font and the 16 text colours, or pixels
// through the attribute registers and the DAC.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// An RGB picture of the screen as it stands (8 bits per component).
struct ScreenImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb;  // width × height × 3, rows top to bottom
    // aspect of one pixel on the monitor (for the window's scaling)
    double pixelAspect = 1.0;
};

// Selects the emulated card by its automation name; false for an unknown name.
// Resets the card: text mode 3, cleared memory, default registers.
bool SelectEmulatedCard(const std::string& name);
std::string EmulatedCardName();

// What the screen shows now: text mode 640 × 400, graphics at the mode's size.
void CaptureScreen(ScreenImage& image);
// A PNG of the image; false (with errno-style failure) when it cannot be written.
bool WritePng(const std::string& path, const ScreenImage& image);
// The screen as a PNG; with KUBOLUX_SCREENSHOT_ASPECT=1 a mode with non-square
// pixels is scaled to the monitor's shape as the window shows it (rows
// repeated or left out, the width kept: 320 × 200 becomes 320 × 240).
bool WriteScreenshot(const std::string& path);
// Scales the image's height to width × its pixel aspect (nearest row); square
// pixels stay as they are.
void ScaleToDisplayAspect(ScreenImage& image);

// For tests and the display: the video memory (16 MiB), the current mode number
// (BIOS or VESA) and whether a graphics mode is shown. Layout of the memory:
// text modes keep character and attribute bytes from offset 0 (page n at
// n × 4096); packed modes (8 to 24 bits) are linear, line y at y × bytes per
// line, the A000h window at the bank's position; planar modes keep plane p of
// byte address a at p × 1 MiB + a.
uint8_t* VideoMemory();
inline constexpr uint32_t VideoMemorySize = 16u << 20;
uint16_t CurrentVideoMode();
bool GraphicsModeShown();

// The 8 × 16 text font: 256 glyphs of 16 rows, bit 7 leftmost (code page 437).
extern const uint8_t TextFont8x16[256 * 16];

// Set by everything that can change what the screen shows: writes to video
// memory, port writes, video BIOS calls; the display backend's own events
// (resize, exposure) set it too. Cleared when a picture is presented.
extern bool ScreenChanged;
