// The zombie events manager: the gameplay manager through which world events reach the zombie
// population. It passes notifications on to its four sub-managers and keeps population-wide rules of
// its own: shared cooldowns, hazard areas, the prop-attach queue, forced targets, the cleanup of
// distant dead bodies, the mercenaries' alert, the population snapshot and the statistics lines.
#pragma once

#include <cstdint>

#include "source/common/ai/placeholdermanager.h"
#include "source/common/ai/zombieeventsmanager/zombieattractionlist.h"
#include "source/common/ai/zombieeventsmanager/zombiebeemaggotmanager.h"
#include "source/common/ai/zombieeventsmanager/zombiespecialanimsets.h"

class cDynamicProp;
class cGameActor;
class cZombieAnimSetItem;
class cZombieManager;

// One hazard area of the scene: a circle on the ground with a value the area's kind gives meaning to.
struct tHazardArea {
    float mX = 0.0f;
    float mY = 0.0f;
    float mZ = 0.0f;
    float mRadiusSq = 0.0f;
    float mValue = 0.0f;
};

// The scene's hazard areas by kind. The scene keeps no such lists yet, so the events manager holds
// them in this least form: whoever places hazards (fires, gas, the level's danger zones) adds them here.
class cHazardAreaLists {
public:
    static constexpr int32_t NUM_KINDS = 25;
    static constexpr int32_t MAX_AREAS = 32;
    // False for a kind outside 0 to 24 or a full list.
    bool Add(int32_t kind, const tHazardArea& area);
    void Clear();
    int32_t GetCount(int32_t kind) const { return kind >= 0 && kind < NUM_KINDS ? mCounts[kind] : 0; }
    const tHazardArea* GetArea(int32_t kind, int32_t n) const {
        return n >= 0 && n < GetCount(kind) ? &mAreas[kind][n] : nullptr;
    }

private:
    tHazardArea mAreas[NUM_KINDS][MAX_AREAS];
    int32_t mCounts[NUM_KINDS] = {};
};

class cZombieEventsManager : public cPlaceholderManager {
public:
    static constexpr int32_t NUM_SUB_MANAGERS = 4;
    static constexpr float ALARM_SECONDS = 30.0f;
    static constexpr float ATTACK_COOLDOWN_SECONDS = 5.0f;
    static constexpr float LEDGE_SPACING_SECONDS = 4.0f;
    static constexpr float GAS_SPACING_SECONDS = 2.0f;
    static constexpr float CLEANUP_SECONDS = 5.0f;
    static constexpr float CLEANUP_DISTANCE_SQ = 30.0f;
    static constexpr int32_t CLEANUP_MAX_EXAMINED = 50;
    static constexpr int32_t CLEANUP_MAX_DESTROYED = 5;
    static constexpr int32_t MAX_ATTACH_QUEUE = 50;
    static constexpr int32_t MAX_FORCED_TARGETS = 64;
    static constexpr float HAZARD_MIN_RADIUS_SQ = 0.3f;
    static constexpr float BURN_DAMAGE = 0.75f;
    static constexpr float BURN_MIN_SECONDS = 40.0f;
    static constexpr float BURN_MAX_SECONDS = 70.0f;
    static constexpr int32_t HAZARD_BURNING = 3;
    static constexpr int32_t HAZARD_NO_EFFECT = 8;
    // The slip kinds, in the order each frame handles them.
    static constexpr int32_t HAZARD_FLAG_KINDS[] = {1, 2, 5, 11, 16, 6, 24};
    // The callback of the slip kinds, once for each of their areas that holds the zombie: its slipping
    // state starts on its next chase or wander step. Nothing for none or a zombie without a body.
    static void RequestZombieSlip(cZombieInfo* zombie);
    static constexpr float MERCENARY_ALERT_DISTANCE_SQ = 15.2402f;
    static constexpr uint32_t ALERTING_PROP_FLAG = 0x200000;
    static constexpr int32_t MERCENARY_ALERT_STATE = 30;
    static constexpr int32_t CLEANUP_FREE_MINIGAME = 5;
    static constexpr int32_t BODY_TYPE_GAS_ZOMBIE = 28;

