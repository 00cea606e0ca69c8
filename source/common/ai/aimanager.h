// The AI manager: owns the gameplay managers and the broadcast manager of one game scene and runs
// their frame hooks in a fixed order. Only what the scene drives is here so far.
#pragma once

#include <cstdint>

#include "source/common/ai/aiinterface.h"
#include "source/common/ai/broadcastmanager.h"

class cScene;
class cTelemetryManager;

// The mission actions' execution level: above 0 while an action is running.
extern int32_t gMissionActionExecutionLevel;

// The bulk-actor AI: its timer or its active flag keeps the scene updating behind a loading screen.
class cBulkActorAIManager {
public:
    bool IsBusy() const { return mTimer > 0.0f || mActive; }
    float mTimer = 0.0f;
    bool mActive = false;
};

class cAIManager {
public:
    static constexpr int32_t MAX_MANAGERS = 64;

    explicit cAIManager(cScene* scene);
    virtual ~cAIManager();

    virtual void Init();
    virtual void Update(float dt);
    void PostActorUpdate(float dt);
    void PostPhysicsUpdate(float dt);
    void ThirdSceneHook(float dt);
    void LateUpdate(float dt);
    void Render(int32_t viewKind);
    void DebugDraw();

    // Hands a dispatched event to the broadcast manager's handler of its type.
    void ReceiveBroadcastEvent(const tBroadcastMessage& envelope, cBroadcastEvent* event);
    void ShutdownLevelManagers();
    void NotifyEndOfLevel();
    void ForgetActor(cGameActor* actor);
    void OnObjectRemoved(void* object);

    // Managers are run in the order they were registered; false when the list is full.
    bool RegisterManager(cAIInterface* manager);

    // Made by the first initialisation and registered with the other managers; lives as long as this.
    cTelemetryManager* GetTelemetryManager() const { return mTelemetryManager; }
    cBroadcastManager& GetBroadcastManager() { return mBroadcastManager; }
    cBulkActorAIManager& GetBulkActorAIManager() { return mBulkActorAIManager; }
    // The game clock's total seconds (the time manager's), which the scene lights by.
    float GetGameClockSeconds() const { return mGameClockSeconds; }
    void SetGameClockSeconds(float seconds) { mGameClockSeconds = seconds; }
    bool IsWeaponAimingActive() const { return mWeaponAimingActive; }
    void SetWeaponAimingActive(bool active) { mWeaponAimingActive = active; }

private:
    cScene* mScene;
    cBroadcastManager mBroadcastManager;
    cBulkActorAIManager mBulkActorAIManager;
    cAIInterface* mManagers[MAX_MANAGERS] = {};
    int32_t mManagerCount = 0;
    cTelemetryManager* mTelemetryManager = nullptr;
    bool mWeaponAimingActive = false;
    float mGameClockSeconds = 0.0f;
};
