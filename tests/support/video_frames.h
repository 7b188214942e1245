// video_frames.h -- every frame of a video file decoded to RGB, for the tests.
#pragma once

#include <string>
#include <vector>

#include "support/image.h"

struct DecodedVideo {
    std::string codec;  // the decoder's name ("h264", "vp9", ...)
    double fps = 0;     // the stream's average frame rate
    std::vector<Image> frames;
};

// False when the file cannot be opened or decoded.
bool DecodeVideo(const std::string& path, DecodedVideo& video);

// Peak signal-to-noise ratio of b against a in dB over all channels (same size); 99 when equal.
double Psnr(const Image& a, const Image& b);
