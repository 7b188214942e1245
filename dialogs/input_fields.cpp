// input_fields.cpp -- the field editor and the number inputs.
#include "dialogs/input_fields.h"

#include <algorithm>
#include <charconv>

#include "dialogs/messages.h"
#include "dialogs/text/keyboard.h"
#include "graphics/colors.h"
#include "graphics/primitives.h"
#include "graphics/text.h"
#include "platform/machine/key_codes.h"

namespace {

// Edits one line of text on the graphics screen and builds the text and number prompts on top of
// that. EditField draws the prompt, takes its keys through ReadKeyHook and changes the caller's
// string in place, so an aborted edit can leave it altered. The number inputs therefore work on a
// temporary string, parse it and ask again until it is valid or Esc ends the field. Colours are
// taken from the current draw colour and the pixel at (x, y), so both must be set before the call.
constexpr char KeyCtrlY = 25;

// The string belongs to the caller. pos stays between 1 and text.size() + 1, so pos - 1 is the
// index of the character at the cursor.
struct Field {
    int16_t y = 0;
    int16_t fx = 0;  // where the text starts
    uint8_t maxLen = 0;
    std::string& text;
    std::size_t pos = 1;  // 1 = before the first character
    Rgb a, b;             // bar and text colours of redraws
};

int16_t WidthOf(std::string_view text, std::size_t count) {
    return TextWidth(text.substr(0, std::min(count, text.size())));
}

// Redraws from the character before the cursor to the end, plus one blank.
void RedrawFrom(Field& f, std::size_t pos) {
    // Starting one character early covers both uses: after an insertion pos has already moved past
    // the new character, and after a deletion the added blank wipes the old end. With "abc" and
    // pos 4, Backspace leaves "ab" and pos 3, so "b" and a blank are drawn from index 1.
    int16_t px = pos <= 2 ? f.fx : static_cast<int16_t>(f.fx + WidthOf(f.text, pos - 2));
    SetDrawColorNearest(f.a);
    PutPixel(px, f.y);
    SetDrawColorNearest(f.b);
    std::size_t from = pos >= 2 ? pos - 2 : 0;
    std::string rest = from < f.text.size() ? f.text.substr(from) : std::string();
    DrawTextOpaque(px, f.y, rest + " ");
}

void ClearField(Field& f) {
    DrawTextOpaque(f.fx, f.y, std::string(f.maxLen, ' '));
    f.text.clear();
    f.pos = 1;
}

// from_chars rejects a leading plus, hence the skip. The whole text must be consumed: "12a" fails,
// yet value has already become 12, so callers may use value only after a true result.
bool ParseLongint(const std::string& t, int32_t& value) {
    if (t.empty()) return false;
    const char* first = t.data();
    if (*first == '+') ++first;
    auto [end, error] = std::from_chars(first, t.data() + t.size(), value);
    return error == std::errc() && end == t.data() + t.size() && first != end;
}

}  // namespace

bool IsFieldCharacter(char ch) {
    char upper = ch >= 'a' && ch <= 'z' ? static_cast<char>(ch - 'a' + 'A') : ch;
    return upper != 0 && FieldCharacters.find(upper) != std::string_view::npos;
}

