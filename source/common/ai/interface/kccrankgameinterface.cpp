/*
 * Runs one actor's turn at the crank as a small state machine driven by Update. Start binds the
 * actor and marks it as on the crank, BeginCranking lets the speed warp be written, and a lone OK
 * press sets mDeadline, from which both the warp and GetCountdown are worked out. While the actor
 * exists, Update takes it off the crank through End, which restores its state, sends the stop
 * event and then calls Reset; for an actor that is gone, Reset alone is enough.
 */
#include "source/common/ai/interface/kccrankgameinterface.h"

#include <cmath>

#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/npcai/bosstuning.h"
#include "source/common/ai/npcai/util/npcaibossutil.h"
#include "source/common/ai/playerbuttons.h"
#include "source/common/assets/gameactors/humanactor.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/scene.h"

namespace {

constexpr int32_t NUM_PLAYERS = 4;

}  // namespace

void cKCCrankGameInterface::Start(cGameActor* actor) {
    // Comes before the null check, so Start without an actor still leaves the crank empty.
    Reset();
    if (actor == nullptr) return;
    mActor = tActorHandle::Of(actor);
    actor->GetStatusInfo().mButtonMinigame.mAtCrank = true;
    if (actor->IsPlayer()) {
        // For a non-player mReadsOf stays -1, so Reset and the destructor have nothing to take
        // out.
        mReadsOf = actor->GetPlayerIndex();
        PutInButtonMiniGame(*actor, this);
    }
}

void cKCCrankGameInterface::BeginCranking() {
    cGameActor* actor = mActor.Get();
    if (actor == nullptr || !(actor->GetStatusInfo().GetHealth() > 0.0f)) return;
    mLastPress = Now();
    mCranking = true;
}

int32_t cKCCrankGameInterface::Reset() {
    if (mReadsOf >= 0) TakeOutButtonMiniGame(mReadsOf, this);
    mReadsOf = -1;
    mActor.Clear();
    mExpectedButton = BUTTON_OK;
    mLastPress = mDeadline = -1.0f;
    mCranking = false;
    return 0;
}

float cKCCrankGameInterface::GetCountdown() const {
    // mDeadline is -1 until the first good press, so the countdown reads 0 then, as it does once a
    // press is overdue.
    const float left = mDeadline > 0.0f ? mDeadline - Now() : 0.0f;
    return left > 0.0f ? left : 0.0f;
}

void cKCCrankGameInterface::Update(float dt) {
    cInterface::Update(dt);
    if (IsPaused()) return;
    cGameActor* actor = mActor.Get();
    if (actor == nullptr) {
        // An actor gone from the world leaves nothing on the crank to stop.
        if (mActor.IsSet()) Reset();
        return;
    }
    if (IsOtherPlayerOnCrank(*actor)) {
        End();
        return;
    }
    cHumanStatusInfo& status = actor->GetStatusInfo();
    if (mCranking && mDeadline > 0.0f) {
        const float low = gKCBossTuning.mCrankMinSpeedWarp;
        const float high = gKCBossTuning.mCrankMaxSpeedWarp;
        const float period = gKCBossTuning.mCrankNextButtonTime;
        // The warp falls in a straight line from high, just after a press, to low when the next
        // one is due. With low 0.5, high 1.5 and a period of 2 s, 1 s left gives 0.5 + 1 / 2 * 1 =
        // 1.0. An overdue press gives less than low, which the clamp below brings back.
        float warp = period > 0.0f ? low + (mDeadline - Now()) / period * (high - low) : low;
        // Sorted first, so the clamp still works if the tuning puts the minimum above the maximum.
        const float lo = low < high ? low : high;
        const float hi = low < high ? high : low;
        warp = warp < lo ? lo : warp > hi ? hi : warp;
        status.mButtonMinigame.mCrankSpeedWarp = warp;
    }
    if (status.IsInAnimStateSet21() || status.mButtonMinigame.mInterrupted) {
        End();
        return;
    }
    CheckInput(*actor);
}

void cKCCrankGameInterface::CheckInput(cGameActor& actor) {
    float x = 0.0f, y = 0.0f;
    GetLeftStick(actor, &x, &y);
    if (std::fabs(x) > WALK_AWAY || std::fabs(y) > WALK_AWAY) {
        End();
        return;
    }
    // Every press is read (and consumed), so OK with another one is seen.
    const bool pressX = IsPressed(actor, PLAYERBUTTON_MINIGAME_X);
    const bool pressY = IsPressed(actor, PLAYERBUTTON_MINIGAME_Y);
    const bool pressOk = IsPressed(actor, PLAYERBUTTON_MINIGAME_OK);
    const bool pressB = IsPressed(actor, PLAYERBUTTON_MINIGAME_B);
    if (!pressX && !pressY && !pressOk && !pressB) return;
    if (pressOk && !pressX && !pressY && !pressB) {
        const float now = Now();
        const float left = mDeadline - now;
        cKCBroadcastEvent event;
        event.SetKind1(&actor, EVENT_GOOD_PRESS, left > 0.0f ? left : 0.0f);
        Send(event, SOURCE_FILE, __LINE__);
        mLastPress = now;
        // Counted from this press and not from the old deadline, so quick presses do not save up
        // time.
        mDeadline = now + gKCBossTuning.mCrankNextButtonTime;
        return;
    }
    End();
}

void cKCCrankGameInterface::End() {
    if (cGameActor* actor = mActor.Get()) {
        cHumanStatusInfo& status = actor->GetStatusInfo();
        status.mButtonMinigame.mCrankSpeedWarp = 1.0f;
        status.mButtonMinigame.mAtCrank = false;
        if (cDynamicProp* held = status.GetHeldProp()) held->SetVisible(true);
        BossUtilClearScriptInfo(actor);
        cKCBroadcastEvent event;
        event.SetKind1(actor, EVENT_STOPPED, -1.0f);
        Send(event, SOURCE_FILE, __LINE__);
    }
    // Must stay last: it clears the handle that the lines above get the actor from.
    Reset();
}

bool cKCCrankGameInterface::IsOtherPlayerOnCrank(const cGameActor& actor) const {
    if (mScene == nullptr) return false;
    for (int32_t i = 0; i < NUM_PLAYERS; ++i) {
        const cGameActor* player = static_cast<const cGameActor*>(mScene->GetPlayer(i));
        if (player != nullptr && player != &actor && player->GetStatusInfo().mButtonMinigame.mAtCrank) return true;
    }
    return false;
}
