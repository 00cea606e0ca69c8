// The zombie handlers between the two machines of a session: destroy acknowledgements, dead poses,
// props leaving zombies, and the pure rules the damage and explosion handlers use.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "library/systemlib/common/hash.h"
#include "source/common/cinematic/cinematic.h"
#include "source/common/ai/environmentmanager/propspawnrequest.h"
#include "source/common/ai/tests/handlertestworld.h"
#include "source/common/ai/tests/lonezombie.h"
#include "source/common/ai/tests/zombiepools.h"
#include "source/common/assets/assetfactoryobjects/item/baseitem.h"
#include "source/common/assets/assetfactoryobjects/item/simpleitems.h"
#include "source/common/assets/assetfactoryobjects/item/zombieitems.h"
#include "source/common/assets/assetmanagers/zombiemanager/zombiemanager.h"
#include "source/common/core/config.h"
#include "source/common/ai/zombieusepair.h"

namespace {

using namespace handlertest;

// The session answers and the zombie manager's queue, as the destroy handler asks them.
class cZombieServices : public cRecordingHandlerServices {
public:
    // Mode 2 stands for no session, so a test that leaves this default sees a single destroy event
    // complete the acknowledgements at 4. The tests that need a real count set mode 0 or 1 before
    // they deliver.
    int32_t mSessionMode = 2;
    int32_t mPlayers = 1;
    int32_t mZombieCount = 0;
    // Holds the modes passed to AcquireZombieForUse, not the zombies. Its size tells how many
    // updates were queued and its values tell in which mode, so {1} means one zombie queued in
    // mode 1.
    std::vector<int32_t> mAcquired;
    int32_t GetSessionMode() override { return mSessionMode; }
    int32_t GetSessionPlayerCount() override { return mPlayers; }
    int32_t GetZombieCount() override { return mZombieCount; }
    void AcquireZombieForUse(cZombieInfo*, int32_t mode) override { mAcquired.push_back(mode); }
    void DestroyZombieNow(cZombieInfo*) override { Call("DestroyZombieNow"); }
    // A pose count of 0 is how the handler learns that no battle is running: it leaves no valid
    // index at all. A count of 3 makes 0 to 2 valid.
    int32_t mPoseCount = 0;
    // Starts at -1 because 0 is itself a valid pose index. A test that wants to see a second pose
    // dropped has to set it back to -1 first.
    int32_t mPosedAt = -1;
    int32_t GetActiveBattlePoseCount() override { return mPoseCount; }
    void PoseZombieInBattle(cZombieInfo*, int32_t index) override { mPosedAt = index; }
    void CompareZombieSync(const cZombieSyncCheckBroadcastEvent&) override { Call("CompareZombieSync"); }
    void EndZombieLatch(cZombieInfo*) override { Call("EndZombieLatch"); }
    // Returned for whatever prop the handler asks about. Left null, no prop has a stuck part of
    // its own.
    cDynamicProp* mStuckPart = nullptr;
    cDynamicProp* mAttached = nullptr;
    int32_t mAttachBone = -1;
    cDynamicProp* GetStuckPart(cDynamicProp*) override { return mStuckPart; }
    void NoteWeaponStuckInZombie(cGameActor*) override { Call("NoteWeaponStuckInZombie"); }
    // Leaves no entry in the call list. A test recognises this attach by mAttached changing from
    // null, and by the bone kept beside it. The bone variant below writes the same two fields but
    // also logs its name, which lets a test count it and tell the two apart.
    void AttachPropToZombie(cDynamicProp* prop, cZombieInfo*, int32_t bone, const COORD3&, const QUAT&,
                            int32_t) override {
        mAttached = prop;
        mAttachBone = bone;
    }
    void AttachPropToZombieBone(cDynamicProp* prop, cZombieInfo*, int32_t bone, bool) override {
        Call("AttachPropToZombieBone");
        mAttached = prop;
        mAttachBone = bone;
    }
    void RegisterZombieProp(cZombieInfo*, cDynamicProp*) override { Call("RegisterZombieProp"); }
};

// Gives both machines of the session their own recording services, indexed by HOST and CLIENT, so
// an expectation can say on which side something happened. Deliver runs a handler on one machine
// with the event as it stands, while SendAndPump sends the event from one machine and has effects
// on both.
class ZombieHandlers : public cHandlerWorld {
protected:
    void SetUp() override {
        // The base SetUp comes first because the loop after it reaches through mAI, which belongs
        // to the world the base prepares. The services have to be in place before a test delivers
        // its first event.
        cHandlerWorld::SetUp();
        for (int32_t machine : {HOST, CLIENT}) mAI[machine]->SetHandlerServices(&mZombies[machine]);
    }
    // Names the zombie record of the machine that will handle the event. Deliver does not carry
    // the event across the session, so a pointer from the other machine would name a record the
    // handler does not own.
    cDestroyZombieBroadcastEvent Destroy(int32_t machine, int32_t action, int32_t player) {
        cDestroyZombieBroadcastEvent destroy;
        destroy.Set(action, Zombie(machine), player);
        return destroy;
    }
    cZombieServices mZombies[2];
};

TEST_F(ZombieHandlers, DestroyAcknowledgementsSaturateByTheSessionModeAndPlayerFourCompletesAtOnce) {
    // Four is the completed value, not a count of events. With 3 players in mode 0 the first two
    // sends give 1 and 2, and the third reaches the player count and jumps to 4. In mode 1 the
    // jump comes with the second send, whatever the number of players.
    struct tCase {
        int32_t mMode;
        int32_t mPlayers;
        int32_t mSends;
        int32_t mAcks;
    };
    // Mode 0 completes at the session's player count, mode 1 at two, no session at once.
    for (const tCase& each : {tCase{0, 3, 1, 1}, tCase{0, 3, 2, 2}, tCase{0, 3, 3, 4}, tCase{1, 3, 1, 1},
                              tCase{1, 3, 2, 4}, tCase{2, 3, 1, 4}}) {
        // Does two jobs: it clears the acknowledgements left by the case before, and sets the low
        // three bits to 3. The second case shows the first need: it expects 2 after two sends
        // although the zombie came out of the first case with 1. The mask 0x7 below then checks
        // that counting leaves the owner bits alone.
        Zombie(CLIENT)->GetDeadReckonInfo()->mFlags = 0x3;
        mZombies[CLIENT].mSessionMode = each.mMode;
        mZombies[CLIENT].mPlayers = each.mPlayers;
        for (int32_t n = 0; n < each.mSends; ++n) {
            cDestroyZombieBroadcastEvent destroy = Destroy(CLIENT, 0, 0);
            Deliver(CLIENT, destroy);
        }
        EXPECT_EQ(Zombie(CLIENT)->GetDestroyAcks(), each.mAcks) << "mode " << each.mMode << " sends " << each.mSends;
        EXPECT_EQ(Zombie(CLIENT)->GetDeadReckonInfo()->mFlags & 0x7u, 0x3u) << "the owner stays";
    }
    // With 4 players, mode 0 would need four events and mode 1 two. One event completing the count
    // in all three modes therefore comes from the player value 4 in the event and not from the
    // session's own rule.
    for (int32_t mode : {0, 1, 2}) {
        Zombie(CLIENT)->GetDeadReckonInfo()->mFlags = 0;
        mZombies[CLIENT].mSessionMode = mode;
        mZombies[CLIENT].mPlayers = 4;
        cDestroyZombieBroadcastEvent destroy = Destroy(CLIENT, 1, 4);
        Deliver(CLIENT, destroy);
        EXPECT_EQ(Zombie(CLIENT)->GetDestroyAcks(), 4);
    }
}

TEST_F(ZombieHandlers, ARemoteDestroyQueuesAFullUpdateUnlessTheZombieIsTakenOrTheEventIsLocal) {
    cZombieInfo* zombie = Zombie(CLIENT);
    // The client is player 1: an event of player 0 comes from the other side.
    cDestroyZombieBroadcastEvent remote = Destroy(CLIENT, 1, 0);
    // Action 1 queues the zombie in mode 1 even though it is updating here. Action 0, delivered
    // next, is the weaker request and leaves an updating zombie alone.
    Deliver(CLIENT, remote);
    EXPECT_EQ(mZombies[CLIENT].mAcquired, std::vector<int32_t>{1});
    cDestroyZombieBroadcastEvent updating = Destroy(CLIENT, 0, 0);
    Deliver(CLIENT, updating);
    EXPECT_EQ(mZombies[CLIENT].mAcquired.size(), 1u) << "action 0 on an updating zombie queues nothing";
    // With the zombie no longer updating on this machine, the very same action 0 event does queue
    // it and the size goes from 1 to 2.
    zombie->MarkUpdating(false);
    Deliver(CLIENT, updating);
    EXPECT_EQ(mZombies[CLIENT].mAcquired.size(), 2u);
    // A zombie already waiting for its release must not be queued a second time. This delivery has
    // no check of its own; the size of 2 expected after the local event covers both.
    zombie->GetDeadReckonInfo()->mFlags |= tZombieDeadReckonInfo::QUEUED_FOR_RELEASE;
    Deliver(CLIENT, updating);
    cDestroyZombieBroadcastEvent local = Destroy(CLIENT, 1, mSession.Scene(CLIENT).GetLocalUserPlayer());
    // Clears the release flag so that the one remaining reason to skip the update is that the
    // event's player is the local one. Without this the flag would hide what the local check does.
    zombie->GetDeadReckonInfo()->mFlags = 0;
    Deliver(CLIENT, local);
    EXPECT_EQ(mZombies[CLIENT].mAcquired.size(), 2u);

    // Action 2 bypasses the queue and destroys on the spot, so it shows up as a call by name
    // instead of as an entry in mAcquired.
    cDestroyZombieBroadcastEvent now = Destroy(CLIENT, 2, 0);
    Deliver(CLIENT, now);
    EXPECT_EQ(mZombies[CLIENT].Count("DestroyZombieNow"), 1);
    mZombies[CLIENT].mAcquired.clear();
    // Action 3 walks the records up to this count and needs no zombie in the event, which is why
    // mZombie is set to null below. The walk spans ZOMBIE_INDEX + 3 records but a single entry is
    // expected, so a record is not queued merely for lying within the count.
    mZombies[CLIENT].mZombieCount = ZOMBIE_INDEX + 3;
    cDestroyZombieBroadcastEvent all = Destroy(CLIENT, 3, 0);
    all.mZombie = nullptr;
    Deliver(CLIENT, all);
    EXPECT_EQ(mZombies[CLIENT].mAcquired, std::vector<int32_t>{3}) << "every zombie record, in mode 3";
    // Action 4 is one past the handled actions 0 to 3. It must fall through without queueing, so
    // the single entry of the previous step stays the whole list.
    cDestroyZombieBroadcastEvent other = Destroy(CLIENT, 4, 0);
    Deliver(CLIENT, other);
    EXPECT_EQ(mZombies[CLIENT].mAcquired.size(), 1u);
}

TEST_F(ZombieHandlers, ABulkDestroyRunsOnlyItsCountedEntriesOnEveryMachine) {
    cBulkDestroyZombieBroadcastEvent batch;
    // Player 4 completes the acknowledgements in one event, so if even one of these entries ran
    // with a count of 0, the zombie would show 4 instead of 0. That makes the empty batch a strict
    // check on both machines.
    for (cDestroyZombieBroadcastEvent& entry : batch.mEntries) entry.Set(1, Zombie(HOST), 4);
    batch.mNumData = 0;
    SendAndPump(HOST, batch, BROADCAST_NORMAL);
    EXPECT_EQ(Zombie(CLIENT)->GetDestroyAcks(), 0);
    EXPECT_EQ(Zombie(HOST)->GetDestroyAcks(), 0);
    batch.mNumData = 1;
    // Entry 0 becomes action 0, while the second entry keeps action 1, the kind that queues an
    // update. The acknowledgements alone could not tell one entry from two, since they stop at 4.
    // The empty queue on the client is what shows that the second entry was not run.
    batch.mEntries[0].Set(0, Zombie(HOST), 0);
    SendAndPump(HOST, batch, BROADCAST_NORMAL);
    EXPECT_EQ(Zombie(CLIENT)->GetDestroyAcks(), 4) << "no session: complete at once; the second entry is not run";
    EXPECT_EQ(mZombies[CLIENT].mAcquired, std::vector<int32_t>{}) << "action 0 on an updating zombie";
}

TEST_F(ZombieHandlers, ADeadPoseOutsideZeroToThreeAndAnInactiveZombieChangeNothing) {
    cSyncZombieDeadPoseBroadcastEvent sync;
    sync.mZombie = Zombie(HOST);
    // Pose 3 is the highest accepted value. It travels from host to client here, and it is also
    // the value the rejected poses below are compared with.
    sync.mPose = 3;
    SendAndPump(HOST, sync);
    EXPECT_EQ(Zombie(CLIENT)->GetDeathAnimChoice(), 3);
    // The sends above named the host's record. Deliver skips the journey between the machines, so
    // from here on the event has to name the client's own zombie.
    sync.mZombie = Zombie(CLIENT);
    // The values lie just above the range, just below it and far above it. The stored pose has to
    // stay 3 for each, which also shows that a bad pose is dropped and not clamped into the range:
    // -1 would otherwise give 0.
    for (int32_t pose : {4, -1, 15}) {
        sync.mPose = pose;
        Deliver(CLIENT, sync);
        EXPECT_EQ(Zombie(CLIENT)->GetDeathAnimChoice(), 3) << pose;
    }
    // Pose 1 is valid, so the freed record is the one reason left for the event to change nothing.
    Zombie(CLIENT)->MarkFree();
    sync.mPose = 1;
    Deliver(CLIENT, sync);
    EXPECT_EQ(Zombie(CLIENT)->GetDeathAnimChoice(), 3);
}

TEST_F(ZombieHandlers, APropLeavesAZombieOnEveryMachineAndACollidingProjectileIsAnnounced) {
    cDynamicProp* spear[2] = {};
    // Fills one pointer per machine. The two props are the same object of the session but
    // different objects in memory.
    CreateEverywhere("Spear", spear);
    // Built with the host's pointers. The client's notification is expected to carry spear[CLIENT]
    // and Zombie(CLIENT), so the references are turned into the receiver's own objects on the way.
    cDetachPropFromZombieBroadcastEvent detach(Zombie(HOST), spear[HOST]);
    SendAndPump(HOST, detach);
    for (int32_t machine : {HOST, CLIENT}) {
        EXPECT_EQ(mZombies[machine].Count("ReleaseAttachments"), 1);
        EXPECT_EQ(mZombies[machine].Count("UnregisterZombieProp"), 1) << "the registry link goes with the release";
        const auto* note = mAI[machine]->Find("OnPropLeftZombie");
        // The record is read through the pointer right below, so a missing notification has to
        // stop the test here and not crash it.
        ASSERT_NE(note, nullptr);
        EXPECT_EQ(note->mArguments[0], reinterpret_cast<uintptr_t>(spear[machine]));
        EXPECT_EQ(note->mArguments[1], reinterpret_cast<uintptr_t>(Zombie(machine)));
    }
    // Without a zombie there is nothing to release from, even though the prop is valid. The
    // client's count staying at 1 shows that the handler ends before it touches the prop's
    // attachments.
    cDetachPropFromZombieBroadcastEvent noZombie(nullptr, spear[HOST]);
    SendAndPump(HOST, noZombie);
    EXPECT_EQ(mZombies[CLIENT].Count("ReleaseAttachments"), 1);

    // Delivered straight to the client, so both references are the client's. The second delivery
    // reuses the event unchanged after MarkFree, leaving the zombie's state as the sole difference
    // between being announced and being ignored.
    cProjectileIsCollidingWithZombieBroadcastEvent hit;
    hit.mProp = spear[CLIENT];
    hit.mZombie = Zombie(CLIENT);
    Deliver(CLIENT, hit);
    EXPECT_EQ(mAI[CLIENT]->Count("OnNotify155"), 1);
    Zombie(CLIENT)->MarkFree();
    Deliver(CLIENT, hit);
    EXPECT_EQ(mAI[CLIENT]->Count("OnNotify155"), 1) << "an inactive zombie is out of play";
}

TEST_F(ZombieHandlers, AHealthChangeThatKillsTellsTheKillOnceWithTheNewHealthAndNeverRevives) {
    cZombieInfo* zombie = Zombie(CLIENT);
    zombie->mHealth = 40.0f;
    // The value in the event is the new health and not an amount: 40 becomes 10, not 30. As 10 is
    // above zero, the kill notification OnNotify61 stays silent.
    cZombieHealthChangeBroadcastEvent hurt(zombie, 10.0f, Player(CLIENT, 0), nullptr, 7, -1);
    Deliver(CLIENT, hurt);
    EXPECT_FLOAT_EQ(zombie->mHealth, 10.0f);
    EXPECT_EQ(mAI[CLIENT]->Count("OnNotify61"), 0);
    cZombieHealthChangeBroadcastEvent kill(zombie, -5.0f, Player(CLIENT, 0), nullptr, 7, -1);
    // The record only lives while the notification is delivered; what it said is read there.
    Deliver(CLIENT, kill);
    EXPECT_TRUE(zombie->IsDead());
    // Find is dereferenced on the next line, so the count has to be asserted and not just
    // expected.
    ASSERT_EQ(mAI[CLIENT]->Count("OnNotify61"), 1);
    EXPECT_EQ(mAI[CLIENT]->Find("OnNotify61")->mArguments[1], reinterpret_cast<uintptr_t>(zombie));
    Deliver(CLIENT, kill);
    EXPECT_EQ(mAI[CLIENT]->Count("OnNotify61"), 1) << "already dead";
    // A health of 50 would lift the dead zombie above zero again, so the event has to be dropped.
    // The -5 still there also shows that this handler stores a negative health as it was sent,
    // unlike the damage handler, which clamps to 0.
    cZombieHealthChangeBroadcastEvent noActor(zombie, 50.0f, nullptr, nullptr, 7, -1);
    Deliver(CLIENT, noActor);
    EXPECT_FLOAT_EQ(zombie->mHealth, -5.0f);
}

TEST_F(ZombieHandlers, AHealthChangeFromAPeerDropsAHealthThatIsNoNumberAndReadsAnUnknownTypeAsNone) {
    cZombieInfo* zombie = Zombie(CLIENT);
    zombie->mHealth = 40.0f;
    // Each of these would stick once stored: a health that is no number fails every comparison
    // with zero, and an infinite one cannot be worn down by subtracting. The old 40 has to survive
    // all three.
    for (float health : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                         -std::numeric_limits<float>::infinity()}) {
        cZombieHealthChangeBroadcastEvent change(zombie, health, Player(CLIENT, 0), nullptr, 7, -1);
        Deliver(CLIENT, change);
        EXPECT_FLOAT_EQ(zombie->mHealth, 40.0f);
    }
    struct tCase {
        int32_t mSent;
        int32_t mRead;
    };
    // Type 86 is the last one taken as sent; 87 and 255 are read as 36. The handler writes the
    // replacement back into the event, which is why the test reads change.mAttackType after the
    // delivery. The health of 30 is applied in all four cases, so an unknown type does not cost
    // the change itself.
    for (const tCase& c : {tCase{0, 0}, tCase{86, 86}, tCase{87, 36}, tCase{255, 36}}) {
        cZombieHealthChangeBroadcastEvent change(zombie, 30.0f, Player(CLIENT, 0), nullptr, c.mSent, -1);
        Deliver(CLIENT, change);
        EXPECT_EQ(change.mAttackType, c.mRead) << c.mSent;
        EXPECT_FLOAT_EQ(zombie->mHealth, 30.0f);
    }
}

