// The zombie's damage side: limb tables, contact hits, bleeding, limb removal and segment hiding.
#include "source/common/ai/zombiedamage.h"

#include <cmath>
#include <cstring>

#include "library/systemlib/common/hash.h"
#include "library/systemlib/common/timer.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/broadcastmanager.h"
#include "source/common/ai/combatmanager/combatmanager.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/playerweapon.h"
#include "source/common/ai/environmentmanager/pushable.h"
#include "source/common/ai/environmentmanager/vehicle.h"
#include "source/common/ai/hitinfo.h"
#include "source/common/ai/physics/actorproxies.h"
#include "source/common/ai/prestigepointsmanager/prestigepointsmanager.h"
#include "source/common/ai/zombieinfo.h"
#include "source/common/assets/assetmanagers/zombieassetphysicsmanager.h"
#include "source/common/assets/assetmanagers/zombiemanager/zombiemanager.h"
#include "source/common/animation/events/zombieattackevents.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/cinematic/cinematic.h"
#include "source/common/cinematic/cinematicmanager.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/config.h"
#include "source/common/core/rumble.h"
#include "source/common/core/scene.h"

// HideBodySegment indexes this table by segment number, so a row's position must match its first
// column. No two rows share a mask bit, which lets one segment be hidden without touching another:
// segment 2 owns 0x20 and segment 3 owns 0x10.
const tZombieBodySegment ZombieBodySegmentTable[NUM_ZOMBIE_BODY_SEGMENTS] = {
    {0, 11, 12, 0x140C}, {1, 15, 15, 0x301}, {2, 24, 26, 0x20}, {3, 18, 20, 0x10}, {4, 7, 8, 0x80}, {5, 4, 5, 0x40},
};

// RemoveLimbWithEffect uses the position of a row both as the index here and as its bit in
// mRemovedLimbs, so rows must not be reordered. That field is written through a uint8_t cast: the
// eight rows fill it exactly, and a ninth would lose its bit.
const tZombieLimbPart ZombieLimbPartTable[NUM_ZOMBIE_LIMB_PARTS] = {
    {0, 15, "explodable_head", "", 1, 5, false, 15},
    {1, 20, "explodable_arm", "", 3, 1, false, 19},
    {2, 26, "explodable_arm", "", 2, 2, false, 25},
    {3, 5, "explodable_leg", "frozen_leg", 5, 3, false, 4},
    {4, 8, "explodable_leg", "frozen_leg", 4, 4, false, 7},
    {5, 11, "explodable_upper_body", "frozen_upper_body", 0, 9, false, 11},
    {6, 11, "explodable_full_body", "", 0, 8, true, 11},
    {7, 11, "explodable_full_body", "", 0, 9, false, 11},
};

// A limb may span several bone pairs, and FindNearestLimb takes the closest pair of them all. The
// last two rows name the same bones and so lie at equal distance; the strict comparison there
// keeps the earlier row, limb 5.
const tZombieLimbSegment ZombieLimbSegmentTable[NUM_ZOMBIE_LIMB_SEGMENTS] = {
    {0, 14, 15}, {1, 20, 22}, {1, 18, 20}, {2, 26, 28}, {2, 24, 26}, {3, 5, 6},
    {3, 4, 5},   {4, 8, 9},   {4, 7, 8},   {5, 11, 14}, {7, 11, 14},
};

namespace {

// The empty text hashes to 0 as the empty name.
uint32_t HashOrZero(const char* text) { return text != nullptr && text[0] != '\0' ? HashName(text) : 0u; }

// Holds the hashes of the two name columns of the limb table, row for row, so that lookups during
// play don't hash text again. A row with an empty name keeps 0, which callers can read as "no such
// effect".
struct tLimbHashes {
    uint32_t mExplosion[NUM_ZOMBIE_LIMB_PARTS];
    uint32_t mFrozen[NUM_ZOMBIE_LIMB_PARTS];
    tLimbHashes() {
        for (int32_t row = 0; row < NUM_ZOMBIE_LIMB_PARTS; ++row) {
            mExplosion[row] = HashOrZero(ZombieLimbPartTable[row].mExplosionEffectName);
            mFrozen[row] = HashOrZero(ZombieLimbPartTable[row].mFrozenVariantName);
        }
    }
};

// The static local is built on the first call, not at program start, and the language guarantees
// that this happens once even if several threads arrive together.
const tLimbHashes& LimbHashes() {
    static const tLimbHashes hashes;
    return hashes;
}

// Guards every use of a limb number as an index or a shift count. It also turns away
// ZOMBIE_LIMB_NONE, which FindNearestLimb returns when no bone could be read.
bool IsRow(int32_t row) { return row >= 0 && row < NUM_ZOMBIE_LIMB_PARTS; }

cZombieHitServices gDefaultHitServices;
// Points to whichever services object is in use. It starts at the default and is put back there by
// a null in SetZombieHitServices, so GetZombieHitServices can dereference it without a check. The
// pointer owns nothing: an installed object has to outlive its time here.
cZombieHitServices* gHitServices = &gDefaultHitServices;

constexpr float COLLISION_TIMER = 2.0f;
// While this animation event is active, a zombie already taking damage can be hit again; the
// pushable, vehicle and thrown prop rules all test for it before giving up.
constexpr uint32_t ANIM_EVENT_EARLY_OUT = 0xE66014AD;
constexpr uint64_t PART_MASK_BIT1 = 0x2;
// The bits of segments 1, 2 and 3 together: 0x301 | 0x20 | 0x10 = 0x331. It has to follow
// ZombieBodySegmentTable if those masks change.
constexpr uint64_t PART_MASK_HEAD_AND_ARMS = 0x331;
constexpr uint64_t PART_MASK_HEAD = 0x301;

// Hit types and reactions of the contact rules.
constexpr int32_t HIT_TYPE_THROWN_PROP = 3;
constexpr int32_t HIT_TYPE_IMPACT = 9;
constexpr int32_t HIT_TYPE_KNOCK = 17;
constexpr int32_t HIT_TYPE_CARRIED_BUMP = 30;
constexpr int32_t HIT_TYPE_BLEED_KILL = 32;
constexpr int32_t HIT_TYPE_DOOR = 33;

constexpr float PUSHABLE_DAMAGE = 70.0f;
constexpr float PUSHABLE_PUSH_DAMAGE = 30.0f;
constexpr float PUSHABLE_CATCH_DAMAGE = 500.0f;
constexpr float PUSHABLE_CRUSH_DAMAGE = 9999.0f;
constexpr float PUSHABLE_IMPULSE = 1.6f;
// The driver's pad rumble of a pushable hitting a zombie, and of a running push doing it.
constexpr int32_t PUSHABLE_RUMBLE = 2;
constexpr int32_t PUSHABLE_RUN_RUMBLE = 9;

// The vehicle impact table: thresholds (tuning) and reactions.
constexpr float VEHICLE_THRESHOLDS[5] = {2.0f, 4.0f, 5.0f, 10.0f, 40.0f};
// Paired by index with the thresholds above. OnVehicleContact searches from the last entry down,
// so the thresholds must stay in ascending order for the strongest matching reaction to win.
constexpr int32_t VEHICLE_REACTIONS[5] = {12, 12, 59, 59, 41};
// Share of the vehicle's travel direction in the push given to a zombie behind it; the rest goes
// to the backward direction. At 1.0 the push follows the velocity alone.
constexpr float VEHICLE_BEHIND_VELOCITY_WEIGHT = 1.0f;
constexpr float VEHICLE_BEHIND_IMPULSE = 1.0f;
constexpr float VEHICLE_BEHIND_SPEED_RATIO = 0.8f;
// v(km/h) x 3.6 on purpose: the impact tuning is balanced on the doubled factor.
constexpr float KMH_PER_MS = 3.6f;

// Takes a bare state number so that the same test can be put to the current state and to the
// desired one, as OnPushableContact does.
bool IsTakingDamageStateValue(int32_t state) { return state == 5 || state == 28 || state == 45; }

// The fallback is returned as given, without being scaled to length 1, whenever the vector is too
// short to have a direction. This avoids a division by zero when, for example, two positions
// coincide.
COORD3 Normalised(const COORD3& v, const COORD3& fallback) {
    const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    return length > 1e-6f ? COORD3(v.x / length, v.y / length, v.z / length) : fallback;
}

COORD3 Sub(const COORD3& a, const COORD3& b) { return COORD3(a.x - b.x, a.y - b.y, a.z - b.z); }
COORD3 Add(const COORD3& a, const COORD3& b) { return COORD3(a.x + b.x, a.y + b.y, a.z + b.z); }
COORD3 Scale(const COORD3& a, float s) { return COORD3(a.x * s, a.y * s, a.z * s); }

// A null name matches nothing, so item names can be passed in unchecked. The comparison is exact,
// including upper and lower case.
bool Named(const char* name, const char* wanted) { return name != nullptr && std::strcmp(name, wanted) == 0; }

// Yields null for a zombie outside a scene, and for a scene without an AI manager. The services
// below each test for that and then do nothing or return a neutral value.
cAIManager* AIOf(const cZombieInfo& zombie) {
    cScene* scene = zombie.GetScene();
    return scene != nullptr ? scene->GetAIManager() : nullptr;
}

// A driver without a pad of its own (a remote player, an NPC) feels nothing.
void RumbleDriver(const cGameActor& driver, int32_t effect) { StartRumble(driver.mControllerIndex, effect, false); }

}  // namespace

