// The game's answer to a prop body's share of gravity: the props hand it over as the high half of a
// float's bits (1.0 is 0x3F80), and the physics body falls with the float it stands for.
#include <gtest/gtest.h>

#include "library/physicslib/common/physicsobject.h"
#include "platform/physics/physics.h"
#include "source/common/ai/environmentmanager/portableprop.h"
#include "source/common/ai/gameservices/gameobjectservices.h"

namespace {

TEST(GameObjectGravity, TheHalfFloatFactorReachesThePhysicsBody) {
    physics::cShape* shape = physics::CreateBoxShape({0.5f, 0.5f, 0.5f});
    physics::tBodyInfo info;
    info.shape = shape;
    info.motion = physics::eMotion::DYNAMIC;
    info.mass = 1.0f;
    physics::cBody* rigid = physics::CreateBody(info);
    ASSERT_NE(rigid, nullptr);
    cPhysicsObject body(1, 0, 0);
    body.mEntity = rigid;
    cGameGameObjectServices services;
    const struct {
        uint16_t mHalf;
        float mFactor;
    } cases[] = {{cPortableProp::GRAVITY_FACTOR_NONE, 0.0f},
                 {cPortableProp::GRAVITY_FACTOR_ONE, 1.0f},
                 {0x3F00, 0.5f},
                 {0x4000, 2.0f}};
    for (const auto& c : cases) {
        services.SetGravityFactor(body, c.mHalf);
        EXPECT_FLOAT_EQ(physics::GetGravityFactor(rigid), c.mFactor) << std::hex << c.mHalf;
    }
    // A body without its rigid body is left alone.
    cPhysicsObject bare(1, 0, 0);
    services.SetGravityFactor(bare, cPortableProp::GRAVITY_FACTOR_NONE);
    body.mEntity = nullptr;
    physics::DestroyBody(rigid);
    physics::DestroyShape(shape);
}

}  // namespace
