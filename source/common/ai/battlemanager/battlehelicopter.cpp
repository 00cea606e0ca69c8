/*
 * Runs a boss fight in which the gunner's health follows a helicopter prop and contact with the
 * scenery hurts players. Registration finds the gunner and four named props and builds the cable;
 * readying hands cable, gun, gunner and crane to the helicopter object. Each frame seats the
 * gunner, copies health on the host, moves the cable and only then tests the players against the
 * scenery. Contact hits and the final kill go through ProcessOwnHit, which shares the hit and its
 * damage with OnHit. The cable is owned here and lent out as a plain pointer, so DestroyCable cuts
 * the link before freeing it.
 */
#include "source/common/ai/battlemanager/battlehelicopter.h"

#include <algorithm>
#include <cmath>

#include "library/physicslib/common/particlechainobject.h"
#include "library/physicslib/common/physicsproxyobject.h"
#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/hash.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/broadcastmanager.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/helicopter.h"
#include "source/common/ai/environmentmanager/propcontrolword.h"
#include "source/common/ai/hitinfo.h"
#include "source/common/ai/npcai/bossstates/npcaibossstateinfo.h"
#include "source/common/ai/npcai/bosstuning.h"
#include "source/common/assets/gameactors/actorstatusinfo/npcstatusinfo.h"
#include "source/common/ai/physics/worldphysics.h"
#include "source/common/assets/assetmanager.h"
#include "source/common/assets/gameactors/actorstatusinfo/actorstatusinfo.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/audio/audiomanager.h"
#include "source/common/camera/cameradirector.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/scene.h"
#include "source/common/online/onlinesession.h"

// Indexed by the WEAPON_ constants, so the order must follow them: 0 helicopter, 1 minigun, 2
// crane arm, 3 crane swivel.
const char* const cBattleHelicopter::WEAPON_NAMES[NUM_HELICOPTER_WEAPONS] = {"GetawayHelicopter", "HelicopterMiniGun",
                                                                             "crane_arm", "crane_swivel"};

namespace {

const char* const BOSS_NAME = "boss_helicopter";
// Looked up only for the log line in SetCraneAlarm; the winch is not one of the registered
// weapons.
const char* const WINCH_NAME = "HelicopterBattleWinch";
// Selects the state block that SetCraneAlarm casts to cNPCAIHelicopterStateData without a check,
// so it has to stay the kind that owns that block.
constexpr int32_t HELICOPTER_BOSS_KIND = 2;
const COORD3 UP_AXIS(0.0f, 1.0f, 0.0f);
// The swivel's attach offset once the crane is placed with the helicopter.
constexpr float SWIVEL_ATTACH_YAW = 2.73f;
// A quarter turn in radians, about 90 degrees; the yaw above is in radians too, about 156 degrees.
constexpr float SWIVEL_ATTACH_ROLL = 1.5707f;
// The crane's collision is off while the player plays this state with this event.
constexpr int32_t CRANE_EXEMPT_ANIM_STATE = 123;
constexpr uint32_t CRANE_EXEMPT_ANIM_EVENT = 0xDB77FE17u;
constexpr float KNOCKBACK_DISTANCE = 6.0f;
constexpr float KNOCKBACK_AIR_TIME = 0.75f;
// Serves twice in LinkHealth: as the health the gunner is set to and as the damage of the hit that
// follows, so that 1 - 1 leaves 0.
constexpr float KILL_HEALTH = 1.0f;

cAIManager* AIOf(const cScene* scene) { return scene != nullptr ? scene->GetAIManager() : nullptr; }

// A missing scene, AI manager or environment manager gives null just like an unknown name, so
// callers can simply ask again later.
cDynamicProp* FindNamedProp(const cScene* scene, const char* name) {
    cAIManager* ai = AIOf(scene);
    cEnvironmentManager* environment = ai != nullptr ? ai->GetEnvironmentManager() : nullptr;
    return environment != nullptr ? environment->FindPropByName(HashName(name)) : nullptr;
}

// Asked before a contact hit is dealt and again in OnHit, so a victim in either animation-state
// set is spared both the scenery and the gunner's own hits.
bool IsStrikable(const cGameActor* actor) {
    if (actor == nullptr) return false;
    const cActorStatusInfo& status = actor->GetStatusInfo();
    return !status.IsInAnimStateSet156() && !status.IsInAnimStateSet21(cActorStatusInfo::NO_ANIM_STATE);
}

// The player's proxy and the physics object overlap: their bounding boxes share a point.
bool ProxyOverlaps(const cGameActor& player, const cPhysicsObject* object) {
    // Null is accepted for the object because SubShape and an arm without a physics object both
    // hand it over; it counts as no contact.
    if (player.mProxy == nullptr || object == nullptr) return false;
    // Each box holds its minimum corner in elements 0 to 2 and its maximum corner in 3 to 5.
    float a[6], b[6];
    player.mProxy->GetAabb(a, 0.0f);
    object->GetAabb(b, 0.0f);
    // A box of no extent is an object without a body in the world.
    if (a[0] == a[3] && a[1] == a[4] && a[2] == a[5]) return false;
    // All three extents must be zero for a box to be dropped; one that is flat along a single axis
    // still takes part.
    if (b[0] == b[3] && b[1] == b[4] && b[2] == b[5]) return false;
    // The boxes are apart if they are apart on one axis. The comparison is strict, so touching
    // counts: with x ranges 0 to 1 and 1 to 3, neither 0 > 3 nor 1 > 1 holds and x does not
    // separate them.
    for (int32_t k = 0; k < 3; ++k)
        if (a[k] > b[k + 3] || b[k] > a[k + 3]) return false;
    return true;
}

// The bounds check covers props with fewer sub-shapes than the caller expects; the entry returned
// may itself be null.
const cPhysicsObject* SubShape(const cDynamicProp* prop, int32_t index) {
    if (prop == nullptr || prop->mPhysicsObjects == nullptr || index < 0 || index >= prop->mNumPhysicsObjects)
        return nullptr;
    return prop->mPhysicsObjects[index];
}

// A world ray along the segment meets the player's proxy.
bool SegmentStrikesProxy(const COORD3& from, const COORD3& to, const cGameActor& player) {
    if (player.mProxy == nullptr) return false;
    constexpr int32_t MAX_HITS = 8;
    cRayCastHit hits[MAX_HITS];
    const int32_t count = WorldRayCastAll(nullptr, from, to, hits, MAX_HITS);
    // Bounded by both the count and the array, so a count above 8 cannot read past the buffer. The
    // order of the hits does not matter, since the player may stand behind something else on the
    // segment.
    for (int32_t i = 0; i < count && i < MAX_HITS; ++i)
        if (hits[i].mObject == player.mProxy) return true;
    return false;
}

}  // namespace