// Fills the common part of a hit and also copies the damage into mHitMagnitude. Callers that want
// a separate push strength must set mHitMagnitude after this call, or it will be overwritten by
// the damage.
void FillZombieHit(tHitInfo& hit, cZombieInfo& zombie, int32_t type, int32_t first, int32_t second, float damage) {
    hit.mVictimZombie = &zombie;
    hit.mAttackType = type;
    hit.mReaction = first;
    hit.mDeathReaction = second;
    hit.mDamage = damage;
    hit.mHitMagnitude = damage;
}

// Any row outside the table gives 0, the same answer as a row without an effect name.
uint32_t GetLimbExplosionEffectHash(int32_t row) { return IsRow(row) ? LimbHashes().mExplosion[row] : 0u; }
uint32_t GetLimbFrozenVariantHash(int32_t row) { return IsRow(row) ? LimbHashes().mFrozen[row] : 0u; }

// Searches by the limb column instead of indexing, so any number may be passed in; one that isn't
// in the table gives bone 1.
int32_t GetLimbHitBone(int32_t limb) {
    for (const tZombieLimbPart& row : ZombieLimbPartTable)
        if (row.mLimb == limb) return row.mHitBone;
    return 1;
}

// ---- Services ----

void SetZombieHitServices(cZombieHitServices* services) {
    gHitServices = services != nullptr ? services : &gDefaultHitServices;
}
cZombieHitServices& GetZombieHitServices() { return *gHitServices; }

// Without a scene or zombie manager the answer is true, so the zombie counts as picked instead of
// being left out.
bool cZombieHitServices::IsLowFrequencyPick(const cZombieInfo& zombie, int32_t pool) {
    const cScene* scene = zombie.GetScene();
    const cZombieManager* manager = scene != nullptr ? scene->GetZombieManager() : nullptr;
    return manager == nullptr || manager->IsLowFrequencyPick(pool, zombie.GetZombieIndex());
}

bool cZombieHitServices::CinematicForbidsAttacks(const cZombieInfo& zombie) {
    cScene* scene = zombie.GetScene();
    cCinematicManager* cinematics = scene != nullptr ? scene->GetCinematicManager() : nullptr;
    const cCinematic* current = cinematics != nullptr ? cinematics->GetCurrentCinematic() : nullptr;
    return current != nullptr && current->mIgnore;
}

void cZombieHitServices::AwardPoints(cZombieInfo& zombie, int32_t points) {
    AwardPointsWithAttributeBonus(zombie.GetScene(), points, zombie.GetPosition());
}

// The 0 returned without an AI manager means the hit went nowhere. The hit is passed by reference
// and lives on the caller's stack in the contact methods of this file.
int32_t cZombieHitServices::ProcessHit(cZombieInfo& zombie, tHitInfo& hit) {
    cAIManager* ai = AIOf(zombie);
    return ai != nullptr ? ai->ProcessHit(hit) : 0;
}

void cZombieHitServices::Broadcast(cZombieInfo& zombie, cBroadcastEvent& event, int32_t line) {
    cAIManager* ai = AIOf(zombie);
    cBroadcastManager* broadcasts = ai != nullptr ? ai->GetBroadcastManager() : nullptr;
    if (broadcasts != nullptr) broadcasts->Broadcast(event, "zombiedamage.cpp", line);
}

// Returns -1 when there is no AI manager to spawn the effect, otherwise whatever that manager
// returns.
int32_t cZombieHitServices::SpawnEffectOnZombie(cZombieInfo& zombie, int32_t effect, int32_t bone, const COORD3& offset,
                                                bool alive) {
    cAIManager* ai = AIOf(zombie);
    if (ai == nullptr) return -1;
    return ai->SpawnEffectOnZombie(effect, static_cast<uint32_t>(zombie.GetOwner()), &zombie, bone, offset, alive, -1);
}

void cZombieHitServices::TellPushableContact(const tZombiePushableContact& pushable, const COORD3& point) {
    if (pushable.mPushable != nullptr) pushable.mPushable->ApplyImpact(point);
}

// Attaching is only announced here: the zombie and the pushable's owner travel in a broadcast
// event, and nothing on the zombie is changed directly. Without a pushable object there is nothing
// to attach to, and no event goes out.
void cZombieHitServices::AttachToPushable(cZombieInfo& zombie, const tZombiePushableContact& pushable,
                                          uint32_t animation, const COORD3& direction, float impulse) {
    if (pushable.mPushable == nullptr) return;
    cAttachZombieToMoveableBroadcastEvent event;
    event.mType = 0;
    event.mZombie = &zombie;
    event.mProp = pushable.mPushable->GetOwner();
    event.mAnimationToPlay = static_cast<int32_t>(animation);
    event.mHitDirection = direction;
    event.mHitMagnitude = impulse;
    Broadcast(zombie, event, __LINE__);
}

// The notification takes plain words, so the pointers are cast to integers. The last one is the
// address of the caller's point, which is valid only for as long as that point exists.
void cZombieHitServices::OnZombiePropContact(cZombieInfo& zombie, const void* owner, int32_t value,
                                             const COORD3& point) {
    cAIManager* ai = AIOf(zombie);
    if (ai == nullptr) return;
    ai->OnNotify156(reinterpret_cast<tAIWord>(&zombie), reinterpret_cast<tAIWord>(owner), static_cast<tAIWord>(value),
                    reinterpret_cast<tAIWord>(&point));
}

