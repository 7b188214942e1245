// scene_text.cpp -- block-buffered scene text: line ends, Ctrl-Z, keywords and numbers.
#include "scene/scene_text.h"

#include <array>
#include <bit>
#include <charconv>
#include <cstring>

namespace {

constexpr uint32_t BlockSize = 64 * 1024;
constexpr uint8_t CtrlZ = 26;
constexpr std::size_t MaxRun = 255;  // longest run kept for a number or a message

struct TextState {
    DosFile* file = nullptr;        // source file, or null for memory
    std::string_view memory;        // source memory
    const uint8_t* data = nullptr;  // current block
    uint32_t pos = 0, end = 0;      // reading position and end of the block
    bool finished = true;           // no block follows the current one
    uint16_t error = 0;             // DOS code of a failed read
    char keyword[2] = {};           // last keyword
    uint8_t keywordLength = 0;
    char run[MaxRun] = {};  // last refused number
    std::size_t runLength = 0;
};

TextState text;
uint8_t block[BlockSize];

// Cuts the block at a Ctrl-Z: the text ends there.
void CutAtCtrlZ() {
    const void* z = std::memchr(text.data, CtrlZ, text.end);
    if (z != nullptr) {
        text.end = static_cast<uint32_t>(static_cast<const uint8_t*>(z) - text.data);
        text.finished = true;
    }
}

// Loads the next block; false at the end of the text.
bool Fill() {
    if (text.finished || text.file == nullptr) {
        text.finished = true;
        return false;
    }
    uint32_t got = 0;
    const uint16_t code = DosRead(*text.file, block, BlockSize, got);
    if (code != 0 || got == 0) {
        if (code != 0) text.error = code;
        text.finished = true;
        text.pos = text.end = 0;
        return false;
    }
    text.data = block;
    text.pos = 0;
    text.end = got;
    CutAtCtrlZ();
    return text.end > 0 || Fill();
}

// The character at the reading position, -1 at the end of the text.
inline int Peek() {
    if (text.pos == text.end && !Fill()) return -1;
    return text.data[text.pos];
}

inline bool LineEnd(int c) {
    return c < 0 || c == '\r' || c == '\n';
}

// Passes one line end (CR LF, LF or CR) at the reading position.
void SkipLineEnd() {
    int c = Peek();
    if (c == '\r') {
        ++text.pos;
        c = Peek();
    }
    if (c == '\n') ++text.pos;
}

void StartText() {
    text.error = 0;
    text.keywordLength = 0;
    text.runLength = 0;
    if (text.file != nullptr) {
        text.data = block;
        text.pos = text.end = 0;
        text.finished = false;
    } else {
        text.data = reinterpret_cast<const uint8_t*>(text.memory.data());
        text.pos = 0;
        text.end = static_cast<uint32_t>(text.memory.size());
        text.finished = true;
        CutAtCtrlZ();
    }
}

// The run of characters above the blank after skipping blanks and line ends;
// false when the text ends first. The run is left in the block where it lies
// there whole, else it is joined in `joined`; runs longer than MaxRun are cut
// (tooLong).
bool NextRun(char* joined, const char*& run, std::size_t& length, bool& tooLong) {
    tooLong = false;
    for (;;) {
        // Blanks and line ends, block by block.
        while (text.pos < text.end && text.data[text.pos] <= ' ') ++text.pos;
        if (text.pos < text.end) break;
        if (!Fill()) return false;
    }
    const uint8_t* start = text.data + text.pos;
    const uint8_t* stop = text.data + text.end;
    const uint8_t* p = start;
    while (p < stop && (*p > ' ')) ++p;
    if (p < stop || text.finished) {
        run = reinterpret_cast<const char*>(start);
        length = static_cast<std::size_t>(p - start);
        text.pos = static_cast<uint32_t>(p - text.data);
        if (length > MaxRun) {
            length = MaxRun;
            tooLong = true;
        }
        return true;
    }
    // The run goes on in the next block.
    length = 0;
    int c;
    while ((c = Peek()) > ' ') {
        if (length < MaxRun)
            joined[length++] = static_cast<char>(c);
        else
            tooLong = true;
        ++text.pos;
    }
    run = joined;
    return true;
}

bool Refuse(const char* run, std::size_t length) {
    std::memcpy(text.run, run, length);
    text.runLength = length;
    return false;
}

inline bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool ParseInteger(const char* s, std::size_t n, int16_t& value) {
    std::size_t i = 0;
    bool negative = false;
    if (i < n && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
    const bool hex = i < n && s[i] == '$';
    if (hex) ++i;
    if (i == n) return false;
    uint32_t acc = 0;  // kept modulo 65536 as it grows
    if (hex) {
        for (; i < n; ++i) {
            const int d = HexDigit(s[i]);
            if (d < 0) return false;
            acc = (acc * 16u + static_cast<uint32_t>(d)) & 0xFFFFu;
        }
    } else {
        for (; i < n; ++i) {
            const uint32_t d = static_cast<uint32_t>(static_cast<unsigned char>(s[i])) - '0';
            if (d > 9) return false;
            acc = (acc * 10u + d) & 0xFFFFu;
        }
    }
    if (negative) acc = (0x10000u - acc) & 0xFFFFu;
    value = static_cast<int16_t>(static_cast<uint16_t>(acc));
    return true;
}

bool ParseReal(const char* s, std::size_t n, float& value) {
    std::size_t i = 0;
    if (i < n && (s[i] == '+' || s[i] == '-')) ++i;
    std::size_t mantissaDigits = 0;
    while (i < n && IsDigit(s[i])) ++i, ++mantissaDigits;
    if (i < n && s[i] == '.') {
        ++i;
        while (i < n && IsDigit(s[i])) ++i, ++mantissaDigits;
    }
    if (mantissaDigits == 0) return false;
    bool negativeExponent = false;
    if (i < n && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < n && (s[i] == '+' || s[i] == '-')) negativeExponent = s[i++] == '-';
        std::size_t exponentDigits = 0;
        while (i < n && IsDigit(s[i])) ++i, ++exponentDigits;
        if (exponentDigits == 0) return false;
    }
    if (i != n) return false;
    const char* first = s[0] == '+' ? s + 1 : s;
    float parsed = 0.0f;
    const auto result = std::from_chars(first, s + n, parsed, std::chars_format::general);
    if (result.ec == std::errc::result_out_of_range) {
        // Too small for a float: zero of its sign. Too large: not a number we can keep.
        // A double tells which; beyond a double, the exponent's sign does (the
        // mantissa has at most MaxRun digits).
        double wide = 0.0;
        const auto widened = std::from_chars(first, s + n, wide, std::chars_format::general);
        const bool tiny =
            widened.ec == std::errc() ? (wide > -1.0 && wide < 1.0) : negativeExponent;
        if (!tiny) return false;
        parsed = s[0] == '-' ? -0.0f : 0.0f;
    } else if (result.ec != std::errc() || result.ptr != s + n) {
        return false;
    }
    value = parsed;
    return true;
}

}  // namespace

