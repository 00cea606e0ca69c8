// The camera view and the orbit. Only LookAt and Interpolate mark the cached view matrix stale: other
// writers of position, look or up leave it as it was until one of those two runs.
#include "library/systemlib/common/viewvolume.h"

#include <cmath>

const MATRIX44& cCameraView::GetViewMatrix() {
    if (!mMatrixValid) {
        COORD3 side = Cross(mLook, mUp);
        mViewMatrix = MATRIX44::MakeRigidInverse(mPosition, mLook, mUp, side);
        mMatrixValid = 1;
    }
    return mViewMatrix;
}

void LookAndUpFromAngles(float pitch, float heading, COORD3& look, COORD3& up) {
    float sinPitch = std::sin(pitch), cosPitch = std::cos(pitch);
    float sinHeading = std::sin(heading), cosHeading = std::cos(heading);
    look = {cosPitch * sinHeading, sinPitch, cosPitch * cosHeading};
    up = {-sinPitch * sinHeading, cosPitch, -sinPitch * cosHeading};
}

void cCameraView::LookAt(const COORD3& target) {
    mMatrixValid = 0;
    COORD3 d = target - mPosition;
    float pitch = std::atan2(d.y, std::sqrt(d.x * d.x + d.z * d.z));
    float heading = std::atan2(d.x, d.z);
    LookAndUpFromAngles(pitch, heading, mLook, mUp);
}

float cCameraView::GetPitch() const { return std::atan2(mLook.y, std::sqrt(mLook.x * mLook.x + mLook.z * mLook.z)); }

float cCameraView::GetHeading() const { return std::atan2(mLook.x, mLook.z) + PI; }

void cCameraView::GetAngles(COORD3& out) const { out = {GetPitch(), std::atan2(mLook.x, mLook.z), 0.0f}; }

void cCameraView::RotateAroundPoint(const COORD3& pivot, const QUAT& rotation) {
    mPosition = pivot + rotation.RotateVector(mPosition - pivot);
}

void cCameraView::Interpolate(const cCameraView& a, const cCameraView& b, float t) {
    mMatrixValid = 0;
    mPosition = a.mPosition * (1.0f - t) + b.mPosition * t;
    (a.mLook * (1.0f - t) + b.mLook * t).GetNormalized(mLook);
    (a.mUp * (1.0f - t) + b.mUp * t).GetNormalized(mUp);
    mFieldOfView = a.mFieldOfView * (1.0f - t) + b.mFieldOfView * t;
}

void cOrbit::SetFromPoints(const COORD3& centre, const COORD3& eye) {
    mCentre = centre;
    COORD3 offset = eye - centre;
    mDistance = offset.Length();
    if (!(mDistance > 0.0f)) {
        mDistance = 0.0f;
        mPitch = 0.0f;
        mHeading = 0.0f;
        return;
    }
    COORD3 direction = offset / mDistance;
    // Rounding can carry a vertical unit direction a hair past 1, where asin has no value.
    mPitch = std::asin(ClampF(direction.y, -1.0f, 1.0f));
    mHeading = std::atan2(direction.x, direction.z);
}

COORD3 cOrbit::OrbitToPosition() const { return ::OrbitToPosition(mCentre, mDistance, mHeading, mPitch); }
