// Graphics-mode pictures for a terminal without a terminal: the choice of protocol, the place,
// the cells.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/host/terminal_picture.h"

namespace {

// A picture of `width` × `height` in `colour` (0xRRGGBB), square pixels.
ScreenImage Plain(int width, int height, uint32_t colour) {
    ScreenImage image;
    image.width = width;
    image.height = height;
    // Three bytes per pixel, row after row without padding. The cast comes first so that the whole
    // product is computed as size_t and not as int.
    image.rgb.resize(static_cast<size_t>(width) * height * 3);
    for (size_t i = 0; i < image.rgb.size(); i += 3) {
        // The narrowing casts keep the low byte after each shift: 0x204080 becomes 0x20, 0x40,
        // 0x80.
        image.rgb[i] = static_cast<uint8_t>(colour >> 16);
        image.rgb[i + 1] = static_cast<uint8_t>(colour >> 8);
        image.rgb[i + 2] = static_cast<uint8_t>(colour);
    }
    return image;
}

void Paint(ScreenImage& image, int x0, int y0, int x1, int y1, uint32_t colour) {
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            uint8_t* p = image.rgb.data() + (static_cast<size_t>(y) * image.width + x) * 3;
            p[0] = static_cast<uint8_t>(colour >> 16);
            p[1] = static_cast<uint8_t>(colour >> 8);
            p[2] = static_cast<uint8_t>(colour);
        }
}

// The search goes on one character after each hit, so overlapping hits count too.
size_t Count(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

// Returns only what this call wrote. The picture remembers what was shown before, so the result
// depends on the earlier calls with the same picture.
std::string Convert(TerminalPicture& picture, const ScreenImage& image) {
    std::string out;
    ConvertPicture(picture, image, out);
    return out;
}

}  // namespace

TEST(ParseTerminalGraphics, NamesInAnyCase) {
    struct Case {
        const char* name;
        bool known;
        TerminalGraphics graphics;
    };
    const Case cases[] = {
        {"kitty", true, TerminalGraphics::Kitty}, {"ITerm", true, TerminalGraphics::Iterm},
        {"sixel", true, TerminalGraphics::Sixel}, {"Symbols", true, TerminalGraphics::Symbols},
        {"off", true, TerminalGraphics::Off},     {"sixels", false, TerminalGraphics::Off},
        {"", false, TerminalGraphics::Off},
    };
    for (const Case& c : cases) {
        // The result starts as Off, which is also what the rows with unknown names expect to find
        // afterwards.
        TerminalGraphics graphics = TerminalGraphics::Off;
        EXPECT_EQ(ParseTerminalGraphics(c.name, graphics), c.known) << c.name;
        EXPECT_EQ(graphics, c.graphics) << c.name;
        // Turns each known value into its name and back, so the names given out are also names
        // that are understood.
        TerminalGraphics again = TerminalGraphics::Off;
        if (c.known) {
            EXPECT_TRUE(ParseTerminalGraphics(TerminalGraphicsName(graphics), again) &&
                        again == graphics)
                << c.name;
        }
    }
}

TEST(TakeTerminalAnswers, AnswersLeaveTheInputKeysStay) {
    struct Case {
        std::string input, left;
        bool kitty, sixel, complete;
    };
    // The attribute answer, "ESC [ ? ... c", is what makes the answers complete, with or without a
    // kitty answer before it. A 4 among its numbers stands for sixel. Keys around the answers stay
    // in their order, as "ab" shows, and a half-received answer stays whole so that later bytes
    // can finish it.
    const Case cases[] = {
        {"\x1b_Gi=31;OK\x1b\\\x1b[?62;4;22c", "", true, true, true},
        {"a\x1b[?1;2cb", "ab", false, false, true},
        {"\x1b_Gi=31;ENOTSUPPORTED:x\x1b\\\x1b[?64;1;9c\x1b[A", "\x1b[A", false, false, true},
        {"\x1b[?62;14c", "", false, false, true},                 // 14 is not 4
        {"x\x1b_Gi=31;O", "x\x1b_Gi=31;O", false, false, false},  // cut off: more comes
        {"\x1b[?6", "\x1b[?6", false, false, false},
        {"\x1b[?1000h", "\x1b[?1000h", false, false, false},  // no answer of ours
    };
    for (const Case& c : cases) {
        // A copy, because the answers are cut out of the string in place.
        std::string input = c.input;
        TerminalAnswers answers;
        TakeTerminalAnswers(input, answers);
        EXPECT_EQ(input, c.left) << testing::PrintToString(c.input);
        EXPECT_EQ(answers.kitty, c.kitty) << testing::PrintToString(c.input);
        EXPECT_EQ(answers.sixel, c.sixel) << testing::PrintToString(c.input);
        EXPECT_EQ(answers.complete, c.complete) << testing::PrintToString(c.input);
    }
}

