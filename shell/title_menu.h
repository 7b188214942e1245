// title_menu.h -- the title screen, its main loop and the menu's own dialogs.
//
// MainLoop shows the title menu (unless DirectStart), runs every marked item
// once in item order and repeats until Esc in the menu. Items: 1-3 the
// demonstrations, 4 manual control, 5 clock on/off, 6 precision, 7 new scene.
#pragma once

#include <cstdint>

void MainLoop();
// Draws the title screen and runs its key loop; sets EscapeFlag on Esc.
void TitleMenu();
// The precision dialog; PrecisionFactor stays within 1..32 whatever is typed.
void AskPrecision();
// The same, offering `shown` instead of PrecisionFactor (an invalid option P's value).
void AskPrecisionOffering(uint16_t shown);
// Item 7: another scene file, chosen in text mode, read in graphics mode.
void LoadNewScene();
