// render_llvmpipe_bench.cpp -- the filled picture of a torus against Mesa's
// llvmpipe, on one thread and on every core.
//
// Ours: DrawFilledPicture on the emulated VESA card (bench_mesh.h, lit, back
// faces dropped): 70,000 triangles at 640 × 480 × 24, 1,000,000 at
// 1920 × 1080 × 24. The peer: OSMesa (OSMESA_RGBA) with GALLIUM_DRIVER=llvmpipe,
// rendering the same world points through one matrix that is our view
// rotation and central perspective (the same picture-to-pixel mapping), into a
// buffer of the same size, with a depth buffer, back faces culled and each
// triangle in the flat colour our picture gives it. Its frame: clear, draw
// from a vertex buffer, glFinish. llvmpipe reads LP_NUM_THREADS once a
// process, so the peer on every core runs in a child process forked before
// anything else (it times its own frames; the pipe is not counted).
// Each iteration times our picture on one worker, the one-thread peer's
// frame, our picture on every worker (KUBOLUX_THREADS, else the cores) and
// the every-core peer's frame.
// Counters: "ratio_to_llvmpipe" = our one-worker picture / its one-thread
// frame, "ratio_to_llvmpipe_all_cores" = our picture on every worker / its
// frame on LP_NUM_THREADS = the cores, "pictures_per_s" (one worker),
// "pictures_per_s_all_cores", the peers' frames per second, "workers",
// "covered_ratio" = pixels our picture sets / pixels its frame sets,
// "bytes_per_triangle" = what the filled pictures keep from one to the next
// (beyond the model) per triangle (target at most 48). The run
// fails when either peer's covered pixels differ from ours by more than 1 %.
// BM_FilledPictureWorkers times the 1,000,000-triangle picture on 1, 2, 4 and
// every worker; BM_TorusDrawList our draw list of the torus alone.
#include <benchmark/benchmark.h>
#include <unistd.h>

#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/osmesa.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "bench_mesh.h"
#include "bench_scene.h"
#include "bench_support.h"
#include "graphics/colors.h"
#include "graphics/draw_workers.h"
#include "graphics/drivers.h"
#include "render/filled_picture.h"
#include "render/picture.h"
#include "render/view_state.h"

namespace {

using Clock = BenchClock;

constexpr Rgb TorusColour{230, 160, 60};

struct Vertex {
    float x, y, z;
    uint8_t r, g, b, a;
};

// One OSMesa context with its colour buffer and the torus in a vertex buffer.
struct Peer {
    OSMesaContext context = nullptr;
    std::vector<uint8_t> pixels;
    int width = 0, height = 0;
    GLuint buffer = 0;
    GLsizei vertices = 0;
    GLfloat projection[16] = {};
};

bool OpenPeer(Peer& peer, int width, int height) {
    peer.width = width;
    peer.height = height;
    peer.context = OSMesaCreateContextExt(OSMESA_RGBA, 24, 0, 0, nullptr);
    if (!peer.context) return false;
    peer.pixels.assign(std::size_t(width) * height * 4, 0);
    if (OSMesaMakeCurrent(peer.context, peer.pixels.data(), GL_UNSIGNED_BYTE, width, height))
        return true;
    OSMesaDestroyContext(peer.context);
    peer.context = nullptr;
    return false;
}

void ClosePeer(Peer& peer) {
    if (peer.buffer) glDeleteBuffers(1, &peer.buffer);
    if (peer.context) OSMesaDestroyContext(peer.context);
    peer = Peer{};
}

// The world corners of every triangle, each in the colour our draw list gives it.
std::vector<Vertex> TorusVertices() {
    std::vector<DrawItem> items;
    BuildDrawList(items);
    const Body& body = Bodies[1];
    std::vector<Rgb> colours(static_cast<std::size_t>(body.PolygonCount), ColorBlack);
    for (const DrawItem& item : items)
        colours[(item.FirstCorner - body.Corners) / 3] = {
            static_cast<uint8_t>(item.Brightness * TorusColour.r / 255),
            static_cast<uint8_t>(item.Brightness * TorusColour.g / 255),
            static_cast<uint8_t>(item.Brightness * TorusColour.b / 255)};
    std::vector<Vertex> vertices;
    vertices.reserve(static_cast<std::size_t>(body.CornerCount));
    for (int32_t i = 0; i < body.CornerCount; ++i) {
        const Point w = PointAt(CornerAt(body.Corners + i).Vertex).World;
        const Rgb c = colours[static_cast<std::size_t>(i / 3)];
        vertices.push_back({float(w.x), float(w.y), float(w.z), c.r, c.g, c.b, 255});
    }
    return vertices;
}

void LoadTriangles(Peer& peer, const std::vector<Vertex>& vertices) {
    glGenBuffers(1, &peer.buffer);
    glBindBuffer(GL_ARRAY_BUFFER, peer.buffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(Vertex)),
                 vertices.data(), GL_STATIC_DRAW);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    glVertexPointer(3, GL_FLOAT, sizeof(Vertex),
                    reinterpret_cast<const void*>(offsetof(Vertex, x)));
    glColorPointer(4, GL_UNSIGNED_BYTE, sizeof(Vertex),
                   reinterpret_cast<const void*>(offsetof(Vertex, r)));
    peer.vertices = static_cast<GLsizei>(vertices.size());
}

