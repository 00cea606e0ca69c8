// The boss utilities between the two machines of a co-op session, on the game's own answers: each
// request is sent by the machine that drives the actor and applied on both, a machine that does not
// drive the actor asks nothing, an apply sends nothing to the peer, and a peer's event with fields out
// of bounds is dropped at its handler. Also the collision-group apply and the audio cue.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <vector>

#include "library/audiolib/testing/audiotesting.h"
#include "library/physicslib/common/collisiongroupmanager.h"
#include "library/physicslib/common/physicsproxyobject.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/broadcastmanager.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/gameobjectfactory.h"
#include "source/common/ai/environmentmanager/propinstanceids.h"
#include "source/common/ai/handlerservices.h"
#include "source/common/ai/handlersupport.h"
#include "source/common/ai/interface/bossminigameinterface.h"
#include "source/common/ai/npcai/util/npcaibossutil.h"
#include "source/common/animation/animstatecontroller.h"
#include "source/common/assets/assetfactoryobjects/item/actoritems.h"
#include "source/common/assets/gameactors/actorcomponents.h"
#include "source/common/assets/gameactors/humanactor.h"
#include "source/common/audio/audiomanager.h"
#include "source/common/core/actormanager.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/scene.h"
#include "source/common/core/tests/twoscenesession.h"

namespace {

using gametest::cTwoSceneSession;
constexpr int32_t HOST = cTwoSceneSession::HOST;
constexpr int32_t CLIENT = cTwoSceneSession::CLIENT;

// The peer-routed events each machine's scene sent, by type.
std::vector<int32_t> gSent[2];
// NoteSent is handed a scene and no machine number, so it finds the machine by comparing pointers
// with this table. SetUp fills the entry for a machine before it installs that machine's observer.
cScene* gScenes[2] = {};

// An event with any routing mode other than BROADCAST_NORMAL is left out, so the expected lists
// below name only the peer-routed types. Types are appended in the order sent and repeats are
// kept, which is why a list such as {72, 6, 6} can check both order and count.
void NoteSent(cScene* scene, const cBroadcastEvent& event) {
    if (event.mRoutingMode != BROADCAST_NORMAL) return;
    for (int32_t machine : {HOST, CLIENT})
        if (scene == gScenes[machine]) gSent[machine].push_back(event.mBroadcastType);
}

// The host drives player 0 and the client player 1; each machine's other player is a replica.
class BossUtilSession : public ::testing::Test {
protected:
    // The events read back are messages: their fields come from these pools.
    cAudioMessagingScope mAudioPools{GameEventTestPools()};

    // Both machines hold both players, and each marks the other machine's user as remote inside
    // its own As scope. That mark makes the copy a replica, and the tests of who may ask rest on
    // it. The observer goes in last, so nothing sent while the players are set up is recorded for
    // that machine.
    void SetUp() override {
        for (int32_t machine : {HOST, CLIENT}) {
            gScenes[machine] = &mSession.Scene(machine);
            gSent[machine].clear();
            mSession.As(machine, [&] {
                for (int32_t user : {0, 1}) Player(machine, user)->mRole = ROLE_PLAYER;
                Player(machine, cTwoSceneSession::UserOf(1 - machine))->MarkRemote();
            });
            mSession.Broadcasts(machine).SetSendObserver(NoteSent);
        }
    }
    // gtest calls this before it destroys the fixture's members, so whatever the session sends
    // while it is being destroyed no longer reaches NoteSent.
    void TearDown() override {
        for (int32_t machine : {HOST, CLIENT}) mSession.Broadcasts(machine).SetSendObserver(nullptr);
    }
    // The same index on the two machines gives two different objects, one per scene. A pointer
    // taken from one machine must be compared only with pointers from that same machine.
    cPlayerActor* Player(int32_t machine, int32_t index) {
        return mSession.Scene(machine).GetActorManager()->GetPlayer(index);
    }
    // The request made on a machine, then what is in flight delivered.
    bool Ask(int32_t machine, const std::function<bool()>& request) {
        // The result is what the request returned on the asking machine. It is fixed before Pump
        // runs, so it says nothing about whether the peer applied the event; the tests read the
        // peer's state for that.
        bool sent = false;
        mSession.As(machine, [&] { sent = request(); });
        mSession.Pump();
        return sent;
    }
    // Runs the registered handler directly, without a send, so a test can hand over an event that
    // a machine's own request would not produce. The envelope carries the event type shifted to
    // TYPE_SHIFT, in agreement with the type used to look up the handler.
    void Deliver(int32_t machine, cBroadcastEvent& event) {
        mSession.As(machine, [&] {
            tBroadcastMessage envelope;
            envelope.mFlags = static_cast<uint32_t>(event.mBroadcastType) << tBroadcastMessage::TYPE_SHIFT;
            mSession.Broadcasts(machine).GetHandler(event.mBroadcastType)(&mSession.Scene(machine), envelope, &event);
        });
    }
    // The callback runs outside any As scope, so it suits plain writes and reads of actor state.
    // Code that sends belongs in Ask or in an As scope of its own.
    void ForBoth(const std::function<void(int32_t, cPlayerActor*, cPlayerActor*)>& each) {
        for (int32_t machine : {HOST, CLIENT}) each(machine, Player(machine, 0), Player(machine, 1));
    }

