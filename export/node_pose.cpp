// node_pose.cpp -- rotation · scale of a 3 × 3 matrix, quaternions, the eye.
#include "export/node_pose.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "import/scene_units.h"

namespace {

using M3 = double[3][3];

// C is its own inverse, so the same factors lead from scene axes to file axes and back.
constexpr double Flip[3] = {1.0, 1.0, -1.0};  // the axis change C: z negated

double Dot(const double a[3], const double b[3]) {
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

void CrossInto(const double a[3], const double b[3], double out[3]) {
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
}

bool Normalise(double v[3]) {
    const double length = std::sqrt(Dot(v, v));
    // Written as a negated comparison so that NaN fails too. On false, v is left as it was, and
    // NearestRotation picks another direction.
    if (!(length > 1e-12)) return false;
    for (int k = 0; k < 3; ++k) v[k] /= length;
    return true;
}

// A negative value means that m mirrors.
double Determinant(const M3 m) {
    return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
           m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
           m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
}

// Eigenvectors (columns of v) and eigenvalues of the symmetric matrix a, by Jacobi turns.
void SymmetricEigen(M3 a, M3 v, double values[3]) {
    // Works on the caller's a in place and leaves it nearly diagonal; v starts as the identity and
    // gathers the turns.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) v[r][c] = r == c ? 1.0 : 0.0;
    // A later turn can refill an element cleared earlier, so the sweeps repeat until the rest is
    // negligible; 32 bounds the work.
    for (int sweep = 0; sweep < 32; ++sweep) {
        const double off = a[0][1] * a[0][1] + a[0][2] * a[0][2] + a[1][2] * a[1][2];
        if (off < 1e-30) break;
        for (int p = 0; p < 2; ++p) {
            for (int q = p + 1; q < 3; ++q) {
                // A zero needs no turn and would divide by zero in theta.
                if (a[p][q] == 0.0) continue;
                // One turn in the (p, q) plane that clears a[p][q].
                const double theta = (a[q][q] - a[p][p]) / (2.0 * a[p][q]);
                // The smaller of the two possible tangents, so a turn never exceeds 45 degrees.
                // For a 2 × 2 block of 2, 1, 1, 2: theta = 0, t = 1, c = s ≈ 0.707, and the
                // diagonal becomes 1 and 3.
                const double t =
                    (theta >= 0 ? 1.0 : -1.0) / (std::fabs(theta) + std::sqrt(theta * theta + 1.0));
                const double c = 1.0 / std::sqrt(t * t + 1.0), s = t * c;
                for (int k = 0; k < 3; ++k) {  // a := a · J
                    const double akp = a[k][p], akq = a[k][q];
                    a[k][p] = c * akp - s * akq;
                    a[k][q] = s * akp + c * akq;
                }
                for (int k = 0; k < 3; ++k) {  // a := Jᵀ · a
                    const double apk = a[p][k], aqk = a[q][k];
                    a[p][k] = c * apk - s * aqk;
                    a[q][k] = s * apk + c * aqk;
                }
                for (int k = 0; k < 3; ++k) {  // v := v · J
                    const double vkp = v[k][p], vkq = v[k][q];
                    v[k][p] = c * vkp - s * vkq;
                    v[k][q] = s * vkp + c * vkq;
                }
            }
        }
    }
    for (int k = 0; k < 3; ++k) values[k] = a[k][k];
}

// The rotation nearest to b (the rotation part of its polar form, turned
// about the weakest direction when b mirrors), also for a singular b.
void NearestRotation(const M3 b, M3 r) {
    // Takes the singular vectors of b from bᵀb: its eigenvectors are the right ones, and b times
    // each gives the left one, up to length. r then carries each right vector onto its left one.
    M3 btb, v;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            btb[i][j] = b[0][i] * b[0][j] + b[1][i] * b[1][j] + b[2][i] * b[2][j];
    double values[3];
    SymmetricEigen(btb, v, values);
    int order[3] = {0, 1, 2};  // strongest direction first
    // The two strongest directions are the best determined and are computed; the weakest follows
    // from them, so any forced mirroring falls where it costs least.
    std::sort(order, order + 3, [&](int x, int y) { return values[x] > values[y]; });
    double vs[3][3], us[3][3];  // vs[k], us[k]: k-th right and left singular vectors
    for (int k = 0; k < 3; ++k)
        for (int i = 0; i < 3; ++i) vs[k][i] = v[i][order[k]];
    for (int k = 0; k < 2; ++k) {
        for (int i = 0; i < 3; ++i) us[k][i] = Dot(b[i], vs[k]);
        if (k == 1) {
            // Rounding can leave a weak second direction leaning towards the first; removing that
            // part keeps the frame at right angles.
            const double along = Dot(us[1], us[0]);
            for (int i = 0; i < 3; ++i) us[1][i] -= along * us[0][i];
        }
        if (!Normalise(us[k])) {  // no length in this direction: any perpendicular one
            if (k == 0) {
                std::copy(vs[0], vs[0] + 3, us[0]);
            } else {
                double axis[3] = {0, 0, 0};
                // Takes an axis well away from us[0], so that the cross product has a length of at
                // least about 0.43 and can be normalised.
                axis[std::fabs(us[0][0]) < 0.9 ? 0 : 1] = 1.0;
                CrossInto(us[0], axis, us[1]);
                Normalise(us[1]);
            }
        }
    }
    // The third direction completes the frame so that r turns and does not mirror.
    double handed[3];
    CrossInto(vs[0], vs[1], handed);
    CrossInto(us[0], us[1], us[2]);
    // Sorting may leave the right vectors left-handed. The left ones must then be so too, or r
    // would mirror. For b = diag(1, 2, −3) this gives r = diag(−1, 1, −1): z keeps its sign change
    // and the weakest axis, x, turns with it.
    if (Dot(handed, vs[2]) < 0)
        for (int i = 0; i < 3; ++i) us[2][i] = -us[2][i];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            r[i][j] = us[0][i] * vs[0][j] + us[1][i] * vs[1][j] + us[2][i] * vs[2][j];
}

// a ≈ r · diag(s), r a rotation; true when exact to float rounding.
bool RotationTimesScale(const M3 a, M3 r, double s[3]) {
    // The column lengths are already the answer when the columns are orthogonal; otherwise they
    // are the starting point for the rounds below.
    for (int c = 0; c < 3; ++c) {
        const double column[3] = {a[0][c], a[1][c], a[2][c]};
        s[c] = std::sqrt(Dot(column, column));
    }
    // r cannot mirror, so the mirroring goes into the scale: diag(1, 1, −1) becomes the identity
    // with scale (1, 1, −1).
    if (Determinant(a) < 0) s[2] = -s[2];
    // Each round finds the best r for the present s and then the best s for that r, so the squared
    // error does not grow beyond rounding. Skewed columns may need several rounds; 16 is the
    // limit.
    for (int round = 0; round < 16; ++round) {
        M3 as;
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) as[i][j] = a[i][j] * s[j];
        NearestRotation(as, r);
        double change = 0.0;
        for (int c = 0; c < 3; ++c) {
            // The length of a's column along r's column, which is the least-squares scale for it;
            // it may be negative.
            const double next = r[0][c] * a[0][c] + r[1][c] * a[1][c] + r[2][c] * a[2][c];
            change = std::max(change, std::fabs(next - s[c]));
            s[c] = next;
        }
        if (change < 1e-12) break;
    }
    // Starting size at 1 makes the tolerance an absolute 2e-6 for matrices with small elements and
    // a relative one above that.
    double size = 1.0, error = 0.0;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            size = std::max(size, std::fabs(a[i][j]));
            error = std::max(error, std::fabs(a[i][j] - r[i][j] * s[j]));
        }
    return error <= 2e-6 * size;
}

