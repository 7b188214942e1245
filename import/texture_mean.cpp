// texture_mean.cpp -- TextureMean: PNG rows through libpng, JPEG lines through libjpeg, summed in
// linear light.
#include "import/texture_mean.h"

#include <png.h>
// jpeglib.h needs size_t and FILE declared before it.
#include <jpeglib.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// sRGB byte -> linear light in 1/65535.
const std::array<uint16_t, 256> LinearOf = [] {
    std::array<uint16_t, 256> table{};
    for (int c = 0; c < 256; ++c) {
        const double s = c / 255.0;
        // Bytes 0 to 10 fall on the straight part of the curve, the others on the power part. Byte
        // 128 becomes about 0.216 of full light, not half, which is why averaging the bytes
        // themselves would give too dark a mean.
        const double l = s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
        table[c] = static_cast<uint16_t>(std::lround(l * 65535.0));
    }
    return table;
}();

uint8_t SrgbByte(double linear) {
    const double s =
        linear <= 0.0031308 ? 12.92 * linear : 1.055 * std::pow(linear, 1.0 / 2.4) - 0.055;
    // Clamped before the conversion, so that a rounding error just outside 0..1 cannot leave the
    // range of a byte.
    return static_cast<uint8_t>(std::lround(std::clamp(s, 0.0, 1.0) * 255.0));
}

struct Sums {
    // A pixel adds at most 65535 to a sum, so 64 bits have room for about 2^48 pixels.
    uint64_t r = 0, g = 0, b = 0, pixels = 0;
    // Adds `count` pixels of `stride` bytes, red first at offsets red, red ± 1, red ± 2.
    void Add(const uint8_t* p, size_t count, size_t stride, bool blueFirst) {
        uint64_t sr = 0, sg = 0, sb = 0;
        for (size_t i = 0; i < count; ++i, p += stride) {
            // sr takes the first byte of a pixel whatever its colour; blueFirst decides once,
            // after the loop, which total it joins. A fourth byte is passed over by the stride.
            sr += LinearOf[p[0]];
            sg += LinearOf[p[1]];
            sb += LinearOf[p[2]];
        }
        (blueFirst ? b : r) += sr;
        g += sg;
        (blueFirst ? r : b) += sb;
        pixels += count;
    }
    bool Mean(Rgb& mean) const {
        // Without pixels the scale below would divide by zero; mean is left as it was.
        if (pixels == 0) return false;
        // One black and one white pixel give 65535 / (65535 * 2) = 0.5, which SrgbByte turns into
        // 188.
        const double scale = 1.0 / (65535.0 * static_cast<double>(pixels));
        mean = {SrgbByte(r * scale), SrgbByte(g * scale), SrgbByte(b * scale)};
        return true;
    }
};

struct MemoryReader {
    const uint8_t* data;
    size_t size, position;
};

void ReadPngBytes(png_structp png, png_bytep out, png_size_t count) {
    auto* in = static_cast<MemoryReader*>(png_get_io_ptr(png));
    // Compares with the bytes left, since position + count could wrap. png_error does not return,
    // so the copy runs only when enough bytes remain.
    if (count > in->size - in->position) png_error(png, "truncated");
    std::memcpy(out, in->data + in->position, count);
    in->position += count;
}

// Takes the place of libpng's own warning handler, which would print to stderr.
void IgnorePngWarning(png_structp, png_const_charp) {}

// Errors end the decoding silently: the caller says which file could not be read.
[[noreturn]] void QuietPngError(png_structp png, png_const_charp) {
    png_longjmp(png, 1);
}

