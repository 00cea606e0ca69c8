// The steps the idle, movement and turning goals share.
#include "source/common/assets/gameactors/goals/goalsteps.h"

#include <cmath>

#include "library/systemlib/common/debug.h"
#include "source/common/ai/aimanager.h"
#include "source/common/animation/animationmanager.h"
#include "source/common/animation/animstatecontroller.h"
#include "source/common/animation/animstateworkspace.h"
#include "source/common/assets/gameactors/humanactor.h"
#include "source/common/assets/level.h"
#include "source/common/core/scene.h"

namespace goalsteps {

namespace {
constexpr int32_t KICK = 375;
}

cHumanStatusInfo& Status(cHumanActor& actor) { return actor.GetStatusInfo(); }
const cHumanStatusInfo& Status(const cHumanActor& actor) { return actor.GetStatusInfo(); }

bool OnPhone(const cHumanActor& actor) { return !actor.HasNPCStatusInfo() && Status(actor).mOnPhone; }

bool Carrying(const cHumanActor& actor) {
    return !actor.HasNPCStatusInfo() && Status(actor).mCarriedActor.Get() != nullptr;
}

// Unlike Carrying, this does not ask whether the status info is an NPC's. With nobody carried the
// pivot stays free.
bool CarriedNPCBlocksPivot(const cHumanActor& actor) {
    const cGameActor* carried = Status(actor).mCarriedActor.Get();
    if (carried == nullptr) return false;
    const int32_t kind = SurvivorStatusOf(carried).mBehaviourKind;
    return kind == 1 || kind == 2;
}

// Carrying outranks the phone, and the phone outranks the injury: all three set give 63, phone and
// injury without a carried NPC give 310.
int32_t IdleState(bool carrying, bool phone, bool injured) {
    if (carrying) return 63;               // CasualIdleWithNPC
    if (phone) return injured ? 310 : 64;  // InjuredIdleWithPhone, CasualIdleWithPhone
    return injured ? 309 : 62;             // InjuredIdle, CasualIdle
}

int32_t RunToIdleState(bool carrying, bool phone) {
    if (carrying) return 653;  // RunToIdleWithNPC
    return phone ? 654 : 652;  // RunToIdleWithPhone, RunToIdle
}

bool LandingEventActive(const cHumanActor& actor) { return actor.HasActiveAnimEvent(EVENT_LAND_TO_IDLE); }

int32_t TurnState(bool carrying, bool phone) {
    if (carrying) return 468;  // PivotWithNPC
    return phone ? 469 : 467;  // PivotWithPhone, Pivot
}

// Heading 0 points along +z and the angle grows towards +x, so (1, 0, 0) gives about 1.57 radians.
// Height plays no part.
float HeadingOf(const COORD3& direction) { return std::atan2(direction.x, direction.z); }

void KickGuard(cHumanActor& actor) {
    const cAnimationManager* manager = cAnimationManager::Instance();
    const cAnimStateController* main = actor.GetAnimController(MAIN);
    if (manager == nullptr || main == nullptr) return;
    const int32_t desired = main->mDesiredState;
    // Looks just at the next state on the way, not at the whole path. A kick further along is
    // caught when a later call finds it next.
    if (manager->GetNextState(main->mCurrentState, desired).mState != KICK) return;
    actor.ForceAnimState(desired, MAIN);
    dbLog("transition_state == ANIMSTATE_KICK\n");
}

float MainWorkspaceTime(const cHumanActor& actor) {
    const cAnimStateController* main = actor.GetAnimController(MAIN);
    const cAnimStateWorkspace* workspace = main != nullptr ? main->GetCurrentWorkspace() : nullptr;
    return workspace != nullptr ? workspace->mTime : 0.0f;
}

void ForceMainStateAt(cHumanActor& actor, int32_t state, float time) {
    cAnimStateController* main = actor.GetAnimController(MAIN);
    if (main == nullptr) return;
    main->ForceState(state, time);
    // The state goes straight to the controller here because a start time is needed, so the status
    // info's record of the requested state has to be written by hand. Without a controller neither
    // is changed.
    Status(actor).mRequestedMainState = state;
}

bool WeaponAimActive(const cHumanActor& actor) {
    const cScene* scene = actor.GetGameScene();
    const cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    return ai != nullptr && ai->IsWeaponAimActive();
}

// The flag belongs to the scene's AI manager and not to the actor, so cancelling through one actor
// ends the aim for every actor that shares the scene.
void CancelWeaponAim(cHumanActor& actor) {
    cScene* scene = actor.GetGameScene();
    cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    if (ai != nullptr) ai->SetWeaponAimActive(false);
}

int32_t CurrentLevel() {
    const cLevel* level = cLevel::Instance();
    return level != nullptr ? level->GetLevelId() : -1;
}

float FrameTime(const cHumanActor& actor) {
    const cScene* scene = actor.GetGameScene();
    // With 0 outside a scene, timers that add this value stand still instead of failing.
    return scene != nullptr ? scene->GetFrameTime() : 0.0f;
}

void Face(cHumanActor& actor, float heading) {
    if (std::isfinite(heading)) actor.SetHeading(heading);
}

void PlaceActor(cHumanActor& actor, const COORD3& position) {
    if (!std::isfinite(position.x) || !std::isfinite(position.y) || !std::isfinite(position.z)) return;
    // The current heading is passed along, so placing an actor does not turn it. Use Face for
    // that.
    actor.SetAnimFrame(position, actor.GetHeading());
}

}  // namespace goalsteps
