// scene_units.h -- the scene's units and axes in the files of other programs.
//
// One scene unit is a millimetre: files of other programs hold metres (glTF's
// unit; OBJ, STL and PLY are written and read the same way). The scene's axes
// are x right, y up, z away from the viewer; a file's (right-handed, y up)
// have z towards the viewer, so z is negated both ways and a face's corners
// are taken in the other order.
#pragma once

inline constexpr double SceneUnitsPerMetre = 1000.0;
