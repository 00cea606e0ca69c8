// The streams shared out by priority, on a running engine over the null device: the stream manager's
// allocation with stealing (the displaced request stopped through the audio thread), its release and
// state listing, owners held by handle; and the collision-sound dispatcher's stream states, taken and
// killed by priority.
#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "library/audiolib/common/audioengine.h"
#include "library/audiolib/common/audioinstance.h"
#include "library/audiolib/common/audiolog.h"
#include "library/audiolib/common/audiomessagekinds.h"
#include "library/audiolib/common/audioobject.h"
#include "library/audiolib/common/audiorequest.h"
#include "library/audiolib/common/audiostore.h"
#include "library/audiolib/common/audiostreammanager.h"
#include "library/audiolib/common/gaspdispatcher.h"
#include "library/audiolib/testing/audiotesting.h"

namespace {

// The stops posted to the audio thread, by request id.
std::mutex gStopsLock;
std::vector<int32_t> gStops;
// Optional hook run for each recorded stop, so a test can act in the middle of a kill. TearDown
// clears it, since it is global and would otherwise fire in the next test.
void (*gOnStop)(int32_t) = nullptr;
// Installed as the engine's post tap, so it sees messages of other kinds too and lets them pass;
// only stops are kept.
void RecordStop(const cAudioMessage& message, int32_t) {
    if (message.GetKind() != AUDIOMSG_STOP) return;
    // The fallback differs from -1, which these tests use for "no request", so a stop without its
    // id would show up as a mismatch.
    const int32_t id = message.GetInt("ReqID", -2);
    {
        std::lock_guard<std::mutex> hold(gStopsLock);
        gStops.push_back(id);
    }
    // Called after the lock's scope has closed: a hook may take other locks or call TakeStops,
    // which would deadlock on this non-recursive mutex if it were still held.
    if (gOnStop != nullptr) gOnStop(id);
}
// Swaps the list out under the lock and leaves it empty, so each check sees only the stops since
// the previous call.
std::vector<int32_t> TakeStops() {
    std::lock_guard<std::mutex> hold(gStopsLock);
    std::vector<int32_t> stops;
    stops.swap(gStops);
    return stops;
}

// Gives each test its own running engine. The store and manager pointers are borrowed from that
// engine, and the requests handed out are remembered so that they can go back to the pool before
// it ends.
class StreamSharing : public ::testing::Test {
protected:
    void SetUp() override {
        mScope = std::make_unique<cSilentDeviceScope>();
        tAudioEngineConfig config;
        config.mStore.mMaxAssetInstances = 32;
        ASSERT_NE(mScope->Start(config), nullptr);
        // A failed start returns before this line. TearDown still runs then, and never touches the
        // null store because no request has been made.
        mStore = cAudioStore::Instance();
        mManager = cAudioStreamManager::GetInstance();
        ASSERT_NE(mManager, nullptr);
        // The list outlives a test, so leftovers are dropped before the tap goes in; the log is
        // cleared last, which keeps start-up lines out of the counts.
        TakeStops();
        cAudioEngine::SetPostTap(&RecordStop);
        mScope->Log().Clear();
    }
    void TearDown() override {
        // The tap goes first, so stops posted while the engine closes are neither recorded nor
        // passed to a hook.
        cAudioEngine::SetPostTap(nullptr);
        gOnStop = nullptr;
        // Requests go back while the engine still runs, because the store is not used once the
        // scope is reset.
        for (cAudioRequestState* request : mRequests) mStore->FreeRequest(request);
        mScope.reset();
    }
    // A request of the store's pool with its id and own priority.
    cAudioRequestState* Request(int32_t id, int32_t priority) {
        cAudioRequestState* request = mStore->GetRequestPool().Allocate();
        // EXPECT with an explicit return, because the fatal ASSERT macros only work in functions
        // returning void.
        EXPECT_NE(request, nullptr);
        if (request == nullptr) return nullptr;
        request->mReqID = id;
        request->mPriority = priority;
        // Everything in this list is freed by TearDown or FreeAll. A test that frees a request by
        // hand must also take it out of here, or it goes back twice.
        mRequests.push_back(request);
        return request;
    }
    // Returns the fixture to its starting state between table rows. Streams are released while
    // their owners are still live, then the requests are freed. Releasing logs a line even for a
    // free stream, so the log is cleared at the end.
    void FreeAll() {
        for (int32_t i = 0; i < mManager->GetStreamCount(); ++i) mManager->ReleaseStream(mManager->GetStream(i));
        for (cAudioRequestState* request : mRequests) mStore->FreeRequest(request);
        mRequests.clear();
        TakeStops();
        mScope->Log().Clear();
    }
    // Lines holding the text anywhere.
    int32_t Containing(const std::string& text) {
        int32_t count = 0;
        // Adds a bool per line, so a line holding the text twice still counts once.
        for (const std::string& line : mScope->Log().Lines()) count += line.find(text) != std::string::npos;
        return count;
    }
    // Gives -1 for a null stream, which lets the tables write "no stream" as -1 and compare
    // directly.
    int32_t IndexOf(const cAudioStreamEx* stream) {
        for (int32_t i = 0; i < mManager->GetStreamCount(); ++i)
            if (mManager->GetStream(i) == stream) return i;
        return -1;
    }
    // The format must take exactly two ints, and a result over 199 characters would be cut.
    std::string Line(const char* format, int32_t a, int32_t b) {
        char line[200];
        std::snprintf(line, sizeof(line), format, a, b);
        return line;
    }

