// The carried-prop family of game objects: the portable prop with its keyed timed states and keyed
// timers. The player weapon and the classes built on it have their own headers.
#pragma once

#include <cstdint>

#include "source/common/ai/environmentmanager/dynamicprop.h"

class cExplosive;

// What the carried props ask of the weapon side, the AI manager, the zombies and the prop tracker,
// with neutral answers until those are built; tests install their own.
class cGameObjectServices {
public:
    virtual ~cGameObjectServices() = default;
    // The AI manager's notifications: an explosive lit by an actor, a prop detached from another.
    virtual void OnExplosiveLit(cGameActor*, cExplosive&) {}
    virtual void OnPropDetached(cDynamicProp&, cDynamicProp&) {}
    // The prop tracker follows a lit explosive.
    virtual void TrackProp(cDynamicProp&) {}
    // A sticky explosive's body stops and takes the two motion values.
    virtual void StopMotion(cDynamicProp&, float, float) {}
    // The prop's per-player mark of this machine's player.
    virtual int32_t GetLocalPlayerMark(const cDynamicProp&) { return 0; }
    virtual void SetLocalPlayerMark(cDynamicProp&, int32_t) {}
    // The weapon side's detonation (the area effect) and its per-frame steps.
    virtual void Detonate(cExplosive&) {}
    virtual void Explode(cExplosive&) {}
    virtual void UpdateWeaponEffects(cExplosive&, float) {}
    // The zombie an actor is when it is one: whether it is active, its status flags, its prop registry.
    virtual bool IsZombie(const cGameActor&) { return false; }
    virtual bool IsZombieActive(const cGameActor&) { return false; }
    virtual uint32_t GetZombieStatus(const cGameActor&) { return 0; }
    virtual void RegisterZombieProp(cGameActor&, cDynamicProp&) {}
    // Whether the actor may take part in a micro game.
    virtual bool CanTakePart(const cGameActor&) { return true; }
};
void SetGameObjectServices(cGameObjectServices* services);
cGameObjectServices& GetGameObjectServices();

// The declarations of a built game object class: its queries and the name its table gives it.
#define GM_BUILT_GAMEOBJECT_CLASS(cls, base, id) \
    GM_GAMEOBJECT_CLASS(cls, base, id)           \
    const char* GetTypeName() const override { return GetGameObjectTypeName(TYPE_ID); }

class cPortableProp : public cDynamicPropExtension {
    GM_BUILT_GAMEOBJECT_CLASS(cPortableProp, cDynamicPropExtension, GAMEOBJECT_PORTABLE_PROP)

public:
    static constexpr int32_t NUM_KEYS = 32;  // one bit of the mask each
    static constexpr int32_t NUM_EFFECT_RECORDS = 5;

    struct tKeyedState {
        int32_t mValue = 0;
        int32_t mKind = 0;
    };
    // An effect handle the prop keeps while it is carried.
    struct tEffectRecord {
        int32_t mHandle = -1;
        int32_t mKey = -1;
    };

    explicit cPortableProp(cDynamicProp* owner, int32_t type = TYPE_ID) : cDynamicPropExtension(owner, type) {}
    ~cPortableProp() override;

    // The set-up the factory runs once the object stands; classes add their own fields first.
    virtual void Init() {}
    void Reset() override { mOwnerProp->ResetState(); }
    void Update(float seconds) override { mOwnerProp->Update(seconds); }
    void Render(void* passes, int32_t passMask, float seconds) override {
        mOwnerProp->Render(passes, passMask, seconds);
    }
    void PrepareRender(float seconds, void* passData) override { mOwnerProp->PrepareRender(seconds, passData); }
    int32_t GetNumAttachSlots() const override { return 0; }
    tParentLink* GetAttachSlots() override { return nullptr; }

    // ---- Keyed timed states: kinds 1 to 4; a key outside 0..31 or a kind outside 1..4 is refused ----
    bool SetKeyedState(int32_t key, int32_t value, int32_t kind);
    bool ClearKeyedState(int32_t key);
    const tKeyedState* GetKeyedState(int32_t key) const;
    uint32_t GetKeyedStateMask() const { return mKeyedStateMask; }
    // ---- Keyed timers: the clock second a key last restarted ----
    void RestartKeyedTimer(int32_t key);
    void ClearKeyedTimer(int32_t key);
    bool IsKeyedTimerRunning(int32_t key) const;
    // Seconds since the key restarted; 0 for a key that is not running.
    float GetKeyedTimerSeconds(int32_t key) const;
    // Seconds of the frame clock of the owner's scene.
    float GetClockSeconds() const;

    // ---- The carried prop's own slots ----
    // The hit reaction of a carried prop (the effect side adds its own).
    virtual void Hit() {}
    // The operation the launchers load their ammunition with.
    virtual void Equip(int32_t) {}
    // A use the weapon could not make (blocked or refused).
    virtual void OnUseBlocked(bool) {}
    // The game object's state after the prop's own: a reading stream refuses what it cannot trust.
    virtual bool SerializeState(cSerializeStream&, uint32_t&) { return true; }

    // ---- The part mask: which of the first 32 meshes are shown, kept across the network ----
    // The number of meshes of the owner's model; 0 without one.
    int32_t GetNumMeshes() const;
    // The collision mesh a piece enables: an index outside the model's meshes becomes -1.
    void SetMeshIndexToEnable(int32_t index);
    int32_t GetMeshIndexToEnable() const override { return mMeshIndexToEnable; }
    // Meshes 0 to count-1 shown where the mask has their bit; the count, which may come from a peer
    // or a save, is clamped to the model's meshes and to 32.
    void ApplyPartMask(uint32_t mask, int32_t partCount);
    uint32_t GetPartMask() const { return mPartMask; }
    int32_t GetPartCount() const { return mPartCount; }

    tEffectRecord mEffectRecords[NUM_EFFECT_RECORDS];

protected:
    // Every change of a keyed state is told first, so a class can react to the old value.
    virtual void OnKeyedStateChanging(int32_t) {}

private:
    tKeyedState mKeyedStates[NUM_KEYS];
    uint32_t mKeyedStateMask = 0;
    float mKeyedTimerStart[NUM_KEYS] = {};
    uint32_t mKeyedTimerMask = 0;
    int32_t mMeshIndexToEnable = -1;
    uint32_t mPartMask = 0xFFFFFFFFu;
    int32_t mPartCount = 0;
};

// The prop's game object as a portable prop, null otherwise.
cPortableProp* GetPortableProp(const cDynamicProp* prop);
