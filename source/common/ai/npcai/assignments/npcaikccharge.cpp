// KC's attacks that lay hands on a player: the charge with its wall probe, the grab and wall slam with
// the paired actions boss and victim play together, the grapple and winch button minigames, and the
// winch kicks that take time off the battle's clock.
#include <cmath>

#include "library/physicslib/common/physicsobject.h"
#include "library/renderlib/common/debugrender.h"
#include "library/systemlib/common/debug.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/avmanager/avevent.h"
#include "source/common/ai/avmanager/avmanager.h"
#include "source/common/ai/battlemanager/battlekc.h"
#include "source/common/ai/battlemanager/battleutil.h"
#include "source/common/ai/broadcastmanager.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/npcai/assignments/npcaikclogic.h"
#include "source/common/ai/npcai/bossstates/bosskindblocks.h"
#include "source/common/ai/npcai/bossstates/npcaibossmover.h"
#include "source/common/ai/npcai/bossstates/npcaibossstateinfo.h"
#include "source/common/ai/npcai/bosstuning.h"
#include "source/common/ai/npcai/util/bossnodes.h"
#include "source/common/ai/npcai/util/bosssight.h"
#include "source/common/ai/npcai/util/npcaiaudioutil.h"
#include "source/common/ai/npcai/util/npcaibossutil.h"
#include "source/common/ai/physics/worldphysics.h"
#include "source/common/assets/gameactors/actorstatusinfo/humanstatusinfo.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/camera/cameradirector.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/scene.h"

namespace {

using Data = cNPCAIKCStateData;

constexpr const char* SOURCE = "source/common/ai/npcai/assignments/npcaikccharge";
constexpr const char* WON_GRAPPLE_AUDIO = "RerodiVardoHealthLoss";

// Height is ignored. The x difference goes first into atan2, so +z is heading 0 and +x is PI/2:
// from (0, 0, 0) to (3, 5, 0) gives PI/2. Two points on the same spot give 0, which is why
// SlamHeading tests for that case itself.
float FlatHeading(const COORD3& from, const COORD3& to) { return std::atan2(to.x - from.x, to.z - from.z); }

// The offset turned about the up axis by the heading (heading 0 faces +z).
COORD3 Turned(const COORD3& offset, float heading) {
    // With the heading at PI/2 the cosine is 0 and the sine 1, so an offset of (0, 0, 1.15)
    // becomes (1.15, 0, 0): still straight ahead of whoever faces that way.
    const float c = std::cos(heading), s = std::sin(heading);
    return COORD3(offset.x * c + offset.z * s, offset.y, -offset.x * s + offset.z * c);
}

bool IsKCMarked(const cGameActor* actor) { return actor != nullptr && actor->GetStatusInfo().mButtonMinigame.mKCGame; }

// A rotation equal to the invalid marker counts as yaw 0. The node itself must not be null;
// RunWindup checks that first.
float NodeYaw(const cBossNode* node) { return node->mRotation == BOSS_INVALID_POSITION ? 0.0f : node->mRotation.y; }

// The boss at the wall point's x and z and his own height, plus the offset turned by the throw heading.
// Without a wall found in this grab the point is stale or zero: the boss stays where he is.
void PlaceAtWall(const Data& block, cGameActor* boss, const COORD3& offset) {
    if (!block.mGrabWallFound) return;
    const COORD3 wall(block.mWallPoint.x, boss->GetPosition().y, block.mWallPoint.z);
    boss->SetPosition(wall + Turned(offset, block.mThrowHeading));
}

// While the boss carries the KC-minigame mark: the grapple breaks once the players have dealt enough.
bool IsMinigameRunning(cNPCAIKCLogic& logic, Data& block, cGameActor* boss) {
    if (!IsKCMarked(boss)) return false;
    // The break is only sent here. This frame still counts as running, and it is the mark leaving
    // the boss that lets the minigame states go on to the result.
    if (block.mGrappleDamage > gKCBossTuning.mDamageBeforeBreakGrapple && boss->GetStatusInfo().HasAnimRequest())
        logic.SendKCPair(boss, logic.GetTarget(), cNPCAIKCLogic::KC_PAIR_BREAK, true);
    return true;
}

// The marked frame: the pending request taken over, the battle camera framed on the first frames.
void HoldMinigame(cNPCAIKCLogic& logic, Data& block, cGameActor* boss, tActorCommand* command) {
    logic.TakeOverRequest(boss, command);
    // The minigame's first frame sets the count to 0, so the first held frame is number 1 and the
    // camera is framed on frames 1 to CAMERA_FRAMES inclusive.
    block.mMinigameFrames += 1;
    if (block.mMinigameFrames < 1 || block.mMinigameFrames > cNPCAIKCLogic::CAMERA_FRAMES) return;
    cScene* scene = boss->GetGameScene();
    if (cCameraDirector* camera = scene != nullptr ? scene->GetCameraDirector() : nullptr)
        camera->UpdateBattleCamera(logic.GetTarget(), boss);
}

// Reads the result and clears it, so that a later minigame cannot pick up an old one. The charge
// cooldown starts over here for the wall grapple and the winch grapple alike.
int32_t TakeResult(Data& block) {
    const int32_t result = block.mMinigameResult;
    block.mMinigameResult = 0;
    block.Restart(Data::T_CHARGE_COOLDOWN);
    return result;
}

}  // namespace

