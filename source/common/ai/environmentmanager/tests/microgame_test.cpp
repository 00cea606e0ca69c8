// Microgame booths: the price by schedule, the start request and its refusals, the start and end on a
// peer, the screen meshes, the hidden geometry of the type 13 booth and the end the economy side asks for.
#include "source/common/ai/environmentmanager/microgame.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "library/renderlib/common/model.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/gameobjectfactory.h"
#include "source/common/ai/environmentmanager/tests/propmodelbuilder.h"
#include "source/common/ai/environmentmanager/tests/testitems.h"
#include "source/common/ai/handlerservices.h"
#include "source/common/assets/assetfactoryobjects/item/gameobjectitems.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/core/tests/gametestworld.h"

namespace {

// Stands in for the services a booth asks. The queries answer from public members that a test sets
// beforehand, and the commands append a line to mLog, so a test can compare both what was called
// and in which order.
class cRecordingMicroGameServices : public cMicroGameServices {
public:
    float GetElapsedSeconds(const cDynamicProp&) override { return mNow; }
    int32_t GetPlayerMoney() override { return mMoney; }
    float GetPlayerHealth() override { return mHealth; }
    // Type 9 answers from mTierBits and any other type from mProgress. A price case can therefore
    // set both, and a schedule that read the wrong type would show up as a wrong price.
    int32_t GetProgressValue(int32_t type) override { return type == 9 ? mTierBits : mProgress; }
    uint32_t GetStakeLevel() override { return mStakeLevel; }
    // Only action 36 passes the flag on. A booth that asked about another action would see it as
    // not pressed and would allow the start.
    bool IsActionPressed(const cGameActor&, int32_t action) override { return action == 36 && mActionPressed; }
    bool IsInAnimStateSet661(const cGameActor&) override { return mInAnimState; }
    bool IsBlockedForActivity(const cGameActor&) override { return mBlocked; }
    int32_t GetUserIndex(const cGameActor&) override { return 2; }
    COORD3 GetActorPosition(const cGameActor&) override { return COORD3(5.0f, 6.0f, 7.0f); }
    bool IsMicroGameBusy(int32_t) override { return mEconomyBusy; }
    // The booth pointer alone tells the two calls apart: a booth is logged as a start, null as an
    // end. The type follows, as in "notify start 3".
    void NotifyMicroGame(cGameActor*, cMicroGame* booth, int32_t type) override {
        mLog.push_back((booth != nullptr ? "notify start " : "notify end ") + std::to_string(type));
    }
    int32_t GetCurrentScreenId() override { return mScreen; }
    void ResetExplosives() override { mLog.push_back("reset explosives"); }
    // The request is only recorded and nothing comes back from it, so a test calls OnStartEnd
    // itself to play the part of the arriving event.
    void SendMicroGameActivate(cGameActor*, cDynamicProp&, bool start) override {
        mLog.push_back(start ? "send start" : "send end");
    }
    void ReturnActor(cGameActor&, const COORD3& at) override { mReturnedTo.push_back(at); }
    void PlayFrontEndSound(const char* sound) override { mLog.push_back(sound); }
    void PlayEmote(const char* emote, uint32_t, bool, const COORD3&) override { mLog.push_back(emote); }

