// startup.h -- the viewer's start-up: command line, graphics, scene, distances.
//
// RunViewer brings the program up in its fixed order (units, mouse keys,
// command line, graphics mode and screen geometry, scene file, viewer
// distance and focal length, initial view), runs the title menu's main loop
// and ends the program with exit code 0. Exit codes: 1 usage text, scene
// syntax error, configuration failure; 128 user abort; 255 Ctrl-Break.
#pragma once

#include <cstdint>
#include <string>

[[noreturn]] void RunViewer();

// Reads the program arguments: a scene file name (the last one counts; ".3DD"
// appended when its file-name part has no "."), options D, F, P, Q, U, ?/H
// after "/" or "-". Unknown options and ?/H end the program with the usage text.
// An invalid P runs the precision dialog at once, in the graphics mode, which
// is entered for it (InitGraphics); the file picker, when no name was given,
// comes after the last argument, in text mode.
void ParseCommandLine();
[[noreturn]] void ShowSyntax();
// Text-mode choice of a scene file for `pattern` in the file picker (window
// 1,1-40,24, sorted by name); empty when none was chosen.
std::string ChooseSceneFile(const std::string& pattern);
// Reads GRAFCARD.CFG, enters the graphics mode, computes the screen geometry.
void InitGraphics();
// The screen geometry of the projection for the mode entered.
void ComputeScreenGeometry();
// Asks viewer distance and focal length (Esc: exit code 128).
void AskViewDistance(uint16_t distance, uint16_t focal);
// Points the scene reader's messages and questions at the graphics screen.
void ConnectSceneMessages();

// Decimal integer of an option value, leading blanks skipped, kept to 16 bits;
// text that is no valid integer gives 0 and valid = false.
uint16_t OptionValue(const std::string& text, bool& valid);
// "name" with ".3DD" appended when its file-name part has no ".".
std::string WithSceneExtension(const std::string& name);
