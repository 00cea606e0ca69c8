// The camera logic evaluator of a render view: it runs the component tree of a logic camera in place of
// the camera manager. No logic camera is built yet, so the evaluator never has one: it takes what the
// manager hands it (the camera's name, heading and pitch, snaps, shakes) and the manager's path runs.
#pragma once

#include <cstdint>

#include "library/systemlib/common/math.h"

class cBaseCam;
class cCameraRecord;
class cSceneBase;

// How a camera change blends: its duration in seconds, the time run so far and whether the horizon is
// kept level through it.
struct tCameraBlend {
    float mDuration = 0.0f;
    float mElapsed = 0.0f;
    bool mLevelHorizon = true;
};

// A shake the evaluator adds to its logic camera's result.
struct tCameraShake {
    COORD3 mAmplitude{0.0f, 0.0f, 0.0f};  // pitch and yaw in radians; the third is unused
    float mDuration = 0.0f;
    float mPeriod = 0.0f;
    float mEndScale = 0.0f;
};

class cCameraLogicEvaluator {
public:
    cCameraLogicEvaluator() = default;
    cCameraLogicEvaluator(const cCameraLogicEvaluator&) = delete;
    cCameraLogicEvaluator& operator=(const cCameraLogicEvaluator&) = delete;

    // Takes over the named camera's logic part when it is a logic camera; none is built yet, so the
    // evaluator keeps no camera. neutral until Camera logic components and the per-viewport evaluator
    void SetActiveBehaviorByName(const char* name, const tCameraBlend& blend);
    bool HasLogicCamera() const { return mActiveComposite != nullptr; }
    // The logic camera's turn of its own; the heading a camera reset turns it back to.
    void SetHeadingPitch(float heading, float pitch) {
        mHeading = heading;
        mPitch = pitch;
    }
    void SetResetHeading(float heading) { mResetHeading = heading; }
    // Lets go of every shake and other modifier.
    void ReleaseModifiers() { mModifierCount = 0; }
    // A free shake of the pool, or null when none is free (there is no pool until logic cameras exist).
    tCameraShake* AcquireCameraShake() { return nullptr; }
    // False, the modifier dropped: the evaluator has no logic camera to add it to.
    bool AddModifier(tCameraShake* modifier);
    // Runs the logic camera into the evaluator's view; nothing without one.
    void Evaluate(cSceneBase* scene, float seconds);
    // The evaluator's view into the record; the record's camera pointer stays.
    void CopyTo(cCameraRecord& record) const;
    // The camera whose logic part runs; null without one.
    cBaseCam* GetCamera() const { return mActiveComposite; }
    // The focus the logic camera asks of the depth of field: none, the distance of a cast along the look,
    // or the distance to the point it tracks.
    bool WantsFocus() const { return false; }
    bool WantsCastFocus() const { return false; }
    COORD3 GetTrackedPoint() const { return mPreviousPivot; }

    float GetHeading() const { return mHeading; }
    float GetPitch() const { return mPitch; }
    float GetResetHeading() const { return mResetHeading; }
    int32_t GetModifierCount() const { return mModifierCount; }
    const tCameraBlend& GetBlend() const { return mBlend; }

    bool mSnap = false;
    COORD3 mPreviousPivot{0.0f, 0.0f, 0.0f};

private:
    cBaseCam* mActiveComposite = nullptr;
    tCameraBlend mBlend;
    float mHeading = 0.0f;
    float mPitch = 0.0f;
    float mResetHeading = 0.0f;
    int32_t mModifierCount = 0;
};