// The pairs in the order of ePair.
// clang-format off
const cNPCAIKCLogic::tPairedAction cNPCAIKCLogic::PAIRED_ACTIONS[NUM_PAIRS] = {
    {ANIM_GRAB_RUN, ANIM_PLAYER_GRAB_RUN, HEADING_CHARGE, true, {0.0f, 0.0f, 1.15f}, 26, AFTER_COLLISION_GROUP},
    {ANIM_GRAB_SMASH, ANIM_PLAYER_GRAB_SMASH, HEADING_THROW, true, {0.0f, 0.0f, 0.8f}, 8,
     AFTER_COLLISION_GROUP | AFTER_ANIM_PARTNER},
    {ANIM_MINIGAME, ANIM_PLAYER_MINIGAME, HEADING_THROW, false, {0.0f, 0.0f, 0.0f}, 10,
     AFTER_COLLISION_GROUP | AFTER_ANIM_PARTNER},
    {ANIM_MINIGAME_WIN, ANIM_PLAYER_MINIGAME_WIN, HEADING_THROW, false, {0.0f, 0.0f, 0.0f}, 10,
     AFTER_CLEAR_ANIM_PARTNER},
    {ANIM_MINIGAME_LOSE, ANIM_PLAYER_MINIGAME_LOSE, HEADING_THROW, false, {0.0f, 0.0f, 0.0f}, 8,
     AFTER_WON_AUDIO | AFTER_CLEAR_ANIM_PARTNER},
    {ANIM_MINIGAME_TIE, ANIM_PLAYER_MINIGAME_TIE, HEADING_THROW, true, {0.0f, 0.0f, 0.5f}, 10,
     AFTER_CLEAR_ANIM_PARTNER},
    {ANIM_WINCH_START_FROM_BACK, ANIM_PLAYER_WINCH_START_FROM_BACK, HEADING_WINCH, false, {0.0f, 0.0f, 0.0f}, 26,
     AFTER_COLLISION_GROUP | AFTER_ANIM_PARTNER},
    {ANIM_WINCH_LOOP, ANIM_PLAYER_WINCH_LOOP, HEADING_WINCH, false, {0.0f, 0.0f, 0.0f}, 24, AFTER_ANIM_PARTNER},
    {ANIM_WINCH_LOSE, ANIM_PLAYER_WINCH_LOSE, HEADING_WINCH, true, {0.0f, 0.0f, 0.3f}, 10, AFTER_CLEAR_ANIM_PARTNER},
    {ANIM_WINCH_WIN, ANIM_PLAYER_WINCH_WIN, HEADING_WINCH, true, {0.0f, 0.0f, 0.3f}, 10, AFTER_CLEAR_ANIM_PARTNER},
};
// clang-format on

// ---- The charge ----

