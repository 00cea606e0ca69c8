// The dead goal: dying, lying dead, and the co-op downed time with its revival steps.
#include "source/common/assets/gameactors/goals/deadgoal.h"

#include <cstring>

#include "library/physicslib/common/physicsproxyobject.h"
#include "library/systemlib/common/hash.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/timemanager/timemanager.h"
#include "source/common/animation/animstatecontroller.h"
#include "source/common/assets/assetfactoryobjects/item/actoritems.h"
#include "source/common/assets/gameactors/goals/goalevents.h"
#include "source/common/assets/gameactors/goals/goalsteps.h"
#include "source/common/assets/gameactors/humanactor.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/config.h"
#include "source/common/online/onlinesession.h"

using namespace goalsteps;

namespace {

// Takes an actor from the moment of death to lying dead, with a timed downed phase in between when
// a network game is connected. Enter reports the death, drops what is carried and picks the phase;
// Update then drives the animation and, while downed, the countdown and its revival steps; Exit
// restores the living collision filter and clears the downed status. mPhase links them: only
// PHASE_DOWNED runs the countdown, and its end falls back to PHASE_DYING.
constexpr int32_t CASUAL_IDLE = 62;
constexpr int32_t DEAD = 78;
constexpr int32_t FATAL_HIT_REACTION = 149;
constexpr int32_t KNOCKED_OUT = 383;
constexpr int32_t SURVIVOR_DEAD = 663;
constexpr int32_t ZOMBIE_DEAD = 887;
constexpr int32_t PROLOGUE_DEATHS[] = {133, 134, 135};
constexpr int32_t SKELETON_ZOMBIE = 1;
constexpr uint32_t EVENT_FACE_BACK = 0xbbf5984au;
constexpr uint32_t EVENT_FACE_FRONT = 0x3aaae6ffu;
// Turns a percentage into a fraction of DOWNED_SECONDS.
constexpr float STEP_FACTOR = 0.01f;
constexpr const char* KEPT_ROPE = "ZaverudRope";
constexpr uint32_t CARRIED_DAUGHTER = HashName("cast_mirel");

// These go to goalevents::Send together with BROADCAST_FILE, a different number for each place
// that sends.
constexpr int32_t LINE_SURVIVOR_DROP = 90;
constexpr int32_t LINE_SURVIVOR_KILLED = 95;
constexpr int32_t LINE_DAUGHTER_KILLED = 124;
constexpr int32_t LINE_DROP_CARRIED = 129;
constexpr int32_t LINE_DOWNED_KILLED = 160;
constexpr int32_t LINE_LYING_KILLED = 265;
constexpr int32_t LINE_REVIVAL_STEP_NEAR = 319;
constexpr int32_t LINE_REVIVAL_STEP = 333;

bool NetworkGameConnected() { return GetConnectedMesh() != nullptr; }

void Send(const cHumanActor& actor, cBroadcastEvent& event, int32_t line) {
    goalevents::Send(actor, event, cDeadGoal::BROADCAST_FILE, line);
}

// The source may be null; only the survivor report passes one, the local player.
void SendKilled(const cHumanActor& actor, cGameActor* source, cGameActor* killed, bool flag, int32_t line) {
    cPlayerKilledBroadcastEvent event;
    event.mActor = source;
    event.mKiller = killed;  // the actor killed, third on the wire
    event.mFlag = flag;
    Send(actor, event, line);
}

void SetProxyFilter(cHumanActor& actor, uint32_t filter) {
    if (actor.mProxy == nullptr) return;
    // The mask is written before UpdateProxyCollisionFilter, so that call already finds the new
    // value.
    actor.mProxy->RestoreMotionType();
    actor.mProxy->mMask = filter;
    actor.UpdateProxyCollisionFilter();
}

// States 133 to 135 count as deaths only while the prologue setting is on; otherwise they are
// ordinary states.
bool IsPrologueDeath(int32_t state) {
    if (gConfig.enable_prolog_experience == 0) return false;
    for (int32_t death : PROLOGUE_DEATHS)
        if (state == death) return true;
    return false;
}

// The game clock stops when a player dies outside online co-op.
void StopGameClock(const cHumanActor& actor) {
    const cScene* scene = actor.GetGameScene();
    const cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    if (cTimeManager* clock = ai != nullptr ? ai->GetTimeManager() : nullptr) clock->mStopped = true;
}

}  // namespace

