// automation_numbers_fuzz.cpp -- every number of the automation variables on any text.
//
// ParseDecimal is checked against a reference that reads the digits without
// a machine word; KUBOLUX_SPEED, KUBOLUX_CLOCK and the key script's wait: and
// mouse: must accept exactly what their rules allow.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host/host_input.h"
#include "platform/host/host_io.h"

namespace {

struct Range {
    int64_t lo, hi;
    bool allowSign;
};

constexpr Range Ranges[] = {
    {0, INT32_MAX, false},          // KUBOLUX_SPEED
    {0, 0xFFFFFFFFll, true},        // wait:MS
    {-32768, 32767, true},          // mouse:DX,DY
    {-INT64_MAX, INT64_MAX, true},  // the whole word
    {0, 0, true},
    {0, 9, false},  // small bounds: digits above them
};

// Reference: sign, digits, and a comparison of digit strings against the bounds.
bool Reference(std::string_view text, const Range& range, int64_t& value) {
    size_t i = 0;
    bool negative = false;
    if (range.allowSign && i < text.size() && (text[i] == '-' || text[i] == '+'))
        negative = text[i++] == '-';
    if (i == text.size()) return false;
    for (size_t k = i; k < text.size(); ++k)
        if (text[k] < '0' || text[k] > '9') return false;
    while (i + 1 < text.size() && text[i] == '0') ++i;
    const std::string_view digits = text.substr(i);
    if (digits.size() > 19) return false;  // beyond every bound
    unsigned __int128 magnitude = 0;
    for (char c : digits) magnitude = magnitude * 10 + static_cast<unsigned>(c - '0');
    const __int128 v =
        negative ? -static_cast<__int128>(magnitude) : static_cast<__int128>(magnitude);
    if (v < range.lo || v > range.hi) return false;
    value = static_cast<int64_t>(v);
    return true;
}

void Check(bool condition) {
    if (!condition) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    for (const Range& range : Ranges) {
        int64_t got = 7, expected = 7;
        const bool ok = ParseDecimal(text, range.lo, range.hi, range.allowSign, got);
        Check(ok == Reference(text, range, expected));
        Check(got == expected);
    }

    std::string error;
    int64_t speed = 0;
    Check(SetPictureSpeed(text, error) == Reference(text, Ranges[0], speed));
    SetPictureSpeedValue(-1);
    if (StartVirtualClock(text, error)) {
        Check(text.size() == 8 && text[2] == ':' && text[5] == ':');
        StopVirtualClock();
    }

    std::vector<ScriptToken> tokens;
    int64_t ms = 0;
    const bool wait = ParseKeyScript("wait:" + text, tokens, error);
    // one token of the script: only digits, signs and commas
    const bool plain = text.find_first_not_of("0123456789+-,") == std::string::npos;
    if (plain) {
        Check(wait == Reference(text, {0, 0xFFFFFFFFll, false}, ms));
        if (wait) Check(tokens.size() == 1 && tokens[0].ms == ms);
    }
    tokens.clear();
    const bool mouse = ParseKeyScript("mouse:" + text, tokens, error);
    if (plain) {
        const size_t comma = text.find(',');
        int64_t dx = 0, dy = 0;
        const bool expected = comma != std::string::npos &&
                              Reference(text.substr(0, comma), Ranges[2], dx) &&
                              Reference(text.substr(comma + 1), Ranges[2], dy);
        Check(mouse == expected);
        if (mouse) Check(tokens.size() == 1 && tokens[0].dx == dx && tokens[0].dy == dy);
    }
    return 0;
}