void OpenSceneFile(DosFile& file) {
    text.file = &file;
    text.memory = {};
    StartText();
}

void OpenSceneMemory(std::string_view data) {
    text.file = nullptr;
    text.memory = data;
    StartText();
}

bool RewindSceneText() {
    if (text.file != nullptr) {
        const uint16_t code = DosSeek(*text.file, 0);
        if (code != 0) {
            text.error = code;
            text.finished = true;
            text.pos = text.end = 0;
            return false;
        }
    }
    StartText();
    return true;
}

void CloseSceneText() {
    text.file = nullptr;
    text.memory = {};
    text.data = nullptr;
    text.pos = text.end = 0;
    text.finished = true;
}

uint16_t SceneTextError() {
    return text.error;
}

bool SceneEof() {
    return Peek() < 0;
}

bool SceneEoln() {
    return LineEnd(Peek());
}

void SkipSceneLine() {
    for (;;) {
        // Scan the block for the line end in one go.
        if (text.pos == text.end && !Fill()) return;
        const uint8_t* start = text.data + text.pos;
        const uint32_t left = text.end - text.pos;
        uint32_t k = 0;
        while (k < left && start[k] != '\r' && start[k] != '\n') ++k;
        text.pos += k;
        if (k < left) break;
    }
    SkipLineEnd();
}