    // Declared after mAudioPools, so it is built after the pools and destroyed before them. The
    // pools therefore outlast the session and the events it still holds.
    cTwoSceneSession mSession;
};

// The rows share one session and nothing is reset between them, so each starts from the state the
// previous one left. Several refusals depend on that: the repeated partner is refused because the
// row before it set the same partner. Moving, removing or inserting a row can change what later
// rows see.
TEST_F(BossUtilSession, EachRequestIsSentByTheDriverAndAppliedOnBothMachines) {
    const COORD3 at(1.0f, 0.0f, 2.0f);
    // mPrepare and mCheck may be null and are then skipped. An empty mSent states two expectations
    // at once: the request returns false and the host sends nothing.
    struct tCase {
        const char* mWhat;
        std::function<void(int32_t, cPlayerActor*, cPlayerActor*)> mPrepare;  // on both machines
        std::function<bool(cPlayerActor*, cPlayerActor*)> mRequest;            // on the host
        std::vector<int32_t> mSent;
        std::function<void(int32_t, cPlayerActor*, cPlayerActor*)> mCheck;
    };
    const tCase cases[] = {
        {"a scripted action carries 0x200 and clears the pending hit",
         [](int32_t, cPlayerActor* a, cPlayerActor*) { a->GetStatusInfo().mPendingHit = true; },
         [&](cPlayerActor* a, cPlayerActor*) { return BossUtilRequestAction(a, 300, at, 0.5f, 15.0f, 1) == 1; },
         {72},
         [&](int32_t machine, cPlayerActor* a, cPlayerActor*) {
             // The prepare step set the pending hit on both copies and the request ran on the host
             // alone, so a cleared flag on the client can only come from applying the event there.
             const cAnimRequest& request = a->GetStatusInfo().mAnimRequest;
             EXPECT_EQ(request.mState, 300) << machine;
             EXPECT_EQ(request.mPosition, at) << machine;
             EXPECT_FALSE(a->GetStatusInfo().mPendingHit) << machine;
             EXPECT_EQ(a->GetComponents()->mRequestedGoal, GOAL_SCRIPT) << machine;
         }},
        {"relative to a reference: its position plus the offset turned by its heading, its heading plus the offset",
         [](int32_t, cPlayerActor*, cPlayerActor* b) {
             // With the reference at x = 10 and a heading of a quarter turn, the offset (0, 0, 2)
             // turns into (2, 0, 0). The request must land at x = 10 + 2 = 12 and z = 0, with
             // heading 1.5707964 + 0.25 = 1.8207964. An offset added without turning would give
             // (10, 0, 2) instead.
             b->SetPosition(COORD3(10.0f, 0.0f, 0.0f));
             b->SetHeading(1.5707964f);
         },
         [&](cPlayerActor* a, cPlayerActor* b) {
             return BossUtilRequestActionRelative(a, 300, b, COORD3(0.0f, 0.0f, 2.0f), 0.25f, 0.0f, 1) == 1;
         },
         {72},
         [&](int32_t machine, cPlayerActor* a, cPlayerActor*) {
             const cAnimRequest& request = a->GetStatusInfo().mAnimRequest;
             EXPECT_NEAR(request.mPosition.x, 12.0f, 1e-4f) << machine;
             EXPECT_NEAR(request.mPosition.z, 0.0f, 1e-4f) << machine;
             EXPECT_NEAR(request.mHeading, 1.8207964f, 1e-5f) << machine;
         }},
        {"in place: the actor's own position and heading",
         [](int32_t, cPlayerActor* a, cPlayerActor*) {
             // The request below passes no position or heading, so these values can reach the
             // client's request only by being read from the actor. They also differ from what the
             // previous row left in the request.
             a->SetPosition(COORD3(3.0f, 0.0f, 4.0f));
             a->SetHeading(0.5f);
         },
         [&](cPlayerActor* a, cPlayerActor*) { return BossUtilRequestActionInPlace(a, 300, 1) == 1; },
         {72},
         [&](int32_t machine, cPlayerActor* a, cPlayerActor*) {
             const cAnimRequest& request = a->GetStatusInfo().mAnimRequest;
             EXPECT_EQ(request.mPosition, COORD3(3.0f, 0.0f, 4.0f)) << machine;
             EXPECT_FLOAT_EQ(request.mHeading, 0.5f) << machine;
         }},
        {"the same state while it plays with a request pending is not asked again",
         [](int32_t, cPlayerActor* a, cPlayerActor*) {
             // Both conditions are needed. State 300 is still pending from the row above, and this
             // line makes the main controller play it. The two rows above also asked for 300 while
             // it was pending, but without this controller state, and were sent.
             a->GetAnimController(cGameActor::MAIN_ANIM_CONTROLLER)->mCurrentState = 300;
         },
         [&](cPlayerActor* a, cPlayerActor*) { return BossUtilRequestAction(a, 300, at, 0.5f, 0.0f, 1) == 1; },
         {},
         nullptr},
        {"clearing the script info resets the request",
         nullptr,
         [](cPlayerActor* a, cPlayerActor*) { return BossUtilClearScriptInfo(a); },
         {73},
         [](int32_t machine, cPlayerActor* a, cPlayerActor*) {
             // A cleared request is not all zeros: the state becomes 891, and the height and
             // heading become -99999. Code that looks for an empty request must not compare with
             // zero. The next row then finds nothing left to clear.
             const cAnimRequest& request = a->GetStatusInfo().mAnimRequest;
             EXPECT_EQ(request.mState, 891) << machine;
             EXPECT_EQ(request.mPosition, COORD3(0.0f, -99999.0f, 0.0f)) << machine;
             EXPECT_FLOAT_EQ(request.mHeading, -99999.0f) << machine;
         }},
        {"without a request there is nothing to clear", nullptr,
         [](cPlayerActor* a, cPlayerActor*) { return BossUtilClearScriptInfo(a); }, {}, nullptr},
        {"an animation partner is set on the actor",
         nullptr,
         [](cPlayerActor* a, cPlayerActor* b) { return BossUtilSetAnimPartner(a, b, 1, 320); },
         {76},
         [](int32_t machine, cPlayerActor* a, cPlayerActor* b) {
             // Here b is the checked machine's own copy of player 1, so the partner named in the
             // event has to resolve to the local actor on each side.
             EXPECT_EQ(a->GetStatusInfo().mAnimPartner.Get(), b) << machine;
             EXPECT_EQ(a->GetStatusInfo().mAnimPartnerState, 320) << machine;
             EXPECT_TRUE(a->GetStatusInfo().mAnimPartnerFlag) << machine;
         }},
        {"the same partner again is not asked", nullptr,
         [](cPlayerActor* a, cPlayerActor* b) { return BossUtilSetAnimPartner(a, b, 1, 320); }, {}, nullptr},
        {"the partnership ends",
         nullptr,
         [](cPlayerActor* a, cPlayerActor* b) { return BossUtilClearAnimPartner(a, b); },
         {77},
         [](int32_t machine, cPlayerActor* a, cPlayerActor*) {
             // The partner goes back to null and its state to 891. The following row relies on
             // this to show that a second end is refused.
             EXPECT_EQ(a->GetStatusInfo().mAnimPartner.Get(), nullptr) << machine;
             EXPECT_EQ(a->GetStatusInfo().mAnimPartnerState, 891) << machine;
         }},
        {"an actor without a partner asks no end", nullptr,
         [](cPlayerActor* a, cPlayerActor* b) { return BossUtilClearAnimPartner(a, b); }, {}, nullptr},
        {"a scripted pair links, and plays both states",
         nullptr,
         [&](cPlayerActor* a, cPlayerActor* b) { return BossUtilRequestPartnerAction(a, b, 330, 331, at, 0.0f, 0); },
         {74},
         [](int32_t machine, cPlayerActor* a, cPlayerActor* b) {
             // One event does two jobs. The first actor stores its partner's state, 331, while it
             // plays 330 itself, and the second actor receives 331 as its own request.
             EXPECT_EQ(a->GetStatusInfo().mAnimPartner.Get(), b) << machine;
             EXPECT_EQ(a->GetStatusInfo().mAnimPartnerState, 331) << machine;
             EXPECT_EQ(a->GetStatusInfo().mAnimRequest.mState, 330) << machine;
             EXPECT_EQ(b->GetStatusInfo().mAnimRequest.mState, 331) << machine;
         }},
        {"clearing the pair ends both requests",
         nullptr,
         [](cPlayerActor* a, cPlayerActor* b) { return BossUtilClearPartnerScriptInfo(a, b); },
         {75},
         [](int32_t machine, cPlayerActor* a, cPlayerActor* b) {
             // A single event of type 75 names both actors, so both requests and the link end
             // together.
             EXPECT_EQ(a->GetStatusInfo().mAnimPartner.Get(), nullptr) << machine;
             EXPECT_FALSE(a->GetStatusInfo().HasAnimRequest()) << machine;
             EXPECT_FALSE(b->GetStatusInfo().HasAnimRequest()) << machine;
         }},
        {"a pending hit is cleared",
         [](int32_t, cPlayerActor* a, cPlayerActor*) { a->GetStatusInfo().mPendingHit = true; },
         [](cPlayerActor* a, cPlayerActor*) { return BossUtilClearPendingHit(a); },
         {71},
         [](int32_t machine, cPlayerActor* a, cPlayerActor*) {
             // With the flag now clear on both copies, the same request in the next row has
             // nothing to do and is refused.
             EXPECT_FALSE(a->GetStatusInfo().mPendingHit) << machine;
         }},
        {"no pending hit, nothing asked", nullptr,
         [](cPlayerActor* a, cPlayerActor*) { return BossUtilClearPendingHit(a); }, {}, nullptr},
        {"no vehicle, no exit", nullptr, [](cPlayerActor* a, cPlayerActor*) { return BossUtilExitVehicle(a); }, {},
         nullptr},
        {"a null actor asks nothing", nullptr,
         [](cPlayerActor*, cPlayerActor* b) { return BossUtilSetCollisionGroup(nullptr, b, 1.0f); }, {}, nullptr},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.mWhat);
        // Preparation comes before the lists are cleared, so an event that preparing an actor
        // might send is not counted against the request.
        if (c.mPrepare) ForBoth(c.mPrepare);
        for (std::vector<int32_t>& sent : gSent) sent.clear();
        const bool sent = Ask(HOST, [&] { return c.mRequest(Player(HOST, 0), Player(HOST, 1)); });
        // Ask has already pumped the session by now, so the sends checked next include whatever
        // the client did while applying the event.
        EXPECT_EQ(sent, !c.mSent.empty());
        EXPECT_EQ(gSent[HOST], c.mSent);
        EXPECT_TRUE(gSent[CLIENT].empty()) << "the client only applies";
        if (c.mCheck) ForBoth(c.mCheck);
    }
}

