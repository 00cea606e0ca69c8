// The zombie grapple's table and state machine, its end and hit, the held-zombie links and the
// emergency releases.
#include "source/common/assets/gameactors/actorstatusinfo/grapple.h"

#include <cmath>

#include "library/systemlib/common/debug.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/broadcastmanager.h"
#include "source/common/ai/handlerservices.h"
#include "source/common/ai/hitinfo.h"
#include "source/common/ai/playerzombiemeter.h"
#include "source/common/ai/thememanager/thememanager.h"
#include "source/common/ai/zombieinfo.h"
#include "source/common/assets/assetfactoryobjects/item/actoritems.h"
#include "source/common/assets/assetmanagers/zombiemanager/zombiemanager.h"
#include "source/common/assets/gameactors/actorstatusinfo/humanstatusinfo.h"
#include "source/common/assets/gameactors/actorstatusinfo/npcstatusinfo.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/scene.h"

namespace {

// Runs the struggle between an actor and the zombie that grabs it, and separately the link to a
// zombie the actor itself holds. SetGrapplingZombie stores the zombie and takes the first step,
// UpdateGrappleState moves at most one step per call, guided by the meter, the status timer and
// the counter, and EndGrapple turns the current state into its closing one, deals the hit and
// starts the cooldown. States are row numbers of this table, which supplies animation hashes and
// stages. Update runs the cooldown and two slow checks that drop links gone stale.
constexpr tGrappleTableRow GRAPPLE_TABLE[NUM_ZOMBIEGRAPPLE_SEQUENCES] = {
#define GM_GRAPPLE_ROW(state, name, actorHash, playerState, survivorState, stage, zombieHash) \
    {actorHash, playerState, survivorState, stage, zombieHash},
    GM_GRAPPLE_TABLE(GM_GRAPPLE_ROW)
#undef GM_GRAPPLE_ROW
};

// Expanded from the same row list as GRAPPLE_TABLE, so a name and its row share one index. Both
// arrays are read by state number, which means that the list has to stay in state order.
constexpr const char* GRAPPLE_STATE_NAMES[NUM_ZOMBIEGRAPPLE_SEQUENCES] = {
#define GM_GRAPPLE_NAME(state, name, actorHash, playerState, survivorState, stage, zombieHash) \
    "ZOMBIEGRAPPLE_SEQUENCE_" #name,
    GM_GRAPPLE_TABLE(GM_GRAPPLE_NAME)
#undef GM_GRAPPLE_NAME
};

constexpr int32_t GAS_PROMPT_KIND = 2;
constexpr int32_t GROUND_PROMPT_KIND = 3;

// Returns null at the first gap between actor, scene and AI manager, so callers test the result
// before use.
cAIManager* AIOf(const cGameActor* actor) {
    cScene* scene = actor != nullptr ? actor->GetGameScene() : nullptr;
    return scene != nullptr ? scene->GetAIManager() : nullptr;
}

// The zombie takes a desired state; bit 26 of its state word (keep updating) is cleared with it.
void SetZombieState(cZombieInfo& zombie, int32_t state) {
    // For a zombie that is not updating the request is dropped here, not kept for later.
    if (zombie.GetUpdating()) zombie.SetDesiredState(state, false);
}

}  // namespace

// State -1, no grapple, has no row and yields null. The lookups below turn that null into hash 0
// or stage 0.
const tGrappleTableRow* GetGrappleTableRow(int32_t state) {
    return state >= 0 && state < NUM_ZOMBIEGRAPPLE_SEQUENCES ? &GRAPPLE_TABLE[state] : nullptr;
}

// A state out of range gives an empty string, so the result can be printed without a null test.
const char* GetGrappleStateName(int32_t state) {
    return state >= 0 && state < NUM_ZOMBIEGRAPPLE_SEQUENCES ? GRAPPLE_STATE_NAMES[state] : "";
}

uint32_t GetGrappleAnimHash(int32_t state) {
    const tGrappleTableRow* row = GetGrappleTableRow(state);
    return row != nullptr ? row->mActorHash : 0u;
}

// Reads the zombie's hash of the row, where GetGrappleAnimHash reads the actor's hash of the same
// row.
uint32_t cActorStatusInfo::GetTuningForState(int32_t state) {
    const tGrappleTableRow* row = GetGrappleTableRow(state);
    return row != nullptr ? row->mZombieHash : 0u;
}

int32_t GetGrappleStage(int32_t state) {
    const tGrappleTableRow* row = GetGrappleTableRow(state);
    return row != nullptr ? row->mStage : 0;
}

// Looks from the zombie's hash back to the actor's by walking the table. If rows share a zombie
// hash, the first in table order decides; 0 means that no row matched.
uint32_t FindActorAnimForZombieAnim(uint32_t zombieHash) {
    for (const tGrappleTableRow& row : GRAPPLE_TABLE)
        if (row.mZombieHash == zombieHash) return row.mActorHash;
    return 0u;
}

