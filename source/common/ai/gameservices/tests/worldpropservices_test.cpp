// The props that act on their own in the world, in a started game scene with nothing faked: a hovering
// queen bee follows the local player who carries the bee effect through its event, keeps its jar busy
// and rests while an actor holds it; the safe-house gate's sparks are real effects; a rack's rails span
// its nodes' meshes and an instant dummy's poser stops looping; the bear sentry gun's aim line stops at
// what a bullet meets; the projectile clothing finds its fireball. Over the loopback session a bee's
// change acts on both machines when its rightful sender sends it.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <vector>

#include "library/physicslib/common/physicslib.h"
#include "library/renderlib/common/animationposer.h"
#include "library/renderlib/common/particleeffectmanager.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/effectspawner/effectspawner.h"
#include "source/common/ai/environmentmanager/bearsentrygun.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/gameobjectfactory.h"
#include "source/common/ai/environmentmanager/projectileclothing.h"
#include "source/common/ai/environmentmanager/propcontrolword.h"
#include "source/common/ai/environmentmanager/propinstanceids.h"
#include "source/common/ai/environmentmanager/propspawnrequest.h"
#include "source/common/ai/environmentmanager/queenbee.h"
#include "source/common/ai/environmentmanager/simpleworldobjects.h"
#include "source/common/ai/environmentmanager/tests/propmodelbuilder.h"
#include "source/common/ai/environmentmanager/tests/testitems.h"
#include "source/common/ai/gameservices/tests/propsession.h"
#include "source/common/ai/gameservices/queenbeeservices.h"
#include "source/common/ai/physics/worldphysics.h"
#include "source/common/assets/assetfactoryobjects/item/gameobjectitems.h"
#include "source/common/assets/assetfactoryobjects/item/simpleitems.h"
#include "source/common/assets/assetfactoryobjects/item/weapon/weaponitems.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/assets/itemmanager.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/tests/gametestworld.h"
#include "source/common/core/tests/twoscenesession.h"
#include "source/common/online/onlinesession.h"

namespace {

using testsupport::MakeItem;

// Single-scene fixture: SetUp brings up the physics library, the object factory, the game world
// and a borrowed item table, and TearDown takes them down again. Tests create props through Make
// or MakeBox and reach the game object behind a prop with ObjectOf. Model instances belong to the
// fixture or to a test's stack while props merely point at them, so a prop's pointer must be
// cleared before its instance goes away.
class WorldPropServicesTest : public ::testing::Test {
protected:
    // The physics library comes before the world, as TearDown lets go of it after the world. The
    // item table is installed last, over whatever instance was set while the world was being
    // built.
    void SetUp() override {
        ASSERT_TRUE(CreateLibPhysics(0x1100000));
        // The factory is a process-wide singleton that may already exist. This remembers whether
        // the fixture made it, so that TearDown destroys its own and leaves another owner's alone.
        mOwnFactory = cGameObjectFactory::Instance() == nullptr;
        if (mOwnFactory) cGameObjectFactory::CreateInstance();
        mWorld = std::make_unique<gametest::cGameWorld>();
        cItemManager::SetInstance(&mItems);
    }
    // The order matters: Scene() and Environment() both go through mWorld, so bodies and objects
    // must be gone before it is reset. The item table is taken away after the world, and the
    // physics library follows once no scene is left. Resetting the object ids last lets the next
    // test number its physics objects afresh.
    void TearDown() override {
        // These props borrow model instances. Their bodies and effects are released while the
        // instance is still attached, then the pointer is dropped, so that DestroyAllObjects does
        // not meet a model it does not own.
        for (cDynamicProp* prop : mBodies) {
            prop->ReleasePhysicsAndEffects(&Scene(), true);
            prop->mModelInstance = nullptr;
        }
        Environment()->DestroyAllObjects();
        mWorld.reset();
        cItemManager::SetInstance(nullptr);
        if (mOwnFactory) cGameObjectFactory::DestroyInstance();
        DestroyLibPhysics();
        ResetPhysicsObjectIds();
    }
    cScene& Scene() { return mWorld->Scene(); }
    cEnvironmentManager* Environment() { return Scene().GetAIManager()->GetEnvironmentManager(); }
    // Creates a prop through the environment manager without a model or a body; a test that needs
    // those adds them afterwards. Returns null when the manager creates nothing.
    cDynamicProp* Make(const cBaseItem* item, const char* name, const COORD3& at) {
        tDynamicPropParams params;
        params.mName = name;
        params.mItem = item;
        params.mPosition = at;
        // Raw numbers count up from 100, so two props made in one test do not share an instance
        // id.
        params.mInstanceId = MakePropInstanceId(0, mNextRaw++);
        params.mControllingPlayer = 0;
        cDynamicProp* prop = Environment()->CreateDynamicProp(params);
        // The position is written to the transform as well, so that code reading the transform
        // sees the requested place whatever creation did with the parameter.
        if (prop != nullptr) prop->mTransform->mPosition = at;
        return prop;
    }
    // A metre box with its bottom at the point, with its body in the world.
    cDynamicProp* MakeBox(const cBaseItem* item, const COORD3& at) {
        cDynamicProp* prop = Make(item, "Crate", at);
        if (prop == nullptr) return nullptr;
        prop->mModelInstance = &mBoxInstance;
        // Recorded before the body is created: if that fails, the caller gets null, but TearDown
        // still detaches the shared box instance from the prop.
        mBodies.push_back(prop);
        return prop->CreateDynamicPhysics(&Scene(), "Crate", 0, false) != nullptr ? prop : nullptr;
    }
    // Asks the prop's extension for the object with T's type id. The static cast checks nothing
    // itself, so the answer to the query has to be of the type the id names. A null prop or one
    // without an extension gives null, which lets callers nest Make inside this call and assert
    // once on the result.
    template <typename T>
    static T* ObjectOf(cDynamicProp* prop) {
        cDynamicPropExtension* extension = prop != nullptr ? prop->GetExtension() : nullptr;
        return extension != nullptr ? static_cast<T*>(extension->AnswerQuery(T::TYPE_ID)) : nullptr;
    }

