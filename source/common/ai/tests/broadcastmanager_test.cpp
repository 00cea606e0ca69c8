// The broadcast manager: stamping and sequences, the trace, the two batches, the handler table and
// its shared handlers, the rate meters, and events between the two machines of an in-process session.
#include "source/common/ai/broadcastmanager.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "library/systemlib/common/asyncfilesystem.h"
#include "library/systemlib/common/dlcmanager.h"
#include "library/systemlib/common/filesystem.h"
#include "library/systemlib/common/thread.h"
#include "library/systemlib/common/timer.h"
#include "library/systemlib/testing/testsupport.h"
#include "source/common/ai/aimanager.h"
#include "source/common/animation/animationmanager.h"
#include "source/common/assets/assetmanager.h"
#include "source/common/core/tests/gametestworld.h"
#include "source/common/core/tests/twoscenesession.h"
#include "source/common/online/testing/onlinetesthook.h"

namespace {

using gametest::cGameWorld;
using gametest::cTwoSceneSession;

// One delivery as Record saw it, copied out by value because the event belongs to the sender and
// may be gone before the checks run. mEntries is -1 for everything but a bulk destruction.
struct tSeen {
    int32_t mType;
    int32_t mUser;
    int32_t mSequence;
    int32_t mEntries;
};

// Handlers are plain functions with no pointer to a fixture, so what they see goes into this one
// process-wide list. It outlives each test, which is why the fixtures clear it in SetUp.
std::vector<tSeen>& Seen() {
    static std::vector<tSeen> seen;
    return seen;
}

// Matches the handler signature, so it can stand in for any type's entry in the table. The
// downcast is valid only after the envelope's type has been compared, and a mission action batch
// is therefore logged with -1 entries.
void Record(cScene*, const tBroadcastMessage& envelope, cBroadcastEvent* event) {
    int32_t entries = -1;
    if (envelope.GetType() == cBulkDestroyZombieBroadcastEvent::TYPE) {
        entries = static_cast<cBulkDestroyZombieBroadcastEvent*>(event)->mNumData;
    }
    Seen().push_back({envelope.GetType(), event->GetHeaderUser(), event->GetHeaderSequence(), entries});
}

// Each comparison adds 0 or 1, so the result is the number of deliveries of that type since the
// list was last cleared.
int32_t CountSeen(int32_t type) {
    int32_t count = 0;
    for (const tSeen& seen : Seen()) count += seen.mType == type;
    return count;
}

// Counts its CanSend and OnSent calls; CanSend answers as told.
class cProbeEvent : public cGenericBroadcastEvent {
public:
    // The routing mode is set in the body because an inherited member cannot appear in this
    // class's initializer list.
    explicit cProbeEvent(int32_t routingMode = BROADCAST_NORMAL, bool allow = true)
        : cGenericBroadcastEvent(BROADCAST_TYPE_DEBUG), mAllow(allow) {
        mRoutingMode = routingMode;
    }
    // The call is counted before the answer is given, so a refused event still shows one call here
    // and none in OnSent.
    bool CanSend(cScene*) override {
        ++mCanSendCalls;
        return mAllow;
    }
    void OnSent(cScene*) override { ++mOnSentCalls; }
    bool mAllow;
    int32_t mCanSendCalls = 0;
    int32_t mOnSentCalls = 0;
};

class BroadcastManager : public ::testing::Test {
protected:
    void SetUp() override {
        Seen().clear();
        testsupport::cAssertRecorder::Clear();
        // The two batches are reached through static accessors and are not tied to one manager, so
        // records left by an earlier test would still be there. Init empties them before any test
        // sends, and TearDown does so again.
        Broadcasts().Init();
        // The two bulk types are left out on purpose of this list: their own handlers stay in
        // place and unpack a batch into the single handlers, which do record. A test that wants to
        // see the batch envelope itself must install Record for the bulk type.
        for (int32_t type :
             std::initializer_list<int32_t>{BROADCAST_TYPE_DEBUG, BROADCAST_TYPE_SYNC_POINT, BROADCAST_TYPE_HOST_BOOT,
                                            BROADCAST_TYPE_DAY_NIGHT_TRANSITION, cDestroyZombieBroadcastEvent::TYPE,
                                            cMissionActionExecuteBroadcastEvent::TYPE}) {
            Broadcasts().SetHandler(type, Record);
        }
    }
    void TearDown() override {
        Broadcasts().Init();
        testsupport::cAssertRecorder::Clear();
    }
    cBroadcastManager& Broadcasts() { return mWorld.Broadcasts(); }
    void Send(cBroadcastEvent& event) { Broadcasts().Broadcast(event, __FILE__, __LINE__); }

