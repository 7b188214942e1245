// machine_setup.h -- building the emulated PC: each unit's interrupt handlers and ports.
//
// InstallMachine runs every unit's install function once, in this order; each
// registers its interrupt handlers (SetInterruptVector) and ports
// (RegisterPort). The platform's start calls it (platform/host/platform_setup.h).
#pragma once

void InstallMachine();

void InstallVideoBios();     // int 10h, VGA and chip ports, VESA BIOS (video units)
void InstallKeyboardBios();  // int 16h, the BIOS ring pointers (keyboard unit)
void InstallIdleService();   // int 28h (keyboard unit)
void InstallMouseDriver();   // int 33h unless KUBOLUX_MOUSE=none (mouse unit)
void InstallSpeakerPorts();  // 42h, 43h, 61h (speaker unit)
