// The cinematic manager of the game scene: the current cinematic and its flags, driven by the scene
// every frame and paused with the viewports.
#pragma once

#include <cstdint>

#include "library/systemlib/common/math.h"

class cCameraDirector;
class cCinematicObjectManager;
class cLightingManager;

class cCinematic {
public:
    static constexpr int32_t NAME_LENGTH = 64;
    char mName[NAME_LENGTH] = {};
    bool mExclusive = false;
    bool mBlocking = false;  // the second flag
    float mTime = 0.0f;
};

// The screen vignette the cinematics move: how hard it falls off, how far out it starts and its colour.
struct tVignetteSettings {
    float mPower = 1.0f;
    float mRadius = 1.414f;
    COORD4 mColour{0.0f, 0.0f, 0.0f, 0.4f};
};

class cCinematicManager {
public:
    // The vignette and the screen tint in force: one pair for the game, which the cinematic events
    // read when they are set up and move while they run.
    static tVignetteSettings& GetVignetteSettings() { return sVignette; }
    static COORD4& GetScreenTint() { return sScreenTint; }
    // Back to the settings the game starts with.
    static void ResetScreenSettings() {
        sVignette = tVignetteSettings{};
        sScreenTint = COORD4{};
    }

    // Makes the cinematic event family, which opens the cinematic archives.
    explicit cCinematicManager(cCameraDirector* cameraDirector);
    ~cCinematicManager();
    cCinematicManager(const cCinematicManager&) = delete;
    cCinematicManager& operator=(const cCinematicManager&) = delete;

    bool StartCinematic(int32_t playerId, const char* name);
    void StopCinematic();
    // An exclusive cinematic ends at its next update; any other ends now.
    void RequestSkip() {
        if (mPlaying) mSkipRequested = true;
    }
    void SkipCinematic() {
        if (mPlaying) StopCinematic();
    }
    bool IsSkipRequested() const { return mSkipRequested; }
    cCinematic* GetCurrentCinematic() { return mPlaying ? &mCinematic : nullptr; }
    bool IsExclusiveCinematicPlaying() const { return mPlaying && mCinematic.mExclusive; }
    bool IsCinematicPlaying(const char* name) const;
    void Update(float dt);
    void Advance(float seconds);
    void Render(int32_t viewKind);
    void PostRender(int32_t viewKind);
    void SetPaused(bool paused) { mPaused = paused; }
    bool IsPaused() const { return mPaused; }
    bool GetSkipFlag() const { return mSkip; }
    cCinematicObjectManager* GetObjectManager() const { return mObjectManager; }
    void SetSkipFlag(bool skip) { mSkip = skip; }

    // The scene's lighting manager, which a cinematic that lights itself takes over.
    void SetLightingManager(cLightingManager* lighting) { mLighting = lighting; }
    // The cinematic lighting event's start: the lighting manager's mode and the volume switch are kept,
    // then cinematic mode; the cinematic's end gives both back.
    void TakeOverLighting();
    // The hour of a time-of-day override of the current cinematic. No cinematic event overrides the
    // time of day yet: the cinematic events (cameras and cinematics) answer this.
    bool GetTimeOfDayOverride(float* hour) const {
        (void)hour;
        return false;
    }

private:
    cCameraDirector* mCameraDirector;
    cCinematicObjectManager* mObjectManager = nullptr;
    cCinematic mCinematic;
    bool mPlaying = false;
    bool mPaused = false;
    bool mSkip = false;
    bool mSkipRequested = false;
    cLightingManager* mLighting = nullptr;
    bool mLightingTaken = false;
    int32_t mSavedLightingMode = 1;
    uint8_t mSavedVolumeSwitch = 1;
    static inline tVignetteSettings sVignette;
    static inline COORD4 sScreenTint;
};
