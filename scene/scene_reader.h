// scene_reader.h -- reads a ".3DD" scene file into the scene model.
//
// File format: text lines of two-letter keywords at the start of a line,
// followed by a blank and their numbers (nothing may follow the last number):
//
//     rm remark, shown while the file is read ("rm" may stand wherever a keyword may)
//     ka                      start of a body, then in this order:
//     tm m11 m12 m13 m21 ... m33   body matrix, 9 reals, row by row
//     of x y z                offset, 3 integers
//     co n | co r g b         colour: entry n of ShadePalette, or red green blue (mod 256)
//     pa x y z                first corner of a polygon, then any number of
//     ls x y z / lu x y z     next corner, edge visible / hidden in wire frame
//     pe                      end of the polygon
//     ba R A x                sphere of radius R, meridian fraction A (1: whole)
//     ke                      end of the body
//
// ReadScene writes its progress and statistics through SceneIo (scene_io.h):
// "<name> wird gelesen...   0%", the free memory, the remarks (first pass),
// "Körper: ", ", Polygone: " with the estimates, then the percentage while the
// model is built (second pass), "Punkte: ", "Davon paarweise verschieden: ",
// "Noch verfügbarer Speicher: ". Errors end the program: a keyword out of
// place or a run that is no number with "Fehler in Datei <name>: <text>" and
// exit code 1; no heap with "Nicht genügend Speicher" and exit code 1; Esc
// while the percentage changes with exit code 128. More than MaxBodies bodies:
// a message, and the rest of the file is not read.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/dos/dos.h"

extern bool DirectStart;  // options Q and U of the command line: remarks are not shown

// Reader counters of the last ReadScene.
extern uint16_t EstimatedBodies;  // first pass: lines containing "ka" (and no "pa")
extern uint16_t
    EstimatedPolygons;       // first pass: "pa" lines + 8·PrecisionFactor² per "ba" line (wraps)
extern int32_t CornersRead;  // corners built, all bodies
extern int32_t RepeatedCorners;  // of them, corners that share an earlier point

// Reads the scene file `fileName` into Bodies; a scene still loaded is freed
// (FreeScene) when the new one is built. An empty name, or a file that cannot be opened, lets the
// user edit the name ("Bild-Dateiname: "); a name whose file-name part has no "." gets ".3DD". The
// name as finally opened is passed back. Returns false when the user gave up at the name input
// (Esc, or I after a failed open): nothing is read then.
bool ReadScene(std::string& fileName);

// The open loop of ReadScene: asks for the name ("Bild-Dateiname: ") when it
// is empty or after a failed open, gives a name without extension ".3DD" and
// opens it for reading, asking FileErrorPrompt after each failure. True with
// `file` open; false when the user gave up (Esc, or I): no file is open then.
bool OpenSceneName(std::string& fileName, DosFile& file);

// After a failed open: the message for the DOS code `code` and the question
// "[W]iederholen, [A]bbrechen, [I]gnorieren?". W: code unchanged (try again),
// I: code := 0, A: the program ends with exit code 128; others ask again.
void FileErrorPrompt(uint16_t& code);

// "Fehler in Datei " + name + ": " + the last keyword; ends with exit code 1.
// While ReadScene reads its file, a line on the host's stderr names the
// place and what was looked for there, e.g.
//     X.3dd:12:1: erwartet "ke", gefunden Dateiende
// with `expected` as the text after "erwartet ".
[[noreturn]] void SceneSyntaxError(std::string_view expected);
// The same with the run that could not be read as a number.
[[noreturn]] void SceneNumberError(std::string_view expected);
inline constexpr std::string_view SceneIntegerExpected = "eine ganze Zahl";
inline constexpr std::string_view SceneRealExpected = "eine Zahl";
// "Nicht genügend Speicher"; ends with exit code 1.
[[noreturn]] void SceneOutOfMemory();

// One polygon or sphere facet of the current body is complete: counts it and
// shows the percentage against EstimatedPolygons when it changed; Esc waiting
// in the keyboard queue then ends the program (exit code 128).
void PolygonDone();

// The reader's messages, for readers of other formats that build the same
// model: the start ("<name> wird gelesen...   0%", free memory; the
// percentage's place for PolygonDone), one remark line ("rm" included, not
// shown under DirectStart), the estimates from EstimatedBodies and
// EstimatedPolygons, the totals from CornersRead and RepeatedCorners.
void ShowReadingStart(const std::string& fileName);
void ShowSceneRemark(std::string_view line);
void ShowSceneEstimates();
void ShowSceneTotals();
// "Fehler in Datei " + fileName + ": " + what; ends with exit code 1.
[[noreturn]] void SceneFileFailure(const std::string& fileName, std::string_view what);

// Starts the progress display of PolygonDone at write position (x, y) with the
// shown value 0 (ReadScene does this; tools and tests reading without it may).
void StartProgress(int16_t x, int16_t y);

// For readers that know their progress before the polygons are built: shows
// `percent` when it is above the shown value (Esc then ends the program as in
// PolygonDone), and PolygonDone shows only percentages above it from now on.
void ShowReadingPercent(uint32_t percent);
