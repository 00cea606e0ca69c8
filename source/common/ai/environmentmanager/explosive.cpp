// The explosive's fuse: who counts it, lighting it from hits and damage, and the point list of the
// balls that carry their own points.
#include "source/common/ai/environmentmanager/explosive.h"

#include <algorithm>
#include <cmath>

#include "library/physicslib/common/physicsobject.h"
#include "library/renderlib/common/model.h"
#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/hash.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/broadcastmanager.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/zombieinfo.h"
#include "source/common/assets/assetmanagers/zombiemanager/zombiemanager.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/assets/assetfactoryobjects/item/weapon/weaponitems.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/core/scene.h"
#include "source/common/online/onlinesession.h"

namespace {

// Takes an explosive prop from lighting to blast as a small state machine. Ignite works out
// whether this machine or another one counts the fuse, Update takes the time off, and Detonate
// marks the state and draws zombies in; the blast itself comes from Explode on a following Update.
// Hits, damage, contacts and blocked use feed into Ignite or Detonate, whose state checks turn
// repeated triggers into no-ops. The holder and thrower references decide who controls the fuse,
// so they must be current before Ignite runs.
constexpr uint32_t BRASSWINGBALL_HASH = HashName("Brasswingball");
constexpr uint32_t FIREBALL_HASH = HashName("Fireball");
constexpr uint32_t SINGLE_ROCKET_HASH = HashName("FireworkRockets_single");
constexpr int32_t LOCAL_MARK = 2;
constexpr uint32_t ACETYLENE_TANK_HASH = HashName("AcetyleneTank");
constexpr float JITTER_STEP = 0.01f;

}  // namespace

// Returns 1 when this call lit the fuse and 0 when it was already lit or further on, so a second
// trigger neither restarts nor shortens a running fuse. A negative fuse asks for the default
// length, and zero detonates within the call.
int32_t cExplosive::Ignite(float fuse) {
    if (mFuseState > FUSE_IDLE) return 0;
    cGameObjectServices& services = GetGameObjectServices();

    bool controlsHere = false;
    cGameActor* holder = mHolder.GetActor();
    cGameActor* thrower = mThrower.Get();
    if (holder != nullptr || thrower != nullptr) {
        // The holder takes precedence over the thrower. With no holder, the thrower is written
        // into the holder reference, so later holder checks find that actor.
        cGameActor* controller = holder;
        if (controller == nullptr) {
            controller = thrower;
            mHolder.SetActor(thrower);
        }
        if (!controller->IsRemote()) {
            controlsHere = true;
            if (services.GetLocalPlayerMark(*mOwnerProp) != LOCAL_MARK)
                services.SetLocalPlayerMark(*mOwnerProp, LOCAL_MARK);
        }
    } else {
        // With no actor to follow, the host counts the fuse, or the local game when offline.
        controlsHere = IsHostOrOffline();
    }

    mFuse = fuse >= 0.0f ? fuse : mDefaultFuse;
    RestartKeyedTimer(FUSE_TIMER);
    tPropTransform* transform = mOwnerProp->mTransform;
    if (transform != nullptr) transform->mFlag &= ~FLAG_PICKUP_CANDIDATE;

    // A machine that does not control the fuse marks it lit, tracks the prop and stops here:
    // detonating, detaching and sticking belong to the controlling side.
    if (!controlsHere) {
        mFuseState = FUSE_LIT_ELSEWHERE;
        if (transform != nullptr) transform->mFlag2 |= FLAG2_LIT;
        if (mOwnerProp->mPhysicsObject != nullptr) services.TrackProp(*mOwnerProp);
        return 1;
    }

    mFuseState = FUSE_LIT_HERE;
    if (transform != nullptr) transform->mFlag2 |= FLAG2_LIT;
    // The steps below still run after an immediate detonation, because Explode waits for Update
    // and the prop is still there to detach and track.
    if (mFuse <= 0.0f) Detonate();
    if (cDynamicProp* parentProp = mHolder.GetProp()) {
        // The prop-to-prop link ends for every manager (the attachment manager lets the child go).
        cAIManager* ai = mOwnerProp->mScene != nullptr ? mOwnerProp->mScene->GetAIManager() : nullptr;
        // The notification goes out while the link still stands; only then is the prop detached
        // and the holder reference cleared.
        if (ai != nullptr) ai->OnNotify30(reinterpret_cast<tAIWord>(parentProp), reinterpret_cast<tAIWord>(mOwnerProp));
        mOwnerProp->DetachFromParent(parentProp);
        mHolder.Clear();
    }
    if (cPhysicsObject* body = mOwnerProp->mPhysicsObject) {
        if (mInfo.mSticky) {
            // It sticks where it is: the body stops and keeps to the info's two speed limits.
            body->SetLinearVelocity(COORD3(0.0f, 0.0f, 0.0f));
            body->SetAngularVelocity(COORD3(0.0f, 0.0f, 0.0f));
            body->SetMaxLinearVelocity(mInfo.mStickyMotion[0]);
            body->SetMaxAngularVelocity(mInfo.mStickyMotion[1]);
            services.TrackProp(*mOwnerProp);
            if (transform != nullptr) transform->mFlag |= FLAG_STUCK;
        } else {
            services.TrackProp(*mOwnerProp);
        }
    }
    return 1;
}

