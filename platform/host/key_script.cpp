// key_script.cpp -- the key-script parser: tokens, key names and the scan codes of characters.
#include <array>
#include <cctype>

#include "platform/dos/cp437.h"
#include "platform/host/host_input.h"
#include "platform/host/host_io.h"
#include "platform/machine/key_codes.h"

namespace {

// ---- character keys --------------------------------------------------------

struct CharKey {
    // A Unicode code point, not a code page byte; BuildScanTable converts it. Of the letters a to
    // z only the small form is listed, while the German capitals need rows of their own.
    char32_t character;
    uint8_t scan;
};

// The main block of a PC keyboard: both characters of each key.
constexpr CharKey CharKeys[] = {{'1', 0x02},
                                {'!', 0x02},
                                {'2', 0x03},
                                {'@', 0x03},
                                {'3', 0x04},
                                {'#', 0x04},
                                {'4', 0x05},
                                {'$', 0x05},
                                {'5', 0x06},
                                {'%', 0x06},
                                {'6', 0x07},
                                {'^', 0x07},
                                {'7', 0x08},
                                {'&', 0x08},
                                {'8', 0x09},
                                {'*', 0x09},
                                {'9', 0x0A},
                                {'(', 0x0A},
                                {'0', 0x0B},
                                {')', 0x0B},
                                {'-', 0x0C},
                                {'_', 0x0C},
                                {'=', 0x0D},
                                {'+', 0x0D},
                                {'q', 0x10},
                                {'w', 0x11},
                                {'e', 0x12},
                                {'r', 0x13},
                                {'t', 0x14},
                                {'y', 0x15},
                                {'u', 0x16},
                                {'i', 0x17},
                                {'o', 0x18},
                                {'p', 0x19},
                                {'[', 0x1A},
                                {'{', 0x1A},
                                {']', 0x1B},
                                {'}', 0x1B},
                                {'a', 0x1E},
                                {'s', 0x1F},
                                {'d', 0x20},
                                {'f', 0x21},
                                {'g', 0x22},
                                {'h', 0x23},
                                {'j', 0x24},
                                {'k', 0x25},
                                {'l', 0x26},
                                {';', 0x27},
                                {':', 0x27},
                                {'\'', 0x28},
                                {'"', 0x28},
                                {'`', 0x29},
                                {'~', 0x29},
                                {'\\', 0x2B},
                                {'|', 0x2B},
                                {'z', 0x2C},
                                {'x', 0x2D},
                                {'c', 0x2E},
                                {'v', 0x2F},
                                {'b', 0x30},
                                {'n', 0x31},
                                {'m', 0x32},
                                {',', 0x33},
                                {'<', 0x33},
                                {'.', 0x34},
                                {'>', 0x34},
                                {'/', 0x35},
                                {'?', 0x35},
                                {' ', 0x39},
                                // German letters at their keys of the German layout
                                {U'ß', 0x0C},
                                {U'ü', 0x1A},
                                {U'Ü', 0x1A},
                                {U'ö', 0x27},
                                {U'Ö', 0x27},
                                {U'ä', 0x28},
                                {U'Ä', 0x28},
                                {U'°', 0x29},
                                {U'µ', 0x32}};

// Scan code for every code page 437 byte (0: no key of its own).
constexpr std::array<uint8_t, 256> BuildScanTable() {
    // Starts at zero throughout, so a byte that nothing below fills keeps 0. The steps run from
    // general to special: characters first, then the 26 control codes, then the keys that share a
    // control code with a letter. A later step overwrites an earlier one, so their order matters.
    std::array<uint8_t, 256> table{};
    for (const CharKey& k : CharKeys) {
        // The table is indexed by code page byte, so the code point is converted first. A result
        // of 0 or below is no usable index and is skipped.
        int byte = cp437_detail::FromCodePoint(k.character);
        if (byte > 0) table[byte] = k.scan;
        // Capitals sit 32 below the small letters and share their key: 'q' (113) with scan 0x10
        // also fills 'Q' (81).
        if (k.character >= 'a' && k.character <= 'z') table[k.character - 32] = k.scan;
    }
    // control characters: the keys that type them
    constexpr uint8_t letters[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17,
                                     0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13,
                                     0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};
    // Control code 1 belongs to A, 26 to Z, so the array is in alphabetical order: index 2 (C,
    // 0x2E) lands in table[3].
    for (int i = 0; i < 26; ++i) table[i + 1] = letters[i];
    // These must follow the loop, which has just given the same bytes to letters. Byte 0x0A, for
    // example, got J's 0x24 there and ends up with the Enter key's scan code.
    table[CharBackspace] = ScanBackspace;
    table[CharTab] = ScanTab;
    table[0x0A] = ScanEnter;  // Ctrl+Enter
    table[CharEnter] = ScanEnter;
    table[CharEsc] = ScanEsc;
    return table;
}
// Built at compile time and read only afterwards. CharacterKeyWord indexes it with the character
// itself, ReadCtrl with the plain letter.
constexpr std::array<uint8_t, 256> ScanOf = BuildScanTable();

// ---- key names -------------------------------------------------------------

struct NamedKey {
    const char* name;  // lower case
    // The finished key word, which ParseWord copies into the token without going through ScanOf.
    uint16_t word;
};

// Names are compared whole with the lowered word, so "f1" does not catch "f10", and an entry with
// a capital would never match. F2 to F10 count on from ScanF1; F11 and F12 have constants of their
// own because they do not continue that run.
constexpr NamedKey NamedKeys[] = {
    {"esc", KeyWord(ScanEsc, CharEsc)}, {"enter", KeyWord(ScanEnter, CharEnter)},
    {"tab", KeyWord(ScanTab, CharTab)}, {"backspace", KeyWord(ScanBackspace, CharBackspace)},
    {"space", KeyWord(ScanSpace, ' ')}, {"up", KeyWord(ScanUp)},
    {"down", KeyWord(ScanDown)},        {"left", KeyWord(ScanLeft)},
    {"right", KeyWord(ScanRight)},      {"home", KeyWord(ScanHome)},
    {"end", KeyWord(ScanEnd)},          {"pgup", KeyWord(ScanPgUp)},
    {"pgdn", KeyWord(ScanPgDn)},        {"ins", KeyWord(ScanIns)},
    {"del", KeyWord(ScanDel)},          {"f1", KeyWord(ScanF1)},
    {"f2", KeyWord(ScanF1 + 1)},        {"f3", KeyWord(ScanF1 + 2)},
    {"f4", KeyWord(ScanF1 + 3)},        {"f5", KeyWord(ScanF1 + 4)},
    {"f6", KeyWord(ScanF1 + 5)},        {"f7", KeyWord(ScanF1 + 6)},
    {"f8", KeyWord(ScanF1 + 7)},        {"f9", KeyWord(ScanF1 + 8)},
    {"f10", KeyWord(ScanF1 + 9)},       {"f11", KeyWord(ScanF11)},
    {"f12", KeyWord(ScanF12)}};

// Changes A to Z only, byte by byte and whatever the locale. UTF-8 sequences stay intact and the
// length stays the same, which ParseWord needs when it cuts a prefix off the word as written.
std::string Lower(const std::string& s) {
    std::string out = s;
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// Decimal number with an optional sign; false when it is not one or leaves [lo, hi].
bool ParseNumber(const std::string& text, long long lo, long long hi, long long& value) {
    // ParseDecimal fills an int64_t, which need not be the same type as long long, hence the
    // local. The caller's value changes only on success.
    int64_t v = 0;
    if (!ParseDecimal(text, lo, hi, true, v)) return false;
    value = v;
    return true;
}

// Reads a quoted text in two passes: the first removes the masking and finds the closing quote,
// the second makes one key token per character. On entry `i` is at the opening quote, on success
// just behind the closing one. A failure in the second pass can leave tokens in `out`, so the
// caller must drop them.
bool ParseText(const std::string& script, size_t& i, std::vector<ScriptToken>& out,
               std::string& error) {
    size_t start = i++;  // at the opening quote
    std::string raw;
    for (;;) {
        if (i >= script.size()) {
            error = "Tastenskript: Text ohne schließendes Anführungszeichen: " +
                    script.substr(start, 40);
            return false;
        }
        char c = script[i++];
        // Only an unmasked quote gets here; a masked one is taken together with its backslash
        // below.
        if (c == '"') break;
        if (c == '\\') {
            if (i < script.size() && (script[i] == '"' || script[i] == '\\')) {
                raw += script[i++];
                continue;
            }
            // The + 1 shows the character after the backslash too; substr stops by itself when the
            // script ends there.
            error = "Tastenskript: unbekannte Maskierung in " +
                    script.substr(start, i - start + 1) + " (erlaubt sind \\\" und \\\\)";
            return false;
        }
        raw += c;
    }
    // Text must end at white space or the script's end, so "ab"enter is refused instead of being
    // read as two tokens.
    if (i < script.size() && !std::isspace(static_cast<unsigned char>(script[i]))) {
        error = "Tastenskript: nach dem Text " + script.substr(start, i - start) +
                " fehlt ein Leerzeichen";
        return false;
    }
    // NextCodePoint moves `k` past one UTF-8 character, which is why the loop has no step of its
    // own. `at` keeps the character's first byte for the message.
    for (size_t k = 0; k < raw.size();) {
        size_t at = k;
        int byte = cp437_detail::FromCodePoint(NextCodePoint(raw, k));
        // 0 is refused along with the characters that have no byte.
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

// The readers of the words with an argument: the word (as written), the text
// behind its prefix; false with `error` set when that text does not fit.
bool ReadCtrl(const std::string& word, const std::string& rest, ScriptToken& t,
              std::string& error) {
    // "break" is tested first, since the check for a single letter below would refuse it.
    const std::string lower = Lower(rest);
    if (lower == "break") {
        t.kind = ScriptToken::Break;
        return true;
    }
    if (lower.size() != 1 || lower[0] < 'a' || lower[0] > 'z') {
        error = "Tastenskript: unbekannte Angabe \"" + word + "\"";
        return false;
    }
    const uint8_t letter = static_cast<uint8_t>(lower[0]);
    // The scan code is looked up by letter, not by control code: ctrl+c gives 0x2E03, and ctrl+h
    // gives 0x2308 with H's own key, where CharacterKeyWord(8) would name Backspace. `kind` is
    // left as a new token has it, as for the named keys.
    t.key = static_cast<uint16_t>(ScanOf[letter] << 8 | (letter - 'a' + 1));  // the letter's key
    return true;
}

bool ReadWait(const std::string& word, const std::string& rest, ScriptToken& t,
              std::string& error) {
    long long v = 0;
    // ParseNumber admits a sign, so "+5" and "-0" would pass the range; they are refused here. The
    // upper limit makes the cast to uint32_t below lossless.
    if (!ParseNumber(rest, 0, 0xFFFFFFFFll, v) || rest[0] == '-' || rest[0] == '+') {
        error = "Tastenskript: \"" + word + "\" braucht eine Zahl von Millisekunden (wait:MS)";
        return false;
    }
    t.kind = ScriptToken::Wait;
    t.ms = static_cast<uint32_t>(v);
    return true;
}

bool ReadShot(const std::string& word, const std::string& rest, ScriptToken& t,
              std::string& error) {
    if (rest.empty()) {
        error = "Tastenskript: \"" + word + "\" braucht einen Dateinamen (shot:PATH)";
        return false;
    }
    t.kind = ScriptToken::Shot;
    // Taken with its case as written. The word ended at the first white space, so a path cannot
    // contain any, and quotes in it are ordinary characters.
    t.path = rest;
    return true;
}

bool ReadMouse(const std::string& word, const std::string& rest, ScriptToken& t,
               std::string& error) {
    const size_t comma = rest.find(',');
    long long dx = 0, dy = 0;
    // The missing comma must be tested first, as the substr calls rely on its position. Both
    // ranges are those of int16_t, so the casts below lose nothing: "-5,10" gives dx -5 and dy 10.
    if (comma == std::string::npos || !ParseNumber(rest.substr(0, comma), -32768, 32767, dx) ||
        !ParseNumber(rest.substr(comma + 1), -32768, 32767, dy)) {
        error = "Tastenskript: \"" + word + "\" braucht zwei ganze Zahlen (mouse:DX,DY)";
        return false;
    }
    t.kind = ScriptToken::Mouse;
    t.dx = static_cast<int16_t>(dx);
    t.dy = static_cast<int16_t>(dy);
    return true;
}

bool ReadButton(const std::string& word, const std::string& rest, ScriptToken& t,
                std::string& error) {
    // Bit 0 is the left button and bit 1 the right, so "both" is 1 | 2 = 3.
    static constexpr struct {
        const char* name;
        uint8_t bits;
    } buttons[] = {{"none", 0}, {"left", 1}, {"right", 2}, {"both", 3}};
    for (const auto& b : buttons)
        if (Lower(rest) == b.name) {
            t.kind = ScriptToken::Button;
            t.buttons = b.bits;
            return true;
        }
    error = "Tastenskript: \"" + word +
            "\" -- erlaubt sind button:left, button:right, button:both, button:none";
    return false;
}

struct WordPrefix {
    std::string_view prefix;  // lower case
    // Fills `t` but does not store it; ParseWord appends it after a true result.
    bool (*read)(const std::string& word, const std::string& rest, ScriptToken& t,
                 std::string& error);
};

// No prefix is the beginning of another, so the order of the rows does not decide a match.
constexpr WordPrefix WordPrefixes[] = {{"ctrl+", ReadCtrl},
                                       {"wait:", ReadWait},
                                       {"shot:", ReadShot},
                                       {"mouse:", ReadMouse},
                                       {"button:", ReadButton}};

bool ParseWord(const std::string& word, std::vector<ScriptToken>& out, std::string& error) {
    const std::string lower = Lower(word);
    ScriptToken t;
    for (const NamedKey& k : NamedKeys)
        if (lower == k.name) {
            t.key = k.word;
            out.push_back(t);
            return true;
        }
    for (const WordPrefix& p : WordPrefixes) {
        if (!lower.starts_with(p.prefix)) continue;
        // Matching uses the lowered copy, but the reader gets the original: "Shot:Out.BMP" passes
        // on "Out.BMP", and messages quote the word as typed.
        if (!p.read(word, word.substr(p.prefix.size()), t, error)) return false;
        out.push_back(t);
        return true;
    }
    error = "Tastenskript: unbekannte Angabe \"" + word + "\"";
    return false;
}

}  // namespace

// Scan code in the high byte, character in the low one: 'A' gives 0x1E41. A character without a
// key in the table gets a high byte of 0.
uint16_t CharacterKeyWord(uint8_t character) {
    return static_cast<uint16_t>(ScanOf[character] << 8 | character);
}

bool ParseKeyScript(const std::string& script, std::vector<ScriptToken>& tokens,
                    std::string& error) {
    // Tokens gather here and reach the caller only when the whole script is valid, so an error
    // leaves `tokens` as it was. The script enter "ab" wait:50 yields four: Enter, a, b and the
    // wait.
    std::vector<ScriptToken> out;
    size_t i = 0;
    while (i < script.size()) {
        // The cast matters for UTF-8 bytes above 0x7F: as negative char values they would be
        // outside what isspace accepts.
        if (std::isspace(static_cast<unsigned char>(script[i]))) {
            ++i;
            continue;
        }
        // A quote opens a text only at the start of a token; inside a word it has no special
        // meaning.
        if (script[i] == '"') {
            if (!ParseText(script, i, out, error)) return false;
            continue;
        }
        size_t end = i;
        while (end < script.size() && !std::isspace(static_cast<unsigned char>(script[end]))) ++end;
        if (!ParseWord(script.substr(i, end - i), out, error)) return false;
        i = end;
    }
    // Appended, not assigned: tokens already there stay and come first. A blank script adds
    // nothing and still succeeds.
    tokens.insert(tokens.end(), out.begin(), out.end());
    return true;
}
