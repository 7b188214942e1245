// dos_io_system.h -- the mesh library's file access through the DOS file services.
//
// The library opens the mesh file and the files it names (materials of an
// OBJ, buffers of a glTF, ...) by path; these go through DosOpen, so they
// match without regard to case and follow the drive map like every file the
// viewer reads. Files are only read; the library's request to write one fails.
#pragma once

#include <assimp/IOSystem.hpp>

// A new file system for Assimp::Importer::SetIOHandler (the importer owns it).
Assimp::IOSystem* NewDosIoSystem();
