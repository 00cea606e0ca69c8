// The camera director of the game scene's main view: the player camera, aimed by the formation and
// reset with the scene.
#pragma once

class cCameraDirector {
public:
    void Reset();
    void SetHeadingPitch(float heading, float pitch);
    void Apply();
    // The frame step the AV manager runs first in its update.
    void Update(float dt) {
        ++mUpdateCount;
        mLastFrameTime = dt;
    }
    int GetUpdateCount() const { return mUpdateCount; }
    // Back to the player camera after a cinematic. While the cinematic still plays, the next frame
    // is not drawn, though every viewport still gets its begin operation.
    void ResetAfterCinematic(bool cinematicStillPlaying);

    float GetHeading() const { return mHeading; }
    float GetPitch() const { return mPitch; }
    int GetApplyCount() const { return mApplyCount; }

private:
    float mHeading = 0.0f;
    float mPitch = 0.0f;
    int mApplyCount = 0;
    int mUpdateCount = 0;
    float mLastFrameTime = 0.0f;
};