cBattleHelicopter::cBattleHelicopter(const tBattleRecord& record) : cBattleInterface(record) {}

// The props may be gone before the battles are: the helicopter's link is left to go with it.
cBattleHelicopter::~cBattleHelicopter() = default;

void cBattleHelicopter::ResetBattle() {
    // Leaves mCable null, which is what makes the next RegisterBosses build a new cable.
    DestroyCable();
    mLightKind = LIGHT_NONE;
    mLightId = -1;
    mWinchState = 0;
    // Rearms the one-time kill in LinkHealth; if it stayed set, a battle played again could not
    // bring the gunner down with the helicopter.
    mKillSent = false;
    mCableLogged = false;
    mHelpTimer = tIntervalTimer();
}

void cBattleHelicopter::GetBattleCameraSettings(tBattleCameraParams* settings) {
    if (settings == nullptr) return;
    settings->mFixed = true;
    settings->mFixedEye = gHelicopterBossTuning.mCameraPosition;
    settings->mFixedTarget = gHelicopterBossTuning.mCameraTarget;
}

// Null when the prop is not registered, has no extension, or has one of another sort.
// CheckRegistration asks only for the prop, so a running battle can still get null here and
// callers have to test for it.
cHelicopter* cBattleHelicopter::GetHelicopterVehicle() const {
    cDynamicProp* prop = GetWeapon(WEAPON_HELICOPTER);
    cDynamicPropExtension* extension = prop != nullptr ? prop->GetExtension() : nullptr;
    return extension != nullptr ? extension->AsHelicopter() : nullptr;
}

// ---- Registration ----

void cBattleHelicopter::RegisterBosses() {
    // Guarded because registration runs repeatedly until everything is found; the cable needs no
    // prop and is made on the first pass.
    if (mCable == nullptr) BuildCable();
    RegisterBoss(BOSS_NAME, BOSS_SLOT);
    // Held by the battle but left in sight: helicopter, gun and crane are the scenery of the fight.
    for (int32_t index : {WEAPON_HELICOPTER, WEAPON_MINIGUN, WEAPON_CRANE_SWIVEL, WEAPON_CRANE_ARM}) {
        // A prop already held is skipped, so OnWeaponRegistered runs once for it and later passes
        // look only for what is still absent.
        if (GetWeapon(index) != nullptr) continue;
        cDynamicProp* prop = FindNamedProp(GetScene(), WEAPON_NAMES[index]);
        if (prop == nullptr) continue;
        // Kept as a handle rather than a pointer and resolved through GetWeapon at each use, which
        // is why callers check the result every time.
        mWeapons[index] = tPropHandle::Of(prop);
        OnWeaponRegistered(prop, index);
        dbLog("[BATTLE] Battle %d weapon %d registered: %s%s\n", mIndex, index, WEAPON_NAMES[index],
              index == WEAPON_HELICOPTER && GetHelicopterVehicle() == nullptr ? " (no helicopter in it)" : "");
    }
}