// Each branch first computes a component that is well away from zero and divides by it, as a
// single formula would break down near half turns. The identity has trace 3, so s = 4 and q = (0,
// 0, 0, 1); a half turn about z, diag(−1, −1, 1), takes the last branch and gives (0, 0, 1, 0).
void QuaternionOf(const M3 r, double q[4]) {
    const double trace = r[0][0] + r[1][1] + r[2][2];
    if (trace > 0) {
        const double s = 2.0 * std::sqrt(trace + 1.0);
        q[3] = s / 4, q[0] = (r[2][1] - r[1][2]) / s, q[1] = (r[0][2] - r[2][0]) / s,
        q[2] = (r[1][0] - r[0][1]) / s;
    } else if (r[0][0] > r[1][1] && r[0][0] > r[2][2]) {
        const double s = 2.0 * std::sqrt(1.0 + r[0][0] - r[1][1] - r[2][2]);
        q[3] = (r[2][1] - r[1][2]) / s, q[0] = s / 4, q[1] = (r[0][1] + r[1][0]) / s,
        q[2] = (r[0][2] + r[2][0]) / s;
    } else if (r[1][1] > r[2][2]) {
        const double s = 2.0 * std::sqrt(1.0 + r[1][1] - r[0][0] - r[2][2]);
        q[3] = (r[0][2] - r[2][0]) / s, q[0] = (r[0][1] + r[1][0]) / s, q[1] = s / 4,
        q[2] = (r[1][2] + r[2][1]) / s;
    } else {
        const double s = 2.0 * std::sqrt(1.0 + r[2][2] - r[0][0] - r[1][1]);
        q[3] = (r[1][0] - r[0][1]) / s, q[0] = (r[0][2] + r[2][0]) / s,
        q[1] = (r[1][2] + r[2][1]) / s, q[2] = s / 4;
    }
    // Removes the rounding left in r, so the result has unit length.
    const double length = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
    for (int k = 0; k < 4; ++k) q[k] /= length;
}