    // A mission's order that a zombie goes after an actor until a flag of the actor's status is set.
    struct tForcedTarget {
        cZombieInfo* mZombie = nullptr;
        tZombieHandle mZombieHandle;
        uint32_t mActorReference = 0;  // the actor manager's name for the actor
        cGameActor* mActor = nullptr;  // resolved once
    };

    explicit cZombieEventsManager(cScene* scene);
    ~cZombieEventsManager() override;

    // ---- AI interface ----
    void Init() override;
    void Update(float dt) override;
    void Render(int32_t viewKind) override;
    void DebugText(int32_t viewKind, tDebugTextCursor* cursor, float step) override;
    bool Serialise(cSerializeStream* stream, uint32_t* position, uint32_t flags) override;
    // The population snapshot.
    bool SerialiseSections(cSerializeStream* stream, uint32_t* position, uint32_t flags) override;

    // The notifications the sub-managers handle: each goes to all of them in list order; a few carry
    // the manager's own work before or after.
    void OnPlayerTookObject(cGameActor* actor, cProp* prop) override;
    void OnNotify20(cGameActor* source, cProp* prop, cZombieInfo* zombie) override;
    void OnNotify23(cGameActor* actor, cProp* prop) override;
    void OnPropLeftZombie(cProp* prop, cZombieInfo* zombie) override;
    void OnNotify33(cZombieInfo* zombie, cProp* prop) override;
    void OnNotify34(cZombieInfo* zombie, cProp* prop) override;
    void OnObjectCollision(tAIWord object, tAIWord other, tAIWord point) override;
    void OnCharacterRegistered(cGameActor* actor) override;
    void OnNotify116(cGameActor* actor) override;
    void OnNotify119(tAIWord killer, cGameActor* victim) override;
    void OnLevelTransitionFinishing() override;                                             // 140: the players reset
    void OnLevelRestart() override;                                                         // the level restart
    void OnPropHitWorld(tAIWord prop, tAIWord other, tAIWord contact, tAIWord flag) override;  // a prop hit the world
    void OnPropCreated(tAIWord prop, tAIWord flag) override;
    void OnNotify183(void* object) override;  // an object removed
    void OnPlayerJoined(int32_t player) override;
    void OnNotify214(int32_t player) override;       // a player leaving
    void OnNotify217(cZombieInfo* zombie) override;  // a zombie created

    // ---- Sub-managers ----
    cZombieAttractionList& GetAttractionList() { return mAttractionList; }
    cZombieBeeMaggotManager& GetSwarmManager() { return mSwarmManager; }
    cZombieSpecialAnimSets& GetSpecialAnimSets() { return mSpecialAnimSets; }
    cAIInterface* GetSubManager(int32_t n) const { return n >= 0 && n < NUM_SUB_MANAGERS ? mSubManagers[n] : nullptr; }
    const cZombieAnimSetItem* PickSpecialAnimSet(int32_t kind) const {
        return mSpecialAnimSets.PickSpecialAnimSet(kind);
    }
    bool IsSpecialAnimSetOfKind(int32_t kind, const cZombieAnimSetItem* set) const {
        return mSpecialAnimSets.IsSpecialAnimSetOfKind(kind, set);
    }

    // ---- Shared cooldowns ----
    bool IsAlarmOver() const { return Now() > mAlarmTime; }
    void StartAlarm() { mAlarmTime = Now() + ALARM_SECONDS; }
    bool IsAttackCooldownOver() const { return Now() > mAttackCooldownTime; }
    // The combat manager's combat event of kind 47.
    void StartAttackCooldown() { mAttackCooldownTime = Now() + ATTACK_COOLDOWN_SECONDS; }
    void StampLedge() { mLedgeStamp = Now(); }
    bool IsLedgeSpacingOver() const { return Now() > mLedgeStamp + LEDGE_SPACING_SECONDS; }
    bool IsGasSpacingOver() const { return Now() > mGasStamp + GAS_SPACING_SECONDS; }
    void StampGas() { mGasStamp = Now(); }
    float GetAlarmTime() const { return mAlarmTime; }

