// jpeg_bytes.h -- a picture written as a JPEG file's bytes with libjpeg, for texture tests and
// benchmarks.
#pragma once

#include <string>

#include "platform/machine/video.h"

// The JPEG bytes of `image` (8-bit RGB) at `quality` (1..100).
std::string JpegBytes(const ScreenImage& image, int quality);
