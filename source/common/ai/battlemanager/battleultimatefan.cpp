/*
 * Runs the motorbike boss battle. Registration claims the boss and the bike, the host seats him
 * once ready, and the first update with a bike present brings it to rest. From then on, contact
 * callbacks reduce each collision to plain numbers, the two Judge functions decide the outcome
 * without touching the scene, and the handlers turn that into hits, impulses and broadcasts. The
 * handlers share the registered bike handle, the collision mark and a small table of damage times
 * that stops one long contact from damaging the same prop repeatedly.
 */
#include "source/common/ai/battlemanager/battleultimatefan.h"

#include <algorithm>
#include <cmath>

#include "library/physicslib/common/contactlistener.h"
#include "library/physicslib/common/physicsobject.h"
#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/hash.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/battlemanager/battleutil.h"
#include "source/common/ai/broadcastmanager.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/gameservices/contactpayload.h"
#include "source/common/ai/hitinfo.h"
#include "source/common/ai/npcai/bosstuning.h"
#include "source/common/ai/npcai/util/bossnodes.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/camera/cameradirector.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/scene.h"
#include "source/common/online/onlinesession.h"

namespace {

// Contact velocities are in metres per second while the tuning's least damaging speed and the
// damage curve thresholds are in km/h, so comparisons must convert: 10 m/s is 36 km/h.
constexpr float KMH_PER_MS = 3.6f;
constexpr float PUSH_TURN = 0.7853982f;  // 45 degrees about up

cAIManager* AIOf(cScene* scene) { return scene != nullptr ? scene->GetAIManager() : nullptr; }

// Null for a null prop, a prop without an extension and an extension that is no vehicle, so
// callers need a single test.
cVehicle* VehicleOf(const cDynamicProp* prop) {
    cDynamicPropExtension* extension = prop != nullptr ? prop->GetExtension() : nullptr;
    return extension != nullptr ? extension->AsVehicle() : nullptr;
}

// Transforming the local origin yields the vehicle's world position.
COORD3 PlaceOf(const cVehicle& vehicle) { return vehicle.GetWorldMatrix().TransformPoint(COORD3(0.0f, 0.0f, 0.0f)); }

bool IsFinite(const COORD3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

bool IsInterrupted(const cGameActor* actor) {
    return actor != nullptr && actor->GetStatusInfo().IsInAnimStateSet21();
}

}  // namespace

// ---- The impact rules ----

COORD3 FanImpactPush(const COORD3& normal, float scale) {
    // Drops the vertical part first, so the push has the full scale however steep the contact is:
    // a normal of (0.6, 0.8, 0) with scale 10 becomes (10, 0, 0) before the turn.
    COORD3 flat(normal.x, 0.0f, normal.z);
    const float length = std::sqrt(flat.x * flat.x + flat.z * flat.z);
    // A normal straight up or down has no horizontal part to push along.
    if (!(length > 1e-6f) || !std::isfinite(scale)) return COORD3(0.0f, 0.0f, 0.0f);
    // The length is above 1e-6 here, so the division is defined. A negative scale is allowed and
    // reverses the push.
    flat = flat * (scale / length);
    return RotateByHeading(flat, PUSH_TURN);
}

// Pure decision, with no scene access or stored state, so the caller can run it again with a
// changed input. The results are filled in stages: an early return leaves the later fields at
// their defaults, and callers must check mImpact and mOutcome before using the rest.
tFanVehicleCrashResult JudgeFanVehicleCrash(const tFanVehicleCrash& crash, const tUltimateFanBossTuning& tuning) {
    tFanVehicleCrashResult result;
    // Set ahead of the speed test, so even a touch too gentle to damage counts as a collision
    // unless the boss is dodging.
    result.mCollided = !crash.mBossDodging;
    // Signed on purpose: positive when the bike is faster. At 20 against 15 m/s it is 5, which is
    // compared below as 18 km/h.
    const float difference = crash.mBikeSpeed - crash.mOtherSpeed;
    if (std::fabs(difference * KMH_PER_MS) < static_cast<float>(tuning.mMinDamageSpeedKph)) return result;
    result.mImpact = true;
    // The scale carries the sign of the difference, so a faster opponent pushes the opposite way
    // along the normal from a faster bike.
    result.mPush = FanImpactPush(crash.mNormal, tuning.mBikeImpactBoost * difference);
    if (crash.mOtherSpeed < crash.mBikeSpeed) {
        // The impact and push stay set while the outcome remains NOTHING: the crash still shows
        // its effect but deals no damage.
        if (crash.mBossInterrupted || !crash.mDamageDue) return result;
        result.mOutcome = tFanVehicleCrashResult::BIKE_HARDER;
        result.mBikeDamage =
            std::clamp(tuning.mBikeDamageMultiplier * crash.mBikeSpeed, tuning.mMinBikeDamage, tuning.mMaxBikeDamage);
        // Derived from the already clamped bike damage, then clamped to the driver's own range.
        result.mDriverDamage = std::clamp(result.mBikeDamage * tuning.mPlayerDamageMultiplier, tuning.mMinPlayerDamage,
                                          tuning.mMaxPlayerDamage);
        // Compares the raw difference, in the unit of the contact speeds, not the km/h value used
        // above.
        result.mEjected = difference > tuning.mEjectSpeedThreshold;
        result.mDriverHitType = result.mEjected ? cBattleUltimateFan::HIT_EJECT : cBattleUltimateFan::HIT_CRASH;
        // Applied after the clamp, so an ejecting hit may end up outside the driver's minimum and
        // maximum.
        if (result.mEjected) result.mDriverDamage *= tuning.mEjectDamageModifier;
        return result;
    }
    // Reached when the other vehicle is at least as fast. Equal speeds get this far only if the
    // least damaging speed is not above zero.
    result.mOutcome = tFanVehicleCrashResult::OTHER_HARDER;
    // Unlike the driver's damage, this one has no clamp and grows linearly with the other
    // vehicle's speed.
    result.mBossDamage = tuning.mPlayerBikeDamageMultiplier * crash.mOtherSpeed;
    result.mPushBike = crash.mBossOnBike;
    return result;
}

tFanActorHit JudgeFanActorContact(const tFanActorContact& contact) {
    tFanActorHit hit;
    if (contact.mInterrupted) return hit;
    // An actor on the ground is judged by a separate curve, which supplies both the threshold and
    // the damage.
    const tVehicleDamageCurve& curve = contact.mOnGround ? contact.mGroundCurve : contact.mStandingCurve;
    const float threshold = curve.mThresholdKmh;
    // The curve takes the body's speed in metres per second.
    const float damage = curve.Evaluate(contact.mSpeedKmh / KMH_PER_MS);
    // Strictly above the threshold. A slower bike hits only a standing actor who is not in front
    // of it, or anyone it touches while the boss is getting on.
    const bool fast = contact.mSpeedKmh > threshold;
    if (!fast && !(contact.mStanding && !contact.mInFront) && !contact.mGettingIn) return hit;
    hit.mHits = true;
    // With a threshold of 20, a standing actor touched from behind the bike at 15 km/h takes the
    // light hit for 25. At exactly 20 the same actor is not "fast" but fails this test too, and so
    // gets the knock below.
    if (contact.mSpeedKmh < threshold && contact.mStanding) {
        hit.mHitType = cBattleUltimateFan::HIT_LIGHT;
        hit.mDamage = cBattleUltimateFan::LIGHT_HIT_DAMAGE;
    } else {
        hit.mHitType = cBattleUltimateFan::HIT_EJECT;
        // The clamp gives even a slow knock 25 damage, as when the boss mounts beside an actor who
        // is not standing, and holds a fast one to 100.
        hit.mDamage = std::clamp(damage, cBattleUltimateFan::KNOCK_MIN_DAMAGE, cBattleUltimateFan::KNOCK_MAX_DAMAGE);
    }
    hit.mTowardsExit = contact.mGettingIn && contact.mInFront;
    return hit;
}

// ---- The battle ----

cBattleUltimateFan::cBattleUltimateFan(const tBattleRecord& record) : cBattleInterface(record) {}

void cBattleUltimateFan::ResetBattle() {
    mPlaceBike = false;
    mBikeCollided = false;
    // Empties the handles too, so damage times from an earlier run cannot hold back the first
    // crash of the next.
    for (tDamagedProp& damaged : mDamaged) damaged = tDamagedProp();
}

cVehicle* cBattleUltimateFan::GetBikeVehicle() const { return VehicleOf(GetBike()); }

// Null until the battle is both running and ready, so the bike gets no special contact treatment
// before then.
void* cBattleUltimateFan::GetBattleVehicle() const {
    if (mState != STATE_RUNNING || !mReady) return nullptr;
    const cDynamicProp* bike = GetBike();
    const cPhysicsObject* body = bike != nullptr ? bike->GetPhysicsObject() : nullptr;
    return body != nullptr ? body->mOwner : nullptr;
}

// May be called again while waiting: the boss is registered on each call, but a bike already held
// is left alone. If the prop is not found, nothing changes and a later call can try again.
void cBattleUltimateFan::RegisterBosses() {
    RegisterBoss(BOSS_NAME, BOSS_SLOT);
    if (GetBike() != nullptr) return;
    cAIManager* ai = AIOf(GetScene());
    cEnvironmentManager* environment = ai != nullptr ? ai->GetEnvironmentManager() : nullptr;
    cDynamicProp* bike = environment != nullptr ? environment->FindPropByNameHash(HashName(BIKE_NAME), false) : nullptr;
    if (bike == nullptr) return;
    // A bike without a transform is still registered below, only without these flags.
    if (bike->mTransform != nullptr) {
        bike->mTransform->mFlag |= TRANSFORM_FLAG_BATTLE_BIKE;
        // Marks the seat as taken and, with the next line, clears the interactive flag, since this
        // bike is reserved for the boss.
        bike->mTransform->mFlag2 |= ITEM_FLAG_SEAT_TAKEN;
        bike->mTransform->mFlag &= ~cDynamicProp::FLAG_INTERACTIVE;
        bike->GetDynamicTransform()->mFlag3 |= PROP_FLAG_BATTLE_BIKE;
    }
    SetActorFixedRenderClass(bike);
    mWeapons[WEAPON_BIKE] = tPropHandle::Of(bike);
    dbLog("[BATTLE] Battle %d bike registered: %s\n", mIndex, bike->GetName() != nullptr ? bike->GetName() : "?");
    OnWeaponRegistered(bike, WEAPON_BIKE);
}

void cBattleUltimateFan::PrepareData() {
    cBattleInterface::PrepareData();
    // Only requests the placement; UpdateBattle carries it out once the bike can be reached.
    mPlaceBike = true;
}

bool cBattleUltimateFan::CheckRegistration() {
    // Ready without its boss, the battle would never seat him: it waits for him as for the bike.
    if (GetBikeVehicle() != nullptr && IsAlive(mBosses[BOSS_SLOT])) return true;
    // Logging only: the result is false whether or not the message prints.
    if (gLoadLog != 0 && gFinal == 0) dbPrintf("WAITING: cBattleUltimateFan::CheckRegistration() failed!\n");
    return false;
}

// The boss takes his seat before the event is built, because the event carries the seat index he
// was given. With no free seat, nothing is broadcast.
void cBattleUltimateFan::OnReadyHost() {
    cVehicle* vehicle = GetBikeVehicle();
    cGameActor* boss = GetBossActor(BOSS_SLOT);
    if (vehicle == nullptr || boss == nullptr) return;
    if (!vehicle->AddPassenger(boss)) {
        dbLog("[BATTLE] Battle %d: the bike has no seat for the boss\n", mIndex);
        return;
    }
    cBroadcastManager* broadcasts = BattleBroadcasts(GetScene());
    if (broadcasts == nullptr) return;
    cPlayerEnterExitVehicleBroadcastEvent board;
    board.mRoutingMode = BROADCAST_TO_HOST_ONLY;
    board.mActor = boss;
    board.mProp = GetBike();
    board.mAction = SEAT_ACTION;
    // Must be read after AddPassenger succeeds, as he has no seat on the bike to report before
    // that.
    board.mSeatIndex = vehicle->GetSeatOfActor(boss);
    broadcasts->Broadcast(board, __FILE__, __LINE__);
    dbLog("[BATTLE] Battle %d boss boards the bike in seat %d\n", mIndex, board.mSeatIndex);
}

void cBattleUltimateFan::OnReady() { MarkPropItemFlag(GetBike()); }

void cBattleUltimateFan::UpdateBattle(float) {
    // The request stays set until PlaceBike succeeds, so a bike that is not there yet is tried
    // again on the next update.
    if (mPlaceBike) PlaceBike();
}

void cBattleUltimateFan::PlaceBike() {
    cDynamicProp* bike = GetBike();
    if (bike == nullptr || bike->mTransform == nullptr) return;
    // Cleared only after the bike and its transform are known to exist; clearing it earlier would
    // lose the placement.
    mPlaceBike = false;
    // The file's placement stands the bike where it starts; it starts at rest.
    if (cPhysicsObject* body = bike->GetPhysicsObject()) body->SetLinearVelocity(COORD3(0.0f, 0.0f, 0.0f));
    const COORD3& at = bike->mTransform->mPosition;
    const cVehicle* vehicle = GetBikeVehicle();
    const cGameActor* rider = vehicle != nullptr ? vehicle->GetDriver() : nullptr;
    dbLog("[BATTLE] Battle %d bike placed at %.2f %.2f %.2f, ridden by %s\n", mIndex, at.x, at.y, at.z,
          rider != nullptr && rider == GetBossActor(BOSS_SLOT) ? BOSS_NAME : "nobody");
}

void cBattleUltimateFan::AdjustHitSourceId(int32_t* id, const tHitInfo& hit) {
    const cGameActor* boss = GetBossActor(BOSS_SLOT);
    // Applies only to hits the boss deals through a prop, such as the bike; his other hits keep
    // their id.
    if (id != nullptr && boss != nullptr && hit.mAttacker == boss && hit.mSource != nullptr) *id = 0;
}

// Two independent rules: a hit on the boss that comes from a prop causes him no reaction, and a
// hit by the boss makes the victim let go of any pushable he is attached to.
void cBattleUltimateFan::OnHit(tHitInfo& hit) {
    const cGameActor* boss = GetBossActor(BOSS_SLOT);
    if (boss == nullptr) return;
    if (hit.mVictim == boss && hit.mSource != nullptr) hit.mCausesReaction = false;
    if (hit.mAttacker != boss || hit.mVictim == nullptr) return;
    cDynamicProp* pushable = hit.mVictim->GetStatusInfo().mAttachedPushable.Get();
    // The manager is looked up only when there is a pushable, so the null test below covers both
    // cases.
    cBroadcastManager* broadcasts = pushable != nullptr ? BattleBroadcasts(GetScene()) : nullptr;
    if (broadcasts == nullptr) return;
    cAttachPropToPlayerBroadcastEvent letGo(20);
    letGo.mActor = hit.mVictim;
    letGo.mProp = pushable;
    letGo.mAttachType = LET_GO;
    broadcasts->Broadcast(letGo, __FILE__, __LINE__);
}

// Asks and records in one step, so call it only when the damage will follow. A refusal does not
// renew the time: after damage at 10.0 s, a contact at 11.0 is refused and one at 11.5 passes.
bool cBattleUltimateFan::TakeDamageTime(const cDynamicProp* prop) {
    if (prop == nullptr) return false;
    const float now = Now();
    tDamagedProp* free = nullptr;
    tDamagedProp* oldest = &mDamaged[0];
    for (tDamagedProp& damaged : mDamaged) {
        const cDynamicProp* held = damaged.mProp.Get();
        if (held == prop) {
            if (now - damaged.mTime < DAMAGE_GAP) return false;
            damaged.mTime = now;
            return true;
        }
        // The search goes on after a free slot is found, since the prop may be held further along;
        // stopping here could enter it twice and bypass the gap.
        if (held == nullptr && free == nullptr) free = &damaged;
        if (damaged.mTime < oldest->mTime) oldest = &damaged;
    }
    // A full table gives up its oldest entry, long past its gap in any crash that matters.
    tDamagedProp& entry = free != nullptr ? *free : *oldest;
    entry.mProp = tPropHandle::Of(prop);
    entry.mTime = now;
    return true;
}

// Builds one hit and hands it to the AI manager, so bike hits take the manager's hit processing
// instead of changing health here. The contact point doubles as the damage source position, and
// the air time and distance are zero for hits that throw nobody.
void cBattleUltimateFan::ProcessBossHit(cGameActor* victim, cGameActor* attacker, cDynamicProp* source, int32_t type,
                                        float damage, float direction, const COORD3& point, float airTime,
                                        float distance) {
    cAIManager* ai = AIOf(GetScene());
    if (ai == nullptr || victim == nullptr) return;
    tHitInfo hit;
    hit.mVictim = victim;
    hit.mAttacker = attacker;
    hit.mSource = source;
    hit.mAttackType = type;
    hit.mOriginalAttackType = type;
    hit.mDamage = damage;
    hit.mHitDirection = direction;
    hit.mContactPoint = point;
    hit.mFromObject = source != nullptr;
    hit.mRerodiHitAirTime = airTime;
    hit.mRerodiHitDistance = distance;
    hit.mRerodiHitDamageSourcePos = point;
    ai->ProcessHit(hit);
}

void cBattleUltimateFan::ApplyBikeImpact(cDynamicProp* prop, const COORD3& point, float damage, const COORD3& push) {
    if (prop == nullptr) return;
    if (IsHostOrOffline() && damage > 0.0f) prop->ApplyDamage(damage, &point);
    // The push depends on neither the host check nor the damage, so each machine running this step
    // moves its own body.
    if (cPhysicsObject* body = prop->GetPhysicsObject()) body->ApplyPointImpulse(push, point);
    dbLog("[BATTLE] Battle %d bike impact on %s: damage %.1f\n", mIndex, prop->GetName() != nullptr ? prop->GetName() : "?",
          damage);
}

// ---- The contacts ----

void cBattleUltimateFan::OnVehiclePropHit(tAIWord vehicle, tAIWord prop, tAIWord report, tAIWord) {
    // The slot passes its arguments as plain words; this one holds a pointer to the collision
    // report, and a null one is dropped.
    const auto* contact = reinterpret_cast<const tCollisionReport*>(report);
    if (contact == nullptr) return;
    OnVehicleHitProp(reinterpret_cast<cVehicle*>(vehicle), reinterpret_cast<cDynamicProp*>(prop), *contact);
}

void cBattleUltimateFan::OnPropHitStatic(cVehicle* a, cVehicle* b, const tPhysicsContact* contact) {
    if (contact == nullptr) return;
    // Despite the slot's name, both parties are vehicles here; the contact's payload is converted
    // to the report form the vehicle rules read.
    OnVehicleHitVehicle(a, b, ReadContactPayload(*contact));
}

void cBattleUltimateFan::OnVehicleHitActor(cVehicle* vehicle, cGameActor* actor, tAIWord contact) {
    const auto* report = reinterpret_cast<const tCollisionReport*>(contact);
    // Without a report, the actor's own position stands in for the contact point.
    const COORD3 point = report != nullptr ? report->mPosition
                         : actor != nullptr ? actor->GetPosition()
                                            : COORD3(0.0f, 0.0f, 0.0f);
    // Passing a COORD3 selects the other overload, the one holding the rules, so this does not
    // call itself.
    OnVehicleHitActor(vehicle, actor, point);
}

void cBattleUltimateFan::OnVehicleHitProp(cVehicle* vehicle, cDynamicProp* prop, const tCollisionReport& report) {
    if (vehicle == nullptr || vehicle != GetBikeVehicle() || prop == nullptr) return;
    // A vehicle someone rides is the vehicle rules' to judge.
    const cVehicle* asVehicle = VehicleOf(prop);
    if (asVehicle != nullptr && asVehicle->GetDriver() != nullptr) return;
    cGameActor* boss = GetBossActor(BOSS_SLOT);
    const cDynamicPropExtension* extension = prop->GetExtension();
    // A prop with a parent actor counts as that actor's blow: the boss is hit in his name, with
    // damage taken from the prop's own speed and not the bike's.
    cGameActor* linked = extension != nullptr ? extension->GetParentActor() : nullptr;
    if (linked != nullptr && boss != nullptr) {
        const cPhysicsObject* body = prop->GetPhysicsObject();
        const float speed = body != nullptr ? body->GetLinearVelocity().Length() : 0.0f;
        ProcessBossHit(boss, linked, prop, HIT_CRASH, speed * gUltimateFanBossTuning.mPlayerBikeDamageMultiplier,
                       boss->GetHeading(), report.mPosition, 0.0f, 0.0f);
    }
    // Sent for each prop that passes the checks above, whether or not the boss was hit.
    prop->SendPortableCommand(PORTABLE_COMMAND, 0, -1);
}

// The bike may arrive as either a or b, so the roles are sorted out first, and the velocities must
// be picked by the same test.
void cBattleUltimateFan::OnVehicleHitVehicle(cVehicle* a, cVehicle* b, const tCollisionReport& report) {
    cVehicle* bike = GetBikeVehicle();
    if (bike == nullptr || a == nullptr || b == nullptr || (a != bike && b != bike)) return;
    cVehicle* other = a == bike ? b : a;
    cDynamicProp* otherProp = other->GetOwner();
    cDynamicProp* bikeProp = bike->GetOwner();
    if (otherProp == nullptr || bikeProp == nullptr) return;
    const COORD3 normal = report.mNormal;
    if (!IsFinite(normal) || !IsFinite(report.mPosition)) return;
    cGameActor* driver = other->GetDriver();
    cGameActor* boss = GetBossActor(BOSS_SLOT);
    // A vehicle whose driver is missing, inactive or down skips the crash rules and takes the
    // fixed damage at the end.
    if (driver != nullptr && driver->IsActive() && !driver->IsDown()) {
        const COORD3& bikeVelocity = a == bike ? report.mVelocityA : report.mVelocityB;
        const COORD3& otherVelocity = a == bike ? report.mVelocityB : report.mVelocityA;
        tFanVehicleCrash crash;
        // Size of the velocity along the normal: sliding past counts as nothing, and direction is
        // lost. A head-on crash at 20 and 15 m/s therefore differs by 5, not 35.
        crash.mBikeSpeed = std::fabs(Dot(bikeVelocity, normal));
        crash.mOtherSpeed = std::fabs(Dot(otherVelocity, normal));
        crash.mNormal = normal;
        crash.mBossDodging = IsInBossState(boss, BOSS_STATE_DODGE);
        crash.mBossInterrupted = IsInterrupted(boss);
        crash.mBossOnBike = boss != nullptr && bike->IsSeated(boss);
        tFanVehicleCrashResult result = JudgeFanVehicleCrash(crash, gUltimateFanBossTuning);
        // The gap is taken only by a crash that would damage the other prop.
        if (result.mOutcome == tFanVehicleCrashResult::BIKE_HARDER && !TakeDamageTime(otherProp)) {
            // The first judgement assumed damage was due. Judging again with the gap refused drops
            // the damage but keeps the impact and the collision mark.
            crash.mDamageDue = false;
            result = JudgeFanVehicleCrash(crash, gUltimateFanBossTuning);
        }
        // Only ever set here, never cleared by a later dodged crash; ResetBattle clears it.
        if (result.mCollided) mBikeCollided = true;
        if (!result.mImpact) return;
        cAIManager* ai = AIOf(GetScene());
        const COORD3& at = report.mPosition;
        // Shown for each impact, including one whose outcome is NOTHING.
        if (ai != nullptr) ai->SpawnEffect(IMPACT_EFFECT, boss, 0, at.x, at.y, at.z, 0, -1);
        if (result.mOutcome == tFanVehicleCrashResult::BIKE_HARDER) {
            cBroadcastManager* broadcasts = BattleBroadcasts(GetScene());
            if (broadcasts != nullptr) {
                cUltimateFanActionBroadcastEvent impact;
                // The other prop's damage and push travel in the event and are applied by
                // ApplyBikeImpact, while the driver's hit is processed directly below.
                impact.Set(otherProp, at, result.mBikeDamage, result.mPush);
                broadcasts->Broadcast(impact, __FILE__, __LINE__);
            }
            const tUltimateFanBossTuning& t = gUltimateFanBossTuning;
            if (cCameraDirector* director = GetScene() != nullptr ? GetScene()->GetCameraDirector() : nullptr)
                director->AddShake(t.mShakeOffset, t.mShakeTime, SHAKE_PERIOD);
            // The heading runs from the bike to the driver, so he is knocked away from it. With
            // atan2(x, z), straight along +z is 0 and along +x is about 1.57.
            const COORD3 away = driver->GetPosition() - PlaceOf(*bike);
            ProcessBossHit(driver, boss, bikeProp, result.mDriverHitType, result.mDriverDamage,
                           std::atan2(away.x, away.z), at, result.mEjected ? t.mEjectAirTime : 0.0f,
                           result.mEjected ? t.mEjectDistance : 0.0f);
            dbLog("[BATTLE] Battle %d bike rams a vehicle: damage %.1f, driver hit %d for %.1f\n", mIndex,
                  result.mBikeDamage, result.mDriverHitType, result.mDriverDamage);
        } else if (result.mOutcome == tFanVehicleCrashResult::OTHER_HARDER) {
            if (boss != nullptr) {
                const COORD3 away = boss->GetPosition() - PlaceOf(*other);
                ProcessBossHit(boss, driver, otherProp, HIT_CRASH, result.mBossDamage, std::atan2(away.x, away.z),
                               at, 0.0f, 0.0f);
            }
            cPhysicsObject* body = bikeProp->GetPhysicsObject();
            // The bike is pushed directly, without an event, and only while the boss is seated on
            // it.
            if (result.mPushBike && body != nullptr) body->ApplyPointImpulse(result.mPush, at);
        }
        return;
    }
    // Uses the same table as the driven crashes, so a vehicle whose driver has just been thrown
    // off cannot take this damage until its gap has passed.
    if (!TakeDamageTime(otherProp)) return;
    otherProp->ApplyDamage(DRIVERLESS_DAMAGE, &report.mPosition);
    if (cPhysicsObject* body = otherProp->GetPhysicsObject()) {
        // Scaling by half the mass gives the same change of speed whatever the weight: 0.5 m/s for
        // a unit normal, so a 400 kg body gets an impulse of 200. The normal's vertical part is
        // kept, unlike in FanImpactPush.
        const COORD3 impulse = RotateByHeading(normal * (body->GetMass() * 0.5f), PUSH_TURN);
        body->ApplyPointImpulse(impulse, report.mPosition);
    }
}

void cBattleUltimateFan::OnVehicleHitActor(cVehicle* vehicle, cGameActor* actor, const COORD3& point) {
    cGameActor* boss = GetBossActor(BOSS_SLOT);
    // Counts only while the boss himself is the driver; a bike that rolls into someone without him
    // does no harm here.
    if (mState != STATE_RUNNING || vehicle == nullptr || boss == nullptr || vehicle->GetDriver() != boss) return;
    // Actors with a controller index of -1 and dead ones are passed over.
    if (actor == nullptr || actor->mControllerIndex == -1 || !actor->GetStatusInfo().IsAlive()) return;
    const cHumanStatusInfo& status = actor->GetStatusInfo();
    tFanActorContact contact;
    contact.mSpeedKmh = vehicle->GetSpeedKmh();
    contact.mOnGround = status.IsInAnimStateSet156();
    contact.mStanding = !status.IsInAnimStateSet291() && status.mBusy == 0;
    // Measured in the vehicle's own space, where positive z is ahead; an actor exactly level with
    // its origin counts as not in front.
    contact.mInFront = vehicle->GetLocalOffsetTo(actor->GetPosition()).z > 0.0f;
    contact.mInterrupted = status.IsInAnimStateSet21();
    contact.mGettingIn = boss->GetController().mVehicleState == cVehicle::VEHICLE_STATE_GETTING_IN;
    contact.mStandingCurve = vehicle->GetDamageCurve(false);
    contact.mGroundCurve = vehicle->GetDamageCurve(true);
    const tFanActorHit hit = JudgeFanActorContact(contact);
    if (!hit.mHits) return;
    // While the boss mounts, an actor in front is knocked towards the side of his seat's exit;
    // otherwise the knock points from the bike to the actor.
    const COORD3 to = hit.mTowardsExit ? vehicle->GetExitPosition(vehicle->GetSeatOfActor(boss)) : actor->GetPosition();
    const COORD3 away = to - PlaceOf(*vehicle);
    ProcessBossHit(actor, boss, GetBike(), hit.mHitType, hit.mDamage, std::atan2(away.x, away.z), point, 0.0f, 0.0f);
    dbLog("[BATTLE] Battle %d bike hits an actor: type %d for %.1f\n", mIndex, hit.mHitType, hit.mDamage);
}
