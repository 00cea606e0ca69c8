// The booth's actor, as the game actor and the pads have it.
#include "source/common/ai/gameservices/microgameservices.h"

#include "source/common/ai/aimanager.h"
#include "source/common/ai/avmanager/avmanager.h"
#include "source/common/ai/economyai/economyai.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/interface/playerinterface.h"
#include "source/common/assets/gameactors/actorcomponents.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/core/actormanager.h"
#include "source/common/core/controller.h"
#include "source/common/core/game.h"
#include "source/common/core/scene.h"
#include "library/frontendlib/common/femanager.h"
#include "source/common/storage/gamedata.h"
#include "source/common/storage/playerdatatracker.h"

namespace {

// Answers what a microgame booth asks about the player's record, the scene's managers and the
// actor using it. Record values come from the tracker of the game data, scene-wide answers from
// the current game scene, and actor answers from the actor itself or its own scene. A missing
// tracker, scene or manager gives a neutral answer. A booth's end runs through ReturnActor, which
// places the actor and then hands over to ReleaseActor to end the microgame goal.
cGameMicroGameServices gMicroGameServices;

}  // namespace

namespace {

// Looked up afresh on each call and not cached, so the getters follow the tracker the game data
// holds at that moment. Null without game data.
const cPlayerDataTracker* Tracker() {
    const cGameData* data = cGameData::Instance();
    return data != nullptr ? data->GetTracker() : nullptr;
}

cScene* CurrentGameScene() {
    cGame* game = cGame::Instance();
    return game != nullptr ? game->GetGameScene() : nullptr;
}

// Accepts a null scene, so the result of CurrentGameScene can be passed in untested.
cEconomyAI* EconomyOf(cScene* scene) {
    cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    return ai != nullptr ? ai->GetEconomyAI() : nullptr;
}

}  // namespace

float cGameMicroGameServices::GetPlayerHealth() {
    const cPlayerDataTracker* tracker = Tracker();
    // Zero also stands for a missing tracker, so the caller can't tell that from a player with no
    // health left.
    return tracker != nullptr ? tracker->mHealth : 0.0f;
}

int32_t cGameMicroGameServices::GetPlayerMoney() {
    const cPlayerDataTracker* tracker = Tracker();
    return tracker != nullptr ? tracker->mMoney : 0;
}

int32_t cGameMicroGameServices::GetProgressValue(int32_t kind) {
    const cPlayerDataTracker* tracker = Tracker();
    return tracker != nullptr ? tracker->GetCountByType(kind) : 0;
}

uint32_t cGameMicroGameServices::GetStakeLevel() {
    const cPlayerDataTracker* tracker = Tracker();
    return tracker != nullptr ? tracker->GetStakeLevel() : 0;
}

bool cGameMicroGameServices::IsMicroGameBusy(int32_t kind) {
    const cEconomyAI* economy = EconomyOf(CurrentGameScene());
    // Without an economy AI no kind counts as busy.
    return economy != nullptr && economy->QueryMicroGame(kind);
}

void cGameMicroGameServices::NotifyMicroGame(cGameActor* actor, cMicroGame* booth, int32_t kind) {
    cDynamicProp* prop = booth != nullptr ? booth->GetOwner() : nullptr;
    // The scene is taken from the booth's prop first, then from the actor, and last from the
    // running game. With a null booth and an actor in a scene, the actor's scene hears the call.
    cScene* scene = prop != nullptr && prop->mScene != nullptr             ? prop->mScene
                    : actor != nullptr && actor->GetGameScene() != nullptr ? actor->GetGameScene()
                                                                           : CurrentGameScene();
    cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    // The prop's address travels as an integer word. With no booth, or a booth without an owner,
    // the pointer converted is null.
    if (ai != nullptr) ai->OnActorUsesObject(actor, reinterpret_cast<tAIWord>(prop), kind);
}

int32_t cGameMicroGameServices::GetCurrentScreenId() { return cFEManager::GetCurrentScreenId(); }

