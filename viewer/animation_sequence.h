// animation_sequence.h -- an imported model's animation written as a sequence file.
//
// WriteAnimationSequence writes one picture per sample of `animation`
// (import/mesh_reader.h) in the viewer's own sequence format
// (sequence_file.h): the picture record with filled, lit drawing, the
// identity view, DefaultLightSource, DefaultViewDistance, DefaultFocalLength
// and the body count; then each body's Matrix and Offset of that sample, its
// changed flag set where they differ from the sample before (from the
// identity and offset 0 for the first). "P" in manual control plays it on the
// imported model. The file is replaced through the scratch file as the
// viewer's own recordings are (sequence_scratch.h): completely or not at all.
#pragma once

#include <cstdint>
#include <string>

#include "import/mesh_reader.h"
#include "viewer/sequence_store.h"

SequenceResult WriteAnimationSequence(const std::string& name, const MeshAnimation& animation,
                                      uint16_t bodies);
