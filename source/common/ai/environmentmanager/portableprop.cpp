// The carried-prop family: keyed states and timers and the part mask.
#include "source/common/ai/environmentmanager/portableprop.h"

#include "library/renderlib/common/model.h"
#include "library/systemlib/common/debug.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/core/scene.h"

namespace {

cGameObjectServices gDefaultServices;
cGameObjectServices* gServices = &gDefaultServices;

bool IsKey(int32_t key) { return key >= 0 && key < cPortableProp::NUM_KEYS; }

}  // namespace

void SetGameObjectServices(cGameObjectServices* services) {
    gServices = services != nullptr ? services : &gDefaultServices;
}
cGameObjectServices& GetGameObjectServices() { return *gServices; }

cPortableProp* GetPortableProp(const cDynamicProp* prop) {
    cDynamicPropExtension* extension = prop != nullptr ? prop->GetExtension() : nullptr;
    return extension != nullptr ? extension->AsPortableProp() : nullptr;
}

// ---- Portable prop ----

int32_t cPortableProp::GetNumMeshes() const {
    const cModelInstance* model = mOwnerProp != nullptr ? mOwnerProp->mModelInstance : nullptr;
    return model != nullptr ? model->GetNumMeshes() : 0;
}

void cPortableProp::SetMeshIndexToEnable(int32_t index) {
    mMeshIndexToEnable = index >= 0 && index < GetNumMeshes() ? index : -1;
}

void cPortableProp::ApplyPartMask(uint32_t mask, int32_t partCount) {
    const int32_t meshes = GetNumMeshes();
    int32_t count = partCount < meshes ? partCount : meshes;
    if (count > NUM_KEYS) count = NUM_KEYS;
    if (count < 0) count = 0;
    mPartMask = mask;
    mPartCount = count;
    cModelInstance* model = mOwnerProp != nullptr ? mOwnerProp->mModelInstance : nullptr;
    if (model == nullptr) return;
    for (int32_t i = 0; i < count; ++i) {
        const uint64_t bit = uint64_t{1} << i;
        if ((mask & (1u << i)) != 0)
            model->mHiddenMeshes &= ~bit;
        else
            model->mHiddenMeshes |= bit;
    }
}

cPortableProp::~cPortableProp() {
    for (tEffectRecord& record : mEffectRecords) record = tEffectRecord();
}

bool cPortableProp::SetKeyedState(int32_t key, int32_t value, int32_t kind) {
    if (!IsKey(key) || kind < 1 || kind > 4) {
        dbAssert(0 && "keyed state out of range");
        return false;
    }
    OnKeyedStateChanging(key);
    mKeyedStates[key] = {value, kind};
    mKeyedStateMask |= 1u << key;
    return true;
}

bool cPortableProp::ClearKeyedState(int32_t key) {
    if (!IsKey(key)) {
        dbAssert(0 && "keyed state out of range");
        return false;
    }
    OnKeyedStateChanging(key);
    mKeyedStates[key] = tKeyedState();
    mKeyedStateMask &= ~(1u << key);
    return true;
}

const cPortableProp::tKeyedState* cPortableProp::GetKeyedState(int32_t key) const {
    return IsKey(key) && (mKeyedStateMask & (1u << key)) != 0 ? &mKeyedStates[key] : nullptr;
}

void cPortableProp::RestartKeyedTimer(int32_t key) {
    if (!IsKey(key)) return;
    mKeyedTimerStart[key] = GetClockSeconds();
    mKeyedTimerMask |= 1u << key;
}

void cPortableProp::ClearKeyedTimer(int32_t key) {
    if (IsKey(key)) mKeyedTimerMask &= ~(1u << key);
}

bool cPortableProp::IsKeyedTimerRunning(int32_t key) const {
    return IsKey(key) && (mKeyedTimerMask & (1u << key)) != 0;
}

float cPortableProp::GetKeyedTimerSeconds(int32_t key) const {
    return IsKeyedTimerRunning(key) ? GetClockSeconds() - mKeyedTimerStart[key] : 0.0f;
}

float cPortableProp::GetClockSeconds() const {
    return mOwnerProp->mScene != nullptr ? mOwnerProp->mScene->GetElapsedSeconds() : 0.0f;
}