    std::unique_ptr<cSilentDeviceScope> mScope;
    cAudioStore* mStore = nullptr;
    cAudioStreamManager* mManager = nullptr;
    std::vector<cAudioRequestState*> mRequests;
};

// ---- The stream manager ----

TEST_F(StreamSharing, TheStoreMakesEightStreamsAndTheAudioThreadKnowsTheManager) {
    EXPECT_EQ(mManager->GetStreamCount(), 8);
    EXPECT_TRUE(cAudioEngine::Instance()->GetAudioThread().IsRegistered(mManager->GetToken()));
    for (int32_t i = 0; i < 8; ++i) EXPECT_EQ(mManager->GetStream(i)->GetOwner(), nullptr) << i;
}

// Owners by effective priority (-1: the stream is free) and a new request: the stream it gets (-1 none)
// and whether a stop was sent for the displaced owner.
TEST_F(StreamSharing, ANewRequestTakesAFreeStreamElseTheFirstOfTheLeastImportantOwnersBelowItAndTen) {
    struct tCase {
        const char* mName;
        std::vector<int32_t> mOwners;
        int32_t mPriority;
        bool mSteal;
        int32_t mChosen;
    };
    // An owner can be displaced only if its priority is below both the ask and ten. In the first
    // row the ask is 6 and the lowest owners are the 2s on streams 3 and 4, so the first, 3, is
    // taken. In the last row the ask is 100, yet only the 9 on stream 2 is under ten. In the
    // fourth row the free stream 6 wins although stream 1 holds a 1.
    const tCase cases[] = {
        {"first of the two lowest", {3, 5, 5, 2, 2, 7, 9, 9}, 6, true, 3},
        {"ten or more never displaced", {10, 10, 10, 10, 10, 10, 10, 10}, 20, true, -1},
        {"only strictly lower", {2, 2, 2, 2, 2, 2, 2, 2}, 2, true, -1},
        {"a free stream before a displaceable owner", {5, 1, 5, 5, 5, 5, -1, 5}, 6, true, 6},
        {"no stealing", {1, 1, 1, 1, 1, 1, 1, 1}, 9, false, -1},
        {"below ten even for a high ask", {12, 11, 9, 15, 10, 10, 10, 10}, 100, true, 2},
    };
    // Runs on across the rows, so an id in a stop or log line can belong to one row only.
    int32_t nextId = 100;
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.mName);
        std::vector<int32_t> ids;
        for (int32_t i = 0; i < 8; ++i) {
            if (c.mOwners[i] < 0) {
                // Keeps the ids in step with the stream indexes, and marks the stream as one whose
                // taking must stop nobody.
                ids.push_back(-1);
                continue;
            }
            cAudioRequestState* owner = Request(++nextId, c.mOwners[i]);
            ids.push_back(owner->mReqID);
            // Sets the owner directly instead of allocating, so the arrangement is exactly the
            // row's and logs no allocation.
            mManager->GetStream(i)->SetOwner(owner);
        }
        cAudioRequestState* asking = Request(++nextId, c.mPriority);
        asking->AddAsset("theme", "music.big");
        cAudioStreamEx* stream = mManager->AllocateStream(asking, c.mPriority, c.mSteal);
        EXPECT_EQ(IndexOf(stream), c.mChosen);
        if (c.mChosen >= 0) {
            EXPECT_EQ(stream->GetOwner(), asking);
            const bool displaced = ids[c.mChosen] != -1;
            // In the first row the owners get ids 101 to 108 and the asking request 109; taking
            // stream 3 must therefore post one stop, for 104.
            EXPECT_EQ(TakeStops(), displaced ? std::vector<int32_t>{ids[c.mChosen]} : std::vector<int32_t>{});
            EXPECT_EQ(mScope->Log().CountOf(Line("cAudioStreamManager: Stream %d Terminated - ReqID = %d", c.mChosen,
                                                 ids[c.mChosen])),
                      displaced ? 1 : 0);
            char allocated[200];
            std::snprintf(allocated, sizeof(allocated),
                          "cAudioStreamManager: Stream %d Allocated - Priority = %d, ReqID = %d, Asset = theme, "
                          "BigFile = music.big",
                          c.mChosen, c.mPriority, asking->mReqID);
            EXPECT_EQ(mScope->Log().CountOf(allocated), 1);
            EXPECT_EQ(mScope->Log().LevelOf(allocated), AUDIOLOG_INFO);
        } else {
            EXPECT_TRUE(TakeStops().empty());
        }
        FreeAll();
    }
}

