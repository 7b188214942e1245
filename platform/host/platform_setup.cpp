// platform_setup.cpp -- the emulated PC built once and linked to the host side.
#include "platform/host/platform_setup.h"

#include "platform/dos/console.h"
#include "platform/dos/dos.h"
#include "platform/host/host_input.h"
#include "platform/host/host_io.h"
#include "platform/host/system.h"
#include "platform/machine/host_link.h"
#include "platform/machine/machine_setup.h"

namespace {

// Links the emulated PC to the host by filling the Host table with functions for display, input,
// scripts, mouse and sound, then installing the machine and the DOS services. Interactive looks up
// the current display on each call, so its answer follows a display chosen after this setup has
// run.
bool Interactive() {
    return CurrentDisplay().interactive;
}

}  // namespace

void SetUpPlatform() {
    static bool done = false;
    if (done) return;
    done = true;
    // These lines store functions and run none of them, so no display has to be up yet.
    Host.halt = Halt;
    Host.displayNeeded = EnsureDisplayShown;
    Host.checkBreak = CheckBreak;
    Host.interruptWindow = InterruptWindow;
    Host.presentIfDue = PresentIfDue;
    Host.presentNow = PresentNow;
    Host.interactive = Interactive;
    Host.waitForInput = WaitForHostInput;
    Host.takeDueShot = TakeDueShot;
    Host.scriptBlockedForKey = ScriptBlockedForKey;
    Host.scriptWaitActive = ScriptWaitActive;
    Host.scriptExhausted = ScriptExhausted;
    Host.scriptIdleCall = ScriptIdleCall;
    Host.mouseServiceWindow = MouseServiceWindow;
    Host.mouseButtonsRead = NoteMouseButtonsRead;
    Host.mouseMotionRead = NoteMouseMotionRead;
    Host.teletypeByte = StdoutMirrorByte;
    Host.screenCleared = StdoutScreenCleared;
    Host.speakerTone = PlayToneFromNow;
    Host.bellSound = PlayBell;
    Host.speakerReset = SilenceSpeaker;
    // The table is complete before the installers run, so a call they make through Host finds its
    // target.
    InstallMachine();
    InstallDosServices();
}
