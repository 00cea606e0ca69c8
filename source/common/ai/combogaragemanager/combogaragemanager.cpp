// The combo garage: parking the bike, recording the held item, the build sequence that swaps or
// repaints the bike, and the garage's entry and exit points.
#include "source/common/ai/combogaragemanager/combogaragemanager.h"

#include <cmath>

#include "library/systemlib/common/debug.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/aistreams.h"
#include "source/common/ai/broadcastmanager.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/triggervolumeprop.h"
#include "source/common/assets/assetfactoryobjects/item/baseitem.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/scene.h"
#include "source/common/online/onlinesession.h"

namespace {

// Runs the garage around one parked bike and a build record for each player slot. ApplyHeldItem
// fills a record, Update sees it and calls StartBuild, and once the animation has ended and no
// network load is pending, FinishBuild clears it again. Calls to actors, cameras, events and
// locators go through the object Services() returns, so installed services decide what really
// happens. The parked bike is kept as a handle and fetched again through GetVehicle, which can be
// null at any step.
constexpr const char* SOURCE = "combogaragemanager";
constexpr int32_t PROP_ACTION_REMOVE = 8;
constexpr int32_t PROP_ACTION_PUT_DOWN = 0;
constexpr int32_t ATTACH_STATE_PUT_DOWN = 4;
constexpr uint32_t BIKE_CREATION_FLAGS = 2;
constexpr uint32_t BIKE_OPTIONAL_FIELDS = 0x220;  // mSubType and mPropState
constexpr int32_t BIKE_PROP_STATE = 3;

// Used whenever no services are installed, so Services() can return a reference that callers need
// not test.
cComboGarageServices gDefaultServices;

enum : int32_t {
    INTERACTION_OFFER = 4,
    INTERACTION_FINISHED = 7,
    INTERACTION_REPAINT = 11,
    INTERACTION_ANIMATION = 12,
    INTERACTION_POSE_RESET = 13,
};

// Guards the index into mRecords; the methods that take an actor or a player number from outside
// rely on it.
bool IsPlayerIndex(int32_t player) { return player >= 0 && player < cComboGarageManager::NUM_PLAYERS; }

// Gives -1 for null and for actors that are not players, which IsPlayerIndex refuses, so an NPC's
// mIndex can't select a player's record.
int32_t PlayerOf(const cGameActor* actor) { return actor != nullptr && actor->IsPlayer() ? actor->mIndex : -1; }

float HeadingFromTo(const COORD3& from, const COORD3& to) { return std::atan2(to.x - from.x, to.z - from.z); }

// Rotates the +z axis by the unit quaternion and takes the heading of the result. For a quarter
// turn about y, with y and w both 0.7071, x is 1 and z is 0, which gives pi/2.
float HeadingOf(const QUAT& rotation) {
    const float x = 2.0f * (rotation.x * rotation.z + rotation.w * rotation.y);
    const float z = 1.0f - 2.0f * (rotation.x * rotation.x + rotation.y * rotation.y);
    return std::atan2(x, z);
}

}  // namespace

// Hash 0 marks an empty record, so it is refused before the search. Spray paint fills several rows
// of the table, and the first of them is the one returned.
const tComboGarageRecipe* FindComboGarageRecipe(uint32_t heldItemHash) {
    if (heldItemHash == 0) return nullptr;
    for (const tComboGarageRecipe& recipe : COMBO_GARAGE_RECIPES)
        if (recipe.mHeldItemHash == heldItemHash) return &recipe;
    return nullptr;
}

// ---- Services: the bike and combine tests; the rest is the game's (gameservices) ----

bool cComboGarageServices::IsBike(const cDynamicProp& vehicle) {
    const cDynamicPropExtension* extension = vehicle.GetExtension();
    // The prop's extension tells what kind of object it is; a prop without one is never a bike.
    return extension != nullptr && extension->Is(GAMEOBJECT_BIKE);
}

// Neutral: the game sends through the scene's broadcast manager.
void cComboGarageServices::Send(cBroadcastEvent& event, int32_t routingMode, int32_t line) {
    (void)event, (void)routingMode, (void)line;
}

cGameActor* cComboGarageServices::GetPlayerActor(int32_t) { return nullptr; }

// The neutral test asks for an item definition and no more; whether a recipe exists is checked
// separately by the callers.
bool cComboGarageServices::IsCombinable(const cDynamicProp& held) { return held.mItemDef != nullptr; }

// ---- The manager ----

void cComboGarageManager::SetServices(cComboGarageServices* services) { mServices = services; }

