// The particle chain's steps and relaxation.
#include "library/physicslib/common/particlechainobject.h"

#include <cmath>

#include "library/physicslib/common/physicslib.h"

namespace {

// Doubles the array's room when it is full. Chains are built while a level plays (a battle's rope or
// cable), when the primary heap takes no permanent blocks: their arrays take top-end blocks.
template <typename T>
bool MakeRoom(cArray<T>& array, int32_t count) {
    // Count() is the room the array has and count the elements in use, so the adders keep their
    // own counters. Starting empty, a chain of 10 segments takes its 11 particles through rooms of
    // 8 and then 16.
    if (count < array.Count()) return true;
    return array.Resize(array.Count() > 0 ? array.Count() * 2 : 8, MAP_PHYSICS, 0, MEM_TEMP);
}

}  // namespace

// When the array cannot grow, the particle is dropped without a report and mParticleCount stays as
// it was.
void cParticleChainObject::AddParticle(const COORD3& position, bool pinned) {
    if (!MakeRoom(mParticles, mParticleCount)) return;
    tParticle& particle = mParticles[mParticleCount++];
    particle.mPosition = particle.mPrevPosition = position;
    particle.mVelocity = COORD3(0.0f, 0.0f, 0.0f);
    particle.mInverseMass = pinned ? 0.0f : MOVABLE_INVERSE_MASS;
}

void cParticleChainObject::AddStick(float length, int32_t a, int32_t b) {
    if (!MakeRoom(mSticks, mStickCount)) return;
    mSticks[mStickCount++] = tStick{length, a, b};
}

void cParticleChainObject::BuildChain(float length, int32_t segments) {
    // No segment length to divide by, or a chain too long to relax (and its point count past 32 bits).
    if (segments < 1 || segments > MAX_SEGMENTS) return;
    // Sticks hold particle indices, so they count from the particles already present: with 6
    // there, the first new stick joins 6 and 7.
    const int32_t first = mParticleCount;
    const float s = length / static_cast<float>(segments);
    for (int32_t k = 1; k <= segments + 1; ++k)
        AddParticle(COORD3(0.0f, length - s * static_cast<float>(k), 0.0f), false);
    for (int32_t k = 1; k <= segments; ++k) AddStick(s, first + k - 1, first + k);
}

void cParticleChainObject::Project(tParticle& particle) {
    // Pinned particles are not offered to the callback, so a projection cannot move them.
    if (!mProjectParticle || particle.mInverseMass == 0.0f) return;
    COORD3 out = particle.mPosition;
    const COORD3* result = mProjectParticle(&out, mProjectParticleData, particle.mPosition, particle.mPrevPosition);
    // A null result leaves the particle where the sticks put it.
    if (result) particle.mPosition = *result;
}