TEST_F(ZombieHandlers, FadingPosingSyncChecksAndTargetChangesTakeOnlyWhatThePeerMayName) {
    cZombieInfo* zombie = Zombie(CLIENT);
    cZombieStartFadeOutBroadcastEvent fade(zombie);
    Deliver(CLIENT, fade);
    EXPECT_EQ(mZombies[CLIENT].mAcquired, std::vector<int32_t>{1}) << "without a body part it is queued";
    // Stands in for the zombie's body part as a local of the test. The pointer has to be taken
    // back before the function returns, because the fixture still works with the zombie
    // afterwards.
    tZombieBodyPart part;
    zombie->mBodyPart = &part;
    // With a body part the fade runs on its timer, which is expected at 0, and the zombie is not
    // queued. The size of 1 is left from the delivery without a part.
    Deliver(CLIENT, fade);
    EXPECT_EQ(part.mFadeTimer, 0.0f);
    EXPECT_EQ(mZombies[CLIENT].mAcquired.size(), 1u);
    zombie->mBodyPart = nullptr;

    cGrellPosedZombieBroadcastEvent posed;
    posed.mZombie = zombie;
    posed.mPosedIndex = 2;
    // Index 2 is rejected here and accepted further down. The difference is the pose count, 0 now
    // and 3 later, so the index is checked against the battle's current count and not against a
    // fixed limit.
    Deliver(CLIENT, posed);
    EXPECT_EQ(mZombies[CLIENT].mPosedAt, -1) << "no battle running";
    mZombies[CLIENT].mPoseCount = 3;
    // Index 3 equals the count and is the first one outside; -1 is the same value mPosedAt starts
    // with, so that case would look unchanged either way and index 3 carries the proof.
    for (int32_t index : {3, -1}) {
        posed.mPosedIndex = index;
        Deliver(CLIENT, posed);
        EXPECT_EQ(mZombies[CLIENT].mPosedAt, -1) << index;
    }
    posed.mPosedIndex = 2;
    Deliver(CLIENT, posed);
    EXPECT_EQ(mZombies[CLIENT].mPosedAt, 2);
    // Only the host poses: a pose another user sent is dropped.
    mZombies[CLIENT].mPosedAt = -1;
    posed.mPosedIndex = 1;
    // Index 1 is within the count of 3, so the sender stamped into the header is what gets the
    // event dropped. The stamp names the client's user in place of the host's.
    posed.StampHeader(cTwoSceneSession::UserOf(CLIENT), 0);
    Deliver(CLIENT, posed);
    EXPECT_EQ(mZombies[CLIENT].mPosedAt, -1);

    cZombieSyncCheckBroadcastEvent check;
    for (int32_t action : {3, 2, 0}) {
        check.mAction = action;
        Deliver(CLIENT, check);
    }
    EXPECT_EQ(mZombies[CLIENT].Count("CompareZombieSync"), 2);

    cBulkActorAIManager& bulk = mAI[CLIENT]->GetBulkActorAIManager();
    cEnemyTargetChangeBroadcastEvent::tTarget target;
    target.mActor = Player(CLIENT, 0);
    target.mLastKnownTime = 4.0f;
    cEnemyTargetChangeBroadcastEvent change;
    // The event carries a zombie and its new target. The first delivery finds no record for the
    // zombie and must not create one: records come from AddBulkActor, which applies the limit and
    // the body types.
    change.Set(zombie, target);
    Deliver(CLIENT, change);
    EXPECT_EQ(bulk.FindBulkActor(zombie), nullptr) << "a zombie with no record gets none";
    zombie->mBodyType = 24;
    // Asserted because the lines below dereference the record. Body type 24 is counted as a
    // mercenary.
    ASSERT_TRUE(bulk.AddBulkActor(zombie));
    EXPECT_EQ(bulk.GetMercenaryCount(), 1);
    Deliver(CLIENT, change);
    // The received target lands in the CURRENT candidate, together with the time it was last
    // known. The other candidates are what this machine senses for itself.
    EXPECT_EQ(bulk.FindBulkActor(zombie)->mCandidates[cBulkActorAIManager::CURRENT].mActor, Player(CLIENT, 0));
    EXPECT_EQ(bulk.FindBulkActor(zombie)->mCandidates[cBulkActorAIManager::CURRENT].mLastKnownTime, 4.0f);
}

TEST_F(ZombieHandlers, ExplodedLimbsKillOnlyWhenBothBitsAreSetAndEndALatchThatIsNotAFlameThrower) {
    cDynamicProp* props[2] = {};
    CreateEverywhere("FlameThrower", props);
    cZombieInfo* zombie = Zombie(CLIENT);
    tZombieBodyPart part;
    // A latch counts as running from this flag, and the prop beside it decides whether an
    // explosion ends it. With the flame thrower as the prop the latch survives; with a null prop
    // it does not.
    part.mLatched = true;
    part.mLatchProp = props[CLIENT];
    zombie->mBodyPart = &part;
    cZombieExplodeLimbsBroadcastEvent explode;
    explode.mZombie = zombie;
    explode.mActor = Player(CLIENT, 0);
    // Sets the first of the two bits. The explosion itself is still announced through OnNotify63,
    // but the zombie keeps its health.
    explode.mFlags[0] = true;
    Deliver(CLIENT, explode);
    EXPECT_EQ(mAI[CLIENT]->Count("OnNotify63"), 1);
    EXPECT_EQ(mAI[CLIENT]->Count("OnNotify61"), 0) << "one bit is not a kill";
    EXPECT_EQ(mZombies[CLIENT].Count("EndZombieLatch"), 0) << "a flame thrower's latch stays";
    EXPECT_GT(zombie->mHealth, 0.0f);
    part.mLatchProp = nullptr;
    // Now both bits are set, so this delivery kills: the health becomes exactly 0 and OnNotify61
    // is told once. The latch ends in the same delivery because its prop was just cleared.
    explode.mFlags[1] = true;
    Deliver(CLIENT, explode);
    EXPECT_EQ(mZombies[CLIENT].Count("EndZombieLatch"), 1);
    EXPECT_EQ(mAI[CLIENT]->Count("OnNotify61"), 1);
    EXPECT_EQ(zombie->mHealth, 0.0f);
    EXPECT_TRUE(zombie->IsDead());
    // The third delivery separates the two notifications: OnNotify63 reaches 3, one for each
    // explosion, while OnNotify61 stays at 1 because the zombie is already dead.
    Deliver(CLIENT, explode);
    EXPECT_EQ(mAI[CLIENT]->Count("OnNotify61"), 1) << "a dead zombie is not killed again";
    EXPECT_EQ(mAI[CLIENT]->Count("OnNotify63"), 3);
    zombie->mBodyPart = nullptr;
}

TEST_F(ZombieHandlers, ExplodedLimbsAreMarkedRemovedOnTheZombie) {
    // Bit r of the event's limbs is row r of the limb table: those rows are removed, so the zombie
    // bleeds for them and the limb queries see them gone.
    struct tCase {
        int32_t mLimbs;
        uint8_t mRemoved;
    };
    // The mask has eight rows. 0x06 is bits 1 and 2, 0x18 is bits 3 and 4, and 0x80 is the last
    // row. 0x100 is bit 8, which has no row, so nothing is removed; it must not wrap around to row
    // 0.
    const tCase cases[] = {{0x01, 0x01}, {0x06, 0x06}, {0x18, 0x18}, {0x80, 0x80}, {0x0, 0x0}, {0x100, 0x0}};
    for (const tCase& c : cases) {
        cZombieInfo* zombie = Zombie(CLIENT);
        zombie->mRemovedLimbs = 0;
        cZombieExplodeLimbsBroadcastEvent explode;
        explode.mZombie = zombie;
        explode.mActor = Player(CLIENT, 0);
        explode.mLimbsToExplode = c.mLimbs;
        Deliver(CLIENT, explode);
        EXPECT_EQ(zombie->mRemovedLimbs, c.mRemoved) << c.mLimbs;
        // Both masks are cleared because the same zombie record serves the next case, and limbs
        // removed earlier would add to its result.
        zombie->mRemovedLimbs = 0;
        zombie->mPartMask = 0;
    }
}

TEST_F(ZombieHandlers, AStuckWeaponIsReleasedByItsHolderAndAttachedOnlyWhileItHasHealth) {
    cDynamicProp* spear[2] = {};
    cDynamicProp* tip[2] = {};
    CreateEverywhere("Spear", spear);
    CreateEverywhere("SpearTip", tip);
    // The 14 is the bone the attachment is expected on. The prop is the whole spear; whether it or
    // its stuck part ends up on the zombie is decided by the handler from the locator instance.
    cAttachPropToZombieBroadcastEvent attach(Player(CLIENT, 0), Zombie(CLIENT), spear[CLIENT], 14, 2, QUAT(),
                                             COORD3(0.0f, 0.0f, 0.0f), false);
    mZombies[CLIENT].mHeld = spear[CLIENT];
    mZombies[CLIENT].mStuckPart = tip[CLIENT];
    // The prop has no health yet. The release by its holder and the note about the stuck weapon
    // still happen, so both come before the health check; the attachment alone is skipped.
    Deliver(CLIENT, attach);
    EXPECT_EQ(mAI[CLIENT]->Count("NotifyPropReleased"), 1);
    EXPECT_EQ(mZombies[CLIENT].Count("NoteWeaponStuckInZombie"), 1);
    EXPECT_EQ(mZombies[CLIENT].mAttached, nullptr) << "a prop without health stays off";
    mZombies[CLIENT].mPropHealth = 10.0f;
    // With a health of 10 the same event attaches, and what it attaches is the tip, not the spear
    // named in the event.
    Deliver(CLIENT, attach);
    EXPECT_EQ(mZombies[CLIENT].mAttached, tip[CLIENT]) << "the stuck part the prop names";
    EXPECT_EQ(mZombies[CLIENT].mAttachBone, 14);
    // The managers are told of the part that was really attached. Code listening to OnNotify20
    // therefore receives the tip here, and cannot assume it gets the prop of the event.
    const auto* note = mAI[CLIENT]->Find("OnNotify20");
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(note->mArguments[1], reinterpret_cast<uintptr_t>(tip[CLIENT]));
    // A locator instance of -1 switches the stuck part off, so the spear itself is attached
    // although GetStuckPart would still answer with the tip. The missing actor does not prevent
    // the attachment; the count of 2 is accounted for by the two earlier deliveries that had an
    // actor.
    attach.mWeaponStuckInZombieLocatorInstance = -1;
    attach.mActor = nullptr;
    Deliver(CLIENT, attach);
    EXPECT_EQ(mZombies[CLIENT].mAttached, spear[CLIENT]);
    EXPECT_EQ(mZombies[CLIENT].Count("NoteWeaponStuckInZombie"), 2);
}

TEST_F(ZombieHandlers, APropMadeOnAZombieIsAttachedAndRegisteredWithoutTellingTheOtherManagers) {
    cCreatePropAndAttachToZombieBroadcastEvent create;
    create.mAttach.mZombie = Zombie(CLIENT);
    create.mAttach.mBoneAttachedTo = 29;
    // With no environment set, the item is asked for but none comes back. The handler has to check
    // that result before attaching, which is why CreateItem counts 1 and the attachment 0.
    Deliver(CLIENT, create);
    EXPECT_EQ(mZombies[CLIENT].Count("CreateItem"), 1);
    EXPECT_EQ(mZombies[CLIENT].Count("AttachPropToZombieBone"), 0) << "no environment to make it in";
    mZombies[CLIENT].mEnvironment = &Environment(CLIENT);
    Deliver(CLIENT, create);
    // Guards the comparison below: if nothing had been created, mAttached and mLastCreated would
    // both be null and would match without proving anything.
    ASSERT_NE(mZombies[CLIENT].mLastCreated, nullptr);
    EXPECT_EQ(mZombies[CLIENT].mAttached, mZombies[CLIENT].mLastCreated);
    EXPECT_EQ(mZombies[CLIENT].mAttachBone, 29);
    EXPECT_EQ(mZombies[CLIENT].Count("RegisterZombieProp"), 1);
    EXPECT_EQ(mAI[CLIENT]->Count("OnNotify20"), 0) << "the minigame manager alone hears of it";
    // A creation without a zombie has nothing to attach to or register on, so the registry count
    // stays at 1 from the delivery before.
    create.mAttach.mZombie = nullptr;
    Deliver(CLIENT, create);
    EXPECT_EQ(mZombies[CLIENT].Count("RegisterZombieProp"), 1);
}

