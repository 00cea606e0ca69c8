// The shapes' geometry.
#include "source/common/assets/layoutshapes.h"

#include <cmath>

#include "library/systemlib/common/timer.h"

namespace {

// An ear must turn by at least this much, so that collinear corners are never cut off.
constexpr float MIN_EAR_TURN = 1e-20f;

float Distance(const COORD3& a, const COORD3& b) { return (a - b).Length(); }

// One quarter of sqrt(4pq - (p + q - s)^2) from the squared side lengths: Heron's rule without roots.
float TriangleAreaFromSides(const COORD3& a, const COORD3& b, const COORD3& c) {
    const float p = (b - a).LengthSquared();
    const float q = (c - a).LengthSquared();
    const float s = (c - b).LengthSquared();
    // By the law of cosines k is twice the dot product of the edges from a, so square is four
    // times their squared cross product. Legs of 3 and 4 give p 9, q 16, s 25, k 0, square 576 and
    // an area of 6.
    const float k = p + q - s;
    const float square = 4.0f * p * q - k * k;
    // Rounding can take a sliver's square just below 0, and the root of that would be NaN and
    // spoil the sum it is added to.
    return square > 0.0f ? 0.25f * std::sqrt(square) : 0.0f;
}

float TriangleAreaFromCross(const COORD3& a, const COORD3& b, const COORD3& c) {
    return 0.5f * Cross(b - a, c - a).Length();
}

// Whether P lies inside or on the triangle in the x-z plane (all three edge tests non-negative).
bool IsInsideOrOnXZ(const COORD3& a, const COORD3& b, const COORD3& c, const COORD3& p) {
    // Despite the names, this tests the edge from b to c, caCross the edge from a to b and bcCross
    // the edge from c to a. The signs hold for a triangle wound counter-clockwise in x-z, which
    // Triangulate has made sure of before it asks.
    const float abCross = (c.x - b.x) * (p.z - b.z) - (c.z - b.z) * (p.x - b.x);
    const float caCross = (b.x - a.x) * (p.z - a.z) - (b.z - a.z) * (p.x - a.x);
    const float bcCross = (a.x - c.x) * (p.z - c.z) - (a.z - c.z) * (p.x - c.x);
    return abCross >= 0.0f && bcCross >= 0.0f && caCross >= 0.0f;
}

}  // namespace

namespace {
// The barycentric test; with the edges inside, a point on a shared diagonal of a polygon's ear
// triangles stands in the polygon.
bool TriangleHolds(const COORD3& a, const COORD3& b, const COORD3& c, const COORD3& p, bool edgesInside) {
    const COORD3 e0 = b - a;
    const COORD3 e1 = c - a;
    const COORD3 e2 = p - a;
    const float d00 = Dot(e0, e0);
    const float d01 = Dot(e0, e1);
    const float d11 = Dot(e1, e1);
    const float d20 = Dot(e2, e0);
    const float d21 = Dot(e2, e1);
    const float denominator = d00 * d11 - d01 * d01;
    // A degenerate triangle holds nothing.
    if (denominator == 0.0f) return false;
    const float k = 1.0f / denominator;
    // s is the weight of c and t the weight of b. Both come from dot products with the two edges
    // alone, so a distance of p from the plane drops out.
    const float s = (d00 * d21 - d20 * d01) * k;
    const float t = (d20 * d11 - d21 * d01) * k;
    if (edgesInside) return s >= 0.0f && t >= 0.0f && s + t <= 1.0f;
    return s > 0.0f && t > 0.0f && s + t < 1.0f;
}
}  // namespace

bool IsPointInTriangle(const COORD3& a, const COORD3& b, const COORD3& c, const COORD3& p) {
    return TriangleHolds(a, b, c, p, false);
}

bool IsPointOnOrInTriangle(const COORD3& a, const COORD3& b, const COORD3& c, const COORD3& p) {
    return TriangleHolds(a, b, c, p, true);
}

float RandomUnit(int32_t generator) {
    return static_cast<float>(Rand(generator)) / static_cast<float>(RandMax(generator));
}

