// The automated player's movement: walking to the frame's destination along a requested path, with
// arrival, the stuck vault and the stuck count, and driving the vehicle the hero sits in.
#include <cmath>
#include <cstdio>
#include <initializer_list>

#include "source/common/ai/aimanager.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/triggervolumeprop.h"
#include "source/common/ai/environmentmanager/vehicle.h"
#include "source/common/ai/npcai/npcai.h"
#include "source/common/ai/npcpartymanager/npcpartymanager.h"
#include "source/common/ai/pathfinding/navmesh.h"
#include "source/common/ai/playerai/playerai.h"
#include "source/common/ai/playerai/playeraiautovardo.h"
#include "source/common/assets/gameactors/actorstatusinfo/humanstatusinfo.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/assets/worldobjects.h"
#include "source/common/core/config.h"
#include "source/common/core/scene.h"
#include "source/common/core/vehicleinputtable.h"

namespace {

// Turns a destination or a target into one actor command per call. GoToPoint tests arrival first,
// then the stuck vault, then the stuck count, and follows the path last; Drive turns the path's
// direction into steering and throttle. Both ask through RequestPath, advance the plan with
// UpdateAgentPathFollow and then read it with AgentHasPath, AgentTrackStale and PlanPoint. Those
// five reach the plan through AgentOf, so they work on the same agent. Between calls the members
// keep the stuck count, the vault spot and whether the next path point still holds.
bool IsZero(const COORD3& p) { return p.x == 0.0f && p.y == 0.0f && p.z == 0.0f; }

// Drops the height, so that a direction taken from the result is purely horizontal.
COORD3 Flat(const COORD3& p) { return COORD3{p.x, 0.0f, p.z}; }

// A zero vector comes back unchanged instead of being divided by zero, so callers can still
// recognise "no direction" with IsZero.
COORD3 Normalised(const COORD3& p) {
    const float length = p.Length();
    return length > 0.0f ? p * (1.0f / length) : p;
}

bool InList(int32_t state, std::initializer_list<int32_t> list) {
    for (int32_t s : list)
        if (s == state) return true;
    return false;
}

}  // namespace

// With a chosen volume the fallback tolerance is replaced by the volume's radius less the scaled
// player size. A volume without a definition has radius 0 and so ends at tolerance 0.
AutoVardo::tPathRequest AutoVardo::MakePathRequest(const cGameActor& actor, const COORD3& goal,
                                                   float fallbackTolerance) const {
    tPathRequest request;
    request.mGoal = goal;
    request.mGoalTolerance = fallbackTolerance;
    if (mChosenVolume != nullptr) {
        // A big player in a small volume would ask for a negative tolerance: it stops at 0.
        const float tolerance = VolumeRadius(*mChosenVolume) - PlayerSize(actor) * PATH_SIZE_SCALE;
        request.mGoalTolerance = tolerance > 0.0f ? tolerance : 0.0f;
    }
    request.mSecondTolerance = PATH_SECOND_TOLERANCE;
    // The obstacle agent type needs both the config switch at 0 and a loaded mesh with polyhedra.
    // Otherwise the type keeps its default, and MakeSchedulerRequest drops two validators.
    if (gConfig.pathfinding_disable_doa == 0 && IsPathObstacleDataPresent()) request.mAgentType = PATH_AGENT_OBSTACLES;
    return request;
}

void AutoVardo::MoveCommandStand(cGameActor& actor, tActorCommand& command) const {
    const COORD3 offset = mDestination - actor.GetPosition();
    command.mType = GOAL_IDLE;
    command.mRun.mDirection = COORD3{0.0f, 0.0f, 0.0f};
    command.mRun.mSpeed = 0.0f;
    // Headings run from +z toward +x, hence x before z: an offset of (0,0,1) gives 0 and (1,0,0)
    // gives PI/2.
    command.mIdle.mHeading = std::atan2(offset.x, offset.z);
    command.mIdle.mSetHeading = true;
}

