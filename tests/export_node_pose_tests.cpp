// Node poses: rotation · scale of body matrices (exact, mirrored, nearest), the eye, triangles of
// polygons.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "export/node_pose.h"
#include "export/polygon_triangles.h"

namespace {

// Checks the conversion of body matrices and cameras to node poses, and the splitting of polygons
// into triangles. Matrices composed from turns and axis scales are converted to a pose and back,
// and the largest deviation tells whether the pose's exact flag is right. Camera poses are
// compared with eye positions worked out by hand. Triangles are judged by their number, their
// summed area and the direction of their normals, which together show that a polygon is covered
// once and keeps its turning.
Matrix Rotation(double degrees, int axis) {
    const double a = degrees * std::numbers::pi / 180.0;
    const float c = static_cast<float>(std::cos(a)), s = static_cast<float>(std::sin(a));
    Matrix m = IdentityMatrix;
    // The two other axes in cyclic order keep the turn right-handed: axis 0 gives 1 and 2, axis 1
    // gives 2 and 0, axis 2 gives 0 and 1.
    const int i = (axis + 1) % 3, j = (axis + 2) % 3;
    m[i][i] = c, m[i][j] = -s, m[j][i] = s, m[j][j] = c;
    return m;
}

// With column vectors b acts first, so Product(Rotation, Scale) scales along the body's own axes
// and then turns. m starts at zero because the loop adds to it.
Matrix Product(const Matrix& a, const Matrix& b) {
    Matrix m{};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            for (int k = 0; k < 3; ++k) m[r][c] += a[r][k] * b[k][c];
    return m;
}

// A negative factor mirrors and a zero flattens; the pose cases use both.
Matrix Scale(float x, float y, float z) {
    return {{{x, 0, 0}, {0, y, 0}, {0, 0, z}}};
}

struct PoseCase {
    const char* name;
    Matrix matrix;
    bool exact;
};

TEST(BodyNodePose, GivesTheMatrixAndOffsetBackOrFlagsTheNearest) {
    // The exact cases keep their columns at right angles, even mirrored or flattened. The shear
    // does not: its first two columns, (1, 0, 0) and (0.5, 1, 0), have the dot product 0.5.
    const PoseCase cases[] = {
        {"identity", IdentityMatrix, true},
        {"turn about x", Rotation(30, 0), true},
        {"turn about y, half turn", Rotation(180, 1), true},
        {"turns and a scale",
         Product(Product(Rotation(40, 2), Rotation(-70, 0)), Scale(2, 0.5f, 3)), true},
        {"mirror in z", Scale(1, 1, -1), true},
        {"mirror in x, turned", Product(Rotation(25, 1), Scale(-2, 1, 1)), true},
        {"flattened to a plane", Product(Rotation(60, 0), Scale(1, 0, 1)), true},
        {"all zero", Scale(0, 0, 0), true},
        {"shear", {{{1, 0.5f, 0}, {0, 1, 0}, {0, 0, 1}}}, false},
    };
    const Point offset = {-1200, 345, 32767};
    for (const PoseCase& c : cases) {
        const NodePose pose = BodyNodePose(c.matrix, offset);
        EXPECT_EQ(pose.exact, c.exact) << c.name;
        const double* q = pose.rotation;
        // The quaternion must have length 1 in each case, including the all-zero matrix, which
        // gives no direction to derive a turn from.
        EXPECT_NEAR(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3], 1.0, 1e-12) << c.name;
        // The file holds metres, z towards the viewer.
        EXPECT_DOUBLE_EQ(pose.translation[0], -1.2) << c.name;
        EXPECT_DOUBLE_EQ(pose.translation[2], -32.767) << c.name;
        double matrix[3][3], back[3];
        BodyFromNodePose(pose, matrix, back);
        // Rounded to the nearest integer, because the way through metres can leave a value just
        // below the original, which truncation would put one unit off.
        EXPECT_EQ(std::lround(back[0]), offset.x);
        EXPECT_EQ(std::lround(back[1]), offset.y);
        EXPECT_EQ(std::lround(back[2]), offset.z);
        double worst = 0;
        for (int r = 0; r < 3; ++r)
            for (int k = 0; k < 3; ++k)
                worst = std::max(worst, std::fabs(matrix[r][k] - c.matrix[r][k]));
        // The matrices hold floats, so an exact pose comes back to within 1e-6 and not to the last
        // bit. The shear must miss by more than 0.1, which shows that its flag reports a real
        // difference.
        if (c.exact)
            EXPECT_LT(worst, 1e-6) << c.name;
        else
            EXPECT_GT(worst, 0.1) << c.name;  // a shear has no rotation · scale
    }
}

