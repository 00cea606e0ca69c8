// The microgame handler base, the least forms of the kinds and the table of handler objects.
#include "source/common/ai/economyai/microgamehandler.h"

#include "source/common/ai/economyai/economyai.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/microgame.h"
#include "source/common/assets/gameactors/gameactor.h"

void cMicroGameHandler::Start(cEconomyAI& economy, cDynamicProp* prop, cGameActor* actor) {
    mActor = tActorHandle::Of(actor);
    if (prop != nullptr) economy.SetRunningProp(cEconomyAI::GetMicroGameKind(prop), prop);
}

void cMicroGameHandler::End(cEconomyAI& economy, cDynamicProp* prop, cGameActor*) {
    if (prop != nullptr) economy.SetRunningProp(cEconomyAI::GetMicroGameKind(prop), nullptr);
    mActor.Clear();
}

void cMicroGameHandler::HandOverActor(cDynamicProp* prop) {
    cGameActor* actor = mActor.Get();
    cMicroGame* booth = cEconomyAI::GetMicroGame(prop);
    if (actor != nullptr && booth != nullptr && !actor->IsRemote()) booth->SetPendingEnd(actor);
}

// ---- The least form ----

void cRecordingMicroGameHandler::Record(eCall call, cDynamicProp* prop) {
    ++mCalls[call];
    mCallNumbers[call] = ++mSequence;
    if (prop != nullptr) mLastProp = tPropHandle::Of(prop);
}

void cRecordingMicroGameHandler::Update(cEconomyAI&, cDynamicProp* prop, float) { Record(CALL_UPDATE, prop); }

void cRecordingMicroGameHandler::Start(cEconomyAI& economy, cDynamicProp* prop, cGameActor* actor) {
    cMicroGameHandler::Start(economy, prop, actor);
    Record(CALL_START, prop);
}

void cRecordingMicroGameHandler::End(cEconomyAI& economy, cDynamicProp* prop, cGameActor* actor) {
    cMicroGameHandler::End(economy, prop, actor);
    Record(CALL_END, prop);
}

void cRecordingMicroGameHandler::OnEvent(cDynamicProp* prop, uint32_t name, int32_t value) {
    Record(CALL_EVENT, prop);
    mLastEventName = name;
    mLastEventValue = value;
}

void cRecordingMicroGameHandler::OnSync(const cBroadcastEvent&) { Record(CALL_SYNC, nullptr); }

void cRecordingMicroGameHandler::Finish(cDynamicProp* prop) {
    Record(CALL_FINISH, prop);
    HandOverActor(prop);
}

void cRecordingMicroGameHandler::Close() { Record(CALL_CLOSE, nullptr); }

void cRecordingMicroGameHandler::Reset() {
    cMicroGameHandler::Reset();
    *this = cRecordingMicroGameHandler();
}

// ---- The handler objects ----

cMicroGameHandler* cMicroGameHandlers::Get(int32_t kind) {
    cMicroGameHandler* const table[cEconomyAI::NUM_SLOTS] = {
        nullptr,             // 0, never used
        &mFirstBull,         // 1 mechanical bull
        &mMoneyBooth,        // 2 money booth
        &mGolfBooth,         // 3 golf booth
        nullptr,             // 4
        &mGateHack,          // 5 gate hack
        &mWhispererMachine,  // 6 whisperer machine
        &mGyroscope,         // 7 gyroscope
        &mMoneyToss,         // 8 money toss
        &mGiantWheel,        // 9 giant wheel
        nullptr,             // 10
        &mStandee,           // 11 standee
        &mFitnessBike,       // 12 fitness bike
        &mPeepShow,          // 13 peep show
        nullptr,             // 14
        &mSecondBull,        // 15 the second mechanical bull
    };
    return cEconomyAI::IsKindInTable(kind) ? table[kind] : nullptr;
}
