// The audio-visual reaction manager: owner of the camera director, the sequencer, the post-effect
// names, the flash ramp, the subtitle timer, the movie textures, the zombie effect ids and the
// zombification records, and the hub that hands numbered AV events to HUD screens and the audio manager.
#pragma once

#include <cstdint>

#include "library/systemlib/common/math.h"
#include "source/common/ai/aiinterface.h"
#include "source/common/ai/avmanager/avevent.h"

class cAssetFactoryObject;
class cCameraDirector;
class cScene;
class cSequencer;

// The screen's flash intensity, read by the renderer: others set it low for a flash or blackout and
// it recovers towards 1 each frame.
extern float gFlashIntensity;

struct tAVPostEffectNames {
    static constexpr int32_t NUM_NAMES = 7;
    static constexpr int32_t NUM_PLAYING = 3;
    uint32_t mNames[NUM_NAMES] = {};
    int32_t mPlaying[NUM_PLAYING] = {-1, -1, -1};
};

struct tZombificationRecord {
    const cAssetFactoryObject* mSurvivor = nullptr;  // null: free
    bool mTurns = false;
    COORD3 mPosition{0.0f, 0.0f, 0.0f};
    int32_t mZombieIndex = -1;
    int32_t mZombieBodyType = -1;
    int32_t mHealth = 0;
};

class cAVManager : public cAIInterface {
public:
    static constexpr int32_t NUM_ZOMBIE_EFFECTS = 4;
    static constexpr int32_t NUM_CANDIDATE_RECORDS = 2;
    static constexpr int32_t NUM_PENDING_RECORDS = 4;
    static constexpr int32_t MOVIE_WIDTH = 512;
    static constexpr int32_t MOVIE_HEIGHT = 256;
    static constexpr int32_t AV_EVENT_INIT = 3;
    static constexpr int32_t AV_EVENT_PLAYER_DOWN = 6;
    static constexpr int32_t AV_EVENT_LEVEL_READY = 109;
    static constexpr const char* ZOMBIE_EFFECTS_FILE = "data/datafile/zombie_effects.txt";
    // The keys of the zombie effects file, in the order they are read.
    static constexpr const char* ZOMBIE_EFFECT_KEYS[NUM_ZOMBIE_EFFECTS] = {
        "EFFECT_CONDITION_SWIPE_AT_PLAYER", "EFFECT_CONDITION_FINISHING_SWIPE_AT_PLAYER",
        "EFFECT_CONDITION_SWIPE_AT_SURVIVOR", "EFFECT_CONDITION_ZOMBIE_FOLLOW_THROUGH"};
    // Resolves a saved survivor id to its definition; null when there is none.
    using tSurvivorResolver = const cAssetFactoryObject* (*)(uint32_t id);

    explicit cAVManager(cScene* scene);
    ~cAVManager() override;
    cAVManager(const cAVManager&) = delete;
    cAVManager& operator=(const cAVManager&) = delete;

    void Init() override;
    void Update(float dt) override;
    // The streaming hold: the level is ready, so the audio manager hears the AV events from now on.
    void OnNotify143() override;
    // The two saved sections: the camera view, then the zombified survivors.
    bool Serialise(cSerializeStream* stream, uint32_t* position, uint32_t flags) override;
    bool SerialiseSections(cSerializeStream* stream, uint32_t* position, uint32_t flags) override;

    // ---- The hub ----
    void AddListener(cAVListener* listener);
    void RemoveListener(cAVListener* listener);
    // Every listener in registration order; one that changes the list ends this dispatch after its call.
    void DispatchEvent(const tAVEvent& event);
    void PostEvent(int32_t id);
    void PostEventWithData(int32_t speaker, const void* object, int32_t data, int32_t kind);
    // Clears the subtitle; the current speech is forgotten unless a line waits.
    void PostResetEvent();

    // ---- Movies ----
    int32_t StartMovieTexture(const char* movieFile, const char* textureName, bool loop);
    void StopMovieTexture(int32_t movie, const char* textureName);

    // ---- Zombie effects ----
    void LoadZombieEffects();
    // Reads the four keys in order from one cursor; a key whose token does not match stays -1.
    static void ParseZombieEffects(const char* text, int32_t (&ids)[NUM_ZOMBIE_EFFECTS]);
    int32_t GetZombieEffectId(int32_t index) const {
        return index >= 0 && index < NUM_ZOMBIE_EFFECTS ? mZombieEffectIds[index] : -1;
    }

    // ---- Saved state ----
    bool SaveCameraView(cSerializeStream* stream, uint32_t* position);
    bool SaveZombifiedSurvivors(cSerializeStream* stream, uint32_t* position);
    void SetSurvivorResolver(tSurvivorResolver resolver) { mSurvivorResolver = resolver; }
    tZombificationRecord& GetPendingRecord(int32_t index) { return mPendingRecords[index]; }

    cCameraDirector* GetCameraDirector() const { return mCameraDirector; }
    cSequencer* GetSequencer() const { return mSequencer; }
    cScene* GetScene() const { return mScene; }
    const tAVPostEffectNames& GetPostEffectNames() const { return mPostEffects; }
    void SetSubtitleTimer(float seconds) { mSubtitleTimer = seconds; }
    float GetSubtitleTimer() const { return mSubtitleTimer; }
    void SetPlayerDown(bool remote) {
        mPlayerDown[0] = true;
        mPlayerDown[1] = remote;
    }
    bool IsPlayerDownPending() const { return mPlayerDown[0]; }
    int32_t GetScoreboardMovie() const { return mScoreboardMovie; }
    void SetScoreboardMovie(int32_t movie) { mScoreboardMovie = movie; }

private:
    void ClearZombificationRecords();

    tAVPostEffectNames mPostEffects;
    cScene* mScene;
    cCameraDirector* mCameraDirector = nullptr;
    cSequencer* mSequencer = nullptr;
    cAVListener* mListeners = nullptr;
    bool mContinue = false;
    bool mDispatching = false;
    int32_t mCounter = 0;
    float mLastBlastTime = 0.0f;
    bool mPlayerDown[2] = {};
    int32_t mSavedValues[2] = {};
    int32_t mLastNoticeValue = 1;
    const void* mPendingVehicleEffectProp = nullptr;
    int32_t mZombieEffectIds[NUM_ZOMBIE_EFFECTS] = {-1, -1, -1, -1};
    int32_t mScoreboardMovie = -1;
    bool mEffectsLoaded = false;
    tZombificationRecord mCandidateRecords[NUM_CANDIDATE_RECORDS];
    tZombificationRecord mPendingRecords[NUM_PENDING_RECORDS];
    const void* mZombificationChoice = nullptr;
    const void* mSafeZoneChoice = nullptr;
    float mSubtitleTimer = 0.0f;
    tSurvivorResolver mSurvivorResolver;
};
