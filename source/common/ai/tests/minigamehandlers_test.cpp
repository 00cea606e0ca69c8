// The minigame handlers on the two machines: the same seeds give the same draws, the pending
// synchronisation points are counted, a peer's index is checked against its table, the factory's
// population fits the zombie pool, and the wheelbarrow collision is applied where it belongs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/timer.h"
#include "source/common/ai/environmentmanager/propcontrolword.h"
#include "source/common/ai/minigamemanager/minigamemanager.h"
#include "source/common/ai/tests/storyhandlertestworld.h"
#include "source/common/assets/level.h"

namespace {

using namespace handlertest;
using eStep = eMinigameStep;

// Hands broadcast events to a host and a client machine of a test world and checks what the story
// services, the AI notes and the minigame manager recorded. A typical test sets the state of one
// machine's mStory, fills in an event, stamps a sender where the sender matters, delivers the
// event and counts the steps, calls or amounts that followed. HOST and CLIENT also index the
// two-element arrays, so each machine is given its own copy of a prop. The recorded lists outlive
// a delivery, which is why the loops that count exactly clear them before each row.
class MinigameHandlers : public cStoryHandlerWorld {
protected:
    // Sets the number in the story services and starts it in the manager as well, so that the two
    // agree on each machine before an event arrives.
    void Running(int32_t minigame) {
        for (int32_t machine : {HOST, CLIENT}) {
            mStory[machine].mRunningMinigame = minigame;
            mAI[machine]->GetMiniGameManager()->StartMiniGame(minigame);
        }
    }
    // Drawing advances both streams, and Rand takes no machine, so this must be called straight
    // after one machine's delivery and before the streams are seeded for the next. The first four
    // numbers are from stream 0, the last four from stream 1.
    std::vector<uint32_t> Draws() {
        std::vector<uint32_t> draws;
        for (int32_t i = 0; i < 4; ++i) draws.push_back(Rand(0));
        for (int32_t i = 0; i < 4; ++i) draws.push_back(Rand(1));
        return draws;
    }
};

// The hook is a plain function with no place for state of its own, so the expressions go into this
// shared list. The test that installs the hook clears the list before each round.
std::vector<std::string> gAsserts;
void RecordAssert(const char* expression, const char*, int) { gAsserts.push_back(expression); }

TEST_F(MinigameHandlers, TheSameSeededEventMakesBothMachinesDrawTheSameNumbers) {
    cLawnmowerBroadcastEvent mower;
    mower.mType = 1;
    mower.mAIRandomizerSeed = 1234;
    mower.mRenderRandomizerSeed = 99;
    mower.mIndex = 3;
    cElkhornBroadcastEvent elkhorn;
    // A batch comes from its own player's machine: here the host's player 0.
    elkhorn.SetRing(777, 31, 0, 5, 3, 2);
    cMinigameTankActionBroadcastEvent tank;
    tank.SetKind2(4242, 17, 0);
    struct tCase {
        int32_t mMinigame;
        cBroadcastEvent* mEvent;
    };
    const tCase cases[] = {{1, &mower}, {2, &elkhorn}, {7, &tank}};
    for (const tCase& c : cases) {
        Running(c.mMinigame);
        std::vector<uint32_t> draws[2];
        for (int32_t machine : {HOST, CLIENT}) {
            SeedRand(0, 5 + static_cast<uint32_t>(machine));  // the machines' streams differ before
            SeedRand(1, 50 + static_cast<uint32_t>(machine));
            Deliver(machine, *c.mEvent);
            draws[machine] = Draws();
        }
        // Stream 0 started at 5 on the host and 6 on the client, stream 1 at 50 and 51. Equal
        // lists of eight numbers therefore show that the handler set both streams from the event
        // and that both machines used them alike.
        EXPECT_EQ(draws[HOST], draws[CLIENT]) << c.mEvent->mBroadcastType;
        EXPECT_GE(mStory[CLIENT].mSteps.size(), 1u) << c.mEvent->mBroadcastType;
    }
}

TEST_F(MinigameHandlers, AStartRollsFromStreamFourAndTheEndIsConfirmedThroughThePendingCount) {
    cMinigameActionBroadcastEvent start;
    start.SetKind0(3);
    int32_t rolls[2] = {};
    for (int32_t machine : {HOST, CLIENT}) {
        // The start event is given no seed here, so the stream has to be set again for each
        // machine. Otherwise the second machine would go on from wherever the first one's roll had
        // left the stream.
        SeedRand(4, 321);
        Deliver(machine, start);
        rolls[machine] = mAI[machine]->GetMinigameRoll();
    }
    EXPECT_EQ(rolls[HOST], rolls[CLIENT]);
    // The range is closed at both ends: 0 and 100 are both valid rolls.
    EXPECT_GE(rolls[HOST], 0);
    EXPECT_LE(rolls[HOST], 100);
    cMiniGameManager& minigames = *mAI[HOST]->GetMiniGameManager();
    EXPECT_EQ(minigames.GetCurrentMiniGame(), 3);

    // The end counts one pending point and asks the machines to confirm it.
    cMinigameActionBroadcastEvent end;
    end.SetKind1();
    const int32_t sentBefore = mSession.SentBy(HOST);
    // The end event goes straight to the registered handler with a hand-made envelope, whose flags
    // carry the event type shifted up by TYPE_SHIFT. The call runs as the host, so the
    // confirmation that the handler sends is counted among the host's messages below.
    mSession.As(HOST, [&] {
        tBroadcastMessage envelope;
        envelope.mFlags = static_cast<uint32_t>(end.mBroadcastType) << tBroadcastMessage::TYPE_SHIFT;
        mSession.Broadcasts(HOST).GetHandler(end.mBroadcastType)(&mSession.Scene(HOST), envelope, &end);
    });
    EXPECT_EQ(StoryAI(HOST).Count("OnMinigameEnded"), 1);
    EXPECT_EQ(mSession.SentBy(HOST), sentBefore + 1);
    // The confirmation came back to this machine too: the count is back at 0 and stays there.
    EXPECT_EQ(minigames.GetPendingSyncs(), 0);
    EXPECT_EQ(mStory[HOST].Steps(eStep::END_CALLBACK), 1);
    cMinigameActionBroadcastEvent confirmed;
    confirmed.mAction = 6;
    // This is one confirmation more than was asked for. A count that is already 0 must not drop to
    // -1, or the next end would appear settled before it was confirmed.
    Deliver(HOST, confirmed);
    EXPECT_EQ(minigames.GetPendingSyncs(), 0);

    // Without a running minigame the confirmation runs nothing.
    minigames.SetCurrentMiniGame(cMiniGameManager::MINIGAME_NONE);
    Deliver(HOST, confirmed);
    // Two and not three: the first callback came with the end itself, the second with the extra
    // confirmation while minigame 3 was still current, and the delivery after the minigame was
    // cleared added none.
    EXPECT_EQ(mStory[HOST].Steps(eStep::END_CALLBACK), 2);
}

TEST_F(MinigameHandlers, TheNextArenaRoundOutsideTheArenaFailsItsAssertion) {
    int32_t arenaType = -1;
    // The arena type is looked up through the level table instead of being written down as a
    // number. The second loop condition stops at the first match, and the assertion below ends the
    // test if no type has an arena level.
    for (int32_t type = 0; type < cMiniGameManager::NUM_MINIGAME_TYPES && arenaType < 0; ++type)
        if (cLevel::IsArenaLevel(cMiniGameManager::GetMiniGameLevel(type))) arenaType = type;
    ASSERT_GE(arenaType, 0);
    // The assertion handler is global, so the previous one is kept and put back at the end;
    // otherwise later tests would record into this list instead of reporting.
    const tAssertHook saved = gAssertHandler;
    gAssertHandler = RecordAssert;
    for (bool inArena : {true, false}) {
        gAsserts.clear();
        StoryAI(CLIENT).mNotes.clear();
        mStory[CLIENT].mInArena = inArena;
        cMinigameActionBroadcastEvent round;
        round.SetKind3(arenaType);
        Deliver(CLIENT, round);
        // The round flag is set in both rounds. Being inside the arena decides only whether the
        // reset runs and whether the assertion fires.
        EXPECT_TRUE(mAI[CLIENT]->GetMiniGameManager()->GetRoundFlag());
        EXPECT_EQ(StoryAI(CLIENT).Count("RestartMiniGameReset"), inArena ? 1 : 0);
        // This has to match the recorded expression character for character, quotes included.
        // Counting exact matches keeps any other recorded assertion from changing the result.
        const std::string outside = "false && \"How come you are not in LEVEL_ARENA_MINIGAMES?\"";
        EXPECT_EQ(std::count(gAsserts.begin(), gAsserts.end(), outside), inArena ? 0 : 1);
    }
    gAssertHandler = saved;
}

TEST_F(MinigameHandlers, APeersIndexOutsideItsTableRunsNothing) {
    mStory[CLIENT].mTableSize = 4;
    mStory[CLIENT].mBattle = true;
    cShootingGalleryBroadcastEvent gallery;
    gallery.mEventType = 3;
    cPikeBroadcastEvent pike(0, 0, 1, 0);
    cMinigameTankActionBroadcastEvent tank;
    tank.Set(0, -1);
    cGunshipDestroyGeoBroadcastEvent gunship;
    gunship.SetKind1(0);
    cMicrogameAnimBroadcastEvent anim;
    // The host's pit event names a zombie (a jackpot hit may name only its sender's own player).
    cMinigameBountyHunterBroadcastEvent bounty;
    bounty.mType = 0;
    cLawnmowerBroadcastEvent mower;
    mower.mType = 1;
    struct tCase {
        int32_t mMinigame;
        cBroadcastEvent* mEvent;
        // Points at the index field inside the event itself. The fields have different names in
        // each event type, and the pointer lets one loop rewrite them in place before each
        // delivery.
        int32_t* mIndex;
        eStep mStep;
    };
    const tCase cases[] = {
        {0, &gallery, &gallery.mIDX, eStep::GALLERY_INDEX},       {9, &pike, &pike.mDropPointIndex, eStep::PIKE},
        {7, &tank, &tank.mNewTarget, eStep::TANK_TAKE_TARGET},    {11, &gunship, &gunship.mGeoIndex, eStep::GUNSHIP},
        {11, &anim, &anim.mMicrogameType, eStep::MICROGAME_ANIM}, {6, &bounty, &bounty.mIndex, eStep::BOUNTY_MARK},
        {5, &mower, &mower.mIndex, eStep::LAWNMOWER_INDEX},
    };
    for (const tCase& c : cases) {
        mStory[CLIENT].mRunningMinigame = c.mMinigame;
        // With a table of 4 the valid indices are 0 to 3. So -1 is just below the range, 4 is the
        // first one past it, 1000 is far outside, and 3 is the last valid one and must run the
        // step exactly once. Ending on the valid index also shows that the refusals before it did
        // not block the event.
        for (int32_t index : {-1, 4, 1000, 3}) {
            mStory[CLIENT].mSteps.clear();
            *c.mIndex = index;
            Deliver(CLIENT, *c.mEvent);
            EXPECT_EQ(mStory[CLIENT].Steps(c.mStep), index == 3 ? 1 : 0) << c.mEvent->mBroadcastType << " " << index;
        }
    }
}

// A gunship trail from a peer runs with both ends numbers; an end that is no number drops the event.
TEST_F(MinigameHandlers, AGunshipTrailWhoseEndsAreNoNumbersIsDropped) {
    mStory[CLIENT].mBattle = true;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct tCase {
        COORD3 mBegin, mEnd;
        int32_t mSteps;
    };
    // The first row is finite and runs one step. The others put the bad value in the begin point's
    // x, the end point's y and then the z of both ends, using NaN and both infinities, so a check
    // of one axis or one end alone would not pass.
    const tCase cases[] = {{{1, 20, 2}, {3, 0, 4}, 1}, {{nan, 20, 2}, {3, 0, 4}, 0}, {{1, 20, 2}, {3, inf, 4}, 0},
                           {{1, 20, -inf}, {3, 0, nan}, 0}};
    for (const tCase& c : cases) {
        mStory[CLIENT].mSteps.clear();
        cGunshipDestroyGeoBroadcastEvent trail;
        trail.SetTrail(c.mBegin, c.mEnd);
        Deliver(CLIENT, trail);
        EXPECT_EQ(mStory[CLIENT].Steps(eStep::GUNSHIP), c.mSteps) << c.mBegin.x << " " << c.mEnd.y;
    }
}

// The bike's impact comes from a peer: its step runs only for a known prop, finite points and a damage
// that is a number and not negative.
TEST_F(MinigameHandlers, ABikeImpactOfNoPropOrPointsOrDamageOutOfRangeIsDropped) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // An aligned buffer supplies a distinct address that is not null. The test only passes and
    // compares this pointer and never reads a prop through it.
    alignas(8) char struck[8] = {};
    cDynamicProp* prop = reinterpret_cast<cDynamicProp*>(struck);
    struct tCase {
        cDynamicProp* mProp;
        COORD3 mPoint, mPush;
        float mDamage;
        int32_t mSteps;
    };
    // The second row sets the lower limit: a damage of exactly 0 with no push still counts as a
    // hit. Each later row spoils a single value of the first one, so a dropped event points to the
    // one check that refused it.
    const tCase cases[] = {{prop, {1, 0, 2}, {30, 0, -5}, 20.0f, 1}, {prop, {1, 0, 2}, {0, 0, 0}, 0.0f, 1},
                           {nullptr, {1, 0, 2}, {30, 0, -5}, 20.0f, 0}, {prop, {nan, 0, 2}, {30, 0, -5}, 20.0f, 0},
                           {prop, {1, 0, 2}, {30, inf, -5}, 20.0f, 0}, {prop, {1, 0, 2}, {30, 0, -5}, -1.0f, 0},
                           {prop, {1, 0, 2}, {30, 0, -5}, nan, 0},     {prop, {1, 0, 2}, {30, 0, -5}, inf, 0}};
    for (const tCase& c : cases) {
        mStory[CLIENT].mSteps.clear();
        cUltimateFanActionBroadcastEvent impact;
        impact.Set(c.mProp, c.mPoint, c.mDamage, c.mPush);
        Deliver(CLIENT, impact);
        // This has to stop the test on a mismatch, because the lines below take the last recorded
        // step, and the list would be empty if the step had not run.
        ASSERT_EQ(mStory[CLIENT].Steps(eStep::FAN_HIT), c.mSteps) << c.mPoint.x << " " << c.mPush.y << " " << c.mDamage;
        if (c.mSteps == 0) continue;
        const tMinigameStepArgs& args = mStory[CLIENT].mSteps.back().mArgs;
        EXPECT_EQ(args.mProps[0], prop);
        // The point is expected in the first vector and the push in the second. A swap would show:
        // in the first row the point's z is 2 while the push's z is -5.
        EXPECT_EQ(args.mVectors[0].z, c.mPoint.z);
        EXPECT_EQ(args.mVectors[1].x, c.mPush.x);
        EXPECT_EQ(args.mFloat, c.mDamage);
    }
}