int32_t cNPCAIKCLogic::RunCharge(cGameActor* actor, tActorCommand* command) {
    // The charge has three phases, kept in two flags. While mChargeFacing is set the boss turns to
    // the target and plays the telegraph; while mChargeWaiting is set the charge animation has yet
    // to settle; after that the run timer counts and he is steered. The checks that can end the
    // charge come before the phases, so an ending frame requests no further animation.
    Data* block = Block();
    if (block == nullptr || actor == nullptr || mTarget == nullptr) return STATE_IDLE;
    const tKCBossTuning& tuning = gKCBossTuning;
    if (IsFirstFrame()) {
        // The block outlives the state, so marks left from the previous charge have to be reset
        // before any check below reads them.
        block->mChargeWaiting = true;
        block->mChargeFacing = true;
        block->mChargeWallSeen = false;
        block->mChargeWallFound = false;
        block->mGrabHit = false;
        block->mAreaMarkAtCharge = block->mBossWasInArea;
    }
    // Giving up the charge goes through here, so that the cooldown starts over each time and the
    // boss does not charge again at once.
    const auto stop = [block] {
        block->Restart(Data::T_CHARGE_COOLDOWN);
        return STATE_IDLE;
    };
    // Tested before the grab: if both happen in one frame the hit wins, and the grab mark is
    // dropped so that it cannot fire later.
    if (block->mMooseHeadHit) {
        block->Restart(Data::T_CHARGE_COOLDOWN);
        block->mGrabHit = false;
        return STATE_REACT_TO_HIT;
    }
    // Once a wall is found the answer is kept for the rest of this charge. Point and normal are
    // thrown away here; the grab probes again for its own.
    if (!block->mChargeWallFound) {
        COORD3 point, normal;
        block->mChargeWallFound = ProbeWall(actor, &point, &normal);
    }
    // The mark is used up whether or not the grab is allowed. A blocked grab ends the charge with
    // its cooldown; an allowed one leaves the cooldown to TakeResult after the minigame.
    if (block->mGrabHit) {
        block->mGrabHit = false;
        if (IsGrabBlocked(actor)) return stop();
        return STATE_THROW_PLAYER;
    }
    const tBossTimer& run = block->mTimers[Data::T_CHARGE_RUN];
    // The run timer starts only when the waiting ends, so its elapsed time means nothing before
    // that. Past the stoppable time, a target beyond the breakout range ends the run early, but
    // only while no wall has been found.
    if (!block->mChargeWaiting && !block->mChargeWallFound && run.mElapsed >= tuning.mChargeTimeWhenStoppable &&
        FlatDistanceToTarget() > tuning.mChargeNodeBreakoutRange)
        return stop();
    bool checkObstacle = true;
    if (!block->mChargeWallFound) {
        if (block->mChargeWaiting) {
        } else if (block->mChargeWallSeen) {
            if (block->RunOut(Data::T_CHARGE_OBSTACLE)) return stop();
        } else if (!block->RunOut(Data::T_CHARGE_RUN)) {
            // Running with time left and no wall found: the obstacle check below is skipped and
            // the charge goes on.
            checkObstacle = false;
        } else {
            return stop();
        }
    } else {
        // The stun goes by run time and not by contact, since the probe looks for a wall behind
        // the target. It must come before the wall is marked as seen, because that mark leads into
        // the obstacle check in the same frame.
        if (!block->mChargeWaiting && run.mElapsed >= tuning.mChargeTimeWhenStunnable) {
            block->Restart(Data::T_CHARGE_COOLDOWN);
            block->mWallStun = true;
            return STATE_REACT_TO_HIT;
        }
        if (block->RunOut(Data::T_CHARGE_RUN)) return stop();
        block->mChargeWallSeen = true;
    }
    // The obstacle allowance never gets a limit, so a wall seen ends the charge here.
    if (checkObstacle && block->mChargeWallSeen && block->RunOut(Data::T_CHARGE_OBSTACLE)) return stop();

    if (block->mChargeFacing) {
        if (IsFacingTowards(actor, mTarget, tuning.mFacingActorAngle)) {
            RequestFacingTarget(command, ANIM_CHARGE_TELEGRAPH, PI);
        } else {
            // The destination is the boss's own position, so he turns on the spot until the angle
            // is small enough for the telegraph.
            MoveToFacingActor(actor->GetPosition(), mTarget);
            Moving(actor, command);
        }
        // The facing phase ends only when the telegraph has settled, and this frame still returns,
        // so the charge animation is requested from the next frame on.
        if (IsSettledIn(actor, ANIM_CHARGE_TELEGRAPH)) block->mChargeFacing = false;
        return STATE_CHARGE;
    }
    const float toTarget = FlatHeading(actor->GetPosition(), mTarget->GetPosition());
    if (IsSettledIn(actor, ANIM_CHARGE)) {
        // The run time counts from the first frame in which the charge animation has settled, not
        // from entering the state, so a long turn or telegraph does not shorten the run.
        if (block->mChargeWaiting) {
            block->Restart(Data::T_CHARGE_RUN, tuning.mChargeTime);
            block->mChargeWaiting = false;
        }
        const float rate = block->mTimers[Data::T_CHARGE_RUN].mElapsed < tuning.mChargeTimeWhenUseNormalAdjRate
                               ? tuning.mChargeStartAdjustmentPerSecond
                               : tuning.mChargeAdjustmentPerSecond;
        cScene* scene = mActiveScene != nullptr ? mActiveScene : actor->GetGameScene();
        // The most he may turn this frame, in radians. Without a scene there is no frame time, the
        // step is 0 and he runs straight on.
        const float step = rate * (scene != nullptr ? scene->GetFrameTime() : 0.0f);
        // Wrapping the difference makes him turn the short way: from heading 3.1 to -3.1 the raw
        // difference is -6.2, which wraps to about 0.08. The clamp then limits it to the step:
        // with a step of 0.05 he turns 0.05 and needs a second frame for the rest.
        const float turn = WrapAngle(toTarget - block->mChargeHeading);
        block->mChargeHeading = WrapAngle(block->mChargeHeading + std::fmax(-step, std::fmin(step, turn)));
        RequestWithHeading(command, ANIM_CHARGE, block->mChargeHeading, PI);
    } else {
        RequestFacingTarget(command, ANIM_CHARGE, PI);
        // Until the animation settles the heading follows the target without a limit, so the
        // steered run starts out pointing at the target.
        block->mChargeHeading = toTarget;
    }
    return STATE_CHARGE;
}

