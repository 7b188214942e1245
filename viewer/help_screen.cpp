// help_screen.cpp -- the key list of manual control.
#include "viewer/help_screen.h"

#include <string>
#include <string_view>

#include "dialogs/messages.h"
#include "graphics/colors.h"
#include "graphics/primitives.h"
#include "graphics/text.h"
#include "platform/dos/cp437.h"
#include "render/picture.h"
#include "viewer/status_lines.h"

namespace {

// Prints a two-column key list from two parallel tables, waits for the user, then rebuilds the
// manual control display. Row i of the names belongs to row i of the texts, so an entry has to be
// added, removed or moved in both, and HelpRows changed with them. Too small a count does not
// compile, while too large a one leaves blank rows. The arrows are code page 437 bytes, \x18 being
// the upward one.
constexpr int HelpRows = 32;

// In the order of the key table; F1 last. At most 6 characters each.
const std::string_view HelpKeyNames[HelpRows] = {
    "\x18", "\x19", "\x1a", "\x1b",   "Bild\x18", "Bild\x19", "Pos1", "Ende", "Einfg", "Entf", "+",
    "-",    "*",    "/",    "01..99", "00",       "F",        "V",    "C",    "T",     "Y",    "Z",
    "B",    "L",    "R",    "P",      "O",        "A",        "S",    "D",    "M",     "F1",
};

// At most 72 characters each.
const std::string_view HelpTexts[HelpRows] = {
    "Bild hochkippen                  / Gruppe hochschieben"_cp437,
    "Bild 'runterkippen               / Gruppe runterschieben"_cp437,
    "Bild nach rechts schwenken       / Gruppe nach rechts schieben"_cp437,
    "Bild nach links schwenken        / Gruppe nach links schieben"_cp437,
    "Bild gegen Uhrzeigersinn rotieren/ Gruppe nach hinten schieben"_cp437,
    "Bild im Uhrzeigersinn rotieren   / Gruppe nach vorne schieben"_cp437,
    "Bild näher"_cp437,
    "Bild weiter"_cp437,
    "Brennweite erhöhen"_cp437,
    "Brennweite senken"_cp437,
    "Verschiebe-Schrittweite erhöhen"_cp437,
    "Verschiebeschrittweite senken"_cp437,
    "Rotationswinkel erhöhen"_cp437,
    "Rotationswinkel senken"_cp437,
    "Körper Nr. für Gruppe (de-)selektieren"_cp437,
    "Alle Körper für Gruppe (de-)selektieren"_cp437,
    "Fixpunkt (für Gruppe) neu eingeben"_cp437,
    "Verschiebemodus ein-/ausschalten (wirkt nur bei Gruppe)"_cp437,
    "Wechsel Linien/Flächen"_cp437,
    "Flächendarst. mit/ohne Rückseiten"_cp437,
    "Gepufferte Flächendarstellung ein-/ausschalten"_cp437,
    "Statusfeld ein-/ausschalten"_cp437,
    "Beleuchtung aus-/einschalten"_cp437,
    "Lichtquelle neu eingeben"_cp437,
    "Alle Bildparameter zurücksetzen"_cp437,
    "Animationssequenz laden und abspielen"_cp437,
    "Animationssequenz laden und rückwärts abspielen"_cp437,
    "Bild am Anfang der Animationssequenz hinzufügen"_cp437,
    "Bild am Ende der Animationssequenz hinzufügen"_cp437,
    "Bild aus einer Animationssequenz löschen"_cp437,
    "Metafileerzeugung ein-/ausschalten"_cp437,
    "Hilfe (Dieser Bildschirm)"_cp437,
};

}  // namespace

void ShowHelpScreen(ManualState& state) {
    ClearWindow();
    MoveTo(0, 0);
    SetDrawColor(ColorWhite);
    MsgWriteLn("Folgende Funktionen sind verfügbar:"_cp437);
    // 35 characters underline the heading, which is 35 characters long; a changed heading needs a
    // new count.
    for (int i = 0; i < 35; ++i) MsgWrite("─"_cp437);
    MsgWriteLn("");
    // "01..99" has the full six characters allowed for a name, so the texts start behind the
    // longest one.
    const int16_t textColumn = TextWidth("01..99");
    for (int row = 0; row < HelpRows; ++row) {
        SetDrawColor(ColorYellow);
        MsgWrite(HelpKeyNames[row]);
        // Only the column is set; CurrentY keeps the text on the row where the name was just
        // written, and the colons line up.
        MoveTo(textColumn, CurrentY);
        SetDrawColor(ColorCyan);
        MsgWriteLn(": " + std::string(HelpTexts[row]));
    }
    MsgWriteLn("");
    SetDrawColor(ColorRed);
    MsgWriteLn("In der untersten Zeile wird die aktuelle Gruppe mit ihrem Fixpunkt angezeigt.");
    SetDrawColor(ColorGrey);
    // The wait has to come before the window is cleared, or the list would vanish unread.
    PromptContinue();
    ClearWindow();
    ShowStatusHeading(state);
    // The key loop draws no picture of its own after a help key, so it has to be restored here.
    // The loop adds the status values afterwards.
    DrawPicture();
}
