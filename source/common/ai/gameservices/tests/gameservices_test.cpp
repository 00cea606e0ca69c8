// The game's own answers to its seams, in a started game scene with nothing faked: zone collision
// becomes static bodies and leaves with its zone, a prop that falls onto the ground comes to rest
// there, and its contact travels through the AI manager's queue to the prop; an actor's character
// proxy that walks into props and vehicles hears of them from the props and vehicles themselves.
#include "source/common/ai/gameservices/gameservices.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

#include "library/physicslib/common/physicslib.h"
#include "library/renderlib/common/boneslots.h"
#include "library/physicslib/common/physicsobject.h"
#include "library/physicslib/common/physicsproxyobject.h"
#include "library/systemlib/common/timer.h"
#include "source/common/ai/avmanager/avmanager.h"
#include "source/common/ai/broadcastmanager.h"
#include "source/common/ai/effectspawner/effectspawner.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/gameobjectfactory.h"
#include "source/common/ai/environmentmanager/propslifehandler.h"
#include "source/common/ai/environmentmanager/pushable.h"
#include "source/common/ai/environmentmanager/tests/propmodelbuilder.h"
#include "source/common/ai/environmentmanager/tests/testitems.h"
#include "source/common/ai/environmentmanager/triggervolumeprop.h"
#include "source/common/ai/environmentmanager/vehicle.h"
#include "source/common/ai/combogaragemanager/combogaragemanager.h"
#include "source/common/ai/environmentmanager/cannon.h"
#include "source/common/ai/environmentmanager/playerweapon.h"
#include "source/common/ai/environmentmanager/portableprop.h"
#include "source/common/ai/environmentmanager/prophitreactions.h"
#include "source/common/ai/environmentmanager/rollable.h"
#include "source/common/ai/gameservices/combogarageservices.h"
#include "source/common/ai/gameservices/handlerservices.h"
#include "source/common/ai/missiontimerdisplay/missiontimerdisplay.h"
#include "source/common/fe/screen/custom/ig/feighudmessages.h"
#include "source/common/render/decalmanager.h"
#include "source/common/ai/minigamemanager/minigamemanager.h"
#include "source/common/assets/assetfactoryobjects/item/survivorbehaviours/survivorworld.h"
#include "source/common/ai/gameservices/combostationservices.h"
#include "source/common/ai/gameservices/physicsqueryservices.h"
#include "source/common/ai/actorrules.h"
#include "source/common/ai/gameservices/zombiecontacts.h"
#include "source/common/ai/gameservices/combostationservices.h"
#include "source/common/ai/gameservices/worldobjectservices.h"
#include "source/common/ai/gameservices/worldobjectservices.h"
#include "source/common/ai/gameservices/zombiemeter.h"
#include "source/common/ai/interface/playerinterface.h"
#include "source/common/ai/gameservices/zombificationservices.h"
#include "source/common/ai/gameservices/zonebodies.h"
#include "source/common/ai/physics/actorproxies.h"
#include "source/common/ai/physics/worldcollisionfilter.h"
#include "source/common/ai/physics/worldphysics.h"
#include "source/common/ai/tests/lonezombie.h"
#include "source/common/ai/tests/zombiepools.h"
#include "source/common/assets/assetmanagers/zombieassetphysicsmanager.h"
#include "source/common/assets/assetmanagers/zombiemanager/zombiemanager.h"
#include "source/common/assets/assetfactoryobjects/item/vehicleitems.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/assets/level.h"
#include "source/common/assets/worldobjects.h"
#include "source/common/audio/audiomanager.h"
#include "source/common/camera/cameradirector.h"
#include "source/common/camera/cameramanager.h"
#include "source/common/camera/camerarecord.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/tests/gametestworld.h"
#include "source/common/render/renderview.h"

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
        for (cPhysicsProxyObject* proxy : mProxies) {
            gLibPhysics->ReleaseProxy(proxy);
            delete proxy;
        }
        for (cDynamicProp* prop : mProps) prop->SetExtension(nullptr);
        mExtensions.clear();
        for (cDynamicProp* prop : mProps) {
            prop->ReleasePhysicsAndEffects(&mWorld->Scene(), true);
            prop->mModelInstance = nullptr;
            Environment()->DestroyPropByPointer(prop);
        }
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
    // A metre crate standing with its bottom at the point, its body in the world.
    cDynamicProp* MakeCrate(const COORD3& at, const cBaseItem* item = nullptr) {
        tDynamicPropParams params;
        params.mName = "Crate";
        params.mItem = item;
        params.mPosition = at;
        cDynamicProp* prop = Environment()->CreateDynamicProp(params);
        if (prop == nullptr) return nullptr;
        mProps.push_back(prop);
        prop->mTransform->mPosition = at;
        prop->mModelInstance = &mCrateInstance;
        if (prop->CreateDynamicPhysics(&mWorld->Scene(), "Crate", 0, false) == nullptr) return nullptr;
        return prop;
    }
    // The prop's game object, kept until the prop goes.
    template <typename T>
    T& Extend(cDynamicProp& prop) {
        mExtensions.push_back(std::make_unique<T>(&prop));
        prop.SetExtension(mExtensions.back().get());
        return static_cast<T&>(*mExtensions.back());
    }
    // The actor's character proxy as the game actors make it, its centre at the point.
    cPhysicsProxyObject* MakeProxy(cGameActor& actor, const COORD3& at) {
        tActorProxyDescription description;
        description.mActor = &actor;
        description.mBasePosition = at;
        cActorProxyObject* proxy = CreateActorProxy(Physics(), description);
        if (proxy == nullptr) return nullptr;
        proxy->SetPosition(at);
        mProxies.push_back(proxy);
        return proxy;
    }
    // The scene's clock at the time; the scene's managers read it as its time from the next update.
    void SetSceneTime(float seconds) {
        mWorld->Scene().SetClock(SecondsToTicks(seconds));
        mWorld->Scene().SetElapsedSeconds(seconds);
    }
    // Frames of the proxy's walk at the velocity, each with the scene's, the clock going on.
    void Walk(cPhysicsProxyObject& proxy, const COORD3& velocity, int32_t frames) {
        for (int32_t frame = 0; frame < frames; ++frame) {
            SetSceneTime(mWorld->Scene().GetElapsedSeconds() + 1.0f / 30.0f);
            proxy.SetVelocity(velocity, 0.0f);
            proxy.Integrate(1.0f / 30.0f);
            mWorld->Scene().Update(1.0f / 30.0f);
        }
    }
    // The proxy's default shape reaches this far below its centre; it keeps a small gap above what
    // it stands on.
    static constexpr float PROXY_STANDING_HEIGHT = 0.9144f + 0.01f;

    std::unique_ptr<gametest::cGameWorld> mWorld;
    cPhysicsObjectFactory* mFactory = nullptr;
    cZoneStaticBodies mBodies;
    int32_t mBaseline = 0;
    // The model reads the builder's meshes, so the builder stays as long as the model.
    testsupport::cPropModelBuilder mCrateBuilder;
    cModel mCrateModel = [this] {
        mCrateBuilder.DamageableMesh("COL_MAINShape", COORD3(-0.5f, 0.0f, -0.5f), COORD3(0.5f, 1.0f, 0.5f), 1, 0);
        return mCrateBuilder.Build();
    }();
    cTransModel mCrateInstance{&mCrateModel};
    std::vector<cDynamicProp*> mProps;
    std::vector<std::unique_ptr<cDynamicPropExtension>> mExtensions;
    std::vector<cPhysicsProxyObject*> mProxies;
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
    // The body is named to the release hook (the level's takes its decals along) before it goes.
    std::vector<cPhysicsObject*> released;
    mBodies.SetReleaseHook(
        [](cPhysicsObject* object, void* context) {
            static_cast<std::vector<cPhysicsObject*>*>(context)->push_back(object);
        },
        &released);
    mBodies.Remove(0, 3);
    EXPECT_EQ(mFactory->GetLiveCount(), mBaseline + 2);
    ASSERT_EQ(released.size(), 1u);
    // Zone 1's crate stands in the same place and is still there: the one named is the one gone.
    cRayCastHit after;
    ASSERT_TRUE(WorldRayCast(nullptr, COORD3(5.0f, 10.0f, 0.0f), COORD3(5.0f, -10.0f, 0.0f), &after));
    EXPECT_NE(released[0], after.mObject);
    mBodies.SetReleaseHook(nullptr, nullptr);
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

