// messages.cpp -- message output in graphics mode.
#include "dialogs/messages.h"

#include <string>
#include <vector>

#include "dialogs/text/keyboard.h"
#include "dialogs/utilities.h"
#include "graphics/colors.h"
#include "graphics/primitives.h"
#include "graphics/text.h"
#include "platform/machine/interrupts.h"

namespace {

// Prints running text on the graphics screen and pauses when the clip window is full. MsgWriteLn
// and the number variants go through MsgWrite, which settles the start position, paints with
// DrawTextOpaque and moves the current position past the text. With no room left, PromptContinue
// blinks a cursor until a key is queued and consumes it, then MsgWrite clears the window and goes
// on at its top.
int16_t LineHeight() {
    return TextHeight("M");
}

// The first colour below (x, y) that differs from `own`, or the last one read.
Rgb BackgroundUnder(int16_t x, int16_t y, Rgb own) {
    Rgb found;
    GetPixelRGB(x, y, found);
    // The start pixel may belong to older text in the same colour, which would make the bar as
    // dark or bright as the text itself; going down the column gets past it.
    for (int16_t row = y + 1; found == own && row <= MaxY - 1; ++row) GetPixelRGB(x, row, found);
    return found;
}

}  // namespace

void DrawTextOpaque(int16_t x, int16_t y, std::string_view text) {
    if (text.empty()) return;
    Rgb own;
    GetDrawColor(own);
    SetLineWidth(0, 0, 1);
    SetDrawColorNearest(BackgroundUnder(x, y, own));
    FillRectangle(x, y, static_cast<int16_t>(x + TextWidth(text)),
                  static_cast<int16_t>(y + TextHeight(text)));
    SetDrawColorNearest(own);
    DrawText(x, y, text);
}

void MsgWrite(std::string_view text) {
    int16_t x = CurrentX, y = CurrentY;
    int16_t h = LineHeight();
    ClipWindow area;
    GetWindow(area);
    if (x < area.x1) x = area.x1;
    if (x > area.x2) {
        x = area.x1;
        y = static_cast<int16_t>(y + h + h / 4);
    }
    if (y < area.y1) y = area.y1;
    // With h = 16 and area.y2 = 479 the limit is 447, so a line due at 448 brings the prompt
    // first.
    if (y > area.y2 - 2 * h) {  // no room for this line and the prompt below it
        PromptContinue();
        ClearWindow();
        x = area.x1;
        y = area.y1;
    }
    DrawTextOpaque(x, y, text);
    MoveTo(static_cast<int16_t>(x + TextWidth(text)), y);
}

void MsgWriteLn(std::string_view text) {
    ClipWindow area;
    GetWindow(area);
    MsgWrite(text);
    // CurrentY is read after MsgWrite, which may have wrapped or cleared the window. A height of
    // 16 advances 20 pixels, the same step as the wrap in MsgWrite.
    MoveTo(area.x1, static_cast<int16_t>(CurrentY + (5 * LineHeight()) / 4));
}

void MsgWriteNumber(std::string_view prefix, int32_t value, std::string_view suffix) {
    MsgWrite(std::string(prefix) + IntToStr(value) + std::string(suffix));
}

void MsgWriteNumberLn(std::string_view prefix, int32_t value, std::string_view suffix) {
    MsgWriteLn(std::string(prefix) + IntToStr(value) + std::string(suffix));
}

void PromptContinue() {
    uint16_t index = CurrentColorIndex;
    ClipWindow area;
    GetWindow(area);
    int16_t cx = static_cast<int16_t>((area.x1 + area.x2) / 2);
    int16_t y = static_cast<int16_t>(area.y2 - LineHeight());
    int16_t hw = static_cast<int16_t>(TextWidth(ContinuePromptText) / 2);
    DrawTextOpaque(static_cast<int16_t>(cx - hw), y, ContinuePromptText);
    BlinkCursorUntilKey(static_cast<int16_t>(cx + hw), y);
    // The blink loop leaves the key queued; without this read the next reader would receive it.
    WaitForKey();
    SetDrawColorIndex(index);
}

void BlinkCursorUntilKey(int16_t x, int16_t y) {
    int16_t h = LineHeight();
    struct Saved {
        uint16_t index;
        Rgb rgb;
    };
    // the colours under the cursor, as the palette shows them
    std::vector<Saved> under;
    under.reserve(h);
    Rgb own;
    GetDrawColor(own);
    for (int16_t row = 0; row < h; ++row) {
        Rgb pixel;
        GetPixelRGB(x, static_cast<int16_t>(y + row), pixel);
        // Selecting the pixel's colour yields its palette index, which hide() later sets directly
        // without another search.
        SetDrawColorNearest(pixel);
        under.push_back({CurrentColorIndex, CurrentColorRGB});
    }
    SetDrawColorNearest(own);
    uint16_t ownIndex = CurrentColorIndex;
    Rgb ownRgb = CurrentColorRGB;

    auto show = [&] {
        for (int16_t row = 0; row < h; ++row) PutPixel(x, static_cast<int16_t>(y + row));
    };
    auto hide = [&] {
        for (int16_t row = 0; row < h; ++row) {
            CurrentColorIndex = under[row].index;
            CurrentColorRGB = under[row].rgb;
            PutPixel(x, static_cast<int16_t>(y + row));
        }
        CurrentColorIndex = ownIndex;
        CurrentColorRGB = ownRgb;
    };

    bool shown = false;
    int t0 = HundredthsOfDay() % 100;
    while (!KeyPressedHook()) {
        int t = HundredthsOfDay() % 100;
        // Position within a one-second cycle, corrected when the hundredths wrap: t0 = 80 and t =
        // 20 give 40 (visible half), t = 40 gives 60 (hidden half).
        int d = t - t0 + (t < t0 ? 100 : 0);
        if (d <= 49 && !shown) {
            show();
            shown = true;
        } else if (d >= 50 && shown) {
            hide();
            shown = false;
        }
        Registers idle;  // give the processor away between looks
        Interrupt(0x28, idle);
    }
    // The key may arrive during the visible half, and the pixels underneath must come back.
    if (shown) hide();
}

void WaitForKey() {
    // An extended key delivers 0 first and then its scan code, so the loop ends after the second
    // read; an ordinary key ends it at once.
    while (ReadKeyHook() == 0) {
    }
}
