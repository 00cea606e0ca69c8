// The mascot's two arm flamethrowers: the nearest actor beside it on each side, the arm aims the IK
// reads, and each flame blended in over a dozen frames and switched through its prop's actions, so
// that both machines of a co-op game see the same flames.
#include <algorithm>
#include <cmath>

#include "library/renderlib/common/boneslots.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/npcai/assignments/npcaimascotlogic.h"
#include "source/common/ai/npcai/bossstates/npcaibossstateinfo.h"
#include "source/common/ai/npcai/bosstuning.h"
#include "source/common/ai/zombieinfo.h"
#include "source/common/ai/zombiestates.h"
#include "source/common/assets/gameactors/actorstatusinfo/npcstatusinfo.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/core/scene.h"

using Logic = cNPCAIMascotLogic;

namespace {

constexpr float HALF_PI = 1.5707964f;
constexpr int32_t NUM_PLAYERS = 4;
constexpr int32_t NUM_NPC_SLOTS = 10;

// A positive angle turns +z towards +x, in step with headings measured as (sin h, cos h): a
// quarter turn takes (0, 0, 1) to (1, 0, 0).
COORD3 TurnAboutY(const COORD3& v, float angle) {
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    return COORD3(v.x * c + v.z * s, v.y, v.z * c - v.x * s);
}

}  // namespace

// Splits the offset to the point into a part along the heading and a part across it, leaving
// height out. At heading 0, a point 2 along +x and 5 along +z gives ahead 5 and side -2, which is
// the left. Without an actor the world origin and heading 0 stand in.
void Logic::SideDistances(const COORD3& point, float* ahead, float* side) const {
    const COORD3 origin = mActor != nullptr ? mActor->GetPosition() : COORD3(0.0f, 0.0f, 0.0f);
    const float h = mActor != nullptr ? mActor->GetHeading() : 0.0f;
    const COORD3 d = point - origin;
    if (ahead != nullptr) *ahead = d.x * std::sin(h) + d.z * std::cos(h);
    // Positive to the right: the horizontal side vector (-cos h, 0, sin h).
    if (side != nullptr) *side = -d.x * std::cos(h) + d.z * std::sin(h);
}

void Logic::SideTest(const COORD3& point) {
    float ahead = 0.0f;
    float side = 0.0f;
    SideDistances(point, &ahead, &side);
    // Points behind the mascot or exactly level with him count for neither side.
    if (!(ahead > 0.0f)) return;
    const float minimum = Tuning().mMascotFlameMinSideDistFt * FOOT;
    const float maximum = Tuning().mMascotFlameMaxSideDistFt * FOOT;
    // Both limits are exclusive, so a point closer to the centre line than the minimum belongs to
    // no side. With limits of 2 and 6 feet, one 4 feet to the right can become the right target.
    // The strict test on the distance ahead lets the first of two equally near points stay.
    if (minimum < side && side < maximum && ahead < mRightFlameTarget.mDistance) {
        mRightFlameTarget.mDistance = ahead;
        mRightFlameTarget.mFound = true;
        mRightFlameTarget.mPosition = point;
    }
    if (-maximum < side && side < -minimum && ahead < mLeftFlameTarget.mDistance) {
        mLeftFlameTarget.mDistance = ahead;
        mLeftFlameTarget.mFound = true;
        mLeftFlameTarget.mPosition = point;
    }
}

void Logic::FindFlameTargets() {
    // Cleared before the actor check, so a call without an actor leaves no target from an earlier
    // frame for UpdateFlame to act on.
    mLeftFlameTarget.Reset();
    mRightFlameTarget.Reset();
    if (mActor == nullptr) return;
    const bool upper = FloorLevel(mActor->GetPosition()) == LEVEL_UPPER;
    // The zombies the mascot perceives, on its own class of floor.
    if (mNPCStatus != nullptr) {
        const cPerceptionList& seen = mNPCStatus->GetPerceptionList();
        for (int32_t i = 0; i < seen.GetCount(); ++i) {
            const tPerceptionCandidate* candidate = seen.GetCandidate(i);
            const cZombieInfo* zombie = candidate != nullptr ? candidate->mZombie.Get() : nullptr;
            if (zombie == nullptr || zombie->IsDead() || zombie->GetState() == ZOMBIESTATE_DEAD) continue;
            const COORD3& at = zombie->GetPosition();
            // The levels are compared only as upper or not upper, so two different levels that are
            // both not upper still match.
            if ((FloorLevel(at) == LEVEL_UPPER) == upper) SideTest(at);
        }
    }
    if (mActiveScene == nullptr) return;
    // Players and NPCs only on the upper level, whatever the mascot's level.
    for (int32_t i = 0; i < NUM_PLAYERS; ++i) {
        const cGameActor* player = mActiveScene->GetPlayer(i);
        if (player == nullptr || player == mActor) continue;
        // Either a player index or IsPlayer() is enough to count; a slot is passed over when both
        // are lacking.
        if (player->GetStatusInfo().mPlayerIndex == -1 && !player->IsPlayer()) continue;
        if (FloorLevel(player->GetPosition()) == LEVEL_UPPER) SideTest(player->GetPosition());
    }
    for (int32_t i = 0; i < NUM_NPC_SLOTS; ++i) {
        const cGameActor* npc = mActiveScene->GetNPC(i);
        if (npc == nullptr || npc == mActor || npc->IsPlayerControlState2()) continue;
        if (FloorLevel(npc->GetPosition()) == LEVEL_UPPER) SideTest(npc->GetPosition());
    }
}

