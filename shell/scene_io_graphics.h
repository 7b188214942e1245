// scene_io_graphics.h -- the scene reader's messages in graphics mode.
//
// The graphics-mode message output, the input fields and the keyboard unit
// (dialogs/) as a SceneIoTable; the viewer selects it once graphics mode is up:
//
//     SceneIo = SceneIoGraphics;
#pragma once

#include "scene/scene_io.h"

extern const SceneIoTable SceneIoGraphics;  // MsgWrite..., DrawTextOpaque, InputText, KbdPeekKey;
                                            // the position is CurrentX - Window.x1, CurrentY