// A priority of 0 takes the mixer category's; an owner without an id is not stopped, its stream is
// simply taken.
TEST_F(StreamSharing, AnOwnerWithoutARequestIdIsDisplacedWithoutAStop) {
    for (int32_t i = 0; i < 8; ++i) mManager->GetStream(i)->SetOwner(Request(200 + i, 9));
    // Requests are appended in stream order, so entry 4 is the owner of stream 4. With priority 1
    // it is the only owner below the ask of 5; the others stay at 9.
    mRequests[4]->mReqID = -1;
    mRequests[4]->mPriority = 1;
    cAudioRequestState* asking = Request(300, 5);
    cAudioStreamEx* stream = mManager->AllocateStream(asking, 5, true);
    EXPECT_EQ(IndexOf(stream), 4);
    EXPECT_TRUE(TakeStops().empty());
    EXPECT_EQ(Containing("Terminated"), 0);
    // Without assets the names are empty.
    EXPECT_EQ(mScope->Log().CountOf(
                  "cAudioStreamManager: Stream 4 Allocated - Priority = 5, ReqID = 300, Asset = , BigFile = "),
              1);
}

// The owner is held by handle: a record that went back to the pool, or that a later request took,
// leaves the stream free.
TEST_F(StreamSharing, AnOwnerWhoseRecordHasMovedOnCountsAsFree) {
    for (int32_t i = 0; i < 8; ++i) mManager->GetStream(i)->SetOwner(Request(400 + i, 9));
    // Allocated before the record is freed, so it cannot be handed that very record. Its priority
    // of 1 is below every owner's 9, which means only a stream counted as free can satisfy it.
    cAudioRequestState* asking = Request(600, 1);
    cAudioRequestState* gone = mRequests[5];
    mStore->FreeRequest(gone);
    // Already freed by hand, so it must leave the list or TearDown would free it again.
    mRequests.erase(mRequests.begin() + 5);
    EXPECT_EQ(mManager->GetStream(5)->GetOwner(), nullptr);
    // The same record taken again by another request.
    cAudioRequestState* again = nullptr;
    // Allocates until the pool hands the same record out again. Each record obtained on the way is
    // listed for TearDown, and the assert ends the loop if the pool runs dry first.
    while (again != gone) {
        again = mStore->GetRequestPool().Allocate();
        ASSERT_NE(again, nullptr);
        again->mReqID = 500;
        mRequests.push_back(again);
    }
    // The address matches and the record is live with a valid id, yet it is not the owner that was
    // set: comparing pointers alone would wrongly report request 500 here.
    EXPECT_EQ(mManager->GetStream(5)->GetOwner(), nullptr);
    cAudioStreamEx* stream = mManager->AllocateStream(asking, 1, true);
    EXPECT_EQ(IndexOf(stream), 5);
    EXPECT_TRUE(TakeStops().empty());
}

