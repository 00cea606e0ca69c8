// The militia: readiness, the frame's upkeep, the scores, aiming, the reposition search and the states.
#include "source/common/ai/npcai/assignments/npcaimilitialogic.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>

#include "library/audiolib/common/audioevent.h"
#include "library/physicslib/common/physicsproxyobject.h"
#include "library/renderlib/common/debugrender.h"
#include "library/systemlib/common/debug.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/battlemanager/battleinterface.h"
#include "source/common/ai/battlemanager/battlemilitia.h"
#include "source/common/ai/battlemanager/battleutil.h"
#include "source/common/ai/broadcastmanager.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/launchers.h"
#include "source/common/ai/environmentmanager/propspawnrequest.h"
#include "source/common/ai/npcai/bossstates/bossdefinitions.h"
#include "source/common/ai/npcai/bossstates/bosskindblocks.h"
#include "source/common/ai/npcai/bossstates/npcaibossmover.h"
#include "source/common/ai/npcai/bossstates/npcaibossstateinfo.h"
#include "source/common/ai/npcai/bosstargetcandidate.h"
#include "source/common/ai/npcai/bosstuning.h"
#include "source/common/ai/npcai/util/bossgeometry.h"
#include "source/common/ai/npcai/util/bossnodes.h"
#include "source/common/ai/npcai/util/bosssight.h"
#include "source/common/ai/npcai/util/npcaibossutil.h"
#include "source/common/ai/npcai/util/npcaiweaponutil.h"
#include "source/common/ai/pathfinding/clearline.h"
#include "source/common/ai/zombieinfo.h"
#include "source/common/assets/gameactors/actorstatusinfo/humanstatusinfo.h"
#include "source/common/assets/gameactors/actorstatusinfo/npcstatusinfo.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/assets/worldobjects.h"
#include "source/common/audio/audiomanager.h"
#include "source/common/core/actormanager.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/scene.h"
#include "source/common/online/onlinesession.h"

namespace {

using Data = cNPCAIMilitiaStateData;

const tMilitiaBossTuning& Tuning() { return gMilitiaBossTuning; }

// Radians in one degree. The reposition search keeps its turns in degrees, while the headings in
// this code are in radians.
constexpr float DEGREES = 0.017453292f;
// The two rotations go with the two attach values below: Update pairs the carry rotation with
// CARRY_ATTACH and the identity rotation with HELD_ATTACH.
constexpr QUAT CARRY_ROTATION{0.211f, 0.777f, -0.328f, 0.499f};
constexpr QUAT HELD_ROTATION{0.0f, 0.0f, 0.0f, 1.0f};
constexpr int32_t CARRY_ATTACH = 15;  // carry kind 1
constexpr int32_t HELD_ATTACH = 22;   // carry kind 0
constexpr int32_t PARTNER_NO_STATE = 891;

using bossgeometry::DistanceSq;
using bossgeometry::FlatDistance;
using bossgeometry::HeadingBetween;
using bossgeometry::IsSet;
using bossgeometry::Raised;

}  // namespace

// ---- The rules on their own ----

void cNPCAIMilitiaLogic::RifleName(int32_t member, bool closeCombat, char* out, int32_t capacity) {
    // A null buffer or a capacity of zero or less leaves the output unwritten. Otherwise snprintf
    // cuts a long name to fit and still ends it with a null.
    if (out == nullptr || capacity <= 0) return;
    // In close combat all members look for the same name. The sniping name is a format that takes
    // the member's number counted from one, so member 0 gets 1 and member 3 gets 4.
    if (closeCombat)
        std::snprintf(out, static_cast<size_t>(capacity), "%s", RIFLE_CLOSE);
    else
        std::snprintf(out, static_cast<size_t>(capacity), RIFLE_SNIPING, member + 1);
}

// Members 0 and 3 get one blade and the others get the second. FindWeapons hashes this name and
// compares it with the props in the level, so it must match the prop's name exactly.
const char* cNPCAIMilitiaLogic::BladeName(int32_t member) { return member == 0 || member == 3 ? MACHETE : BOWIE_KNIFE; }

// The first case that holds decides, so riding outranks a clearout and a clearout outranks close
// combat. A riding target during a clearout therefore gets the vehicle weight, and plain sniping
// is what remains.
float cNPCAIMilitiaLogic::TrackerWeight(bool riding, bool inClearout, bool closeCombat) {
    const tMilitiaBossTuning& t = Tuning();
    const float weight = riding        ? t.mShotVehicleLag
                         : inClearout  ? t.mShotClearoutLag
                         : closeCombat ? t.mShotTargetLag
                                       : t.mShotSnipeLag;
    // Tuning values outside the range are cut here, so the tracker receives a blend weight from 0
    // to 1; a tuned 1.4 acts as 1.0.
    return std::clamp(weight, 0.0f, 1.0f);
}

// The arc's start and end are offsets from the node's heading, not headings of their own. With a
// node heading of 1.0 and an arc from -0.5 to 0.5, a heading of 2.0 has offset 1.0 and comes back
// as 1.5, while 1.2 has offset 0.2 and comes back unchanged.
float cNPCAIMilitiaLogic::ClampIntoArc(float heading, float nodeHeading, float arcStart, float arcEnd) {
    const float offset = WrapAngle(heading - nodeHeading);
    if (offset < arcStart) return WrapAngle(nodeHeading + arcStart);
    if (offset > arcEnd) return WrapAngle(nodeHeading + arcEnd);
    return heading;
}

bool cNPCAIMilitiaLogic::PassesShotTest(const COORD3& from, const COORD3& point, float clampedHeading, int32_t member,
                                        float maxDistance) {
    // The test is written as "not less than", so a distance that is not a number fails it too. The
    // distance here includes height.
    if (!(std::sqrt(DistanceSq(from, point)) < maxDistance)) return false;
    // Callers pass the heading already limited to the node's arc. For a point inside the arc the
    // two headings agree; for one outside they differ by the amount that was cut off, and the shot
    // is refused once that reaches the tolerance.
    if (!(std::fabs(AngleDifference(HeadingBetween(from, point), clampedHeading)) < SHOT_HEADING_TOLERANCE))
        return false;
    // Pitch is positive for a point above the shooter and negative below. A point 10 lower at a
    // flat distance of 10 gives about -0.785. The leader has a lower limit of his own, and there
    // is no upper limit for anyone.
    const float pitch = std::atan2(point.y - from.y, FlatDistance(from, point));
    return pitch > (member == 0 ? LEADER_LOWEST_PITCH : MEMBER_LOWEST_PITCH);
}

// The count runs from 0 to killCount and then starts over: with a killCount of 2 it goes 0, 1, 2,
// 0. AimMode allows a zombie while the count differs from killCount, so in that cycle two shots
// may go to zombies and the third goes to the actor. A killCount of 0 keeps the count at 0 and
// leaves zombies out.
int32_t cNPCAIMilitiaLogic::NextZombieShotCount(int32_t count, int32_t killCount) {
    const int32_t next = count + 1;
    return next > killCount ? 0 : next;
}

int32_t cNPCAIMilitiaLogic::RoundsLeft(int32_t capacity, int32_t used, int32_t perRound, bool shotPending) {
    // This also keeps the division below from dividing by zero.
    if (perRound <= 0) return 0;
    // More used than the capacity counts as an empty clip, not as a negative rest.
    const int32_t rest = std::max(capacity - used, 0);
    // The division rounds up, so a last partial round still counts. Capacity 10 with 3 used and 2
    // per round leaves 7, which makes 4 rounds, or 3 when a shot is already pending. The outer max
    // keeps an empty clip with a pending shot at 0.
    return std::max((rest + perRound - 1) / perRound - (shotPending ? 1 : 0), 0);
}

COORD3 cNPCAIMilitiaLogic::RepositionCandidate(const COORD3& start, const COORD3& direction, int32_t radius,
                                               int32_t turn) {
    // Both indices are clamped into their tables, so an index out of range takes the nearest entry
    // instead of reading past the end.
    const float angle = TURNS_DEGREES[std::clamp(turn, 0, NUM_TURNS - 1)] * DEGREES;
    const float r = RADII[std::clamp(radius, 0, NUM_RADII - 1)];
    // Headings are measured from the z axis towards x, which is why x comes first in atan2 and
    // takes the sine below. A direction of (1, 0, 0) with no turn gives a quarter turn, and a
    // radius of 5 then moves the point 5 along x.
    const float heading = std::atan2(direction.x, direction.z) + angle;
    return COORD3(start.x + std::sin(heading) * r, start.y, start.z + std::cos(heading) * r);
}

COORD3 cNPCAIMilitiaLogic::SearchReposition(const COORD3& storedTarget, const COORD3& bossPosition,
                                            const COORD3& targetPosition, const COORD3& currentGoal,
                                            tRepositionProbes& probes, int32_t* tried) {
    // The search starts above the stored position so that the ground probe has room to look down.
    const COORD3 start = Raised(storedTarget, SEARCH_RAISE);
    COORD3 direction(bossPosition.x - storedTarget.x, 0.0f, bossPosition.z - storedTarget.z);
    const float length = std::sqrt(direction.x * direction.x + direction.z * direction.z);
    // When the boss stands exactly over the stored target there is no direction to normalise. The
    // z axis stands in, which avoids a division by zero.
    direction = length > 0.0f ? COORD3(direction.x / length, 0.0f, direction.z / length) : COORD3(0.0f, 0.0f, 1.0f);
    const COORD3 eye = Raised(targetPosition, SIGHT_RAISE);
    int32_t count = 0;
    // All turns of one radius are tried before the next radius, and the first candidate to pass
    // wins. The order of the two tables is therefore the order of preference.
    for (int32_t r = 0; r < NUM_RADII; ++r) {
        for (int32_t t = 0; t < NUM_TURNS; ++t) {
            ++count;
            COORD3 candidate = RepositionCandidate(start, direction, r, t);
            // The candidate still has the raised start height here. Only ground near the boss's
            // own height is accepted, so he is not sent to another floor, and a height that is not
            // a number is refused as well.
            const float ground = probes.GroundHeight(candidate);
            if (!(std::fabs(ground - bossPosition.y) <= GROUND_TOLERANCE)) continue;
            candidate.y = ground + GROUND_RAISE;
            // With a goal already set, the new one must lie far enough from it, so a reposition
            // really moves him. On the first search there is no goal and the test is skipped.
            if (IsSet(currentGoal) && !(FlatDistance(candidate, currentGoal) > GOAL_SEPARATION)) continue;
            if (!probes.IsClear(eye, candidate)) continue;
            // This stays last because it has a side effect: the live probes send the mover to the
            // candidate. A place refused by the earlier tests must not change where he is heading.
            if (!probes.Accept(candidate)) continue;
            if (tried != nullptr) *tried = count;
            return candidate;
        }
    }
    // On failure the count equals the number of radii times the number of turns, and the goal
    // becomes the target's own position, which has passed none of the tests.
    if (tried != nullptr) *tried = count;
    return targetPosition;
}

