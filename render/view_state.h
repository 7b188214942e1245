// view_state.h -- the program-wide view parameters and the screen geometry.
//
// The demonstrations, manual control and sequence playback change these and
// ask for a new picture; the renderers read them directly. View coordinates:
// x right, y up, z away from the viewer. Picture units: a plane 3000 × 2000
// with its origin in the centre and y upwards. ViewMatrix and the angles live
// with the transform routines (scene/transform.h).
#pragma once

#include <cstdint>

#include "graphics/graphics_state.h"
#include "scene/scene_model.h"

// The view the viewer starts with: the distance and focal length it offers, the light.
inline constexpr uint16_t DefaultViewDistance = 9600;
inline constexpr uint16_t DefaultFocalLength = 2000;
inline constexpr Point DefaultLightSource = {-4000, 24000, -10000};

extern uint16_t ViewDistance;  // viewer distance ("Entfernung des Betrachters")
extern uint16_t FocalLength;   // focal length ("Brennweite")
extern bool LightingOn;        // shaded fills (true) or black fills with outlines
extern Point LightSource;      // point light in projected space, never transformed
extern bool SurfaceMode;       // filled polygons (true) or wire frame
extern bool StatusFieldOn;     // the status field below the picture is shown
extern bool EscapeFlag;        // Esc seen (title menu: quit; demonstration: stop)
extern bool BackFaceCulling;   // filled pictures leave out polygons facing away
extern bool BufferedDrawing;   // filled pictures go through the screen buffer
extern bool MetafileOn;        // sequence playback writes one metafile per picture
extern bool MetafileOpen;      // the filled picture being drawn is also written to a metafile
extern bool ClockOn;           // clock animation: dial in every picture, hands before each
extern bool GraphicsActive;    // the graphics mode is on

// Screen geometry, computed by InitGraphics whenever the graphics mode is entered.
extern uint16_t StatusHeight;         // pixel rows of the status field
extern int16_t DrawRight;             // MaxX
extern int16_t DrawBottom;            // MaxY; the status field takes the lowest StatusHeight rows
extern float ProjScaleX, ProjScaleY;  // pixels per picture unit
extern int16_t ProjCenterX, ProjCenterY;  // pixel of the picture origin
extern ClipWindow PictureWindow;          // the part of the screen the picture covers
