// The combo garage manager: the combo vehicles, and the garage that one player at a time uses. A
// player parks a bike on the stand and combines it with a held item into a new bike (or repaints it);
// the steps both co-op machines must see travel as ComboGarageInteraction events.
#pragma once

#include <cstdint>

#include "library/systemlib/common/hash.h"
#include "library/systemlib/common/math.h"
#include "source/common/ai/environmentmanager/dynamicpropextension.h"
#include "source/common/ai/placeholdermanager.h"

class cBroadcastEvent;
class cDynamicProp;
class cEnvironmentManager;
class cGameActor;
class cTriggerVolumeProp;

// One recipe: the held item, and the bike it turns the parked bike into.
struct tComboGarageRecipe {
    uint32_t mHeldItemHash;
    uint32_t mBikeHash;
    const char* mBikeName;
};
inline constexpr int32_t NUM_COMBO_GARAGE_RECIPES = 10;
inline constexpr uint32_t SPRAYPAINT_HASH = HashName("Spraypaint");
// Searched in order; the repaint item does not replace the bike but changes its texture variant.
inline constexpr tComboGarageRecipe COMBO_GARAGE_RECIPES[NUM_COMBO_GARAGE_RECIPES] = {
    {HashName("Chainsaw"), HashName("ChainsawBike"), "ChainsawBike"},
    {HashName("GiantStuffedRabbit"), HashName("RabbitBike"), "RabbitBike"},
    {HashName("M249"), HashName("M249Bike"), "M249Bike"},
    {HashName("FireworksBazooka"), HashName("BazookaBike"), "BazookaBike"},
    {HashName("WheelChair"), HashName("WheelchairBike"), "WheelchairBike"},
    {SPRAYPAINT_HASH, HashName("SuperBike"), "SuperBike"},
    {SPRAYPAINT_HASH, HashName("SuperBike"), "SuperBike"},
    {SPRAYPAINT_HASH, HashName("SuperBike"), "SuperBike"},
    {SPRAYPAINT_HASH, HashName("SuperBike"), "SuperBike"},
    {SPRAYPAINT_HASH, HashName("SuperBike"), "SuperBike"},
};
// The first recipe of the held item, or null.
const tComboGarageRecipe* FindComboGarageRecipe(uint32_t heldItemHash);

// What the garage asks of the actors, the camera, the events and the world; tests install their own.
// The game answers the locators, the events, the players, their placement and the session
// (gameservices); the rest
// stays neutral until the subsystem named beside it answers.
class cComboGarageServices {
public:
    enum : int32_t { NOTIFY_GARAGE_ENTERED = 0, NOTIFY_BUILD_STARTED = 1, NOTIFY_BUILD_ENDED = 2 };
    virtual ~cComboGarageServices() = default;
    virtual bool IsBike(const cDynamicProp& vehicle);
    // A named world locator's position and rotation; false when the level has none.
    virtual bool FindLocator(uint32_t, COORD3&, QUAT&) { return false; }
    // Sends the event with the routing mode.
    virtual void Send(cBroadcastEvent& event, int32_t routingMode, int32_t line);
    virtual cGameActor* GetPlayerActor(int32_t player);
    // What the actor holds, and letting go of it: the player's hold answers these.
    virtual cDynamicProp* GetHeldObject(cGameActor&) { return nullptr; }
    virtual bool IsCombinable(const cDynamicProp& held);
    // The held spray can's texture sub type from the streamed prop definitions; -1 for none.
    virtual int32_t GetStreamedSubType(const cDynamicProp&) { return -1; }
    virtual void ReleaseHeldObject(cGameActor&) {}
    virtual void PlaceActor(cGameActor&, const COORD3&, float) {}
    // The camera director: cameras answer this and ResetCamera.
    virtual void TurnCamera(cGameActor&, float) {}
    // The actor's entry record and its build animation.
    virtual void StoreEntry(cGameActor&, const COORD3&, float) {}
    virtual void PlayBuildAnimation(cGameActor&, const COORD3&, float, int32_t, int32_t) {}
    virtual bool IsBuildAnimationFinished(cGameActor&) { return true; }
    virtual void ResetBuildPose(cGameActor&) {}
    virtual bool IsCoopSession() { return false; }
    // A co-op machine still loading: the online session answers this.
    virtual bool IsWaitingForNetworkLoad() { return false; }  // neutral until online sessions
    // The AI manager's garage notifications, which reach the camera director.
    virtual void Notify(int32_t, cGameActor*) {}
    // The achievement manager: only the local player's count on this machine.
    virtual void AwardAchievement(cGameActor&, int32_t) {}
    // The bike's texture variant: scene rendering answers this.
    virtual void SwitchTextureVariant(cDynamicProp&, int32_t) {}
    // The bike's own leave operation for the actor.
    virtual void LeaveVehicle(cDynamicProp&, cGameActor&) {}
    virtual void ResetCamera(cGameActor&) {}
};