// Looks for a wall behind the target as seen from the boss: the ray starts at the target, raised
// by PROBE_RAISE, and runs level away from the boss. With the boss at (0, 0, 0) and the target at
// (0, 0, 4) it runs from z 4 to z 4 + PROBE_LENGTH. The outputs are written only when it returns
// true.
bool cNPCAIKCLogic::ProbeWall(const cGameActor* boss, COORD3* point, COORD3* normal) {
    if (boss == nullptr || mTarget == nullptr) return false;
    const COORD3 target = mTarget->GetPosition();
    COORD3 direction(target.x - boss->GetPosition().x, 0.0f, target.z - boss->GetPosition().z);
    const float length = std::sqrt(direction.x * direction.x + direction.z * direction.z);
    // The lower bound avoids dividing by zero when both stand on the same spot. The direction is
    // then zero, and the facing test below rejects any hit because its product is 0.
    direction = direction / std::fmax(length, PROBE_MIN_LENGTH);
    const COORD3 from(target.x, target.y + PROBE_RAISE, target.z);
    const COORD3 to = from + direction * PROBE_LENGTH;
    // Handed to the debug renderer, which shows it only while its lines are switched on.
    if (cDebugRender* debug = GetDebugRender()) {
        // The packed colour holds alpha in the top byte, then red, green and blue; each byte is
        // scaled from 0..255 to 0..1.
        const uint32_t c = DEBUG_PROBE_COLOUR;
        const float rgba[4] = {static_cast<float>((c >> 16) & 0xFFu) / 255.0f,
                               static_cast<float>((c >> 8) & 0xFFu) / 255.0f, static_cast<float>(c & 0xFFu) / 255.0f,
                               static_cast<float>(c >> 24) / 255.0f};
        debug->DrawLineSimple(from, to, rgba, 0.0f, 0);
    }
    cRayCastHit hit;
    if (!BossWorldRayCast(from, to, &hit) || hit.mObject == nullptr) return false;
    // A hit on any other kind of object means no wall; nothing looks past it for one standing
    // further back.
    if (hit.mObject->mType != static_cast<uint32_t>(PROBE_STATIC_KIND)) return false;
    // The surface must face the ray. For direction (0, 0, 1) a normal of (0, 0, -1) gives -1 and
    // passes; a surface parallel to the ray gives 0 and is refused.
    if (hit.mNormal.x * direction.x + hit.mNormal.y * direction.y + hit.mNormal.z * direction.z >= 0.0f) return false;
    if (point != nullptr) *point = from + direction * (hit.mFraction * PROBE_LENGTH);
    if (normal != nullptr) *normal = hit.mNormal;
    return true;
}

// Answers true, meaning no grab, when the boss or the target is missing. Otherwise the target's
// position decides: it must be inside the area, not too far above the boss and outside the
// no-throw zones.
bool cNPCAIKCLogic::IsGrabBlocked(const cGameActor* boss) const {
    if (boss == nullptr || mTarget == nullptr) return true;
    const COORD3 at = mTarget->GetPosition();
    if (!IsInArea(at)) return true;
    // Only a target above the boss is limited; one standing lower gives a negative rise and
    // passes.
    if (at.y - boss->GetPosition().y > GRAB_MAX_RISE) return true;
    for (int32_t i = 0; i < mNoThrowZoneCount; ++i)
        if (const cMarkedZone* zone = NoThrowZone(i); zone != nullptr && IsPointInMarkedZone(zone, at, false))
            return true;
    return false;
}

// ---- The slam heading ----