// Players and other actors have separate state columns, and only the chosen one is searched, so a
// wrong flag tests against the wrong ids.
bool IsGrappleTableAnimState(int32_t animState, bool player) {
    for (const tGrappleTableRow& row : GRAPPLE_TABLE)
        if ((player ? row.mPlayerState : row.mSurvivorState) == animState) return true;
    return false;
}

// ---- The record ----

tGrappleZombieRef tGrappleZombieRef::Of(cZombieInfo* zombie) {
    // The pointer is kept together with its generation, which is what lets Get tell the stored
    // zombie from one given back to the pool since.
    const tZombieHandle handle = tZombieHandle::Of(zombie);
    tGrappleZombieRef ref;
    ref.mZombie = handle.mZombie;
    ref.mGeneration = handle.mGeneration;
    return ref;
}

// Null can mean that nothing was stored or that the stored zombie is gone. The emergency releases
// ask IsSet to tell the two apart.
cZombieInfo* tGrappleZombieRef::Get() const {
    tZombieHandle handle;
    handle.mZombie = mZombie;
    handle.mGeneration = mGeneration;
    return handle.Get();
}

// Writes the fields directly instead of going through the setters, so no extra grappler is pushed
// away and the links in a zombie's body part stay as they are. To leave a running grapple,
// ReleaseGrapple is the method that also undoes the zombie's side.
void cZombieGrapple::Reset() {
    // The hold strength keeps its construction value until a grapple starts.
    const float holdStrength = mInfo.mZombieHoldStrength;
    mInfo = tGrappleInfo{};
    mInfo.mZombieHoldStrength = holdStrength;
    mHeldZombieReleased = false;
    mHeldZombie.Clear();
    mHeldZombieLinkPending = false;
    mHeldZombieValue = HELD_ZOMBIE_VALUE;
    mHeldZombieTimer = 0.0f;
}

cGameActor* cZombieGrapple::Actor() const { return mStatus != nullptr ? mStatus->mActor : nullptr; }

// A meter set on the grapple itself goes before the scene's. The result can be null, and the state
// machine then runs without prompts.
cPlayerZombieMeter* cZombieGrapple::Meter() const {
    if (mMeter != nullptr) return mMeter;
    cGameActor* actor = Actor();
    cScene* scene = actor != nullptr ? actor->GetGameScene() : nullptr;
    return scene != nullptr ? scene->GetZombieMeter() : nullptr;
}

bool cZombieGrapple::IsPlayer() const {
    const cGameActor* actor = Actor();
    return actor != nullptr && actor->IsPlayer();
}

bool cZombieGrapple::StatusTimerRunning() const { return mStatus != nullptr && mStatus->mStatusTimer.mRunning; }

float cZombieGrapple::Now() const { return mStatus != nullptr ? mStatus->Now() : 0.0f; }

// Looks at the animation state the actor is in, not at mState. The two can disagree, and the
// emergency release uses this test to find a grapple whose animation has ended.
bool cZombieGrapple::IsInGrappleTableState() const {
    if (mStatus == nullptr) return false;
    return IsGrappleTableAnimState(mStatus->GetCurrentAnimState(), IsPlayer());
}

bool cZombieGrapple::IsInHoldState() const {
    if (mStatus == nullptr) return false;
    const int32_t state = mStatus->GetCurrentAnimState();
    for (int32_t hold : HOLD_STATES)
        if (state == hold) return true;
    return false;
}

// ---- Start and state machine ----

int32_t cZombieGrapple::ChooseOpening(const cZombieInfo& zombie) const {
    // A zombie facing against the actor's heading is in front of it, one facing the same way is
    // behind. With the actor at 0, a zombie heading of 3.0 gives a front opening and 0.5 a back
    // one. The difference has to be wrapped, since headings 3.0 and -3.0 are 6.0 apart as numbers
    // yet nearly agree.
    const cGameActor* actor = Actor();
    const float actorHeading = actor != nullptr ? actor->GetHeading() : 0.0f;
    const bool gas = zombie.IsGasZombie();
    // Strictly greater: a difference of exactly pi/2 counts as behind.
    if (std::fabs(WrapAngle(zombie.GetHeading() - actorHeading)) > PI / 2.0f) {
        // The crotch opening needs a player, an enabled kind, no gas zombie and a stopped status
        // timer. If one of these fails, the ordinary front opening is used.
        if (zombie.mKindEnabled && !gas && IsPlayer() && !StatusTimerRunning())
            return ZOMBIEGRAPPLE_SEQUENCE_CROTCH_ENGAGE;
        return gas ? ZOMBIEGRAPPLE_SEQUENCE_GAS_STANDING_FRONT_ENGAGE : ZOMBIEGRAPPLE_SEQUENCE_STANDING_FRONT_ENGAGE;
    }
    return gas ? ZOMBIEGRAPPLE_SEQUENCE_GAS_STANDING_BACK_ENGAGE : ZOMBIEGRAPPLE_SEQUENCE_STANDING_BACK_ENGAGE;
}

