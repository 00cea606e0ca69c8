// The camera record of a render view: the view the renderer uses, with what the camera behaviours
// keep on it between frames (which camera is set, whether it just changed, the booms and their flags).
#pragma once

#include <algorithm>
#include <cstdint>

#include "library/systemlib/common/viewvolume.h"

class cBaseCam;

class cCameraRecord : public cCameraView {
public:
    static constexpr float MIN_FIELD_OF_VIEW = 1.0f;
    static constexpr float MAX_FIELD_OF_VIEW = 150.0f;
    // mFlags: the boom damping takes the desired heading and pitch (bit 0) or length (bit 1) at once.
    static constexpr uint32_t FLAG_SNAP_BOOM_ANGLES = 0x1;
    static constexpr uint32_t FLAG_SNAP_BOOM_LENGTH = 0x2;

    void SetFieldOfView(float value) override {
        mFieldOfView = value;
        mOutOfDate = 1;
    }
    // The field of view with the extra angle, within 1 to 150 degrees.
    float GetEffectiveFieldOfView() const {
        return std::clamp(mFieldOfView + mZoom, MIN_FIELD_OF_VIEW, MAX_FIELD_OF_VIEW);
    }
    void SetPosition(const COORD3& position) {
        mPosition = position;
        MarkMoved();
    }
    void SetOrientation(const COORD3& look, const COORD3& up) {
        mLook = look;
        mUp = up;
        MarkMoved();
    }
    void MarkMoved() {
        mMatrixValid = 0;
        mOutOfDate = 1;
    }

    float mZoom = 0.0f;  // degrees added to the field of view
    uint8_t mOutOfDate = 1;
    bool mCameraChanged = false;
    bool mCameraChangedAgain = false;
    cBaseCam* mCamera = nullptr;
    cOrbit mBoom;
    cOrbit mBoomTarget;
    uint32_t mFlags = 0;
};
