// The money toss microgame.
#include "source/common/ai/economyai/mgmoneytoss.h"

#include <algorithm>

#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/hash.h"
#include "source/common/ai/economyai/economyai.h"
#include "source/common/ai/economyai/microgamehandlerservices.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/animation/events/gameflowevents.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/storage/gamedata.h"
#include "source/common/storage/playerdatatracker.h"

namespace {

// Null when there is no game data; the award step then pays nothing.
cPlayerDataTracker* Tracker() {
    cGameData* data = cGameData::Instance();
    return data != nullptr ? data->GetTracker() : nullptr;
}

}  // namespace

// The clamp keeps the index inside the table: 3 earlier tosses give 500, while 10 or 37 give 0.
int32_t cMoneyTossHandler::AwardOf(int32_t tosses) { return AWARDS[std::clamp(tosses, 0, MAX_TOSSES)]; }

// Only the state is set here; the count, the award and the sound wait for the first Update that
// has an actor.
void cMoneyTossHandler::Start(cEconomyAI& economy, cDynamicProp* prop, cGameActor* actor) {
    cMicroGameHandler::Start(economy, prop, actor);
    mState = STATE_STARTING;
}

void cMoneyTossHandler::Update(cEconomyAI&, cDynamicProp* prop, float dt) {
    switch (mState) {
        case STATE_STARTING: {
            cGameActor* actor = mActor.Get();
            if (actor == nullptr) return;
            // Only the actor's own machine reads and advances its count: a stored count from outside
            // 0..10 pays like the nearest.
            mAward = 0;
            if (IsLocalActor() && mEconomy != nullptr) {
                const int32_t tosses = std::clamp(mEconomy->GetMicroGameValue(TOSS_COUNT_KIND), 0, MAX_TOSSES);
                mAward = AwardOf(tosses);
                // The count moves on as the throw starts, not when it is paid. A stored 0 pays 50
                // and becomes 1; at 10 it stops.
                if (tosses < MAX_TOSSES) mEconomy->SetMicroGameValue(TOSS_COUNT_KIND, tosses + 1);
                dbLog("[MoneyToss] Toss %d: %d prestige points\n", tosses + 1, mAward);
            }
            // With no delay set, a throw that times out finishes on the next update, while a paid
            // one waits END_SECONDS first.
            mEndDelay = 0.0f;
            mState = STATE_THROWING;
            mTimer = THROW_SECONDS;
            GetMicroGameHandlerServices().PostAudioEvent("VardoMoneyBurn", "IsRemote", actor->IsRemote() ? 1 : 0);
            return;
        }
        case STATE_THROWING:
            mTimer -= dt;
            // A throw whose end never comes ends without points.
            if (mTimer < 0.0f) mState = STATE_ENDING;
            return;
        case STATE_AWARD:
            if (IsLocalActor()) {
                GetMicroGameHandlerServices().PostAVEvent(GetScene(), THROWN_AV_EVENT);
                cPlayerDataTracker* tracker = Tracker();
                // Only the tenth toss, with 9 stored, earns TOP_AWARD and so gets its own text.
                if (tracker != nullptr && mAward > 0)
                    tracker->AddPrestigePoints(mAward, mAward == TOP_AWARD ? TOP_AWARD_TEXT_ID : AWARD_TEXT_ID);
            }
            mEndDelay = END_SECONDS;
            mState = STATE_ENDING;
            return;
        default:
            // Finish clears the actor, so this test keeps it from running again on later updates.
            if (mActor.Get() == nullptr) return;
            if (mEndDelay <= 0.0f) {
                Finish(prop);
                return;
            }
            mEndDelay -= dt;
            return;
    }
}

void cMoneyTossHandler::OnEvent(cDynamicProp* prop, uint32_t name, int32_t) {
    if (name == HashName("EndOfThrow")) {
        // The end of a throw counts only while throwing, so one that comes after the time-out pays
        // nothing and a repeated one does not pay twice.
        if (mState == STATE_THROWING) mState = STATE_AWARD;
    } else if (name == HashName("MoneyGoingOut")) {
        if (prop == nullptr) return;
        // The burn timer takes the idle timer's place here, and Finish swaps them back even if no
        // money ever went out.
        prop->ClearKeyedTimer(IDLE_TIMER);
        prop->RestartKeyedTimer(BURN_TIMER);
    }
}

void cMoneyTossHandler::Finish(cDynamicProp* prop) {
    cFirePitThrowMoneyEvent::CleanUp(GetScene());
    if (prop != nullptr) {
        prop->ClearKeyedTimer(BURN_TIMER);
        prop->RestartKeyedTimer(IDLE_TIMER);
    }
    HandOverActor(prop);
    if (mEconomy != nullptr && prop != nullptr) mEconomy->SetRunningProp(cEconomyAI::GetMicroGameKind(prop), nullptr);
    mActor.Clear();
    // The ending state without an actor is the handler's resting state, which lasts until the next
    // Start.
    mState = STATE_ENDING;
    mEndDelay = END_SECONDS;
}