TEST(ZombieHandlerRules, TheSlicedHalfMirrorsItsAnimationByTheHitTypesTable) {
    using broadcasthandlers::MirrorSlicedAnimation;
    // For hit type 0 the first pair is listed in both directions, so mirroring twice gives back
    // the first animation.
    EXPECT_EQ(MirrorSlicedAnimation(0x11ad3f72, 0), 0x6e51d8beu);
    EXPECT_EQ(MirrorSlicedAnimation(0x6e51d8be, 0), 0x11ad3f72u);
    EXPECT_EQ(MirrorSlicedAnimation(0x0fc5d121, 0), 0x1b44e908u);
    EXPECT_EQ(MirrorSlicedAnimation(0xc7c10fa1, 0), 0x57f2dd4du);
    // Hit type 44 is looked up in the same manner as type 0 but with an animation not tried there.
    // An animation without an entry, like the next one, is returned unchanged, so the caller can
    // use the result without a check.
    EXPECT_EQ(MirrorSlicedAnimation(0xb1015c10, 44), 0xc7c10fa1u);
    EXPECT_EQ(MirrorSlicedAnimation(0x12345678, 0), 0x12345678u);
    // Hit type 2 reads another table, and this one is not symmetric: 0x1b44e908 gives 0xbf9d1312,
    // which gives 0x11ad3f72, which stays as it is. The same 0x11ad3f72 becomes 0x6e51d8be for
    // type 0, so the hit type must be passed on correctly.
    EXPECT_EQ(MirrorSlicedAnimation(0xbf9d1312, 2), 0x11ad3f72u);
    EXPECT_EQ(MirrorSlicedAnimation(0x1b44e908, 2), 0xbf9d1312u);
    EXPECT_EQ(MirrorSlicedAnimation(0x11ad3f72, 2), 0x11ad3f72u) << "not in the bone table";
    EXPECT_EQ(MirrorSlicedAnimation(0x9e3f4a79, 2), 0x9e3f4a79u);
}

// The damage handler's pair: removal answers where the zombie was (0 for an empty pair, 2 when absent),
// a zombie is held once, and what is left when the handler ends gets its full update.
TEST(ZombieHandlerRules, TheUsePairRemovesInPlaceHoldsEachZombieOnceAndUpdatesWhatIsLeft) {
    // Records the zombies as well as the modes, because this test has to know which of the three
    // was left in the pair and not just how many.
    struct cAcquires : public cHandlerServices {
        void AcquireZombieForUse(cZombieInfo* zombie, int32_t mode) override {
            mZombies.push_back(zombie);
            mModes.push_back(mode);
        }
        std::vector<cZombieInfo*> mZombies;
        std::vector<int32_t> mModes;
    } services;
    cZombieInfo a, b, c;
    {
        // Lives in an inner scope on purpose. The pair hands over what it still holds in its
        // destructor, so the services can be checked only after the closing brace, and they have
        // to outlive the pair.
        tZombieUsePair pair(services);
        // An empty pair answers 0, the same value as a removal from the first place. A 0 is
        // therefore no proof that the zombie was held; ABSENT is returned only when the pair holds
        // something else.
        EXPECT_EQ(pair.Remove(&a), 0);
        EXPECT_FALSE(pair.Add(nullptr));
        EXPECT_TRUE(pair.Add(&a));
        // Adding a held zombie again succeeds without taking the second place: the count stays 1.
        // Success means that the zombie is in the pair, not that it was put there by this call.
        EXPECT_TRUE(pair.Add(&a));
        EXPECT_EQ(pair.GetCount(), 1);
        EXPECT_TRUE(pair.Add(&b));
        // Both places are taken, so the third zombie is refused and nothing is pushed out for it.
        EXPECT_FALSE(pair.Add(&c));
        EXPECT_EQ(pair.Remove(&c), tZombieUsePair::ABSENT);
        EXPECT_EQ(pair.Remove(nullptr), tZombieUsePair::ABSENT);
        EXPECT_EQ(pair.Remove(&a), 0);
        EXPECT_EQ(pair.GetEntry(1), &b) << "the second entry stays where it was";
        // The new zombie fills the gap at index 0 that the removal left, while b keeps index 1.
        // Entries are not shifted, so an index remembered from earlier stays valid for as long as
        // its zombie is held.
        EXPECT_TRUE(pair.Add(&c));
        EXPECT_EQ(pair.GetEntry(0), &c);
        EXPECT_EQ(pair.GetEntry(1), &b);
        EXPECT_EQ(pair.Remove(&b), 1);
    }
    // Of the three, a and b were removed by hand and c was left. It is the one that gets acquired
    // as the pair ends, once and with a full update.
    EXPECT_EQ(services.mZombies, (std::vector<cZombieInfo*>{&c}));
    EXPECT_EQ(services.mModes, (std::vector<int32_t>{ACQUIRE_FULL_UPDATE}));
}

TEST(ZombieHandlerRules, ExplosionProximityIsZeroOneOrHundredByTheTwoScaledRadii) {
    using broadcasthandlers::ExplosionProximity;
    // Radius 4: the big circle is 4 (d squared 16), the small one 6 (d squared 36).
    EXPECT_EQ(ExplosionProximity(4.0f, 15.9f, 1.0f, 1.5f), 0);
    // A distance exactly on a circle counts as outside it: 16.0 is no longer 0, and 36.0 below is
    // no longer 1. The caller passes the squared distance, which saves a square root but means the
    // radii have to be scaled before they are squared.
    EXPECT_EQ(ExplosionProximity(4.0f, 16.0f, 1.0f, 1.5f), 1);
    EXPECT_EQ(ExplosionProximity(4.0f, 35.9f, 1.0f, 1.5f), 1);
    EXPECT_EQ(ExplosionProximity(4.0f, 36.0f, 1.0f, 1.5f), 100);
}

}  // namespace

namespace {

TEST(BulkActorAIManager, KeepsAtMost32MercenariesAndLootersAndCountsEachKind) {
    // No world is set on this manager. Adding, removing and counting records work without one; the
    // frame update and the sensing are tested with the fake world further down.
    cBulkActorAIManager bulk(nullptr);
    // Index 0 is the zombie of a refused body type, 1 to 32 fill the records, and 33 is the one
    // too many.
    testsupport::cLoneZombie zombies[34];
    zombies[0].mBodyType = 28;
    EXPECT_FALSE(bulk.AddBulkActor(&zombies[0])) << "a gas zombie is no bulk actor";
    // Odd indices become type 22, a looter, and even ones type 25, a mercenary. Of 1 to 32 that
    // makes 16 of each, which the counts below rely on.
    for (int32_t i = 1; i < 34; ++i) zombies[i].mBodyType = i % 2 ? 22 : 25;
    for (int32_t i = 1; i <= 32; ++i) EXPECT_TRUE(bulk.AddBulkActor(&zombies[i])) << i;
    EXPECT_FALSE(bulk.AddBulkActor(&zombies[33]));
    EXPECT_FALSE(bulk.AddBulkActor(&zombies[1])) << "once only";
    EXPECT_EQ(bulk.GetLooterCount(), 16);
    EXPECT_EQ(bulk.GetMercenaryCount(), 16);
    // Index 1 is odd and therefore a looter, so that count drops from 16 to 15. The freed record
    // is what lets zombie 33, refused before, be added now.
    bulk.RemoveBulkActor(&zombies[1]);
    EXPECT_EQ(bulk.GetLooterCount(), 15);
    EXPECT_TRUE(bulk.AddBulkActor(&zombies[33]));
}

}  // namespace

namespace {

using namespace handlertest;

// What the damage, grapple and creation handlers ask, recorded; the zombie records they name.
class cDamageServices : public cRecordingHandlerServices {
public:
    // The smallest count for which ZOMBIE_INDEX is still a valid record. Lowering it by one puts
    // the test zombie just past the end, which is how a bad index from a peer is imitated.
    int32_t mZombieCount = ZOMBIE_INDEX + 1;
    // Decides who works out the damage: with 0 it is handled here, with 1 this machine leaves the
    // health alone, and with 2 the short circuit is taken, which sends the limb explosion of a
    // kill and changes nothing else here.
    int32_t mArbitration = 0;
    int32_t mPool = 0;
    // Without free slots the sliced kill is not carried out, and victim and partner stay queued
    // until the handler ends. Tests switch it off to make the pair visible in mAcquired.
    bool mFreeSlots = true;
    std::vector<int32_t> mAcquired;
    std::vector<int32_t> mWeaponActions;
    int32_t mEffectNode = -1;
    COORD3 mNodes[5];
    cDynamicProp* mBladeVehicle = nullptr;
    int32_t mMoveAnimation = -1;
    cZombieInfo* mMovedZombie = nullptr;
    int32_t mPartnerAnimation = -1;
    cZombieInfo* mPartner = nullptr;
    cZombieInfo* mHolding = nullptr;
    int32_t mReactionKind = -1;
    COORD3 mZombiePlacedAt{0.0f, 0.0f, 0.0f};
    std::vector<std::pair<int32_t, int32_t>> mAnimationStates;
    bool mDowned = false;
    bool mSpawnFound = false;
    std::vector<std::string> mSpawned;
    std::vector<float> mSpawnHeights;
    std::vector<cDynamicProp*> mSpawnedProps;
    int32_t mBattleState = 0;
    // Makes 0 to 39 the valid bones, so 39 is the last one that can be pinned and 40 the first
    // that cannot.
    int32_t mBones = 40;
    // The changes that reached the bee: kind, actor and position.
    struct tBeeChange {
        int32_t mKind;
        cGameActor* mActor;
        COORD3 mPosition;
    };
    std::vector<tBeeChange> mBeeChanges;
    bool mSlotMachine = false;
    bool mHolder = false;
    // A holder's place is taken either by a zombie standing in it or by its used mark. A search
    // for a free place has to look at both arrays.
    cZombieInfo* mPlaces[10] = {};
    bool mPlaceUsed[10] = {};

