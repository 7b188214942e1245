// render_llvmpipe_bench.cpp -- the filled picture of a 70,000-triangle torus against Mesa's
// llvmpipe on one thread.
//
// Ours: DrawFilledPicture on the emulated VESA card at 640 × 480 × 24 and
// 800 × 600 × 24 (bench_mesh.h, lit, back faces dropped). The peer: OSMesa
// with GALLIUM_DRIVER=llvmpipe and LP_NUM_THREADS=1, rendering the same world
// points through one matrix that is our view rotation and central
// perspective (the same picture-to-pixel mapping), into a buffer of the same
// size, with a depth buffer, back faces culled and each triangle in the flat
// colour our picture gives it. Its frame: clear, draw from a vertex buffer,
// glFinish. Each iteration times one of ours and one of its frames.
// BM_TorusDrawList times our draw list of the torus alone.
// Counters: "ratio_to_llvmpipe" = our picture / its frame (target at most
// 1.0), "pictures_per_s", "llvmpipe_frames_per_s", and "covered_ratio" =
// pixels our picture sets / pixels its frame sets (about 1: the same
// triangles land on the same pixels).
#include <benchmark/benchmark.h>

#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/osmesa.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "bench_mesh.h"
#include "bench_scene.h"
#include "bench_support.h"
#include "graphics/colors.h"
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
    int width = 0, height = 0, bytesPerPixel = 4;
    GLuint buffer = 0;
    GLsizei vertices = 0;
};

bool OpenPeer(Peer& peer, int width, int height) {
    setenv("GALLIUM_DRIVER", "llvmpipe", 1);  // before the context exists
    setenv("LP_NUM_THREADS", "1", 1);
    peer.width = width;
    peer.height = height;
    for (GLenum format : {GLenum(OSMESA_RGB), GLenum(OSMESA_RGBA)}) {
        peer.bytesPerPixel = format == OSMESA_RGB ? 3 : 4;
        peer.context = OSMesaCreateContextExt(format, 24, 0, 0, nullptr);
        if (!peer.context) continue;
        peer.pixels.assign(std::size_t(width) * height * peer.bytesPerPixel, 0);
        if (OSMesaMakeCurrent(peer.context, peer.pixels.data(), GL_UNSIGNED_BYTE, width, height))
            return true;
        OSMesaDestroyContext(peer.context);
        peer.context = nullptr;
    }
    return false;
}

void ClosePeer(Peer& peer) {
    if (peer.buffer) glDeleteBuffers(1, &peer.buffer);
    if (peer.context) OSMesaDestroyContext(peer.context);
    peer = Peer{};
}

// The world corners of every triangle, each in the colour our draw list gives it.
void LoadTriangles(Peer& peer) {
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
void LoadProjection(const Peer& peer) {
    const double f = FocalLength, shift = double(ViewDistance) - FocalLength;
    const double W = peer.width, H = peer.height, nearW = 1, farW = 65536;
    const double depthA = (farW + nearW) / (farW - nearW),
                 depthB = -2 * farW * nearW / (farW - nearW);
    // clip = rows over (view x, view y, view z, 1)
    const double rows[4][4] = {
        {2 * f * ProjScaleX / W, 0, 2 * ProjCenterX / W - 1, (2 * ProjCenterX / W - 1) * shift},
        {0, 2 * f * ProjScaleY / H, 1 - 2 * (ProjCenterY + 0.0) / H,
         (1 - 2 * (ProjCenterY + 0.0) / H) * shift},
        {0, 0, depthA, depthA * shift + depthB},
        {0, 0, 1, shift}};
    GLfloat m[16];  // column-major: the rows above times the view rotation
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            double v = c == 3 ? rows[r][3] : 0;
            if (c < 3)
                for (int k = 0; k < 3; ++k) v += rows[r][k] * ViewMatrix[k][c];
            m[c * 4 + r] = static_cast<GLfloat>(v);
        }
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixf(m);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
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
    LoadProjection(peer);
    glDrawArrays(GL_TRIANGLES, 0, peer.vertices);
    glFinish();
}

double PeerCovered(const Peer& peer) {
    double covered = 0;
    for (std::size_t i = 0; i < peer.pixels.size();
         i += static_cast<std::size_t>(peer.bytesPerPixel))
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

void BM_FilledPictureVsLlvmpipe(benchmark::State& state) {
    const int width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
    if (!EnterVesaView(width, height)) {
        state.SkipWithError("mode not available");
        return;
    }
    const TorusMesh mesh{};
    BuildTorusScene(mesh, TorusColour);
    if (!SurfaceMode) ToggleSurfaceMode();
    Peer peer;
    if (!OpenPeer(peer, width, height)) {
        state.SkipWithError("no OSMesa context");
        return;
    }
    LoadTriangles(peer);
    DrawFilledPicture();  // both reach their working sizes
    PeerFrame(peer);
    double ours = 0, theirs = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        DrawFilledPicture();
        const auto t1 = Clock::now();
        PeerFrame(peer);
        const auto t2 = Clock::now();
        ours += Seconds(t0, t1), theirs += Seconds(t1, t2);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["triangles"] = mesh.Triangles();
    state.counters["ratio_to_llvmpipe"] = ours / theirs;
    state.counters["pictures_per_s"] = n / ours;
    state.counters["llvmpipe_frames_per_s"] = n / theirs;
    state.counters["covered_ratio"] = OurCovered() / PeerCovered(peer);
    state.SetLabel(reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
    ClosePeer(peer);
}
BENCHMARK(BM_FilledPictureVsLlvmpipe)
    ->Args({640, 480})
    ->Args({800, 600})
    ->Unit(benchmark::kMillisecond);

// The draw list of the same torus alone (projection, back faces, light, sort):
// the part of our picture before the fill.
void BM_TorusDrawList(benchmark::State& state) {
    if (!EnterVesaView(640, 480)) {
        state.SkipWithError("mode not available");
        return;
    }
    BuildTorusScene(TorusMesh{}, TorusColour);
    std::vector<DrawItem> items;
    for (auto _ : state) {
        BuildDrawList(items);
        benchmark::DoNotOptimize(items.data());
    }
    state.counters["items"] = static_cast<double>(items.size());
}
BENCHMARK(BM_TorusDrawList)->Unit(benchmark::kMillisecond);

}  // namespace
