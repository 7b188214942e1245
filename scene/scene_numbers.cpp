// scene_numbers.cpp -- the scene text's integers and reals, of any length, wherever they stand.
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <string>

#include "scene/scene_text.h"
#include "scene/scene_text_buffer.h"

namespace {

// A run that goes on in the next block, joined (kept for the next run).
std::string Joined;

// The run of characters above the blank after skipping blanks and line ends;
// false when the text ends first. The run is left in the block where it lies
// there whole, else it is joined in `Joined`; the reading position moves
// right behind it.
bool NextRun(std::string_view& run) {
    for (;;) {
        // Blanks and line ends, block by block.
        while (SceneText.pos < SceneText.end && SceneText.data[SceneText.pos] <= ' ')
            ++SceneText.pos;
        if (SceneText.pos < SceneText.end) break;
        if (!FillSceneBlock()) return false;
    }
    const auto runEnd = [](const uint8_t* p, const uint8_t* stop) {
        while (p<stop&& * p> ' ') ++p;
        return p;
    };
    const uint8_t* start = SceneText.data + SceneText.pos;
    const uint8_t* stop = SceneText.data + SceneText.end;
    const uint8_t* p = runEnd(start, stop);
    SceneText.pos = static_cast<uint32_t>(p - SceneText.data);
    if (p < stop || SceneText.finished) {
        run = {reinterpret_cast<const char*>(start), static_cast<std::size_t>(p - start)};
        return true;
    }
    // The run goes on in the next blocks.
    Joined.assign(start, p);
    while (FillSceneBlock()) {
        start = SceneText.data;
        stop = start + SceneText.end;
        p = runEnd(start, stop);
        Joined.append(start, p);
        SceneText.pos = static_cast<uint32_t>(p - SceneText.data);
        if (p < stop) break;
    }
    run = Joined;
    return true;
}

bool Refuse(std::string_view run) {
    SceneText.runLength = run.size() < SceneMaxRun ? run.size() : SceneMaxRun;
    std::memcpy(SceneText.run, run.data(), SceneText.runLength);
    return false;
}

inline bool IsDigit(uint8_t c) {
    return static_cast<uint32_t>(c - '0') <= 9;
}

int HexDigit(uint8_t c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The integer from p on: an optional sign, then decimal digits or "$" and
// hexadecimal digits, kept modulo 65536 in `value` (the sum wraps modulo
// 2^32, a multiple of 65536, as it grows). The end of the digits, or nullptr
// when there are none.
inline const uint8_t* ScanInteger(const uint8_t* p, const uint8_t* stop, uint16_t& value) {
    const bool negative = p < stop && *p == '-';
    if (p < stop && (*p == '-' || *p == '+')) ++p;
    uint32_t acc = 0;
    const uint8_t* digits;
    if (p < stop && *p == '$') {
        int d;
        for (digits = ++p; p < stop && (d = HexDigit(*p)) >= 0; ++p)
            acc = acc * 16u + static_cast<uint32_t>(d);
    } else {
        for (digits = p; p < stop && IsDigit(*p); ++p) acc = acc * 10u + (*p - '0');
    }
    if (p == digits) return nullptr;
    acc &= 0xFFFFu;
    value = static_cast<uint16_t>(negative ? 0x10000u - acc : acc);
    return p;
}

// Decimal exponent of a real's digits: the value lies below 1 when it is 0
// or less. Saturated far beyond any float.
int64_t DecimalExponent(std::string_view s) {
    constexpr int64_t Far = 1'000'000;
    std::size_t i = s[0] == '+' || s[0] == '-' ? 1 : 0;
    int64_t exponent = 0;
    bool leading = true;  // still in the zeros before the first significant digit
    for (; i < s.size() && IsDigit(s[i]); ++i)
        if (!(leading = leading && s[i] == '0') && exponent < Far) ++exponent;
    if (i < s.size() && s[i] == '.')
        for (++i; i < s.size() && IsDigit(s[i]) && leading && s[i] == '0'; ++i)
            if (exponent > -Far) --exponent;
    while (i < s.size() && s[i] != 'e' && s[i] != 'E') ++i;
    if (i == s.size()) return exponent;
    int64_t explicitExponent = 0;
    const bool negative = s[++i] == '-';
    if (s[i] == '+' || s[i] == '-') ++i;
    for (; i < s.size(); ++i)
        if (explicitExponent < Far) explicitExponent = explicitExponent * 10 + (s[i] - '0');
    return negative ? exponent - explicitExponent : exponent + explicitExponent;
}

// An optional sign, digits with an optional fraction, an optional exponent.
bool IsRealSyntax(std::string_view s) {
    std::size_t i = 0, n = s.size();
    if (i < n && (s[i] == '+' || s[i] == '-')) ++i;
    std::size_t mantissaDigits = 0;
    while (i < n && IsDigit(s[i])) ++i, ++mantissaDigits;
    if (i < n && s[i] == '.') {
        ++i;
        while (i < n && IsDigit(s[i])) ++i, ++mantissaDigits;
    }
    if (mantissaDigits == 0) return false;
    if (i < n && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < n && (s[i] == '+' || s[i] == '-')) ++i;
        std::size_t exponentDigits = 0;
        while (i < n && IsDigit(s[i])) ++i, ++exponentDigits;
        if (exponentDigits == 0) return false;
    }
    return i == n;
}

bool ParseReal(std::string_view s, float& value) {
    if (!IsRealSyntax(s)) return false;
    const char* first = s[0] == '+' ? s.data() + 1 : s.data();
    const char* last = s.data() + s.size();
    float parsed = 0.0f;
#ifdef __EMSCRIPTEN__
    // the browser build's library has no from_chars for floats; strtof reads the same syntax
    const std::string text(first, last);
    char* end = nullptr;
    errno = 0;
    parsed = std::strtof(text.c_str(), &end);
    const bool outOfRange = errno == ERANGE;
    const bool whole = end == text.c_str() + text.size();
#else
    const auto result = std::from_chars(first, last, parsed, std::chars_format::general);
    const bool outOfRange = result.ec == std::errc::result_out_of_range;
    const bool whole = result.ec == std::errc() && result.ptr == last;
#endif
    if (outOfRange) {
        // Too small for a float: zero of its sign. Too large: not a number we can keep.
        if (DecimalExponent(s) > 0) return false;
        parsed = s[0] == '-' ? -0.0f : 0.0f;
    } else if (!whole) {
        return false;
    }
    value = parsed;
    return true;
}

// The common integer: blanks, then a number ended by a blank or a line end
// that is in the block too. p moves behind the digits; anything else is
// false with p where it was.
inline bool IntegerInBlock(const uint8_t*& p, const uint8_t* stop, int16_t& value) {
    const uint8_t* q = p;
    while (q < stop && (*q == ' ' || *q == '\t')) ++q;
    uint16_t number = 0;
    q = ScanInteger(q, stop, number);
    if (q == nullptr || q == stop || *q > ' ') return false;
    value = static_cast<int16_t>(number);
    p = q;
    return true;
}

// A whole run as an integer.
bool ParseInteger(std::string_view run, int16_t& value) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(run.data());
    uint16_t number = 0;
    if (ScanInteger(bytes, bytes + run.size(), number) != bytes + run.size()) return false;
    value = static_cast<int16_t>(number);
    return true;
}