    // As a member it is built before SetUp and destroyed after TearDown, so the Init in TearDown
    // still has a live manager to work on.
    cGameWorld mWorld;
};

TEST_F(BroadcastManager, EveryDeliveredEventCarriesTheLocalUserWhateverItsRouting) {
    mWorld.Scene().SetLocalUserPlayer(2);
    cProbeEvent first;
    Send(first);  // travels: user 2's first number
    cProbeEvent local(BROADCAST_LOCAL_ONLY);
    Send(local);
    cProbeEvent toHost(BROADCAST_TO_HOST_ONLY);  // on the host it stays here
    Send(toHost);
    ASSERT_EQ(Seen().size(), 3u);
    for (const tSeen& seen : Seen()) EXPECT_EQ(seen.mUser, 2);
    // User 2 starts at 0 and the first event moves the sequence to 1. The next two stay on this
    // machine, so they are stamped with the current 1 without advancing it, and the counter also
    // ends at 1.
    EXPECT_EQ(Seen()[0].mSequence, 1);
    EXPECT_EQ(Seen()[1].mSequence, 1);  // local events use up no number
    EXPECT_EQ(Seen()[2].mSequence, 1);
    EXPECT_EQ(Broadcasts().GetSequence(2), 1);
}

TEST_F(BroadcastManager, UserWithoutASequenceStampsSixtyThree) {
    mWorld.Scene().SetLocalUserPlayer(3);
    // Taking the user out of the session removes the sequence but not the identity: the header
    // still names user 3. The stamp 63 is also a number that a real sequence reaches, so it cannot
    // by itself tell the two cases apart.
    Broadcasts().SetUserInSession(3, false);
    cProbeEvent event;
    Send(event);
    ASSERT_EQ(Seen().size(), 1u);
    EXPECT_EQ(Seen()[0].mUser, 3);
    EXPECT_EQ(Seen()[0].mSequence, 63);
}

TEST_F(BroadcastManager, SkippedAndRefusedEventsUseNoNumberAndAreNotSent) {
    // Three stages are told apart here. A skipped event is dropped before CanSend is asked, a
    // refused one is asked once and goes no further, and only a sent one reaches OnSent and takes
    // number 1.
    cProbeEvent skipped(BROADCAST_SKIP_COMPLETELY);
    Send(skipped);
    EXPECT_EQ(skipped.mCanSendCalls, 0);
    EXPECT_EQ(skipped.mOnSentCalls, 0);
    cProbeEvent refused(BROADCAST_NORMAL, false);
    Send(refused);
    EXPECT_EQ(refused.mCanSendCalls, 1);
    EXPECT_EQ(refused.mOnSentCalls, 0);
    EXPECT_TRUE(Seen().empty());
    EXPECT_EQ(Broadcasts().GetSequence(0), 0);
    cProbeEvent sent;
    Send(sent);
    EXPECT_EQ(sent.mOnSentCalls, 1);
    EXPECT_EQ(Broadcasts().GetSequence(0), 1);
}

TEST_F(BroadcastManager, WithNetworkEventsOffOnlySyncPointsAndHostBootsTakeANumber) {
    // Delivery on this machine goes on while network events are off, so all four events are still
    // recorded. The stamps run 0, 1, 2, 2: the first probe leaves the counter alone, the sync
    // point and the host boot each advance it, and the last probe shows the value they left.
    mWorld.Game().DisableNetworkEvents(0, 0);
    cProbeEvent other;
    Send(other);
    cSyncPointBroadcastEvent sync;
    Send(sync);
    cHostBootBroadcastEvent boot;
    Send(boot);
    cProbeEvent again;
    Send(again);
    ASSERT_EQ(Seen().size(), 4u);
    EXPECT_EQ(Seen()[0].mSequence, 0);
    EXPECT_EQ(Seen()[1].mSequence, 1);
    EXPECT_EQ(Seen()[2].mSequence, 2);
    EXPECT_EQ(Seen()[3].mSequence, 2);
    mWorld.Game().EnableNetworkEvents();
}

TEST_F(BroadcastManager, SequencesWrapAtSixtyFourAndIgnoreUsersOutsideTheSession) {
    // From 0, sixty-three steps give 63 and the sixty-fourth returns to 0. Users 0 to 3 have a
    // sequence; others get false and -1, with nothing changed.
    for (int32_t i = 0; i < 63; ++i) EXPECT_TRUE(Broadcasts().IncrementSequence(1));
    EXPECT_EQ(Broadcasts().GetSequence(1), 63);
    EXPECT_TRUE(Broadcasts().IncrementSequence(1));
    EXPECT_EQ(Broadcasts().GetSequence(1), 0);
    for (int32_t user : {-1, 4, 100}) {
        EXPECT_FALSE(Broadcasts().IncrementSequence(user));
        EXPECT_EQ(Broadcasts().GetSequence(user), -1);
    }
    // User 1 has just wrapped back to 0, so user 2 is advanced first to give the reset something
    // to clear.
    Broadcasts().IncrementSequence(2);
    Broadcasts().ResetSequences();
    for (int32_t user = 0; user < 4; ++user) EXPECT_EQ(Broadcasts().GetSequence(user), 0);
}

// ---- Trace ----

class BroadcastTrace : public BroadcastManager {
protected:
    // Only the Broadcast call is captured, so output from building the event or from the checks
    // cannot be mistaken for a trace. The file and line are passed by hand, where Send would
    // supply this file's own.
    std::string TraceOf(cBroadcastEvent& event, const char* file, int32_t line) {
        testing::internal::CaptureStdout();
        Broadcasts().Broadcast(event, file, line);
        return testing::internal::GetCapturedStdout();
    }
    // Holds the silencing switch at 0 for the whole test so that traces can appear; a nested one
    // with 1 turns them off.
    testsupport::cFinalSwitch mLogging{0};
};

TEST_F(BroadcastTrace, NamesTheTypeTheModeTheCallersFileAndLineAndTheDump) {
    gConfig.online_enable_logging = 1;
    struct tCase {
        const char* mPath;
        const char* mShown;
    };
    // Either kind of slash ends a folder, also when both occur in one path, and a name without
    // folders is shown whole.
    const tCase cases[] = {
        {"source/common/ai/zombies.cpp", "zombies.cpp"},
        {"source\\common\\ai\\zombies.cpp", "zombies.cpp"},
        {"mixed/folders\\last.cpp", "last.cpp"},
        {"alone.cpp", "alone.cpp"},
    };
    for (const tCase& entry : cases) {
        cDayNightTransitionBroadcastEvent event;
        const std::string out = TraceOf(event, entry.mPath, 77);
        // The search stops at the line break and tab that come before the dump, so the dump's text
        // may change without breaking this test. Host-only is the routing this event type has when
        // nobody sets another.
        const std::string expected = std::string("OUT: DayNightTransition (Host-only): ") + entry.mShown + ":77\n\t";
        EXPECT_NE(out.find(expected), std::string::npos) << out;
    }
    EXPECT_GT(cBroadcastManager::GetLargestTraceLength(), 0);
}

TEST_F(BroadcastTrace, IsSilentWithoutTheSwitchOrWhileLoggingIsSilenced) {
    // The two conditions are tried one at a time: first the config is off while logging is open,
    // then the config is on while logging is silenced. Either alone must be enough to suppress the
    // trace.
    gConfig.online_enable_logging = 0;
    cProbeEvent event;
    EXPECT_EQ(TraceOf(event, "a.cpp", 1).find("OUT: "), std::string::npos);
    gConfig.online_enable_logging = 1;
    testsupport::cFinalSwitch silenced(1);
    cProbeEvent again;
    EXPECT_EQ(TraceOf(again, "a.cpp", 1).find("OUT: "), std::string::npos);
}

TEST_F(BroadcastTrace, PropAndZombieCreationsAreLeftOutOnlyWhileTheGameStateIsBusy) {
    gConfig.online_enable_logging = 1;
    // The hook is a lambda without captures, as a plain function pointer requires, so the flag it
    // reads has to be static rather than a local.
    static bool busy = false;
    tGameStateHooks hooks;
    hooks.mIsCommandActive = [](void*) { return busy; };
    mWorld.Game().SetGameStateManager(nullptr, hooks);
    for (bool isBusy : {false, true}) {
        busy = isBusy;
        for (int32_t type : {17, 37, int32_t(BROADCAST_TYPE_DEBUG)}) {
            cGenericBroadcastEvent event(type);
            event.mRoutingMode = BROADCAST_LOCAL_ONLY;
            const bool traced = TraceOf(event, "a.cpp", 1).find("OUT: ") != std::string::npos;
            // When the state is not busy all three types are traced; when it is busy only the
            // debug type is. The debug row guards against a filter that silences everything.
            EXPECT_EQ(traced, !isBusy || type == BROADCAST_TYPE_DEBUG) << type << " busy " << isBusy;
        }
    }
    mWorld.Game().SetGameStateManager(nullptr, tGameStateHooks{});
}

// ---- Batches ----

cDestroyZombieBroadcastEvent Destroy(int32_t action = 0) {
    cDestroyZombieBroadcastEvent event;
    event.mAction = action;
    return event;
}

TEST_F(BroadcastManager, FiftyOneZombieDestructionsMakeOneBatchOfFiftyAndANewOne) {
    // Recording the bulk type replaces the handler that would unpack it, so each flush shows up as
    // one entry with its record count.
    Broadcasts().SetHandler(cBulkDestroyZombieBroadcastEvent::TYPE, Record);
    // The first fifty fill the batch and send nothing. The fifty-first finds no room, so the fifty
    // are sent as one event and the new record then opens the next batch, leaving a count of 1.
    for (int32_t i = 0; i < 51; ++i) {
        cDestroyZombieBroadcastEvent event = Destroy();
        Send(event);
    }
    ASSERT_EQ(Seen().size(), 1u);
    EXPECT_EQ(Seen()[0].mType, cBulkDestroyZombieBroadcastEvent::TYPE);
    EXPECT_EQ(Seen()[0].mEntries, 50);
    EXPECT_EQ(cBroadcastManager::GetDestroyBatch().mNumData, 1);
    EXPECT_EQ(Broadcasts().GetSequence(0), 1);  // one event went out, not fifty

    // A partly filled batch waits for its flush; a full one goes with the frame.
    Broadcasts().UpdateFrame();
    EXPECT_EQ(Seen().size(), 1u);
    Broadcasts().FlushPendingEvent();
    ASSERT_EQ(Seen().size(), 2u);
    EXPECT_EQ(Seen()[1].mEntries, 1);
    EXPECT_EQ(cBroadcastManager::GetDestroyBatch().mNumData, 0);
    Broadcasts().FlushPendingEvent();  // nothing left: nothing sent
    EXPECT_EQ(Seen().size(), 2u);
    // Appending directly bypasses Broadcast, so a full batch can exist without having been sent.
    // The fifty-first append reports false and leaves the fifty in place, and the frame update
    // then sends them.
    for (int32_t i = 0; i < 50; ++i) EXPECT_TRUE(cBroadcastManager::AppendDestroyZombie(Destroy()));
    EXPECT_FALSE(cBroadcastManager::AppendDestroyZombie(Destroy()));
    Broadcasts().UpdateFrame();
    EXPECT_EQ(Seen().size(), 3u);
    EXPECT_EQ(cBroadcastManager::GetDestroyBatch().mNumData, 0);
}

// The 51st destruction is the first record of the emptied batch; the batch's own next slot handed
// back keeps what it holds and counts.
TEST_F(BroadcastManager, TheRefusedDestructionOpensTheEmptiedBatchAndItsOwnSlotAddsInPlace) {
    Broadcasts().SetHandler(cBulkDestroyZombieBroadcastEvent::TYPE, Record);
    for (int32_t i = 0; i < 51; ++i) {
        // Only the last of the 51 differs, with action 2 and player 1, so finding those values in
        // slot 0 shows that it was the refused record and not one of the sent ones that was kept.
        cDestroyZombieBroadcastEvent event = Destroy(i == 50 ? 2 : 0);
        event.mPlayerId = i == 50 ? 1 : 0;
        Send(event);
    }
    cBulkDestroyZombieBroadcastEvent& batch = cBroadcastManager::GetDestroyBatch();
    ASSERT_EQ(batch.mNumData, 1);
    EXPECT_EQ(batch.mEntries[0].mAction, 2);
    EXPECT_EQ(batch.mEntries[0].mPlayerId, 1);
    // Slot 1 held one of the fifty records already sent, so this checks that emptying a batch also
    // resets the records and not just the count.
    EXPECT_EQ(batch.mEntries[1].mAction, cDestroyZombieBroadcastEvent::ACTION_NONE);
    batch.mEntries[1].mAction = 1;
    // Source and destination are the same slot here. An append that reset the slot before copying
    // would lose the action of 1 just written to it.
    EXPECT_TRUE(cBroadcastManager::AppendDestroyZombie(batch.mEntries[1]));
    EXPECT_EQ(batch.mNumData, 2);
    EXPECT_EQ(batch.mEntries[1].mAction, 1);
    EXPECT_EQ(batch.mEntries[1].mPlayerId, EVENT_PLAYER_NONE);
}

TEST_F(BroadcastManager, LocalAndActionThreeDestructionsGoByThemselves) {
    // Both kinds are delivered at once through the single handler, and the batch count must stay
    // at 0. A local event put into the batch would travel with it.
    cDestroyZombieBroadcastEvent local = Destroy();
    local.mRoutingMode = BROADCAST_LOCAL_ONLY;
    Send(local);
    cDestroyZombieBroadcastEvent three = Destroy(3);
    Send(three);
    EXPECT_EQ(CountSeen(cDestroyZombieBroadcastEvent::TYPE), 2);
    EXPECT_EQ(cBroadcastManager::GetDestroyBatch().mNumData, 0);
}

TEST_F(BroadcastManager, TheBatchHandlerRunsTheSingleHandlerForEachRecord) {
    cBulkDestroyZombieBroadcastEvent batch;
    batch.mNumData = 7;
    tBroadcastMessage envelope;
    envelope.Init(batch.TYPE, BROADCAST_NORMAL, 1, 0.0f, 0.0f, 0.0f, true);
    // Dispatch hands the event straight to the handler, with no batching or stamping. The bulk
    // handler is the real one here, and it finds the single type's handler in the table, which is
    // how Record gets called seven times.
    Broadcasts().Dispatch(envelope, &batch);
    EXPECT_EQ(CountSeen(cDestroyZombieBroadcastEvent::TYPE), 7);
    // Handed an envelope of another type, the batch handler does nothing.
    tBroadcastMessage other;
    other.Init(cDestroyZombieBroadcastEvent::TYPE, BROADCAST_NORMAL, 1, 0.0f, 0.0f, 0.0f, true);
    Broadcasts().GetHandler(batch.TYPE)(&mWorld.Scene(), other, &batch);
    EXPECT_EQ(Seen().size(), 7u);
}

TEST_F(BroadcastManager, TheTwentySixthMissionActionFlushesTwentyFiveThatRunHereAndClear) {
    // The twenty-sixth action finds 25 held, which forces the flush. The batch handler then runs
    // those 25 on this machine, and the last action stays behind as the only record of the new
    // batch.
    for (int32_t i = 0; i < 26; ++i) {
        cMissionActionExecuteBroadcastEvent action;
        action.mPlayerId = i % 4;
        Send(action);
    }
    EXPECT_EQ(CountSeen(cMissionActionExecuteBroadcastEvent::TYPE), 25);
    EXPECT_EQ(cBroadcastManager::GetMissionActionBatch().mNumData, 1);
    EXPECT_FALSE(testsupport::cAssertRecorder::Saw("this should never happen"));
}

TEST_F(BroadcastManager, MissionActionsAreNotRaisedOnAClient) {
    // The session role is global and outlives the fixture, so it is put back to host at the end.
    // The checks in between are EXPECTs, which do not leave the test early, so that line is
    // reached even when one fails.
    SetOnlineSessionState(false, nullptr);
    cMissionActionExecuteBroadcastEvent action;
    Send(action);
    EXPECT_TRUE(Seen().empty());
    EXPECT_EQ(cBroadcastManager::GetMissionActionBatch().mNumData, 0);
    SetOnlineSessionState(true, nullptr);
}

// Raises one further action while the batch runs, as executed actions may.
void RaiseFollowUp(cScene* scene, const tBroadcastMessage& envelope, cBroadcastEvent* event) {
    Record(scene, envelope, event);
    // Record has already run, so the count is 1 on the first action only. Without this guard every
    // action run would raise another one.
    if (CountSeen(cMissionActionExecuteBroadcastEvent::TYPE) != 1) return;
    cMissionActionExecuteBroadcastEvent followUp;
    // A handler gets only the scene, so it reaches the manager through the AI manager. This call
    // re-enters Broadcast while the flush that led here is still running.
    scene->GetAIManager()->GetBroadcastManager()->Broadcast(followUp, __FILE__, __LINE__);
}

TEST_F(BroadcastManager, AMissionFlushSendsEachActionOnceAndKeepsThoseRaisedMeanwhile) {
    // Without a local delivery the flush itself clears the batch: sent twice would be a desync.
    Broadcasts().SetHandler(cBulkMissionActionExecuteBroadcastEvent::TYPE, Record);
    cMissionActionExecuteBroadcastEvent action;
    Send(action);
    Broadcasts().FlushPendingMissionActions();
    EXPECT_EQ(CountSeen(cBulkMissionActionExecuteBroadcastEvent::TYPE), 1);
    EXPECT_EQ(cBroadcastManager::GetMissionActionBatch().mNumData, 0);
    Broadcasts().FlushPendingMissionActions();
    EXPECT_EQ(CountSeen(cBulkMissionActionExecuteBroadcastEvent::TYPE), 1);

    // With the batch's own handler, an action raised during the run waits in the new batch.
    Seen().clear();
    // The test has replaced the bulk handler with Record, so the real one is fetched by filling a
    // scratch table and copying that single entry back.
    cBroadcastManager::tHandler table[NUM_BROADCAST_EVENT_TYPES] = {};
    RegisterBroadcastHandlers(table);
    Broadcasts().SetHandler(cBulkMissionActionExecuteBroadcastEvent::TYPE,
                            table[cBulkMissionActionExecuteBroadcastEvent::TYPE]);
    Broadcasts().SetHandler(cMissionActionExecuteBroadcastEvent::TYPE, RaiseFollowUp);
    cMissionActionExecuteBroadcastEvent first;
    Send(first);
    Broadcasts().FlushPendingMissionActions();
    EXPECT_EQ(CountSeen(cMissionActionExecuteBroadcastEvent::TYPE), 1);
    // The flush must empty the batch before it runs the records. Clearing it afterwards would drop
    // the follow-up and leave 0 here, while running the follow-up in the same pass would make the
    // count above 2.
    EXPECT_EQ(cBroadcastManager::GetMissionActionBatch().mNumData, 1);
}

TEST_F(BroadcastManager, InitClearsBothBatchesToFreshRecords) {
    cDestroyZombieBroadcastEvent destroy = Destroy(2);
    destroy.mPlayerId = 1;
    // Appending directly leaves the record waiting without an event being sent, so both batches
    // hold changed data when Init runs.
    cBroadcastManager::AppendDestroyZombie(destroy);
    cMissionActionExecuteBroadcastEvent action;
    action.mPlayerId = 2;
    cBroadcastManager::AppendMissionAction(action);
    Broadcasts().Init();
    const auto& destroys = cBroadcastManager::GetDestroyBatch();
    const auto& actions = cBroadcastManager::GetMissionActionBatch();
    EXPECT_EQ(destroys.mNumData, 0);
    EXPECT_EQ(actions.mNumData, 0);
    EXPECT_EQ(destroys.mEntries[0].mAction, cDestroyZombieBroadcastEvent::ACTION_NONE);
    EXPECT_EQ(destroys.mEntries[0].mPlayerId, EVENT_PLAYER_NONE);
    EXPECT_EQ(actions.mEntries[0].mPlayerId, EVENT_PLAYER_NONE);
}

// ---- Table ----

TEST(BroadcastHandlerTable, EveryTypeHasAHandlerAndTheEmptyOnesShareOne) {
    cBroadcastManager::tHandler table[NUM_BROADCAST_EVENT_TYPES] = {};
    RegisterBroadcastHandlers(table);
    for (int32_t type = 0; type < NUM_BROADCAST_EVENT_TYPES; ++type) {
        EXPECT_NE(table[type], nullptr) << type;
        const bool empty = type == 0 || type == 63 || type == 122 || type == 136;
        // The comparison works both ways: the four listed types must share the empty handler, and
        // any other type that uses it fails too. Giving one of these a real handler, or adding an
        // empty one, means changing the list.
        EXPECT_EQ(table[type] == EmptyBroadcastHandler, empty) << type;
    }
    for (int32_t type : {1, 9, 39, 107, 111}) EXPECT_FALSE(IsStandInBroadcastHandler(table[type])) << type;
    EXPECT_FALSE(IsStandInBroadcastHandler(table[cWalkieTalkieBroadcastEvent::TYPE]));
}

TEST_F(BroadcastManager, DispatchNeedsAnEventAndAHandler) {
    cProbeEvent event;
    tBroadcastMessage envelope;
    envelope.Init(event.mBroadcastType, BROADCAST_NORMAL, 1, 0.0f, 0.0f, 0.0f, true);
    // The handler is installed at this point, so only the null event can stop the call. Further
    // down the event is valid and the handler is null. Neither case may crash or record anything.
    Broadcasts().Dispatch(envelope, nullptr);
    EXPECT_TRUE(Seen().empty());
    Broadcasts().SetHandler(event.mBroadcastType, nullptr);
    Broadcasts().Dispatch(envelope, &event);
    EXPECT_TRUE(Seen().empty());
}

// ---- The AI manager's member ----

TEST(BroadcastManagerMember, IsTheAIManagersListenerAndItsSeedsComeFromTheRandomStreams) {
    cGameWorld world;
    // The streams are seeded before the AI manager is built because its constructor takes its
    // seeds from their states. The checks below also need those states to be unchanged since then.
    SeedRand(0, 1111);
    SeedRand(4, 4444);
    cAIManager ai(&world.Scene());
    EXPECT_EQ(ai.GetMember(AI_MEMBER_BROADCAST_MANAGER), ai.GetBroadcastManager());
    // The whole listener chain is walked and counted, so a manager linked in twice is noticed as
    // well as one that is absent.
    int32_t listed = 0;
    for (cAIInterface* listener = ai.GetListeners(); listener; listener = listener->mNext) {
        listed += listener == ai.GetBroadcastManager();
    }
    EXPECT_EQ(listed, 1);
    EXPECT_EQ(ai.GetAIRandomizerSeed(), GetRandState(0));
    EXPECT_EQ(ai.GetZombieRandomizerSeed(), GetRandState(4));
    EXPECT_EQ(ai.GetRenderRandomizerSeed(), GetRandState(1));
    ai.SetRandomizerSeeds(1, 2, 3);
    EXPECT_EQ(ai.GetZombieRandomizerSeed(), 2u);
}

// The game's members, but one that cannot be made.
class cFailingMembers : public cAIMemberFactory {
public:
    cAIInterface* Create(eAIMember member, int32_t index, cScene* scene, cAIInterface* const* made) override {
        // One member is refused and all others come from the game's factory, so start-up runs
        // normally up to this point.
        if (member == AI_MEMBER_DIALOGUE_MANAGER) return nullptr;
        return GetGameAIMemberFactory().Create(member, index, scene, made);
    }
    // The objects were made by the game's factory, so they are handed back to it for destruction.
    void Destroy(eAIMember member, cAIInterface* object) override { GetGameAIMemberFactory().Destroy(member, object); }
    bool MakesGameClasses() const override { return true; }
};

TEST(BroadcastManagerMemberDeathTest, AManagerThatCannotBeMadeEndsTheStartUp) {
    // In this style the child process runs the test program again up to the death statement
    // instead of going on from a bare fork, which matters when other threads may exist.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            cGameWorld world;
            cFailingMembers members;
            cAIManager ai(&world.Scene(), members);
        },
        "cannot create cDialogueManager");
}

