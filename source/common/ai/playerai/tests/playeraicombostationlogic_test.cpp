// The combo station logic over a player in front of a workbench, a blender and a stove: who may use a
// station, what the held prop does at each kind, the reservation through its answer to the combining
// animation, the use press and its window, and an abandoned reservation's release by either local
// player.
#include "source/common/ai/playerai/playeraicombostationlogic.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "source/common/ai/aimanager.h"
#include "source/common/ai/environmentmanager/combostation.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/tests/testitems.h"
#include "source/common/ai/environmentmanager/tests/testprops.h"
#include "source/common/ai/playerai/playeraionfootlogic.h"
#include "source/common/assets/assetfactoryobjects/item/gameobjectitems.h"
#include "source/common/assets/assetfactoryobjects/item/simpleitems.h"
#include "source/common/assets/gameactors/actorstatusinfo/humanstatusinfo.h"
#include "source/common/assets/gameactors/humanactor.h"
#include "source/common/assets/gameactors/tests/animstatefixture.h"
#include "source/common/core/actormanager.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/scene.h"
#include "source/common/core/tests/gametestworld.h"

namespace {

// One broadcast flattened to plain values, copied while the event is still alive, so a test can
// check it after Execute has returned. In the tests below a reservation shows up as action 2 and a
// release as action 4.
struct tSent {
    int32_t mType;
    int32_t mAction;
    cGameActor* mActor;
    cDynamicProp* mStation;
    int32_t mLine;
};

// Replaces the logic's links to the outside (keys, clock, held prop, inventory, broadcasts) with
// fields a test sets and lists it reads back. The decisions themselves still run in the base
// class, so the tests exercise the real Execute and CanUseComboStation.
class cTestStationLogic : public cPlayerAIComboStationLogic {
public:
    using cPlayerAIComboStationLogic::cPlayerAIComboStationLogic;
    std::set<int32_t> mPressed;
    // The clock stands still until a test moves it, so a press stamped in one frame has the same
    // age in the next unless the test adds time.
    float mNow = 10.0f;
    cDynamicProp* mHeld = nullptr;
    bool mRoom = true;
    // Calls are kept in the order they were made, and comparing the whole list checks that order
    // too: "take-out" before "stow" is not the same as the reverse.
    std::vector<std::string> mCalls;
    std::vector<tSent> mSent;

protected:
    // The actor and the flag are ignored: a key in the set counts as pressed for both players and
    // in every frame until the test removes it.
    bool IsActionPressed(const cGameActor&, int32_t action, bool) override { return mPressed.count(action) != 0; }
    float Now() const override { return mNow; }
    cDynamicProp* GetHeldProp(const cGameActor&) override { return mHeld; }
    bool HasFreeInventorySlot(cGameActor&) override { return mRoom; }
    void DropCurrentItem(cGameActor&) override { mCalls.push_back("stow"); }
    void SetInventoryTakeOut(cGameActor&) override { mCalls.push_back("take-out"); }
    void NotifyTakeItem(cGameActor&, cDynamicProp*) override { mCalls.push_back("take item"); }
    void PostRecipeComplete(cGameActor&) override { mCalls.push_back("AV 113"); }
    void Refuse(cComboStation&, cGameActor&) override { mCalls.push_back("refuse"); }
    // The cast is unchecked, so it holds only while the logic passes nothing but combination
    // events to Send. The event is recorded and goes no further, so no answer to a reservation
    // comes back through it; a test grants one by setting the station's access state itself.
    void Send(cGameActor& actor, cBroadcastEvent& event, int32_t line) override {
        const auto& combination = static_cast<const cCreateCombinationPropBroadcastEvent&>(event);
        mSent.push_back({event.mBroadcastType, combination.mAction, &actor, combination.mStation, line});
    }
};

class ComboStationLogic : public ::testing::Test {
protected:
    ComboStationLogic() {
        cActorManager& actors = *mWorld.Scene().GetActorManager();
        // Both local player slots are made active, healthy and put into state 1, the state in
        // which the first test expects a station to be usable. The reset comes first so that it
        // can't undo the settings after it.
        for (int32_t i = 0; i < 2; ++i) {
            mPlayers[i] = actors.GetPlayer(i);
            mPlayers[i]->ResetForPlayer(i);
            mPlayers[i]->SetInactive(false);
            mPlayers[i]->GetStatusInfo().SetHealth(100.0f);
            PutInAnimState(mPlayers[i], 1);
        }
        // The recipe table is a global shared by every test in the process, so it is copied here
        // and written back in the destructor.
        mSaved = std::make_unique<tComboRecipeTable<COMBO_RECIPE_COUNT>>(gComboRecipeTable);
        gComboRecipeTable.mLoaded = true;
        gComboRecipeTable.mCount = 1;
        // The only recipe: Bat and Nails make Spiked. Bat or Nails alone is therefore an
        // ingredient, Nails after a placed Bat completes the recipe, and Rock never fits.
        gComboRecipeTable.mRecipes[0] = {HashName("Spiked"), HashName("Bat"), HashName("Nails"), QUAT(), QUAT()};
        // The use press time lives in the on-foot logic's memory, which UsePress reads as well, so
        // both logics have to be joined before the first Run.
        mLogic.SetOnFootLogic(&mOnFoot);
    }
    ~ComboStationLogic() override {
        // The stations belong to this fixture while their props belong to the world, which is
        // destroyed later. Detaching them first keeps the props from pointing at freed stations.
        for (auto& station : mStations) station.second->SetExtension(nullptr);
        gComboRecipeTable = *mSaved;
    }
    cEnvironmentManager& Environment() { return *mWorld.Scene().GetAIManager()->GetEnvironmentManager(); }
    // A station of the kind 3 m ahead of the players (they face +z).
    cComboStation* MakeStation(int32_t kind) {
        // The prop and the station get raw pointers, so the fixture keeps each item definition
        // alive for the whole test.
        mStationItems.push_back(testsupport::MakeItem<cComboStationItem>("Station"));
        mStationItems.back()->mPropType = kind;
        cDynamicProp* prop = testsupport::MakeNamedProp(Environment(), "Station", COORD3(0.0f, 0.0f, 3.0f));
        mStations.emplace_back(std::make_unique<cComboStation>(prop), prop);
        prop->SetExtension(mStations.back().first.get());
        mStations.back().first->SetItemDefinition(mStationItems.back().get());
        return mStations.back().first.get();
    }
    // A prop of the item name; a pick-up candidate when it may be picked up.
    cDynamicProp* MakeProp(const char* name, bool pickUp) {
        mItems.push_back(testsupport::MakeItem<cPortableItem>(name));
        cDynamicProp* prop = testsupport::MakeNamedProp(Environment(), name, COORD3(0.0f, 0.0f, 0.0f));
        prop->mItemDef = mItems.back().get();
        // The same HashName builds the recipe's entries, so a prop named "Bat" carries the hash of
        // the recipe's Bat.
        prop->mItemDefHash = HashName(name);
        // Both branches write the flag, so the result doesn't depend on what the prop was created
        // with.
        if (pickUp)
            prop->mTransform->mFlag |= cDynamicProp::FLAG_MAY_BE_PICKED_UP;
        else
            prop->mTransform->mFlag &= ~cDynamicProp::FLAG_MAY_BE_PICKED_UP;
        return prop;
    }
    // A null station clears the target, which stands for a player with nothing in front of them.
    void Target(cComboStation* station, int32_t player = 0) {
        mPlayers[player]->GetStatusInfo().mUseTarget = station != nullptr ? station->GetOwner() : nullptr;
    }
    cHumanStatusInfo& Status(int32_t player = 0) { return mPlayers[player]->GetStatusInfo(); }
    // Returns a reference, so a test can plant a press of a chosen age as well as read what the
    // logic left there.
    float& UsePress(int32_t player = 0) { return mOnFoot.Memory(*mPlayers[player]).mUsePressTime; }
    bool Run(tActorCommand& command, int32_t player = 0) { return mLogic.Execute(mPlayers[player], &command); }

