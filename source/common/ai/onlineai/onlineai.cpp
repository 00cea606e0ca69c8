// The online AI's share of the actors: the animation goal records it sends and the received ones it
// applies.
#include "source/common/ai/onlineai/onlineai.h"

#include <cstring>

#include "source/common/assets/gameactors/humanactor.h"
#include "source/common/core/actormanager.h"
#include "source/common/core/scene.h"
#include "source/common/online/onlinesession.h"

void cOnlineAI::Update(float dt) {
    cScene* scene = GetScene();
    cActorManager* actors = scene != nullptr ? scene->GetActorManager() : nullptr;
    if (actors == nullptr) return;
    ++mAnimGoalFrames;
    if (!CanSendAnimGoals()) return;
    for (int32_t i = 0; i < NUM_ACTORS; ++i) {
        cGameActor* actor = actors->GetActiveActor(i);
        if (actor == nullptr || actor->mDormant || actor->IsRemote()) continue;
        const cPlayerActor* player = actor->AsPlayerActor();
        const bool localPlayer = player != nullptr && player->IsLocalPlayer();
        cHumanActor* human = dynamic_cast<cHumanActor*>(actor);
        if (human == nullptr || (!localPlayer && !actor->IsNPC())) continue;
        human->SendAnimGoalUpdate(dt);
    }
}

bool cOnlineAI::CanSendAnimGoals() const { return IsNetworkSessionActive() && !mAnimGoalSyncSuspended; }

bool cOnlineAI::SendAnimGoal(int32_t senderKind, int32_t senderIndex, const uint8_t* record, int32_t length) {
    cP2PConnMesh* mesh = GetConnectedMesh();
    if (mesh == nullptr || record == nullptr || length != ANIM_GOAL_UNIT - ANIM_GOAL_HEADER) return false;
    uint8_t unit[ANIM_GOAL_UNIT];
    unit[0] = static_cast<uint8_t>(senderKind);
    unit[1] = static_cast<uint8_t>(senderIndex);
    std::memcpy(unit + ANIM_GOAL_HEADER, record, static_cast<size_t>(length));
    if (!mesh->SendAnimGoalUnit(unit, ANIM_GOAL_UNIT)) return false;
    ++mAnimGoalSends;
    return true;
}

void cOnlineAI::ProcessRemoteAnimGoal(cHumanActor& actor) { actor.ApplyReceivedGoal(); }
