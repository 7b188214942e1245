// gltf_export.h -- glTF 2.0 through tinygltf (scene_export.h says what is written).
#pragma once

#include "export/scene_export.h"
#include "platform/dos/dos.h"

// Writes the glTF model to the open file: binary (.glb) or text (.gltf).
// `result` gets the counts; false when a write failed.
bool WriteGltf(DosFile& file, bool binary, const SequenceView& view, const SceneSequence* sequence,
               int fps, ExportResult& result);