// The client does not drive the host's player: it asks nothing for it. Applying a scripted action
// that lets go of a held object sends the release only from the driver.
TEST_F(BossUtilSession, OnlyTheDriverAsksAndTheAppliesOfItsRequestSendNothingFromThePeer) {
    EXPECT_FALSE(Ask(CLIENT, [&] { return BossUtilRequestAction(Player(CLIENT, 0), 300, {}, 0.0f, 0.0f, 0) == 1; }));
    EXPECT_FALSE(Ask(CLIENT, [&] { return BossUtilClearPendingHit(Player(CLIENT, 0)); }));
    EXPECT_TRUE(gSent[CLIENT].empty());

    // The factory is a process-wide instance that may already exist. The test creates one only
    // when there is none, and at the end destroys only the one it created, after both props are
    // gone.
    const bool ownFactory = cGameObjectFactory::Instance() == nullptr;
    if (ownFactory) cGameObjectFactory::CreateInstance();
    cDynamicProp* held[2] = {};
    // Each machine gets its own crate with the same instance id, held in the right hand of its
    // copy of player 0. Both applies therefore find something to let go of, and a silent client
    // cannot be explained by an empty hand.
    for (int32_t machine : {HOST, CLIENT}) {
        mSession.As(machine, [&] {
            tDynamicPropParams params;
            params.mName = "BossTestCrate";
            params.mInstanceId = MakePropInstanceId(1, 7);
            held[machine] = mSession.Scene(machine).GetAIManager()->GetEnvironmentManager()->CreateDynamicProp(params);
        });
        ASSERT_NE(held[machine], nullptr);
        Player(machine, 0)->GetStatusInfo().mHoldSlots[cActorStatusInfo::HOLD_RIGHT_HAND] =
            tPropHandle::Of(held[machine]);
    }
    // Creating the props may itself send events, so the lists are emptied before the first request
    // is measured.
    for (std::vector<int32_t>& sent : gSent) sent.clear();
    // Keeping what it holds (0x100) releases nothing.
    Ask(HOST, [&] { return BossUtilRequestAction(Player(HOST, 0), 340, {}, 0.0f, 0.0f, BOSS_KEEP_HELD_FLAG) == 1; });
    EXPECT_EQ(gSent[HOST], std::vector<int32_t>({72}));
    EXPECT_TRUE(gSent[CLIENT].empty());
    // Only the host's copy is cleared here. The client still holds the request for 340 when 341
    // reaches it.
    Player(HOST, 0)->GetStatusInfo().ClearAnimRequest();
    for (std::vector<int32_t>& sent : gSent) sent.clear();
    // As is used instead of Ask so that nothing is pumped yet, and the host's sends can be checked
    // before the client applies the action. Type 72 comes first in the list, so the request goes
    // out before the host's own apply lets go of the crate and sends the two events of type 6.
    mSession.As(HOST, [&] { BossUtilRequestAction(Player(HOST, 0), 341, {}, 0.0f, 0.0f, 0); });
    EXPECT_EQ(gSent[HOST], std::vector<int32_t>({72, 6, 6})) << "the host's own apply releases the held object";
    mSession.Pump();
    EXPECT_TRUE(gSent[CLIENT].empty()) << "the client's apply of the same action sends nothing";
    for (int32_t machine : {HOST, CLIENT}) {
        // The slots are emptied before the crates are destroyed, so no player keeps a handle to a
        // prop that is gone.
        Player(machine, 0)->GetStatusInfo().mHoldSlots[cActorStatusInfo::HOLD_RIGHT_HAND] = tPropHandle();
        mSession.As(machine, [&] {
            mSession.Scene(machine).GetAIManager()->GetEnvironmentManager()->DestroyPropByPointer(held[machine]);
        });
    }
    if (ownFactory) cGameObjectFactory::DestroyInstance();
}

