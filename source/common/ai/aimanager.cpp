// The AI manager: its members and their orders, the delivery of every notification raised on it, the
// deferred contact queue, the saves and the shared services other subsystems call through it.
#include "source/common/ai/aimanager.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "library/renderlib/common/renderobject.h"
#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/dlcmanager.h"
#include "library/systemlib/common/filesystem.h"
#include "library/systemlib/common/memory.h"
#include "library/systemlib/common/memorynanny.h"
#include "library/systemlib/common/thread.h"
#include "library/systemlib/common/timer.h"
#include "source/common/ai/airecordtables/airecordtables.h"
#include "source/common/ai/aistreams.h"
#include "source/common/ai/animatedsetpiece/animatedsetpiece.h"
#include "source/common/ai/arenakillcounter/arenakillcounter.h"
#include "source/common/ai/attachmentmanager/attachmentmanager.h"
#include "source/common/ai/avmanager/avmanager.h"
#include "source/common/ai/battlemanager/battlemanager.h"
#include "source/common/ai/broadcasthandlers.h"
#include "source/common/ai/casinostate/casinostate.h"
#include "source/common/ai/clothingmanager/clothingmanager.h"
#include "source/common/ai/combatmanager/combatmanager.h"
#include "source/common/ai/combogaragemanager/combogaragemanager.h"
#include "source/common/ai/contentgate/contentgate.h"
#include "source/common/ai/dialoguemanager/dialoguemanager.h"
#include "source/common/ai/economyai/economyai.h"
#include "source/common/ai/effectspawner/effectspawner.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/foodanddrinkmanager/foodanddrinkmanager.h"
#include "source/common/ai/handlersupport.h"
#include "source/common/ai/inventorymanager/inventorymanager.h"
#include "source/common/ai/minigamemanager/minigamemanager.h"
#include "source/common/ai/missionmanager/missionmanager.h"
#include "source/common/ai/achievementmanager/achievementmanager.h"
#include "source/common/storage/gamedata.h"
#include "source/common/ai/missiontimerdisplay/missiontimerdisplay.h"
#include "source/common/ai/moralemanager/moralemanager.h"
#include "source/common/ai/npcai/npcai.h"
#include "source/common/ai/npcmanager/npcmanager.h"
#include "source/common/ai/npcpartymanager/npcpartymanager.h"
#include "source/common/ai/onlineai/onlineai.h"
#include "source/common/ai/onlinefeatsmanager/onlinefeatsmanager.h"
#include "source/common/ai/pathscheduler/pathscheduler.h"
#include "source/common/ai/physics/physicsobjectfactory.h"
#include "source/common/ai/playerai/playerai.h"
#include "source/common/ai/playerconditionmanager/playerconditionmanager.h"
#include "source/common/ai/playerhealthmanager/playerhealthmanager.h"
#include "source/common/ai/pokergamemanager/pokergamemanager.h"
#include "source/common/ai/prestigepointsmanager/prestigepointsmanager.h"
#include "source/common/ai/proptracker/proptracker.h"
#include "source/common/ai/safehousemanager/safehousemanager.h"
#include "source/common/ai/thememanager/thememanager.h"
#include "source/common/ai/timemanager/timemanager.h"
#include "source/common/ai/tutorialmanager/tutorialmanager.h"
#include "source/common/ai/weaponmanager/weaponmanager.h"
#include "source/common/ai/zombieeventsmanager/zombieeventsmanager.h"
#include "source/common/ai/zombieinfo.h"
#include "source/common/assets/assetmanager.h"
#include "source/common/assets/level.h"
#include "source/common/assets/assetmanagers/zombiemanager/zombiemanager.h"
#include "source/common/assets/assetmanagers.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/assets/gameactors/humanactor.h"
#include "source/common/assets/itemmanager.h"
#include "source/common/core/calltrace.h"
#include "source/common/core/config.h"
#include "source/common/core/customtestmanager.h"
#include "source/common/core/game.h"
#include "source/common/core/profilecounter.h"
#include "source/common/core/scene.h"
#include "source/common/core/telemetrymanager.h"
#include "source/common/online/onlinesession.h"
#include "source/common/storage/guardedstream.h"

// Builds one scene's AI members in a fixed order, links most of them into a listener list, and
// passes on each notification either by walking that list or by following one of the order tables.
// The tables refer to members by identifier and are resolved against the member array, so one
// object can take different places for updates, rendering, saves, resets and destruction. Contacts
// are queued under a lock and handed to the listeners later from the frame steps. Saves run
// through the same member array, either whole, in sections, or staged and checked before they are
// applied. The remaining services look up a member and have to cope with its absence.
int32_t gMissionActionExecutionLevel = 0;
// When nonzero, IsWaitingForSubsystems prints which subsystem it is held up by.
uint8_t gLoadLog = 0;

// ---- Members and their orders ----

#define AI_MEMBER_NAME(id, name) name,
// The names come from the same AI_MEMBERS list that is expanded here with a name-picking macro, so
// each name sits at its member's own index and a member added to that list gets its name without
// an edit here.
static const char* const AI_MEMBER_NAMES[AI_MEMBER_COUNT] = {AI_MEMBERS(AI_MEMBER_NAME)};
#undef AI_MEMBER_NAME

// An identifier outside the table gives an empty string, not null, so the result can go straight
// to a "%s" print such as the one in FailToCreate.
const char* GetAIMemberName(eAIMember member) {
    return member >= 0 && member < AI_MEMBER_COUNT ? AI_MEMBER_NAMES[member] : "";
}

