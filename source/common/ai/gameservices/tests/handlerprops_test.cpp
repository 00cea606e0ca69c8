// The prop events of the broadcast handlers acting on real props through the game's handler
// services, in a started game scene with nothing faked: a thrown prop flies with the thrower's
// velocity, a state swap puts the alternate-state prop in, a creation request runs its op-code, a
// used-up prop is thrown away, a cooperative volume wants its players free, and over two machines a
// peer's throw moves the same prop alike on both.
#include "source/common/ai/gameservices/handlerservices.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "library/physicslib/common/physicslib.h"
#include "library/renderlib/common/boneslots.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/broadcastmanager.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/combostation.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/gameobjectfactory.h"
#include "source/common/ai/environmentmanager/propcontrolword.h"
#include "source/common/ai/environmentmanager/propinstanceids.h"
#include "source/common/ai/environmentmanager/portableprop.h"
#include "source/common/ai/environmentmanager/propspawnrequest.h"
#include "source/common/ai/environmentmanager/rollable.h"
#include "source/common/ai/environmentmanager/triggervolumeprop.h"
#include "source/common/ai/environmentmanager/tests/propmodelbuilder.h"
#include "source/common/ai/environmentmanager/tests/testitems.h"
#include "source/common/ai/gameservices/tests/propsession.h"
#include "source/common/ai/tests/lonezombie.h"
#include "source/common/ai/environmentmanager/vehicle.h"
#include "source/common/assets/assetfactoryobjects/item/actoritems.h"
#include "source/common/assets/assetfactoryobjects/item/gameobjectitems.h"
#include "source/common/assets/assetfactoryobjects/item/simpleitems.h"
#include "source/common/assets/assetfactoryobjects/item/vehicleitems.h"
#include "source/common/assets/assetfactoryobjects/item/weapon/weaponitems.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/assets/gameactors/humanactor.h"
#include "source/common/assets/itemmanager.h"
#include "source/common/assets/worldobjects.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/telemetrymanager.h"
#include "source/common/core/config.h"
#include "source/common/core/tests/gametestworld.h"
#include "source/common/online/onlinesession.h"

namespace {

// A metre crate model whose main collision mesh gives the prop its body.
struct tCrateModel {
    // Declaration order matters here: members are initialised top to bottom, mModel's initialiser
    // calls mBuilder, and mInstance takes the address of mModel. Reordering them would use a
    // member before it is constructed.
    testsupport::cPropModelBuilder mBuilder;
    cModel mModel = [this] {
        // The box runs from -0.5 to 0.5 in x and z but from 0 to 1 in y, so the model's origin
        // lies in the middle of its base, not at its centre.
        mBuilder.DamageableMesh("COL_MAINShape", COORD3(-0.5f, 0.0f, -0.5f), COORD3(0.5f, 1.0f, 0.5f), 1, 0);
        return mBuilder.Build();
    }();
    cTransModel mInstance{&mModel};
};

// The thrower reference of a player's throw.
tEventObjectRef ActorRef(cGameActor* actor) {
    tEventObjectRef ref;
    ref.mKind = tEventObjectRef::KIND_ACTOR;
    ref.mActor = actor;
    return ref;
}

bool IsLaunched(const cDynamicProp& prop) { return (prop.mTransform->mFlag & cDynamicProp::FLAG_LAUNCHED) != 0; }

// These two are globals because NoteOpCode is registered as a plain function and has no fixture to
// write into. They keep their values from one test to the next, so a test must reset them before
// it counts.
int32_t gOpCodeRuns = 0;
cDynamicProp* gOpCodeProp = nullptr;
void NoteOpCode(cDynamicProp& prop) {
    ++gOpCodeRuns;
    gOpCodeProp = &prop;
}

// Fixture for the single-machine tests. SetUp builds the physics library, the object factory, the
// item table and then the world; TearDown takes them down in the opposite order, after first
// emptying the world of props.
class HandlerPropsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(CreateLibPhysics(0x1100000));
        // The factory may already exist when the test starts. Remembering who created it lets
        // TearDown destroy only one that this fixture made.
        mOwnFactory = cGameObjectFactory::Instance() == nullptr;
        if (mOwnFactory) cGameObjectFactory::CreateInstance();
        mCrate = testsupport::MakeItem<cPortableItem>("Crate");
        mCrate->mDurability = 10.0f;
        // The table receives a raw pointer while mCrate keeps ownership, so the crate has to live
        // as long as the table is in use. Both are in place before the world is built.
        mItems.AddTopLevel(mCrate.get());
        cItemManager::SetInstance(&mItems);
        mWorld = std::make_unique<gametest::cGameWorld>();
    }
    void TearDown() override {
        for (cDynamicProp* prop : mProps) {
            // The scene is needed to release a prop's body and effects, so this runs while mWorld
            // still exists and before the prop itself is destroyed.
            prop->ReleasePhysicsAndEffects(&Scene(), true);
            // The model instance belongs to the fixture and is shared by every prop given a body,
            // so the prop drops its pointer before it is destroyed.
            prop->mModelInstance = nullptr;
            Environment()->DestroyPropByPointer(prop);
        }
        // Props made by a creation event do not pass through Make, and unless a test adds them to
        // mProps the loop above misses them. This call removes what is left.
        Environment()->DestroyAllObjects();
        mWorld.reset();
        // The item manager's instance is global while mItems dies with the fixture, so the pointer
        // is cleared to keep it from dangling into the next test.
        cItemManager::SetInstance(nullptr);
        if (mOwnFactory) cGameObjectFactory::DestroyInstance();
        DestroyLibPhysics();
        ResetPhysicsObjectIds();
    }
    cScene& Scene() { return mWorld->Scene(); }
    cAIManager& AI() { return *Scene().GetAIManager(); }
    cEnvironmentManager* Environment() { return AI().GetEnvironmentManager(); }
    void Send(cBroadcastEvent& event) {
        // Forces local routing whatever mode the event was built with. The tests look at the props
        // as soon as Send returns, so they depend on the handlers having run by then.
        event.mRoutingMode = BROADCAST_LOCAL_ONLY;
        mWorld->Broadcasts().Broadcast(event, __FILE__, __LINE__);
    }
    // A prop of the item at the point; with a body when asked.
    cDynamicProp* Make(const cBaseItem* item, const COORD3& at, bool body) {
        tDynamicPropParams params;
        params.mItem = item;
        // A null item is allowed and gives a prop with no definition; the name then falls back to
        // "Crate". The extension test uses this for its bare prop.
        params.mName = item != nullptr ? item->GetName() : "Crate";
        params.mPosition = at;
        // The counter starts at 1 and is also used by tests that build their own requests, so a
        // Make followed by a creation event gets raw ids 1 and 2 and the two props never share an
        // id.
        params.mInstanceId = MakePropInstanceId(0, mNextRaw++);
        cDynamicProp* prop = Environment()->CreateDynamicProp(params);
        if (prop == nullptr) return nullptr;
        // Listed before the body is attempted: if that step fails and Make returns null, the prop
        // still exists and TearDown still has to destroy it.
        mProps.push_back(prop);
        prop->mTransform->mPosition = at;
        if (body) {
            // The model has to be set first, because the body is built from its collision mesh.
            // Null is returned on failure, so a caller that asked for a body needs only one check
            // for both the prop and its body.
            prop->mModelInstance = &mCrateModel.mInstance;
            if (prop->CreateDynamicPhysics(&Scene(), "Crate", 0, false) == nullptr) return nullptr;
        }
        return prop;
    }

    bool mOwnFactory = false;
    std::unique_ptr<cPortableItem> mCrate;
    testsupport::cBorrowedItems mItems;
    std::unique_ptr<gametest::cGameWorld> mWorld;
    tCrateModel mCrateModel;
    // Pointers that TearDown releases and destroys one by one. A prop must be listed once at most,
    // and one that a test lets the game destroy should stay out of it.
    std::vector<cDynamicProp*> mProps;
    int32_t mNextRaw = 1;
};