void cZombieHitServices::OnPropHitZombie(cProp* prop, cZombieInfo& zombie, const COORD3& point) {
    cAIManager* ai = AIOf(zombie);
    if (ai != nullptr) ai->OnNotify155(prop, &zombie, reinterpret_cast<tAIWord>(&point));
}

// The IsDynamic test has to come before the static_cast, which makes no check of its own; a prop
// of another kind would otherwise be treated as a cDynamicProp.
void cZombieHitServices::OnThrownPropHitZombie(cGameActor* thrower, cProp* prop, cZombieInfo& zombie) {
    cAIManager* ai = AIOf(zombie);
    cEnvironmentManager* environment = ai != nullptr ? ai->GetEnvironmentManager() : nullptr;
    if (environment == nullptr || prop == nullptr || !prop->IsDynamic()) return;
    environment->OnThrownPropHitZombie(thrower, static_cast<cDynamicProp*>(prop), &zombie);
}

void cZombieHitServices::StickThrownWeapon(cProp* prop, cZombieInfo& zombie, cGameActor* thrower, const COORD3& point,
                                           const COORD3& velocity, int32_t bone) {
    cPlayerWeapon::TryStickStrikingProp(prop, &zombie, thrower, point, velocity, bone);
}

// OnPushableContact calls this after ProcessHit, so the health passed on is what the zombie has
// once the hit has been handled. The object reported is the pushable's owner, or the contact's
// source if there is no pushable.
void cZombieHitServices::OnPushedObjectHit(cZombieInfo& zombie, const tZombiePushableContact& pushable) {
    cAIManager* ai = AIOf(zombie);
    cPrestigePointsManager* prestige = ai != nullptr ? ai->GetPrestigePointsManager() : nullptr;
    const cProp* object = pushable.mPushable != nullptr ? pushable.mPushable->GetOwner() : pushable.mSource;
    if (prestige != nullptr) prestige->OnPushedObjectHitZombie(pushable.mDriver, object, &zombie, zombie.mHealth);
}

void cZombieHitServices::TellVehicleHit(const tZombieVehicleContact& vehicle, tHitInfo& hit) {
    if (vehicle.mVehicle != nullptr) vehicle.mVehicle->OnHitZombie(hit);
}

// A zombie without a physics body is left alone. The direction is multiplied as it stands, so a
// caller that passes a vector longer than 1 also gets a stronger push.
void cZombieHitServices::ApplyImpulse(cZombieInfo& zombie, const COORD3& direction, float strength) {
    cZombieProxyObject* body = zombie.mPhysicsProxy != nullptr ? zombie.mPhysicsProxy->mProxy : nullptr;
    if (body != nullptr) body->ApplyLinearImpulse(direction * strength);
}

// True only if the zombie holds a prop whose extension can present itself as a pushable; a missing
// update record, prop or extension gives false.
bool cZombieHitServices::HeldPropAnswersSlot29(const cZombieInfo& zombie) {
    const tZombieUpdateInfo* info = zombie.GetUpdateInfo();
    const cDynamicProp* held = info != nullptr ? info->mHeldProp : nullptr;
    cDynamicPropExtension* behaviour = held != nullptr ? held->GetExtension() : nullptr;
    return behaviour != nullptr && behaviour->AsPushable() != nullptr;
}

// Scales one raw draw to the range starting at 0. The divisor is the top value plus 1, to keep the
// result below the range: with a top of 32767 the highest draw gives 32767/32768 of it. A top of 0
// gives 0 instead of a meaningless ratio.
float cZombieHitServices::RandomFloat(float range) {
    const uint32_t top = RandMax(0);
    return top > 0 ? range * static_cast<float>(Rand(0)) / (static_cast<float>(top) + 1.0f) : 0.0f;
}

namespace {

// Projects p onto the line through a and b, then clamps to the ends so that points beyond the
// segment measure to its nearest end. With a = (0,0,0), b = (2,0,0) and p = (3,1,0), t is 6/4 =
// 1.5, clamped to 1, and the result is 1 + 1 = 2. The square is enough for comparing and saves a
// root.
float SegmentDistanceSq(const COORD3& a, const COORD3& b, const COORD3& p) {
    const COORD3 ab = Sub(b, a);
    const float length = Dot(ab, ab);
    // If both ends coincide the length is 0; t then stays 0 and the distance is taken to a.
    float t = length > 1e-12f ? Dot(Sub(p, a), ab) / length : 0.0f;
    t = t < 0.0f ? 0.0f : t > 1.0f ? 1.0f : t;
    const COORD3 d = Sub(p, Add(a, Scale(ab, t)));
    return Dot(d, d);
}

bool BonePosition(const cZombieInfo& zombie, int32_t bone, COORD3* out) {
    MATRIX44 matrix;
    if (!zombie.GetPoseBoneMatrix(bone, &matrix)) return false;
    *out = matrix.GetTranslation();
    return true;
}

}  // namespace

// Measures the point against each bone pair of the current pose and returns the limb of the
// closest. OnPropContact uses the answer for the head bonus and for severing, so it must be ready
// for ZOMBIE_LIMB_NONE, which comes back if no pair could be read.
int32_t cZombieHitServices::FindNearestLimb(const cZombieInfo& zombie, const COORD3& point) {
    int32_t best = ZOMBIE_LIMB_NONE;
    float bestDistance = 0.0f;
    for (const tZombieLimbSegment& segment : ZombieLimbSegmentTable) {
        COORD3 a, b;
        // A pair with either bone missing from the pose is left out, since a and b would not both
        // hold real positions.
        if (!BonePosition(zombie, segment.mBoneA, &a) || !BonePosition(zombie, segment.mBoneB, &b)) continue;
        const float distance = SegmentDistanceSq(a, b, point);
        // The first readable pair is accepted whatever its distance, because bestDistance means
        // nothing until then.
        if (best == ZOMBIE_LIMB_NONE || distance < bestDistance) {
            best = segment.mLimb;
            bestDistance = distance;
        }
    }
    return best;
}

int32_t cZombieHitServices::FindNearestBone(const cZombieInfo& zombie, const COORD3& point) {
    return cCombatManager::FindNearestBone(&zombie, point);
}

// ---- Small queries ----

bool cZombieInfo::IsTakingDamage() const { return IsTakingDamageStateValue(GetState()); }

// Removes from the pivot-to-point offset the part that runs along the hinge, leaving the direction
// straight away from the hinge. With the pivot at the origin, axis (0,1,0) and point (3,2,4), the
// part (0,2,0) is dropped and (3,0,4) becomes (0.6,0,0.8). A point on the hinge itself has no such
// direction and gets +Z.
COORD3 GetDoorPushDirection(const COORD3& pivot, const COORD3& hingeAxis, const COORD3& point) {
    const COORD3 axis = Normalised(hingeAxis, COORD3(0.0f, 1.0f, 0.0f));
    const COORD3 offset = Sub(point, pivot);
    const COORD3 across = Sub(offset, Scale(axis, Dot(offset, axis)));
    return Normalised(across, COORD3(0.0f, 0.0f, 1.0f));
}

// Picks the attach animation from the angle between the zombie's heading and the push, in radians.
// A key is written in every case, but false means the zombie must not attach, and
// OnPushableContact then goes on to an ordinary hit.
bool ChoosePushableAttachAnim(float angle, const char* itemName, uint32_t* key) {
    constexpr float QUARTER = 0.7853982f;
    constexpr float THREE_QUARTERS = 2.3561945f;
    constexpr float BACK = 2.5307274f;
    // This item uses one animation for every angle, so it has to be tested before the angle
    // ranges.
    if (Named(itemName, "WheelBarrow")) {
        *key = 0x04933DDD;
        return true;
    }
    if (angle > -THREE_QUARTERS && angle < -QUARTER) {
        *key = 0xE3374162;
    } else if (angle > QUARTER && angle < THREE_QUARTERS) {
        *key = 0x847267F9;
    } else if (angle <= -BACK || angle > BACK) {
        if (Named(itemName, "DoridOvoravu")) {
            *key = 0xB1692B19;
            return true;
        }
        *key = 0x91116574;
        return false;
    } else {
        *key = 0x04933DDD;
    }
    return true;
}

