// The cinematic manager of the game scene: the current cinematic and its flags, driven by the scene
// every frame and paused with the viewports.
#pragma once

#include <cstdint>

class cCameraDirector;

class cCinematic {
public:
    static constexpr int32_t NAME_LENGTH = 64;
    char mName[NAME_LENGTH] = {};
    bool mExclusive = false;
    bool mBlocking = false;  // the second flag
    float mTime = 0.0f;
};

class cCinematicManager {
public:
    explicit cCinematicManager(cCameraDirector* cameraDirector) : mCameraDirector(cameraDirector) {}

    bool StartCinematic(int32_t playerId, const char* name);
    void StopCinematic();
    cCinematic* GetCurrentCinematic() { return mPlaying ? &mCinematic : nullptr; }
    bool IsExclusiveCinematicPlaying() const { return mPlaying && mCinematic.mExclusive; }
    bool IsPlaying(const char* name) const;
    void Update(float dt);
    void Advance(float seconds);
    void Render(int32_t viewKind);
    void PostRender(int32_t viewKind);
    void SetPaused(bool paused) { mPaused = paused; }
    bool IsPaused() const { return mPaused; }
    bool GetSkipFlag() const { return mSkip; }
    void SetSkipFlag(bool skip) { mSkip = skip; }

private:
    cCameraDirector* mCameraDirector;
    cCinematic mCinematic;
    bool mPlaying = false;
    bool mPaused = false;
    bool mSkip = false;
};
