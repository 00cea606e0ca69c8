// The gyroscope microgame.
#include "source/common/ai/economyai/mggyroscope.h"

#include <algorithm>
#include <cmath>

#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/hash.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/economyai/economyai.h"
#include "source/common/ai/economyai/microgamehandlerservices.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/microgame.h"
#include "source/common/ai/environmentmanager/rollable.h"
#include "source/common/assets/assetfactoryobjects/item/gameobjectitems.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/core/scene.h"

namespace {

// Gives null when the scene, its AI manager or the environment manager is absent, so callers test
// only the one returned pointer.
cEnvironmentManager* EnvironmentOf(cScene* scene) {
    cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    return ai != nullptr ? ai->GetEnvironmentManager() : nullptr;
}

// A null prop and a prop without an extension both end as a null result, so a handle's Get() can
// be passed in unchecked.
cRollable* RollableOf(cDynamicProp* prop) {
    cDynamicPropExtension* extension = prop != nullptr ? prop->GetExtension() : nullptr;
    return extension != nullptr ? extension->AsRollable() : nullptr;
}

void PlaySound(const char* name) { GetMicroGameHandlerServices().PostAudioEvent(name, nullptr, 0); }

}  // namespace

// Takes the first threshold above the count. At level 1, with thresholds 4, 10 and 16, a count of
// 3 gives index 0, 4 gives 1 and 10 gives 2. At level 0 the last two thresholds are equal, so
// index 2 never comes out there.
int32_t cGyroscopeHandler::SpeedIndexOf(int32_t level, int32_t count, int32_t current) {
    const int32_t* counts = COUNTS[std::clamp(level, 0, TOP_LEVEL)];
    for (int32_t index = 0; index < 3; ++index)
        if (count < counts[index]) return index;
    // Reached only when the count is at or past the winning count. AdvanceDirection ends the ride
    // at that count before it would choose another direction.
    return current;
}

// The third threshold doubles as the winning count: 12, 16, 20 and 20 for levels 0 to 3.
int32_t cGyroscopeHandler::TargetOf(int32_t level) { return COUNTS[std::clamp(level, 0, TOP_LEVEL)][2]; }

// Each axis is tested alone, so a diagonal sets two entries: x = 0.5 and y = 0.5 push both up and
// right. Exactly 0.4 is not yet a push, and opposite directions can't both be set.
void cGyroscopeHandler::GetPushedDirections(float x, float y, bool pushed[NUM_DIRECTIONS]) {
    pushed[0] = y > PUSH_THRESHOLD;
    pushed[1] = x > PUSH_THRESHOLD;
    pushed[2] = x < -PUSH_THRESHOLD;
    pushed[3] = y < -PUSH_THRESHOLD;
}

// The order makes diagonals one-sided. With up (0) and right (1) both pushed, right is accepted
// when it is shown, but up is not. The range test comes first because the direction indexes the
// array.
bool cGyroscopeHandler::IsCorrectInput(int32_t direction, const bool pushed[NUM_DIRECTIONS]) {
    if (direction < 0 || direction >= NUM_DIRECTIONS || !pushed[direction]) return false;
    for (int32_t later = direction + 1; later < NUM_DIRECTIONS; ++later)
        if (pushed[later]) return false;
    return true;
}

// An award of 100 pays 100, 500 and 1000 for 0, 1 and 2 earlier wins. The range test also keeps a
// negative win count from indexing the multipliers.
int32_t cGyroscopeHandler::PrizeOf(int32_t award, int32_t wins) {
    return wins >= 0 && wins < 3 ? award * PRIZE_MULTIPLIERS[wins] : 0;
}

// The target is the shown direction, not mDirection: EndRide clears the first to NO_DIRECTION
// while the second keeps the last direction played.
void cGyroscopeHandler::GetRideCommand(tGyroscopeCommand& command) const {
    command.mPhase = mStep;
    command.mSource = mPreviousDirection;
    command.mTarget = mShownDirection;
    command.mSpeed = mSpin;
}

// Leaves the countdown, the window, the count and mDirection alone, so Update can call it again at
// the entry without losing the direction already chosen.
void cGyroscopeHandler::ResetRideParameters() {
    mRideState = RIDE_RIDING;
    mPreviousDirection = NO_DIRECTION;
    mShownDirection = NO_DIRECTION;
    mSpin = 0.0f;
    mStep = 0;
}