TEST_F(GameServicesTest, ADroppedPropComesToRestOnTheGroundAndItsContactReachesIt) {
    PlaceGround(0);
    cDynamicProp* prop = MakeCrate(COORD3(0.0f, 3.0f, 0.0f));
    ASSERT_NE(prop, nullptr);
    cPhysicsObject* body = prop->GetPhysicsObject();
    ASSERT_NE(body->GetEntity(), nullptr) << "the model's mesh gives the prop a body in the world";
    // A homing throw ends at the first contact: the prop's own contact step clears it.
    prop->mHomingState = 1;
    for (int32_t frame = 0; frame < 90; ++frame) mWorld->Scene().Update(1.0f / 30.0f);
    EXPECT_NEAR(body->GetPosition().y, 0.0f, 0.05f) << "the crate rests on the ground";
    EXPECT_EQ(prop->mHomingState, 0) << "the contact reached the prop";
}

// The garage's camera asks go to the camera director: the turn sets the base heading and snaps, the
// reset takes the default mode with a snap, and each garage notification places the view behind the
// actor through the AI manager.
TEST_F(GameServicesTest, TheGaragesCameraAsksGoToTheDirector) {
    cScene& scene = mWorld->Scene();
    cGameActor* player = scene.GetPlayer(scene.GetLocalUserPlayer());
    ASSERT_NE(player, nullptr);
    cCameraDirector* director = scene.GetCameraDirector();
    ASSERT_NE(director, nullptr);
    cRenderView* main = cGame::Instance()->GetViewport(cGame::MAIN_VIEWPORT);
    ASSERT_NE(main, nullptr);
    cCameraManager& manager = *main->GetCameraManager();
    cGameComboGarageServices garage(&scene);
    garage.TurnCamera(*player, 1.25f);
    EXPECT_FLOAT_EQ(manager.GetBaseHeading(), 1.25f);
    EXPECT_TRUE(manager.IsSnapPending());
    director->SetMode(cCameraDirector::MODE_VEHICLE);
    garage.ResetCamera(*player);
    EXPECT_EQ(director->GetMode(), cCameraDirector::MODE_GAMEPLAY);
    player->SetPosition(COORD3(4.0f, 0.0f, 2.0f));
    player->SetHeading(0.5f);
    for (int32_t kind : {cComboGarageServices::NOTIFY_GARAGE_ENTERED, cComboGarageServices::NOTIFY_BUILD_STARTED,
                         cComboGarageServices::NOTIFY_BUILD_ENDED}) {
        director->SetMode(cCameraDirector::MODE_WATCH);
        main->GetCamera().mBoomTarget = cOrbit{};
        garage.Notify(kind, player);
        EXPECT_EQ(director->GetMode(), director->GetReturnMode()) << kind;
        EXPECT_FLOAT_EQ(main->GetCamera().mBoomTarget.mCentre.x, 4.0f) << kind;
        EXPECT_FLOAT_EQ(main->GetCamera().mBoomTarget.mHeading, 0.5f - 0.3926991f) << kind;
    }
}

// The scene's decals ask the game whether splats may reach the lens: only the minigame manager's mode 1
// lets them.
TEST_F(GameServicesTest, LensSplatsFollowTheMinigameManagersMode) {
    cScene& scene = mWorld->Scene();
    cDecalManager* decals = scene.GetDecalManager();
    ASSERT_NE(decals, nullptr);
    cMiniGameManager* minigames = scene.GetAIManager()->GetMiniGameManager();
    ASSERT_NE(minigames, nullptr);
    for (int32_t mode : {0, 1, cMiniGameManager::MODE_SINGLE_ITEM_KIND}) {
        minigames->SetMode(mode);
        EXPECT_EQ(decals->GetServices().CanLensSplat(), mode == 1) << mode;
    }
    minigames->SetMode(0);
}