// The nearest rotation · scale of a shear is nearer than the plain turn-free scale.
TEST(BodyNodePose, NearestOfAShearIsNearerThanItsColumnLengths) {
    const Matrix shear = {{{1, 0.5f, 0}, {0, 1, 0}, {0, 0, 1}}};
    const NodePose pose = BodyNodePose(shear, ZeroPoint);
    double matrix[3][3], offset[3];
    BodyFromNodePose(pose, matrix, offset);
    double error = 0, plain = 0;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            error += std::pow(matrix[r][c] - shear[r][c], 2);
            // The second column (0.5, 1, 0) has length sqrt(1.25), about 1.118. The plain scale
            // therefore misses by 0.5² + 0.118², about 0.264, and the pose has to stay below that
            // sum of squares.
            const double column = c == 1 ? std::sqrt(1.25) : 1.0;
            plain += std::pow((r == c ? column : 0.0) - shear[r][c], 2);
        }
    EXPECT_LT(error, plain);
}

// The eye lies at depth FocalLength − ViewDistance on the view's z axis, in metres, z negated.
TEST(CameraNodePose, PlacesTheEyeBehindThePictureLookingIntoTheScene) {
    const NodePose straight = CameraNodePose(IdentityMatrix, 9600, 2000);
    EXPECT_NEAR(straight.translation[0], 0.0, 1e-12);
    EXPECT_NEAR(straight.translation[1], 0.0, 1e-12);
    // Depth 2000 - 9600 = -7600 units becomes 7.6 m once z is negated.
    EXPECT_NEAR(straight.translation[2], 7.6, 1e-12);
    // q and -q describe the same turn, so the sign of the last component is left open.
    EXPECT_NEAR(std::fabs(straight.rotation[3]), 1.0, 1e-12);  // no turn: looks along −z

    // Turned 90° about y: the view's z axis (third row) is the scene's −x, so the
    // eye at depth −4000 sits at scene x = +4000, looking back along −x.
    const Matrix turned = Rotation(90, 1);
    const NodePose side = CameraNodePose(turned, 5000, 1000);
    EXPECT_NEAR(side.translation[0], 4.0, 1e-6);
    EXPECT_NEAR(side.translation[1], 0.0, 1e-6);
    EXPECT_NEAR(side.translation[2], 0.0, 1e-6);
    const double* q = side.rotation;  // the camera's −z turned by q: 2(xz + yw), 2(yz − xw), 1 −
                                      // 2(x² + y²), negated
    const double forward[3] = {-2 * (q[0] * q[2] + q[1] * q[3]), -2 * (q[1] * q[2] - q[0] * q[3]),
                               -(1 - 2 * (q[0] * q[0] + q[1] * q[1]))};
    EXPECT_NEAR(forward[0], -1.0, 1e-6);
    EXPECT_NEAR(forward[1], 0.0, 1e-6);
    EXPECT_NEAR(forward[2], 0.0, 1e-6);
    // Half the height over the distance is 1000 / 1000, so half the angle is atan(1) = 45° and the
    // whole 90°.
    EXPECT_NEAR(CameraYFov(1000), 2 * std::atan(1.0), 1e-12);  // 2000 units high at 1000
}

// The length of the cross product of two edges, which works in any plane. It is the same for
// either turning, so direction needs its own check.
double TwiceArea(const Point& a, const Point& b, const Point& c) {
    const double ux = b.x - a.x, uy = b.y - a.y, uz = b.z - a.z;
    const double vx = c.x - a.x, vy = c.y - a.y, vz = c.z - a.z;
    return std::sqrt(std::pow(uy * vz - uz * vy, 2) + std::pow(uz * vx - ux * vz, 2) +
                     std::pow(ux * vy - uy * vx, 2));
}