bool ReadSceneLine(std::string_view& line) {
    static char joined[MaxRun];  // a line that runs across a block edge
    if (SceneEof()) return false;
    const uint8_t* start = text.data + text.pos;
    uint32_t left = text.end - text.pos;
    uint32_t k = 0;
    while (k < left && start[k] != '\r' && start[k] != '\n') ++k;
    if (k < left || text.finished) {
        // The whole line lies in this block.
        line = {reinterpret_cast<const char*>(start), k < MaxRun ? k : MaxRun};
        text.pos += k;
        SkipLineEnd();
        return true;
    }
    std::size_t length = 0;
    for (;;) {
        const std::size_t take = k < MaxRun - length ? k : MaxRun - length;
        std::memcpy(joined + length, start, take);
        length += take;
        text.pos += k;
        if (k < left || !Fill()) break;
        start = text.data + text.pos;
        left = text.end - text.pos;
        k = 0;
        while (k < left && start[k] != '\r' && start[k] != '\n') ++k;
    }
    SkipLineEnd();
    line = {joined, length};
    return true;
}

namespace {

// The bytes of w equal to b, each marked by its top bit (exact, no carries
// between bytes).
inline uint64_t BytesEqual(uint64_t w, uint8_t b) {
    constexpr uint64_t Low7 = 0x7F7F7F7F7F7F7F7Full;
    const uint64_t x = w ^ (0x0101010101010101ull * b);
    return ~(((x & Low7) + Low7) | x | Low7);
}

// Eight bytes from p, the first in the lowest bits.
inline uint64_t Load8(const uint8_t* p) {
    uint64_t w = 0;
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(&w, p, sizeof w);  // one load
    } else {
        for (int i = 7; i >= 0; --i) w = w << 8 | p[i];
    }
    return w;
}

// The pairs "pa", "ka", "ba" a line holds.
struct LinePairs {
    bool pa = false, ka = false, ba = false;
};

// Notes the pair ending in the 'a' at q, if it lies among the first MaxRun
// characters of the line starting at p and has a character before it.
inline void NotePair(const uint8_t* p, const uint8_t* q, LinePairs& pairs) {
    if (q == p || q - p >= static_cast<std::ptrdiff_t>(MaxRun)) return;
    pairs.pa = pairs.pa || q[-1] == 'p';
    pairs.ka = pairs.ka || q[-1] == 'k';
    pairs.ba = pairs.ba || q[-1] == 'b';
}

// The line end ('\r' or '\n') of the line starting at p, or stop when the
// block ends first; the line's pairs up to there are noted.
const uint8_t* FindLineEnd(const uint8_t* p, const uint8_t* stop, LinePairs& pairs) {
    const uint8_t* q = p;
    // Eight bytes at a time: line ends and 'a's as masks in byte order.
    for (; stop - q >= 8; q += 8) {
        const uint64_t w = Load8(q);
        const uint64_t ends = BytesEqual(w, '\r') | BytesEqual(w, '\n');
        uint64_t as = BytesEqual(w, 'a');
        if (ends != 0) as &= (ends & (0 - ends)) - 1;  // only the 'a's before the line end
        for (; as != 0; as &= as - 1) NotePair(p, q + std::countr_zero(as) / 8, pairs);
        if (ends != 0) return q + std::countr_zero(ends) / 8;
    }
    for (; q < stop && *q != '\r' && *q != '\n'; ++q)
        if (*q == 'a') NotePair(p, q, pairs);
    return q;
}