void cParticleChainObject::Step(float timeStep) {
    // The velocities are divided by the step: a step of no time (or a backward one) changes nothing.
    if (!(timeStep > 0.0f)) return;
    // Without the physics library the chain moves on its velocities alone.
    const COORD3 gravity = gLibPhysics ? gLibPhysics->GetGravity() : COORD3(0.0f, 0.0f, 0.0f);
    for (int32_t i = 0; i < mParticleCount; ++i) {
        tParticle& p = mParticles[i];
        // Pinned particles are recorded too, so the previous position follows one moved by hand
        // between steps.
        p.mPrevPosition = p.mPosition;
        if (p.mInverseMass == 0.0f) continue;
        // For a movable particle 0.5 * 2 makes 1, so it takes the whole of gravity.
        p.mVelocity += gravity * (timeStep * p.mInverseMass * 2.0f);
        p.mPosition += p.mVelocity * (timeStep * mDamping);
    }
    for (int32_t pass = 0; pass < mIterations; ++pass) {
        // Each stick works on positions the sticks before it have just changed, so the order of
        // the sticks affects the result.
        for (int32_t s = mStickCount - 1; s >= 0; --s) {
            const tStick& stick = mSticks[s];
            tParticle& a = mParticles[stick.mA];
            tParticle& b = mParticles[stick.mB];
            const float ma = a.mInverseMass;
            const float mb = b.mInverseMass;
            // Without this the last branch below would move b although it is pinned.
            if (ma == 0.0f && mb == 0.0f) continue;
            const COORD3 d = b.mPosition - a.mPosition;
            const float l2 = stick.mLength * stick.mLength;
            const float sum = d.LengthSquared() + l2;
            // Two particles at one point on a stick of no length: nothing to pull apart.
            if (!(sum > 0.0f)) continue;
            // This approximates the length error without a square root: zero at the right length,
            // negative when stretched, positive when squeezed. For length 1 and distance 1.1, f is
            // about -0.095; two movable particles each take half of it and end about 0.995 apart.
            const float f = (l2 / sum - 0.5f) * 2.0f;
            const COORD3 c = d * f;
            if (ma != 0.0f && mb != 0.0f) {
                a.mPosition -= c * (mb / (ma + mb));
                b.mPosition += c * (ma / (ma + mb));
            } else if (ma != 0.0f) {
                a.mPosition -= c * 2.0f;
            } else {
                b.mPosition += c * 2.0f;
            }
            // Projecting after each stick lets the next stick start from the projected positions.
            Project(a);
            Project(b);
        }
        if (mOnIteration) mOnIteration(mOnIterationData, this);
    }
    for (int32_t i = 0; i < mParticleCount; ++i) {
        tParticle& p = mParticles[i];
        // Taken from the distance really covered, the velocity includes damping, stick
        // corrections, projection and whatever the callback moved: 0.1 in a step of 0.02 gives 5.
        if (p.mInverseMass != 0.0f) p.mVelocity = (p.mPosition - p.mPrevPosition) / timeStep;
    }
}

void cParticleChainObject::GetParticlePosition(COORD3& out, int32_t index) const {
    out = IsParticle(index) ? mParticles[index].mPosition : COORD3(0.0f, 0.0f, 0.0f);
}

void cParticleChainObject::GetParticlePrevPosition(COORD3& out, int32_t index) const {
    out = IsParticle(index) ? mParticles[index].mPrevPosition : COORD3(0.0f, 0.0f, 0.0f);
}

// Between steps this is a jump without speed, since Step first copies the position into
// mPrevPosition. Called from mOnIteration, the move counts towards the new velocity.
void cParticleChainObject::SetParticlePosition(int32_t index, const COORD3& position) {
    if (IsParticle(index)) mParticles[index].mPosition = position;
}

void cParticleChainObject::SetParticleVelocity(int32_t index, const COORD3& velocity) {
    if (IsParticle(index)) mParticles[index].mVelocity = velocity;
}

// The velocity is kept but unused while pinned, and Step takes it up again after Unpin.
void cParticleChainObject::Pin(int32_t index) {
    if (IsParticle(index)) mParticles[index].mInverseMass = 0.0f;
}

void cParticleChainObject::Unpin(int32_t index) {
    if (IsParticle(index)) mParticles[index].mInverseMass = MOVABLE_INVERSE_MASS;
}

bool cParticleChainObject::IsPinned(int32_t index) const {
    return IsParticle(index) && mParticles[index].mInverseMass == 0.0f;
}

bool cParticleChainObject::GetStick(int32_t index, int32_t& a, int32_t& b) const {
    a = b = -1;
    if (index < 0 || index >= mStickCount) return false;
    a = mSticks[index].mA;
    b = mSticks[index].mB;
    return true;
}

void cParticleChainObject::SetStickLength(int32_t index, float length) {
    // Relaxation squares the length, so the sign matters only to readers of GetStickLength.
    if (index >= 0 && index < mStickCount) mSticks[index].mLength = std::fabs(length);
}

float cParticleChainObject::GetStickLength(int32_t index) const {
    return index >= 0 && index < mStickCount ? mSticks[index].mLength : 0.0f;
}
