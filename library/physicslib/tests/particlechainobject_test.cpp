/*
 * Checks a chain of particles joined by sticks: how it is built, how it falls and how the sticks
 * are relaxed. The first test needs no physics library, as it never steps the chain; the others
 * step it, and their fixture sets the library up first and reads the gravity that the free fall is
 * compared with. A step moves the particles by gravity and then corrects the sticks over several
 * passes, with optional callbacks on the way.
 */
#include "library/physicslib/common/particlechainobject.h"

#include <gtest/gtest.h>

#include <cmath>

#include "library/physicslib/common/physicslib.h"

namespace {

TEST(ParticleChain, BuildsAHangingChainOfEqualSticks) {
    cParticleChainObject chain;
    EXPECT_EQ(chain.AsKind8(), &chain);
    chain.BuildChain(2.0f, 4);
    ASSERT_EQ(chain.GetNumParticles(), 5);
    // A length of 2 in 4 segments gives sticks of 0.5 and 5 particles. The top one is at 2 - 0.5 =
    // 1.5, and each next one is a stick lower.
    const float heights[] = {1.5f, 1.0f, 0.5f, 0.0f, -0.5f};
    for (int32_t i = 0; i < 5; ++i) {
        COORD3 p;
        chain.GetParticlePosition(p, i);
        EXPECT_FLOAT_EQ(p.y, heights[i]);
        EXPECT_FALSE(chain.IsPinned(i));
    }
    ASSERT_EQ(chain.GetNumSticks(), 4);
    for (int32_t s = 0; s < 4; ++s) {
        int32_t a, b;
        ASSERT_TRUE(chain.GetStick(s, a, b));
        EXPECT_EQ(a, s);
        EXPECT_EQ(b, s + 1);
        EXPECT_FLOAT_EQ(chain.GetStickLength(s), 0.5f);
    }
    chain.SetStickLength(1, -1.0f);
    EXPECT_FLOAT_EQ(chain.GetStickLength(1), 1.0f);
    // No segments, and indices outside the chain, change nothing.
    chain.BuildChain(2.0f, 0);
    chain.BuildChain(2.0f, -3);
    // Nor do more segments than a chain holds: 2^31 - 1 would overflow the point count.
    chain.BuildChain(2.0f, cParticleChainObject::MAX_SEGMENTS + 1);
    chain.BuildChain(2.0f, 2147483647);
    EXPECT_EQ(chain.GetNumParticles(), 5);
    chain.SetParticlePosition(5, COORD3(1.0f, 1.0f, 1.0f));
    chain.Pin(-1);
    // Starts at 7 so that the 0 read back proves that the getter wrote to it even for an index
    // outside the chain.
    COORD3 p(7.0f, 7.0f, 7.0f);
    chain.GetParticlePosition(p, 9);
    EXPECT_EQ(p.x, 0.0f);
    int32_t a = 0, b = 0;
    EXPECT_FALSE(chain.GetStick(4, a, b));
    EXPECT_EQ(a, -1);
}

class ParticleChainInWorld : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(CreateLibPhysics(PhysicsHeapSize(false)));
        ASSERT_TRUE(gLibPhysics->Setup(false));
        mGravity = gLibPhysics->GetGravity();
        ASSERT_LT(mGravity.y, 0.0f);
    }
    void TearDown() override { DestroyLibPhysics(); }
    COORD3 mGravity;
};

TEST_F(ParticleChainInWorld, AFreeParticleFallsWithGravityTimesTheStep) {
    cParticleChainObject chain;
    chain.AddParticle(COORD3(0.0f, 0.0f, 0.0f), false);
    chain.Step(0.1f);
    COORD3 p;
    chain.GetParticlePosition(p, 0);
    // The drop is the full gravity times the step squared, without the factor of one half: at a
    // gravity of -9.81 a step of 0.1 s gives -0.0981.
    EXPECT_NEAR(p.y, mGravity.y * 0.01f, 1e-6f);
    chain.Step(0.0f);  // no time: nothing moves, nothing is divided by it
    chain.Step(-1.0f);
    COORD3 q;
    chain.GetParticlePosition(q, 0);
    EXPECT_EQ(q.y, p.y);
    EXPECT_TRUE(std::isfinite(q.y));
}

