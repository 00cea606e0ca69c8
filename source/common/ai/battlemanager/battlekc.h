// The KC Overtime battle: the players fight KC on a stage while two hostages hang from a rope over a
// pit. A hang timer lowers them and a winch, worked through the crank game, raises them; the battle is
// lost when the timer runs out. KC calls firework attacks from launcher nodes of the battle file, and
// the arena screens show short movies of the hostages.
#pragma once

#include <cstdint>
#include <memory>

#include "source/common/ai/battlemanager/battleinterface.h"

class cBattleRope;
struct cNPCAIKCStateData;
class tAVEvent;

// What the battle and KC's logic share: the battle writes these, KC's logic reads them (and sets the
// camera mode and the flag of its camera record).
struct tKCBattleFeed {
    bool mFireworksActive = false;
    bool mHitThePlayer = false;
    bool mWasHit = false;
    bool mCameraFlag = false;
    // KC's firework-mode cooldown: run out once its elapsed time passes its length.
    float mFireworkModeElapsed = 0.0f;
    float mFireworkModeLength = 0.0f;
    // The phase of the last counter game KC played (3 won, 4 tie, 5 lost, from the player's side).
    int32_t mCounterPhase = 0;
};

// One launcher of a firework attack: waiting for its delay, spraying, then cooling before its
// explosion. A damaging launcher's spray itself hurts, so it has no explosion.
struct tKCFirework {
    enum eState : int32_t { IDLE = 0, WAITING = 1, SPRAYING = 2, COOLING = 3 };
    static constexpr float COOL_DOWN = 0.15f;
    const cLevelBossNode* mNode = nullptr;
    int32_t mState = IDLE;
    float mDelay = 0.0f;
    float mSprayLength = 0.0f;
    float mCoolLength = COOL_DOWN;
    float mWaited = 0.0f;
    float mSprayed = 0.0f;
    float mCooled = 0.0f;
    int32_t mEffect = -1;
    int32_t mSound = -1;
};

// A group of launchers fired together (burst), or one after another (sweep, spray).
struct tKCFireworkGroup {
    enum eKind : int32_t { BURST = 0, SWEEP = 1, SPRAY = 2 };
    static constexpr int32_t MAX_ITEMS = 30;
    int32_t mKind = BURST;
    tKCFirework* mItems[MAX_ITEMS] = {};
    int32_t mCount = 0;
    bool mActive = false;
    float mTimer = 0.0f;
    float mNextTime = 0.0f;
    int32_t mIndex = 0;
    int32_t mCycles = 0;
    // Out of cycles: it fires no more and stops once its last shots are done.
    bool mExhausted = false;
};

class cBattleKC : public cBattleInterface {
public:
    static constexpr int32_t SLOT_KC = 0;
    static constexpr int32_t SLOT_MIREL = 1;
    static constexpr int32_t SLOT_RAVEDE = 2;
    // The boss kind of KC, whose record the battle writes.
    static constexpr int32_t SLOT_KC_KIND = 17;
    static constexpr int32_t WEAPON_MICROPHONE = 0;
    static constexpr int32_t WEAPON_GUN = 1;
    static constexpr int32_t WEAPON_CRANK = 2;
    static constexpr int32_t WEAPON_ROPE = 3;
    static constexpr int32_t WEAPON_EXPLOSION = 4;
    // The prop a firework's spray ends in: an explosive set off where it lands.
    static constexpr const char* FIREWORK_EXPLOSION_NAME = "KcFireworkExplosion";
    // The crank is the battle's second animation partner, where the crank logic looks for it.
    static constexpr int32_t CRANK_PARTNER = 2;
    enum eCameraMode : int32_t { CAMERA_NORMAL = 0, CAMERA_KC = 1, CAMERA_CRANK = 2 };
    enum eMovie : int32_t { MOVIE_LOWERED = 0, MOVIE_FALLING = 1, MOVIE_RAISED = 2, NUM_MOVIES = 3 };
    static constexpr float MOVIE_LENGTH = 5.0f;
    static constexpr float CRANK_RESET_LENGTH = 1.5f;
    static constexpr float DROP_TIME = 2.5f;
    static constexpr int32_t MAX_LAUNCHERS = 50;
    static constexpr int32_t NUM_GROUPS = 6;
    static constexpr int32_t LAUNCHER_KIND = 17;
    static constexpr int32_t LAUNCHER_TYPE = 0;
    // The hostages' hanging states.
    static constexpr int32_t RAVEDE_HANG_STATE = 358;
    static constexpr int32_t MIREL_HANG_STATE = 341;
    // KC's boss states in which a hit on a player leaves the fireworks running.
    static constexpr int32_t BOSS_STATE_GET_BETTER_POSITION = 9;
    static constexpr int32_t BOSS_STATE_RETREAT = 10;
    static constexpr int32_t HIT_TYPE_FLAGGED = 2;
    // The hang-time HUD (71) and the crank HUD (67).
    static constexpr int32_t AV_HANG_TIME = 71;
    static constexpr int32_t AV_CRANK = 67;

    explicit cBattleKC(cScene* scene);
    explicit cBattleKC(const tBattleRecord& record);
    ~cBattleKC() override;

    bool UsesBattleCamera() override { return true; }
    void GetBattleCameraSettings(tBattleCameraParams* settings) override;
    void RegisterBosses() override;
    void OnStart() override;
    void OnEnd() override;
    void UpdateBattle(float dt) override;
    void PostUpdateBattle(float dt) override;
    void OnSuspend() override;
    void OnBossRegistered(cGameActor* actor, int32_t slot) override;
    void OnReadyHost() override;
    void OnReady() override;
    void OnHit(tHitInfo& hit) override;
    int32_t GetPlayersOutcome() override;
    // The crank trigger's volume hands its actor on as a battle trigger of no volume.
    void OnTriggerVolume(tAIWord actor, tAIWord volume) override;