// A peer's event is checked once, at its handler: a state outside 0..891, a value that is no finite
// number, a wiggle count past its bound, a boss minigame recorded on no player or an audio name that
// is no name changes nothing.
TEST_F(BossUtilSession, APeersEventOutOfBoundsIsDroppedAtItsHandler) {
    // Both actors are the client's copies because the events are delivered to the client, as if
    // the host had sent them.
    cPlayerActor* a = Player(CLIENT, 0);
    cPlayerActor* b = Player(CLIENT, 1);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    cActorScriptInfoBroadcastEvent state;
    state.Set(a, 900, {}, 0.0f, 0.0f, 0);
    cActorScriptInfoBroadcastEvent heading;
    heading.Set(a, 300, {}, nan, 0.0f, 0);
    cActorScriptInfoBroadcastEvent place;
    place.Set(a, 300, {INFINITY, 0.0f, 0.0f}, 0.0f, 0.0f, 0);
    cPartnerScriptInfoBroadcastEvent pair;
    // The first state, 300, is within range and only the partner's is not, so the handler has to
    // check both states before it links or starts either actor.
    pair.Set(a, b, 300, -2, {}, 0.0f, 0);
    cActorAnimPartnerBroadcastEvent partner;
    partner.mActor = a;
    partner.mPartner = b;
    partner.mAnimState = 5000;
    cBossMinigameBroadcastEvent notAPlayer(b, a, 1, true, 3, 5.0f, false);
    // The player is removed after construction, leaving an event that names a boss but nobody to
    // record the game on.
    notAPlayer.mPlayer = nullptr;
    // One past the bound is the smallest count that must be refused.
    cBossMinigameBroadcastEvent wiggles(a, b, 1, true, PEER_MAX_WIGGLES + 1, 5.0f, false);
    cBossMinigameBroadcastEvent time(a, b, 1, true, 3, nan, false);
    // Each event is built around one bad field, so a drop points to the check of that field.
    cBroadcastEvent* events[] = {&state, &heading, &place, &pair, &partner, &notAPlayer, &wiggles, &time};
    for (cBroadcastEvent* event : events) {
        // All three checks follow every event, which also catches a partial apply, such as a
        // partner linked before the bad state was noticed. Nothing is reset between events, so one
        // that was wrongly accepted can fail the later rounds too.
        Deliver(CLIENT, *event);
        EXPECT_FALSE(a->GetStatusInfo().HasAnimRequest()) << event->mBroadcastType;
        EXPECT_EQ(a->GetStatusInfo().mAnimPartner.Get(), nullptr) << event->mBroadcastType;
        EXPECT_FALSE(b->GetStatusInfo().mButtonMinigame.mBossGame) << event->mBroadcastType;
    }
    cAudioManager& audio = cAudioManager::Instance();
    // The audio manager is a single instance shared by the tests, so the posted events are cleared
    // before counting and again at the end.
    audio.ClearPostedEvents();
    cPlayNPCAudioEventDataBroadcastEvent voice;
    voice.Set(a, "Line\x01", 0.0f);
    Deliver(CLIENT, voice);
    // Every byte of the buffer is now a letter with no terminating zero, so the handler must limit
    // its search for the end to the buffer's size. The name before it is terminated but contains
    // the control character 1.
    std::memset(voice.mAudioString, 'A', sizeof(voice.mAudioString));  // no end within its buffer
    Deliver(CLIENT, voice);
    EXPECT_EQ(audio.GetPostedEventCount(), 0);
    voice.Set(a, "BossLine", 0.0f);
    Deliver(CLIENT, voice);
    EXPECT_EQ(audio.GetPostedEventCount(), 1) << "a name within bounds plays";
    // The same valid event is delivered again and the count stays at 1 instead of rising to 2, so
    // the suspended pose alone stops the cue.
    a->GetStatusInfo().mPoseSuspended = true;
    Deliver(CLIENT, voice);
    EXPECT_EQ(audio.GetPostedEventCount(), 1) << "not while the pose is suspended";
    audio.ClearPostedEvents();
}

