// Slams, breakable rays, limb explosions, environment smashes, body effects and slicing. The actor
// side runs only for actors this machine drives; hits go through hit processing, shared effects
// through broadcasts.
#include "source/common/animation/events/zombieattackevents.h"

#include <cmath>

#include "library/systemlib/common/hash.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/broadcasthandlers.h"
#include "source/common/ai/broadcastmanager.h"
#include "source/common/ai/effectspawner/effectspawner.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/handlerservices.h"
#include "source/common/ai/hitinfo.h"
#include "source/common/ai/physics/physicsobjectfactory.h"
#include "source/common/ai/physics/worldphysics.h"
#include "source/common/ai/zombieinfo.h"
#include "source/common/ai/zombiequeries.h"
#include "source/common/ai/zombiedamage.h"
#include "library/renderlib/common/boneslots.h"
#include "source/common/animation/events/attackevent.h"
#include "source/common/animation/events/eventsupport_local.h"
#include "source/common/assets/assetmanagers/zombiemanager/zombiemanager.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/playerattributes.h"
#include "source/common/core/rumble.h"
#include "source/common/core/scene.h"

// The row number doubles as the bit number in limb masks and in mRemovedLimbs: the head is row 0
// and mask 0x01, the upper body row 5 and mask 0x20. Reordering the rows would change which limb a
// mask names.
const tZombieLimbRow gZombieLimbTable[NUM_ZOMBIE_LIMB_ROWS] = {
    {HashName("explodable_head"), HashName(""), {1, 5}, 0, {15, 1, 20}},
    {HashName("explodable_arm"), HashName(""), {3, 1}, 0, {19, 2, 26}},
    {HashName("explodable_arm"), HashName(""), {2, 2}, 0, {25, 3, 5}},
    {HashName("explodable_leg"), HashName("frozen_leg"), {5, 3}, 0, {4, 4, 8}},
    {HashName("explodable_leg"), HashName("frozen_leg"), {4, 4}, 0, {7, 5, 11}},
    {HashName("explodable_upper_body"), HashName("frozen_upper_body"), {0, 9}, 0, {11, 6, 11}},
    {HashName("explodable_full_body"), HashName(""), {0, 8}, 1, {11, 7, 11}},
    {HashName("explodable_full_body"), HashName(""), {0, 9}, 0, {11, 0, 0}},
};

// When set, cBodyEffectsEvent::OnActorGainFocus also plays its effect in SAVE_PROGRESS_STATE,
// where it otherwise returns early.
bool gBodyEffectsDebug = false;

namespace {

constexpr int32_t ATTRIBUTE_PRESTIGE_BONUS = 22;
constexpr int32_t ATTACK_MELEE_HEAVY = 2;
constexpr int32_t ATTACK_HANDSOFF = 18;
constexpr int32_t ATTACK_FACEBREAKER = 19;
constexpr int32_t ATTACK_BELLYFLOP = 20;
constexpr int32_t REACTION_ON_BELLY = 21;
constexpr int32_t REACTION_ON_BACK = 16;
constexpr int32_t ZOMBIE_ANIM_STATE = 885;
constexpr int32_t ZOMBIESTATE_TAKING_DAMAGE = 5;
constexpr int32_t EXPLODE_VALUE = 4;
constexpr int32_t CRUSHING_DAMAGE = 99999;
constexpr int32_t HEAD_BONE = 8;
const COORD3 FORWARD_AXIS{0.0f, 0.0f, 1.0f};

// Shared by the slam and the environment smash: both register their AttackType property on this
// text and read it back in Finish. Registering a second event before the first one's Finish would
// lose the first one's name.
cStringName& AttackTypeScratch() {
    static cStringName scratch;
    return scratch;
}

cStringName& BoneNameScratch() {
    static cStringName scratch;
    return scratch;
}

cAIManager* AIOf(const cScene* scene) { return animevents::AIManagerOf(scene); }

tZombieBodyPart* BodyOf(const cZombieInfo* zombie) { return zombie != nullptr ? zombie->mBodyPart : nullptr; }

// The actor a zombie's current target names; null for any other target.
cGameActor* TargetActorOf(const cZombieInfo* zombie) {
    if (zombie == nullptr || zombie->mUpdateInfo == nullptr) return nullptr;
    const tZombieTarget* target = zombie->mUpdateInfo->GetCurrentTarget();
    // The static_cast below checks nothing itself, so the kind has to be tested before mObject is
    // read as an actor.
    if (target == nullptr || target->mKind != tZombieTarget::KIND_ACTOR) return nullptr;
    return const_cast<cGameActor*>(static_cast<const cGameActor*>(target->mObject));
}

// The world position of a bone of the actor's pose; the actor's position when its skeleton lacks it.
COORD3 BoneWorldPosition(cGameActor* actor, int32_t bone) {
    const int32_t index = actor->FindBoneIndex(bone);
    if (index < 0) return actor->GetPosition();
    MATRIX44 world;
    actor->GetObjectNodeWorldMatrix(world, index, false, 0);
    return world.GetTranslation();
}

// A vector of length 1e-6 or less gives the zero vector instead of a division by almost nothing,
// so callers must accept a zero direction.
COORD3 Unit(const COORD3& v) {
    const float length = v.Length();
    return length > 1e-6f ? v * (1.0f / length) : COORD3(0.0f, 0.0f, 0.0f);
}

// Bit n of limbs stands for row n of gZombieLimbTable. The function only broadcasts; it changes
// nothing on the zombie itself. The zombie-side events pass a null actor, and the event then goes
// out from the scene.
void SendExplodeLimbs(cScene* scene, int32_t limbs, cZombieInfo* zombie, cGameActor* actor) {
    cZombieExplodeLimbsBroadcastEvent explode;
    explode.Set(scene, EXPLODE_VALUE, 1.0f, FORWARD_AXIS, limbs, zombie, actor, nullptr);
    if (actor != nullptr) {
        animevents::SendFromActor(actor, explode, __FILE__, __LINE__);
    } else {
        animevents::SendFromScene(scene, explode, __FILE__, __LINE__);
    }
}

// The limb distances of a zombie from a point along its limb bones, 9999 for a limb that is gone.
void LimbDistances(const cZombieInfo* zombie, const COORD3& point, float (&out)[NUM_ZOMBIE_LIMB_ROWS]) {
    // The distances are indexed by table row from here on, so the number of rows and the number of
    // parts must agree.
    static_assert(NUM_ZOMBIE_LIMB_ROWS == NUM_ZOMBIE_LIMB_PARTS);
    zombiequeries::ZombieLimbDistances(*zombie, point, out, false);
    for (int32_t row = 0; row < NUM_ZOMBIE_LIMB_ROWS; ++row)
        if (IsZombieLimbMissing(zombie, row)) out[row] = 9999.0f;
}

// Body types 1, 2, 5 and 6 count as down in every state; any other type counts only while it is
// taking damage. A slam passes over zombies for which this is false.
bool IsZombieDown(const cZombieInfo* zombie) {
    const int32_t body = zombie->mBodyType;
    if (body == 1 || body == 2 || body == 5 || body == 6) return true;
    return zombie->GetState() == ZOMBIESTATE_TAKING_DAMAGE || zombie->IsTakingDamage();
}

// The word is packed into 64 bits, while position and direction travel beside it as plain vectors.
// A null actor sends from the scene, as the zombie-side caller does.
void SendPlayEffects(cScene* scene, cGameActor* actor, const broadcasthandlers::tPlayHighLevelEffectsWord& word,
                     const COORD3& position, const COORD3& direction) {
    cPlayHighLevelEffectsBroadcastEvent effects;
    effects.mImpactPosition = position;
    effects.mDirection = direction;
    effects.mPackedDataU64 = broadcasthandlers::PackHighLevelEffects(word);
    if (actor != nullptr) {
        animevents::SendFromActor(actor, effects, __FILE__, __LINE__);
    } else {
        animevents::SendFromScene(scene, effects, __FILE__, __LINE__);
    }
}

}  // namespace

