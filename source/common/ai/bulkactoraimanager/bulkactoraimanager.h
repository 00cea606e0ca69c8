// The bulk-actor AI: mercenaries and looters, human enemies that live in the zombie system. For up
// to 32 of them it keeps five target candidates (the current target, the nearest zombie, the nearest
// party survivor, player 0 and player 1), senses them through zones of the enemy's tuning and sight
// rays, remembers where each was last sensed, lets enemies alert each other, scores the candidates
// and tells every machine of a change of target. It also rations the enemy states through a table
// of state tokens. Its timer or its active flag keeps the scene updating behind a loading screen.
#pragma once

#include <cstdint>

#include "library/systemlib/common/math.h"
#include "source/common/ai/npcai/util/bossnodes.h"
#include "source/common/ai/placeholdermanager.h"
#include "source/common/ai/timedentrylist.h"
#include "source/common/ai/npcai/util/bosstargettracker.h"
#include "source/common/ai/zombiestates.h"
#include "source/common/core/broadcastevents.h"

class cGameActor;
class cScene;
class cZombieBehaviourItem;
class cZombieInfo;

struct tBulkTargetCandidate {
    static constexpr float NO_DISTANCE = 1.0e20f;
    bool mAware = false;
    bool mImmediateThreat = false;
    bool mInView = false;
    bool mInMelee = false;
    bool mInShoot = false;
    bool mCanHear = false;
    bool mCanSee = false;
    bool mPreferMelee = false;
    bool mAlerted = false;
    bool mNeedsSight = false;
    float mLastUnknownTime = 0.0f;
    float mLastKnownTime = 0.0f;
    float mSquaredDistance = NO_DISTANCE;
    float mScore = 0.0f;
    tTargetTracker mTracker;
    COORD3 mLastKnownPosition{0.0f, 0.0f, 0.0f};
    COORD3 mSightPoint{0.0f, 0.0f, 0.0f};
    cZombieInfo* mZombie = nullptr;
    cGameActor* mActor = nullptr;
    bool HasTarget() const { return mZombie || mActor; }
};

// What the manager asks of the world: the physics kit's sphere query and rays, the clock, missions
// and battles, the actors and the party, the zombies' tuning, and the broadcast of a target change.
// Each answer stands neutral until the subsystem behind it takes it over; tests fake it.
class cBulkActorWorld {
public:
    virtual ~cBulkActorWorld() = default;
    struct tRay {
        COORD3 mFrom{0.0f, 0.0f, 0.0f};
        COORD3 mTo{0.0f, 0.0f, 0.0f};
        const tBulkTargetCandidate* mTarget = nullptr;  // null for a side ray
        bool mClear = true;                             // nothing stopped it short of its target
    };
    // The zombies whose bodies overlap the sphere, at most max.
    virtual int32_t QuerySphere(const COORD3&, float, cZombieInfo**, int32_t) { return 0; }
    // The sight phantom: made and added to the physics world (false when there is none to make),
    // and taken out of it and destroyed.
    virtual bool CreatePhantom() { return false; }
    virtual void DestroyPhantom() {}
    virtual void SetPhantomBox(const COORD3&, const COORD3&) {}
    virtual void CastRays(tRay*, int32_t) {}
    // The mission manager's module (the game answers it).
    virtual int32_t GetMissionMode() { return 2; }
    // A mission by name: its state (-1 unknown) and its definition flag.
    virtual int32_t GetMissionState(const char*) { return -1; }
    virtual bool GetMissionFlag(const char*) { return false; }
    virtual int32_t GetBattleState(int32_t) { return 0; }
    // The story clock's day (the game answers it).
    virtual int32_t GetDay() { return 0; }
    virtual int32_t GetLocalPlayer();
    // Actor 0..13: players 0..3, then NPC slots 0..9.
    virtual cGameActor* GetActor(int32_t index);
    // A hidden player is no target.
    virtual bool IsHidden(const cGameActor*) { return false; }
    virtual bool IsPartyMember(const cGameActor*) { return false; }
    virtual COORD3 GetActorPosition(const cGameActor* actor);
    virtual COORD3 GetHoldBonePosition(const cGameActor* actor) { return GetActorPosition(actor); }
    virtual float GetActorHealth(const cGameActor* actor);
    // The name of the actor's character definition; empty without one.
    virtual const char* GetCharacterName(const cGameActor* actor);
    virtual const cZombieBehaviourItem* GetBehaviour(const cZombieInfo*) { return nullptr; }
    virtual bool IsBuilt(const cZombieInfo*) { return false; }
    virtual COORD3 GetHomePoint(const cZombieInfo* zombie);
    // An audio-visual event by its number.
    virtual void PostAVEvent(int32_t id);
    // Looters are sent back to their places when countdown B runs out.
    virtual void TeleportLooters() {}
    // The level's load has completed, textures and all (false without a level).
    virtual bool IsLevelLoadComplete();
    // The loading screen's switch begins.
    virtual void BeginLoadingScreen();
    // The debug display: a line of text at the cursor, and a ray from one point to another.
    virtual void DrawDebugLine(const tDebugTextCursor& at, const char* text);
    virtual void DrawDebugRay(const COORD3& from, const COORD3& to);
    // Sent to every machine.
    virtual void SendTargetChange(cZombieInfo* zombie, const cEnemyTargetChangeBroadcastEvent::tTarget& target);
    // The scene whose actors and broadcasts the answers use; none answers none.
    cScene* mScene = nullptr;
};

