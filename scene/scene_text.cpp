// scene_text.cpp -- the scene text's block buffer: opening, Ctrl-Z, lines and the line scan.
#include "scene/scene_text.h"

#include <bit>
#include <cstring>

#include "scene/scene_text_buffer.h"

SceneTextBuffer SceneText;

namespace {

constexpr uint32_t BlockSize = 64 * 1024;
constexpr uint8_t CtrlZ = 26;

uint8_t block[BlockSize];

// Cuts the block at a Ctrl-Z: the text ends there.
void CutAtCtrlZ() {
    const void* z = std::memchr(SceneText.data, CtrlZ, SceneText.end);
    if (z != nullptr) {
        SceneText.end = static_cast<uint32_t>(static_cast<const uint8_t*>(z) - SceneText.data);
        SceneText.finished = true;
    }
}

// The bytes of w equal to b, each marked by its top bit (exact, no carries
// between bytes).
inline uint64_t BytesEqual(uint64_t w, uint8_t b) {
    constexpr uint64_t Low7 = 0x7F7F7F7F7F7F7F7Full;
    const uint64_t x = w ^ (0x0101010101010101ull * b);
    return ~(((x & Low7) + Low7) | x | Low7);
}

// Eight bytes from p, the first in the lowest bits.
inline uint64_t Load8(const uint8_t* p) {
    uint64_t w = 0;
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(&w, p, sizeof w);  // one load
    } else {
        for (int i = 7; i >= 0; --i) w = w << 8 | p[i];
    }
    return w;
}

// The first line end ('\r' or '\n') in [p, stop), or stop.
const uint8_t* LineEnd(const uint8_t* p, const uint8_t* stop) {
    for (; stop - p >= 8; p += 8) {
        const uint64_t w = Load8(p);
        const uint64_t ends = BytesEqual(w, '\r') | BytesEqual(w, '\n');
        if (ends != 0) return p + std::countr_zero(ends) / 8;
    }
    while (p < stop && *p != '\r' && *p != '\n') ++p;
    return p;
}

// The first byte c in [p, stop), or stop.
inline const uint8_t* Find(const uint8_t* p, const uint8_t* stop, uint8_t c) {
    const void* hit = std::memchr(p, c, static_cast<std::size_t>(stop - p));
    return hit != nullptr ? static_cast<const uint8_t*>(hit) : stop;
}

// Bytes from the reading position to the line end in this block (all of them
// when the block ends first).
uint32_t LineLengthInBlock() {
    const uint8_t* start = SceneText.data + SceneText.pos;
    return static_cast<uint32_t>(LineEnd(start, SceneText.data + SceneText.end) - start);
}

}  // namespace

bool FillSceneBlock() {
    if (SceneText.finished || SceneText.file == nullptr) {
        SceneText.finished = true;
        return false;
    }
    SceneText.base += SceneText.end;  // a whole block: a Ctrl-Z would have finished the text
    uint32_t got = 0;
    const uint16_t code = DosRead(*SceneText.file, block, BlockSize, got);
    if (code != 0 || got == 0) {
        if (code != 0) SceneText.error = code;
        SceneText.finished = true;
        SceneText.pos = SceneText.end = 0;
        return false;
    }
    SceneText.data = block;
    SceneText.pos = 0;
    SceneText.end = got;
    CutAtCtrlZ();
    return SceneText.end > 0 || FillSceneBlock();
}

void SkipSceneLineEnd() {
    int c = PeekScene();
    if (c == '\r') {
        ++SceneText.pos;
        c = PeekScene();
    }
    if (c == '\n') ++SceneText.pos;
}

namespace {

void StartText() {
    SceneText.base = 0;
    SceneText.error = 0;
    SceneText.keywordLength = 0;
    SceneText.runLength = 0;
    if (SceneText.file != nullptr) {
        SceneText.data = block;
        SceneText.pos = SceneText.end = 0;
        SceneText.finished = false;
    } else {
        SceneText.data = reinterpret_cast<const uint8_t*>(SceneText.memory.data());
        SceneText.pos = 0;
        SceneText.end = static_cast<uint32_t>(SceneText.memory.size());
        SceneText.finished = true;
        CutAtCtrlZ();
    }
}

}  // namespace

void OpenSceneFile(DosFile& file) {
    SceneText.file = &file;
    SceneText.memory = {};
    StartText();
}

void OpenSceneMemory(std::string_view data) {
    SceneText.file = nullptr;
    SceneText.memory = data;
    StartText();
}

bool RewindSceneText() {
    if (SceneText.file != nullptr) {
        const uint16_t code = DosSeek(*SceneText.file, 0);
        if (code != 0) {
            SceneText.error = code;
            SceneText.finished = true;
            SceneText.pos = SceneText.end = 0;
            return false;
        }
    }
    StartText();
    return true;
}

void CloseSceneText() {
    SceneText.file = nullptr;
    SceneText.memory = {};
    SceneText.data = nullptr;
    SceneText.pos = SceneText.end = 0;
    SceneText.finished = true;
}

uint64_t SceneTextOffset() {
    return SceneText.base + SceneText.pos;
}

uint16_t SceneTextError() {
    return SceneText.error;
}

bool SceneEof() {
    return PeekScene() < 0;
}

bool SceneEoln() {
    return IsLineEnd(PeekScene());
}

void SkipSceneLine() {
    for (;;) {
        if (SceneText.pos == SceneText.end && !FillSceneBlock()) return;
        const uint32_t left = SceneText.end - SceneText.pos;
        const uint32_t k = LineLengthInBlock();
        SceneText.pos += k;
        if (k < left) break;
    }
    SkipSceneLineEnd();
}

