// Projections, light and eye views, shadow caster planes, blur kernels and box transforms.
#include "library/renderlib/common/viewmath.h"

#include <algorithm>
#include <cmath>

namespace {

const COORD3 WORLD_UP(0.0f, 1.0f, 0.0f);

COORD3 UnitOrForward(const COORD3& v) {
    COORD3 unit;
    v.GetNormalized(unit);  // (0, 0, 1) for a zero vector
    return unit;
}

// The view of a frame looking along forward with the given side axis; its up axis completes the frame.
MATRIX44 ViewOfFrame(const COORD3& eye, const COORD3& forward, const COORD3& side) {
    const COORD3 up = UnitOrForward(Cross(forward, side));
    return MATRIX44::MakeRigidInverse(eye, forward, up, side);
}

float RowDot(const MATRIX44& matrix, int row, const COORD3& p) {
    return matrix.At(row, 0) * p.x + matrix.At(row, 1) * p.y + matrix.At(row, 2) * p.z + matrix.At(row, 3);
}

}  // namespace

void MakeOrthoOffCenter(MATRIX44& matrix, float left, float right, float bottom, float top, float nearDistance,
                        float farDistance) {
    for (float& element : matrix.m) element = 0.0f;
    // A range of no extent would divide by zero: that axis collapses onto the middle of its target
    // range (scale and offset 0) and the matrix stays finite.
    if (right != left) {
        matrix.m[0] = 2.0f / (right - left);
        matrix.m[3] = (left + right) / (left - right);
    }
    if (top != bottom) {
        matrix.m[5] = 2.0f / (top - bottom);
        matrix.m[7] = (bottom + top) / (bottom - top);
    }
    if (farDistance != nearDistance) {
        matrix.m[10] = 1.0f / (farDistance - nearDistance);
        matrix.m[11] = nearDistance / (nearDistance - farDistance);
    }
    matrix.m[15] = 1.0f;
}

void BuildPerspectiveView(const COORD3& eye, const COORD3& forward, float fieldOfView, float nearDistance,
                          float farDistance, const float (&rectangleMinimum)[2], const float (&rectangleMaximum)[2],
                          MATRIX44& projection, MATRIX44& view) {
    // A rectangle of no height (a viewport not laid out yet) would divide by zero, one of no width give
    // an infinite element: both keep a square aspect.
    const float width = rectangleMaximum[0] - rectangleMinimum[0];
    const float height = rectangleMaximum[1] - rectangleMinimum[1];
    const float aspect = height != 0.0f && width != 0.0f ? width / height : 1.0f;
    projection = MATRIX44::MakePerspective(fieldOfView, aspect, nearDistance, farDistance);
    view = ViewOfFrame(eye, forward, UnitOrForward(Cross(WORLD_UP, forward)));
}

void BuildLightViewProjection(const COORD3& eye, const COORD3& direction, const COORD3& up, float halfExtent,
                              float nearDistance, float farDistance, MATRIX44& projection, MATRIX44& view,
                              bool useWorldUp) {
    MakeOrthoOffCenter(projection, -halfExtent, halfExtent, -halfExtent, halfExtent, nearDistance, farDistance);
    const COORD3 side = UnitOrForward(useWorldUp ? Cross(WORLD_UP, direction) : Cross(direction, up));
    view = ViewOfFrame(eye, direction, side);
}

void BuildShadowCasterPlanes(tShadowCasterPlanes& planes, const COORD3 (&points)[8], const MATRIX44& lightView,
                             const COORD3& lightDirection) {
    planes.mPlaneCount = 0;
    float x[8];
    float y[8];
    int32_t source[8];
    int32_t count = 0;
    for (int32_t i = 0; i < 8; ++i) {
        const float px = RowDot(lightView, 0, points[i]);
        const float py = RowDot(lightView, 1, points[i]);
        bool seen = false;
        for (int32_t j = 0; j < count && !seen; ++j)
            seen = std::fabs(px - x[j]) < 0.001f && std::fabs(py - y[j]) < 0.001f;
        if (seen) continue;
        x[count] = px;
        y[count] = py;
        source[count] = i;
        ++count;
    }
    if (count < 4) return;
    int32_t start = 0;
    for (int32_t i = 1; i < count; ++i)
        if (x[i] < x[start]) start = i;
    // Gift wrapping clockwise from the leftmost point: every other point lies to the right of each hull
    // edge, so a plane through the edge and the light direction faces the inside (the light's view is a
    // right-handed frame looking along the light). Nine steps close any outline of eight points.
    int32_t current = start;
    for (int32_t step = 0; step < 9; ++step) {
        int32_t next = current == 0 ? 1 : 0;
        for (int32_t r = 0; r < count; ++r) {
            if (r == current) continue;
            const float ex = x[next] - x[current];
            const float ey = y[next] - y[current];
            const float rx = x[r] - x[current];
            const float ry = y[r] - y[current];
            const float turn = ex * ry - ey * rx;
            // Left of the edge, or further along it: the edge turns less towards r.
            if (turn > 0.0f || (turn == 0.0f && rx * rx + ry * ry > ex * ex + ey * ey)) next = r;
        }
        if (planes.mPlaneCount < tShadowCasterPlanes::MAX_PLANES) {
            const COORD3& a = points[source[current]];
            const COORD3& b = points[source[next]];
            planes.mPlanes[planes.mPlaneCount++] = PlaneFromPoints(a, b, b + lightDirection);
        }
        current = next;
        if (current == start) break;
    }
}