void cExplosive::OnPickedUp(cGameActor* actor) {
    mHolder.SetActor(actor);
    cPlayerWeapon::OnPickedUp(actor);
}

void cExplosive::OnReleased(cGameActor* actor) {
    // A release from an actor who is not the current holder leaves the reference alone, so a late
    // release cannot wipe out a newer holder.
    if (mHolder.GetActor() == actor) mHolder.Clear();
    cPlayerWeapon::OnReleased(actor);
}

// Starts the fuse over, even when it is already burning here. The state has to drop to idle first,
// since Ignite refuses a lit fuse. A fuse counted elsewhere, or one already detonating, is left as
// it is.
void cExplosive::Relight(float fuse) {
    if (mFuseState != FUSE_IDLE && mFuseState != FUSE_LIT_HERE) return;
    mFuseState = FUSE_IDLE;
    if (mOwnerProp->mTransform != nullptr) mOwnerProp->mTransform->mFlag2 &= ~FLAG2_LIT;
    Ignite(fuse);
}

// Returns false when the fuse is counted elsewhere or detonation has begun; an idle explosive
// counts as put out and returns true. Both timers are cleared so that neither outlives the fuse.
bool cExplosive::PutOut() {
    if (mFuseState != FUSE_IDLE && mFuseState != FUSE_LIT_HERE) return false;
    mFuseState = FUSE_IDLE;
    if (mOwnerProp->mTransform != nullptr) mOwnerProp->mTransform->mFlag2 &= ~FLAG2_LIT;
    ClearKeyedTimer(FUSE_TIMER);
    ClearKeyedTimer(USE_TIMER);
    return true;
}

// Only the first call does the work and returns 0; later calls return FUSE_DETONATING, so the
// zombies are lured once. Explode is left to the DETONATING case in Update.
int32_t cExplosive::Detonate() {
    if (mFuseState >= FUSE_DETONATING) return FUSE_DETONATING;
    mFuseState = FUSE_DETONATING;
    if (mOwnerProp->mTransform != nullptr) mOwnerProp->mTransform->mFlag2 |= FLAG2_LIT;
    LureZombies();
    return 0;
}