void cGyroscopeHandler::Start(cEconomyAI& economy, cDynamicProp* prop, cGameActor* actor) {
    cMicroGameHandler::Start(economy, prop, actor);
    mCountdown = COUNTDOWN_SECONDS;
    mSpin = 0.0f;
    // Found once by name and kept as handles: either may go away during the ride.
    cEnvironmentManager* environment = EnvironmentOf(GetScene());
    mBall = tPropHandle::Of(environment != nullptr ? environment->FindPropByName(HashName(BALL)) : nullptr);
    mCage = tPropHandle::Of(environment != nullptr ? environment->FindPropByName(HashName(CAGE)) : nullptr);
    mEntered = false;
    mWon = false;
    mDecided = false;
    // A kept value from a save or a peer is clamped before it indexes the counts.
    mLevel = std::clamp(economy.GetMicroGameValue(cEconomyAI::KIND_GYROSCOPE), 0, TOP_LEVEL);
    const cMicroGameItem* item = cEconomyAI::GetMicroGameItem(prop);
    const cMicroGame* booth = cEconomyAI::GetMicroGame(prop);
    // The prize is fixed here from the wins before this ride. The win that EndRide adds to the
    // prop changes only the prize of a later ride.
    mPrize = PrizeOf(item != nullptr ? item->mPPAward : 0, booth != nullptr ? booth->GetWinCount() : 0);
    mCount = 0;
    mSpeedIndex = 0;
    // ChooseDirection copies this into the previous direction, so it is cleared first to keep the
    // last ride's direction out.
    mDirection = 0;
    ResetRideParameters();
    // Overrides the riding state just set by the reset: the ride counts as riding only once Update
    // has put the rider in the ball.
    mRideState = 0;
    // Must follow the reset, which would clear the directions chosen here. The window is filled
    // now but does not run down until the entry and the countdown are over, because Update returns
    // before reaching it.
    ChooseDirection(prop);
    PlaySound("GyroscopeStart");
    SetPropState(prop, cMicroGame::STATE_ENTERING);
    if (prop != nullptr) GetMicroGameHandlerServices().PlayPropAnimation(*prop, CAGE_ANIMATION_KEY, true);
    dbLog("[Gyroscope] Level %d: %d directions, a prize of %d\n", mLevel, TargetOf(mLevel), mPrize);
}

// Needs mCount and mLevel to be up to date, since they select the window. The same direction may
// come up twice in a row.
void cGyroscopeHandler::ChooseDirection(cDynamicProp* prop) {
    mStep = 0;
    mPreviousDirection = mDirection;
    mDirection = static_cast<int32_t>(GetMicroGameHandlerServices().Rand() % NUM_DIRECTIONS);
    mShownDirection = mDirection;
    // The window follows the count reached so far: at level 0 the 11th and 12th directions already
    // have the shorter window.
    mSpeedIndex = SpeedIndexOf(mLevel, mCount, mSpeedIndex);
    mWindow = WINDOW_SECONDS[mSpeedIndex];
    SendHud(prop, "ShowButtonSpeed", mSpeedIndex);
}