const cLayoutShape* AsLayoutShape(const cAssetFactoryObject* object) {
    if (object == nullptr) return nullptr;
    // The cast rests on the type code alone, so a new shape class needs its case here or it is
    // treated as no shape. cQuad has no shape operations and gives null.
    switch (object->GetType()) {
        case cLineSegment::TYPE:
        case cPolygonLarge::TYPE:
        case cPolygonSmall::TYPE:
        case cCircle::TYPE:
        case cTrapezoid::TYPE: return static_cast<const cLayoutShape*>(object);
        default: return nullptr;
    }
}

// ---- cLineSegment ----

COORD3 cLineSegment::GetCenter() const {
    const COORD3 a = (mVertices[0] + mVertices[1]) * 0.5f;
    const COORD3 b = (mVertices[2] + mVertices[3]) * 0.5f;
    return (a + b) * 0.5f;
}

float cLineSegment::GetRadius() const {
    const COORD3 centre = GetCenter();
    float radius = 0.0f;
    for (const COORD3& corner : mVertices) radius = MaxOf(radius, Distance(centre, corner));
    return radius;
}

COORD3 cLineSegment::GetRandomPoint(float u, float v, int32_t generator) const {
    const COORD3 a = mVertices[0] + (mVertices[1] - mVertices[0]) * u;
    // The second edge runs back against the first, so equal u and v lie at opposite ends: with the
    // default corners u = v = 0 gives (-1, 0, 1) and (1, 0, -1), and the draw then picks a place
    // on that diagonal.
    const COORD3 b = mVertices[2] + (mVertices[3] - mVertices[2]) * v;
    return a + (b - a) * RandomUnit(generator);
}

bool cLineSegment::ContainsPoint(const COORD3& point, float) const {
    return IsPointInTriangle(mVertices[0], mVertices[1], mVertices[2], point) ||
           IsPointInTriangle(mVertices[2], mVertices[3], mVertices[0], point);
}

float cLineSegment::GetArea() const {
    return TriangleAreaFromSides(mVertices[0], mVertices[2], mVertices[3]) +
           TriangleAreaFromSides(mVertices[0], mVertices[1], mVertices[2]);
}

// ---- cCircle ----

COORD3 cCircle::GetRandomPoint(float u, float v, int32_t) const {
    // Uniform along z, then along the chord there: not uniform in area.
    const float dz = mRadius * (2.0f * u - 1.0f);
    const float square = mRadius * mRadius - dz * dz;
    const float w = square > 0.0f ? std::sqrt(square) : 0.0f;
    return {mCenter.x + w * (2.0f * v - 1.0f), mCenter.y, mCenter.z + dz};
}

bool cCircle::ContainsPoint(const COORD3& point, float) const { return Distance(point, mCenter) <= mRadius; }

float cCircle::GetArea() const { return PI * mRadius * mRadius; }

// ---- cTrapezoid ----

COORD3 cTrapezoid::GetCenter() const { return (mVertex1 + mVertex2) * 0.5f; }

float cTrapezoid::GetRadius() const {
    // The farthest corner belongs to the wider end, as the centre is equally far from both ends.
    // An axis 6 long with half widths 2 and 4 gives the root of 9 + 16, which is 5.
    const bool firstWider = mRadius1 > mRadius2;
    const float halfWidth = firstWider ? mRadius1 : mRadius2;
    const COORD3& end = firstWider ? mVertex1 : mVertex2;
    return std::sqrt((GetCenter() - end).LengthSquared() + halfWidth * halfWidth);
}

COORD3 cTrapezoid::GetSideVector() const {
    COORD3 side = Cross(mVertex2 - mVertex1, COORD3(0.0f, 1.0f, 0.0f));
    if (side.LengthSquared() <= 0.0f) return {0.0f, 0.0f, 1.0f};
    side.Normalize();
    return side;
}

