// The cinematic manager of the game scene: plays one cinematic file at a time, drives its events through
// their windows, ends it by its duration, loops, skips and stops it, and announces starts and ends.
// Exclusive cinematics take the game over through the game state manager's START CINEMATIC and
// SHUTDOWN CINEMATIC commands; the others play inside gameplay.
#pragma once

#include <cstdint>

#include "library/systemlib/common/math.h"
#include "library/systemlib/common/stringname.h"
#include "source/common/cinematic/cineaudiosync.h"
#include "source/common/cinematic/cinematic.h"
#include "source/common/cinematic/cinematictracks.h"
#include "source/common/render/animatedpostfxmanager.h"
#include "source/common/render/lightingmanager.h"
#include "source/common/render/lightingsettings.h"
#include "source/common/render/postprocess.h"
#include "source/common/render/renderviewkinds.h"

class cAnimBankManager;
class cSerializeStream;
class cCameraDirector;
class cCameraRecord;
class cGameActor;
class cModel;
class cCineEvent;
class cCinematicPropRig;
class cCinematicObjectManager;
class cLightingManager;
class cScene;
class cZombieInfo;
class cZombieManager;

// The shadow settings the cinematic lighting events override: the flag and five values.
struct tCineShadowSettings {
    bool mOverride = false;
    float mQuantScale = 0.0f;
    float mSliceOverlap = 0.0f;
    float mZeroNearPlane = 0.0f;
    float mFadePercent = 0.0f;
    float mNearPlaneCull = 0.0f;
};

// The members of the current lighting values the cinematic lighting events write.
// clang-format off
#define CINE_SAVED_LIGHTING_FIELDS(X)                                                                    \
    X(mTintColour) X(mBrightThreshold) X(mBrightOffset) X(mMiddleGray) X(mExposureMinimum)               \
    X(mExposureMaximum) X(mLumScale) X(mMinLum) X(mAvgLum) X(mMaxLum) X(mKeyLightColour)                 \
    X(mKeyLightDirection) X(mCSMMaxYHeight) X(mCSMAttenuationParameters) X(mShadowDepthBiases)           \
    X(mCascadedShadowDistances) X(mFogColour) X(mFogStart) X(mFogEnd) X(mFogMax) X(mSkyMidPoint)         \
    X(mSkyColor1) X(mSkyColor2) X(mSkyColor3)
// clang-format on

// What an exclusive cinematic's lighting may disturb of scene rendering, saved at its start and put
// back at its end: the shadow settings, the vignette and the lighting members the events write.
struct tCineSavedRender {
    tCineShadowSettings mShadow;
    tVignetteSettings mVignette;
#define CINE_SAVED_LIGHTING_MEMBER(name) decltype(cLightingSettings::name) name{};
    CINE_SAVED_LIGHTING_FIELDS(CINE_SAVED_LIGHTING_MEMBER)
#undef CINE_SAVED_LIGHTING_MEMBER

    void Save(const cLightingSettings& lighting, const tCineShadowSettings& shadow, const tVignetteSettings& vignette);
    // Only the saved members are written; the rest of the lighting is left as it is.
    void Restore(cLightingSettings& lighting, tCineShadowSettings& shadow, tVignetteSettings& vignette) const;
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

// The AI managers' state taken before an exclusive cinematic: a counting pass gives the size, the
// bytes go into a buffer of that size (aligned to 128), and the read back cannot pass its end.
class cCineWorldSnapshot {
public:
    using tSerialise = bool (*)(void* context, cSerializeStream* stream, uint32_t* position);
    // Nothing above this is taken: a size the 32-bit streams cannot hold is no snapshot.
    static constexpr uint64_t MAX_BYTES = 0x10000000;

    cCineWorldSnapshot() = default;
    ~cCineWorldSnapshot() { Free(); }
    cCineWorldSnapshot(const cCineWorldSnapshot&) = delete;
    cCineWorldSnapshot& operator=(const cCineWorldSnapshot&) = delete;

