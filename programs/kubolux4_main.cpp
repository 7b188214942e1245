// kubolux4_main.cpp -- KUBOLUX4, the 3D scene viewer and animator.
#include "platform/host/system.h"
#include "shell/startup.h"

int main(int argc, char** argv) {
    PlatformStart(argc, argv, ProgramKind::Graphics);
    RunViewer();
}
