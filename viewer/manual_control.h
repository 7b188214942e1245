// manual_control.h -- manual control: the key loop of title menu item 4.
//
// ManualControl saves the bodies, the light source, the distance and the
// focal length, shows the help screen (or, with DirectStart, the picture at
// once), then reads one key at a time and applies it to the view or to the
// group of selected bodies until Esc. On Esc the scene and those three view
// parameters are put back; the view rotation and the drawing options stay.
// With ClockOn the loop draws a picture whenever no key waits (the clock
// advances in DrawPicture), and the mouse-key translation is paused meanwhile.
#pragma once

// Runs the loop until Esc. Called by the title menu.
void ManualControl();
// The bell character (7) on the console output.
void Beep();
