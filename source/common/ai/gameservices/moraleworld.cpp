// The morale rules' questions answered by the game scene: its NPC registry and party, the actors, the
// level, the one random generator, the survivors' status (morale record, flags, hit-by record and
// command record) and the party broadcast.
#include "source/common/ai/gameservices/moraleworld.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/timer.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/broadcastmanager.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/gameservices/gamescene.h"
#include "source/common/ai/npcmanager/npcmanager.h"
#include "source/common/ai/npcpartymanager/npcpartymanager.h"
#include "source/common/ai/prestigepointsmanager/prestigepointsmanager.h"
#include "source/common/ai/zombieinfo.h"
#include "source/common/assets/assetfactoryobjects/item/actoritems.h"
#include "source/common/assets/gameactors/actorstatusinfo/npcstatusinfo.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/assets/level.h"
#include "source/common/assets/levelnames.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/scene.h"

namespace {

// Answers the morale rules from live game state and carries out their decisions. Questions read
// the NPC registry, the party, the actors and the survivor's status; commands, hit-by records and
// state values are written back into that same status, while leaving the party is sent as a
// broadcast. Apart from the survivor's name, which is compared as text, little is worked out here.
// Null actors are accepted throughout and give a default answer or no action. InstallMoraleWorld
// makes this object the morale manager's default world.
cGameMoraleWorld gWorld;

// The animation event that holds a survivor's morale back while it plays.
constexpr uint32_t STEADYING_EVENT = 0xc02d7259;
// Returned when nothing is tracked. It is a very large distance, so a test for a target within
// some range fails without a special case.
constexpr float NO_TARGET_DISTANCE = 1.0e9f;

// Null for a null actor or one without a spawn character, so each caller tests it or puts a
// substitute text in its place.
const char* CharacterName(const cGameActor* actor) {
    const cNPCItem* item = actor != nullptr ? actor->GetSpawnCharacter() : nullptr;
    return item != nullptr ? item->GetName() : nullptr;
}

}  // namespace

int32_t cGameMoraleWorld::GetSurvivors(cGameActor** out, int32_t capacity) {
    cAIManager* ai = GetGameServicesAI();
    // The cast is unchecked: it holds only as long as the member index and the manager type belong
    // together.
    const auto* npcs = ai != nullptr ? static_cast<cNPCManager*>(ai->GetMember(AI_MEMBER_NPC_MANAGER)) : nullptr;
    int32_t count = 0;
    // Empty entries and NPCs that are not survivors are skipped, so the output has no gaps. With a
    // capacity of 2 and survivors in entries 0, 3 and 5, the actors of 0 and 3 are written and 2
    // is returned; the rest of the array is left untouched.
    for (int32_t n = 0; npcs != nullptr && n < cNPCManager::MAX_ENTRIES && count < capacity; ++n)
        if (cGameActor* actor = npcs->GetEntry(n); actor != nullptr && actor->IsSurvivorNPC()) out[count++] = actor;
    return count;
}

int32_t cGameMoraleWorld::GetPartyMembers(cGameActor** out, int32_t capacity) {
    cAIManager* ai = GetGameServicesAI();
    const cNPCPartyManager* party = ai != nullptr ? ai->GetNPCPartyManager() : nullptr;
    int32_t count = 0;
    // Fills the array as GetSurvivors does, but takes every member found without testing that it
    // is a survivor.
    for (int32_t n = 0; party != nullptr && n < cNPCPartyManager::NUM_MEMBERS && count < capacity; ++n)
        if (cGameActor* member = party->GetMember(n)) out[count++] = member;
    return count;
}

bool cGameMoraleWorld::IsSurvivor(const cGameActor* actor) { return actor != nullptr && actor->IsSurvivorNPC(); }

bool cGameMoraleWorld::IsDead(const cGameActor* actor) {
    // A null actor counts as dead, unlike in the other yes-or-no questions here, where null gives
    // false. Health of exactly 0 is dead.
    return actor == nullptr || actor->GetStatusInfo().GetHealth() <= 0.0f;
}

bool cGameMoraleWorld::IsInSpecialState(const cGameActor* actor) {
    return actor != nullptr && actor->IsBusyWithSpecialState();
}

// A survivor whose survivor logic is suspended reads no commands: it takes no reactions.
bool cGameMoraleWorld::ExcludesReactions(const cGameActor* actor) {
    const cNPCStatusInfo* status = actor != nullptr ? actor->GetNPCStatusInfo() : nullptr;
    // An actor without an NPC status is not excluded, so a false answer alone does not prove that
    // it is a survivor.
    return status != nullptr && status->mAIPart.mSurvivorLogicSuspended;
}

