// grafconf_main.cpp -- grafconf, the configuration program: which card and mode the viewer uses.
#include "cardcfg/detection.h"
#include "cardcfg/grafconf.h"
#include "dialogs/text/list_chooser.h"
#include "dialogs/text/text_windows.h"
#include "platform/host/system.h"

int main(int argc, char** argv) {
    PlatformStart(argc, argv, ProgramKind::Text);
    // units: the /NoVESA switch first, the text windows' cursor handler, the card detection
    TakeNoVesaSwitch();
    TextWindowsInit();
    DetectCard();
    Halt(RunGrafconf(ChooseFromList));
}
