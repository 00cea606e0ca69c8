// The AI manager over recording members: its orders, the special deliveries and throttles, the deferred
// contact queue, the saves, and the shared services.
#include "source/common/ai/aimanager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "library/systemlib/common/hash.h"
#include "library/systemlib/common/timer.h"
#include "library/systemlib/testing/testsupport.h"
#include "source/common/ai/aistreams.h"
#include "source/common/ai/attachmentmanager/attachmentmanager.h"
#include "source/common/ai/battlemanager/battlemanager.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/inventorymanager/inventorymanager.h"
#include "source/common/ai/physics/physicsobjectfactory.h"
#include "source/common/ai/physics/worldphysics.h"
#include "source/common/ai/recordingaiinterface.h"
#include "source/common/ai/timemanager/timemanager.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/cinematic/cinematicmanager.h"
#include "source/common/core/customtestmanager.h"
#include "source/common/core/game.h"
#include "source/common/core/telemetrymanager.h"
#include "source/common/core/tests/gametestworld.h"

namespace {

using gametest::cCallRecorder;
using gametest::cGameWorld;

// Every member a recording listener that announces its member name; destruction is recorded.
class cRecordingMembers : public cAIMemberFactory {
public:
    // All recorders are made up front in the order of the enum, so a member's value is also its
    // index. The logic listeners have a list of their own, because one member value stands for
    // several of them.
    cRecordingMembers() {
        for (int32_t i = 0; i < AI_MEMBER_COUNT; ++i) {
            mMembers.push_back(std::make_unique<cRecordingAIInterface>(GetAIMemberName(eAIMember(i))));
        }
        for (int32_t i = 0; i < AI_NPC_LOGIC_LISTENERS; ++i) {
            mLogic.push_back(std::make_unique<cRecordingAIInterface>(GetAIMemberName(AI_MEMBER_NPC_LOGIC)));
        }
    }
    // The manager gets plain pointers and the factory keeps the ownership. Null for a left-out
    // member is how the tests show that gaps are tolerated. The index matters only for the logic
    // listeners.
    cAIInterface* Create(eAIMember member, int32_t index, cScene*, cAIInterface* const*) override {
        if (std::find(mLeftOut.begin(), mLeftOut.end(), member) != mLeftOut.end()) return nullptr;
        return member == AI_MEMBER_NPC_LOGIC ? mLogic[index].get() : mMembers[member].get();
    }
    // Only notes the member. The recorder itself lives on in the factory, so a test can still look
    // at it after the manager is gone.
    void Destroy(eAIMember member, cAIInterface*) override { mDestroyed.push_back(member); }

    cRecordingAIInterface& Member(eAIMember member) { return *mMembers[member]; }

    std::vector<std::unique_ptr<cRecordingAIInterface>> mMembers;
    std::vector<std::unique_ptr<cRecordingAIInterface>> mLogic;
    std::vector<eAIMember> mLeftOut;
    std::vector<eAIMember> mDestroyed;
};

// The names an order's members announce, the logic listeners expanded and left-out members skipped.
std::vector<std::string> Names(std::initializer_list<eAIOrder> orders, const std::vector<eAIMember>& leftOut = {}) {
    std::vector<std::string> names;
    for (eAIOrder order : orders) {
        const tAIOrder members = GetAIOrder(order);
        for (int32_t i = 0; i < members.mCount; ++i) {
            const eAIMember member = members.mMembers[i];
            if (std::find(leftOut.begin(), leftOut.end(), member) != leftOut.end()) continue;
            // An order names the logic member once, but that stands for all its listeners in a
            // row, so its name is repeated for each of them.
            const int32_t count = member == AI_MEMBER_NPC_LOGIC ? AI_NPC_LOGIC_LISTENERS : 1;
            for (int32_t n = 0; n < count; ++n) names.push_back(GetAIMemberName(member));
        }
    }
    return names;
}

// Builds an AI manager whose members are recorders, on top of a real scene. The members are
// declared before the manager and the manager reaches them by pointer, so they have to outlive it.
class AIManager : public ::testing::Test {
protected:
    void SetUp() override { mManager = std::make_unique<cAIManager>(&mWorld.Scene(), mMembers); }
    void TearDown() override {
        // The manager goes first, so that assertions raised by its destruction are cleared as well
        // and do not reach the next test.
        mManager.reset();
        testsupport::cAssertRecorder::Clear();
    }
    void SetClock(float seconds) { mWorld.Scene().SetClock(SecondsToTicks(seconds)); }
    void StartExclusiveCinematic() {
        ASSERT_TRUE(mCinematics.IsRegistered());
        mWorld.Scene().GetCinematicManager()->StartCinematic(0, "exclusive");
        // The cinematic's text says false, so the flag is set on the running cinematic, and only
        // after it has started.
        mWorld.Scene().GetCinematicManager()->GetCurrentCinematic()->mExclusive = true;
    }
    void ClearCalls() {
        for (auto& member : mMembers.mMembers) member->ClearCalls();
    }

