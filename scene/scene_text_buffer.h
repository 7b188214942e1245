// scene_text_buffer.h -- the block buffer the scene text readers share (scene_text.cpp,
// scene_keywords.cpp, scene_numbers.cpp; nothing outside scene/ sees it).
//
// The text lies in SceneText.data[pos..end): a 64 KiB block of the file, or
// the whole memory text. `finished` says no block follows; a Ctrl-Z has
// already cut the block where it stands.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/dos/dos.h"
#include "scene/scene_text.h"

inline constexpr std::size_t SceneMaxRun = 255;  // longest line kept and refused number shown

struct SceneTextBuffer {
    DosFile* file = nullptr;        // source file, or null for memory
    std::string_view memory;        // source memory
    const uint8_t* data = nullptr;  // current block
    uint32_t pos = 0, end = 0;      // reading position and end of the block
    uint64_t base = 0;              // bytes of the text before the current block
    bool finished = true;           // no block follows the current one
    uint16_t error = 0;             // DOS code of a failed read
    char keyword[2] = {};           // last keyword
    uint8_t keywordLength = 0;
    char run[SceneMaxRun] = {};  // last refused number (its first SceneMaxRun characters)
    std::size_t runLength = 0;
};
extern SceneTextBuffer SceneText;

// Loads the next block; false at the end of the text.
bool FillSceneBlock();

// The character at the reading position, -1 at the end of the text.
inline int PeekScene() {
    if (SceneText.pos == SceneText.end && !FillSceneBlock()) return -1;
    return SceneText.data[SceneText.pos];
}

inline bool IsLineEnd(int c) {
    return c < 0 || c == '\r' || c == '\n';
}

// Passes one line end (CR LF, LF or CR) at the reading position.
void SkipSceneLineEnd();

// Passes the line end at p, which lies in the block with the byte after it.
inline const uint8_t* PassLineEndAt(const uint8_t* p) {
    return p + (p[0] == '\r' && p[1] == '\n' ? 2 : 1);
}

// NextKeyword's common case at p, which has at least 8 bytes of the block
// behind it: an optional line end, then two characters that are no line end
// and no "rm". The keyword is stored as NextKeyword stores it and its
// KeywordCode put in `code`; the result is the position behind it and behind
// a line end following it, or nullptr for any other text (nothing changed then).
inline const uint8_t* KeywordInBlock(const uint8_t* p, uint32_t& code) {
    if (IsLineEnd(p[0])) p = PassLineEndAt(p);
    if (IsLineEnd(p[0]) || IsLineEnd(p[1]) || (p[0] == 'r' && p[1] == 'm')) return nullptr;
    SceneText.keyword[0] = static_cast<char>(p[0]);
    SceneText.keyword[1] = static_cast<char>(p[1]);
    SceneText.keywordLength = 2;
    code = KeywordCode({SceneText.keyword, 2});
    return IsLineEnd(p[2]) ? PassLineEndAt(p + 2) : p + 2;
}

// NextKeyword without its common case: round after round as described in
// scene_text.h (the tests compare the two).
uint32_t NextKeywordByRounds();
