// The shared math routines. Degenerate input takes the documented fallback ((0, 0, 1) normals, unchanged
// matrices, 0 results, false returns); the routines without a guard follow IEEE rules for a zero divisor.
#include "library/systemlib/common/math.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// The cutoff below which lengths, determinants and direction components count as zero, and the
// smallest divisor SafeNormalize uses. It is compared with squared quantities as well as plain
// lengths, so changing it moves the parallel tests of the segment routines and the box tests
// together.
constexpr float TINY = 1e-20f;

// The fractional part of a turn count: truncation keeps the sign of the angle.
float FractionalTurns(float angle) {
    // Three half-turns (3 pi) give 1.5 turns and return 0.5; -3 pi returns -0.5. The result lies
    // strictly between -1 and 1.
    float turns = angle * INV_TWO_PI;
    return turns - std::trunc(turns);
}

// Makes a single correction of one turn, so the input must lie within 1.5 turns of zero to end
// between -0.5 and 0.5. Exactly half a turn is left as it is, with either sign.
float WrapTurns(float turns) {
    if (turns > 0.5f)
        turns -= 1.0f;
    else if (turns < -0.5f)
        turns += 1.0f;
    return turns;
}

// The comparison is also false for NaN, so a NaN input gives 0 as well as a zero or negative one.
float SquareRootOrZero(float squared) { return squared > 0.0f ? std::sqrt(squared) : 0.0f; }

// Drops the squared length that GetNormalized returns, for callers that need a usable unit vector
// and accept (0, 0, 1) for a zero one.
COORD3 NormalizedOrUp(const COORD3& v) {
    COORD3 out;
    v.GetNormalized(out);
    return out;
}

}  // namespace

// ---- Scalars and angles ----

float WrapAngle(float angle) { return WrapTurns(FractionalTurns(angle)) * TWO_PI; }

// Signed difference a - b, taken across the wrap point. For 350 and 10 degrees the fractions are
// 0.972 and 0.028, their difference 0.944 wraps to -0.056, and the result is -20 degrees in
// radians.
float AngleDifference(float a, float b) { return WrapTurns(FractionalTurns(a) - FractionalTurns(b)) * TWO_PI; }

// The form of the comparisons settles the odd cases: a NaN value fails the first test and becomes
// lo, and with lo above hi the result is hi.
float ClampF(float value, float lo, float hi) {
    float raised = value > lo ? value : lo;
    return raised < hi ? raised : hi;
}

float CeilFloat(float value) { return std::ceil(value); }

bool IsNaN(float value) { return std::isnan(value); }

// Linear interpolation through (x0, y0) and (x1, y1), held between the two y values. With x0 equal
// to x1 the division gives an infinity, which the clamp turns into one of the y values, or NaN,
// which it turns into the smaller one.
float InterpolateClamped(float x, float x0, float y0, float x1, float y1) {
    float y = y0 + (y1 - y0) * (x - x0) / (x1 - x0);
    // The ends are sorted because the line may fall: y0 = 20 and y1 = 10 must still clamp to the
    // range 10 to 20.
    float lo = y0 < y1 ? y0 : y1;
    float hi = y0 < y1 ? y1 : y0;
    return ClampF(y, lo, hi);
}

// Cubic from p0 to p1 with tangents m0 and m1. At t = 0.5 the weights are 0.5, 0.5, 0.125 and
// -0.125; t outside 0 to 1 is held at the nearer end, so the curve doesn't extrapolate.
float HermiteInterpolate(float p0, float p1, float m0, float m1, float t) {
    t = ClampF(t, 0.0f, 1.0f);
    float t2 = t * t;
    float t3 = t2 * t;
    return (2 * t3 - 3 * t2 + 1) * p0 + (-2 * t3 + 3 * t2) * p1 + (t3 - 2 * t2 + t) * m0 + (t3 - t2) * m1;
}

// ---- COORD3 ----

float COORD3::Length() const { return SquareRootOrZero(LengthSquared()); }

float COORD3::LengthXY() const { return SquareRootOrZero(x * x + y * y); }

// Normalises in place and returns the length. A zero or NaN vector is left untouched and its
// squared length is returned instead, so a result above 0 tells the caller that the vector now has
// unit length.
float COORD3::Normalize() {
    float squared = LengthSquared();
    if (!(squared > 0.0f)) return squared;
    float length = std::sqrt(squared);
    x /= length;
    y /= length;
    z /= length;
    return length;
}

// Unlike Normalize, this returns the squared length even on success and writes a fallback
// direction when there is none to normalise. The components are computed before out is assigned,
// so out may be this vector.
float COORD3::GetNormalized(COORD3& out) const {
    float squared = LengthSquared();
    if (squared > 0.0f) {
        float length = std::sqrt(squared);
        out = {x / length, y / length, z / length};
    } else {
        out = {0.0f, 0.0f, 1.0f};
    }
    return squared;
}

bool COORD3::IsValid() const { return !std::isnan(x) && !std::isnan(y) && !std::isnan(z); }

// Divides by at least TINY instead of branching, so a zero vector stays zero here, where
// GetNormalized would give (0, 0, 1).
COORD3 COORD3::SafeNormalize(const COORD3& v) {
    float length = v.Length();
    return v / (length > TINY ? length : TINY);
}

// Heading turns around y starting from +z, and pitch lifts towards +y: (0, 0) gives (0, 0, 1), and
// a heading of a quarter turn gives (1, 0, 0). DirectionToHeadingPitch is the inverse.
COORD3 COORD3::FromHeadingPitch(float heading, float pitch) {
    float cosPitch = std::cos(pitch);
    return {cosPitch * std::sin(heading), std::sin(pitch), cosPitch * std::cos(heading)};
}

// Splits v into the part along the axis, which is kept, and the part across it, which is turned
// using the cosine and the cross product a x v. The axis must have unit length, since it isn't
// normalised here. Turning (1, 0, 0) a quarter turn around (0, 0, 1) gives (0, 1, 0).
COORD3 COORD3::RotateAroundAxis(const COORD3& v, const COORD3& a, float angle) {
    float c = std::cos(angle);
    float s = std::sin(angle);
    float along = Dot(a, v);
    return {
        ((a.y * a.y + a.z * a.z) * v.x - a.x * (a.y * v.y + a.z * v.z)) * c + (a.y * v.z - a.z * v.y) * s + a.x * along,
        ((a.x * a.x + a.z * a.z) * v.y - a.y * (a.x * v.x + a.z * v.z)) * c + (a.z * v.x - a.x * v.z) * s + a.y * along,
        ((a.x * a.x + a.y * a.y) * v.z - a.z * (a.x * v.x + a.y * v.y)) * c + (a.x * v.y - a.y * v.x) * s +
            a.z * along};
}

