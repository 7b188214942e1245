// mesh_precheck.cpp -- lengths and counts of a mesh file's header against its size.
#include "import/mesh_precheck.h"

#include <algorithm>
#include <cstdint>
#include <string_view>

#include "platform/dos/dos.h"

namespace {

// Compares the lengths and counts that a mesh file's header claims with the file's real size, so
// that impossible claims are found without parsing the model. MeshPlainlyBroken loads the start of
// the file into a Head and passes it to the format checks until one reports a fault and fills
// `detail`. Binary glTF is known by its signature, the other formats are chosen by extension. A
// false result only means that no such fault was found, not that the file is valid.
constexpr uint32_t HeadBytes = 64 * 1024;  // what is read of the file's start

// `size` is that of the whole file while `bytes` may be shorter: claims are measured against
// `size`, reads bounded by `bytes`. The file stays open because GlbBroken reads beyond the head.
struct Head {
    DosFile file;
    uint64_t size = 0;
    std::string bytes;  // the first HeadBytes at most
};

// Goes from the highest byte p[3] down; the cast to uint8_t keeps a negative char from spreading
// its sign bits. The caller makes sure of four bytes.
uint32_t Little32(const char* p) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<uint8_t>(p[i]);
    return v;
}

std::string Lowered(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    return out;
}

std::string ExtensionOf(const std::string& fileName) {
    const size_t dot = fileName.rfind('.');
    if (dot == std::string::npos || dot < DosNameStart(fileName)) return "";
    return Lowered(std::string_view(fileName).substr(dot));
}

std::string TooLarge(std::string_view what, uint64_t claimed, uint64_t size) {
    return std::string(what) + " " + std::to_string(claimed) + " größer als die Datei (" +
           std::to_string(size) + " Bytes)";
}

// Binary glTF: 12 bytes of header, then chunks of length, type and data.
bool GlbBroken(Head& head, std::string& detail) {
    if (head.bytes.size() < 12 || head.bytes.compare(0, 4, "glTF") != 0) return false;
    const uint64_t length = Little32(head.bytes.data() + 8);
    if (length > head.size) {
        detail = TooLarge("glTF-Länge", length, head.size);
        return true;
    }
    // Hops from chunk header to chunk header without reading the data. Each step advances at least
    // 8 bytes, so the loop ends, and the 64-bit sums cannot wrap on a length near 2^32. In a file
    // of 100 bytes a chunk at 12 may claim 80 (12 + 8 + 80 = 100), but not 81.
    uint64_t at = 12;
    while (at + 8 <= head.size) {
        char chunk[8];
        uint32_t got = 0;
        // A failed seek or a short read gives no verdict rather than a broken file.
        if (DosSeek(head.file, static_cast<uint32_t>(at)) != 0 ||
            DosRead(head.file, chunk, 8, got) != 0 || got != 8)
            return false;
        const uint64_t chunkLength = Little32(chunk);
        if (at + 8 + chunkLength > head.size) {
            detail = TooLarge("glTF-Abschnitt", chunkLength, head.size);
            return true;
        }
        at += 8 + chunkLength;
    }
    return false;
}

// The number after `word` at the start of a header line, or -1.
int64_t CountAfter(std::string_view line, std::string_view word) {
    if (line.substr(0, word.size()) != word) return -1;
    size_t i = word.size();
    while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;  // the element's name
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    int64_t value = 0;
    bool digits = false;
    for (; i < line.size() && line[i] >= '0' && line[i] <= '9'; ++i) {
        digits = true;
        // Stops before the multiplication could overflow; INT64_MAX then exceeds any real file
        // size and is reported as too large.
        if (value > (INT64_MAX - 9) / 10) return INT64_MAX;
        value = value * 10 + (line[i] - '0');
    }
    return digits ? value : -1;
}

