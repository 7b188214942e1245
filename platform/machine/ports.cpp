// ports.cpp -- the I/O port table: byte and word access to the registered units.
#include "platform/machine/ports.h"

#include "platform/machine/memory.h"
#include "platform/machine/video.h"

namespace {

struct PortEntry {
    PortReader reader = nullptr;
    PortWriter writer = nullptr;
};
PortEntry Ports[65536];

}  // namespace

uint8_t InPort(uint16_t port) {
    PortReader r = Ports[port].reader;
    return r != nullptr ? r(port) : 0xFF;
}

void OutPort(uint16_t port, uint8_t value) {
    ScreenChanged = true;  // registers of the card decide what the screen shows
    ++VideoWindowEpoch;
    if (PortWriter w = Ports[port].writer) w(port, value);
}

uint16_t InPortWord(uint16_t port) {
    uint8_t low = InPort(port);
    return static_cast<uint16_t>(low | InPort(static_cast<uint16_t>(port + 1)) << 8);
}

void OutPortWord(uint16_t port, uint16_t value) {
    OutPort(port, value & 0xFF);
    OutPort(static_cast<uint16_t>(port + 1), value >> 8);
}

void RegisterPort(uint16_t port, PortReader reader, PortWriter writer) {
    Ports[port] = {reader, writer};
}

void GetPortHandlers(uint16_t port, PortReader& reader, PortWriter& writer) {
    reader = Ports[port].reader;
    writer = Ports[port].writer;
}
