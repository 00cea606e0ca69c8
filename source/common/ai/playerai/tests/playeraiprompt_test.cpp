// The interaction prompt over the player actors of a game scene and a fixture string table: the ids it
// shows for vehicles, pushables, usable props, revives and linked survivors, the names it substitutes
// (never formats), the last local player's text, the reset every frame; and the use target's rests.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "library/frontendlib/common/festringtable.h"
#include "library/frontendlib/testing/festringtesting.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/environmentmanager/dispensers.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/gameobjectfactory.h"
#include "source/common/ai/environmentmanager/pushable.h"
#include "source/common/ai/environmentmanager/tests/testitems.h"
#include "source/common/ai/environmentmanager/triggervolumeprop.h"
#include "source/common/ai/environmentmanager/vehicle.h"
#include "source/common/ai/gameservices/environmenteventservices.h"
#include "source/common/ai/playerai/playerai.h"
#include "source/common/assets/assetfactoryobjects/item/simpleitems.h"
#include "source/common/assets/assetfactoryobjects/item/vehicleitems.h"
#include "source/common/assets/gameactors/humanactor.h"
#include "source/common/assets/worldobjects.h"
#include "source/common/core/actormanager.h"
#include "source/common/core/scene.h"
#include "source/common/core/tests/gametestworld.h"

