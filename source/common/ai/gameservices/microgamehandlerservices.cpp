// The microgame handlers' services, answered by the game's subsystems.
#include "source/common/ai/gameservices/microgamehandlerservices.h"

#include "library/systemlib/common/hash.h"
#include "library/systemlib/common/timer.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/avmanager/avmanager.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/triggervolumeprop.h"
#include "source/common/ai/handlerservices.h"
#include "source/common/ai/interface/playerinterface.h"
#include "source/common/ai/missionmanager/missionmanager.h"
#include "source/common/ai/pathfinding/clearline.h"
#include "source/common/ai/playerbuttons.h"
#include "source/common/animation/animstatecontroller.h"
#include "source/common/animation/animstateworkspace.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/audio/audiomanager.h"
#include "source/common/core/controller.h"
#include "source/common/core/rumble.h"
#include "source/common/core/scene.h"
#include "source/common/online/onlinesession.h"

namespace {

// Answers the microgame handlers by passing each question on to the subsystem that holds the data,
// through this one shared object, which adds no fields of its own. Questions about an actor go
// through the actor's scene, its status or its pad slot; calls that are given a scene go through
// that scene's AI manager. Where a scene, manager, controller or slot is absent, the answer is
// neutral: false, zero, or nothing done. InstallMicroGameHandlerServices must run before the
// handlers can reach these answers.
cGameMicroGameHandlerServices gServices;

// Null for an actor outside a scene as well as for a scene without a player interface, so callers
// need just one test.
cPlayerInterface* Buttons(const cGameActor& actor) {
    cScene* scene = actor.GetGameScene();
    return scene != nullptr ? scene->GetPlayerInterface() : nullptr;
}

// Lets a null scene through as a null manager, which the callers test together with the manager
// itself.
cAIManager* AIOf(cScene* scene) { return scene != nullptr ? scene->GetAIManager() : nullptr; }

// Keyed animations play forwards with value 0 and backwards with value 1, from their first frame.
constexpr uint32_t KEYED_ANIMATION_START = 0x80000001u;

}  // namespace

bool cGameMicroGameHandlerServices::IsMashPressed(const cGameActor& actor) {
    const cPlayerInterface* buttons = Buttons(actor);
    // The same query as IsActionNewlyPressed below, with the action fixed to the minigame button.
    return buttons != nullptr && buttons->IsActionNewlyPressed(&actor, PLAYERBUTTON_MINIGAME_OK);
}

void cGameMicroGameHandlerServices::GetStickValues(const cGameActor& actor, float& a, float& b) {
    const cPlayerInterface* buttons = Buttons(actor);
    // Both outputs are written on every path, so a caller may pass uninitialised floats and reads
    // a centred stick when there is no player interface.
    a = buttons != nullptr ? buttons->GetSlotValueA(&actor) : 0.0f;
    b = buttons != nullptr ? buttons->GetSlotValueB(&actor) : 0.0f;
}

void cGameMicroGameHandlerServices::StartRumble(const cGameActor& actor, int32_t effect, bool looping) {
    const int32_t slot = cPlayerInterface::SlotOf(&actor);
    // The leading :: is needed: inside the class the member of the same name hides the free
    // function, which takes a slot instead of an actor.
    if (slot >= 0) ::StartRumble(slot, effect, looping);
}

void cGameMicroGameHandlerServices::StopRumble(const cGameActor& actor, int32_t effect) {
    const int32_t slot = cPlayerInterface::SlotOf(&actor);
    // An actor with a negative slot has no pad here, so the call does nothing, just as StartRumble
    // did nothing for it.
    if (slot >= 0) ::StopRumble(slot, effect);
}

void cGameMicroGameHandlerServices::SetAnimationSpeed(cGameActor& actor, float speed) {
    // The factor is stored as given, with no clamping, and nothing here puts it back: a handler
    // that changes the speed has to set the normal one itself when it ends.
    actor.GetStatusInfo().mWarp.mAnimationSpeedFactor = speed;
}

int32_t cGameMicroGameHandlerServices::GetCurrentAnimState(const cGameActor& actor) {
    return actor.GetStatusInfo().GetCurrentAnimState();
}

bool cGameMicroGameHandlerServices::HasPendingHit(const cGameActor& actor) {
    cAIManager* ai = AIOf(actor.GetGameScene());
    // The pending hit is not worked out here; the AI manager's own handler services, a different
    // object from this one, are asked.
    return ai != nullptr && ai->GetHandlerServices().HasPendingHit(&actor);
}

bool cGameMicroGameHandlerServices::IsActionNewlyPressed(const cGameActor& actor, int32_t action) {
    const cPlayerInterface* buttons = Buttons(actor);
    return buttons != nullptr && buttons->IsActionNewlyPressed(&actor, action);
}

float cGameMicroGameHandlerServices::GetAnalog(const cGameActor& actor, int32_t command) {
    const int32_t slot = cPlayerInterface::SlotOf(&actor);
    // The command comes first and the slot second, the other way round from the rumble calls. Both
    // are plain integers, so swapping them would still compile.
    return slot >= 0 ? cController::GetAnalog(command, slot, nullptr) : 0.0f;
}

