// The player zombie meter's answers, from the scene, its local player's status and its AV manager.
#include "source/common/ai/gameservices/zombiemeter.h"

#include <cmath>

#include "library/systemlib/common/debug.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/avmanager/avmanager.h"
#include "source/common/ai/interface/playerinterface.h"
#include "source/common/ai/zombieinfo.h"
#include "source/common/assets/gameactors/actorstatusinfo/humanstatusinfo.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/audio/audiomanager.h"
#include "source/common/core/game.h"
#include "source/common/core/scene.h"

namespace {

// The base meter runs the escape, and these overrides feed it from the owning scene: pad input
// through the player interface, grapple facts from the actor's status info, and HUD and failure
// events out through the AV manager. Update refreshes both input snapshots before the base reads
// them. The lookups check for null, so a scene lacking a manager yields a neutral answer or a
// dropped event.
cAVManager* GetAV(cScene* scene) {
    cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    return ai != nullptr ? ai->GetAVManager() : nullptr;
}

}  // namespace

void cGamePlayerZombieMeter::LogSummary() const {
    const cScene* scene = GetOwner();
    // mUpdates is not cleared by Reset, so the figure covers the meter's whole life, across all
    // its grapples.
    dbLog("[AI] Player zombie meter: %d updates in %u scene frames\n", mUpdates,
          scene != nullptr ? scene->GetFrameCount() : 0u);
}

void cGamePlayerZombieMeter::Reset() {
    mInputSnapshot.Reset();
    mButtonSnapshot.Reset();
    cPlayerZombieMeter::Reset();
}

void cGamePlayerZombieMeter::Update(float dt) {
    // The snapshots advance before the base update, which would otherwise work on the previous
    // frame's input.
    mInputSnapshot.Update(dt);
    mButtonSnapshot.Update(dt);
    ++mUpdates;
    cPlayerZombieMeter::Update(dt);
}

bool cGamePlayerZombieMeter::IsPlayStopped() const {
    const cGame* game = cGame::Instance();
    // Either condition alone stops play; without a game the answer is false.
    return game != nullptr && (game->IsGameHalted() || game->IsWorldSuspended());
}

cGameActor* cGamePlayerZombieMeter::GetLocalPlayer() const {
    cScene* scene = GetOwner();
    return scene != nullptr ? scene->GetPlayer(scene->GetLocalUserPlayer()) : nullptr;
}

bool cGamePlayerZombieMeter::IsRemote(const cGameActor* actor) const { return actor != nullptr && actor->IsRemote(); }

bool cGamePlayerZombieMeter::IsGrappled(const cGameActor* actor) const {
    return actor != nullptr && actor->GetStatusInfo().mGrappled;
}

bool cGamePlayerZombieMeter::IsGrapplingZombieGone(const cGameActor* actor) const {
    // No actor counts as gone, so the answer is true here where IsGrappled gives false.
    if (actor == nullptr) return true;
    // The grapple's end forgets the zombie; a zombie given back to the pool holds nobody.
    const cZombieInfo* zombie = actor->GetStatusInfo().mGrappledZombie;
    // The pointer can outlive the grab, which is why the zombie's active flag is tested as well as
    // null.
    return zombie == nullptr || !zombie->IsActive();
}

bool cGamePlayerZombieMeter::IsButtonPressed(int32_t action) const {
    cScene* scene = GetOwner();
    cPlayerInterface* buttons = scene != nullptr ? scene->GetPlayerInterface() : nullptr;
    // The button is read for the local player, not for an actor passed in as ReadStick does.
    const cGameActor* player = GetLocalPlayer();
    return buttons != nullptr && player != nullptr && buttons->IsActionPressed(player, action, false);
}

bool cGamePlayerZombieMeter::ReadStick(const cGameActor* actor, float& x, float& y) const {
    // The outputs are centred before any check, so a caller that ignores a false result still
    // reads 0, 0.
    x = y = 0.0f;
    cScene* scene = GetOwner();
    cPlayerInterface* input = scene != nullptr ? scene->GetPlayerInterface() : nullptr;
    if (input == nullptr || actor == nullptr) return false;
    // One bad axis centres both: x = NaN with y = 0.5 gives 0, 0, and the call still returns true.
    input->GetLeftStick(actor, &x, &y);
    // A pad that gives no number reads as centred.
    if (!std::isfinite(x) || !std::isfinite(y)) x = y = 0.0f;
    return true;
}

void cGamePlayerZombieMeter::PlaySound(const char* name) {
    if (name != nullptr) cAudioManager::Instance().PostEventByName(name);
}

void cGamePlayerZombieMeter::PostHudEvent(const tGrappleHudEvent& event) {
    // A record of the button step shows on the log when its phase or step differs from the last one
    // shown, so each escape logs a line or two per step rather than one per frame.
    const bool buttonStep = event.mState != 0 && event.mIcon == HUD_GROUP;
    // With phase 2 and step 0 last shown, a record of phase 2, step 1 logs once; later records of
    // that step with more presses stay silent. Both remembered values start at -1.
    if (buttonStep && (event.mState != mLoggedPhase || event.mStep != mLoggedStep)) {
        mLoggedPhase = event.mState;
        mLoggedStep = event.mStep;
        dbLog("[AI] Grapple button record: phase %d, group %d, combination %d, step %d, presses %d, fraction %.2f\n",
              event.mState, event.mIcon, event.mValue, event.mStep, event.mPresses, static_cast<double>(event.mFraction));
    }
    // The event goes out whether or not it was logged; the filter above only thins the log.
    if (cAVManager* av = GetAV(GetOwner())) av->DispatchEvent(tAVGrappleHudEvent(event));
}

void cGamePlayerZombieMeter::PostFailureEvent() {
    if (cAVManager* av = GetAV(GetOwner())) av->PostEvent(FAILURE_EVENT);
}

int32_t cGamePlayerZombieMeter::GetGrappleState(const cGameActor* actor) const {
    // -1 stands for no actor, as distinct from the state of an actor's grapple record.
    return actor != nullptr ? actor->GetStatusInfo().mGrapple.GetState() : -1;
}

void cGamePlayerZombieMeter::OnSequenceFailed(cGameActor* actor) {
    if (actor == nullptr) return;
    cZombieGrapple& grapple = actor->GetStatusInfo().mGrapple;
    // The actor's status info is held by reference, so the flag lands in the live grapple record.
    grapple.mInfo.mTakenDown = true;
    grapple.ReleaseExtraGrapplers();
}

bool cGamePlayerZombieMeter::ZombieAllowsFailureEvent(const cGameActor* actor) const {
    const cZombieInfo* zombie = actor != nullptr ? actor->GetStatusInfo().mGrapple.GetGrapplingZombie() : nullptr;
    // The zombie comes from the grapple record here, not from mGrappledZombie; with none there the
    // event is withheld, just as for a gas zombie.
    return zombie != nullptr && !zombie->IsGasZombie();
}
