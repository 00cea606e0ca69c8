// The game's answers to what the broadcast handlers ask of the parts they act on: the trigger volumes
// that events make at run time. Every other answer stays the handlers' own default.
#pragma once

#include <cstdint>

#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/handlerservices.h"
#include "source/common/assets/worldobjects.h"

class cAVManager;

class cGameHandlerServices : public cHandlerServices {
public:
    static constexpr int32_t NUM_VOLUMES = cEnvironmentManager::MAX_TRIGGER_VOLUMES;

    // A volume of the pool shaped as the event describes it, registered with the scene's environment
    // manager; false when every volume of the pool is registered or the registry is full. The mission
    // link, the required prop and the zombie set's name and rotation have no place on a volume until
    // missions (18) and zombies (11) read them.
    bool CreateTriggerVolume(const tTriggerVolumeSetup& setup) override;
    // The pool's volume that a registered trigger volume stands for; null for none.
    const cTriggerVolume* GetPoolVolume(int32_t index) const {
        return index >= 0 && index < NUM_VOLUMES ? &mVolumes[index] : nullptr;
    }

private:
    // A volume of the pool is free while no registered trigger volume stands for it.
    bool IsInUse(const cEnvironmentManager& environment, const cTriggerVolume& volume) const;

    cTriggerVolume mVolumes[NUM_VOLUMES];

    // ======== From actors and their controllers to the end: each section's answers in its own file ========
public:
    // ---- Actors and their controllers (handleractors.cpp) ----
    // The vehicle-use state word of the actor's controller.
    void SetVehicleUseState(cGameActor* actor, int32_t state) override;
    // The status's pending animation request is dropped.
    void ClearPendingAnimation(cGameActor* actor) override;

    // ---- Vehicles (handlervehicles.cpp) ----
    cVehicle* GetVehicle(cDynamicProp* prop) override;
    // The vehicle takes its driving input from that player's slot (-1: nobody's).
    void SetVehicleUser(cDynamicProp* prop, int32_t player) override;
    // The definition's seat, placed by the vehicle prop's world matrix.
    bool GetSeatPosition(cVehicle* vehicle, int32_t seat, COORD3* position) override;
    void AttachToSeat(cVehicle* vehicle, cGameActor* actor, int32_t seat) override;

    // ---- Holding, pushables, mobile and carried props (handlerholding.cpp) ----
    cGameActor* GetPropHolder(const cDynamicProp* prop) override;
    cGameActor* GetParentLinkActor(const cDynamicProp* prop) override;
    void NotifyAVPickup(cGameActor* actor, cDynamicProp* prop) override;
    void NotifyChildren(cDynamicProp* prop) override;

    // ---- Combo stations and the garage (handlercombo.cpp) ----
    // Without an actor, a prop that is no station loses the garage's marker bit; stations keep the
    // shared answer.
    void MarkStation(cGameActor* actor, cDynamicProp* station, bool mark) override;
    bool IsVehicleOrCart(const cDynamicProp* prop) override;
    float GetPropHealth(const cDynamicProp* prop) override;
    // The garage hands its parked vehicle out to the actor.
    void GiveVehicle(cDynamicProp* vehicle, cGameActor* actor) override;
    void LoadAlternateTexture(cDynamicProp* prop, int32_t index) override;

    // ---- Money and audio (handlermoney.cpp) ----
    bool GetMoney(const cDynamicProp* prop, int32_t* amount, int32_t* kind) override;

    // ---- Negotiations, cinematics and the session (handlersession.cpp) ----
    void DispatchAVEvent(int32_t id, const int32_t* values, int32_t count) override;
    void DispatchTickerAVEvent(int32_t id, int32_t stringId, float duration) override;
    // In a vehicle, on a cart, or holding what the held-object query answers.
    bool HoldsVehicleOrObject(cGameActor* actor) override;
    // The animation state the actor's status is in; -1 without an actor.
    int32_t GetAnimState(cGameActor* actor) override;

    // ---- Actors, NPCs and combat (handleractors.cpp) ----
    void SetPropHealth(cDynamicProp* prop, float health) override;
    // The AV manager tracks the survivor definition of that name hash with the zombie it became; a
    // name no definition has is logged and dropped.
    void TrackZombifiedSurvivor(uint32_t survivorHash, cZombieInfo* zombie) override;

    // ---- Missions and levels (handlermissions.cpp) ----
    void EndTheatreVisit(bool watchedCompletely) override;

    // ---- Minigames and battles (handlerminigames.cpp) ----
    bool SetupArena(int32_t level) override;
    // The battle manager's running battle sits at that entry of its list.
    bool IsBattleActive(int32_t entry) override;
    COORD3 GetZombiePosition(const cZombieInfo* zombie) override;

    // ---- Casino and poker (handlercasino.cpp) ----
    void DispatchAVEventWith(int32_t id, cBroadcastEvent* event) override;

private:
    // The AV manager of the scene the services answer for; null while it has none.
    cAVManager* SceneAVManager() const;
};
