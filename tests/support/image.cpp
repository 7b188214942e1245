// image.cpp -- a screenshot read back from its PNG, for the tests.
#include "support/image.h"

#include <png.h>

#include <algorithm>

// Loads a PNG into a flat RGB buffer and compares or counts its pixels. ReadPng sets width, height
// and rgb, and the other methods compute byte offsets from them without range checks, so the three
// must agree. Coordinate ranges include both ends.
std::ostream& operator<<(std::ostream& os, const Pixel& p) {
    return os << "(" << int(p.r) << "," << int(p.g) << "," << int(p.b) << ")";
}

int Image::Count(int x0, int y0, int x1, int y1, const std::function<bool(Pixel)>& test) const {
    int n = 0;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) n += test(At(x, y));
    return n;
}

int Image::NonBlack(int x0, int y0, int x1, int y1) const {
    return Count(x0, y0, x1, y1, [](Pixel p) { return !(p == Pixel{}); });
}

bool Image::SameRows(const Image& other, int y0, int y1) const {
    if (width != other.width || height != other.height) return false;
    const size_t row = static_cast<size_t>(width) * 3;
    // With width 2 a row is 6 bytes, so rows 1 to 2 compare bytes 6 to 17.
    return std::equal(rgb.begin() + y0 * row, rgb.begin() + (y1 + 1) * row,
                      other.rgb.begin() + y0 * row);
}

bool ReadPng(const std::filesystem::path& path, Image& image) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, path.c_str())) return false;
    // Makes libpng deliver three bytes per pixel whatever the file stores; PNG_IMAGE_SIZE depends
    // on it, so it precedes the resize.
    png.format = PNG_FORMAT_RGB;
    image.width = static_cast<int>(png.width);
    image.height = static_cast<int>(png.height);
    image.rgb.resize(PNG_IMAGE_SIZE(png));
    if (!png_image_finish_read(&png, nullptr, image.rgb.data(), 0, nullptr)) {
        png_image_free(&png);
        return false;
    }
    return true;
}