// Runs in three stages: the entry, the countdown, then the windows. The first two return early, so
// a frame never spends its time on two stages.
void cGyroscopeHandler::Update(cEconomyAI&, cDynamicProp* prop, float dt) {
    cGameActor* actor = mActor.Get();
    if (actor == nullptr) return;
    cMicroGameHandlerServices& services = GetMicroGameHandlerServices();
    if (!mEntered) {
        // The rider climbs in once the ball is there and the hands are free.
        cDynamicProp* ball = mBall.Get();
        // While this waits, the countdown stands still, so the rider gets all of it after climbing
        // in.
        if (ball == nullptr || actor->GetStatusInfo().GetHeldObject() != nullptr) return;
        actor->SetPosition(COORD3(ENTRY_X, ENTRY_Y, ENTRY_Z));
        actor->SyncPhysicsToTransform();
        actor->SetHeading(PI);
        ResetRideParameters();
        cRollable* rollable = RollableOf(ball);
        // The call toggles, and Finish uses the same one to let the rider out. Without the test, a
        // rider already inside would be put out again.
        if (rollable != nullptr && rollable->GetActorInsideUs() != actor) rollable->ToggleActor(actor);
        mEntered = true;
        dbLog("[Gyroscope] The rider is in the ball\n");
        return;
    }
    if (mCountdown > 0.0f) {
        mCountdown -= dt;
        if (mCountdown <= 0.0f) {
            mCountdown = 0.0f;
            SetPropState(prop, cMicroGame::STATE_PLAYING);
            SendHud(prop, "EndOfCountingDown", 0);
            SendHud(prop, "ShowButton", mDirection);
        } else {
            // Rounds to the nearest second: 2.6 s left shows 3 and 2.4 s shows 2.
            SendHud(prop, "UpdateCountdown", static_cast<int32_t>(mCountdown + 0.5f));
        }
        return;
    }
    // Only the rider's machine reads the pad, so only it judges: another machine's ride waits for its
    // judgements (OnEvent) and never decides a window by itself.
    const bool remote = actor->IsRemote();
    // Read before the time is taken off, so the frame in which the window runs out still counts as
    // running and reaches the judgement below.
    const bool running = mWindow > 0.0f;
    if (running) {
        mWindow -= dt;
        // At speed index 0 the window is 1.0667 s and the check covers the last 0.2333 s, so the
        // rider has about 0.83 s to react. From then on the direction must be held in every frame:
        // one wrong frame loses. The closing frame is checked too, so even a long frame that skips
        // the span is judged once.
        if (!remote && mWindow < CHECK_SECONDS[mSpeedIndex]) {
            bool pushed[NUM_DIRECTIONS] = {};
            GetPushedDirections(services.GetAnalog(*actor, STICK_X_COMMAND),
                                services.GetAnalog(*actor, STICK_Y_COMMAND), pushed);
            if (!IsCorrectInput(mDirection, pushed)) {
                SendRideJudgement(cEconomyAI::KIND_GYROSCOPE, JUDGED_LOST);
                services.PostAudioEvent("GyroscopeWrongButton", "ButtonPressed", mDirection);
                EndRide(prop, false);
                return;
            }
        }
    }
    if (running) {
        // The spin and the step change per update, not by dt: from rest, the spin needs 75 updates
        // to reach its top of 1.5. With no window open it falls at the same rate.
        mSpin = std::min(mSpin + SPIN_STEP, MAX_SPIN);
        mStep = std::min(mStep + 1, MAX_STEP);
    } else {
        mSpin = std::max(mSpin - SPIN_STEP, 0.0f);
    }
    // Past this point the window closed in this very frame on the rider's machine, and each
    // checked frame had the right input.
    if (!running || mWindow > 0.0f || remote) return;
    SendRideJudgement(cEconomyAI::KIND_GYROSCOPE, JUDGED_RIGHT);
    AdvanceDirection(prop);
}

// Called by Update on the rider's machine and by OnEvent on the others, so the count and the win
// follow the same path on both.
void cGyroscopeHandler::AdvanceDirection(cDynamicProp* prop) {
    mWindow = 0.0f;
    ++mCount;
    GetMicroGameHandlerServices().PostAudioEvent("GyroscopeCorrectButton", "ButtonPressed", mDirection);
    // Tested before a new direction is chosen: at level 0 the twelfth right direction wins and no
    // thirteenth is shown.
    if (mCount >= TargetOf(mLevel)) {
        EndRide(prop, true);
        return;
    }
    ChooseDirection(prop);
    SendHud(prop, "ShowButton", mDirection);
}

