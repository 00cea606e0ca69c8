// The NPC manager's registry, the survivor notifications it forwards and its per-frame bookkeeping.
#include "source/common/ai/npcmanager/npcmanager.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "library/physicslib/common/physicsobject.h"
#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/hash.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/broadcastmanager.h"
#include "source/common/ai/missionmanager/missionqueries.h"
#include "source/common/ai/physics/worldphysics.h"
#include "source/common/assets/assetfactoryobjects/item/actoritems.h"
#include "source/common/assets/gameactors/actorstatusinfo/npcstatusinfo.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/core/actormanager.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/game.h"
#include "source/common/core/scene.h"
#include "source/common/render/renderview.h"

namespace {

// The occlusion rays meet what the camera's kind of query meets: layers 6 (the static world) and 17 (props).
constexpr uint32_t OCCLUSION_RAY_TYPE = 1u << 2;
// Bits 6 and 17 give 64 + 131072 = 131136.
constexpr uint32_t OCCLUSION_RAY_MASK = (1u << 6) | (1u << 17);

}  // namespace

// The scene is not needed, as the viewport belongs to the game. On false the output is left
// untouched, so callers must test the result before using it.
bool cNPCManagerWorld::GetMainCameraPosition(cScene*, COORD3& out) {
    cGame* game = cGame::Instance();
    cRenderView* view = game != nullptr ? game->GetViewport(cGame::MAIN_VIEWPORT) : nullptr;
    if (view == nullptr) return false;
    out = view->GetCamera().mPosition;
    return true;
}

bool cNPCManagerWorld::IsInMainCameraView(cScene* scene, const cGameActor& actor) {
    cActorManager* actors = scene != nullptr ? scene->GetActorManager() : nullptr;
    return actors != nullptr && actors->IsInMainCameraView(&actor);
}

bool cNPCManagerWorld::IsRayBlocked(const COORD3& from, const COORD3& to) {
    cPhysicsObject filter(OCCLUSION_RAY_TYPE, OCCLUSION_RAY_MASK, 0);
    cRayCastHit hit;
    // Only the yes or no matters here; the hit details are discarded.
    return WorldRayCast(&filter, from, to, &hit);
}

bool cNPCManagerWorld::IsLineOfSightClear(const COORD3& from, const COORD3& to) {
    // A surface that stops rays from one side only still breaks the sight. The second ray is cast
    // only when the first is clear.
    return !IsRayBlocked(from, to) && !IsRayBlocked(to, from);
}

int32_t cNPCManagerWorld::GetCurrentMissionId(cScene* scene) {
    const cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    const cMissionManager* missions = ai != nullptr ? ai->GetMissionManager() : nullptr;
    // The leading colons pick the free function; without them the name would find this method,
    // which takes a scene. The -1 for no mission manager cannot equal OCCLUSION_MISSION.
    return missions != nullptr ? ::GetCurrentMissionId(*missions) : -1;
}

void cNPCManagerWorld::Broadcast(cScene* scene, cBroadcastEvent& event, int32_t line) {
    cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    cBroadcastManager* broadcasts = ai != nullptr ? ai->GetBroadcastManager() : nullptr;
    if (broadcasts != nullptr) broadcasts->Broadcast(event, "npcmanager.cpp", line);
}

void UpdateCameraSeenMeter(float& meter, bool seen, float rise, float fall) {
    // With the manager's steps of 0.02 and 0.05, a meter takes about 50 updates to fill from 0 and
    // about 20 to empty from 1.
    meter = std::clamp(seen ? meter + rise : meter - fall, 0.0f, 1.0f);
}

cNPCManager* cNPCManager::Of(cScene* scene) {
    cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    // The cast is unchecked: it relies on this member slot holding nothing but a cNPCManager.
    return ai != nullptr ? static_cast<cNPCManager*>(ai->GetMember(AI_MEMBER_NPC_MANAGER)) : nullptr;
}

