// A rope or chain simulated outside the kit: point particles joined by sticks of fixed length,
// advanced by Verlet-style steps and relaxed towards their lengths. It reads only the world's gravity.
#pragma once

#include <cstdint>

#include "library/physicslib/common/physicsobject.h"
#include "library/systemlib/common/math.h"
#include "library/systemlib/templates/array.h"

class cParticleChainObject : public cPhysicsObject {
public:
    static constexpr float MOVABLE_INVERSE_MASS = 0.5f;
    static constexpr int32_t DEFAULT_ITERATIONS = 64;
    // The most segments a chain is built of: each is relaxed every pass of every step.
    static constexpr int32_t MAX_SEGMENTS = 256;

    struct tParticle {
        COORD3 mPosition{0.0f, 0.0f, 0.0f};
        COORD3 mPrevPosition{0.0f, 0.0f, 0.0f};
        COORD3 mVelocity{0.0f, 0.0f, 0.0f};
        float mInverseMass = MOVABLE_INVERSE_MASS;  // 0: pinned
    };
    struct tStick {
        float mLength = 0.0f;
        int32_t mA = 0;
        int32_t mB = 0;
    };
    using tOnIteration = void (*)(void* data, cParticleChainObject* chain);
    using tProjectParticle = COORD3* (*)(COORD3* out, void* data, const COORD3& position, const COORD3& previous);

    cParticleChainObject() = default;
    cParticleChainObject(uint32_t type, uint32_t mask, uint32_t groupBits) : cPhysicsObject(type, mask, groupBits) {}
    cParticleChainObject(const cParticleChainObject&) = delete;
    cParticleChainObject& operator=(const cParticleChainObject&) = delete;

    cPhysicsObject* AsKind8() override { return this; }
    // Integrate, relax and derive the velocities; a step of no time does nothing.
    virtual void Step(float timeStep);

    // A chain of the length hanging below the origin in segments; fewer than one segment, or more than
    // MAX_SEGMENTS, makes none.
    void BuildChain(float length, int32_t segments);
    void AddParticle(const COORD3& position, bool pinned);
    int32_t GetNumParticles() const { return mParticleCount; }
    // The particle calls ignore an index outside the chain; the getters then give the zero vector.
    void GetParticlePosition(COORD3& out, int32_t index) const;
    void GetParticlePrevPosition(COORD3& out, int32_t index) const;
    void SetParticlePosition(int32_t index, const COORD3& position);
    void SetParticleVelocity(int32_t index, const COORD3& velocity);
    void Pin(int32_t index);
    void Unpin(int32_t index);
    bool IsPinned(int32_t index) const;
    int32_t GetNumSticks() const { return mStickCount; }
    // False, with -1 for both, for a stick outside the chain.
    bool GetStick(int32_t index, int32_t& a, int32_t& b) const;
    void SetStickLength(int32_t index, float length);
    float GetStickLength(int32_t index) const;

    float mDamping = 1.0f;
    int32_t mIterations = DEFAULT_ITERATIONS;
    tOnIteration mOnIteration = nullptr;
    void* mOnIterationData = nullptr;
    tProjectParticle mProjectParticle = nullptr;
    void* mProjectParticleData = nullptr;

private:
    bool IsParticle(int32_t index) const { return index >= 0 && index < mParticleCount; }
    void AddStick(float length, int32_t a, int32_t b);
    void Project(tParticle& particle);

    cArray<tParticle> mParticles;
    int32_t mParticleCount = 0;
    cArray<tStick> mSticks;
    int32_t mStickCount = 0;
};