COORD3 cTrapezoid::GetRandomPoint(float u, float v, int32_t) const {
    const COORD3 along = mVertex1 + (mVertex2 - mVertex1) * u;
    // The half width is blended along the axis: from 2 to 4 it is 3 at u = 0.5, and v then runs
    // from -3 to 3 across. Points are even along the axis, so they lie denser at the narrow end.
    const float halfWidth = mRadius1 + (mRadius2 - mRadius1) * u;
    return along + GetSideVector() * (halfWidth * (2.0f * v - 1.0f));
}

bool cTrapezoid::ContainsPoint(const COORD3& point, float) const {
    const COORD3 side = GetSideVector();
    const COORD3 a = mVertex1 - side * mRadius1;
    const COORD3 b = mVertex1 + side * mRadius1;
    const COORD3 c = mVertex2 - side * mRadius2;
    const COORD3 d = mVertex2 + side * mRadius2;
    // A, B, D, C is the outline: split along B-C so that the two triangles cover all of it.
    return IsPointInTriangle(a, b, c, point) || IsPointInTriangle(b, d, c, point);
}

// Length times mean width: the full widths are twice the half widths, so the halves cancel.
float cTrapezoid::GetArea() const { return Distance(mVertex2, mVertex1) * (mRadius1 + mRadius2); }

// ---- cPolygon ----

cPolygon::cPolygon(COORD3* vertices, int32_t capacity) : mVertices(vertices), mCapacity(capacity) {}

void cPolygon::SetDefaultCorners() {
    const COORD3 corners[4] = {{-1.0f, 0.0f, 1.0f}, {1.0f, 0.0f, 1.0f}, {1.0f, 0.0f, -1.0f}, {-1.0f, 0.0f, -1.0f}};
    for (int32_t i = 0; i < 4 && i < mCapacity; ++i) mVertices[i] = corners[i];
}

int32_t cPolygon::UsedCount() const {
    // The clamp holds even for a count that Finalise would refuse: -3 counts as 0, and 15 in a
    // polygon of 12 counts as 12.
    if (mNumVertex < 0) return 0;
    return mNumVertex < mCapacity ? mNumVertex : mCapacity;
}

bool cPolygon::Finalise() { return mNumVertex >= 0 && mNumVertex <= mCapacity; }

const COORD3* cPolygon::GetVertex(int32_t index) const {
    return index >= 0 && index < mCapacity ? &mVertices[index] : nullptr;
}

COORD3 cPolygon::GetCenter() const {
    const int32_t count = UsedCount();
    COORD3 sum;
    for (int32_t i = 0; i < count; ++i) sum += mVertices[i];
    return count > 0 ? sum / static_cast<float>(count) : sum;
}

float cPolygon::GetRadius() const {
    const COORD3 centre = GetCenter();
    float radius = 0.0f;
    for (int32_t i = 0; i < UsedCount(); ++i) radius = MaxOf(radius, Distance(centre, mVertices[i]));
    return radius;
}

float cPolygon::GetSignedArea() const {
    const int32_t count = UsedCount();
    float sum = 0.0f;
    for (int32_t i = 0; i < count; ++i) {
        const COORD3& a = mVertices[i];
        const COORD3& b = mVertices[(i + 1) % count];
        // The sign tells the winding. The default square runs clockwise in this sense: its four
        // terms are -2 each, so the signed area is -4 and Triangulate reverses its list.
        sum += a.x * b.z - b.x * a.z;
    }
    return 0.5f * sum;
}

float cPolygon::GetArea() const { return std::fabs(GetSignedArea()); }

