// cAppliance: the game object of appliance props. Only the treadmill has behaviour of its own: a
// runner speeds its belt up, hears footsteps and the motor, and earns one award after ten seconds at
// full speed; with nobody on it the belt slows down and stops.
#pragma once

#include <cstdint>

#include "source/common/ai/environmentmanager/portableprop.h"
#include "source/common/ai/environmentmanager/singleslotobject.h"

// What the treadmill asks of the players, the audio, the prestige points manager, the model's animated
// entries and the physics parts. The model's entries are answered here, from the owner's instance; the
// game answers the players (gameservices/applianceservices); the neutral answers below stand for what
// is not built yet. Tests install their own.
class cApplianceServices {
public:
    virtual ~cApplianceServices() = default;
    // The scene's player actor of a player index, when its status is a player's; null otherwise.
    virtual cGameActor* GetPlayerActor(const cDynamicProp&, int32_t) { return nullptr; }
    virtual cGameActor* GetLocalPlayer(const cDynamicProp&) { return nullptr; }
    // Whether the actor's current state is one of the running states.
    virtual bool IsRunning(const cGameActor&) { return false; }
    // The actor's current foot contact: 0 none, 1 and 3 the left foot, others the right. The footstep
    // events of the actor's animations set it for the footstep sounds, which game audio plays.
    virtual int32_t GetFootContact(const cGameActor&) { return 0; }  // neutral until game audio
    virtual COORD3 GetActorPosition(const cGameActor& actor);
    // The definition's footstep surface name and bank, its sound prefix and bank; these, the sounds
    // and the stop are game audio's to answer.
    virtual const char* GetFootstepSurface(const cDynamicProp&) { return ""; }  // neutral until game audio
    virtual const char* GetSoundPrefix(const cDynamicProp&) { return ""; }      // neutral until game audio
    // A sound at the prop from a bank: its handle, -1 when none plays.
    virtual int32_t PlaySound(cDynamicProp&, const char*) { return -1; }  // neutral until game audio
    // Stops at once.
    virtual void StopSound(int32_t) {}  // neutral until game audio
    // The prestige awards (missions and awards) answer this.
    virtual void AwardTreadmill(cDynamicProp&) {}
    // The first animated entry of the owner's model of a kind other than 0 and 3; null for none. The
    // entry runs on the instance's animation time, which the prop's draw takes from the belt's clock.
    virtual void* FindBeltEntry(cDynamicProp& appliance);
    virtual void SetEntryRate(void* entry, float rate);
};
void SetApplianceServices(cApplianceServices* services);
cApplianceServices& GetApplianceServices();

class cAppliance : public cSingleSlotObject {
    GM_BUILT_GAMEOBJECT_CLASS(cAppliance, cDynamicPropExtension, GAMEOBJECT_APPLIANCE)

public:
    enum : int32_t { KIND_UNKNOWN = 0, KIND_TREADMILL = 1, KIND_OTHER = 2 };
    static constexpr int32_t TREADMILL_TYPE = 4;
    static constexpr int32_t STEP_DELAY = 7;
    static constexpr float SPEED_STEP = 0.05f;
    static constexpr float FULL_SPEED = 1.5f;
    static constexpr float IDLE_SECONDS = 0.85f;
    static constexpr float AWARD_SECONDS = 10.0f;
    static constexpr float PHASE_WRAP = 60.0f;
    static constexpr float ON_BELT_TOLERANCE = 0.3f;
    static constexpr float BOX_TOLERANCE = 0.05f;
    static constexpr float BELT_RATE = -1.5f;
    static constexpr int32_t MIN_BELT_PARTS = 4;

    explicit cAppliance(cDynamicProp* owner);
    void Reset() override;
    void Update(float seconds) override;
    float GetAnimationClock(float clockSeconds) const override;

    void UpdateTreadmill(float seconds);
    bool IsOnBelt(const cGameActor* actor) const;

    int32_t mKind = KIND_UNKNOWN;
    float mBeltSpeed = 0.0f;
    bool mStopped = false;
    float mIdleTime = 0.0f;
    float mFullSpeedTime = 0.0f;
    bool mAwarded = false;
    void* mBeltEntry = nullptr;
    // The belt's clock: the query is const to the prop's animation but moves the phase on.
    mutable float mLastClock = 0.0f;
    mutable float mBeltPhase = 0.0f;
    int32_t mMotorSound = -1;
    int32_t mStepDelay = STEP_DELAY;
    int32_t mBeltKey = 0;

private:
    void SetDefaults();
    int32_t WorkOutKind() const;
    void FindBelt();
    void CheckRunners();
    void Step();
    void SlowDown();
};
