/*
 * Picks the goal for a survivor that waits to be rescued or holds its place. Step tries queued
 * actions first, then the greeting, then the gathering, and falls back to an idle goal; a holding
 * survivor goes no further than the queued actions. Survivors work on each other through their
 * status records: the one that steps first forms the group and adds others to it, and a survivor
 * already in a group skips the search and only turns or fidgets.
 */
#include "source/common/ai/npcai/assignments/npcairescuewaitinglogic.h"

#include <cmath>

#include "source/common/ai/npcai/assignments/npcaisurvivorlogic.h"
#include "source/common/ai/npcai/util/bossgeometry.h"
#include "source/common/ai/npcai/util/npcaiaudioutil.h"
#include "source/common/assets/assetfactoryobjects/item/actoritems.h"
#include "source/common/assets/gameactors/actorstatusinfo/npcstatusinfo.h"
#include "source/common/assets/gameactors/humanactor.h"
#include "source/common/core/actormanager.h"
#include "source/common/core/scene.h"

namespace {

using bossgeometry::HeadingFromTo;

// GreetRescuer has already turned away states 1 to 3 when it asks, so the test there parts 0 and 5
// from 4 and from values outside 0 to 5.
bool RestsOrReturns(int32_t rescueState) { return rescueState == 0 || rescueState == 5; }

}  // namespace

bool cNPCAIRescueWaitingLogic::Step(cGameActor* actor, tActorCommand* command) {
    if (actor == nullptr || command == nullptr) return false;
    if (actor->IsInactive()) {
        command->mType = GOAL_IDLE;
        return true;
    }
    const cNPCStatusInfo* status = actor->GetNPCStatusInfo();
    if (status == nullptr || (status->mSurvivor.mActivity != ACTIVITY_WAITING && status->mSurvivor.mActivity != ACTIVITY_HOLDING))
        return false;
    bool wrote = ExecuteQueuedAction(actor, command);
    // A holding survivor settles for idle here, so neither the greeting nor the gathering is tried
    // for it.
    if (!wrote && status->mSurvivor.mActivity == ACTIVITY_HOLDING) {
        command->mType = GOAL_IDLE;
        wrote = true;
    }
    // The greeting goes first, so a player close by wins over the group's middle. Both methods
    // leave the command untouched when they answer false, which lets the next one start clean.
    if (!wrote && !GreetRescuer(actor, command) && !GatherAndFace(actor, command)) command->mType = GOAL_IDLE;
    // Set after all the branches, because an idle goal may come from a queued action, the
    // greeting, the turn to the group or the fallback.
    if (command->mType == GOAL_IDLE) command->mIdle.mSafehouse = true;
    return true;
}

float cNPCAIRescueWaitingLogic::FacingOf(cGameActor* actor) {
    if (auto* human = dynamic_cast<cHumanActor*>(actor)) {
        const COORD3 facing = human->GetHeadingVector();
        // Headings are measured from +z towards +x: a facing of (1, 0, 0) gives a quarter turn. A
        // vector without x and z has no heading, so the body's is used instead.
        if (facing.x != 0.0f || facing.z != 0.0f) return std::atan2(facing.x, facing.z);
    }
    return actor->GetHeading();
}

