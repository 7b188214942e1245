// isolated_read.h -- ReadMesh in a child process, so that no fault of the mesh library reaches the
// program.
//
// ReadMeshIsolated first refuses what the file's header plainly cannot hold
// (mesh_precheck.h), then runs ReadMesh in a child process with limits on
// memory, processor time and stack (isolated_child.h) and takes the finished
// bodies back through a pipe; the caller builds the scene model from them as
// from ReadMesh. Whatever the library does in the child (a crash, a loop, an
// exhausted limit), the result is an error with its German reason (code page
// 437, shown after "Fehler in Datei NAME: ") and a detail for stderr:
//   crash, refusal, header beyond the file  "kein lesbares 3D-Modell"
//   memory limit        "zu groß zum Lesen (mehr als N MB Speicher)"
//   processor time      "zu groß zum Lesen (mehr als N s Rechenzeit)"
//   main stack          "zu tief verschachtelt"
// The library's own refusals and ReadMesh's other errors keep their texts
// (MeshErrorText). MeshError::NoMemory only when no child could be started.
#pragma once

#include <cstdint>
#include <string>

#include "import/mesh_reader.h"
#include "platform/host/isolated_child.h"

// The limits of a read of a file of `fileSize` bytes: memory a quarter of the
// machine's, at most 3 GiB; processor time 4 s plus 1 s per 4 MiB of the file;
// 8 MiB of stack; the wall clock twice the processor time and 2 s.
ChildLimits MeshReadLimits(uint64_t fileSize);

// Reads `fileName` as ReadMesh does with `options`, in a child under
// `limits`: an open file (options.opened) is read by the child and closed
// here, as ReadMesh would; the child's progress reaches options.progress here.
MeshError ReadMeshIsolated(const std::string& fileName, const MeshReadOptions& options,
                           MeshScene& mesh, std::string& detail, std::string& reason,
                           const ChildLimits& limits);
// The same under MeshReadLimits of the file's size.
MeshError ReadMeshIsolated(const std::string& fileName, const MeshReadOptions& options,
                           MeshScene& mesh, std::string& detail, std::string& reason);
