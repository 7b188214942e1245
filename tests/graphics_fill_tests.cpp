// graphics_fill_tests.cpp -- polygon and ellipse fills, recorded span by span and on the screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "graphics/colors.h"
#include "graphics/drivers.h"
#include "graphics/polygon_fill.h"
#include "graphics/primitives.h"
#include "graphics_screen_support.h"
#include "platform/dos/heap.h"
#include "platform/machine/video.h"

namespace {

// Grid, the window and MaxX and MaxY in the fixture are all sized from this, so coordinates inside
// the window can index Grid directly.
constexpr int Size = 200;  // the recorded screen: 0..199 × 0..199

// Spans land in a grid instead of the frame buffer.
std::vector<uint8_t> Grid(Size* Size);
int SpanCalls = 0;
// Grid shows which pixels are covered, however often they were drawn; this list also keeps the
// order and any overlap, so comparing it with ReferenceFill is the stricter test.
std::vector<std::array<int, 3>> Spans;  // y, x1, x2 in drawing order

// Stands in for the span driver. An ASSERT here leaves this function alone, not the test, so a
// span that breaks the window is still counted and listed but never reaches Grid, where it could
// index outside the array.
void RecordSpan(int16_t x1, int16_t x2, int16_t y) {
    ++SpanCalls;
    Spans.push_back({y, x1, x2});
    ASSERT_LE(x1, x2);
    ASSERT_GE(x1, Window.x1);
    ASSERT_LE(x2, Window.x2);
    ASSERT_GE(y, Window.y1);
    ASSERT_LE(y, Window.y2);
    for (int x = x1; x <= x2; ++x) Grid[y * Size + x] = 1;
}

// Puts RecordSpan in the place of the span driver and pretends a screen of 200 × 200, so fills can
// be examined without a graphics mode. The driver table, the window and the screen limits are
// globals and are put back after each test.
class RecordedFill : public ::testing::Test {
protected:
    void SetUp() override {
        saved = Drivers;
        savedWindow = Window;
        savedMaxX = MaxX, savedMaxY = MaxY;
        MaxX = MaxY = Size - 1;
        Drivers.Span = RecordSpan;
        // With this flag set FillPolygon may write straight into video memory and pass the span
        // driver by; at 0 its spans go through RecordSpan.
        Drivers.direct = 0;
        UseWindow(0, 0, Size - 1, Size - 1);
    }
    void TearDown() override {
        Drivers = saved;
        Window = savedWindow;
        MaxX = savedMaxX, MaxY = savedMaxY;
        // Tests that limit the heap may leave early on a failed ASSERT; lifting the limit here
        // keeps it from reaching the next test.
        SetHeapLimit(SIZE_MAX);
    }
    // Sets the clipping and wipes all that was recorded. A test that fills twice has to call it in
    // between, or the second picture is added to the first.
    static void UseWindow(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
        Window = {x1, y1, x2, y2, 1};
        std::fill(Grid.begin(), Grid.end(), 0);
        SpanCalls = 0;
        Spans.clear();
    }
    // The points are x, y pairs in one list, so the count passed on is half its length.
    static void Fill(const std::vector<int16_t>& points) {
        FillPolygon(static_cast<uint16_t>(points.size() / 2), points.data());
    }
    // The covered x of line y as "x1..x2 x3..x4"; "" when the line is empty.
    static std::string Line(int y) {
        std::string s;
        for (int x = 0; x < Size; ++x) {
            // A run starts at a covered pixel whose left neighbour is not covered; others are
            // skipped, so each run is listed once. Covered x of 0 to 5 and 15 to 20 give "0..5
            // 15..20".
            if (!Grid[y * Size + x] || (x > 0 && Grid[y * Size + x - 1])) continue;
            int end = x;
            while (end + 1 < Size && Grid[y * Size + end + 1]) ++end;
            s += (s.empty() ? "" : " ") + std::to_string(x) + ".." + std::to_string(end);
        }
        return s;
    }
    static int Covered() {
        int n = 0;
        for (uint8_t v : Grid) n += v;
        return n;
    }
    DriverTable saved;
    ClipWindow savedWindow;
    int16_t savedMaxX, savedMaxY;
};

// As an x this value ends a contour instead of giving a point; the point after it starts the next
// contour, and the y beside it plays no part in the shape.
constexpr int16_t Sep = -32768;

// The fill rule step by step, as plainly as it can be written: every edge is
// looked at on every line, the crossings are bubble-sorted. Returns the spans.
std::vector<std::array<int, 3>> ReferenceFill(const std::vector<int16_t>& p) {
    // `x` and `y` are a walker that moves from the top end to the bottom end as the lines are
    // scanned, keeping its place and `err` from one line to the next. `counter` tells it when a
    // flat edge has reached its end.
    struct Edge {
        int xTop, yTop, xBottom, yBottom, x, y, dx, dy, err, xStep, counter;
    };
    std::vector<Edge> edges;
    // Edges are turned to run downwards, so a polygon gives the same edges whichever way round it
    // is listed. A horizontal edge has no upper end and keeps its direction. `err` starts at half
    // the longer side, so (0, 0) to (10, 5) starts with 5.
    auto add = [&](int x0, int y0, int x1, int y1) {
        if (y1 < y0) std::swap(x0, x1), std::swap(y0, y1);
        Edge e{x0, y0, x1, y1, x0, y0, std::abs(x1 - x0), y1 - y0, 0, x0 < x1 ? 1 : -1, x0};
        e.err = std::max(e.dx, e.dy) / 2;
        edges.push_back(e);
    };
    const int n = static_cast<int>(p.size() / 2);
    // The range starts inside out, from the window's last line to its first, and the points widen
    // it; separators are passed over because their y is no line of the polygon. For a shape below
    // the window it shrinks to the last window line, where no edge is active.
    int minY = Window.y2, maxY = Window.y1;
    for (int i = 0; i < n; ++i)
        if (p[2 * i] != Sep)
            minY = std::min<int>(minY, p[2 * i + 1]), maxY = std::max<int>(maxY, p[2 * i + 1]);
    auto same = [&](int a, int b) { return p[2 * a] == p[2 * b] && p[2 * a + 1] == p[2 * b + 1]; };
    int start = 0;
    for (int i = 1; i < n; ++i) {
        // Repeated points would give edges of no length, so they are dropped before they can add
        // crossings.
        if (same(i, i - 1)) continue;
        // The finished contour is closed back to its first point unless it ended there already.
        // `start = ++i` steps onto the point after the separator, and the loop's own step then
        // goes to the second point, so no edge joins the two contours.
        if (p[2 * i] == Sep) {
            if (!same(i - 1, start))
                add(p[2 * i - 2], p[2 * i - 1], p[2 * start], p[2 * start + 1]);
            start = ++i;
            continue;
        }
        add(p[2 * i - 2], p[2 * i - 1], p[2 * i], p[2 * i + 1]);
        // A horizontal edge goes in a second time, so that it makes a pair of crossings by itself
        // and the other edges on its line still pair up among themselves. The closing edges are
        // added once, whatever their slope.
        if (p[2 * i + 1] == p[2 * i - 1]) add(p[2 * i - 2], p[2 * i - 1], p[2 * i], p[2 * i + 1]);
    }
    if (!same(n - 1, start)) add(p[2 * n - 2], p[2 * n - 1], p[2 * start], p[2 * start + 1]);
    // Only the end is cut to the window. The scan still begins at the highest point, even far
    // above the window, because each edge must be stepped line by line to arrive at the right x.
    maxY = std::min<int>(maxY, Window.y2);
    std::vector<std::array<int, 3>> spans;
    for (int y = minY; y <= maxY; ++y) {
        std::vector<std::pair<int, int>> c;
        for (Edge& e : edges) {
            // An edge holds its top line but not its bottom one, so a corner where one edge ends
            // and the next begins counts once. The last scan line has no line after it, so edges
            // that end there are taken too, and a horizontal edge counts on its own line.
            const bool active = (e.yTop <= y && y < e.yBottom) ||
                                (y == maxY && e.yBottom == maxY) ||
                                (e.yTop == e.yBottom && e.yTop == y);
            if (!active) continue;
            const int first = e.x;
            int last = first;
            do {
                if (e.err < e.dx) e.err += e.dy, e.x += e.xStep;
                if (e.err >= e.dx) e.err -= e.dx, e.y += 1;
                if (e.y == y) last = e.x;
                e.counter += e.xStep;
            } while (e.y <= y && e.counter != e.xBottom);
            // A flat edge covers several pixels on one line, so a crossing is a range; the smaller
            // x comes first for edges leaning either way.
            c.push_back({std::min(first, last), std::max(first, last)});
        }
        // Lines above the window are dropped only here, after the walkers have been moved.
        if (y < Window.y1) continue;
        for (size_t i = 0; i < c.size(); ++i)
            for (size_t j = 0; j + 1 < c.size(); ++j)
                if (c[j].first > c[j + 1].first) std::swap(c[j], c[j + 1]);
        // Crossings are taken in twos, from the left end of the first to the right end of the
        // second, so the pixels of both edges belong to the fill. Clipping comes last, and a span
        // that ends up empty is not listed.
        for (size_t i = 0; i + 1 < c.size(); i += 2) {
            const int x1 = std::max<int>(c[i].first, Window.x1),
                      x2 = std::min<int>(c[i + 1].second, Window.x2);
            if (x1 <= x2) spans.push_back({y, x1, x2});
        }
    }
    return spans;
}

}  // namespace