// ---- Downloaded gameplay content ----

TEST(GameplayMetadata, PackageNamesResolveOnlyInsideThePackage) {
    struct tCase {
        const char* mName;
        const char* mPath;  // null: refused
    };
    // Refusal depends on the name's form alone: a parent step in any position, a leading slash of
    // either kind, a drive prefix, an empty component or an empty name. A backslash inside an
    // otherwise plain name is allowed and kept as written.
    const tCase cases[] = {
        {"lists/gameplay.txt", "pkg/lists/gameplay.txt"},
        {"items.txt", "pkg/items.txt"},
        {"a\\b.txt", "pkg/a\\b.txt"},
        {"..", nullptr},
        {"../other/items.txt", nullptr},
        {"lists/../../items.txt", nullptr},
        {"lists\\..\\x", nullptr},
        {"/etc/passwd", nullptr},
        {"\\share\\x", nullptr},
        {"c:items.txt", nullptr},
        {"lists//x", nullptr},
        {"lists/", nullptr},
        {"", nullptr},
    };
    for (const tCase& entry : cases) {
        // The buffer starts with known text, so a refused name can be seen to leave the caller's
        // buffer as it was.
        char out[64] = "untouched";
        const bool resolved = ResolvePackageFile("pkg", entry.mName, out, sizeof(out));
        EXPECT_EQ(resolved, entry.mPath != nullptr) << entry.mName;
        EXPECT_STREQ(out, entry.mPath ? entry.mPath : "untouched") << entry.mName;
    }
    char small[8];
    // The joined path needs 26 bytes with its terminator and the buffer has 8. It must be refused,
    // as a shortened path would name another file.
    EXPECT_FALSE(ResolvePackageFile("pkg", "longer-than-eight.txt", small, sizeof(small)));
}

