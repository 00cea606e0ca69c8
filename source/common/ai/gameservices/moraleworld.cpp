// The morale rules' questions answered by the game scene: its NPC registry and party, the actors, the
// level, the one random generator, the survivors' command record and the party broadcast.
#include "source/common/ai/gameservices/moraleworld.h"

#include <cstring>

#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/timer.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/broadcastmanager.h"
#include "source/common/ai/gameservices/gamescene.h"
#include "source/common/ai/npcmanager/npcmanager.h"
#include "source/common/ai/npcpartymanager/npcpartymanager.h"
#include "source/common/ai/zombieinfo.h"
#include "source/common/assets/assetfactoryobjects/item/actoritems.h"
#include "source/common/assets/gameactors/actorstatusinfo/npcstatusinfo.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/assets/level.h"
#include "source/common/assets/levelnames.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/scene.h"

namespace {

cGameMoraleWorld gWorld;

// The animation event that holds a survivor's morale back while it plays.
constexpr uint32_t STEADYING_EVENT = 0xc02d7259;

const char* CharacterName(const cGameActor* actor) {
    const cNPCItem* item = actor != nullptr ? actor->GetSpawnCharacter() : nullptr;
    return item != nullptr ? item->GetName() : nullptr;
}

}  // namespace

int32_t cGameMoraleWorld::GetSurvivors(cGameActor** out, int32_t capacity) {
    cAIManager* ai = GetGameServicesAI();
    const auto* npcs = ai != nullptr ? static_cast<cNPCManager*>(ai->GetMember(AI_MEMBER_NPC_MANAGER)) : nullptr;
    int32_t count = 0;
    for (int32_t n = 0; npcs != nullptr && n < cNPCManager::MAX_ENTRIES && count < capacity; ++n)
        if (cGameActor* actor = npcs->GetEntry(n); actor != nullptr && actor->IsSurvivorNPC()) out[count++] = actor;
    return count;
}

int32_t cGameMoraleWorld::GetPartyMembers(cGameActor** out, int32_t capacity) {
    cAIManager* ai = GetGameServicesAI();
    const cNPCPartyManager* party = ai != nullptr ? ai->GetNPCPartyManager() : nullptr;
    int32_t count = 0;
    for (int32_t n = 0; party != nullptr && n < cNPCPartyManager::NUM_MEMBERS && count < capacity; ++n)
        if (cGameActor* member = party->GetMember(n)) out[count++] = member;
    return count;
}

bool cGameMoraleWorld::IsSurvivor(const cGameActor* actor) { return actor != nullptr && actor->IsSurvivorNPC(); }

bool cGameMoraleWorld::IsDead(const cGameActor* actor) {
    return actor == nullptr || actor->GetStatusInfo().GetHealth() <= 0.0f;
}

bool cGameMoraleWorld::IsInSpecialState(const cGameActor* actor) {
    return actor != nullptr && actor->IsBusyWithSpecialState();
}

// The survivor behaviours that keep a survivor out of reactions are the survivor logic's.
bool cGameMoraleWorld::ExcludesReactions(const cGameActor*) { return false; }  // neutral until npc ai

// The survivors carry no morale record, and their definitions no morale switch, until the survivor logic.
tSurvivorMorale* cGameMoraleWorld::GetMorale(cGameActor*) { return nullptr; }  // neutral until npc ai

// The taken-over and morale-active status flags are set by the NPC logic and the cinematics.
bool cGameMoraleWorld::IsMoraleActive(const cGameActor*) { return false; }  // neutral until npc ai

bool cGameMoraleWorld::PlaysSteadyingEvent(const cGameActor* survivor) {
    return survivor != nullptr && survivor->HasActiveAnimEvent(STEADYING_EVENT);
}

float cGameMoraleWorld::GetHealth(const cGameActor* actor) {
    return actor != nullptr ? actor->GetStatusInfo().GetHealth() : 0.0f;
}

float cGameMoraleWorld::GetMaxHealth(const cGameActor* actor) {
    return actor != nullptr ? actor->GetStatusInfo().GetMaxHealth() : 0.0f;
}

