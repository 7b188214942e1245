// scene_text.h -- buffered reading of a scene file's text: lines, keywords, numbers
// (scene_text.cpp, scene_keywords.cpp, scene_numbers.cpp).
//
// One text is read at a time, from an open DOS file (in 64 KiB blocks) or
// from memory. Lines end in CR LF, LF or CR alone; a Ctrl-Z (26) ends the
// text. Texts are code page 437 bytes.
//
// Keywords are exactly the next two characters of the current line, blanks
// included (`NextKeyword`). Numbers skip blanks, tabs, control characters and
// line ends, then take the run of characters above the blank, of any length
// and across block edges; the reading position stays right behind the run. A number at the very end
// of the text reads 0. Integers: decimal with an optional sign, or "$" and hexadecimal digits after
// the optional sign, kept modulo 65536. Reals: an optional sign, digits with an optional fraction
// ("1", "1.5", ".5", "2.") and an optional exponent ("e"/"E", optional sign, digits), kept as
// 32-bit floats (too small: 0). A run that is no such number, or too large for a float, is refused:
// the reader gets false and the run's text (at most 255 characters) in `SceneBadNumber`.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/dos/dos.h"

// Start reading an open file from its current position / a block of memory
// (which must stay valid while it is read). Either replaces the text before.
void OpenSceneFile(DosFile& file);
void OpenSceneMemory(std::string_view data);
// Back to the start of the text (a file is sought to 0). False on a seek error.
bool RewindSceneText();
// Forget the text (the file itself is closed by its owner).
void CloseSceneText();

// Bytes of the text before the reading position.
uint64_t SceneTextOffset();

// DOS error code of the last failed read (0: none); a failed read ends the text.
uint16_t SceneTextError();

bool SceneEof();   // no character left
bool SceneEoln();  // at a line end or at the end of the text
// Skips the rest of the current line and its line end.
void SkipSceneLine();
// The rest of the current line, at most 255 characters (the rest is skipped),
// and moves behind its line end; the view is valid until the next reading
// call. False at the end of the text.
bool ReadSceneLine(std::string_view& line);

// Lines of the text counted by what they contain within their first 255
// characters, the first that matches of "pa", "ka", "ba" (e.g. "ba ... pa"
// counts as a polygon line). Lines starting with "rm" are remarks.
struct SceneLineCounts {
    uint32_t polygon = 0;  // lines containing "pa"
    uint32_t body = 0;     // lines containing "ka" and no "pa"
    uint32_t sphere = 0;   // lines containing "ba" and neither "pa" nor "ka"
};
// Reads every line from the reading position to the end of the text: counts
// the lines into `counts` and hands each remark line (at most 255
// characters, "rm" included) to `remark` in file order.
void ScanSceneLines(void (*remark)(std::string_view line), SceneLineCounts& counts);

// Reads the next keyword: up to two characters of the current line; "rm"
// skips the rest of its line; a line end behind the keyword is passed; empty
// keywords repeat until one is found or the text ends (then it is empty).
// Returns the keyword's KeywordCode.
uint32_t NextKeyword();
std::string_view SceneKeyword();  // the keyword NextKeyword read last

// A keyword of at most two characters as one number: the length in bits
// 16 and up, the second character in bits 8-15, the first in bits 0-7
// (absent characters 0).
constexpr uint32_t KeywordCode(std::string_view keyword) {
    uint32_t code = static_cast<uint32_t>(keyword.size()) << 16;
    if (keyword.size() > 0) code |= static_cast<uint8_t>(keyword[0]);
    if (keyword.size() > 1) code |= static_cast<uint32_t>(static_cast<uint8_t>(keyword[1])) << 8;
    return code;
}

// Numbers as described above; false for a run that is not a number.
bool ReadSceneInteger(int16_t& value);
// `count` integers one after the other, as ReadSceneInteger reads them; false
// at the first run that is not a number (the ones before it are stored).
bool ReadSceneIntegers(int16_t* values, int count);
// ReadSceneIntegers, then (when every number was read) NextKeyword, whose
// KeywordCode goes to `keyword`; the result is ReadSceneIntegers'.
bool ReadSceneIntegersThenKeyword(int16_t* values, int count, uint32_t& keyword);
bool ReadSceneReal(float& value);
std::string_view SceneBadNumber();  // the refused run