void WriteText(const char* path, const std::string& text) {
    // Binary mode writes the line endings exactly as given; text mode would turn a line feed into
    // two characters on Windows. A failed ASSERT here leaves only this helper, not the test that
    // called it.
    FILE* file = std::fopen(path, "wb");
    ASSERT_NE(file, nullptr);
    std::fwrite(text.data(), 1, text.size(), file);
    std::fclose(file);
}

TEST(GameplayMetadata, IsRegisteredOnceAndItsListHandsOnlyFilesInsideThePackage) {
    cDLCManager* content = CreateDLCManager();
    ASSERT_NE(content, nullptr);
    {
        cGameWorld world;  // its AI manager registers the file
        tMetaDataLibraryEntry* entry = nullptr;
        EXPECT_TRUE(content->FindMetadataEntry(GAMEPLAY_METADATA_FILE, &entry));
    }

    // A package whose metadata names its gameplay list, read as its content manifest.
    testsupport::cTempFolder folder;
    const std::filesystem::path saved = std::filesystem::current_path();
    // The content root and all paths below are relative, so the process has to run inside the
    // temporary folder. The old directory is restored before the folder object goes out of scope.
    std::filesystem::current_path(folder.Path());
    std::filesystem::create_directories("dlc/pack1");
    // The carriage return must be stripped from the name, or the list would not be found. The list
    // itself mixes both line endings for the same reason.
    WriteText("dlc/pack1/gameplay-metadata.txt", "lists.txt\r\n");
    WriteText("dlc/pack1/lists.txt",
              "// the package's gameplay files\n"
              "stategraph=graphs.txt\r\n"
              "anim=../../elsewhere/banks.big\n"
              "anim=/abs/banks.big\n"
              "colour=red\n"
              "anim=banks.big\n");
    WriteText("dlc/pack1/graphs.txt", "// inserts nothing\n");
    // The bank outside the package really exists at the place where the list's parent steps lead.
    // Its absence from the result therefore comes from the refused name and not from a file that
    // could not be opened.
    for (const char* bank : {"elsewhere/banks.big", "dlc/pack1/banks.big"})
        ASSERT_TRUE(testsupport::WriteTestArchive(bank, {"walk"}));
    InitThreads();
    ASSERT_NE(CreateAsyncFileSystem(288), nullptr);
    cAnimationManager* animation = cAnimationManager::Create();
    ASSERT_NE(animation, nullptr);
    cAssetManager::Create();
    content->AddContentRoot("dlc/pack1", 1, 0);
    LoadGameplayMetadata();
    EXPECT_TRUE(animation->GetDLCStateGraphManager(0)->IsLoaded());
    EXPECT_STREQ(animation->GetDLCStateGraphManager(0)->GetPath(), "dlc/pack1/graphs.txt");
    EXPECT_FALSE(animation->GetDLCStateGraphManager(1)->IsLoaded());
    const int32_t group = cAssetManager::BANK_GROUP_DOWNLOADED;
    // Of the three anim lines only the last stays inside the package, and the unknown key is
    // passed over without ending the read, so exactly one bank is left.
    ASSERT_EQ(cAssetManager::Instance()->GetBankCount(group), 1);
    EXPECT_STREQ(cAssetManager::Instance()->GetBank(group, 0)->GetName(), "dlc/pack1/banks.big");
    // The services are taken down in the reverse of the order they were made in, with the content
    // manager last because it was created first.
    cAssetManager::Destroy();
    cAnimationManager::Destroy();
    cFileSystem::Shutdown();
    ShutdownThreads();
    std::filesystem::current_path(saved);
    DestroyDLCManager();
}