namespace {

using testsupport::MakeItem;

// The prompt's ids, each text telling its id apart; the names' texts carry stray format characters.
constexpr tFEStringEntry FIXTURE[] = {
    {12617, "garage"},     {12627, "enter"},        {12628, "ride along"},     {12629, "tipped"},
    {12631, "use %s now"}, {12633, "climb"},        {12635, "grab"},           {50409, "survivor"},
    {50455, "key"},        {50506, "talk"},         {50549, "ask %s %d%n"},    {50604, "follower"},
    {50606, "hand over"},  {50615, "mode 1"},       {50616, "mode 2"},         {50750, "quellix"},
    {55137, "revive"},     {55138, "revive other"}, {60001, "crowbar %s%n%x"}, {60002, "booth"},
};

class cTestPromptAI : public cPlayerAI {
public:
    using cPlayerAI::cPlayerAI;
    float mNow = 100.0f;
    bool mTipped = false;
    bool mNeedsKey = false;
    bool mGarage = false;
    cGameActor* mPartner = nullptr;
    bool mReviveTest = true;
    bool mTransition = true;
    bool mNPC = true;
    tNPCInteraction mAnswers;
    bool mMirel = false;
    bool mType5 = false;
    bool mSkill = false;
    int32_t mCallState = 0;
    bool mInRange = true;
    int32_t mRequest = 0;
    const char* mRequestName = nullptr;
    int32_t mFollowMode = 0;
    bool mHidden = false;

protected:
    float PromptNow() const override { return mNow; }
    bool IsVehicleTippedOver(const cVehicle&) const override { return mTipped; }
    bool VehicleNeedsKey(const cVehicle&) const override { return mNeedsKey; }
    bool GarageAcceptsFor(cGameActor&, const cVehicle&) const override { return mGarage; }
    cGameActor* FindRevivablePartner(const cGameActor&) const override { return mPartner; }
    bool AnswersReviveTest(const cGameActor&) const override { return mReviveTest; }
    bool MainHasTransition(const cGameActor&, int32_t key) const override { return mTransition && key == 150; }
    bool ReadNPCInteraction(const cGameActor&, const cGameActor&, tNPCInteraction& out) const override {
        out = mAnswers;
        return mNPC;
    }
    bool IsMirel(const cGameActor&) const override { return mMirel; }
    bool IsType5MissionActive() const override { return mType5; }
    bool HasQuellixSkill() const override { return mSkill; }
    int32_t GetMissionCallState() const override { return mCallState; }
    bool ArePlayersWithinRangeOf(const COORD3&, float range) const override { return range == 10.0f && mInRange; }
    int32_t GetDialogueRequest(const cGameActor&, const char** name) const override {
        *name = mRequestName;
        return mRequest;
    }
    int32_t GetFollowMode(const cGameActor&) const override { return mFollowMode; }
    bool IsNPCPromptHidden(const cGameActor&) const override { return mHidden; }
};

class InteractionPrompt : public ::testing::Test {
protected:
    InteractionPrompt() {
        mOwnFactory = cGameObjectFactory::Instance() == nullptr;
        if (mOwnFactory) cGameObjectFactory::CreateInstance();
        EXPECT_TRUE(festringtesting::SetTable(FIXTURE, static_cast<int32_t>(sizeof(FIXTURE) / sizeof(FIXTURE[0]))));
        for (int32_t i = 0; i < cPlayerAI::NUM_PLAYERS; ++i) {
            Player(i)->ResetForPlayer(i);
            Player(i)->SetInactive(i > 0);
        }
        mAI.Init();
    }
    ~InteractionPrompt() override {
        for (cDynamicProp* prop : mProps) prop->SetExtension(nullptr);
        mVehicles.clear();
        mPushables.clear();
        if (mOwnFactory) cGameObjectFactory::DestroyInstance();
        festringtesting::SetTable(nullptr, 0);
    }
    cPlayerActor* Player(int32_t i) { return mWorld.Scene().GetActorManager()->GetPlayer(i); }
    cHumanStatusInfo& Status(int32_t i = 0) { return Player(i)->GetStatusInfo(); }
    cEnvironmentManager& Environment() { return *mWorld.Scene().GetAIManager()->GetEnvironmentManager(); }
    // A placed prop of an item whose display name is the id, fully in the world.
    cDynamicProp* MakeProp(const char* name, int32_t displayName, bool pickup) {
        // A pick-up is made of a portable item, anything else of a plain physics item.
        std::unique_ptr<cPhysicsItem> item = pickup ? MakeItem<cPortableItem>(name) : MakeItem<cPhysicsItem>(name);
        item->mDisplayName = displayName;
        mItems.push_back(std::move(item));
        tDynamicPropParams params;
        params.mName = name;
        cDynamicProp* prop = Environment().CreateDynamicProp(params);
        prop->mItemDef = mItems.back().get();
        prop->mTransform->mFlag2 |= tPropFlags::FLAG2_READY;
        if (!pickup) prop->mTransform->mFlag &= ~cDynamicProp::FLAG_MAY_BE_PICKED_UP;
        mProps.push_back(prop);
        return prop;
    }
    cVehicle& MakeVehicle() {
        cDynamicProp* prop = MakeProp("Van", 0, false);
        std::unique_ptr<cVehicleItem> item = MakeItem<cVehicleItem>("Van");
        item->mNumberOfSeats = 2;
        prop->mItemDef = item.get();
        mItems.push_back(std::move(item));
        mVehicles.push_back(std::make_unique<cVehicle>(prop));
        prop->SetExtension(mVehicles.back().get());
        mVehicles.back()->Reset();
        mVehicles.back()->SetNumSeats(2);
        return *mVehicles.back();
    }
    std::string Prompt() {
        mAI.UpdateInteractionPrompt();
        return mAI.GetPrompt().mText;
    }

    gametest::cGameWorld mWorld;
    bool mOwnFactory = false;
    cTestPromptAI mAI{&mWorld.Scene()};
    std::vector<std::unique_ptr<cPhysicsItem>> mItems;
    std::vector<cDynamicProp*> mProps;
    std::vector<std::unique_ptr<cVehicle>> mVehicles;
    std::vector<std::unique_ptr<cPushable>> mPushables;
};

}  // namespace

