// The launchers and guns among the carried props: the queue of projectiles each holds, the shot that
// goes out as the launch event and the launch every machine makes of it, their fill level and state for
// the peers, and the fireworks bazooka's aim.
#pragma once

#include <cstdint>

#include "source/common/ai/environmentmanager/playerweapon.h"
#include "source/common/ai/environmentmanager/projectileclothing.h"
#include "source/common/ai/weaponmanager/projectileinfo.h"
#include "source/common/assets/assetfactoryobjects/item/weapon/attackinfo.h"
#include "source/common/ai/weaponmanager/shotray.h"
#include "source/common/ai/zombieinfo.h"

class cAnimEvent;
class cPlayerActor;
class cProjectileLauncherItem;
class cWeaponManager;
class cZombieInfo;

// The camera a launcher aims with while it is held; reset to its start values (InitCameraInfo).
struct tCameraInfo {
    float mDistance = 1000.0f;
    int32_t mMode = 1;
    int32_t mKind = 7;
    float mAngle = 360.0f;
    float mScales[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    COORD3 mPosition{0.0f, 0.0f, 0.0f};
    COORD3 mTarget{0.0f, 0.0f, 0.0f};
    bool mActive = false;
    void Reset() { *this = tCameraInfo(); }
};

// One rocket's launch, filled by the aim and consumed by the weapon side.
struct tLaunchRecord {
    COORD3 mStart{0.0f, 0.0f, 0.0f};
    QUAT mOrientation;
    COORD3 mVelocity{0.0f, 0.0f, 0.0f};
    float mValues[3] = {};
    void Clear() { *this = tLaunchRecord(); }
};

// Fires a launch on this machine: the projectile placed where the launch says (a zero position or the
// identity rotation leaves it where it is) and thrown by the shooter with the launch's velocity and
// spin, in the routing mode given. Nothing without a projectile or a shooter.
void ProjectileLauncherFire(const tProjectileInfo& info, int32_t routingMode);

class cProjectileLauncher : public cPlayerWeapon {
    GM_BUILT_GAMEOBJECT_CLASS(cProjectileLauncher, cPlayerWeapon, GAMEOBJECT_PROJECTILE_LAUNCHER)

public:
    // The next projectile shows on the launcher this long after a launch.
    static constexpr float SHOW_NEXT_SECONDS = 0.3f;
    // A launched projectile's FLAG2 mark and its render layer for the shooter.
    static constexpr uint32_t LAUNCHED_FLAG2 = 0x4000000;
    static constexpr int32_t LAUNCHED_RENDER_LAYER = 2;
    // The point aimed at without a target, this far along the muzzle.
    static constexpr float DEFAULT_AIM_DISTANCE = 10.0f;
    // The item kinds whose attack's event leads the launch, that aim through the item's own launch, and
    // whose projectile looks along its flight.
    static constexpr int32_t LEAD_ITEMS[4] = {1, 88, 293, 304};
    static constexpr int32_t OWN_LAUNCH_ITEMS[2] = {77, 133};
    static constexpr int32_t LOOKING_ITEMS[2] = {226, 295};

    explicit cProjectileLauncher(cDynamicProp* owner, int32_t type = TYPE_ID) : cPlayerWeapon(owner, type) {}
    void Init() override;
    const cBaseItem* SetItemDefinition(const cBaseItem* definition) override;
    // Fills the queue with the projectiles the launcher's item names, then the base's equip.
    void Equip(int32_t value) override;
    // The base's step (the queue filled once, when nothing equipped the launcher); the next projectile
    // shown; a requested shot fired; the shown projectile hidden and shown with the launcher.
    void Update(float seconds) override;
    // The shown projectile and the queue's hidden one are forgotten when that prop goes.
    void OnPropRemoved(cDynamicProp* removed) override;
    // An attack that triggers the held weapon asks for a shot.
    void FireAttack(cGameActor* actor, const tAttackInfo& attack) override { RequestFire(actor, &attack); }

