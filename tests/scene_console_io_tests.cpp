// The scene reader's text-console defaults: lines on the console, fields typed, key peeking.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "key_script_support.h"
#include "platform/dos/console.h"
#include "platform/host/host_input.h"
#include "platform/host/host_io.h"
#include "platform/machine/interrupts.h"
#include "scene/scene_io.h"
#include "scene/scene_reader.h"

namespace {

// Mode 3, a cleared whole-screen window, the console table in use.
class SceneConsoleIo : public ::testing::Test {
protected:
    // The key queue is emptied last, through the table just installed, so keys left by an earlier
    // test cannot answer a prompt in this one.
    void SetUp() override {
        Registers regs;
        regs.ax = 0x0003;
        Interrupt(0x10, regs);
        ConsoleWindow(1, 1, 80, 25);
        ClrScr();
        SceneIo = SceneIoConsole;
        SceneIo.DropKeys();
    }
    void TearDown() override { FlushStdoutMirror(); }
    // Rows and columns count from 0 here, while ConsoleWindow counts from 1. The low byte of a
    // cell is the character. For a blank row the search returns npos, and npos + 1 wraps to 0,
    // which gives an empty string.
    static std::string Row(uint8_t row) {
        std::string text;
        for (uint8_t column = 0; column < 80; ++column)
            text += static_cast<char>(ReadScreenCell(column, row) & 0xFF);
        return text.substr(0, text.find_last_not_of(' ') + 1);
    }
};

}  // namespace

TEST_F(SceneConsoleIo, FileErrorPromptAsksOnTheConsole) {
    // Keys are queued before the call because the prompt waits for them. x and Esc are no valid
    // answers, so the question is asked three times until w accepts; Esc leaves nothing visible
    // behind it.
    TypeKeys("\"x\" Esc \"w\"");
    uint16_t code = 2;
    FileErrorPrompt(code);
    EXPECT_EQ(code, 2);
    EXPECT_EQ(Row(0), "Datei nicht gefunden...");
    EXPECT_EQ(Row(1), "[W]iederholen, [A]bbrechen, [I]gnorieren?x");
    EXPECT_EQ(Row(2), "[W]iederholen, [A]bbrechen, [I]gnorieren?");
    EXPECT_EQ(Row(3), "[W]iederholen, [A]bbrechen, [I]gnorieren?w");
    EXPECT_EQ(Row(4), "Neuer Versuch...");
}

TEST_F(SceneConsoleIo, InputTextEditsTheOfferedName) {
    TypeKeys("Backspace Backspace \"xy\" Enter");
    std::string name = "abc";
    // Starts as true so that the check below proves the call clears it. Two Backspaces shorten abc
    // to a, and the typed xy makes axy.
    bool aborted = true;
    SceneIo.InputText("Bild-Dateiname: ", 80, name, aborted);
    EXPECT_FALSE(aborted);
    EXPECT_EQ(name, "axy");
    TypeKeys("\"q\" Esc");
    SceneIo.InputText("Bild-Dateiname: ", 80, name, aborted);
    EXPECT_TRUE(aborted);
}

TEST_F(SceneConsoleIo, PeekKeyLeavesTheKeyWaiting) {
    EXPECT_EQ(SceneIo.PeekKey(), 0);
    HostKey(0x011B);
    EXPECT_EQ(SceneIo.PeekKey(), 0x011B);
    EXPECT_EQ(SceneIo.PeekKey(), 0x011B);
    SceneIo.DropKeys();
    EXPECT_EQ(SceneIo.PeekKey(), 0);
}

TEST_F(SceneConsoleIo, DrawAtKeepsTheCursor) {
    SceneIo.Write("Bild wird gelesen... ");
    int16_t x = 0, y = 0;
    SceneIo.GetPosition(x, y);
    // Ends the line, so the cursor is on row 1 when DrawAt goes back to column 21 of row 0 and
    // overwrites all but the percent sign. The number landing on row 1 shows that the cursor was
    // kept.
    SceneIo.WriteLn("  0%");
    SceneIo.DrawAt(x, y, " 42");
    SceneIo.WriteNumberLn("Punkte: ", -7, "");
    EXPECT_EQ(Row(0), "Bild wird gelesen...  42%");
    EXPECT_EQ(Row(1), "Punkte: -7");
}
