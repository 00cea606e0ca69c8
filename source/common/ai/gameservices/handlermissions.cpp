// The game's answers of the handler services about missions and levels.
#include "source/common/ai/aimanager.h"
#include "source/common/ai/environmentmanager/environmenthandlers.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/gameservices/handlerservices.h"
#include "source/common/ai/gameservices/playerdatatrackerservices.h"
#include "source/common/ai/gameservices/gamescene.h"
#include "source/common/ai/missionmanager/missionmanager.h"
#include "source/common/ai/missionmanager/missionplayeractions.h"
#include "source/common/ai/safehousemanager/safehousemanager.h"
#include "source/common/assets/assetfactoryobjects/item/actoritems.h"
#include "source/common/assets/gameactors/actorstatusinfo/npcstatusinfo.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/ai/timemanager/timemanager.h"
#include "source/common/cinematic/cinematicmanager.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/scene.h"
#include "source/common/flow/flow.h"
#include "source/common/storage/gamedata.h"
#include "source/common/storage/playerdatatracker.h"

// Left neutral here: the item and trigger objects (the missions' triggers and objectives answer
// them), the characters' loading
// marks and the level transition's flag, level step and game data (the level flow and the player's game
// data answer them).

namespace {
// Goes through the game data singleton, not the scene, so the skill methods below work without a
// scene. Null means that there is no game data or no tracker yet.
cPlayerDataTracker* Tracker() {
    const cGameData* data = cGameData::Instance();
    return data != nullptr ? data->GetTracker() : nullptr;
}
}  // namespace

bool cGameHandlerServices::HasSkill(int32_t, int32_t skill) {
    // The player number is not used: the answer is that of the one tracker in the local game data.
    // Without a tracker the skill counts as missing.
    const cPlayerDataTracker* tracker = Tracker();
    return tracker != nullptr && tracker->HasSkill(skill);
}

void cGameHandlerServices::RecordSkill(int32_t, int32_t skill) {
    if (cPlayerDataTracker* tracker = Tracker()) tracker->AddSkill(skill, false);
}

void cGameHandlerServices::GiveMissionManagerProp(int32_t player, int32_t propInstanceId) {
    cAIManager* ai = mScene != nullptr ? mScene->GetAIManager() : nullptr;
    cMissionManager* missions = ai != nullptr ? ai->GetMissionManager() : nullptr;
    const cEnvironmentManager* environment = ai != nullptr ? ai->GetEnvironmentManager() : nullptr;
    // Both managers are needed: the environment turns the instance id into a prop and the mission
    // manager keeps it. Checking them together means nothing is half done.
    if (missions == nullptr || environment == nullptr) return;
    cDynamicProp* prop = environment->GetDynamicPropByInstanceId(propInstanceId);
    // An id that no longer names a prop leaves the player's earlier mission prop in place, since
    // SetPlayerProp is not called with null.
    if (prop == nullptr) return;
    missions->SetPlayerProp(player, prop);
    dbLog("[MISSION] Player %d is given the mission prop %d\n", player, propInstanceId);
}

void cGameHandlerServices::AwardAchievement(cGameActor* actor, int32_t achievement) {
    AwardLocalPlayerAchievement(actor, achievement);
}

bool cGameHandlerServices::AllowsQueenBees() {
    cAIManager* ai = mScene != nullptr ? mScene->GetAIManager() : nullptr;
    const cMissionManager* missions = ai != nullptr ? ai->GetMissionManager() : nullptr;
    // The permission is a byte among the mission manager's story bytes, and a missing manager
    // counts as not allowed.
    return missions != nullptr && missions->mStoryBytes[1] != 0;
}

bool cGameHandlerServices::IsInMissionContext(cGameActor* actor) {
    // The scene is taken from the actor, not from mScene, so the question is put to the missions
    // of the scene where the actor is.
    cScene* scene = actor != nullptr ? actor->GetGameScene() : nullptr;
    cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    const cMissionManager* missions = ai != nullptr ? ai->GetMissionManager() : nullptr;
    return missions != nullptr && missions->IsRingingFor(actor);
}

// A mission's result, as the host decided it, with its release-NPCs and silent flags.
void cGameHandlerServices::SetMissionRunning(cMission* mission, int32_t player, bool succeeded, bool releaseNPCs,
                                             bool silent) {
    if (mission == nullptr) return;
    if (succeeded)
        mission->Succeed(player, releaseNPCs, silent);
    else
        mission->Fail(player, releaseNPCs, silent);
}

// A remark the host chose for this player: its sequencer starts it (the handler asks once per player
// for the whole audience).
void cGameHandlerServices::RunMissionObject(cMissionAction* object, int32_t player) {
    // The type test is what makes the static_cast below valid, as that cast checks nothing at run
    // time. The parent gets the same test before it is cast to a sequencer, and a remark outside a
    // sequencer is not started.
    if (object == nullptr || object->GetType() != cMissionAmbientNPCDialog::TYPE) return;
    cMissionAction* parent = cMissionAction::AsAction(object->GetParent());
    if (parent == nullptr || parent->GetType() != cMissionNPCAmbientDialogSequencer::TYPE) return;
    static_cast<cMissionNPCAmbientDialogSequencer*>(parent)->StartRemark(
        mScene, static_cast<cMissionAmbientNPCDialog*>(object), player);
}