float cGameMicroGameHandlerServices::GetAnimationProgress(const cGameActor& actor) {
    const cAnimStateController* controller = actor.GetAnimController(0);
    const cAnimStateWorkspace* workspace = controller != nullptr ? controller->GetCurrentWorkspace() : nullptr;
    // This is the workspace's time as it stands, not scaled to a 0 to 1 range here. The 0 for a
    // missing controller or workspace looks the same as an animation at its start.
    return workspace != nullptr ? workspace->mTime : 0.0f;
}

void cGameMicroGameHandlerServices::PlayPropAnimation(cDynamicProp& prop, int32_t key, bool forwards) {
    // The flag is inverted on the way: forwards true passes 0 and forwards false passes 1.
    prop.PlayAnimation(static_cast<uint32_t>(key), forwards ? 0 : 1, 0, KEYED_ANIMATION_START, true);
}

void cGameMicroGameHandlerServices::PostAudioEvent(const char* name, const char* variable, int32_t value) {
    if (name == nullptr) return;
    // Without a variable the event is posted by name alone and the value is ignored.
    if (variable != nullptr)
        cAudioManager::Instance().PostAudioEvent(name, variable, value);
    else
        cAudioManager::Instance().PostEventByName(name);
}

void cGameMicroGameHandlerServices::PlaySoundAt(const char* name, const char* bank, const COORD3& position) {
    // The id StartSound returns is dropped, so a sound that must be changed or stopped later has
    // to be started with StartSound instead.
    StartSound(name, bank, position);
}

int32_t cGameMicroGameHandlerServices::StartSound(const char* name, const char* bank, const COORD3& position) {
    // A null bank is allowed and is replaced by an empty string, so the audio manager gets a valid
    // pointer for it.
    return cAudioManager::Instance().StartSound(name, bank != nullptr ? bank : "", position,
                                                COORD3(0.0f, 0.0f, 0.0f), "Default");
}

void cGameMicroGameHandlerServices::SetSoundPitchAndVolume(int32_t sound, float pitch, float volume) {
    cAudioManager::Instance().SetSoundPitchAndVolume(sound, pitch, volume);
}

void cGameMicroGameHandlerServices::StopTrack(int32_t sound, int32_t argument) {
    cAudioManager::Instance().StopTrack(sound, argument);
}

void cGameMicroGameHandlerServices::DispatchAVEvent(cScene* scene, const tAVEvent& event) {
    cAIManager* ai = AIOf(scene);
    // A missing scene, AI manager or AV manager drops the event silently; the caller is not told.
    if (cAVManager* av = ai != nullptr ? ai->GetAVManager() : nullptr) av->DispatchEvent(event);
}

void cGameMicroGameHandlerServices::PostAVEvent(cScene* scene, int32_t id) {
    cAIManager* ai = AIOf(scene);
    if (cAVManager* av = ai != nullptr ? ai->GetAVManager() : nullptr) av->PostEvent(id);
}

void cGameMicroGameHandlerServices::AwardPlayerMoney(cScene* scene, cGameActor* actor, int32_t amount) {
    // Without an AI manager nothing is paid and the caller gets no sign of it.
    if (cAIManager* ai = AIOf(scene)) ai->GetHandlerServices().AwardPlayerMoney(actor, amount, 0);
}

void cGameMicroGameHandlerServices::SendEventToMissions(cScene* scene, const char* name, int32_t player) {
    cAIManager* ai = AIOf(scene);
    cMissionManager* missions = ai != nullptr ? ai->GetMissionManager() : nullptr;
    // This test has to stay ahead of the send: a mission manager can only come from a non-null
    // scene, so scene->GetPlayer below needs no check of its own, and the name is known to be
    // non-null before it is hashed.
    if (missions == nullptr || name == nullptr) return;
    // An index that IsValidPlayerIndex rejects does not stop the event; it goes out with a null
    // player.
    missions->SendEventToMissions(HashName(name), IsValidPlayerIndex(player) ? scene->GetPlayer(player) : nullptr);
}

float cGameMicroGameHandlerServices::FindGroundHeight(const COORD3& point, float depth) {
    return ::FindGroundHeight(point, 0.0f, nullptr, nullptr, nullptr, depth);
}

bool cGameMicroGameHandlerServices::IsInsideVolume(cScene* scene, const char* name, const COORD3& point) {
    cAIManager* ai = AIOf(scene);
    cEnvironmentManager* environment = ai != nullptr ? ai->GetEnvironmentManager() : nullptr;
    const cTriggerVolumeProp* volume = environment != nullptr ? environment->FindTriggerVolume(name) : nullptr;
    // False means either that the point is outside or that no volume of that name was found.
    return volume != nullptr && volume->ContainsPoint(point);
}

bool cGameMicroGameHandlerServices::IsNetworkGameConnected() { return ::IsNetworkGameConnected(); }

// Equal to RandOfStream(0). The stream is shared with other users of stream 0, so an added or
// removed draw shifts the numbers they get.
uint32_t cGameMicroGameHandlerServices::Rand() { return ::Rand(0); }

uint32_t cGameMicroGameHandlerServices::RandOfStream(int32_t stream) { return ::Rand(stream); }

float cGameMicroGameHandlerServices::RandomFloat(float maximum) { return ::RandomFloat(maximum); }

// The registered object has static storage, so the pointer stays valid while the program runs, and
// installing twice has no further effect.
void InstallMicroGameHandlerServices() { SetMicroGameHandlerServices(&gServices); }

// Clears the registration whichever object is installed, so call it only when no other services
// should stay in place.
void RemoveMicroGameHandlerServices() { SetMicroGameHandlerServices(nullptr); }
