// The base of every boss battle: its life from the start through the wait for its bosses, the fight and
// the slow-motion end to its result, its suspension while its world is away, its boss slots and weapons,
// its judging of the hits while it runs and its saved record. Each of the 22 battles fills in the
// battle operations below.
#pragma once

#include <cstdint>

#include "library/systemlib/common/math.h"
#include "source/common/ai/aiinterface.h"
#include "source/common/ai/environmentmanager/dynamicpropextension.h"
#include "source/common/ai/environmentmanager/propflags.h"
#include "source/common/ai/npcai/pathrecord.h"
#include "source/common/ai/zombiehandle.h"
#include "source/common/assets/levelobjects.h"

class cBossBattleActionBroadcastEvent;
class cDebugRender;
class cGameActor;
class cHangmanNooseRig;
class cPhysicsPhantomObject;
class cScene;
class cTriggerVolumeProp;
struct tBattleCameraParams;
struct tHitInfo;
struct tWorldObjectEntry;

// The debug displays a running battle draws after its step, each behind its own switch; none draws
// while logging is silenced.
struct tBattleDebugSwitches {
    bool mPositions = false;
    bool mBossNodes = false;
    int32_t mBossNodeKind = 25;
    bool mPath = false;
    // Where the path display's path leads from the local player.
    COORD3 mPathTarget{0.0f, 0.0f, 0.0f};
    bool mPlayerMarker = false;
};
extern tBattleDebugSwitches gBattleDebug;

// A battle's volume, the shape of a zone node over the ground: the circle of a radius round a centre,
// or the four-cornered area of its corners (x, z pairs in order), with a height band unless it has none.
struct tBattleVolume {
    static constexpr int32_t NUM_CORNERS = 4;
    bool mUsed = false;
    bool mIsCircle = false;
    float mCentreX = 0.0f, mCentreZ = 0.0f, mRadius = 0.0f;
    float mCorners[NUM_CORNERS * 2] = {};
    bool mHasHeight = false;
    float mBottom = 0.0f, mTop = 0.0f;
    bool Contains(const COORD3& point) const;
};
// Two volumes; a point is in the pair when it is in either.
struct tBattleVolumePair {
    tBattleVolume mVolumes[2];
    bool Contains(const COORD3& point) const { return mVolumes[0].Contains(point) || mVolumes[1].Contains(point); }
};

// What a battle is made with: the manager's table row.
struct tBattleRecord {
    cScene* mScene = nullptr;
    const char* mName = "";
    int32_t mIndex = -1;
    int32_t mLevelId = 83;
    const char* mBattleFile = "";
    const char* mPathFile = "";
    const char* mAnimBank = "";
};

// One boss of the battle. The actor is a handle: a boss despawned since reads as none, and a
// suspended battle keeps the rest of the slot to give back to the boss when it returns.
struct tBattleBossSlot {
    static constexpr int32_t KIND_NONE = 25;
    bool mUsed = false;
    tActorHandle mActor;
    int32_t mBossKind = KIND_NONE;
    float mHealth = 0.0f;
    COORD3 mPosition{0.0f, 0.0f, 0.0f};
    float mHeading = 0.0f;
    bool mDead = false;
    bool mExtra = false;
};

// The damage scaling of the hits on and by bosses. The rows' item ids and the factors past the
// first eight are data no definition names yet: no row matches and the factors stand at 1.
struct tBattleDamageRow {
    int32_t mItemId = -1;
    float mFactor = 1.0f;
    bool mAppliesToSpecial = false;
};
struct tBattleDamageTuning {
    static constexpr int32_t NUM_ROWS = 23;
    tBattleDamageRow mRows[NUM_ROWS];
    float mCoopPlayersAgainstBosses = 1.0f;
    float mNPCsAgainstBosses = 1.0f;
    float mBossesAgainstCoopPlayers = 1.0f;
    float mBossesAgainstNPCs = 1.0f;
    float mBossObjectDamage = 0.0f;  // what a boss's blow deals to a victim that is an object
    // An object that hits a boss deals this amount at most once an interval.
    float mObjectHitInterval = 0.0f;
    float mObjectHitAmount = 0.0f;
    tBattleDamageTuning();
};

