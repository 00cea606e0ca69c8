// The combo garage's locators, players and events, answered by the environment manager, the scene,
// its broadcast manager and the session layer.
#include "source/common/ai/gameservices/combogarageservices.h"

#include "source/common/ai/aimanager.h"
#include "source/common/ai/broadcastmanager.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/vehicle.h"
#include "source/common/ai/gameservices/playerdatatrackerservices.h"
#include "source/common/assets/assetfactoryobjects/item/baseitem.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/camera/cameradirector.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/scene.h"
#include "source/common/online/onlinesession.h"

// Every link from the scene to the locator may be missing. On failure both outputs keep what the
// caller put in them, so the result has to be checked before they are used.
bool cGameComboGarageServices::FindLocator(uint32_t nameHash, COORD3& position, QUAT& rotation) {
    cAIManager* ai = mScene != nullptr ? mScene->GetAIManager() : nullptr;
    cEnvironmentManager* environment = ai != nullptr ? ai->GetEnvironmentManager() : nullptr;
    const tWorldObjectEntry* locator = environment != nullptr ? environment->FindWorldLocator(nameHash) : nullptr;
    if (locator == nullptr) return false;
    position = locator->mPosition;
    rotation = locator->mRotation;
    return true;
}

// The event belongs to the caller and is changed on the way: its routing mode is overwritten
// before the broadcast. Without a broadcast manager the event is dropped unchanged, and the caller
// is not told.
void cGameComboGarageServices::Send(cBroadcastEvent& event, int32_t routingMode, int32_t line) {
    cAIManager* ai = mScene != nullptr ? mScene->GetAIManager() : nullptr;
    cBroadcastManager* broadcasts = ai != nullptr ? ai->GetBroadcastManager() : nullptr;
    if (broadcasts == nullptr) return;
    event.mRoutingMode = routingMode;
    broadcasts->Broadcast(event, "combogaragemanager", line);
}

cGameActor* cGameComboGarageServices::GetPlayerActor(int32_t player) {
    return mScene != nullptr ? mScene->GetPlayer(player) : nullptr;
}

void cGameComboGarageServices::PlaceActor(cGameActor& actor, const COORD3& position, float heading) {
    actor.GetController().Warp(position, heading);
}

bool cGameComboGarageServices::IsCoopSession() { return IsOnlineCoop(); }

void cGameComboGarageServices::AwardAchievement(cGameActor& actor, int32_t achievement) {
    AwardLocalPlayerAchievement(&actor, achievement);
}

// The query's answer is only tested for being there, its content is not used. A prop without an
// item definition can never be combined.
bool cGameComboGarageServices::IsCombinable(const cDynamicProp& held) {
    return held.mItemDef != nullptr && held.mItemDef->AnswerQuery(ITEM_QUERY_PLAYER_WEAPON) != nullptr;
}

cDynamicProp* cGameComboGarageServices::GetHeldObject(cGameActor& actor) { return actor.GetStatusInfo().GetHeldObject(); }

// The prop to let go of is looked up at the moment of the call, so a caller that still needs it
// afterwards must fetch it with GetHeldObject first.
void cGameComboGarageServices::ReleaseHeldObject(cGameActor& actor) {
    cHumanStatusInfo& status = actor.GetStatusInfo();
    status.ReleaseHeldObject(status.GetHeldObject());
}

// Only the heading changes; the director's present pitch is handed back to it. The actor plays no
// part, as the scene's one camera director is turned whoever it is.
void cGameComboGarageServices::TurnCamera(cGameActor&, float heading) {
    cCameraDirector* director = mScene != nullptr ? mScene->GetCameraDirector() : nullptr;
    if (director != nullptr) director->SetBaseHeadingPitch(heading, director->GetPitch(), true);
}

// The kind is dropped, so the receivers cannot tell an entry from a build start or a build end.
// The actor travels as an integer word holding its pointer, which a receiver must cast back to the
// same type. Without an actor nothing is sent.
void cGameComboGarageServices::Notify(int32_t, cGameActor* actor) {
    cAIManager* ai = mScene != nullptr ? mScene->GetAIManager() : nullptr;
    if (ai != nullptr && actor != nullptr) ai->OnNotify203(reinterpret_cast<tAIWord>(actor));
}

void cGameComboGarageServices::ResetCamera(cGameActor&) {
    cCameraDirector* director = mScene != nullptr ? mScene->GetCameraDirector() : nullptr;
    if (director == nullptr) return;
    director->SwitchToDefaultMode();
    // The snap comes after the mode switch, and heading and pitch are read only now, so it uses
    // what the director reports once the default mode has been chosen.
    director->SnapView(director->GetHeading(), director->GetPitch());
}

void cGameComboGarageServices::SwitchTextureVariant(cDynamicProp& bike, int32_t variant) {
    bike.LoadAlternateTexture(variant);
}

int32_t cGameComboGarageServices::GetStreamedSubType(const cDynamicProp& held) { return held.mSubType; }

void cGameComboGarageServices::StoreEntry(cGameActor& actor, const COORD3& position, float) {
    // The spawn record keeps no heading of its own: the camera turn has set it already.
    actor.mSpawnPosition = position;
    // Both flags go up together with the position, so the record is not left with a new spawn
    // position and only one flag set.
    actor.mPlaced[0] = actor.mPlaced[1] = true;
}

void cGameComboGarageServices::PlayBuildAnimation(cGameActor& actor, const COORD3& position, float heading,
                                                  int32_t state, int32_t mode) {
    // The warp comes before the request, so the state is asked for with the actor already at the
    // build point and facing the heading.
    actor.GetController().Warp(position, heading);
    actor.RequestAnimState(state, mode);
}

// Compares against the garage's own build state and controller, not against what
// PlayBuildAnimation was given, so the two only work together when the caller passes those same
// constants there.
bool cGameComboGarageServices::IsBuildAnimationFinished(cGameActor& actor) {
    constexpr int32_t state = cComboGarageManager::BUILD_ANIMATION_STATE;
    constexpr int32_t controller = cComboGarageManager::BUILD_ANIMATION_MODE;
    // Both the current and the desired state must have left the build state. Just after the
    // request the controller can still be in its old state with the build state only desired; a
    // test of the current state alone would then report the end before the start.
    return actor.GetCurrentAnimState(controller) != state && actor.GetDesiredAnimState(controller) != state;
}

void cGameComboGarageServices::ResetBuildPose(cGameActor& actor) { actor.GetStatusInfo().ClearAnimRequest(); }

void cGameComboGarageServices::LeaveVehicle(cDynamicProp& vehicle, cGameActor& actor) {
    cDynamicPropExtension* extension = vehicle.GetExtension();
    // A prop without an extension, or with one that is no vehicle, is left alone, so the call
    // needs no type check before it.
    if (cVehicle* bike = extension != nullptr ? extension->AsVehicle() : nullptr) bike->RemovePassenger(&actor, false);
}