TEST_F(StreamSharing, ReleasingAStreamLogsItAloneAndClearsItsOwnerAssetsAndFlags) {
    cAudioStreamEx* twelve = mManager->GetStream(2);
    twelve->SetOwner(Request(12, 5));
    twelve->mNumAssets = 2;
    twelve->mCurrentAsset = 1;
    twelve->mVoiceReady = twelve->mLooped = true;
    EXPECT_EQ(mManager->ReleaseStream(twelve), 0);
    EXPECT_EQ(mScope->Log().CountOf("cAudioStreamManager: Stream 2 Released - ReqID = 12"), 1);
    // Together with the exact match above, this proves that no other stream was logged as
    // released.
    EXPECT_EQ(Containing("Released"), 1);
    EXPECT_EQ(twelve->GetOwner(), nullptr);
    EXPECT_EQ(twelve->mNumAssets, 0);
    EXPECT_EQ(twelve->mCurrentAsset, 0);
    EXPECT_FALSE(twelve->mVoiceReady);
    EXPECT_FALSE(twelve->mLooped);
    // A stream without an owner: one line, not one per free stream.
    mScope->Log().Clear();
    EXPECT_EQ(mManager->ReleaseStream(mManager->GetStream(6)), 0);
    EXPECT_EQ(Containing("Released"), 1);
    EXPECT_EQ(mScope->Log().CountOf("cAudioStreamManager: Stream 6 Released - ReqID = -1"), 1);
    // A null stream is accepted and also returns 0.
    EXPECT_EQ(mManager->ReleaseStream(nullptr), 0);
}

TEST_F(StreamSharing, TheDumpListsEveryStreamBetweenDashes) {
    cAudioRequestState* playing = Request(21, 4);
    playing->AddAsset("theme", "music.big");
    cAudioAssetInstance instance;
    instance.mRequest = playing;
    mManager->GetStream(0)->SetOwner(playing);
    mManager->GetStream(0)->mInstance = &instance;
    // Has an owner but no instance, so its line stops at the request id; the asset and archive
    // names are expected only for stream 0, which has an instance.
    mManager->GetStream(3)->SetOwner(Request(22, 7));
    mManager->DumpStreamStates();
    // The instance lives on this test's stack while the stream lasts until the engine closes, so
    // the pointer must not stay behind.
    mManager->GetStream(0)->mInstance = nullptr;
    const std::string dashes(55, '-');
    std::vector<std::string> expected = {dashes, "  cAudioStreamEx: Stream States:", dashes};
    expected.push_back(
        "  cAudioStreamEx: Stream [0] State - InUse = True, Priority = 4, ReqID = 21, Asset = theme, BigFile = music.big");
    for (int32_t i = 1; i < 8; ++i) {
        char line[160];
        std::snprintf(line, sizeof(line), "  cAudioStreamEx: Stream [%d] State - InUse = %s, Priority = %d, ReqID = %d",
                      i, i == 3 ? "True" : "False", i == 3 ? 7 : 0, i == 3 ? 22 : -1);
        expected.push_back(line);
    }
    expected.push_back(dashes);
    // The store's periodic request count comes from the audio thread at any moment: only the dump's lines count.
    std::vector<std::string> dump;
    for (const std::string& line : mScope->Log().Lines())
        if (line.rfind("Active Request Count", 0) != 0) dump.push_back(line);
    // Compares the whole sequence, so order counts as well: three heading lines, eight streams and
    // the closing dashes, twelve in all.
    EXPECT_EQ(dump, expected);
}

