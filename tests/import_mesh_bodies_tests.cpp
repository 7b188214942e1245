// GroupParts: one body per part up to 99, then by colour, then the smallest into their nearest
// body.
#include <gtest/gtest.h>

#include <vector>

#include "import/mesh_bodies.h"

namespace {

PartSummary Part(Rgb colour, uint32_t polygons, double x) {
    return {colour, polygons, {x, 0, 0}, {x + 1, 1, 1}};
}

Rgb Distinct(int i) {
    return {static_cast<uint8_t>(i), static_cast<uint8_t>(i >> 8), 7};
}

TEST(GroupParts, OneBodyPerPartUpTo99) {
    std::vector<PartSummary> parts;
    for (int i = 0; i < 99; ++i) parts.push_back(Part({1, 2, 3}, i, i));  // one colour
    const std::vector<MeshBody> bodies = GroupParts(parts);
    ASSERT_EQ(bodies.size(), 99u);
    for (uint32_t i = 0; i < 99; ++i) {
        EXPECT_EQ(bodies[i].parts, std::vector<uint32_t>{i});
        EXPECT_EQ(bodies[i].PolygonCount, i);
    }
}

TEST(GroupParts, ByColourInTheOrderOfTheirFirstParts) {
    const Rgb colours[3] = {{9, 0, 0}, {0, 9, 0}, {0, 0, 9}};
    std::vector<PartSummary> parts;
    for (int i = 0; i < 150; ++i) parts.push_back(Part(colours[(i / 2) % 3], 1 + i % 2, i));
    const std::vector<MeshBody> bodies = GroupParts(parts);
    ASSERT_EQ(bodies.size(), 3u);
    for (int b = 0; b < 3; ++b) {
        EXPECT_EQ(bodies[b].Colour, colours[b]);
        EXPECT_EQ(bodies[b].PolygonCount, 75u);
        ASSERT_EQ(bodies[b].parts.size(), 50u);
        EXPECT_EQ(bodies[b].parts[0], 2u * b);
        EXPECT_EQ(bodies[b].parts[1], 2u * b + 1);
        EXPECT_EQ(bodies[b].parts[2], 2u * b + 6);
    }
}

// 99 large parts of 10 polygons at x = 0, 10, 20, ... and small parts of
// one polygon placed next to some of them; every part its own colour.
TEST(GroupParts, TheSmallestJoinTheirNearestLargeBody) {
    struct Case {
        double x;         // where the small part lies
        uint32_t target;  // the large part (= body) it must join
    } cases[] = {{1, 0}, {12, 1}, {14.4, 1}, {15.6, 2}, {985, 98}, {5000, 98}, {-70, 0}};
    std::vector<PartSummary> parts;
    for (int i = 0; i < 99; ++i) parts.push_back(Part(Distinct(i), 10, 10.0 * i));
    for (const Case& c : cases)
        parts.push_back(Part(Distinct(static_cast<int>(parts.size())), 1, c.x));
    const std::vector<MeshBody> bodies = GroupParts(parts);
    ASSERT_EQ(bodies.size(), 99u);
    std::vector<uint32_t> expected[99];
    for (uint32_t i = 0; i < 99; ++i) expected[i] = {i};
    for (uint32_t k = 0; k < std::size(cases); ++k) expected[cases[k].target].push_back(99 + k);
    for (uint32_t i = 0; i < 99; ++i) {
        EXPECT_EQ(bodies[i].parts, expected[i]) << "body " << i;
        EXPECT_EQ(bodies[i].Colour, Distinct(static_cast<int>(i)));
        EXPECT_EQ(bodies[i].PolygonCount, 10u + expected[i].size() - 1);
    }
}

// The largest stay whatever their place in the file: here the first 30 parts are small.
TEST(GroupParts, TheLargestStayWhereverTheyAre) {
    std::vector<PartSummary> parts;
    for (int i = 0; i < 129; ++i) parts.push_back(Part(Distinct(i), i < 30 ? 1 : 5, 10.0 * i));
    const std::vector<MeshBody> bodies = GroupParts(parts);
    ASSERT_EQ(bodies.size(), 99u);
    EXPECT_EQ(bodies[0].parts.front(), 0u);  // small parts 0..29 all nearest to part 30
    EXPECT_EQ(bodies[0].parts.size(), 31u);
    EXPECT_EQ(bodies[0].parts.back(), 30u);
    EXPECT_EQ(bodies[0].Colour, Distinct(30));
    EXPECT_EQ(bodies[98].parts, std::vector<uint32_t>{128});
}

}  // namespace
