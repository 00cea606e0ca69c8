// The swarm manager, second sub-manager of the zombie events manager: queen bees for queen-infected
// zombies and for the item effect that sends one, the larvae that leap at the local player and sting
// it, the level's gas vents, and a player's wingman bees, five per player, which a save keeps.
#pragma once

#include <cstdint>

#include "source/common/ai/environmentmanager/dynamicpropextension.h"
#include "source/common/ai/placeholdermanager.h"

class cDynamicProp;
class cGameActor;
class cGuardedStream;
class cQueenBee;

// A bee's record while it follows a path home: free while it names no bee.
struct tBeePathRecord {
    cQueenBee* mBee = nullptr;
    int32_t mSteps = 0;  // path steps taken since the record was taken or reset
    void ResetPath() { mSteps = 0; }
};

class cZombieBeeMaggotManager : public cPlaceholderManager {
public:
    static constexpr int32_t NUM_LARVA_SLOTS = 24;
    static constexpr int32_t MAX_GAS_VENTS = 31;
    static constexpr float LARVA_VALUE = 15.0f;  // the larva's life in seconds
    static constexpr float LARVA_PROP_VALUE = 999.0f;
    static constexpr float LARVA_HIT_SPACING = 2.0f;
    static constexpr float LARVA_HIT_REACH_SQ = 0.2286f;
    static constexpr float LARVA_HIT_EFFECT_DROP = 0.3048f;
    static constexpr int32_t LARVA_HIT_TYPE = 3;
    static constexpr float LARVA_AIM_SPEED = 100.0f;
    static constexpr float LARVA_AIM_LIFT = 75.0f;
    static constexpr uint32_t VENT_FLAG = 0x1000000;
    static constexpr int32_t NUM_SAVED_PLAYERS = 2;
    static constexpr uint32_t LOAD_FLAG = 0x40000;
    // The queen bee's prop, and the prop a saved wingman bee comes back as.
    static constexpr const char* QUEEN_BEE_NAME = "QueenBee";
    static constexpr const char* SWARM_PROP_NAME = "QueenBee";
    static constexpr int32_t ZOMBIE_BEE_CREATION_MODE = 4;
    static constexpr int32_t SENT_BEE_CREATION_MODE = 2;
    static constexpr float REPLACEABLE_BELOW = 16.0f;
    static constexpr float NIGHT_LEAP_CHANCE = 0.6f;
    static constexpr float REPLACED_KILL_SECONDS = 2.0f;
    static constexpr int32_t LARVA_ANIMATION = 3;
    static constexpr int32_t NUM_PATH_RECORDS = 10;
    static constexpr int32_t NUM_PLAYER_BEES = 5;
    static constexpr int32_t NUM_PLAYERS = 4;
    struct tLarvaSlot {
        cDynamicProp* mObject = nullptr;
        tPropHandle mHandle;      // a larva destroyed elsewhere frees its slot
        float mRemaining = 0.0f;  // life left, seconds
        float mTimer = 0.0f;      // the homing delay
        bool mOn = false;         // homing
    };

    using cPlaceholderManager::cPlaceholderManager;
    void Init() override;
    // Steps every used larva slot.
    void Update(float dt) override;
    // The wingman bees' strengths of players 0 and 1, five each.
    bool Serialise(cSerializeStream* stream, uint32_t* position, uint32_t flags) override;
    // The record itself, through a bounded stream; reading creates bees only with the load flag.
    bool SerialiseSwarm(cGuardedStream& stream, uint32_t flags);
    // An item created on request: larvae take a slot, gas vents join their list.
    void OnPropCreated(tAIWord object, tAIWord extra) override;
    void OnNotify183(void* object) override;  // an object removed
    void OnObjectCollision(tAIWord object, tAIWord other, tAIWord point) override;
    void OnNotify217(cZombieInfo* zombie) override;  // a zombie created
    void OnLevelRestart() override;                  // the level restart
    // The item effect that sends a queen bee at the actor.
    void SendQueenBee(cGameActor* actor);

    // False when every slot holds a larva with a remaining value of 16 or more.
    bool TakeLarva(cDynamicProp* larva);
    const tLarvaSlot& GetSlot(int32_t index) const { return mSlots[index]; }
    int32_t GetLarvaCount() const { return mCount; }
    int32_t GetGasVentCount() const { return mNumGasVents; }
    // The vent leaves the list (the last one takes its place); nothing for a prop not listed.
    void RemoveGasVent(const cDynamicProp* vent);

    // ---- Queen bees ----
    // The first free path record, now the bee's; null when all ten are taken.
    tBeePathRecord* AcquirePathSlot(cQueenBee* bee);
    // Frees the record the bee holds.
    void ReleasePathSlot(const cQueenBee* bee);
    // The bee takes the player's first empty entry; with all five taken the one whose prop has the
    // lowest health is dismissed and its entry reused. The entry, -1 for a player outside 0..3.
    int32_t AddPlayerBee(int32_t player, cQueenBee* bee);
    void RemovePlayerBee(int32_t player, const cQueenBee* bee);
    // Entry 0 to 4 of the player; null outside them.
    cQueenBee* GetPlayerBee(int32_t player, int32_t entry) const;
    // The vent nearest the bee (squared distances, ascending); null without vents.
    cDynamicProp* SortVentsByDistance(const cQueenBee& bee) const;

protected:
    // The replaced larva is removed as a prop hit with no other object removes it.
    virtual void KillLarva(cDynamicProp* larva, float seconds);
    // The props layer's side: a prop made by name at a point (null when refused), the local player,
    // the hit processing and the hit effect; tests give their own.
    virtual cDynamicProp* SpawnProp(const char* name, const COORD3& position, int32_t mode);
    virtual cGameActor* GetLocalPlayer() const;
    virtual cGameActor* GetPlayer(int32_t index) const;
    virtual void ProcessLarvaHit(cDynamicProp& larva, cGameActor& player);
    virtual void PlayLarvaHitEffect(cDynamicProp& larva, const COORD3& at);
    // A co-op client that has not yet held a second player may not make a queen bee.
    virtual bool MayCreateQueenBee() const;
    virtual float Now() const;
    // Larvae leap further at night, except in the minigame arena level.
    virtual bool IsNightOutsideArena() const;

private:
    void SetUpSlot(tLarvaSlot& slot, cDynamicProp* larva);
    void FreeSlot(tLarvaSlot& slot);
    void StepLarva(tLarvaSlot& slot, float dt);

    tLarvaSlot mSlots[NUM_LARVA_SLOTS];
    int32_t mCount = 0;
    cDynamicProp* mGasVents[MAX_GAS_VENTS] = {};
    int32_t mNumGasVents = 0;
    tBeePathRecord mPathRecords[NUM_PATH_RECORDS];
    cQueenBee* mPlayerBees[NUM_PLAYERS][NUM_PLAYER_BEES] = {};
    float mLastLarvaHit = -1000.0f;
};

// The swarm manager of the scene's zombie events manager; null when the scene has none.
cZombieBeeMaggotManager* GetZombieBeeManager(const cScene* scene);
