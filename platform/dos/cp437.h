// cp437.h -- code page 437 texts: compile-time conversion of UTF-8 literals, and back.
//
// Every text inside the system is a byte string in code page 437. Source files
// are UTF-8, so a literal is written as it reads and converted at compile time:
//
//     constexpr std::string_view title = "Präzision"_cp437;   // 'ä' becomes 84h
//
// A character that code page 437 does not have fails to compile. Bytes 0..31
// and 127 stay control characters (no glyph mapping) in literals.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace cp437_detail {

// Unicode code points of bytes 128..255.
inline constexpr char32_t HighHalf[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF,
    0x00EE, 0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA,
    0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557,
    0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559,
    0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4,
    0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0};

// Unicode code points shown for the control bytes 1..31 and 127 (glyphs of the PC).
inline constexpr char32_t LowGlyphs[32] = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9,
    0x2642, 0x2640, 0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7,
    0x25AC, 0x21A8, 0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC};

// Byte for a code point; -1 when code page 437 has none. Control glyphs
// (U+263A ...) map to their bytes too, so "►" becomes 10h.
constexpr int FromCodePoint(char32_t c) {
    if (c < 0x80) return static_cast<int>(c);
    for (int i = 0; i < 128; ++i)
        if (HighHalf[i] == c) return 128 + i;
    for (int i = 1; i < 32; ++i)
        if (LowGlyphs[i] == c) return i;
    if (c == 0x2302) return 127;
    return -1;
}

template <std::size_t N>
struct Utf8Literal {
    char text[N]{};
    consteval Utf8Literal(const char (&s)[N]) {
        for (std::size_t i = 0; i < N; ++i) text[i] = s[i];
    }
};

struct Converted {
    std::array<char, 512> bytes{};
    std::size_t length = 0;
};

template <std::size_t N>
consteval Converted Convert(const Utf8Literal<N>& in) {
    Converted out;
    std::size_t i = 0;
    while (i + 1 < N) {
        unsigned char b = static_cast<unsigned char>(in.text[i]);
        char32_t c;
        int extra;
        if (b < 0x80) {
            c = b;
            extra = 0;
        } else if ((b & 0xE0) == 0xC0) {
            c = b & 0x1F;
            extra = 1;
        } else if ((b & 0xF0) == 0xE0) {
            c = b & 0x0F;
            extra = 2;
        } else {
            c = b & 0x07;
            extra = 3;
        }
        for (int k = 1; k <= extra; ++k)
            c = (c << 6) | (static_cast<unsigned char>(in.text[i + k]) & 0x3F);
        i += 1 + extra;
        int byte = FromCodePoint(c);
        if (byte < 0) throw "character not in code page 437";
        out.bytes[out.length++] = static_cast<char>(byte);
    }
    return out;
}

template <Utf8Literal S>
struct Storage {
    static constexpr Converted value = Convert(S);
};

}  // namespace cp437_detail

// "text"_cp437: the literal as code page 437 bytes (static storage).
template <cp437_detail::Utf8Literal S>
consteval std::string_view operator""_cp437() {
    return {cp437_detail::Storage<S>::value.bytes.data(), cp437_detail::Storage<S>::value.length};
}

// Decodes one UTF-8 character at text[i], advancing i; U+FFFD for a bad sequence.
char32_t NextCodePoint(std::string_view text, std::size_t& i);
// Appends code point c in UTF-8.
void AppendUtf8(std::string& out, char32_t c);
// Code point of one byte (control bytes as their PC glyphs when glyphs is true).
char32_t Cp437ToUnicode(uint8_t byte, bool glyphs = false);
// Whole texts; Utf8ToCp437 turns characters without a byte into '?'.
std::string Cp437ToUtf8(std::string_view text, bool glyphs = false);
std::string Utf8ToCp437(std::string_view text);
