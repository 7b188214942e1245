// file_picker.cpp -- the picker window: passes over directories, keys, GoTo, titles, help.
#include "dialogs/file_picker.h"

#include "dialogs/directory_listing.h"
#include "dialogs/file_entries.h"
#include "dialogs/mark_list.h"
#include "dialogs/text/keyboard.h"
#include "dialogs/utilities.h"
#include "platform/dos/console.h"
#include "platform/dos/cp437.h"
#include "platform/dos/dos.h"
#include "platform/host/system.h"
#include "platform/machine/interrupts.h"
#include "platform/machine/memory.h"

// Lets the user pick a file, directory or drive in a text window: SelectFile opens it and repeats
// Pass until the run ends. A pass parses the pattern, changes into the directory, fills and sorts
// Entries, shows them and handles keys; a directory or drive entered becomes the next pattern. The
// key routines answer through LastSelection and p.cur, which must name the same entry: a path is a
// choice, "" ends without one, " " repeats the pass. Window, exit handler and entry list exist
// once, so a key handler must not start a second run.
std::string LastSelection;
WindowSave PickerSave;
uint32_t PickerRowsDrawn = 0;

namespace {

constexpr uint8_t PickerForeground = 7, PickerBackground = 0;
constexpr uint8_t NormalAttr = PickerForeground | PickerBackground << 4;
constexpr uint8_t HighlightAttr = PickerBackground | PickerForeground << 4;
constexpr uint8_t MarkedColour = 15;
constexpr int LineColumns = 34;
constexpr int32_t DayHundredths = 8640000;
constexpr int32_t ScrollDelay = 300, ScrollStep = 40;  // hundredths of a second
constexpr char FrameHorizontal = '\xCD';
constexpr uint8_t KeyEnter = 13, KeyEsc = 27;

struct Title {
    std::string text;  // the directory or the masks, with three blanks when it scrolls
    bool scrolls = false;
    std::size_t shown = 0;  // characters shown at most
};

// One run of the picker.
struct Picker {
    std::string fileSpec, dir;
    FileMasks masks;
    int maskCount = 1;
    bool multiSelect = false, withHidden = false;
    char sortKey = 'N';
    uint8_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    int rows = 0;     // list rows L
    // cur counts from 0 over all entries, row from 1 within the window; the two must change
    // together. Entry 12 on row 5 means that entry 8 is on row 1.
    int32_t cur = 0;  // highlighted entry
    int row = 1;      // its list row, 1..rows
    PickerKeyHandler keyHandler = nullptr;
    uint8_t callerForeground = 15, callerBackground = 1;
    Title top, bottom;
};

ExitHandler previousExit = nullptr;
WindowSave HelpSave;
bool helpOpen = false;

// Runs as ExitProc when the program ends while the picker is open. The windows are closed in the
// reverse order of opening, the help box first; then the mark list is deleted and ExitProc goes
// back to the handler that was set before.
void PickerAbort() {
    if (helpOpen) CloseTextWindow(HelpSave);
    helpOpen = false;
    CloseTextWindow(PickerSave);
    if (MarkedCount > 0) DeleteMarkList();
    WriteStdoutLn("Programm wurde vom Benutzer abgebrochen.");
    ExitProc = previousExit;
}

// --- cells of the picker window, written straight into the screen memory ---

uint32_t CellAddress(int column, int row) {  // 1-based screen coordinates
    // Two bytes a cell and 80 cells a row: column 3, row 2 lies at (2 + 80) × 2 = 164.
    return RealAddress(PickerSave.screenSegment,
                       static_cast<uint16_t>(((column - 1) + (row - 1) * 80) * 2));
}

void PutCells(int column, int row, std::string_view text, uint8_t attr) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const uint32_t at = CellAddress(column + static_cast<int>(i), row);
        WriteByte(at, static_cast<uint8_t>(text[i]));
        WriteByte(at + 1, attr);
    }
}

int InsideWidth(const Picker& p) {
    return p.x2 - p.x1 - 1;
}

void ClearListRows(const Picker& p) {
    for (int r = 1; r <= p.rows; ++r)
        PutCells(p.x1 + 1, p.y1 + r, std::string(InsideWidth(p), ' '), NormalAttr);
}

