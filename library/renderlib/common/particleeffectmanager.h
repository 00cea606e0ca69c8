// The particle effect manager: the particle effect definitions found by name, and the running effect
// instances, named by handles whose low 16 bits index the instance table and whose high 16 bits
// carry the instance's generation, so a handle kept past its instance's end is ignored.
#pragma once

#include <cstdint>

#include "library/systemlib/common/math.h"

class cParticleEffectManager {
public:
    static constexpr int32_t MAX_DEFINITIONS = 512;
    static constexpr int32_t MAX_INSTANCES = 256;
    static constexpr int32_t NAME_LENGTH = 64;
    static constexpr int32_t INVALID_HANDLE = -1;
    // Called when an effect of a definition with a sound id starts.
    using tSoundCallback = void (*)(int32_t soundId, const COORD3& position);

    struct tDefinition {
        char mName[NAME_LENGTH] = {};
        tSoundCallback mSoundCallback = nullptr;
        int32_t mSoundId = -1;
    };
    struct tInstance {
        bool mUsed = false;
        bool mAlive = false;
        uint16_t mGeneration = 0;
        int32_t mDefinition = -1;
        const void* mOwner = nullptr;
        int32_t mSpawnWord = 0;
        int32_t mPropInstanceId = -1;
        float mScale = 0.0f;
        MATRIX44 mTransform;
    };

    // The manager the scene's effects run on.
    static cParticleEffectManager& Instance();

    // A definition's index, or -1 when the table is full or the name is empty.
    int32_t AddDefinition(const char* name);
    // The definition of that name; -1 when there is none.
    int32_t FindEffect(const char* name);
    tDefinition* GetDefinition(int32_t index) {
        return index >= 0 && index < mDefinitionCount ? &mDefinitions[index] : nullptr;
    }
    int32_t GetSearchCount() const { return mSearches; }

    // A new instance of the definition at the position: its handle, or -1 for an unknown definition or
    // a full table.
    int32_t StartEffect(int32_t definition, const void* owner, const COORD3& position, const COORD3& direction,
                        int32_t spawnWord, int32_t propInstanceId);
    void SetPosition(int32_t handle, const COORD3& position);
    void SetTransform(int32_t handle, const COORD3& position, const MATRIX44& axes);
    void StopEffect(int32_t handle);
    void SetScale(int32_t handle, float value);
    // True while the instance still has live particles.
    bool IsAlive(int32_t handle) const;
    // The instance's particles have run out: the instance ends and its handle goes stale.
    void Expire(int32_t handle);
    const tInstance* GetInstance(int32_t handle) const;
    int32_t GetLiveCount() const;
    // Ends every instance; the definitions stay.
    void Reset();
    // Forgets the definitions as well (a test starts afresh).
    void Clear();

private:
    tInstance* Resolve(int32_t handle);
    const tInstance* Resolve(int32_t handle) const;

    tDefinition mDefinitions[MAX_DEFINITIONS];
    int32_t mDefinitionCount = 0;
    int32_t mSearches = 0;
    tInstance mInstances[MAX_INSTANCES];
};
