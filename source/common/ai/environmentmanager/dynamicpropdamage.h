// Dynamic prop damage: durability is lost only through the damage event every machine applies alike,
// so co-op peers agree on it. Here are the parts of the rest of the game that damage, destruction,
// consumable uses and the alternate textures ask, with neutral answers until those parts exist.
#pragma once

#include <cstdint>

#include "library/systemlib/common/math.h"

class cDynamicProp;
class cGameActor;
class cScene;

// Damage numbers of the game.
constexpr float VEHICLE_BATTLE_DAMAGE_SCALE = 0.25f;  // vehicle damage while battle 18 is in state 1
constexpr int32_t VEHICLE_DAMAGE_BATTLE = 18;
constexpr int32_t BUFF_DURABILITY_BIKE = 16;
constexpr int32_t BUFF_DURABILITY_4_WHEEL_VEHICLE = 17;
constexpr float WAKE_MOMENTUM = 25.0f;  // horizontal momentum that wakes a prop created asleep
constexpr float USES_PER_FRAME = 0.1f;
constexpr uint32_t USE_ANIMATION_EVENT = 0x05F77729;
constexpr int32_t EFFECT_TRIGGER_USE = 5;
constexpr int32_t EFFECT_TRIGGER_DESTROYED = 6;
constexpr uint32_t ALTERNATE_TEXTURE_REQUEST_BASE = 0x201F0000u;
// A pending alternate texture index is kept signed in five bits.
constexpr int32_t MIN_ALTERNATE_TEXTURE_INDEX = -16;
constexpr int32_t MAX_ALTERNATE_TEXTURE_INDEX = 15;
constexpr int32_t TEXTURE_NAME_SIZE = 128;
constexpr const char* DAMAGE_EVENT_SOURCE = "source/common/ai/environmentmanager/dynamicprop";
constexpr int32_t DAMAGE_EVENT_LINE = 7739;
constexpr int32_t USES_SPENT_LINE = 1427;
constexpr int32_t USES_STOPPED_LINE = 1439;
constexpr int32_t USES_UNHELD_LINE = 1448;

// Run-time cheat switches, off in a normal game: a driven vehicle that takes no damage, and sprays
// that never run dry.
inline bool gVehicleProtectionOn = false;
inline bool gUnlimitedUsesCheatOn = false;

// The request id of an alternate texture load: the level's channel from bit 21 up (28 bits in all),
// the low 16 bits of the index and the texture request constant.
uint32_t MakeAlternateTextureRequestId(int32_t channel, int32_t index);

class cPropDamageServices {
public:
    virtual ~cPropDamageServices() = default;
    // The current vehicle of the scene's local player (its prop), or null.
    virtual const cDynamicProp* GetPlayerVehicleProp(const cScene*) { return nullptr; }
    // Whether a vehicle prop has a driver.
    virtual bool HasDriver(const cDynamicProp&) { return false; }
    // Whether an explosive game object is lit (its counter is 1 or more).
    virtual bool IsExplosiveLit(const cDynamicProp&) { return false; }
    // Animation: whether an animation event is active on any of the actor's controllers.
    virtual bool IsAnimationEventActive(const cGameActor&, uint32_t) { return false; }
    // Whether the prop's effect of a trigger code runs, and whether the actor is busy.
    virtual bool IsEffectRunning(const cDynamicProp&, int32_t) { return false; }
    virtual bool IsActorBusy(const cGameActor&) { return false; }
    // Whether a portable prop holds the prop.
    virtual bool HasPortableHolder(const cDynamicProp&) { return false; }
    // The AI manager's attachment manager hears of a child prop destroyed on its parent prop.
    virtual void OnChildPropDestroyed(cDynamicProp&, cDynamicProp&) {}
    // The destruction effect (trigger code 6) with the carrying actor's player index, and the
    // prestige points of a destroyed prop.
    virtual void PlayDestructionEffect(cDynamicProp&, int32_t) {}
    virtual void NotifyPrestigeOfDestroyedProp(cDynamicProp&) {}
    // Whether the item's sounds are in its secondary bank ("%s_p").
    virtual bool HasSecondaryBank(const cDynamicProp&) { return false; }
    // The damaged sound at the prop: the event name and the bank name; the audio side adds the
    // carrying actor's sub-mix postfix.
    virtual void PlayDamageSound(cDynamicProp&, const char*, const char*) {}
    // The prop's streamed prop definition index (its current texture variant).
    virtual int32_t GetStreamedDefinitionIndex(const cDynamicProp&) { return 0; }
    // Moves the prop's streamed definition entry to the index and tells the zone's object table;
    // false when the table refuses.
    virtual bool MoveStreamedDefinition(cDynamicProp&, int32_t) { return true; }
    virtual int32_t GetLevelChannel() { return 0; }
    // Queues the streaming load of a texture under a request id; false when no creation slot is free.
    virtual bool QueueTextureLoad(uint32_t, const char*, int32_t, int32_t, uint32_t) { return false; }
};
void SetPropDamageServices(cPropDamageServices* services);
cPropDamageServices& GetPropDamageServices();
