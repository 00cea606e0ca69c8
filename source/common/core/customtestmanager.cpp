// The test interpreter's commands, base commands, notifications and load timing.
#include "source/common/core/customtestmanager.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "library/audiolib/common/audiomixer.h"
#include "library/audiolib/common/audioparams.h"
#include "source/common/audio/audiomanager.h"
#include "library/audiolib/common/audiostore.h"
#include "library/audiolib/common/audiostream.h"
#include "library/audiolib/common/audiostreammanager.h"
#include "library/movielib/common/frontendmoviemanager.h"
#include "library/renderlib/common/clipinfomanager.h"
#include "library/renderlib/common/framedump.h"
#include "library/renderlib/common/particleeffectmanager.h"
#include "library/renderlib/common/renderdebugvariables.h"
#include "library/renderlib/common/renderobject.h"
#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/hash.h"
#include "library/systemlib/common/memory.h"
#include "library/systemlib/common/memorynanny.h"
#include "library/systemlib/common/stringname.h"
#include "library/systemlib/common/timer.h"
#include "platform/shell/shell.h"
#include "platform/sockets/sockets.h"
#include "source/common/ai/achievementmanager/achievementmanager.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/aistreams.h"
#include "source/common/ai/avmanager/avmanager.h"
#include "source/common/ai/avmanager/sequencer.h"
#include "source/common/ai/battlemanager/battlemanager.h"
#include "source/common/ai/broadcastmanager.h"
#include "source/common/ai/safehousemanager/safehousemanager.h"
#include "source/common/ai/bulkactoraimanager/bulkactoraimanager.h"
#include "source/common/ai/clothingmanager/clothingmanager.h"
#include "source/common/ai/combatmanager/combatmanager.h"
#include "source/common/ai/economyai/economyai.h"
#include "source/common/ai/foodanddrinkmanager/foodanddrinkmanager.h"
#include "source/common/ai/environmentmanager/bullet.h"
#include "source/common/ai/environmentmanager/door.h"
#include "source/common/ai/environmentmanager/dispensers.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/dynamicpropdamage.h"
#include "source/common/ai/environmentmanager/propjoinstream.h"
#include "source/common/ai/minigamemanager/minigamemanager.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/vehicle.h"
#include "source/common/ai/environmentmanager/proppass.h"
#include "source/common/ai/environmentmanager/explosive.h"
#include "source/common/ai/environmentmanager/launchers.h"
#include "source/common/ai/environmentmanager/microgame.h"
#include "source/common/ai/environmentmanager/slotmachine.h"
#include "source/common/ai/environmentmanager/slotmachinehuge.h"
#include "source/common/ai/environmentmanager/propspawnrequest.h"
#include "source/common/ai/environmentmanager/pushable.h"
#include "source/common/ai/environmentmanager/smallrecords.h"
#include "source/common/ai/handlerservices.h"
#include "source/common/ai/handlersupport.h"
#include "source/common/ai/hitinfo.h"
#include "source/common/ai/interface/divagames/divafireworks.h"
#include "source/common/ai/interface/playerinterface.h"
#include "source/common/ai/interface/playertargetfinder.h"
#include "source/common/ai/inventorymanager/inventorymanager.h"
#include "source/common/ai/minigamemanager/minigamemanager.h"
#include "source/common/ai/effectspawner/effectspawner.h"
#include "source/common/ai/missionmanager/missionconditions.h"
#include "source/common/ai/missionmanager/missionmanager.h"
#include "source/common/ai/missionmanager/missionpresentationactions.h"
#include "source/common/assets/levelobjectmanagers.h"
#include "source/common/ai/npcai/assignments/npcaistandinlogics.h"
#include "source/common/ai/npcai/bossstates/npcaibossstateinfo.h"
#include "source/common/ai/npcai/npcai.h"
#include "source/common/ai/npcai/util/bosssight.h"
#include "source/common/ai/npcmanager/npcmanager.h"
#include "source/common/ai/npcpartymanager/npcpartymanager.h"
#include "source/common/ai/pathfinding/navmesh.h"
#include "source/common/ai/pathfinding/pathfinder.h"
#include "source/common/assets/assetfactoryobjects/item/actoritems.h"
#include "source/common/ai/physics/worldphysics.h"
#include "source/common/ai/physics/zombieragdoll.h"
#include "source/common/ai/playerai/playerai.h"
#include "source/common/ai/playerai/playeraiautokxrplayer.h"
#include "source/common/ai/playerai/playeraiautovardo.h"
#include "source/common/ai/playerzombiemeter.h"
#include "source/common/ai/pokergamemanager/pokergamemanager.h"
#include "source/common/ai/thememanager/thememanager.h"
#include "source/common/ai/missiontimerdisplay/missiontimerdisplay.h"
#include "source/common/ai/timemanager/timemanager.h"
#include "source/common/ai/weaponmanager/weaponmanager.h"
#include "source/common/ai/zombiedamage.h"
#include "source/common/ai/zombiedebugtext.h"
#include "source/common/ai/zombieeventsmanager/zombieeventsmanager.h"
#include "source/common/ai/zombieinfo.h"
#include "source/common/ai/zonemanager/propinstancerenderer.h"
#include "source/common/ai/zonemanager/zone.h"
#include "source/common/ai/zonemanager/zonemanager.h"
#include "source/common/ai/zonemanager/streamingworld.h"
#include "source/common/ai/zonemanager/zonestreamingloader.h"
#include "source/common/animation/animstatecontroller.h"
#include "source/common/assets/assetfactoryobjects/item/weapon/weaponattackworld.h"
#include "source/common/assets/assetfactoryobjects/item/weapon/weaponitems.h"
#include "source/common/assets/assetmanager.h"
#include "source/common/assets/assetmanagers/zombiemanager/zombiemanager.h"
#include "source/common/assets/gameactors/actorcomponents.h"
#include "source/common/assets/gameactors/actorstatusinfo/npcstatusinfo.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/assets/gameactors/humanactor.h"
#include "source/common/assets/level.h"
#include "source/common/assets/levelnames.h"
#include "source/common/camera/camerabehavior.h"
#include "source/common/camera/camerabehaviormanual.h"
#include "source/common/camera/cameradirector.h"
#include "source/common/camera/cameralogicevaluator.h"
#include "source/common/camera/cameramanager.h"
#include "source/common/cinematic/cinematicmanager.h"
#include "source/common/cinematic/cinematicproprig.h"
#include "source/common/core/actormanager.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/config.h"
#include "source/common/core/game.h"
#include "source/common/core/replay.h"
#include "source/common/core/scene.h"
#include "source/common/core/telemetry.h"
#include "source/common/debugmenu/debugmenu.h"
#include "source/common/economy/economyvalues.h"
#include "source/common/online/loopbacksession.h"
#include "source/common/online/onlinequit.h"
#include "source/common/online/onlinesession.h"
#include "source/common/online/on_modules/netcfg.h"
#include "source/common/online/on_resources/dataunit.h"
#include "source/common/online/online.h"
#include "source/common/online/onlinesession.h"
#include "source/common/render/backendmoviemanager.h"
#include "source/common/render/decalmanager.h"
#include "source/common/render/lightingmanager.h"
#include "source/common/render/protolightmanager.h"
#include "source/common/render/renderview.h"
#include "source/common/render/zombierenderer.h"
#include "source/common/fe/fedialogkeys.h"
#include "source/common/fe/fesavedialog.h"
#include "source/common/fe/fesystem.h"
#include "source/common/fe/gameoptions.h"
#include "source/common/fe/screen/fesaveloadwrapper.h"
#include "source/common/flow/flow.h"
#include "source/common/flow/gamestatemanager.h"
#include "source/common/storage/gamedata.h"
#include "source/common/storage/playerdatatracker.h"

uint8_t gSilentExitOnCrash = 0;
int32_t gCustomTestLevel = -1;
int32_t gCustomTestBossBattle = -1;
uint8_t gCustomTestBossTest = 0;
uint8_t gCustomTestBossNotMissionStarted = 0;
uint8_t gDumbZombies = 0;
float gCustomTestRunSpeedScalar = 1.0f;
int32_t gCustomTestSearchParams[2] = {};

namespace {

// "tapaction" asks for no more taps than a long mash holds.
constexpr int32_t MAX_SCRIPTED_TAPS = 1000;

// The game scene's economy AI while a microgame of the kind runs; null otherwise.
cEconomyAI* GameSceneEconomyRunning(int32_t kind) {
    cScene* scene = cGame::Instance() ? cGame::Instance()->GetGameScene() : nullptr;
    cAIManager* ai = scene ? scene->GetAIManager() : nullptr;
    cEconomyAI* economy = ai ? ai->GetEconomyAI() : nullptr;
    return economy && economy->GetRunningProp(kind) ? economy : nullptr;
}

const char* const* gLevelNames = LEVEL_SHORT_NAMES;
int32_t gLevelNameCount = LEVEL_COUNT;

struct tNamedNumber {
    const char* mName;
    int32_t mNumber;
};

constexpr tNamedNumber FRONT_END_COMMANDS[] = {
    {"COMMAND_FRONTEND_A_BUTTON", 18},  {"COMMAND_FRONTEND_A_BUTTON_RELEASE", 19},
    {"COMMAND_FRONTEND_B_BUTTON", 20},  {"COMMAND_FRONTEND_X_BUTTON", 22},
    {"COMMAND_FRONTEND_Y_BUTTON", 23},  {"COMMAND_FRONTEND_L1_BUTTON", 24},
    {"COMMAND_FRONTEND_R1_BUTTON", 25}, {"COMMAND_FRONTEND_L2_BUTTON", 26},
    {"COMMAND_FRONTEND_R2_BUTTON", 27}, {"COMMAND_FRONTEND_L3_BUTTON", 28},
    {"COMMAND_FRONTEND_R3_BUTTON", 34}, {"COMMAND_FRONTEND_START_BUTTON", 35},
    {"COMMAND_FRONTEND_UP", 37},        {"COMMAND_FRONTEND_DOWN", 39},
    {"COMMAND_FRONTEND_LEFT", 40},      {"COMMAND_FRONTEND_RIGHT", 41},
};

constexpr const char* FLOW_NAMES[] = {"cStartupFlow",  "cLegalScreenFlow", "cLoadFEFlow",       "cFEFlow",
                                      "cFEToGameFlow", "cGameplayFlow",    "cFEToGameShowFlow", "cGameShowFlow"};

struct tBossBattle {
    const char* mName;
    const char* mLevel;
};
constexpr tBossBattle BOSS_BATTLES[] = {
    {"Bastien", "FOOD_BARN"},
    {"Army", "PROLOGUE"},
    {"Grell", "UNDERGROUND"},
    {"Deviant", "GLIMMER_EXTERIOR"},
    {"Diva", "FOOD_BARN"},
    {"Hangman", "SOUTH_PLAZA"},
    {"Helicopter", "ROOFTOP_HOTEL"},
    {"Hotel", "SOUTH_PLAZA"},
    {"Magicians", "MAREMONT_CASINO"},
    {"Mascot", "CRESTFIELD"},
    {"Militia", "GLIMMER_EXTERIOR"},
    {"Pharmacy", "CROWN_POINT"},
    {"Postman", "CROWN_POINT"},
    {"Protester", "CORVANE_CASINO"},
    {"Tundra", "ZOVUZIR_CASINO"},
    {"Vodevida Gunship", "ROOFTOP_ZOVUZIR"},
    {"KC Overtime", "KCOT_BATTLE"},
    {"Train Platform", "UNDERGROUND"},
    {"Train Chase", "UNDERGROUND"},
    {"Train Battle", "BOSSBATTLE_TRAIN"},
    {"Twins", "ZOVUZIR_CASINO"},
    {"Ultimate Fan", "GLIMMER_EXTERIOR"},
};

constexpr const char* ONLINE_EVENT_NAMES[] = {
    "EVENT_TYPE_LOGIN_STATUS_CHANGE",
    "EVENT_TYPE_MATCHMAKER_RESULT",
    "EVENT_TYPE_LEADERBOARD_RESULT",
    "EVENT_TYPE_STATS",
    "EVENT_TYPE_GAME_CONNECTION_ESTABLISHED",
    "EVENT_TYPE_CROSS_GAME_INVITE_START",
    "EVENT_TYPE_CROSS_GAME_INVITE_PARTIAL_DONE",
    "EVENT_TYPE_CROSS_GAME_INVITE_DONE",
    "EVENT_TYPE_CROSS_GAME_INVITE_FAILED",
    "EVENT_TYPE_SERVER_DOWN",
    "EVENT_TYPE_FRIENDS_STATUS_CHANGED_RESULT",
    "EVENT_TYPE_FRIEND",
    "EVENT_TYPE_ADD_FRIEND_RESULT",
    "EVENT_TYPE_REPORTSTATS_RESULT",
    "EVENT_TYPE_OS_CONTROL",
    "EVENT_TYPE_NO_LOGIN",
    "EVENT_TYPE_1STPARTY_DISCONN",
    "EVENT_TYPE_STRING_VERIFY_RESULT",
    "EVENT_TYPE_WRITESTAT_RESULT",
    "EVENT_TYPE_SIGNALLING_CHANNEL",
    "EVENT_TYPE_PROFILE_CHANGED",
    "EVENT_TYPE_DLC_INSTALLED",
    "EVENT_TYPE_DLC_REMOVED",
    "EVENT_TYPE_FRIEND_STATUS_CHANGED",
    "EVENT_TYPE_RESOURCE_RELEASED",
    "EVENT_TYPE_SOCKET",
    "EVENT_TYPE_TIMER_ALARM",
    "EVENT_TYPE_NETCONFIG_CABLEPULL",
    "EVENT_TYPE_NPUTIL_MANAGER",
    "EVENT_TYPE_NPUTIL_LOOKUP",
    "EVENT_TYPE_NPUTIL_BASIC",
    "EVENT_TYPE_NPUTIL_MATCHING2",
    "EVENT_TYPE_NPUTIL_SCORERANKING",
    "EVENT_TYPE_NPUTIL_TROPHY",
    "EVENT_TYPE_NETUTIL_VOICE",
    "EVENT_TYPE_SYSUTIL_COMMON",
};
constexpr const char* MATCH_MAKING_ACTIONS[] = {
    "EVENT_TYPE_MATCH_MAKING_ACTION_RESULT-JOIN",         "EVENT_TYPE_MATCH_MAKING_ACTION_RESULT-ADD_GAMER",
    "EVENT_TYPE_MATCH_MAKING_ACTION_RESULT-REMOVE_GAMER", "EVENT_TYPE_MATCH_MAKING_ACTION_RESULT-INVITE_GAMER",
    "EVENT_TYPE_MATCH_MAKING_ACTION_RESULT-START_GAME",   "EVENT_TYPE_MATCH_MAKING_ACTION_RESULT-STOP_GAME",
    "EVENT_TYPE_MATCH_MAKING_ACTION_RESULT-CLOSE_GAME",   "EVENT_TYPE_MATCH_MAKING_ACTION_RESULT-SEARCH_BY_MATCH_ID",
};

// A test throw goes from 1.5 m in front of the zombie at its chest, at 10 m/s; a test drive starts 4 m
// away at 6 m/s (about 22 km/h), well above the slowest speed at which a vehicle knocks a zombie.
constexpr float TEST_THROW_HEIGHT = 1.0f;
constexpr float TEST_THROW_DISTANCE = 1.5f;
constexpr float TEST_THROW_SPEED = 10.0f;
constexpr float TEST_DRIVE_HEIGHT = 0.6f;
constexpr float TEST_DRIVE_DISTANCE = 4.0f;
constexpr float TEST_DRIVE_SPEED = 6.0f;

constexpr const char* LOAD_FLOWS[] = {"cStartUpFlow", "cLoadFEFlow", "cFEToGameFlow"};
constexpr const char* LOAD_FIELD_NAMES[CUSTOM_TEST_LOAD_FIELDS] = {
    "flow", "duration", "asyncfs", "fs", "asynclm", "decomp_time", "decomp_size", "comp_loaded"};

void* gTestDiffBlock = nullptr;  // the harness's deliberate leak, kept reachable

// Decimal integer words; a word that is not one whole number is refused.
bool ParseInt(const char* word, int32_t* value) {
    if (!word || !*word) return false;
    char* end = nullptr;
    const long parsed = std::strtol(word, &end, 10);
    if (*end || parsed < INT32_MIN || parsed > INT32_MAX) return false;
    *value = static_cast<int32_t>(parsed);
    return true;
}

bool ParseFloat(const char* word, float* value) {
    if (!word || !*word) return false;
    char* end = nullptr;
    *value = std::strtof(word, &end);
    return *end == '\0';
}

bool Is(const char* word, const char* name) { return std::strcmp(word, name) == 0; }

// The save commands' round trip: slot 0 of a whole save payload written, the state forgotten as a new
// game forgets it, and the slot read back.
struct tSlotRoundTrip {
    bool mWrote = false;
    bool mRead = false;
};

template <typename Forget>
tSlotRoundTrip RoundTripSlot0(cGameData& data, bool write, Forget forget) {
    constexpr size_t SIZE = cGameData::SlotOffset(cGameData::NUM_SLOTS);
    uint8_t* payload = new (MAP_AI, 0, MEM_TEMP) uint8_t[SIZE];
    std::memset(payload, 0, SIZE);
    tSlotRoundTrip result;
    result.mWrote = write && data.WriteSlot(payload, SIZE, 0);
    forget();
    result.mRead = result.mWrote && data.ReadSlot(payload, SIZE, 0);
    delete[] payload;
    return result;
}

// The game scene's zombie manager; none outside a game scene.
cZombieManager* GameSceneZombies() {
    cGame* game = cGame::Instance();
    cScene* scene = game ? game->GetGameScene() : nullptr;
    return scene ? scene->GetZombieManager() : nullptr;
}

cPlayerActor* FindPlayer(int32_t index) {
    if (index < 0 || index >= 4) return nullptr;
    cGame* game = cGame::Instance();
    cScene* scene = game ? game->GetGameScene() : nullptr;
    return scene ? scene->GetPlayer(index) : nullptr;
}

// The game scene's player AI; none outside a game scene.
cPlayerAI* GameScenePlayerAI() {
    cGame* game = cGame::Instance();
    cScene* scene = game ? game->GetGameScene() : nullptr;
    cAIManager* ai = scene ? scene->GetAIManager() : nullptr;
    return ai ? static_cast<cPlayerAI*>(ai->GetMember(AI_MEMBER_PLAYER_AI)) : nullptr;
}

cEnvironmentManager* GameEnvironment() {
    cGame* game = cGame::Instance();
    cScene* scene = game ? game->GetGameScene() : nullptr;
    cAIManager* ai = scene ? scene->GetAIManager() : nullptr;
    return ai ? ai->GetEnvironmentManager() : nullptr;
}

cScene* GameScene() {
    cGame* game = cGame::Instance();
    return game ? game->GetGameScene() : nullptr;
}

// The views' camera logic evaluators: how many views, the fewest and most phantoms a view's evaluator
// holds, whom the logic cameras track and the debug look-at's slot.
void LogCameraLogicEvaluators() {
    const cGame* game = cGame::Instance();
    cScene* scene = GameScene();
    int32_t views = 0, fewest = cCameraLogicEvaluator::NUM_PHANTOMS, most = 0;
    for (int32_t i = 0; game != nullptr && i < cGame::NUM_VIEWPORTS; ++i) {
        const cRenderView* view = game->GetViewport(i);
        const cCameraLogicEvaluator* logic = view != nullptr ? view->GetCameraLogicEvaluator() : nullptr;
        if (logic == nullptr) continue;
        ++views;
        fewest = std::min(fewest, logic->GetPhantomCount());
        most = std::max(most, logic->GetPhantomCount());
    }
    const cGameActor* target = GetCameraTarget(scene);
    char who[32] = "none";
    for (int32_t i = 0; scene != nullptr && target != nullptr && i < MAX_USER_PLAYERS; ++i)
        if (scene->GetPlayer(i) == target) std::snprintf(who, sizeof(who), "player %d", i);
    for (int32_t i = 0; scene != nullptr && target != nullptr && i < NUM_NPC_SLOTS; ++i)
        if (scene->GetNPC(i) == target) std::snprintf(who, sizeof(who), "npc %d", i);
    char text[160];
    std::snprintf(text, sizeof(text), "views %d, phantoms per view %d to %d, target %s, look-at slot %d", views,
                  views > 0 ? fewest : 0, most, who, GetDebugCameraLookAtSlot());
    dbLog("[CAMERA] Logic evaluators: %s\n", text);
}

cBroadcastManager* GameBroadcasts() {
    cScene* scene = GameScene();
    cAIManager* ai = scene ? scene->GetAIManager() : nullptr;
    return ai ? ai->GetBroadcastManager() : nullptr;
}

const cCameraRecord& MainCamera();

// "spawnnpc seconds name [x y z]": the NPC of that definition in a free slot, at the position or
// 2.5 m beyond player 0 as the main camera looks, idle, marked and still for two seconds more than asked.
void SpawnTestNPC(const char* const* words, int32_t count) {
    float seconds = 0.0f;
    cScene* scene = GameScene();
    cBroadcastManager* broadcasts = GameBroadcasts();
    cActorManager* actors = scene ? scene->GetActorManager() : nullptr;
    if (!ParseFloat(words[1], &seconds) || !broadcasts || !actors) return;
    COORD3 position(0.0f, 0.0f, 0.0f);
    if (count >= 6) {
        if (!ParseFloat(words[3], &position.x) || !ParseFloat(words[4], &position.y) ||
            !ParseFloat(words[5], &position.z))
            return;
    } else if (cPlayerActor* player = FindPlayer(0)) {
        // Without a point the NPC stands a couple of metres beyond the player as the main camera looks.
        constexpr float AHEAD = 2.5f;
        const cCameraRecord& camera = MainCamera();
        COORD3 ahead(camera.mLook.x, 0.0f, camera.mLook.z);
        ahead.Normalize();
        position = player->GetPosition() + ahead * AHEAD;
    } else {
        return;
    }
    const int32_t slot = actors->FindFreeNPCSlot();
    if (slot < 0) return;
    cSpawnNPCBroadcastEvent spawn(words[2], position, 0.0f, 0);
    spawn.mIndexToUse = slot;
    broadcasts->Broadcast(spawn, __FILE__, __LINE__);
    cNPCActor* npc = actors->FindNPCByName(words[2], true);
    if (!npc) return;
    SurvivorStatusOf(npc).SetActivity(0);
    npc->mFlagged = true;
    npc->PauseAnimation(static_cast<int32_t>((seconds + 2.0f) * 1000.0f));
}

cNPCActor* FindTestNPC(const char* name) {
    cScene* scene = GameScene();
    cActorManager* actors = scene ? scene->GetActorManager() : nullptr;
    return actors ? actors->FindNPCByName(name, true) : nullptr;
}

// The NPC of that name holds still as the players do before a level starts; a survivor's logic keeps
// it so, letting only death and hits through.
void HoldTestNPC(const char* name) {
    cScene* scene = GameScene();
    cActorManager* actors = scene ? scene->GetActorManager() : nullptr;
    cNPCActor* npc = actors ? actors->FindNPCByName(name, true) : nullptr;
    if (!npc) return;
    cLevelTransitionServices services;
    services.HoldStill(npc);
    if (cNPCStatusInfo* status = npc->GetNPCStatusInfo()) status->mHoldFlag = true;
    dbLog("[ACTOR] NPC %s holds still\n", name);
}

// The NPC of that name joins the party and follows the local player, as a survivor the player leads.
bool LeadTestNPC(const char* name) {
    cScene* scene = GameScene();
    cActorManager* actors = scene ? scene->GetActorManager() : nullptr;
    cNPCActor* npc = actors ? actors->FindNPCByName(name, true) : nullptr;
    cNPCStatusInfo* status = npc ? npc->GetNPCStatusInfo() : nullptr;
    cAIManager* ai = scene ? scene->GetAIManager() : nullptr;
    cNPCPartyManager* party = ai != nullptr ? ai->GetNPCPartyManager() : nullptr;
    cGameActor* player = actors ? actors->GetPlayer(scene->GetLocalUserPlayer()) : nullptr;
    if (!status || !party || !player) return false;
    party->OnNPCJoinParty(npc, true);
    if (!party->IsMember(npc)) return false;
    status->mPartyMember = true;
    status->mSurvivor.mFollowTarget = player;
    status->mSurvivor.SetActivity(1, scene->GetElapsedSeconds());
    dbLog("[ACTOR] NPC %s follows player %d\n", name, scene->GetLocalUserPlayer());
    return true;
}

bool SendTestPartyEvent(const char* const* words, int32_t count) {
    int32_t action = 0;
    cBroadcastManager* broadcasts = GameBroadcasts();
    if (!ParseInt(words[1], &action) || !broadcasts) return false;
    cNPCPartyBroadcastEvent event;
    event.mAction = action;
    event.mActors[0] = FindTestNPC(words[2]);
    event.mActors[1] = FindPlayer(0);
    int32_t value = 0;
    if (count >= 4 && !ParseInt(words[3], &value)) return false;
    event.mBitlist = value;
    event.mIsPartyBuff = value != 0;
    event.mActorName = static_cast<int32_t>(HashName(words[2]));
    SafeStrCopy(event.mNPCName, words[2], cNPCPartyBroadcastEvent::NAME_LENGTH);
    broadcasts->Broadcast(event, __FILE__, __LINE__);
    return true;
}

// The party's count and members into the text; false without a party.
bool DescribeTestParty(char* text, int32_t size) {
    cScene* scene = GameScene();
    cAIManager* ai = scene ? scene->GetAIManager() : nullptr;
    const cNPCPartyManager* party = ai != nullptr ? ai->GetNPCPartyManager() : nullptr;
    if (!party) return false;
    int32_t used = std::snprintf(text, size, "party:%d", party->GetMemberCount());
    for (int32_t i = 0; i < party->GetMemberCount() && used > 0 && used < size; ++i) {
        const tPartyMemberRecord* record = party->GetRecord(i);
        const cGameActor* actor = party->GetMember(i);
        const cNPCStatusInfo* status = actor ? actor->GetNPCStatusInfo() : nullptr;
        used += std::snprintf(text + used, size - used, ",%s,%d,%d", record->mName, record->mPrejoin,
                              status ? status->mSurvivor.mActivity : -1);
    }
    return true;
}

// Logs what the NPC of that name's own status info answers: its kind, player index, health, grapple
// and how many candidates its perception list holds; then what its survivor logic chose to attack and
// in which frame of ten it last looked.
void LogTestNPCStatus(const char* name) {
    cScene* scene = GameScene();
    cActorManager* actors = scene ? scene->GetActorManager() : nullptr;
    cNPCActor* npc = actors ? actors->FindNPCByName(name, true) : nullptr;
    if (!npc) return;
    const cHumanStatusInfo& status = npc->GetStatusInfo();
    const cNPCStatusInfo* npcStatus = npc->GetNPCStatusInfo();
    dbLog("[ACTOR] NPC %s status: npc %d, player index %d, health %.1f, grapple state %d, perceived %d\n", name,
          npcStatus != nullptr ? 1 : 0, status.GetPlayerIndex(), static_cast<double>(status.GetHealth()),
          status.mGrapple.GetState(), npcStatus != nullptr ? npcStatus->GetPerceptionList().GetCount() : -1);
    if (npcStatus == nullptr) return;
    const cNPCStatusInfo::tAttackTarget& target = npcStatus->mAttackTarget;
    dbLog("[ACTOR] NPC %s target: zombie %d, actor %d, looked in frame %d of slot %d\n", name,
          target.GetZombie() != nullptr ? 1 : 0, target.GetActor() != nullptr ? 1 : 0, npcStatus->mTargetFramePhase,
          actors->GetNPCIndex(npc));
    const COORD3& settle = npcStatus->mSettleOffset;
    dbLog("[ACTOR] NPC %s activity %d, settle offset %.3f %.3f %.3f\n", name, npcStatus->mSurvivor.mActivity,
          static_cast<double>(settle.x), static_cast<double>(settle.y), static_cast<double>(settle.z));
    const tSurvivorMorale& morale = npcStatus->mSurvivor.mMorale;
    dbLog("[ACTOR] NPC %s morale: hurt %.4f, anger %.4f, hits %d, active %d\n", name, static_cast<double>(morale.mHurt),
          static_cast<double>(morale.mAnger), morale.mHitCount, npcStatus->mSurvivor.mMoraleActive ? 1 : 0);
}

// The NPC of that name is told to stand at its own spot there, as a survivor left to wait.
bool SendTestNPCToSpot(const char* name, const COORD3& spot) {
    cScene* scene = GameScene();
    cNPCActor* npc = FindTestNPC(name);
    cNPCStatusInfo* status = npc ? npc->GetNPCStatusInfo() : nullptr;
    if (!status || !scene) return false;
    status->mOwnSpot = spot;
    status->mSurvivor.SetActivity(2, scene->GetElapsedSeconds());
    dbLog("[ACTOR] NPC %s stands at its spot %.2f %.2f %.2f\n", name, static_cast<double>(spot.x),
          static_cast<double>(spot.y), static_cast<double>(spot.z));
    return true;
}

// What the NPC's per-frame scans found of the zombies around it.
void LogTestNPCNearby(const char* name) {
    cScene* scene = GameScene();
    cActorManager* actors = scene ? scene->GetActorManager() : nullptr;
    cNPCActor* npc = actors ? actors->FindNPCByName(name, true) : nullptr;
    if (!npc) return;
    const cHumanStatusInfo& status = npc->GetStatusInfo();
    const cZombieManager* zombies = GameSceneZombies();
    const cZombieInfo* first = zombies != nullptr ? zombies->GetUpdatingZombie(0) : nullptr;
    const COORD3 at = npc->GetPosition();
    const COORD3 zombie = first != nullptr ? first->GetPosition() : COORD3(0.0f, 0.0f, 0.0f);
    dbLog("[ACTOR] NPC %s nearby zombies: touches %d, bump %d, chasers %d, zone 0 %d (at %.2f %.2f %.2f, zombie 0 at "
          "%.2f %.2f %.2f, %d updating), head %.2f above\n",
          name, status.mNearby.mTouchCount, status.mNearby.mBumpZombie.Get() != nullptr ? 1 : 0, status.mChasers.mCount,
          status.mChasers.mZoneCounts[0], static_cast<double>(at.x), static_cast<double>(at.y),
          static_cast<double>(at.z), static_cast<double>(zombie.x), static_cast<double>(zombie.y),
          static_cast<double>(zombie.z), zombies != nullptr ? zombies->GetUpdatingCount() : 0,
          static_cast<double>(status.GetHeadPosition().y - at.y));
    // What its interaction scan sees through the clear-line test of its logics, and the mesh under it.
    const cAIManager* ai = scene->GetAIManager();
    const cNPCAI* npcAI = ai != nullptr ? static_cast<const cNPCAI*>(ai->GetMember(AI_MEMBER_NPC_AI)) : nullptr;
    const cNPCStatusInfo* npcStatus = status.AsNPCStatusInfo();
    const int32_t local = scene->GetLocalUserPlayer();
    const cGameActor* player = actors->GetPlayer(local);
    cAILogic* sight = npcAI != nullptr ? npcAI->GetLogic(NPC_LOGIC_SURVIVOR) : nullptr;
    const bool sees = npcStatus != nullptr && npcStatus->IsNearAndVisible(player, sight);
    const int32_t polyhedron =
        npcAI != nullptr ? npcAI->GetNavMesh()->FindPolyhedron(at, gSurvivorNavigationMask, false, cNavMesh::ANY_HEIGHT)
                         : cNavMesh::NO_POLYHEDRON;
    dbLog("[ACTOR] NPC %s sees player %d: %d; stands on polyhedron %d\n", name, local, sees ? 1 : 0, polyhedron);
}

// The updating zombie of that index grabs the NPC of that name, as a zombie's grapple event does.
bool GrappleTestNPC(const char* name, int32_t zombieIndex) {
    cScene* scene = GameScene();
    cBroadcastManager* broadcasts = GameBroadcasts();
    cActorManager* actors = scene ? scene->GetActorManager() : nullptr;
    cNPCActor* npc = actors ? actors->FindNPCByName(name, true) : nullptr;
    const cZombieManager* zombies = GameSceneZombies();
    cZombieInfo* zombie = zombies ? zombies->GetUpdatingZombie(zombieIndex) : nullptr;
    if (!npc || !zombie || !broadcasts) return false;
    cZombieGrappledVictimBroadcastEvent grab(npc, zombie, 0);
    broadcasts->Broadcast(grab, __FILE__, __LINE__);
    dbLog("[ACTOR] NPC %s grappled: state %d\n", name, npc->GetStatusInfo().mGrapple.GetState());
    return true;
}

// The local player grabbed by an updating zombie through the zombie's grapple event.
bool GrappleTestPlayer(int32_t zombieIndex) {
    cScene* scene = GameScene();
    cBroadcastManager* broadcasts = GameBroadcasts();
    cGameActor* player = scene ? scene->GetPlayer(scene->GetLocalUserPlayer()) : nullptr;
    const cZombieManager* zombies = GameSceneZombies();
    cZombieInfo* zombie = zombies ? zombies->GetUpdatingZombie(zombieIndex) : nullptr;
    if (!player || !zombie || !broadcasts) return false;
    // The zombie's hold on the actor, then its grab of the victim, as a zombie's own grapple sends them.
    cZombieActorInteractBroadcastEvent hold;
    hold.SetKind1(zombie, player, 0);
    broadcasts->Broadcast(hold, __FILE__, __LINE__);
    cZombieGrappledVictimBroadcastEvent grab(player, zombie, 0);
    broadcasts->Broadcast(grab, __FILE__, __LINE__);
    // The grapple's animation then gains focus, which the camera director frames.
    if (cAIManager* ai = scene->GetAIManager()) ai->OnPhoneInterruptB(player, reinterpret_cast<tAIWord>(zombie));
    dbLog("[ACTOR] Player grappled: state %d, held %d\n", player->GetStatusInfo().mGrapple.GetState(),
          player->GetStatusInfo().mGrappled ? 1 : 0);
    return true;
}

// The grappled local player's escape takes a button sequence of the kind, as the grapple's own states
// start one; false while the escape has not started.
bool StartTestGrappleSequence(int32_t kind) {
    cScene* scene = GameScene();
    cPlayerZombieMeter* meter = scene ? scene->GetZombieMeter() : nullptr;
    if (!meter || !meter->IsActive()) {
        dbLog("[AI] Grapple sequence refused: meter %d, cancelled %d\n", meter ? 1 : 0,
              meter && meter->IsCancelled() ? 1 : 0);
        return false;
    }
    meter->StartSequence(kind);
    dbLog("[AI] Grapple sequence started: kind %d, combination %d\n", kind, meter->GetSequenceMode());
    return meter->GetSequenceMode() >= 0;
}

// Logs the goal the NPC of that name ran last frame.
void LogTestNPCGoal(const char* name) {
    cScene* scene = GameScene();
    cActorManager* actors = scene ? scene->GetActorManager() : nullptr;
    cNPCActor* npc = actors ? actors->FindNPCByName(name, true) : nullptr;
    const cActorComponents* goals = npc ? npc->GetComponents() : nullptr;
    if (!goals) return;
    dbLog("[ACTOR] NPC %s runs goal %s\n", name, GetGoalDebugName(goals->mCurrentGoal));
}

// What the NPC AI's pass gave the NPC of that name this frame: the logic that wrote its command, the
// command's goal, and what its goal block was asked for on both channels.
void LogTestNPCCommand(const char* name) {
    cScene* scene = GameScene();
    cActorManager* actors = scene ? scene->GetActorManager() : nullptr;
    cAIManager* ai = scene ? scene->GetAIManager() : nullptr;
    cNPCActor* npc = actors ? actors->FindNPCByName(name, true) : nullptr;
    const cNPCAI* npcAI = ai ? static_cast<const cNPCAI*>(ai->GetMember(AI_MEMBER_NPC_AI)) : nullptr;
    const cActorComponents* goals = npc ? npc->GetComponents() : nullptr;
    const int32_t slot = actors && npc ? actors->GetNPCIndex(npc) : -1;
    const tActorCommand* command = npcAI ? npcAI->GetCommand(slot) : nullptr;
    if (!goals || !command) return;
    // A scripted goal names the state it plays, a boss goal the animation state its logic asks for.
    char scripted[32] = "";
    if (command->mType == GOAL_SCRIPT) std::snprintf(scripted, sizeof(scripted), ", state %d", command->mScripted.mState);
    if (command->mType == GOAL_BOSSGOAL)
        std::snprintf(scripted, sizeof(scripted), ", anim state %d", command->mBoss.mState);
    dbLog("[ACTOR] NPC %s command: logic %d, goal %s; its block asks for %s and upper body %s%s\n", name,
          npcAI->GetCommandLogicId(slot), GetGoalDebugName(command->mType), GetGoalDebugName(goals->mRequestedGoal),
          GetGoalDebugName(goals->mRequestedUpperBodyGoal), scripted);
}

// The broadcast events counted so far in each direction, and those of one type; the statistics record
// exists only with "online_display_event_metrics" on as the game starts.
void LogTestEventStats(int32_t type) {
    cScene* scene = GameScene();
    cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    const cBroadcastManager* broadcasts = ai != nullptr ? ai->GetBroadcastManager() : nullptr;
    const cBroadcastStats* stats = broadcasts != nullptr ? broadcasts->GetStats() : nullptr;
    if (stats == nullptr) {
        dbLog("[BROADCAST] Event statistics: none kept\n");
        return;
    }
    const bool inTable = type >= 0 && type < NUM_BROADCAST_EVENT_TYPES;
    // Then every type sent, as type:count.
    char sentTypes[512] = {};
    size_t used = 0;
    for (int32_t each = 0; each < NUM_BROADCAST_EVENT_TYPES && used + 16 < sizeof(sentTypes); ++each) {
        const int32_t events = stats->mTypeRecords[0][each].mEvents;
        if (events > 0)
            used += static_cast<size_t>(std::snprintf(sentTypes + used, sizeof(sentTypes) - used, " %d:%d", each, events));
    }
    dbLog("[BROADCAST] Event statistics: sent %d (%d bytes), received %d (%d bytes); type %d sent %d, received %d; "
          "sent by type%s\n",
          stats->mTotals[0].mEvents, stats->mTotals[0].mBytes, stats->mTotals[1].mEvents, stats->mTotals[1].mBytes,
          type, inTable ? stats->mTypeRecords[0][type].mEvents : 0, inTable ? stats->mTypeRecords[1][type].mEvents : 0,
          sentTypes);
}

// The NPC manager's registry as it stands, and where the NPC of that name is in it: its entry, its
// camera-seen meter and its occlusion flag.
void LogTestNPCRegistry(const char* name) {
    cScene* scene = GameScene();
    const cNPCManager* npcs = cNPCManager::Of(scene);
    if (npcs == nullptr) return;
    const cGameActor* npc = npcs->FindNPCByName(name);
    int32_t entry = -1;
    for (int32_t i = 0; i < npcs->GetCount(); ++i)
        if (npcs->GetEntry(i) == npc && npc != nullptr) entry = i;
    cActorManager* actors = scene != nullptr ? scene->GetActorManager() : nullptr;
    if (npc == nullptr || actors == nullptr) {
        dbLog("[NPC] Registry: count %d, %s not registered\n", npcs->GetCount(), name);
        return;
    }
    dbLog("[NPC] Registry: count %d, %s at entry %d, seen meter %.2f, occlusion %d\n", npcs->GetCount(), name, entry,
          static_cast<double>(npcs->GetSeenMeter(actors->GetNPCIndex(npc))), npcs->GetOcclusionFlag(entry));
}

// The boss state info of the boss NPC of that name: its kind, states, the BossStateChange events it
// took since its reset and whether its mover is bound here, where its logic runs.
void LogTestBossState(const char* name) {
    cScene* scene = GameScene();
    cActorManager* actors = scene ? scene->GetActorManager() : nullptr;
    cNPCActor* npc = actors ? actors->FindNPCByName(name, true) : nullptr;
    const cNPCStatusInfo* status = npc ? npc->GetNPCStatusInfo() : nullptr;
    if (!status) return;
    const cNPCAIBossStateInfo& info = status->mBossStateInfo;
    dbLog("[BOSS] %s state info: kind %d, state %d, previous %d, events applied %d, mover %s\n", name, info.mKind,
          info.GetCurrentStateId(), info.GetPreviousStateId(), info.mEventsApplied,
          status->mBossMover == &info.mMover ? "bound" : "unbound");
    // The mover: its order, whether it arrived, how long it has gone without progress while stuck, the
    // boss's plan and the searches asked of the bosses' finder.
    const cBossMover& mover = info.mMover;
    const cAIManager* ai = scene ? scene->GetAIManager() : nullptr;
    const cNPCAI* npcAI = ai ? static_cast<const cNPCAI*>(ai->GetMember(AI_MEMBER_NPC_AI)) : nullptr;
    const cPathFinder* bosses = npcAI ? npcAI->GetPathFinder(cNPCAI::PATH_FINDER_BOSSES) : nullptr;
    const cNPCAIBossLogic* logic = npcAI ? npcAI->GetBossLogic(info.mKind) : nullptr;
    const float stuckFor = mover.mStuck && mover.mProgressTime >= 0.0f && scene != nullptr
                               ? scene->GetElapsedSeconds() - mover.mProgressTime
                               : 0.0f;
    const tPathRecord& plan = npc->GetStatusInfo().mPath;
    dbLog("[BOSS] %s mover: target %.2f %.2f %.2f, arrived %d, stuck %d for %.2f s, plan points %d at %d%s, mover "
          "requests %d, Bosses finder searches %d, logic runs %d\n",
          name, static_cast<double>(mover.mTarget.x), static_cast<double>(mover.mTarget.y),
          static_cast<double>(mover.mTarget.z), mover.mArrived ? 1 : 0, mover.mStuck ? 1 : 0,
          static_cast<double>(stuckFor), plan.mCount, plan.mCursor, plan.mFinished ? " finished" : "",
          mover.mPathRequests, bosses ? bosses->GetSearchCount() : 0, logic ? logic->GetExecuteCount() : -1);
    // The locomotion definition the mover chose last, from the kind's definition file: its chooser id.
    const tBossLocoDef* loco = mover.GetCurrentLocoDef();
    dbLog("[BOSS] %s locomotion: locodef %d, id %d\n", name, mover.mCurrentLocoDef, loco != nullptr ? loco->mId : -1);
    // What the boss's sight and clearance tests find in the physics world: the local player seen
    // (-1 without one) and the room two metres to each side.
    const cGameActor* player = scene ? scene->GetPlayer(scene->GetLocalUserPlayer()) : nullptr;
    float left = -1.0f, right = -1.0f;
    MeasureSideClearance(player, npc, 2.0f, &left, &right, 0.5f);
    dbLog("[BOSS] %s sight: sees player %d, side clearance %.2f %.2f\n", name,
          player ? (CanSeeActor(npc, player, false) ? 1 : 0) : -1, static_cast<double>(left),
          static_cast<double>(right));
}

// The boss NPC of that name is ordered to the point, facing the way there, through its logic's order
// on the machine that drives it; false for an unknown name or a boss driven elsewhere.
bool OrderTestBossMove(const char* name, const COORD3& point) {
    cScene* scene = GameScene();
    cActorManager* actors = scene ? scene->GetActorManager() : nullptr;
    cNPCActor* npc = actors ? actors->FindNPCByName(name, true) : nullptr;
    const cAIManager* ai = scene ? scene->GetAIManager() : nullptr;
    const cNPCAI* npcAI = ai ? static_cast<const cNPCAI*>(ai->GetMember(AI_MEMBER_NPC_AI)) : nullptr;
    const cNPCItem* definition = npc ? npc->GetCharacterDefinition() : nullptr;
    cNPCAIBossLogic* logic = npcAI && definition ? npcAI->GetBossLogic(definition->mBossType) : nullptr;
    if (logic == nullptr || !logic->BindBoss(npc)) return false;
    logic->MoveToFacingPoint(point, point, 1.0f, 0.0f);
    // The boss's own frame steps its mover only where its state asks for it: the order is stepped once
    // here, so that it shows outside a battle too.
    logic->GetBoundMover()->Update();
    dbLog("[BOSS] %s ordered to %.2f %.2f %.2f\n", name, static_cast<double>(point.x), static_cast<double>(point.y),
          static_cast<double>(point.z));
    return true;
}

// The NPC of that name dies as its AI would have it: no health left and its dead goal asked for, which
// its goal block runs from the next frame on.
bool KillTestNPC(const char* name) {
    cScene* scene = GameScene();
    cActorManager* actors = scene ? scene->GetActorManager() : nullptr;
    cNPCActor* npc = actors ? actors->FindNPCByName(name, true) : nullptr;
    cActorComponents* goals = npc ? npc->GetComponents() : nullptr;
    if (!goals) return false;
    npc->GetStatusInfo().SetHealth(0.0f);
    goals->RequestGoalDead({}, __FILE__, __LINE__);
    dbLog("[ACTOR] NPC %s killed\n", name);
    return true;
}

// "hitnpc <name> <damage>": the local player's blow on the NPC of that name, sent as the game's
// actor-hit event, so every listener of a player's blow on an NPC hears it.
bool HitTestNPC(const char* name, float damage) {
    cScene* scene = GameScene();
    cBroadcastManager* broadcasts = GameBroadcasts();
    cActorManager* actors = scene ? scene->GetActorManager() : nullptr;
    cNPCActor* npc = actors ? actors->FindNPCByName(name, true) : nullptr;
    cGameActor* player = scene ? scene->GetPlayer(scene->GetLocalUserPlayer()) : nullptr;
    if (!npc || !player || !broadcasts || !std::isfinite(damage) || damage < 0.0f) return false;
    constexpr int32_t TEST_HIT_KIND = 3;
    cActorHitActorBroadcastEvent hit;
    hit.mAttacker = player;
    hit.mVictim = npc;
    hit.mAttackType = TEST_HIT_KIND;
    hit.mDamage = damage;
    hit.mContactPoint = npc->GetPosition();
    broadcasts->Broadcast(hit, __FILE__, __LINE__);
    return true;
}

// The NPC of that name lands a hit of the type on the local player, processed as his attack's hits are
// (the running battle's hit rules among them); logs what the processing left of it.
bool HitTestPlayerByNPC(const char* name, int32_t attackType, float damage) {
    cScene* scene = GameScene();
    cAIManager* ai = scene ? scene->GetAIManager() : nullptr;
    cActorManager* actors = scene ? scene->GetActorManager() : nullptr;
    cNPCActor* npc = actors ? actors->FindNPCByName(name, true) : nullptr;
    cGameActor* player = scene ? scene->GetPlayer(scene->GetLocalUserPlayer()) : nullptr;
    if (!npc || !player || !ai) return false;
    tHitInfo hit;
    hit.mAttacker = npc;
    hit.mVictim = player;
    hit.mAttackType = attackType;
    hit.mDamage = damage;
    hit.mContactPoint = player->GetPosition();
    ai->ProcessHit(hit);
    dbLog("[ACTOR] NPC %s hit the player: type %d, damage %.1f, reaction %d\n", name, hit.mAttackType, hit.mDamage,
          hit.mCausesReaction ? 1 : 0);
    return true;
}

// "blobhit <player>": a grabbing blob (blob type 23) hits that player, sent as the game's blob-hit event.
bool BlobHitTestPlayer(int32_t index) {
    constexpr int32_t GRABBING_BLOB_TYPE = 23;
    cBroadcastManager* broadcasts = GameBroadcasts();
    cPlayerActor* player = FindPlayer(index);
    if (!player || !broadcasts) return false;
    cBlobHitActorBroadcastEvent hit;
    hit.mActor = player;
    hit.mBlobType = GRABBING_BLOB_TYPE;
    broadcasts->Broadcast(hit, __FILE__, __LINE__);
    return true;
}

// "divafireworks <player> <speed>": the scene's fireworks game starts for that player, as the Diva
// battle starts it; the game itself judges the speed.
bool StartTestDivaFireworks(int32_t index, float speed) {
    cScene* scene = GameScene();
    cPlayerActor* player = FindPlayer(index);
    cDivaFireworksGameInterface* game = scene ? scene->GetDivaFireworksGameInterface() : nullptr;
    if (!player || !game) return false;
    game->Start(player, speed);
    return true;
}

// Logs whether the NPC of that name reported its death and the main state it plays or walks to.
void LogTestNPCDeath(const char* name) {
    cScene* scene = GameScene();
    cActorManager* actors = scene ? scene->GetActorManager() : nullptr;
    cNPCActor* npc = actors ? actors->FindNPCByName(name, true) : nullptr;
    const cNPCStatusInfo* status = npc ? npc->GetNPCStatusInfo() : nullptr;
    if (!status) return;
    dbLog("[ACTOR] NPC %s death reported %d, main state %d to %d\n", name, status->mDeathReported ? 1 : 0,
          npc->GetCurrentAnimState(cGameActor::MAIN_ANIM_CONTROLLER),
          npc->GetDesiredAnimState(cGameActor::MAIN_ANIM_CONTROLLER));
}

void DestroyTestNPC(const char* name) {
    cScene* scene = GameScene();
    cBroadcastManager* broadcasts = GameBroadcasts();
    cActorManager* actors = scene ? scene->GetActorManager() : nullptr;
    cNPCActor* npc = actors ? actors->FindNPCByName(name, true) : nullptr;
    if (!npc || !broadcasts) return;
    cDestroyNPCBroadcastEvent destroy;
    destroy.mAction = 0;
    destroy.AddNPC(npc);
    broadcasts->Broadcast(destroy, __FILE__, __LINE__);
}

// The camera of the main view; a still one at the origin without a game.
const cCameraRecord& MainCamera() {
    static const cCameraRecord none;
    cGame* game = cGame::Instance();
    const cRenderView* view = game ? game->GetViewport(cEnvironmentManager::MAIN_SCENE_VIEW) : nullptr;
    return view ? view->GetCamera() : none;
}

// The prop of an instance id the harness names; null for a word that is not a number.
cProp* FindProp(const char* word) {
    int32_t id;
    cEnvironmentManager* environment = GameEnvironment();
    return environment && ParseInt(word, &id) ? environment->GetPropByInstanceId(id) : nullptr;
}

// The dynamic prop of an instance id, or of a prop name for a word that is not a number.
cDynamicProp* FindDynamicProp(const char* word) {
    int32_t id;
    cEnvironmentManager* environment = GameEnvironment();
    if (environment == nullptr) return nullptr;
    return ParseInt(word, &id) ? environment->GetDynamicPropByInstanceId(id) : environment->FindPropByNameString(word);
}

// The dynamic prop of that prop name, else as FindDynamicProp finds one.
cDynamicProp* FindNamedDynamicProp(const char* word) {
    cEnvironmentManager* environment = GameEnvironment();
    cDynamicProp* named = environment != nullptr ? environment->FindPropByNameString2(word) : nullptr;
    return named != nullptr ? named : FindDynamicProp(word);
}

cZombieInfo* FindUpdatingZombie(const char* word) {
    int32_t index;
    const cZombieManager* zombies = GameSceneZombies();
    return zombies != nullptr && ParseInt(word, &index) ? zombies->GetUpdatingZombie(index) : nullptr;
}

// How far below a bottom point the first thing under it lies, for the grounding read-out: rays
// straight down from a metre above the bottom, at the middle and the four corners of the footprint
// (half extents hx, hz); what a ray meets above the bottom (the object itself, what it stands in) is
// passed. The smallest drop of the rays; -1 when none meets anything within reach.
constexpr float GROUNDING_RAY_ABOVE = 1.0f;
constexpr float GROUNDING_REACH = 50.0f;
constexpr float GROUNDING_SELF_TOLERANCE = 0.1f;
float GroundingDrop(const COORD3& bottom, float hx, float hz) {
    const float corners[5][2] = {{0.0f, 0.0f}, {-hx, -hz}, {hx, -hz}, {-hx, hz}, {hx, hz}};
    float best = -1.0f;
    for (const auto& corner : corners) {
        const COORD3 from(bottom.x + corner[0], bottom.y + GROUNDING_RAY_ABOVE, bottom.z + corner[1]);
        const COORD3 to(from.x, bottom.y - GROUNDING_REACH, from.z);
        cRayCastHit hits[cWorldPhysics::MAX_RAY_HITS];
        const int32_t count = WorldRayCastAll(nullptr, from, to, hits, cWorldPhysics::MAX_RAY_HITS);
        for (int32_t i = 0; i < count; ++i) {
            if (hits[i].mObject != nullptr && hits[i].mObject == GetFloorObject()) continue;
            const float y = from.y + (to.y - from.y) * hits[i].mFraction;
            if (y > bottom.y + GROUNDING_SELF_TOLERANCE) continue;
            const float drop = bottom.y - y;
            if (best < 0.0f || drop < best) best = drop < 0.0f ? 0.0f : drop;
        }
    }
    return best;
}

// The level ground from the zombie towards the player, for a prop sent at the zombie from that side.
COORD3 TowardsPlayer(const cZombieInfo& zombie, const cPlayerActor& player) {
    COORD3 away = player.GetPosition() - zombie.GetPosition();
    away.y = 0.0f;
    const float length = std::sqrt(away.x * away.x + away.z * away.z);
    return length > 0.01f ? COORD3(away.x / length, 0.0f, away.z / length) : COORD3(0.0f, 0.0f, 1.0f);
}

// The local player throws the prop at the zombie's chest from a step in front of it: the throw goes
// out as the release of a throw sends it, and the receiver of the throw places and launches the prop.
bool ThrowTestProp(const char* propWord, const char* zombieWord) {
    cPlayerActor* player = FindPlayer(0);
    cDynamicProp* prop = FindDynamicProp(propWord);
    const cZombieInfo* zombie = FindUpdatingZombie(zombieWord);
    cBroadcastManager* broadcasts = GameBroadcasts();
    if (!player || !prop || !zombie || !broadcasts) return false;
    const COORD3 chest = zombie->GetPosition() + COORD3(0.0f, TEST_THROW_HEIGHT, 0.0f);
    const COORD3 start = chest + TowardsPlayer(*zombie, *player) * TEST_THROW_DISTANCE;
    cPropThrownBroadcastEvent thrown;
    thrown.mProp = prop;
    thrown.mThrower.mKind = tEventObjectRef::KIND_ACTOR;
    thrown.mThrower.mActor = player;
    thrown.mPosition = start;
    thrown.mVelocity = (chest - start) * (TEST_THROW_SPEED / TEST_THROW_DISTANCE);
    broadcasts->Broadcast(thrown, __FILE__, __LINE__);
    return true;
}

// The local player takes the vehicle's driver's seat, as the seat hand-over does, and the vehicle is
// sent at the zombie along the ground from a few metres in front of it.
bool DriveTestVehicle(const char* propWord, const char* zombieWord) {
    cPlayerActor* player = FindPlayer(0);
    cDynamicProp* prop = FindDynamicProp(propWord);
    const cZombieInfo* zombie = FindUpdatingZombie(zombieWord);
    cBroadcastManager* broadcasts = GameBroadcasts();
    if (!player || !prop || !zombie || !broadcasts) return false;
    cPlayerAttachmentToVehicleBroadcastEvent seat;
    seat.mActor = player;
    seat.mProp = prop;
    seat.mSeatIndex = 0;
    broadcasts->Broadcast(seat, __FILE__, __LINE__);
    const COORD3 side = TowardsPlayer(*zombie, *player);
    prop->SetPosition(zombie->GetPosition() + side * TEST_DRIVE_DISTANCE + COORD3(0.0f, TEST_DRIVE_HEIGHT, 0.0f));
    prop->Launch(side * -TEST_DRIVE_SPEED, COORD3(0.0f, 0.0f, 0.0f));
    return true;
}

// ---- The survivors' rides ----

// The vehicle an NPC of that name sits in (its prop's name, "none"), the seat it holds there (-1 for
// none) and its seat state, to the log; false without an NPC of that name.
bool LogTestNPCVehicle(const char* name) {
    cScene* scene = GameScene();
    cActorManager* actors = scene ? scene->GetActorManager() : nullptr;
    cNPCActor* npc = actors ? actors->FindNPCByName(name, true) : nullptr;
    if (npc == nullptr) return false;
    const cVehicle* vehicle = npc->GetStatusInfo().mVehicle;
    const cDynamicProp* owner = vehicle != nullptr ? vehicle->GetOwner() : nullptr;
    const int32_t seat = vehicle != nullptr && vehicle->IsSeated(npc) ? vehicle->GetSeatOfActor(npc) : -1;
    dbLog("[ACTOR] NPC %s vehicle: %s, seat %d, seat state %d\n", name,
          owner != nullptr && owner->GetName() != nullptr ? owner->GetName() : "none", seat,
          npc->GetController().mVehicleState);
    return true;
}

}  // namespace