int32_t cNPCAIMilitiaLogic::Score(int32_t state, const tScoreInputs& in) {
    // The score depends only on the inputs and the tuning, so it can be worked out without a bound
    // boss. Many states score higher while running than on entry, which keeps them from being
    // dropped at once: Melee enters at 5 and holds at 7.
    const tMilitiaBossTuning& t = Tuning();
    const bool close = !in.mSniping;
    switch (state) {
        // Idle's 1 is the floor that other states have to beat.
        case STATE_IDLE: return in.mAnim == ANIM_IDLE ? 12 : 1;
        case STATE_DEAD: return in.mDead ? 12 : 0;
        case STATE_TAUNT:
            // A running taunt holds without looking at the entry conditions again, so it goes on
            // after the recent hit has aged out.
            if (in.mState == STATE_TAUNT) return 7;
            return in.mTauntRecent && in.mTauntBand ? 6 : 0;
        case STATE_SHOOT:
            // This comes before the check for rounds, so the animation that fires the last round
            // is not cut short by the empty rifle.
            if (in.mState == STATE_SHOOT && (in.mAnim == ANIM_SHOOT || in.mAnim == ANIM_TURN_AND_SHOOT)) return 7;
            if (in.mNoRounds) return 0;
            if (in.mState == STATE_SHOOT && in.mDesired == ANIM_SHOOT_READY) return 3;
            if (in.mSniping && in.mHiddenPastShootMax) return 0;
            // A sniper must stand at his node and face his aim; in close combat it is enough that
            // the mover has arrived.
            return (in.mSniping && in.mAtNodeFacing) || (close && in.mMoverArrived) ? 3 : 0;
        case STATE_MELEE:
            if (in.mSniping) return 0;
            if (in.mState == STATE_MELEE) return 7;
            return in.mMeleeReady ? 5 : 0;
        case STATE_RELOAD:
            // RunReload refills the rifle on its first frame, so the lack of rounds is gone
            // straight away. From then on the wanted reload animation is what keeps the state.
            if (in.mState == STATE_RELOAD && in.mDesired == ANIM_RELOAD) return 7;
            return in.mHoldsRifle && in.mNoRounds ? 4 : 0;
        case STATE_RELENT:
            if (in.mSniping) return 2;
            // On the way to his new place he holds at 7. Arriving or running past the maximum time
            // drops him to 2, and Shoot with 3 or Melee with 5 can then score higher.
            return in.mState == STATE_RELENT && !in.mRelentMaxPassed && !in.mMoverArrived ? 7 : 2;
        case STATE_CLEAROUT:
            if (in.mSniping) return 0;
            if (in.mState == STATE_CLEAROUT) return 10;
            return in.mDownLongAgo && in.mClearoutChance && in.mClearoutDamage ? 10 : 0;
        case STATE_REACT_TO_HIT:
            // These three states give a hit no claim here. RunRelent looks at the pending hit
            // itself.
            if (BossUtilInState(in.mState, {STATE_RELENT, STATE_CLEAROUT, STATE_SHOOT_CLEAROUT})) return 0;
            return in.mPendingHit || (in.mState == STATE_REACT_TO_HIT && in.mDesired == ANIM_HIT_REACTION) ? 9 : 0;
        // Holding anything but the wanted weapon scores 11, which outranks the entry scores of the
        // fighting states. Changing mWanted is thus enough to bring about a swap.
        case STATE_SWAP_WEAPONS: return in.mState == STATE_SWAP_WEAPONS || !in.mHoldsWanted ? 11 : 0;
        case STATE_MELEE_SPECIAL:
            if (!close || !in.mGrabHeight) return 0;
            if (in.mState == STATE_MELEE_SPECIAL) return 8;
            // The special move opens only from Melee, after enough finished swings, and on both
            // paths the target must be near his own height.
            return in.mState == STATE_MELEE && in.mAttackCount >= t.mMeleeSpecialCount ? 8 : 0;
        case STATE_SHOOT_CLEAROUT:
            if (close) return 0;
            if (in.mState == STATE_SHOOT_CLEAROUT) return 10;
            return in.mDownLongAgo && in.mShootClearoutDamage ? 10 : 0;
        case STATE_GET_BETTER_POSITION: return in.mSniping ? 2 : 0;
        default: return 0;
    }
}

int32_t cNPCAIMilitiaLogic::Arbitrate(const tScoreInputs& in) { return BossUtilArbitrate(SCORE_ORDER, in.mState, in, &Score); }

// ---- Reading the bound man ----

cNPCAIMilitiaStateData* cNPCAIMilitiaLogic::Block() const {
    // Null when no boss is bound or his record has no militia block, so callers test it. The Run
    // methods that use the block without a test rely on RunState having made it before calling
    // them.
    return mStateInfo != nullptr ? static_cast<Data*>(mStateInfo->GetKindBlock(KIND)) : nullptr;
}

cBattleMilitia* cNPCAIMilitiaLogic::Battle() const {
    // The cast relies on BATTLE_INDEX standing for the militia's battle. The result can be null
    // when that battle is not active, and callers handle that.
    return static_cast<cBattleMilitia*>(GetActiveBattleWithIndex(BATTLE_INDEX));
}

int32_t cNPCAIMilitiaLogic::MemberIndex() const {
    const Data* block = Block();
    return block != nullptr ? block->mSlotIndex : -1;
}

bool cNPCAIMilitiaLogic::IsSniping() const {
    const Data* block = Block();
    // Without a block the answer is sniping, so callers that need a real member must test the
    // block as well.
    return block == nullptr || block->mCloseCombat == 0;
}

const cBossNode* cNPCAIMilitiaLogic::MemberNode() const {
    const Data* block = Block();
    // The block keeps an index, not a pointer, and -1 means that this member has no node.
    return block != nullptr && block->mNode >= 0 ? BattleNodeAt(mActiveScene, block->mNode) : nullptr;
}

bool cNPCAIMilitiaLogic::Finished(int32_t anim) const { return tActorCommand::IsAnimStateFinishing(mActor, anim); }

bool cNPCAIMilitiaLogic::HoldsProp(const cDynamicProp* prop) const {
    // A null prop is refused before the comparison. Otherwise a weapon not yet found would count
    // as held by a man with empty hands.
    return mActor != nullptr && prop != nullptr && mActor->GetStatusInfo().GetHeldObject() == prop;
}

bool cNPCAIMilitiaLogic::StatePassed(int32_t state, bool maxTime) const {
    const tBossStateDef* def = GetBossStateDefOf(mActor, state);
    // A missing definition, or a limit of zero or less, means the time never runs out for that
    // state.
    if (def == nullptr || mStateInfo == nullptr) return false;
    const float limit = maxTime ? def->mMaxTime : def->mMinTime;
    // Time counts from mCurrentEnterTime, which is not fixed: RunShoot moves it forward while its
    // aim is visible. In Shoot the limits therefore measure how long the aim has been out of
    // sight.
    return limit > 0.0f && mClock - mStateInfo->mCurrentEnterTime > limit;
}

bool cNPCAIMilitiaLogic::TargetVisible() const {
    // This reads the state kept in the candidate record and casts no new ray. A target without a
    // record counts as not visible.
    const tBossTargetCandidate* c = mStateInfo != nullptr ? mStateInfo->FindCandidate(mTarget) : nullptr;
    return c != nullptr && c->mVisible.IsTrue();
}

bool cNPCAIMilitiaLogic::ShotTargetVisible() const {
    const Data* block = Block();
    const cGameActor* shot = block != nullptr ? block->mShotTarget.Get() : nullptr;
    const tBossTargetCandidate* c = mStateInfo != nullptr ? mStateInfo->FindCandidate(shot) : nullptr;
    return c != nullptr && c->mVisible.IsTrue();
}

bool cNPCAIMilitiaLogic::TargetDown() const {
    const tBossTargetCandidate* c = mStateInfo != nullptr ? mStateInfo->FindCandidate(mTarget) : nullptr;
    return c != nullptr && c->mDown.IsTrue();
}

float cNPCAIMilitiaLogic::TargetHiddenTime() const {
    const tBossTargetCandidate* c = mStateInfo != nullptr ? mStateInfo->FindCandidate(mTarget) : nullptr;
    // No record gives 0, the same as a visible target, so losing the record does not look like a
    // long time in hiding.
    if (c == nullptr || c->mVisible.IsTrue()) return 0.0f;
    return mClock - c->mVisible.mTrueTime;
}

float cNPCAIMilitiaLogic::TimeSinceTargetDown() const {
    const tBossTargetCandidate* c = mStateInfo != nullptr ? mStateInfo->FindCandidate(mTarget) : nullptr;
    // With no record the huge value passes any delay. A target that is down now gives -1, which
    // fails any delay of zero or more, so one comparison covers all three cases.
    if (c == nullptr) return 1.0e20f;
    return c->mDown.IsTrue() ? -1.0f : mClock - c->mDown.mTrueTime;
}

bool cNPCAIMilitiaLogic::TargetAbove() const {
    if (mActor == nullptr || mTarget == nullptr) return false;
    // A target in the carrying state is not counted as above him, whatever its height.
    return !mTarget->GetStatusInfo().IsCarryingState() &&
           mTarget->GetPosition().y - mActor->GetPosition().y > TARGET_ABOVE;
}

int32_t cNPCAIMilitiaLogic::RoundsLeftInRifle() const {
    const Data* block = Block();
    cDynamicProp* rifle = block != nullptr ? block->mRifle.Get() : nullptr;
    cDynamicPropExtension* extension = rifle != nullptr ? rifle->GetExtension() : nullptr;
    const cGun* gun = extension != nullptr ? extension->AsGun() : nullptr;
    if (gun == nullptr) return 0;
    if (gun->NeedsReload()) return 0;
    // Shots are counted by this block, one round each, and a shot asked for but not yet fired is
    // taken off as well: a clip of 5 with 2 fired and one requested leaves 2. A missing rifle, or
    // a gun that asks for a reload, counts as empty.
    return RoundsLeft(gun->mClipSize, block->mRoundsFired, 1, gun->IsFireRequested());
}

// ---- Readiness ----

void cNPCAIMilitiaLogic::FindNodes() {
    const cBattleInterface* battle = Battle();
    if (battle == nullptr) return;
    cLevelBossNode* found[MAX_NODES] = {};
    // Clears the list to -1 and then packs the nodes that have an index at its front. An entry's
    // place in the shooting list is a member's number, since Update gives member i entry i.
    const auto take = [&](int32_t type, int32_t* out, int32_t& count) {
        for (int32_t i = 0; i < MAX_NODES; ++i) found[i] = nullptr, out[i] = -1;
        // The returned count is cut to the size of the buffer before it is used to index it.
        const int32_t n = std::clamp(battle->FindNodes(KIND, type, found, MAX_NODES), 0, MAX_NODES);
        count = 0;
        for (int32_t i = 0; i < n; ++i) {
            const int32_t index = BattleNodeIndexOf(mActiveScene, found[i]);
            if (index >= 0) out[count++] = index;
        }
    };
    take(NODE_SHOOTING, mShootingNodes, mShootingNodeCount);
    take(NODE_DROP, mDropNodes, mDropNodeCount);
}

void cNPCAIMilitiaLogic::FindWeapons(cGameActor* boss, Data& block) {
    cAIManager* ai = mActiveScene != nullptr ? mActiveScene->GetAIManager() : nullptr;
    cEnvironmentManager* environment = ai != nullptr ? ai->GetEnvironmentManager() : nullptr;
    if (environment == nullptr) return;
    const int32_t member = block.mSlotIndex;
    const bool close = block.mCloseCombat != 0;
    char rifleName[64];
    RifleName(member, close, rifleName, sizeof(rifleName));
    // Names are compared by hash, so each is hashed once here and not again for each slot.
    const uint32_t rifleHash = HashName(rifleName);
    const uint32_t bladeHash = HashName(BladeName(member));
    // A sniper of the back rows carries no blade; the leader's is looked for even while he snipes.
    // Readiness does not wait for it until close combat.
    const bool wantsBlade = close || member == 0;
    for (int32_t slot = 0; slot < NUM_PROP_SLOTS; ++slot) {
        const bool needRifle = block.mRifle.Get() == nullptr;
        const bool needBlade = wantsBlade && block.mBlade.Get() == nullptr;
        if (!needRifle && !needBlade) break;
        cProp* prop = environment->GetPropInSlot(slot);
        if (prop == nullptr || prop->AsDynamicProp() == nullptr) continue;
        auto* dynamic = static_cast<cDynamicProp*>(prop->AsDynamicProp());
        // A prop already in use is left alone, so two members do not claim the same weapon.
        if (dynamic->IsHeldOrAttached()) continue;
        // A prop still loading is passed over: the next frame looks again.
        if (!dynamic->CheckFlag2(LOADED_BITS)) continue;
        const uint32_t hash = dynamic->mNameHash;
        if (needRifle && hash == rifleHash) {
            block.mRifle = tPropHandle::Of(dynamic);
            block.mIds[0] = dynamic->GetInstanceId();
            // Finding the rifle also makes it the wanted weapon, which gives the swap logic a
            // valid prop from the start.
            block.mWanted = block.mRifle;
            cBroadcastManager* broadcasts = ai->GetBroadcastManager();
            // Only the machine where this boss is not remote announces the attachment, so the
            // event is not sent once by each machine.
            if (broadcasts != nullptr && !boss->IsRemote()) {
                cPlayerAttachToObjectDataBroadcastEvent attach;
                attach.Set(boss, dynamic, NPC_WEAPON_ATTACH_TAKE, true);
                broadcasts->Broadcast(attach, SOURCE_FILE, __LINE__);
            }
        } else if (needBlade && hash == bladeHash) {
            block.mBlade = tPropHandle::Of(dynamic);
            block.mIds[1] = dynamic->GetInstanceId();
            // The blade is only claimed and hidden here. It is neither made the wanted weapon nor
            // attached, unlike the rifle.
            dynamic->SetVisible(false);
        }
    }
}