// The direction needn't be normalised, since both arctangents depend on ratios alone. Straight up
// gives heading 0 and pitch pi / 2, and a zero vector gives 0 for both.
void DirectionToHeadingPitch(float x, float y, float z, float& heading, float& pitch) {
    heading = std::atan2(x, z);
    pitch = std::atan2(y, std::sqrt(x * x + z * z));
}

COORD3 OrbitToPosition(const COORD3& centre, float distance, float heading, float pitch) {
    return centre + COORD3::FromHeadingPitch(heading, pitch) * distance;
}

// ---- QUAT ----

QUAT QUAT::FromAxisAngle(const COORD3& axis, float angle, bool normaliseAxis) {
    // Without normaliseAxis the axis is taken as it stands and must already be a unit vector, or
    // the quaternion won't have unit length. With it, a zero axis turns into a rotation around z.
    COORD3 unit = axis;
    if (normaliseAxis) axis.GetNormalized(unit);
    float s = std::sin(angle * 0.5f);
    return {unit.x * s, unit.y * s, unit.z * s, std::cos(angle * 0.5f)};
}

QUAT QUAT::FromEuler(float angleX, float angleY, float angleZ) {
    float cx = std::cos(angleX * 0.5f), sx = std::sin(angleX * 0.5f);
    float cy = std::cos(angleY * 0.5f), sy = std::sin(angleY * 0.5f);
    float cz = std::cos(angleZ * 0.5f), sz = std::sin(angleZ * 0.5f);
    return {cz * sx * cy - sz * cx * sy, cz * cx * sy - sz * sx * cy, sz * cx * cy + cz * sx * sy,
            cz * cx * cy - sz * sx * sy};
}

// The Hamilton product: used by RotateVector, p * q applies q first and then p. The order of the
// operands matters.
QUAT QUAT::Multiply(const QUAT& p, const QUAT& q) {
    return {p.w * q.x + p.x * q.w + p.y * q.z - p.z * q.y, p.w * q.y + p.y * q.w + p.z * q.x - p.x * q.z,
            p.w * q.z + p.z * q.w + p.x * q.y - p.y * q.x, p.w * q.w - p.x * q.x - p.y * q.y - p.z * q.z};
}

QUAT QUAT::MultiplySimd(const QUAT& p, const QUAT& q) {
    // Four lanes (x, y, z, w), summed in the same order as the scalar product so both give equal results.
    typedef float tFloat4 __attribute__((vector_size(16)));
    tFloat4 pw = {p.w, p.w, p.w, p.w};
    tFloat4 q0 = {q.x, q.y, q.z, q.w};
    // The last term is subtracted in every lane, while the w lane needs all three vector products
    // subtracted. Negating p.x and p.y in the w lanes of p1 and p2 gives it that sign, and p3
    // needs no change.
    tFloat4 p1 = {p.x, p.y, p.z, -p.x};
    tFloat4 q1 = {q.w, q.w, q.w, q.x};
    tFloat4 p2 = {p.y, p.z, p.x, -p.y};
    tFloat4 q2 = {q.z, q.x, q.y, q.y};
    tFloat4 p3 = {p.z, p.x, p.y, p.z};
    tFloat4 q3 = {q.y, q.z, q.x, q.z};
    tFloat4 r = pw * q0 + p1 * q1 + p2 * q2 - p3 * q3;
    return {r[0], r[1], r[2], r[3]};
}

// For a unit p the conjugate is the inverse, so this is the rotation that leads from p to q: p
// times the result gives q again.
QUAT QUAT::ConjugateMultiply(const QUAT& p, const QUAT& q) { return Multiply(p.GetConjugate(), q); }

// Expects unit quaternions, as the dot product is used as the cosine of the angle between them.
// The result of the linear branch is slightly shorter than unit length; TRANSFORM::Interpolate
// normalises it afterwards.
QUAT QUAT::Slerp(const QUAT& a, const QUAT& b, float t) {
    QUAT end = b;
    float c = a.Dot(end);
    // q and -q are the same rotation, so flipping the end when the dot product is negative takes
    // the shorter of the two arcs.
    if (c < 0.0f) {
        end = -end;
        c = -c;
    }
    float wa, wb;
    // Near-equal rotations, with a cosine of 0.99 or more, are blended linearly: the sine used as
    // divisor goes to 0 there. A dot product rounded slightly above 1 also lands in that branch
    // and never reaches acos.
    if (1.0f - c > 0.01f) {
        float theta = std::acos(c);
        float s = std::sin(theta);
        wa = std::sin((1.0f - t) * theta) / s;
        wb = std::sin(t * theta) / s;
    } else {
        wa = 1.0f - t;
        wb = t;
    }
    return {a.x * wa + end.x * wb, a.y * wa + end.y * wb, a.z * wa + end.z * wb, a.w * wa + end.w * wb};
}

// Dividing the conjugate by the squared length makes this correct for non-unit quaternions too.
// There is no guard for a zero quaternion, which gives NaN components.
QUAT QUAT::GetInverse() const {
    float squared = Dot(*this);
    return {-x / squared, -y / squared, -z / squared, w / squared};
}

QUAT QUAT::GetNormalized() const {
    float norm = std::sqrt(Dot(*this));
    return {x / norm, y / norm, z / norm, w / norm};
}

// Computes q v q*, with v as a quaternion whose w is 0. The conjugate stands in for the inverse,
// so a non-unit quaternion also scales the vector by its squared length.
COORD3 QUAT::RotateVector(const COORD3& v) const {
    QUAT rotated = Multiply(Multiply(*this, QUAT(v.x, v.y, v.z, 0.0f)), GetConjugate());
    return {rotated.x, rotated.y, rotated.z};
}

float QUAT::GetHeadingOf(const COORD3& v) const {
    COORD3 rotated = RotateVector(v);
    return std::atan2(rotated.x, rotated.z);
}

void QUAT::ToAxisAngle(COORD3& axis, float& angle) const {
    // Rounding can push w of a unit quaternion just outside -1 to 1, where acos returns NaN.
    float clamped = ClampF(w, -1.0f, 1.0f);
    float half = std::acos(clamped);
    angle = 2.0f * half;
    float s = std::sin(half);
    // Close to no rotation or a full turn the vector part vanishes and the axis can't be recovered
    // by dividing; x is then reported, while the angle keeps its computed value.
    if (s > -0.0001f && s < 0.0001f)
        axis = {1.0f, 0.0f, 0.0f};
    else
        axis = {x / s, y / s, z / s};
}

// Moves along the straight line between the two quaternions and normalises the result. The step is
// therefore a distance in quaternion components, not an angle in radians.
void QUAT::RotateTowards(const QUAT& target, float step) {
    // A dot product this close to 1 means unit quaternions that practically coincide. Taking over
    // the target exactly ends the movement, so repeated calls don't creep towards it.
    if (std::fabs(Dot(target) - 1.0f) <= 1e-6f) {
        *this = target;
        return;
    }
    QUAT difference(target.x - x, target.y - y, target.z - z, target.w - w);
    float distance = std::sqrt(difference.Dot(difference));
    if (!(distance > 0.0f)) {
        // Equal components but not of unit length: the target is already reached.
        *this = target;
        return;
    }
    // The fraction of the remaining way, at most 1, so a step larger than the distance ends on the
    // target: distance 0.5 with step 0.1 moves 0.2 of the way.
    float moved = (step < distance ? step : distance) / distance;
    *this = QUAT(x + difference.x * moved, y + difference.y * moved, z + difference.z * moved, w + difference.w * moved)
                .GetNormalized();
}

