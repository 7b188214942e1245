// gif.h -- animated GIF files of screen images (giflib; libimagequant for more than 256 colours).
//
// All frames share one global palette. When the frames together show at most
// 256 colours (every picture of a 256-colour mode, many others) the palette
// holds exactly those colours and every pixel keeps its colour; otherwise
// libimagequant (at its default speed) makes one palette from at most 16
// frames spread over the animation, and every pixel takes the palette's
// nearest colour (no dithering, which would flicker from frame to frame).
// Frames are shown at `picturesPerSecond`: delays in hundredths of a second,
// rounded so that frame n ends at round(n · 100 / picturesPerSecond). The
// animation loops.
// The file is written to a new file beside `path`, created exclusively, and
// renamed over it only when complete.
#pragma once

#include <string>
#include <vector>

#include "platform/machine/video.h"

// False when the frames are empty or of different sizes, or the file cannot be written.
bool WriteAnimatedGif(const std::string& path, const std::vector<ScreenImage>& frames,
                      int picturesPerSecond);

// Delay of frame `index` (0-based) in hundredths of a second.
int GifFrameDelay(int index, int picturesPerSecond);