// Our projection as one matrix: w = view z + ViewDistance - FocalLength, pixel
// x = ProjCenterX + FocalLength · ProjScaleX · x / w, pixel y likewise from
// ProjCenterY upwards (GL's rows count from the bottom), depth from w.
void OurProjection(int width, int height, GLfloat (&m)[16]) {
    const double f = FocalLength, shift = double(ViewDistance) - FocalLength;
    const double W = width, H = height, nearW = 1, farW = 65536;
    const double depthA = (farW + nearW) / (farW - nearW),
                 depthB = -2 * farW * nearW / (farW - nearW);
    // clip = rows over (view x, view y, view z, 1)
    const double rows[4][4] = {
        {2 * f * ProjScaleX / W, 0, 2 * ProjCenterX / W - 1, (2 * ProjCenterX / W - 1) * shift},
        {0, 2 * f * ProjScaleY / H, 1 - 2 * (ProjCenterY + 0.0) / H,
         (1 - 2 * (ProjCenterY + 0.0) / H) * shift},
        {0, 0, depthA, depthA * shift + depthB},
        {0, 0, 1, shift}};
    // column-major: the rows above times the view rotation
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            double v = c == 3 ? rows[r][3] : 0;
            if (c < 3)
                for (int k = 0; k < 3; ++k) v += rows[r][k] * ViewMatrix[k][c];
            m[c * 4 + r] = static_cast<GLfloat>(v);
        }
}

void PeerFrame(const Peer& peer) {
    glViewport(0, 0, peer.width, peer.height);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glEnable(GL_CULL_FACE);
    glFrontFace(GL_CW);  // front faces turn clockwise on the screen, as ours
    glCullFace(GL_BACK);
    glShadeModel(GL_FLAT);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixf(peer.projection);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDrawArrays(GL_TRIANGLES, 0, peer.vertices);
    glFinish();
}

double PeerCovered(const Peer& peer) {
    double covered = 0;
    for (std::size_t i = 0; i < peer.pixels.size(); i += 4)
        covered += (peer.pixels[i] | peer.pixels[i + 1] | peer.pixels[i + 2]) != 0;
    return covered;
}

double OurCovered() {
    double covered = 0;
    for (int16_t y = PictureWindow.y1; y <= PictureWindow.y2; ++y)
        for (int16_t x = PictureWindow.x1; x <= PictureWindow.x2; ++x) {
            Rgb c;
            Drivers.GetRGB(x, y, c);
            covered += (c.r | c.g | c.b) != 0;
        }
    return covered;
}

// The peer on every core, in a child process: requests and answers over two pipes.
struct Request {
    enum Kind : int32_t { Load, Frame, Close } kind;
    int32_t width, height, vertices;
    GLfloat projection[16];
};

bool ReadAll(int fd, void* to, std::size_t bytes) {
    auto* at = static_cast<char*>(to);
    while (bytes > 0) {
        const ssize_t n = read(fd, at, bytes);
        if (n <= 0) return false;
        at += n, bytes -= static_cast<std::size_t>(n);
    }
    return true;
}

bool WriteAll(int fd, const void* from, std::size_t bytes) {
    const auto* at = static_cast<const char*>(from);
    while (bytes > 0) {
        const ssize_t n = write(fd, at, bytes);
        if (n <= 0) return false;
        at += n, bytes -= static_cast<std::size_t>(n);
    }
    return true;
}

