// The player-interface objects. Each announces its update and render by its field index.
#include "source/common/ai/playerinterface.h"

#include <new>

#include "library/systemlib/common/memory.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/core/calltrace.h"

namespace {
const char* const kUpdateNames[NUM_PLAYER_INTERFACE_OBJECTS] = {
    "PlayerInterface0::Update",  "PlayerInterface1::Update",  "PlayerInterface2::Update",  "PlayerInterface3::Update",
    "PlayerInterface4::Update",  "PlayerInterface5::Update",  "PlayerInterface6::Update",  "PlayerInterface7::Update",
    "PlayerInterface8::Update",  "PlayerInterface9::Update",  "PlayerInterface10::Update", "PlayerInterface11::Update",
    "PlayerInterface12::Update", "PlayerInterface13::Update",
};
const char* const kRenderNames[NUM_PLAYER_INTERFACE_OBJECTS] = {
    "PlayerInterface0::Render",  "PlayerInterface1::Render",  "PlayerInterface2::Render",  "PlayerInterface3::Render",
    "PlayerInterface4::Render",  "PlayerInterface5::Render",  "PlayerInterface6::Render",  "PlayerInterface7::Render",
    "PlayerInterface8::Render",  "PlayerInterface9::Render",  "PlayerInterface10::Render", "PlayerInterface11::Render",
    "PlayerInterface12::Render", "PlayerInterface13::Render",
};
}  // namespace

void cPlayerInterfaceObject::Update(float) { TraceServiceCall(kUpdateNames[mIndex % NUM_PLAYER_INTERFACE_OBJECTS]); }

void cPlayerInterfaceObject::Render(int32_t) { TraceServiceCall(kRenderNames[mIndex % NUM_PLAYER_INTERFACE_OBJECTS]); }

namespace {
bool IsSlotAction(int32_t slot, int32_t action) {
    return slot >= 0 && slot < cPlayerInterface::NUM_PLAYER_SLOTS && action >= 0 &&
           action < cPlayerInterface::NUM_ACTIONS;
}
}  // namespace

cPlayerInterface::cPlayerInterface() : cPlayerInterfaceObject(0) {
    for (auto& slot : mLastPressTimes)
        for (float& time : slot) time = CLEARED_PRESS_TIME;
}

void cPlayerInterface::ClearActionTime(const cGameActor* actor, int32_t action) {
    if (actor == nullptr) return;
    SetActionTime(actor->mControllerIndex, action, CLEARED_PRESS_TIME);
}

bool cPlayerInterface::GetTargetB(const cGameActor* actor, float point[3], float* weight) const {
    static constexpr float MIN_WEIGHT = 0.25f;
    const int32_t slot = actor != nullptr ? actor->mControllerIndex : -1;
    const tTarget none;
    const tTarget& target = slot >= 0 && slot < NUM_PLAYER_SLOTS ? mTargetsB[slot] : none;
    if (point != nullptr)
        for (int32_t i = 0; i < 3; ++i) point[i] = target.mPoint[i];
    if (weight != nullptr) *weight = target.mWeight;
    return target.mWeight > MIN_WEIGHT;
}

void cPlayerInterface::SetTargetB(int32_t slot, const float point[3], float weight) {
    if (slot < 0 || slot >= NUM_PLAYER_SLOTS || point == nullptr) return;
    for (int32_t i = 0; i < 3; ++i) mTargetsB[slot].mPoint[i] = point[i];
    mTargetsB[slot].mWeight = weight;
}

bool cPlayerInterface::GetTargetA(const cGameActor* actor, float vector[3], float* weight) const {
    const int32_t slot = actor != nullptr ? actor->mControllerIndex : -1;
    const tTarget none;
    const tTarget& target = slot >= 0 && slot < NUM_PLAYER_SLOTS ? mTargetsA[slot] : none;
    if (vector != nullptr)
        for (int32_t i = 0; i < 3; ++i) vector[i] = target.mPoint[i];
    if (weight != nullptr) *weight = target.mWeight;
    return target.mWeight > 0.0f;
}

void cPlayerInterface::SetTargetA(int32_t slot, const float vector[3], float weight) {
    if (slot < 0 || slot >= NUM_PLAYER_SLOTS || vector == nullptr) return;
    for (int32_t i = 0; i < 3; ++i) mTargetsA[slot].mPoint[i] = vector[i];
    mTargetsA[slot].mWeight = weight;
}

bool cPlayerInterface::IsActionPressed(const cGameActor* actor, int32_t action, int32_t mode) const {
    (void)mode;
    if (actor == nullptr) return false;
    return GetActionTime(actor->mControllerIndex, action) != CLEARED_PRESS_TIME;
}

float cPlayerInterface::GetChargeTimeA(const cGameActor* actor) const {
    const int32_t slot = actor != nullptr ? actor->mControllerIndex : -1;
    return slot >= 0 && slot < NUM_PLAYER_SLOTS ? mChargeTimes[slot][0] : 0.0f;
}

float cPlayerInterface::GetChargeTimeB(const cGameActor* actor) const {
    const int32_t slot = actor != nullptr ? actor->mControllerIndex : -1;
    return slot >= 0 && slot < NUM_PLAYER_SLOTS ? mChargeTimes[slot][1] : 0.0f;
}

void cPlayerInterface::ResetAction(const cGameActor* actor, int32_t reason) {
    (void)reason;
    if (actor == nullptr) return;
    for (int32_t action = 0; action < NUM_ACTIONS; ++action)
        SetActionTime(actor->mControllerIndex, action, CLEARED_PRESS_TIME);
}

void cPlayerInterface::SetChargeTimes(int32_t slot, float a, float b) {
    if (slot < 0 || slot >= NUM_PLAYER_SLOTS) return;
    mChargeTimes[slot][0] = a;
    mChargeTimes[slot][1] = b;
}

float cPlayerInterface::GetActionTime(int32_t slot, int32_t action) const {
    return IsSlotAction(slot, action) ? mLastPressTimes[slot][action] : CLEARED_PRESS_TIME;
}

void cPlayerInterface::SetActionTime(int32_t slot, int32_t action, float time) {
    if (IsSlotAction(slot, action)) mLastPressTimes[slot][action] = time;
}

bool CreatePlayerInterfaceObjects(cPlayerInterfaceObject* objects[NUM_PLAYER_INTERFACE_OBJECTS]) {
    bool all = true;
    for (int32_t i = 0; i < NUM_PLAYER_INTERFACE_OBJECTS; ++i) {
        objects[i] =
            i == 0 ? new (MAP_AI, 0, MEM_PERM) cPlayerInterface : new (MAP_AI, 0, MEM_PERM) cPlayerInterfaceObject(i);
        all = all && objects[i];
    }
    return all;
}

void DestroyPlayerInterfaceObjects(cPlayerInterfaceObject* objects[NUM_PLAYER_INTERFACE_OBJECTS]) {
    for (int32_t i = 0; i < NUM_PLAYER_INTERFACE_OBJECTS; ++i) {
        delete objects[i];
        objects[i] = nullptr;
    }
}