// Empties the list of extra zombies and asks for a stagger away from the actor for those still
// updating with a body part. ReleaseExtraGrapplers empties the same list but sends its zombies to
// idle without a push.
void cZombieGrapple::PushAwayExtraGrapplers() {
    cGameActor* actor = Actor();
    cAIManager* ai = AIOf(actor);
    for (int32_t i = 0; i < mInfo.mExtraCount && i < tGrappleInfo::MAX_EXTRA_ZOMBIES; ++i) {
        cZombieInfo* zombie = mInfo.mExtraZombies[i].Get();
        // Cleared before the checks, so a zombie that is skipped loses its slot too.
        mInfo.mExtraZombies[i].Clear();
        if (zombie == nullptr || zombie->mBodyPart == nullptr || !zombie->GetUpdating()) continue;
        COORD3 away = actor != nullptr ? zombie->GetPosition() - actor->GetPosition() : COORD3(0.0f, 0.0f, 0.0f);
        const float length = away.Length();
        // A zombie standing exactly on the actor gives no direction; +Z is used then, which also
        // avoids dividing by zero.
        away = length > 0.0f ? away * (1.0f / length) : COORD3(0.0f, 0.0f, 1.0f);
        constexpr int32_t PUSH_REACTION = 32;
        tHitInfo hit;
        hit.mContactPoint = hit.mRerodiHitDamageSourcePos = zombie->GetPosition();
        hit.mImpactDirection = away;
        hit.mVictimZombie = zombie;
        hit.mReaction = PUSH_REACTION;
        hit.mDeathReaction = PUSH_REACTION;
        if (ai != nullptr) {
            cHandlerServices& services = ai->GetHandlerServices();
            float heading = zombie->GetHeading();
            // The hit only serves to pick an animation here and is not passed to ProcessHit. The
            // heading goes in by pointer, so the selection can change it before the move request
            // uses it.
            const uint32_t animation = services.SelectZombieHitReaction(hit, hit.mReaction, &heading);
            services.SetZombieMoveRequest(zombie, animation, heading);
        }
    }
    mInfo.mExtraCount = 0;
}

// Null ends the grapple on the actor's side only: the zombie's body part keeps its grab link,
// which ReleaseGrapple would clear. A zombie starts a grapple and takes the first step at once, so
// an opening is chosen before this returns if the state was -1.
void cZombieGrapple::SetGrapplingZombie(cZombieInfo* zombie) {
    if (zombie == nullptr) {
        PushAwayExtraGrapplers();
        mInfo.mState = ZOMBIEGRAPPLE_SEQUENCE_NONE;
        mInfo.mSyncOn = false;
        mInfo.mSyncFlag = false;
    }
    // Has to be stored before the state step below, because choosing the opening reads the
    // grappling zombie.
    mInfo.mZombie = tGrappleZombieRef::Of(zombie);
    if (zombie != nullptr) {
        UpdateGrappleState();
        if (!zombie->IsFrozen()) SetZombieState(*zombie, ZOMBIESTATE_GRAPPLE);
        mInfo.mZombieHoldStrength = HOLD_STRENGTH_START;
        mInfo.mZombiePosition = zombie->GetPosition();
        // Without a body part or animation info the grab cannot be recorded on the zombie yet. The
        // flag leaves that to the emergency check, which claims the zombie once its body part
        // exists.
        mInfo.mClaimPending = zombie->mBodyPart == nullptr || zombie->GetAnimInfo() == nullptr;
    }
    mInfo.mCounter = 0;
}

