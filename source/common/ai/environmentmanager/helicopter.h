// cHelicopter: the gunship of the helicopter and army battles. Nobody drives it: the boss logic and
// the battle fly it through set-piece animations, while it turns its mounted gun on a target and runs
// the gun's warm-up, burst and rest, spins its rotors, takes bullet and prop damage weighted by where
// it is struck, shows smoke as its health falls and derives its velocities from its own motion.
#pragma once

#include <cstdint>

#include "source/common/ai/environmentmanager/slotattachments.h"
#include "source/common/ai/environmentmanager/vehicle.h"

class cAnimatedSetPiece;
class cBattleRope;
class cHelicopter;

// What the helicopter asks of the battles, the set piece, actors, effects, its audio and the render
// data; tests install a recording stand-in.
class cHelicopterServices {
public:
    virtual ~cHelicopterServices() = default;
    // The running battle's index in the battle table, -1 while none runs.
    virtual int32_t GetActiveBattleIndex(cScene* scene);
    virtual cAnimatedSetPiece* GetSetPiece(cScene* scene);
    virtual float GetClockSeconds(cScene* scene);
    virtual cGameActor* GetActor(cScene* scene, int32_t index);
    // Where the gun aims at an actor standing up.
    virtual COORD3 GetUpperBodyPosition(const cGameActor& actor);
    virtual bool IsPlayerControlState2(const cGameActor& actor);
    // The gun's muzzle; its prop's position unless the gun knows better.
    virtual COORD3 GetMuzzle(cDynamicProp& gun);
    virtual void PlaceGun(cDynamicProp& gun, const COORD3& position, const QUAT& rotation);
    virtual int32_t SpawnEffect(cDynamicProp& prop, int32_t effectId, const COORD3& position, int32_t flag);
    virtual void MoveEffect(cScene* scene, int32_t handle, const COORD3& position);
    virtual void StopEffect(cScene* scene, int32_t handle);
    // The helicopter's own audio object (kind 16), which the game audio makes for the prop: the game
    // audio answers these three.
    virtual void PlayGunSound(cDynamicProp&, int32_t, const COORD3&) {}  // neutral until game audio
    virtual void StopGunSound(cDynamicProp&, int32_t) {}                 // neutral until game audio
    virtual void PlayCue(cDynamicProp&, const char*, const COORD3&) {}   // neutral until game audio
    // The game answers this with the prop's keyed animation.
    virtual void StopAnimations(cDynamicProp&) {}
    virtual bool IsPickupCandidate(const cDynamicProp& prop);
    // The environment manager's reaction to a struck prop, with no other object.
    virtual void ReactToHit(cDynamicProp& prop);
    virtual void SetCollisionLayer(cPhysicsObject& object, uint32_t layer);
    // A bit of a model node's render flags: scene rendering answers this.
    virtual void SetNodeRenderFlag(cDynamicProp&, const char*, uint32_t) {}
    // The debug display's marks: scene rendering's debug drawing answers these.
    virtual void DrawDebugSphere(const COORD3&) {}
    virtual void DrawDebugLine(const COORD3&, const COORD3&) {}
};
void SetHelicopterServices(cHelicopterServices* services);
cHelicopterServices& GetHelicopterServices();

class cHelicopter : public cSlotAttachments<cDynamicPropExtension> {
    GM_GAMEOBJECT_CLASS(cHelicopter, cSlotAttachments<cDynamicPropExtension>, GAMEOBJECT_HELICOPTER)

public:
    static constexpr int32_t NUM_ATTACH_SLOTS = 5;
    enum : int32_t { SHOOT_RESTING = 0, SHOOT_WARMING_UP = 1, SHOOT_SHOOTING = 2 };
    // Named points: the rotor box centre, the tail box centre and the two rotor tips.
    static constexpr int32_t POINT_ROTOR = 17;  // LOCATORTYPE_ENGINE_COMPARTMENT
    static constexpr int32_t POINT_TAIL = 22;
    static constexpr int32_t POINT_ROTOR_TIP_FRONT = 25;
    static constexpr int32_t POINT_ROTOR_TIP_BACK = 26;
    static constexpr uint32_t FLAG_HELICOPTER = 0x1000000;  // in the owner's first flag word
    static constexpr uint32_t LAYER_NORMAL = 139;
    static constexpr uint32_t LAYER_NO_COLLIDE = 131;
    static constexpr uint32_t NODE_RENDER_FLAG = 0x100;
    static constexpr float GUN_TURN_PER_UPDATE = 0.05235988f;  // 3 degrees
    static constexpr float GUN_PITCH_LIMIT = 0.7853982f;       // 45 degrees
    static constexpr float GUN_YAW_LIMIT = 1.0471976f;         // 60 degrees either side of the heading
    static constexpr float ON_TARGET = 0.08726647f;            // 5 degrees
    static constexpr float ROTOR_A_SPEED = PI;
    static constexpr float ROTOR_B_SPEED = 6.0f * PI;
    static constexpr int32_t SMOKE_LIGHT = 346;
    static constexpr int32_t SMOKE_MEDIUM = 347;
    static constexpr int32_t SMOKE_HEAVY = 348;
    static constexpr int32_t KILL_EFFECT = 52;
    static constexpr int32_t LIGHT_PROP_HIT_EFFECT = 153;
    static constexpr int32_t PROP_HIT_EFFECT = 241;
    static constexpr uint32_t FLAG2_COUNTS_AS_THROWN = 0x200000;
    static constexpr uint32_t FLAG2_LIGHT_PROP = 0x4000000;
    static constexpr int32_t GUN_SOUND_BURST = 2;
    static constexpr int32_t GUN_SOUND_SMOKE = 0;
    static constexpr int32_t SOUND_SLOT_NONE = 10;
    static constexpr float SWEEP_RESTART = 0.9f;