// Null is read as the empty name. The text is local, not the shared scratch, so a call between an
// event's registration and its Finish does not disturb that event.
int32_t ParseAttackType(const char* name) {
    cStringName text;
    text.Set(name != nullptr ? name : "");
    return FinishEnumeratedName(text, gAttackTypeNames, NO_ATTACK_TYPE);
}

// The attribute is a fraction added to 1, and the result is cut toward zero: 75 points with an
// attribute of 0.25 make 93.75 and return 93.
int32_t PointsWithAttributeBonus(int32_t amount, float attribute) {
    return static_cast<int32_t>(static_cast<float>(amount) * (1.0f + attribute));
}

// The points go to the local user's player, and a player without attributes gets the plain amount.
// Returns the amount after the bonus, or 0 when there is no scene or AI manager and nothing is
// awarded.
int32_t AwardPointsWithAttributeBonus(cScene* scene, int32_t amount, const COORD3& position) {
    cAIManager* ai = AIOf(scene);
    if (scene == nullptr || ai == nullptr) return 0;
    const int32_t player = scene->GetLocalUserPlayer();
    const cPlayerAttributes* attributes = scene->GetPlayerAttributes(player);
    const float bonus = attributes != nullptr ? attributes->GetScaledAttribute(ATTRIBUTE_PRESTIGE_BONUS) : 0.0f;
    const int32_t points = PointsWithAttributeBonus(amount, bonus);
    ai->GetHandlerServices().AwardPrestigePointsAt(scene->GetPlayer(player), points, position);
    return points;
}

// A null zombie or a row outside the table counts as not missing, and the range check also keeps
// the shift valid. With mRemovedLimbs at 0x21, rows 0 and 5 are missing.
bool IsZombieLimbMissing(const cZombieInfo* zombie, int32_t row) {
    return zombie != nullptr && row >= 0 && row < NUM_ZOMBIE_LIMB_ROWS && ((zombie->mRemovedLimbs >> row) & 1u) != 0;
}

// ---- cSlamGroundEvent ----

void cSlamGroundEvent::RegisterProperties() {
    cAnimEvent::RegisterProperties();
    // Emptied first, so that an event whose data names no attack type does not inherit the text of
    // an earlier one.
    AttackTypeScratch() = cStringName::Empty();
    RegisterAnimProperty("AttackType", ANIM_PROPERTY_STRING, &AttackTypeScratch());
    RegisterAnimProperty("MaxLimbDist", ANIM_PROPERTY_FLOAT, &mMaxLimbDist);
    RegisterAnimProperty("ExtraHeadDistTolerance", ANIM_PROPERTY_FLOAT, &mExtraHeadDistTolerance);
    RegisterAnimProperty("ShakeCameraOnly", ANIM_PROPERTY_BOOL, &mShakeCameraOnly);
    RegisterAnimProperty("ProjectContactPointToGround", ANIM_PROPERTY_BOOL, &mProjectContactPointToGround);
    RegisterAnimProperty("SendSlamEvent", ANIM_PROPERTY_BOOL, &mSendSlamEvent);
    RegisterAnimProperty("LimbsExplodeRelToHeight", ANIM_PROPERTY_BOOL, &mLimbsExplodeRelToHeight);
    RegisterAnimProperty("LeftElbow", ANIM_PROPERTY_BOOL, &mLeftElbow);
    RegisterAnimProperty("CurbStompHack", ANIM_PROPERTY_BOOL, &mCurbStompHack);
    RegisterAnimProperty("DropKickHack", ANIM_PROPERTY_BOOL, &mDropKickHack);
}

bool cSlamGroundEvent::Finish() {
    cStringName& scratch = AttackTypeScratch();
    // The stomp and drop-kick moves keep no attack type of their own.
    if (!mCurbStompHack && !mDropKickHack) {
        mAttackType = FinishEnumeratedName(scratch, gAttackTypeNames, NO_ATTACK_TYPE);
    } else {
        // The lookup is skipped on this path, so the text is dropped here; otherwise the shared
        // scratch would hand it to the next reader.
        scratch = cStringName::Empty();
    }
    // The first set flag wins: left elbow, then curb stomp, then drop kick. With none set the
    // contact bone keeps the value it had.
    if (mLeftElbow) {
        mContactBone = 12;
    } else if (mCurbStompHack) {
        mContactBone = 28;
    } else if (mDropKickHack) {
        mContactBone = 4;
    }
    return true;
}

