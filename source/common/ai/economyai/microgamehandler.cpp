// The microgame handler base, the least forms of the kinds and the table of handler objects.
#include "source/common/ai/economyai/microgamehandler.h"

#include <cstring>

#include "library/systemlib/common/hash.h"
#include "library/systemlib/common/stringname.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/avmanager/avevent.h"
#include "source/common/ai/economyai/economyai.h"
#include "source/common/ai/economyai/microgamehandlers.h"
#include "source/common/ai/economyai/microgamehandlerservices.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/microgame.h"
#include "source/common/assets/assetfactoryobjects/item/gameobjectitems.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/scene.h"

namespace {

// Holds what microgame handlers share and finds the handler object of a kind. The base Start keeps
// the actor and marks the prop as running; End undoes both unless the game outlives its use, and
// HandOverActor passes the actor to the booth for release. HUD events go through the bound economy
// AI, notices through the installed services, and ride judgements through the scene's broadcast
// manager. The recording handler runs the same base steps and logs the calls it gets.
cMicroGameHandlerServices gDefaultServices;
// Never null: it starts at the default object and SetMicroGameHandlerServices puts that object
// back for null, so the getter can dereference it unchecked.
cMicroGameHandlerServices* gServices = &gDefaultServices;

}  // namespace

const char* MicroGamePropName(const cDynamicProp* prop) {
    return prop != nullptr && prop->GetName() != nullptr ? prop->GetName() : "";
}

// Only the pointer is kept, so the caller owns the services and must install others, or null,
// before destroying them.
void SetMicroGameHandlerServices(cMicroGameHandlerServices* services) {
    gServices = services != nullptr ? services : &gDefaultServices;
}

cMicroGameHandlerServices& GetMicroGameHandlerServices() { return *gServices; }

// The actor is stored even without a prop, and IsActive reads that handle, so a null actor leaves
// the handler idle.
void cMicroGameHandler::Start(cEconomyAI& economy, cDynamicProp* prop, cGameActor* actor) {
    mActor = tActorHandle::Of(actor);
    if (prop != nullptr) economy.SetRunningProp(cEconomyAI::GetMicroGameKind(prop), prop);
}

// The OutlivesUse test comes first so that a game still going on keeps both its actor and its
// running prop. Otherwise the prop only supplies the kind whose running entry is emptied, and the
// actor argument is not used.
void cMicroGameHandler::End(cEconomyAI& economy, cDynamicProp* prop, cGameActor*) {
    if (OutlivesUse()) return;
    if (prop != nullptr) economy.SetRunningProp(cEconomyAI::GetMicroGameKind(prop), nullptr);
    mActor.Clear();
}

// Reads mActor, so a Finish has to call this before anything clears the handle; with an empty
// handle nothing is handed over.
void cMicroGameHandler::HandOverActor(cDynamicProp* prop) {
    cGameActor* actor = mActor.Get();
    cMicroGame* booth = cEconomyAI::GetMicroGame(prop);
    if (actor != nullptr && booth != nullptr && !actor->IsRemote()) booth->SetPendingEnd(actor);
}

bool cMicroGameHandler::IsLocalActor() const {
    const cGameActor* actor = mActor.Get();
    return actor != nullptr && !actor->IsRemote();
}

cScene* cMicroGameHandler::GetScene() const { return mEconomy != nullptr ? mEconomy->GetScene() : nullptr; }

void cMicroGameHandler::SetPropState(cDynamicProp* prop, int32_t state) {
    if (cMicroGame* booth = cEconomyAI::GetMicroGame(prop)) booth->SetState(state);
}

// A prop without a microgame item sends screen 0, the same screen HideHud uses.
void cMicroGameHandler::SendHud(cDynamicProp* prop, const char* name, int32_t value) const {
    const cMicroGameItem* item = cEconomyAI::GetMicroGameItem(prop);
    const int32_t screen = item != nullptr ? static_cast<int32_t>(item->mFEScreen) : 0;
    if (mEconomy != nullptr) mEconomy->SendMicroGameHud(mActor.Get(), screen, name, value);
}

void cMicroGameHandler::HideHud() const {
    if (mEconomy != nullptr) mEconomy->SendMicroGameHud(mActor.Get(), 0, "", 0);
}

// Does nothing while any link from economy to scene, AI manager and broadcast manager is absent,
// for instance before SetEconomy has been called.
void cMicroGameHandler::SendRideJudgement(int32_t kind, int32_t judgement) const {
    cScene* scene = GetScene();
    cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    cBroadcastManager* broadcasts = ai != nullptr ? ai->GetBroadcastManager() : nullptr;
    if (broadcasts == nullptr) return;
    cMicrogameAnimBroadcastEvent event;
    event.mRoutingMode = BROADCAST_NET_ONLY;
    event.mMicrogameType = kind;
    // The name travels as its hash in a signed field, so a receiver has to hash the same string
    // and compare it with the same signedness.
    event.mAnimEvent = static_cast<int32_t>(HashName(RIDE_JUDGED_EVENT));
    event.mArg = judgement;
    broadcasts->Broadcast(event, __FILE__, __LINE__);
}

void cMicroGameHandler::ShowNotice(int32_t stringId, int32_t value) const {
    tAVEventData notice(NOTICE_EVENT);
    notice.mValues[0] = stringId;
    notice.mValues[1] = value;
    GetMicroGameHandlerServices().DispatchAVEvent(GetScene(), notice);
}

void cMicroGameHandler::ShowTextNotice(const char* text, int32_t value) const {
    // The record's own text is shorter than a notice may be: the whole text goes as its line, the
    // record's text keeps what fits.
    tAVEventData notice(NOTICE_EVENT);
    // The value sits in slot 1 as in ShowNotice; slot 0, the string id there, is not set for a
    // ready text.
    notice.mValues[1] = value;
    SafeStrCopy(notice.mText, text != nullptr ? text : "", tAVEventData::TEXT_LENGTH);
    notice.mLines[0] = text;
    // Null text gives an empty record text and no lines, so the count never covers a null line.
    notice.mLineCount = text != nullptr ? 1 : 0;
    GetMicroGameHandlerServices().DispatchAVEvent(GetScene(), notice);
}

// ---- The least form ----

void cRecordingMicroGameHandler::Record(eCall call, cDynamicProp* prop) {
    // The sequence is raised before it is stored, so the first call gets 1 and 0 means "never
    // called". Start, Update, Update leaves Start with number 1 and Update with count 2 and number
    // 3. Calls without a prop keep the last one named.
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
    // The assignment that follows copies a fresh object over this one, which zeroes the log and
    // also sets mEconomy back to null, so SetEconomy has to come after a Reset.
    cMicroGameHandler::Reset();
    *this = cRecordingMicroGameHandler();
}

// ---- The handler objects ----

cMicroGameHandler* cMicroGameHandlers::Get(int32_t kind) {
    // Built on each call because the entries point at this object's own members; a static table
    // would tie every instance to the handlers of the first.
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
    // The range test must stay in front, as it guards the indexing of both arrays. A kind with no
    // handler of its own returns null even when an override was stored for it.
    if (!cEconomyAI::IsKindInTable(kind) || table[kind] == nullptr) return nullptr;
    return mOverrides[kind] != nullptr ? mOverrides[kind] : table[kind];
}

// The handler stays the caller's and must live as long as it is installed.
void cMicroGameHandlers::Override(int32_t kind, cMicroGameHandler* handler) {
    if (cEconomyAI::IsKindInTable(kind)) mOverrides[kind] = handler;
}
