// scene_walk_support.h -- the point sharing AddCorner stands for, by walking the window.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

#include "scene/scene_model.h"

// The walk the window stands for: from the window's oldest point to the end
// of the body's point list, the first point with equal coordinates.
struct WalkingWindow {
    std::vector<Point> points;
    size_t start = 0, count = 0;
    size_t Add(Point p) {
        for (size_t i = start; i < points.size(); ++i)
            if (points[i] == p) return i;
        points.push_back(p);
        if (count <= 256)
            ++count;
        else
            ++start;
        return points.size() - 1;
    }
};

// Every corner of the body refers to the point the walk would have found.
inline void ExpectSameAsTheWalk(const Body& b) {
    WalkingWindow walk;
    for (int32_t i = 0; i < b.CornerCount; ++i) {
        const Corner& c = CornerAt(b.Corners + i);
        const size_t expected = walk.Add(PointAt(c.Vertex).Local);
        ASSERT_EQ(c.Vertex - b.Points, expected) << "corner " << i;
    }
    EXPECT_EQ(static_cast<size_t>(b.PointCount), walk.points.size());
}