TEST(DetectTerminalGraphics, AnswersFirstThenTheEnvironment) {
    struct Case {
        TerminalAnswers answers;
        std::vector<const char*> env;
        TerminalGraphics graphics;
    };
    // The answers are listed as kitty, sixel, complete. Kitty wins when both are offered. With
    // complete answers that offer neither, TERM_PROGRAM can still lead to iTerm's protocol, while
    // a kitty name in TERM no longer counts.
    const Case cases[] = {
        {{true, true, true}, {"TERM=xterm"}, TerminalGraphics::Kitty},
        {{false, true, true}, {"TERM=xterm"}, TerminalGraphics::Sixel},
        {{false, false, true}, {"TERM=xterm-256color"}, TerminalGraphics::Symbols},
        {{false, false, true}, {"TERM=xterm", "TERM_PROGRAM=iTerm.app"}, TerminalGraphics::Iterm},
        // no answers: the environment alone
        {{}, {"TERM=xterm-kitty"}, TerminalGraphics::Kitty},
        {{}, {"TERM=mlterm"}, TerminalGraphics::Sixel},
        {{}, {"TERM=tmux-256color"}, TerminalGraphics::Symbols},
        // a terminal that answered without kitty's graphics is believed over its name
        {{false, false, true}, {"TERM=xterm-kitty"}, TerminalGraphics::Symbols},
    };
    for (const Case& c : cases) {
        std::vector<char*> env;
        for (const char* e : c.env) env.push_back(const_cast<char*>(e));
        // The list must end with a null pointer, as environ does, since no length is passed.
        env.push_back(nullptr);
        EXPECT_EQ(DetectTerminalGraphics(c.answers, env.data()), c.graphics) << c.env.back();
    }
}

TEST(FitPicture, LargestBoxOfThePictureShapeCentred) {
    struct Case {
        double aspect;
        int columns, rows, cellWidth, cellHeight;
        CellBox box;
    };
    // Places count from 0. First row: 25 rows x 20 = 500 pixels high, x 4/3 = 667 wide, so 67
    // columns, and (80 - 67) / 2 = 6 stay free on the left. Third row: 800 pixels wide need 600 in
    // height, 30 rows, with (60 - 30) / 2 = 15 above. In the last row the height comes to less
    // than half a cell, yet the box keeps one.
    const Case cases[] = {
        {4.0 / 3, 80, 25, 10, 20, {6, 0, 67, 25}},     // 25 rows of 20 pixels: 667 wide
        {4.0 / 3, 200, 60, 10, 20, {20, 0, 160, 60}},  // 1600 × 1200 pixels
        {4.0 / 3, 80, 60, 10, 20, {0, 15, 80, 30}},    // a tall terminal: bands above and below
        {2.0, 80, 25, 10, 20, {0, 2, 80, 20}},         // wider than the terminal
        {4.0 / 3, 1, 1, 10, 20, {0, 0, 1, 1}},
    };
    for (const Case& c : cases) {
        const CellBox box = FitPicture(c.aspect, c.columns, c.rows, c.cellWidth, c.cellHeight);
        EXPECT_EQ(box.column, c.box.column) << c.columns << "x" << c.rows;
        EXPECT_EQ(box.row, c.box.row) << c.columns << "x" << c.rows;
        EXPECT_EQ(box.columns, c.box.columns) << c.columns << "x" << c.rows;
        EXPECT_EQ(box.rows, c.box.rows) << c.columns << "x" << c.rows;
    }
}

TEST(ConvertPicture, BlockCharactersOnlyWhereTheScreenChanged) {
    TerminalPicture picture;  // 80 × 25 cells of 10 × 20: the picture in 67 × 25 cells
    ScreenImage image = Plain(800, 600, 0x0000FF);
    Paint(image, 0, 0, 400, 600, 0xFF0000);
    const std::string first = Convert(picture, image);
    // The output must begin with this: attributes reset, cursor hidden, screen cleared. rfind from
    // position 0 tests the start only.
    EXPECT_EQ(first.rfind("\x1b[0m\x1b[?25l\x1b[2J", 0), 0u);
    EXPECT_NE(first.find("48;2;255;0;0m"), std::string::npos);
    EXPECT_NE(first.find("48;2;0;0;255m"), std::string::npos);
    // Escape sequences count from 1, so box column 6 becomes 7.
    EXPECT_EQ(Count(first, "\x1b[1;7H"), 1u);               // the first row from column 7
    EXPECT_EQ(first.find("\x1b[1;6H"), std::string::npos);  // nothing left of the box
    EXPECT_EQ(Convert(picture, image), "");                 // the same screen: nothing

    // 100 of 800 pixels are 8.4 of the 67 columns. The top edge lies at 500 / 600 x 25 = 20.8
    // rows, so the fifth row from below is touched only in part; hence four or five moves.
    Paint(image, 700, 500, 800, 600, 0x00FF00);  // the lower right corner: about 9 × 4 cells
    const std::string change = Convert(picture, image);
    EXPECT_NE(change.find("0;255;0m"), std::string::npos);
    EXPECT_GE(Count(change, "H"), 4u);  // one move per changed row
    EXPECT_LE(Count(change, "H"), 5u);
    // A full repaint covers 67 x 25 = 1675 cells and could not fit into 600 bytes.
    EXPECT_LT(change.size(), 600u);
    EXPECT_EQ(Convert(picture, image), "");

    picture.valid = false;  // as after a resize or a text screen: everything again
    // Half the first size is enough to tell a full repaint from a partial one; the green corner
    // may change the exact length.
    EXPECT_GT(Convert(picture, image).size(), first.size() / 2);
    FreePicture(picture);
}