// Every machine runs the sound, the state and the HUD change, but the notice, the prize, the win
// count and the level belong to the rider's machine alone.
void cGyroscopeHandler::EndRide(cDynamicProp* prop, bool won) {
    mWindow = 0.0f;
    mDecided = true;
    SendHud(prop, "HideButton", 0);
    const bool local = IsLocalActor();
    if (local) ShowNotice(won ? WIN_STRING : LOSS_STRING, 0);
    if (cGameActor* actor = mActor.Get()) actor->SetHeading(0.0f);
    mRideState = won ? RIDE_WON : RIDE_LOST;
    mStep = 0;
    mPreviousDirection = NO_DIRECTION;
    mShownDirection = NO_DIRECTION;
    if (!won) {
        PlaySound("GyroscopeLose");
        SetPropState(prop, cMicroGame::STATE_LOST);
        dbLog("[Gyroscope] Lost after %d directions\n", mCount);
        return;
    }
    mWon = true;
    PlaySound("GyroscopeWin");
    if (local) {
        if (mEconomy != nullptr && mPrize != 0) mEconomy->AwardMicroGamePrestige(mPrize);
        if (cMicroGame* booth = cEconomyAI::GetMicroGame(prop)) booth->SetWinCount(booth->GetWinCount() + 1);
        // Only the kept value rises. mLevel stays at the level just played, which Finish relies
        // on: a win at level 2 unlocks level 3 but still lets the rider out.
        if (mEconomy != nullptr && mLevel < TOP_LEVEL)
            mEconomy->SetMicroGameValue(cEconomyAI::KIND_GYROSCOPE, mLevel + 1);
    }
    SetPropState(prop, cMicroGame::STATE_WON);
    dbLog("[Gyroscope] Won with %d directions: %d prestige points\n", mCount, local ? mPrize : 0);
}

// Names arrive as hashes. The animation events drive the sounds and the end of the game, while a
// judgement takes the place of the pad for a remote rider.
void cGyroscopeHandler::OnEvent(cDynamicProp* prop, uint32_t name, int32_t value) {
    if (name == HashName("CageOpen")) {
        if (cDynamicProp* ball = mBall.Get())
            GetMicroGameHandlerServices().PlayPropAnimation(*ball, BALL_OPEN_ANIMATION_KEY, true);
        PlaySound("GyroscopeOpen");
    } else if (name == HashName("CageClose")) {
        PlaySound("GyroscopeClose");
    } else if (name == HashName("EntryComplete")) {
        mRideState = RIDE_DONE;
    } else if (name == HashName("AnimEnd")) {
        Finish(prop);
    } else if (name == HashName(RIDE_JUDGED_EVENT)) {
        // Only the rider's machine's word counts, and only while the ride is undecided here.
        const cGameActor* actor = mActor.Get();
        if (actor == nullptr || !actor->IsRemote() || mDecided) return;
        if (value == JUDGED_RIGHT) {
            AdvanceDirection(prop);
        } else if (value == JUDGED_LOST) {
            GetMicroGameHandlerServices().PostAudioEvent("GyroscopeWrongButton", "ButtonPressed", mDirection);
            EndRide(prop, false);
        } else {
            dbLog("[Gyroscope] Judgement %d refused\n", value);
        }
    }
}

void cGyroscopeHandler::Finish(cDynamicProp* prop) {
    PlaySound("GyroscopeEnd");
    mSpin = 0.0f;
    cGameActor* actor = mActor.Get();
    cRollable* rollable = RollableOf(mBall.Get());
    if (rollable != nullptr && actor != nullptr) {
        // Tests the level this ride was played at, so the win that first raises the kept level to
        // 3 takes the other branch.
        if (mWon && mLevel == TOP_LEVEL) {
            // The top level's win keeps the rider in the ball, at rest and free of its cage.
            rollable->ResetPhysics();
            if (cDynamicProp* cage = mCage.Get(); cage != nullptr && cage->mTransform != nullptr)
                cage->mTransform->mFlag |= cEconomyAI::PROP_HIDDEN_BIT;
            mRideState = RIDE_DONE;
        } else {
            if (rollable->GetActorInsideUs() == actor) rollable->ToggleActor(actor);
            cEnvironmentManager* environment = EnvironmentOf(GetScene());
            const tWorldObjectEntry* exit =
                environment != nullptr ? environment->FindWorldLocator(HashName(EXIT_LOCATOR)) : nullptr;
            // Without the locator the rider still leaves the ball but stays at the present
            // position.
            if (exit != nullptr) {
                actor->SetPosition(exit->mPosition);
                actor->SyncPhysicsToTransform();
                // Turns the locator's rotation into a heading about the vertical axis: a forward
                // of (0, 0, 1) gives 0 and (1, 0, 0) gives half of pi.
                const COORD3 forward = exit->mRotation.RotateVector(COORD3(0.0f, 0.0f, 1.0f));
                actor->SetHeading(std::atan2(forward.x, forward.z));
            }
        }
    }
    // Runs even if the ball or the actor is gone, so the game is closed in each case.
    HandOverActor(prop);
    HideHud();
}