TEST_F(InteractionPrompt, ATargetedVehicleShowsWhatTheUseWouldDo) {
    cVehicle& van = MakeVehicle();
    Status().mUseTarget = van.GetOwner();
    // The driver is another machine's player, which writes no prompt here.
    Player(1)->SetInactive(false);
    Player(1)->mNotLocallyControlled = true;
    const struct {
        bool mTipped, mNeedsKey, mGarage, mDriver;
        const char* mText;
    } cases[] = {
        {false, false, false, false, "enter"}, {false, false, false, true, "ride along"},
        {false, false, true, true, "garage"},  {false, true, true, true, "key"},
        {true, true, true, true, "tipped"},
    };
    for (const auto& c : cases) {
        mAI.mTipped = c.mTipped;
        mAI.mNeedsKey = c.mNeedsKey;
        mAI.mGarage = c.mGarage;
        // The cases seat their driver once, in order.
        if (c.mDriver && van.GetDriver() == nullptr) van.PlaceActorInSeat(Player(1), 0);
        ASSERT_EQ(van.GetDriver(), c.mDriver ? Player(1) : nullptr);
        EXPECT_EQ(Prompt(), c.mText) << c.mText;
        EXPECT_FLOAT_EQ(mAI.GetPrompt().mValue, 1.0f);
    }
    // A vehicle used a moment ago rests: no text until its rest is over.
    van.GetOwner()->mLastUseTime = mAI.mNow - 0.2f;
    EXPECT_EQ(Prompt(), "");
    mAI.mNow += 0.4f;
    EXPECT_EQ(Prompt(), "tipped");
}

TEST_F(InteractionPrompt, PropsShowTheirNamesSubstitutedNeverFormatted) {
    // A usable behaviour's use text takes the item's display name; a pick-up shows the name itself.
    cDynamicProp* booth = MakeProp("Booth", 60002, false);
    cDynamicProp* crowbar = MakeProp("Crowbar", 60001, true);
    Status().mUseTarget = crowbar;
    EXPECT_EQ(Prompt(), "crowbar %s%n%x");
    // A vending machine is a usable item: its use text names it.
    cVendingMachine machine(booth);
    booth->SetExtension(&machine);
    Status().mUseTarget = booth;
    EXPECT_EQ(Prompt(), "use booth now");
    mPushables.push_back(std::make_unique<cPushable>(booth));
    Status().mUseTarget = booth;
    booth->SetExtension(mPushables.back().get());
    // A free pushable nobody pushes is grabbed.
    EXPECT_EQ(Prompt(), "grab");
    booth->SetExtension(nullptr);
    // A prop with no behaviour shows its name while it may be picked up, and is no use target without
    // the mark.
    booth->mTransform->mFlag |= cDynamicProp::FLAG_MAY_BE_PICKED_UP;
    EXPECT_EQ(Prompt(), "booth");
    booth->mTransform->mFlag &= ~cDynamicProp::FLAG_MAY_BE_PICKED_UP;
    EXPECT_EQ(Prompt(), "");
    // A long name is cut at 127 characters.
    static const std::string longName(300, 'x');
    static const tFEStringEntry longTable[] = {{12631, "use %s now"}, {60003, longName.c_str()}};
    ASSERT_TRUE(festringtesting::SetTable(longTable, 2));
    cDynamicProp* bar = MakeProp("Bar", 60003, true);
    Status().mUseTarget = bar;
    EXPECT_EQ(Prompt(), std::string(127, 'x'));
}

TEST_F(InteractionPrompt, ReviveComesFirstWhenTheMainControllerCanGoThere) {
    cDynamicProp* crowbar = MakeProp("Crowbar", 60001, true);
    Status().mUseTarget = crowbar;
    mAI.mPartner = Player(1);
    EXPECT_EQ(Prompt(), "revive");
    mAI.mReviveTest = false;
    EXPECT_EQ(Prompt(), "revive other");
    mAI.mTransition = false;
    EXPECT_EQ(Prompt(), "crowbar %s%n%x");
}