bool cNPCAIMilitiaLogic::UpdateReadiness(cGameActor* boss) {
    Data* block = Block();
    if (block == nullptr || boss == nullptr) return false;
    // Readiness is not withdrawn here once reached, so a weapon lost later does not send him back
    // to waiting.
    if (block->mReady) return true;
    if (block->mSlotIndex < 0 || !(mClock > 0.0f)) return false;
    // The count is -1 after Reset, and 0 when a search found nothing. Both lead to a new search on
    // the next call, so nodes that appear late are still picked up.
    if (mShootingNodeCount <= 0) FindNodes();
    if (mShootingNodeCount <= 0) return false;
    if (block->mRifle.Get() == nullptr || block->mBlade.Get() == nullptr) FindWeapons(boss, *block);
    // A sniper is ready with the rifle alone; close combat needs both weapons.
    const bool weapons = block->mRifle.Get() != nullptr && (block->mBlade.Get() != nullptr || block->mCloseCombat == 0);
    block->mReady = weapons;
    return block->mReady;
}

// ---- The frame ----

void cNPCAIMilitiaLogic::Reset() {
    cNPCAIBossLogic::Reset();
    // -1 means not looked for yet. The loops that read these lists clamp the count to zero first.
    mShootingNodeCount = mDropNodeCount = -1;
    for (int32_t i = 0; i < MAX_NODES; ++i) mShootingNodes[i] = mDropNodes[i] = -1;
}

void cNPCAIMilitiaLogic::Update(cGameActor* actor, float dt) {
    Data* block = Block();
    if (block == nullptr || actor == nullptr || block->mSlotIndex < 0) return;
    const tMilitiaBossTuning& t = Tuning();
    const int32_t member = block->mSlotIndex;
    const int32_t state = CurrentStateId();
    // A time step that is not a number would stay in the timers, the damage clock and the tracker
    // for good, so it counts as no time passed.
    if (!std::isfinite(dt)) dt = 0.0f;
    // 1. The mode.
    cBattleMilitia* battle = Battle();
    // The mode comes first because the rest of the frame depends on it. The leader fights close
    // while his target is on the rooftop, and the others do so in any phase but the first. With no
    // active battle all of them snipe.
    if (member == 0)
        block->mCloseCombat = battle != nullptr && mTarget != nullptr && battle->IsOnRooftop(mTarget) ? 1 : 0;
    else
        block->mCloseCombat = battle != nullptr && battle->GetPhase() != 0 ? 1 : 0;
    const bool sniping = block->mCloseCombat == 0;
    // A man readied while sniping may have no blade yet: close combat keeps looking for it.
    if (!sniping && block->mBlade.Get() == nullptr) FindWeapons(actor, *block);
    // 2.
    if (!UpdateReadiness(actor)) return;
    // 3. A member beyond the nodes found keeps none.
    block->mNode = member < mShootingNodeCount && member < MAX_NODES ? mShootingNodes[member] : -1;
    // 4. The tracker.
    cGameActor* shot = block->mShotTarget.Get();
    // The tracker is given the target chosen on an earlier frame, since ChooseShotTarget runs
    // further down. A new choice therefore reaches it one frame later.
    if (shot != block->mShotTracker.GetActor()) block->mShotTracker.SetTarget(shot, t.mShotTargetLag);
    const tBossTargetCandidate* shotCandidate = mStateInfo->FindCandidate(shot);
    const bool riding = shotCandidate != nullptr && shotCandidate->mInVehicle.IsTrue();
    block->mShotTracker.mWeight =
        TrackerWeight(riding, state == STATE_CLEAROUT || state == STATE_SHOOT_CLEAROUT, !sniping);
    // 5.
    if (sniping || member == 0)
        if (mNPCStatus != nullptr) mNPCStatus->GetPerceptionList().mRefreshInterval = ZOMBIE_SEARCH_INTERVAL;
    // 6.
    block->mShotTracker.Update(dt, shotCandidate != nullptr && shotCandidate->mVisible.IsTrue());
    // The retry timer and the damage record run on this step. Without it a failed grab would block
    // the swings for good and old damage would not leave its window.
    block->mTimers[Data::GRAB_RETRY].mElapsed += dt;
    block->mDamage.mCurrentTime += dt;
    // 7.
    if (sniping) {
        ChooseShotTarget();
    } else {
        // Close combat has no zombie targets, and his shots go to the target he is fighting.
        block->mZombieTarget = tZombieHandle();
        block->mShotTarget = tActorHandle::Of(mTarget);
    }
    // 8.
    if (mTarget != nullptr) {
        if (TargetDown()) {
            // Stamped on each frame the target lies down, so the clearout delay counts from the
            // last such frame and not from the fall.
            block->mTargetDownTime = mClock;
        } else if (!IsSet(block->mTargetPosition) ||
                   DistanceSq(mTarget->GetPosition(), block->mTargetPosition) > TARGET_MOVED_SQ) {
            // The stored position changes only after a large enough move, which keeps the
            // reposition search steady against small steps. It takes the boss's height, so a jump
            // by the target does not lift it. While the target is down the last position is kept.
            const COORD3 at = mTarget->GetPosition();
            block->mTargetPosition = COORD3(at.x, actor->GetPosition().y, at.z);
        }
    }
    // 9. The rifle's carry.
    cDynamicProp* rifle = block->mRifle.Get();
    if (rifle != nullptr && block->mWanted.Get() == rifle && HoldsProp(rifle)) {
        // The animation itself says when the rifle is carried and when it is held, so the
        // attachment follows its event and not the state.
        const bool carry = actor->HasActiveAnimEvent(EVENT_RIFLE_CARRY);
        const int32_t value = carry ? CARRY_ATTACH : HELD_ATTACH;
        if (rifle->mCarryKind != value)
            NPCWeaponUtilUpdateAttachment(actor, rifle, value, COORD3(0.0f, 0.0f, 0.0f),
                                          carry ? CARRY_ROTATION : HELD_ROTATION);
    }
    // 10. The speed the animation plays at; the time warper reads it from the status info.
    if (state == STATE_RELENT && mDesiredAnimState == ANIM_LOCOMOTION)
        block->mScale = t.mRunSpeedWarp;
    else if (state == STATE_RELOAD && mDesiredAnimState == ANIM_RELOAD)
        block->mScale = t.mReloadSpeedWarp;
    else
        block->mScale = 1.0f;
    // Written on each ready frame, so the speed returns to 1.0 as soon as the run of Relent or the
    // reload animation ends.
    actor->GetStatusInfo().mWarp.mAnimationSpeedFactor = block->mScale;
    // 11. The wanted weapon.
    if (BossUtilInState(state, {STATE_RELOAD, STATE_SHOOT, STATE_GET_BETTER_POSITION, STATE_RELENT, STATE_TAUNT}))
        block->mWanted = block->mRifle;
    else if ((state == STATE_MELEE || state == STATE_MELEE_SPECIAL) && block->mBlade.Get() != nullptr)
        block->mWanted = block->mBlade;
    // Cleared outside Clearout so that the next one chooses its kind of attack afresh from where
    // he then stands.
    if (state != STATE_CLEAROUT) block->mValue = Data::NO_CLEAROUT_PHASE;
    if ((mDesiredAnimState == ANIM_SHOOT || mDesiredAnimState == ANIM_SHOOT_READY) && rifle != nullptr &&
        !HoldsProp(rifle)) {
        // A shooting animation without the rifle in hand is put right at once, without going
        // through the swap state.
        block->mWanted = block->mRifle;
        NPCWeaponUtilSetHeldProp(actor, rifle, nullptr);
    }
    // 12.
    mStateInfo->mChosenVariant = HoldsProp(block->mBlade.Get()) ? 1 : 0;
    mStateInfo->mSecondVariant = 0;
    // 13. Pinning: a sniper other than the leader stands on his node.
    const cBossNode* node = MemberNode();
    if (sniping && member != 0 && node != nullptr) {
        // The heading is worked out before he is moved, from where he stood on the previous frame.
        const float heading = ClampedAimHeading(AimPoint());
        if (cPhysicsProxyObject* proxy = actor->mProxy) {
            proxy->SetPosition(node->mLocation);
            proxy->SetRotation(QUAT::FromAxisAngle(COORD3(0.0f, 1.0f, 0.0f), WrapAngle(heading), false));
        }
        // The physics proxy, the status info and the actor each keep a position. All three are set
        // to the node, so none of them can bring an old place back.
        actor->GetStatusInfo().mPosition = node->mLocation;
        actor->SetPosition(node->mLocation);
        actor->SetHeading(WrapAngle(heading));
        mStateInfo->mSecondVariant = 2;
    }
    // 14.
    block->mShotLine[1] = AimPoint();
    // This height above his feet is the start of the line when there is no gun; with one,
    // GetMuzzle is given the same point to fill in.
    block->mShotLine[0] = Raised(actor->GetPosition(), cGun::NO_MUZZLE_HEIGHT);
    if (rifle != nullptr && rifle->GetExtension() != nullptr && rifle->GetExtension()->AsGun() != nullptr)
        rifle->GetExtension()->AsGun()->GetMuzzle(block->mShotLine[0], nullptr);
    // 15. The scope's glint: shown for one second in every two while he snipes in Shoot.
    if (state == STATE_SHOOT && sniping) {
        tBossTimer& glint = block->mTimers[Data::GLINT];
        glint.mElapsed += dt;
        if (glint.mElapsed >= glint.mLimit) {
            // The handle tells whether the glint is showing, so each expiry of the timer switches
            // it. If it cannot be started, the next try comes one period later.
            if (block->mGlint.mHandle < 0) {
                if (block->mGlint.Start(mActiveScene, actor, GLINT_PARTICLE, 0))
                    block->mGlint.Update(block->mShotLine[0], COORD3(0.0f, 0.0f, 0.0f));
            } else {
                block->mGlint.Stop();
            }
            glint.mElapsed = 0.0f;
            glint.mLimit = GLINT_PERIOD;
        }
    }
}

bool cNPCAIMilitiaLogic::ShouldSwitchTarget(cGameActor* candidate) {
    // During the special move both actors are linked as partners, and ClearGrab releases whoever
    // mTarget is. A change of target would leave the grabbed one linked.
    if (CurrentStateId() == STATE_MELEE_SPECIAL) return false;
    return cNPCAIBossLogic::ShouldSwitchTarget(candidate);
}

bool cNPCAIMilitiaLogic::IsTargetInReach(cGameActor* actor) {
    const int32_t member = MemberIndex();
    if (member < 0) return false;
    // Only the leader is bound to the rooftop; the others can go after anyone. Without an active
    // battle nobody is in the leader's reach.
    if (member != 0) return true;
    cBattleMilitia* battle = Battle();
    return battle != nullptr && battle->IsOnRooftop(actor);
}

bool cNPCAIMilitiaLogic::IsTargetVisible(cGameActor* actor) {
    if (mActor == nullptr || actor == nullptr) return false;
    if (!IsSniping()) return CanSeeActor(mActor, actor, false);
    const COORD3 eye = Raised(mActor->GetPosition(), SIGHT_HEIGHT);
    // The far end of the sight line drops for a crouching target, so low cover hides him from a
    // sniper. Close combat uses the general sight test instead.
    const bool crouched = actor->GetCurrentAnimState(cGameActor::MAIN_ANIM_CONTROLLER) == ANIM_CROUCH;
    const COORD3 other = Raised(actor->GetPosition(), crouched ? CROUCH_EYE : SIGHT_HEIGHT - EYE_DROP);
    return IsClearLine(mActiveScene, eye, other, false, nullptr);
}

void cNPCAIMilitiaLogic::MoveTo(const COORD3& point, float heading) {
    if (mMover == nullptr) return;
    const tMilitiaBossTuning& t = Tuning();
    const int32_t state = CurrentStateId();
    // This only sets up the mover. He does not move until its Update runs, usually through
    // MoverStep.
    mMover->SetMoveTarget(point, heading, 1.0f, t.mTurnSpeed);
    mMover->mTargetHeading = heading;
    mMover->mArrivalDistance = t.mStopDistance;
    mMover->mPivotAngle = std::clamp(t.mPivotTurnLimit, -PI, PI);
    mMover->mAvoidPlayers = state == STATE_GET_BETTER_POSITION;
    mMover->mLookAheadDistance = t.mGeoTestLength;
    mMover->SetMode(true);
    mMover->mApproachMode =
        state == STATE_GET_BETTER_POSITION || state == STATE_MELEE_SPECIAL || (IsSniping() && state == STATE_RELENT)
            ? 1
            : 0;
}

void cNPCAIMilitiaLogic::HoldPosition() {
    const Data* block = Block();
    if (mActor == nullptr || block == nullptr) return;
    if (!IsSniping()) {
        // The goal found by Reposition is used when there is one, otherwise he stays where he is.
        // The heading is taken from the goal to the target, so he faces it on arrival and not
        // merely from here.
        const COORD3 goal = IsSet(block->mRepositionGoal) ? block->mRepositionGoal : mActor->GetPosition();
        const float heading = mTarget != nullptr ? HeadingBetween(goal, mTarget->GetPosition()) : mActor->GetHeading();
        MoveTo(goal, heading);
        return;
    }
    const cBossNode* node = MemberNode();
    // A member without a node holds where he stands, aiming straight ahead.
    if (node == nullptr) {
        MoveTo(mActor->GetPosition(), mActor->GetHeading());
        return;
    }
    MoveTo(node->mLocation, ClampedAimHeading(AimPoint()));
}

