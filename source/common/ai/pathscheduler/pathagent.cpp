// The AI target as a path agent: its work space, its own physics object, its mode and its off-view
// move, by kind.
#include <cstdint>

#include "library/physicslib/common/physicsobject.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/npcai/npcai.h"
#include "source/common/ai/physics/actorproxies.h"
#include "source/common/ai/zombieinfo.h"
#include "source/common/assets/gameactors/actorstatusinfo/humanstatusinfo.h"
#include "source/common/assets/gameactors/aitarget.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/core/game.h"
#include "source/common/core/scene.h"

namespace {

constexpr int32_t MODE_9 = 9;

// Null stands for a missing scene, AI manager or member, so callers test one pointer. The cast is
// unchecked and relies on the AI_MEMBER_NPC_AI slot holding a cNPCAI.
cNPCAI* NPCAIOf(const cScene* scene) {
    const cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    cAIInterface* member = ai != nullptr ? ai->GetMember(AI_MEMBER_NPC_AI) : nullptr;
    return static_cast<cNPCAI*>(member);
}

}  // namespace

// Null means the target has no scene: its actor or zombie is gone, or its kind is none of these
// four. GetWorkSpace builds on this answer, so without a scene there is no work space either.
cScene* tAITarget::GetScene() const {
    switch (mKind) {
        case KIND_ACTOR:
            if (const cGameActor* actor = GetActor()) return actor->GetGameScene();
            break;
        case KIND_ZOMBIE:
            if (const cZombieInfo* zombie = GetZombie()) return zombie->mScene;
            break;
        case KIND_LOCAL_PLAYER: return mScene;
        case KIND_OBJECT:
            // A prop with no scene of its own falls through to the running game's scene, like a
            // plain object.
            if (const cDynamicProp* prop = GetProp(); prop != nullptr && prop->mScene != nullptr) return prop->mScene;
            // Other objects live in the running game's scene.
            return GetObject() != nullptr || GetProp() != nullptr ? cGame::CurrentGameScene() : nullptr;
        default: break;
    }
    return nullptr;
}

// Actors and the local player get the work space kept for their actor. Zombies and objects share
// one, so a search there can be displaced by another agent's; the scheduler notices this through
// mSearchOwner and starts the search again.
cWorkSpace* tAITarget::GetWorkSpace() const {
    cNPCAI* npcAI = NPCAIOf(GetScene());
    if (npcAI == nullptr) return nullptr;
    switch (mKind) {
        case KIND_ACTOR:
        case KIND_LOCAL_PLAYER: return npcAI->GetAgentWorkSpace(GetActor());
        case KIND_ZOMBIE:
        case KIND_OBJECT: return IsValid() ? npcAI->GetWorkSpace(cNPCAI::SHARED_WORK_SPACE) : nullptr;
        default: return nullptr;
    }
}

cPhysicsObject* tAITarget::GetPhysicsObject() const {
    switch (mKind) {
        case KIND_ACTOR:
        case KIND_LOCAL_PLAYER:
            if (const cGameActor* actor = GetActor()) return actor->mProxy;
            break;
        case KIND_ZOMBIE:
            if (const cZombieInfo* zombie = GetZombie()) return zombie->mPhysicsObject;
            break;
        case KIND_OBJECT:
            if (const cDynamicProp* prop = GetProp()) return prop->GetPhysicsObject();
            break;
        default: break;
    }
    return nullptr;
}

// The local player has a physics object but reports none here, which makes the follow step skip
// its height correction and so never move or clear a plan for height.
cPhysicsObject* tAITarget::GetOwnObject() const { return mKind == KIND_LOCAL_PLAYER ? nullptr : GetPhysicsObject(); }

bool tAITarget::IsInMode9() const {
    const cGameActor* actor = mKind == KIND_ACTOR ? GetActor() : nullptr;
    return actor != nullptr && actor->GetStatusInfo().mNpcMode == MODE_9;
}

// Puts the agent at the point and keeps its heading, which is read before the move and set again
// after it. False means nothing was moved: the actor or zombie is gone, or the kind is one that
// can't be placed, such as the local player or an object.
bool tAITarget::MoveTo(const COORD3& point) const {
    switch (mKind) {
        case KIND_ACTOR:
            if (cGameActor* actor = GetActor()) {
                const float heading = actor->GetHeading();
                actor->SetPosition(point);
                actor->SetHeading(heading);
                return true;
            }
            break;
        case KIND_ZOMBIE:
            if (cZombieInfo* zombie = GetZombie()) {
                const float heading = zombie->GetHeading();
                zombie->SetPosition(point, true);
                zombie->SetHeading(heading);
                return true;
            }
            break;
        default: break;
    }
    return false;
}
