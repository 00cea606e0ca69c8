// cExplosive: a carried prop with a fuse. Exactly one machine counts a fuse down and detonates: the
// one whose player holds or threw the explosive, else the host; the others only show it lit.
#pragma once

#include <cstdint>

#include "source/common/ai/environmentmanager/playerweapon.h"

class cExplosive : public cPlayerWeapon {
    GM_BUILT_GAMEOBJECT_CLASS(cExplosive, cPlayerWeapon, GAMEOBJECT_EXPLOSIVE)

public:
    // The states: a fuse lit on another machine only runs down to 0 and waits for the controlling
    // machine's explosion; detonating explodes on the next update.
    enum : int32_t {
        FUSE_IDLE = 0,
        FUSE_LIT_HERE = 1,
        FUSE_LIT_ELSEWHERE = 2,
        FUSE_DETONATING = 3,
        FUSE_EXPLODED = 4,
        FUSE_CONSTRUCTED = 5
    };
    static constexpr uint32_t FLAG_PICKUP_CANDIDATE = 0x80000;  // FLAG bit 19, cleared once lit
    static constexpr uint32_t FLAG_STUCK = 0x1000000;           // FLAG bit 24: a sticky explosive, lit
    static constexpr uint32_t FLAG2_LIT = 0x800000;             // FLAG2 bit 23
    static constexpr int32_t FUSE_TIMER = 16;
    static constexpr int32_t USE_TIMER = 4;
    static constexpr float HIT_IGNITE_HEALTH = 0.75f;
    static constexpr int32_t NUM_POINTS = 8;
    static constexpr int32_t NUM_COUNTERS = 4;
    // The lure of a detonation: the zombies within the blast radius hold still for it, the nearest few
    // kept updating so that they take the blast, the rest blocked.
    static constexpr int32_t MAX_LURED = 5;
    static constexpr int32_t MAX_LURE_CANDIDATES = 25;
    static constexpr uint32_t LURE_SKIP_STATE = 2;
    // Either bit lets a collision set the explosive off (FLAG bit 13, FLAG2 bit 21).
    static constexpr uint32_t FLAG_COLLISION_FUSE = 0x2000;
    static constexpr uint32_t FLAG2_COLLISION_FUSE = 0x200000;
    static constexpr int32_t BREAK_COMMAND = 5;
    // The model node a self-propelled explosive's thrust comes out of.
    static constexpr int32_t NOZZLE_NODE = 16;
    // A lured zombie by its index in the zombie manager's array (13 bits, -1 none); the object stays
    // within the carried props' slot size.
    static constexpr int16_t NO_LURED_ZOMBIE = -1;

    // What the weapon side tells about the explosive beyond its item's fuse.
    struct tExplosiveInfo {
        bool mIgniteOnDamage = false;
        bool mSticky = false;
        float mStickyMotion[2] = {};
    };
    struct tValueKey {
        float mValue = 0.0f;
        int32_t mKey = -1;
    };

    explicit cExplosive(cDynamicProp* owner) : cPlayerWeapon(owner, TYPE_ID) {}

    // Lights the fuse (a negative fuse: the default one); 0 when it was already lit, else 1.
    int32_t Ignite(float fuse);
    // Only while idle or lit here: back to idle, then lit again.
    void Relight(float fuse);
    // Idle or lit: the explosion is set up for the next update and the zombies around are lured; 3
    // (nothing done) once detonating or exploded, else 0.
    int32_t Detonate();
    // The explosion itself, once: the AI's explosion event, the prop's break and the explosion sent to
    // every machine; the lured zombies are let go.
    void Explode();
    // Idle or lit here: back to idle, its fuse and use timers stopped.
    void Disarm();
    // Whether another explosion or a collision may set it off; never while an actor holds it.
    bool CanExplodeInExplosion() const;
    bool CanExplodeOnCollision() const;
    int32_t GetLuredCount() const { return mLuredCount; }
    // Idle or lit here: back to idle, unlit, its fuse and use timers stopped; true when it was so.
    bool PutOut();
    void ThrowBy(cGameActor* thrower) { mThrower = tActorHandle::Of(thrower); }
    // Who holds the explosive: an actor carrying it (kind 1) or a prop it is attached to (kind 2).
    void OnPickedUp(cGameActor* actor) override;
    void OnReleased(cGameActor* actor) override;
    cGameActor* GetThrower() const { return mThrower.Get(); }
    int32_t GetFuseState() const { return mFuseState; }
    // The detonation steps of the weapon side move the state on.
    void SetFuseState(int32_t state) { mFuseState = state; }
    float GetFuse() const { return mFuse; }
    float GetDefaultFuse() const { return mDefaultFuse; }

    void Reset() override;
    void Update(float seconds) override;
    // The item's fuse with a random variance of its own for each prop.
    const cBaseItem* SetItemDefinition(const cBaseItem* definition) override;
    void PrepareRender(float seconds, void* passData) override { mOwnerProp->PrepareRender(seconds, passData); }
    void TakeDamage(float damage, const COORD3* hitPosition);
    void Hit() override;
    void Equip(int32_t value) override;
    void OnUseBlocked(bool weaponBlocked) override;
    // A contact sets off an explosive that goes off on impact, unless it is going off already.
    void OnContact(cDynamicProp* other, const void* contact) override;

    // The point list: stored only while lit here; read only while detonating or exploded, and only
    // for the balls that carry their points ("Brasswingball", "Fireball"). An index outside the list
    // stores and reads nothing.
    bool StorePoint(int32_t index, const COORD3& point);
    bool ReadPoint(int32_t index, COORD3& out) const;
    // One frame of a self-propelled explosive's thrust while its fuse burns here: a wandering spin at
    // the nozzle and a push away from it. Nothing for other items, without a body or a nozzle node.
    void ApplyThrust();

    tObjectReference mHolder;
    tExplosiveInfo mInfo;
    tValueKey mValueKeys[5];
    int32_t mCounters[NUM_COUNTERS] = {};
    COORD3 mTargetPoint{0.0f, 0.0f, 0.0f};

private:
    // Ordered so that no padding falls between them: the carried weapons keep to the common pool.
    tActorHandle mThrower;
    float mDefaultFuse = 0.0f;
    float mFuse = 0.0f;
    int32_t mFuseState = FUSE_IDLE;
    COORD3 mPoints[NUM_POINTS] = {};
    COORD3 mThrustJitter{0.0f, 0.0f, 0.0f};
    int16_t mLured[MAX_LURED] = {NO_LURED_ZOMBIE, NO_LURED_ZOMBIE, NO_LURED_ZOMBIE, NO_LURED_ZOMBIE, NO_LURED_ZOMBIE};
    uint8_t mLuredCount = 0;
    uint8_t mFlagByte = 0;
    void LureZombies();
    void ReleaseLuredZombies();
};