    int32_t GetZombieCount() override { return mZombieCount; }
    void AcquireZombieForUse(cZombieInfo*, int32_t mode) override { mAcquired.push_back(mode); }
    int32_t ArbitrateZombieDamage(cZombieInfo*, cGameActor*) override { return mArbitration; }
    void SetCurrentWeaponAction(cGameActor*, int32_t action) override { mWeaponActions.push_back(action); }
    int32_t GetPoolOfZombie(int32_t) override { return mPool; }
    bool HasFreeEventSlots(int32_t) override { return mFreeSlots; }
    void KillZombieByExplosion(cGameActor*, cZombieInfo*, cZombieInfo* partner, const COORD3&, const COORD3&,
                               int32_t) override {
        // Remembers the partner, which SetZombieHitMoveRequest below uses to tell the two halves
        // apart. This works because the kill is requested before the partner's animation is; in
        // the other order the partner's animation would be booked as the victim's.
        Call("KillZombieByExplosion");
        mPartner = partner;
    }
    cDynamicProp* GetRiddenBladeVehicle(cGameActor*) override { return mBladeVehicle; }
    COORD3 GetVehicleNodePosition(cDynamicProp*, int32_t node) override { return mNodes[node]; }
    void SpawnTimedOnProp(int32_t, int32_t, cDynamicProp*, int32_t node) override { mEffectNode = node; }
    void PlayZombieHitEffects(const tZombieHitEffects&) override { Call("PlayZombieHitEffects"); }
    void SetZombieHitMoveRequest(cZombieInfo* zombie, int32_t animation, float, bool) override {
        // Requests for the partner go to their own field, so that they do not overwrite the
        // victim's animation. With no partner known, mPartner is null and any real zombie counts
        // as the victim.
        if (zombie == mPartner) {
            mPartnerAnimation = animation;
            return;
        }
        mMovedZombie = zombie;
        mMoveAnimation = animation;
    }
    cZombieInfo* GetHoldingZombie(cGameActor*) override { return mHolding; }
    void RequestReaction(cGameActor*, int32_t kind, float, float) override { mReactionKind = kind; }
    void SetZombiePosition(cZombieInfo* zombie, const COORD3& position) override {
        // Kept here for the tests, then passed on to the recording base, so that overriding the
        // call does not cut off what the base does when a zombie is placed.
        mZombiePlacedAt = position;
        cRecordingHandlerServices::SetZombiePosition(zombie, position);
    }
    bool IsDowned(const cGameActor*) override { return mDowned; }
    void RequestAnimationState(cGameActor*, int32_t state, int32_t flags) override {
        mAnimationStates.emplace_back(state, flags);
    }
    bool FindSpawnPoint(const COORD3&, COORD3* found) override {
        // The output is written only on success. On failure it keeps what the caller had in it, so
        // the caller must look at the result and choose a fallback position itself.
        if (mSpawnFound) *found = COORD3(7.0f, 0.0f, 7.0f);
        return mSpawnFound;
    }
    const cBaseItem* mItem = nullptr;
    bool mPushableItem = false;
    const cBaseItem* FindItemByHash(uint32_t) override { return mItem; }
    bool IsPushableItem(const cBaseItem*) override { return mPushableItem; }
    cDynamicProp* SpawnZombieItem(const tPropSpawnRequest& request) override {
        // Name and height are recorded before the environment is checked, so they show what was
        // asked for even when no prop can be made. With an environment a real prop with a fresh
        // instance id is created, since the handler goes on to mark it.
        mSpawned.push_back(request.mItemName);
        mSpawnHeights.push_back(request.mPosition.y);
        if (!mEnvironment) return nullptr;
        tDynamicPropParams params;
        params.mName = request.mItemName;
        params.mInstanceId = mEnvironment->AllocateInstanceId(0, mNextCreatedId++);
        mSpawnedProps.push_back(mEnvironment->CreateDynamicProp(params));
        return mSpawnedProps.back();
    }
    // The spawned props of that name marked as an enemy's own (kept in step on every machine).
    int32_t CountEnemyItems(const char* name) const {
        // Counts over mSpawnedProps, which tests do not clear when they clear mSpawned. The result
        // therefore covers the items of all creations of the test so far, and not just those of
        // the last event.
        int32_t count = 0;
        for (const cDynamicProp* prop : mSpawnedProps)
            if (prop != nullptr && std::strcmp(prop->GetName(), name) == 0 && prop->mTransform != nullptr &&
                (prop->mTransform->mFlag & tPropFlags::FLAG_KEPT_IN_SYNC) != 0)
                ++count;
        return count;
    }
    // Answers for battle 18 alone. A handler that asked about another battle would get 0 and go on
    // arming mercenaries, which the test would notice.
    int32_t GetBattleState(int32_t battle) override { return battle == 18 ? mBattleState : 0; }
    int32_t GetZombieBoneCount(const cZombieInfo*) override { return mBones; }
    bool StartRagdoll(cZombieInfo*) override { return true; }
    void PinRagdollBone(cZombieInfo*, int32_t bone, cDynamicProp*, const COORD3&, float) override {
        Call("PinRagdollBone:" + std::to_string(bone));
    }
    bool ApplyQueenBeeChange(cDynamicProp*, int32_t kind, cGameActor* actor, const COORD3& position) override {
        mBeeChanges.push_back({kind, actor, position});
        return true;
    }
    void SetPropPosition(cDynamicProp*, const COORD3&) override { Call("SetPropPosition"); }
    bool IsSlotMachine(const cDynamicProp*) override { return mSlotMachine; }
    bool IsZombieHolder(const cDynamicProp*) override { return mHolder; }
    void SeatZombieAtSlotMachine(cDynamicProp*, cZombieInfo*) override { Call("SeatZombieAtSlotMachine"); }
    bool GetHolderPlace(const cDynamicProp*, int32_t place, cZombieInfo** zombie, bool* used) override {
        *zombie = mPlaces[place];
        *used = mPlaceUsed[place];
        return true;
    }
    void SetHolderPlace(cDynamicProp*, int32_t place, cZombieInfo* zombie) override { mPlaces[place] = zombie; }
    void SetGrappler(cGameActor*, cZombieInfo*, float fromBehind) override { mGrappledFromBehind = fromBehind; }
    // Starts at -1 because 0 is a real answer, the one for a grab that does not turn the victim.
    float mGrappledFromBehind = -1.0f;
    float mActorHeading = 0.0f;
    COORD3 mActorPosition{0.0f, 0.0f, 0.0f};
    float GetActorHeading(const cGameActor*) override { return mActorHeading; }
    COORD3 GetActorPosition(const cGameActor*) override { return mActorPosition; }
};

// A global, because the send observer is a plain function and has no fixture to write to. Both
// machines write into this one list, so SentCount does not tell which of them sent. SetUp has to
// clear it, or the sends of the previous test would be counted again.
std::vector<int32_t> gSentTypes;
void NoteSent(cScene*, const cBroadcastEvent& event) { gSentTypes.push_back(event.mBroadcastType); }
int32_t SentCount(int32_t type) {
    int32_t count = 0;
    for (int32_t each : gSentTypes) count += each == type ? 1 : 0;
    return count;
}

// Adds to the world what a hit needs: zombie pools from which a partner can be made, the observer
// of sent events, and a body part for the client's zombie. The part is a member of the fixture, so
// it outlives the test body.
class ZombieDamage : public cHandlerWorld {
protected:
    void SetUp() override {
        cHandlerWorld::SetUp();
        gSentTypes.clear();
        for (int32_t machine : {HOST, CLIENT}) {
            // Every services object installed in place of this one needs the same two settings,
            // environment and local user. The tests that bring their own services repeat them by
            // hand.
            mDamage[machine].mEnvironment = &Environment(machine);
            mDamage[machine].mLocalUser = cTwoSceneSession::UserOf(machine);
            mAI[machine]->SetHandlerServices(&mDamage[machine]);
            testsupport::PrepareZombiePools(*mSession.Scene(machine).GetZombieManager());
            mSession.Broadcasts(machine).SetSendObserver(NoteSent);
        }
        Zombie(CLIENT)->mBodyPart = &mPart;
    }
    void TearDown() override {
        // Taken back before the world is torn down, as the part belongs to the fixture and not to
        // the zombie. Likewise the observer is removed and the levels unloaded while both scenes
        // still exist.
        Zombie(CLIENT)->mBodyPart = nullptr;
        for (int32_t machine : {HOST, CLIENT}) {
            mSession.Broadcasts(machine).SetSendObserver(nullptr);
            mSession.Scene(machine).GetZombieManager()->UnloadLevel();
        }
        cHandlerWorld::TearDown();
    }
    // A hit on the zombie by player 0 with a prop of none.
    cZombieTakingDamageBroadcastEvent Hit(float health, int32_t attackType, int32_t hitType = 0) {
        cZombieTakingDamageBroadcastEvent::tPacked packed;
        packed.mZombieIndex = ZOMBIE_INDEX;
        packed.mAttackerIndex = 0;
        packed.mAttackerKind = 0;
        // The names cross over here: the attackType parameter goes into mHitType, and the hitType
        // parameter goes into mReactionKind. Read the calls by position: Hit(60, 1, 38) is attack
        // type 1 with reaction 38.
        packed.mHitType = attackType;
        packed.mReactionKind = hitType;
        packed.mHitValue = 1;
        cZombieTakingDamageBroadcastEvent hit;
        // The health is the victim's health after the hit, not the damage: Hit(50, 1) on a zombie
        // with 100 leaves it at 50. The closing 3 is the weapon action that the tests expect back
        // in mWeaponActions. Both positions are zero, so distances in the tests are measured from
        // the origin.
        hit.Set(packed, -1, 0x11ad3f72, COORD3(0.0f, 0.0f, 0.0f), COORD3(0.0f, 0.0f, 0.0f), health, 0.5f, 2.0f, -1,
                0.0f, 0.0f, nullptr, 3);
        return hit;
    }
    // The zombies the managers of both machines made.
    int32_t Made() {
        // Adds up both machines, so that a zombie made on the wrong side is not overlooked. A
        // result of 1 means that one machine made a zombie and the other made none.
        return mSession.Scene(HOST).GetZombieManager()->GetCreatedCount() +
               mSession.Scene(CLIENT).GetZombieManager()->GetCreatedCount();
    }
    void ResetMade() {
        for (int32_t machine : {HOST, CLIENT}) mSession.Scene(machine).GetZombieManager()->ClearCreatedZombies();
    }
    // The index counts from the last ResetMade, so 0 is the first zombie made since then and not
    // the first of the test.
    cZombieInfo* Created(int32_t machine, int32_t n) {
        return mSession.Scene(machine).GetZombieManager()->GetCreatedZombie(n);
    }
    cDamageServices mDamage[2];
    tZombieBodyPart mPart;
};

TEST_F(ZombieDamage, HealthIsClampedToZeroAndTheOldHealthAndTheKillIsToldOnce) {
    cZombieInfo* zombie = Zombie(CLIENT);
    zombie->mHealth = 30.0f;
    // The event claims 80 for a zombie that has 30. The lower value wins, but the hit is not
    // thrown away: the melee notification, the damage state and the animation all follow as usual.
    cZombieTakingDamageBroadcastEvent raise = Hit(80.0f, 1);
    Deliver(CLIENT, raise);
    EXPECT_FLOAT_EQ(zombie->mHealth, 30.0f) << "a hit never heals";
    EXPECT_EQ(mAI[CLIENT]->Count("OnMeleeHit"), 1);
    EXPECT_EQ(zombie->mDesiredState, ZOMBIESTATE_TAKINGDAMAGE);
    EXPECT_TRUE(zombie->GetKeepUpdating());
    EXPECT_EQ(mDamage[CLIENT].mMoveAnimation, 0x11ad3f72);
    EXPECT_EQ(mDamage[CLIENT].mWeaponActions, std::vector<int32_t>{3}) << "player 0 is remote on the client";
    // A health of -4 is stored as 0, so later comparisons with exactly zero hold. The second
    // delivery finds the zombie already dead, which is what keeps the kill from being told twice.
    cZombieTakingDamageBroadcastEvent kill = Hit(-4.0f, 1);
    Deliver(CLIENT, kill);
    EXPECT_FLOAT_EQ(zombie->mHealth, 0.0f);
    EXPECT_TRUE(zombie->IsDead());
    EXPECT_EQ(mAI[CLIENT]->Count("OnNotify61"), 1);
    Deliver(CLIENT, kill);
    EXPECT_EQ(mAI[CLIENT]->Count("OnNotify61"), 1) << "killed once";
    EXPECT_TRUE(mDamage[CLIENT].mAcquired.empty()) << "no partner, nothing queued";
}

TEST_F(ZombieDamage, APeersIndicesAndWeaponActionAreBoundedBeforeUse) {
    cZombieInfo* zombie = Zombie(CLIENT);
    // A victim past the zombie manager's records is no victim.
    mDamage[CLIENT].mZombieCount = ZOMBIE_INDEX;
    // The count was set equal to the zombie's index, and an index is valid only below the count.
    // The handler ends without touching the health, which stays at its starting 100.
    cZombieTakingDamageBroadcastEvent hit = Hit(10.0f, 1);
    Deliver(CLIENT, hit);
    EXPECT_FLOAT_EQ(zombie->mHealth, 100.0f);
    mDamage[CLIENT].mZombieCount = ZOMBIE_INDEX + 1;
    // Emptied so that nothing recorded by the first delivery is mistaken for a weapon action of
    // the next one.
    mDamage[CLIENT].mWeaponActions.clear();
    // A player index above 3 names no attacker.
    cZombieTakingDamageBroadcastEvent::tPacked packed = hit.Unpack();
    // Index 7 does not name a player, and the hit goes on without an attacker: the health still
    // falls to 90, but no melee hit is told and no weapon action is set, because both need an
    // actor.
    packed.mAttackerIndex = 7;
    cZombieTakingDamageBroadcastEvent far = hit;
    far.Set(packed, -1, 0, COORD3(0.0f, 0.0f, 0.0f), COORD3(0.0f, 0.0f, 0.0f), 90.0f, 0.0f, 1.0f, -1, 0.0f, 0.0f,
            nullptr, 3);
    Deliver(CLIENT, far);
    EXPECT_FLOAT_EQ(zombie->mHealth, 90.0f);
    EXPECT_EQ(mAI[CLIENT]->Count("OnMeleeHit"), 0);
    EXPECT_TRUE(mDamage[CLIENT].mWeaponActions.empty());
    // The value 8 is the highest weapon action taken as sent. From 9 upward the actor gets -1 and
    // not a clamped 8. 0x1FF does not fit in a byte, so it also checks that the value is not
    // shortened before the comparison.
    for (int32_t sent : {8, 9, 255, 0x1FF}) {
        hit.mWeaponActionDefIndex = sent;
        Deliver(CLIENT, hit);
    }
    EXPECT_EQ(mDamage[CLIENT].mWeaponActions, (std::vector<int32_t>{8, -1, -1, -1}));
}

TEST_F(ZombieDamage, ASlicedPartnerIsMadeOnlyForOrdinaryZombiesOutsideTheSharedPool) {
    cZombieInfo* zombie = Zombie(CLIENT);
    // Keeps the cut from happening, so that victim and partner remain in the pair and appear in
    // mAcquired as the handler ends. A partner that was made shows as two entries, none made as no
    // entry.
    mDamage[CLIENT].mFreeSlots = false;
    // The slice is a bit in the packed word and the partner's choice is a separate field, so Hit
    // alone does not produce one. The lambda sets both on a fresh event for each case.
    auto slice = [&] {
        cZombieTakingDamageBroadcastEvent hit = Hit(50.0f, 1);
        hit.mPackedDataU64 |= cZombieTakingDamageBroadcastEvent::BIT_SLICED;
        hit.mArbitrarySlicedZombieIndex = 2;
        Deliver(CLIENT, hit);
    };
    struct tCase {
        int32_t mBodyType;
        int32_t mPool;
        bool mMade;
    };
    // Types 22, 26 and 32 get no partner, yet 27 between them does, so the excluded types are not
    // one continuous range. The last case is an ordinary zombie again, and pool 4 alone is what
    // prevents the partner.
    for (const tCase& each : {tCase{0, 0, true}, tCase{22, 0, false}, tCase{26, 0, false}, tCase{32, 0, false},
                              tCase{27, 0, true}, tCase{0, 4, false}}) {
        ResetMade();
        mDamage[CLIENT].mAcquired.clear();
        zombie->mBodyType = each.mBodyType;
        mDamage[CLIENT].mPool = each.mPool;
        slice();
        EXPECT_EQ(Made(), each.mMade ? 1 : 0) << each.mBodyType << " pool " << each.mPool;
        // Without free event slots the pair stays queued and both go out as the handler ends.
        EXPECT_EQ(mDamage[CLIENT].mAcquired.size(), each.mMade ? 2u : 0u) << each.mBodyType;
    }
    // With the cut, the pair is taken off the queue and the partner plays the mirrored animation.
    zombie->mBodyType = 0;
    mDamage[CLIENT].mPool = 0;
    mDamage[CLIENT].mFreeSlots = true;
    mDamage[CLIENT].mAcquired.clear();
    // Now the slots are free, so the cut takes place and both zombies are removed from the pair;
    // nothing is left to queue. The victim's 0x11ad3f72 becomes 0x6e51d8be for the partner, the
    // same result as in the mirror rule's own test for 0.
    slice();
    EXPECT_EQ(mDamage[CLIENT].Count("KillZombieByExplosion"), 1);
    EXPECT_TRUE(mDamage[CLIENT].mAcquired.empty());
    EXPECT_EQ(mDamage[CLIENT].mPartnerAnimation, static_cast<int32_t>(0x6e51d8be));
}

TEST_F(ZombieDamage, ArbitrationElsewhereAndASettledRagdollStopButStillHandOverTheQueue) {
    cZombieInfo* zombie = Zombie(CLIENT);
    mDamage[CLIENT].mFreeSlots = false;
    mDamage[CLIENT].mArbitration = 1;
    cZombieTakingDamageBroadcastEvent hit = Hit(50.0f, 1);
    hit.mPackedDataU64 |= cZombieTakingDamageBroadcastEvent::BIT_SLICED;
    hit.mArbitrarySlicedZombieIndex = 2;
    // The partner is made before the arbitration is asked, so a handler that stops there already
    // holds two zombies. They have to reach the queue on this early way out too: two entries in
    // mode 1, with the health still at 100.
    Deliver(CLIENT, hit);
    EXPECT_FLOAT_EQ(zombie->mHealth, 100.0f);
    EXPECT_EQ(mDamage[CLIENT].mAcquired, (std::vector<int32_t>{1, 1}));
    // The short circuit sends the limb explosion of a kill and changes nothing else.
    mDamage[CLIENT].mArbitration = 2;
    cZombieTakingDamageBroadcastEvent kill = Hit(0.0f, 1);
    mSession.As(CLIENT, [&] {});
    Deliver(CLIENT, kill);
    EXPECT_EQ(SentCount(cZombieExplodeLimbsBroadcastEvent::TYPE), 1);
    EXPECT_FLOAT_EQ(zombie->mHealth, 100.0f);
}

TEST_F(ZombieDamage, ALaunchRagdollsAnUpdatingZombieAndKillsItWhileARemoteOneIsLeftToItsMachine) {
    // Derives from the damage services, so everything but the launch is answered and recorded as
    // before. The event's effect is read from the launch data instead of from a moving ragdoll.
    struct cLaunch : cDamageServices {
        cHandlerServices::tZombieLaunch mLaunch;
        int32_t mLaunches = 0;
        void LaunchRagdoll(cZombieInfo*, const tZombieLaunch& launch) override {
            mLaunch = launch;
            ++mLaunches;
        }
    } launch;
    launch.mEnvironment = &Environment(CLIENT);
    launch.mLocalUser = 1;
    mAI[CLIENT]->SetHandlerServices(&launch);
    // Reaction 38 is what turns the hit into a launch. The event leaves a health of 60, yet the
    // zombie is dead afterwards: a launch kills whatever health the hit would have left.
    cZombieTakingDamageBroadcastEvent hit = Hit(60.0f, 1, 38);
    hit.mSliceTravelDir = COORD3(1.0f, 0.0f, 0.0f);
    hit.mHitMagnitude = 3.0f;
    Deliver(CLIENT, hit);
    ASSERT_EQ(launch.mLaunches, 1);
    // The direction (1, 0, 0) times the magnitude 3 gives x = 3. The y of 10 does not come from
    // the event, whose direction is level.
    EXPECT_FLOAT_EQ(launch.mLaunch.mVector.x, 3.0f) << "the direction by the magnitude";
    EXPECT_FLOAT_EQ(launch.mLaunch.mVector.y, 10.0f) << "raised without launch info";
    EXPECT_TRUE(launch.mLaunch.mWithoutItemInfo);
    EXPECT_EQ(launch.mLaunch.mHitPart, -1) << "hit part 1 is kept";
    EXPECT_TRUE(Zombie(CLIENT)->IsDead());
    EXPECT_EQ(mAI[CLIENT]->Count("OnNotify61"), 1);
    // The zombie is dead by now, but the launch count is what is looked at: it stays at 1 because
    // the ragdoll belongs to the machine that updates the zombie.
    Zombie(CLIENT)->MarkUpdating(false);
    Deliver(CLIENT, hit);
    EXPECT_EQ(launch.mLaunches, 1) << "a zombie another machine updates is not ragdolled here";
    // The services object is a local of this test and ends with it, while the AI still refers to
    // its services during TearDown. The fixture's own object has to be put back first.
    mAI[CLIENT]->SetHandlerServices(&mDamage[CLIENT]);
}

TEST_F(ZombieDamage, APeersLaunchThatIsNotFiniteRagdollsWithoutAPush) {
    struct cLaunch : cDamageServices {
        cHandlerServices::tZombieLaunch mLaunch;
        void LaunchRagdoll(cZombieInfo*, const tZombieLaunch& launch) override { mLaunch = launch; }
    } launch;
    launch.mEnvironment = &Environment(CLIENT);
    launch.mLocalUser = 1;
    mAI[CLIENT]->SetHandlerServices(&launch);
    cZombieTakingDamageBroadcastEvent hit = Hit(60.0f, 1, 38);
    hit.mSliceTravelDir = COORD3(1.0f, 0.0f, 0.0f);
    // One bad factor spoils the whole product, so the vector is replaced as a whole. Even y is 0,
    // which means the lift of 10 seen in the normal launch is not added to a rejected push.
    hit.mHitMagnitude = std::numeric_limits<float>::quiet_NaN();
    Deliver(CLIENT, hit);
    EXPECT_EQ(launch.mLaunch.mVector.x, 0.0f);
    EXPECT_EQ(launch.mLaunch.mVector.y, 0.0f);
    EXPECT_EQ(launch.mLaunch.mVector.z, 0.0f);
    // Same rule as in the launch test above: the local services object must not stay installed
    // past the end of the function.
    mAI[CLIENT]->SetHandlerServices(&mDamage[CLIENT]);
}

TEST_F(ZombieDamage, AHeldAttackSendsTheInteractionAndEndsBeforeAnyNotification) {
    // A health of 0 would normally kill. Attack type 27 is caught earlier: it sends the
    // interaction event and returns, so neither the kill, the melee hit nor the hit effects are
    // reached.
    cZombieTakingDamageBroadcastEvent held = Hit(0.0f, 27);
    Deliver(CLIENT, held);
    EXPECT_EQ(SentCount(cZombieActorInteractBroadcastEvent::TYPE), 1);
    EXPECT_EQ(mAI[CLIENT]->Count("OnNotify61"), 0);
    EXPECT_EQ(mAI[CLIENT]->Count("OnMeleeHit"), 0);
    EXPECT_EQ(mPart.mStateBlendTime, 0.0f);
    EXPECT_EQ(mDamage[CLIENT].Count("PlayZombieHitEffects"), 0);
}

TEST_F(ZombieDamage, TheBladeEffectGoesToTheNearerNodeAndToTheSecondOnATie) {
    cDynamicProp* bike[2] = {};
    CreateEverywhere("Bike", bike);
    mDamage[CLIENT].mBladeVehicle = bike[CLIENT];
    struct tCase {
        COORD3 mFirst;
        COORD3 mSecond;
        int32_t mNode;
    };
    // The distances are taken from the hit position, the origin. 1 against 2 picks node 0 and 3
    // against 2 picks node 1. In the last case both are 2 away, along different axes, and the
    // comparison leaves the tie to node 1.
    for (const tCase& each : {tCase{COORD3(1.0f, 0.0f, 0.0f), COORD3(2.0f, 0.0f, 0.0f), 0},
                              tCase{COORD3(3.0f, 0.0f, 0.0f), COORD3(2.0f, 0.0f, 0.0f), 1},
                              tCase{COORD3(2.0f, 0.0f, 0.0f), COORD3(0.0f, 2.0f, 0.0f), 1}}) {
        mDamage[CLIENT].mNodes[0] = each.mFirst;
        mDamage[CLIENT].mNodes[1] = each.mSecond;
        // Attack type 7 is what sends the handler looking for a ridden blade vehicle. The health
        // of 90 keeps the zombie alive through all three cases.
        cZombieTakingDamageBroadcastEvent hit = Hit(90.0f, 7);
        Deliver(CLIENT, hit);
        EXPECT_EQ(mDamage[CLIENT].mEffectNode, each.mNode);
    }
}

TEST_F(ZombieDamage, AZombieHittingAnActorFreesItTakesItsHealthAndTellsByItsStatus) {
    cGameActor* player = Player(CLIENT, 1);
    player->GetStatusInfo().SetHealth(50.0f);
    // The holder is another zombie than the one that hits. A hit from outside thus frees the actor
    // from whoever holds it.
    testsupport::cLoneZombie holder;
    mDamage[CLIENT].mHolding = &holder;
    cZombieHitActorBroadcastEvent hit;
    // Here the number is an amount, not a resulting health as in Hit: 20 off 50 leaves 30. The 3
    // before it comes back as the kind of reaction asked of the actor.
    hit.Set(Zombie(CLIENT), player, 3, 20.0f, 1.0f);
    Deliver(CLIENT, hit);
    EXPECT_EQ(mAI[CLIENT]->Count("OnActorFreedFromZombie"), 1);
    EXPECT_EQ(mDamage[CLIENT].mReactionKind, 3);
    EXPECT_FLOAT_EQ(player->GetStatusInfo().GetHealth(), 30.0f);
    EXPECT_EQ(mAI[CLIENT]->Count("OnPlayerHurt"), 1);
    Zombie(CLIENT)->MarkFree();
    Deliver(CLIENT, hit);
    EXPECT_EQ(mAI[CLIENT]->Count("OnPlayerHurt"), 1) << "an inactive zombie hits no one";
}

TEST_F(ZombieDamage, AGrabFromBehindTurnsTheVictimAndAReleaseTellsTheEscape) {
    cGameActor* player = Player(CLIENT, 1);
    cZombieInfo* zombie = Zombie(CLIENT);
    // The two headings differ by 3.0, nearly half a turn, and the grappler is set with pi. With
    // 0.5 further down the difference is small and the angle is 0. The handler thus passes on one
    // of two fixed angles and not the difference itself.
    zombie->mHeading = 3.0f;
    mDamage[CLIENT].mActorHeading = 0.0f;
    // The last argument chooses the direction of the event: 0 takes hold, 1 lets go. Taking hold
    // sets the grappling flag, stores the actor in the body part and interrupts the phone; letting
    // go clears the flag again.
    cZombieGrappledVictimBroadcastEvent grab(player, zombie, 0);
    Deliver(CLIENT, grab);
    EXPECT_TRUE(zombie->mFlags & cZombieInfo::FLAG_GRAPPLING);
    EXPECT_EQ(mPart.mGrabbedActor, player);
    EXPECT_FLOAT_EQ(mDamage[CLIENT].mGrappledFromBehind, 3.14159265f);
    EXPECT_EQ(mAI[CLIENT]->Count("OnPhoneInterruptA"), 1);
    zombie->mHeading = 0.5f;
    Deliver(CLIENT, grab);
    EXPECT_FLOAT_EQ(mDamage[CLIENT].mGrappledFromBehind, 0.0f);
    cZombieGrappledVictimBroadcastEvent release(player, zombie, 1);
    Deliver(CLIENT, release);
    EXPECT_FALSE(zombie->mFlags & cZombieInfo::FLAG_GRAPPLING);
    EXPECT_GE(mAI[CLIENT]->Count("OnActorFreedFromZombie"), 1);
}

TEST_F(ZombieDamage, AConstraintPinsOnlyABoneTheSkeletonHas) {
    cDynamicProp* spear[2] = {};
    CreateEverywhere("Spear", spear);
    cZombieConstraintBroadcastEvent pin;
    // Bone 39 is the last one of a skeleton with 40, so this shows the upper limit is not set one
    // too low.
    pin.Set(Zombie(CLIENT), COORD3(0.0f, 1.0f, 0.0f), spear[CLIENT], 2.0f, false, 39);
    Deliver(CLIENT, pin);
    EXPECT_EQ(mDamage[CLIENT].Count("PinRagdollBone:39"), 1);
    for (int32_t bone : {40, -1, 500}) {
        pin.mBoneIndex = bone;
        Deliver(CLIENT, pin);
    }
    // Compares the length of the whole call list and not one name, so a rejected pin may not cause
    // any other recorded call either.
    EXPECT_EQ(mDamage[CLIENT].mCalls.size(), 1u) << "only the first pin";
}

// A bee's change reaches the bee's own game object whole; kind 2 is none of the bee's.
TEST_F(ZombieDamage, QueenBeeBehavioursReachTheBeeAndTwoChangesNothing) {
    cDynamicProp* bee[2] = {};
    CreateEverywhere("QueenBee", bee);
    auto& changes = mDamage[CLIENT].mBeeChanges;
    cQueenBeeBehaviourChangeBroadcastEvent change;
    // Each setter also fixes the kind of the change: SetWithPoint1 makes kind 1, Set with an actor
    // makes kind 3, and SetWithPoint6 makes kind 6. The recorded kinds are checked against these.
    change.SetWithPoint1(bee[CLIENT], COORD3(1.0f, 2.0f, 3.0f));
    Deliver(CLIENT, change);
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].mKind, 1);
    EXPECT_EQ(changes[0].mPosition.z, 3.0f);
    change.Set(bee[CLIENT], Player(CLIENT, 0));
    Deliver(CLIENT, change);
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_EQ(changes[1].mKind, 3);
    EXPECT_EQ(changes[1].mActor, Player(CLIENT, 0));
    // Written straight into the event, over the kind the setter left. The bee and actor from the
    // previous delivery stay valid, so the kind alone is the reason nothing arrives.
    change.mBehaviour = 2;
    Deliver(CLIENT, change);
    EXPECT_EQ(changes.size(), 2u);
    change.SetWithPoint6(bee[CLIENT], COORD3(4.0f, 0.0f, 0.0f));
    Deliver(CLIENT, change);
    ASSERT_EQ(changes.size(), 3u);
    EXPECT_EQ(changes[2].mKind, 6);
    EXPECT_EQ(changes[2].mPosition.x, 4.0f);
}

