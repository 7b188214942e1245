// scene_io_graphics.cpp -- the scene reader's table for graphics mode: messages, fields, keyboard.
#include "dialogs/input_fields.h"
#include "dialogs/keyboard.h"
#include "dialogs/messages.h"
#include "graphics/colors.h"
#include "graphics/graphics_state.h"
#include "platform/system.h"
#include "scene/scene_io.h"

namespace {

void GraphicsPosition(int16_t& x, int16_t& y) {
    x = CurrentX;
    y = CurrentY;
}

void GraphicsWriteLn(std::string_view text) { MsgWriteLn(text); }

// Every waiting keystroke goes, the half-read extended key too.
void GraphicsDropKeys() {
    KbdFlush();
    PendingScanCode = 0;
}

void GraphicsHalt(int code) { Halt(code); }

}  // namespace

const SceneIoTable SceneIoGraphics = {
    .SetColour = SetDrawColor,
    .Write = MsgWrite,
    .WriteLn = GraphicsWriteLn,
    .WriteNumber = MsgWriteNumber,
    .WriteNumberLn = MsgWriteNumberLn,
    .GetPosition = GraphicsPosition,
    .DrawAt = DrawTextOpaque,
    .InputText = InputText,
    .PeekKey = KbdPeekKey,
    .DropKeys = GraphicsDropKeys,
    .Halt = GraphicsHalt,
};
