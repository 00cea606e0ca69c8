// cBearSentryGun: a placeable gun that, once activated, scans, aims and fires at a target by itself,
// talks while it scans and breaks after its hits.
#pragma once

#include <cstdint>

#include "source/common/ai/environmentmanager/launchers.h"

class cBearSentryGun;
class cBullet;
class cGunShotFiredBroadcastEvent;

// What the sentry asks of the combat side (its target, the line query, the firing step, the shot)
// and of the audio. The game answers the line query through the physics world
// (gameservices/sentrygunservices); combat answers the target, the aim and firing steps and the shot,
// game audio the sound prefix and the sounds. Tests install their own.
class cSentryGunServices {
public:
    virtual ~cSentryGunServices() = default;
    // The actor the gun aims at: its target record's actor; null when there is none.
    virtual cGameActor* GetTargetActor(cBearSentryGun& gun);
    // A point at most the radius from the centre.
    virtual COORD3 RandomPointAround(const COORD3& centre, float radius);
    // The first obstacle on the line; false when the line is clear.
    virtual bool FindFirstObstacle(cBearSentryGun&, const COORD3&, const COORD3&, COORD3&) { return false; }
    // The gun's own steps: before its aim (the target record judged), whether it reports a target, and
    // its firing step.
    virtual void PreAim(cBearSentryGun& gun);
    virtual bool HasTarget(cBearSentryGun& gun);
    virtual void UpdateFiring(cBearSentryGun& gun, float seconds);
    // Whether this machine sends the gun's shots: the owner of its prop, the host for the shared owner.
    virtual bool OwnsShots(const cBearSentryGun& gun);
    // The shot out to every machine, through the broadcast manager.
    virtual void SendShotEvent(cBearSentryGun& gun, cGunShotFiredBroadcastEvent& event);
    // A bullet from the owner prop for its thrower and holder along the hit query.
    virtual void FireBullet(cBullet&, cBearSentryGun&, cGameActor*, cGameActor*, const tGunHitQuery&, float) {}
    // The item's sound prefix; empty without one.
    virtual const char* GetSoundPrefix(const cDynamicProp&) { return ""; }  // neutral until game audio
    // A sound at the prop: its handle, -1 when none plays.
    virtual int32_t PlaySound(cDynamicProp&, const char*, bool /*looping*/) { return -1; }  // neutral until game audio
    virtual void StopSound(int32_t) {}                                                      // neutral until game audio
    virtual void SetSoundTransform(int32_t, const MATRIX44&) {}                             // neutral until game audio
};
void SetSentryGunServices(cSentryGunServices* services);
cSentryGunServices& GetSentryGunServices();

class cBearSentryGun : public cGun {
    GM_BUILT_GAMEOBJECT_CLASS(cBearSentryGun, cGun, GAMEOBJECT_BEAR_SENTRY_GUN)

public:
    enum : int32_t { SENTRY_IDLE = 0, SENTRY_SCANNING = 1, SENTRY_FIRING = 2 };
    static constexpr float FIRST_AIM_SECONDS = 0.2f;
    // The first talk comes two seconds into the scan.
    static constexpr float TALK_START = -6.0f;
    static constexpr float TALK_GAP = 8.0f;
    static constexpr float AIM_RADIUS = 0.05f;
    static constexpr float AIM_LENGTH = 203.20247f;  // two thirds of 304.8037
    static constexpr int32_t BREAK_KIND = 3;
    // The firing step aims only after this much activity.
    static constexpr float AIM_AFTER_SECONDS = 0.75f;
    enum : int32_t { TARGET_NONE = 0, TARGET_ACTOR = 1, TARGET_ZOMBIE = 2 };

    explicit cBearSentryGun(cDynamicProp* owner);
    ~cBearSentryGun() override;

    void Reset() override;
    void Update(float seconds) override;
    void OnPickedUp(cGameActor* actor) override;
    bool CanBreak() const override { return mOwnerProp->mModelInstance != nullptr; }
    void Activate() override;
    void Deactivate() override;

    // The owner's position, or its projectile locator's once the owner is loaded; the locator's forward
    // axis when a direction is asked for.
    void GetMuzzle(COORD3& position, COORD3* direction);
    void TakeHit();
    void Fire();
    // One firing tick: off, the gun goes quiet (animations paused, activity 0, no scan sound); on, a
    // shot goes out whenever the fire rate allows and, after 0.75 s of activity, the gun aims each tick.
    void UpdateFiring(float seconds, bool off);
    // The fire rate r is above 0 and more than 1 / r seconds passed since the last shot.
    bool IsFireReady() const;
    // A zombie that is not dead, or a boss NPC that is not down; no target is none.
    bool IsTargetValid() const;
    // The shot of this gun as every machine's gun handler takes it: from the muzzle to the aim end.
    void SendShot();
    void SetTarget(cGameActor* actor);
    void SetTarget(cZombieInfo* zombie);
    cGameActor* GetTargetRecordActor() const;
    cZombieInfo* GetTargetRecordZombie() const;
    float GetActiveTime() const { return mActiveTime; }
    bool IsTargetLost() const { return mTargetLost != 0; }
    void Aim();
    void ComputeAim();

    int32_t GetSentryState() const { return mSentryState; }
    float GetTalkTime() const { return mTalkTime; }

    int32_t mSentryState = SENTRY_IDLE;
    int32_t mPrevSentryState = SENTRY_IDLE;
    float mScanTime = 0.0f;
    float mTalkTime = 0.0f;
    int32_t mScanSound = -1;
    // The target record, the activity of the firing step and the flag that asks the owner for a new
    // target (never cleared here).
    int32_t mTargetKind = TARGET_NONE;
    tActorHandle mTargetActor;
    tZombieHandle mTargetZombie;
    float mActiveTime = 0.0f;
    int32_t mTargetLost = 0;

private:
    void ClearSentryFields();
    void StopScanSound();
    void UpdateScanSounds();
};
