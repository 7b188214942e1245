// ReadScene through the viewer's graphics-mode messages, fields and keyboard on the emulated
// screen.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cardcfg/card_table.h"
#include "dialogs/text/keyboard.h"
#include "graphics/colors.h"
#include "graphics/graphics_mode.h"
#include "graphics/primitives.h"
#include "graphics/text.h"
#include "graphics_mode_fixture.h"
#include "key_script_support.h"
#include "platform/host/host_input.h"
#include "platform/machine/video.h"
#include "scene/scene_io.h"
#include "scene/scene_model.h"
#include "scene/scene_reader.h"
#include "scene_test_io.h"
#include "shell/scene_io_graphics.h"

namespace {

const std::string Scene =
    "rm Ein Dreieck\r\n"
    "ka\r\ntm 1 0 0 0 1 0 0 0 1\r\nof 0 0 0\r\nco 255 0 0\r\n"
    "pa 0 0 0\r\nls 100 0 0\r\nls 0 100 0\r\npe\r\nke\r\n";

// 640 × 480 × 256 on the Tseng ET4000, the whole screen as message area.
class SceneGraphicsIo : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(EnterCardMode(2, 640, 480, 8, 24));
        KbdFlush();
        PendingScanCode = 0;
        SelectFont(8, 0, 1);
        SetWindow(0, 0, MaxX, MaxY, 1);
        MoveTo(0, 0);
        SceneIo = SceneIoGraphics;
        FreeScene();
    }
    void TearDown() override {
        SceneIo = SceneIoConsole;
        FreeScene();
        LeaveGraphicsMode();
    }
    // Pixels of the top rows that are not black: the messages written.
    static int LitPixels(int16_t rows) {
        int lit = 0;
        for (int16_t y = 0; y < rows; ++y)
            for (int16_t x = 0; x < 400; ++x) {
                Rgb c;
                GetPixelRGB(x, y, c);
                lit += c == Rgb{} ? 0 : 1;
            }
        return lit;
    }
    TempDir dir;
};

}  // namespace

TEST_F(SceneGraphicsIo, ReadsAndWritesItsLinesOnTheScreen) {
    std::string name = dir.Write("dreieck.3dd", Scene);
    ASSERT_TRUE(ReadScene(name));
    EXPECT_EQ(BodyCount, 1);
    EXPECT_EQ(Bodies[1].Colour, (Rgb{255, 0, 0}));
    // Empty line, name, memory, remark, counts, empty line, three statistics, empty line.
    EXPECT_EQ(CurrentX, 0);
    EXPECT_EQ(CurrentY, 10 * 17);
    EXPECT_GT(LitPixels(10 * 17), 500);
}

// In a message area that does not start at x = 0, a remark after a full line
// still gets no blank line before it, and the percentage lands behind the name.
TEST_F(SceneGraphicsIo, MessageAreaAwayFromTheLeftEdge) {
    SetWindow(40, 20, MaxX, MaxY, 1);
    MoveTo(40, 20);
    std::string name = dir.Write("dreieck.3dd", Scene);
    ASSERT_TRUE(ReadScene(name));
    EXPECT_EQ(CurrentX, 40);
    EXPECT_EQ(CurrentY, 20 + 10 * 17);
}

TEST_F(SceneGraphicsIo, AnswerIAfterAFailedOpenReadsNothing) {
    std::string name = (dir.path / "fehlt.3dd").string();
    TypeKeys("\"i\"");
    EXPECT_FALSE(ReadScene(name));
    EXPECT_EQ(BodyCount, 0);
}

TEST_F(SceneGraphicsIo, RetryTakesTheEditedName) {
    dir.Write("da.3dd", Scene);
    std::string name = (dir.path / "fehlt.3dd").string();
    // W, then the offered name is replaced by typing: the field takes a-z, '.', '/' is not a
    // field character, so the name is typed relative to the current directory.
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(dir.path);
    TypeKeys("\"w\" \"da.3dd\" Enter");
    const bool read = ReadScene(name);
    std::filesystem::current_path(before);
    ASSERT_TRUE(read);
    EXPECT_EQ(name, "da.3dd");
    EXPECT_EQ(BodyCount, 1);
}

TEST_F(SceneGraphicsIo, EscWhileReadingEndsWith128) {
    std::string name = dir.Write("dreieck.3dd", Scene);
    EXPECT_EXIT(
        {
            TypeKeys("Esc");
            KbdKeyPressed();  // a keyboard call lets the typed key into the ring
            ReadScene(name);
        },
        ::testing::ExitedWithCode(128), "");
}

TEST_F(SceneGraphicsIo, SyntaxErrorEndsWith1) {
    std::string name = dir.Write("falsch.3dd", "ka\r\ntm 1 0 0 0 1 0 0 0 1 \r\n");
    EXPECT_EXIT(ReadScene(name), ::testing::ExitedWithCode(1), "");
}
