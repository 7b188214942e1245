// grafconf.cpp -- the configuration program's main part: the two choices and the file.
#include "cardcfg/grafconf.h"

#include "cardcfg/config_file.h"
#include "platform/dos/console.h"
#include "platform/dos/cp437.h"

namespace {

constexpr uint8_t CardNameLength = 39;
constexpr uint8_t ModeTextLength = 79;

// Step 2's message; also the end of a failed write or replacement.
int CannotCreate(ConfigWriter& writer) {
    AbandonConfigFile(writer);
    WriteStdoutLn("Konfigurationsdatei kann nicht erstellt werden."_cp437);
    return 1;
}

}  // namespace

std::string ModeText(const ModeRecord& mode) {
    // Two to the power of the pixel's bits: 8 gives 256, 24 gives 16777216.
    const uint64_t colours = uint64_t{1} << PhysicalBitsOf(mode);
    return std::to_string(mode.width) + "x" + std::to_string(mode.height) + " (" +
           std::to_string(colours) + " Farben)";
}

std::vector<std::string> ModeTexts(const CardRecord& card) {
    std::vector<std::string> texts;
    texts.reserve(card.modeCount);
    for (int i = 0; i < card.modeCount; ++i) texts.push_back(ModeText(card.modes[i]));
    return texts;
}

bool HasTrueColorMode(const CardRecord& card) {
    for (int i = 0; i < card.modeCount; ++i)
        if (PhysicalBitsOf(card.modes[i]) > 8) return true;
    return false;
}

// Keeps the order of CardTable, since RunGrafconf turns the chosen position back into a card
// index.
std::vector<std::string> CardNames() {
    std::vector<std::string> names;
    names.reserve(CardCount);
    for (const CardRecord& card : CardTable) names.emplace_back(card.name);
    return names;
}

int RunGrafconf(ListChooser choose) {
    WriteStdoutLn("Grafikkonfiguration V1.0");
    WriteStdoutLn();

    ConfigWriter writer;
    // Created before the first question, so an unwritable place is reported at once; the old
    // configuration stays in force until the commit.
    if (!CreateGraphicsConfig(writer)) return CannotCreate(writer);
    if (!WriteConfigLine(writer, ConfigSignature)) return CannotCreate(writer);

    WriteStdoutLn("(Abbruch mit [Strg-Untbr])");
    WriteStdoutLn();
    WriteStdoutLn();
    WriteStdoutLn("Bitte wählen Sie"_cp437);
    WriteStdoutLn("Ihre Grafikkarte:");

    // List positions count from 1, table indices from 0: index 9 goes in as 10, and an answer of
    // 10 selects card 9.
    const uint8_t card =
        choose("─ VGA-Chip ─"_cp437, CardNameLength, 0, CurrentCardIndex + 1, CardNames());
    SelectCard(card - 1);
    if (!WriteConfigLine(writer, std::to_string(CurrentCardIndex))) return CannotCreate(writer);

    WriteStdoutLn();
    WriteStdoutLn("Gewählt:"_cp437);
    WriteStdoutLn(CurrentCard.name);
    WriteStdoutLn();

    // Must follow SelectCard, which fills CurrentCard; for the VESA card the rows found by
    // DetectCard are included.
    const std::vector<std::string> modes = ModeTexts(CurrentCard);
    if (!HasTrueColorMode(CurrentCard)) {
        WriteStdoutLn("(Karte unterstützt"_cp437);
        WriteStdoutLn("hardwaremäßig keine"_cp437);
        WriteStdoutLn("True Color Betriebsart)");
    }

    const uint8_t mode = choose("─ Grafikmodus ─"_cp437, ModeTextLength, 0, 1, modes);
    // The answer must lie in 1..modeCount, as it is not checked here before it indexes the rows.
    CurrentMode = CurrentCard.modes[mode - 1];
    if (!WriteConfigLine(writer, std::to_string(mode - 1))) return CannotCreate(writer);
    if (!CommitConfigFile(writer)) return CannotCreate(writer);

    WriteStdoutLn("Konfigurationsdatei erfolgreich erstellt.");
    return 0;
}
