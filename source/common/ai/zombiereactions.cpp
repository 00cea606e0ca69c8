// The reaction side of a zombie's damage: the hit-reaction kind from the animation events, the side a
// blow lands on a lying zombie, the adjustment of a hit's reaction, and the attack tests.
#include <cmath>
#include <cstring>
#include <initializer_list>

#include "library/renderlib/common/animdecompressionbuffer.h"
#include "source/common/ai/hitinfo.h"
#include "source/common/ai/zombiedamage.h"
#include "source/common/ai/zombieinfo.h"
#include "source/common/animation/zombieanimnodes.h"
#include "source/common/assets/assetfactoryobjects/item/zombieitems.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/core/config.h"

namespace {

constexpr uint32_t EVENT_ON_BACK = 0xBBF5984A;
constexpr uint32_t EVENT_ON_BELLY = 0x3AAAE6FF;
constexpr uint32_t EVENT_KIND_3 = 0x3B226537;
constexpr uint32_t EVENT_KIND_4 = 0x05B200A0;
constexpr uint32_t EVENT_ON_FACE = 0xBBF7C9C0;
constexpr uint32_t EVENT_ON_SIDE = 0xBBFDFC9A;
constexpr float PI = 3.14159265f;

bool IsOneOf(int32_t value, std::initializer_list<int32_t> values) {
    for (int32_t v : values)
        if (v == value) return true;
    return false;
}

// Brings an angle into -PI to PI by whole turns, so 1.5 PI becomes -0.5 PI. The loops take one
// step per turn, so callers should pass angles within a few turns of zero.
float WrapAngle(float angle) {
    while (angle > PI) angle -= 2.0f * PI;
    while (angle < -PI) angle += 2.0f * PI;
    return angle;
}

// The angle between the heading and the direction from one point to another, in degrees 0 to 180.
float RelativeAngleDegrees(float heading, const COORD3& from, const COORD3& to) {
    // Both atan2(dx, dz) and the headings here measure from +z towards +x. With heading 0, a
    // target straight along +x gives 90 and one along -z gives 180. Height plays no part.
    const float dx = to.x - from.x;
    const float dz = to.z - from.z;
    // Two points on the same vertical line have no direction between them; they count as straight
    // ahead, so a facing test with a positive limit passes.
    if (dx == 0.0f && dz == 0.0f) return 0.0f;
    return std::fabs(WrapAngle(std::atan2(dx, dz) - heading)) * 180.0f / PI;
}

// Without a behaviour item the limit is 180 degrees. Callers compare with a strict less-than, so
// an angle equal to the limit fails.
float FacingLimit(const cZombieInfo& zombie) {
    const cZombieBehaviourItem* behaviour = zombie.GetBehaviourItem();
    return behaviour != nullptr ? behaviour->mCanAttackFacingAngle : 180.0f;
}

// The -1 for a missing attacker equals none of the states that ChooseZombieHitReactionType
// compares with, so a hit without an attacker falls through to the general rules.
int32_t AnimStateOf(const cGameActor* actor) {
    return actor != nullptr ? actor->GetStatusInfo().GetCurrentAnimState() : -1;
}

}  // namespace

bool cZombieInfo::IsDeadState() const {
    const int32_t state = GetState();
    return state == 6 || state == 41 || state == 52;
}

bool cZombieInfo::IsAttackLocked() const {
    if (mUpdateInfo == nullptr || !UsesBodyTypeSelect()) return false;
    return (mUpdateInfo->mFlagByte2 & tZombieUpdateInfo::FLAG2_ATTACK_LOCK) != 0;
}