bool IsRemark(const uint8_t* line, std::size_t length) {
    return length >= 2 && line[0] == 'r' && line[1] == 'm';
}

// Counts one line that is no remark by the pairs it holds.
void CountLine(const LinePairs& pairs, SceneLineCounts& counts) {
    if (pairs.pa)
        ++counts.polygon;
    else if (pairs.ka)
        ++counts.body;
    else if (pairs.ba)
        ++counts.sphere;
}

// A line given whole (a line across a block edge, already cut to MaxRun).
void ScanLine(std::string_view line, void (*remark)(std::string_view), SceneLineCounts& counts) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(line.data());
    if (IsRemark(bytes, line.size())) {
        remark(line);
        return;
    }
    LinePairs pairs;
    FindLineEnd(bytes, bytes + line.size(), pairs);
    CountLine(pairs, counts);
}

// The first byte c in [p, stop), or stop.
inline const uint8_t* Find(const uint8_t* p, const uint8_t* stop, uint8_t c) {
    const void* hit = std::memchr(p, c, static_cast<std::size_t>(stop - p));
    return hit != nullptr ? static_cast<const uint8_t*>(hit) : stop;
}

// Start of the line holding q, searched back to the line start `first`.
const uint8_t* LineStart(const uint8_t* first, const uint8_t* q) {
    while (q > first && q[-1] != '\r' && q[-1] != '\n') --q;
    return q;
}

// The lines from the reading position (a line start) to the block's end.
// Only a line holding an 'a' can count and only one holding an 'm' can be a
// remark, so the others are passed over unseen (an empty line counts
// nothing: a CR LF split by the block edge needs no care). False when the
// last line goes on in the next block; the reading position is its start.
bool ScanBlock(void (*remark)(std::string_view), SceneLineCounts& counts) {
    const uint8_t* const stop = text.data + text.end;
    const uint8_t* p = text.data + text.pos;
    const uint8_t* m = p;  // the next 'm' when not before p ('m's are rare)
    for (;;) {
        if (m <= p) m = Find(p, stop, 'm');
        const uint8_t* q = Find(p, m, 'a');  // the first 'a' or 'm'
        const uint8_t* line = LineStart(p, q);
        LinePairs pairs;
        const uint8_t* end = q == stop ? stop : FindLineEnd(line, stop, pairs);
        if (end == stop && line < stop && !text.finished) {
            text.pos = static_cast<uint32_t>(line - text.data);
            return false;
        }
        if (q == stop) break;
        const std::size_t length = static_cast<std::size_t>(end - line);
        if (IsRemark(line, length))
            remark({reinterpret_cast<const char*>(line), length < MaxRun ? length : MaxRun});
        else
            CountLine(pairs, counts);
        if (end == stop) break;
        p = end + 1;
    }
    text.pos = text.end;
    return true;
}

}  // namespace

void ScanSceneLines(void (*remark)(std::string_view line), SceneLineCounts& counts) {
    for (;;) {
        if (text.pos == text.end && !Fill()) return;
        if (ScanBlock(remark, counts)) continue;
        std::string_view line;  // a line that goes on in the next block
        if (ReadSceneLine(line)) ScanLine(line, remark, counts);
    }
}

namespace {

// Passes the line end at p, which lies in the block with the byte after it.
inline void PassLineEndInBlock(const uint8_t* p) {
    text.pos = static_cast<uint32_t>(p - text.data) + (p[0] == '\r' && p[1] == '\n' ? 2 : 1);
}

// One round of NextKeyword near the block's end, a character at a time; true
// when a keyword was found or the text ended.
bool KeywordNearEdge() {
    while (text.keywordLength < 2 && !SceneEoln())
        text.keyword[text.keywordLength++] = static_cast<char>(text.data[text.pos++]);
    // A remark: the rest of its line goes.
    if (text.keywordLength == 2 && text.keyword[0] == 'r' && text.keyword[1] == 'm') {
        text.keywordLength = 0;
        SkipSceneLine();
    }
    if (SceneEoln()) SkipLineEnd();
    return text.keywordLength > 0 || SceneEof();
}

}  // namespace

