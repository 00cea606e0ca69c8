// The player AI's frame: the logic pass of each player, the hand-over to the goal blocks, the
// local player's steps and the debug displays.
#include "source/common/ai/playerai/playerai.h"
#include "source/common/ai/playerai/playerbound.h"

#include "source/common/ai/playerai/playeraiautokxrplayer.h"
#include "source/common/ai/playerai/playeraiautovardo.h"
#include "source/common/ai/playerai/playeraibossminigamelogic.h"
#include "source/common/ai/playerai/playeraicombostationlogic.h"
#include "source/common/ai/playerai/playeraifalllogic.h"
#include "source/common/ai/playerai/playeraigrappleturnlogic.h"
#include "source/common/ai/playerai/playeraikccrankgamelogic.h"
#include "source/common/ai/playerai/playeraikcminigamelogic.h"
#include "source/common/ai/playerai/playerailooterminigamelogic.h"
#include "source/common/ai/playerai/playeraipokertablelogic.h"
#include "source/common/ai/playerai/playeraipushablelogic.h"
#include "source/common/ai/playerai/playerairecoverylogic.h"
#include "source/common/ai/playerai/playeraiusedproplogic.h"

#include <cmath>
#include <cstdio>

#include "library/renderlib/common/debugrender.h"
#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/hash.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/battlemanager/battlemanager.h"
#include "source/common/ai/missionmanager/missionmanager.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/playerweapon.h"
#include "source/common/ai/environmentmanager/triggervolumeprop.h"
#include "source/common/ai/interface/playerinterface.h"
#include "source/common/ai/inventorymanager/inventorymanager.h"
#include "source/common/ai/minigamemanager/minigamemanager.h"
#include "source/common/ai/physics/physicsobjectfactory.h"
#include "source/common/ai/physics/worldphysics.h"
#include "source/common/ai/zombieinfo.h"
#include "source/common/animation/animstatecontroller.h"
#include "source/common/assets/levelobjectmanagers.h"
#include "source/common/assets/assetmanagers/minigamesassetmanager.h"
#include "source/common/assets/gameactors/actorcomponents.h"
#include "source/common/assets/gameactors/humanactor.h"
#include "source/common/assets/level.h"
#include "source/common/cinematic/cinematicmanager.h"
#include "source/common/core/actormanager.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/config.h"
#include "source/common/core/scene.h"
#include "source/common/fe/screen/fesaveloadwrapper.h"
#include "source/common/flow/flow.h"
#include "source/common/flow/gamestatemanager.h"
#include "source/common/online/onlinesession.h"

bool gAutomatedPlayerEnabled = false;

// ---- The stand-in logics ----

// ---- Small tables ----

const char* const gGroundMaterialNames[NUM_GROUND_MATERIALS] = {
    "Generic",    "Cement",     "Ceramic",  "Dirt",         "Fabric",     "Foliage",   "Glass",
    "Grass",      "Gravel",     "MetalHollow", "MetalSolid", "Water",     "WoodHollow", "WoodSolid",
    "--Invalid--", "Plastic",   "Brick",    "ChainLink",    "Cloth",      "Concrete",  "Electrical",
    "Light",      "Neon",       "Road",     "Rubber",       "Sand",       "Stone",     "Wasteland",
    "WoodRug",    "Marble",     "MetalVent", "OldWood",     "BankMachine"};

const char* GroundMaterialName(int32_t index) {
    return index >= 0 && index < NUM_GROUND_MATERIALS ? gGroundMaterialNames[index] : "";
}

const char* GroundMaterialAlias(int32_t index) {
    // The audio surfaces the aliases name belong to the game audio, which answers here once built; a
    // material stands for itself until then.
    return index >= 0 && index < NUM_GROUND_MATERIALS ? gGroundMaterialNames[index] : "Cement";
}

tWatchPropPlacement PlaceWatchPropFor(const COORD3& feet, float heading, const COORD3& propPosition, bool force) {
    tWatchPropPlacement placement;
    // Headings run from +z toward +x.
    placement.mPosition = COORD3(feet.x + std::sin(heading) * tWatchPropPlacement::AHEAD,
                                 feet.y + tWatchPropPlacement::UP,
                                 feet.z + std::cos(heading) * tWatchPropPlacement::AHEAD);
    placement.mHeading = heading + PI;
    const float dx = propPosition.x - placement.mPosition.x;
    const float dy = propPosition.y - placement.mPosition.y;
    const float dz = propPosition.z - placement.mPosition.z;
    const float limit = tWatchPropPlacement::MOVE_DISTANCE;
    placement.mMoves = force || dx * dx + dy * dy + dz * dz > limit * limit;
    return placement;
}