// ---- TRANSFORM ----

void TRANSFORM::Interpolate(const TRANSFORM& a, const TRANSFORM& b, float t) {
    // t isn't clamped here or in Slerp, so values outside 0 to 1 extrapolate the translation.
    mTranslation = a.mTranslation * (1.0f - t) + b.mTranslation * t;
    mRotation = QUAT::Slerp(a.mRotation, b.mRotation, t).GetNormalized();
}

// Translation and rotation advance independently, each by its own step, so one can arrive before
// the other. Calling this repeatedly with positive steps brings the translation exactly onto the
// target, without overshooting.
void TRANSFORM::MoveTowards(const TRANSFORM& target, float distanceStep, float rotationStep) {
    COORD3 difference = target.mTranslation - mTranslation;
    float distance = difference.Length();
    if (distance <= distanceStep)
        mTranslation = target.mTranslation;
    else
        mTranslation += difference * (distanceStep / distance);
    mRotation.RotateTowards(target.mRotation, rotationStep);
}

// ---- MATRIX44 ----

MATRIX44 MATRIX44::FromQuatTranslation(const QUAT& q, const COORD3& t) {
    MATRIX44 r;
    r.m[0] = 1 - 2 * (q.y * q.y + q.z * q.z);
    r.m[1] = 2 * (q.x * q.y - q.w * q.z);
    r.m[2] = 2 * (q.x * q.z + q.w * q.y);
    r.m[4] = 2 * (q.x * q.y + q.w * q.z);
    r.m[5] = 1 - 2 * (q.x * q.x + q.z * q.z);
    r.m[6] = 2 * (q.y * q.z - q.w * q.x);
    r.m[8] = 2 * (q.x * q.z - q.w * q.y);
    r.m[9] = 2 * (q.y * q.z + q.w * q.x);
    r.m[10] = 1 - 2 * (q.x * q.x + q.y * q.y);
    r.SetTranslation(t);
    return r;
}

MATRIX44 MATRIX44::FromScaleQuatTranslation(const COORD3& s, const QUAT& q, const COORD3& t) {
    MATRIX44 r = FromQuatTranslation(q, t);
    // Multiplying whole columns applies the scale before the rotation, along the object's own
    // axes. The translation column is left alone, so the position isn't scaled.
    for (int row = 0; row < 3; ++row) {
        r.At(row, 0) *= s.x;
        r.At(row, 1) *= s.y;
        r.At(row, 2) *= s.z;
    }
    return r;
}

MATRIX44 MATRIX44::FromTransform(const TRANSFORM& transform) {
    return FromQuatTranslation(transform.mRotation, transform.mTranslation);
}

MATRIX44 MATRIX44::FromQuatPosition(const QUAT& q, const COORD3& position) { return FromQuatTranslation(q, position); }

MATRIX44 MATRIX44::FromAxes(const COORD3& xAxis, const COORD3& yAxis, const COORD3& zAxis, const COORD3& t) {
    MATRIX44 r;
    // The axes become columns, so the matrix maps (1, 0, 0) to xAxis plus the translation. They
    // are copied unchanged: any scale or skew in them goes into the matrix.
    const COORD3* axes[3] = {&xAxis, &yAxis, &zAxis};
    for (int column = 0; column < 3; ++column) {
        r.At(0, column) = axes[column]->x;
        r.At(1, column) = axes[column]->y;
        r.At(2, column) = axes[column]->z;
    }
    r.SetTranslation(t);
    return r;
}

MATRIX44 MATRIX44::MakeTranslation(const COORD3& t) {
    // Writing just the translation relies on a default MATRIX44 being the identity, as MakeScale
    // does for its untouched elements.
    MATRIX44 r;
    r.SetTranslation(t);
    return r;
}

MATRIX44 MATRIX44::MakeScale(const COORD3& s) {
    MATRIX44 r;
    r.m[0] = s.x;
    r.m[5] = s.y;
    r.m[10] = s.z;
    return r;
}

// Turns world coordinates into those of a frame at position, without a general inversion. The axes
// become rows, and the dot products with position move that point to the origin. This is a true
// inverse if the axes are perpendicular unit vectors.
MATRIX44 MATRIX44::MakeRigidInverse(const COORD3& position, const COORD3& a, const COORD3& b, const COORD3& c) {
    MATRIX44 r;
    // The rows take the axes in reverse: c yields the resulting x, b the y and a the z.
    const COORD3* rows[3] = {&c, &b, &a};
    for (int row = 0; row < 3; ++row) {
        r.At(row, 0) = rows[row]->x;
        r.At(row, 1) = rows[row]->y;
        r.At(row, 2) = rows[row]->z;
        r.At(row, 3) = -Dot(*rows[row], position);
    }
    return r;
}

MATRIX44 MATRIX44::MakePerspective(float fieldOfViewDegrees, float aspect, float nearDistance, float farDistance) {
    MATRIX44 r;
    // The last row has to be (0, 0, 1, 0), so the default contents are cleared first, including
    // m[15].
    for (float& element : r.m) element = 0.0f;
    float f = 1.0f / std::tan(fieldOfViewDegrees * DEGREES_TO_RADIANS / 2.0f);
    r.m[0] = f / aspect;
    r.m[5] = f;
    // Maps depth to 0 at the near distance and 1 at the far one after the division by w. With near
    // 1 and far 101, m[10] is 1.01 and m[11] is -1.01: z = 1 gives 0, and z = 101 gives 101 / 101
    // = 1. Equal distances would divide by zero.
    r.m[10] = farDistance / (farDistance - nearDistance);
    r.m[11] = -nearDistance * farDistance / (farDistance - nearDistance);
    // Copies view-space z into w, so the later division by w shrinks things with distance.
    r.m[14] = 1.0f;
    return r;
}

// With column vectors, the product applies b first and then a.
void MATRIX44::Multiply(const MATRIX44& a, const MATRIX44& b, MATRIX44& out) {
    MATRIX44 product;  // out may be a or b
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column) {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k) sum += a.At(row, k) * b.At(k, column);
            product.At(row, column) = sum;
        }
    out = product;
}

// Reads twelve floats, the upper three rows in order; the bottom row keeps its default.
// ToSkinningMatrix writes the same twelve back and drops the bottom row.
MATRIX44 MATRIX44::FromSkinningMatrix(const float* rows) {
    MATRIX44 r;
    for (int e = 0; e < 12; ++e) r.m[e] = rows[e];
    return r;
}

