// The game's own answers to its seams, in a started game scene with nothing faked: zone collision
// becomes static bodies and leaves with its zone, a prop that falls onto the ground comes to rest
// there, and its contact travels through the AI manager's queue to the prop.
#include "source/common/ai/gameservices/gameservices.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "library/physicslib/common/physicslib.h"
#include "library/physicslib/common/physicsobject.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/propslifehandler.h"
#include "source/common/ai/environmentmanager/tests/propmodelbuilder.h"
#include "source/common/ai/gameservices/physicsqueryservices.h"
#include "source/common/ai/gameservices/zonebodies.h"
#include "source/common/ai/physics/worldcollisionfilter.h"
#include "source/common/ai/physics/worldphysics.h"
#include "source/common/core/tests/gametestworld.h"

namespace {

// The closed box between the corners as a zone collision mesh, wound outwards; flags 0x21 make it
// static world that meets dynamic props.
void BoxMesh(const char* name, const COORD3& low, const COORD3& high, tZoneCollisionMesh& mesh) {
    std::snprintf(mesh.mName, sizeof(mesh.mName), "%s", name);
    mesh.mFlags = 0x21;
    mesh.mVertexCount = 8;
    mesh.mTriangleCount = 12;
    ASSERT_TRUE(mesh.mVertices.Allocate(24));
    ASSERT_TRUE(mesh.mIndices.Allocate(36));
    for (int32_t corner = 0; corner < 8; ++corner) {
        mesh.mVertices[corner * 3 + 0] = (corner & 1) ? high.x : low.x;
        mesh.mVertices[corner * 3 + 1] = (corner & 2) ? high.y : low.y;
        mesh.mVertices[corner * 3 + 2] = (corner & 4) ? high.z : low.z;
    }
    const uint32_t indices[36] = {0, 2, 1, 1, 2, 3, 4, 5, 6, 5, 7, 6, 0, 1, 4, 1, 5, 4,
                                  2, 6, 3, 3, 6, 7, 0, 4, 2, 2, 4, 6, 1, 3, 5, 3, 7, 5};
    for (int32_t i = 0; i < 36; ++i) mesh.mIndices[i] = indices[i];
}

class GameServicesTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(CreateLibPhysics(0x1100000));
        mWorld = std::make_unique<gametest::cGameWorld>();
        ASSERT_NE(Physics(), nullptr);
        mFactory = Physics()->GetObjectFactory();
        mBaseline = mFactory->GetLiveCount();
    }
    void TearDown() override {
        mBodies.RemoveAll();
        mWorld.reset();
        DestroyLibPhysics();
        ResetPhysicsObjectIds();
    }
    cWorldPhysics* Physics() { return mWorld->Scene().GetWorldPhysics(); }
    cEnvironmentManager* Environment() { return mWorld->Scene().GetAIManager()->GetEnvironmentManager(); }
    // The zone's ground: a slab whose top is at height 0.
    void PlaceGround(int32_t zone) {
        tZoneCollisionMesh ground;
        BoxMesh("ground_col", COORD3(-20.0f, -1.0f, -20.0f), COORD3(20.0f, 0.0f, 20.0f), ground);
        tZoneStaticBody body;
        body.mZone = zone;
        body.mMeshes = &ground;
        body.mMeshCount = 1;
        ASSERT_EQ(mBodies.Place(mFactory, body), 1);
    }

    std::unique_ptr<gametest::cGameWorld> mWorld;
    cPhysicsObjectFactory* mFactory = nullptr;
    cZoneStaticBodies mBodies;
    int32_t mBaseline = 0;
};