cComboGarageServices& cComboGarageManager::Services() const {
    return mServices != nullptr ? *mServices : gDefaultServices;
}

// An environment set by hand wins over the scene's. The result is null when neither is there, so
// callers test it.
cEnvironmentManager* cComboGarageManager::GetEnvironment() const {
    if (mEnvironment != nullptr) return mEnvironment;
    cAIManager* ai = GetScene() != nullptr ? GetScene()->GetAIManager() : nullptr;
    return ai != nullptr ? ai->GetEnvironmentManager() : nullptr;
}

// Empties the garage and all records but leaves the installed services and environment in place.
void cComboGarageManager::Init() {
    mVehicle.Clear();
    mGarageVolume = nullptr;
    mActivePlayer = 0;
    for (tBuildRecord& record : mRecords) record = tBuildRecord();
}

// The actor is not used, which is why SerialiseJoinState can pass a null one. A null vehicle or
// one that is not a bike changes nothing.
void cComboGarageManager::SetGarageVehicle(cGameActor*, cDynamicProp* vehicle) {
    cComboGarageServices& services = Services();
    if (vehicle == nullptr || !services.IsBike(*vehicle)) return;
    cDynamicProp* parked = GetVehicle();
    // Parking the same bike again must not remove it; it is simply put back on the stand.
    if (parked != nullptr && parked != vehicle) {
        cPropActionBroadcastEvent remove;
        remove.mAction = PROP_ACTION_REMOVE;
        remove.mProp = parked;
        services.Send(remove, BROADCAST_NORMAL, 695);
        mVehicle.Clear();
    }
    SetVehicle(vehicle);
    COORD3 standPosition;
    QUAT standRotation;
    // The locator supplies just the rotation, while the position is the constant BIKE_POSITION. If
    // the level has no such locator, the bike counts as parked but stays where it is.
    if (services.FindLocator(BIKESTAND_LOCATOR, standPosition, standRotation)) {
        vehicle->SetPosition(BIKE_POSITION);
        vehicle->SetRotation(standRotation);
    }
}

void cComboGarageManager::EnterGarage(cGameActor* actor, cDynamicProp* vehicle) {
    SetGarageVehicle(actor, vehicle);
    // The bike is parked even without an actor; the steps below all need one.
    if (actor == nullptr) return;
    cComboGarageServices& services = Services();
    services.Notify(cComboGarageServices::NOTIFY_GARAGE_ENTERED, actor);
    services.PlaceActor(*actor, ENTRY_POSITION, 0.0f);
    services.TurnCamera(*actor, ENTRY_CAMERA_HEADING);
    services.StoreEntry(*actor, ENTRY_POSITION, ENTRY_CAMERA_HEADING);
}

void cComboGarageManager::ApplyHeldItem(cGameActor* actor, cDynamicProp*) {
    const int32_t player = PlayerOf(actor);
    if (!IsPlayerIndex(player)) return;
    tBuildRecord& record = mRecords[player];
    cDynamicProp* parked = GetVehicle();
    // A record holds one item at a time: while a hash is set, a second item is refused, so a
    // running build can't have its recipe changed.
    if (record.mHeldItemHash != 0 || parked == nullptr) return;
    cComboGarageServices& services = Services();
    cDynamicProp* held = services.GetHeldObject(*actor);
    if (held == nullptr || !services.IsCombinable(*held)) return;
    const uint32_t hash = held->GetItemNameHash();
    // Spray paint works on whatever is parked; the other items need a bike to replace.
    if (hash != SPRAYPAINT_HASH && !services.IsBike(*parked)) return;
    if (FindComboGarageRecipe(hash) == nullptr) return;

    // Update waits for both hashes to be non-zero, so together they are the request to build.
    record.mHeldItemHash = hash;
    record.mVehicleNameHash = parked->GetItemNameHash();
    // The variant has to be read while the can is still held, before the release at the end.
    if (hash == SPRAYPAINT_HASH) record.mPaintVariant = services.GetStreamedSubType(*held);

    // The attach event and the prop event both go out before ReleaseHeldObject, while held and
    // actor still belong together.
    cPlayerAttachToObjectDataBroadcastEvent putDown;
    putDown.Set(actor, held, ATTACH_STATE_PUT_DOWN, false);
    services.Send(putDown, BROADCAST_NORMAL, 582);
    cPropActionBroadcastEvent action;
    action.mAction = PROP_ACTION_PUT_DOWN;
    action.mProp = held;
    action.mActor = actor;
    services.Send(action, BROADCAST_NORMAL, 586);
    services.ReleaseHeldObject(*actor);
}