// A peer's change with a position that is not finite, or of a kind the bee has not, is dropped whole.
TEST_F(ZombieDamage, QueenBeeChangesOutsideTheBeesKindsOrNotFiniteChangeNothing) {
    cDynamicProp* bee[2] = {};
    CreateEverywhere("QueenBee", bee);
    auto& changes = mDamage[CLIENT].mBeeChanges;
    cQueenBeeBehaviourChangeBroadcastEvent change;
    change.SetWithPoint1(bee[CLIENT], COORD3(1.0f, 2.0f, 3.0f));
    Deliver(CLIENT, change);
    // The valid change first proves that the route to the bee works. Without it, a count that
    // stays put in the rejected cases would prove nothing.
    ASSERT_EQ(changes.size(), 1u);
    // One bad coordinate is enough to drop the change, whichever axis it is on: x here, y in the
    // next one.
    change.SetWithPoint6(bee[CLIENT], COORD3(NAN, 0.0f, 0.0f));
    Deliver(CLIENT, change);
    change.SetWithPoint(bee[CLIENT], COORD3(0.0f, INFINITY, 0.0f));
    Deliver(CLIENT, change);
    change.SetWithPoint(bee[CLIENT], COORD3());
    // Has to come after the setter, which would otherwise overwrite the kind. The position is a
    // plain one here, so kind 9 is rejected on its own account.
    change.mBehaviour = 9;
    Deliver(CLIENT, change);
    EXPECT_EQ(changes.size(), 1u);
}

TEST_F(ZombieDamage, AZombieSpawnedOnAPropSitsAtItsSlotMachineOrTheHoldersFirstFreePlace) {
    cDynamicProp* prop[2] = {};
    CreateEverywhere("Holder", prop);
    cZombieSpawnAttachedToPropBroadcastEvent spawn;
    spawn.SetWithPosition(Zombie(CLIENT), prop[CLIENT], COORD3(3.0f, 0.0f, 0.0f));
    // The slot machine is asked about first and has its own way of placing: the zombie is seated,
    // put into the slot machine state and no longer kept updating. The position in the event is
    // used by the holder case below.
    mDamage[CLIENT].mSlotMachine = true;
    Deliver(CLIENT, spawn);
    EXPECT_EQ(mDamage[CLIENT].Count("SeatZombieAtSlotMachine"), 1);
    EXPECT_EQ(Zombie(CLIENT)->mDesiredState, ZOMBIESTATE_SLOTFONDLING);
    EXPECT_FALSE(Zombie(CLIENT)->GetKeepUpdating());
    mDamage[CLIENT].mSlotMachine = false;
    mDamage[CLIENT].mHolder = true;
    testsupport::cLoneZombie other;
    // Place 0 is taken by a zombie and place 1 just by its used mark, so the first free one is 2.
    // A search looking at one of the two arrays would settle on 0 or 1.
    mDamage[CLIENT].mPlaces[0] = &other;
    mDamage[CLIENT].mPlaceUsed[1] = true;
    Deliver(CLIENT, spawn);
    EXPECT_EQ(mDamage[CLIENT].mPlaces[2], Zombie(CLIENT));
    EXPECT_EQ(Zombie(CLIENT)->GetPosition().x, 3.0f);
    for (cZombieInfo*& place : mDamage[CLIENT].mPlaces) place = &other;
    // The zombie stands at x = 3 from the successful case. It is moved back to 0 so that another
    // placement at 3 would show when the holder is full.
    Zombie(CLIENT)->StorePosition(COORD3(0.0f, 0.0f, 0.0f));
    Deliver(CLIENT, spawn);
    EXPECT_EQ(Zombie(CLIENT)->GetPosition().x, 0.0f) << "a full holder ignores it";
}

TEST_F(ZombieDamage, ACinematicFreesTheHeldPlayerAndPlacesTheZombieInFrontOfIt) {
    cCinematic cinematic;
    // A cinematic that is not exclusive leaves a held player alone. Both the interaction event and
    // the placement are checked, as either would break the hold.
    cinematic.mExclusive = false;
    testsupport::cLoneZombie holder;
    mDamage[CLIENT].mHolding = &holder;
    mDamage[CLIENT].mActorPosition = COORD3(1.0f, 0.0f, 1.0f);
    // The heading is a quarter turn, which points along x. The zombie is therefore moved from the
    // player's x of 1 by the full 0.6858083 while z stays at 1; mixing up sine and cosine would
    // swap the two.
    mDamage[CLIENT].mActorHeading = 1.5707964f;
    // Run through As, so that the call happens on behalf of the client and its events go out from
    // that machine.
    mSession.As(CLIENT, [&] { mSession.Broadcasts(CLIENT).OnCinematicStart(&cinematic); });
    EXPECT_EQ(SentCount(cZombieActorInteractBroadcastEvent::TYPE), 0) << "the cinematic releases no one";
    EXPECT_EQ(mDamage[CLIENT].mZombiePlacedAt.x, 0.0f) << "the cinematic releases no one";
    cinematic.mExclusive = true;
    mSession.As(CLIENT, [&] { mSession.Broadcasts(CLIENT).OnCinematicStart(&cinematic); });
    EXPECT_NEAR(mDamage[CLIENT].mZombiePlacedAt.x, 1.0f + 0.6858083f, 1e-5f);
    EXPECT_NEAR(mDamage[CLIENT].mZombiePlacedAt.z, 1.0f, 1e-5f);
    EXPECT_EQ(SentCount(cZombieActorInteractBroadcastEvent::TYPE), 1);
    // Being downed matters at the end of the cinematic: the player is revived by an event, and two
    // animation states are requested, 62 with flags 3 and then 450 with flags 0. The list compares
    // their order as well.
    mDamage[CLIENT].mDowned = true;
    mSession.As(CLIENT, [&] { mSession.Broadcasts(CLIENT).OnCinematicEnd(&cinematic); });
    EXPECT_EQ(SentCount(cPlayerRevivalBroadcastEvent::TYPE), 1);
    EXPECT_EQ(mDamage[CLIENT].mAnimationStates, (std::vector<std::pair<int32_t, int32_t>>{{62, 3}, {450, 0}}));
}