class cBulkActorAIManager : public cPlaceholderManager {
public:
    using cPlaceholderManager::cPlaceholderManager;
    using tTarget = cEnemyTargetChangeBroadcastEvent::tTarget;
    static constexpr int32_t MAX_BULK_ACTORS = 32;
    static constexpr int32_t BODY_TYPE_LOOTER = 22;
    static constexpr int32_t FIRST_MERCENARY_BODY_TYPE = 23;
    static constexpr int32_t LAST_MERCENARY_BODY_TYPE = 26;
    // The enemies' eyes above their feet, and the targets' of their sight rays.
    static constexpr float EYE_HEIGHT = 1.78f;

    // The enemy states the tokens ration: 26 to 52.
    static constexpr int32_t FIRST_TOKEN_STATE = 26;
    static constexpr int32_t NUM_TOKENS = 27;
    static constexpr int32_t UNLIMITED = 9999;
    // How long past the level load the local player's arrival time lies.
    static constexpr float LEVEL_ARRIVAL_SECONDS = 4.0f;
    struct tStateToken {
        int32_t mMaximum = UNLIMITED;
        int32_t mCount = 0;
        float mRefillTime = -1.0f;  // -1: no refill pending
        float mInterval = 3.0f;
        float mExtra[2] = {-1.0f, -1.0f};
    };

    // The candidates by their place in the record.
    enum eCandidate : int32_t { CURRENT, NEAREST_ZOMBIE, SURVIVOR, PLAYER_0, PLAYER_1, NUM_CANDIDATES };
    // The latest hits taken: time, damage, distance to the attacker and attack type.
    static constexpr int32_t HIT_HISTORY = tTimedEntryList::NUM_ENTRIES;
    struct tBulkActor {
        cZombieInfo* mZombie = nullptr;
        bool mLeftClear = false;
        bool mRightClear = false;
        tBulkTargetCandidate mCandidates[NUM_CANDIDATES];
        tSectorZone mView, mShoot, mMelee;
        tCylinderZone mThreat, mPreferMelee, mAlert, mHearing;
        tTimedEntryList mHits;
        // What it carries: a mercenary's grenade and gun, a looter's weapon and spray.
        const cProp* mItems[2] = {};
        // What the member's own states read each frame: whether it was given its target as an order (the
        // missions give orders; none yet), may shoot, may strike (two parts, both needed), should close
        // in, and the second point of its target. Each frame's senses fill them from the current target.
        bool mOrdered = false;
        bool mShotAllowed = false;
        bool mMeleeAllowed[2] = {};
        bool mCloseIn = false;
        COORD3 mSecondTargetPoint{0.0f, 0.0f, 0.0f};
    };

