// scene_io_stderr.h -- the scene reader's messages as lines on stderr, for the command-line tools.
//
// Texts are turned into UTF-8; a question (a retry prompt, an input) is
// written as a line and ends the program with exit code 1, since a tool has no
// one to answer it; Halt ends it with the reader's code.
#pragma once

#include "scene/scene_io.h"

extern const SceneIoTable SceneIoStderr;