// The pike's decisions count only from the host, a player's progress only from that player's machine.
TEST_F(MinigameHandlers, APikeEventCountsOnlyFromTheMachineThatMayDecideIt) {
    mStory[CLIENT].mTableSize = 9;
    mStory[CLIENT].mRunningMinigame = 9;
    struct {
        int32_t kind, sender, player;
        bool runs;
    } const cases[] = {
        {0, 0, 4, true},  {0, 1, 4, false}, {1, 0, 2, true},  {1, 1, 4, false}, {4, 0, 0, true},  {4, 2, 0, false},
        {5, 0, 4, true},  {5, 3, 4, false}, {2, 1, 1, true},  {2, 0, 1, false}, {3, 1, 1, true},  {3, 1, 0, false},
        {3, 2, 4, false}, {6, 2, 2, true},  {6, 0, 2, false}, {7, 3, 3, true},  {7, 3, 1, false},
    };
    for (const auto& c : cases) {
        mStory[CLIENT].mSteps.clear();
        cPikeBroadcastEvent pike(c.kind, 3, c.player, 0);
        pike.StampHeader(c.sender, 0);
        Deliver(CLIENT, pike);
        EXPECT_EQ(mStory[CLIENT].Steps(eStep::PIKE), c.runs ? 1 : 0) << c.kind << " from " << c.sender << " for " << c.player;
    }
}

