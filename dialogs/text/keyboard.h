// keyboard.h -- the keyboard unit: reading, peeking and trimming the BIOS ring.
//
// Keys are keystroke words: character in the low byte, scan code in the high
// byte. A key without a character (cursor and function keys) has character 0
// and is delivered by KbdReadKey as two results, 0 and then the scan code.
// The ring (16 words at 40h:1Eh-3Dh, head 40h:1Ah, tail 40h:1Ch) is changed
// and read directly, always with interrupts disabled.
#pragma once

#include <cstdint>

// True when the BIOS reports a waiting keystroke (int 16h function 01h); consumes nothing.
bool KbdKeyPressed();
// The next character; for an extended key 0 and, on the next call, its scan
// code. Waits with the DOS idle call while nothing is queued.
char KbdReadKey();
// Removes queued keystrokes, newest first, until at most one is left.
void KbdDropTypeAhead();
// The keystroke word at the head of the ring, 0 when it is empty.
uint16_t KbdPeekKey();
// Appends one keystroke word; lost when the ring is full. Interrupts are
// held off meanwhile and left as they were.
void PushKey(uint16_t word);
// Empties the ring (tail := head).
void KbdFlush();

// The dialogs' key hooks: every dialog reads its keys through them, so a
// caller (or a test) can put another key source in.
extern char (*ReadKeyHook)();  // one character; 0 announces an extended key's scan code (KbdReadKey
                               // at start)
extern bool (
    *KeyPressedHook)();  // true when a keystroke waits; consumes nothing (KbdKeyPressed at start)

extern uint8_t PendingScanCode;  // scan code waiting between the two KbdReadKey results