// Rows of the image as 8-bit RGB or RGBA: every pixel once (interlaced images whole).
bool PngMean(const uint8_t* data, size_t size, Sums& sums) {
    png_structp png =
        png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, QuietPngError, IgnorePngWarning);
    if (png == nullptr) return false;
    png_infop info = png_create_info_struct(png);
    MemoryReader reader{data, size, 0};
    // Declared before the jump point, so that a jump back leaves them to their destructors.
    std::vector<uint8_t> pixels;  // one row, or the whole image when interlaced
    std::vector<png_bytep> rows;
    // A libpng error after this point jumps back here with a nonzero value, and both structs are
    // freed in one place. A failed info struct takes the same way out.
    if (info == nullptr || setjmp(png_jmpbuf(png)) != 0) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_set_read_fn(png, &reader, ReadPngBytes);
    png_read_info(png, info);
    // These settings bring the formats to 8-bit RGB or RGBA: palettes and low bit depths are
    // expanded, 16-bit samples cut to 8, grey tripled. They must come before png_read_update_info,
    // or the channel count and row size read after it would describe the stored format.
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    const png_uint_32 width = png_get_image_width(png, info),
                      height = png_get_image_height(png, info);
    const size_t channels = png_get_channels(png, info), rowBytes = png_get_rowbytes(png, info);
    if (channels < 3) png_error(png, "channels");
    // Without interlacing a row is final once read, so one row buffer is enough. An interlaced
    // image fills its rows over seven passes, and a row is complete only after the last.
    if (passes == 1) {
        pixels.resize(rowBytes);
        for (png_uint_32 y = 0; y < height; ++y) {
            png_read_row(png, pixels.data(), nullptr);
            sums.Add(pixels.data(), width, channels, false);
        }
    } else {
        pixels.resize(rowBytes * height);
        rows.resize(height);
        for (png_uint_32 y = 0; y < height; ++y) rows[y] = pixels.data() + y * rowBytes;
        png_read_image(png, rows.data());
        for (png_uint_32 y = 0; y < height; ++y) sums.Add(rows[y], width, channels, false);
    }
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

struct JpegError {
    // Must stay the first member: libjpeg hands back a pointer to the manager, and JpegErrorExit
    // casts it to JpegError to reach jump.
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

void JpegErrorExit(j_common_ptr info) {
    // libjpeg does not expect error_exit to return, so the jump leads back into JpegMean, which
    // frees the decoder.
    std::longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1);
}

void JpegQuiet(j_common_ptr, int) {}

bool JpegMean(const uint8_t* data, size_t size, Sums& sums) {
    jpeg_decompress_struct info;
    // With the memory pointer zero, jpeg_destroy_decompress has nothing to free, so the error path
    // also works when creation itself fails.
    std::memset(&info, 0, sizeof info);
    JpegError error;
    info.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = JpegErrorExit;
    // Damage that libjpeg only warns about neither prints nor ends the decoding.
    error.manager.emit_message = JpegQuiet;
    std::vector<uint8_t> lines;  // sized before the jump point may be taken
    if (setjmp(error.jump) != 0) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
    jpeg_read_header(&info, TRUE);
    // Has to stand between these calls: reading the header sets a default, and starting the
    // decoder fixes the format. Grey images come out with three equal samples.
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    const size_t rowBytes = static_cast<size_t>(info.output_width) * 3;
    constexpr int Batch = 16;
    lines.resize(rowBytes * Batch);
    JSAMPROW rows[Batch];
    for (int i = 0; i < Batch; ++i) rows[i] = lines.data() + i * rowBytes;
    while (info.output_scanline < info.output_height) {
        // May deliver fewer than 16 lines; only those are added, as the other rows still hold
        // earlier ones.
        const JDIMENSION got = jpeg_read_scanlines(&info, rows, Batch);
        for (JDIMENSION i = 0; i < got; ++i) sums.Add(rows[i], info.output_width, 3, false);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}

}  // namespace

bool TextureMean(const uint8_t* data, size_t size, Rgb& mean) {
    Sums sums;
    static constexpr uint8_t PngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // The size is tested first, so short data is never read past its end.
    if (size >= 8 && std::memcmp(data, PngSignature, 8) == 0) {
        if (!PngMean(data, size, sums)) return false;
    } else if (size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF) {
        if (!JpegMean(data, size, sums)) return false;
    } else {
        return false;
    }
    return sums.Mean(mean);
}

bool RawTextureMean(const uint8_t* texels, size_t count, Rgb& mean) {
    Sums sums;
    // count is in texels, so four times as many bytes are read.
    sums.Add(texels, count, 4, true);
    return sums.Mean(mean);
}
