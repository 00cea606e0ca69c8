// Launchers and guns: their ammunition, readiness and state, and the fireworks bazooka's aim.
#include "source/common/ai/environmentmanager/launchers.h"

#include <algorithm>
#include <cmath>

#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/hash.h"
#include "library/systemlib/common/timer.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/aistreams.h"
#include "source/common/ai/battlemanager/battleinterface.h"
#include "source/common/ai/battlemanager/battlemanager.h"
#include "source/common/ai/environmentmanager/bullet.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/dynamicpropeffects.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/proputilities.h"
#include "source/common/ai/npcai/util/npcaibossutil.h"
#include "library/physicslib/common/physicslib.h"
#include "source/common/ai/broadcastmanager.h"
#include "source/common/ai/thememanager/thememanager.h"
#include "source/common/ai/weaponmanager/heldweaponprops.h"
#include "source/common/ai/weaponmanager/launchsolver.h"
#include "source/common/ai/weaponmanager/weaponmanager.h"
#include "source/common/assets/assetfactoryobjects/item/infoitems.h"
#include "source/common/assets/assetfactoryobjects/item/item_local.h"
#include "source/common/assets/assetfactoryobjects/item/weapon/attackinfo.h"
#include "source/common/assets/assetfactoryobjects/item/weapon/playerweaponitem.h"
#include "source/common/storage/playerdatatracker.h"
#include "source/common/ai/zombieinfo.h"
#include "source/common/animation/animstatecontroller.h"
#include "source/common/animation/animstateworkspace.h"
#include "source/common/animation/events/attackevent.h"
#include "source/common/assets/assetfactoryobjects/item/actoritems.h"
#include "source/common/assets/assetfactoryobjects/item/weapon/weaponitems.h"
#include "source/common/assets/assetfactoryobjects/item/zombieitems.h"
#include "source/common/assets/gameactors/actorstatusinfo/npcstatusinfo.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/assets/gameactors/humanactor.h"
#include "source/common/assets/worldobjects.h"
#include "source/common/core/scene.h"

namespace {

// Turns fire requests into flying projectiles or bullets. A launcher latches a request, and its
// next Update computes the launch and broadcasts it with an id for the following projectile;
// Launch then takes the projectile from the queue, throws it and breaks a launcher that has run
// dry. A gun records a shot's ray and raises a fire request, and its next Update spends that
// request on bullets and pellets and keeps the clip and reload state. The projectile-launching gun
// joins the two, spending the gun's request on a launch from an unlimited magazine. Equip has to
// fill the queue or magazine first, so Update calls it once the prop is ready.
constexpr float UNSET_AIM = 1e20f;
// Stands in for the distance of an unset aim: the bazooka's speed is then 2.8 * 8 + 4 = 26.4.
constexpr float UNSET_AIM_LENGTH = 8.0f;
// The animation event during which a hostile NPC sprays its shots.
constexpr uint32_t HOSTILE_SPRAY_EVENT = 0x677c9a01u;
// The boss kinds whose sprayed shots stray: one jitters its aim point, two turn within their aim error.
constexpr int32_t BOSS_KIND_JITTERED_AIM = 1;
constexpr int32_t BOSS_KIND_RING_AIM_A = 10;
constexpr int32_t BOSS_KIND_RING_AIM_B = 21;
// A zombie-system human's shot turns away from its target by between these (radians).
constexpr float ZOMBIE_HOLDER_RING_OUTER = 0.056f;
constexpr float ZOMBIE_HOLDER_RING_INNER = 0.2f;

// A zero vector comes back as zero instead of dividing by zero, and callers test the result's
// squared length to pick a fallback direction.
COORD3 Unit(const COORD3& v) {
    const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    return length > 0.0f ? COORD3(v.x / length, v.y / length, v.z / length) : COORD3(0.0f, 0.0f, 0.0f);
}

// A count of a peer's or a save's stream: 0..maximum, where a maximum below 0 bounds nothing above.
bool ReadCount(cSerializeStream& stream, uint32_t& cursor, int32_t& count, int32_t maximum, const char* what) {
    // Seeded with the present count, so that the same call sends it when writing and replaces it
    // when reading.
    uint32_t word = static_cast<uint32_t>(count);
    if (!SerializeWord(stream, cursor, word)) return false;
    // Writing ends here: the range check concerns incoming values alone.
    if (!stream.IsReading()) return true;
    const int32_t value = static_cast<int32_t>(word);
    // A word above the int32 range turns negative in the cast and is refused as well. With a
    // maximum of 5, a 6 is refused and a 5 passes; with -1, 6 passes too.
    if (value < 0 || (maximum >= 0 && value > maximum)) {
        dbLog("%s: count %d outside 0..%d refused\n", what, value, maximum);
        return false;
    }
    // Assigned after the checks, so a refused or failed read leaves the caller's count as it was.
    count = value;
    return true;
}

}  // namespace

// ---- Launching ----

namespace {

constexpr const char* LAUNCHER_SOURCE = "ai/weaponmanager/projectile/projectilelauncher";
constexpr const char* LAUNCHING_GUN_SOURCE = "ai/weaponmanager/gun/projectilelaunchinggun";
constexpr float FALLBACK_GRAVITY_Y = -9.81f;

// Walks from the prop over its scene to the AI manager; a missing link gives null, which callers
// take as having nobody to tell.
cBroadcastManager* BroadcastsOf(const cDynamicProp* prop) {
    cScene* scene = prop != nullptr ? prop->mScene : nullptr;
    cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    return ai != nullptr ? ai->GetBroadcastManager() : nullptr;
}

// The cast relies on the AI manager keeping a weapon manager under this member index.
cWeaponManager* WeaponsOf(const cDynamicProp* prop) {
    cScene* scene = prop != nullptr ? prop->mScene : nullptr;
    cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    return ai != nullptr ? static_cast<cWeaponManager*>(ai->GetMember(AI_MEMBER_WEAPON_MANAGER)) : nullptr;
}

// A prop without a transform reports the origin, the same value that IsZero reads as no position
// given.
COORD3 PositionOf(const cDynamicProp* prop) {
    return prop != nullptr && prop->mTransform != nullptr ? prop->mTransform->mPosition : COORD3(0.0f, 0.0f, 0.0f);
}

// An exact comparison, because zero marks a position that was not given; a vector merely close to
// zero still counts as given.
bool IsZero(const COORD3& v) { return v.x == 0.0f && v.y == 0.0f && v.z == 0.0f; }

// Gives the launch formula a downward pull in every case: zero or upward gravity, or no physics
// library, yields -9.81.
float WorldGravityY() {
    const COORD3 gravity = gLibPhysics != nullptr ? gLibPhysics->GetGravity() : COORD3(0.0f, 0.0f, 0.0f);
    return gravity.y < 0.0f ? gravity.y : FALLBACK_GRAVITY_Y;
}

// The rotation whose +z runs along the direction with its +y as near the up axis as it can.
QUAT LookRotation(const COORD3& direction, const COORD3& up) {
    const COORD3 forward = Unit(direction);
    // Without a direction there is nothing to look along, so the default rotation is returned.
    if (forward.LengthSquared() <= 0.0f) return QUAT();
    COORD3 side = Unit(Cross(up, forward));
    // With up parallel to forward the cross product vanishes, and the x axis serves as the side
    // instead.
    if (side.LengthSquared() <= 0.0f) side = COORD3(1.0f, 0.0f, 0.0f);
    // Forward and side are perpendicular unit vectors, so this needs no normalizing. Forward +z
    // with up +y gives side +x and top +y.
    const COORD3 top = Cross(forward, side);
    return MATRIX44::FromAxes(side, top, forward, COORD3(0.0f, 0.0f, 0.0f)).ToQuat().GetNormalized();
}

// Announces a launch without touching the queue; the projectile is taken later, in Launch. An id
// of -1 means that no projectile follows this one. Without a broadcast manager nothing is sent.
void SendLaunch(cDynamicProp* launcher, cGameActor* shooter, int32_t nextId, const COORD3& position,
                const QUAT& rotation, const COORD3& velocity, const COORD3& spin, const char* source, int32_t line) {
    cBroadcastManager* broadcasts = BroadcastsOf(launcher);
    if (broadcasts == nullptr) return;
    cLaunchProjectileBroadcastEvent event;
    event.Set(shooter, launcher, nextId, position, rotation, velocity, spin);
    broadcasts->Broadcast(event, source, line);
}

}  // namespace

