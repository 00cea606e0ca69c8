// The automated player's co-op vehicle test (mode 6): the 17 test vehicles spawned in turn beside the
// player, boarded and driven until the wreck timer sets their health to 0, then left; an empty wreck
// is taken away so that the next one can come. A pass over the list ends with "TESTDONE".
#include <cmath>
#include <cstdio>

#include "source/common/ai/aimanager.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/propspawnrequest.h"
#include "source/common/ai/environmentmanager/vehicle.h"
#include "source/common/ai/playerai/playeraiautovardo.h"
#include "source/common/assets/gameactors/actorstatusinfo/humanstatusinfo.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/scene.h"

const char* const AutoVardo::TEST_VEHICLES[NUM_TEST_VEHICLES] = {
    "SuperBike",       "ChainsawBike",   "ChopperBikeSingle", "SecurityCart",  "IndustrialCart", "Skateboard",
    "RabbitBike",      "BazookaBike",    "M249Bike",          "MercenaryBike", "GirlsBike",      "KXRBike",
    "UltimateFanBike", "WheelchairTank", "WheelchairBike",    "SportsCar",     "Hummer"};

namespace {

// "PlayerEnterExitVehicle" actions: getting in (any seat), getting out.
constexpr int32_t ENTER_VEHICLE = 0;
constexpr int32_t EXIT_VEHICLE = 1;
constexpr int32_t VEHICLE_FLIP_EVENT = 15;
// The "PropAction" that removes a dead prop on every machine.
constexpr int32_t PROP_ACTION_REMOVE_DEAD = 8;
// A prop fully in the world: made, with its physics, among the world's props. The model and texture
// bits of the same word are left out: the loaders never set them on a dynamic prop.
constexpr uint32_t IN_WORLD_FLAGS =
    tPropFlags::FLAG2_INSTANTIATED | tPropFlags::FLAG2_PHYSICS_CREATED | tPropFlags::FLAG2_ACTIVE;

float HealthOf(const cVehicle& vehicle) {
    const cDynamicProp* owner = vehicle.GetOwner();
    return owner != nullptr ? owner->mDurability : 0.0f;
}

const char* NameOf(const cVehicle& vehicle) {
    const cDynamicProp* owner = vehicle.GetOwner();
    const char* name = owner != nullptr ? owner->GetName() : nullptr;
    return name != nullptr ? name : "";
}

}  // namespace

int32_t AutoVardo::ClampVehicleIndex(int32_t index) {
    // The setting names an entry of the list: anything outside starts at its nearer end.
    if (index < 0) return 0;
    return index < NUM_TEST_VEHICLES ? index : NUM_TEST_VEHICLES - 1;
}

void AutoVardo::ZeroVehicleInputs(cGameActor& actor) {
    SetVehicleInputs(actor.GetPlayerIndex(), 0.0f, 0.0f, 0.0f, 0.0f);
}

void AutoVardo::CountVehicleTestFrame(cGameActor& actor) {
    if (++mVehicleTestFrames < VEHICLE_TEST_FRAMES) return;
    mVehicleTestFrames = 0;
    cVehicle* vehicle = actor.GetStatusInfo().GetVehicle();
    cDynamicProp* owner = vehicle != nullptr ? vehicle->GetOwner() : nullptr;
    if (owner == nullptr) return;
    char line[128];
    std::snprintf(line, sizeof(line), "AutoVardo: Wrecking '%s' (vehicle test time expired).\n", NameOf(*vehicle));
    Log(line);
    owner->mDurability = 0.0f;
}

