// The vehicle or mobile prop a player rides, carried across a save and load: the record of players 0
// and 1, the ride spawned again after the load, and the re-seat that puts the player back on it once
// it is ready.
#include <cmath>
#include <cstring>

#include "library/systemlib/common/debug.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/propspawnrequest.h"
#include "source/common/ai/environmentmanager/savestream.h"
#include "source/common/ai/environmentmanager/vehicle.h"
#include "source/common/ai/handlerservices.h"
#include "source/common/ai/playerai/playerai.h"
#include "source/common/ai/playerai/playerai_local.h"
#include "source/common/ai/zonemanager/propdefmanager.h"
#include "source/common/assets/assetfactoryobjects/item/baseitem.h"
#include "source/common/assets/itemmanager.h"
#include "source/common/assets/gameactors/humanactor.h"
#include "source/common/assets/level.h"
#include "source/common/core/actormanager.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/scene.h"

namespace {

using tReattach = cHumanStatusInfo::tPendingReattach;

// Fixes how many records the stream holds: two are transferred even when a player is missing.
constexpr int32_t NUM_RIDE_PLAYERS = 2;
constexpr int32_t NUM_ACTOR_SLOTS = 14;
constexpr int32_t MAX_SEAT = 3;
// Counted in StepReattach calls. The count is raised before the test, so call 4500 still tries and
// call 4501 gives up.
constexpr int32_t REATTACH_GIVE_UP_FRAMES = 4500;
// Added to the player's y for the spawn point, so a player at y 10.0 gets the ride back at about
// 11.22.
constexpr float RESPAWN_HEIGHT = 1.2192148f;
constexpr uint32_t LOAD_APPLY_FLAG = 0x40000;
// Has an effect only together with LOAD_APPLY_FLAG: flags of 0xC0000 apply the record and force
// the respawn, while 0x80000 alone applies nothing.
constexpr uint32_t RESPAWN_ALWAYS_FLAG = 1u << 19;
constexpr int32_t ENTER_TAKE_SEAT = 5;
constexpr int32_t MOBILE_PROP_ATTACH = 1;
constexpr int32_t TYPE_ATTACH_MOBILE_PROP = 32;

// Passes the value through as a 32-bit word, so -1 travels as 0xFFFFFFFF and comes back as -1. A
// failed transfer leaves the value as it was.
bool SerializeI32(cSerializeStream& stream, uint32_t& cursor, int32_t& value) {
    uint32_t word = static_cast<uint32_t>(value);
    if (!SerializeU32(stream, cursor, word)) return false;
    value = static_cast<int32_t>(word);
    return true;
}

// Gives null for a null prop, a prop without an extension and an extension that is no vehicle, so
// callers need no checks of their own.
cVehicle* VehicleOf(const cDynamicProp* prop) {
    cDynamicPropExtension* extension = prop != nullptr ? prop->GetExtension() : nullptr;
    return extension != nullptr ? extension->AsVehicle() : nullptr;
}

// Used for a seat and for a holder's player index alike. -1 passes because it means none: a driver
// has no holder, and a mobile prop has no seat.
bool InSeatRange(int32_t value) { return value >= -1 && value <= MAX_SEAT; }

}  // namespace

// One player's ride record, in stream order.
struct cPlayerAI::tRideRecord {
    COORD3 mPosition{0.0f, 0.0f, 0.0f};
    float mHeading = 0.0f;
    int32_t mComponentValue = 0;
    uint32_t mNameHash = 0;
    int32_t mTexture = -1;
    float mValue = 0.0f;
    uint8_t mStateBlock[tReattach::STATE_BLOCK_SIZE] = {};
    // Set only for a passenger whose driver is a player. A passenger in seat 1 of player 0 is
    // saved with holder 0, seat 1 and name hash 0, so only the driver's record respawns the
    // vehicle.
    int32_t mHolder = -1;
    int32_t mSeat = -1;
};

// One chain serves both reading and writing, so its order is the save layout: moving, adding or
// resizing a field changes how existing saves are read.
bool cPlayerAI::SerialiseRide(cSerializeStream& stream, uint32_t& cursor, tRideRecord& record) {
    // After the first failure nothing more is transferred.
    return SerializeF32(stream, cursor, record.mPosition.x) && SerializeF32(stream, cursor, record.mPosition.y) &&
           SerializeF32(stream, cursor, record.mPosition.z) && SerializeF32(stream, cursor, record.mHeading) &&
           SerializeI32(stream, cursor, record.mComponentValue) && SerializeU32(stream, cursor, record.mNameHash) &&
           SerializeI32(stream, cursor, record.mTexture) && SerializeF32(stream, cursor, record.mValue) &&
           stream.SerializeBlock(cursor, record.mStateBlock, sizeof(record.mStateBlock), 0) &&
           SerializeI32(stream, cursor, record.mHolder) && SerializeI32(stream, cursor, record.mSeat);
}