// The boss minigame starts on both machines; the driver starts for the main player, or everywhere
// when the second bit field is clear, and the held object is hidden; the end stops it.
TEST_F(BossUtilSession, TheBossMinigameStartsTheDriverOfTheMainPlayersMachine) {
    // Player 0 stands in for the boss (driven by the host); player 1 plays.
    ASSERT_TRUE(Ask(HOST, [&] { return BossUtilBeginBossMinigame(Player(HOST, 0), Player(HOST, 1), true, 12, 8.0f, true); }));
    // The status is recorded on both machines and on both actors, whichever machine runs the
    // driver. The boss handle must resolve to the local copy of player 0.
    for (int32_t machine : {HOST, CLIENT}) {
        const cHumanStatusInfo& status = Player(machine, 1)->GetStatusInfo();
        EXPECT_TRUE(status.mButtonMinigame.mBossGame) << machine;
        EXPECT_EQ(status.mButtonMinigame.mBoss.Get(), Player(machine, 0)) << machine;
        EXPECT_TRUE(Player(machine, 0)->GetStatusInfo().mButtonMinigame.mBossGame) << machine;
    }
    cBossMinigameInterface* hostDriver = mSession.Scene(HOST).GetBossMinigameInterface();
    cBossMinigameInterface* clientDriver = mSession.Scene(CLIENT).GetBossMinigameInterface();
    ASSERT_NE(hostDriver, nullptr);
    ASSERT_NE(clientDriver, nullptr);
    // The last argument of the request was true, which limits the start to the machine whose main
    // player is the one playing. Player 1 is the client's, so the host records the status while
    // its driver stays idle.
    EXPECT_FALSE(hostDriver->IsRunning()) << "the host's main player does not play it";
    EXPECT_TRUE(clientDriver->IsRunning());
    EXPECT_EQ(clientDriver->GetWiggles(), 12);
    EXPECT_FLOAT_EQ(clientDriver->GetTimeLeft(), 8.0f);

    ASSERT_TRUE(Ask(HOST, [&] { return BossUtilEndBossMinigame(Player(HOST, 0), Player(HOST, 1), true); }));
    for (int32_t machine : {HOST, CLIENT}) {
        EXPECT_FALSE(Player(machine, 1)->GetStatusInfo().mButtonMinigame.mBossGame) << machine;
        EXPECT_FALSE(Player(machine, 0)->GetStatusInfo().mButtonMinigame.mBossGame) << machine;
    }
    EXPECT_FALSE(clientDriver->IsRunning());

    // A clear second bit field starts it on every machine; no rules flag resets it there instead.
    Ask(HOST, [&] { return BossUtilBeginBossMinigame(Player(HOST, 0), Player(HOST, 1), false, 3, 2.0f, false); });
    // The last argument is false, so the host is reached as well, but the third argument is also
    // false and its driver is reset: no player and not running. The next request changes only the
    // third argument to true, and the host's driver then runs for player 1, although that is not
    // its main player.
    EXPECT_EQ(hostDriver->GetPlayer(), nullptr);
    EXPECT_FALSE(hostDriver->IsRunning());
    Ask(HOST, [&] { return BossUtilBeginBossMinigame(Player(HOST, 0), Player(HOST, 1), true, 3, 2.0f, false); });
    EXPECT_TRUE(hostDriver->IsRunning());
    EXPECT_EQ(hostDriver->GetPlayer(), Player(HOST, 1));
}