// ---- The manager ----

namespace {

cActorManager* Actors(cScene* scene) { return scene != nullptr ? scene->GetActorManager() : nullptr; }

template <typename tLogic>
cPlayerAIStandInLogic* MakeLogic(cScene* scene, int32_t id) {
    return new tLogic(scene, id);
}

}  // namespace

cPlayerAI::cPlayerAI(cScene* scene) : cPlaceholderManager(scene) {
#define GM_PLAYER_LOGIC_MAKE(slot, logicClass, id, rank) \
    mLogics[PLAYER_LOGIC_##slot] = MakeLogic<logicClass>(scene, id);
    GM_PLAYER_LOGICS(GM_PLAYER_LOGIC_MAKE)
#undef GM_PLAYER_LOGIC_MAKE
    // The fall and pushable logics share the on-foot logic's melee and put-down steps.
    static_cast<cPlayerAIFallLogic*>(mLogics[PLAYER_LOGIC_FALL])->SetOnFootLogic(GetOnFootLogic());
    static_cast<cPlayerAIPushableLogic*>(mLogics[PLAYER_LOGIC_PUSHABLE])->SetOnFootLogic(GetOnFootLogic());
    static_cast<AutoVardo*>(mLogics[PLAYER_LOGIC_AUTOMATED])->SetOwner(this);
    static_cast<cPlayerAIAutoKXRPlayer*>(mLogics[PLAYER_LOGIC_GAME_SHOW])->SetOwner(this);
    // The combo station and poker table logics share its use and phone press times, turn and put-down.
    static_cast<cPlayerAIComboStationLogic*>(mLogics[PLAYER_LOGIC_COMBO_STATION])->SetOnFootLogic(GetOnFootLogic());
    static_cast<cPlayerAIPokerTableLogic*>(mLogics[PLAYER_LOGIC_POKER_TABLE])->SetOnFootLogic(GetOnFootLogic());
    Init();
}

cPlayerAI::~cPlayerAI() {
    for (cPlayerAIStandInLogic*& logic : mLogics) {
        delete logic;
        logic = nullptr;
    }
}

cPlayerAIOnFootLogic* cPlayerAI::GetOnFootLogic() const {
    return static_cast<cPlayerAIOnFootLogic*>(mLogics[PLAYER_LOGIC_ON_FOOT]);
}

void cPlayerAI::Init() {
    for (tActorCommand& command : mCommands) command.Reset();
    for (ePlayerLogicSlot slot : PLAYER_LOGIC_RESET_ORDER) mLogics[slot]->Reset();
    for (int32_t i = 0; i < NUM_PLAYERS; ++i)
        if (cPlayerActor* player = GetPlayer(i)) player->GetStatusInfo().Reset();
    ClearPrompt();
}


cPlayerActor* cPlayerAI::GetPlayer(int32_t playerIndex) const {
    cActorManager* actors = Actors(GetScene());
    if (actors == nullptr || playerIndex < 0 || playerIndex >= NUM_PLAYERS) return nullptr;
    return actors->GetPlayer(playerIndex);
}

bool cPlayerAI::IsPlaying(const cGameActor* actor) const {
    // A remote player counts as playing: its own machine drives it and this one replays it.
    return actor != nullptr && actor->IsActive() && !IsExclusiveCinematicPlaying();
}

tActorCommand* cPlayerAI::CommandOf(const cGameActor& actor) {
    const int32_t index = actor.GetPlayerIndex();
    if (index >= 0 && index < NUM_PLAYERS) return &mCommands[index];
    ++mSkippedActors;
    if (!mLoggedSkippedActor) {
        dbLog("[PlayerAI] A player actor with player index %d is skipped until it has one of 0 to 3\n", index);
        mLoggedSkippedActor = true;
    }
    return nullptr;
}

void cPlayerAI::Update(float dt) {
    for (tActorCommand& command : mCommands) command.Reset();
    ApplyCoopSnapshots();
    UpdateLogics();
    ApplyCommands();
    // Once a run, the log says which logic wrote each player's command, for the runs that only read it.
    if (!mLoggedLogicPass && mCommands[0].mLogicId != 0) {
        dbLog("[PlayerAI] Logic pass: players 0-3 driven by logics %d %d %d %d\n", mCommands[0].mLogicId,
              mCommands[1].mLogicId, mCommands[2].mLogicId, mCommands[3].mLogicId);
        mLoggedLogicPass = true;
    }
    if (AreLocalStepsAllowed()) {
        // The map and notebook buttons are the on-foot logic's too, which answers them once built.
        cScene* scene = GetScene();
        if (scene != nullptr) GetOnFootLogic()->HandlePauseButton(GetPlayer(scene->GetLocalUserPlayer()));
        UpdateWatchToggle();
    }
    UpdateInteractionPrompt();
    if (gAutomatedPlayerEnabled) mLogics[PLAYER_LOGIC_AUTOMATED]->UpdateSelf(dt);
    if (gConfig.enable_kxr_soak_test != 0) mLogics[PLAYER_LOGIC_GAME_SHOW]->UpdateSelf(dt);
    PlaceWatchProp(false);
    UpdateHeldItem();
    CheckElkHornMinigame();
}

void cPlayerAI::ApplyCoopSnapshots() {
    if (!IsCoopSessionConnected()) return;
    // The received records were read and checked (index, size, finite floats, states) when they
    // arrived; a fresh one is applied here once.
    for (int32_t i = 0; i < NUM_PLAYERS; ++i) {
        if (cPlayerActor* player = GetPlayer(i)) player->ApplyReceivedGoal();
    }
}

void cPlayerAI::UpdateLogics() {
    cScene* scene = GetScene();
    cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    cMiniGameManager* minigames = ai != nullptr ? ai->GetMiniGameManager() : nullptr;
    for (int32_t i = 0; i < NUM_PLAYERS; ++i) {
        cGameActor* player = GetPlayer(i);
        if (!IsPlaying(player)) continue;
        RunLogics(*player);
        // The running minigame sees each playing actor once a frame (the wheelbarrow reads its load).
        if (minigames != nullptr) minigames->OnActorUpdate(player, 0);
    }
}

bool cPlayerAI::Ask(ePlayerLogicSlot slot, cGameActor& actor, tActorCommand& command) {
    if (!mLogics[slot]->Execute(&actor, &command)) return false;
    command.mLogicId = PLAYER_LOGIC_IDS[slot];
    return true;
}

void cPlayerAI::RunRemote(cGameActor& actor, tActorCommand& command) {
    const cHumanStatusInfo& status = actor.GetStatusInfo();
    if (status.HasAnimRequest()) {
        FillScriptFromRequest(status.mAnimRequest, command);
        return;
    }
    // The remote animation goal replays the replicated record the status keeps, in both bodies.
    command.mType = GOAL_REMOTE_ANIM;
    command.mUpperBodyType = GOAL_REMOTE_ANIM;
    command.mLogicId = PLAYER_LOGIC_IDS[PLAYER_LOGIC_ON_FOOT];
}

void cPlayerAI::RunLogics(cGameActor& actor) {
    tActorCommand* command = CommandOf(actor);
    if (command == nullptr) return;
    // The battle's suspension of the players' input resets most of the actor's action records.
    if (IsBattleInputSuspended()) {
        cScene* scene = GetScene();
        if (cPlayerInterface* input = scene != nullptr ? scene->GetPlayerInterface() : nullptr)
            input->SuspendActionsForBattle(&actor);
    }
    if (actor.IsRemote()) {
        RunRemote(actor, *command);
        return;
    }
    GetOnFootLogic()->PreStep(&actor);
    if (gConfig.enable_kxr_soak_test != 0 && GetCurrentMiniGameKind() == GAME_SHOW_MINIGAME_KIND &&
        Ask(PLAYER_LOGIC_GAME_SHOW, actor, *command))
        return;
    for (ePlayerLogicSlot slot : PLAYER_ASK_ORDER.mSlots)
        if (Ask(slot, actor, *command)) return;
    // The automated player keeps one record of its own: it plays the scene's local hero, and the other
    // players keep their on-foot logic.
    cScene* scene = GetScene();
    const bool localHero = scene == nullptr || actor.GetPlayerIndex() == scene->GetLocalUserPlayer();
    Ask(gAutomatedPlayerEnabled && localHero ? PLAYER_LOGIC_AUTOMATED : PLAYER_LOGIC_ON_FOOT, actor, *command);
}

void cPlayerAI::ApplyCommands() {
    for (int32_t i = 0; i < NUM_PLAYERS; ++i) {
        cGameActor* player = GetPlayer(i);
        if (!IsPlaying(player)) continue;
        cActorComponents* components = GetActorComponents(player);
        const int32_t index = player->GetPlayerIndex();
        // The skip of an actor without an index was logged by its logic pass.
        if (components == nullptr || index < 0 || index >= NUM_PLAYERS) continue;
        // The goal table says which goals the player side hands over as primary and which upper-body
        // goals follow; 0 is the cleared upper body with the record's look flag.
        mCommands[index].Forward(*components, GOAL_FWD_P);
    }
}

void cPlayerAI::PrePhysicsUpdate(float dt) {
    (void)dt;
    cScene* scene = GetScene();
    const float now = scene != nullptr ? scene->GetElapsedSeconds() : 0.0f;
    for (int32_t i = 0; i < NUM_PLAYERS; ++i) {
        cGameActor* player = GetPlayer(i);
        if (player == nullptr || player->IsRemote() || !player->IsActive()) continue;
        const bool inState60 = player->GetStatusInfo().GetCurrentAnimState() == 60;
        mActionMemory[i].Choose(ChooseSkillMove(i), now, inState60);
    }
}

void cPlayerAI::OnInteractionTargetChanged(cGameActor* actor, tAIWord prop, tAIWord object) {
    if (!actor) return;
    cHumanStatusInfo& status = actor->GetStatusInfo();
    // The index of a target object that is a trigger volume, -1 for none: only the registry's own volumes
    // and then the running battle's count, and the object is compared, never cast.
    constexpr int32_t MAX_BATTLE_VOLUMES = cBattleAssetManager::LIST_CAPACITIES[cBattleAssetManager::SPAWNED_TRIGGER_VOLUMES];
    const auto volumeIndexOf = [this](const void* target) {
        for (int32_t index = 0; target != nullptr && index < cEnvironmentManager::MAX_TRIGGER_VOLUMES + MAX_BATTLE_VOLUMES; ++index) {
            const cTriggerVolumeProp* volume = ResolveTriggerVolume(index);
            if (volume != nullptr && static_cast<const void*>(volume) == target) return index;
        }
        return -1;
    };
    const int32_t before = volumeIndexOf(status.mUseTargetObject);
    status.mUseTarget = reinterpret_cast<cDynamicProp*>(prop);
    status.mUseTargetObject = reinterpret_cast<const void*>(object);
    // A use-button volume is a target only while the player stands in it: it becomes the volume the
    // use step runs, and stops being it when the target moves on (a volume set otherwise is kept).
    const int32_t after = volumeIndexOf(status.mUseTargetObject);
    const int32_t current = status.mTriggerVolume;
    if (after >= 0)
        status.mTriggerVolume = after;
    else if (before >= 0 && status.mTriggerVolume == before)
        status.mTriggerVolume = -1;
    // The volume the player is no longer in hears that he left it.
    if (current >= 0 && status.mTriggerVolume != current)
        if (cTriggerVolumeProp* left = ResolveTriggerVolume(current)) left->OnActorLeft(GetScene(), actor);
}

void cPlayerAI::OnNotify47(cProp* prop) {
    if (prop == nullptr) return;
    if (AutoVardo* vardo = AutoVardoOf(*this)) vardo->ForgetProp(static_cast<cDynamicProp*>(prop->AsDynamicProp()));
}

void cPlayerAI::OnLevelReady() {
    cActorManager* actors = Actors(GetScene());
    if (actors == nullptr) return;
    for (int32_t i = 0; i < NUM_PLAYERS; ++i) actors->ActivateNextPlayer();
    int32_t active = 0;
    for (int32_t i = 0; i < NUM_PLAYERS; ++i) {
        const cPlayerActor* player = actors->GetPlayer(i);
        active += player != nullptr && player->mRole == ROLE_PLAYER ? 1 : 0;
    }
    // Only the local user has joined: its player is spawned into the level, the other slots stay
    // inactive (neither simulated nor drawn) until a player joins them or a session fills them.
    const int32_t local = GetScene() != nullptr ? GetScene()->GetLocalUserPlayer() : 0;
    int32_t playing = 0;
    for (int32_t i = 0; i < NUM_PLAYERS; ++i) {
        cPlayerActor* player = actors->GetPlayer(i);
        if (player == nullptr || player->IsRemote()) continue;
        player->SetInactive(i != local);
        playing += i == local ? 1 : 0;
    }
    dbLog("[PlayerAI] Level ready: %d player actors active, %d playing\n", active, playing);
}

void cPlayerAI::UpdateWatchToggle() {
    cScene* scene = GetScene();
    if (scene == nullptr) return;
    const int32_t local = scene->GetLocalUserPlayer();
    cGameActor* player = GetPlayer(local);
    if (player == nullptr || !IsWatchTogglePressed(local)) return;
    // The mission manager's waiting call and the phone tutorial are the missions'; they take the
    // press here once built. Watch mode goes in and out through the AI manager's notifications.
    cAIManager* ai = scene->GetAIManager();
    if (ai == nullptr) return;
    if (IsInWatchMode(*player))
        ai->OnCinematicInterrupt(player);
    else
        ai->OnWatchModeEnter(player);
}

void cPlayerAI::PlaceWatchProp(bool force) {
    for (int32_t i = 0; i < NUM_PLAYERS; ++i) {
        cPlayerActor* player = GetPlayer(i);
        if (player == nullptr || !IsInWatchMode(*player)) continue;
        cDynamicProp* watch = player->GetStatusInfo().mWatchProp.Get();
        if (watch == nullptr || watch->mTransform == nullptr) continue;
        const tWatchPropPlacement placement =
            PlaceWatchPropFor(player->GetPosition(), player->GetHeading(), watch->mTransform->mPosition, force);
        if (!placement.mMoves) continue;
        watch->SetPosition(placement.mPosition);
        watch->SetRotation(QUAT::FromAxisAngle(COORD3(0.0f, 1.0f, 0.0f), placement.mHeading, false));
    }
}

void cPlayerAI::UpdateHeldItem() {
    // The on-foot pick-up asks for the stowed current item back in the hands once the pick-up plays.
    cScene* scene = GetScene();
    cGameActor* player = scene != nullptr ? GetPlayer(scene->GetLocalUserPlayer()) : nullptr;
    if (player == nullptr) return;
    cHumanStatusInfo& status = player->GetStatusInfo();
    if (!status.IsInAnimStateSet21() || !status.mInventory.mReEquip) return;
    cAIManager* ai = scene->GetAIManager();
    cInventoryManager* inventory = ai != nullptr ? ai->GetInventoryManager() : nullptr;
    const cDynamicProp* first = inventory != nullptr ? inventory->GetInventoryItem(player, 0) : nullptr;
    if (first != nullptr && first->IsHidden() != 0) inventory->RefreshHeldItem(player);
    status.mInventory.mReEquip = false;
}

void cPlayerAI::CheckElkHornMinigame() {
    static constexpr uint32_t ELK_HORNS[] = {HashName("MinigameElkHornRed"), HashName("MinigameElkHornBlue"),
                                             HashName("MinigameElkHornGreen"), HashName("MinigameElkHornYellow")};
    cScene* scene = GetScene();
    cGameActor* player = scene != nullptr ? GetPlayer(scene->GetLocalUserPlayer()) : nullptr;
    if (player == nullptr || !player->GetStatusInfo().mGrappled) return;
    cDynamicProp* held = player->GetStatusInfo().GetHeldObject();
    if (held == nullptr || held->CheckFlag2(STOWED_BIT)) return;
    const uint32_t name = held->GetItemNameHash();
    for (uint32_t horn : ELK_HORNS)
        if (name == horn) return;
    held->SetStowed(true, scene, false);
}

// ---- The world the manager asks ----

bool cPlayerAI::IsExclusiveCinematicPlaying() const {
    cScene* scene = GetScene();
    const cCinematicManager* cinematics = scene != nullptr ? scene->GetCinematicManager() : nullptr;
    return cinematics != nullptr && cinematics->IsExclusiveCinematicPlaying();
}

int32_t cPlayerAI::GetCurrentMiniGameKind() const {
    cScene* scene = GetScene();
    cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    const cMiniGameManager* minigames = ai != nullptr ? ai->GetMiniGameManager() : nullptr;
    if (minigames == nullptr || minigames->GetCurrentMiniGame() == NO_MINIGAME) return -1;
    // The manager keeps the running minigame by its kind.
    return minigames->GetCurrentMiniGame();
}

bool cPlayerAI::IsBattleInputSuspended() const {
    // The battles' input suspension query is the boss battles', which answer here once built.
    return false;
}

bool cPlayerAI::IsCoopSessionConnected() const { return IsSessionFullyConnected(); }

bool cPlayerAI::AreLocalStepsAllowed() const {
    const cFlow* flow = cFlow::Instance();
    const GamestateMan* state = flow != nullptr ? flow->GetGameStateManager() : nullptr;
    if (state != nullptr && state->IsBusy(true)) return false;
    // The mission manager's blocking flag: the story abandoned.
    cScene* scene = GetScene();
    const cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    const cMissionManager* missions = ai != nullptr ? ai->GetMissionManager() : nullptr;
    return missions == nullptr || !missions->mStoryAbandoned;
}

int32_t cPlayerAI::ChooseSkillMove(int32_t playerIndex) const {
    cScene* scene = GetScene();
    cPlayerInterface* input = scene != nullptr ? scene->GetPlayerInterface() : nullptr;
    cPlayerActor* player = GetPlayer(playerIndex);
    return input != nullptr && player != nullptr ? input->ChooseSkillMove(player) : tPlayerActionMemory::NO_ACTION;
}

bool cPlayerAI::IsInWatchMode(const cGameActor& actor) const { return actor.GetStatusInfo().mEvents.mInWatchMode; }

int32_t cPlayerAI::GetGameType() const {
    // The game type is the game object's (game core), which carries none yet: an ordinary story game.
    return 0;
}

int32_t cPlayerAI::GetCurrentLevelId() const {
    cScene* scene = GetScene();
    cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    const cLevel* level = ai != nullptr ? ai->GetLevel() : nullptr;
    return level != nullptr ? level->GetLevelId() : -1;
}

bool cPlayerAI::IsMinigameArena() const {
    cScene* scene = GetScene();
    const cMinigamesAssetManager* minigames = scene != nullptr ? scene->GetMinigamesAssetManager() : nullptr;
    return minigames != nullptr && minigames->IsActive();
}

float cPlayerAI::RandomUnit() { return RandomFloat(1.0f); }

int32_t cPlayerAI::GetMissionState() const {
    // The radio level that rings (2 and 3 let a call start).
    cScene* scene = GetScene();
    const cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    const cMissionManager* missions = ai != nullptr ? ai->GetMissionManager() : nullptr;
    return missions != nullptr ? missions->GetActiveQueueLevel() : 0;
}

bool cPlayerAI::IsFrontEndSaveFlagSet() const {
    // The front end's flag that keeps the other player's ride out of a save: the save and load wrapper
    // runs an operation.
    return cFESaveLoadWrapper::IsSaveFlagSet();
}


bool cPlayerAI::IsHostOrOfflineHere() const { return IsHostOrOffline(); }

bool cPlayerAI::IsSessionFullyConnectedHere() const { return IsNetworkSessionActive(); }

bool cPlayerAI::CastWatchRay(const COORD3& from, const COORD3& to) const {
    cPhysicsObjectFactory* factory = GetPhysicsObjectFactory();
    cPhysicsObject* filter = factory != nullptr ? factory->GetQueryFilter(QUERY_ACTOR_CHECK_SUPPORT) : nullptr;
    cRayCastHit hit;
    return WorldRayCast(filter, from, to, &hit);
}

bool cPlayerAI::IsWatchTogglePressed(int32_t playerIndex) const {
    cScene* scene = GetScene();
    cPlayerInterface* input = scene != nullptr ? scene->GetPlayerInterface() : nullptr;
    const cPlayerActor* player = GetPlayer(playerIndex);
    return input != nullptr && player != nullptr && input->IsWatchPressed(player) && input->CanUseWatch(player);
}

// ---- The debug displays ----

void cPlayerAI::Render(int32_t viewKind) {
    (void)viewKind;
    if (gFinal) return;
    DrawLocalPlayerTrace();
    RenderRemotePlayerPositions();
    // The session's own display, the zombies' awareness spheres and the automated player's status
    // text join here with the online session's display, the zombie debug switches and the automated
    // player.
}

bool GetPlayerPositionOfIndex(const cScene& scene, const tPlayerBoundObject& object, COORD3& out) {
    const cPlayerActor* player = scene.GetPlayer(object.mPlayerIndex);
    if (player == nullptr) return false;
    out = player->GetPosition();
    return true;
}

int32_t cPlayerAI::RenderRemotePlayerPositions() {
    if (gConfig.RenderRemotePlayerPosition == 0) return 0;
    cDebugRender* render = GetDebugRender();
    if (render == nullptr) return 0;
    float y = REMOTE_POSITION_Y;
    int32_t lines = 0;
    for (int32_t index = 0; index < NUM_PLAYERS; ++index) {
        const cPlayerActor* player = GetPlayer(index);
        if (player == nullptr || !player->IsRemote()) continue;
        const COORD3 position = player->GetPosition();
        char line[64];
        std::snprintf(line, sizeof(line), REMOTE_POSITION, index, position.x, position.y, position.z);
        render->DrawText(REMOTE_POSITION_X, y, 0.0f, 1.0f, 0.0f, 1.0f, line, 0.0f, false, 1.0f);
        y += REMOTE_POSITION_STEP;
        ++lines;
    }
    return lines;
}

void cPlayerAI::DrawLocalPlayerTrace() {
    if (gConfig.RenderLocalPlayerPosition == 0) return;
    cScene* scene = GetScene();
    cDebugRender* render = GetDebugRender();
    cGameActor* player = scene != nullptr ? GetPlayer(scene->GetLocalUserPlayer()) : nullptr;
    if (render == nullptr || player == nullptr) return;
    constexpr float X = 0.05f;
    constexpr float Y = 0.1f;
    char line[160];
    const COORD3 position = player->GetPosition();
    std::snprintf(line, sizeof(line), TRACE_POSITION, position.x, position.y, position.z, player->GetHeading());
    render->DrawText(X, Y, 1.0f, 1.0f, 1.0f, 1.0f, line, 0.0f, false, 1.0f);
    if (gConfig.audio_draw_surface_debug_text == 0) return;
    const int32_t material = GroundMaterialUnder(*player);
    std::snprintf(line, sizeof(line), TRACE_GROUND, GroundMaterialName(material), GroundMaterialAlias(material));
    render->DrawText(X, Y + TRACE_LINE_STEP, 1.0f, 1.0f, 1.0f, 1.0f, line, 0.0f, false, 1.0f);
}

int32_t cPlayerAI::GroundMaterialUnder(const cGameActor& actor) const {
    // A short ray down from above the feet with the actors' support filter: the level's surface
    // material where it has one, the first material where it has none.
    cPhysicsObjectFactory* factory = GetPhysicsObjectFactory();
    cPhysicsObject* filter = factory != nullptr ? factory->GetQueryFilter(QUERY_ACTOR_CHECK_SUPPORT) : nullptr;
    const COORD3 feet = actor.GetPosition();
    cRayCastHit hit;
    if (!WorldRayCast(filter, feet + COORD3(0.0f, GROUND_RAY_LIFT, 0.0f), feet - COORD3(0.0f, GROUND_RAY_DROP, 0.0f),
                      &hit) ||
        !hit.mHasMaterial)
        return 0;
    return hit.mMaterial;
}

void cPlayerAI::DebugText(int32_t viewKind, tDebugTextCursor* cursor, float lineHeight) {
    (void)viewKind;
    if (gAutomatedPlayerEnabled)
        if (AutoVardo* vardo = AutoVardoOf(*this)) vardo->DebugText();
    if (gFinal || cursor == nullptr || gConfig.online_display_host_status == 0) return;
    if (cDebugRender* render = GetDebugRender()) {
        render->DrawText(cursor->mX, cursor->mY, 1.0f, 1.0f, 1.0f, 1.0f, HOST_STATUS_TITLE, 0.0f, false, 1.0f);
        render->DrawText(cursor->mX, cursor->mY + lineHeight, 1.0f, 1.0f, 1.0f, 1.0f,
                         IsHostOrOffline() ? "Host" : "Client", 0.0f, false, 1.0f);
    }
    cursor->mY += 2.0f * lineHeight;
}
