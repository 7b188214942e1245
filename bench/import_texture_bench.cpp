// The mean colour of a texture, against decoding the texture alone.
//
// A 2048 × 2048 picture of soft colour waves with some noise, as PNG
// (written with the platform's PNG writer) and as JPEG (quality 90, support/jpeg_bytes.h).
// "decoding" reads the whole picture into memory as 8-bit RGB with the same
// library (libpng's simplified reader; libjpeg scan lines); "mean" is
// TextureMean, which decodes row by row and sums in linear light. Counters:
// ratio_to_decoding = median mean / median decoding (target at most 1.5),
// mean_ms and decode_ms (medians).
#include <benchmark/benchmark.h>
#include <jpeglib.h>
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "bench_support.h"
#include "import/texture_mean.h"
#include "platform/machine/video.h"
#include "support/jpeg_bytes.h"

namespace {

constexpr int Side = 2048;

ScreenImage Waves() {
    ScreenImage image;
    image.width = image.height = Side;
    image.rgb.resize(static_cast<size_t>(Side) * Side * 3);
    std::mt19937 random(5);
    for (int y = 0; y < Side; ++y)
        for (int x = 0; x < Side; ++x) {
            uint8_t* p = &image.rgb[(static_cast<size_t>(y) * Side + x) * 3];
            const int noise = static_cast<int>(random() % 16);
            p[0] = static_cast<uint8_t>(120 + 100 * std::sin(x * 0.01) + noise);
            p[1] = static_cast<uint8_t>(120 + 100 * std::cos(y * 0.013) + noise);
            p[2] = static_cast<uint8_t>(120 + 100 * std::sin((x + y) * 0.007) + noise);
        }
    return image;
}

std::string PngFile(const ScreenImage& image) {
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() /
        ("kubolux_texture_bench_" + std::to_string(std::random_device{}()) + ".png");
    if (!WritePng(path.string(), image)) std::abort();
    std::ifstream in(path, std::ios::binary);
    std::string bytes(std::istreambuf_iterator<char>(in), {});
    std::filesystem::remove(path);
    return bytes;
}

void DecodePng(const std::string& file, std::vector<uint8_t>& pixels) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, file.data(), file.size())) std::abort();
    image.format = PNG_FORMAT_RGB;
    pixels.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) std::abort();
}

void DecodeJpeg(const std::string& file, std::vector<uint8_t>& pixels) {
    jpeg_decompress_struct info;
    jpeg_error_mgr error;
    info.err = jpeg_std_error(&error);
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(file.data()), file.size());
    jpeg_read_header(&info, TRUE);
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    pixels.resize(static_cast<size_t>(info.output_width) * info.output_height * 3);
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = &pixels[static_cast<size_t>(info.output_scanline) * info.output_width * 3];
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
}

double Median(std::vector<double> times) {
    std::sort(times.begin(), times.end());
    const size_t n = times.size();
    return n % 2 == 1 ? times[n / 2] : (times[n / 2 - 1] + times[n / 2]) / 2;
}

// Decoding and mean taken in turns, so that both meet the same machine.
void MeanAgainstDecoding(benchmark::State& state, const std::string& file,
                         void (*decode)(const std::string&, std::vector<uint8_t>&)) {
    std::vector<double> decodeTimes, meanTimes;
    std::vector<uint8_t> pixels;
    for (auto _ : state) {
        const auto t0 = BenchClock::now();
        decode(file, pixels);
        const auto t1 = BenchClock::now();
        Rgb mean;
        if (!TextureMean(reinterpret_cast<const uint8_t*>(file.data()), file.size(), mean))
            std::abort();
        const auto t2 = BenchClock::now();
        benchmark::DoNotOptimize(pixels.data());
        benchmark::DoNotOptimize(mean);
        decodeTimes.push_back(Seconds(t0, t1));
        meanTimes.push_back(Seconds(t1, t2));
        state.SetIterationTime(Seconds(t1, t2));
    }
    const double decoding = Median(decodeTimes), mean = Median(meanTimes);
    state.counters["decode_ms"] = decoding * 1e3;
    state.counters["mean_ms"] = mean * 1e3;
    state.counters["ratio_to_decoding"] = mean / decoding;
}

void BM_TextureMeanPng(benchmark::State& state) {
    static const std::string file = PngFile(Waves());
    MeanAgainstDecoding(state, file, DecodePng);
}
void BM_TextureMeanJpeg(benchmark::State& state) {
    static const std::string file = JpegBytes(Waves(), 90);
    MeanAgainstDecoding(state, file, DecodeJpeg);
}

BENCHMARK(BM_TextureMeanPng)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(7);
BENCHMARK(BM_TextureMeanJpeg)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(7);

}  // namespace
