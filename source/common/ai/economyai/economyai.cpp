// The economy AI: its slots of running booths, the dispatch to the microgame handlers, the HUD's
// messages, the player's microgame values and the gyroscope props of the exterior level.
#include "source/common/ai/economyai/economyai.h"

#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/hash.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/aistreams.h"
#include "source/common/ai/broadcastmanager.h"
#include "source/common/ai/economyai/microgamehandler.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/microgame.h"
#include "source/common/assets/assetfactoryobjects/item/gameobjectitems.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/assets/level.h"
#include "source/common/cinematic/cinematic.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/scene.h"
#include "library/frontendlib/common/femanager.h"
#include "source/common/online/onlinesession.h"
#include "source/common/storage/gamedata.h"
#include "source/common/storage/playerdatatracker.h"

namespace {

constexpr const char* GYROSCOPE_NAME = "Gyroscope";
constexpr const char* GYROSCOPE_BALL_NAME = "Gyroscope_Ball";
constexpr int32_t GYROSCOPE_TOP_LEVEL = 3;

// Logging silenced (the delivered build) keeps the manager's lines out of the log.
void SetHiddenBit(cDynamicProp* prop, bool hidden) {
    // A null prop or one without a transform is skipped, so callers pass a FindPropByName result
    // straight in without testing it. Only the one bit changes; the other flags in the word are
    // kept.
    if (prop == nullptr || prop->mTransform == nullptr) return;
    uint32_t& flags = prop->mTransform->mFlag;
    flags = hidden ? (flags | cEconomyAI::PROP_HIDDEN_BIT) : (flags & ~cEconomyAI::PROP_HIDDEN_BIT);
}

// The front end receives only the hash of the name, so the text must match the screen's own event
// name exactly; a misspelt name still goes out as an ordinary event.
bool SendFrontEndEvent(const char* name, int32_t value) {
    cFEManager::tEvent event{cEconomyAI::HUD_EVENT_KIND, HashName(name), value, 0};
    return cFEManager::SendEvent(event);
}

}  // namespace

// ---- The AI operations ----

void cEconomyAI::Init() {
    // Each slot is rebuilt from scratch, which also forgets the running props. SetEconomy comes
    // after Reset because a reset handler does not keep its link to this manager. A kind without a
    // handler object keeps a null handler, which the other methods test for.
    for (int32_t kind = 0; kind < NUM_SLOTS; ++kind) {
        mSlots[kind] = tSlot();
        mSlots[kind].mHandler = mHandlerObjects.Get(kind);
        if (mSlots[kind].mHandler == nullptr) continue;
        mSlots[kind].mHandler->Reset();
        mSlots[kind].mHandler->SetEconomy(this);
    }
}

void cEconomyAI::Update(float dt) {
    for (int32_t kind = 0; kind < NUM_SLOTS; ++kind) {
        cMicroGameHandler* handler = mSlots[kind].mHandler;
        // The handle is resolved again each frame, so a booth whose prop has gone is skipped
        // rather than updated through an old pointer.
        cDynamicProp* running = mSlots[kind].mRunning.Get();
        if (handler != nullptr && running != nullptr) handler->Update(*this, running, dt);
    }
}

bool cEconomyAI::SerialiseSections(cSerializeStream* stream, uint32_t* position, uint32_t) {
    if (stream == nullptr || position == nullptr) return false;
    // One word is always exchanged, -1 included, so the stream keeps the same layout in every
    // level. When writing, the cage's id is fetched first; when reading, -1 is only a placeholder
    // that the stream overwrites.
    uint32_t word = static_cast<uint32_t>(stream->IsReading() ? NO_GYROSCOPE : GetGyroscopeSaveWord());
    if (!SerializeWord(*stream, *position, word)) return false;
    // The result is ignored on purpose of the layout: an id that names no prop is logged and the
    // load still succeeds. Only a failed word makes this method return false.
    if (stream->IsReading()) ApplyGyroscopeSaveWord(static_cast<int32_t>(word));
    return true;
}