float cNPCAIKCLogic::ChooseSlamHeading(float toWall, float charge, float normalHeading, bool withNormal) {
    // Picks the fixed heading with the least total turn from the wall and charge directions. For
    // toWall 0 and charge 0.4, a heading of 0 costs 0.4 while PI/2 costs about 1.57 + 1.17 = 2.74.
    float best = SLAM_HEADINGS[0];
    float bestCost = 0.0f;
    for (int32_t i = 0; i < NUM_SLAM_HEADINGS; ++i) {
        const float h = SLAM_HEADINGS[i];
        float cost = std::fabs(WrapAngle(h - toWall)) + std::fabs(WrapAngle(h - charge));
        // The normal points out of the wall and the slam goes into it, hence the half turn. A
        // normal of (0, 0, -1) has heading PI, plus PI wraps to 0, so a heading of 0 adds no cost.
        if (withNormal) cost += SLAM_NORMAL_WEIGHT * std::fabs(WrapAngle(h - (normalHeading + PI)));
        // The first entry is always taken, since nothing could undercut the initial cost of 0. On
        // a tie the earlier entry stays.
        if (i == 0 || cost < bestCost) {
            best = h;
            bestCost = cost;
        }
    }
    return best;
}

// Gathers the inputs for ChooseSlamHeading from the block and the boss's present position, so the
// result can change once he has been moved. Without a block or a boss it is 0.
float cNPCAIKCLogic::SlamHeading(const cGameActor* boss) const {
    const Data* block = Block();
    if (block == nullptr || boss == nullptr) return 0.0f;
    const COORD3 at = boss->GetPosition();
    // Without a wall found in this grab the wall point is stale: the victim held in front stands in for
    // it and the normal adds nothing.
    const bool wall = block->mGrabWallFound;
    const COORD3 towards = wall ? block->mWallPoint : (mTarget != nullptr ? mTarget->GetPosition() : at);
    // A point with the boss's own x and z has no direction, so the charge heading takes its place.
    const float toWall = (towards.x == at.x && towards.z == at.z) ? block->mChargeHeading : FlatHeading(at, towards);
    const float normalHeading = std::atan2(block->mWallNormal.x, block->mWallNormal.z);
    return ChooseSlamHeading(toWall, block->mChargeHeading, normalHeading, wall);
}

// ---- The paired actions ----

void cNPCAIKCLogic::StartPairedAction(int32_t pair, cGameActor* boss, cGameActor* victim) {
    // Requests the two halves of a pair together: the boss where he stands, the victim turned half
    // round to face him. Callers must therefore set the boss's position and the heading the pair
    // uses before calling. With a bad pair number or a missing actor nothing is requested for
    // either.
    const Data* block = Block();
    if (pair < 0 || pair >= NUM_PAIRS || block == nullptr || boss == nullptr || victim == nullptr) return;
    // A copy, because the winch throw may swap both animation states while the rest of its table
    // row still applies.
    tPairedAction action = PAIRED_ACTIONS[pair];
    if (pair == PAIR_WINCH_THROW && block->mFlag) {
        action.mBossState = ANIM_WINCH_START;
        action.mVictimState = ANIM_PLAYER_WINCH_START;
    }
    // Any heading kind other than charge or throw falls through to the winch heading.
    const float heading = action.mHeading == HEADING_CHARGE  ? block->mChargeHeading
                          : action.mHeading == HEADING_THROW ? block->mThrowHeading
                                                             : block->mWinchHeading;
    if ((action.mAfter & AFTER_WON_AUDIO) != 0u) NPCAIPlayAudio(boss, WON_GRAPPLE_AUDIO, 1.0f);
    BossUtilRequestAction(boss, action.mBossState, boss->GetPosition(), heading, 0.0f, action.mFlags);
    // A placed victim stands at the offset turned by the heading: {0, 0, 1.15} at heading PI/2
    // puts them 1.15 along +x from the boss. An unplaced victim keeps their own position.
    const COORD3 victimAt =
        action.mVictimPlaced ? boss->GetPosition() + Turned(action.mVictimOffset, heading) : victim->GetPosition();
    BossUtilRequestAction(victim, action.mVictimState, victimAt, WrapAngle(heading + PI), 0.0f, action.mFlags);
    // Hits still pending from before are cleared on both, so that they do not carry over into the
    // paired action.
    BossUtilClearPendingHit(boss);
    BossUtilClearPendingHit(victim);
    // No row of the table both sets and clears the animation partner, so the order of these steps
    // does not matter for the partner.
    if ((action.mAfter & AFTER_COLLISION_GROUP) != 0u) BossUtilSetCollisionGroup(boss, victim, -1.0f);
    if ((action.mAfter & AFTER_ANIM_PARTNER) != 0u) BossUtilSetAnimPartner(boss, victim, 1, BOSS_NO_ANIM_STATE);
    if ((action.mAfter & AFTER_CLEAR_ANIM_PARTNER) != 0u) BossUtilClearAnimPartner(boss, victim);
}