bool SpawnWeaponAhead(int32_t index, int32_t player) {
    cPlayerActor* actor = FindPlayer(player);
    cEnvironmentManager* environment = GameEnvironment();
    const char* name = GetItemKindName(index);
    if (actor == nullptr || environment == nullptr || name[0] == '\0') return false;
    // Two units ahead along the camera's facing, kept level.
    COORD3 facing = MainCamera().mLook;
    facing.y = 0.0f;
    facing.Normalize();
    tPropSpawnRequest request;
    request.Set(name, actor->GetPosition() + facing * 2.0f, 0, 0);
    return environment->RequestSpawnProp(request, "customtestmanager", __LINE__) != -1;
}

void FormatByteList(const uint8_t* bytes, int32_t count, char* out, size_t size) {
    if (!out || size == 0) return;
    out[0] = '\0';
    size_t used = 0;
    for (int32_t i = 0; i < count && bytes; ++i) {
        const int written = std::snprintf(out + used, size - used, i ? "|%u" : "%u", bytes[i]);
        if (written < 0 || static_cast<size_t>(written) >= size - used) break;
        used += static_cast<size_t>(written);
    }
}

void SetCustomTestLevelNames(const char* const* names, int32_t count) {
    if (names == nullptr) {
        names = LEVEL_SHORT_NAMES;
        count = LEVEL_COUNT;
    }
    gLevelNames = count > 0 ? names : nullptr;
    gLevelNameCount = count > 0 ? count : 0;
}

cZombieInfo* FirstUpdatingZombieInGameScene() {
    cGame* game = cGame::Instance();
    cScene* scene = game ? game->GetGameScene() : nullptr;
    const cZombieManager* zombies = scene ? scene->GetZombieManager() : nullptr;
    return zombies != nullptr && zombies->GetUpdatingCount() > 0 ? zombies->GetUpdatingZombie(0) : nullptr;
}

bool AutoVardoCommandInGameScene(int32_t command, int32_t mode, const char* mission) {
    cScene* scene = GameScene();
    cAIManager* ai = scene ? scene->GetAIManager() : nullptr;
    cPlayerAI* players = ai ? cPlayerAI::Of(*ai) : nullptr;
    AutoVardo* vardo = players ? AutoVardoOf(*players) : nullptr;
    if (vardo == nullptr) return false;
    switch (command) {
        case AUTO_VARDO_START: {
            const bool wasOn = gAutomatedPlayerEnabled;
            gAutomatedPlayerEnabled = true;
            // Started as the mission action starts it: a switch turned on without a start would leave
            // the nearby-target table never gathering.
            if (!wasOn) vardo->Start();
            break;
        }
        case AUTO_VARDO_STOP: gAutomatedPlayerEnabled = false; break;
        case AUTO_VARDO_SET_STATE:
            vardo->mMode = mode;
            vardo->mThrowingVariant = false;
            break;
        case AUTO_VARDO_SET_MISSION: {
            const bool wasOn = gAutomatedPlayerEnabled;
            gAutomatedPlayerEnabled = true;
            if (!wasOn) vardo->Start();
            // The mission of that name the mission manager keeps; none when it keeps none.
            cMissionManager* missions = ai->GetMissionManager();
            gAutoVardoTestMission = missions != nullptr ? missions->FindMission(mission) : nullptr;
            dbLog("AutoVardo: set_mission %s: %s\n", mission,
                  gAutoVardoTestMission != nullptr ? "the mission manager's mission" : "no such mission");
            vardo->mMode = AutoVardo::MODE_MISSION_MASTER;
            vardo->mThrowingVariant = false;
            break;
        }
        default: return false;
    }
    return true;
}

void ProcessHitInGameScene(tHitInfo& hit) {
    cGame* game = cGame::Instance();
    cScene* scene = game ? game->GetGameScene() : nullptr;
    cAIManager* ai = scene ? scene->GetAIManager() : nullptr;
    if (ai == nullptr) return;
    ai->ProcessHit(hit);
}

cCustomTestManager& GetCustomTestManager() {
    static cCustomTestManager manager;
    return manager;
}

cCustomTestManager::cCustomTestManager() {
    for (int32_t flow = 0; flow < 3; ++flow)
        for (int32_t field = 0; field < CUSTOM_TEST_LOAD_FIELDS; ++field) mLoadRecords[flow][field].Set("");
}

void cCustomTestManager::ResetForTest() {
    mState = STATE_NOT_CONNECTED;
    mRestartPending = 0;
    mSavedEventTrackerMask = EVENT_TRACKER_MASK;
    mEventTrackerMask = EVENT_TRACKER_MASK;
    mMessage[0] = '\0';
    mMissionReportCount = mMissionReportNext = 0;
}

void cCustomTestManager::SetReplySink(tReplySink sink, void* context) {
    mSink = sink;
    mSinkContext = context;
}

void cCustomTestManager::Send(const char* text) {
    // A reply longer than the message is cut, as the harness expects.
    const int written = std::snprintf(mMessage, sizeof(mMessage), "wait:%s", text ? text : "");
    if (written < 0) mMessage[0] = '\0';
    if (mSink) mSink(mMessage, mSinkContext);
}

void cCustomTestManager::SendZombieProps(const cZombieInfo& zombie, const cDynamicProp* prop) {
    cZombieManager* zombies = GameSceneZombies();
    char links[16], attached[16], id[16];
    std::snprintf(links, sizeof(links), "%d", zombies != nullptr ? zombies->GetPropRegistry().GetCount() : 0);
    std::snprintf(attached, sizeof(attached), "%d", zombie.GetAttachedPropCount());
    std::snprintf(id, sizeof(id), "%d", prop != nullptr ? prop->GetInstanceId() : -1);
    const char* values[] = {links, attached, id};
    SendNamed("zombieprops", values, 3);
}

void cCustomTestManager::SendNamed(const char* name, const char* const* values, int32_t count) {
    char joined[CUSTOM_TEST_MESSAGE_SIZE] = {};
    size_t used = 0;
    for (int32_t i = 0; i < count && values; ++i) {
        const int written = std::snprintf(joined + used, sizeof(joined) - used, i ? ",%s" : "%s", values[i]);
        if (written < 0 || static_cast<size_t>(written) >= sizeof(joined) - used) break;
        used += static_cast<size_t>(written);
    }
    // "name:values", cut to the message size like every other reply.
    char text[CUSTOM_TEST_MESSAGE_SIZE];
    SafeStrCopy(text, name, sizeof(text));
    const size_t length = std::strlen(text);
    if (length + 1 < sizeof(text)) {
        text[length] = ':';
        SafeStrCopy(text + length + 1, joined, sizeof(text) - length - 1);
    }
    Send(text);
}

void cCustomTestManager::PlayMovie(const char* file, bool frontend) {
    cScene* scene = cGame::Instance() ? cGame::Instance()->GetGameScene() : nullptr;
    cAIManager* ai = scene ? scene->GetAIManager() : nullptr;
    if (!ai) {
        SendError("no scene");
        return;
    }
    if (frontend) {
        char path[tMovieQueueEntry::PATH_LENGTH];
        std::snprintf(path, sizeof(path), "data/movies/%s", file);
        cHandlerServices& services = ai->GetHandlerServices();
        services.QueueMovie(path, true, services.GetMixerChannelVolume("Cinematics"));
        const char* values[] = {file};
        SendNamed("moviequeued", values, 1);
        return;
    }
    cAVManager* av = ai->GetAVManager();
    if (!av) {
        SendError("no AV manager");
        return;
    }
    char id[16];
    std::snprintf(id, sizeof(id), "%d", av->StartMovieTexture(file, cSequencer::MOVIE_TEXTURE, false));
    const char* values[] = {id};
    SendNamed("movieid", values, 1);
}

