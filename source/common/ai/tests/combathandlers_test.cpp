// The combat handlers on a machine of a session: which notification a hit raises, whose health it
// changes, and how co-op players go down, die and are revived.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "library/systemlib/common/hash.h"
#include "source/common/ai/avmanager/avmanager.h"
#include "source/common/ai/tests/handlertestworld.h"
#include "source/common/assets/assetfactoryobjects/item/actoritems.h"
#include "source/common/core/actormanager.h"

namespace {

using namespace handlertest;
using broadcasthandlers::NO_WEAPON_ACTION;
using broadcasthandlers::RevivedHealth;

// Both values are matched against entries of mProxyFilters. The downed one is expected not only
// when a revival step runs but also when a kill outside co-op ends a down.
constexpr uint32_t FILTER_DOWNED = 2140355;
constexpr uint32_t FILTER_REVIVED = 0x131f9db;

// The host's players (0 local, 1 remote) and four NPCs: two survivors and two bosses.
class CombatHandlers : public cHandlerWorld {
protected:
    // The base set-up runs first because the spawns below need its session. Slots 0 to 3 are then
    // taken, so a test that spawns a further NPC has to ask for slot 4 or higher.
    void SetUp() override {
        cHandlerWorld::SetUp();
        cCharacter* characters[4] = {&mSurvivorA, &mSurvivorB, &mBossA, &mBossB};
        for (int32_t slot = 0; slot < 4; ++slot) {
            mSession.As(HOST, [&] {
                tSpawnNPCRequest request;
                request.mCharacter = characters[slot];
                request.mRequestedSlot = slot;
                mNPCs[slot] = mSession.Scene(HOST).GetActorManager()->SpawnNPC(request);
            });
            // The check stands outside the lambda because a fatal assertion returns only from the
            // function it is in; here it ends SetUp before the null actor is used on the next
            // line.
            ASSERT_NE(mNPCs[slot], nullptr);
            // The control state is what sets the two kinds of NPC apart in these tests: slots 0
            // and 1 get 0 and are survivors, slots 2 and 3 get 2 and are bosses.
            mNPCs[slot]->mControlState = slot < 2 ? 0 : 2;
        }
    }
    cWatchedAIManager& Ai() { return *mAI[HOST]; }
    cRecordingHandlerServices& Services() { return mServices[HOST]; }
    cGameActor* Local() { return Player(HOST, 0); }
    cGameActor* Remote() { return Player(HOST, 1); }