// Falls with the square of the time left in slot 0: at the start it is 1, halfway through it is
// 0.25, at the end 0. Missing animation data or a clip of 0.01 or shorter gives 1, which also
// keeps the division away from zero.
float cZombieInfo::GetAnimRemainingFactor() const {
    if (mAnimInfo == nullptr) return 1.0f;
    const tZombieAnimSlot& slot = mAnimInfo->mSlots[0];
    const float length = slot.mResource != nullptr ? slot.mResource->mDuration : 0.0f;
    if (length <= 0.01f) return 1.0f;
    float left = 1.0f - slot.mTime / length;
    left *= left;
    return left < 0.0f ? 0.0f : left > 1.0f ? 1.0f : left;
}

// An event counts as active at both ends of its interval. An out-of-range slot, or one without an
// entry or events, has no active event.
bool cZombieInfo::IsAnimEventActiveInSlot(uint32_t key, int32_t slot) const {
    if (mAnimInfo == nullptr || slot < 0 || slot >= tZombieAnimInfo::NUM_SLOTS) return false;
    const tZombieAnimSlot& s = mAnimInfo->mSlots[slot];
    if (s.mEntry == nullptr || s.mEntry->mEvents == nullptr) return false;
    for (int32_t i = 0; i < s.mEntry->mEventCount; ++i) {
        const tZombieAnimEvent& event = s.mEntry->mEvents[i];
        if (event.mEvent == key && event.mStart <= s.mTime && s.mTime <= event.mEnd) return true;
    }
    return false;
}

// Works on the zombie passed in and stores the kind in its update info, where GetHitSide and
// ChooseZombieHitReactionType read it. They see the kind of the last call, so this must run before
// them when the animation has moved on.
void cZombieInfo::SetHitReactionKind(cZombieInfo* zombie, float) {
    if (zombie == nullptr || zombie->mUpdateInfo == nullptr) return;
    const int32_t state = zombie->GetState();
    // The event may come from the general query or from either of the first two animation slots,
    // so it is still found when just one slot carries it.
    auto has = [zombie](uint32_t event) {
        return zombie->HasActiveAnimEvent(event) || zombie->IsAnimEventActiveInSlot(event, 0) ||
               zombie->IsAnimEventActiveInSlot(event, 1);
    };
    int32_t kind = 0;
    // In these states the first matching event wins and no event leaves kind 0. With the back and
    // side events both active the result is 1.
    if (IsOneOf(state, {4, 5, 9, 10, 15, 18, 28, 39, 45, 48})) {
        if (has(EVENT_ON_BACK))
            kind = 1;
        else if (has(EVENT_ON_BELLY))
            kind = 2;
        else if (has(EVENT_KIND_3))
            kind = 3;
        else if (has(EVENT_KIND_4))
            kind = 4;
        else if (has(EVENT_ON_FACE))
            kind = 6;
        else if (has(EVENT_ON_SIDE))
            kind = 5;
    } else if (IsOneOf(state, {6, 7, 8, 13, 17, 41, 52})) {
        // Here the kind is 1 without any event, and later tests overwrite earlier ones. With the
        // face and side events both active the result is 5, whereas the branch above would give 6.
        // The order of these lines is therefore part of the rule.
        kind = 1;
        if (has(EVENT_ON_BELLY)) kind = 2;
        if (has(EVENT_ON_FACE)) kind = 6;
        if (has(EVENT_ON_SIDE)) kind = 5;
    }
    zombie->mUpdateInfo->mAnimEventKind = kind;
}