// The battle counts as registered only with the gunner in his slot, a boss kind known for him and
// all four props resolving at this moment.
bool cBattleHelicopter::CheckRegistration() {
    if (!mBosses[BOSS_SLOT].mUsed || mBosses[BOSS_SLOT].mBossKind == tBattleBossSlot::KIND_NONE) return false;
    for (int32_t i = 0; i < NUM_HELICOPTER_WEAPONS; ++i)
        if (GetWeapon(i) == nullptr) return false;
    return true;
}

void cBattleHelicopter::BuildCable() {
    const tHelicopterBossTuning& tuning = gHelicopterBossTuning;
    // At least one segment, so that the division for the step below cannot be by zero.
    const int32_t segments = std::max(1, tuning.mCableSegments);
    const float length = tuning.mCableLength;
    mCable = std::make_unique<cBattleRope>(length, segments);
    cParticleChainObject& chain = mCable->GetChain();
    // The chain keeps no stiffness of its own: its sticks hold their lengths in every relaxation pass.
    const COORD3 top = LocalToWorld(tuning.mWinchPosition) + UP_AXIS * length;
    const float step = length / static_cast<float>(segments);
    for (int32_t i = 0; i < chain.GetNumParticles(); ++i)
        chain.SetParticlePosition(i, top - UP_AXIS * (step * static_cast<float>(i)));
    // The two end points are held: StepCable places them by hand each frame and the simulation
    // moves only those between. GetCableLowestPoint relies on these pins to leave the ends out.
    chain.Pin(0);
    chain.Pin(chain.GetNumParticles() - 1);
    chain.mProjectParticle = &cBattleHelicopter::ConstrainCablePointCallback;
    // The chain keeps a plain pointer to this battle. That holds because the battle owns the chain
    // through mCable and so outlives it.
    chain.mProjectParticleData = this;
    dbLog("[BATTLE] Battle %d cable made: %d points over %.2f\n", mIndex, chain.GetNumParticles(), length);
}

void cBattleHelicopter::DestroyCable() {
    // The link is cleared only if it still points at this battle's cable, so a cable set by
    // someone else is left in place. It has to happen before the reset, or the helicopter would
    // keep a pointer to freed memory.
    if (cHelicopter* vehicle = GetHelicopterVehicle(); vehicle != nullptr && vehicle->GetCableLink() == mCable.get())
        vehicle->SetCableLink(nullptr);
    mCable.reset();
}

void cBattleHelicopter::OnBossRegistered(cGameActor* actor, int32_t slot) {
    if (actor == nullptr || slot != BOSS_SLOT) return;
    // The actor and the slot's own record get the same starting value. Once the battle updates,
    // LinkHealth replaces the actor's health with the helicopter's.
    actor->GetStatusInfo().SetHealth(BOSS_HEALTH);
    mBosses[slot].mHealth = BOSS_HEALTH;
}

// Clears first and sets second, so a bit in both masks ends up set. At ready, 0x0F loses bit 3 to
// the mask 0x7E8 and gains 0x10, giving 0x17; at the end 0x17 loses 0x10 and gains 0x8, giving
// 0x0F.
void cBattleHelicopter::SetControlWord(uint32_t clear, uint32_t set) {
    cDynamicProp* helicopter = GetWeapon(WEAPON_HELICOPTER);
    if (helicopter == nullptr || helicopter->mControl == nullptr) return;
    uint32_t& word = *helicopter->mControl;
    word = (word & ~clear) | set;
    // Runs on the finished word, so it has to come after the masks are applied.
    RecomputeDominantPlayer(word);
}

void cBattleHelicopter::OnReadyHost() { SetControlWord(CONTROL_CLEARED_AT_READY, CONTROL_SET_AT_READY); }

void cBattleHelicopter::OnStart() {
    cAssetManager* assets = cAssetManager::Instance();
    // The bank is only reported here, not loaded; the battle goes on either way.
    if (assets != nullptr && mAnimBank[0] != '\0')
        dbLog("[BATTLE] Battle %d bank %s %s\n", mIndex, mAnimBank,
              assets->IsPathBankLoaded(mAnimBank) ? "loaded" : "not loaded");
    mHelpTimer.Restart(gHelicopterBossTuning.mHelpInitialDelay);
    mLightKind = LIGHT_NONE;
    mLightId = -1;
}

