// file_beside.h -- a new file beside a target, to be renamed over it when complete.
#pragma once

#include <cstdint>
#include <string>

#include "platform/dos/dos.h"

// The directory part of `path` with its separator ("" for a bare name).
std::string DirectoryOf(const std::string& path);

// Creates a new file beside `target`, exclusively, under the first free name
// PREFIXnnnn.TMP (prefix of four letters); its name goes to `path`. Returns 0
// or the DOS error code (80 when every name is taken).
uint16_t CreateBeside(const std::string& target, const char* prefix, DosFile& file,
                      std::string& path);

// Refuses a target that is a directory or read-only: 5, else 0.
uint16_t CheckReplaceable(const std::string& target);
