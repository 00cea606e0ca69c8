/*
 * Runs two stick-wiggle games on one shared base: Begin takes a live player and resets the
 * counters, each Update spends time and counts wiggles, and the ending turns the count into a
 * success or fail byte. mTimeLeft steers both games: reaching the count sets it to zero, so a win
 * and a timeout leave through the same ending and are told apart by the count. The boss grab also
 * registers itself as the player's button mini game and mirrors its time left into the battle
 * manager, which Reset has to undo.
 */
#include "source/common/ai/interface/bossminigameinterface.h"

#include "library/systemlib/common/debug.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/avmanager/avevent.h"
#include "source/common/ai/battlemanager/battlemanager.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/core/scene.h"

// ---- What both games share ----

bool cWiggleGameInterface::Begin(cGameActor* actor, int32_t wiggles, float seconds) {
    // Written as a negated comparison so that a NaN health is refused as well.
    if (actor == nullptr || !actor->IsPlayer() || !(actor->GetStatusInfo().GetHealth() > 0.0f)) return false;
    mActor = tActorHandle::Of(actor);
    // CountWiggles compares against this sample, so a known start keeps the stick position of an
    // earlier game from deciding the first wiggle.
    float* sample = actor->GetStatusInfo().mButtonMinigame.mStickSample;
    sample[0] = 1.0f;
    sample[1] = 0.0f;
    mWigglesRequired = wiggles;
    mTotalTime = mTimeLeft = seconds;
    mSuccess = mFail = false;
    mWiggles = tWiggleState();
    // Posted last because the event is built from the times and the count set above.
    PostHud(HUD_STARTED);
    return true;
}

void cWiggleGameInterface::PostHud(int32_t state) {
    // The share of time used, not left: with 0.75 of 3 seconds remaining it is 1 - 0.25 = 0.75. A
    // zero total gives 0 instead of a division by zero.
    const float used = mTotalTime > 0.0f ? 1.0f - mTimeLeft / mTotalTime : 0.0f;
    PostAV(tAVGrappleHudEvent(tGrappleHudEvent::Set(state, 4, 5, 5, 1, 0, GetWigglesLeft(), used)));
}

void cWiggleGameInterface::ClearGame() {
    mActor.Clear();
    mTimeLeft = mTotalTime = 0.0f;
    mWigglesRequired = 0;
    mWiggles = tWiggleState();
    mSuccess = mFail = false;
}

// ---- The boss grab ----

void cBossMinigameInterface::Start(cGameActor* player, int32_t wiggles, float time) {
    // Begin makes the same test, but it has to come before Reset: a refused player then leaves a
    // running grab untouched, and Begin's result needs no check below.
    if (player == nullptr || !player->IsPlayer() || !(player->GetStatusInfo().GetHealth() > 0.0f)) return;
    Reset();
    Begin(player, wiggles, time);
    mRunning = true;
    // The index is kept apart from the actor handle so that Reset and the destructor can free the
    // player's slot even after the actor has despawned.
    mReadsOf = player->GetPlayerIndex();
    PutInButtonMiniGame(*player, this);
}

// mRunning stays false after Reset, so Update does nothing in this state and IsRunning answers
// false.
void cBossMinigameInterface::ResetUnlimited() {
    Reset();
    mWigglesRequired = -1;
    mTimeLeft = NO_TIME_LIMIT;
}

int32_t cBossMinigameInterface::Reset() {
    if (mReadsOf >= 0) TakeOutButtonMiniGame(mReadsOf, this);
    mReadsOf = -1;
    // An idle object leaves the battle manager's time alone.
    if (mRunning) WriteBattleTimeLeft(0.0f);
    mRunning = false;
    ClearGame();
    return 0;
}