void cEconomyAI::OnNotify47(cProp* prop) {
    const int32_t id = prop != nullptr ? prop->GetInstanceId() : -1;
    // Props are matched by instance id, and -1 stands for no id here. Without this test a null
    // prop would match any running prop whose own id is -1.
    if (id != -1) {
        for (int32_t kind = 0; kind < NUM_SLOTS; ++kind) {
            const cDynamicProp* running = mSlots[kind].mRunning.Get();
            if (running == nullptr || running->GetInstanceId() != id) continue;
            // The golf booth's screen belongs to its running prop and goes with it.
            if (kind == KIND_GOLF_BOOTH && mSlots[kind].mHandler != nullptr) mSlots[kind].mHandler->Close();
            // The loop goes on after a match, since nothing stops one prop from being recorded
            // under several kinds. The golf handler is closed above while its slot still names the
            // prop.
            mSlots[kind].mRunning.Clear();
        }
    }
    // This runs for every notification, even with a null prop or one no slot was running, so the
    // cage and ball follow the player's current level each time.
    SetGyroscopeProps();
}

void cEconomyAI::OnCinematicStart(const cCinematic* cinematic) {
    if (cinematic != nullptr && cinematic->mExclusive) EndRunningMicroGames();
}

void cEconomyAI::OnActorUsesObject(cGameActor* actor, tAIWord prop, tAIWord kind) {
    // Both words travel as plain integers: the prop word is a pointer in disguise, and zero
    // becomes the null prop that OnMicroGameUse takes as leaving the game.
    OnMicroGameUse(actor, reinterpret_cast<cDynamicProp*>(prop), static_cast<int32_t>(kind));
}

void cEconomyAI::OnPlayerJoined(int32_t) {
    if (GetLevelId() != GYROSCOPE_LEVEL) return;
    cEnvironmentManager* environment = GetEnvironment();
    if (environment != nullptr) SetHiddenBit(environment->FindPropByName(HashName(GYROSCOPE_NAME)), true);
}

void cEconomyAI::OnNotify214(int32_t) {
    cEnvironmentManager* environment = GetEnvironment();
    if (GetLevelId() != GYROSCOPE_LEVEL || environment == nullptr) return;
    const cDynamicProp* ball = environment->FindPropByName(HashName(GYROSCOPE_BALL_NAME));
    const tPropTransform* transform = ball != nullptr ? ball->mTransform : nullptr;
    if (transform == nullptr) return;
    // The two bits sit in different words, hidden in mFlag and disabled in mFlag2, and either one
    // is enough to bring the cage back. A missing ball, or one without a transform, has already
    // returned above and leaves the cage as it was.
    if ((transform->mFlag & PROP_HIDDEN_BIT) != 0 || (transform->mFlag2 & PROP_DISABLED_BIT) != 0)
        SetHiddenBit(environment->FindPropByName(HashName(GYROSCOPE_NAME)), false);
}

// ---- Dispatch ----

void cEconomyAI::OnMicroGameUse(cGameActor* actor, cDynamicProp* prop, int32_t kind) {
    // A kind outside the table or without a handler stops here, so neither the animations nor the
    // ShowMissionHud event go out for it.
    cMicroGameHandler* handler = GetHandler(kind);
    if (handler == nullptr) return;
    if (prop != nullptr) {
        dbLog("[Economy] Microgame %d started at %s\n", kind, prop->GetName() != nullptr ? prop->GetName() : "");
        // The three states are requested before the handler's Start, so anything the handler asks
        // of the actor there comes after them. The handler is started even without an actor. The
        // slot is not written here: handlers record their prop through SetRunningProp.
        if (actor != nullptr) {
            actor->RequestAnimState(START_ANIM_STATE, cGameActor::MAIN_ANIM_CONTROLLER);
            actor->RequestAnimState(START_CONTROLLER_STATES[0], cGameActor::UPPER_BODY_ANIM_CONTROLLER);
            actor->RequestAnimState(START_CONTROLLER_STATES[1], cGameActor::FACIAL_ANIM_CONTROLLER);
        }
        handler->Start(*this, prop, actor);
        return;
    }
    // The running prop may be null, for instance when OnNotify47 has already cleared the slot, so
    // each handler's End has to accept that.
    handler->End(*this, GetRunningProp(kind), actor);
    // The mission HUD comes back even when the game had no running prop left.
    SendFrontEndEvent("ShowMissionHud", 0);
    dbLog("[Economy] Microgame %d left: ShowMissionHud posted\n", kind);
}

