// speaker.h -- the bell. Tones are made through the timer and gate ports (ports.h)
// and heard by time through tone_mixer.h.
#pragma once

// A short beep (BEL written to the screen); traced as "bell".
void Bell();

// Speaker to power-on state (tests).
void ResetSpeaker();