TEST_F(HandlerPropsTest, TheGameAnswersTheHandlersServices) {
    // The cast succeeds only if the AI manager holds the game's own implementation. The other
    // tests reach the services through the same getter, so this is what makes their results say
    // something about the real ones.
    EXPECT_NE(dynamic_cast<cGameHandlerServices*>(&AI().GetHandlerServices()), nullptr);
}

TEST_F(HandlerPropsTest, APropThrownFliesWithTheThrowersVelocityAndRemembersItsThrower) {
    // The prop needs a body, since the velocities checked below are read back from it. Its
    // starting point differs from the thrown position on all three axes, so a match shows that the
    // event moved it.
    cDynamicProp* prop = Make(mCrate.get(), COORD3(0.0f, 5.0f, 0.0f), true);
    ASSERT_NE(prop, nullptr);
    ASSERT_NE(prop->GetPhysicsObject(), nullptr);
    cGameActor* player = Scene().GetPlayer(0);
    ASSERT_NE(player, nullptr);

    cPropThrownBroadcastEvent thrown;
    thrown.mThrower = ActorRef(player);
    thrown.mProp = prop;
    thrown.mPosition = COORD3(1.0f, 4.0f, 2.0f);
    thrown.mVelocity = COORD3(0.0f, 2.0f, 6.0f);
    thrown.mSpin = COORD3(0.0f, 1.0f, 0.0f);
    Send(thrown);

    // The position is compared exactly because it should arrive unchanged, while the velocities
    // get a tolerance of 1e-4 for their way through the physics body.
    EXPECT_EQ(prop->mTransform->mPosition, COORD3(1.0f, 4.0f, 2.0f));
    const COORD3 velocity = prop->GetLinearVelocity();
    EXPECT_NEAR(velocity.y, 2.0f, 1e-4f) << "the handler's zeroed velocity is replaced by the throw's";
    EXPECT_NEAR(velocity.z, 6.0f, 1e-4f);
    EXPECT_NEAR(prop->GetAngularVelocity().y, 1.0f, 1e-4f);
    EXPECT_TRUE(IsLaunched(*prop));
    EXPECT_EQ(prop->GetOwnerActor(), player);
}