bool AutoVardo::VehicleTestStep(cGameActor& actor, tActorCommand& command) {
    cHumanStatusInfo& status = actor.GetStatusInfo();
    cHumanStatusInfo::tVehicleUseStatus& use = status.mVehicleUse;
    if (status.GetVehicle() != nullptr) return false;
    const COORD3 position = actor.GetPosition();
    cVehicle* vehicle = FindVehicleNear(position);
    char line[160];

    if (vehicle == nullptr) {
        use.mEnterPending = false;
        ZeroVehicleInputs(actor);
        const int32_t index = ClampVehicleIndex(mVehicleIndex);
        const char* name = TEST_VEHICLES[index];
        const COORD3 at = position + COORD3{VEHICLE_SPAWN_OFFSET[0], VEHICLE_SPAWN_OFFSET[1], VEHICLE_SPAWN_OFFSET[2]};
        if (SpawnVehicle(name, at) != -1) {
            std::snprintf(line, sizeof(line), "AutoVardo: Spawning vehicle %d '%s'.\n", index, name);
        } else {
            // The sample data, and a cut-down game, lack most of the list: the pass goes on without it.
            std::snprintf(line, sizeof(line), "AutoVardo: No item definition for vehicle %d '%s', skipping it.\n",
                          index, name);
        }
        Log(line);
        mVehicleIndex = index + 1;
        mVehicleTestFrames = 0;
        if (index == NUM_TEST_VEHICLES - 1) {
            EndTestPass();
            mVehicleIndex = 0;
        }
        return false;
    }

    cDynamicProp* owner = vehicle->GetOwner();
    if (owner == nullptr || !owner->CheckFlag2(IN_WORLD_FLAGS)) return false;
    const float health = HealthOf(*vehicle);
    if (health > 0.0f && IsVehicleOnGround(*vehicle)) {
        use.mEnterPressTime = Now();
        if (vehicle->IsTippedOver()) {
            // Put back on its wheels first; the player waits facing the way it faces.
            cDynamicPropBroadcastEvent flip(VEHICLE_FLIP_EVENT, owner);
            Send(actor, flip, SOURCE_FILE, __LINE__);
            const COORD3 forward = actor.GetObjectForwardVector();
            command.mType = GOAL_IDLE;
            command.mIdle.mHeading = std::atan2(forward.x, forward.z);
            command.mIdle.mSetHeading = true;
            return true;
        }
        if (vehicle->AddPassenger(&actor) && !use.mEnterPending) {
            use.mEnterPending = true;
            // The automated player needs no key: the vehicle's key flag (0x20) goes.
            vehicle->mVehicleFlags = static_cast<uint8_t>(vehicle->mVehicleFlags & ~cVehicle::VFLAG_DEFINITION_BOOL);
            std::snprintf(line, sizeof(line), "AutoVardo: Getting into '%s'.\n", NameOf(*vehicle));
            Log(line);
            cPlayerEnterExitVehicleBroadcastEvent enter;
            enter.mActor = &actor;
            enter.mProp = owner;
            enter.mAction = ENTER_VEHICLE;
            enter.mSeatIndex = -1;
            Send(actor, enter, SOURCE_FILE, __LINE__);
            command.mType = GOAL_IDLE;
        }
        return false;
    }
    if (health <= 0.0f && vehicle->GetDriver() == nullptr) {
        ReportVehicleHit(*owner);
        // The environment's hit handling only releases the wreck; the dead prop's removal takes it
        // away on every machine, or the test would find it here for ever and spawn nothing more.
        std::snprintf(line, sizeof(line), "AutoVardo: Removing the wrecked '%s'.\n", NameOf(*vehicle));
        Log(line);
        cPropActionBroadcastEvent removal;
        removal.mAction = PROP_ACTION_REMOVE_DEAD;
        removal.mProp = owner;
        Send(actor, removal, SOURCE_FILE, __LINE__);
    }
    return false;
}

bool AutoVardo::HandleBrokenVehicle(cGameActor& actor, tActorCommand& command) {
    cVehicle* vehicle = actor.GetStatusInfo().GetVehicle();
    if (vehicle == nullptr || (vehicle->IsReady() && HealthOf(*vehicle) > 0.0f)) return false;
    cPlayerEnterExitVehicleBroadcastEvent exit;
    exit.mActor = &actor;
    exit.mProp = vehicle->GetOwner();
    exit.mAction = EXIT_VEHICLE;
    exit.mSeatIndex = vehicle->GetSeatOfActor(&actor);
    Send(actor, exit, SOURCE_FILE, __LINE__);
    command.mType = GOAL_VEHICLE;
    command.mVehicle.mVehicle = vehicle;
    ZeroVehicleInputs(actor);
    return true;
}

// ---- The world the vehicle test asks, as the game answers it ----

namespace {

cEnvironmentManager* EnvironmentOf(const cScene* scene) {
    const cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    return ai != nullptr ? ai->GetEnvironmentManager() : nullptr;
}

}  // namespace

cVehicle* AutoVardo::FindVehicleNear(const COORD3& position) const {
    const cEnvironmentManager* environment = EnvironmentOf(mContext.mScene);
    return environment != nullptr ? environment->FindVehicleNear(position) : nullptr;
}

int32_t AutoVardo::SpawnVehicle(const char* name, const COORD3& position) {
    cEnvironmentManager* environment = EnvironmentOf(mContext.mScene);
    if (environment == nullptr) return -1;
    tPropSpawnRequest request;
    // Sub type 0: the definition's own.
    request.Set(name, position, VEHICLE_SPAWN_FLAGS, 0);
    return environment->RequestSpawnProp(request, SOURCE_FILE, __LINE__);
}

bool AutoVardo::IsVehicleOnGround(const cVehicle& vehicle) const {
    // A body without wheels (no kit vehicle was built for it) has no contacts to ask, and stands.
    if (vehicle.GetKit() == nullptr || vehicle.mNumWheels == 0) return true;
    return vehicle.HasAnyWheelContact();
}

void AutoVardo::ReportVehicleHit(cDynamicProp& wreck) {
    if (cEnvironmentManager* environment = EnvironmentOf(mContext.mScene))
        environment->OnPropHit(nullptr, &wreck, 0.0f, 0, 0);
}