// Projects v on a horizontal axis at right angles to the heading and sorts the result into three
// bands. v is not normalised here, so its length counts against the 0.3 limits. The return value
// is a key chosen by the stored kind and, for most kinds, by the band.
uint32_t cZombieInfo::GetHitSide(const COORD3& v, int32_t* sideOut) const {
    const COORD3 forward(std::sin(mHeading), 0.0f, std::cos(mHeading));
    COORD3 axis(-forward.z, 0.0f, forward.x);
    // Lying on the belly swaps left and right. With heading 0 the axis is (-1, 0, 0), so v = (0.5,
    // 0, 0) gives t = -0.5 and side 0; with the belly event active t is 0.5 and the side is 2.
    if (HasActiveAnimEvent(EVENT_ON_BELLY)) axis = COORD3(-axis.x, 0.0f, -axis.z);
    const float t = v.x * axis.x + v.y * axis.y + v.z * axis.z;
    const int32_t side = t < -0.3f ? 0 : t < 0.3f ? 1 : 2;
    if (sideOut != nullptr) *sideOut = side;
    static constexpr uint32_t LYING[3] = {0x51583DA3, 0xE83CEFD9, 0xBF433A0F};
    static constexpr uint32_t ON_BACK[3] = {0x2D072176, 0xCFED6ACC, 0xBEEB70BA};
    // Kind 0, also used when there is no update info, ends in the default case: the middle ON_BACK
    // key whatever the side. sideOut has still received the real side.
    const int32_t kind = mUpdateInfo != nullptr ? mUpdateInfo->mAnimEventKind : 0;
    switch (kind) {
        case 1: return ON_BACK[side];
        case 2:
        case 5:
        case 6: return LYING[side];
        case 3: return 0x0F5B2BD4;
        case 4: return 0x8D1F85F0;
        default: return 0xCFED6ACC;
    }
}

// The tests run from the most specific to the most general, and the first that applies decides, so
// their order matters. Strength at or below zero takes a separate branch that falls back on the
// death reaction instead of the hit's own.
int32_t ChooseZombieHitReactionType(const tHitInfo& hit, bool forced, float strength) {
    const cZombieInfo* zombie = hit.mVictimZombie;
    if (zombie == nullptr || zombie->GetUpdateInfo() == nullptr || zombie->GetAnimInfo() == nullptr) return 1;
    // "No reaction" and the unset reaction both count as reaction 1 from here on.
    const int32_t r1 = hit.mReaction == tHitInfo::NO_HIT_TYPE || hit.mReaction == -1 ? 1 : hit.mReaction;
    const int32_t r2 = hit.mDeathReaction;
    const int32_t kind = zombie->GetUpdateInfo()->mAnimEventKind;
    const int32_t state = zombie->GetState();
    // A riding zombie keeps reactions 11, 55 and 84; others become 84 at zero strength or 85 above
    // it. This comes before the attack type and ragdoll tests, so neither can replace a riding
    // reaction.
    if (state == ZOMBIESTATE_RIDINGPUSHABLE) {
        if (r1 != 11 && r1 != 55 && r1 != 84) return strength <= 0.0f ? 84 : 85;
        return r1;
    }
    // These attack types keep their own reaction even at zero strength, past the kind table and
    // the ragdoll test.
    if (hit.mAttackType == 18 || hit.mAttackType == 20 || hit.mAttackType == 27) return r1;
    if (zombie->GetUpdateInfo()->mPreviousState == ZOMBIESTATE_RAGDOLL) return 21;
    const int32_t attackerState = AnimStateOf(hit.mAttacker);
    if (strength <= 0.0f) {
        if (attackerState == 188 || r2 == 38) return r2;
        // The lying kinds replace the death reaction: kind 1 gives 18 here but 16 in the switch
        // for positive strength. With kind 0, attack type 4 and the lowest limb bit set, the
        // result is 69; otherwise r2 stands.
        switch (kind) {
            case 1:
            case 5:
            case 6: return 18;
            case 2: return 21;
            case 3: return 4;
            case 4: return 57;
            default: return hit.mAttackType == 4 && (hit.mLimbMask & 0x1) != 0 ? 69 : r2;
        }
    }
    if (kind == 2) return 21;
    if (state == ZOMBIESTATE_FEASTING &&
        (attackerState == 152 || attackerState == 752 || attackerState == 882 || hit.mAttackType == 10)) {
        return 21;
    }
    switch (kind) {
        case 1:
        case 5:
        case 6: return 16;
        case 3: return 4;
        case 4: return 57;
        // A forced reaction replaces r1 by 10 just for a zombie with no special kind; the kinds
        // above ignore the flag.
        default: return forced ? 10 : r1;
    }
}

