/*
 * Bends an aim direction so that it passes through one of a window's flat polygons.
 * ConstrainDirectionToWindow shoots the direction from the origin at each face plane and hands the
 * hit to ConstrainPointToWindowFace, which tests it in the face's own 2D frame and, for a miss,
 * returns the direction to the nearest edge point. The angle helpers do the same kind of limiting
 * for single angles, and the outline drawing is for debugging.
 */
#include "library/renderlib/common/aimwindow.h"

#include <cmath>

#include "library/renderlib/common/debugrender.h"

namespace {
constexpr float HALF_TURN = 3.14159265358979f;
}

int32_t ConstrainPointToWindowFace(const tAimWindowFace& face, const COORD3& point, COORD3& out) {
    const int32_t count = face.mVertexCount;
    if (count <= 0 || face.mVertices == nullptr) return 0;
    const COORD3 local = face.mToFace.RotateVector(point + face.mOffset);
    float best = 1e8f;
    float nearestX = 0.0f;
    float nearestY = 0.0f;
    bool outside = false;
    for (int32_t k = 0; k < count; ++k) {
        const int32_t next = k + 1 < count ? k + 1 : 0;
        const float ax = face.mVertices[2 * k];
        const float ay = face.mVertices[2 * k + 1];
        const float ex = face.mVertices[2 * next] - ax;
        const float ey = face.mVertices[2 * next + 1] - ay;
        const float px = local.x - ax;
        const float py = local.y - ay;
        // The cross product is negative when the point lies right of the edge, so the vertices
        // must run counter-clockwise. For the edge (0, 0) to (2, 0) and the point (1, -1) it is 2
        // * -1 - 0 * 1 = -2: outside. A point on the edge counts as inside.
        if (ex * py - ey * px >= 0.0f) continue;
        outside = true;
        const float length = ex * ex + ey * ey;
        // Here length is the squared edge length; two equal vertices make it 0, and the vertex
        // itself is then the nearest point.
        float s = length > 0.0f ? (px * ex + py * ey) / length : 0.0f;
        s = s < 0.0f ? 0.0f : (s > 1.0f ? 1.0f : s);
        const float cx = ax + ex * s;
        const float cy = ay + ey * s;
        const float dx = local.x - cx;
        const float dy = local.y - cy;
        const float distance = dx * dx + dy * dy;
        if (distance < best) {
            best = distance;
            nearestX = cx;
            nearestY = cy;
        }
    }
    if (!outside) return 0;
    // Undoes the way into the face frame in reverse order: first the rotation, then the offset.
    const COORD3 back = face.mFromFace.RotateVector(COORD3(nearestX, nearestY, 0.0f)) - face.mOffset;
    const float length = back.Length();
    out = length > 0.0f && std::isfinite(length) ? back * (1.0f / length) : COORD3(0.0f, 0.0f, 1.0f);
    return 1;
}

int32_t ConstrainDirectionToWindow(const tAimWindow& window, COORD3& direction) {
    float nearest = 1e9f;
    const tAimWindowFace* chosen = nullptr;
    COORD3 chosenOut = direction;
    for (const tAimWindowFace* face : window.mFaces) {
        if (face == nullptr) continue;
        const COORD4 plane(face->mPlane[0], face->mPlane[1], face->mPlane[2], face->mPlane[3]);
        float t = 0.0f;
        COORD3 hit;
        if (PlaneIntersectRay(plane, COORD3(0.0f, 0.0f, 0.0f), direction, t, hit) != 1) continue;
        COORD3 out = direction;
        const int32_t outside = ConstrainPointToWindowFace(*face, hit, out);
        if (t < nearest) {
            nearest = t;
            chosen = face;
            chosenOut = out;
        }
        // A pass through any face wins at once, even after an earlier face gave a bent direction.
        // That is why the bent one waits in chosenOut and is written only after the loop.
        if (outside == 0) return 0;
    }
    if (chosen != nullptr) direction = chosenOut;
    return 1;
}

float AngularDistance(float a, float b) {
    const float direct = std::fabs(a - b);
    // Angles of one sign are never nearer by way of pi. For 3.0 and -3.0 the direct way is 6.0,
    // the way round 0.28.
    if (a * b >= 0.0f) return direct;
    const float around = (HALF_TURN - std::fabs(a)) + (HALF_TURN - std::fabs(b));
    return direct < around ? direct : around;
}

// Expects minimum <= maximum. For the range 0 to 3 an angle of -3.0 is 3.0 from the minimum but
// only 0.28 from the maximum going round, so it becomes 3.
float ClampAngleToRange(float minimum, float angle, float maximum) {
    if (angle >= minimum && angle <= maximum) return angle;
    return AngularDistance(angle, minimum) < AngularDistance(angle, maximum) ? minimum : maximum;
}

void DrawWindowFaceOutline(const COORD3* outline, int32_t count, const QUAT& rotation, const COORD3& position) {
    cDebugRender* debug = GetDebugRender();
    if (debug == nullptr || outline == nullptr || count < 2) return;
    static const float WHITE[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    for (int32_t k = 0; k < count; ++k) {
        const COORD3 from = rotation.RotateVector(outline[k]) + position;
        const COORD3 to = rotation.RotateVector(outline[k + 1 < count ? k + 1 : 0]) + position;
        debug->DrawLine(from, to, WHITE, WHITE, 0.01f, 0);
    }
}
