// The particle effect manager's definition table and instance handles.
#include "library/renderlib/common/particleeffectmanager.h"

#include <cstring>

#include "library/systemlib/common/stringname.h"

cParticleEffectManager& cParticleEffectManager::Instance() {
    static cParticleEffectManager manager;
    return manager;
}

int32_t cParticleEffectManager::AddDefinition(const char* name) {
    if (name == nullptr || name[0] == '\0' || mDefinitionCount >= MAX_DEFINITIONS) return -1;
    tDefinition& definition = mDefinitions[mDefinitionCount];
    definition = tDefinition{};
    SafeStrCopy(definition.mName, name, NAME_LENGTH);
    return mDefinitionCount++;
}

int32_t cParticleEffectManager::FindEffect(const char* name) {
    ++mSearches;
    if (name == nullptr) return -1;
    for (int32_t i = 0; i < mDefinitionCount; ++i) {
        if (std::strcmp(mDefinitions[i].mName, name) == 0) return i;
    }
    return -1;
}

int32_t cParticleEffectManager::StartEffect(int32_t definition, const void* owner, const COORD3& position,
                                            const COORD3&, int32_t spawnWord, int32_t propInstanceId) {
    if (definition < 0 || definition >= mDefinitionCount) return INVALID_HANDLE;
    for (int32_t i = 0; i < MAX_INSTANCES; ++i) {
        tInstance& instance = mInstances[i];
        if (instance.mUsed) continue;
        const uint16_t generation = static_cast<uint16_t>(instance.mGeneration + 1);
        instance = tInstance{};
        instance.mUsed = true;
        instance.mAlive = true;
        instance.mGeneration = generation;
        instance.mDefinition = definition;
        instance.mOwner = owner;
        instance.mSpawnWord = spawnWord;
        instance.mPropInstanceId = propInstanceId;
        instance.mTransform.SetTranslation(position);
        const tDefinition& started = mDefinitions[definition];
        if (started.mSoundCallback != nullptr && started.mSoundId >= 0)
            started.mSoundCallback(started.mSoundId, position);
        return static_cast<int32_t>((static_cast<uint32_t>(generation) << 16) | static_cast<uint32_t>(i));
    }
    return INVALID_HANDLE;
}

cParticleEffectManager::tInstance* cParticleEffectManager::Resolve(int32_t handle) {
    return const_cast<tInstance*>(static_cast<const cParticleEffectManager*>(this)->Resolve(handle));
}

const cParticleEffectManager::tInstance* cParticleEffectManager::Resolve(int32_t handle) const {
    const uint32_t bits = static_cast<uint32_t>(handle);
    const uint32_t index = bits & 0xFFFFu;
    if (index >= static_cast<uint32_t>(MAX_INSTANCES)) return nullptr;
    const tInstance& instance = mInstances[index];
    if (!instance.mUsed || instance.mGeneration != static_cast<uint16_t>(bits >> 16)) return nullptr;
    return &instance;
}

void cParticleEffectManager::SetPosition(int32_t handle, const COORD3& position) {
    if (tInstance* instance = Resolve(handle)) instance->mTransform.SetTranslation(position);
}

void cParticleEffectManager::SetTransform(int32_t handle, const COORD3& position, const MATRIX44& axes) {
    if (tInstance* instance = Resolve(handle)) {
        instance->mTransform = axes;
        instance->mTransform.SetTranslation(position);
    }
}

// A stopped effect emits no more; its last particles are gone by the next look.
void cParticleEffectManager::StopEffect(int32_t handle) {
    if (tInstance* instance = Resolve(handle)) instance->mAlive = false;
}

void cParticleEffectManager::SetScale(int32_t handle, float value) {
    if (tInstance* instance = Resolve(handle)) instance->mScale = value;
}

bool cParticleEffectManager::IsAlive(int32_t handle) const {
    const tInstance* instance = Resolve(handle);
    return instance != nullptr && instance->mAlive;
}

void cParticleEffectManager::Expire(int32_t handle) {
    if (tInstance* instance = Resolve(handle)) {
        instance->mAlive = false;
        instance->mUsed = false;
    }
}

const cParticleEffectManager::tInstance* cParticleEffectManager::GetInstance(int32_t handle) const {
    return Resolve(handle);
}

int32_t cParticleEffectManager::GetLiveCount() const {
    int32_t count = 0;
    for (const tInstance& instance : mInstances) count += instance.mUsed && instance.mAlive ? 1 : 0;
    return count;
}

void cParticleEffectManager::Reset() {
    for (tInstance& instance : mInstances) {
        instance.mUsed = false;
        instance.mAlive = false;
    }
}

void cParticleEffectManager::Clear() {
    Reset();
    mDefinitionCount = 0;
    mSearches = 0;
}