namespace {

// Shortens the tables below and is undefined after them. M(LEVEL), for example, becomes
// AI_MEMBER_LEVEL, so a misspelt entry fails to compile.
#define M(id) AI_MEMBER_##id

// clang-format off

constexpr eAIMember LISTENER_ORDER[] = {
    M(ENVIRONMENT_MANAGER), M(ARENA_KILL_COUNTER), M(PLAYER_AI), M(NPC_AI), M(NPC_LOGIC), M(AV_MANAGER),
    M(EFFECT_SPAWNER), M(PLACEHOLDER_A), M(ATTACHMENT_MANAGER), M(CLOTHING_MANAGER), M(INVENTORY_MANAGER),
    M(NPC_PARTY_MANAGER), M(MISSION_MANAGER), M(SAFE_HOUSE_MANAGER), M(PLAYER_HEALTH_MANAGER), M(PLACEHOLDER_B),
    M(RECORD_TABLES), M(NPC_MANAGER), M(COMBAT_MANAGER), M(WEAPON_MANAGER), M(LEVEL), M(TIME_MANAGER),
    M(PRESTIGE_POINTS_MANAGER), M(MINIGAME_MANAGER), M(BATTLE_MANAGER), M(BROADCAST_MANAGER), M(DIALOGUE_MANAGER),
    M(PROP_TRACKER), M(FOOD_AND_DRINK_MANAGER), M(POKER_GAME_MANAGER), M(ECONOMY_AI), M(PLAYER_CONDITION_MANAGER),
    M(PATH_SCHEDULER), M(ONLINE_AI), M(ZOMBIE_EVENTS_MANAGER), M(TUTORIAL_MANAGER), M(MISSION_TIMER_DISPLAY),
    M(COMBO_GARAGE_MANAGER), M(MORALE_MANAGER), M(TELEMETRY_MANAGER), M(BULK_ACTOR_AI_MANAGER),
    M(ONLINE_FEATS_MANAGER), M(ASSET_LISTENER), M(THEME_MANAGER)};

// The listener order with the members that are not listeners made where they belong.
constexpr eAIMember CREATION_ORDER[] = {
    M(ENVIRONMENT_MANAGER), M(ARENA_KILL_COUNTER), M(PLAYER_AI), M(NPC_AI), M(NPC_LOGIC), M(AV_MANAGER),
    M(EFFECT_SPAWNER), M(PLACEHOLDER_A), M(ATTACHMENT_MANAGER), M(CLOTHING_MANAGER), M(INVENTORY_MANAGER),
    M(NPC_PARTY_MANAGER), M(MISSION_MANAGER), M(SAFE_HOUSE_MANAGER), M(PLAYER_HEALTH_MANAGER), M(PLACEHOLDER_B),
    M(RECORD_TABLES), M(NPC_MANAGER), M(COMBAT_MANAGER), M(WEAPON_MANAGER), M(LEVEL), M(TIME_MANAGER),
    M(PRESTIGE_POINTS_MANAGER), M(MINIGAME_MANAGER), M(BATTLE_MANAGER), M(ANIMATED_SET_PIECE), M(BROADCAST_MANAGER),
    M(DIALOGUE_MANAGER), M(PROP_TRACKER), M(FOOD_AND_DRINK_MANAGER), M(POKER_GAME_MANAGER), M(CASINO_STATE),
    M(ECONOMY_AI), M(PLAYER_CONDITION_MANAGER), M(PATH_SCHEDULER), M(ONLINE_AI), M(ZOMBIE_EVENTS_MANAGER),
    M(TUTORIAL_MANAGER), M(MISSION_TIMER_DISPLAY), M(COMBO_GARAGE_MANAGER), M(MORALE_MANAGER), M(TELEMETRY_MANAGER),
    M(BULK_ACTOR_AI_MANAGER), M(ONLINE_FEATS_MANAGER), M(ASSET_LISTENER), M(CONTENT_GATE), M(THEME_MANAGER)};

// These two are updated before Update chooses between the exclusive and the normal order. Neither
// of those orders lists them, so they run once per update in both cases.
constexpr eAIMember UPDATE_FIRST_ORDER[] = {
    M(COMBAT_MANAGER), M(WEAPON_MANAGER)};
// Replaces the normal update order while the scene plays an exclusive cinematic. Members missing
// here, such as the player AI and the mission manager, get no Update call from the AI manager
// during that time.
constexpr eAIMember UPDATE_EXCLUSIVE_ORDER[] = {
    M(EFFECT_SPAWNER), M(LEVEL), M(ENVIRONMENT_MANAGER), M(MINIGAME_MANAGER)};
// The effect spawner and the path scheduler have scene hooks of their own.
constexpr eAIMember UPDATE_ORDER[] = {
    M(LEVEL), M(MISSION_MANAGER), M(ANIMATED_SET_PIECE), M(PLAYER_AI), M(NPC_AI), M(ENVIRONMENT_MANAGER),
    M(AV_MANAGER), M(PLACEHOLDER_A), M(ATTACHMENT_MANAGER), M(CLOTHING_MANAGER), M(INVENTORY_MANAGER),
    M(NPC_PARTY_MANAGER), M(SAFE_HOUSE_MANAGER), M(PLAYER_HEALTH_MANAGER), M(PLACEHOLDER_B), M(RECORD_TABLES),
    M(TIME_MANAGER), M(NPC_MANAGER), M(PRESTIGE_POINTS_MANAGER), M(MINIGAME_MANAGER), M(BATTLE_MANAGER),
    M(BROADCAST_MANAGER), M(DIALOGUE_MANAGER), M(PROP_TRACKER), M(FOOD_AND_DRINK_MANAGER), M(POKER_GAME_MANAGER),
    M(CASINO_STATE), M(ECONOMY_AI), M(ONLINE_AI), M(ZOMBIE_EVENTS_MANAGER), M(PLAYER_CONDITION_MANAGER),
    M(TUTORIAL_MANAGER), M(MISSION_TIMER_DISPLAY), M(COMBO_GARAGE_MANAGER), M(MORALE_MANAGER), M(TELEMETRY_MANAGER),
    M(BULK_ACTOR_AI_MANAGER), M(ONLINE_FEATS_MANAGER), M(THEME_MANAGER)};

// The AV manager, the effect spawner and the environment manager are rendered by the scene first.
constexpr eAIMember RENDER_ORDER[] = {
    M(COMBAT_MANAGER), M(WEAPON_MANAGER), M(PLAYER_AI), M(NPC_AI), M(PLACEHOLDER_A), M(ATTACHMENT_MANAGER),
    M(CLOTHING_MANAGER), M(INVENTORY_MANAGER), M(NPC_PARTY_MANAGER), M(SAFE_HOUSE_MANAGER), M(PLAYER_HEALTH_MANAGER),
    M(PLACEHOLDER_B), M(RECORD_TABLES), M(TIME_MANAGER), M(NPC_MANAGER), M(LEVEL), M(MISSION_MANAGER),
    M(ONLINE_FEATS_MANAGER), M(PRESTIGE_POINTS_MANAGER), M(MINIGAME_MANAGER), M(BATTLE_MANAGER),
    M(BROADCAST_MANAGER), M(DIALOGUE_MANAGER), M(PROP_TRACKER), M(POKER_GAME_MANAGER), M(CASINO_STATE),
    M(ECONOMY_AI), M(ONLINE_AI), M(ZOMBIE_EVENTS_MANAGER), M(THEME_MANAGER), M(ASSET_LISTENER)};

// The stream position runs on from one member to the next and Serialise writes no member mark
// between them, so this order is the layout of the data. Moving, adding or removing an entry
// shifts the place of each later member and breaks reading of data written with the former order.
constexpr eAIMember SERIALISE_ORDER[] = {
    M(ENVIRONMENT_MANAGER), M(ARENA_KILL_COUNTER), M(TUTORIAL_MANAGER), M(PLAYER_AI), M(NPC_AI), M(AV_MANAGER),
    M(EFFECT_SPAWNER), M(PLACEHOLDER_A), M(ATTACHMENT_MANAGER), M(CLOTHING_MANAGER), M(INVENTORY_MANAGER),
    M(NPC_PARTY_MANAGER), M(SAFE_HOUSE_MANAGER), M(PLAYER_HEALTH_MANAGER), M(PLACEHOLDER_B), M(RECORD_TABLES),
    M(TIME_MANAGER), M(NPC_MANAGER), M(COMBAT_MANAGER), M(WEAPON_MANAGER), M(LEVEL), M(MISSION_MANAGER),
    M(PRESTIGE_POINTS_MANAGER), M(BATTLE_MANAGER), M(BROADCAST_MANAGER), M(DIALOGUE_MANAGER), M(PROP_TRACKER),
    M(FOOD_AND_DRINK_MANAGER), M(POKER_GAME_MANAGER), M(CASINO_STATE), M(ECONOMY_AI), M(PLAYER_CONDITION_MANAGER),
    M(PATH_SCHEDULER), M(ONLINE_AI), M(ZOMBIE_EVENTS_MANAGER), M(MORALE_MANAGER), M(COMBO_GARAGE_MANAGER),
    M(THEME_MANAGER)};

// The snapshot leaves out the effect spawner, the NPC party and the missions, and takes the minigames.
constexpr eAIMember SNAPSHOT_ORDER[] = {
    M(ENVIRONMENT_MANAGER), M(ARENA_KILL_COUNTER), M(TUTORIAL_MANAGER), M(PLAYER_AI), M(NPC_AI), M(AV_MANAGER),
    M(PLACEHOLDER_A), M(ATTACHMENT_MANAGER), M(CLOTHING_MANAGER), M(INVENTORY_MANAGER), M(SAFE_HOUSE_MANAGER),
    M(PLAYER_HEALTH_MANAGER), M(PLACEHOLDER_B), M(RECORD_TABLES), M(TIME_MANAGER), M(NPC_MANAGER), M(COMBAT_MANAGER),
    M(WEAPON_MANAGER), M(LEVEL), M(PRESTIGE_POINTS_MANAGER), M(MINIGAME_MANAGER), M(BATTLE_MANAGER),
    M(BROADCAST_MANAGER), M(DIALOGUE_MANAGER), M(PROP_TRACKER), M(FOOD_AND_DRINK_MANAGER), M(POKER_GAME_MANAGER),
    M(CASINO_STATE), M(ECONOMY_AI), M(PLAYER_CONDITION_MANAGER), M(PATH_SCHEDULER), M(ONLINE_AI),
    M(ZOMBIE_EVENTS_MANAGER), M(MORALE_MANAGER), M(COMBO_GARAGE_MANAGER), M(THEME_MANAGER)};

// Used when a level transition finishes. The players, the NPCs, their attachments and the
// inventory are cleared ahead of the environment. Members left out, among them the battle manager
// and the tutorials, do not get OnLevelTransitionFinishing from the AI manager.
constexpr eAIMember RESET_ORDER[] = {
    M(PLAYER_AI), M(NPC_AI), M(ATTACHMENT_MANAGER), M(INVENTORY_MANAGER), M(ENVIRONMENT_MANAGER),
    M(ARENA_KILL_COUNTER), M(AV_MANAGER), M(EFFECT_SPAWNER), M(PLACEHOLDER_A), M(CLOTHING_MANAGER),
    M(NPC_PARTY_MANAGER), M(SAFE_HOUSE_MANAGER), M(PLAYER_HEALTH_MANAGER), M(PLACEHOLDER_B), M(RECORD_TABLES),
    M(TIME_MANAGER), M(NPC_MANAGER), M(COMBAT_MANAGER), M(WEAPON_MANAGER), M(LEVEL), M(MISSION_MANAGER),
    M(PRESTIGE_POINTS_MANAGER), M(MINIGAME_MANAGER), M(BROADCAST_MANAGER), M(DIALOGUE_MANAGER), M(PROP_TRACKER),
    M(FOOD_AND_DRINK_MANAGER), M(POKER_GAME_MANAGER), M(CASINO_STATE), M(ECONOMY_AI), M(PLAYER_CONDITION_MANAGER),
    M(PATH_SCHEDULER), M(ONLINE_AI), M(ZOMBIE_EVENTS_MANAGER), M(TELEMETRY_MANAGER), M(BULK_ACTOR_AI_MANAGER),
    M(THEME_MANAGER)};

// The last two go with the memory nanny switched off and then on again.
constexpr eAIMember RESTART_ORDER[] = {
    M(PLAYER_AI), M(NPC_AI), M(ATTACHMENT_MANAGER), M(INVENTORY_MANAGER), M(ENVIRONMENT_MANAGER), M(AV_MANAGER),
    M(EFFECT_SPAWNER), M(WEAPON_MANAGER), M(MISSION_MANAGER), M(MINIGAME_MANAGER)};

// The inventory stands before the player and NPC AI, so its restart handler has finished by the
// time theirs run. The casino state is no listener and hears the restart only because it is named
// here.
constexpr eAIMember NOTIFY_142_ORDER[] = {
    M(ENVIRONMENT_MANAGER), M(INVENTORY_MANAGER), M(ARENA_KILL_COUNTER), M(PLAYER_AI), M(NPC_AI), M(AV_MANAGER),
    M(EFFECT_SPAWNER), M(PLACEHOLDER_A), M(ATTACHMENT_MANAGER), M(CLOTHING_MANAGER), M(NPC_PARTY_MANAGER),
    M(SAFE_HOUSE_MANAGER), M(PLAYER_HEALTH_MANAGER), M(PLACEHOLDER_B), M(RECORD_TABLES), M(TIME_MANAGER),
    M(NPC_MANAGER), M(COMBAT_MANAGER), M(WEAPON_MANAGER), M(LEVEL), M(MISSION_MANAGER), M(PRESTIGE_POINTS_MANAGER),
    M(MINIGAME_MANAGER), M(BATTLE_MANAGER), M(BROADCAST_MANAGER), M(DIALOGUE_MANAGER), M(PROP_TRACKER),
    M(FOOD_AND_DRINK_MANAGER), M(POKER_GAME_MANAGER), M(CASINO_STATE), M(ECONOMY_AI), M(PLAYER_CONDITION_MANAGER),
    M(PATH_SCHEDULER), M(ONLINE_AI), M(ZOMBIE_EVENTS_MANAGER), M(THEME_MANAGER)};

// A short form of the restart order for NotifyCoreManagers142. It also starts with the inventory,
// ahead of the player and NPC AI, but the environment comes near the end here instead of first.
constexpr eAIMember CORE_142_ORDER[] = {
    M(INVENTORY_MANAGER), M(PLAYER_AI), M(NPC_AI), M(WEAPON_MANAGER), M(AV_MANAGER), M(ATTACHMENT_MANAGER),
    M(MINIGAME_MANAGER), M(ENVIRONMENT_MANAGER), M(EFFECT_SPAWNER)};

// The inventory is missing on purpose of order: it has a table of its own that is walked
// afterwards. The NPC logics are missing too, since OnPlayerTookObject calls them itself and only
// under a condition; listing them here would deliver the notice twice.
constexpr eAIMember TOOK_OBJECT_ORDER[] = {
    M(PLAYER_AI), M(NPC_AI), M(AV_MANAGER), M(EFFECT_SPAWNER), M(ENVIRONMENT_MANAGER), M(PLACEHOLDER_A),
    M(ATTACHMENT_MANAGER), M(CLOTHING_MANAGER), M(NPC_PARTY_MANAGER), M(SAFE_HOUSE_MANAGER),
    M(PLAYER_HEALTH_MANAGER), M(PLACEHOLDER_B), M(RECORD_TABLES), M(TIME_MANAGER), M(COMBAT_MANAGER),
    M(WEAPON_MANAGER), M(NPC_MANAGER), M(LEVEL), M(MISSION_MANAGER), M(PRESTIGE_POINTS_MANAGER), M(MINIGAME_MANAGER),
    M(BATTLE_MANAGER), M(BROADCAST_MANAGER), M(DIALOGUE_MANAGER), M(PROP_TRACKER), M(ZOMBIE_EVENTS_MANAGER),
    M(COMBO_GARAGE_MANAGER), M(TELEMETRY_MANAGER), M(THEME_MANAGER), M(PLAYER_CONDITION_MANAGER), M(ASSET_LISTENER),
    // The tutorials hear the pick-ups too.
    M(TUTORIAL_MANAGER)};
// Kept apart so that the NPC logics can be served between the main table and the inventory.
constexpr eAIMember TOOK_OBJECT_LAST_ORDER[] = {
    M(INVENTORY_MANAGER)};

// The NPC logics are an entry here, so ForEachInOrder hands each of them the release without the
// host test that a pick-up goes through. The inventory is again the last to hear.
constexpr eAIMember PROP_RELEASED_ORDER[] = {
    M(PLAYER_AI), M(NPC_AI), M(AV_MANAGER), M(EFFECT_SPAWNER), M(ATTACHMENT_MANAGER), M(ENVIRONMENT_MANAGER),
    M(PLACEHOLDER_A), M(CLOTHING_MANAGER), M(NPC_PARTY_MANAGER), M(SAFE_HOUSE_MANAGER), M(PLAYER_HEALTH_MANAGER),
    M(PLACEHOLDER_B), M(RECORD_TABLES), M(TIME_MANAGER), M(COMBAT_MANAGER), M(WEAPON_MANAGER), M(NPC_MANAGER),
    M(LEVEL), M(MISSION_MANAGER), M(PRESTIGE_POINTS_MANAGER), M(MINIGAME_MANAGER), M(BATTLE_MANAGER),
    M(BROADCAST_MANAGER), M(DIALOGUE_MANAGER), M(PROP_TRACKER), M(ZOMBIE_EVENTS_MANAGER), M(ONLINE_AI),
    M(THEME_MANAGER), M(NPC_LOGIC), M(INVENTORY_MANAGER)};

// Each member is unlinked from the list, and deleted unless another owns it (below).
constexpr eAIMember DESTRUCTION_ORDER[] = {
    M(PLAYER_AI), M(ASSET_LISTENER), M(NPC_LOGIC), M(NPC_AI), M(AV_MANAGER), M(ENVIRONMENT_MANAGER),
    M(PLACEHOLDER_A), M(ATTACHMENT_MANAGER), M(CLOTHING_MANAGER), M(INVENTORY_MANAGER), M(NPC_PARTY_MANAGER),
    M(SAFE_HOUSE_MANAGER), M(PLAYER_HEALTH_MANAGER), M(PLACEHOLDER_B), M(RECORD_TABLES), M(NPC_MANAGER),
    M(COMBAT_MANAGER), M(WEAPON_MANAGER), M(LEVEL), M(MISSION_MANAGER), M(TIME_MANAGER), M(PRESTIGE_POINTS_MANAGER),
    M(MINIGAME_MANAGER), M(BATTLE_MANAGER), M(ANIMATED_SET_PIECE), M(BROADCAST_MANAGER), M(DIALOGUE_MANAGER),
    M(PROP_TRACKER), M(ARENA_KILL_COUNTER), M(FOOD_AND_DRINK_MANAGER), M(POKER_GAME_MANAGER), M(CASINO_STATE),
    M(ECONOMY_AI), M(PLAYER_CONDITION_MANAGER), M(PATH_SCHEDULER), M(ONLINE_AI), M(ZOMBIE_EVENTS_MANAGER),
    M(TUTORIAL_MANAGER), M(MISSION_TIMER_DISPLAY), M(COMBO_GARAGE_MANAGER), M(MORALE_MANAGER), M(TELEMETRY_MANAGER),
    M(BULK_ACTOR_AI_MANAGER), M(ONLINE_FEATS_MANAGER), M(CONTENT_GATE), M(THEME_MANAGER), M(EFFECT_SPAWNER)};
// clang-format on

// The asset manager owns the clothing manager and its own listener; the NPC AI owns its logics.
constexpr bool IsOwnedElsewhere(eAIMember member) {
    // The destructor unlinks these three kinds but does not destroy them. The constructor also
    // accepts their absence, since their owner may not exist yet or another scene may hold them. A
    // member added here must really have another owner, or it leaks.
    return member == M(CLOTHING_MANAGER) || member == M(ASSET_LISTENER) || member == M(NPC_LOGIC);
}

#undef M

// The array is taken by reference, so its length is deduced and cannot drift from the table. The
// result points into the array, which therefore has to have static storage, as the tables above
// do.
template <size_t N>
constexpr tAIOrder Order(const eAIMember (&members)[N]) {
    return tAIOrder{members, static_cast<int32_t>(N)};
}

// Indexed by the value of eAIOrder, so the entries must stand in the order of that enumeration's
// constants.
constexpr tAIOrder ORDERS[] = {Order(LISTENER_ORDER),         Order(UPDATE_FIRST_ORDER),  Order(UPDATE_EXCLUSIVE_ORDER),
                               Order(UPDATE_ORDER),           Order(RENDER_ORDER),        Order(SERIALISE_ORDER),
                               Order(SNAPSHOT_ORDER),         Order(RESET_ORDER),         Order(RESTART_ORDER),
                               Order(NOTIFY_142_ORDER),       Order(CORE_142_ORDER),      Order(TOOK_OBJECT_ORDER),
                               Order(TOOK_OBJECT_LAST_ORDER), Order(PROP_RELEASED_ORDER), Order(DESTRUCTION_ORDER)};
// This catches a missing or surplus table but not two tables in swapped places; that has to be
// checked by eye when an order is added.
static_assert(std::size(ORDERS) == static_cast<size_t>(eAIOrder::COUNT), "one array for each order");

}  // namespace