void MATRIX44::ToSkinningMatrix(float* rows) const {
    for (int e = 0; e < 12; ++e) rows[e] = m[e];
}

void MATRIX44::Add(const MATRIX44& a, const MATRIX44& b, MATRIX44& out) {
    for (int e = 0; e < 16; ++e) out.m[e] = a.m[e] + b.m[e];
}

void MATRIX44::AddInPlace(const MATRIX44& other) {
    for (int e = 0; e < 16; ++e) m[e] += other.m[e];
}

void MATRIX44::Scale(float factor) {
    for (float& value : m) value *= factor;
}

// Exact comparison without a tolerance: a matrix holding a NaN isn't even equal to itself, while 0
// and -0 count as equal.
bool MATRIX44::Equals(const MATRIX44& other) const {
    for (int e = 0; e < 16; ++e)
        if (m[e] != other.m[e]) return false;
    return true;
}

// Treats the point as having w = 1, so the translation applies. The bottom row is ignored and
// nothing is divided by w, so a perspective matrix needs TransformCOORD4 instead.
COORD3 MATRIX44::TransformPoint(const COORD3& p) const {
    return {m[0] * p.x + m[1] * p.y + m[2] * p.z + m[3], m[4] * p.x + m[5] * p.y + m[6] * p.z + m[7],
            m[8] * p.x + m[9] * p.y + m[10] * p.z + m[11]};
}

COORD3 MATRIX44::TransformVector(const COORD3& v) const {
    return {m[0] * v.x + m[1] * v.y + m[2] * v.z, m[4] * v.x + m[5] * v.y + m[6] * v.z,
            m[8] * v.x + m[9] * v.y + m[10] * v.z};
}

COORD4 MATRIX44::TransformCOORD4(const COORD4& v) const {
    return {m[0] * v.x + m[1] * v.y + m[2] * v.z + m[3] * v.w, m[4] * v.x + m[5] * v.y + m[6] * v.z + m[7] * v.w,
            m[8] * v.x + m[9] * v.y + m[10] * v.z + m[11] * v.w, m[12] * v.x + m[13] * v.y + m[14] * v.z + m[15] * v.w};
}

// Inverts in place by cofactors and returns the determinant. inv gathers the transposed cofactors
// separately because each of them reads elements of the original matrix, which must stay intact
// until all sixteen are done.
float MATRIX44::Invert() {
    const float* a = m;
    float inv[16];
    inv[0] = a[5] * a[10] * a[15] - a[5] * a[11] * a[14] - a[9] * a[6] * a[15] + a[9] * a[7] * a[14] +
             a[13] * a[6] * a[11] - a[13] * a[7] * a[10];
    inv[4] = -a[4] * a[10] * a[15] + a[4] * a[11] * a[14] + a[8] * a[6] * a[15] - a[8] * a[7] * a[14] -
             a[12] * a[6] * a[11] + a[12] * a[7] * a[10];
    inv[8] = a[4] * a[9] * a[15] - a[4] * a[11] * a[13] - a[8] * a[5] * a[15] + a[8] * a[7] * a[13] +
             a[12] * a[5] * a[11] - a[12] * a[7] * a[9];
    inv[12] = -a[4] * a[9] * a[14] + a[4] * a[10] * a[13] + a[8] * a[5] * a[14] - a[8] * a[6] * a[13] -
              a[12] * a[5] * a[10] + a[12] * a[6] * a[9];
    inv[1] = -a[1] * a[10] * a[15] + a[1] * a[11] * a[14] + a[9] * a[2] * a[15] - a[9] * a[3] * a[14] -
             a[13] * a[2] * a[11] + a[13] * a[3] * a[10];
    inv[5] = a[0] * a[10] * a[15] - a[0] * a[11] * a[14] - a[8] * a[2] * a[15] + a[8] * a[3] * a[14] +
             a[12] * a[2] * a[11] - a[12] * a[3] * a[10];
    inv[9] = -a[0] * a[9] * a[15] + a[0] * a[11] * a[13] + a[8] * a[1] * a[15] - a[8] * a[3] * a[13] -
             a[12] * a[1] * a[11] + a[12] * a[3] * a[9];
    inv[13] = a[0] * a[9] * a[14] - a[0] * a[10] * a[13] - a[8] * a[1] * a[14] + a[8] * a[2] * a[13] +
              a[12] * a[1] * a[10] - a[12] * a[2] * a[9];
    inv[2] = a[1] * a[6] * a[15] - a[1] * a[7] * a[14] - a[5] * a[2] * a[15] + a[5] * a[3] * a[14] +
             a[13] * a[2] * a[7] - a[13] * a[3] * a[6];
    inv[6] = -a[0] * a[6] * a[15] + a[0] * a[7] * a[14] + a[4] * a[2] * a[15] - a[4] * a[3] * a[14] -
             a[12] * a[2] * a[7] + a[12] * a[3] * a[6];
    inv[10] = a[0] * a[5] * a[15] - a[0] * a[7] * a[13] - a[4] * a[1] * a[15] + a[4] * a[3] * a[13] +
              a[12] * a[1] * a[7] - a[12] * a[3] * a[5];
    inv[14] = -a[0] * a[5] * a[14] + a[0] * a[6] * a[13] + a[4] * a[1] * a[14] - a[4] * a[2] * a[13] -
              a[12] * a[1] * a[6] + a[12] * a[2] * a[5];
    inv[3] = -a[1] * a[6] * a[11] + a[1] * a[7] * a[10] + a[5] * a[2] * a[11] - a[5] * a[3] * a[10] -
             a[9] * a[2] * a[7] + a[9] * a[3] * a[6];
    inv[7] = a[0] * a[6] * a[11] - a[0] * a[7] * a[10] - a[4] * a[2] * a[11] + a[4] * a[3] * a[10] +
             a[8] * a[2] * a[7] - a[8] * a[3] * a[6];
    inv[11] = -a[0] * a[5] * a[11] + a[0] * a[7] * a[9] + a[4] * a[1] * a[11] - a[4] * a[3] * a[9] -
              a[8] * a[1] * a[7] + a[8] * a[3] * a[5];
    inv[15] = a[0] * a[5] * a[10] - a[0] * a[6] * a[9] - a[4] * a[1] * a[10] + a[4] * a[2] * a[9] + a[8] * a[1] * a[6] -
              a[8] * a[2] * a[5];

    // Expands along the first row, reusing the first column of inv, which holds exactly those
    // cofactors. An exact 0 returns before m is written, so the caller can recognise a singular
    // matrix by the 0 result.
    float determinant = a[0] * inv[0] + a[1] * inv[4] + a[2] * inv[8] + a[3] * inv[12];
    if (determinant == 0.0f) return 0.0f;
    float scale = 1.0f / determinant;
    for (int i = 0; i < 16; ++i) m[i] = inv[i] * scale;
    return determinant;
}