// PLY: the header ends with "end_header"; each element takes a byte at least.
bool PlyBroken(const Head& head, std::string& detail) {
    if (head.bytes.compare(0, 3, "ply") != 0) return false;
    const size_t end = head.bytes.find("end_header");
    // A header that does not end within the bytes read counts as broken; the message tells whether
    // the file goes on beyond them.
    if (end == std::string::npos) {
        detail = head.size > head.bytes.size() ? "PLY-Kopf länger als 64 KB"
                                               : "PLY-Kopf ohne \"end_header\"";
        return true;
    }
    for (size_t at = 0; at < end;) {
        size_t next = head.bytes.find('\n', at);
        // The last line is cut at "end_header", so data after the header is never taken for an
        // element line.
        if (next == std::string::npos || next > end) next = end;
        const int64_t count =
            CountAfter(std::string_view(head.bytes).substr(at, next - at), "element ");
        if (count > 0 && static_cast<uint64_t>(count) > head.size) {
            detail = TooLarge("PLY-Elementzahl", static_cast<uint64_t>(count), head.size);
            return true;
        }
        at = next + 1;
    }
    return false;
}

// OFF: "OFF" (perhaps with a prefix such as "C" or "N"), then the counts of
// points, faces and edges, the first two each beyond the file's bytes.
bool OffBroken(const Head& head, std::string& detail) {
    const size_t off = head.bytes.find("OFF");
    // "NOFF" is found at 1 and accepted; a match after byte 4 is not taken for the signature and
    // gives no verdict.
    if (off == std::string::npos || off > 4) return false;
    size_t i = off + 3;
    for (int n = 0; n < 2; ++n) {
        while (i < head.bytes.size()) {
            const char c = head.bytes[i];
            if (c == '#') {
                while (i < head.bytes.size() && head.bytes[i] != '\n') ++i;
            } else if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
                ++i;
            } else {
                break;
            }
        }
        uint64_t value = 0;
        bool digits = false;
        for (; i < head.bytes.size() && head.bytes[i] >= '0' && head.bytes[i] <= '9'; ++i) {
            digits = true;
            // Stops growing once above the file size, so no digit string can overflow it, while
            // the loop still passes the remaining digits. The number reported may thus be
            // shortened: with 500 bytes, "123456" ends as 1234.
            if (value <= head.size) value = value * 10 + static_cast<uint64_t>(head.bytes[i] - '0');
        }
        if (!digits) return false;
        if (value > head.size) {
            detail = TooLarge(n == 0 ? "OFF-Punktzahl" : "OFF-Flächenzahl", value, head.size);
            return true;
        }
    }
    return false;
}

// Binary STL: 80 bytes, a triangle count, 50 bytes per triangle.
bool StlBroken(const Head& head, std::string& detail) {
    // 84 bytes are needed to read the count at 80. A file starting with "solid" in any case is
    // taken as text, which has no count to check.
    if (head.bytes.size() < 84 || Lowered(head.bytes.substr(0, 5)) == "solid") return false;
    const uint64_t count = Little32(head.bytes.data() + 80);
    // 12 triangles need 84 + 600 = 684 bytes; extra bytes at the end are accepted. In 64 bits the
    // product cannot wrap.
    if (84 + 50 * count <= head.size) return false;
    detail = TooLarge("STL-Dreieckszahl", count, head.size);
    return true;
}

}  // namespace

bool MeshPlainlyBroken(const std::string& fileName, std::string& detail) {
    detail.clear();
    Head head;
    if (DosOpen(fileName, DosAccess::Read, head.file) != 0) return false;  // the library says why
    head.size = DosFileSize(head.file);
    head.bytes.resize(static_cast<size_t>(std::min<uint64_t>(head.size, HeadBytes)));
    uint32_t got = 0;
    const bool read =
        DosRead(head.file, head.bytes.data(), static_cast<uint32_t>(head.bytes.size()), got) == 0;
    // After a failed read the head is empty, so each check fails its signature or length test and
    // reports nothing.
    head.bytes.resize(read ? got : 0);
    const std::string extension = ExtensionOf(fileName);
    bool broken = GlbBroken(head, detail);
    if (!broken && extension == ".ply") broken = PlyBroken(head, detail);
    if (!broken && extension == ".off") broken = OffBroken(head, detail);
    if (!broken && extension == ".stl") broken = StlBroken(head, detail);
    // Closed only after the checks, since GlbBroken still seeks in this file.
    DosClose(head.file);
    return broken;
}
