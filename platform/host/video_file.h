// video_file.h -- video files of screen images (libavformat and libavcodec; libswscale for the
// colours).
//
// The container follows the name: ".mp4" holds H.264 (libx264), ".webm" VP9
// (libvpx), both at their fastest settings (H.264: preset ultrafast at the
// constant quality CRF 18; VP9: real time, speed 8, 4 Mbit/s, which its
// constant-quality mode does not keep up with) and in 4:2:0
// colour (BT.601, what every player shows). Frames are RGB screen images of
// the size given, shown at `picturesPerSecond`, one timestamp each. Width and
// height must be even (4:2:0).
// The file is written to a new file beside `path`, created exclusively, and
// renamed over it only by FinishVideo; AbandonVideo, any failure and the end
// of the program before FinishVideo (pending_files.h) erase it.
#pragma once

#include <string>

#include "platform/machine/video.h"

struct VideoWriter;

// True when `path` ends in ".mp4" or ".webm" (any case).
bool IsVideoFileName(const std::string& path);

// A writer for `path`; null with the reason in `error` (German) when the
// size, the name or the codec does not do, or the file cannot be made.
// `threads`: the encoder's threads, 0 for its own choice.
VideoWriter* OpenVideo(const std::string& path, int width, int height, int picturesPerSecond,
                       int threads, std::string& error);
// Encodes the next frame; false when it has another size or the encoder failed.
bool AddVideoFrame(VideoWriter& writer, const ScreenImage& frame);
// Writes what the encoder still holds, closes and renames; frees the writer.
bool FinishVideo(VideoWriter* writer);
// Closes and erases the new file; frees the writer.
void AbandonVideo(VideoWriter* writer);