// The droppers are the host's: its lowering and its groups count only from the host.
TEST_F(MinigameHandlers, ALawnmowerDropperEventCountsOnlyFromTheHost) {
    mStory[CLIENT].mTableSize = 36;
    mStory[CLIENT].mRunningMinigame = 5;
    struct {
        int32_t kind, sender;
        bool runs;
    } const cases[] = {{0, 0, true}, {1, 0, true}, {0, 1, false}, {1, 2, false}, {1, 3, false}};
    for (const auto& c : cases) {
        mStory[CLIENT].mSteps.clear();
        cLawnmowerBroadcastEvent mower;
        mower.mType = c.kind;
        // 35 is the last valid index of a table of 36, so a refused row can be put down to its
        // sender and not to the index.
        mower.mIndex = 35;
        mower.StampHeader(c.sender, 0);
        Deliver(CLIENT, mower);
        EXPECT_EQ(mStory[CLIENT].Steps(eStep::LAWNMOWER_INDEX), c.runs ? 1 : 0) << c.kind << " from " << c.sender;
    }
}

// A machine takes over the running match (kind 2) only when the host tells it to.
TEST_F(MinigameHandlers, ALawnmowerJoinEventCountsOnlyFromTheHost) {
    for (const int32_t sender : {0, 1, 3}) {
        mStory[CLIENT].mSteps.clear();
        const int32_t scores[cLawnmowerBroadcastEvent::NUM_SCORES] = {1, 2, 3, 4};
        cLawnmowerBroadcastEvent mower(2, 30.0f, scores);
        mower.StampHeader(sender, 0);
        Deliver(CLIENT, mower);
        // The two mission steps go together: both run once for sender 0 and neither runs for
        // anyone else, so a refused event leaves no half-made takeover.
        const int32_t runs = sender == 0 ? 1 : 0;
        EXPECT_EQ(mStory[CLIENT].Steps(eStep::LAWNMOWER_MISSION_FIRST), runs) << sender;
        EXPECT_EQ(mStory[CLIENT].Steps(eStep::LAWNMOWER_MISSION_SECOND), runs) << sender;
    }
}