    // The KC games' AI events.
    void OnKCStarted(cGameActor* actor) override;
    void OnKCStopped(cGameActor* actor) override;
    void OnKCTimeLeft(cGameActor* actor, int32_t timeLeft) override;
    void OnKCPairStarted(cGameActor* player, cGameActor* boss) override;
    void OnKCPairEnded(cGameActor* player, cGameActor* boss, int32_t phase) override;
    void OnFireworks(tAIWord type, tAIWord point) override;
    void OnBossGrappleStart(tAIWord player, tAIWord boss) override;

    // The hang time a good crank press adds at that hang time.
    static float CrankBonus(float hangTime);
    // How high the hostages hang at that hang time.
    static float HangHeight(float hangTime);
    // The launcher nodes put in their order numbers' places.
    static void SortByOrder(cLevelBossNode** nodes, int32_t count);

    // A negative amount is a drop: a scream, the falling movie once and the winch slipping.
    void AddHangTime(float seconds);
    // KC's logic moves the clock: the hang time by the seconds.
    void AdjustClock(float seconds) { AddHangTime(seconds); }
    // The battle's moose-head props, which hurt KC the same whoever swings them.
    static bool IsElkHorn(const cProp* prop);
    // KC's record at his set-up: the charge cooldown, the winch-kick wait and the first wait of the
    // target away from the stage take their tuned limits, all from 0.
    static void InitBossRecord(cGameActor* boss, bool flag);
    // The gun KC draws, and the special prop a player works the winch with (the crank).
    cDynamicProp* GetGun() const { return GetWeapon(WEAPON_GUN); }
    cDynamicProp* GetSpecialProp() const { return GetWeapon(WEAPON_CRANK); }
    void OnCrankTriggerUsed(cGameActor* actor);
    void StartFireworks(int32_t type);
    void StopFireworks();
    void PlayScreenMovie(int32_t index, bool loop);
    void StopScreenMovie();
    void CloseScreenMovies();
    void SilenceWinch();

    // The groups by their node group number, and their kinds.
    tKCFireworkGroup& Group(int32_t nodeGroup) { return mGroups[nodeGroup]; }
    void StartGroup(tKCFireworkGroup& group);
    void StopGroup(tKCFireworkGroup& group);
    void UpdateGroup(tKCFireworkGroup& group, float dt);
    void UpdateFirework(tKCFirework& item, float dt);

    float mHangTime = 0.0f;
    COORD3 mHangPoint{0.0f, 0.0f, 0.0f};
    tActorHandle mCrankUser;
    bool mCrankTriggerFound = false;
    float mCrankResetTime = 0.0f;
    float mCrankResetLength = CRANK_RESET_LENGTH;
    float mDropTimer = 0.0f;
    bool mWinchLoopPlaying = false;
    bool mWinchSlipPlaying = false;
    int32_t mCameraMode = CAMERA_NORMAL;
    int32_t mMovies[NUM_MOVIES] = {-1, -1, -1};
    int32_t mMovie = -1;
    bool mMoviePlaying = false;
    bool mMovieLoops = false;
    float mMovieElapsed = 0.0f;
    float mMovieLength = MOVIE_LENGTH;
    std::unique_ptr<cBattleRope> mRope;
    cLevelBossNode* mLaunchers[MAX_LAUNCHERS] = {};
    int32_t mLauncherCount = -1;
    tKCFirework mFireworks[MAX_LAUNCHERS];
    tKCFireworkGroup mGroups[NUM_GROUPS];
    bool mNodesAssigned = false;
    bool mFireworksActive = false;
    tKCBattleFeed mFeed;
    // KC's current grab is the one of a player at the winch.
    bool mWinchGrab = false;
    // The whole seconds of the hang timer last logged.
    int32_t mLoggedSeconds = -1;

protected:
    void ResetBattle() override;
    // The seams the tests script: sounds by name, the HUD's AV events, the "KCEvent" broadcast, the
    // screen movies, the missions' event, the trigger, the firework effects and the explosion.
    virtual void PlaySound(const char* name);
    virtual void PostAV(const tAVEvent& event);
    virtual void SendCrankStart(cGameActor* actor);
    // A movie opened as a screen texture (-1 when it cannot be), started (false when it gives no
    // texture), stopped and closed.
    virtual int32_t OpenMovie(const char* path);
    virtual bool StartMovie(int32_t movie);
    virtual void StopMovie(int32_t movie);
    virtual void CloseMovie(int32_t movie);
    virtual void SendMissionEvent(const char* name);
    virtual cTriggerVolumeProp* FindCrankTrigger();
    virtual int32_t StartSpray(const tKCFirework& item);
    virtual void StopSpray(tKCFirework& item);
    virtual void SpawnExplosion(const COORD3& point);
    virtual bool IsHostOrOffline() const;
    // KC's boss state is one of those in which a hit on a player leaves the fireworks running.
    virtual bool KCKeepsFireworks() const;
    // KC's record in his boss state info, null while no KC is registered.
    cNPCAIKCStateData* KCRecord() const;

private:
    void FindLaunchers();
    void AssignGroups();
    void UpdateCrank(float dt);
    void UpdateWinchSounds();
    void UpdateMovie(float dt);
    void PoseHostages();
    void HoldCrankInPlace();
    void SetCrankTriggerActive(bool active);
    void FireItem(tKCFirework& item, float sprayLength);
    void StopItem(tKCFirework& item);
    void DestroyRope();
};