bool cComboGarageManager::AcceptsHeldItem(cGameActor* actor) {
    cDynamicProp* parked = GetVehicle();
    if (actor == nullptr || parked == nullptr) return false;
    cComboGarageServices& services = Services();
    cDynamicProp* held = services.GetHeldObject(*actor);
    if (held == nullptr || !services.IsCombinable(*held)) return false;
    const uint32_t heldHash = held->GetItemNameHash();
    const uint32_t vehicleHash = parked->GetItemNameHash();
    // Refuses an item whose bike is already on the stand: a held Chainsaw gives false with
    // ChainsawBike parked and true with M249Bike. Spray paint skips that comparison, since
    // repainting keeps the bike.
    for (const tComboGarageRecipe& recipe : COMBO_GARAGE_RECIPES)
        if (recipe.mHeldItemHash == heldHash && (heldHash == SPRAYPAINT_HASH || vehicleHash != recipe.mBikeHash))
            return true;
    return false;
}

void cComboGarageManager::Interact(cGameActor* actor) {
    cDynamicProp* parked = GetVehicle();
    if (parked == nullptr || parked->mTransform == nullptr) return;
    // The mark stays on the prop after this call; ResetPlayerBuild takes it off.
    parked->mTransform->mFlag |= FLAG_HELD_FOR_GARAGE;
    cComboGarageInteractionBroadcastEvent interaction;
    interaction.mType = INTERACTION_OFFER;
    interaction.mActor = actor;
    interaction.mProp = parked;
    interaction.mTextureSubType = 0;
    interaction.mAnimState = 62;
    interaction.mAnimPlayPosition = COORD3(0.0f, 0.0f, 0.0f);
    Services().Send(interaction, BROADCAST_TO_HOST_ONLY, LINE_INTERACT);
}

cDynamicProp* cComboGarageManager::SpawnComboBike(const char* name, int32_t subType, bool localOnly) {
    cEnvironmentManager* environment = GetEnvironment();
    cBaseItem* item = environment != nullptr && name != nullptr ? environment->FindItemToSpawn(name) : nullptr;
    if (item == nullptr) return nullptr;
    // The id is chosen before the request is sent, so that the new prop can be looked up by it
    // afterwards.
    const int32_t id = environment->AllocateInstanceId(0, environment->GetNextRawInstanceId(0));
    cPropCreationParams params;
    params.mInstanceId = id;
    params.mItemDefinition = item;
    params.mName.Set(name);
    params.mFlags = BIKE_CREATION_FLAGS;
    cPropCreationRequestBroadcastEvent request;
    request.SetFromParams(params);
    // Added after SetFromParams, with an OR, so that flags already in the request are kept: 0x2
    // and 0x220 together give 0x222.
    request.mParams.mFlags |= BIKE_OPTIONAL_FIELDS;
    request.mSubType = subType;
    request.mPropState = BIKE_PROP_STATE;
    request.mRoutingMode = localOnly ? BROADCAST_LOCAL_ONLY : BROADCAST_NORMAL;
    environment->SendCreationRequest(request, SOURCE, __LINE__);
    // Finds the prop only if the request was carried out during the send; otherwise this is null,
    // and StartBuild tries again.
    return static_cast<cDynamicProp*>(environment->GetPropByInstanceId(id));
}

void cComboGarageManager::LeaveVehicle(cGameActor* actor, cDynamicProp* vehicle) {
    const int32_t player = PlayerOf(actor);
    // An actor leaving any vehicle other than the parked one must not empty the garage.
    if (actor == nullptr || vehicle == nullptr || vehicle != GetVehicle()) return;
    // A player can't ride off in the middle of a build; the bike has to stay until FinishBuild has
    // cleared the record.
    if (IsPlayerIndex(player) && mRecords[player].mBuilding != 0) return;
    cComboGarageServices& services = Services();
    services.LeaveVehicle(*vehicle, *actor);
    COORD3 exitPosition;
    QUAT exitRotation;
    if (services.FindLocator(EXITPOINT_LOCATOR, exitPosition, exitRotation)) {
        const float heading = HeadingOf(exitRotation);
        vehicle->SetPosition(exitPosition);
        vehicle->SetRotation(exitRotation);
        services.StoreEntry(*actor, exitPosition, heading);
        services.PlaceActor(*actor, exitPosition, heading);
        // Just the machine that controls the actor turns its camera. EXIT_CAMERA_TURN is in
        // radians, so an exit heading of 0 gives a camera heading of about 166.5 degrees.
        if (!actor->IsRemote()) {
            services.ResetCamera(*actor);
            services.TurnCamera(*actor, heading + EXIT_CAMERA_TURN);
        }
    }
    if (IsPlayerIndex(player)) mRecords[player].mAnimationDone = 0;
    // The garage is emptied even when the exit locator is missing and nobody was moved.
    mVehicle.Clear();
    mGarageVolume = nullptr;
    mActivePlayer = 0;
}