// The child's loop: Load answers the covered pixels of a first frame (or -1),
// Frame the seconds of one frame; it ends with Close or when the pipe does.
[[noreturn]] void ServePeer(int in, int out) {
    setenv("GALLIUM_DRIVER", "llvmpipe", 1);
    setenv("LP_NUM_THREADS",
           std::to_string(std::max(1u, std::thread::hardware_concurrency())).c_str(), 1);
    Peer peer;
    Request r;
    std::vector<Vertex> vertices;
    while (ReadAll(in, &r, sizeof r) && r.kind != Request::Close) {
        double answer = -1;
        if (r.kind == Request::Load) {
            vertices.resize(static_cast<std::size_t>(r.vertices));
            if (!ReadAll(in, vertices.data(), vertices.size() * sizeof(Vertex))) break;
            ClosePeer(peer);
            if (OpenPeer(peer, r.width, r.height)) {
                LoadTriangles(peer, vertices);
                std::copy(std::begin(r.projection), std::end(r.projection), peer.projection);
                PeerFrame(peer);
                answer = PeerCovered(peer);
            }
        } else {
            const auto t0 = Clock::now();
            PeerFrame(peer);
            answer = Seconds(t0, Clock::now());
        }
        if (!WriteAll(out, &answer, sizeof answer)) break;
    }
    _exit(0);
}

struct AllCoresPeer {
    int to = -1, from = -1;  // pipes to and from the child; -1: none
};

// Forked while the program has one thread and has not touched OSMesa yet.
AllCoresPeer StartAllCoresPeer() {
    int requests[2], answers[2];
    if (pipe(requests) != 0) return {};
    if (pipe(answers) != 0) return {};
    const pid_t child = fork();
    if (child == 0) {
        close(requests[1]);
        close(answers[0]);
        ServePeer(requests[0], answers[1]);
    }
    close(requests[0]);
    close(answers[1]);
    if (child < 0) return {};
    return {requests[1], answers[0]};
}
const AllCoresPeer AllCores = StartAllCoresPeer();

// Sends a request (with the vertices for Load) and reads the answer; -1 on failure.
double AskAllCores(const Request& r, const std::vector<Vertex>* vertices = nullptr) {
    double answer = -1;
    if (AllCores.to < 0 || !WriteAll(AllCores.to, &r, sizeof r)) return -1;
    if (vertices && !WriteAll(AllCores.to, vertices->data(), vertices->size() * sizeof(Vertex)))
        return -1;
    if (!ReadAll(AllCores.from, &answer, sizeof answer)) return -1;
    return answer;
}

bool Within1Percent(double ours, double theirs) {
    return theirs > 0 && std::abs(ours / theirs - 1) <= 0.01;
}

// The torus of `triangles` triangles (70,000 or 1,000,000) in the VESA mode of that size.
bool EnterTorus(benchmark::State& state, TorusMesh& mesh) {
    const int width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
    mesh = state.range(2) >= 1000000 ? TorusMesh{1000, 500} : TorusMesh{};
    if (!EnterVesaView(width, height)) {
        state.SkipWithError("mode not available");
        return false;
    }
    if (BodyCount != 1 || Bodies[1].PolygonCount != mesh.Triangles())  // else built already
        BuildTorusScene(mesh, TorusColour);
    if (!SurfaceMode) ToggleSurfaceMode();
    return true;
}

double TimePicture(int workers) {
    SetDrawWorkers(workers);
    const auto t0 = Clock::now();
    DrawFilledPicture();
    return Seconds(t0, Clock::now());
}

