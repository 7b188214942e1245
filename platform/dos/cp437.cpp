// cp437.cpp -- code page 437 to and from UTF-8 at run time.
#include "platform/dos/cp437.h"

// The range of c picks the length: one byte below 80h, two below 800h, three below 10000h,
// otherwise four. The lead byte takes the top bits and each further byte the next six, so 'ä'
// (E4h) becomes C3h A4h.
void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | c >> 6);
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | c >> 12);
        out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | c >> 18);
        out += static_cast<char>(0x80 | (c >> 12 & 0x3F));
        out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Needs i < text.size() on entry. At least one byte is consumed even on a bad sequence, which lets
// the loop in Utf8ToCp437 end.
char32_t NextCodePoint(std::string_view text, std::size_t& i) {
    unsigned char b = static_cast<unsigned char>(text[i++]);
    if (b < 0x80) return b;
    int extra = (b & 0xE0) == 0xC0 ? 1 : (b & 0xF0) == 0xE0 ? 2 : (b & 0xF8) == 0xF0 ? 3 : -1;
    if (extra < 0) return 0xFFFD;
    // Keeps the payload bits of the lead byte: 1Fh, 0Fh or 07h for 1, 2 or 3 further bytes.
    char32_t c = b & (0x3F >> extra);
    for (int k = 0; k < extra; ++k) {
        // The byte that breaks the sequence is not consumed; the next call starts with it.
        if (i >= text.size() || (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) return 0xFFFD;
        c = c << 6 | (static_cast<unsigned char>(text[i++]) & 0x3F);
    }
    return c;
}

char32_t Cp437ToUnicode(uint8_t byte, bool glyphs) {
    if (byte >= 0x80) return cp437_detail::HighHalf[byte - 0x80];
    if (glyphs) {
        // Byte 0 stays 0 even with glyphs, not the blank at LowGlyphs[0].
        if (byte > 0 && byte < 0x20) return cp437_detail::LowGlyphs[byte];
        if (byte == 0x7F) return 0x2302;
    }
    return byte;
}

std::string Cp437ToUtf8(std::string_view text, bool glyphs) {
    std::string out;
    out.reserve(text.size());
    for (char ch : text) AppendUtf8(out, Cp437ToUnicode(static_cast<uint8_t>(ch), glyphs));
    return out;
}

std::string Utf8ToCp437(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        int byte = cp437_detail::FromCodePoint(NextCodePoint(text, i));
        out += byte < 0 ? '?' : static_cast<char>(byte);
    }
    return out;
}
