// A bullet in flight: it carries one resolved shot ray at a fixed speed and only on arrival applies
// what the ray hit. The environment manager keeps a fixed pool of them for the whole of its life.
#pragma once

#include <cstdint>

#include "library/renderlib/common/particleeffectmanager.h"
#include "library/systemlib/common/math.h"
#include "source/common/ai/environmentmanager/bulletowner.h"
#include "source/common/ai/environmentmanager/dynamicpropextension.h"
#include "source/common/ai/hitinfo.h"
#include "source/common/ai/weaponmanager/shotray.h"
#include "source/common/ai/zombiehandle.h"

class cDynamicProp;
class cGameActor;
class cScene;
class cZombieDamageCollector;

class cBullet {
public:
    static constexpr float NOT_LIVE = -1.0f;
    // 1000 feet a second, for every bullet.
    static constexpr float SPEED = 304.8037f;
    static constexpr int32_t MAX_SEGMENTS = 3;
    // A continuation starts this far back along the bullet's direction, so that it does not begin
    // inside what the segment before it ended on.
    static constexpr float CONTINUATION_BACK_OFF = 0.001f;
    // A shot that passes this far above a friendly NPC's head goes on.
    static constexpr float OVER_HEAD = 0.15f;
    static constexpr float TRACER_STEP = 30.0f;
    static constexpr int32_t TRACER_EXTRA_FRAMES = 5;
    // The tracer and muzzle effects of the default gun; none is 0.
    static constexpr int32_t DEFAULT_TRACER_EFFECT = 50;

    // What each examined hit does on arrival.
    enum : int32_t {
        RESULT_NONE = 0,      // nothing usable, or a shot over an NPC's head: the bullet goes on
        RESULT_PLAYER = 1,    // a hit record to the player
        RESULT_FRIENDLY = 2,  // a hit record to a friendly NPC
        RESULT_HOSTILE = 3,   // a hit record built from objects to a hostile NPC
        RESULT_ZOMBIE = 4,    // damage to the zombie damage collector
        RESULT_PROP = 5,      // the "BulletHitDynamicProp" event
        RESULT_WORLD = 6,     // AI event 129
    };

    virtual ~cBullet() = default;
    // Back to free: no id, no flight, no hits, no shooter or gun; the owner record and the collector
    // are kept when given.
    void Reset(const tBulletOwner* owner, cZombieDamageCollector* collector = nullptr);
    bool IsLive() const { return mTimer != NOT_LIVE; }
    // Neither handed out (id -1) nor flying.
    bool IsFree() const { return mId == -1 && mTimer == NOT_LIVE; }
    // Both of the bullet's effects stop and are forgotten.
    void EndEffects(cParticleEffectManager& particles);
    // One frame of the trail: it follows the trail point for the trail's length of frames, then the
    // bullet's effects end.
    void DrawTrail(cParticleEffectManager& particles);

    // A new segment along the record: its hits are classified now, applied on arrival.
    void Start(cScene* scene, cDynamicProp* gun, cGameActor* shooter, cZombieInfo* zombieHolder, const tShotRay& ray,
               float baseDamage);
    // Flight; on arrival the classified hits are applied, and a bullet that ended on nothing it may act
    // on goes on as a new segment (three at most).
    void Update(float seconds);

    // The result codes of the current segment and how many were examined.
    int32_t GetResult(int32_t index) const {
        return index >= 0 && index < MAX_BULLET_PUNCH_THROUGH ? mResults[index] : 0;
    }
    int32_t GetResultCount() const { return mResultCount; }
    int32_t GetSegmentCount() const { return mSegmentCount; }
    float GetFlightTime() const { return mFlightTime; }
    const COORD3& GetPosition() const { return mCurrent; }
    // The damage a zombie hit of this bullet deals with the limb struck (0 the head, 1 to 4 a limb).
    float ZombieDamage(int32_t limb) const;
    // The tracer and muzzle effects the gun's bullets show (0 for none), by the gun's kind and name.
    static void ChooseTracerEffects(const cDynamicProp* gun, int32_t& tracer, int32_t& muzzle);

    tBulletOwner mOwner;
    int32_t mId = -1;         // -1 while free
    float mTimer = NOT_LIVE;  // the remaining flight time; -1 when not flying
    // The prop it flies at and the actor that fired it, as identities only: the pool forgets bullets
    // by them when an object leaves the scene. What arrival acts on is held by handle below.
    cDynamicProp* mTarget = nullptr;
    cGameActor* mShooter = nullptr;
    int32_t mFrameCount = 0;     // tracer frames shown
    int32_t mTrailEffect = -1;   // the tracer effect, -1 for none
    int32_t mImpactEffect = -1;  // the muzzle effect, -1 for none
    int32_t mTrailLength = 0;    // the tracer's frame limit
    COORD3 mTrailPoint{0.0f, 0.0f, 0.0f};

private:
    // Walks the record's hits in order until one stops the bullet; results and handles are kept.
    void ClassifyHits(const tShotRay& ray);
    bool IsRemoteShot() const;
    bool WasPassed(const cZombieInfo* zombie) const;
    void ApplyHit(int32_t index, bool& restarted);
    void Continue();
    void StartTracers();
    cDynamicProp* GetGun() const { return mGun.Get(); }

    cScene* mScene = nullptr;
    cZombieDamageCollector* mCollector = nullptr;
    COORD3 mStart{0.0f, 0.0f, 0.0f};
    COORD3 mCurrent{0.0f, 0.0f, 0.0f};
    COORD3 mDirection{0.0f, 0.0f, 0.0f};
    COORD3 mEnd{0.0f, 0.0f, 0.0f};
    COORD3 mHitNormal{0.0f, 1.0f, 0.0f};
    float mSpeed = 0.0f;
    float mFlightTime = 0.0f;
    int32_t mSegmentCount = 0;
    int32_t mHitLimit = 1;
    // How many hits classification examined, and whether the last of them lets the bullet go on (an
    // over-the-head miss, or a ray that ran out of hits).
    int32_t mResultCount = 0;
    bool mContinues = false;
    COORD3 mHitPoints[MAX_BULLET_PUNCH_THROUGH];
    int32_t mResults[MAX_BULLET_PUNCH_THROUGH] = {};
    tZombieHandle mHitZombies[MAX_BULLET_PUNCH_THROUGH];
    // What the earlier segments struck: a continuation starts just short of the last hit, so its ray
    // meets that again, and must pass it rather than strike it twice.
    static constexpr int32_t MAX_PASSED = MAX_BULLET_PUNCH_THROUGH * (MAX_SEGMENTS - 1);
    tZombieHandle mPassedZombies[MAX_PASSED];
    int32_t mPassedZombieCount = 0;
    tActorHandle mPassedActor;
    tActorHandle mHitActors[MAX_BULLET_PUNCH_THROUGH];
    const void* mHitWorldObject = nullptr;
    int32_t mExtraValue = 0;
    float mBaseDamage = 0.0f;
    int32_t mShotLimb = 8;
    float mTracerSpeed = 0.0f;
    COORD3 mMuzzlePosition{0.0f, 0.0f, 0.0f};
    tZombieHandle mZombieHolder;
    tPropHandle mGun;
    tPropHandle mHitProp;
    tActorHandle mShooterHandle;
    tHitProjectile mProjectile;
};
