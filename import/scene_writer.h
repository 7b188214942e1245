// scene_writer.h -- the scene model written as a ".3DD" scene file.
//
// The text reads back (ReadScene) to the identical model: the remark lines
// first ("rm " + text), then per body "ka", "tm" (nine floats, each in the
// shortest form that reads back to the same float), "of", "co r g b", its
// polygons as "pa"/"ls"/"lu" corners (body-local coordinates, edge kinds as
// stored) closed by "pe", and "ke". Lines end in CR LF; nothing follows the
// last number of a line. The same model and remarks give the same bytes.
//
// The file is written to a new file beside the target, created exclusively,
// and renamed over the target only when complete; on any failure the target
// is left as it was and the new file erased.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Writes Bodies[1..BodyCount] with the remarks to `path` (code page 437).
// Returns 0, or the DOS error code of the step that failed.
uint16_t WriteSceneFile(const std::string& path, const std::vector<std::string>& remarks);