// Places the projectile and announces it as thrown. A zero position or a default rotation means
// that the projectile keeps the one it has. Without a projectile or an actor nothing happens.
void ProjectileLauncherFire(const tProjectileInfo& info, int32_t routingMode) {
    cDynamicProp* projectile = info.mProjectile;
    if (projectile == nullptr || info.mActor == nullptr) return;
    if (!IsZero(info.mPosition)) projectile->SetPosition(info.mPosition);
    if (!(info.mRotation == QUAT())) projectile->SetRotation(info.mRotation);
    cBroadcastManager* broadcasts = BroadcastsOf(projectile);
    // The projectile has already been moved by now, so a missing broadcast manager costs the
    // announcement but not the placement.
    if (broadcasts == nullptr) return;
    cPropThrownBroadcastEvent thrown;
    thrown.mRoutingMode = routingMode;
    thrown.mThrower = tEventObjectRef{tEventObjectRef::KIND_ACTOR, info.mActor};
    thrown.mProp = projectile;
    // Read back from the prop, not from the request, since a zero there stood for leaving the
    // projectile where it is.
    thrown.mPosition = PositionOf(projectile);
    thrown.mRotation = projectile->mTransform != nullptr ? projectile->mTransform->mRotation : QUAT();
    thrown.mVelocity = info.mVelocity;
    thrown.mSpin = info.mSpin;
    broadcasts->Broadcast(thrown, LAUNCHER_SOURCE, __LINE__);
}

// ---- Projectile launchers ----

void cProjectileLauncher::Init() {
    mFireFlag = 0;
    mShotCount = 0;
    mCamera.Reset();
    mLastFireTime = 0.0f;
    mSecondTime = 0.0f;
    // Drops a latched request together with its shooter and attack, so that the first Update after
    // Init launches nothing left over.
    mFirePending = false;
    mPendingShooter = tActorHandle();
    mAttack = nullptr;
    mLeadEvent = nullptr;
    cPlayerWeapon::Init();
}

// The launcher item is null for a definition of another type, so the methods that read its
// ammunition, rate or flags test it first.
const cBaseItem* cProjectileLauncher::SetItemDefinition(const cBaseItem* definition) {
    const cBaseItem* result = cPlayerWeapon::SetItemDefinition(definition);
    mLauncherItem = AsItem<cProjectileLauncherItem>(definition);
    return result;
}

void cProjectileLauncher::Equip(int32_t value) {
    // Set even when no launcher item exists, or Update would call Equip again on each pass. The
    // owner prop must be known by now, as it is read below without a test.
    mQueueLoaded = true;
    if (mLauncherItem != nullptr)
        mQueue.Init(mOwnerProp->GetEnvironment(), mLauncherItem->mPropToThrow.GetText(),
                    mLauncherItem->mNumberOfThrowables, mOwnerProp->GetInstanceId());
    cPlayerWeapon::Equip(value);
}

// Stops at the first matching kind; the count must not exceed the array's length.
bool cProjectileLauncher::IsAnyItem(const int32_t* kinds, int32_t count) const {
    for (int32_t i = 0; i < count; ++i)
        if (IsItem(kinds[i])) return true;
    return false;
}

// Only latches the request; the launch happens in the next Update. A second request before then
// replaces the first, so the two give one launch.
void cProjectileLauncher::RequestFire(cGameActor* shooter, const tAttackInfo* attack) {
    mFirePending = true;
    mPendingShooter = tActorHandle::Of(shooter);
    // Kept as a plain pointer until Update uses it, so the attack has to outlive that step.
    mAttack = attack;
    // For other items this is set to null, which also clears an event left by an earlier attack.
    mLeadEvent = attack != nullptr && IsAnyItem(LEAD_ITEMS, 4) ? attack->mEvent : nullptr;
}

void cProjectileLauncher::Update(float seconds) {
    cPlayerWeapon::Update(seconds);
    cDynamicProp* launcher = GetOwner();
    // Fills the queue for a launcher that was not equipped explicitly, as soon as its prop is
    // ready.
    if (!mQueueLoaded && launcher != nullptr && launcher->CheckFlag2(tPropFlags::FLAG2_READY)) Equip(0);
    // A missing launcher counts as hidden, so no projectile is put on show for it.
    const bool hidden = launcher == nullptr || launcher->IsHidden() != 0;
    // The next projectile shows on the launcher a moment after a launch, once it is loaded.
    if (mLauncherItem != nullptr && mLauncherItem->mAttachAndShowNextProjectile && !hidden &&
        mShownProjectile.Get() == nullptr && (mQueue.IsUnlimited() || mQueue.GetRemaining() > 0) &&
        GetClockSeconds() - mLastFireTime > SHOW_NEXT_SECONDS) {
        cDynamicProp* next = mQueue.GetCurrent();
        // A projectile that is still loading is passed over; the handle stays empty, so the next
        // Update tries again.
        if (next != nullptr && next->CheckFlag2(tPropFlags::FLAG2_READY)) {
            mShownProjectile = tPropHandle::Of(next);
            // Recorded as hidden although the launcher is visible: the mismatch makes the block at
            // the end call SetVisible in this same pass.
            mShownHidden = true;
        }
    }
    // Comes before the launch and the shown projectile, since both read the launcher's transform.
    FollowHolder();
    if (mFirePending) {
        // Cleared before the attempt, so a request that the queue cannot serve is spent and not
        // retried in later frames.
        mFirePending = false;
        FireQueued(mPendingShooter.Get(), mAttack);
    }
    // The shown projectile sits on the launcher and is hidden and shown with it.
    if (cDynamicProp* shown = mShownProjectile.Get()) {
        if (launcher != nullptr && launcher->mTransform != nullptr) {
            shown->SetPosition(launcher->mTransform->mPosition);
            shown->SetRotation(launcher->mTransform->mRotation);
        }
        // Visibility is set on a change alone, not once per frame.
        if (hidden != mShownHidden) {
            shown->SetVisible(!hidden);
            mShownHidden = hidden;
        }
    }
}

// ---- The cluster launcher ----

void cClusterLauncher::Reset() {
    // The base resets first; then the hit records and the item are cleared, so a reused launcher
    // starts without timers from its former life.
    cProjectileLauncher::Reset();
    mHitCount = 0;
    for (tClusterHit& hit : mHits) hit = tClusterHit();
    mClusterItem = nullptr;
}

const cBaseItem* cClusterLauncher::SetItemDefinition(const cBaseItem* definition) {
    mClusterItem = AsItem<cClusterLauncherItem>(definition);
    return cProjectileLauncher::SetItemDefinition(definition);
}

// Tells the referenced projectile which launcher fires it before the request is latched, so the
// link exists by the time Update launches. A projectile whose extension is no player weapon is
// left alone.
void cClusterLauncher::RequestFire(cGameActor* shooter, const tAttackInfo* attack) {
    cDynamicProp* projectile = GetReferencedProp();
    cDynamicPropExtension* behaviour = projectile != nullptr ? projectile->GetExtension() : nullptr;
    if (cPlayerWeapon* weapon = behaviour != nullptr ? behaviour->AsPlayerWeapon() : nullptr)
        weapon->SetLauncherProp(GetOwner());
    cProjectileLauncher::RequestFire(shooter, attack);
}

void cClusterLauncher::Update(float seconds) {
    AgeHits(seconds);
    // Copied first, because the base Update clears the flag as it fires.
    const bool pending = mFirePending;
    // The launch takes the queue's projectile: the one that was referenced gets the command.
    cDynamicProp* projectile = GetReferencedProp();
    // Held by handle across the base Update, where the launch may let the projectile go; if it no
    // longer resolves, no command is sent.
    const tPropHandle referenced = tPropHandle::Of(projectile);
    cProjectileLauncher::Update(seconds);
    projectile = referenced.Get();
    // Without a request in this pass the referenced projectile gets no command, so it is told once
    // per request and not once per frame.
    if (!pending || projectile == nullptr) return;
    cDynamicPropExtension* behaviour = projectile->GetExtension();
    if (behaviour != nullptr && behaviour->AsPortableProp() != nullptr)
        projectile->SendPortableCommand(FIRED_COMMAND, 0, -1);
}