// "moviestate:<front-end state>,<end reason>" and each back-end slot's "<state>,<texture>".
void cCustomTestManager::SendMovieState() {
    const cFrontendMovieManager* queue = cFrontendMovieManager::Instance();
    const cBackendMovieManager* movies = GetBackendMovieManager();
    char numbers[2 + 2 * cBackendMovieManager::MAX_MOVIES][16];
    const char* values[2 + 2 * cBackendMovieManager::MAX_MOVIES];
    std::snprintf(numbers[0], sizeof(numbers[0]), "%d", queue ? queue->GetState() : 0);
    std::snprintf(numbers[1], sizeof(numbers[1]), "%d", queue ? queue->GetEndReason() : 0);
    for (int32_t slot = 0; slot < cBackendMovieManager::MAX_MOVIES; ++slot) {
        std::snprintf(numbers[2 + 2 * slot], sizeof(numbers[0]), "%d",
                      movies ? movies->GetMovieState(slot) : cBackendMovieManager::STATE_STOPPED);
        std::snprintf(numbers[3 + 2 * slot], sizeof(numbers[0]), "%d", movies ? movies->GetMovieTexture(slot) : -1);
    }
    for (int32_t i = 0; i < 2 + 2 * cBackendMovieManager::MAX_MOVIES; ++i) values[i] = numbers[i];
    SendNamed("moviestate", values, 2 + 2 * cBackendMovieManager::MAX_MOVIES);
}

void cCustomTestManager::SendError(const char* what) {
    char text[256];
    std::snprintf(text, sizeof(text), "error:%s", what);
    Send(text);
}

bool cCustomTestManager::HandleLine(const char* line) {
    if (!line) return false;
    const size_t length = std::strlen(line);
    if (length >= CUSTOM_TEST_LINE_SIZE) {
        dbPrintf("cCustomTestManager: command line of %zu characters refused\n", length);
        return false;
    }
    char copy[CUSTOM_TEST_LINE_SIZE];
    std::memcpy(copy, line, length + 1);
    const char* words[CUSTOM_TEST_MAX_WORDS];
    int32_t count = 0;
    for (char* at = copy; *at;) {
        while (*at == ' ' || *at == '\t' || *at == '\r' || *at == '\n') *at++ = '\0';
        if (!*at) break;
        if (count == CUSTOM_TEST_MAX_WORDS) {
            dbPrintf("cCustomTestManager: more than %d words refused\n", CUSTOM_TEST_MAX_WORDS);
            return false;
        }
        words[count++] = at;
        while (*at && *at != ' ' && *at != '\t' && *at != '\r' && *at != '\n') ++at;
    }
    if (count == 0) return false;
    HandleCommand(words, count);
    return true;
}

int32_t cCustomTestManager::GetFrontEndCommand(const char* name) {
    for (const tNamedNumber& entry : FRONT_END_COMMANDS)
        if (name && Is(name, entry.mName)) return entry.mNumber;
    return -1;
}

int32_t cCustomTestManager::GetFlowNumber(const char* name) {
    for (int32_t i = 0; i < 8; ++i)
        if (name && Is(name, FLOW_NAMES[i])) return i;
    return CUSTOM_TEST_FLOW_OTHER;
}

int32_t cCustomTestManager::GetBossBattle(const char* name) {
    for (int32_t i = 0; i < static_cast<int32_t>(sizeof(BOSS_BATTLES) / sizeof(BOSS_BATTLES[0])); ++i)
        if (name && Is(name, BOSS_BATTLES[i].mName)) return i;
    return -1;
}

const char* cCustomTestManager::GetOnlineEventName(int32_t kind, int32_t value, int32_t action) {
    if (kind >= 0 && kind <= 35) return ONLINE_EVENT_NAMES[kind];
    if (kind == 42 && (value == 0 || value == 1))
        return value == 0 ? "EVENT_TYPE_MATCH_MAKING_HOST-START" : "EVENT_TYPE_MATCH_MAKING_HOST-STOP";
    if (kind == 43 && (value == 0 || value == 1))
        return value == 0 ? "EVENT_TYPE_MATCH_MAKING_CLIENT-START" : "EVENT_TYPE_MATCH_MAKING_CLIENT-STOP";
    if (kind == 44) {
        if (value == 1) return "EVENT_TYPE_MATCH_MAKING_ACTION_RESULT-ERROR";
        if (value == 0 && action >= 0 && action < 8) return MATCH_MAKING_ACTIONS[action];
    }
    return nullptr;
}

bool cCustomTestManager::IsBareFileName(const char* file) {
    if (!file || !file[0] || std::strlen(file) > 64) return false;
    if (Is(file, ".") || Is(file, "..")) return false;
    for (const char* c = file; *c; ++c)
        if (*c == '/' || *c == '\\' || *c == ':' || static_cast<unsigned char>(*c) < 32) return false;
    return true;
}

void cCustomTestManager::SetParam(const char* const* words, int32_t count) {
    if (count < 3) return;
    // The value words joined by single blanks; a value of more than 998 characters changes nothing.
    size_t total = 0;
    for (int32_t i = 2; i < count; ++i) total += std::strlen(words[i]) + 1;
    if (total > CUSTOM_TEST_PARAM_SIZE - 1) return;
    char value[CUSTOM_TEST_PARAM_SIZE] = {};
    for (int32_t i = 2; i < count; ++i) {
        if (i > 2) std::strcat(value, " ");
        std::strcat(value, words[i]);
    }
    const char* name = words[1];
    if (Is(name, "Level")) {
        for (int32_t i = 0; i < gLevelNameCount; ++i)
            if (gLevelNames[i] && Is(value, gLevelNames[i])) {
                gCustomTestLevel = i;
                break;
            }
    } else if (Is(name, "BossBattle")) {
        const int32_t battle = GetBossBattle(value);
        if (battle < 0) return;
        gCustomTestBossBattle = battle;
        gCustomTestBossTest = 1;
        gCustomTestBossNotMissionStarted = 1;
        for (int32_t i = 0; i < gLevelNameCount; ++i)
            if (gLevelNames[i] && Is(BOSS_BATTLES[battle].mLevel, gLevelNames[i])) gCustomTestLevel = i;
    } else if (Is(name, "DefaultMission")) {
        SafeStrCopy(gConfig.DefaultMission, value, sizeof(gConfig.DefaultMission));
    } else if (Is(name, "SilentExitOnCrash")) {
        gSilentExitOnCrash = Is(value, "true");
    } else if (Is(name, "SkipCinematics")) {
        gConfig.skip_cinematics = Is(value, "true");
    } else if (Is(name, "RunSpeedScalar")) {
        float speed;
        if (ParseFloat(value, &speed)) gCustomTestRunSpeedScalar = speed;
    } else if (const tConfigKey* key = FindConfigKey(name); key != nullptr && key->mKind == eConfigKind::Boolean) {
        // A switch of the settings files (the debug displays' keys among them) for a run the harness
        // drives: on only for "true", as the files read it.
        reinterpret_cast<uint8_t*>(&gConfig)[key->mOffset] = Is(value, "true") ? 1 : 0;
    }
}

namespace {

// The debug-camera commands the harness may hold, by the name after "COMMAND_DEBUGCAMERA_".
struct tDebugCameraCommand {
    const char* mName;
    int32_t mAction;
};
constexpr tDebugCameraCommand DEBUG_CAMERA_COMMANDS[] = {
    {"MOVEFORWARDBACK", COMMAND_DEBUGCAMERA_MOVEFORWARDBACK}, {"MOVELEFTRIGHT", COMMAND_DEBUGCAMERA_MOVELEFTRIGHT},
    {"PITCHUPDOWN", COMMAND_DEBUGCAMERA_PITCHUPDOWN},         {"HEADLEFTRIGHT", COMMAND_DEBUGCAMERA_HEADLEFTRIGHT},
    {"AXISUP", COMMAND_DEBUGCAMERA_AXISUP},                   {"AXISDOWN", COMMAND_DEBUGCAMERA_AXISDOWN},
    {"FOVIN", COMMAND_DEBUGCAMERA_FOVIN},                     {"FOVOUT", COMMAND_DEBUGCAMERA_FOVOUT},
    {"SLOW", COMMAND_DEBUGCAMERA_SLOW},                       {"FAST", COMMAND_DEBUGCAMERA_FAST},
    {"SPEW_FX", COMMAND_DEBUGCAMERA_SPEW_FX},
};
// The longest camera name the harness passes on.
constexpr size_t MAX_CAMERA_NAME = 63;

bool IsCameraName(const char* word) {
    const size_t length = std::strlen(word);
    if (length == 0 || length > MAX_CAMERA_NAME) return false;
    for (size_t i = 0; i < length; ++i) {
        const char c = word[i];
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_')) return false;
    }
    return true;
}

cRenderView* MainView() {
    cGame* game = cGame::Instance();
    return game != nullptr ? game->GetViewport(cRenderView::MAIN_VIEW) : nullptr;
}

}  // namespace

bool cCustomTestManager::HandleCameraCommand(const char* command, const char* const* words, int32_t count) {
    if (Is(command, "setcamera") && count >= 2) {
        // "setcamera <name> [camera mode] [watched prop]": the named camera on the main view, snapped; the
        // prop (a name or an instance id) becomes the watch target the cut hands to a watch camera, as
        // the director's watch mode would make it.
        int32_t mode = 1;
        cRenderView* view = MainView();
        cDynamicProp* watched = count >= 4 ? FindDynamicProp(words[3]) : nullptr;
        if (!IsCameraName(words[1]) || (count >= 3 && !ParseInt(words[2], &mode)) || view == nullptr ||
            (count >= 4 && watched == nullptr)) {
            SendError("bad arguments");
            return true;
        }
        if (watched != nullptr) view->GetCameraLogicEvaluator()->SetWatchTarget(tPropHandle::Of(watched));
        view->GetCameraManager()->SetCamera(words[1], true, mode, 0, tCameraBlend{});
        // The director stands aside in its handler-less mode, as while the poker reactions set the
        // cameras, or its mode would set its own camera again on the next frame.
        if (cScene* scene = GameScene())
            if (cCameraDirector* director = scene->GetCameraDirector()) director->SetMode(cCameraDirector::MODE_POKER);
        dbLog("[CAMERA] Main view camera set to %s under camera mode %d: %s\n", words[1], mode,
              view->GetCamera().mCamera != nullptr ? "found" : "none of that name");
        return true;
    }
    if (Is(command, "setposterobject") && count >= 3) {
        // "setposterobject <player> <prop>": the object the poster camera frames for that player, as
        // the poster the player looks at would give it.
        int32_t player = -1;
        cDynamicProp* poster = FindDynamicProp(words[2]);
        cPlayerActor* actor = ParseInt(words[1], &player) ? FindPlayer(player) : nullptr;
        if (actor == nullptr || poster == nullptr) {
            SendError("bad arguments");
            return true;
        }
        actor->GetStatusInfo().mPosterObject = tPropHandle::Of(poster);
        dbLog("[CAMERA] Poster object of player %d: %s\n", player, words[2]);
        return true;
    }
    if (Is(command, "setcameraheading") && count >= 3) {
        // "setcameraheading <heading> <pitch>" (radians): the main view's camera turned there, as the
        // director turns it when it sets a camera.
        cRenderView* view = MainView();
        float heading = 0.0f, pitch = 0.0f;
        if (view == nullptr || !ParseFloat(words[1], &heading) || !ParseFloat(words[2], &pitch) ||
            !std::isfinite(heading) || !std::isfinite(pitch)) {
            SendError("bad arguments");
            return true;
        }
        view->GetCameraManager()->SetHeadingPitch(heading, pitch);
        dbLog("[CAMERA] Main view camera turned to heading %.3f, pitch %.3f\n", heading, pitch);
        return true;
    }
    if (Is(command, "setfixedcamera") && count >= 7) {
        // "setfixedcamera <eye x y z> <target x y z>": the main view's manager's fixed eye and target, as
        // the director's fixed modes set them.
        cRenderView* view = MainView();
        float v[6];
        bool parsed = view != nullptr;
        for (int32_t i = 0; parsed && i < 6; ++i) parsed = ParseFloat(words[1 + i], &v[i]) && std::isfinite(v[i]);
        if (!parsed) {
            SendError("bad arguments");
            return true;
        }
        cCameraManager* manager = view->GetCameraManager();
        manager->mFixedEye = COORD3(v[0], v[1], v[2]);
        manager->mFixedTarget = COORD3(v[3], v[4], v[5]);
        dbLog("[CAMERA] Main view fixed eye %.3f,%.3f,%.3f and target %.3f,%.3f,%.3f\n", v[0], v[1], v[2], v[3], v[4],
              v[5]);
        return true;
    }
    if (Is(command, "getcamera")) {
        // "getcamera": the main view's eye, look, up, field of view, camera name and the director's mode.
        cRenderView* view = MainView();
        if (view == nullptr) {
            SendError("no view");
            return true;
        }
        const cCameraRecord& record = view->GetCamera();
        const cCameraManager* manager = view->GetCameraManager();
        const cScene* scene = GameScene();
        const cCameraDirector* director = scene != nullptr ? scene->GetCameraDirector() : nullptr;
        const cBaseCam* active = manager->GetActiveCamera();
        const char* name = active == GetManualCamera() && active != nullptr ? "manual"
                           : active != nullptr && active->GetName() != nullptr ? active->GetName()
                                                                              : "none";
        char text[256];
        std::snprintf(text, sizeof(text), "%.3f,%.3f,%.3f,%.3f,%.3f,%.3f,%.3f,%.3f,%.3f,%.3f,%s,%d",
                      record.mPosition.x, record.mPosition.y, record.mPosition.z, record.mLook.x, record.mLook.y,
                      record.mLook.z, record.mUp.x, record.mUp.y, record.mUp.z, view->GetClampedFieldOfView(), name,
                      director != nullptr ? director->GetMode() : -1);
        dbLog("[CAMERA] Main view camera: %s\n", text);
        // The boom the boom cameras keep on the record, and what the weapon aim last took from it.
        cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
        const auto* weapons =
            ai != nullptr ? static_cast<const cWeaponManager*>(ai->GetMember(AI_MEMBER_WEAPON_MANAGER)) : nullptr;
        const cWeaponAim* aim = weapons != nullptr ? &weapons->GetAim() : nullptr;
        dbLog("[CAMERA] Main view boom: pivot %.3f,%.3f,%.3f length %.3f heading %.3f pitch %.3f; aim hand-offs %d, "
              "aim boom length %.3f\n",
              record.mBoom.mCentre.x, record.mBoom.mCentre.y, record.mBoom.mCentre.z, record.mBoom.mDistance,
              record.mBoom.mHeading, record.mBoom.mPitch, aim != nullptr ? aim->mCameraUpdates : -1,
              aim != nullptr ? aim->mCameraBoom.mDistance : 0.0f);
        LogCameraLogicEvaluators();
        // The main view's logic camera, when one runs: its composite's members and the shared state.
        const cCameraLogicEvaluator* logic = view->GetCameraLogicEvaluator();
        if (logic != nullptr && logic->HasLogicCamera()) {
            const tCameraLogicState& state = logic->GetState();
            const cDynamicProp* watched = state.mWatchedObject.Get();
            const COORD3 at = watched != nullptr ? watched->GetWorldMatrix().GetTranslation() : COORD3(0.0f, 0.0f, 0.0f);
            dbLog("[CAMERA] Main view logic camera %s: members %d, pivot %.3f,%.3f,%.3f, pole %.3f, heading %.3f, "
                  "pitch %.3f, watched %s at %.3f,%.3f,%.3f\n",
                  logic->GetCameraName(), logic->GetActiveBehavior()->GetMemberCount(), state.mPivot.x, state.mPivot.y,
                  state.mPivot.z, state.mPoleLength, state.mHeading, state.mPitch,
                  watched != nullptr && watched->GetName() != nullptr ? watched->GetName() : "none", at.x, at.y, at.z);
        }
        const char* values[] = {text};
        SendNamed("camera", values, 1);
        return true;
    }
    if (Is(command, "playcinematic") && count >= 2) {
        // "playcinematic <name>": the cinematic plays for the local player, as a trigger starts one
        // (Local-only).
        cScene* scene = GameScene();
        cBroadcastManager* broadcasts = GameBroadcasts();
        if (scene == nullptr || broadcasts == nullptr ||
            std::strlen(words[1]) >= static_cast<size_t>(cPlayCinematicBroadcastEvent::NAME_LENGTH)) {
            SendError("bad arguments");
            return true;
        }
        cPlayCinematicBroadcastEvent play(scene->GetLocalUserPlayer(), words[1], false);
        play.mRoutingMode = BROADCAST_LOCAL_ONLY;
        broadcasts->Broadcast(play, __FILE__, __LINE__);
        dbLog("[CINEMATIC] Play requested: %s\n", words[1]);
        return true;
    }
    if (Is(command, "getproprig") && count >= 2) {
        // "getproprig <slot>": the prop on the cinematic prop rig's slot and its position, or "none".
        cScene* scene = GameScene();
        const cCinematicManager* cinematics = scene != nullptr ? scene->GetCinematicManager() : nullptr;
        const cCinematicPropRig* rig = cinematics != nullptr ? cinematics->GetPropRig() : nullptr;
        int32_t slot = -1;
        if (rig == nullptr || !ParseInt(words[1], &slot)) {
            SendError("bad arguments");
            return true;
        }
        const cDynamicProp* prop = rig->GetSlotProp(slot);
        char text[160] = "none";
        if (prop != nullptr && prop->mTransform != nullptr)
            std::snprintf(text, sizeof(text), "%s,%.3f,%.3f,%.3f", prop->GetName(), prop->mTransform->mPosition.x,
                          prop->mTransform->mPosition.y, prop->mTransform->mPosition.z);
        dbLog("[CINEMATIC] Prop rig slot %d: %s\n", slot, text);
        const char* values[] = {text};
        SendNamed("proprig", values, 1);
        return true;
    }
    if (Is(command, "getdynamicprops")) {
        // "getdynamicprops [prop]": how many props the last prop pass updated, and whether the named
        // prop is among them (-1 without one).
        cEnvironmentManager* environment = GameEnvironment();
        if (environment == nullptr) {
            SendError("no environment");
            return true;
        }
        int32_t active = -1;
        if (count >= 2) {
            cDynamicProp* prop = FindDynamicProp(words[1]);
            if (prop != nullptr && prop->mTransform != nullptr)
                active = (prop->mTransform->mFlag2 & tPropPass::FLAG2_ACTIVE) != 0 ? 1 : 0;
        }
        char text[64];
        std::snprintf(text, sizeof(text), "%d,%d", environment->GetNumUpdatingProps(), active);
        dbLog("[PROPS] Dynamic props updating: %s\n", text);
        const char* values[] = {text};
        SendNamed("dynamicprops", values, 1);
        return true;
    }
    if (Is(command, "getstreamedprop") && count >= 2) {
        // "getstreamedprop <prop>": the dynamic prop of that name's streamed definition: its id (-1 for none),
        // the value kept with it, the priority the streaming lists give it, whether its model, texture
        // set and instance are in, whether it waits in the streaming loader's list, and the model and
        // texture set files the definition names.
        cLevel* level = cLevel::Instance();
        const tStreamingWorld* world = level != nullptr ? level->GetStreamingWorld() : nullptr;
        const cDynamicProp* prop = FindNamedDynamicProp(words[1]);
        if (world == nullptr || prop == nullptr) {
            SendError("no streamed prop");
            return true;
        }
        const int32_t id = prop->mPropDefIndex;
        const tStreamedPropDefinition* definition =
            id != -1 && world->mPropDefs != nullptr ? world->mPropDefs->GetStreamedPropDefinition(id) : nullptr;
        tStreamedPropFiles files;
        if (definition != nullptr) world->Services().GetStreamedPropFiles(*definition, &files);
        // The value as the prop's damage and its join record read it.
        int32_t subType = -1;
        if (cEnvironmentManager* environment = GameEnvironment())
            cPropJoinWorld(*environment).GetStreamedSubType(*prop, subType);
        const cZoneStreamingLoader* loader = world->mStreamingLoader;
        const bool waiting =
            id != -1 && loader != nullptr && loader->FindEntry(cZoneStreamingLoader::STREAMED_PROP_ZONE, id) != nullptr;
        char text[640];
        std::snprintf(text, sizeof(text), "%d,%d,%d,%d,%d,%d,%d,%d,%s,%s", id,
                      GetPropDamageServices().GetStreamedDefinitionIndex(*prop), subType,
                      id != -1 ? GetStreamingObjectPriority(*world, 0, id) : 0, prop->mModelHandle != -1 ? 1 : 0,
                      prop->mTextureSetHandle != -1 ? 1 : 0, prop->mModelInstance != nullptr ? 1 : 0, waiting ? 1 : 0,
                      files.mModel, files.mTextureSet);
        const char* values[] = {text};
        SendNamed("streamedprop", values, 1);
        return true;
    }
    if (Is(command, "loadalternatetexture") && count >= 3) {
        // "loadalternatetexture <prop> <index>": the dynamic prop of that name switches to that alternate
        // texture; whether its load was queued.
        cDynamicProp* prop = FindNamedDynamicProp(words[1]);
        const bool queued = prop != nullptr && prop->LoadAlternateTexture(std::atoi(words[2]));
        const char* values[] = {queued ? "1" : "0"};
        SendNamed("alternatetexture", values, 1);
        return true;
    }
    if (Is(command, "getzoneinstance") && count >= 2) {
        // "getzoneinstance <name>": the first loaded zone's static instance of that name: the zone, the
        // instance, whether it is hidden and its static prop's fade (-1 while it is not streamed in).
        cLevel* level = cLevel::Instance();
        const cZoneManager* zones = level != nullptr ? level->GetZoneManager() : nullptr;
        int32_t zone = -1, instance = -1;
        for (int32_t z = 0; zones != nullptr && z < ZONE_MAX_ZONES && instance < 0; ++z) {
            const cZone* loaded = zones->GetZone(z);
            const int32_t found = loaded != nullptr ? loaded->FindInstanceByName(words[1]) : -1;
            if (found >= 0) {
                zone = z;
                instance = found;
            }
        }
        const cZone* loaded = zone >= 0 ? zones->GetZone(zone) : nullptr;
        const bool hidden = loaded != nullptr &&
                            (loaded->GetContents().mInstances[instance].mRunTimeFlags & ZONE_RUNTIME_HIDDEN) != 0;
        const cProp* prop = loaded != nullptr ? level->GetZoneStaticProp(zone, instance) : nullptr;
        char text[96];
        std::snprintf(text, sizeof(text), "%d,%d,%d,%.3f", zone, instance, hidden ? 1 : 0,
                      prop != nullptr ? prop->mFadeAlpha : -1.0f);
        const char* values[] = {text};
        SendNamed("zoneinstance", values, 1);
        return true;
    }
    if (Is(command, "getproprigfx")) {
        // "getproprigfx": the prop rig's first light (its level index and position) and its first effect
        // (whether it runs and its position), -1 and zeros for none.
        cScene* scene = GameScene();
        const cCinematicManager* cinematics = scene != nullptr ? scene->GetCinematicManager() : nullptr;
        const cCinematicPropRig* rig = cinematics != nullptr ? cinematics->GetPropRig() : nullptr;
        if (rig == nullptr) {
            SendError("no prop rig");
            return true;
        }
        const int32_t light = rig->GetLightIndex(0);
        const cLevel* level = cLevel::Instance();
        const cProtoLightManager* lights = level != nullptr ? level->GetLightManager() : nullptr;
        const tLightDesc* desc = lights != nullptr ? lights->GetLight(light) : nullptr;
        const COORD3 lightAt = desc != nullptr ? desc->mPosition : COORD3(0.0f, 0.0f, 0.0f);
        const int32_t effect = rig->GetEffectHandle(0);
        const COORD3 effectAt = effect >= 0 ? *cParticleEffectManager::GetPositionPtr(effect) : COORD3(0.0f, 0.0f, 0.0f);
        char text[192];
        std::snprintf(text, sizeof(text), "%d,%.3f,%.3f,%.3f,%d,%.3f,%.3f,%.3f", desc != nullptr ? light : -1,
                      lightAt.x, lightAt.y, lightAt.z, effect >= 0 ? 1 : 0, effectAt.x, effectAt.y, effectAt.z);
        const char* values[] = {text};
        SendNamed("proprigfx", values, 1);
        return true;
    }
    if (Is(command, "getcinematic")) {
        // "getcinematic": the scene's current cinematic, its kind and time, and the one played before.
        cScene* scene = GameScene();
        const cCinematicManager* cinematics = scene != nullptr ? scene->GetCinematicManager() : nullptr;
        if (cinematics == nullptr) {
            SendError("no cinematic manager");
            return true;
        }
        const cCinematic* current = cinematics->GetCurrentCinematic();
        // Then the lighting the cinematic's events write: the lighting's hour, whether the key light is
        // overridden, and the fog's start and end; then the vignette's radius and alpha.
        const cLightingManager* lighting = scene->GetLightingManager();
        const tVignetteSettings& vignette = cCinematicManager::GetVignetteSettings();
        char text[256];
        std::snprintf(text, sizeof(text), "%s,%s,%.3f,%s,%.3f,%d,%.3f,%.3f,%.3f,%.3f",
                      current != nullptr ? cinematics->GetCurrentName() : "none",
                      current == nullptr ? "-" : (current->mExclusive ? "exclusive" : "shared"),
                      cinematics->GetCinematicTime(),
                      cinematics->GetPreviousName()[0] != '\0' ? cinematics->GetPreviousName() : "none",
                      lighting != nullptr ? lighting->GetHour() : 0.0f, gCinematicLightOverride.mOn ? 1 : 0,
                      gCurrentLightingSettings.mFogStart, gCurrentLightingSettings.mFogEnd, vignette.mRadius,
                      vignette.mColour.w);
        dbLog("[CINEMATIC] Current cinematic: %s\n", text);
        const char* values[] = {text};
        SendNamed("cinematic", values, 1);
        return true;
    }
    if (Is(command, "getguidearrow")) {
        // "getguidearrow": the guide arrow's state, whether it shows, the reason, and its draws in the main
        // view with the draw nodes they made.
        cScene* scene = GameScene();
        cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
        cMissionManager* missions = ai != nullptr ? ai->GetMissionManager() : nullptr;
        if (missions == nullptr) {
            SendError("no mission manager");
            return true;
        }
        const cGuideArrowLogic& arrow = missions->GetGuideArrow();
        char text[256];
        std::snprintf(text, sizeof(text), "%s,%d,%s,%d,%d", cGuideArrowLogic::StateName(arrow.GetState()),
                      arrow.IsVisible() ? 1 : 0, arrow.GetReason(), arrow.GetDrawCount(), arrow.GetDrawNodeCount());
        dbLog("[GUIDE] Guide arrow: %s\n", text);
        const char* values[] = {text};
        SendNamed("guidearrow", values, 1);
        return true;
    }
    if (Is(command, "getbattle")) {
        // "getbattle": the running battle's index, state, ready byte, outcome and elapsed seconds, then its
        // frame's origin (x, z) and heading, start 0 (x, z) and its world enemies; or "none".
        cScene* scene = GameScene();
        cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
        cBattleManager* battles = ai != nullptr ? ai->GetBattleManager() : nullptr;
        cBattleInterface* battle = battles != nullptr ? battles->GetActiveBattle() : nullptr;
        char text[192] = "none";
        if (battle != nullptr) {
            std::snprintf(text, sizeof(text), "%d,%d,%d,%d,%.3f,%.2f,%.2f,%.4f,%.2f,%.2f,%d", battle->mIndex,
                          battle->mState, battle->mReady ? 1 : 0, battle->GetPlayersOutcome(), battle->mElapsed,
                          battle->mOrigin.x, battle->mOrigin.z, battle->mHeading, battle->mPlayerStartPos[0].x,
                          battle->mPlayerStartPos[0].z, battle->CountWorldEnemies());
            // The positions display's lines as it draws them.
            char lines[8][96];
            const int32_t shown = gBattleDebug.mPositions ? battle->FormatPositionLines(lines, 8) : 0;
            for (int32_t i = 0; i < shown; ++i) dbLog("[BATTLE] Positions: %s\n", lines[i]);
        }
        dbLog("[BATTLE] Running battle: %s\n", text);
        const char* values[] = {text};
        SendNamed("battle", values, 1);
        return true;
    }
    if (Is(command, "battledebug") && count >= 3) {
        // "battledebug <positions|nodes|path|marker> <1|0> [x z]": a running battle's debug display on or
        // off; the path display's target at (x, 0, z).
        float value = 0.0f, x = 0.0f, z = 0.0f;
        const bool withTarget =
            count >= 5 && ParseFloat(words[3], &x) && ParseFloat(words[4], &z) && std::isfinite(x) && std::isfinite(z);
        if (!ParseFloat(words[2], &value) || count == 4 || (count >= 5 && !withTarget)) {
            SendError("bad arguments");
            return true;
        }
        const bool on = value != 0.0f;
        if (Is(words[1], "positions")) {
            gBattleDebug.mPositions = on;
        } else if (Is(words[1], "nodes")) {
            gBattleDebug.mBossNodes = on;
        } else if (Is(words[1], "path")) {
            gBattleDebug.mPath = on;
            if (withTarget) gBattleDebug.mPathTarget = COORD3(x, 0.0f, z);
        } else if (Is(words[1], "marker")) {
            gBattleDebug.mPlayerMarker = on;
        } else {
            SendError("bad arguments");
            return true;
        }
        dbLog("[BATTLE] Debug display %s %s\n", words[1], on ? "on" : "off");
        return true;
    }
    if (Is(command, "debugcamera") && count >= 3) {
        // "debugcamera <command> <value>": a debug-camera command held at the value (0 lets go);
        // "debugcamera free <1|0>" switches the free camera on from the first controller slot, or off.
        float value = 0.0f;
        if (!ParseFloat(words[2], &value) || !(value >= -1.0f && value <= 1.0f)) {
            SendError("bad arguments");
            return true;
        }
        if (Is(words[1], "free")) {
            if (value != 0.0f && !gDebugFreeCamera) EnterFreeCamera(0);
            if (value == 0.0f && gDebugFreeCamera) {
                cManualCam::ReleaseHeldCommands();
                LeaveFreeCamera();
            }
            dbLog("[CAMERA] Free camera %s\n", gDebugFreeCamera ? "on" : "off");
            return true;
        }
        for (const tDebugCameraCommand& entry : DEBUG_CAMERA_COMMANDS) {
            if (!Is(words[1], entry.mName)) continue;
            cManualCam::HoldCommand(entry.mAction, value);
            dbLog("[CAMERA] Debug camera command %s held at %.2f\n", entry.mName, value);
            return true;
        }
        SendError("bad arguments");
        return true;
    }
    return false;
}