class cBattleInterface : public cAIInterface {
public:
    static constexpr int32_t STATE_IDLE = 0;
    static constexpr int32_t STATE_RUNNING = 1;
    static constexpr int32_t STATE_SUSPENDED = 2;
    static constexpr int32_t STATE_ENDED = 3;
    static constexpr int32_t OUTCOME_WON = 0;
    static constexpr int32_t OUTCOME_LOST = 1;
    static constexpr int32_t OUTCOME_UNDECIDED = 2;
    static constexpr int32_t OUTCOME_WON_ON_CLIENT = 3;
    static constexpr int32_t NUM_PLAYER_STARTS = 4;
    static constexpr int32_t NUM_WORLD_ENEMIES = 12;
    static constexpr int32_t NUM_WEAPONS = 10;
    static constexpr int32_t NUM_BOSS_SLOTS = 4;
    static constexpr int32_t NUM_SCORES = 4;
    static constexpr int32_t RECORD_SIZE = 113;
    static constexpr int32_t LEVEL_NONE_ID = 83;
    static constexpr int32_t NAME_LENGTH = 64;
    static constexpr uint32_t APPLY_FLAG = 0x40000;
    // The boss node types the framework reads: the frame's origin, the players' starts, world enemies.
    static constexpr int32_t NODE_ORIGIN = 8;
    static constexpr int32_t NODE_PLAYER_START = 9;
    static constexpr int32_t NODE_WORLD_ENEMY = 5;
    // A weapon is fully created once the low five bits of its item state are all set; until then the
    // readiness test advances it by a frame.
    static constexpr uint32_t WEAPON_CREATED_BITS = 0x1F;
    static constexpr float WEAPON_CREATION_STEP = 1.0f / 30.0f;
    // The transform flags a battle's hold sets on its weapons, as a battle-held creation request does: the
    // fixed-render bit and the kept-in-sync bit, which the prop pass also keeps at the fixed streaming
    // priority.
    static constexpr uint32_t BATTLE_HELD_FLAGS = 0x10000u | tPropFlags::FLAG_KEPT_IN_SYNC;
    // The zombie type of a world enemy's sub-type (0 to 4), 255 for any other.
    static int32_t WorldEnemyZombieType(int32_t subType);

    // A battle outside the manager's table (the tests' stand-ins): no name, no level, no files.
    explicit cBattleInterface(cScene* scene);
    explicit cBattleInterface(const tBattleRecord& record);
    ~cBattleInterface() override;

    void Init() override {}
    // Everything back to a battle never started; the time scale too, should it be ending.
    void Reset();

    void Start(int32_t missionStarted);
    void End();
    void Suspend();
    void Resume();
    void LoadBattleData(const char* file);
    void UnloadBattleData();
    void PlacePlayerAtStart();
    // On the host or offline: the weapons a test start hands out, by name, at the local player.
    void SpawnTestWeapons(const char* const* names, int32_t count);

