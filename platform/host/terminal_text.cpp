// terminal_text.cpp -- ANSI output of the text screen and decoding of terminal key sequences.
#include "platform/host/terminal_text.h"

#include <array>
#include <cstdio>

#include "platform/dos/cp437.h"
#include "platform/host/host_input.h"

namespace {

// ---- output -----------------------------------------------------------------

struct Glyph {
    char bytes[4];
    uint8_t length;
};

// UTF-8 of each code page 437 byte as the screen shows it (control bytes as their glyphs).
std::array<Glyph, 256> BuildGlyphs() {
    std::array<Glyph, 256> glyphs{};
    for (int b = 0; b < 256; ++b) {
        const char32_t c = Cp437ToUnicode(static_cast<uint8_t>(b), true);
        Glyph& g = glyphs[b];
        if (c < 0x80) {
            g.bytes[0] = static_cast<char>(c);
            g.length = 1;
        } else if (c < 0x800) {
            g.bytes[0] = static_cast<char>(0xC0 | c >> 6);
            g.bytes[1] = static_cast<char>(0x80 | (c & 0x3F));
            g.length = 2;
        } else {
            g.bytes[0] = static_cast<char>(0xE0 | c >> 12);
            g.bytes[1] = static_cast<char>(0x80 | (c >> 6 & 0x3F));
            g.bytes[2] = static_cast<char>(0x80 | (c & 0x3F));
            g.length = 3;
        }
    }
    return glyphs;
}

const std::array<Glyph, 256>& Glyphs() {
    static const std::array<Glyph, 256> glyphs = BuildGlyphs();
    return glyphs;
}

// Text colour index (blue = 1, red = 4) to the ANSI colour number (red = 1, blue = 4).
constexpr int AnsiColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};

void AppendCursorMove(std::string& out, int row, int column) {
    char text[16];
    const int n = std::snprintf(text, sizeof text, "\x1b[%d;%dH", row + 1, column + 1);
    out.append(text, static_cast<size_t>(n));
}

void AppendColours(std::string& out, uint8_t attribute, bool blinkMode) {
    const int foreground = attribute & 0x0F;
    const int background = blinkMode ? (attribute >> 4 & 0x07) : attribute >> 4;
    const bool blink = blinkMode && (attribute & 0x80);
    char text[24];
    const int n = std::snprintf(
        text, sizeof text, "\x1b[0;%d;%d%sm",
        foreground < 8 ? 30 + AnsiColour[foreground] : 90 + AnsiColour[foreground - 8],
        background < 8 ? 40 + AnsiColour[background] : 100 + AnsiColour[background - 8],
        blink ? ";5" : "");
    out.append(text, static_cast<size_t>(n));
}

// ---- input ------------------------------------------------------------------

// Words of a key without a character: plain, with Shift, Alt, Ctrl (0: as plain).
struct SpecialKey {
    uint16_t plain, shift, alt, ctrl;
};

enum KeyIndex {
    KeyUp,
    KeyDown,
    KeyRight,
    KeyLeft,
    KeyHome,
    KeyEnd,
    KeyPgUp,
    KeyPgDn,
    KeyIns,
    KeyDel,
    KeyF1
};

constexpr SpecialKey SpecialKeys[] = {
    {0x4800, 0, 0, 0x8D00},           {0x5000, 0, 0, 0x9100},
    {0x4D00, 0, 0, 0x7400},           {0x4B00, 0, 0, 0x7300},
    {0x4700, 0, 0, 0x7700},           {0x4F00, 0, 0, 0x7500},
    {0x4900, 0, 0, 0x8400},           {0x5100, 0, 0, 0x7600},
    {0x5200, 0, 0, 0x9200},           {0x5300, 0, 0, 0x9300},
    {0x3B00, 0x5400, 0x6800, 0x5E00}, {0x3C00, 0x5500, 0x6900, 0x5F00},
    {0x3D00, 0x5600, 0x6A00, 0x6000}, {0x3E00, 0x5700, 0x6B00, 0x6100},
    {0x3F00, 0x5800, 0x6C00, 0x6200}, {0x4000, 0x5900, 0x6D00, 0x6300},
    {0x4100, 0x5A00, 0x6E00, 0x6400}, {0x4200, 0x5B00, 0x6F00, 0x6500},
    {0x4300, 0x5C00, 0x7000, 0x6600}, {0x4400, 0x5D00, 0x7100, 0x6700},
    {0x8500, 0x8700, 0x8B00, 0x8900}, {0x8600, 0x8800, 0x8C00, 0x8A00},
};

