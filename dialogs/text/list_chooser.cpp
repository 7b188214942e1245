// list_chooser.cpp -- the list chooser of the configuration program.
#include "dialogs/text/list_chooser.h"

#include <algorithm>

#include "dialogs/text/keyboard.h"
#include "dialogs/text/text_windows.h"
#include "platform/dos/console.h"
#include "platform/machine/key_codes.h"
#include "platform/machine/memory.h"

namespace {

// Shows a list in the current text window, moves a highlight through it by keystrokes and yields
// the 1-based number of the item where Enter was pressed. ChooseFromList sizes and opens the
// frame, hands the key loop to ListSelect and closes the frame again. The highlight has no drawing
// code of its own: DrawListItem toggles the global TextAttr on each call, so items are drawn in
// pairs through MoveListHighlight, the old one plain and the new one highlighted. A single extra
// draw would swap the two looks from then on.
struct ListLayout {
    uint8_t column0, row0, itemLen, spacing;
    int maxLen, perColumn, count;
    const std::vector<std::string>* items;
    int cur = 1;
};

std::string ItemText(const ListLayout& list, int i) {
    return (*list.items)[i - 1].substr(0, list.itemLen);
}

bool Monochrome() {
    return ReadByte(RealAddress(BiosDataSegment, BiosVideoMode)) == 7;
}

// In mode 7 the toggle comes before the write, otherwise after it. The colour swap keeps three
// bits of the foreground: 1Fh becomes 71h for the highlight, then 17h for plain items.
void DrawListItem(const ListLayout& list, int i) {
    if (Monochrome()) TextAttr ^= 0x0F;
    // Items fill the first column downwards, then the next. With 25 items and spacing 0, perColumn
    // is 13, so item 14 starts the second column, maxLen + 2 cells to the right.
    GotoXY(static_cast<uint8_t>(list.column0 + ((i - 1) / list.perColumn) * (list.maxLen + 2)),
           static_cast<uint8_t>(list.row0 + ((i - 1) % list.perColumn) * (list.spacing + 1)));
    ConsoleWrite(ItemText(list, i));
    if (!Monochrome()) {
        // foreground := old background, background := old foreground's low three bits
        uint8_t foreground = TextAttr & 0x0F, background = (TextAttr >> 4) & 0x07;
        TextAttr = static_cast<uint8_t>(background | ((foreground & 0x07) << 4));
    }
}

void MoveListHighlight(ListLayout& list, int i) {
    DrawListItem(list, list.cur);
    DrawListItem(list, i);
    list.cur = i;
}

int LongestItem(const std::vector<std::string>& items, uint8_t itemLen) {
    std::size_t longest = 0;
    for (const std::string& item : items)
        longest = std::max(longest, std::min<std::size_t>(item.size(), itemLen));
    return static_cast<int>(longest);
}

}  // namespace

uint8_t ListSelect(uint8_t column0, uint8_t row0, uint8_t itemLen, uint8_t spacing, uint8_t initial,
                   const std::vector<std::string>& items) {
    int count = static_cast<int>(items.size());
    uint8_t cursorX = WhereX(), cursorY = WhereY();
    ListLayout list{column0,
                    row0,
                    itemLen,
                    spacing,
                    LongestItem(items, itemLen),
                    count <= 20 ? 20 : (spacing * (count - 1) + count + 1) / 2,
                    count,
                    &items};
    // Each step redraws the previous item plain and the next one highlighted, so the whole list
    // appears. It needs at least one item and an initial within 1..count, since ItemText indexes
    // unchecked.
    for (int i = 1; i <= count; ++i) MoveListHighlight(list, i);
    MoveListHighlight(list, initial);
    HideCursor();
    char key;
    do {
        key = ReadKeyHook();
        if (key == 0) {
            // key stays 0 here, so a scan code can't end the loop by equalling '\r'.
            char scan = ReadKeyHook();
            int next = list.cur;
            if (scan == ScanLeft || scan == ScanUp)
                next = list.cur > 1 ? list.cur - 1 : count;
            else if (scan == ScanRight || scan == ScanDown)
                next = list.cur < count ? list.cur + 1 : 1;
            else if (scan == ScanHome)
                next = 1;
            else if (scan == ScanEnd)
                next = count;
            MoveListHighlight(list, next);
        } else {
            MoveListHighlight(list, list.cur);
        }
    } while (key != '\r');
    GotoXY(cursorX, cursorY);
    ShowCursor();
    return static_cast<uint8_t>(list.cur);
}

uint8_t ChooseFromList(std::string_view title, uint8_t itemLen, uint8_t spacing, uint8_t initial,
                       const std::vector<std::string>& items) {
    int count = static_cast<int>(items.size());
    int maxWidth = LongestItem(items, itemLen);
    // Two columns plus the gap of 2: a longest item of 10 gives 22.
    if (count > 20) maxWidth = (maxWidth + 1) * 2;
    if (static_cast<int>(title.size()) > maxWidth) maxWidth = static_cast<int>(title.size());
    int half = maxWidth / 2;
    int r = count <= 20 ? (count + spacing * (count - 1)) / 2
                        : ((count + spacing * (count - 1) + 1) / 2) / 2;
    WindowSave save;
    OpenTextWindow(static_cast<uint8_t>(ListCentreX - half - 2),
                   static_cast<uint8_t>(ListCentreY - r - 2),
                   static_cast<uint8_t>(ListCentreX + half + 2),
                   static_cast<uint8_t>(ListCentreY + r + 2), title, "", save);
    uint8_t result = ListSelect(2, 2, itemLen, spacing, initial, items);
    CloseTextWindow(save);
    return result;
}