// Both results grow with the drop between 1.5 and 3. A drop of 2.25 is halfway: 0.5 * 5 = 2.5 is
// cut to 2, plus 1 makes 3 limbs, and the reach is 0.25. From 3 upward it is 6 limbs and 0.5.
// Below 1.5, or without relativeToHeight, it stays at 1 limb and no extra reach.
void cSlamGroundEvent::SlamReach(bool relativeToHeight, float drop, int32_t* limbs, float* reach) {
    *limbs = 1;
    *reach = 0.0f;
    if (!relativeToHeight) return;
    // Only the size of the drop counts, so landing above the starting point scales the same as
    // landing below it.
    const float h = std::fmin(std::fabs(drop), 3.0f);
    if (h < 1.5f) return;
    *limbs = static_cast<int32_t>((h - 1.5f) / (3.0f - 1.5f) * (6 - 1)) + 1;
    *reach = (h - 1.5f) / 1.5f * 0.5f;
}

// For the curb stomp and the drop kick this is the whole slam: OnActorGainFocus returns straight
// after it, so no limb explodes and no prop is damaged.
void cSlamGroundEvent::PlaySlamEffect(cGameActor* actor, const COORD3& point) const {
    cAIManager* ai = AIOf(animevents::SceneOf(actor));
    if (cEffectSpawner* spawner = ai != nullptr ? ai->GetEffectSpawner() : nullptr)
        spawner->Spawn(SLAM_EFFECT, actor, -1, point.x, point.y, point.z, 1, -1);
    if (animevents::IsLocalActor(actor) && actor->mControllerIndex != -1)
        StartRumble(actor->mControllerIndex, SLAM_RUMBLE, false);
}

// Works in two independent stages: first the limbs of downed zombies around the point, then the
// prop under it. The second stage runs even when there is no zombie manager or no zombie was hit.
void cSlamGroundEvent::ExplodeNearbyLimbs(cGameActor* actor, const COORD3& point) const {
    cHumanStatusInfo& status = actor->GetStatusInfo();
    const tCharacterEventRecords& records = status.mEventRecords;
    int32_t limbs = 1;
    float reach = 0.0f;
    // The drop runs from the recorded start of the jump to the actor's height now, so the records
    // must still hold this jump when the slam fires.
    SlamReach(mLimbsExplodeRelToHeight, records.mJumpStartPosition.y - actor->GetPosition().y, &limbs, &reach);
    cScene* scene = animevents::SceneOf(actor);
    cAIManager* ai = AIOf(scene);
    cZombieManager* zombies = animevents::ZombieManagerOf(scene);
    if (zombies != nullptr) {
        // Measured from another record than the drop above, so the two can differ. It only opens
        // row 7, the full body, for a height difference of 3 or more.
        const bool highDrop = std::fabs(records.mComponentsHeight - actor->GetPosition().y) >= 3.0f;
        for (int32_t i = 0; i < zombies->GetUpdatingCount(); ++i) {
            cZombieInfo* zombie = zombies->GetUpdatingZombie(i);
            if (zombie == nullptr || (zombie->mFlags & 1u) == 0 || !IsZombieDown(zombie)) continue;
            const COORD3 offset = zombie->GetPosition() - point;
            // The horizontal test compares squares, so 4.0 means within 2 units; vertically the
            // limit is 1 unit. It comes before the limb distances, so distant zombies cost no bone
            // work.
            if (offset.x * offset.x + offset.z * offset.z > 4.0f || std::fabs(offset.y) > 1.0f) continue;
            const int32_t body = zombie->mBodyType;
            // Without height scaling this is 1 limb, or 2 for body types 1, 2 and 6. Type 5 counts
            // as down but gets no extra limb. The allowance starts afresh for each zombie.
            const int32_t allowance = limbs + (body == 1 || body == 2 || body == 6 ? 1 : 0);
            float distances[NUM_ZOMBIE_LIMB_ROWS];
            LimbDistances(zombie, point, distances);
            // The order is the priority when the allowance is small: head, arms, legs, and the
            // full body last. Rows 5 and 6 are left out, so a slam never explodes them.
            static constexpr int32_t ROWS[] = {0, 1, 2, 3, 4, 7};
            int32_t exploded = 0;
            for (int32_t row : ROWS) {
                if (exploded >= allowance) break;
                if (row == 7 && !highDrop) continue;
                // Only the head gets the extra tolerance. With a maximum of 0.3, a reach of 0.25
                // and a tolerance of 0.1, the head goes below 0.65 and the other rows below 0.55.
                const float limit = mMaxLimbDist + reach + (row == 0 ? mExtraHeadDistTolerance : 0.0f);
                if (distances[row] >= limit || IsZombieLimbMissing(zombie, row)) continue;
                // One broadcast per limb, each with a single bit: row 3 sends mask 0x08. The hit
                // built below is separate and carries the damage.
                SendExplodeLimbs(scene, 1 << row, zombie, actor);
                tHitInfo hit;
                hit.mVictimZombie = zombie;
                hit.mAttacker = actor;
                // The damage is all the health the zombie has at this moment. It is read again for
                // every limb, since an earlier hit in this loop may have changed it.
                hit.mDamage = zombie->mHealth;
                hit.mAttackType = ATTACK_MELEE_HEAVY;
                // Body types 2 and 6 take the belly reaction and the others the back one, and the
                // same value serves as the death reaction.
                hit.mReaction = hit.mDeathReaction = body == 2 || body == 6 ? REACTION_ON_BELLY : REACTION_ON_BACK;
                hit.mContactPoint = COORD3(0.0f, 0.0f, 0.0f);
                hit.mImpactDirection = COORD3(0.0f, 0.0f, 0.0f);
                hit.mHitMagnitude = 1.0f;
                if (ai != nullptr) {
                    ai->ProcessHit(hit);
                    animevents::CountHit();
                }
                // Counted even when there is no AI manager to process the hit, because the limb's
                // broadcast has already gone out.
                ++exploded;
            }
        }
    }
    cRayCastHit ground;
    // The ray starts 1 unit above the contact point and ends 0.25 below it, so a prop surface
    // slightly above or below the bone is still found. The type test must come before mOwner is
    // read as a prop.
    if (WorldRayCast(nullptr, point + COORD3(0.0f, 1.0f, 0.0f), point - COORD3(0.0f, 0.25f, 0.0f), &ground) &&
        ground.mObject != nullptr && ground.mObject->mType == cPhysicsObjectFactory::TYPE_DYNAMIC_PROP &&
        ground.mObject->mOwner != nullptr) {
        if (cProp* prop = static_cast<cProp*>(ground.mObject->mOwner)->AsDynamicProp())
            static_cast<cDynamicProp*>(prop)->ApplyDamage(static_cast<float>(CRUSHING_DAMAGE), nullptr);
    }
}

