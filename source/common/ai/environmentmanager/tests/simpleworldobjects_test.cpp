// The small world objects: the factory makes each from its item, the utility object's spin, hit spin,
// fire and end, the gate's stages, the watch's marker and scale, the instant dummy and the blocking
// volume's meshes.
#include "source/common/ai/environmentmanager/simpleworldobjects.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "source/common/ai/aimanager.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/gameobjectfactory.h"
#include "source/common/ai/environmentmanager/prophitreactions.h"
#include "source/common/ai/environmentmanager/tests/propmodelbuilder.h"
#include "source/common/ai/environmentmanager/tests/testitems.h"
#include "source/common/ai/prestigepointsmanager/prestigepointsmanager.h"
#include "source/common/assets/assetfactoryobjects/item/gameobjectitems.h"
#include "source/common/assets/assetfactoryobjects/item/simpleitems.h"
#include "source/common/assets/assetfactoryobjects/item/weapon/weaponitems.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/tests/gametestworld.h"

namespace {

using testsupport::MakeItem;

// Installed through SetWorldObjectServices in SetUp, this recorder appends each request to a list
// in call order, so a test can compare whole sequences. What it answers comes from fields the test
// sets first, such as mAnimationLength and mMarker.
class cRecordingWorldServices : public cWorldObjectServices {
public:
    float GetAnimationLength(const cDynamicProp&) override { return mAnimationLength; }
    void SetAnimationLooping(cDynamicProp&, bool looping) override { mLooping.push_back(looping); }
    void DestroyProp(cDynamicProp& prop) override { mDestroyed.push_back(&prop); }
    // The handle is the number of effects recorded so far, so the first effect gets 1 and the
    // second 2. Clearing mEffects restarts the handles at 1, which the gate test counts on at each
    // stage.
    int32_t SpawnEffect(int32_t id, const COORD3& at) override {
        mEffects.push_back({id, at});
        return static_cast<int32_t>(mEffects.size());
    }
    void StopEffect(int32_t handle) override { mStopped.push_back(handle); }
    // Bank and event are joined into one string, so a single comparison checks both.
    void PlayAudioEvent(cDynamicProp&, const char* bank, const char* event) override {
        mSounds.push_back(std::string(bank) + "/" + event);
    }
    void OnFullTurn(cDynamicProp&) override { ++mFullTurns; }
    void OnPropBurning(cDynamicProp&) override { ++mBurnings; }
    // Node 1 spans 1.0 to 1.5 and the others 0.5 to 1.2. Neither covers the whole 0.5 to 1.5, so
    // the rack test passes only if the object joins the two ranges.
    bool GetNodeHeightBounds(const cDynamicProp&, int32_t node, float& low, float& high) override {
        low = node == 1 ? 1.0f : 0.5f;
        high = node == 1 ? 1.5f : 1.2f;
        return true;
    }
    tObjectReference GetWatchMarkerSource() override { return mMarker; }
    void PushSelfIllumination(uint32_t constant) override { mPushed.push_back(constant); }
    void PopShaderConstants() override { ++mPops; }