void MATRIX44::TransposeInPlace() {
    // Visits just the elements above the diagonal; visiting all of them would swap each pair twice
    // and restore the original.
    for (int row = 0; row < 4; ++row)
        for (int column = row + 1; column < 4; ++column) std::swap(m[4 * row + column], m[4 * column + row]);
}

// Expects a pure rotation in the upper 3 x 3 part; scale must be removed beforehand. It divides by
// a component that is known to be large enough, which is why there are two branches.
QUAT MATRIX44::ToQuat() const {
    QUAT q;
    float trace = At(0, 0) + At(1, 1) + At(2, 2);
    if (trace > 0.0f) {
        // For a rotation, trace + 1 is 4 w squared, so s is 2 w. The differences of mirrored
        // elements are 4 w x, 4 w y and 4 w z, and multiplying them by 0.5 / s leaves x, y and z.
        // The identity has trace 3, s = 2 and w = 1.
        float s = std::sqrt(trace + 1.0f);
        q.w = s / 2.0f;
        float s2 = 0.5f / s;
        q.x = (At(2, 1) - At(1, 2)) * s2;
        q.y = (At(0, 2) - At(2, 0)) * s2;
        q.z = (At(1, 0) - At(0, 1)) * s2;
        return q;
    }
    // With a trace of 0 or less w may be close to 0, so the largest diagonal element picks the
    // largest of x, y and z as divisor; j and k follow it cyclically. A half turn around x has
    // diagonal (1, -1, -1): i = 0, s = 2, x = 1 and the rest 0.
    int i = 0;
    if (At(0, 0) < At(1, 1)) i = 1;
    if (At(2, 2) > At(i, i)) i = 2;
    int j = (i + 1) % 3;
    int k = (j + 1) % 3;
    float components[3] = {0.0f, 0.0f, 0.0f};
    float s = std::sqrt(At(i, i) - (At(j, j) + At(k, k)) + 1.0f);
    components[i] = s / 2.0f;
    q.w = 0.0f;
    if (s != 0.0f) {
        float s2 = 0.5f / s;
        q.w = (At(k, j) - At(j, k)) * s2;
        components[j] = (At(j, i) + At(i, j)) * s2;
        components[k] = (At(k, i) + At(i, k)) * s2;
    }
    q.x = components[0];
    q.y = components[1];
    q.z = components[2];
    return q;
}

// The minimum is built before out is assigned, so out may be a or b, which lets a caller grow a
// bounding box in place.
COORD3& ComponentMin(COORD3& out, const COORD3& a, const COORD3& b) {
    out = COORD3(std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z));
    return out;
}

COORD3& ComponentMax(COORD3& out, const COORD3& a, const COORD3& b) {
    out = COORD3(std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z));
    return out;
}

void GetInverseMatrix(const MATRIX44& source, MATRIX44& out) {
    // Working on a copy keeps source intact and allows out to be the same matrix. As Invert leaves
    // a singular matrix alone, out then receives source unchanged.
    MATRIX44 copy = source;
    copy.Invert();
    out = copy;
}

// Rotation around a unit axis; the axis isn't normalised here. A quarter turn around z puts -1 in
// m[1] and 1 in m[4], turning +x to +y, the same sense as RotateAroundAxis.
MATRIX44 MatrixFromAxisAngle(const COORD3& a, float angle) {
    float c = std::cos(angle);
    float s = std::sin(angle);
    float t = 1.0f - c;
    MATRIX44 r;
    r.m[0] = a.x * a.x * t + c;
    r.m[1] = a.x * a.y * t - a.z * s;
    r.m[2] = a.x * a.z * t + a.y * s;
    r.m[4] = a.x * a.y * t + a.z * s;
    r.m[5] = a.y * a.y * t + c;
    r.m[6] = a.y * a.z * t - a.x * s;
    r.m[8] = a.x * a.z * t - a.y * s;
    r.m[9] = a.y * a.z * t + a.x * s;
    r.m[10] = a.z * a.z * t + c;
    return r;
}

void MatrixFromEulerAngles(MATRIX44& matrix, float angleX, float angleY, float angleZ) {
    float cx = std::cos(angleX), sx = std::sin(angleX);
    float cy = std::cos(angleY), sy = std::sin(angleY);
    float cz = std::cos(angleZ), sz = std::sin(angleZ);
    // These three are the transposes of what MatrixFromAxisAngle builds, so the angles turn the
    // opposite way: a quarter turn in angleZ alone puts 1 in element (0, 1) and -1 in (1, 0).
    const float rx[3][3] = {{1, 0, 0}, {0, cx, sx}, {0, -sx, cx}};
    const float ry[3][3] = {{cy, 0, -sy}, {0, 1, 0}, {sy, 0, cy}};
    const float rz[3][3] = {{cz, sz, 0}, {-sz, cz, 0}, {0, 0, 1}};
    float zx[3][3];
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) zx[r][c] = rz[r][0] * rx[0][c] + rz[r][1] * rx[1][c] + rz[r][2] * rx[2][c];
    // The full product is rz * rx * ry, so a column vector is turned around y, then x, then z.
    // Just the upper 3 x 3 part is written: the caller's translation and bottom row survive and
    // must already be valid.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) matrix.At(r, c) = zx[r][0] * ry[0][c] + zx[r][1] * ry[1][c] + zx[r][2] * ry[2][c];
}

void MatrixFromPlacement(const COORD3& position, const COORD3& direction, const COORD3& upHint, float distance,
                         float scale, MATRIX44& out) {
    COORD3 forward = NormalizedOrUp(direction);
    COORD3 up = NormalizedOrUp(upHint);
    COORD3 side = NormalizedOrUp(Cross(forward, up));
    // Recomputed from side and forward, because the hint may lean towards the direction and just
    // settles which side is up.
    up = NormalizedOrUp(Cross(side, forward));
    MATRIX44 rotation = MATRIX44::FromAxes(side, up, direction, COORD3());
    MATRIX44 scaled;
    MATRIX44::Multiply(rotation, MATRIX44::MakeScale({scale, scale, scale}), scaled);
    // The scale is applied first, then the rotation, then the translation, so the scale doesn't
    // affect the position.
    MATRIX44::Multiply(MATRIX44::MakeTranslation(position + direction * distance), scaled, out);
}

// ---- Planes and segments ----

COORD4 PlaneFromPoints(const COORD3& p0, const COORD3& p1, const COORD3& p2) {
    // The order of the points decides which way the normal faces: (1, 0, 5), (0, 1, 5), (0, 0, 5)
    // gives (0, 0, 1) and w = -5, and swapping the first two flips it. Points on one line have no
    // normal and get (0, 0, 1) through p0.
    COORD3 normal = NormalizedOrUp(Cross(p0 - p2, p1 - p2));
    return COORD4(normal, -Dot(normal, p0));
}