// Places the nozzle from the bone, or from the actor's own position when the bone is not found,
// and points it at mTarget. The side targets found by SideTest do not steer this direction; they
// decide the blend weight in UpdateFlame.
void Logic::UpdateAim(int32_t index, int32_t bone, float side, float turn, float offset) {
    if (mStateInfo == nullptr || mActor == nullptr) return;
    tBossArmAim& aim = mStateInfo->mArmAims[index];
    const int32_t boneIndex = GetBoneSlotIndex(mActor->mSkeletonKind, bone);
    const MATRIX44* matrix = boneIndex >= 0 ? mActor->FindBoneMatrix(boneIndex) : nullptr;
    const COORD3 base = matrix != nullptr ? matrix->GetTranslation() : mActor->GetPosition();
    aim.mNozzle = base + TurnAboutY(COORD3(side, NOZZLE_DROP, NOZZLE_BACK), mActor->GetHeading() + turn);
    // Without a target the nozzle aims at itself, the length becomes 0, and the direction falls
    // back to +z instead of dividing by zero.
    const COORD3 target = mTarget != nullptr ? mTarget->GetStatusInfo().mPosition : aim.mNozzle;
    const COORD3 d = target - aim.mNozzle;
    const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    aim.mDirection = length > 0.0f ? COORD3(d.x / length, d.y / length, d.z / length) : COORD3(0.0f, 0.0f, 1.0f);
    aim.mOffset = offset;
    aim.mReach = FLAME_REACH;
}

void Logic::UpdateRightAim() {
    UpdateAim(cNPCAIBossStateInfo::ARM_RIGHT, BONE_RIGHT_NOZZLE, -NOZZLE_SIDE, HALF_PI,
              Tuning().mMascotFlameAimOffsetRight);
}

void Logic::UpdateLeftAim() {
    UpdateAim(cNPCAIBossStateInfo::ARM_LEFT, BONE_LEFT_NOZZLE, NOZZLE_SIDE, -HALF_PI,
              Tuning().mMascotFlameAimOffsetLeft);
}

void Logic::UpdateFlame(int32_t propIndex, tMascotSideTarget& target, int32_t aimIndex) {
    cDynamicProp* prop = PartnerProp(propIndex);
    if (prop == nullptr || mStateInfo == nullptr) return;
    const tMascotBossTuning& tuning = Tuning();
    tBossArmAim& aim = mStateInfo->mArmAims[aimIndex];
    const int32_t state = CurrentStateId();
    const bool mayFire =
        state == STATE_IDLE || state == STATE_CHASE || state == STATE_THROW_PLAYER || state == STATE_PATROL;
    const float rate = tuning.mMascotIkBlendRate;
    const bool near = target.mDistance < tuning.mMascotFlameAimDistanceFt * FOOT && !IsWarpTurn();
    // Moves one step a call towards 1 or 0 and stops there: at a rate of 0.25 a flame needs four
    // calls to blend in fully. Leaving the four firing states, losing the near target or a warp
    // turn sends it back down.
    aim.mWeight = mayFire && near ? std::min(1.0f, aim.mWeight + rate) : std::max(0.0f, aim.mWeight - rate);
    if (!tuning.mMascotDisableFlamethrower && mayFire) {
        // Testing what the prop is doing now sends an action when the weight crosses the
        // threshold, not a broadcast on each frame. In states that may not fire nothing is sent
        // here; RunMelee and OnStateChange switch the flames themselves.
        const bool burning = prop->IsCode5EffectRunning();
        if (burning && aim.mWeight <= tuning.mMascotFlameFireAtIkValue)
            SendPropAction(prop, PROP_ACTION_OFF, __LINE__);
        else if (!burning && aim.mWeight > tuning.mMascotFlameFireAtIkValue)
            SendPropAction(prop, PROP_ACTION_ON, __LINE__);
    }
    // Comes after the flame switch, so the full weight does not affect this call's decision; the
    // next call blends onwards from 1.
    if (!tuning.mMascotDisableIkTest) aim.mWeight = 1.0f;
    aim.mActive = true;
}

void Logic::UpdateRightFlame() { UpdateFlame(PROP_RIGHT_FLAME, mRightFlameTarget, cNPCAIBossStateInfo::ARM_RIGHT); }

void Logic::UpdateLeftFlame() { UpdateFlame(PROP_LEFT_FLAME, mLeftFlameTarget, cNPCAIBossStateInfo::ARM_LEFT); }
