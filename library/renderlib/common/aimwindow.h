// Aim windows: up to six flat polygons around a bone through which a look or an aim may point. The
// chain solver's pointing step keeps a direction that passes through one of them and otherwise bends
// it to the nearest edge of the nearest face it crosses.
#pragma once

#include <cstdint>

#include "library/systemlib/common/math.h"

struct tAimWindowFace {
    int32_t mVertexCount = 0;
    int32_t mUnused = 0;
    float mPlane[4] = {};  // the face plane (normal, distance) in the bone's space
    COORD3 mOffset{0.0f, 0.0f, 0.0f};
    QUAT mToFace;    // into the face frame
    QUAT mFromFace;  // back out of it
    const float* mVertices = nullptr;  // mVertexCount (x, y) pairs in the face frame
};

struct tAimWindow {
    static constexpr int32_t NUM_FACES = 6;
    const tAimWindowFace* mFaces[NUM_FACES] = {};  // null: no face
};

// 0 with the direction unchanged when it passes through a face. Otherwise 1: the direction becomes the
// bent direction of the nearest face it crosses, unchanged when it crosses none.
int32_t ConstrainDirectionToWindow(const tAimWindow& window, COORD3& direction);
// 0 when the point lies inside the face polygon (the output untouched); otherwise 1 and the unit
// direction toward the nearest point of the polygon's edges ((0, 0, 1) when that has no length).
int32_t ConstrainPointToWindowFace(const tAimWindowFace& face, const COORD3& point, COORD3& out);
// The angle between two angles in -pi..pi, going round through pi where that is shorter.
float AngularDistance(float a, float b);
// The angle within minimum..maximum; outside, whichever bound is strictly nearer (the maximum on a tie).
float ClampAngleToRange(float minimum, float angle, float maximum);
// The closed outline of n points, turned and moved, as debug lines.
void DrawWindowFaceOutline(const COORD3* outline, int32_t count, const QUAT& rotation, const COORD3& position);