// Counts down the hit records. One with 0.05 s left and a step of 0.1 s drops to -0.05 and is
// reset whole, not just its time.
void cClusterLauncher::AgeHits(float seconds) {
    for (tClusterHit& hit : mHits) {
        // Written as a negation so that a NaN time is skipped along with zero and negative ones.
        if (!(hit.mTime > 0.0f)) continue;
        hit.mTime -= seconds;
        if (hit.mTime < 0.0f) hit = tClusterHit();
    }
}

// Both the shown projectile and the queue may refer to the removed prop, so each has to let go of
// it or a later Update would use a dead entry.
void cProjectileLauncher::OnPropRemoved(cDynamicProp* removed) {
    cPlayerWeapon::OnPropRemoved(removed);
    if (removed != nullptr && mShownProjectile.Get() == removed) mShownProjectile.Clear();
    mQueue.Forget(removed);
}

namespace {

// The animations' frame rate, which turns frames past an event into seconds.
constexpr float ANIM_FRAMES_PER_SECOND = 30.0f;
// The controller whose animation carries the attack events of a launch.
constexpr int32_t LEAD_CONTROLLER = 3;

// The hold bone as the lead event's start poses it, and how long the animation has run since then;
// false (the hand and lead kept) while the controller plays nothing or the skeleton lacks the bone.
bool HandAtLeadEvent(cGameActor& shooter, const cDynamicProp& launcher, const cAnimEvent& event, MATRIX44& hand,
                     float& lead) {
    const cAnimStateController* controller = shooter.GetAnimController(LEAD_CONTROLLER);
    const cAnimStateWorkspace* workspace = controller != nullptr ? controller->GetCurrentWorkspace() : nullptr;
    // Zero also stands for a missing workspace, so the test on the frame count below covers the
    // later use of the workspace pointer.
    const float frames = workspace != nullptr ? workspace->GetLayerLength(0) : 0.0f;
    const int32_t bone = shooter.FindBoneIndex(launcher.mAttachBone);
    if (!(frames > 0.0f) || shooter.FindBoneMatrix(bone) == nullptr) return false;
    // The event's time is in frames, the workspace's a fraction of the animation; dividing brings
    // both to the same scale.
    const float start = event.mTime / frames;
    shooter.SamplePoseAtTime(hand, bone, start, nullptr, true);
    // Back from a fraction to frames, then to seconds. An event at frame 12 of 60 starts at 0.2;
    // with the animation at 0.3 the lead is 0.1 * 60 / 30 = 0.2 s.
    lead = (workspace->mTime - start) * frames / ANIM_FRAMES_PER_SECOND;
    return true;
}

}  // namespace

// Fills in position, velocity, rotation and spin by one of three routes: a hostile NPC's aim, a
// lob at a zombie ahead, or the general launch from the hand. The first two return early and set
// position and velocity alone, so the caller must have initialised the rest.
void cProjectileLauncher::ComputeLaunch(tProjectileInfo& info, const tAttackInfo* attack) {
    cDynamicProp* launcher = GetOwner();
    cGameActor* shooter = info.mActor;
    const COORD3 launcherPosition = PositionOf(launcher);
    const cPortableItem* projectileItem =
        info.mProjectile != nullptr ? AsItem<cPortableItem>(info.mProjectile->mItemDef) : nullptr;
    const float heading = shooter != nullptr ? shooter->GetHeading() : 0.0f;
    // Heading 0 faces +z and a quarter turn faces +x; the vector is level and has unit length.
    const COORD3 facing(std::sin(heading), 0.0f, std::cos(heading));
    if (shooter != nullptr && projectileItem != nullptr && IsHostileShotNPC(*shooter)) {
        // A hostile NPC launches along its aim at the item's angle.
        info.mPosition = launcherPosition;
        // A zero aim normalizes to zero, and the body's facing then takes its place.
        COORD3 aim = Unit(shooter->GetStatusInfo().mAimDirection);
        if (aim.LengthSquared() <= 0.0f) aim = facing;
        info.mVelocity = GetBazookaNpcLaunchVelocity(aim, projectileItem->mThrowAngleDegrees) * projectileItem->mThrowForce;
        return;
    }
    if (attack != nullptr && attack->mLobAtZombieAhead && projectileItem != nullptr) {
        info.mPosition = launcherPosition;
        COORD3 toward(0.0f, 1.0f, 0.0f);
        // Only the zombie found matters here; the direction written to the last argument is not
        // used for the lob.
        const cZombieInfo* zombie = AimThrowAtNearestZombie(
            shooter != nullptr && shooter->mGameScene != nullptr ? shooter->mGameScene->GetZombieManager() : nullptr,
            shooter != nullptr ? shooter->GetPosition() : launcherPosition, heading, launcherPosition, &toward);
        const COORD3 target = zombie != nullptr ? zombie->GetPosition() : COORD3(0.0f, 0.0f, 0.0f);
        // Without a zombie the target pointer is null and the lob has just the facing to go by.
        ComputeLobVelocity(*projectileItem, launcherPosition, zombie != nullptr ? &target : nullptr, facing,
                           &info.mVelocity);
        return;
    }
    // The general route reads the projectile's throw data and the shooter's state, so without them
    // the launch keeps the values it came in with.
    if (info.mProjectile == nullptr || shooter == nullptr || projectileItem == nullptr) return;

    // The hand frame: the launcher held by its grip in the shooter's hand (for an attack whose event
    // leads the launch, the hand as it was at that event), the muzzle its launch node there, turned as
    // that node. Without the hand, the launch node where the launcher stands, facing along the shooter.
    COORD3 muzzle = GetWeaponMuzzle(launcher);
    // Used as it stands when the shooter does not hold the launcher or its hand bone cannot be
    // read.
    QUAT orientation = QUAT::FromAxisAngle(COORD3(0.0f, 1.0f, 0.0f), heading, false);
    MATRIX44 hand;
    // Stays 0 when no event leads the launch or its pose cannot be sampled, and the start point is
    // then not shifted.
    float lead = 0.0f;
    if (launcher->GetParentAsActor() == shooter && launcher->GetHolderBoneMatrix(hand)) {
        if (mLeadEvent != nullptr) HandAtLeadEvent(*shooter, *launcher, *mLeadEvent, hand, lead);
        const MATRIX44 frame = HeldPropMatrix(*launcher, hand);
        // The launch node is read through the hand's frame, so the muzzle matches the chosen pose
        // and not where the launcher was last placed.
        const MATRIX44 node =
            launcher->GetNodeMatrix(LOCATORTYPE_PROJECTILE_LAUNCH_POSITION, cProp::ANY_NAME, &frame, true);
        muzzle = node.GetTranslation();
        orientation = node.ToQuat().GetNormalized();
    }
    // The node's +z is the launch direction; its +y later keeps the projectile upright when it is
    // turned towards the target.
    const COORD3 forward = orientation.RotateVector(COORD3(0.0f, 0.0f, 1.0f));
    const COORD3 up = orientation.RotateVector(COORD3(0.0f, 1.0f, 0.0f));

    cWeaponManager* weapons = WeaponsOf(launcher);
    const bool rangeMode = weapons != nullptr && weapons->IsRangeMode();
    // The throwing progression is read from this machine's own player data, so it applies to the
    // local player alone; other shooters get a bonus of 0.
    const bool local = shooter->mGameScene != nullptr &&
                       shooter->GetPlayerIndex() == shooter->mGameScene->GetLocalUserPlayer() && shooter->IsPlayer();
    const cThemeManager* themes = itemlocal::ThemeManager();
    const float themeBonus =
        themes != nullptr ? themes->GetBestBonus(projectileItem, &cThemeItem::mIncreasedThrowForcePercentage) : 0.0f;
    const cPlayerDataTracker* tracker = local ? itemlocal::PlayerDataTracker() : nullptr;
    const float progressBonus = tracker != nullptr ? tracker->GetThrowingProgressionFactor() : 0.0f;
    // No launcher item charges: the charge term stays out.
    const float speed = ComputeLaunchSpeed(projectileItem->mThrowForce, themeBonus, progressBonus, rangeMode, false, 0.0f);
    dbLog("%.3f = 1.f + %.3f + %.3f\n", 1.0f + themeBonus + progressBonus, themeBonus, progressBonus);

    // The default target lies straight ahead and stays in force when the search below finds no
    // zombie.
    COORD3 target = muzzle + forward * DEFAULT_AIM_DISTANCE;
    bool ownLaunch = false;
    if (IsAnyItem(OWN_LAUNCH_ITEMS, 2)) {
        // The item's own launch: along the holder's aim at the item's angle.
        info.mVelocity = GetBazookaNpcLaunchVelocity(forward, projectileItem->mThrowAngleDegrees) * speed;
        target = muzzle + forward;
        // Keeps the general velocity formula below from overwriting the one just computed.
        ownLaunch = true;
        // Launched late, the projectile starts where it would be had it left at the event.
        muzzle = muzzle + info.mVelocity * lead;
    } else if (rangeMode && weapons != nullptr) {
        target = weapons->GetAim().mAimPoint;
    } else {
        // Filled by the search but not used: the target is the zombie's position itself.
        COORD3 toward(0.0f, 0.0f, 0.0f);
        const cZombieInfo* zombie =
            attack != nullptr && attack->mThrowAtClosestZombie
                ? AimThrowAtNearestZombie(shooter->mGameScene != nullptr ? shooter->mGameScene->GetZombieManager() : nullptr,
                                          shooter->GetPosition(), heading, muzzle, &toward)
                : nullptr;
        if (zombie != nullptr) target = zombie->GetPosition();
    }
    const COORD3 offset = target - muzzle;
    const COORD3 direction = Unit(offset);
    // The offset carries both direction and distance, which together with gravity let the formula
    // shape an arc.
    if (!ownLaunch) {
        const bool lob = mLauncherItem != nullptr && mLauncherItem->mUseLobProjectilePhysics;
        info.mVelocity = ComputeLaunchVelocity(offset, forward, speed, lob, rangeMode,
                                               projectileItem->mThrowAngleDegrees, WorldGravityY());
    }
    info.mPosition = muzzle;
    // Range mode and the looking items turn the projectile towards its target; otherwise it leaves
    // turned as the launch node.
    info.mRotation = rangeMode || IsAnyItem(LOOKING_ITEMS, 2) ? LookRotation(direction, up) : orientation;
    // The item's spin is given in the projectile's own axes, so it is turned into world axes by
    // the launch rotation chosen just above.
    info.mSpin = info.mRotation.RotateVector(projectileItem->mThrowSpin);
}

