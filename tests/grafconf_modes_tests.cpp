// The configuration program's texts: mode texts, the true-colour test, the card names.
#include <gtest/gtest.h>

#include <string>

#include "cardcfg/card_table.h"
#include "cardcfg/grafconf.h"

// The colour count is two to the power of bitsPerPlane times planes: 1 bit in 4 planes gives 16
// colours, 15 bits in one plane give 32768.
TEST(ModeText, SizeAndNumberOfColours) {
    struct Case {
        int16_t width, height, bitsPerPlane, planes;
        const char* text;
    };
    const Case cases[] = {
        {640, 480, 8, 1, "640x480 (256 Farben)"},    {320, 200, 1, 1, "320x200 (2 Farben)"},
        {1024, 768, 1, 4, "1024x768 (16 Farben)"},   {800, 600, 15, 1, "800x600 (32768 Farben)"},
        {320, 200, 16, 1, "320x200 (65536 Farben)"}, {640, 480, 24, 1, "640x480 (16777216 Farben)"},
    };
    for (const Case& c : cases) {
        ModeRecord mode;
        mode.width = c.width;
        mode.height = c.height;
        mode.bitsPerPlane = c.bitsPerPlane;
        mode.planes = c.planes;
        EXPECT_EQ(ModeText(mode), c.text);
    }
}

TEST(ModeTexts, OnePerRowInTableOrder) {
    const CardRecord& et4000 = CardTable[2];
    const std::vector<std::string> texts = ModeTexts(et4000);
    ASSERT_EQ(texts.size(), 17u);
    EXPECT_EQ(texts[0], "320x200 (2 Farben)");
    // Position 14 is also the number the program test for this card expects in GRAFCARD.CFG, so
    // reordering the rows changes what a chosen mode is stored as.
    EXPECT_EQ(texts[14], "640x480 (256 Farben)");
    EXPECT_EQ(texts[16], "1024x768 (256 Farben)");
    EXPECT_EQ(ModeTexts(CardTable[10]).back(), "640x480 (16777216 Farben)");
}

TEST(HasTrueColorMode, OnlyCardsWithModesAboveEightBits) {
    // cards 10 to 16 have 15-, 16- or 24-bit rows; the VESA card before detection has none
    for (int i = 0; i < CardCount; ++i)
        EXPECT_EQ(HasTrueColorMode(CardTable[i]), i >= 10) << CardTable[i].name;
}

// A name's position is also the card number in GRAFCARD.CFG: "Tseng ET4000" at 2 is stored as 2. A
// card inserted in the middle would shift the meaning of files already written.
TEST(CardNames, AllCardsInTableOrder) {
    const std::vector<std::string> names = CardNames();
    ASSERT_EQ(names.size(), static_cast<size_t>(CardCount));
    EXPECT_EQ(names[0], "VGA Standard");
    EXPECT_EQ(names[2], "Tseng ET4000");
    EXPECT_EQ(names[9], "VESA kompatibel");
    EXPECT_EQ(names[16], "Dynamite W32/i");
}
