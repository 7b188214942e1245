// The mesh library's read in a child process: hostile model files of every
// kind end with one message and exit code 1 within their time and memory,
// a killed child, break signals while the library loops, and the limits as
// ReadMeshIsolated maps them to messages.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "import/isolated_read.h"
#include "import_animated_model.h"
#include "platform/dos/cp437.h"
#include "support/run_program.h"
#include "viewer_e2e_support.h"

namespace fs = std::filesystem;

namespace {

// Gives damaged, oversized, deeply nested and good model files to a reader working in a child
// process, and checks the outcome through the import program, the viewer and direct calls of
// ReadMeshIsolated. Builder functions make a file's bytes as a string, and the fixture stores them
// in a temporary directory made for the test. RunProgram serves where the end result is enough;
// Start, ChildOf and Wait serve the tests that must act while the program runs, in that order,
// with the signal sent before Wait. For good models, ReadMesh in this process supplies the scene
// to compare with.
std::string Little32(uint32_t v) {
    std::string bytes(4, '\0');
    for (int i = 0; i < 4; ++i) bytes[i] = static_cast<char>(v >> (8 * i));
    return bytes;
}

// Binary glTF: header, a JSON chunk claiming `jsonLength` bytes, the JSON text.
std::string Glb(uint32_t totalLength, uint32_t jsonLength, const std::string& json) {
    // Both lengths are written as given, so a file can contradict itself. They agree with the
    // contents when the total is 20 + the size of the text: 12 bytes of file header and 8 of chunk
    // header.
    return "glTF" + Little32(2) + Little32(totalLength) + Little32(jsonLength) + "JSON" + json;
}

// The vertex count is text so that a case can claim a number with no data behind it; the faces are
// fixed at 6.
std::string PlyHeader(const std::string& vertices) {
    return "ply\nformat ascii 1.0\nelement vertex " + vertices +
           "\nproperty float x\nproperty float y\nproperty float z\n"
           "element face 6\nproperty list uchar int vertex_indices\nend_header\n";
}

// One face of `corners` corners on as many points.
std::string OffWithOneFace(int corners) {
    std::ostringstream off;
    off << "OFF\n" << corners << " 1 0\n";
    // The three remainders repeat together only after 7 × 11 × 13 = 1001 points, so in a face of
    // 2000 corners point 1001 falls on point 0 again, and the outline is far from flat.
    for (int i = 0; i < corners; ++i) off << i % 7 << ' ' << i % 11 << ' ' << i % 13 << '\n';
    off << corners;
    for (int i = 0; i < corners; ++i) off << ' ' << i;
    off << '\n';
    return off.str();
}

// ColladaTail closes the element opened here. Both must stay above ColladaSelfInstance, since
// constants of one file are initialised in the order they are written.
const std::string ColladaHead =
    "<?xml version=\"1.0\"?><COLLADA "
    "xmlns=\"http://www.collada.org/2005/11/COLLADASchema\" version=\"1.4.1\">";
const std::string ColladaTail = "<scene><instance_visual_scene url=\"#s\"/></scene></COLLADA>";

// Opens the nodes first and closes them afterwards, so node i lies inside node i - 1 and the XML
// stays well formed.
std::string ColladaNested(int depth) {
    std::string nodes;
    for (int i = 0; i < depth; ++i) nodes += "<node id=\"n" + std::to_string(i) + "\">";
    for (int i = 0; i < depth; ++i) nodes += "</node>";
    return ColladaHead + "<library_visual_scenes><visual_scene id=\"s\">" + nodes +
           "</visual_scene></library_visual_scenes>" + ColladaTail;
}

// Node a contains an instance of itself, and the scene reaches it through r: a short file whose
// expansion has no end.
const std::string ColladaSelfInstance =
    ColladaHead +
    "<library_nodes><node id=\"a\"><instance_node url=\"#a\"/></node></library_nodes>"
    "<library_visual_scenes><visual_scene id=\"s\"><node id=\"r\"><instance_node "
    "url=\"#a\"/></node></visual_scene></library_visual_scenes>" +
    ColladaTail;

// A glTF of nodes each the only child of the one before.
std::string GltfChain(int depth) {
    std::string nodes;
    // The depth lies in the references, not in the JSON text, whose node list stays flat. A depth
    // of 3 gives a node with child 1, a node with child 2 and an empty one.
    for (int i = 0; i < depth; ++i) {
        if (i > 0) nodes += ',';
        nodes += i + 1 < depth ? "{\"children\":[" + std::to_string(i + 1) + "]}" : "{}";
    }
    return "{\"asset\":{\"version\":\"2.0\"},\"scene\":0,\"scenes\":[{\"nodes\":[0]}],"
           "\"nodes\":[" +
           nodes + "]}";
}

// A glTF of `levels` nodes, each holding the next one twice: one triangle
// placed 2^(levels - 1) times by a file of a kilobyte.
std::string GltfInstances(int levels) {
    std::string nodes;
    for (int i = 0; i < levels; ++i) {
        if (i > 0) nodes += ',';
        const std::string next = std::to_string(i + 1);
        nodes += i + 1 < levels ? "{\"children\":[" + next + "," + next + "]}" : "{\"mesh\":0}";
    }
    // three corners (0 0 0) (1 0 0) (0 1 0) as base64 floats
    const std::string triangle = "AAAAAAAAAAAAAAAAAACAPwAAAAAAAAAAAAAAAAAAgD8AAAAA";
    // The buffer is embedded in the text, so the model needs no second file; 36 bytes are 3
    // corners of 3 floats. With 21 levels the triangle is placed 2^20 = 1048576 times.
    return "{\"asset\":{\"version\":\"2.0\"},\"scene\":0,\"scenes\":[{\"nodes\":[0]}],"
           "\"nodes\":[" +
           nodes +
           "],\"meshes\":[{\"primitives\":[{\"attributes\":{\"POSITION\":0}}]}],"
           "\"accessors\":[{\"bufferView\":0,\"componentType\":5126,\"count\":3,\"type\":"
           "\"VEC3\",\"max\":[1,1,0],\"min\":[0,0,0]}],"
           "\"bufferViews\":[{\"buffer\":0,\"byteLength\":36}],"
           "\"buffers\":[{\"byteLength\":36,\"uri\":\"data:application/octet-stream;base64," +
           triangle + "\"}]}";
}

struct Hostile {
    const char* name;
    std::string bytes;
    // Null accepts whatever reason is given. The pointer owns nothing: it refers to the constants
    // below, which outlast the cases.
    const char* reason;  // after "Fehler in Datei NAME: "
    double seconds;      // at most, start to end
    long megabytes;      // peak resident memory at most
};

// Reasons are kept in code page 437, where ß is one byte instead of the two of UTF-8; Message
// converts them for comparison with program output.
const std::string TooLarge(Utf8ToCp437("zu groß zum Lesen"));
const std::string Unreadable = "kein lesbares 3D-Modell";
const std::string TooDeep = "zu tief verschachtelt";

std::vector<Hostile> HostileFiles() {
    const std::string json = "{\"asset\":{\"version\":\"2.0\"}}";
    // The header is 154 bytes long. Cut at 40, it ends two letters into the first property line;
    // cut at 242, it is whole and followed by 88 zeros without a space between them.
    const std::string cutPly = PlyHeader("8");
    // The cases named zahl claim counts their data cannot fill: the STL announces 1000000
    // triangles but holds one 50-byte record, and the OFF count of 4000000000 exceeds a signed
    // 32-bit integer. The two GLB cases overstate one length each and keep the other correct.
    return {
        {"kopf40.ply", cutPly.substr(0, 40), Unreadable.c_str(), 5, 200},
        {"kopf242.ply", (cutPly + std::string(200, '0')).substr(0, 242), nullptr, 5, 200},
        {"zahl.ply", PlyHeader("99999999") + "0 0 0\n", Unreadable.c_str(), 5, 200},
        {"abschnitt.glb", Glb(20 + static_cast<uint32_t>(json.size()), 0xFFFFFFF0u, json),
         Unreadable.c_str(), 5, 200},
        {"laenge.glb", Glb(0xFFFFFFF0u, static_cast<uint32_t>(json.size()), json),
         Unreadable.c_str(), 5, 200},
        {"ecken2000.off", OffWithOneFace(2000), Unreadable.c_str(), 10, 400},
        {"zahl.off", "OFF\n4000000000 1 0\n0 0 0\n", Unreadable.c_str(), 5, 200},
        {"zahl.stl", std::string(80, 'x') + Little32(1000000) + std::string(50, '\0'),
         Unreadable.c_str(), 5, 200},
        {"selbst.dae", ColladaSelfInstance, TooDeep.c_str(), 10, 400},
        {"tief.dae", ColladaNested(10000), TooDeep.c_str(), 10, 400},
        {"tief.gltf", GltfChain(100000), TooDeep.c_str(), 10, 600},
        {"millionen.gltf", GltfInstances(21), TooLarge.c_str(), 20, 3072 + 512},
    };
}

class HostileModels : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the X characters in place, so it needs a writable string; dir is set
        // from it after the call has succeeded.
        std::string templ = (fs::temp_directory_path() / "kubolux-hostile-XXXXXX").string();
        ASSERT_NE(mkdtemp(templ.data()), nullptr);
        dir = templ;
    }
    void TearDown() override {
        // The overload with an error code does not throw on file errors, so trouble while clearing
        // up cannot turn a passed test into a failed one.
        std::error_code ignored;
        fs::remove_all(dir, ignored);
    }
    fs::path Make(const std::string& name, const std::string& bytes) const {
        // The stream is a temporary that closes at the end of this statement, so the data is
        // written out before a program is given the path. A file of the same name is replaced.
        std::ofstream(dir / name, std::ios::binary) << bytes;
        return dir / name;
    }
    fs::path dir;
};

