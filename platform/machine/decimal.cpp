// decimal.cpp -- overflow-checked decimal numbers of the automation variables and key scripts.
#include "platform/machine/decimal.h"

#include <cstdint>
#include <string_view>

bool ParseDecimal(std::string_view text, int64_t lo, int64_t hi, bool allowSign, int64_t& value) {
    size_t i = 0;
    bool negative = false;
    if (allowSign && i < text.size() && (text[i] == '-' || text[i] == '+'))
        negative = text[i++] == '-';
    if (i == text.size()) return false;
    // the magnitude stops growing once it is past the range: leading zeros never overflow
    const uint64_t limit = static_cast<uint64_t>(negative ? -(lo < 0 ? lo : 0) : (hi > 0 ? hi : 0));
    uint64_t magnitude = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        const uint64_t digit = static_cast<uint64_t>(text[i] - '0');
        if (digit > limit || magnitude > (limit - digit) / 10) return false;
        magnitude = magnitude * 10 + digit;
    }
    const int64_t v = negative ? -static_cast<int64_t>(magnitude) : static_cast<int64_t>(magnitude);
    if (v < lo || v > hi) return false;
    value = v;
    return true;
}
