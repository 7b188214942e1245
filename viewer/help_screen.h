// help_screen.h -- manual control's key list.
//
// 32 rows: the key name in yellow, its help text in cyan; a red note on the
// group line; then the continue prompt, and the status field and picture anew.
#pragma once

#include <string_view>

#include "viewer/manual_state.h"

inline constexpr int HelpRows = 32;
extern const std::string_view HelpKeyNames[HelpRows];  // at most 6 characters each
extern const std::string_view HelpTexts[HelpRows];     // at most 72 characters each

void ShowHelpScreen(ManualState& state);