TEST_F(HandlerPropsTest, AStateSwapPutsTheAlternatePropInItsPlace) {
    // The prop stands at (3, 0, 1) and its alternate is parked far below at y = -50, so finding
    // the alternate at (3, 0, 1) later can only come from the swap.
    cDynamicProp* prop = Make(mCrate.get(), COORD3(3.0f, 0.0f, 1.0f), false);
    cDynamicProp* alternate = Make(mCrate.get(), COORD3(0.0f, -50.0f, 0.0f), false);
    cDynamicProp* lone = Make(mCrate.get(), COORD3(0.0f, 0.0f, 0.0f), false);
    ASSERT_NE(prop, nullptr);
    ASSERT_NE(alternate, nullptr);
    ASSERT_NE(lone, nullptr);
    // Hidden by hand before it is linked. The detach step can then show that it stays hidden, and
    // the swap that it appears.
    alternate->mTransform->mFlag2 |= tPropFlags::FLAG2_HIDDEN;
    prop->SetLinked(alternate);

    // State 1 detaches only on the kind that detaches alone: a crate's linked prop stays.
    cSwapPropStateBroadcastEvent detach;
    detach.Set(1, prop);
    Send(detach);
    EXPECT_EQ(prop->GetLinked(), alternate);
    EXPECT_EQ(alternate->IsHidden(), 1);

    cSwapPropStateBroadcastEvent swap;
    // State 0 is the real exchange: the linked prop takes over the position and becomes visible,
    // the original is hidden, and the link is dropped so that the pair cannot be swapped again
    // through it.
    swap.Set(0, prop);
    Send(swap);
    EXPECT_EQ(alternate->IsHidden(), 0);
    EXPECT_EQ(prop->IsHidden(), 1);
    EXPECT_EQ(alternate->mTransform->mPosition, COORD3(3.0f, 0.0f, 1.0f));
    EXPECT_EQ(prop->GetLinked(), nullptr);

    // The same event object is filled again, now with a prop that was never linked. There is
    // nothing to show in its place, so it must not be hidden.
    swap.Set(0, lone);
    Send(swap);
    EXPECT_EQ(lone->IsHidden(), 0) << "a prop with no alternate stays as it is";
}

TEST_F(HandlerPropsTest, ACreationRequestRunsTheEnvironmentsCallbackOfItsOpCode) {
    // The callbacks are kept per class, not per manager, so they outlast a world. The table is
    // emptied first because op-code 2 may already be taken by the callback that a player's status
    // registers.
    cEnvironmentManager::ClearPropCallbacks();
    ASSERT_TRUE(cEnvironmentManager::RegisterPropCallback(2, NoteOpCode));
    gOpCodeRuns = 0;
    gOpCodeProp = nullptr;
    struct tCase {
        int32_t mOpCode;
        bool mFlag;
        int32_t mRuns;
    };
    // Both the flag and a registered op-code are needed. Code 2 runs once with the flag and not at
    // all without it; codes 1 and 4 carry the flag but have no callback, so their count stays 0.
    const tCase cases[] = {{2, true, 1}, {2, false, 0}, {1, true, 0}, {4, true, 0}};
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.mOpCode);
        // Reset for each case because mRuns counts one request only: without this the second case
        // would still see the 1 left by the first.
        gOpCodeRuns = 0;
        cPropCreationParams params;
        params.mInstanceId = MakePropInstanceId(0, mNextRaw++);
        params.mItemDefinition = mCrate.get();
        params.mName.Set("Crate", 5);
        cPropCreationRequestBroadcastEvent request;
        request.SetFromParams(params);
        // The flag and op-code are set after SetFromParams, so that filling in the request's
        // parameters cannot overwrite them.
        if (c.mFlag) request.mParams.mFlags |= cPropCreationRequestBroadcastEvent::FLAG_OP_CODE;
        request.mOpCode = c.mOpCode;
        Send(request);
        // The prop is looked up by the id chosen above, since Send returns nothing. It must exist
        // in all four cases: a missing flag or an unknown op-code skips the callback, not the
        // creation.
        cDynamicProp* made = Environment()->GetDynamicPropByInstanceId(params.mInstanceId);
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(gOpCodeRuns, c.mRuns);
        if (c.mRuns > 0) {
            EXPECT_EQ(gOpCodeProp, made);
        }
    }
    // Takes NoteOpCode out of the shared table so that creation events in later tests do not call
    // it.
    cEnvironmentManager::ClearPropCallbacks();
}