    // ---- The battle's data in its own frame ----
    // Once per load: the origin and the starts from the nodes, then every position to world.
    void PlaceBattleData();
    COORD3 LocalToWorld(const COORD3& local) const;
    COORD3 WorldToLocal(const COORD3& world) const;
    // The searches over the loaded lists, in list order, up to max (max 0 or less finds nothing and
    // writes nothing): nodes of a boss kind key and type, and within a distance band of a point (both
    // ends kept); paths of a kind key; zones of a kind key, and of a type too.
    int32_t FindNodes(int32_t kind, int32_t type, cLevelBossNode** out, int32_t max) const;
    int32_t FindNodesInBand(int32_t kind, int32_t type, cLevelBossNode** out, int32_t max, const COORD3& point,
                            float minDistance, float maxDistance) const;
    int32_t FindPatrolPaths(int32_t kind, cLevelPatrolPath** out, int32_t max) const;
    int32_t FindZones(int32_t kind, cLevelMarkedZone** out, int32_t max) const;
    int32_t FindZonesOfType(int32_t kind, int32_t type, cLevelMarkedZone** out, int32_t max) const;
    // The world enemies: spawned by the host from the type-5 nodes, asked for by a co-op client.
    void SpawnWorldEnemies();
    // Won on the host or offline once every world enemy is down (none: won at once); undecided on a
    // client, which hears the host's result.
    int32_t GetWorldEnemiesOutcome() const;
    cZombieInfo* GetWorldEnemy(int32_t i) const;
    int32_t CountWorldEnemies() const;

    // The frame step: only while running.
    void Update(float dt) override;
    void PostUpdate(float value);
    // The positions display's lines: player, camera and the first two bosses, each in world and in
    // the battle's frame. Answers how many lines were written.
    int32_t FormatPositionLines(char (*lines)[96], int32_t capacity) const;
    // The saved record and its read; a bad record fails and changes nothing.
    bool Serialise(cSerializeStream* stream, uint32_t* cursor, uint32_t flags) override;

    bool RegisterBoss(const char* name, int32_t slot);
    void RegisterBossWeapon(const char* name, int32_t index, bool makeGrabbable, bool flag);
    // A prop the battle takes as one of its weapons: out of the players' interactions, drawn in the fixed
    // render class, kept loaded wherever it stands (fixed streaming priority), and its sound banks asked
    // for, since the readiness test waits for them and they would otherwise load only near the camera.
    static void HoldAsBattleWeapon(cDynamicProp* prop);
    // The battle lets go of a weapon it held: its banks are no longer asked for on the battle's behalf.
    static void ReleaseBattleWeapon(cDynamicProp* prop);
    void GiveWeaponToBoss(int32_t slot, int32_t weaponIndex, bool flag);
    void BroadcastBattleAction(int32_t status, int32_t playerId);
    // Judges a hit while the battle runs: whether it counts as new, its scaled damage, the battle's rule.
    void ProcessHit(tHitInfo& hit);
    void ScaleHitDamage(tHitInfo& hit);
    // The pair the result reports for an outcome: completion status and player id.
    void GetReportedResult(int32_t outcome, int32_t* status, int32_t* playerId) const;

    // Scores, and the co-op switch that makes the bosses be made ready again.
    // A player's blow on one of the battle's world enemies of types 22 to 26, or on an AI-controlled
    // NPC, adds 1 to that player's score.
    void OnZombieDamaged(const cGameActor* attacker, int32_t zombieIndex, int32_t zombieType);
    void OnActorDamaged(const cGameActor* attacker, const cGameActor* victim);
    void OnSinglePlayerToMultiPlayer(int32_t) override { mReady = false; }