// ---- Rate meters ----

TEST(BroadcastRateMeter, RatesPerSecondPeakMinimumAndTheAverageOfTenBuckets) {
    cRateMeter meter;
    meter.Setup("7", 2000, 10000);
    // Ticks are in microseconds and a rate is worked out only when a full second has passed:
    // 999999 gives nothing yet, and one more closes the bucket with 5.
    meter.Add(5);
    meter.Tick(999999);  // not yet a second
    EXPECT_EQ(meter.GetRate(), 0.0f);
    meter.Tick(1);
    EXPECT_FLOAT_EQ(meter.GetRate(), 5.0f);
    EXPECT_FLOAT_EQ(meter.GetPeak(), 5.0f);
    EXPECT_EQ(meter.GetPeakTimeMs(), 1000u);
    meter.Add(15);
    meter.Tick(1000000);
    EXPECT_FLOAT_EQ(meter.GetRate(), 15.0f);
    EXPECT_FLOAT_EQ(meter.GetMinimum(), 5.0f);
    // Two buckets are filled so far, so the average is (5 + 15) / 2 = 10. Dividing by all ten
    // would give 2.
    EXPECT_FLOAT_EQ(meter.GetAverage(), 10.0f);
    // Ten more seconds fill every bucket with 2. The peak of 15 was set at 2000 ms and the clock
    // now stands at 12000 ms, which is the reset interval of 10000 ms given to Setup.
    for (int32_t i = 0; i < 10; ++i) {
        meter.Add(2);
        meter.Tick(1000000);
    }
    EXPECT_FLOAT_EQ(meter.GetAverage(), 2.0f);  // the first two buckets have been overwritten
    EXPECT_FLOAT_EQ(meter.GetPeak(), 2.0f);     // the peak of 15 was forgotten after ten seconds
}