// Takes one step of the state machine. For the standing groups 0 to 2, 4 to 6 and 8 to 10, state /
// 4 is the group, and the first state of each is the opening. For a player the other two
// alternate: one waits for the prompt to end, the next runs down mCounter and goes back. Actors
// that are not players stop at the second state of a group and wait there.
void cZombieGrapple::UpdateGrappleState() {
    int32_t& state = mInfo.mState;
    cPlayerZombieMeter* meter = Meter();
    const bool player = IsPlayer();
    cGameActor* actor = Actor();
    // The states excluded here are the ones that take a player to the ground. A finished meter
    // does not end the grapple in them; it is looked at again on the step after.
    if (state != ZOMBIEGRAPPLE_SEQUENCE_NONE && player && state != 12 && state != 13 && state != 14 && state != 31 &&
        state != 32) {
        // A dead player's grapple is not ended by the meter, since EndGrapple would play an escape
        // and deal its hit.
        if (meter != nullptr && meter->IsFinished() && !meter->IsActive() && mStatus != nullptr &&
            mStatus->GetHealth() > 0.0f) {
            // The finish is taken once: otherwise every later step would end the grapple again and deal
            // its hit each frame.
            meter->ClearFinished();
            EndGrapple();
            return;
        }
    }
    // Also keeps a value below -1 or beyond the table out of the switch, whose default would
    // otherwise reset it to -1.
    if (state < ZOMBIEGRAPPLE_SEQUENCE_NONE || state >= NUM_ZOMBIEGRAPPLE_SEQUENCES) return;
    const bool timer = StatusTimerRunning();
    // Read before the switch, because the theme rule at the end needs to know where this step
    // began and state has changed by then.
    const bool opening = state == 0 || state == 4 || state == 8;
    const bool prompt = meter != nullptr && meter->IsPromptActive();
    // The three standing groups move alike; index 0 front, 1 back, 2 crotch.
    auto takeDown = [&](int32_t group) {
        // The take-down is used up here; left set, it would fire again at the next state that
        // tests it.
        mInfo.mTakenDown = false;
        state = 12 + group;
    };
    switch (state) {
        case -1: {
            cZombieInfo* zombie = GetGrapplingZombie();
            if (zombie == nullptr) return;
            // Only the opening is chosen in this step. Where it leads, to a prompt or to the
            // ground, is decided by the next call.
            state = ChooseOpening(*zombie);
            mInfo.mOpeningAngle =
                WrapAngle(zombie->GetHeading() - (actor != nullptr ? actor->GetHeading() : 0.0f));
            if (meter != nullptr && player && actor != nullptr && !actor->IsRemote()) meter->Start(actor);
            break;
        }
        case 0:
        case 4:
        case 8: {
            // With state 4 the group is 1: an actor that is no player goes to 5, a player with the
            // status timer running goes to the ground state 13, and one without it goes to 6.
            const int32_t group = state / 4;
            if (!player)
                state += 1;
            else if (timer)
                state = 12 + group;
            else
                state += 2;
            break;
        }
        case 1:
        case 5:
        case 9:
            if (!player) break;
            if (mInfo.mTakenDown)
                takeDown(state / 4);
            else if (!prompt)
                state += 1;
            break;
        case 2:
        case 6:
        case 10:
            // A waiting counter delays the take-down as well, since mTakenDown is looked at only
            // once the counter has reached 0.
            if (mInfo.mCounter >= 1) {
                --mInfo.mCounter;
            } else if (mInfo.mTakenDown) {
                takeDown(state / 4);
            } else {
                // No zombie rule picks a bite here, so the meter hears of none.
                state -= 1;
            }
            break;
        case 12: state = 15; break;
        case 13: state = 18; break;
        // The crotch group shares the front group's ground states from here on, so 12 and 14 both
        // lead to 15.
        case 14: state = 15; break;
        case 15: state = 16; break;
        case 18: state = 19; break;
        case 16:
        case 19:
            if (mInfo.mCounter > 0)
                --mInfo.mCounter;
            else
                state -= 1;
            break;
        // These two hold until something outside the switch changes the state.
        case 21:
        case 22: break;
        case 23:
        case 27:
            if (!player)
                state += 1;
            else if (timer)
                state = state == 23 ? 31 : 32;
            else {
                // Skips the state in which other actors wait. The gas prompt starts here and not
                // when the grapple begins.
                state += 2;
                if (meter != nullptr) meter->StartSequence(GAS_PROMPT_KIND);
            }
            break;
        case 24:
        case 28:
            if (!player) break;
            if (mInfo.mTakenDown) {
                // Gas grapples have ground states of their own, 31 for the front and 32 for the
                // back, in place of 12 to 14.
                mInfo.mTakenDown = false;
                state = state == 24 ? 31 : 32;
            } else if (!prompt) {
                state += 1;
            }
            break;
        case 25:
        case 29:
            if (mInfo.mCounter > 0) {
                --mInfo.mCounter;
            } else if (mInfo.mTakenDown) {
                mInfo.mTakenDown = false;
                state = state == 25 ? 31 : 32;
            } else {
                state -= 1;
            }
            break;
        case 31:
        case 32:
            state = state == 31 ? 33 : 36;
            if (meter != nullptr) meter->StartSequence(GROUND_PROMPT_KIND);
            break;
        case 33:
        case 36:
            if (!prompt) state += 1;
            break;
        case 34:
        case 37:
            // Started again on each step spent in this state, before the counter is looked at, so
            // the prompt has been requested by the time 33 or 36 waits for it to end.
            if (meter != nullptr) meter->StartSequence(GROUND_PROMPT_KIND);
            if (mInfo.mCounter > 0)
                --mInfo.mCounter;
            else
                state -= 1;
            break;
        // The closing states that EndGrapple sets, such as 3, 17 or 38, have no case of their own,
        // so the next step after an end brings the state back to -1.
        default: state = ZOMBIEGRAPPLE_SEQUENCE_NONE; break;
    }
    // While a theme is active a local player is never taken to the ground from an opening.
    if (opening && player && actor != nullptr && !actor->IsRemote() && state >= 12 && state <= 14) {
        cAIManager* ai = AIOf(actor);
        cThemeManager* themes = ai != nullptr ? ai->GetThemeManager() : nullptr;
        // Sends the ground state back to the third state of the same standing group: 12 becomes 2,
        // 13 becomes 6 and 14 becomes 10.
        if (themes != nullptr && themes->AnyThemeActive()) state = 2 + 4 * (state - 12);
    }
}

// ---- End ----