// Moves the list rows up (shift > 0) or down by |shift| rows; the rows
// left behind are blank.
void ScrollListRows(const Picker& p, int shift) {
    const uint32_t bytes = static_cast<uint32_t>(InsideWidth(p)) * 2;
    // The copying order makes sure that each row is read before it is overwritten: from the top
    // when the list moves up, from the bottom when it moves down.
    if (shift > 0)
        for (int r = 1; r + shift <= p.rows; ++r)
            MoveMemory(CellAddress(p.x1 + 1, p.y1 + r + shift), CellAddress(p.x1 + 1, p.y1 + r),
                       bytes);
    else
        for (int r = p.rows; r + shift >= 1; --r)
            MoveMemory(CellAddress(p.x1 + 1, p.y1 + r + shift), CellAddress(p.x1 + 1, p.y1 + r),
                       bytes);
    // With 10 rows, shift 3 blanks rows 8 to 10 and shift -2 blanks rows 1 and 2.
    const int first = shift > 0 ? p.rows - shift + 1 : 1, last = shift > 0 ? p.rows : -shift;
    for (int r = first; r <= last; ++r)
        PutCells(p.x1 + 1, p.y1 + r, std::string(InsideWidth(p), ' '), NormalAttr);
}

void DrawRow(const Picker& p, int32_t index, int row, bool highlight) {
    const FileEntry* entry = Entries.slots[index];
    std::string line = FormatEntryLine(entry);
    line.resize(LineColumns, ' ');
    uint8_t attr = highlight ? HighlightAttr : NormalAttr;
    // The mark changes only the text colour, so a marked row still shows whether it is
    // highlighted: 07h becomes 0Fh, 70h becomes 7Fh.
    if (EntryAttributes(entry) & EntryMarked)
        attr = static_cast<uint8_t>((attr & 0xF0) | MarkedColour);
    PutCells(p.x1 + 1, p.y1 + row, line, attr);
    ++PickerRowsDrawn;
}

// --- titles ---

Title MakeTitle(const std::string& text, std::size_t scrollsAbove, std::size_t shown) {
    Title title{text, text.size() > scrollsAbove, shown};
    // The blanks part the end of the text from its beginning once Rotate runs it in a circle.
    if (title.scrolls) title.text += "   ";
    return title;
}

void DrawTitleLine(const Picker& p, int y, const Title& title) {
    std::string text;
    if (!title.text.empty()) text.assign(1, ' ').append(title.text, 0, title.shown).append(1, ' ');
    // For x1 = 1 and x2 = 36 the line has 34 columns; "*.*" with its two blanks takes 5, so (35 -
    // 5) / 2 = 15 frame characters go before it and 14 after.
    const int before = (p.x2 - p.x1 - static_cast<int>(text.size())) / 2;
    std::string line(before, FrameHorizontal);
    line += text;
    line.resize(InsideWidth(p), FrameHorizontal);
    PutCells(p.x1 + 1, y, line, NormalAttr);
}

void DrawTitles(const Picker& p) {
    DrawTitleLine(p, p.y1, p.top);
    DrawTitleLine(p, p.y2, p.bottom);
}

std::string JoinedMasks(const Picker& p) {
    std::string text = p.masks[0];
    for (int i = 1; i < p.maskCount; ++i) text.append(",").append(p.masks[i]);
    return text;
}

void SetTitles(Picker& p) {
    const std::size_t w = static_cast<std::size_t>(InsideWidth(p));
    p.top = MakeTitle(DosShownName(p.dir), w, w - 2);
    p.bottom = MakeTitle(JoinedMasks(p), w - 2, w - 4);
    DrawTitles(p);
}

void Rotate(Title& title) {
    if (title.scrolls) title.text = title.text.substr(1) + title.text[0];
}

