// view_state.cpp -- the view parameters and screen geometry.
#include "render/view_state.h"

// Storage for the view and screen state the renderers read directly. LightSource starts at its
// default, but ViewDistance and FocalLength start at 0 and need values before a picture is
// projected.
uint16_t ViewDistance = 0;
uint16_t FocalLength = 0;
bool LightingOn = true;
Point LightSource = DefaultLightSource;
bool SurfaceMode = false;
bool StatusFieldOn = true;
bool EscapeFlag = false;
bool BackFaceCulling = true;
bool BufferedDrawing = false;
bool MetafileOn = false;
bool MetafileOpen = false;
bool ClockOn = false;
bool GraphicsActive = false;

uint16_t StatusHeight = 0;
int16_t DrawRight = 0;
int16_t DrawBottom = 0;
float ProjScaleX = 1.0f, ProjScaleY = 1.0f;
int16_t ProjCenterX = 0, ProjCenterY = 0;
ClipWindow PictureWindow;