bool cNPCAIRescueWaitingLogic::GreetRescuer(cGameActor* actor, tActorCommand* command) {
    cNPCStatusInfo* status = actor->GetNPCStatusInfo();
    if (status == nullptr || status->mSurvivor.mActivity != ACTIVITY_WAITING) return false;
    if (status->mRescueState >= 1 && status->mRescueState <= 3) return false;
    cNPCItem* character = actor->GetCharacterDefinition();
    if (character != nullptr && (character->mNoGathering || character->mPlacementGreeted)) return false;
    cScene* scene = SceneFor(*actor);
    cGameActor* player = scene != nullptr ? scene->GetPlayer(scene->GetLocalUserPlayer()) : nullptr;
    if (player == nullptr) return false;
    const COORD3 at = actor->GetPosition(), to = player->GetPosition();
    const float dx = to.x - at.x, dz = to.z - at.z;
    // Squared distance along the ground, height ignored, with the limit itself outside: dx 1.5 and
    // dz 2.0 give 6.25, which is not below 2.5 * 2.5, so there is no greeting.
    if (dx * dx + dz * dz >= GREET_RANGE * GREET_RANGE) return false;
    const bool resting = RestsOrReturns(status->mRescueState);
    const float towards = HeadingFromTo(at, to);
    // Within 30 degrees the survivor leaves its heading alone. Beyond that the wanted heading is
    // written, but it is only applied for a resting survivor that is not held.
    if (std::fabs(AngleDifference(towards, actor->GetHeading())) > TURN_LIMIT) {
        command->mIdle.mHeading = towards;
        command->mIdle.mSetHeading = resting && !status->mHoldFlag;
    }
    // Measured from the player's side: the survivor must lie within 60 degrees of where the player
    // faces.
    const bool facing = std::fabs(AngleDifference(HeadingFromTo(to, at), player->GetHeading())) < FACING_LIMIT;
    if (!tActorCommand::IsInAnimState(player, STATE_NO_GREETING) && facing) {
        NPCAIPlayAudio(actor, GREETING_EVENT, 0.0f, mContext.mSend);
        // With the mark set, the next frame's greeting refuses at the character check and the
        // survivor goes on to gather. While the player looks away no mark is set, and the survivor
        // keeps turning to it.
        if (character != nullptr) character->mPlacementGreeted = true;
        command->mIdle.mThank = resting;
    }
    command->mType = GOAL_IDLE;
    return true;
}

bool cNPCAIRescueWaitingLogic::GatherAndFace(cGameActor* actor, tActorCommand* command) {
    cNPCStatusInfo* status = actor->GetNPCStatusInfo();
    if (status == nullptr || status->mSurvivor.mActivity != ACTIVITY_WAITING) return false;
    const cNPCItem* character = actor->GetCharacterDefinition();
    if (character != nullptr && character->mNoGathering) return false;
    cScene* scene = SceneFor(*actor);
    if (!status->IsInGroup() && scene != nullptr && scene->GetActorManager() != nullptr) {
        cGameActor* found[NUM_NPC_SLOTS] = {};
        int32_t count = 0;
        COORD3 sum(0.0f, 0.0f, 0.0f);
        for (int32_t slot = 0; slot < NUM_NPC_SLOTS; ++slot) {
            cGameActor* other = scene->GetActorManager()->GetNPC(slot);
            if (other == nullptr || other == actor || !other->IsActive() || other->IsInactive()) continue;
            const cNPCStatusInfo* theirs = other->GetNPCStatusInfo();
            if (theirs == nullptr || theirs->mSurvivor.mActivity != ACTIVITY_WAITING || theirs->IsInGroup()) continue;
            if (!theirs->CanGather() || !theirs->CanJoin(actor, this)) continue;
            sum = sum + other->GetPosition();
            found[count++] = other;
        }
        if (count > 0) {
            // The size counts this survivor too. One other found gives 2, two give 3, three give 2
            // and four give 3, so at most two others are added and the rest stay free for another
            // group.
            const int32_t size = count % 2 == 1 ? 2 : 3;
            // The centre is the mean of all the survivors found, including those the size leaves
            // out, and without this survivor's own position.
            status->FormGroup(size, cNPCAISurvivorLogic::SURVIVOR_GROUP_TAG, sum * (1.0f / static_cast<float>(count)));
            for (int32_t i = 0; i < size - 1 && i < count; ++i) status->AddGroupMember(found[i], true, this);
        }
    }
    if (!status->IsInGroup()) return false;
    const cGameActor* leader = status->GetLeader();
    const cNPCStatusInfo* leaderStatus = leader != nullptr ? leader->GetNPCStatusInfo() : nullptr;
    if (leaderStatus == nullptr) return false;
    const float towards = HeadingFromTo(actor->GetPosition(), leaderStatus->GetMembersCentre());
    // The turn is judged by the facing of the shoulders where there is one, so a human actor whose
    // body heading differs from it is still turned correctly to the middle.
    if (std::fabs(AngleDifference(towards, FacingOf(actor))) > TURN_LIMIT) {
        command->mType = GOAL_IDLE;
        command->mIdle.mHeading = towards;
        command->mIdle.mSetHeading = true;
        return true;
    }
    if (!status->CanBeTargeted()) return false;
    command->mType = GOAL_SCRIPT;
    command->mScripted.mState = STATE_FIDGET;
    return true;
}