// An order outside the enumeration yields a count of zero, which ForEachInOrder treats as nothing
// to call.
tAIOrder GetAIOrder(eAIOrder order) {
    const int32_t index = static_cast<int32_t>(order);
    return index >= 0 && index < static_cast<int32_t>(eAIOrder::COUNT) ? ORDERS[index] : tAIOrder{nullptr, 0};
}

// ---- The game's members ----

namespace {

// The telemetry's player position: the local player of the game scene.
bool LocalPlayerPosition(COORD3* position) {
    // The game, the scene and the player are looked up afresh on each call, because the telemetry
    // keeps only a function pointer and any of the three may be absent at that moment.
    cGame* game = cGame::Instance();
    cScene* scene = game ? game->GetGameScene() : nullptr;
    cPlayerActor* player = scene ? scene->GetPlayer(scene->GetLocalUserPlayer()) : nullptr;
    // On failure the caller's position is left untouched, so its content means something only when
    // the result is true.
    if (!player || !position) return false;
    *position = player->GetPosition();
    return true;
}

// Headwear, facewear, chest, legs, hands and feet of the local player's clothing slot; left empty
// without the clothing manager.
void LocalPlayerClothing(const char* names[6]) {
    const cClothingManager* clothing = cClothingManager::Instance();
    // An early return writes none of the six entries, so the caller must have set them to a usable
    // value beforehand.
    if (clothing == nullptr || names == nullptr) return;
    cGame* game = cGame::Instance();
    cScene* scene = game ? game->GetGameScene() : nullptr;
    const cPlayerActor* player = scene ? scene->GetPlayer(scene->GetLocalUserPlayer()) : nullptr;
    const int32_t slot = clothing->GetPlayerSlotOfActor(player);
    // Maps the telemetry's order to the clothing manager's part numbers. Part 1 is not reported,
    // and legs and hands are crossed: legs are entry 3 but part 5, hands are entry 4 and part 4.
    // Reordering this array would put garments under the wrong heading.
    constexpr int32_t PARTS[6] = {0, 2, 3, 5, 4, 6};
    for (int32_t i = 0; i < 6; ++i) names[i] = clothing->GetPartName(slot, PARTS[i])->GetText();
}

// A prop's item name, else its own name.
const char* PropItemName(const cProp* prop) {
    if (prop == nullptr) return nullptr;
    // The cast is valid only after IsDynamic has said yes, because the item definition exists on
    // dynamic props alone.
    const cDynamicProp* dynamic = prop->IsDynamic() ? static_cast<const cDynamicProp*>(prop) : nullptr;
    if (dynamic != nullptr && dynamic->mItemDef != nullptr) return dynamic->mItemDef->GetName();
    // Reached for props that are not dynamic and for dynamic ones without an item definition. The
    // text belongs to the prop or its definition, so the pointer must not be kept beyond their
    // lifetime.
    return prop->mName.GetText();
}

// The prop must not be null, since its record is read without a test. The actor may be null and
// then counts as not local.
void DescribePickup(const cGameActor* actor, const cProp* prop, tTelemetryPickup* out) {
    cGame* game = cGame::Instance();
    cScene* scene = game ? game->GetGameScene() : nullptr;
    const cPlayerActor* local = scene ? scene->GetPlayer(scene->GetLocalUserPlayer()) : nullptr;
    // The null test matters when there is no local player: two null pointers would compare equal
    // and mark a pick-up without an actor as the local player's.
    out->mLocalPlayer = actor != nullptr && actor == local;
    // A prop without an embedded record leaves the position as the caller initialised it.
    if (const tPropTransform* transform = prop->GetEmbeddedRecord()) out->mPosition = transform->mPosition;
    out->mItemName = PropItemName(prop);
}

// Killer, weapon and victim may each be null. The weapon name comes from the prop that did the
// damage, while the held item is what the killer has in hand at the time of the call, so the two
// can differ, as after a throw.
void DescribeKill(const cGameActor* killer, const cZombieInfo* killerZombie, const cProp* weapon,
                  const cZombieInfo* victim, tTelemetryKill* out) {
    out->mWeaponName = PropItemName(weapon);
    if (killer != nullptr) out->mHeldItemName = PropItemName(killer->GetStatusInfo().GetHeldProp());
    out->mZombieKiller = killerZombie != nullptr;
    if (victim != nullptr) {
        // The flag tells a victim at the origin apart from a kill for which no victim position is
        // known.
        out->mHasVictimPosition = true;
        out->mVictimPosition = victim->GetPosition();
    }
}

// Makes the real game classes. It keeps no state of its own, so a single instance can serve the
// managers of several scenes. Answering true to MakesGameClasses is what permits the AI manager to
// cast its members to their concrete types and to treat a missing member as fatal.
class cGameAIMemberFactory : public cAIMemberFactory {
public:
    // The index matters only for the NPC logics, which are asked for several times under one
    // identifier. The last argument is the array of members made so far, so a member can be built
    // from an earlier one.
    cAIInterface* Create(eAIMember member, int32_t index, cScene* scene, cAIInterface* const* made) override;
    void Destroy(eAIMember, cAIInterface* object) override { delete object; }
    bool MakesGameClasses() const override { return true; }
};

// Serves the members whose constructor takes only the scene. The result can be null when memory
// runs out, which the AI manager's constructor turns into an abort.
template <typename T>
cAIInterface* Make(cScene* scene) {
    return new (MAP_AI, 0, MEM_PERM) T(scene);
}

}  // namespace

// Built on first use and kept until the program ends, so the reference an AI manager stores stays
// valid for the manager's whole life.
cAIMemberFactory& GetGameAIMemberFactory() {
    static cGameAIMemberFactory factory;
    return factory;
}

cAIInterface* cGameAIMemberFactory::Create(eAIMember member, int32_t index, cScene* scene, cAIInterface* const* made) {
    switch (member) {
        case AI_MEMBER_PLAYER_AI: return Make<cPlayerAI>(scene);
        case AI_MEMBER_NPC_AI: return Make<cNPCAI>(scene);
        case AI_MEMBER_NPC_LOGIC: {
            // Depends on the NPC AI having been created and stored already, which the creation
            // order ensures. The listeners handed out remain the property of the NPC AI.
            const cNPCAI* npcAI = static_cast<const cNPCAI*>(made[AI_MEMBER_NPC_AI]);
            return npcAI ? npcAI->GetLogicListener(index) : nullptr;
        }
        case AI_MEMBER_AV_MANAGER: return Make<cAVManager>(scene);
        case AI_MEMBER_EFFECT_SPAWNER: return Make<cEffectSpawner>(scene);
        case AI_MEMBER_ENVIRONMENT_MANAGER: return Make<cEnvironmentManager>(scene);
        case AI_MEMBER_PLACEHOLDER_A:
        case AI_MEMBER_PLACEHOLDER_B: return Make<cPlaceholderManager>(scene);
        case AI_MEMBER_ATTACHMENT_MANAGER: return Make<cAttachmentManager>(scene);
        // Made by the asset manager; one scene's manager lists it at a time.
        case AI_MEMBER_CLOTHING_MANAGER: {
            cClothingManager* clothing = cClothingManager::Instance();
            // A clothing manager that already has a scene is refused, because its single list link
            // cannot be part of two managers' lists. The AI manager then runs without one until
            // AdoptClothingManager brings it in.
            if (clothing == nullptr || clothing->GetScene() != nullptr) return nullptr;
            clothing->SetScene(scene);
            return clothing;
        }
        // The item manager's combo card tracker, listed by one scene's manager at a time.
        case AI_MEMBER_ASSET_LISTENER: {
            cItemManager* items = cItemManager::Instance();
            cComboCardTracker* tracker = items != nullptr ? items->GetComboCardTracker() : nullptr;
            // The tracker is only tested for being free here; the AI manager's constructor claims
            // it with SetManager once it has stored it.
            return tracker != nullptr && tracker->GetManager() == nullptr ? tracker : nullptr;
        }
        case AI_MEMBER_INVENTORY_MANAGER: return Make<cInventoryManager>(scene);
        case AI_MEMBER_NPC_PARTY_MANAGER: return Make<cNPCPartyManager>(scene);
        case AI_MEMBER_SAFE_HOUSE_MANAGER: return Make<cSafeHouseManager>(scene);
        case AI_MEMBER_PLAYER_HEALTH_MANAGER: return Make<cPlayerHealthManager>(scene);
        case AI_MEMBER_RECORD_TABLES: return Make<cAIRecordTables>(scene);
        case AI_MEMBER_TIME_MANAGER: return Make<cTimeManager>(scene);
        case AI_MEMBER_NPC_MANAGER: return Make<cNPCManager>(scene);
        case AI_MEMBER_COMBAT_MANAGER: return Make<cCombatManager>(scene);
        case AI_MEMBER_WEAPON_MANAGER: return Make<cWeaponManager>(scene);
        case AI_MEMBER_LEVEL: return new (MAP_AI, 0, MEM_PERM, 16) cLevel(scene, cLevel::StartupSettings());
        case AI_MEMBER_MISSION_MANAGER: return Make<cMissionManager>(scene);
        case AI_MEMBER_PRESTIGE_POINTS_MANAGER: return Make<cPrestigePointsManager>(scene);
        case AI_MEMBER_MINIGAME_MANAGER: return Make<cMiniGameManager>(scene);
        case AI_MEMBER_BATTLE_MANAGER: return Make<cBattleManager>(scene);
        case AI_MEMBER_ANIMATED_SET_PIECE: return Make<cAnimatedSetPiece>(scene);
        case AI_MEMBER_BROADCAST_MANAGER: return Make<cBroadcastManager>(scene);
        // Held by the AI manager itself.
        case AI_MEMBER_BULK_ACTOR_AI_MANAGER: return nullptr;
        case AI_MEMBER_DIALOGUE_MANAGER: return Make<cDialogueManager>(scene);
        case AI_MEMBER_PROP_TRACKER: return Make<cPropTracker>(scene);
        case AI_MEMBER_ARENA_KILL_COUNTER: return Make<cArenaKillCounter>(scene);
        case AI_MEMBER_FOOD_AND_DRINK_MANAGER: return Make<cFoodAndDrinkManager>(scene);
        case AI_MEMBER_POKER_GAME_MANAGER: return Make<cPokerGameManager>(scene);
        case AI_MEMBER_CASINO_STATE: return Make<cCasinoState>(scene);
        case AI_MEMBER_ECONOMY_AI: return Make<cEconomyAI>(scene);
        case AI_MEMBER_PLAYER_CONDITION_MANAGER: return Make<cPlayerConditionManager>(scene);
        case AI_MEMBER_PATH_SCHEDULER: return Make<cPathRequestScheduler>(scene);
        case AI_MEMBER_ONLINE_AI: return Make<cOnlineAI>(scene);
        case AI_MEMBER_ZOMBIE_EVENTS_MANAGER: return Make<cZombieEventsManager>(scene);
        case AI_MEMBER_TUTORIAL_MANAGER: return Make<cTutorialManager>(scene);
        case AI_MEMBER_MISSION_TIMER_DISPLAY: return Make<cMissionTimerDisplay>(scene);
        case AI_MEMBER_COMBO_GARAGE_MANAGER: return Make<cComboGarageManager>(scene);
        case AI_MEMBER_MORALE_MANAGER: return Make<cMoraleManager>(scene);
        case AI_MEMBER_TELEMETRY_MANAGER: {
            // The telemetry gets functions instead of pointers to game objects, so it reads the
            // current player, clothes and level each time it needs them.
            tTelemetrySources sources;
            sources.mPlayerPosition = LocalPlayerPosition;
            sources.mClothing = LocalPlayerClothing;
            sources.mLevelName = GetLevelShortName;
            sources.mDescribePickup = DescribePickup;
            sources.mDescribeKill = DescribeKill;
            return new (MAP_AI, 0, MEM_PERM) cTelemetryManager(sources);
        }
        case AI_MEMBER_ONLINE_FEATS_MANAGER: return Make<cOnlineFeatsManager>(scene);
        case AI_MEMBER_CONTENT_GATE: return Make<cContentGate>(scene);
        case AI_MEMBER_THEME_MANAGER: return Make<cThemeManager>(scene);
        case AI_MEMBER_COUNT: break;
    }
    // Also the answer for an identifier that no case handles. With game classes the constructor
    // takes this null as a failure unless the member is owned elsewhere.
    return nullptr;
}

// ---- Construction and destruction ----

