// The dynamic prop's four item effect slots (when each plays, by trigger code and delays), the zombie
// attraction of noisy effects, the prop's sound banks and its fly sound.
#pragma once

#include <cstdint>

#include "library/systemlib/common/math.h"

class cDynamicProp;
class cGameActor;

// What the effect and sound steps ask of other managers; tests install their own. The game answers
// the actor's animation state (gameservices); the other neutral answers name who will give them.
class cPropEffectServices {
public:
    virtual ~cPropEffectServices() = default;
    // The camera of the game's viewport 14, which effects are kept within range of; false without one.
    virtual bool GetViewportCameraPosition(COORD3& out);
    // The level's camera, which the sound banks load by.
    virtual bool GetLevelCameraPosition(COORD3& out) { return GetViewportCameraPosition(out); }
    // The actor's animation state is one of 138, 669, 866 and 867.
    virtual bool IsInAnimStateSet138(const cGameActor&) { return false; }
    // The actor holds a zombie that is updating and not released: the actor's grapple answers this.
    virtual bool IsHoldingUpdatingZombie(const cGameActor&) { return false; }
    // The prop has a portable holder whose held object is set, and either its game object is a
    // portable prop not being carried or the holder is of kind 22. The holders are the actors' hands
    // and the zombies: the game answers this and the body type test.
    virtual bool IsHeldByPortableHolder(const cDynamicProp&) { return false; }
    // The holder's body type uses its select (false for body types 22 to 26).
    virtual bool HolderUsesBodyTypeSelect(const cDynamicProp&) { return true; }
    // The mission manager's prop switch and its mode word: the missions answer this.
    virtual bool IsMissionPropSwitchOn(int32_t& mode) {
        mode = 0;
        return false;
    }
    // The AI manager starts the effect for the player at the position with the prop's instance id: the
    // handle, or -1 when it could not start.
    virtual int32_t SpawnEffect(cDynamicProp& prop, int32_t effectId, const COORD3& position, int32_t player);
    // The effect of the handle is gone or has no particles left.
    virtual bool IsEffectFinished(cDynamicProp& prop, int32_t handle);
    // The squared speed of a running effect: its motion over the last recorded frame; 0 for an effect
    // that is gone.
    virtual float GetEffectSpeedSq(cDynamicProp& prop, int32_t handle);
    // The item's portable record asks for an unload delay of 2 seconds when it has none. The portable
    // record carries no such flag yet: the game audio's prop banks answer this.
    virtual bool DefersAudioUnload(const cDynamicProp&) { return false; }  // neutral until game audio
};
void SetPropEffectServices(cPropEffectServices* services);
cPropEffectServices& GetPropEffectServices();

// The effect of a trigger code never plays above this code, nor below 0.
constexpr int32_t MAX_EFFECT_TRIGGER_CODE = 33;
// The trigger code every prop restarts when it is instantiated.
constexpr int32_t EFFECT_TRIGGER_INSTANTIATED = 14;
// Effect ids the effect spawner knows.
constexpr int32_t MIN_EFFECT_ID = 1;
constexpr int32_t MAX_EFFECT_ID = 370;
// Effects farther than this (squared) from the viewport camera are stopped until the prop comes back.
constexpr float EFFECT_RANGE_SQ = 10000.0f;
// The fly sound plays above this squared speed.
constexpr float FLY_SOUND_SPEED_SQ = 40.0f;
// The longest bank name: audio name, "_p" and ".big".
constexpr int32_t PROP_BANK_NAME_LENGTH = 64;

// The bank file name "<name>.big" (with "_p" before the extension for the primary bank of an item with a
// secondary bank); false, with an empty name, when the audio name is empty, too long for the bank names,
// or could name another path (a separator, "..", a control character).
bool BuildPropBankName(const char* audioName, bool primaryOfTwo, char (&out)[PROP_BANK_NAME_LENGTH]);

// The squared attraction radius and the priority of a noisy effect of the item; false for items whose
// effects attract no zombies. The noise flag is that of the item's effect entry.
bool GetEffectAttraction(uint32_t itemNameHash, bool noiseFlag, float& radiusSq, int32_t& priority, bool& flag);