// The actor proxy listener asks the game while any scene has its services, and the empty world after.
TEST_F(GameServicesTest, TheActorProxyServicesAreTheGamesWhileASceneHasItsServices) {
    // The empty world knows no actor's status; the game keeps it on the actor.
    cGameActor actor(nullptr);
    EXPECT_EQ(cGameServices::GetInstalledCount(), 1);
    EXPECT_EQ(GetActorProxyServices().GetStatus(&actor), &actor.GetStatusInfo().mProxyContact);
    mWorld.reset();
    EXPECT_EQ(cGameServices::GetInstalledCount(), 0);
    EXPECT_EQ(GetActorProxyServices().GetStatus(&actor), nullptr);
}

// Every question about what an actor holds reads its hold slots: the right hand first, the pelvis
// only where the whole hold counts; letting go empties the slot.
// A survivor watching its precious item reads the prop's own health: a dynamic prop's durability.
TEST_F(GameServicesTest, TheSurvivorsReadAPropsHealthFromItsDurability) {
    tDynamicPropParams params;
    params.mName = "Locket";
    cDynamicProp* prop = Environment()->CreateDynamicProp(params);
    ASSERT_NE(prop, nullptr);
    mProps.push_back(prop);
    prop->mDurability = 42.0f;
    EXPECT_FLOAT_EQ(cSurvivorWorld::Get().GetPropHealth(prop), 42.0f);
    prop->mDurability = 0.0f;
    EXPECT_FLOAT_EQ(cSurvivorWorld::Get().GetPropHealth(prop), 0.0f);
    EXPECT_FLOAT_EQ(cSurvivorWorld::Get().GetPropHealth(nullptr), 0.0f);
}

TEST_F(GameServicesTest, TheHeldObjectQuestionsAnswerFromTheActorsHoldSlots) {
    cScene& scene = mWorld->Scene();
    cGameActor* player = scene.GetPlayer(0);
    ASSERT_NE(player, nullptr);
    cHumanStatusInfo& status = player->GetStatusInfo();
    auto make = [&](const char* name) {
        tDynamicPropParams params;
        params.mName = name;
        cDynamicProp* prop = Environment()->CreateDynamicProp(params);
        mProps.push_back(prop);
        return prop;
    };
    cDynamicProp* bat = make("Bat");
    cDynamicProp* belt = make("Belt");
    cHandlerServices& handlers = scene.GetAIManager()->GetHandlerServices();
    cGameComboGarageServices garage(&scene);
    struct tAsk {
        const char* mName;
        std::function<const cProp*()> mHeld;
    } asks[] = {
        {"handler", [&] { return handlers.GetHeldObject(player); }},
        {"station", [&] { return GetComboStationServices().GetHeldObject(*player); }},
        {"garage", [&] { return garage.GetHeldObject(*player); }},
        {"reaction", [&] { return GetPropReactionServices().GetHeldObject(*player); }},
        {"cannon", [&] { return GetCannonServices().GetHeldProp(*player); }},
        {"rollable", [&] { return GetRollableServices().GetHeldProp(*player); }},
        {"vehicle", [&] { return GetVehicleServices().GetHeldProp(*player); }},
        {"volume", [&] { return GetTriggerVolumeServices().GetHeldProp(player); }},
        {"survivor", [&] { return cSurvivorWorld::Get().GetHeldProp(player); }},
    };
    for (const tAsk& ask : asks) EXPECT_EQ(ask.mHeld(), nullptr) << ask.mName;
    status.SetHeldObjectByBone(belt, BONE_PROP_PELVIS);
    EXPECT_EQ(handlers.GetHeldObject(player), belt);
    EXPECT_EQ(GetCannonServices().GetHeldProp(*player), nullptr) << "the pelvis holds no prop";
    EXPECT_TRUE(cSurvivorWorld::Get().HoldsAnything(player));
    status.SetHeldObjectByBone(bat, BONE_RIGHT_HAND_PROP);
    for (const tAsk& ask : asks) EXPECT_EQ(ask.mHeld(), bat) << ask.mName;
    EXPECT_TRUE(handlers.IsInHandSlot(player, bat));
    EXPECT_FALSE(handlers.IsInHandSlot(player, belt));

    // A swap puts the replacement in the held prop's place; letting go empties it.
    GetGameObjectServices().SwapHeldProp(*player, *bat, belt);
    EXPECT_EQ(status.mHoldSlots[cActorStatusInfo::HOLD_RIGHT_HAND].Get(), belt);
    handlers.DetachHeldObject(player);
    EXPECT_EQ(status.mHoldSlots[cActorStatusInfo::HOLD_RIGHT_HAND].Get(), nullptr);
    status.SetHeldObjectByBone(bat, BONE_LEFT_HAND_PROP);
    GetPlayerWeaponServices().ReleaseHeldObject(*player, *bat);
    garage.ReleaseHeldObject(*player);
    EXPECT_EQ(handlers.GetHeldObject(player), nullptr);
    status.SetHeldObjectByBone(bat, BONE_HEAD);
    GetPropReactionServices().DropHeldObject(*player, *bat);
    EXPECT_EQ(status.GetHeldObject(), nullptr);
}

// The combo stations and world objects ask the game for a prop's own model animation while a scene
// has its services: a crate whose model plays none has no times and no length.
TEST_F(GameServicesTest, ThePropAnimationServicesAreTheGamesWhileASceneHasItsServices) {
    cDynamicProp* crate = MakeCrate(COORD3(0.0f, 0.0f, 0.0f));
    ASSERT_NE(crate, nullptr);
    EXPECT_NE(dynamic_cast<cGameComboStationServices*>(&GetComboStationServices()), nullptr);
    EXPECT_NE(dynamic_cast<cGameWorldObjectServices*>(&GetWorldObjectServices()), nullptr);
    float time = -1.0f, length = -1.0f;
    EXPECT_FALSE(GetComboStationServices().GetAnimationTimes(*crate, &time, &length));
    EXPECT_EQ(GetWorldObjectServices().GetAnimationLength(*crate), 0.0f);
}