// Returns true when it has written a command: stand, jump or run. False means there is no
// destination or no path, and the command is untouched. With arriveOnly the arrival radius changes
// and arriving triggers neither the pick-up nor OnArrived.
bool AutoVardo::GoToPoint(cGameActor& actor, tActorCommand& command, bool arriveOnly) {
    // A destination of exactly (0,0,0) stands for none.
    if (IsZero(mDestination)) return false;
    cHumanStatusInfo& status = actor.GetStatusInfo();
    const COORD3 position = actor.GetPosition();
    const float distance = (mDestination - position).Length();
    float radius = arriveOnly ? ARRIVE_CHASE : ARRIVE_WALK;
    if (IsWaitingForThrownProp(actor)) radius = ARRIVE_THROWN;

    // The level transition: standing in the chosen volume counts as arriving; the party must keep up.
    bool arrived = distance < radius;
    bool together = true;
    if (mMissionSubGoal == SUB_GOAL_LEVEL_TRANSITION && HasTransitionMission()) {
        // The null test matters: CurrentVolume can also return null, and two nulls would otherwise
        // compare equal and count as arrival.
        if (mChosenVolume != nullptr && CurrentVolume(actor) == mChosenVolume) arrived = true;
        COORD3 members[cNPCPartyManager::NUM_MEMBERS];
        // Without a party the count is 0 and together stays true, so a lone player is not held up.
        const int32_t count = PartyPositions(members, cNPCPartyManager::NUM_MEMBERS);
        for (int32_t i = 0; i < count; ++i) {
            const COORD3 d = members[i] - position;
            if (d.x * d.x + d.y * d.y + d.z * d.z > PARTY_TOGETHER_SQUARED) together = false;
        }
    }
    if (arrived) {
        // In a level transition with a member too far off, the player still stands and returns
        // true, but OnArrived waits for a later call that finds the party together.
        if (!arriveOnly && (together || mMissionSubGoal != SUB_GOAL_LEVEL_TRANSITION)) {
            if (mMode == MODE_ITEM_PICKER) mRequestPickUp = true;
            if (mMode == MODE_MISSION_MASTER) OnArrived(actor);
        }
        MoveCommandStand(actor, command);
        // Makes the next walk ask for a fresh path instead of going on with the one just finished.
        mNextPathPointValid = false;
        char text[ACTION_NAME_LENGTH + 1];
        std::snprintf(text, sizeof(text), "Go To Point(%f,%f,%f)", mDestination.x, mDestination.y, mDestination.z);
        SetActionName(text);
        mStuckFrames = 0;
        return true;
    }

    // One vault per 60 stuck frames, until the player has got 0.4 m away from where it vaulted.
    const float fromVault = (position - mVaultReference).Length();
    // The vault is armed again only by distance from the last one. Still stuck 0.1 m from that
    // spot, the flag stays set and the code falls through to walking; at 0.5 m, with the count
    // still at the threshold, it vaults again.
    if (mStuckFrames >= STUCK_VAULT_FRAMES && fromVault > VAULT_CLEAR) mStuckVaultUsed = false;
    if (mStuckFrames >= STUCK_VAULT_FRAMES && !mStuckVaultUsed) {
        command.mType = GOAL_JUMP;
        command.mJump.mDirection = mDestination - position;
        command.mJump.mHold = true;
        command.mJump.mTurn = true;
        mStuckVaultUsed = true;
        mVaultReference = position;
        // Leaves before the counting and path steps, so the stuck count and mLastStepPosition stay
        // as they were.
        return true;
    }

    // The stuck count, on the decisions that count and outside the states that stand still on purpose;
    // a decision between them keeps the count as it is.
    bool counted = false;
    if (mCountsThisFrame) {
        const int32_t state = status.GetCurrentAnimState();
        // A counting frame in one of these states does not add to the count; since counted stays
        // false, the reset at the end of the function sets it to 0.
        if (!(status.IsInAnimStateSet22() || status.IsCarryingState() || status.IsInAnimStateSet467() ||
              InList(state, {157, 317, 640, 641, 770}))) {
            if ((position - mLastStepPosition).Length() < STUCK_STEP) {
                ++mStuckFrames;
                counted = true;
            }
        }
        // Moved only on counting frames, so the step is measured from one counting frame to the
        // next, not from the frame before.
        mLastStepPosition = position;
    }

    // The path.
    if (!mNextPathPointValid || !AgentHasPath(actor))
        RequestPath(actor, MakePathRequest(actor, mDestination, PATH_TOLERANCE));
    // Runs on each walking call, with or without a new request. AgentHasPath is asked again
    // afterwards because the request and this update may have changed the plan.
    UpdateAgentPathFollow(actor);
    bool wrote = false;
    if (AgentHasPath(actor)) {
        // A stale track is not followed: the player heads straight for the destination until the
        // track is good again.
        const COORD3 next = AgentTrackStale(actor) ? mDestination : PlanPoint(actor, 0);
        // Flattened before it is normalised: an offset of (3,4,0) gives (1,0,0), where the other
        // order would leave only 0.6 of horizontal length.
        const COORD3 direction = Normalised(Flat(next - position));
        mNextPathPoint = next;
        mNextPathPointValid = true;
        command.mType = GOAL_RUN;
        command.mRun.mDirection = direction;
        // Speed falls in proportion to the remaining distance, height included, and is capped at 1
        // further out.
        const float speed = distance * SPEED_PER_METRE;
        command.mRun.mSpeed = speed < 1.0f ? speed : 1.0f;
        char text[ACTION_NAME_LENGTH + 1];
        std::snprintf(text, sizeof(text), "Run in direction (%f,%f,%f)", direction.x, direction.y, direction.z);
        SetActionName(text);
        wrote = true;
    }
    // Any counting frame that did not add to the count clears it, so only an unbroken run of short
    // steps reaches the vault threshold.
    if (!counted && mCountsThisFrame) mStuckFrames = 0;
    return wrote;
}

