// cWeaponizedVehicle: a vehicle that carries a weapon. It mimics the weapon its definition names and
// keeps the launcher's queue of props to throw; it is the base of the bikes and the wheelchairs.
#pragma once

#include <cstdint>

#include "source/common/ai/environmentmanager/dynamicpropeffects.h"
#include "source/common/ai/environmentmanager/launchers.h"
#include "source/common/ai/environmentmanager/vehicle.h"
#include "source/common/ai/environmentmanager/vehiclecontrols.h"

class cFirearmItem;
class cGunShotFiredBroadcastEvent;
class cLaunchProjectileBroadcastEvent;
class cWeaponizedVehicle;
class cWeaponizedVehicleItem;

// What the vehicle's weapon asks of the rest of the game: the rider's fire input, the events it sends,
// the impulse of its recoil and its fire effects. Tests install their own.
class cWeaponizedVehicleServices {
public:
    virtual ~cWeaponizedVehicleServices() = default;
    // Fire held by the rider (the fire action), and the fire action pressed this frame.
    virtual bool IsFireHeld(cGameActor& rider);
    virtual bool IsFirePressed(cGameActor& rider);
    virtual void SendShot(cWeaponizedVehicle& vehicle, cGunShotFiredBroadcastEvent& event);
    virtual void SendLaunch(cWeaponizedVehicle& vehicle, cLaunchProjectileBroadcastEvent& event);
    virtual void ApplyImpulse(cWeaponizedVehicle& vehicle, const COORD3& impulse, const COORD3& point);
    // A timed effect on the vehicle prop for the shooter's player, in a timed slot, on a node variant.
    virtual void SpawnTimedEffect(cWeaponizedVehicle& vehicle, int32_t effect, int32_t player, int32_t slot,
                                  int32_t variant);
    // A value in [0, n) from the stream every machine seeds alike.
    virtual int32_t Random(int32_t n);
};
void SetWeaponizedVehicleServices(cWeaponizedVehicleServices* services);

// The firearm a shot's gun prop fires with: its own firearm item, or the weapon a weaponised vehicle
// mimics; null for neither.
const cFirearmItem* GetShotFirearm(const cDynamicProp* gun);

class cWeaponizedVehicle : public cVehicle {
    GM_GAMEOBJECT_CLASS(cWeaponizedVehicle, cVehicle, GAMEOBJECT_WEAPONIZED_VEHICLE)

public:
    explicit cWeaponizedVehicle(cDynamicProp* owner, int32_t type = TYPE_ID);
    // The audio bank is given back and the queued prop destroyed before the vehicle goes.
    ~cWeaponizedVehicle() override;

    // The vehicle's step, then its audio bank follows its use and the launched props live out their time.
    void Update(float seconds) override;

    // The vehicle's reset, then the weapon state cleared and the weapon taken again from the owner's
    // definition (the state alone is what a reset clears).
    void Reset() override;
    const cBaseItem* SetItemDefinition(const cBaseItem* definition) override;
    // The launcher's queue takes the prop to throw, its count and the owner's instance id, and spawns its
    // first prop.
    void SpawnAttachments(int32_t argument) override;
    // The tracked prop and the queue's hidden one are forgotten when that prop goes.
    void OnPropRemoved(cDynamicProp* removed) override;
    // The attached children, then the queue: its count and, while above 0, its prop's instance id
    // (-1 for none). A read prop joins the queue only when it is the prop the launcher throws.
    bool SerializeChildren(cSerializeStream& stream, uint32_t& cursor, int32_t argument) override;
    // Every machine's launch of a launch event naming the vehicle: the queued prop flies as the event
    // says, drawn for the shooter on the launched layer, and the next one is spawned under the event's id.
    void Launch(const tProjectileInfo& info, int32_t nextInstanceId);