// Two actors' proxies share one group for the duration (none or less: until released); without a
// second actor the first one's groups go.
TEST_F(BossUtilSession, TheCollisionGroupApplyGroupsAndReleasesTheProxies) {
    // A local manager replaces the global one for this test, so the group count starts from
    // nothing and other users' groups do not disturb it. The previous pointer is put back at the
    // end, before the local one goes out of scope.
    cCollisionGroupManager groups;
    cCollisionGroupManager* saved = gCollisionGroupManager;
    gCollisionGroupManager = &groups;
    cActorProxyObject proxies[2] = {{8, 0x131F9DB, 0}, {8, 0x131F9DB, 0}};
    cPlayerActor* a = Player(HOST, 0);
    cPlayerActor* b = Player(HOST, 1);
    // The actors borrow proxies that live on this function's stack. Their own proxies are kept
    // here and restored before the function returns.
    cPhysicsProxyObject* kept[2] = {a->mProxy, b->mProxy};
    a->mProxy = &proxies[0];
    b->mProxy = &proxies[1];
    cHandlerServices& services = mSession.Scene(HOST).GetAIManager()->GetHandlerServices();
    struct tCase {
        float mDuration;
        float mLifetime;
    };
    // A positive duration becomes the lifetime unchanged, 2.5 to 2.5, while 0 and -1 both become
    // NO_EXPIRY.
    for (const tCase& c : {tCase{2.5f, 2.5f}, tCase{0.0f, cCollisionGroupManager::NO_EXPIRY},
                           tCase{-1.0f, cCollisionGroupManager::NO_EXPIRY}}) {
        cActorActorCollisionGroupBroadcastEvent event;
        event.mActor = a;
        event.mSecondActor = b;
        event.mDuration = c.mDuration;
        Deliver(HOST, event);
        ASSERT_EQ(groups.mNumGroups, 1) << c.mDuration;
        EXPECT_FLOAT_EQ(groups.mGroups[0].mLifetime, c.mLifetime) << c.mDuration;
        // Sharing a group means having a bit in common, so the test intersects the two masks and
        // does not assume which bit the manager picked.
        EXPECT_NE(proxies[0].mGroupBits & proxies[1].mGroupBits, 0u) << c.mDuration;
        services.GroupActors(a, nullptr, -1.0f);
        EXPECT_EQ(proxies[0].mGroupBits, 0u) << c.mDuration;
        // A fresh manager for the next row, so that its check for exactly one group holds again.
        groups = cCollisionGroupManager();
    }
    a->mProxy = kept[0];
    b->mProxy = kept[1];
    gCollisionGroupManager = saved;
}