void cGameHandlerServices::RunObjective(cMissionAction* object, cMission* mission, int32_t player, bool succeeded) {
    cMissionObjective* objective = cMissionObjective::Of(object);
    // A record may name any object of the mission's tree: only its blocks' objectives take an outcome.
    if (objective == nullptr || mission == nullptr || !mission->HoldsObjective(objective)) {
        dbLog("[MISSION] MissionTrigger %d names no objective of mission %s: skipped\n", succeeded ? 9 : 10,
                 mission != nullptr ? mission->mName.GetText() : "(none)");
        return;
    }
    // The mission's own scene is preferred, and the services' scene steps in when the mission has
    // none.
    cScene* scene = mission->mScene != nullptr ? mission->mScene : mScene;
    if (succeeded) {
        // The state is set before OnSucceeded runs, so code reached from that call already finds
        // the objective settled. The failure branch keeps the same order.
        objective->SetSucceeded();
        dbLog("[MISSION] Objective %s of %s succeeded for player %d\n", objective->GetName(), mission->mName.GetText(),
              player);
        objective->OnSucceeded(scene, player, mission);
    } else {
        objective->SetFailed();
        dbLog("[MISSION] Objective %s of %s failed for player %d\n", objective->GetName(), mission->mName.GetText(),
              player);
        objective->OnFailed(scene, player, mission);
    }
}

// The action performs itself; a definition is never performed.
bool cGameHandlerServices::ExecuteMissionAction(cMissionAction* action, cScene* scene,
                                                const cMissionActionExecuteBroadcastEvent& record) {
    // False tells the caller that nothing was performed, either for a null action or for a
    // definition.
    if (action == nullptr || action->GetType() == cMissionDefinition::TYPE) return false;
    if (!gFinal) dbPrintf("[EXECUTE] %s\n", action->GetName() != nullptr ? action->GetName() : "");
    action->Execute(scene != nullptr ? scene : mScene, record);
    return true;
}

uint32_t cGameHandlerServices::GetMissionObjectClassHash(const cMissionAction* object) {
    // The type value serves as the class hash, with 0 standing for no object.
    return object != nullptr ? object->GetType() : 0;
}

void cGameHandlerServices::ClearMissionDialogue(cGameActor* npc) {
    // An actor without an NPC status is skipped, so this can be called for an actor that is not an
    // NPC.
    if (cNPCStatusInfo* status = npc != nullptr ? npc->GetNPCStatusInfo() : nullptr) status->mMissionDialogue = nullptr;
}

void cGameHandlerServices::EndTheatreVisit(bool watchedCompletely) {
    cAIManager* ai = mScene != nullptr ? mScene->GetAIManager() : nullptr;
    if (cEnvironmentManager* environment = ai != nullptr ? ai->GetEnvironmentManager() : nullptr)
        EndMovie(environment->mTheatre, watchedCompletely);
}

void cGameHandlerServices::SetClockEnding(int32_t endingType, bool asLevel, int32_t level, const char* cinematicName) {
    cAIManager* ai = mScene != nullptr ? mScene->GetAIManager() : nullptr;
    cTimeManager* clock = ai != nullptr ? ai->GetTimeManager() : nullptr;
    // Without a clock the request is dropped here and no ending is set.
    if (clock == nullptr) return;
    tClockEnding ending;
    ending.mEndingType = endingType;
    ending.mPlayAsLevel = asLevel;
    ending.mLevel = level;
    // The name is copied into the ending's own buffer, with NAME_LENGTH as the limit, so the
    // ending does not depend on the caller's string. A null name becomes an empty one.
    SafeStrCopy(ending.mCinematicName, cinematicName != nullptr ? cinematicName : "", tClockEnding::NAME_LENGTH);
    clock->EndGame(ending);
}

bool cGameHandlerServices::IsExclusiveCinematicInFlowState5() {
    const cCinematicManager* cinematics = mScene != nullptr ? mScene->GetCinematicManager() : nullptr;
    const cFlow* flow = cFlow::Instance();
    // Both conditions must hold: an exclusive cinematic played in another flow state answers
    // false, and so does gameplay without one.
    return cinematics != nullptr && cinematics->IsExclusiveCinematicPlaying() && flow != nullptr &&
           flow->GetFlowIndex() == cFlow::FLOW_GAMEPLAY;
}

// ---- The safe house's rooms ----

void cGameHandlerServices::MoveSafehousePlayer(int32_t player, int32_t areaToEmpty, int32_t areaToFill) {
    // The game services' scene stands in when this object has no scene of its own, so the move
    // still reaches the safe house.
    cScene* scene = mScene != nullptr ? mScene : GetGameServicesScene();
    cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    if (cSafeHouseManager* safeHouse = ai != nullptr ? ai->GetSafeHouseManager() : nullptr)
        safeHouse->SetAreaPopulation(player, areaToEmpty, areaToFill);
}
