// scene_file.cpp -- the scene file name.
#include "viewer/scene_file.h"

std::string SceneFileName;