TEST_F(InteractionPrompt, ALinkedSurvivorShowsItsRequestOrWhatItDoesWithThePlayer) {
    // Player 1 talks to player 0, who stands for the survivor; the later player's text is shown.
    Player(1)->SetInactive(false);
    Status(1).mLinkedActor = tActorHandle::Of(Player(0));
    const struct {
        bool mFree, mCanInteract, mFollower, mMirel, mType5, mSkill, mInRange;
        int32_t mCallState, mRequest, mFollowMode;
        const char* mText;
        bool mTooFar;
    } cases[] = {
        {true, false, false, false, false, false, true, 0, 0, 0, "survivor", false},
        {true, true, false, false, false, false, true, 0, 0, 0, "talk", false},
        {false, false, true, false, false, false, true, 0, 0, 1, "mode 1", false},
        {false, false, true, false, false, false, true, 0, 0, 2, "mode 2", false},
        {false, false, true, false, false, false, true, 0, 0, 5, "follower", false},
        {true, false, false, false, false, false, true, 0, 5, 0, "talk", false},
        {true, false, false, false, false, false, true, 0, 10, 0, "ask Bob%n %d%n", false},
        {true, false, false, false, false, true, true, 0, 15, 0, "quellix", false},
        {true, false, false, false, false, false, true, 0, 15, 0, "survivor", false},
        // Mirel: the hand-over while no type-5 mission runs, out of range flagged; the Quellix with
        // the skill in a type-5 mission; her call state 1 turns both off.
        {false, true, false, true, false, false, true, 0, 0, 0, "hand over", false},
        {false, true, false, true, false, false, false, 0, 0, 0, "hand over", true},
        {false, true, false, true, true, true, false, 0, 0, 0, "quellix", true},
        {true, true, false, true, false, false, true, 1, 0, 0, "survivor", false},
    };
    for (const auto& c : cases) {
        mAI.mAnswers = {false, c.mFree, c.mCanInteract, c.mFollower};
        mAI.mMirel = c.mMirel;
        mAI.mType5 = c.mType5;
        mAI.mSkill = c.mSkill;
        mAI.mInRange = c.mInRange;
        mAI.mCallState = c.mCallState;
        mAI.mRequest = c.mRequest;
        mAI.mRequestName = "Bob%n";
        mAI.mFollowMode = c.mFollowMode;
        EXPECT_EQ(Prompt(), c.mText) << c.mText << " " << c.mRequest;
        EXPECT_EQ(mAI.GetPrompt().mTooFar, c.mTooFar) << c.mText;
    }
    // A hidden prompt shows nothing; a survivor whose component answers, or none of free, can
    // interact and follows, leaves the prompt to the target.
    mAI.mAnswers = {false, true, true, false};
    mAI.mHidden = true;
    EXPECT_EQ(Prompt(), "");
    mAI.mHidden = false;
    cDynamicProp* crowbar = MakeProp("Crowbar", 60001, true);
    Status(1).mUseTarget = crowbar;
    mAI.mAnswers = {true, true, true, true};
    EXPECT_EQ(Prompt(), "crowbar %s%n%x");
    mAI.mAnswers = {false, false, false, false};
    EXPECT_EQ(Prompt(), "crowbar %s%n%x");
}

TEST_F(InteractionPrompt, TheLastLocalPlayerWinsAndEveryFrameStartsClear) {
    cVehicle& van = MakeVehicle();
    cDynamicProp* crowbar = MakeProp("Crowbar", 60001, true);
    Status(0).mUseTarget = van.GetOwner();
    Status(1).mUseTarget = crowbar;
    EXPECT_EQ(Prompt(), "enter");
    // A second local player writes over the first when it has something to show.
    Player(1)->SetInactive(false);
    EXPECT_EQ(Prompt(), "crowbar %s%n%x");
    Status(1).mUseTarget = nullptr;
    EXPECT_EQ(Prompt(), "enter");
    Status(1).mUseTarget = crowbar;
    // A remote or inactive later player writes nothing.
    Player(1)->mNotLocallyControlled = true;
    EXPECT_EQ(Prompt(), "enter");
    Player(1)->mNotLocallyControlled = false;
    Player(1)->SetInactive(true);
    EXPECT_EQ(Prompt(), "enter");
    // The grappled flag of any player stands; the next frame without targets is clear.
    Status(0).mGrappled = true;
    Prompt();
    EXPECT_TRUE(mAI.GetPrompt().mGrappled);
    Status(0).mGrappled = false;
    Status(0).mUseTarget = nullptr;
    EXPECT_EQ(Prompt(), "");
    EXPECT_FALSE(mAI.GetPrompt().mGrappled);
    EXPECT_FALSE(mAI.GetPrompt().mTooFar);
    EXPECT_FLOAT_EQ(mAI.GetPrompt().mValue, 1.0f);
}