TEST_F(ZombieDamage, CreatedEnemiesAreArmedByKindAndPushablesAreRaised) {
    struct tCase {
        int32_t mBodyType;
        std::vector<std::string> mItems;
    };
    // The order of the rows matters. The looter's weapon follows the number of bulk actors so far:
    // two mercenaries from the first two rows and the looter itself make 3, and 3 modulo 3 is 0,
    // the crowbar. Moving the looter up would give it another weapon. Type 5 is no such enemy and
    // gets nothing.
    for (const tCase& each : {tCase{24, {"Grenade", "MercArmyM16"}}, tCase{25, {"Grenade", "MercAssaultRifle"}},
                              tCase{22, {"Crowbar", "Spraypaint"}}, tCase{5, {}}}) {
        mDamage[CLIENT].mSpawned.clear();
        ResetMade();
        cCreateZombieBroadcastEvent create;
        create.Set(0, COORD3(0.0f, 0.0f, 0.0f), 0.0f, each.mBodyType, 0, 0, 0, 0);
        Deliver(CLIENT, create);
        EXPECT_EQ(Made(), 1);
        EXPECT_EQ(mDamage[CLIENT].mSpawned, each.mItems) << each.mBodyType;
    }
    // The looter's weapon follows the bulk actors' counts.
    testsupport::cLoneZombie merc;
    // Added to the manager directly, without a creation event, so it raises the mercenary count
    // without spawning items that would disturb the lists.
    merc.mBodyType = 23;
    mAI[CLIENT]->GetBulkActorAIManager().AddBulkActor(&merc);
    mDamage[CLIENT].mSpawned.clear();
    cCreateZombieBroadcastEvent looter;
    looter.Set(0, COORD3(0.0f, 0.0f, 0.0f), 0.0f, 22, 0, 0, 0, 0);
    Deliver(CLIENT, looter);
    // Three mercenaries (two made above and the one added) and two looters (the one made above and
    // this one, counted as its creation is announced): 5 modulo 3.
    EXPECT_EQ(mDamage[CLIENT].mSpawned[0], "Flashlight");
    // One spray can comes from the looter in the table and one from this looter, as the props are
    // kept when the names are cleared. The grenades were spawned too, but without the mark that
    // keeps them in step, so their count is 0.
    EXPECT_EQ(mDamage[CLIENT].CountEnemyItems("Spraypaint"), 2) << "the second item of each looter";
    EXPECT_EQ(mDamage[CLIENT].CountEnemyItems("Grenade"), 0);
    mDamage[CLIENT].mSpawned.clear();
    // The flag is added to the same event, which still names a looter. The empty list therefore
    // comes from the flag and not from the body type.
    looter.mFlags |= 0x800;
    Deliver(CLIENT, looter);
    EXPECT_TRUE(mDamage[CLIENT].mSpawned.empty()) << "unarmed";
    mDamage[CLIENT].mBattleState = 1;
    cCreateZombieBroadcastEvent merc2;
    merc2.Set(0, COORD3(0.0f, 0.0f, 0.0f), 0.0f, 24, 0, 0, 0x20, 0);
    // The made zombie belongs to the player named here, whatever machine handles the event.
    // ResetMade below ensures that record 0 is this zombie.
    merc2.mCreatingPlayer = 1;
    ResetMade();
    Deliver(CLIENT, merc2);
    EXPECT_TRUE(mDamage[CLIENT].mSpawned.empty()) << "battle 18 keeps mercenaries unarmed";
    EXPECT_EQ(Created(CLIENT, 0)->GetOwner(), 1);

    for (const char* name : {"WheelChair", "Dolly", "Cart"}) {
        cBaseItem item;
        // The item service answers every hash with this one item, so the name set here decides
        // which raise applies, not the hash in the event.
        item.SetName(name, static_cast<int32_t>(std::strlen(name)));
        mDamage[CLIENT].mItem = &item;
        mDamage[CLIENT].mPushableItem = true;
        mDamage[CLIENT].mSpawnHeights.clear();
        cCreateZombieBroadcastEvent withItem;
        withItem.Set(0, COORD3(0.0f, 1.0f, 0.0f), 0.0f, 5, 0, 0, 0, 0);
        withItem.SetPreAttachedItem(HashName(name), 9);
        Deliver(CLIENT, withItem);
        ASSERT_EQ(mDamage[CLIENT].mSpawnHeights.size(), 1u);
        // The event's position has y = 1, so the wheelchair is spawned at 1.52, the dolly at 1.49
        // and the cart at 1.0. The cart is pushable as well, so the raise depends on the item's
        // name and not on being pushable alone.
        const float raised = std::strcmp(name, "WheelChair") == 0 ? 0.52f : std::strcmp(name, "Dolly") == 0 ? 0.49f : 0.0f;
        EXPECT_FLOAT_EQ(mDamage[CLIENT].mSpawnHeights[0], 1.0f + raised) << name;
        // The item ends with this turn of the loop, so the services must not keep pointing at it.
        mDamage[CLIENT].mItem = nullptr;
    }
}

TEST_F(ZombieDamage, TheBroadcastManagerMakesTheZombieOnceAndSendsTheEventOnlyForARecord) {
    cBroadcastManager& broadcasts = mSession.Broadcasts(HOST);
    cCreateZombieBroadcastEvent create;
    create.Set(0, COORD3(5.0f, 0.0f, 5.0f), 0.0f, 5, 0, 0, 0, 0);
    cZombieInfo* made = nullptr;
    // The record is made on the host at once and the event goes out; the client makes its own when
    // the session is pumped. That is why the total of 2 is checked only after the pump.
    mSession.As(HOST, [&] { made = broadcasts.CreateZombie(create, __FILE__, __LINE__); });
    ASSERT_NE(made, nullptr);
    mSession.Pump();
    EXPECT_EQ(Made(), 2) << "one here, one on the other machine";
    EXPECT_EQ(create.mPosition.x, 0.0f) << "no spawn point: the fallback";
    // The first event asked for x = 5 and was given the fallback at 0; this one, with the same
    // request, is given 2. CreateZombie writes the chosen position back into the event, so both
    // machines use the same place and successive zombies do not stand inside each other.
    cCreateZombieBroadcastEvent second;
    second.Set(0, COORD3(5.0f, 0.0f, 5.0f), 0.0f, 5, 0, 0, 0, 0);
    mSession.As(HOST, [&] { broadcasts.CreateZombie(second, __FILE__, __LINE__); });
    EXPECT_EQ(second.mPosition.x, 2.0f) << "the fallback moves on";
    mDamage[HOST].mSpawnFound = true;
    // With its pool empty the manager has no record to give. The event must then stay unsent, or
    // the other machine would make a zombie that does not exist here. The position of 7 shows that
    // the spawn point is chosen before the record is asked for.
    mSession.Scene(HOST).GetZombieManager()->EmptyPool(0);
    cCreateZombieBroadcastEvent none;
    const size_t sent = gSentTypes.size();
    mSession.As(HOST, [&] { EXPECT_EQ(broadcasts.CreateZombie(none, __FILE__, __LINE__), nullptr); });
    EXPECT_EQ(gSentTypes.size(), sent) << "no zombie, no event";
    EXPECT_EQ(none.mPosition.x, 7.0f);
    ResetMade();
    cCreateZombieBroadcastEvent hostOnly;
    // The client may not make a zombie for an event that is meant for the host: it gets null back
    // and, without a pump, neither machine has made one.
    hostOnly.mRoutingMode = BROADCAST_HOST_ONLY;
    mSession.As(CLIENT, [&] {
        EXPECT_EQ(mSession.Broadcasts(CLIENT).CreateZombie(hostOnly, __FILE__, __LINE__), nullptr);
    });
    EXPECT_EQ(Made(), 0);
}

}  // namespace

namespace {

// The world of the bulk actors, answered by the test: actors, tuning, rays and the sent changes.
class cFakeBulkWorld : public cBulkActorWorld {
public:
    // One tuning for every enemy, whichever zombie is asked about. The fixture fills it with the
    // distances and angles from which the scores in the tests are computed.
    cZombieBehaviourItem mTuning;
    cGameActor* mActors[14] = {};
    std::map<const cGameActor*, COORD3> mPositions;
    bool mRaysClear = true;
    int32_t mRayCount = 0;
    // Mode 2 is the default because it allows no grenades. The grenade test switches to 0 and 1
    // itself.
    int32_t mMissionMode = 2;
    std::map<std::string, int32_t> mMissionStates;
    int32_t mBattle1 = 0;
    int32_t mDay = 0;
    std::vector<cZombieInfo*> mSphere;
    // Target changes are stored and nothing more. The manager's own record does not change until a
    // test passes the sent target back through OnEnemyTargetChange, as the arriving event would.
    std::vector<std::pair<cZombieInfo*, cEnemyTargetChangeBroadcastEvent::tTarget>> mSent;
    int32_t mPhantomsMade = 0;
    int32_t mPhantomsDestroyed = 0;
    int32_t mTeleports = 0;
    std::vector<std::string> mLines;
    int32_t mDebugRays = 0;

