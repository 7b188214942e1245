// dos_io_system.h -- the mesh library's file access through the DOS file services.
//
// The library opens the mesh file and the files it names (materials of an
// OBJ, buffers of a glTF, ...) by path; these go through DosOpen, so they
// match without regard to case and follow the drive map like every file the
// viewer reads. Files are only read; the library's request to write one fails.
// A file already open under the model's name is read in place of opening it
// again (as long as the library reads it through one stream at a time).
#pragma once

#include <assimp/IOSystem.hpp>
#include <string>

#include "platform/dos/dos.h"

// A new file system for Assimp::Importer::SetIOHandler (the importer owns it).
// `opened`, when given, is the file `name` already open; the file system
// closes it when it goes.
Assimp::IOSystem* NewDosIoSystem(const std::string& name, DosFile* opened);
