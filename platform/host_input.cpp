// host_input.cpp -- key scripts, the typist, and keys and mouse from the host.
#include "platform/host_input.h"

#include <array>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <iterator>

#include "platform/cp437.h"
#include "platform/host_io.h"
#include "platform/interrupts.h"
#include "platform/services.h"
#include "platform/timing.h"
#include "platform/video.h"

namespace {

// ---- character keys --------------------------------------------------------

struct CharKey {
    // A Unicode code point, not a code page 437 byte; BuildScanTable translates it. Letters a to z
    // stand here in lower case only.
    char32_t character;
    uint8_t scan;
};

// The main block of a PC keyboard: both characters of each key.
constexpr CharKey CharKeys[] = {
    {'1', 0x02}, {'!', 0x02}, {'2', 0x03}, {'@', 0x03}, {'3', 0x04}, {'#', 0x04}, {'4', 0x05},
    {'$', 0x05}, {'5', 0x06}, {'%', 0x06}, {'6', 0x07}, {'^', 0x07}, {'7', 0x08}, {'&', 0x08},
    {'8', 0x09}, {'*', 0x09}, {'9', 0x0A}, {'(', 0x0A}, {'0', 0x0B}, {')', 0x0B}, {'-', 0x0C},
    {'_', 0x0C}, {'=', 0x0D}, {'+', 0x0D}, {'q', 0x10}, {'w', 0x11}, {'e', 0x12}, {'r', 0x13},
    {'t', 0x14}, {'y', 0x15}, {'u', 0x16}, {'i', 0x17}, {'o', 0x18}, {'p', 0x19}, {'[', 0x1A},
    {'{', 0x1A}, {']', 0x1B}, {'}', 0x1B}, {'a', 0x1E}, {'s', 0x1F}, {'d', 0x20}, {'f', 0x21},
    {'g', 0x22}, {'h', 0x23}, {'j', 0x24}, {'k', 0x25}, {'l', 0x26}, {';', 0x27}, {':', 0x27},
    {'\'', 0x28}, {'"', 0x28}, {'`', 0x29}, {'~', 0x29}, {'\\', 0x2B}, {'|', 0x2B}, {'z', 0x2C},
    {'x', 0x2D}, {'c', 0x2E}, {'v', 0x2F}, {'b', 0x30}, {'n', 0x31}, {'m', 0x32}, {',', 0x33},
    {'<', 0x33}, {'.', 0x34}, {'>', 0x34}, {'/', 0x35}, {'?', 0x35}, {' ', 0x39},
    // German letters at their keys of the German layout
    {U'ß', 0x0C}, {U'ü', 0x1A}, {U'Ü', 0x1A}, {U'ö', 0x27}, {U'Ö', 0x27}, {U'ä', 0x28},
    {U'Ä', 0x28}, {U'°', 0x29}, {U'µ', 0x32}};

// Scan code for every code page 437 byte (0: no key of its own).
constexpr std::array<uint8_t, 256> BuildScanTable() {
    std::array<uint8_t, 256> table{};
    for (const CharKey& k : CharKeys) {
        int byte = cp437_detail::FromCodePoint(k.character);
        // Characters without a byte in the code page are passed over, and byte 0 keeps scan code
        // 0.
        if (byte > 0) table[byte] = k.scan;
        // Capitals share the key of their small letter: 'q' is 71h, so 51h gets scan code 10h too.
        // The umlauts have entries of their own because this step covers only a to z.
        if (k.character >= 'a' && k.character <= 'z') table[k.character - 32] = k.scan;
    }
    // control characters: the keys that type them
    constexpr uint8_t letters[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17,
                                     0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13,
                                     0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};
    // Bytes 1 to 26 are Ctrl+A to Ctrl+Z, so Ctrl+C, byte 3, gets 2Eh. The assignments below must
    // come after this loop: they replace the letters H, I, J and M at 08h, 09h, 0Ah and 0Dh with
    // the keys that have those codes themselves.
    for (int i = 0; i < 26; ++i) table[i + 1] = letters[i];
    table[0x08] = 0x0E;  // Backspace
    table[0x09] = 0x0F;  // Tab
    table[0x0A] = 0x1C;  // Ctrl+Enter
    table[0x0D] = 0x1C;  // Enter
    table[0x1B] = 0x01;  // Esc
    return table;
}
constexpr std::array<uint8_t, 256> ScanOf = BuildScanTable();

// ---- key names -------------------------------------------------------------

struct NamedKey {
    const char* name;  // lower case
    // Scan code in the high byte, character in the low one: enter is key 1Ch with character 0Dh.
    // Keys that type no character, such as the arrows, have 0 in the low byte.
    uint16_t word;
};

constexpr NamedKey NamedKeys[] = {
    {"esc", 0x011B},  {"enter", 0x1C0D}, {"tab", 0x0F09}, {"backspace", 0x0E08}, {"space", 0x3920},
    {"up", 0x4800},   {"down", 0x5000},  {"left", 0x4B00}, {"right", 0x4D00},    {"home", 0x4700},
    {"end", 0x4F00},  {"pgup", 0x4900},  {"pgdn", 0x5100}, {"ins", 0x5200},      {"del", 0x5300},
    {"f1", 0x3B00},   {"f2", 0x3C00},    {"f3", 0x3D00},   {"f4", 0x3E00},       {"f5", 0x3F00},
    {"f6", 0x4000},   {"f7", 0x4100},    {"f8", 0x4200},   {"f9", 0x4300},       {"f10", 0x4400},
    {"f11", 0x8500},  {"f12", 0x8600}};

// Changes ASCII letters only and keeps the length, so an offset found in the lowered word also
// holds in the original, and UTF-8 bytes stay as they are.
std::string Lower(const std::string& s) {
    std::string out = s;
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

bool StartsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

// Decimal number with an optional sign; false when it is not one or leaves [lo, hi].
bool ParseNumber(const std::string& text, long long lo, long long hi, long long& value) {
    size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    // Twelve digits at most, leading zeros counted, keep the sum below far from the limits of long
    // long. A sign alone or an empty text is no number.
    if (i == text.size() || text.size() - i > 12) return false;
    long long v = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        v = v * 10 + (text[i] - '0');
    }
    value = negative ? -v : v;
    return value >= lo && value <= hi;
}

// One code point of UTF-8 at text[i]; advances i. -1 for a broken sequence.
long DecodeUtf8(const std::string& text, size_t& i) {
    // The caller guarantees i < text.size(). At least this byte is consumed even when the result
    // is -1, so loops over a text always move on.
    unsigned char b = static_cast<unsigned char>(text[i++]);
    if (b < 0x80) return b;
    int extra = (b & 0xE0) == 0xC0 ? 1 : (b & 0xF0) == 0xE0 ? 2 : (b & 0xF8) == 0xF0 ? 3 : -1;
    if (extra < 0) return -1;
    // The mask keeps the payload bits of the lead byte: 1Fh, 0Fh or 07h for one, two or three
    // following bytes. For C3h BCh this gives 3, and the loop makes it 3 * 64 + 3Ch = FCh, the
    // letter ü.
    long c = b & (0x3F >> extra);
    for (int k = 0; k < extra; ++k) {
        // A byte that doesn't continue the sequence is left unread, so the next call starts with
        // it.
        if (i >= text.size() || (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) return -1;
        c = (c << 6) | (static_cast<unsigned char>(text[i++]) & 0x3F);
    }
    return c;
}

// Works in two passes: the first finds the closing quote and resolves the escapes into raw, the
// second turns raw into one key token per character. On success i stands just behind the closing
// quote.
bool ParseText(const std::string& script, size_t& i, std::vector<ScriptToken>& out, std::string& error) {
    size_t start = i++;  // at the opening quote
    std::string raw;
    for (;;) {
        if (i >= script.size()) {
            error = "Tastenskript: Text ohne schließendes Anführungszeichen: " + script.substr(start, 40);
            return false;
        }
        char c = script[i++];
        if (c == '"') break;
        if (c == '\\') {
            if (i < script.size() && (script[i] == '"' || script[i] == '\\')) {
                raw += script[i++];
                continue;
            }
            error = "Tastenskript: unbekannte Maskierung in " + script.substr(start, i - start + 1) +
                    " (erlaubt sind \\\" und \\\\)";
            return false;
        }
        raw += c;
    }
    // Without this check, text directly behind the quote would be read as a separate word.
    if (i < script.size() && !std::isspace(static_cast<unsigned char>(script[i]))) {
        error = "Tastenskript: nach dem Text " + script.substr(start, i - start) + " fehlt ein Leerzeichen";
        return false;
    }
    for (size_t k = 0; k < raw.size();) {
        size_t at = k;
        long c = DecodeUtf8(raw, k);
        int byte = c < 0 ? -1 : cp437_detail::FromCodePoint(static_cast<char32_t>(c));
        // Catches broken UTF-8 and characters missing from the code page, and also byte 0. Tokens
        // already added to out do no harm, since ParseKeyScript drops its list on failure.
        if (byte <= 0) {
            error = "Tastenskript: das Zeichen \"" + raw.substr(at, k - at) + "\" in " +
                    script.substr(start, i - start) + " gibt es in Codepage 437 nicht";
            return false;
        }
        ScriptToken t;
        t.kind = ScriptToken::Key;
        t.key = CharacterKeyWord(static_cast<uint8_t>(byte));
        out.push_back(t);
    }
    return true;
}

// Takes one word without white space. Key names and prefixes match in any case; a bare letter such
// as a is an error, because characters to type must stand in quotes.
bool ParseWord(const std::string& word, std::vector<ScriptToken>& out, std::string& error) {
    std::string lower = Lower(word);
    ScriptToken t;
    for (const NamedKey& k : NamedKeys)
        if (lower == k.name) {
            t.key = k.word;
            out.push_back(t);
            return true;
        }
    if (lower == "ctrl+break") {
        t.kind = ScriptToken::Break;
        out.push_back(t);
        return true;
    }
    if (lower.size() == 6 && StartsWith(lower, "ctrl+") && lower[5] >= 'a' && lower[5] <= 'z') {
        uint8_t code = static_cast<uint8_t>(lower[5] - 'a' + 1);
        // The scan code comes from the letter, not from the control code: ctrl+h gives 2308h,
        // while a lookup of byte 08h would give Backspace, 0E08h. Likewise ctrl+c gives 2E03h.
        t.key = static_cast<uint16_t>(ScanOf[static_cast<uint8_t>(lower[5])] << 8 | code);  // the letter's key
        out.push_back(t);
        return true;
    }
    long long v = 0;
    if (StartsWith(lower, "wait:")) {
        // ParseNumber accepts a sign, so signs are refused here separately, even in +5. The upper
        // limit is the largest value t.ms can hold.
        if (!ParseNumber(word.substr(5), 0, 0xFFFFFFFFll, v) || word[5] == '-' || word[5] == '+') {
            error = "Tastenskript: \"" + word + "\" braucht eine Zahl von Millisekunden (wait:MS)";
            return false;
        }
        t.kind = ScriptToken::Wait;
        t.ms = static_cast<uint32_t>(v);
        out.push_back(t);
        return true;
    }
    if (StartsWith(lower, "shot:")) {
        if (word.size() == 5) {
            error = "Tastenskript: \"" + word + "\" braucht einen Dateinamen (shot:PATH)";
            return false;
        }
        t.kind = ScriptToken::Shot;
        // Taken from word rather than lower, to keep the case of the file name. As words end at
        // white space, the path can't contain any.
        t.path = word.substr(5);
        out.push_back(t);
        return true;
    }
    if (StartsWith(lower, "mouse:")) {
        std::string args = word.substr(6);
        size_t comma = args.find(',');
        long long dx = 0, dy = 0;
        // The limits are those of int16_t, so the casts below lose nothing. A second comma ends up
        // in the second number and makes it invalid.
        if (comma == std::string::npos || !ParseNumber(args.substr(0, comma), -32768, 32767, dx) ||
            !ParseNumber(args.substr(comma + 1), -32768, 32767, dy)) {
            error = "Tastenskript: \"" + word + "\" braucht zwei ganze Zahlen (mouse:DX,DY)";
            return false;
        }
        t.kind = ScriptToken::Mouse;
        t.dx = static_cast<int16_t>(dx);
        t.dy = static_cast<int16_t>(dy);
        out.push_back(t);
        return true;
    }
    if (StartsWith(lower, "button:")) {
        static constexpr struct { const char* name; uint8_t bits; } buttons[] = {
            {"none", 0}, {"left", 1}, {"right", 2}, {"both", 3}};
        for (const auto& b : buttons)
            if (lower.substr(7) == b.name) {
                t.kind = ScriptToken::Button;
                t.buttons = b.bits;
                out.push_back(t);
                return true;
            }
        error = "Tastenskript: \"" + word + "\" -- erlaubt sind button:left, button:right, button:both, button:none";
        return false;
    }
    error = "Tastenskript: unbekannte Angabe \"" + word + "\"";
    return false;
}

// ---- the running script ----------------------------------------------------

struct TypistState {
    std::vector<ScriptToken> tokens;  // the whole script
    size_t next = 0;                  // first token not yet taken
    bool waitActive = false;          // a wait: token is running
    uint64_t waitUntil = 0;           // its end (ElapsedMilliseconds)
    bool shotPending = false;         // a shot: waits for the keyboard service
    std::string shotPath;
    bool awaitButtons = false;        // a button: token waits for the driver's 03h
    bool awaitMotion = false;         // a mouse: token waits for the driver's 0Bh
    int idleCallsWaited = 0;          // idle calls since the mouse token came, without a reading
} Typist;

std::deque<uint16_t> HostKeys;  // typed on the host, waiting for an interrupt window

// A mouse or button token is applied and the driver has not handed it out yet.
bool AwaitingMouseRead() { return (Typist.awaitButtons || Typist.awaitMotion) && MouseDriverPresent(); }

// Takes script tokens as far as they can go now. Keys and Ctrl+Break only when
// `keysAllowed` (an interrupt window with interrupts enabled) and the ring is empty.
void AdvanceScript(bool keysAllowed) {
    for (;;) {
        // An expired wait is cleared here and the loop goes on, so several tokens can be taken in
        // one call. A return leaves the current token in place for the next call.
        if (Typist.waitActive) {
            if (ElapsedMilliseconds() < Typist.waitUntil) return;
            Typist.waitActive = false;
        }
        if (Typist.shotPending) return;
        if (AwaitingMouseRead()) return;
        // Reached with a flag still set only when no mouse driver is present; then nobody will
        // read the mouse and the script goes on.
        Typist.awaitButtons = Typist.awaitMotion = false;
        if (Typist.next >= Typist.tokens.size()) return;
        const ScriptToken& t = Typist.tokens[Typist.next];
        switch (t.kind) {
        case ScriptToken::Key:
        case ScriptToken::Break:
            // Requiring an empty ring feeds the program one key at a time: the next key comes only
            // after the last one was taken. Tokens of other kinds don't wait for that here.
            if (!keysAllowed || !KeyboardRingEmpty()) return;
            if (t.kind == ScriptToken::Key) KeyboardRingPush(t.key);
            else RequestBreak();
            break;
        case ScriptToken::Wait:
            Typist.waitActive = true;
            // The time runs from the moment the script reaches the token, which can be before the
            // program has read the preceding key.
            Typist.waitUntil = ElapsedMilliseconds() + t.ms;
            break;
        case ScriptToken::Shot:
            // The picture isn't written here; the script stands still until TakeDueShot or
            // TakePendingShotAtExit does it.
            Typist.shotPending = true;
            Typist.shotPath = t.path;
            break;
        case ScriptToken::Mouse:
            MouseAddMotion(t.dx, t.dy);
            Typist.awaitMotion = true;
            Typist.idleCallsWaited = 0;
            break;
        case ScriptToken::Button:
            MouseSetButtons(t.buttons);
            Typist.awaitButtons = true;
            Typist.idleCallsWaited = 0;
            break;
        }
        ++Typist.next;
    }
}

void WriteShot() {
    // Cleared before writing, so a file that can't be written is reported once and doesn't hold up
    // the script.
    Typist.shotPending = false;
    if (!WriteScreenshot(Typist.shotPath))
        std::fprintf(stderr, "Bildschirmfoto \"%s\" kann nicht geschrieben werden\n", Typist.shotPath.c_str());
}

bool LoadOne(const std::string& name, const std::string& script, std::string& error) {
    std::vector<ScriptToken> tokens;
    if (!ParseKeyScript(script, tokens, error)) {
        error = name + ": " + error;
        return false;
    }
    AppendScript(tokens);
    return true;
}

}  // namespace

uint16_t CharacterKeyWord(uint8_t character) { return static_cast<uint16_t>(ScanOf[character] << 8 | character); }

bool ParseKeyScript(const std::string& script, std::vector<ScriptToken>& tokens, std::string& error) {
    // Collected separately, so that tokens stays untouched when a later part of the script is
    // wrong.
    std::vector<ScriptToken> out;
    size_t i = 0;
    while (i < script.size()) {
        if (std::isspace(static_cast<unsigned char>(script[i]))) {
            ++i;
            continue;
        }
        if (script[i] == '"') {
            if (!ParseText(script, i, out, error)) return false;
            continue;
        }
        size_t end = i;
        while (end < script.size() && !std::isspace(static_cast<unsigned char>(script[end]))) ++end;
        if (!ParseWord(script.substr(i, end - i), out, error)) return false;
        i = end;
    }
    tokens.insert(tokens.end(), out.begin(), out.end());
    return true;
}

void AppendScript(const std::vector<ScriptToken>& tokens) {
    Typist.tokens.insert(Typist.tokens.end(), tokens.begin(), tokens.end());
}

bool ScriptExhausted() {
    uint64_t until;
    // Asks ScriptWaitActive instead of testing the flag, since waitActive stays set after the time
    // is over until AdvanceScript runs again.
    return Typist.next >= Typist.tokens.size() && !ScriptWaitActive(until) && !Typist.shotPending &&
           !AwaitingMouseRead();
}

bool ScriptWaitActive(uint64_t& untilMs) {
    // Set even when the result is false; the value means something only with true.
    untilMs = Typist.waitUntil;
    return Typist.waitActive && ElapsedMilliseconds() < Typist.waitUntil;
}

void TakeDueShot() {
    // An empty ring means that the program has taken the keys before the shot, so the picture can
    // show their effect.
    if (Typist.shotPending && KeyboardRingEmpty()) WriteShot();
}

void TakePendingShotAtExit() {
    // The ring isn't checked here: keys still in it will no longer be read.
    if (Typist.shotPending) WriteShot();
}

void ScriptBlockedForKey() { Typist.awaitButtons = Typist.awaitMotion = false; }

void ScriptIdleCall() {
    // a program that polls the mouse does so between two idle calls
    if (AwaitingMouseRead() && ++Typist.idleCallsWaited >= 2) ScriptBlockedForKey();
}

void MouseServiceWindow() {
    PresentIfDue();
    // With false, the script stops at the first key or Ctrl+Break and leaves it for
    // InterruptWindow.
    AdvanceScript(false);
}

void NoteMouseButtonsRead() { Typist.awaitButtons = false; }
void NoteMouseMotionRead() { Typist.awaitMotion = false; }

bool LoadKeyScripts(std::string& error) {
    // An accepted script is appended at once, so the keys of the file follow those of the
    // variable. An empty variable adds nothing.
    if (const char* keys = std::getenv("KUBOLUX_KEYS"); keys != nullptr && !LoadOne("KUBOLUX_KEYS", keys, error))
        return false;
    const char* file = std::getenv("KUBOLUX_KEYS_FILE");
    if (file == nullptr || *file == '\0') return true;
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = std::string("KUBOLUX_KEYS_FILE: \"") + file + "\" kann nicht gelesen werden";
        return false;
    }
    std::string script((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return LoadOne("KUBOLUX_KEYS_FILE", script, error);
}

void ResetHostInput() {
    Typist = TypistState{};
    HostKeys.clear();
}

void HostKey(uint16_t word) {
    // as many as a keyboard controller would keep; the rest is lost, as when typing ahead too far
    if (HostKeys.size() < 16) HostKeys.push_back(word);
}

void HostText(const std::string& utf8) {
    for (size_t i = 0; i < utf8.size();) {
        long c = DecodeUtf8(utf8, i);
        // Control characters and broken sequences (-1) become -1 here, before the code page
        // lookup.
        int byte = c < 0x20 ? -1 : cp437_detail::FromCodePoint(static_cast<char32_t>(c));
        // The second test is on the byte, since only its value decides which key word results;
        // bytes below 20h and 7Fh type nothing.
        if (byte >= 0x20 && byte != 0x7F) HostKey(CharacterKeyWord(static_cast<uint8_t>(byte)));
    }
}

void HostMouseMotion(int dx, int dy) { MouseAddMotion(dx, dy); }
void HostMouseButtons(uint8_t buttons) { MouseSetButtons(buttons); }
void HostMouseWheel(int notches) { MouseAddWheel(notches); }

void InterruptWindow() {
    PresentIfDue();
    // With interrupts off, host keys stay in HostKeys and the script stands still until a later
    // window.
    if (!InterruptsEnabled()) return;
    // keys typed on the host come in as the keyboard interrupt would take them
    while (!HostKeys.empty()) {
        KeyboardRingPush(HostKeys.front());
        HostKeys.pop_front();
    }
    // Comes after the host's keys: if any of them are in the ring, the script's next key waits
    // until the program has read them.
    AdvanceScript(true);
}