bool cGameMoraleWorld::IsNamed(const cGameActor* actor, const char* name) {
    const char* own = CharacterName(actor);
    return own != nullptr && name != nullptr && std::strcmp(own, name) == 0;
}

// The target records that name the nearest tracked target are the NPC logic's.
float cGameMoraleWorld::GetNearestTargetDistance(const cGameActor*) { return 1.0e9f; }  // neutral until npc ai

// The reaction flag is the survivor logic's.
bool cGameMoraleWorld::HasReactionFlag(const cGameActor*) { return false; }  // neutral until npc ai

// The worth of a survivor's held item is read by the survivor logic's hand-over.
int32_t cGameMoraleWorld::GetHeldItemWorth(const cGameActor*) { return 0; }  // neutral until npc ai

COORD3 cGameMoraleWorld::GetPosition(const cGameActor* actor) {
    return actor != nullptr ? actor->GetPosition() : COORD3(0.0f, 0.0f, 0.0f);
}

cGameActor* cGameMoraleWorld::GetLocalPlayer() {
    cScene* scene = GetGameServicesScene();
    return scene != nullptr ? scene->GetPlayer(scene->GetLocalUserPlayer()) : nullptr;
}

float cGameMoraleWorld::Random() {
    const uint32_t top = RandMax(0);
    return top > 0 ? static_cast<float>(Rand(0)) / (static_cast<float>(top) + 1.0f) : 0.0f;
}

void cGameMoraleWorld::SendCommand(const tMoraleCommand& command) {
    cNPCStatusInfo* status = command.mSurvivor != nullptr ? command.mSurvivor->GetNPCStatusInfo() : nullptr;
    if (status == nullptr) return;
    tSurvivorCommandRecord& record = status->mSurvivor.mMoraleCommand;
    const int32_t written = record.mWritten + 1;
    record = tSurvivorCommandRecord{command.mCode, command.mTarget, command.mHeading, command.mValue, command.mSeconds,
                                    written};
    dbLog("[MORALE] %s takes command %d\n", CharacterName(command.mSurvivor) != nullptr ? CharacterName(command.mSurvivor) : "?",
          command.mCode);
}

void cGameMoraleWorld::SendLeave(cGameActor* survivor) {
    cAIManager* ai = GetGameServicesAI();
    cBroadcastManager* broadcasts = ai != nullptr ? ai->GetBroadcastManager() : nullptr;
    if (broadcasts == nullptr || survivor == nullptr) return;
    cNPCPartyBroadcastEvent event;
    event.SetNameText(survivor, CharacterName(survivor) != nullptr ? CharacterName(survivor) : "");
    event.mRoutingMode = BROADCAST_HOST_ONLY;
    broadcasts->Broadcast(event, "moralemanager", __LINE__);
}

// The hit-by record of an NPC is the NPC logic's.
void cGameMoraleWorld::SetHitBy(cGameActor*, cGameActor*, float, float) {}  // neutral until npc ai

COORD3 cGameMoraleWorld::GetZombiePosition(const cZombieInfo* zombie) {
    return zombie != nullptr ? zombie->GetPosition() : COORD3(0.0f, 0.0f, 0.0f);
}

bool cGameMoraleWorld::FollowsOtherThan(const cGameActor* npc, const cGameActor* other) {
    const cNPCStatusInfo* status = npc != nullptr ? npc->GetNPCStatusInfo() : nullptr;
    return status != nullptr && status->mSurvivor.mFollowTarget != nullptr && status->mSurvivor.mFollowTarget != other;
}

// The NPC's state value is read by its logic.
void cGameMoraleWorld::SetStateValue(cGameActor*, int32_t) {}  // neutral until npc ai

int32_t cGameMoraleWorld::GetCurrentLevel() {
    const cLevel* level = cLevel::Instance();
    return level != nullptr ? level->GetLevelId() : LEVEL_NONE;
}

void InstallMoraleWorld() { cMoraleManager::SetDefaultWorld(&gWorld); }
void RemoveMoraleWorld() { cMoraleManager::SetDefaultWorld(nullptr); }