    cGameWorld mWorld;
    cRecordingMembers mMembers;
    std::unique_ptr<cAIManager> mManager;
    gametest::cTestCinematics mCinematics{mWorld, {{"exclusive.txt", "cCinematic cinematic { Duration = 1000 Exclusive = \"false\" }\n"}}};
};

// Each case raises one operation on the manager and compares the names of the members that heard
// it, in order, with the order table. The cases run one after another on the same manager.
TEST_F(AIManager, RecordedCallsFollowEachOrder) {
    cAIManager& ai = *mManager;
    cGameActor* actor = nullptr;
    struct tCase {
        const char* mName;
        std::vector<std::string> mExpected;
        std::function<void()> mRaise;
    };
    uint8_t buffer[64] = {};
    cAIMemoryStream stream(buffer, sizeof(buffer), false);
    uint32_t position = 0;
    std::vector<std::string> tookObject = Names({eAIOrder::TOOK_OBJECT, eAIOrder::TOOK_OBJECT_LAST});
    const std::vector<std::string> inventory = {GetAIMemberName(AI_MEMBER_INVENTORY_MANAGER)};
    // Offline, the logic listeners take it between the others and the inventory manager.
    tookObject.erase(tookObject.end() - 1);
    // The inventory manager has just been taken off the end, so the logic listeners can be added
    // here and the inventory manager put back behind them.
    for (int32_t i = 0; i < AI_NPC_LOGIC_LISTENERS; ++i) tookObject.push_back(GetAIMemberName(AI_MEMBER_NPC_LOGIC));
    tookObject.push_back(inventory[0]);
    std::vector<std::string> reset = Names({eAIOrder::RESET});
    reset.push_back("cZombieManager::Reset");  // after the managers
    std::vector<std::string> restart = Names({eAIOrder::RESTART});
    restart.push_back(GetAIMemberName(AI_MEMBER_ENVIRONMENT_MANAGER));  // initialised again
    restart.push_back(inventory[0]);                                    // its players taken back
    const tCase cases[] = {
        {"initialisation", Names({eAIOrder::LISTENERS}), [&] { ai.Init(); }},
        {"fan-out", Names({eAIOrder::LISTENERS}), [&] { ai.OnLevelReady(); }},
        {"update", Names({eAIOrder::UPDATE_FIRST, eAIOrder::UPDATE}), [&] { ai.Update(0.02f); }},
        {"render", Names({eAIOrder::RENDER}), [&] { ai.Render(0); }},
        {"serialise", Names({eAIOrder::SERIALISE}), [&] { ai.Serialise(&stream, &position, 0); }},
        {"snapshot", Names({eAIOrder::SNAPSHOT}), [&] { ai.SerialiseSnapshot(&stream, &position, 0); }},
        {"reset", reset, [&] { ai.OnLevelTransitionFinishing(); }},
        {"minigame restart", restart, [&] { ai.RestartMiniGameReset(); }},
        {"notification 142", Names({eAIOrder::NOTIFY_142}), [&] { ai.OnLevelRestart(); }},
        {"core managers 142", Names({eAIOrder::CORE_142}), [&] { ai.NotifyCoreManagers142(); }},
        {"took object", tookObject, [&] { ai.OnPlayerTookObject(actor, nullptr); }},
        {"prop released", Names({eAIOrder::PROP_RELEASED}), [&] { ai.NotifyPropReleased(actor, nullptr, 0); }},
        {"minigame manager alone", {GetAIMemberName(AI_MEMBER_MINIGAME_MANAGER)}, [&] { ai.OnNotify213(3); }},
        {"not forwarded", {}, [&] { ai.OnBossKilledByNPC(1, 2, 3); }},
        {"prop released raised directly", {}, [&] { ai.OnNotify23(actor, nullptr); }},
    };
    for (const tCase& c : cases) {
        // Made anew for each case, so that it holds nothing from the case before.
        cCallRecorder recorder;
        c.mRaise();
        // The names come out in call order. The removal below drops just those that begin with
        // cAIManager::, because rfind from position 0 can match nowhere else, so
        // cZombieManager::Reset stays in the list.
        std::vector<std::string> calls = recorder.Take();
        // The manager's own hooks announce themselves too.
        calls.erase(std::remove_if(calls.begin(), calls.end(),
                                   [](const std::string& call) { return call.rfind("cAIManager::", 0) == 0; }),
                    calls.end());
        EXPECT_EQ(calls, c.mExpected) << c.mName;
    }
}

TEST_F(AIManager, TheListenerOrderStartsWithTheEnvironmentAndLeavesOutTheSetPieceAndCasino) {
    const tAIOrder listeners = GetAIOrder(eAIOrder::LISTENERS);
    // The lines below index the first five members, so a shorter order must stop the test.
    ASSERT_GE(listeners.mCount, 5);
    EXPECT_EQ(listeners.mMembers[0], AI_MEMBER_ENVIRONMENT_MANAGER);
    EXPECT_EQ(listeners.mMembers[1], AI_MEMBER_ARENA_KILL_COUNTER);
    EXPECT_EQ(listeners.mMembers[2], AI_MEMBER_PLAYER_AI);
    EXPECT_EQ(listeners.mMembers[3], AI_MEMBER_NPC_AI);
    EXPECT_EQ(listeners.mMembers[4], AI_MEMBER_NPC_LOGIC);
    EXPECT_EQ(listeners.mMembers[listeners.mCount - 1], AI_MEMBER_THEME_MANAGER);
    int32_t listed = 0;
    // Walks the chain through mNext, as the manager does when it passes a notification on, so a
    // broken link would show as a lower count.
    for (cAIInterface* listener = mManager->GetListeners(); listener; listener = listener->mNext) ++listed;
    // Every member but the three that are not listeners, with 25 logic listeners in place of one.
    EXPECT_EQ(listed, AI_MEMBER_COUNT - 4 + AI_NPC_LOGIC_LISTENERS);
    // The same total as a plain number. The 4 above is the three members that are no listeners
    // plus the single logic entry, which the 25 listeners replace: 47 - 4 + 25.
    EXPECT_EQ(listed, 68);
    // The constructor initialised every listener once, and none of the others.
    EXPECT_EQ(mMembers.Member(AI_MEMBER_THEME_MANAGER).CountCalls(1), 1);
    // Members outside the chain have no successor, and their slot 1, Init, was never called.
    for (eAIMember member : {AI_MEMBER_ANIMATED_SET_PIECE, AI_MEMBER_CASINO_STATE, AI_MEMBER_CONTENT_GATE}) {
        EXPECT_EQ(mMembers.Member(member).mNext, nullptr) << GetAIMemberName(member);
        EXPECT_EQ(mMembers.Member(member).CountCalls(1), 0) << GetAIMemberName(member);
    }
}

TEST_F(AIManager, AnExclusiveCinematicUpdatesSixManagersAndTheEffectsTwice) {
    // Started before the recorder exists, so that nothing the start itself calls gets into the
    // list.
    StartExclusiveCinematic();
    cCallRecorder recorder;
    mManager->Update(0.02f);
    mManager->UpdatePathScheduler(0.02f);
    // The effect spawner has already been updated by Update, which is why its name stands twice in
    // the expected list. UpdatePathScheduler adds nothing but the manager's own name.
    mManager->UpdateEffects(0.02f);
    const std::vector<std::string> expected = {"cAIManager::Update",
                                               "cCombatManager",
                                               "cWeaponManager",
                                               "cEffectSpawner",
                                               "cLevel",
                                               "cEnvironmentManager",
                                               "cMiniGameManager",
                                               "cAIManager::UpdatePathScheduler",
                                               "cAIManager::UpdateEffects",
                                               "cEffectSpawner"};
    EXPECT_EQ(recorder.Take(), expected);
}

TEST_F(AIManager, MissingMembersAreSkipped) {
    // The factory is asked for members while the manager is constructed, so the old manager has to
    // go before the left-out list can take effect in a new one.
    mManager.reset();
    mMembers.mLeftOut = {AI_MEMBER_LEVEL, AI_MEMBER_MISSION_MANAGER, AI_MEMBER_NPC_AI};
    mManager = std::make_unique<cAIManager>(&mWorld.Scene(), mMembers);
    for (eAIOrder order : {eAIOrder::UPDATE, eAIOrder::RENDER}) {
        cCallRecorder recorder;
        if (order == eAIOrder::UPDATE) mManager->Update(0.02f);
        if (order == eAIOrder::RENDER) mManager->Render(0);
        std::vector<std::string> calls = recorder.Take();
        calls.erase(std::remove_if(calls.begin(), calls.end(),
                                   [](const std::string& call) { return call.rfind("cAIManager::", 0) == 0; }),
                    calls.end());
        // The expected names skip the same members, so the rest must keep its order with the gaps
        // closed.
        std::vector<std::string> expected = order == eAIOrder::UPDATE
                                                ? Names({eAIOrder::UPDATE_FIRST, eAIOrder::UPDATE}, mMembers.mLeftOut)
                                                : Names({eAIOrder::RENDER}, mMembers.mLeftOut);
        EXPECT_EQ(calls, expected);
    }
}

TEST_F(AIManager, DestructionFollowsItsOrderAndDeletesOnlyWhatItOwns) {
    // A lambda that captures nothing turns into the plain function pointer that the hook needs.
    const tAssertHook reporter = [](const char*, const char*, int) {};
    gPreAssertHook = reporter;
    // Destroys the manager early. The reset in TearDown then finds an empty pointer and does
    // nothing.
    mManager.reset();
    std::vector<eAIMember> expected;
    const tAIOrder order = GetAIOrder(eAIOrder::DESTRUCTION);
    for (int32_t i = 0; i < order.mCount; ++i) {
        const eAIMember member = order.mMembers[i];
        // These three stand in the destruction order but are not handed to the factory's Destroy,
        // so the expected list leaves them out.
        if (member != AI_MEMBER_CLOTHING_MANAGER && member != AI_MEMBER_ASSET_LISTENER &&
            member != AI_MEMBER_NPC_LOGIC) {
            expected.push_back(member);
        }
    }
    EXPECT_EQ(mMembers.mDestroyed, expected);
    EXPECT_EQ(expected.front(), AI_MEMBER_PLAYER_AI);
    EXPECT_EQ(expected.back(), AI_MEMBER_EFFECT_SPAWNER);
    // The assertion reporter outlives the telemetry manager: later assertions are still reported.
    EXPECT_EQ(gPreAssertHook, reporter);
    // The recorders outlive the manager, so they must not be left with links into a chain that no
    // longer exists.
    for (auto& member : mMembers.mMembers) EXPECT_EQ(member->mNext, nullptr);
}

TEST_F(AIManager, ObjectsRemovedAndActorsForgottenReachEveryListener) {
    // Only its address is used, as something to tell the listeners about.
    int object = 0;
    mManager->OnObjectRemoved(&object);
    mManager->ForgetActor(nullptr);
    for (eAIMember member : {AI_MEMBER_ENVIRONMENT_MANAGER, AI_MEMBER_LEVEL, AI_MEMBER_THEME_MANAGER}) {
        EXPECT_EQ(mMembers.Member(member).CountCalls(183), 1);
        EXPECT_EQ(mMembers.Member(member).CountCalls(116), 1);
    }
    // The actor was forgotten after the object was removed, so its slot is the last one recorded.
    EXPECT_EQ(mMembers.Member(AI_MEMBER_LEVEL).Calls().back().mSlot, 116);
}

TEST_F(AIManager, TheDebugTextWalksEveryListenerWithTheCursorAndLineStep) {
    // The recorder keeps only the cursor's address, which says nothing about its contents later.
    // This one copies the cursor while the call is still running.
    struct tCursorCheck : cRecordingAIInterface {
        void DebugText(int32_t viewKind, tDebugTextCursor* cursor, float step) override {
            cRecordingAIInterface::DebugText(viewKind, cursor, step);
            mCursor = *cursor;
        }
        tDebugTextCursor mCursor;
    };
    // The manager's chain points at the recorder that is about to be replaced, so it has to be
    // destroyed first.
    mManager.reset();
    auto check = std::make_unique<tCursorCheck>();
    // Taken before the move below, which leaves check empty.
    tCursorCheck& theme = *check;
    mMembers.mMembers[AI_MEMBER_THEME_MANAGER] = std::move(check);
    mManager = std::make_unique<cAIManager>(&mWorld.Scene(), mMembers);
    mManager->WriteDebugText(3);
    // The theme manager is the last listener and none before it moved the cursor, so this is still
    // the position that the manager started with.
    EXPECT_FLOAT_EQ(theme.mCursor.mX, 0.04f);
    EXPECT_FLOAT_EQ(theme.mCursor.mY, 0.265f);
    EXPECT_FLOAT_EQ(theme.mCursor.mZ, 0.0f);
    EXPECT_FLOAT_EQ(theme.mCursor.mW, 1.0f);
    const tAIRecordedCall& call = mMembers.Member(AI_MEMBER_THEME_MANAGER).Calls().back();
    ASSERT_EQ(call.mSlot, 4);
    EXPECT_EQ(call.mArguments[0], 3u);
    // Argument 1 is the cursor's address and argument 2 the line step, stored as the word that
    // AIArgumentWord makes of the float.
    EXPECT_EQ(call.mArguments[2], AIArgumentWord(0.012192148f));
    EXPECT_EQ(mMembers.Member(AI_MEMBER_ENVIRONMENT_MANAGER).CountCalls(4), 1);
    // Raised on the manager, the debug text reaches nobody.
    mManager->DebugText(3, nullptr, 0.0f);
    EXPECT_EQ(mMembers.Member(AI_MEMBER_ENVIRONMENT_MANAGER).CountCalls(4), 1);
}

TEST_F(AIManager, TheEndOfACinematicLetsTheZombiesAttackAndGrappleAgain) {
    // Both switches start out on, so that the zeros below show the end of the cinematic clearing
    // them.
    gConfig.zombie_attack_disabled = 1;
    gConfig.zombie_grapples_disabled = 1;
    mManager->OnCinematicEnd(nullptr);
    // The manager's own step does not replace the delivery: slot 181 still goes out to the
    // listeners, once.
    EXPECT_EQ(mMembers.Member(AI_MEMBER_BROADCAST_MANAGER).CountCalls(181), 1);
    EXPECT_EQ(gConfig.zombie_attack_disabled, 0);
    EXPECT_EQ(gConfig.zombie_grapples_disabled, 0);
}

// ---- Throttles ----

TEST_F(AIManager, NotificationNineWaitsASecondAfterTheGuardUnlessTheGuardIsCleared) {
    cGameActor actor(&mWorld.Scene());
    cHumanStatusInfo& status = actor.GetStatusInfo();
    status.mGuardActive = true;
    status.mGuardTime = 10.0f;
    struct tCase {
        float mClock;
        float mGuardTime;
        bool mDelivered;
    } cases[] = {{10.5f, 10.0f, false}, {11.0f, 10.0f, false}, {11.01f, 10.0f, true}, {10.2f, -1.0f, true}};
    cRecordingAIInterface& listener = mMembers.Member(AI_MEMBER_PLAYER_AI);
    // The wait has to be longer than a second: at 11.0 exactly one second has passed since the
    // guard time of 10.0 and the call is still held back, at 11.01 it goes through. A guard time
    // of -1 counts as cleared and delivers at once.
    for (const tCase& c : cases) {
        SetClock(c.mClock);
        status.mGuardTime = c.mGuardTime;
        // The counts are per row, so the calls of the row before have to go.
        listener.ClearCalls();
        mManager->OnInteractionTargetChanged(&actor, 1, 2);
        EXPECT_EQ(listener.CountCalls(9), c.mDelivered ? 1 : 0) << c.mClock << " " << c.mGuardTime;
    }
}

TEST_F(AIManager, ThrottledPairsShareOneStampPerActor) {
    cGameActor actor(&mWorld.Scene());
    cRecordingAIInterface& listener = mMembers.Member(AI_MEMBER_PLAYER_AI);
    SetClock(100.0f);
    mManager->OnIncomingCall(&actor);
    SetClock(100.3f);
    mManager->OnNotify208(&actor);  // the same stamp, 0.3 s old
    mManager->OnWatchModeEnter(&actor);  // its own stamp
    SetClock(100.6f);
    // 0.6 s after the delivered call. The refused one at 100.3 did not renew the stamp, or it
    // would be only 0.3 s old now and this call would be refused like that one.
    mManager->OnNotify208(&actor);
    EXPECT_EQ(listener.CountCalls(207), 1);
    EXPECT_EQ(listener.CountCalls(208), 1);
    EXPECT_EQ(listener.CountCalls(209), 1);
    // The watch-close request and the map commit walk 210 directly, past the throttle.
    mManager->NotifyWatchClose(&actor);
    // Repeated at once at the same clock value, which a throttled slot would have refused.
    mManager->NotifyWatchClose(&actor);
    mManager->NotifyMapCommit(&actor);
    EXPECT_EQ(listener.CountCalls(210), 3);
}

// ---- Deferred contacts ----

TEST_F(AIManager, ARepeatedPairIsQueuedOnceAndDrainsAsNotification147) {
    // The queue identifies a pair by the addresses of its objects, so empty objects are enough.
    cPhysicsObject a, b, c;
    tPhysicsContact contact;
    contact.mPayload[0] = 7;
    EXPECT_TRUE(mManager->QueueContact(&a, &b, contact));
    // The answer is false because the pair is already waiting. A pair that shares only one object
    // with it, as the next one does, is taken.
    EXPECT_FALSE(mManager->QueueContact(&a, &b, contact));
    EXPECT_TRUE(mManager->QueueContact(&a, &c, contact));
    cRecordingAIInterface& listener = mMembers.Member(AI_MEMBER_ENVIRONMENT_MANAGER);
    mManager->Update(0.02f);
    ASSERT_EQ(listener.CountCalls(147), 2);
    // The update records its own calls on the listener too, so the first contact has to be looked
    // up by slot.
    const tAIRecordedCall& first = *std::find_if(listener.Calls().begin(), listener.Calls().end(),
                                                 [](const tAIRecordedCall& call) { return call.mSlot == 147; });
    EXPECT_EQ(first.mArguments[0], AIArgumentWord(&a));
    EXPECT_EQ(first.mArguments[1], AIArgumentWord(&b));
    EXPECT_EQ(mManager->GetQueuedContactCount(), 0);
    // The post-physics step drains what arrived after the update.
    EXPECT_TRUE(mManager->QueueContact(&b, &c, contact));
    mManager->PostPhysicsUpdate(0.02f);
    EXPECT_EQ(listener.CountCalls(147), 3);
}

// A prop that goes between the physics step and the drain (a cinematic of no length clears its props
// in the same frame) takes its queued contacts with it: the drain never names a released object, even
// when a new object has taken its address.
TEST_F(AIManager, AReleasedObjectsContactsLeaveTheQueueBeforeTheDrain) {
    // The objects come from the scene's factory because it is the release through the factory that
    // has to reach the queue.
    cPhysicsObjectFactory& objects = *mWorld.Scene().GetWorldPhysics()->GetObjectFactory();
    cPhysicsObject* gone = objects.CreateDynamicObject(HashName("gone"), tCollisionDescription{}, false);
    cPhysicsObject* kept = objects.CreateDynamicObject(HashName("kept"), tCollisionDescription{}, false);
    ASSERT_NE(gone, nullptr);
    ASSERT_NE(kept, nullptr);
    cPhysicsObject world;
    const tPhysicsContact contact;
    // Three contacts, with the object to be released as the first of a pair, not at all, and as
    // the second. Only the middle one may stay.
    ASSERT_TRUE(mManager->QueueContact(gone, &world, contact));
    ASSERT_TRUE(mManager->QueueContact(&world, kept, contact));
    ASSERT_TRUE(mManager->QueueContact(kept, gone, contact));
    objects.ReleaseObject(gone, 0);
    // Made right after the release, so it may get the same address. A contact left in the queue
    // would then name the wrong object without any sign of it.
    cPhysicsObject* successor = objects.CreateDynamicObject(HashName("successor"), tCollisionDescription{}, false);
    EXPECT_EQ(mManager->GetQueuedContactCount(), 1);
    mManager->PostPhysicsUpdate(0.02f);
    cRecordingAIInterface& listener = mMembers.Member(AI_MEMBER_ENVIRONMENT_MANAGER);
    ASSERT_EQ(listener.CountCalls(147), 1);
    const tAIRecordedCall& call = *std::find_if(listener.Calls().begin(), listener.Calls().end(),
                                                [](const tAIRecordedCall& c) { return c.mSlot == 147; });
    EXPECT_EQ(call.mArguments[0], AIArgumentWord(&world));
    EXPECT_EQ(call.mArguments[1], AIArgumentWord(kept));
    // The pair of the released object can be queued afresh for its successor.
    EXPECT_TRUE(mManager->QueueContact(successor, &world, contact));
    // The contact queued just above names the successor and goes with it, so the queue is empty at
    // the end without a drain.
    objects.ReleaseObject(successor, 0);
    objects.ReleaseObject(kept, 0);
    EXPECT_EQ(mManager->GetQueuedContactCount(), 0);
}

TEST_F(AIManager, AFullQueueDropsTheNewContactAndCountsIt) {
    std::vector<cPhysicsObject> objects(cAIManager::CONTACT_QUEUE_CAPACITY + 1);
    tPhysicsContact contact;
    // Each object is paired with its neighbour, so that all pairs differ and none is refused as a
    // repeat. The ring takes one contact fewer than its capacity before it is full.
    for (int32_t i = 0; i < cAIManager::CONTACT_QUEUE_CAPACITY - 1; ++i) {
        ASSERT_TRUE(mManager->QueueContact(&objects[i], &objects[i + 1], contact));
    }
    EXPECT_EQ(mManager->GetQueuedContactCount(), cAIManager::CONTACT_QUEUE_CAPACITY - 1);
    // A new pair that meets a full ring. It is lost and counted, and what was queued before it
    // stays, as the drain below shows.
    EXPECT_FALSE(mManager->QueueContact(&objects[0], &objects[cAIManager::CONTACT_QUEUE_CAPACITY], contact));
    EXPECT_EQ(mManager->GetDroppedContactCount(), 1u);
    testsupport::cFinalSwitch final(0);
    // The first drop is told at this time, and the five seconds run from here.
    SetClock(50.0f);
    testing::internal::CaptureStdout();
    mManager->PostPhysicsUpdate(0.02f);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("1 contacts dropped"), std::string::npos);
    EXPECT_EQ(mMembers.Member(AI_MEMBER_BATTLE_MANAGER).CountCalls(147), cAIManager::CONTACT_QUEUE_CAPACITY - 1);
    // Drops are told at most once in five seconds, with the count since the last telling.
    for (int32_t i = 0; i < cAIManager::CONTACT_QUEUE_CAPACITY - 1; ++i) {
        mManager->QueueContact(&objects[i], &objects[i + 1], contact);
    }
    // The ring has been filled again, so these two are refused and make the total three.
    mManager->QueueContact(&objects[0], &objects[cAIManager::CONTACT_QUEUE_CAPACITY], contact);
    mManager->QueueContact(&objects[1], &objects[cAIManager::CONTACT_QUEUE_CAPACITY], contact);
    // Two seconds after the last telling, so the drain delivers but says nothing. The two drops
    // are kept for later.
    SetClock(52.0f);
    testing::internal::CaptureStdout();
    mManager->PostPhysicsUpdate(0.02f);
    EXPECT_EQ(testing::internal::GetCapturedStdout().find("dropped"), std::string::npos);
    // Exactly five seconds after the last telling is enough.
    SetClock(55.0f);
    testing::internal::CaptureStdout();
    mManager->PostPhysicsUpdate(0.02f);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("2 contacts dropped"), std::string::npos);
    // The printed count starts again with each telling, but this total does not.
    EXPECT_EQ(mManager->GetDroppedContactCount(), 3u);
}