void cZombieGrapple::EndGrapple() {
    // Maps the current state to the closing state of its group, for example 5 to 7 and 19 to 20. A
    // state outside the listed groups stays as it is, but the hit and the cooldown still follow.
    // The zombie stays linked, since DealEndHit needs it and the closing animation still has to
    // play.
    int32_t& state = mInfo.mState;
    cGameActor* actor = Actor();
    cPlayerZombieMeter* meter = Meter();
    const bool quick = meter != nullptr && meter->IsQuickEscape();
    cAIManager* ai = AIOf(actor);
    auto hasSkill = [&](int32_t skill) {
        if (actor == nullptr) return false;
        // A skill check installed on the grapple replaces the AI's answer altogether; with
        // neither, the skill counts as missing.
        if (mSkillCheck != nullptr) return mSkillCheck(actor->GetPlayerIndex(), skill);
        return ai != nullptr && ai->GetHandlerServices().HasSkill(actor->GetPlayerIndex(), skill);
    };
    bool counterKill = false;
    if (state >= 0 && state <= 2) {
        // The counter needs a quick escape, a player and the skill for this side. It exists for
        // the standing front and back groups only; the other branches leave counterKill false.
        counterKill = quick && IsPlayer() && hasSkill(FRONT_COUNTER_SKILL);
        state = counterKill ? ZOMBIEGRAPPLE_SEQUENCE_STANDING_FRONT_PUSHOFF_DDT : 3;
    } else if (state >= 4 && state <= 6) {
        counterKill = quick && IsPlayer() && hasSkill(BACK_COUNTER_SKILL);
        state = counterKill ? ZOMBIEGRAPPLE_SEQUENCE_STANDING_BACK_PUSHOFF_DDT : 7;
    } else if ((state >= 8 && state <= 10) || state == 14) {
        state = 11;
    } else if (state == 12 || state == 15 || state == 16) {
        state = 17;
    } else if (state == 13 || state == 18 || state == 19) {
        state = 20;
    } else if (state >= 23 && state <= 25) {
        state = 26;
    } else if (state >= 27 && state <= 29) {
        state = 30;
    } else if (state == 31 || state == 33 || state == 34) {
        state = 35;
    } else if (state == 32 || state == 36 || state == 37) {
        state = 38;
    }
    // These are the closing states on the ground. The timer has to stop with them, because a
    // running status timer sends a player's next opening straight to the ground again and rules
    // out the crotch opening.
    if ((state == 17 || state == 20 || state == 35 || state == 38) && mStatus != nullptr) {
        tStatusTimer& timer = mStatus->mStatusTimer;
        timer.mRunning = false;
        timer.mMode = tStatusTimer::MODE_STOPPED;
        timer.mRequestTime = -999.0f;
    }
    DealEndHit(counterKill);
    // From here CanBeGrappled refuses until Update has counted this down to 0.
    mInfo.mCooldown = COOLDOWN_SECONDS;
}

// The hit has the actor as attacker and the zombie as victim, while its direction runs from the
// zombie to the actor. Nothing happens without an actor, or when there is neither an AI manager
// nor a hit sink.
void cZombieGrapple::DealEndHit(bool counterKill) {
    cGameActor* actor = Actor();
    cZombieInfo* zombie = GetGrapplingZombie();
    cAIManager* ai = AIOf(actor);
    if (actor == nullptr || (ai == nullptr && mHitSink == nullptr)) return;
    const COORD3 from = zombie != nullptr ? zombie->GetPosition() : actor->GetPosition();
    COORD3 direction = actor->GetPosition() - from;
    const float length = direction.Length();
    // Without a zombie both points are the actor's position, so the length is 0 and +Z is used.
    direction = length > 0.0f ? direction * (1.0f / length) : COORD3(0.0f, 0.0f, 1.0f);
    tHitInfo hit(nullptr, actor, zombie, nullptr, END_HIT_TYPE, 0.0f);
    hit.mContactPoint = hit.mRerodiHitDamageSourcePos = from;
    hit.mImpactDirection = direction;
    hit.mHitMagnitude = counterKill ? COUNTER_KILL_STRENGTH : END_HIT_STRENGTH;
    hit.mReaction = END_HIT_REACTION;
    hit.mDeathReaction = END_HIT_REACTION;
    // A sink takes the hit in place of the AI, so the hit is handled by one of them and not by
    // both.
    if (mHitSink != nullptr)
        mHitSink(hit);
    else
        ai->ProcessHit(hit);
}