TEST_F(RecordedFill, RectangleCoversItsBoundary) {
    Fill({0, 0, 10, 0, 10, 5, 0, 5});
    for (int y = 0; y <= 5; ++y) EXPECT_EQ(Line(y), "0..10") << "line " << y;
    EXPECT_EQ(Line(6), "");
    // Both ends count in each direction: 11 columns by 6 lines make 66 pixels.
    EXPECT_EQ(Covered(), 66);
}

TEST_F(RecordedFill, TriangleEndsInItsApex) {
    Fill({0, 0, 10, 0, 5, 10});
    EXPECT_EQ(Line(0), "0..10");
    EXPECT_EQ(Line(10), "5..5");
    EXPECT_EQ(Line(11), "");
    for (int y = 1; y < 10; ++y) {
        // one run per line, narrowing towards the apex and holding the edges' pixels
        const std::string line = Line(y);
        EXPECT_EQ(line.find(' '), std::string::npos) << "line " << y << ": " << line;
    }
    EXPECT_EQ(Line(5), "2..8");
}

TEST_F(RecordedFill, SeparatorCutsAHoleIntoAFrame) {
    Fill({0, 0, 20, 0, 20, 20, 0, 20, Sep, 0, 5, 5, 15, 5, 15, 15, 5, 15});
    for (int y = 0; y <= 5; ++y) EXPECT_EQ(Line(y), "0..20") << "line " << y;
    for (int y = 6; y <= 14; ++y) EXPECT_EQ(Line(y), "0..5 15..20") << "line " << y;
    for (int y = 15; y <= 20; ++y) EXPECT_EQ(Line(y), "0..20") << "line " << y;
}

TEST_F(RecordedFill, RepeatedPointsAreIgnored) {
    Fill({3, 4, 40, 9, 25, 50});
    const std::vector<uint8_t> plain = Grid;
    UseWindow(0, 0, Size - 1, Size - 1);
    // Points repeated at the start and in the middle must add no edges, and neither must the last
    // point, which closes the contour by hand on its first one.
    Fill({3, 4, 3, 4, 40, 9, 40, 9, 40, 9, 25, 50, 3, 4});
    EXPECT_EQ(Grid, plain);
}

TEST_F(RecordedFill, NothingToFill) {
    struct Case {
        const char* what;
        std::vector<int16_t> points;
    };
    const Case cases[] = {
        {"all points equal", {7, 7, 7, 7, 7, 7, 7, 7}},
        {"a single point", {7, 7}},
        {"above the window", {10, -40, 60, -30, 20, -1}},
        {"below the window", {10, 200, 60, 230, 20, 201}},
        {"left of the window", {-50, 10, -5, 10, -20, 40}},
    };
    for (const Case& c : cases) {
        UseWindow(0, 0, Size - 1, Size - 1);
        Fill(c.points);
        EXPECT_EQ(Covered(), 0) << c.what;
        // Not only must no pixel be covered, the driver must not be called at all, since an empty
        // or outside span would be an error for it.
        EXPECT_EQ(SpanCalls, 0) << c.what;
    }
}

TEST_F(RecordedFill, WindowCutsWithoutMovingTheEdges) {
    const std::vector<int16_t> shape = {30, -20, 150, 40, 90, 120, 5, 70};
    Fill(shape);
    const std::vector<uint8_t> whole = Grid;
    // The tops lie on and just below the first screen line, within the shape, and on its last two
    // lines, 119 and 120. For each of them the part inside the window must match the uncut
    // picture, although the shape starts at line -20 and its edges enter the window part way.
    for (const int top : {0, 1, 35, 119, 120}) {
        UseWindow(20, static_cast<int16_t>(top), 100, Size - 1);
        Fill(shape);
        for (int y = 0; y < Size; ++y)
            for (int x = 0; x < Size; ++x) {
                const bool inside = y >= top && x >= 20 && x <= 100;
                ASSERT_EQ(Grid[y * Size + x], inside ? whole[y * Size + x] : 0)
                    << "window top " << top << " at " << x << ", " << y;
            }
    }
    UseWindow(0, 0, Size - 1, 30);
    Fill(shape);
    for (int y = 0; y <= 30; ++y) EXPECT_EQ(Line(y).empty(), false);
    EXPECT_EQ(Line(31), "");
}

// Rounding 1000 points to whole pixels gives many repeated points and short horizontal edges, none
// of which may split a line into two runs. The radii 80 and 60 round (100, 100) set the limits: x
// 20 to 180, y 40 to 160.
TEST_F(RecordedFill, ConvexPolygonOfManyPointsIsOneRunPerLine) {
    std::vector<int16_t> points;
    for (int i = 0; i < 1000; ++i) {
        const double a = 2 * M_PI * i / 1000;
        points.push_back(static_cast<int16_t>(std::lround(100 + 80 * std::cos(a))));
        points.push_back(static_cast<int16_t>(std::lround(100 + 60 * std::sin(a))));
    }
    Fill(points);
    for (int y = 40; y <= 160; ++y) EXPECT_EQ(Line(y).find(' '), std::string::npos) << "line " << y;
    EXPECT_EQ(Line(100), "20..180");
    EXPECT_EQ(Line(39), "");
    EXPECT_EQ(Line(161), "");
}