void cBattleHelicopter::OnReady() {
    const tHelicopterBossTuning& tuning = gHelicopterBossTuning;
    cDynamicProp* arm = GetWeapon(WEAPON_CRANE_ARM);
    cDynamicProp* swivel = GetWeapon(WEAPON_CRANE_SWIVEL);
    if (cHelicopter* vehicle = GetHelicopterVehicle()) {
        // The only place that links the cable to the helicopter, so a cable built after this point
        // is not seen by the helicopter until the next readying.
        vehicle->SetCableLink(mCable.get());
        // The helicopter logic gives the gun its target every frame; the battle seats the gunner at it.
        vehicle->SetGun(GetWeapon(WEAPON_MINIGUN));
        vehicle->SetGunner(GetBossActor(BOSS_SLOT));
        // Passes on the crane setting the helicopter already has; PlaceHelicopter may change it
        // later.
        vehicle->SetCompanions(arm, swivel, vehicle->mWithCrane);
    }
    mHelpTimer.Restart(tuning.mHelpInitialDelay);
    for (cDynamicProp* part : {arm, swivel})
        if (part != nullptr && part->mTransform != nullptr) part->mTransform->mFlag |= 0x1u;
    // The alarm starts off and the winch idle, on every machine alike.
    if (cBroadcastManager* broadcasts = BattleBroadcasts(GetScene())) {
        // Sent as an event rather than by calling SetCraneAlarm, and kept local because each
        // machine sends its own.
        cBossBattleActionBroadcastEvent off;
        off.mAction = 6;
        off.mBattleType = mIndex;
        off.mRoutingMode = BROADCAST_LOCAL_ONLY;
        broadcasts->Broadcast(off, __FILE__, __LINE__);
    }
    mCableLogged = false;
}

void cBattleHelicopter::OnEnd() {
    // Takes back the bit set at ready and leaves the end mark in its place. OnSuspend frees the
    // light and the cable in the same way but does not touch the control word.
    SetControlWord(CONTROL_SET_AT_READY, CONTROL_SET_AT_END);
    DropLight();
    DestroyCable();
}

void cBattleHelicopter::OnSuspend() {
    DropLight();
    DestroyCable();
}

void cBattleHelicopter::DropLight() {
    // The light belongs to the level: it goes with the battle, so that a later battle finds none.
    if (mLightId >= 0)
        if (cAIManager* ai = AIOf(GetScene())) ai->RemoveLight(mLightId);
    // Forgotten even if there was no AI manager to remove it, so calling this twice is harmless
    // and a stale id is not used again.
    mLightId = -1;
    mLightKind = LIGHT_NONE;
}

// ---- The frame ----

void cBattleHelicopter::UpdateBattle(float dt) {
    cDynamicProp* helicopter = GetWeapon(WEAPON_HELICOPTER);
    cHelicopter* vehicle = GetHelicopterVehicle();
    if (helicopter != nullptr && vehicle != nullptr) {
        // Gunner and cable are placed on every machine from the helicopter's current transform;
        // health and player collisions are decided by the host alone or offline.
        SeatGunner(*helicopter);
        if (IsHostOrOffline()) LinkHealth(*vehicle);
        StepCable(*helicopter, dt);
    }
    // Comes after StepCable so that the players are tested against the cable where it hangs in
    // this frame, not where it was in the last one.
    if (IsHostOrOffline()) CollidePlayers();
    StepHelp(dt);
}

void cBattleHelicopter::SeatGunner(const cDynamicProp& helicopter) {
    cGameActor* gunner = GetBossActor(BOSS_SLOT);
    if (gunner == nullptr || helicopter.mTransform == nullptr) return;
    // The gunner's actor can change after OnReady; the helicopter is told only when it holds a
    // different one.
    if (cHelicopter* vehicle = GetHelicopterVehicle(); vehicle != nullptr && vehicle->GetGunner() != gunner)
        vehicle->SetGunner(gunner);
    const tHelicopterBossTuning& tuning = gHelicopterBossTuning;
    const QUAT& rotation = helicopter.mTransform->mRotation;
    const COORD3 forward = rotation.RotateVector(COORD3(0.0f, 0.0f, 1.0f));
    // The angle about the up axis, measured from +z towards +x: a forward of (0, 0, 1) gives 0 and
    // (1, 0, 0) gives about 1.57. The seat offset uses the full rotation, so it tilts with the
    // helicopter while the gunner himself only turns.
    const float heading = std::atan2(forward.x, forward.z);
    gunner->SetAnimFrame(helicopter.mTransform->mPosition + rotation.RotateVector(tuning.mGunnerOffset),
                         heading + tuning.mGunnerAngle);
}

