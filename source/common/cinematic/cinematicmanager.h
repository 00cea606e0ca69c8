// The cinematic manager of the game scene: plays one cinematic file at a time, drives its events through
// their windows, ends it by its duration, loops, skips and stops it, and announces starts and ends.
// Exclusive cinematics take the game over through the game state manager's START CINEMATIC and
// SHUTDOWN CINEMATIC commands; the others play inside gameplay.
#pragma once

#include <cstdint>

#include "library/systemlib/common/math.h"
#include "library/systemlib/common/stringname.h"
#include "source/common/cinematic/cinematic.h"

class cCameraDirector;
class cCineEvent;
class cCinematicObjectManager;
class cLightingManager;
class cScene;
class cZombieInfo;

// The screen vignette the cinematics move: how hard it falls off, how far out it starts and its colour.
struct tVignetteSettings {
    float mPower = 1.0f;
    float mRadius = 1.414f;
    COORD4 mColour{0.0f, 0.0f, 0.0f, 0.4f};
};

// This frame's and last frame's active events, as indices into the cinematic's time-ordered events
// (so both lists are in that order), with this frame's fractions.
struct tCineActiveEventList {
    static constexpr int32_t MAX_ACTIVE_EVENTS = 300;

    // This frame's list from the previous and current times: the events whose window [Time, Time +
    // Duration] the step reaches, at most 300, each with its fraction taken at the previous time.
    void Collect(cCineEvent* const* events, int32_t count, float previous, float current);
    // OnStart for the newly active, Update for all, OnEnd for those no longer active; this frame's
    // list becomes last frame's.
    void Drive(cCineEvent* const* events);
    // OnEnd for every event of last frame's list, then both lists empty.
    void EndAll(cCineEvent* const* events);

    int32_t mCount = 0;
    int32_t mEvents[MAX_ACTIVE_EVENTS] = {};
    float mFractions[MAX_ACTIVE_EVENTS] = {};
    int32_t mPreviousCount = 0;
    int32_t mPreviousEvents[MAX_ACTIVE_EVENTS] = {};
    // Each start and end is logged with the event's name and the time (setting "show_cinematic_info").
    bool mLogEvents = false;
    float mLogTime = 0.0f;
};

class cCinematicManager {
public:
    static constexpr int32_t NO_PLAYER = 4;
    static constexpr int32_t MAX_NAMED_ZOMBIES = 14;
    // The time a skipped cinematic is moved to, beyond every event's window.
    static constexpr float SKIP_TIME = 2147483648.0f;

    // The vignette and the screen tint in force: one pair for the game, which the cinematic events
    // read when they are set up and move while they run.
    static tVignetteSettings& GetVignetteSettings() { return sVignette; }
    static COORD4& GetScreenTint() { return sScreenTint; }
    // Back to the settings the game starts with.
    static void ResetScreenSettings() {
        sVignette = tVignetteSettings{};
        sScreenTint = COORD4{};
    }

    // Makes the cinematic asset factory, which opens the cinematic archives.
    cCinematicManager(cScene* scene, cCameraDirector* cameraDirector);
    explicit cCinematicManager(cCameraDirector* cameraDirector) : cCinematicManager(nullptr, cameraDirector) {}
    ~cCinematicManager();
    cCinematicManager(const cCinematicManager&) = delete;
    cCinematicManager& operator=(const cCinematicManager&) = delete;

    // A request to play the cinematic file of that name; true when a cinematic is current after it.
    bool StartCinematic(int32_t playerId, const char* name);
    // Unpauses, then ends the current cinematic.
    void StopCinematic();
    // Ends a skippable non-exclusive cinematic at once.
    void SkipCinematic();
    // Asks for the end of a skippable or exclusive cinematic: StopCinematic goes to every machine, and
    // its handler queues SHUTDOWN CINEMATIC.
    void RequestSkip();
    bool IsSkipRequested() const { return mSkipping; }
    // Ends the current cinematic and returns every member to its start value.
    void Reset();
    // At level unload: a non-exclusive cinematic is skipped (stopped at shutdown), then the family
    // is cleared.
    void OnLevelUnload(bool shutdown);

    cCinematic* GetCurrentCinematic() { return mCurrent; }
    const cCinematic* GetCurrentCinematic() const { return mCurrent; }
    const char* GetCurrentName() const { return mCurrentName.GetText(); }
    const char* GetPreviousName() const { return mPreviousName.GetText(); }
    // The values of the cinematic that ended, until its end has been announced; null otherwise.
    const cCinematic* GetEndedCinematic() const { return mEnded; }
    bool IsExclusiveCinematicPlaying() const { return mCurrent != nullptr && mCurrent->mExclusive; }
    // By name hash: a letter-case difference is another cinematic.
    bool IsCinematicPlaying(const char* name) const;
    float GetCinematicTime() const { return mCurrent != nullptr ? mTime : 0.0f; }
    bool IsHideZombiesCinematic() const { return mCurrent != nullptr && mCurrent->mHideZombies; }
    bool IsFlushAudioCinematic() const { return mCurrent != nullptr && mCurrent->mFlushAudio; }
    float GetPlayedFraction() const { return mPlayedFraction; }
    int32_t GetPlayerIndex() const { return mPlayerIndex; }
    void SetCinematicPlayer(int32_t index) {
        if (index >= 0 && index <= 3) mPlayerIndex = index;
    }
    const tCineActiveEventList& GetActiveEvents() const { return mActiveEvents; }