// The gallery's stations and specials count only from the host, a freed gun only from its own machine,
// and the kinds that name a player name one of the four.
TEST_F(MinigameHandlers, AGalleryEventCountsOnlyFromTheMachineThatMayDecideItAndForTheFourPlayers) {
    mStory[CLIENT].mTableSize = 16;
    mStory[CLIENT].mRunningMinigame = 0;
    struct {
        int32_t kind, sender, index;
        eStep step;
        bool runs;
    } const cases[] = {
        {0, 0, 12, eStep::GALLERY_SPAWN_TARGET, true},  {0, 1, 12, eStep::GALLERY_SPAWN_TARGET, false},
        {1, 0, 15, eStep::GALLERY_SPAWN_TARGET, true},  {2, 0, 3, eStep::GALLERY_SPAWN_TARGET, true},
        {2, 2, 3, eStep::GALLERY_SPAWN_TARGET, false},  {3, 0, 2, eStep::GALLERY_INDEX, true},
        {3, 0, 4, eStep::GALLERY_INDEX, false},         {3, 1, 1, eStep::GALLERY_INDEX, false},
        {4, 0, 3, eStep::GALLERY_INDEX, true},          {4, 0, 9, eStep::GALLERY_INDEX, false},
        {6, 0, 0, eStep::GALLERY_INDEX, true},          {6, 3, 3, eStep::GALLERY_INDEX, false},
        {7, 2, 2, eStep::GALLERY_INDEX, true},          {7, 2, 1, eStep::GALLERY_INDEX, false},
        {7, 0, 1, eStep::GALLERY_INDEX, false},         {7, 3, 4, eStep::GALLERY_INDEX, false},
    };
    for (const auto& c : cases) {
        mStory[CLIENT].mSteps.clear();
        cShootingGalleryBroadcastEvent gallery;
        gallery.mEventType = c.kind;
        gallery.mIDX = c.index;
        gallery.StampHeader(c.sender, 0);
        Deliver(CLIENT, gallery);
        EXPECT_EQ(mStory[CLIENT].Steps(c.step), c.runs ? 1 : 0) << c.kind << " from " << c.sender << " for " << c.index;
    }
}

