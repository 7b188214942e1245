// mesh_precheck.h -- cheap checks of a mesh file before the library sees it.
//
// The header of a file is read through the DOS file services and what it
// claims is held against the file's size: a binary glTF's total length and
// chunk lengths, a PLY header without "end_header" or with an element count
// larger than the file, an OFF file's counts larger than the file, a binary
// STL's triangle count beyond the file. Only what is plainly impossible is
// refused; anything else is left to the library.
#pragma once

#include <string>

// True when `fileName` (code page 437 path) claims more than it can hold;
// `detail` then says what (for stderr).
bool MeshPlainlyBroken(const std::string& fileName, std::string& detail);