    // The spawn requests take the addresses of these characters, so they are members that live as
    // long as the fixture, not locals of SetUp.
    cCharacter mSurvivorA{"survivor_a"}, mSurvivorB{"survivor_b"}, mBossA{"boss_a"}, mBossB{"boss_b"};
    cGameActor* mNPCs[4] = {};
};

// Covers the nine pairs of victim and attacker kind, where the kinds are player, boss and
// survivor. Direction matters: a boss hitting a survivor gives 64, a survivor hitting a boss 68.
TEST_F(CombatHandlers, ActorHitActorNotifiesByTheKindsOfBothActors) {
    cGameActor* survivor = mNPCs[0];
    cGameActor* otherSurvivor = mNPCs[1];
    cGameActor* boss = mNPCs[2];
    cGameActor* otherBoss = mNPCs[3];
    struct tCase {
        cGameActor* mVictim;
        cGameActor* mAttacker;
        const char* mNotification;
    };
    // Each source row keeps one kind of victim, and its columns go through the attackers boss,
    // survivor and player. The victim comes first here, while the notification carries the
    // attacker first.
    const tCase cases[] = {
        {Local(), boss, "51"},   {Local(), survivor, "67"},       {Local(), Remote(), "52"},
        {boss, otherBoss, "71"}, {boss, survivor, "68"},          {boss, Local(), "70"},
        {survivor, boss, "64"},  {survivor, otherSurvivor, "66"}, {survivor, Local(), "65"},
    };
    for (const tCase& entry : cases) {
        // The log keeps growing between deliveries, so it is emptied for each case; otherwise the
        // size check would count the earlier notifications too.
        Ai().mNotes.clear();
        cActorHitActorBroadcastEvent hit;
        hit.mAttacker = entry.mAttacker;
        hit.mVictim = entry.mVictim;
        Deliver(HOST, hit);
        ASSERT_EQ(Ai().mNotes.size(), 1u) << entry.mNotification;
        EXPECT_EQ(Ai().mNotes[0].mName, entry.mNotification);
        EXPECT_EQ(Ai().mNotes[0].mArguments[0], reinterpret_cast<uintptr_t>(entry.mAttacker));
        EXPECT_EQ(Ai().mNotes[0].mArguments[1], reinterpret_cast<uintptr_t>(entry.mVictim));
    }
    Ai().mNotes.clear();
    // A hit that names an attacker but no victim must be dropped without raising a notification.
    cActorHitActorBroadcastEvent noVictim;
    noVictim.mAttacker = boss;
    Deliver(HOST, noVictim);
    EXPECT_TRUE(Ai().mNotes.empty());
}

// One event object is changed and sent three times, so fields that are not set again keep their
// value: the damage of 50 applies to all three hits.
TEST_F(CombatHandlers, ActorHitActorTakesHealthOnlyFromNonBossNPCsAndChecksTheWeaponAction) {
    cGameActor* survivor = mNPCs[0];
    cGameActor* boss = mNPCs[2];
    survivor->GetStatusInfo().SetHealth(30.0f);
    boss->GetStatusInfo().SetHealth(30.0f);
    Local()->GetStatusInfo().SetHealth(80.0f);
    cActorHitActorBroadcastEvent hit;
    hit.mAttacker = Local();
    hit.mVictim = survivor;
    // 50 points against the survivor's 30 would leave -20, so this hit exercises the clamp to 0 as
    // well as the death that follows.
    hit.mDamage = 50.0f;
    hit.mAttackerValue = 5;
    Deliver(HOST, hit);
    EXPECT_EQ(survivor->GetStatusInfo().GetHealth(), 0.0f) << "never below nothing";
    EXPECT_EQ(Services().Count("SetDead"), 1);
    EXPECT_TRUE(survivor->GetStatusInfo().mKilledByPlayer);
    EXPECT_EQ(Local()->GetStatusInfo().mCurrentAction, 5);

    hit.mVictim = boss;
    hit.mAttackerValue = 12;  // past the weapon actions
    Deliver(HOST, hit);
    // The boss took the same 50 points and still has its 30, so this handler leaves a boss's
    // health alone.
    EXPECT_EQ(boss->GetStatusInfo().GetHealth(), 30.0f);
    EXPECT_EQ(Local()->GetStatusInfo().mCurrentAction, NO_WEAPON_ACTION);

    // The roles are now reversed. Were the 50 points taken from the local player, its 80 would
    // fall to 30; only the knockback values may change.
    hit.mAttacker = boss;
    hit.mVictim = Local();
    hit.mHitFlag = true;
    hit.mHitDirection = 1.5f;
    hit.mRerodiHitAirTime = 0.25f;
    Services().mHoldingZombie = Zombie(HOST);
    Deliver(HOST, hit);
    EXPECT_EQ(Local()->GetStatusInfo().GetHealth(), 80.0f) << "a player's health is its own machine's";
    EXPECT_EQ(Local()->GetStatusInfo().mKnockbackHeading, 1.5f);
    EXPECT_EQ(Local()->GetStatusInfo().mKnockbackValues[0], 0.25f);
    EXPECT_EQ(Ai().Count("OnActorFreedFromZombie"), 1) << "a hit frees the victim a zombie holds";
}

// The blob type decides the outcome: type 23 makes the player drop what it carries and leaves its
// health alone, while type 2 takes health.
TEST_F(CombatHandlers, BlobHitsTakeHealthOrMakeAPlayerDropWhatItCarries) {
    Local()->GetStatusInfo().SetHealth(20.0f);
    cBlobHitActorBroadcastEvent blob;
    blob.mActor = Local();
    blob.mBlobType = 23;
    Deliver(HOST, blob);
    EXPECT_EQ(Services().Count("DropCarried"), 1);
    EXPECT_EQ(Ai().Count("99"), 1);
    EXPECT_EQ(Local()->GetStatusInfo().GetHealth(), 20.0f);

    blob.mBlobType = 2;
    // 25 points against a health of 20 end at 0, not at -5, and the blob event is reported once.
    blob.mDamage = 25.0f;
    Deliver(HOST, blob);
    EXPECT_EQ(Local()->GetStatusInfo().GetHealth(), 0.0f);
    EXPECT_EQ(Services().Count("ReportActorEvent:blob"), 1);
    EXPECT_EQ(Ai().Count("57"), 1);
    // The same blob again finds the health at 0. The counts run over the whole test, so an
    // unchanged 1 means that this delivery reported nothing.
    Deliver(HOST, blob);
    EXPECT_EQ(Services().Count("ReportActorEvent:blob"), 1) << "nothing more once the health is gone";
}

// The player whose state the handler changes is the one in mKiller, not the one in mActor: the
// local player's down ends although mActor is a boss.
TEST_F(CombatHandlers, PlayerKilledOutsideCoopEndsTheDownAndTellsTheKill) {
    cPlayerKilledBroadcastEvent killed;
    killed.mActor = mNPCs[2];
    killed.mKiller = Local();
    killed.mFlag = true;
    Local()->GetStatusInfo().mDowned = true;
    Deliver(HOST, killed);
    EXPECT_EQ(Services().mProxyFilters.back(), FILTER_DOWNED);
    EXPECT_FALSE(Local()->GetStatusInfo().mDowned);
    const auto* ended = Services().FindAV(137);
    ASSERT_NE(ended, nullptr);
    EXPECT_EQ(ended->mValues, std::vector<tAIWord>{reinterpret_cast<tAIWord>(Local())});
    ASSERT_EQ(Ai().Count("OnActorKilled"), 1);
    EXPECT_EQ(Ai().Find("OnActorKilled")->mArguments[2], reinterpret_cast<uintptr_t>(Local()));

    Ai().mNotes.clear();
    killed.mKiller = mNPCs[0];  // a survivor
    Deliver(HOST, killed);
    // Comparing the whole list of names also proves that OnActorKilled is not raised when mKiller
    // is a survivor.
    EXPECT_EQ(Ai().Names(), std::vector<std::string>{"119"});
}

// A local player going down posts AV event 134, a remote one 133 with its peer record. Neither
// counts as a kill, so OnActorKilled stays silent.
TEST_F(CombatHandlers, PlayerKilledInCoopDownsARevivablePlayer) {
    Services().mCoop = true;
    cPlayerKilledBroadcastEvent killed;
    killed.mKiller = Local();
    killed.mFlag = true;
    Deliver(HOST, killed);
    EXPECT_TRUE(Local()->GetStatusInfo().mDowned);
    EXPECT_NE(Services().FindAV(134), nullptr);
    EXPECT_EQ(Ai().Count("OnActorKilled"), 0);

    Services().mAVEvents.clear();
    // The local player has to be up again before the remote one is hit. With both down the handler
    // would take the game over path instead of downing the second player.
    Local()->GetStatusInfo().mDowned = false;
    killed.mKiller = Remote();
    Deliver(HOST, killed);
    EXPECT_TRUE(Remote()->GetStatusInfo().mDowned);
    const auto* partner = Services().FindAV(133);
    ASSERT_NE(partner, nullptr);
    EXPECT_EQ(partner->mValues, std::vector<tAIWord>{1001}) << "the remote player's peer record";
    EXPECT_EQ(Services().FindAV(134), nullptr);

    Services().mAVEvents.clear();
    Deliver(HOST, killed);
    EXPECT_TRUE(Services().mAVEvents.empty()) << "a remote player already down ends there";
    EXPECT_EQ(Ai().Count("OnActorKilled"), 0);
}

// The second player to fall ends the down of both, so neither flag stays set. AV event 137 carries
// no values here, whereas outside co-op it carries the one player.
TEST_F(CombatHandlers, PlayerKilledWithBothPlayersDownIsGameOver) {
    Services().mCoop = true;
    Remote()->GetStatusInfo().mDowned = true;
    cPlayerKilledBroadcastEvent killed;
    killed.mKiller = Local();
    killed.mFlag = true;
    Deliver(HOST, killed);
    EXPECT_FALSE(Local()->GetStatusInfo().mDowned);
    EXPECT_FALSE(Remote()->GetStatusInfo().mDowned);
    const auto* ended = Services().FindAV(137);
    ASSERT_NE(ended, nullptr);
    EXPECT_TRUE(ended->mValues.empty());
    EXPECT_EQ(Services().Count("SetGameOver"), 1);
    ASSERT_EQ(Ai().Count("OnActorKilled"), 1);
    EXPECT_EQ(Ai().Find("OnActorKilled")->mArguments[2], reinterpret_cast<uintptr_t>(Local()));
}

TEST_F(CombatHandlers, APlayerCarryingItsPartnerDiesWithoutGoingDown) {
    cCharacter partner("cast_mirel");
    mSession.As(HOST, [&] {
        tSpawnNPCRequest request;
        request.mCharacter = &partner;
        // The fixture's own NPCs hold slots 0 to 3, so the partner takes the next one.
        request.mRequestedSlot = 4;
        cNPCActor* npc = mSession.Scene(HOST).GetActorManager()->SpawnNPC(request);
        ASSERT_NE(npc, nullptr);
        // The client has the partner loaded too, as its notice of the load tells the host.
        npc->SetLoadedFor(cTwoSceneSession::UserOf(CLIENT));
    });
    Services().mCoop = true;
    // Co-op and the event's flag are set as in the test where the local player goes down. With the
    // partner carried, the same event leads straight to the kill and posts no AV event.
    Services().mCarrier = Local();
    cPlayerKilledBroadcastEvent killed;
    killed.mKiller = Local();
    killed.mFlag = true;
    Deliver(HOST, killed);
    EXPECT_FALSE(Local()->GetStatusInfo().mDowned);
    EXPECT_TRUE(Services().mAVEvents.empty());
    EXPECT_EQ(Ai().Count("OnActorKilled"), 1);
}

TEST(RevivedHealth, TheHealValueCountsInWholeHundredsBelowNothing) {
    struct tCase {
        float mHeal;
        int32_t mHealth;
    };
    // The rows fit the whole hundreds of the heal value plus one hundred more: 199 holds one
    // hundred and gives 200, 50 holds none and gives 100, and 250 gives 300.
    const tCase cases[] = {{150.0f, 200}, {50.0f, 100}, {0.0f, 100}, {250.0f, 300}, {199.0f, 200}};
    for (const tCase& entry : cases) EXPECT_EQ(RevivedHealth(entry.mHeal), entry.mHealth) << entry.mHeal;
}

TEST_F(CombatHandlers, PlayerRevivalAloneOrByAnotherPlayer) {
    Local()->GetStatusInfo().mDowned = true;
    Local()->GetStatusInfo().mReviveCountdown = 40.0f;
    Services().mAnimState = 383;
    // The arguments are the reviver, the item used and the player revived. With neither reviver
    // nor item the player comes back with 100 health.
    cPlayerRevivalBroadcastEvent alone(nullptr, nullptr, Local());
    Deliver(HOST, alone);
    EXPECT_EQ(Services().mProxyFilters.back(), FILTER_REVIVED);
    EXPECT_EQ(Local()->GetStatusInfo().GetHealth(), 100.0f);
    EXPECT_FALSE(Local()->GetStatusInfo().mDowned);
    EXPECT_EQ(Local()->GetStatusInfo().mReviveCountdown, 0.0f);
    EXPECT_EQ(Services().Count("PlayAnimState:62"), 1);
    const auto* revived = Services().FindAV(138);
    ASSERT_NE(revived, nullptr);
    EXPECT_EQ(revived->mValues, std::vector<tAIWord>{0}) << "the local player";

    // CreateEverywhere fills one entry for each machine; the event is delivered on the host, so it
    // has to name the host's copy.
    cDynamicProp* item[2] = {};
    CreateEverywhere("Medkit", item);
    // The heal value of 150 holds one whole hundred, which RevivedHealth turns into the 200
    // expected below.
    Services().mHealValue = 150.0f;
    cPlayerRevivalBroadcastEvent byPartner(Remote(), item[HOST], Local());
    Deliver(HOST, byPartner);
    EXPECT_EQ(Local()->GetStatusInfo().GetHealth(), 200.0f);
    EXPECT_EQ(Services().Count("SetAnimRequest"), 2);
    EXPECT_EQ(Services().mAchievement, -1) << "a remote reviver earns nothing here";

    // The heal value is still 150, but without an item it is not used: the remote player gets 100,
    // not 200. The achievement goes with the local player being the reviver.
    cPlayerRevivalBroadcastEvent byLocal(Local(), nullptr, Remote());
    Deliver(HOST, byLocal);
    EXPECT_EQ(Remote()->GetStatusInfo().GetHealth(), 100.0f);
    EXPECT_EQ(Services().mAchievement, 32);
    EXPECT_FALSE(Remote()->GetStatusInfo().mTimedState.mActive) << "no revive item, no bonus";
}

// The countdown is 100 less the percent, so 100 gives 0 and 30 gives 70.
TEST_F(CombatHandlers, PlayerRevivalStepCountsDownAndIgnoresPercentsOutsideTheRevival) {
    cPlayerRevivalStepBroadcastEvent step;
    step.mActor = Local();
    Local()->GetStatusInfo().mReviveCountdown = 70.0f;
    // Just outside the range on either side. If they were applied, 101 would leave a countdown of
    // -1 and -1 one of 101, so the starting 70 shows that both are ignored.
    for (int32_t percent : {101, -1}) {
        step.mTimePercent = percent;
        Deliver(HOST, step);
        EXPECT_EQ(Local()->GetStatusInfo().mReviveCountdown, 70.0f) << percent;
    }
    EXPECT_TRUE(Services().mAVEvents.empty());
    step.mTimePercent = 100;
    step.mFlag = true;
    Deliver(HOST, step);
    EXPECT_EQ(Local()->GetStatusInfo().mReviveCountdown, 0.0f);
    const auto* countdown = Services().FindAV(132);
    ASSERT_NE(countdown, nullptr);
    EXPECT_EQ(countdown->mValues, std::vector<tAIWord>{0});
    EXPECT_NE(Services().FindAV(136), nullptr);
    // The exact list also shows that the two rejected steps set no filter.
    EXPECT_EQ(Services().mProxyFilters, std::vector<uint32_t>{FILTER_DOWNED});
    step.mTimePercent = 30;
    Deliver(HOST, step);
    EXPECT_EQ(Local()->GetStatusInfo().mReviveCountdown, 70.0f);
    EXPECT_EQ(Services().mProxyFilters.size(), 1u) << "the downed filter is set once";
}

// Gathers the ids of all events it hears, but keeps the values of the last one only.
class cValuesListener : public cAVListener {
public:
    void OnAVEvent(const tAVEvent* event) override {
        // The cast holds only for events posted as tAVValuesEvent, so this listener must not be
        // attached while other kinds are posted.
        const auto* values = static_cast<const tAVValuesEvent*>(event);
        mIds.push_back(event->mId);
        mValues.assign(values->mValues, values->mValues + values->mCount);
    }
    std::vector<int32_t> mIds;
    std::vector<tAIWord> mValues;
};

TEST_F(CombatHandlers, TheServicesPostTheirAVEventsThroughTheAVManager) {
    cAVManager* av = Ai().GetAVManager();
    ASSERT_NE(av, nullptr);
    cValuesListener listener;
    av->AddListener(&listener);
    // The plain base services are used instead of the fixture's recording ones, so that the event
    // really travels through the AV manager to the listener.
    cHandlerServices neutral;
    const tAIWord values[5] = {1, 2, 3, 4, 5};
    neutral.PostActorAVEvent(Ai(), 132, values, 5);
    // The listener is a local of this test, so it is taken off the manager before it goes out of
    // scope.
    av->RemoveListener(&listener);
    EXPECT_EQ(listener.mIds, std::vector<int32_t>{132});
    EXPECT_EQ(listener.mValues, (std::vector<tAIWord>{1, 2, 3, 4})) << "four values at most";
}

}  // namespace
