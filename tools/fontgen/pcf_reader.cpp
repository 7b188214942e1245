// pcf_reader.cpp -- PCF tables: properties, metrics, bitmaps and encodings.
#include "pcf_reader.h"

#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <cstring>

namespace {

// Table types and format bits of the PCF file.
constexpr uint32_t PcfProperties = 1u << 0;
constexpr uint32_t PcfMetrics = 1u << 2;
constexpr uint32_t PcfBitmaps = 1u << 3;
constexpr uint32_t PcfEncodings = 1u << 5;
// PcfByteMsb and PcfBitMsb are tested against a format word, never against a table type, so
// sharing their values with PcfMetrics and PcfBitmaps causes no clash.
constexpr uint32_t PcfByteMsb = 1u << 2;
constexpr uint32_t PcfBitMsb = 1u << 3;
constexpr uint32_t PcfCompressedMetrics = 0x100;

// A bounds-checked reader over one table; the byte order follows its format word.
struct TableReader {
    const std::vector<uint8_t>& data;
    size_t pos;
    size_t end;
    bool msb = false;
    // Once a read runs past the end this stays false and later reads return 0 without moving, so a
    // caller can read a whole run of fields and check it once afterwards.
    bool ok = true;

    bool Need(size_t n) {
        if (!ok || pos + n > end) ok = false;
        return ok;
    }
    uint32_t U32() {
        if (!Need(4)) return 0;
        const uint8_t* p = &data[pos];
        pos += 4;
        return msb ? (uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3])
                   : (uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0]);
    }
    int32_t I32() { return static_cast<int32_t>(U32()); }
    int16_t I16() {
        if (!Need(2)) return 0;
        const uint8_t* p = &data[pos];
        pos += 2;
        return static_cast<int16_t>(msb ? (p[0] << 8 | p[1]) : (p[1] << 8 | p[0]));
    }
    uint8_t U8() {
        if (!Need(1)) return 0;
        return data[pos++];
    }
};

struct TableEntry {
    uint32_t type = 0;
    uint32_t format = 0;
    uint32_t size = 0;
    uint32_t offset = 0;
};

struct Metric {
    int left = 0, right = 0, advance = 0, ascent = 0, descent = 0;
};

// Opens a table: reads its own format word (always little-endian) and sets the byte order.
bool OpenTable(const std::vector<uint8_t>& data, const TableEntry& t, TableReader& r,
               uint32_t& format) {
    if (uint64_t(t.offset) + t.size > data.size() || t.size < 4) return false;
    r.pos = t.offset;
    r.end = t.offset + t.size;
    r.msb = false;
    format = r.U32();
    // The byte order may change only after the format word has been read; from here on U32 and I16
    // follow the table's own order.
    r.msb = (format & PcfByteMsb) != 0;
    return r.ok;
}

// Reads the records first and the string block after them, because names and string values are
// offsets into that block and cannot be resolved until its start is known.
bool ReadProperties(const std::vector<uint8_t>& data, const TableEntry& t, PcfFont& font) {
    TableReader r{data, 0, 0};
    uint32_t format;
    if (!OpenTable(data, t, r, format)) return false;
    int32_t count = r.I32();
    if (count < 0 || count > 10000) return false;
    struct Prop {
        int32_t name;
        bool isString;
        int32_t value;
    };
    std::vector<Prop> props(count);
    for (auto& p : props) {
        p.name = r.I32();
        p.isString = r.U8() != 0;
        p.value = r.I32();
    }
    // Each record takes 9 bytes, so the count's remainder by 4 is also that of the whole list: 5
    // records take 45 bytes and 3 are skipped to reach 48. Should this step past the table, the
    // next read fails.
    if (count & 3) r.pos += 4 - (count & 3);
    int32_t stringSize = r.I32();
    if (!r.ok || stringSize < 0 || !r.Need(stringSize)) return false;
    size_t strings = r.pos;
    // An offset outside the block gives an empty string, and strnlen stops at the block's end when
    // the last string has no terminating zero.
    auto text = [&](int32_t off) -> std::string {
        if (off < 0 || off >= stringSize) return {};
        const char* s = reinterpret_cast<const char*>(&data[strings + off]);
        return std::string(s, strnlen(s, stringSize - off));
    };
    for (const auto& p : props) {
        std::string name = text(p.name);
        if (name == "FONT_ASCENT" && !p.isString) font.ascent = p.value;
        if (name == "FONT_DESCENT" && !p.isString) font.descent = p.value;
        if (name == "CHARSET_REGISTRY" && p.isString) {
            font.registry = text(p.value);
            for (auto& c : font.registry)
                c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        }
        if (name == "CHARSET_ENCODING" && p.isString) font.encoding = text(p.value);
    }
    return true;
}

