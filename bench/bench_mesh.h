// bench_mesh.h -- a torus of triangles for the peer benchmarks: as a scene in memory, and as .3DD
// and OBJ files.
//
// TorusMesh{columns, rows} has columns × rows grid points (columns around the
// torus's axis, rows around its tube) and 2 × columns × rows triangles, each
// turning so that (b - a) × (c - a) is the outward normal: front faces are
// clockwise on the screen, as FacesAway wants them. The torus (radii 2600 and
// 900 units) is tilted by 35° about the x axis and fits the picture at
// ViewDistance 9600, FocalLength 2000. Coordinates are whole units.
#pragma once

#include <cmath>
#include <cstdint>
#include <fstream>
#include <string>

#include "scene/scene_model.h"
#include "scene/sphere.h"

struct TorusMesh {
    int columns = 250;  // grid points around the axis
    int rows = 140;     // grid points around the tube
    int Triangles() const { return 2 * columns * rows; }
    int Points() const { return columns * rows; }
    // Index of grid point (c, r), both taken modulo their counts.
    int Index(int c, int r) const { return (r % rows) * columns + (c % columns); }
};

inline Point TorusPoint(const TorusMesh& m, int index) {
    constexpr double Major = 2600, Minor = 900, Tilt = 35 * 3.14159265358979323846 / 180;
    const double u = 2 * 3.14159265358979323846 * (index % m.columns) / m.columns;
    const double v = 2 * 3.14159265358979323846 * (index / m.columns) / m.rows;
    const double ring = Major + Minor * std::cos(v);
    const double x = ring * std::cos(u), y = ring * std::sin(u), z = Minor * std::sin(v);
    auto whole = [](double d) { return static_cast<int16_t>(std::lround(d)); };
    return {whole(x), whole(y * std::cos(Tilt) - z * std::sin(Tilt)),
            whole(y * std::sin(Tilt) + z * std::cos(Tilt))};
}

// Calls f(a, b, c) with the grid indices of every triangle, in file order.
template <class F>
void ForEachTorusTriangle(const TorusMesh& m, F f) {
    for (int r = 0; r < m.rows; ++r)
        for (int c = 0; c < m.columns; ++c) {
            f(m.Index(c, r), m.Index(c + 1, r), m.Index(c, r + 1));
            f(m.Index(c + 1, r), m.Index(c + 1, r + 1), m.Index(c, r + 1));
        }
}

// Replaces the scene with the torus as one body of colour `colour`.
inline void BuildTorusScene(const TorusMesh& m, Rgb colour) {
    FreeScene();
    StartBody();
    Body& body = Bodies[BodyCount];
    body.Colour = colour;
    ForEachTorusTriangle(m, [&](int a, int b, int c) {
        AddCorner(CornerStart, TorusPoint(m, a));
        AddCorner(CornerVisibleEdge, TorusPoint(m, b));
        AddCorner(CornerVisibleEdge | CornerLast, TorusPoint(m, c));
        ++body.PolygonCount;
        ++TotalPolygons;
    });
}

// The torus as a scene file of one body ("pa", "ls", "ls", "pe" per triangle, CR LF).
inline void WriteTorus3dd(const TorusMesh& m, const std::string& path) {
    std::ofstream out(path, std::ios::binary);
    out << "rm Torus aus " << m.Triangles()
        << " Dreiecken\r\nka\r\ntm 1 0 0 0 1 0 0 0 1\r\nof 0 0 0\r\nco 230 160 60\r\n";
    auto corner = [&](const char* keyword, int index) {
        const Point p = TorusPoint(m, index);
        out << keyword << ' ' << p.x << ' ' << p.y << ' ' << p.z << "\r\n";
    };
    ForEachTorusTriangle(m, [&](int a, int b, int c) {
        corner("pa", a);
        corner("ls", b);
        corner("ls", c);
        out << "pe\r\n";
    });
    out << "ke\r\n";
}

// The same triangles as a Wavefront OBJ file: the grid points, then one face per triangle.
inline void WriteTorusObj(const TorusMesh& m, const std::string& path) {
    std::ofstream out(path, std::ios::binary);
    out << "# torus of " << m.Triangles() << " triangles\n";
    for (int i = 0; i < m.Points(); ++i) {
        const Point p = TorusPoint(m, i);
        out << "v " << p.x << ' ' << p.y << ' ' << p.z << '\n';
    }
    ForEachTorusTriangle(m, [&](int a, int b, int c) {
        out << "f " << a + 1 << ' ' << b + 1 << ' ' << c + 1 << '\n';
    });
}