// Runs the refusals first, then the states that permit a grab, and refuses whatever is left. The
// order matters because the sets overlap: 249 is in both SET_156 and SET_21, and the earlier
// refusal wins. A new state is therefore ungrabbable until it is added to one of the permitting
// tests.
bool cZombieGrapple::CanBeGrappled(bool quick) const {
    // The quick form looks at the cooldown alone and ignores the animation state and a missing
    // status.
    if (quick) return !(mInfo.mCooldown > 0.0f);
    if (mInfo.mCooldown > 0.0f || mStatus == nullptr) return false;
    const cHumanStatusInfo& status = *mStatus;
    const int32_t state = status.GetCurrentAnimState();
    if (status.HasActiveAnimEvent0xdb77fe17Ext()) return false;
    if (status.IsInAnimStateSet22() && IsHoldingUpdatingZombie()) return false;
    if (state >= 376 && state <= 382) return false;
    if (status.IsInAnimStateSet156()) return false;
    const cGameActor* actor = Actor();
    const cNPCItem* definition = actor != nullptr ? actor->GetCharacterDefinition() : nullptr;
    // For this one character the listed movement states refuse a grab, although several of the
    // same sets permit it further down for others.
    if (definition != nullptr && HashName(definition->GetName()) == HashName("cast_zaverud") &&
        (status.IsInAnimStateSet298() || status.IsInAnimStateSet302() || status.IsExtraControllerInState857() ||
         status.IsInAnimStateSet650()))
        return false;
    constexpr uint32_t EVENT_NO_GRAPPLE = 0xc02d7259u;
    if (actor != nullptr && actor->HasActiveAnimEvent(EVENT_NO_GRAPPLE)) return false;
    if (status.IsInAnimStateSet37() || status.IsInAnimStateSet298() || status.IsInAnimStateSet302() ||
        status.IsInAnimStateSet754() || status.IsInAnimStateSet651() || status.IsInAnimStateSet21() ||
        status.IsInAnimStateSet23() || status.IsInAnimState870())
        return true;
    // Single states that permit a grab without belonging to one of the sets tested above as a
    // whole.
    static constexpr int32_t GRAPPLE_STATES[] = {22,  27,  60,  136, 159, 160, 168, 301, 306, 307, 308, 316, 317, 318,
                                                 386, 387, 451, 602, 615, 629, 630, 639, 640, 642, 726, 736, 808, 809};
    for (int32_t allowed : GRAPPLE_STATES)
        if (state == allowed) return true;
    return false;
}

// Returns 1 once the grouping has been requested and 0 without an AI manager or zombie; the 1 does
// not report whether the grouping succeeded.
int32_t cZombieGrapple::GroupWithZombie(cZombieInfo* zombie) {
    cGameActor* actor = Actor();
    cAIManager* ai = AIOf(actor);
    if (ai == nullptr || zombie == nullptr) return 0;
    constexpr float GROUP_SEPARATION = -1.0f;
    ai->GetHandlerServices().GroupActorWithZombie(actor, zombie, GROUP_SEPARATION);
    return 1;
}

// Acts only when sync goes from off to on with enable set; repeated calls with on true do nothing
// more. The new value is stored whether or not enable was set, so on with enable false uses up the
// change, and sync has to go off before it can act again.
int32_t cZombieGrapple::SetZombieSync(bool on, bool enable) {
    int32_t result = 0;
    cZombieInfo* zombie = GetGrapplingZombie();
    cGameActor* actor = Actor();
    if (on && zombie != nullptr && on != mInfo.mSyncOn && enable) {
        if (actor != nullptr && !actor->IsRemote()) {
            // The step comes before the animation is played, so that the hash belongs to the state
            // just entered and not to the one before.
            UpdateGrappleState();
            zombie->PlayAnimation(ZOMBIE_SYNC_STATE, GetGrappleAnimHash());
        }
        result = GroupWithZombie(zombie);
    }
    mInfo.mSyncOn = on;
    return result;
}

// Lets the extra zombies go back to idle; frozen ones keep their state but still lose their slot.
void cZombieGrapple::ReleaseExtraGrapplers() {
    for (int32_t i = 0; i < mInfo.mExtraCount && i < tGrappleInfo::MAX_EXTRA_ZOMBIES; ++i) {
        if (cZombieInfo* zombie = mInfo.mExtraZombies[i].Get(); zombie != nullptr && !zombie->IsFrozen())
            SetZombieState(*zombie, ZOMBIESTATE_IDLE);
        mInfo.mExtraZombies[i].Clear();
    }
    mInfo.mExtraCount = 0;
}

// ---- Per frame and the emergency releases ----

void cZombieGrapple::Update(float elapsed) {
    if (mInfo.mCooldown > 0.0f) {
        mInfo.mCooldown -= elapsed;
        if (mInfo.mCooldown <= 0.0f) {
            // Set to exactly 0 so that this block is skipped on later frames. The stored zombie
            // position lasts as long as the cooldown does.
            mInfo.mCooldown = 0.0f;
            mInfo.mZombiePosition = COORD3(0.0f, 0.0f, 0.0f);
        }
    }
    UpdateGrappleEmergencyRelease(elapsed);
    UpdatePartnerSyncEmergencyRelease(elapsed);
    // Idle zombies near the grabbed actor join in; the machine that drives the actor asks them.
    cGameActor* actor = Actor();
    // The scene is looked up only for a local actor with a live grappling zombie; otherwise it
    // stays null and no one is recruited.
    cScene* scene = actor != nullptr && !actor->IsRemote() && GetGrapplingZombie() != nullptr ? actor->GetGameScene() : nullptr;
    if (cZombieManager* zombies = scene != nullptr ? scene->GetZombieManager() : nullptr)
        zombies->RecruitSecondaryGrapplers(*actor);
}