TEST(ConvertPicture, AScreenRowBetweenTwoCellRowsChangesBoth) {
    TerminalPicture picture;  // 480 lines in 25 cell rows: line 19 is in rows 1 and 2
    ScreenImage image = Plain(640, 480, 0x000000);
    // The output is dropped; the call only makes the black screen the state that later calls are
    // compared with.
    Convert(picture, image);
    Paint(image, 0, 19, 640, 20, 0xFFFFFF);
    const std::string change = Convert(picture, image);
    EXPECT_NE(change.find("\x1b[1;"), std::string::npos);
    EXPECT_NE(change.find("\x1b[2;"), std::string::npos);
    EXPECT_EQ(change.find("\x1b[3;"), std::string::npos);
    EXPECT_EQ(Convert(picture, image), "");
    Paint(image, 0, 19, 640, 20, 0x000000);  // and back: both rows as at first
    const std::string back = Convert(picture, image);
    EXPECT_NE(back.find("\x1b[1;"), std::string::npos);
    EXPECT_NE(back.find("\x1b[2;"), std::string::npos);
    // No white background may remain: the shared line has to be taken back in both rows.
    EXPECT_EQ(back.find("48;2;255"), std::string::npos);
    // a line in the middle of a cell row: that row alone
    Paint(image, 0, 240, 640, 241, 0xFFFFFF);
    // 240 / 19.2 = 12.5, the middle of the thirteenth row, so a single cursor move is enough.
    const std::string middle = Convert(picture, image);
    EXPECT_EQ(Count(middle, "H"), 1u);
    EXPECT_NE(middle.find("\x1b[13;"), std::string::npos);
    FreePicture(picture);
}

TEST(ConvertPicture, PaletteColoursWithout24Bits) {
    TerminalPicture picture;
    picture.trueColour = false;
    const std::string out = Convert(picture, Plain(320, 200, 0xFF0000));
    // The 6 x 6 x 6 colour cube starts at 16, and pure red is 16 + 36 x 5 = 196.
    EXPECT_NE(out.find("48;5;196m"), std::string::npos);  // the cube's pure red
    EXPECT_EQ(out.find("48;2;"), std::string::npos);
    FreePicture(picture);
}

TEST(ConvertPicture, ImageProtocolsSendTheWholePictureWhenItChanged) {
    struct Case {
        TerminalGraphics graphics;
        const char* start;  // how the protocol's picture begins
    };
    const Case cases[] = {
        {TerminalGraphics::Kitty, "\x1b_G"},
        {TerminalGraphics::Iterm, "\x1b]1337;File="},
        {TerminalGraphics::Sixel, "\x1bP"},
    };
    for (const Case& c : cases) {
        // A new picture for each protocol, so that nothing remembered from the last one suppresses
        // the first output.
        TerminalPicture picture;
        picture.graphics = c.graphics;
        ScreenImage image = Plain(640, 480, 0x204080);
        const std::string first = Convert(picture, image);
        EXPECT_NE(first.find(c.start), std::string::npos) << TerminalGraphicsName(c.graphics);
        // 640 x 480 is 4:3 as well, so the image starts at the same column 7 as the block
        // characters do.
        EXPECT_NE(first.find("\x1b[1;7H"), std::string::npos) << TerminalGraphicsName(c.graphics);
        EXPECT_EQ(Convert(picture, image), "") << TerminalGraphicsName(c.graphics);
        // Even 100 changed pixels bring a complete new image, unlike the block characters, which
        // resend only changed cells.
        Paint(image, 0, 0, 10, 10, 0xFFFFFF);
        EXPECT_NE(Convert(picture, image).find(c.start), std::string::npos)
            << TerminalGraphicsName(c.graphics);
        FreePicture(picture);
    }
}

TEST(ConvertPicture, OffShowsOnlyANote) {
    TerminalPicture picture;
    picture.graphics = TerminalGraphics::Off;
    ScreenImage image = Plain(640, 480, 0xFF0000);
    const std::string out = Convert(picture, image);
    EXPECT_NE(out.find("Grafikmodus (KUBOLUX_TERMINAL_GRAPHICS=off)"), std::string::npos);
    // No background colour at all, neither 24-bit nor from the palette: the red image must not
    // show through.
    EXPECT_EQ(out.find("48;"), std::string::npos);
    Paint(image, 0, 0, 10, 10, 0xFFFFFF);
    // The note doesn't depend on the pixels, so a changed image gives no new output once it is on
    // the screen.
    EXPECT_EQ(Convert(picture, image), "");
}