// A boss already grouped until at least the new end asks nothing; the end asks once and clears.
TEST_F(BossUtilSession, ABossAsksForACollisionGroupOnlyToEndItLater) {
    cNPCItem diva;
    diva.mNPCType = cNPCItem::NPC_TYPE_BOSS_RERODIPATH;
    diva.mBossType = 18;
    cGameActor* boss = nullptr;
    mSession.As(HOST, [&] {
        tSpawnNPCRequest request;
        request.mCharacter = &diva;
        request.mRequestedSlot = 2;
        boss = mSession.Scene(HOST).GetActorManager()->SpawnNPC(request);
    });
    ASSERT_NE(boss, nullptr);
    ASSERT_TRUE(boss->IsRerodipathNPC());
    cGameActor* player = Player(HOST, 0);
    // Fixing the clock at 10 makes the ends predictable. 5 seconds gives 15 and is sent; 4 gives
    // 14 and 5 gives 15 again, neither later than 15, so both are refused. A duration of 0 means
    // no end and is sent, after which even 100 seconds cannot extend it. The rows build on each
    // other and must stay in this order.
    mSession.Scene(HOST).SetElapsedSeconds(10.0f);
    struct tCase {
        float mSeconds;
        bool mSent;
        float mEnd;
    };
    const tCase cases[] = {
        {5.0f, true, 15.0f},
        {4.0f, false, 15.0f},  // an end not later than the kept one
        {5.0f, false, 15.0f},
        {0.0f, true, BOSS_GROUP_NO_END},
        {100.0f, false, BOSS_GROUP_NO_END},
    };
    for (const tCase& c : cases) {
        gSent[HOST].clear();
        mSession.As(HOST, [&] { EXPECT_EQ(BossUtilSetCollisionGroup(boss, player, c.mSeconds), c.mSent) << c.mSeconds; });
        EXPECT_EQ(gSent[HOST].size(), c.mSent ? 1u : 0u) << c.mSeconds;
        // Read right after the request with no pump between, so the new end is already recorded on
        // the host when the call returns. A refused request leaves the earlier end in place.
        EXPECT_FLOAT_EQ(boss->GetStatusInfo().mCollisionGroupEnd, c.mEnd) << c.mSeconds;
    }
    gSent[HOST].clear();
    mSession.As(HOST, [&] {
        EXPECT_TRUE(BossUtilEndCollisionGroup(boss));
        EXPECT_FALSE(BossUtilEndCollisionGroup(boss)) << "ended: nothing to end";
    });
    // One entry for two calls: the second finds the end already back at 0 and sends nothing.
    EXPECT_EQ(gSent[HOST], std::vector<int32_t>({78}));
    EXPECT_FLOAT_EQ(boss->GetStatusInfo().mCollisionGroupEnd, 0.0f);
    // The events of this test were left in flight by using As without a pump; they are delivered
    // here, before the session is destroyed.
    mSession.Pump();
}