void cEconomyAI::SendToMicroGame(int32_t kind, uint32_t name, int32_t value) {
    if (!IsKindInTable(kind)) return;
    // While kind 15 runs it takes every event addressed to kind 1, even if kind 1 has a running
    // prop too. The range check above must come first, because the kind indexes the slots directly
    // below.
    if (kind == KIND_MECHANICAL_BULL && GetRunningProp(KIND_SECOND_BULL) != nullptr) kind = KIND_SECOND_BULL;
    cMicroGameHandler* handler = mSlots[kind].mHandler;
    cDynamicProp* running = mSlots[kind].mRunning.Get();
    if (handler != nullptr && running != nullptr) handler->OnEvent(running, name, value);
}

bool cEconomyAI::QueryMicroGame(int32_t kind) const {
    const cMicroGameHandler* handler = GetHandler(kind);
    // The answer comes from the handler, not from the slot, so it does not depend on whether a
    // running prop is recorded.
    return handler != nullptr && handler->IsActive();
}

void cEconomyAI::SendMicroGameHud(cGameActor* actor, int32_t screen, const char* name, int32_t value) {
    if (actor == nullptr || actor->IsRemote()) return;
    // The screen event goes first so that the named event follows it. A null or empty name sends
    // the screen alone, which the fitness bike uses while the player dismounts.
    SendFrontEndEvent("MicroGameHUD", screen);
    if (name != nullptr && name[0] != '\0') SendFrontEndEvent(name, value);
}

void cEconomyAI::OnSync(int32_t kind, const cBroadcastEvent& event) {
    if (cMicroGameHandler* handler = GetHandler(kind)) handler->OnSync(event);
}

// Only the handler's Finish is called here; the booth's own EndMicroGame is left to
// EndRunningMicroGames.
void cEconomyAI::FinishMicroGame(int32_t kind) {
    cMicroGameHandler* handler = GetHandler(kind);
    cDynamicProp* running = GetRunningProp(kind);
    if (handler != nullptr && running != nullptr) handler->Finish(running);
}

void cEconomyAI::EndRunningMicroGames() {
    for (int32_t kind = 0; kind < NUM_SLOTS; ++kind) {
        cMicroGameHandler* handler = mSlots[kind].mHandler;
        cDynamicProp* running = mSlots[kind].mRunning.Get();
        if (handler == nullptr || running == nullptr) continue;
        // The actor is read first: Finish may leave the handler idle.
        cGameActor* actor = handler->GetActor();
        // Finish may clear the slot through SetRunningProp, as the fitness bike does, so the booth
        // is looked up from the local pointer taken before the call.
        handler->Finish(running);
        if (cMicroGame* booth = GetMicroGame(running)) booth->EndMicroGame(actor);
    }
}

// ---- Booths and slots ----

const cMicroGameItem* cEconomyAI::GetMicroGameItem(const cDynamicProp* prop) {
    const cMicroGame* booth = GetMicroGame(prop);
    return booth != nullptr ? booth->GetDefinition() : nullptr;
}

cMicroGame* cEconomyAI::GetMicroGame(const cDynamicProp* prop) {
    cDynamicPropExtension* extension = prop != nullptr ? prop->GetExtension() : nullptr;
    return extension != nullptr ? extension->AsMicroGame() : nullptr;
}

// The fallback 0 lies outside the table, so passing it on to GetHandler or SetRunningProp finds
// nothing and touches no slot.
int32_t cEconomyAI::GetMicroGameKind(const cDynamicProp* prop) {
    const cMicroGameItem* item = GetMicroGameItem(prop);
    return item != nullptr ? item->mMicroGameType : 0;
}

cMicroGameHandler* cEconomyAI::GetHandler(int32_t kind) const {
    return IsKindInTable(kind) ? mSlots[kind].mHandler : nullptr;
}

cDynamicProp* cEconomyAI::GetRunningProp(int32_t kind) const {
    return IsKindInTable(kind) ? mSlots[kind].mRunning.Get() : nullptr;
}

void cEconomyAI::SetRunningProp(int32_t kind, cDynamicProp* prop) {
    if (GetHandler(kind) == nullptr) return;
    // A null prop empties the slot, which is how a handler signs off when its game is over.
    mSlots[kind].mRunning = tPropHandle::Of(prop);
}

// ---- The microgame values ----

cPlayerDataTracker* cEconomyAI::GetTracker() {
    cGameData* data = cGameData::Instance();
    return data != nullptr ? data->GetTracker() : nullptr;
}

