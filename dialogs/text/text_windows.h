// text_windows.h -- framed text-mode windows, message boxes and the cursor.
//
// A window is laid over the text screen: the cells under it are saved, it is
// cleared in WindowForeground on WindowBackground, framed with double lines
// and titles, and the console window narrowed to its inside. CloseTextWindow
// puts back cells, cursor, colours and the previous console window. Windows
// nest; close them innermost first, each with its own WindowSave.
#pragma once

#include <cstdint>
#include <string_view>

extern uint8_t WindowForeground;  // colour of new windows' text (15 at start)
extern uint8_t WindowBackground;  // their background (1 at start)

struct WindowSave {
    uint8_t cursorX = 0, cursorY = 0;  // cursor before opening, relative to the previous window
    uint8_t attribute = 0;             // text attribute before opening
    uint16_t windowMin = 0;            // previous window, 0-based: column low byte, row high byte
    uint16_t windowMax = 0;
    uint8_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;  // requested corners, 1-based, frame included
    uint8_t* cells = nullptr;                // saved cells, width × height × 2 bytes
    uint16_t screenSegment = 0;              // text screen memory (B800h, B000h in mode 7)
    uint16_t screenOffset = 0;               // byte offset of the window's top-left cell
};

extern uint16_t SavedCursorShape;  // BIOS cursor shape put back by ShowCursor and at exit

void OpenTextWindow(uint8_t x1, uint8_t y1, uint8_t x2, uint8_t y2, std::string_view topTitle,
                    std::string_view bottomTitle, WindowSave& save);
void OpenCenteredWindow(uint8_t width, uint8_t height, std::string_view topTitle,
                        std::string_view bottomTitle, WindowSave& save);
void CloseTextWindow(WindowSave save);
// The frame in coordinates of the current console window; the bottom-right
// corner goes straight into screen memory at the cell recorded in save.
void DrawFrame(uint8_t x1, uint8_t y1, uint8_t x2, uint8_t y2, std::string_view topTitle,
               std::string_view bottomTitle, const WindowSave& save);

// One-line box on rows 11-13; with answer 'N', 'J' or 'Y' a yes/no question
// with that default (result: the answer), else waits for any key (true).
// The text is cut to 75 characters (68 with the question) to fit the screen.
bool MessageBox(std::string_view text, char answer);
void ShowMessage(std::string_view text);
// Writes question + " (j/n)?" and reads J, Y or N (Enter: the default).
bool AskYesNo(std::string_view question, char defaultAnswer);

void HideCursor();
void ShowCursor();
// BIOS video mode and its text screen segment (B000h for mode 7, else B800h).
void GetVideoSegment(uint8_t& mode, uint16_t& segment);

// Start-up: reads the cursor shape and links the exit handler that restores it.
void TextWindowsInit();