void cBossMinigameInterface::Update(float dt) {
    cInterface::Update(dt);
    if (IsPaused() || !mRunning) return;
    cGameActor* actor = mActor.Get();
    if (actor == nullptr) {
        // A despawned player ends the grab as a missed count would.
        End();
        return;
    }
    const bool running = mTimeLeft > 0.0f || mWigglesRequired < 0;
    if (!running) return;
    if (mWigglesRequired > 0) {
        mTimeLeft -= dt;
        // Goes out before this frame's wiggle is counted, so the HUD sees a new wiggle one update
        // later.
        PostHud(HUD_RUNNING);
        CountWiggles(*actor, mWiggles);
        if (mWiggles.mCounted >= mWigglesRequired) mTimeLeft = 0.0f;
    } else if (mWigglesRequired == 0) {
        // Nothing to wiggle: the grab is won at once rather than waiting on a clock nothing runs.
        mTimeLeft = 0.0f;
    }
    WriteBattleTimeLeft(mTimeLeft > 0.0f ? mTimeLeft : 0.0f);
    // A negative count never ends here. Its clock is not run down either, so it waits for End or
    // Reset from outside.
    if (!(mTimeLeft > 0.0f) && mWigglesRequired >= 0) End();
}

void cBossMinigameInterface::End() {
    // Only the first end decides; another one (the grab's end from outside) keeps the bytes.
    if (mRunning) {
        // Decided before the counters are zeroed below, since 0 >= 0 would turn every ending into
        // a success. Ended from outside with 7 of 10 wiggles counted, the grab fails. The object
        // stays registered until Reset, so the player logic can still read the bytes.
        mSuccess = mWiggles.mCounted >= mWigglesRequired;
        mFail = !mSuccess;
    }
    mRunning = false;
    mWigglesRequired = 0;
    mWiggles.mCounted = 0;
    mTimeLeft = 0.0f;
    WriteBattleTimeLeft(0.0f);
    PostHud(HUD_ENDED);
}

void cBossMinigameInterface::WriteBattleTimeLeft(float seconds) {
    cAIManager* ai = mScene != nullptr ? mScene->GetAIManager() : nullptr;
    if (cBattleManager* battles = ai != nullptr ? ai->GetBattleManager() : nullptr)
        battles->mButtonMiniGameTimeLeft = seconds;
}

// ---- The blob game ----

void cBlobWiggleGameInterface::Start(cGameActor* actor) {
    if (!Begin(actor, WIGGLES, GAME_TIME)) return;
    dbLog("[BUTTONGAME] blob wiggle: start, player %d\n", actor->GetPlayerIndex());
}

int32_t cBlobWiggleGameInterface::Reset() {
    ClearGame();
    return 0;
}

void cBlobWiggleGameInterface::Update(float dt) {
    cInterface::Update(dt);
    // The remaining time doubles as the running flag; zero means idle or already ended.
    if (IsPaused() || !(mTimeLeft > 0.0f)) return;
    cGameActor* actor = mActor.Get();
    if (actor != nullptr) {
        mTimeLeft -= dt;
        PostHud(HUD_RUNNING);
        CountWiggles(*actor, mWiggles);
        if (mWiggles.mCounted >= WIGGLES) mTimeLeft = 0.0f;
    } else {
        // A despawned actor fails the game at once.
        mTimeLeft = 0.0f;
    }
    if (mTimeLeft > 0.0f) return;
    // The count decides, not the clock, so a 25th wiggle in the frame where time runs out still
    // wins. With the actor gone the count is below 25, because reaching it would have ended the
    // game earlier.
    mSuccess = mWiggles.mCounted >= WIGGLES;
    mFail = !mSuccess;
    mWiggles.mCounted = 0;
    mTimeLeft = 0.0f;
    PostHud(mSuccess ? HUD_SUCCEEDED : HUD_FAILED);
    // The HUD has been told by now; what remains needs the actor.
    if (actor == nullptr) return;
    // The game's length, not the scene time, is what the struggle's stamp is given.
    actor->GetStatusInfo().mButtonMinigame.mStruggleTime = GAME_TIME;
    dbLog("[BUTTONGAME] blob wiggle: %s, player %d\n", mSuccess ? "succeeded" : "failed", actor->GetPlayerIndex());
}
