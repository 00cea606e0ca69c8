// The battle of the players against the ultimate fan, who rides a motorbike: the battle places the
// bike, seats the boss on it and turns the bike's crashes into hits by the vehicle damage curves.
#pragma once

#include <cstdint>

#include "source/common/ai/battlemanager/battleinterface.h"
#include "source/common/ai/environmentmanager/vehicle.h"

struct tCollisionReport;
struct tPhysicsContact;
struct tUltimateFanBossTuning;

// A crash of the bike with a vehicle that has a driver, as the contact tells it: the two speeds along
// the contact normal and what the boss is doing.
struct tFanVehicleCrash {
    float mBikeSpeed = 0.0f;
    float mOtherSpeed = 0.0f;
    COORD3 mNormal{0.0f, 1.0f, 0.0f};
    bool mBossDodging = false;
    bool mBossInterrupted = false;
    bool mBossOnBike = true;
    // The other prop's last damage is old enough for another.
    bool mDamageDue = true;
};
// What the crash comes to.
struct tFanVehicleCrashResult {
    static constexpr int32_t NOTHING = 0;
    static constexpr int32_t BIKE_HARDER = 1;
    static constexpr int32_t OTHER_HARDER = 2;
    bool mCollided = false;
    // The speeds differ by the least damaging speed or more: the impact shows and pushes.
    bool mImpact = false;
    int32_t mOutcome = NOTHING;
    COORD3 mPush{0.0f, 0.0f, 0.0f};
    // The bike harder: the other prop's damage and the driver's hit.
    float mBikeDamage = 0.0f;
    float mDriverDamage = 0.0f;
    int32_t mDriverHitType = -1;
    bool mEjected = false;
    // The other harder: the boss's hit from the driver, and whether the bike takes the push.
    float mBossDamage = 0.0f;
    bool mPushBike = false;
};
tFanVehicleCrashResult JudgeFanVehicleCrash(const tFanVehicleCrash& crash, const tUltimateFanBossTuning& tuning);
// The horizontal part of the normal, normalised, scaled and turned 45 degrees about up; none for a
// normal without a horizontal part.
COORD3 FanImpactPush(const COORD3& normal, float scale);

// The bike running into an actor.
struct tFanActorContact {
    float mSpeedKmh = 0.0f;
    bool mOnGround = false;
    bool mStanding = true;
    bool mInFront = true;
    bool mInterrupted = false;
    bool mGettingIn = false;
    tVehicleDamageCurve mStandingCurve;
    tVehicleDamageCurve mGroundCurve;
};
struct tFanActorHit {
    bool mHits = false;
    int32_t mHitType = -1;
    float mDamage = 0.0f;
    // The knock goes the way of the bike's exit position rather than from the bike to the actor.
    bool mTowardsExit = false;
};
tFanActorHit JudgeFanActorContact(const tFanActorContact& contact);

class cBattleUltimateFan : public cBattleInterface {
public:
    static constexpr const char* BOSS_NAME = "boss_ultimatefan";
    static constexpr const char* BIKE_NAME = "UltimateFanBike";
    static constexpr int32_t BOSS_SLOT = 0;
    static constexpr int32_t WEAPON_BIKE = 0;
    static constexpr int32_t BOSS_STATE_DODGE = 5;
    static constexpr int32_t IMPACT_EFFECT = 87;
    static constexpr int32_t HIT_LIGHT = 6;
    static constexpr int32_t HIT_CRASH = 9;
    static constexpr int32_t HIT_EJECT = 11;
    static constexpr float LIGHT_HIT_DAMAGE = 25.0f;
    static constexpr float KNOCK_MIN_DAMAGE = 25.0f;
    static constexpr float KNOCK_MAX_DAMAGE = 100.0f;
    // A vehicle without a driver to hit takes this much.
    static constexpr float DRIVERLESS_DAMAGE = 150.0f;
    static constexpr float DAMAGE_GAP = 1.5f;
    static constexpr float SHAKE_PERIOD = 0.1f;
    static constexpr int32_t SEAT_ACTION = 5;
    static constexpr int32_t PORTABLE_COMMAND = 1;
    static constexpr int32_t LET_GO = 1;
    static constexpr uint32_t TRANSFORM_FLAG_BATTLE_BIKE = 0x1000000;
    static constexpr uint32_t ITEM_FLAG_SEAT_TAKEN = 0x10000;
    static constexpr uint32_t PROP_FLAG_BATTLE_BIKE = 0x10;
    static constexpr int32_t NUM_DAMAGED_PROPS = 8;

    explicit cBattleUltimateFan(const tBattleRecord& record);

    void RegisterBosses() override;
    // A start prepares the data as a resume does: the bike is placed on the first step after either.
    void OnStart() override { mPlaceBike = true; }
    void PrepareData() override;
    void OnSuspend() override { mPlaceBike = false; }
    // The bike with its vehicle object, and the boss there to ride it.
    bool CheckRegistration() override;
    void OnReadyHost() override;
    void OnReady() override;
    void UpdateBattle(float dt) override;
    void AdjustHitSourceId(int32_t* id, const tHitInfo& hit) override;
    void OnHit(tHitInfo& hit) override;
    float GetEndDelay() override { return 1.0f; }

    // The contact slots the bike's crashes come on.
    void OnVehiclePropHit(tAIWord vehicle, tAIWord prop, tAIWord report, tAIWord) override;
    void OnPropHitStatic(cVehicle* a, cVehicle* b, const tPhysicsContact* contact) override;
    void OnVehicleHitActor(cVehicle* vehicle, cGameActor* actor, tAIWord contact) override;
    void OnVehicleHitProp(cVehicle* vehicle, cDynamicProp* prop, const tCollisionReport& report);
    // Contact velocities A and B belong to vehicles a and b.
    void OnVehicleHitVehicle(cVehicle* a, cVehicle* b, const tCollisionReport& report);
    void OnVehicleHitActor(cVehicle* vehicle, cGameActor* actor, const COORD3& point);
    // The bike's crashes into the world: the rules give them no steps.
    void OnVehicleHitWorld(cVehicle*, const tCollisionReport&) {}

    // The bike-impact event's step: the struck prop's damage at the contact (sent once, by the host or
    // offline, since the damage event reaches every machine) and the push at the contact.
    void ApplyBikeImpact(cDynamicProp* prop, const COORD3& point, float damage, const COORD3& push);

    cDynamicProp* GetBike() const { return GetWeapon(WEAPON_BIKE); }
    cVehicle* GetBikeVehicle() const;
    // The bike's body owner once the boss is ready on it: what the contacts make immovable.
    void* GetBattleVehicle() const;

    bool mPlaceBike = false;
    // The collision mark the boss's riding reads: set by a crash the boss did not dodge.
    bool mBikeCollided = false;

protected:
    void ResetBattle() override;

private:
    // True, and the time taken, when the prop's last damage by the bike is 1.5 s old or more.
    bool TakeDamageTime(const cDynamicProp* prop);
    void PlaceBike();
    void ProcessBossHit(cGameActor* victim, cGameActor* attacker, cDynamicProp* source, int32_t type, float damage,
                        float direction, const COORD3& point, float airTime, float distance);

    struct tDamagedProp {
        tPropHandle mProp;
        float mTime = 0.0f;
    };
    tDamagedProp mDamaged[NUM_DAMAGED_PROPS];
};