void cProjectileLauncher::FireQueued(cGameActor* shooter, const tAttackInfo* attack) {
    cDynamicProp* projectile = mQueue.GetCurrent();
    // An empty or unready queue ends the attempt here; Update has already cleared the request.
    if (!mQueue.CanLaunch()) return;
    tProjectileInfo info;
    // ComputeLaunch may return without setting all values, and those left over must be defaults.
    info.Init();
    info.mProjectile = projectile;
    info.mActor = shooter;
    ComputeLaunch(info, attack);
    // A position left at zero means that none was computed, and the launcher's own is sent in its
    // place.
    const COORD3 position = IsZero(info.mPosition) ? PositionOf(GetOwner()) : info.mPosition;
    int32_t nextId = -1;
    cEnvironmentManager* environment = GetOwner()->GetEnvironment();
    // The remaining count still includes the projectile about to leave. With 2 left, one follows
    // and needs an id; with 1 left, this is the last and -1 is sent.
    if ((mQueue.IsUnlimited() || mQueue.GetRemaining() >= 2) && environment != nullptr)
        nextId = environment->AllocateDynamicInstanceId(PROP_SHARED_OWNER);
    // The projectile stays in the queue here; Launch takes it out when it is handed this data and
    // the next id.
    SendLaunch(GetOwner(), shooter, nextId, position, info.mRotation, info.mVelocity, info.mSpin, LAUNCHER_SOURCE,
               __LINE__);
}

void cProjectileLauncher::Launch(const tProjectileInfo& info, int32_t nextInstanceId) {
    cGameActor* shooter = info.mActor;
    // Takes the current projectile and passes on the id for the one that follows it; with nothing
    // to take, neither the shot count nor the fire time changes.
    cDynamicProp* projectile = mQueue.TakeNext(nextInstanceId);
    if (projectile == nullptr) return;
    // The shown projectile is the one now leaving. Were the handle kept, Update would go on
    // pinning it to the launcher.
    if (mLauncherItem != nullptr && mLauncherItem->mAttachAndShowNextProjectile) mShownProjectile.Clear();
    cDynamicProp* launcher = GetOwner();
    cScene* scene = launcher->mScene;
    cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    if (ai != nullptr && shooter != nullptr)
        ai->GetHandlerServices().SetRenderLayerBits(projectile, shooter->GetPlayerIndex(), LAUNCHED_RENDER_LAYER, false);
    if (projectile->mTransform != nullptr) projectile->mTransform->mFlag2 |= LAUNCHED_FLAG2;
    tProjectileInfo launch = info;
    // The projectile comes from this launcher's own queue, whatever the incoming info named.
    launch.mProjectile = projectile;
    ProjectileLauncherFire(launch, BROADCAST_LOCAL_ONLY);
    // Starts both waits that are measured from it: the reload in IsReadyToFire and the pause
    // before the next projectile shows.
    mLastFireTime = GetClockSeconds();
    PlayShotAudio(*launcher, shooter);
    ++mShotCount;
    // Shared by all launchers, so the line is logged once per run and not once per shot.
    static bool said = false;
    if (!said) {
        said = true;
        const COORD3 from = PositionOf(projectile);
        dbLog("[WEAPONS] Launcher %s launched %s-%d, %d left, next id %d, from %.3f %.3f %.3f\n", launcher->GetName(),
              projectile->GetName(), projectile->GetInstanceId(), mQueue.GetRemaining(), nextInstanceId, from.x, from.y,
              from.z);
    }
    // The last projectile gone, the launcher breaks.
    if (!mQueue.IsUnlimited() && mQueue.GetRemaining() <= 0) {
        // The durability is zeroed before Destroy, so the launcher already counts as worn out
        // while it is being destroyed. An unlimited queue does not get here.
        launcher->mDurability = 0.0f;
        launcher->Destroy();
    }
}

float cProjectileLauncher::GetFillLevel() const {
    const int32_t maximum = mLauncherItem != nullptr ? mLauncherItem->mNumberOfThrowables : 0;
    // A launcher whose item names no ammunition is empty rather than a division by zero.
    const float ammunition = maximum > 0 ? static_cast<float>(GetAmmunition()) / static_cast<float>(maximum) : 0.0f;
    // The scarcer of the two decides: 3 of 12 shots at 0.8 health gives 0.25, while at 0.1 health
    // it gives 0.1.
    return std::min(ammunition, GetHealthFraction());
}

// The item's rate is the pause between shots in seconds: at 0.5, a launcher that fired 0.3 s ago
// is not ready. A rate of 0 or a missing item sets no pause.
bool cProjectileLauncher::IsReadyToFire() const {
    const float reload = mLauncherItem != nullptr ? mLauncherItem->mFiringRate : 0.0f;
    return !(reload > 0.0f && GetClockSeconds() - mLastFireTime < reload);
}

bool cProjectileLauncher::SerializeState(cSerializeStream& stream, uint32_t& cursor) {
    if (!cPlayerWeapon::SerializeState(stream, cursor)) return false;
    // The item bounds the count, so its definition should be set before a state is read; without
    // one, -1 leaves the upper end open.
    const int32_t maximum = mLauncherItem != nullptr ? mLauncherItem->mNumberOfThrowables : -1;
    int32_t count = mQueue.GetRemaining();
    if (!ReadCount(stream, cursor, count, maximum, "cProjectileLauncher")) return false;
    // When writing, this puts back the count just sent and changes nothing.
    mQueue.SetRemaining(count);
    return true;
}

// ---- The fireworks bazooka's cycle ----

