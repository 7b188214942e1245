// Messages and value input fields on the emulated graphics screen.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cardcfg/card_table.h"
#include "dialogs/input_fields.h"
#include "dialogs/keyboard.h"
#include "dialogs/messages.h"
#include "graphics/colors.h"
#include "graphics/graphics_mode.h"
#include "graphics/primitives.h"
#include "graphics/text.h"
#include "platform/cp437.h"
#include "platform/host_input.h"
#include "platform/video.h"

namespace {

void TypeKeys(const std::string& script) {
    std::vector<ScriptToken> tokens;
    std::string error;
    ASSERT_TRUE(ParseKeyScript(script, tokens, error)) << error;
    AppendScript(tokens);
}

// 640 × 480 × 256 on the Tseng ET4000, colours in 24 bits as the viewer uses them.
class GraphicsDialogs : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(SelectEmulatedCard("et4000"));
        SelectCard(2);
        for (int i = 0; i < CurrentCard.modeCount; ++i) {
            const ModeRecord& m = CurrentCard.modes[i];
            if (m.width == 640 && m.height == 480 && PhysicalBitsOf(m) == 8) CurrentMode = m;
        }
        ASSERT_TRUE(EnterGraphicsMode(24));
        KbdFlush();
        PendingScanCode = 0;
        SelectFont(8, 0, 1);  // 8 × 14
        SetWindow(100, 100, 400, 300, 1);
        MoveTo(100, 100);
        SetDrawColor(ColorWhite);
    }
    void TearDown() override { LeaveGraphicsMode(); }

    static Rgb Pixel(int16_t x, int16_t y) {
        Rgb c;
        GetPixelRGB(x, y, c);
        return c;
    }
};

}  // namespace

TEST_F(GraphicsDialogs, LinePitchFollowsTheFont) {
    struct Case { uint16_t font; int16_t pitch; };
    for (Case c : {Case{8, 17}, Case{0, 10}, Case{12, 25}}) {
        SelectFont(c.font, 0, 1);
        MoveTo(150, 120);
        MsgWriteLn("Zeile");
        EXPECT_EQ(CurrentX, 100);
        EXPECT_EQ(CurrentY, 120 + c.pitch) << "font " << c.font;
    }
}

TEST_F(GraphicsDialogs, MsgWriteClampsAndWraps) {
    MoveTo(20, 150);  // left of the area
    MsgWrite("ab");
    EXPECT_EQ(CurrentX, 100 + 16);
    EXPECT_EQ(CurrentY, 150);
    MoveTo(420, 150);  // right of it: a new line
    MsgWrite("ab");
    EXPECT_EQ(CurrentX, 116);
    EXPECT_EQ(CurrentY, 150 + 17);
    MoveTo(200, 20);  // above it
    MsgWrite("");
    EXPECT_EQ(CurrentY, 100);
    MsgWriteNumberLn("Verfügbarer Speicher: "_cp437, -512, " KB");
    EXPECT_EQ(CurrentY, 117);
}

TEST_F(GraphicsDialogs, FullAreaPromptsClearsAndStartsAtTheTop) {
    SetDrawColor(ColorRed);
    FillRectangle(100, 100, 400, 300);
    SetDrawColor(ColorWhite);
    MoveTo(100, 300 - 2 * 14 + 1);  // below y2 - 2h
    TypeKeys("Up");                  // an extended key answers with both bytes
    MsgWrite("x");
    EXPECT_FALSE(KbdKeyPressed());
    EXPECT_EQ(PendingScanCode, 0);
    EXPECT_EQ(CurrentY, 100);
    EXPECT_EQ(CurrentX, 108);
    EXPECT_EQ(Pixel(300, 200), ColorBlack);  // the area was cleared
    // the prompt stood centred on the bottom line before the clearing
}

