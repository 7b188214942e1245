// short_copy.h -- copies of a few bytes without a library call (graphics/ only).
//
// Spans of small polygons move a few bytes each; a call of memcpy costs more
// than the copy. These move the bytes in overlapping pieces of 16, 8, 4 or 2
// bytes (a byte written twice gets the same value both times); the source
// and the destination must not overlap.
#pragma once

#include <cstdint>
#include <cstring>

// Bytes up to which CopyShort does its own copy; longer ones go to memcpy.
inline constexpr uint32_t ShortCopyBytes = 128;

// Copies count bytes from `from` to `to`.
inline void CopyShort(uint8_t* to, const uint8_t* from, uint32_t count) {
    if (count > ShortCopyBytes) {
        std::memcpy(to, from, count);
    } else if (count >= 16) {
        // 16 .. 32 bytes in two pieces, longer ones in 16-byte steps
        std::memcpy(to, from, 16);
        for (uint32_t at = 16; at + 16 < count; at += 16) std::memcpy(to + at, from + at, 16);
        std::memcpy(to + count - 16, from + count - 16, 16);
    } else if (count >= 8) {
        std::memcpy(to, from, 8);
        std::memcpy(to + count - 8, from + count - 8, 8);
    } else if (count >= 4) {
        std::memcpy(to, from, 4);
        std::memcpy(to + count - 4, from + count - 4, 4);
    } else if (count >= 2) {
        std::memcpy(to, from, 2);
        std::memcpy(to + count - 2, from + count - 2, 2);
    } else if (count == 1) {
        to[0] = from[0];
    }
}

// Sets count bytes at `to` to value.
inline void FillShort(uint8_t* to, uint8_t value, uint32_t count) {
    if (count > ShortCopyBytes) {
        std::memset(to, value, count);
        return;
    }
    const uint64_t eight = 0x0101010101010101u * value;
    uint8_t sixteen[16];
    std::memcpy(sixteen, &eight, 8);
    std::memcpy(sixteen + 8, &eight, 8);
    if (count >= 16) {
        std::memcpy(to, sixteen, 16);
        for (uint32_t at = 16; at + 16 < count; at += 16) std::memcpy(to + at, sixteen, 16);
        std::memcpy(to + count - 16, sixteen, 16);
        return;
    }
    CopyShort(to, sixteen, count);
}
