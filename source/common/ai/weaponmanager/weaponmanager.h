// The weapon manager: the player-side state every gun shares (the local player's aim, the weapon
// behaviour kept for each actor that took a weapon, 14 at most, and the two weapon pairs) and the shots
// that guns build through it.
#pragma once

#include <cstdint>

#include "library/systemlib/common/viewvolume.h"
#include "source/common/ai/environmentmanager/dynamicpropextension.h"
#include "source/common/ai/placeholdermanager.h"
#include "source/common/ai/weaponmanager/shotray.h"
#include "source/common/ai/zombiehandle.h"

class cDynamicProp;
class cDynamicPropExtension;
class cGameActor;
class cGun;
class cProp;
class cZombieInfo;

// The aiming object of the local player's current firearm: how steady the reticle is, the frame the
// camera aims along and the point where that aim meets the world.
class cWeaponAim {
public:
    static constexpr float AIM_DISTANCE = 100.0f;
    // The reticle while no firearm is set.
    static constexpr float DEFAULT_BEST_ACCURACY = 1.0f;
    static constexpr float DEFAULT_WORST_ACCURACY = 0.0f;
    static constexpr float DEFAULT_RETURN_RATE = 0.1f;
    static constexpr float DEFAULT_DECREASE_PER_SHOT = 1.0f;
    static constexpr float DEFAULT_MIN_MOVEMENT_RATE = 0.05f;
    static constexpr int32_t DEFAULT_RETICLE_TYPE = 1;
    // The audio-visual events of aiming: every update while aiming, and once when it ends.
    static constexpr int32_t AV_AIMING = 39;
    static constexpr int32_t AV_AIM_ENDED = 40;
    // The reticle type of the close-range guns whose first hit decides the whole shot up close.
    static constexpr int32_t RETICLE_CLOSE_RANGE = 4;
    // The reticle tuning's widest spread of the crosshair's arms, as their frame index.
    static constexpr int32_t RETICLE_MAX_SPREAD = 8;

    // What the aiming camera hands over each frame: where it stands and where it looks.
    struct tView {
        COORD3 mPosition{0.0f, 0.0f, 0.0f};
        float mHeading = 0.0f;
        float mPitch = 0.0f;
    };

    virtual ~cWeaponAim() = default;
    // Back to no weapon, the default reticle, no aim and no camera hand-off; the scene stays.
    virtual void Init();
    // Once a frame: while the local player may aim, the reticle recovers by its rate (once per update,
    // whatever the frame time) up to its best; AV 39 every such update, AV 40 once when aiming ends.
    virtual void Update(float seconds);

    // The firearm aimed with: its reticle values, the accuracy starting at its best; none (or a prop
    // that is not a firearm) gives the defaults.
    void SetWeapon(cDynamicProp* weapon);
    // The held item's profile, set whenever the player's current item changes: a firearm aims with
    // its reticle, anything else forgets the aim's weapon.
    void SetAimProfile(cGameActor* actor, cDynamicProp* item);
    // The actor may aim: it is the player who asked to aim and a firearm is set for the aim.
    bool AimTargetIsValid(const cGameActor* actor) const;
    cDynamicProp* GetWeapon() const { return mWeapon.Get(); }
    // Forgets the weapon when it is the given prop (the prop leaves play).
    void ForgetWeapon(const cProp* prop);

    // The aim frame from the camera's view and the point it looks at (the player): the ray starts
    // just past the look-at point so that nothing between the camera and the player stops it, and
    // the aim point is where it first meets the world within the aim distance.
    void UpdateAimPoint(const tView& view, const COORD3& lookAt);

    // The aim asked for (by the player's controls or an automated player); the local player's heading
    // follows mHeading while it is set.
    bool IsActive() const { return mActive; }
    void SetActive(bool active) { mActive = active; }
    // Each shot lowers the accuracy by its decrease, never below the worst.
    void NoteShot();