    // False (logged, nothing held) when the buffer cannot be had or the write fails.
    bool Take(tSerialise serialise, void* context);
    // The bytes back through the serialiser, then the buffer is freed; false when none is held or the
    // read fails (a read past the end copies nothing).
    bool Restore(tSerialise serialise, void* context);
    void Free();
    bool IsHeld() const { return mBuffer != nullptr; }
    uint32_t GetSize() const { return mSize; }
    const uint8_t* GetBytes() const { return mBuffer; }

private:
    uint8_t* mBuffer = nullptr;
    uint32_t mSize = 0;
};

// An NPC alive at an exclusive start: the values it is respawned with and given back afterwards. No
// pointer survives the NPC's removal; the held item is its instance id.
struct tCineSavedNPC {
    cStringName mName;
    float mHeading = 0.0f;
    COORD3 mPosition{0.0f, 0.0f, 0.0f};
    int32_t mHeldItemId = -1;
    bool mInParty = false;
    int32_t mAttachedPlayer = 4;
    float mHealth = 0.0f;
    int32_t mVehicleDriver = 4;
    int32_t mVehicleSeat = 0;
    int32_t mPokerSeat = -1;
    int32_t mPokerSecondSeat = -1;
};

// The wardrobe cinematics dress their player in the default clothes and give the player's own back
// at the end. The seven clothing names a player wears (with their part prefixes, as the clothing
// manager keeps them); empty names for a player the clothing manager does not hold.
constexpr int32_t CINE_CLOTHING_PARTS = 7;
void SaveCinematicClothes(cScene* scene, int32_t playerIndex, cStringName (&saved)[CINE_CLOTHING_PARTS]);
// The patch table is overridden with the third uniform, and the player's clothes reset to the defaults.
void DressForWardrobeCinematic(cScene* scene, int32_t playerIndex);
// Each saved name that is not empty goes back on its part through PlayerPutOnClothing.
void RestoreCinematicClothes(cScene* scene, int32_t playerIndex, const cStringName (&saved)[CINE_CLOTHING_PARTS]);

class cCinematicManager {
public:
    static constexpr int32_t NO_PLAYER = 4;
    static constexpr int32_t MAX_NAMED_ZOMBIES = 14;
    static constexpr int32_t MAX_TRACK_BINDINGS = 25;
    static constexpr int32_t MAX_PENDING_SPAWNS = 15;
    static constexpr float DEFAULT_FRAME_RATE = 30.0f;
    static constexpr int32_t MAX_SAVED_NPCS = 10;
    // A respawn or spawn that has not arrived after this long is no longer waited for.
    static constexpr double PENDING_SPAWN_SECONDS = 10.0;
    // The sync-point token whose callback resumes the world after an exclusive cinematic.
    static constexpr uint32_t RESUME_SYNC_POINT_TOKEN = 7;
    // The stream flag of the managers' serialise that applies what a read gives (their shared APPLY).
    static constexpr uint32_t SNAPSHOT_RESTORE_FLAGS = 0x40000;
    // The archive kinds an exclusive cinematic's animation archive takes the slot of.
    static constexpr int32_t ARCHIVE_NONE = 0;
    static constexpr int32_t ARCHIVE_DEFAULT = 1;
    static constexpr int32_t ARCHIVE_POKER = 2;
    static constexpr int32_t NON_EXCLUSIVE_ARCHIVE_SLOT = 7;
    // The time a skipped cinematic is moved to, beyond every event's window.
    static constexpr float SKIP_TIME = 2147483648.0f;

    // The vignette (scene rendering's) and the screen tint in force: one pair for the game, which the
    // cinematic events read when they are set up and move while they run.
    static tVignetteSettings& GetVignetteSettings() { return gVignetteSettings; }
    static COORD4& GetScreenTint() { return sScreenTint; }
    static tCineShadowSettings& GetShadowSettings() { return sShadowSettings; }
    // Back to the settings the game starts with.
    static void ResetScreenSettings() {
        gVignetteSettings = tVignetteSettings{};
        sScreenTint = COORD4{};
        sShadowSettings = tCineShadowSettings{};
    }

