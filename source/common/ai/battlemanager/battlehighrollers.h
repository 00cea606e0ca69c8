// The battle of the players against the two magicians, who fight together: the bomber with his
// fireworks and the chaser with two knives. The battle arms them, keeps the boss nodes their logics use,
// keeps the two show doors moving, frames the fight by the trick stage and judges its hits: a zombie's
// hit on a magician, a magician's hit on himself, thrown weapons that knock a player down, sneak attacks
// on the bomber and the chaser's vulnerable window.
#pragma once

#include "source/common/ai/battlemanager/battleinterface.h"

class cBattleHighRollers : public cBattleInterface {
public:
    static constexpr int32_t BOMBER_SLOT = 0;
    static constexpr int32_t CHASER_SLOT = 1;
    static constexpr int32_t NUM_MAGICIANS = 2;
    static constexpr int32_t WEAPON_BOMBER = 0;
    static constexpr int32_t WEAPON_KNIFE_1 = 1;
    static constexpr int32_t WEAPON_KNIFE_2 = 2;
    static constexpr int32_t NUM_CHASER_NODES = 30;
    static constexpr int32_t CHASER_NODE_KIND = 7;
    static constexpr int32_t CHASER_NODE_TYPE = 4;
    static constexpr int32_t BOMBER_NODE_KIND = 6;
    static constexpr int32_t BOMBER_NODE_TYPE = 2;
    static constexpr int32_t KNIFE_THROW_KIND = 22;
    static constexpr int32_t SECOND_KNIFE_THROW_KIND = 15;
    static constexpr int32_t SECOND_KNIFE_THROW_VALUE = 9;
    static constexpr int32_t NUM_CHAIRS = 11;
    static constexpr float SNEAK_FACTOR = 3.0f;
    static constexpr float LYING_HIT_FACTOR = 1.5f;
    static constexpr float KNOCK_DOWN_HEALTH_LOSS = 50.0f;
    static constexpr int32_t KNOCK_DOWN_ACTION = 268;
    static constexpr int32_t KNOCK_DOWN_FLAGS = 14;
    static constexpr int32_t BOMBER_LAST_STAND_FIRST = 263;
    static constexpr int32_t BOMBER_LAST_STAND_LAST = 265;
    static constexpr uint32_t ANIM_EVENT_BOMBER_MORTAL = 0xE66014AD;
    static constexpr int32_t BAZOOKA_ANIM_STATE = 254;
    static constexpr int32_t BOSS_STATE_IDLE = 0;
    static constexpr int32_t BOSS_STATE_BETTER_POSITION = 8;
    static constexpr int32_t BOSS_STATE_VULNERABLE = 33;
    // The door commands that move a closed show door.
    static constexpr int32_t DOOR_CLOSED = 1;
    static constexpr int32_t DOOR_OPEN_POSITIVE_INSTANT = 7;
    static constexpr int32_t DOOR_OPEN_NEGATIVE_INSTANT = 6;
    static constexpr int32_t DOOR_SET_OPEN_FLAG = 8;

    explicit cBattleHighRollers(cScene* scene);
    explicit cBattleHighRollers(const tBattleRecord& record);

    // The framing record the trick stage asks for; the director's battle framing stays off.
    void GetBattleCameraSettings(tBattleCameraParams* settings) override;
    void RegisterBosses() override;
    void OnStart() override { FindMagicianNodes(); }
    void PrepareData() override;
    void OnReadyHost() override;
    void OnReady() override;
    void UpdateBattle(float dt) override;
    void PostUpdateBattle(float value) override;
    void OnHit(tHitInfo& hit) override;
    // A magician hurt a player: the bazooka's hit sounds on the victim.
    void OnPlayerKnockedA(tAIWord attacker, tAIWord victim, tAIWord object, tAIWord hitType, tAIWord damage,
                          tAIWord point) override;
    // One boss hurt another: the damaged magician remembers who and when.
    void OnBossHitByBoss(tAIWord attacker, tAIWord victim, tAIWord object, tAIWord hitType, tAIWord damage,
                         tAIWord point) override;

    // The boss is in control, looking for a better place or idle, and does not face the actor within
    // its peripheral vision.
    static bool IsUnawareOf(const cGameActor* boss, const cGameActor* actor);
    // Whether the hit carries the record after its source object: the projectile that delivered it.
    static bool HasBlastRecord(const tHitInfo& hit);

    // ---- Fields ----
    tActorHandle mLastAttacker[NUM_MAGICIANS];
    float mLastAttackTime[NUM_MAGICIANS] = {};
    float mZombieHitTime[NUM_MAGICIANS] = {-1.0f, -1.0f};
    // When each magician's clearout was called for (battle seconds, -1: none); a magician leaving its
    // Clearout sets its own back to -1.
    float mClearoutTime[NUM_MAGICIANS] = {-1.0f, -1.0f};
    cLevelBossNode* mChaserNodes[NUM_CHASER_NODES] = {};
    cLevelBossNode* mBomberNode[1] = {};
    // What the battle tells the chaser's logic: when a thrown weapon last hit him (scene seconds) and
    // his index value.
    float mChaserLastThrownHitTime = -1.0f;
    int32_t mChaserIndexValue = 0;
    // The show doors' states last told (-1: none yet).
    int32_t mShowDoorState[2] = {-1, -1};

protected:
    void ResetBattle() override;

private:
    void FindMagicianNodes();
    int32_t MagicianSlotOf(const cGameActor* actor) const;
    void DriveShowDoor(int32_t which, uint32_t nameHash, int32_t openCommand);
    // A thrown weapon knocks the player down on every machine.
    void KnockDown(cGameActor* player, const cGameActor* attacker);
};