// A player's status registers the carried-device callback: a walkie-talkie or watch made for a joining
// peer goes, marked and hidden, to the first player who has none of its kind; other props go to nobody.
TEST_F(HandlerPropsTest, ACarriedDeviceCreationGivesTheDeviceToTheFirstPlayerWithoutOne) {
    cEnvironmentManager::ClearPropCallbacks();
    // Constructing a status is enough to register the callback, and the object serves no other
    // purpose here. It has to come after the clear, which would otherwise wipe the registration.
    cHumanStatusInfo registering;
    ASSERT_NE(cEnvironmentManager::GetPropCallback(2), nullptr);
    auto walkie = testsupport::MakeItem<cPortableItem>("VardoWalkieTalkie");
    auto watch = testsupport::MakeItem<cPortableItem>("fe_watch");
    mItems.AddTopLevel(walkie.get());
    mItems.AddTopLevel(watch.get());
    cHumanStatusInfo& first = mWorld->ActivePlayer(0)->GetStatusInfo();
    cHumanStatusInfo& second = mWorld->ActivePlayer(1)->GetStatusInfo();
    // All four device handles are emptied so that who gets what depends only on the one watch
    // given to the first player below.
    first.mWatchProp.Clear();
    second.mWatchProp.Clear();
    first.mWalkieTalkieProp.Clear();
    second.mWalkieTalkieProp.Clear();
    // The first player now has a watch but no walkie-talkie. A new walkie-talkie should therefore
    // stop at the first player, while a new watch passes on to the second.
    cDynamicProp* owned = Make(watch.get(), COORD3(0.0f, 0.0f, 0.0f), false);
    ASSERT_NE(owned, nullptr);
    first.mWatchProp = tPropHandle::Of(owned);
    // Sends a creation request with op-code 2 for the item and returns the prop it made, or null.
    // The prop is added to mProps, so TearDown releases it like one from Make.
    auto create = [&](cBaseItem* item) {
        cPropCreationParams params;
        params.mInstanceId = MakePropInstanceId(0, mNextRaw++);
        params.mItemDefinition = item;
        params.mName.Set(item->GetName());
        cPropCreationRequestBroadcastEvent request;
        request.SetFromParams(params);
        request.mParams.mFlags |= cPropCreationRequestBroadcastEvent::FLAG_OP_CODE;
        request.mOpCode = 2;
        Send(request);
        cDynamicProp* made = Environment()->GetDynamicPropByInstanceId(params.mInstanceId);
        if (made != nullptr) mProps.push_back(made);
        return made;
    };
    cDynamicProp* madeWalkie = create(walkie.get());
    cDynamicProp* madeWatch = create(watch.get());
    cDynamicProp* madeCrate = create(mCrate.get());
    ASSERT_TRUE(madeWalkie && madeWatch && madeCrate);
    EXPECT_EQ(first.mWalkieTalkieProp.Get(), madeWalkie);
    EXPECT_EQ(second.mWalkieTalkieProp.Get(), nullptr);
    EXPECT_EQ(first.mWatchProp.Get(), owned) << "a player keeps the watch they have";
    EXPECT_EQ(second.mWatchProp.Get(), madeWatch);
    // The crate is left out of this loop: it went through the same op-code but is no carried
    // device, so no player takes it.
    for (cDynamicProp* made : {madeWalkie, madeWatch}) {
        EXPECT_NE(made->mTransform->mFlag & 0x1000000u, 0u);
        EXPECT_EQ(made->IsHidden(), 1);
    }
    // The handles are emptied while their props still exist, as TearDown destroys those before the
    // world and its players. The second player's walkie-talkie handle is already empty, as checked
    // above.
    first.mWatchProp.Clear();
    first.mWalkieTalkieProp.Clear();
    second.mWatchProp.Clear();
    cEnvironmentManager::ClearPropCallbacks();
}

// The attach event's first step stops while the ball already has an actor: the one inside it.
TEST_F(HandlerPropsTest, ABasicMobilePropsActorIsTheOneInsideTheBall) {
    auto hamster = testsupport::MakeItem<cRollableItem>("Ball");
    cDynamicProp* ball = Make(hamster.get(), COORD3(0.0f, 0.0f, 0.0f), false);
    cDynamicProp* crate = Make(mCrate.get(), COORD3(4.0f, 0.0f, 0.0f), false);
    ASSERT_TRUE(ball && crate && ball->GetExtension());
    cRollable* rollable = ball->GetExtension()->AsRollable();
    ASSERT_NE(rollable, nullptr);
    cHandlerServices& services = AI().GetHandlerServices();
    EXPECT_EQ(services.GetMobilePropActor(ball), nullptr);
    cPlayerActor player(&Scene(), 0, 0);
    // The link is set directly, without an attach event, so the test covers only how the service
    // reads it. A crate and a null pointer must both give null, not fail.
    rollable->mParentLink.mParent.SetActor(&player);
    EXPECT_EQ(services.GetMobilePropActor(ball), &player);
    EXPECT_EQ(services.GetMobilePropActor(crate), nullptr);
    EXPECT_EQ(services.GetMobilePropActor(nullptr), nullptr);
    // The player is a local of this test while the ball lives until TearDown, so the link has to
    // be cleared here. The check that follows shows the answer tracks the link and is not
    // remembered.
    rollable->mParentLink.mParent.Clear();
    EXPECT_EQ(services.GetMobilePropActor(ball), nullptr);
}

TEST_F(HandlerPropsTest, TheExtensionsAreToldApartByTheirGameObjects) {
    auto vehicle = testsupport::MakeItem<cVehicleItem>("Cart");
    auto grenade = testsupport::MakeItem<cExplosiveItem>("Grenade");
    auto hamster = testsupport::MakeItem<cRollableItem>("Ball");
    cDynamicProp* crate = Make(mCrate.get(), COORD3(0.0f, 0.0f, 0.0f), false);
    cDynamicProp* ball = Make(hamster.get(), COORD3(16.0f, 0.0f, 0.0f), false);
    cDynamicProp* cart = Make(vehicle.get(), COORD3(4.0f, 0.0f, 0.0f), false);
    cDynamicProp* bomb = Make(grenade.get(), COORD3(8.0f, 0.0f, 0.0f), false);
    // Made without an item, so it gets no extension. In the table it must answer exactly like a
    // null prop: NONE, kind -1, neither weapon nor explosive.
    cDynamicProp* bare = Make(nullptr, COORD3(12.0f, 0.0f, 0.0f), false);
    ASSERT_TRUE(crate && cart && bomb && bare && ball);
    ASSERT_NE(cart->GetExtension(), nullptr);
    ASSERT_NE(cart->GetExtension()->AsVehicle(), nullptr);
    cHandlerServices& services = AI().GetHandlerServices();
    struct tCase {
        cDynamicProp* mProp;
        ePropExtension mExtension;
        int32_t mKind;
        bool mWeapon;
        bool mExplosive;
    };
    // The extension value alone does not separate a crate from a grenade, as both are OTHER; their
    // kind does. The cart's kind is read from its own extension, so the service is compared with
    // the object itself.
    const tCase cases[] = {
        {crate, ePropExtension::OTHER, GAMEOBJECT_PORTABLE_PROP, false, false},
        {cart, ePropExtension::VEHICLE, cart->GetExtension()->GetType(), false, false},
        {bomb, ePropExtension::OTHER, GAMEOBJECT_EXPLOSIVE, true, true},
        {ball, ePropExtension::BASIC_MOBILE, GAMEOBJECT_ROLLABLE, false, false},
        {bare, ePropExtension::NONE, -1, false, false},
        {nullptr, ePropExtension::NONE, -1, false, false},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.mKind);
        EXPECT_EQ(services.GetExtension(c.mProp), c.mExtension);
        EXPECT_EQ(services.GetExtensionKind(c.mProp), c.mKind);
        EXPECT_EQ(services.IsPlayerWeapon(c.mProp), c.mWeapon);
        EXPECT_EQ(services.HasExplosivePart(c.mProp), c.mExplosive);
    }
}