    // The boom camera's hand-off of each evaluation: its boom from the pivot to the eye, and the pivot.
    // The view looks from the eye to the pivot, and the aim point follows it.
    void UpdateCamera(const cOrbit& boom, const COORD3& target);

    cScene* mScene = nullptr;
    bool mActive = false;
    tAIWord mTarget = 0;
    // The heading the aim points along and the share of the turn towards it that the player keeps
    // back each frame (0 turns at once); the weapons' aim solver sets them.
    float mHeading = 0.0f;
    float mSmoothing = 0.0f;

    float mAccuracy = DEFAULT_BEST_ACCURACY;
    // Reset to 0 by every aiming update.
    float mAimingReset = 0.0f;
    float mReticleColour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    float mBestAccuracy = DEFAULT_BEST_ACCURACY;
    float mWorstAccuracy = DEFAULT_WORST_ACCURACY;
    float mReturnRate = DEFAULT_RETURN_RATE;
    float mDecreasePerShot = DEFAULT_DECREASE_PER_SHOT;
    float mMinMovementRate = DEFAULT_MIN_MOVEMENT_RATE;
    // 4 also widens the zombies' near fade while aiming.
    int32_t mReticleType = DEFAULT_RETICLE_TYPE;
    // The aim frame: where the aim ray starts, how far it reaches and its angles (radians).
    COORD3 mFramePosition{0.0f, 0.0f, 0.0f};
    float mAimDistance = AIM_DISTANCE;
    float mFrameHeading = 0.0f;
    float mFramePitch = 0.0f;
    // The aim's heading and pitch offsets (degrees), which a newly set boom camera resets to its own.
    float mAimHeadingOffset = 0.0f;
    float mAimPitchOffset = 0.0f;
    COORD3 mAimPoint{0.0f, 0.0f, 0.0f};
    bool mAiming = false;
    // The aiming updates since the accuracy last left its best; the return to the best is logged.
    int32_t mRecoveryUpdates = 0;
    // The camera's view as last handed over: the camera shots start there and spread on its axes.
    tView mView;
    // The end of the aim the player's projectiles fly at, while the player may aim.
    COORD3 mPlayerAimPoint{0.0f, 0.0f, 0.0f};
    bool mPlayerAimSet = false;

    cOrbit mCameraBoom;
    COORD3 mCameraTarget{0.0f, 0.0f, 0.0f};
    int32_t mCameraUpdates = 0;

private:
    tPropHandle mWeapon;
    cGameActor* LocalPlayer() const;
};

// An outfit and the three items it pairs with; the pair, once used, counts as achieved.
struct tPlayerWeaponPair {
    int32_t mKey = -1;
    uint32_t mItemHashes[3] = {};
    bool mAchieved = false;
};

class cWeaponManager : public cPlaceholderManager {
public:
    static constexpr int32_t MAX_RECORDED_ACTORS = 14;
    static constexpr int32_t NUM_WEAPON_PAIRS = 2;
    static constexpr float WINCHESTER_FACTOR = 1.5f;
    struct tActorWeapon {
        cGameActor* mActor = nullptr;
        const cDynamicPropExtension* mBehaviour = nullptr;
    };

    explicit cWeaponManager(cScene* scene);

    void Init() override;
    // The aim, once a frame (also while an exclusive cinematic holds the other managers back).
    void Update(float seconds) override;
    void OnPlayerTookObject(cGameActor* actor, cProp* prop) override;
    void OnActorTookObject(tAIWord actor, tAIWord prop) override;
    void OnNotify23(cGameActor* actor, cProp* prop) override;
    void OnNotify47(cProp* prop) override;
    // Range mode on (1) or off (0); leaving it drops the player's aim point and aiming state.
    void OnPauseChanged(int32_t aimMode) override;
    void OnLevelTransitionFinishing() override;
    // Each Winchester the player carries stores half as much again.
    void OnNotify166(cGameActor* player) override;

