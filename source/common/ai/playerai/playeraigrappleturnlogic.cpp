// The grapple turn's frame.
#include "source/common/ai/playerai/playeraigrappleturnlogic.h"

#include <cmath>

#include "source/common/ai/interface/playerinterface.h"
#include "source/common/ai/playerai/playerai.h"
#include "source/common/ai/zombieinfo.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/core/config.h"
#include "source/common/core/scene.h"

namespace {
// Turns a grappled actor toward the zombie holding it, or away from it. Step rejects null
// arguments and the two switches first, then lets FaceGrabbedZombie write the command. Only when
// that succeeds does it clear the time of action 0, and not for a remote actor. The three virtual
// methods at the end are the points where the switches and the player interface are reached.
constexpr float HALF_TURN = 3.14159265f;
}  // namespace

bool cPlayerAIGrappleTurnLogic::Step(cGameActor* actor, tActorCommand* command) {
    if (actor == nullptr || command == nullptr) return false;
    if (AreGrapplesDisabled() || IsAutomatedPlayerOn()) return false;
    if (!FaceGrabbedZombie(*actor, *command)) return false;
    // The grapple takes the jump press the struggle would otherwise see again.
    if (!actor->IsRemote()) ClearActionTime(*actor, 0);
    return true;
}

// Once a zombie is found the result is true even if no heading is written, so the grapple goal
// holds the command while the actor already faces the right way.
bool cPlayerAIGrappleTurnLogic::FaceGrabbedZombie(cGameActor& actor, tActorCommand& command) {
    const cHumanStatusInfo& status = actor.GetStatusInfo();
    const cZombieInfo* zombie = status.mGrapple.GetGrapplingZombie();
    if (zombie == nullptr) return false;
    const tGrappleInfo& grapple = status.mGrapple.mInfo;
    command.mType = GOAL_ZOMBIEGRAPPLE;
    command.mZombieGrapple.mUseHeading = false;
    // An opening kind ignores mTurnHeld: kind 4 turns even with it set, while kind 5 with it set
    // keeps its heading.
    if (IsOpeningGrappleKind(grapple.mState) || !grapple.mTurnHeld) {
        const COORD3 offset = zombie->GetPosition() - actor.GetPosition();
        float heading = std::atan2(offset.x, offset.z);
        // An opening angle within a quarter turn of zero flips the heading by half a turn, so the
        // actor faces straight away from the zombie.
        if (std::fabs(grapple.mOpeningAngle) < HALF_TURN / 2.0f) heading = WrapAngle(heading + HALF_TURN);
        if (std::fabs(WrapAngle(heading - actor.GetHeading())) > TURN_THRESHOLD) {
            command.mZombieGrapple.mUseHeading = true;
            command.mZombieGrapple.mHeading = heading;
        }
    }
    return true;
}

bool cPlayerAIGrappleTurnLogic::AreGrapplesDisabled() const { return gConfig.zombie_grapples_disabled != 0; }

bool cPlayerAIGrappleTurnLogic::IsAutomatedPlayerOn() const {
    // The automated player's own switch; the automated player sets and clears it.
    return gAutomatedPlayerEnabled;
}

void cPlayerAIGrappleTurnLogic::ClearActionTime(const cGameActor& actor, int32_t action) {
    cScene* scene = SceneFor(actor);
    if (cPlayerInterface* input = scene != nullptr ? scene->GetPlayerInterface() : nullptr)
        input->ClearActionTime(&actor, action);
}