// Works in two passes over the zombies within the blast radius, nearest first: up to MAX_LURED
// living ones are asked to keep updating and are remembered for ReleaseLuredZombies, and the
// remaining living ones that use body type selection are put in the blocked state.
void cExplosive::LureZombies() {
    cZombieManager* zombies = mOwnerProp->mScene != nullptr ? mOwnerProp->mScene->GetZombieManager() : nullptr;
    const cExplosiveItem* item = AsItem<cExplosiveItem>(mOwnerProp->mItemDef);
    if (zombies == nullptr || item == nullptr || mOwnerProp->mTransform == nullptr) return;
    // Squared distances are compared, which saves a square root per zombie. For a radius of 5 the
    // reach is 25, so a zombie offset by (3, 0, 4) scores 9 + 16 = 25 and still counts.
    const float reach = item->mExplodeRadius * item->mExplodeRadius;
    const COORD3 centre = mOwnerProp->mTransform->mPosition;
    struct tCandidate {
        int32_t mIndex;
        float mDistanceSquared;
    };
    tCandidate candidates[MAX_LURE_CANDIDATES];
    int32_t count = 0;
    const int32_t capacity = zombies->GetZombieCapacity();
    // The scan stops once the candidate array is full. Candidates are gathered in index order and
    // sorted afterwards, so in a large crowd the nearest are chosen from those gathered, not from
    // every zombie.
    for (int32_t index = 0; index < capacity && count < MAX_LURE_CANDIDATES; ++index) {
        const tZombiePriorityCalcInfo* info = zombies->GetPriorityCalcInfo(index);
        if (info == nullptr || (info->mStateWord & tZombiePriorityCalcInfo::FREE) != 0 ||
            (info->mStateWord & tZombiePriorityCalcInfo::STATE_MASK) == LURE_SKIP_STATE)
            continue;
        const COORD3 offset = info->mPosition - centre;
        const float distance = offset.x * offset.x + offset.y * offset.y + offset.z * offset.z;
        if (distance <= reach) candidates[count++] = {index, distance};
    }
    std::stable_sort(candidates, candidates + count, [](const tCandidate& a, const tCandidate& b) {
        return a.mDistanceSquared < b.mDistanceSquared;
    });
    // Blocking starts after the last candidate the lure looked at, so that no lured zombie is blocked
    // as well when dead candidates were passed over on the way.
    int32_t next = 0;
    for (; next < count && mLuredCount < MAX_LURED; ++next) {
        tZombiePriorityCalcInfo* info = zombies->GetPriorityCalcInfo(candidates[next].mIndex);
        if (zombies->GetZombieInfo(candidates[next].mIndex) == nullptr ||
            (info->mStateWord & tZombiePriorityCalcInfo::DEAD) != 0)
            continue;
        info->mStateWord |= tZombiePriorityCalcInfo::KEEP_UPDATING_REQUEST;
        mLured[mLuredCount++] = static_cast<int16_t>(candidates[next].mIndex);
    }
    for (; next < count; ++next) {
        cZombieInfo* zombie = zombies->GetZombieInfo(candidates[next].mIndex);
        const tZombiePriorityCalcInfo* info = zombies->GetPriorityCalcInfo(candidates[next].mIndex);
        if (zombie == nullptr || (info->mStateWord & tZombiePriorityCalcInfo::DEAD) != 0 ||
            !zombie->UsesBodyTypeSelect())
            continue;
        zombie->SetDesiredState(ZOMBIESTATE_BLOCKED, true);
    }
}

// Withdraws the update request from the lured zombies that still exist. The list is emptied even
// without a zombie manager, so stale indices are not used later.
void cExplosive::ReleaseLuredZombies() {
    cZombieManager* zombies = mOwnerProp->mScene != nullptr ? mOwnerProp->mScene->GetZombieManager() : nullptr;
    for (int32_t n = 0; n < mLuredCount && zombies != nullptr; ++n) {
        tZombiePriorityCalcInfo* info = zombies->GetPriorityCalcInfo(mLured[n]);
        if (info != nullptr && zombies->GetZombieInfo(mLured[n]) != nullptr)
            info->mStateWord &= ~tZombiePriorityCalcInfo::KEEP_UPDATING_REQUEST;
    }
    for (int16_t& lured : mLured) lured = NO_LURED_ZOMBIE;
    mLuredCount = 0;
}