    // ---- The battle operations, with their defaults ----
    virtual void PostPhysicsUpdate(float) {}
    virtual bool IsInBattleLevel() const;
    bool IsInBattleLevel(int32_t currentLevel) const { return currentLevel == mLevelId; }
    virtual bool IsEnding() const { return mState == STATE_RUNNING && mHasEndTime; }
    virtual bool ShouldSpawnBoss(const char*) { return true; }
    virtual bool UsesGrappleMeter() { return false; }
    // Whether the battle frames the camera, and the framing it changes from the record's defaults.
    virtual bool UsesBattleCamera() { return false; }
    virtual void GetBattleCameraSettings(tBattleCameraParams*) {}
    virtual void OnTriggerVolume(tAIWord, tAIWord) {}
    virtual void OnBossContact(cGameActor*, tAIWord, const COORD3*, const COORD3*) {}
    virtual void AdjustHitSourceId(int32_t*, const tHitInfo&) {}
    virtual void AdjustHitRepeatDelay(float*, const tHitInfo&) {}
    // Every battle supplies these five; the base's do nothing so that a stand-in battle builds.
    virtual void RegisterBosses() {}
    virtual void OnStart() {}
    virtual void OnEnd() {}
    virtual void UpdateBattle(float) {}
    virtual void PostUpdateBattle(float) {}
    virtual void OnSuspend() {}
    virtual void PrepareData() { LoadBattleData(mBattleFile); }
    virtual void InitBattleState() {}
    virtual void OnBossRegistered(cGameActor*, int32_t) {}
    virtual void OnWeaponRegistered(cDynamicProp*, int32_t) {}
    virtual void OnReadyHost() {}
    virtual void OnReady() {}
    virtual bool CheckRegistration() { return true; }
    virtual bool CheckBossesReady();
    virtual void OnHit(tHitInfo&) {}
    // The hit record's special-hit mark: the flag byte after its ignored mark, set for a blow from an
    // object (a thrown weapon's among others).
    static uint8_t GetSpecialHitMark(const tHitInfo& hit);
    virtual int32_t GetPlayersOutcome();
    virtual float GetEndDelay() { return 2.0f; }
    virtual float GetEndTimeScale() { return 0.5f; }

    // What the boss battle events ask of a battle: its own event, its enemies (zombie indices), its
    // phase, its helicopter and crane, its timing and its throw direction.
    // A client asks for the world enemies (action 2): the host answers with their zombie indices.
    virtual void HandleBattleEvent(const cBossBattleActionBroadcastEvent& event);
    // The host's answer (action 3): the client takes the enemies at those indices.
    virtual void TakeEnemies(const int32_t* zombieIndices, int32_t count);
    // The helicopter battle's crane alarm (on or off) and its placement of the helicopter, with the crane
    // too when asked.
    virtual void SetCraneAlarm(bool) {}
    virtual void PlaceHelicopter(uint32_t, const COORD3&, const QUAT&, const COORD3&, const QUAT&, bool) {}
    virtual void SetTiming(float, float, float) {}
    virtual void SetThrowDirection(float) {}
    // The noose rope rig the battle owns; only the hangman battle has one.
    virtual cHangmanNooseRig* GetNooseRig() { return nullptr; }

    const char* GetBattleName() const { return mName; }
    cScene* GetScene() const { return mScene; }
    // Null for a slot outside the four, an empty one or a boss that has gone.
    cGameActor* GetBossActor(int32_t slot) const;
    cDynamicProp* GetWeapon(int32_t index) const;
    bool IsAlive(const tBattleBossSlot& slot) const;

    // ---- Fields ----
    bool mTeleportPlayers = true;
    COORD3 mPlayerStartPos[NUM_PLAYER_STARTS];
    float mPlayerStartHeading[NUM_PLAYER_STARTS] = {};
    COORD3 mOrigin{0.0f, 0.0f, 0.0f};
    float mHeading = 0.0f;
    bool mMissionStarted = true;
    bool mTeleportWhenMissionStarted = false;
    int32_t mState = STATE_IDLE;
    int32_t mIndex = -1;
    int32_t mLevelId = LEVEL_NONE_ID;
    char mName[NAME_LENGTH] = {};
    char mBattleFile[NAME_LENGTH] = {};
    char mPathFile[NAME_LENGTH] = {};
    char mAnimBank[NAME_LENGTH] = {};
    float mElapsed = 0.0f;
    // When the decided battle's end delay began, in scene seconds; it may lie before 0 (a battle decided
    // before it was suspended resumes a delay back). -1 while none is set: mHasEndTime tells.
    float mEndTime = -1.0f;
    bool mHasEndTime = false;
    void SetEndTime(float time) {
        mEndTime = time;
        mHasEndTime = true;
    }
    void ClearEndTime() {
        mEndTime = -1.0f;
        mHasEndTime = false;
    }
    // The battle has read its data, and its bosses are ready: a mission's battle action waits for both.
    bool mDataLoaded = false;
    bool mReady = false;
    // Whether the hit being judged counts as new (not a repeat within the repeat delay).
    bool mHitCounts = false;
    bool mLoadWorldEnemyCoop = false;
    cPhysicsPhantomObject* mAreaPhantom = nullptr;
    // The world enemies in spawn order, packed: a failed creation takes no entry.
    tZombieHandle mWorldEnemies[NUM_WORLD_ENEMIES];
    tPropHandle mWeapons[NUM_WEAPONS];
    bool mWeaponExtra[NUM_WEAPONS] = {};
    tBattleBossSlot mBosses[NUM_BOSS_SLOTS];
    int32_t mPlayerScore[NUM_SCORES] = {};
    cPhysicsPhantomObject* mBossPhantoms[NUM_BOSS_SLOTS] = {};
    tBattleDamageTuning mDamageTuning;
    // When the last object hit on each boss slot dealt its damage.
    float mLastObjectHitTime[NUM_BOSS_SLOTS] = {};