// A survivor walking into a pushable crate pushes it along its heading, and the crate and the actor
// say what they are; standing on a crate it carries stamps the crate's own contact times.
TEST_F(GameServicesTest, AnActorsProxyPushesTheRealPropsItWalksIntoAndTimesTheirContacts) {
    PlaceGround(0);
    cDynamicProp* crate = MakeCrate(COORD3(0.0f, 0.0f, 1.5f));
    ASSERT_NE(crate, nullptr);
    // The crate's own body: a pushable answers with the body it pushes, which it makes only when it
    // makes the prop's physics itself.
    cPhysicsObject* body = crate->GetPhysicsObject();
    ASSERT_NE(body, nullptr);
    Extend<cPushable>(*crate);
    cGameActor actor(&mWorld->Scene());
    actor.mRole = ROLE_NPC;
    actor.mControlState = 2;  // a survivor that pushes what it meets
    actor.SetHeading(0.0f);   // along +z
    cPhysicsProxyObject* proxy = MakeProxy(actor, COORD3(0.0f, PROXY_STANDING_HEIGHT, 0.0f));
    ASSERT_NE(proxy, nullptr);

    cActorProxyServices& services = GetActorProxyServices();
    tProxyPropState* state = services.GetProp(body);
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(state->mProp, crate);
    EXPECT_TRUE(state->mHasPushable);
    EXPECT_FALSE(state->mIsVehicle);
    EXPECT_EQ(state->mTimes, &crate->mProxyContactTimes);
    EXPECT_EQ(state->mSubObject1, crate->GetPhysicsObjectAt(1));

    Walk(*proxy, COORD3(0.0f, 0.0f, 1.5f), 30);
    EXPECT_GT(body->GetPosition().z, 1.5f + 0.01f) << "the crate was pushed along";
    const float now = mWorld->Scene().GetElapsedSeconds();
    EXPECT_GT(now, 0.9f);
    EXPECT_NEAR(actor.GetStatusInfo().mProxyContact.mLastPropContactTime, now, 0.2f);
    EXPECT_EQ(crate->mProxyContactTimes.mLastContact, -1000.0f) << "walking into it is no standing on it";

    // Carrying, the actor stands on a second crate: the crate keeps when the contact run began.
    cDynamicProp* carried = MakeCrate(COORD3(5.0f, 0.0f, 0.0f));
    ASSERT_NE(carried, nullptr);
    actor.GetStatusInfo().mCarrying = true;
    EXPECT_TRUE(services.IsInStateSet(&actor, eProxyStateSet::CARRYING));
    proxy->SetPosition(COORD3(5.0f, 1.0f + PROXY_STANDING_HEIGHT, 0.0f));
    const float before = mWorld->Scene().GetElapsedSeconds();
    Walk(*proxy, COORD3(0.0f, -0.3f, 0.0f), 5);
    const tProxyContactTimes& times = carried->mProxyContactTimes;
    EXPECT_GT(times.mLastContact, before);
    EXPECT_LE(times.mLastContact, mWorld->Scene().GetElapsedSeconds());
    EXPECT_GT(times.mContactRunStart, before) << "the run began on this walk";
    EXPECT_LT(times.mContactRunStart, times.mLastContact) << "and went on over its frames";
}

// A zombie's body walking into an actor: the actor's proxy holds the body in its manifold, the game
// hands that contact to the AI manager's zombie contact rule before the physics step, and the body
// loses its speed towards the actor and keeps the rest. A body walking away keeps all of it.
TEST_F(GameServicesTest, AZombieBodyWalkingIntoAnActorsProxyLosesItsSpeedTowardsHim) {
    PlaceGround(0);
    cScene& scene = mWorld->Scene();
    cGameActor actor(&scene);
    cPhysicsProxyObject* proxy = MakeProxy(actor, COORD3(0.0f, PROXY_STANDING_HEIGHT, 0.0f));
    ASSERT_NE(proxy, nullptr);
    testsupport::cLoneZombie zombie(&scene);
    tZombieUpdateInfo info;
    zombie.mUpdateInfo = &info;
    // Just off the actor along +z: the radii and a little gap apart, feet on the ground.
    const float apart = ACTOR_PROXY_RADIUS + ZOMBIE_PROXY_RADIUS + 0.05f;
    // Given back with the actors' proxies.
    cZombieProxyObject* body = new cZombieProxyObject();
    mProxies.push_back(body);
    CreateZombieProxy(Physics(), &zombie, body, COORD3(0.0f, 0.02f, apart));
    ASSERT_NE(body->GetRigidBody(), nullptr);
    gLibPhysics->AddEntity(body->GetRigidBody());
    tZombiePhysicsEntry entry;
    entry.mProxy = body;
    zombie.mPhysicsProxy = &entry;
    ASSERT_TRUE(scene.GetZombieManager()->AddUpdatingZombie(&zombie));
    proxy->Integrate(1.0f / 30.0f);

    tZombieContact contacts[4];
    ASSERT_EQ(GatherZombieBodyContacts(&zombie, contacts, 4), 1);
    EXPECT_NEAR(contacts[0].mOtherPosition.z, 0.0f, 1e-3f) << "where the actor stands";
    ASSERT_GT(contacts[0].mPointCount, 0);

    struct tCase {
        const char* mName;
        float mSettleTime;
        COORD3 mVelocity;
        COORD3 mAfter;
    } cases[] = {
        {"towards him", 0.0f, COORD3(0.5f, 0.0f, -1.0f), COORD3(0.5f, 0.0f, 0.0f)},
        {"away", 0.0f, COORD3(0.5f, 0.0f, 1.0f), COORD3(0.5f, 0.0f, 1.0f)},
        {"still settling", 2.0f, COORD3(0.5f, 0.0f, -1.0f), COORD3(0.5f, 0.0f, -1.0f)},
    };
    for (const tCase& c : cases) {
        info.mSettleTime = c.mSettleTime;
        body->SetVelocity(c.mVelocity, 0.0f);
        scene.GetAIManager()->PrePhysicsUpdate(1.0f / 30.0f);
        const COORD3 after = body->GetLinearVelocity();
        EXPECT_NEAR(after.x, c.mAfter.x, 0.05f) << c.mName;
        EXPECT_NEAR(after.z, c.mAfter.z, 0.05f) << c.mName;
    }
    scene.GetZombieManager()->ClearUpdatingZombies();
    entry.mProxy = nullptr;
    zombie.mPhysicsProxy = nullptr;
    zombie.mUpdateInfo = nullptr;
    // The body outlives the test's zombie in the fixture's world: its contacts must not lead back to it.
    body->mProxyOwner = nullptr;
}

