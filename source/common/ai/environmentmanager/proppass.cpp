// The rules of the dynamic prop pass and its neutral questions.
#include "source/common/ai/environmentmanager/proppass.h"

#include <cstdio>

#include "library/renderlib/common/debugrender.h"
#include "library/systemlib/common/chartz.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/prop.h"
#include "source/common/ai/environmentmanager/proprenderpass.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/core/scene.h"

namespace {

// Decides which props are active, which proximity notices they raise and how they rank for
// streaming, and supplies the default answers to the pass's questions about the game. GetFrame
// fills a tPropPassFrame, whose positions and tunings the rules then take as arguments. The rules
// only read the record, so storing a priority or changing a flag is left to the caller. State kept
// between calls is the installed services pointer and the cached chart counters.
cPropPassServices gDefaultServices;
cPropPassServices* gServices = &gDefaultServices;

// A record whose streaming distance is unset streams as a prop does by default.
constexpr float DEFAULT_STREAM_DISTANCE = 100.0f;

}  // namespace

void SetPropPassServices(cPropPassServices* services) {
    // Null falls back to the default object, so GetPropPassServices can dereference without a
    // test. Only the pointer is kept, so an installed object must outlive its use here.
    gServices = services != nullptr ? services : &gDefaultServices;
}
cPropPassServices& GetPropPassServices() { return *gServices; }

void cPropPassServices::GetFrame(cEnvironmentManager& manager, tPropPassFrame& frame) {
    // Without a view the local player stands for the camera.
    frame = tPropPassFrame{};
    cScene* scene = manager.GetScene();
    cGameActor* player = scene != nullptr ? scene->GetPlayer(scene->GetLocalUserPlayer()) : nullptr;
    // Without a scene or player the frame keeps its defaults: a null local player and all
    // positions at the origin.
    if (player == nullptr) return;
    frame.mLocalPlayer = player;
    frame.mLocalPosition = frame.mCamera = frame.mReference = player->GetPosition();
}

void cPropPassServices::RecordCounters(float priorityMilliseconds, int32_t activeCount) {
    // Looked up once and kept, as the charts keep their counters for the program's life.
    static cChartzCounter* priorities = nullptr;
    static cChartzCounter* updating = nullptr;
    // Tested before the lookups, so an early call caches nothing and a later one tries again.
    if (gChartzManager.mCounters == nullptr) return;
    cChartzFrameTracker* submit = cChartzManager::GetFrameTracker("submit");
    if (priorities == nullptr) priorities = cChartzManager::GetCounter(PROP_PRIORITY_COUNTER, submit);
    if (updating == nullptr) updating = cChartzManager::GetCounter(PROP_UPDATE_COUNTER, submit);
    if (priorities != nullptr) priorities->Add(priorityMilliseconds);
    if (updating != nullptr) updating->Add(static_cast<float>(activeCount));
}

void cPropPassServices::DrawCount(int32_t activeCount) {
    static const float WHITE[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    char text[64];
    std::snprintf(text, sizeof(text), "Num Updating: %d", activeCount);
    cDebugRender::DrawScreenText(0.5f, 0.5f, WHITE, 1.0f, text);
}

float GetPropActivationRadius(bool arena, bool cinematic) {
    // The arena wins when both are set, giving 50 rather than 100.
    if (arena) return tPropPass::RADIUS_ARENA;
    return cinematic ? tPropPass::RADIUS_CINEMATIC : tPropPass::RADIUS_PLAY;
}

bool IsPropActiveThisFrame(const tDynamicPropTransform& record, const COORD3& camera, float radius) {
    // Any one bit of a mask is enough. The mFlag2 mask contains FLAG2_BODY_AWAKE, so an awake body
    // keeps its prop active at any distance.
    const bool always = (record.mFlag2 & tPropPass::FLAG2_ALWAYS_ACTIVE) != 0 ||
                        (record.mFlag3 & tPropPass::FLAG3_ALWAYS_ACTIVE) != 0;
    // Hidden cancels only this shortcut; a hidden prop can still pass the distance test below.
    if (always && (record.mFlag2 & tPropPass::FLAG2_HIDDEN) == 0) return true;
    const float reach = (record.mFlag3 & tPropPass::FLAG3_FIXED_RADIUS) != 0 ? tPropPass::RADIUS_FIXED : radius;
    // Strict: with radius 25, a prop exactly 25 away compares 625 with 625 and stays inactive.
    return (record.mPosition - camera).LengthSquared() < reach * reach;
}

ePropProximity GetPropProximityNotice(const tDynamicPropTransform& record, const COORD3& player) {
    const float distanceSq = (record.mPosition - player).LengthSquared();
    const bool inside = (record.mFlag3 & tPropPass::FLAG3_INSIDE_PROXIMITY) != 0;
    // The gap between the limits stops notices flickering at the edge: at 5.5 m the square is
    // 30.25, so neither fires. The caller must update the inside bit, or the same notice returns
    // next frame.
    if (distanceSq < tPropPass::PROXIMITY_ENTER_SQ && !inside) return ePropProximity::ENTER;
    if (distanceSq > tPropPass::PROXIMITY_LEAVE_SQ && inside) return ePropProximity::LEAVE;
    return ePropProximity::NONE;
}

int32_t ComputePropPassPriority(const tDynamicPropTransform& record, const tPropPassFrame& frame) {
    if ((record.mFlag2 & tPropPass::FLAG2_PARENT_IS_ACTOR) != 0 || (record.mFlag & tPropPass::FLAG_FIXED_PRIORITY) != 0)
        return tPropPass::FIXED_PRIORITY;
    // The level's streaming score of the zone instances, from the record's own streaming distance.
    return ComputeStreamingDistanceScore(record.mPosition, 0.0f, record.mStreamingRadius, frame.mReference,
                                         frame.mTuning[0], frame.mTuning[1], frame.mTuning[2], tStreamingView{},
                                         DEFAULT_STREAM_DISTANCE);
}