// The cycle's index is what every machine keeps in step; the effect spawner takes no variant of an
// effect, so each step restarts the item's two keyed effects as they are.
void cFireworksBazooka::StepCycle() {
    // Stepped before the early return, so the index advances even where there is no prop to show
    // the effects on. The last step wraps to 0.
    mCycleIndex = (mCycleIndex + 1) % NUM_CYCLE_STEPS;
    cDynamicProp* prop = GetOwner();
    if (prop == nullptr || prop->mTransform == nullptr) return;
    const int32_t player = GetWeaponEffectPlayer(*this);
    cPropEffectServices& effects = GetPropEffectServices();
    for (int32_t n = 0; n < 2; ++n) {
        // Stopped before it is spawned again, or the old run of the effect would overlap the new
        // one.
        prop->StopEffectByCode(CYCLE_EFFECT_KEYS[n]);
        const int32_t effect = GetGunEffectId(*prop, CYCLE_EFFECT_KEYS[n]);
        // Timed effects: they end by themselves, so the bazooka keeps no handle of them.
        if (effect != 0) effects.SpawnEffect(*prop, effect, prop->mTransform->mPosition, player);
    }
}

void cFireworksBazooka::FireQueued(cGameActor* shooter, const tAttackInfo* attack) {
    // The launch goes out first, then the shooter's own machine steps its cycle; Launch leaves
    // that machine out, so it does not step twice.
    cProjectileLauncher::FireQueued(shooter, attack);
    StepCycle();
}

void cFireworksBazooka::Launch(const tProjectileInfo& info, int32_t nextInstanceId) {
    cProjectileLauncher::Launch(info, nextInstanceId);
    // The shooter's own machine stepped the cycle as it fired.
    const cGameActor* shooter = info.mActor;
    const cScene* scene = GetOwner() != nullptr ? GetOwner()->mScene : nullptr;
    // True for a remote shooter or a player who is not this machine's local one. A launch without
    // a shooter does not step the cycle here.
    const bool elsewhere = shooter != nullptr && (shooter->IsRemote() || (shooter->IsPlayer() && scene != nullptr &&
                                                                          shooter->GetPlayerIndex() != scene->GetLocalUserPlayer()));
    if (elsewhere) StepCycle();
}

// ---- Guns ----

const cBaseItem* cGun::SetItemDefinition(const cBaseItem* definition) {
    // A definition that is no firearm leaves the pellet, clip and ammunition values untouched and
    // goes on to the base.
    const cFirearmItem* item = AsItem<cFirearmItem>(definition);
    if (item != nullptr) {
        // The item's counts are data: the pellets are bounded and the clip cannot overflow or be empty.
        mPelletsPerShot = std::clamp(item->mNumPelletsPerShot, 1, MAX_PELLETS);
        // Each pellet counts as a shot in FireBullet, so the clip is kept in pellets: 2 pellets
        // per shot and 6 bullets make 12. The product is formed in 64 bits so that it cannot
        // overflow before it is clamped.
        const int64_t clip = static_cast<int64_t>(mPelletsPerShot) * item->mMaxBulletsPerClip;
        mClipSize = static_cast<int32_t>(std::clamp<int64_t>(clip, 1, INT32_MAX / CLIP_COUNT));
        mRequiresReload = item->mRequiresReload;
        mShotCount = 0;
        mNeedsReload = false;
        // The clamp above keeps this product within int32.
        mTotalAmmunition = mClipSize * CLIP_COUNT;
    }
    return cPlayerWeapon::SetItemDefinition(definition);
}

bool cGun::SerializeState(cSerializeStream& stream, uint32_t& cursor) {
    if (!cPlayerWeapon::SerializeState(stream, cursor)) return false;
    // Bounded by the total ammunition, which SetItemDefinition derives from the item; the
    // definition therefore has to come before a state is read.
    return ReadCount(stream, cursor, mState, mTotalAmmunition, "cGun");
}

// ---- The projectile-launching gun ----

void cProjectileLaunchingGun::Equip(int32_t value) {
    // Set whether or not the item names a projectile, so that Update does not repeat the call.
    // Without that info the magazine is not initialised here.
    mMagazineLoaded = true;
    const cBaseItem* item = mOwnerProp->mItemDef;
    const cPlayerWeaponItem* weapon = item != nullptr ? item->As<cPlayerWeaponItem>() : nullptr;
    const cGunProjectileInfoItem* projectile = weapon != nullptr ? weapon->FindInfo<cGunProjectileInfoItem>() : nullptr;
    if (projectile != nullptr)
        mMagazine.Init(mOwnerProp->GetEnvironment(), projectile->mPropToShoot.GetText(), cProjectileQueue::UNLIMITED,
                       mOwnerProp->GetInstanceId());
    cGun::Equip(value);
}

void cProjectileLaunchingGun::Update(float seconds) {
    if (!mMagazineLoaded && GetOwner() != nullptr && GetOwner()->CheckFlag2(tPropFlags::FLAG2_READY)) Equip(0);
    // Runs before the gun's own Update, which would answer the same request with a bullet;
    // FireQueued has cleared it by then.
    if (IsFireRequested()) FireQueued();
    cGun::Update(seconds);
}

// The magazine may refer to the removed prop as well as the gun's shot record, so both are told.
void cProjectileLaunchingGun::OnPropRemoved(cDynamicProp* removed) {
    cGun::OnPropRemoved(removed);
    mMagazine.Forget(removed);
}

// Only the machine whose local player holds the gun sends the launch. The request is cleared in
// every case, so an attempt that cannot launch is not repeated.
void cProjectileLaunchingGun::FireQueued() {
    cGameActor* holder = GetParentActor();
    cDynamicProp* gun = GetOwner();
    cScene* scene = gun != nullptr ? gun->mScene : nullptr;
    cEnvironmentManager* environment = gun != nullptr ? gun->GetEnvironment() : nullptr;
    if (mMagazine.CanLaunch() && holder != nullptr && scene != nullptr && environment != nullptr &&
        holder->GetPlayerIndex() == scene->GetLocalUserPlayer()) {
        const int32_t nextId = environment->AllocateDynamicInstanceId(PROP_SHARED_OWNER);
        // Position, rotation and velocity go out as blanks, because Launch works them out from the
        // gun itself.
        SendLaunch(gun, holder, nextId, COORD3(0.0f, 0.0f, 0.0f), QUAT(), COORD3(0.0f, 0.0f, 0.0f),
                   COORD3(0.0f, 0.0f, 0.0f), LAUNCHING_GUN_SOURCE, __LINE__);
    }
    ClearFireRequest();
}

void cProjectileLaunchingGun::Launch(const tProjectileInfo& info, int32_t nextInstanceId) {
    cDynamicProp* projectile = mMagazine.TakeNext(nextInstanceId);
    if (projectile == nullptr) return;
    tProjectileInfo launch = info;
    launch.mProjectile = projectile;
    // From the muzzle along the gun's aim at the projectile's throw force.
    COORD3 direction;
    // Replaces the blank position that came with the launch.
    GetMuzzle(launch.mPosition, &direction);
    const cPortableItem* item = AsItem<cPortableItem>(projectile->mItemDef);
    // A projectile without a portable item gets speed 0 and starts with no velocity of its own.
    const float speed = item != nullptr ? item->mThrowForce : 0.0f;
    launch.mVelocity = Unit(mAimDirection) * speed;
    // The default rotation tells ProjectileLauncherFire to leave the projectile turned as it is.
    launch.mRotation = QUAT();
    ProjectileLauncherFire(launch, BROADCAST_LOCAL_ONLY);
    cScene* scene = GetOwner()->mScene;
    cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    if (ai != nullptr && info.mActor != nullptr)
        ai->GetHandlerServices().SetRenderLayerBits(projectile, info.mActor->GetPlayerIndex(),
                                                    cProjectileLauncher::LAUNCHED_RENDER_LAYER, false);
}

// ---- Fireworks bazooka aim ----

COORD3 GetBazookaPlayerLaunchVelocity(const COORD3& facing, const COORD3& aim) {
    // An aim counts as unset only when all three components hold the marker exactly.
    const bool unset = aim.x == UNSET_AIM && aim.y == UNSET_AIM && aim.z == UNSET_AIM;
    const float length = unset ? UNSET_AIM_LENGTH : std::sqrt(aim.x * aim.x + aim.y * aim.y + aim.z * aim.z);
    // The rise grows with distance but stays between 0.0825 at 3 and 0.1 at 10. An unset aim of
    // length 8 gives 0.095.
    const float rise = 0.075f + 0.0025f * std::clamp(length, 3.0f, 10.0f);
    const COORD3 direction = Unit(COORD3(facing.x, rise, facing.z));
    // Unlike the rise, the speed uses the unclamped length: 10 gives 32 and 20 gives 60.
    const float speed = 2.8f * length + 4.0f;
    return COORD3(direction.x * speed, direction.y * speed, direction.z * speed);
}