// A driven vehicle answers for itself: its prop, place, heading, seats and health.
TEST_F(GameServicesTest, AVehiclesStateComesFromTheVehicle) {
    PlaceGround(0);
    std::unique_ptr<cVehicleItem> car = testsupport::MakeItem<cVehicleItem>("Car");
    cDynamicProp* prop = MakeCrate(COORD3(3.0f, 0.0f, -2.0f), car.get());
    ASSERT_NE(prop, nullptr);
    cVehicle& vehicle = Extend<cVehicle>(*prop);
    prop->mDurability = 40.0f;
    cPlayerActor driver(&mWorld->Scene(), 0, 0);
    vehicle.PlaceActorInSeat(&driver, 0);
    cActorProxyServices& services = GetActorProxyServices();
    tProxyVehicleState* state = services.GetVehicle(prop->GetPhysicsObject());
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(state->mVehicle, &vehicle);
    EXPECT_EQ(state->mProp, prop);
    EXPECT_EQ(state->mPosition, prop->mTransform->mPosition);
    EXPECT_EQ(state->mHeading, vehicle.GetHeading());
    EXPECT_EQ(state->mOccupants[0], &driver);
    EXPECT_EQ(state->mSeatRoles[0], SEAT_ROLE_DRIVER);
    EXPECT_EQ(state->mOccupants[1], nullptr);
    EXPECT_FALSE(state->mBike);
    EXPECT_EQ(state->mOwnPropHealth, 40.0f);
    tProxyPropState* asProp = services.GetProp(prop->GetPhysicsObject());
    ASSERT_NE(asProp, nullptr);
    EXPECT_TRUE(asProp->mIsVehicle);
    EXPECT_EQ(asProp->mVehicleOwnHealth, 40.0f);
    vehicle.RemovePassenger(&driver, true);
    // A prop with no vehicle is none, and neither is an object no prop owns.
    cDynamicProp* crate = MakeCrate(COORD3(-3.0f, 0.0f, -2.0f));
    ASSERT_NE(crate, nullptr);
    EXPECT_EQ(services.GetVehicle(crate->GetPhysicsObject()), nullptr);
    EXPECT_EQ(services.GetVehicle(nullptr), nullptr);
    EXPECT_EQ(services.GetProp(nullptr), nullptr);
}

// The prop operations the listener asks for are the props' own: a prop at rest wakes, a prop that is
// no portable prop takes no command, and timed damage strikes at most once in two seconds.
TEST_F(GameServicesTest, TheListenersPropOperationsAreThePropsOwn) {
    PlaceGround(0);
    cDynamicProp* crate = MakeCrate(COORD3(0.0f, 0.0f, 0.0f));
    ASSERT_NE(crate, nullptr);
    cActorProxyServices& services = GetActorProxyServices();
    crate->mTransform->mFlag2 |= cDynamicProp::FLAG2_WAKES_ON_MOMENTUM;
    services.WakeFromRest(crate);
    EXPECT_EQ(crate->mTransform->mFlag2 & cDynamicProp::FLAG2_WAKES_ON_MOMENTUM, 0u);
    crate->mTransform->mFlag2 |= tPropFlags::FLAG2_READY | 0x10u;
    EXPECT_FALSE(services.SendPortableCommand(crate, 1, 0, -1));

    SetSceneTime(10.0f);
    services.DamagePropTimed(crate);
    EXPECT_EQ(crate->mLastTimedDamageTime, 10.0f);
    SetSceneTime(11.9f);
    services.DamagePropTimed(crate);
    EXPECT_EQ(crate->mLastTimedDamageTime, 10.0f) << "within two seconds the prop is spared";
    SetSceneTime(12.0f);
    services.DamagePropTimed(crate);
    EXPECT_EQ(crate->mLastTimedDamageTime, 12.0f);
}

// Killed with a delay and a fade, a prop fades over the end of its delay, stops meeting other props
// as it turns see-through, and is removed on every machine when its time is up.
TEST_F(GameServicesTest, AKilledPropFadesOverItsDelayAndIsRemovedAfterIt) {
    PlaceGround(0);
    cDynamicProp* prop = MakeCrate(COORD3(0.0f, 0.0f, 0.0f));
    ASSERT_NE(prop, nullptr);
    const int32_t id = Environment()->AllocateSharedInstanceId();
    Environment()->FinishDynamicProp(prop, id, 4, 4, 0, -1, -1, true);
    cPhysicsObject* body = prop->GetPhysicsObject();
    ASSERT_NE(body, nullptr);
    ASSERT_NE(body->mMask, 1u);

    const float start = 10.0f;
    SetSceneTime(start);
    Environment()->RequestKillProp(prop, 1.0f, true, true);
    EXPECT_EQ(prop->mLifeState, cPropsLifeHandler::LIFE_DYING);
    float lowest = 1.0f;
    bool solidWhileVisible = true;
    float now = start;
    while (Environment()->GetPropByInstanceId(id) != nullptr && now - start < 2.0f) {
        now += 1.0f / 30.0f;
        SetSceneTime(now);
        mWorld->Scene().Update(1.0f / 30.0f);
        if (Environment()->GetPropByInstanceId(id) == nullptr) break;
        lowest = std::min(lowest, prop->mFadeAlpha);
        if (now - start < 0.2f && prop->mFadeAlpha < 1.0f) solidWhileVisible = false;
        if (prop->mFadeAlpha < cPropsLifeHandler::SOLID_ALPHA) {
            EXPECT_EQ(body->mMask, 1u);
        }
    }
    const bool removed = Environment()->GetPropByInstanceId(id) == nullptr;
    // A removed prop is the environment's no more: the fixture leaves it be.
    if (removed) mProps.erase(std::find(mProps.begin(), mProps.end(), prop));
    EXPECT_TRUE(solidWhileVisible) << "the first quarter second shows it whole";
    EXPECT_LT(lowest, 0.2f) << "it faded out";
    EXPECT_TRUE(removed) << "removed once its delay was over";
    EXPECT_NEAR(now - start, 1.0f, 0.1f);
}

