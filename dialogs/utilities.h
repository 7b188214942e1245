// utilities.h -- temporary file names, file existence, time of day, small helpers.
#pragma once

#include <cstdint>
#include <string>

// name := the full path of a new temporary file "~nnnnnnn.TMP" in the directory
// named by TEMP, else TMP, else the current directory; the system's temporary
// directory as the last resort. The file is created exclusively as a test
// (never truncating or following an existing file: a new name is drawn) and
// deleted again. Ends the program with TempFileError when no place works.
void CreateTempFile(std::string& name, uint16_t reserveBytes);
// The five-line message for error `code` in directory `dir`, then exit code 1.
[[noreturn]] void TempFileError(uint16_t code, const std::string& dir);

bool FileExists(const std::string& name);  // opens for reading; directories give false
int32_t HundredthsOfDay();                 // time of day in hundredths of a second
std::string IntToStr(int32_t value);
inline int32_t MinLong(int32_t a, int32_t b) {
    return a < b ? a : b;
}
inline int32_t MaxLong(int32_t a, int32_t b) {
    return a > b ? a : b;
}

// The place of last resort for temporary files (with its trailing separator).
std::string FallbackTempDirectory();