fs::path Program(const char* name) {
    return fs::path(KUBOLUX_BUILD_DIR) / name;
}

// The message of the scene reader for `file`, as the programs write it.
std::string Message(const fs::path& file, const std::string& reason) {
    return "Fehler in Datei " + file.string() + ": " + Cp437ToUtf8(reason);
}

// Goes by the environment alone. AddressSanitizer needs much memory for itself, so memory figures
// say little about the reader in such a run.
bool Sanitized() {
    return std::getenv("ASAN_OPTIONS") != nullptr;
}

}  // namespace

TEST_F(HostileModels, SceneImportEndsEachWithAMessageAndExitCodeOne) {
    for (const Hostile& h : HostileFiles()) {
        SCOPED_TRACE(h.name);
        const fs::path file = Make(h.name, h.bytes);
        // The error stream is merged into the output, so the message is found whichever of the two
        // it was written to.
        const ProgramResult run =
            RunProgram({Program("scene-import").string(), file.string(), (dir / "x.3dd").string()},
                       {.cwd = dir, .mergeErrors = true});
        EXPECT_EQ(run.exitCode, 1) << run.out;
        // Together with the exit code this shows that the program ended by itself: a crash in the
        // reading child must not bring the parent down.
        EXPECT_EQ(run.signal, 0);
        if (h.reason != nullptr)
            EXPECT_NE(run.out.find(Message(file, h.reason)), std::string::npos) << run.out;
        else
            EXPECT_NE(run.out.find("Fehler in Datei " + file.string() + ": "), std::string::npos)
                << run.out;
        EXPECT_LT(run.seconds, h.seconds);
        if (!Sanitized()) {
            // The peak is measured in kilobytes, so a bound of 200 MB is compared as 204800.
            EXPECT_LT(run.peakKilobytes, h.megabytes * 1024);
        }
        // A refused model must leave no output file, not even a partial one.
        EXPECT_FALSE(fs::exists(dir / "x.3dd"));
    }
}

