// The value types and numeric routines the whole game shares: vectors, quaternions, matrices, rigid
// transforms, planes, segments, oriented boxes, a 2-D curve, a lattice noise hash, angles and ballistics.
// Conventions: radians unless a routine says degrees; y is up; heading = atan2(x, z) measured in the x-z
// plane from +z towards +x; pitch upwards from that plane. Matrices are stored row by row, act on column
// vectors (p' = M p) and keep their translation in m[3], m[7], m[11]. Quaternions are (x, y, z, w).
#pragma once

#include <cstdint>

constexpr float PI = 3.14159265f;
constexpr float TWO_PI = 6.2831855f;
constexpr float INV_TWO_PI = 0.15915494f;
constexpr float DEGREES_TO_RADIANS = 0.017453294f;
constexpr float GRAVITY = 9.81f;

// ---- Scalars and angles ----

float WrapAngle(float angle);                   // into -pi..pi
float AngleDifference(float a, float b);        // a - b wrapped, from the fractional turns of each
float ClampF(float value, float lo, float hi);  // hi wins when lo > hi
inline float MaxOf(float a, float b) { return a > b ? a : b; }
inline float MinF(float a, float b) { return a < b ? a : b; }
inline float SignOf(float value) { return value < 0.0f ? -1.0f : 1.0f; }
float CeilFloat(float value);
bool IsNaN(float value);
// Linear map of x from x0..x1 onto y0..y1, clamped to the range between y0 and y1 (no guard for x0 == x1).
float InterpolateClamped(float x, float x0, float y0, float x1, float y1);
float HermiteInterpolate(float p0, float p1, float m0, float m1, float t);  // t clamped to 0..1

// ---- Vectors ----

struct COORD3 {
    float x = 0.0f, y = 0.0f, z = 0.0f;

    constexpr COORD3() = default;
    constexpr COORD3(float ax, float ay, float az) : x(ax), y(ay), z(az) {}

    COORD3 operator+(const COORD3& o) const { return {x + o.x, y + o.y, z + o.z}; }
    COORD3 operator-(const COORD3& o) const { return {x - o.x, y - o.y, z - o.z}; }
    COORD3 operator-() const { return {-x, -y, -z}; }
    COORD3 operator*(float s) const { return {x * s, y * s, z * s}; }
    COORD3 operator/(float s) const { return {x / s, y / s, z / s}; }
    COORD3& operator+=(const COORD3& o) { return *this = *this + o; }
    COORD3& operator-=(const COORD3& o) { return *this = *this - o; }
    COORD3& operator*=(float s) { return *this = *this * s; }
    bool operator==(const COORD3& o) const { return x == o.x && y == o.y && z == o.z; }
    bool operator!=(const COORD3& o) const { return !(*this == o); }

    float LengthSquared() const { return x * x + y * y + z * z; }
    float Length() const;    // 0 when the squared length is not positive
    float LengthXY() const;  // of x and y only
    float Normalize();       // in place; returns the length; a zero vector is left as it is
    // Unit vector into out, (0, 0, 1) for a zero vector; returns the squared length.
    float GetNormalized(COORD3& out) const;
    bool IsValid() const;  // no component is NaN

    static COORD3 SafeNormalize(const COORD3& v);  // divided by the larger of its length and 1e-20
    static COORD3 FromHeadingPitch(float heading, float pitch);
    // Rodrigues' rotation about a unit axis.
    static COORD3 RotateAroundAxis(const COORD3& v, const COORD3& axis, float angle);
};