TEST_F(RecordedFill, CombWithManyTeeth) {
    // a bar over lines 0..10 and 24 teeth of 4 pixels hanging to line 20
    constexpr int Teeth = 24;
    // Tooth i covers x 8i to 8i + 3, so the last of the 24 ends at 8 * 23 + 3 = 187.
    const int16_t right = 8 * (Teeth - 1) + 3;
    std::vector<int16_t> p = {0, 0, right, 0};
    for (int i = Teeth - 1; i >= 0; --i) {
        p.insert(p.end(), {static_cast<int16_t>(8 * i + 3), 20, static_cast<int16_t>(8 * i), 20});
        if (i > 0)
            p.insert(p.end(),
                     {static_cast<int16_t>(8 * i), 10, static_cast<int16_t>(8 * i - 5), 10});
    }
    Fill(p);
    std::string teeth;
    for (int i = 0; i < Teeth; ++i)
        teeth += (i ? " " : "") + std::to_string(8 * i) + ".." + std::to_string(8 * i + 3);
    for (int y = 0; y <= 10; ++y) EXPECT_EQ(Line(y), "0.." + std::to_string(right)) << "line " << y;
    for (int y = 11; y <= 20; ++y) EXPECT_EQ(Line(y), teeth) << "line " << y;
}

// A long flat edge opposite a zigzag of corners a few rows apart: the edge is
// walked in short bands, then stepped where the zigzag ends, its quotient
// worked out on the way.
TEST_F(RecordedFill, LongFlatEdgeAcrossShortBandsMatchesTheStepByStepRule) {
    const int widths[] = {10, 20, 37, 60, 150, 190};
    for (const int width : widths)
        for (const int rows : {2, 3, 4})
            for (const bool leftward : {false, true}) {
                // the long edge from (0, 0) to (width, 40), the zigzag back up to line 12
                std::vector<int16_t> p = {0, 0, static_cast<int16_t>(width), 40};
                // The corners climb in steps of `rows` lines and swing between width - 3 and width
                // - 5, so a side ends and another begins every few lines while the long edge runs
                // on.
                for (int y = 40 - rows, k = 0; y >= 12; y -= rows, ++k)
                    p.insert(p.end(), {static_cast<int16_t>(width - 3 - 2 * (k % 2)),
                                       static_cast<int16_t>(y)});
                // Mirroring x to 199 - x makes the long edge lean the other way, so steps to the
                // left are tested with the same shapes.
                if (leftward)
                    for (size_t i = 0; i < p.size(); i += 2)
                        p[i] = static_cast<int16_t>(Size - 1 - p[i]);
                for (const int16_t top : {0, 5, 20}) {
                    UseWindow(0, top, Size - 1, Size - 1);
                    const auto expected = ReferenceFill(p);
                    Fill(p);
                    ASSERT_EQ(Spans, expected) << "width " << width << ", rows " << rows
                                               << (leftward ? ", leftward" : "") << ", top " << top;
                }
            }
}

// Each edge's line worked out in one go must step as the rule does, step by
// step: a flat edge's first line (err from dx div 2, up to many times dy),
// steep and flat lines after it, and the bottom row when it is the last scan
// line -- a walker that reaches xEnd there, and one that is there already
// (dx div 2 < dy <= dx) -- both ways, as an edge of a pair of edges (a
// triangle) and among more edges on a line.
TEST_F(RecordedFill, EdgeSlopesMatchTheStepByStepRule) {
    const std::array<int, 2> slopes[] = {{0, 5},  {1, 5},  {3, 5},  {5, 5},  {6, 5},  {9, 5},
                                         {10, 5}, {11, 5}, {17, 3}, {40, 3}, {7, 1},  {2, 1},
                                         {1, 1},  {60, 7}, {13, 9}, {4, 30}, {29, 30}};
    for (const auto& [dx, dy] : slopes)
        for (const int sign : {1, -1})
            for (const int cut : {-1, 0, 1}) {  // the window's last line: above, on, below y1
                // Shapes are given relative to x 100, and `sign` turns them over, so each slope is
                // walked to the right and to the left.
                const auto x = [&](int v) { return static_cast<int16_t>(100 + sign * v); };
                const int16_t y0 = 40, y1 = static_cast<int16_t>(40 + dy);
                // The window ends one line above the edge's lower end, on it, or far below at 199.
                // The middle case makes the edge's bottom line the last scan line, where edges
                // that end are drawn as well.
                const int16_t bottom = cut > 0 ? Size - 1 : static_cast<int16_t>(y1 + cut);
                const std::vector<std::vector<int16_t>> shapes = {
                    {x(0), y0, x(dx), y1, x(-3), y1},          // pair, flat bottom
                    {x(0), y0, x(dx), y1, x(-20), y0},         // pair, flat top
                    {x(0), y0, x(dx), y1, x(2 * dx), y0},      // two such edges meet
                    {x(0), y0, x(dx), y1, x(2 * dx + 1), y0},  // ... one a step longer
                    {x(0), y0, x(dx), y1, x(dx - 4), static_cast<int16_t>(y1 + 9)},  // a corner
                    {x(0), y0, x(dx), y1, x(dx + 3), y0, x(dx + 8), y1, x(-9),
                     static_cast<int16_t>(y1 + 1)},  // more edges on a line
                };
                for (const auto& shape : shapes) {
                    UseWindow(0, 0, Size - 1, bottom);
                    const auto expected = ReferenceFill(shape);
                    Fill(shape);
                    ASSERT_EQ(Spans, expected) << "dx " << dx << ", dy " << dy << ", sign " << sign
                                               << ", window bottom " << Window.y2;
                }
            }
}

TEST_F(RecordedFill, MatchesTheStepByStepRuleOnRandomPolygons) {
    std::mt19937 random(3);
    auto coordinate = [&](int spread) {
        return static_cast<int16_t>(100 + int(random() % (2 * spread + 1)) - spread);
    };
    for (int round = 0; round < 3000; ++round) {
        const int spread = round % 3 == 0   ? 130
                           : round % 3 == 1 ? 40
                                            : 6;  // past the window, inside, tiny
        std::vector<int16_t> p;
        const int count = 3 + int(random() % 9);
        for (int i = 0; i < count; ++i) {
            // A separator needs at least two points before it in the list and two turns after it,
            // and never follows another separator, so a contour is never left empty.
            if (i > 1 && i + 2 < count && p[p.size() - 2] != Sep && random() % 6 == 0) {
                p.insert(p.end(), {Sep, 0});  // a new contour
                continue;
            }
            int16_t x = coordinate(spread), y = coordinate(spread);
            if (!p.empty() && random() % 4 == 0) y = p.back();  // horizontal edges
            if (!p.empty() && p[p.size() - 2] != Sep && random() % 8 == 0)
                x = p[p.size() - 2], y = p.back();  // repeats
            p.insert(p.end(), {x, y});
        }
        if (p[p.size() - 2] == Sep) p.insert(p.end(), {coordinate(spread), coordinate(spread)});
        UseWindow(static_cast<int16_t>(round % 5 * 7), static_cast<int16_t>(round % 7 * 5), 180,
                  190);
        const auto expected = ReferenceFill(p);
        Fill(p);
        std::string points;
        for (size_t i = 0; i < p.size(); i += 2)
            points += " (" + std::to_string(p[i]) + ", " + std::to_string(p[i + 1]) + ")";
        // The first mismatch ends the test and prints its points, which can be copied into a case
        // of their own; the fixed seed makes the round repeatable.
        ASSERT_EQ(Spans, expected) << "round " << round << ", points" << points;
    }
}