// The props still stand when the level's streaming shuts down: the restart shuts it down first.
int32_t gPropsAtStreamingShutdown = -1;

int32_t CountProps(const cEnvironmentManager& environment) {
    int32_t count = 0;
    for (int32_t slot = 0; slot < cEnvironmentManager::NUM_PROP_SLOTS; ++slot)
        if (environment.GetPropInSlot(slot) != nullptr) ++count;
    return count;
}

TEST_F(GameServicesTest, ALevelRestartShutsTheLevelsStreamingDownBeforeItEmptiesThePropSlots) {
    gPropsAtStreamingShutdown = -1;
    cLevel* level = mWorld->Scene().GetAIManager()->GetLevel();
    ASSERT_NE(level, nullptr);
    tLevelServices services = level->GetServices();
    services.mContext = Environment();
    services.mResetAssetMember = [](void* context) {
        gPropsAtStreamingShutdown = CountProps(*static_cast<cEnvironmentManager*>(context));
    };
    level->SetServices(services);
    tDynamicPropParams params;
    params.mName = "Crate";
    ASSERT_NE(Environment()->CreateDynamicProp(params), nullptr);

    mWorld->Scene().GetAIManager()->OnLevelTransitionFinishing();
    EXPECT_EQ(gPropsAtStreamingShutdown, 1);
    EXPECT_EQ(CountProps(*Environment()), 0);
}

// A dying prop's timed effects stop with it; those of the props around it run on.
TEST_F(GameServicesTest, TheTimedEffectsThatFollowADyingPropStop) {
    cDynamicProp* dying = MakeCrate(COORD3(0.0f, 0.0f, 0.0f));
    cDynamicProp* standing = MakeCrate(COORD3(3.0f, 0.0f, 0.0f));
    ASSERT_NE(dying, nullptr);
    ASSERT_NE(standing, nullptr);
    cEffectSpawner* spawner = mWorld->Scene().GetAIManager()->GetEffectSpawner();
    ASSERT_NE(spawner, nullptr);
    const COORD3 none(0.0f, 0.0f, 0.0f);
    int32_t slots[2];
    cDynamicProp* props[2] = {dying, standing};
    for (int32_t i = 0; i < 2; ++i) {
        slots[i] = spawner->SpawnTimed(1, EffectOwnerKeyOf(props[i]), nullptr, nullptr, props[i], 0, none, true, 0, 0,
                                       nullptr, -1);
        ASSERT_GE(slots[i], 0);
        ASSERT_TRUE(spawner->GetSlot(slots[i]).mActive);
    }
    SetSceneTime(5.0f);
    Environment()->RequestKillProp(dying, 1.0f, true, false);
    Environment()->UpdatePropLives();
    EXPECT_FALSE(spawner->GetSlot(slots[0]).mActive);
    EXPECT_EQ(spawner->GetSlot(slots[1]).mProp, standing);
}

// A trigger volume an event makes at run time joins the level's volumes, shaped as the event says.
TEST_F(GameServicesTest, ATriggerVolumeCreationEventRegistersAVolumeShapedAsItSays) {
    // The volumes are the game object factory's, as the level's are.
    cGameObjectFactory::CreateInstance();
    cTriggerVolumeCreationBroadcastEvent circle;
    // Interact button and cooperative; no render-sphere bit, so the sphere is not drawn.
    circle.Set("MenuVolume", 7, COORD3(1.0f, 2.0f, 3.0f), 2.0f, 5.0f, 0x1 | 0x8);
    circle.mRoutingMode = BROADCAST_LOCAL_ONLY;
    mWorld->Broadcasts().Broadcast(circle, __FILE__, __LINE__);
    cTriggerVolumeCreationBroadcastEvent box;
    const COORD3 corners[4] = {COORD3(0.0f, 0.0f, 0.0f), COORD3(2.0f, 0.0f, 0.0f), COORD3(2.0f, 0.0f, 2.0f),
                               COORD3(0.0f, 0.0f, 2.0f)};
    box.Set("BoxVolume", 1, COORD3(1.0f, 0.0f, 1.0f), 1.0f, 0.0f, 0x4 | 0x40);
    box.SetBox(3.0f, corners);
    box.mRoutingMode = BROADCAST_LOCAL_ONLY;
    mWorld->Broadcasts().Broadcast(box, __FILE__, __LINE__);

    cTriggerVolumeProp* made = Environment()->FindTriggerVolume("MenuVolume");
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(made->IsActive());
    EXPECT_EQ(made->mPosition, COORD3(1.0f, 2.0f, 3.0f));
    const cTriggerVolume* shape = made->GetTriggerDefinition();
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(shape->GetDisplayName(), 7);
    EXPECT_FLOAT_EQ(shape->mRadius, 5.0f) << "the larger of the two radii";
    EXPECT_FLOAT_EQ(shape->mInteractionRadius, 5.0f);
    EXPECT_TRUE(shape->mInteractButton);
    EXPECT_FALSE(shape->mLookAt);
    EXPECT_TRUE(shape->mDontRenderSphere);
    EXPECT_TRUE(shape->mCooperative);
    EXPECT_TRUE(made->ContainsPoint(COORD3(5.0f, 2.0f, 3.0f)));

    cTriggerVolumeProp* boxed = Environment()->FindTriggerVolume("BoxVolume");
    ASSERT_NE(boxed, nullptr);
    ASSERT_NE(boxed->GetTriggerDefinition(), shape) << "each volume has its own shape";
    EXPECT_FALSE(boxed->GetTriggerDefinition()->mDontRenderSphere);
    EXPECT_TRUE(boxed->ContainsPoint(COORD3(1.5f, 1.0f, 0.5f)));
    EXPECT_FALSE(boxed->ContainsPoint(COORD3(1.5f, 4.0f, 0.5f))) << "above its height";
    Environment()->ClearWorldObjects();
    cGameObjectFactory::DestroyInstance();
}

