// script_runner.cpp -- the running key script: the typist, waits, screenshots and mouse tokens.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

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

namespace {

// A key script file: a plain file of at most MaxKeysFileBytes (never a
// directory, a device or a pipe, which could be read without end).
constexpr size_t MaxKeysFileBytes = 1u << 20;

bool ReadKeysFile(const char* path, std::string& script, std::string& error) {
    const std::string name = std::string("KUBOLUX_KEYS_FILE: \"") + path + "\" ";
    const int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    struct stat info {};
    if (fd < 0 || fstat(fd, &info) != 0) {
        if (fd >= 0) close(fd);
        error = name + "kann nicht gelesen werden";
        return false;
    }
    const bool plain = S_ISREG(info.st_mode);
    if (!plain || static_cast<uint64_t>(info.st_size) > MaxKeysFileBytes) {
        close(fd);
        error = name + (S_ISDIR(info.st_mode) ? "ist ein Verzeichnis"
                        : !plain              ? "ist keine gewöhnliche Datei"
                                              : "ist größer als 1 MB");
        return false;
    }
    script.resize(MaxKeysFileBytes + 1);  // one more shows a file that grew meanwhile
    size_t got = 0;
    for (;;) {
        const ssize_t n = read(fd, script.data() + got, script.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0 || (got += static_cast<size_t>(n)) == script.size()) {
            if (n < 0) got = SIZE_MAX;
            break;
        }
    }
    close(fd);
    if (got == SIZE_MAX || got > MaxKeysFileBytes) {
        error = name + (got == SIZE_MAX ? "kann nicht gelesen werden" : "ist größer als 1 MB");
        return false;
    }
    script.resize(got);
    return true;
}

}  // namespace

bool LoadKeyScripts(std::string& error) {
    if (const char* keys = std::getenv("KUBOLUX_KEYS");
        keys != nullptr && !LoadOne("KUBOLUX_KEYS", keys, error))
        return false;
    const char* file = std::getenv("KUBOLUX_KEYS_FILE");
    if (file == nullptr || *file == '\0') return true;
    std::string script;
    if (!ReadKeysFile(file, script, error)) return false;
    return LoadOne("KUBOLUX_KEYS_FILE", script, error);
}