    // The last received state, double-buffered.
    struct tReceivedState {
        uint8_t mDirty = 0;
        int32_t mIndex = 0;
        cVehicleNetState mRecords[2];
    };
    // A running length of time: it runs while the elapsed time is below the length.
    struct tTimer {
        float mElapsed = 0.0f;
        float mLength = 0.0f;
        bool IsRunning() const { return mElapsed < mLength; }
    };

    explicit cHelicopter(cDynamicProp* owner);
    ~cHelicopter() override;
    void Init() {}

    // The owner's reset, then the helicopter's own.
    void Reset() override;
    // The helicopter's own fields, which construction sets directly.
    void ResetHelicopterState();
    void Update(float seconds) override;
    void Render(void* passes, int32_t passMask, float seconds) override;
    void PrepareRender(float seconds, void* passData) override;
    // The owner's post-physics step only while the prop is fully loaded.
    void PostPhysicsUpdate(float seconds) override;
    const char* GetTypeName() const override { return "cHelicopter"; }
    cPhysicsObject* CreatePhysicsObject(cScene* world, const char* name, int32_t index, bool forceKeyframed) override;
    COORD3 GetLinearVelocity() const override { return mLinearVelocity; }
    COORD3 GetAngularVelocity() const override { return mAngularVelocity; }
    int32_t GetNumAttachSlots() const override { return NUM_ATTACH_SLOTS; }
    tParentLink* GetAttachSlots() override { return mAttachSlots; }
    // A removed prop no longer counts as the last one that struck, as a companion or as the gun.
    void OnPropRemoved(cDynamicProp* removed) override;

    // ---- Network: the helicopter never sends, writes or applies; it keeps what it receives ----
    bool HandlesNetworkSendTest() const override { return true; }
    bool HandlesNetworkWrite() const override { return true; }
    bool HandlesNetworkApply() const override { return true; }
    bool HandlesNetworkRead() const override { return true; }
    bool ReadNetworkExtra(const cPropNetState& base, const uint8_t* data, int32_t size) override;
    void ReadNetworkState(const cVehicleNetState& received);
    const tReceivedState& GetReceivedState() const { return mReceivedState; }

    // ---- What the boss logics and battles ask ----
    void PlayAnimation(const char* name, bool flag);
    void PlayAnimationHash(uint32_t hash, bool flag);
    void StopAnimation();
    void SetTarget(int32_t index);
    void SetTargetActor(cGameActor* target) { mTarget = tActorHandle::Of(target); }
    void SetGun(cDynamicProp* gun) { mGun = tPropHandle::Of(gun); }
    void SetCompanions(cDynamicProp* first, cDynamicProp* second, bool mode);
    // The cable the helicopter battle hangs from the hook; the battle owns it and clears the link before
    // it destroys it.
    void SetCableLink(cBattleRope* cable) { mCableLink = cable; }
    cBattleRope* GetCableLink() const { return mCableLink; }
    // Its running effects stop (the smoke starts again with the next health step).
    void StopEffects();
    // Whether the crane rides the set piece with it, as the last placement said.
    bool mWithCrane = false;
    void StartShooting();
    void ResetShooting();
    bool IsShooting() const { return mShootState == SHOOT_SHOOTING; }
    bool IsWarmingUp() const { return mShootState == SHOOT_WARMING_UP; }
    bool IsOnTarget() const;
    void PlayGunSound(int32_t type);
    void StopGunSound(int32_t type);
    void SetNoCollide() { SetCollisionLayer(LAYER_NO_COLLIDE); }
    // ---- What the helicopter and army logics read of the gunner and the flight ----
    // The actor seated at the gun, whose shots the gunner's bursts are; the battle seats him.
    void SetGunner(cGameActor* gunner) { mGunner = tActorHandle::Of(gunner); }
    cGameActor* GetGunner() const { return mGunner.Get(); }
    cDynamicProp* GetGun() const { return mGun.Get(); }
    // A played animation still runs: no other starts until it has played out or is stopped.
    bool IsBusy() const { return mAnimPlaying; }
    // A hit that counted shakes the crew for as long as the hit timer runs.
    bool IsReacting() const { return mHitTimer > 0; }
    // Resting, and the shot delay after the last burst has passed.
    bool IsGunnerReady() const;
    int32_t GetShotCount() const { return mShotCount; }
    // A sound slot plays once: slot 10, and a slot already playing, are not started again; a slot
    // that does not play is not stopped.
    void StartSound(int32_t slot);
    void StopSound(int32_t slot);
    bool IsSoundPlaying(int32_t slot) const;
    COORD3 GetNamedPoint(int32_t type) const;
    // The unit vector from the gun's muzzle to the aim point.
    void DirectionToTarget(COORD3& out) const;