// ---- The collision-sound dispatcher's stream states ----

struct tGaspCase {
    const char* mName;
    std::vector<int32_t> mPriorities;  // -1: free
    int32_t mAsked;
    // The expected return value, -1 when no state may be taken. It differs from mKilled where a
    // free state is used, since nothing is killed then.
    int32_t mTaken;
    int32_t mKilled;  // -1: none
};

TEST_F(StreamSharing, ASentenceTakesAFreeStateElseKillsTheFirstOfTheLeastImportantBelowItAndTen) {
    // In the first row the ask is 4 and states 1 and 3 share the lowest priority, 1, so state 1 is
    // killed and returned.
    const tGaspCase cases[] = {
        {"first of the two lowest", {3, 1, 5, 1, 9, 12, 2, 7}, 4, 1, 1},
        {"ten or more are kept", {10, 11, 12, 10, 10, 15, 10, 10}, 100, -1, -1},
        {"a free state first", {1, 1, 1, 1, 1, -1, 1, 1}, 4, 5, -1},
        {"nothing below the ask", {4, 5, 6, 7, 4, 5, 6, 7}, 4, -1, -1},
    };
    // Declared outside the loop so that it outlives each dispatcher pointing to it; its name is
    // what the kill line prints in brackets.
    cAudioObject owner;
    owner.SetName("Crate");
    for (const tGaspCase& c : cases) {
        SCOPED_TRACE(c.mName);
        cGaspDispatcherEx dispatcher;
        ASSERT_EQ(dispatcher.mStreamStates.mCount, 8);
        for (int32_t i = 0; i < 8; ++i) {
            // A new dispatcher starts with its states free, so a free entry needs no set-up.
            if (c.mPriorities[i] < 0) continue;
            tGaspStreamState& state = dispatcher.mStreamStates.mStates[i];
            state.mReqID = 700 + i;
            state.mSentenceID = 30 + i;
            state.mPriority = c.mPriorities[i];
            state.mSentence.mOwner = &owner;
        }
        // TakeStreamSlot is called with this lock held and returns with it held, even though a
        // kill lets it go in between.
        dispatcher.mMutexRequest.Lock();
        EXPECT_EQ(dispatcher.TakeStreamSlot(c.mAsked), c.mTaken);
        dispatcher.mMutexRequest.Unlock();
        if (c.mKilled >= 0) {
            // Ids are 700 plus the index, so the stop itself tells which state was killed: 701 for
            // state 1.
            EXPECT_EQ(TakeStops(), std::vector<int32_t>{700 + c.mKilled});
            char line[160];
            std::snprintf(line, sizeof(line),
                          "GaspDispEX (Crate) - STREAM %d KILLED : ReqID = %d , Pri = %d, Reason = Out of streams",
                          c.mKilled, 700 + c.mKilled, c.mPriorities[c.mKilled]);
            EXPECT_EQ(mScope->Log().CountOf(line), 1);
            EXPECT_EQ(mScope->Log().LevelOf(line), AUDIOLOG_INFO);
            const tGaspStreamState& freed = dispatcher.mStreamStates.mStates[c.mKilled];
            // The slot comes back reset rather than reserved: filling it in is left to the caller,
            // still under the lock.
            EXPECT_EQ(freed.mReqID, -1);
            EXPECT_EQ(freed.mSentenceID, -1);
            EXPECT_EQ(freed.mPriority, -1);
            EXPECT_EQ(freed.mSentence.mOwner, nullptr);
        } else {
            EXPECT_TRUE(TakeStops().empty());
            EXPECT_EQ(Containing("KILLED"), 0);
        }
        if (c.mTaken == 5) {
            EXPECT_EQ(dispatcher.mStreamStates.mStates[0].mReqID, 700);  // untouched
        }
        mScope->Log().Clear();
    }
}

