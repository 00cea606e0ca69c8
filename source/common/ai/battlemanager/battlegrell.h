// The battle of the players against Grell, who fights with a machine gun, a vehicle and grenades in an
// arena among eighteen posed zombies. The battle makes those zombies (the host), stands them in their
// poses (every machine, by the host's event), fades them out when it is suspended, judges the hits of
// the fight and tells Grell's logic of the streaks, bursts and damage totals it counts.
#pragma once

#include "source/common/ai/battlemanager/battleinterface.h"

// What the battle tells Grell's logic of the fight: his hits on players and his machine-gun bursts,
// the players' streaks and damage on him, the grenade in flight, the last hit's special mark and where
// the gun aims. The battle writes them; Grell's logic reads them from his battle.
struct tGrellBattleFeed {
    struct tTimer {
        float mElapsed = 0.0f;
        float mLength = 0.0f;
        bool Running() const { return mElapsed < mLength; }
        void Restart(float length) {
            mElapsed = 0.0f;
            mLength = length;
        }
    };
    bool mHitAPlayer = false;
    int32_t mLastHitType = 0;
    int32_t mHitCounter = 0;  // cleared on each hit on a player
    bool mBurstReaction[2] = {};
    bool mStreak = false;  // set after four counted player hits in a row
    // The damage on him within a window of the last hit.
    tTimer mDamageWindow;
    int32_t mWindowHitCount = 0;
    float mWindowDamageSum = 0.0f;
    tTimer mPlayerHitTimer;  // restarted by a player's hit
    tTimer mDamageTimer;     // restarted by any damage
    float mDamageCap = -1.0f;  // below 0: no cap
    float mDamageTotal = 0.0f;
    float mLastDamage = 0.0f;
    bool mPropInFlight = false;
    tPropHandle mThrownProp;
    bool mPropThrown = false;
    uint8_t mSpecialHit = 0;
    // The action his logic queued; some hits drop it.
    bool mQueuedAction = false;
    COORD3 mAimDirection{0.0f, 0.0f, 1.0f};
};

class cBattleGrell : public cBattleInterface {
public:
    static constexpr int32_t BOSS_SLOT = 0;
    static constexpr int32_t WEAPON_MACHINE_GUN = 0;
    static constexpr int32_t WEAPON_HUMMER = 2;
    static constexpr int32_t WEAPON_GRENADE = 3;
    static constexpr int32_t NUM_POSED = 18;
    // The posed zombies' state, animation state and flag.
    static constexpr int32_t POSED_ZOMBIE_STATE = 9;
    static constexpr int32_t POSED_ANIM_STATE = 885;
    static constexpr uint32_t POSED_ZOMBIE_FLAG = 0x8000;
    static constexpr uint32_t POSED_CREATE_FLAGS = 8;
    // Each missing or unposed zombie takes two messages of the send buffer.
    static constexpr int32_t MESSAGES_PER_ZOMBIE = 2;
    // The boss's animation states and events the battle follows.
    static constexpr int32_t ANIM_STATE_FIRING = 44;
    static constexpr int32_t ANIM_STATE_TURNING = 47;
    static constexpr int32_t ANIM_STATE_NO_RELOAD_SHIELD = 40;
    static constexpr uint32_t ANIM_EVENT_TURN = 0xAF99150B;
    static constexpr uint32_t ANIM_EVENT_NO_SNAP = 0x3AAAE6FF;
    static constexpr uint32_t ANIM_EVENT_SHIELDED = 0xDB77FE17;
    static constexpr int32_t BOSS_STATE_RELOAD = 12;
    // A player in these states is being thrown or shielded.
    static constexpr int32_t PLAYER_STATE_THROWN_A = 481;
    static constexpr int32_t PLAYER_STATE_THROWN_B = 482;
    static constexpr int32_t PLAYER_STATE_SHIELDED = 485;
    static constexpr int32_t HIT_TYPE_EXEMPT_FROM_SHIELD = 13;
    // The machine gun's bullets.
    static constexpr int32_t HIT_TYPE_GUN = 4;
    static constexpr int32_t GUN_AIM_BONE = 22;
    static constexpr float GUN_AIM_DROP = 0.15f;
    static constexpr float MAX_TURN_STEP = 0.17453294f;  // 10 degrees a frame
    static constexpr int32_t BURST_HITS = 3;             // the burst reacts once the count passes this
    static constexpr int32_t STREAK_HITS = 3;
    static constexpr int32_t BURST_REACTION = 7;
    static constexpr float GUN_HIT_WINDOW = 1.5f;
    static constexpr float PLAYER_HIT_WINDOW = 4.0f;
    static constexpr float PLAYER_HIT_TIMER = 7.0f;
    static constexpr float DAMAGE_WINDOW = 2.75f;
    static constexpr float DAMAGE_TIMER = 3.0f;
    static constexpr float GRENADE_DAMAGE = 200.0f;
    static constexpr float ZOMBIE_HIT_DAMAGE = 5000.0f;
    static constexpr float GUN_ON_BOSS_FACTOR = 0.9f;
    static constexpr int32_t SNAP_FRAMES = 2;