    // ---- Hits ----
    bool IsInRotorBox(const COORD3& point) const;
    bool IsInTailBox(const COORD3& point) const;
    bool OnBulletHit(cGameActor* shooter, cDynamicProp* hitProp, const COORD3& point, float value);
    bool OnPropHit(cDynamicProp* other, const COORD3& point);

    float GetHealth() const { return mHealth; }
    float GetMaxHealth() const { return mMaxHealth; }
    int32_t GetShootState() const { return mShootState; }
    int32_t GetSmokeEffectId() const { return mSmokeEffectId; }
    cGameActor* GetKiller() const { return mKiller.Get(); }

    tParentLink mAttachSlots[NUM_ATTACH_SLOTS];
    tReceivedState mReceivedState;
    cScene* mScene = nullptr;
    tPropHandle mLastHitProp;
    COORD3 mPrevPosition{0.0f, 0.0f, 0.0f};
    QUAT mPrevRotation;
    COORD3 mLinearVelocity{0.0f, 0.0f, 0.0f};
    COORD3 mAngularVelocity{0.0f, 0.0f, 0.0f};
    int32_t mAnimChannel = 0;
    bool mAttachMode = true;
    bool mAnimPlaying = false;
    bool mAnimFlag = false;
    bool mSweepSide = false;
    float mMaxHealth = 0.0f;
    float mHealth = 0.0f;
    int32_t mHitTimer = 0;
    tTimer mDamageCooldown;
    tPropHandle mGun;
    tActorHandle mTarget;
    int32_t mShootState = SHOOT_RESTING;
    COORD3 mSmoothedAim{0.0f, 0.0f, 0.0f};
    COORD3 mAimPoint{0.0f, 0.0f, 0.0f};
    COORD3 mLineStart{0.0f, 0.0f, 0.0f};
    COORD3 mLineEnd{0.0f, 0.0f, 0.0f};
    float mGunPitch = 0.0f;
    float mDesiredYaw = 0.0f;
    float mGunYaw = 0.0f;
    float mShootDelay = 0.0f;
    float mWarmup = 0.0f;
    float mWarmupStart = 0.0f;
    float mBurstStart = 0.0f;
    float mRestStart = 0.0f;
    int32_t mShotCount = 0;
    tPropHandle mCompanion1;
    tPropHandle mCompanion2;
    bool mCompanionMode = false;
    float mRotorAngleA = 0.0f;
    float mRotorAngleB = 0.0f;
    uint16_t mSmokeEffectId = 0;
    int32_t mSmokeEffect = -1;
    tActorHandle mKiller;
    cBattleRope* mCableLink = nullptr;
    // Effect 52 and the killer belong to the hit that ends a life, once.
    bool mKillNoted = false;
    tActorHandle mGunner;
    // The sound slots 0 to 31 started and not stopped, one bit each.
    uint32_t mPlayingSounds = 0;

private:
    void DrawDebugInfo();
    void UpdateGun();
    void PlaceGunAt(cDynamicProp& gun, const COORD3& offset);
    void UpdateBurstAim(cGameActor& target, float clock);
    void UpdateSweepAim(cGameActor& target, float clock);
    void TurnGun(cDynamicProp& gun);
    void UpdateSmoke();
    void UpdateVelocities(float seconds);
    void SetCollisionLayer(uint32_t layer);
    // The kill test with the full damage, then the damage itself, halved while the cooldown runs.
    void TakeDamage(float damage, cGameActor* attacker);
    COORD3 ToWorld(const COORD3& model) const;
};