TEST_F(StreamSharing, KillingAFreeStateOnlyResetsIt) {
    cGaspDispatcherEx dispatcher;
    tGaspStreamState& state = dispatcher.mStreamStates.mStates[2];
    state.mSentenceID = 4;  // a left-over of a finished sentence
    dispatcher.mMutexRequest.Lock();
    // Returns true although there was nothing to stop. The state holds no request id, so no stop
    // is posted and no kill line is logged.
    EXPECT_TRUE(dispatcher.KillStream(2, "Test"));
    dispatcher.mMutexRequest.Unlock();
    EXPECT_EQ(state.mSentenceID, -1);
    EXPECT_TRUE(TakeStops().empty());
    // Only the kill's own line counts: the device thread may log on a busy machine meanwhile.
    EXPECT_EQ(Containing("KILLED"), 0);
}

// The kill lets the lock go while the audio thread stops the sentence: a sentence another user queued
// on the state meanwhile stays, and the search goes on to the next least important state.
cGaspDispatcherEx* gRacing = nullptr;
// Plays the other user: it takes the dispatcher's lock itself and puts request 999 on state 1
// while the stop for that state's old sentence is being posted.
void QueueOnStateOne(int32_t) {
    if (gRacing == nullptr) return;
    cMutexLock hold(gRacing->mMutexRequest);
    tGaspStreamState& state = gRacing->mStreamStates.mStates[1];
    state.mReqID = 999;
    state.mPriority = 50;
    // Acts once only; the stop for the next state must go through undisturbed.
    gRacing = nullptr;
}

TEST_F(StreamSharing, AStateTakenWhileItsSentenceWasBeingStoppedIsNotFreed) {
    cGaspDispatcherEx dispatcher;
    // Only states 0 and 1, with 3 and 1, are below the ask of 4. State 1 is tried first and comes
    // back holding priority 50, no longer displaceable, so the search settles on state 0.
    const int32_t priorities[8] = {3, 1, 5, 6, 9, 12, 8, 7};
    for (int32_t i = 0; i < 8; ++i) {
        dispatcher.mStreamStates.mStates[i].mReqID = 800 + i;
        dispatcher.mStreamStates.mStates[i].mPriority = priorities[i];
    }
    gRacing = &dispatcher;
    gOnStop = &QueueOnStateOne;
    dispatcher.mMutexRequest.Lock();
    EXPECT_EQ(dispatcher.TakeStreamSlot(4), 0);
    dispatcher.mMutexRequest.Unlock();
    EXPECT_EQ(dispatcher.mStreamStates.mStates[1].mReqID, 999);
    EXPECT_EQ(dispatcher.mStreamStates.mStates[1].mPriority, 50);
    EXPECT_EQ(dispatcher.mStreamStates.mStates[0].mReqID, -1);
    // The order shows the two attempts: 801 for the state that was lost to the other user, then
    // 800 for the one taken.
    EXPECT_EQ(TakeStops(), (std::vector<int32_t>{801, 800}));
}

}  // namespace