TEST_F(AIManager, TheMemoryCheckHoldsTheStreamingAndTellsTheLargestFreeBlock) {
    testsupport::cFinalSwitch final(0);
    testing::internal::CaptureStdout();
    mManager->CheckMemory();
    const std::string text = testing::internal::GetCapturedStdout();
    EXPECT_NE(text.find("Largest free in the Primary heap : "), std::string::npos);
    EXPECT_NE(text.find("Memory nanny is "), std::string::npos);
    // Slot 143 reaches the listeners once for the whole check.
    EXPECT_EQ(mMembers.Member(AI_MEMBER_TELEMETRY_MANAGER).CountCalls(143), 1);
}

TEST_F(AIManager, ContactsPushedFromOtherThreadsAllArriveWhileTheMainThreadDrains) {
    constexpr int32_t THREADS = 4;
    constexpr int32_t PER_THREAD = 2000;
    // One object more than there are contacts, because contact n joins objects n and n + 1.
    std::vector<cPhysicsObject> objects(THREADS * PER_THREAD + 1);
    std::atomic<int32_t> queued{0};
    std::atomic<int32_t> done{0};
    std::vector<std::thread> threads;
    for (int32_t t = 0; t < THREADS; ++t) {
        threads.emplace_back([&, t] {
            tPhysicsContact contact;
            for (int32_t i = 0; i < PER_THREAD; ++i) {
                // Each thread works in a range of its own, so no pair is queued twice. A refusal
                // can therefore only mean a full ring, and trying again is right.
                const int32_t n = t * PER_THREAD + i;
                // A full ring refuses; the pusher tries again once the drain made room.
                while (!mManager->QueueContact(&objects[n], &objects[n + 1], contact)) std::this_thread::yield();
                queued.fetch_add(1);
            }
            // Raised after the thread's last contact is in. The main loop has to see every thread
            // done and then an empty queue before it may stop.
            done.fetch_add(1);
        });
    }
    cRecordingAIInterface& listener = mMembers.Member(AI_MEMBER_ONLINE_AI);
    while (done.load() < THREADS || mManager->GetQueuedContactCount() > 0) mManager->PostPhysicsUpdate(0.0f);
    // Joining has to come after the drain loop. A pusher in front of a full ring waits for the
    // main thread to make room, so joining first could wait for ever.
    for (std::thread& thread : threads) thread.join();
    mManager->PostPhysicsUpdate(0.0f);
    // Every contact arrived exactly once: 4 times 2000 were queued and 8000 were heard.
    EXPECT_EQ(queued.load(), THREADS * PER_THREAD);
    EXPECT_EQ(listener.CountCalls(147), THREADS * PER_THREAD);
}