// Reduces neighbouring bones to one representative, so 18 to 21 all give 18, and 24 to 27 all give
// 24. Bones that aren't listed give 1, which the weapon branch of OnPropContact then turns into
// 13.
int32_t FoldWeaponBone(int32_t bone) {
    switch (bone) {
        case 4:
        case 5: return 4;
        case 7:
        case 8: return 7;
        case 14:
        case 16: return 14;
        case 18:
        case 19:
        case 20:
        case 21: return 18;
        case 24:
        case 25:
        case 26:
        case 27: return 24;
        case 3:
        case 11:
        case 12:
        case 13:
        case 15:
        case 17:
        case 23: return bone;
        default: return 1;
    }
}

// ---- Segments and limbs ----

void cZombieInfo::HideBodySegment(int32_t segment, bool keepOnly) {
    if (segment >= 1 && segment < NUM_ZOMBIE_BODY_SEGMENTS) {
        if (!keepOnly) {
            mPartMask |= ZombieBodySegmentTable[segment].mPartMaskBits;
        } else {
            // The severed piece shows only its own part.
            for (int32_t other = 0; other < NUM_ZOMBIE_BODY_SEGMENTS; ++other)
                if (other != segment) mPartMask |= ZombieBodySegmentTable[other].mPartMaskBits;
        }
        // Bit 1 belongs to no row of the segment table and is cleared for both the body and the
        // severed piece. The waist cut returns by another path and leaves it as it was.
        mPartMask &= ~PART_MASK_BIT1;
        return;
    }
    if (segment != 0) return;
    // The waist cut; the clip plane through the torso's root bone is the severed limbs' to draw.
    if (!keepOnly) {
        mPartMask |= PART_MASK_HEAD_AND_ARMS;
    } else {
        // The upper half gets its parts back by clearing their bits, but an arm that was already
        // lost must stay hidden, so its bits join the set only if it is still attached.
        uint64_t shown = PART_MASK_HEAD;
        if (!IsLeftArmRemoved()) shown |= ZombieBodySegmentTable[3].mPartMaskBits;
        if (!IsRightArmRemoved()) shown |= ZombieBodySegmentTable[2].mPartMaskBits;
        mPartMask &= ~shown;
    }
    if (mUpdateInfo != nullptr) mUpdateInfo->mFlagByte2 |= tZombieUpdateInfo::FLAG2_LIMB_CUT;
}

// Hides the limb and marks it as removed once, then plays the effect. UpdateLimbBleed counts the
// bits set here, so a limb whose bit is missing will not bleed.
void cZombieInfo::RemoveLimbWithEffect(int32_t row) {
    cZombieHitServices& services = GetZombieHitServices();
    if (!IsRow(row)) return;
    const tZombieLimbPart& part = ZombieLimbPartTable[row];
    // A repeated call for the same limb skips the hiding and the marking, but the effect below
    // still plays again.
    if ((mRemovedLimbs & (1u << row)) == 0) {
        HideBodySegment(part.mSegment, part.mKeepOnly);
        mRemovedLimbs = static_cast<uint8_t>(mRemovedLimbs | (1u << row));
    }
    constexpr int32_t EFFECT_HEAD = 193;
    constexpr int32_t EFFECT_LIMB = 212;
    const bool leg = row == ZOMBIE_LIMB_LEFT_LEG || row == ZOMBIE_LIMB_RIGHT_LEG;
    const COORD3 offset = leg ? COORD3(0.2f, 0.0f, 0.0f) : COORD3(0.0f, 0.0f, 0.0f);
    const bool alive =
        mZombiePriorityCalcInfo == nullptr || !mZombiePriorityCalcInfo->Has(tZombiePriorityCalcInfo::DEAD);
    services.SpawnEffectOnZombie(*this, row == ZOMBIE_LIMB_HEAD ? EFFECT_HEAD : EFFECT_LIMB, part.mEffectBone, offset,
                                 alive);
}

// ---- Bleeding ----

void cZombieInfo::UpdateLimbBleed(cZombieInfo* zombie) {
    if (zombie == nullptr) return;
    const int32_t state = zombie->GetState();
    const bool bleedingState = state == 0 || state == 1 || state == 7 || state == 8 || state == 12 || state == 55;
    tZombieUpdateInfo* info = zombie->mUpdateInfo;
    if (!bleedingState || info == nullptr || info->mHoldingActor != nullptr || !zombie->UsesBodyTypeSelect()) return;
    if (zombie->IsDead() || info->mFreezeState == tZombieUpdateInfo::FREEZE_STATE_FROZEN || zombie->IsTakingDamage() ||
        zombie->GetHoldingProp() != nullptr) {
        return;
    }
    int32_t lost = 0;
    // Only the arm and leg rows count, so a lost head or body row adds nothing to the bleeding.
    for (int32_t row = ZOMBIE_LIMB_LEFT_ARM; row <= ZOMBIE_LIMB_RIGHT_LEG; ++row)
        lost += (zombie->mRemovedLimbs & (1u << row)) != 0 ? 1 : 0;
    if (lost == 0) return;
    // Per update, not per second.
    constexpr float BLEED_PER_LIMB = 0.5f;
    // With two limbs lost, each update takes 1.0. A zombie at 10 health is left with 1 after nine
    // updates, and the tenth reaches 0 and takes the death path below. That path doesn't store the
    // new value itself.
    const float health = zombie->mHealth - static_cast<float>(lost) * BLEED_PER_LIMB;
    if (health > 0.0f) {
        zombie->SetHealth(health);
        return;
    }
    cZombieHitServices& services = GetZombieHitServices();
    if ((zombie->mStatusFlags & STATUS_CRAWLER) == 0) {
        constexpr int32_t REACTION_BLEED_KILL = 50;
        constexpr float BLEED_KILL_DAMAGE = 500.0f;
        tHitInfo hit;
        FillZombieHit(hit, *zombie, HIT_TYPE_BLEED_KILL, REACTION_BLEED_KILL, REACTION_BLEED_KILL, BLEED_KILL_DAMAGE);
        // The death is credited to the actor recorded as the last to sever a limb, since bleeding
        // has no attacker at the moment it kills.
        hit.mAttacker = zombie->mLastSeveringActor;
        hit.mContactPoint = zombie->GetPosition();
        services.ProcessHit(*zombie, hit);
        return;
    }
    // A crawler gets no hit and so no hit reaction: the health change is broadcast with the same
    // attacker and hit type, and the dead state is requested directly.
    cZombieHealthChangeBroadcastEvent event(zombie, 0.0f, zombie->mLastSeveringActor, nullptr, HIT_TYPE_BLEED_KILL, -1);
    services.Broadcast(*zombie, event, __LINE__);
    if (!zombie->IsFrozen()) zombie->SetDesiredState(ZOMBIESTATE_DEAD, false);
}

// ---- Pushables ----