// ---- Two machines ----

class HandlerPropsNetworkTest : public gametest::cPropSessionTest {
protected:
    void SetUp() override {
        mCrate->mDurability = 10.0f;
        // The session is started with physics because SpawnCrate gives each machine's prop a body.
        // The crate item already exists by now, as its member initialiser runs before SetUp.
        StartSession({mCrate.get()}, {.mPhysics = true});
    }
    void TearDown() override {
        // The bodies go before the props and the session's physics.
        for (int32_t machine : {HOST, CLIENT}) {
            // Each body is released as the machine that made it and against that machine's scene,
            // matching the way SpawnCrate created it.
            mSession->As(machine, [&] {
                for (cDynamicProp* prop : mBodied[machine]) {
                    prop->ReleasePhysicsAndEffects(&mSession->Scene(machine), true);
                    prop->mModelInstance = nullptr;
                }
            });
        }
        cPropSessionTest::TearDown();
    }
    // The host spawns a crate that both machines make under one id, each with its body.
    int32_t SpawnCrate() {
        const int32_t id = SpawnOnBoth("Crate", COORD3(0.0f, 3.0f, 0.0f));
        // An id of -1 means the spawn failed and is passed on, before any prop is looked up and
        // dereferenced.
        if (id == -1) return -1;
        for (int32_t machine : {HOST, CLIENT}) {
            cDynamicProp* prop = Prop(machine, id);
            mSession->As(machine, [&] {
                prop->mModelInstance = &mCrateModel.mInstance;
                // Only a prop that really got its body is recorded. The id is returned either way,
                // so a test must check that mBodied holds one entry per machine before it relies
                // on the bodies.
                if (prop->CreateDynamicPhysics(&mSession->Scene(machine), "Crate", 0, false) != nullptr)
                    mBodied[machine].push_back(prop);
            });
        }
        return id;
    }

    std::unique_ptr<cPortableItem> mCrate = testsupport::MakeItem<cPortableItem>("Crate");
    tCrateModel mCrateModel;
    // Indexed by machine, HOST or CLIENT. It does not own the props; it only notes which ones need
    // their body released before the session ends.
    std::vector<cDynamicProp*> mBodied[2];
};

TEST_F(HandlerPropsNetworkTest, APeersThrowMovesTheSamePropAlikeOnBothMachines) {
    const int32_t id = SpawnCrate();
    ASSERT_NE(id, -1);
    ASSERT_EQ(mBodied[HOST].size(), 1u);
    ASSERT_EQ(mBodied[CLIENT].size(), 1u);

    // The client's player throws: the event carries the prop and the thrower by id to the host.
    cPropThrownBroadcastEvent thrown;
    // Both the actor and the prop are the client's own objects. The host has different objects for
    // the same player and prop, so these pointers mean nothing there.
    thrown.mThrower = ActorRef(mSession->Scene(CLIENT).GetPlayer(1));
    thrown.mProp = Prop(CLIENT, id);
    thrown.mPosition = COORD3(2.0f, 1.5f, -1.0f);
    thrown.mVelocity = COORD3(3.0f, 4.0f, 0.0f);
    ASSERT_NE(thrown.mThrower.mActor, nullptr);
    mSession->Send(CLIENT, thrown);
    // Pump lets the event reach the other machine; without it the host's prop would still be where
    // it was spawned.
    mSession->Pump();

    for (int32_t machine : {HOST, CLIENT}) {
        SCOPED_TRACE(machine);
        cDynamicProp* prop = Prop(machine, id);
        ASSERT_NE(prop, nullptr);
        EXPECT_EQ(prop->mTransform->mPosition, COORD3(2.0f, 1.5f, -1.0f));
        const COORD3 velocity = prop->GetLinearVelocity();
        EXPECT_NEAR(velocity.x, 3.0f, 1e-4f);
        EXPECT_NEAR(velocity.y, 4.0f, 1e-4f);
        EXPECT_TRUE(IsLaunched(*prop));
        // Player 1 is fetched from the scene of the machine being checked. The owner must be that
        // scene's actor, so comparing both machines with one pointer would be wrong.
        EXPECT_EQ(prop->GetOwnerActor(), mSession->Scene(machine).GetPlayer(1)) << "each machine's own actor";
    }
}