// ---- Aiming ----

int32_t cNPCAIMilitiaLogic::AimMode() const {
    const Data* block = Block();
    if (block == nullptr) return 0;
    const cGameActor* shot = block->mShotTarget.Get();
    const tBossTargetCandidate* c = mStateInfo != nullptr ? mStateInfo->FindCandidate(shot) : nullptr;
    const bool riding = c != nullptr && c->mInVehicle.IsTrue();
    // The result is 0 for no aim, 1 for the shot target and 2 for a zombie. Any one of these
    // conditions rules the zombie out: close combat, a shooting clearout, no zombie chosen, the
    // cycle's turn for the actor, or a shot target in a vehicle.
    if (!IsSniping() || CurrentStateId() == STATE_SHOOT_CLEAROUT || !block->mZombieTarget.IsSet() ||
        block->mZombieShotCount == Tuning().mZombieKillCount || riding)
        return shot != nullptr ? 1 : 0;
    const cZombieInfo* zombie = block->mZombieTarget.Get();
    // A chosen zombie that is gone or inactive gives no aim at all. It does not fall back to the
    // actor.
    return zombie != nullptr && zombie->IsActive() ? 2 : 0;
}

COORD3 cNPCAIMilitiaLogic::AimPoint() const {
    const Data* block = Block();
    if (mActor == nullptr) return COORD3(0.0f, 0.0f, 0.0f);
    const int32_t mode = AimMode();
    // The aim follows the tracker's smoothed point and not the actor's true position, so the
    // tracker's weight decides how well a moving target is followed.
    if (mode == 1 && block != nullptr) return Raised(block->mShotTracker.mSmoothed, AIM_RAISE);
    if (mode == 2 && block != nullptr) {
        const cZombieInfo* zombie = block->mZombieTarget.Get();
        const MATRIX44* bone = zombie != nullptr ? zombie->GetBoneMatrix(ZOMBIE_AIM_BONE) : nullptr;
        // The bone gives the exact spot. Without its matrix a point 1 above the zombie's position
        // is used.
        if (bone != nullptr) return bone->GetTranslation();
        if (zombie != nullptr) return Raised(zombie->GetPosition(), 1.0f);
    }
    // With nothing to aim at, a point one unit straight ahead keeps the heading defined and leaves
    // him facing as he is.
    const float heading = mActor->GetHeading();
    const COORD3 at = mActor->GetPosition();
    return COORD3(at.x + std::sin(heading), at.y, at.z + std::cos(heading));
}

float cNPCAIMilitiaLogic::ClampedAimHeading(const COORD3& point) const {
    if (mActor == nullptr) return 0.0f;
    const cBossNode* node = MemberNode();
    // Without a node there is no arc: straight ahead.
    if (node == nullptr) return mActor->GetHeading();
    const float heading = HeadingBetween(mActor->GetPosition(), point);
    // The node's rotation is not used as a rotation here: y is the heading in the middle, x the
    // offset where the arc starts and z where it ends. An unset one means the node does not limit
    // the aim.
    const COORD3& arc = node->mRotation;
    if (!IsSet(arc)) return heading;
    return ClampIntoArc(heading, arc.y, arc.x, arc.z);
}

bool cNPCAIMilitiaLogic::IsAtNodeFacingAim() const {
    const cBossNode* node = MemberNode();
    if (node == nullptr || mActor == nullptr) return false;
    // The distance includes height, so standing below the node does not count as being there.
    if (!(std::sqrt(DistanceSq(mActor->GetPosition(), node->mLocation)) <= Tuning().mStopDistance)) return false;
    return IsHeadingWithin(mActor, ClampedAimHeading(AimPoint()), Tuning().mPivotTurnLimit);
}

void cNPCAIMilitiaLogic::UpdateAimDirection(bool keepPitchOnly) {
    Data* block = Block();
    if (block == nullptr || mActor == nullptr || mStateInfo == nullptr) return;
    COORD3 v = AimPoint() - block->mShotLine[0];
    const float length = v.Length();
    // A muzzle exactly at the aim point gives no direction, so the z axis is used and the turn
    // below is skipped.
    COORD3 direction = length > 0.0f ? v / length : COORD3(0.0f, 0.0f, 1.0f);
    // Limits the aim to a range around the way his body faces. Only the heading is replaced; the
    // flat length and the height are kept, so a direction with a flat part of 0.8 and a height of
    // 0.6 still has length 1. With keepPitchOnly set, the direction goes out without this limit.
    if (!keepPitchOnly && length > 0.0f) {
        const float flat = std::sqrt(direction.x * direction.x + direction.z * direction.z);
        const float heading = std::atan2(direction.x, direction.z);
        const float offset =
            std::clamp(AngleDifference(heading, mActor->GetHeading()), -AIM_HEADING_LIMIT, AIM_HEADING_LIMIT);
        const float turned = mActor->GetHeading() + offset;
        direction = COORD3(std::sin(turned) * flat, direction.y, std::cos(turned) * flat);
    }
    mStateInfo->mLocoWarp.mVectors[2] = direction;
}

void cNPCAIMilitiaLogic::ChooseShotTarget() {
    Data* block = Block();
    if (block == nullptr || mActor == nullptr) return;
    // A shooting clearout is aimed at the target he is fighting, whether or not it passes the shot
    // tests.
    if (CurrentStateId() == STATE_SHOOT_CLEAROUT) {
        block->mShotTarget = tActorHandle::Of(mTarget);
        return;
    }
    const int32_t member = block->mSlotIndex;
    const float maxDistance = Tuning().mMaxShotDist;
    // The clamped heading is worked out for the actor being tested, so the question is whether
    // this node can cover that actor and not where he aims now.
    const auto shootable = [&](cGameActor* actor) {
        if (actor == nullptr || actor->IsInactive() || actor->IsPlayerControlState2()) return false;
        const tBossTargetCandidate* c = mStateInfo->FindCandidate(actor);
        if (c == nullptr || !c->mVisible.IsTrue()) return false;
        const COORD3 at = actor->GetPosition();
        return PassesShotTest(mActor->GetPosition(), at, ClampedAimHeading(at), member, maxDistance);
    };
    // A target that can still be shot is kept, so the aim does not jump between actors. RunShoot
    // clears it after each shot, and that leads to a new random choice.
    if (shootable(block->mShotTarget.Get())) return;
    cActorManager* actors = mActiveScene != nullptr ? mActiveScene->GetActorManager() : nullptr;
    cGameActor* candidates[NUM_BOSS_CANDIDATES] = {};
    int32_t count = 0;
    for (int32_t i = 0; i < NUM_BOSS_CANDIDATES && actors != nullptr; ++i) {
        cGameActor* actor = actors->GetActiveActor(i);
        if (shootable(actor)) candidates[count++] = actor;
    }
    // When nobody can be shot, the fight's target is taken all the same. RunShoot repeats the shot
    // test before firing, so this gives him something to watch and no free shot.
    block->mShotTarget = tActorHandle::Of(count > 0 ? candidates[RandomInt(count)] : mTarget);
}

void cNPCAIMilitiaLogic::UpdateZombieTarget() {
    Data* block = Block();
    if (block == nullptr || mActor == nullptr || mNPCStatus == nullptr || mTarget == nullptr) return;
    // Between searches the last choice stays as it is. A zombie cleared by a shot is therefore not
    // replaced until the interval has passed.
    if (mClock - block->mZombieSearchTime < ZOMBIE_SEARCH_INTERVAL) return;
    block->mZombieTarget = tZombieHandle();
    block->mZombieSearchTime = mClock;
    const COORD3 target = mTarget->GetPosition();
    // The starting value is also a limit: a zombie at least this far from the target is not
    // chosen, even if it is the only one.
    float best = ZOMBIE_FIRST_BEST_SQ;
    const cPerceptionList& seen = mNPCStatus->GetPerceptionList();
    for (int32_t i = 0; i < seen.GetCount(); ++i) {
        const tPerceptionCandidate* entry = seen.GetCandidate(i);
        cZombieInfo* zombie = entry != nullptr ? entry->mZombie.Get() : nullptr;
        if (zombie == nullptr || !(zombie->mHealth > 0.0f) ||
            static_cast<int32_t>(zombie->GetKind()) == ZOMBIE_SKIPPED_KIND || !zombie->IsActive())
            continue;
        const COORD3 point = Raised(zombie->GetPosition(), 1.0f);
        // Closeness is measured to the target he is fighting and not to the shooter, and without
        // height.
        const float dx = point.x - target.x, dz = point.z - target.z;
        const float d = dx * dx + dz * dz;
        if (!(d < best)) continue;
        if (!PassesShotTest(mActor->GetPosition(), point, ClampedAimHeading(point), block->mSlotIndex,
                            Tuning().mMaxShotDist))
            continue;
        // The line of sight comes after the plain arithmetic tests, so it is cast only for a
        // zombie that would become the new best.
        if (!IsLineOfSightFromActor(mActor, point, SIGHT_HEIGHT, false)) continue;
        block->mZombieTarget = tZombieHandle::Of(zombie);
        best = d;
        // One this close is good enough, and the rest of the list is not looked at.
        if (d < ZOMBIE_CLOSE_ENOUGH_SQ) break;
    }
}

// ---- Reposition ----

namespace {

// The live world's answers: the ground probe and the clear line through the physics world, and the
// boss's mover told to go to the candidate.
class cLiveRepositionProbes : public cNPCAIMilitiaLogic::tRepositionProbes {
public:
    cLiveRepositionProbes(cNPCAIMilitiaLogic& logic, cScene* scene, const COORD3& facing)
        : mLogic(logic), mScene(scene), mFacing(facing) {}
    float GroundHeight(const COORD3& point) override {
        // The probe reaches down from the raised candidate by a set depth and radius. The search
        // then compares the height it gets with the boss's own.
        return FindGroundHeight(point, cNPCAIMilitiaLogic::GROUND_RADIUS, nullptr, nullptr, nullptr,
                                cNPCAIMilitiaLogic::GROUND_DEPTH);
    }
    bool IsClear(const COORD3& from, const COORD3& to) override {
        return IsClearLine(mScene, from, to, false, nullptr);
    }
    bool Accept(const COORD3& candidate) override {
        cBossMover* mover = mLogic.GetBoundMover();
        // Without a mover all candidates are refused, and the search ends with the target's own
        // position.
        if (mover == nullptr) return false;
        // The order matters: the mover has to be given the candidate first, because the result of
        // its Update is the answer for that place.
        mLogic.MoveTo(candidate, HeadingBetween(candidate, mFacing));
        return mover->Update();
    }

private:
    cNPCAIMilitiaLogic& mLogic;
    cScene* mScene;
    // A copy of the stored target position, which he is to face from the new place. The object
    // lives only for one search.
    COORD3 mFacing;
};

}  // namespace

void cNPCAIMilitiaLogic::Reposition(cGameActor* boss) {
    Data* block = Block();
    if (block == nullptr || boss == nullptr) return;
    // OnBossHitByNPC moves a member only when his arrival time is above zero. Clearing it here
    // means that one burst of damage causes one move, until RunGetBetterPosition stamps a new
    // arrival.
    block->mArrivalTime = -1.0f;
    if (IsSniping()) {
        const cBossNode* node = MemberNode();
        // A sniper does not search: his place is his node, or where he stands if he has none.
        block->mRepositionGoal = node != nullptr ? node->mLocation : boss->GetPosition();
        return;
    }
    if (mTarget == nullptr) return;
    // The stored position may not be set yet, before Update has seen the target; then the live one
    // is used.
    const COORD3 stored = IsSet(block->mTargetPosition) ? block->mTargetPosition : mTarget->GetPosition();
    cLiveRepositionProbes probes(*this, mActiveScene, stored);
    // The old goal goes in as the place to avoid and is then replaced by the result.
    block->mRepositionGoal =
        SearchReposition(stored, boss->GetPosition(), mTarget->GetPosition(), block->mRepositionGoal, probes);
}

// ---- Shared steps ----

void cNPCAIMilitiaLogic::MoverStep(tActorCommand* command) {
    // The mover advances before the animation is requested, so the locomotion works from this
    // frame's steering.
    if (mMover != nullptr) mMover->Update();
    if (command != nullptr) command->RequestAnimState(ANIM_LOCOMOTION);
}

