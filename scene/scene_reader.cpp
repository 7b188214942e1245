// scene_reader.cpp -- ReadScene: open loop, remark and estimate pass, model pass.
#include "scene/scene_reader.h"

#include <climits>
#include <string_view>

#include "platform/dos/console.h"
#include "platform/dos/cp437.h"
#include "platform/dos/dos.h"
#include "platform/dos/heap.h"
#include "platform/host/system.h"
#include "scene/scene_io.h"
#include "scene/scene_model.h"
#include "scene/scene_place.h"
#include "scene/scene_text.h"
#include "scene/sphere.h"

// Loads a scene file in two passes over the same text. The first shows remarks and estimates the
// bodies and polygons; after a rewind the second builds the model body by body, with the estimate
// serving as the 100 % mark of the progress display. The state in reader links the parsing to
// error messages and progress, so the file name and file must be set before parsing begins.
// Syntax, number, read and memory errors do not return to the caller: they print a message and end
// the program.
bool DirectStart = false;
uint16_t EstimatedBodies = 0;
uint16_t EstimatedPolygons = 0;
int32_t CornersRead = 0;
int32_t RepeatedCorners = 0;

namespace {

struct ReaderState {
    std::string fileName;     // name shown in error messages
    DosFile* file = nullptr;  // the file being read (for the place of an error)
    int16_t percentX = 0;     // where the percentage is drawn
    int16_t percentY = 0;
    uint32_t shownPercent = 0;  // the percentage on the screen
    uint32_t heldPercent = 0;   // shown by ShowReadingPercent: PolygonDone draws only above it
};
ReaderState reader;

[[noreturn]] void EndProgram(int code) {
    SceneIo.Halt(code);
    Halt(code);  // an entry that returned: the program's own end all the same
}

[[noreturn]] void FailWith(std::string_view what) {
    SceneFileFailure(reader.fileName, what);
}

// The host-side help line after a syntax error: file, line and column of what
// was found, what the reader looked for there.
void WriteErrorPlace(const ScenePlace& place, std::string_view expected, std::string_view found) {
    WriteHostHelp(reader.fileName + ":" + std::to_string(place.line) + ":" +
                  std::to_string(place.column) + ": erwartet " + std::string(expected) +
                  ", gefunden " + std::string(found));
}

std::string Quoted(std::string_view text) {
    std::string quoted(1, '"');
    quoted.append(text).push_back('"');
    return quoted;
}

[[noreturn]] void ReadFailure() {
    FailWith("Lesefehler Nr. " + std::to_string(SceneTextError()));
}

int32_t FreeKilobytes() {
    const std::size_t kb = HeapMaxAvail() / 1024;
    // Clamped because the display takes a signed 32-bit number of kilobytes.
    return kb > static_cast<std::size_t>(INT32_MAX) ? INT32_MAX : static_cast<int32_t>(kb);
}

int SpherePrecision() {
    return PrecisionFactor < 1 ? 1 : (PrecisionFactor > 32 ? 32 : PrecisionFactor);
}

// ".3DD" unless the file-name part (behind the last '/' or drive) has a '.'.
void AddDefaultExtension(std::string& name) {
    if (name.find('.', DosNameStart(name)) == std::string::npos) name += ".3DD";
}

// Reads one keyword and ends the program unless it matches; the text is then positioned behind it.
void ExpectKeyword(std::string_view keyword) {
    NextKeyword();
    if (SceneKeyword() != keyword) SceneSyntaxError(Quoted(keyword));
}

// A keyword of a list is missing; at the end of the file the one that closes it.
[[noreturn]] void ListKeywordError(std::string_view list, std::string_view closing) {
    SceneSyntaxError(SceneKeyword().empty() ? Quoted(closing) : std::string(list));
}

int16_t Integer() {
    int16_t value = 0;
    if (!ReadSceneInteger(value)) SceneNumberError(SceneIntegerExpected);
    return value;
}

float Real() {
    float value = 0.0f;
    if (!ReadSceneReal(value)) SceneNumberError(SceneRealExpected);
    return value;
}

Point ReadPoint() {
    int16_t xyz[3] = {};
    if (!ReadSceneIntegers(xyz, 3)) SceneNumberError(SceneIntegerExpected);
    return {xyz[0], xyz[1], xyz[2]};
}

// First pass: remarks shown, bodies and polygons estimated (16-bit counts).
void EstimatePass() {
    const int p = SpherePrecision();
    SceneLineCounts counts;
    ScanSceneLines(ShowSceneRemark, counts);
    if (SceneTextError() != 0) ReadFailure();
    EstimatedBodies = static_cast<uint16_t>(counts.body);
    // Each sphere is estimated at 8·p² polygons: with the default precision 3, two spheres and ten
    // polygons give 10 + 2 × 72 = 154. The sum is cut to 16 bits, so eight spheres at precision 32
    // (8 × 8192 = 65536) give 0, a case PolygonDone handles.
    EstimatedPolygons =
        static_cast<uint16_t>(counts.polygon + counts.sphere * static_cast<uint32_t>(8 * p * p));
    ShowSceneEstimates();
}

// The corners of the polygon being read and not yet added: while its edges
// are all visible the polygon goes to AddPolygons whole.
struct PendingCorners {
    static constexpr uint32_t Capacity = 64;
    Point points[Capacity];  // kept between polygons: no clearing per polygon
    uint32_t count = 0;
    bool held = true;  // no corner added yet