// The world set through SetWorld is not touched, so it survives a new Init.
void cNPCManager::Init() {
    for (int32_t i = 0; i < MAX_ENTRIES; ++i) {
        mEntries[i] = nullptr;
        mOcclusionFlags[i] = 0;
    }
    for (float& meter : mSeenMeters) meter = 0.0f;
    mRoundRobinIndex = 0;
    mCount = 0;
}

void cNPCManager::RegisterNPC(cGameActor* actor) {
    if (actor == nullptr) return;
    // A repeated registration leaves before the resets below, so the actor keeps its flag and its
    // meter.
    for (int32_t i = 0; i < mCount; ++i)
        if (mEntries[i] == actor) return;
    if (mCount >= MAX_ENTRIES) {
        const cNPCItem* definition = actor->GetCharacterDefinition();
        dbLog(REFUSED_LOG, MAX_ENTRIES,
              definition != nullptr && definition->GetName() != nullptr ? definition->GetName() : "an actor");
        return;
    }
    // Entries stay packed: indices 0 to mCount - 1 hold actors and the rest are null. Loops
    // elsewhere in this class depend on it.
    mEntries[mCount] = actor;
    mOcclusionFlags[mCount] = 0;
    ++mCount;
    cActorManager* actors = GetScene() != nullptr ? GetScene()->GetActorManager() : nullptr;
    // Meters go by the actor manager's NPC slot, not by registry index, and the two can differ.
    // SetSeenMeter ignores an index outside the slots.
    if (actors != nullptr) SetSeenMeter(actors->GetNPCIndex(actor), 0.0f);
}

void cNPCManager::UnregisterNPC(cGameActor* actor) {
    for (int32_t i = 0; i < mCount; ++i) {
        if (mEntries[i] != actor) continue;
        // Removing B from A, B, C, D leaves A, C, D and a null. Each flag moves with its actor,
        // otherwise C would inherit B's occlusion result. The round-robin index is not adjusted
        // here; UpdateOcclusion brings it back into range.
        for (int32_t j = i; j + 1 < mCount; ++j) {
            mEntries[j] = mEntries[j + 1];
            mOcclusionFlags[j] = mOcclusionFlags[j + 1];
        }
        --mCount;
        mEntries[mCount] = nullptr;
        mOcclusionFlags[mCount] = 0;
        return;
    }
}

template <typename tCall>
void cNPCManager::ForEachSurvivor(tCall call) {
    // Walks the whole array, relying on the unused tail being null. It runs over the live entries,
    // not a copy, so a callback that unregisters an actor shifts the ones still to come.
    for (cGameActor* actor : mEntries) {
        if (actor == nullptr || !actor->IsSurvivorNPC()) continue;
        if (cSurvivorItem* survivor = actor->GetSpawnCharacter()->As<cSurvivorItem>()) call(*survivor);
    }
}

void cNPCManager::ForwardNPCHitPlayer(tAIWord attacker, tAIWord victim, tAIWord prop, tAIWord attackType,
                                      tAIWord damage, tAIWord hitDetails) {
    ForEachSurvivor([&](cSurvivorItem& survivor) {
        // Only the attacker's word is turned into an actor pointer; the other words are passed on
        // as they came.
        survivor.OnSurvivorNotification(reinterpret_cast<cGameActor*>(attacker), victim, prop, attackType, damage,
                                        hitDetails);
    });
}

void cNPCManager::ForwardPartyJoin(tAIWord npc, tAIWord flag) {
    ForEachSurvivor([&](cSurvivorItem& survivor) {
        survivor.OnSurvivorEvent(reinterpret_cast<cGameActor*>(npc), static_cast<int32_t>(flag));
    });
}

void cNPCManager::ForwardNPCDeath(tAIWord killer, cGameActor* npc) {
    ForEachSurvivor(
        [&](cSurvivorItem& survivor) { survivor.OnSurvivorKilled(reinterpret_cast<cGameActor*>(killer), npc); });
}

void cNPCManager::ForwardPartyNotice(cGameActor* actor, int32_t npcName) {
    ForEachSurvivor([&](cSurvivorItem& survivor) { survivor.OnSurvivorAngered(actor, npcName); });
}