// The cue plays at the actor's head with its audio context and remote test; the resume value of an
// animation of no length is 1.
TEST_F(BossUtilSession, ACuePlaysAtTheHeadAndTheResumeValueHasNoDivisionByZero) {
    cAudioManager& audio = cAudioManager::Instance();
    audio.ClearPostedEvents();
    cPlayerActor* replica = Player(HOST, 1);
    // The status position is put one unit behind the actor along x. The cue's velocity is expected
    // to be the difference between the two positions, (1, 0, 0).
    replica->GetStatusInfo().mPosition = replica->GetPosition() - COORD3(1.0f, 0.0f, 0.0f);
    PlayGrellSeesEnemyCue(replica);
    // A null name and a null actor each post nothing, so the count of 1 below belongs to the first
    // call alone.
    PlayBossAudioCue(replica, nullptr);
    PlayBossAudioCue(nullptr, "GrellSecure");
    ASSERT_EQ(audio.GetPostedEventCount(), 1);
    const cAudioEvent* event = audio.GetPostedEvent(0);
    ASSERT_NE(event, nullptr);
    EXPECT_STREQ(event->GetName(), "GrellSeesEnemy");
    EXPECT_NEAR(event->GetPosition().y - replica->GetPosition().y, 1.6764203f, 1e-5f);
    EXPECT_EQ(event->GetVelocity(), COORD3(1.0f, 0.0f, 0.0f));
    ASSERT_NE(event->FindVariable("ContextInstance"), nullptr);
    const cAudioEvent::tVariable* remote = event->FindVariable("IsRemote");
    ASSERT_NE(remote, nullptr);
    // Player 1 was marked remote on the host in SetUp, hence a nonzero value.
    EXPECT_NE(remote->AsInt(), 0);
    audio.ClearPostedEvents();

    struct tCase {
        float mTime, mDuration, mLayer, mValue;
    };
    // Only the first row has both a positive duration and a nonzero layer value, and it gives 1.5.
    // A duration of 0, one of -3 and a layer value of 0 each fall back to 1, so a negative length
    // is handled like a zero one.
    for (const tCase& c : {tCase{0.5f, 60.0f, 2.0f, 1.5f}, tCase{0.5f, 0.0f, 2.0f, 1.0f}, tCase{0.5f, 60.0f, 0.0f, 1.0f},
                           tCase{0.5f, -3.0f, 2.0f, 1.0f}})
        EXPECT_FLOAT_EQ(BossAnimResumeValue(c.mTime, c.mDuration, c.mLayer), c.mValue) << c.mDuration << " " << c.mLayer;
}

}  // namespace
