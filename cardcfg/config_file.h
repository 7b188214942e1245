// config_file.h -- the GRAFCARD.CFG file: where it lies, reading and writing it.
//
// A DOS text file of three lines, each ended by CR LF:
//
//     GC 1.0        the signature, compared exactly (case and blanks count)
//     9             card index: position in CardTable, decimal
//     25            mode index: position in that card's mode list, decimal
//
// The numbers are read as 16-bit integers: blanks, tabs and line ends before
// them are skipped, an optional sign and the digits taken, the rest of the
// line ignored. The file lies in the program's own directory.
//
// Writing never leaves a half-written GRAFCARD.CFG: the lines go to a new,
// uniquely named file beside it (created exclusively, never an existing file
// or link), which replaces GRAFCARD.CFG only when complete (CommitConfigFile).
// A program that ends before the commit (Ctrl-Break) leaves the old file as
// it was; the new file is erased by an exit handler.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/dos/dos.h"

inline constexpr std::string_view ConfigSignature = "GC 1.0";

// Where the file lies: the program's own directory, as on DOS; and, for an
// installed program whose directory the user cannot write, the user's
// configuration directory $XDG_CONFIG_HOME/kubolux4/ (XDG_CONFIG_HOME unset or
// not absolute: $HOME/.config). The user's file is read first when it exists.
// An installed program (in PREFIX/bin) finds the default of its package in
// PREFIX/share/kubolux4/, read when neither of the other two exists.
std::string ProgramConfigPath();  // ProgramDirectory() + "GRAFCARD.CFG"
std::string UserConfigPath();     // "" when neither XDG_CONFIG_HOME nor HOME is set
std::string SharedConfigPath();   // ProgramDirectory() + "../share/kubolux4/GRAFCARD.CFG"
// The file the viewer reads: the user's when it exists, else the program's
// when it exists, else the shared default when it exists, else (missing) the program's.
std::string ConfigFilePath();

enum class ConfigStatus {
    Ok,            // signature matched, both numbers read
    NotOpened,     // the file cannot be opened for reading
    BadSignature,  // line 1 is not exactly "GC 1.0"
};

struct ConfigContents {
    ConfigStatus status = ConfigStatus::NotOpened;
    int16_t cardIndex = 0;  // line 2 (only with Ok)
    int16_t modeIndex = 0;  // line 3 (only with Ok)
};

// Reads the file at `path`. Line 2 or 3 without a valid 16-bit number writes
// "Ungültiges Zahlenformat in Konfigurationsdatei." as a line to standard
// output and ends the program with exit code 1 (the run-time library's
// invalid-number error). The indices are not range-checked here. `cardRead`,
// when given, gets the card index as soon as line 2 is read, before line 3.
ConfigContents ReadConfigFile(const std::string& path,
                              void (*cardRead)(int16_t cardIndex) = nullptr);

// A configuration file being written.
struct ConfigWriter {
    DosFile file;
    std::string newPath;     // the new file beside the target; empty when none is open
    std::string targetPath;  // the file it replaces on commit
    bool ok = false;         // every write so far succeeded
};

// Creates the new file beside `target`. False when it cannot be created
// (write-protected or missing directory); nothing is changed then.
bool CreateConfigFile(ConfigWriter& writer, const std::string& target);
// grafconf's creation step: the new file for the file the viewer will read --
// the user's when it exists; else the program's, and the user's (its
// directories made) when the program's directory cannot be written or the
// viewer would read the shared default (which is never written). A link is
// written through: the new file goes beside the file it finally names. False,
// with nothing changed, where DOS would have refused: the name is a
// directory, or an existing file is read-only; or no directory can be written.
bool CreateGraphicsConfig(ConfigWriter& writer);
// Writes `line` and CR LF; false (and every later write false) on a write error.
bool WriteConfigLine(ConfigWriter& writer, std::string_view line);
// Closes the new file and puts it in place of the target. False when a write,
// the close or the rename failed: the new file is erased, the target untouched.
bool CommitConfigFile(ConfigWriter& writer);
// Closes and erases the new file; the target stays as it was.
void AbandonConfigFile(ConfigWriter& writer);

// The whole file at once: signature, cardIndex, modeIndex. False on failure
// (the target untouched).
bool WriteConfigFile(const std::string& target, int cardIndex, int modeIndex);