// The next run as parse(run, value) reads it, or refused; a number at the
// very end of the text reads 0.
template <class T, class Parse>
bool ReadRun(T& value, Parse parse) {
    std::string_view run;
    if (!NextRun(run)) {
        value = T{};
        return true;
    }
    return parse(run, value) || Refuse(run);
}

}  // namespace

bool ReadSceneInteger(int16_t& value) {
    const uint8_t* p = SceneText.data + SceneText.pos;
    // everything else: line ends before the number, block edges, errors; the
    // run is found again from the reading position
    if (!IntegerInBlock(p, SceneText.data + SceneText.end, value))
        return ReadRun(value, ParseInteger);
    SceneText.pos = static_cast<uint32_t>(p - SceneText.data);
    return true;
}

bool ReadSceneIntegers(int16_t* values, int count) {
    // The reading position stays in a register while the numbers are common.
    const uint8_t* p = SceneText.data + SceneText.pos;
    int i = 0;
    while (i < count && IntegerInBlock(p, SceneText.data + SceneText.end, values[i])) ++i;
    SceneText.pos = static_cast<uint32_t>(p - SceneText.data);
    for (; i < count; ++i)
        if (!ReadSceneInteger(values[i])) return false;
    return true;
}

bool ReadSceneIntegersThenKeyword(int16_t* values, int count, uint32_t& keyword) {
    // The reading position stays in a register from the first number to the keyword.
    const uint8_t* p = SceneText.data + SceneText.pos;
    const uint8_t* const stop = SceneText.data + SceneText.end;
    int i = 0;
    while (i < count && IntegerInBlock(p, stop, values[i])) ++i;
    if (i == count && stop - p >= 8) {
        if (const uint8_t* behind = KeywordInBlock(p, keyword)) {
            SceneText.pos = static_cast<uint32_t>(behind - SceneText.data);
            return true;
        }
    }
    SceneText.pos = static_cast<uint32_t>(p - SceneText.data);
    for (; i < count; ++i)
        if (!ReadSceneInteger(values[i])) return false;
    keyword = NextKeyword();
    return true;
}

bool ReadSceneReal(float& value) {
    return ReadRun(value, ParseReal);
}

std::string_view SceneBadNumber() {
    return {SceneText.run, SceneText.runLength};
}
