// The cannon: one user at a time, the held prop it drops, two shots with the reload, the deactivation
// and recharge, aiming from the camera, the owner-only active switch and the UV offset it renders with.
#include "source/common/ai/environmentmanager/cannon.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "library/physicslib/common/physicsobject.h"
#include "library/renderlib/testing/rendertesting.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/gameobjectfactory.h"
#include "source/common/ai/environmentmanager/portableprop.h"
#include "source/common/ai/environmentmanager/tests/testitems.h"
#include "source/common/ai/handlerservices.h"
#include "source/common/assets/assetfactoryobjects/item/gameobjectitems.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/tests/gametestworld.h"

namespace {

using testsupport::MakeItem;

// Answers the cannon's questions about players, camera and input from fields that a test sets, and
// records what the cannon asks for in return. SetUp installs it through SetCannonServices, so a
// test steers the aim with mHeading and mSecondAxis and pulls the trigger with mFire.
class cRecordingCannonServices : public cCannonServices {
public:
    // Compares addresses: only the actor stored in mSecond is player 1, and an actor that is not
    // it, mFirst included, is player 0. The fixture therefore has to fill mSecond before a test
    // mans the cannon with the second actor.
    int32_t GetPlayerIndex(const cGameActor& actor) override { return &actor == mSecond ? 1 : 0; }
    bool IsNetworkGameConnected() override { return mConnected; }
    COORD3 GetActorPosition(const cGameActor&) override { return {1.0f, 0.0f, 2.0f}; }
    float GetActorHeading(const cGameActor&) override { return mHeading; }
    bool GetCamera(COORD3& secondAxis, COORD3& view) override {
        secondAxis = mSecondAxis;
        view = mView;
        return true;
    }
    bool IsFirePressed(int32_t) override { return mFire; }
    // Each call adds one entry to both lists, so equal indices belong together and the lists show
    // the order in which the cannon was manned and left.
    void SetProxyCollision(cGameActor&, uint32_t filter, bool manning) override {
        mFilters.push_back(filter);
        mManning.push_back(manning);
    }
    cDynamicProp* GetHeldProp(const cGameActor&) override { return mHeld; }
    void DetachHeldObject(cGameActor&) override { ++mDrops; }
    // The null test comes first because building a std::string from null is undefined. Only
    // "CannonBall" resolves, the name that SetUp writes into the cannon's item, and a null
    // mProjectile plays an item that cannot be found.
    const cBaseItem* FindItem(cDynamicProp&, const char* name) override {
        return name != nullptr && std::string(name) == "CannonBall" ? mProjectile : nullptr;
    }
    const cGameActor* mSecond = nullptr;
    bool mConnected = false;
    float mHeading = 0.0f;
    COORD3 mSecondAxis{0.0f, 1.0f, 0.0f};
    COORD3 mView{0.0f, 0.0f, 1.0f};
    bool mFire = false;
    std::vector<uint32_t> mFilters;
    std::vector<bool> mManning;
    cDynamicProp* mHeld = nullptr;
    int32_t mDrops = 0;
    const cBaseItem* mProjectile = nullptr;
};

class cRecordingBroadcasts : public cGameObjectServices {
public:
    // Records the event but delivers it to nobody, so a deactivation the cannon sends does not
    // come back to it; a test has to call ReceiveSetActive itself. The casts rely on
    // mBroadcastType naming the event's real class. The launch fields hold the latest launch,
    // while mTypes keeps the whole history.
    void Broadcast(cDynamicProp&, cBroadcastEvent& event) override {
        mTypes.push_back(event.mBroadcastType);
        if (event.mBroadcastType == cCreateAndLaunchPropBroadcastEvent::TYPE) {
            const auto& launch = static_cast<const cCreateAndLaunchPropBroadcastEvent&>(event);
            mLaunchPosition = launch.mRequest.mParams.mPosition;
            mLaunchName = launch.mRequest.mParams.mName.GetText();
            mLaunchDirection = launch.mDirection;
        }
        if (event.mBroadcastType == 64)
            mActiveBits.push_back(static_cast<const cDynamicPropBitfieldBroadcastEvent&>(event).mFlag);
    }
    std::vector<int32_t> mTypes;
    std::vector<bool> mActiveBits;
    COORD3 mLaunchPosition, mLaunchDirection;
    std::string mLaunchName;
};

class CannonTest : public ::testing::Test {
protected:
    void SetUp() override {
        cGameObjectFactory::CreateInstance();
        mRenderObject = std::make_unique<rendertesting::cNullRenderObject>();
        ASSERT_TRUE(mRenderObject->IsCreated());
        // Both recorders are installed before the manager creates the cannon and are taken out
        // after the manager has ended, so they are in place for the cannon's whole life.
        SetCannonServices(&mServices);
        SetGameObjectServices(&mBroadcasts);
        mManager = std::make_unique<cEnvironmentManager>(&mWorld.Scene());
        mItem = MakeItem<cCannonItem>("Cannon");
        mItem->mItemName = cStringName("CannonBall");
        mBall = MakeItem<cPhysicsItem>("CannonBall");
        mServices.mProjectile = mBall.get();
        mFirst = std::make_unique<cPlayerActor>(&mWorld.Scene(), 0, 0);
        mSecond = std::make_unique<cPlayerActor>(&mWorld.Scene(), 0, 1);
        mServices.mSecond = mSecond.get();
        tDynamicPropParams params;
        params.mItem = mItem.get();
        params.mName = "Cannon";
        cDynamicProp* prop = mManager->CreateDynamicProp(params);
        // A prop without an extension gives null here instead of a crash, and the assertion below
        // then ends the set-up. Googletest skips the test body in that case but still runs
        // TearDown, which is why TearDown checks mCannon.
        mCannon = prop->GetExtension() != nullptr ? prop->GetExtension()->AsCannon() : nullptr;
        ASSERT_NE(mCannon, nullptr);
        // The body is a member of the fixture and only lent to the prop. TearDown takes the
        // pointer back before the manager ends.
        prop->mPhysicsObject = &mBody;
    }
    void TearDown() override {
        if (mCannon != nullptr) mCannon->GetOwner()->mPhysicsObject = nullptr;
        // The manager goes before the factory, the reverse of the order in SetUp, so the factory
        // instance still exists while the manager ends.
        mManager.reset();
        cGameObjectFactory::DestroyInstance();
        mRenderObject.reset();
        SetCannonServices(nullptr);
        SetGameObjectServices(nullptr);
    }
    // One frame of the scene's clock, then the cannon's update.
    void Frame(float seconds) {
        // The qualified name bypasses virtual dispatch and runs just the base class's update. It
        // has to come before the cannon's update, so that the cannon sees the new time in the same
        // frame.
        mWorld.Scene().cSceneBase::Update(seconds);
        mCannon->Update(seconds);
    }
    // Counts over the whole recorded history, which is not cleared within a test. Expected values
    // are therefore running totals: a refused shot shows as an unchanged number.
    int32_t Launches() const {
        int32_t count = 0;
        for (int32_t type : mBroadcasts.mTypes) count += type == cCreateAndLaunchPropBroadcastEvent::TYPE ? 1 : 0;
        return count;
    }

