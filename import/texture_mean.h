// texture_mean.h -- the mean colour of a PNG or JPEG image, in linear light.
//
// TextureMean decodes the image in `data` (a PNG or JPEG file's bytes, told
// apart by their signature) row by row, with libpng or libjpeg, and averages
// every pixel's red, green and blue in linear light (the sRGB curve undone);
// the mean goes back through the sRGB curve to 0..255. Alpha is ignored.
// RawTextureMean does the same for pixels given as 4-byte B, G, R, A texels.
// False when the bytes are no image either library can read or hold no pixel.
#pragma once

#include <cstddef>
#include <cstdint>

#include "graphics/rgb.h"

bool TextureMean(const uint8_t* data, size_t size, Rgb& mean);
bool RawTextureMean(const uint8_t* texels, size_t count, Rgb& mean);