    bool mOwnFactory = false;
    std::unique_ptr<gametest::cGameWorld> mWorld;
    testsupport::cBorrowedItems mItems;
    // Declaration order counts from here: members are initialised from top to bottom, the model's
    // initialiser uses this builder, and mBoxInstance takes the address of the finished model.
    testsupport::cPropModelBuilder mBoxBuilder;
    cModel mBoxModel = [this] {
        // Half a metre to either side in x and z and from 0 to 1 in y, so a box placed at z = 5
        // reaches from z = 4.5 to 5.5.
        mBoxBuilder.DamageableMesh("COL_MAINShape", COORD3(-0.5f, 0.0f, -0.5f), COORD3(0.5f, 1.0f, 0.5f), 1, 0);
        return mBoxBuilder.Build();
    }();
    cTransModel mBoxInstance{&mBoxModel};
    std::vector<cDynamicProp*> mBodies;
    int32_t mNextRaw = 100;
};

// One bee goes through successive updates with a single condition changed between them: no effect,
// effect but held, effect and free. It stays in hover until the last, so each result can be put
// down to that one change.
TEST_F(WorldPropServicesTest, AHoveringBeeFollowsTheLocalPlayerWithTheBeeEffectAndRestsWhileHeld) {
    auto jarItem = MakeItem<cPortableItem>("QueenBeeJar");
    jarItem->mDurability = 10.0f;
    // The jar's item has to be in the table before SpawnAttachments is called, since the bee is
    // expected to have its jar right after that call.
    mItems.AddTopLevel(jarItem.get());
    auto beeItem = MakeItem<cQueenBeeItem>("QueenBee");
    cDynamicProp* prop = Make(beeItem.get(), "QueenBee", COORD3(2.0f, 1.0f, 0.0f));
    cQueenBee* bee = ObjectOf<cQueenBee>(prop);
    ASSERT_NE(bee, nullptr);
    bee->SpawnAttachments(0);
    cDynamicProp* jar = bee->GetJar();
    ASSERT_NE(jar, nullptr);
    EXPECT_NE(jar->mTransform->mFlag & cGameQueenBeeServices::FLAG_BUSY, 0u) << "the bee's jar is taken";

    cGameActor* player = Scene().GetPlayer(Scene().GetLocalUserPlayer());
    ASSERT_NE(player, nullptr);
    // The bee was made at (2, 1, 0), so the player stands about 2.2 metres from it, and distance
    // stays the same for all the updates below.
    player->SetPosition(COORD3(0.0f, 0.0f, 0.0f));
    ASSERT_EQ(bee->GetBehaviour(), cQueenBee::BEHAVIOUR_HOVER);
    bee->Update(1.0f / 30.0f);
    EXPECT_EQ(bee->GetBehaviour(), cQueenBee::BEHAVIOUR_HOVER) << "a player without the bee effect is not followed";

    // Held by an actor, the bee does nothing of its own even with the effect near.
    player->GetStatusInfo().mStatusEffects[0] = {cQueenBee::BEE_EFFECT, 5.0f};
    // The effect is already on the player here, so staying in hover can only come from the parent
    // link. Once the link is cleared, the same effect starts the follow on the next update.
    bee->mParentLink.mParent.SetActor(player);
    bee->Update(1.0f / 30.0f);
    EXPECT_EQ(bee->GetBehaviour(), cQueenBee::BEHAVIOUR_HOVER);
    bee->mParentLink.mParent.Clear();
    bee->Update(1.0f / 30.0f);
    EXPECT_EQ(bee->GetBehaviour(), cQueenBee::BEHAVIOUR_FOLLOW) << "the bee's event reached it";
    EXPECT_EQ(bee->GetTarget(), player);
    ASSERT_NE(prop->mControl, nullptr);
    EXPECT_EQ(GetControlMark(*prop->mControl, player->mIndex), 2u) << "the player claims the bee it commands";
    player->GetStatusInfo().mStatusEffects[0] = {};
}

TEST_F(WorldPropServicesTest, TheSafehouseGatesSparksAreEffectsOfTheGameScene) {
    cEffectSpawner* effects = Scene().GetAIManager()->GetEffectSpawner();
    ASSERT_NE(effects, nullptr);
    cParticleEffectManager& particles = effects->GetParticleManager();
    // The spark's particle definition is registered first under the name the spawner uses for that
    // effect id; a negative result would mean there is nothing to spawn from.
    ASSERT_GE(particles.AddDefinition(cEffectSpawner::GetParticleName(cSafehouseGate::SPARK_EFFECT)), 0);
    // Counted before the gate exists, so the check below measures what the gate adds and not what
    // the scene may already be playing.
    const int32_t live = particles.GetLiveCount();
    auto gateItem = MakeItem<cPhysicsItem>("SafehouseGate");
    cSafehouseGate* gate = ObjectOf<cSafehouseGate>(Make(gateItem.get(), "SafehouseGate", COORD3(0.0f, 0.0f, 0.0f)));
    ASSERT_NE(gate, nullptr);
    gate->SetGateStage(1);
    EXPECT_EQ(particles.GetLiveCount(), live + 2) << "two sparks at the gate";

    // A spark the game stops is asked to stop; an id beyond the effect table starts nothing.
    cWorldObjectServices& services = GetWorldObjectServices();
    const int32_t spark = services.SpawnEffect(cSafehouseGate::SPARK_EFFECT, COORD3(1.0f, 2.0f, 3.0f));
    ASSERT_NE(spark, -1);
    ASSERT_NE(particles.GetEffect(spark), nullptr);
    services.StopEffect(spark);
    // Stopping does not take the effect away at once: the id still resolves to its instance, which
    // now carries the stop request.
    EXPECT_NE(particles.GetEffect(spark)->mFlags & tParticleEffectInstance::FLAG_STOP_REQUESTED, 0u);
    EXPECT_EQ(services.SpawnEffect(cEffectSpawner::NUM_EFFECTS + 1, COORD3(0.0f, 0.0f, 0.0f)), -1);
}

// Bones are numbered in the order they are added: root 0, rails 1, top 2, bare 3. The prop stands
// at y = 2, so a world height is the mesh's box height plus 2.
TEST_F(WorldPropServicesTest, ARacksRailsSpanTheWorldHeightsOfTheirNodesMeshes) {
    // Node 1 places two rail meshes, node 2 the stand's top; node 3 places none, the root the whole.
    testsupport::cPropModelBuilder builder;
    builder.Bone("root", -1, COORD3()).Bone("rails", 0, COORD3()).Bone("top", 0, COORD3()).Bone("bare", 0, COORD3());
    cModel model = builder.Build();
    tModelMesh meshes[4] = {};
    // The rails' two boxes are listed with the higher one first, so the lowest point comes from
    // the second and the highest from the first: 0.6 and 1.1, or 2.6 and 3.1 in the world. Taking
    // either box alone would fail.
    const struct {
        int32_t mNode;
        float mLow, mHigh;
    } placed[4] = {{0, 0.0f, 2.0f}, {1, 0.9f, 1.1f}, {1, 0.6f, 0.8f}, {2, 1.2f, 1.4f}};
    for (int32_t i = 0; i < 4; ++i) {
        meshes[i].mNode = placed[i].mNode;
        meshes[i].mBoxMin = COORD3(-0.5f, placed[i].mLow, -0.2f);
        meshes[i].mBoxMax = COORD3(0.5f, placed[i].mHigh, 0.2f);
    }
    model.SetMeshes(meshes, 4);
    cTransModel instance(&model, true, true);
    auto rackItem = MakeItem<cUtilityItem>("ClothingRack");
    rackItem->mCanBeRotatedByAttacks = true;
    cDynamicProp* prop = Make(rackItem.get(), "ClothingRack", COORD3(3.0f, 2.0f, 0.0f));
    cUtilityObject* rack = ObjectOf<cUtilityObject>(prop);
    ASSERT_NE(rack, nullptr);
    prop->mModelInstance = &instance;
    mBodies.push_back(prop);

    cWorldObjectServices& services = GetWorldObjectServices();
    // The root answers with its own mesh, 0 to 2 raised to 2 to 4. Node 3 exists but has no mesh,
    // 4 is past the last bone and -1 is no node; all three must be reported as unknown.
    const struct {
        int32_t mNode;
        bool mKnown;
        float mLow, mHigh;
    } cases[] = {{0, true, 2.0f, 4.0f}, {1, true, 2.6f, 3.1f}, {2, true, 3.2f, 3.4f},
                 {3, false, 0.0f, 0.0f}, {4, false, 0.0f, 0.0f}, {-1, false, 0.0f, 0.0f}};
    for (const auto& c : cases) {
        // Both start at a value that no case expects, so a call that returns true without writing
        // its results is caught.
        float low = -9.0f, high = -9.0f;
        ASSERT_EQ(services.GetNodeHeightBounds(*prop, c.mNode, low, high), c.mKnown) << "node " << c.mNode;
        if (!c.mKnown) continue;
        EXPECT_FLOAT_EQ(low, c.mLow) << "node " << c.mNode;
        EXPECT_FLOAT_EQ(high, c.mHigh) << "node " << c.mNode;
    }
    // A hit turns the rack only between the rails' lowest and the top's highest point.
    rack->ApplyHitSpin(COORD3(4.0f, 2.5f, 0.0f), COORD3(0.0f, 0.0f, 1.0f));
    // The allowed span runs from 2.6, the lower rail, to 3.4, the top's upper edge. The first hit
    // at 2.5 is just below it and this one at 3.5 just above, so the speed is still zero after
    // both.
    rack->ApplyHitSpin(COORD3(4.0f, 3.5f, 0.0f), COORD3(0.0f, 0.0f, 1.0f));
    EXPECT_EQ(rack->GetSpinSpeed(), 0.0f);
    // At 3.0 the hit lies inside the span. It lands a metre to the side of the rack along x and
    // travels along z, so it does not pass through the rack's middle.
    rack->ApplyHitSpin(COORD3(4.0f, 3.0f, 0.0f), COORD3(0.0f, 0.0f, 1.0f));
    EXPECT_NE(rack->GetSpinSpeed(), 0.0f);
    // The instance is local to this test while the prop lives on until TearDown, which visits it
    // through mBodies.
    prop->mModelInstance = nullptr;
}

TEST_F(WorldPropServicesTest, AnInstantDummysAnimationStopsLoopingOnItsPoser) {
    testsupport::cPropModelBuilder builder;
    builder.Bone("root", -1, COORD3()).Flags(cModel::FLAG_ANIMATION_PLAYER);
    cModel model = builder.Build();
    auto instantItem = MakeItem<cDummyObjectItem>("Smoke");
    instantItem->mInstant = true;
    auto plainItem = MakeItem<cDummyObjectItem>("Steam");
    for (const cDummyObjectItem* item : {instantItem.get(), plainItem.get()}) {
        // A fresh instance for each dummy, so the looping state left by the first cannot reach the
        // second.
        cTransModel instance(&model, true, true);
        ASSERT_NE(instance.GetPoser(), nullptr);
        // Both dummies start out looping. A zero after OnModelReady is therefore the dummy's own
        // doing, and the plain one shows that it happens for the instant kind alone.
        instance.GetPoser()->mLooping = 1;
        instance.GetAnimationPlayer()->mAnimation = 0;
        cDynamicProp* prop = Make(item, item->GetName(), COORD3(0.0f, 0.0f, 0.0f));
        ASSERT_NE(prop, nullptr);
        prop->mModelInstance = &instance;
        prop->GetExtension()->OnModelReady();
        EXPECT_EQ(instance.GetPoser()->mLooping, item->mInstant ? 0 : 1) << item->GetName();
        // Turning looping back on through the service shows the other direction: the instant dummy
        // goes from 0 to 1, the plain one stays at 1.
        GetWorldObjectServices().SetAnimationLooping(*prop, true);
        EXPECT_EQ(instance.GetPoser()->mLooping, 1);
        prop->mModelInstance = nullptr;
    }
}

// The first line runs at half the crate's height straight through its middle and meets the face at
// z = 5 - 0.5 = 4.5. The second runs parallel at x = 3, well outside the crate's half metre, and
// must report no obstacle.
TEST_F(WorldPropServicesTest, TheSentryGunsAimLineStopsAtTheFirstThingABulletMeets) {
    auto gunItem = MakeItem<cFirearmItem>("TeddyBearSentryGun");
    cDynamicProp* prop = Make(gunItem.get(), "TeddyBearSentryGun", COORD3(0.0f, 0.5f, 0.0f));
    cBearSentryGun* gun = ObjectOf<cBearSentryGun>(prop);
    ASSERT_NE(gun, nullptr);
    auto crate = MakeItem<cPhysicsItem>("Crate");
    ASSERT_NE(MakeBox(crate.get(), COORD3(0.0f, 0.0f, 5.0f)), nullptr);
    cSentryGunServices& services = GetSentryGunServices();
    COORD3 obstacle;
    ASSERT_TRUE(services.FindFirstObstacle(*gun, COORD3(0.0f, 0.5f, 0.0f), COORD3(0.0f, 0.5f, 20.0f), obstacle));
    EXPECT_NEAR(obstacle.z, 4.5f, 0.05f) << "the crate's near face";
    EXPECT_FALSE(services.FindFirstObstacle(*gun, COORD3(3.0f, 0.5f, 0.0f), COORD3(3.0f, 0.5f, 20.0f), obstacle))
        << "a line past the crate is clear";
}

// The service must hand back the very item put in the table, compared by address, and null for a
// name that no item there has.
TEST_F(WorldPropServicesTest, TheProjectileClothingFindsItsFireballAmongTheItems) {
    auto fireball = MakeItem<cExplosiveItem>("Fireball");
    mItems.AddTopLevel(fireball.get());
    cProjectileClothingServices& services = GetProjectileClothingServices();
    EXPECT_EQ(services.FindItem("Fireball"), fireball.get());
    EXPECT_EQ(services.FindItem("Snowball"), nullptr);
    EXPECT_EQ(services.FindItem(""), nullptr);
}

// Both machines of a session, each with the bee the host spawned.
class WorldPropLoopbackTest : public gametest::cPropSessionTest {
protected:
    void SetUp() override { StartSession({mBeeItem.get()}, {.mUserPropIds = true}); }
    // Each machine has its own prop object for the same bee, so the shared instance id is the way
    // to find it. Null when that machine has no such prop or the prop is not a bee.
    cQueenBee* Bee(int32_t machine, int32_t id) {
        cDynamicProp* prop = Environment(machine).GetDynamicPropByInstanceId(id);
        cDynamicPropExtension* extension = prop != nullptr ? prop->GetExtension() : nullptr;
        return extension != nullptr ? extension->AsQueenBee() : nullptr;
    }