    // Adds the held corners one by one; from then on corners go straight on.
    void Release() {
        // A second call does nothing, so callers may release without checking whether the corners
        // are still held.
        if (!held) return;
        held = false;
        // A hidden edge forces a release before its corner is read, so every held corner after the
        // first has a visible edge and no kind needs storing.
        for (uint32_t i = 0; i < count; ++i)
            AddCorner(i == 0 ? CornerStart : CornerVisibleEdge, points[i]);
    }
};
PendingCorners pending;

// After "pa": corners up to "pe".
void ReadPolygon() {
    pending.count = 0;
    pending.held = true;
    uint8_t kind = CornerStart;
    for (;;) {
        int16_t xyz[3] = {};
        uint32_t keyword = 0;  // the corner's line and the next keyword in one go
        // The keyword fetched here tells how the polygon goes on after this corner: it sets the
        // edge kind of the next corner, not of the one just read.
        if (!ReadSceneIntegersThenKeyword(xyz, 3, keyword)) {
            pending.Release();
            SceneNumberError(SceneIntegerExpected);
        }
        const Point point{xyz[0], xyz[1], xyz[2]};
        // The 65th corner finds the buffer full: the first 64 are added one by one, then this one
        // and its successors go directly to AddCorner.
        if (pending.held && pending.count == PendingCorners::Capacity) pending.Release();
        if (pending.held)
            pending.points[pending.count++] = point;
        else
            AddCorner(kind, point);
        if (keyword == KeywordCode("pe")) {
            if (pending.held) {
                AddPolygons(pending.points, &pending.count, 1);  // counts the polygon too
                return;
            }
            // On this path the end was unknown when the last corner was added, so it is marked
            // afterwards: a visible edge 5 becomes 0x85, a hidden edge 4 becomes 0x84.
            CornerAt(SceneCornerTotal - 1).Kind |= CornerLast;
            PolygonDone();
            return;
        }
        if (keyword == KeywordCode("ls")) {
            kind = CornerVisibleEdge;
        } else if (keyword == KeywordCode("lu")) {
            // The earlier corners must be added before the kind changes, so that they keep their
            // order and their visible edges.
            pending.Release();
            kind = CornerHiddenEdge;
        } else {
            pending.Release();
            ListKeywordError("\"ls\", \"lu\" oder \"pe\"", "pe");
        }
    }
}

// After "ka": transform, colour, polygons and spheres up to "ke".
void ReadBody() {
    // Relies on StartBody having just raised BodyCount. The reference stays valid throughout, as
    // the table is a fixed array.
    Body& body = Bodies[BodyCount];
    ExpectKeyword("tm");
    for (auto& row : body.Matrix)
        for (float& element : row) element = Real();
    ExpectKeyword("of");
    body.Offset = ReadPoint();
    ExpectKeyword("co");
    const int16_t first = Integer();
    // The end of the line decides the form: "co 7" takes palette entry 7, while "co 255 0 0" is
    // red given directly. Values are cut to their low byte, so 256 counts as 0.
    if (SceneEoln()) {
        body.Colour = ShadePalette[static_cast<uint8_t>(first)];
    } else {
        const int16_t green = Integer();
        const int16_t blue = Integer();
        body.Colour = {static_cast<uint8_t>(first), static_cast<uint8_t>(green),
                       static_cast<uint8_t>(blue)};
    }
    SkipSceneLine();
    for (uint32_t keyword = NextKeyword(); keyword != KeywordCode("ke"); keyword = NextKeyword()) {
        if (keyword == KeywordCode("pa"))
            ReadPolygon();
        else if (keyword == KeywordCode("ba"))
            GenerateSphere();
        else
            ListKeywordError("\"pa\", \"ba\" oder \"ke\"", "ke");
    }
    // Added only once the body is closed, because PolygonDone adds the open body's count to
    // TotalPolygons itself; adding earlier would count its polygons twice.
    TotalPolygons = static_cast<uint16_t>(TotalPolygons + body.PolygonCount);
}

// Second pass: the model (a model still loaded is released first).
void ModelPass() {
    FreeScene();
    CornersRead = 0;
    RepeatedCorners = 0;
    while (!SceneEof()) {
        NextKeyword();
        if (SceneKeyword().empty()) break;  // only at the end of the file
        if (SceneKeyword() != "ka") SceneSyntaxError(Quoted("ka"));
        // A body beyond the 99th is no error: the message is shown and the bodies read so far
        // remain as the scene.
        if (!StartBody()) {
            SceneIo.WriteLn("Mehr als 99 Körper: der Rest der Datei wird nicht gelesen."_cp437);
            break;
        }
        ReadBody();
    }
    // Checked after the loop so that a text cut short by a read error is not accepted as a
    // complete scene.
    if (SceneTextError() != 0) ReadFailure();
}

}  // namespace