// The commands on players; true when the word was one of them.
bool cCustomTestManager::HandlePlayerCommand(const char* command, const char* const* words, int32_t count) {
    if (Is(command, "getplayerinfo") && count >= 2) {
        int32_t index = -1;
        cPlayerActor* player = ParseInt(words[1], &index) ? FindPlayer(index) : nullptr;
        if (!player) {
            SendError("player not found");
            return true;
        }
        char x[32], y[32], z[32];
        const COORD3& position = player->GetPosition();
        std::snprintf(x, sizeof(x), "%f", position.x);
        std::snprintf(y, sizeof(y), "%f", position.y);
        std::snprintf(z, sizeof(z), "%f", position.z);
        const char* values[] = {x, y, z};
        SendNamed("playerinfo", values, 3);
        return true;
    }
    if (Is(command, "setplayerheading") && count >= 3) {
        // "setplayerheading <player> <radians>": the heading set as the game sets it (wrapped, the body
        // turning with it).
        int32_t index = -1;
        float heading = 0.0f;
        cPlayerActor* player =
            ParseInt(words[1], &index) && ParseFloat(words[2], &heading) ? FindPlayer(index) : nullptr;
        if (!player) {
            SendError("player not found");
            return true;
        }
        player->SetHeading(heading);
        return true;
    }
    if (Is(command, "getplayerheading") && count >= 2) {
        // "getplayerheading <player>": the heading, the body heading, and the updates of the main
        // animation controller so far.
        int32_t index = -1;
        cPlayerActor* player = ParseInt(words[1], &index) ? FindPlayer(index) : nullptr;
        const cAnimStateController* main =
            player ? player->GetAnimController(cGameActor::MAIN_ANIM_CONTROLLER) : nullptr;
        if (!main) {
            SendError("player not found");
            return true;
        }
        char heading[32], body[32], updates[16];
        std::snprintf(heading, sizeof(heading), "%f", player->GetHeading());
        std::snprintf(body, sizeof(body), "%f", player->GetAnimHeading());
        std::snprintf(updates, sizeof(updates), "%d", main->GetUpdateCount());
        const char* values[] = {heading, body, updates};
        SendNamed("playerheading", values, 3);
        return true;
    }
    if (Is(command, "getreplay") && count >= 3) {
        // "getreplay <player> <distance>": of the scene's recorded frames, the newest two in a row that
        // hold the player's full record and place him at least the distance apart; the player is shown
        // at each of them and half-way between, through his own replay reader: "replay:" the three
        // positions.
        int32_t index = -1;
        float apart = 0.0f;
        cPlayerActor* player = ParseInt(words[1], &index) ? FindPlayer(index) : nullptr;
        cScene* scene = cGame::Instance() ? cGame::Instance()->GetGameScene() : nullptr;
        const cReplayBuffer* buffer = scene ? scene->GetReplayBuffer() : nullptr;
        if (!player || !buffer || !ParseFloat(words[2], &apart)) {
            SendError("bad arguments");
            return true;
        }
        const uint64_t bits = player->GetRegistration();
        const auto shown = [&](const tReplayEntry& a, const tReplayEntry& b, float fraction, COORD3* at) {
            cReplayPacket earlier, later;
            earlier.View(a.mData, a.mLength);
            later.View(b.mData, b.mLength);
            if (!earlier.Seek(bits) || !later.Seek(bits)) return false;
            player->PlayReplay(earlier, later, fraction);
            *at = player->GetRenderPosition();
            return true;
        };
        const auto full = [&](const tReplayEntry& entry) {
            return entry.mValid && bits != 0 && (entry.mKeyBits & bits) == bits;
        };
        const int32_t entries = REPLAY_ENTRY_COUNT;
        int32_t later = -1, recorded = 0, withPlayer = 0;
        COORD3 a, b, middle;
        bool found = false;
        for (int32_t step = 1; step <= entries && !found; ++step) {
            const int32_t at = (buffer->GetTail() - step + entries) % entries;
            const tReplayEntry& entry = buffer->GetEntry(at);
            if (!entry.mValid) break;
            ++recorded;
            if (!full(entry)) continue;
            ++withPlayer;
            if (later >= 0) {
                const tReplayEntry& next = buffer->GetEntry(later);
                found = shown(entry, next, 0.0f, &a) && shown(entry, next, 1.0f, &b) && (b - a).Length() >= apart &&
                        shown(entry, next, 0.5f, &middle);
            }
            later = at;
        }
        if (!found) {
            char what[96];
            std::snprintf(what, sizeof(what), "no replay frames (%d recorded, %d with the player)", recorded, withPlayer);
            SendError(what);
            return true;
        }
        char text[9][32];
        const float numbers[9] = {a.x, a.y, a.z, b.x, b.y, b.z, middle.x, middle.y, middle.z};
        const char* values[9];
        for (int32_t i = 0; i < 9; ++i) {
            std::snprintf(text[i], sizeof(text[i]), "%f", numbers[i]);
            values[i] = text[i];
        }
        SendNamed("replay", values, 9);
        return true;
    }
    if (Is(command, "getplayeranimstate") && count >= 2) {
        // "getplayeranimstate <player>": the state the player's main animation controller plays and the
        // one it is asked for.
        int32_t index = -1;
        cPlayerActor* player = ParseInt(words[1], &index) ? FindPlayer(index) : nullptr;
        const cAnimStateController* main = player ? player->GetAnimController(cGameActor::MAIN_ANIM_CONTROLLER) : nullptr;
        if (!main) {
            SendError("player not found");
            return true;
        }
        dbLog("[PlayerAI] Player %d main state %d, desired %d\n", index, main->mCurrentState, main->mDesiredState);
        return true;
    }
    if (Is(command, "setplayerpos") && count >= 5) {
        int32_t index = -1;
        COORD3 position(0.0f, 0.0f, 0.0f);
        if (!ParseInt(words[1], &index) || !ParseFloat(words[2], &position.x) || !ParseFloat(words[3], &position.y) ||
            !ParseFloat(words[4], &position.z)) {
            SendError("bad arguments");
            return true;
        }
        cPlayerActor* player = FindPlayer(index);
        if (!player) {
            SendError("player not found");
            return true;
        }
        // A warp, as the game places actors: the character proxy, which the player follows each
        // frame, goes with it.
        player->GetController().Warp(position, player->GetHeading());
        return true;
    }
    if (Is(command, "playerstick") && count >= 5) {
        // The player's move stick held at a deflection (right, forward, magnitude; 0 releases it).
        int32_t index = -1;
        float right = 0.0f, forward = 0.0f, magnitude = 0.0f;
        cPlayerActor* player = ParseInt(words[1], &index) ? FindPlayer(index) : nullptr;
        cScene* scene = cGame::Instance() ? cGame::Instance()->GetGameScene() : nullptr;
        cPlayerInterface* input = scene ? scene->GetPlayerInterface() : nullptr;
        if (!player || !input || !ParseFloat(words[2], &right) || !ParseFloat(words[3], &forward) ||
            !ParseFloat(words[4], &magnitude)) {
            SendError("bad arguments");
            return true;
        }
        // A run with no pad signed in has no controller slot for the player: the held stick signs in
        // as the first pad would.
        if (cPlayerInterface::SlotOf(player) < 0) player->mControllerIndex = 0;
        input->SetScriptedMoveStick(cPlayerInterface::SlotOf(player), right, forward, magnitude);
        dbLog("[PlayerAI] Player %d move stick held at %.2f %.2f (%.2f) in slot %d\n", index, right, forward, magnitude,
              cPlayerInterface::SlotOf(player));
        return true;
    }
    if (Is(command, "playerbutton") && count >= 4) {
        // "playerbutton <player> <action> <0|1>": the action held down, or let go, as a pad's button.
        int32_t index = -1, action, held;
        cPlayerActor* player = ParseInt(words[1], &index) ? FindPlayer(index) : nullptr;
        cScene* scene = cGame::Instance() ? cGame::Instance()->GetGameScene() : nullptr;
        cPlayerInterface* input = scene ? scene->GetPlayerInterface() : nullptr;
        if (!player || !input || !ParseInt(words[2], &action) || !cPlayerInterface::IsValidAction(action) ||
            !ParseInt(words[3], &held)) {
            SendError("bad arguments");
            return true;
        }
        if (cPlayerInterface::SlotOf(player) < 0) player->mControllerIndex = 0;
        input->SetScriptedAction(cPlayerInterface::SlotOf(player), action, held != 0);
        dbLog("[PlayerAI] Player %d action %d %s\n", index, action, held != 0 ? "held" : "released");
        return true;
    }
    if (Is(command, "tapaction") && count >= 4) {
        // "tapaction <player> <action> <taps>": the action tapped that many times, one frame down and one
        // up each, as a pad's button mashed.
        int32_t index = -1, action, taps;
        cPlayerActor* player = ParseInt(words[1], &index) ? FindPlayer(index) : nullptr;
        cScene* scene = cGame::Instance() ? cGame::Instance()->GetGameScene() : nullptr;
        cPlayerInterface* input = scene ? scene->GetPlayerInterface() : nullptr;
        if (!player || !input || !ParseInt(words[2], &action) || !cPlayerInterface::IsValidAction(action) ||
            !ParseInt(words[3], &taps) || taps < 0 || taps > MAX_SCRIPTED_TAPS) {
            SendError("bad arguments");
            return true;
        }
        if (cPlayerInterface::SlotOf(player) < 0) player->mControllerIndex = 0;
        input->SetScriptedTaps(cPlayerInterface::SlotOf(player), action, taps);
        dbLog("[PlayerAI] Player %d action %d tapped %d times\n", index, action, taps);
        return true;
    }
    if (Is(command, "getclothing") && count >= 2) {
        // "getclothing <player>": the seven parts the clothing manager has on the player's slot, the
        // suffixes of the actor's own record, the shoe type and the outfits worn.
        int32_t index = -1;
        cPlayerActor* player = ParseInt(words[1], &index) ? FindPlayer(index) : nullptr;
        cScene* scene = cGame::Instance() ? cGame::Instance()->GetGameScene() : nullptr;
        cAIManager* ai = scene ? scene->GetAIManager() : nullptr;
        const auto* clothing =
            ai ? static_cast<const cClothingManager*>(ai->GetMember(AI_MEMBER_CLOTHING_MANAGER)) : nullptr;
        if (!player || !clothing) {
            SendError("player not found");
            return true;
        }
        const int32_t slot = clothing->GetPlayerSlotOfActor(player);
        char parts[256] = {}, record[256] = {};
        for (int32_t part = 0; part < cClothingManager::NUM_PARTS; ++part) {
            const size_t used = std::strlen(parts), recorded = std::strlen(record);
            std::snprintf(parts + used, sizeof(parts) - used, "%s%s", part ? "," : "",
                          clothing->GetPartName(slot, part)->GetText());
            std::snprintf(record + recorded, sizeof(record) - recorded, "%s%s", part ? "," : "",
                          player->GetStatusInfo().GetClothingPart(part)->mSuffix);
        }
        const cGameData* data = cGameData::Instance();
        const cPlayerDataTracker* tracker = data ? data->GetTracker() : nullptr;
        dbLog(
            "[CLOTHING] Player %d slot %d: parts %s; record %s; shoe type %d; outfits worn %d, first %d; "
            "clothing change %d\n",
            index, slot, parts, record, clothing->GetShoeType(slot), clothing->CountWornOutfits(player),
            clothing->GetWornOutfit(player, 0), tracker ? tracker->GetClothingChange() : -1);
        return true;
    }
    if (Is(command, "lootercapture")) {
        // "lootercapture": the looter capture's mission step on the local player.
        cScene* scene = cGame::Instance() ? cGame::Instance()->GetGameScene() : nullptr;
        cAIManager* ai = scene ? scene->GetAIManager() : nullptr;
        auto* clothing = ai ? static_cast<cClothingManager*>(ai->GetMember(AI_MEMBER_CLOTHING_MANAGER)) : nullptr;
        if (!clothing || !clothing->LooterCapture()) SendError("no local player");
        return true;
    }
    if (Is(command, "applyoutfit") && count >= 3) {
        // "applyoutfit <player> <outfit>": the outfit put on the player's slot part by part, as a
        // dispenser does.
        int32_t index = -1, outfit;
        cPlayerActor* player = ParseInt(words[1], &index) ? FindPlayer(index) : nullptr;
        cScene* scene = cGame::Instance() ? cGame::Instance()->GetGameScene() : nullptr;
        cAIManager* ai = scene ? scene->GetAIManager() : nullptr;
        auto* clothing = ai ? static_cast<cClothingManager*>(ai->GetMember(AI_MEMBER_CLOTHING_MANAGER)) : nullptr;
        if (!player || !clothing || !ParseInt(words[2], &outfit)) {
            SendError("player not found");
            return true;
        }
        clothing->ApplyOutfit(clothing->GetPlayerSlotOfActor(player), outfit, false);
        dbLog("[CLOTHING] Player %d asked for outfit %d\n", index, outfit);
        return true;
    }
    if (Is(command, "clothingwalk")) {
        // "clothingwalk": the clothing statistics walk's debug switch on.
        cClothingManager::sStatisticsWalk = true;
        dbLog("[CLOTHING] Statistics walk switched on\n");
        return true;
    }
    if (Is(command, "getgun") && count >= 2) {
        // "getgun <prop>": the gun's ammunition, when it last fired (scene seconds), its shot count and
        // where its shot starts and goes, the durability its shots wear, where the gun is and where its
        // holder stands (the gun's own place when nobody holds it).
        cDynamicProp* prop = FindDynamicProp(words[1]);
        cDynamicPropExtension* behaviour = prop ? prop->GetExtension() : nullptr;
        const cGun* gun = behaviour ? behaviour->AsGun() : nullptr;
        if (!gun) {
            SendError("gun not found");
            return true;
        }
        const tShotRay& ray = gun->mShotRay;
        const COORD3 at = prop->mTransform != nullptr ? prop->mTransform->mPosition : COORD3(0.0f, 0.0f, 0.0f);
        const cGameActor* holder = gun->GetParentActor();
        const COORD3 holderAt = holder != nullptr ? holder->GetPosition() : at;
        dbLog("[PlayerAI] Gun %s: ammunition %d, last shot %.3f, shots %d, muzzle %.3f %.3f %.3f, aim %.3f %.3f %.3f, "
              "durability %.3f, at %.3f %.3f %.3f, holder %.3f %.3f %.3f\n",
              words[1], gun->mTotalAmmunition, gun->mLastShotTime, gun->GetShotCount(), ray.mStart.x, ray.mStart.y,
              ray.mStart.z, gun->mAimDirection.x, gun->mAimDirection.y, gun->mAimDirection.z,
              prop->mDurability, at.x, at.y, at.z, holderAt.x, holderAt.y, holderAt.z);
        return true;
    }
    if (Is(command, "getlauncher") && count >= 2) {
        // "getlauncher <prop>": the launcher's projectiles left and the id of the one queued (-1 for none).
        cDynamicProp* prop = FindDynamicProp(words[1]);
        cDynamicPropExtension* behaviour = prop ? prop->GetExtension() : nullptr;
        const cProjectileLauncher* launcher = behaviour ? behaviour->AsProjectileLauncher() : nullptr;
        if (!launcher) {
            SendError("launcher not found");
            return true;
        }
        const cDynamicProp* queued = launcher->mQueue.GetCurrent();
        // Where its shots leave it and where the launcher itself stands.
        const COORD3 point = GetWeaponMuzzle(prop);
        const COORD3 at = prop->mTransform ? prop->mTransform->mPosition : COORD3(0.0f, 0.0f, 0.0f);
        dbLog("[WEAPONS] Launcher %s: %d left, queued %d, ready %d, launch point %.3f %.3f %.3f, at %.3f %.3f %.3f\n",
              words[1], launcher->GetAmmunition(), queued ? queued->GetInstanceId() : -1,
              launcher->mQueue.CanLaunch() ? 1 : 0, point.x, point.y, point.z, at.x, at.y, at.z);
        return true;
    }
    if (Is(command, "triggerweapon") && count >= 2) {
        // "triggerweapon <player>": the player's held weapon fires as an attack that triggers it does.
        int32_t index = -1;
        cPlayerActor* player = ParseInt(words[1], &index) ? FindPlayer(index) : nullptr;
        cDynamicProp* held = player ? player->GetStatusInfo().GetHeldObject() : nullptr;
        cDynamicPropExtension* behaviour = held ? held->GetExtension() : nullptr;
        cPlayerWeapon* weapon = behaviour ? behaviour->AsPlayerWeapon() : nullptr;
        if (!weapon) {
            SendError("weapon not found");
            return true;
        }
        // Kept like an attack event's own record: a launcher holds on to it until its shot goes out.
        static tAttackInfo attack;
        attack.mTriggerWeapon = true;
        weapon->FireAttack(player, attack);
        dbLog("[WEAPONS] Player %d triggers %s\n", index, held->GetName());
        return true;
    }
    if (Is(command, "weaponaim") && count >= 2) {
        // "weaponaim <0|1>": the local player's aim asked for, as the player's controls ask for it.
        int32_t active = 0;
        cScene* scene = cGame::Instance() ? cGame::Instance()->GetGameScene() : nullptr;
        cAIManager* ai = scene ? scene->GetAIManager() : nullptr;
        if (!ai || !ParseInt(words[1], &active)) {
            SendError("weapon manager not found");
            return true;
        }
        ai->SetWeaponAimActive(active != 0);
        dbLog("[WEAPONS] Aim asked: %d\n", active);
        return true;
    }
    if (Is(command, "noteshot")) {
        // "noteshot": one shot's loss of accuracy, as a fired gun takes it.
        cScene* scene = cGame::Instance() ? cGame::Instance()->GetGameScene() : nullptr;
        cAIManager* ai = scene ? scene->GetAIManager() : nullptr;
        auto* weapons = ai ? static_cast<cWeaponManager*>(ai->GetMember(AI_MEMBER_WEAPON_MANAGER)) : nullptr;
        if (!weapons) {
            SendError("weapon manager not found");
            return true;
        }
        weapons->GetAim().NoteShot();
        dbLog("[WEAPONS] Shot noted: accuracy %.3f\n", weapons->GetAim().mAccuracy);
        return true;
    }
    if (Is(command, "getweaponaim")) {
        // "getweaponaim": the aim's accuracy, its best and its rate, whether the player aims, the scene
        // frame, and the firearm aimed with.
        cScene* scene = cGame::Instance() ? cGame::Instance()->GetGameScene() : nullptr;
        cAIManager* ai = scene ? scene->GetAIManager() : nullptr;
        const auto* weapons = ai ? static_cast<const cWeaponManager*>(ai->GetMember(AI_MEMBER_WEAPON_MANAGER)) : nullptr;
        if (!weapons) {
            SendError("weapon manager not found");
            return true;
        }
        const cWeaponAim& aim = weapons->GetAim();
        const cDynamicProp* weapon = aim.GetWeapon();
        char text[160];
        std::snprintf(text, sizeof(text), "%.3f,%.3f,%.3f,%d,%d,%s", aim.mAccuracy, aim.mBestAccuracy, aim.mReturnRate,
                      aim.mAiming ? 1 : 0, static_cast<int>(scene->GetFrameCount()), weapon != nullptr ? weapon->GetName() : "none");
        dbLog("[WEAPONS] Aim: %s\n", text);
        const char* values[] = {text};
        SendNamed("weaponaim", values, 1);
        return true;
    }
    if (Is(command, "shootzombie") && count >= 3) {
        // "shootzombie <gun prop> <updating zombie>": a bullet of the pool from the gun's prop at the
        // zombie's body, fired by the local player, the shot cast as the guns cast theirs; the reply is
        // the zombie's record, the hits the bullet classified, its first result and its flight time.
        cDynamicProp* prop = FindDynamicProp(words[1]);
        cEnvironmentManager* environment = prop ? prop->GetEnvironment() : nullptr;
        cZombieInfo* zombie = FindUpdatingZombie(words[2]);
        cBullet* bullet = environment ? environment->AllocateBullet() : nullptr;
        const cFirearmItem* firearm = prop && prop->mItemDef ? prop->mItemDef->As<cFirearmItem>() : nullptr;
        if (!bullet || !zombie || !zombie->IsInUse() || !firearm) {
            SendError("shot not made");
            return true;
        }
        cScene* scene = prop->mScene;
        cGameActor* shooter = scene ? scene->GetPlayerOrNPC(scene->GetLocalUserPlayer(), 0) : nullptr;
        cDynamicPropExtension* behaviour = prop->GetExtension();
        const cGun* gun = behaviour ? behaviour->AsGun() : nullptr;
        tShotRay ray;
        ray.mStart = prop->mTransform->mPosition;
        // At the body's middle, and on past it so that the ray reaches through.
        const COORD3 target = zombie->GetPosition() + COORD3(0.0f, 1.0f, 0.0f);
        ray.mEnd = target + (target - ray.mStart);
        ray.mEnd = CastShotRay(scene, ray, gun);
        bullet->Start(scene, prop, shooter, nullptr, ray, firearm->mBaseBulletDamage);
        char text[96];
        std::snprintf(text, sizeof(text), "%d,%d,%d,%.4f", zombie->GetZombieIndex(), bullet->GetResultCount(),
                      bullet->GetResult(0), bullet->GetFlightTime());
        dbLog("[WEAPONS] Bullet at zombie: %s\n", text);
        const char* values[] = {text};
        SendNamed("bullet", values, 1);
        return true;
    }
    if (Is(command, "getplayercommand") && count >= 2) {
        int32_t index = -1;
        cPlayerActor* player = ParseInt(words[1], &index) ? FindPlayer(index) : nullptr;
        cPlayerAI* playerAI = GameScenePlayerAI();
        const tActorCommand* last = playerAI && player ? playerAI->GetCommand(player->GetPlayerIndex()) : nullptr;
        if (!last) {
            SendError("player not found");
            return true;
        }
        const float direction = std::atan2(last->mRun.mDirection.x, last->mRun.mDirection.z);
        // The held gun, and when it last fired (-1 without one).
        cDynamicProp* held = player->GetStatusInfo().GetHeldProp();
        cDynamicPropExtension* behaviour = held ? held->GetExtension() : nullptr;
        const cGun* gun = behaviour ? behaviour->AsGun() : nullptr;
        dbLog("[PlayerAI] Player %d command: logic %d, goal %s, row %d; walk heading %.4f, direction %.4f, speed "
              "%.2f; actor heading %.4f at %.3f %.3f %.3f; upper %s, gun %s shot %.3f\n",
              index, last->mLogicId, GetGoalDebugName(last->mType), playerAI->GetOnFootLogic()->GetLastRow(*player),
              last->mRun.mHeading, direction, last->mRun.mSpeed, player->GetHeading(), player->GetPosition().x,
              player->GetPosition().y, player->GetPosition().z, GetGoalDebugName(last->mUpperBodyType),
              gun && held->GetName() ? held->GetName() : "none", gun ? gun->mLastShotTime : -1.0f);
        return true;
    }
    if (Is(command, "getplayerlogics")) {
        // How often the fall and pushable logics were asked, over all players.
        cPlayerAI* playerAI = GameScenePlayerAI();
        if (!playerAI) {
            SendError("no player AI");
            return true;
        }
        dbLog("[PlayerAI] Logics asked: fall %d, pushable %d\n",
              playerAI->GetLogic(PLAYER_LOGIC_FALL)->GetExecuteCount(),
              playerAI->GetLogic(PLAYER_LOGIC_PUSHABLE)->GetExecuteCount());
        // How often the game-show player's own update ran, and the minigame it last saw (11: none).
        if (const cPlayerAIAutoKXRPlayer* kxr = AutoKXRPlayerOf(*playerAI))
            dbLog("[PlayerAI] Game-show player: updates %d, minigame %d\n", kxr->GetUpdateCount(), kxr->mMiniGameIndex);
        return true;
    }
    if (Is(command, "getprompt")) {
        // The interaction prompt the HUD shows: its text, value and flags.
        cPlayerAI* playerAI = GameScenePlayerAI();
        if (!playerAI) {
            SendError("no player AI");
            return true;
        }
        const cPlayerAI::tPrompt& prompt = playerAI->GetPrompt();
        dbLog("[PlayerAI] Prompt: \"%s\", value %.2f, too far %d, grappled %d\n", prompt.mText,
              static_cast<double>(prompt.mValue), prompt.mTooFar ? 1 : 0, prompt.mGrappled ? 1 : 0);
        return true;
    }
    if (Is(command, "usebooth") && count >= 2) {
        // "usebooth <player>": the player asks to play the microgame booth it targets, as the on-foot
        // logic asks once the player faces it (the sample's idle keeps a player turning, so the logic
        // never gets that far in the sample level).
        int32_t index = -1;
        cPlayerActor* player = ParseInt(words[1], &index) ? FindPlayer(index) : nullptr;
        cDynamicProp* target = player ? player->GetStatusInfo().mUseTarget : nullptr;
        cDynamicPropExtension* object = target ? target->GetExtension() : nullptr;
        cMicroGame* booth = object ? object->AsMicroGame() : nullptr;
        if (!booth) {
            SendError(player ? "the target is no microgame booth" : "player not found");
            return true;
        }
        dbLog("[PlayerAI] Player %d uses booth %s\n", index, target->GetName() ? target->GetName() : "");
        booth->TryActivate(*player);
        return true;
    }
    if (Is(command, "useslotmachine") && count >= 2) {
        // "useslotmachine <player>": the player plays the slot machine, or presses the part of the giant
        // casino machine, it targets, as the on-foot logic does once the player faces it (which the
        // sample's idle never lets happen).
        int32_t index = -1;
        cPlayerActor* player = ParseInt(words[1], &index) ? FindPlayer(index) : nullptr;
        cDynamicProp* target = player ? player->GetStatusInfo().mUseTarget : nullptr;
        cDynamicPropExtension* object = target ? target->GetExtension() : nullptr;
        cSlotMachineHuge* part = object ? object->AsSlotMachineHuge() : nullptr;
        cSlotMachine* machine = object ? object->AsSlotMachine() : nullptr;
        if (!part && !machine) {
            SendError(player ? "the target is no slot machine" : "player not found");
            return true;
        }
        dbLog("[PlayerAI] Player %d plays slot machine %s\n", index, target->GetName() ? target->GetName() : "");
        if (part && part->CanPlay()) part->TryActivate(player);
        if (machine && machine->CanPlay()) machine->TryActivate(player);
        return true;
    }
    if (Is(command, "usedispenser") && count >= 3) {
        // "usedispenser <player> <prop>": the player uses the item dispenser, as his use of it would;
        // the prop goes by its own name, else as the other commands take it. The reply is the number
        // of items it made.
        int32_t index = -1;
        cPlayerActor* player = ParseInt(words[1], &index) ? FindPlayer(index) : nullptr;
        cEnvironmentManager* environment = GameEnvironment();
        cDynamicProp* prop = environment != nullptr ? environment->FindPropByNameString2(words[2]) : nullptr;
        if (prop == nullptr) prop = FindDynamicProp(words[2]);
        cDynamicPropExtension* object = prop ? prop->GetExtension() : nullptr;
        cItemDispenser* dispenser = object ? object->AsItemDispenser() : nullptr;
        if (!player || !dispenser) {
            SendError(player ? "the prop is no item dispenser" : "player not found");
            return true;
        }
        char made[16];
        std::snprintf(made, sizeof(made), "%d", dispenser->Dispense(player));
        const char* values[] = {made};
        SendNamed("dispensed", values, 1);
        return true;
    }
    if ((Is(command, "settarget") || Is(command, "pressaction")) && count >= 3) {
        // "settarget <player> <prop>": the prop becomes the player's interaction target, as the
        // target finder would announce it (the local player's finder holds it from then on).
        // "pressaction <player> <action> [0|1]": the action held (1, the default) or let go in the
        // player's interface slot, signed in as the first pad would, and read as that pad's button:
        // unclaimed, so readers that do not consume see it too, and let go through the slot's update.
        int32_t index = -1;
        cPlayerActor* player = ParseInt(words[1], &index) ? FindPlayer(index) : nullptr;
        cScene* scene = cGame::Instance() ? cGame::Instance()->GetGameScene() : nullptr;
        cPlayerInterface* input = scene ? scene->GetPlayerInterface() : nullptr;
        if (!player || !input) {
            SendError("player not found");
            return true;
        }
        if (Is(command, "settarget")) {
            cDynamicProp* prop = FindDynamicProp(words[2]);
            if (!prop) {
                SendError("prop not found");
                return true;
            }
            player->GetStatusInfo().mUseTarget = prop;
            // The local player's finder keeps announcing it rather than its own choice.
            if (cPlayerTargetFinder* finder = scene->GetTargetFinder();
                finder != nullptr && player == scene->GetPlayer(scene->GetLocalUserPlayer()))
                finder->HoldScriptedTarget(prop);
            dbLog("[PlayerAI] Player %d targets %s\n", index, prop->GetName() ? prop->GetName() : "");
            return true;
        }
        int32_t action = -1;
        int32_t held = 1;
        if (!ParseInt(words[2], &action) || !cPlayerInterface::IsValidAction(action) ||
            (count >= 4 && !ParseInt(words[3], &held))) {
            SendError("bad arguments");
            return true;
        }
        if (cPlayerInterface::SlotOf(player) < 0) player->mControllerIndex = 0;
        input->SetScriptedAction(cPlayerInterface::SlotOf(player), action, held != 0);
        dbLog("[PlayerAI] Player %d action %d %s\n", index, action, held != 0 ? "held" : "released");
        return true;
    }
    if (Is(command, "kill-local-player")) {
        cPlayerActor* player = FindPlayer(0);
        if (!player) SendError("player not found");
        return true;
    }
    return false;
}