cAIManager::cAIManager(cScene* scene, cAIMemberFactory& factory)
    : mScene(scene), mFactory(factory), mGameClasses(factory.MakesGameClasses()), mBulkActorAIManager(scene) {
    // Members are stored as they are made, and a later one may look up an earlier one through the
    // array. This order also decides the listener list, since each listener is appended right
    // after its creation.
    for (eAIMember member : CREATION_ORDER) {
        if (member == AI_MEMBER_NPC_LOGIC) {
            for (int32_t i = 0; i < AI_NPC_LOGIC_LISTENERS; ++i) {
                // The logics go into an array of their own instead of mMembers, because one
                // identifier stands for AI_NPC_LOGIC_LISTENERS objects. They still join the list
                // one by one at this point.
                mLogicListeners[i] = mFactory.Create(member, i, scene, mMembers);
                if (!mLogicListeners[i] && mGameClasses) FailToCreate(GetAIMemberName(member));
                AppendListener(mLogicListeners[i]);
            }
            continue;
        }
        cAIInterface* made = mFactory.Create(member, 0, scene, mMembers);
        // This member is embedded in the AI manager, so the factory answers null for it. Its
        // address is used instead, and the destructor has to leave it out of the deletion for the
        // same reason.
        if (!made && member == AI_MEMBER_BULK_ACTOR_AI_MANAGER) made = &mBulkActorAIManager;
        // Factories that do not make game classes may leave members out. With game classes, a null
        // is accepted only for members that somebody else owns.
        if (!made && mGameClasses && !IsOwnedElsewhere(member)) FailToCreate(GetAIMemberName(member));
        // The cast is sound only for a factory of game classes. For another factory the pointer
        // stays null, and a broadcast manager is made after the loop.
        if (member == AI_MEMBER_BROADCAST_MANAGER && mGameClasses)
            mBroadcastManager = static_cast<cBroadcastManager*>(made);
        mMembers[member] = made;
        // Claims the tracker for this manager. From here until the destructor gives it back,
        // Create refuses it to the managers of other scenes.
        if (member == AI_MEMBER_ASSET_LISTENER && made && mGameClasses)
            static_cast<cComboCardTracker*>(made)->SetManager(this);
        // These three are kept as members but stay off the list. The first two are reached through
        // the order tables that name them; the content gate appears in none but creation and
        // destruction.
        if (member != AI_MEMBER_ANIMATED_SET_PIECE && member != AI_MEMBER_CASINO_STATE &&
            member != AI_MEMBER_CONTENT_GATE) {
            AppendListener(made);
        }
    }
    if (!mBroadcastManager) {
        // Other factories' members are observers; the events still need their manager.
        mOwnBroadcastManager = new (MAP_AI, 0, MEM_PERM) cBroadcastManager(scene);
        if (!mOwnBroadcastManager) FailToCreate("cBroadcastManager");
        mBroadcastManager = mOwnBroadcastManager;
        // The substitute is in neither the list nor the member array, so the Init call at the end
        // of the constructor would not reach it through them.
        mBroadcastManager->Init();
    }
    mOwningThread = GetCurrentThreadIndex();
    mContacts = new (MAP_AI, 0, MEM_PERM) tDeferredContact[CONTACT_QUEUE_CAPACITY];
    if (!mContacts) FailToCreate("the collision queue");
    // Registered after the queue exists, since a release may call ForgetContacts from now on. The
    // observer is identified by function and this pointer together, and the destructor removes it
    // with the same pair.
    cPhysicsObjectFactory::AddReleaseObserver(ForgetReleasedObject, this);
    // Starts the counter anywhere from 0 to 100, the range that RefreshProgressSnapshot keeps it
    // in.
    mProgressCounter = static_cast<int32_t>(Rand(1) % 101);
    mAIRandomizerSeed = GetRandState(0);
    mZombieRandomizerSeed = GetRandState(4);
    mRenderRandomizerSeed = GetRandState(1);
    // Refused without a word once six files are registered or registration has closed. Every
    // scene's manager comes here, so a name already registered is not taken a second time.
    tMetaDataLibraryEntry* registered = nullptr;
    cDLCManager* content = GetDLCManager();
    if (content && !content->FindMetadataEntry(GAMEPLAY_METADATA_FILE, &registered)) {
        content->RegisterMetadataFile(GAMEPLAY_METADATA_FILE, LoadGameplayMetadata, [] {});
    }
    // Needs the level and time members, so it can run only after the loop. It also steps the
    // progress counter once when the level's identifier is not a multiple of 101.
    RefreshProgressSnapshot();
    Init();
}

// Takes in a clothing manager that was not available during construction. It then stands at the
// end of the listener list instead of its usual early place, while the order tables still find it
// under its own identifier.
bool cAIManager::AdoptClothingManager(cClothingManager* clothing) {
    // Refused if there is none, if this manager already has one, or if the offered one belongs to
    // a scene. A second append of the same object would corrupt the list.
    if (clothing == nullptr || mMembers[AI_MEMBER_CLOTHING_MANAGER] != nullptr || clothing->GetScene() != nullptr)
        return false;
    clothing->SetScene(mScene);
    mMembers[AI_MEMBER_CLOTHING_MANAGER] = clothing;
    AppendListener(clothing);
    // Players that joined before the adoption were not announced to this clothing manager by the
    // AI manager, so those present are registered now. Empty player places are skipped.
    for (int32_t player = 0; mScene != nullptr && player < cClothingManager::NUM_PLAYERS; ++player)
        if (cPlayerActor* actor = mScene->GetPlayer(player)) clothing->RegisterPlayer(actor);
    return true;
}

cAIManager::~cAIManager() {
    // Follows its own table, not the reverse of creation: the players go first and the effect
    // spawner last. The spawner is thus still a listed member while the others are being
    // destroyed.
    for (eAIMember member : DESTRUCTION_ORDER) {
        if (member == AI_MEMBER_NPC_LOGIC) {
            for (cAIInterface*& listener : mLogicListeners) {
                // The logics are only unlinked. Their owner, the NPC AI, is the next entry in the
                // table and is destroyed right afterwards, so this must come first or the list
                // would hold dead pointers.
                UnlinkListener(listener);
                listener = nullptr;
            }
            continue;
        }
        cAIInterface* object = mMembers[member];
        // The slot is emptied before the object is destroyed, so a lookup made by a destructor
        // finds null and not a half-destroyed member.
        mMembers[member] = nullptr;
        if (!object) continue;
        UnlinkListener(object);
        // Clearing the scene is what lets the next scene's AI manager take the same clothing
        // manager, since Create and AdoptClothingManager both refuse one whose scene is set.
        if (member == AI_MEMBER_CLOTHING_MANAGER && mGameClasses) {
            static_cast<cPlaceholderManager*>(object)->SetScene(nullptr);
        }
        if (member == AI_MEMBER_ASSET_LISTENER && mGameClasses)
            static_cast<cComboCardTracker*>(object)->SetManager(nullptr);
        if (!IsOwnedElsewhere(member) && object != &mBulkActorAIManager) {
            // Events forwarded by members destroyed later must not reach the dead object. With
            // game classes the replacement is null, and ForwardBroadcastEvent then drops the
            // event.
            if (object == mBroadcastManager) mBroadcastManager = mOwnBroadcastManager;
            mFactory.Destroy(member, object);
        }
        // The assertion reporter stays: it finds the telemetry manager afresh for each report, and the
        // assertions of the rest of the shutdown must still be logged.
    }
    delete mOwnBroadcastManager;
    mOwnBroadcastManager = nullptr;
    mBroadcastManager = nullptr;
    // The observer stays until the members are gone, because destroying them may release physics
    // objects that are still named in the queue. It must go before the queue and this manager do.
    cPhysicsObjectFactory::RemoveReleaseObserver(ForgetReleasedObject, this);
    delete[] mStagedRecord;
    mStagedRecord = nullptr;
    delete[] mContacts;
    mContacts = nullptr;
}

// Only stores the three values; no generator is reseeded at this point.
void cAIManager::SetRandomizerSeeds(uint32_t ai, uint32_t zombie, uint32_t render) {
    mAIRandomizerSeed = ai;
    mZombieRandomizerSeed = zombie;
    mRenderRandomizerSeed = render;
}

// The scene cannot run without any of its managers: a start-up without memory for one ends here,
// before anything could use the missing manager.
void cAIManager::FailToCreate(const char* what) {
    dbPrintf("cAIManager: out of memory, cannot create %s\n", what);
    // Ends the program at once, so code after a call of this function may rely on the object
    // having been made.
    std::abort();
}

// The link is inside the listener itself, so an object can be in one list only and only once.
// Appending one that is already the tail would make it point to itself, and each later walk would
// run forever. Null is ignored, which lets the constructor pass on absent members.
void cAIManager::AppendListener(cAIInterface* listener) {
    if (!listener) return;
    listener->mNext = nullptr;
    cAIInterface** tail = &mListeners;
    while (*tail) tail = &(*tail)->mNext;
    *tail = listener;
}

// Walks the links and not the objects, so removing the head needs no special case. A listener that
// is not in the list is left alone.
void cAIManager::UnlinkListener(cAIInterface* listener) {
    if (!listener) return;
    for (cAIInterface** link = &mListeners; *link; link = &(*link)->mNext) {
        if (*link == listener) {
            *link = listener->mNext;
            // The fan-out loops read mNext after the call returns. A listener unlinked during its
            // own call therefore ends that walk, and those behind it miss the notification.
            listener->mNext = nullptr;
            return;
        }
    }
}

// Removes all trace of a member from the list and the member array without destroying it, for an
// object whose lifetime ends elsewhere. Afterwards the order tables skip it, and the destructor
// will not touch it.
void cAIManager::ReleaseListener(cAIInterface* listener) {
    UnlinkListener(listener);
    for (cAIInterface*& member : mMembers) {
        if (member == listener && listener) member = nullptr;
    }
}

// Turns a table of identifiers into calls on the objects that exist. Absent members are passed
// over, so no caller needs a null test. The member slot is read at its turn, so a member removed
// by an earlier call is not called.
template <typename F>
void cAIManager::ForEachInOrder(eAIOrder order, F&& call) const {
    const tAIOrder members = GetAIOrder(order);
    for (int32_t i = 0; i < members.mCount; ++i) {
        const eAIMember member = members.mMembers[i];
        // This one entry stands for the whole group of logic listeners, called in index order at
        // this place in the table.
        if (member == AI_MEMBER_NPC_LOGIC) {
            for (cAIInterface* listener : mLogicListeners) {
                if (listener) call(*listener);
            }
        } else if (cAIInterface* object = mMembers[member]) {
            call(*object);
        }
    }
}

// The typed lookups here and below can come up empty, for instance once the destructor has cleared
// a slot, so their callers in this code test the pointer before using it.
cTelemetryManager* cAIManager::GetTelemetryManager() const {
    return GameMember<cTelemetryManager>(AI_MEMBER_TELEMETRY_MANAGER);
}

cZombieEventsManager* cAIManager::GetZombieEventsManager() const {
    return GameMember<cZombieEventsManager>(AI_MEMBER_ZOMBIE_EVENTS_MANAGER);
}
cTimeManager* cAIManager::GetTimeManager() const { return GameMember<cTimeManager>(AI_MEMBER_TIME_MANAGER); }
cPathRequestScheduler* cAIManager::GetPathScheduler() const { return GameMember<cPathRequestScheduler>(AI_MEMBER_PATH_SCHEDULER); }
cEnvironmentManager* cAIManager::GetEnvironmentManager() const {
    return GameMember<cEnvironmentManager>(AI_MEMBER_ENVIRONMENT_MANAGER);
}
cLevel* cAIManager::GetLevel() const { return GameMember<cLevel>(AI_MEMBER_LEVEL); }
cPropTracker* cAIManager::GetPropTracker() const { return GameMember<cPropTracker>(AI_MEMBER_PROP_TRACKER); }
cMissionTimerDisplay* cAIManager::GetMissionTimerDisplay() const {
    return GameMember<cMissionTimerDisplay>(AI_MEMBER_MISSION_TIMER_DISPLAY);
}
cPrestigePointsManager* cAIManager::GetPrestigePointsManager() const {
    return GameMember<cPrestigePointsManager>(AI_MEMBER_PRESTIGE_POINTS_MANAGER);
}
cOnlineAI* cAIManager::GetOnlineAI() const { return GameMember<cOnlineAI>(AI_MEMBER_ONLINE_AI); }
cMiniGameManager* cAIManager::GetMiniGameManager() const {
    return GameMember<cMiniGameManager>(AI_MEMBER_MINIGAME_MANAGER);
}
cPokerGameManager* cAIManager::GetPokerGameManager() const {
    return GameMember<cPokerGameManager>(AI_MEMBER_POKER_GAME_MANAGER);
}
cCasinoState* cAIManager::GetCasinoState() const { return GameMember<cCasinoState>(AI_MEMBER_CASINO_STATE); }
cThemeManager* cAIManager::GetThemeManager() const { return GameMember<cThemeManager>(AI_MEMBER_THEME_MANAGER); }
cEconomyAI* cAIManager::GetEconomyAI() const { return GameMember<cEconomyAI>(AI_MEMBER_ECONOMY_AI); }
cMissionManager* cAIManager::GetMissionManager() const {
    return GameMember<cMissionManager>(AI_MEMBER_MISSION_MANAGER);
}
cInventoryManager* cAIManager::GetInventoryManager() const {
    return GameMember<cInventoryManager>(AI_MEMBER_INVENTORY_MANAGER);
}
cComboGarageManager* cAIManager::GetComboGarageManager() const {
    return GameMember<cComboGarageManager>(AI_MEMBER_COMBO_GARAGE_MANAGER);
}
cBattleManager* cAIManager::GetBattleManager() const { return GameMember<cBattleManager>(AI_MEMBER_BATTLE_MANAGER); }
cCombatManager* cAIManager::GetCombatManager() const { return GameMember<cCombatManager>(AI_MEMBER_COMBAT_MANAGER); }
cAnimatedSetPiece* cAIManager::GetAnimatedSetPiece() const {
    return GameMember<cAnimatedSetPiece>(AI_MEMBER_ANIMATED_SET_PIECE);
}
cNPCPartyManager* cAIManager::GetNPCPartyManager() const {
    return GameMember<cNPCPartyManager>(AI_MEMBER_NPC_PARTY_MANAGER);
}
cSafeHouseManager* cAIManager::GetSafeHouseManager() const {
    return GameMember<cSafeHouseManager>(AI_MEMBER_SAFE_HOUSE_MANAGER);
}
cAttachmentManager* cAIManager::GetAttachmentManager() const {
    return GameMember<cAttachmentManager>(AI_MEMBER_ATTACHMENT_MANAGER);
}