void cNPCManager::OnLevelShutdown() {
    // No null check is needed because entries below mCount are never null.
    for (int32_t i = 0; i < mCount; ++i) mEntries[i]->InvalidateSurroundings();
}

cGameActor* cNPCManager::FindNPCByName(const char* name) const {
    if (name == nullptr) return nullptr;
    for (int32_t i = 0; i < mCount && i < MAX_ENTRIES; ++i) {
        const cNPCItem* definition = mEntries[i] != nullptr ? mEntries[i]->GetCharacterDefinition() : nullptr;
        // The comparison is case-sensitive, and among NPCs that share a name the earliest
        // registered one wins.
        if (definition != nullptr && definition->GetName() != nullptr && std::strcmp(definition->GetName(), name) == 0)
            return mEntries[i];
    }
    return nullptr;
}

// The frame time is ignored: the meter steps are per update, so their speed follows the frame
// rate.
void cNPCManager::Update(float) {
    cScene* scene = GetScene();
    cActorManager* actors = scene != nullptr ? scene->GetActorManager() : nullptr;
    if (actors != nullptr) {
        // This walks the actor manager's slots, not the registry, so an active NPC that was never
        // registered, or was refused, has its meter updated too.
        for (int32_t slot = 0; slot < NUM_NPC_SLOTS; ++slot) {
            cNPCActor* npc = actors->GetNPC(slot);
            if (npc == nullptr || !npc->IsActive()) continue;
            UpdateNPCCameraVisibility(*npc, SEEN_METER_RISE, SEEN_METER_FALL);
        }
    }
    UpdateOcclusion();
    CheckPlayerProximity();
}

bool cNPCManager::UpdateNPCCameraVisibility(cGameActor& npc, float rise, float fall) {
    cScene* scene = GetScene();
    cActorManager* actors = scene != nullptr ? scene->GetActorManager() : nullptr;
    const int32_t slot = actors != nullptr ? actors->GetNPCIndex(&npc) : -1;
    if (npc.GetNPCStatusInfo() == nullptr || slot < 0 || slot >= NUM_METERS) return false;
    // Seen is the default, so the meter also rises when there is no main camera to test from.
    bool seen = true;
    bool tested = false;
    COORD3 camera;
    if (npc.IsPlayerControlState2() && mWorld->GetMainCameraPosition(scene, camera)) {
        const cNPCItem* definition = npc.GetCharacterDefinition();
        const int32_t kind = definition != nullptr ? definition->mNPCType : -1;
        COORD3 target = npc.GetStatusInfo().GetPosition();
        // Only the sight target is raised; the NPC's own position is a copy and stays as it was.
        if (kind == RAISED_SIGHT_KIND) target.y += RAISED_SIGHT_HEIGHT;
        tested = mWorld->IsLineOfSightClear(camera, target);
        seen = tested;
        // Seen and the return value part ways here. An NPC of kind 17 behind a wall in state 300
        // has its meter rise, yet the method returns false because the line of sight was blocked.
        if (!seen && kind == STATE_SEEN_KIND) {
            const int32_t state = npc.GetStatusInfo().GetCurrentAnimState();
            seen = state != UNSEEN_STATES[0] && state != UNSEEN_STATES[1];
        }
    }
    UpdateCameraSeenMeter(mSeenMeters[slot], seen, rise, fall);
    return tested;
}