void cCustomTestManager::HandleCommand(const char* const* words, int32_t count) {
    if (!words || count < 1 || !words[0]) return;
    const char* command = words[0];
    char text[CUSTOM_TEST_MESSAGE_SIZE];
    if (Is(command, "setparam")) {
        SetParam(words, count);
    } else if (Is(command, "getparam") && count >= 2 && Is(words[1], "Level")) {
        const char* level =
            gCustomTestLevel >= 0 && gCustomTestLevel < gLevelNameCount ? gLevelNames[gCustomTestLevel] : "";
        std::snprintf(text, sizeof(text), "Level-%s", level ? level : "");
        Send(text);
    } else if (Is(command, "restart")) {
        mRestartPending = 1;
        if (mHooks.mRestartWorld) mHooks.mRestartWorld();
    } else if (Is(command, "ButtonPress") && count >= 2) {
        const int32_t number = GetFrontEndCommand(words[1]);
        if (number < 0) return;
        if (number == 39) dbLog("front end down\n");
        if (number == 40) dbLog("front end left\n");
        const bool taken = mHooks.mOfferFrontEndCommand && mHooks.mOfferFrontEndCommand(number);
        if (!taken && mHooks.mGameStateCommand) mHooks.mGameStateCommand(number);
    } else if (Is(command, "CustomAction") && count >= 2) {
        const uint32_t second = count >= 3 ? HashName(words[2], 0) : 0;
        if (!cFESystem::SendCustomAction(HashName(words[1], 0), second)) SendError("front-end events full");
    } else if (Is(command, "GameEvent") && count >= 2) {
        int32_t event = -1;
        cScene* scene = GameScene();
        cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
        cAVManager* av = ai != nullptr ? ai->GetAVManager() : nullptr;
        if (!ParseInt(words[1], &event) || event < 0) {
            SendError("bad arguments");
        } else if (av == nullptr) {
            SendError("no audio-visual manager");
        } else {
            av->DispatchEvent(tAVEvent(event));
            dbLog("[AV] Game event %d raised\n", event);
        }
    } else if (Is(command, "navigate") && count >= 2) {
        if (!cFESystem::NavigateCurrentScreen(words[1])) SendError("no navigation");
    } else if (Is(command, "report_load_stats")) {
        ReportLoadStats();
    } else if (Is(command, "get_mem_by_analysis_pool") && count >= 2) {
        for (int32_t pool = 0; pool < MAP_COUNT; ++pool) {
            if (!Is(words[1], gMemAnalysisPoolNames[pool])) continue;
            uint64_t used = 0;
            for (int32_t heap = 0; heap < MAX_HEAPS; ++heap) used += cMemoryNanny::GetPoolUsage(pool, heap);
            std::snprintf(text, sizeof(text), "mem_used:%d", static_cast<int32_t>(used));
            Send(text);
            return;
        }
        SendError("pool not found");
    } else if (Is(command, "get_total_mem_used")) {
        if (mHooks.mWaitForDraws) mHooks.mWaitForDraws();
        uint64_t used = 0;
        for (int32_t pool = 0; pool <= 33; ++pool)
            for (int32_t heap = 0; heap < MAX_HEAPS; ++heap) used += cMemoryNanny::GetPoolUsage(pool, heap);
        std::snprintf(text, sizeof(text), "mem_used:%d", static_cast<int32_t>(used));
        Send(text);
    } else if (Is(command, "testdiff")) {
        cMemSystem::PushModeOverride(MEM_PERM);
        if (!gTestDiffBlock) gTestDiffBlock = new (MAP_TEMP, 0, MEM_PERM) uint8_t[2];
        cMemSystem::PopModeOverride();
        Send("testdiff");
    } else if (HandlePlayerCommand(command, words, count)) {
    } else if (HandleCameraCommand(command, words, count)) {
    } else if (Is(command, "zombie-damages-player")) {
        // The first updating zombie's attack on the local player: hit type 0 with the hit direction 0.5.
        cPlayerActor* player = FindPlayer(0);
        cZombieInfo* zombie = player && mHooks.mFirstUpdatingZombie ? mHooks.mFirstUpdatingZombie() : nullptr;
        if (zombie == nullptr) return;
        tHitInfo hit(nullptr, player, zombie, nullptr, 0, 0.5f);
        if (mHooks.mProcessHit) mHooks.mProcessHit(hit);
    } else if (Is(command, "player-damages-npc") && count >= 2) {
        // The local player strikes the NPC of that name with hit type 0 and the hit direction 0.5,
        // resolved as any blow is, so that the harness can watch the NPC react.
        cPlayerActor* player = FindPlayer(0);
        cScene* scene = GameScene();
        cActorManager* actors = scene ? scene->GetActorManager() : nullptr;
        cNPCActor* npc = actors ? actors->FindNPCByName(words[1], true) : nullptr;
        if (!player || !npc) {
            SendError(!player ? "player not found" : "npc not found");
            return;
        }
        tHitInfo hit(nullptr, npc, player, nullptr, 0, 0.5f, player->GetPosition());
        if (mHooks.mProcessHit) mHooks.mProcessHit(hit);
        dbLog("[ACTOR] NPC %s was hit by player 0\n", words[1]);
    } else if (Is(command, "disable_online_eventtracker")) {
        // A second disable keeps the mask the first one saved.
        if (mEventTrackerMask != 0) mSavedEventTrackerMask = mEventTrackerMask;
        mEventTrackerMask = 0;
        Send("event_tracker_disabled");
    } else if (Is(command, "enable_online_eventtracker")) {
        mEventTrackerMask = mSavedEventTrackerMask;
        Send("event_tracker_enabled");
    } else if (Is(command, "playmovie") && count >= 2) {
        // "playmovie <file> [frontend]": a movie of the movie folder, full-screen through the video
        // event's road, or into a texture as the AV manager plays its screens.
        PlayMovie(words[1], count >= 3 && Is(words[2], "frontend"));
    } else if (Is(command, "stopmovie") && count >= 2) {
        int32_t id = -1;
        cScene* scene = cGame::Instance() ? cGame::Instance()->GetGameScene() : nullptr;
        cAIManager* ai = scene ? scene->GetAIManager() : nullptr;
        cAVManager* av = ai ? ai->GetAVManager() : nullptr;
        if (!av || !ParseInt(words[1], &id)) {
            SendError("bad arguments");
        } else {
            av->StopMovieTexture(id, cSequencer::MOVIE_TEXTURE);
            const char* values[] = {words[1]};
            SendNamed("moviestopped", values, 1);
        }
    } else if (Is(command, "moviestate")) {
        SendMovieState();
    } else if (Is(command, "getnumactivezombies")) {
        const cZombieManager* zombies = GameSceneZombies();
        char number[16];
        std::snprintf(number, sizeof(number), "%d", zombies ? zombies->GetUpdatingCount() : 0);
        const char* values[] = {number};
        SendNamed("numactivezombies", values, 1);
    } else if (Is(command, "zombiedebug") && count >= 2) {
        // The zombie debug drawing's switches, for runs that cannot edit the settings files.
        const bool on = Is(words[1], "1") || Is(words[1], "true");
        gConfig.zombie_show_debug_info = on;
        gConfig.zombie_show_heading = on;
        Send(on ? "zombie_debug_on" : "zombie_debug_off");
    } else if (Is(command, "edgedetectordebug") && count >= 2) {
        // The edge detector's debug lines: its rays and hits, and the jump height profile.
        const bool on = Is(words[1], "1") || Is(words[1], "true");
        gConfig.draw_edge_detector_lines = on;
        gConfig.show_jump_height = on;
        Send(on ? "edge_detector_debug_on" : "edge_detector_debug_off");
    } else if (Is(command, "quickiemenu") && count >= 2) {
        // The player's quick menu switches: the developer switch and the menu's own. The lock stays as
        // the start-up left it.
        const bool on = Is(words[1], "1") || Is(words[1], "true");
        gConfig.enable_dev_only_debug_tiwwchnt = on;
        gConfig.enable_quickie_debug_menu = on;
        dbLog("[PlayerAI] Quick menu switches %s\n", on ? "on" : "off");
        Send(on ? "quickie_menu_on" : "quickie_menu_off");
    } else if (Is(command, "getzombieprobes")) {
        // What the updating zombies' targets and probes hold: zombies with an update info, their targets,
        // the probe results and wander points found, the zombies the debug drawing has drawn, and the
        // zombies' ledge probes the level's edge detector has answered, and the zombies whose track is a
        // plan the path request scheduler searched (it keeps the work space in the track).
        const cZombieManager* zombies = GameSceneZombies();
        int32_t withInfo = 0, targets = 0, probed = 0, wander = 0, searched = 0;
        const int32_t updating = zombies ? zombies->GetUpdatingCount() : 0;
        for (int32_t n = 0; n < updating; ++n) {
            const cZombieInfo* zombie = zombies->GetUpdatingZombie(n);
            const tZombieUpdateInfo* info = zombie ? zombie->GetUpdateInfo() : nullptr;
            if (!info) continue;
            ++withInfo;
            targets += info->mNumTargets;
            if (info->mReachable || info->mProbeStatus != 0 || info->mStepHeight != 0.0f) ++probed;
            if (info->mHasWanderTarget) ++wander;
            if (info->mPathTrack.mWorkSpace != nullptr && info->mPathTrack.mCount > 1) ++searched;
        }
        dbLog("[AI] Zombie probes: %d updating, %d with an update info, %d targets, %d probed, %d wander points, "
              "%d debug drawn, %d ledge probes, %d debug texts, %d searched tracks\n",
              updating, withInfo, targets, probed, wander, zombies ? zombies->GetDebugDrawCount() : 0,
              zombies ? zombies->GetLedgeProbeCount() : 0, GetZombieDebugTextCount(), searched);
        Send("zombie_probes");
    } else if (Is(command, "setactivezombiepos") && count >= 5) {
        int32_t index = -1;
        COORD3 position(0.0f, 0.0f, 0.0f);
        // A position that is not finite would poison the zombies' priorities.
        if (!ParseInt(words[1], &index) || !ParseFloat(words[2], &position.x) || !ParseFloat(words[3], &position.y) ||
            !ParseFloat(words[4], &position.z) || !std::isfinite(position.x) || !std::isfinite(position.y) ||
            !std::isfinite(position.z)) {
            SendError("bad arguments");
            return;
        }
        const cZombieManager* zombies = GameSceneZombies();
        cZombieInfo* zombie = zombies ? zombies->GetUpdatingZombie(index) : nullptr;
        if (!zombie) {
            SendError("zombie not found");
            return;
        }
        // The animation's root and the body go with it, or the next frame's root motion would put the
        // zombie back where it stood.
        zombie->SetPosition(position, true);
        zombie->SetPositionAboveGround(position);
    } else if (Is(command, "getactivezombieinfo") && count >= 2) {
        int32_t index = -1;
        const cZombieManager* zombies = GameSceneZombies();
        const cZombieInfo* zombie = zombies && ParseInt(words[1], &index) ? zombies->GetUpdatingZombie(index) : nullptr;
        if (!zombie) {
            SendError("zombie not found");
            return;
        }
        // The fourth field keeps the state's low three bits for its older readers; the full state
        // number follows the health.
        char x[32], y[32], z[32], state[16], health[32], fullState[16];
        const COORD3& position = zombie->GetPosition();
        std::snprintf(x, sizeof(x), "%f", position.x);
        std::snprintf(y, sizeof(y), "%f", position.y);
        std::snprintf(z, sizeof(z), "%f", position.z);
        std::snprintf(state, sizeof(state), "%d", zombie->GetState() & 0x7);
        std::snprintf(health, sizeof(health), "%f", zombie->mHealth);
        std::snprintf(fullState, sizeof(fullState), "%d", zombie->GetState());
        // Then the user whose machine decides the zombie (4 for nobody).
        char owner[16];
        std::snprintf(owner, sizeof(owner), "%d", zombie->GetOwner());
        const char* values[] = {x, y, z, state, health, fullState, owner};
        SendNamed("zombieinfo", values, 7);
    } else if (Is(command, "getgrounding")) {
        // "getgrounding": what stands where in the level: every zombie in use, then every dynamic prop
        // that is shown and held by nobody, one "grounding:<kind>,<name>,<x>,<y>,<z>,<drop>" line each
        // (kind "zombie" or "prop"; the point is the middle of its bottom; drop as GroundingDrop),
        // then "grounding_end:<count>".
        const cZombieManager* zombies = GameSceneZombies();
        cEnvironmentManager* environment = GameEnvironment();
        int32_t sent = 0;
        const auto sendOne = [this, &sent](const char* kind, const char* name, const COORD3& at, float drop) {
            char x[32], y[32], z[32], gap[32];
            std::snprintf(x, sizeof(x), "%.3f", at.x);
            std::snprintf(y, sizeof(y), "%.3f", at.y);
            std::snprintf(z, sizeof(z), "%.3f", at.z);
            std::snprintf(gap, sizeof(gap), "%.3f", drop);
            const char* values[] = {kind, name, x, y, z, gap};
            SendNamed("grounding", values, 6);
            ++sent;
        };
        for (int32_t i = 0; zombies != nullptr && i < zombies->GetNumZombies(); ++i) {
            const cZombieInfo* zombie = zombies->ResolveZombieIndex(i);
            if (zombie == nullptr) continue;
            char name[24];
            std::snprintf(name, sizeof(name), "zombie%d", i);
            const COORD3 feet = zombie->GetPosition();
            sendOne("zombie", name, feet, GroundingDrop(feet, 0.0f, 0.0f));
        }
        for (int32_t slot = 0; environment != nullptr && slot < cEnvironmentManager::NUM_PROP_SLOTS; ++slot) {
            cProp* prop = environment->GetPropInSlot(slot);
            const cDynamicProp* dynamic = prop != nullptr && prop->IsDynamic() ? static_cast<cDynamicProp*>(prop) : nullptr;
            if (dynamic == nullptr || dynamic->mTransform == nullptr || dynamic->mModelInstance == nullptr ||
                dynamic->GetParentAsActor() != nullptr)
                continue;
            // The bottom of all its bodies; a prop without one stands at its own position.
            COORD3 bottom = dynamic->mTransform->mPosition;
            float hx = 0.0f, hz = 0.0f;
            bool bodied = false;
            float box[6] = {};
            for (int32_t part = 0; part < dynamic->mNumPhysicsObjects || part == 0; ++part) {
                const cPhysicsObject* body = dynamic->GetPhysicsObjectAt(part);
                if (body == nullptr) break;
                float aabb[6];
                body->GetAabb(aabb, 0.0f);
                for (int32_t axis = 0; axis < 3; ++axis) {
                    box[axis] = bodied ? std::min(box[axis], aabb[axis]) : aabb[axis];
                    box[axis + 3] = bodied ? std::max(box[axis + 3], aabb[axis + 3]) : aabb[axis + 3];
                }
                bodied = true;
            }
            if (bodied) {
                bottom = COORD3((box[0] + box[3]) * 0.5f, box[1], (box[2] + box[5]) * 0.5f);
                // The corner rays stay a little inside the footprint.
                hx = (box[3] - box[0]) * 0.4f;
                hz = (box[5] - box[2]) * 0.4f;
            }
            const char* name = dynamic->mName.GetLength() > 0 ? dynamic->mName.GetText() : "none";
            sendOne("prop", name, bottom, GroundingDrop(bottom, hx, hz));
        }
        char total[16];
        std::snprintf(total, sizeof(total), "%d", sent);
        const char* values[] = {total};
        SendNamed("grounding_end", values, 1);
    } else if (Is(command, "coopopen") && count >= 2) {
        // A loopback co-op session with a second copy of the game: this copy's user (0 hosts, 1
        // joins) and the port its peer sends to.
        int32_t user;
        if (!ParseInt(words[1], &user) || !GetLoopbackSession().Open(user)) {
            SendError("no session");
            return;
        }
        // The port and the instance address the peer sends to, "port,address", as coopjoin takes them.
        const uint32_t address = GetLoopbackSession().GetAddress();
        char port[40];
        std::snprintf(port, sizeof(port), "%u,%u.%u.%u.%u", GetLoopbackSession().GetPort(), address >> 24,
                      (address >> 16) & 0xFFu, (address >> 8) & 0xFFu, address & 0xFFu);
        const char* values[] = {port};
        SendNamed("coopport", values, 1);
    } else if (Is(command, "coopjoin") && count >= 2) {
        // "port" or "port,address": without the address the peer is on this copy's own.
        char portText[16] = {};
        const char* comma = std::strchr(words[1], ',');
        const size_t portLength = comma != nullptr ? static_cast<size_t>(comma - words[1]) : std::strlen(words[1]);
        uint32_t peerAddress = 0;
        int32_t port = 0;
        if (portLength < sizeof(portText)) std::memcpy(portText, words[1], portLength);
        // The session stays on this machine: only a loopback peer is taken.
        const bool parsed = portLength < sizeof(portText) && ParseInt(portText, &port) &&
                            (comma == nullptr || sockets::ParseAddress(comma + 1, &peerAddress)) &&
                            (comma == nullptr || (peerAddress >> 24) == 127u);
        if (!parsed || port <= 0 || port > 65535 ||
            !GetLoopbackSession().Join(static_cast<uint16_t>(port), peerAddress)) {
            SendError("no session");
            return;
        }
        Send("coopjoined");
    } else if (Is(command, "coopforeign") && count >= 3) {
        // "coopforeign <player|prop|zombie> <index>": this copy sends its peer a unit it has no right
        // to send, as a hostile peer would.
        const int32_t kind = Is(words[1], "player")   ? DATA_UNIT_PLAYER
                             : Is(words[1], "prop")   ? DATA_UNIT_PROP
                             : Is(words[1], "zombie") ? DATA_UNIT_ZOMBIE
                                                      : -1;
        int32_t index = -1;
        if (kind < 0 || !ParseInt(words[2], &index) || !GetLoopbackSession().SendForeignUnit(kind, index)) {
            SendError("not sent");
            return;
        }
        const char* values[] = {words[1]};
        SendNamed("coopforeign", values, 1);
    } else if (Is(command, "onlinequit")) {
        // The player quits the online game, as the front end's quit does: a client's quit, or the
        // host's. The answer is the quit state the quit machine found.
        char state[8];
        std::snprintf(state, sizeof(state), "%d", QuitOnlineSession(IsHostOrOffline() ? HOST_QUIT : CLIENT_QUIT));
        const char* values[] = {state};
        SendNamed("onlinequit", values, 1);
    } else if (Is(command, "coopclose")) {
        // This copy leaves the session: its connection goes down and its peer is left alone.
        GetLoopbackSession().Close();
        Send("coopclosed");
    } else if (Is(command, "knockdownzombie") && count >= 2) {
        // A knock-down blow from in front of an updating zombie, handed to the AI manager's hit path; a
        // third word gives the blow's damage (none by default).
        int32_t index = -1;
        float damage = 0.0f;
        if (count >= 3 && (!ParseFloat(words[2], &damage) || !std::isfinite(damage) || damage < 0.0f)) {
            SendError("bad arguments");
            return;
        }
        cScene* scene = GameScene();
        cAIManager* ai = scene ? scene->GetAIManager() : nullptr;
        const cZombieManager* zombies = GameSceneZombies();
        cZombieInfo* zombie = zombies && ParseInt(words[1], &index) ? zombies->GetUpdatingZombie(index) : nullptr;
        if (!zombie || !ai) {
            SendError("zombie not found");
            return;
        }
        const float heading = zombie->GetHeading();
        const COORD3 ahead(std::sin(heading), 0.0f, std::cos(heading));
        tHitInfo hit;
        hit.mContactPoint = hit.mRerodiHitDamageSourcePos = zombie->GetPosition() + ahead;
        hit.mImpactDirection = ahead * -1.0f;
        hit.mAttackType = tHitInfo::HIT_TYPE_KNOCKBACK;
        hit.mVictimZombie = zombie;
        // The reaction that knocks a zombie to the ground, whether it survives or not.
        constexpr int32_t KNOCKED_TO_GROUND = 6;
        hit.mReaction = hit.mDeathReaction = KNOCKED_TO_GROUND;
        hit.mReactionBlocked = true;
        hit.mFromObject = true;
        hit.mDamage = damage;
        char result[16], state[16];
        std::snprintf(result, sizeof(result), "%d", ai->ProcessHit(hit));
        std::snprintf(state, sizeof(state), "%d", zombie->GetDesiredState());
        const char* values[] = {result, state};
        SendNamed("zombieknockeddown", values, 2);
    } else if ((Is(command, "setzombieonfire") || Is(command, "freezezombie")) && count >= 3) {
        // The updating zombie of that index is set on fire, or frozen fully, for the seconds by the
        // local player, as a timed effect from any machine does: the event goes out and its handler
        // lights or freezes the zombie.
        int32_t index = -1;
        float seconds = 0.0f;
        cScene* scene = GameScene();
        cBroadcastManager* broadcasts = GameBroadcasts();
        const cZombieManager* zombies = GameSceneZombies();
        cZombieInfo* zombie = zombies && ParseInt(words[1], &index) ? zombies->GetUpdatingZombie(index) : nullptr;
        if (!zombie || !broadcasts || !ParseFloat(words[2], &seconds)) {
            SendError("zombie not found");
            return;
        }
        constexpr float TEST_FREEZE_RATE = 0.05f;
        const bool freeze = Is(command, "freezezombie");
        cTimedEffectBroadcastEvent effect;
        cGameActor* player = scene->GetPlayer(scene->GetLocalUserPlayer());
        if (freeze)
            effect.SetFreeze(zombie, player, seconds, TEST_FREEZE_RATE, 1.0f, nullptr);
        else
            effect.Set(zombie, player, seconds, nullptr);
        broadcasts->Broadcast(effect, __FILE__, __LINE__);
        char record[16];
        std::snprintf(record, sizeof(record), "%d", zombie->GetZombieIndex());
        const char* values[] = {record};
        SendNamed(freeze ? "zombiefrozen" : "zombieonfire", values, 1);
    } else if (Is(command, "electrifyzombie") && count >= 2) {
        // The updating zombie of that index is electrified where it stands, as an electric prop's touch
        // of hit type 3 does, with no prop: it twitches and drains until its killing hit.
        int32_t index = -1;
        const cZombieManager* zombies = GameSceneZombies();
        cZombieInfo* zombie = zombies && ParseInt(words[1], &index) ? zombies->GetUpdatingZombie(index) : nullptr;
        if (!zombie) {
            SendError("zombie not found");
            return;
        }
        constexpr int32_t TOUCH_HIT_TYPE = 3;
        zombie->StartElectrify(zombie->GetPosition(), TOUCH_HIT_TYPE, -1, 0);
        char record[16], active[8];
        std::snprintf(record, sizeof(record), "%d", zombie->GetZombieIndex());
        std::snprintf(active, sizeof(active), "%d", zombie->mElectrifyActive ? 1 : 0);
        const char* values[] = {record, active};
        SendNamed("zombieelectrified", values, 2);
    } else if (Is(command, "weaponhitzombie") && count >= 3) {
        // "weaponhitzombie <prop> <zombie> [hits]": the local player strikes the updating zombie of that
        // index with the prop (by name or instance id), a blow that deals no damage, the hits (1 to 100)
        // all in this frame; what the prop does as a weapon follows from the player's melee hit. The
        // struck bone group is the game's attack world's; the reply ends with the last hit's attack type,
        // bone group and damage as hit processing left them.
        cDynamicProp* prop = FindDynamicProp(words[1]);
        cZombieInfo* zombie = FindUpdatingZombie(words[2]);
        int32_t hits = 1;
        if (count >= 4 && (!ParseInt(words[3], &hits) || hits < 1 || hits > 100)) {
            SendError("bad arguments");
            return;
        }
        cScene* scene = GameScene();
        cAIManager* ai = scene ? scene->GetAIManager() : nullptr;
        cPlayerActor* player = FindPlayer(0);
        if (!prop || !zombie || !ai || !player) {
            SendError("zombie not found");
            return;
        }
        const COORD3 towards = TowardsPlayer(*zombie, *player) * -1.0f;
        int32_t processed = 0;
        tHitInfo hit;
        for (int32_t n = 0; n < hits; ++n) {
            hit = tHitInfo();
            hit.mContactPoint = hit.mRerodiHitDamageSourcePos = zombie->GetPosition() - towards;
            hit.mImpactDirection = towards;
            hit.mSource = prop;
            hit.mAttackType = tHitInfo::HIT_TYPE_STAGGER;
            hit.mVictimZombie = zombie;
            hit.mAttacker = player;
            hit.mFromObject = true;
            hit.mDamage = 0.0f;
            const int32_t zone = WeaponAttackWorld().GetHitZone(zombie, hit.mContactPoint);
            hit.mHitBone = zone == cWeaponAttackWorld::NO_HIT_ZONE ? tHitInfo::NO_BONE : zone;
            processed += ai->ProcessHit(hit) != 0 ? 1 : 0;
        }
        char record[16], sent[16], health[32], type[16], bone[16], damage[32];
        std::snprintf(record, sizeof(record), "%d", zombie->GetZombieIndex());
        std::snprintf(sent, sizeof(sent), "%d", processed);
        std::snprintf(health, sizeof(health), "%f", zombie->mHealth);
        std::snprintf(type, sizeof(type), "%d", hit.mAttackType);
        std::snprintf(bone, sizeof(bone), "%d", hit.mHitBone);
        std::snprintf(damage, sizeof(damage), "%f", hit.mDamage);
        const char* values[] = {record, sent, health, type, bone, damage};
        SendNamed("zombieweaponhit", values, 6);
    } else if (Is(command, "getweaponanimbank") && count >= 2) {
        // "getweaponanimbank <bank> [player]": the player's weapon bank row that names the bank (-1 for
        // none) with its status text, and the row the bank search finds (loaded banks only).
        int32_t player = 0;
        if (count >= 3 && !ParseInt(words[2], &player)) {
            SendError("bad arguments");
            return;
        }
        const cAssetManager* assets = cAssetManager::Instance();
        if (assets == nullptr) {
            SendError("no asset manager");
            return;
        }
        int32_t first = 0, rows = 0, held = -1;
        cAssetManager::GetCustomRowRange(player, first, rows);
        const uint32_t hash = HashName(words[1]);
        for (int32_t row = first; row < first + rows && held < 0; ++row)
            if (assets->GetCustomRow(row)->mState != cAssetManager::CUSTOM_ROW_EMPTY &&
                assets->GetCustomRow(row)->mNameHash == hash)
                held = row;
        char rowText[16], found[16];
        std::snprintf(rowText, sizeof(rowText), "%d", held);
        std::snprintf(found, sizeof(found), "%d", assets->FindWeaponAnimBank(player, words[1]));
        const char* values[] = {
            rowText, held >= 0 ? cAssetManager::GetCustomRowStatusName(*assets->GetCustomRow(held)) : "none", found};
        SendNamed("weaponanimbank", values, 3);
    } else if (Is(command, "getzombiefire") && count >= 2) {
        // The fire of the zombie record of that index: burning, flames running, char, health, state,
        // its freeze state (4 none) and whether it is electrified.
        int32_t index = -1;
        const cZombieManager* zombies = GameSceneZombies();
        const cZombieInfo* zombie = zombies && ParseInt(words[1], &index) ? zombies->GetZombieInfo(index) : nullptr;
        if (!zombie) {
            SendError("zombie not found");
            return;
        }
        const tZombieUpdateInfo* info = zombie->GetUpdateInfo();
        char burning[8], flames[8], charred[16], health[32], state[16], freezing[16];
        std::snprintf(burning, sizeof(burning), "%d", info != nullptr && info->mOnFire ? 1 : 0);
        std::snprintf(flames, sizeof(flames), "%d", info != nullptr && info->mFireMainEffect != -1 ? 1 : 0);
        std::snprintf(charred, sizeof(charred), "%d", zombie->mCharAmount);
        std::snprintf(health, sizeof(health), "%f", zombie->mHealth);
        std::snprintf(state, sizeof(state), "%d", zombie->GetState());
        std::snprintf(freezing, sizeof(freezing), "%d",
                      info != nullptr ? info->mFreezeState : tZombieUpdateInfo::FREEZE_STATE_NONE);
        char electrified[8];
        std::snprintf(electrified, sizeof(electrified), "%d", zombie->mElectrifyActive ? 1 : 0);
        const char* values[] = {burning, flames, charred, health, state, freezing, electrified};
        SendNamed("zombiefire", values, 7);
    // ---- Severed limbs ----
    } else if (Is(command, "severzombie") && count >= 3) {
        // "severzombie <index> <row>": the local player tears limb row (0 to 7) off an updating zombie, as
        // a severing hit does. The reply names the zombie's record and the piece's (-1 none).
        int32_t index = -1, row;
        cScene* scene = GameScene();
        cAIManager* ai = scene ? scene->GetAIManager() : nullptr;
        cZombieManager* zombies = GameSceneZombies();
        if (!ParseInt(words[2], &row) || row < 0 || row >= NUM_ZOMBIE_LIMB_PARTS) {
            SendError("bad arguments");
            return;
        }
        cZombieInfo* zombie = zombies && ParseInt(words[1], &index) ? zombies->GetUpdatingZombie(index) : nullptr;
        if (!zombie || !ai) {
            SendError("zombie not found");
            return;
        }
        const int32_t created = zombies->GetCreatedCount();
        ai->GetHandlerServices().SpawnSeveredLimb(zombie, scene->GetPlayer(scene->GetLocalUserPlayer()), row, 0);
        const cZombieInfo* piece =
            zombies->GetCreatedCount() > created ? zombies->GetCreatedZombie(zombies->GetCreatedCount() - 1) : nullptr;
        char record[16], pieceRecord[16];
        std::snprintf(record, sizeof(record), "%d", zombie->GetZombieIndex());
        std::snprintf(pieceRecord, sizeof(pieceRecord), "%d", piece != nullptr ? piece->GetZombieIndex() : -1);
        const char* values[] = {record, pieceRecord};
        SendNamed("zombiesevered", values, 2);
    } else if (Is(command, "explodezombielimbs") && count >= 3) {
        // "explodezombielimbs <index> <mask>": the limbs of the mask (bits 0 to 7) burst off an updating
        // zombie, as the limb explosion a blast's damage sends on this machine: the local player's, an
        // explosion's hit type, thrown off the zombie's back. The reply names the zombie's record.
        int32_t index = -1, mask = 0;
        cScene* scene = GameScene();
        cBroadcastManager* broadcasts = GameBroadcasts();
        const cZombieManager* zombies = GameSceneZombies();
        if (!ParseInt(words[2], &mask) || mask <= 0 || mask > 0xFF) {
            SendError("bad arguments");
            return;
        }
        cZombieInfo* zombie = zombies && ParseInt(words[1], &index) ? zombies->GetUpdatingZombie(index) : nullptr;
        if (!zombie || !broadcasts || !scene) {
            SendError("zombie not found");
            return;
        }
        constexpr int32_t EXPLOSION_HIT_TYPE = 15;
        const float heading = zombie->GetHeading();
        cZombieExplodeLimbsBroadcastEvent explode;
        explode.Set(scene, EXPLOSION_HIT_TYPE, 1.0f, COORD3(-std::sin(heading), 0.0f, -std::cos(heading)), mask, zombie,
                    scene->GetPlayer(scene->GetLocalUserPlayer()), nullptr);
        explode.mRoutingMode = BROADCAST_LOCAL_ONLY;
        broadcasts->Broadcast(explode, __FILE__, __LINE__);
        char record[16];
        std::snprintf(record, sizeof(record), "%d", zombie->GetZombieIndex());
        const char* values[] = {record};
        SendNamed("zombielimbsexploded", values, 1);
    } else if (Is(command, "particlehitzombie") && count >= 3) {
        // "particlehitzombie <index> <kind>": a particle of that kind, emitted by no prop and owned by
        // the local player, meets an updating zombie from behind, as the particle collision test raises
        // it. The reply names the zombie's record and the freeze level it then aims at.
        int32_t index = -1, kind = 0;
        cScene* scene = GameScene();
        cAIManager* ai = scene ? scene->GetAIManager() : nullptr;
        const cZombieManager* zombies = GameSceneZombies();
        if (!ParseInt(words[2], &kind)) {
            SendError("bad arguments");
            return;
        }
        cZombieInfo* zombie = zombies && ParseInt(words[1], &index) ? zombies->GetUpdatingZombie(index) : nullptr;
        if (!zombie || !ai) {
            SendError("zombie not found");
            return;
        }
        const float heading = zombie->GetHeading();
        cCombatManager::tParticleHit particle;
        particle.mKind = kind;
        particle.mZombie = zombie;
        particle.mDirection = COORD3(-std::sin(heading), 0.0f, -std::cos(heading));
        particle.mOwnerId = scene->GetLocalUserPlayer();
        ai->OnNotify107(reinterpret_cast<tAIWord>(&particle));
        const tZombieUpdateInfo* update = zombie->GetUpdateInfo();
        char record[16], level[32];
        std::snprintf(record, sizeof(record), "%d", zombie->GetZombieIndex());
        std::snprintf(level, sizeof(level), "%f", update ? update->mTargetFreezeLevel : 0.0f);
        const char* values[] = {record, level};
        SendNamed("particlehit", values, 2);
    } else if (Is(command, "slicezombie") && count >= 3) {
        // "slicezombie <index> <height> [<nx> <ny> <nz>]": a blade's plane through an updating zombie at
        // that height above its feet (the normal up when none is given), cut over the cut model's pose at
        // the zombie's place as a slicing hit cuts. The reply: the clip record's handle and how many of
        // its six plane entries are cut.
        int32_t index = -1;
        float height = 0.0f;
        COORD3 normal(0.0f, 1.0f, 0.0f);
        cZombieManager* zombies = GameSceneZombies();
        if (!ParseFloat(words[2], &height) ||
            (count >= 6 && !(ParseFloat(words[3], &normal.x) && ParseFloat(words[4], &normal.y) &&
                             ParseFloat(words[5], &normal.z)))) {
            SendError("bad arguments");
            return;
        }
        cZombieInfo* zombie = zombies && ParseInt(words[1], &index) ? zombies->GetUpdatingZombie(index) : nullptr;
        const cZombieRenderer* renderer = zombies != nullptr ? zombies->GetRenderer() : nullptr;
        if (!zombie || !renderer || !renderer->GetCutModel()) {
            SendError(!zombie ? "zombie not found" : "no cut model");
            return;
        }
        MATRIX44 world;
        zombie->GetWorldMatrix(world);
        MATRIX44 pose[cZombieRenderer::MAX_CUT_BONES];
        const int32_t bones = renderer->GetCutPose(world, pose, cZombieRenderer::MAX_CUT_BONES);
        const COORD3 point = zombie->GetPosition() + COORD3(0.0f, height, 0.0f);
        zombie->SliceWithPlane(point, normal, true, renderer->GetCutModel(), pose, bones, false, 0.0f);
        const int32_t handle = zombie->GetClipInfoHandle();
        const tClipInfoRecord* record = zombies->GetClipInfoManager() != nullptr
                                            ? zombies->GetClipInfoManager()->FindRecord(handle)
                                            : nullptr;
        int32_t cut = 0;
        for (int32_t n = 0; record != nullptr && n < tClipInfoRecord::NUM_ENTRIES; ++n)
            cut += record->mEntries[n].mPlaneAttachedBone >= 0 ? 1 : 0;
        char handleText[16], cutText[16];
        std::snprintf(handleText, sizeof(handleText), "%d", record != nullptr ? handle : -1);
        std::snprintf(cutText, sizeof(cutText), "%d", cut);
        const char* values[] = {handleText, cutText};
        SendNamed("zombiesliced", values, 2);
    } else if (Is(command, "dumpframe")) {
        // "dumpframe [<folder>]": the frame the main thread submits next, the one this command's changes
        // are drawn in, is written as a render frame dump into the folder (the working folder when none is
        // given). A draw thread running late would otherwise take the mark at the start of the frame before.
        SetFrameDumpFolder(count >= 2 ? words[1] : nullptr);
        if (RenderObjectExists()) cDrawRender::WaitForAllDrawsFinished();
        gDumpRenderFrame = true;
        const char* values[] = {"1"};
        SendNamed("framedump", values, 1);
    } else if (Is(command, "getzombielimbs") && count >= 2) {
        // "getzombielimbs <record>": the removed-limb bits, the part mask (hex), the ragdoll's kind and
        // state (-1 none), the height, the state and the record of the zombie a piece is linked to.
        int32_t index = -1;
        const cZombieManager* zombies = GameSceneZombies();
        const cZombieInfo* zombie = zombies && ParseInt(words[1], &index) ? zombies->GetZombieInfo(index) : nullptr;
        if (!zombie) {
            SendError("zombie not found");
            return;
        }
        const cZombieRagdoll* ragdoll = zombie->GetRagdoll();
        const cZombieInfo* parent = zombie->GetSeveredParent();
        char removed[16], mask[32], kind[16], ragdollState[16], height[32], state[16], linked[16];
        std::snprintf(removed, sizeof(removed), "%d", zombie->mRemovedLimbs);
        std::snprintf(mask, sizeof(mask), "%llx", static_cast<unsigned long long>(zombie->mPartMask));
        std::snprintf(kind, sizeof(kind), "%d", ragdoll != nullptr ? ragdoll->mCategory : -1);
        std::snprintf(ragdollState, sizeof(ragdollState), "%d", ragdoll != nullptr ? ragdoll->mState : -1);
        std::snprintf(height, sizeof(height), "%f", zombie->GetPosition().y);
        std::snprintf(state, sizeof(state), "%d", zombie->GetState());
        std::snprintf(linked, sizeof(linked), "%d", parent != nullptr ? parent->GetZombieIndex() : -1);
        const char* values[] = {removed, mask, kind, ragdollState, height, state, linked};
        SendNamed("zombielimbs", values, 7);
        // ---- The local player's interaction target and health ----
    } else if (Is(command, "gettarget")) {
        // "gettarget": how many frames the target finder has searched, the prop candidates of its last
        // frame, and the instance ids of its current prop and of the local player's use target (-1 none).
        cScene* scene = GameScene();
        const cPlayerTargetFinder* finder = scene ? scene->GetTargetFinder() : nullptr;
        const cGameActor* player = scene ? scene->GetPlayer(scene->GetLocalUserPlayer()) : nullptr;
        if (!finder || !player) {
            SendError("no target finder");
            return;
        }
        const auto* current = static_cast<const cDynamicProp*>(finder->GetCurrentProp());
        const cDynamicProp* use = player->GetStatusInfo().mUseTarget;
        char searches[16], candidates[16], target[16], useTarget[16];
        std::snprintf(searches, sizeof(searches), "%u", finder->GetSearchCount());
        std::snprintf(candidates, sizeof(candidates), "%d", finder->GetList(cPlayerTargetFinder::KIND_PROP).mCount);
        std::snprintf(target, sizeof(target), "%d", current ? current->GetInstanceId() : -1);
        std::snprintf(useTarget, sizeof(useTarget), "%d", use ? use->GetInstanceId() : -1);
        const char* values[] = {searches, candidates, target, useTarget};
        SendNamed("target", values, 4);
    } else if (Is(command, "hurtplayer") && count >= 3) {
        // "hurtplayer <index> <damage> [attack type]": the updating zombie of that index hits the local
        // player, as its attack does (with no attack type unless one is given; 11 throws the player off
        // its feet). The reply: the player's health, the time of the last zombie hit, the dead byte, the
        // body type the player's death record keeps (-1 for none) and the hitting zombie's body type.
        int32_t index = -1;
        float damage;
        int32_t attackType = EVENT_ATTACK_TYPE_NONE;
        cScene* scene = GameScene();
        cBroadcastManager* broadcasts = GameBroadcasts();
        const cZombieManager* zombies = GameSceneZombies();
        cGameActor* player = scene ? scene->GetPlayer(scene->GetLocalUserPlayer()) : nullptr;
        cZombieInfo* zombie = zombies && ParseInt(words[1], &index) ? zombies->GetUpdatingZombie(index) : nullptr;
        const bool badType = count >= 4 && (!ParseInt(words[3], &attackType) || attackType < 0 ||
                                             attackType > EVENT_ATTACK_TYPE_NONE);
        if (!ParseFloat(words[2], &damage) || !std::isfinite(damage) || badType) {
            SendError("bad arguments");
            return;
        }
        if (!zombie || !player || !broadcasts) {
            SendError("zombie not found");
            return;
        }
        cZombieHitActorBroadcastEvent hit;
        hit.Set(zombie, player, attackType, damage, zombie->GetHeading());
        broadcasts->Broadcast(hit, __FILE__, __LINE__);
        const cHumanStatusInfo& status = player->GetStatusInfo();
        char health[32], stamp[32], dead[8], deathType[16], zombieType[16];
        std::snprintf(health, sizeof(health), "%f", status.GetHealth());
        std::snprintf(stamp, sizeof(stamp), "%f", status.mLastZombieHitTime);
        std::snprintf(dead, sizeof(dead), "%d", status.mDead ? 1 : 0);
        std::snprintf(deathType, sizeof(deathType), "%d", status.mDeathBodyType);
        std::snprintf(zombieType, sizeof(zombieType), "%d", static_cast<int32_t>(zombie->mBodyType));
        const char* values[] = {health, stamp, dead, deathType, zombieType};
        SendNamed("playerhurt", values, 5);
    } else if (Is(command, "setzombiestate") && count >= 3) {
        // "setzombiestate <index> <state>": an updating zombie asked for a state as a prop or an actor
        // asks for it; only the real states (0 to 55) are taken.
        int32_t index = -1, state;
        const cZombieManager* zombies = GameSceneZombies();
        cZombieInfo* zombie = zombies && ParseInt(words[1], &index) ? zombies->GetUpdatingZombie(index) : nullptr;
        if (!ParseInt(words[2], &state) || !IsRealZombieState(state)) {
            SendError("bad arguments");
            return;
        }
        if (!zombie) {
            SendError("zombie not found");
            return;
        }
        zombie->SetDesiredState(state, false);
        char desired[16];
        std::snprintf(desired, sizeof(desired), "%d", zombie->GetDesiredState());
        const char* values[] = {desired};
        SendNamed("zombiestate", values, 1);
    // ---- The squad's commands ----
    } else if (Is(command, "getsquadinfo")) {
        // "getsquadinfo": the bulk actor AI manager's mercenaries and looters, then for the first
        // mercenary and the first looter of its records: the zombie index, the state and the squad
        // flags (-1 for none).
        cScene* scene = GameScene();
        cAIManager* ai = scene ? scene->GetAIManager() : nullptr;
        if (!ai) {
            SendError("no squad");
            return;
        }
        const cBulkActorAIManager& squad = ai->GetBulkActorAIManager();
        int32_t member[2][3] = {{-1, -1, -1}, {-1, -1, -1}};
        for (int32_t slot = 0; slot < cBulkActorAIManager::MAX_BULK_ACTORS; ++slot) {
            const cZombieInfo* zombie = squad.GetBulkActor(slot).mZombie;
            if (!zombie) continue;
            int32_t (&entry)[3] = member[zombie->IsLooter() ? 1 : 0];
            if (entry[0] >= 0) continue;
            const tZombieUpdateInfo* info = zombie->GetUpdateInfo();
            entry[0] = zombie->GetZombieIndex();
            entry[1] = zombie->GetState();
            entry[2] = info ? static_cast<int32_t>(info->mSquadFlags) : -1;
        }
        char text[8][16];
        const int32_t numbers[8] = {squad.GetMercenaryCount(), squad.GetLooterCount(), member[0][0], member[0][1],
                                    member[0][2],             member[1][0],         member[1][1], member[1][2]};
        const char* values[8];
        for (int32_t i = 0; i < 8; ++i) {
            std::snprintf(text[i], sizeof(text[i]), "%d", numbers[i]);
            values[i] = text[i];
        }
        SendNamed("squadinfo", values, 8);
    // ---- The kill tally's commands ----
    } else if (Is(command, "killzombie") && count >= 2) {
        // "killzombie <index>": player 0 takes an updating zombie's health to 0 through the health
        // change event, the path a peer's kill takes.
        int32_t index = -1;
        const cZombieManager* zombies = GameSceneZombies();
        cZombieInfo* zombie = zombies && ParseInt(words[1], &index) ? zombies->GetUpdatingZombie(index) : nullptr;
        cPlayerActor* player = FindPlayer(0);
        cBroadcastManager* broadcasts = GameBroadcasts();
        if (!zombie || !player || !broadcasts || !(zombie->mHealth > 0.0f)) {
            SendError("zombie not found");
            return;
        }
        cZombieHealthChangeBroadcastEvent kill(zombie, 0.0f, player, nullptr, EVENT_ATTACK_TYPE_NONE, -1);
        broadcasts->Broadcast(kill, __FILE__, __LINE__);
        Send("zombiekilled");
    } else if ((Is(command, "attachzombieprop") || Is(command, "releasezombieprop")) && count >= 3) {
        // "attachzombieprop <index> <prop>": the prop goes onto an updating zombie and into the scene's
        // registry of props on zombies, as a prop made on a zombie does; "releasezombieprop" lets it go
        // through the release event every machine hears. Both answer as "getzombieprops" does.
        int32_t index = -1;
        cScene* scene = GameScene();
        cAIManager* ai = scene ? scene->GetAIManager() : nullptr;
        const cZombieManager* zombies = GameSceneZombies();
        cZombieInfo* zombie = zombies && ParseInt(words[1], &index) ? zombies->GetUpdatingZombie(index) : nullptr;
        cDynamicProp* prop = FindDynamicProp(words[2]);
        cBroadcastManager* broadcasts = GameBroadcasts();
        if (!zombie || !ai || !prop || !broadcasts) {
            SendError("zombie not found");
            return;
        }
        if (Is(command, "attachzombieprop")) {
            ai->GetHandlerServices().RegisterZombieProp(zombie, prop);
        } else {
            cDetachPropFromZombieBroadcastEvent detach(zombie, prop);
            broadcasts->Broadcast(detach, __FILE__, __LINE__);
        }
        SendZombieProps(*zombie, prop);
    } else if ((Is(command, "seatzombie") || Is(command, "stickzombieprop")) && count >= 3) {
        // "seatzombie <index> <prop>": the updating zombie takes a seat of the pushable, as a cart's
        // catch sends it; "stickzombieprop <index> <prop> [bone]": the prop sticks on the zombie at the
        // bone (15 when none is given) thrown by the local player, as a stuck weapon sends it. The prop
        // goes by its own name, else as the other commands take it. Both go through the events every
        // machine hears and answer as "getzombieprops" does.
        int32_t index = -1;
        int32_t bone = 15;
        cScene* scene = GameScene();
        const cZombieManager* zombies = GameSceneZombies();
        cZombieInfo* zombie = zombies && ParseInt(words[1], &index) ? zombies->GetUpdatingZombie(index) : nullptr;
        cEnvironmentManager* environment = GameEnvironment();
        cDynamicProp* prop = environment != nullptr ? environment->FindPropByNameString2(words[2]) : nullptr;
        if (prop == nullptr) prop = FindDynamicProp(words[2]);
        cBroadcastManager* broadcasts = GameBroadcasts();
        if (count >= 4 && (!ParseInt(words[3], &bone) || bone < 0)) {
            SendError("bad arguments");
            return;
        }
        if (!zombie || !scene || !prop || !broadcasts) {
            SendError("zombie not found");
            return;
        }
        if (Is(command, "seatzombie")) {
            cAttachZombieToMoveableBroadcastEvent seat;
            seat.mType = 0;
            seat.mZombie = zombie;
            seat.mProp = prop;
            broadcasts->Broadcast(seat, __FILE__, __LINE__);
            // The ride's animation marks a seated zombie as riding; the harness marks it in its place,
            // or the cart's next update would let the zombie go again.
            if (cPushable* seats = prop->GetExtension() != nullptr ? prop->GetExtension()->AsPushable() : nullptr)
                if (seats->GetNumZombiesAttached() > 0) zombie->mFlags |= cPushable::ZOMBIE_RIDING;
        } else {
            cAttachPropToZombieBroadcastEvent stick(scene->GetPlayer(scene->GetLocalUserPlayer()), zombie, prop, bone, -1,
                                                    QUAT(), COORD3(0.0f, 0.0f, 0.0f), false);
            broadcasts->Broadcast(stick, __FILE__, __LINE__);
        }
        SendZombieProps(*zombie, prop);
    } else if (Is(command, "getzombieprops") && count >= 2) {
        // "getzombieprops <index> [prop]": the registry's links, the zombie's attached props and the
        // prop's instance id (-1 without one).
        int32_t index = -1;
        const cZombieManager* zombies = GameSceneZombies();
        cZombieInfo* zombie = zombies && ParseInt(words[1], &index) ? zombies->GetUpdatingZombie(index) : nullptr;
        if (!zombie) {
            SendError("zombie not found");
            return;
        }
        SendZombieProps(*zombie, count >= 3 ? FindDynamicProp(words[2]) : nullptr);
    } else if (Is(command, "getzombiekills")) {
        // The local player's kill tally: kills, gas-zombie kills and prestige points.
        const cGameData* data = cGameData::Instance();
        const cPlayerDataTracker* tracker = data != nullptr ? data->GetTracker() : nullptr;
        char kills[16], gas[16], points[16];
        std::snprintf(kills, sizeof(kills), "%d", tracker ? tracker->GetZombieKillCount() : -1);
        std::snprintf(gas, sizeof(gas), "%d", tracker ? tracker->mGasZombieKills : -1);
        std::snprintf(points, sizeof(points), "%d", tracker ? tracker->mPrestigePoints : -1);
        const char* values[] = {kills, gas, points};
        SendNamed("zombiekills", values, 3);
    } else if (Is(command, "getprestige")) {
        // The progress record's level, prestige points, lifetime total and health bars.
        const cGameData* data = cGameData::Instance();
        const cPlayerDataTracker* tracker = data != nullptr ? data->GetTracker() : nullptr;
        char level[16], points[16], total[16], bars[16];
        std::snprintf(level, sizeof(level), "%d", tracker ? tracker->mLevel : -1);
        std::snprintf(points, sizeof(points), "%d", tracker ? tracker->mPrestigePoints : -1);
        std::snprintf(total, sizeof(total), "%d", tracker ? tracker->mPrestigePointsTotal : -1);
        std::snprintf(bars, sizeof(bars), "%d", tracker ? tracker->mHealthBlocks : -1);
        const char* values[] = {level, points, total, bars};
        SendNamed("prestige", values, 4);
    } else if (Is(command, "setzombiekills") && count >= 2) {
        // "setzombiekills <count>": the local player's kill count, so a test reaches a milestone in a
        // few kills.
        int32_t kills;
        const cGameData* data = cGameData::Instance();
        cPlayerDataTracker* tracker = data != nullptr ? data->GetTracker() : nullptr;
        if (!tracker || !ParseInt(words[1], &kills) || kills < 0) {
            SendError("bad kill count");
            return;
        }
        tracker->mCounters7[0] = kills;
        Send("zombiekillsset");
    // ---- end of the kill tally's commands ----
    } else if (Is(command, "dumbzombies") && count >= 2) {
        gDumbZombies = Is(words[1], "true");
    } else if (Is(command, "onlinequery")) {
        // What the game's queries answer this frame.
        char answer[96];
        std::snprintf(answer, sizeof(answer), "onlinequery:host=%d,coop=%d,fully=%d,players=%d",
                      IsHostOrOffline() ? 1 : 0, IsOnlineCoop() ? 1 : 0, IsSessionFullyConnected() ? 1 : 0,
                      GetSessionPlayerCount());
        Send(answer);
    } else if (Is(command, "promptforlogin")) {
        if (mHooks.mIsUserSignedIn && mHooks.mIsUserSignedIn(0)) Send("userloggedon");
    } else if (Is(command, "online-shutdown-memdump")) {
        cMemoryNanny::SetEnabled(false);
        cTelemetry::Destroy();
        if (mHooks.mShutdownOnline) mHooks.mShutdownOnline();
        // The main thread is not frozen afterwards: the harness reads memory from the heap dumps instead.
    } else if (Is(command, "set_search_param") && count >= 3) {
        int32_t value;
        if (!ParseInt(words[2], &value)) return;
        if (Is(words[1], "1") || Is(words[1], "2")) {
            gCustomTestSearchParams[words[1][0] - '1'] = value;
            Send(Is(words[1], "1") ? "search_param_1_set" : "search_param_2_set");
        }
    } else if (Is(command, "setbongsessionid") && count >= 2) {
        const cStringName names[] = {"bongid", "who", "duration", "autovardo", "soak"};
        const cStringName values[] = {words[1], "", "", gAutomatedPlayerEnabled ? "true" : "false", ""};
        cTelemetry::ReportFields("gravemarch/sessionupdate.php", 5, names, values, false, false);
    } else if (Is(command, "auto_vardo")) {
        // "auto_vardo start|stop|setstate <n>|set_mission <name>": the words come from outside and are
        // checked here.
        int32_t form = -1;
        int32_t mode = 0;
        if (count < 2) {
            SendError("auto_vardo needs start, stop, setstate or set_mission");
            return;
        }
        if (Is(words[1], "start")) {
            form = AUTO_VARDO_START;
        } else if (Is(words[1], "stop")) {
            form = AUTO_VARDO_STOP;
        } else if (Is(words[1], "setstate")) {
            if (count < 3 || !ParseInt(words[2], &mode)) {
                SendError("auto_vardo setstate needs a number");
                return;
            }
            form = AUTO_VARDO_SET_STATE;
        } else if (Is(words[1], "set_mission")) {
            if (count < 3) {
                SendError("auto_vardo set_mission needs a mission name");
                return;
            }
            form = AUTO_VARDO_SET_MISSION;
        } else {
            SendError("auto_vardo needs start, stop, setstate or set_mission");
            return;
        }
        if (!mHooks.mAutoVardo || !mHooks.mAutoVardo(form, mode, count >= 3 ? words[2] : "")) {
            SendError("no automated player");
            return;
        }
        std::snprintf(text, sizeof(text), "auto_vardo:%s", words[1]);
        Send(text);
    } else if (Is(command, "startminigame")) {
        // "startminigame <type>": the minigame starts on this machine as the game show's start would
        // start it; the word comes from outside and is checked here.
        int32_t type = -1;
        if (count < 2 || !ParseInt(words[1], &type) || type < 0 || type > 10) {
            SendError("startminigame needs a minigame type 0 to 10");
            return;
        }
        cScene* scene = cGame::Instance() ? cGame::Instance()->GetGameScene() : nullptr;
        cAIManager* ai = scene ? scene->GetAIManager() : nullptr;
        cBroadcastManager* broadcasts = ai ? ai->GetBroadcastManager() : nullptr;
        if (!broadcasts) {
            SendError("no game scene");
            return;
        }
        // The bike tutorial is the story's: its mission starts it in the manager's bike tutorial mode.
        cMiniGameManager* minigames = ai->GetMiniGameManager();
        if (type == cMiniGameManager::MINIGAME_BIKETUTORIAL && minigames) minigames->SetBikeTutorialMode(true);
        cMinigameActionBroadcastEvent start;
        start.SetKind0(type);
        start.mRoutingMode = BROADCAST_LOCAL_ONLY;
        broadcasts->Broadcast(start, __FILE__, __LINE__);
    } else if (Is(command, "minigamebutton")) {
        // "minigamebutton <kind>": the local player's minigame button animation reaches its press event
        // (kind 2 the moose head, 4 the arena buttons), as the animation sends it; the word is checked here.
        int32_t kind = -1;
        if (count < 2 || !ParseInt(words[1], &kind) ||
            (kind != cMiniGameManager::MINIGAME_MOOSEHEAD && kind != cMiniGameManager::MINIGAME_BUTTONS)) {
            SendError("minigamebutton needs the button kind 2 or 4");
            return;
        }
        cScene* scene = cGame::Instance() ? cGame::Instance()->GetGameScene() : nullptr;
        cAIManager* ai = scene ? scene->GetAIManager() : nullptr;
        cMiniGameManager* minigames = ai ? ai->GetMiniGameManager() : nullptr;
        if (!minigames) {
            SendError("no game scene");
            return;
        }
        minigames->OnAnimButtonPress(kind, scene->GetPlayer(scene->GetLocalUserPlayer()), nullptr);
        const char* values[] = {words[1]};
        SendNamed("minigame_button", values, 1);
    } else if (Is(command, "finishmicrogame")) {
        // "finishmicrogame <kind>": the running microgame of the kind is over, as its own rules end
        // it; the word comes from outside and is checked here.
        int32_t kind = -1;
        if (count < 2 || !ParseInt(words[1], &kind) || !cEconomyAI::IsKindInTable(kind)) {
            SendError("finishmicrogame needs a microgame kind 1 to 15");
            return;
        }
        cEconomyAI* economy = GameSceneEconomyRunning(kind);
        if (!economy) {
            SendError("no microgame of that kind runs");
            return;
        }
        economy->FinishMicroGame(kind);
        const char* values[] = {words[1]};
        SendNamed("microgame_finished", values, 1);
    } else if (Is(command, "microgameevent")) {
        // "microgameevent <kind> <name> [value]": the named event reaches the running microgame of the
        // kind, as its animation or screen sends it; the words come from outside and are checked here.
        int32_t kind = -1;
        int32_t value = 0;
        if (count < 3 || !ParseInt(words[1], &kind) || !cEconomyAI::IsKindInTable(kind) ||
            (count >= 4 && !ParseInt(words[3], &value))) {
            SendError("microgameevent needs a microgame kind 1 to 15 and an event name");
            return;
        }
        cEconomyAI* economy = GameSceneEconomyRunning(kind);
        if (!economy) {
            SendError("no microgame of that kind runs");
            return;
        }
        dbLog("[Economy] Microgame %d hears %s\n", kind, words[2]);
        economy->SendToMicroGame(kind, HashName(words[2]), value);
    } else if (Is(command, "nextarenaround")) {
        // "nextarenaround <type>": the arena's next round with that minigame, as the game show sends it
        // (MinigameAction kind 3, Local-only); the word is checked as startminigame's is.
        int32_t type = -1;
        if (count < 2 || !ParseInt(words[1], &type) || type < 0 || type > 10) {
            SendError("nextarenaround needs a minigame type 0 to 10");
            return;
        }
        cScene* scene = cGame::Instance() ? cGame::Instance()->GetGameScene() : nullptr;
        cAIManager* ai = scene ? scene->GetAIManager() : nullptr;
        cBroadcastManager* broadcasts = ai ? ai->GetBroadcastManager() : nullptr;
        if (!broadcasts) {
            SendError("no game scene");
            return;
        }
        cMinigameActionBroadcastEvent round;
        round.SetKind3(type);
        round.mRoutingMode = BROADCAST_LOCAL_ONLY;
        broadcasts->Broadcast(round, __FILE__, __LINE__);
    } else if (Is(command, "setpokerchips")) {
        // "setpokerchips <seat> <chips>": the table game's seat on this machine holds that many chips, so
        // that a test reaches a bust or the end of a game in few hands; both words are checked here.
        int32_t seat = -1;
        int32_t chips = -1;
        if (count < 3 || !ParseInt(words[1], &seat) || !ParseInt(words[2], &chips) || chips < 0) {
            SendError("setpokerchips needs a seat and a chip count of 0 or more");
            return;
        }
        cScene* scene = cGame::Instance() ? cGame::Instance()->GetGameScene() : nullptr;
        cAIManager* ai = scene ? scene->GetAIManager() : nullptr;
        cPokerGameManager* poker = ai ? ai->GetPokerGameManager() : nullptr;
        tPokerSeat* record = poker ? poker->GetTableGame().GetSeat(seat) : nullptr;
        if (!record || !record->IsInGame()) {
            SendError("setpokerchips: no seat in a game there");
            return;
        }
        record->mChips = chips;
        std::snprintf(text, sizeof(text), "pokerchips:%d:%d", seat, chips);
        Send(text);
    } else if (Is(command, "leavepoker")) {
        // "leavepoker": the local player's leave action at the poker table, which the poker table
        // screen sends; the answer is "pokerleft:<table mode>" or an error.
        cScene* scene = cGame::Instance() ? cGame::Instance()->GetGameScene() : nullptr;
        cAIManager* ai = scene ? scene->GetAIManager() : nullptr;
        cPokerGameManager* poker = ai ? ai->GetPokerGameManager() : nullptr;
        cBroadcastManager* broadcasts = ai ? ai->GetBroadcastManager() : nullptr;
        if (!poker || !broadcasts || !poker->IsActive()) {
            SendError("leavepoker: nobody sits at a poker table");
            return;
        }
        cPokerActionBroadcastEvent leave;
        leave.SetKind6();
        const int32_t mode = poker->GetGame().mGameMode;
        broadcasts->Broadcast(leave, __FILE__, __LINE__);
        std::snprintf(text, sizeof(text), "pokerleft:%d", mode);
        Send(text);
    } else if (Is(command, "pokertable")) {
        // "pokertable <seat>": what the poker table screen reads of a seat of the table in play:
        // "pokertable:<hands dealt>:<seat chips>:<seat player>". The word comes from outside; the
        // queries hold any seat to the table.
        int32_t seat = 0;
        const bool parsed = count >= 2 && ParseInt(words[1], &seat);
        cScene* scene = cGame::Instance() ? cGame::Instance()->GetGameScene() : nullptr;
        cAIManager* ai = scene ? scene->GetAIManager() : nullptr;
        cPokerGameManager* poker = ai ? ai->GetPokerGameManager() : nullptr;
        if (!parsed || !poker || !poker->IsActive()) {
            SendError(parsed ? "pokertable: nobody sits at a poker table" : "pokertable needs a seat");
            return;
        }
        const cPokerGame& game = poker->GetTableGame();
        std::snprintf(text, sizeof(text), "pokertable:%d:%d:%s", game.mHandsPlayed, game.GetSeatChips(seat),
                      poker->GetSeatPlayer(seat).mName);
        Send(text);
    } else if (Is(command, "SendInvite") && count >= 2) {
        const uint64_t id = std::strtoull(words[1], nullptr, 10);
        if (mHooks.mSendInvite) mHooks.mSendInvite(id);
        Send("InviteSent");
    } else if (Is(command, "AcceptInvite")) {
        if (count < 12) return;
        if (mHooks.mAcceptInvite) mHooks.mAcceptInvite(words + 1, count - 1);
        Send("InviteAccepted");
    } else if (Is(command, "setallremoteplaypos") && count >= 4) {
        COORD3 position(0.0f, 0.0f, 0.0f);
        if (!ParseFloat(words[1], &position.x) || !ParseFloat(words[2], &position.y) ||
            !ParseFloat(words[3], &position.z))
            return;
        for (int32_t player = 1; player < 4; ++player)
            if (cPlayerActor* remote = FindPlayer(player)) remote->SetPosition(position);
    } else if (Is(command, "getweaponnum")) {
        std::snprintf(text, sizeof(text), "weapon_amount:%d", CUSTOM_TEST_WEAPON_COUNT);
        Send(text);
    } else if (Is(command, "spawnweapon") && count >= 2) {
        int32_t index = -1, player = 0;
        if (!ParseInt(words[1], &index) || index < 0 || index >= CUSTOM_TEST_WEAPON_COUNT) {
            SendError("weapon index out of range");
            return;
        }
        if (count >= 3) player = 1;  // ahead of the first remote player
        if (!FindPlayer(player) || !mHooks.mSpawnWeapon || !mHooks.mSpawnWeapon(index, player))
            SendError("player not found");
    } else if (Is(command, "spawnprop") && count >= 2) {
        // "spawnprop <item> [x y z]": in front of the main camera, or at the point given.
        cEnvironmentManager* environment = GameEnvironment();
        if (environment == nullptr) return;
        COORD3 at = MainCamera().mPosition;
        if (count >= 5 &&
            (!ParseFloat(words[2], &at.x) || !ParseFloat(words[3], &at.y) || !ParseFloat(words[4], &at.z) ||
             !std::isfinite(at.x) || !std::isfinite(at.y) || !std::isfinite(at.z))) {
            SendError("bad arguments");
            return;
        }
        tPropSpawnRequest request;
        request.Set(words[1], at, 0, 0);
        environment->RequestSpawnProp(request, "customtestmanager", __LINE__);
    } else if (Is(command, "placedecal") && count >= 2) {
        // "placedecal <type> [x y z]": the AV manager's decal along a ray from 1 m above to 1 m below the
        // point, or the floor 2 m in front of the main camera.
        cScene* scene = GameScene();
        cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
        cAVManager* av = ai != nullptr ? ai->GetAVManager() : nullptr;
        cDecalManager* decals = scene != nullptr ? scene->GetDecalManager() : nullptr;
        int32_t type = -1;
        COORD3 at;
        bool parsed = ParseInt(words[1], &type) && GetDecalTypeInfo(type) != nullptr;
        if (parsed && count >= 5) {
            parsed = ParseFloat(words[2], &at.x) && ParseFloat(words[3], &at.y) && ParseFloat(words[4], &at.z) &&
                     std::isfinite(at.x) && std::isfinite(at.y) && std::isfinite(at.z);
        } else if (parsed) {
            const cCameraRecord& camera = MainCamera();
            COORD3 ahead(camera.mLook.x, 0.0f, camera.mLook.z);
            ahead.Normalize();
            const COORD3 above = camera.mPosition + ahead * 2.0f;
            cRayCastHit floor;
            at = above;
            if (WorldRayCast(nullptr, above, above - COORD3(0.0f, 50.0f, 0.0f), &floor) && floor.mFraction >= 0.0f)
                at.y -= 50.0f * floor.mFraction;
        }
        if (!parsed) {
            SendError("bad arguments");
            return;
        }
        if (av == nullptr || decals == nullptr) {
            SendError("no level");
            return;
        }
        const COORD3 metre(0.0f, 1.0f, 0.0f);
        const int32_t slot =
            av->DecalAlongRay(at + metre, at - metre, COORD3(0.0f, 0.0f, 1.0f), type, 1.0f, GetDecalColour(type), 0.0f);
        dbLog("[DECAL] placedecal %d at (%.2f, %.2f, %.2f): slot %d, %d world decals, Decals per Frame %d\n", type,
              at.x, at.y, at.z, slot, decals->GetWorldList().CountActive(), decals->GetWorldList().GetAddedThisFrame());
        Send("placedecal");
    } else if (Is(command, "particledecalhit") && count >= 8) {
        // "particledecalhit <type> x0 y0 z0 x1 y1 z1 [size]": one particle carrying the decal type on its
        // way between the two points, handed to the decal manager's next update as the particles' hits are.
        cScene* scene = GameScene();
        tParticleDecalHit hit;
        bool parsed = ParseInt(words[1], &hit.mDecalType) && GetDecalTypeInfo(hit.mDecalType) != nullptr;
        float* values[6] = {&hit.mPrevious.x, &hit.mPrevious.y, &hit.mPrevious.z,
                            &hit.mCurrent.x,  &hit.mCurrent.y,  &hit.mCurrent.z};
        for (int32_t n = 0; n < 6 && parsed; ++n) parsed = ParseFloat(words[2 + n], values[n]) && std::isfinite(*values[n]);
        hit.mSize = 0.1f;
        if (parsed && count >= 9) parsed = ParseFloat(words[8], &hit.mSize) && std::isfinite(hit.mSize);
        if (!parsed) {
            SendError("bad arguments");
            return;
        }
        if (scene == nullptr || scene->GetDecalManager() == nullptr) {
            SendError("no level");
            return;
        }
        hit.mBoxMin = hit.mPrevious;
        hit.mBoxMax = hit.mPrevious;
        // A particle that meets nothing is gone a second later, as a short effect's would be.
        hit.mEndTime = scene->GetDecalManager()->GetTime() + 1.0f;
        const bool added = scene->GetParticleDecalHits().Add(hit);
        dbLog("[DECAL] particledecalhit %d: %s\n", hit.mDecalType, added ? "queued" : "the hit list is full");
        Send("particledecalhit");
    } else if (Is(command, "getzombieattraction") && count >= 2) {
        // Whether the prop is on the zombie attraction list, with its values, and how many updating
        // zombies hold it as a target.
        const cDynamicProp* prop = FindDynamicProp(words[1]);
        cZombieAttractionList* list = GetZombieAttractionList(GameScene());
        const cZombieAttractionList::tEntry* entry = prop != nullptr && list != nullptr ? list->Find(prop) : nullptr;
        const cZombieManager* zombies = GameSceneZombies();
        int32_t drawn = 0;
        for (int32_t n = 0; prop != nullptr && zombies != nullptr && n < zombies->GetUpdatingCount(); ++n) {
            const tZombieUpdateInfo* info = zombies->GetUpdatingZombie(n)->GetUpdateInfo();
            for (int32_t t = 0; info != nullptr && t < info->mNumTargets && t < tZombieUpdateInfo::MAX_TARGETS; ++t)
                if (info->mTargets[t].mObject == prop) ++drawn;
        }
        dbLog("[AI] Zombie attraction: %s listed %d, kind %d, radius squared %.2f, maximum %d, drawing %d zombies\n",
              words[1], entry != nullptr ? 1 : 0, entry != nullptr ? entry->mTarget.mKind : 0,
              entry != nullptr ? static_cast<double>(entry->mRadiusSq) : 0.0, entry != nullptr ? entry->mMaximum : 0,
              drawn);
        Send("zombie_attraction");
    } else if (Is(command, "zombiesnapshot")) {
        // The population snapshot written through the AI manager's sectioned stream and read back.
        cScene* scene = GameScene();
        cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
        cZombieManager* zombies = GameSceneZombies();
        if (ai == nullptr || zombies == nullptr) {
            SendError("no level");
            return;
        }
        constexpr uint32_t SIZE = 512 * 1024;
        uint8_t* buffer = new (MAP_AI, 0, MEM_TEMP) uint8_t[SIZE];
        int32_t before[cZombieManager::NUM_POOLS] = {};
        int32_t after[cZombieManager::NUM_POOLS] = {};
        for (int32_t pool = 0; pool < 4; ++pool) before[pool] = zombies->GetPoolCount(pool);
        cAIMemoryStream writer(buffer, SIZE, false);
        uint32_t written = 0;
        const bool wrote = ai->SerialiseSections(&writer, &written, cAIManager::SECTION_2);
        cAIMemoryStream reader(buffer, written, true);
        uint32_t read = 0;
        const bool restored = wrote && ai->SerialiseSections(&reader, &read, cAIManager::SECTION_2);
        bool same = true;
        for (int32_t pool = 0; pool < 4; ++pool) {
            after[pool] = zombies->GetPoolCount(pool);
            same = same && after[pool] == before[pool];
        }
        dbLog(
            "[AI] Zombie population snapshot: %u bytes written %d, read %u bytes back %d, pools 0-3 in use "
            "%d/%d/%d/%d, same %d\n",
            written, wrote ? 1 : 0, read, restored ? 1 : 0, after[0], after[1], after[2], after[3], same ? 1 : 0);
        delete[] buffer;
        Send("zombie_snapshot");
    } else if (Is(command, "playersave")) {
        // The player AI's save records (the rides of players 0 and 1) written through a memory stream
        // and read back with the load flag, as a save and its load carry them.
        cScene* scene = GameScene();
        cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
        cAIInterface* playerAI = ai != nullptr ? ai->GetMember(AI_MEMBER_PLAYER_AI) : nullptr;
        cPlayerActor* player = FindPlayer(0);
        if (playerAI == nullptr || player == nullptr) {
            SendError("no level");
            return;
        }
        constexpr uint32_t SIZE = 4096;
        constexpr uint32_t LOAD_APPLY_FLAG = 0x40000;
        uint8_t* buffer = new (MAP_AI, 0, MEM_TEMP) uint8_t[SIZE];
        const COORD3 before = player->GetPosition();
        cAIMemoryStream writer(buffer, SIZE, false);
        uint32_t written = 0;
        const bool wrote = playerAI->Serialise(&writer, &written, 0);
        cAIMemoryStream reader(buffer, written, true);
        uint32_t read = 0;
        const bool restored = wrote && playerAI->Serialise(&reader, &read, LOAD_APPLY_FLAG);
        const COORD3 after = player->GetPosition();
        dbLog(
            "[AI] Player save: %u bytes written %d, read %u bytes back %d, player 0 kept its place %d, re-seat "
            "state %d\n",
            written, wrote ? 1 : 0, read, restored ? 1 : 0,
            before.x == after.x && before.y == after.y && before.z == after.z ? 1 : 0,
            player->GetStatusInfo().mEvents.mReattach.mState);
        delete[] buffer;
        Send("player_save");
    } else if (Is(command, "missionsave")) {
        // The game saved into slot 0 of a save payload (the AI save order rides the game data's
        // sub-stream, the mission record with it), the missions forgotten as a new game forgets them,
        // and the slot read back: every mission's state must come back.
        cScene* scene = GameScene();
        cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
        cMissionManager* missions = ai != nullptr ? ai->GetMissionManager() : nullptr;
        cGameData* data = cGameData::Instance();
        if (missions == nullptr || data == nullptr) {
            SendError("no level");
            return;
        }
        const auto states = [missions](char* out, size_t size) {
            size_t used = 0;
            out[0] = '\0';
            for (int32_t i = 0; i < missions->GetMissionCount(); ++i) {
                const cMission* mission = missions->GetMission(i);
                const int written = std::snprintf(out + used, size - used, "%s%s %d", i ? ", " : "",
                                                  mission->mName.GetText(), mission->mState);
                if (written < 0 || static_cast<size_t>(written) >= size - used) break;
                used += static_cast<size_t>(written);
            }
        };
        char before[512], after[512];
        states(before, sizeof(before));
        const tSlotRoundTrip trip = RoundTripSlot0(*data, true, [missions] { missions->Reset(); });
        states(after, sizeof(after));
        dbLog("[MISSION] Save of slot 0: written %d, read back %d, states kept %d: %s\n", trip.mWrote ? 1 : 0,
              trip.mRead ? 1 : 0, std::strcmp(before, after) == 0 ? 1 : 0, after);
        Send("mission_save");
    } else if (Is(command, "savegame")) {
        // The game saved into slot 0 of a save payload through the game state manager's save step,
        // which fills the save dialog's summary entry of the slot from the story state.
        cFlow* flow = cFlow::Instance();
        GamestateMan* manager = flow != nullptr ? flow->GetGameStateManager() : nullptr;
        if (manager == nullptr || GameScene() == nullptr || cGameData::Instance() == nullptr) {
            SendError("no level");
            return;
        }
        constexpr size_t SIZE = cGameData::SlotOffset(cGameData::NUM_SLOTS);
        uint8_t* payload = new (MAP_AI, 0, MEM_TEMP) uint8_t[SIZE];
        std::memset(payload, 0, SIZE);
        const bool wrote = manager->SaveGame(payload, SIZE, 0);
        delete[] payload;
        const tSaveSlotSummaryEntry& entry = GetSaveDialog().GetSummary().mEntries[0];
        dbLog(
            "[SAVE] Save of slot 0: written %d, summary filled %d, title %d, plain %d, from mission %d, detail %d, "
            "day %d %02d:%02d, level %d\n",
            wrote ? 1 : 0, entry.mFilled, entry.mTitle, entry.mPlainTitle, entry.mTitleFromMission,
            entry.mMissionDetail, entry.mDay, entry.mHour, entry.mMinute, entry.mLevel);
        Send("save_game");

    } else if (Is(command, "saveload")) {
        // An operation of the save and load wrapper over the save device ("saveload <operation> [value]
        // [slot]", the slot 0 unless given); the reply is "saveload:" and its done event's name, or the
        // dialog it showed.
        // "saveload options" reports the options record.
        cFESaveLoadWrapper* wrapper = cFESaveLoadWrapper::Get();
        cGameOptions* options = cGameOptions::Instance();
        if (wrapper == nullptr || options == nullptr) {
            SendError("no front end");
            return;
        }
        if (count >= 2 && Is(words[1], "options")) {
            dbLog("[SAVE] Options: music %d, sound %d, subtitles %d, tutorials %d, sensitivity %.2f, vibration %d, "
                  "current slot %d\n",
                  options->mMusicLevel, options->mSoundLevel, options->mSubtitles, options->mTutorials,
                  double(options->mCameraSensitivity), options->mVibration, options->mSlotHeaders.mCurrentIndex);
            Send("save_options");
            return;
        }
        int32_t operation = -1, value = 0, slot = 0;
        if (count < 2 || !ParseInt(words[1], &operation) || (count >= 3 && !ParseInt(words[2], &value)) ||
            (count >= 4 && (!ParseInt(words[3], &slot) || slot < 0 || slot >= cGameData::NUM_SLOTS))) {
            SendError("saveload <operation> [value] [slot]");
            return;
        }
        options->mSlotHeaders.mCurrentIndex = slot;
        if (!wrapper->StartOperation(operation, value != 0)) SendError("the operation did not start");
    } else if (Is(command, "progresssave")) {
        // The progress record's skills and outfit through the character section of a save slot (the
        // section whose progress piece keeps them): the list holds 85001, 85023 and 85019 and the third
        // and fourth outfit names are empty; the list and the names are changed before the section is
        // read back, which gives the persistent skills in their order and the empty names by their
        // parts' defaults. (A whole slot also carries the full skill list in its world section.)
        cGameData* data = cGameData::Instance();
        cPlayerDataTracker* tracker = data != nullptr ? data->GetTracker() : nullptr;
        if (tracker == nullptr) {
            SendError("no progress record");
            return;
        }
        for (cPlayerDataTracker::tSkillSlot& slot : tracker->mSkillSlots) slot = {0, 0};
        tracker->mSkillSlots[0] = {85001, 1};
        tracker->mSkillSlots[1] = {85023, 1};
        tracker->mSkillSlots[2] = {85019, 0};
        tracker->mOutfit[2].Set("");
        tracker->mOutfit[3].Set("");
        const int32_t counted = data->GetSlotCharacterSize(cGameData::MODE_WRITE);
        const size_t size = counted > 0 ? static_cast<size_t>(counted) : 1;
        uint8_t* payload = new (MAP_AI, 0, MEM_TEMP) uint8_t[size];
        std::memset(payload, 0, size);
        const bool wrote = counted > 0 && data->WriteSlotCharacter(payload, size, cGameData::MODE_WRITE);
        tracker->mSkillSlots[0] = {777, 1};
        tracker->mOutfit[3].Set("Changed");
        const bool read = wrote && data->ReadSlotCharacter(payload, size, cGameData::MODE_READ);
        char skills[128] = {};
        size_t used = 0;
        for (const cPlayerDataTracker::tSkillSlot& slot : tracker->mSkillSlots) {
            if (slot.mSkillId == 0) continue;
            const int n = std::snprintf(skills + used, sizeof(skills) - used, "%s%d", used ? " " : "", slot.mSkillId);
            if (n < 0 || static_cast<size_t>(n) >= sizeof(skills) - used) break;
            used += static_cast<size_t>(n);
        }
        dbLog(
            "[TRACKER] Progress save of the character section: written %d, read back %d, skills %s, outfit part 2 "
            "\"%s\", "
            "part 3 \"%s\"\n",
            wrote ? 1 : 0, read ? 1 : 0, skills, tracker->GetOutfitPartName(2), tracker->GetOutfitPartName(3));
        delete[] payload;
        Send("progress_save");
    } else if (Is(command, "economysave") && count >= 3) {
        // A value set in the economy table, the game saved into slot 0 of a save payload (the table rides
        // the world section's ECONOMY sub-stream), the table cleared as a new game clears it, and the slot
        // read back: the value, the key count, the purchases and the pawn shop's first visit come back.
        cEconomyValues* values = GetEconomyValues();
        cGameData* data = cGameData::Instance();
        int32_t value = 0;
        if (values == nullptr || data == nullptr || !ParseInt(words[2], &value)) {
            SendError("no economy values");
            return;
        }
        const uint32_t key = HashName(words[1]);
        const bool set = values->SetValue(key, value);
        const int32_t keys = values->GetKeyCount();
        const int32_t purchases = gQuellixPurchaseCount;
        const bool firstVisit = cEconomyValues::IsPawnShopFirstVisit();
        const tSlotRoundTrip trip = RoundTripSlot0(*data, set, [values, firstVisit] {
            values->Clear();
            cEconomyValues::SetPawnShopFirstVisit(!firstVisit);
        });
        const bool kept = values->GetValue(key) == value && values->GetKeyCount() == keys &&
                          gQuellixPurchaseCount == purchases && cEconomyValues::IsPawnShopFirstVisit() == firstVisit;
        dbLog("[ECONOMY] Save of slot 0: written %d, read back %d, values kept %d: %s %d, %d keys, %d Quellix "
              "purchases, first visit %d\n",
              trip.mWrote ? 1 : 0, trip.mRead ? 1 : 0, kept ? 1 : 0, words[1], values->GetValue(key),
              values->GetKeyCount(), gQuellixPurchaseCount, cEconomyValues::IsPawnShopFirstVisit() ? 1 : 0);
        Send("economy_save");
    } else if (Is(command, "clocksave")) {
        // The story clock saved into slot 0 of a save payload with the rest of the AI save order, set
        // back to a new game's day 0 and read back: its day and time must come back.
        cScene* scene = GameScene();
        cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
        cTimeManager* clock = ai != nullptr ? ai->GetTimeManager() : nullptr;
        cGameData* data = cGameData::Instance();
        if (clock == nullptr || data == nullptr) {
            SendError("no level");
            return;
        }
        char before[48], after[48];
        clock->FormatDebugLine(before, sizeof(before));
        const tSlotRoundTrip trip = RoundTripSlot0(*data, true, [clock] { clock->Reset(); });
        clock->FormatDebugLine(after, sizeof(after));
        dbLog("[CLOCK] Save of slot 0: written %d, read back %d, clock kept %d: %s\n", trip.mWrote ? 1 : 0,
              trip.mRead ? 1 : 0, std::strcmp(before, after) == 0 ? 1 : 0, after);
        Send("clock_save");
    } else if (Is(command, "propfacecam") && count >= 2) {
        cProp* prop = FindProp(words[1]);
        if (prop == nullptr || prop->mTransform == nullptr) return;
        const COORD3 toCamera = MainCamera().mPosition - prop->mTransform->mPosition;
        prop->SetRotation(QUAT::FromAxisAngle(COORD3(0.0f, 1.0f, 0.0f), std::atan2(toCamera.x, toCamera.z), false));
    } else if (Is(command, "setproppos") && count >= 5) {
        cProp* prop = FindProp(words[1]);
        COORD3 position(0.0f, 0.0f, 0.0f);
        if (prop == nullptr || !ParseFloat(words[2], &position.x) || !ParseFloat(words[3], &position.y) ||
            !ParseFloat(words[4], &position.z))
            return;
        prop->SetPosition(position);
    } else if ((Is(command, "setproporient") || Is(command, "rotateprop")) && count >= 6) {
        cProp* prop = FindProp(words[1]);
        COORD3 axis(0.0f, 0.0f, 0.0f);
        float angle = 0.0f;
        if (prop == nullptr || prop->mTransform == nullptr || !ParseFloat(words[2], &axis.x) ||
            !ParseFloat(words[3], &axis.y) || !ParseFloat(words[4], &axis.z) || !ParseFloat(words[5], &angle))
            return;
        const QUAT turn = QUAT::FromAxisAngle(axis, angle, true);
        prop->SetRotation(Is(command, "rotateprop") ? QUAT::Multiply(turn, prop->mTransform->mRotation) : turn);
    } else if ((Is(command, "throwprop") || Is(command, "drivevehicle")) && count >= 3) {
        // "throwprop <prop> <zombie>", "drivevehicle <prop> <zombie>": the prop by its instance id or
        // its name, the zombie by its index among the updating zombies.
        const bool sent =
            Is(command, "throwprop") ? ThrowTestProp(words[1], words[2]) : DriveTestVehicle(words[1], words[2]);
        if (!sent) SendError("bad arguments");
    } else if (Is(command, "destroyprop") && count >= 2) {
        cProp* prop = FindProp(words[1]);
        if (cEnvironmentManager* environment = prop != nullptr ? GameEnvironment() : nullptr)
            environment->DestroyPropByPointer(prop);
    } else if (Is(command, "explodeprop") && count >= 2) {
        // "explodeprop <prop>": an explosive goes off as its fuse would set it off (it explodes on its
        // next update); any other prop is sent the explosion event an explosive sends.
        cDynamicProp* prop = FindDynamicProp(words[1]);
        cAIManager* ai = GameScene() ? GameScene()->GetAIManager() : nullptr;
        cBroadcastManager* broadcasts = ai ? ai->GetBroadcastManager() : nullptr;
        if (!prop || !broadcasts) {
            SendError("prop not found");
            return;
        }
        if (cExplosive* explosive = prop->GetExtension() ? prop->GetExtension()->AsExplosive() : nullptr) {
            explosive->Detonate();
            return;
        }
        cExplosiveExplodeBroadcastEvent explode;
        explode.mProp = prop;
        explode.mActor = FindPlayer(0);
        broadcasts->Broadcast(explode, "customtestmanager", __LINE__);
    } else if (Is(command, "giveitem") && count >= 2) {
        // "giveitem <prop> [player]": the player takes the prop as a pick-up does, through
        // "PlayerAttachToObjectData" (take), so the inventory hears it from the handler.
        cDynamicProp* prop = FindDynamicProp(words[1]);
        int32_t index = 0;
        if (count >= 3 && !ParseInt(words[2], &index)) index = -1;
        cPlayerActor* player = FindPlayer(index);
        cAIManager* ai = GameScene() ? GameScene()->GetAIManager() : nullptr;
        cBroadcastManager* broadcasts = ai ? ai->GetBroadcastManager() : nullptr;
        if (!prop || !player || !broadcasts) {
            SendError(!prop ? "prop not found" : "player not found");
            return;
        }
        cPlayerAttachToObjectDataBroadcastEvent take;
        take.Set(player, prop, 2, true);
        broadcasts->Broadcast(take, "customtestmanager", __LINE__);
    } else if (Is(command, "cycleitems") && count >= 2) {
        // "cycleitems <left|right> [player]": the cycle request the buttons make.
        int32_t index = 0;
        if (count >= 3 && !ParseInt(words[2], &index)) index = -1;
        cAIManager* ai = GameScene() ? GameScene()->GetAIManager() : nullptr;
        cInventoryManager* inventory = ai ? ai->GetInventoryManager() : nullptr;
        tInventoryInfo* record = inventory ? inventory->GetInventoryInfo(FindPlayer(index)) : nullptr;
        if (!record) {
            SendError("no inventory");
            return;
        }
        record->mCycleRequest = Is(words[1], "left") ? tInventoryInfo::CYCLE_LEFT : tInventoryInfo::CYCLE_RIGHT;
    } else if (Is(command, "dropitem")) {
        // "dropitem [player]": the current item is dropped as dropping everything drops each item.
        int32_t index = 0;
        if (count >= 2 && !ParseInt(words[1], &index)) index = -1;
        cPlayerActor* player = FindPlayer(index);
        cAIManager* ai = GameScene() ? GameScene()->GetAIManager() : nullptr;
        cInventoryManager* inventory = ai ? ai->GetInventoryManager() : nullptr;
        cDynamicProp* current = inventory ? inventory->GetCurrentItem(player) : nullptr;
        if (!current || !ai->GetBroadcastManager()) {
            SendError("nothing to drop");
            return;
        }
        cPlayerAttachToObjectDataBroadcastEvent drop;
        drop.Set(player, current, 4, true);
        ai->GetBroadcastManager()->Broadcast(drop, "customtestmanager", __LINE__);
    } else if (Is(command, "getpropparent") && count >= 2) {
        // "getpropparent <prop>": the player whose hands hold the prop (-1: no player), its
        // parent-is-actor bit and its held-collision bit.
        const cDynamicProp* prop = FindDynamicProp(words[1]);
        const cDynamicPropExtension* extension = prop ? prop->GetExtension() : nullptr;
        const tDynamicPropTransform* transform = prop ? prop->GetDynamicTransform() : nullptr;
        if (!extension || !transform) {
            SendError("prop not found");
            return;
        }
        const cGameActor* parent = extension->GetParentActor();
        char player[16], actorBit[4], collision[4];
        std::snprintf(player, sizeof(player), "%d", parent && parent->IsPlayer() ? parent->GetPlayerIndex() : -1);
        std::snprintf(actorBit, sizeof(actorBit), "%d", (transform->mFlag2 & tPropFlags::FLAG2_PARENT_IS_ACTOR) ? 1 : 0);
        std::snprintf(collision, sizeof(collision), "%d", (transform->mFlag3 & tPropFlags::FLAG3_HELD_COLLISION) ? 1 : 0);
        const char* values[] = {player, actorBit, collision};
        SendNamed("propparent", values, 3);
    } else if (Is(command, "getnamedprop") && count >= 2) {
        // "getnamedprop <instance name>": the prop of that instance name (as the missions name the props
        // they spawn): its item, its state bits and its door state (-1 for a prop that is no door).
        cEnvironmentManager* environment = GameEnvironment();
        const cDynamicProp* prop = environment != nullptr ? environment->FindPropByNameHash(HashName(words[1]), true)
                                                          : nullptr;
        if (prop == nullptr) {
            SendError("prop not found");
            return;
        }
        const cDynamicPropExtension* extension = prop->GetExtension();
        const cDoor* door = extension != nullptr ? const_cast<cDynamicPropExtension*>(extension)->AsDoor() : nullptr;
        char stateBits[16], doorState[16];
        std::snprintf(stateBits, sizeof(stateBits), "%d", prop->mStateBits);
        std::snprintf(doorState, sizeof(doorState), "%d", door != nullptr ? door->GetState() : -1);
        const char* item = prop->mItemDef != nullptr && prop->mItemDef->GetName() != nullptr ? prop->mItemDef->GetName()
                                                                                           : "none";
        const char* values[] = {item, stateBits, doorState};
        SendNamed("namedprop", values, 3);
    } else if ((Is(command, "giveeffect") && count >= 2) || Is(command, "geteffects")) {
        // "giveeffect <type>": the local player is given the timed effect (0: a random one) as an
        // eaten food gives it. "geteffects": the local player's eight slots, "type:seconds" each.
        cScene* scene = GameScene();
        cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
        auto* effects =
            ai != nullptr ? static_cast<cFoodAndDrinkManager*>(ai->GetMember(AI_MEMBER_FOOD_AND_DRINK_MANAGER)) : nullptr;
        cGameActor* player = scene != nullptr ? scene->GetPlayer(scene->GetLocalUserPlayer()) : nullptr;
        if (effects == nullptr || player == nullptr) {
            SendError("no level");
            return;
        }
        if (Is(command, "giveeffect")) {
            int32_t type = 0;
            if (!ParseInt(words[1], &type)) {
                SendError("bad effect type");
                return;
            }
            const bool given = effects->GiveEffect(player, type);
            dbLog("[EFFECTS] Effect %s given to the local player: %d\n", words[1], given ? 1 : 0);
            Send(given ? "effect_given" : "effect_not_given");
            return;
        }
        char slots[cActorStatusInfo::NUM_STATUS_EFFECTS][24];
        const char* values[cActorStatusInfo::NUM_STATUS_EFFECTS];
        for (int32_t i = 0; i < cActorStatusInfo::NUM_STATUS_EFFECTS; ++i) {
            const tStatusEffect& slot = player->GetStatusInfo().mStatusEffects[i];
            std::snprintf(slots[i], sizeof(slots[i]), "%d:%.2f", slot.mId, slot.mTime);
            values[i] = slots[i];
        }
        SendNamed("effects", values, cActorStatusInfo::NUM_STATUS_EFFECTS);
    } else if (Is(command, "getinventory")) {
        // "getinventory [player]": the record's count, current slot, hidden byte and items, to the
        // harness and the log.
        int32_t index = 0;
        if (count >= 2 && !ParseInt(words[1], &index)) index = -1;
        cAIManager* ai = GameScene() ? GameScene()->GetAIManager() : nullptr;
        cInventoryManager* inventory = ai ? ai->GetInventoryManager() : nullptr;
        const tInventoryInfo* record = inventory ? inventory->GetInventoryInfo(FindPlayer(index)) : nullptr;
        if (!record) {
            SendError("no inventory");
            return;
        }
        char numbers[3][16];
        std::snprintf(numbers[0], sizeof(numbers[0]), "%d", record->mCount);
        std::snprintf(numbers[1], sizeof(numbers[1]), "%d", record->mCurrent);
        std::snprintf(numbers[2], sizeof(numbers[2]), "%d", record->mHidden ? 1 : 0);
        char items[tInventoryInfo::NUM_SLOTS * 48] = {};
        for (int32_t i = 0; i < record->mCount; ++i) {
            const cDynamicProp* item = record->GetItem(i);
            const size_t used = std::strlen(items);
            std::snprintf(items + used, sizeof(items) - used, "%s%s%s", i > 0 ? "," : "",
                          item && item->GetName() ? item->GetName() : "NULL",
                          item && item->IsHidden() ? "(stowed)" : "");
        }
        const char* values[] = {numbers[0], numbers[1], numbers[2], items};
        SendNamed("inventory", values, 4);
        dbLog("[INVENTORY] player %d: count %s, current %s, hidden %s, items %s\n", index, numbers[0], numbers[1],
              numbers[2], items);
    } else if (Is(command, "getsurvivorrecord") && count >= 2) {
        // "getsurvivorrecord <name>": the persistent record of the character of that object name (its
        // index among the records, name id, state and met flags), to the harness and the log.
        cAIManager* ai = GameScene() ? GameScene()->GetAIManager() : nullptr;
        cSafeHouseManager* safeHouse = ai ? ai->GetSafeHouseManager() : nullptr;
        const cNPCPersistentInfo* record = safeHouse ? safeHouse->FindPersistentInfo(words[1]) : nullptr;
        if (record == nullptr) {
            SendError("no record");
            return;
        }
        const int32_t index = static_cast<int32_t>(record - safeHouse->GetPersistentInfo(0));
        std::snprintf(text, sizeof(text), "survivorrecord:%d,%d,%d,%d,%d,%d", index, safeHouse->GetRecordCount(),
                      record->mNameId, record->mState, record->mMet, record->mFirstMet);
        dbLog("[SAFEHOUSE] %s: record %d of %d, name id %d, state %d, met %d, first met %d\n", words[1], index,
              safeHouse->GetRecordCount(), record->mNameId, record->mState, record->mMet, record->mFirstMet);
        Send(text);
    } else if (Is(command, "getthemes")) {
        // "getthemes": the loaded themes, those the local player's clothing has put on, and the share
        // of a blow that the game's hit processing spares the player through them, to the harness and
        // the log.
        cAIManager* ai = GameScene() ? GameScene()->GetAIManager() : nullptr;
        const cThemeManager* themes = ai ? ai->GetThemeManager() : nullptr;
        if (!themes) {
            SendError("no themes");
            return;
        }
        auto join = [](char* out, size_t size, int32_t n, auto theme) {
            out[0] = '\0';
            for (int32_t i = 0; i < n; ++i) {
                const size_t used = std::strlen(out);
                const char* name = theme(i) && theme(i)->GetName() ? theme(i)->GetName() : "NULL";
                std::snprintf(out + used, size - used, "%s%s", i > 0 ? "|" : "", name);
            }
        };
        char loaded[cThemeManager::MAX_THEMES * 40];
        char active[cThemeManager::MAX_ACTIVE_THEMES * 40];
        join(loaded, sizeof(loaded), themes->GetLoadedThemeCount(),
             [themes](int32_t i) { return themes->GetLoadedTheme(i); });
        join(active, sizeof(active), themes->GetActiveThemeCount(),
             [themes](int32_t i) { return themes->GetActiveTheme(i); });
        char spared[32];
        std::snprintf(spared, sizeof(spared), "%.3f",
                      static_cast<double>(ai->GetHitServices().SumThemeBonus140(FindPlayer(0))));
        const char* values[] = {loaded, active, spared};
        SendNamed("themes", values, 3);
        dbLog("[THEMES] loaded %s; worn %s; damage spared %s\n", loaded, active, spared);
    } else if (Is(command, "spawnnpc") && count >= 3) {
        SpawnTestNPC(words, count);
    } else if (Is(command, "destroynpc") && count >= 2) {
        DestroyTestNPC(words[1]);
    } else if (Is(command, "getbulktype") && count >= 2) {
        // The level's bulk-drawn type of that name: its index (-1 when it has no model), its capacity and
        // whether its texture set is in.
        const cLevel* level = cLevel::Instance();
        const cPropInstanceRenderer* bulk = level != nullptr ? level->GetPropInstanceRenderer() : nullptr;
        const int32_t type = bulk != nullptr ? bulk->FindType(words[1]) : -1;
        const int32_t capacity = type >= 0 ? bulk->GetType(type).mCapacity : 0;
        const int32_t textures = type >= 0 && bulk->GetType(type).mTextureSetHandle >= 0 ? 1 : 0;
        std::snprintf(text, sizeof(text), "bulktype:%d,%d,%d", type, capacity, textures);
        dbLog("[LEVEL] bulk type %s: %s\n", words[1], text + 9);
        Send(text);
    } else if (Is(command, "getnpcpos") && count >= 2) {
        // Where the NPC of that name stands and whether the ground holds it, to the harness and the log.
        cScene* scene = GameScene();
        cActorManager* actors = scene ? scene->GetActorManager() : nullptr;
        cNPCActor* npc = actors ? actors->FindNPCByName(words[1], true) : nullptr;
        if (npc == nullptr) {
            SendError("npc not found");
            return;
        }
        const COORD3& p = npc->GetPosition();
        std::snprintf(text, sizeof(text), "npcpos:%.3f %.3f %.3f support %d", static_cast<double>(p.x),
                      static_cast<double>(p.y), static_cast<double>(p.z), npc->GetStatusInfo().mControl.mSupport);
        dbLog("[ACTOR] NPC %s at %s\n", words[1], text + 7);
        Send(text);
    } else if (Is(command, "setnpcheading") && count >= 3) {
        // The harness turns the NPC of that name, as "setplayerpos" places a player.
        cNPCActor* npc = FindTestNPC(words[1]);
        float heading = 0.0f;
        if (npc == nullptr || !ParseFloat(words[2], &heading) || !std::isfinite(heading)) {
            SendError("bad arguments");
            return;
        }
        npc->SetHeading(heading);
    } else if (Is(command, "getnpcheading") && count >= 2) {
        // Where the NPC of that name faces, the speed its desynchronised idle plays at and its main state.
        cNPCActor* npc = FindTestNPC(words[1]);
        if (npc == nullptr) {
            SendError("npc not found");
            return;
        }
        std::snprintf(text, sizeof(text), "npcheading:%.3f desync %.3f state %d",
                      static_cast<double>(npc->GetHeading()),
                      static_cast<double>(npc->GetStatusInfo().mWarp.mDesyncFactor),
                      npc->GetCurrentAnimState(cGameActor::MAIN_ANIM_CONTROLLER));
        dbLog("[ACTOR] NPC %s heading %s\n", words[1], text + 11);
        Send(text);
    } else if (Is(command, "getnpchead") && count >= 2) {
        // The NPC's head tracking: the seconds since its warper last turned the head (0 while it does
        // each pose build) and whether it holds a rotation of its own.
        cNPCActor* npc = FindTestNPC(words[1]);
        if (npc == nullptr) {
            SendError("npc not found");
            return;
        }
        const tHeadTrackingRecord& head = npc->GetStatusInfo().mWarp.mPose.mHeadTracking;
        std::snprintf(text, sizeof(text), "npchead:%.3f turned %d state %d", static_cast<double>(head.mTime),
                      head.mLastRotation.Dot(head.mLastRotation) > 0.5f ? 1 : 0,
                      npc->GetCurrentAnimState(cGameActor::MAIN_ANIM_CONTROLLER));
        dbLog("[ACTOR] NPC %s head %s\n", words[1], text + 8);
        Send(text);
    } else if (Is(command, "cameralookat") && count >= 2) {
        // The debug menu's camera look-at: "player", "next" or "previous".
        cScene* scene = GameScene();
        if (Is(words[1], "player")) {
            DebugCameraLookAtPlayer(scene);
        } else if (Is(words[1], "next")) {
            DebugCameraLookAtNextNPC(scene);
        } else if (Is(words[1], "previous")) {
            DebugCameraLookAtPreviousNPC(scene);
        }
        dbLog("[CAMERA] Debug camera look-at slot %d\n", GetDebugCameraLookAtSlot());
        Send("camera_look_at");
    } else if (Is(command, "leadnpc") && count >= 2) {
        if (!LeadTestNPC(words[1])) SendError("npc not found");
    } else if (Is(command, "partyevent") && count >= 3) {
        // "partyevent <action> <name> [value]": the party's event as the game raises it, for the NPC of
        // that name (action 1 with player 0 as the player asked, 6 by the name's hash).
        if (!SendTestPartyEvent(words, count)) SendError("bad arguments");
    } else if (Is(command, "partygoto") && count >= 4) {
        // "partygoto x y z": player 0 sends the party to the point.
        COORD3 point(0.0f, 0.0f, 0.0f);
        cBroadcastManager* broadcasts = GameBroadcasts();
        cPlayerActor* player = FindPlayer(0);
        if (!ParseFloat(words[1], &point.x) || !ParseFloat(words[2], &point.y) || !ParseFloat(words[3], &point.z) ||
            !std::isfinite(point.x) || !std::isfinite(point.y) || !std::isfinite(point.z) || !broadcasts || !player) {
            SendError("bad arguments");
            return;
        }
        cSetNPCLogicBroadcastEvent goTo;
        goTo.SetGoTo(player, point);
        broadcasts->Broadcast(goTo, __FILE__, __LINE__);
    } else if (Is(command, "getparty")) {
        // "getparty": the party's member count and, per member, its name, prejoin and activity, to the
        // harness and the log.
        char party[512];
        if (!DescribeTestParty(party, sizeof(party))) {
            SendError("no party");
            return;
        }
        dbLog("[PARTY] %s\n", party);
        Send(party);
    } else if (Is(command, "setnpcspot") && count >= 5) {
        COORD3 spot(0.0f, 0.0f, 0.0f);
        if (!ParseFloat(words[2], &spot.x) || !ParseFloat(words[3], &spot.y) || !ParseFloat(words[4], &spot.z) ||
            !std::isfinite(spot.x) || !std::isfinite(spot.y) || !std::isfinite(spot.z))
            SendError("bad arguments");
        else if (!SendTestNPCToSpot(words[1], spot))
            SendError("npc not found");
    } else if (Is(command, "holdnpc") && count >= 2) {
        HoldTestNPC(words[1]);
    } else if (Is(command, "getnpcgoal") && count >= 2) {
        LogTestNPCGoal(words[1]);
    } else if (Is(command, "getnpccommand") && count >= 2) {
        LogTestNPCCommand(words[1]);
    } else if (Is(command, "getnpcvehicle") && count >= 2) {
        if (!LogTestNPCVehicle(words[1])) SendError("npc not found");
    } else if (Is(command, "getnpcregistry") && count >= 2) {
        LogTestNPCRegistry(words[1]);
    } else if (Is(command, "geteventstats") && count >= 2) {
        // "geteventstats <type>": the broadcast manager's event statistics, totals and the one type.
        LogTestEventStats(std::atoi(words[1]));
    } else if (Is(command, "getbossstate") && count >= 2) {
        LogTestBossState(words[1]);
    } else if (Is(command, "bossmove") && count >= 5) {
        COORD3 point;
        if (!ParseFloat(words[2], &point.x) || !ParseFloat(words[3], &point.y) || !ParseFloat(words[4], &point.z) ||
            !std::isfinite(point.x) || !std::isfinite(point.y) || !std::isfinite(point.z))
            SendError("bad arguments");
        else if (!OrderTestBossMove(words[1], point))
            SendError("boss not found");
    } else if (Is(command, "killnpc") && count >= 2) {
        if (!KillTestNPC(words[1])) SendError("npc not found");
    } else if (Is(command, "hitnpc") && count >= 3) {
        float damage = 0.0f;
        if (!ParseFloat(words[2], &damage) || !HitTestNPC(words[1], damage)) SendError("npc not found");
    } else if (Is(command, "npchitplayer") && count >= 4) {
        // "npchitplayer <npc> <attack type> <damage>"
        int32_t attackType = 0;
        float damage = 0.0f;
        if (!ParseInt(words[2], &attackType) || attackType < 0 || attackType > EVENT_ATTACK_TYPE_NONE ||
            !ParseFloat(words[3], &damage) || !std::isfinite(damage) || damage < 0.0f)
            SendError("bad arguments");
        else if (!HitTestPlayerByNPC(words[1], attackType, damage))
            SendError("npc not found");
    } else if (Is(command, "blobhit") && count >= 2) {
        int32_t index = -1;
        if (!ParseInt(words[1], &index) || !BlobHitTestPlayer(index)) SendError("player not found");
    } else if (Is(command, "divafireworks") && count >= 3) {
        int32_t index = -1;
        float speed = 0.0f;
        if (!ParseInt(words[1], &index) || !ParseFloat(words[2], &speed) || !StartTestDivaFireworks(index, speed))
            SendError("player not found");
    } else if (Is(command, "getnpcdeath") && count >= 2) {
        LogTestNPCDeath(words[1]);
    } else if (Is(command, "getnpcstatus") && count >= 2) {
        LogTestNPCStatus(words[1]);
    } else if (Is(command, "getnpcnearby") && count >= 2) {
        LogTestNPCNearby(words[1]);
    } else if (Is(command, "grapplenpc") && count >= 3) {
        int32_t index = 0;
        if (!ParseInt(words[2], &index) || !GrappleTestNPC(words[1], index)) SendError("zombie not found");
    } else if (Is(command, "grappleplayer") && count >= 2) {
        int32_t index = 0;
        if (!ParseInt(words[1], &index) || !GrappleTestPlayer(index)) SendError("zombie not found");
    } else if (Is(command, "startgrapplesequence") && count >= 2) {
        int32_t kind = 0;
        if (!ParseInt(words[1], &kind) || !StartTestGrappleSequence(kind)) SendError("no escape");
    } else if (Is(command, "getproppos") && count >= 2) {
        // "getproppos <prop>": where the prop stands, by its instance id or its name.
        const cProp* prop = FindProp(words[1]);
        if (prop == nullptr) prop = FindDynamicProp(words[1]);
        if (prop == nullptr || prop->mTransform == nullptr) {
            SendError("prop not found");
            return;
        }
        char x[32], y[32], z[32];
        std::snprintf(x, sizeof(x), "%f", static_cast<double>(prop->mTransform->mPosition.x));
        std::snprintf(y, sizeof(y), "%f", static_cast<double>(prop->mTransform->mPosition.y));
        std::snprintf(z, sizeof(z), "%f", static_cast<double>(prop->mTransform->mPosition.z));
        const char* values[] = {x, y, z};
        SendNamed("proppos", values, 3);
    } else if (Is(command, "getpropdistance") && count >= 2) {
        // Worked out and formatted like the other distance queries; nothing is sent back. The log
        // shows it, with whether the prop is hidden; a word that is no number names the prop's item.
        const cProp* prop = FindProp(words[1]);
        if (prop == nullptr) prop = FindDynamicProp(words[1]);
        if (prop == nullptr || prop->mTransform == nullptr) return;
        const COORD3 offset = MainCamera().mPosition - prop->mTransform->mPosition;
        std::snprintf(text, sizeof(text), "%f", static_cast<double>(offset.Length() + 0.35f));
        dbLog("[PROPS] Distance to %s: %s%s\n", words[1], text,
              (prop->mTransform->mFlag2 & tPropFlags::FLAG2_HIDDEN) != 0 ? ", hidden" : "");
    } else if (Is(command, "reloadlevel") || Is(command, "get_online_mem") || Is(command, "get-peer-id") ||
               Is(command, "getremoteplayid") || Is(command, "getpropdistance") || Is(command, "getnpcdistance")) {
        // Computed and formatted without a reply.
    } else {
        HandleBaseCommand(words, count);
    }
}