void BM_FilledPictureVsLlvmpipe(benchmark::State& state) {
    TorusMesh mesh;
    if (!EnterTorus(state, mesh)) return;
    const int width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
    setenv("GALLIUM_DRIVER", "llvmpipe", 1);  // before the context exists
    setenv("LP_NUM_THREADS", "1", 1);
    Peer peer;
    if (!OpenPeer(peer, width, height)) {
        state.SkipWithError("no OSMesa context");
        return;
    }
    const std::vector<Vertex> vertices = TorusVertices();
    LoadTriangles(peer, vertices);
    OurProjection(width, height, peer.projection);
    Request load{Request::Load, width, height, static_cast<int32_t>(vertices.size()), {}};
    std::copy(std::begin(peer.projection), std::end(peer.projection), load.projection);
    const double allCoresCovered = AskAllCores(load, &vertices);
    // both reach their working sizes; then the pictures are compared
    const int workers = DrawWorkers();
    TimePicture(0);
    const double ourCovered = OurCovered();
    TimePicture(1);
    PeerFrame(peer);
    if (OurCovered() != ourCovered || !Within1Percent(ourCovered, PeerCovered(peer)) ||
        !Within1Percent(ourCovered, allCoresCovered)) {
        state.SkipWithError("the pictures differ: covered pixels not within 1 %");
        ClosePeer(peer);
        return;
    }
    double ours = 0, theirs = 0, oursAll = 0, theirsAll = 0;
    for (auto _ : state) {
        ours += TimePicture(1);
        const auto t0 = Clock::now();
        PeerFrame(peer);
        theirs += Seconds(t0, Clock::now());
        oursAll += TimePicture(0);
        theirsAll += AskAllCores({Request::Frame, 0, 0, 0, {}});
    }
    SetDrawWorkers(0);
    const double n = static_cast<double>(state.iterations());
    state.counters["triangles"] = mesh.Triangles();
    state.counters["workers"] = workers;
    state.counters["ratio_to_llvmpipe"] = ours / theirs;
    state.counters["ratio_to_llvmpipe_all_cores"] = oursAll / theirsAll;
    state.counters["pictures_per_s"] = n / ours;
    state.counters["pictures_per_s_all_cores"] = n / oursAll;
    state.counters["llvmpipe_frames_per_s"] = n / theirs;
    state.counters["llvmpipe_all_cores_frames_per_s"] = n / theirsAll;
    state.counters["covered_ratio"] = ourCovered / PeerCovered(peer);
    state.counters["bytes_per_triangle"] =
        static_cast<double>(FilledPictureBytes()) / mesh.Triangles();
    state.SetLabel(reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
    ClosePeer(peer);
}
BENCHMARK(BM_FilledPictureVsLlvmpipe)
    ->Args({640, 480, 70000})
    ->Args({1920, 1080, 1000000})
    ->Unit(benchmark::kMillisecond);

// The 1,000,000-triangle picture at 1920 × 1080 × 24 on 1, 2, 4 and every
// worker (0: KUBOLUX_THREADS, else the cores).
void BM_FilledPictureWorkers(benchmark::State& state) {
    TorusMesh mesh;
    if (!EnterTorus(state, mesh)) return;
    const int workers = static_cast<int>(state.range(3));
    TimePicture(workers);
    double seconds = 0;
    for (auto _ : state) seconds += TimePicture(workers);
    SetDrawWorkers(workers);
    state.counters["workers"] = DrawWorkers();
    SetDrawWorkers(0);
    state.counters["pictures_per_s"] = static_cast<double>(state.iterations()) / seconds;
}
BENCHMARK(BM_FilledPictureWorkers)
    ->Args({1920, 1080, 1000000, 1})
    ->Args({1920, 1080, 1000000, 2})
    ->Args({1920, 1080, 1000000, 4})
    ->Args({1920, 1080, 1000000, 0})
    ->Unit(benchmark::kMillisecond);

// The draw list of the torus alone (projection, back faces, light, sort): the
// part of our picture before the fill, at 10,000 to 1,000,000 triangles.
// Counter: ns_per_triangle (flat from 10,000 to 1,000,000 within 1.2 times).
void BM_TorusDrawList(benchmark::State& state) {
    if (!EnterVesaView(640, 480)) {
        state.SkipWithError("mode not available");
        return;
    }
    const int columns = static_cast<int>(state.range(0));
    const TorusMesh mesh{columns, columns / 2};
    BuildTorusScene(mesh, TorusColour);
    std::vector<DrawItem> items;
    BuildDrawList(items);
    double seconds = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        BuildDrawList(items);
        seconds += Seconds(t0, Clock::now());
        benchmark::DoNotOptimize(items.data());
    }
    state.counters["triangles"] = mesh.Triangles();
    state.counters["items"] = static_cast<double>(items.size());
    state.counters["ns_per_triangle"] =
        seconds * 1e9 / static_cast<double>(state.iterations()) / mesh.Triangles();
    FreeScene();
}
BENCHMARK(BM_TorusDrawList)
    ->Arg(100)   // 10,000 triangles
    ->Arg(316)   // 99,856
    ->Arg(1000)  // 1,000,000
    ->Unit(benchmark::kMillisecond);

}  // namespace