void cGameMicroGameServices::ResetExplosives() {
    cScene* scene = CurrentGameScene();
    cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    if (cAVManager* av = ai != nullptr ? ai->GetAVManager() : nullptr) av->ResetExplosives();
}

bool cGameMicroGameServices::IsActionPressed(const cGameActor& actor, int32_t action) {
    cScene* scene = actor.GetGameScene();
    cPlayerInterface* buttons = scene != nullptr ? scene->GetPlayerInterface() : nullptr;
    return buttons != nullptr && buttons->IsActionPressed(&actor, action, false);
}

int32_t cGameMicroGameServices::GetUserIndex(const cGameActor& actor) {
    // Valid indices run from 0 to MAX_USER_PLAYERS - 1. Non-players and indices outside that range
    // give FREE, the booth's own mark for having no user.
    return actor.IsPlayer() && actor.mIndex >= 0 && actor.mIndex < MAX_USER_PLAYERS ? actor.mIndex : cMicroGame::FREE;
}

bool cGameMicroGameServices::IsLocal(const cGameActor& actor) { return !actor.IsRemote(); }

bool cGameMicroGameServices::IsRemote(const cGameActor& actor) { return actor.IsRemote(); }

COORD3 cGameMicroGameServices::GetActorPosition(const cGameActor& actor) { return actor.GetPosition(); }

bool cGameMicroGameServices::IsInAnimStateSet661(const cGameActor& actor) {
    return actor.GetStatusInfo().IsInAnimStateSet661();
}

bool cGameMicroGameServices::IsBlockedForActivity(const cGameActor& actor) {
    const cHumanStatusInfo& status = actor.GetStatusInfo();
    // The status's blocking byte comes with the status rules of the actor's hold and carry links.
    return status.IsInAnimState870() || status.IsInAnimStateSet162() || status.mCarrying;
}

void cGameMicroGameServices::ReturnActor(cGameActor& actor, const COORD3& position) {
    // The order matters: the position is set first, because the physics sync copies the actor's
    // transform, and the goal is released once the actor stands in place.
    actor.SetPosition(position);
    actor.SyncPhysicsToTransform();
    ReleaseActor(actor);
}

void cGameMicroGameServices::ReleaseActor(cGameActor& actor) {
    cActorComponents* goals = GetActorComponents(&actor);
    // A microgame goal that is requested but not yet running is cancelled too. With neither field
    // on GOAL_MICROGAME nothing is asked for, so an actor already busy with another goal is not
    // interrupted.
    if (goals != nullptr && (goals->mCurrentGoal == GOAL_MICROGAME || goals->mRequestedGoal == GOAL_MICROGAME))
        goals->RequestGoalIdle({}, __FILE__, __LINE__);
}

void cGameMicroGameServices::SetActorUp(cGameActor& actor) { actor.SetUpAxis(COORD3(0.0f, 1.0f, 0.0f)); }

bool cGameMicroGameServices::HasIdleLocalPlayer() {
    cGame* game = cGame::Instance();
    cScene* scene = game != nullptr ? game->GetGameScene() : nullptr;
    cActorManager* actors = scene != nullptr ? scene->GetActorManager() : nullptr;
    const int32_t local = scene != nullptr ? scene->GetLocalUserPlayer() : -1;
    // Covers a missing game or scene as well, since both leave the actor manager null and the
    // local index at -1. It also keeps the index within the user players before the lookup.
    if (actors == nullptr || local < 0 || local >= MAX_USER_PLAYERS) return false;
    cGameActor* player = actors->GetActiveActor(local);
    cActorComponents* goals = GetActorComponents(player);
    // Looks at the running goal alone: a player whose microgame goal is merely requested still
    // counts as idle here, while ReleaseActor would act on that request.
    return goals != nullptr && goals->mCurrentGoal != GOAL_MICROGAME;
}

void InstallMicroGameServices() { SetMicroGameServices(&gMicroGameServices); }

void RemoveMicroGameServices() {
    // Clears the registration only while this object is the installed one, so services installed
    // later by someone else stay in place.
    if (&GetMicroGameServices() == &gMicroGameServices) SetMicroGameServices(nullptr);
}