// Returns a unit direction, which callers multiply by their speed. The tangent is added to the
// axis's own rise, so a level unit axis at 45 degrees gains 1 and leaves at 45 degrees; an axis
// already pointing up leaves more steeply.
COORD3 GetBazookaNpcLaunchVelocity(const COORD3& nodeAxis, float launchAngleDegrees) {
    const float rise = std::tan(launchAngleDegrees * 0.017453292f);
    return Unit(COORD3(nodeAxis.x, nodeAxis.y + rise, nodeAxis.z));
}

// ---- The gun's shot ----

COORD3 GetWeaponMuzzle(cDynamicProp* weapon) {
    if (weapon == nullptr || weapon->mTransform == nullptr) return COORD3(0.0f, 0.0f, 0.0f);
    // Without a launch node the weapon's own position serves as the muzzle.
    if (weapon->FindModelNode(LOCATORTYPE_PROJECTILE_LAUNCH_POSITION, cProp::ANY_NAME) == nullptr)
        return weapon->mTransform->mPosition;
    return weapon->GetNodeWorldPosition(LOCATORTYPE_PROJECTILE_LAUNCH_POSITION, cProp::ANY_NAME);
}

COORD3 cGun::GetMuzzlePosition() const { return GetWeaponMuzzle(GetOwner()); }

namespace {

// The zombie-system human whose body holds the gun; none once its record left play.
cZombieInfo* GunZombieHolder(const cGun& gun) {
    cZombieInfo* zombie = gun.GetAttachInfo().mZombie;
    return zombie != nullptr && zombie->IsInUse() ? zombie : nullptr;
}

// Where a zombie holder's current target stands; without a target, straight along the gun's aim.
COORD3 ZombieTargetPoint(const cZombieInfo& zombie, const COORD3& muzzle, const COORD3& aimDirection) {
    const tZombieUpdateInfo* info = zombie.GetUpdateInfo();
    const tZombieTarget* target = info != nullptr ? info->GetCurrentTarget() : nullptr;
    // One unit along the aim from the muzzle, so a caller that subtracts the muzzle gets the aim
    // direction back.
    return target != nullptr ? cZombieInfo::GetTargetPosition(*target) : muzzle + aimDirection;
}

// The aim direction boss actor 0 of the active battle keeps for the gunship's guns; none without one.
bool GunshipAimDirection(cAIManager* ai, COORD3& direction) {
    cBattleManager* battles = ai != nullptr ? ai->GetBattleManager() : nullptr;
    const cBattleInterface* battle = battles != nullptr ? battles->GetActiveBattle() : nullptr;
    const cGameActor* boss = battle != nullptr ? battle->GetBossActor(0) : nullptr;
    // The caller's direction is left alone when no boss is found; ComputeShot then makes no shot.
    if (boss == nullptr) return false;
    direction = boss->GetStatusInfo().mAimDirection;
    return true;
}

// A friendly NPC's target: what its survivor logic chose to attack (the zombie first); with nothing
// chosen the NPC aims along its gun.
COORD3 FriendlyTargetPoint(const cGameActor& holder, const COORD3& muzzle, const COORD3& aimDirection) {
    if (const cNPCStatusInfo* status = holder.GetNPCStatusInfo()) {
        if (const cZombieInfo* zombie = status->mAttackTarget.GetZombie()) return zombie->GetPosition();
        if (const cGameActor* enemy = status->mAttackTarget.GetActor()) return enemy->GetPosition();
    }
    return muzzle + aimDirection;
}

}  // namespace

// Works out where the shot ends, by who holds the gun, and leaves it in the shot ray. The cases
// are tried in order: player, mercenary body, gunship, hostile NPC, survivor, other zombie-system
// human. Start and direction come first, since later steps read them from the ray.
void cGun::ComputeShot(bool aimOnly, bool pellet) {
    cDynamicProp* prop = GetOwner();
    const cFirearmItem* firearm = prop != nullptr && prop->mItemDef != nullptr ? prop->mItemDef->As<cFirearmItem>() : nullptr;
    cScene* scene = prop != nullptr ? prop->mScene : nullptr;
    cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    auto* weapons = ai != nullptr ? static_cast<cWeaponManager*>(ai->GetMember(AI_MEMBER_WEAPON_MANAGER)) : nullptr;
    const float range = firearm != nullptr ? firearm->mMaxBulletDistance : 0.0f;
    const float pelletSpread = firearm != nullptr ? firearm->mMaxPelletSpread : 0.0f;
    const COORD3 muzzle = GetMuzzlePosition();
    mShotRay.mStart = muzzle;
    mShotRay.mDirection = mAimDirection;
    cGameActor* holder = GetParentActor();
    cPlayerActor* player = holder != nullptr ? holder->AsPlayerActor() : nullptr;
    if (player != nullptr && weapons != nullptr) {
        ComputePlayerShot(*weapons, *player, aimOnly, pellet, range, pelletSpread);
        return;
    }
    // Looked up only when no actor holds the gun, so an actor holder takes precedence.
    cZombieInfo* zombieHolder = holder == nullptr ? GunZombieHolder(*this) : nullptr;
    const COORD3 forward = Unit(mAimDirection);
    // A zero aim falls back to +z, so the target points built from it do not collapse onto the
    // muzzle.
    const COORD3 aimDirection = forward.LengthSquared() > 0.0f ? forward : COORD3(0.0f, 0.0f, 1.0f);
    COORD3 direction(0.0f, 0.0f, 0.0f);
    // Says whether the end found here is traced against the world or left at full reach.
    bool cast = true;
    if (zombieHolder != nullptr && zombieHolder->IsBodyType23To26()) {
        // A mercenary's body: its target within its tuning's spread (degrees), never cast here.
        const cZombieBehaviourItem* tuning = zombieHolder->GetBehaviourItem();
        // Without tuning the spread is 2 degrees, about 0.035 radians.
        const float spread = (tuning != nullptr ? tuning->mShootSpread : 2.0f) * DEGREES_TO_RADIANS;
        direction = Unit(ZombieTargetPoint(*zombieHolder, muzzle, aimDirection) - muzzle);
        direction = Unit(RandomDirectionInRing(direction, spread, 0.0f));
        cast = false;
    } else if (holder == nullptr && zombieHolder == nullptr && firearm != nullptr && firearm->mIsGunship) {
        if (!GunshipAimDirection(ai, direction)) {
            // A zero end marks that no shot was computed.
            mShotRay.mEnd = COORD3(0.0f, 0.0f, 0.0f);
            return;
        }
        direction = Unit(direction);
    } else if (holder != nullptr && IsHostileShotNPC(*holder)) {
        const cActorStatusInfo& status = holder->GetStatusInfo();
        direction = Unit(status.mAimDirection);
        const cNPCItem* definition = holder->GetCharacterDefinition();
        const int32_t kind = definition != nullptr ? definition->mBossType : BOSS_KIND_NONE;
        // The aim strays for extra pellets or during the spray event; outside these a boss shoots
        // straight along its stored aim. Other kinds do not stray at all.
        if (pellet || holder->HasActiveAnimEvent(HOSTILE_SPRAY_EVENT)) {
            if (kind == BOSS_KIND_JITTERED_AIM)
                direction = Unit(JitterPoint(direction, 0.5f, 0.1f));
            else if (kind == BOSS_KIND_RING_AIM_A || kind == BOSS_KIND_RING_AIM_B)
                direction = Unit(RandomDirectionInRing(direction, status.mAimError, 0.0f));
        }
    } else if (holder != nullptr && holder->IsSurvivorNPC()) {
        const cNPCItem* definition = holder->GetCharacterDefinition();
        auto* survivor = const_cast<cSurvivorItem*>(AsItem<cSurvivorItem>(definition));
        const float accuracy = survivor != nullptr ? survivor->GetEffectiveGunAccuracy() : 0.0f;
        direction = Unit(FriendlyTargetPoint(*holder, muzzle, aimDirection) - holder->GetPosition());
        // A negative or missing accuracy becomes a ring of 0, which adds no stray.
        direction = RandomDirectionInRing(direction, accuracy > 0.0f ? accuracy : 0.0f, 0.0f);
        // Pellets are cast here, as nothing else traces them; the main shot's aim end is cast in
        // ProcessShotEvent instead.
        cast = pellet;
    } else if (zombieHolder != nullptr) {
        // Another zombie-system human: its target, turned by a ring of 0.056 to 0.2.
        const cZombieInfo* zombie = zombieHolder;
        direction = Unit(ZombieTargetPoint(*zombie, muzzle, aimDirection) - zombie->GetPosition());
        direction = RandomDirectionInRing(direction, ZOMBIE_HOLDER_RING_OUTER, ZOMBIE_HOLDER_RING_INNER);
        cast = pellet;
    } else {
        // Nobody aims the gun: no shot.
        mShotRay.mEnd = COORD3(0.0f, 0.0f, 0.0f);
        return;
    }
    // An uncast shot keeps this far end, while a cast one has it replaced by the cast's result.
    mShotRay.mEnd = muzzle + direction * SHOT_REACH;
    if (cast) mShotRay.mEnd = CastShotRay(scene, mShotRay, this);
}