// The xterm modifier parameter: 1 + (1 Shift, 2 Alt, 4 Ctrl); Alt before Ctrl before Shift.
uint16_t SpecialWord(int index, int modifier) {
    const SpecialKey& k = SpecialKeys[index];
    const int bits = modifier > 1 ? modifier - 1 : 0;
    const uint16_t word = (bits & 2) ? k.alt : (bits & 4) ? k.ctrl : (bits & 1) ? k.shift : 0;
    return word ? word : k.plain;
}

// Number of the "CSI n ~" keys: 1/7 Home, 2 Ins, 3 Del, 4/8 End, 5 PgUp, 6 PgDn, 11-24 F1-F12.
int TildeKey(int n) {
    switch (n) {
        case 1:
        case 7:
            return KeyHome;
        case 2:
            return KeyIns;
        case 3:
            return KeyDel;
        case 4:
        case 8:
            return KeyEnd;
        case 5:
            return KeyPgUp;
        case 6:
            return KeyPgDn;
        case 11:
        case 12:
        case 13:
        case 14:
        case 15:
            return KeyF1 + n - 11;
        case 17:
        case 18:
        case 19:
        case 20:
        case 21:
            return KeyF1 + 5 + n - 17;
        case 23:
        case 24:
            return KeyF1 + 10 + n - 23;
        default:
            return -1;
    }
}

// Final byte of a CSI or SS3 sequence: A-D cursor keys, H/F Home/End, P-S F1-F4.
int FinalKey(char final) {
    switch (final) {
        case 'A':
            return KeyUp;
        case 'B':
            return KeyDown;
        case 'C':
            return KeyRight;
        case 'D':
            return KeyLeft;
        case 'H':
            return KeyHome;
        case 'F':
            return KeyEnd;
        case 'P':
        case 'Q':
        case 'R':
        case 'S':
            return KeyF1 + final - 'P';
        default:
            return -1;
    }
}

uint16_t ScanOfCharacter(char c) {
    return CharacterKeyWord(static_cast<uint8_t>(c)) & 0xFF00;
}

void Push(std::vector<TerminalKey>& keys, uint16_t word) {
    keys.push_back({false, word});
}

constexpr size_t LongestSequence = 32;  // longer CSI sequences are thrown away

// A mouse report "ESC [ < code ; column ; row M/m" at bytes[i]: its length, 0
// when cut off.
size_t DecodeMouse(std::string_view bytes, size_t i, std::vector<TerminalKey>& keys) {
    int numbers[3] = {0, 0, 0};
    int count = 0;
    for (size_t j = i + 3; j < bytes.size(); ++j) {
        const char b = bytes[j];
        if (b >= '0' && b <= '9') {
            if (count < 3 && numbers[count] < 10000)
                numbers[count] = numbers[count] * 10 + (b - '0');
        } else if (b == ';') {
            ++count;
        } else if (b >= 0x40 && b <= 0x7E) {
            if ((b == 'M' || b == 'm') && count == 2) {
                TerminalKey key;
                key.isMouse = true;
                key.mouse = {numbers[0], b == 'm', numbers[1], numbers[2]};
                keys.push_back(key);
            }
            return j - i + 1;  // a broken report is dropped whole
        } else {
            return j - i;  // no report: what came before is dropped
        }
        if (j - i >= LongestSequence) return j - i + 1;
    }
    return 0;
}