// ---- Saves ----

TEST_F(AIManager, SerialiseStopsAtTheFirstMemberThatFails) {
    // Slot 6 is Serialise. The weapon manager comes before the level in the order and is still
    // asked, while the mission manager comes after it and is not.
    mMembers.Member(AI_MEMBER_LEVEL).SetResult(6, false);
    uint8_t buffer[16] = {};
    cAIMemoryStream stream(buffer, sizeof(buffer), false);
    uint32_t position = 0;
    EXPECT_FALSE(mManager->Serialise(&stream, &position, 0));
    EXPECT_EQ(mMembers.Member(AI_MEMBER_WEAPON_MANAGER).CountCalls(6), 1);
    EXPECT_EQ(mMembers.Member(AI_MEMBER_MISSION_MANAGER).CountCalls(6), 0);
    // The snapshot goes through an order of its own but stops at the same failing member.
    EXPECT_FALSE(mManager->SerialiseSnapshot(&stream, &position, 0));
    EXPECT_EQ(mMembers.Member(AI_MEMBER_PRESTIGE_POINTS_MANAGER).CountCalls(6), 0);
}

// A member that writes a fixed number of bytes into its section.
class cSectionWriter : public cRecordingAIInterface {
public:
    // The size must not exceed the 16 bytes of the local array that the block is taken from.
    explicit cSectionWriter(uint32_t bytes) : mBytes(bytes) {}
    bool SerialiseSections(cSerializeStream* stream, uint32_t* position, uint32_t flags) override {
        cRecordingAIInterface::SerialiseSections(stream, position, flags);
        mFlags.push_back(flags);
        // Noted before the block is serialised, so this is where the member's data begins.
        mPositions.push_back(*position);
        uint8_t bytes[16];
        // The fill value is the writer's own size, so a 6 or a 10 in the buffer tells which of the
        // two wrote it.
        std::memset(bytes, static_cast<int>(mBytes), sizeof(bytes));
        // The block comes first in the condition, so a writer that is told to fail still writes
        // its bytes and moves the position.
        return stream->SerializeBlock(*position, bytes, mBytes, 0) && !mFails;
    }
    uint32_t mBytes;
    // Makes the member answer false in spite of a complete block.
    bool mFails = false;
    std::vector<uint32_t> mFlags;
    std::vector<uint32_t> mPositions;
};