    // What an enemy state keeps of a shot for the debug display.
    static constexpr int32_t MAX_DEBUG_SHOTS = 32;
    static constexpr int32_t DEBUG_LABEL_SIZE = 64;
    struct tDebugShot {
        float mFirst[2] = {};
        const void* mObject = nullptr;
        float mSecond[3] = {};
        bool mFlag = false;
        char mLabel[DEBUG_LABEL_SIZE] = {};
        float mThird[4] = {};
    };

    bool IsBusy() const { return mTimer > 0.0f || mActive; }

    // Tokens, every record, the counts and the round robin back to their start.
    void Init() override;
    // The frame update: the token refill and its adjustments, then the senses and the targeting.
    void Update(float dt) override;

    // A mercenary or looter joins when its zombie is made; false for another zombie, or when all 32
    // records are taken.
    bool AddBulkActor(cZombieInfo* zombie);
    void RemoveBulkActor(const cZombieInfo* zombie);
    tBulkActor* FindBulkActor(const cZombieInfo* zombie);
    // The record of a slot, 0 to 31 (an empty one outside them).
    const tBulkActor& GetBulkActor(int32_t slot) const {
        static const tBulkActor NONE{};
        return slot >= 0 && slot < MAX_BULK_ACTORS ? mActors[slot] : NONE;
    }
    int32_t GetMercenaryCount() const { return mMercenaries; }
    int32_t GetLooterCount() const { return mLooters; }
    // A target change another machine announced; false, changing nothing, for a zombie with no record.
    bool OnEnemyTargetChange(const cZombieInfo* zombie, const tTarget& target);

    // ---- State tokens ----
    const tStateToken* GetToken(int32_t state) const;
    tStateToken* GetToken(int32_t state) {
        return const_cast<tStateToken*>(static_cast<const cBulkActorAIManager*>(this)->GetToken(state));
    }
    bool HasToken(int32_t state) const;
    void TakeToken(int32_t state);
    void RefillTokens();
    // While the hold runs no member may take a rationed state.
    bool mStatesHeld = false;

    // An enemy carries an item in one of its two places; false without a record or a place.
    bool NoteCarriedItem(const cZombieInfo* zombie, int32_t place, const cProp* prop);

    // ---- Notifications ----
    void OnNotify47(cProp* prop) override;
    void OnPlayerHurt(cZombieInfo* zombie, cGameActor* actor, int32_t attackType, float damage) override;
    void OnNPCHurt(cZombieInfo* zombie, cGameActor* actor, int32_t attackType) override;
    void OnActorKilled(cGameActor* killer, cProp* prop, cGameActor* actor) override;
    void OnNotify119(tAIWord a0, cGameActor* actor) override;
    void OnMeleeHit(cGameActor* attacker, cZombieInfo* zombie, cProp* prop, int32_t attackType, float damage,
                    tAIWord event) override;
    void OnNotify61(cGameActor* actor, cZombieInfo* attacker, cProp* prop, cZombieInfo* victim,
                    tAIWord record) override;
    void OnNotify143() override;
    // The game reset: the phantom leaves the world, then everything starts again.
    void OnLevelTransitionFinishing() override;
    void OnNotify217(cZombieInfo* zombie) override;
    // Every zone of every bulk actor with its label, the target, and what each candidate senses.
    void DebugText(int32_t viewKind, tDebugTextCursor* cursor, float step) override;

    // ---- Debug shots ----
    // Kept with the label "<text> frame<time>"; when all 32 are used the list starts again at 0.
    void AddDebugShot(const tDebugShot& shot, const char* text);
    int32_t GetDebugShotCount() const { return mDebugShotCount; }
    const tDebugShot& GetDebugShot(int32_t index) const { return mDebugShots[index]; }