// The record lives in the survivor's status; only a definition that enables morale takes part.
tSurvivorMorale* cGameMoraleWorld::GetMorale(cGameActor* survivor) {
    cNPCStatusInfo* status = survivor != nullptr ? survivor->GetNPCStatusInfo() : nullptr;
    cNPCItem* item = survivor != nullptr && survivor->IsSurvivorNPC() ? survivor->GetCharacterDefinition() : nullptr;
    const cSurvivorItem* definition = item != nullptr ? item->As<cSurvivorItem>() : nullptr;
    // The pointer leads into the survivor's own status, not to a copy: writes through it change
    // the survivor at once, and it must not be kept beyond the status. Null means the actor takes
    // no part in morale.
    return status != nullptr && definition != nullptr && definition->mMoraleEnabled ? &status->mSurvivor.mMorale
                                                                                     : nullptr;
}

bool cGameMoraleWorld::IsMoraleActive(const cGameActor* survivor) {
    const cNPCStatusInfo* status = survivor != nullptr ? survivor->GetNPCStatusInfo() : nullptr;
    // Being taken over wins: such a survivor is inactive even while its morale flag is set.
    return status != nullptr && !status->mSurvivor.mTakenOver && status->mSurvivor.mMoraleActive;
}

bool cGameMoraleWorld::PlaysSteadyingEvent(const cGameActor* survivor) {
    return survivor != nullptr && survivor->HasActiveAnimEvent(STEADYING_EVENT);
}

float cGameMoraleWorld::GetHealth(const cGameActor* actor) {
    return actor != nullptr ? actor->GetStatusInfo().GetHealth() : 0.0f;
}

float cGameMoraleWorld::GetMaxHealth(const cGameActor* actor) {
    // A null actor has a maximum of 0, so a caller that divides health by it has to rule that out
    // first.
    return actor != nullptr ? actor->GetStatusInfo().GetMaxHealth() : 0.0f;
}

bool cGameMoraleWorld::IsNamed(const cGameActor* actor, const char* name) {
    const char* own = CharacterName(actor);
    // An exact, case-sensitive match on the spawn character's name. A missing name on either side
    // is no match, so two nameless actors are not equal.
    return own != nullptr && name != nullptr && std::strcmp(own, name) == 0;
}

// The nearest of the targets the survivor's perception tracks (the zombies, the hostile NPCs and the
// tracked actor); far away with none.
float cGameMoraleWorld::GetNearestTargetDistance(const cGameActor* survivor) {
    const cNPCStatusInfo* status = survivor != nullptr ? survivor->GetNPCStatusInfo() : nullptr;
    float nearest = NO_TARGET_DISTANCE;
    if (status == nullptr) return nearest;
    const cPerceptionList& perceived = status->GetPerceptionList();
    // Candidates hold squared distances, so the root is taken before comparing; a negative value
    // is raised to 0 first, since its root would not be a number. With squares of 25 and 9,
    // nearest goes to 5 and then 3, and 3 is returned.
    for (int32_t n = 0; n < perceived.GetCount(); ++n)
        if (const tPerceptionCandidate* candidate = perceived.GetCandidate(n))
            nearest = std::min(nearest, std::sqrt(std::max(candidate->mDistanceSquared, 0.0f)));
    return nearest;
}

bool cGameMoraleWorld::HasReactionFlag(const cGameActor* survivor) {
    const cNPCStatusInfo* status = survivor != nullptr ? survivor->GetNPCStatusInfo() : nullptr;
    return status != nullptr && status->mSurvivor.mTakesReactions;
}

// The held item's worth is the points its use pays.
int32_t cGameMoraleWorld::GetHeldItemWorth(const cGameActor* survivor) {
    const cDynamicProp* held = survivor != nullptr ? survivor->GetStatusInfo().GetHeldObject() : nullptr;
    const cBaseItem* item = held != nullptr ? held->mItemDef : nullptr;
    // Empty hands, or a held prop without an item definition, are worth 0.
    return item != nullptr ? cPrestigePointsManager::GetItemPointsValue(item) : 0;
}

COORD3 cGameMoraleWorld::GetPosition(const cGameActor* actor) {
    // The origin for a null actor is also a real place in the level, so callers should rule out
    // null before measuring distances from it.
    return actor != nullptr ? actor->GetPosition() : COORD3(0.0f, 0.0f, 0.0f);
}

cGameActor* cGameMoraleWorld::GetLocalPlayer() {
    cScene* scene = GetGameServicesScene();
    return scene != nullptr ? scene->GetPlayer(scene->GetLocalUserPlayer()) : nullptr;
}

float cGameMoraleWorld::Random() {
    const uint32_t top = RandMax(0);
    // Adding 1 to the divisor keeps the top draw under 1: with a highest value of 32767 it gives
    // 32767 / 32768, about 0.99997. When the highest value is 0, no number is drawn.
    return top > 0 ? static_cast<float>(Rand(0)) / (static_cast<float>(top) + 1.0f) : 0.0f;
}