class AIManagerSections : public ::testing::Test {
protected:
    // Section 1 holds only the environment manager (6 bytes), section 2 the zombie events (10 bytes).
    class cFactory : public cRecordingMembers {
    public:
        // Puts the two writers in place of their members and leaves the rest to the recorders. The
        // writers are parts of the factory, so they live as long as it does.
        cAIInterface* Create(eAIMember member, int32_t index, cScene* scene, cAIInterface* const* made) override {
            if (member == AI_MEMBER_ENVIRONMENT_MANAGER) return &mSection1;
            if (member == AI_MEMBER_ZOMBIE_EVENTS_MANAGER) return &mSection2;
            return cRecordingMembers::Create(member, index, scene, made);
        }
        cSectionWriter mSection1{6};
        cSectionWriter mSection2{10};
    };
    void SetUp() override {
        // These members are left out so that the sizes of the sections come from the two writers
        // alone.
        for (eAIMember member : {AI_MEMBER_INVENTORY_MANAGER, AI_MEMBER_NPC_AI, AI_MEMBER_TIME_MANAGER,
                                 AI_MEMBER_MISSION_MANAGER, AI_MEMBER_NPC_PARTY_MANAGER, AI_MEMBER_SAFE_HOUSE_MANAGER,
                                 AI_MEMBER_BATTLE_MANAGER, AI_MEMBER_MINIGAME_MANAGER, AI_MEMBER_AV_MANAGER,
                                 AI_MEMBER_COMBO_GARAGE_MANAGER, AI_MEMBER_ECONOMY_AI, AI_MEMBER_TUTORIAL_MANAGER}) {
            mFactory.mLeftOut.push_back(member);
        }
        // The sections need no scene, so none is given.
        mManager = std::make_unique<cAIManager>(nullptr, mFactory);
    }
    // Puts a word together from its bytes, lowest first, so the check does not depend on the byte
    // order of the machine: 16, 0, 0, 0 gives 16.
    static uint32_t Word(const uint8_t* bytes) {
        return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
    }
    cFactory mFactory;
    std::unique_ptr<cAIManager> mManager;
};

TEST_F(AIManagerSections, BothSectionsFollowTheirHeader) {
    uint8_t buffer[64] = {};
    cAIMemoryStream writer(buffer, sizeof(buffer), false);
    // Does not start at 0, so that the header's words can be seen to count from the end of the
    // header and not from the start of the buffer.
    uint32_t position = 4;
    ASSERT_TRUE(mManager->SerialiseSections(&writer, &position, cAIManager::SECTION_1 | cAIManager::SECTION_2 | 1));
    EXPECT_EQ(Word(buffer + 4), 0u);
    // The header is three words, at 4, 8 and 12: where section 1 starts, where section 2 starts,
    // and the combined size. The data follows at 16, so section 2 begins at 16 + 6 = 22 and
    // everything ends at 32.
    EXPECT_EQ(Word(buffer + 8), 6u);
    EXPECT_EQ(Word(buffer + 12), 16u);
    EXPECT_EQ(buffer[16], 6);
    EXPECT_EQ(buffer[22], 10);
    EXPECT_EQ(position, 16u + 16u);
    // Each member sees the bit of its own section and the caller's other flags, but not the bit of
    // the other section.
    EXPECT_EQ(mFactory.mSection1.mFlags.back(), cAIManager::SECTION_1 | 1);
    EXPECT_EQ(mFactory.mSection2.mFlags.back(), cAIManager::SECTION_2 | 1);

    // Read back into the same places.
    cAIMemoryStream reader(buffer, sizeof(buffer), true);
    position = 4;
    EXPECT_TRUE(mManager->SerialiseSections(&reader, &position, cAIManager::SECTION_1 | cAIManager::SECTION_2));
    EXPECT_EQ(position, 32u);
    EXPECT_EQ(mFactory.mSection2.mPositions.back(), 22u);
}