// Waits for a key; long titles scroll from ScrollDelay after `start` on.
void WaitForKey(Picker& p, int32_t start, int32_t& nextScroll) {
    while (!KbdKeyPressed()) {
        // The clock starts again at midnight, which the remainder evens out: start 8639900 and now
        // 200 give -8639700, then 300 hundredths.
        const int32_t elapsed =
            ((HundredthsOfDay() - start) % DayHundredths + DayHundredths) % DayHundredths;
        if ((p.top.scrolls || p.bottom.scrolls) && elapsed >= nextScroll) {
            Rotate(p.top);
            Rotate(p.bottom);
            DrawTitles(p);
            nextScroll = elapsed + ScrollStep;
        }
        Registers idle;
        // Interrupt 28h is the DOS idle call, which gives resident programs a turn while the
        // picker waits.
        Interrupt(0x28, idle);
    }
}

// --- moving the highlight ---

int32_t PageTop(const Picker& p) {
    return p.cur - p.row + 1;
}

// Moves the highlight to `target`, writing only the rows that change.
void GoTo(Picker& p, int32_t target) {
    // The clamp needs at least one entry; Pass ends on an empty list before it gets here.
    target = MaxLong(0, MinLong(target, Entries.count - 1));
    const int32_t top = PageTop(p);
    if (target >= top && target < top + p.rows) {
        DrawRow(p, p.cur, p.row, false);
        p.row += target - p.cur;
        p.cur = target;
        DrawRow(p, target, p.row, true);
        return;
    }
    // A target below the page lands on the last row, one above it on the first. With 10 rows from
    // entry 0, target 12 gives newTop 3 and shift 3, so rows 8 to 10 are drawn with entries 10 to
    // 12.
    const int32_t newTop = target > p.cur ? target - p.rows + 1 : target;
    const int32_t shift = newTop - top;
    // the rows that come into sight, the target's last (in the highlight)
    int firstRow = 1, lastRow = p.rows;
    if (shift >= p.rows || -shift >= p.rows) {
        ClearListRows(p);
    } else {
        // The highlight is taken off before scrolling, or it would be copied along with its row.
        DrawRow(p, p.cur, p.row, false);
        ScrollListRows(p, shift);
        firstRow = shift > 0 ? p.rows - shift + 1 : 1;
        lastRow = shift > 0 ? p.rows : -shift;
    }
    for (int r = firstRow; r <= lastRow; ++r)
        if (newTop + r - 1 < Entries.count && newTop + r - 1 != target)
            DrawRow(p, newTop + r - 1, r, false);
    p.cur = target;
    p.row = target - newTop + 1;
    DrawRow(p, target, p.row, true);
}

// First display: the page up to entry E, then the highlight after RememberedIndex.
void FirstDisplay(Picker& p) {
    const int32_t last = Entries.count - 1;
    // The page ends at the remembered entry, but is at least the first full page. With 6 rows and
    // 21 entries, RememberedIndex 9 shows entries 4 to 9 and the step to 10 scrolls by one; -1
    // shows 0 to 5 and highlights 0.
    const int32_t end = MaxLong(MinLong(RememberedIndex, last), MinLong(p.rows - 1, last));
    const int32_t top = end >= p.rows ? end - p.rows + 1 : 0;
    for (int32_t i = top; i <= end; ++i) DrawRow(p, i, i - top + 1, false);
    p.cur = end;
    p.row = end - top + 1;
    GotoXY(1, 1);
    GoTo(p, MinLong(RememberedIndex + 1, last));
}

// Moves to the last row of the page or, from there, a whole page on. With 10 rows, entry 0 on row
// 1 leads to 9, and entry 9 on row 10 leads to 19, which shows 10 to 19. PageUp mirrors this.
void PageDown(Picker& p) {
    const int32_t last = Entries.count - 1;
    if (p.cur >= last) return;
    int32_t t = MinLong(last, p.cur + p.rows - 1);
    if (p.row == p.rows && t < last) ++t;
    GoTo(p, t);
}

void PageUp(Picker& p) {
    if (p.cur <= 0) return;
    int32_t t = MaxLong(0, p.cur - (p.rows - 1));
    if (p.row == 1 && t > 0) --t;
    GoTo(p, t);
}

// The first character as shown (and sorted): '?' for kept host bytes.
uint8_t FirstCharacter(int32_t index) {
    const std::string_view name = EntryName(Entries.slots[index]);
    if (name.empty()) return 0;
    return name[0] == HostByteMark ? '?' : DosUpCase(static_cast<uint8_t>(name[0]));
}