// Without a scene the clock stands at zero, so time differences measured with it are then zero as
// well, apart from stamps taken on another clock.
float cAIManager::SceneClock() const { return mScene ? TicksToSeconds(mScene->GetClock()) : 0.0f; }

// ---- Fan-out: the same call on every listener in list order ----

#define AI_MANAGER_WALK(slot, name, ...)                                                \
    void cAIManager::name(AI_PARAMETERS(__VA_ARGS__)) {                                 \
        for (cAIInterface* listener = mListeners; listener; listener = listener->mNext) \
            listener->name(AI_ARGUMENTS(__VA_ARGS__));                                  \
    }
// Notifications of these two kinds get their whole body from the walk macro: each listener is
// called in list order with the same arguments, and none can stop the round.
#define AI_MANAGER_DEFINE_FanOut AI_MANAGER_WALK
#define AI_MANAGER_DEFINE_Queued AI_MANAGER_WALK
// Expands to nothing. A notification of one of the kinds mapped here needs its body from somewhere
// else, as most of those written out further down show.
#define AI_MANAGER_DEFINE_OTHER(slot, name, ...)
// Pastes the delivery kind from the slot table onto a macro name, which selects either the walk or
// nothing. __VA_OPT__ adds the comma only when the notification has parameters. A new delivery
// kind needs its own definition in this group, or the expansion of the table does not compile.
#define AI_MANAGER_DEFINE(slot, name, def, delivery, ...) \
    AI_MANAGER_DEFINE_##delivery(slot, name __VA_OPT__(, ) __VA_ARGS__)
#define AI_MANAGER_DEFINE_OwnDestructor AI_MANAGER_DEFINE_OTHER
#define AI_MANAGER_DEFINE_FanOutWithSteps AI_MANAGER_DEFINE_OTHER
#define AI_MANAGER_DEFINE_FixedOrderUpdate AI_MANAGER_DEFINE_OTHER
#define AI_MANAGER_DEFINE_FixedOrderRender AI_MANAGER_DEFINE_OTHER
#define AI_MANAGER_DEFINE_StopsAtFirstFalse AI_MANAGER_DEFINE_OTHER
#define AI_MANAGER_DEFINE_SectionedSave AI_MANAGER_DEFINE_OTHER
#define AI_MANAGER_DEFINE_JoinData AI_MANAGER_DEFINE_OTHER
#define AI_MANAGER_DEFINE_GuardThrottled AI_MANAGER_DEFINE_OTHER
#define AI_MANAGER_DEFINE_Throttled AI_MANAGER_DEFINE_OTHER
#define AI_MANAGER_DEFINE_FixedOrder AI_MANAGER_DEFINE_OTHER
#define AI_MANAGER_DEFINE_PropReleased AI_MANAGER_DEFINE_OTHER
#define AI_MANAGER_DEFINE_MinigameManagerOnly AI_MANAGER_DEFINE_OTHER
#define AI_MANAGER_DEFINE_NotForwarded AI_MANAGER_DEFINE_OTHER
// Generates the plain fan-out methods for all slots of the table at once. Changing a slot's
// delivery there to a plain fan-out while a handwritten body remains gives a duplicate definition.
AI_INTERFACE_SLOTS(AI_MANAGER_DEFINE)

// ---- Special deliveries ----

void cAIManager::OnInteractionTargetChanged(cGameActor* actor, tAIWord a1, tAIWord a2) {
    if (actor) {
        const cHumanStatusInfo& status = actor->GetStatusInfo();
        // The notice is swallowed while the actor's guard is active and its start lies no more
        // than AI_GUARD_SECONDS back. A start time of zero counts as not set. A call without an
        // actor skips the test and is delivered.
        if (status.mGuardActive && status.mGuardTime > 0.0f && SceneClock() - status.mGuardTime <= AI_GUARD_SECONDS) {
            return;
        }
    }
    for (cAIInterface* listener = mListeners; listener; listener = listener->mNext)
        listener->OnInteractionTargetChanged(actor, a1, a2);
}

// True means the notification must be suppressed. The time of the last delivery is kept on the
// actor, so one actor's notices do not hold back another's, and a call without an actor is not
// limited.
bool cAIManager::Throttle(cGameActor* actor, int32_t stamp) {
    if (!actor) return false;
    float& last = actor->GetStatusInfo().mThrottleStamps[stamp];
    const float clock = SceneClock();
    if (clock - last < AI_THROTTLE_SECONDS) return true;
    // Only a delivered notice moves the stamp. If suppressed ones moved it too, a steady stream of
    // calls closer together than the limit would be blocked for good after the first.
    last = clock;
    return false;
}

// The last argument picks the stamp, and stamps are shared in pairs: 0 by OnIncomingCall and
// OnNotify208, 1 by OnWatchModeEnter and OnCinematicInterrupt. Entering watch mode therefore also
// suppresses a cinematic interrupt for the same actor until the limit has passed.
#define AI_MANAGER_THROTTLED(slot, name, stamp)                                                                \
    void cAIManager::name(cGameActor* actor) {                                                                 \
        if (Throttle(actor, stamp)) return;                                                                    \
        for (cAIInterface* listener = mListeners; listener; listener = listener->mNext) listener->name(actor); \
    }
AI_MANAGER_THROTTLED(207, OnIncomingCall, 0)
AI_MANAGER_THROTTLED(208, OnNotify208, 0)
AI_MANAGER_THROTTLED(209, OnWatchModeEnter, 1)
AI_MANAGER_THROTTLED(210, OnCinematicInterrupt, 1)
#undef AI_MANAGER_THROTTLED

void cAIManager::NotifyWatchClose(cGameActor* actor) {
    // Calls the listeners directly instead of this manager's own OnCinematicInterrupt, so the
    // throttle is neither consulted nor stamped. A close that follows quickly on OnWatchModeEnter,
    // with which it would share a stamp, still gets through.
    for (cAIInterface* listener = mListeners; listener; listener = listener->mNext) {
        listener->OnCinematicInterrupt(actor);
    }
}

void cAIManager::NotifyMapCommit(cGameActor* actor) {
    dbLog("[AI] Map committed from the watch\n");
    NotifyWatchClose(actor);
}

void cAIManager::OnNotify92(cGameActor* actor, tAIWord a1) {
    for (cAIInterface* listener = mListeners; listener; listener = listener->mNext) listener->OnNotify92(actor, a1);
}

void cAIManager::OnNotify134(cGameActor* actor, tAIWord a1) {
    for (cAIInterface* listener = mListeners; listener; listener = listener->mNext) listener->OnNotify134(actor, a1);
}

// The gameplay reset: every listener in list order, then the progress snapshot.
void cAIManager::OnProfileReset() {
    TraceServiceCall("cAIManager::OnGameplayReset");
    for (cAIInterface* listener = mListeners; listener; listener = listener->mNext) listener->OnProfileReset();
    // The stored bytes stay zero until RefreshProgressSnapshot runs again. The progress counter
    // itself is not reset.
    std::memset(mProgressSnapshot, 0, sizeof(mProgressSnapshot));
}

void cAIManager::OnNotify143() {
    for (cAIInterface* listener = mListeners; listener; listener = listener->mNext) listener->OnNotify143();
}

void cAIManager::OnCinematicEnd(const cCinematic* cinematic) {
    for (cAIInterface* listener = mListeners; listener; listener = listener->mNext) listener->OnCinematicEnd(cinematic);
    // Cleared after the walk, so listeners still see the settings that held during the cinematic.
    // Both switches go to zero whatever they were before it.
    gConfig.zombie_attack_disabled = 0;
    gConfig.zombie_grapples_disabled = 0;
}

void cAIManager::OnPlayerJoined(int32_t a0) {
    // The wait comes before the listeners, so no earlier draw is still in progress while they
    // react to the new player.
    cDrawRender::WaitForAllDrawsFinished();
    for (cAIInterface* listener = mListeners; listener; listener = listener->mNext) listener->OnPlayerJoined(a0);
}

void cAIManager::OnNotify213(int32_t a0) {
    // Goes to the minigame manager alone; the other listeners do not hear it from here.
    if (cAIInterface* minigames = mMembers[AI_MEMBER_MINIGAME_MANAGER]) minigames->OnNotify213(a0);
}

void cAIManager::OnNotify214(int32_t player) {
    for (cAIInterface* listener = mListeners; listener; listener = listener->mNext) listener->OnNotify214(player);
    // A removed player answers no negotiation: what the others wait for from it goes with it.
    broadcasthandlers::ForgetNegotiationPlayer(mScene, player);
}

void cAIManager::OnPlayerTookObject(cGameActor* actor, cProp* prop) {
    ForEachInOrder(eAIOrder::TOOK_OBJECT, [&](cAIInterface& member) { member.OnPlayerTookObject(actor, prop); });
    // Only the host, or a game played offline, lets the NPC logics react. The other machines in a
    // session skip them but still serve the tables before and after.
    if (IsHostOrOffline()) {
        for (cAIInterface* listener : mLogicListeners) {
            if (listener) listener->OnPlayerTookObject(actor, prop);
        }
    }
    ForEachInOrder(eAIOrder::TOOK_OBJECT_LAST, [&](cAIInterface& member) { member.OnPlayerTookObject(actor, prop); });
}

void cAIManager::NotifyPropReleased(cGameActor* actor, cProp* prop, tAIWord) {
    // A release is delivered as OnNotify23, and the third argument is not passed on.
    ForEachInOrder(eAIOrder::PROP_RELEASED, [&](cAIInterface& member) { member.OnNotify23(actor, prop); });
}

// The gameplay clear: the reset order's managers, then the zombies.
void cAIManager::OnLevelTransitionFinishing() {
    TraceServiceCall("cAIManager::OnGameplayClear");
    ForEachInOrder(eAIOrder::RESET, [](cAIInterface& member) { member.OnLevelTransitionFinishing(); });
    // The zombie manager belongs to the scene and is in no order table, so it is reset by hand. It
    // follows the members, whose handlers can thus still look at the zombies.
    if (cZombieManager* zombies = mScene ? mScene->GetZombieManager() : nullptr) zombies->Reset();
    cDrawRender::WaitForAllDrawsFinished();
}

void cAIManager::OnLevelRestart() {
    ForEachInOrder(eAIOrder::NOTIFY_142, [](cAIInterface& member) { member.OnLevelRestart(); });
    // The safe-house levels' own animations.
    const cLevel* level = cLevel::Instance();
    if (level != nullptr && IsSafeHouseLevelKind(level->GetLevelId()))
        if (cAssetManager* assets = cAssetManager::Instance()) assets->LoadAnimBankByPath("data/anim/battle/safehouse.big");
    if (cGame* game = cGame::Instance()) game->SetStateWord(cGame::STATE_WORD_LEVEL_RESTARTED);
    // Comes after the members' handlers and the animation bank's load, so neither of them runs
    // under the changed memory setting.
    cMemoryNanny::SetPermanentAllowed(0, false);
    GetCustomTestManager().OnRestarted();
}

void cAIManager::NotifyCoreManagers142() {
    ForEachInOrder(eAIOrder::CORE_142, [](cAIInterface& member) { member.OnLevelRestart(); });
}

void cAIManager::RestartMiniGameReset() {
    cDrawRender::WaitForAllDrawsFinished();
    // The present state is remembered instead of assuming the nanny is on, so a nanny that was off
    // before the restart is still off afterwards.
    const bool nanny = cMemoryNanny::IsEnabled();
    ForEachInOrder(eAIOrder::RESTART, [&](cAIInterface& member) {
        // The switch happens just before the mission manager's own call, and the minigame manager,
        // next in the table, is called with the old state back. Entries placed between the two
        // would run with the nanny off.
        if (&member == mMembers[AI_MEMBER_MISSION_MANAGER]) cMemoryNanny::SetEnabled(false);
        if (&member == mMembers[AI_MEMBER_MINIGAME_MANAGER]) cMemoryNanny::SetEnabled(nanny);
        member.OnLevelTransitionFinishing();
    });
    // Needed when there is no minigame manager: the lambda then never reaches the line that
    // restores the state.
    cMemoryNanny::SetEnabled(nanny);
    // The environment is initialised again only after all the members of the restart order have
    // been cleared, so their clearing cannot undo it.
    if (cAIInterface* environment = mMembers[AI_MEMBER_ENVIRONMENT_MANAGER]) environment->Init();
    // The round restarts in the same level, whose start will not come again: the players take their
    // (emptied) inventories back now, as a level start gives them.
    if (cAIInterface* inventory = mMembers[AI_MEMBER_INVENTORY_MANAGER]) inventory->OnLevelRestart();
}

void cAIManager::ForwardLevelOperation223(tAIWord, tAIWord) {}
void cAIManager::ForwardLevelOperation224(tAIWord, tAIWord) {}

// ---- Frame ----

