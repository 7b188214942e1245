// picture_bands.cpp -- the window's lines in bands, each filled by one worker in painter's order.
#include "render/picture_bands.h"

#include <algorithm>
#include <atomic>
#include <vector>

#include "graphics/draw_workers.h"
#include "render/filled_picture.h"

namespace {

constexpr int BandsPerWorker = 4;  // more bands than workers: a busy band holds up no one

// Kept between pictures: what each worker needs, and for every slice of the
// polygons the ones that reach each band (lists[slice * bands + band]).
struct BandWork {
    std::vector<BandPainter> painters;
    std::vector<std::vector<int16_t>> pixels;
    std::vector<std::vector<uint32_t>> lists;
};
BandWork Work;

// Band b holds lines y1 + b * lines / bands up to the next band's first.
struct BandLines {
    int32_t y1, lines, bands;
    int32_t First(int32_t b) const { return y1 + static_cast<int32_t>(int64_t(b) * lines / bands); }
    int32_t Of(int32_t y) const {  // the band of line y (inside the window)
        return static_cast<int32_t>((int64_t(y - y1 + 1) * bands - 1) / lines);
    }
};

}  // namespace

void FillInBands(const BandFrame& frame, int workers, std::size_t count, BandPolygon polygon,
                 const void* context) {
    const ClipWindow& window = frame.window;
    const int32_t lines = window.y2 - window.y1 + 1;
    const BandLines bands{window.y1, lines, std::min(lines, workers * BandsPerWorker)};
    if (static_cast<int>(Work.painters.size()) < workers) {
        Work.painters.resize(static_cast<std::size_t>(workers));
        Work.pixels.resize(static_cast<std::size_t>(workers));
    }
    const auto listCount =
        static_cast<std::size_t>(workers) * static_cast<std::size_t>(bands.bands);
    if (Work.lists.size() < listCount) Work.lists.resize(listCount);
    // each worker sorts its slice of the polygons into the bands their lines reach
    auto sortOut = [&](int w) {
        std::vector<int16_t>& pixels = Work.pixels[static_cast<std::size_t>(w)];
        pixels.resize(2 * PixelBufferCorners);
        std::vector<uint32_t>* lists = &Work.lists[static_cast<std::size_t>(w) * bands.bands];
        for (int32_t b = 0; b < bands.bands; ++b) lists[b].clear();
        const std::size_t first = count * static_cast<std::size_t>(w) / workers,
                          end = count * static_cast<std::size_t>(w + 1) / workers;
        Rgb fill;
        for (std::size_t n = first; n < end; ++n) {
            const uint16_t corners = polygon(context, n, pixels.data(), fill);
            if (corners == 0) continue;
            int32_t top = pixels[1], bottom = pixels[1];
            for (uint16_t k = 1; k < corners; ++k) {
                top = std::min<int32_t>(top, pixels[2 * k + 1]);
                bottom = std::max<int32_t>(bottom, pixels[2 * k + 1]);
            }
            if (bottom < window.y1 || top > window.y2) continue;
            const int32_t last = bands.Of(std::min<int32_t>(bottom, window.y2));
            for (int32_t b = bands.Of(std::max<int32_t>(top, window.y1)); b <= last; ++b)
                lists[b].push_back(static_cast<uint32_t>(n));
        }
    };
    RunOnWorkers(workers, sortOut);
    // then each band, taken by the next worker free, gets its polygons in order
    std::atomic<int32_t> next{0};
    auto fillBands = [&](int w) {
        BandPainter& painter = Work.painters[static_cast<std::size_t>(w)];
        int16_t* pixels = Work.pixels[static_cast<std::size_t>(w)].data();
        painter.frame = &frame;
        painter.coloured = false;
        Rgb fill;
        for (int32_t b; (b = next.fetch_add(1, std::memory_order_relaxed)) < bands.bands;) {
            painter.first = bands.First(b);
            painter.last = bands.First(b + 1) - 1;
            for (int slice = 0; slice < workers; ++slice)
                for (uint32_t n : Work.lists[static_cast<std::size_t>(slice) * bands.bands + b]) {
                    const uint16_t corners = polygon(context, n, pixels, fill);
                    SetBandColor(painter, fill);
                    FillPolygonInBand(painter, corners, pixels);
                }
        }
    };
    RunOnWorkers(workers, fillBands);
}

std::size_t PictureBandsBytes() {
    std::size_t bytes = Work.painters.capacity() * sizeof(BandPainter);
    for (const auto& pixels : Work.pixels) bytes += pixels.capacity() * sizeof(int16_t);
    for (const auto& list : Work.lists) bytes += list.capacity() * sizeof(uint32_t);
    return bytes;
}