void cNPCAIMilitiaLogic::Hold(tActorCommand* command) {
    if (mActor == nullptr) return;
    // Giving his own position and heading as the goal makes him stand, while the mover and the
    // locomotion animation keep running.
    MoveTo(mActor->GetPosition(), mActor->GetHeading());
    MoverStep(command);
}

cBossGoal::tParams& cNPCAIMilitiaLogic::Request(tActorCommand* command, int32_t anim) {
    return command->RequestAnimState(anim);
}

cBossGoal::tParams& cNPCAIMilitiaLogic::RequestFacing(tActorCommand* command, int32_t anim, float heading, float turn) {
    // The returned reference lets the caller add to the request, such as setting mForce, before
    // the command is used.
    cBossGoal::tParams& request = command->RequestAnimState(anim);
    request.mHeading = heading;
    request.mMaxTurn = turn;
    request.mTurnToTarget = true;
    return request;
}

cBossGoal::tParams& cNPCAIMilitiaLogic::RequestAgainst(tActorCommand* command, int32_t anim, const cGameActor* actor) {
    cBossGoal::tParams& request = command->RequestAnimState(anim);
    request.mTarget = actor;
    // Without both actors no heading can be worked out, so the request keeps its own heading and
    // does not turn him.
    if (actor != nullptr && mActor != nullptr) {
        request.mHeading = HeadingBetween(mActor->GetPosition(), actor->GetPosition());
        request.mTurnToTarget = true;
    }
    return request;
}

void cNPCAIMilitiaLogic::TakeWanted() {
    const Data* block = Block();
    if (block == nullptr || mActor == nullptr) return;
    // If the wanted prop no longer exists, his hands stay as they are.
    if (cDynamicProp* wanted = block->mWanted.Get()) NPCWeaponUtilSetHeldProp(mActor, wanted, nullptr);
}

void cNPCAIMilitiaLogic::ReloadRifle() {
    Data* block = Block();
    // The count of fired rounds is cleared only together with a real reload, so it keeps matching
    // the rifle. With the rifle out of his hands neither happens.
    if (block != nullptr && HoldsProp(block->mRifle.Get())) {
        NPCWeaponUtilReload(mActor);
        block->mRoundsFired = 0;
    }
}

void cNPCAIMilitiaLogic::ResetShotDelay() {
    Data* block = Block();
    if (block == nullptr) return;
    const tMilitiaBossTuning& t = Tuning();
    // Sets the earliest time of the next shot from now, so repeated calls keep pushing it back. At
    // clock 20, a preparation of 1.5 and a knockdown extra of 2 give 23.5.
    block->mShotReadyTime = mClock + (IsSniping() ? t.mSnipeShotPrepTime : t.mShotPrepTime) +
                            (TargetDown() ? t.mShotTimeAfterKnockdown : 0.0f);
}

void cNPCAIMilitiaLogic::ClearGrab() {
    // The partner link is kept on both actors, so it is cleared on both; clearing one side only
    // would leave the other still tied.
    BossUtilClearAnimPartner(mActor, nullptr);
    if (mTarget != nullptr) BossUtilClearAnimPartner(mTarget, nullptr);
    BossUtilClearPendingHit(mTarget);
    BossUtilClearScriptInfo(mActor);
}

void cNPCAIMilitiaLogic::PlayOnBoss(const char* cue, float value) const {
    if (mActor == nullptr) return;
    cAudioEvent event(cue);
    event.SetPosition(mActor->GetPosition());
    event.SetVolume(value);
    cAudioManager::Instance().PostEvent(event, 0);
}

void cNPCAIMilitiaLogic::OnStateChange(int32_t oldState, int32_t newState) {
    (void)newState;
    // The held actor is dropped on any change of state. The rest is done only on leaving the
    // special move, and whichever state follows: even if death or a swap cuts the grab short, the
    // target is released.
    if (mStateInfo != nullptr) mStateInfo->mHeldActor = tActorHandle();
    if (oldState != STATE_MELEE_SPECIAL) return;
    BossUtilEndCollisionGroup(mActor);
    ClearGrab();
    if (mActor != nullptr && mTarget != nullptr) BossUtilEndBossMinigame(mActor, mTarget, false);
}

// ---- The scores ----

cNPCAIMilitiaLogic::tScoreInputs cNPCAIMilitiaLogic::GatherScoreInputs() const {
    tScoreInputs in;
    const Data* block = Block();
    const tMilitiaBossTuning& t = Tuning();
    in.mState = CurrentStateId();
    in.mAnim = mAnimState;
    in.mDesired = mDesiredAnimState;
    in.mSniping = IsSniping();
    // Without an actor or a block only the states and the mode are filled in, and the rest keeps
    // its defaults.
    if (mActor == nullptr || block == nullptr) return in;
    const cHumanStatusInfo& status = mActor->GetStatusInfo();
    in.mDead = ScoreDead(mActor) > 0;
    in.mPendingHit = status.mPendingHit;
    // A stamp of 0 means that there is no hit to taunt about, so it must not pass as recent while
    // the clock is still low.
    in.mTauntRecent = block->mTime > 0.0f && mClock - block->mTime <= t.mCheckTauntTime;
    in.mTauntBand = mTarget != nullptr && IsInStateDistanceBand(mActor, mTarget, STATE_TAUNT);
    in.mNoRounds = RoundsLeftInRifle() <= 0;
    in.mHoldsRifle = HoldsProp(block->mRifle.Get());
    // Two nulls are equal here, so empty hands with no wanted weapon do not call for a swap.
    in.mHoldsWanted = status.GetHeldObject() == block->mWanted.Get();
    const tBossStateDef* shoot = GetBossStateDefOf(mActor, STATE_SHOOT);
    in.mHiddenPastShootMax = shoot != nullptr && shoot->mMaxTime > 0.0f && TargetHiddenTime() > shoot->mMaxTime;
    in.mAtNodeFacing = IsAtNodeFacingAim();
    in.mMoverArrived = IsBossMoverArrived(mActor);
    in.mMeleeReady = mTarget != nullptr && BossStateDelayElapsed(mActor, STATE_MELEE) &&
                     IsInStateDistanceBand(mActor, mTarget, STATE_MELEE);
    in.mRelentMaxPassed = in.mState == STATE_RELENT && StatePassed(STATE_RELENT, true);
    const float sinceDown = TimeSinceTargetDown();
    // Both clocks must agree. A grab sets its stamp ahead of time: with a delay of 5, a grab at
    // 100 that adds 3 stamps 103, and no clearout can begin before 108. A frame with the target
    // down stamps it anew.
    in.mDownLongAgo = sinceDown >= t.mClearoutTimeDelay && mClock - block->mTargetDownTime >= t.mClearoutTimeDelay;
    in.mClearoutChance = !status.mPendingHit &&
                         !BossUtilInState(mAnimState, {ANIM_GRAB_ATTEMPT, ANIM_MELEE, ANIM_SWAP_WEAPONS}) && TargetVisible();
    const float window = t.mClearoutTimeLimit;
    const float damage = block->mDamage.SumInWindow(window, -1.0e20f, 1.0e20f);
    const int32_t hits = block->mDamage.CountInWindow(window, -1.0e20f, 1.0e20f);
    // Either enough damage or enough hits is sufficient. The shooting clearout has its own pair of
    // limits over the same window.
    in.mClearoutDamage = damage >= t.mClearoutDamageLimit || hits >= t.mClearoutHitLimit;
    in.mShootClearoutDamage = damage >= t.mClearoutDamageLimit2 || hits >= t.mClearoutHitLimit2;
    in.mGrabHeight =
        mTarget != nullptr && std::fabs(mTarget->GetPosition().y - mActor->GetPosition().y) <= t.mGrabStabMaxY;
    in.mAttackCount = block->mAttackCount;
    return in;
}

// ---- The state machine ----

int32_t cNPCAIMilitiaLogic::RunState(int32_t state, cGameActor* actor, tActorCommand* command) {
    Data* block = Block();
    // With nothing to work on, the state is returned as it was, so no change is caused.
    if (block == nullptr || actor == nullptr || command == nullptr) return state;
    if (block->mSlotIndex < 0) {
        // A man without a slot has no node or weapons to go by, so he stands in Idle whatever
        // state was asked for.
        Hold(command);
        return STATE_IDLE;
    }
    // 1. A hit wakes a waiting man at once.
    if (actor->GetStatusInfo().mPendingHit) block->mStartTime = mClock - 1.0f;
    // 2.
    if (!block->mReady || Tuning().mDisable || block->mStartTime <= 0.0f || block->mStartTime > mClock) {
        // Until he is ready and his start time has come, he is held here before any score is
        // worked out.
        Hold(command);
        return STATE_IDLE;
    }
    // 3 and 4.
    if (!mStateInfo->mStateChanged) {
        // This is skipped on a state's first frame, so its setup code runs at least once. Later a
        // better state is returned at once, and neither state's code runs in this call.
        const int32_t best = Arbitrate(GatherScoreInputs());
        if (best != state) return best;
    }
    // Each method returns the state to be in next. Returning its own id means that it goes on.
    switch (state) {
        case STATE_IDLE: return RunIdle(command);
        case STATE_DEAD: return RunDead(actor, command);
        case STATE_TAUNT: return RunTaunt(command);
        case STATE_RELOAD: return RunReload(command);
        case STATE_RELENT: return RunRelent(command);
        case STATE_SHOOT: return RunShoot(command);
        case STATE_MELEE: return RunMelee(command);
        case STATE_MELEE_SPECIAL: return RunMeleeSpecial(command);
        case STATE_REACT_TO_HIT: return RunMilitiaReactToHit(command);
        case STATE_SWAP_WEAPONS: return RunSwapWeapons(command);
        case STATE_CLEAROUT: return RunClearout(command);
        case STATE_SHOOT_CLEAROUT: return RunShootClearout(command);
        case STATE_GET_BETTER_POSITION: return RunGetBetterPosition(command);
        default: return state;
    }
}

int32_t cNPCAIMilitiaLogic::RunIdle(tActorCommand* command) {
    Hold(command);
    return STATE_IDLE;
}

int32_t cNPCAIMilitiaLogic::ScoreDead(const cGameActor* boss) {
    return boss != nullptr && boss->GetNPCStatusInfo() != nullptr && boss->GetStatusInfo().mDead ? 12 : 0;
}

COORD3 cNPCAIMilitiaLogic::DropPoint(const cGameActor& boss, const cNPCAIMilitiaStateData* block) {
    // The node is used only when its index is inside the filled part of the list and the flag is
    // clear. Otherwise the point lies ahead of him along his heading and a little raised.
    if (block != nullptr && block->mChosenNode >= 0 && block->mChosenNode < block->mNodeCount &&
        block->mChosenNode < cNPCAIMilitiaStateData::MAX_NODES && !block->mNodeFlag)
        return block->mNodePositions[block->mChosenNode];
    const float heading = boss.GetHeading();
    const COORD3 at = boss.GetPosition();
    return COORD3(at.x + DROP_AHEAD * std::sin(heading), at.y + DROP_RAISE, at.z + DROP_AHEAD * std::cos(heading));
}

int32_t cNPCAIMilitiaLogic::RunDead(cGameActor* boss, tActorCommand* command) {
    if (boss == nullptr || mStateInfo == nullptr) return STATE_DEAD;
    cNPCAIMilitiaStateData* block = Block();
    const bool first = mStateInfo->mStateChanged;
    const int32_t member = block != nullptr ? block->mSlotIndex : -1;
    if (block != nullptr) {
        // A sniper of the back rows lays his rifle on his drop node; anyone else drops it ahead.
        block->mNodeCount = 0;
        for (int32_t i = 0; i < std::clamp(mDropNodeCount, 0, MAX_NODES); ++i) {
            const cBossNode* node = BattleNodeAt(mActiveScene, mDropNodes[i]);
            // A missing node still takes its place in the list, with the boss's position. Skipping
            // it would shift the rest, and the member's number would no longer find his own node.
            block->mNodePositions[block->mNodeCount++] = node != nullptr ? node->mLocation : boss->GetPosition();
        }
        // Only members from 1 up get a node, and only while sniping. -1 sends DropPoint to the
        // place ahead of him.
        block->mChosenNode = IsSniping() && member >= 1 && member < block->mNodeCount ? member : -1;
        block->mNodeFlag = false;
    }
    if (first) {
        // He is given the rifle on the first frame, even if he died with the blade in hand, so
        // that there is something to drop when the animation's event comes.
        if (block != nullptr && block->mRifle.Get() != nullptr)
            NPCWeaponUtilSetHeldProp(boss, block->mRifle.Get(), nullptr);
        // Once, on the frame he dies: the cue would otherwise start again every frame he lies there.
        if (member >= 1 && member < MAX_MEMBERS) cAudioManager::Instance().PostEventByName(BATTLE_END_CUE);
    }
    if (boss->HasActiveAnimEvent(EVENT_DROP_RIFLE)) {
        if (cDynamicProp* held = boss->GetStatusInfo().GetHeldObject()) {
            // The hand is emptied before the new prop is requested. The event may stay active for
            // several frames, and the empty hand then keeps further rifles from being made.
            NPCWeaponUtilSetHeldProp(boss, nullptr, held);
            cAIManager* ai = mActiveScene != nullptr ? mActiveScene->GetAIManager() : nullptr;
            cEnvironmentManager* environment = ai != nullptr ? ai->GetEnvironmentManager() : nullptr;
            // The rifle is one prop for every machine: the host or an offline game makes it.
            if (environment != nullptr && IsHostOrOffline()) {
                tPropSpawnRequest request;
                request.Set(DROPPED_RIFLE, DropPoint(*boss, block), 0, DROP_ITEM_TYPE);
                if (environment->RequestSpawnProp(request, SOURCE_FILE, __LINE__) == -1)
                    dbLog("[BOSS] Militia: \"%s\" could not be made\n", DROPPED_RIFLE);
            }
        }
    }
    // Forced only on the first frame, which breaks off whatever was playing; forcing it again
    // would disturb the animation under way.
    if (command != nullptr) command->RequestAnimState(ANIM_DEAD).mForce = first;
    return STATE_DEAD;
}