TEST(BroadcastRateMeters, ExistOnlyWhenAskedForAsTheManagerIsBuilt) {
    cGameWorld world;
    gConfig.online_display_event_metrics = 0;
    {
        cBroadcastManager without(&world.Scene());
        EXPECT_EQ(without.GetStats(), nullptr);
        without.CountEventStats(0, 38, 12);  // nothing to count into, and no fault
        without.UpdateFrame();
    }
    gConfig.online_display_event_metrics = 1;
    cBroadcastManager manager(&world.Scene());
    // The setting is read only while a manager is built, so turning it off now leaves this
    // manager's meters in place and keeps later tests from getting any.
    gConfig.online_display_event_metrics = 0;
    const cBroadcastStats* metrics = manager.GetStats();
    ASSERT_NE(metrics, nullptr);
    EXPECT_EQ(metrics->mGlobal[0].GetCapacity(), 100);
    EXPECT_EQ(metrics->mGlobal[1].GetResetInterval(), 10000u);
    // 157 is the highest type, so these checks reach the last element of the per-type tables.
    EXPECT_EQ(metrics->mTypes[1][157].GetCapacity(), 2000);
    EXPECT_STREQ(metrics->mTypes[0][42].GetLabel(), "42");
    EXPECT_EQ(metrics->mTypeRecords[1][157].mType, 157);
}

