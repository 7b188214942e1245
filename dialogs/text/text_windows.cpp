// text_windows.cpp -- framed windows over the text console.
#include "dialogs/text/text_windows.h"

#include <cctype>
#include <cstring>

#include "platform/dos/console.h"
#include "platform/dos/cp437.h"
#include "platform/host/system.h"
#include "platform/machine/interrupts.h"
#include "platform/machine/memory.h"

// Lays framed windows over the text screen by copying the covered cells to a heap buffer and
// writing them back on closing. OpenTextWindow records the console state in a WindowSave, draws
// the frame in a console window of full size and then narrows that window to the inside;
// CloseTextWindow undoes this from the same record. The message boxes are built on this pair.
// Separately, SavedCursorShape is shared by HideCursor, ShowCursor and the exit handler, which all
// restore or replace the one stored shape.
uint8_t WindowForeground = 15;
uint8_t WindowBackground = 1;
uint16_t SavedCursorShape = 0x0607;

namespace {

ExitHandler previousExit = nullptr;

constexpr char FrameTopLeft = '\xC9', FrameTopRight = '\xBB', FrameBottomLeft = '\xC8';
constexpr char FrameBottomRight = '\xBC', FrameHorizontal = '\xCD', FrameVertical = '\xBA';

void SetCursorShape(uint16_t shape) {
    Registers r;
    r.ax = 0x0100;
    r.cx = shape;
    Interrupt(0x10, r);
}

uint16_t ReadCursorShape() {
    Registers r;
    r.ax = 0x0300;
    r.bx = 0;
    Interrupt(0x10, r);
    return r.cx;
}

bool CursorHandlerLinked = false;  // a second start-up must not chain the handler to itself

// Putting previousExit back lets the rest of the exit chain run, and clearing the flag allows a
// later TextWindowsInit to link the handler again.
void RestoreCursorAtExit() {
    SetCursorShape(SavedCursorShape);
    ExitProc = previousExit;
    CursorHandlerLinked = false;
}

// A screen row is 160 bytes: 80 columns of one character and one attribute byte.
uint32_t CellAddress(const WindowSave& save, int row) {
    return RealAddress(save.screenSegment, save.screenOffset + row * 160);
}

// One of the titles written into a frame line.
void WriteTitle(uint8_t x1, uint8_t x2, uint8_t y, std::string_view title) {
    if (title.empty()) return;
    // For x1 = 1, x2 = 20 and a title of 6 characters this gives column 8, leaving 6 frame cells
    // on either side. The subtraction is unsigned, so the title must already be cut to the inside
    // width, as DrawFrame does.
    GotoXY(static_cast<uint8_t>(x1 + (x2 - x1 - title.size()) / 2 + 1), y);
    ConsoleWrite(title);
}

char ReadConsoleKeyUpper() {
    char key = ConsoleReadKey();
    if (key == 0) key = ConsoleReadKey();
    return static_cast<char>(std::toupper(static_cast<unsigned char>(key)));
}

}  // namespace

void GetVideoSegment(uint8_t& mode, uint16_t& segment) {
    Registers r;
    r.ax = 0x0F00;
    Interrupt(0x10, r);
    mode = r.al();
    segment = mode == 7 ? SelectorB000 : SelectorB800;
}

void DrawFrame(uint8_t x1, uint8_t y1, uint8_t x2, uint8_t y2, std::string_view topTitle,
               std::string_view bottomTitle, const WindowSave& save) {
    int inside = x2 - x1 - 1;
    topTitle = topTitle.substr(0, inside);
    bottomTitle = bottomTitle.substr(0, inside);
    std::string line(inside, FrameHorizontal);
    GotoXY(x1, y1);
    ConsoleWrite(std::string(1, FrameTopLeft) + line + FrameTopRight);
    for (uint8_t y = y1 + 1; y < y2; ++y) {
        GotoXY(x1, y);
        ConsoleWrite(std::string_view(&FrameVertical, 1));
        GotoXY(x2, y);
        ConsoleWrite(std::string_view(&FrameVertical, 1));
    }
    GotoXY(x1, y2);
    ConsoleWrite(std::string(1, FrameBottomLeft) + line);
    // the last cell is stored directly: writing it would scroll the window
    uint32_t corner = RealAddress(save.screenSegment, ((save.x2 - 1) + (save.y2 - 1) * 80) * 2);
    WriteByte(corner, static_cast<uint8_t>(FrameBottomRight));
    WriteTitle(x1, x2, y1, topTitle);
    WriteTitle(x1, x2, y2, bottomTitle);
}

