// The online AI's share of the actors: the animation goal records it sends and the received ones it
// applies.
#include "source/common/ai/onlineai/onlineai.h"

#include <cstring>

#include "source/common/ai/aimanager.h"
#include "source/common/ai/broadcastmanager.h"
#include "source/common/assets/gameactors/humanactor.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/actormanager.h"
#include "source/common/core/scene.h"
#include "source/common/flow/flow.h"
#include "source/common/online/onlinesession.h"

// Clearing comes first and happens even without a scene or a session, so candidates offered after
// one update last only until the next. The frame counter advances whenever there is an actor
// manager, even while sending is off.
void cOnlineAI::Update(float dt) {
    // The candidate lists name last frame's zombies, which may be gone now.
    ClearZombieCandidates();
    cScene* scene = GetScene();
    cActorManager* actors = scene != nullptr ? scene->GetActorManager() : nullptr;
    if (actors == nullptr) return;
    ++mAnimGoalFrames;
    if (!CanSendAnimGoals()) return;
    SendNPCAnimGoalUpdates(dt);
}

void cOnlineAI::NoteCharacterLoading(cGameActor* actor, bool finished) {
    cScene* scene = GetScene();
    if (actor == nullptr || scene == nullptr) return;
    const int32_t slot = scene->GetLocalUserPlayer();
    // The local player's loaded mark is changed first, in offline games too; only a connected
    // network game goes on to broadcast it.
    if (finished)
        actor->SetLoadedFor(slot);
    else
        actor->ClearLoadedFor(slot);
    if (!IsNetworkGameConnected()) return;
    cAIManager* ai = scene->GetAIManager();
    cBroadcastManager* broadcasts = ai != nullptr ? ai->GetBroadcastManager() : nullptr;
    if (broadcasts == nullptr) return;
    // The first argument is 0 when loading has finished and 1 when it begins.
    cCharacterLoadingBroadcastEvent event(finished ? 0 : 1, slot, actor, false);
    broadcasts->Broadcast(event, __FILE__, __LINE__);
}

void cOnlineAI::SendLocalPlayerAnimGoalStep(float dt) {
    if (!IsGameplayFlow() || !CanSendAnimGoals()) return;
    cScene* scene = GetScene();
    cActorManager* actors = scene != nullptr ? scene->GetActorManager() : nullptr;
    cPlayerActor* player = actors != nullptr ? actors->GetPlayer(scene->GetLocalUserPlayer()) : nullptr;
    // A remote player's goals are not sent from here, since this step speaks only for a player
    // controlled on this machine.
    if (player == nullptr || player->mDormant || player->IsRemote()) return;
    player->SendAnimGoalUpdate(dt);
}

void cOnlineAI::ClearZombieCandidates() {
    for (tZombieCandidateList& list : mZombieCandidates) list = tZombieCandidateList{};
}

void cOnlineAI::AddZombieCandidate(cZombieInfo* zombie, float score) {
    cScene* scene = GetScene();
    // Without a scene the candidate goes to player 0's list.
    const int32_t player = scene != nullptr ? scene->GetLocalUserPlayer() : 0;
    if (player < 0 || player >= NUM_PLAYERS) return;
    tZombieCandidateList& list = mZombieCandidates[player];
    // Offers are counted before the capacity test, so mOfferedCount can exceed mStoredCount: three
    // offers beyond MAX_CANDIDATES raise only the offered count.
    ++list.mOfferedCount;
    // A full list keeps its earliest entries; a later zombie is dropped whatever its score.
    if (list.mStoredCount >= tZombieCandidateList::MAX_CANDIDATES) return;
    list.mEntries[list.mStoredCount++] = {zombie, score};
}

bool cOnlineAI::IsGameplayFlow() const {
    const cFlow* flow = cFlow::Instance();
    return flow != nullptr && flow->IsGameplayFlowActive();
}

bool cOnlineAI::IsNPCAnimGoalSender(const cNPCActor* npc) {
    // A peer knows an NPC only by its network id; a free (dormant) slot holds no NPC.
    return npc != nullptr && !npc->mDormant && npc->GetNetworkId() != cNPCActor::NO_NETWORK_ID && !npc->IsRemote() &&
           !npc->IsInactive();
}

void cOnlineAI::SendNPCAnimGoalUpdates(float dt) {
    cScene* scene = GetScene();
    cActorManager* actors = scene != nullptr ? scene->GetActorManager() : nullptr;
    if (actors == nullptr || !IsGameplayFlow()) return;
    for (int32_t slot = 0; slot < NUM_NPC_SLOTS; ++slot) {
        cNPCActor* npc = actors->GetNPC(slot);
        // Each NPC is tested every time, so one that turns dormant, remote or inactive stops
        // sending at the next update.
        if (IsNPCAnimGoalSender(npc)) npc->SendAnimGoalUpdate(dt);
    }
}

// Both the NPC updates and the local player's step pass through this test, so suspending the sync
// stops both.
bool cOnlineAI::CanSendAnimGoals() const { return IsNetworkSessionActive() && !mAnimGoalSyncSuspended; }

bool cOnlineAI::SendAnimGoal(int32_t senderKind, int32_t senderIndex, const uint8_t* record, int32_t length) {
    cP2PConnMesh* mesh = GetConnectedMesh();
    // The record must fill the unit exactly after its header; a shorter or longer one is refused
    // before anything is copied.
    if (mesh == nullptr || record == nullptr || length != ANIM_GOAL_UNIT - ANIM_GOAL_HEADER) return false;
    uint8_t unit[ANIM_GOAL_UNIT];
    // Kind and index take one byte each, so only values from 0 to 255 arrive unchanged.
    unit[0] = static_cast<uint8_t>(senderKind);
    unit[1] = static_cast<uint8_t>(senderIndex);
    std::memcpy(unit + ANIM_GOAL_HEADER, record, static_cast<size_t>(length));
    // A unit the mesh does not accept is not counted in mAnimGoalSends, and the caller gets false.
    if (!mesh->SendAnimGoalUnit(unit, ANIM_GOAL_UNIT)) return false;
    ++mAnimGoalSends;
    return true;
}

// The actor already holds the received goal; this only tells it to apply it.
void cOnlineAI::ProcessRemoteAnimGoal(cHumanActor& actor) { actor.ApplyReceivedGoal(); }
