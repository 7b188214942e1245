// graphics_config.h -- reading GRAFCARD.CFG and entering the configured mode.
//
// The file lies in the directory of the running program (never the current
// directory) and holds three lines: the signature "GC 1.0", the card's
// position in CardTable and the mode's position in that card's list.
#pragma once

#include <string>

// Full name of the configuration file: the program's directory + "GRAFCARD.CFG".
std::string GraphicsConfigPath();

// Viewer start-up: reads the file, selects card and mode, writes "Grafikkarte: "
// and "Modus: " lines to standard output and enters graphics mode with 24
// logical bits. Returns only on success; every failure writes its message
// and ends the program (exit code 1; a line that holds no number ends it
// with the run-time library's invalid-number error).
void ReadGraphicsConfig();