struct PolygonCase {
    const char* name;
    std::vector<Point> corners;
    double twiceArea;
};

TEST(Triangulate, CoversEachPolygonOnceTurningAsItTurns) {
    // Areas are worked out by hand: the L is 30 * 10 + 10 * 20 = 500, the comb a bar of 50 * 5
    // with three teeth of 10 * 15. A plain fan from the comb's first corner would cross the gaps
    // between the teeth. The last case is the first L with its corners reversed.
    const PolygonCase cases[] = {
        {"triangle", {{0, 0, 0}, {10, 0, 0}, {0, 10, 0}}, 100},
        {"quad in the x-z plane", {{0, 5, 0}, {0, 5, 10}, {20, 5, 10}, {20, 5, 0}}, 400},
        {"L shape (concave)",
         {{0, 0, 0}, {30, 0, 0}, {30, 10, 0}, {10, 10, 0}, {10, 30, 0}, {0, 30, 0}},
         2 * 500},
        {"comb (three reflex corners)",
         {{0, 0, 7},
          {50, 0, 7},
          {50, 20, 7},
          {40, 20, 7},
          {40, 5, 7},
          {30, 5, 7},
          {30, 20, 7},
          {20, 20, 7},
          {20, 5, 7},
          {10, 5, 7},
          {10, 20, 7},
          {0, 20, 7}},
         2 * (50 * 5 + 3 * 10 * 15)},
        {"L shape turning the other way",
         {{0, 30, 0}, {10, 30, 0}, {10, 10, 0}, {30, 10, 0}, {30, 0, 0}, {0, 0, 0}},
         2 * 500},
    };
    for (const PolygonCase& c : cases) {
        std::vector<uint32_t> index(c.corners.size()), out;
        // Each index equals its position, so the values in out can address the corners directly.
        for (uint32_t k = 0; k < index.size(); ++k) index[k] = k;
        Triangulate(c.corners.data(), index.data(), index.size(), out);
        // n corners give n - 2 triangles: the comb's 12 give 10, or 30 indices. A wrong count ends
        // the test before the loop reads in threes.
        ASSERT_EQ(out.size(), 3 * (c.corners.size() - 2)) << c.name;
        double area = 0;
        for (size_t t = 0; t < out.size(); t += 3) {
            const Point &a = c.corners[out[t]], &b = c.corners[out[t + 1]],
                        &d = c.corners[out[t + 2]];
            area += TwiceArea(a, b, d);
            // Same turning as the polygon's first corners (all these start at a convex corner).
            const Point &p = c.corners[0], &q = c.corners[1], &r = c.corners.back();
            const double n1[3] = {
                double(b.y - a.y) * (d.z - a.z) - double(b.z - a.z) * (d.y - a.y),
                double(b.z - a.z) * (d.x - a.x) - double(b.x - a.x) * (d.z - a.z),
                double(b.x - a.x) * (d.y - a.y) - double(b.y - a.y) * (d.x - a.x)};
            // The polygon's normal from the two edges at its first corner. The L gives z = 30 * 30
            // = 900, the reversed L 10 * -30 = -300.
            const double n2[3] = {
                double(q.y - p.y) * (r.z - p.z) - double(q.z - p.z) * (r.y - p.y),
                double(q.z - p.z) * (r.x - p.x) - double(q.x - p.x) * (r.z - p.z),
                double(q.x - p.x) * (r.y - p.y) - double(q.y - p.y) * (r.x - p.x)};
            // The product is positive when both normals point to the same side; a triangle without
            // area gives 0 and fails too.
            EXPECT_GT(n1[0] * n2[0] + n1[1] * n2[1] + n1[2] * n2[2], 0) << c.name << " " << t / 3;
        }
        // Exact comparison works because each polygon lies parallel to a coordinate plane: one
        // component of each cross product is a whole number and the others are zero.
        EXPECT_DOUBLE_EQ(area, c.twiceArea) << c.name;  // no overlap, no gap
    }
    std::vector<uint32_t> out;
    const Point two[2] = {{0, 0, 0}, {1, 1, 1}};
    const uint32_t index[2] = {0, 1};
    // Two corners enclose nothing and must add no index.
    Triangulate(two, index, 2, out);
    EXPECT_TRUE(out.empty());
}

}  // namespace