TEST_F(InteractionPrompt, AUseTargetRestsAfterItsUseAndIsRefusedWhileCarriedOrMarked) {
    cDynamicProp* pickup = MakeProp("Crowbar", 60001, true);
    cDynamicProp* booth = MakeProp("Booth", 60002, false);
    mVehicles.push_back(std::make_unique<cVehicle>(booth));
    booth->SetExtension(mVehicles.back().get());
    const float now = 50.0f;
    EXPECT_FALSE(cProp::IsUsableTarget(nullptr, now));
    // A pick-up rests a second, any other prop half a second.
    const struct {
        cDynamicProp* mProp;
        float mSince;
        bool mUsable;
    } rests[] = {{pickup, 0.9f, false}, {pickup, 1.0f, true}, {booth, 0.4f, false}, {booth, 0.5f, true}};
    for (const auto& c : rests) {
        c.mProp->mLastUseTime = now - c.mSince;
        EXPECT_EQ(cProp::IsUsableTarget(c.mProp, now), c.mUsable) << c.mProp->GetName() << " " << c.mSince;
    }
    EXPECT_TRUE(cProp::IsUsableTarget(pickup, now));
    pickup->mTransform->mFlag |= cProp::FLAG_GARAGE_MARK;
    EXPECT_FALSE(cProp::IsUsableTarget(pickup, now));
    pickup->mTransform->mFlag &= ~cProp::FLAG_GARAGE_MARK;
    pickup->mTransform->mFlag2 |= cProp::FLAG2_IN_USE;
    EXPECT_FALSE(cProp::IsUsableTarget(pickup, now));
    pickup->mTransform->mFlag2 &= ~cProp::FLAG2_IN_USE;
    pickup->mTransform->mFlag2 |= cDynamicProp::FLAG2_PENDING_DESTROY;
    EXPECT_FALSE(cProp::IsUsableTarget(pickup, now));
    pickup->mTransform->mFlag2 &= ~cDynamicProp::FLAG2_PENDING_DESTROY;
    // Neither a vehicle nor a pick-up: a plain prop without the mark is no target.
    pickup->mTransform->mFlag &= ~cDynamicProp::FLAG_MAY_BE_PICKED_UP;
    EXPECT_FALSE(cProp::IsUsableTarget(pickup, now));
}

TEST_F(InteractionPrompt, WithoutATargetTheVolumeNamesItselfOrShowsTheTextItsLogicSets) {
    cTriggerVolume marker;
    marker.mActionType = 34;
    marker.SetDisplayName(60002);
    const int32_t index = Environment().RegisterTriggerVolume(&marker, COORD3(0.0f, 0.0f, 0.0f), nullptr);
    ASSERT_GE(index, 0);
    Status(0).mTriggerVolume = index;
    EXPECT_EQ(Prompt(), "booth");
    // The game's answers of the environment handlers reach the game scene's player AI.
    cPlayerAI& game = *cPlayerAI::Of(*mWorld.Scene().GetAIManager());
    cGameEnvironmentEventServices services;
    EXPECT_EQ(services.GetLocalTriggerAction(), 34);
    services.SetLocalTriggerPrompt(50409);
    game.UpdateInteractionPrompt();
    EXPECT_STREQ(game.GetPrompt().mText, "survivor");
    // Out of the volume the text goes, and back in the volume names itself again.
    Status(0).mTriggerVolume = -1;
    game.UpdateInteractionPrompt();
    EXPECT_STREQ(game.GetPrompt().mText, "");
    EXPECT_EQ(services.GetLocalTriggerAction(), -1);
    Status(0).mTriggerVolume = index;
    game.UpdateInteractionPrompt();
    EXPECT_STREQ(game.GetPrompt().mText, "booth");
}