TEST_F(AIManagerSections, SectionTwoAloneTakesTheOffsetSectionOneWouldHave) {
    uint8_t buffer[64] = {};
    cAIMemoryStream writer(buffer, sizeof(buffer), false);
    uint32_t position = 0;
    // The header keeps its three words, but with section 1 not asked for, section 2 starts right
    // behind it at 12.
    ASSERT_TRUE(mManager->SerialiseSections(&writer, &position, cAIManager::SECTION_2));
    EXPECT_EQ(Word(buffer + 4), 0u);   // the size of section 1 when it was not asked for
    EXPECT_EQ(Word(buffer + 8), 10u);  // the combined size
    EXPECT_EQ(buffer[12], 10);
    EXPECT_EQ(position, 12u + 10u);
}

TEST_F(AIManagerSections, AFailedFirstSectionFailsTheSaveThoughTheSecondIsWritten) {
    uint8_t buffer[64] = {};
    cAIMemoryStream writer(buffer, sizeof(buffer), false);
    uint32_t position = 0;
    // The writer still puts down its 6 bytes and only then answers false. Section 2 therefore
    // follows at 12 + 6 = 18 and the position moves on to 28, though the save as a whole fails.
    mFactory.mSection1.mFails = true;
    EXPECT_FALSE(mManager->SerialiseSections(&writer, &position, cAIManager::SECTION_1 | cAIManager::SECTION_2));
    EXPECT_EQ(buffer[18], 10) << "section 2 keeps its place";
    EXPECT_EQ(position, 12u + 16u);
}

TEST_F(AIManagerSections, AReaderRefusesOffsetsOutsideTheSave) {
    struct tCase {
        const char* mName;
        // The header's words in order: the start of section 1, the start of section 2 and the
        // combined size. Each row has one word out of range for a buffer of 32 bytes: 1000 is past
        // its end, 20 is past 16, and 4 is not 0.
        uint32_t mWords[3];
    } cases[] = {
        {"combined size past the end", {0, 6, 1000}},
        {"section 2 past the combined size", {0, 20, 16}},
        {"section 1 not at 0", {4, 6, 16}},
    };
    for (const tCase& c : cases) {
        uint8_t buffer[32] = {};
        for (int32_t w = 0; w < 3; ++w) {
            // Lays the words out lowest byte first, as the reader expects them.
            for (int32_t b = 0; b < 4; ++b) buffer[w * 4 + b] = uint8_t(c.mWords[w] >> (8 * b));
        }
        cAIMemoryStream reader(buffer, sizeof(buffer), true);
        uint32_t position = 0;
        // The count before the call shows that a refused header keeps section 2 from being read at
        // all.
        const size_t before = mFactory.mSection2.mPositions.size();
        EXPECT_FALSE(mManager->SerialiseSections(&reader, &position, cAIManager::SECTION_1 | cAIManager::SECTION_2))
            << c.mName;
        EXPECT_EQ(mFactory.mSection2.mPositions.size(), before) << c.mName;
        // A refusal leaves the caller's position where it was, not behind the header.
        EXPECT_EQ(position, 0u) << c.mName;
    }
}

// ---- Shared services ----

class AIManagerGame : public ::testing::Test {
protected:
    // These tests use the scene's own AI manager with its real members, not recorders.
    cGameWorld mWorld;
    cAIManager& Manager() { return *mWorld.Scene().GetAIManager(); }
};

TEST_F(AIManagerGame, DebrisNeedsRoomFewerThan75LiveAndAtMostEightRecentBursts) {
    cEnvironmentManager* environment = Manager().GetEnvironmentManager();
    ASSERT_NE(environment, nullptr);
    struct tCase {
        int32_t mLive;
        int32_t mBursts;
        float mLastDebris;
        int32_t mFreeSlots;
        bool mExpected;
    } cases[] = {
        {75, 0, 99.0f, 2048, false}, {74, 8, 99.0f, 2048, true}, {74, 9, 99.0f, 2048, false},
        {10, 9, 94.0f, 2048, true},  {10, 0, 99.0f, 10, true},   {10, 0, 99.0f, 9, false},
    };
    // The clock stands at 100, so debris last made at 99 is recent while 94 is six seconds old.
    // That is why nine bursts are refused in one row and pass in another.
    mWorld.Scene().SetClock(SecondsToTicks(100.0f));
    for (const tCase& c : cases) {
        // The limits lie between neighbouring rows: 74 live pieces pass and 75 do not, 8 recent
        // bursts pass and 9 do not, 10 free slots pass and 9 do not.
        environment->GetDebris() = tDebrisRecord{c.mLive, c.mBursts, c.mLastDebris};
        environment->SetFreePropSlots(c.mFreeSlots);
        EXPECT_EQ(Manager().CanCreateDebris(), c.mExpected) << c.mLive << " " << c.mBursts << " " << c.mFreeSlots;
    }
    EXPECT_EQ(environment->GetDebris().mBurstCount, 0);  // reset once 5 seconds had passed
}

TEST_F(AIManagerGame, TheGameClockCountsDaysHoursMinutesAndSeconds) {
    Manager().GetTimeManager()->SetClock(2, 3, 4, 5);
    // Day 2, 03:04:05 is 172800 + 10800 + 240 + 5 = 183845 seconds.
    EXPECT_FLOAT_EQ(Manager().GetGameClockSeconds(), 5.0f + 60.0f * 4 + 3600.0f * 3 + 86400.0f * 2);
}

// The scene lights itself by the game clock's total seconds, the running part of a second among them.
TEST_F(AIManagerGame, TheScenesHourFollowsTheClocksTotalSecondsWithTheirFraction) {
    cTimeManager& time = *Manager().GetTimeManager();
    time.SetClock(1, 6, 0, 0);
    time.AdvanceFrame(0.75f);
    // Makes sure that there is a fraction to lose, as the checks below would show nothing on a
    // whole second.
    ASSERT_GT(time.GetSecondFraction(), 0.5f);
    // The remainder by 24 takes off the whole days: one day and six hours is a little over 30
    // hours, which gives an hour a little over 6.
    EXPECT_FLOAT_EQ(mWorld.Scene().ComputeHour(), std::fmod(time.GetTotalSeconds() / 3600.0f, 24.0f));
    EXPECT_GT(mWorld.Scene().ComputeHour(), 6.0f) << "the second's running part is lost";
}