    // Must stay the first member: the two logics below are constructed with its scene, and members
    // are destroyed in reverse order, so the world outlives everything that points into it.
    gametest::cGameWorld mWorld;
    cPlayerActor* mPlayers[2] = {};
    std::unique_ptr<tComboRecipeTable<COMBO_RECIPE_COUNT>> mSaved;
    std::vector<std::unique_ptr<cComboStationItem>> mStationItems;
    std::vector<std::pair<std::unique_ptr<cComboStation>, cDynamicProp*>> mStations;
    std::vector<std::unique_ptr<cPortableItem>> mItems;
    cPlayerAIOnFootLogic mOnFoot{&mWorld.Scene(), 7};
    cTestStationLogic mLogic{&mWorld.Scene(), 8};
};

TEST_F(ComboStationLogic, TheStatesTheWatchAndAHighStandKeepTheActorFromAStation) {
    struct tCase {
        const char* mName;
        int32_t mState;
        bool mWatch;
        float mHeight;
        bool mUsable;
    };
    const tCase cases[] = {
        {"standing in front of it", 1, false, 0.0f, true},
        {"the jump window (69)", 69, false, 0.0f, false},
        {"state 770", 770, false, 0.0f, false},
        {"state 301", 301, false, 0.0f, false},
        {"state 809", 809, false, 0.0f, false},
        {"the watch pressed", 1, true, 0.0f, false},
        {"just under half a foot up", 1, false, 0.15f, true},
        {"more than half a foot up", 1, false, 0.16f, false},
    };
    Target(MakeStation(cComboStation::TYPE_WORKBENCH));
    for (const tCase& c : cases) {
        PutInAnimState(mPlayers[0], c.mState);
        mLogic.mPressed.clear();
        if (c.mWatch) mLogic.mPressed.insert(cPlayerAIComboStationLogic::ACTION_WATCH);
        // Heights are in metres and half a foot is 0.1524 m, so 0.15 passes and 0.16 fails.
        mPlayers[0]->SetPosition(COORD3(0.0f, c.mHeight, 0.0f));
        EXPECT_EQ(mLogic.CanUseComboStation(*mPlayers[0]), c.mUsable) << c.mName;
    }
    // The height limit is a workbench's only.
    Target(MakeStation(cComboStation::TYPE_BLENDER));
    // State 1, no watch press and the 0.16 m height carry over from the last case, so the
    // station's kind is the only thing that differs from the refusal just checked.
    EXPECT_TRUE(mLogic.CanUseComboStation(*mPlayers[0]));
}

TEST_F(ComboStationLogic, AReservationWaitsForTheStationsAnswerAndThenCombines) {
    cComboStation* bench = MakeStation(cComboStation::TYPE_WORKBENCH);
    Target(bench);
    mLogic.mPressed.insert(cPlayerAIComboStationLogic::ACTION_USE);
    tActorCommand command;
    ASSERT_TRUE(Run(command));
    EXPECT_EQ(command.mType, GOAL_IDLE);
    EXPECT_EQ(bench->GetAccessState(), cComboStation::ACCESS_REQUESTED);
    EXPECT_EQ(bench->GetAccessOwner(), mPlayers[0]);
    EXPECT_TRUE(Status().mStationPending);
    EXPECT_EQ(Status().mPendingStation.Get(), bench->GetOwner());
    ASSERT_EQ(mLogic.mSent.size(), 1u);
    EXPECT_EQ(mLogic.mSent[0].mAction, 2);
    EXPECT_EQ(mLogic.mSent[0].mLine, cPlayerAIComboStationLogic::LINE_RESERVE);
    EXPECT_EQ(mLogic.mSent[0].mStation, bench->GetOwner());

    // Unanswered, the press is let go and time goes on: the reservation presses again every frame.
    mLogic.mPressed.clear();
    // Each frame adds 0.5 s, far more than the tenth of a second a press counts for. The press
    // would lapse at once if the pending reservation didn't stamp it with the current time again.
    for (int32_t frame = 0; frame < 3; ++frame) {
        mLogic.mNow += 0.5f;
        tActorCommand waiting;
        ASSERT_TRUE(Run(waiting)) << frame;
        EXPECT_EQ(waiting.mType, GOAL_IDLE);
        EXPECT_TRUE(Status().mStationPending);
        EXPECT_FLOAT_EQ(UsePress(), mLogic.mNow);
    }
    EXPECT_EQ(mLogic.mSent.size(), 1u) << "asked once";

    // Granted: the combining animation as the command and the status's request, the press used up.
    bench->SetAccessState(cComboStation::ACCESS_LOCAL);
    tActorCommand combine;
    ASSERT_TRUE(Run(combine));
    EXPECT_EQ(combine.mType, GOAL_SCRIPT);
    EXPECT_EQ(combine.mScripted.mState, cPlayerAIComboStationLogic::ANIM_USE);
    EXPECT_EQ(combine.mScripted.mUseHeading, 1);
    // The animation is written twice: into the command for this frame and into the status for the
    // next one.
    EXPECT_EQ(Status().mAnimRequest.mState, cPlayerAIComboStationLogic::ANIM_USE);
    EXPECT_EQ(Status().mAnimRequest.mHeldObject, bench->GetOwner());
    EXPECT_EQ(Status().mAnimRequest.mFlag, 1);
    EXPECT_FALSE(Status().mStationPending);
    EXPECT_FLOAT_EQ(UsePress(), cPlayerAIComboStationLogic::UNSET_PRESS);
    EXPECT_TRUE(mLogic.mCalls.empty());
    // The next frame plays the request as the queued action.
    tActorCommand queued;
    // No key is down, the press is used up and nothing is pending, so this command can only come
    // from the request left in the status.
    ASSERT_TRUE(Run(queued));
    EXPECT_EQ(queued.mScripted.mState, cPlayerAIComboStationLogic::ANIM_USE);
}

TEST_F(ComboStationLogic, AUsePressCountsForATenthOfASecond) {
    Target(MakeStation(cComboStation::TYPE_BLENDER));
    // 0.0625 and 0.125 lie on either side of 0.1 and are exact in binary, so taking them from 10.0
    // brings no rounding into the check.
    UsePress() = mLogic.mNow - 0.0625f;
    tActorCommand command;
    EXPECT_TRUE(Run(command)) << "within the window";
    // A new station is needed because the first one has already been asked for.
    Target(MakeStation(cComboStation::TYPE_BLENDER));
    // A pending reservation renews the press each frame and is released when the target changes;
    // either would blur the check of the old press.
    Status().mStationPending = false;
    UsePress() = mLogic.mNow - 0.125f;
    EXPECT_FALSE(Run(command));
    // The one broadcast is the reservation from the first Run; the expired press sent nothing.
    EXPECT_EQ(mLogic.mSent.size(), 1u);
    // Without a station target the press does nothing.
    Target(nullptr);
    mLogic.mPressed.insert(cPlayerAIComboStationLogic::ACTION_USE);
    EXPECT_FALSE(Run(command));
}

// Each case: the station's kind and placed items, what the actor holds, the inventory's room and the
// station's access; what the logic answers and writes, and what it asks of the station and inventory.
TEST_F(ComboStationLogic, WhatTheActorHoldsDecidesByTheStationsKind) {
    // The inputs run from mKind to mAccess, the expected results from mAnswer on. Kinds 1, 2 and 3
    // are workbench, blender and stove. Access 0 leaves the reservation still to be made, while
    // the cases with 2 go straight to the animation.
    struct tCase {
        const char* mName;
        int32_t mKind;
        const char* mPlaced;
        const char* mHeld;
        bool mPickUp;
        bool mRoom;
        int32_t mAccess;
        bool mAnswer;
        int32_t mGoal;
        std::vector<std::string> mCalls;
        int32_t mAnimation;
    };
    // Rock on a bench that holds Bat shows the role of the inventory: with room it is stowed and
    // the same frame goes on to reserve (GOAL_IDLE), without room the frame ends in GOAL_PUTDOWN.
    // Every case without GOAL_SCRIPT expects 891; the scripted ones expect 471 with a prop in hand
    // and 460 with empty hands.
    const tCase cases[] = {
        {"a workbench refuses a non-ingredient on an empty bench",
         1,
         nullptr,
         "Rock",
         true,
         true,
         0,
         false,
         GOAL_NONE,
         {"refuse"},
         891},
        {"a workbench reserves for an ingredient", 1, nullptr, "Bat", true, true, 0, true, GOAL_IDLE, {}, 891},
        {"a prop the bench will not take is stowed first",
         1,
         "Bat",
         "Rock",
         true,
         true,
         0,
         true,
         GOAL_IDLE,
         {"stow"},
         891},
        {"with a full inventory it is put down", 1, "Bat", "Rock", true, false, 0, true, GOAL_PUTDOWN, {}, 891},
        {"the recipe's last ingredient posts its notice",
         1,
         "Bat",
         "Nails",
         true,
         true,
         2,
         true,
         GOAL_SCRIPT,
         {"AV 113"},
         471},
        {"a blender puts a non-pick-up down", 2, nullptr, "Rock", false, true, 0, true, GOAL_PUTDOWN, {}, 891},
        {"a blender reserves for a pick-up", 2, nullptr, "Rock", true, true, 0, true, GOAL_IDLE, {}, 891},
        {"a stove refuses a non-pick-up", 3, nullptr, "Rock", false, true, 0, false, GOAL_NONE, {"refuse"}, 891},
        {"a stove's item goes to the inventory's room",
         3,
         "Pan",
         "Rock",
         true,
         true,
         2,
         true,
         GOAL_SCRIPT,
         {"take-out", "stow"},
         471},
        {"a full inventory takes the stove's item by the notice",
         3,
         "Pan",
         "Rock",
         true,
         false,
         2,
         true,
         GOAL_SCRIPT,
         {"take-out", "take item"},
         471},
        {"empty hands take from a stove", 3, "Pan", nullptr, true, true, 2, true, GOAL_SCRIPT, {}, 460},
    };
    for (const tCase& c : cases) {
        // Placed items and access stay with a station, so each case gets its own.
        cComboStation* station = MakeStation(c.mKind);
        if (c.mPlaced != nullptr) station->OnItemPlaced(station->FindFreeSlot(), MakeProp(c.mPlaced, true));
        station->SetAccessState(c.mAccess);
        Target(station);
        // Without this, the reservation left pending by the case before would count as abandoned
        // once the target changes, and would be released in this case's Run.
        Status().mStationPending = false;
        Status().ClearAnimRequest();
        mLogic.mHeld = c.mHeld != nullptr ? MakeProp(c.mHeld, c.mPickUp) : nullptr;
        mLogic.mRoom = c.mRoom;
        mLogic.mCalls.clear();
        mLogic.mPressed = {cPlayerAIComboStationLogic::ACTION_USE};
        tActorCommand command;
        EXPECT_EQ(Run(command), c.mAnswer) << c.mName;
        EXPECT_EQ(command.mType, c.mGoal) << c.mName;
        EXPECT_EQ(mLogic.mCalls, c.mCalls) << c.mName;
        EXPECT_EQ(Status().mAnimRequest.mState, c.mAnimation) << c.mName;
    }
}

TEST_F(ComboStationLogic, TheLastIngredientMarksTheCombineTime) {
    cComboStation* bench = MakeStation(cComboStation::TYPE_WORKBENCH);
    bench->OnItemPlaced(bench->FindFreeSlot(), MakeProp("Bat", true));
    Target(bench);
    mLogic.mHeld = MakeProp("Nails", true);
    mLogic.mPressed = {cPlayerAIComboStationLogic::ACTION_USE};
    tActorCommand command;
    ASSERT_TRUE(Run(command));
    // The bench has not granted anything here, so the time is already marked in the frame that
    // asks for the station, not when the animation starts.
    EXPECT_FLOAT_EQ(Status().mCombineTime, mLogic.mNow);
}

TEST_F(ComboStationLogic, AnActorFacingAwayTurnsToTheStationFirst) {
    Target(MakeStation(cComboStation::TYPE_BLENDER));
    // 3.0 radians is almost a half turn from heading 0, which faces +z and the station.
    mPlayers[0]->SetHeading(3.0f);
    mLogic.mPressed = {cPlayerAIComboStationLogic::ACTION_USE};
    tActorCommand command;
    ASSERT_TRUE(Run(command));
    EXPECT_EQ(command.mType, GOAL_SPIN);
    EXPECT_NEAR(command.mSpin.mTargetHeading, 0.0f, 1e-5f);
    // The press is stamped anew while turning, so a turn longer than the press window doesn't lose
    // it.
    EXPECT_FLOAT_EQ(UsePress(), mLogic.mNow);
    EXPECT_TRUE(mLogic.mSent.empty()) << "nothing reserved while turning";
}

// Either local player index (the host's 0, the joining machine's 1) releases the station it asked
// for once it targets something else, and the next frame asks for nothing more.
TEST_F(ComboStationLogic, AnAbandonedReservationIsReleasedForEitherLocalPlayer) {
    for (int32_t player : {0, 1}) {
        cComboStation* bench = MakeStation(cComboStation::TYPE_WORKBENCH);
        Target(bench, player);
        // One logic object serves both rounds, so the first player's two broadcasts have to go
        // before the second player's are counted.
        mLogic.mSent.clear();
        mLogic.mPressed = {cPlayerAIComboStationLogic::ACTION_USE};
        tActorCommand command;
        ASSERT_TRUE(Run(command, player)) << player;
        mLogic.mPressed.clear();
        // Another prop that is no station: the pending press finds nothing to reserve there.
        Status(player).mUseTarget = MakeProp("Rock", true);
        tActorCommand turnedAway;
        Run(turnedAway, player);
        // The reservation and its release. The release must name the bench that was asked for, not
        // the new target, and the player who asked.
        ASSERT_EQ(mLogic.mSent.size(), 2u) << player;
        EXPECT_EQ(mLogic.mSent[1].mAction, 4) << player;
        EXPECT_EQ(mLogic.mSent[1].mActor, mPlayers[player]) << player;
        EXPECT_EQ(mLogic.mSent[1].mStation, bench->GetOwner()) << player;
        EXPECT_EQ(mLogic.mSent[1].mLine, cPlayerAIComboStationLogic::LINE_RELEASE) << player;
        EXPECT_FALSE(Status(player).mStationPending) << player;
        mLogic.mNow += 1.0f;
        // With the pending mark cleared there is nothing left to release, so the count stays at
        // two even a second later.
        Run(turnedAway, player);
        EXPECT_EQ(mLogic.mSent.size(), 2u) << player;
    }
}

TEST_F(ComboStationLogic, TheApproachTurnsTowardThreeFeetOutAndLeavesTheStationOnceFacing) {
    // The station is at z = 3 and its stand position at z = 2, so the way out points along -z and
    // the result lies the approach distance beyond the stand position, seen from the station.
    EXPECT_EQ(cPlayerAIComboStationLogic::ApproachPoint(COORD3(0.0f, 0.0f, 3.0f), COORD3(0.0f, 0.0f, 2.0f)),
              COORD3(0.0f, 0.0f, 2.0f - cPlayerAIComboStationLogic::APPROACH_DISTANCE));
    // Two equal points give no direction to step along, so the point comes back unchanged.
    EXPECT_EQ(cPlayerAIComboStationLogic::ApproachPoint(COORD3(1.0f, 0.0f, 1.0f), COORD3(1.0f, 0.0f, 1.0f)),
              COORD3(1.0f, 0.0f, 1.0f))
        << "no locator, no step";
    cComboStation* bench = MakeStation(cComboStation::TYPE_WORKBENCH);
    cActorController::SetComboStation(Status(), bench->GetOwner());
    // A model without its stand position stands at the station itself: facing it ends the approach.
    tActorCommand command;
    // The answer is false although the Run did something: it issued no command but cleared the
    // status's station.
    EXPECT_FALSE(Run(command));
    EXPECT_EQ(Status().mComboStation.Get(), nullptr);
    // A busy station keeps the actor.
    cActorController::SetComboStation(Status(), bench->GetOwner());
    bench->SetBusy(true);
    // Execute answers false in both cases; only the station kept in the status tells a busy one
    // from a finished approach.
    EXPECT_FALSE(Run(command));
    EXPECT_EQ(Status().mComboStation.Get(), bench->GetOwner());
}

}  // namespace