TEST_F(HandlerPropsNetworkTest, APeersCreationUnderAnotherOwnersIdIsRefusedOverRealProps) {
    // The client asks for a prop under the host's own id: its own machine makes it, the host not.
    const int32_t hostsId = MakePropInstanceId(0, 77);
    cPropCreationParams params;
    params.mInstanceId = hostsId;
    params.mItemDefinition = mCrate.get();
    params.mName.Set("Crate", 5);
    cPropCreationRequestBroadcastEvent request;
    request.SetFromParams(params);
    mSession->Send(CLIENT, request);
    mSession->Pump();
    // Only the host's side is checked. The lookup has to come after Pump, or a null result would
    // merely mean that the request had not arrived yet.
    EXPECT_EQ(Prop(HOST, hostsId), nullptr);
}

// A prop's render bits are the player marks of its control word: a mark with clear wipes the other
// players' marks first, one without keeps them; the owner follows the highest mark.
TEST_F(HandlerPropsTest, APropsRenderBitsAreItsControlWordsPlayerMarks) {
    cDynamicProp* prop = Make(mCrate.get(), COORD3(0.0f, 0.0f, 0.0f), false);
    ASSERT_NE(prop, nullptr);
    cHandlerServices& services = AI().GetHandlerServices();
    ASSERT_TRUE(services.HasRenderOwner(prop));
    EXPECT_TRUE(services.HasRenderFlags(prop));
    EXPECT_FALSE(services.HasRenderOwner(nullptr));
    struct tStep {
        int32_t mPlayer;
        int32_t mMark;
        bool mClear;
        uint32_t mExpect[4];  // each player's mark afterwards
        int32_t mOwner;
    };
    // The steps build on one another. Player 3's mark of 1 is added beside player 1's mark of 2,
    // so the owner stays 1; player 2's mark with clear then wipes both and makes 2 the owner.
    // Index 4 lies past the four players, so the last step only clears, and the owner bits read 4.
    const tStep steps[] = {
        {1, 2, true, {0, 2, 0, 0}, 1},
        {3, 1, false, {0, 2, 0, 1}, 1},
        {2, 2, true, {0, 0, 2, 0}, 2},
        {4, 0, true, {0, 0, 0, 0}, 4},
    };
    for (const tStep& step : steps) {
        SCOPED_TRACE(step.mPlayer);
        services.SetRenderLayerBits(prop, step.mPlayer, step.mMark, step.mClear);
        // All four marks are read after each step, not just the one set, so that a mark wrongly
        // kept or wrongly wiped shows up as well.
        for (int32_t player = 0; player < 4; ++player)
            EXPECT_EQ(GetControlMark(*prop->mControl, player), step.mExpect[player]) << player;
        EXPECT_EQ(static_cast<int32_t>(*prop->mControl & CONTROL_OWNER_BITS), step.mOwner);
    }
    // A null prop must simply be ignored; getting past this call is the whole check.
    services.SetRenderLayerBits(nullptr, 0, 2, true);
}

// A peer moves a held prop to another bone: the bone is the prop's, the hold offset and rotation go to
// the item definition that every prop of it shares. A bone outside the skeleton or an offset that is
// not a number changes nothing.
TEST_F(HandlerPropsTest, APeersNewHoldBoneIsThePropsAndItsOffsetsTheDefinitions) {
    cDynamicProp* held = Make(mCrate.get(), COORD3(0.0f, 0.0f, 0.0f), false);
    cDynamicProp* other = Make(mCrate.get(), COORD3(2.0f, 0.0f, 0.0f), false);
    cGameActor* player = Scene().GetPlayer(0);
    ASSERT_TRUE(held && other && player);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct tCase {
        int32_t mBone;
        COORD3 mOffset;
        bool mTaken;
    };
    // The cases run in order on one prop. The bones -1 and NUM_BONE_SLOTS lie just outside either
    // end of the range. Bone 8 is first refused with the offset that is not a number and then
    // taken with a finite one, which shows that the offset was the reason.
    const tCase cases[] = {
        {15, COORD3(0.1f, 0.2f, 0.3f), true},
        {-1, COORD3(0.4f, 0.0f, 0.0f), false},
        {NUM_BONE_SLOTS, COORD3(0.4f, 0.0f, 0.0f), false},
        {8, COORD3(nan, 0.0f, 0.0f), false},
        {8, COORD3(0.5f, 0.6f, 0.7f), true},
    };
    ASSERT_EQ(held->mAttachBone, held->mCarryKind);
    // These two hold the last accepted values and change only on a taken case. After the refusals
    // the test thus still expects bone 15 and the offset (0.1, 0.2, 0.3).
    int32_t bone = held->mAttachBone;
    COORD3 offset = mCrate->mLocatorPositionOffset;
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.mBone);
        // A quarter turn about the y axis: 0.7071 is both the sine and the cosine of 45 degrees,
        // half the angle.
        const QUAT rotation(0.0f, 0.70710677f, 0.0f, 0.70710677f);
        cUpdatePropAttachmentDataBroadcastEvent update(player, held, c.mBone, c.mOffset, rotation);
        Send(update);
        if (c.mTaken) {
            bone = c.mBone;
            offset = c.mOffset;
            EXPECT_NEAR(mCrate->mLocatorOrientationOffset.y, rotation.y, 1e-3f);
        }
        EXPECT_EQ(held->mAttachBone, bone);
        // A refused update is refused before the release it raises, so the carry layer stays the bone.
        EXPECT_EQ(held->mCarryKind, bone);
        EXPECT_EQ(other->mAttachBone, 22) << "the other prop keeps its own bone";
        EXPECT_EQ(other->mCarryKind, cDynamicProp::LAYER_DEFAULT);
        EXPECT_EQ(mCrate->mLocatorPositionOffset.x, offset.x);
        EXPECT_EQ(mCrate->mLocatorPositionOffset.z, offset.z);
        EXPECT_EQ(other->mItemDef, mCrate.get()) << "the other prop shares the offsets";
    }
}

