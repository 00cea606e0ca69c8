// The game's answers that play through an actor's goals: a scripted action and a scripted pair through
// the scripted goal, the end of a feeding's held prop, and a microgame booth's return and release of
// its player through the microgame goal.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "source/common/ai/aimanager.h"
#include "source/common/ai/broadcastmanager.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/gameobjectfactory.h"
#include "source/common/ai/environmentmanager/microgame.h"
#include "source/common/ai/environmentmanager/propinstanceids.h"
#include "source/common/ai/environmentmanager/tests/testitems.h"
#include "source/common/ai/gameservices/handlerservices.h"
#include "source/common/assets/assetfactoryobjects/item/simpleitems.h"
#include "source/common/assets/gameactors/actorcomponents.h"
#include "source/common/assets/gameactors/goals/scriptedgoal.h"
#include "source/common/assets/gameactors/humanactor.h"
#include "source/common/core/actormanager.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/tests/gametestworld.h"

namespace {

// ObserveSent appends to this and each feeding case clears it before its exit, so a case sees only
// the events its own exit sent, in sending order.
std::vector<int32_t> gSentTypes;
// Holds -1 until an attach event is seen, so a value left by an earlier case cannot satisfy a
// later check.
int32_t gDropState = -1;

// The event arrives as its base type, and the type number is compared before the downcast because
// the state field is read from the derived event.
void ObserveSent(cScene*, const cBroadcastEvent& event) {
    gSentTypes.push_back(event.mBroadcastType);
    if (event.mBroadcastType == cPlayerAttachToObjectDataBroadcastEvent::TYPE)
        gDropState = static_cast<const cPlayerAttachToObjectDataBroadcastEvent&>(event).mState;
}

TEST(ScriptGoalServices, AScriptedActionBecomesTheRequestAndTheScriptedGoalsBlockAndClearingStandsTheActor) {
    gametest::cGameWorld world;
    cPlayerActor* player = world.Scene().GetActorManager()->GetPlayer(0);
    cActorComponents& goals = *player->GetComponents();
    cGameHandlerServices services;
    // Flag bit 1 is the request's restart byte.
    services.ForceScriptAction(player, 1 << 1, COORD3(1.0f, 2.0f, 3.0f), 0.5f, 45.0f, 300);
    // The animation request is filled in by the call itself, before any goal update has run.
    EXPECT_EQ(player->GetStatusInfo().mAnimRequest.mState, 300);
    EXPECT_EQ(goals.mRequestedGoal, GOAL_SCRIPT);
    // Up to here the scripted goal is only requested. The block's parameters are checked after
    // this update has taken the request up.
    goals.UpdateGoals();
    const cScriptedGoal& goal = *goals.GetScriptedGoal();
    EXPECT_EQ(goal.mParams.mState, 300);
    // The flags argument is 1 << 1, which is 2, yet the block holds 1: the bit is turned into a
    // plain yes or no, not copied as a mask.
    EXPECT_EQ(goal.mParams.mRestart, 1);
    EXPECT_FLOAT_EQ(goal.mParams.mStartTime, 1.5f);  // frame 45 at 30 frames a second
    EXPECT_EQ(goal.mParams.mPosition, COORD3(1.0f, 2.0f, 3.0f));

    // No goal update follows, so the checks below read what the clear itself did: it empties the
    // animation request and asks for the idle goal.
    services.ClearScriptAction(player);
    EXPECT_FALSE(player->GetStatusInfo().HasAnimRequest());
    EXPECT_EQ(goals.mRequestedGoal, GOAL_IDLE);
    // No goal block, nothing happens.
    services.ForceScriptAction(nullptr, 0, COORD3(0.0f, 0.0f, 0.0f), 0.0f, 0.0f, 300);
    // Neither null call has an expectation after it; the test passes here by returning from both.
    services.ClearScriptAction(nullptr);
}

TEST(ScriptGoalServices, APartnerScriptLinksThePairAndPlaysBothStatesAndClearingUndoesItForThePartnerOnly) {
    gametest::cGameWorld world;
    cActorManager& actors = *world.Scene().GetActorManager();
    cPlayerActor* actor = actors.GetPlayer(0);
    cPlayerActor* partner = actors.GetPlayer(1);
    cPlayerActor* stranger = actors.GetPlayer(2);
    // The stranger has to be a real third actor, because a null one would turn the mismatched
    // clear further down into a different case.
    ASSERT_NE(stranger, nullptr);
    cGameHandlerServices services;
    cPartnerScriptInfoBroadcastEvent info;
    // State 300 is for the actor and 301 for the partner, so a mix-up of the two sides shows in
    // the checks below.
    info.Set(actor, partner, 300, 301, COORD3(1.0f, 0.0f, 2.0f), 0.5f, 1 << 1);
    services.SetPartnerScript(actor, partner, info);
    // This is a reference, so the expectations after each clear read the actor's live status and
    // not a copy from before it.
    cHumanStatusInfo& status = actor->GetStatusInfo();
    EXPECT_EQ(status.mAnimPartner.Get(), partner);
    EXPECT_TRUE(status.mAnimPartnerFlag);
    // The actor remembers the state its partner plays, 301, beside its own request for 300.
    EXPECT_EQ(status.mAnimPartnerState, 301);
    EXPECT_EQ(status.mAnimRequest.mState, 300);
    EXPECT_EQ(partner->GetStatusInfo().mAnimRequest.mState, 301);
    EXPECT_EQ(actor->GetComponents()->mRequestedGoal, GOAL_SCRIPT);
    EXPECT_EQ(partner->GetComponents()->mRequestedGoal, GOAL_SCRIPT);
    // Only the partner's goals are updated, so its block shows that the pair's parameters reach
    // the second actor too: a start time of zero and the restart flag from bit 1.
    partner->GetComponents()->UpdateGoals();
    EXPECT_EQ(partner->GetComponents()->GetScriptedGoal()->mParams.mStartTime, 0.0f);
    EXPECT_EQ(partner->GetComponents()->GetScriptedGoal()->mParams.mRestart, 1);

    // Another actor is not the partner: the link and the requests stay.
    services.ClearPartnerScript(actor, stranger);
    EXPECT_EQ(status.mAnimPartner.Get(), partner);
    EXPECT_EQ(status.mAnimRequest.mState, 300);
    services.ClearPartnerScript(actor, partner);
    EXPECT_EQ(status.mAnimPartner.Get(), nullptr);
    EXPECT_FALSE(status.mAnimPartnerFlag);
    // Clearing does not zero this field; it goes from 301 to 891, so code that looks for an
    // unlinked actor cannot test it against 0.
    EXPECT_EQ(status.mAnimPartnerState, 891);
    EXPECT_FALSE(status.HasAnimRequest());
    // One clear call on the actor also empties the request of the partner it was linked to.
    EXPECT_FALSE(partner->GetStatusInfo().HasAnimRequest());
}

TEST(ScriptGoalServices, AFeedingEndedOfflineDropsAndUsesUpAHeldPropWithAnItem) {
    // The factory is shared by the whole process, so the test destroys it at the end only if it
    // made it here.
    const bool ownFactory = cGameObjectFactory::Instance() == nullptr;
    if (ownFactory) cGameObjectFactory::CreateInstance();
    {
        // The world lives in an inner scope so that it is gone before the factory is destroyed
        // below.
        gametest::cGameWorld world;
        std::unique_ptr<cPortableItem> food = testsupport::MakeItem<cPortableItem>("Food");
        cEnvironmentManager* environment = world.Scene().GetAIManager()->GetEnvironmentManager();
        tDynamicPropParams params;
        params.mItem = food.get();
        params.mInstanceId = MakePropInstanceId(1, 1);
        cDynamicProp* prop = environment->CreateDynamicProp(params);
        ASSERT_NE(prop, nullptr);
        cPlayerActor* player = world.Scene().GetActorManager()->GetPlayer(0);
        cHumanStatusInfo& status = player->GetStatusInfo();
        world.Broadcasts().SetSendObserver(ObserveSent);
        cScriptedGoal& goal = *player->GetComponents()->GetScriptedGoal();
        struct tCase {
            int32_t mState;
            bool mHeld;
            bool mItem;
            std::vector<int32_t> mSent;
        };
        // Only the first row meets all three conditions: feeding state, a prop in the hand and an
        // item definition. Each other row breaks exactly one of them and expects nothing sent, so
        // a failure points at the condition that was ignored.
        const tCase cases[] = {
            {cScriptedGoal::STATE_FEEDING, true, true, {6, 25}},
            {cScriptedGoal::STATE_FEEDING, true, false, {}},
            {cScriptedGoal::STATE_FEEDING, false, true, {}},
            {300, true, true, {}},
        };
        for (const tCase& c : cases) {
            // One prop serves all the rows; taking its definition away stands for a held prop
            // without an item.
            prop->mItemDef = c.mItem ? food.get() : nullptr;
            status.mHoldSlots[cActorStatusInfo::HOLD_RIGHT_HAND] = c.mHeld ? tPropHandle::Of(prop) : tPropHandle();
            // The state is written straight into the controller, so the exit sees the actor in it
            // without an animation having to play.
            player->GetAnimController(cGameActor::MAIN_ANIM_CONTROLLER)->mCurrentState = c.mState;
            gSentTypes.clear();
            gDropState = -1;
            // The exit is called directly on the goal block, with no goal requested or updated
            // first, so the events recorded come from this call alone.
            goal.Exit();
            // The order of the types matters in this comparison. On failure the three values print
            // run together: the last row shows as 30011.
            EXPECT_EQ(gSentTypes, c.mSent) << c.mState << c.mHeld << c.mItem;
            if (!c.mSent.empty()) {
                EXPECT_EQ(gDropState, cScriptedGoal::ATTACH_STATE_DROP);
            }
        }
        // The observer comes off before the clean-up, so whatever the destruction sends is not
        // recorded.
        world.Broadcasts().SetSendObserver(nullptr);
        // The hand is emptied before the prop is destroyed, so the player's status keeps no handle
        // to it.
        status.mHoldSlots[cActorStatusInfo::HOLD_RIGHT_HAND] = tPropHandle();
        prop->mItemDef = food.get();
        // The food item is declared after the world and so dies before it; the prop has to go
        // first, while its definition still exists.
        environment->DestroyPropByPointer(prop);
    }
    if (ownFactory) cGameObjectFactory::DestroyInstance();
}

TEST(ScriptGoalServices, TheBoothReturnsAndReleasesItsPlayerThroughTheMicrogameGoal) {
    gametest::cGameWorld world;
    // The idle query takes no actor and answers for the local player, so player 0 is made the
    // local one.
    world.Scene().SetLocalUserPlayer(0);
    cPlayerActor* player = world.Scene().GetActorManager()->GetPlayer(0);
    cActorComponents& goals = *player->GetComponents();
    cMicroGameServices& services = GetMicroGameServices();
    goals.RequestGoalMicrogame({}, __FILE__, __LINE__);
    goals.UpdateGoals();
    // The return below is meant to act on a player inside the microgame goal, so the test stops
    // here if the goal was not entered.
    ASSERT_EQ(goals.mCurrentGoal, GOAL_MICROGAME);
    EXPECT_FALSE(services.HasIdleLocalPlayer());

    // The up axis is tipped to +z first, so that the reset to +y is a visible change.
    player->SetUpAxis(COORD3(0.0f, 0.0f, 1.0f));
    services.SetActorUp(*player);
    EXPECT_EQ(player->GetUpAxis(), COORD3(0.0f, 1.0f, 0.0f));
    services.ReturnActor(*player, COORD3(7.0f, 0.0f, -1.0f));
    EXPECT_EQ(player->GetPosition(), COORD3(7.0f, 0.0f, -1.0f));
    // The return moves the player at once but only requests the idle goal; the local player counts
    // as idle after the update that follows.
    EXPECT_EQ(goals.mRequestedGoal, GOAL_IDLE);
    goals.UpdateGoals();
    EXPECT_TRUE(services.HasIdleLocalPlayer());
    // Another goal is left alone by the release.
    goals.RequestGoalDodge({}, __FILE__, __LINE__);
    // The dodge is requested but not yet taken up, so a release that asked for idle regardless
    // would overwrite the pending request and show here.
    services.ReleaseActor(*player);
    EXPECT_EQ(goals.mRequestedGoal, GOAL_DODGE);
}

}  // namespace