// Picks the contact point first, since every branch below needs it, and then decides between the
// effect alone, the slam notice and the limb explosions.
void cSlamGroundEvent::OnActorGainFocus(cGameActor* actor) const {
    if (!animevents::IsLocalActor(actor)) return;
    tCharacterEventRecords& records = actor->GetStatusInfo().mEventRecords;
    // Cleared ahead of the early returns below, so every slam of a local actor starts with these
    // at zero.
    for (float& value : records.mSlamValues) value = 0.0f;
    COORD3 point = actor->GetPosition();
    if (mContactBone != NO_BONE) {
        point = BoneWorldPosition(actor, mContactBone);
        // Keeps the bone's x and z but takes the actor's height, so a raised or sunken bone does
        // not shift the vertical tests that follow.
        if (mProjectContactPointToGround) point.y = actor->GetPosition().y;
    }
    const bool hack = mCurbStompHack || mDropKickHack;
    // A curb stomp or drop kick ends with its effect whichever flags are set. Any other slam is
    // reported to the AI manager if either flag is set; ShakeCameraOnly then stops, while
    // SendSlamEvent alone goes on to the limbs. With neither flag only the limbs are handled.
    if (mSendSlamEvent || mShakeCameraOnly) {
        if (hack) return PlaySlamEffect(actor, point);
        if (cAIManager* ai = AIOf(animevents::SceneOf(actor))) ai->OnGroundSlammed(actor, mAttackType, point);
        if (mShakeCameraOnly) return;
    } else if (hack) {
        return PlaySlamEffect(actor, point);
    }
    ExplodeNearbyLimbs(actor, point);
}

// ---- cCheckForBreakableEvent ----

void cCheckForBreakableEvent::RegisterProperties() {
    cAnimEvent::RegisterProperties();
    RegisterAnimProperty("SweepKick", ANIM_PROPERTY_BOOL, &mSweepKick);
    RegisterAnimProperty("ArmRipper", ANIM_PROPERTY_BOOL, &mArmRipper);
    RegisterAnimProperty("EnviroSmash", ANIM_PROPERTY_BOOL, &mEnviroSmash);
    RegisterAnimProperty("BellyFlop", ANIM_PROPERTY_BOOL, &mBellyFlop);
    RegisterAnimProperty("JumpKick", ANIM_PROPERTY_BOOL, &mJumpKick);
    RegisterAnimProperty("DropKick", ANIM_PROPERTY_BOOL, &mDropKick);
    RegisterAnimProperty("ElbowDrop", ANIM_PROPERTY_BOOL, &mElbowDrop);
    RegisterAnimProperty("TossZombie", ANIM_PROPERTY_BOOL, &mTossZombie);
    RegisterAnimProperty("FrontDDT", ANIM_PROPERTY_BOOL, &mFrontDDT);
    RegisterAnimProperty("BackDDT", ANIM_PROPERTY_BOOL, &mBackDDT);
}

// The flags are tested in a fixed order and the first match decides. On false, from and to are
// left untouched, so the caller must not use them.
bool cCheckForBreakableEvent::ChooseSegment(const COORD3& node6, const COORD3& node12, const COORD3& node11,
                                            const COORD3& node40, const COORD3& actor, COORD3* from,
                                            COORD3* to) const {
    const COORD3 up(0.0f, 1.0f, 0.0f);
    if (mSweepKick) {
        *from = node6;
        *to = node12;
        return true;
    }
    // The arm ripper and the toss check nothing; the environment smash and the belly flop name no
    // segment of their own, so they cast nothing either.
    if (mArmRipper || mEnviroSmash || mBellyFlop) return false;
    // Both kicks share one segment and are tested before the toss, so an event with JumpKick and
    // TossZombie set still casts.
    if (mJumpKick || mDropKick) {
        *from = node6;
        *to = node11;
        return true;
    }
    // Runs downward through node40: at a height of 1.0 the segment goes from 2.0 to 0.75.
    if (mElbowDrop) {
        *from = node40 + up;
        *to = node40 - up * 0.25f;
        return true;
    }
    if (mTossZombie) return false;
    // Runs from half a unit above the actor's position to below node40, 0.5 below for the front
    // DDT and 1.0 for the back one. With both flags set the front distance applies.
    if (mFrontDDT || mBackDDT) {
        *from = actor + up * 0.5f;
        *to = node40 - up * (mFrontDDT ? 0.5f : 1.0f);
        return true;
    }
    return false;
}