// Runs once per detonation, from Update. The state, flag and timer are settled before anyone is
// notified, so handlers that look at the explosive find it already exploded.
void cExplosive::Explode() {
    if (mFuseState > FUSE_DETONATING) return;
    mFuseState = FUSE_EXPLODED;
    if (mOwnerProp->mTransform != nullptr) mOwnerProp->mTransform->mFlag2 &= ~FLAG2_LIT;
    ClearKeyedTimer(FUSE_TIMER);
    mFuse = 0.0f;
    cGameActor* attacker = mThrower.Get();
    cAIManager* ai = mOwnerProp->mScene != nullptr ? mOwnerProp->mScene->GetAIManager() : nullptr;
    if (ai != nullptr) {
        dbLog("[COMBAT] %s explodes\n", mOwnerProp->GetName());
        // The cast to the extension base comes first because reinterpret_cast does not adjust an
        // address; the receiver has to convert the word back to that same base type.
        ai->OnNotify132(reinterpret_cast<tAIWord>(attacker),
                        reinterpret_cast<tAIWord>(static_cast<cDynamicPropExtension*>(this)));
    }
    // The explosion goes out before the prop is let go: its handler tells the holder's player that
    // the held explosive is spent, which a holder already let go of would never hear here.
    if (cBroadcastManager* broadcasts = ai != nullptr ? ai->GetBroadcastManager() : nullptr) {
        cExplosiveExplodeBroadcastEvent explode;
        explode.mActor = attacker;
        explode.mProp = mOwnerProp;
        broadcasts->Broadcast(explode, "ai/weaponmanager/explosive/explosive", __LINE__);
    }
    // When the break command is not accepted, the environment manager is told of a hit with zero
    // damage instead.
    if (!mOwnerProp->SendPortableCommand(BREAK_COMMAND, 0, -1)) {
        if (cEnvironmentManager* environment = ai != nullptr ? ai->GetEnvironmentManager() : nullptr)
            environment->OnPropHit(attacker, mOwnerProp, 0.0f, 0, 0);
    }
    ReleaseLuredZombies();
}

// Does the same as PutOut but reports nothing back to the caller.
void cExplosive::Disarm() {
    if (mFuseState != FUSE_IDLE && mFuseState != FUSE_LIT_HERE) return;
    mFuseState = FUSE_IDLE;
    if (mOwnerProp->mTransform != nullptr) mOwnerProp->mTransform->mFlag2 &= ~FLAG2_LIT;
    ClearKeyedTimer(FUSE_TIMER);
    ClearKeyedTimer(USE_TIMER);
}

// Another blast may set this one off only while it is unlit, in the world and held by no actor.
bool cExplosive::CanExplodeInExplosion() const {
    const cExplosiveItem* item = AsItem<cExplosiveItem>(mOwnerProp->mItemDef);
    const tPropTransform* transform = mOwnerProp->mTransform;
    return item != nullptr && item->mCanExplodeInExplosion && mFuseState <= FUSE_IDLE &&
           mHolder.GetActor() == nullptr && transform != nullptr &&
           (transform->mFlag2 & cDynamicProp::FLAG2_IN_WORLD) != 0;
}

// A flag in either of the two flag words is enough. The fuse state is not looked at here, so
// OnContact adds that check itself.
bool cExplosive::CanExplodeOnCollision() const {
    const cExplosiveItem* item = AsItem<cExplosiveItem>(mOwnerProp->mItemDef);
    const tPropTransform* transform = mOwnerProp->mTransform;
    return item != nullptr && item->mCanExplodeOnCollision && mHolder.GetActor() == nullptr && transform != nullptr &&
           ((transform->mFlag & FLAG_COLLISION_FUSE) != 0 || (transform->mFlag2 & FLAG2_COLLISION_FUSE) != 0);
}

// A qualifying contact detonates without a lit fuse and skips any time left on one.
void cExplosive::OnContact(cDynamicProp* other, const void* contact) {
    if (CanExplodeOnCollision() && mFuseState < FUSE_DETONATING) Detonate();
    cPlayerWeapon::OnContact(other, contact);
}