void cBattleHelicopter::LinkHealth(const cHelicopter& vehicle) {
    cGameActor* gunner = GetBossActor(BOSS_SLOT);
    cBroadcastManager* broadcasts = BattleBroadcasts(GetScene());
    if (gunner == nullptr || broadcasts == nullptr) return;
    const float health = vehicle.GetHealth();
    const bool killed = !gunner->GetStatusInfo().IsAlive();
    // While the helicopter has health, or once the gunner is dead, this only mirrors the value.
    // The kill below needs both a helicopter at 0 or less and a gunner still alive.
    if (health > 0.0f || killed) {
        // Nothing is broadcast while the two agree, so an undamaged helicopter causes no traffic
        // each frame.
        if (health == gunner->GetStatusInfo().GetHealth()) return;
        cPlayerHealthChangeBroadcastEvent change;
        change.Set(gunner, health);
        broadcasts->Broadcast(change, __FILE__, __LINE__);
        return;
    }
    // The helicopter is down: its gunner falls with it, credited to whoever brought it down.
    if (mKillSent) return;
    // Set before the hit is processed, so that later frames, which may still find the gunner
    // alive, do not send a second kill.
    mKillSent = true;
    cPlayerHealthChangeBroadcastEvent change;
    // The gunner is brought to 1 health first so that a hit of 1 is enough. The hit, unlike a
    // plain change to 0, carries an attacker to credit.
    change.Set(gunner, KILL_HEALTH);
    broadcasts->Broadcast(change, __FILE__, __LINE__);
    const cScene* scene = GetScene();
    cGameActor* killer = vehicle.GetKiller();
    // Without a recorded killer the credit goes to player 0, who may be absent as well; the
    // attacker is then null.
    if (killer == nullptr && scene != nullptr) killer = scene->GetPlayer(0);
    tHitInfo hit;
    hit.mAttacker = killer;
    hit.mVictim = gunner;
    // OnHit turns this type into a stagger and can zero its damage, but only when the gunner is
    // the attacker. Here he is the victim and the killer attacks, so the type stays.
    hit.mAttackType = tHitInfo::HIT_TYPE_GRAPPLE;
    hit.mDamage = KILL_HEALTH;
    hit.mForceDamage = true;
    hit.mContactPoint = gunner->GetPosition();
    ProcessOwnHit(hit);
    dbLog("[BATTLE] Battle %d helicopter down: the gunner's hit from %s\n", mIndex,
          killer != nullptr && killer->IsPlayer() ? "a player" : "nobody");
}

COORD3 cBattleHelicopter::CableAnchor() const {
    const tHelicopterBossTuning& tuning = gHelicopterBossTuning;
    const cDynamicProp* arm = GetWeapon(WEAPON_CRANE_ARM);
    // Without the arm the cable ends at the winch position, given in the battle's frame; with it,
    // the end follows the arm's transform in the world.
    if (arm == nullptr || arm->mTransform == nullptr) return LocalToWorld(tuning.mWinchPosition);
    const QUAT turn =
        QUAT::Multiply(arm->mTransform->mRotation, QUAT::FromAxisAngle(UP_AXIS, tuning.mCraneRotOffset, false));
    return arm->mTransform->mPosition + turn.RotateVector(tuning.mCraneHookLocator);
}

void cBattleHelicopter::StepCable(const cDynamicProp& helicopter, float dt) {
    if (mCable == nullptr || helicopter.mTransform == nullptr) return;
    const tHelicopterBossTuning& tuning = gHelicopterBossTuning;
    cParticleChainObject& chain = mCable->GetChain();
    const int32_t last = chain.GetNumParticles() - 1;
    // Two points are the least a cable can have; with fewer, both ends would be the same particle.
    if (last < 1) return;
    // Both ends are moved before the update, so the points between settle against this frame's
    // hook and anchor.
    chain.SetParticlePosition(
        0, helicopter.mTransform->mPosition + helicopter.mTransform->mRotation.RotateVector(tuning.mHeliHookLocator));
    chain.SetParticlePosition(last, CableAnchor());
    mCable->Update(tuning.mCableDamping * dt);
    COORD3 hook, lowest;
    chain.GetParticlePosition(hook, 0);
    // Waits for a step with time in it and for at least one hanging point, so the single log line
    // shows a cable that has really moved.
    if (!mCableLogged && dt > 0.0f && GetCableLowestPoint(&lowest)) {
        mCableLogged = true;
        dbLog("[BATTLE] Battle %d cable hangs from %.2f, %.2f, %.2f: %d points, lowest at %.2f, %.2f, %.2f\n", mIndex,
              hook.x, hook.y, hook.z, chain.GetNumParticles(), lowest.x, lowest.y, lowest.z);
    }
}