// An escape sequence at bytes[i] (an ESC). Returns its length, 0 when it is
// cut off (more bytes may follow).
size_t DecodeEscape(std::string_view bytes, size_t i, std::vector<TerminalKey>& keys) {
    const size_t left = bytes.size() - i;
    if (left < 2) return 0;
    const char second = bytes[i + 1];
    if (second == 'O') {  // SS3: application cursor keys, F1-F4
        if (left < 3) return 0;
        if (const int key = FinalKey(bytes[i + 2]); key >= 0) Push(keys, SpecialWord(key, 1));
        return 3;
    }
    if (second == '[') {
        if (left >= 3 && bytes[i + 2] == '<') return DecodeMouse(bytes, i, keys);
        if (left >= 3 && bytes[i + 2] == '[') {  // the Linux console's F1-F5: ESC [ [ A..E
            if (left < 4) return 0;
            const char f = bytes[i + 3];
            if (f >= 'A' && f <= 'E') Push(keys, SpecialWord(KeyF1 + f - 'A', 1));
            return 4;
        }
        // CSI: parameter bytes 30h-3Fh, intermediate bytes 20h-2Fh, final byte 40h-7Eh
        int params[2] = {0, 0};
        int count = 0;
        size_t j = i + 2;
        for (; j < bytes.size(); ++j) {
            const unsigned char b = static_cast<unsigned char>(bytes[j]);
            if (b >= '0' && b <= '9') {
                if (count < 2 && params[count] < 1000)
                    params[count] = params[count] * 10 + (b - '0');
            } else if (b == ';') {
                ++count;
            } else if (b < 0x20 || b > 0x3F) {
                break;
            }
            if (j - i >= LongestSequence) return j - i + 1;
        }
        if (j == bytes.size()) return 0;
        const unsigned char final = static_cast<unsigned char>(bytes[j]);
        if (final < 0x40 || final > 0x7E) return j - i;  // broken: drop what came before
        const int modifier = count >= 1 && params[1] > 0 ? params[1] : 1;
        int key = -1;
        if (final == '~')
            key = TildeKey(params[0]);
        else if (final == 'Z')
            Push(keys, 0x0F00);  // Shift+Tab
        else
            key = FinalKey(static_cast<char>(final));
        if (key >= 0) Push(keys, SpecialWord(key, modifier));
        return j - i + 1;
    }
    const unsigned char b = static_cast<unsigned char>(second);
    if ((b >= 'a' && b <= 'z') ||
        (b >= 'A' && b <= 'Z')) {  // Alt+letter: the letter's key, no character
        Push(keys, ScanOfCharacter(static_cast<char>(b | 0x20)));
        return 2;
    }
    Push(keys, 0x011B);  // Esc; what follows is a key of its own
    return 1;
}

// Keystroke word of a control byte (other than ESC and Ctrl+C).
uint16_t ControlWord(uint8_t b, uint8_t eraseByte) {
    switch (b) {
        case 0x00:
            return 0x0300;  // Ctrl+Space, Ctrl+2
        case 0x08:
            return eraseByte == 0x08 ? 0x0E08 : 0x2308;
        case 0x09:
            return 0x0F09;
        case 0x0D:
            return 0x1C0D;
        case 0x1C:
            return ScanOfCharacter('\\') | b;
        case 0x1D:
            return ScanOfCharacter(']') | b;
        case 0x1E:
            return ScanOfCharacter('6') | b;
        case 0x1F:
            return ScanOfCharacter('-') | b;
        case 0x7F:
            return 0x0E08;
        default:
            return static_cast<uint16_t>(ScanOfCharacter(static_cast<char>('a' + b - 1)) |
                                         b);  // Ctrl+letter
    }
}

// Length of the UTF-8 character starting with `lead`; 0 for a byte that starts none.
size_t Utf8Length(unsigned char lead) {
    if (lead < 0x80) return 1;
    if ((lead & 0xE0) == 0xC0) return 2;
    if ((lead & 0xF0) == 0xE0) return 3;
    if ((lead & 0xF8) == 0xF0) return 4;
    return 0;
}