class cComboGarageManager : public cPlaceholderManager {
public:
    static constexpr int32_t STATE_FREE = 0;
    static constexpr int32_t STATE_IN_USE = 2;
    static constexpr int32_t STATE_RESERVED = 3;
    static constexpr int32_t NUM_PLAYERS = 4;
    static constexpr int32_t BUILD_ANIMATION_STATE = 74;
    static constexpr int32_t BUILD_ANIMATION_MODE = 3;
    static constexpr int32_t REPAINT_ACHIEVEMENT = 40;
    static constexpr uint32_t FLAG_HELD_FOR_GARAGE = 0x4000000;  // FLAG bit 26
    static constexpr uint8_t STATE_BIT_HELD_FOR_GARAGE = 0x40;
    static constexpr float ENTRY_CAMERA_HEADING = -0.3926991f;  // minus pi over 8
    static constexpr float EXIT_CAMERA_TURN = 2.9059732f;
    static constexpr COORD3 BIKE_POSITION{87.521f, 2.743f, -202.063f};
    static constexpr COORD3 ENTRY_POSITION{89.1f, 2.2f, -202.0f};
    static constexpr COORD3 BUILD_POSITION{88.6f, 2.16f, -201.7f};
    static constexpr uint32_t BIKESTAND_LOCATOR = HashName("WorldLocator_Garage_Bikestand");
    static constexpr uint32_t EXITPOINT_LOCATOR = HashName("WorldLocator_Garage_Exitpoint");
    static constexpr uint32_t ENTERPOINT_LOCATOR = HashName("WorldLocator_Garage_Enterpoint");
    static constexpr uint32_t DROPBENCH_LOCATOR = HashName("WorldLocator_Garage_Dropbench");
    static constexpr uint32_t BUILDPOINT_LOCATOR = HashName("WorldLocator_Garage_Buildpoint");

    struct tBuildRecord {
        uint8_t mAnimationDone = 0;
        uint8_t mBuilding = 0;
        uint32_t mVehicleNameHash = 0;
        uint32_t mHeldItemHash = 0;  // 0: nothing pending
        int32_t mPaintVariant = -1;
        const tComboGarageRecipe* mRecipe = nullptr;
    };

    using cPlaceholderManager::cPlaceholderManager;

    void Init() override;
    // The build sequence of each player.
    void Update(float seconds) override;

    int32_t GetState() const { return mState; }
    void SetState(int32_t state) { mState = state; }
    // The vehicle parked in the garage, or none (also once its prop has gone).
    cDynamicProp* GetVehicle() const { return mVehicle.Get(); }
    void SetVehicle(cDynamicProp* vehicle) { mVehicle = tPropHandle::Of(vehicle); }

    void SetServices(cComboGarageServices* services);
    void SetEnvironment(cEnvironmentManager* environment) { mEnvironment = environment; }
    cEnvironmentManager* GetEnvironment() const;

    // Parks the bike: another bike on the stand is removed first; the bike moves to the stand.
    void SetGarageVehicle(cGameActor* actor, cDynamicProp* vehicle);
    void EnterGarage(cGameActor* actor, cDynamicProp* vehicle);
    // Whether the parked vehicle can be changed with what the actor holds: a player weapon item of the
    // recipe table whose vehicle the parked one is not already (spray paint always). False with no
    // actor, no parked vehicle or nothing held.
    bool AcceptsHeldItem(cGameActor* actor);
    // Marks the parked vehicle as held for the garage and asks the host's garage to start the
    // interaction for the actor ("ComboGarageInteraction" type 4, To-host-only). Nothing with no
    // parked vehicle.
    void Interact(cGameActor* actor);
    static constexpr int32_t LINE_INTERACT = 527;
    // Records the player's held item for the parked bike, puts the item down and releases it.
    void ApplyHeldItem(cGameActor* actor, cDynamicProp* vehicle);
    // The bike of that name, made with player 0's ids; null when the name is unknown or the prop did
    // not come at once.
    cDynamicProp* SpawnComboBike(const char* name, int32_t subType, bool localOnly);
    // The actor leaves the parked bike: placed at the exit point, and the garage empties.
    void LeaveVehicle(cGameActor* actor, cDynamicProp* vehicle);
    void OnObjectRemoved(const cDynamicProp* prop);
    void ResetPlayerBuild(int32_t player);
    // The join-in-progress state: the parked bike's instance id, -1 for none. A reading stream parks the prop
    // the id names; false when the stream ends early.
    bool SerialiseJoinState(cSerializeStream& stream, uint32_t& cursor);

    const tBuildRecord& GetBuildRecord(int32_t player) const { return mRecords[player]; }

private:
    cComboGarageServices& Services() const;
    void PlaceFacingStand(cGameActor& actor);
    void StartBuild(int32_t player);
    void FinishBuild(int32_t player, cGameActor& actor);

    int32_t mState = STATE_FREE;
    tPropHandle mVehicle;
    const cTriggerVolumeProp* mGarageVolume = nullptr;
    int32_t mActivePlayer = 0;
    tBuildRecord mRecords[NUM_PLAYERS];
    cComboGarageServices* mServices = nullptr;
    cEnvironmentManager* mEnvironment = nullptr;
};
