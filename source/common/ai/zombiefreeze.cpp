// A zombie's freeze (a small per-frame machine in its update info: building, freezing, frozen
// solid, thawing), the electrify hold that twitches and drains it until a killing hit, and the
// torch touches that set it on fire.
#include <cmath>

#include "library/systemlib/common/debug.h"
#include "source/common/ai/hitinfo.h"
#include "source/common/ai/zombieeffects.h"
#include "source/common/ai/zombieinfo.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/scene.h"

namespace {

constexpr float FULL_FREEZE_TARGET = 0.75f;  // above it the owner freezes the zombie fully everywhere
// Just above the target of 1, so a full frost can never compare as less than the target in
// UpdateFreeze.
constexpr float MAX_FROST = 1.0001f;
// Lets frost grow on a zombie that is taking damage, but only while this event is active in its
// animation.
constexpr uint32_t FREEZE_ANIM_EVENT = 0xE66014AD;
constexpr float SPARK_END_MIN = 1.0f;
constexpr float SPARK_END_RANGE = 1.5f;
constexpr float TWITCH_WINDOW = 0.1f;
// Half the width of the twitch: the pose jumps to at most 0.02 on either side of the held time.
constexpr float TWITCH_RANGE = 0.02f;
constexpr int32_t HIT_TYPE_ELECTRIFY_KILL = 25;
constexpr int32_t ELECTRIFY_KILL_REACTION = 51;
constexpr float ELECTRIFY_KILL_IMPULSE = 2.0f;
constexpr float TORCH_DAMAGE = 0.75f;
constexpr float TORCH_BURN_MIN = 40.0f;
constexpr float TORCH_BURN_RANGE = 30.0f;
// Inclusive: player indices 0 to 13 are accepted as the source of a torch touch.
constexpr int32_t MAX_TORCH_PLAYER = 13;

float Now(const cZombieInfo& zombie) {
    const cScene* scene = zombie.GetScene();
    return scene != nullptr ? scene->GetElapsedSeconds() : 0.0f;
}

// The finite test is needed for infinity, which would pass the comparison and give a freeze that
// never ends.
bool FinitePositive(float value) { return std::isfinite(value) && value > 0.0f; }

// The states in which frost grows on a freezing zombie.
bool FrostGrows(const cZombieInfo& zombie) {
    // A zombie in any state not listed keeps its frost as it is, so it cannot become frozen solid
    // until it returns to a listed one.
    switch (zombie.GetState()) {
        case ZOMBIESTATE_IDLE:
        case ZOMBIESTATE_CHASE:
        case ZOMBIESTATE_CRAWLIDLE:
        case ZOMBIESTATE_CRAWLING:
        case ZOMBIESTATE_GETUP:
        case ZOMBIESTATE_WANDER:
        case ZOMBIESTATE_SQUIRM:
        case ZOMBIESTATE_FEASTING:
        case ZOMBIESTATE_REACHUP:
        case ZOMBIESTATE_SLOTFONDLING:
        case ZOMBIESTATE_BLOCKED:
            return true;
        case ZOMBIESTATE_TAKINGDAMAGE:
            return zombie.HasActiveAnimEvent(FREEZE_ANIM_EVENT);
        default:
            return false;
    }
}

}  // namespace

// ---- Freezing ----

