// manual_state.h -- the state of one run of manual control.
//
// Created by ManualControl on entry and gone on Esc. Manual control's keys,
// the group operations and the sequence operations all work on it; between
// two runs only the view rotation and the drawing options carry over.
#pragma once

#include <cstdint>
#include <string>

#include "scene/scene_model.h"

struct ManualState {
    float RotationStep = 0;             // radians; one turning key ("Rotat.Step"), start 6°
    int16_t OffsetStep = 250;           // distance, focal-length and moving keys ("Offs.Step")
    Point Fixpoint;                     // centre about which the group turns
    bool Selected[MaxBodies + 1] = {};  // [1..BodyCount]: body belongs to the group
    bool Changed[MaxBodies + 1] =
        {};                    // [1..BodyCount]: moved or turned since last written to a sequence
    bool MoveMode = false;     // cursor keys move the group instead of turning it ("VERSCH")
    std::string SequenceName;  // the animation sequence file in use; empty: none
    std::string GroupText;     // the bottom status line, at most 128 characters
    Body SavedBodies[MaxBodies + 1];  // the body records on entry
    Point SavedLightSource;           // LightSource on entry
    uint16_t SavedViewDistance = 0;   // ViewDistance on entry
    uint16_t SavedFocalLength = 0;    // FocalLength on entry
    int16_t HeadingWidth = 0;         // TextWidth of "Alpha Beta  Gamma  "
    int16_t LineHeight = 0;           // TextHeight of "M"
};
