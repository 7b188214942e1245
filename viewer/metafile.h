// metafile.h -- one text file of coloured polygons per picture of a playback.
//
// A metafile (".MTF") holds lines ended by CR LF, numbers in decimal of
// minimal width, fields separated by one blank:
//
//   bb 0 0 2999 1999             once, the picture plane (y up, origin bottom-left)
//   tc R G B                     before each polygon: its fill colour
//   fp N X1 Y1 ... XN YN         its corners: picture units + (1500, 1000)
//
// The polygons follow in drawing order (far to near). A wire-frame picture
// writes nothing. PlaySequence calls OpenNextMetafile before a picture, sets
// MetafileOpen around DrawPicture, then calls CloseMetafile; the filled
// renderer writes the lines through its metafile hooks meanwhile.
// A file error ends the program with the run-time library's message
// ("Runtime error N") and code N, after erasing the incomplete file.
#pragma once

#include <cstdint>
#include <string>

#include "graphics/graphics_state.h"

extern uint16_t MetafileCounter;  // 0 at start-up, never reset; the number of the last name tried

// Directory + the first five characters of the scene's name (without its
// extension) + the counter's last three decimal digits + ".MTF".
std::string MetafileName(const std::string& sceneName, uint16_t counter);

// Adds 1 to MetafileCounter until MetafileName(SceneFileName, counter) names
// no existing file, and creates that file (exclusively: an existing file,
// also a dangling link, is skipped and keeps its contents).
void OpenNextMetafile();
// Writes what is still buffered and closes the file.
void CloseMetafile();

// The lines of a picture and of one polygon (appended to `out`).
void AppendMetafilePictureLine(std::string& out);
void AppendMetafilePolygonLines(std::string& out, Rgb colour, uint16_t count,
                                const int16_t* pictureXY);