// ---- The grab and the wall slam ----

int32_t cNPCAIKCLogic::RunThrowPlayer(cGameActor* actor, tActorCommand* command) {
    Data* block = Block();
    if (block == nullptr || actor == nullptr || mTarget == nullptr) return STATE_IDLE;
    if (IsFirstFrame()) {
        // The request is consumed and its kind kept in the block, because RunThrowPlayer on later
        // frames and RunMinigame afterwards choose their winch or charge variant by it.
        block->mWinchGrab = block->mGrabRequest;
        block->mGrabRequest = false;
        if (cBattleKC* battle = Battle()) battle->mWinchGrab = block->mWinchGrab;
        cDynamicProp* held = mTarget->GetStatusInfo().GetHeldObject();
        // The held object is hidden only if no grabbed actor is on record; the handle then
        // remembers whose object it was.
        if (held != nullptr && block->mGrabbedActor.Get() == nullptr) {
            SendAttach(mTarget, held, ATTACH_HIDE, __LINE__);
            block->mGrabbedActor = tActorHandle::Of(mTarget);
        }
    }
    return block->mWinchGrab ? RunThrowPlayerWinch(actor, command) : RunThrowPlayerCharge(actor, command);
}

int32_t cNPCAIKCLogic::RunThrowPlayerCharge(cGameActor* actor, tActorCommand* command) {
    Data* block = Block();
    if (IsFirstFrame()) {
        block->mGrabHit = false;
        // Makes the hold below start in this same frame.
        block->mGrabHoldPending = true;
        block->mSlamWallFound = false;
        block->mGrabWallFound = false;
    }
    if (!block->mSlamWallFound) {
        COORD3 point, normal;
        block->mSlamWallFound = ProbeWall(actor, &point, &normal);
        if (block->mSlamWallFound) {
            // Only the level part of the normal is kept and brought back to length 1: (0.6, 0.8,
            // 0) becomes (1, 0, 0). A normal pointing straight up or down has no level part, and
            // +z is used instead of dividing by zero.
            normal.y = 0.0f;
            const float length = std::sqrt(normal.x * normal.x + normal.z * normal.z);
            block->mWallNormal = length > 0.0f ? normal / length : COORD3(0.0f, 0.0f, 1.0f);
            block->mWallPoint = point;
            // Unlike mSlamWallFound, which is used up below, this mark lasts for the whole grab;
            // SlamHeading and PlaceAtWall still rely on it when the grapple starts.
            block->mGrabWallFound = true;
        }
    }
    // A wall brings the slam at once. Without one, both the hold time must have run out and the
    // grab run must have settled.
    if (block->mSlamWallFound || (block->RunOut(Data::T_GRAB_HOLD) && IsSettledIn(actor, ANIM_GRAB_RUN))) {
        block->mSlamWallFound = false;
        block->mSlamNow = true;
    }
    if (IsDone(actor, ANIM_CHARGE_GRAB)) block->mGrabHoldPending = true;
    if (block->mGrabHoldPending) {
        block->mGrabHoldPending = false;
        // The hold time starts together with the paired hold, and the victim is brought to the
        // boss's height first.
        block->Restart(Data::T_GRAB_HOLD, gKCBossTuning.mMaxChargeGrabTime);
        const COORD3 at = mTarget->GetPosition();
        mTarget->SetPosition(COORD3(at.x, actor->GetPosition().y, at.z));
        StartPairedAction(PAIR_HOLD, actor, mTarget);
    }
    if (block->mSlamNow) {
        // The order matters: PlaceAtWall turns its offset by the throw heading, and the pair takes
        // both that heading and the boss's new position. Coming after the hold, the slam is the
        // later request when both fall in one frame.
        block->mThrowHeading = SlamHeading(actor);
        PlaceAtWall(*block, actor, SLAM_OFFSET);
        mTarget->SetHeading(WrapAngle(block->mThrowHeading + PI));
        block->mSlamNow = false;
        StartPairedAction(PAIR_SLAM, actor, mTarget);
    }
    if (IsDone(actor, ANIM_GRAB_SMASH)) return STATE_MINIGAME;
    TakeOverRequest(actor, command);
    // The pair table sets no partner for the grab run, so it is set here once the boss is really
    // in that animation.
    if (CurrentAnimState(actor) == ANIM_GRAB_RUN) BossUtilSetAnimPartner(actor, mTarget, 1, BOSS_NO_ANIM_STATE);
    return STATE_THROW_PLAYER;
}