    // The shot waits for the next update, with its shooter and a copy of the attack.
    virtual void RequestFire(cGameActor* shooter, const tAttackInfo* attack);
    // Where, how fast and turned how the projectile leaves, into the launch.
    virtual void ComputeLaunch(tProjectileInfo& info, const tAttackInfo* attack);
    // The shot of this machine's shooter: with a loaded projectile to spare, the launch goes out as the
    // launch event (with the id of the projectile after it while two or more remain).
    virtual void FireQueued(cGameActor* shooter, const tAttackInfo* attack);
    // Every machine's launch of the event: the queue's projectile flies, the next is spawned under the
    // event's id, and an empty queue breaks the launcher.
    virtual void Launch(const tProjectileInfo& info, int32_t nextInstanceId);

    // The smaller of the projectiles left over the item's maximum and the prop's health; a maximum
    // of 0 or less counts as empty.
    float GetFillLevel() const;
    // False while the item's reload time has not passed since the last launch.
    bool IsReadyToFire() const;
    bool SerializeState(cSerializeStream& stream, uint32_t& cursor) override;
    int32_t GetAmmunition() const { return mQueue.GetRemaining(); }
    void SetAmmunition(int32_t count) { mQueue.SetRemaining(count); }
    bool IsFirePending() const { return mFirePending; }

    cProjectileQueue mQueue;
    tLaunchRecord mLaunch;
    tCameraInfo mCamera;
    uint8_t mReady = 1;
    uint8_t mFireFlag = 0;
    int32_t mShotCount = 0;
    float mLastFireTime = 0.0f;
    float mSecondTime = 0.0f;

protected:
    bool IsAnyItem(const int32_t* kinds, int32_t count) const;
    tPropHandle mShownProjectile;
    tActorHandle mPendingShooter;
    // The pending shot's attack: the attack event's own record, which lives as long as its state graph
    // (held by reference so the carried weapons keep to the common pool); null for none.
    const tAttackInfo* mAttack = nullptr;
    // The attack's animation event when it leads the launch; null for none.
    const cAnimEvent* mLeadEvent = nullptr;
    bool mFirePending = false;
    bool mShownHidden = false;
    bool mQueueLoaded = false;

private:
    const cProjectileLauncherItem* mLauncherItem = nullptr;
};

class cFireworksBazooka : public cProjectileLauncher {
    GM_BUILT_GAMEOBJECT_CLASS(cFireworksBazooka, cProjectileLauncher, GAMEOBJECT_FIREWORKS_BAZOOKA)

public:
    static constexpr int32_t START_NODE = 15;
    static constexpr int32_t HAND_NODE = 9;
    static constexpr int32_t NUM_CYCLE_STEPS = 6;

    explicit cFireworksBazooka(cDynamicProp* owner) : cProjectileLauncher(owner, TYPE_ID) { mReady = 0; }
    void Init() override {
        cProjectileLauncher::Init();
        mFireFlag = 0;
    }
    // The shot, then the next step of the firework cycle here.
    void FireQueued(cGameActor* shooter, const tAttackInfo* attack) override;
    // The launch; a shooter driven on another machine steps the cycle here as its machine did.
    void Launch(const tProjectileInfo& info, int32_t nextInstanceId) override;
    int32_t GetCycleIndex() const { return mCycleIndex; }
    // The item's two effects each step restarts (its prop effects under these keys).
    static constexpr int32_t CYCLE_EFFECT_KEYS[2] = {7, 18};

    COORD3 mTarget{0.0f, 0.0f, 0.0f};

private:
    // The next step of the cycle and its effects, restarted at the launcher.
    void StepCycle();
    int32_t mCycleIndex = 0;
};

class cClusterLauncherItem;

// One recent hit of the cluster weapon, kept while its time lasts.
struct tClusterHit {
    uint32_t mFirst = 0;
    uint32_t mSecond = 0;
    float mTime = 0.0f;
    uint8_t mFlag = 0;
};

class cClusterLauncher : public cProjectileLauncher {
    GM_BUILT_GAMEOBJECT_CLASS(cClusterLauncher, cProjectileLauncher, GAMEOBJECT_CLUSTER_LAUNCHER)

public:
    static constexpr int32_t NUM_HITS = 32;
    // The command the referenced projectile gets after a pending fire.
    static constexpr int32_t FIRED_COMMAND = 2;