void NextKeyword() {
    for (;;) {
        text.keywordLength = 0;
        // With four bytes in the block, the keyword and a CR LF behind it are there.
        if (text.end - text.pos < 4) {
            if (KeywordNearEdge()) return;
            continue;
        }
        const uint8_t* p = text.data + text.pos;
        if (LineEnd(p[0])) {  // an empty keyword: the next line's is read
            PassLineEndInBlock(p);
            continue;
        }
        if (LineEnd(p[1])) {
            text.keyword[0] = static_cast<char>(p[0]);
            text.keywordLength = 1;
            PassLineEndInBlock(p + 1);
            return;
        }
        if (p[0] == 'r' && p[1] == 'm') {  // a remark: the rest of its line goes
            text.pos += 2;
            SkipSceneLine();
            continue;
        }
        // Both bytes in one store: the reader loads them as one.
        std::memcpy(text.keyword, p, 2);
        text.keywordLength = 2;
        text.pos += 2;
        if (LineEnd(p[2])) PassLineEndInBlock(p + 2);
        return;
    }
}

std::string_view SceneKeyword() {
    return {text.keyword, text.keywordLength};
}

namespace {

// The common integer: blanks, an optional minus and decimal digits, ended by
// a blank or a line end that is in the block too. p moves behind the digits;
// anything else is false with p where it was.
inline bool IntegerInBlock(const uint8_t*& p, const uint8_t* stop, int16_t& value) {
    const uint8_t* q = p;
    while (q < stop && (*q == ' ' || *q == '\t')) ++q;
    const bool negative = q < stop && *q == '-';
    if (negative) ++q;
    uint32_t acc = 0;
    const uint8_t* digits = q;
    while (q < stop && static_cast<uint32_t>(*q - '0') <= 9)
        acc = (acc * 10u + (*q++ - '0')) & 0xFFFFu;
    if (q == digits || q == stop || *q > ' ') return false;
    if (negative) acc = (0x10000u - acc) & 0xFFFFu;
    value = static_cast<int16_t>(static_cast<uint16_t>(acc));
    p = q;
    return true;
}

// Everything else: line ends before the number, block edges, signs, hex,
// errors. The run is found again from the reading position.
bool IntegerRun(int16_t& value) {
    char joined[MaxRun];
    const char* run = nullptr;
    std::size_t length = 0;
    bool tooLong = false;
    if (!NextRun(joined, run, length, tooLong)) {
        value = 0;
        return true;
    }
    if (tooLong || !ParseInteger(run, length, value)) return Refuse(run, length);
    return true;
}

}  // namespace

bool ReadSceneInteger(int16_t& value) {
    const uint8_t* p = text.data + text.pos;
    if (!IntegerInBlock(p, text.data + text.end, value)) return IntegerRun(value);
    text.pos = static_cast<uint32_t>(p - text.data);
    return true;
}

bool ReadSceneIntegers(int16_t* values, int count) {
    // The reading position stays in a register while the numbers are common.
    const uint8_t* p = text.data + text.pos;
    int i = 0;
    while (i < count && IntegerInBlock(p, text.data + text.end, values[i])) ++i;
    text.pos = static_cast<uint32_t>(p - text.data);
    for (; i < count; ++i)
        if (!ReadSceneInteger(values[i])) return false;
    return true;
}

bool ReadSceneReal(float& value) {
    char joined[MaxRun];
    const char* run = nullptr;
    std::size_t length = 0;
    bool tooLong = false;
    if (!NextRun(joined, run, length, tooLong)) {
        value = 0.0f;
        return true;
    }
    if (tooLong || !ParseReal(run, length, value)) return Refuse(run, length);
    return true;
}

std::string_view SceneBadNumber() {
    return {text.run, text.runLength};
}