// Writes or reads one record per player, depending on the stream's direction. A missing player
// still takes up a record, with default values on writing and discarded on reading, which keeps
// the next record at its place.
bool cPlayerAI::Serialise(cSerializeStream* stream, uint32_t* cursor, uint32_t flags) {
    if (stream == nullptr || cursor == nullptr) return false;
    for (int32_t i = 0; i < NUM_RIDE_PLAYERS; ++i) {
        cPlayerActor* player = GetPlayer(i);
        tRideRecord record;
        if (!stream->IsReading() && player != nullptr) GatherRide(*player, record);
        if (!SerialiseRide(*stream, *cursor, record)) {
            dbLog("[PlayerAI] The ride record of player %d could not be %s\n", i,
                  stream->IsReading() ? "read; nothing of it is applied" : "written");
            return false;
        }
        // Runs only after the whole record was read, so a record cut short changes nothing. Player
        // 0 is already applied if the record of player 1 then fails.
        if (stream->IsReading() && player != nullptr) ApplyRide(*player, record, flags);
    }
    return true;
}

// Fills the record in two stages: the place and component value come first and are always saved,
// the ride only if the checks below let it through. Leaving early keeps the ride fields at
// defaults that ask for no respawn on load.
void cPlayerAI::GatherRide(cPlayerActor& player, tRideRecord& record) {
    cHumanStatusInfo& status = player.GetStatusInfo();
    record.mPosition = player.GetPosition();
    record.mHeading = player.GetHeading();
    record.mComponentValue = status.mEvents.mComponentValue;
    cScene* scene = GetScene();
    const bool otherPlayer = scene != nullptr && player.GetPlayerIndex() != scene->GetLocalUserPlayer();
    if (GetCurrentMiniGameKind() != -1 || (otherPlayer && IsFrontEndSaveFlagSet())) return;
    cVehicle* vehicle = status.GetVehicle();
    cDynamicProp* mobile = MobilePropOf(status);
    cDynamicProp* ride = vehicle != nullptr ? vehicle->GetOwner() : mobile;
    if (ride == nullptr) return;
    // The ride is saved with the player who stands on it or drives it. Without a mobile prop the
    // vehicle is certain to exist here, which is why it can be asked for its driver unchecked.
    const bool belongs = mobile != nullptr || vehicle->GetDriver() == &player;
    if (belongs) {
        record.mNameHash = ride->GetItemNameHash();
        record.mValue = ride->mDurability;
        if (vehicle != nullptr) {
            ride->WriteSavedStateBlock(record.mStateBlock);
            // Notes the seat in the status of every occupant, not only this player. The record's
            // own seat is read separately at the end.
            for (int32_t seat = 0; seat < vehicle->GetNumSeats(); ++seat)
                if (cGameActor* occupant = vehicle->GetSeatOccupant(seat))
                    occupant->GetStatusInfo().mEvents.mReattach.mSeat = seat;
            record.mTexture = GetStreamedTextureValue(*ride);
        }
    } else if (cGameActor* driver = vehicle->GetDriver()) {
        // A driver who is no player leaves -1, and with the name hash still 0 such a passenger is
        // not re-seated after the load.
        record.mHolder = driver->IsPlayer() ? driver->GetPlayerIndex() : -1;
    }
    if (vehicle != nullptr) record.mSeat = vehicle->GetSeatOfActor(&player);
}