void cGameMoraleWorld::SendCommand(const tMoraleCommand& command) {
    cNPCStatusInfo* status = command.mSurvivor != nullptr ? command.mSurvivor->GetNPCStatusInfo() : nullptr;
    if (status == nullptr) return;
    tSurvivorCommandRecord& record = status->mSurvivor.mMoraleCommand;
    // The count is read before the record is replaced as a whole, or it would be lost. It goes up
    // by one per command, from 4 to 5 for example, so a reader comparing counts can notice a
    // second command identical to the first.
    const int32_t written = record.mWritten + 1;
    // A newer command overwrites the earlier one; there is no queue. The target is kept as an
    // actor handle, not as a raw pointer.
    record = tSurvivorCommandRecord{command.mCode, tActorHandle::Of(command.mTarget), command.mHeading, command.mValue,
                                    command.mSeconds, written};
    dbLog("[MORALE] %s takes command %d\n", CharacterName(command.mSurvivor) != nullptr ? CharacterName(command.mSurvivor) : "?",
          command.mCode);
}

void cGameMoraleWorld::SendLeave(cGameActor* survivor) {
    cAIManager* ai = GetGameServicesAI();
    cBroadcastManager* broadcasts = ai != nullptr ? ai->GetBroadcastManager() : nullptr;
    // With no broadcast manager or no survivor the request is dropped and the caller is not told.
    if (broadcasts == nullptr || survivor == nullptr) return;
    cNPCPartyBroadcastEvent event;
    event.SetNameText(survivor, CharacterName(survivor) != nullptr ? CharacterName(survivor) : "");
    // The routing has to be set before the broadcast below. Nothing in this method changes the
    // party itself: it sends the request to the host.
    event.mRoutingMode = BROADCAST_HOST_ONLY;
    broadcasts->Broadcast(event, "moralemanager", __LINE__);
}

void cGameMoraleWorld::SetHitBy(cGameActor* npc, cGameActor* attacker, float distance, float weight) {
    cNPCStatusInfo* status = npc != nullptr ? npc->GetNPCStatusInfo() : nullptr;
    if (status == nullptr) return;
    tHitByRecord& record = status->mSurvivor.mHitBy;
    // Only the attacker, distance and weight are replaced; mValue keeps what ClearHitBy last
    // stored in it.
    record.mAttacker = tActorHandle::Of(attacker);
    record.mDistance = distance;
    record.mWeight = weight;
}

void cGameMoraleWorld::ClearHitBy(cGameActor* npc, int32_t value) {
    cNPCStatusInfo* status = npc != nullptr ? npc->GetNPCStatusInfo() : nullptr;
    if (status == nullptr) return;
    // The whole record is reset first and the value stored afterwards; the other way round the
    // reset would wipe the value.
    status->mSurvivor.mHitBy = tHitByRecord();
    status->mSurvivor.mHitBy.mValue = value;
}

COORD3 cGameMoraleWorld::GetZombiePosition(const cZombieInfo* zombie) {
    return zombie != nullptr ? zombie->GetPosition() : COORD3(0.0f, 0.0f, 0.0f);
}

bool cGameMoraleWorld::FollowsOtherThan(const cGameActor* npc, const cGameActor* other) {
    const cNPCStatusInfo* status = npc != nullptr ? npc->GetNPCStatusInfo() : nullptr;
    // False for an NPC that follows nobody. With a null other, any follow target at all makes it
    // true.
    return status != nullptr && status->mSurvivor.mFollowTarget != nullptr && status->mSurvivor.mFollowTarget != other;
}

// The survivor state word its logic reads, as the level's events set it.
void cGameMoraleWorld::SetStateValue(cGameActor* npc, int32_t value) {
    cNPCStatusInfo* status = npc != nullptr ? npc->GetNPCStatusInfo() : nullptr;
    if (status == nullptr) return;
    // The state and its flag are written as a pair: each new state value also clears the flag,
    // even when the value itself does not change.
    status->mAIPart.mSurvivorState = value;
    status->mAIPart.mSurvivorStateFlag = false;
}

int32_t cGameMoraleWorld::GetCurrentLevel() {
    const cLevel* level = cLevel::Instance();
    // LEVEL_NONE stands for no level being loaded, so callers can compare level ids without a
    // separate test.
    return level != nullptr ? level->GetLevelId() : LEVEL_NONE;
}

// Hands over the address of an object with static storage, so the manager can hold it for as long
// as the program runs.
void InstallMoraleWorld() { cMoraleManager::SetDefaultWorld(&gWorld); }
// Clears the default world without checking that it is this one, so a world set by other code is
// removed as well.
void RemoveMoraleWorld() { cMoraleManager::SetDefaultWorld(nullptr); }
