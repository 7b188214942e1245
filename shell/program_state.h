// program_state.h -- the viewer's own start-up settings and the title menu's marks.
#pragma once

#include <array>

extern bool MousePresent;  // the mouse-to-key translation runs
// One mark per title menu item 1..7 ([0] unused); at start only item 4.
extern std::array<bool, 8> MenuChoice;