// Places the player, spawns the ride and queues the re-seat, which StepReattach finishes on later
// calls because the ride may not be ready yet.
void cPlayerAI::ApplyRide(cPlayerActor& player, const tRideRecord& record, uint32_t flags) {
    // Without the flag the record has still been read from the stream, but nothing of it is used.
    if ((flags & LOAD_APPLY_FLAG) == 0) return;
    cHumanStatusInfo& status = player.GetStatusInfo();
    // A position or heading that is no number keeps the player where the level put it.
    if (std::isfinite(record.mPosition.x) && std::isfinite(record.mPosition.y) && std::isfinite(record.mPosition.z) &&
        std::isfinite(record.mHeading)) {
        player.SetPosition(record.mPosition);
        player.SetHeading(record.mHeading);
    } else {
        dbLog("[PlayerAI] The saved place of player %d is no number; it is not applied\n", player.GetPlayerIndex());
    }
    status.mEvents.mComponentValue = record.mComponentValue;
    const float value = std::isfinite(record.mValue) ? record.mValue : 0.0f;
    // Must follow the placing above, since the spawn takes its position and heading from the
    // player.
    const int32_t instance =
        RespawnRiddenVehicle(record.mNameHash, &player, value, (flags & RESPAWN_ALWAYS_FLAG) != 0);
    status.mEvents.mRideHolder = record.mHolder;
    // Either the player was a passenger and is not in a vehicle yet, or its own ride was spawned
    // just now. A respawn that returned -1 therefore queues nothing for a driver.
    const bool pending = (record.mHolder != -1 && status.GetVehicle() == nullptr) ||
                         (record.mNameHash != 0 && instance != -1);
    if (!pending) return;
    tReattach& reattach = status.mEvents.mReattach;
    reattach.mState = tReattach::PENDING;
    reattach.mFrames = 0;
    reattach.mTexture = record.mTexture;
    std::memcpy(reattach.mStateBlock, record.mStateBlock, sizeof(reattach.mStateBlock));
    reattach.mInstanceId = instance;
    reattach.mSeat = record.mSeat;
    reattach.mHolder = record.mHolder;
    // The holder and the seat come from the save: outside -1..3 they name no player and no seat.
    if (!InSeatRange(record.mHolder) || !InSeatRange(record.mSeat)) {
        dbLog("[PlayerAI] The saved ride of player %d names holder %d and seat %d; the re-seat gives up\n",
              player.GetPlayerIndex(), record.mHolder, record.mSeat);
        // Only the re-seat is dropped; a ride that was spawned above stays in the world.
        reattach.mState = tReattach::GIVEN_UP;
    }
}

int32_t cPlayerAI::GetStreamedTextureValue(const cDynamicProp& prop) const {
    cAIManager* ai = AI();
    const cLevel* level = ai != nullptr ? ai->GetLevel() : nullptr;
    const cPropDefManager* table = level != nullptr ? level->GetPropDefManager() : nullptr;
    const tStreamedPropDefinition* definition =
        table != nullptr ? table->GetStreamedPropDefinition(prop.GetInstanceId()) : nullptr;
    // The definition must point back to this very prop, otherwise the value could belong to
    // another one. -1 stands for no texture, and the re-seat then loads none.
    return definition != nullptr && definition->mPropDef == &prop ? definition->mValue : -1;
}

// Returns the instance id of the new ride, or -1 when none was spawned: the actor already rides,
// the hash names no item, a matching vehicle exists or the request failed.
int32_t cPlayerAI::RespawnRiddenVehicle(uint32_t nameHash, cGameActor* actor, float value, bool force) {
    if (actor == nullptr) return -1;
    cHumanStatusInfo& status = actor->GetStatusInfo();
    if (MobilePropOf(status) != nullptr) return -1;
    // An actor already in a vehicle needs no re-seat, so a pending one is closed here before it
    // could move the actor.
    if (status.GetVehicle() != nullptr) {
        status.mEvents.mReattach.mState = tReattach::DONE;
        status.mEvents.mReattach.mFrames = 0;
        return -1;
    }
    cAIManager* ai = AI();
    cEnvironmentManager* environment = ai != nullptr ? ai->GetEnvironmentManager() : nullptr;
    if (nameHash == 0 || environment == nullptr) return -1;
    // The item table the spawn requests name their items from.
    cItemManager* items = cItemManager::Instance();
    const cAssetFactoryObject* definition = items != nullptr ? items->FindByHash(nameHash, nullptr) : nullptr;
    const char* name = definition != nullptr ? definition->GetName() : nullptr;
    if (name == nullptr || name[0] == 0) return -1;
    if (!force) {
        // One vehicle of the same item in any prop slot is enough to stop the spawn, which avoids
        // a duplicate when the level already holds it. The force argument skips this search.
        for (int32_t slot = 0; slot < cEnvironmentManager::NUM_PROP_SLOTS; ++slot) {
            cProp* prop = environment->GetPropInSlot(slot);
            cDynamicProp* dynamic = prop != nullptr ? static_cast<cDynamicProp*>(prop->AsDynamicProp()) : nullptr;
            if (dynamic != nullptr && VehicleOf(dynamic) != nullptr && dynamic->GetItemNameHash() == nameHash)
                return -1;
        }
    }
    tPropSpawnRequest request;
    request.Set(name, actor->GetPosition() + COORD3(0.0f, RESPAWN_HEIGHT, 0.0f), 0, 0);
    request.SetFromInstanceId(environment->NewPropInstanceId());
    const int32_t instance = environment->RequestSpawnProp(request, __FILE__, __LINE__);
    if (instance == -1) return -1;
    // Heading and durability can only be set on a prop that the id already resolves to; the id is
    // returned either way.
    if (cProp* spawned = environment->GetPropByInstanceId(instance)) {
        const float heading = actor->GetHeading();
        spawned->SetRotation(QUAT::FromAxisAngle(COORD3(0.0f, 1.0f, 0.0f), heading, false));
        if (cProp* dynamic = spawned->AsDynamicProp()) static_cast<cDynamicProp*>(dynamic)->mDurability = value;
    }
    return instance;
}

