// dos_drives.cpp -- drive letters mapped to host directories (KUBOLUX_DRIVES).
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "platform/dos/dos.h"
#include "platform/dos/dos_host.h"
#include "platform/machine/host_link.h"

namespace {

constexpr int DriveCount = 26;
constexpr uint8_t LowestLastDrive = 5;  // LASTDRIVE=E as DOS has it at least

struct Drive {
    bool mapped = false;
    std::string root;  // host directory, normalised
    std::string dir;   // the drive's own current directory (host)
};

struct DriveTable {
    Drive drives[DriveCount];
    bool configured = false;
    uint8_t selected = 2;  // the drive chosen last (breaks ties of equal roots)
};

DriveTable table;

// Lazy set-up called first by the drive services below. ConfigureDrives sets `configured` on
// success, so the environment is read at most once; an unset variable counts as an empty value and
// gives the default map.
void EnsureDrives() {
    if (table.configured) return;
    const char* value = std::getenv("KUBOLUX_DRIVES");
    std::string error;
    if (!ConfigureDrives(value ? value : "", error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        HaltThroughHost(1);
    }
}

// The drive whose root is the longest prefix of `dir`; the selected drive
// among drives of equal roots; -1 when no drive holds it.
int HolderOf(const std::string& dir) {
    int best = -1;
    std::size_t bestLength = 0;
    for (int d = 0; d < DriveCount; ++d) {
        const Drive& drive = table.drives[d];
        if (!drive.mapped || !HostPathWithin(drive.root, dir)) continue;
        // "/" contains every absolute path, so it weighs 0 and loses to any deeper root. With C=/
        // and D=/mnt/daten, the directory /mnt/daten/x lies in both, and D wins with 10 against 0.
        const std::size_t length = drive.root == "/" ? 0 : drive.root.size();
        const bool better =
            best < 0 || length > bestLength || (length == bestLength && d == table.selected);
        if (better) {
            best = d;
            bestLength = length;
        }
    }
    return best;
}

// Starting choice for `selected` before the current directory is looked at. The fallback 2 is the
// same drive as the DriveTable default.
int LowestMapped() {
    for (int d = 0; d < DriveCount; ++d)
        if (table.drives[d].mapped) return d;
    return 2;
}

// Counts up to the highest mapped letter, gaps included: C and F mapped give 6, C alone gives the
// minimum of 5.
uint8_t LogicalDrives() {
    int highest = 0;
    for (int d = 0; d < DriveCount; ++d)
        if (table.drives[d].mapped) highest = d + 1;
    return static_cast<uint8_t>(highest < LowestLastDrive ? LowestLastDrive : highest);
}

// Sets `drive` and `root` only when the entry is accepted; otherwise `error` holds the message and
// the result is false. The length is tested before each index, so an empty or one-letter entry is
// refused without reading past its end.
bool ParseEntry(const std::string& entry, int& drive, std::string& root, std::string& error) {
    const auto bad = [&](const char* why) {
        error = "KUBOLUX_DRIVES: Eintrag \"" + entry + "\" ist ungültig: " + why;
        return false;
    };
    if (entry.empty()) return bad("leer (erwartet BUCHSTABE=/Pfad, z. B. C=/,D=/mnt/daten)");
    char letter = entry[0];
    if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
    if (letter < 'A' || letter > 'Z') return bad("zuerst kommt ein Laufwerksbuchstabe A..Z");
    if (entry.size() < 2 || entry[1] != '=')
        return bad("nach dem Laufwerksbuchstaben muss '=' folgen");
    const std::string path = entry.substr(2);
    if (path.empty() || path[0] != '/') return bad("das Verzeichnis muss ein absoluter Pfad sein");
    drive = letter - 'A';
    root = NormaliseHostPath("/", "/", path);
    // Roots are kept without a trailing '/', except "/" itself, because IsDriveRoot compares them
    // as plain text.
    if (root.size() > 1 && root.back() == '/') root.pop_back();
    // the host's own spelling (symbolic links resolved), as getcwd reports it
    if (char* real = realpath(root.c_str(), nullptr)) {
        // realpath allocates this buffer, hence the free. For a directory that does not exist it
        // returns null and the normalised path stays as the root.
        root = real;
        std::free(real);
    }
    return true;
}

}  // namespace

bool ConfigureDrives(const std::string& map, std::string& error) {
    // Parsing fills a local table; a bad entry returns before `table` is touched.
    DriveTable parsed;
    const std::string text = map.empty() ? std::string("C=/") : map;
    std::size_t start = 0;
    // The <= makes a trailing comma an error: after "C=/," start equals the size, and the empty
    // entry left is refused by ParseEntry. Without a further comma, start becomes size + 1 and the
    // loop ends.
    while (start <= text.size()) {
        std::size_t end = text.find(',', start);
        if (end == std::string::npos) end = text.size();
        int drive = 0;
        std::string root;
        if (!ParseEntry(text.substr(start, end - start), drive, root, error)) return false;
        if (parsed.drives[drive].mapped) {
            error = std::string("KUBOLUX_DRIVES: Laufwerk ") + static_cast<char>('A' + drive) +
                    ": ist doppelt zugeordnet";
            return false;
        }
        parsed.drives[drive] = {true, root, root};
        start = end + 1;
    }
    parsed.configured = true;
    // The copy has to come before LowestMapped and HolderOf, which both read the global table.
    // `selected` is then set before HolderOf because it breaks ties between equal roots.
    table = parsed;
    table.selected = static_cast<uint8_t>(LowestMapped());
    const std::string cwd = HostCurrentDir();
    const int holder = HolderOf(cwd);
    if (holder >= 0) {
        table.drives[holder].dir = cwd;
        table.selected = static_cast<uint8_t>(holder);
    }
    return true;
}

// Worked out from the process's directory on each call, so a chdir made elsewhere is noticed. The
// drive selected last answers only when no drive holds that directory.
uint8_t CurrentDrive() {
    EnsureDrives();
    const int holder = HolderOf(HostCurrentDir());
    return static_cast<uint8_t>(holder >= 0 ? holder : table.selected);
}

// Stores the process's directory as that of the drive holding it and selects that drive. Outside
// all mapped roots nothing changes, so each drive keeps its last known directory.
void NoteDirectoryChanged() {
    EnsureDrives();
    const std::string cwd = HostCurrentDir();
    const int holder = HolderOf(cwd);
    if (holder < 0) return;
    table.drives[holder].dir = cwd;
    table.selected = static_cast<uint8_t>(holder);
}

uint8_t SelectDrive(uint8_t drive) {
    EnsureDrives();
    // An unknown or unmapped drive changes nothing; the caller still gets the drive count and has
    // to ask CurrentDrive to learn whether the switch took place.
    if (drive >= DriveCount || !table.drives[drive].mapped) return LogicalDrives();
    NoteDirectoryChanged();  // the drive being left keeps its directory
    Drive& target = table.drives[drive];
    if (chdir(target.dir.c_str()) != 0) {
        // its directory went away: back to the drive's root
        if (chdir(target.root.c_str()) != 0) return LogicalDrives();
        target.dir = target.root;
    }
    // Reached only after a successful chdir. With two letters on the same root, this alone decides
    // which of them CurrentDrive reports.
    table.selected = drive;
    return LogicalDrives();
}

bool DriveExists(uint8_t drive) {
    EnsureDrives();
    return drive < DriveCount && table.drives[drive].mapped;
}

std::string HostDriveRoot(uint8_t drive) {
    return DriveExists(drive) ? table.drives[drive].root : std::string();
}

std::string HostDriveDirectory(uint8_t drive) {
    if (!DriveExists(drive)) return {};
    if (drive == CurrentDrive()) {
        const std::string cwd = HostCurrentDir();
        // CurrentDrive may have fallen back to the selected drive while the process stands outside
        // its root; the stored directory is then returned instead of a path foreign to the drive.
        if (HostPathWithin(table.drives[drive].root, cwd)) return cwd;
    }
    return table.drives[drive].dir;
}

std::string HostDriveRootOf(const std::string& hostDir) {
    EnsureDrives();
    const int holder = HolderOf(hostDir);
    return holder >= 0 ? table.drives[holder].root : std::string("/");
}

// "/" counts as a root even when no letter maps to it, in line with the fallback of
// HostDriveRootOf.
bool IsDriveRoot(const std::string& hostDir) {
    EnsureDrives();
    if (hostDir == "/") return true;
    for (const Drive& drive : table.drives)
        if (drive.mapped && drive.root == hostDir) return true;
    return false;
}

std::string DriveRoot(uint8_t drive) {
    return HostToDos(HostDriveRoot(drive));
}
std::string DriveDirectory(uint8_t drive) {
    return HostToDos(HostDriveDirectory(drive));
}