void cExplosive::Reset() {
    for (tValueKey& record : mValueKeys) record = tValueKey();
    for (int32_t& counter : mCounters) counter = 0;
    mFlagByte = 0;
    if (mOwnerProp->mTransform != nullptr) mOwnerProp->mTransform->mFlag2 &= ~FLAG2_LIT;
    mTargetPoint = COORD3(0.0f, 0.0f, 0.0f);
    mThrustJitter = COORD3(0.0f, 0.0f, 0.0f);
    for (int16_t& lured : mLured) lured = NO_LURED_ZOMBIE;
    mLuredCount = 0;
    mFuseState = FUSE_IDLE;
    // The running fuse is zeroed but the default is not touched here, so a later Ignite with a
    // negative value still has a length to use.
    mFuse = 0.0f;
    cPlayerWeapon::Reset();
}

// Advances the fuse by the elapsed seconds after the base update. A fuse of 0.05 with steps of
// 0.03 goes to 0.02, then to -0.01, which detonates; the update after that explodes. A fuse
// landing exactly on zero waits for one more step.
void cExplosive::Update(float seconds) {
    cPlayerWeapon::Update(seconds);
    switch (mFuseState) {
        case FUSE_LIT_HERE:
            mFuse -= seconds;
            if (mFuse < 0.0f) Detonate();
            ApplyThrust();
            break;
        case FUSE_LIT_ELSEWHERE:
            // The controlling machine detonates; this one only keeps the time left.
            mFuse = std::max(0.0f, mFuse - seconds);
            break;
        case FUSE_DETONATING: Explode(); break;
        default: break;
    }
}

// Pushes a self-propelled explosive away from its nozzle while the fuse is counted here. It needs
// a physics body and a model that has the nozzle node; otherwise nothing moves.
void cExplosive::ApplyThrust() {
    const cExplosiveItem* item = AsItem<cExplosiveItem>(mOwnerProp->mItemDef);
    cPhysicsObject* body = mOwnerProp->mPhysicsObject;
    const cTransModel* model = mOwnerProp->mModelInstance;
    if (item == nullptr || !item->mSelfPropelled || body == nullptr || model == nullptr ||
        model->GetNumNodes() <= NOZZLE_NODE)
        return;
    const COORD3 nozzle = mOwnerProp->GetNodeModelMatrix(NOZZLE_NODE).GetTranslation();
    // The spin wanders a little each frame, never upwards.
    const auto wander = [](float value) { return value + (RandomInt(2) == 1 ? JITTER_STEP : -JITTER_STEP); };
    // Each axis moves by 0.01 up or down and is then clamped, so x at 1.0 stays there on an upward
    // step. The y axis stops at zero, which keeps the spin from pointing up in the body's own
    // space.
    mThrustJitter.x = std::clamp(wander(mThrustJitter.x), -1.0f, 1.0f);
    mThrustJitter.y = std::clamp(wander(mThrustJitter.y), -1.0f, 0.0f);
    mThrustJitter.z = std::clamp(wander(mThrustJitter.z), -1.0f, 1.0f);
    MATRIX44 world;
    body->GetTransform(world);
    COORD3 spin = world.TransformVector(mThrustJitter) * item->mPropelledSpinImpulse;
    // The direction runs from the nozzle through the model's origin, and normalizing it leaves the
    // strength to the item's impulse alone.
    COORD3 thrust = world.TransformVector(COORD3::SafeNormalize(nozzle * -1.0f)) * item->mPropelledForwardImpulse;
    if (mOwnerProp->GetItemNameHash() == ACETYLENE_TANK_HASH) {
        // The tank skids along the ground: the more its thrust points up, the more the spin steers it.
        const float w = std::fabs(Dot(COORD3::SafeNormalize(thrust), COORD3(0.0f, 1.0f, 0.0f)));
        // With a normalized thrust whose y is 0.25, x and z become a quarter spin and three
        // quarters thrust. The weight must be taken before the y parts are zeroed, or it would be
        // 0.
        thrust.x = spin.x * w + thrust.x * (1.0f - w);
        thrust.z = spin.z * w + thrust.z * (1.0f - w);
        spin.y = thrust.y = 0.0f;
    }
    // The spin acts at the nozzle's world position, where an off-centre push turns the body, while
    // the thrust is applied as a plain linear impulse.
    body->ApplyPointImpulse(spin, world.TransformPoint(nozzle));
    body->ApplyLinearImpulse(thrust);
}