bool cPolygon::Triangulate(tPolygonTriangles& out) const {
    out.mCount = 0;
    int32_t count = UsedCount();
    if (count < 3) return false;
    // The list runs counter-clockwise in the x-z sense, so that every ear turns the same way.
    int32_t list[cPolygonLarge::CAPACITY];
    const bool inOrder = GetSignedArea() > 0.0f;
    for (int32_t i = 0; i < count; ++i) list[i] = inOrder ? i : count - 1 - i;

    // The tries allowed before the next ear must turn up: two rounds of the remaining corners.
    // Without this limit a self-crossing or collinear outline would loop for ever; on giving up
    // the triangles found so far are dropped.
    int32_t allowance = 2 * count;
    for (int32_t v = count - 1; count > 2;) {
        if (allowance-- <= 0) {
            out.mCount = 0;
            return false;
        }
        int32_t u = v;
        // After a cut v holds the place of the corner that followed the cut one, which is past the
        // end if the last was cut. The first candidate of a square is u = 3, v = 0, w = 1.
        if (u >= count) u = 0;
        v = u + 1;
        if (v >= count) v = 0;
        int32_t w = v + 1;
        if (w >= count) w = 0;

        const COORD3& a = mVertices[list[u]];
        const COORD3& b = mVertices[list[v]];
        const COORD3& c = mVertices[list[w]];
        bool isEar = (c.z - a.z) * (b.x - a.x) - (c.x - a.x) * (b.z - a.z) >= MIN_EAR_TURN;
        for (int32_t p = 0; isEar && p < count; ++p) {
            if (p == u || p == v || p == w) continue;
            if (IsInsideOrOnXZ(a, b, c, mVertices[list[p]])) isEar = false;
        }
        if (!isEar) continue;
        // A polygon of n corners gives n - 2 triangles, at most 28 for the large one, so this
        // bound is slack.
        if (out.mCount >= tPolygonTriangles::MAX_TRIANGLES) return true;
        out.mIndices[out.mCount][0] = list[u];
        out.mIndices[out.mCount][1] = list[v];
        out.mIndices[out.mCount][2] = list[w];
        ++out.mCount;
        for (int32_t k = v; k + 1 < count; ++k) list[k] = list[k + 1];
        --count;
        allowance = 2 * count;
    }
    return true;
}

COORD3 cPolygon::GetRandomPoint(float u, float v, int32_t generator) const {
    tPolygonTriangles triangles;
    if (!Triangulate(triangles) || triangles.mCount == 0) return {};
    const float target = GetArea() * RandomUnit(generator);
    // The last triangle stands in when rounding leaves the sum just below the target. Otherwise
    // triangles are picked by their share: with two of area 2, a draw of 0.3 gives a target of 1.2
    // and the first, 0.7 gives 2.8 and the second.
    int32_t chosen = triangles.mCount - 1;
    float sum = 0.0f;
    for (int32_t i = 0; i < triangles.mCount; ++i) {
        const int32_t* t = triangles.mIndices[i];
        sum += TriangleAreaFromCross(mVertices[t[0]], mVertices[t[1]], mVertices[t[2]]);
        if (sum >= target) {
            chosen = i;
            break;
        }
    }
    // Folds the half of the unit square beyond the diagonal back into the triangle: 0.8 and 0.7
    // become 0.2 and 0.3, which leaves w at 0.5.
    if (u + v > 1.0f) {
        u = 1.0f - u;
        v = 1.0f - v;
    }
    const int32_t* t = triangles.mIndices[chosen];
    const COORD3& a = mVertices[t[0]];
    const COORD3& b = mVertices[t[1]];
    const COORD3& c = mVertices[t[2]];
    const float w = 1.0f - u - v;
    return {w * c.x + u * a.x + v * b.x, b.y, w * c.z + u * a.z + v * b.z};
}

bool cPolygon::ContainsPoint(const COORD3& point, float tolerance) const {
    tPolygonTriangles triangles;
    if (!Triangulate(triangles)) return false;
    for (int32_t i = 0; i < triangles.mCount; ++i) {
        const int32_t* t = triangles.mIndices[i];
        const COORD3& a = mVertices[t[0]];
        const COORD3& b = mVertices[t[1]];
        const COORD3& c = mVertices[t[2]];
        if (!IsPointOnOrInTriangle(a, b, c, point)) continue;
        // The plane's normal points up, so that the height counts above the polygon.
        COORD3 normal = Cross(c - a, b - a);
        if (normal.LengthSquared() <= 0.0f) continue;
        normal.Normalize();
        const float height = Dot(normal, point) - Dot(normal, a);
        // The lower bound is included and the upper is not: a height of 2 with a tolerance of 0.5
        // accepts from -0.5 to just under 2.5.
        if (height >= -tolerance && height < mHeight + tolerance) return true;
    }
    return false;
}