// The hat count's sound names one of the four players; any other player number sounds nothing.
TEST_F(MinigameHandlers, AHatCountSoundsOnlyForOneOfTheFourPlayers) {
    struct {
        int32_t player;
        bool sounds;
    } const cases[] = {{0, true}, {3, true}, {4, false}, {-1, false}, {1000, false}};
    // 0 and 3 are the two ends of the valid range, and 4 is the first number past it.
    for (const auto& c : cases) {
        mStory[CLIENT].mCalls.clear();
        cMinigameHatPlacedBroadcastEvent hats;
        hats.Set(c.player, 2);
        hats.StampHeader(0, 0);
        Deliver(CLIENT, hats);
        EXPECT_EQ(mStory[CLIENT].Count("MinigameHatCountInc"), c.sounds ? 1 : 0) << c.player;
    }
}

int32_t gGalleryHitEffects = 0;
// A hit is recognised by the effects event that the client sends in response. Other types also
// pass through the observer and are left out of the count.
void CountGalleryHitEffect(cScene*, const cBroadcastEvent& event) {
    if (event.mBroadcastType == cPlayHighLevelEffectsBroadcastEvent::TYPE) ++gGalleryHitEffects;
}

// A projectile's hit counts only from the machine whose user made the projectile's instance id.
TEST_F(MinigameHandlers, AGalleryProjectileHitCountsOnlyFromTheProjectilesOwner) {
    cDynamicProp* ball[2];
    CreateEverywhere("Ball", ball);
    ASSERT_NE(ball[CLIENT]->mTransform, nullptr);
    mSession.Broadcasts(CLIENT).SetSendObserver(CountGalleryHitEffect);
    struct {
        int32_t instanceId, sender;
        bool hits;
    } const cases[] = {{8192 + 5, 1, true}, {8192 + 5, 0, false}, {5, 0, true}, {5, 2, false}, {41000, 0, true}, {41000, 1, false}};
    for (const auto& c : cases) {
        gGalleryHitEffects = 0;
        // Rewriting the id on the one ball changes its owner for each row without creating another
        // prop.
        ball[CLIENT]->mTransform->mInstanceId = c.instanceId;
        cShootingGalleryBroadcastEvent hit;
        hit.mEventType = cShootingGalleryBroadcastEvent::EVENT_TARGET;
        hit.mProp = ball[CLIENT];
        hit.StampHeader(c.sender, 0);
        Deliver(CLIENT, hit);
        EXPECT_EQ(gGalleryHitEffects, c.hits ? 1 : 0) << c.instanceId << " from " << c.sender;
    }
    mSession.Broadcasts(CLIENT).SetSendObserver(nullptr);
}