void cNPCManager::UpdateOcclusion() {
    if (mCount <= 0) return;
    // The count may have shrunk since the last update: index 9 with 7 entries left becomes 2. A
    // remainder keeps its sign in C++, so a negative index is shifted up, as -1 becomes 6.
    mRoundRobinIndex %= mCount;
    if (mRoundRobinIndex < 0) mRoundRobinIndex += mCount;
    // One entry is handled per update to limit the ray casts, so with 10 entries a flag can be up
    // to 10 updates old.
    const int32_t index = mRoundRobinIndex;
    cGameActor* actor = mEntries[index];
    const cNPCItem* definition = actor != nullptr ? actor->GetCharacterDefinition() : nullptr;
    const int32_t bossKind = definition != nullptr ? definition->mBossType : -1;
    const int32_t character = definition != nullptr ? definition->mFullName : 0;
    const bool missionCharacter =
        std::find(std::begin(OCCLUSION_MISSION_CHARACTERS), std::end(OCCLUSION_MISSION_CHARACTERS), character) !=
        std::end(OCCLUSION_MISSION_CHARACTERS);
    // Hidden is the default and stands when no main camera is found.
    uint8_t flag = 1;
    COORD3 camera;
    // The order of the cases matters: the mission's characters are shown even if their boss kind
    // is one that is otherwise hidden.
    if (mWorld->GetCurrentMissionId(GetScene()) == OCCLUSION_MISSION && missionCharacter) {
        flag = 0;
    } else if (std::find(std::begin(ALWAYS_HIDDEN_BOSS_KINDS), std::end(ALWAYS_HIDDEN_BOSS_KINDS), bossKind) !=
               std::end(ALWAYS_HIDDEN_BOSS_KINDS)) {
        flag = 1;
    } else if (character == NEVER_HIDDEN_CHARACTER) {
        flag = 0;
    } else if (actor != nullptr && mWorld->GetMainCameraPosition(GetScene(), camera)) {
        const COORD3 position = actor->GetStatusInfo().GetPosition();
        const COORD3 toNPC = position - camera;
        // The squared limit of 2500 is a distance of 50, and exactly 50 is still tested. Both
        // checks come before the rays so that a far or off-screen NPC costs no cast.
        if (Dot(toNPC, toNPC) > OCCLUSION_RANGE_SQUARED || !mWorld->IsInMainCameraView(GetScene(), *actor)) {
            flag = 1;
        } else if (!mWorld->IsRayBlocked(camera, position)) {
            flag = 0;
        } else {
            // A blocked position is not enough to hide the NPC; its hold position must be blocked
            // as well. Without NPC status the fallback simply repeats the first ray.
            const cNPCStatusInfo* npc = actor->GetNPCStatusInfo();
            const COORD3 hold = npc != nullptr ? npc->mHoldPosition : position;
            flag = mWorld->IsRayBlocked(camera, hold) ? 1 : 0;
        }
    }
    mOcclusionFlags[index] = flag;
    // The index may now equal mCount; the remainder at the next update wraps it to 0.
    ++mRoundRobinIndex;
}

void cNPCManager::CheckPlayerProximity() {
    cScene* scene = GetScene();
    cActorManager* actors = scene != nullptr ? scene->GetActorManager() : nullptr;
    // Only the local user's player is tested, so other players' distances to the NPCs play no part
    // here.
    cGameActor* player = scene != nullptr ? scene->GetPlayer(scene->GetLocalUserPlayer()) : nullptr;
    if (actors == nullptr || player == nullptr) return;
    for (int32_t slot = 0; slot < NUM_NPC_SLOTS; ++slot) {
        cNPCActor* npc = actors->GetNPC(slot);
        if (npc == nullptr || !npc->IsActive()) continue;
        const cNPCStatusInfo* status = npc->GetNPCStatusInfo();
        if (status == nullptr) continue;
        const float weight = status->GetInteractionWeight(player);
        // Both ends are excluded: 0 and 6 raise nothing, 5.9 does. Written as a negated range, the
        // test also rejects a weight that is not a number. The component is queried only once the
        // weight fits.
        if (!(weight > 0.0f && weight < TRIGGER_WEIGHT_LIMIT) || !status->QueryInteractionComponent()) continue;
        // Nothing remembers an earlier trigger, so the event goes out at every update while the
        // conditions hold.
        cMissionTriggerBroadcastEvent event;
        event.Set(player, npc);
        mWorld->Broadcast(scene, event, TRIGGER_SOURCE_LINE);
    }
}