// The first entry at or after `key` in a run sorted by name.
void JumpToLetter(Picker& p, uint8_t key) {
    if (Entries.count <= Entries.driveCount) return;
    // Going back past the entries at or above the key and then forward finds the first of several
    // equals: in A, C, C, M, key C pressed on M goes back to A, then on to the first C. Drives are
    // left out; when no entry reaches the key, the last one is taken.
    int32_t i = MaxLong(p.cur, Entries.driveCount);
    while (FirstCharacter(i) >= key && i > Entries.driveCount) --i;
    while (FirstCharacter(i) < key && i < Entries.count - 1) ++i;
    GoTo(p, i);
}

// --- the help box ---

void ShowHelp(Picker& p) {
    WindowForeground = p.callerForeground;
    WindowBackground = p.callerBackground;
    OpenCenteredWindow(38, p.multiSelect ? 12 : 9, " Auswahlhilfe ", "", HelpSave);
    helpOpen = true;
    // one column wider, so that a line of 36 characters does not wrap
    ConsoleWindow(HelpSave.x1 + 1, HelpSave.y1 + 1, HelpSave.x2, HelpSave.y2 - 1);
    static constexpr std::string_view Lines[] = {
        "Markierung bewegen mit Cursortasten,"_cp437, "Bild↑, Bild↓, Pos1, Ende oder"_cp437,
        "Anfangsbuchstaben eines Dateinamens."_cp437, "Eine Verzeichnisebene höher mit [-],"_cp437,
        "Laufw. wechseln mit [Strg]-A/B/C..."_cp437,  ""_cp437,
        "[◄─┘]: Auswahl o.k.  [Esc]: Abbruch"_cp437,  ""_cp437,
        "Mit der Leertaste lassen sich auch"_cp437,   "mehrere Dateien selektieren."_cp437,
    };
    const int count = p.multiSelect ? 10 : 7;
    for (int i = 0; i < count; ++i) {
        GotoXY(1, static_cast<uint8_t>(i + 1));
        ConsoleWrite(Lines[i]);
    }
    // An extended key comes as 0 and a second byte. Both are taken here, so that the second does
    // not reach KeyLoop as a key of its own.
    if (KbdReadKey() == 0) KbdReadKey();
    CloseTextWindow(HelpSave);
    helpOpen = false;
    WindowForeground = PickerForeground;
    WindowBackground = PickerBackground;
}

// --- keys ---

// "@" followed by the list file's path.
std::string MarkListResult() {
    return std::string(1, '@').append(MarkListFile);
}

bool IsDrive(int32_t index) {
    return index < Entries.driveCount;
}
bool IsContainer(int32_t index) {
    return (EntryAttributes(Entries.slots[index]) & (AttrVolume | AttrDirectory)) != 0;
}

// A drive name is complete by itself. p.dir ends in '/' or is empty, and then the name is relative
// to the current directory.
std::string EntryPath(const Picker& p, int32_t index) {
    const std::string name(EntryName(Entries.slots[index]));
    return IsDrive(index) ? name : p.dir + name;
}

// Passes a key the picker does not use to the caller's handler. Whatever the handler leaves in key
// is replaced by Enter, which ends KeyLoop, and the blank selection makes Pass read the directory
// again, with any change the handler made. RememberedIndex is cur - 1 because FirstDisplay
// highlights the entry after it.
void RunKeyHandler(Picker& p, char& key) {
    const std::string name = MarkedCount > 0 ? MarkListResult() : EntryPath(p, p.cur);
    ShowCursor();
    WindowForeground = p.callerForeground;
    WindowBackground = p.callerBackground;
    p.keyHandler(name, key);
    WindowForeground = PickerForeground;
    WindowBackground = PickerBackground;
    RememberedIndex = static_cast<int16_t>(p.cur - 1);
    HideCursor();
    LastSelection.assign(1, ' ');  // a blank: the pass is repeated
    ForgetMarks();
    key = KeyEnter;
}

