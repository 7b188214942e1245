// png.cpp -- PNG files of screen images (libpng), and the screenshot.
#ifndef __EMSCRIPTEN__
#include <png.h>
#endif

#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/machine/video.h"

#ifndef __EMSCRIPTEN__  // the browser build hands pictures to the page (display_web.cpp)
// Captures the emulated screen and saves it as an 8-bit RGB PNG. WriteScreenshot takes the
// picture, resamples its rows to square pixels on request and passes it to WritePng, which removes
// a file it could not finish. Rows are width * 3 bytes without padding.
bool WritePng(const std::string& path, const ScreenImage& image) {
    // A 320x200 image must hold exactly 192000 bytes, or the row pointers below could leave the
    // buffer. Refusing before fopen leaves an existing file untouched.
    if (image.width <= 0 || image.height <= 0 ||
        image.rgb.size() != static_cast<size_t>(image.width) * image.height * 3)
        return false;
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    volatile bool ok = info != nullptr;  // survives the longjmp of a libpng error
    if (ok) {
        // With no error callback given, libpng reports a failure by jumping back here, and the
        // cleanup below still runs.
        if (setjmp(png_jmpbuf(png))) {
            ok = false;
        } else {
            png_init_io(png, file);
            png_set_IHDR(png, info, image.width, image.height, 8, PNG_COLOR_TYPE_RGB,
                         PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
            png_set_compression_level(png, 1);       // fastest zlib level and one cheap filter:
            png_set_filter(png, 0, PNG_FILTER_SUB);  // frames are written by the hundred
            png_write_info(png, info);
            for (int y = 0; y < image.height; ++y)
                png_write_row(png, const_cast<png_bytep>(image.rgb.data() +
                                                         static_cast<size_t>(y) * image.width * 3));
            png_write_end(png, nullptr);
        }
    }
    png_destroy_write_struct(&png, &info);
    // Buffered bytes may reach the disk only now, so a failed close counts as a failed write.
    if (std::fclose(file) != 0) ok = false;
    if (!ok) std::remove(path.c_str());
    return ok;
}
#endif

void ScaleToDisplayAspect(ScreenImage& image) {
    if (image.pixelAspect == 1.0 || image.pixelAspect <= 0.0) return;
    // 200 rows with a pixel aspect of 5/6 become 240; the width stays.
    const int height = static_cast<int>(std::lround(image.height / image.pixelAspect));
    if (height <= 0 || height == image.height) return;
    const size_t row = static_cast<size_t>(image.width) * 3;
    std::vector<uint8_t> scaled(row * height);
    // From 200 to 240 rows, y 2 and 3 both copy source row 2, and the last, 239, copies 199, so
    // the source row stays in range.
    for (int y = 0; y < height; ++y) {
        // the source row under the centre of the new one
        const int from =
            static_cast<int>((2 * static_cast<int64_t>(y) + 1) * image.height / (2 * height));
        std::memcpy(scaled.data() + row * y, image.rgb.data() + row * from, row);
    }
    image.rgb = std::move(scaled);
    image.height = height;
    // The pixels are square now, so a second call returns at once.
    image.pixelAspect = 1.0;
}

bool WriteScreenshot(const std::string& path) {
    ScreenImage image;
    CaptureScreen(image);
    const char* aspect = std::getenv("KUBOLUX_SCREENSHOT_ASPECT");
    if (aspect != nullptr && std::strcmp(aspect, "1") == 0) ScaleToDisplayAspect(image);
    return WritePng(path, image);
}