void cNPCManager::OnActorHit(cGameActor* victim) {
    // The event's word is checked against the registry before it is used as an actor.
    bool registered = false;
    // Only pointers are compared, so an unregistered word is never dereferenced. The null test
    // keeps a null victim from matching.
    for (int32_t i = 0; i < mCount; ++i) registered = registered || (victim != nullptr && mEntries[i] == victim);
    if (!registered) return;
    cNPCItem* definition = victim->GetCharacterDefinition();
    if (definition == nullptr || definition->GetName() == nullptr) return;
    const char* name = definition->GetName();
    // This step is independent of the pre-join reaction below and happens whether or not the
    // definition asks for that reaction.
    if (victim->IsSurvivorNPC() && std::strcmp(name, HIT_DROPS_REQUEST_SURVIVOR) == 0 &&
        victim->GetCurrentAnimState(cGameActor::MAIN_ANIM_CONTROLLER) == HIT_DROPS_REQUEST_STATE)
        victim->GetStatusInfo().ClearAnimRequest();
    const cSurvivorItem* survivor = definition->As<cSurvivorItem>();
    if (survivor == nullptr || !survivor->mClearPrejoinWhenHitByPlayer) return;
    // The victim alone is the default group, kept when its name is not in HIT_GROUP or there is no
    // actor manager. The array has one place per group name, which bounds the filling below.
    cGameActor* group[std::size(HIT_GROUP)] = {victim};
    int32_t size = 1;
    const bool inGroup = std::any_of(std::begin(HIT_GROUP), std::end(HIT_GROUP),
                                     [&](const char* member) { return std::strcmp(name, member) == 0; });
    cActorManager* actors = GetScene() != nullptr ? GetScene()->GetActorManager() : nullptr;
    if (inGroup && actors != nullptr) {
        // Starts over because the victim is looked up by name along with the others; keeping it in
        // place would count it twice and could overrun the array. If srv_john is hit while
        // srv_kevin is absent and the other three are found, the size is 3.
        size = 0;
        for (const char* member : HIT_GROUP)
            if (cGameActor* npc = actors->FindNPCByName(member, false)) group[size++] = npc;
    }
    int32_t reacted = 0;
    for (int32_t i = 0; i < size; ++i) {
        // Members without NPC status are passed over, so the logged number can be smaller than the
        // group.
        if (cNPCStatusInfo* npc = group[i]->GetNPCStatusInfo()) {
            npc->ApplyGroupReaction();
            ++reacted;
        }
    }
    dbLog(GROUP_REACTION_LOG, name, reacted);
}

void cNPCManager::RaiseSpawnNameEvents() {
    cAIManager* ai = GetScene() != nullptr ? GetScene()->GetAIManager() : nullptr;
    // The party's listeners may change the registry; the walk goes over the entries as they stood.
    cGameActor* entries[MAX_ENTRIES];
    // The copy includes the null tail, which the loop skips through its null status.
    std::copy(std::begin(mEntries), std::end(mEntries), entries);
    for (cGameActor* actor : entries) {
        cNPCStatusInfo* npc = actor != nullptr ? actor->GetNPCStatusInfo() : nullptr;
        if (npc == nullptr || npc->mAIPart.mSpawnName[0] == '\0') continue;
        // Marked before the notification, so listeners already find the flag set. It is set even
        // when there is no AI manager to notify.
        npc->mAIPart.mSpawnNameNotified = true;
        if (ai != nullptr) ai->OnNotify117(reinterpret_cast<tAIWord>(actor), 1);
    }
}

void cNPCManager::ReleaseNPCAttachments() {
    for (cGameActor* npc : mEntries) {
        if (npc == nullptr) continue;
        cGameActor* holder = npc->GetStatusInfo().mCarrier.Get();
        // An NPC whose carrier handle resolves to nothing is not being carried and needs no event.
        if (holder == nullptr) continue;
        cAttachToNPCBroadcastEvent event;
        event.SetKind2(holder, npc);
        // This method changes neither actor itself; it only sends the event, one for each carried
        // NPC.
        mWorld->Broadcast(GetScene(), event, RELEASE_SOURCE_LINE);
    }
}