bool ReadMetrics(const std::vector<uint8_t>& data, const TableEntry& t, std::vector<Metric>& out) {
    TableReader r{data, 0, 0};
    uint32_t format;
    if (!OpenTable(data, t, r, format)) return false;
    if (format & PcfCompressedMetrics) {
        // The cast keeps counts above 32767 positive: 0x8001 is 32769 glyphs, not a negative
        // number.
        int count = static_cast<uint16_t>(r.I16());
        out.resize(count);
        for (auto& m : out) {
            // Compressed fields are single bytes biased by 0x80, so 0x85 means 5 and 0x7E means
            // -2.
            m.left = r.U8() - 0x80;
            m.right = r.U8() - 0x80;
            m.advance = r.U8() - 0x80;
            m.ascent = r.U8() - 0x80;
            m.descent = r.U8() - 0x80;
        }
    } else {
        int32_t count = r.I32();
        if (count < 0 || count > 0x110000) return false;
        out.resize(count);
        for (auto& m : out) {
            m.left = r.I16();
            m.right = r.I16();
            m.advance = r.I16();
            m.ascent = r.I16();
            m.descent = r.I16();
            r.I16();  // attributes
        }
    }
    return r.ok;
}

// Unpacks every glyph's bitmap with its metric.
bool ReadBitmaps(const std::vector<uint8_t>& data, const TableEntry& t,
                 const std::vector<Metric>& metrics, std::vector<PcfGlyph>& out) {
    TableReader r{data, 0, 0};
    uint32_t format;
    if (!OpenTable(data, t, r, format)) return false;
    int32_t count = r.I32();
    // Glyph i is paired with metric i, so ReadMetrics must have run first and both counts must
    // agree.
    if (count < 0 || static_cast<size_t>(count) != metrics.size()) return false;
    std::vector<uint32_t> offsets(count);
    for (auto& o : offsets) o = r.U32();
    uint32_t sizes[4];
    for (auto& s : sizes) s = r.U32();
    if (!r.ok) return false;
    // Both values are powers of two from 1 to 8 bytes: pad is the multiple each row is rounded up
    // to, unit the group within which bytes may be swapped.
    const int pad = 1 << (format & 3);
    const int unit = 1 << ((format >> 4) & 3);
    const bool bitMsb = (format & PcfBitMsb) != 0;
    const bool byteMsb = (format & PcfByteMsb) != 0;
    const size_t base = r.pos;
    // The table lists one total size for each of the four paddings; the one matching this table's
    // padding bounds the bitmap data.
    const size_t total = sizes[format & 3];
    if (base + total > r.end) return false;
    out.resize(count);
    for (int32_t i = 0; i < count; ++i) {
        const Metric& m = metrics[i];
        PcfGlyph& g = out[i];
        g.width = std::max(0, m.right - m.left);
        g.height = std::max(0, m.ascent + m.descent);
        g.left = m.left;
        g.ascent = m.ascent;
        g.advance = m.advance;
        if (g.width > 1024 || g.height > 1024) return false;
        g.bits.assign(size_t(g.width) * g.height, 0);
        // Rounds the row up to whole padding units: width 33 with pad 4 gives (33 + 31) / 32 * 4 =
        // 8 bytes.
        const size_t rowBytes = (size_t(g.width) + pad * 8 - 1) / (pad * 8) * pad;
        if (offsets[i] + rowBytes * g.height > total) return false;
        for (int y = 0; y < g.height; ++y) {
            const size_t row = base + offsets[i] + rowBytes * y;
            for (int x = 0; x < g.width; ++x) {
                // Counts bytes from the left edge. When swapped with a unit of 4, byte 1 becomes 0
                // * 4 + (3 - 1) = 2 and byte 5 becomes 6.
                size_t byte = x / 8;
                // when the byte order differs from the bit order, bytes are swapped within a unit
                if (byteMsb != bitMsb) byte = (byte / unit) * unit + (unit - 1 - byte % unit);
                const uint8_t b = data[row + byte];
                const int bit = bitMsb ? 7 - x % 8 : x % 8;
                g.bits[size_t(y) * g.width + x] = (b >> bit) & 1;
            }
        }
    }
    return true;
}