int32_t cNPCAIMilitiaLogic::RunTaunt(tActorCommand* command) {
    if (mStateInfo->mStateChanged && mActor != nullptr) {
        cAudioEvent event("RerodiMMFistPump");
        event.SetPosition(mActor->GetPosition());
        event.SetInt("isRooftop", IsSniping() ? 0 : 1);
        cAudioManager::Instance().PostEvent(event, 0);
    }
    // This comes before the request, so a finished taunt is not asked for again.
    if (Finished(ANIM_TAUNT)) return STATE_IDLE;
    Request(command, ANIM_TAUNT);
    return STATE_TAUNT;
}

int32_t cNPCAIMilitiaLogic::RunReload(tActorCommand* command) {
    // The rifle is full from the first frame and not from the end of the animation, so a reload
    // that is cut short still counts.
    if (mStateInfo->mStateChanged) ReloadRifle();
    if (Finished(ANIM_RELOAD)) return STATE_SHOOT;
    const float heading =
        mTarget != nullptr ? HeadingBetween(mActor->GetPosition(), mTarget->GetPosition()) : mActor->GetHeading();
    RequestFacing(command, ANIM_RELOAD, heading, Tuning().mTurnSpeed);
    return STATE_RELOAD;
}

int32_t cNPCAIMilitiaLogic::RunRelent(tActorCommand* command) {
    const Data* block = Block();
    const tMilitiaBossTuning& t = Tuning();
    // React to hit scores 0 during Relent, so a hit is answered here. If he is moving he goes to
    // Clearout; otherwise he may fight back with Melee, once the minimum time and the clearout
    // delay have passed and the target is in range.
    if (mActor->GetStatusInfo().mPendingHit) {
        if (IsCurrentLocoFlagged(mActor) && !IsCurrentLocoStationary(mActor)) return STATE_CLEAROUT;
        if (StatePassed(STATE_RELENT, false) && mClock - block->mTargetDownTime > t.mClearoutTimeDelay &&
            mTarget != nullptr && IsInStateDistanceBand(mActor, mTarget, STATE_MELEE))
            return STATE_MELEE;
    }
    // A new place is looked for on entry, when the mover has no path, and when he has arrived but
    // cannot see the target from there. In all other cases he keeps to his goal.
    if (mStateInfo->mStateChanged || (mMover != nullptr && !mMover->mPathActive) ||
        (IsBossMoverArrived(mActor) && !TargetVisible()))
        Reposition(mActor);
    // Comes after the search, because it sends the mover to the goal that Reposition has just
    // stored.
    HoldPosition();
    MoverStep(command);
    return STATE_RELENT;
}

int32_t cNPCAIMilitiaLogic::RunShoot(tActorCommand* command) {
    Data* block = Block();
    const tMilitiaBossTuning& t = Tuning();
    if (mStateInfo->mStateChanged) {
        // Each stay in Shoot starts the glint's timing over, with its own first period before the
        // regular one.
        block->mTimers[Data::GLINT].mElapsed = 0.0f;
        block->mTimers[Data::GLINT].mLimit = GLINT_FIRST_PERIOD;
        ResetShotDelay();
    }
    // The wanted weapon is set before leaving, so the swap state knows what to take and does not
    // bring back the wrong one.
    if (block->mWanted.Get() != block->mRifle.Get()) {
        block->mWanted = block->mRifle;
        return STATE_SWAP_WEAPONS;
    }
    HoldPosition();
    // A finished shot gets one step of locomotion before the next one is prepared.
    if (Finished(ANIM_SHOOT)) {
        MoverStep(command);
        return STATE_SHOOT;
    }
    const bool arrived = IsSniping() ? IsAtNodeFacingAim() || MemberNode() == nullptr : IsBossMoverArrived(mActor);
    if (!arrived) {
        MoverStep(command);
        // Renewed on each frame he is still moving, so the preparation time counts in full from
        // his arrival.
        ResetShotDelay();
        return STATE_SHOOT;
    }
    // The firing step.
    if (IsSniping()) UpdateZombieTarget();
    // The mode is read after the zombie search, which may just have changed it.
    const int32_t mode = AimMode();
    bool visible = true, canShoot = true;
    if (mode == 1) {
        visible = ShotTargetVisible();
        const cGameActor* shot = block->mShotTarget.Get();
        // In close combat no shot test is needed. A sniper's shot target may be the fallback from
        // ChooseShotTarget, so range, arc and pitch are tested again here.
        canShoot = !IsSniping() || (shot != nullptr && PassesShotTest(mActor->GetPosition(), shot->GetPosition(),
                                                                      ClampedAimHeading(shot->GetPosition()),
                                                                      block->mSlotIndex, t.mMaxShotDist));
    } else {
        // A zombie passed its tests when it was chosen, and with mode 0 there is nothing to shoot
        // at.
        visible = canShoot = mode == 2;
    }
    UpdateAimDirection(false);
    // Decided before the delay is renewed below, so a shot that is due on this frame is still
    // fired.
    const bool due = visible && canShoot && mClock > block->mShotReadyTime;
    if (visible) {
        // Moving the enter time while the aim is visible turns the state's limits into time
        // without sight: he gives up only after a long spell of it.
        mStateInfo->mCurrentEnterTime = mClock;
    } else if (StatePassed(STATE_SHOOT, true) || [&] {
                   const tBossStateDef* def = GetBossStateDefOf(mActor, STATE_SHOOT);
                   return def != nullptr && def->mMaxTime > 0.0f && TargetHiddenTime() > def->mMaxTime;
               }()) {
        return STATE_RELENT;
    }
    // Renewed on each frame the aim is hidden or the target is down, so he needs the full delay
    // again once that ends.
    if (!visible || TargetDown()) ResetShotDelay();
    // While the shot is starting or playing, the same animation is asked for again. Without this
    // the frames of one shot could count as several rounds.
    if (!Finished(ANIM_SHOOT) &&
        (tActorCommand::IsEnteringAnimState(mActor, ANIM_SHOOT) || tActorCommand::IsInAnimState(mActor, ANIM_SHOOT))) {
        Request(command, ANIM_SHOOT);
        return STATE_SHOOT;
    }
    const COORD3 aim = AimPoint();
    if (due) {
        // The round is counted when the shot is requested. Both targets are then cleared, so the
        // next frame picks again and the cycle moves on by one.
        ++block->mRoundsFired;
        block->mZombieShotCount = NextZombieShotCount(block->mZombieShotCount, t.mZombieKillCount);
        block->mShotTarget = tActorHandle();
        block->mZombieTarget = tZombieHandle();
        RequestFacing(command, ANIM_SHOOT, HeadingBetween(mActor->GetPosition(), aim), PI);
        return STATE_SHOOT;
    }
    // After the minimum time without sight he lowers the rifle and waits, until he sees the aim
    // again or the maximum time ends the state.
    if (!visible && StatePassed(STATE_SHOOT, false)) {
        Hold(command);
        return STATE_SHOOT;
    }
    RequestFacing(command, ANIM_SHOOT_READY, HeadingBetween(mActor->GetPosition(), aim), t.mTurnSpeed);
    return STATE_SHOOT;
}

int32_t cNPCAIMilitiaLogic::RunMelee(tActorCommand* command) {
    Data* block = Block();
    const tMilitiaBossTuning& t = Tuning();
    if (mStateInfo->mStateChanged) {
        // Swings are counted per stay in Melee. Enough finished ones raise the score of the
        // special move.
        block->mAttackCount = 0;
        block->mMeleeStartTime = mClock;
    } else if (Finished(ANIM_MELEE)) {
        ++block->mAttackCount;
    }
    if (mTarget == nullptr || TargetDown()) return STATE_RELENT;
    // The distance counts only after the minimum time, so he does not give up on his first step. A
    // stop distance of zero turns this check off.
    if (t.mMeleeStopDistance > 0.0f && StatePassed(STATE_MELEE, false) &&
        FlatDistance(mActor->GetPosition(), mTarget->GetPosition()) > t.mMeleeStopDistance)
        return STATE_RELENT;
    if (TargetAbove()) return STATE_RELENT;
    // The start time is renewed with each swing, so this limits the chase since the last swing and
    // not the whole fight.
    if (t.mMaxMeleeChaseTime > 0.0f && mClock - block->mMeleeStartTime > t.mMaxMeleeChaseTime) return STATE_RELENT;
    if (StatePassed(STATE_MELEE, true)) return STATE_RELENT;
    // Update has made the blade the wanted weapon when he has one, and the swap outscores Melee.
    // Until it is in his hand he holds still.
    if (!HoldsProp(block->mBlade.Get())) {
        Hold(command);
        return STATE_MELEE;
    }
    const float h = HeadingBetween(mActor->GetPosition(), mTarget->GetPosition());
    const float d = AngleDifference(h, mActor->GetHeading());
    bool swing = false, sidestep = false;
    // A swing or sidestep under way is kept before distances are looked at, so a target stepping
    // out of range does not break it off.
    if (mDesiredAnimState == ANIM_MELEE && !Finished(ANIM_MELEE)) {
        swing = true;
    } else if (mDesiredAnimState == ANIM_SIDESTEP && !Finished(ANIM_SIDESTEP)) {
        sidestep = true;
    } else if (IsInDistanceBandAndFacing(mActor, mTarget, 0.0f, t.mMeleeAttackDistance, t.mPivotTurnLimit)) {
        swing = true;
    } else if (IsInDistanceBandAndFacing(mActor, mTarget, t.mMeleeAttackDistance, 2.0f * t.mMeleeAttackDistance,
                                         SIDESTEP_FACING)) {
        tClearLineOptions options;
        options.mRadius = SIDESTEP_PROBE_RADIUS;
        // He sidesteps only if the way to the target is clear for a body of the probe's radius;
        // otherwise he walks on.
        if (::IsClearLineBetween(mActiveScene, mActor->GetPosition(), mTarget->GetPosition(), CLEAR_LINE_LOW_PASSAGE,
                                 options)) {
            sidestep = true;
            // The angle to the target becomes a steering value from -90 to 90 degrees. The gain
            // decides how soon the full value is reached.
            mStateInfo->mLocoWarp.mSteeringHeading = std::clamp(d * SIDESTEP_GAIN, -1.0f, 1.0f) * 90.0f;
        }
    }
    MoveTo(mTarget->GetPosition(), h);
    const tBossTimer& retry = block->mTimers[Data::GRAB_RETRY];
    // After a failed grab the limit is the fail timeout, so he keeps walking and does not swing
    // until that has passed.
    if (swing && retry.mElapsed >= retry.mLimit) {
        block->mMeleeStartTime = mClock;
        RequestAgainst(command, ANIM_MELEE, mTarget);
        return STATE_MELEE;
    }
    if (sidestep) {
        RequestAgainst(command, ANIM_SIDESTEP, mTarget);
        return STATE_MELEE;
    }
    MoverStep(command);
    return STATE_MELEE;
}