void ExtendedKey(Picker& p, char& key) {
    switch (static_cast<uint8_t>(key)) {
        case 0x50:
        case 0x4D:
            GoTo(p, MinLong(p.cur + 1, Entries.count - 1));
            break;
        case 0x48:
        case 0x4B:
            GoTo(p, MaxLong(p.cur - 1, 0));
            break;
        case 0x51:
            PageDown(p);
            break;
        case 0x49:
            PageUp(p);
            break;
        case 0x4F:
            GoTo(p, Entries.count - 1);
            break;
        case 0x47:
            GoTo(p, 0);
            break;
        case 0x3B:
            ShowHelp(p);
            break;
        default:
            RunKeyHandler(p, key);
            break;
    }
}

void CharacterKey(Picker& p, char& key) {
    const uint8_t c = static_cast<uint8_t>(key);
    if (c == '-') {
        for (int32_t i = Entries.driveCount; i < Entries.driveCount + Entries.dirCount; ++i)
            if (EntryName(Entries.slots[i]) == "..") {
                // Pass looks at p.cur to tell a directory from a file, so cur has to move to the
                // entry that LastSelection names.
                p.cur = i;
                LastSelection = p.dir + "..";
                key = KeyEnter;
                return;
            }
    } else if (c >= 1 && c <= 26 && c != KeyEnter) {
        // Ctrl-C is 3, and 'C' & 1Fh is 3 as well. Ctrl-M has the same code as Enter and is
        // treated as Enter.
        for (int32_t i = 0; i < Entries.driveCount; ++i)
            if ((EntryName(Entries.slots[i])[0] & 0x1F) == c) {
                p.cur = i;
                LastSelection = std::string(EntryName(Entries.slots[i]));
                key = KeyEnter;
                return;
            }
    } else if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z')) {
        JumpToLetter(p, c);
    } else if (c == KeyEnter) {
        LastSelection = EntryPath(p, p.cur);
    } else if (c == ' ') {
        if (IsContainer(p.cur)) return;
        if (!p.multiSelect) {
            LastSelection = EntryPath(p, p.cur);
            key = KeyEnter;
            return;
        }
        ToggleMark(p.dir, Entries.slots[p.cur]);
        // GoTo draws the old row again and so brings up its new mark; on the last entry nothing
        // moves, and the row is redrawn in place.
        if (p.cur < Entries.count - 1)
            GoTo(p, p.cur + 1);
        else
            DrawRow(p, p.cur, p.row, true);
    } else if (c == KeyEsc) {
        LastSelection.clear();
    } else {
        RunKeyHandler(p, key);
    }
}

void KeyLoop(Picker& p) {
    HideCursor();
    const int32_t start = HundredthsOfDay();
    int32_t nextScroll = ScrollDelay;
    char key = 0;
    do {
        WaitForKey(p, start, nextScroll);
        KbdDropTypeAhead();
        key = KbdReadKey();
        if (key >= 'a' && key <= 'z') key = static_cast<char>(key - 'a' + 'A');
        if (key == 0) {
            // The second byte stays in key, where 13 or 27 would end the loop. ExtendedKey has no
            // case for either, and what it gives to the handler comes back as Enter.
            key = KbdReadKey();
            ExtendedKey(p, key);
        } else {
            CharacterKey(p, key);
        }
    } while (key != static_cast<char>(KeyEnter) && key != static_cast<char>(KeyEsc));
    ShowCursor();
}

// --- passes ---

bool EndsWithSlashDot(const std::string& path) {
    return path.size() >= 2 && path.compare(path.size() - 2, 2, "/.") == 0;
}

// Enters the chosen directory or drive; the next pass lists the current directory.
void EnterSelection(Picker& p) {
    if (IsDrive(p.cur)) {
        Registers r;
        r.setAh(0x0E);
        // DOS counts drives from 0: "C:" gives 3 - 1 = 2.
        r.setDl(static_cast<uint8_t>((LastSelection[0] & 0x1F) - 1));
        Interrupt(0x21, r);
    } else {
        DosChDir(LastSelection);
    }
    // The place is asked from DOS, not taken from LastSelection, so after a change that failed the
    // next pass lists the directory still current.
    std::string current = DosCurrentDir();
    if (current.empty() || current.back() != '/') current += '/';
    p.fileSpec = current + JoinedMasks(p);
    RememberedIndex = 32767;
}