    explicit cClusterLauncher(cDynamicProp* owner) : cProjectileLauncher(owner, TYPE_ID) {}
    // The launcher's reset, then the hit count, every hit record and the item's cluster part cleared.
    void Reset() override;
    // The item's cluster part (none for an item that is no cluster launcher), then the launcher's.
    const cBaseItem* SetItemDefinition(const cBaseItem* definition) override;
    // The projectile about to fly learns its launcher, then the launcher's request.
    void RequestFire(cGameActor* shooter, const tAttackInfo* attack) override;
    // The hit memory ages, then the launcher's step; a fire that was pending tells the projectile.
    void Update(float seconds) override;
    // Records with time left lose the time step; one that falls below 0 is cleared whole. A record at
    // exactly 0 keeps its words: its users read a time of 0 or less as empty.
    void AgeHits(float seconds);

    const tClusterHit& GetHit(int32_t index) const { return mHits[index >= 0 && index < NUM_HITS ? index : 0]; }
    tClusterHit& Hit(int32_t index) { return mHits[index >= 0 && index < NUM_HITS ? index : 0]; }
    const cClusterLauncherItem* GetClusterItem() const { return mClusterItem; }

    int32_t mHitCount = 0;

private:
    // The projectile the launcher works with: the queue's next.
    cDynamicProp* GetReferencedProp() const { return mQueue.GetCurrent(); }
    tClusterHit mHits[NUM_HITS];
    const cClusterLauncherItem* mClusterItem = nullptr;
};

// The line a gun's shot is tested along: from the muzzle to the aim end.
struct tGunHitQuery {
    COORD3 mStart{0.0f, 0.0f, 0.0f};
    COORD3 mEnd{0.0f, 0.0f, 0.0f};
};

class cGun : public cPlayerWeapon {
    GM_BUILT_GAMEOBJECT_CLASS(cGun, cPlayerWeapon, GAMEOBJECT_GUN)

public:
    static constexpr int32_t CLIP_COUNT = 1;  // the firearm items name no clip count of their own
    // A gun stops counting (and firing) at this many bullets since its last reload.
    static constexpr int32_t MAX_SHOT_COUNT = 500;
    static constexpr int32_t MAX_PELLETS = 32;
    // The animation event that ends a reload.
    static constexpr uint32_t RELOAD_DONE_EVENT = 0xd63565f8u;
    static constexpr float NO_MUZZLE_HEIGHT = 1.5240185f;
    static constexpr float UNHELD_MUZZLE_PULL_BACK = 0.45f;

    // The effect keys of the firearm's prop effects: the flash of a fired bullet and of a stored shot.
    static constexpr int32_t SHOT_FLASH_KEY = 12;
    static constexpr int32_t EVENT_FLASH_KEY = 25;
    // A bullet whose line passes this close to the listener (squared), between these fractions of its
    // way, is heard flying by.
    static constexpr float FLY_BY_REACH_SQ = 5.0f;
    static constexpr float FLY_BY_FIRST = 0.05f;
    static constexpr float FLY_BY_LAST = 1.0f;
    // The prop's second flag bits that keep the ricochet sounds loaded while both are set.
    static constexpr uint32_t FLAG2_RICOCHETS = 0x10 | 0x20;
    static constexpr const char* RICOCHET_BANK = "fx_ricochets.big";