// Rolls the default fuse once per definition, so later ignitions that ask for the default get the
// same length. A delay of 4 with a variation of 0.5 gives something between 3.5 and 4.5. A
// definition of another item kind leaves both fuse values alone.
const cBaseItem* cExplosive::SetItemDefinition(const cBaseItem* definition) {
    const cBaseItem* result = cPlayerWeapon::SetItemDefinition(definition);
    const cExplosiveItem* item = AsItem<cExplosiveItem>(definition);
    if (item != nullptr) {
        const float variance = item->mMaxDelayVariation;
        mDefaultFuse = item->mDetonationDelay + RandomFloatRange(-variance, variance);
        mFuse = mDefaultFuse;
    }
    return result;
}

void cExplosive::TakeDamage(float damage, const COORD3* hitPosition) {
    mOwnerProp->ApplyDamage(damage, hitPosition);
    // The negative value selects the default fuse; on an explosive that is already lit, the call
    // changes nothing.
    if (mInfo.mIgniteOnDamage) Ignite(-1.0f);
}

// Lights a shortened fuse once health has dropped below the threshold; health exactly at it does
// not light. Half the item's delay is used, so 4 becomes 2, without the random variation. The
// default fuse stands in when the definition is not an explosive's.
void cExplosive::Hit() {
    cPlayerWeapon::Hit();
    if (GetHealthFraction() >= HIT_IGNITE_HEALTH) return;
    const cExplosiveItem* item = AsItem<cExplosiveItem>(mOwnerProp->mItemDef);
    Ignite(0.5f * (item != nullptr ? item->mDetonationDelay : mDefaultFuse));
}

// The single rocket lights as soon as it is equipped, before the base class handles the call.
void cExplosive::Equip(int32_t value) {
    if (mOwnerProp->GetItemNameHash() == SINGLE_ROCKET_HASH) Ignite(-1.0f);
    cPlayerWeapon::Equip(value);
}

// A blocked weapon detonates at once, whatever time is left on the fuse.
void cExplosive::OnUseBlocked(bool weaponBlocked) {
    if (weaponBlocked && mFuseState < FUSE_DETONATING) Detonate();
    cPlayerWeapon::OnUseBlocked(weaponBlocked);
}

// Points are accepted only while this machine counts the fuse, so they are fixed once detonation
// begins and ReadPoint starts handing them out.
bool cExplosive::StorePoint(int32_t index, const COORD3& point) {
    if (mFuseState != FUSE_LIT_HERE) return false;
    if (index < 0 || index >= NUM_POINTS) {
        dbLog("cExplosive::StorePoint: index %d outside the %d points\n", index, NUM_POINTS);
        return false;
    }
    mPoints[index] = point;
    return true;
}

// Succeeds only from detonation onwards and only for the two ball items. On failure the output is
// left unchanged, so the caller must check the result before using it.
bool cExplosive::ReadPoint(int32_t index, COORD3& out) const {
    if (mFuseState != FUSE_DETONATING && mFuseState != FUSE_EXPLODED) return false;
    const uint32_t hash = mOwnerProp->GetItemNameHash();
    if (hash != BRASSWINGBALL_HASH && hash != FIREBALL_HASH) return false;
    if (index < 0 || index >= NUM_POINTS) return false;
    out = mPoints[index];
    return true;
}