    // ---- Firing ----
    static constexpr int32_t MODE_ALL = 0;
    static constexpr int32_t MODE_CYCLE = 1;
    static constexpr int32_t MODE_RANDOM = 2;
    static constexpr int32_t MODE_ALTERNATE = 3;
    static constexpr float DEFAULT_FIRING_RATE = 3.0f;
    static constexpr float LAUNCH_SPEED = 33.0f;
    static constexpr float DEFAULT_SHOT_RANGE = 1000.0f;
    static constexpr float TANK_PULL_BACK = 0.5f;
    static constexpr float RECOIL_SCALE = 0.25f;
    static constexpr int32_t FIRE_NODE = 15;
    static constexpr int32_t RECOIL_NODE = 16;
    static constexpr int32_t FIRE_EFFECT_KEYS[2] = {7, 12};
    static constexpr int32_t FIRE_EFFECT_DEFAULTS[2] = {23, 152};
    static constexpr int32_t FIRE_EFFECT_SLOTS[2] = {15, 16};
    static constexpr int32_t FIRE_ACTION = 29;
    static constexpr int32_t FIRE_PRESS_ACTION = 59;
    static constexpr int32_t MAX_FIRE_POINTS = 16;
    // The shots left when the mimicked weapon names no clip.
    static constexpr int32_t UNLIMITED_SHOTS = 99999;
    // Every frame the rider's vehicle logic runs: with fire held, the weaponised vehicle he rides fires
    // at its rate; without, the hold starts again. A ridden vehicle without a weapon fires nothing.
    static void TryFire(cGameActor& rider);
    // One shot: the launcher's next projectile, else a bullet from the firing mode's points; then the
    // wheelchair tank's recoil by how long fire was held.
    void Fire(cGameActor& shooter, float holdSeconds);
    // A "GunShotFired" event from the point's muzzle node; a point outside [0, N) fires nothing.
    void FireFromPoint(cGameActor* shooter, int32_t point);
    void SpawnFireEffects(int32_t point, int32_t player);
    // Every machine's bullet of a received shot: cast from the event's ends and flown with the mimicked
    // weapon's damage. False without the weapon or a free bullet.
    bool ProcessShotEvent(cGameActor* shooter, const COORD3& start, const COORD3& end, const COORD3& direction);
    // The fire points of one shot in the firing mode, in order, into points (at most count); the count
    // used. The cycle, the alternation and the random choice move on.
    int32_t ChooseFirePoints(int32_t* points, int32_t count);
    // The wheelchair tank's shared recoil point counter.
    static int32_t sRecoilPoint;
    // Both channels of the vehicle's feedback slot off; a slot outside 0..15 (nobody drives) is left.
    void ClearFeedback();
    const cFirearmItem* GetMimickedFirearm() const;
    int32_t GetNumFirePoints() const;
    bool IsWheelchairTank() const;

    const cWeaponizedVehicleItem* GetWeaponItem() const { return mWeaponItem; }
    const cBaseItem* GetWeaponDefinition() const { return mWeaponDefinition; }
    cDynamicProp* GetQueuedProp() const { return mProjectileQueue.GetCurrent(); }
    // A launched prop joins the list of props the vehicle keeps an eye on; false when it is full.
    bool AddLaunchedProp(cDynamicProp* prop, float timeToLive, bool launching, float launchDelay) {
        return mLaunchList.Add(prop, timeToLive, launching, launchDelay);
    }
    const cVehicleLaunchList& GetLaunchList() const { return mLaunchList; }
    float GetCreationTime() const { return mCreationTime; }
    // While the vehicle has a driver its item's bank ("<audio name>.big") is loaded, once; otherwise it
    // is given back when it was loaded.
    void UpdateAudioBank();
    bool IsAudioBankLoaded() const { return mAudioBankLoaded; }

    const cWeaponizedVehicleItem* mWeaponItem = nullptr;
    const cBaseItem* mWeaponDefinition = nullptr;
    // The fire point of the last bullet, the last shot and the last frame fire was up (scene seconds).
    int32_t mFirePoint = 0;
    float mLastShotTime = 0.0f;
    float mFireUpTime = 0.0f;
    // Mode 3 fires the even points while set; mode 1's next point.
    uint8_t mAlternate = 0;
    int32_t mSequentialCounter = 0;
    // The launcher's queue: its next prop, hidden, and the count left.
    cProjectileQueue mProjectileQueue;
    cDynamicProp* mTrackedProp = nullptr;
    // The bullets left.
    int32_t mRemainingShots = 0;

private:
    void UnloadAudioBank();

    cVehicleLaunchList mLaunchList;
    float mCreationTime = 0.0f;
    bool mAudioBankLoaded = false;
    char mAudioBank[PROP_BANK_NAME_LENGTH] = {};

    // The weaponised part of the definition and the weapon it mimics, looked up by name.
    void TakeWeaponDefinition(const cBaseItem* definition);
    void ClearWeaponState();
};