int32_t cNPCAIMilitiaLogic::RunMeleeSpecial(tActorCommand* command) {
    Data* block = Block();
    const tMilitiaBossTuning& t = Tuning();
    if (mTarget == nullptr) return STATE_MELEE;
    // The damage window is the time spent in this state, so only what he took during the grab can
    // break it.
    const float since = mClock - mStateInfo->mCurrentEnterTime;
    // 1. Fought off.
    if (block->mDamage.SumInWindow(since, -1.0e20f, 1.0e20f) >= t.mGrabStabDamageLimit ||
        block->mDamage.CountInWindow(since, -1.0e20f, 1.0e20f) >= t.mGrabStabHitLimit) {
        // The target gets the break value before the links are cleared, so its grabbed animation
        // learns how the grab ended.
        BossUtilRequestAction(mTarget, ANIM_TARGET_GRABBED, mTarget->GetPosition(), mTarget->GetHeading(),
                              static_cast<float>(GRAB_BREAK_VALUE), GRAB_FLAGS);
        ClearGrab();
        return STATE_REACT_TO_HIT;
    }
    // 2.
    if (mActor->HasActiveAnimEvent(EVENT_TAKE_RIFLE)) {
        // He takes the rifle back at the animation's event, so it is in hand when the state ends
        // and no swap is needed.
        block->mWanted = block->mRifle;
        TakeWanted();
    }
    // The event may last several frames; the flag makes the collision group start only once.
    if (mActor->HasActiveAnimEvent(EVENT_GROUP_TARGET) && !block->mGrabGrouping) {
        BossUtilSetCollisionGroup(mActor, mTarget, 0.0f);
        block->mGrabGrouping = true;
    }
    // 3.
    MoveTo(mTarget->GetPosition(), HeadingBetween(mActor->GetPosition(), mTarget->GetPosition()));
    // 4.
    if (Finished(ANIM_GRAB_AND_STAB)) {
        PlayOnBoss("RerodiVardoHealthLoss", 0.5f);
        BossUtilEndCollisionGroup(mActor);
        ClearGrab();
        return STATE_RELENT;
    }
    // 5.
    if (Finished(ANIM_GRAB_ATTEMPT)) {
        // The timer starts from zero here, and RunMelee holds back its swings until this limit is
        // reached.
        block->mTimers[Data::GRAB_RETRY].mElapsed = 0.0f;
        block->mTimers[Data::GRAB_RETRY].mLimit = t.mGrabFailTimeout;
        return STATE_MELEE;
    }
    // 6. A pending action is handed to the command.
    if (mActor->GetStatusInfo().mAnimRequest.mState != tActorCommand::NO_ANIM_STATE &&
        mActor->GetStatusInfo().mAnimRequest.mState > 0) {
        // Forced, so that an action already requested for him takes over on this frame and is not
        // lost to another animation.
        Request(command, mActor->GetStatusInfo().mAnimRequest.mState).mForce = true;
        return STATE_MELEE_SPECIAL;
    }
    // 7.
    if (mAnimState == ANIM_GRAB_AND_STAB) {
        Request(command, ANIM_GRAB_AND_STAB);
        // The target is freed at the event, before the stabbing animation has ended.
        if (mActor->HasActiveAnimEvent(EVENT_RELEASE)) ClearGrab();
        return STATE_MELEE_SPECIAL;
    }
    // 8.
    if (mAnimState == ANIM_GRAB_ATTEMPT) {
        const bool window = mActor->HasActiveAnimEvent(EVENT_GRAB_WINDOW);
        // The grab succeeds only during the animation's window, and only with the target in range,
        // in front and at nearly the same height. Otherwise the attempt plays on and may still
        // succeed on a later frame of the window.
        if (window && IsInStateDistanceBandAndFacing(mActor, mTarget, STATE_MELEE_SPECIAL) &&
            std::fabs(mTarget->GetPosition().y - mActor->GetPosition().y) < t.mGrabStabMaxY) {
            // Stamped into the future, so that the clearouts stay away for the length of the hold
            // and the usual delay after it.
            block->mTargetDownTime = mClock + GRAB_HOLD_SECONDS;
            mStateInfo->mHeldActor = tActorHandle::Of(mTarget);
            BossUtilPostBossMinigame(mActor, mTarget, 1, 0, 0.0f, 0);
            BossUtilSetAnimPartner(mActor, mTarget, 0, PARTNER_NO_STATE);
            // Both actors get the same value, which keeps their two animations in step. The link
            // is set before either action is requested.
            const float value = BossUtilGetAnimResumeValue(mActor);
            BossUtilRequestActionInPlaceWithValue(mActor, ANIM_GRAB_AND_STAB, value, GRAB_FLAGS);
            BossUtilRequestActionRelative(mTarget, ANIM_TARGET_GRABBED, mActor, COORD3(0.0f, 0.0f, 1.0f), PI, value,
                                          GRAB_FLAGS);
            Request(command, ANIM_GRAB_AND_STAB).mForce = true;
        } else {
            RequestAgainst(command, ANIM_GRAB_ATTEMPT, mTarget);
        }
        // Once the window has closed without a catch, the two collide with each other again.
        if (block->mGrabGrouping && !window) {
            BossUtilEndCollisionGroup(mActor);
            block->mGrabGrouping = false;
        }
        return STATE_MELEE_SPECIAL;
    }
    // 9.
    if (IsInStateDistanceBandAndFacing(mActor, mTarget, STATE_MELEE_SPECIAL)) {
        // A new attempt uses up the counted swings, so after a failure he has to land as many
        // again.
        block->mAttackCount = 0;
        RequestFacing(command, ANIM_GRAB_ATTEMPT, HeadingBetween(mActor->GetPosition(), mTarget->GetPosition()),
                      t.mTurnSpeed)
            .mForce = true;
        return STATE_MELEE_SPECIAL;
    }
    // If he cannot get into range within the maximum time, he goes back to ordinary swings.
    if (StatePassed(STATE_MELEE_SPECIAL, true)) return STATE_MELEE;
    MoverStep(command);
    return STATE_MELEE_SPECIAL;
}

int32_t cNPCAIMilitiaLogic::RunMilitiaReactToHit(tActorCommand* command) {
    // The second reaction is used when the hit came during an animation that uses the rifle, or
    // during the taunt.
    const int32_t reaction =
        BossUtilInState(mDesiredAnimState, {ANIM_RELOAD, ANIM_SHOOT, ANIM_SHOOT_HIT_REACTION, ANIM_SHOOT_READY, ANIM_TAUNT})
            ? ANIM_SHOOT_HIT_REACTION
            : ANIM_HIT_REACTION;
    // Requested on the first frame and until it has finished. Later the state also ends if the
    // reaction is neither playing nor wanted and no hit is pending, so he does not wait for an
    // animation that was replaced.
    if (!Finished(reaction) && !(mStateInfo->mStateChanged == false && mDesiredAnimState != reaction &&
                                 mAnimState != reaction && !mActor->GetStatusInfo().mPendingHit)) {
        cBossGoal::tParams& request = Request(command, reaction);
        request.mStartAtTime = true;
        request.mNetworkSync = true;
        return STATE_REACT_TO_HIT;
    }
    // The other machines clear it through the event; it is cleared here at once for this frame.
    BossUtilClearPendingHit(mActor);
    mActor->GetStatusInfo().mPendingHit = false;
    if (IsSniping()) return STATE_SHOOT;
    const int32_t previous = mStateInfo->GetPreviousStateId();
    // The grab was broken by the hit, so he goes back to Melee and not into the middle of the
    // special move.
    if (previous == STATE_MELEE_SPECIAL) return STATE_MELEE;
    // Going back to Shoot makes no sense with the target out of sight, so he looks for a new place
    // first.
    if (previous == STATE_SHOOT && !TargetVisible()) {
        Reposition(mActor);
        return STATE_RELENT;
    }
    return mStateInfo->RevertState(mActor, mClock, false);
}

int32_t cNPCAIMilitiaLogic::RunSwapWeapons(tActorCommand* command) {
    Data* block = Block();
    // The old weapon is let go and the new one taken at separate events of the animation, so his
    // hands are empty in between.
    if (mActor->HasActiveAnimEvent(EVENT_LET_GO)) {
        if (cDynamicProp* held = mActor->GetStatusInfo().GetHeldObject())
            NPCWeaponUtilSetHeldProp(mActor, nullptr, held);
    }
    if (mActor->HasActiveAnimEvent(EVENT_TAKE_WANTED)) {
        TakeWanted();
        if (block->mWanted.Get() != nullptr && block->mWanted.Get() == block->mBlade.Get())
            PlayBossAudioCue(mActor, "RerodiMMSideStep");
    }
    if (Finished(ANIM_SWAP_WEAPONS)) {
        Hold(command);
        const int32_t resumed = mStateInfo->RevertState(mActor, mClock, true);
        // If the state to go back to is the swap itself, Idle is used, so he cannot loop here.
        return resumed == STATE_SWAP_WEAPONS ? STATE_IDLE : resumed;
    }
    if ((block->mWanted.Get() != nullptr && block->mWanted.Get() == block->mBlade.Get()) ||
        mStateInfo->GetPreviousStateId() == STATE_CLEAROUT) {
        RequestAgainst(command, ANIM_SWAP_WEAPONS, mTarget);
    } else {
        // When he takes the rifle he turns towards the place he is going to; with the blade, or
        // after a clearout, he faces the target.
        const COORD3 goal = IsSet(block->mRepositionGoal) ? block->mRepositionGoal : mActor->GetPosition();
        RequestFacing(command, ANIM_SWAP_WEAPONS, HeadingBetween(mActor->GetPosition(), goal), Tuning().mTurnSpeed);
    }
    return STATE_SWAP_WEAPONS;
}

int32_t cNPCAIMilitiaLogic::RunClearout(tActorCommand* command) {
    Data* block = Block();
    const tMilitiaBossTuning& t = Tuning();
    if (mTarget == nullptr) return STATE_RELENT;
    // The kind is chosen once for each clearout: 0 is the blow with the blade, 1 the turn and shot
    // on the run, 2 the aimed shot. A sniper gets 2, a target close in front gives 0, and running
    // away from it with the rifle gives 1.
    if (block->mValue == Data::NO_CLEAROUT_PHASE) {
        if (IsSniping())
            block->mValue = 2;
        else if (IsInStateDistanceBandAndFacing(mActor, mTarget, STATE_CLEAROUT))
            block->mValue = 0;
        else if (IsCurrentLocoFlagged(mActor) && !IsCurrentLocoStationary(mActor) &&
                 !IsFacingTowards(mActor, mTarget, TURN_AWAY_LIMIT) && HoldsProp(block->mRifle.Get()))
            block->mValue = 1;
        else
            block->mValue = 2;
    }
    const float towards = HeadingBetween(mActor->GetPosition(), mTarget->GetPosition());
    // While the attack plays, the mover keeps going and he turns towards its steering point, or
    // towards the target when there is none.
    const auto during = [&](int32_t anim) {
        HoldPosition();
        if (mMover != nullptr) mMover->Update();
        const COORD3 steer =
            mMover != nullptr && IsSet(mMover->mSteerPoint) ? mMover->mSteerPoint : mTarget->GetPosition();
        RequestFacing(command, anim, HeadingBetween(mActor->GetPosition(), steer),
                      mMover != nullptr ? mMover->mTurnSpeed : t.mTurnSpeed);
    };
    const bool attackWindow = mActor->HasActiveAnimEvent(EVENT_ATTACK_WINDOW);
    if (block->mValue == 0) {
        if (mActor->HasActiveAnimEvent(EVENT_TAKE_RIFLE)) {
            block->mWanted = block->mRifle;
            TakeWanted();
        }
        MoveTo(mTarget->GetPosition(), towards);
        if (Finished(ANIM_CLEAROUT)) return STATE_RELENT;
        if (mAnimState != ANIM_CLEAROUT || attackWindow) {
            if (HoldsProp(block->mBlade.Get())) {
                // The blow starts only once he has reached the target and no hit reaction is
                // wanted. Until then he keeps closing in.
                if (IsBossMoverArrived(mActor) && mDesiredAnimState != ANIM_HIT_REACTION &&
                    mDesiredAnimState != ANIM_SHOOT_HIT_REACTION) {
                    Reposition(mActor);
                    RequestAgainst(command, ANIM_CLEAROUT, mTarget);
                } else {
                    MoverStep(command);
                    if (StatePassed(STATE_CLEAROUT, true)) {
                        // A chase that takes too long changes to the aimed shot. The enter time
                        // starts over, so the new kind gets its full time.
                        block->mValue = 2;
                        mStateInfo->mCurrentEnterTime = mClock;
                    }
                }
            } else {
                // He goes on walking while the wrong weapon is in his hand; setting the wanted one
                // brings about the swap.
                block->mWanted = block->mBlade;
                MoverStep(command);
            }
        } else {
            during(ANIM_CLEAROUT);
        }
        return STATE_CLEAROUT;
    }
    if (block->mValue == 1) {
        if (!TargetVisible()) return STATE_RELENT;
        UpdateAimDirection(false);
        if (Finished(ANIM_TURN_AND_SHOOT)) {
            // Clears the time of his last hit, so no taunt follows this attack.
            block->mTime = 0.0f;
            ReloadRifle();
            return STATE_RELENT;
        }
        if (mAnimState != ANIM_TURN_AND_SHOOT || attackWindow) {
            if (HoldsProp(block->mRifle.Get())) {
                ReloadRifle();
                // The heading runs from the target to him, so he faces away from it as the
                // animation begins.
                RequestFacing(command, ANIM_TURN_AND_SHOOT,
                              HeadingBetween(mTarget->GetPosition(), mActor->GetPosition()), t.mTurnSpeed);
            } else {
                block->mWanted = block->mRifle;
                Hold(command);
            }
        } else {
            during(ANIM_TURN_AND_SHOOT);
        }
        return STATE_CLEAROUT;
    }
    MoveTo(mTarget->GetPosition(), towards);
    if (!TargetVisible()) {
        MoverStep(command);
        return STATE_RELENT;
    }
    UpdateAimDirection(false);
    if (!HoldsProp(block->mRifle.Get())) {
        // Without the rifle the shot cannot begin. He keeps moving and asks for it, and stays in
        // this state.
        block->mWanted = block->mRifle;
        MoverStep(command);
        return STATE_CLEAROUT;
    }
    if (Finished(ANIM_SHOOT)) {
        ReloadRifle();
        return STATE_IDLE;
    }
    int32_t anim = ANIM_SHOOT;
    // The shot takes two steps: on arrival he reloads and asks for the ready pose, and only when
    // that pose is the wanted animation does he ask for the shot.
    if (mDesiredAnimState != ANIM_SHOOT_READY) {
        if (!IsBossMoverArrived(mActor)) {
            MoverStep(command);
            return StatePassed(STATE_CLEAROUT, true) ? STATE_RELENT : STATE_CLEAROUT;
        }
        ReloadRifle();
        anim = ANIM_SHOOT_READY;
    }
    RequestFacing(command, anim, towards, t.mTurnSpeed);
    return STATE_CLEAROUT;
}