// One directory shown: false when the run ends (LastSelection holds the choice).
bool Pass(Picker& p, bool& empty) {
    LastSelection.clear();
    ParseFileSpec(p.fileSpec, p.dir, p.masks, p.maskCount);
    std::string target = p.dir;
    if (target.size() > 1 && target.back() == '/') target.pop_back();
    // With dir empty, the rest of the pass reads the current directory.
    if (DosChDir(target) != 0) p.dir.clear();
    // AllocateEntrySlots measures the heap before it frees an old list, so the old entries are
    // given back here to count as free memory.
    FreeEntries();
    SetTitles(p);
    ClearListRows(p);
    GotoXY(1, 1);
    ConsoleWrite("Lese Verzeichnis...");
    GotoXY(1, 1);
    ReadDirectory(p.dir, p.masks, p.maskCount, p.withHidden);
    SortEntries(p.sortKey);
    if (Entries.count == 0) {
        ConsoleWriteLn("Keine passende Datei!");
        empty = true;
        return false;
    }
    FirstDisplay(p);
    KeyLoop(p);
    if (LastSelection == " ") return true;
    if (LastSelection.empty() || !IsContainer(p.cur)) return false;
    EnterSelection(p);
    // Choosing "." in "/data/" gives "/data/.", which ends the run; SelectFile cuts it to "/data",
    // the directory itself.
    return !EndsWithSlashDot(LastSelection);
}

void ClosePicker(const Picker& p) {
    FreeEntries();
    CloseTextWindow(PickerSave);
    WindowForeground = p.callerForeground;
    WindowBackground = p.callerBackground;
    ExitProc = previousExit;
}

}  // namespace

void IgnorePickerKey(const std::string&, char&) {}

void SelectFile(std::string& result, const std::string& fileSpec, bool multiSelect, bool withHidden,
                char sortKey, uint8_t x1, uint8_t y1, uint8_t x2, uint8_t y2,
                PickerKeyHandler keyHandler) {
    uint8_t attrs = 0;
    const bool pattern = fileSpec.find_first_of("*?", DosNameStart(fileSpec)) != std::string::npos;
    if (!fileSpec.empty() && !pattern && DosGetAttr(fileSpec, attrs) == 0 &&
        !(attrs & (AttrDirectory | AttrVolume))) {
        // The name just handed out gives "" on the next call, so a caller that repeats the call
        // until the result is empty gets the file once and stops.
        LastSelection = fileSpec == LastSelection ? std::string() : fileSpec;
        result = LastSelection;
        return;
    }
    StartMarkList();
    // A difference of 35 leaves 34 columns inside the frame, exactly one display line; 7 leaves 6
    // list rows.
    if (x2 - x1 < 35) x2 = static_cast<uint8_t>(x1 + 35);
    if (y2 - y1 < 7) y2 = static_cast<uint8_t>(y1 + 7);
    Picker p;
    p.fileSpec = fileSpec;
    p.multiSelect = multiSelect;
    p.withHidden = withHidden;
    p.sortKey = sortKey;
    p.x1 = x1;
    p.y1 = y1;
    p.x2 = x2;
    p.y2 = y2;
    p.rows = y2 - y1 - 1;
    p.keyHandler = keyHandler ? keyHandler : IgnorePickerKey;
    p.callerForeground = WindowForeground;
    p.callerBackground = WindowBackground;
    WindowForeground = PickerForeground;
    WindowBackground = PickerBackground;
    OpenTextWindow(x1, y1, x2, y2, "", "", PickerSave);
    previousExit = ExitProc;
    // Set only once the window is open, because PickerAbort closes PickerSave without a test.
    ExitProc = PickerAbort;

    bool empty = false;
    while (Pass(p, empty)) {
    }
    if (empty) {
        LastSelection.clear();
        result.clear();
        ClosePicker(p);
        return;
    }
    if (EndsWithSlashDot(LastSelection)) LastSelection.erase(LastSelection.size() - 2);
    RememberedIndex = static_cast<int16_t>(p.cur);
    // Marks take precedence: with any marked, a choice returns the list file instead of the
    // highlighted entry, and Esc deletes the list.
    if (MarkedCount == 0) {
        result = LastSelection;
    } else if (LastSelection.empty()) {
        DeleteMarkList();
        result.clear();
    } else {
        result = MarkListResult();
    }
    ClosePicker(p);
}
