// platform_setup.h -- the one start of the platform.
//
// Builds the emulated PC (every unit's interrupt handlers and ports, the DOS
// services) and links it to the host side: keys, scripts, the display, sound
// and the exit path. PlatformStart calls it first; tests and benchmarks call it
// once before their first case (tests/support). Later calls do nothing.
#pragma once

void SetUpPlatform();