    float mNow = 1.0f;
    int32_t mMoney = 1000;
    float mHealth = 100.0f;
    int32_t mTierBits = 0;
    int32_t mProgress = 0;
    uint32_t mStakeLevel = 0;
    bool mActionPressed = false, mInAnimState = false, mBlocked = false, mEconomyBusy = false;
    int32_t mScreen = cMicroGame::GAME_SCREEN_ID;
    std::vector<std::string> mLog;
    std::vector<COORD3> mReturnedTo;
};

class MicroGameTest : public ::testing::Test {
protected:
    void SetUp() override {
        cGameObjectFactory::CreateInstance();
        mManager = std::make_unique<cEnvironmentManager>(&mWorld.Scene());
        SetMicroGameServices(&mServices);
        mItem = testsupport::MakeItem<cMicroGameItem>("booth_darts");
        mItem->mMicroGameType = 3;
        mItem->mCost = 100;
        mItem->mCost2 = 200;
        mItem->mCost3 = 300;
        mAudio.Set("Darts", 5);
        mItem->mAudioItemName = &mAudio;
        // The order of the Mesh calls matters, because the tests read the hidden mask by mesh
        // index. Adding or moving a mesh here shifts the bits behind the masks 0x3, 0x7FFC and
        // 0x3FFC.
        mBuilder.Mesh("slot_screen_staticShape", false).Mesh("slot_screen_dynamicShape", false);
        for (const char* name : {"geo_cash_machineShape", "geo_bubbleShape", "geo_addonShape", "geo_innerShape",
                                 "geo_ventShape", "geo_glass_eShape", "geo_glass_dShape", "geo_glass_cShape",
                                 "geo_glass_bShape", "geo_glass_aShape", "geo_frameShape1", "geo_roofShape1"})
            mBuilder.Mesh(name, false);
        // This mesh belongs to neither the screens nor the type 13 set. It is the control that
        // shows a type 13 booth hides its own list and not the whole model.
        mBuilder.Mesh("booth_counter", false);
        mModel = mBuilder.Build();
    }
    // The props point at instances owned by mInstances, and the item points at mAudio, so those
    // pointers are cleared first. It has to happen before the manager is reset, while the pointers
    // in mProps can still be used.
    void TearDown() override {
        for (cDynamicProp* prop : mProps) prop->mModelInstance = nullptr;
        mItem->mAudioItemName = nullptr;
        mManager.reset();
        SetMicroGameServices(nullptr);
        cGameObjectFactory::DestroyInstance();
    }
    // Builds a booth from the shared mItem and returns null if the prop or its extension was not
    // made, so callers assert on the result. The ready flag and the model instance are set by hand
    // after creation, and the Update comes last because the late set-up needs both. A test that
    // wants another type changes mItem before calling this.
    cMicroGame* MakeBooth() {
        tDynamicPropParams params;
        params.mItem = mItem.get();
        params.mName = "booth";
        cDynamicProp* prop = mManager->CreateDynamicProp(params);
        if (prop == nullptr || prop->GetExtension() == nullptr) return nullptr;
        prop->mTransform->mFlag2 |= tPropFlags::FLAG2_READY;
        mInstances.push_back(std::make_unique<cTransModel>(&mModel));
        prop->mModelInstance = mInstances.back().get();
        mProps.push_back(prop);
        cMicroGame* booth = prop->GetExtension()->AsMicroGame();
        if (booth != nullptr) booth->Update(0.0f);  // late set-up
        return booth;
    }
    uint64_t Hidden(const cMicroGame& booth) const { return booth.GetOwner()->mModelInstance->mHiddenMeshes; }
    // Counts whole entries that are equal, not substrings, so "send start" is not found inside a
    // longer line.
    int32_t Count(const std::string& entry) const {
        int32_t count = 0;
        for (const std::string& line : mServices.mLog) count += line == entry ? 1 : 0;
        return count;
    }