void cAIManager::Update(float dt) {
    TraceServiceCall("cAIManager::Update");
    const tTicks start = ReadTimer();
    // Moved on once per update, ahead of the members' own updates.
    AdvanceAIFramePhase();
    ForEachInOrder(eAIOrder::UPDATE_FIRST, [dt](cAIInterface& member) { member.Update(dt); });
    // Asked after the first group has been updated, so a cinematic started by the combat or weapon
    // manager already counts in this frame. Without a scene the normal order is used.
    const bool exclusive = mScene && mScene->IsExclusiveCinematic();
    ForEachInOrder(exclusive ? eAIOrder::UPDATE_EXCLUSIVE : eAIOrder::UPDATE,
                   [dt](cAIInterface& member) { member.Update(dt); });
    // The achievement checks run on the local player's progress every two seconds.
    cAchievementManager::Instance().Update(dt);
    // The re-seats a loaded save asks for wait on their rides once a frame.
    if (cPlayerAI* player = GameMember<cPlayerAI>(AI_MEMBER_PLAYER_AI)) player->ProcessPendingReattach();
    // The players' blips are written after the members have been updated, so they reflect this
    // frame's changes.
    mHudBlipList.WritePlayers(mScene);
    // Contacts collected since the last drain are delivered on this thread, once the members are
    // up to date. PostPhysicsUpdate drains again for those that arrive in between.
    DrainContacts();
    AddSubmitMilliseconds("cAIManager::Update(ms)", TimerDeltaSeconds(start, ReadTimer()) * 1000.0f);
}

void cAIManager::PrePhysicsUpdate(float dt) {
    TraceServiceCall("cAIManager::PrePhysicsUpdate");
    // The three rules run before the player and NPC steps, which therefore work on what the rules
    // have settled for this frame.
    ApplyZombieContactRule();
    ApplyZombiePushAsideRule();
    ApplySurvivorSeparationRule();
    if (cPlayerAI* player = GameMember<cPlayerAI>(AI_MEMBER_PLAYER_AI)) player->PrePhysicsUpdate(dt);
    if (cNPCAI* npc = GameMember<cNPCAI>(AI_MEMBER_NPC_AI)) npc->PrePhysicsUpdate(dt);
}

// The late frame step: the contacts queued meanwhile, the props' late updates, the props' share of
// the session's synchronisation, the local player's animation goal, and the battles.
void cAIManager::PostPhysicsUpdate(float dt) {
    TraceServiceCall("cAIManager::PostPhysicsUpdate");
    // Drained first, so the props' late updates already see what the listeners did about the
    // contacts.
    DrainContacts();
    if (cEnvironmentManager* environment = GetEnvironmentManager()) {
        for (int32_t slot = 0; slot < cEnvironmentManager::NUM_PROP_SLOTS; ++slot) {
            cProp* prop = environment->GetPropInSlot(slot);
            if (!prop || !prop->mTransform) continue;
            const uint32_t flag2 = prop->mTransform->mFlag2;
            // Only props that ask for it take part. One that is physics driven gets the physics
            // step even if it is animated as well, and one with neither flag gets nothing. The
            // flags are read once, before either call can change them.
            if (!(flag2 & cProp::FLAG2_LATE_UPDATE)) continue;
            if (flag2 & cProp::FLAG2_PHYSICS_DRIVEN)
                prop->PostPhysicsUpdate(dt);
            else if (flag2 & cProp::FLAG2_ANIMATED)
                prop->UpdateEffects(dt);
        }
        // Sent after the prop loop, so the session gets the state the props have after their late
        // updates. It is skipped without an environment manager, whereas the animation goal below
        // is not.
        if (cOnlineAI* online = GameMember<cOnlineAI>(AI_MEMBER_ONLINE_AI)) online->SyncEnvironment(*environment);
    }
    if (cOnlineAI* online = GameMember<cOnlineAI>(AI_MEMBER_ONLINE_AI)) online->SendLocalPlayerAnimGoalStep(dt);
    if (cBattleManager* battles = GetBattleManager()) battles->PostPhysicsStep(dt);
}

void cAIManager::UpdatePathScheduler(float dt) {
    TraceServiceCall("cAIManager::UpdatePathScheduler");
    // The scheduler is absent from the normal update order and runs from here instead, so
    // exclusive cinematics have to be tested for separately.
    if (mScene && mScene->IsExclusiveCinematic()) return;
    if (cAIInterface* scheduler = mMembers[AI_MEMBER_PATH_SCHEDULER]) scheduler->Update(dt);
}

void cAIManager::UpdateEffects(float dt) {
    TraceServiceCall("cAIManager::UpdateEffects");
    if (cAIInterface* effects = mMembers[AI_MEMBER_EFFECT_SPAWNER]) effects->Update(dt);
}

void cAIManager::RenderEnvironment(int32_t viewKind) {
    if (cAIInterface* environment = mMembers[AI_MEMBER_ENVIRONMENT_MANAGER]) environment->Render(viewKind);
}

void cAIManager::Render(int32_t viewKind) {
    TraceServiceCall("cAIManager::Render");
    cGame* game = cGame::Instance();
    // Nothing of the render order is drawn under a front-end movie. Without a game object the
    // rendering goes ahead.
    if (game && game->IsFrontEndMoviePlaying()) return;
    ForEachInOrder(eAIOrder::RENDER, [viewKind](cAIInterface& member) { member.Render(viewKind); });
}

void cAIManager::WriteDebugText(int32_t viewKind) {
    TraceServiceCall("cAIManager::WriteDebugText");
    // One cursor is passed by address to all listeners, so each can continue where the one before
    // it stopped. The list order is therefore also the order of the text.
    tDebugTextCursor cursor;
    cursor.mX = 0.04f;
    cursor.mY = 0.265f;
    cursor.mZ = 0.0f;
    cursor.mW = 1.0f;
    for (cAIInterface* listener = mListeners; listener; listener = listener->mNext) {
        listener->DebugText(viewKind, &cursor, 0.012192148f);
    }
    // The achievement manager is the process's, outside the listeners: its collection display.
    const cGameData* data = cGameData::Instance();
    cAchievementManager::DrawCollectionDebug(data != nullptr ? data->GetTracker() : nullptr);
}

void cAIManager::ShutdownLevelManagers() {
    TraceServiceCall("cAIManager::ShutdownLevelManagers");
    // The listeners are told first and the wait follows, so draws that were still running or were
    // started by their handlers have ended when this returns.
    OnNotify143();
    cDrawRender::WaitForAllDrawsFinished();
}

void cAIManager::ForwardBroadcastEvent(const tBroadcastMessage& envelope, cBroadcastEvent* event) {
    // The pointer is null for a while during destruction, and an event raised then is dropped.
    if (mBroadcastManager) mBroadcastManager->Dispatch(envelope, event);
}

// ---- Deferred contacts ----

bool cAIManager::QueueContact(cPhysicsObject* first, cPhysicsObject* second, const tPhysicsContact& contact) {
    // The lock keeps two reporting threads from claiming the same place, and keeps ForgetContacts
    // from moving records while one is being written.
    cMutexLock lock(mContactLock);
    const int32_t write = mContactWrite.load(std::memory_order_relaxed);
    const int32_t read = mContactRead.load(std::memory_order_acquire);
    // One place stays empty so that equal indices can mean an empty ring. Were the capacity 8,
    // write 7 and read 0 would be full with 7 records held. This test comes before the search for
    // duplicates, so a repeated pair on a full ring counts as dropped.
    if ((write + 1) % CONTACT_QUEUE_CAPACITY == read) {
        // Still dropped, but counted, so the drain can say how many went.
        mDroppedContacts.fetch_add(1, std::memory_order_relaxed);
        return false;
    }
    // Searches from the newest record back to the oldest. A pair that is already waiting is not
    // queued again and its first contact data is kept; this refusal is not counted as a drop. Only
    // the same order of the two objects matches.
    for (int32_t i = write; i != read;) {
        i = (i + CONTACT_QUEUE_CAPACITY - 1) % CONTACT_QUEUE_CAPACITY;
        if (mContacts[i].mFirst == first && mContacts[i].mSecond == second) return false;
    }
    mContacts[write].mFirst = first;
    mContacts[write].mSecond = second;
    mContacts[write].mContact = contact;
    // The index moves only after the record is complete, with release ordering, so a reader that
    // sees the new index also sees the record's content.
    mContactWrite.store((write + 1) % CONTACT_QUEUE_CAPACITY, std::memory_order_release);
    return true;
}

int32_t cAIManager::GetQueuedContactCount() const {
    const int32_t write = mContactWrite.load(std::memory_order_acquire);
    const int32_t read = mContactRead.load(std::memory_order_acquire);
    // Adding the capacity keeps the difference from going negative after the ring has wrapped.
    // Were it 8, write 2 and read 6 would give (2 - 6 + 8) % 8 = 4. No lock is taken, so the
    // number may be out of date as soon as it is returned.
    return (write - read + CONTACT_QUEUE_CAPACITY) % CONTACT_QUEUE_CAPACITY;
}

// Removes all waiting contacts that mention an object about to disappear, on either side of the
// pair. Without this, DrainContacts would hand a dangling pointer to the listeners.
void cAIManager::ForgetContacts(const cPhysicsObject* object) {
    if (object == nullptr || mContacts == nullptr) return;
    cMutexLock lock(mContactLock);
    const int32_t read = mContactRead.load(std::memory_order_relaxed);
    const int32_t write = mContactWrite.load(std::memory_order_relaxed);
    // The ring closes up over the forgotten records, keeping the order of the rest.
    int32_t kept = read;
    // Two indices walk the ring: i visits each record and kept marks where the next survivor goes.
    // With records A, B, C from index 5 and B forgotten, C moves from 7 to 6 and the write index
    // ends at 7. The read index does not change.
    for (int32_t i = read; i != write; i = (i + 1) % CONTACT_QUEUE_CAPACITY) {
        if (mContacts[i].mFirst == object || mContacts[i].mSecond == object) continue;
        if (kept != i) mContacts[kept] = mContacts[i];
        kept = (kept + 1) % CONTACT_QUEUE_CAPACITY;
    }
    mContactWrite.store(kept, std::memory_order_release);
}

void cAIManager::ForgetReleasedObject(cPhysicsObject* object, void* manager) {
    // The observer interface takes a plain function and an untyped pointer, so the manager given
    // at registration is recovered here by a cast.
    static_cast<cAIManager*>(manager)->ForgetContacts(object);
}

void cAIManager::DrainContacts() {
    // Runs until the ring is empty, so contacts that listeners queue during the delivery are
    // handled in the same call.
    for (;;) {
        tDeferredContact record;
        {
            // Taken under the lock: a listener of an earlier record may release an object of this one.
            cMutexLock lock(mContactLock);
            const int32_t read = mContactRead.load(std::memory_order_relaxed);
            if (read == mContactWrite.load(std::memory_order_relaxed)) break;
            // The record is copied because its place can be reused as soon as the read index moves
            // on.
            record = mContacts[read];
            mContactRead.store((read + 1) % CONTACT_QUEUE_CAPACITY, std::memory_order_release);
        }
        // Called with the lock already released, so a listener can queue a contact or release an
        // object, both of which take the same lock.
        OnNotify147(record.mFirst, record.mSecond, &record.mContact);
    }
    const uint32_t dropped = mDroppedContacts.load(std::memory_order_relaxed);
    const float clock = SceneClock();
    // A full queue can drop contacts in each frame, so the message is limited to one per
    // CONTACT_DROP_LOG_SECONDS. It gives the number since the last message: with 12 dropped in
    // total and 5 already reported, it says 7. Drops in between are kept for the next message.
    if (dropped != mDroppedContactsLogged && clock - mLastDropLogTime >= CONTACT_DROP_LOG_SECONDS) {
        dbLog("cAIManager: deferred contact queue full, %u contacts dropped\n", dropped - mDroppedContactsLogged);
        mDroppedContactsLogged = dropped;
        mLastDropLogTime = clock;
    }
}

// ---- Saves ----

namespace {

// Checks the guard at the present position. A stream without guards passes, and its position is
// not moved by this.
bool Guard(cSerializeStream& stream, uint32_t& position) {
    return !stream.mGuardsEnabled || cSerializeGuard::Check(stream, position, 0);
}

}  // namespace

bool cAIManager::Serialise(cSerializeStream* stream, uint32_t* position, uint32_t flags) {
    bool result = true;
    ForEachInOrder(eAIOrder::SERIALISE, [&](cAIInterface& member) {
        // After the first failure the remaining members are still visited by the loop but no
        // longer serialised, so the position stays where the failing member left it.
        if (result) result = member.Serialise(stream, position, flags);
    });
    return result;
}

namespace {

// The save order over a game-mode record's stream, which only goes forward: a block is taken where
// the stream stands or not at all.
class cGameModeRecordStream : public cSerializeStream {
public:
    explicit cGameModeRecordStream(cGuardedStream& stream) : mStream(stream) {}
    bool SerializeBlock(uint32_t& cursor, uint8_t* data, uint32_t size, uint32_t) override {
        // The underlying stream cannot seek, so a member that asks for any place other than the
        // next byte fails, and the whole record with it.
        if (cursor != mStream.GetPosition() || !mStream.Bytes(data, size)) return false;
        cursor += size;
        return true;
    }
    bool IsReading() const override { return mStream.IsReading(); }

private:
    cGuardedStream& mStream;
};

}  // namespace