// A used-up portable prop stuck on a zombie leaves it: its value is that zombie, which lets it go.
TEST_F(HandlerPropsTest, AUsedUpPropStuckOnAZombieLeavesTheZombie) {
    cDynamicProp* prop = Make(mCrate.get(), COORD3(0.0f, 1.0f, 0.0f), false);
    ASSERT_NE(prop, nullptr);
    testsupport::cLoneZombie zombie(&Scene(), 5);
    std::unique_ptr<cPortableProp> own;
    cPortableProp* portable = prop->GetExtension() != nullptr ? prop->GetExtension()->AsPortableProp() : nullptr;
    // The test works whether or not the item gave its prop a portable extension. If not, it
    // installs one that it owns itself and has to take out again at the end.
    if (portable == nullptr) {
        own = std::make_unique<cPortableProp>(prop);
        prop->SetExtension(own.get());
        portable = own.get();
    }
    cHandlerServices& services = AI().GetHandlerServices();
    EXPECT_EQ(services.GetPortableValue(prop), 0u) << "on no zombie";
    // The record has no skeleton: the attachment takes the bone on the count it is told.
    struct cBonesServices : cGameObjectServices {
        int32_t GetZombieBoneCount(const cZombieInfo&) override { return 40; }
    } bones;
    cGameObjectServices& saved = GetGameObjectServices();
    SetGameObjectServices(&bones);
    tPortableAttachInfo info;
    info.mZombie = &zombie;
    info.mAttachPoint = 0;
    const bool attached = portable->AttachToZombie(info);
    SetGameObjectServices(&saved);
    ASSERT_TRUE(attached);
    EXPECT_EQ(services.GetPortableValue(prop), reinterpret_cast<tAIWord>(&zombie));

    constexpr uint32_t FLAG_LET_GO = 0x10;
    // Cleared beforehand, so that finding the bit set afterwards can only be the work of the
    // event.
    prop->mTransform->mFlag &= ~FLAG_LET_GO;
    cPropActionBroadcastEvent used;
    used.mAction = 0;
    used.mProp = prop;
    Send(used);
    EXPECT_NE(prop->mTransform->mFlag & FLAG_LET_GO, 0u) << "the zombie let the prop go";
    // The zombie and perhaps the extension are locals, but the prop lives until TearDown. The prop
    // is therefore detached from the one and stripped of the other before both go out of scope.
    portable->DetachFromZombie();
    if (own != nullptr) prop->SetExtension(nullptr);
}

// A destroyed prop may switch only to meshes its model has: its collision meshes and its drawn ones.
TEST_F(HandlerPropsTest, ThePropsMeshesADestructionMayNameAreThoseOfItsModel) {
    cDynamicProp* prop = Make(mCrate.get(), COORD3(0.0f, 0.0f, 0.0f), false);
    ASSERT_NE(prop, nullptr);
    cHandlerServices& services = AI().GetHandlerServices();
    EXPECT_EQ(services.GetCollisionMeshCount(prop), 0) << "no model";
    EXPECT_EQ(services.GetRenderMeshCount(prop), 0);
    testsupport::cPropModelBuilder builder;
    // Three meshes, of which only the last is flagged as collision. The collision count is thus 1,
    // while the render count is 3, because it takes in the collision mesh too.
    builder.Mesh("Sign", false).Mesh("Sign_dmg", false).Mesh("COL_Sign", true);
    cModel model = builder.Build();
    cTransModel instance{&model};
    prop->mModelInstance = &instance;
    EXPECT_EQ(services.GetCollisionMeshCount(prop), 1);
    EXPECT_EQ(services.GetRenderMeshCount(prop), 3);
    // The instance is a local of this test. TearDown releases the prop's effects before it clears
    // this pointer itself, so it must not be left pointing at a dead object.
    prop->mModelInstance = nullptr;
}

// An NPC taking a prop without a body keeps it in sync and hands it to its controller as its used prop.
TEST_F(HandlerPropsTest, AnNPCTakingAPropWithoutABodyMakesItItsUsedProp) {
    cDynamicProp* prop = Make(mCrate.get(), COORD3(1.0f, 0.0f, 0.0f), false);
    ASSERT_NE(prop, nullptr);
    // The missing body is a precondition, checked so that the test cannot quietly end up on the
    // path of a prop that has one.
    ASSERT_EQ(prop->GetPhysicsObject(), nullptr);
    cNPCActor* npc = Scene().GetNPC(0);
    ASSERT_NE(npc, nullptr);
    cSurvivorItem survivor;
    // The NPC is given a character definition before the event, and IsActive is checked to confirm
    // that it can take part.
    npc->SetCharacterDefinition(&survivor);
    ASSERT_TRUE(npc->IsActive());
    cPlayerAttachToObjectDataBroadcastEvent take;
    take.Set(npc, prop, 0, false);
    Send(take);
    EXPECT_EQ(npc->GetStatusInfo().mUseTarget, prop);
    EXPECT_NE(prop->mTransform->mFlag & tPropFlags::FLAG_KEPT_IN_SYNC, 0u);
    // The NPC belongs to the world and outlives both the prop and the local survivor item, so its
    // pointers to them are cleared here.
    npc->GetStatusInfo().mUseTarget = nullptr;
    npc->SetCharacterDefinition(nullptr);
}

