// vga_sequencer.cpp -- the VGA sequencer (3C4h/3C5h) with the chips' extension indices.
#include <string_view>

#include "platform/machine/ports.h"
#include "platform/machine/video_card.h"

namespace {

constexpr uint8_t SeqTridentMode = 0x0B;  // write: old definitions; read: new ones and chip id
constexpr uint8_t SeqTridentBank = 0x0E;  // new mode control 1: bank, bit 1 inverted
constexpr uint8_t SeqV7Enable = 0x06;     // EAh enables, AEh disables the extensions
constexpr uint8_t SeqV7BankHigh = 0xF6;   // bank bit 2 in bits 0 (write) and 2 (read)
constexpr uint8_t SeqV7BankLow = 0xF9;    // bank bit 0

bool IsVideoSeven() {
    return Card.card != nullptr && Card.card->bank == BankKind::VideoSeven;
}
bool IsTrident() {
    return Card.card != nullptr && Card.card->bank == BankKind::Trident;
}

uint8_t ReadIndex(uint16_t) {
    return Vga.seqIndex;
}
void WriteIndex(uint16_t, uint8_t value) {
    Vga.seqIndex = value;
}

uint8_t ReadData(uint16_t) {
    uint8_t i = Vga.seqIndex;
    if (IsVideoSeven()) {
        if (i == SeqV7Enable) return Card.extensions ? 1 : 0;
        if (i >= 0x80 && !Card.extensions) return 0xFF;
    }
    if (IsTrident() && i == SeqTridentMode) {
        Card.tridentNew = true;
        return std::string_view(Card.card->name) == "trident8900" ? 0x04 : 0x02;  // 8900C / 8800CS
    }
    return Vga.seq[i];
}

void WriteData(uint16_t, uint8_t value) {
    uint8_t i = Vga.seqIndex;
    if (IsVideoSeven()) {
        if (i == SeqV7Enable) {
            if (value == 0xEA)
                Card.extensions = true;
            else if (value == 0xAE)
                Card.extensions = false;
            return;
        }
        if (i >= 0x80 && !Card.extensions) return;
    }
    if (IsTrident() && i == SeqTridentMode) {
        Card.tridentNew = false;
        return;
    }
    Vga.seq[i] = value;
    if (i == SeqTridentBank || i == SeqV7BankHigh || i == SeqV7BankLow) UpdateBanks();
}

}  // namespace

void InstallSequencerPorts() {
    RegisterPort(0x3C4, ReadIndex, WriteIndex);
    RegisterPort(0x3C5, ReadData, WriteData);
}