TEST_F(MinigameHandlers, TheFactoryCountsTheDrawnClassesInOrderAndFitsThePopulationToThePool) {
    Running(4);
    struct tCase {
        int32_t mPopulation;
        int32_t mCapacity;
        std::vector<int32_t> mClasses;
        std::vector<std::pair<int32_t, int32_t>> mList;
        int32_t mDraws;
    };
    // In the second row five classes are drawn but four are counted: the list is sorted by class,
    // the two 3s become one entry with count 2, 31 is kept and 40 is left out. In the third row a
    // population of 2000000 is cut to the capacity of 10 before drawing, so there are ten draws. A
    // negative population counts as 0.
    const tCase cases[] = {
        {0, 100, {}, {}, 0},
        {5, 100, {3, 1, 3, 31, 40}, {{1, 1}, {3, 2}, {31, 1}}, 5},
        {2000000, 10, {2}, {{2, 10}}, 10},
        {-3, 100, {2}, {}, 0},
    };
    for (const tCase& c : cases) {
        cStoryServices& story = mStory[HOST];
        story.mClasses = c.mClasses;
        story.mDrawn = 0;
        story.mZombieCapacity = c.mCapacity;
        story.mSpawnLists = 0;
        cMinigameZombieFactoryCreateBroadcastEvent factory;
        factory.Set(1, "Warehouse", c.mPopulation);
        Deliver(HOST, factory);
        // One spawn list is made even when the population is 0 or negative; it is then empty
        // rather than absent.
        ASSERT_EQ(story.mSpawnLists, 1) << c.mPopulation;
        EXPECT_EQ(story.mDrawn, c.mDraws);
        std::vector<std::pair<int32_t, int32_t>> list;
        for (int32_t i = 0; i < story.mSpawnList.mNumEntries; ++i)
            list.emplace_back(story.mSpawnList.mEntries[i].mClass, story.mSpawnList.mEntries[i].mCount);
        EXPECT_EQ(list, c.mList) << c.mPopulation;
        EXPECT_EQ(story.mExecutedPlayers.back(), 1);
    }
}

TEST_F(MinigameHandlers, AWheelbarrowCollisionIsAppliedByEachRidersMachineOrByTheHostAlone) {
    cDynamicProp* first[2];
    cDynamicProp* second[2];
    CreateEverywhere("CartA", first);
    CreateEverywhere("CartB", second);
    struct tCase {
        int32_t mFirstRider;  // -1 none
        int32_t mSecondRider;
        std::vector<std::pair<int32_t, int32_t>> mApplied[2];  // (0 first cart / 1 second, state) per machine
    };
    // Player 0 rides on the host's machine and player 1 on the client's. With two riders each
    // machine applies one state, and the states cross over: the first cart gets 22 and the second
    // gets 11. If a rider is missing, one machine applies 891 to both carts: the host when neither
    // cart has a rider, the client when its player is the only one.
    const tCase cases[] = {
        {-1, -1, {{{0, 891}, {1, 891}}, {}}},
        {0, 1, {{{0, 22}}, {{1, 11}}}},
        {1, 0, {{{1, 11}}, {{0, 22}}}},
        {-1, 1, {{}, {{0, 891}, {1, 891}}}},
    };
    for (const tCase& c : cases) {
        for (int32_t machine : {HOST, CLIENT}) {
            cStoryServices& story = mStory[machine];
            story.mApplied.clear();
            story.mCalls.clear();
            story.mPushableUsers.clear();
            // The users are keyed by this machine's own copy of the cart and name its own copy of
            // the player. A cart without an entry has no rider.
            if (c.mFirstRider >= 0) story.mPushableUsers[first[machine]] = Player(machine, c.mFirstRider);
            if (c.mSecondRider >= 0) story.mPushableUsers[second[machine]] = Player(machine, c.mSecondRider);
            cMinigameWheelbarrowCollisionArbitrationBroadcastEvent hit;
            hit.mPushables[0] = first[machine];
            hit.mPushables[1] = second[machine];
            hit.mPushable1AnimState = 11;
            hit.mPushable2AnimState = 22;
            Deliver(machine, hit);
            std::vector<std::pair<int32_t, int32_t>> applied;
            for (const auto& a : story.mApplied) applied.emplace_back(a.mProp == first[machine] ? 0 : 1, a.mState);
            EXPECT_EQ(applied, c.mApplied[machine]) << c.mFirstRider << "/" << c.mSecondRider << " on " << machine;
            // The arbitration ends twice on each machine in every row, even where that machine
            // applied nothing.
            EXPECT_EQ(story.Count("EndPushableArbitration"), 2);
        }
    }
}