void cPlayerAI::ProcessPendingReattach() {
    cScene* scene = GetScene();
    cActorManager* actors = scene != nullptr ? scene->GetActorManager() : nullptr;
    if (actors == nullptr) return;
    // Goes through all actor slots, though ApplyRide queues only players; StepReattach returns at
    // once for an actor with nothing pending.
    for (int32_t i = 0; i < NUM_ACTOR_SLOTS; ++i)
        if (cGameActor* actor = actors->GetActor(i)) StepReattach(*actor);
}

// Makes one attempt per call. A plain return means wait and try again next call, while finish ends
// the re-seat for good as done or given up.
void cPlayerAI::StepReattach(cGameActor& actor) {
    cHumanStatusInfo& status = actor.GetStatusInfo();
    tReattach& reattach = status.mEvents.mReattach;
    if (reattach.mState != tReattach::PENDING) return;
    auto finish = [&](int32_t state) {
        reattach.mState = state;
        reattach.mFrames = 0;
    };
    if (++reattach.mFrames > REATTACH_GIVE_UP_FRAMES) return finish(tReattach::GIVEN_UP);
    cAIManager* ai = AI();
    cEnvironmentManager* environment = ai != nullptr ? ai->GetEnvironmentManager() : nullptr;
    cVehicle* vehicle = nullptr;
    if (reattach.mHolder == -1) {
        if (reattach.mInstanceId == -1) return finish(tReattach::GIVEN_UP);
        cProp* found = environment != nullptr ? environment->GetPropByInstanceId(reattach.mInstanceId) : nullptr;
        cDynamicProp* prop = found != nullptr ? static_cast<cDynamicProp*>(found->AsDynamicProp()) : nullptr;
        // The spawned prop may not be found yet, so this waits instead of giving up.
        if (prop == nullptr) return;
        if (ai != nullptr && ai->GetHandlerServices().GetExtension(prop) == ePropExtension::BASIC_MOBILE) {
            // A mobile prop: once fully set up, the player stands on it again.
            if (!prop->IsReady()) return;
            cAttachPropToPlayerBroadcastEvent attach(TYPE_ATTACH_MOBILE_PROP);
            attach.mActor = &actor;
            attach.mProp = prop;
            attach.mAttachType = MOBILE_PROP_ATTACH;
            Send(attach, __LINE__);
            return finish(tReattach::DONE);
        }
        // Anything but a vehicle is waited on until the re-seat gives up.
        vehicle = VehicleOf(prop);
    } else {
        cPlayerActor* holder = GetPlayer(reattach.mHolder);
        // A passenger waits until the holder is in a vehicle, so the driver's own re-seat has to
        // succeed first.
        vehicle = holder != nullptr ? holder->GetStatusInfo().GetVehicle() : nullptr;
    }
    cDynamicProp* prop = vehicle != nullptr ? vehicle->GetOwner() : nullptr;
    if (prop == nullptr || !prop->IsReady()) return;
    // A seat of -1 ends here, as does one that somebody has taken in the meantime. The seat is
    // tested only once the vehicle is ready.
    if (reattach.mSeat < 0 || reattach.mSeat > MAX_SEAT || vehicle->GetSeatOccupant(reattach.mSeat) != nullptr)
        return finish(tReattach::GIVEN_UP);
    cPlayerEnterExitVehicleBroadcastEvent enter;
    enter.mActor = &actor;
    enter.mProp = prop;
    enter.mAction = ENTER_TAKE_SEAT;
    enter.mSeatIndex = reattach.mSeat;
    Send(enter, __LINE__);
    // The host or an offline game also seats the actor directly; any other machine only sends the
    // event.
    if (IsHostOrOfflineHere()) vehicle->SetPassengerSeat(&actor, reattach.mSeat);
    // Changes just the state and the frame count, so the saved texture and state block can still
    // be read below.
    finish(tReattach::DONE);
    // The texture and the state block come from the save: only a texture the prop's definition maps,
    // and only a block the prop's own reader accepts.
    if (reattach.mTexture != -1 && reattach.mTexture != 0 && ai != nullptr) {
        if (prop->MapsAlternateTexture(reattach.mTexture))
            ai->GetHandlerServices().LoadAlternateTexture(prop, reattach.mTexture);
        else
            dbLog("[PlayerAI] Saved texture %d is not one of %s's\n", reattach.mTexture, prop->GetName());
    }
    prop->ApplySavedStateBlock(reattach.mStateBlock);
}