// The volume the player stops being in, because the target moved off it or another took its place,
// hears that he left it: its last action may run again.
TEST_F(InteractionPrompt, TheVolumeThePlayerIsNoLongerInHearsThatHeLeftIt) {
    cTriggerVolume crank, walkIn;
    crank.mInteractButton = true;
    const int32_t crankIndex = Environment().RegisterTriggerVolume(&crank, COORD3(0.0f, 0.0f, 0.0f), nullptr);
    const int32_t walkInIndex = Environment().RegisterTriggerVolume(&walkIn, COORD3(5.0f, 0.0f, 0.0f), nullptr);
    ASSERT_GE(crankIndex, 0);
    ASSERT_GE(walkInIndex, 0);
    cTriggerVolumeProp& crankVolume = *Environment().GetTriggerVolume(crankIndex);
    cTriggerVolumeProp& walkInVolume = *Environment().GetTriggerVolume(walkInIndex);
    const tAIWord crankWord = reinterpret_cast<tAIWord>(&crankVolume);
    cPlayerAI& game = *cPlayerAI::Of(*mWorld.Scene().GetAIManager());
    Status(0).mTriggerVolume = walkInIndex;
    crankVolume.mLastAction = walkInVolume.mLastAction = cTriggerVolumeProp::ACTION_ONCE;
    game.OnInteractionTargetChanged(Player(0), 0, crankWord);
    EXPECT_EQ(walkInVolume.mLastAction, 0) << "replaced by the use volume";
    EXPECT_EQ(crankVolume.mLastAction, cTriggerVolumeProp::ACTION_ONCE) << "entered, not left";
    game.OnInteractionTargetChanged(Player(0), 0, crankWord);
    EXPECT_EQ(crankVolume.mLastAction, cTriggerVolumeProp::ACTION_ONCE) << "still in it";
    game.OnInteractionTargetChanged(Player(0), 0, 0);
    EXPECT_EQ(crankVolume.mLastAction, 0) << "the target moved off it";
}

// The target finder's use-button volume becomes the volume the use step runs while it is the target;
// a volume named otherwise (a walk-in or an accepted action) outlives a target change, and an object
// that is no registered volume names none.
TEST_F(InteractionPrompt, AUseButtonVolumeAsTheTargetIsTheVolumeTheUseStepRuns) {
    cTriggerVolume crank, walkIn;
    crank.mInteractButton = true;
    const int32_t crankIndex = Environment().RegisterTriggerVolume(&crank, COORD3(0.0f, 0.0f, 0.0f), nullptr);
    const int32_t walkInIndex = Environment().RegisterTriggerVolume(&walkIn, COORD3(5.0f, 0.0f, 0.0f), nullptr);
    ASSERT_GE(crankIndex, 0);
    ASSERT_GE(walkInIndex, 0);
    const tAIWord crankWord = reinterpret_cast<tAIWord>(Environment().GetTriggerVolume(crankIndex));
    int32_t stray = 0;
    const tAIWord strayWord = reinterpret_cast<tAIWord>(&stray);
    cPlayerAI& game = *cPlayerAI::Of(*mWorld.Scene().GetAIManager());
    cHumanStatusInfo& status = Status(0);
    struct tStep {
        const char* mWhat;
        int32_t mSetBefore;  // -2: leave as it is
        tAIWord mObject;
        int32_t mVolume;
    } steps[] = {
        {"the volume becomes the target", -1, crankWord, crankIndex},
        {"the target moves off it", -2, 0, -1},
        {"a walk-in volume stays over no target", walkInIndex, 0, walkInIndex},
        {"the use volume takes over", -2, crankWord, crankIndex},
        {"a walk-in volume named while the use volume is the target", walkInIndex, 0, walkInIndex},
        {"an object that is no volume", -1, strayWord, -1},
    };
    for (const tStep& step : steps) {
        if (step.mSetBefore != -2) status.mTriggerVolume = step.mSetBefore;
        game.OnInteractionTargetChanged(Player(0), 0, step.mObject);
        EXPECT_EQ(status.mTriggerVolume, step.mVolume) << step.mWhat;
        EXPECT_EQ(status.mUseTargetObject, reinterpret_cast<const void*>(step.mObject)) << step.mWhat;
    }
}