// Global because the poster lambda captures nothing and needs somewhere to put the values it is
// handed.
std::vector<std::string> gTelemetryValues;

// A combination built for the local player is reported with the station's position as telemetry writes
// positions, and the result's name.
TEST_F(HandlerPropsTest, ACombinationBuiltHereIsReportedAtTheStationsPosition) {
    cComboStationItem workbench;
    workbench.mPropType = cComboStation::TYPE_WORKBENCH;
    workbench.SetName("Workbench", 9);
    cDynamicProp* station = Make(&workbench, COORD3(3.0f, 0.0f, -4.5f), false);
    ASSERT_NE(station, nullptr);
    ASSERT_NE(station->GetExtension(), nullptr);
    ASSERT_NE(station->GetExtension()->AsComboStation(), nullptr);
    cGameActor* player = Scene().GetPlayer(0);
    ASSERT_NE(player, nullptr);
    // The whole configuration is saved and restored straight after the Send, so the changed
    // setting is in force only while the event is handled.
    const tConfig saved = gConfig;
    gConfig.soak_test_timer_expired_DONT_USE = 1;
    gTelemetryValues.clear();
    AI().GetTelemetryManager()->SetPoster(
        [](const char*, int32_t count, const cStringName*, const cStringName* values) {
            // Only the values are kept, without their names, so the checks below ask whether a
            // text was reported at all, not under which name.
            for (int32_t i = 0; i < count; ++i) gTelemetryValues.push_back(values[i].GetText());
        });
    cCreateCombinationPropBroadcastEvent build;
    // The result is placed at y = 1 and the station stands at y = 0. The reported "3.0,0.0,-4.5"
    // can therefore only be the station's position, written with one decimal and no spaces.
    build.SetCreate(player, nullptr, nullptr, station, mCrate.get(), "Crate", COORD3(3.0f, 1.0f, -4.5f),
                    MakePropInstanceId(0, mNextRaw++), 0);
    Send(build);
    gConfig = saved;
    const auto has = [](const char* text) {
        return std::find(gTelemetryValues.begin(), gTelemetryValues.end(), text) != gTelemetryValues.end();
    };
    EXPECT_TRUE(has("combostation"));
    EXPECT_TRUE(has("3.0,0.0,-4.5"));
    EXPECT_TRUE(has("Crate"));
}

// A used-up prop leaves the world on its event: the environment throws it out of its holder's hands
// and destroys it with the next update.
TEST_F(HandlerPropsTest, AUsedUpPropIsThrownAwayOutOfItsHoldersHands) {
    cGameActor* player = mWorld->ActivePlayer(0);
    // Built by hand and not through Make, so the prop is not in mProps. The event marks it for
    // destruction, and TearDown must not destroy it a second time by pointer.
    tDynamicPropParams params;
    params.mItem = mCrate.get();
    params.mName = "Crate";
    params.mInstanceId = MakePropInstanceId(0, mNextRaw++);
    cDynamicProp* prop = Environment()->CreateDynamicProp(params);
    ASSERT_NE(prop, nullptr);
    // The prop is put straight into the right hand's slot, and GetHeldObject confirms that the
    // player counts as holding it before the event is sent.
    player->GetStatusInfo().mHoldSlots[cActorStatusInfo::HOLD_RIGHT_HAND] = tPropHandle::Of(prop);
    ASSERT_EQ(player->GetStatusInfo().GetHeldObject(), prop);
    cPropActionBroadcastEvent used;
    used.mAction = 0;
    used.mProp = prop;
    used.mActor = player;
    Send(used);
    // The prop is only marked at this point. Its memory is still valid because the destruction
    // waits for the next update, which this test does not run.
    EXPECT_NE(prop->mTransform->mFlag2 & cDynamicProp::FLAG2_PENDING_DESTROY, 0u) << "out of the world";
    EXPECT_EQ(player->GetStatusInfo().GetHeldObject(), nullptr);
}

// A level switch through a cooperative volume waits for every player to be free.
TEST_F(HandlerPropsTest, ACooperativeVolumeWantsEveryPlayerFree) {
    cTriggerVolume definition;
    cTriggerVolumeProp volume;
    volume.mDefinition = &definition;
    cHandlerServices& services = AI().GetHandlerServices();
    // The same volume is asked twice with only mCooperative changed in between, so the answer
    // depends on that flag alone. A null volume makes no demand.
    EXPECT_FALSE(services.VolumeDemandsFreePlayers(&volume));
    definition.mCooperative = true;
    EXPECT_TRUE(services.VolumeDemandsFreePlayers(&volume));
    EXPECT_FALSE(services.VolumeDemandsFreePlayers(nullptr));
    // The volume only borrows the definition, which is a local here, so it is unhooked before the
    // two are destroyed.
    volume.mDefinition = nullptr;
}

}  // namespace