    // ---- Population rules ----
    cHazardAreaLists& GetHazardAreas() { return mHazardAreas; }
    // Queued once each; false (logged once) when the queue is full.
    bool QueuePropAttach(cZombieInfo* zombie);
    int32_t GetAttachQueueCount() const { return mNumAttachQueue; }
    // A mission's forced target; false (logged once) when all 64 records are taken.
    bool AddForcedTarget(cZombieInfo* zombie, uint32_t actorReference);
    int32_t GetForcedTargetCount() const { return mNumForcedTargets; }
    const tForcedTarget* GetForcedTarget(int32_t n) const {
        return n >= 0 && n < mNumForcedTargets ? &mForcedTargets[n] : nullptr;
    }
    int32_t GetCleanupCursor() const { return mCleanupCursor; }
    // The zombie started or stopped updating: a gas zombie takes its gas set and behaviour.
    void OnZombieUpdatingChanged(bool updating, cZombieInfo* zombie);
    // Every updating mercenary on guard near the point is sent to its alert state; only for the
    // local player's own actions.
    void AlertMercenaries(const cGameActor* actor, const COORD3& point);

protected:
    // What the rules read of the scene; tests give their own.
    virtual float Now() const;
    virtual cZombieManager* GetZombies() const;
    virtual cGameActor* GetLocalPlayer() const;
    // No cleanup in an online co-op game, in the minigame arena level or during minigame 5.
    virtual bool IsCleanupAllowed() const;
    // The actor manager's actor of the reference; null while it has none.
    virtual cGameActor* ResolveActor(uint32_t reference) const;
    // The actor's status flag that ends a forced target.
    virtual bool IsForcedTargetDone(const cGameActor& actor) const;
    // The zombie stands on a prop whose game object has an attach target: that target, else null.
    virtual cDynamicProp* GetAttachTarget(cZombieInfo& zombie) const;
    virtual void SendSpawnAttachedToProp(cZombieInfo& zombie, cDynamicProp* target);
    // A hazard burn lights the zombie.
    virtual void SetOnFire(cZombieInfo& zombie, float seconds);
    virtual void DrawStatisticsLine(float x, float y, const char* text);

private:
    void UpdateHazards();
    void ApplyHazardKind(int32_t kind);
    void UpdateAttachQueue();
    void UpdateForcedTargets();
    void UpdateCleanup();

    cZombieAttractionList mAttractionList;
    cZombieBeeMaggotManager mSwarmManager;
    cZombieSpecialAnimSets mSpecialAnimSets;
    cPlaceholderManager mEmptyManager;
    cAIInterface* mSubManagers[NUM_SUB_MANAGERS];

    float mAlarmTime = 0.0f;
    float mAttackCooldownTime = 0.0f;
    // No ledge has been met when a level starts, so its first probe need not wait out the spacing.
    float mLedgeStamp = -LEDGE_SPACING_SECONDS;
    float mGasStamp = 0.0f;
    float mLastCleanupTime = 0.0f;
    int32_t mCleanupCursor = 0;
    cZombieInfo* mAttachQueue[MAX_ATTACH_QUEUE] = {};
    int32_t mNumAttachQueue = 0;
    tForcedTarget mForcedTargets[MAX_FORCED_TARGETS];
    int32_t mNumForcedTargets = 0;
    bool mAttachQueueFullLogged = false;
    bool mForcedTargetsFullLogged = false;
    cHazardAreaLists mHazardAreas;
};

// The scene's zombie events manager; null when the scene has none of the game's class.
cZombieEventsManager* GetZombieEventsManager(const cScene* scene);
