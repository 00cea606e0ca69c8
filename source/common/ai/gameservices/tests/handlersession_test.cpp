// The handler services' game answers about the session, the casino, money and the theatre, in a
// started game scene with nothing faked: the handlers' notices reach the AV manager's hub, a money
// prop's definition tells its amount, the theatre visit ends through the environment manager, the
// battle manager tells which battle runs, the AV manager tracks a zombified survivor, a ticker one
// machine sends shows on both, and loading the previous game resets the controllers' state.
#include <gtest/gtest.h>

#include <memory>

#include "library/systemlib/common/hash.h"

#include "source/common/ai/aimanager.h"
#include "source/common/ai/battlemanager/battlemanager.h"
#include "source/common/ai/broadcastmanager.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/tests/testitems.h"
#include "source/common/ai/gameservices/tests/handlertestprops.h"
#include "source/common/ai/tests/lonezombie.h"
#include "source/common/assets/assetfactoryobjects/item/simpleitems.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/controller.h"
#include "source/common/core/tests/gametestworld.h"
#include "source/common/core/tests/twoscenesession.h"
#include "source/common/flow/gamestatemanager.h"

namespace {

using gametest::cTwoSceneSession;
constexpr int32_t AV_EVENT_TICKER = 102;
constexpr int32_t AV_EVENT_HUGE_SLOTS = 47;

void SendLocal(gametest::cGameWorld& world, cBroadcastEvent& event) {
    event.mRoutingMode = BROADCAST_LOCAL_ONLY;
    world.Broadcasts().Broadcast(event, __FILE__, __LINE__);
}

TEST(HandlerSession, TheHandlersNoticesReachTheAVManagersHub) {
    gametest::cGameWorld world;
    handlertest::cAVRecorder hub(world.Scene());
    ASSERT_NE(hub.mAV, nullptr);

    cTickerBroadcastEvent ticker;
    ticker.Set(4321, 2.5f);
    SendLocal(world, ticker);
    const auto shown = hub.Of(AV_EVENT_TICKER);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].mValues[0], 4321);
    EXPECT_FLOAT_EQ(shown[0].mPosition.x, 2.5f);

    cSlotMachineHugeSlotsBroadcastEvent slots;
    slots.mResult = 3;
    SendLocal(world, slots);
    const auto machine = hub.Of(AV_EVENT_HUGE_SLOTS);
    ASSERT_EQ(machine.size(), 1u);
    EXPECT_NE(machine[0].mObject, nullptr) << "the listeners read the machine's event";

    // A list longer than the hub's record keeps its first values.
    const int32_t values[5] = {1, 2, 3, 4, 5};
    world.Scene().GetAIManager()->GetHandlerServices().DispatchAVEvent(110, values, 5);
    const auto listed = hub.Of(110);
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].mValues[0], 1);
    EXPECT_EQ(listed[0].mValues[3], 4);
}

// A stored event's negotiation counts a player busy who holds an object it may not carry along: one
// that is no pickup candidate (a bare crate here).
TEST(HandlerSession, AnObjectAPlayerMayNotCarryAlongIsOneThatIsNoPickupCandidate) {
    gametest::cGameWorld world;
    cPlayerActor* player = world.ActivePlayer(0);
    cDynamicProp* crate = world.MakeProp("crate");
    ASSERT_TRUE(player && crate);
    cHandlerServices& services = world.Scene().GetAIManager()->GetHandlerServices();
    EXPECT_FALSE(services.HoldsForbiddenObject(player)) << "nothing held";
    EXPECT_FALSE(services.HoldsForbiddenObject(nullptr));
    tPropHandle& hand = player->GetStatusInfo().mHoldSlots[cActorStatusInfo::HOLD_RIGHT_HAND];
    hand = tPropHandle::Of(crate);
    EXPECT_TRUE(services.HoldsForbiddenObject(player));
    hand = tPropHandle();
}

TEST(HandlerSession, AMoneyPropsDefinitionTellsItsAmountAndKind) {
    gametest::cGameWorld world;
    handlertest::cPropKeeper props(world.Scene());
    std::unique_ptr<cMoneyItem> bills = testsupport::MakeItem<cMoneyItem>("Bills");
    bills->mAmount = 250;
    bills->mSource = 2;
    std::unique_ptr<cPortableItem> crate = testsupport::MakeItem<cPortableItem>("Crate");
    cDynamicProp* money = props.Make(bills.get(), COORD3(0.0f, 0.0f, 0.0f), 1);
    cDynamicProp* other = props.Make(crate.get(), COORD3(2.0f, 0.0f, 0.0f), 2);
    ASSERT_TRUE(money && other);
    cHandlerServices& services = world.Scene().GetAIManager()->GetHandlerServices();
    int32_t amount = -1;
    int32_t kind = -1;
    ASSERT_TRUE(services.GetMoney(money, &amount, &kind));
    EXPECT_EQ(amount, 250);
    EXPECT_EQ(kind, 2);
    EXPECT_FALSE(services.GetMoney(other, &amount, &kind));
    EXPECT_FALSE(services.GetMoney(nullptr, &amount, &kind));
}