void cZombieInfo::SetFreezeParams(float time, float rate, float level, const cBaseItem* item) {
    if (IsMercenaryOrLooter() || mUpdateInfo == nullptr) return;
    // The level only has to be finite, as it may be zero or below; time and rate must be above
    // zero, or the machine would never advance or run out.
    if (!FinitePositive(time) || !FinitePositive(rate) || !std::isfinite(level)) {
        dbLog("Zombie %d: freeze refused (time %f, rate %f, level %f)\n", mZombieIndex, static_cast<double>(time),
              static_cast<double>(rate), static_cast<double>(level));
        return;
    }
    tZombieUpdateInfo& info = *mUpdateInfo;
    // A zombie already building or freezing keeps its state, but its target, rate, time and item
    // are still replaced below.
    if (info.mFreezeState == tZombieUpdateInfo::FREEZE_STATE_THAWING ||
        info.mFreezeState == tZombieUpdateInfo::FREEZE_STATE_NONE) {
        info.mFreezeState = tZombieUpdateInfo::FREEZE_STATE_BUILDING;
    } else if (info.mFreezeState == tZombieUpdateInfo::FREEZE_STATE_FROZEN) {
        // Shortly after turning solid, a new freeze is refused entirely and the parameters of the
        // running one stay untouched. After that delay the build-up starts over.
        if (Now(*this) - info.mFrozenSolidTime < FREEZE_REFUSE_SECONDS) return;
        info.mFreezeState = tZombieUpdateInfo::FREEZE_STATE_BUILDING;
    }
    // Capped at 1 because the freeze level is capped there as well.
    info.mTargetFreezeLevel = level >= 1.0f ? 1.0f : level;
    info.mFreezeRate = rate;
    info.mFreezeTime = time;
    info.mFreezeItem = item;
}

void cZombieInfo::StartFreezing(float time, float rate, const cBaseItem* item) {
    if (IsMercenaryOrLooter()) return;
    if (!FinitePositive(time) || !FinitePositive(rate)) {
        dbLog("Zombie %d: freeze refused (time %f, rate %f)\n", mZombieIndex, static_cast<double>(time),
              static_cast<double>(rate));
        return;
    }
    // Set before the record test, so the flag marks the freeze in both cases.
    mFireFlags |= FIRE_FREEZE_TIMER;
    if (mUpdateInfo == nullptr) {
        // With no update record there is no gradual frost: the zombie is frozen at once, and only
        // the flag and the end time carry the freeze.
        FreezeSolid(time);
        return;
    }
    mUpdateInfo->mFreezeRate = rate;
    mUpdateInfo->mFreezeTime = time;
    mUpdateInfo->mFreezeItem = item;
    // Frost is not reset, so it grows on from its present amount. A zombie already at full frost
    // turns solid again at the next update in which frost may grow.
    mUpdateInfo->mFreezeState = tZombieUpdateInfo::FREEZE_STATE_FREEZING;
}

void cZombieInfo::FreezeSolid(float time) {
    if (!FinitePositive(time)) {
        dbLog("Zombie %d: freeze refused (time %f)\n", mZombieIndex, static_cast<double>(time));
        return;
    }
    const float now = Now(*this);
    mFireFlags |= FIRE_FREEZE_TIMER;
    // Written even without an update record, and so the only clock such a zombie has. With a
    // record, UpdateFreeze times the solid spell from mFrozenSolidTime and mFreezeTime.
    mFreezeEndTime = now + time;
    if (mUpdateInfo == nullptr) return;
    mUpdateInfo->mFreezeLevel = 1.0f;
    mUpdateInfo->mTargetFreezeLevel = 1.0f;
    // Mercenaries and looters can be frozen solid but never show frost, the same rule as in
    // SetFrostAmount.
    if (!IsMercenaryOrLooter()) mUpdateInfo->mFrostAmount = 1.0f;
    mUpdateInfo->mFreezeState = tZombieUpdateInfo::FREEZE_STATE_FROZEN;
    mUpdateInfo->mFrozenSolidTime = now;
}