    // ---- The rules of the senses and the choice, each on its own ----
    // A slot worth a sight ray: it names a target, one of its awareness flags is up, and a looter's
    // target is within its chase range of the looter's post.
    bool IsAwarenessSlotValid(const tBulkTargetCandidate& slot, const tBulkActor& record) const;
    // True for a record without a zombie, for one that is no looter and for a slot without an actor.
    bool IsWithinChaseRangeOfPost(const tBulkActor& record, const tBulkTargetCandidate& candidate) const;
    // Whether a tested target takes the place of the kept nearest zombie or survivor.
    static bool Prefers(const tBulkTargetCandidate& tested, const tBulkTargetCandidate& kept);
    // Awareness from what is sensed now and the chase area; alerts are cleared.
    static void UpdateAwareness(tBulkTargetCandidate& candidate, float now, bool sensed, bool chaseArea,
                                float memoryTime);
    // The first highest score among player 0, player 1, survivor, nearest zombie and current (in that
    // order); with every score 0, player 0.
    static int32_t ChooseCandidate(const float (&scores)[NUM_CANDIDATES]);
    // The grenade token's maximum and interval by the mission mode and what the missions and the
    // battle say.
    struct tGrenadePermission {
        int32_t mMaximum = 0;
        float mInterval = 10.0f;
    };
    static tGrenadePermission GrenadePermission(int32_t missionMode, int32_t drillsInState1,
                                                int32_t drillsFinishedUnflagged, bool drillThreeInState1,
                                                bool battleRunning);
    float Score(const tBulkActor& record, const tBulkTargetCandidate& candidate) const;

    void SetWorld(cBulkActorWorld* world) { mWorld = world ? world : &mSceneWorld; }
    float GetNow() const { return mNow; }
    void SetNow(float now) { mNow = now; }
    float GetCountdownA() const { return mCountdownA; }
    float GetCountdownB() const { return mCountdownB; }
    // The looter teleport runs when this runs out, and the level it leads to is then waited for.
    void SetCountdownB(float seconds) { mCountdownB = seconds; }
    bool HasPhantom() const { return mHasPhantom; }
    // Once the level has loaded, a frame tells the audio-visual side and the loading screen, once.
    void NoteLevelLoaded() { mLevelLoad = true; }
    bool IsLevelLoadPending() const { return mLevelLoad; }
    int32_t mWanderOverride = -1;

    float mTimer = 0.0f;
    bool mActive = false;

private:
    int32_t GetLocalPlayer() const { return mWorld->GetLocalPlayer(); }
    void AdjustTokens();
    void ThinkFully(tBulkActor& record);
    void FillZones(tBulkActor& record, const cZombieBehaviourItem& tuning);
    void TestTarget(const tBulkActor& record, tBulkTargetCandidate& candidate, const COORD3& point) const;
    void CastSight(tBulkActor& record);
    bool Sensed(const tBulkTargetCandidate& candidate) const;
    COORD3 TargetPosition(const tBulkTargetCandidate& candidate) const;
    void SenseAll(float dt);
    void AlertTeammates();
    void ChooseTargets();
    void FillPermissions(tBulkActor& record);
    bool IsLive(const tBulkActor& record) const;

    cBulkActorWorld mSceneWorld;
    cBulkActorWorld* mWorld = &mSceneWorld;
    tStateToken mTokens[NUM_TOKENS];
    tBulkActor mActors[MAX_BULK_ACTORS];
    int32_t mMercenaries = 0;
    int32_t mLooters = 0;
    int32_t mRoundRobin = 0;
    float mCountdownA = 0.0f;
    float mCountdownB = -1.0f;
    float mNow = 0.0f;
    bool mLevelLoad = false;
    bool mHasPhantom = false;
    tDebugShot mDebugShots[MAX_DEBUG_SHOTS];
    int32_t mDebugShotCount = 0;
};