// A peer's arbitration with an animation state outside the state graph or a value that is no number
// moves no cart and ends no arbitration.
TEST_F(MinigameHandlers, AWheelbarrowArbitrationWithValuesOutOfRangeMovesNoCart) {
    cDynamicProp* first[2];
    cDynamicProp* second[2];
    CreateEverywhere("CartA", first);
    CreateEverywhere("CartB", second);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct tCase {
        const char* mName;
        int32_t mStates[2];
        COORD3 mPoint;
        float mDistance;
        COORD3 mVelocity;
    };
    const COORD3 zero(0.0f, 0.0f, 0.0f);
    // Each row spoils one value and leaves the others valid. The states -1 and 892 lie just
    // outside the range, whose top value is 891.
    const tCase cases[] = {
        {"state below 0", {-1, 22}, zero, 0.0f, zero},
        {"state above 891", {11, 892}, zero, 0.0f, zero},
        {"point no number", {11, 22}, COORD3(nan, 0.0f, 0.0f), 0.0f, zero},
        {"distance infinite", {11, 22}, zero, inf, zero},
        {"velocity no number", {11, 22}, zero, 0.0f, COORD3(0.0f, 0.0f, nan)},
    };
    for (const tCase& c : cases) {
        cStoryServices& story = mStory[HOST];
        story.mApplied.clear();
        story.mCalls.clear();
        // With no riders the host would apply a state to both carts and end two arbitrations, as
        // the previous test shows. Empty results here therefore mean that the event was dropped,
        // not that another machine was responsible.
        story.mPushableUsers.clear();
        cMinigameWheelbarrowCollisionArbitrationBroadcastEvent hit;
        hit.mPushables[0] = first[HOST];
        hit.mPushables[1] = second[HOST];
        hit.mPushable1AnimState = c.mStates[0];
        hit.mPushable2AnimState = c.mStates[1];
        hit.mPoint = c.mPoint;
        hit.mDistance = c.mDistance;
        hit.mPushable2Velocity = c.mVelocity;
        Deliver(HOST, hit);
        EXPECT_TRUE(story.mApplied.empty()) << c.mName;
        EXPECT_EQ(story.Count("EndPushableArbitration"), 0) << c.mName;
    }
}

TEST_F(MinigameHandlers, TheKCButtonGameTellsTheAVManagerOnlyForTheLocalActor) {
    struct tCase {
        int32_t mState;
        int32_t mActor;
        std::vector<int32_t> mAVEvents;
        const char* mNote;
    };
    // Actor 1 is the client's local player. State 2 sends 67 and 72 for it and state 4 sends 67
    // and 73, while state 3 sends nothing even for the local actor. The AI is told in every row,
    // whoever the actor is.
    const tCase cases[] = {{2, 1, {67, 72}, "OnKCStarted"},
                           {2, 0, {}, "OnKCStarted"},
                           {4, 1, {67, 73}, "OnKCStopped"},
                           {3, 1, {}, "OnKCTimeLeft"}};
    for (const tCase& c : cases) {
        mStory[CLIENT].mAVEvents.clear();
        StoryAI(CLIENT).mNotes.clear();
        cKCBroadcastEvent kc;
        kc.SetKind1(Player(CLIENT, c.mActor), c.mState, 2.0f);
        Deliver(CLIENT, kc);
        EXPECT_EQ(mStory[CLIENT].mAVEvents, c.mAVEvents) << c.mState << " " << c.mActor;
        EXPECT_EQ(StoryAI(CLIENT).Count(c.mNote), 1);
    }
    // A pair starts with the second actor first.
    cKCBroadcastEvent pair;
    pair.Set(Player(CLIENT, 0), Player(CLIENT, 1), 1, false);
    Deliver(CLIENT, pair);
    const auto* started = StoryAI(CLIENT).Find("OnKCPairStarted");
    ASSERT_NE(started, nullptr);
    // The notes keep their arguments as integers, so the player's pointer is cast before it is
    // compared.
    EXPECT_EQ(started->mArguments[0], reinterpret_cast<uintptr_t>(Player(CLIENT, 1)));
}

}  // namespace