    explicit cGun(cDynamicProp* owner, int32_t type = TYPE_ID) : cPlayerWeapon(owner, type) {}
    ~cGun() override;
    // Pellets (1..32), clip size (pellets times bullets per clip, at least 1) and the reload rule from the
    // firearm item; the ammunition shown is the clip.
    const cBaseItem* SetItemDefinition(const cBaseItem* definition) override;
    void Reset() override;
    void OnPickedUp(cGameActor* actor) override;
    // Fires a stored shot (its bullet and pellets, then the wear), else keeps the holder's aim, and ends a
    // due reload once the holder's reload animation says so.
    void Update(float seconds) override;
    // A removed prop leaves the record's hits: the last hit after it takes its place.
    void OnPropRemoved(cDynamicProp* removed) override;
    // Clears the record's hits on the object of that kind, as a removed prop's.
    void ForgetShotTarget(int32_t kind, const void* object);

    // Stores a shot every machine received: refused while one is stored or a reload is due. A hostile
    // NPC's shot is aimed here from the event's direction, so every machine aims it alike; a zombie's or a
    // friendly NPC's is cast here.
    bool ProcessShotEvent(cGameActor* shooter, cZombieInfo* shooterZombie, const COORD3& start, const COORD3& end,
                          const COORD3& direction, float aimError);
    // The muzzle into the record, then the shot computed from it.
    const tShotRay& PrepareShot();
    // The muzzle: held, the muzzle node where the holder's hand holds the gun by its grip, along the
    // gun's forward axis and pulled back onto the holder's body line (a hostile NPC's stays at the node);
    // unheld or with the own-muzzle flag, behind the muzzle node; held without the node or the hand, five
    // feet above the holder along its facing.
    void GetMuzzle(COORD3& position, COORD3* direction) const;
    // While set, the muzzle is taken from the gun's own nodes even while it is held, and the gun is not
    // moved into the hand. Cleared by Reset.
    void SetMuzzleFromOwnNodes(bool on) { mOwnMuzzle = on; }
    // The holder kind whose shots neither wear the gun nor show its wear.
    static constexpr int32_t UNWORN_HOLDER_KIND = 11;
    // One bullet of the shot (a pellet skips the fly-by and the flash): counted, the clip spent, recoil.
    void FireBullet(bool extraPellet);
    void UpdateAim();
    // The wear of a shot: a player's gun loses one use (scaled by the themes) unless it never wears.
    void AfterShot();
    // Whether a shot wears the gun at all: a local player's own gun, not a gunship's nor one a zombie holds.
    bool ShotWearsGun() const;
    // Whether the HUD shows the gun's wear: a friendly NPC's and a player's, not a gunship's or a
    // zombie holder's.
    bool UsesDurability() const;
    // The bullet heard flying past the listener, once a shot: "BulletBy" at the nearest point of its line.
    void PlayFlyBy();
    bool IsRicochetBankLoaded() const { return mRicochetBankLoaded; }
    bool IsFireRequested() const { return mFireRequest; }
    void ClearFireRequest() { mFireRequest = false; }
    bool NeedsReload() const { return mNeedsReload; }
    int32_t GetShotCount() const { return mShotCount; }
    int32_t GetPelletsPerShot() const { return mPelletsPerShot; }
    // Ends a reload: the clip is full again.
    void CompleteReload();
    // The gun's four bytes of state; a reading stream refuses a negative or over-full clip.
    bool SerializeState(cSerializeStream& stream, uint32_t& cursor) override;

    int32_t mClipSize = 0;
    int32_t mTotalAmmunition = 0;
    int32_t mState = 0;
    // The aim: the direction, the point the shot ends at and the hit query a shot flies along.
    COORD3 mAimDirection{0.0f, 0.0f, 1.0f};
    COORD3 mAimEnd{0.0f, 0.0f, 0.0f};
    tGunHitQuery mHitQuery;
    int32_t mFiringCounter = 0;
    // When an animation last fired the gun (scene seconds): a shooting window fires again a delay later.
    float mLastShotTime = 0.0f;
    // The zombie the next shot goes for, taken (and cleared) by the shot; none once it was freed or its
    // record reused.
    tZombieHandle mPendingTarget;
    // The gun refuses its alternate (rapid) fire while set.
    bool mAlternateLock = false;
    // The record of the gun's current shot: where it starts, where it ends and what it hits.
    tShotRay mShotRay;
    // Who fired the stored shot (a gunship's bullets are his).
    tActorHandle mLastShooter;