// Undoes QuaternionOf; q must have unit length, or the result is not a pure rotation. q and −q
// give the same matrix.
void RotationOf(const double q[4], M3 r) {
    const double x = q[0], y = q[1], z = q[2], w = q[3];
    r[0][0] = 1 - 2 * (y * y + z * z), r[0][1] = 2 * (x * y - z * w), r[0][2] = 2 * (x * z + y * w);
    r[1][0] = 2 * (x * y + z * w), r[1][1] = 1 - 2 * (x * x + z * z), r[1][2] = 2 * (y * z - x * w);
    r[2][0] = 2 * (x * z - y * w), r[2][1] = 2 * (y * z + x * w), r[2][2] = 1 - 2 * (x * x + y * y);
}

// The 3 × 3 inverse of m; the transpose when m is singular.
void Inverse(const M3 m, M3 out) {
    const double det = Determinant(m);
    // For a rotation the transpose is the inverse, so it serves as a finite substitute where
    // dividing by det would not work.
    if (std::fabs(det) < 1e-12) {
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) out[i][j] = m[j][i];
        return;
    }
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            // Indices taken cyclically carry the cofactor's sign with them, and using j for the
            // rows transposes. For i = 0, j = 1 this is (m[2][1] · m[0][2] − m[2][2] · m[0][1]) /
            // det. out must not be m, which is still being read.
            const int i1 = (j + 1) % 3, i2 = (j + 2) % 3, j1 = (i + 1) % 3, j2 = (i + 2) % 3;
            out[i][j] = (m[i1][j1] * m[i2][j2] - m[i1][j2] * m[i2][j1]) / det;
        }
}

}  // namespace

NodePose BodyNodePose(const Matrix& matrix, const Point& offset) {
    NodePose pose;
    M3 a, r;
    // C·M·C changes the sign of just the elements with one index on z; m[2][2] is negated twice
    // and stays.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) a[i][j] = Flip[i] * matrix[i][j] * Flip[j];
    pose.exact = RotationTimesScale(a, r, pose.scale);
    QuaternionOf(r, pose.rotation);
    const int16_t o[3] = {offset.x, offset.y, offset.z};
    for (int k = 0; k < 3; ++k) pose.translation[k] = Flip[k] * o[k] / SceneUnitsPerMetre;
    return pose;
}

void BodyFromNodePose(const NodePose& pose, double matrix[3][3], double offset[3]) {
    M3 r;
    RotationOf(pose.rotation, r);
    // C·R·S·C undoes the axis change of BodyNodePose, since C·C is the identity. An inexact pose
    // gives back its nearest fit and not the original matrix.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) matrix[i][j] = Flip[i] * r[i][j] * pose.scale[j] * Flip[j];
    for (int k = 0; k < 3; ++k) offset[k] = Flip[k] * pose.translation[k] * SceneUnitsPerMetre;
}

NodePose CameraNodePose(const Matrix& viewMatrix, uint16_t viewDistance, uint16_t focalLength) {
    NodePose pose;
    M3 view, inverse, axes, r;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) view[i][j] = viewMatrix[i][j];
    // The eye needs the true inverse, as the view matrix need not be a pure rotation.
    Inverse(view, inverse);
    // Negative when the view distance exceeds the focal length: 1000 − 3000 = −2000, an eye behind
    // the view's origin.
    const double depth = static_cast<double>(focalLength) - viewDistance;
    for (int k = 0; k < 3; ++k)  // the eye (0, 0, depth) of view space in metres
        pose.translation[k] = Flip[k] * inverse[k][2] * depth / SceneUnitsPerMetre;
    // Reading view[c][i] turns the view's rows into columns. For an identity view the two sign
    // changes on z cancel and the camera is not turned at all.
    for (int i = 0; i < 3; ++i)
        for (int c = 0; c < 3; ++c) axes[i][c] = (c == 2 ? -1.0 : 1.0) * Flip[i] * view[c][i];
    // Strips scale and rounding from the axes, as QuaternionOf expects a rotation.
    NearestRotation(axes, r);
    QuaternionOf(r, pose.rotation);
    return pose;
}

double CameraYFov(uint16_t focalLength) {
    // 1000 is half the picture's height: a focal length of 1000 gives 2 · atan(1), or 90 degrees.
    // The lower limit of 1 avoids dividing by zero and keeps the angle just under 180 degrees.
    return 2.0 * std::atan(1000.0 / std::max<double>(focalLength, 1.0));
}