bool cZombieInfo::OnPushableContact(const tZombiePushableContact& pushable, const COORD3& point) {
    tZombieUpdateInfo* info = mUpdateInfo;
    if (info != nullptr) info->mCollisionTimer = COLLISION_TIMER;
    const int32_t state = GetState();
    // The desired state counts as well, so a zombie that is about to take damage is not struck a
    // second time. Only an updating zombie whose animation has reached the early-out event gets
    // past this.
    if (IsTakingDamageStateValue(state) || IsTakingDamageStateValue(mDesiredState)) {
        if (!GetUpdating() || !HasActiveAnimEvent(ANIM_EVENT_EARLY_OUT)) return false;
    }
    if (mDesiredState == ZOMBIESTATE_RIDINGPUSHABLE) return false;
    // From here on the driver is known to exist, which the rumble calls further down rely on when
    // they dereference it.
    if (pushable.mDriver == nullptr || !pushable.mDriverAlive) return false;

    const int32_t anim = pushable.mDriverAnimState;
    const bool running = anim == 606 || anim == 599;
    // The distance to the front plane is signed, so contacts slightly ahead of it and slightly
    // behind it both count as frontal.
    const bool front = std::fabs(pushable.mFrontPlaneDistance) < pushable.mFrontTolerance;
    float damage = PUSHABLE_DAMAGE;
    float impulse = PUSHABLE_IMPULSE;
    int32_t reaction = 0;
    bool attach = false;
    bool dealDamage = true;
    if (!running) {
        if (anim == 595 || anim == 596 || anim == 597 || anim == 603 || anim == 607) {
            damage = PUSHABLE_PUSH_DAMAGE;
            impulse = 1.0f;
            reaction = 33;
        } else if (anim == 604 || anim == 608) {
            damage = PUSHABLE_PUSH_DAMAGE;
            reaction = 3;
        } else {
            reaction = 52;
            damage = 0.0f;
            // In these driver states the pushable only nudges the zombie: the reaction runs, but
            // the damage is forced to 0 further down, even inside the crush volume.
            dealDamage = false;
            if (mDesiredState == ZOMBIESTATE_TAKINGDAMAGE) return false;
        }
    } else if (front) {
        reaction = 60;
        const bool catchable = pushable.mAttachMode == 1 && pushable.mAttachedCount < pushable.mMaxAttached &&
                               !IsDead() && state != 8 && state != 21 && mBodyType != 4 && UsesBodyTypeSelect() &&
                               (!GetUpdating() || info == nullptr || info->mAnimEventKind == 0);
        if (catchable) {
            // The catch damage matters only if the attachment falls through. An item other than
            // the named one leaves 0 here, which is raised to the default 70 before the hit, while
            // the named item keeps its 500.
            damage = Named(pushable.mItemName, "DoridOvoravu") ? PUSHABLE_CATCH_DAMAGE : 0.0f;
            attach = true;
        }
    } else {
        reaction = 61;
    }
    if (pushable.mArenaMode) dealDamage = false;

    cZombieHitServices& services = GetZombieHitServices();
    const COORD3 offset = Sub(GetPosition(), pushable.mPosition);
    // The height difference is replaced by a constant 0.2, so the push tilts slightly upwards
    // wherever the zombie stands. As that keeps the length from reaching 0, a zombie exactly at
    // the pushable's position is pushed straight up.
    const COORD3 direction = Normalised(COORD3(offset.x, 0.2f, offset.z), COORD3(0.0f, 0.2f, 1.0f));
    // Set after the branches above so that it replaces their damage. The dealDamage test still
    // comes later and can bring it back to 0.
    if (pushable.mInCrushVolume) damage = PUSHABLE_CRUSH_DAMAGE;
    if (anim == 602) return false;
    if (reaction != 32 && !IsDead()) services.TellPushableContact(pushable, point);

    // These conditions can refuse a catch that looked possible above. Control then falls through
    // to the ordinary hit with reaction 60, so the zombie is still struck.
    if (attach) {
        const bool dead =
            mZombiePriorityCalcInfo != nullptr && mZombiePriorityCalcInfo->Has(tZombiePriorityCalcInfo::DEAD);
        if (pushable.mAttachReadiness > 0.0f || dead || (pushable.mArenaMode && pushable.mMinigameRefusesZombie) ||
            pushable.mCarriesSomething || IsFrozen() || (info != nullptr && info->mOnFire)) {
            attach = false;
        }
    }
    if (attach) {
        const float towards = std::atan2(direction.x, direction.z);
        uint32_t key = 0;
        // The angle is the zombie's heading relative to the push direction, wrapped so that it
        // fits the ranges of ChoosePushableAttachAnim. A false answer leads on to the ordinary hit
        // as well.
        if (ChoosePushableAttachAnim(WrapAngle(mHeading - towards), pushable.mItemName, &key)) {
            services.AttachToPushable(*this, pushable, key, direction, impulse);
            if (pushable.mDriverAlive) RumbleDriver(*pushable.mDriver, PUSHABLE_RUMBLE);
            return true;
        }
    }
    // The order of these two lines matters: the default replaces a missing damage only where
    // damage is allowed, and the second line then clears it for nudges and arena mode.
    if (damage <= 0.0f && dealDamage) damage = PUSHABLE_DAMAGE;
    if (!dealDamage) damage = 0.0f;
    if (pushable.mArenaMode && pushable.mArenaTimerRunning) return false;
    tHitInfo hit;
    FillZombieHit(hit, *this, HIT_TYPE_IMPACT, reaction, reaction, damage);
    hit.mSource = pushable.mSource;
    hit.mAttacker = pushable.mDriver;
    hit.mContactPoint = point;
    hit.mRerodiHitDamageSourcePos = pushable.mPosition;
    hit.mImpactDirection = direction;
    // Replaces the damage that FillZombieHit put here with the push strength.
    hit.mHitMagnitude = impulse;
    services.ProcessHit(*this, hit);
    services.OnPushedObjectHit(*this, pushable);
    if (pushable.mDriverAlive) RumbleDriver(*pushable.mDriver, running ? PUSHABLE_RUN_RUMBLE : PUSHABLE_RUMBLE);
    return true;
}

// ---- Zombies knocked into zombies ----

