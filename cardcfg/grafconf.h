// grafconf.h -- the configuration program: card and mode chosen in text mode, written to
// GRAFCARD.CFG.
//
// RunGrafconf is the main program of grafconf, after the start-up (PlatformStart,
// TakeNoVesaSwitch, TextWindowsInit, DetectCard). In this order it writes
// "Grafikkonfiguration V1.0", creates the file in the program's own directory
// (ConfigFilePath), lets the user choose a card from CardTable (the detected
// one, CurrentCardIndex, highlighted first) and then one of its modes, and
// writes the three lines "GC 1.0", the card index and the mode index, each
// ended by CR LF. Screen texts are lines of standard output (WriteStdoutLn).
//
// The lines go to a new file beside GRAFCARD.CFG, which replaces it only when
// all three are written (cardcfg/config_file.h): Ctrl-Break during a choice
// ends the program with the old configuration intact and no new file left.
//
// The list chooser lives above this module (dialogs/list_chooser.h); the
// program passes it in as `choose` (ChooseFromList has this signature).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "cardcfg/card_table.h"

// A list chooser: the number (1-based) of the item taken; `initial` is
// highlighted first, items are cut to itemLen characters.
using ListChooser = uint8_t (*)(std::string_view title, uint8_t itemLen, uint8_t spacing,
                                uint8_t initial, const std::vector<std::string>& items);

// "640x480 (256 Farben)": width, 'x', height, " (", 2^(bitsPerPlane × planes), " Farben)".
std::string ModeText(const ModeRecord& mode);
// The texts of the card's modeCount modes, in row order.
std::vector<std::string> ModeTexts(const CardRecord& card);
// True when a mode of the card has more than 8 bits per pixel (true colour or hi colour).
bool HasTrueColorMode(const CardRecord& card);
// The 17 card names in CardTable order.
std::vector<std::string> CardNames();

// The main program (steps above). Returns the exit code: 0 when the file is
// written, 1 when it cannot be created ("Konfigurationsdatei kann nicht
// erstellt werden.", the previous file untouched). Ctrl-Break ends inside.
int RunGrafconf(ListChooser choose);