    // Made together with the fixture, so it exists when SetUp passes its address on, and it lasts
    // until after TearDown.
    std::unique_ptr<cQueenBeeItem> mBeeItem = MakeItem<cQueenBeeItem>("QueenBee");
};

// The host spawns one bee, then the table's changes are broadcast in turn from one machine or the
// other. After each, both machines must agree on behaviour and target, whether the change was
// accepted or refused.
TEST_F(WorldPropLoopbackTest, ABeeChangesOnBothMachinesOnlyAsItsRightfulSenderSays) {
    int32_t id = -1;
    mSession->As(HOST, [&] {
        tPropSpawnRequest request;
        request.Set("QueenBee", COORD3(2.0f, 1.0f, 0.0f), tPropSpawnRequest::FLAG_NOT_LOCAL_COPY, 0);
        id = Environment(HOST).RequestSpawnProp(request, __FILE__, __LINE__);
    });
    // Nothing is expected on the client until the session is pumped; after it, both machines must
    // know the bee under the id the host was given.
    mSession->Pump();
    ASSERT_NE(Bee(HOST, id), nullptr);
    ASSERT_NE(Bee(CLIENT, id), nullptr);

    const int32_t hostPlayer = gametest::cTwoSceneSession::UserOf(HOST);
    const int32_t peerPlayer = gametest::cTwoSceneSession::UserOf(CLIENT);
    // mKind is the behaviour the sender asks for, mBehaviour the one expected afterwards. They
    // differ in the rows where the change is refused.
    struct tCase {
        const char* mWhat;
        int32_t mFrom;
        int32_t mKind;
        int32_t mActorPlayer;  // -1: no actor
        int32_t mBehaviour;    // on both machines after it
        int32_t mTargetPlayer;
    };
    // The rows share one bee and depend on their order. The client's hover is refused in row two,
    // while the target is the host's player, and accepted in row four, after row three made its
    // own player the target. That hover keeps the old target, so the refused rows after it still
    // expect the peer's player.
    const tCase cases[] = {
        {"the host starts a follow of its player", HOST, cQueenBee::BEHAVIOUR_FOLLOW, hostPlayer,
         cQueenBee::BEHAVIOUR_FOLLOW, hostPlayer},
        {"a peer may not end a follow of another's player", CLIENT, cQueenBee::BEHAVIOUR_HOVER, -1,
         cQueenBee::BEHAVIOUR_FOLLOW, hostPlayer},
        {"the host hands the bee to the peer's player", HOST, cQueenBee::BEHAVIOUR_FOLLOW, peerPlayer,
         cQueenBee::BEHAVIOUR_FOLLOW, peerPlayer},
        {"the followed player's machine ends the follow", CLIENT, cQueenBee::BEHAVIOUR_HOVER, -1,
         cQueenBee::BEHAVIOUR_HOVER, peerPlayer},
        {"a peer may not start a follow", CLIENT, cQueenBee::BEHAVIOUR_FOLLOW, peerPlayer,
         cQueenBee::BEHAVIOUR_HOVER, peerPlayer},
        {"a peer may not end the bee", CLIENT, cQueenBee::BEHAVIOUR_END, -1, cQueenBee::BEHAVIOUR_HOVER,
         peerPlayer},
    };
    for (const tCase& c : cases) {
        mSession->As(c.mFrom, [&] {
            cScene& scene = mSession->Scene(c.mFrom);
            cQueenBeeBehaviourChangeBroadcastEvent change;
            // Prop and actor are looked up in the sender's own scene, as the event holds pointers
            // and the two machines do not share objects.
            change.mProp = Environment(c.mFrom).GetDynamicPropByInstanceId(id);
            change.mActor = c.mActorPlayer >= 0 ? scene.GetPlayer(c.mActorPlayer) : nullptr;
            change.mBehaviour = c.mKind;
            change.mPosition = COORD3(2.0f, 1.5f, 0.0f);
            mSession->Broadcasts(c.mFrom).Broadcast(change, __FILE__, __LINE__);
        });
        mSession->Pump();
        // The sender is checked too: a refused change must not take effect on the machine that
        // sent it either.
        for (int32_t machine : {HOST, CLIENT}) {
            const cQueenBee* bee = Bee(machine, id);
            ASSERT_NE(bee, nullptr) << c.mWhat;
            EXPECT_EQ(bee->GetBehaviour(), c.mBehaviour) << c.mWhat << ", machine " << machine;
            // The target is compared with the checked machine's own copy of the player, not with
            // the sender's.
            EXPECT_EQ(bee->GetTarget(), mSession->Scene(machine).GetPlayer(c.mTargetPlayer))
                << c.mWhat << ", machine " << machine;
        }
    }
}

}  // namespace