TEST(HandlerSession, TheTheatreVisitEndsWhenItsMovieEnds) {
    gametest::cGameWorld world;
    cEnvironmentManager& environment = *world.Scene().GetAIManager()->GetEnvironmentManager();
    environment.mTheatre.mActor = world.Scene().GetPlayer(0);
    environment.mTheatre.mPosition = COORD3(1.0f, 0.0f, 2.0f);
    cPostWatchMovieInTheatreBroadcastEvent ended;
    ended.Set(false);
    SendLocal(world, ended);
    EXPECT_EQ(environment.mTheatre.mActor, nullptr);
}

TEST(HandlerSession, TheRunningBattleIsTheBattleManagersActiveEntry) {
    gametest::cGameWorld world;
    cBattleManager& battles = *world.Scene().GetAIManager()->GetBattleManager();
    cHandlerServices& services = world.Scene().GetAIManager()->GetHandlerServices();
    constexpr int32_t GUNSHIP = 15;
    cBattleInterface gunship(&world.Scene());
    battles.mBattles[GUNSHIP] = &gunship;
    EXPECT_FALSE(services.IsBattleActive(GUNSHIP)) << "set up, not running";
    gunship.mState = cBattleInterface::STATE_RUNNING;
    EXPECT_TRUE(services.IsBattleActive(GUNSHIP));
    EXPECT_FALSE(services.IsBattleActive(cBattleManager::BATTLE_HELICOPTER));
    battles.mBattles[GUNSHIP] = nullptr;
}

// The event's zombie reference waits for the zombies' references; the services take the pair.
TEST(HandlerSession, AZombifiedSurvivorIsTrackedByTheAVManagerUnderItsDefinition) {
    gametest::cGameWorld world;
    cAIManager& ai = *world.Scene().GetAIManager();
    cHandlerServices& services = ai.GetHandlerServices();
    std::unique_ptr<cPortableItem> sally = testsupport::MakeItem<cPortableItem>("Sally");
    ASSERT_TRUE(ai.GetEnvironmentManager()->RegisterItemDefinition(sally.get()));
    testsupport::cLoneZombie zombie(&world.Scene(), 12, 3);
    services.TrackZombifiedSurvivor(HashName("Nobody"), &zombie);
    EXPECT_EQ(ai.GetAVManager()->GetPendingRecord(0).mSurvivor, nullptr) << "no such survivor: nothing tracked";
    services.TrackZombifiedSurvivor(HashName("Sally"), &zombie);
    const tZombificationRecord& record = ai.GetAVManager()->GetPendingRecord(0);
    EXPECT_EQ(record.mSurvivor, sally.get());
    EXPECT_EQ(record.mZombieIndex, zombie.GetZombieIndex());
    EXPECT_EQ(record.mZombieBodyType, zombie.mBodyType);
    ai.GetEnvironmentManager()->ClearWorldObjects();
}

TEST(HandlerSession, ATickerOneMachineSendsShowsOnBoth) {
    cTwoSceneSession session;
    handlertest::cAVRecorder host(session.Scene(cTwoSceneSession::HOST));
    handlertest::cAVRecorder client(session.Scene(cTwoSceneSession::CLIENT));
    cTickerBroadcastEvent ticker;
    ticker.Set(77, 4.0f);
    session.Send(cTwoSceneSession::HOST, ticker);
    EXPECT_EQ(session.Pump(), 1);
    for (const handlertest::cAVRecorder* hub : {&host, &client}) {
        const auto shown = hub->Of(AV_EVENT_TICKER);
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].mValues[0], 77);
        EXPECT_FLOAT_EQ(shown[0].mPosition.x, 4.0f);
    }
}

// The client's side of loading the previous game puts the controllers into their reloaded state.
TEST(HandlerSession, LoadingThePreviousGamePutsTheControllersIntoTheirReloadedState) {
    constexpr uint32_t RELOADED = 1;
    const uint32_t saved = cController::GetState();
    cController::SetState(RELOADED + 1);
    {
        gametest::cGameWorld world;
        // The game-state manager the game hands the services, as the flows would.
        GamestateMan gameState;
        cHandlerServices& services = world.Scene().GetAIManager()->GetHandlerServices();
        if (services.mGameState == nullptr) services.mGameState = &gameState;
        cNegotiateOperationBroadcastEvent ready;
        ready.SetKind8(0, 2);
        SendLocal(world, ready);
        EXPECT_EQ(cController::GetState(), RELOADED);
        if (services.mGameState == &gameState) services.mGameState = nullptr;
    }
    cController::SetState(saved);
}

}  // namespace