// No hit is remembered between updates, so the prop is reported again on each update in which the
// segment still meets it.
void cCheckForBreakableEvent::OnActorUpdate(cGameActor* actor) const {
    if (!animevents::IsLocalActor(actor)) return;
    COORD3 from, to;
    if (!ChooseSegment(BoneWorldPosition(actor, 6), BoneWorldPosition(actor, 12), BoneWorldPosition(actor, 11),
                       BoneWorldPosition(actor, 40), actor->GetPosition(), &from, &to))
        return;
    cRayCastHit hit;
    if (!WorldRayCast(nullptr, from, to, &hit) || hit.mObject == nullptr) return;
    // Unlike the slam, this wants an object of the static type. Such an object can still belong to
    // a dynamic prop, so the owner is asked for one below, and plain props are passed over.
    if (hit.mObject->mType != cPhysicsObjectFactory::TYPE_STATIC || hit.mObject->mOwner == nullptr) return;
    cProp* owner = static_cast<cProp*>(hit.mObject->mOwner);
    cProp* dynamic = owner->AsDynamicProp();
    if (dynamic == nullptr) return;
    cDynamicProp* prop = static_cast<cDynamicProp*>(dynamic);
    // The fraction is measured along the segment: from height 2.0 to 0.75, a fraction of 0.4 puts
    // the point at 1.5.
    const COORD3 point = from + (to - from) * hit.mFraction;
    // A prop without a transform is taken to be at the hit point, so a direction can still be
    // worked out.
    const COORD3 propPosition = prop->mTransform != nullptr ? prop->mTransform->mPosition : point;
    // The direction passed on points from the prop toward the actor, not along the ray.
    if (cAIManager* ai = AIOf(animevents::SceneOf(actor)))
        ai->OnBreakablePropHit(actor, prop, hit.mObject, Unit(actor->GetPosition() - propPosition), point,
                               hit.mMaterial);
}

// ---- cExplodeZombieLimbsEvent ----

void cExplodeZombieLimbsEvent::RegisterProperties() {
    cAnimEvent::RegisterProperties();
    RegisterAnimProperty("Head", ANIM_PROPERTY_BOOL, &mHead);
    RegisterAnimProperty("LeftArm", ANIM_PROPERTY_BOOL, &mLeftArm);
    RegisterAnimProperty("RightArm", ANIM_PROPERTY_BOOL, &mRightArm);
    RegisterAnimProperty("LeftLeg", ANIM_PROPERTY_BOOL, &mLeftLeg);
    RegisterAnimProperty("RightLeg", ANIM_PROPERTY_BOOL, &mRightLeg);
    RegisterAnimProperty("UpperBody", ANIM_PROPERTY_BOOL, &mUpperBody);
    RegisterAnimProperty("FullBody", ANIM_PROPERTY_BOOL, &mFullBody);
    RegisterAnimProperty("ArmRipper", ANIM_PROPERTY_BOOL, &mArmRipper);
}

// Folds the flags into one mask by table row: Head and LeftLeg give 0x01 | 0x08 = 0x09. FullBody
// takes bit 7, so nothing here can set bit 6. ArmRipper is not part of the mask; it only changes
// the path in OnZombieBegin.
bool cExplodeZombieLimbsEvent::Finish() {
    mLimbFlags = (mHead ? 0x01 : 0) | (mLeftArm ? 0x02 : 0) | (mRightArm ? 0x04 : 0) | (mLeftLeg ? 0x08 : 0) |
                 (mRightLeg ? 0x10 : 0) | (mUpperBody ? 0x20 : 0) | (mFullBody ? 0x80 : 0);
    return true;
}

// The actor side explodes the limbs of the zombie it holds and does nothing with empty hands. It
// ignores ArmRipper and awards no points.
void cExplodeZombieLimbsEvent::OnActorGainFocus(cGameActor* actor) const {
    if (!animevents::IsLocalActor(actor)) return;
    cZombieInfo* held = actor->GetStatusInfo().mGrapple.GetHeldZombie();
    if (held == nullptr) return;
    SendExplodeLimbs(animevents::SceneOf(actor), mLimbFlags, held, actor);
}

void cExplodeZombieLimbsEvent::OnZombieBegin(cZombieInfo* zombie) const {
    if (zombie == nullptr) return;
    cScene* scene = animevents::SceneOf(zombie);
    cGameActor* target = TargetActorOf(zombie);
    // The arm ripper sends an interaction between the zombie and its target instead of a limb
    // explosion, so it needs a target and ignores the limb mask.
    if (mArmRipper) {
        if (target == nullptr) return;
        cZombieActorInteractBroadcastEvent interact;
        interact.Set(zombie, target);
        animevents::SendFromScene(scene, interact, __FILE__, __LINE__);
        // The broadcast goes out for any target, but the award always pays the local player, so it
        // is made only when the target is a local actor.
        if (animevents::IsLocalActor(target))
            AwardPointsWithAttributeBonus(scene, ARM_RIPPER_POINTS, zombie->GetPosition());
        return;
    }
    SendExplodeLimbs(scene, mLimbFlags, zombie, nullptr);
    if (!animevents::IsLocalActor(target)) return;
    // Held by reference, so clearing it below writes to the target's records. One setting of the
    // flag therefore pays once, even if further limb events follow.
    bool& award = target->GetStatusInfo().mEventRecords.mAwardLimbPoints;
    if (award && target->GetStatusInfo().HasActiveAnimEvent0x86a1844b()) {
        AwardPointsWithAttributeBonus(scene, ARM_RIPPER_POINTS, zombie->GetPosition());
        award = false;
    }
}

// ---- cSmashZombieOnEnviroEvent ----

void cSmashZombieOnEnviroEvent::RegisterProperties() {
    cAnimEvent::RegisterProperties();
    AttackTypeScratch() = cStringName::Empty();
    RegisterAnimProperty("PlayHitReaction", ANIM_PROPERTY_BOOL, &mPlayHitReaction);
    RegisterAnimProperty("UseBoneTrajectory", ANIM_PROPERTY_BOOL, &mUseBoneTrajectory);
    RegisterAnimProperty("Head", ANIM_PROPERTY_BOOL, &mHead);
    RegisterAnimProperty("UpperBody", ANIM_PROPERTY_BOOL, &mUpperBody);
    RegisterAnimProperty("UseFallForwardReactions", ANIM_PROPERTY_BOOL, &mUseFallForwardReactions);
    RegisterAnimProperty("AttackType", ANIM_PROPERTY_STRING, &AttackTypeScratch());
}