TEST_F(GameServicesTest, ZoneMeshesBecomePlacedStaticBodiesAndLeaveWithTheirInstanceAndZone) {
    PlaceGround(0);
    tZoneCollisionMesh crate;
    BoxMesh("crate_col", COORD3(-0.5f, 0.0f, -0.5f), COORD3(0.5f, 1.0f, 0.5f), crate);
    tZoneStaticBody body;
    body.mZone = 0;
    body.mInstance = 3;
    body.mMeshes = &crate;
    body.mMeshCount = 1;
    body.mPosition[0] = 5.0f;
    ASSERT_EQ(mBodies.Place(mFactory, body), 1);
    body.mZone = 1;
    ASSERT_EQ(mBodies.Place(mFactory, body), 1);
    EXPECT_EQ(mFactory->GetLiveCount(), mBaseline + 3);
    EXPECT_EQ(mBodies.CountZone(0), 2);
    // The crate stands where its record puts it: a ray down onto x = 5 stops on its top, at 1.
    cRayCastHit hit;
    ASSERT_TRUE(WorldRayCast(nullptr, COORD3(5.0f, 10.0f, 0.0f), COORD3(5.0f, -10.0f, 0.0f), &hit));
    EXPECT_NEAR(hit.mFraction, 0.45f, 1e-3f);
    EXPECT_EQ(hit.mObject->mType, 1u);
    mBodies.Remove(0, 3);
    EXPECT_EQ(mFactory->GetLiveCount(), mBaseline + 2);
    mBodies.Remove(0, -1);
    mBodies.Remove(1, 3);
    EXPECT_EQ(mFactory->GetLiveCount(), mBaseline);
}

// A placement read from a zone file that is not finite places nothing; a rotation that is no rotation
// stands as none.
TEST_F(GameServicesTest, AZoneRecordsBrokenPlacementPlacesNothing) {
    tZoneCollisionMesh crate;
    BoxMesh("crate_col", COORD3(-0.5f, 0.0f, -0.5f), COORD3(0.5f, 1.0f, 0.5f), crate);
    tZoneStaticBody body;
    body.mMeshes = &crate;
    body.mMeshCount = 1;
    body.mPosition[1] = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(mBodies.Place(mFactory, body), 0);
    body.mPosition[1] = 0.0f;
    for (float& value : body.mRotation) value = 0.0f;
    EXPECT_EQ(mBodies.Place(mFactory, body), 1);
    EXPECT_EQ(mFactory->GetLiveCount(), mBaseline + 1);
}

// The warehouses' spawn probe sits 0.1 above the ground: clear ground lets a zombie stand, a crate on
// the spot does not.
TEST_F(GameServicesTest, TheSpawnProbeFindsWhatStandsOnTheSpot) {
    PlaceGround(0);
    EXPECT_FALSE(SpawnProbeOverlaps(COORD3(2.0f, 0.1f, 2.0f)));
    tZoneCollisionMesh crate;
    BoxMesh("crate_col", COORD3(-0.5f, 0.0f, -0.5f), COORD3(0.5f, 1.0f, 0.5f), crate);
    tZoneStaticBody body;
    body.mInstance = 1;
    body.mMeshes = &crate;
    body.mMeshCount = 1;
    body.mPosition[0] = 2.0f;
    body.mPosition[2] = 2.0f;
    ASSERT_EQ(mBodies.Place(mFactory, body), 1);
    EXPECT_TRUE(SpawnProbeOverlaps(COORD3(2.0f, 0.1f, 2.0f)));
    EXPECT_FALSE(SpawnProbeOverlaps(COORD3(6.0f, 0.1f, 2.0f)));
}

// The fixture's crate: a dynamic prop of a metre cube model at the position, with its body in the
// world; with an instance id it is also found by it.
class GameServicesCrateTest : public GameServicesTest {
protected:
    void SetUp() override {
        GameServicesTest::SetUp();
        mBuilder.DamageableMesh("COL_MAINShape", COORD3(-0.5f, 0.0f, -0.5f), COORD3(0.5f, 1.0f, 0.5f), 1, 0);
        // Built in place: the model points into its own storage.
        mModel.reset(new cModel(mBuilder.Build()));
        mInstance = std::make_unique<cTransModel>(mModel.get());
    }
    cDynamicProp* MakeCrate(const COORD3& position, int32_t instanceId) {
        tDynamicPropParams params;
        params.mName = "Crate";
        params.mPosition = position;
        cDynamicProp* prop = Environment()->CreateDynamicProp(params);
        if (prop == nullptr) return nullptr;
        if (instanceId != -1) Environment()->FinishDynamicProp(prop, instanceId, 4, 4, 0, -1, -1, true);
        prop->mTransform->mPosition = position;
        prop->mModelInstance = mInstance.get();
        mBody = prop->CreateDynamicPhysics(&mWorld->Scene(), "Crate", 0, false);
        return prop;
    }
    // One frame of the scene with its clock moved on.
    void Frame() {
        cScene& scene = mWorld->Scene();
        scene.SetClock(scene.GetClock() + SecondsToTicks(1.0f / 30.0f));
        scene.Update(1.0f / 30.0f);
    }

