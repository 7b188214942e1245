// png.cpp -- PNG files of screen images (libpng), and the screenshot.
#include <png.h>

#include <csetjmp>
#include <cstdio>

#include "platform/video.h"

bool WritePng(const std::string& path, const ScreenImage& image) {
    // Rows are read straight from the buffer, so its size must match exactly: 320 x 200 needs
    // 192000 bytes. Refusing here leaves an existing file untouched.
    if (image.width <= 0 || image.height <= 0 ||
        image.rgb.size() != static_cast<size_t>(image.width) * image.height * 3)
        return false;
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    volatile bool ok = info != nullptr;  // survives the longjmp of a libpng error
    if (ok) {
        // An error in any libpng call below jumps back here with a nonzero value, so both paths
        // reach the cleanup.
        if (setjmp(png_jmpbuf(png))) {
            ok = false;
        } else {
            png_init_io(png, file);
            png_set_IHDR(png, info, image.width, image.height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                         PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
            png_write_info(png, info);
            for (int y = 0; y < image.height; ++y)
                png_write_row(png, const_cast<png_bytep>(image.rgb.data() + static_cast<size_t>(y) * image.width * 3));
            png_write_end(png, nullptr);
        }
    }
    // Accepts null pointers, so a failed create needs no separate path.
    png_destroy_write_struct(&png, &info);
    // Closing flushes buffered bytes, so a full disk may show only here.
    if (std::fclose(file) != 0) ok = false;
    if (!ok) std::remove(path.c_str());
    return ok;
}

bool WriteScreenshot(const std::string& path) {
    ScreenImage image;
    CaptureScreen(image);
    // An image left empty by the capture gives false, and no file.
    return WritePng(path, image);
}
