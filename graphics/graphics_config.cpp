// graphics_config.cpp -- ReadGraphicsConfig: GRAFCARD.CFG into card, mode and graphics mode.
#include "graphics/graphics_config.h"

#include <string>

#include "cardcfg/card_table.h"
#include "cardcfg/config_file.h"
#include "graphics/graphics_mode.h"
#include "graphics/graphics_state.h"
#include "platform/dos/console.h"
#include "platform/dos/cp437.h"
#include "platform/dos/dos.h"
#include "platform/host/system.h"
#include "platform/machine/interrupts.h"
#include "platform/machine/memory.h"

namespace {

// Drops every key waiting in the BIOS ring: tail := head, with interrupts off.
void DiscardWaitingKeys() {
    DisableInterrupts();
    uint16_t head = ReadWord(RealAddress(BiosDataSegment, BiosKbdHead));
    WriteWord(RealAddress(BiosDataSegment, BiosKbdTail), head);
    EnableInterrupts();
}

// While the file is read and its mode entered, a failure ends the program;
// the exit handler then adds a line on the host's stderr naming the file.
struct ConfigNote {
    std::string path;     // the file read; empty: none found
    bool active = false;  // the reading is not through yet
    ExitHandler saved = nullptr;
    bool linked = false;
} Note;

void ConfigNoteHandler() {
    ExitProc = Note.saved;
    Note.linked = false;
    if (!Note.active || ExitCode == 0) return;
    Note.active = false;
    if (!Note.path.empty()) {
        WriteHostNote("Konfigurationsdatei: " + Note.path + " (grafconf erstellt sie neu)");
        return;
    }
    const std::string user = UserConfigPath();
    WriteHostNote("Keine Konfigurationsdatei unter " +
                  (user.empty() ? std::string() : user + " oder ") + ProgramConfigPath() +
                  " (grafconf erstellt sie)");
}

void BeginConfigNote(const std::string& path) {
    Note.path = path;
    Note.active = true;
    if (Note.linked) return;
    Note.saved = ExitProc;
    ExitProc = ConfigNoteHandler;
    Note.linked = true;
}

[[noreturn]] void RejectConfig(std::string_view first, std::string_view second = {}) {
    WriteStdoutLn(first);
    if (!second.empty()) WriteStdoutLn(second);
    DiscardWaitingKeys();
    Halt(1);
}

// Line 2 read: the card is selected and reported before line 3 is read.
void SelectAndReportCard(int16_t cardIndex) {
    SelectCard(cardIndex);
    WriteStdoutLn(std::string("Grafikkarte: ") + std::string(CurrentCard.name));
}

}  // namespace

std::string GraphicsConfigPath() {
    return ConfigFilePath();
}

void ReadGraphicsConfig() {
    const std::string path = GraphicsConfigPath();
    BeginConfigNote(path);
    ConfigContents config = ReadConfigFile(path, SelectAndReportCard);
    if (config.status == ConfigStatus::NotOpened) {
        uint8_t attrs = 0;
        if (DosGetAttr(path, attrs) != 0) Note.path.clear();  // not there at all
        RejectConfig("Zugriff auf Konfigurationsdatei nicht möglich."_cp437,
                     "Bitte erst das Konfigurationsprogramm ausführen."_cp437);
    }
    if (config.status == ConfigStatus::BadSignature)
        RejectConfig("Konfigurationsdatei ungültig."_cp437);

    // nothing else bounds the stored row: one outside the card's list is invalid
    if (config.modeIndex < 0 || config.modeIndex >= CurrentCard.modeCount || !CurrentCard.modes)
        RejectConfig("Konfigurationsdatei ungültig."_cp437);
    CurrentMode = CurrentCard.modes[config.modeIndex];

    uint32_t colours = 1u << (CurrentMode.bitsPerPlane * CurrentMode.planes);
    WriteStdoutLn("Modus: " + std::to_string(CurrentMode.width) + "x" +
                  std::to_string(CurrentMode.height) + "x" + std::to_string(colours));

    if (!EnterGraphicsMode(24)) {
        WriteStdoutLn(LastErrorText);
        Halt(1);
    }
    Note.active = false;
}