bool cAIManager::SerialiseGameModeRecord(cGuardedStream& stream, uint32_t mode) {
    // The adapter borrows the stream for this call only. The starting position is taken from the
    // stream, which makes the first member's block match the adapter's test of the cursor.
    cGameModeRecordStream records(stream);
    uint32_t position = static_cast<uint32_t>(stream.GetPosition());
    return Serialise(&records, &position, mode | GAME_MODE_RECORD);
}

// Checks a whole saved record without leaving its values in the members, then keeps a copy for
// CommitGameModeRecord. The members are read into during the check and put back afterwards, so
// callers must not let them run in between. When writing there is nothing to check, and the record
// goes straight to the stream.
bool cAIManager::StageGameModeRecord(cGuardedStream& stream, uint32_t mode) {
    if (!stream.IsReading()) return SerialiseGameModeRecord(stream, mode);
    // A record staged earlier but not yet committed is thrown away, so at most one is pending.
    CommitGameModeRecord(false);
    // Without this flag the members are told that the reading is not the real application. Both
    // the check and the putting back use this mode; the mode as passed in is kept for the commit.
    const uint32_t checking = mode & ~SERIALISE_APPLY;
    // What the members hold now, to be put back after the check: the check reads into them.
    cGuardedStream counter = cGuardedStream::Counting();
    if (!SerialiseGameModeRecord(counter, mode)) {
        dbLog("cAIManager: the state before a load cannot be kept; the load is refused\n");
        return false;
    }
    const size_t imageSize = counter.GetPosition();
    // At least one byte is requested, so an empty state still gets a valid pointer.
    uint8_t* image = new (MAP_AI, 0, MEM_TEMP) uint8_t[imageSize > 0 ? imageSize : 1];
    if (image == nullptr) return false;
    cGuardedStream writer = cGuardedStream::Writing(image, imageSize);
    bool kept = SerialiseGameModeRecord(writer, mode);
    // The check: the same bytes through a cursor of its own.
    cGuardedStream check = stream;
    const size_t start = stream.GetPosition();
    // Not attempted unless the present state was saved in full, because a check without a way back
    // could leave the members with foreign values.
    const bool checked = kept && SerialiseGameModeRecord(check, checking);
    // The old state is put back whether the check succeeded or not, since a failed read may
    // already have changed some members.
    if (kept) {
        cGuardedStream restore = cGuardedStream::Reading(image, imageSize);
        kept = SerialiseGameModeRecord(restore, checking);
    }
    delete[] image;
    if (!kept) dbLog("cAIManager: the state before a load could not be put back\n");
    if (!checked) {
        dbLog("cAIManager: the saved record is short or out of range; nothing of it is applied\n");
        return false;
    }
    // The check shows how long the record is, as nothing else in it tells. If it began at 100 and
    // the check ended at 340, then 240 bytes are staged.
    const size_t size = check.GetPosition() - start;
    mStagedRecord = new (MAP_AI, 0, MEM_TEMP) uint8_t[size > 0 ? size : 1];
    // Copying the bytes also moves the caller's stream past the record, so whatever follows can be
    // read next. A failure here leaves nothing staged.
    if (mStagedRecord == nullptr || !stream.Bytes(mStagedRecord, size)) {
        delete[] mStagedRecord;
        mStagedRecord = nullptr;
        return false;
    }
    mStagedRecordSize = static_cast<uint32_t>(size);
    mStagedRecordMode = mode;
    mHasStagedRecord = true;
    return true;
}

// Applies the staged record or, with false, only discards it. In both cases the buffer is freed
// and the state cleared, so a second call does nothing.
void cAIManager::CommitGameModeRecord(bool apply) {
    if (mHasStagedRecord && apply) {
        // Read with the mode given at staging, including the apply flag that the check had left
        // out.
        cGuardedStream reader = cGuardedStream::Reading(mStagedRecord, mStagedRecordSize);
        if (!SerialiseGameModeRecord(reader, mStagedRecordMode))
            dbLog("cAIManager: a checked record did not apply whole\n");
    }
    delete[] mStagedRecord;
    mStagedRecord = nullptr;
    mStagedRecordSize = 0;
    mHasStagedRecord = false;
}

// Uses its own order, which has other members than the save order. Data written by one of the two
// cannot be read by the other.
bool cAIManager::SerialiseSnapshot(cSerializeStream* stream, uint32_t* position, uint32_t flags) {
    bool result = true;
    ForEachInOrder(eAIOrder::SNAPSHOT, [&](cAIInterface& member) {
        if (result) result = member.Serialise(stream, position, flags);
    });
    return result;
}

bool cAIManager::SerialiseSection1(cSerializeStream* stream, uint32_t* position, uint32_t flags) {
    // One entry of section 1. The table fixes both the order of the blocks and which of the two
    // save methods each member gets, so writer and reader have to share it.
    struct tStep {
        eAIMember mMember;
        bool mSections;  // slot 7, else slot 6
        uint32_t mExtraFlags;
    };
    static constexpr tStep STEPS[] = {
        {AI_MEMBER_ENVIRONMENT_MANAGER, true, 0},
        {AI_MEMBER_INVENTORY_MANAGER, true, 0},
        {AI_MEMBER_NPC_AI, true, 0},
        {AI_MEMBER_TIME_MANAGER, false, 0},
        {AI_MEMBER_MISSION_MANAGER, false, 0},
        {AI_MEMBER_NPC_PARTY_MANAGER, true, 0},
        {AI_MEMBER_SAFE_HOUSE_MANAGER, false, 2},
        {AI_MEMBER_BATTLE_MANAGER, true, 0},
        {AI_MEMBER_MINIGAME_MANAGER, true, 0},
        {AI_MEMBER_AV_MANAGER, true, 0},
        {AI_MEMBER_COMBO_GARAGE_MANAGER, true, 0},
        {AI_MEMBER_ECONOMY_AI, true, 0},
        {AI_MEMBER_TUTORIAL_MANAGER, false, 0},
    };
    for (const tStep& step : STEPS) {
        cAIInterface* member = mMembers[step.mMember];
        // An absent member takes no room in the data, so the reading side must have the same
        // members as the side that wrote it.
        if (!member) continue;
        const uint32_t stepFlags = flags | step.mExtraFlags;
        const bool done = step.mSections ? member->SerialiseSections(stream, position, stepFlags)
                                         : member->Serialise(stream, position, stepFlags);
        // The guard is tested after each member, so a block of the wrong length is noticed at the
        // member that caused it and not somewhere later.
        if (!done || !Guard(*stream, *position)) return false;
    }
    return true;
}

bool cAIManager::SerialiseSection2(cSerializeStream* stream, uint32_t* position, uint32_t flags) {
    cAIInterface* zombieEvents = mMembers[AI_MEMBER_ZOMBIE_EVENTS_MANAGER];
    // Without a zombie events manager the section is empty, and that counts as success.
    return !zombieEvents || zombieEvents->SerialiseSections(stream, position, flags);
}

bool cAIManager::SerialiseSections(cSerializeStream* stream, uint32_t* position, uint32_t flags) {
    if (!stream || !position) return false;
    // The header: start of section 1, start of section 2 and end of both, measured from the byte
    // after the header. With 40 bytes in section 1 and 60 in section 2 the words are 0, 40 and
    // 100. With only section 2 requested they are 0, 0 and 60.
    uint32_t words[3] = {0, 0, 0};
    if (!stream->IsReading()) {
        // The sizes must be known before the header is written, so a writer runs the sections
        // twice, first against a stream that only counts. Members must therefore produce the same
        // number of bytes both times.
        cAICountingStream counter;
        counter.mGuardsEnabled = stream->mGuardsEnabled;  // the guards take room too
        uint32_t counted = 0;
        // Only the sections asked for take room, so section 2 alone starts where section 1 would.
        const uint32_t base = flags & ~(SECTION_1 | SECTION_2);
        if (flags & SECTION_1) SerialiseSection1(&counter, &counted, base | SECTION_1);
        words[1] = counted;
        if (flags & SECTION_2) SerialiseSection2(&counter, &counted, base | SECTION_2);
        words[2] = counted;
    }
    // A local cursor is used, so the caller's position does not move if the header cannot be read
    // or is refused.
    uint32_t cursor = *position;
    bool result = true;
    for (uint32_t& word : words) result = result && SerializeWord(*stream, cursor, word);
    if (!result) return false;
    const uint32_t header = cursor;
    // A reader takes the offsets from the save: they must lie inside it before anything seeks there.
    const uint64_t left = stream->GetCapacity() > header ? stream->GetCapacity() - header : 0;
    // Section 1 has to start right after the header, section 2 cannot start after the end, and the
    // end must fit in what is left of the stream. A writer goes through the same test, which
    // refuses a buffer that is too small before any section is written.
    if (words[0] != 0 || words[1] > words[2] || words[2] > left) {
        dbLog("cAIManager: sectioned save header out of range (%u, %u, %u)\n", words[0], words[1], words[2]);
        return false;
    }
    const uint32_t base = flags & ~(SECTION_1 | SECTION_2);
    if (flags & SECTION_1) {
        uint32_t at = header + words[0];
        result = SerialiseSection1(stream, &at, base | SECTION_1);
    }
    if (flags & SECTION_2) {
        // The start comes from the header and not from where section 1 stopped, so section 2 can
        // be read alone, without section 1 having been read first.
        uint32_t at = header + words[1];
        // Section 2 still takes its place, but a failed section 1 fails the whole save.
        result = SerialiseSection2(stream, &at, base | SECTION_2) && result;
    }
    *position = header + words[2];
    return result;
}

bool cAIManager::SerialiseJoinData(int32_t word, cSerializeStream* stream, uint32_t* position, uint32_t flags) {
    if (!stream || !position) return false;
    uint8_t mark = 0;
    bool result = stream->SerializeBlock(*position, &mark, 1, 0);
    cAIInterface* inventory = mMembers[AI_MEMBER_INVENTORY_MANAGER];
    if (result && mark && inventory) result = inventory->SerialiseJoinData(word, stream, position, flags);
    return result && Guard(*stream, *position);
}

// ---- Progress snapshot ----

bool cAIManager::WriteProgressHeader(cSerializeStream* stream, uint32_t* position, uint32_t flags) {
    if (!stream || !position) return false;
    bool result = true;
    if (cAIInterface* time = mMembers[AI_MEMBER_TIME_MANAGER]) result = time->Serialise(stream, position, flags);
    const cLevel* level = GetLevel();
    // Six words follow the time manager's record: the progress counter, the level's identifier or
    // zero without a level, and four zeros.
    uint32_t words[6] = {
        static_cast<uint32_t>(mProgressCounter), level ? static_cast<uint32_t>(level->GetLevelId()) : 0, 0, 0, 0, 0};
    for (uint32_t& word : words) result = result && SerializeWord(*stream, *position, word);
    return result;
}

static_assert(cAIManager::PROGRESS_SNAPSHOT_SIZE == cTimeManager::CLOCK_RECORD_BYTES + 6 * 4,
              "the snapshot holds the clock's record and the header's six words");

void cAIManager::RefreshProgressSnapshot() {
    const cLevel* level = GetLevel();
    // Moves the counter by the level's identifier and folds it back below 101: a counter of 40
    // with level 75 gives 115 % 101 = 14. Each refresh therefore changes the stored header even in
    // the same level, unless the identifier is a multiple of 101.
    mProgressCounter = ((level ? level->GetLevelId() : 0) + mProgressCounter) % 101;
    cAIMemoryStream writer(mProgressSnapshot, sizeof(mProgressSnapshot), false);
    uint32_t position = 0;
    if (!WriteProgressHeader(&writer, &position, 0))
        dbLog("[AI] The progress header does not fit its %d-byte snapshot\n", PROGRESS_SNAPSHOT_SIZE);
}

void cAIManager::CopyProgressSnapshot(uint8_t* buffer, int32_t length) const {
    if (!buffer || length <= 0) return;
    // The whole buffer is cleared first, so a buffer longer than the snapshot ends in zeros
    // instead of old content. A shorter one receives only the beginning.
    std::memset(buffer, 0, static_cast<size_t>(length));
    const size_t count = length < PROGRESS_SNAPSHOT_SIZE ? static_cast<size_t>(length) : PROGRESS_SNAPSHOT_SIZE;
    std::memcpy(buffer, mProgressSnapshot, count);
}

// ---- Shared services ----

void cAIManager::DamagePropTimed(cDynamicProp* prop) {
    if (prop == nullptr) return;
    const float now = mScene != nullptr ? mScene->GetElapsedSeconds() : 0.0f;
    // Calls may come each frame; all those within TIMED_PROP_DAMAGE_SECONDS of the last hit are
    // ignored. The stamp belongs to the prop, so several props wear down independently.
    if (now - prop->mLastTimedDamageTime < TIMED_PROP_DAMAGE_SECONDS) return;
    prop->mLastTimedDamageTime = now;
    prop->ApplyDamage(TIMED_PROP_DAMAGE, nullptr);
    // Tested after the damage, so the hit that uses up the durability is also the one that sends
    // the command.
    if (prop->mDurability <= 0.0f) prop->SendPortableCommand(1, 0, -1);
}

// The prop definitions carry no zombie-clearance record yet: props and environment answer it, and
// until then no definition has one.
namespace {
bool GetZombieClearanceRadius(const cBaseItem* definition, float* radius) {
    (void)definition;
    (void)radius;
    return false;
}
}  // namespace