// ---- Attack tests ----

bool cZombieInfo::CanAttackActor(const tZombieAttackTarget& actor, float distanceSq) const {
    cZombieHitServices& services = GetZombieHitServices();
    if (actor.mActor == nullptr || actor.mBeingRemoved || !actor.mValid) return false;
    if (!services.IsLowFrequencyPick(*this, 7)) return false;
    // Busy actor.
    bool free = true;
    if (actor.mInAnimStateSet22) free = !actor.mHoldingUpdatingZombie;
    if (actor.mAnimState == 136 || actor.mNoAttackFlags) free = false;
    if ((gConfig.vardo_ghost_mode || actor.mImmune) && actor.mIsPlayer) free = false;
    // A player who carries nothing gets a pause after an attack: 3.0 by day, 2.0 by night. At 2.5
    // since the last one, the attack is open at night but not by day.
    if (actor.mIsPlayer && !actor.mCarrying && actor.mTimeSinceAttacked < (actor.mNight ? 2.0f : 3.0f)) free = false;
    if (actor.mAnimState == 74) free = false;
    if (!free) return false;
    // Facing, range and height.
    const COORD3& position = GetPosition();
    const float limit = actor.mNarrowFacing ? 90.0f : FacingLimit(*this);
    const bool facing = RelativeAngleDegrees(mHeading, position, actor.mPosition) < limit;
    // Later assignments override earlier ones: behaviour item, gas zombie, player control, then
    // carrying. A gas zombie has 2.2 squared, but against a player-controlled actor outside set
    // 298 it drops to 0.81, a reach of 0.9. Carrying beats them all with a reach of 3 and room for
    // 50 attackers.
    float rangeSq = 1.0f;
    if (mBehaviourItem != nullptr)
        rangeSq = mBehaviourItem->mMinDistanceToAttack * mBehaviourItem->mMinDistanceToAttack;
    if (IsGasZombie()) rangeSq = 2.2f * 2.2f;
    if (actor.mPlayerControlled) rangeSq = actor.mInAnimStateSet298 ? 1.5f * 1.5f : 0.81f;
    int32_t maxAttackers = 3;
    if (actor.mCarrying) {
        rangeSq = 3.0f * 3.0f;
        maxAttackers = 50;
    }
    // Written as a negated less-than so that a NaN distance is refused as well.
    if (!(distanceSq < rangeSq)) return false;
    const float heightLimit = actor.mCarrying || actor.mCarryingAlt ? 1.5240185f : 0.6096074f;
    if (std::fabs(actor.mPosition.y - position.y) > heightLimit) return false;
    // The zombie's own state and the game around it; the flags are read each time, since other code
    // switches them at run time.
    const tZombieUpdateInfo* info = mUpdateInfo;
    // The two answers must agree: an actor in set 33 needs a zombie whose held prop answers yes,
    // and an actor outside it needs one that answers no.
    if (actor.mInAnimStateSet33 != services.HeldPropAnswersSlot29(*this)) return false;
    // The null test on info has to stay ahead of the lines below, which read info without checking
    // it again.
    if (IsAttackLocked() || info == nullptr || info->mFreezeState != tZombieUpdateInfo::FREEZE_STATE_NONE) return false;
    if (info->mAttackCooldown > 0.0f || !facing) return false;
    if (IsOneOf(actor.mMainControllerState, {663, 78, 384, 383})) return false;
    if (gConfig.zombie_attack_disabled || gConfig.zombies_ignore_all_humans || actor.mCinematicForbidsAttacks)
        return false;
    if (IsHeadRemoved() || (info->mHeldProp != nullptr && UsesBodyTypeSelect())) return false;
    if (actor.mHoldsZombie && !actor.mIsPlayer) return false;
    if (actor.mManualCamera && !gConfig.zombie_attack_even_in_manual_cam) return false;
    if (actor.mDrivesPushable) return false;
    if (actor.mAttackers >= maxAttackers) return false;
    // While the timer runs, a zombie standing within 8 units of the protection point cannot
    // attack. Height is ignored, and it is the zombie's position that counts, not the actor's.
    if (actor.mProtectionTimer > 0.0f) {
        const float dx = position.x - actor.mProtectionPoint.x;
        const float dz = position.z - actor.mProtectionPoint.z;
        if (dx * dx + dz * dz <= 8.0f * 8.0f) return false;
    }
    if (info->mOnFire || (!IsLooter() && actor.mMounted) || info->mAttackEnabled == 0) return false;
    return actor.mHeldItemName == nullptr || std::strcmp(actor.mHeldItemName, "tikitorch") != 0;
}