void EditField(int16_t x, int16_t y, std::string_view prompt, uint8_t maxLen, std::string& text,
               bool& aborted) {
    aborted = false;
    Field f{y, 0, maxLen, text, text.size() + 1, {}, {}};
    GetDrawColor(f.a);
    GetPixelRGB(x, y, f.b);
    DrawTextOpaque(x, y, prompt);
    f.fx = static_cast<int16_t>(x + TextWidth(prompt));
    // the offered text inverted: bar in the text colour, text in the colour below
    PutPixel(f.fx, y);
    SetDrawColorNearest(f.b);
    GetDrawColor(f.b);
    DrawTextOpaque(f.fx, y, text);

    bool first = true;
    char ch;
    do {
        BlinkCursorUntilKey(static_cast<int16_t>(f.fx + WidthOf(text, f.pos - 1)), y);
        ch = ReadKeyHook();
        // The scan code must be fetched right away, or the next round would take it for a typed
        // character.
        char scan = ch == 0 ? ReadKeyHook() : 0;
        // Swapping the colours ends the inverted display, and the redraw leaves the original text
        // colour selected, which a repeated EditField call relies on. Clearing comes before the
        // key is handled, so a typed character lands in an empty field.
        if (first) {
            first = false;
            std::swap(f.a, f.b);
            RedrawFrom(f, 1);
            if ((ch != 0 && ch != CharEnter) || (ch == 0 && scan == ScanDel)) ClearField(f);
        }
        if (ch == CharBackspace || ch == CharCtrlBackspace) {
            ch = 0;
            if (f.pos > 1) {
                text.erase(f.pos - 2, 1);
                --f.pos;
                RedrawFrom(f, f.pos);
            }
        } else if (ch == 0) {
            if (scan == ScanLeft && f.pos > 1)
                --f.pos;
            else if (scan == ScanRight && text.size() >= f.pos)
                ++f.pos;
            else if (scan == ScanHome)
                f.pos = 1;
            else if (scan == ScanEnd)
                f.pos = text.size() + 1;
            else if (scan == ScanDel && f.pos <= text.size()) {
                text.erase(f.pos - 1, 1);
                RedrawFrom(f, f.pos);
            }
        } else if (ch == KeyCtrlY) {
            ClearField(f);
        }
        // Rejected keys become 0 and fall through both the insertion and the loop test. Enter and
        // Esc are accepted but lie below 32, so they end the loop without being inserted.
        if (!IsFieldCharacter(ch)) ch = 0;
        if (static_cast<unsigned char>(ch) >= 32 && maxLen > 0) {
            // With maxLen 6, "123456" and pos 7, typing 7 erases the 6 and gives "123457" with pos
            // 7 again. Further left the character is inserted and the last one drops off.
            if (f.pos > maxLen) {  // full: the typed character replaces the last one
                --f.pos;
                if (text.size() >= maxLen) text.erase(maxLen - 1, 1);
            }
            text.insert(f.pos - 1, 1, ch);
            if (text.size() > maxLen) text.resize(maxLen);
            // an offered text longer than the field was cut: the cursor stays at its end
            f.pos = std::min(f.pos + 1, text.size() + 1);
            RedrawFrom(f, f.pos);
        }
    } while (ch != CharEnter && ch != CharEsc && !(maxLen == 1 && text.size() == 1));
    if (ch == CharEsc) aborted = true;
}

void InputText(std::string_view prompt, uint8_t maxLen, std::string& text, bool& aborted) {
    ClipWindow area;
    GetWindow(area);
    MsgWrite("");
    int16_t y = CurrentY;
    EditField(CurrentX, y, prompt, maxLen, text, aborted);
    MoveTo(area.x1, static_cast<int16_t>(y + (5 * TextHeight("M")) / 4));
}

void InputLongint(std::string_view prompt, int32_t& value, bool& aborted) {
    int16_t x = CurrentX, y = CurrentY;
    std::string label = std::string(prompt) + ": ";
    // Parsing goes into a separate variable because a failed parse may still write to it; each
    // retry offers the unchanged value.
    int32_t entered = value;
    bool valid = false;
    do {
        std::string t = std::to_string(value);
        EditField(x, y, label, 6, t, aborted);
        valid = ParseLongint(t, entered);
    } while (!valid && !aborted);
    if (aborted)
        DrawTextOpaque(x, y, std::string(prompt) + ": Abbr. ");
    else
        value = entered;
    MoveTo(x, static_cast<int16_t>(y + (5 * TextHeight("M")) / 4));
}

void InputInteger(std::string_view prompt, int16_t& value, bool& aborted) {
    int32_t wide = value;
    InputLongint(prompt, wide, aborted);
    value = static_cast<int16_t>(wide);
}

void InputWord(std::string_view prompt, uint16_t& value, bool& aborted) {
    int32_t wide = value;
    InputLongint(prompt, wide, aborted);
    value = static_cast<uint16_t>(wide);
}