TEST_F(HostileModels, TheViewerEndsWithTheMessageAndExitCodeOne) {
    // The viewer is started with dir as its working directory, so the configuration file is placed
    // there.
    fs::copy_file(Program("GRAFCARD.CFG"), dir / "GRAFCARD.CFG");
    for (const Hostile& h : HostileFiles()) {
        const std::string name = h.name;
        // One case for each of the three reasons: unreadable, too deep, too large. A case added
        // here needs a reason that is not null, because the message below is joined from it.
        if (name != "ecken2000.off" && name != "tief.gltf" && name != "millionen.gltf") continue;
        SCOPED_TRACE(h.name);
        const fs::path file = Make(h.name, h.bytes);
        const fs::path shot = dir / "ende.png";
        const ProgramResult run = RunProgram(
            {Program("KUBOLUX4").string(), file.string(), "/d9600", "/f2000"},
            {.cwd = dir,
             .env = {{"KUBOLUX_VIDEO", "headless"}, {"KUBOLUX_SCREENSHOT", shot.string()}},
             .mergeErrors = true});
        EXPECT_EQ(run.exitCode, 1) << run.out;
        Image screen;
        ASSERT_TRUE(ReadPng(shot, screen));
        // The reason stays in code page 437 here, without the conversion Message makes, because it
        // is searched for as drawn text in the screenshot.
        const std::string message = "Fehler in Datei " + file.string() + ": " + h.reason;
        EXPECT_TRUE(e2e::FindText(screen, message, {255, 255, 255}).Found()) << run.out;
        EXPECT_LT(run.seconds, h.seconds);
    }
}