// Drops the grapple without a closing animation, hit or cooldown. The main zombie's state is not
// changed here, only its grab link and flag.
void cZombieGrapple::ReleaseGrapple() {
    if (cZombieInfo* zombie = GetGrapplingZombie(); zombie != nullptr && zombie->mBodyPart != nullptr) {
        tZombieBodyPart& part = *zombie->mBodyPart;
        // Cleared only while the zombie still names this actor, so a grab it has since made on
        // someone else is left alone.
        if (part.mGrabbedActor == Actor()) {
            part.mGrabbedActor = nullptr;
            part.mGrappling = false;
        }
    }
    PushAwayExtraGrapplers();
    mInfo.mState = ZOMBIEGRAPPLE_SEQUENCE_NONE;
    mInfo.mSyncOn = false;
    mInfo.mSyncFlag = false;
    mInfo.mZombie.Clear();
    mInfo.mCounter = 0;
    // The event-14 record of the grapple goes with it, so nothing reads the freed link again.
    if (mStatus != nullptr) {
        mStatus->mGrappled = false;
        mStatus->mGrappledZombie = nullptr;
    }
}

// Lets a grapple run for EMERGENCY_SECONDS before the first look, since the animation may start
// later than the link. Afterwards the timer restarts at EMERGENCY_REPEAT_FROM, so further looks
// come after the difference between the two.
void cZombieGrapple::UpdateGrappleEmergencyRelease(float elapsed) {
    cZombieInfo* zombie = GetGrapplingZombie();
    if (zombie == nullptr) {
        // A zombie given back to the pool leaves a stale handle: the grapple is dropped with it.
        if (mInfo.mZombie.IsSet()) ReleaseGrapple();
        mInfo.mEmergencyTimer = 0.0f;
        return;
    }
    mInfo.mEmergencyTimer += elapsed;
    if (!(mInfo.mEmergencyTimer > EMERGENCY_SECONDS)) return;
    mInfo.mEmergencyTimer = EMERGENCY_REPEAT_FROM;
    if (!IsInGrappleTableState()) {
        dbLog("*** Zombie grapple emergency release mechanism kicked in ***\n");
        ReleaseGrapple();
        return;
    }
    if (zombie->mBodyPart == nullptr || zombie->GetAnimInfo() == nullptr) mInfo.mClaimPending = true;
    // A body part that names no actor is either not claimed yet or has been let go. The pending
    // flag decides: claim it now, or release the grapple.
    if (tZombieBodyPart* part = zombie->mBodyPart; part != nullptr && part->mGrabbedActor == nullptr) {
        if (mInfo.mClaimPending) {
            mInfo.mClaimPending = false;
            part->mGrabbedActor = Actor();
            if (!zombie->IsFrozen()) SetZombieState(*zombie, ZOMBIESTATE_GRAPPLE);
            GroupWithZombie(zombie);
        } else {
            ReleaseGrapple();
        }
    }
    mInfo.mLastGrappleCheckTime = Now();
}

// The same pattern for the zombie the actor holds, with its own timer. The link survives if any of
// three signs says the hold is real: the actor's state, the zombie's kind or the zombie's state.
void cZombieGrapple::UpdatePartnerSyncEmergencyRelease(float elapsed) {
    cZombieInfo* zombie = GetHeldZombie();
    if (zombie == nullptr) {
        if (mHeldZombie.IsSet()) ClearHeldZombieFields();
        mHeldZombieTimer = 0.0f;
        return;
    }
    mHeldZombieTimer += elapsed;
    if (!(mHeldZombieTimer > EMERGENCY_SECONDS)) return;
    mHeldZombieTimer = EMERGENCY_REPEAT_FROM;
    constexpr int32_t HELD_ZOMBIE_CLASS = 25;
    const bool holding = IsInHoldState() || zombie->mKind == HELD_ZOMBIE_CLASS ||
                         zombie->GetState() == ZOMBIESTATE_HELDBYACTOR;
    if (!holding) {
        dbLog("*** Partner-synced animation emergency release mechanism kicked in ***\n");
        // The zombie's link back is cleared only if it names this actor; the call below then drops
        // the actor's side.
        if (zombie->mBodyPart != nullptr && zombie->mBodyPart->mGrapplingActor == Actor())
            zombie->mBodyPart->mGrapplingActor = nullptr;
        mHeldZombieReleased = false;
        SetGrappledZombie(nullptr);
        return;
    }
    // The back link can only be written once a body part exists, so it is noted as pending and
    // made up for at a later look.
    if (zombie->mBodyPart == nullptr) {
        mHeldZombieLinkPending = true;
    } else if (mHeldZombieLinkPending) {
        mHeldZombieLinkPending = false;
        zombie->mBodyPart->mGrapplingActor = Actor();
        if (IsInHoldState() && !zombie->IsFrozen() && zombie->GetUpdating())
            zombie->SetDesiredState(ZOMBIESTATE_HELDBYACTOR, true);
    }
}