void ShowReadingStart(const std::string& fileName) {
    SceneIo.SetColour({255, 255, 255});
    SceneIo.WriteLn("");
    SceneIo.Write(DosShownName(fileName) + " wird gelesen... ");
    int16_t x = 0, y = 0;
    SceneIo.GetPosition(x, y);
    StartProgress(x, y);
    SceneIo.WriteLn("  0%");
    SceneIo.WriteNumberLn("Verfügbarer Speicher: "_cp437, FreeKilobytes(), " KB");
}

// The line must have at least two characters, since the first two are cut off before it is shown.
// A cursor in mid-line is moved to a new line first.
void ShowSceneRemark(std::string_view line) {
    if (DirectStart) return;
    int16_t x = 0, y = 0;
    SceneIo.GetPosition(x, y);
    if (x != 0) SceneIo.WriteLn("");
    SceneIo.WriteLn(line.substr(2));
}

void ShowSceneEstimates() {
    SceneIo.WriteNumber("Körper: "_cp437, EstimatedBodies, "");
    SceneIo.WriteNumberLn(", Polygone: ", EstimatedPolygons, "");
    SceneIo.WriteLn("");
}

void ShowSceneTotals() {
    SceneIo.WriteNumberLn("Punkte: ", CornersRead, "");
    SceneIo.WriteNumberLn("Davon paarweise verschieden: ", CornersRead - RepeatedCorners, "");
    SceneIo.WriteNumberLn("Noch verfügbarer Speicher: "_cp437, FreeKilobytes(), " KB");
    SceneIo.WriteLn("");
}

void SceneFileFailure(const std::string& fileName, std::string_view what) {
    std::string line("Fehler in Datei "_cp437);
    line += DosShownName(fileName);
    line += ": ";
    line += what;
    SceneIo.WriteLn(line);
    EndProgram(1);
}

void StartProgress(int16_t x, int16_t y) {
    reader.percentX = x;
    reader.percentY = y;
    reader.shownPercent = 0;
    reader.heldPercent = 0;
}

namespace {

// The percentage at its place; Esc waiting then ends the program (exit code 128).
void DrawPercent(uint32_t percent) {
    reader.shownPercent = percent;
    std::string shown = std::to_string(percent);
    if (shown.size() < 3) shown.insert(0, 3 - shown.size(), ' ');
    SceneIo.DrawAt(reader.percentX, reader.percentY, shown);
    const uint16_t key = SceneIo.PeekKey();
    if (key != 0 && (key & 0xFF) == 27) {
        SceneIo.DropKeys();
        EndProgram(128);
    }
}

}  // namespace