    // One row of the arena's posed zombies: constant data.
    struct tPosedRow {
        int32_t mZombieType;
        COORD3 mPosition;
        QUAT mRotation;
        float mHeading;
        uint32_t mPoseKey;
    };
    static const tPosedRow POSED_ROWS[NUM_POSED];
    // What this battle knows of each row's zombie: made, and stood in its pose here.
    struct tPosedEntry {
        bool mPosed = false;
        tZombieHandle mZombie;
    };
    // The heading a row's zombie is made with: the forward axis turned by the row's rotation.
    static float CreationHeading(const QUAT& rotation);

    explicit cBattleGrell(cScene* scene);
    explicit cBattleGrell(const tBattleRecord& record);

    bool UsesBattleCamera() override { return true; }
    void GetBattleCameraSettings(tBattleCameraParams* settings) override;
    void RegisterBosses() override;
    void PrepareData() override;
    void OnReady() override { SpawnPosedZombies(); }
    void UpdateBattle(float dt) override;
    void OnSuspend() override { RemovePosedZombies(); }
    void OnHit(tHitInfo& hit) override;
    void OnSinglePlayerToMultiPlayer(int32_t value) override;

    // The boss hurt a player, and a player (or anyone) hurt the boss.
    void OnPlayerKnockedA(tAIWord attacker, tAIWord victim, tAIWord object, tAIWord hitType, tAIWord damage,
                          tAIWord point) override;
    void OnWeaponHitObjectB(cGameActor* attacker, cGameActor* victim, cProp* object, int32_t hitType, float damage,
                            const COORD3* point) override;
    void OnPropThrown(tAIWord thrower, tAIWord prop) override;
    // An explosive went off (its owner, the explosive).
    void OnNotify132(tAIWord owner, tAIWord) override { OnExplosiveDetonated(reinterpret_cast<cGameActor*>(owner)); }
    void OnExplosiveDetonated(const cGameActor* owner);
    // The boss's cue, and the end of the animation goal it cued; the end tells the game the boss's
    // cue is done.
    void OnNotify77(tAIWord actor, tAIWord, tAIWord) override { OnActorCue(reinterpret_cast<cGameActor*>(actor)); }
    void OnNotify186(tAIWord actor) override { OnActorAnimGoalDone(reinterpret_cast<cGameActor*>(actor)); }
    void OnActorCue(const cGameActor* actor);
    void OnActorAnimGoalDone(const cGameActor* actor);

    // ---- The posed zombies ----
    // Host or offline: makes every row's missing zombie, unless a session's send buffer lacks room.
    void SpawnPosedZombies();
    // Stands the row's zombie in its pose; a zombie without its AI yet is kept unposed.
    void PoseZombie(int32_t index, cZombieInfo* zombie);
    // The host fades every made zombie out on all machines; every machine forgets them.
    void RemovePosedZombies();
    const tPosedEntry& GetPosedEntry(int32_t index) const { return mPosed[index]; }
    int32_t CountUnposed() const;

    // The record the battle feeds his logic; null without a boss.
    tGrellBattleFeed* GetFeed();
    // The combat side's marks on a hit: its special-hit mark (a thrown weapon's among others).
    virtual uint8_t GetSpecialHitMark(const tHitInfo& hit) const;

    // ---- Fields ----
    int32_t mGunHitCount = 0;
    bool mCueArmed = false;
    int32_t mSnapCountdown = 0;
    int32_t mPlayerHitCount = 0;
    bool mGrenadeHitBoss = false;
    bool mBossKilled = false;
    bool mKilledAfterGrenade = false;
    float mAimHeading = 0.0f;
    using tTimer = tGrellBattleFeed::tTimer;
    tTimer mGunHitTimer{0.0f, GUN_HIT_WINDOW};
    tTimer mPlayerHitTimer{0.0f, PLAYER_HIT_WINDOW};
    tGrellBattleFeed mFeed;

protected:
    void ResetBattle() override;

private:
    bool IsBoss(const cGameActor* actor) const;
    bool PosedSendAllowed(int32_t count) const;
    void UpdateGunAim(cGameActor* boss);
    void TurnTowardsAim(cGameActor* boss);

    tPosedEntry mPosed[NUM_POSED];
};