void OpenTextWindow(uint8_t x1, uint8_t y1, uint8_t x2, uint8_t y2, std::string_view topTitle,
                    std::string_view bottomTitle, WindowSave& save) {
    DirectVideo = true;
    CheckSnow = false;
    // All of this has to be read before ConsoleWindow and the colour calls below replace it.
    save.cursorX = WhereX();
    save.cursorY = WhereY();
    save.attribute = TextAttr;
    save.windowMin = WindMin();
    save.windowMax = WindMax();
    save.x1 = x1;
    save.y1 = y1;
    save.x2 = x2;
    save.y2 = y2;
    ConsoleWindow(x1, y1, x2, y2);
    int left = WindMin() & 0xFF, top = WindMin() >> 8;
    int width = (WindMax() & 0xFF) - left + 1, height = (WindMax() >> 8) - top + 1;
    TextColor(WindowForeground);
    TextBackground(WindowBackground);
    uint8_t mode;
    GetVideoSegment(mode, save.screenSegment);
    save.screenOffset = static_cast<uint16_t>((left + top * 80) * 2);
    // The buffer belongs to the WindowSave until CloseTextWindow deletes it. That function takes
    // its argument by value, so the caller's pointer is stale afterwards and each opened window
    // must be closed exactly once.
    save.cells = new uint8_t[width * height * 2];
    // Rows are packed in the buffer but 160 bytes apart on the screen, hence one copy per row.
    // This must precede ClrScr.
    for (int row = 0; row < height; ++row)
        CopyFromMemory(save.cells + row * width * 2, CellAddress(save, row), width * 2);
    ClrScr();
    DrawFrame(1, 1, x2 - x1 + 1, y2 - y1 + 1, topTitle, bottomTitle, save);
    ConsoleWindow(x1 + 1, y1 + 1, x2 - 1, y2 - 1);
    GotoXY(1, 1);
}

void OpenCenteredWindow(uint8_t width, uint8_t height, std::string_view topTitle,
                        std::string_view bottomTitle, WindowSave& save) {
    uint8_t x1 = static_cast<uint8_t>((80 - width) / 2 + 1);
    uint8_t y1 = static_cast<uint8_t>((25 - height) / 2 + 1);
    OpenTextWindow(x1, y1, x1 + width - 1, y1 + height - 1, topTitle, bottomTitle, save);
}

void CloseTextWindow(WindowSave save) {
    int width = save.x2 - save.x1 + 1, height = save.y2 - save.y1 + 1;
    TextAttr = save.attribute;
    // windowMin and windowMax are 0-based, ConsoleWindow takes 1-based corners. The cursor follows
    // only after this, because its saved position is relative to the previous window.
    ConsoleWindow((save.windowMin & 0xFF) + 1, (save.windowMin >> 8) + 1,
                  (save.windowMax & 0xFF) + 1, (save.windowMax >> 8) + 1);
    GotoXY(save.cursorX, save.cursorY);
    for (int row = 0; row < height; ++row)
        CopyToMemory(CellAddress(save, row), save.cells + row * width * 2, width * 2);
    delete[] save.cells;
}

// Enter is replaced by the default, so a default other than J, Y or N would leave Enter without
// effect. Other keys are ignored, and the accepted letter is echoed.
bool AskYesNo(std::string_view question, char defaultAnswer) {
    ConsoleWrite(question);
    ConsoleWrite(" (j/n)?");
    char key;
    do {
        key = ReadConsoleKeyUpper();
        if (key == '\r')
            key = static_cast<char>(std::toupper(static_cast<unsigned char>(defaultAnswer)));
    } while (key != 'N' && key != 'J' && key != 'Y');
    ConsoleWrite(std::string_view(&key, 1));
    return key != 'N';
}

bool MessageBox(std::string_view text, char answer) {
    bool ask = answer == 'N' || answer == 'J' || answer == 'Y';
    text = text.substr(0, ask ? 68 : 75);  // a longer box would not fit the screen
    // The 7 cells are the length of " (j/n)?". At the limit, 68 + 7 = 75 gives x1 = 1 and a right
    // edge of 79.
    int len = static_cast<int>(text.size()) + (ask ? 7 : 0);
    uint8_t x1 = static_cast<uint8_t>(38 - len / 2);
    WindowSave save;
    OpenTextWindow(x1, 11, static_cast<uint8_t>(x1 + len + 3), 13, "", "", save);
    ConsoleWriteLn();
    bool result = true;
    if (ask) {
        std::string question = " ";
        question.append(text);
        result = AskYesNo(question, answer);
    } else {
        ConsoleWrite(" ");
        ConsoleWrite(text);
        // An extended key arrives as two results; the second is taken here so that it doesn't
        // answer the next prompt.
        if (ConsoleReadKey() == 0) ConsoleReadKey();
    }
    CloseTextWindow(save);
    return result;
}

void ShowMessage(std::string_view text) {
    MessageBox(text, ' ');
}

// Must alternate with ShowCursor: a second hide in a row would store the hidden shape as the one
// to restore. Bit 5 of the start line (2000h) turns the cursor off.
void HideCursor() {
    SavedCursorShape = ReadCursorShape();
    SetCursorShape(0x2000);
}

void ShowCursor() {
    SetCursorShape(SavedCursorShape);
}

void TextWindowsInit() {
    SavedCursorShape = ReadCursorShape();
    if (CursorHandlerLinked) return;
    CursorHandlerLinked = true;
    previousExit = ExitProc;
    ExitProc = RestoreCursorAtExit;
}
