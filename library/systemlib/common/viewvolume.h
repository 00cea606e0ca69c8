// The view a camera describes: eye, viewing direction, up, and the view volume given by the vertical
// field of view and the near and far distances, with the view matrix cached. Also the orbit, a position
// given by a centre, a distance and two angles, by which the camera modes place the eye around a target.
#pragma once

#include <cstdint>

#include "library/systemlib/common/math.h"

class cCameraView {
public:
    cCameraView() = default;
    virtual ~cCameraView() = default;
    cCameraView(const cCameraView&) = default;
    cCameraView& operator=(const cCameraView&) = default;

    virtual void SetFieldOfView(float value) { mFieldOfView = value; }

    // Rebuilt from position, look and up only when stale: rows side, up, look with side = look x up.
    const MATRIX44& GetViewMatrix();
    void LookAt(const COORD3& target);
    float GetPitch() const;
    float GetHeading() const;           // of the direction behind the camera
    void GetAngles(COORD3& out) const;  // (pitch, heading of the look direction, 0)
    // Moves the eye only: look, up and the cached matrix stay as they are.
    void RotateAroundPoint(const COORD3& pivot, const QUAT& rotation);
    void Interpolate(const cCameraView& a, const cCameraView& b, float t);

    COORD3 mPosition{0.0f, 0.0f, 0.0f};
    COORD3 mLook{0.0f, 0.0f, 1.0f};
    COORD3 mUp{0.0f, 1.0f, 0.0f};
    float mFieldOfView = 45.0f;  // vertical, in degrees
    float mNear = 0.1f;
    float mFar = 1000.0f;
    uint8_t mCameraSwitch = 1;  // owned by the camera code
    float mCameraValue = 0.0f;  // owned by the camera code
    uint8_t mMatrixValid = 0;
    MATRIX44 mViewMatrix;
};

// The look and up vectors that cCameraView::LookAt gives for these angles.
void LookAndUpFromAngles(float pitch, float heading, COORD3& look, COORD3& up);

class cOrbit {
public:
    void SetFromPoints(const COORD3& centre, const COORD3& eye);
    COORD3 OrbitToPosition() const;

    COORD3 mCentre;
    float mDistance = 0.0f;
    float mHeading = 0.0f;  // radians
    float mPitch = 0.0f;    // radians
};
