// The grapple camera player as the director holds it and its cameras read it: whether it plays, whether
// it has just ended, the view it puts out, the spring-tracked target point and the camera animation's
// current rotation and translation. The grapple shots are not built yet: the player starts and ends as the
// director asks but chooses no camera, so mode 4 keeps the camera it finds.
#pragma once

#include <cstdint>

#include "library/systemlib/common/math.h"
#include "library/systemlib/common/viewvolume.h"
#include "source/common/ai/environmentmanager/dynamicpropextension.h"

class cGrappleCameraPlayer {
public:
    void Reset() {
        mActive = false;
        mJustEnded = false;
        mActor.Clear();
        mValue = 0;
    }
    void Start(cGameActor* actor, intptr_t value) {
        mActive = true;
        mJustEnded = false;
        mActor = tActorHandle::Of(actor);
        mValue = value;
    }
    void Update(float) {}
    void End() {
        if (mActive) mJustEnded = true;
        mActive = false;
        mActor.Clear();
        mValue = 0;
    }
    bool IsActive() const { return mActive; }
    bool HasJustEnded() const { return mJustEnded; }
    void ClearJustEnded() { mJustEnded = false; }
    // A grabbing actor that is gone since reads as none.
    cGameActor* GetActor() const { return mActor.Get(); }
    intptr_t GetValue() const { return mValue; }

    bool mActive = false;
    bool mJustEnded = false;
    cCameraView mOutputView;
    COORD3 mTargetPoint{0.0f, 0.0f, 0.0f};
    QUAT mRotation;
    COORD3 mTranslation{0.0f, 0.0f, 0.0f};

private:
    tActorHandle mActor;
    intptr_t mValue = 0;
};