// What the HUD hears of the grapple escape.
class cGrappleHud : public cAVListener {
public:
    void OnAVEvent(const tAVEvent* event) override {
        if (event->mId == tAVGrappleHudEvent::ID) mShown.push_back(static_cast<const tAVGrappleHudEvent*>(event)->mHud);
    }
    std::vector<tGrappleHudEvent> mShown;
};

TEST_F(GameServicesTest, TheScenesZombieMeterFollowsTheLocalPlayersGrappleAndShowsItsPromptOnTheHud) {
    cScene& scene = mWorld->Scene();
    auto* meter = dynamic_cast<cGamePlayerZombieMeter*>(scene.GetZombieMeter());
    ASSERT_NE(meter, nullptr);
    cAVManager* av = scene.GetAIManager()->GetAVManager();
    cGrappleHud hud;
    av->AddListener(&hud);
    cAudioManager::Instance().ClearNamedPosts();
    cPlayerActor* player = scene.GetPlayer(scene.GetLocalUserPlayer());
    ASSERT_NE(player, nullptr);
    testsupport::cLoneZombie zombie(&scene);
    const int32_t updates = meter->GetUpdateCount();
    scene.Update(1.0f / 30.0f);
    EXPECT_EQ(meter->GetUpdateCount(), updates + 1) << "the scene runs the meter in its update";
    EXPECT_FALSE(meter->IsActive());

    // The grapple the zombie's event gave the player starts the meter.
    player->GetStatusInfo().mGrappled = true;
    player->GetStatusInfo().mGrappledZombie = &zombie;
    meter->Update(1.0f / 30.0f);
    EXPECT_TRUE(meter->IsActive());
    meter->StartButtonPrompt();
    ASSERT_EQ(hud.mShown.size(), 1u);
    EXPECT_EQ(hud.mShown[0].mState, 0);
    EXPECT_EQ(hud.mShown[0].mIcon, cPlayerZombieMeter::PROMPT_BUTTON_IDS[meter->GetButtonMode()]);
    meter->Update(0.25f);
    ASSERT_EQ(hud.mShown.size(), 2u);
    EXPECT_EQ(hud.mShown[1].mState, 1);
    EXPECT_FLOAT_EQ(hud.mShown[1].mFraction, 0.75f);
    // No button comes before the prompt's time is gone: the escape fails, heard and shown.
    meter->Update(0.75f);
    meter->Update(0.1f);
    EXPECT_EQ(hud.mShown.back().mState, 3);
    EXPECT_TRUE(meter->IsFailed());
    const cAudioManager& audio = cAudioManager::Instance();
    ASSERT_NE(audio.GetNamedPost(0), nullptr);
    EXPECT_STREQ(audio.GetNamedPost(0)->mName, "HudWrongButtonGrapple");

    // A zombie given back to the pool holds nobody: the meter stops.
    zombie.TakeOutOfPlay();
    meter->Update(1.0f / 30.0f);
    EXPECT_TRUE(meter->IsCancelled());
    EXPECT_FALSE(meter->IsActive());
    player->GetStatusInfo().mGrappled = false;
    player->GetStatusInfo().mGrappledZombie = nullptr;
    av->RemoveListener(&hud);
}

// While a message HUD exists the HUD message queue hears the hub through it alone, so each event makes
// one message; once the last HUD goes the queue hears the hub itself again.
TEST_F(GameServicesTest, TheMessageHudTakesTheQueuesPlaceAtTheHubWhileItExists) {
    cAIManager* ai = mWorld->Scene().GetAIManager();
    cMissionTimerDisplay* queue = ai->GetMissionTimerDisplay();
    ASSERT_NE(queue, nullptr);
    queue->GetMessages().Clear();
    const auto scoop = [ai] {
        const tAVEventData event(22);
        ai->GetAVManager()->DispatchEvent(event);
    };
    scoop();
    EXPECT_EQ(queue->GetMessages().Used(), 1) << "the queue hears the hub";
    {
        cFEIGHudMessages hud;
        hud.Init();
        EXPECT_TRUE(queue->IsHeardThroughHud());
        scoop();
        EXPECT_EQ(queue->GetMessages().Used(), 2) << "one message, through the HUD";
    }
    EXPECT_FALSE(queue->IsHeardThroughHud());
    scoop();
    EXPECT_EQ(queue->GetMessages().Used(), 3);
    queue->GetMessages().Clear();
}

// The escape reads the grappled player's move stick from the scene's player interface: throws from side
// to side count, a held stick does not, and the shakes needed win the escape.
TEST_F(GameServicesTest, TheScenesZombieMeterCountsTheThrowsOfTheLocalPlayersStick) {
    cScene& scene = mWorld->Scene();
    auto* meter = dynamic_cast<cGamePlayerZombieMeter*>(scene.GetZombieMeter());
    cPlayerInterface* input = scene.GetPlayerInterface();
    cPlayerActor* player = scene.GetPlayer(scene.GetLocalUserPlayer());
    ASSERT_NE(meter, nullptr);
    ASSERT_NE(input, nullptr);
    ASSERT_NE(player, nullptr);
    const int32_t pad = player->mControllerIndex;
    player->mControllerIndex = 0;
    testsupport::cLoneZombie zombie(&scene);
    player->GetStatusInfo().mGrappled = true;
    player->GetStatusInfo().mGrappledZombie = &zombie;
    meter->Update(1.0f / 30.0f);
    ASSERT_TRUE(meter->IsActive());
    for (int32_t frame = 0; frame < 5; ++frame) {
        input->SetScriptedMoveStick(0, -1.0f, 0.0f, 1.0f);
        meter->Update(1.0f / 30.0f);
    }
    EXPECT_EQ(meter->GetCount(), 1) << "one throw against the start direction, then held";
    for (int32_t frame = 0; frame < 20 && meter->IsActive(); ++frame) {
        input->SetScriptedMoveStick(0, frame % 2 ? -1.0f : 1.0f, 0.0f, 1.0f);
        meter->Update(1.0f / 30.0f);
    }
    EXPECT_FALSE(meter->IsActive());
    EXPECT_TRUE(meter->IsFinished()) << "won with " << meter->GetCount() << " shakes";
    EXPECT_EQ(meter->GetCount(), cPlayerZombieMeter::SHAKES_NEEDED);
    input->SetScriptedMoveStick(0, 0.0f, 0.0f, 0.0f);
    player->GetStatusInfo().mGrappled = false;
    player->GetStatusInfo().mGrappledZombie = nullptr;
    player->mControllerIndex = pad;
}

