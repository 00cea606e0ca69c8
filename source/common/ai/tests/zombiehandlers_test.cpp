// The zombie handlers between the two machines of a session: destroy acknowledgements, dead poses,
// props leaving zombies, and the pure rules the damage and explosion handlers use.
#include <gtest/gtest.h>

#include "source/common/ai/tests/handlertestworld.h"

namespace {

using namespace handlertest;

// The session answers and the zombie manager's queue, as the destroy handler asks them.
class cZombieServices : public cRecordingHandlerServices {
public:
    int32_t mSessionMode = 2;
    int32_t mPlayers = 1;
    int32_t mZombieCount = 0;
    std::vector<int32_t> mAcquired;
    int32_t GetSessionMode() override { return mSessionMode; }
    int32_t GetSessionPlayerCount() override { return mPlayers; }
    int32_t GetZombieCount() override { return mZombieCount; }
    void AcquireZombieForUse(cZombieInfo*, int32_t mode) override { mAcquired.push_back(mode); }
    void DestroyZombieNow(cZombieInfo*) override { Call("DestroyZombieNow"); }
    int32_t mPoseCount = 0;
    int32_t mPosedAt = -1;
    int32_t GetActiveBattlePoseCount() override { return mPoseCount; }
    void PoseZombieInBattle(cZombieInfo*, int32_t index) override { mPosedAt = index; }
    void CompareZombieSync(const cZombieSyncCheckBroadcastEvent&) override { Call("CompareZombieSync"); }
    void EndZombieLatch(cZombieInfo*) override { Call("EndZombieLatch"); }
    cDynamicProp* mStuckPart = nullptr;
    cDynamicProp* mAttached = nullptr;
    int32_t mAttachBone = -1;
    cDynamicProp* GetStuckPart(cDynamicProp*) override { return mStuckPart; }
    void NoteWeaponStuckInZombie(cGameActor*) override { Call("NoteWeaponStuckInZombie"); }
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

class ZombieHandlers : public cHandlerWorld {
protected:
    void SetUp() override {
        cHandlerWorld::SetUp();
        for (int32_t machine : {HOST, CLIENT}) mAI[machine]->SetHandlerServices(&mZombies[machine]);
    }
    cDestroyZombieBroadcastEvent Destroy(int32_t machine, int32_t action, int32_t player) {
        cDestroyZombieBroadcastEvent destroy;
        destroy.Set(action, Zombie(machine), player);
        return destroy;
    }
    cZombieServices mZombies[2];
};

TEST_F(ZombieHandlers, DestroyAcknowledgementsSaturateByTheSessionModeAndPlayerFourCompletesAtOnce) {
    struct tCase {
        int32_t mMode;
        int32_t mPlayers;
        int32_t mSends;
        int32_t mAcks;
    };
    // Mode 0 completes at the session's player count, mode 1 at two, no session at once.
    for (const tCase& each : {tCase{0, 3, 1, 1}, tCase{0, 3, 2, 2}, tCase{0, 3, 3, 4}, tCase{1, 3, 1, 1},
                              tCase{1, 3, 2, 4}, tCase{2, 3, 1, 4}}) {
        Zombie(CLIENT)->mOwnerBits = 0x3;
        mZombies[CLIENT].mSessionMode = each.mMode;
        mZombies[CLIENT].mPlayers = each.mPlayers;
        for (int32_t n = 0; n < each.mSends; ++n) {
            cDestroyZombieBroadcastEvent destroy = Destroy(CLIENT, 0, 0);
            Deliver(CLIENT, destroy);
        }
        EXPECT_EQ(Zombie(CLIENT)->GetDestroyAcks(), each.mAcks) << "mode " << each.mMode << " sends " << each.mSends;
        EXPECT_EQ(Zombie(CLIENT)->mOwnerBits & 0x7u, 0x3u) << "the owner stays";
    }
    for (int32_t mode : {0, 1, 2}) {
        Zombie(CLIENT)->mOwnerBits = 0;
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
    Deliver(CLIENT, remote);
    EXPECT_EQ(mZombies[CLIENT].mAcquired, std::vector<int32_t>{1});
    cDestroyZombieBroadcastEvent updating = Destroy(CLIENT, 0, 0);
    Deliver(CLIENT, updating);
    EXPECT_EQ(mZombies[CLIENT].mAcquired.size(), 1u) << "action 0 on an updating zombie queues nothing";
    zombie->mUpdating = false;
    Deliver(CLIENT, updating);
    EXPECT_EQ(mZombies[CLIENT].mAcquired.size(), 2u);
    zombie->mOwnerBits |= cZombieInfo::OWNER_TAKEN_FOR_UPDATE;
    Deliver(CLIENT, updating);
    cDestroyZombieBroadcastEvent local = Destroy(CLIENT, 1, mSession.Scene(CLIENT).GetLocalUserPlayer());
    zombie->mOwnerBits = 0;
    Deliver(CLIENT, local);
    EXPECT_EQ(mZombies[CLIENT].mAcquired.size(), 2u);

    cDestroyZombieBroadcastEvent now = Destroy(CLIENT, 2, 0);
    Deliver(CLIENT, now);
    EXPECT_EQ(mZombies[CLIENT].Count("DestroyZombieNow"), 1);
    mZombies[CLIENT].mAcquired.clear();
    mZombies[CLIENT].mZombieCount = ZOMBIE_INDEX + 3;
    cDestroyZombieBroadcastEvent all = Destroy(CLIENT, 3, 0);
    all.mZombie = nullptr;
    Deliver(CLIENT, all);
    EXPECT_EQ(mZombies[CLIENT].mAcquired, std::vector<int32_t>{3}) << "every zombie record, in mode 3";
    cDestroyZombieBroadcastEvent other = Destroy(CLIENT, 4, 0);
    Deliver(CLIENT, other);
    EXPECT_EQ(mZombies[CLIENT].mAcquired.size(), 1u);
}

TEST_F(ZombieHandlers, ABulkDestroyRunsOnlyItsCountedEntriesOnEveryMachine) {
    cBulkDestroyZombieBroadcastEvent batch;
    for (cDestroyZombieBroadcastEvent& entry : batch.mEntries) entry.Set(1, Zombie(HOST), 4);
    batch.mNumData = 0;
    SendAndPump(HOST, batch, BROADCAST_NORMAL);
    EXPECT_EQ(Zombie(CLIENT)->GetDestroyAcks(), 0);
    EXPECT_EQ(Zombie(HOST)->GetDestroyAcks(), 0);
    batch.mNumData = 1;
    batch.mEntries[0].Set(0, Zombie(HOST), 0);
    SendAndPump(HOST, batch, BROADCAST_NORMAL);
    EXPECT_EQ(Zombie(CLIENT)->GetDestroyAcks(), 4) << "no session: complete at once; the second entry is not run";
    EXPECT_EQ(mZombies[CLIENT].mAcquired, std::vector<int32_t>{}) << "action 0 on an updating zombie";
}

TEST_F(ZombieHandlers, ADeadPoseOutsideZeroToThreeAndAnInactiveZombieChangeNothing) {
    cSyncZombieDeadPoseBroadcastEvent sync;
    sync.mZombie = Zombie(HOST);
    sync.mPose = 3;
    SendAndPump(HOST, sync);
    EXPECT_EQ(Zombie(CLIENT)->mDeadPose, 3);
    sync.mZombie = Zombie(CLIENT);
    for (int32_t pose : {4, -1, 15}) {
        sync.mPose = pose;
        Deliver(CLIENT, sync);
        EXPECT_EQ(Zombie(CLIENT)->mDeadPose, 3) << pose;
    }
    Zombie(CLIENT)->mFlags &= ~cZombieInfo::FLAG_ACTIVE;
    sync.mPose = 1;
    Deliver(CLIENT, sync);
    EXPECT_EQ(Zombie(CLIENT)->mDeadPose, 3);
}

TEST_F(ZombieHandlers, APropLeavesAZombieOnEveryMachineAndACollidingProjectileIsAnnounced) {
    cDynamicProp* spear[2] = {};
    CreateEverywhere("Spear", spear);
    cDetachPropFromZombieBroadcastEvent detach(Zombie(HOST), spear[HOST]);
    SendAndPump(HOST, detach);
    for (int32_t machine : {HOST, CLIENT}) {
        EXPECT_EQ(mZombies[machine].Count("ReleaseAttachments"), 1);
        const auto* note = mAI[machine]->Find("OnPropLeftZombie");
        ASSERT_NE(note, nullptr);
        EXPECT_EQ(note->mArguments[0], reinterpret_cast<uintptr_t>(spear[machine]));
        EXPECT_EQ(note->mArguments[1], reinterpret_cast<uintptr_t>(Zombie(machine)));
    }
    cDetachPropFromZombieBroadcastEvent noZombie(nullptr, spear[HOST]);
    SendAndPump(HOST, noZombie);
    EXPECT_EQ(mZombies[CLIENT].Count("ReleaseAttachments"), 1);

    cProjectileIsCollidingWithZombieBroadcastEvent hit;
    hit.mProp = spear[CLIENT];
    hit.mZombie = Zombie(CLIENT);
    Deliver(CLIENT, hit);
    EXPECT_EQ(mAI[CLIENT]->Count("OnNotify155"), 1);
    Zombie(CLIENT)->mFlags &= ~cZombieInfo::FLAG_ACTIVE;
    Deliver(CLIENT, hit);
    EXPECT_EQ(mAI[CLIENT]->Count("OnNotify155"), 1) << "an inactive zombie is out of play";
}

TEST_F(ZombieHandlers, AHealthChangeThatKillsTellsTheKillOnceWithTheNewHealthAndNeverRevives) {
    cZombieInfo* zombie = Zombie(CLIENT);
    zombie->mHealth = 40.0f;
    cZombieHealthChangeBroadcastEvent hurt(zombie, 10.0f, Player(CLIENT, 0), nullptr, 7, -1);
    Deliver(CLIENT, hurt);
    EXPECT_FLOAT_EQ(zombie->mHealth, 10.0f);
    EXPECT_EQ(mAI[CLIENT]->Count("OnNotify61"), 0);
    cZombieHealthChangeBroadcastEvent kill(zombie, -5.0f, Player(CLIENT, 0), nullptr, 7, -1);
    // The record only lives while the notification is delivered; what it said is read there.
    Deliver(CLIENT, kill);
    EXPECT_TRUE(zombie->IsDead());
    ASSERT_EQ(mAI[CLIENT]->Count("OnNotify61"), 1);
    EXPECT_EQ(mAI[CLIENT]->Find("OnNotify61")->mArguments[1], reinterpret_cast<uintptr_t>(zombie));
    Deliver(CLIENT, kill);
    EXPECT_EQ(mAI[CLIENT]->Count("OnNotify61"), 1) << "already dead";
    cZombieHealthChangeBroadcastEvent noActor(zombie, 50.0f, nullptr, nullptr, 7, -1);
    Deliver(CLIENT, noActor);
    EXPECT_FLOAT_EQ(zombie->mHealth, -5.0f);
}

TEST_F(ZombieHandlers, FadingPosingSyncChecksAndTargetChangesTakeOnlyWhatThePeerMayName) {
    cZombieInfo* zombie = Zombie(CLIENT);
    cZombieStartFadeOutBroadcastEvent fade(zombie);
    Deliver(CLIENT, fade);
    EXPECT_EQ(mZombies[CLIENT].mAcquired, std::vector<int32_t>{1}) << "without a body part it is queued";
    tZombieBodyPart part;
    zombie->mBodyPart = &part;
    Deliver(CLIENT, fade);
    EXPECT_EQ(part.mFadeTimer, 0.0f);
    EXPECT_EQ(mZombies[CLIENT].mAcquired.size(), 1u);
    zombie->mBodyPart = nullptr;

    cGrellPosedZombieBroadcastEvent posed;
    posed.mZombie = zombie;
    posed.mPosedIndex = 2;
    Deliver(CLIENT, posed);
    EXPECT_EQ(mZombies[CLIENT].mPosedAt, -1) << "no battle running";
    mZombies[CLIENT].mPoseCount = 3;
    for (int32_t index : {3, -1}) {
        posed.mPosedIndex = index;
        Deliver(CLIENT, posed);
        EXPECT_EQ(mZombies[CLIENT].mPosedAt, -1) << index;
    }
    posed.mPosedIndex = 2;
    Deliver(CLIENT, posed);
    EXPECT_EQ(mZombies[CLIENT].mPosedAt, 2);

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
    change.Set(zombie, target);
    Deliver(CLIENT, change);
    EXPECT_EQ(bulk.FindBulkActor(zombie), nullptr) << "a zombie with no record gets none";
    zombie->mBodyType = 24;
    ASSERT_TRUE(bulk.AddBulkActor(zombie));
    EXPECT_EQ(bulk.GetMercenaryCount(), 1);
    Deliver(CLIENT, change);
    EXPECT_EQ(bulk.FindBulkActor(zombie)->mTarget.mActor, Player(CLIENT, 0));
    EXPECT_EQ(bulk.FindBulkActor(zombie)->mTarget.mLastKnownTime, 4.0f);
}

TEST_F(ZombieHandlers, ExplodedLimbsKillOnlyWhenBothBitsAreSetAndEndALatchThatIsNotAFlameThrower) {
    cDynamicProp* props[2] = {};
    CreateEverywhere("FlameThrower", props);
    cZombieInfo* zombie = Zombie(CLIENT);
    tZombieBodyPart part;
    part.mLatched = true;
    part.mLatchProp = props[CLIENT];
    zombie->mBodyPart = &part;
    cZombieExplodeLimbsBroadcastEvent explode;
    explode.mZombie = zombie;
    explode.mActor = Player(CLIENT, 0);
    explode.mFlags[0] = true;
    Deliver(CLIENT, explode);
    EXPECT_EQ(mAI[CLIENT]->Count("OnNotify63"), 1);
    EXPECT_EQ(mAI[CLIENT]->Count("OnNotify61"), 0) << "one bit is not a kill";
    EXPECT_EQ(mZombies[CLIENT].Count("EndZombieLatch"), 0) << "a flame thrower's latch stays";
    EXPECT_GT(zombie->mHealth, 0.0f);
    part.mLatchProp = nullptr;
    explode.mFlags[1] = true;
    Deliver(CLIENT, explode);
    EXPECT_EQ(mZombies[CLIENT].Count("EndZombieLatch"), 1);
    EXPECT_EQ(mAI[CLIENT]->Count("OnNotify61"), 1);
    EXPECT_EQ(zombie->mHealth, 0.0f);
    EXPECT_TRUE(zombie->IsDead());
    Deliver(CLIENT, explode);
    EXPECT_EQ(mAI[CLIENT]->Count("OnNotify61"), 1) << "a dead zombie is not killed again";
    EXPECT_EQ(mAI[CLIENT]->Count("OnNotify63"), 3);
    zombie->mBodyPart = nullptr;
}

TEST_F(ZombieHandlers, AStuckWeaponIsReleasedByItsHolderAndAttachedOnlyWhileItHasHealth) {
    cDynamicProp* spear[2] = {};
    cDynamicProp* tip[2] = {};
    CreateEverywhere("Spear", spear);
    CreateEverywhere("SpearTip", tip);
    cAttachPropToZombieBroadcastEvent attach(Player(CLIENT, 0), Zombie(CLIENT), spear[CLIENT], 14, 2, QUAT(),
                                             COORD3(0.0f, 0.0f, 0.0f), false);
    mZombies[CLIENT].mHeld = spear[CLIENT];
    mZombies[CLIENT].mStuckPart = tip[CLIENT];
    Deliver(CLIENT, attach);
    EXPECT_EQ(mAI[CLIENT]->Count("NotifyPropReleased"), 1);
    EXPECT_EQ(mZombies[CLIENT].Count("NoteWeaponStuckInZombie"), 1);
    EXPECT_EQ(mZombies[CLIENT].mAttached, nullptr) << "a prop without health stays off";
    mZombies[CLIENT].mPropHealth = 10.0f;
    Deliver(CLIENT, attach);
    EXPECT_EQ(mZombies[CLIENT].mAttached, tip[CLIENT]) << "the stuck part the prop names";
    EXPECT_EQ(mZombies[CLIENT].mAttachBone, 14);
    const auto* note = mAI[CLIENT]->Find("OnNotify20");
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(note->mArguments[1], reinterpret_cast<uintptr_t>(tip[CLIENT]));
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
    Deliver(CLIENT, create);
    EXPECT_EQ(mZombies[CLIENT].Count("CreateItem"), 1);
    EXPECT_EQ(mZombies[CLIENT].Count("AttachPropToZombieBone"), 0) << "no environment to make it in";
    mZombies[CLIENT].mEnvironment = &Environment(CLIENT);
    Deliver(CLIENT, create);
    ASSERT_NE(mZombies[CLIENT].mLastCreated, nullptr);
    EXPECT_EQ(mZombies[CLIENT].mAttached, mZombies[CLIENT].mLastCreated);
    EXPECT_EQ(mZombies[CLIENT].mAttachBone, 29);
    EXPECT_EQ(mZombies[CLIENT].Count("RegisterZombieProp"), 1);
    EXPECT_EQ(mAI[CLIENT]->Count("OnNotify20"), 0) << "the minigame manager alone hears of it";
    create.mAttach.mZombie = nullptr;
    Deliver(CLIENT, create);
    EXPECT_EQ(mZombies[CLIENT].Count("RegisterZombieProp"), 1);
}

TEST(ZombieHandlerRules, TheSlicedHalfMirrorsItsAnimationByTheHitTypesTable) {
    using broadcasthandlers::MirrorSlicedAnimation;
    EXPECT_EQ(MirrorSlicedAnimation(0x11ad3f72, 0), 0x6e51d8beu);
    EXPECT_EQ(MirrorSlicedAnimation(0x6e51d8be, 0), 0x11ad3f72u);
    EXPECT_EQ(MirrorSlicedAnimation(0x0fc5d121, 0), 0x1b44e908u);
    EXPECT_EQ(MirrorSlicedAnimation(0xc7c10fa1, 0), 0x57f2dd4du);
    EXPECT_EQ(MirrorSlicedAnimation(0xb1015c10, 44), 0xc7c10fa1u);
    EXPECT_EQ(MirrorSlicedAnimation(0x12345678, 0), 0x12345678u);
    EXPECT_EQ(MirrorSlicedAnimation(0xbf9d1312, 2), 0x11ad3f72u);
    EXPECT_EQ(MirrorSlicedAnimation(0x1b44e908, 2), 0xbf9d1312u);
    EXPECT_EQ(MirrorSlicedAnimation(0x11ad3f72, 2), 0x11ad3f72u) << "not in the bone table";
    EXPECT_EQ(MirrorSlicedAnimation(0x9e3f4a79, 2), 0x9e3f4a79u);
}

TEST(ZombieHandlerRules, ExplosionProximityIsZeroOneOrHundredByTheTwoScaledRadii) {
    using broadcasthandlers::ExplosionProximity;
    // Radius 4: the big circle is 4 (d squared 16), the small one 6 (d squared 36).
    EXPECT_EQ(ExplosionProximity(4.0f, 15.9f, 1.0f, 1.5f), 0);
    EXPECT_EQ(ExplosionProximity(4.0f, 16.0f, 1.0f, 1.5f), 1);
    EXPECT_EQ(ExplosionProximity(4.0f, 35.9f, 1.0f, 1.5f), 1);
    EXPECT_EQ(ExplosionProximity(4.0f, 36.0f, 1.0f, 1.5f), 100);
}

}  // namespace

namespace {

TEST(BulkActorAIManager, KeepsAtMost32MercenariesAndLootersAndCountsEachKind) {
    cBulkActorAIManager bulk(nullptr);
    cZombieInfo zombies[34];
    zombies[0].mBodyType = 28;
    EXPECT_FALSE(bulk.AddBulkActor(&zombies[0])) << "a gas zombie is no bulk actor";
    for (int32_t i = 1; i < 34; ++i) zombies[i].mBodyType = i % 2 ? 22 : 25;
    for (int32_t i = 1; i <= 32; ++i) EXPECT_TRUE(bulk.AddBulkActor(&zombies[i])) << i;
    EXPECT_FALSE(bulk.AddBulkActor(&zombies[33]));
    EXPECT_FALSE(bulk.AddBulkActor(&zombies[1])) << "once only";
    EXPECT_EQ(bulk.GetLooterCount(), 16);
    EXPECT_EQ(bulk.GetMercenaryCount(), 16);
    bulk.RemoveBulkActor(&zombies[1]);
    EXPECT_EQ(bulk.GetLooterCount(), 15);
    EXPECT_TRUE(bulk.AddBulkActor(&zombies[33]));
}

}  // namespace
