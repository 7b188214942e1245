// Run-time code page 437 conversion.
#include <gtest/gtest.h>

#include "platform/dos/cp437.h"

namespace {

// Checks the conversion between code page 437 and UTF-8 in both directions, including replacement
// by `?` and a round trip of all 256 byte values.
TEST(Cp437ToUtf8, ConvertsHighHalfAndOptionallyControlGlyphs) {
    EXPECT_EQ(Cp437ToUtf8("Pr\x84zision"), "Präzision");
    EXPECT_EQ(Cp437ToUtf8("\xC4\xC4\xDB"), "──█");
    EXPECT_EQ(Cp437ToUtf8("\x10"), "\x10");
    EXPECT_EQ(Cp437ToUtf8("\x10\x7F", true), "►⌂");
}

TEST(Utf8ToCp437, ConvertsAndReplacesWhatIsMissing) {
    // The literal is split because a hex escape would take the following `e` as another digit.
    EXPECT_EQ(Utf8ToCp437("Größe ±"), std::string("Gr\x94\xE1"
                                                  "e \xF1"));
    EXPECT_EQ(Utf8ToCp437("€"), "?");
    EXPECT_EQ(Utf8ToCp437("a\xFF"
                          "b"),
              "a?b");                     // broken sequence
    EXPECT_EQ(Utf8ToCp437("\xC3"), "?");  // cut short
}

TEST(Cp437ToUnicode, RoundTripsEveryByte) {
    for (int b = 0; b < 256; ++b) {
        std::string one(1, static_cast<char>(b));
        // Glyphs are on, so 10h goes out as ► and has to return as 10h.
        EXPECT_EQ(Utf8ToCp437(Cp437ToUtf8(one, true)), one) << b;
    }
}

}  // namespace