    // Makes the cinematic asset factory, which opens the cinematic archives.
    // The rig is the scene's; the manager drives it and never frees it.
    cCinematicManager(cScene* scene, cCameraDirector* cameraDirector, cCinematicPropRig* rig = nullptr);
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
    // The cinematic, every bound track, the camera and the stage to that time; the counter clock reads
    // it from now on.
    void SetTime(float seconds);
    // The frame-skip request: the next exclusive update moves the clock by that many animation frames
    // once, and the clock stops following the audio stream.
    void RequestFrameSkip(int32_t frames) {
        if (frames > 0) mSkipFrames = frames;
    }
    int32_t GetFrameSkipRequest() const { return mSkipFrames; }
    cCinematicPropRig* GetPropRig() const { return mRig; }
    void SetSpeed(float speed) { mSpeed = speed; }
    float GetFrameRate() const { return mFrameRate; }
    bool IsFollowingAudio() const { return mFollowAudio; }
    cCineAudioSync& GetAudioSync() { return mAudioSync; }
    // The synchronised stream of the current cinematic (the audio cine event's).
    void StartAudioStream(cAudioMessage& request, uint32_t flags);

    // ---- Tracks ----
    // The preparation of a track's target before playback (banks requested, missing NPCs spawned, the
    // camera placed at its first pose).
    void PreloadTrack(const char* trackName);
    // Binds the track to its target; silently nothing for a role of no kind, a missing actor or a bank
    // that is not resident.
    void BindTrack(const char* trackName, bool loop);
    // A zombie of the player's zombie pool (or of a given kind) that plays the track; null when none.
    cZombieInfo* SpawnZombieTrack(const char* trackName, int32_t bodyType);
    cZombieInfo* SpawnSpecificZombieTrack(const char* trackName, int32_t bodyType, int32_t shaderVariation,
                                          int64_t zombieNumber);
    int32_t GetBindingCount() const { return mBindingCount; }
    const tCineTrackBinding& GetBinding(int32_t index) const { return mBindings[index]; }
    // The ends of every binding (actors leave cinematic control, zombies are removed, NPCs destroyed),
    // then the players go.
    void ReleaseBindings();
    // The stage transform into every bound actor, bound zombie, the prop rig and the camera.
    void ApplyStageTransform();
    // Each bound zombie still under its track takes the track's pose (every frame, after the stage).
    void PoseZombieTracks(float dt);
    cCinematicCamera& GetCinematicCamera() { return mCamera; }
    const cCinematicCamera& GetCinematicCamera() const { return mCamera; }
    cCinematicStage& GetCinematicStage() { return mStage; }
    // The camera pose once per rendered frame (the game's render pass).
    void ComputeCameraPose();
    // True while the cinematic camera owns the views: a cinematic is current and is exclusive or has
    // a camera track.
    bool IsCinematicCameraActive() const;
    // The camera track into a view; false when it wrote nothing.
    bool ApplyCameraToView(cCameraRecord* view, bool update);
    // The animation archive of a cinematic, mounted for its length.
    void LoadCinematicAnimations(const char* name);
    void UnloadCinematicAnimations(bool exclusive);
    // Every actor's animation controllers let go of their animations (rebind: and bind them again from
    // the banks resident at their next sample), so that no pose reads a bank the archive swap frees.
    void ReleaseActorAnimations(bool rebind);
    int32_t GetAnimArchiveSlot() const { return mAnimArchive; }
    int32_t GetAnimArchiveKind() const { return mAnimArchiveKind; }
    bool UsesPlayerBank() const { return mUsesPlayerBank; }
    // The banks and skeletons the tracks use: the asset manager's unless set (tests).
    void SetAnimBanks(cAnimBankManager* banks) { mBanks = banks; }
    // The zombie manager the zombie tracks are made by: the scene's unless set (tests).
    void SetZombieManager(cZombieManager* zombies) { mZombies = zombies; }
    void SetTrackSkeleton(int32_t row, const cModel* skeleton);
    bool GetKeepHeldItem() const { return mKeepHeldItem; }
    void SetKeepHeldItem(bool keep) { mKeepHeldItem = keep; }
    bool GetForceNight() const { return mCurrent != nullptr && mForceNight; }
    void SetForceNight() { mForceNight = true; }
    void Render(int32_t viewKind);
    void PostRender(int32_t viewKind);
    void SetPaused(bool paused);
    bool IsPaused() const { return mPaused; }
    void SetSkipFlag(bool skip) { mSkipping = skip; }
    cCinematicObjectManager* GetObjectManager() const { return mObjectManager; }