// Works in the battle's frame, where the roof spans 0 to mLevelLength in x and 0 to mLevelWidth in
// z with its surface at y = 0. The pad is the raised corner at the far end of both axes.
COORD3 cBattleHelicopter::ConstrainCablePoint(const COORD3& point, const COORD3& previous) const {
    const tHelicopterBossTuning& tuning = gHelicopterBossTuning;
    COORD3 local = WorldToLocal(point);
    const COORD3 old = WorldToLocal(previous);
    const float length = tuning.mLevelLength;
    const float width = tuning.mLevelWidth;
    // Points on or beyond the roof's edge are returned unchanged, so the cable may hang below roof
    // level beside the building. Written as a negation, the test also lets a point that is not a
    // number through untouched. Passing it means length and width are above zero, as the clamps
    // below need.
    if (!(local.x > 0.0f && local.x < length && local.z > 0.0f && local.z < width)) return point;
    const float padHeight = tuning.mPadHeight;
    if (local.y < padHeight) {
        // A point through the roof slides no further: it keeps where it was across the roof.
        local.x = std::clamp(old.x, 0.0f, length);
        local.z = std::clamp(old.z, 0.0f, width);
        // The corner is judged by the old x and z just restored. Take a 20 by 20 roof with a pad 5
        // wide and 1 high: a point at y 0.4 that was at x 17, z 18 is lifted to 1, while one that
        // was at x 10 stays at 0.4.
        if (local.x > length - tuning.mPadWidth && local.z > width - tuning.mPadWidth) local.y = padHeight;
    }
    // The floor for the rest of the roof: a point at -0.3 is raised to 0.
    if (local.y < 0.0f) local.y = 0.0f;
    return LocalToWorld(local);
}

COORD3* cBattleHelicopter::ConstrainCablePointCallback(COORD3* out, void* battle, const COORD3& point,
                                                       const COORD3& previous) {
    if (out == nullptr) return nullptr;
    *out =
        battle != nullptr ? static_cast<const cBattleHelicopter*>(battle)->ConstrainCablePoint(point, previous) : point;
    return out;
}

// Pinned points are skipped because their height says nothing about the slack. With every point
// pinned the result is false and out is left as it was.
bool cBattleHelicopter::GetCableLowestPoint(COORD3* out) const {
    if (mCable == nullptr || out == nullptr) return false;
    cParticleChainObject& chain = mCable->GetChain();
    bool found = false;
    for (int32_t i = 0; i < chain.GetNumParticles(); ++i) {
        if (chain.IsPinned(i)) continue;
        COORD3 point;
        chain.GetParticlePosition(point, i);
        if (!found || point.y < out->y) *out = point;
        found = true;
    }
    return found;
}

void cBattleHelicopter::StepHelp(float dt) {
    mHelpTimer.Advance(dt);
    if (!mHelpTimer.Expired()) return;
    const float repeat = gHelicopterBossTuning.mHelpRepeateRate;
    // Restarted before the manager is looked for, so a missing manager costs one message instead
    // of a new attempt every frame.
    mHelpTimer.Restart(repeat);
    cBroadcastManager* broadcasts = BattleBroadcasts(GetScene());
    if (broadcasts == nullptr) return;
    // Every machine keeps its own timer: each shows the message to its own players.
    cTickerBroadcastEvent ticker;
    ticker.Set(HELP_STRING, repeat);
    ticker.mRoutingMode = BROADCAST_LOCAL_ONLY;
    broadcasts->Broadcast(ticker, __FILE__, __LINE__);
}

void cBattleHelicopter::PostUpdateBattle(float) {
    if (mCable != nullptr) mCable->Draw(true);
    // The minigun is drawn with the props; the host adds the gunner's debug display.
    if (IsHostOrOffline()) DrawBossDebugDisplay(GetScene(), GetBossActor(BOSS_SLOT), BOSS_KIND);
}

// ---- The players' collisions ----

int32_t cBattleHelicopter::FindPlayerCollision(cGameActor* player) const {
    const tHelicopterBossTuning& tuning = gHelicopterBossTuning;
    if (player == nullptr) return STRUCK_NONE;
    // Both the state and the event are required, and the exemption covers the crane alone; the
    // helicopter and the cable can still strike.
    const bool craneExempt = player->GetStatusInfo().GetCurrentAnimState() == CRANE_EXEMPT_ANIM_STATE &&
                             ShowsAnimEventOnAnyController(player, CRANE_EXEMPT_ANIM_EVENT);
    const cDynamicProp* arm = GetWeapon(WEAPON_CRANE_ARM);
    if (tuning.mCraneColl && !craneExempt && arm != nullptr && ProxyOverlaps(*player, arm->mPhysicsObject))
        return STRUCK_CRANE;
    if (tuning.mHeliColl) {
        const cDynamicProp* helicopter = GetWeapon(WEAPON_HELICOPTER);
        // Only sub-shapes 1 and 2 are tested, not the helicopter's whole body, so other parts of
        // it can be touched without a hit.
        if (ProxyOverlaps(*player, SubShape(helicopter, 1)) || ProxyOverlaps(*player, SubShape(helicopter, 2)))
            return STRUCK_HELICOPTER;
    }
    if (tuning.mRopeColl && mCable != nullptr) {
        cParticleChainObject& chain = mCable->GetChain();
        // Each pair of neighbouring points is one ray: 6 points give 5 segments. Stopping at i + 1
        // keeps the pair inside the chain.
        for (int32_t i = 0; i + 1 < chain.GetNumParticles(); ++i) {
            COORD3 from, to;
            chain.GetParticlePosition(from, i);
            chain.GetParticlePosition(to, i + 1);
            if (SegmentStrikesProxy(from, to, *player)) return STRUCK_CABLE;
        }
    }
    return STRUCK_NONE;
}

