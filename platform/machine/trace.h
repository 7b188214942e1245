// trace.h -- KUBOLUX_TRACE: one line per observable event, for tests.
//
// Lines: "tone DIVISOR MS" (speaker gate on for MS milliseconds at the timer
// divisor), "bell" (BEL written), "mode HEX" (a video mode set; BIOS or VESA
// number in upper-case hexadecimal without prefix, e.g. "mode 13", "mode 112").
#pragma once

#include <string>

void TraceEvent(const std::string& line);  // no-op without KUBOLUX_TRACE

// Opens the KUBOLUX_TRACE file now, anew (PlatformStart; tests after changing
// the variable); false with a message. Without a call it opens at the first event.
bool OpenTrace(std::string& error);
// While muted, events are dropped (the start-up's own text mode is no event of the program's).
void MuteTrace(bool muted);