TEST_F(ParticleChainInWorld, PinnedParticlesHoldAndTheChainKeepsItsLengths) {
    cParticleChainObject chain;
    chain.BuildChain(2.0f, 4);
    chain.Pin(0);
    // A pinned particle ignores its velocity, so its x must still be 0 after 30 steps.
    chain.SetParticleVelocity(0, COORD3(5.0f, 0.0f, 0.0f));
    int32_t passes = 0;
    // The lambda captures nothing, so the counter reaches it through the data pointer. It runs
    // once for each relaxation pass, 64 in a step by default.
    chain.mOnIteration = [](void* data, cParticleChainObject*) { ++*static_cast<int32_t*>(data); };
    chain.mOnIterationData = &passes;
    for (int32_t frame = 0; frame < 30; ++frame) chain.Step(1.0f / 30.0f);
    EXPECT_EQ(passes, 30 * 64);
    COORD3 top;
    chain.GetParticlePosition(top, 0);
    EXPECT_EQ(top.x, 0.0f);
    EXPECT_EQ(top.y, 1.5f);
    for (int32_t i = 1; i < 5; ++i) {
        COORD3 a, b;
        chain.GetParticlePosition(a, i - 1);
        chain.GetParticlePosition(b, i);
        EXPECT_NEAR((b - a).Length(), 0.5f, 0.01f) << i;
    }
}

TEST_F(ParticleChainInWorld, AStickWithOneMovableEndMovesItTwiceTheCorrection) {
    cParticleChainObject chain;
    // These two come first so that the chain starts at particle 2, while its only stick still has
    // index 0. Particle and stick indices must not be confused.
    chain.AddParticle(COORD3(0.0f, 0.0f, 0.0f), true);
    chain.AddParticle(COORD3(0.0f, 0.0f, 0.0f), true);
    chain.BuildChain(1.0f, 1);  // particles 2 and 3, at 0 and -1
    chain.Pin(2);
    // A single pass leaves the raw correction visible: the free end goes from -1 to about -2.2,
    // past the stick's length of 2, and further passes would pull it back.
    chain.mIterations = 1;
    chain.SetStickLength(0, 2.0f);  // stretched from 1 to 2: f = (4 / 5 - 0.5) x 2 = 0.6
    COORD3 start;
    chain.GetParticlePosition(start, 3);
    chain.Step(1e-4f);
    COORD3 moved;
    chain.GetParticlePosition(moved, 3);
    // Gravity moves it a hair first; then c = d f with d of length about 1, doubled.
    EXPECT_NEAR(moved.y, start.y - 1.2f, 1e-3f);
    // Two pinned particles on a stick are never relaxed.
    COORD3 pinned;
    chain.GetParticlePosition(pinned, 1);
    EXPECT_EQ(pinned.y, 0.0f);
}

TEST_F(ParticleChainInWorld, TheProjectionReplacesMovableParticlesAfterEachStick) {
    cParticleChainObject chain;
    chain.BuildChain(1.0f, 2);
    chain.Pin(0);
    // The bottom particle starts at -0.5, below the floor, and is lifted to it. Since the sticks
    // keep pushing it down, a final height of at least 0.2 means that the projection also ran
    // after the last correction.
    chain.mProjectParticle = [](COORD3* out, void*, const COORD3& position, const COORD3&) {
        *out = position;
        if (out->y < 0.2f) out->y = 0.2f;  // a floor at 0.2
        return out;
    };
    for (int32_t frame = 0; frame < 10; ++frame) chain.Step(1.0f / 30.0f);
    COORD3 bottom;
    chain.GetParticlePosition(bottom, 2);
    EXPECT_GE(bottom.y, 0.2f);
}

}  // namespace