    // The shot's end for the gun's holder (and, where the holder's way of aiming says so, its cast):
    // the local player through the camera in range mode or from the hip; a pellet of a spread shot when
    // asked. The muzzle is the gun prop's position and its aim direction.
    // The other holders aim along their own: a mercenary's body at its target within its spread (no
    // cast), a gunship's gun along boss actor 0's aim, a hostile NPC along its aim (strayed while it
    // sprays), a friendly NPC within its gun accuracy and another zombie holder within a ring, the last
    // two cast only for pellets. A gun nobody aims gets no end.
    void ComputeShot(bool aimOnly, bool pellet);
    COORD3 GetMuzzlePosition() const;

private:
    void ClearShotState();
    cGameActor* GetHoldingActor() const;
    // The ricochet sounds stay loaded while the prop's flags ask for them.
    void UpdateRicochetBank();
    // The flash of a stored shot at the muzzle node, and of a fired bullet along the barrel.
    void SpawnEventFlash();
    void SpawnShotFlash();
    // The player index the gun's effects are tagged with: its player holder's, else the local player's.
    int32_t GetEffectPlayer() const;

    bool mRicochetBankLoaded = false;

    bool mFireRequest = false;
    bool mOwnMuzzle = false;
    bool mNeedsReload = false;
    bool mRequiresReload = false;
    int32_t mPelletsPerShot = 1;
    int32_t mShotCount = 0;

    void ComputePlayerShot(cWeaponManager& weapons, cPlayerActor& player, bool aimOnly, bool pellet, float range,
                           float pelletSpread);
};

class cProjectileLaunchingGun : public cGun {
    GM_BUILT_GAMEOBJECT_CLASS(cProjectileLaunchingGun, cGun, GAMEOBJECT_PROJECTILE_LAUNCHING_GUN)

public:
    explicit cProjectileLaunchingGun(cDynamicProp* owner) : cGun(owner, TYPE_ID) {}
    // Fills the magazine with the projectile the gun's item throws, then the gun's equip.
    void Equip(int32_t value) override;
    // A stored shot launches a projectile instead of bullets; the rest is the gun's step.
    void Update(float seconds) override;
    void OnPropRemoved(cDynamicProp* removed) override;
    // The holder of this machine fires: with a loaded projectile to spare, the launch event goes out. The
    // gun's stored shot is spent either way.
    void FireQueued();
    // Every machine's launch: the magazine's projectile leaves from the muzzle along the gun's aim.
    void Launch(const tProjectileInfo& info, int32_t nextInstanceId);

    cProjectileQueue mMagazine;
    uint8_t mReady = 1;

private:
    bool mMagazineLoaded = false;
};

// The shot's sound at the gun ("%sShot" of its item's audio name) and the local player holder's rumble.
void PlayShotAudio(cDynamicProp& gun);
// The same sound for a weapon fired by the holder given (a launcher's shooter); only a firearm rumbles.
void PlayShotAudio(cDynamicProp& weapon, cGameActor* holder);
// The effect id of the firearm's prop effect under that key; 0 for none.
int32_t GetGunEffectId(const cDynamicProp& gun, int32_t key);
// Where a weapon's shots leave it: its model's launch node in the world, else the prop's position.
COORD3 GetWeaponMuzzle(cDynamicProp* weapon);
// The player a weapon's effects are tagged with: its holding player's index, else the local player's.
int32_t GetWeaponEffectPlayer(const cPlayerWeapon& weapon);

// The launch velocity of a player's fireworks rocket: facing is the holder's facing, aim the player's
// aim vector (all three components 1e20 while unset, read as length 8).
COORD3 GetBazookaPlayerLaunchVelocity(const COORD3& facing, const COORD3& aim);
// A non-player holder's: the unit vector of the start node's third axis raised by the launch angle.
COORD3 GetBazookaNpcLaunchVelocity(const COORD3& nodeAxis, float launchAngleDegrees);