    // One frame of playing.
    void Update(float dt);
    // The manager's own clock, stepped by the game's frame step.
    void Advance(float seconds);
    void SetTime(float seconds);
    void Render(int32_t viewKind);
    void PostRender(int32_t viewKind);
    void SetPaused(bool paused);
    bool IsPaused() const { return mPaused; }
    bool GetSkipFlag() const { return mSkipping; }
    void SetSkipFlag(bool skip) { mSkipping = skip; }
    cCinematicObjectManager* GetObjectManager() const { return mObjectManager; }

    // The exclusive start and end around the game state manager's commands.
    bool IsReadyToPlay() const { return mCurrent != nullptr && mLevelLoaded; }
    void BeginExclusivePlayback();
    bool IsRestoreReady() const { return true; }
    void RestoreWorld();
    void NotifyCinematicEnd();
    bool IsPlaybackBegun() const { return mPlaybackBegun; }

    // The stage transform: the turn by the heading about the vertical axis, then the move to the
    // position. Callers that play a cinematic at a place set it just before StartCinematic.
    void SetStageTransform(const COORD3& position, float heading);
    void SetStageMatrix(const MATRIX44& transform) { mStageTransform = transform; }
    const MATRIX44& GetStageTransform() const { return mStageTransform; }
    void SetActorNameSubstitution(const char* from, const char* to);
    const char* GetSubstituteFrom() const { return mSubstituteFrom.GetText(); }
    const char* GetSubstituteTo() const { return mSubstituteTo.GetText(); }
    // The world streams around this position while a cinematic plays.
    COORD3 GetStreamingPosition() const;
    // The camera's position at time 0 of its track, taken when the track is prepared.
    void SetCameraStartPosition(const COORD3& position) {
        mCameraStartPosition = position;
        mCameraStartValid = true;
    }

    // The zombies the cine events spawned, found again by their name hash.
    void RegisterNamedZombie(cZombieInfo* zombie, uint32_t nameHash);
    cZombieInfo* FindNamedZombie(uint32_t nameHash) const;
    int32_t GetNamedZombieCount() const { return mNamedZombieCount; }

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
    struct tNamedZombie {
        cZombieInfo* mZombie = nullptr;
        uint32_t mNameHash = 0;
    };

    void LoadCinematic(int32_t playerId, const char* name);
    void SignalCinematicStart();
    void PrepareEvents();
    // Rebuilds this frame's list from the cinematic's times; with drive, starts, updates and ends the
    // events and keeps the list as last frame's.
    void CollectEvents(bool drive);
    void EndCinematic();
    void GiveBackLighting();
    void SaveRenderState();
    void RestoreRenderState();
    bool IsSkipPressed();
    void ReportPlayed(const char* text);

    cScene* mScene;
    cCameraDirector* mCameraDirector;
    cCinematicObjectManager* mObjectManager = nullptr;
    tCineActiveEventList mActiveEvents;
    cCinematic* mCurrent = nullptr;
    const cCinematic* mEnded = nullptr;
    cCinematic mLastCinematic;
    bool mRestoring = false;
    cStringName mPreviousName;
    cStringName mCurrentName;
    cStringName mStartName;
    float mPlayedFraction = 1.0f;
    float mTime = 0.0f;
    float mPausedTime = 0.0f;
    bool mFollowAudio = true;
    int32_t mSkipFrames = 0;
    float mClockOffset = 0.0f;
    tNamedZombie mNamedZombies[MAX_NAMED_ZOMBIES];
    int32_t mNamedZombieCount = 0;
    bool mPaused = false;
    int32_t mLoadState = 0;
    bool mSkipping = false;
    bool mWorldSaved = false;
    bool mForceNight = false;
    bool mWardrobeCinematic = false;
    bool mGiftCinematic = false;
    bool mHidePropsDuringCinematic = true;
    int32_t mPlayerIndex = NO_PLAYER;
    cStringName mSubstituteFrom;
    cStringName mSubstituteTo;
    MATRIX44 mStageTransform;
    bool mCameraStartValid = false;
    COORD3 mCameraStartPosition;
    // Every event has had its load step for the cinematic now current.
    bool mLevelLoaded = false;
    // An exclusive cinematic's time runs from BeginExclusivePlayback on.
    bool mPlaybackBegun = false;
    bool mSkipHeld = false;
    float mSavedDepthOfField[6] = {};
    cLightingManager* mLighting = nullptr;
    bool mLightingTaken = false;
    int32_t mSavedLightingMode = 1;
    uint8_t mSavedVolumeSwitch = 1;
    static inline tVignetteSettings sVignette;
    static inline COORD4 sScreenTint;
};