bool cBattleHelicopter::CollidePlayer(cGameActor* player, int32_t struck) {
    // These refusals come before the effects are stopped and the player is turned, so a refused
    // hit changes nothing.
    if (struck == STRUCK_NONE || !IsStrikable(player)) return false;
    cAIManager* ai = AIOf(GetScene());
    if (ai == nullptr) return false;
    float damage = CABLE_HIT_DAMAGE;
    int32_t type = tHitInfo::HIT_TYPE_HELD;
    if (struck == STRUCK_CRANE) {
        damage = CRANE_HIT_DAMAGE;
        type = tHitInfo::HIT_TYPE_NO_MELEE;
    } else if (struck == STRUCK_HELICOPTER) {
        damage = HELICOPTER_HIT_DAMAGE;
        // This type makes OnHit add the throw distance and air time; the crane's and the cable's
        // types pass through it without such changes.
        type = tHitInfo::HIT_TYPE_KNOCKBACK;
    }
    if (cHelicopter* vehicle = GetHelicopterVehicle()) vehicle->StopEffects();
    // The winch stands where the cable's end is drawn: in the battle's frame.
    const COORD3 winch = LocalToWorld(gHelicopterBossTuning.mWinchPosition);
    const COORD3 at = player->GetPosition();
    // The player is turned in place to face the winch, and the same angle becomes the hit
    // direction. From (0, 0, 0) a winch at (3, 0, 3) gives a heading of about 0.79, an eighth of a
    // turn.
    const float heading = std::atan2(winch.x - at.x, winch.z - at.z);
    player->SetAnimFrame(at, heading);
    tHitInfo hit;
    hit.mAttacker = GetBossActor(BOSS_SLOT);
    hit.mVictim = player;
    hit.mSource = GetWeapon(WEAPON_HELICOPTER);
    hit.mDamage = damage;
    hit.mAttackType = type;
    hit.mCausesReaction = true;
    hit.mHitDirection = heading;
    hit.mContactPoint = at;
    ProcessOwnHit(hit);
    dbLog("[BATTLE] Battle %d player %d struck by the %s: %.0f, type %d\n", mIndex, player->GetPlayerIndex(),
          struck == STRUCK_CRANE        ? "crane"
          : struck == STRUCK_HELICOPTER ? "helicopter"
                                        : "cable",
          damage, type);
    return true;
}

void cBattleHelicopter::CollidePlayers() {
    cScene* scene = GetScene();
    if (scene == nullptr) return;
    for (int32_t i = 0; i < NUM_PLAYER_STARTS; ++i) {
        cGameActor* player = scene->GetPlayer(i);
        // No timer separates one contact from the next: a player who stays in touch is hit again
        // next frame unless this test turns him down, so it is what spaces the hits.
        if (player == nullptr || !IsStrikable(player)) continue;
        CollidePlayer(player, FindPlayerCollision(player));
    }
}

// ---- Hits ----

void cBattleHelicopter::ProcessOwnHit(tHitInfo& hit) {
    cAIManager* ai = AIOf(GetScene());
    if (ai == nullptr) return;
    // OnHit recognises the hit by its address, so the same object has to be passed on, and only
    // one own hit can be under way at a time. The pointer is cleared afterwards because the hit is
    // the caller's local variable.
    mOwnHit = &hit;
    mOwnHitDamage = hit.mDamage;
    ai->ProcessHit(hit);
    mOwnHit = nullptr;
}

void cBattleHelicopter::OnHit(tHitInfo& hit) {
    // The battle's own hits deal what the battle says: the hit processing would weigh them by their
    // source's weapon (the helicopter is none) or the attacker's fists.
    if (&hit == mOwnHit) hit.mDamage = mOwnHitDamage;
    cGameActor* boss = GetBossActor(BOSS_SLOT);
    if (boss == nullptr || hit.mAttacker != boss || hit.mVictim == nullptr) return;
    if (!IsStrikable(hit.mVictim)) {
        hit.mIgnored = true;
        return;
    }
    if (hit.mAttackType == tHitInfo::HIT_TYPE_GRAPPLE) {
        // The battle's own contact hits do not use the grapple type, so this reaches only other
        // hits dealt by the gunner; the tuning switch then takes away their damage and reaction.
        hit.mAttackType = tHitInfo::HIT_TYPE_STAGGER;
        if (gHelicopterBossTuning.mDisableBulletDamage) {
            hit.mDamage = 0.0f;
            hit.mCausesReaction = false;
        }
    } else if (hit.mAttackType == tHitInfo::HIT_TYPE_KNOCKBACK) {
        hit.mRerodiHitDistance = KNOCKBACK_DISTANCE;
        hit.mRerodiHitAirTime = KNOCKBACK_AIR_TIME;
        hit.mSource = GetWeapon(WEAPON_HELICOPTER);
    }
}