bool ReadSceneLine(std::string_view& line) {
    static char joined[SceneMaxRun];  // a line that runs across a block edge
    if (SceneEof()) return false;
    const uint8_t* start = SceneText.data + SceneText.pos;
    uint32_t left = SceneText.end - SceneText.pos;
    uint32_t k = LineLengthInBlock();
    if (k < left || SceneText.finished) {
        // The whole line lies in this block.
        line = {reinterpret_cast<const char*>(start), k < SceneMaxRun ? k : SceneMaxRun};
        SceneText.pos += k;
        SkipSceneLineEnd();
        return true;
    }
    std::size_t length = 0;
    for (;;) {
        const std::size_t take = k < SceneMaxRun - length ? k : SceneMaxRun - length;
        std::memcpy(joined + length, start, take);
        length += take;
        SceneText.pos += k;
        if (k < left || !FillSceneBlock()) break;
        start = SceneText.data + SceneText.pos;
        left = SceneText.end - SceneText.pos;
        k = LineLengthInBlock();
    }
    SkipSceneLineEnd();
    line = {joined, length};
    return true;
}

namespace {

// The pairs "pa", "ka", "ba" a line holds.
struct LinePairs {
    bool pa = false, ka = false, ba = false;
};

// Notes the pair ending in the 'a' at q, if it lies among the first SceneMaxRun
// characters of the line starting at p and has a character before it.
inline void NotePair(const uint8_t* p, const uint8_t* q, LinePairs& pairs) {
    if (q == p || q - p >= static_cast<std::ptrdiff_t>(SceneMaxRun)) return;
    pairs.pa = pairs.pa || q[-1] == 'p';
    pairs.ka = pairs.ka || q[-1] == 'k';
    pairs.ba = pairs.ba || q[-1] == 'b';
}

bool IsRemark(const uint8_t* line, std::size_t length) {
    return length >= 2 && line[0] == 'r' && line[1] == 'm';
}

// Counts one line that is no remark by the pairs it holds.
void CountLine(const LinePairs& pairs, SceneLineCounts& counts) {
    if (pairs.pa)
        ++counts.polygon;
    else if (pairs.ka)
        ++counts.body;
    else if (pairs.ba)
        ++counts.sphere;
}

// A line given whole (a line across a block edge, already cut to SceneMaxRun).
void ScanLine(std::string_view line, void (*remark)(std::string_view), SceneLineCounts& counts) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(line.data());
    if (IsRemark(bytes, line.size())) {
        remark(line);
        return;
    }
    const uint8_t* const end = bytes + line.size();
    LinePairs pairs;
    for (const uint8_t* q = Find(bytes, end, 'a'); q < end; q = Find(q + 1, end, 'a'))
        NotePair(bytes, q, pairs);
    CountLine(pairs, counts);
}

// The byte behind the last line end in [from, q), or from when there is none.
inline const uint8_t* BehindLastLineEnd(const uint8_t* from, const uint8_t* q) {
    while (q > from && q[-1] != '\r' && q[-1] != '\n') --q;
    return q;
}

// The lines from the reading position (a line start) to the block's end.
// Only a line holding an 'a' can count and only one holding an 'm' can be a
// remark, so the scan goes from one such byte to the next; looking back from
// each to the one before tells whether a new line has begun (and where), and
// the lines holding neither are passed over unseen. False when the last line
// goes on in the next block; the reading position is its start.
bool ScanBlock(void (*remark)(std::string_view), SceneLineCounts& counts) {
    const uint8_t* const stop = SceneText.data + SceneText.end;
    // `line`: the start of the line the bytes before `from` end in (those bytes
    // are seen), with its pairs so far; m: the next 'm' when not before `from`.
    const uint8_t* line = SceneText.data + SceneText.pos;
    const uint8_t* from = line;
    const uint8_t* m = Find(from, stop, 'm');
    LinePairs pairs;
    for (;;) {
        if (m < from) m = Find(from, stop, 'm');
        const uint8_t* q = Find(from, m, 'a');  // the next 'a' or 'm', or stop
        const uint8_t* start = BehindLastLineEnd(from, q);
        if (start > from) {  // q lies in a later line
            CountLine(pairs, counts);
            pairs = {};
            line = start;
        }
        if (q == stop) break;
        from = q + 1;
        if (*q == 'a') {
            NotePair(line, q, pairs);
        } else if (q == line + 1 && line[0] == 'r') {  // a remark ('m' is its first such byte)
            const uint8_t* end = LineEnd(from, stop);
            if (end == stop && !SceneText.finished) break;
            const std::size_t length = static_cast<std::size_t>(end - line);
            remark(
                {reinterpret_cast<const char*>(line), length < SceneMaxRun ? length : SceneMaxRun});
            if (end == stop) {  // the text ends with the remark
                SceneText.pos = SceneText.end;
                return true;
            }
            line = from = end + 1;
        }
    }
    // The last line: counted when it ends in this block or the text ends with it.
    if (line < stop && !SceneText.finished) {
        SceneText.pos = static_cast<uint32_t>(line - SceneText.data);
        return false;
    }
    CountLine(pairs, counts);
    SceneText.pos = SceneText.end;
    return true;
}

}  // namespace

void ScanSceneLines(void (*remark)(std::string_view line), SceneLineCounts& counts) {
    for (;;) {
        if (SceneText.pos == SceneText.end && !FillSceneBlock()) return;
        if (ScanBlock(remark, counts)) continue;
        std::string_view line;  // a line that goes on in the next block
        if (ReadSceneLine(line)) ScanLine(line, remark, counts);
    }
}