// The printable character bytes[i..i+length) as its code page 437 key (none
// when code page 437 lacks it or the bytes are no character).
void DecodeCharacter(std::string_view bytes, size_t i, size_t length,
                     std::vector<TerminalKey>& keys) {
    const unsigned char lead = static_cast<unsigned char>(bytes[i]);
    char32_t c = length == 1 ? lead : lead & (0x7F >> length);
    for (size_t k = 1; k < length; ++k) {
        const unsigned char b = static_cast<unsigned char>(bytes[i + k]);
        if ((b & 0xC0) != 0x80) return;
        c = c << 6 | (b & 0x3F);
    }
    const int byte = c < 0x20 ? -1 : cp437_detail::FromCodePoint(c);
    if (byte >= 0x20 && byte != 0x7F) Push(keys, CharacterKeyWord(static_cast<uint8_t>(byte)));
}

}  // namespace

void DrawTextScreen(const uint8_t* cells, bool blinkMode, TextCursor cursor, TerminalScreen& shown,
                    std::string& out) {
    const std::array<Glyph, 256>& glyphs = Glyphs();
    const bool full = !shown.valid || shown.blinkMode != blinkMode;
    if (full) {
        out += "\x1b[0m\x1b[2J";
        shown.attribute = -1;
        shown.cursorRow = shown.cursorColumn = -1;
    }
    const int rows = shown.rows < TextRows ? shown.rows : TextRows;
    const int columns = shown.columns < TextColumns ? shown.columns : TextColumns;
    bool drew = false;
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            const int at = row * TextColumns + column;
            const uint8_t character = cells[at * 2], attribute = cells[at * 2 + 1];
            const uint16_t cell = static_cast<uint16_t>(character | attribute << 8);
            if (!full && shown.cells[at] == cell) continue;
            if (!drew && shown.cursorShown) {
                out += "\x1b[?25l";  // no cursor running along while cells change
                shown.cursorShown = false;
            }
            drew = true;
            if (shown.cursorRow != row || shown.cursorColumn != column)
                AppendCursorMove(out, row, column);
            if (shown.attribute != attribute) {
                AppendColours(out, attribute, blinkMode);
                shown.attribute = attribute;
            }
            out.append(glyphs[character].bytes, glyphs[character].length);
            shown.cells[at] = cell;
            // warning: after the terminal's last column the cursor stays there (no wrap)
            shown.cursorRow = row;
            shown.cursorColumn = column + 1 < shown.columns ? column + 1 : -1;
        }
    }
    shown.valid = true;
    shown.blinkMode = blinkMode;

    const bool wanted = cursor.on && cursor.row >= 0 && cursor.row < rows && cursor.column >= 0 &&
                        cursor.column < columns;
    if (wanted) {
        if (shown.cursorRow != cursor.row || shown.cursorColumn != cursor.column) {
            AppendCursorMove(out, cursor.row, cursor.column);
            shown.cursorRow = cursor.row;
            shown.cursorColumn = cursor.column;
        }
        if (!shown.cursorShown) out += "\x1b[?25h";
    } else if (shown.cursorShown || full) {
        out += "\x1b[?25l";
    }
    shown.cursorShown = wanted;
}

size_t DecodeTerminalInput(std::string_view bytes, bool complete, uint8_t eraseByte,
                           std::vector<TerminalKey>& keys) {
    size_t i = 0;
    while (i < bytes.size()) {
        const unsigned char b = static_cast<unsigned char>(bytes[i]);
        if (b == 0x1B) {
            const size_t used = DecodeEscape(bytes, i, keys);
            if (used > 0) {
                i += used;
                continue;
            }
            if (!complete) break;
            Push(keys, 0x011B);  // nothing followed: the Esc key
            ++i;
        } else if (b == 0x03) {
            keys.push_back({true, 0});
            ++i;
        } else if (b < 0x20 || b == 0x7F) {
            Push(keys, ControlWord(b, eraseByte));
            ++i;
        } else {
            const size_t length = Utf8Length(b);
            if (length == 0) {  // a stray continuation byte
                ++i;
                continue;
            }
            if (i + length > bytes.size()) {
                if (!complete) break;
                i = bytes.size();  // cut off for good
                continue;
            }
            DecodeCharacter(bytes, i, length, keys);
            i += length;
        }
    }
    return i;
}