void MakeGaussianKernel(float textureWidth, float, int32_t taps, float spread, float sigma, float (*offsets)[2],
                        float* weights) {
    if (taps <= 0) return;
    if (taps == 1) {
        offsets[0][0] = 0.0f;
        offsets[0][1] = 0.0f;
        weights[0] = 1.0f;
        return;
    }
    const float half = static_cast<float>(taps - 1) / 2.0f;
    const float scale = 1.0f / std::sqrt(2.0f * PI * sigma * sigma);
    float sum = 0.0f;
    for (int32_t i = 0; i < taps; ++i) {
        const float x = (static_cast<float>(i) - half) * spread / half;
        // A texture of no width (or one that is not a number) has no texels to step over: the taps stay
        // on the texel itself.
        offsets[i][0] = textureWidth > 0.0f && std::isfinite(textureWidth) ? x / textureWidth : 0.0f;
        offsets[i][1] = 0.0f;
        weights[i] = std::exp(-x * x / (2.0f * sigma * sigma)) * scale;
        sum += weights[i];
    }
    if (!(sum > 0.0f) || !std::isfinite(sum)) {
        // A sigma of 0 (or so small that the weights are lost): the kernel's limit, all the weight on
        // the taps nearest the middle.
        auto distance = [&](int32_t i) { return std::fabs((static_cast<float>(i) - half) * spread / half); };
        float nearest = distance(0);
        for (int32_t i = 1; i < taps; ++i) nearest = std::min(nearest, distance(i));
        sum = 0.0f;
        for (int32_t i = 0; i < taps; ++i) {
            weights[i] = distance(i) == nearest ? 1.0f : 0.0f;
            sum += weights[i];
        }
        // A spread that is not a number has no nearest tap: all taps share the weight.
        if (sum == 0.0f) {
            for (int32_t i = 0; i < taps; ++i) weights[i] = 1.0f;
            sum = static_cast<float>(taps);
        }
    }
    for (int32_t i = 0; i < taps; ++i) weights[i] /= sum;
}

void ScaleMatrixRows(MATRIX44& matrix, const COORD3& scale) {
    const float factors[3] = {scale.x, scale.y, scale.z};
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 4; ++column) matrix.At(row, column) *= factors[row];
}

void MakeClipToTexture(MATRIX44& matrix, float textureWidth, float textureHeight) {
    // The translation after the scale, in the w column so that it survives the divide by w.
    matrix = MATRIX44{};
    matrix.m[0] = 0.5f;
    matrix.m[5] = -0.5f;
    matrix.m[3] = 0.5f / textureWidth + 0.5f;
    matrix.m[7] = 0.5f / textureHeight + 0.5f;
}

void TransformBox(COORD3 (&corners)[2], const MATRIX44& matrix) {
    const float minimum[3] = {corners[0].x, corners[0].y, corners[0].z};
    const float maximum[3] = {corners[1].x, corners[1].y, corners[1].z};
    float low[3];
    float high[3];
    for (int row = 0; row < 3; ++row) {
        low[row] = high[row] = matrix.At(row, 3);
        for (int column = 0; column < 3; ++column) {
            const float a = matrix.At(row, column) * minimum[column];
            const float b = matrix.At(row, column) * maximum[column];
            low[row] += a < b ? a : b;
            high[row] += a < b ? b : a;
        }
    }
    corners[0] = COORD3(low[0], low[1], low[2]);
    corners[1] = COORD3(high[0], high[1], high[2]);
}