// The counterpart of CanAttackActor with a fixed reach of 0.9 (0.81 squared). A held prop that
// answers slot 29 always refuses here, since there is no actor state to match it with.
bool cZombieInfo::CanAttackZombie(const cZombieInfo& other, float distanceSq) const {
    cZombieHitServices& services = GetZombieHitServices();
    const tZombieUpdateInfo* info = mUpdateInfo;
    const tZombieUpdateInfo* otherInfo = other.GetUpdateInfo();
    if (otherInfo == nullptr || info == nullptr || !services.IsLowFrequencyPick(*this, 7)) return false;
    if (other.IsTakingDamage() || other.GetState() == 30) return false;
    // A target playing one of these animations is left alone, whatever its state.
    switch (otherInfo->mCurrentAnimation) {
        case 0x7F98E461:
        case 0x14B1ACE8:
        case 0x6AF1C8E4:
        case 0x5B2E1058:
        case 0x38D46F14: return false;
        default: break;
    }
    const COORD3& position = GetPosition();
    if (!(distanceSq < 0.81f) || std::fabs(other.GetPosition().y - position.y) > 0.6096074f) return false;
    if (!(other.mHealth > 0.0f) || services.HeldPropAnswersSlot29(*this)) return false;
    if (IsAttackLocked() || info->mFreezeState != tZombieUpdateInfo::FREEZE_STATE_NONE || info->mAttackCooldown > 0.0f)
        return false;
    if (!(RelativeAngleDegrees(mHeading, position, other.GetPosition()) < FacingLimit(*this))) return false;
    if (gConfig.zombie_attack_disabled || gConfig.zombies_ignore_all_humans || services.CinematicForbidsAttacks(*this))
        return false;
    if (IsHeadRemoved() || (info->mHeldProp != nullptr && UsesBodyTypeSelect())) return false;
    return !info->mOnFire && info->mAttackEnabled != 0;
}

bool cZombieInfo::IsInFrontOrBehindActor(const COORD3& actorPosition, float actorHeading,
                                         const COORD3& zombiePosition) {
    // The grapple window's angle is 0 degrees: only a zombie exactly beside the actor fails.
    constexpr float GRAPPLE_WINDOW = 0.0f;
    const float dx = zombiePosition.x - actorPosition.x;
    const float dz = zombiePosition.z - actorPosition.z;
    const float length = std::sqrt(dx * dx + dz * dz);
    // Covers two equal positions, where the division below would be by zero.
    if (length <= 0.0f) return false;
    // The cosine of the angle between the actor's heading and the zombie. With heading 0, a zombie
    // at (1, 0, 1) gives about 0.71 and passes, as does one at (1, 0, -1) with -0.71; at (1, 0, 0)
    // it is 0 and fails.
    const float dot = (std::sin(actorHeading) * dx + std::cos(actorHeading) * dz) / length;
    return std::fabs(dot) > std::sin(GRAPPLE_WINDOW * 0.5f);
}