// ---- The boss battle events ----

void cBattleHelicopter::SetCraneAlarm(bool on) {
    const tHelicopterBossTuning& tuning = gHelicopterBossTuning;
    const int32_t kind = on ? LIGHT_ON : LIGHT_OFF;
    cAIManager* ai = AIOf(GetScene());
    if (mLightId >= 0 && mLightKind != kind) DropLight();
    if (mLightId < 0 && ai != nullptr) {
        const QUAT identity(0.0f, 0.0f, 0.0f, 1.0f);
        mLightId = ai->RequestLight(kind, tuning.mLightPosition, identity);
        // A refused request leaves the id negative, so the next call tries again. The alarm sounds
        // only with a newly granted light, which keeps repeated calls from starting it over.
        if (mLightId >= 0) {
            mLightKind = kind;
            if (on && GetWeapon(WEAPON_HELICOPTER) != nullptr && GetWeapon(WEAPON_CRANE_SWIVEL) != nullptr)
                cAudioManager::Instance().PostEventByName("CraneAlarm");
        }
    }
    mWinchState = on ? WINCH_ON : WINCH_OFF;
    // The alarm going off starts the helicopter logic's winch timer again; it turns the alarm on when
    // the timer runs out.
    if (!on) {
        cGameActor* gunner = GetBossActor(BOSS_SLOT);
        cNPCStatusInfo* npc = gunner != nullptr ? gunner->GetNPCStatusInfo() : nullptr;
        cBossKindBlock* kindBlock = npc != nullptr ? npc->mBossStateInfo.GetKindBlock(HELICOPTER_BOSS_KIND) : nullptr;
        // A null block stays null through the cast, so the test below covers a missing gunner,
        // status or block.
        auto* block = static_cast<cNPCAIHelicopterStateData*>(kindBlock);
        if (block != nullptr) {
            block->mTimer.mElapsed = 0.0f;
            block->mTimer.mLimit = gHelicopterBossTuning.mWinchCooldown;
            block->mAlarmSent = false;
        }
    }
    dbLog("[BATTLE] Battle %d crane alarm %s: light kind %d id %d, winch %s state %d\n", mIndex, on ? "on" : "off",
          mLightKind, mLightId, FindNamedProp(GetScene(), WINCH_NAME) != nullptr ? "prop" : "(no prop)", mWinchState);
}

void cBattleHelicopter::PlaceHelicopter(uint32_t animHash, const COORD3& heliPos, const QUAT& heliRot,
                                        const COORD3& cranePos, const QUAT& craneRot, bool withCrane) {
    cDynamicProp* helicopter = GetWeapon(WEAPON_HELICOPTER);
    cHelicopter* vehicle = GetHelicopterVehicle();
    // Without the helicopter nothing is placed, not even the crane.
    if (helicopter == nullptr) return;
    if (vehicle != nullptr) vehicle->StopEffects();
    helicopter->SetPosition(heliPos);
    helicopter->SetRotation(heliRot);
    cDynamicProp* arm = GetWeapon(WEAPON_CRANE_ARM);
    cDynamicProp* swivel = GetWeapon(WEAPON_CRANE_SWIVEL);
    // The crane moves only when both parts are there, so arm and swivel are not pulled apart. They
    // share one position and rotation, and the swivel's offset from the arm is kept separately in
    // the attach fields.
    if (withCrane && arm != nullptr && swivel != nullptr) {
        arm->SetPosition(cranePos);
        arm->SetRotation(craneRot);
        swivel->SetPosition(cranePos);
        swivel->SetRotation(craneRot);
        const QUAT yaw = QUAT::FromAxisAngle(UP_AXIS, SWIVEL_ATTACH_YAW, false);
        const QUAT pitch = QUAT::FromAxisAngle(COORD3(1.0f, 0.0f, 0.0f), 0.0f, false);
        const QUAT roll = QUAT::FromAxisAngle(COORD3(0.0f, 0.0f, 1.0f), SWIVEL_ATTACH_ROLL, false);
        mSwivelAttachPosition = SWIVEL_ATTACH_POSITION;
        mSwivelAttachRotation = QUAT::Multiply(QUAT::Multiply(yaw, pitch), roll);
    }
    if (vehicle != nullptr) {
        // Set whether or not the crane parts were found, since it records the request; OnReady
        // passes the same flag on with the companions.
        vehicle->mWithCrane = withCrane;
        // A new placement starts its animation over.
        vehicle->StopAnimation();
        vehicle->PlayAnimationHash(animHash, false);
    }
    dbLog("[BATTLE] Battle %d helicopter placed at %.2f, %.2f, %.2f%s\n", mIndex, heliPos.x, heliPos.y, heliPos.z,
          withCrane ? " with the crane" : "");
}
