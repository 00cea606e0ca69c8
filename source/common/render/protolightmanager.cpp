// The proto light manager's view-angle ambient colour.
#include "source/common/render/protolightmanager.h"

#include <cmath>

namespace {

float QuadraticForm(const MATRIX44& matrix, const float (&n)[4]) {
    float sum = 0.0f;
    for (int32_t row = 0; row < 4; ++row)
        for (int32_t column = 0; column < 4; ++column) sum += n[row] * matrix.At(row, column) * n[column];
    return sum;
}

}  // namespace

COORD4 cProtoLightManager::GetViewAngleAmbient(const MATRIX44& red, const MATRIX44& green, const MATRIX44& blue,
                                               const COORD3& cameraForward) {
    COORD3 direction = -cameraForward;
    const float length = direction.Length();
    direction = length > 0.0f && std::isfinite(length) ? direction / length : COORD3(0.0f, 0.0f, 1.0f);
    const float n[4] = {direction.x, direction.y, direction.z, 1.0f};
    return COORD4(QuadraticForm(red, n), QuadraticForm(green, n), QuadraticForm(blue, n), 1.0f);
}