void cComboGarageManager::OnObjectRemoved(const cDynamicProp* prop) {
    if (prop != nullptr && prop == GetVehicle()) mVehicle.Clear();
}

// Takes the garage marks off the parked bike whatever the player number is; the record is cleared
// only for a valid one.
void cComboGarageManager::ResetPlayerBuild(int32_t player) {
    mActivePlayer = 0;
    if (cDynamicProp* parked = GetVehicle(); parked != nullptr && parked->mTransform != nullptr) {
        parked->mTransform->mFlag &= ~FLAG_HELD_FOR_GARAGE;
        // The complement is computed as an int, so the cast cuts it to 0xBF, which clears bit 0x40
        // and keeps the other seven.
        parked->mStateBits &= static_cast<uint8_t>(~STATE_BIT_HELD_FOR_GARAGE);
    }
    if (IsPlayerIndex(player)) mRecords[player] = tBuildRecord();
}

// Reading and writing share the one word, so both sides stay in step. The id -1 travels as
// 0xFFFFFFFF and ends the call without touching the garage.
bool cComboGarageManager::SerialiseJoinState(cSerializeStream& stream, uint32_t& cursor) {
    const cDynamicProp* parked = GetVehicle();
    uint32_t id = static_cast<uint32_t>(parked != nullptr ? parked->GetInstanceId() : -1);
    if (!SerializeWord(stream, cursor, id)) return false;
    if (!stream.IsReading() || static_cast<int32_t>(id) == -1) return true;
    cEnvironmentManager* environment = GetEnvironment();
    auto* prop = environment != nullptr
                     ? static_cast<cDynamicProp*>(environment->GetPropByInstanceId(static_cast<int32_t>(id)))
                     : nullptr;
    if (prop == nullptr) {
        dbLog("cComboGarageManager: the garage's bike 0x%x is not here\n", id);
        // A bike that can't be found is logged but is no stream error: the word was consumed, so
        // whatever follows can still be read.
        return true;
    }
    cGameActor* local = GetScene() != nullptr ? Services().GetPlayerActor(GetScene()->GetLocalUserPlayer()) : nullptr;
    SetGarageVehicle(local, prop);
    return true;
}

// The two locators serve just to work out the heading from build point to stand; the position is
// the constant BUILD_POSITION. If either is missing, the actor is not moved. The rotation is an
// unused output.
void cComboGarageManager::PlaceFacingStand(cGameActor& actor) {
    cComboGarageServices& services = Services();
    COORD3 build, stand;
    QUAT rotation;
    if (!services.FindLocator(BUILDPOINT_LOCATOR, build, rotation) ||
        !services.FindLocator(BIKESTAND_LOCATOR, stand, rotation))
        return;
    services.PlaceActor(actor, BUILD_POSITION, HeadingFromTo(build, stand));
}

