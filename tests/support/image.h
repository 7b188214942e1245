// image.h -- a screenshot read back from its PNG, for the tests.
//
// `Image` holds RGB bytes, three per pixel, rows top to bottom; `ReadPng`
// reads any PNG into it (false when the file is missing or no PNG).
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <ostream>
#include <vector>

struct Pixel {
    uint8_t r = 0, g = 0, b = 0;
    friend bool operator==(const Pixel&, const Pixel&) = default;
};

std::ostream& operator<<(std::ostream& os, const Pixel& p);

struct Image {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;

    Pixel At(int x, int y) const {
        const uint8_t* p = rgb.data() + (static_cast<size_t>(y) * width + x) * 3;
        return {p[0], p[1], p[2]};
    }
    bool Black(int x, int y) const { return At(x, y) == Pixel{}; }
    // Pixels in [x0, x1] × [y0, y1] for which `test` holds.
    int Count(int x0, int y0, int x1, int y1, const std::function<bool(Pixel)>& test) const;
    int NonBlack(int x0, int y0, int x1, int y1) const;
    // Rows y0..y1 equal in both images.
    bool SameRows(const Image& other, int y0, int y1) const;
    friend bool operator==(const Image&, const Image&) = default;
};

bool ReadPng(const std::filesystem::path& path, Image& image);
