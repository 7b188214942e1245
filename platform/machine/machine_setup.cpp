// machine_setup.cpp -- the units of the emulated PC installed once.
#include "platform/machine/machine_setup.h"

void InstallMachine() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    InstallVideoBios();
    InstallKeyboardBios();
    InstallIdleService();
    InstallMouseDriver();
    InstallSpeakerPorts();
}