    gametest::cGameWorld mWorld;
    cRecordingCannonServices mServices;
    cRecordingBroadcasts mBroadcasts;
    std::unique_ptr<rendertesting::cNullRenderObject> mRenderObject;
    std::unique_ptr<cEnvironmentManager> mManager;
    std::unique_ptr<cCannonItem> mItem;
    std::unique_ptr<cPhysicsItem> mBall;
    std::unique_ptr<cPlayerActor> mFirst, mSecond;
    cPhysicsObject mBody;
    cCannon* mCannon = nullptr;
};

// Use works as a toggle for the actor at the cannon: its first call mans, its next one leaves, and
// both return true. A call by another actor in between returns false and changes neither user nor
// owner.
TEST_F(CannonTest, OneActorAtATimeMansTheCannonAndOnlyItLeaves) {
    EXPECT_STREQ(mCannon->GetTypeName(), "Cannon");
    EXPECT_EQ(mCannon->GetNumAttachSlots(), 5);
    EXPECT_TRUE(mCannon->MayPassOwnership());
    EXPECT_TRUE(mCannon->Use(mFirst.get()));
    EXPECT_EQ(mCannon->GetUser(), mFirst.get());
    EXPECT_EQ(mCannon->GetOwnerPlayer(), 0);
    EXPECT_FALSE(mCannon->MayPassOwnership());
    EXPECT_FALSE(mCannon->Use(mSecond.get()));
    EXPECT_EQ(mCannon->GetUser(), mFirst.get());
    EXPECT_TRUE(mCannon->Use(mFirst.get()));
    EXPECT_EQ(mCannon->GetUser(), nullptr);
    // Three calls of Use give just two collision changes, one for manning and one for leaving,
    // because the refused actor's collision is not touched.
    EXPECT_EQ(mServices.mFilters, (std::vector<uint32_t>{1u, 0x131f9dbu}));
    EXPECT_EQ(mServices.mManning, (std::vector<bool>{true, false}));
}

// The engagement the player's use sends mans the cannon through the handlers' default, and a second
// one lets it go.
TEST_F(CannonTest, AnEngagementMansTheCannonThroughItsOwnUse) {
    cHandlerServices handlers;
    handlers.EngageActor(mCannon->GetOwner(), mFirst.get());
    EXPECT_EQ(mCannon->GetUser(), mFirst.get());
    handlers.EngageActor(mCannon->GetOwner(), mFirst.get());
    EXPECT_EQ(mCannon->GetUser(), nullptr);
}

TEST_F(CannonTest, ManningDropsAHeldPropExceptTheElkHorn) {
    auto horn = MakeItem<cPhysicsItem>("ElkHorn");
    auto plank = MakeItem<cPhysicsItem>("Plank");
    struct tCase {
        const cPhysicsItem* mItem;
        int32_t mDrops;
    } cases[] = {{horn.get(), 0}, {plank.get(), 1}};
    for (const tCase& c : cases) {
        tDynamicPropParams params;
        params.mItem = c.mItem;
        params.mName = c.mItem->GetName();
        // The held prop has to be in place before Use, since manning is the moment at which the
        // cannon looks at the actor's hands.
        mServices.mHeld = mManager->CreateDynamicProp(params);
        mServices.mDrops = 0;
        mCannon->Use(mFirst.get());
        EXPECT_EQ(mServices.mDrops, c.mDrops) << c.mItem->GetName();
        // Leaves the cannon, so that the next case's Use mans it again and is not taken as
        // leaving.
        mCannon->Use(mFirst.get());
    }
}

TEST_F(CannonTest, TwoShotsWithAReloadThenInactiveAndRefilledButStillInactive) {
    mCannon->Use(mFirst.get());
    mServices.mView = COORD3(0.0f, 0.0f, 1.0f);
    mCannon->Fire();
    mCannon->Fire();  // within the reload
    // The second call falls into the reload: it launches nothing and costs no shot, so one of the
    // two shots is left.
    EXPECT_EQ(Launches(), 1);
    EXPECT_EQ(mCannon->GetShots(), 1);
    EXPECT_EQ(mBroadcasts.mLaunchName, "CannonProjectile");
    EXPECT_FLOAT_EQ(mBroadcasts.mLaunchPosition.x, 1.0f);
    // The recorder puts the actor at (1, 0, 2) and the view along +z. The launch point (1, 1.5, 4)
    // lies 1.5 above that position and 2 further along the view.
    EXPECT_FLOAT_EQ(mBroadcasts.mLaunchPosition.y, 1.5f);
    EXPECT_FLOAT_EQ(mBroadcasts.mLaunchPosition.z, 4.0f);
    // A frame of 2.1 s is long enough to end the reload, so the following call fires the second
    // and last shot.
    Frame(2.1f);
    mCannon->Fire();
    EXPECT_EQ(Launches(), 2);
    EXPECT_EQ(mCannon->GetShots(), 0);
    for (int32_t i = 0; i < 10; ++i) {
        Frame(0.5f);
        mCannon->Fire();  // no shots left, whatever the time
    }
    EXPECT_EQ(Launches(), 2);
    // Ten more calls of Fire send no further deactivation: the one false was sent when the shots
    // ran out. After these 5 s the recharge is still running.
    EXPECT_EQ(mBroadcasts.mActiveBits, (std::vector<bool>{false}));
    EXPECT_GT(mCannon->GetRecharge(), 0.0f);
    // The event reaches this machine from the owner, as the broadcast would deliver it.
    EXPECT_TRUE(mCannon->ReceiveSetActive(0, false));
    EXPECT_FALSE(mCannon->IsActive());
    // Twelve more seconds complete the recharge. The two shots are back but the cannon stays
    // inactive, so Fire still launches nothing until Reset switches it on.
    for (int32_t i = 0; i < 12; ++i) Frame(1.0f);
    EXPECT_EQ(mCannon->GetShots(), 2);
    EXPECT_FALSE(mCannon->IsActive());
    mCannon->Fire();
    EXPECT_EQ(Launches(), 2);
    mCannon->Reset();
    EXPECT_TRUE(mCannon->IsActive());
}

TEST_F(CannonTest, OnlyAPhysicsProjectileThatExistsIsFired) {
    mCannon->Use(mFirst.get());
    // The name matches but the item is a plain cBaseItem, not a physics item, so there is nothing
    // to launch. This and the missing item below both leave the two shots untouched.
    auto other = MakeItem<cBaseItem>("CannonBall");
    mServices.mProjectile = other.get();
    mCannon->Fire();
    mServices.mProjectile = nullptr;
    mCannon->Fire();
    EXPECT_EQ(Launches(), 0);
    EXPECT_EQ(mCannon->GetShots(), 2);
}

TEST_F(CannonTest, AimingTurnsWithTheUserAndPitchesWithTheCameraEvenPastUnitLength) {
    mCannon->Use(mFirst.get());
    mServices.mHeading = 1.0f;
    // The literal becomes the first float above 1. An arc cosine of a value above 1 is NaN, which
    // would spoil the barrel's rotation, so the expected result is no pitch at all: w is 1.
    mServices.mSecondAxis = COORD3(0.0f, 1.0000001f, 0.0f);
    Frame(0.1f);
    const QUAT& barrel = mCannon->GetBarrelRotation();
    EXPECT_FALSE(std::isnan(barrel.w));
    EXPECT_NEAR(barrel.w, 1.0f, 1e-6f);
    const QUAT rotation = mCannon->GetOwner()->mTransform->mRotation;
    // A quaternion holds the sine of half the angle: a heading of 1 radian about y gives sin(0.5),
    // about 0.479.
    EXPECT_NEAR(rotation.y, std::sin(0.5f), 1e-5f);
    // Looking 60 degrees down from up: the barrel pitches by -60 degrees about x.
    mServices.mSecondAxis = COORD3(0.0f, 0.5f, 0.8660254f);
    mServices.mFire = true;
    Frame(0.1f);
    // The y part 0.5 is the cosine of 60 degrees. Half of the pitch is -30 degrees or -0.5235988
    // radians, so x is about -0.5.
    EXPECT_NEAR(mCannon->GetBarrelRotation().x, std::sin(-0.5235988f), 1e-5f);
    EXPECT_EQ(Launches(), 1);
    // A machine that does not own the cannon neither aims nor fires.
    mCannon->SetOwner(1);
    // The trigger is still held and 2.5 s are longer than the reload, so the lost ownership alone
    // keeps the count at 1.
    Frame(2.5f);
    EXPECT_EQ(Launches(), 1);
}

TEST_F(CannonTest, TheActiveSwitchIsTakenOnlyFromTheOwningPlayer) {
    mCannon->Use(mFirst.get());
    // Manning by mFirst made player 0 the owner, so the same event from player 1 is refused with
    // false and leaves the state as it was.
    EXPECT_FALSE(mCannon->ReceiveSetActive(1, false));
    EXPECT_TRUE(mCannon->IsActive());
    EXPECT_TRUE(mCannon->ReceiveSetActive(0, false));
    EXPECT_FALSE(mCannon->IsActive());
}

TEST_F(CannonTest, AConnectedGameRepairsADisagreeingOwner) {
    mCannon->Use(mSecond.get());
    // Makes owner and user disagree: player 1 mans the cannon while player 0 is entered as its
    // owner. One frame in a connected game sets the owner back to the user's index.
    mCannon->SetOwner(0);
    mServices.mConnected = true;
    Frame(0.1f);
    EXPECT_EQ(mCannon->GetOwnerPlayer(), 1);
}

TEST_F(CannonTest, RenderShowsTheActiveStateInTheFirstOffsetPairAndRestoresTheDefault) {
    const cShaderConstantSetStack& stack = *cSubmitRender::Instance().GetShaderConstantSetStack();
    mCannon->Use(mFirst.get());
    for (bool active : {true, false}) {
        mCannon->ReceiveSetActive(0, active);
        mCannon->BeginUVOffset();
        EXPECT_EQ(stack.GetDepth(), 1);
        for (const char* name : {"gUVOffset01", "gUVOffset23", "gUVOffset45"}) {
            const COORD4* value = rendertesting::LastPushedConstant(name);
            ASSERT_NE(value, nullptr) << name;
            // Index 9 is the first character behind "gUVOffset", so '0' picks gUVOffset01. Its x
            // is 0.5 while active and 1 while inactive, and the other two constants are pushed as
            // zeros in both states.
            const COORD4 expected{name[9] == '0' ? (active ? 0.5f : 1.0f) : 0.0f, 0.0f, 0.0f, 0.0f};
            EXPECT_EQ(*value, expected) << name;
        }
        mCannon->EndUVOffset();
        EXPECT_EQ(stack.GetDepth(), 0);
    }
    const int32_t nodes = stack.GetNodeCount();
    mCannon->PrepareRender(0.0f, nullptr);
    // PrepareRender does one balanced begin and end of its own: one more node, and a depth of 0
    // afterwards. The three releases are the loop's two rounds plus this one, so the count relies
    // on the stack starting at zero in this test.
    EXPECT_EQ(stack.GetNodeCount(), nodes + 1);
    EXPECT_EQ(stack.GetDepth(), 0);
    EXPECT_EQ(stack.GetReleaseCount(), 3);
}

}  // namespace