// Clearing a safe zone asks the scene's zombie manager to destroy the zombies inside its radius only.
TEST(GameZombificationServices, ClearingASafeZoneDestroysTheZombiesInsideIt) {
    auto world = std::make_unique<gametest::cGameWorld>();
    cScene& scene = world->Scene();
    auto* services =
        dynamic_cast<cGameZombificationServices*>(scene.GetAIManager()->GetAVManager()->GetZombificationServices());
    ASSERT_NE(services, nullptr);
    cZombieManager& zombies = *scene.GetZombieManager();
    ASSERT_TRUE(testsupport::PrepareZombiePools(zombies, 0));
    tZombieCreateRequest request;
    request.mPool = cZombieManager::SHARED_POOL;
    request.mPosition = COORD3(1.0f, 0.0f, 1.0f);
    cZombieInfo* inside = zombies.CreateZombie(request);
    request.mPosition = COORD3(20.0f, 0.0f, 0.0f);
    cZombieInfo* outside = zombies.CreateZombie(request);
    ASSERT_NE(inside, nullptr);
    ASSERT_NE(outside, nullptr);
    const int32_t before = zombies.GetDestroyRequestCount();
    services->ClearZombies(COORD3(0.0f, 0.0f, 0.0f), 6.0f);
    ASSERT_EQ(zombies.GetDestroyRequestCount(), before + 1);
    EXPECT_EQ(zombies.GetDestroyRequest(before)->mIndex, inside->mZombieIndex);
}

TEST(GameZombificationServices, SafeZonesAreTheSafeZoneVolumesAndOnlyLiveZombiesNearTheSurvivorCount) {
    // The volumes' objects come from the factory and their definitions stay theirs: both outlive the scene.
    cGameObjectFactory::CreateInstance();
    cTriggerVolume volumes[2];
    auto world = std::make_unique<gametest::cGameWorld>();
    cScene& scene = world->Scene();
    cAVManager* av = scene.GetAIManager()->GetAVManager();
    auto* services = dynamic_cast<cGameZombificationServices*>(av->GetZombificationServices());
    ASSERT_NE(services, nullptr);
    cEnvironmentManager* environment = scene.GetAIManager()->GetEnvironmentManager();
    volumes[0].mActionType = cTriggerVolumeProp::ACTION_LEVEL_CHANGE;
    volumes[1].mActionType = cGameZombificationServices::SAFE_ZONE_ACTION_TYPE;
    volumes[1].mRadius = 6.0f;
    ASSERT_GE(environment->RegisterTriggerVolume(&volumes[0], COORD3(1.0f, 0.0f, 0.0f), nullptr), 0);
    ASSERT_GE(environment->RegisterTriggerVolume(&volumes[1], COORD3(5.0f, 0.0f, 5.0f), nullptr), 0);
    zombification::tSafeZone zones[zombification::MAX_SAFE_ZONES];
    ASSERT_EQ(services->GetSafeZones(zones, zombification::MAX_SAFE_ZONES), 1);
    EXPECT_FLOAT_EQ(zones[0].mLocation.z, 5.0f);
    EXPECT_FLOAT_EQ(zones[0].mRadius, 6.0f);
    EXPECT_EQ(services->GetSafeZones(zones, 0), 0);

    // Within 10 m and alive: the dead one and the one 12 m away do not count.
    testsupport::cLoneZombie near(&scene, 1), far(&scene, 2), dead(&scene, 3);
    near.StorePosition(COORD3(3.0f, 0.0f, 4.0f));
    far.StorePosition(COORD3(12.0f, 0.0f, 0.0f));
    dead.StorePosition(COORD3(1.0f, 0.0f, 0.0f));
    dead.SetHealth(0.0f);
    cZombieManager* zombies = scene.GetZombieManager();
    for (cZombieInfo* zombie :
         {static_cast<cZombieInfo*>(&near), static_cast<cZombieInfo*>(&far), static_cast<cZombieInfo*>(&dead)})
        ASSERT_TRUE(zombies->AddUpdatingZombie(zombie));
    EXPECT_EQ(services->CountZombiesNear(COORD3(0.0f, 0.0f, 0.0f), zombification::NEARBY_ZOMBIE_RADIUS), 1);
    zombies->ClearUpdatingZombies();

    EXPECT_EQ(services->GetLocalPlayer(), scene.GetPlayer(scene.GetLocalUserPlayer()));
    cNPCActor* survivor = scene.GetNPC(0);
    ASSERT_NE(survivor, nullptr);
    EXPECT_FALSE(services->HoldsObject(survivor));
    // A carried object or a held item.
    survivor->GetStatusInfo().mCarriedObject = scene.GetPlayer(scene.GetLocalUserPlayer());
    EXPECT_TRUE(services->HoldsObject(survivor));
    survivor->GetStatusInfo().mCarriedObject = nullptr;
    cBaseItem held;
    survivor->GetStatusInfo().mHeldItem = &held;
    EXPECT_TRUE(services->HoldsObject(survivor));
    survivor->GetStatusInfo().mHeldItem = nullptr;
    world.reset();
    cGameObjectFactory::DestroyInstance();
}

}  // namespace