void cZombieInfo::OnZombieContact(cZombieInfo& other, const COORD3& point) {
    if (mUpdateInfo != nullptr) mUpdateInfo->mCollisionTimer = COLLISION_TIMER;
    if (ReactImpaledZombieContact(*this, other, point)) return;
    // The lambda and the references below dereference both update records without checking, so
    // this test has to stay ahead of them.
    if (&other == this || !GetUpdating() || !other.GetUpdating() || mUpdateInfo == nullptr ||
        other.mUpdateInfo == nullptr || mPhysicsProxy == nullptr || other.mPhysicsProxy == nullptr) {
        return;
    }
    if (GetState() == ZOMBIESTATE_WANDER) mUpdateInfo->mWanderInterrupted = true;
    if (other.GetState() == ZOMBIESTATE_WANDER) other.mUpdateInfo->mWanderInterrupted = true;
    auto isStriker = [](const cZombieInfo& zombie) {
        const int32_t state = zombie.GetState();
        return state == ZOMBIESTATE_TAKINGDAMAGE || state == ZOMBIESTATE_RAGDOLL ||
               (zombie.mUpdateInfo->mFlagByte2 & tZombieUpdateInfo::FLAG2_PUSH_BACK) != 0;
    };
    // If both zombies qualify, this one is the striker, so the outcome depends on which of them
    // the method was called for.
    cZombieInfo* striker = isStriker(*this) ? this : isStriker(other) ? &other : nullptr;
    if (striker == nullptr) return;
    cZombieInfo& struck = striker == this ? other : *this;
    tZombieUpdateInfo& s = *striker->mUpdateInfo;
    tZombieUpdateInfo& t = *struck.mUpdateInfo;
    const bool ragdolling = striker->GetState() == ZOMBIESTATE_RAGDOLL;
    const tZombieTarget* target = s.GetCurrentTarget();
    cGameActor* actor = target != nullptr && target->mKind == tZombieTarget::KIND_ACTOR
                            ? static_cast<cGameActor*>(const_cast<void*>(target->mObject))
                            : nullptr;
    const int32_t actorState = actor != nullptr ? actor->GetStatusInfo().GetCurrentAnimState() : -1;
    // A zombie that attacks or grapples the striker's actor while the actor throws it off stays put.
    const int32_t struckNow = struck.GetState();
    if (actor != nullptr && (struckNow == ZOMBIESTATE_ATTACK || struckNow == ZOMBIESTATE_GRAPPLE) &&
        (actor->GetStatusInfo().IsExtraControllerInState857() || actorState == 650 || actorState == 651 ||
         actorState == 726)) {
        return;
    }
    constexpr uint32_t ANIM_VEHICLE_LAUNCH = 0x2AB8EEE8;
    constexpr float MIN_STRENGTH = 0.25f;
    const bool launch = ragdolling && s.mCurrentAnimation == ANIM_VEHICLE_LAUNCH;
    float strength = s.mImpactStrength;
    if (launch) {
        if (strength < MIN_STRENGTH) return;
    } else if (ragdolling && actorState == 152) {
        // A shove in this actor state counts half and skips the minimum strength test. The mark it
        // leaves also selects the impulse formula further down.
        strength *= 0.5f;
        s.mShoveMark = true;
    } else {
        // The blow fades as the striker's animation runs out: a strength of 0.8 with a quarter of
        // the animation left gives 0.2, below the 0.25 minimum, and the contact does nothing.
        strength *= striker->GetAnimRemainingFactor();
        if (strength < MIN_STRENGTH) return;
    }
    const int32_t struckState = struck.GetState();
    // A zombie that is already reacting, or has a hit waiting, is not knocked again. Without this,
    // two bodies that stay in contact would produce a new hit each time the contact is reported.
    if ((t.mFlagByte2 & tZombieUpdateInfo::FLAG2_KNOCKED_BY_ZOMBIE) != 0 || struckState == ZOMBIESTATE_TAKINGDAMAGE ||
        struckState == ZOMBIESTATE_RAGDOLL || struck.mDesiredState == ZOMBIESTATE_TAKINGDAMAGE ||
        t.mMoveRequest.mPendingHit) {
        return;
    }
    int32_t reaction;
    switch (s.mCurrentAnimation) {
        case 0x9B9CF7C9:
        case 0x283BCE5A:
        case 0x43868B17:
        case 0x3851B904: reaction = 34; break;
        case 0x0C6F92C7:
        case 0x37945B9B: reaction = 8; break;
        default:
            // A ragdoll needs less strength than an upright striker for the same reaction. A
            // strength of 5 gives 34 from a ragdoll (at least 3) but 33 otherwise (at least 2,
            // below 15); a strength of 1 gives 33 and 32.
            reaction = strength >= (ragdolling ? 3.0f : 15.0f) ? 34 : strength >= (ragdolling ? 0.8f : 2.0f) ? 33 : 32;
    }
    // Starts from the striker's stored strength, not from the faded value above. Halving with a
    // cut-off makes a chain of knocks die out: 2.0 passes on 1.0, then 0.5, then 0.25, and the
    // next zombie gets 0.
    const float half = s.mImpactStrength * 0.5f;
    t.mImpactStrength = half >= MIN_STRENGTH ? half : 0.0f;
    const COORD3 toStruck = Normalised(Sub(struck.GetPosition(), striker->GetPosition()), COORD3(0.0f, 0.0f, 1.0f));
    // Averages the striker's direction of travel with the direction from striker to struck. Moving
    // along +X with the struck zombie on +Z gives about (0.71, 0, 0.71). If the two cancel each
    // other out, the direction to the struck zombie is used.
    const COORD3 direction = Normalised(Add(Normalised(s.mBodyVelocity, toStruck), toStruck), toStruck);
    float impulse;
    if (!ragdolling || s.mCurrentAnimation == ANIM_VEHICLE_LAUNCH || s.mShoveMark) {
        impulse = 0.1f * s.mVelocityScale;
    } else {
        impulse = s.mImpactStrength * 0.2f;
        // Keeps the ragdoll impulse between 1 and 5: a strength of 2 gives 0.4 and is raised to 1,
        // 10 gives 2, and 40 gives 8 and is cut to 5.
        impulse = impulse < 1.0f ? 1.0f : impulse > 5.0f ? 5.0f : impulse;
    }
    cZombieHitServices& services = GetZombieHitServices();
    float damage = 0.0f;
    // Only a launched striker does damage, from 5 up to about 100, and only where the struck
    // zombie is locally owned. Every other knock carries 0 damage and just moves the zombie.
    if (s.mCurrentAnimation == ANIM_VEHICLE_LAUNCH && struck.IsLocallyOwned())
        damage = services.RandomFloat(1.0f) * 95.0f + 5.0f;
    // Worked out before either hit is processed, because processing the first one may change the
    // states it depends on.
    const bool gasBlast = striker->IsGasZombie() && striker->GetState() == 1 && !struck.IsGasZombie();
    if (actor != nullptr && !actor->IsDown() && !(struck.IsGasZombie() && struckState == 1)) {
        tHitInfo hit;
        FillZombieHit(hit, struck, HIT_TYPE_KNOCK, reaction, reaction, damage);
        hit.mAttacker = actor;
        hit.mImpactDirection = direction;
        hit.mHitMagnitude = impulse;
        hit.mContactPoint = struck.GetPosition();
        services.ProcessHit(struck, hit);
        // Blocks further knocks through the flag test above, for as long as the flag stays set.
        t.mFlagByte2 |= tZombieUpdateInfo::FLAG2_KNOCKED_BY_ZOMBIE;
        // The health is read after ProcessHit, so the points go only to a launch that leaves the
        // struck zombie without health.
        if (launch && struck.mHealth <= 0.0f) services.AwardPoints(struck, 50);
    }
    // This can follow the actor's hit within the same contact. It names the striking zombie as
    // attacker instead of the actor.
    if (gasBlast) {
        constexpr int32_t REACTION_GAS = 40;
        tHitInfo hit;
        FillZombieHit(hit, struck, HIT_TYPE_KNOCK, REACTION_GAS, REACTION_GAS, damage);
        hit.mAttackerZombie = striker;
        hit.mImpactDirection = direction;
        hit.mHitMagnitude = impulse;
        s.mVelocityScale = 2.0f;
        services.ProcessHit(struck, hit);
    }
    s.mVelocityScale = s.mVelocityScale < 1.0f ? 1.0f : s.mVelocityScale;
}

// ---- Vehicles ----

