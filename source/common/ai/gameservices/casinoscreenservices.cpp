// The casino machines' screens answered by the game scene, its AI manager and the audio manager.
#include "source/common/ai/gameservices/casinoscreenservices.h"

#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/hash.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/avmanager/avmanager.h"
#include "source/common/ai/broadcastmanager.h"
#include "source/common/ai/casinostate/casinostate.h"
#include "source/common/ai/economyai/economyai.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/slotmachine.h"
#include "source/common/ai/environmentmanager/slotmachinehuge.h"
#include "source/common/ai/gameservices/handlerservices.h"
#include "source/common/animation/animstatecontroller.h"
#include "source/common/animation/animstateworkspace.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/assets/gameactors/humanactor.h"
#include "source/common/audio/audiomanager.h"
#include "source/common/core/controller.h"
#include "source/common/core/game.h"
#include "source/common/core/playerattributes.h"
#include "source/common/core/scene.h"
#include "source/common/storage/gamedata.h"
#include "source/common/storage/playerdatatracker.h"

namespace {

// Connects the casino and microgame screens to the current game scene, the player's saved data and
// the audio manager. Most answers start from a small helper that finds the AI manager, the local
// player or the slot machine bank afresh at each call, so no scene pointer is kept between calls.
// When a link in that chain is missing, queries give a neutral value and commands do nothing. The
// exception is the AV listener hub, which the caller keeps and passes back to RemoveListener.
constexpr int32_t LUCK_ATTRIBUTE = 2;
// The attract function's number serves here as the part's index in the bank.
constexpr int32_t DISPLAY_PART = cSlotMachineHuge::ATTRACT_FUNCTION;

cGameCasinoScreenServices gCasinoScreenServices;

cAIManager* GameAI() {
    cScene* scene = cGame::CurrentGameScene();
    return scene != nullptr ? scene->GetAIManager() : nullptr;
}

const cPlayerAttributes* LocalAttributes() {
    const cScene* scene = cGame::CurrentGameScene();
    return scene != nullptr ? scene->GetPlayerAttributes(scene->GetLocalUserPlayer()) : nullptr;
}

cGameActor* LocalActor() {
    const cScene* scene = cGame::CurrentGameScene();
    if (scene == nullptr) return nullptr;
    cGameActor* actor = scene->GetPlayer(scene->GetLocalUserPlayer());
    return actor;
}

// The bank lives inside the casino state, so the pointer is good only as long as that state; fetch
// it for each use instead of storing it.
cSlotMachineBank* Bank() {
    cAIManager* ai = GameAI();
    cCasinoState* casino = ai != nullptr ? ai->GetCasinoState() : nullptr;
    return casino != nullptr ? &casino->GetBank() : nullptr;
}

}  // namespace

cCasinoState* cGameCasinoScreenServices::GetCasinoState() {
    cAIManager* ai = GameAI();
    return ai != nullptr ? ai->GetCasinoState() : nullptr;
}

void* cGameCasinoScreenServices::AddListener(cAVListener* listener) {
    cAIManager* ai = GameAI();
    cAVManager* av = ai != nullptr ? ai->GetAVManager() : nullptr;
    if (av != nullptr) av->AddListener(listener);
    // Returns the manager that took the listener, so that removal reaches the same one even if the
    // current scene has changed by then. Null means the listener was not added.
    return av;
}

void cGameCasinoScreenServices::RemoveListener(void* hub, cAVListener* listener) {
    // The hub arrives as a void pointer, so it must be one that AddListener returned and whose
    // manager still exists.
    if (hub != nullptr) static_cast<cAVManager*>(hub)->RemoveListener(listener);
}

int32_t cGameCasinoScreenServices::GetLocalPlayer() {
    const cScene* scene = cGame::CurrentGameScene();
    // A scene alone is not enough: the player's index is given out only while that player has an
    // actor, and -1 otherwise.
    return scene != nullptr && LocalActor() != nullptr ? scene->GetLocalUserPlayer() : -1;
}

bool cGameCasinoScreenServices::GetLuckFlag() {
    const cPlayerAttributes* attributes = LocalAttributes();
    return attributes != nullptr && attributes->GetFlag(LUCK_ATTRIBUTE);
}

float cGameCasinoScreenServices::GetLuckScaled() {
    const cPlayerAttributes* attributes = LocalAttributes();
    return attributes != nullptr ? attributes->GetScaledAttribute(LUCK_ATTRIBUTE) : 0.0f;
}

int32_t cGameCasinoScreenServices::GetLuckLevel() {
    const cPlayerAttributes* attributes = LocalAttributes();
    return attributes != nullptr ? attributes->GetLevel(LUCK_ATTRIBUTE) : 0;
}

int32_t cGameCasinoScreenServices::GetPlayerMoney() {
    // Money is read from the game data's tracker, not the scene, so it can be answered while no
    // game scene is running.
    const cGameData* data = cGameData::Instance();
    const cPlayerDataTracker* tracker = data != nullptr ? data->GetTracker() : nullptr;
    return tracker != nullptr ? tracker->mMoney : 0;
}

void cGameCasinoScreenServices::AwardPlayerMoney(int32_t amount) {
    if (cAIManager* ai = GameAI()) ai->GetHandlerServices().AwardPlayerMoney(LocalActor(), amount, 0);
}