    // An actor already present gets the new value in its own entry, else the first free entry takes it;
    // the entry's index, -1 (nothing written) for no actor or when all 14 hold other actors.
    int32_t SetActorWeapon(cGameActor* actor, const cDynamicPropExtension* behaviour);
    bool RecordWeapon(cGameActor* actor, const cDynamicPropExtension* behaviour) {
        return SetActorWeapon(actor, behaviour) >= 0;
    }
    const cDynamicPropExtension* GetRecordedWeapon(const cGameActor* actor) const;
    int32_t GetAimMode() const { return mAimMode; }
    bool IsRangeMode() const { return mAimMode != 0; }

    cWeaponAim& GetAim() { return mAim; }
    const cWeaponAim& GetAim() const { return mAim; }
    // The weapon prompt is offered to a player who took a weapon this manager recorded.
    bool AcceptsPlayer(const cGameActor* player) const {
        return player != nullptr && GetRecordedWeapon(player) != nullptr;
    }
    bool IsPromptUp() const { return mPromptUp; }
    void SetPromptUp(bool up) { mPromptUp = up; }

    // The first pair entry (0 or 1) whose key is the given one and whose items include the hash; -1
    // for none. A key of -1 (an unused entry) matches only -1.
    int32_t FindPlayerWeaponPair(int32_t key, uint32_t itemNameHash) const;
    tPlayerWeaponPair& GetWeaponPair(int32_t index) { return mWeaponPairs[index & 1]; }
    const tPlayerWeaponPair& GetWeaponPair(int32_t index) const { return mWeaponPairs[index & 1]; }
    // The pair an item the player carries forms with a worn outfit: the matching entry counts as
    // achieved (again and again without harm); false when no entry pairs them.
    bool ActivateOutfitPair(int32_t outfit, const cProp* item);
    int32_t GetOutfitPairAsks() const { return mOutfitPairAsks; }

    // The zombie the last shot ray's limb test found; none once that zombie's record was reused.
    cZombieInfo* GetLastShotZombie() const { return mLastShotZombie.Get(); }
    // The limb the shooter's last shot with the limb test struck on its first zombie (8 for none), and
    // the actor it struck first instead.
    int32_t GetShotLimb(const cGameActor* shooter) const;

    // ---- Shots ----
    // The shot ray, then the limb test on its first hit: a zombie with a body becomes the last shot
    // zombie and gives the shooter's limb; an actor is kept as the one the shooter struck. The reticle
    // colour goes back to white.
    COORD3 CastShotRayWithLimb(cGameActor* shooter, tShotRay& ray, const cGun* gun);
    // The local player aiming through the camera at the aim point, with the reticle's spread unless
    // only the aim is wanted; the whole record goes into the gun's.
    COORD3 AimCameraShot(cGameActor* shooter, float range, tShotRay& gunRay, bool aimOnly, const cGun* gun);
    // One pellet spread about the record's aim end by a random share of the pellet spread.
    void AimPelletShot(tShotRay& gunRay, cGameActor* shooter, float range, float pelletSpread, const cGun* gun);
    // The record's own line widened by the reticle's spread about world axes.
    void AimSpreadShot(tShotRay& gunRay, cGameActor* shooter, float range, const cGun* gun);
    // Straight along the direction for the range; the whole record goes into the gun's.
    COORD3 AimStraightShot(cGameActor* shooter, const COORD3& start, const COORD3& direction, float range,
                           tShotRay& gunRay, const cGun* gun);

private:
    void ClearPairs();
    tActorWeapon mPairs[MAX_RECORDED_ACTORS];
    tPlayerWeaponPair mWeaponPairs[NUM_WEAPON_PAIRS];
    cWeaponAim mAim;
    tZombieHandle mLastShotZombie;
    tActorHandle mLimbShooter;
    int32_t mShotLimb = 8;
    tActorHandle mLimbHitActor;
    int32_t mAimMode = 0;
    bool mPromptUp = false;
    int32_t mOutfitPairAsks = 0;
};