    struct tEffect {
        int32_t mId;
        COORD3 mAt;
    };
    // A negative length means the length is not known, and an instant dummy then stays. Tests that
    // want it to end set a real length.
    float mAnimationLength = -1.0f;
    std::vector<bool> mLooping;
    std::vector<cDynamicProp*> mDestroyed;
    std::vector<tEffect> mEffects;
    std::vector<int32_t> mStopped;
    std::vector<std::string> mSounds;
    int32_t mFullTurns = 0;
    int32_t mBurnings = 0;
    tObjectReference mMarker;
    std::vector<uint32_t> mPushed;
    int32_t mPops = 0;
};

class cRecordingBroadcasts : public cGameObjectServices {
public:
    // The type number is compared before the cast, because static_cast checks nothing at run time.
    // mSwapState keeps only the last state sent, while mSent keeps the type of each event.
    void Broadcast(cDynamicProp&, cBroadcastEvent& event) override {
        mSent.push_back(event.mBroadcastType);
        if (event.mBroadcastType == cSwapPropStateBroadcastEvent::TYPE)
            mSwapState = static_cast<cSwapPropStateBroadcastEvent&>(event).mState;
    }
    std::vector<int32_t> mSent;
    // Stays -1 until a swap event has been seen, so it cannot be mistaken for the state 2 that the
    // expiry test expects.
    int32_t mSwapState = -1;
};

class cRecordingMoney : public cDynamicPropServices {
public:
    void PlayMoneyReaction(cDynamicProp&, int32_t money) override { mMoney.push_back(money); }
    std::vector<int32_t> mMoney;
};

class SimpleWorldObjectsTest : public ::testing::Test {
protected:
    // The factory must exist before any prop is made, and the recorders are installed before the
    // manager, so whatever the props ask for from their creation on is recorded.
    void SetUp() override {
        cGameObjectFactory::CreateInstance();
        SetWorldObjectServices(&mServices);
        SetGameObjectServices(&mBroadcasts);
        SetDynamicPropServices(&mMoney);
        mManager = std::make_unique<cEnvironmentManager>(&mWorld.Scene());
    }
    // The props only borrow the fixture's model instances, so those pointers are cleared before
    // the manager goes. The services are set back to null because the recorders die with the
    // fixture and the installed pointers would otherwise outlive them.
    void TearDown() override {
        for (cDynamicProp* prop : mWithModels) prop->mModelInstance = nullptr;
        mManager.reset();
        cGameObjectFactory::DestroyInstance();
        SetWorldObjectServices(nullptr);
        SetGameObjectServices(nullptr);
        SetDynamicPropServices(nullptr);
    }
    // The fixture keeps the item and the test gets a plain pointer, so it can set fields before
    // the prop is made. The items live on after TearDown has reset the manager, so no prop
    // outlives its item.
    template <typename tItem>
    tItem* Item(const char* name) {
        auto item = MakeItem<tItem>(name);
        tItem* raw = item.get();
        mItems.push_back(std::move(item));
        return raw;
    }
    // With no name given, params.mName stays null. The gate and the watch are made with a prop
    // name as well as an item name.
    cDynamicProp* Make(const cBaseItem* item, const char* name = nullptr) {
        tDynamicPropParams params;
        params.mItem = item;
        params.mName = name;
        return mManager->CreateDynamicProp(params);
    }
    // The instance is built on a pointer to the model, so the model is stored first. Both sit
    // behind unique_ptr and keep their addresses while the vectors grow. TearDown writes to each
    // prop listed in mWithModels, so a prop given a model here must not be destroyed within the
    // test.
    void GiveModel(cDynamicProp* prop, const testsupport::cPropModelBuilder& builder) {
        mModels.push_back(std::make_unique<cModel>(builder.Build()));
        mInstances.push_back(std::make_unique<cTransModel>(&*mModels.back(), true, true));
        prop->mModelInstance = mInstances.back().get();
        mWithModels.push_back(prop);
    }
    // The item's switches are set before the prop is made from it. Spin by attacks is on for each
    // utility object made here, while burning is on only when asked for. The result is null if the
    // prop or its extension was not made, and it belongs to the prop.
    cUtilityObject* MakeUtility(const char* name, bool fire = false) {
        cUtilityItem* item = Item<cUtilityItem>(name);
        item->mCanBeSetOnFire = fire;
        item->mCanBeRotatedByAttacks = true;
        cDynamicProp* prop = Make(item);
        return prop != nullptr && prop->GetExtension() != nullptr ? prop->GetExtension()->AsUtilityObject() : nullptr;
    }