// ---- The held zombie ----

void cZombieGrapple::LetGoOfHeldProp() {
    if (mStatus == nullptr || !IsInHoldState()) return;
    cDynamicProp* prop = mStatus->mHoldSlots[cActorStatusInfo::HOLD_RIGHT_HAND].Get();
    if (prop == nullptr) prop = mStatus->mHoldSlots[cActorStatusInfo::HOLD_LEFT_HAND].Get();
    // The prop's own hold operation (props, 7) is told false here once props have one; the actor keeps
    // holding the prop either way.
    (void)prop;
}

void cZombieGrapple::SetGrappledZombie(cZombieInfo* zombie) {
    // Three cases: null clears the flag, a zombie without a body part sets it, and a zombie with
    // one leaves it as it was.
    if (zombie == nullptr || zombie->mBodyPart == nullptr) mHeldZombieLinkPending = zombie != nullptr;
    mHeldZombie = tGrappleZombieRef::Of(zombie);
    if (zombie == nullptr) LetGoOfHeldProp();
}

// Stricter than having a held zombie: the zombie also has to be updating, have animation info and
// not be marked as released.
bool cZombieGrapple::IsHoldingUpdatingZombie() const {
    const cZombieInfo* zombie = GetHeldZombie();
    return !mHeldZombieReleased && zombie != nullptr && zombie->GetUpdating() && zombie->GetAnimInfo() != nullptr;
}

cZombieInfo* cZombieGrapple::GetHeldZombieIfHolding() const { return IsInHoldState() ? GetHeldZombie() : nullptr; }

void cZombieGrapple::ClearHeldZombieFields() {
    mHeldZombieReleased = false;
    mHeldZombie.Clear();
    mHeldZombieLinkPending = false;
}

// Outside the hold states this returns at once and keeps the link, unlike
// ForceClearAnimSyncPartner, which works in any state.
void cZombieGrapple::ReleaseGrappledZombie() {
    if (!IsInHoldState()) return;
    cZombieInfo* zombie = GetHeldZombie();
    if (zombie != nullptr && zombie->GetUpdating()) {
        cAIManager* ai = AIOf(Actor());
        cGameActor* holder = ai != nullptr ? ai->GetHandlerServices().GetZombieHoldingActor(zombie) : nullptr;
        if (holder != nullptr) {
            // When the AI knows a holder, the release goes through its services; only otherwise
            // are the squirm state and the back link set by hand.
            ai->GetHandlerServices().ReleaseZombieFromActor(zombie, holder);
        } else {
            if (!zombie->IsFrozen()) SetZombieState(*zombie, ZOMBIESTATE_SQUIRM);
            if (zombie->mBodyPart != nullptr) zombie->mBodyPart->mGrapplingActor = nullptr;
        }
    }
    ClearHeldZombieFields();
    LetGoOfHeldProp();
}

// Ends the hold by killing the zombie. The fields are cleared last, after the zombie has been
// dealt with, and even if it was no longer updating.
void cZombieGrapple::ForceClearAnimSyncPartner() {
    cZombieInfo* zombie = GetHeldZombie();
    if (zombie != nullptr && zombie->GetUpdating()) {
        if (zombie->mBodyPart != nullptr) zombie->mBodyPart->mGrapplingActor = nullptr;
        zombie->SetHealth(0.0f);
        // Health and flag mark the zombie dead even when it is frozen and so does not get the dead
        // state below.
        zombie->mFlags |= ZOMBIE_DEAD_FLAG;
        if (!zombie->IsFrozen()) SetZombieState(*zombie, ZOMBIESTATE_DEAD);
        if (cAIManager* ai = AIOf(Actor())) {
            if (cBroadcastManager* broadcasts = ai->GetBroadcastManager()) {
                // Announces the fade-out through the broadcast manager; without one the zombie is
                // dead but no fade event goes out.
                cZombieStartFadeOutBroadcastEvent fade(zombie);
                broadcasts->Broadcast(fade, __FILE__, __LINE__);
            }
        }
    }
    ClearHeldZombieFields();
    LetGoOfHeldProp();
    dbLog("((((((((((((((((((((((((((((((( ForceClearAnimSyncPartner()\n");
}

// A set flag bit or a dying body part makes the answer true whatever the struggle value is. The
// struggle test counts only while gGrappleStruggleBites is on and needs a value strictly above
// BITE_STRUGGLE.
bool cNPCStatusInfo::ShouldZombieBite() const {
    const cZombieInfo* zombie = mGrapple.GetGrapplingZombie();
    if (zombie == nullptr) return false;
    const tZombieUpdateInfo* update = zombie->GetUpdateInfo();
    if ((update != nullptr && (update->mFlagByte1 & 1u) != 0) || (zombie->mBodyPart != nullptr && zombie->mBodyPart->mDying))
        return true;
    return gGrappleStruggleBites && mGrapple.mInfo.mStruggle > BITE_STRUGGLE;
}