namespace {

TEST_F(MinigameHandlers, OnlyTheHostConfirmsAMicrogameAndNotOneAnotherPlayingPlayerOwns) {
    cDynamicProp* machine[2];
    CreateEverywhere("Microgame", machine);
    struct tCase {
        int32_t mMachine;
        int32_t mOwner;
        int32_t mOwnerState;
        bool mConfirmed;
    };
    // The request is made for player 0 each time. On the host an owner of 4, outside the players 0
    // to 3, does not block it, nor does player 0 as owner; player 1 blocks it in state 2 but not
    // in state 1. The client confirms nothing, whatever the claims say.
    const tCase cases[] = {
        {HOST, 4, 2, true}, {HOST, 1, 2, false}, {HOST, 1, 1, true}, {HOST, 0, 2, true}, {CLIENT, 4, 0, false}};
    uint32_t* const own[2] = {machine[HOST]->mControl, machine[CLIENT]->mControl};
    uint32_t claims[2] = {CONTROL_NOBODY_PLAYER, CONTROL_NOBODY_PLAYER};
    for (const tCase& c : cases) {
        cStoryServices& story = mStory[c.mMachine];
        story.mMicroGame = true;
        story.mMoney = 0;
        story.mSteps.clear();
        // The owner is the player whose claim on the booth is highest; the owner's claim is its state.
        machine[c.mMachine]->mControl = &claims[c.mMachine];
        SetRenderLayerBits(claims[c.mMachine], c.mOwner, static_cast<uint32_t>(c.mOwnerState), true);
        cMicroGameActivateBroadcastEvent activate;
        activate.Set(Player(c.mMachine, 0), machine[c.mMachine], true);
        Deliver(c.mMachine, activate);
        // The confirmation is handled here too: the game is paid for and starts.
        EXPECT_EQ(story.mMoney, c.mConfirmed ? -25 : 0) << c.mOwner << " " << c.mOwnerState;
        EXPECT_EQ(story.Steps(eStep::MICROGAME_START), c.mConfirmed ? 1 : 0);
    }
    // The control pointers were aimed at words local to this test, so the props must get their own
    // back before those words go out of scope.
    machine[HOST]->mControl = own[HOST];
    machine[CLIENT]->mControl = own[CLIENT];
}

}  // namespace

namespace {

TEST_F(MinigameHandlers, AMicrogameGrantCountsOnlyFromTheHostAndIsPaidOnlyWhenTheStartGoesAhead) {
    cDynamicProp* machine[2];
    CreateEverywhere("Microgame", machine);
    for (int32_t m : {HOST, CLIENT}) {
        mStory[m].mMicroGame = true;
        mStory[m].mMoney = 0;
    }
    // A grant from the client is dropped everywhere, the client's own copy included.
    cMicrogameActivateConfirmBroadcastEvent fromClient(Player(CLIENT, 1), machine[CLIENT]);
    // This goes through the session instead of straight to one handler, so both machines receive
    // the grant and both must refuse it.
    SendAndPump(CLIENT, fromClient);
    for (int32_t m : {HOST, CLIENT}) {
        EXPECT_EQ(mStory[m].mMoney, 0) << m;
        EXPECT_EQ(mStory[m].Steps(eStep::MICROGAME_START), 0) << m;
    }
    // A grant for a booth already in use takes no money.
    mStory[HOST].mMicroGameFree = false;
    cMicrogameActivateConfirmBroadcastEvent busy(Player(HOST, 0), machine[HOST]);
    Deliver(HOST, busy);
    EXPECT_EQ(mStory[HOST].mMoney, 0);
    mStory[HOST].mMicroGameFree = true;
    // The same grant is delivered again with only the booth's state changed. The 25 taken now
    // shows that the earlier refusal was due to the busy booth and not to the event.
    Deliver(HOST, busy);
    EXPECT_EQ(mStory[HOST].mMoney, -25);
}

}  // namespace
