// scene_file.h -- the name of the scene file the viewer shows.
//
// The start-up and the title menu's "Neue Bilddatei lesen" set it to the file
// read; the animation sequence offered first (DefaultSequenceName) and the
// metafiles (MetafileName) are named after it, and the clock replays that
// sequence.
#pragma once

#include <string>

extern std::string SceneFileName;  // code page 437 path as given or chosen; empty: none