// Chooses among camera aim, pellet spread, a pending target and a straight shot with spread. A
// pellet returns early, so this method does not move the aim end, which stays with the main shot.
void cGun::ComputePlayerShot(cWeaponManager& weapons, cPlayerActor& player, bool aimOnly, bool pellet, float range,
                             float pelletSpread) {
    const cDynamicProp* prop = GetOwner();
    const cFirearmItem* firearm = prop != nullptr && prop->mItemDef != nullptr ? prop->mItemDef->As<cFirearmItem>() : nullptr;
    const COORD3 muzzle = mShotRay.mStart;
    // Camera aiming is the range mode of a player at a controller.
    if (weapons.IsRangeMode() && player.mControllerIndex != -1) {
        if (pellet) {
            weapons.AimPelletShot(mShotRay, &player, range, pelletSpread, this);
            return;
        }
        weapons.AimCameraShot(&player, range, mShotRay, aimOnly, this);
    } else if (pellet) {
        weapons.AimPelletShot(mShotRay, &player, range, pelletSpread, this);
        return;
    } else if (COORD3 point; firearm != nullptr && firearm->mSupportsRapidFire && TakePendingTargetPosition(this, point)) {
        // Twice as far as the target, so that the shot reaches through it.
        mShotRay.mEnd = point + (point - muzzle);
        // A target 10 units from the muzzle puts the end at 20 before the cast, which then decides
        // how far the shot really gets.
        mShotRay.mEnd = weapons.CastShotRayWithLimb(&player, mShotRay, this);
    } else {
        // Fills the ray with the unspread shot, which the spread step after it takes as its input;
        // the two cannot be swapped.
        weapons.AimStraightShot(&player, muzzle, mAimDirection, range, mShotRay, this);
        weapons.AimSpreadShot(mShotRay, &player, range, this);
    }
    // Copied last, when the branch taken has settled the end.
    mShotRay.mAimEnd = mShotRay.mEnd;
}

// ---- Shots every machine fires ----

void cGun::ClearShotState() {
    // Puts requests, counts, ray ends and last shooter back to a full, unfired gun. The
    // holder-independent muzzle flag is not touched; Reset clears that one itself.
    mFireRequest = false;
    mNeedsReload = false;
    mShotCount = 0;
    mTotalAmmunition = mClipSize * CLIP_COUNT;
    // A fresh ray supplies the default values for the ends and the direction; the recorded hits
    // and targets are deliberately not among the fields copied.
    const tShotRay cleared;
    mShotRay.mStart = cleared.mStart;
    mShotRay.mEnd = cleared.mEnd;
    mShotRay.mAimEnd = cleared.mAimEnd;
    mShotRay.mDirection = cleared.mDirection;
    mLastShotTime = 0.0f;
    mLastShooter = tActorHandle();
}

void cGun::Reset() {
    ClearShotState();
    mOwnMuzzle = false;
    cPlayerWeapon::Reset();
}

// A new holder starts with a fresh gun; a dropped one keeps its count and its last shot until then.
void cGun::OnPickedUp(cGameActor* actor) {
    ClearShotState();
    cPlayerWeapon::OnPickedUp(actor);
}

// Ends the state in which ProcessShotEvent turns shots away, and restores the ammunition that
// FireBullet had set to 0.
void cGun::CompleteReload() {
    mNeedsReload = false;
    mShotCount = 0;
    mTotalAmmunition = mClipSize * CLIP_COUNT;
}

cGameActor* cGun::GetHoldingActor() const { return GetParentActor(); }

// Accepts a shot and leaves the firing to the next Update. It returns false, changing nothing,
// while an earlier request waits or a reload is due, so at most one shot is pending.
bool cGun::ProcessShotEvent(cGameActor* shooter, cZombieInfo* shooterZombie, const COORD3& start, const COORD3& end,
                            const COORD3& direction, float aimError) {
    if (mFireRequest || mNeedsReload) return false;
    cDynamicProp* prop = GetOwner();
    cScene* scene = prop != nullptr ? prop->mScene : nullptr;
    cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    if (ai != nullptr) ai->OnNotify134(shooter, reinterpret_cast<tAIWord>(prop));
    mFireRequest = true;
    mLastShooter = tActorHandle::Of(shooter);
    mLastShotTime = GetClockSeconds();
    // The shooter's own cast stays in the record: only its ends and direction come from the event.
    mShotRay.mStart = start;
    mShotRay.mEnd = mShotRay.mAimEnd = end;
    mShotRay.mDirection = direction;
    if (shooter != nullptr && IsHostileShotNPC(*shooter)) {
        // Every machine aims the hostile NPC's shot from what the event carries, not from its own state.
        cActorStatusInfo& status = shooter->GetStatusInfo();
        // Stored before PrepareShot, because ComputeShot reads a hostile holder's direction and
        // error from this status.
        status.mAimDirection = direction;
        status.mAimError = aimError;
        PrepareShot();
    } else if (shooterZombie != nullptr || (shooter != nullptr && shooter->IsSurvivorNPC()))
        mShotRay.mAimEnd = CastShotRay(scene, mShotRay, this);
    // Comes after the ray has been settled for this shooter.
    SpawnEventFlash();
    return true;
}

// Finds the shot's start in one of three ways: the launch node in the holder's hand, a point above
// the holder, or the prop's own muzzle pulled back along the aim. The direction is optional and
// follows the same choice.
void cGun::GetMuzzle(COORD3& position, COORD3* direction) const {
    cGameActor* holder = GetHoldingActor();
    cDynamicProp* prop = GetOwner();
    const bool node =
        prop != nullptr && prop->FindModelNode(LOCATORTYPE_PROJECTILE_LAUNCH_POSITION, cProp::ANY_NAME) != nullptr;
    COORD3 forward = Unit(mAimDirection);
    MATRIX44 hand;
    if (holder != nullptr && !mOwnMuzzle && node && prop->GetHolderBoneMatrix(hand)) {
        // Read from the hand, not from where the prop was last placed, so that this frame's pose counts.
        const MATRIX44 frame = HeldPropMatrix(*prop, hand);
        position = prop->GetNodeMatrix(LOCATORTYPE_PROJECTILE_LAUNCH_POSITION, cProp::ANY_NAME, &frame, true)
                       .GetTranslation();
        const COORD3 along = Unit(frame.TransformVector(COORD3(0.0f, 0.0f, 1.0f)));
        // A degenerate hand frame keeps the gun's stored aim direction.
        if (along.LengthSquared() > 0.0f) forward = along;
        if (!IsHostileShotNPC(*holder)) {
            // The shot starts on the holder's body line, so that nothing between body and hand stops it.
            const COORD3 offset = position - holder->GetPosition();
            // Only the horizontal distance counts: a muzzle 0.6 and 0.8 off the body in x and z
            // moves back by 1.0 along the shot.
            position = position - forward * std::sqrt(offset.x * offset.x + offset.z * offset.z);
        }
    } else if (holder != nullptr && (!node || !mOwnMuzzle)) {
        const float heading = holder->GetHeading();
        forward = COORD3(std::sin(heading), 0.0f, std::cos(heading));
        // No muzzle node (or no hand to hold it): five feet above the holder, along its facing.
        position = holder->GetPosition() + COORD3(0.0f, NO_MUZZLE_HEIGHT, 0.0f);
    } else {
        // Reached with nobody holding the gun, or when it uses its own muzzle; the start lies
        // slightly behind the muzzle.
        position = GetMuzzlePosition() - forward * UNHELD_MUZZLE_PULL_BACK;
    }
    if (direction != nullptr) *direction = forward;
}