    testsupport::cPropModelBuilder mBuilder;
    std::unique_ptr<cModel> mModel;
    std::unique_ptr<cTransModel> mInstance;
    cPhysicsObject* mBody = nullptr;
};

TEST_F(GameServicesCrateTest, ADroppedPropComesToRestOnTheGroundAndItsContactReachesIt) {
    PlaceGround(0);
    cDynamicProp* prop = MakeCrate(COORD3(0.0f, 3.0f, 0.0f), -1);
    ASSERT_NE(prop, nullptr);
    ASSERT_NE(mBody, nullptr);
    ASSERT_NE(mBody->GetEntity(), nullptr) << "the model's mesh gives the prop a body in the world";
    // A homing throw ends at the first contact: the prop's own contact step clears it.
    prop->mHomingState = 1;
    for (int32_t frame = 0; frame < 90; ++frame) Frame();
    EXPECT_NEAR(mBody->GetPosition().y, 0.0f, 0.05f) << "the crate rests on the ground";
    EXPECT_EQ(prop->mHomingState, 0) << "the contact reached the prop";
    prop->ReleasePhysicsAndEffects(&mWorld->Scene(), true);
    prop->mModelInstance = nullptr;
    Environment()->DestroyPropByPointer(prop);
}

// Killed with a delay and a fade, a prop fades over the end of its delay, stops meeting other props
// as it turns see-through, and is removed on every machine when its time is up.
TEST_F(GameServicesCrateTest, AKilledPropFadesOverItsDelayAndIsRemovedAfterIt) {
    PlaceGround(0);
    const int32_t id = Environment()->AllocateSharedInstanceId();
    cDynamicProp* prop = MakeCrate(COORD3(0.0f, 0.0f, 0.0f), id);
    ASSERT_NE(prop, nullptr);
    ASSERT_NE(mBody, nullptr);
    ASSERT_NE(mBody->mMask, 1u);

    cScene& scene = mWorld->Scene();
    Frame();
    const float start = scene.GetElapsedSeconds();
    Environment()->RequestKillProp(prop, 1.0f, true, true);
    EXPECT_EQ(prop->mLifeState, cPropsLifeHandler::LIFE_DYING);
    float lowest = 1.0f;
    bool solidWhileVisible = true;
    while (Environment()->GetPropByInstanceId(id) != nullptr && scene.GetElapsedSeconds() - start < 2.0f) {
        Frame();
        if (Environment()->GetPropByInstanceId(id) == nullptr) break;
        lowest = std::min(lowest, prop->mFadeAlpha);
        if (scene.GetElapsedSeconds() - start < 0.2f && prop->mFadeAlpha < 1.0f) solidWhileVisible = false;
        if (prop->mFadeAlpha < cPropsLifeHandler::SOLID_ALPHA) {
            EXPECT_EQ(mBody->mMask, 1u);
        }
    }
    EXPECT_TRUE(solidWhileVisible) << "the first quarter second shows it whole";
    EXPECT_LT(lowest, 0.2f) << "it faded out";
    EXPECT_EQ(Environment()->GetPropByInstanceId(id), nullptr) << "removed once its delay was over";
    EXPECT_NEAR(scene.GetElapsedSeconds() - start, 1.0f, 0.1f);
}

}  // namespace
