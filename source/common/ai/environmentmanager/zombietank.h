// cZombieTank: the driven vehicle with a grinder at its front that holds up to 30 zombies it ran
// into head-on, and a spray hose fed by the grinding. The grabs and the hose travel between machines
// as broadcast events, which only the driving machine sends and every machine applies.
#pragma once

#include <cstdint>

#include "source/common/ai/environmentmanager/vehicle.h"
#include "source/common/ai/zombieinfo.h"

class cZombieInfo;
class cZombieTank;
struct tHitInfo;

// What the tank asks of the zombies, the driver's pad, effects, audio and the broadcasts; tests
// install a recording stand-in.
class cZombieTankServices {
public:
    virtual ~cZombieTankServices() = default;
    // A zombie by the index of its information record; none for one this machine does not hold.
    virtual cZombieInfo* FindZombie(cScene* scene, int32_t index);
    // The zombie's bones, placement, slicing, physics layer, body and render record: the zombies
    // answer these.
    virtual bool GetZombieBoneRotation(const cZombieInfo&, int32_t, QUAT&) { return false; }
    virtual void SetZombiePosition(cZombieInfo&, const COORD3&) {}
    virtual void SetZombieDesiredHeading(cZombieInfo& zombie, float heading);
    virtual void SliceZombie(cZombieInfo&, const COORD3&, const COORD3&, float) {}
    virtual int32_t GetZombiePhysicsLayer(const cZombieInfo&) { return 0; }
    virtual void SetZombiePhysicsLayer(cZombieInfo&, int32_t) {}
    virtual void RefreshZombieBody(cZombieInfo&) {}
    // The render record's flags of a zombie: the word the zombie manager reads to choose whom to update
    // (0x8000 keeps a grabbed zombie updating; 0x8000000 marks a freed one).
    virtual uint32_t GetZombieRenderFlags(const cZombieInfo&) { return 0; }
    virtual void SetZombieRenderFlags(cZombieInfo&, uint32_t) {}
    // The zombie handed back to the zombie manager.
    virtual void ReleaseZombie(cScene* scene, cZombieInfo& zombie);
    virtual int32_t ProcessHit(cScene* scene, tHitInfo& hit);
    // Event 21 with kind 1 (the zombie to the grinder) and event 42 (the hose bit).
    virtual void SendGrab(cZombieTank& tank, cZombieInfo& zombie);
    virtual void SendHose(cZombieTank& tank, bool on);
    virtual bool IsHoseButtonDown(const cGameActor& driver);
    // The game answers these two (the actor's remoteness, the audio manager's post by name).
    virtual bool IsRemoteActor(const cGameActor&) { return false; }
    virtual void PostAudioEvent(cScene*, const char*, const COORD3&) {}
    virtual void StartItemEffect(cDynamicProp& prop, int32_t key);
    virtual void StopItemEffect(cDynamicProp& prop, int32_t key);
    virtual int32_t SpawnEffect(cDynamicProp& prop, int32_t effectId, const COORD3& position);
    virtual void SetEffectTransform(cScene* scene, int32_t handle, const COORD3& position, const MATRIX44& axes);
    virtual void StopEffect(cScene* scene, int32_t handle);
};
void SetZombieTankServices(cZombieTankServices* services);
cZombieTankServices& GetZombieTankServices();