    // The exclusive start and end around the game state manager's commands. The save runs as an
    bool GetSkipFlag() const { return mSkipping; }
    // exclusive cinematic loads; the waits step mLoadState 0 -> 1 -> 2 -> 0.
    void SaveWorldState();
    bool IsReadyToPlay();
    void BeginExclusivePlayback();
    bool IsRestoreReady();
    // The sync point's callback: with result 0 the saved world comes back (lighting, props, the NPCs'
    // respawns).
    void ResumeWorld(int32_t result);
    void RestoreWorld();
    void NotifyCinematicEnd();
    // No zone load is in flight.
    bool IsLoadQueueIdle() const;
    int32_t GetLoadState() const { return mLoadState; }
    bool IsWorldSaved() const { return mWorldSaved; }
    bool IsRestoring() const { return mRestoring; }
    int32_t GetSavedNPCCount() const { return mSavedNPCCount; }
    const tCineSavedNPC& GetSavedNPC(int32_t index) const { return mSavedNPCs[index]; }
    const cCineWorldSnapshot& GetWorldSnapshot() const { return mSavedAIState; }
    // The controller state the save and the resume left (16 or 4, then 1 or 4).
    int32_t GetControllerState() const { return mControllerState; }

    // The stage transform: the turn by the heading about the vertical axis, then the move to the
    // position. Callers that play a cinematic at a place set it just before StartCinematic.
    void SetStageTransform(const COORD3& position, float heading);
    void SetStageMatrix(const MATRIX44& transform) { mStageTransform = transform; }
    void SetActorNameSubstitution(const char* from, const char* to);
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
        if (!mTimeOfDayOverride || mCurrent == nullptr) return false;
        if (hour != nullptr) *hour = mTimeOfDayHour;
        return true;
    }
    // The time-of-day event's hour, held until the cinematic's end.
    void SetTimeOfDayOverride(float hour) {
        mTimeOfDayOverride = true;
        mTimeOfDayHour = hour;
    }
    // The time-of-day lighting's set-hour: only while the lighting is in that mode (the cinematic's,
    // 0, for the events), the hour held and the lighting blended at it at once. False when nothing
    // changed.
    bool SetLightingHour(int32_t mode, float hour);
    // The lighting context whose table's name has that CRC becomes the current one.
    bool SetLightingContext(uint32_t nameCrc);
    // The alternate tables of the lighting contexts, on or off.
    void SetAlternateLighting(bool on);
    // The shadow settings' cascade values into the cascades' tunables; the cascades stop following the
    // camera while a cinematic sets them. Both come back at the cinematic's end.
    static void SetShadowTunables();

private:
    struct tNamedZombie {
        tZombieHandle mZombie;
        uint32_t mNameHash = 0;
    };

    // The clock of algorithm 1; false when this frame's update stops after it (a frame skip).
    bool StepClock(float dt);
    void SetTrackTimes(float seconds);
    // The paused flag of every bound track, the camera and the stage.
    void PauseTracks(bool paused);
    double CounterSeconds(int64_t from) const;
    const cModel* GetTrackSkeleton(int32_t row) const;
    cAnimBankManager* GetAnimBanks() const;
    cZombieManager* GetZombies() const;
    // The animation of the track name (with ".anm") in any resident bank; false when none.
    bool FindTrackAnimation(const char* trackName, tAnimation* out) const;
    bool IsBankRowResident(int32_t row) const;
    tCineTrackBinding* AddBinding();
    bool CreateTrackController(cCineTrack& track, const char* trackName, int32_t bankRow, float start, bool loop);
    void BindActorTrack(const char* trackName, int32_t kind, const char* role, bool loop);
    void BindCameraTrack(const char* trackName, float start, bool loop);
    cZombieInfo* BindZombieTrack(cZombieInfo* zombie, const char* trackName, bool loop);
    // The role, or the substitution pair's second name when the role is its first (case-sensitive).
    const char* SubstituteRole(const char* role) const;