// Takes no frame time: the rate is added once per call, so how fast a freeze builds or thaws
// depends on how often this runs.
void cZombieInfo::UpdateFreeze() {
    if (mUpdateInfo == nullptr) return;
    tZombieUpdateInfo& info = *mUpdateInfo;
    cZombieEffectServices& services = GetZombieEffectServices();
    switch (info.mFreezeState) {
        case tZombieUpdateInfo::FREEZE_STATE_BUILDING:
            info.mFreezeLevel = std::fmin(1.0f, info.mFreezeLevel + info.mFreezeRate);
            // The state is not changed here; the move to freezing is left to the event. On a
            // machine that does not own the zombie the code goes on to the next test, and with a
            // target of 1 the capped level never exceeds it, so the zombie stays building until
            // the event arrives.
            if (info.mTargetFreezeLevel > FULL_FREEZE_TARGET && IsLocallyOwned()) {
                // The full freeze starts on every machine through the event's handler.
                cTimedEffectBroadcastEvent event;
                event.SetFreeze(this, nullptr, info.mFreezeTime, info.mFreezeRate, info.mTargetFreezeLevel,
                                const_cast<cBaseItem*>(info.mFreezeItem));
                services.Broadcast(*this, event, __LINE__);
                return;
            }
            // A weak freeze peaks and then thaws without ever turning solid: with target 0.5 and
            // rate 0.2 the level goes 0.2, 0.4, 0.6 and the third call starts the thaw.
            if (info.mFreezeLevel > info.mTargetFreezeLevel) info.mFreezeState = tZombieUpdateInfo::FREEZE_STATE_THAWING;
            return;
        case tZombieUpdateInfo::FREEZE_STATE_FREEZING: {
            info.mFreezeLevel = std::fmin(1.0f, info.mFreezeLevel + info.mFreezeRate);
            // Forced each call, since SetFreezeParams may lower the target while the zombie is
            // freezing.
            info.mTargetFreezeLevel = 1.0f;
            // Fire and freeze do not run together: the first freezing update puts the flames out,
            // whether or not frost can grow yet.
            if (info.mOnFire) ExtinguishFire();
            if (!FrostGrows(*this)) return;
            // Kept because FreezeSolid sets the frost to 1, after which it could no longer be told
            // whether the zombie was already fully frosted. The sound is played only if it was
            // not.
            const float before = info.mFrostAmount;
            const float frost = std::fmin(MAX_FROST, info.mFrostAmount + info.mFreezeRate);
            // With frost 0.95 and rate 0.1 the sum is capped at 1.0001, the test fails and the
            // zombie turns solid; from 0.8 it would be 0.9 and stay freezing.
            if (frost < info.mTargetFreezeLevel) {
                SetFrostAmount(frost);
                return;
            }
            FreezeSolid(info.mFreezeTime);
            if (before < 1.0f) services.PlayFreezeSound(*this);
            if (mDeadReckonInfo != nullptr) {
                constexpr uint32_t KIND_MASK = tZombieDeadReckonInfo::OWNERSHIP_KIND_MASK;
                constexpr uint32_t KIND_2 = 2u << tZombieDeadReckonInfo::OWNERSHIP_KIND_SHIFT;
                // Only a kind of exactly 2 is cleared; other kinds and the remaining flag bits are
                // kept.
                if ((mDeadReckonInfo->mFlags & KIND_MASK) == KIND_2) mDeadReckonInfo->mFlags &= ~KIND_MASK;
            }
            return;
        }
        case tZombieUpdateInfo::FREEZE_STATE_FROZEN:
            if (Now(*this) - info.mFrozenSolidTime > info.mFreezeTime)
                info.mFreezeState = tZombieUpdateInfo::FREEZE_STATE_THAWING;
            return;
        case tZombieUpdateInfo::FREEZE_STATE_THAWING: {
            // Level and frost fall by the same step. With a step of 0.25, a zombie full in both
            // needs four calls to thaw.
            const float k = info.mFreezeRate * THAW_FACTOR;
            info.mFreezeLevel -= k;
            if (info.mFrostAmount > 0.0f) info.mFrostAmount -= k;
            // Both have to run out. After a weak freeze the frost may be at zero from the start,
            // and the level alone decides.
            if (info.mFrostAmount <= 0.0f && info.mFreezeLevel <= 0.0f) Thaw();
            return;
        }
        default:
            return;
    }
}

