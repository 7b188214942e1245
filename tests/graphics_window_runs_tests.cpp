// Spans written straight into the cached window against the same pixels plotted one by one.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

#include "graphics/colors.h"
#include "graphics/drivers.h"
#include "graphics/frame_buffer.h"
#include "graphics/short_copy.h"
#include "graphics_mode_fixture.h"
#include "platform/machine/ports.h"
#include "platform/machine/video.h"

namespace {

struct SpanCase {
    int16_t x1, x2, y;
    Rgb color;
};

struct ModeCase {
    const char* card;
    int width, height, bits;
    uint8_t logicalBits;
};

class WindowSpans : public GraphicsModeTest, public ::testing::WithParamInterface<ModeCase> {
protected:
    void SetUp() override {
        const ModeCase& m = GetParam();
        Enter(CardIndexOf(m.card), m.width, m.height, m.bits, m.logicalBits);
    }

    uint32_t FrameBytes() const {
        return static_cast<uint32_t>(MaxY + 1) * CurrentMode.bytesPerLine;
    }

    // The frame buffer after the spans, drawn by the span driver or pixel by pixel.
    std::vector<uint8_t> Draw(const std::vector<SpanCase>& spans, bool bySpan) {
        std::memset(VideoMemory(), 0, FrameBytes());
        int n = 0;
        for (const SpanCase& s : spans) {
            if (++n % 50 == 0) OutPort(0x80, 0);  // a port write: the window is fetched anew
            SetDrawColor(s.color);
            if (bySpan)
                Drivers.Span(s.x1, s.x2, s.y);
            else  // palette colours by index, the others dithered as the pattern rows are
                for (int16_t x = s.x1; x <= s.x2; ++x)
                    if (LogicalBits <= 8)
                        Drivers.PutIndex(x, s.y, CurrentColorIndex);
                    else
                        Drivers.PutRGB(x, s.y, CurrentColorRGB);
        }
        return {VideoMemory(), VideoMemory() + FrameBytes()};
    }

    void ExpectSameBytes(const std::vector<SpanCase>& spans) {
        const std::vector<uint8_t> bySpan = Draw(spans, true), byPixel = Draw(spans, false);
        const auto [a, b] = std::mismatch(bySpan.begin(), bySpan.end(), byPixel.begin());
        EXPECT_TRUE(a == bySpan.end()) << "first difference at offset " << (a - bySpan.begin());
    }
};

// Spans ending, starting and crossing at every bank edge, single pixels on
// both sides of it, and the whole line holding it.
TEST_P(WindowSpans, SpansAtBankEdgesMatchThePixels) {
    const uint32_t line = CurrentMode.bytesPerLine, pixel = PixelBytes();
    std::vector<SpanCase> spans;
    const Rgb colors[] = {{200, 30, 90}, {17, 250, 4}, ColorWhite};
    int n = 0;
    auto add = [&](int x1, int x2, uint32_t y) {
        x1 = std::max(x1, 0), x2 = std::min<int>(x2, MaxX);
        if (x1 <= x2 && y <= static_cast<uint32_t>(MaxY))
            spans.push_back({static_cast<int16_t>(x1), static_cast<int16_t>(x2),
                             static_cast<int16_t>(y), colors[n++ % 3]});
    };
    for (uint32_t edge = 0x10000; edge < FrameBytes(); edge += 0x10000) {
        const uint32_t y = edge / line;
        const int x =
            static_cast<int>(edge % line / pixel);  // first pixel starting at or past the edge
        for (int d : {-1, 0, 1}) add(x + d, x + d, y);
        add(x - 4, x - 1, y);
        add(x, x + 3, y);
        add(x - 6, x + 6, y);
        add(0, MaxX, y);
        add(0, MaxX, y + 1);
    }
    ASSERT_GE(spans.size(), 5u);
    ExpectSameBytes(spans);
}

// Random spans all over the screen, the colour changing now and then and
// the banks taking turns.
TEST_P(WindowSpans, RandomSpansMatchThePixels) {
    std::mt19937 random(20261224);
    std::uniform_int_distribution<int> x(0, MaxX), y(0, MaxY), byte(0, 255), coin(0, 9);
    std::vector<SpanCase> spans;
    Rgb color = ColorWhite;
    for (int i = 0; i < 1500; ++i) {
        if (coin(random) == 0)
            color = {static_cast<uint8_t>(byte(random)), static_cast<uint8_t>(byte(random)),
                     static_cast<uint8_t>(byte(random))};
        int16_t a = static_cast<int16_t>(x(random)), b = static_cast<int16_t>(x(random));
        if (coin(random) < 5)
            b = static_cast<int16_t>(std::min<int>(a + coin(random), MaxX));  // short ones
        spans.push_back({std::min(a, b), std::max(a, b), static_cast<int16_t>(y(random)), color});
    }
    ExpectSameBytes(spans);
}

INSTANTIATE_TEST_SUITE_P(PackedModes, WindowSpans,
                         ::testing::Values(ModeCase{"et4000", 640, 480, 8, 8},
                                           ModeCase{"et4000", 640, 480, 8, 24},
                                           ModeCase{"vesa", 800, 600, 24, 24},
                                           ModeCase{"vesa", 800, 600, 16, 24}),
                         [](const auto& info) {
                             return std::string(info.param.card) + "_" +
                                    std::to_string(info.param.bits) + "_" +
                                    std::to_string(info.param.logicalBits);
                         });

// Every length up to past the inline limit, at every alignment of 16: the
// bytes of memcpy and memset, nothing before or after them touched.
TEST(CopyShort, CopiesAndFillsExactlyTheBytesAsked) {
    std::vector<uint8_t> from(400), to(400), expected(400);
    for (size_t i = 0; i < from.size(); ++i) from[i] = static_cast<uint8_t>(i * 7 + 1);
    for (uint32_t count = 0; count <= ShortCopyBytes + 40; ++count)
        for (uint32_t at = 8; at < 24; ++at) {
            std::fill(to.begin(), to.end(), 0xEE);
            expected = to;
            std::memcpy(expected.data() + at, from.data() + 3, count);
            CopyShort(to.data() + at, from.data() + 3, count);
            ASSERT_EQ(to, expected) << "copy of " << count << " at " << at;
            std::fill(to.begin(), to.end(), 0xEE);
            expected = to;
            std::memset(expected.data() + at, 0x5A, count);
            FillShort(to.data() + at, 0x5A, count);
            ASSERT_EQ(to, expected) << "fill of " << count << " at " << at;
        }
}

}  // namespace