// Must follow ReadProperties, since the registry decides which codes are kept, and ReadBitmaps,
// whose glyphs the indices select. A glyph is copied for each code that names it, so several codes
// may share one picture.
bool ReadEncodings(const std::vector<uint8_t>& data, const TableEntry& t, size_t glyphCount,
                   const std::vector<PcfGlyph>& glyphs, PcfFont& font) {
    TableReader r{data, 0, 0};
    uint32_t format;
    if (!OpenTable(data, t, r, format)) return false;
    const int min2 = r.I16(), max2 = r.I16(), min1 = r.I16(), max1 = r.I16();
    r.I16();  // default char
    if (!r.ok || min2 > max2 || min1 > max1 || max2 > 255 || max1 > 255 || min1 < 0 || min2 < 0)
        return false;
    const bool unicode = font.registry == "ISO10646";
    const bool latin1 = font.registry == "ISO8859" && font.encoding == "1";
    for (int b1 = min1; b1 <= max1; ++b1) {
        for (int b2 = min2; b2 <= max2; ++b2) {
            // Indices are stored with b2 running fastest, so one is read for every pair, even if
            // it is then skipped, to stay in step. 0xFFFF marks a code without a glyph.
            const uint16_t index = static_cast<uint16_t>(r.I16());
            if (!r.ok) return false;
            if (index == 0xFFFF || index >= glyphCount) continue;
            const char32_t code = static_cast<char32_t>(b1 * 256 + b2);
            // other registries are trusted for ASCII only
            if (!unicode && !(latin1 && code < 256) && !(code >= 32 && code < 127)) continue;
            font.glyphs[code] = glyphs[index];
        }
    }
    return true;
}

}  // namespace

// The readers run in dependency order and the first failure sets the message. The font is not
// cleared here, and after a failure it may already hold properties or some glyphs.
bool ParsePcf(const std::vector<uint8_t>& data, PcfFont& font, std::string& error) {
    if (data.size() < 8 || std::memcmp(data.data(), "\1fcp", 4) != 0) {
        error = "not a PCF font";
        return false;
    }
    TableReader header{data, 4, data.size()};
    const uint32_t count = header.U32();
    if (count > 64) {
        error = "bad table count";
        return false;
    }
    TableEntry props, metrics, bitmaps, encodings;
    for (uint32_t i = 0; i < count; ++i) {
        TableEntry e;
        e.type = header.U32();
        e.format = header.U32();
        e.size = header.U32();
        e.offset = header.U32();
        // If a type occurs twice the later entry wins; one that never occurs leaves type at 0,
        // which the check after the loop reports as missing.
        if (e.type == PcfProperties) props = e;
        if (e.type == PcfMetrics) metrics = e;
        if (e.type == PcfBitmaps) bitmaps = e;
        if (e.type == PcfEncodings) encodings = e;
    }
    if (!header.ok || !props.type || !metrics.type || !bitmaps.type || !encodings.type) {
        error = "PCF tables missing";
        return false;
    }
    std::vector<Metric> m;
    std::vector<PcfGlyph> glyphs;
    if (!ReadProperties(data, props, font))
        error = "bad PCF properties";
    else if (!ReadMetrics(data, metrics, m))
        error = "bad PCF metrics";
    else if (!ReadBitmaps(data, bitmaps, m, glyphs))
        error = "bad PCF bitmaps";
    else if (!ReadEncodings(data, encodings, glyphs.size(), glyphs, font))
        error = "bad PCF encodings";
    else
        return true;
    return false;
}

bool ReadPcfFile(const std::string& path, PcfFont& font, std::string& error) {
    // gzread reads plain files unchanged, so .pcf and .pcf.gz both work
    gzFile f = gzopen(path.c_str(), "rb");
    if (!f) {
        error = "cannot open " + path;
        return false;
    }
    std::vector<uint8_t> data;
    uint8_t buffer[65536];
    int n;
    while ((n = gzread(f, buffer, sizeof buffer)) > 0) {
        data.insert(data.end(), buffer, buffer + n);
        // The limit of 64 MiB applies to the decompressed bytes, so a small file that expands
        // enormously is stopped too. Setting n to -1 sends it down the same path as a read error.
        if (data.size() > (64u << 20)) {
            n = -1;
            break;
        }
    }
    gzclose(f);
    if (n < 0) {
        error = "cannot read " + path;
        return false;
    }
    // Starting from an empty font keeps glyphs and properties of an earlier read out of this one.
    font = PcfFont{};
    font.file = path;
    if (!ParsePcf(data, font, error)) {
        error = path + ": " + error;
        return false;
    }
    return true;
}

// The pointer refers into the font's own map, so it lasts only until that glyph is removed or the
// font is reassigned, as ReadPcfFile does.
const PcfGlyph* FindPcfGlyph(const PcfFont& font, char32_t code) {
    auto it = font.glyphs.find(code);
    return it == font.glyphs.end() ? nullptr : &it->second;
}