namespace {

// Triangles of a few rows, as drawn for a fine mesh, relative to a corner
// point: each kind of row and edge the small-triangle paths tell apart.
struct SmallTriangle {
    const char* what;
    std::array<int16_t, 6> points;
};
const SmallTriangle SmallTriangles[] = {
    {"three rows", {0, 0, 2, 1, 1, 2}},
    {"three rows, steep", {1, 0, 0, 1, 2, 2}},
    {"three rows, flat", {0, 0, 5, 1, 2, 2}},
    {"middle corner last", {0, 0, 1, 2, 4, 1}},
    {"flat top, two rows", {0, 0, 3, 0, 1, 1}},
    {"flat bottom, two rows", {1, 0, 3, 1, 0, 1}},
    {"flat top, closing edge horizontal", {0, 0, 4, 1, 2, 0}},
    {"flat bottom, closing edge horizontal", {0, 1, 2, 0, 4, 1}},
    {"flat top, one pixel wide", {0, 0, 1, 0, 0, 2}},
    {"flat bottom, pointing left", {3, 0, 0, 2, 1, 2}},
    {"right angle", {0, 0, 0, 1, 1, 0}},
    {"single-pixel rows", {0, 0, 1, 1, 0, 2}},
    {"one row", {0, 0, 3, 0, 5, 0}},
    {"one pixel", {0, 0, 0, 0, 0, 0}},
    {"collinear", {0, 0, 4, 2, 2, 1}},
    {"collinear, steep", {0, 0, 1, 3, 2, 6}},
    {"repeated point", {0, 0, 0, 0, 3, 2}},
    {"repeated point on one row", {0, 0, 3, 0, 3, 0}},
    {"band of four lines", {2, 0, 0, 4, 5, 3}},
    {"bands of three and four lines", {0, 0, 6, 3, 1, 7}},
    {"seven rows", {3, 0, 0, 3, 5, 7}},
    {"eight rows", {3, 0, 0, 4, 6, 8}},
    {"flat top, five rows", {0, 0, 4, 0, 2, 5}},
    {"flat edges both ways", {0, 0, 9, 1, 4, 3}},
};

}  // namespace

// A triangle (three points) takes its own path; the same triangle with its last
// point repeated takes the general one (the repeat is passed over). Both must
// draw the same spans -- and so the same pixels -- as the rule step by step.
class TriangleFill : public RecordedFill {
protected:
    struct Drawn {
        std::vector<std::array<int, 3>> spans;
        std::vector<uint8_t> pixels;
    };
    // UseWindow clears the recordings first, and the result holds copies, so drawing a second time
    // does not change what the first returned.
    static Drawn Draw(const std::vector<int16_t>& points, const ClipWindow& w) {
        UseWindow(w.x1, w.y1, w.x2, w.y2);
        Fill(points);
        return {Spans, Grid};
    }
    // Three pictures of one triangle are held against each other: from the three-point path, from
    // the general path and from ReferenceFill. The span lists must agree in order as well as in
    // extent. The ASSERTs leave this function only, so a caller in a loop goes on unless it asks
    // HasFailure.
    static void ExpectAlike(const std::array<int16_t, 6>& t, const ClipWindow& w,
                            const std::string& what) {
        const std::vector<int16_t> triangle(t.begin(), t.end());
        std::vector<int16_t> repeated = triangle;
        repeated.insert(repeated.end(), {t[4], t[5]});
        // The fourth point repeats the third and adds no edge, but the count of 4 is enough to
        // send the same shape down the general path.
        const Drawn fast = Draw(triangle, w), general = Draw(repeated, w);
        UseWindow(w.x1, w.y1, w.x2, w.y2);
        const std::string where =
            what + ": (" + std::to_string(t[0]) + ", " + std::to_string(t[1]) + ") (" +
            std::to_string(t[2]) + ", " + std::to_string(t[3]) + ") (" + std::to_string(t[4]) +
            ", " + std::to_string(t[5]) + ") in " + std::to_string(w.x1) + ", " +
            std::to_string(w.y1) + " .. " + std::to_string(w.x2) + ", " + std::to_string(w.y2);
        ASSERT_EQ(fast.spans, general.spans) << where;
        ASSERT_EQ(fast.spans, ReferenceFill(triangle)) << where;
        ASSERT_TRUE(fast.pixels == general.pixels) << where;
    }
};

TEST_F(TriangleFill, TableOfEdgeCasesMatchesTheGeneralPath) {
    // Each case is filled in both windows. The names that speak of sides, top and bottom refer to
    // the inner one, whose limits are x 20 to 170 and y 30 to 160.
    const ClipWindow whole{0, 0, Size - 1, Size - 1, 1}, inner{20, 30, 170, 160, 1};
    struct Case {
        const char* what;
        std::array<int16_t, 6> points;
    };
    const Case cases[] = {
        {"horizontal top edge", {0, 0, 10, 0, 5, 10}},
        {"horizontal bottom edge", {5, 0, 10, 10, 0, 10}},
        {"horizontal closing edge", {0, 10, 5, 0, 10, 10}},
        {"single-pixel rows", {50, 50, 51, 51, 50, 52}},
        {"one pixel high steps", {50, 50, 90, 51, 10, 52}},
        {"vertical edge", {40, 20, 40, 90, 80, 60}},
        {"flat and steep", {10, 10, 190, 20, 15, 180}},
        {"two steep edges, then a flat one", {50, 10, 60, 150, 45, 140}},
        {"two flat edges, then a steep one", {10, 50, 190, 60, 100, 55}},
        {"steep edges leaning the same way", {20, 10, 70, 150, 40, 120}},
        {"flat edges leaning the same way", {10, 10, 190, 40, 100, 20}},
        {"clockwise", {30, 30, 30, 120, 120, 120 - 1}},
        {"counter-clockwise", {30, 30, 120, 119, 30, 120}},
        {"collinear", {10, 10, 60, 35, 110, 60}},
        {"collinear, middle last", {10, 10, 110, 60, 60, 35}},
        {"corner on the left side", {20, 40, 100, 50, 60, 150}},
        {"cut by the left side", {-40, 40, 100, 50, 60, 150}},
        {"cut by the right side", {100, 40, 260, 80, 60, 150}},
        {"corner on the right side", {100, 40, 170, 80, 60, 150}},
        {"cut by the top", {60, -50, 150, 100, 30, 120}},
        {"corner on the top", {60, 30, 150, 100, 30, 120}},
        {"middle corner above the top", {60, -50, 150, 10, 30, 120}},
        {"cut by the bottom", {60, 40, 150, 100, 30, 260}},
        {"bottom corner on the bottom", {60, 40, 150, 100, 30, 160}},
        {"middle corner on the bottom", {60, 40, 150, 160, 30, 250}},
        {"middle corner below the bottom", {60, 40, 150, 170, 30, 250}},
        {"top corner on the bottom", {60, 160, 150, 170, 30, 250}},
        {"above the window", {60, -90, 150, -40, 30, 29}},
        {"ends on the top", {60, -90, 150, -40, 30, 30}},
        {"below the window", {60, 161, 150, 170, 30, 250}},
        {"left of the window", {-60, 40, 19, 100, 0, 150}},
        {"right of the window", {171, 40, 250, 100, 190, 150}},
        {"around the window", {-1000, -1000, 3000, 100, -1000, 3000}},
        {"far rows", {90, -30000, 100, 30000, 110, 100}},
    };
    for (const Case& c : cases) {
        ExpectAlike(c.points, whole, c.what);
        ExpectAlike(c.points, inner, c.what);
    }
}