bool cZombieInfo::OnVehicleContact(const tZombieVehicleContact& vehicle, const COORD3* point) {
    tZombieUpdateInfo* info = mUpdateInfo;
    if (info == nullptr) return false;
    info->mCollisionTimer = COLLISION_TIMER;
    if (IsTakingDamage() && !HasActiveAnimEvent(ANIM_EVENT_EARLY_OUT)) return true;
    if (mAnimInfo == nullptr) return false;
    const float speedMs = std::sqrt(Dot(vehicle.mVelocity, vehicle.mVelocity));
    const float v = speedMs * KMH_PER_MS;
    // The flag and strength are stored before the driver is checked. Even a vehicle without a
    // driver therefore turns this zombie into a possible striker for OnZombieContact.
    info->mFlagByte2 |= tZombieUpdateInfo::FLAG2_PUSH_BACK;
    info->mImpactStrength = v * KMH_PER_MS;
    // The factor is applied a second time here, while the thresholds below use v with a single
    // one. At 10 m/s, v is 36 and the product 129.6; a damage factor of 0.5 and a base of 10 then
    // give 74.8.
    const float damage = v * KMH_PER_MS * vehicle.mDamageFactor + vehicle.mBaseDamage;
    if (vehicle.mDriver == nullptr || vehicle.mDriverIncapacitated) return false;
    if (vehicle.mHasAttachment && point != nullptr) return HitVehicleAttachment(vehicle, *point);

    cZombieHitServices& services = GetZombieHitServices();
    const COORD3 offset = Sub(GetPosition(), vehicle.mPosition);
    // A negative dot product means the zombie is behind the vehicle's centre. Kind 2 handles that
    // case separately and returns without the threshold table and without TellVehicleHit.
    if (vehicle.mKind == 2 && Dot(offset, vehicle.mForward) < 0.0f) {
        const COORD3 velocityDirection = Normalised(vehicle.mVelocity, vehicle.mForward);
        const COORD3 backward = Scale(vehicle.mForward, -1.0f);
        const COORD3 direction = Normalised(Add(Scale(velocityDirection, VEHICLE_BEHIND_VELOCITY_WEIGHT),
                                                Scale(backward, 1.0f - VEHICLE_BEHIND_VELOCITY_WEIGHT)),
                                            backward);
        // Compares metres per second with the top speed directly: 15 out of 20 is 0.75, below 0.8,
        // and gives reaction 42. A vehicle without a top speed can't form the ratio and counts as
        // fast.
        const bool slow = vehicle.mTopSpeed > 0.0f ? VEHICLE_BEHIND_SPEED_RATIO > speedMs / vehicle.mTopSpeed : false;
        const int32_t reaction = slow ? 42 : 43;
        tHitInfo hit;
        FillZombieHit(hit, *this, HIT_TYPE_IMPACT, reaction, reaction, damage);
        hit.mSource = vehicle.mSource;
        hit.mAttacker = vehicle.mDriver;
        hit.mImpactDirection = direction;
        hit.mHitMagnitude = VEHICLE_BEHIND_IMPULSE;
        hit.mContactPoint = point != nullptr ? *point : GetPosition();
        services.ProcessHit(*this, hit);
        return false;
    }
    // A weight from data of 0 or less would divide by nothing: such a vehicle uses its own scale.
    const bool weighed = !vehicle.mIsBike && !Named(vehicle.mItemName, "Hummer") &&
                         !Named(vehicle.mItemName, "SportsCar") && vehicle.mWeight > 0.0f;
    // Heavier vehicles get lower thresholds. A weight of 1000 gives 1 / 2.3, about 0.43, so the
    // hardest reaction needs a speed above about 17.4 instead of 40.
    const float scale = weighed ? 1.0f / (vehicle.mWeight * 2.3f * 0.001f) : vehicle.mThresholdScale;
    const bool girlsBike = Named(vehicle.mItemName, "GirlsBike");
    int32_t row = -1;
    // Tries the hardest reaction first and stops at the first threshold that the speed exceeds.
    // With a scale of 1 and a speed of 20, row 4 (40) fails and row 3 (10) passes, giving reaction
    // 59. A speed equal to a threshold doesn't reach it, and one below them all means no hit.
    for (int32_t r = 4; r >= 0; --r) {
        if (r == 1 && girlsBike) continue;
        if (VEHICLE_THRESHOLDS[r] * scale < vehicle.mSpeedOffset + v) {
            row = r;
            break;
        }
    }
    if (row < 0) return false;
    const int32_t reaction = VEHICLE_REACTIONS[row];
    const COORD3 direction = Normalised(offset, vehicle.mForward);
    if (reaction == 41) {
        // Turns the zombie to face against the vehicle's yaw, with a random spread of up to 60
        // degrees towards the side it was hit on. The heading is set before the hit is processed.
        const float side = Dot(offset, vehicle.mSide) < 0.0f ? -1.0f : 1.0f;
        SetDesiredHeading(side * services.RandomFloat(1.0471976f) + vehicle.mYaw + 3.14159265f);
    }
    tHitInfo hit;
    FillZombieHit(hit, *this, HIT_TYPE_IMPACT, reaction, reaction, damage);
    hit.mSource = vehicle.mSource;
    hit.mAttacker = vehicle.mDriver;
    hit.mContactPoint =
        point != nullptr ? *point : Add(GetPosition(), COORD3(0.0f, vehicle.mBoundingHeight * 0.5f, 0.0f));
    hit.mImpactDirection = direction;
    hit.mHitMagnitude = 1.0f;
    // The vehicle is shown the hit before the zombie's reaction to it is processed.
    services.TellVehicleHit(vehicle, hit);
    services.ProcessHit(*this, hit);
    return false;
}

bool cZombieInfo::HitVehicleAttachment(const tZombieVehicleContact&, const COORD3&) {
    // The contact is the attachment's; no game object does anything with a hit on it, so the zombie takes
    // no hit of its own.
    return true;
}

// ---- Props ----