void PolygonDone() {
    if (BodyCount == 0) return;
    Body& body = Bodies[BodyCount];
    ++body.PolygonCount;
    const uint32_t done = (TotalPolygons + static_cast<uint32_t>(body.PolygonCount)) & 0xFFFFu;
    // A 16-bit estimate that wrapped to 0 stood for 65536 polygons.
    const uint32_t estimate = EstimatedPolygons == 0 ? 65536u : EstimatedPolygons;
    const uint32_t percent = done * 100u / estimate;
    if (percent == reader.shownPercent ||
        (reader.heldPercent != 0 && percent <= reader.heldPercent))
        return;
    DrawPercent(percent);
}

void ShowReadingPercent(uint32_t percent) {
    if (percent <= reader.shownPercent) return;
    reader.heldPercent = percent;
    DrawPercent(percent);
}

// The result is passed back in code: it stays non-zero for a retry and becomes 0 for ignore, while
// abort ends the program. OpenSceneName depends on this difference.
void FileErrorPrompt(uint16_t& code) {
    switch (code) {
        case 2:
            SceneIo.WriteLn("Datei nicht gefunden...");
            break;
        case 3:
            SceneIo.WriteLn("ZugriffsPfad existiert nicht...");
            break;
        case 152:
            SceneIo.WriteLn("Lesefehler. Laufwerk offen?");
            break;
        default:
            SceneIo.WriteLn("Fehler Nr. " + std::to_string(code));
            break;
    }
    for (;;) {
        std::string answer;
        bool aborted = false;
        SceneIo.InputText("[W]iederholen, [A]bbrechen, [I]gnorieren?", 1, answer, aborted);
        // An aborted or empty input asks again, as does any letter other than the three offered.
        if (aborted || answer.empty()) continue;
        const char choice =
            answer[0] >= 'a' && answer[0] <= 'z' ? static_cast<char>(answer[0] - 32) : answer[0];
        if (choice == 'W') {
            SceneIo.WriteLn("Neuer Versuch...");
            return;
        }
        if (choice == 'A') EndProgram(128);
        if (choice == 'I') {
            code = 0;
            return;
        }
    }
}

void SceneSyntaxError(std::string_view expected) {
    // A read error takes precedence, since the keyword found may be wrong only because the text
    // broke off.
    if (SceneTextError() != 0) ReadFailure();
    if (reader.file != nullptr) {
        const std::string_view found = SceneKeyword();
        // Finding the place reads the file again from the start and moves its position, which is
        // acceptable only because the program ends right after.
        WriteErrorPlace(KeywordPlace(*reader.file, SceneTextOffset(), found.size()), expected,
                        found.empty() ? "Dateiende" : Quoted(found));
    }
    FailWith(SceneKeyword());
}

void SceneNumberError(std::string_view expected) {
    if (SceneTextError() != 0) ReadFailure();
    if (reader.file != nullptr)
        WriteErrorPlace(RunPlace(*reader.file, SceneTextOffset()), expected,
                        Quoted(SceneBadNumber()));
    FailWith(SceneBadNumber());
}

void SceneOutOfMemory() {
    SceneIo.WriteLn("Nicht genügend Speicher"_cp437);
    EndProgram(1);
}

// Returns true with the file open, or false when the user aborts the input or chooses to ignore
// the error. The name may change here, through input or the added extension.
bool OpenSceneName(std::string& fileName, DosFile& file) {
    uint16_t code = 0;
    for (;;) {
        // A given name is tried without asking first; after a failed attempt the user is asked for
        // a name again.
        if (fileName.empty() || code > 0) {
            bool aborted = false;
            SceneIo.InputText("Bild-Dateiname: ", 80, fileName, aborted);
            if (aborted) return false;
        }
        AddDefaultExtension(fileName);
        code = DosOpen(fileName, DosAccess::Read, file);
        if (code == 0) return true;
        FileErrorPrompt(code);
        if (code == 0) return false;  // "ignore": there is no file to read
    }
}

bool ReadScene(std::string& fileName) {
    reader.file = nullptr;
    ShowReadingStart(fileName);
    DosFile file;
    if (!OpenSceneName(fileName, file)) return false;
    reader.fileName = DosShownName(fileName);
    reader.file = &file;

    OpenSceneFile(file);
    EstimatePass();
    if (!RewindSceneText()) ReadFailure();
    ModelPass();
    CloseSceneText();
    reader.file = nullptr;
    DosClose(file);
    ShowSceneTotals();
    return true;
}