void cZombieInfo::ClearFreeze() {
    if (mUpdateInfo == nullptr) return;
    tZombieUpdateInfo& info = *mUpdateInfo;
    // Resets the record only. The timer flag and the end time live outside it and are cleared by
    // Thaw, so use that to end a freeze completely.
    info.mFreezeState = tZombieUpdateInfo::FREEZE_STATE_NONE;
    info.mTargetFreezeLevel = 0.0f;
    info.mFreezeTime = -1.0f;
    info.mFreezeRate = -1.0f;
    info.mFrozenSolidTime = -1.0f;
    info.mFreezeLevel = 0.0f;
    info.mFreezeItem = nullptr;
    info.mFrostAmount = 0.0f;
}

void cZombieInfo::Thaw() {
    ClearFreeze();
    mFireFlags &= static_cast<uint8_t>(~FIRE_FREEZE_TIMER);
    mFreezeEndTime = 0.0f;
}

void cZombieInfo::SetFrostAmount(float amount) {
    // Stores the amount without clamping, so the caller has to keep it in range.
    if (mUpdateInfo != nullptr && !IsMercenaryOrLooter()) mUpdateInfo->mFrostAmount = amount;
}

// ---- Electrify ----

int32_t cZombieInfo::GetElectrifyEffectId(int32_t hitType) {
    switch (hitType) {
        case 3:
            return 134;
        case 49:
            return 190;
        case 60:
            return 249;
        case 100:
            return 317;
        default:
            // Not an error: StartElectrify then spawns no sparks but still holds and drains the
            // zombie.
            return -1;
    }
}

void cZombieInfo::StartElectrify(const COORD3& contact, int32_t hitType, int32_t propId, int32_t callerValue) {
    // A touch during a running hold is ignored. Otherwise the spark handle would be overwritten
    // and the held time would move along with the twitching pose.
    if (IsDead() || mElectrifyActive || mUpdateInfo == nullptr || mAnimInfo == nullptr) return;
    cZombieEffectServices& services = GetZombieEffectServices();
    tZombieUpdateInfo& info = *mUpdateInfo;
    mElectrifyActive = true;
    info.mElectrifyContact = contact;
    // The moment in the animation at which the touch came; UpdateElectrify keeps pulling the pose
    // back to it.
    info.mElectrifyHoldTime = mAnimInfo->mSlots[0].mTime;
    info.mElectrifyCallerValue = callerValue;
    const int32_t effect = GetElectrifyEffectId(hitType);
    info.mElectrifyEffect = effect != -1 ? services.SpawnSparks(*this, effect, propId) : -1;
    info.mElectrifyPropId = propId;
    services.PlayElectrifySound(*this);
}

void cZombieInfo::StopElectrify() {
    // Cleared before the record test, so the hold ends even for a zombie that has lost its update
    // record.
    mElectrifyActive = false;
    if (mUpdateInfo == nullptr) return;
    tZombieUpdateInfo& info = *mUpdateInfo;
    cZombieEffectServices& services = GetZombieEffectServices();
    // The sparks linger for 1 to 2.5 seconds: at time 100 with a roll of 0.6 they are set to end
    // at 101.6.
    if (info.mElectrifyEffect != -1)
        services.EndSparksAt(*this, info.mElectrifyEffect,
                             Now(*this) + SPARK_END_MIN + services.RandomFloat(SPARK_END_RANGE));
    info.mElectrifyEffect = -1;
    info.mElectrifyContact = COORD3(0.0f, 0.0f, 0.0f);
    info.mElectrifyHoldTime = -1.0f;
    info.mElectrifyPropId = -1;
    info.mElectrifyCallerValue = 0;
}

