// The ball's rider, as the game actor has it.
#include "source/common/ai/gameservices/rollableservices.h"

#include <cmath>

#include "library/physicslib/common/physicsproxyobject.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/attachmentmanager/attachmentmanager.h"
#include "source/common/ai/economyai/economyai.h"
#include "source/common/ai/gameservices/gamescene.h"
#include "source/common/fe/feinputowner.h"
#include "source/common/ai/gameservices/mountedproxy.h"
#include "source/common/ai/interface/playerinterface.h"
#include "source/common/ai/minigamemanager/minigamehamstroball.h"
#include "source/common/ai/minigamemanager/minigamemanager.h"
#include "source/common/ai/inventorymanager/inventorymanager.h"
#include "source/common/assets/gameactors/actorcomponents.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/camera/cameradirector.h"
#include "source/common/core/scene.h"
#include "source/common/storage/gamedata.h"
#include "source/common/storage/playerdatatracker.h"

namespace {

// Answers the ball's questions about its rider, the gyroscope and the hamstro ball minigame, and
// passes its requests on to the inventory, the attachments and the camera. The object holds no
// state. Questions about a rider start from that rider's own scene, while GetControllerState,
// which gets no actor, starts from the game services' scene. Each chain of managers may break at
// any link, and the answer is then a neutral one such as false, 0 or null.
cGameRollableServices gRollableServices;
// The controller state the ball drives a gyroscope in.
constexpr int32_t GYROSCOPE_CONTROLLER_STATE = 4;

}  // namespace

bool cGameRollableServices::IsRemote(const cGameActor& rider) { return rider.IsRemote(); }

bool cGameRollableServices::IsInputBlocked() { return cFEInputOwner::OwnsInput(); }

int32_t cGameRollableServices::GetControllerSlot(const cGameActor& rider) { return rider.mControllerIndex; }

COORD3 cGameRollableServices::GetForwardVector(const cGameActor& rider) {
    const float heading = rider.GetHeading();
    // Heading 0 gives (0, 0, 1) and a quarter turn gives (1, 0, 0). Sine and cosine of one angle
    // already make a unit vector, so no normalising is needed, and y stays 0 to keep it level.
    return {std::sin(heading), 0.0f, std::cos(heading)};
}

cPhysicsObject* cGameRollableServices::GetProxyBody(const cGameActor& rider) { return rider.mProxy; }

cDynamicProp* cGameRollableServices::GetHeldProp(const cGameActor& rider) { return rider.GetStatusInfo().GetHeldProp(); }

bool cGameRollableServices::GetMovementInput(const cGameActor& rider, COORD3& direction, float& weight) {
    cScene* scene = rider.GetGameScene();
    const cPlayerInterface* buttons = scene != nullptr ? scene->GetPlayerInterface() : nullptr;
    // The offset and the weight are zeroed first, so a rider without a scene or an interface
    // yields a zero direction and zero weight along with false.
    float offset[3] = {0.0f, 0.0f, 0.0f};
    weight = 0.0f;
    const bool moving = buttons != nullptr && buttons->GetTargetB(&rider, offset, &weight);
    // The direction is written on the false path too, so whether the rider is moving must be taken
    // from the return value.
    direction = COORD3(offset[0], offset[1], offset[2]);
    return moving;
}

void cGameRollableServices::SetProxyCollision(cGameActor& rider, uint32_t filter, bool entering) {
    SetMountedProxyCollision(rider, filter, entering);
}

void cGameRollableServices::RefreshHeldItem(cGameActor& rider) {
    // An actor for which no inventory is found is passed over without any sign to the caller.
    if (cInventoryManager* inventory = ActorInventory(&rider)) inventory->RefreshHeldItem(&rider);
}

void cGameRollableServices::DetachHeldObject(cGameActor& rider) {
    if (cAttachmentManager* attachments = ActorAttachments(&rider)) attachments->DetachHeldObject(&rider);
}

int32_t cGameRollableServices::GetGameOption(int32_t option) {
    const cGameData* data = cGameData::Instance();
    const cPlayerDataTracker* tracker = data != nullptr ? data->GetTracker() : nullptr;
    // Without game data or a tracker the answer is 0, which a caller cannot tell from a stored
    // value of 0.
    return tracker != nullptr ? tracker->GetCountByType(option) : 0;
}

void InstallRollableServices() { SetRollableServices(&gRollableServices); }

void RemoveRollableServices() {
    // Only this object is taken out; services installed over it stay.
    if (&GetRollableServices() == &gRollableServices) SetRollableServices(nullptr);
}

bool cGameRollableServices::GetGyroscopeCommand(const cGameActor& rider, tGyroscopeCommand& command) {
    cScene* scene = rider.GetGameScene();
    cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    const cEconomyAI* economy = ai != nullptr ? ai->GetEconomyAI() : nullptr;
    // The gyroscope has one actor at a time, so its command counts only for the rider that is that
    // very actor. For anyone else command is left untouched.
    if (economy == nullptr || economy->GetGyroscope().GetActor() != &rider) return false;
    economy->GetGyroscope().GetRideCommand(command);
    return true;
}

int32_t cGameRollableServices::GetControllerState() {
    cScene* scene = GetGameServicesScene();
    cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    const cEconomyAI* economy = ai != nullptr ? ai->GetEconomyAI() : nullptr;
    // The 1 also answers when there is no scene, AI manager or economy AI, so a missing link reads
    // like an idle gyroscope.
    return economy != nullptr && economy->GetGyroscope().IsActive() ? GYROSCOPE_CONTROLLER_STATE : 1;
}

namespace {

const cMiniGameHamstroBall* RunningHamstroBall(const cScene* scene) {
    cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    cMiniGameManager* minigames = ai != nullptr ? ai->GetMiniGameManager() : nullptr;
    // The current minigame is compared before the lookup, because finding an object by its type
    // does not show that it is the one being played.
    if (minigames == nullptr || minigames->GetCurrentMiniGame() != cMiniGameHamstroBall::TYPE) return nullptr;
    // The cast yields null when the object is of another class, and both callers then treat the
    // minigame as not running.
    return dynamic_cast<const cMiniGameHamstroBall*>(minigames->GetMiniGameByType(cMiniGameHamstroBall::TYPE));
}

}  // namespace

int32_t cGameRollableServices::GetAIMode(const cScene* scene) {
    // A null scene means the game services' scene. GetAIModeObject falls back the same way, so for
    // one argument both look at the same minigame.
    return RunningHamstroBall(scene != nullptr ? scene : GetGameServicesScene()) != nullptr ? cRollable::AI_MODE_CONTROLLED : 0;
}

bool cGameRollableServices::GetAIModeObject(const cScene* scene, bool& started, float& time) {
    const cMiniGameHamstroBall* ball = RunningHamstroBall(scene != nullptr ? scene : GetGameServicesScene());
    // The flag and the time are written only when the minigame runs; on false they hold whatever
    // the caller put there.
    if (ball == nullptr) return false;
    started = ball->mLaunchDone != 0;
    time = ball->mClock;
    return true;
}

void cGameRollableServices::SetCameraMode(int32_t mode) {
    if (cCameraDirector* director = GetGameCameraDirector()) director->SetMode(mode);
}
