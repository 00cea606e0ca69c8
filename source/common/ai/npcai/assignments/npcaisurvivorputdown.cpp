// The survivor logic's put-down space checks: short rays from the hips decide whether what an actor
// carries goes down in front of it, or behind it when the front is blocked and the back is free.
#include <cmath>

#include "library/physicslib/common/physicsobject.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/npcai/assignments/npcaisurvivorlogic.h"
#include "source/common/ai/physics/worldcollisionlistener.h"
#include "source/common/ai/physics/worldphysics.h"
#include "source/common/ai/zombieinfo.h"
#include "source/common/ai/zombiestates.h"
#include "source/common/assets/assetfactoryobjects/item/actoritems.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/assets/gameactors/humanactor.h"

namespace {

constexpr uint8_t PROP_OPTION_PASS_THROUGH = 0x2;

// A direction turned about the up axis (headings from +z toward +x).
COORD3 Turned(const COORD3& direction, float angle) {
    const float c = std::cos(angle), s = std::sin(angle);
    return COORD3(direction.x * c + direction.z * s, direction.y, -direction.x * s + direction.z * c);
}

void WriteCommand(tActorCommand& command, cDynamicProp* object, const COORD3& direction, bool value) {
    command.mType = GOAL_PUTDOWN;
    command.mPutDown.mTarget = object;
    command.mPutDown.mDirection = direction;
    command.mPutDown.mByte = value;
}

}  // namespace

bool cNPCAISurvivorLogic::IsPutDownRayBlocked(const COORD3& from, const COORD3& to) {
    cRayCastHit hit;
    if (!WorldRayCast(nullptr, from, to, &hit)) return false;
    const cPhysicsObject* object = hit.mObject;
    if (object == nullptr || object->mOwner == nullptr || object->mType != cWorldCollisionListener::TYPE_PROP)
        return true;
    const cProp* prop = static_cast<cProp*>(object->mOwner)->AsDynamicProp();
    if (prop == nullptr) return true;
    const auto* dynamic = static_cast<const cDynamicProp*>(prop);
    // What someone holds or what hangs on a parent, and a prop marked to let rays through, do not block.
    return !dynamic->IsHeldOrAttached() && (dynamic->mOptions & PROP_OPTION_PASS_THROUGH) == 0;
}

bool cNPCAISurvivorLogic::CanPutDownInFront(cGameActor* carried, cGameActor* carrier) {
    if (carrier == nullptr) return false;
    COORD3 facing = carrier->GetObjectForwardVector();
    if (auto* human = dynamic_cast<cHumanActor*>(carrier)) facing = human->GetHeadingVector();
    COORD3 direction;
    facing.GetNormalized(direction);
    if (const cSurvivorItem* survivor = SurvivorItemOf(carried)) {
        if (survivor->mPutDownMode == PUT_DOWN_MODE_SIDE) direction = Turned(direction, 1.5707964f);
        if (survivor->mPutDownMode == PUT_DOWN_MODE_BACK) direction = -direction;
    }
    const COORD3 at = carrier->GetPosition();
    const COORD3 origin(at.x, at.y + PUT_DOWN_RAISE, at.z);
    for (float turn : {FRONT_RAY_TURN, -FRONT_RAY_TURN, 0.0f})
        if (IsPutDownRayBlocked(origin, origin + Turned(direction, turn) * FRONT_RAY_LENGTH)) return false;
    return true;
}

void cNPCAISurvivorLogic::WritePutDown(cGameActor* actor, tActorCommand* command, cDynamicProp* object, bool value) {
    if (actor == nullptr || command == nullptr) return;
    cHumanStatusInfo& status = actor->GetStatusInfo();
    cZombieInfo* zombie = status.mGrapple.GetHeldZombie();
    const COORD3 forward = actor->GetObjectForwardVector();
    // A flag left from an earlier put-down would send this one behind the actor too.
    status.mPutDownBehind = false;
    if (object != nullptr && zombie == nullptr) {
        const COORD3 at = actor->GetPosition();
        const COORD3 origin(at.x, at.y + PUT_DOWN_RAISE, at.z);
        auto blocked = [&](const COORD3& along) {
            for (float turn : {0.0f, PUT_DOWN_RAY_TURN, -PUT_DOWN_RAY_TURN})
                if (IsPutDownRayBlocked(origin, origin + Turned(along, turn) * PUT_DOWN_RAY_LENGTH)) return true;
            return false;
        };
        if (blocked(forward) && !blocked(-forward)) {
            WriteCommand(*command, object, forward, value);
            status.mPutDownBehind = true;
            return;
        }
    }
    WriteCommand(*command, object, forward, value);
    if (zombie != nullptr && zombie->GetState() == ZOMBIESTATE_HELDBYACTOR) zombie->ReleaseFromActor(actor);
}