void cGameCasinoScreenServices::PlayPlayerAnimation(int32_t state) {
    if (cGameActor* actor = LocalActor()) actor->RequestAnimState(state, 0);
}

void cGameCasinoScreenServices::Broadcast(cBroadcastEvent& event) {
    cAIManager* ai = GameAI();
    if (cBroadcastManager* broadcasts = ai != nullptr ? ai->GetBroadcastManager() : nullptr)
        broadcasts->Broadcast(event, "casinoscreen", __LINE__);
}

float cGameCasinoScreenServices::GetSceneSeconds() {
    const cScene* scene = cGame::CurrentGameScene();
    return scene != nullptr ? scene->GetElapsedSeconds() : 0.0f;
}

bool cGameCasinoScreenServices::IsDisplayBusy() {
    cSlotMachineBank* bank = Bank();
    const cSlotMachineHuge* display = bank != nullptr ? bank->GetEntry(DISPLAY_PART) : nullptr;
    const tPropTransform* transform = display != nullptr ? display->GetOwner()->mTransform : nullptr;
    // With no bank, display part or transform the display counts as idle, so a screen waiting on
    // it is not held up.
    return transform != nullptr && (transform->mFlag & SLOT_FLAG_BUSY) != 0;
}

void cGameCasinoScreenServices::SetPart(int32_t part, bool enabled, int32_t function, int32_t prompt) {
    cSlotMachineBank* bank = Bank();
    const cSlotMachineHuge* entry = bank != nullptr ? bank->GetEntry(part) : nullptr;
    // The part's own function is needed below to settle the price, so a part that is not in the
    // bank is skipped here.
    if (entry == nullptr) return;
    // A press costs the part's price only where it places a stake: the draw, the deal, the double and
    // the bets; hits, stands, holds, choices and spins are free.
    const int32_t sends = function != 0 ? function : entry->GetFunction();
    const bool stake = sends == 2 || sends == 8 || sends == 11 || sends == 14 || sends == 17 || sends == 18;
    // The caller's function is passed on as given, 0 included, and not the resolved number used
    // for the price.
    bank->Configure(part, enabled, stake, function, prompt);
}

void cGameCasinoScreenServices::SetPlayFlag(bool on) {
    if (cSlotMachineBank* bank = Bank()) bank->SetFlag(on);
}

void cGameCasinoScreenServices::PlayJackpotEffect() {
    cSlotMachineBank* bank = Bank();
    // The effect is a keyed timer on the prop that owns the display, so a second jackpot restarts
    // it.
    if (cSlotMachineHuge* display = bank != nullptr ? bank->GetEntry(DISPLAY_PART) : nullptr)
        display->GetOwner()->RestartKeyedTimer(SLOT_MONEY_EFFECT);
}

void cGameCasinoScreenServices::PostSound(const char* name, const char* variable, int32_t value) {
    if (name == nullptr) return;
    // The value only means something together with a variable name; without one it is dropped and
    // the plain event is posted.
    if (variable != nullptr)
        cAudioManager::Instance().PostAudioEvent(name, variable, value);
    else
        cAudioManager::Instance().PostEventByName(name);
}

void cGameCasinoScreenServices::PlayStream(const char* name, const char* archive, const char* voice) {
    // Both the file name and its archive are needed to play anything. The voice is only logged, so
    // it may be null.
    if (name == nullptr || archive == nullptr) return;
    dbLog("[FE] Casino stream %s (%s)\n", name, voice != nullptr ? voice : "");
    cAudioManager::Instance().PlayStreamFile(name, archive, 0);
}

void cGameCasinoScreenServices::SendToMicroGame(int32_t kind, const char* name, int32_t value) {
    cAIManager* ai = GameAI();
    // The economy AI takes the hash of the name, so a null name has to be stopped before it
    // reaches HashName.
    if (cEconomyAI* economy = ai != nullptr ? ai->GetEconomyAI() : nullptr)
        if (name != nullptr) economy->SendToMicroGame(kind, HashName(name), value);
}

float cGameCasinoScreenServices::GetSwingPower() {
    const cGameActor* actor = LocalActor();
    const cAnimStateController* controller = actor != nullptr ? actor->GetAnimController(0) : nullptr;
    const cAnimStateWorkspace* workspace = controller != nullptr ? controller->GetCurrentWorkspace() : nullptr;
    // The power is the time of the workspace that animation controller 0 is playing now, so it has
    // to be read while the swing is still the current animation. Without an actor, controller or
    // workspace it is 0.
    return workspace != nullptr ? workspace->mTime : 0.0f;
}

int32_t cGameCasinoScreenServices::GetGolfDifficulty() {
    cAIManager* ai = GameAI();
    const cEconomyAI* economy = ai != nullptr ? ai->GetEconomyAI() : nullptr;
    // A difficulty of 0 is also the answer when there is no economy AI.
    return economy != nullptr ? economy->GetMicroGameValue(cEconomyAI::KIND_GOLF_BOOTH) : 0;
}

bool cGameCasinoScreenServices::IsKeyboardPrompt() { return cController::IsKeyboardMouseMode(); }

void InstallCasinoScreenServices() { SetCasinoScreenServices(&gCasinoScreenServices); }

void RemoveCasinoScreenServices() {
    // Compares before clearing, so that services installed later by someone else are not removed.
    if (GetCasinoScreenServices() == &gCasinoScreenServices) SetCasinoScreenServices(nullptr);
}
