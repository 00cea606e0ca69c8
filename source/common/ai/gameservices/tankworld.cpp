// The game's answer of the tank world: the statues, droppers and tanks are the level's props by their
// names, the shooter a tank's game object, the players the scene's actors and the vehicles they ride, the
// zombies the zombie manager's and their creation the zombie broadcasts.
#include "source/common/ai/gameservices/tankworld.h"

#include <cmath>
#include <cstdio>

#include "library/systemlib/common/debug.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/broadcastmanager.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/dynamicpropextension.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/vehicle.h"
#include "source/common/ai/gameservices/contactpayload.h"
#include "source/common/ai/gameservices/minigameworlds.h"
#include "source/common/ai/minigamemanager/minigametank.h"
#include "source/common/ai/zombieinfo.h"
#include "source/common/animation/animstatenames.h"
#include "source/common/assets/assetmanagers/zombiemanager/zombiemanager.h"
#include "source/common/assets/gameactors/actorstatusinfo/actorstatusinfo.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/scene.h"

namespace {

// Lets the tank minigame act on the level by part and number instead of by pointer. PartProp turns
// the pair into a prop name and looks it up afresh on each call, so a part that is missing or
// already removed makes a call do nothing or return its empty answer. Boarding and leaving go out
// as vehicle broadcasts, and zombies are created through broadcast events. Only the two zombie
// ranges are kept between calls.
constexpr uint32_t ANIMATION_KEY = 3;
// RestartKeyedTimer starts and clears the timer under this one key, so both branches act on the
// same timer.
constexpr int32_t KEYED_TIMER = 1;
constexpr int32_t ENTER_KIND = 5;
// Leaving a vehicle sends one event for each of these, in this order.
constexpr int32_t LEAVE_KINDS[2] = {1, 3};
constexpr int32_t LEAVE_REQUEST = 62;
constexpr int32_t LEAVE_REQUEST_VALUE = 3;
// The creation record's flag of a zombie the crowd count leaves out.
constexpr uint32_t RECORD_NOT_COUNTED = 0x2000;
constexpr float DEFAULT_ZOMBIE_RANGES[2] = {1.7f, 1.0f};

using minigameworlds::Environment;
using minigameworlds::Zombies;

// The numbering differs by part: n = 0 names "target_1" and "target_body_1" but "zombiedropper00".
// A changed format no longer finds the level's props, and the calls then quietly do nothing.
cDynamicProp* PartProp(cScene* scene, cTankWorld::ePart part, int32_t n) {
    cEnvironmentManager* environment = Environment(scene);
    if (environment == nullptr || n < 0) return nullptr;
    char name[32];
    switch (part) {
        case cTankWorld::PART_STATUE: std::snprintf(name, sizeof(name), "target_%i", n + 1); break;
        case cTankWorld::PART_STATUE_BODY: std::snprintf(name, sizeof(name), "target_body_%i", n + 1); break;
        case cTankWorld::PART_DROPPER: std::snprintf(name, sizeof(name), "zombiedropper%02d", n); break;
        case cTankWorld::PART_TANK:
            // Checked before ColourName, because only player slots have a colour. The other parts
            // have no upper limit here; a number without a prop just finds nothing.
            if (n >= cMiniGameInterface::NUM_PLAYERS) return nullptr;
            std::snprintf(name, sizeof(name), "Tank_%s", cMiniGameInterface::ColourName(n));
            break;
        default: return nullptr;
    }
    return environment->FindPropByName(HashName(name));
}

cBroadcastManager* Broadcasts(cScene* scene) {
    cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    return ai != nullptr ? ai->GetBroadcastManager() : nullptr;
}

// Null for a player number outside the range, so the callers can pass numbers on unchecked.
cGameActor* Player(cScene* scene, int32_t player) {
    return scene != nullptr && player >= 0 && player < cMiniGameInterface::NUM_PLAYERS ? scene->GetPlayer(player) : nullptr;
}

// Sent with normal routing, unlike the zombie creation events below, which are local only.
void SendVehicleEvent(cScene* scene, cGameActor* actor, cDynamicProp* prop, int32_t kind, int32_t seat) {
    cBroadcastManager* broadcasts = Broadcasts(scene);
    if (broadcasts == nullptr) return;
    cPlayerEnterExitVehicleBroadcastEvent event;
    event.mActor = actor;
    event.mProp = prop;
    event.mAction = kind;
    event.mSeatIndex = seat;
    event.mRoutingMode = BROADCAST_NORMAL;
    broadcasts->Broadcast(event, __FILE__, __LINE__);
}

class cGameTankWorld : public cTankWorld {
public:
    bool HasProp(cScene* scene, ePart part, int32_t n) override { return PartProp(scene, part, n) != nullptr; }
    // The flag joins the prop's physics record, which its physics and the cinematics share.
    void SetPhysicsFlag(cScene* scene, ePart part, int32_t n, uint32_t flag) override {
        // Bits are only added; nothing in this class takes them off the physics record again.
        if (cDynamicProp* prop = PartProp(scene, part, n)) prop->mPhysicsRecordFlags |= flag;
    }
    void SetPropFlag(cScene* scene, ePart part, int32_t n, uint32_t flag, bool on) override {
        cDynamicProp* prop = PartProp(scene, part, n);
        if (prop == nullptr || prop->mTransform == nullptr) return;
        // Touches the given bits alone: flags 6 with flag 2 switched off leave 4, and switched on
        // again give 6.
        prop->mTransform->mFlag = on ? prop->mTransform->mFlag | flag : prop->mTransform->mFlag & ~flag;
    }
    void LoadTextureSet(cScene* scene, ePart part, int32_t n, int32_t set) override {
        if (cDynamicProp* prop = PartProp(scene, part, n)) prop->LoadAlternateTexture(set);
    }
    void PlayAnimation(cScene* scene, ePart part, int32_t n, int32_t value, int32_t mode) override {
        if (cDynamicProp* prop = PartProp(scene, part, n)) prop->PlayModelAnimation(ANIMATION_KEY, value, mode, 0, false);
    }
    // False does not mean leave alone: it clears the timer.
    void RestartKeyedTimer(cScene* scene, ePart part, int32_t n, bool restart) override {
        cDynamicProp* prop = PartProp(scene, part, n);
        if (prop == nullptr) return;
        if (restart)
            prop->RestartKeyedTimer(KEYED_TIMER);
        else
            prop->ClearKeyedTimer(KEYED_TIMER);
    }
    // The position is written only when the result is true.
    bool GetPosition(cScene* scene, ePart part, int32_t n, COORD3* position) override {
        cDynamicProp* prop = PartProp(scene, part, n);
        if (prop == nullptr || prop->mTransform == nullptr) return false;
        *position = prop->mTransform->mPosition;
        return true;
    }
    void SetHeight(cScene* scene, ePart part, int32_t n, float height) override {
        cDynamicProp* prop = PartProp(scene, part, n);
        if (prop == nullptr || prop->mTransform == nullptr) return;
        // Starts from the present position so that x and z are kept, then goes through SetPosition
        // instead of writing the transform.
        COORD3 at = prop->mTransform->mPosition;
        at.y = height;
        prop->SetPosition(at);
    }
    void ApplyImpulse(cScene* scene, ePart part, int32_t n, const COORD3& impulse) override {
        if (cDynamicProp* prop = PartProp(scene, part, n)) prop->ApplyLinearImpulse(impulse);
    }
    // Every machine removes its own copy: each hears the player leave.
    void RemoveProp(cScene* scene, ePart part, int32_t n) override {
        // The prop is looked up by name first and destroyed by pointer, so removing a part twice
        // is harmless once the name is no longer found.
        cEnvironmentManager* environment = Environment(scene);
        cDynamicProp* prop = PartProp(scene, part, n);
        if (environment != nullptr && prop != nullptr) environment->DestroyPropByPointer(prop);
    }
    // The tank's extension serves as an opaque identity. ShooterOf returns the same pointer for
    // that tank's instance id, so the two results can be compared directly.
    const void* TankShooter(cScene* scene, int32_t slot) override {
        cDynamicProp* tank = PartProp(scene, PART_TANK, slot);
        return tank != nullptr ? tank->GetExtension() : nullptr;
    }
    const void* ShooterOf(cScene* scene, int32_t propId) override {
        cEnvironmentManager* environment = Environment(scene);
        // A negative id means no prop and is not looked up.
        cProp* prop = environment != nullptr && propId >= 0 ? environment->GetPropByInstanceId(propId) : nullptr;
        return prop != nullptr && prop->IsDynamic() ? static_cast<cDynamicProp*>(prop)->GetExtension() : nullptr;
    }
    int32_t TankOf(cScene* scene, tAIWord object) override {
        // The word is taken as a vehicle's address without any check of its type, so only a
        // vehicle or 0 may be passed.
        const auto* vehicle = reinterpret_cast<const cVehicle*>(object);
        const cDynamicProp* owner = vehicle != nullptr ? vehicle->GetOwner() : nullptr;
        for (int32_t slot = 0; owner != nullptr && slot < cMiniGameInterface::NUM_PLAYERS; ++slot)
            if (PartProp(scene, PART_TANK, slot) == owner) return slot;
        return -1;
    }
    // Does one name lookup per statue until a match, so it is better called per hit than inside a
    // tight loop.
    int32_t StatueOf(cScene* scene, const cDynamicProp* prop) override {
        for (int32_t n = 0; prop != nullptr && n < cMiniGameTank::NUM_STATUES; ++n)
            if (PartProp(scene, PART_STATUE, n) == prop) return n;
        return -1;
    }
    // The word must be the address of a physics contact, or 0, which gives a speed of 0.
    float ContactSpeed(tAIWord contact) override {
        const auto* record = reinterpret_cast<const tPhysicsContact*>(contact);
        if (record == nullptr) return 0.0f;
        const tCollisionReport report = ReadContactPayload(*record);
        const auto speed = [](const COORD3& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); };
        const float a = speed(report.mVelocityA), b = speed(report.mVelocityB);
        // The faster body decides, in whichever order the two were reported. Velocities (3, 0, 4)
        // and (0, 0, 2) have lengths 5 and 2, so the result is 5.
        return a > b ? a : b;
    }
    // Nothing is written to the output when the player has no actor.
    bool GetPlayer(cScene* scene, int32_t player, tTankPlayer* out) override {
        cGameActor* actor = Player(scene, player);
        if (actor == nullptr) return false;
        out->mPosition = actor->GetPosition();
        // Heading 0 looks along +z and a quarter turn along +x; the vector is level and has length
        // 1.
        out->mForward = COORD3(std::sin(actor->GetHeading()), 0.0f, std::cos(actor->GetHeading()));
        const cVehicle* vehicle = actor->GetStatusInfo().GetVehicle();
        // A player on foot reports 0, the same as one in a parked vehicle.
        out->mVehicleSpeed = vehicle != nullptr ? vehicle->GetSpeedKmh() : 0.0f;
        return true;
    }
    void BoardTank(cScene* scene, int32_t player, int32_t slot) override {
        cGameActor* actor = Player(scene, player);
        cDynamicProp* tank = PartProp(scene, PART_TANK, slot);
        // The driver's seat.
        if (actor != nullptr && tank != nullptr) SendVehicleEvent(scene, actor, tank, ENTER_KIND, 0);
    }
    void LeaveTank(cScene* scene, int32_t player) override {
        cGameActor* actor = Player(scene, player);
        if (actor == nullptr) return;
        cVehicle* vehicle = actor->GetStatusInfo().GetVehicle();
        if (vehicle != nullptr) {
            // Read once before the events go out, so both carry the same seat even if handling the
            // first one empties it.
            const int32_t seat = vehicle->GetSeatOfActor(actor);
            for (int32_t kind : LEAVE_KINDS) SendVehicleEvent(scene, actor, vehicle->GetOwner(), kind, seat);
        }
        const COORD3 at = actor->GetPosition();
        // These two requests are made for a player on foot as well. The first is placed at the
        // actor's present position and heading, so it does not move or turn the player.
        actor->GetStatusInfo().SetAnimRequest(ANIMSTATE_MAX, nullptr, nullptr, 0, at.x, at.y, at.z, actor->GetHeading(), 0);
        actor->RequestAnimState(LEAVE_REQUEST, LEAVE_REQUEST_VALUE);
    }
    // The manager's own total; the not-counted flag tested in CountZombiesNear is not applied
    // here.
    int32_t CountZombies(cScene* scene) override {
        const cZombieManager* zombies = Zombies(scene);
        return zombies != nullptr ? zombies->GetNumZombies() : 0;
    }
    int32_t CountZombiesNear(cScene* scene, const COORD3& position, float range) override {
        const cZombieManager* zombies = Zombies(scene);
        int32_t count = 0;
        for (int32_t n = 0; zombies != nullptr && n < zombies->GetUpdatingCount(); ++n) {
            const cZombieInfo* zombie = zombies->GetUpdatingZombie(n);
            if (zombie == nullptr || !zombie->IsInUse()) continue;
            const tZombieCreationRecord* record = zombies->GetCreationRecord(zombie->GetZombieIndex());
            // A zombie without a creation record is still counted; only a record with the flag set
            // leaves it out.
            if (record != nullptr && (record->mStateFlags & RECORD_NOT_COUNTED) != 0) continue;
            const COORD3 at = zombie->GetPosition();
            // The area is a square on the ground, edges included, and height is ignored. With
            // range 5, a zombie 4 away on both x and z counts although it is about 5.7 away, and
            // one 6 away on x alone does not.
            if (std::fabs(at.x - position.x) <= range && std::fabs(at.z - position.z) <= range) ++count;
        }
        return count;
    }
    // Asks a warehouse for a whole population through an event, with no result returned.
    // CreateZombie makes a single one at a given place instead.
    void CreateZombies(cScene* scene, const char* warehouse, int32_t population) override {
        cMinigameZombieFactoryCreateBroadcastEvent create;
        create.Set(0, warehouse, population);
        BroadcastMiniGameEvent(scene, create, BROADCAST_LOCAL_ONLY, __FILE__, __LINE__);
    }
    void CreateZombie(cScene* scene, const COORD3& position, float heading, int32_t bodyType) override {
        cBroadcastManager* broadcasts = Broadcasts(scene);
        if (broadcasts == nullptr) return;
        cCreateZombieBroadcastEvent create;
        create.Set(0, position, heading, bodyType, 0, 0, 0, 0);
        create.mRoutingMode = BROADCAST_LOCAL_ONLY;
        // Uses the manager's direct creation call because it returns the zombie, which lets a
        // failure be logged. The caller is not told of it.
        if (broadcasts->CreateZombie(create, __FILE__, __LINE__) == nullptr)
            dbLog("[Tank] no zombie of body type %d made\n", bodyType);
    }
    void HoldZombie(cScene* scene, cZombieInfo* zombie) override {
        // The mark goes on the creation record, found by the zombie's index, not on the zombie
        // object. The zombie must not be null.
        minigameworlds::MarkRecord(scene, zombie->GetZombieIndex(), minigameworlds::RECORD_HELD_BY_MINIGAME, true);
    }
    // The zombie manager's minigame flag: its next frame step rebuilds the zombie lists.
    void SetZombieMinigameFlag(cScene* scene) override {
        if (cZombieManager* zombies = scene != nullptr ? scene->GetZombieManager() : nullptr) zombies->RequestRefresh();
    }
    // The zombie tunables' two ranges live here until the zombies read them.
    float GetZombieRange(int32_t which) override { return mZombieRanges[which & 1]; }
    void SetZombieRange(int32_t which, float value) override { mZombieRanges[which & 1] = value; }

private:
    // A changed range holds until the next SetZombieRange, since the one global world outlives any
    // single game.
    float mZombieRanges[2] = {DEFAULT_ZOMBIE_RANGES[0], DEFAULT_ZOMBIE_RANGES[1]};
};

cGameTankWorld gTankWorld;

}  // namespace

// Hands over the address of the global object, which remains valid while the program runs.
void InstallTankWorld() { SetTankWorld(&gTankWorld); }