// Sets up the points that OnZombieUpdate tries in order. The count restarts at 0, so a repeated
// call does not append to an old list, and points beyond MAX_SWEEP_POINTS are dropped. With both
// flags set there are five points, and the upper body's three come before the head's two.
bool cSmashZombieOnEnviroEvent::Finish() {
    mSweepCount = 0;
    auto add = [this](int32_t bone, int32_t row, int32_t mask) {
        if (mSweepCount < MAX_SWEEP_POINTS) mSweepPoints[mSweepCount++] = {bone, row, mask};
    };
    if (mUpperBody) {
        add(13, 5, 0x20);
        add(12, 5, 0x20);
        add(11, 5, 0x20);
    }
    if (mHead) {
        add(15, 0, 0x01);
        add(13, 0, 0x01);
    }
    mAttackType = FinishEnumeratedName(AttackTypeScratch(), gAttackTypeNames, NO_ATTACK_TYPE);
    return true;
}

// The rows run from high to low and the first threshold strictly below the height wins. A height
// of 0.7 takes the third backward row or the second forward row. At 0.2 or lower no row matches
// and the reaction is empty, so a new row must keep the descending order.
cSmashZombieOnEnviroEvent::tReaction cSmashZombieOnEnviroEvent::ChooseReaction(int32_t attackType, bool fallForward,
                                                                               float height) {
    // This attack type skips the tables: it has a single threshold of 0.8, and at or below it the
    // reaction is empty.
    if (attackType == ATTACK_HANDSOFF) {
        if (height > 0.8f) return {fallForward ? 0x6a826478u : 0x69c30e6eu, 1.0f};
        return {};
    }
    struct tRow {
        float mHeight;
        tReaction mReaction;
    };
    static constexpr tRow BACKWARD[] = {{1.2f, {0x2d76564du, 0.9f}},
                                        {1.0f, {0xfadc33c5u, 0.6f}},
                                        {0.6f, {0x91116574u, 0.01f}},
                                        {0.2f, {0x69c30e6eu, 1.0f}}};
    static constexpr tRow FORWARD[] = {
        {1.2f, {0x6a826478u, 1.12f}}, {0.6f, {0x0fc5d121u, 0.01f}}, {0.2f, {0x2ad7c329u, 1.0f}}};
    if (fallForward) {
        for (const tRow& row : FORWARD)
            if (row.mHeight < height) return row.mReaction;
    } else {
        for (const tRow& row : BACKWARD)
            if (row.mHeight < height) return row.mReaction;
    }
    return {};
}

// A result of 0 also tells OnZombieUpdate to leave the award flag set, so only the two paying
// attack types use it up.
int32_t cSmashZombieOnEnviroEvent::SmashPoints(int32_t attackType) {
    if (attackType == ATTACK_BELLYFLOP) return 200;
    if (attackType == ATTACK_FACEBREAKER) return 75;
    return 0;
}

// Works on a copy of the mask because the sweep points belong to the event and are used again. Bit
// 0x20 is taken out once the upper body is gone; other bits pass unchanged.
void cSmashZombieOnEnviroEvent::ExplodePointLimbs(cZombieInfo* zombie, const tSweepPoint& point) const {
    int32_t mask = point.mMask;
    if (IsZombieLimbMissing(zombie, 5)) mask &= ~0x20;
    SendExplodeLimbs(animevents::SceneOf(zombie), mask, zombie, nullptr);
}

// Driven by the previous holder, not the current one, so it does nothing for a zombie that has
// none.
void cSmashZombieOnEnviroEvent::OnZombieUpdate(cZombieInfo* zombie) const {
    tZombieBodyPart* body = BodyOf(zombie);
    cGameActor* holder = body != nullptr ? body->mPreviousHolder : nullptr;
    if (holder == nullptr) return;
    cScene* scene = animevents::SceneOf(zombie);
    // The first point that hits something does all the smash work and returns, so at most one hit
    // is handled in an update.
    for (int32_t i = 0; i < mSweepCount; ++i) {
        const tSweepPoint& point = mSweepPoints[i];
        if (IsZombieLimbMissing(zombie, point.mLimbRow)) continue;
        // The sweep runs along the zombie's forward axis, turned by its heading and pitched 35
        // degrees, from 0.45 behind to 0.6 ahead of the bone. Sweeping the bone's own path from the
        // previous frame's pose needs the kept pose of the zombie code (zombies); until then that
        // mode sweeps the same segment.
        const MATRIX44* bone = zombie->GetBoneMatrix(point.mBone);
        const COORD3 centre = bone != nullptr ? bone->GetTranslation() : zombie->GetPosition();
        // Falling forward adds half a turn, which sends the sweep out on the opposite side of the
        // zombie.
        const float heading = zombie->GetHeading() + (mUseFallForwardReactions ? 3.14159265f : 0.0f);
        const float pitch = 0.610865f;
        // The axis has length 1, so the factors below are true distances. At heading 0 it is about
        // (0, 0.574, 0.819), which puts the end of the sweep 0.34 above the bone and 0.49 ahead of
        // it.
        const COORD3 axis(std::sin(heading) * std::cos(pitch), std::sin(pitch), std::cos(heading) * std::cos(pitch));
        tSphereCastQuery query;
        query.mRadius = 0.1f;
        query.mStart = centre - axis * 0.45f;
        query.mEnd = centre + axis * 0.6f;
        query.mFilter = zombie->mPhysicsObject;
        cRayCastHit hit;
        COORD3 hitPoint;
        if (!WorldSphereOverlap(query, &hit, &hitPoint) || hit.mObject == nullptr) continue;
        // A smash into another zombie's ragdoll is the ragdoll's owner's hit (zombies' ragdoll bodies
        // name their zombie once the zombie code links them); the world and props take it here.
        if (mPlayHitReaction) {
            const float height = hitPoint.y - zombie->GetPosition().y;
            // A contact within 0.07 of the zombie's own height explodes nothing and plays no
            // reaction, but the health change, the award and the release below still follow.
            if (std::fabs(height) > 0.07f) {
                ExplodePointLimbs(zombie, point);
                const tReaction reaction = ChooseReaction(mAttackType, mUseFallForwardReactions, height);
                // An empty reaction leaves the current animation running.
                if (reaction.mAnimation != 0) zombie->PlayAnimation(0, reaction.mAnimation, reaction.mStart, true);
            }
        } else {
            ExplodePointLimbs(zombie, point);
        }
        // The owner is read as a prop only after the type test. For any other object, owner stays
        // null and just the command below is skipped.
        cProp* owner = hit.mObject->mOwner != nullptr && hit.mObject->mType == cPhysicsObjectFactory::TYPE_DYNAMIC_PROP
                           ? static_cast<cProp*>(hit.mObject->mOwner)->AsDynamicProp()
                           : nullptr;
        if (owner != nullptr) static_cast<cDynamicProp*>(owner)->SendPortableCommand(1, 0, 0);
        cZombieHealthChangeBroadcastEvent health(zombie, zombie->mHealth, holder, nullptr, mAttackType, -1);
        animevents::SendFromScene(scene, health, __FILE__, __LINE__);
        bool& award = holder->GetStatusInfo().mEventRecords.mAwardLimbPoints;
        // Clearing the flag here also keeps OnZombieEnd from paying the same smash again: a face
        // breaker that hits gets its 75 points now and none at the end.
        if (award && SmashPoints(mAttackType) > 0) {
            AwardPointsWithAttributeBonus(scene, SmashPoints(mAttackType), zombie->GetPosition());
            award = false;
        }
        // Reported before the hold is undone below, so the AI manager is called while holder and
        // zombie are still linked.
        if (cAIManager* ai = AIOf(scene)) ai->OnZombieSmashedIntoWorld(holder, zombie, mAttackType, hitPoint, 1.0f);
        // After a hit the holder lets go.
        holder->GetStatusInfo().mGrapple.mHeldZombie.Clear();
        // The hold is recorded on both sides, so the zombie's side is cleared along with the
        // holder's. mPreviousHolder stays, because OnZombieEnd still finds the holder through it.
        body->mGrapplingActor = nullptr;
        return;
    }
}