void cDeadGoal::Enter() {
    if (mActor == nullptr) return;
    cHumanActor& actor = *mActor;
    mDownTime = 0.0f;
    mRevivalPercent = 0;
    mPhase = PHASE_ENTERING;
    mKilledSent = false;
    cHumanStatusInfo& status = Status(actor);

    // A survivor reports its death once, whatever brings it back into this goal.
    cNPCStatusInfo* npcStatus = actor.GetNPCStatusInfo();
    // The flag lives in the NPC's status, not in this goal, so the resets above do not clear it on
    // a second entry.
    if (actor.IsSurvivorNPC() && npcStatus != nullptr && !npcStatus->mDeathReported) {
        npcStatus->mDeathReported = true;
        const cScene* scene = actor.GetGameScene();
        cGameActor* localPlayer = scene != nullptr ? scene->GetPlayer(scene->GetLocalUserPlayer()) : nullptr;
        cDynamicProp* held = status.GetHeldObject();
        // An unnamed object is dropped as well; the null test comes first because strcmp needs a
        // real string. Only the object named by KEPT_ROPE stays in hand.
        if (held != nullptr && (held->GetName() == nullptr || std::strcmp(held->GetName(), KEPT_ROPE) != 0)) {
            cPlayerAttachToObjectDataBroadcastEvent drop;
            drop.Set(&actor, held, 4, true);
            Send(actor, drop, LINE_SURVIVOR_DROP);
        }
        SendKilled(actor, localPlayer, &actor, true, LINE_SURVIVOR_KILLED);
    }

    SetProxyFilter(actor, FILTER_BODY);

    if (cGameActor* carried = status.mCarriedActor.Get()) {
        const cNPCItem* character = carried->GetSpawnCharacter();
        // For this one character the method ends early: no drop is sent, no state is requested and
        // the clock is not stopped. The filter has already been changed above.
        if (character != nullptr && character->GetNameHash() == CARRIED_DAUGHTER) {
            mPhase = PHASE_DYING;
            SendKilled(actor, nullptr, &actor, false, LINE_DAUGHTER_KILLED);
            return;
        }
        cAttachToNPCBroadcastEvent drop;
        drop.SetKind2(&actor, carried);
        Send(actor, drop, LINE_DROP_CARRIED);
    }
    mPhase = PHASE_DYING;

    // Survivor and Rerodipath NPCs get no state here; Update requests theirs. Players pass
    // whatever their other kinds.
    if (actor.IsPlayer() || (!actor.IsSurvivorNPC() && !actor.IsRerodipathNPC())) {
        if (NetworkGameConnected()) {
            mPhase = PHASE_DOWNED;
            if (actor.GetCurrentAnimState(MAIN) == CASUAL_IDLE)
                actor.ForceAnimState(KNOCKED_OUT, MAIN);
            else
                actor.RequestAnimState(KNOCKED_OUT, MAIN);
            mDownTime = 0.0f;
            mRevivalPercent = 0;
            mNearEndSent = false;
            status.SetHealth(0.0f);
            if (!actor.IsRemote() && !mKilledSent) SendKilled(actor, nullptr, &actor, true, LINE_DOWNED_KILLED);
        } else {
            // Chooses between lying at once and playing the fatal hit first. With nobody carried,
            // outside both state sets and with a face event active, the result is 78; with no face
            // event it is 149, which Update later follows with 78.
            const bool lying = status.mCarriedActor.Get() != nullptr ||
                               (!status.IsInAnimStateSet21() && !status.IsInAnimStateSet31() &&
                                (actor.HasActiveAnimEvent(EVENT_FACE_BACK) || actor.HasActiveAnimEvent(EVENT_FACE_FRONT)));
            actor.RequestAnimState(lying ? DEAD : FATAL_HIT_REACTION, MAIN);
        }
    }
    // Online co-op keeps the story clock running for the partner.
    if (actor.IsPlayer() && !NetworkGameConnected()) StopGameClock(actor);
}

