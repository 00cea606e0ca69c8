// The view and projection helpers the scene renderer builds its cameras, shadow views and blur kernels
// with. Plain functions on plain records: no device, no global state, callable from any thread.
#pragma once

#include <cstdint>

#include "library/systemlib/common/math.h"

// Maps x from left .. right and y from bottom .. top to -1 .. 1, and z from near .. far to 0 .. 1. A
// range of no extent maps everything onto the middle of its target range (0 for z).
void MakeOrthoOffCenter(MATRIX44& matrix, float left, float right, float bottom, float top, float nearDistance,
                        float farDistance);

// A perspective projection whose aspect is the rectangle's width over its height (1 for a rectangle
// without width or height), and the view of an eye looking along forward with the world's up.
void BuildPerspectiveView(const COORD3& eye, const COORD3& forward, float fieldOfView, float nearDistance,
                          float farDistance, const float (&rectangleMinimum)[2], const float (&rectangleMaximum)[2],
                          MATRIX44& projection, MATRIX44& view);

// An orthographic light camera of a square 2 x halfExtent across. Its side axis is direction x up, or
// with useWorldUp the world's up x direction.
void BuildLightViewProjection(const COORD3& eye, const COORD3& direction, const COORD3& up, float halfExtent,
                              float nearDistance, float farDistance, MATRIX44& projection, MATRIX44& view,
                              bool useWorldUp);

// The planes of the prism that holds everything casting a shadow into a set of points: one plane for
// each edge of the points' outline seen from the light, each containing the light direction and facing
// inwards.
struct tShadowCasterPlanes {
    static constexpr int32_t MAX_PLANES = 8;
    COORD4 mPlanes[MAX_PLANES];
    int32_t mPlaneCount = 0;
};

// The points are projected with rows 0 and 1 of the light's view matrix; fewer than four distinct
// points give no planes.
void BuildShadowCasterPlanes(tShadowCasterPlanes& planes, const COORD3 (&points)[8], const MATRIX44& lightView,
                             const COORD3& lightDirection);

// Horizontal taps spread over -spread .. spread texels with normal weights that sum to 1. Offsets are
// (u, v) pairs in texture coordinates. One tap is the texel itself with weight 1. A sigma of 0 (or one so
// small that every weight is lost) gives the limit: the taps nearest the middle share the weight.
void MakeGaussianKernel(float textureWidth, float textureHeight, int32_t taps, float spread, float sigma,
                        float (*offsets)[2], float* weights);

// Rows 0, 1 and 2 (all four elements each) times the scale's x, y and z.
void ScaleMatrixRows(MATRIX44& matrix, const COORD3& scale);

// Clip space to texture coordinates: x and y from -1 .. 1 to 0 .. 1 with y flipped, plus half a texel.
void MakeClipToTexture(MATRIX44& matrix, float textureWidth, float textureHeight);

// The box (minimum and maximum corners) becomes the axis-aligned bounds of the box transformed.
void TransformBox(COORD3 (&corners)[2], const MATRIX44& matrix);

inline bool COORD4Equal(const COORD4& a, const COORD4& b) { return a == b; }