namespace {

// Starts `args` with stdout and stderr into `output`; its pid.
pid_t Start(const std::vector<std::string>& args, const fs::path& output,
            const std::vector<std::string>& env = {}) {
    // execve takes arrays of pointers that end with a null pointer. The pointers lead into args
    // and settings, which must not change once they are taken.
    std::vector<char*> argv, envp;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    // The program sees these settings and not the environment of the test run; just ASAN_OPTIONS
    // is handed on if present.
    std::vector<std::string> settings = {"PATH=/usr/bin:/bin", "KUBOLUX_VIDEO=headless"};
    if (const char* asan = std::getenv("ASAN_OPTIONS"))
        settings.push_back(std::string("ASAN_OPTIONS=") + asan);
    settings.insert(settings.end(), env.begin(), env.end());
    // Pointers are taken after the last insertion, because a growing vector moves its strings and
    // would leave earlier pointers dangling.
    for (std::string& s : settings) envp.push_back(s.data());
    envp.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        // An ignored signal stays ignored across execve. Without this, a test run started with
        // SIGHUP ignored would pass that on and the signal test would see a different program.
        for (int s : {SIGINT, SIGTERM, SIGHUP}) signal(s, SIG_DFL);
        const int out = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // _exit skips the exit handlers and buffered output that this copy of the test process
        // inherited, which exit would run a second time.
        if (out < 0) _exit(126);
        dup2(out, STDOUT_FILENO);
        dup2(out, STDERR_FILENO);
        execve(argv[0], argv.data(), envp.data());
        // Reached when execve has failed, since on success it does not return; Wait then reports
        // 127.
        _exit(127);
    }
    return pid;
}