// The debug hour fixes the time of day and the night switch whatever the clock reads; out of range it
// lets the clock be read again.
TEST_F(AIManagerGame, TheDebugHourFixesTheTimeOfDayUntilCleared) {
    cTimeManager& time = *Manager().GetTimeManager();
    // 03:04:05, which is 3 * 3600 + 245 seconds. The rows that expect this value are those where
    // the clock is read.
    time.SetClock(0, 3, 4, 5);
    const struct {
        int32_t mDebugHour;
        int32_t mTimeOfDay;
        bool mNight;
    } cases[] = {{12, 12 * 3600, false},
                 {0, 0, true},
                 {23, 23 * 3600, true},
                 {24, 3 * 3600 + 245, true},
                 {-1, 3 * 3600 + 245, true}};
    for (const auto& c : cases) {
        // The debug hour is static and applies to every time manager, so it stays set until it is
        // put out of range again.
        cTimeManager::SetDebugHour(c.mDebugHour);
        EXPECT_EQ(time.GetTimeOfDay(), c.mTimeOfDay) << c.mDebugHour;
        EXPECT_EQ(time.IsNightTime(), c.mNight) << c.mDebugHour;
    }
    // Noon by the debug hour against 21:00 by the clock, so the two disagree about the night and
    // the answer shows which one was used.
    cTimeManager::SetDebugHour(12);
    time.SetClock(0, 21, 0, 0);
    EXPECT_FALSE(time.IsNightTime()) << "the debug hour, not the clock";
    // Also leaves no debug hour behind for the tests that follow.
    cTimeManager::SetDebugHour(-1);
    EXPECT_TRUE(time.IsNightTime());
}

// Advancing the clock carries seconds into minutes, minutes into hours and hours into days, and
// never goes back past the start.
TEST_F(AIManagerGame, TheClockAdvancesWithCarries) {
    cTimeManager& time = *Manager().GetTimeManager();
    const struct {
        int32_t mStart[4];
        int32_t mSpan[4];
        int32_t mEnd[4];
    } cases[] = {{{1, 22, 30, 0}, {4, 0, 0, 0}, {5, 22, 30, 0}},
                 {{0, 23, 59, 59}, {0, 0, 0, 1}, {1, 0, 0, 0}},
                 {{2, 10, 0, 0}, {0, 15, 70, 0}, {3, 2, 10, 0}},
                 {{0, 1, 0, 0}, {-1, 0, 0, 0}, {0, 0, 0, 0}}};
    for (const auto& c : cases) {
        time.SetClock(c.mStart[0], c.mStart[1], c.mStart[2], c.mStart[3]);
        // Days, hours, minutes and seconds, in that order. In the third row 70 minutes make 1 hour
        // and 10 minutes, and 10 + 15 + 1 = 26 hours make day 3, 02:10.
        time.AdvanceTime(c.mSpan[0], c.mSpan[1], c.mSpan[2], c.mSpan[3]);
        EXPECT_EQ(time.mDays, c.mEnd[0]);
        EXPECT_EQ(time.mHours, c.mEnd[1]);
        EXPECT_EQ(time.mMinutes, c.mEnd[2]);
        // The last row takes a whole day off 01:00 on day 0. The result is all zeros, so going
        // below the start clears the hour as well and does not just hold the day at 0.
        EXPECT_EQ(time.mSeconds, c.mEnd[3]);
    }
}

TEST_F(AIManagerGame, TheProgressSnapshotCopiesAtMostItsOwnBytes) {
    uint8_t big[64];
    // Filled with a value other than 0, so the zeros behind the snapshot show that the copy clears
    // the rest of a larger buffer.
    std::memset(big, 0xAA, sizeof(big));
    Manager().CopyProgressSnapshot(big, sizeof(big));
    EXPECT_EQ(std::memcmp(big, Manager().GetProgressSnapshot(), cAIManager::PROGRESS_SNAPSHOT_SIZE), 0);
    for (size_t i = cAIManager::PROGRESS_SNAPSHOT_SIZE; i < sizeof(big); ++i) EXPECT_EQ(big[i], 0) << i;
    uint8_t small[8];
    // A buffer smaller than the snapshot gets just the first bytes that fit.
    Manager().CopyProgressSnapshot(small, sizeof(small));
    EXPECT_EQ(std::memcmp(small, Manager().GetProgressSnapshot(), sizeof(small)), 0);
    // The counter starts below 101 and stays there.
    EXPECT_LE(Manager().GetProgressCounter(), 100);
    Manager().OnProfileReset();
    // The profile reset clears the whole snapshot.
    for (int32_t i = 0; i < cAIManager::PROGRESS_SNAPSHOT_SIZE; ++i) EXPECT_EQ(Manager().GetProgressSnapshot()[i], 0);
}

// An arena round's restart keeps the level: each player keeps an inventory record to take items into,
// as after the level's start, not only from the next level start on.
TEST_F(AIManagerGame, AMinigameRestartLeavesEachPlayerItsInventory) {
    cInventoryManager& inventory = *Manager().GetInventoryManager();
    // Gives the players their inventory records, which the check below confirms before the restart
    // is tried.
    Manager().OnLevelRestart();
    cGameActor* player = mWorld.ActivePlayer(0);
    ASSERT_NE(player, nullptr);
    ASSERT_NE(inventory.GetInventoryInfo(player), nullptr);
    Manager().RestartMiniGameReset();
    EXPECT_NE(inventory.GetInventoryInfo(player), nullptr) << "the player has no inventory until the next level";
    // The record is kept, but no item is carried over in it.
    EXPECT_EQ(inventory.GetCurrentItem(player), nullptr) << "the round starts empty-handed";
}

// The header is the clock's record and six words: all of it fits the snapshot, the last word too.
TEST_F(AIManagerGame, TheProgressHeaderFitsTheSnapshotWhole) {
    Manager().GetTimeManager()->SetClock(3, 14, 15, 9);
    uint8_t buffer[cAIManager::PROGRESS_SNAPSHOT_SIZE] = {};
    cAIMemoryStream writer(buffer, sizeof(buffer), false);
    uint32_t position = 0;
    EXPECT_TRUE(Manager().WriteProgressHeader(&writer, &position, 0));
    // The position has moved by exactly the size of the snapshot. A word added to the header would
    // no longer fit in the buffer.
    EXPECT_EQ(position, static_cast<uint32_t>(cAIManager::PROGRESS_SNAPSHOT_SIZE)) << "the snapshot holds the header";
    // The clock comes back whole from the snapshot's bytes.
    cTimeManager& time = *Manager().GetTimeManager();
    // Sets the clock to zero, so that the day and hour below can only have come from the bytes.
    time.SetClock(0, 0, 0, 0);
    cAIMemoryStream reader(buffer, sizeof(buffer), true);
    uint32_t at = 0;
    // The clock's record stands at the front of the header, so it can be read from position 0 on
    // its own.
    EXPECT_TRUE(time.Serialise(&reader, &at, cTimeManager::SERIALISE_APPLY));
    EXPECT_EQ(time.mDays, 3);
    EXPECT_EQ(time.mHours, 14);
}

TEST_F(AIManagerGame, ALocalControllerChangeNeedsTheSceneAndTreatsNegativeDevicesAsNone) {
    cPlayerActor* player = mWorld.Scene().GetPlayer(mWorld.Scene().GetLocalUserPlayer());
    ASSERT_NE(player, nullptr);
    // Devices 3 and 15 count as present, 16 is the first one too high, and any negative number
    // means none, not just -1.
    struct tCase {
        int32_t mDevice;
        bool mWithoutDevice;
    } cases[] = {{3, false}, {15, false}, {16, true}, {-1, true}, {-200, true}};
    for (const tCase& c : cases) {
        // The controller index is kept a thousand away from the device, so the two arguments
        // cannot be mixed up unnoticed. The index is stored even when there is no device.
        Manager().OnLocalControllerChanged(c.mDevice + 1000, c.mDevice);
        EXPECT_EQ(Manager().IsLocalControllerWithoutDevice(), c.mWithoutDevice) << c.mDevice;
        EXPECT_EQ(player->mControllerIndex, c.mDevice + 1000);
    }
    // Without the game scene: the assertion, and nothing written through it.
    mWorld.Game().RemoveObject(&mWorld.Scene());
    // Forgets earlier assertions, so that the one found below comes from this call.
    testsupport::cAssertRecorder::Clear();
    Manager().OnLocalControllerChanged(7, 3);
    EXPECT_TRUE(testsupport::cAssertRecorder::Saw("game_scene"));
    testsupport::cAssertRecorder::Clear();
    // Still 800, from the last row of the table, and not the 7 just passed in.
    EXPECT_EQ(player->mControllerIndex, -200 + 1000);
    // The world has to have its scene back before the fixture takes it down.
    mWorld.Game().SetObject(&mWorld.Scene());
}

