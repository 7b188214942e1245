// Messages and value input fields on the emulated graphics screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "cardcfg/card_table.h"
#include "dialogs/input_fields.h"
#include "dialogs/messages.h"
#include "dialogs/text/keyboard.h"
#include "graphics/colors.h"
#include "graphics/graphics_mode.h"
#include "graphics/primitives.h"
#include "graphics/text.h"
#include "graphics_mode_fixture.h"
#include "key_script_support.h"
#include "platform/dos/cp437.h"
#include "platform/host/host_input.h"
#include "platform/host/host_io.h"
#include "platform/machine/interrupts.h"
#include "platform/machine/timing.h"
#include "platform/machine/video.h"

namespace {

// 640 × 480 × 256 on the Tseng ET4000, colours in 24 bits as the viewer uses them.
class GraphicsDialogs : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(EnterCardMode(2, 640, 480, 8, 24));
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
    struct Case {
        uint16_t font;
        int16_t pitch;
    };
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
    TypeKeys("Up");                 // an extended key answers with both bytes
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
        {"", 1, "Up \"w\"", "w", false},         // a cursor key does not end a one-character field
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

namespace {

// Pixels of a rectangle as they stand each time the program reads a key (int 16h 00h).
class PixelsAtReads {
public:
    PixelsAtReads(int16_t x1, int16_t y1, int16_t x2, int16_t y2) : x1(x1), y1(y1), x2(x2), y2(y2) {
        active = this;
        previous = GetInterruptVector(0x16);
        SetInterruptVector(0x16, Hook);
    }
    ~PixelsAtReads() {
        SetInterruptVector(0x16, previous);
        active = nullptr;
    }
    Rgb At(std::size_t read, int16_t x, int16_t y) const {
        return shots.at(read)[static_cast<std::size_t>((y - y1) * (x2 - x1 + 1) + (x - x1))];
    }
    // Bounding box of the pixels of colour c in one picture; false when there are none.
    bool Box(std::size_t read, Rgb c, int& left, int& top, int& right, int& bottom) const {
        left = top = 32767;
        right = bottom = -1;
        for (int16_t y = y1; y <= y2; ++y)
            for (int16_t x = x1; x <= x2; ++x)
                if (At(read, x, y) == c) {
                    left = std::min<int>(left, x), right = std::max<int>(right, x);
                    top = std::min<int>(top, y), bottom = std::max<int>(bottom, y);
                }
        return right >= 0;
    }
    std::vector<std::vector<Rgb>> shots;

private:
    static void Hook(Registers& r) {
        if (r.ah() == 0x00) {
            std::vector<Rgb> shot;
            for (int16_t y = active->y1; y <= active->y2; ++y)
                for (int16_t x = active->x1; x <= active->x2; ++x) {
                    Rgb c;
                    GetPixelRGB(x, y, c);
                    shot.push_back(c);
                }
            active->shots.push_back(shot);
        }
        active->previous(r);
    }
    static inline PixelsAtReads* active = nullptr;
    InterruptHandler previous = nullptr;
    int16_t x1, y1, x2, y2;
};

}  // namespace

TEST_F(GraphicsDialogs, ContinuePromptStandsCentredOnTheBottomLine) {
    SetDrawColor(ColorBlue);
    FillRectangle(100, 100, 400, 300);
    SetDrawColor(ColorWhite);
    MoveTo(100, 300 - 2 * 14 + 1);
    TypeKeys("Space");
    PixelsAtReads capture(100, 100, 400, 300);
    MsgWrite("x");
    ASSERT_EQ(capture.shots.size(), 1u);
    // 32 characters of 8 pixels centred on x = 250, on the rows y2 - h .. y2 - 1
    int left, top, right, bottom;
    ASSERT_TRUE(capture.Box(0, ColorWhite, left, top, right, bottom));
    EXPECT_GE(left, 250 - 128);
    EXPECT_LT(left, 250 - 128 + 8);
    EXPECT_LT(right, 250 + 128);
    EXPECT_GE(right, 250 + 128 - 8);
    EXPECT_GE(top, 300 - 14);
    EXPECT_LE(bottom, 300 - 1);
}

TEST_F(GraphicsDialogs, EditFieldInvertsTheOfferedTextUntilTheFirstKey) {
    SetDrawColor(ColorBlue);
    FillRectangle(100, 100, 400, 300);
    SetDrawColor(ColorWhite);
    TypeKeys("Right Enter");
    PixelsAtReads capture(150, 140, 220, 170);
    std::string text = "640";
    bool aborted = false;
    EditField(110, 150, "Wert: ", 6, text, aborted);
    ASSERT_EQ(capture.shots.size(), 2u);
    const int16_t fx = 110 + 6 * 8;
    // before the first key: bar in the text colour up to (fx + 24, y + 14), text in the colour
    // below
    EXPECT_EQ(capture.At(0, fx, 150), ColorWhite);
    EXPECT_EQ(capture.At(0, fx + 24, 164), ColorWhite);
    EXPECT_EQ(capture.At(0, fx + 25, 150), ColorBlue);
    EXPECT_EQ(capture.At(0, fx, 165), ColorBlue);
    // after it: the same text in exchanged colours, one blank wider
    int inverted = 0;
    for (int16_t y = 150; y <= 164; ++y)
        for (int16_t x = fx; x <= fx + 24; ++x) {
            bool textPixel = capture.At(0, x, y) == ColorBlue;
            inverted += textPixel;
            EXPECT_EQ(capture.At(1, x, y), textPixel ? ColorWhite : ColorBlue) << x << "," << y;
        }
    EXPECT_GT(inverted, 20);
    for (int16_t y = 150; y <= 164; ++y)
        for (int16_t x = fx + 25; x <= fx + 32; ++x)
            EXPECT_EQ(capture.At(1, x, y), ColorBlue) << x << "," << y;
    EXPECT_EQ(text, "640");
}

TEST_F(GraphicsDialogs, EditFieldFirstCharacterReplacesTheOfferedText) {
    SetDrawColor(ColorBlue);
    FillRectangle(100, 100, 400, 300);
    SetDrawColor(ColorWhite);
    TypeKeys("\"8\" Enter");
    PixelsAtReads capture(150, 140, 220, 170);
    std::string text = "640";
    bool aborted = false;
    EditField(110, 150, "Wert: ", 6, text, aborted);
    ASSERT_EQ(capture.shots.size(), 2u);
    const int16_t fx = 110 + 6 * 8;
    // nothing of the old bar or text is left; "8" stands white on blue in the first place
    int left, top, right, bottom;
    ASSERT_TRUE(capture.Box(1, ColorWhite, left, top, right, bottom));
    EXPECT_GE(left, fx);
    EXPECT_LT(right, fx + 8);
    EXPECT_GE(top, 150);
    EXPECT_LT(bottom, 164);
    Rgb now;
    GetDrawColor(now);
    EXPECT_EQ(now, ColorWhite);
    EXPECT_EQ(text, "8");
}

TEST_F(GraphicsDialogs, EditFieldOfferedTextLongerThanTheField) {
    // the cursor never stands behind the text's end, however long the offered text
    struct Case {
        const char* offered;
        uint8_t maxLen;
        const char* keys;
        const char* result;
    };
    const Case cases[] = {
        {"-1234567", 6, "End \"5\" Backspace Enter", "-1234"},
        {"12345678", 6, "End Left \"x\" Backspace \"y\" Enter", "12345y"},
        {"abcdefgh", 3, "End \"x\" Left Del Enter", "ab"},
        {"", 0, "\"a\" Enter", ""},  // a field without room takes nothing
    };
    for (const Case& c : cases) {
        TypeKeys(c.keys);
        std::string text = c.offered;
        bool aborted = false;
        EditField(110, 150, "Wert: ", c.maxLen, text, aborted);
        EXPECT_EQ(text, c.result) << c.offered << " " << c.keys;
        EXPECT_FALSE(KbdKeyPressed()) << c.keys;
    }
}

namespace {

// KeyPressedHook stand-in: samples the cursor's top pixel and reports a key
// once the virtual clock has run `runMs` since the first call.
struct BlinkProbe {
    int16_t x = 0, y = 0;
    uint64_t start = 0, runMs = 0;
    std::vector<std::pair<uint64_t, bool>> samples;  // ms since the call, cursor shown
};
BlinkProbe probe;

bool ProbeKeyPressed() {
    uint64_t now = ElapsedMilliseconds();
    if (probe.samples.empty()) probe.start = now;
    Rgb c;
    GetPixelRGB(probe.x, probe.y, c);
    probe.samples.push_back({now - probe.start, c == ColorWhite});
    return now - probe.start >= probe.runMs;
}

}  // namespace

TEST_F(GraphicsDialogs, CursorBlinksHalfASecondAndPutsThePixelsBack) {
    std::string error;
    ASSERT_TRUE(StartVirtualClock("12:00:00", error)) << error;
    // a column of changing colours under the cursor
    for (int16_t row = 0; row < 14; ++row) {
        SetDrawColor(row % 2 ? ColorRed : ColorGreen);
        PutPixel(200, static_cast<int16_t>(200 + row));
    }
    SetDrawColor(ColorWhite);
    std::vector<Rgb> before;
    for (int16_t row = -1; row <= 14; ++row)
        before.push_back(Pixel(200, static_cast<int16_t>(200 + row)));
    PushKey(0x1E61);  // something queued, so that waiting does not count as the end of input
    probe = {200, 200, 0, 1600, {}};
    KeyPressedHook = ProbeKeyPressed;
    BlinkCursorUntilKey(200, 200);
    KeyPressedHook = KbdKeyPressed;
    StopVirtualClock();

    ASSERT_GT(probe.samples.size(), 40u);
    EXPECT_FALSE(probe.samples.front().second);  // hidden at the start
    for (auto [ms, shown] : probe.samples) {
        uint64_t inSecond = ms % 1000;
        if (inSecond >= 30 && inSecond <= 470) {
            EXPECT_TRUE(shown) << ms;
        }
        if (inSecond >= 530 && inSecond <= 970) {
            EXPECT_FALSE(shown) << ms;
        }
    }
    for (int16_t row = -1; row <= 14; ++row)
        EXPECT_EQ(Pixel(200, static_cast<int16_t>(200 + row)), before[row + 1]) << row;
    Rgb now;
    GetDrawColor(now);
    EXPECT_EQ(now, ColorWhite);
    EXPECT_EQ(KbdPeekKey(), 0x1E61);
}

TEST(IsFieldCharacter, ExactlyTheFieldCharacters) {
    const std::string accepted = std::string("\r\x1b()-./:\\_~0123456789") +
                                 "ABCDEFGHIJKLMNOPQRSTUVWXYZ" + "abcdefghijklmnopqrstuvwxyz";
    for (int c = 0; c < 256; ++c) {
        char ch = static_cast<char>(c);
        EXPECT_EQ(IsFieldCharacter(ch), accepted.find(ch) != std::string::npos) << c;
    }
}

TEST_F(GraphicsDialogs, OpaqueBarSearchEndsAtTheRowAboveTheLast) {
    SetWindow(0, 0, MaxX, MaxY, 1);
    SetDrawColor(ColorBlack);
    FillRectangle(0, 0, MaxX, MaxY);
    // the text colour down to row MaxY - 1, red in row MaxY: the red is never read
    SetDrawColor(ColorWhite);
    FillRectangle(300, 400, 320, static_cast<int16_t>(MaxY - 1));
    SetDrawColor(ColorRed);
    FillRectangle(300, MaxY, 320, MaxY);
    SetDrawColor(ColorWhite);
    DrawTextOpaque(300, 400, "-");
    EXPECT_EQ(Pixel(300, 400), ColorWhite);
    EXPECT_EQ(Pixel(308, 414), ColorWhite);
    // one row lower the search starts on red at once
    SetDrawColor(ColorBlack);
    FillRectangle(340, 0, 360, MaxY);
    SetDrawColor(ColorRed);
    FillRectangle(340, static_cast<int16_t>(MaxY - 1), 360, MaxY);
    SetDrawColor(ColorWhite);
    DrawTextOpaque(340, static_cast<int16_t>(MaxY - 1), "-");
    EXPECT_EQ(Pixel(340, static_cast<int16_t>(MaxY - 1)), ColorRed);
}