    // The props that take part in the battle's animations; the battles fill them as they start.
    static constexpr int32_t NUM_PARTNERS = 4;
    tPropHandle mPartners[NUM_PARTNERS];

    // The enemies' rules change while some battles run in mode 1; a battle may claim a squad member
    // (a zombie index) as its own.
    int32_t mMode = 0;
    tBattleVolumePair mVolumePairs[2];
    virtual bool ClaimsEnemy(int32_t zombieIndex) const {
        (void)zombieIndex;
        return false;
    }

    // The level waypoints of the battle, which the bosses' path finder makes its nodes of, and the
    // data file that lists their links (none: the links are tested).
    static constexpr int32_t MAX_WAYPOINTS = 200;
    static constexpr int32_t LINK_FILE_NAME_LENGTH = 64;
    const tWorldObjectEntry* mWaypoints[MAX_WAYPOINTS] = {};
    int32_t mNumWaypoints = 0;
    char mLinkFileName[LINK_FILE_NAME_LENGTH] = {};

    // The scene time the battle's end and its hits are measured by.
    float Now() const;

protected:
    // A battle's own fields back to their start values, after the base's.
    virtual void ResetBattle() {}
    int32_t CurrentLevelId() const;
    void BroadcastEndDelta(float delta);
    // The readiness test over the awaited slots, its waiting lines naming the battle by `who`.
    bool CheckBossesReadyFor(const bool awaited[NUM_BOSS_SLOTS], const char* who);

private:
    void ReleaseBossAIState();
    void ReleasePhantoms();
    void RemoveWorldEnemies();
    void DrawDebugDisplays() const;
    void DrawDebugPath(cDebugRender* debug) const;
    void ClearWeaponsAndSlots();
    void RestoreTimeScale();
    static void CopyActorIntoSlot(tBattleBossSlot& slot);

    cScene* mScene;
    bool mHoldsTimeScale = false;
    mutable tPathRecord mDebugPath;
    // The path display's point count last logged: it logs each change.
    mutable int32_t mDebugPathLogged = -1;
    // The frame read at the lists' one conversion, given back when the battle takes them up again.
    COORD3 mPlacedOrigin{0.0f, 0.0f, 0.0f};
    float mPlacedHeading = 0.0f;
};

// A battle fought against the world enemies its file places (the hotel, the pharmacy, the train
// platform): they come with the data, at the start and again on every resume, and the battle is won
// once they are all down.
class cWorldEnemyBattle : public cBattleInterface {
public:
    using cBattleInterface::cBattleInterface;
    void OnStart() override { SpawnWorldEnemies(); }
    void PrepareData() override {
        cBattleInterface::PrepareData();
        SpawnWorldEnemies();
    }
    int32_t GetPlayersOutcome() override { return GetWorldEnemiesOutcome(); }
};