void cCustomTestManager::HandleBaseCommand(const char* const* words, int32_t count) {
    const char* command = words[0];
    if (Is(command, "connect")) {
        if (mState != STATE_NOT_CONNECTED) return;
        Send("ready");
        gAssertNoBreak = 1;
        mState = STATE_CONNECTED;
    } else if (Is(command, "getgameclock")) {
        // "gameclock:days,hour,minute,second,whole seconds,scene seconds,debug text".
        cScene* scene = GameScene();
        cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
        const cTimeManager* clock = ai != nullptr ? ai->GetTimeManager() : nullptr;
        if (clock == nullptr) {
            SendError("no clock");
            return;
        }
        char fields[6][24];
        std::snprintf(fields[0], sizeof(fields[0]), "%d", clock->mDays);
        std::snprintf(fields[1], sizeof(fields[1]), "%d", clock->mHours);
        std::snprintf(fields[2], sizeof(fields[2]), "%d", clock->mMinutes);
        std::snprintf(fields[3], sizeof(fields[3]), "%d", clock->mSeconds);
        std::snprintf(fields[4], sizeof(fields[4]), "%d", clock->GetWholeSeconds());
        std::snprintf(fields[5], sizeof(fields[5]), "%.3f", scene->GetElapsedSeconds());
        const char* values[7] = {fields[0], fields[1], fields[2], fields[3], fields[4], fields[5], clock->GetDebugLine()};
        SendNamed("gameclock", values, 7);
    } else if (Is(command, "setgameclock") && count >= 2) {
        // "setgameclock <seconds>": the story clock set to that many game seconds since day 0.
        cScene* scene = GameScene();
        cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
        cTimeManager* clock = ai != nullptr ? ai->GetTimeManager() : nullptr;
        int32_t seconds = -1;
        if (clock == nullptr || !ParseInt(words[1], &seconds) || seconds < 0) {
            SendError(clock == nullptr ? "no clock" : "bad arguments");
            return;
        }
        clock->SetTime(seconds);
        char reply[48];
        std::snprintf(reply, sizeof(reply), "gameclockset:%d", clock->GetWholeSeconds());
        Send(reply);
    } else if (Is(command, "scriptachievements") && count >= 2) {
        // "scriptachievements open|closed": whether the platform's achievement service takes awards;
        // "achievements:<check timer>,<granted ids>" answers.
        cAchievementManager& achievements = cAchievementManager::Instance();
        if (cAchievementServices* services = achievements.GetServices()) services->ScriptPlatform(Is(words[1], "open"));
        char reply[256];
        int32_t used = std::snprintf(reply, sizeof(reply), "achievements:%.2f", achievements.GetCheckTimer());
        for (int32_t id : achievements.GetAwarded())
            if (used > 0 && used < static_cast<int32_t>(sizeof(reply)))
                used += std::snprintf(reply + used, sizeof(reply) - used, ",%d", id);
        Send(reply);
    } else if (Is(command, "gethudmessage")) {
        // "hudmessage:kind,text id,value,cue,second text,text" of the last message the HUD's queue took;
        // "hudmessage:none" before the first.
        cScene* scene = GameScene();
        cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
        const cMissionTimerDisplay* feed = ai != nullptr ? ai->GetMissionTimerDisplay() : nullptr;
        tHudMessage message;
        char reply[420];
        if (feed == nullptr || !feed->GetLastPushed(&message))
            std::snprintf(reply, sizeof(reply), "hudmessage:none");
        else
            std::snprintf(reply, sizeof(reply), "hudmessage:%d,%d,%d,%s,%s,%s", message.mDisplayKind,
                          message.mTextId, message.mValue, message.mCue != nullptr ? message.mCue : "",
                          message.SubText(), message.Text());
        Send(reply);
    } else if (Is(command, "gameclockdebug")) {
        // The clock's debug text on (1) or off.
        cTimeManager::SetDebugText(count >= 2 && !Is(words[1], "0"));
    } else if (Is(command, "missionevent")) {
        // A mission event by name, through the one path every raiser of one takes.
        cScene* scene = GameScene();
        cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
        cMissionManager* missions = ai != nullptr ? ai->GetMissionManager() : nullptr;
        if (missions == nullptr || count < 2) {
            SendError(missions == nullptr ? "no level" : "missionevent <name>");
            return;
        }
        const bool taken = missions->SendEventToMissions(words[1]);
        dbLog("[MISSION] Event %s sent: taken %d\n", words[1], taken ? 1 : 0);
        Send("mission_event");
    } else if (Is(command, "getmissioneffect")) {
        // "getmissioneffect <action>": the last effect the named start-effect action started, and whether
        // the particle manager still runs it ("alive" or "gone"; "none" before it started one).
        cScene* scene = GameScene();
        cMissionObjectManager* objects = scene != nullptr ? scene->GetMissionObjectManager() : nullptr;
        cAssetFactoryObject* object =
            objects != nullptr && count >= 2 ? objects->FindByHash(HashName(words[1]), nullptr) : nullptr;
        if (object == nullptr || object->GetType() != cMissionStartEffect::TYPE) {
            SendError(count < 2 ? "getmissioneffect <action>" : "no such effect action");
            return;
        }
        const int32_t handle = static_cast<const cMissionStartEffect*>(object)->mLastHandle;
        cAIManager* ai = scene->GetAIManager();
        cEffectSpawner* effects = ai != nullptr ? ai->GetEffectSpawner() : nullptr;
        const bool alive = handle != -1 && effects != nullptr && effects->GetParticleManager().IsAlive(handle);
        char number[16];
        std::snprintf(number, sizeof(number), "%d", handle);
        const char* values[] = {number, handle == -1 ? "none" : alive ? "alive" : "gone"};
        SendNamed("missioneffect", values, 2);
    } else if (Is(command, "getradio")) {
        // "getradio": the calls rung so far, the level of the last, and the call at its front.
        cScene* scene = GameScene();
        cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
        const cMissionManager* missions = ai != nullptr ? ai->GetMissionManager() : nullptr;
        if (missions == nullptr) {
            SendError("no level");
            return;
        }
        const int32_t level = missions->mLastRingLevel;
        const cMissionAction* call =
            missions->GetRadioCallCount(level) > 0 ? missions->GetRadioCall(level, 0).mCall : nullptr;
        char numbers[2][16];
        std::snprintf(numbers[0], sizeof(numbers[0]), "%d", missions->mRingCount);
        std::snprintf(numbers[1], sizeof(numbers[1]), "%d", level);
        const char* values[] = {numbers[0], numbers[1], call != nullptr && call->GetName() ? call->GetName() : "NULL"};
        SendNamed("radio", values, 3);
        dbLog("[RADIO] rung %s, last level %s, front %s\n", numbers[0], numbers[1], values[2]);
    } else if (Is(command, "talknpc")) {
        // The local player talks to the named character, through the path the talk press takes.
        cScene* scene = GameScene();
        cActorManager* actors = scene != nullptr ? scene->GetActorManager() : nullptr;
        cGameActor* npc = actors != nullptr && count >= 2 ? actors->FindNPCByName(words[1], false) : nullptr;
        cGameActor* player = scene != nullptr ? scene->GetPlayer(scene->GetLocalUserPlayer()) : nullptr;
        if (npc == nullptr || player == nullptr) {
            SendError(count < 2 ? "talknpc <name>" : "npc not found");
            return;
        }
        const bool sent = SendStartTalking(scene, player, npc);
        dbLog("[DIALOGUE] Talk to %s sent: %d\n", words[1], sent ? 1 : 0);
        Send("talk_npc");
    } else if (Is(command, "getmissions")) {
        const char* values[MAX_MISSION_REPORTS];
        for (int32_t i = 0; i < mMissionReportCount; ++i) values[i] = GetMissionReport(i);
        SendNamed("missions", values, mMissionReportCount);
    } else if (Is(command, "testcompleted")) {
        SendTestCompleted(count < 2 || !Is(words[1], "fail"));
    } else if (Is(command, "changeflow")) {
        if (count == 2) ChangeFlow(words[1]);
    } else if (Is(command, "wait-for-flow-changed")) {
        mState = STATE_WAITING_FOR_FLOW;
    } else if (Is(command, "heapinfo")) {
        HeapInfo();
    } else if (Is(command, "resolve") && count >= 2) {
        ResolveHostName(words[1]);
    } else if (Is(command, "audiopools")) {
        AudioPools();
    } else if (Is(command, "audiomixer")) {
        AudioMixer(words, count);
    } else if (Is(command, "audioobject")) {
        AudioObject(words, count);
    } else if (Is(command, "audioparam")) {
        AudioParam(words, count);
    } else if (Is(command, "playsound")) {
        PlaySound(words, count);
    } else if (Is(command, "memdump") && count >= 2) {
        int32_t heap = 0;
        if (count >= 3 && (!ParseInt(words[2], &heap) || heap < 0 || heap >= MAX_HEAPS)) {
            SendError("bad heap");
            return;
        }
        if (!IsBareFileName(words[1])) {
            SendError("bad file name");
            return;
        }
        if (mHooks.mWaitForDraws) mHooks.mWaitForDraws();
        MemDump(words[1], heap);
        Send("memdumpdone");
    }
}

