// The game's answer of the wheelbarrow world: the warehouse's zombies through the factory's creation
// event, the level's wheelbarrows (pushables with zombie seats), gates and scoring volume, the fire
// effects, the zombies' fire and the players' attribute records.
#include "source/common/ai/gameservices/wheelbarrowworld.h"

#include "library/systemlib/common/debug.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/broadcastmanager.h"
#include "source/common/ai/environmentmanager/door.h"
#include "source/common/ai/environmentmanager/dynamicpropextension.h"
#include "source/common/ai/environmentmanager/pushable.h"
#include "source/common/ai/environmentmanager/vehicle.h"
#include "source/common/ai/gameservices/minigameworlds.h"
#include "source/common/ai/minigamemanager/minigamewheelbarrow.h"
#include "source/common/assets/gameactors/actorstatusinfo/actorstatusinfo.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/assets/worldobjects.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/playerattributes.h"
#include "source/common/core/scene.h"
#include "source/common/online/onlinesession.h"

namespace {

using minigameworlds::Environment;
using minigameworlds::PropById;

constexpr int32_t ATTACH_PUSHABLE_TO_PLAYER = 20;

// Gives null for a prop without an extension as well as for one whose extension is some other
// kind, so callers need a single test.
cPushable* PushableOf(const cDynamicProp* prop) {
    cDynamicPropExtension* extension = prop != nullptr ? prop->GetExtension() : nullptr;
    return extension != nullptr ? extension->AsPushable() : nullptr;
}

// Props are found by the hash of their name, so the name must be spelled as the level's data has
// it.
cDynamicProp* PropNamed(cScene* scene, const char* name) {
    cEnvironmentManager* environment = Environment(scene);
    return environment != nullptr ? environment->FindPropByName(HashName(name)) : nullptr;
}

cGameActor* LocalActor(cScene* scene) { return scene != nullptr ? scene->GetPlayer(scene->GetLocalUserPlayer()) : nullptr; }

// Reads the link from the actor's side, from the pushable recorded in his status. GetLoad then
// asks the pushable for its pusher.
cPushable* PushedBy(const cGameActor* actor) {
    return actor != nullptr ? PushableOf(actor->GetStatusInfo().mAttachedPushable.Get()) : nullptr;
}

// Holds no state of its own: each call looks its objects up again from the scene. Gates and
// scoring areas therefore go back to the mini game as plain numbers, and a prop that has been
// destroyed in the meantime is simply not found.
class cGameWheelbarrowWorld : public cWheelbarrowWorld {
public:
    void CreateZombies(cScene* scene, const char* warehouse, int32_t count) override {
        minigameworlds::CreateWarehouseZombies(scene, warehouse, count);
    }
    // With two machines in the session, players 0 and 1 are taken and 2 and 3 are empty. The first
    // test lets an offline game through and the second rules it out, so offline no slot is
    // reported as empty.
    bool IsSlotEmptyOnHost(cScene*, int32_t player) override {
        // The session's machines hold the first slots.
        return IsHostOrOffline() && IsNetworkSessionActive() && player >= GetSessionPlayerCount();
    }
    void RemoveWheelbarrow(cScene* scene, const char* name) override {
        cEnvironmentManager* environment = Environment(scene);
        cDynamicProp* wheelbarrow = PropNamed(scene, name);
        if (environment != nullptr && wheelbarrow != nullptr) environment->DestroyPropByPointer(wheelbarrow);
    }
    // The id returned is what SetGateRotation and FinishGate expect; -1 means there is no such
    // gate.
    int32_t FindGate(cScene* scene, const char* name) override {
        cDynamicProp* gate = PropNamed(scene, name);
        return gate != nullptr ? gate->GetInstanceId() : -1;
    }
    void SetGateRotation(cScene* scene, int32_t gate, const QUAT& rotation) override {
        if (cDynamicProp* prop = PropById(scene, gate)) prop->SetRotation(rotation);
    }
    // A gate that is not a door stays at the last rotation given to it.
    void FinishGate(cScene* scene, int32_t gate) override {
        cDynamicProp* prop = PropById(scene, gate);
        cDynamicPropExtension* extension = prop != nullptr ? prop->GetExtension() : nullptr;
        // A gate that is a door ends its move open at once.
        if (cDoor* door = extension != nullptr ? extension->AsDoor() : nullptr) door->Open(nullptr, true, 1, false, 0);
    }
    // Returns the volume's index, not its hash, because InScoringArea fetches the volume by index.
    // -1 means that no volume has the name.
    int32_t FindScoringArea(cScene* scene, const char* name) override {
        cEnvironmentManager* environment = Environment(scene);
        const tWorldObjectEntry* entry =
            environment != nullptr ? environment->GetEnvironmentVolumes().Find(HashName(name)) : nullptr;
        return entry != nullptr ? entry->mIndex : -1;
    }
    // An entry that is missing, has no definition, or is defined as something other than an
    // environment volume contains no point.
    bool InScoringArea(cScene* scene, int32_t area, const COORD3& point) override {
        cEnvironmentManager* environment = Environment(scene);
        const tWorldObjectEntry* entry = environment != nullptr ? environment->GetEnvironmentVolume(area) : nullptr;
        const cEnvironmentVolume* volume =
            entry != nullptr && entry->mDefinition != nullptr ? entry->mDefinition->AsEnvironmentVolumeDefinition() : nullptr;
        if (volume == nullptr) return false;
        // The area is a floor: only the horizontal place counts.
        COORD3 level = point;
        // Moving the point to the height of the box's centre takes its own height out of the test.
        // With the centre at y = 1, a point at (4, 9, 2) is tested as (4, 1, 2).
        level.y = volume->mBox.mCentre.y;
        return volume->mBox.ContainsPoint(level);
    }
    void SpawnEffect(cScene* scene, int32_t effect, const COORD3& at) override {
        cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
        if (ai != nullptr) ai->SpawnEffect(effect, LocalActor(scene), -1, at.x, at.y, at.z, 0, -1);
    }
    // Tries the pushable first and the vehicle second, and returns true only when the player
    // really took the wheelbarrow. Each refusal comes before the broadcast, so other machines do
    // not hear of a seat that was not taken.
    bool SeatLocalPlayer(cScene* scene, const char* name) override {
        cGameActor* actor = LocalActor(scene);
        cDynamicProp* wheelbarrow = PropNamed(scene, name);
        cDynamicPropExtension* extension = wheelbarrow != nullptr ? wheelbarrow->GetExtension() : nullptr;
        if (actor == nullptr || extension == nullptr) return false;
        // A wheelbarrow that is a pushable is taken as a grab takes it: every machine hears that he uses
        // it, and here it is attached to him (the AI's pushable-attached notice), so that he pushes it.
        if (cPushable* pushable = extension->AsPushable()) {
            cAIManager* ai = scene->GetAIManager();
            // A wheelbarrow that someone already pushes is refused, which keeps a second player
            // from taking it over. The AI manager is tested here as well because the attachment
            // below depends on it; without it the others would be told of a take that never
            // happened on this machine.
            if (pushable->GetPusher() != nullptr || ai == nullptr) return false;
            cAttachPropToPlayerBroadcastEvent take(ATTACH_PUSHABLE_TO_PLAYER);
            take.mActor = actor;
            take.mProp = wheelbarrow;
            take.mAttachType = 0;
            BroadcastMiniGameEvent(scene, take, BROADCAST_NORMAL, __FILE__, __LINE__);
            ai->OnNotify15(reinterpret_cast<tAIWord>(actor), reinterpret_cast<tAIWord>(wheelbarrow));
            return true;
        }
        cVehicle* vehicle = extension->AsVehicle();
        // AddPassenger both tests and seats, so it must run just once, and its failure ends the
        // attempt before the enter event is built.
        if (vehicle == nullptr || !vehicle->AddPassenger(actor)) return false;
        cPlayerEnterExitVehicleBroadcastEvent enter;
        enter.mActor = actor;
        enter.mProp = wheelbarrow;
        enter.mAction = 0;
        BroadcastMiniGameEvent(scene, enter, BROADCAST_NORMAL, __FILE__, __LINE__);
        return true;
    }
    // Fills load only when it returns true. A wheelbarrow with nobody in seat 0 counts as empty,
    // whatever the other seats hold.
    bool GetLoad(cScene*, cGameActor* actor, tLoad* load) override {
        cPushable* wheelbarrow = PushedBy(actor);
        cGameActor* pusher = wheelbarrow != nullptr ? wheelbarrow->GetPusher() : nullptr;
        if (pusher == nullptr || wheelbarrow->GetAttachedZombie(0) == nullptr) return false;
        // A pusher who is not a player is reported as -1, while the load itself still counts.
        load->mPusher = pusher->IsPlayer() ? pusher->GetPlayerIndex() : -1;
        load->mCount = 0;
        for (int32_t seat = 0; seat < cPushable::NUM_SEATS && load->mCount < MAX_LOAD; ++seat) {
            const cZombieInfo* zombie = wheelbarrow->GetAttachedZombie(seat);
            // Counting stops at the first free seat, so the seats are expected to fill from 0
            // upwards. With seats 0, 1 and 3 taken, the load is 2.
            if (zombie == nullptr) break;
            load->mZombies[load->mCount++] = zombie->GetZombieIndex();
        }
        return true;
    }
    // Forward is the world's +z direction, not the wheelbarrow's; facing exactly sideways does not
    // count.
    bool FacesForward(const cGameActor* actor) override { return actor != nullptr && actor->GetObjectForwardVector().z > 0.0f; }
    // The order of the tests decides the answer: a zombie that is dead and still burning is
    // excluded, not burning. The position is written only for a ready zombie, so the caller must
    // not read it for the other answers.
    eZombie GetZombie(cScene* scene, int32_t index, COORD3* position) override {
        cZombieInfo* zombie = minigameworlds::Zombie(scene, index);
        if (zombie == nullptr) return ZOMBIE_GONE;
        if (zombie->IsDead()) return ZOMBIE_EXCLUDED;
        const tZombieUpdateInfo* info = zombie->GetUpdateInfo();
        if (info != nullptr && info->mOnFire) return ZOMBIE_BURNING;
        *position = zombie->GetPosition();
        return ZOMBIE_READY;
    }
    void SetOnFire(cScene* scene, int32_t index, float value) override {
        if (cZombieInfo* zombie = minigameworlds::Zombie(scene, index)) zombie->SetOnFire(value, 0, nullptr, nullptr);
    }
    // The count is kept in the first entry of the player's attribute levels. A player without a
    // record is not counted.
    void CountBurn(cScene* scene, int32_t player) override {
        if (cPlayerAttributes* attributes = scene != nullptr ? scene->GetPlayerAttributes(player) : nullptr)
            ++attributes->mLevels[0];
    }
    // Judged by the animation state the player is in now, so it ends as soon as that state does.
    bool LocalPlayerBoosts(cScene* scene) override {
        const cGameActor* actor = LocalActor(scene);
        return actor != nullptr && actor->GetStatusInfo().GetCurrentAnimState() == cMiniGameWheelbarrow::BOOST_STATE;
    }
    // Asks the wheelbarrow and not the player's animation: the mark is on the pushable that the
    // local player is attached to.
    bool LocalPushesBoostingWheelbarrow(cScene* scene) override {
        const cPushable* wheelbarrow = PushedBy(LocalActor(scene));
        return wheelbarrow != nullptr && wheelbarrow->mArenaPush;
    }
};

// One instance can serve every scene because the scene comes in with each call that needs it.
cGameWheelbarrowWorld gWheelbarrowWorld;

}  // namespace

void InstallWheelbarrowWorld() { SetWheelbarrowWorld(&gWheelbarrowWorld); }