// The first child of `pid`, waited for up to 20 s; 0 when none came.
pid_t ChildOf(pid_t pid) {
    // The kernel lists here the children started by the main thread of the process; those of
    // another thread would stand under that thread's own entry.
    const std::string list =
        "/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/children";
    for (int i = 0; i < 2000; ++i) {
        // Opened anew in each round to get the current list. A missing or empty list makes the
        // read fail, and the loop tries again after 10 ms, 2000 times in all.
        std::ifstream children(list);
        pid_t child = 0;
        if (children >> child && child > 0) return child;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return 0;
}

// Waits for `pid`: its exit code, 128 + the signal, or -1 after 20 s (then it is killed).
int Wait(pid_t pid, double& seconds) {
    const auto start = std::chrono::steady_clock::now();
    int status = 0;
    for (;;) {
        // With WNOHANG the call returns 0 while the process still runs, which leaves room for the
        // time limit.
        if (waitpid(pid, &status, WNOHANG) == pid) break;
        if (std::chrono::steady_clock::now() - start > std::chrono::seconds(20)) {
            kill(pid, SIGKILL);
            // This second wait blocks until the killed process is collected, so no zombie is left;
            // seconds keeps the caller's value in this case.
            waitpid(pid, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // Counted from the call of Wait, not from the start of the program. The signal tests call it
    // right after kill, so they measure how long the reaction takes.
    seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // An end by SIGKILL gives 137, so death by a signal can be told from the exit codes 1 and 255
    // expected below.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// A file that cannot be opened yields an empty string, which the search in /proc below relies on
// when the process has just vanished.
std::string Text(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

TEST_F(HostileModels, AKilledReadingChildIsAnUnreadableModel) {
    // This model keeps the reader busy for long enough to find the child and kill it in the middle
    // of its work.
    const fs::path file = Make("millionen.gltf", GltfInstances(21));
    const pid_t pid =
        Start({Program("scene-import").string(), file.string(), (dir / "x.3dd").string()},
              dir / "out.txt");
    const pid_t child = ChildOf(pid);
    // Must stand before kill: ChildOf returns 0 when it finds nothing, and kill with pid 0 would
    // signal the test's own process group.
    ASSERT_GT(child, 0);
    kill(child, SIGKILL);
    double seconds = 0;
    // The parent outlives its child and ends with the ordinary exit code for a refused model; the
    // output names the signal in addition to the reason.
    EXPECT_EQ(Wait(pid, seconds), 1);
    EXPECT_LT(seconds, 5.0);
    const std::string out = Text(dir / "out.txt");
    EXPECT_NE(out.find(Message(file, Unreadable)), std::string::npos) << out;
    EXPECT_NE(out.find("Absturz beim Lesen (Signal 9)"), std::string::npos) << out;
    EXPECT_FALSE(fs::exists(dir / "x.3dd"));
}

TEST_F(HostileModels, BreakSignalsWhileTheLibraryWorksEndTheViewerAtOnce) {
    fs::copy_file(Program("GRAFCARD.CFG"), dir / "GRAFCARD.CFG");
    const fs::path file = Make("millionen.gltf", GltfInstances(21));
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(signal);
        // Removes the screenshot of the previous round, so that finding one later proves that this
        // round's viewer wrote it.
        fs::remove(dir / "ende.png");
        const pid_t pid =
            Start({Program("KUBOLUX4").string(), file.string(), "/d9600", "/f2000"},
                  dir / "out.txt", {"KUBOLUX_SCREENSHOT=" + (dir / "ende.png").string()});
        const pid_t child = ChildOf(pid);
        ASSERT_GT(child, 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));  // the library at work
        // The signal goes to the viewer alone, not to its child, so the child's end has to follow
        // from the viewer's.
        kill(pid, signal);
        double seconds = 0;
        // 255 is an exit the viewer makes itself; had SIGTERM killed it outright, Wait would
        // return 143.
        EXPECT_EQ(Wait(pid, seconds), 255);
        EXPECT_LT(seconds, 1.5);
        EXPECT_TRUE(fs::exists(dir / "ende.png"));  // the exit handlers ran
        // the child goes with the viewer
        bool gone = false;
        // The child is no child of this test, so waitpid cannot be used. Signal 0 merely asks
        // whether the process exists, and a zombie still counts as existing, hence the look at the
        // state letter after the bracketed name. The loop allows 500 × 10 ms = 5 s.
        for (int i = 0; i < 500 && !gone; ++i) {
            gone =
                kill(child, 0) != 0 ||
                Text("/proc/" + std::to_string(child) + "/stat").find(") Z") != std::string::npos;
            if (!gone) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        EXPECT_TRUE(gone);
    }
}

// The limits as the reason says them, with limits small enough for a test.
TEST_F(HostileModels, EachExhaustedLimitHasItsReason) {
    const fs::path instances = Make("millionen.gltf", GltfInstances(21));
    const fs::path deep = Make("tief.gltf", GltfChain(100000));
    constexpr uint64_t MiB = uint64_t{1} << 20;
    struct Case {
        const char* what;
        fs::path file;
        ChildLimits limits;
        std::string reason;
    };
    // Each case makes one limit tight and gives the rest as 0 or with ample room, so the reason
    // can be traced to it. The wall clock case expects the wording of the time case, with the
    // figure 0 from its own cpuSeconds.
    std::vector<Case> cases = {
        {"time",
         instances,
         {.memoryBytes = 0, .cpuSeconds = 1, .stackBytes = 0, .wallMilliseconds = 20000},
         std::string("zu groß zum Lesen (mehr als 1 s Rechenzeit)"_cp437)},
        {"wall clock",
         instances,
         {.memoryBytes = 0, .cpuSeconds = 0, .stackBytes = 0, .wallMilliseconds = 500},
         std::string("zu groß zum Lesen (mehr als 0 s Rechenzeit)"_cp437)},
        {"stack",
         deep,
         {.memoryBytes = 0, .cpuSeconds = 20, .stackBytes = 1 * MiB, .wallMilliseconds = 20000},
         TooDeep},
    };
    // Left out under AddressSanitizer, whose own memory would count against 200 MB.
    if (!Sanitized())
        cases.push_back({"memory",
                         instances,
                         {.memoryBytes = 200 * MiB,
                          .cpuSeconds = 20,
                          .stackBytes = 0,
                          .wallMilliseconds = 20000},
                         std::string("zu groß zum Lesen (mehr als 200 MB Speicher)"_cp437)});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MeshScene mesh;
        std::string detail, reason;
        // A refusal must set the reason to this exact text; detail is printed for diagnosis if it
        // differs.
        EXPECT_EQ(
            ReadMeshIsolated(c.file.string(), MeshReadOptions{}, mesh, detail, reason, c.limits),
            MeshError::Refused);
        EXPECT_EQ(reason, c.reason) << detail;
        // The caller must not receive part of a scene after a refusal.
        EXPECT_TRUE(mesh.corners.empty());
    }
}

// A grid of `side` × `side` squares, each two triangles.
std::string ObjGrid(int side) {
    std::ostringstream obj;
    // A side of 400 gives 401 × 401 = 160801 points and 320000 triangles; the remainder by 7 makes
    // the heights uneven.
    for (int r = 0; r <= side; ++r)
        for (int c = 0; c <= side; ++c) obj << "v " << c << ' ' << r << ' ' << (c * r) % 7 << '\n';
    for (int r = 0; r < side; ++r)
        for (int c = 0; c < side; ++c) {
            // Rows hold side + 1 points numbered from 1, and b is the point one row above a. For
            // side 2, r 1 and c 0, a is 4 and b is 7, which gives the faces 4 5 7 and 5 8 7.
            const int a = r * (side + 1) + c + 1, b = a + side + 1;
            obj << "f " << a << ' ' << a + 1 << ' ' << b << "\nf " << a + 1 << ' ' << b + 1 << ' '
                << b << '\n';
        }
    return obj.str();
}

// A quad, and a grid whose arrays are large enough to travel over the lanes.
TEST_F(HostileModels, AGoodModelComesBackWhole) {
    const struct {
        const char* name;
        std::string obj;
    } models[] = {{"quad.obj", "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nf 1 2 3 4\n"},
                  {"grid.obj", ObjGrid(400)}};
    for (const auto& model : models) {
        SCOPED_TRACE(model.name);
        const fs::path file = Make(model.name, model.obj);
        MeshScene isolated, direct;
        std::string detail, reason;
        // No limits are passed, so the defaults of ReadMeshIsolated have to be roomy enough for
        // the large grid.
        ASSERT_EQ(ReadMeshIsolated(file.string(), MeshReadOptions{}, isolated, detail, reason),
                  MeshError::None)
            << detail;
        // The same file and options read in this process serve as the yardstick, so the test needs
        // no expected values of its own.
        ASSERT_EQ(ReadMesh(file.string(), MeshReadOptions{}, direct, detail), MeshError::None);
        FinishMeshRead();
        EXPECT_TRUE(isolated.polygonSizes == direct.polygonSizes);
        EXPECT_TRUE(isolated.corners == direct.corners);
        EXPECT_EQ(isolated.remarks, direct.remarks);
        EXPECT_EQ(isolated.bodies.size(), direct.bodies.size());
        EXPECT_EQ(isolated.scale, direct.scale);
    }
}

namespace {
// The callback receives nothing but a number, so the count lives outside the test. It is not
// reset, which is enough while a single test uses it.
int ProgressCalls = 0;
void CountProgress(float) {
    ++ProgressCalls;
}
}  // namespace

// An animated model: its parts, colours, animation poses and the library's
// progress come back from the child as the direct read has them.
TEST_F(HostileModels, AnAnimatedModelComesBackWithItsPosesAndProgress) {
    const float centre[3] = {0.0f, 0.0f, 0.0f};
    // Has to lie in the directory of turn.gltf under exactly this name, because the JSON refers to
    // it relatively.
    Make("turn.bin", animated_model::Buffer(centre, 90.0));
    const fs::path file = Make("turn.gltf", animated_model::Gltf);
    MeshReadOptions options;
    options.animation = MeshFirstAnimation;
    options.progress = CountProgress;
    MeshScene isolated, direct;
    std::string detail, reason;
    ASSERT_EQ(ReadMeshIsolated(file.string(), options, isolated, detail, reason), MeshError::None)
        << detail;
    // Checked before the direct read, and the callback is removed after it, so the count comes
    // from the isolated read alone.
    EXPECT_GT(ProgressCalls, 0);
    options.progress = nullptr;
    ASSERT_EQ(ReadMesh(file.string(), options, direct, detail), MeshError::None);
    FinishMeshRead();
    // Without more than one picture the pose comparison below could pass on an empty or still
    // animation.
    ASSERT_GT(direct.animation.pictures, 1u);
    EXPECT_EQ(isolated.animation.pictures, direct.animation.pictures);
    // The sizes are asserted, here and for bodies and parts, because the loops index both scenes
    // by the direct one's count.
    ASSERT_EQ(isolated.animation.poses.size(), direct.animation.poses.size());
    for (size_t i = 0; i < direct.animation.poses.size(); ++i) {
        EXPECT_EQ(isolated.animation.poses[i].Matrix, direct.animation.poses[i].Matrix);
        EXPECT_TRUE(isolated.animation.poses[i].Offset == direct.animation.poses[i].Offset);
    }
    ASSERT_EQ(isolated.bodies.size(), direct.bodies.size());
    for (size_t b = 0; b < direct.bodies.size(); ++b) {
        EXPECT_EQ(isolated.bodies[b].parts, direct.bodies[b].parts);
        EXPECT_EQ(isolated.bodies[b].PolygonCount, direct.bodies[b].PolygonCount);
        EXPECT_TRUE(isolated.bodies[b].Colour == direct.bodies[b].Colour);
    }
    ASSERT_EQ(isolated.parts.size(), direct.parts.size());
    for (size_t p = 0; p < direct.parts.size(); ++p) {
        EXPECT_EQ(isolated.parts[p].firstPolygon, direct.parts[p].firstPolygon);
        EXPECT_EQ(isolated.parts[p].polygonCount, direct.parts[p].polygonCount);
        EXPECT_EQ(isolated.parts[p].firstCorner, direct.parts[p].firstCorner);
    }
    EXPECT_EQ(isolated.notes, direct.notes);
}
