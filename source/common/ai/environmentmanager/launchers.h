// The launchers and guns among the carried props: the child prop each holds as its ammunition, the
// ammunition they load, their fill level and readiness, their state for the peers, and the fireworks
// bazooka's aim.
#pragma once

#include <cstdint>

#include "source/common/ai/environmentmanager/playerweapon.h"
#include "source/common/ai/weaponmanager/shotray.h"
#include "source/common/ai/zombieinfo.h"

class cPlayerActor;
class cProjectileLauncherItem;
class cWeaponManager;
class cZombieInfo;

// The second prop a game object owns (a launcher's loaded projectile, a gun's magazine): it dies with
// the link.
struct tChildPropLink {
    struct tAmmunition {
        uint32_t mItemNameHash = 0;
        int32_t mCount = 0;
        int32_t mCountLeft = 0;
        int32_t mOwnerInstanceId = -1;
    };

    tChildPropLink() = default;
    ~tChildPropLink() { DestroyChild(); }
    tChildPropLink(const tChildPropLink&) = delete;
    tChildPropLink& operator=(const tChildPropLink&) = delete;

    void Load(uint32_t itemNameHash, int32_t count, int32_t ownerInstanceId);
    void SetChild(cDynamicProp* child) { mChild = tPropHandle::Of(child); }
    cDynamicProp* GetChild() const { return mChild.Get(); }
    // Hands the child prop to its manager's destruction and forgets it.
    void DestroyChild();
    void Reset() {
        DestroyChild();
        mAmmunition = tAmmunition();
    }
    // The count left through a save or a peer's stream; a reading stream refuses a negative count and
    // one above the loaded count.
    bool Serialize(cSerializeStream& stream, uint32_t& cursor);

    int32_t mContext = 0;
    tAmmunition mAmmunition;

private:
    tPropHandle mChild;
};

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

class cProjectileLauncher : public cPlayerWeapon {
    GM_BUILT_GAMEOBJECT_CLASS(cProjectileLauncher, cPlayerWeapon, GAMEOBJECT_PROJECTILE_LAUNCHER)

public:
    explicit cProjectileLauncher(cDynamicProp* owner, int32_t type = TYPE_ID) : cPlayerWeapon(owner, type) {}
    void Init() override;
    const cBaseItem* SetItemDefinition(const cBaseItem* definition) override;
    // Loads the ammunition the launcher's item names, then the base's equip.
    void Equip(int32_t value) override;
    // The smaller of the ammunition left over the item's maximum and the prop's health; a maximum
    // of 0 or less counts as empty.
    float GetFillLevel() const;
    // False while the item's reload time has not passed since the last shot.
    bool IsReadyToFire() const;
    // A shot: the count goes down and the reload time starts.
    void NoteShot();
    bool SerializeState(cSerializeStream& stream, uint32_t& cursor) override;
    int32_t GetAmmunition() const { return mAmmunition.mAmmunition.mCountLeft; }
    void SetAmmunition(int32_t count) { mAmmunition.mAmmunition.mCountLeft = count; }
    const cProjectileLauncherItem* GetLauncherItem() const { return mLauncherItem; }

    tChildPropLink mAmmunition;
    tLaunchRecord mLaunch;
    tCameraInfo mCamera;
    uint8_t mReady = 1;
    uint8_t mFireFlag = 0;
    int32_t mShotCount = 0;
    float mLastFireTime = 0.0f;
    float mSecondTime = 0.0f;

private:
    const cProjectileLauncherItem* mLauncherItem = nullptr;
};

class cFireworksBazooka : public cProjectileLauncher {
    GM_BUILT_GAMEOBJECT_CLASS(cFireworksBazooka, cProjectileLauncher, GAMEOBJECT_FIREWORKS_BAZOOKA)

public:
    static constexpr int32_t START_NODE = 15;
    static constexpr int32_t HAND_NODE = 9;

    explicit cFireworksBazooka(cDynamicProp* owner) : cProjectileLauncher(owner, TYPE_ID) { mReady = 0; }
    void Init() override {
        cProjectileLauncher::Init();
        mFireFlag = 0;
    }

    COORD3 mTarget{0.0f, 0.0f, 0.0f};
};

class cClusterLauncher : public cProjectileLauncher {
    GM_BUILT_GAMEOBJECT_CLASS(cClusterLauncher, cProjectileLauncher, GAMEOBJECT_CLUSTER_LAUNCHER)

public:
    explicit cClusterLauncher(cDynamicProp* owner) : cProjectileLauncher(owner, TYPE_ID) {}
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
    // The muzzle: held, the holder's aim point on its body line; unheld, behind the muzzle node; without
    // the node, five feet above the holder along its facing.
    void GetMuzzle(COORD3& position, COORD3* direction) const;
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
    void Equip(int32_t value) override;

    tChildPropLink mMagazine;
    uint8_t mReady = 1;
};

// The shot's sound at the gun ("%sShot" of its item's audio name) and the local player holder's rumble.
void PlayShotAudio(cDynamicProp& gun);
// The effect id of the firearm's prop effect under that key; 0 for none.
int32_t GetGunEffectId(const cDynamicProp& gun, int32_t key);

// The launch velocity of a player's fireworks rocket: facing is the holder's facing, aim the player's
// aim vector (all three components 1e20 while unset, read as length 8).
COORD3 GetBazookaPlayerLaunchVelocity(const COORD3& facing, const COORD3& aim);
// A non-player holder's: the unit vector of the start node's third axis raised by the launch angle.
COORD3 GetBazookaNpcLaunchVelocity(const COORD3& nodeAxis, float launchAngleDegrees);