    gametest::cGameWorld mWorld;
    std::unique_ptr<cEnvironmentManager> mManager;
    cRecordingMicroGameServices mServices;
    std::unique_ptr<cMicroGameItem> mItem;
    cStringName mAudio;
    testsupport::cPropModelBuilder mBuilder;
    cModel mModel;
    // Declared after mModel, so these instances are destroyed before the model they were built
    // from.
    std::vector<std::unique_ptr<cTransModel>> mInstances;
    std::vector<cDynamicProp*> mProps;
    cGameActor mActor{nullptr};
};

TEST_F(MicroGameTest, PricesTheStartByItsCostSchedule) {
    cMicroGame* booth = MakeBooth();
    ASSERT_NE(booth, nullptr);
    EXPECT_STREQ(booth->GetTypeName(), "MicroGame");
    EXPECT_FALSE(booth->CanChangeOwner());
    // Each row sets every input, including those its schedule should ignore. Schedule 2 counts
    // bits 0 to 2 (one bit gives 200), 3 goes by the stake level, 4 and 5 by progress, and 1 by
    // the tier that was set. Schedule 0 stays at the first cost even with tier 2. The prices 0,
    // 500 and 1000 are none of the item's three costs, so they come from the schedule itself.
    const struct {
        int32_t mSchedule;
        int32_t mTierBits;
        uint32_t mStake;
        int32_t mProgress;
        int32_t mTier;
        int32_t mPrice;
    } cases[] = {
        {2, 5, 0, 0, 0, 300},  // bits 0 and 2: tier 2
        {2, 7, 0, 0, 0, 100},  // three bits count as no tier
        {2, 8, 0, 0, 0, 100},  // bit 3 is not counted
        {2, 2, 0, 0, 0, 200},  {3, 0, 15, 0, 0, 0},   {3, 0, 14, 0, 0, 100}, {3, 0, 0, 0, 0, 500}, {5, 0, 0, 11, 0, 0},
        {5, 0, 0, 10, 0, 100}, {5, 0, 0, 3, 0, 1000}, {5, 0, 0, -1, 0, 0},   {1, 0, 0, 0, 1, 200}, {1, 0, 0, 0, 2, 300},
        {4, 0, 0, 2, 0, 300},  {4, 0, 0, 5, 0, 100},  {0, 7, 0, 0, 2, 100},
    };
    // One booth serves all rows although the item changes beneath it, so GetStartPrice has to read
    // the schedule and the services at each call and may not keep a price from creation.
    for (const auto& c : cases) {
        mItem->mCostSchedule = c.mSchedule;
        mServices.mTierBits = c.mTierBits;
        mServices.mStakeLevel = c.mStake;
        mServices.mProgress = c.mProgress;
        booth->SetCostTier(c.mTier);
        EXPECT_EQ(booth->GetStartPrice(), c.mPrice)
            << c.mSchedule << " " << c.mTierBits << " " << c.mStake << " " << c.mProgress << " " << c.mTier;
    }
}

TEST_F(MicroGameTest, AsksTheHostOnlyFromTheGameScreenAndDeniesAPlayerShortOfMoney) {
    cMicroGame* booth = MakeBooth();
    ASSERT_NE(booth, nullptr);
    booth->TryActivate(mActor);
    EXPECT_EQ(mServices.mLog, (std::vector<std::string>{"reset explosives", "send start"}));
    // The position is taken when the request is made, from the actor's (5, 6, 7). It is where the
    // player is put back when the game ends.
    EXPECT_FLOAT_EQ(booth->GetReturnPosition().x, 5.0f);

    mServices.mLog.clear();
    mServices.mScreen = 7;
    booth->TryActivate(mActor);
    EXPECT_TRUE(mServices.mLog.empty()) << "another screen drops the request silently";

    // Short of money: denied on any screen, with nothing sent; exactly the price may start.
    mServices.mMoney = 99;
    // The screen is still the other one here, yet the denial is heard. The money test therefore
    // has to come before the silent screen test in TryActivate.
    booth->TryActivate(mActor);
    EXPECT_EQ(mServices.mLog, (std::vector<std::string>{"MicroGameDenied", "VardoEmoteNegative"}));
    mServices.mLog.clear();
    mServices.mScreen = cMicroGame::GAME_SCREEN_ID;
    mServices.mMoney = 100;
    booth->TryActivate(mActor);
    EXPECT_EQ(Count("send start"), 1);
}

TEST_F(MicroGameTest, RefusesAStartForEachOfItsTests) {
    cMicroGame* booth = MakeBooth();
    ASSERT_NE(booth, nullptr);
    // The untouched state has to allow a start first. Otherwise the refusals below would not prove
    // that their one changed value was the cause.
    EXPECT_TRUE(booth->CanStart(mActor));
    const struct {
        const char* mWhat;
        // A pointer to member lets one loop raise a different service flag for each row.
        bool cRecordingMicroGameServices::*mFlag;
    } flags[] = {{"action 36", &cRecordingMicroGameServices::mActionPressed},
                 {"state 661", &cRecordingMicroGameServices::mInAnimState},
                 {"economy busy", &cRecordingMicroGameServices::mEconomyBusy},
                 {"blocked", &cRecordingMicroGameServices::mBlocked}};
    for (const auto& f : flags) {
        mServices.*f.mFlag = true;
        EXPECT_FALSE(booth->CanStart(mActor)) << f.mWhat;
        booth->TryActivate(mActor);
        // The flag is lowered again so that the next row is refused by its own flag alone.
        mServices.*f.mFlag = false;
    }
    mServices.mHealth = 0.0f;
    EXPECT_FALSE(booth->CanStart(mActor));
    mServices.mHealth = 100.0f;
    booth->OnStartEnd(&mActor, true);
    EXPECT_FALSE(booth->CanStart(mActor)) << "the booth is in use";
    EXPECT_EQ(Count("send start"), 0);
}

TEST_F(MicroGameTest, StartsOnceAndEndsWithItsSounds) {
    const struct {
        int32_t mType;
        bool mEndSound;
    } cases[] = {{3, true}, {9, false}};
    // The type is changed on the shared item before a new booth is made, so each pass starts with
    // a booth that is free.
    for (const auto& c : cases) {
        mItem->mMicroGameType = c.mType;
        cMicroGame* booth = MakeBooth();
        ASSERT_NE(booth, nullptr);
        mServices.mLog.clear();
        booth->OnStartEnd(&mActor, true);
        EXPECT_EQ(booth->GetUser(), 2);
        // Being taken and being started are separate states: after the start event the booth has a
        // user and is no longer free, but IsStarted still answers false.
        EXPECT_FALSE(booth->IsStarted());
        EXPECT_FALSE(booth->IsFree());
        booth->OnStartEnd(&mActor, true);  // a second start changes nothing
        const std::string type = std::to_string(c.mType);
        // The sound name is put together around the item's audio name: "MicroGame", "Darts",
        // "Start". One entry of each kind after two start calls shows that the second one neither
        // notified nor played anything.
        EXPECT_EQ(mServices.mLog, (std::vector<std::string>{"notify start " + type, "MicroGameDartsStart"}));
        mServices.mLog.clear();
        booth->OnStartEnd(&mActor, false);
        EXPECT_EQ(booth->GetUser(), cMicroGame::FREE);
        std::vector<std::string> expected{"notify end " + type};
        if (c.mEndSound) expected.push_back("MicroGameDartsEnd");
        EXPECT_EQ(mServices.mLog, expected) << c.mType;
    }
}

TEST_F(MicroGameTest, EndsThroughTheEventAndPutsALocalPlayerBack) {
    cMicroGame* booth = MakeBooth();
    ASSERT_NE(booth, nullptr);
    booth->TryActivate(mActor);
    mServices.mLog.clear();
    booth->EndMicroGame(&mActor);
    // EndMicroGame only sends the end. No "notify end" appears, because the booth itself is
    // released when OnStartEnd arrives with false.
    EXPECT_EQ(mServices.mLog, (std::vector<std::string>{"send end"}));
    ASSERT_EQ(mServices.mReturnedTo.size(), 1u);
    EXPECT_FLOAT_EQ(mServices.mReturnedTo[0].z, 7.0f);

    // The economy side's per-type handler ends its game through the next update, once.
    mServices.mLog.clear();
    booth->OnStartEnd(&mActor, true);
    booth->SetPendingEnd(&mActor);
    EXPECT_FALSE(booth->IsFree()) << "no start while an end is pending";
    // The first update sends the pending end and has to clear it. Were it kept, the second update
    // would send another, and the count would be 2.
    booth->Update(0.0f);
    booth->Update(0.0f);
    EXPECT_EQ(Count("send end"), 1);
}

TEST_F(MicroGameTest, SwitchesItsScreenAndHidesTheGeometryOfTypeThirteen) {
    cMicroGame* booth = MakeBooth();
    ASSERT_NE(booth, nullptr);
    // Meshes 0 and 1 are the static and the lit screen; 2..13 the type 13 geometry; 14 the counter.
    EXPECT_EQ(Hidden(*booth) & 0x3, 0x2u) << "the static screen shows at first";
    booth->SetScreenOn(true);
    EXPECT_EQ(Hidden(*booth) & 0x3, 0x1u);
    booth->SetScreenOn(false);
    EXPECT_EQ(Hidden(*booth) & 0x3, 0x2u);
    // 0x7FFC covers bits 2 to 14, so a type 3 booth hides none of the other meshes.
    EXPECT_EQ(Hidden(*booth) & 0x7FFC, 0u);

    mItem->mMicroGameType = cMicroGame::TYPE_HIDDEN_GEOMETRY;
    cMicroGame* cashBooth = MakeBooth();
    ASSERT_NE(cashBooth, nullptr);
    // 0x3FFC is bits 2 to 13. Bit 14 is inside the tested mask but not in the expected value, so
    // the counter must still be visible.
    EXPECT_EQ(Hidden(*cashBooth) & 0x7FFC, 0x3FFCu);
}

// The handlers' defaults reach the booth: the price of a grant and the start and stop steps.
TEST_F(MicroGameTest, HandlerDefaultsReachTheBooth) {
    cMicroGame* booth = MakeBooth();
    ASSERT_NE(booth, nullptr);
    cHandlerServices services;
    void* found = services.GetMicroGame(booth->GetOwner());
    // The handler passes the booth around as an untyped pointer. It has to be the address of the
    // cMicroGame itself, not of the prop or a base, for the later calls to use it.
    ASSERT_EQ(found, static_cast<void*>(booth));
    EXPECT_TRUE(services.MicroGameHasScreen(found));
    EXPECT_EQ(services.GetMicroGameValue(found), 100);
    mServices.mEconomyBusy = true;
    EXPECT_TRUE(services.EconomyMicroGameQuery(found));
    tMinigameStepArgs args;
    args.mActors[0] = &mActor;
    args.mProps[0] = booth->GetOwner();
    // The economy still reports busy at this point, and the step takes the booth all the same. It
    // applies a start that was already decided and does not run the tests of CanStart again.
    services.RunMinigameStep(eMinigameStep::MICROGAME_START, args);
    EXPECT_FALSE(services.IsMicroGameFree(found));
    services.RunMinigameStep(eMinigameStep::MICROGAME_STOP, args);
    EXPECT_TRUE(services.IsMicroGameFree(found));
}

}  // namespace