// Pays for a face breaker whose sweep never hit anything: the award flag must still be set and the
// zombie must be out of health when the event ends.
void cSmashZombieOnEnviroEvent::OnZombieEnd(cZombieInfo* zombie) const {
    tZombieBodyPart* body = BodyOf(zombie);
    cGameActor* holder = body != nullptr ? body->mPreviousHolder : nullptr;
    if (holder == nullptr) return;
    bool& award = holder->GetStatusInfo().mEventRecords.mAwardLimbPoints;
    if (award && mAttackType == ATTACK_FACEBREAKER && zombie->mHealth <= 0.0f) {
        AwardPointsWithAttributeBonus(animevents::SceneOf(zombie), SmashPoints(ATTACK_FACEBREAKER),
                                      zombie->GetPosition());
        award = false;
    }
}

// ---- cBodyEffectsEvent ----

void cBodyEffectsEvent::RegisterProperties() {
    cAnimEvent::RegisterProperties();
    BoneNameScratch() = cStringName::Empty();
    RegisterAnimProperty("BloodEffectID", ANIM_PROPERTY_INT, &mBloodEffectID);
    RegisterAnimProperty("BoneName", ANIM_PROPERTY_STRING, &BoneNameScratch());
    RegisterAnimProperty("UseImpactEffect", ANIM_PROPERTY_BOOL, &mUseImpactEffect);
}

bool cBodyEffectsEvent::Finish() {
    cStringName& scratch = BoneNameScratch();
    // Without a name the bone is set to 61, the no-bone value, whatever it was before.
    mBone = scratch.GetLength() > 0 ? ParseBoneName(scratch.GetText()) : 61;
    scratch = cStringName::Empty();
    return true;
}

// Sends one effect when the event begins. The body effect and the impact effect use different
// fields of the word, and only the field chosen by mUseImpactEffect receives mBloodEffectID.
void cBodyEffectsEvent::OnActorGainFocus(cGameActor* actor) const {
    if (actor == nullptr) return;
    if (!gBodyEffectsDebug && actor->GetCurrentAnimState(cGameActor::MAIN_ANIM_CONTROLLER) == SAVE_PROGRESS_STATE)
        return;
    broadcasthandlers::tPlayHighLevelEffectsWord word;
    word.mBodyLocator = mBone;
    word.mActorIndex = actor->IsPlayer() ? actor->GetPlayerIndex() : -1;
    word.mSoundKind = 1;
    COORD3 position(0.0f, 0.0f, 0.0f);
    COORD3 direction(0.0f, 0.0f, 0.0f);
    if (!mUseImpactEffect) {
        word.mBodyEffect = mBloodEffectID;
    } else {
        // An aimed event with a duration is left to OnActorUpdate, which sends its effect on every
        // update; sending here too would double the first one.
        if (mNameOrNumber == AIMED_KEY && mDuration > 0.0f) return;
        word.mImpactEffect = mBloodEffectID;
        // An aimed event without a duration starts at the head bone and points toward the look-at
        // point. Other events leave both vectors at zero and rely on the bone and actor index in
        // the word.
        if (mNameOrNumber == AIMED_KEY) {
            position = BoneWorldPosition(actor, HEAD_BONE);
            direction = Unit(actor->GetStatusInfo().mLookAtPoint - position);
        }
    }
    SendPlayEffects(animevents::SceneOf(actor), actor, word, position, direction);
}

// The counterpart of the early return in OnActorGainFocus: only aimed impact events with a
// duration get past this test.
void cBodyEffectsEvent::OnActorUpdate(cGameActor* actor) const {
    if (!animevents::IsLocalActor(actor) || !mUseImpactEffect || mNameOrNumber != AIMED_KEY || mDuration <= 0.0f)
        return;
    const cHumanStatusInfo& status = actor->GetStatusInfo();
    const COORD3 bone = BoneWorldPosition(actor, mBone);
    // Aims from the event's bone at the stored hit point, where the single aimed effect uses the
    // head and the look-at point.
    const COORD3 direction = Unit(status.mEventRecords.mStoredHitPoint - bone);
    broadcasthandlers::tPlayHighLevelEffectsWord word;
    word.mBodyLocator = mBone;
    word.mActorIndex = actor->IsPlayer() ? actor->GetPlayerIndex() : -1;
    word.mImpactEffect = AIMED_EFFECT;
    word.mSoundKind = -1;
    // AIMED_EFFECT with sound kind -1 is the default. While status effect 4 has time left, the
    // event's own effect and sound kind 9 replace it.
    for (const tStatusEffect& effect : status.mStatusEffects)
        if (effect.mId == 4 && effect.mTime > 0.0f) {
            word.mImpactEffect = mBloodEffectID;
            word.mSoundKind = 9;
        }
    // The effect starts 0.24 out from the bone toward the target. If the hit point coincides with
    // the bone, the direction is zero and the effect starts at the bone itself.
    SendPlayEffects(animevents::SceneOf(actor), actor, word, bone + direction * 0.24f, direction);
}