bool cZombieInfo::OnPropContact(const tZombiePropContact& prop, const COORD3& point, const COORD3& ragdollPoint) {
    tZombieUpdateInfo* info = mUpdateInfo;
    if (info != nullptr) info->mCollisionTimer = COLLISION_TIMER;
    cZombieHitServices& services = GetZombieHitServices();
    if (prop.mIsTrain && !prop.mHasTrainAuthority) return false;
    if (prop.mIsMovingDoor) {
        if (IsTakingDamage()) return false;
        const COORD3 push = GetDoorPushDirection(prop.mDoorPivot, prop.mDoorHingeAxis, point);
        if (info != nullptr) services.ApplyImpulse(*this, push, 1.0f);
        const int32_t kind = info != nullptr ? info->mAnimEventKind : 0;
        tHitInfo hit;
        // A door does 10 damage if the zombie's animation event is of kind 1 or 2, and 5
        // otherwise, including when there is no update record.
        FillZombieHit(hit, *this, HIT_TYPE_DOOR, 73, 73, kind == 1 || kind == 2 ? 10.0f : 5.0f);
        hit.mSource = prop.mProp;
        hit.mContactPoint = point;
        hit.mImpactDirection = push;
        hit.mHitMagnitude = 1.0f;
        services.ProcessHit(*this, hit);
        return true;
    }
    if (prop.mHolder != nullptr && prop.mHolderAlive) {
        if (IsTakingDamage() || prop.mHolderInAnyAnimState || prop.mSpecialCarriedKind) return false;
        // Bit 19 of the dead reckoning flags, a fade timer that has started, state 25, or being
        // grabbed by the very holder of the prop each make the zombie ignore a bump from a carried
        // prop.
        const bool releaseQueued = mDeadReckonInfo != nullptr && (mDeadReckonInfo->mFlags & (1u << 19)) != 0;
        const bool fading = info != nullptr && info->mFadeTimer >= 0.0f;
        if (releaseQueued || fading || GetState() == 25 || (info != nullptr && info->mGrabbingActor == prop.mHolder))
            return false;
        tHitInfo hit;
        FillZombieHit(hit, *this, HIT_TYPE_CARRIED_BUMP, 52, 50, 1.0f);
        hit.mAttacker = prop.mHolder;
        hit.mSource = prop.mProp;
        hit.mHitBone = services.FindNearestBone(*this, point);
        hit.mContactPoint = point;
        hit.mHitMagnitude = 1.0f;
        hit.mImpactDirection = Normalised(Sub(GetPosition(), point), COORD3(0.0f, 0.0f, 1.0f));
        services.ProcessHit(*this, hit);
        return true;
    }
    // A driven prop decides its own blow.
    if (prop.mDriven != nullptr && ReactDrivenPropContact(*prop.mDriven, point)) return true;
    // A prop whose holder is no longer alive gets past the carried branch above and is treated
    // from here on like a thrown one.
    if (!prop.mThrown && prop.mHolder == nullptr) return false;
    if (prop.mOwnerState < 2) return false;
    if (prop.mIsSnowball && info != nullptr && info->mFreezeState == 0) return false;
    // A zombie without health takes no more hits but can still be given a move request from the
    // prop's direction. This comes before the local player test, so it applies to props thrown by
    // anyone.
    if (mHealth <= 0.0f) {
        if (info != nullptr) SetMoveRequest(true, GetHitSide(prop.mVelocity), mHeading, true);
        return false;
    }
    if (!prop.mThrownByLocalPlayer) return false;
    if (GetState() == ZOMBIESTATE_TAKINGDAMAGE && !HasActiveAnimEvent(ANIM_EVENT_EARLY_OUT)) return false;
    if (info != nullptr && info->mMoveRequest.mPendingHit) return false;
    float damage = gConfig.zombie_immortal ? 0.0f : prop.mThrownDamage;
    const int32_t limb = services.FindNearestLimb(*this, point);
    // A throw that lands nearest the head does four times its damage, so 20 becomes 80.
    if (limb == ZOMBIE_LIMB_HEAD) damage *= 4.0f;
    tHitInfo hit;
    FillZombieHit(hit, *this, HIT_TYPE_THROWN_PROP, 34, 34, damage);
    hit.mAttacker = prop.mThrower;
    hit.mSource = prop.mProp;
    hit.mContactPoint = point;
    hit.mImpactDirection = prop.mVelocity;
    hit.mHitMagnitude = 1.0f;
    // An override of -1 means none. The two entries replace the normal and the death reaction
    // independently of each other.
    if (prop.mReactionOverride[0] != -1) hit.mReaction = prop.mReactionOverride[0];
    if (prop.mReactionOverride[1] != -1) hit.mDeathReaction = prop.mReactionOverride[1];
    if (prop.mImpulseStrength > 0.0f) {
        (void)ragdollPoint;
        hit.mHitBone = services.FindNearestBone(*this, point);
        hit.mImpactDirection = Normalised(prop.mVelocity, COORD3(0.0f, 0.0f, 1.0f));
        hit.mHitMagnitude = prop.mImpulseStrength;
    }
    if (prop.mHasWeapon) {
        int32_t bone = FoldWeaponBone(services.FindNearestBone(*this, point));
        if (bone == 0 || bone == 1 || bone == 30) bone = 13;
        hit.mHitBone = bone;
        // The row test must come before mSeverChance is indexed, since no limb may have been
        // found. A chance of 0 never severs, because the draw is at least 0 and must be below it.
        if (prop.mCanSever && IsRow(limb) &&
            services.RandomFloat(1.0f) < prop.mSeverChance[limb]) {
            hit.mLimbMask |= 1 << limb;
            hit.mContextWord = prop.mSeveringMode;
        }
        // Taking off the head or a leg kills outright.
        if ((hit.mLimbMask & 0x19) != 0) hit.mDamage = hit.mHitMagnitude = mHealth;
    }
    // Reaction 62, which only an override can bring in, leaves out the push and the hit. Sticking
    // the weapon and the two notifications below still take place.
    if (hit.mReaction != 62) {
        services.ApplyImpulse(*this, Normalised(prop.mVelocity, COORD3(0.0f, 0.0f, 1.0f)), 1.3f);
        services.ProcessHit(*this, hit);
    }
    // A thrown player weapon that struck may stay in the zombie.
    services.StickThrownWeapon(prop.mProp, *this, prop.mThrower, point, prop.mVelocity,
                               services.FindNearestBone(*this, point));
    if (prop.mThrown) services.OnThrownPropHitZombie(prop.mThrower, prop.mProp, *this);
    services.OnPropHitZombie(prop.mProp, *this, point);
    return true;
}

// ---- The contact list ----

bool cZombiePropContactList::Report(cZombieInfo& zombie, const tZombiePropContact& prop, int32_t value,
                                    const COORD3& point, const COORD3& ragdollPoint) {
    bool seen = false;
    int32_t count = 0;
    int32_t freeSlot = -1;
    for (int32_t i = 0; i < MAX_CONTACTS; ++i) {
        const tEntry& entry = mEntries[i];
        if (!entry.mActive) {
            // Remembers the first free slot but keeps scanning, because a later entry may show
            // that this pair is already known.
            if (freeSlot < 0) freeSlot = i;
            continue;
        }
        if (entry.mZombie != &zombie) continue;
        if (entry.mProp == prop.mProp)
            seen = true;
        else if (!entry.mHandled)
            count++;
    }
    if (seen) return false;
    bool ran = false;
    if (count > mContactLimit) {
        const tZombieUpdateInfo* info = zombie.GetUpdateInfo();
        const bool pending = info != nullptr && info->mMoveRequest.mPendingHit;
        // A zombie already taking damage needs more contacts, beyond the second limit as well. In
        // any other state, a hit that is still pending holds the reaction back.
        const bool run = zombie.GetState() == ZOMBIESTATE_TAKINGDAMAGE ? count > mSecondLimit : !pending;
        if (run) {
            zombie.OnPropContact(prop, point, ragdollPoint);
            // The game's one list has no owner of its own: the object touched stands in for it.
            GetZombieHitServices().OnZombiePropContact(zombie, mOwner != nullptr ? mOwner : prop.mProp, value, point);
            // Marking all of the zombie's pairs as handled starts its count again from 0, so the
            // next reaction needs new props.
            for (tEntry& entry : mEntries)
                if (entry.mActive && entry.mZombie == &zombie) entry.mHandled = true;
            ran = true;
        }
    }
    // The pair is kept (handled once it ran) so that it reacts at most once; a full list keeps nothing.
    if (freeSlot >= 0) mEntries[freeSlot] = {&zombie, prop.mProp, true, ran};
    return ran;
}

void cZombiePropContactList::Clear() {
    for (tEntry& entry : mEntries) entry = tEntry();
}

// A null prop removes every pair of the zombie. Entries are bare pointers that are only compared,
// so a pair should be removed before its zombie or prop is destroyed; otherwise a new object at
// the same address would look like one already seen.
void cZombiePropContactList::Remove(const cZombieInfo* zombie, const cProp* prop) {
    for (tEntry& entry : mEntries)
        if (entry.mActive && entry.mZombie == zombie && (prop == nullptr || entry.mProp == prop)) entry = tEntry();
}

// Counts the pairs of all zombies together, handled ones included, since those keep their slots
// until Remove or Clear.
int32_t cZombiePropContactList::GetCount() const {
    int32_t count = 0;
    for (const tEntry& entry : mEntries) count += entry.mActive ? 1 : 0;
    return count;
}
