// cWeaponizedVehicle: a vehicle that carries a weapon. It mimics the weapon its definition names and
// keeps the launcher's queue of props to throw; it is the base of the bikes and the wheelchairs.
#pragma once

#include <cstdint>

#include "source/common/ai/environmentmanager/dynamicpropeffects.h"
#include "source/common/ai/environmentmanager/launchers.h"
#include "source/common/ai/environmentmanager/vehicle.h"
#include "source/common/ai/environmentmanager/vehiclecontrols.h"

class cWeaponizedVehicleItem;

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
    int32_t mWeaponState = 0;
    float mWeaponTimer = 0.0f;
    float mWeaponResetTime = 0.0f;
    uint8_t mWeaponFlagA = 0;
    uint8_t mWeaponFlagB = 0;
    int32_t mWeaponCount = 0;
    // The launcher's queue: its next prop, hidden, and the count left.
    cProjectileQueue mProjectileQueue;
    cDynamicProp* mTrackedProp = nullptr;
    int32_t mWeaponValue = 0;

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