// Refreshes start and direction before ComputeShot reads them, then computes the full main shot. A
// zero direction keeps the previous aim.
const tShotRay& cGun::PrepareShot() {
    COORD3 direction;
    GetMuzzle(mShotRay.mStart, &direction);
    if (direction.LengthSquared() > 0.0f) mAimDirection = direction;
    mShotRay.mDirection = mAimDirection;
    ComputeShot(false, false);
    return mShotRay;
}

// Takes the same steps as PrepareShot but asks for aim only, and does so for player holders alone;
// other holders get their ray when they shoot.
void cGun::UpdateAim() {
    cGameActor* holder = GetHoldingActor();
    if (holder == nullptr || !holder->IsPlayer()) return;
    COORD3 direction;
    GetMuzzle(mShotRay.mStart, &direction);
    if (direction.LengthSquared() > 0.0f) mAimDirection = direction;
    mShotRay.mDirection = mAimDirection;
    ComputeShot(true, false);
}

void cGun::FireBullet(bool extraPellet) {
    // A gun at the cap returns before the request is cleared or anything is counted.
    if (mShotCount >= MAX_SHOT_COUNT) return;
    cDynamicProp* prop = GetOwner();
    if (prop == nullptr) return;
    const cFirearmItem* firearm = prop->mItemDef != nullptr ? prop->mItemDef->As<cFirearmItem>() : nullptr;
    cScene* scene = prop->mScene;
    cGameActor* holder = GetHoldingActor();
    cZombieInfo* zombieHolder = holder == nullptr ? GunZombieHolder(*this) : nullptr;
    cEnvironmentManager* environment = prop->GetEnvironment();
    const float damage = firearm != nullptr ? firearm->mBaseBulletDamage : 0.0f;
    // No free bullet fires nothing, yet the shot is still counted and still kicks.
    if (cBullet* bullet = environment != nullptr ? environment->AllocateBullet() : nullptr) {
        // A bullet needs somebody to answer for it: an actor, a mercenary body or, for a gunship,
        // the last recorded shooter. With none of these it is not started.
        bool started = true;
        if (holder != nullptr || (zombieHolder != nullptr && zombieHolder->IsBodyType23To26()))
            bullet->Start(scene, prop, holder, zombieHolder, mShotRay, damage);
        else if (firearm != nullptr && firearm->mIsGunship)
            bullet->Start(scene, prop, mLastShooter.Get(), nullptr, mShotRay, damage);
        else
            started = false;
        static bool said = false;
        if (started && !said) {
            said = true;
            dbLog("[WEAPONS] Gun shot: a bullet started with %d hits, flying %.3f s\n", bullet->GetResultCount(),
                  bullet->GetFlightTime());
        }
    }
    // Extra pellets belong to the same shot, so the flash and the fly-by happen once.
    if (!extraPellet) {
        PlayFlyBy();
        SpawnShotFlash();
    }
    mFireRequest = false;
    // Survivor NPCs are not counted, so their guns do not run into a reload. Each pellet of other
    // holders counts, matching a clip measured in pellets.
    if (holder == nullptr || !holder->IsSurvivorNPC()) ++mShotCount;
    // With a clip of 12 and 2 pellets per shot, the sixth shot gets here. A gun that needs no
    // reload starts over at 0 and goes on firing.
    if (mShotCount >= mClipSize) {
        if (mRequiresReload)
            mNeedsReload = true;
        else
            mShotCount = 0;
    }
    // Follows from the shot count: 4 shots out of a clip of 12 leave 8 * CLIP_COUNT, and a gun
    // waiting for its reload shows 0.
    mTotalAmmunition = mNeedsReload ? 0 : (mClipSize - mShotCount) * CLIP_COUNT;
    cPlayerActor* player = holder != nullptr ? holder->AsPlayerActor() : nullptr;
    cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    auto* weapons = ai != nullptr ? static_cast<cWeaponManager*>(ai->GetMember(AI_MEMBER_WEAPON_MANAGER)) : nullptr;
    // Reported for extra pellets too, and only for a player at a controller.
    if (player != nullptr && player->mControllerIndex != -1 && weapons != nullptr) weapons->GetAim().NoteShot();
}

void cGun::Update(float seconds) {
    cPlayerWeapon::Update(seconds);
    UpdateRicochetBank();
    cGameActor* holder = GetHoldingActor();
    // A pending shot takes precedence over aiming. Updating the aim in the same pass would
    // overwrite the ray that the shot is about to use.
    if (mFireRequest) {
        if (cDynamicProp* prop = GetOwner()) PlayShotAudio(*prop);
        // Fires along the ray recorded when the shot was accepted, without computing it again.
        FireBullet(false);
        if (mPelletsPerShot > 1) {
            // A friendly NPC's pellets spread alike on every machine.
            if (holder != nullptr && holder->IsSurvivorNPC()) SeedRand(0, static_cast<uint32_t>(holder->mIndex));
            // Starts at 1 because the main bullet is already out. Each further pellet needs a new
            // ray, computed just before it is fired.
            for (int32_t pellet = 1; pellet < mPelletsPerShot; ++pellet) {
                ComputeShot(false, true);
                FireBullet(true);
            }
        }
        // Runs once per shot, after the last pellet.
        AfterShot();
    } else if (holder != nullptr && holder->IsPlayer()) {
        UpdateAim();
    }
    // The reload completes when the holder's animation reaches its event; a gun with no holder
    // stays empty.
    if (mNeedsReload && holder != nullptr && holder->HasActiveAnimEvent(RELOAD_DONE_EVENT)) CompleteReload();
    if (!mOwnMuzzle) FollowHolder();
}

// Removes an object from the recorded hits by moving the last hit into its place. With A, B and C
// recorded, forgetting A leaves C, B and an empty slot, so the entries stay packed but not in
// order.
void cGun::ForgetShotTarget(int32_t kind, const void* object) {
    // A null would match entries that record no object.
    if (object == nullptr) return;
    for (int32_t i = 0; i < MAX_BULLET_PUNCH_THROUGH; ++i) {
        const tShotTarget& target = mShotRay.mTargets[i];
        if (target.mKind != kind || target.mObject != object) continue;
        int32_t last = -1;
        // Searches backwards for the last filled slot behind this one; -1 means this was itself
        // the last.
        for (int32_t j = MAX_BULLET_PUNCH_THROUGH - 1; j > i && last < 0; --j)
            if (mShotRay.mTargets[j].mKind != SHOT_HIT_NOTHING) last = j;
        if (last >= 0) {
            // Hit, target and hit point are parallel arrays, so they move together or an entry
            // would mix two hits.
            mShotRay.mHits[i] = mShotRay.mHits[last];
            mShotRay.mTargets[i] = mShotRay.mTargets[last];
            mShotRay.mHitPoints[i] = mShotRay.mHitPoints[last];
        }
        // Clears the slot the hit was moved from or, if nothing moved, the matching slot itself.
        const int32_t cleared = last >= 0 ? last : i;
        mShotRay.mHits[cleared] = tShotHit();
        mShotRay.mTargets[cleared] = tShotTarget();
        mShotRay.mHitPoints[cleared] = COORD3(0.0f, 0.0f, 0.0f);
        // The moved hit may itself be the removed object's.
        if (last >= 0) --i;
    }
}

void cGun::OnPropRemoved(cDynamicProp* removed) {
    // Converted to the prop base before the comparison by address, because a base and its derived
    // object need not share the same address.
    ForgetShotTarget(SHOT_HIT_PROP, static_cast<const cProp*>(removed));
    cPlayerWeapon::OnPropRemoved(removed);
}