bool cAIManager::CanSpawnPropForZombies(const cDynamicProp* first, const cDynamicProp* second) {
    if (first == nullptr || second == nullptr || first->mItemDef == nullptr || second->mItemDef == nullptr ||
        first->mTransform == nullptr || second->mTransform == nullptr)
        return false;
    float firstRadius = 0.0f, secondRadius = 0.0f;
    if (!GetZombieClearanceRadius(first->mItemDef, &firstRadius) || !GetZombieClearanceRadius(second->mItemDef, &secondRadius))
        return false;
    if (!CanCreateDebris()) return false;
    const cZombieManager* zombies = mScene != nullptr ? mScene->GetZombieManager() : nullptr;
    if (zombies == nullptr) return true;
    return CountUpdatingZombiesNear(*zombies, first->mTransform->mPosition, firstRadius, second->mTransform->mPosition,
                                    secondRadius) <=
           MAX_ZOMBIES_NEAR_SPAWNED_PROPS;
}

// Counts a zombie once even when it is inside both spheres. Only zombies that are currently being
// updated are considered.
int32_t cAIManager::CountUpdatingZombiesNear(const cZombieManager& zombies, const COORD3& first, float firstRadius,
                                             const COORD3& second, float secondRadius) {
    const auto within = [](const COORD3& at, const COORD3& centre, float radius) {
        const COORD3 d = at - centre;
        // Compares squares to avoid a square root. The edge is outside: with radius 5, a zombie 3
        // and 4 units away on two axes gives 25 < 25, which is false, so it is not counted.
        return d.x * d.x + d.y * d.y + d.z * d.z < radius * radius;
    };
    int32_t count = 0;
    for (int32_t n = 0; n < zombies.GetUpdatingCount(); ++n) {
        const cZombieInfo* zombie = zombies.GetUpdatingZombie(n);
        if (zombie == nullptr) continue;
        const COORD3& at = zombie->GetPosition();
        if (within(at, first, firstRadius) || within(at, second, secondRadius)) ++count;
    }
    return count;
}

bool cAIManager::CanCreateDebris() {
    cEnvironmentManager* environment = GetEnvironmentManager();
    if (!environment) return false;
    tDebrisRecord& debris = environment->GetDebris();
    if (debris.mLiveCount >= MAX_LIVE_DEBRIS) return false;
    // The question has a side effect: once the last debris is older than DEBRIS_BURST_SECONDS, the
    // shared burst count starts again from zero. Without it a used-up burst would block debris
    // from then on as far as this function is concerned.
    if (SceneClock() - debris.mLastDebrisTime > DEBRIS_BURST_SECONDS) debris.mBurstCount = 0;
    if (debris.mBurstCount > MAX_DEBRIS_BURSTS) return false;
    // Some prop slots are held back, so debris cannot take the last ones from other props.
    return environment->GetFreePropSlots() >= MIN_FREE_PROP_SLOTS;
}

float cAIManager::GetGameClockSeconds() const {
    const cTimeManager* time = GetTimeManager();
    if (!time) return 0.0f;
    // Adds up the separate clock fields: day 1, 2 hours, 3 minutes and 4 seconds give 86400 + 7200
    // + 180 + 4 = 93784. A float holds whole seconds exactly up to 16,777,216, which is about 194
    // days; beyond that the result gets coarser.
    return static_cast<float>(time->mSeconds) + 60.0f * static_cast<float>(time->mMinutes) +
           3600.0f * static_cast<float>(time->mHours) + 86400.0f * static_cast<float>(time->mDays);
}

// Like the other weapon queries below, this answers false when there is no weapon manager.
bool cAIManager::IsWeaponAimActive() const {
    const cWeaponManager* weapons = GameMember<cWeaponManager>(AI_MEMBER_WEAPON_MANAGER);
    return weapons && weapons->GetAim().IsActive();
}

void cAIManager::SetWeaponAimActive(bool active) {
    if (cWeaponManager* weapons = GameMember<cWeaponManager>(AI_MEMBER_WEAPON_MANAGER))
        weapons->GetAim().SetActive(active);
}

void cAIManager::OnWeaponPromptChanged(bool raised) {
    cWeaponManager* weapons = GameMember<cWeaponManager>(AI_MEMBER_WEAPON_MANAGER);
    if (weapons == nullptr) return;
    weapons->SetPromptUp(raised);
    // Taking the prompt down also ends the aiming, so the aim cannot stay active without its
    // prompt. Raising the prompt does not start the aim.
    if (!raised) weapons->GetAim().SetActive(false);
}

bool cAIManager::IsWeaponPromptUp() const {
    const cWeaponManager* weapons = GameMember<cWeaponManager>(AI_MEMBER_WEAPON_MANAGER);
    return weapons != nullptr && weapons->IsPromptUp();
}

bool cAIManager::WeaponsAcceptPlayer(const cGameActor* player) const {
    const cWeaponManager* weapons = GameMember<cWeaponManager>(AI_MEMBER_WEAPON_MANAGER);
    return weapons != nullptr && weapons->AcceptsPlayer(player);
}

void cAIManager::OnLocalControllerChanged(int32_t controller, int32_t deviceIndex) {
    cGame* game = cGame::Instance();
    cScene* scene = game ? game->GetGameScene() : nullptr;
    // The assertions report the case in development, and the plain tests after them cover builds
    // in which execution goes on.
    dbAssert(scene && "game_scene");
    if (!scene) return;
    cPlayerActor* player = scene->GetPlayer(scene->GetLocalUserPlayer());
    dbAssert(player && "human_actor");
    if (!player) return;
    // A negative index is no device either, as one above 15 is.
    mLocalControllerWithoutDevice = deviceIndex < 0 || deviceIndex > 15;
    // Set even when the device index is invalid; the flag above is what records that the
    // controller has no device.
    player->mControllerIndex = controller;
}

void cAIManager::CheckMemory() {
    // The listeners hear OnNotify143 before the heap is measured, so memory they give up in
    // response is included in the result.
    OnNotify143();
    const uint32_t largestFree = cMemSystem::GetLargestFree(0, 4);
    dbLog("Largest free in the Primary heap : %d bytes\n", static_cast<int32_t>(largestFree));
    // The limit is 65536 bytes: a largest free block of exactly that size passes, and one of 65535
    // bytes raises the assertion.
    if (largestFree < 64u * 1024u) {
        dbAssertFailed(
            "(( 64 * KILO <= largest_free) || cGame::Instance()->GetFlow()->IsGameshowFlowActive()) && \"We need "
            "this much memory for temporary buffers\"",
            __FILE__, __LINE__);
    }
    dbLog("Memory nanny is %s\n", cMemoryNanny::IsEnabled() ? "ACTIVE" : "INACTIVE");
}

// The result runs against the name: true means that nothing is pending, false that a subsystem is
// still busy. Without game classes there is nothing to ask, and the answer is true.
bool cAIManager::IsWaitingForSubsystems() {
    if (!mGameClasses) return true;
    const cBattleManager* battles = static_cast<const cBattleManager*>(mMembers[AI_MEMBER_BATTLE_MANAGER]);
    const cBattleInterface* running = battles ? battles->GetActiveBattle() : nullptr;
    const char* waiting = nullptr;
    // A battle counts as done only with its data loaded and its ready flag set; no active battle
    // is no reason to wait. The checks form a chain, so only the first subsystem found busy is
    // named, in the order battle, clothing, attachments.
    if (running && !(running->mDataLoaded && running->mReady)) {
        waiting = "WAITING: battle not done!\n";
    } else if (const cClothingManager* clothing =
                   static_cast<const cClothingManager*>(mMembers[AI_MEMBER_CLOTHING_MANAGER]);
               clothing && clothing->IsChangePending()) {
        waiting = "WAITING: clothing not done!\n";
    } else if (const cAttachmentManager* attachments =
                   static_cast<const cAttachmentManager*>(mMembers[AI_MEMBER_ATTACHMENT_MANAGER]);
               attachments && !attachments->IsReady()) {
        waiting = "WAITING: attachment man not done!\n";
    }
    if (!waiting) return true;
    if (gLoadLog) dbPrintf("%s", waiting);
    return false;
}

void cAIManager::AdvanceFrame(float dt) {
    // A reduced frame for the environment and then the battles; the other members and the contact
    // queue are left alone.
    if (cAIInterface* environment = mMembers[AI_MEMBER_ENVIRONMENT_MANAGER]) environment->Update(dt);
    if (cAIInterface* battles = mMembers[AI_MEMBER_BATTLE_MANAGER]) battles->Update(dt);
}

// ---- Downloaded gameplay metadata ----

bool PrepareGameplayMetadataText(const char* data, uint32_t length, char* out, uint32_t outSize) {
    // The output must have room for the text and its terminator, so a text of 5 bytes needs at
    // least 6. Texts under 2 bytes are refused because the line end is looked for two places
    // before the end.
    if (!data || !out || length < 2 || outSize <= length) return false;
    std::memcpy(out, data, length);
    out[length] = '\0';
    // Cuts a Windows line end: "abc\r\n" has length 5, the character at index 3 is the carriage
    // return, and the result is "abc". A text that ends in a bare line feed keeps it.
    if (out[length - 2] == '\r') out[length - 2] = '\0';
    return true;
}

namespace {

// A text file of a package, or null; freed with delete[].
char* LoadPackageText(const char* path) { return cFileSystem::LoadTextFile(path, MAP_TEMP, 0, MEM_TEMP, 4); }

}  // namespace

void LoadGameplayMetadata() {
    cDLCManager* content = GetDLCManager();
    tMetaDataLibraryEntry* entry = nullptr;
    if (!content || !content->FindMetadataEntry(GAMEPLAY_METADATA_FILE, &entry) || !entry) return;
    // Several packages can provide the same metadata file, and each has its own root folder. The
    // count is also held to the size of the array. A package that fails at any step is skipped and
    // the next one still gets its turn.
    for (int32_t i = 0; i < entry->mCount && i < tMetaDataLibraryEntry::MAX_FOLDERS; ++i) {
        const char* root = entry->mRootPath[i];
        char path[tMetaDataLibraryEntry::MAX_METADATA_FILENAME_LENGTH];
        if (!root || !ResolvePackageFile(root, GAMEPLAY_METADATA_FILE, path, sizeof(path))) continue;
        char* metadata = LoadPackageText(path);
        if (!metadata) continue;
        // One line: the gameplay list's name, without its line end.
        char listName[tMetaDataLibraryEntry::MAX_METADATA_FILENAME_LENGTH] = {};
        // Length up to the first line end, or of the whole text if there is none: "list.txt\r\n"
        // gives 8. Anything on further lines is ignored.
        const uint32_t length = static_cast<uint32_t>(std::strcspn(metadata, "\r\n"));
        // The name must be shorter than the buffer. As the buffer was filled with zeros, that
        // leaves a terminator after the copied characters.
        const bool named = length > 0 && length < sizeof(listName);
        if (named) std::memcpy(listName, metadata, length);
        delete[] metadata;
        char listPath[tMetaDataLibraryEntry::MAX_METADATA_FILENAME_LENGTH];
        // The name comes from the package's own text, so it is resolved against the package's root
        // before use, and an empty or overlong name is not resolved at all.
        if (!named || !ResolvePackageFile(root, listName, listPath, sizeof(listPath))) {
            dbLog("%s of %s names no gameplay list inside the package\n", GAMEPLAY_METADATA_FILE, root);
            continue;
        }
        ReadContentManifest(listPath, root);
    }
}

void cAIManager::UpdateRemoteWeaponAttack(cGameActor* actor, const tAttackInfo& attack) {
    // A swing reported for another machine's player goes to the combat manager. It is ignored
    // without an actor or a combat manager; the weapon and the limb variants differ only in the
    // method they call.
    if (cCombatManager* combat = GetCombatManager(); combat != nullptr && actor != nullptr)
        combat->ProcessRemoteWeaponSwing(actor, attack);
}

void cAIManager::UpdateRemoteMeleeAttack(cGameActor* actor, const tAttackInfo& attack) {
    if (cCombatManager* combat = GetCombatManager(); combat != nullptr && actor != nullptr)
        combat->ProcessRemoteLimbSwing(actor, attack);
}

// ---- The AI manager's phone notices reach the radio ----

void cAIManager::OnPhonePickedUp(int32_t, cGameActor* actor) {
    // Picking up and hanging up both end in OnRadioUsed, told apart by the flag, while putting the
    // phone down is reported as a finished call. The first argument of these notices is not used.
    if (cMissionManager* missions = GetMissionManager()) missions->OnRadioUsed(true, actor);
}

void cAIManager::OnPhonePutDown(int32_t, cGameActor* actor) {
    if (cMissionManager* missions = GetMissionManager()) missions->OnCallFinished(false, actor);
}

void cAIManager::OnAnswerPhone(int32_t, cGameActor*) {
    cMissionManager* missions = GetMissionManager();
    // The current call is answered only while the active queue level is not zero, so pressing
    // answer with nothing queued has no effect.
    if (missions != nullptr && missions->GetActiveQueueLevel() != 0) missions->AnswerCall(missions->GetCurrentRadioCall());
}

void cAIManager::OnHangUpPhone(int32_t, cGameActor* actor) {
    if (cMissionManager* missions = GetMissionManager()) missions->OnRadioUsed(false, actor);
}

void cAIManager::OnUserWantsToBringUpThePhone(cGameActor* actor) {
    if (cMissionManager* missions = GetMissionManager()) missions->OnRadioPickedUp(actor);
}
