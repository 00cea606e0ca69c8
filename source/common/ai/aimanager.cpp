// The AI manager's frame hooks and notifications; those that reach the gameplay managers go to every
// registered one in list order.
#include "source/common/ai/aimanager.h"

#include <new>

#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/memory.h"
#include "source/common/core/calltrace.h"
#include "source/common/core/telemetrymanager.h"

int32_t gMissionActionExecutionLevel = 0;

cAIManager::cAIManager(cScene* scene) : mScene(scene), mBroadcastManager(scene) {}

cAIManager::~cAIManager() {
    delete mTelemetryManager;
    mTelemetryManager = nullptr;
}

bool cAIManager::RegisterManager(cAIInterface* manager) {
    if (!manager) return false;
    dbAssert(mManagerCount < MAX_MANAGERS && "Increase cAIManager::MAX_MANAGERS");
    if (mManagerCount >= MAX_MANAGERS) return false;
    mManagers[mManagerCount++] = manager;
    return true;
}

void cAIManager::Init() {
    TraceServiceCall("cAIManager::Init");
    // Every scene reset initialises again; the telemetry manager is made once, on the first.
    if (!mTelemetryManager) {
        mTelemetryManager = new (MAP_AI, 0, MEM_PERM) cTelemetryManager(tTelemetrySources{});
        if (mTelemetryManager && !RegisterManager(mTelemetryManager)) {
            delete mTelemetryManager;
            mTelemetryManager = nullptr;
        }
    }
    for (int32_t i = 0; i < mManagerCount; ++i) mManagers[i]->Init();
}

void cAIManager::Update(float dt) {
    TraceServiceCall("cAIManager::Update");
    for (int32_t i = 0; i < mManagerCount; ++i) mManagers[i]->Update(dt);
}

void cAIManager::PostActorUpdate(float) { TraceServiceCall("cAIManager::PostActorUpdate"); }

void cAIManager::PostPhysicsUpdate(float) { TraceServiceCall("cAIManager::PostPhysicsUpdate"); }

void cAIManager::ThirdSceneHook(float) { TraceServiceCall("cAIManager::ThirdSceneHook"); }

void cAIManager::LateUpdate(float) { TraceServiceCall("cAIManager::LateUpdate"); }

void cAIManager::Render(int32_t) { TraceServiceCall("cAIManager::Render"); }

void cAIManager::DebugDraw() { TraceServiceCall("cAIManager::DebugDraw"); }

void cAIManager::ReceiveBroadcastEvent(const tBroadcastMessage& envelope, cBroadcastEvent* event) {
    mBroadcastManager.Dispatch(envelope, event);
}

void cAIManager::ShutdownLevelManagers() { TraceServiceCall("cAIManager::ShutdownLevelManagers"); }

void cAIManager::NotifyEndOfLevel() { TraceServiceCall("cAIManager::NotifyEndOfLevel"); }

void cAIManager::ForgetActor(cGameActor*) { TraceServiceCall("cAIManager::ForgetActor"); }

void cAIManager::OnObjectRemoved(void* object) {
    TraceServiceCall("cAIManager::OnObjectRemoved");
    for (int32_t i = 0; i < mManagerCount; ++i) mManagers[i]->OnNotify183(object);
}