    bool CreatePhantom() override {
        ++mPhantomsMade;
        return true;
    }
    void DestroyPhantom() override { ++mPhantomsDestroyed; }
    void TeleportLooters() override { ++mTeleports; }
    bool mLoadComplete = true;
    int32_t mLoadingScreens = 0;
    bool IsLevelLoadComplete() override { return mLoadComplete; }
    void BeginLoadingScreen() override { ++mLoadingScreens; }
    std::vector<int32_t> mAVEvents;
    void PostAVEvent(int32_t id) override { mAVEvents.push_back(id); }
    void DrawDebugLine(const tDebugTextCursor&, const char* text) override { mLines.emplace_back(text); }
    void DrawDebugRay(const COORD3&, const COORD3&) override { ++mDebugRays; }
    const char* GetCharacterName(const cGameActor*) override { return "player_one"; }
    int32_t QuerySphere(const COORD3&, float, cZombieInfo** out, int32_t max) override {
        // The position and radius are ignored and the prepared list is returned, cut to the
        // caller's limit so that its array is not overrun.
        int32_t n = 0;
        for (cZombieInfo* zombie : mSphere)
            if (n < max) out[n++] = zombie;
        return n;
    }
    void CastRays(tRay* rays, int32_t count) override {
        // Keeps the size of the last batch, not a total. Every ray of a batch gets the same answer
        // from mRaysClear.
        mRayCount = count;
        for (int32_t i = 0; i < count; ++i) rays[i].mClear = mRaysClear;
    }
    int32_t GetMissionMode() override { return mMissionMode; }
    int32_t GetMissionState(const char* name) override {
        auto found = mMissionStates.find(name);
        // An unknown mission answers -1, which differs from every state the tests set. Clearing
        // the map therefore withdraws all missions at once.
        return found == mMissionStates.end() ? -1 : found->second;
    }
    int32_t GetBattleState(int32_t battle) override { return battle == 1 ? mBattle1 : 0; }
    int32_t GetDay() override { return mDay; }
    cGameActor* GetActor(int32_t index) override { return index >= 0 && index < 14 ? mActors[index] : nullptr; }
    COORD3 GetActorPosition(const cGameActor* actor) override { return mPositions[actor]; }
    float GetActorHealth(const cGameActor*) override { return 100.0f; }
    const cZombieBehaviourItem* GetBehaviour(const cZombieInfo*) override { return &mTuning; }
    bool IsBuilt(const cZombieInfo*) override { return true; }
    void SendTargetChange(cZombieInfo* zombie, const cEnemyTargetChangeBroadcastEvent::tTarget& target) override {
        mSent.emplace_back(zombie, target);
    }
};

class BulkActors : public ::testing::Test {
protected:
    void SetUp() override {
        // The world has to be set before Init and before the first frame, because the manager asks
        // it for tuning, actors and rays.
        mBulk.SetWorld(&mWorld);
        mBulk.Init();
        // The view reaches 20, so its square, 400, is the divisor in the distance part of a score.
        // A player 10 away is in view and one 30 away is not.
        mWorld.mTuning.mAwareOfActorToPursueLOSDistance = 20.0f;
        mWorld.mTuning.mAwareOfActorToPursueAngle = 60.0f;
        mWorld.mTuning.mMinDistanceToAttack = 1.0f;
        mWorld.mTuning.mRangeImmediateThreat = 2.0f;
        mWorld.mTuning.mAwareOfActorToPursueHearingDistance = 2.0f;
        mWorld.mTuning.mMemoryOfActorToPursueTime = 5.0f;
        mMerc.mBodyType = 24;
        mMerc.mZombieIndex = 1;
        for (int32_t i = 0; i < 2; ++i) {
            mPlayers[i].mIndex = i;
            mWorld.mActors[i] = &mPlayers[i];
        }
    }
    // Runs frames until the mercenary has had its full think (one frame in 32).
    void RunFrames(int32_t frames, float dt = 0.1f) {
        // The default step of 0.1 is what the countdown tests count in: a countdown of 0.25 lasts
        // into the third frame.
        for (int32_t i = 0; i < frames; ++i) mBulk.Update(dt);
    }
    cFakeBulkWorld mWorld;
    cBulkActorAIManager mBulk{nullptr};
    testsupport::cLoneZombie mMerc;
    cPlayerActor mPlayers[2] = {cPlayerActor(nullptr, 0, 0), cPlayerActor(nullptr, 0, 1)};
};

TEST_F(BulkActors, TokensStartAtTheirMaximaAndRefillOneAtATimeWhenDue) {
    struct tCase {
        int32_t mState;
        int32_t mMaximum;
        float mInterval;
    };
    // The tokens cover the states 26 to 52; 25 and 53 below have none. A maximum of 9999 is in
    // practice no limit. State 36 starts with a maximum of 0, so it cannot be entered until a
    // grenade permission raises it.
    for (const tCase& each : {tCase{26, 9999, 3.0f}, tCase{27, 2, 3.0f}, tCase{30, 1, 0.5f}, tCase{34, 1, 2.0f},
                              tCase{36, 0, 10.0f}, tCase{38, 1, 3.0f}, tCase{44, 1, 60.0f}, tCase{49, 1, 1.0f},
                              tCase{50, 1, 1.0f}, tCase{52, 9999, 3.0f}}) {
        const cBulkActorAIManager::tStateToken* token = mBulk.GetToken(each.mState);
        ASSERT_NE(token, nullptr) << each.mState;
        EXPECT_EQ(token->mMaximum, each.mMaximum) << each.mState;
        EXPECT_EQ(token->mCount, each.mMaximum) << each.mState;
        EXPECT_FLOAT_EQ(token->mInterval, each.mInterval) << each.mState;
    }
    EXPECT_EQ(mBulk.GetToken(25), nullptr);
    EXPECT_EQ(mBulk.GetToken(53), nullptr);
    EXPECT_FALSE(mBulk.HasToken(36));
    // The clock stands at 0 and the interval of state 34 is 2, so the refill is due at 2.0. At
    // exactly 2.0 nothing happens yet; 2.01 gives the token back. With the count at its maximum
    // again no refill is pending, which -1 marks.
    mBulk.TakeToken(34);
    EXPECT_FALSE(mBulk.HasToken(34));
    EXPECT_FLOAT_EQ(mBulk.GetToken(34)->mRefillTime, 2.0f);
    mBulk.SetNow(1.9f);
    mBulk.RefillTokens();
    EXPECT_FALSE(mBulk.HasToken(34));
    mBulk.SetNow(2.0f);
    mBulk.RefillTokens();
    EXPECT_FALSE(mBulk.HasToken(34)) << "due only once the time has passed";
    mBulk.SetNow(2.01f);
    mBulk.RefillTokens();
    EXPECT_EQ(mBulk.GetToken(34)->mCount, 1);
    EXPECT_EQ(mBulk.GetToken(34)->mRefillTime, -1.0f);
}

TEST_F(BulkActors, GrenadesAreAllowedOnlyByTheDrillsTheBattleOrAStreamingHoldOfModeOne) {
    using P = cBulkActorAIManager;
    // In mode 0 one grenade is allowed when the second and third arguments are 1 and 2, or when
    // the fourth is true. The pairs 1, 1 and 2, 2 both fail, so neither number is enough by
    // itself, and the fifth argument does not help in this mode.
    EXPECT_EQ(P::GrenadePermission(0, 1, 2, false, false).mMaximum, 1);
    EXPECT_EQ(P::GrenadePermission(0, 0, 0, true, false).mMaximum, 1);
    EXPECT_EQ(P::GrenadePermission(0, 1, 1, false, true).mMaximum, 0);
    EXPECT_EQ(P::GrenadePermission(0, 2, 2, false, false).mMaximum, 0);
    // Mode 1 follows the fifth argument: true allows two grenades at an interval of 1.5, and
    // without it the very values that satisfy mode 0 give none. Mode 2 refuses even with
    // everything set.
    EXPECT_EQ(P::GrenadePermission(1, 0, 0, false, true).mMaximum, 2);
    EXPECT_FLOAT_EQ(P::GrenadePermission(1, 0, 0, false, true).mInterval, 1.5f);
    EXPECT_EQ(P::GrenadePermission(1, 1, 2, true, false).mMaximum, 0);
    EXPECT_EQ(P::GrenadePermission(2, 1, 2, true, true).mMaximum, 0);
    // Frame by frame with a mercenary about.
    ASSERT_TRUE(mBulk.AddBulkActor(&mMerc));
    mWorld.mMissionMode = 0;
    mWorld.mMissionStates["Case3-2-DrillCorvane"] = 1;
    mWorld.mMissionStates["Case3-2-DrillZovuzir"] = 2;
    mWorld.mMissionStates["Case3-2-DrilSlotBarn"] = 2;
    RunFrames(1);
    EXPECT_EQ(mBulk.GetToken(36)->mMaximum, 1);
    EXPECT_EQ(mBulk.GetToken(27)->mMaximum, 2);
    // The mission states are read again in every frame, so a permission does not outlast its
    // cause: with the states gone, one frame takes the maximum back to 0.
    mWorld.mMissionStates.clear();
    RunFrames(1);
    EXPECT_EQ(mBulk.GetToken(36)->mMaximum, 0);
    mWorld.mMissionMode = 1;
    // The streaming hold fills the count to 10 directly, above the maximum of 0. The count and the
    // maximum then fall one frame apart: the first frame sets the maximum from the permission, and
    // the refill of the second clamps the count to it.
    mBulk.OnNotify143();
    EXPECT_EQ(mBulk.GetToken(36)->mCount, 10);
    EXPECT_FLOAT_EQ(mBulk.GetCountdownA(), 3.5f);
    RunFrames(1);
    EXPECT_EQ(mBulk.GetToken(36)->mMaximum, 0) << "outside the battle the frame takes it back";
    RunFrames(1);
    EXPECT_EQ(mBulk.GetToken(36)->mCount, 0) << "and the next refill cuts the excess";
    EXPECT_EQ(mBulk.GetToken(27)->mMaximum, 0) << "no wandering in mode 1";
    // From day 2 on the maximum of state 34 is 2 where it started at 1. Like the grenade
    // permission it is set by the frame and not by an event.
    mWorld.mDay = 2;
    RunFrames(1);
    EXPECT_EQ(mBulk.GetToken(34)->mMaximum, 2);
}

TEST_F(BulkActors, ATargetSensedForExactlyHalfASecondIsNotYetAware) {
    tBulkTargetCandidate candidate;
    // Awareness needs more than half a second since the candidate was last unknown: 10.5 is
    // exactly 0.5 later and not enough, 10.51 is.
    candidate.mLastUnknownTime = 10.0f;
    cBulkActorAIManager::UpdateAwareness(candidate, 10.5f, true, true, 5.0f);
    EXPECT_FALSE(candidate.mAware);
    cBulkActorAIManager::UpdateAwareness(candidate, 10.51f, true, true, 5.0f);
    EXPECT_TRUE(candidate.mAware);
    // Out of the senses it is remembered for the memory time, and never outside the chase area.
    candidate.mLastKnownTime = 10.5f;
    candidate.mAlerted = true;
    // Last known at 10.5 with a memory of 5 seconds: at 15.4 only 4.9 have passed and the target
    // is still remembered, at 15.5 the full 5 have and it is forgotten. Being alerted ends sooner,
    // as soon as the target is out of the senses.
    cBulkActorAIManager::UpdateAwareness(candidate, 15.4f, false, true, 5.0f);
    EXPECT_TRUE(candidate.mAware);
    EXPECT_FALSE(candidate.mAlerted);
    cBulkActorAIManager::UpdateAwareness(candidate, 15.5f, false, true, 5.0f);
    EXPECT_FALSE(candidate.mAware);
    // Only half a second has passed since the target was last known, well within the memory, but
    // outside the chase area that does not count.
    cBulkActorAIManager::UpdateAwareness(candidate, 11.0f, false, false, 5.0f);
    EXPECT_FALSE(candidate.mAware);
}

TEST_F(BulkActors, TheNearestTargetIsPreferredByThreatThenByDistanceInViewOrMelee) {
    tBulkTargetCandidate kept;
    tBulkTargetCandidate tested;
    // Distances are compared squared. Being near is worth nothing until the candidate is a threat,
    // in view or in melee reach, so even an empty kept candidate is not replaced yet.
    tested.mSquaredDistance = 4.0f;
    EXPECT_FALSE(cBulkActorAIManager::Prefers(tested, kept)) << "neither threat, view nor melee";
    tested.mInView = true;
    EXPECT_TRUE(cBulkActorAIManager::Prefers(tested, kept));
    // Threat is compared before distance: the kept one at 9 stays although the tested one is
    // nearer at 4. Once both are threats the distance decides, so 4 wins against 9 and 10 loses.
    kept.mImmediateThreat = true;
    kept.mSquaredDistance = 9.0f;
    EXPECT_FALSE(cBulkActorAIManager::Prefers(tested, kept)) << "a kept threat stays against a nearer view";
    tested.mImmediateThreat = true;
    EXPECT_TRUE(cBulkActorAIManager::Prefers(tested, kept));
    tested.mSquaredDistance = 10.0f;
    EXPECT_FALSE(cBulkActorAIManager::Prefers(tested, kept));
}

TEST_F(BulkActors, AllZeroScoresPickPlayerZeroAndTheFirstHighestWins) {
    float scores[cBulkActorAIManager::NUM_CANDIDATES] = {};
    EXPECT_EQ(cBulkActorAIManager::ChooseCandidate(scores), cBulkActorAIManager::PLAYER_0);
    // Both scores are 5 and the survivor wins, which places it before the current target in the
    // order of candidates. A later candidate has to be strictly higher to take over, as player 1
    // does with 6.
    scores[cBulkActorAIManager::CURRENT] = 5.0f;
    scores[cBulkActorAIManager::SURVIVOR] = 5.0f;
    EXPECT_EQ(cBulkActorAIManager::ChooseCandidate(scores), cBulkActorAIManager::SURVIVOR);
    scores[cBulkActorAIManager::PLAYER_1] = 6.0f;
    EXPECT_EQ(cBulkActorAIManager::ChooseCandidate(scores), cBulkActorAIManager::PLAYER_1);
}

TEST_F(BulkActors, AMercenaryScoresAndTargetsTheSeenPlayerAndKeepsItsTargetWhileShooting) {
    ASSERT_TRUE(mBulk.AddBulkActor(&mMerc));
    mWorld.mPositions[&mPlayers[0]] = COORD3(0.0f, 0.0f, 10.0f);  // straight ahead, in view
    mWorld.mPositions[&mPlayers[1]] = COORD3(0.0f, 0.0f, 30.0f);  // beyond the view
    mMerc.GetPriorityCalcInfo()->SetState(MERCSTATE_SHOOT);
    // One frame for each possible record, so that the mercenary's turn for the full think is
    // certain to come, wherever its record lies.
    RunFrames(cBulkActorAIManager::MAX_BULK_ACTORS);
    EXPECT_TRUE(mWorld.mSent.empty()) << "no change while shooting";
    EXPECT_EQ(mWorld.mRayCount, 3) << "the player in view and the two side rays; the far one needs no sight";
    cBulkActorAIManager::tBulkActor* record = mBulk.FindBulkActor(&mMerc);
    ASSERT_NE(record, nullptr);
    // Seen: 10 + 10 for a player, 10 facing it, (1 - 100/400) x 10 for its distance.
    EXPECT_FLOAT_EQ(record->mCandidates[cBulkActorAIManager::PLAYER_0].mScore, 37.5f);
    EXPECT_FLOAT_EQ(record->mCandidates[cBulkActorAIManager::PLAYER_1].mScore, 0.0f) << "beyond the view";
    mMerc.GetPriorityCalcInfo()->SetState(0);
    // Player 0 becomes the owner, and the shooting state was cleared above. With the state no
    // longer holding the target, one more frame sends the change that was held back.
    mMerc.SetOwner(0);
    RunFrames(1);
    ASSERT_EQ(mWorld.mSent.size(), 1u);
    EXPECT_EQ(mWorld.mSent[0].second.mActor, &mPlayers[0]);
    // Plays the part of the event coming back, since the fake world only stores what was sent.
    // After this the chosen player and the current target are the same, and the next frame has
    // nothing to send.
    mBulk.OnEnemyTargetChange(&mMerc, mWorld.mSent[0].second);
    RunFrames(1);
    EXPECT_EQ(mWorld.mSent.size(), 1u) << "the current target is chosen again: nothing sent";
    // A player killed is forgotten by every candidate.
    mBulk.OnActorKilled(nullptr, nullptr, &mPlayers[0]);
    EXPECT_EQ(record->mCandidates[cBulkActorAIManager::CURRENT].mActor, nullptr);
}

TEST_F(BulkActors, ADeadEnemysRecordIsFreeAtOnceAndATakenHitIsRemembered) {
    ASSERT_TRUE(mBulk.AddBulkActor(&mMerc));
    cBulkActorAIManager::tBulkActor* record = mBulk.FindBulkActor(&mMerc);
    record->mCandidates[cBulkActorAIManager::PLAYER_1].mActor = &mPlayers[1];
    // The mercenary stands at the origin, so 3 and 4 give the distance of 5 that is stored with
    // the hit. Its time is the manager's own clock, set to 7 below.
    mWorld.mPositions[&mPlayers[1]] = COORD3(3.0f, 0.0f, 4.0f);
    mBulk.SetNow(7.0f);
    mBulk.OnMeleeHit(&mPlayers[1], &mMerc, nullptr, 2, 10.0f, 0);
    EXPECT_FLOAT_EQ(record->mCandidates[cBulkActorAIManager::PLAYER_1].mLastKnownTime, 7.0f);
    EXPECT_EQ(record->mHits.mNextIndex, 1);
    EXPECT_FLOAT_EQ(record->mHits.mEntries[0].mDistance, 5.0f);
    EXPECT_FLOAT_EQ(record->mHits.mEntries[0].mTime, 7.0f);
    // Everything but the attack type is the same as in the hit before, so the unchanged index
    // shows that type 17 alone keeps it out of the list of hits.
    mBulk.OnMeleeHit(&mPlayers[1], &mMerc, nullptr, 17, 10.0f, 0);
    EXPECT_EQ(record->mHits.mNextIndex, 1) << "attack type 17 is ignored";
    // The kill notification gives the record back at once and the count drops to 0. Pointers to
    // the record taken earlier in the test must not be used past this point.
    mBulk.OnNotify61(nullptr, nullptr, nullptr, &mMerc, 0);
    EXPECT_EQ(mBulk.FindBulkActor(&mMerc), nullptr);
    EXPECT_EQ(mBulk.GetMercenaryCount(), 0);
    testsupport::cLoneZombie looter;
    looter.mBodyType = 22;
    // Announcing the creation of an enemy is enough to give it a record; AddBulkActor is not
    // called by the test here.
    mBulk.OnNotify217(&looter);
    EXPECT_EQ(mBulk.GetLooterCount(), 1);
    // A destroyed prop is forgotten by the enemy carrying it.
    // Only the prop's identity is compared.
    alignas(16) static char storage[16];
    cProp* spray = reinterpret_cast<cProp*>(storage);
    ASSERT_TRUE(mBulk.NoteCarriedItem(&looter, 1, spray));
    // The looter already carries this prop in slot 1, so noting it again in slot 2 is refused.
    // Otherwise destroying the prop would have to clear two places.
    EXPECT_FALSE(mBulk.NoteCarriedItem(&looter, 2, spray));
    mBulk.OnNotify47(spray);
    EXPECT_EQ(mBulk.FindBulkActor(&looter)->mItems[1], nullptr);
}

TEST_F(BulkActors, ThePhantomIsMadeAtTheFirstStreamingHoldAndLeavesOnlyAtAGameReset) {
    mBulk.OnNotify143();
    mBulk.OnNotify143();
    EXPECT_EQ(mWorld.mPhantomsMade, 1) << "made once";
    EXPECT_TRUE(mBulk.HasPhantom());
    mBulk.Init();
    EXPECT_TRUE(mBulk.HasPhantom()) << "Init leaves the phantom alone";
    EXPECT_EQ(mWorld.mPhantomsDestroyed, 0);
    // Gives the reset something to clear, so the count of 0 below shows that the game reset
    // restarts the records along with removing the phantom.
    ASSERT_TRUE(mBulk.AddBulkActor(&mMerc));
    mBulk.OnLevelTransitionFinishing();
    EXPECT_EQ(mWorld.mPhantomsDestroyed, 1);
    EXPECT_FALSE(mBulk.HasPhantom());
    EXPECT_EQ(mBulk.GetMercenaryCount(), 0) << "the reset starts again";
    // The phantom is gone already, so a second reset must not ask the world to destroy it again.
    // The flag is what keeps making and destroying in pairs.
    mBulk.OnLevelTransitionFinishing();
    EXPECT_EQ(mWorld.mPhantomsDestroyed, 1) << "nothing to destroy twice";
    mBulk.OnNotify143();
    EXPECT_EQ(mWorld.mPhantomsMade, 2) << "the next hold makes it again";
}

TEST_F(BulkActors, CountdownBRunsTheLooterTeleportOnceWhenItRunsOut) {
    EXPECT_FLOAT_EQ(mBulk.GetCountdownB(), -1.0f);
    RunFrames(5);
    EXPECT_EQ(mWorld.mTeleports, 0) << "not running after Init";
    // Two frames of 0.1 leave 0.05, the third takes it below zero and the teleport runs. The
    // countdown then goes back to -1, the value for not running, which is what prevents another
    // teleport in the next frame.
    mBulk.SetCountdownB(0.25f);
    RunFrames(2);
    EXPECT_EQ(mWorld.mTeleports, 0);
    RunFrames(1);
    EXPECT_EQ(mWorld.mTeleports, 1);
    RunFrames(5);
    EXPECT_EQ(mWorld.mTeleports, 1) << "once";
    EXPECT_FLOAT_EQ(mBulk.GetCountdownB(), -1.0f);
}

TEST_F(BulkActors, TheFrameAfterALevelLoadPostsTheLevelLoadedEventOnce) {
    RunFrames(2);
    EXPECT_TRUE(mWorld.mAVEvents.empty());
    // The note marks a load as waiting to be told. The first frame that finds the level complete
    // posts event 116 and starts the loading screen, and the two frames after it find nothing
    // pending.
    mBulk.NoteLevelLoaded();
    RunFrames(3);
    EXPECT_EQ(mWorld.mAVEvents, std::vector<int32_t>{116});
    EXPECT_EQ(mWorld.mLoadingScreens, 1);
}

// The teleport leads to a level: its load is waited for before the event and the loading screen.
TEST_F(BulkActors, TheLooterTeleportWaitsForTheLevelLoadThenTellsItOnce) {
    mWorld.mLoadComplete = false;
    // Runs out within the first frame, so the remaining two pass while the level is still loading.
    // The event has to stay unposted in them, with the load marked as pending.
    mBulk.SetCountdownB(0.05f);
    RunFrames(3);
    EXPECT_EQ(mWorld.mTeleports, 1);
    EXPECT_TRUE(mBulk.IsLevelLoadPending());
    EXPECT_TRUE(mWorld.mAVEvents.empty());
    mWorld.mLoadComplete = true;
    // A single update, so that the manager's clock can be compared directly: the arrival time is
    // that moment plus 4 seconds. Player 1 is not the local player and its time stays 0.
    mBulk.Update(0.1f);
    EXPECT_EQ(mWorld.mAVEvents, std::vector<int32_t>{116});
    EXPECT_NEAR(mPlayers[0].GetStatusInfo().mLevelArrivalTime, mBulk.GetNow() + 4.0f, 1e-4f) << "the local player";
    EXPECT_EQ(mPlayers[1].GetStatusInfo().mLevelArrivalTime, 0.0f);
    RunFrames(2);
    EXPECT_EQ(mWorld.mLoadingScreens, 1);
    EXPECT_FALSE(mBulk.IsLevelLoadPending());
}

// A counter below its maximum starts its refill in the first update and gains one in the first update
// after the refill time; a maximum lowered below the count clamps it in the next update.
TEST_F(BulkActors, ARefillCounterStartsItsRefillGainsOneWhenDueAndIsClampedToALowerMaximum) {
    cBulkActorAIManager::tStateToken* token = mBulk.GetToken(26);
    ASSERT_NE(token, nullptr);
    // State 26 has a maximum of 9999 and an interval of 3, so a count of 5 leaves plenty of room.
    // The first update starts the refill, due at 10 + 3 = 13, and adds nothing yet.
    token->mCount = 5;
    token->mRefillTime = -1.0f;
    mBulk.SetNow(10.0f);
    mBulk.RefillTokens();
    EXPECT_FLOAT_EQ(token->mRefillTime, 13.0f);
    EXPECT_EQ(token->mCount, 5);
    // The next refill is counted from the current time, 13.5 + 3 = 16.5, and not from the moment
    // the last one was due. Being late thus shifts all later refills, and one update gives a
    // single token.
    mBulk.SetNow(13.5f);
    mBulk.RefillTokens();
    EXPECT_EQ(token->mCount, 6);
    EXPECT_FLOAT_EQ(token->mRefillTime, 16.5f);
    token->mRefillTime = 0.0f;
    mBulk.RefillTokens();
    EXPECT_EQ(token->mCount, 6) << "a refill time of 0 is none pending";
    EXPECT_FLOAT_EQ(token->mRefillTime, 16.5f) << "so a new refill starts";
    mBulk.SetNow(17.0f);
    mBulk.RefillTokens();
    EXPECT_EQ(token->mCount, 7);
    // The clamp does not wait for a refill to be due: the count goes from 7 to 3 in the next
    // update, with the clock unchanged.
    token->mMaximum = 3;
    mBulk.RefillTokens();
    EXPECT_EQ(token->mCount, 3);
}

TEST_F(BulkActors, DebugShotsAreLabelledWithTheTimeAndStartAgainWhenAll32AreUsed) {
    // The label shows the time with two decimals, so 12.345 appears as 12.35.
    mBulk.SetNow(12.345f);
    cBulkActorAIManager::tDebugShot shot;
    shot.mFlag = true;
    shot.mThird[3] = 4.0f;
    mBulk.AddDebugShot(shot, "aim");
    ASSERT_EQ(mBulk.GetDebugShotCount(), 1);
    EXPECT_STREQ(mBulk.GetDebugShot(0).mLabel, "aim frame<12.35>");
    EXPECT_TRUE(mBulk.GetDebugShot(0).mFlag);
    EXPECT_FLOAT_EQ(mBulk.GetDebugShot(0).mThird[3], 4.0f);
    // Longer than the label can hold. 63 characters and the closing zero fill its 64, so the text
    // is cut, and with it the frame time that would have followed.
    const std::string longText(100, 'x');
    mBulk.AddDebugShot(shot, longText.c_str());
    EXPECT_EQ(std::strlen(mBulk.GetDebugShot(1).mLabel), 63u) << "cut to the label's 64 characters";
    mBulk.AddDebugShot(shot, nullptr);
    EXPECT_STREQ(mBulk.GetDebugShot(2).mLabel, " frame<12.35>");
    // Three shots are in the list already, so this fills the places 3 to 31 and brings the count
    // to 32 without starting again. It is the next shot that finds the list full.
    for (int32_t i = 3; i < cBulkActorAIManager::MAX_DEBUG_SHOTS; ++i) mBulk.AddDebugShot(shot, "fill");
    EXPECT_EQ(mBulk.GetDebugShotCount(), 32);
    mBulk.SetNow(1.0f);
    // The whole list is cleared, not just entry 0: the label of entry 1 is empty afterwards, and
    // the flag set by the earlier shot is gone.
    mBulk.AddDebugShot(cBulkActorAIManager::tDebugShot{}, "again");
    EXPECT_EQ(mBulk.GetDebugShotCount(), 1) << "the list is cleared and entry 0 reused";
    EXPECT_STREQ(mBulk.GetDebugShot(0).mLabel, "again frame<1.00>");
    EXPECT_FALSE(mBulk.GetDebugShot(0).mFlag);
    EXPECT_STREQ(mBulk.GetDebugShot(1).mLabel, "");
    mBulk.Init();
    EXPECT_EQ(mBulk.GetDebugShotCount(), 0);
}

TEST_F(BulkActors, TheDebugTextShowsEveryZoneTheTargetAndWhatEachCandidateSenses) {
    // The configuration is global and shared with the other tests, so its value is kept here and
    // put back at the end.
    const uint8_t shown = gConfig.npc_show_debug_info;
    gConfig.npc_show_debug_info = 1;
    // The cursor may be null; the later call with a target passes none either and still writes its
    // lines.
    mBulk.DebugText(0, nullptr, 0.01f);
    EXPECT_TRUE(mWorld.mLines.empty()) << "no bulk actors, nothing drawn";
    ASSERT_TRUE(mBulk.AddBulkActor(&mMerc));
    mBulk.SetNow(2.5f);
    tDebugTextCursor cursor;
    // Only the first viewport's draw writes it, and only while the NPC debug display is on.
    mBulk.DebugText(3, &cursor, 0.01f);
    gConfig.npc_show_debug_info = 0;
    mBulk.DebugText(0, &cursor, 0.01f);
    EXPECT_TRUE(mWorld.mLines.empty());
    EXPECT_FLOAT_EQ(cursor.mY, tDebugTextCursor{}.mY) << "the cursor stays";
    gConfig.npc_show_debug_info = 1;
    mBulk.DebugText(0, &cursor, 0.01f);
    // What an enemy without a target writes: seven lines for the zones, then NO TARGET and the
    // time. Nine lines at a step of 0.01 move the cursor to 0.09.
    const std::vector<std::string> alone = {"view",  "shoot",           "melee",        "hearing",  "alert",
                                            "immediate_threat", "prefer melee", "NO TARGET", "time 2.50"};
    EXPECT_EQ(mWorld.mLines, alone);
    EXPECT_FLOAT_EQ(cursor.mY, 0.09f) << "one step a line";
    EXPECT_EQ(mWorld.mDebugRays, 0);

    mWorld.mLines.clear();
    cBulkActorAIManager::tBulkActor* record = mBulk.FindBulkActor(&mMerc);
    // With a target, its name replaces NO TARGET, and what the candidate senses, whether it is
    // dead and its score follow the time.
    record->mCandidates[cBulkActorAIManager::CURRENT].mActor = &mPlayers[0];
    record->mCandidates[cBulkActorAIManager::CURRENT].mCanSee = true;
    record->mCandidates[cBulkActorAIManager::CURRENT].mScore = 37.5f;
    // Changed after the record was made, as the text reads the body type when it is drawn. A
    // looter has one zone more than a mercenary, the chase area, which appears as the fourth line.
    mMerc.mBodyType = cBulkActorAIManager::BODY_TYPE_LOOTER;
    mBulk.DebugText(0, nullptr, 0.01f);
    const std::vector<std::string> targeted = {
        "view",       "shoot",      "melee",           "chase area",      "hearing",          "alert",
        "immediate_threat", "prefer melee", "player_one", "time 2.50", "can see: true", "can hear: false",
        "is dead: false",   "score: 37.5000"};
    EXPECT_EQ(mWorld.mLines, targeted);
    EXPECT_EQ(mWorld.mDebugRays, 1) << "the aim ray of the lag tracker";
    gConfig.npc_show_debug_info = shown;
}

}  // namespace