// Returns true only for the driver, and then always with a vehicle command, even when no path
// gives a direction. A passenger gets false, but his health has been refilled by then.
bool AutoVardo::Drive(cGameActor& actor, tActorCommand& command) {
    cHumanStatusInfo& status = actor.GetStatusInfo();
    cVehicle* vehicle = status.GetVehicle();
    if (vehicle == nullptr) return false;
    status.SetHealth(status.mMaxHealth);
    if (vehicle->GetDriver() != &actor) return false;

    const COORD3 position = actor.GetPosition();
    // Without a target the goal is the hero's own position. A zombie target takes precedence over
    // an actor target.
    COORD3 goal = position;
    if (const cZombieInfo* zombie = mTarget.mZombie.Get())
        goal = zombie->GetPosition();
    else if (cGameActor* target = mTarget.mActor.Get())
        goal = target->GetPosition();

    // Asked on each call, unlike in GoToPoint, so the path keeps up with a target that moves.
    RequestPath(actor, MakePathRequest(actor, goal, DRIVE_TOLERANCE));
    UpdateAgentPathFollow(actor);
    COORD3 direction{0.0f, 0.0f, 0.0f};
    if (AgentHasPath(actor)) {
        const COORD3 next = AgentTrackStale(actor) ? goal : PlanPoint(actor, 0);
        direction = Normalised(Flat(next - position));
        mNextPathPoint = next;
        mNextPathPointValid = true;
        char text[ACTION_NAME_LENGTH + 1];
        std::snprintf(text, sizeof(text), "Drive in direction (%f,%f,%f)", direction.x, direction.y, direction.z);
        SetActionName(text);
    }

    float steer = 0.0f;
    float throttle = 0.0f;
    if (!IsZero(direction)) {
        // Forward is not flattened, but direction has no height, so the y term of the dot product
        // below adds nothing.
        const COORD3 forward = Normalised(actor.GetObjectForwardVector());
        // A goal behind is reached backing up.
        const float sign =
            forward.x * direction.x + forward.y * direction.y + forward.z * direction.z >= 0.0f ? 1.0f : -1.0f;
        throttle = DRIVE_THROTTLE * sign;
        // Headings of 3.1 and -3.1 differ by 6.2 as plain numbers though they lie only about 0.08
        // apart, hence the wrap. Facing +z with the direction (0.6,0,0.8), off is about -0.64:
        // beyond the dead zone that steers +1 with forward throttle. With (0.6,0,-0.8) off is
        // about -2.5 and sign is -1, so both steering and throttle turn negative.
        const float off = WrapAngle(std::atan2(forward.x, forward.z) - std::atan2(direction.x, direction.z));
        if (off < -DRIVE_STEER_DEAD)
            steer = sign;
        else if (off > DRIVE_STEER_DEAD)
            steer = -sign;
    }
    // Zeros are sent too when there is no direction, so the last steering and throttle are not
    // left standing.
    SetVehicleInputs(actor.GetPlayerIndex(), steer, 0.0f, throttle, 0.0f);
    command.mType = GOAL_VEHICLE;
    command.mVehicle.mVehicle = vehicle;
    // User index -1: the vehicle reads the inputs of the player who drives it. The landed props keep
    // no change-flag word for a link-less vehicle yet.
    vehicle->mInputSlot = -1;
    return true;
}

// ---- The world the movement asks, as the game answers it ----

namespace {

cPathRequestScheduler* SchedulerOf(const cScene* scene) {
    const cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    return ai != nullptr ? ai->GetPathScheduler() : nullptr;
}

// The hero's agent: the local player when it is, the actor otherwise.
tAITarget AgentOf(cScene* scene, const cGameActor& actor) {
    // The local player is recognised by address. The const queries share this helper, which is why
    // the actor's constness is cast away for OfActor.
    if (scene != nullptr && scene->GetPlayer(scene->GetLocalUserPlayer()) == &actor) return tAITarget::OfLocalPlayer(scene);
    return tAITarget::OfActor(const_cast<cGameActor*>(&actor));
}

}  // namespace

::tPathRequest AutoVardo::MakeSchedulerRequest(const tPathRequest& ask) {
    ::tPathRequest request = DefaultPathRequest();
    request.mProbeType = cPathFinder::MESH_PROBE;
    request.mStopDistance = 0.0f;
    // A second tolerance of 0 or less keeps the default request's radius.
    if (ask.mSecondTolerance > 0.0f) request.mRadius = ask.mSecondTolerance;
    if (ask.mAgentType != PATH_AGENT_OBSTACLES) {
        request.mValidators[1] = nullptr;
        request.mValidators[2] = nullptr;
    }
    return request;
}