int32_t cEconomyAI::GetMicroGameValue(int32_t kind) const {
    const cPlayerDataTracker* tracker = GetTracker();
    return tracker != nullptr ? tracker->GetCountByType(kind) : 0;
}

void cEconomyAI::SetMicroGameValue(int32_t kind, int32_t value) {
    cAIManager* ai = mScene != nullptr ? mScene->GetAIManager() : nullptr;
    // The two halves are independent: without a broadcast manager the value is still stored, and
    // without a tracker it is still sent. The event is routed to the network only, so this
    // machine's record is written by the direct call at the end.
    if (cBroadcastManager* broadcasts = ai != nullptr ? ai->GetBroadcastManager() : nullptr) {
        cMicroGameSetLevelBroadcastEvent level;
        level.mMGT = kind;
        level.mLevel = value;
        level.mRoutingMode = BROADCAST_NET_ONLY;
        broadcasts->Broadcast(level, __FILE__, __LINE__);
    }
    if (cPlayerDataTracker* tracker = GetTracker()) tracker->SetCountByType(kind, value);
}

int32_t cEconomyAI::GetGateSectionCount() const {
    const cPlayerDataTracker* tracker = GetTracker();
    return tracker != nullptr ? tracker->GetGateSectionCount() : 0;
}

void cEconomyAI::SetGateSectionCount(int32_t count) {
    if (cPlayerDataTracker* tracker = GetTracker()) tracker->SetGateSectionCount(count);
}

void cEconomyAI::AwardMicroGamePrestige(int32_t amount) {
    if (cPlayerDataTracker* tracker = GetTracker()) tracker->AddPrestigePoints(amount, PRESTIGE_MESSAGE_ID);
}

// ---- The gyroscope props ----

cEnvironmentManager* cEconomyAI::GetEnvironment() const {
    cAIManager* ai = mScene != nullptr ? mScene->GetAIManager() : nullptr;
    return ai != nullptr ? ai->GetEnvironmentManager() : nullptr;
}

int32_t cEconomyAI::GetLevelId() const {
    cAIManager* ai = mScene != nullptr ? mScene->GetAIManager() : nullptr;
    const cLevel* level = ai != nullptr ? ai->GetLevel() : nullptr;
    // The 0 given without a scene, AI manager or level differs from GYROSCOPE_LEVEL (29), so every
    // gyroscope method then takes its other-level path.
    return level != nullptr ? level->GetLevelId() : 0;
}

int32_t cEconomyAI::GetGyroscopeSaveWord() const {
    cEnvironmentManager* environment = GetEnvironment();
    if (GetLevelId() != GYROSCOPE_LEVEL || environment == nullptr) return NO_GYROSCOPE;
    const cDynamicProp* cage = environment->FindPropByName(HashName(GYROSCOPE_NAME));
    return cage != nullptr ? cage->GetInstanceId() : NO_GYROSCOPE;
}

bool cEconomyAI::ApplyGyroscopeSaveWord(int32_t word) {
    // The word -1 is what saves from other levels carry, so it returns quietly, while an unknown
    // id is logged. Both give false and change no prop.
    if (word == NO_GYROSCOPE) return false;
    cEnvironmentManager* environment = GetEnvironment();
    cDynamicProp* cage = environment != nullptr ? environment->GetDynamicPropByInstanceId(word) : nullptr;
    if (cage == nullptr) {
        dbLog("[Economy] Saved gyroscope %d names no prop, ignored\n", word);
        return false;
    }
    SetHiddenBit(cage, true);
    return true;
}

void cEconomyAI::SetGyroscopeProps() {
    cEnvironmentManager* environment = GetEnvironment();
    if (GetLevelId() != GYROSCOPE_LEVEL || environment == nullptr) return;
    // Offline at level 2 the cage is shown and the ball is left alone; at level 3 the cage is
    // hidden and the ball shown. In a connected network game the cage is hidden at any level, but
    // the ball still appears only at level 3. Below the top level the ball's bit is never touched
    // here.
    const int32_t level = GetMicroGameValue(KIND_GYROSCOPE);
    SetHiddenBit(environment->FindPropByName(HashName(GYROSCOPE_NAME)),
                 IsNetworkGameConnected() || level == GYROSCOPE_TOP_LEVEL);
    if (level == GYROSCOPE_TOP_LEVEL) SetHiddenBit(environment->FindPropByName(HashName(GYROSCOPE_BALL_NAME)), false);
}