int32_t cNPCAIKCLogic::RunThrowPlayerWinch(cGameActor* actor, tActorCommand* command) {
    Data* block = Block();
    if (IsFirstFrame()) {
        SendKCTimed(mTarget, KC_WINCH_END, -1.0f);
        tAVEventData notice(AV_WINCH_TABLE);
        notice.mValues[0] = AV_WINCH_ENTRY;
        notice.mValues[1] = 0;
        // The notice is dropped if the scene, its AI manager or the AV manager is missing; the
        // grab goes on regardless.
        cAIManager* ai = mActiveScene != nullptr ? mActiveScene->GetAIManager() : nullptr;
        if (cAVManager* av = ai != nullptr ? ai->GetAVManager() : nullptr) av->DispatchEvent(notice);
        block->mWinchGrabStart = true;
        block->mWinchHeading = gKCBossTuning.mWinchThrowRotation;
        // Compares where the two are looking: the difference is 0 when both face the same way and
        // PI when they face opposite ways.
        block->WinchFacing() = std::fabs(WrapAngle(actor->GetHeading() - mTarget->GetHeading())) > WINCH_FACING_APART;
    }
    if (block->mWinchGrabStart) {
        block->mWinchGrabStart = false;
        StartPairedAction(PAIR_WINCH_THROW, actor, mTarget);
    }
    // StartPairedAction may have chosen either start animation, so the end of either counts. A
    // target that can no longer be engaged leads to a taunt instead of the minigame.
    if (IsDone(actor, ANIM_WINCH_START) || IsDone(actor, ANIM_WINCH_START_FROM_BACK))
        return CanEngage(mTarget) ? STATE_MINIGAME : STATE_TAUNT;
    TakeOverRequest(actor, command);
    return STATE_THROW_PLAYER;
}

// ---- The grapple minigames ----

int32_t cNPCAIKCLogic::RunMinigame(cGameActor* actor, tActorCommand* command) {
    Data* block = Block();
    if (block == nullptr || actor == nullptr || mTarget == nullptr) return STATE_IDLE;
    if (IsFirstFrame()) {
        // Counts from zero for each minigame, so that only damage dealt during this one can break
        // the grapple.
        block->mGrappleDamage = 0.0f;
        block->mLostGrapple = false;
    }
    return block->mWinchGrab ? RunMinigameWinch(actor, command) : RunMinigameCharge(actor, command);
}

int32_t cNPCAIKCLogic::RunMinigameCharge(cGameActor* actor, tActorCommand* command) {
    Data* block = Block();
    if (IsFirstFrame()) {
        SendKCPair(actor, mTarget, KC_PAIR_START, true);
        block->mMinigameFrames = 0;
        // The heading is worked out again from where the boss stands after the slam, then he is
        // placed with it, and only then does the pair read both.
        block->mThrowHeading = SlamHeading(actor);
        PlaceAtWall(*block, actor, GRAPPLE_OFFSET);
        StartPairedAction(PAIR_GRAPPLE, actor, mTarget);
    }
    if (IsMinigameRunning(*this, *block, actor)) {
        HoldMinigame(*this, *block, actor, command);
        return STATE_MINIGAME;
    }
    // Reached only once the boss no longer carries the mark.
    const int32_t result = TakeResult(*block);
    // Only a player's win leaves the boss vulnerable. The other outcomes end in the scripted
    // state, and a result that matches none of the three starts no pair.
    if (result == RESULT_PLAYER_WON) {
        block->mLostGrapple = true;
        StartPairedAction(PAIR_GRAPPLE_LOST, actor, mTarget);
        return STATE_VULNERABLE;
    }
    if (result == RESULT_DRAW) StartPairedAction(PAIR_GRAPPLE_DRAW, actor, mTarget);
    if (result == RESULT_BOSS_WON) {
        block->mGrappleWon = true;
        StartPairedAction(PAIR_GRAPPLE_WON, actor, mTarget);
    }
    TakeOverRequest(actor, command);
    return STATE_SCRIPTED;
}