// Each small triangle inside the window, cut by each of its sides and at each
// corner, with its corner points on and next to the window's edges.
TEST_F(TriangleFill, SmallTrianglesAtTheWindowSidesMatchTheGeneralPath) {
    const ClipWindow inner{20, 30, 170, 160, 1};
    // These are positions for the triangle's origin, chosen around the limits of the inner window:
    // just outside, on and just inside a side, near its corners, and a few at the limits of the
    // whole screen.
    const std::array<int, 2> places[] = {
        {90, 90},  {17, 90},  {19, 90},  {20, 90},   {168, 90}, {170, 90}, {90, 27},
        {90, 29},  {90, 30},  {90, 157}, {90, 159},  {90, 160}, {17, 27},  {168, 158},
        {19, 159}, {169, 29}, {-3, -2},  {197, 196}, {90, 161}, {90, 20},  {10, 90},
    };
    for (const SmallTriangle& t : SmallTriangles)
        for (const auto& at : places)
            for (const bool mirrored : {false, true}) {
                std::array<int16_t, 6> p;
                for (int i = 0; i < 3; ++i) {
                    // Turning the sign of x swaps the left and right sides, so each kind of edge
                    // is also met on the other side of the triangle.
                    const int x = mirrored ? -t.points[2 * i] : t.points[2 * i];
                    p[2 * i] = static_cast<int16_t>(at[0] + x);
                    p[2 * i + 1] = static_cast<int16_t>(at[1] + t.points[2 * i + 1]);
                }
                ExpectAlike(p, inner, std::string(t.what) + (mirrored ? ", mirrored" : ""));
                ExpectAlike(p, {0, 0, Size - 1, Size - 1, 1}, t.what);
                // Thousands of cases follow here, so the test stops at the first that fails
                // instead of repeating the message.
                if (HasFailure()) return;
            }
}

TEST_F(TriangleFill, RandomTrianglesMatchTheGeneralPath) {
    std::mt19937 random(16);
    for (int round = 0; round < 20000; ++round) {
        // The four spreads take turns: 150 reaches well past the window, 3 gives triangles of at
        // most seven rows.
        const int spread = round % 4 == 0 ? 150 : round % 4 == 1 ? 60 : round % 4 == 2 ? 12 : 3;
        const int cx = int(random() % 200), cy = int(random() % 200);
        std::array<int16_t, 6> t;
        for (int i = 0; i < 3; ++i) {
            t[2 * i] = static_cast<int16_t>(cx + int(random() % (2 * spread + 1)) - spread);
            t[2 * i + 1] = static_cast<int16_t>(cy + int(random() % (2 * spread + 1)) - spread);
        }
        const int16_t x1 = static_cast<int16_t>(random() % 60),
                      y1 = static_cast<int16_t>(random() % 60);
        // The window is 61 to 140 pixels in each direction and ends at 59 + 60 + 79 = 198 at most,
        // so its spans always fit into Grid.
        const ClipWindow w{x1, y1, static_cast<int16_t>(x1 + 60 + random() % 80),
                           static_cast<int16_t>(y1 + 60 + random() % 80), 1};
        ExpectAlike(t, w, "round " + std::to_string(round));
    }
}

TEST_F(TriangleFill, LowMemoryFillsTheFirstPointsOnly) {
    const std::vector<int16_t> triangle = {10, 10, 150, 40, 60, 170};
    // prefixes[0] is the empty picture. One point fills nothing, so prefixes[1] is empty too, and
    // the search below finds 0 for either.
    std::vector<std::vector<uint8_t>> prefixes;  // what the first k points fill
    for (size_t k = 0; k <= 3; ++k) {
        UseWindow(0, 0, Size - 1, Size - 1);
        if (k > 0) Fill(std::vector<int16_t>(triangle.begin(), triangle.begin() + 2 * k));
        prefixes.push_back(Grid);
    }
    size_t previous = 0;
    for (size_t room = 0; room <= 2048; room += 8) {
        UseWindow(0, 0, Size - 1, Size - 1);
        // The limit counts from what is in use now, so `room` is exactly what the fill may still
        // take. It is lifted straight after the fill because the comparisons use memory too.
        SetHeapLimit(HeapInUse() + room);
        Fill(triangle);
        SetHeapLimit(SIZE_MAX);
        size_t k = 0;
        while (k <= 3 && prefixes[k] != Grid) ++k;
        ASSERT_LE(k, 3u) << room;
        // More memory may never lead to fewer points, and any picture that matches no prefix has
        // already failed above. At the end the whole triangle must have been reached.
        EXPECT_GE(k, previous) << room;
        previous = k;
    }
    EXPECT_EQ(previous, 3u);
}

TEST_F(RecordedFill, WithoutMemoryNothingIsDrawn) {
    // Eight bytes are too few for the work area, and the fill must then draw nothing at all. The
    // same call without a limit shows afterwards that the failed attempt left nothing broken.
    SetHeapLimit(HeapInUse() + 8);
    Fill({0, 0, 10, 0, 10, 5, 0, 5});
    EXPECT_EQ(Covered(), 0);
    SetHeapLimit(SIZE_MAX);
    const std::size_t before = HeapInUse();
    Fill({0, 0, 10, 0, 10, 5, 0, 5});
    EXPECT_EQ(HeapInUse(), before);  // the work area is returned
    EXPECT_EQ(Covered(), 66);
}

TEST_F(RecordedFill, LowMemoryFillsTheFirstPointsOnly) {
    const std::vector<int16_t> shape = {10, 10, 150, 12, 170, 90, 120, 160, 40, 170, 5, 80};
    // what the first k points fill, k = 0..6
    std::vector<std::vector<uint8_t>> prefixes;
    for (size_t k = 0; k <= 6; ++k) {
        UseWindow(0, 0, Size - 1, Size - 1);
        if (k > 0) Fill(std::vector<int16_t>(shape.begin(), shape.begin() + 2 * k));
        prefixes.push_back(Grid);
    }
    size_t previous = 0;
    // The limit grows in steps of 16 bytes up to 4096, so the fill passes from nothing to the six
    // points in full, and each stage between must be the fill of the first k points.
    for (size_t room = 0; room <= 4096; room += 16) {
        UseWindow(0, 0, Size - 1, Size - 1);
        SetHeapLimit(HeapInUse() + room);
        Fill(shape);
        SetHeapLimit(SIZE_MAX);
        size_t k = 0;
        while (k <= 6 && prefixes[k] != Grid) ++k;
        ASSERT_LE(k, 6u) << "with " << room << " bytes free the fill is no prefix of the points";
        EXPECT_GE(k, previous) << room;  // more memory, never fewer points
        previous = k;
    }
    EXPECT_EQ(previous, 6u);
}

TEST_F(RecordedFill, CircleIsRoundAndSymmetric) {
    FillEllipse(100, 100, 10, 10);
    EXPECT_EQ(Line(100), "90..110");
    EXPECT_EQ(Line(89), "");
    EXPECT_EQ(Line(111), "");
    EXPECT_FALSE(Line(90).empty());
    EXPECT_FALSE(Line(110).empty());
    for (int y = 0; y < Size; ++y)
        for (int x = 0; x < Size; ++x) {
            const int mx = 200 - x, my = 200 - y;
            if (mx < Size && my < Size) {
                ASSERT_EQ(Grid[y * Size + x], Grid[y * Size + mx]) << x << ", " << y;
                ASSERT_EQ(Grid[y * Size + x], Grid[my * Size + x]) << x << ", " << y;
            }
            ASSERT_EQ(Grid[y * Size + x], Grid[x * Size + y])
                << x << ", " << y;  // the diagonal too
        }
    // A radius of 10 covers 21 pixels across, as wide as a circle of radius 10.5, so the area is
    // compared with about 346 pixels and may miss it by 20.
    EXPECT_NEAR(Covered(), M_PI * 10.5 * 10.5, 20);
}