// Returns 0 when the ray runs parallel to the plane, 1 for a hit at or ahead of the origin and 2
// for one behind it. t and hit are written for 1 and 2 but left untouched for 0. t counts in
// lengths of direction, so it is a distance for a unit direction.
int PlaneIntersectRay(const COORD4& plane, const COORD3& origin, const COORD3& direction, float& t, COORD3& hit) {
    COORD3 normal = plane.XYZ();
    float d = Dot(normal, direction);
    if (d > -1e-5f && d < 1e-5f) return 0;
    t = -(Dot(normal, origin) + plane.w) / d;
    hit = origin + direction * t;
    return t < 0.0f ? 2 : 1;
}

int PlaneIntersectRay(const COORD4& plane, const COORD3& origin, const COORD3& direction, float& t) {
    COORD3 hit;
    return PlaneIntersectRay(plane, origin, direction, t, hit);
}

// Note that end comes before start in the parameters, unlike in the distance functions that call
// this. With start (0, 0, 0), end (4, 0, 0) and point (1, 3, 0), o is 4 and the squared length 16,
// giving (1, 0, 0).
void ClosestPointOnSegment(COORD3& out, const COORD3& point, const COORD3& end, const COORD3& start) {
    COORD3 along = end - start;
    float o = Dot(along, point - start);
    float squaredLength = along.LengthSquared();
    // A segment of zero length has o = 0 and takes this branch, so the division below never sees a
    // zero length.
    if (!(o > 0.0f))
        out = start;
    else if (o >= squaredLength)
        out = end;
    else
        out = start + along * (o / squaredLength);
}

float DistancePointSegmentSquared(const COORD3& point, const COORD3& start, const COORD3& end) {
    COORD3 closest;
    ClosestPointOnSegment(closest, point, end, start);
    return (point - closest).LengthSquared();
}

float DistancePointSegment(const COORD3& point, const COORD3& start, const COORD3& end) {
    return SquareRootOrZero(DistancePointSegmentSquared(point, start, end));
}

float DistancePointSegmentClosest(const COORD3& point, const COORD3& start, const COORD3& end, COORD3& closest) {
    ClosestPointOnSegment(closest, point, end, start);
    return SquareRootOrZero((point - closest).LengthSquared());
}

float DistancePointSegment2D(const COORD3& point, const COORD3& start, const COORD3& end) {
    return DistancePointSegment({point.x, point.y, 0.0f}, {start.x, start.y, 0.0f}, {end.x, end.y, 0.0f});
}

// Finds the fractions s along p and t along q where the segments come closest. It solves for the
// infinite lines first, then moves s and t back into 0 to 1. Numerators and denominators stay
// separate until the end, so the range checks need no division.
void ClosestPointsOfSegments(const COORD3& p0, const COORD3& p1, const COORD3& q0, const COORD3& q1, float& s,
                             float& t) {
    COORD3 u = p1 - p0;
    COORD3 v = q1 - q0;
    COORD3 w = p0 - q0;
    float a = Dot(u, u), b = Dot(u, v), c = Dot(v, v), d = Dot(u, w), e = Dot(v, w);
    float denominator = a * c - b * b;
    float sN, sD, tN, tD;
    // Parallel lines have no single closest pair, so s starts at 0 and t comes from projecting p0
    // onto q.
    if (denominator < TINY) {
        sN = 0.0f;
        sD = 1.0f;
        tN = e;
        tD = c;
    } else {
        sN = b * e - c * d;
        tN = a * e - b * d;
        sD = tD = denominator;
        // Once s is held at an end, the t of the two lines no longer applies and is recomputed by
        // projecting that end of p onto q: e / c for p0, (e + b) / c for p1.
        if (sN < 0.0f) {
            sN = 0.0f;
            tN = e;
            tD = c;
        } else if (sN > sD) {
            sN = sD;
            tN = e + b;
            tD = c;
        }
    }
    if (tN < 0.0f) {
        tN = 0.0f;
        // With t held at q0, s is found again by projecting q0 onto p, which is -d / a, limited to
        // 0 to 1. The branch for t beyond q1 does the same with b - d.
        if (-d < 0.0f)
            sN = 0.0f;
        else if (-d > a)
            sN = sD;
        else {
            sN = -d;
            sD = a;
        }
    } else if (tN > tD) {
        tN = tD;
        if (b - d < 0.0f)
            sN = 0.0f;
        else if (b - d > a)
            sN = sD;
        else {
            sN = b - d;
            sD = a;
        }
    }
    s = std::fabs(sN) < TINY ? 0.0f : sN / sD;
    // The test also avoids 0 / 0: when q is a single point, both e and c are 0 and t becomes 0.
    t = std::fabs(tN) < TINY ? 0.0f : tN / tD;
}

float SegmentDistanceSquared(const COORD3& p0, const COORD3& p1, const COORD3& q0, const COORD3& q1) {
    float s, t;
    ClosestPointsOfSegments(p0, p1, q0, q1, s, t);
    COORD3 onP = p0 + (p1 - p0) * s;
    COORD3 onQ = q0 + (q1 - q0) * t;
    return (onP - onQ).LengthSquared();
}

// Works in x and y; z matters just for the reported point, which is interpolated along the first
// segment. Touching end points count as an intersection. Point may be null and is written for
// SEGMENTS_INTERSECT alone.
int IntersectSegments2D(const COORD3& a0, const COORD3& a1, const COORD3& b0, const COORD3& b1, COORD3* point) {
    float denominator = (a1.x - a0.x) * (b1.y - b0.y) - (a1.y - a0.y) * (b1.x - b0.x);
    float na = (b1.x - b0.x) * (a0.y - b0.y) - (b1.y - b0.y) * (a0.x - b0.x);
    float nb = (a1.x - a0.x) * (a0.y - b0.y) - (a1.y - a0.y) * (a0.x - b0.x);
    // Parallel segments on the same line are reported as collinear whether or not they overlap; a
    // caller that cares has to check that itself.
    if (std::fabs(denominator) <= TINY) return (na == 0.0f && nb == 0.0f) ? SEGMENTS_COLLINEAR : SEGMENTS_PARALLEL;
    float ua = na / denominator;
    float ub = nb / denominator;
    if (ua < 0.0f || ua > 1.0f || ub < 0.0f || ub > 1.0f) return SEGMENTS_DISJOINT;
    if (point) *point = a0 + (a1 - a0) * ua;
    return SEGMENTS_INTERSECT;
}

// ---- cBox ----

void cBox::Clear() {
    mCentre = {};
    for (int k = 0; k < 3; ++k) {
        mAxes[k] = {};
        mHalfExtents[k] = 0.0f;
    }
}

void cBox::SetInfinite() {
    mCentre = {};
    mAxes[0] = {1, 0, 0};
    mAxes[1] = {0, 1, 0};
    mAxes[2] = {0, 0, 1};
    for (float& extent : mHalfExtents) extent = INFINITE_EXTENT;
}

