// scene_keywords.cpp -- NextKeyword: the two characters at a line start, remarks skipped.
#include <cstring>

#include "scene/scene_text.h"
#include "scene/scene_text_buffer.h"

namespace {

// Passes the line end at p, which lies in the block with the byte after it.
inline void PassLineEndInBlock(const uint8_t* p) {
    SceneText.pos = static_cast<uint32_t>(PassLineEndAt(p) - SceneText.data);
}

// One round of NextKeyword near the block's end, a character at a time; true
// when a keyword was found or the text ended.
bool KeywordNearEdge() {
    while (SceneText.keywordLength < 2 && !SceneEoln())
        SceneText.keyword[SceneText.keywordLength++] =
            static_cast<char>(SceneText.data[SceneText.pos++]);
    // A remark: the rest of its line goes.
    if (SceneText.keywordLength == 2 && SceneText.keyword[0] == 'r' &&
        SceneText.keyword[1] == 'm') {
        SceneText.keywordLength = 0;
        SkipSceneLine();
    }
    if (SceneEoln()) SkipSceneLineEnd();
    return SceneText.keywordLength > 0 || SceneEof();
}

}  // namespace

uint32_t NextKeyword() {
    if (SceneText.end - SceneText.pos >= 8) {
        uint32_t code = 0;
        if (const uint8_t* behind = KeywordInBlock(SceneText.data + SceneText.pos, code)) {
            SceneText.pos = static_cast<uint32_t>(behind - SceneText.data);
            return code;
        }
    }
    return NextKeywordByRounds();
}

uint32_t NextKeywordByRounds() {
    for (;;) {
        SceneText.keywordLength = 0;
        // With four bytes in the block, the keyword and a CR LF behind it are there.
        if (SceneText.end - SceneText.pos < 4) {
            if (KeywordNearEdge()) return KeywordCode(SceneKeyword());
            continue;
        }
        const uint8_t* p = SceneText.data + SceneText.pos;
        if (IsLineEnd(p[0])) {  // an empty keyword: the next line's is read
            PassLineEndInBlock(p);
            continue;
        }
        if (IsLineEnd(p[1])) {
            SceneText.keyword[0] = static_cast<char>(p[0]);
            SceneText.keywordLength = 1;
            PassLineEndInBlock(p + 1);
            return KeywordCode(SceneKeyword());
        }
        if (p[0] == 'r' && p[1] == 'm') {  // a remark: the rest of its line goes
            SceneText.pos += 2;
            SkipSceneLine();
            continue;
        }
        // Both bytes in one store: the reader loads them as one.
        std::memcpy(SceneText.keyword, p, 2);
        SceneText.keywordLength = 2;
        SceneText.pos += 2;
        if (IsLineEnd(p[2])) PassLineEndInBlock(p + 2);
        return KeywordCode(SceneKeyword());
    }
}

std::string_view SceneKeyword() {
    return {SceneText.keyword, SceneText.keywordLength};
}
