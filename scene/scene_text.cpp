// scene_text.cpp -- block-buffered scene text: line ends, Ctrl-Z, keywords and numbers.
#include "scene/scene_text.h"

#include <charconv>
#include <cstring>

namespace {

constexpr uint32_t BlockSize = 64 * 1024;
constexpr uint8_t CtrlZ = 26;
constexpr std::size_t MaxRun = 255;  // longest run kept for a number or a message

struct TextState {
    DosFile* file = nullptr;           // source file, or null for memory
    std::string_view memory;           // source memory
    const uint8_t* data = nullptr;     // current block
    uint32_t pos = 0, end = 0;         // reading position and end of the block
    bool finished = true;              // no block follows the current one
    uint16_t error = 0;                // DOS code of a failed read
    char keyword[2] = {};              // last keyword
    uint8_t keywordLength = 0;
    char run[MaxRun] = {};             // last refused number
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

inline bool LineEnd(int c) { return c < 0 || c == '\r' || c == '\n'; }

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
// false when the text ends first. Runs longer than MaxRun are cut (tooLong).
bool NextRun(char* run, std::size_t& length, bool& tooLong) {
    int c;
    while ((c = Peek()) >= 0 && c <= ' ') ++text.pos;
    if (c < 0) return false;
    length = 0;
    tooLong = false;
    while ((c = Peek()) > ' ') {
        if (length < MaxRun) run[length++] = static_cast<char>(c);
        else tooLong = true;
        ++text.pos;
    }
    return true;
}

bool Refuse(const char* run, std::size_t length) {
    std::memcpy(text.run, run, length);
    text.runLength = length;
    return false;
}

inline bool IsDigit(char c) { return c >= '0' && c <= '9'; }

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
    for (; i < n; ++i) {
        const int d = hex ? HexDigit(s[i]) : (IsDigit(s[i]) ? s[i] - '0' : -1);
        if (d < 0) return false;
        acc = (acc * (hex ? 16u : 10u) + static_cast<uint32_t>(d)) & 0xFFFFu;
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
        if (!negativeExponent) return false;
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

uint16_t SceneTextError() { return text.error; }

bool SceneEof() { return Peek() < 0; }

bool SceneEoln() { return LineEnd(Peek()); }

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

bool ReadSceneLine(std::string& line) {
    line.clear();
    if (SceneEof()) return false;
    int c;
    while (!LineEnd(c = Peek())) {
        if (line.size() == MaxRun) {
            SkipSceneLine();
            return true;
        }
        line += static_cast<char>(c);
        ++text.pos;
    }
    SkipLineEnd();
    return true;
}

void NextKeyword() {
    do {
        // Up to two characters of the current line.
        text.keywordLength = 0;
        while (text.keywordLength < 2 && !SceneEoln())
            text.keyword[text.keywordLength++] = static_cast<char>(text.data[text.pos++]);
        // A remark: the rest of its line goes.
        if (text.keywordLength == 2 && text.keyword[0] == 'r' && text.keyword[1] == 'm') {
            text.keywordLength = 0;
            SkipSceneLine();
        }
        if (SceneEoln()) SkipLineEnd();
    } while (text.keywordLength == 0 && !SceneEof());
}

std::string_view SceneKeyword() { return {text.keyword, text.keywordLength}; }

bool ReadSceneInteger(int16_t& value) {
    char run[MaxRun];
    std::size_t length = 0;
    bool tooLong = false;
    if (!NextRun(run, length, tooLong)) {
        value = 0;
        return true;
    }
    if (tooLong || !ParseInteger(run, length, value)) return Refuse(run, length);
    return true;
}

bool ReadSceneReal(float& value) {
    char run[MaxRun];
    std::size_t length = 0;
    bool tooLong = false;
    if (!NextRun(run, length, tooLong)) {
        value = 0.0f;
        return true;
    }
    if (tooLong || !ParseReal(run, length, value)) return Refuse(run, length);
    return true;
}

std::string_view SceneBadNumber() { return {text.run, text.runLength}; }
