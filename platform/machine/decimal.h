// decimal.h -- numbers of the automation variables and key scripts.
#pragma once

#include <cstdint>
#include <string_view>

// Decimal digits, with a leading '-' or '+' when `allowSign`, of any length
// (leading zeros included), in [lo, hi] (lo > INT64_MIN); false otherwise,
// `value` then untouched. Never overflows.
bool ParseDecimal(std::string_view text, int64_t lo, int64_t hi, bool allowSign, int64_t& value);