TEST_F(GraphicsDialogs, OpaqueBarTakesTheColourBelow) {
    SetDrawColor(ColorBlue);
    FillRectangle(100, 100, 400, 300);
    SetDrawColor(ColorWhite);
    DrawTextOpaque(120, 150, "-");
    EXPECT_EQ(Pixel(120, 150), ColorBlue);  // top row of '-' is empty: the bar's colour
    EXPECT_EQ(Pixel(128, 164), ColorBlue);  // the bar reaches x + width, y + height
    // the pixel under the corner already has the text colour: the first colour below counts
    SetDrawColor(ColorWhite);
    FillRectangle(200, 200, 260, 202);
    SetDrawColor(ColorGreen);
    FillRectangle(200, 203, 260, 230);
    SetDrawColor(ColorWhite);
    DrawTextOpaque(200, 200, "-");
    EXPECT_EQ(Pixel(200, 200), ColorGreen);
    Rgb now;
    GetDrawColor(now);
    EXPECT_EQ(now, ColorWhite);
}

TEST_F(GraphicsDialogs, EditFieldKeys) {
    struct Case {
        const char* offered;
        uint8_t maxLen;
        const char* keys;
        const char* result;
        bool aborted;
    };
    const Case cases[] = {
        {"640", 6, "\"800\" Enter", "800", false},
        {"640", 6, "End Backspace \"5\" Enter", "645", false},
        {"640", 6, "Enter", "640", false},
        {"640", 6, "Esc", "", true},
        {"123", 3, "End \"4\" Enter", "124", false},
        {"", 1, "Up \"w\"", "w", false},       // a cursor key does not end a one-character field
        {"", 6, "\"ä+* x\" Enter", "x", false},  // characters outside the set are ignored
        {"", 12, "\"../a/b.3dd\" Enter", "../a/b.3dd", false},  // paths with the host separator
        {"abc", 6, "Home Del \"Z\" Enter", "Zbc", false},
        {"abc", 6, "Left Ctrl+Y \"q\" Enter", "q", false},
        {"a", 6, "\"B\" \"c\" Enter", "Bc", false},  // lower and upper case kept
    };
    for (const Case& c : cases) {
        TypeKeys(c.keys);
        std::string text = c.offered;
        bool aborted = false;
        EditField(110, 150, "Wert: ", c.maxLen, text, aborted);
        EXPECT_EQ(text, c.result) << c.keys;
        EXPECT_EQ(aborted, c.aborted) << c.keys;
        EXPECT_FALSE(KbdKeyPressed()) << c.keys;
    }
}

TEST_F(GraphicsDialogs, NumberInputs) {
    TypeKeys("\"12a\" Enter \"7\" Enter");
    int32_t value = 3;
    bool aborted = false;
    InputLongint("Zahl", value, aborted);
    EXPECT_EQ(value, 7);
    EXPECT_FALSE(aborted);
    EXPECT_EQ(CurrentY, 100 + 17);

    TypeKeys("\"-5\" Enter");
    InputLongint("Zahl", value, aborted);
    EXPECT_EQ(value, -5);

    TypeKeys("Esc");
    InputLongint("Zahl", value, aborted);
    EXPECT_TRUE(aborted);
    EXPECT_EQ(value, -5);

    uint16_t word = 1;
    TypeKeys("\"70000\" Enter");
    InputWord("Wort", word, aborted);
    EXPECT_EQ(word, 70000 % 65536);

    int16_t integer = 1;
    TypeKeys("\"-40000\" Enter");
    InputInteger("Ganz", integer, aborted);
    EXPECT_EQ(integer, static_cast<int16_t>(-40000 & 0xFFFF));
}

TEST_F(GraphicsDialogs, InputTextStartsAFreshLine) {
    TypeKeys("\"datei\" Enter");
    std::string text = "alt";
    bool aborted = false;
    MoveTo(150, 130);
    InputText("Name: ", 20, text, aborted);
    EXPECT_EQ(text, "datei");
    EXPECT_EQ(CurrentX, 100);
    EXPECT_EQ(CurrentY, 130 + 17);
}