// A running battle holds the level until its data is loaded and its bosses are ready.
TEST_F(AIManagerGame, AStartingLevelWaitsForTheBattleThenTheAttachments) {
    auto* battles = static_cast<cBattleManager*>(Manager().GetMember(AI_MEMBER_BATTLE_MANAGER));
    auto* attachments = static_cast<cAttachmentManager*>(Manager().GetMember(AI_MEMBER_ATTACHMENT_MANAGER));
    ASSERT_NE(battles, nullptr);
    ASSERT_NE(attachments, nullptr);
    struct tCase {
        bool mRunning;
        bool mDataLoaded;
        bool mReady;
        bool mAttachmentsReady;
        bool mDone;
        const char* mText;
    } cases[] = {
        {false, false, false, true, true, ""},
        {true, true, false, true, false, "WAITING: battle not done!\n"},
        {true, true, true, true, true, ""},
        {true, false, true, false, false, "WAITING: battle not done!\n"},
        {false, false, false, false, false, "WAITING: attachment man not done!\n"},
    };
    // The waiting texts are printed only with this switch on.
    gLoadLog = 1;
    for (const tCase& c : cases) {
        cBattleInterface* battle = battles->GetBattle(cBattleManager::BATTLE_HOTEL);
        // An idle battle holds nothing up, whatever its other two flags say. A running one needs
        // both its data and its bosses.
        battle->mState = c.mRunning ? cBattleInterface::STATE_RUNNING : cBattleInterface::STATE_IDLE;
        battle->mDataLoaded = c.mDataLoaded;
        battle->mReady = c.mReady;
        attachments->mReady = c.mAttachmentsReady;
        testing::internal::CaptureStdout();
        // In spite of the name, true means that there is nothing left to wait for.
        EXPECT_EQ(Manager().IsWaitingForSubsystems(), c.mDone);
        // The battle is asked first and ends the check: in the fourth row the attachments are not
        // ready either, but only the battle is named.
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.mText);
    }
    gLoadLog = 0;
    testing::internal::CaptureStdout();
    // The state of the last row still stands, so the answer stays false. Only the text goes away
    // with the switch.
    EXPECT_FALSE(Manager().IsWaitingForSubsystems());
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

// The level restart ends by marking the game's state word and telling a connected test interpreter
// "restarted"; one that is not connected hears nothing.
TEST_F(AIManagerGame, TheLevelRestartSetsTheGameStateWordAndTellsAConnectedInterpreter) {
    // Static, because the reply sink is a plain function pointer and its lambda cannot capture a
    // local.
    static std::vector<std::string> sReplies;
    sReplies.clear();
    cCustomTestManager& interpreter = GetCustomTestManager();
    const auto savedNoBreak = gAssertNoBreak;  // the interpreter's connect sets it
    interpreter.ResetForTest();
    interpreter.SetReplySink([](const char* message, void*) { sReplies.push_back(message); }, nullptr);
    for (const bool connected : {false, true}) {
        if (connected) interpreter.HandleLine("connect");
        // Connecting may bring replies of its own, so the list is emptied after it and before the
        // restart.
        sReplies.clear();
        // Set back for each pass, so that the value below was written by this restart.
        mWorld.Game().SetStateWord(0);
        Manager().OnLevelRestart();
        EXPECT_EQ(mWorld.Game().GetStateWord(), cGame::STATE_WORD_LEVEL_RESTARTED) << connected;
        EXPECT_EQ(sReplies, connected ? std::vector<std::string>{"wait:restarted"} : std::vector<std::string>{});
    }
    // The sink is taken off before the interpreter is reset, and the assertion switch is put back
    // last, so nothing of this test stays in the shared interpreter.
    interpreter.SetReplySink(nullptr, nullptr);
    interpreter.ResetForTest();
    gAssertNoBreak = savedNoBreak;
}

TEST(AIManagerMetadata, TheTextIsCutAtATrailingCarriageReturnAndTerminated) {
    struct tCase {
        const char* mData;
        uint32_t mLength;
        uint32_t mOutSize;
        bool mResult;
        const char* mText;
    } cases[] = {
        {"items.txt\r\n", 11, 64, true, "items.txt"},
        {"items.txt", 9, 64, true, "items.txt"},
        {"\r\n", 2, 64, true, ""},
        {"x", 1, 64, false, ""},
        {"", 0, 64, false, ""},
        {"items.txt", 9, 9, false, ""},
    };
    for (const tCase& c : cases) {
        char out[64] = {};
        // The data comes with its own length. Two bytes are enough, even if the carriage return
        // leaves no text, but one byte or none is refused. Nine characters do not fit an output of
        // nine, as the terminator needs a place too.
        EXPECT_EQ(PrepareGameplayMetadataText(c.mData, c.mLength, out, c.mOutSize), c.mResult) << c.mData;
        // The output is compared only on success, since a refusal promises nothing about it.
        if (c.mResult) {
            EXPECT_STREQ(out, c.mText);
        }
    }
}

}  // namespace

namespace {

TEST(AIManagerTelemetry, ThePlayerPositionComesFromTheGameScenesLocalPlayer) {
    cGameWorld world;
    cTelemetryManager* telemetry = world.Scene().GetAIManager()->GetTelemetryManager();
    ASSERT_NE(telemetry, nullptr);
    cPlayerActor* player = world.Scene().GetPlayer(world.Scene().GetLocalUserPlayer());
    ASSERT_NE(player, nullptr);
    // Three different components, so that a swapped pair would show.
    player->SetPosition(COORD3(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(telemetry->PlayerPosition(), COORD3(1.0f, 2.0f, 3.0f));
}

// A global, because the poster below is a lambda without captures and cannot reach a local.
std::string gTelemetryLevel;

TEST(AIManagerTelemetry, RecordsNameTheLevelByTheLevelTable) {
    cGameWorld world;
    cTelemetryManager* telemetry = world.Scene().GetAIManager()->GetTelemetryManager();
    ASSERT_NE(telemetry, nullptr);
    // The whole configuration is saved, as it is shared by all tests.
    const tConfig saved = gConfig;
    gConfig.soak_test_timer_expired_DONT_USE = 1;  // records are made
    gTelemetryLevel.clear();
    telemetry->SetPoster([](const char*, int32_t count, const cStringName*, const cStringName* values) {
        // The first value of a record is the level's name. The count is checked first, since a
        // record without values has nothing to read.
        if (count > 0) gTelemetryLevel = values[0].GetText();
    });
    telemetry->OnLevelStarted(LEVEL_ROOFTOP_CROWN);
    // Starting the level sets the name, and picking up an item then makes a record that carries
    // it.
    telemetry->OnItemPickedUp(true, COORD3(0.0f, 0.0f, 0.0f), "Bat");
    // Put back before the check, so the configuration is restored whatever the check finds.
    gConfig = saved;
    EXPECT_EQ(gTelemetryLevel, "ROOFTOP_CROWN");
}

}  // namespace