void cBox::Set(const COORD3& centre, const QUAT& rotation, const COORD3& halfExtents) {
    mCentre = centre;
    const COORD3 units[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    for (int k = 0; k < 3; ++k) {
        mAxes[k] = rotation.RotateVector(units[k]);
        // Keeps the axes at unit length even if the quaternion isn't, since the tests below
        // compare projections on the axes directly with the half extents.
        mAxes[k].Normalize();
    }
    mHalfExtents[0] = halfExtents.x;
    mHalfExtents[1] = halfExtents.y;
    mHalfExtents[2] = halfExtents.z;
}

// The absolute values keep the extents from being negative, which the containment test and the
// clamp range in ClosestPoint depend on.
void cBox::SetHalfExtentsFrom(const COORD3& v) {
    mHalfExtents[0] = std::fabs(v.x);
    mHalfExtents[1] = std::fabs(v.y);
    mHalfExtents[2] = std::fabs(v.z);
}

bool cBox::ContainsPoint(const COORD3& p) const {
    COORD3 offset = p - mCentre;
    for (int k = 0; k < 3; ++k)
        if (std::fabs(Dot(offset, mAxes[k])) > mHalfExtents[k]) return false;
    return true;
}

// Clamps the offset along each axis and rebuilds the point from the clamped parts. A point inside
// comes back as itself; ClosestSurfacePoint handles that case separately.
COORD3 cBox::ClosestPoint(const COORD3& p) const {
    COORD3 offset = p - mCentre;
    COORD3 result = mCentre;
    for (int k = 0; k < 3; ++k) result += mAxes[k] * ClampF(Dot(offset, mAxes[k]), -mHalfExtents[k], mHalfExtents[k]);
    return result;
}

int cBox::NearestFace(const COORD3& p) const {
    COORD3 offset = p - mCentre;
    int nearest = 0;
    float best = 0.0f;
    for (int k = 0; k < 3; ++k) {
        float along = Dot(offset, mAxes[k]);
        float toPositive = std::fabs(mHalfExtents[k] - along);
        float toNegative = std::fabs(mHalfExtents[k] + along);
        if (k == 0 || toPositive < best) {
            best = toPositive;
            nearest = 2 * k;
        }
        if (toNegative < best) {
            best = toNegative;
            nearest = 2 * k + 1;
        }
    }
    return nearest;
}

COORD3 cBox::ClosestSurfacePoint(const COORD3& p) const {
    if (!ContainsPoint(p)) return ClosestPoint(p);
    int face = NearestFace(p);
    int axis = face / 2;
    COORD3 offset = p - mCentre;
    COORD3 result = mCentre;
    for (int k = 0; k < 3; ++k) {
        float along = Dot(offset, mAxes[k]);
        // From inside, the shortest way out is straight through the nearest face, so one
        // coordinate moves onto it and the other two stay.
        if (k == axis) along = (face % 2 == 0) ? mHalfExtents[k] : -mHalfExtents[k];
        result += mAxes[k] * along;
    }
    return result;
}

// The distance is unsigned: a point 0.2 inside a face and one 0.2 outside it both give 0.2.
// ContainsPoint tells them apart.
float cBox::DistanceToSurface(const COORD3& p) const { return (p - ClosestSurfacePoint(p)).Length(); }

COORD3 cBox::GetFaceNormal(int face) const {
    if (face < 0 || face > 5) return {0.0f, 0.0f, 1.0f};
    return (face % 2 == 0) ? mAxes[face / 2] : -mAxes[face / 2];
}

// Just the sign of each argument counts, and 0 selects the plus side.
COORD3 cBox::GetCorner(int xSign, int ySign, int zSign) const {
    const int signs[3] = {xSign, ySign, zSign};
    COORD3 corner = mCentre;
    for (int k = 0; k < 3; ++k) corner += mAxes[k] * (signs[k] < 0 ? -mHalfExtents[k] : mHalfExtents[k]);
    return corner;
}

// Separating axis test: two boxes are apart exactly when their projections on one of 15 directions
// don't overlap, namely the three axes of each box and the nine cross products. Any gap ends the
// test early; boxes that merely touch count as intersecting.
bool cBox::Intersects(const cBox& other) const {
    float rotation[3][3];
    float absolute[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            rotation[i][j] = Dot(mAxes[i], other.mAxes[j]);
            absolute[i][j] = std::fabs(rotation[i][j]) + TINY;
        }
    COORD3 between = other.mCentre - mCentre;
    // The offset is expressed in this box's axes, so the later tests need just t and the rotation
    // table, not world coordinates.
    const float t[3] = {Dot(between, mAxes[0]), Dot(between, mAxes[1]), Dot(between, mAxes[2])};
    const float* a = mHalfExtents;
    const float* b = other.mHalfExtents;

    for (int i = 0; i < 3; ++i) {
        float rb = b[0] * absolute[i][0] + b[1] * absolute[i][1] + b[2] * absolute[i][2];
        if (std::fabs(t[i]) > a[i] + rb) return false;
    }
    for (int j = 0; j < 3; ++j) {
        float ra = a[0] * absolute[0][j] + a[1] * absolute[1][j] + a[2] * absolute[2][j];
        float projected = t[0] * rotation[0][j] + t[1] * rotation[1][j] + t[2] * rotation[2][j];
        if (std::fabs(projected) > ra + b[j]) return false;
    }
    // The nine cross products of an axis of this box with an axis of the other.
    for (int i = 0; i < 3; ++i) {
        int i1 = (i + 1) % 3, i2 = (i + 2) % 3;
        for (int j = 0; j < 3; ++j) {
            int j1 = (j + 1) % 3, j2 = (j + 2) % 3;
            float ra = a[i1] * absolute[i2][j] + a[i2] * absolute[i1][j];
            float rb = b[j1] * absolute[i][j2] + b[j2] * absolute[i][j1];
            float projected = t[i2] * rotation[i1][j] - t[i1] * rotation[i2][j];
            if (std::fabs(projected) > ra + rb) return false;
        }
    }
    return true;
}

// Cuts the segment against the three pairs of opposite faces, narrowing the range low to high that
// lies within all of them. entry and exit are fractions of the segment; a start inside the box
// gives entry 0 and hit equal to start. The outputs are left unwritten on a miss.
bool cBox::IntersectSegment(const COORD3& start, const COORD3& end, float& entry, float& exit, COORD3& hit) const {
    COORD3 offset = start - mCentre;
    COORD3 along = end - start;
    float low = 0.0f, high = 1.0f;
    for (int k = 0; k < 3; ++k) {
        float s = Dot(offset, mAxes[k]);
        float d = Dot(along, mAxes[k]);
        // The segment runs parallel to this pair of faces, so it is either between them all along,
        // leaving the range as it is, or never.
        if (std::fabs(d) < TINY) {
            if (std::fabs(s) > mHalfExtents[k]) return false;
            continue;
        }
        float t0 = (-mHalfExtents[k] - s) / d;
        float t1 = (mHalfExtents[k] - s) / d;
        // A segment running against the axis meets the plus face first, so the two fractions are
        // put in order.
        if (t0 > t1) {
            float swap = t0;
            t0 = t1;
            t1 = swap;
        }
        if (t0 > low) low = t0;
        if (t1 < high) high = t1;
        if (low > high) return false;
    }
    entry = low;
    exit = high;
    hit = start + along * low;
    return true;
}

// Tests the twelve edges of each box against the other box, since either one may be the box whose
// edges pierce the other. A box wholly inside the other is found too, as its edges start inside.
// point is untouched when nothing is found.
bool cBox::IntersectBox(const cBox& other, COORD3& point) const {
    bool found = false;
    const cBox* boxes[2][2] = {{this, &other}, {&other, this}};
    for (const auto& pair : boxes) {
        const cBox& edges = *pair[0];
        const cBox& against = *pair[1];
        // The four edges along each axis, from the minus to the plus side of that axis.
        for (int axis = 0; axis < 3; ++axis)
            for (int edge = 0; edge < 4; ++edge) {
                int signs[3];
                signs[axis] = -1;
                signs[(axis + 1) % 3] = (edge & 1) ? 1 : -1;
                signs[(axis + 2) % 3] = (edge & 2) ? 1 : -1;
                COORD3 from = edges.GetCorner(signs[0], signs[1], signs[2]);
                signs[axis] = 1;
                COORD3 to = edges.GetCorner(signs[0], signs[1], signs[2]);
                float entry, exit;
                COORD3 hit;
                if (!against.IntersectSegment(from, to, entry, exit, hit)) continue;
                // Each further hit is averaged with the running point, so later hits weigh more:
                // three hits count 1/4, 1/4 and 1/2. The result is a representative contact point
                // that depends on the edge order, not the centre of all hits.
                point = found ? (point + hit) * 0.5f : hit;
                found = true;
            }
    }
    return found;
}

bool SnapBoxToGrid(tGridBounds& bounds) {
    bool changed = false;
    float* minimum[3] = {&bounds.mMin.x, &bounds.mMin.y, &bounds.mMin.z};
    float* maximum[3] = {&bounds.mMax.x, &bounds.mMax.y, &bounds.mMax.z};
    for (int k = 0; k < 3; ++k) {
        float low = std::trunc(*minimum[k] * bounds.mInverseCellSize) * bounds.mCellSize;
        // mInverseCellSize has to be the reciprocal of mCellSize. With a cell size of 2, a minimum
        // of 3 becomes 2, and a maximum of 5 gives trunc(2.5) + 1 = 3 cells, or 6.
        float high = (std::trunc(*maximum[k] * bounds.mInverseCellSize) + 1.0f) * bounds.mCellSize;
        if (low != *minimum[k] || high != *maximum[k]) changed = true;
        *minimum[k] = low;
        *maximum[k] = high;
    }
    return changed;
}

// ---- Curves, noise and ballistics ----

void cHermiteCurve2D::Set(const COORD3& p0, const COORD3& m0, const COORD3& p1, const COORD3& m1) {
    // Expands the Hermite form into the coefficients of t^3, t^2, t and 1, so that Evaluate needs
    // three multiplications per coordinate. These are the same weights as in HermiteInterpolate;
    // the z of the inputs is ignored.
    auto fill = [](float* c, float start, float startTangent, float finish, float finishTangent) {
        c[0] = 2 * start - 2 * finish + startTangent + finishTangent;
        c[1] = -3 * start + 3 * finish - 2 * startTangent - finishTangent;
        c[2] = startTangent;
        c[3] = start;
    };
    fill(mX, p0.x, m0.x, p1.x, m1.x);
    fill(mY, p0.y, m0.y, p1.y, m1.y);
}

COORD3 cHermiteCurve2D::Evaluate(float t) const {
    // Unlike HermiteInterpolate, t isn't clamped, so values outside 0 to 1 continue the cubic
    // beyond its end points.
    auto cubic = [t](const float* c) { return ((c[0] * t + c[1]) * t + c[2]) * t + c[3]; };
    return {cubic(mX), cubic(mY), 0.0f};
}

float cNoise::Noise1(int32_t n) const {
    // Unsigned arithmetic: the hash relies on wrapping at 32 bits.
    uint32_t h = (static_cast<uint32_t>(n) << 13) ^ static_cast<uint32_t>(n);
    // The same n with the same mP, mQ and mR gives the same value, so the noise is repeatable
    // without stored state.
    uint32_t mixed = h * (h * h * static_cast<uint32_t>(mP) + static_cast<uint32_t>(mQ)) + static_cast<uint32_t>(mR);
    // Masking the top bit leaves 0 to 2^31 - 1; dividing by 2^30 gives 0 to 2, and so a result
    // between -1 and 1.
    return 1.0f - static_cast<float>(static_cast<int32_t>(mixed & 0x7FFFFFFFu)) / 1073741824.0f;
}

bool BallisticFlight(float height, float angle, float speed, float& distance, float& time, float& apex) {
    float v = speed * std::sin(angle);
    // Time until the projectile falls from the height to 0: height + v t - g t^2 / 2 = 0.
    float discriminant = v * v + 2.0f * GRAVITY * height;
    // Also rejects NaN, and a launch from height 0 without vertical speed, which has no flight.
    // The outputs are then left unwritten.
    if (!(discriminant > 0.0f)) return false;
    // The larger root of the equation is the landing; from a positive height the other one lies
    // before the launch.
    time = (v + std::sqrt(discriminant)) / GRAVITY;
    distance = time * speed * std::cos(angle);
    float k = v / GRAVITY;
    apex = height + v * k - 4.905f * k * k;
    return true;
}

// Works backwards from BallisticFlight: finds the launch that peaks at apexHeight and comes down
// to height 0 after the given horizontal distance. The apex fixes the vertical speed, that fixes
// the flight time, and the distance then fixes the horizontal speed. On false, angle and speed are
// left unwritten.
bool BallisticLaunch(float startHeight, float apexHeight, float distance, float& angle, float& speed) {
    if (apexHeight < startHeight) return false;
    float v = std::sqrt(2.0f * GRAVITY * (apexHeight - startHeight));
    // This works out to 2 * GRAVITY * apexHeight, so it is negative when the apex lies below the
    // landing height of 0, which can't be reached.
    float discriminant = v * v + 2.0f * GRAVITY * startHeight;
    if (discriminant < 0.0f) return false;
    float root = std::sqrt(discriminant);
    float rising = (v + root) / GRAVITY;
    float falling = (v - root) / GRAVITY;
    float time = rising > falling ? rising : falling;
    // Start and apex both at height 0 leave no time in the air, and the division for the
    // horizontal speed would fail.
    if (std::fabs(time) < TINY) return false;
    float horizontal = distance / time;
    angle = std::atan2(v, horizontal);
    speed = std::sqrt(v * v + horizontal * horizontal);
    return true;
}