void cCustomTestManager::SendTestCompleted(bool pass) {
    Send(pass ? "testcompleted:pass" : "testcompleted:fail");
    mState = STATE_CONNECTED;
}

void cCustomTestManager::ChangeFlow(const char* flowClass) {
    mState = STATE_WAITING_FOR_FLOW;
    gAssertNoBreak = 1;
    const int32_t flow = GetFlowNumber(flowClass);
    // The way into the game is the front end's own: its screen set leads to the flow.
    if (flow == cFlow::FLOW_FE_TO_GAME) {
        cFESystem::SetScreenSet(cFESystem::SCREEN_SET_FE_TO_GAME);
        return;
    }
    if (mHooks.mChangeFlow) mHooks.mChangeFlow(flow);
}

void cCustomTestManager::SendInviteInfo(const tCustomTestInvite& invite) {
    if (mState == STATE_NOT_CONNECTED) return;
    char peers[16], address[64], key[96], session[80], numbers[3][24], port[8], nonce[40], inviter[24];
    std::snprintf(peers, sizeof(peers), "%d", invite.mPeerCount);
    FormatByteList(invite.mAddress, 6, address, sizeof(address));
    FormatByteList(invite.mSessionKey, 20, key, sizeof(key));
    FormatByteList(invite.mSessionId, 16, session, sizeof(session));
    for (int32_t i = 0; i < 3; ++i)
        std::snprintf(numbers[i], sizeof(numbers[i]), "%llu", static_cast<unsigned long long>(invite.mNumbers[i]));
    std::snprintf(port, sizeof(port), "%d", invite.mPort);
    FormatByteList(invite.mNonce, 8, nonce, sizeof(nonce));
    std::snprintf(inviter, sizeof(inviter), "%llu", static_cast<unsigned long long>(invite.mInviter));
    const char* values[] = {"false",    peers,      address, key,   session, numbers[0],
                            numbers[1], numbers[2], port,    nonce, inviter};
    SendNamed("xinviteinfo", values, 11);
}