    void LoadCinematic(int32_t playerId, const char* name);
    void SignalCinematicStart();
    void PrepareEvents();
    // Rebuilds this frame's list from the cinematic's times; with drive, starts, updates and ends the
    // events and keeps the list as last frame's.
    void CollectEvents(bool drive);
    void EndCinematic();
    void GiveBackLighting();
    // Pending spawns of NPCs: an entry is freed when its NPC is there (or after PENDING_SPAWN_SECONDS);
    // true when none is left.
    bool TestPendingSpawns();
    void SaveNPCs();
    void RestoreNPCs();
    void HidePropsForCinematic();
    void ShowPropsAfterCinematic();
    // The zombies holding any of the four players let go.
    void ReleasePlayerGrapples();
    bool InSnapshotFlow() const;
    void SaveRenderState();
    void RestoreRenderState();
    bool IsSkipPressed();
    void ReportPlayed(const char* text);

    cScene* mScene;
    cCameraDirector* mCameraDirector;
    cCinematicPropRig* mRig = nullptr;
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
    int64_t mStartStamp = 0;
    float mSpeed = 1.0f;
    float mFrameRate = DEFAULT_FRAME_RATE;
    cCineAudioSync mAudioSync;
    tCineTrackBinding mBindings[MAX_TRACK_BINDINGS];
    int32_t mBindingCount = 0;
    cCinematicCamera mCamera;
    cCinematicStage mStage;
    bool mUsesPlayerBank = false;
    bool mUsesZombieBank = false;
    cStringName mPendingSpawns[MAX_PENDING_SPAWNS];
    int64_t mPendingSince[MAX_PENDING_SPAWNS] = {};
    cCineWorldSnapshot mSavedAIState;
    bool mAISnapshotTaken = false;
    tCineSavedNPC mSavedNPCs[MAX_SAVED_NPCS];
    int32_t mSavedNPCCount = 0;
    bool mKeepNPCs = false;
    // The time-of-day lighting's mode and hour, and the lighting switch byte and budget check flag.
    struct tSavedClock {
        int32_t mMode = 1;
        float mHour = 0.0f;
    } mSavedClock;
    struct tSavedFlags {
        uint8_t mLightingSwitch = 1;
        bool mBudgetChecks = true;
    } mSavedFlags;
    // Scene rendering's settings the lighting events move, as they were at the exclusive start.
    tCineSavedRender mSavedRender;
    // The props hidden for the cinematic as hideable for cinematics, by instance id.
    static constexpr int32_t MAX_HIDDEN_PROPS = 2048;
    int32_t mHiddenPropIds[MAX_HIDDEN_PROPS] = {};
    int32_t mHiddenPropCount = 0;
    // What every cinematic's lighting events may change, kept from its load to its end.
    struct tSavedOverrides {
        tCineShadowSettings mShadow;
        tShadowTunables mTunables;
        tCinematicLightOverride mKeyLight;
        tPostProcessTunables mPostProcess;
        uint8_t mAlternate = 0;
    } mSavedOverrides;
    bool mTimeOfDayOverride = false;
    float mTimeOfDayHour = 0.0f;
    int32_t mControllerState = 1;
    bool mPropsHidden = false;
    int32_t mAnimArchive = -1;
    int32_t mAnimArchiveKind = ARCHIVE_NONE;
    bool mArchiveLoaded = false;
    bool mBudgetChecksWereOff = false;
    bool mShuttingDown = false;
    bool mKeepHeldItem = false;
    cAnimBankManager* mBanks = nullptr;
    cZombieManager* mZombies = nullptr;
    const cModel* mTrackSkeletons[17] = {};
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
    // Per player, what it wore when a wardrobe cinematic loaded.
    cStringName mSavedClothes[NO_PLAYER][CINE_CLOTHING_PARTS];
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
    static inline COORD4 sScreenTint;
    static inline tCineShadowSettings sShadowSettings;
};