int32_t cNPCAIKCLogic::RunMinigameWinch(cGameActor* actor, tActorCommand* command) {
    Data* block = Block();
    if (IsFirstFrame()) {
        SendKCPair(actor, mTarget, KC_PAIR_START, true);
        block->mMinigameFrames = 0;
        block->mWinchHeading = gKCBossTuning.mWinchMinigameRotation;
        // Must come before the pair starts, which takes the boss's position as it is at that
        // moment.
        actor->SetPosition(gKCBossTuning.mWinchMinigameStartPos);
        StartPairedAction(PAIR_WINCH_GRAPPLE, actor, mTarget);
    }
    if (IsMinigameRunning(*this, *block, actor)) {
        // The penalty hangs on the animation's event, so the time is taken at that point of the
        // failed press and not when the press begins.
        if (CurrentAnimState(actor) == ANIM_WINCH_FAIL_PRESS && HasEvent(actor, EVENT_CLOCK_PENALTY))
            AdjustClock(gKCBossTuning.mTimeLostPerFailPress);
        // After a failed press the winch grapple pair starts again. The mark is tested once more
        // because IsMinigameRunning may just have sent the break.
        if (IsDone(actor, ANIM_WINCH_FAIL_PRESS) && IsKCMarked(actor))
            StartPairedAction(PAIR_WINCH_GRAPPLE, actor, mTarget);
        HoldMinigame(*this, *block, actor, command);
        return STATE_MINIGAME;
    }
    const int32_t result = TakeResult(*block);
    // A player's win and a draw share one pair here, and neither makes the boss vulnerable as a
    // win in the wall grapple does.
    if (result == RESULT_PLAYER_WON || result == RESULT_DRAW)
        StartPairedAction(PAIR_WINCH_LOST_OR_DRAWN, actor, mTarget);
    if (result == RESULT_BOSS_WON) {
        block->mGrappleWon = true;
        StartPairedAction(PAIR_WINCH_WON, actor, mTarget);
    }
    TakeOverRequest(actor, command);
    return STATE_SCRIPTED;
}

// ---- The winch kicks ----

int32_t cNPCAIKCLogic::RunWindup(cGameActor* actor, tActorCommand* command) {
    // The boss walks to the winch, taunts, kicks it once and goes idle. mWindupApproach covers the
    // walk and the taunt.
    Data* block = Block();
    if (block == nullptr || actor == nullptr) return STATE_IDLE;
    const tKCBossTuning& tuning = gKCBossTuning;
    if (IsFirstFrame()) {
        block->mDamageTaken = 0.0f;
        block->mRetreatRequest = false;
        block->mGrappleWon = false;
        block->mWindupApproach = true;
        block->Restart(Data::T_WINDUP, tuning.mMaxTimeInWindup);
    }
    // A level without a winch node has nothing to kick.
    const cBossNode* winch = Node(NODE_WINCH, 0);
    if (winch == nullptr) return STATE_IDLE;
    const float yaw = NodeYaw(winch);
    MoveTo(winch->mLocation, yaw);
    const auto atWinch = [&](int32_t state) { RequestWithHeading(command, state, yaw, PI); };
    if (block->mWindupApproach) {
        // Tested before the arrival, which still holds after the taunt and would otherwise ask for
        // the taunt again.
        if (IsDone(actor, ANIM_WINCH_TAUNT)) {
            block->mWindupApproach = false;
            atWinch(ANIM_KICK_WINCH);
        } else if (mMover != nullptr && mMover->HasArrived(1.0f)) {
            // Restarted on each frame at the winch and again during the kick, so the time limit is
            // there for the walk and not for the taunt or kick.
            block->Restart(Data::T_WINDUP);
            atWinch(ANIM_WINCH_TAUNT);
        } else {
            Moving(actor, command);
        }
    } else {
        if (IsDone(actor, ANIM_KICK_WINCH)) return STATE_IDLE;
        if (CurrentAnimState(actor) == ANIM_KICK_WINCH) {
            block->Restart(Data::T_WINDUP);
            atWinch(ANIM_KICK_WINCH);
            // Time comes off the clock at the animation's event, so a kick broken off before it
            // costs the players nothing. The pause before the next kick counts from here too.
            if (HasEvent(actor, EVENT_CLOCK_PENALTY)) {
                AdjustClock(tuning.mTimeLostPerKick);
                block->Restart(Data::T_KICK_WINCH, tuning.mTimeBeforeKickWinch);
            }
        } else {
            atWinch(ANIM_KICK_WINCH);
        }
    }
    // Checked last, so a windup that has run out of time goes idle even though this frame's
    // request is already written.
    return block->RunOut(Data::T_WINDUP) ? STATE_IDLE : STATE_WINDUP;
}