int32_t cNPCAIMilitiaLogic::RunShootClearout(tActorCommand* command) {
    Data* block = Block();
    const tMilitiaBossTuning& t = Tuning();
    if (mStateInfo->mStateChanged) {
        block->mAttackCount = 0;
        block->mZombieShotCount = 0;
    }
    // The wait before a shot starts on entry and again after each reload, so every shot of the
    // series has it.
    if (mStateInfo->mStateChanged || Finished(ANIM_RELOAD)) block->mShotReadyTime = mClock + t.mShotTimeForClearout;
    // A sniper's aim is sent without the limit around his body's heading; in close combat the
    // limit applies.
    UpdateAimDirection(IsSniping());
    const float towards =
        mTarget != nullptr ? HeadingBetween(mActor->GetPosition(), mTarget->GetPosition()) : mActor->GetHeading();
    MoveTo(mActor->GetPosition(), towards);
    if (TargetDown()) {
        // A target that goes down ends the series at once, with the count set as if all shots had
        // been fired.
        block->mAttackCount = t.mClearoutShotCount;
        MoverStep(command);
        return STATE_IDLE;
    }
    // A reload under way is finished before the next shot is considered.
    if (mDesiredAnimState == ANIM_RELOAD && !Finished(ANIM_RELOAD)) {
        Request(command, ANIM_RELOAD);
        return STATE_SHOOT_CLEAROUT;
    }
    if (Finished(ANIM_SHOOT)) {
        // A shot counts when its animation has finished. After the last one he goes to Idle, still
        // asking for the reload.
        ++block->mAttackCount;
        Request(command, ANIM_RELOAD);
        return block->mAttackCount >= t.mClearoutShotCount ? STATE_IDLE : STATE_SHOOT_CLEAROUT;
    }
    if ((!IsSniping() && !IsBossMoverArrived(mActor)) || (IsSniping() && mClock < block->mShotReadyTime)) {
        MoverStep(command);
        return STATE_SHOOT_CLEAROUT;
    }
    RequestFacing(command, ANIM_SHOOT, towards, t.mTurnSpeed);
    return STATE_SHOOT_CLEAROUT;
}

int32_t cNPCAIMilitiaLogic::RunGetBetterPosition(tActorCommand* command) {
    Data* block = Block();
    HoldPosition();
    if (IsAtNodeFacingAim()) {
        // Stamped only on the first frame at the node. It stays through the states that follow,
        // and the damage check in OnBossHitByNPC relies on it.
        if (block->mArrivalTime == -1.0f) block->mArrivalTime = mClock;
        return STATE_IDLE;
    }
    // He has arrived but does not face his aim yet, so he turns on the spot with no real limit on
    // the turn.
    if (IsBossMoverArrived(mActor)) {
        if (mMover != nullptr) mMover->Update();
        RequestFacing(command, ANIM_LOCOMOTION, mMover != nullptr ? mMover->mHeading : mActor->GetHeading(), PI);
    } else {
        // On the way he is not at his node, so damage taken now does not send him somewhere else.
        block->mArrivalTime = -1.0f;
        MoverStep(command);
    }
    return STATE_GET_BETTER_POSITION;
}

// ---- The listener ----

void cNPCAIMilitiaLogic::OnPlayerKnockedA(tAIWord attacker, tAIWord victim, tAIWord weapon, tAIWord hitType,
                                          tAIWord damage, tAIWord detail) {
    if (GetActiveBattleWithIndex(BATTLE_INDEX) == nullptr) return;
    cNPCAIBossLogic::OnPlayerKnockedA(attacker, victim, weapon, hitType, damage, detail);
    // The event's words carry pointers for the two actors, so they are turned back into pointers
    // before use, and the attacker is tested for null.
    auto* boss = reinterpret_cast<cGameActor*>(attacker);
    auto* hit = reinterpret_cast<cGameActor*>(victim);
    if (boss == nullptr || !boss->IsPlayerControlState2()) return;
    const int32_t type = static_cast<int32_t>(hitType);
    NoteTauntHit(boss, hit, type);
    // Any member may be the one who hit, not only the one bound last: his own record and state decide.
    cNPCStatusInfo* npc = boss->GetNPCStatusInfo();
    const bool member = npc != nullptr && npc->mBossStateInfo.GetKindBlock(KIND) != nullptr;
    if (member && npc->mBossStateInfo.GetCurrentStateId() == STATE_CLEAROUT && type == 7) {
        // The last word is a pointer to the place of the hit. It can be null, and the sound then
        // comes from the boss.
        const auto* at = reinterpret_cast<const COORD3*>(detail);
        cAudioEvent event("MilitiaClearoutHitBody");
        event.SetPosition(at != nullptr ? *at : boss->GetPosition());
        cAudioManager::Instance().PostEvent(event, 0);
        cAudioEvent loss("RerodiVardoHealthLoss");
        loss.SetPosition(boss->GetPosition());
        loss.SetVolume(1.0f);
        cAudioManager::Instance().PostEvent(loss, 0);
    }
}

void cNPCAIMilitiaLogic::NoteTauntHit(cGameActor* attacker, cGameActor* victim, int32_t hitType) const {
    // Both ways a hit is reported end here, so the type and the attacker are tested again in this
    // one place.
    if (attacker == nullptr || hitType != 4 || !attacker->IsPlayerControlState2()) return;
    // The striker's own block, not the one bound last: any member may be the one who hit.
    if (cNPCStatusInfo* npc = attacker->GetNPCStatusInfo())
        if (auto* block = static_cast<Data*>(npc->mBossStateInfo.GetKindBlock(KIND))) block->mTime = mClock;
    // The victim's reaction is asked for even if the attacker has no militia block.
    if (victim != nullptr) victim->GetStatusInfo().mRequestedReaction = 7;
}

void cNPCAIMilitiaLogic::OnBossDamagedNPC(cGameActor* attacker, cGameActor* victim, cProp* weapon, int32_t hitType,
                                          float damage, const COORD3* detail) {
    (void)weapon, (void)damage, (void)detail;
    if (GetActiveBattleWithIndex(BATTLE_INDEX) == nullptr) return;
    NoteTauntHit(attacker, victim, hitType);
}

void cNPCAIMilitiaLogic::OnBossHitByNPC(cGameActor* attacker, cGameActor* victim, cProp* weapon, int32_t hitType,
                                        float damage, const COORD3* detail) {
    (void)weapon;
    (void)detail;
    if (GetActiveBattleWithIndex(BATTLE_INDEX) == nullptr) return;
    // Runs before the tests below, so the base class records the hit even when the victim is not a
    // militia member.
    AccumulateDamage(attacker, victim, hitType, damage);
    if (victim == nullptr || !victim->IsPlayerControlState2()) return;
    cNPCStatusInfo* npc = victim->GetNPCStatusInfo();
    auto* block = npc != nullptr ? static_cast<Data*>(npc->mBossStateInfo.GetKindBlock(KIND)) : nullptr;
    if (block == nullptr) return;
    // A damage value that is not a number would spoil all later sums over the window, so it is
    // left out.
    if (std::isfinite(damage)) block->mDamage.Add(damage, 0.0f);
    // Only a member who has stood at his node and been hurt hard there moves; the victim himself.
    const tMilitiaBossTuning& t = Tuning();
    if (block->mArrivalTime > 0.0f &&
        (block->mDamage.SumInWindow(t.mRepositionDamageTime, -1.0e20f, 1.0e20f) >= t.mRepositionDamageLimit ||
         block->mDamage.CountInWindow(t.mRepositionDamageTime, -1.0e20f, 1.0e20f) >= t.mRepositionHitLimit)) {
        // Reposition works on whoever is bound, so the victim is bound for the length of the call.
        // The man bound before and his target are remembered first.
        cGameActor* bound = mActor;
        cGameActor* boundTarget = mTarget;
        if (BindBoss(victim)) {
            // Set from the victim's own targeting, or the search would run around the other man's
            // target.
            mTarget = mTargeting->mTarget.Get();
            Reposition(victim);
        }
        // The old binding comes back even if binding the victim failed. The target is written
        // last, so that binding again cannot leave another one in its place.
        if (bound != nullptr) BindBoss(bound);
        mTarget = boundTarget;
    }
}

void cNPCAIMilitiaLogic::OnWeaponHitObjectB(cGameActor* attacker, cGameActor* victim, cProp* weapon, int32_t hitType,
                                            float damage, const COORD3* detail) {
    // Both kinds of hit go through the same record, so they add up towards the same limits.
    OnBossHitByNPC(attacker, victim, weapon, hitType, damage, detail);
}

int32_t cNPCAIMilitiaLogic::DebugDisplay(cZoneDebugDrawer& drawer) {
    const Data* block = Block();
    if (block == nullptr || !block->mReady || !Tuning().mDebugRender) return 0;
    int32_t lines = 0;
    for (int32_t i = 0; i < std::clamp(mShootingNodeCount, 0, MAX_NODES); ++i) {
        const cBossNode* node = BattleNodeAt(mActiveScene, mShootingNodes[i]);
        if (node == nullptr || !IsSet(node->mRotation)) continue;
        const COORD3 at = node->mLocation;
        // One short line for the node's heading and two long ones for the edges of its arc, from
        // the same y, x and z that ClampedAimHeading uses. A node without an arc is not drawn.
        const float headings[3] = {node->mRotation.y, node->mRotation.y + node->mRotation.x,
                                   node->mRotation.y + node->mRotation.z};
        const float lengths[3] = {1.0f, 100.0f, 100.0f};
        for (int32_t k = 0; k < 3; ++k) {
            drawer.DrawLine(
                at, COORD3(at.x + std::sin(headings[k]) * lengths[k], at.y, at.z + std::cos(headings[k]) * lengths[k]),
                0xFFFFFFFFu);
            ++lines;
        }
    }
    for (int32_t i = 0; i < std::clamp(mDropNodeCount, 0, MAX_NODES); ++i) {
        const cBossNode* node = BattleNodeAt(mActiveScene, mDropNodes[i]);
        if (node == nullptr) continue;
        const COORD3 at = node->mLocation;
        // A small flat cross marks each drop node, and its two lines are added to the count that
        // is returned.
        drawer.DrawLine(COORD3(at.x - BOSS_FOOT, at.y, at.z), COORD3(at.x + BOSS_FOOT, at.y, at.z), 0xFFFFFFFFu);
        drawer.DrawLine(COORD3(at.x, at.y, at.z - BOSS_FOOT), COORD3(at.x, at.y, at.z + BOSS_FOOT), 0xFFFFFFFFu);
        lines += 2;
    }
    return lines;
}