// Called by Update with a valid index. The early returns leave mBuilding at 0 and the record as it
// was, so the attempt is repeated on the next update.
void cComboGarageManager::StartBuild(int32_t player) {
    tBuildRecord& record = mRecords[player];
    const tComboGarageRecipe* recipe = FindComboGarageRecipe(record.mHeldItemHash);
    if (recipe == nullptr) return;
    cComboGarageServices& services = Services();
    const bool repaint = record.mHeldItemHash == SPRAYPAINT_HASH;
    cDynamicProp* parked = GetVehicle();
    // A repaint works on the parked bike itself; any other recipe puts a new one in its place
    // below.
    cDynamicProp* bike = parked;
    if (!repaint) {
        if (parked == nullptr) return;
        // The prop keeps no sub type of its own: the parked bike's definition gives it.
        const int32_t subType = parked->mItemDef != nullptr ? parked->mItemDef->GetTextureSubType() : 0;
        bike = SpawnComboBike(recipe->mBikeName, subType, false);
        // Without the new bike the record stays pending for the next frame.
        if (bike == nullptr) return;
    }
    if (bike == nullptr) return;
    record.mRecipe = recipe;
    cGameActor* actor = services.GetPlayerActor(player);
    if (actor != nullptr) {
        // For a new bike this removes the old one from the stand and parks the new one; for a
        // repaint it puts the same bike back in position.
        SetGarageVehicle(actor, bike);
        PlaceFacingStand(*actor);
    }
    if (repaint) {
        // Variants 2 to 5 are taken as they are and the rest become 1: 3 stays 3, while 6 and the
        // unset -1 both give 1.
        const int32_t variant = record.mPaintVariant >= 2 && record.mPaintVariant <= 5 ? record.mPaintVariant : 1;
        services.SwitchTextureVariant(*bike, variant);
        if (services.IsCoopSession() && actor != nullptr) {
            cComboGarageInteractionBroadcastEvent paint;
            paint.mType = INTERACTION_REPAINT;
            paint.mActor = actor;
            paint.mProp = bike;
            paint.mTextureSubType = variant;
            const bool local = !actor->IsRemote();
            // A local player's repaint event stays on this machine, while one for a remote player
            // goes to the host.
            services.Send(paint, local ? BROADCAST_LOCAL_ONLY : BROADCAST_TO_HOST_ONLY, local ? 223 : 230);
        }
    }
    if (actor != nullptr) {
        // Read after PlaceFacingStand, so the animation and its co-op event use the heading the
        // actor has once turned to the stand.
        const float heading = actor->GetHeading();
        services.PlayBuildAnimation(*actor, BUILD_POSITION, heading, BUILD_ANIMATION_STATE, BUILD_ANIMATION_MODE);
        if (services.IsCoopSession()) {
            cComboGarageInteractionBroadcastEvent animation;
            animation.mType = INTERACTION_ANIMATION;
            animation.mActor = actor;
            animation.mAnimPlayPosition = BUILD_POSITION;
            animation.mAnimPlayYRotation = heading;
            animation.mAnimState = BUILD_ANIMATION_STATE;
            services.Send(animation, BROADCAST_NORMAL, 253);
        }
    }
    services.Notify(cComboGarageServices::NOTIFY_BUILD_STARTED, actor);
    // Set last: from here on Update polls the animation instead of starting the build again, and
    // LeaveVehicle refuses the player.
    record.mBuilding = 1;
}

void cComboGarageManager::FinishBuild(int32_t player, cGameActor& actor) {
    cComboGarageServices& services = Services();
    // Has to be read before the record is reset below, which wipes the item hash.
    const bool repaint = mRecords[player].mHeldItemHash == SPRAYPAINT_HASH;
    services.ResetBuildPose(actor);
    if (services.IsCoopSession()) {
        cComboGarageInteractionBroadcastEvent reset;
        reset.mType = INTERACTION_POSE_RESET;
        reset.mActor = &actor;
        services.Send(reset, BROADCAST_NORMAL, 305);
    }
    PlaceFacingStand(actor);
    services.Notify(cComboGarageServices::NOTIFY_BUILD_ENDED, &actor);
    if (repaint) services.AwardAchievement(actor, REPAINT_ACHIEVEMENT);
    // An empty record lets ApplyHeldItem accept the player's next item.
    mRecords[player] = tBuildRecord();
    mActivePlayer = 0;
    cComboGarageInteractionBroadcastEvent finished;
    finished.mType = INTERACTION_FINISHED;
    finished.mActor = &actor;
    services.Send(finished, BROADCAST_TO_HOST_ONLY, 343);
}

// Each record moves at most one stage per call. A build started in one update is not checked for
// its end until the next, even if the animation reports finished at once.
void cComboGarageManager::Update(float) {
    cComboGarageServices& services = Services();
    for (int32_t player = 0; player < NUM_PLAYERS; ++player) {
        tBuildRecord& record = mRecords[player];
        if (record.mBuilding == 0) {
            if (record.mHeldItemHash != 0 && record.mVehicleNameHash != 0) StartBuild(player);
            continue;
        }
        cGameActor* actor = services.GetPlayerActor(player);
        // While the player has no actor, the build is held as it is and goes on when the actor is
        // back.
        if (actor == nullptr) continue;
        // The end of the animation is remembered, so if a network load delays FinishBuild, the
        // animation need not still report finished when the load is over.
        if (record.mAnimationDone == 0 && services.IsBuildAnimationFinished(*actor)) record.mAnimationDone = 1;
        if (record.mAnimationDone == 1 && !services.IsWaitingForNetworkLoad()) FinishBuild(player, *actor);
    }
}