void AutoVardo::RequestPath(cGameActor& actor, const tPathRequest& request) {
    const tAITarget agent = AgentOf(mContext.mScene, actor);
    tPathRecord* plan = agent.GetTrack();
    cWorkSpace* space = agent.GetWorkSpace();
    // SetPathGoal is static and needs no scheduler, but without one UpdateAgentPathFollow would
    // never advance the plan. The request is then dropped silently, and callers notice through
    // AgentHasPath.
    if (plan == nullptr || space == nullptr || SchedulerOf(mContext.mScene) == nullptr) return;
    cPathRequestScheduler::SetPathGoal(*plan, *space, request.mGoal, MakeSchedulerRequest(request));
}

void AutoVardo::UpdateAgentPathFollow(cGameActor& actor) {
    if (cPathRequestScheduler* scheduler = SchedulerOf(mContext.mScene))
        scheduler->UpdateAgentPathFollow(AgentOf(mContext.mScene, actor));
}

bool AutoVardo::AgentHasPath(const cGameActor& actor) const {
    const tPathRecord* plan = AgentOf(mContext.mScene, actor).GetTrack();
    return plan != nullptr && plan->mCount > 0;
}

bool AutoVardo::AgentTrackStale(const cGameActor& actor) const {
    const tPathRecord* plan = AgentOf(mContext.mScene, actor).GetTrack();
    // A missing track counts as stale, which sends callers to their goal instead of to PlanPoint's
    // zero fallback.
    return plan == nullptr || plan->IsStale();
}

COORD3 AutoVardo::PlanPoint(const cGameActor& actor, int32_t index) const {
    const tPathRecord* plan = AgentOf(mContext.mScene, actor).GetTrack();
    // The origin returned for a missing track is a real position to a caller, so AgentHasPath has
    // to be asked first.
    return plan != nullptr ? PlanPointAfterCursor(*plan, index) : COORD3(0.0f, 0.0f, 0.0f);
}

// The obstacle avoidance sweeps run over the level's mesh: the data is there once a mesh with
// polyhedra is loaded.
bool AutoVardo::IsPathObstacleDataPresent() const {
    const cScene* scene = mContext.mScene;
    const cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    const cAIInterface* member = ai != nullptr ? ai->GetMember(AI_MEMBER_NPC_AI) : nullptr;
    // The cast relies on the AI_MEMBER_NPC_AI slot holding a cNPCAI.
    const cNavMesh* mesh = member != nullptr ? static_cast<const cNPCAI*>(member)->GetNavMesh() : nullptr;
    return mesh != nullptr && mesh->GetNumPolyhedra() > 0;
}

float AutoVardo::PlayerSize(const cGameActor& actor) const {
    // The actor's size value (its proxy's radius) is the actor's own.
    (void)actor;
    return 1.0f;
}

float AutoVardo::VolumeRadius(const cTriggerVolumeProp& volume) const {
    const cTriggerVolume* definition = volume.GetTriggerDefinition();
    return definition != nullptr ? definition->mRadius : 0.0f;
}

// The volume the player stands in: the status info's trigger, an index of the environment manager's
// registry.
const cTriggerVolumeProp* AutoVardo::CurrentVolume(const cGameActor& actor) const {
    // The result is the registry's own object, so GoToPoint can compare it with mChosenVolume by
    // address.
    const cScene* scene = mContext.mScene;
    const cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    const cEnvironmentManager* environment = ai != nullptr ? ai->GetEnvironmentManager() : nullptr;
    return environment != nullptr ? environment->GetTriggerVolume(actor.GetStatusInfo().mTriggerVolume) : nullptr;
}

// Fills positions without gaps: empty member slots are skipped, so an index in the result is not a
// member index. At most capacity entries are written, and only the returned count is valid.
int32_t AutoVardo::PartyPositions(COORD3* positions, int32_t capacity) const {
    const cScene* scene = mContext.mScene;
    const cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    const cNPCPartyManager* party = ai != nullptr ? ai->GetNPCPartyManager() : nullptr;
    if (party == nullptr || positions == nullptr) return 0;
    int32_t count = 0;
    for (int32_t i = 0; i < cNPCPartyManager::NUM_MEMBERS && count < capacity; ++i)
        if (const cGameActor* member = party->GetMember(i)) positions[count++] = member->GetPosition();
    return count;
}

void AutoVardo::SetVehicleInputs(int32_t playerIndex, float steer, float axis, float throttle, float brake) {
    if (cScene* scene = mContext.mScene)
        scene->GetVehicleInputTable().SetPlayerInputs(playerIndex, steer, axis, throttle, brake);
}
