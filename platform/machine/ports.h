// ports.h -- I/O ports of the emulated PC.
//
// Byte and word ports; a word write goes to port (low byte) and port + 1 (high
// byte), as OUT DX,AX does on the VGA index/data pairs (3C4h, 3CEh, 3D4h, 1CEh).
// Units of the platform register their ports in their setup function; an
// unregistered port reads FFh and ignores writes.
//
// Present: VGA sequencer 3C4h/3C5h, graphics controller 3CEh/3CFh, CRT
// controller 3D4h/3D5h (3B4h/3B5h mono), attribute controller 3C0h/3C1h,
// miscellaneous output 3C2h (write) / 3CCh (read), input status 1 3DAh (bit 0
// toggles on every read so wait loops end), DAC 3C7h/3C8h/3C9h, the bank and
// extension registers of the emulated chip (3CDh, 3CBh, 3BFh, 3D8h/3B8h, 3DFh,
// 1CEh/1CFh), timer channel 2 (42h, 43h) and the speaker gate (61h).
#pragma once

#include <cstdint>

uint8_t InPort(uint16_t port);
void OutPort(uint16_t port, uint8_t value);
uint16_t InPortWord(uint16_t port);
void OutPortWord(uint16_t port, uint16_t value);

using PortReader = uint8_t (*)(uint16_t port);
using PortWriter = void (*)(uint16_t port, uint8_t value);
// Installs handlers for one port (either may be null: reads FFh / ignored).
void RegisterPort(uint16_t port, PortReader reader, PortWriter writer);
// The handlers now installed for one port, so that whoever replaces them can put them back.
void GetPortHandlers(uint16_t port, PortReader& reader, PortWriter& writer);
