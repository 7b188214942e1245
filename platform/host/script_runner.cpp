// script_runner.cpp -- the running key script: the typist, waits, screenshots and mouse tokens.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "platform/host/host_input.h"
#include "platform/host/host_io.h"
#include "platform/machine/timing.h"
#include "platform/machine/video.h"

namespace {

struct TypistState {
    std::vector<ScriptToken> tokens;  // the whole script
    size_t next = 0;                  // first token not yet taken
    bool waitActive = false;          // a wait: token is running
    uint64_t waitUntil = 0;           // its end (ElapsedMilliseconds)
    bool shotPending = false;         // a shot: waits for the keyboard service
    std::string shotPath;
    bool awaitButtons = false;  // a button: token waits for the driver's 03h
    bool awaitMotion = false;   // a mouse: token waits for the driver's 0Bh
    int idleCallsWaited = 0;    // idle calls since the mouse token came, without a reading
} Typist;

// A mouse or button token is applied and the driver has not handed it out yet.
bool AwaitingMouseRead() {
    return (Typist.awaitButtons || Typist.awaitMotion) && MouseDriverPresent();
}

void WriteShot() {
    Typist.shotPending = false;
    if (!WriteScreenshot(Typist.shotPath))
        std::fprintf(stderr, "Bildschirmfoto \"%s\" kann nicht geschrieben werden\n",
                     Typist.shotPath.c_str());
}

bool LoadOne(const std::string& name, const std::string& script, std::string& error) {
    std::vector<ScriptToken> tokens;
    if (!ParseKeyScript(script, tokens, error)) {
        error = name + ": " + error;
        return false;
    }
    AppendScript(tokens);
    return true;
}

}  // namespace

void AdvanceScript(bool keysAllowed) {
    for (;;) {
        if (Typist.waitActive) {
            if (ElapsedMilliseconds() < Typist.waitUntil) return;
            Typist.waitActive = false;
        }
        if (Typist.shotPending) return;
        if (AwaitingMouseRead()) return;
        Typist.awaitButtons = Typist.awaitMotion = false;
        if (Typist.next >= Typist.tokens.size()) return;
        const ScriptToken& t = Typist.tokens[Typist.next];
        switch (t.kind) {
            case ScriptToken::Key:
            case ScriptToken::Break:
                if (!keysAllowed || !KeyboardRingEmpty()) return;
                if (t.kind == ScriptToken::Key)
                    KeyboardRingPush(t.key);
                else
                    RequestBreak();
                break;
            case ScriptToken::Wait:
                Typist.waitActive = true;
                Typist.waitUntil = ElapsedMilliseconds() + t.ms;
                break;
            case ScriptToken::Shot:
                Typist.shotPending = true;
                Typist.shotPath = t.path;
                break;
            case ScriptToken::Mouse:
                MouseAddMotion(t.dx, t.dy);
                Typist.awaitMotion = true;
                Typist.idleCallsWaited = 0;
                break;
            case ScriptToken::Button:
                MouseSetButtons(t.buttons);
                Typist.awaitButtons = true;
                Typist.idleCallsWaited = 0;
                break;
        }
        ++Typist.next;
    }
}

void ResetScript() {
    Typist = TypistState{};
}

void AppendScript(const std::vector<ScriptToken>& tokens) {
    Typist.tokens.insert(Typist.tokens.end(), tokens.begin(), tokens.end());
}

bool ScriptExhausted() {
    uint64_t until;
    return Typist.next >= Typist.tokens.size() && !ScriptWaitActive(until) && !Typist.shotPending &&
           !AwaitingMouseRead();
}

bool ScriptWaitActive(uint64_t& untilMs) {
    untilMs = Typist.waitUntil;
    return Typist.waitActive && ElapsedMilliseconds() < Typist.waitUntil;
}

void TakeDueShot() {
    if (Typist.shotPending && KeyboardRingEmpty()) WriteShot();
}

void TakePendingShotAtExit() {
    if (Typist.shotPending) WriteShot();
}

void ScriptBlockedForKey() {
    Typist.awaitButtons = Typist.awaitMotion = false;
}

void ScriptIdleCall() {
    // a program that polls the mouse does so between two idle calls
    if (AwaitingMouseRead() && ++Typist.idleCallsWaited >= 2) ScriptBlockedForKey();
}

void MouseServiceWindow() {
    PresentIfDue();
    AdvanceScript(false);
}

void NoteMouseButtonsRead() {
    Typist.awaitButtons = false;
}
void NoteMouseMotionRead() {
    Typist.awaitMotion = false;
}

bool LoadKeyScripts(std::string& error) {
    if (const char* keys = std::getenv("KUBOLUX_KEYS");
        keys != nullptr && !LoadOne("KUBOLUX_KEYS", keys, error))
        return false;
    const char* file = std::getenv("KUBOLUX_KEYS_FILE");
    if (file == nullptr || *file == '\0') return true;
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = std::string("KUBOLUX_KEYS_FILE: \"") + file + "\" kann nicht gelesen werden";
        return false;
    }
    std::string script((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return LoadOne("KUBOLUX_KEYS_FILE", script, error);
}