// Sends on every update of the event, from the scene because there is no actor. The word names the
// zombie and the bone, so position and direction stay zero.
void cBodyEffectsEvent::OnZombieUpdate(cZombieInfo* zombie) const {
    if (zombie == nullptr) return;
    broadcasthandlers::tPlayHighLevelEffectsWord word;
    word.mZombieIndex = zombie->mZombieIndex;
    word.mBodyLocator = mBone;
    (mUseImpactEffect ? word.mImpactEffect : word.mBodyEffect) = mBloodEffectID;
    word.mSoundKind = 1;
    SendPlayEffects(animevents::SceneOf(zombie), nullptr, word, COORD3(0.0f, 0.0f, 0.0f), COORD3(0.0f, 0.0f, 0.0f));
}

// ---- cSliceZombieEvent ----

namespace {

// The plane through the prop across the x axis of its blade node (locator type 30); nothing for a prop
// without one. The zombie's clip record is overwritten cut by cut.
constexpr int32_t BLADE_NODE_TYPE = 30;
// Only the normal comes from the blade node; the plane passes through the prop's own position.
// Both the actor and the zombie side cut through here, so a change affects both.
void SliceAlongBlade(cZombieInfo& zombie, cDynamicProp& prop) {
    if (prop.mTransform == nullptr || prop.FindModelNode(BLADE_NODE_TYPE, cProp::ANY_NAME) == nullptr) return;
    const MATRIX44 blade = prop.GetNodeMatrix(BLADE_NODE_TYPE, cProp::ANY_NAME, nullptr, false);
    const COORD3 normal(blade.At(0, 0), blade.At(1, 0), blade.At(2, 0));
    zombie.SliceWithPlane(prop.mTransform->mPosition, normal, false, true, 0.001f);
}

}  // namespace

void cSliceZombieEvent::RegisterProperties() {
    cAnimEvent::RegisterProperties();
    RegisterAnimProperty("SplitZombie", ANIM_PROPERTY_BOOL, &mSplitZombie);
    RegisterAnimProperty("TurnOffZombieFollowEffects", ANIM_PROPERTY_BOOL, &mTurnOffZombieFollowEffects);
}

// Has two modes: with SplitZombie the victim is killed and a second zombie is created, without it
// the held prop cuts the victim on each update. Either mode needs a held object.
void cSliceZombieEvent::OnActorUpdate(cGameActor* actor) const {
    if (!animevents::IsLocalActor(actor)) return;
    cHumanStatusInfo& status = actor->GetStatusInfo();
    cZombieInfo* victim = status.mEventRecords.mAttackTargetZombie;
    // The recorded attack target comes first; the held zombie is used only when no target is
    // recorded.
    if (victim == nullptr) victim = status.mGrapple.GetHeldZombie();
    if (victim == nullptr) return;
    cScene* scene = animevents::SceneOf(actor);
    cAIManager* ai = AIOf(scene);
    if (status.GetHeldObject() != nullptr && mSplitZombie && ai != nullptr) {
        // The second zombie copies the victim's position, heading and body type, and is a gas
        // zombie's copy when the flags value is 2.
        cCreateZombieBroadcastEvent create;
        create.Set(scene != nullptr ? scene->GetLocalUserPlayer() : 0, victim->GetPosition(), victim->GetHeading(),
                   victim->mBodyType, 0, 0, victim->IsGasZombie() ? 2u : 0u, 0);
        // Without a broadcast manager this is null. The kill below still goes ahead with the null,
        // and only the new zombie's animation is skipped.
        cZombieInfo* created = ai->GetBroadcastManager() != nullptr
                                   ? ai->GetBroadcastManager()->CreateZombie(create, __FILE__, __LINE__)
                                   : nullptr;
        const MATRIX44* bone = victim->GetBoneMatrix(2);
        const COORD3 where = bone != nullptr ? bone->GetTranslation() : victim->GetPosition();
        // The negated third axis of bone 2. The fallback is what an identity matrix would give:
        // m[10] is 1, so the vector is (0, 0, -1).
        const COORD3 away = bone != nullptr ? COORD3(-bone->m[2], -bone->m[6], -bone->m[10]) : COORD3(0.0f, 0.0f, -1.0f);
        ai->GetHandlerServices().KillZombieByExplosion(actor, victim, created, where, away, 15);
        // The new zombie's animation depends on the victim's animation key, which is read after
        // the kill call.
        if (created != nullptr) created->PlayAnimation(ZOMBIE_ANIM_STATE, victim->mAnimationKey == 0xb15d01e8u
                                                                               ? 0x3cfe01b3u
                                                                               : 0x2b2953bcu);
    } else if (cDynamicProp* held = status.GetHeldObject(); held != nullptr && !mSplitZombie)
        SliceAlongBlade(*victim, *held);
    // Applies in both modes, and also when the actor holds nothing and no cut was made.
    if (mTurnOffZombieFollowEffects && ai != nullptr)
        if (cEffectSpawner* spawner = ai->GetEffectSpawner()) spawner->StopEffectsOfOwner(victim);
}

void cSliceZombieEvent::OnZombieUpdate(cZombieInfo* zombie) const {
    // An active zombie is cut by the prop stuck in it.
    if (zombie == nullptr || !zombie->IsActive()) return;
    // Only the prop in slot 0 cuts. SplitZombie plays no part on the zombie side.
    if (cDynamicProp* prop = zombie->GetAttachedProp(0)) SliceAlongBlade(*zombie, *prop);
}