inline COORD3 operator*(float s, const COORD3& v) { return v * s; }
inline float Dot(const COORD3& a, const COORD3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline COORD3 Cross(const COORD3& a, const COORD3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
// Per component; out may be a or b. Returns out.
COORD3& ComponentMin(COORD3& out, const COORD3& a, const COORD3& b);
COORD3& ComponentMax(COORD3& out, const COORD3& a, const COORD3& b);
void DirectionToHeadingPitch(float x, float y, float z, float& heading, float& pitch);
COORD3 OrbitToPosition(const COORD3& centre, float distance, float heading, float pitch);

// Also the 16-byte unit of shader constants, and a plane: normal (x, y, z) and offset w with n.p + w = 0.
struct COORD4 {
    float x = 0.0f, y = 0.0f, z = 0.0f, w = 0.0f;

    constexpr COORD4() = default;
    constexpr COORD4(float ax, float ay, float az, float aw) : x(ax), y(ay), z(az), w(aw) {}
    COORD4(const COORD3& v, float aw) : x(v.x), y(v.y), z(v.z), w(aw) {}

    COORD3 XYZ() const { return {x, y, z}; }
    bool operator==(const COORD4& o) const { return x == o.x && y == o.y && z == o.z && w == o.w; }
};

// ---- Quaternions ----

struct QUAT {
    float x = 0.0f, y = 0.0f, z = 0.0f, w = 1.0f;

    constexpr QUAT() = default;
    constexpr QUAT(float ax, float ay, float az, float aw) : x(ax), y(ay), z(az), w(aw) {}

    QUAT operator-() const { return {-x, -y, -z, -w}; }
    bool operator==(const QUAT& o) const { return x == o.x && y == o.y && z == o.z && w == o.w; }

    static QUAT FromAxisAngle(const COORD3& axis, float angle, bool normaliseAxis);
    static QUAT FromEuler(float angleX, float angleY, float angleZ);
    static QUAT Multiply(const QUAT& p, const QUAT& q);           // the Hamilton product p q
    static QUAT MultiplySimd(const QUAT& p, const QUAT& q);       // the same with four-wide operations
    static QUAT ConjugateMultiply(const QUAT& p, const QUAT& q);  // conjugate(p) q
    // Shorter-arc spherical interpolation; the result is not normalised.
    static QUAT Slerp(const QUAT& a, const QUAT& b, float t);

    float Dot(const QUAT& o) const { return x * o.x + y * o.y + z * o.z + w * o.w; }
    QUAT GetConjugate() const { return {-x, -y, -z, w}; }
    QUAT GetInverse() const;     // no guard for a zero quaternion
    QUAT GetNormalized() const;  // no guard for a zero quaternion
    COORD3 RotateVector(const COORD3& v) const;
    float GetHeadingOf(const COORD3& v) const;
    void ToAxisAngle(COORD3& axis, float& angle) const;
    void RotateTowards(const QUAT& target, float step);
};

// ---- Rigid transforms and matrices ----

struct TRANSFORM {
    QUAT mRotation;
    COORD3 mTranslation;

    TRANSFORM() = default;  // identity
    TRANSFORM(const COORD3& translation, const QUAT& rotation) : mRotation(rotation), mTranslation(translation) {}

    void Set(const COORD3& translation, const QUAT& rotation) {
        mTranslation = translation;
        mRotation = rotation;
    }
    void Interpolate(const TRANSFORM& a, const TRANSFORM& b, float t);
    void MoveTowards(const TRANSFORM& target, float distanceStep, float rotationStep);
};

struct MATRIX44 {
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};  // identity

    float& At(int row, int column) { return m[4 * row + column]; }
    float At(int row, int column) const { return m[4 * row + column]; }
    COORD3 GetTranslation() const { return {m[3], m[7], m[11]}; }
    void SetTranslation(const COORD3& t) {
        m[3] = t.x;
        m[7] = t.y;
        m[11] = t.z;
    }

    static MATRIX44 FromQuatTranslation(const QUAT& q, const COORD3& t);
    static MATRIX44 FromScaleQuatTranslation(const COORD3& s, const QUAT& q, const COORD3& t);
    static MATRIX44 FromTransform(const TRANSFORM& transform);
    static MATRIX44 FromQuatPosition(const QUAT& q, const COORD3& position);
    static MATRIX44 FromAxes(const COORD3& xAxis, const COORD3& yAxis, const COORD3& zAxis, const COORD3& t);
    static MATRIX44 MakeTranslation(const COORD3& t);
    static MATRIX44 MakeScale(const COORD3& s);
    // Rotation rows c, b, a with translations -(row . position): the view matrix of a camera.
    static MATRIX44 MakeRigidInverse(const COORD3& position, const COORD3& a, const COORD3& b, const COORD3& c);
    static MATRIX44 MakePerspective(float fieldOfViewDegrees, float aspect, float nearDistance, float farDistance);
    static void Multiply(const MATRIX44& a, const MATRIX44& b, MATRIX44& out);  // out = a x b: b applies first
    // A skinning matrix is the first three rows (12 floats): p' = R p + t, the bottom row 0, 0, 0, 1 implied.
    static MATRIX44 FromSkinningMatrix(const float* rows);
    void ToSkinningMatrix(float* rows) const;
    static void Add(const MATRIX44& a, const MATRIX44& b, MATRIX44& out);  // per element
    void AddInPlace(const MATRIX44& other);
    void Scale(float factor);                  // every element
    bool Equals(const MATRIX44& other) const;  // all 16 elements exactly

    COORD3 TransformPoint(const COORD3& p) const;   // rotation part times p plus translation
    COORD3 TransformVector(const COORD3& v) const;  // rotation part only
    COORD4 TransformCOORD4(const COORD4& v) const;  // the full 4x4 product
    // In place by cofactors; returns the determinant. A singular matrix is left unchanged and 0 returned.
    float Invert();
    // Rows become columns: after Invert, the inverse transpose that takes planes through a transform.
    void TransposeInPlace();
    QUAT ToQuat() const;
};

void GetInverseMatrix(const MATRIX44& source, MATRIX44& out);
MATRIX44 MatrixFromAxisAngle(const COORD3& unitAxis, float angle);
// Replaces the rotation part by Rz Rx Ry; the translation stays.
void MatrixFromEulerAngles(MATRIX44& matrix, float angleX, float angleY, float angleZ);
// out = T R S: a local point p lands at position + distance x direction + R (scale p).
void MatrixFromPlacement(const COORD3& position, const COORD3& direction, const COORD3& upHint, float distance,
                         float scale, MATRIX44& out);

// ---- Planes and segments ----

COORD4 PlaneFromPoints(const COORD3& p0, const COORD3& p1, const COORD3& p2);
// 0 when the direction is parallel to the plane, 2 when the hit lies behind the origin, else 1.
int PlaneIntersectRay(const COORD4& plane, const COORD3& origin, const COORD3& direction, float& t, COORD3& hit);
int PlaneIntersectRay(const COORD4& plane, const COORD3& origin, const COORD3& direction, float& t);

float DistancePointSegmentClosest(const COORD3& point, const COORD3& start, const COORD3& end, COORD3& closest);
float DistancePointSegment(const COORD3& point, const COORD3& start, const COORD3& end);
float DistancePointSegment2D(const COORD3& point, const COORD3& start, const COORD3& end);  // x and y only
float DistancePointSegmentSquared(const COORD3& point, const COORD3& start, const COORD3& end);
// Note the order: the end comes before the start.
void ClosestPointOnSegment(COORD3& out, const COORD3& point, const COORD3& end, const COORD3& start);
// Parameters s on p0..p1 and t on q0..q1 of the closest points of the two segments.
void ClosestPointsOfSegments(const COORD3& p0, const COORD3& p1, const COORD3& q0, const COORD3& q1, float& s,
                             float& t);
float SegmentDistanceSquared(const COORD3& p0, const COORD3& p1, const COORD3& q0, const COORD3& q1);

enum : int32_t {
    SEGMENTS_DISJOINT = 0,
    SEGMENTS_INTERSECT = 1,
    SEGMENTS_PARALLEL = 2,
    SEGMENTS_COLLINEAR = 3,
};
// In x and y; the point is written only for a single intersection and when point is not null.
int IntersectSegments2D(const COORD3& a0, const COORD3& a1, const COORD3& b0, const COORD3& b1, COORD3* point);

// ---- Oriented boxes ----

// Face k (0..5) lies on axis k / 2, on the positive side when k is even.
class cBox {
public:
    COORD3 mCentre;
    COORD3 mAxes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    float mHalfExtents[3] = {0.0f, 0.0f, 0.0f};

    void Clear();
    void SetInfinite();
    void Set(const COORD3& centre, const QUAT& rotation, const COORD3& halfExtents);
    void SetHalfExtentsFrom(const COORD3& v);

    bool ContainsPoint(const COORD3& p) const;  // inclusive on the faces
    COORD3 ClosestPoint(const COORD3& p) const;
    COORD3 ClosestSurfacePoint(const COORD3& p) const;
    float DistanceToSurface(const COORD3& p) const;
    int NearestFace(const COORD3& p) const;
    COORD3 GetFaceNormal(int face) const;
    COORD3 GetCorner(int xSign, int ySign, int zSign) const;  // a negative sign takes the minus side

    bool Intersects(const cBox& other) const;  // separating-axis test
    bool IntersectSegment(const COORD3& start, const COORD3& end, float& entry, float& exit, COORD3& hit) const;
    bool IntersectBox(const cBox& other, COORD3& point) const;

    static constexpr float INFINITE_EXTENT = 3.3e33f;
};

// A box kept on a grid of cubic cells.
struct tGridBounds {
    COORD3 mMin;
    COORD3 mMax;
    float mCellSize = 1.0f;
    float mInverseCellSize = 1.0f;
};
bool SnapBoxToGrid(tGridBounds& bounds);  // true when any value changed

// ---- Curves, noise and ballistics ----

// Each coordinate is a t^3 + b t^2 + c t + d for t in 0..1; points and tangents use x and y.
class cHermiteCurve2D {
public:
    float mX[4] = {0, 0, 0, 0};
    float mY[4] = {0, 0, 0, 0};

    void Set(const COORD3& p0, const COORD3& m0, const COORD3& p1, const COORD3& m1);
    COORD3 Evaluate(float t) const;  // z is 0
};

// A lattice hash with values in -1..1; a grid folds column c and row r into n = c + 57 r.
class cNoise {
public:
    int32_t mP = 15731;
    int32_t mQ = 789221;
    int32_t mR = 1376312589;

    float Noise1(int32_t n) const;
};

// Flight of a projectile launched from a height (landing at 0) at an upward angle; the outputs are left
// untouched when it returns false.
bool BallisticFlight(float height, float angle, float speed, float& distance, float& time, float& apex);
// The launch angle and speed that pass an apex height and land at height 0 after a horizontal distance.
bool BallisticLaunch(float startHeight, float apexHeight, float distance, float& angle, float& speed);