TEST_F(RecordedFill, TwoToOneEllipseIsTwiceAsWideAsHigh) {
    FillEllipse(100, 100, 20, 10);
    EXPECT_EQ(Line(100), "80..120");
    EXPECT_EQ(Line(89), "");
    EXPECT_EQ(Line(111), "");
    EXPECT_FALSE(Line(90).empty());
    for (int d = 0; d <= 10; ++d) {
        EXPECT_EQ(Line(100 - d), Line(100 + d)) << d;
        EXPECT_EQ(Line(100 + d).find(' '), std::string::npos) << d;
    }
    EXPECT_NEAR(Covered(), M_PI * 20.5 * 10.5, 30);
    // the tall one is the same turned a quarter
    const std::vector<uint8_t> wide = Grid;
    UseWindow(0, 0, Size - 1, Size - 1);
    FillEllipse(100, 100, 10, 20);
    // Turning by a quarter about the centre swaps x and y here, because the centre (100, 100) lies
    // on the diagonal.
    for (int y = 0; y < Size; ++y)
        for (int x = 0; x < Size; ++x)
            ASSERT_EQ(Grid[y * Size + x], wide[x * Size + y]) << x << ", " << y;
}

TEST_F(RecordedFill, ZeroRadiusGivesOneRowOrPixel) {
    FillEllipse(50, 60, 0, 0);
    EXPECT_EQ(Line(60), "50..50");
    EXPECT_EQ(Covered(), 1);
    UseWindow(0, 0, Size - 1, Size - 1);
    // A radius r covers 2r + 1 pixels, so 5 by 0 is one row of 11, and 0 by 3 below is one column
    // of 7.
    FillEllipse(50, 60, 5, 0);
    EXPECT_EQ(Line(60), "45..55");
    EXPECT_EQ(Covered(), 11);
    UseWindow(0, 0, Size - 1, Size - 1);
    FillEllipse(50, 60, 0, 3);
    for (int y = 57; y <= 63; ++y) EXPECT_EQ(Line(y), "50..50") << y;
    EXPECT_EQ(Covered(), 7);
}

TEST_F(RecordedFill, EllipseIsClippedToTheWindow) {
    UseWindow(95, 95, 150, 150);
    FillEllipse(100, 100, 10, 10);
    EXPECT_EQ(Line(100), "95..110");
    EXPECT_EQ(Line(94), "");
}

// Width 13 from (100, 100) by (12, 5): the offsets are exactly t = 2.5 and
// u = 6, and Round takes the tie to the even 2.
TEST_F(RecordedFill, ThickLineOffsetsRoundHalvesToEven) {
    // Builds the expected thick line by hand: the band as a polygon, then a disc of radius 6 at
    // each end. (12, 5) has length 13 and half the width is 6.5, so the sideways offsets are 6.5 *
    // 5 / 13 = 2.5 and 6.5 * 12 / 13 = 6.
    auto band = [](int16_t t) {
        UseWindow(0, 0, Size - 1, Size - 1);
        const int16_t u = 6;
        const std::vector<int16_t> corners = {
            static_cast<int16_t>(100 - t), 100 + u, static_cast<int16_t>(112 - t), 105 + u,
            static_cast<int16_t>(112 + t), 105 - u, static_cast<int16_t>(100 + t), 100 - u};
        Fill(corners);
        FillEllipse(100, 100, 6, 6);
        FillEllipse(112, 105, 6, 6);
        return Grid;
    };
    const std::vector<uint8_t> even = band(2), away = band(3);
    // The two roundings must give different pictures, or matching one of them would prove nothing.
    ASSERT_NE(even, away);
    UseWindow(0, 0, Size - 1, Size - 1);
    // The fixture does not restore the line width, so the test saves it and puts it back itself.
    const uint16_t savedWidth = LineWidth;
    SetLineWidth(0, 0, 13);
    MoveTo(100, 100);
    LineTo(112, 105);
    LineWidth = savedWidth;
    EXPECT_EQ(Grid, even);
}

TEST(FillPolygon, DrawsOnTheScreenInTheCurrentColour) {
    ASSERT_TRUE(SelectCardMode("et4000", 800, 600, 8));
    ASSERT_TRUE(EnterGraphicsMode(24));
    SetDrawColor(ColorYellow);
    const int16_t triangle[] = {100, 100, 700, 150, 300, 590};  // across several banks
    FillPolygon(3, triangle);
    const ScreenImage screen = Screen();
    // The points checked are two corners, one inside pixel and, in black, the pixels just left of
    // the top corner and just below the bottom one. Filling must also leave the current position
    // where it was.
    EXPECT_EQ(ScreenPixel(screen, 100, 100), ColorYellow);
    EXPECT_EQ(ScreenPixel(screen, 300, 590), ColorYellow);
    EXPECT_EQ(ScreenPixel(screen, 400, 300), ColorYellow);
    EXPECT_EQ(ScreenPixel(screen, 99, 100), ColorBlack);
    EXPECT_EQ(ScreenPixel(screen, 300, 591), ColorBlack);
    EXPECT_EQ(CurrentX, 0);
    EXPECT_EQ(CurrentY, 0);
    if (HasFailure()) SaveScreenFor("FillPolygon_DrawsOnTheScreen");
    LeaveGraphicsMode();
}

