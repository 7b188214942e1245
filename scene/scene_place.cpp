// scene_place.cpp -- line and column of the reader's last keyword or run, found by reading the file
// again.
#include "scene/scene_place.h"

#include <array>
#include <vector>

namespace {

constexpr uint32_t ChunkSize = 64 * 1024;
constexpr std::size_t Kept = 5;  // places of the last bytes before `offset`: a keyword and a CR LF

struct Scan {
    ScenePlace place;                     // of the byte about to be read
    bool afterCr = false;                 // the byte before was a CR (a LF then ends no line)
    std::array<ScenePlace, Kept> places;  // of the last bytes, by position modulo Kept
    std::array<uint8_t, Kept> bytes{};
    ScenePlace runStart;  // of the first byte of the last run above the blank
    bool inRun = false;
};

// One byte at position i of the text.
void Step(Scan& s, uint64_t i, uint8_t c) {
    s.places[i % Kept] = s.place;
    s.bytes[i % Kept] = c;
    if (c > ' ' && !s.inRun) s.runStart = s.place;
    s.inRun = c > ' ';
    if (c == '\r' || (c == '\n' && !s.afterCr)) {
        ++s.place.line;
        s.place.column = 1;
    } else if (c != '\n') {
        ++s.place.column;
    }
    s.afterCr = c == '\r';
}

// The text from its start up to `offset`, byte by byte.
Scan ScanTo(DosFile& file, uint64_t offset) {
    Scan s;
    std::vector<uint8_t> chunk(ChunkSize);
    uint64_t i = 0;
    if (DosSeek(file, 0) != 0) return s;
    while (i < offset) {
        uint32_t got = 0;
        if (DosRead(file, chunk.data(), ChunkSize, got) != 0 || got == 0) break;
        for (uint32_t k = 0; k < got && i < offset; ++k, ++i) Step(s, i, chunk[k]);
    }
    return s;
}

// The place of position `at` (one of the last Kept before the scan's end `end`).
ScenePlace PlaceAt(const Scan& s, uint64_t end, uint64_t at) {
    return at == end ? s.place : s.places[at % Kept];
}

}  // namespace

ScenePlace KeywordPlace(DosFile& file, uint64_t offset, std::size_t length) {
    const Scan s = ScanTo(file, offset);
    if (length == 0 || length > offset) return s.place;
    uint64_t at = offset;
    const auto byteBefore = [&](uint64_t p) { return s.bytes[(p - 1) % Kept]; };
    // the line end behind the keyword: LF, CR LF or CR
    if (at > length && byteBefore(at) == '\n') --at;
    if (at > length && byteBefore(at) == '\r') --at;
    return PlaceAt(s, offset, at - length);
}

ScenePlace RunPlace(DosFile& file, uint64_t offset) {
    const Scan s = ScanTo(file, offset);
    return s.inRun ? s.runStart : s.place;
}
