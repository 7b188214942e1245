// scene_io_graphics.cpp -- the scene reader's table for graphics mode: messages, fields, keyboard.
#include "shell/scene_io_graphics.h"

#include "dialogs/input_fields.h"
#include "dialogs/messages.h"
#include "dialogs/text/keyboard.h"
#include "graphics/colors.h"
#include "graphics/graphics_state.h"
#include "platform/host/system.h"

namespace {

// x from the message area's left edge, so 0 means a line not yet begun.
void GraphicsPosition(int16_t& x, int16_t& y) {
    x = static_cast<int16_t>(CurrentX - Window.x1);
    y = CurrentY;
}

void GraphicsDrawAt(int16_t x, int16_t y, std::string_view text) {
    DrawTextOpaque(static_cast<int16_t>(x + Window.x1), y, text);
}

void GraphicsWriteLn(std::string_view text) {
    MsgWriteLn(text);
}

// Every waiting keystroke goes, the half-read extended key too.
void GraphicsDropKeys() {
    KbdFlush();
    PendingScanCode = 0;
}

void GraphicsHalt(int code) {
    Halt(code);
}

}  // namespace

const SceneIoTable SceneIoGraphics = {
    .SetColour = SetDrawColor,
    .Write = MsgWrite,
    .WriteLn = GraphicsWriteLn,
    .WriteNumber = MsgWriteNumber,
    .WriteNumberLn = MsgWriteNumberLn,
    .GetPosition = GraphicsPosition,
    .DrawAt = GraphicsDrawAt,
    .InputText = InputText,
    .PeekKey = KbdPeekKey,
    .DropKeys = GraphicsDropKeys,
    .Halt = GraphicsHalt,
};