// ---- spans written straight into the write window ----
//
// In the packed modes FillPolygon writes its spans into the window itself
// instead of calling the span driver. The same polygons drawn through the
// installed driver (seen through a wrapper, with the table's `direct` flags
// cleared, FillPolygon takes the general path) and the step-by-step rule's
// spans drawn by the driver must leave the same bytes in the frame buffer.
namespace {

// Set anew for each test from the driver table of the mode just entered, and kept global because
// ThroughTheDriver is a plain function pointer without any state of its own.
void (*InstalledSpan)(int16_t, int16_t, int16_t) = nullptr;
uint8_t InstalledBytes = 0;  // its DriverBytes

void ThroughTheDriver(int16_t x1, int16_t x2, int16_t y) {
    InstalledSpan(x1, x2, y);
}

struct DirectMode {
    const char* card;
    int width, height, bits;
    uint8_t logicalBits;
};

struct Shape {
    std::vector<int16_t> points;
    ClipWindow window;
    Rgb colour;
    bool wholeRows;  // the pattern rows made whole before (a colour in use)
};

// Direct leaves the driver table as installed, General routes FillPolygon through the wrapper, and
// StepByStep does without FillPolygon and hands the spans of ReferenceFill to the driver.
enum class FillWay { Direct, General, StepByStep };

class DirectFill : public ::testing::TestWithParam<DirectMode> {
protected:
    // The driver table is read after the mode has been entered, so that it holds the entries for
    // this mode. TearDown writes them back before it leaves.
    void SetUp() override {
        const DirectMode& m = GetParam();
        ASSERT_TRUE(SelectCardMode(m.card, m.width, m.height, m.bits));
        ASSERT_TRUE(EnterGraphicsMode(m.logicalBits));
        InstalledSpan = Drivers.Span;
        InstalledBytes = Drivers.direct;
    }
    void TearDown() override {
        Drivers.Span = InstalledSpan;
        Drivers.direct = InstalledBytes;
        LeaveGraphicsMode();
    }
    static ClipWindow WholeScreen() { return {0, 0, MaxX, MaxY, 1}; }
    // The frame buffer's bytes (packed modes) or the screen's pixels.
    static std::vector<uint8_t> Picture() {
        // Below 8 bits a pixel is not a run of bytes of its own in memory, so the decoded screen
        // is compared. In the other modes all bytes of each line count, including any beyond the
        // last visible pixel, so a write past the right side shows up as well.
        if (PhysicalBits < 8) return Screen().rgb;
        const uint8_t* memory = VideoMemory();
        return {memory, memory + static_cast<size_t>(MaxY + 1) * CurrentMode.bytesPerLine};
    }
    // Starts from a screen filled with black, so the three ways begin alike, and then draws the
    // shapes over each other. The window and the colour are set for each shape, as ReferenceFill
    // and FillPolygon both read the global Window.
    static std::vector<uint8_t> Draw(const std::vector<Shape>& shapes, FillWay way) {
        SetDrawColor(ColorBlack);
        Window = WholeScreen();
        FillRectangle(0, 0, MaxX, MaxY);
        for (const Shape& s : shapes) {
            Window = s.window;
            SetDrawColor(s.colour);
            if (s.wholeRows) EnsurePatternRows();
            const auto count = static_cast<uint16_t>(s.points.size() / 2);
            if (way == FillWay::StepByStep) {
                // The reference lists a span as y, x1, x2, while the driver takes x1, x2, y.
                for (const auto& span : ReferenceFill(s.points))
                    InstalledSpan(static_cast<int16_t>(span[1]), static_cast<int16_t>(span[2]),
                                  static_cast<int16_t>(span[0]));
                continue;
            }
            // The span pointer and the flags change together for one fill and are put back at
            // once, so the next shape and the clearing of the next picture use the installed
            // driver.
            Drivers.Span = way == FillWay::General ? ThroughTheDriver : InstalledSpan;
            Drivers.direct = way == FillWay::General ? 0 : InstalledBytes;
            FillPolygon(count, s.points.data());
            Drivers.Span = InstalledSpan;
            Drivers.direct = InstalledBytes;
        }
        Window = WholeScreen();
        return Picture();
    }
    static void ExpectAlike(const std::vector<Shape>& shapes, const std::string& what) {
        const std::vector<uint8_t> direct = Draw(shapes, FillWay::Direct),
                                   general = Draw(shapes, FillWay::General),
                                   stepwise = Draw(shapes, FillWay::StepByStep);
        // The three pictures come from the same mode and have the same length, which mismatch with
        // three iterators needs. The position reported is an offset in Picture(); in the packed
        // modes, divided by bytesPerLine, it gives the line.
        const auto a = std::mismatch(direct.begin(), direct.end(), general.begin()).first;
        EXPECT_TRUE(a == direct.end())
            << what << ": general path differs at byte " << (a - direct.begin());
        const auto b = std::mismatch(direct.begin(), direct.end(), stepwise.begin()).first;
        EXPECT_TRUE(b == direct.end())
            << what << ": step-by-step rule differs at byte " << (b - direct.begin());
    }
};

std::vector<int16_t> Points(std::initializer_list<int> xy) {
    std::vector<int16_t> p;
    for (int v : xy) p.push_back(static_cast<int16_t>(v));
    return p;
}

TEST_P(DirectFill, TableOfEdgeCasesMatchesTheDriver) {
    const int w = MaxX, h = MaxY;
    // the first bank edge: its line and the first pixel at or past it
    const uint32_t line = CurrentMode.bytesPerLine;
    const uint32_t pixel = PhysicalBits >= 8 ? (PhysicalBits + 7) / 8 : 1;
    const int by = static_cast<int>(0x10000 / line);
    const int bx = static_cast<int>(0x10000 % line / pixel);
    const std::vector<std::vector<int16_t>> polygons = {
        Points({10, 10, 60, 10, 35, 40}),                          // horizontal top edge
        Points({35, 50, 60, 80, 10, 80}),                          // horizontal bottom edge
        Points({100, 100, 101, 101, 100, 102}),                    // single-pixel rows
        Points({120, 100, 160, 101, 80, 102}),                     // one-line steps
        Points({200, 20, 200, 90, 240, 60}),                       // vertical edge
        Points({300, 300, 302, 302, 304, 301}),                    // tiny
        Points({310, 300, 313, 301, 311, 304}),                    // tiny, steep
        Points({-40, 40, 100, 50, 60, 150}),                       // cut by the left side
        Points({w - 100, 40, w + 60, 80, w - 140, 150}),           // cut by the right side
        Points({160, -50, 250, 100, 130, 120}),                    // cut by the top
        Points({160, h - 90, 250, h - 10, 130, h + 60}),           // cut by the bottom
        Points({0, 0, 80, 30, 20, 90}),                            // corner on the top left
        Points({w, h, w - 80, h - 30, w - 20, h - 90}),            // corner on the bottom right
        Points({-1000, -1000, 3000, 100, -1000, 3000}),            // around the screen
        Points({50, 200, 250, 210, 240, 230, 150, 260, 60, 230}),  // convex
        Points({300, 150, 400, 250, 300, 350, 350, 250}),          // concave
        Points({400, 100, 500, 200, 600, 100, 600, 300, 500, 200, 400, 300}),  // self-touching
        Points({20, 300, 220, 300, 220, 450, 20, 450, Sep, 0, 70, 350, 170, 350, 170, 400, 70,
                400}),                                           // a hole
        Points({5, 150, w - 5, 160, w / 2, 190}),                // wider than the units
        Points({bx - 20, by - 3, bx + 20, by - 1, bx, by + 4}),  // across the bank edge
        Points({bx - 3, by - 1, bx + 2, by, bx - 1, by + 1}),    // tiny, at the edge
        Points({0, by - 2, w, by - 1, w / 2, by + 2}),           // whole lines at it
    };
    const ClipWindow windows[] = {
        WholeScreen(), {37, 41, static_cast<int16_t>(w - 53), static_cast<int16_t>(h - 29), 1}};
    const Rgb colours[] = {{200, 30, 90}, {17, 250, 4}, ColorWhite, {128, 128, 127}};
    std::vector<Shape> shapes;
    int n = 0;
    for (const ClipWindow& window : windows)
        for (const auto& p : polygons) {
            // every polygon alone, then all of them: later ones over earlier ones
            const Shape s{p, window, colours[n % 4], n % 3 == 2};
            ++n;
            ExpectAlike({s}, "polygon " + std::to_string(n));
            shapes.push_back(s);
        }
    ExpectAlike(shapes, "all polygons");
}

TEST_P(DirectFill, RandomPolygonsMatchTheDriver) {
    std::mt19937 random(20261225);
    // Both limits can be drawn, and `high` must not be below `low`, or the remainder would be
    // taken of zero or less.
    auto pick = [&](int low, int high) {
        return low + static_cast<int>(random() % (high - low + 1));
    };
    for (int batch = 0; batch < 30; ++batch) {
        std::vector<Shape> shapes;
        for (int k = 0; k < 40; ++k) {
            const int spread = std::array{2, 4, 12, 40, 300}[pick(0, 4)];
            const int cx = pick(-20, MaxX + 20), cy = pick(-20, MaxY + 20);
            // One shape in four has 4 to 8 corners; the rest are triangles, which take the path of
            // their own in FillPolygon.
            const int corners = pick(0, 3) == 0 ? pick(4, 8) : 3;
            Shape s;
            for (int i = 0; i < corners; ++i) {
                if (i > 1 && i + 2 < corners && s.points[s.points.size() - 2] != Sep &&
                    pick(0, 7) == 0) {
                    s.points.insert(s.points.end(), {Sep, 0});  // a new contour
                    continue;
                }
                int16_t x = static_cast<int16_t>(cx + pick(-spread, spread)),
                        y = static_cast<int16_t>(cy + pick(-spread, spread));
                if (!s.points.empty() && s.points[s.points.size() - 2] != Sep && pick(0, 4) == 0)
                    y = s.points.back();  // horizontal edges
                s.points.insert(s.points.end(), {x, y});
            }
            const int16_t x1 = static_cast<int16_t>(pick(0, MaxX / 3)),
                          y1 = static_cast<int16_t>(pick(0, MaxY / 3));
            // A third of the shapes get the whole screen. The other windows may shrink to a single
            // pixel, because the far corner is drawn from the near one upwards.
            s.window = pick(0, 2) == 0 ? WholeScreen()
                                       : ClipWindow{x1, y1, static_cast<int16_t>(pick(x1, MaxX)),
                                                    static_cast<int16_t>(pick(y1, MaxY)), 1};
            s.colour = {static_cast<uint8_t>(random()), static_cast<uint8_t>(random()),
                        static_cast<uint8_t>(random())};
            s.wholeRows = pick(0, 9) == 0;
            shapes.push_back(s);
        }
        ExpectAlike(shapes, "batch " + std::to_string(batch));
        // A batch holds 40 shapes, so after a failure the later batches are left out and the
        // message names the first bad one.
        if (HasFailure()) return;
    }
}

// The small triangles at the window's sides and corners, at a bank edge and
// in open space, each in a colour of its own: one after the other as a fine
// mesh draws them.
TEST_P(DirectFill, SmallTrianglesMatchTheDriver) {
    const uint32_t line = CurrentMode.bytesPerLine;
    const uint32_t pixel = PhysicalBits >= 8 ? (PhysicalBits + 7) / 8 : 1;
    const int by = static_cast<int>(0x10000 / line), bx = static_cast<int>(0x10000 % line / pixel);
    const ClipWindow inner{37, 41, static_cast<int16_t>(MaxX - 53), static_cast<int16_t>(MaxY - 29),
                           1};
    // The first place is open space. The next ones lie around the sides and two corners of the
    // inner window, then come three at the first bank edge and two at the corners of the screen.
    const std::array<int, 2> places[] = {
        {200, 200},
        {35, 200},
        {37, 200},
        {MaxX - 55, 200},
        {MaxX - 53, 200},
        {200, 39},
        {200, 41},
        {200, MaxY - 31},
        {200, MaxY - 29},
        {35, 39},
        {MaxX - 54, MaxY - 30},
        {bx - 2, by - 1},
        {bx, by - 3},
        {bx - 1, by},
        {-2, -1},
        {MaxX - 2, MaxY - 3},
    };
    for (const ClipWindow& window : {WholeScreen(), inner}) {
        std::vector<Shape> shapes;
        int n = 0;
        for (const SmallTriangle& t : SmallTriangles)
            for (const auto& at : places) {
                std::vector<int16_t> p;
                for (int i = 0; i < 3; ++i)
                    p.insert(p.end(), {static_cast<int16_t>(at[0] + t.points[2 * i]),
                                       static_cast<int16_t>(at[1] + t.points[2 * i + 1])});
                // The casts keep the low 8 bits, so the values wrap round; as 53 is odd, red
                // repeats only after 256 shapes and neighbours differ in colour, which shows where
                // one triangle covers another wrongly.
                const Rgb colour{static_cast<uint8_t>(n * 53), static_cast<uint8_t>(n * 29 + 7),
                                 static_cast<uint8_t>(n * 13)};
                shapes.push_back({p, window, colour, n % 7 == 0});
                ++n;
            }
        ExpectAlike(shapes,
                    "window " + std::to_string(window.x1) + "," + std::to_string(window.y1));
    }
}

// Triangles tall enough for the stepped chunks, each across or beside a bank
// edge, one after the other in different banks: inside the window's columns
// (fused) and cut by the window's sides or top (the other way).
TEST_P(DirectFill, ChunksAroundBankEdgesMatchTheDriver) {
    const uint32_t line = CurrentMode.bytesPerLine;
    const uint32_t pixel = PhysicalBits >= 8 ? (PhysicalBits + 7) / 8 : 1;
    // Counts the bank edges within the picture: 640 × 480 bytes are 307200, which gives 4. At
    // least 1 is kept for a picture that fits into one bank, because pick(1, banks) below needs a
    // range that is not empty.
    const int banks = std::max(1, static_cast<int>(line * (MaxY + 1) / 0x10000));
    std::vector<std::array<int, 6>> triangles;
    for (int bank = 1; bank <= banks; ++bank) {
        const int by = static_cast<int>(bank * 0x10000 / line);
        const int bx = static_cast<int>(bank * 0x10000 % line / pixel);
        for (const int dy : {-70, -40, -20, -5, -1, 0, 1, 4, 30})
            for (const int x : {bx - 30, bx - 2, bx, bx + 3, 40, MaxX - 60}) {
                // The triangles are 45 and 70 lines high and start 80 lines above the edge to 20
                // below it, so some end before it, many cross it and some begin after it.
                const int top = by + dy - 10;
                triangles.push_back({x, top, x + 25, top + 12, x + 6, top + 45});  // steep and flat
                triangles.push_back({x + 40, top, x - 15, top + 30, x + 2, top + 70});
            }
    }
    std::mt19937 random(20261226);
    auto pick = [&](int low, int high) {
        return low + static_cast<int>(random() % (high - low + 1));
    };
    for (int k = 0; k < 300; ++k) {
        const int by = static_cast<int>(pick(1, banks) * 0x10000 / line) + pick(-80, 10);
        const int x = pick(0, MaxX), h = pick(4, 90), w = pick(-60, 60);
        // The middle corner lies somewhere between the top and the bottom line, so the random
        // triangles have their sides change at any height, also right at the bank edge.
        triangles.push_back({x, by, x + w, by + pick(0, h), x + pick(-60, 60), by + h});
    }
    // After the whole screen come windows that cut on the right, on the left and at the top; the
    // last begins three lines above the first bank edge, so triangles there are cut just before
    // they change banks.
    const ClipWindow windows[] = {WholeScreen(),
                                  {0, 0, 300, MaxY, 1},
                                  {250, 0, MaxX, MaxY, 1},
                                  {0, static_cast<int16_t>(0x10000 / line - 3), MaxX, MaxY, 1}};
    for (const ClipWindow& window : windows) {
        std::vector<Shape> shapes;
        int n = 0;
        for (const auto& t : triangles) {
            const Rgb colour{static_cast<uint8_t>(n * 37), static_cast<uint8_t>(n * 11), 140};
            shapes.push_back(
                {Points({t[0], t[1], t[2], t[3], t[4], t[5]}), window, colour, n % 5 == 0});
            ++n;
        }
        ExpectAlike(shapes, "window " + std::to_string(window.x1) + "," +
                                std::to_string(window.y1) + "-" + std::to_string(window.x2));
    }
}

// The name carries the width here, because et4000 with 8 physical and 24 logical bits appears at
// 640 and at 800 and gtest refuses two tests of the same name.
INSTANTIATE_TEST_SUITE_P(
    Modes, DirectFill,
    ::testing::Values(DirectMode{"et4000", 640, 480, 8, 8}, DirectMode{"et4000", 640, 480, 8, 24},
                      DirectMode{"et4000", 800, 600, 8, 24}, DirectMode{"vesa", 800, 600, 24, 24},
                      DirectMode{"vesa", 800, 600, 16, 24},
                      DirectMode{"atiwonxl", 640, 480, 15, 24}, DirectMode{"vga", 640, 480, 4, 24}),
    [](const auto& info) {
        return std::string(info.param.card) + "_" + std::to_string(info.param.width) + "_" +
               std::to_string(info.param.bits) + "_" + std::to_string(info.param.logicalBits);
    });

}  // namespace
