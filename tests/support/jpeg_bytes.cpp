// jpeg_bytes.cpp -- JpegBytes: libjpeg's compressor into memory, one row at a time.
#include "support/jpeg_bytes.h"

#include <jpeglib.h>

#include <cstdio>
#include <cstdlib>

// Compresses the picture in a single pass into a buffer that libjpeg allocates and enlarges
// itself, then copies it into the returned string. Rows are taken as tightly packed, width * 3
// bytes each. With the standard error manager, a libjpeg error ends the process instead of
// returning here.
std::string JpegBytes(const ScreenImage& image, int quality) {
    jpeg_compress_struct info;
    jpeg_error_mgr error;
    info.err = jpeg_std_error(&error);
    jpeg_create_compress(&info);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &out, &size);
    info.image_width = static_cast<JDIMENSION>(image.width);
    info.image_height = static_cast<JDIMENSION>(image.height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = const_cast<uint8_t*>(image.rgb.data()) +
                       static_cast<size_t>(info.next_scanline) * image.width * 3;
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    // The buffer belongs to the caller, and jpeg_destroy_compress does not release it, hence the
    // copy followed by free.
    std::string bytes(reinterpret_cast<char*>(out), size);
    std::free(out);
    return bytes;
}