bool cZombieInfo::UpdateElectrify(float) {
    // False only without an update record. A zombie that is not electrified returns true without
    // being changed.
    if (!mElectrifyActive || mUpdateInfo == nullptr) return mUpdateInfo != nullptr;
    cZombieEffectServices& services = GetZombieEffectServices();
    tZombieUpdateInfo& info = *mUpdateInfo;
    // Prop and contact are copied first because StopElectrify resets both before the killing hit
    // is built from them.
    const int32_t propId = info.mElectrifyPropId;
    const COORD3 contact = info.mElectrifyContact;
    // No item definition carries a damage-per-tick value: every electric prop deals the default.
    const float damage = ELECTRIFY_DEFAULT_DAMAGE;
    // Tested before the drain, so the last tick goes through ProcessHit and never as a plain
    // subtraction. If the damage were 4, a health of 10 would go to 6, then 2, and the third tick
    // would kill.
    if (mHealth - damage <= 0.0f) {
        StopElectrify();
        // One machine kills: the prop's holder's, else the zombie's owner's.
        cGameActor* holder = services.GetPropHolder(*this, propId);
        const bool mine = holder != nullptr ? services.IsLocalPlayer(*this, *holder) : IsLocallyOwned();
        // The other machines have ended the hold as well, but leave the health as it is and deal
        // no hit.
        if (!mine) return true;
        tHitInfo hit;
        hit.mVictimZombie = this;
        hit.mAttackType = HIT_TYPE_ELECTRIFY_KILL;
        hit.mReaction = hit.mDeathReaction = ELECTRIFY_KILL_REACTION;
        hit.mDamage = hit.mHitMagnitude = damage;
        hit.mHitMagnitude = ELECTRIFY_KILL_IMPULSE;
        hit.mAttacker = holder;
        hit.mSource = services.GetProp(*this, propId);
        hit.mSourcePropId = propId;
        hit.mContactPoint = contact;
        services.ProcessHit(*this, hit);
        return true;
    }
    if (mAnimInfo != nullptr) {
        // The pose is held at the touch, twitching in place.
        tZombieAnimSlot& slot = mAnimInfo->mSlots[0];
        // The animation may run 0.1 past the held time before it is pulled back. With a hold at
        // 2.0, passing 2.1 sends it to somewhere between 1.98 and 2.02.
        if (slot.mTime > info.mElectrifyHoldTime + TWITCH_WINDOW) {
            slot.mTime = info.mElectrifyHoldTime + services.RandomFloat(2.0f * TWITCH_RANGE) - TWITCH_RANGE;
            // Set to the held time itself, without the random offset given to the pose.
            slot.mLastRootTime = info.mElectrifyHoldTime;
        }
    }
    mHealth -= damage;
    return true;
}

// ---- Torch touches ----

void cZombieInfo::OnTorchTouchLimit(int32_t propId, int32_t playerIndex) {
    if (!GetUpdating()) return;
    // Every touch that gets here costs health, even on a zombie already burning. It comes before
    // the dead test so that a touch that kills does not also light the body.
    SetHealth(mHealth - TORCH_DAMAGE);
    if ((mUpdateInfo != nullptr && mUpdateInfo->mOnFire) || IsDead()) return;
    cZombieEffectServices& services = GetZombieEffectServices();
    // Between 40 and 70: a roll of 12 gives a burn of 52.
    const float duration = TORCH_BURN_MIN + services.RandomFloat(TORCH_BURN_RANGE);
    cGameActor* attacker = services.GetPropHolder(*this, propId);
    const cBaseItem* item = services.GetPropItem(*this, propId);
    // Whoever holds the torch gets the credit; the player index is only the fallback for a prop
    // nobody holds.
    if (attacker == nullptr) {
        if (playerIndex < 0 || playerIndex > MAX_TORCH_PLAYER) return;
        attacker = services.GetPlayer(*this, playerIndex);
    }
    // Catches a player slot with no actor as well as an attacker who is down. The touch has then
    // done its damage but starts no fire.
    if (attacker == nullptr || services.IsIncapacitated(*attacker)) return;
    cTimedEffectBroadcastEvent event;
    event.Set(this, attacker, duration, const_cast<cBaseItem*>(item));
    // The zombie is not lit here: the fire goes out as an event that carries the burn time, the
    // attacker and the item.
    services.Broadcast(*this, event, __LINE__);
}