void cCustomTestManager::HeapInfo() { cMemSystem::PrintHeapStats(); }

// "resolve <name>": the name looked up on the network configuration's lookup thread, answered as
// "resolve:<dotted address>" (0.0.0.0 when it does not resolve). The interpreter waits here for the
// thread's pass, at most the resolver's own bound and one pass more.
void cCustomTestManager::ResolveHostName(const char* name) {
    cNetCfg* config = cOnline::Instance() != nullptr ? cOnline::Instance()->GetNetCfg() : nullptr;
    int32_t index = config != nullptr ? config->RequestLookup(name) : -1;
    if (index == -1) {
        SendError("resolve: no lookup can be made");
        return;
    }
    for (uint32_t waited = 0; !config->IsLookupDone(index) && waited < cWinsockNetCfg::RESOLVE_MILLISECONDS + 500;
         waited += 10)
        SleepMs(10, false);
    uint32_t address = 0;
    if (config->IsLookupDone(index)) config->TakeLookupResult(index, &address);
    char dotted[16];
    std::snprintf(dotted, sizeof(dotted), "%u.%u.%u.%u", address >> 24, (address >> 16) & 0xFF, (address >> 8) & 0xFF,
                  address & 0xFF);
    const char* values[] = {dotted};
    SendNamed("resolve", values, 1);
}

// The audio store's pools (name, in use/capacity/high-water mark) and its three load lists, after its
// dumps have gone to the log.
namespace {
// A word of "playsound": a bare name of at most 63 characters, without a path separator.
bool IsSoundWord(const char* word) {
    if (word == nullptr || word[0] == '\0' || std::strlen(word) > 63) return false;
    if (std::strcmp(word, ".") == 0 || std::strcmp(word, "..") == 0) return false;
    for (const char* c = word; *c != '\0'; ++c)
        if (*c == '/' || *c == '\\' || *c == ':' || static_cast<unsigned char>(*c) <= 32) return false;
    return true;
}

bool EndsWithBig(const char* word) {
    const size_t length = std::strlen(word);
    return length > 4 && strcasecmp(word + length - 4, ".big") == 0;
}
}  // namespace

void cCustomTestManager::PlaySound(const char* const* words, int32_t count) {
    char text[128];
    if (count == 3 && Is(words[1], "stop")) {
        int32_t id = -1;
        if (!ParseInt(words[2], &id) || id < 0) {
            SendError("playsound stop needs a request id");
            return;
        }
        cAudioManager::Instance().StopRequest(id);
        std::snprintf(text, sizeof(text), "playsound:stop %d", id);
        Send(text);
        return;
    }
    // A last word "loop" plays the sound looping until it is stopped.
    const bool looping = count == 4 && Is(words[3], "loop");
    if ((count != 3 && !looping) || !IsSoundWord(words[1]) || !IsSoundWord(words[2]) || !EndsWithBig(words[1])) {
        SendError("playsound needs <bank>.big <name> [loop], bare names of at most 63 characters");
        return;
    }
    const int32_t id = cAudioManager::Instance().StartSound(words[2], words[1], COORD3(0.0f, 0.0f, 0.0f),
                                                            COORD3(0.0f, 0.0f, 0.0f), "", looping);
    if (id < 0) {
        SendError("playsound could not start the sound");
        return;
    }
    std::snprintf(text, sizeof(text), "playsound:%d", id);
    Send(text);
}

void cCustomTestManager::AudioPools() {
    cAudioStore* store = cAudioStore::Instance();
    if (store == nullptr || !store->IsInitialised()) {
        SendError("no audio store");
        return;
    }
    store->DumpPools();
    store->DumpBankMemory();
    tAudioPoolFigures figures[cAudioStore::NUM_DUMPED_POOLS];
    const int32_t count = store->GetPoolFigures(figures, cAudioStore::NUM_DUMPED_POOLS);
    char reply[CUSTOM_TEST_MESSAGE_SIZE];
    int32_t at = std::snprintf(reply, sizeof(reply), "audiopools:");
    auto append = [&](const char* format, auto... values) {
        if (at < 0 || at >= static_cast<int32_t>(sizeof(reply))) return;
        const int written = std::snprintf(reply + at, sizeof(reply) - static_cast<size_t>(at), format, values...);
        if (written > 0) at += written;
    };
    for (int32_t i = 0; i < count; ++i)
        append(" %s=%d/%d/%d", figures[i].mName, figures[i].mUsed, figures[i].mCapacity, figures[i].mHighWaterMark);
    // The packet records of every stream of the manager, summed (the high-water mark is the largest).
    if (cAudioStreamManager* streams = cAudioStreamManager::GetInstance()) {
        int32_t used = 0, highWater = 0;
        for (int32_t i = 0; i < streams->GetStreamCount(); ++i) {
            const cAudioStreamEx* stream = streams->GetStream(i);
            used += stream->GetPacketsInUse();
            highWater = std::max(highWater, stream->GetPacketHighWaterMark());
        }
        append(" cAudioStreamEx::mSegPool=%d/%d/%d", used, streams->GetStreamCount() * cAudioStreamEx::NUM_PACKETS,
               highWater);
    }
    append(" loaded=%d loading=%d pending=%d", store->GetLoadList(AUDIO_LOAD_LIST_LOADED).GetCount(),
           store->GetLoadList(AUDIO_LOAD_LIST_LOADING).GetCount(), store->GetLoadList(AUDIO_LOAD_LIST_PENDING).GetCount());
    Send(reply);
}

// The mixer's layers switched on and off by name, and a channel's published volume, mute and solo with
// the states of the layers, read from the game thread.
void cCustomTestManager::AudioObject(const char* const* words, int32_t count) {
    if (count != 2) {
        SendError("usage: audioobject <path>");
        return;
    }
    // A path is one word of at most 127 printable characters.
    const size_t length = std::strlen(words[1]);
    bool printable = length > 0 && length <= 127;
    for (size_t i = 0; printable && i < length; ++i) printable = words[1][i] >= '!' && words[1][i] <= '~';
    if (!printable) {
        SendError("bad path");
        return;
    }
    tAudioObjectURL path;
    path.Parse(words[1], static_cast<int32_t>(length));
    cAudioSceneGraph* graph = cAudioSceneGraph::Instance();
    const bool rooted =
        path.mCount > 0 && (path.mHashes[0] == HashName("SceneGraph") || path.mHashes[0] == HashName("SGCache"));
    const cAudioObject* object = graph != nullptr && rooted ? graph->Resolve(path) : nullptr;
    char reply[CUSTOM_TEST_MESSAGE_SIZE];
    if (object == nullptr) {
        std::snprintf(reply, sizeof(reply), "audioobject:none");
    } else {
        std::snprintf(reply, sizeof(reply), "audioobject:%s,%u,%d", object->GetClassName(), object->GetNameHash(),
                      object->GetChildCount());
    }
    Send(reply);
}

void cCustomTestManager::AudioParam(const char* const* words, int32_t count) {
    char* end = nullptr;
    const float value = count == 3 ? std::strtof(words[2], &end) : 0.0f;
    if (count != 3 || end == words[2] || *end != '\0' || !std::isfinite(value)) {
        SendError("usage: audioparam <name> <value>");
        return;
    }
    // Only a parameter the global reader already answers is set: the command adds no names.
    const uint32_t nameHash = HashName(words[1]);
    cAudioGlobalParams* reader = cAudioGlobalParams::Instance();
    float current = 0.0f;
    char reply[CUSTOM_TEST_MESSAGE_SIZE];
    if (reader == nullptr || reader->GetStore() == nullptr || reader->Lookup(nameHash, &current) != 0) {
        std::snprintf(reply, sizeof(reply), "audioparam:unknown");
    } else {
        reader->GetStore()->Set(nameHash, value);
        reader->Lookup(nameHash, &current);
        std::snprintf(reply, sizeof(reply), "audioparam:%.64s,%g", words[1], static_cast<double>(current));
    }
    Send(reply);
}

void cCustomTestManager::AudioMixer(const char* const* words, int32_t count) {
    cAudioMixer* mixer = cAudioMixer::Instance();
    if (mixer == nullptr || !mixer->IsLoaded()) {
        SendError("no audio mixer");
        return;
    }
    // A name is one word of at most 63 printable characters.
    auto isName = [](const char* word) {
        const size_t length = std::strlen(word);
        if (length == 0 || length > 63) return false;
        for (size_t i = 0; i < length; ++i)
            if (word[i] < '!' || word[i] > '~') return false;
        return true;
    };
    char reply[CUSTOM_TEST_MESSAGE_SIZE];
    if (count == 4 && Is(words[1], "key") && (Is(words[3], "on") || Is(words[3], "off"))) {
        if (!isName(words[2])) {
            SendError("bad layer name");
            return;
        }
        if (Is(words[3], "on")) {
            mixer->PostKeyOnMix(words[2]);
        } else {
            mixer->PostKeyOffMix(words[2]);
        }
        std::snprintf(reply, sizeof(reply), "audiomixer:key,%s,%s", words[2], words[3]);
        Send(reply);
        return;
    }
    if (count != 3 || !Is(words[1], "channel")) {
        SendError("usage: audiomixer key <layer> on|off, audiomixer channel <name>");
        return;
    }
    const int32_t index = isName(words[2]) ? mixer->FindChannelQuiet(words[2]) : -1;
    const cAudioMixerChannel* channel = mixer->GetChannel(index);
    if (channel == nullptr) {
        SendError("unknown channel");
        return;
    }
    int32_t at = std::snprintf(reply, sizeof(reply), "audiomixer:%d,%.2f,%d,%d", index,
                               static_cast<double>(channel->GetParamValue(HashName("Volume"))), channel->mMute ? 1 : 0,
                               channel->mSolo ? 1 : 0);
    for (const cAudioObject* child = mixer->GetFirstChild(); child != nullptr; child = child->GetNextSibling()) {
        if (!child->IsA(cAudioMixerLayer::CLASS_HASH) || at < 0 || at >= static_cast<int32_t>(sizeof(reply))) continue;
        const cAudioMixerLayer* layer = static_cast<const cAudioMixerLayer*>(child);
        const int written = std::snprintf(reply + at, sizeof(reply) - static_cast<size_t>(at), ",%s=%s",
                                          layer->GetName(), cAudioMixerLayer::StateName(layer->GetState()));
        if (written > 0) at += written;
    }
    Send(reply);
}

void cCustomTestManager::MemDump(const char* file, int32_t heap) {
    if (!IsBareFileName(file) || heap < 0 || heap >= MAX_HEAPS) return;
    shell::CreateFolder(CUSTOM_TEST_DUMP_FOLDER);
    char path[128];
    std::snprintf(path, sizeof(path), "%s/%s", CUSTOM_TEST_DUMP_FOLDER, file);
    cMemSystem::WriteMem(heap, path);
}

void cCustomTestManager::OnFlowChanged() {
    if (mState == STATE_WAITING_FOR_FLOW) {
        Send("flowchanged");
        mState = STATE_CONNECTED;
        return;
    }
    // Without a harness every set change comes here: only a connected one hears of the surprise.
    if (mState != STATE_NOT_CONNECTED) dbLog("Unexpected State: %d\n", mState);
}

void cCustomTestManager::OnRestarted() {
    if (mState == STATE_NOT_CONNECTED) return;
    mRestartPending = 0;
    Send("restarted");
}

void cCustomTestManager::OnReachedMainMenu(bool gameStateIdle) {
    if (mState == STATE_NOT_CONNECTED || !gameStateIdle) return;
    Send("reached_mainmenu");
}

void cCustomTestManager::OnMinigameStarted(int32_t number) {
    if (mState == STATE_NOT_CONNECTED) return;
    char text[64];
    std::snprintf(text, sizeof(text), "minigame_started:%d", number);
    Send(text);
}
void cCustomTestManager::OnMinigameFinished() {
    if (mState != STATE_NOT_CONNECTED) Send("minigame_finished");
}

void cCustomTestManager::AddMissionReport(const char* text) {
    SafeStrCopy(mMissionReports[mMissionReportNext], text, MISSION_REPORT_LENGTH);
    mMissionReportNext = (mMissionReportNext + 1) % MAX_MISSION_REPORTS;
    if (mMissionReportCount < MAX_MISSION_REPORTS) ++mMissionReportCount;
    if (mState != STATE_NOT_CONNECTED) Send(text);
}

void cCustomTestManager::OnScreenReached(const char* name) {
    std::snprintf(mScreenReached, sizeof(mScreenReached), "screen_reached:%s", name != nullptr ? name : "");
}

void cCustomTestManager::OnMissionStarted(const char* name) {
    char text[MISSION_REPORT_LENGTH];
    std::snprintf(text, sizeof(text), "mission_started:%s", name != nullptr ? name : "");
    AddMissionReport(text);
}

void cCustomTestManager::OnMissionStopped(const char* name, bool succeeded) {
    char text[MISSION_REPORT_LENGTH];
    std::snprintf(text, sizeof(text), "mission_stopped:%s:%d", name != nullptr ? name : "", succeeded ? 1 : 0);
    AddMissionReport(text);
}

const char* cCustomTestManager::GetMissionReport(int32_t i) const {
    if (i < 0 || i >= mMissionReportCount) return "";
    const int32_t oldest = mMissionReportCount < MAX_MISSION_REPORTS ? 0 : mMissionReportNext;
    return mMissionReports[(oldest + i) % MAX_MISSION_REPORTS];
}

void cCustomTestManager::OnDialogCreated(uint32_t nameHash) {
    if (mState == STATE_NOT_CONNECTED) return;
    // The dialog keys give the hash back as its name; a dialog of no key is not reported.
    const char* name = FindFENameText(fedialogkeys::KEYS, nameHash);
    if (name == nullptr) return;
    char text[128];
    std::snprintf(text, sizeof(text), "dialog_created_%s", name);
    Send(text);
}

void cCustomTestManager::OnSaveLoadDone(const char* name) {
    if (mState == STATE_NOT_CONNECTED || name == nullptr) return;
    if (const cGameOptions* options = cGameOptions::Instance()) {
        const int32_t slot = options->mSlotHeaders.mCurrentIndex;
        if (slot >= 0 && slot < tSaveSlotSummary::NUM_ENTRIES) {
            const tSaveSlotSummaryEntry& header = options->mSlotHeaders.mEntries[slot];
            dbLog("[SAVE] Slot %d header: filled %d, title %d, plain %d, from mission %d, detail %d, day %d %02d:%02d, "
                  "level %d\n",
                  slot, header.mFilled, header.mTitle, header.mPlainTitle, header.mTitleFromMission,
                  header.mMissionDetail, header.mDay, header.mHour, header.mMinute, header.mLevel);
        }
    }
    char reply[64];
    std::snprintf(reply, sizeof(reply), "saveload:%s", name);
    Send(reply);
}

void cCustomTestManager::OnOnlineEvent(int32_t kind, int32_t value, int32_t action) {
    if (mState == STATE_NOT_CONNECTED) return;
    if (const char* name = GetOnlineEventName(kind, value, action)) Send(name);
}

void cCustomTestManager::StartLoadTiming() { mLoadStart = GetSecondsSinceStart(); }

void cCustomTestManager::EndLoadTiming(const char* flowName) {
    for (int32_t flow = 0; flow < 3; ++flow) {
        if (!flowName || !Is(flowName, LOAD_FLOWS[flow])) continue;
        char value[32];
        mLoadRecords[flow][0].Set(flowName);
        std::snprintf(value, sizeof(value), "%f", GetSecondsSinceStart() - mLoadStart);
        mLoadRecords[flow][1].Set(value);
        // The byte counters of the file systems and the decompression statistics are not kept yet.
        for (int32_t field = 2; field < CUSTOM_TEST_LOAD_FIELDS; ++field)
            mLoadRecords[flow][field].Set(field == 5 ? "0.000000" : "0");
        return;
    }
}

void cCustomTestManager::ReportLoadStats() {
    if (!IsTelemetryEnabled()) return;
    cStringName names[CUSTOM_TEST_LOAD_FIELDS];
    for (int32_t field = 0; field < CUSTOM_TEST_LOAD_FIELDS; ++field) names[field].Set(LOAD_FIELD_NAMES[field]);
    for (int32_t flow = 0; flow < 3; ++flow)
        cTelemetry::ReportFields("gravemarch/loadstats.php", CUSTOM_TEST_LOAD_FIELDS, names, mLoadRecords[flow], true,
                                 true);
}