namespace {

using namespace handlertest;

// Counts failed asserts through a replaced handler, so a test can go on after one and check that
// bad input was caught. Global because the handler is a plain function.
int32_t gAsserts = 0;
void CountAssert(const char*, const char*, int) { ++gAsserts; }

class cRideServices : public cDamageServices {
public:
    // Null means that the actor rides nothing, which is the state the blade cycle test relies on
    // for its third assert.
    cDynamicProp* mRidden = nullptr;
    bool mCarries = false;
    cDynamicProp* GetRiddenVehicle(cGameActor*) override { return mRidden; }
    bool PushableCarries(const cDynamicProp*, const cZombieInfo*) override { return mCarries; }
    void AttachZombieToPushable(cDynamicProp*, cZombieInfo*) override { Call("AttachZombieToPushable"); }
    void DetachZombieFromPushable(cDynamicProp*, cZombieInfo*) override { Call("DetachZombieFromPushable"); }
    // The state number becomes part of the logged name, so a count of "Play:885" checks the call
    // and its argument in one go. The bone is logged the same way below.
    void PlayZombieAnimation(cZombieInfo*, int32_t state, int32_t) override { Call("Play:" + std::to_string(state)); }
    void AttachPropToZombieBone(cDynamicProp*, cZombieInfo*, int32_t bone, bool) override {
        Call("AttachPropToZombieBone:" + std::to_string(bone));
    }
    void SetPusher(cDynamicProp*, cZombieInfo*) override { Call("SetPusher"); }
    void DropPushable(cZombieInfo*, cDynamicProp*) override { Call("DropPushable"); }
    bool HasExplosivePart(const cDynamicProp*) override { return true; }
    tExplosiveInfo GetExplosiveInfo(const cDynamicProp*) override {
        tExplosiveInfo info;
        info.mKind = 1;
        info.mRadius = 4.0f;
        return info;
    }
    // Set by hand, so the two seconds between ringing ears can be tested right at their edge.
    float mNow = 100.0f;
    float GetSceneTime() override { return mNow; }
    std::vector<std::string> mSounds;
    std::vector<int32_t> mTinnitus;
    void PostExplosionSound(const char* name, cDynamicProp*, int32_t) override { mSounds.push_back(name); }
    void PostTinnitus(int32_t proximity) override { mTinnitus.push_back(proximity); }
    // The listener is 5 away along z. The squared distance 25 lies between 16 and 36, the squares
    // of 4 and of 4 x 1.5, which makes the proximity 1.
    COORD3 GetListenerPosition() override { return COORD3(0.0f, 0.0f, 5.0f); }
    void HandlePropExpired(cGameActor*, cDynamicProp*) override { Call("HandlePropExpired"); }
};

class ZombieObjects : public ZombieDamage {
protected:
    void SetUp() override {
        // The base fixture installs its own services first, and the client's are then replaced.
        // Expectations about the client must therefore read mRide: mDamage[CLIENT] records nothing
        // in these tests.
        ZombieDamage::SetUp();
        mRide.mEnvironment = &Environment(CLIENT);
        mRide.mLocalUser = 1;
        mAI[CLIENT]->SetHandlerServices(&mRide);
    }
    cRideServices mRide;
};

TEST_F(ZombieObjects, TheBladeCycleKillTakesOnlyIndicesItHasAndNeedsTheBike) {
    const tAssertHook saved = gAssertHandler;
    gAssertHandler = CountAssert;
    gAsserts = 0;
    cZombieKilledByBladcycleBroadcastEvent kill;
    // Three bad events in turn, each with one thing wrong: the player index, the zombie index, and
    // last the missing bike with both indices valid. Each raises one assert and sends no damage,
    // so the handler ends before it uses the bad value.
    kill.mPlayerIndex = 9;
    kill.mZombieIndex = ZOMBIE_INDEX;
    Deliver(CLIENT, kill);
    EXPECT_EQ(gAsserts, 1) << "no player 9";
    kill.mPlayerIndex = 0;
    kill.mZombieIndex = ZOMBIE_INDEX + 1;
    Deliver(CLIENT, kill);
    EXPECT_EQ(gAsserts, 2) << "past the zombie records";
    kill.mZombieIndex = ZOMBIE_INDEX;
    Deliver(CLIENT, kill);
    EXPECT_EQ(gAsserts, 3) << "not on a bike";
    EXPECT_EQ(SentCount(cZombieTakingDamageBroadcastEvent::TYPE), 0);
    // Restored before the working case, so that an assert there is not quietly counted but reaches
    // the usual handler.
    gAssertHandler = saved;
    cDynamicProp* bike[2] = {};
    CreateEverywhere("Bike", bike);
    mRide.mRidden = bike[CLIENT];
    // There is no pump between the send and the checks. The zombie is already dead here, so the
    // client handles the damage it sends itself at once, besides passing it on.
    Deliver(CLIENT, kill);
    EXPECT_EQ(SentCount(cZombieTakingDamageBroadcastEvent::TYPE), 1);
    EXPECT_TRUE(Zombie(CLIENT)->IsDead()) << "the blade's damage, handled on the spot";
}

TEST_F(ZombieObjects, AZombieTakesAnObjectIntoItsHandsOrPushesAPushable) {
    cDynamicProp* props[2] = {};
    CreateEverywhere("Bat", props);
    cZombieInteractWithObjectBroadcastEvent take;
    // Action 0 takes the prop and 1 lets it go. An ordinary prop goes to bone 29 and is remembered
    // as the held prop, with OnNotify33 and OnNotify34 marking the two ends.
    take.mAction = 0;
    take.mZombie = Zombie(CLIENT);
    take.mProp = props[CLIENT];
    Deliver(CLIENT, take);
    EXPECT_EQ(mRide.Count("AttachPropToZombieBone:29"), 1);
    EXPECT_EQ(mPart.mHeldProp, props[CLIENT]);
    EXPECT_EQ(mAI[CLIENT]->Count("OnNotify33"), 1);
    cZombieInteractWithObjectBroadcastEvent drop = take;
    drop.mAction = 1;
    // Player 1 is the client's own, which makes this machine the owner. The owner is the one to
    // send the detach event, so that it goes out once and not from both machines.
    Zombie(CLIENT)->SetOwner(1);
    Deliver(CLIENT, drop);
    EXPECT_EQ(SentCount(cDetachPropFromZombieBroadcastEvent::TYPE), 1) << "the owner tells the others";
    EXPECT_EQ(mAI[CLIENT]->Count("OnNotify34"), 1);
    // From here the same prop counts as a pushable, and the same two events take the other path:
    // the zombie becomes its pusher instead of carrying it, and lets go through DropPushable.
    mRide.mExtensions[props[CLIENT]] = ePropExtension::PUSHABLE;
    Deliver(CLIENT, take);
    EXPECT_EQ(mRide.Count("SetPusher"), 1);
    Deliver(CLIENT, drop);
    EXPECT_EQ(mRide.Count("DropPushable"), 1);
    EXPECT_EQ(mPart.mInteractionTarget, nullptr);
}

TEST_F(ZombieObjects, ARideTakesTheUsersOwnershipAndARideOnAnotherPushableEndsIt) {
    cDynamicProp* cart[2] = {};
    cDynamicProp* other[2] = {};
    CreateEverywhere("Cart", cart);
    CreateEverywhere("Barrow", other);
    mRide.mExtensions[cart[CLIENT]] = ePropExtension::PUSHABLE;
    mRide.mExtensions[other[CLIENT]] = ePropExtension::PUSHABLE;
    // The player pushing the cart is player 0, the remote one. The zombie is given to player 1
    // further down, so the change of owner to 0 can be seen.
    mRide.mPushableUsers[cart[CLIENT]] = Player(CLIENT, 0);
    mRide.mCarries = true;
    cAttachZombieToMoveableBroadcastEvent ride;
    ride.mType = 0;
    ride.mZombie = Zombie(CLIENT);
    ride.mProp = cart[CLIENT];
    Zombie(CLIENT)->SetOwner(1);
    Deliver(CLIENT, ride);
    EXPECT_EQ(mRide.Count("AttachZombieToPushable"), 1);
    EXPECT_EQ(Zombie(CLIENT)->GetOwner(), 0) << "the pushing player owns it";
    EXPECT_EQ(mRide.Count("Play:885"), 1);
    EXPECT_EQ(Zombie(CLIENT)->mDesiredState, ZOMBIESTATE_RIDINGPUSHABLE);
    EXPECT_EQ(mPart.mRideProp, cart[CLIENT]);
    // The zombie now has a hit from another pushable on record, so the same ride event ends the
    // ride instead of renewing it: it is detached, and the number of attachments stays at 1.
    mPart.mLastHitProp = other[CLIENT];
    // Set by hand so that its clearing can be observed. A lock left behind after the ride would
    // keep the ownership from changing later.
    Zombie(CLIENT)->GetDeadReckonInfo()->mFlags |= tZombieDeadReckonInfo::OWNERSHIP_LOCK;
    Deliver(CLIENT, ride);
    EXPECT_EQ(mRide.Count("DetachZombieFromPushable"), 1);
    EXPECT_FALSE(Zombie(CLIENT)->IsOwnershipLocked());
    EXPECT_EQ(mRide.Count("AttachZombieToPushable"), 1);
}

TEST_F(ZombieObjects, AnExplosionSoundsByItsNameAndRingsTheEarsAtMostOnceInTwoSeconds) {
    cDynamicProp* bomb[2] = {};
    CreateEverywhere("Dynamite", bomb);
    cExplosiveExplodeBroadcastEvent explode;
    explode.mProp = bomb[CLIENT];
    // The bomb is held by the client's own player as it explodes, so it has to be released before
    // it is gone. That is what the expired prop and the release notification below check.
    mRide.mHolders[bomb[CLIENT]] = Player(CLIENT, 1);
    Deliver(CLIENT, explode);
    ASSERT_EQ(mRide.mSounds.size(), 1u);
    EXPECT_EQ(mRide.mSounds[0], "Explode") << "an item without a name";
    EXPECT_EQ(mRide.mTinnitus, std::vector<int32_t>{1}) << "5 away from a radius of 4: inside 4 x 1.5";
    EXPECT_EQ(mRide.Count("HandlePropExpired"), 1);
    EXPECT_EQ(mAI[CLIENT]->Count("NotifyPropReleased"), 1);
    // The first ringing was at 100. At 101.9 just 1.9 seconds have passed and the ears stay quiet;
    // at 102.0 the full two have and they ring again, so the limit itself is included.
    mRide.mNow = 101.9f;
    Deliver(CLIENT, explode);
    EXPECT_EQ(mRide.mTinnitus.size(), 1u);
    mRide.mNow = 102.0f;
    Deliver(CLIENT, explode);
    EXPECT_EQ(mRide.mTinnitus.size(), 2u);
}

}  // namespace