    // Members are destroyed in reverse order, so the model instances go before the models they
    // point to, and the world goes last.
    gametest::cGameWorld mWorld;
    cRecordingWorldServices mServices;
    cRecordingBroadcasts mBroadcasts;
    cRecordingMoney mMoney;
    std::unique_ptr<cEnvironmentManager> mManager;
    std::vector<std::unique_ptr<cBaseItem>> mItems;
    std::vector<std::unique_ptr<cModel>> mModels;
    std::vector<std::unique_ptr<cTransModel>> mInstances;
    std::vector<cDynamicProp*> mWithModels;
};

// The crate and the gate share one item class, so only their names can tell them apart; the watch
// likewise comes from an ordinary tool item.
TEST_F(SimpleWorldObjectsTest, TheFactoryMakesEachObjectFromItsItem) {
    struct tCase {
        cDynamicProp* mProp;
        int32_t mType;
        const char* mName;
    };
    const tCase cases[] = {
        {Make(Item<cBlockingVolumeItem>("Wall")), GAMEOBJECT_BLOCKING_VOLUME, "BlockingVolume"},
        {Make(Item<cDummyObjectItem>("Dummy")), GAMEOBJECT_DUMMY_OBJECT, "DummyObject"},
        {Make(Item<cUtilityItem>("Crate")), GAMEOBJECT_UTILITY_OBJECT, "UtilityObject"},
        {Make(Item<cUtilityItem>("SafehouseGate"), "SafehouseGate"), GAMEOBJECT_SAFEHOUSE_GATE, "SafehouseGate"},
        {Make(Item<cToolItem>("fe_watch"), "fe_watch"), GAMEOBJECT_WATCH_OBJECT, "WatchObject"},
    };
    for (const tCase& c : cases) {
        ASSERT_NE(c.mProp, nullptr) << c.mName;
        cDynamicPropExtension* object = c.mProp->GetExtension();
        ASSERT_NE(object, nullptr) << c.mName;
        EXPECT_EQ(object->GetType(), c.mType);
        EXPECT_STREQ(object->GetTypeName(), c.mName);
        // Asked for its own type number, an object must answer with itself.
        EXPECT_EQ(object->AnswerQuery(c.mType), object) << c.mName;
        EXPECT_EQ(object->AsPortableProp(), nullptr) << c.mName;
    }
}

// A step turns the object by 0.05 of its speed and then keeps 0.99 of that speed. The angle uses
// the speed before the loss: 200 turns 10 degrees and leaves 198.
TEST_F(SimpleWorldObjectsTest, SpinDecaysEachStepAndASmallSpeedIsCleared) {
    cUtilityObject* crate = MakeUtility("Crate");
    ASSERT_NE(crate, nullptr);
    struct tCase {
        float mSpeed;
        float mSpeedAfter;
        float mAngleAfter;
    };
    // The third case sits at the edge: 1.01 x 0.99 = 0.9999, which already counts as small and
    // becomes 0, yet the step still turned the crate by 1.01 x 0.05 = 0.0505.
    const tCase cases[] = {{1.0f, 0.0f, 0.05f}, {-1.0f, 0.0f, -0.05f}, {1.01f, 0.0f, 0.0505f}, {200.0f, 198.0f, 10.0f}};
    for (const tCase& c : cases) {
        // Angle and rotation would add up from case to case, so both start fresh. The check after
        // the loop then sees the last case's 10 degrees alone.
        crate->Reset();
        crate->GetOwner()->mTransform->mRotation = QUAT();
        crate->SetSpinSpeed(c.mSpeed);
        crate->Update(0.016f);
        EXPECT_NEAR(crate->GetSpinSpeed(), c.mSpeedAfter, 1e-4f) << c.mSpeed;
        EXPECT_NEAR(crate->GetSpinAngle(), c.mAngleAfter, 1e-5f) << c.mSpeed;
    }
    // The last step turned the crate 10 degrees about its up axis.
    const COORD3 forward = crate->GetOwner()->mTransform->mRotation.RotateVector(COORD3(0.0f, 0.0f, 1.0f));
    // atan2 of x and z gives the heading of the turned forward vector in radians, and 0.017453292
    // is one degree in radians.
    EXPECT_NEAR(std::atan2(forward.x, forward.z), 10.0f * 0.017453292f, 1e-4f);
    EXPECT_NEAR(forward.y, 0.0f, 1e-5f);
    // 200 then 198: each step keeps 0.99 of the last.
    crate->Update(0.016f);
    EXPECT_NEAR(crate->GetSpinSpeed(), 196.02f, 1e-3f);
}

TEST_F(SimpleWorldObjectsTest, AFullTurnEitherWayResetsTheAngleAndIsReportedOnce) {
    cUtilityObject* crate = MakeUtility("Crate");
    crate->mSpinAngle = 359.0f;
    crate->SetSpinSpeed(20.0f);  // one degree this step: exactly 360
    crate->Update(0.016f);
    EXPECT_EQ(crate->GetSpinAngle(), 0.0f);
    EXPECT_EQ(mServices.mFullTurns, 1);
    // The same limit on the other side: -10 x 0.05 = -0.5 takes -359.5 to -360, and reaching the
    // limit is enough for a full turn.
    crate->mSpinAngle = -359.5f;
    crate->SetSpinSpeed(-10.0f);
    crate->Update(0.016f);
    EXPECT_EQ(crate->GetSpinAngle(), 0.0f);
    EXPECT_EQ(mServices.mFullTurns, 2);
    // From angle 0 this step moves only half a degree, so the count must stay at 2.
    crate->SetSpinSpeed(10.0f);
    crate->Update(0.016f);
    EXPECT_EQ(mServices.mFullTurns, 2);
}

// The spin comes from two horizontal unit vectors, o from the hit point to the centre and n along
// the push: 40 x (n.z x o.x - n.x x o.z). Height and strength of the push drop out, so (0, 3, 2)
// counts as (0, 1). Each hit adds to the speed already there.
TEST_F(SimpleWorldObjectsTest, HitsAtRightAnglesSpinUpToTheLimitAndHitsThroughTheCentreDoNot) {
    cUtilityObject* crate = MakeUtility("Crate");
    crate->GetOwner()->mTransform->mPosition = COORD3(0.0f, 0.0f, 0.0f);
    // Straight through the centre: no turn.
    crate->ApplyHitSpin(COORD3(1.0f, 0.0f, 0.0f), COORD3(-5.0f, 0.0f, 0.0f));
    EXPECT_EQ(crate->GetSpinSpeed(), 0.0f);
    // o = (-1, 0), n = (0, 1): 40 x (1 x -1 - 0) = -40; the other way +40.
    crate->ApplyHitSpin(COORD3(1.0f, 0.0f, 0.0f), COORD3(0.0f, 3.0f, 2.0f));
    EXPECT_FLOAT_EQ(crate->GetSpinSpeed(), -40.0f);
    crate->ApplyHitSpin(COORD3(1.0f, 0.0f, 0.0f), COORD3(0.0f, 0.0f, -2.0f));
    EXPECT_FLOAT_EQ(crate->GetSpinSpeed(), 0.0f);
    // The speed is 0 here, so 17 hits of 40 give 680, one step below the limit. The next hit
    // reaches 720 exactly and the one after it changes nothing.
    for (int32_t i = 0; i < 17; ++i) crate->ApplyHitSpin(COORD3(1.0f, 0.0f, 0.0f), COORD3(0.0f, 0.0f, -1.0f));
    EXPECT_FLOAT_EQ(crate->GetSpinSpeed(), 680.0f);
    crate->ApplyHitSpin(COORD3(1.0f, 0.0f, 0.0f), COORD3(0.0f, 0.0f, -1.0f));
    EXPECT_FLOAT_EQ(crate->GetSpinSpeed(), 720.0f);
    crate->ApplyHitSpin(COORD3(1.0f, 0.0f, 0.0f), COORD3(0.0f, 0.0f, -1.0f));
    EXPECT_FLOAT_EQ(crate->GetSpinSpeed(), 720.0f);
    // A vertical push has no horizontal direction and counts as (0, 1).
    crate->SetSpinSpeed(0.0f);
    crate->ApplyHitSpin(COORD3(1.0f, 0.0f, 0.0f), COORD3(0.0f, -4.0f, 0.0f));
    EXPECT_FLOAT_EQ(crate->GetSpinSpeed(), -40.0f);
}

// The rack's item has the same switches as the crate's, so what sets it apart is its name and its
// model.
TEST_F(SimpleWorldObjectsTest, ARackTurnsOnItsRailsOnlyByHitsAtTheirHeight) {
    cUtilityObject* rack = MakeUtility("ClothingRack");
    rack->GetOwner()->mTransform->mPosition = COORD3(0.0f, 0.0f, 0.0f);
    testsupport::cPropModelBuilder builder;
    // The order of the bones gives their numbers: root 0, rails 1, stand 2. The recorder's height
    // ranges and the joint read below both depend on rails being 1.
    builder.Bone("root", -1, COORD3()).Bone("rails", 0, COORD3()).Bone("stand", 0, COORD3());
    GiveModel(rack->GetOwner(), builder);
    // The two nodes span 0.5 to 1.5.
    rack->ApplyHitSpin(COORD3(1.0f, 1.6f, 0.0f), COORD3(0.0f, 0.0f, 1.0f));
    rack->ApplyHitSpin(COORD3(1.0f, 0.4f, 0.0f), COORD3(0.0f, 0.0f, 1.0f));
    EXPECT_EQ(rack->GetSpinSpeed(), 0.0f);
    // A hit exactly at the lower edge, 0.5, still counts. The two before it, at 1.6 and 0.4, were
    // just outside the range.
    rack->ApplyHitSpin(COORD3(1.0f, 0.5f, 0.0f), COORD3(0.0f, 0.0f, 1.0f));
    EXPECT_FLOAT_EQ(rack->GetSpinSpeed(), -40.0f);
    // The rails turn, not the prop.
    rack->Update(0.016f);
    // An untouched rotation has w of exactly 1, so any turn of the whole prop would show here.
    EXPECT_EQ(rack->GetOwner()->mTransform->mRotation.w, 1.0f);
    EXPECT_NE(rack->GetOwner()->mModelInstance->GetJoints()[1].mRotation.y, 0.0f);
    // Without its model a rack stops.
    rack->GetOwner()->mModelInstance = nullptr;
    rack->Update(0.016f);
    EXPECT_EQ(rack->GetSpinSpeed(), 0.0f);
}

// mBurnings counts starts and not calls: two fire hits on the crate give one, and the rock, whose
// item cannot burn, gives none.
TEST_F(SimpleWorldObjectsTest, FireStartsTheBurnOnceAndOnlyForItemsThatBurn) {
    cUtilityObject* crate = MakeUtility("Crate", true);
    cUtilityObject* rock = MakeUtility("Rock", false);
    crate->GetOwner()->OnFireDamage();
    crate->GetOwner()->OnFireDamage();
    rock->GetOwner()->OnFireDamage();
    EXPECT_TRUE(crate->IsBurning());
    EXPECT_FALSE(rock->IsBurning());
    EXPECT_EQ(mServices.mBurnings, 1);
    // The blast's switch: off, then on again starts a new burn.
    crate->SetBurning(false);
    EXPECT_FALSE(crate->IsBurning());
    crate->SetBurning(true);
    crate->SetBurning(true);
    EXPECT_TRUE(crate->IsBurning());
    // Switching off reported nothing, and switching on twice reported one new start, so the total
    // is 2.
    EXPECT_EQ(mServices.mBurnings, 2);
    // A blast's start sets only a utility object that can burn and is not burning yet.
    cPropReactionServices blast;
    cUtilityObject* barrel = MakeUtility("Barrel", true);
    blast.StartUtilityObject(*barrel->GetOwner());
    blast.StartUtilityObject(*barrel->GetOwner());
    blast.StartUtilityObject(*rock->GetOwner());
    EXPECT_TRUE(barrel->IsBurning());
    EXPECT_FALSE(rock->IsBurning());
    // Of the three blast calls only the barrel's first one starts a burn, which takes the count
    // from 2 to 3.
    EXPECT_EQ(mServices.mBurnings, 3);
}

TEST_F(SimpleWorldObjectsTest, AStartedUtilityObjectIsReportedToThePrestigeManagerOnce) {
    SetWorldObjectServices(nullptr);  // the defaults report to the scene's managers
    cPrestigePointsManager* prestige = mWorld.Scene().GetAIManager()->GetPrestigePointsManager();
    ASSERT_NE(prestige, nullptr);
    cPropReactionServices blast;
    cUtilityObject* first = MakeUtility("Barrel", true);
    cUtilityObject* second = MakeUtility("Crate", true);
    cUtilityObject* third = MakeUtility("Box", true);
    blast.StartUtilityObject(*first->GetOwner());
    blast.StartUtilityObject(*first->GetOwner());
    // The second start of the same barrel must not take the second place as well, so that place is
    // still empty.
    EXPECT_EQ(prestige->mTracked[0].mProp, first->GetOwner());
    EXPECT_EQ(prestige->mTracked[1].mProp, nullptr);
    second->SetBurning(true);
    third->SetBurning(true);  // the pair is full
    EXPECT_EQ(prestige->mTracked[1].mProp, second->GetOwner());
    // Finding no free place in the pair does not stop the object from burning.
    EXPECT_TRUE(third->IsBurning());
    // The entries point at props of this test, and the scene's manager outlives them, so they are
    // emptied before TearDown resets the props' manager.
    prestige->mTracked[0] = prestige->mTracked[1] = {};
}

TEST_F(SimpleWorldObjectsTest, AnExpiredUtilityObjectDropsItsMoneyOnceAndSwapsToStateTwo) {
    cUtilityObject* crate = MakeUtility("Crate");
    // The low bits of the reaction word hold 3, which is the amount paid out below; bit 10 is no
    // part of that amount.
    crate->GetOwner()->mReaction = (1u << 10) | 3u;
    crate->Expire();
    crate->Expire();
    EXPECT_EQ(mMoney.mMoney, std::vector<int32_t>{3});
    EXPECT_EQ(mBroadcasts.mSwapState, 2);
    // Only the money is held back the second time: each Expire sends its own swap event, so two
    // calls send two.
    EXPECT_EQ(mBroadcasts.mSent,
              (std::vector<int32_t>{cSwapPropStateBroadcastEvent::TYPE, cSwapPropStateBroadcastEvent::TYPE}));
}

// Both are made the same way apart from the name: the poster starts with paint 0, and the crate
// has -1.
TEST_F(SimpleWorldObjectsTest, PostersStartUnpainted) {
    EXPECT_EQ(MakeUtility("QuellixPoster")->GetOwner()->mPaint, 0.0f);
    EXPECT_EQ(MakeUtility("Crate")->GetOwner()->mPaint, -1.0f);
}

// A new gate is at stage 5, where nothing runs. Stages 1 to 4 each start two spark effects and one
// sound, run for their hold time and then stop both effects.
TEST_F(SimpleWorldObjectsTest, EachGateStageRunsForItsTimeWithSparksAndSounds) {
    cDynamicProp* prop = Make(Item<cUtilityItem>("SafehouseGate"), "SafehouseGate");
    cSafehouseGate* gate = prop->GetExtension()->AsSafehouseGate();
    ASSERT_NE(gate, nullptr);
    EXPECT_EQ(gate->GetGateStage(), 5);
    struct tCase {
        int32_t mStage;
        float mHold;
    };
    for (const tCase c : {tCase{1, 2.5f}, tCase{2, 2.5f}, tCase{3, 2.5f}, tCase{4, 2.65f}}) {
        // Clearing the effects restarts the recorder's handles at 1, so each stage must stop
        // exactly 1 and 2.
        mServices.mEffects.clear();
        mServices.mStopped.clear();
        mServices.mSounds.clear();
        gate->SetGateStage(c.mStage);
        EXPECT_TRUE(gate->IsStageRunning());
        ASSERT_EQ(mServices.mEffects.size(), 2u);
        EXPECT_EQ(mServices.mEffects[0].mId, 297);
        EXPECT_FLOAT_EQ(mServices.mEffects[0].mAt.z, 5.896f);
        EXPECT_FLOAT_EQ(mServices.mEffects[1].mAt.y, 1.897f);
        EXPECT_EQ(mServices.mSounds, std::vector<std::string>{"fx_case64/ElectricGameDoorStartAndStop"});
        // Two updates close in on the end: at 0.05 seconds before the hold time the stage still
        // runs, and the remaining 0.05 ends it. For stage 4 that is 2.6 and then 2.65.
        gate->Update(c.mHold - 0.05f);
        EXPECT_TRUE(gate->IsStageRunning()) << c.mStage;
        gate->Update(0.05f);
        EXPECT_FALSE(gate->IsStageRunning()) << c.mStage;
        EXPECT_EQ(mServices.mStopped, (std::vector<int32_t>{1, 2}));
    }
    mServices.mSounds.clear();
    // The last stage has its own sound and no running time, so the gate is at rest as soon as it
    // is set.
    gate->SetGateStage(5);
    EXPECT_EQ(mServices.mSounds, std::vector<std::string>{"fx_case64/ElectricGameDoorFinalStop"});
    EXPECT_FALSE(gate->IsStageRunning());
}

TEST_F(SimpleWorldObjectsTest, TheWatchDrawsSmallAndSelfLitWhileTheMarkerIsSet) {
    cDynamicProp* other = Make(Item<cUtilityItem>("Crate"));
    // The marker source is set before the watch is made, so the watch finds it from its first
    // moment on.
    mServices.mMarker.SetProp(other);
    cDynamicProp* prop = Make(Item<cToolItem>("fe_watch"), "fe_watch");
    cWatchObject* watch = prop->GetExtension()->AsWatchObject();
    ASSERT_NE(watch, nullptr);
    prop->mTransform->mPosition = COORD3(1.0f, 2.0f, 3.0f);
    // The scale of 0.1 shrinks the watch but not its position: the diagonal is 0.1 while z stays
    // at the full 3.
    const MATRIX44 world = watch->GetWorldMatrix();
    EXPECT_FLOAT_EQ(world.At(0, 0), 0.1f);
    EXPECT_FLOAT_EQ(world.At(1, 1), 0.1f);
    EXPECT_EQ(world.GetTranslation().z, 3.0f);
    // Both draw calls must push the constant and pop it again. Two pushes with two pops show that
    // neither leaves a constant behind for whatever is drawn next.
    watch->Render(nullptr, 0, 0.016f);
    watch->PrepareRender(0.016f, nullptr);
    EXPECT_EQ(mServices.mPushed, (std::vector<uint32_t>{HashName("gSelfIllumTexture"), HashName("gSelfIllumTexture")}));
    EXPECT_EQ(mServices.mPops, 2);
    // Destroying the watch must also empty the marker that GetWatchMarker gives out, though the
    // crate is still there.
    mManager->DestroyProp(prop->GetSlot());
    EXPECT_EQ(GetWatchMarker().mKind, tObjectReference::KIND_NONE);
}

TEST_F(SimpleWorldObjectsTest, AnInstantDummyPlaysOnceThenGoes) {
    cDummyObjectItem* item = Item<cDummyObjectItem>("Smoke");
    item->mInstant = true;
    cDynamicProp* prop = Make(item);
    cDummyObject* dummy = prop->GetExtension()->AsDummyObject();
    ASSERT_NE(dummy, nullptr);
    testsupport::cPropModelBuilder builder;
    // Without this flag the model would have no animation player, and the test needs one to set
    // the time by hand.
    builder.Flags(cModel::FLAG_ANIMATION_PLAYER);
    GiveModel(prop, builder);
    tModelAnimationPlayer* player = prop->mModelInstance->GetAnimationPlayer();
    player->mAnimation = 0;
    dummy->OnModelReady();
    EXPECT_NE(prop->mTransform->mFlag & cDummyObject::FLAG_INSTANT, 0u);
    EXPECT_EQ(mServices.mLooping, std::vector<bool>{false});
    // Without a known length it stays; then it goes once its animation reached the length.
    player->mTime = 5.0f;
    // The length is still -1. A time of 5 is greater than that, so this shows that an unknown
    // length is not taken as one already reached.
    dummy->Update(0.0f);
    EXPECT_TRUE(mServices.mDestroyed.empty());
    mServices.mAnimationLength = 2.0f;
    player->mTime = 1.9f;
    dummy->Update(0.0f);
    EXPECT_TRUE(mServices.mDestroyed.empty());
    player->mTime = 2.0f;
    dummy->Update(0.0f);
    // Reaching the length exactly is enough, and the second update must not ask again. The
    // recorder only notes the request, so the prop is still alive for that call.
    dummy->Update(0.0f);
    EXPECT_EQ(mServices.mDestroyed, std::vector<cDynamicProp*>{prop});
    // A dummy that is not instant never goes.
    cDynamicProp* plain = Make(Item<cDummyObjectItem>("Plain"));
    plain->GetExtension()->OnModelReady();
    EXPECT_EQ(plain->mTransform->mFlag & cDummyObject::FLAG_INSTANT, 0u);
    EXPECT_EQ(plain->GetExtension()->AsDummyObject()->mScale.x, 1.0f);
}

// One bit in mHiddenMeshes hides one mesh, with mesh a at bit 0. The three meshes must end up all
// shown, 0, or all hidden, 0x7, whichever way each was built.
TEST_F(SimpleWorldObjectsTest, ABlockingVolumeShowsOrHidesEveryMeshByItsItem) {
    for (const bool visible : {true, false}) {
        cBlockingVolumeItem* item = Item<cBlockingVolumeItem>("Wall");
        item->mMeshVisible = visible;
        cDynamicProp* prop = Make(item);
        testsupport::cPropModelBuilder builder;
        builder.Mesh("a", false).Mesh("b", false).Mesh("c", true);
        GiveModel(prop, builder);
        // Each case starts from a state it must change: meshes a and c hidden when they should
        // show, none hidden when they should hide. A call that did nothing would fail both.
        prop->mModelInstance->mHiddenMeshes = visible ? 0x5u : 0u;
        // This call applies the item's visibility to the meshes, so the model has to be in place
        // before it.
        prop->GetExtension()->CreatePhysicsObject(nullptr, "Wall", 0, false);
        EXPECT_EQ(prop->mModelInstance->mHiddenMeshes, visible ? 0u : 0x7u) << visible;
    }
}

}  // namespace
