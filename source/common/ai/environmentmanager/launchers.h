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

    explicit cGun(cDynamicProp* owner, int32_t type = TYPE_ID) : cPlayerWeapon(owner, type) {}
    // Clip size from the firearm item; the total is the clip size times the clip count.
    const cBaseItem* SetItemDefinition(const cBaseItem* definition) override;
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

// The launch velocity of a player's fireworks rocket: facing is the holder's facing, aim the player's
// aim vector (all three components 1e20 while unset, read as length 8).
COORD3 GetBazookaPlayerLaunchVelocity(const COORD3& facing, const COORD3& aim);
// A non-player holder's: the unit vector of the start node's third axis raised by the launch angle.
COORD3 GetBazookaNpcLaunchVelocity(const COORD3& nodeAxis, float launchAngleDegrees);