// Each event counts once in its direction's totals (with its bytes) and once in its type's record; a
// type outside the table counts in the totals only; the totals' meter takes bytes, a type's events.
TEST(BroadcastStatistics, CountEventsByDirectionAndTypeAndStartOverOnReset) {
    cBroadcastStats stats;
    // Direction 0 adds up to 12 + 20 + 100 = 132 bytes in three events, and direction 1 to 8 + 4 +
    // 3 = 15 in three. The last entry has a negative size and is dropped whole, from the totals as
    // well as from type 5.
    const struct {
        int32_t mDirection, mType, mBytes;
    } events[] = {{0, 38, 12}, {0, 38, 20}, {1, 38, 8}, {1, 157, 4}, {0, 158, 100}, {1, -1, 3}, {0, 5, -1}};
    for (const auto& event : events) stats.Record(event.mDirection, event.mType, event.mBytes);
    EXPECT_EQ(stats.mTotals[0].mEvents, 3);
    EXPECT_EQ(stats.mTotals[0].mBytes, 132);
    EXPECT_EQ(stats.mTotals[1].mEvents, 3);
    EXPECT_EQ(stats.mTotals[1].mBytes, 15);
    EXPECT_EQ(stats.mTypeRecords[0][38].mEvents, 2);
    EXPECT_EQ(stats.mTypeRecords[0][38].mBytes, 32);
    EXPECT_EQ(stats.mTypeRecords[1][38].mEvents, 1);
    EXPECT_EQ(stats.mTypeRecords[1][157].mBytes, 4);
    EXPECT_EQ(stats.mTypeRecords[0][5].mEvents, 0);
    stats.Tick(1000000);
    // After exactly one second the rates equal the sums: 132 bytes for the direction and 2 events
    // for type 38.
    EXPECT_FLOAT_EQ(stats.mGlobal[0].GetRate(), 132.0f);
    EXPECT_FLOAT_EQ(stats.mTypes[0][38].GetRate(), 2.0f);
    stats.Reset();
    EXPECT_EQ(stats.mTotals[0].mEvents, 0);
    EXPECT_EQ(stats.mTypeRecords[0][38].mEvents, 0);
    // Reset clears the counts but keeps each record's type number, which identifies the row and is
    // not counted data.
    EXPECT_EQ(stats.mTypeRecords[0][38].mType, 38);
    EXPECT_FLOAT_EQ(stats.mGlobal[0].GetRate(), 0.0f);
}