bool cDeadGoal::Update() {
    if (mActor == nullptr) return false;
    cHumanActor& actor = *mActor;
    // Tested before everything else, so an actor with this skeleton sends no event from Update and
    // never reaches the countdown.
    if (actor.mSkeletonKind == SKELETON_ZOMBIE) {
        actor.RequestAnimState(ZOMBIE_DEAD, MAIN);
        return false;
    }
    const int32_t current = actor.GetCurrentAnimState(MAIN);
    // Waits until the death state is actually playing, then sends once per entry, since Enter
    // clears mKilledSent.
    if (actor.IsPlayer() && !actor.IsRemote() && !mKilledSent && (current == DEAD || IsPrologueDeath(current))) {
        SendKilled(actor, nullptr, &actor, false, LINE_LYING_KILLED);
        mKilledSent = true;
    }
    if (actor.IsRerodipathNPC()) {
        actor.RequestAnimState(mParams.mDeathState, MAIN);
        return false;
    }
    if (actor.IsSurvivorNPC()) {
        actor.RequestAnimState(SURVIVOR_DEAD, MAIN);
        return false;
    }
    // Outside the downed phase the only step left is from the fatal hit to lying dead, 149 to 78;
    // any other current state is left alone.
    if (mPhase != PHASE_DOWNED) {
        if (current == FATAL_HIT_REACTION) actor.RequestAnimState(DEAD, MAIN);
        return false;
    }

    // Repeated each update, so an actor that has left the knocked-out state is put back into it
    // while downed.
    LieDown();
    mDownTime += FrameTime(actor);
    const bool over = mDownTime > DOWNED_SECONDS;
    const bool nearEnd = NEAR_END_SECONDS > DOWNED_SECONDS - mDownTime;
    // Losing the connection ends the downed phase just as running out of time does.
    if (NetworkGameConnected() && !over) {
        bool nearFlag = false;
        if (!mNearEndSent && nearEnd) {
            mNearEndSent = true;
            nearFlag = true;
        }
        // At 0 percent the threshold is 0, so the first update with a positive frame time already
        // sends a step. At 50 the next one waits until half of DOWNED_SECONDS has passed. One
        // update sends at most one step, even after a long frame.
        if (mDownTime > static_cast<float>(mRevivalPercent) * DOWNED_SECONDS * STEP_FACTOR) {
            mRevivalPercent += REVIVAL_STEP_PERCENT;
            if (mRevivalPercent > 100) mRevivalPercent = 100;
            if (mRevivalPercent >= 1 && mRevivalPercent <= 100) {
                cPlayerRevivalStepBroadcastEvent step;
                step.mTimePercent = mRevivalPercent;
                step.mActor = &actor;
                step.mFlag = nearFlag;
                Send(actor, step, nearFlag ? LINE_REVIVAL_STEP_NEAR : LINE_REVIVAL_STEP);
            }
        }
    } else {
        mDownTime = 0.0f;
        mRevivalPercent = 0;
        actor.RequestAnimState(DEAD, MAIN);
        // Leaving PHASE_DOWNED makes later updates stop at the phase test above, so the countdown
        // cannot restart without a new Enter.
        mPhase = PHASE_DYING;
    }
    return false;
}

void cDeadGoal::LieDown() {
    if (mActor == nullptr) return;
    cHumanActor& actor = *mActor;
    // A knocked-out state that is merely desired counts too, so a pending request is not forced
    // again on the next update.
    if (actor.GetDesiredAnimState(MAIN) == KNOCKED_OUT || actor.GetCurrentAnimState(MAIN) == KNOCKED_OUT ||
        Status(actor).IsInAnimStateSet21())
        return;
    actor.ForceAnimState(KNOCKED_OUT, MAIN);
    if (actor.mProxy != nullptr && actor.mProxy->mMask != FILTER_BODY) SetProxyFilter(actor, FILTER_BODY);
}

// Undoes the body filter set by Enter, with separate living masks for players and NPCs.
void cDeadGoal::Exit() {
    if (mActor == nullptr) return;
    cHumanActor& actor = *mActor;
    SetProxyFilter(actor, actor.IsPlayer() ? FILTER_LIVING_PLAYER : FILTER_LIVING_NPC);
    // The partner's revival (or a respawn) replaced this goal: the downed state ends here, where the
    // revival handler's path with a reviver leaves it set.
    cHumanStatusInfo& status = Status(actor);
    status.mDowned = false;
    status.mReviveCountdown = 0.0f;
}
