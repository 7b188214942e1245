// scene_place.h -- where in a scene file the reader stood at an error, as line and column.
//
// Line ends count as the scene text counts them (CR LF, LF, CR alone); lines
// and columns are 1-based, a column counts bytes. The file is read again from
// its start up to `offset` (SceneTextOffset at the error); its reading
// position is left anywhere (the reader ends right after).
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/dos/dos.h"

struct ScenePlace {
    uint32_t line = 1;
    uint32_t column = 1;
};

// The keyword of `length` characters that NextKeyword read last: it ends at
// `offset`, or before the one line end passed behind it. Length 0 (the text
// ended): the place of `offset` itself.
ScenePlace KeywordPlace(DosFile& file, uint64_t offset, std::size_t length);
// The run of characters above the blank that ends at `offset`.
ScenePlace RunPlace(DosFile& file, uint64_t offset);