// ---- Two machines ----

class TwoMachines : public ::testing::Test {
protected:
    void SetUp() override {
        Seen().clear();
        for (int32_t machine : {cTwoSceneSession::HOST, cTwoSceneSession::CLIENT}) {
            // Both machines live in this process and record into the same list, so the order of
            // its entries shows which machine was served first.
            mSession.Broadcasts(machine).SetHandler(BROADCAST_TYPE_DAY_NIGHT_TRANSITION, Record);
        }
        // The report count is not reset between tests, so a test compares it with the value at its
        // own start instead of with 0.
        mDesyncs = GetDesyncReportCount();
    }
    cTwoSceneSession mSession;
    int32_t mDesyncs = 0;
};

TEST_F(TwoMachines, EventsReachThePeerWithTheSendersUserAndNumber) {
    cDayNightTransitionBroadcastEvent fromHost;
    // The type's own routing is host-only, so it has to be changed for the event to reach the
    // client.
    fromHost.mRoutingMode = BROADCAST_NORMAL;
    mSession.Send(cTwoSceneSession::HOST, fromHost);
    ASSERT_EQ(Seen().size(), 1u);  // delivered on the host at once
    // Nothing crosses to the other machine until Pump runs; its result is the number of messages
    // delivered.
    EXPECT_EQ(mSession.Pump(), 1);
    ASSERT_EQ(Seen().size(), 2u);
    EXPECT_EQ(Seen()[1].mUser, 0);
    EXPECT_EQ(Seen()[1].mSequence, 1);
    // Receiving the event advances the client's own copy of user 0's sequence, which keeps the two
    // machines in step.
    EXPECT_EQ(mSession.Broadcasts(cTwoSceneSession::CLIENT).GetSequence(0), 1);

    cDayNightTransitionBroadcastEvent fromClient;
    // A net-only event is not run by its sender, so the list grows by one entry and not by two.
    // User 1 has a separate sequence and starts at 1 too.
    fromClient.mRoutingMode = BROADCAST_NET_ONLY;
    mSession.Send(cTwoSceneSession::CLIENT, fromClient);
    EXPECT_EQ(mSession.Pump(), 1);
    ASSERT_EQ(Seen().size(), 3u);
    EXPECT_EQ(Seen()[2].mUser, 1);
    EXPECT_EQ(Seen()[2].mSequence, 1);
    EXPECT_EQ(GetDesyncReportCount(), mDesyncs);
}

int32_t gCompletions = 0;
void CountCompletion(int32_t, void*) { ++gCompletions; }

TEST_F(TwoMachines, ASyncPointCompletesOnlyOnTheMachineThatRaisedIt) {
    // Callbacks are registered through a static function, so the one registration serves both
    // machines. If the client ran its copy as well, the count would reach 2.
    ASSERT_TRUE(cSyncPointBroadcastEvent::RegisterCallback(3, CountCompletion, nullptr));
    gCompletions = 0;
    cSyncPointBroadcastEvent sync(2, 3);
    mSession.Send(cTwoSceneSession::HOST, sync);
    EXPECT_EQ(gCompletions, 1);
    EXPECT_EQ(mSession.Pump(), 1);
    EXPECT_EQ(gCompletions, 1);  // the client's copy names the host and is not run
    // The client still counts the event in the host's sequence although it runs no callback;
    // otherwise the next event from the host would seem out of order.
    EXPECT_EQ(mSession.Broadcasts(cTwoSceneSession::CLIENT).GetSequence(0), 1);
    // The registration is not owned by the session, so it would stay in place for later tests if
    // it were not removed here.
    cSyncPointBroadcastEvent::UnregisterCallback(3);
}

}  // namespace