class cZombieTank : public cVehicle {
    GM_GAMEOBJECT_CLASS(cZombieTank, cVehicle, GAMEOBJECT_ZOMBIE_TANK)

public:
    static constexpr int32_t MAX_HELD_ZOMBIES = 30;
    static constexpr int32_t MAX_PASS_THROUGH = 30;
    static constexpr int32_t LOCATOR_GRINDER = 19;  // LOCATORTYPE_WEAPON_STUCK_IN_ZOMBIE_OFFSET
    static constexpr int32_t LOCATOR_NOZZLE = 16;   // LOCATORTYPE_PARTICLE_EFFECT_POSITION
    static constexpr int32_t ACTION_HOSE = 240;
    static constexpr int32_t GRIND_ITEM_EFFECT = 23;
    static constexpr int32_t SPRAY_EFFECT = 172;
    static constexpr int32_t GRAB_KIND = 1;
    static constexpr int32_t HOSE_EVENT = 42;
    static constexpr int32_t ZOMBIE_BONE = 2;
    static constexpr int32_t PASS_THROUGH_LAYER = 0x229b9fb;
    static constexpr uint32_t ZOMBIE_TAKEN_RENDER_FLAG = 0x8000000;
    static constexpr uint32_t ZOMBIE_HELD_RENDER_FLAG = 0x8000;
    static constexpr float SUPPLY_PER_ZOMBIE = 0.1f;
    static constexpr float SUPPLY_DRAIN_PER_SECOND = 0.225f;
    static constexpr float HOSE_RESTART_DELAY = 0.75f;
    static constexpr float HOLD_START = -0.5f;
    static constexpr float HOLD_RELEASE = 1.0f;
    static constexpr float SLIDE_SPEED = 2.0f;
    static constexpr float PASS_ON_SPEED_KMH = 1.0f;
    static constexpr float PITCH_LIMIT = 0.5235988f;
    static constexpr int16_t NO_ZOMBIE = -1;

    // A zombie in the grinder, by a handle of its record: resolved again every frame, so a zombie that
    // has gone, or whose record was reused for another, leaves the grinder.
    struct tHeldZombie {
        tZombieHandle mZombie;
        QUAT mRotation;
        COORD3 mPosition{0.0f, 0.0f, 0.0f};
        float mHoldTime = 0.0f;
    };

    explicit cZombieTank(cDynamicProp* owner);
    ~cZombieTank() override;
    cZombieTank(const cZombieTank&) = delete;
    cZombieTank& operator=(const cZombieTank&) = delete;
    void Init() {}
    const char* GetTypeName() const override { return "ZombieTank"; }
    void Update(float seconds) override;
    // The vehicle's pose step, then the zombies that touched the side or back get their layer back.
    void PostPhysicsUpdate(float seconds) override;
    // Switches the hose off.
    void ReleaseDamageStyle(cScene*, bool, uint32_t, uint32_t) override;
    void OnHitZombie(tHitInfo& hit) override;
    void UpdateDriving() override;

    // Event 21 kind 1 and event 42 as received; each is taken only from the machine that drives the
    // tank (a sender of another player is refused with a log line).
    bool ReceiveGrab(int32_t sender, cZombieInfo* zombie);
    bool ReceiveHose(int32_t sender, bool on);
    // The grab itself: false when the grinder is full or nobody drives.
    bool GrabZombie(cZombieInfo& zombie);
    void SetHoseOn(bool on);

    int32_t GetHeldCount() const { return mHeldCount; }
    // i below the held count.
    const tHeldZombie& GetHeld(int32_t i) const { return mHeldZombies[i]; }
    bool IsHeld(const cZombieInfo* zombie) const;
    int32_t CountPassThrough() const;
    // The driver's player index, -1 without a player driving.
    int32_t GetDriverPlayer() const;

    float mHoseSupplyShown = 0.0f;
    float mHoseSupply = 0.0f;
    bool mSprayEffectRunning = false;
    bool mHoseOn = false;
    bool mHoseRequest = false;
    int32_t mSprayEffect = -1;
    float mHoseRestartDelay = -1.0f;

private:
    void UpdateHeldZombies(float seconds);
    void UpdateHose(float seconds);
    void RemoveHeld(int32_t i);
    void ReleasePassThrough();
    MATRIX44 LocatorWorldMatrix(int32_t type) const;
    bool IsFromDriver(int32_t sender) const;

    // The grinder's records live in a block of their own: with handles they would not fit the game
    // object pools' largest size class. Without the block the grinder takes no zombie.
    tHeldZombie* mHeldZombies = nullptr;
    int32_t mHeldCount = 0;
    int16_t mPassThroughZombies[MAX_PASS_THROUGH];
    MATRIX44 mGrinderMatrix;
};
