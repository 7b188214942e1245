// help_screen.h -- manual control's key list.
//
// 32 rows in the order of the key table (F1 last): the key name in yellow,
// its help text in cyan; a red note on the group line; then the continue
// prompt, and the status field and picture anew. A message area too small
// for all lines asks for a key in between, as every message output does.
#pragma once

#include "viewer/manual_state.h"

void ShowHelpScreen(ManualState& state);
