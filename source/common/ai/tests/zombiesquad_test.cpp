// The squad step and the squad tests on a scripted squad: member records of the bulk actor AI manager
// are written by hand, the step copies them, and the tests answer from them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>

#include "source/common/ai/tests/squadtestworld.h"
#include "source/common/assets/assetmanagers/zombieroutines.h"

using squadtest::cSquadTestWorld;

namespace {

// MERC and LOOTER are body type numbers, handed to Make as its second argument. The state machine
// test uses the same two: a dead 23 ends in MERCSTATE_DEAD and a dead 22 in LOOTERSTATE_DEAD.
constexpr int32_t MERC = 23;
constexpr int32_t LOOTER = 22;

// gtest builds a new fixture object for each test, so the tuning, clock, squad and target view
// that one test sets do not reach the next. Unless a test places them elsewhere, the zombie stands
// at the origin facing +z and mActor stands at z = 8. The distances expected below are counted
// from there.
class ZombieSquadTest : public ::testing::Test, public cSquadTestWorld {};

TEST_F(ZombieSquadTest, TheStepCopiesTheMemberRecord) {
    // Moving the clock off zero lets the retarget time checked below be told from a field that was
    // left unset.
    mWorld.AdvanceClock(50.0f);
    cZombieInfo& merc = Make(1, MERC, MERCSTATE_IDLE);
    Order(merc);
    cBulkActorAIManager::tBulkActor& member = Member(merc);
    member.mLeftClear = true;
    member.mShotAllowed = true;
    member.mMeleeAllowed[0] = member.mMeleeAllowed[1] = true;
    member.mCloseIn = true;
    member.mSecondTargetPoint = COORD3(1.0f, 2.0f, 3.0f);
    // The last known position is z = 7 while the actor stands at z = 8, so the predicted point
    // shows which of the two the step took.
    member.mCandidates[cBulkActorAIManager::CURRENT].mLastKnownPosition = COORD3(0.0f, 0.0f, 7.0f);
    // The two ints lend only their addresses and are no props. The step may copy and compare these
    // pointers, but code that reads through them would break this test.
    int gun = 0, grenade = 0;
    member.mItems[0] = reinterpret_cast<const cProp*>(&grenade);
    member.mItems[1] = reinterpret_cast<const cProp*>(&gun);
    // This bit does not come from the member record. It is raised beforehand to show that the step
    // keeps it while it writes its own bits.
    merc.GetUpdateInfo()->mSquadFlags = tZombieUpdateInfo::SQUAD_TARGET_SEEN;

    merc.SyncSquadMember(Scene());
    const tZombieUpdateInfo& info = *merc.GetUpdateInfo();
    EXPECT_EQ(GetSquadActorTarget(&merc), &mActor);
    // The whole word is compared, not single bits, so a flag raised by mistake fails here too. The
    // awareness comes from Order, which gives the member its current target.
    EXPECT_EQ(info.mSquadFlags, tZombieUpdateInfo::SQUAD_TARGET_SEEN | zombiesquad::AWARE | zombiesquad::SIDE_A_FREE |
                                    zombiesquad::SHOT_ALLOWED | zombiesquad::MELEE_ALLOWED | zombiesquad::CLOSE_IN);
    EXPECT_NE(info.mProbeStatus & tZombieUpdateInfo::PROBE_IN_VIEW, 0);
    // A present actor is aimed at where it was last seen.
    EXPECT_FLOAT_EQ(info.mPredictedTargetPoint.z, 7.0f);
    EXPECT_FLOAT_EQ(info.mLastSeenTargetPoint.y, 2.0f);
    EXPECT_FLOAT_EQ(info.mLastRetargetTime, 50.0f);
    EXPECT_EQ(info.mWeaponSlots[0], &grenade);
    EXPECT_EQ(info.mWeaponSlots[1], &gun);
    // -1 stands for no blocker, since 0 and up can be zombie indices. FindMercInLineOfFire answers
    // in the same way.
    EXPECT_EQ(info.mLineOfFireBlocker, -1);

    // One melee part alone allows no strike; an actor that is away is aimed at where it stands.
    member.mMeleeAllowed[1] = false;
    // The bit was up after the first step, so the second has to take it down again and not merely
    // add to what is there. The reference info still points at the live record and sees the
    // change.
    member.mCandidates[cBulkActorAIManager::CURRENT].mInView = false;
    // With the target no longer present, the aim goes from the last known z = 7 to the actor's own
    // z = 8.
    mSquadServices.mView.mPresent = false;
    merc.SyncSquadMember(Scene());
    EXPECT_EQ(info.mSquadFlags & zombiesquad::MELEE_ALLOWED, 0u);
    EXPECT_EQ(info.mProbeStatus & tZombieUpdateInfo::PROBE_IN_VIEW, 0);
    EXPECT_FLOAT_EQ(info.mPredictedTargetPoint.z, 8.0f);
}

TEST_F(ZombieSquadTest, TheStepSkipsWhatItCannotSpeakFor) {
    const struct {
        const char* mWhat;
        int32_t mOwner;
        bool mPose;
        bool mDead;
        bool mMember;
        bool mCopied;
    } cases[] = {
        {"local member", 0, true, false, true, true},   {"owned by nobody", 4, true, false, true, false},
        {"no pose buffer", 0, false, false, true, false}, {"dead", 0, true, true, true, false},
        {"not a member", 0, true, false, false, false},
    };
    // Each row builds the mercenary at index 1 again and spoils one condition, with the first row
    // as the control. A row that expects no copy would pass for the wrong reason if the shot were
    // not allowed in the member record, so that is set in all of them.
    for (const auto& c : cases) {
        cZombieInfo& merc = Make(1, MERC, MERCSTATE_IDLE);
        Order(merc);
        // This has to come before the row's removal from the squad, as there is a member record to
        // write to only while the mercenary is a member.
        Member(merc).mShotAllowed = true;
        merc.SetOwner(c.mOwner);
        if (!c.mPose) merc.mPoseBuffer = nullptr;
        if (c.mDead) merc.SetHealth(0.0f);
        if (!c.mMember) mSquad.RemoveBulkActor(&merc);
        merc.SyncSquadMember(Scene());
        EXPECT_EQ((Flags(merc) & zombiesquad::SHOT_ALLOWED) != 0, c.mCopied) << c.mWhat;
        // Index 1 is freed for the next row. In the "not a member" row this is the second removal
        // of the same zombie, which the squad has to put up with.
        mSquad.RemoveBulkActor(&merc);
    }
}

TEST_F(ZombieSquadTest, ADodgeIsDueAfterMoreHitsThanTheTuningWithinItsTimer) {
    mBehaviour.mHitsBeforeDodge = 2;
    mBehaviour.mDodgeTimer = 2.0f;
    // At time 10 with a timer of 2 s, hits from 8.0 on count. Hits at 9.5 and 9.0 are two, which
    // is not more than the tuning's 2. Adding 8.5 makes three and the dodge is due. With 7.0 in
    // its place the third hit is 3 s old and drops out, leaving two again.
    mWorld.AdvanceClock(10.0f);
    const struct {
        std::vector<float> mHitTimes;
        bool mDue;
    } cases[] = {{{9.5f, 9.0f}, false}, {{9.5f, 9.0f, 8.5f}, true}, {{9.5f, 9.0f, 7.0f}, false}, {{}, false}};
    for (const auto& c : cases) {
        cZombieInfo& merc = Make(1, MERC, MERCSTATE_IDLE);
        cBulkActorAIManager::tBulkActor& member = Member(merc);
        for (float time : c.mHitTimes) member.mHits.Add(time, 1.0f, tTimedEntryList::NO_KIND, 0.0f);
        merc.SyncSquadMember(Scene());
        EXPECT_EQ((Flags(merc) & zombiesquad::DODGE_DUE) != 0, c.mDue) << c.mHitTimes.size();
        mSquad.RemoveBulkActor(&merc);
    }
}

TEST_F(ZombieSquadTest, SectorEntriesCountFromBehind) {
    // The ten rows fit sectors counted from behind with one centred straight ahead. Eight sectors
    // are 45 degrees wide: 100 degrees is 2.2 sectors to the right, rounded to 2, so 4 + 2 = 6,
    // and 180 degrees gives 4 + 4 = 8, which wraps to 0. Five sectors are 72 degrees wide: the
    // middle one ends at 36, so 35 is still entry 2 and 37 is entry 3.
    cZombieInfo& merc = Make(1, MERC, MERCSTATE_IDLE);
    const struct {
        int32_t mCount;
        float mDegrees;
        int32_t mEntry;
    } cases[] = {{8, 0.0f, 4},    {8, 180.0f, 0}, {8, -179.0f, 0}, {8, 100.0f, 6}, {8, -80.0f, 2},
                 {5, 0.0f, 2},    {5, 35.0f, 2},  {5, -35.0f, 2},  {5, 37.0f, 3}, {5, 179.0f, 4}};
    for (const auto& c : cases) {
        // Degrees become radians, and the sine goes to x and the cosine to z, so 0 points along
        // +z, where the mercenary faces, and positive angles turn towards +x.
        const float angle = c.mDegrees * 0.017453292f;
        EXPECT_EQ(merc.PickSectorEntry(c.mCount, COORD3(std::sin(angle) * 5.0f, 0.0f, std::cos(angle) * 5.0f)), c.mEntry)
            << c.mCount << " " << c.mDegrees;
    }
    // Without an unfinished path the middle entry.
    EXPECT_EQ(merc.PickSectorEntryToPath(5), 2);
    tPathRecord& path = merc.GetUpdateInfo()->mPathTrack;
    path.AddPoint(merc.GetPosition());
    path.AddPoint(COORD3(0.0f, 0.0f, -4.0f));
    // The cursor marks the point being walked to. At 1 it is the one 4 m behind the mercenary, so
    // the direction is 180 degrees and the entry is 0; the first point is his own position and
    // would give no direction.
    path.mCursor = 1;
    EXPECT_EQ(merc.PickSectorEntryToPath(8), 0);
}

TEST_F(ZombieSquadTest, TheFacingLimitIsTwentyFiveDegrees) {
    cZombieInfo& merc = Make(1, MERC, MERCSTATE_IDLE);
    Order(merc);
    merc.SyncSquadMember(Scene());
    // 24.9 and 25.1 pin the limit from both sides. The mercenary turns while the target stays
    // straight ahead, and no new step runs in between, so the test has to read his present
    // heading.
    for (float degrees : {20.0f, 24.9f, 25.1f, 40.0f}) {
        merc.mHeading = degrees * 0.017453292f;
        EXPECT_EQ(merc.IsTargetOutsideFacing(), degrees > 25.0f) << degrees;
    }
}

TEST_F(ZombieSquadTest, AGrenadeNeedsNoFellowNearTheTargetAndNoVehicleComing) {
    mBehaviour.mRangeGrenadeMin = 5.0f;
    mBehaviour.mRangeGrenadeMax = 20.0f;
    mBehaviour.mGrenadeMinMissTargetDist = 3.0f;
    mBehaviour.mGrenadeCooldownTime = 2.0f;
    // At time 100 the 2 s cooldown is long over and the target's 8 m lie between 5 and 20, so the
    // first check passes. The later ones then spoil one condition after another.
    mWorld.AdvanceClock(100.0f);
    cZombieInfo& merc = Make(1, MERC, MERCSTATE_AIM);
    Order(merc);
    merc.SyncSquadMember(Scene());
    EXPECT_TRUE(merc.GrenadeTest());
    EXPECT_TRUE(IsGrenadeDistanceOk(mSquad, &merc));

    // The fellow at z = 6 is 2 m from the target at z = 8, under the 3 m the tuning asks for.
    // Moved to z = 4 he is 4 m away and the throw is allowed again.
    cZombieInfo& fellow = Make(2, MERC, MERCSTATE_AIM, COORD3(0.0f, 0.0f, 6.0f));
    EXPECT_FALSE(IsGrenadeDistanceOk(mSquad, &merc)) << "2 m from the target";
    EXPECT_FALSE(merc.GrenadeTest());
    fellow.StorePosition(COORD3(0.0f, 0.0f, 4.0f));
    EXPECT_TRUE(merc.GrenadeTest()) << "4 m from the target";

    // A car at 30 km/h 8 m away covers 25 m: coming straight at the mercenary it forbids the throw.
    mSquadServices.mView.mRidesVehicle = true;
    mSquadServices.mView.mVehicleSpeedKmh = 30.0f;
    mSquadServices.mView.mVehiclePosition = mActor.GetPosition();
    // Half a turn points the car down -z, at the mercenary. 30 km/h is 8.33 m/s, so the 25 m stand
    // for a lead of 3 s, more than the 8 m between them.
    mSquadServices.mView.mVehicleHeading = 3.14159265f;
    EXPECT_FALSE(merc.GrenadeTest());
    mSquadServices.mView.mVehicleHeading = 0.0f;
    EXPECT_TRUE(merc.GrenadeTest()) << "driving away";
    // The target leaves the car so that the vehicle rule cannot be what refuses the next throw.
    mSquadServices.mView.mRidesVehicle = false;

    // At time 100 a throw at 99 was 1 s ago, inside the cooldown of 2 s.
    merc.GetUpdateInfo()->mLastGrenadeTime = 99.0f;
    EXPECT_FALSE(merc.GrenadeTest()) << "cooling down";
    merc.GetUpdateInfo()->mLastGrenadeTime = -1.0f;
    mActor.SetPosition(COORD3(0.0f, 0.0f, 4.0f));
    EXPECT_FALSE(merc.GrenadeTest()) << "too near";
}

TEST_F(ZombieSquadTest, TheThrowLandsShortOrAheadOfTheThrower) {
    mBehaviour.mRangeGrenadeMin = 5.0f;
    mBehaviour.mGrenadeMinMissTargetDist = 2.0f;
    cZombieInfo& merc = Make(1, MERC, MERCSTATE_GRENADE);
    Order(merc);
    merc.SyncSquadMember(Scene());
    COORD3 point = merc.GetThrowTargetPoint();
    // The point is pulled back towards the thrower by the miss distance: 8 - 2 = 6.
    EXPECT_FLOAT_EQ(point.z, 6.0f);
    EXPECT_FLOAT_EQ(point.x, 0.0f);
    // Behind the thrower the point moves 5 m ahead of him.
    mActor.SetPosition(COORD3(0.0f, 0.0f, -12.0f));
    // The actor moved without another step, so the point is worked out from where he stands now
    // and not from a copy. The 5 m ahead equal the minimum grenade range set above.
    point = merc.GetThrowTargetPoint();
    EXPECT_FLOAT_EQ(point.z, 5.0f);
    // A driving target: ahead of the car by its speed's lead.
    mActor.SetPosition(COORD3(0.0f, 0.0f, 12.0f));
    mSquadServices.mView.mRidesVehicle = true;
    // 6 km/h is 1.667 m/s, and over 3 s that makes 5 m. The heading of minus a quarter turn points
    // along -x, hence x = -5. z stays 12 and not 10, as the miss distance is not taken off for a
    // driving target.
    mSquadServices.mView.mVehicleSpeedKmh = 6.0f;
    mSquadServices.mView.mVehiclePosition = COORD3(0.0f, 0.0f, 12.0f);
    mSquadServices.mView.mVehicleHeading = -1.5707964f;
    point = merc.GetThrowTargetPoint();
    EXPECT_NEAR(point.x, -5.0f, 1e-4f);
    EXPECT_NEAR(point.z, 12.0f, 1e-4f);
}

TEST_F(ZombieSquadTest, ALooterActsOnlyBesideAFellowOnTheSameTarget) {
    cZombieInfo& looter = Make(1, LOOTER, LOOTERSTATE_COMBATIDLE);
    Order(looter);
    mActor.SetPosition(COORD3(0.0f, 0.0f, 2.0f));
    looter.SyncSquadMember(Scene());
    EXPECT_FALSE(IsLooterFreeToAct(mSquad, &looter)) << "alone";

    cZombieInfo& fellow = Make(2, LOOTER, LOOTERSTATE_COMBATIDLE, COORD3(2.0f, 0.0f, 0.0f));
    // The fellow needs his own order and step, because he counts only once he has the same target
    // as the looter.
    Order(fellow);
    fellow.SyncSquadMember(Scene());
    EXPECT_TRUE(IsLooterFreeToAct(mSquad, &looter));
    EXPECT_TRUE(IsLooterFreeToActWithProp(mSquad, &looter));

    // Whether a fellow acts is read from the key he is playing, not from his state, which stays
    // LOOTERSTATE_COMBATIDLE.
    fellow.GetUpdateInfo()->mCurrentAnimation = zombiesquad::LOOTER_ACTING_KEY;
    EXPECT_FALSE(IsLooterFreeToAct(mSquad, &looter)) << "the fellow acts";
    // Each condition is put back before the next is broken, so one rule at a time decides. The
    // distances bracket the reach on both counts: 2 m passes and 3.2 m does not.
    fellow.GetUpdateInfo()->mCurrentAnimation = 0;
    fellow.StorePosition(COORD3(3.2f, 0.0f, 0.0f));
    EXPECT_FALSE(IsLooterFreeToAct(mSquad, &looter)) << "the fellow is 3.2 m away";
    fellow.StorePosition(COORD3(2.0f, 0.0f, 0.0f));
    mSquadServices.mView.mBusy = true;
    EXPECT_FALSE(IsLooterFreeToAct(mSquad, &looter)) << "the target is busy";
    mSquadServices.mView.mBusy = false;
    mActor.SetPosition(COORD3(0.0f, 0.0f, 3.2f));
    EXPECT_FALSE(IsLooterFreeToAct(mSquad, &looter)) << "the target is 3.2 m away";
}

TEST_F(ZombieSquadTest, AFellowMercenaryInTheLineOfFireIsNamed) {
    cZombieInfo& merc = Make(1, MERC, MERCSTATE_AIM);
    // 0.1 m beside the line still blocks the shot, while 1 m, tried below, leaves it free.
    cZombieInfo& fellow = Make(2, MERC, MERCSTATE_AIM, COORD3(0.1f, 0.0f, 4.0f));
    Make(3, MERC, MERCSTATE_AIM, COORD3(0.0f, 0.0f, 6.0f));
    Make(4, LOOTER, LOOTERSTATE_IDLE, COORD3(0.0f, 0.0f, 2.0f));
    const COORD3 target(0.0f, 1.78f, 8.0f);
    EXPECT_EQ(merc.FindMercInLineOfFire(target), 2) << "the nearer of two; a looter is no blocker";
    fellow.StorePosition(COORD3(1.0f, 0.0f, 4.0f));
    EXPECT_EQ(merc.FindMercInLineOfFire(target), 3);
    // Aimed the other way the three stand behind the mercenary, and nobody behind him can block.
    EXPECT_EQ(merc.FindMercInLineOfFire(COORD3(0.0f, 1.78f, -8.0f)), -1);
}

TEST_F(ZombieSquadTest, TheIdleStepPicksItsKeyByTheFellowsAhead) {
    const struct {
        bool mFellowAhead;
        float mDraw;
        uint32_t mKey;
    } cases[] = {{false, 0.3f, 0x6872F6AE}, {false, 0.2f, 0x52E742E3}, {true, 0.4f, 0x52B21262},
                 {true, 0.6f, 0x52813265},  {true, 0.1f, 0x52B21262}};
    // The draws bracket two thresholds: one between 0.2 and 0.3 with nobody ahead, one between 0.4
    // and 0.6 with a fellow ahead. The point (1.5, 2.5) is 2.9 m away at 31 degrees, inside both
    // limits.
    for (const auto& c : cases) {
        cZombieInfo& merc = Make(1, MERC, MERCSTATE_IDLE);
        // 3 m ahead within 45 degrees, or behind.
        cZombieInfo& fellow = Make(2, MERC, MERCSTATE_IDLE, c.mFellowAhead ? COORD3(1.5f, 0.0f, 2.5f) : COORD3(0.0f, 0.0f, -2.0f));
        // The scripted draw is used for the key and for the length of the state. A draw of 0.3
        // gives 2 + 4 * 0.3 = 3.2 s.
        mRules.mRandom = c.mDraw;
        merc.MercIdleStep(Scene());
        EXPECT_EQ(Key(merc), c.mKey) << c.mFellowAhead << " " << c.mDraw;
        EXPECT_TRUE(merc.GetUpdateInfo()->mAnimationActive);
        EXPECT_FLOAT_EQ(merc.GetUpdateInfo()->mStateTimer, 2.0f + 4.0f * c.mDraw);
        mSquad.RemoveBulkActor(&fellow);
        mSquad.RemoveBulkActor(&merc);
    }
}

TEST_F(ZombieSquadTest, TheBattleIdlePlaysEveryTenSeconds) {
    cZombieInfo& merc = Make(1, MERC, MERCSTATE_IDLE);
    mRules.mRandom = 0.5f;
    tZombieUpdateInfo& info = *merc.GetUpdateInfo();
    info.mPatrolling = true;
    merc.MercBattleIdleStep(Scene(), 0.1f);
    EXPECT_EQ(Key(merc), zombiesquad::BATTLE_IDLE_KEY);
    EXPECT_FALSE(info.mPatrolling);
    EXPECT_FLOAT_EQ(info.mBattleIdleCountdown, 10.0f);
    // The key is wiped so that the next check can tell a step that plays nothing from one that
    // starts the same key again.
    info.mCurrentAnimation = 0;
    // 10 - 4 leaves 6 s. The countdown runs on while the battle idle plays: the last call below
    // comes due only if these 4 s are counted.
    merc.MercBattleIdleStep(Scene(), 4.0f);
    EXPECT_EQ(Key(merc), 0u) << "the battle idle still plays";
    Finish(merc, true);
    // 2 s are left, so with the animation finished a plain idle key fills the gap.
    merc.MercBattleIdleStep(Scene(), 4.0f);
    EXPECT_EQ(Key(merc), zombiesquad::IDLE_KEYS[0]);
    // 2 - 4 is below zero, so the battle idle is due and replaces the idle key without waiting for
    // it to finish.
    merc.MercBattleIdleStep(Scene(), 4.0f);
    EXPECT_EQ(Key(merc), zombiesquad::BATTLE_IDLE_KEY);
}

TEST_F(ZombieSquadTest, TheChaseNeedsAnAwareActorTargetAPathAndRoomFromHome) {
    mBehaviour.mRangeChase = 20.0f;
    cZombieInfo& merc = Make(1, MERC, MERCSTATE_AIM);
    Order(merc);
    merc.SyncSquadMember(Scene());
    EXPECT_FALSE(merc.CanChase()) << "no path";
    tPathRecord& path = merc.GetUpdateInfo()->mPathTrack;
    path.AddPoint(merc.GetPosition());
    path.AddPoint(mActor.GetPosition());
    // The cursor at 1 leaves the second point still to reach, which makes this an unfinished path.
    path.mCursor = 1;
    EXPECT_TRUE(merc.CanChase());
    // The callback receives a const zombie but CanEnterMercState wants a mutable one, hence the
    // cast. The general chase test has to agree with CanChase here.
    EXPECT_TRUE(CanZombieChase(merc, IsSquadChaseTarget, [](int32_t state, const cZombieInfo& zombie) {
        return CanEnterMercState(const_cast<cZombieInfo*>(&zombie), state);
    }));
    mActor.SetPosition(COORD3(0.0f, 0.0f, 21.0f));
    EXPECT_FALSE(merc.CanChase()) << "beyond the chase range from home";
    mActor.SetPosition(COORD3(0.0f, 0.0f, 8.0f));
    Order(merc, false);
    // An order changes the member record only. CanChase reads what the step copied, so without
    // this call he would still count as aware.
    merc.SyncSquadMember(Scene());
    EXPECT_FALSE(merc.CanChase()) << "not aware";
    // Never a zombie.
    cZombieInfo& zombie = Make(5, 0, ZOMBIESTATE_IDLE, COORD3(0.0f, 0.0f, 3.0f));
    // The zombie leaves the squad but lives on in the world, so it can still be pointed at as a
    // target.
    mSquad.RemoveBulkActor(&zombie);
    tBulkTargetCandidate& current = Member(merc).mCandidates[cBulkActorAIManager::CURRENT];
    // The fresh candidate drops the actor that Order put there. The target is then a zombie alone,
    // aware and alive, so its kind is what forbids the chase.
    current = tBulkTargetCandidate();
    current.mZombie = &zombie;
    current.mAware = true;
    merc.SyncSquadMember(Scene());
    EXPECT_TRUE(IsAwareOfLiveTarget(&merc));
    EXPECT_FALSE(merc.CanChase());
}

TEST_F(ZombieSquadTest, TheSlotTestFollowsTheHoldTheUsesAndThePlayersPause) {
    cZombieInfo& merc = Make(1, MERC, MERCSTATE_AIM);
    Order(merc);
    // The pause below is kept for player 0, so his candidate has to hold the actor for a shot at
    // that actor to count as one at him.
    Member(merc).mCandidates[cBulkActorAIManager::PLAYER_0].mActor = &mActor;
    EXPECT_TRUE(IsSquadSlotReady(mSquad, &merc, MERCSTATE_SHOOT));
    mSquad.mStatesHeld = true;
    EXPECT_FALSE(IsSquadSlotReady(mSquad, &merc, MERCSTATE_SHOOT));
    mSquad.mStatesHeld = false;
    // A hit back from player 0 pauses the shots at him for a second.
    mSquad.OnPlayerHurt(&merc, &mActor, 0, 1.0f);
    EXPECT_FALSE(IsSquadSlotReady(mSquad, &merc, MERCSTATE_SHOOT));
    // The pause holds back the shot but not the raising of the gun.
    EXPECT_TRUE(IsSquadSlotReady(mSquad, &merc, MERCSTATE_IDLE2AIM));
    // 1.5 s use up the pause of 1 s.
    mSquad.Update(1.5f);
    EXPECT_TRUE(IsSquadSlotReady(mSquad, &merc, MERCSTATE_SHOOT));
    // The uses run out.
    mSquad.TakeToken(MERCSTATE_SHOOT);
    EXPECT_FALSE(IsSquadSlotReady(mSquad, &merc, MERCSTATE_SHOOT));
    EXPECT_FALSE(IsSquadSlotReady(mSquad, &merc, MERCSTATE_GRENADE)) << "no grenades outside the drills";
}

TEST_F(ZombieSquadTest, TheLineToTheTargetIsProbedOnlyWithinTheAngleAndRange) {
    mBehaviour.mAwareOfActorToPursueAngle = 60.0f;
    mBehaviour.mAwareOfActorToPursueLOSDistance = 10.0f;
    cZombieInfo& looter = Make(1, LOOTER, LOOTERSTATE_IDLE);
    EXPECT_TRUE(looter.ProbeLineToTarget(COORD3(0.0f, 0.0f, 8.0f)));
    // The target at (8, 1) lies 83 degrees off the heading, beyond the 60 allowed.
    EXPECT_FALSE(looter.ProbeLineToTarget(COORD3(8.0f, 0.0f, 1.0f))) << "outside the angle";
    EXPECT_FALSE(looter.ProbeLineToTarget(COORD3(0.0f, 0.0f, 11.0f))) << "too far";
    // Of three probes one reached the line query. Angle and distance are tested first, so a target
    // that fails them costs no query.
    EXPECT_EQ(mSquadServices.mLineQueries, 1);
    mSquadServices.mLineClear = false;
    EXPECT_FALSE(looter.ProbeLineToTarget(COORD3(0.0f, 0.0f, 8.0f)));
    // The looter's target-in-view bit comes from the same probe.
    Order(looter);
    // The step hands the looter his target. Without it UpdateTargetInView would have nothing to
    // probe towards.
    looter.SyncSquadMember(Scene());
    looter.UpdateTargetInView();
    EXPECT_EQ(looter.GetUpdateInfo()->mProbeStatus & tZombieUpdateInfo::PROBE_IN_VIEW, 0);
    mSquadServices.mLineClear = true;
    looter.UpdateTargetInView();
    EXPECT_NE(looter.GetUpdateInfo()->mProbeStatus & tZombieUpdateInfo::PROBE_IN_VIEW, 0);
}

TEST_F(ZombieSquadTest, TheBattleVolumesDecideALootersPursuitAndHold) {
    mBehaviour.mRangeChase = 20.0f;
    cBattleInterface battle(Scene());
    battle.mMode = zombiesquad::BATTLE_MODE_SQUAD;
    // A four-cornered yard ten metres across with a band from -1 to 3.
    tBattleVolume& yard = battle.mVolumePairs[0].mVolumes[0];
    yard = tBattleVolume();
    yard.mUsed = true;
    // The corners are x and z pairs in order round the yard, a square from -5 to 5 on both axes.
    const float corners[] = {-5.0f, -5.0f, 5.0f, -5.0f, 5.0f, 5.0f, -5.0f, 5.0f};
    std::copy(std::begin(corners), std::end(corners), yard.mCorners);
    yard.mHasHeight = true;
    yard.mBottom = -1.0f;
    yard.mTop = 3.0f;
    mSquadServices.mBattleIndex = zombiesquad::BATTLE_LOOTERS;
    // The services keep a pointer to a local variable, so it is good only until this test body
    // ends.
    mSquadServices.mBattle = &battle;
    EXPECT_TRUE(IsInBattleVolume(battle, COORD3(1.0f, 0.0f, 1.0f)));
    EXPECT_FALSE(IsInBattleVolume(battle, COORD3(1.0f, 4.0f, 1.0f))) << "above the band";
    // The point lies in the pair's first volume, yet the pair test refuses it: being in that
    // volume alone is not enough for the pair.
    EXPECT_FALSE(IsInBattleVolumePair(battle, COORD3(1.0f, 0.0f, 1.0f)));

    cZombieInfo& looter = Make(1, LOOTER, LOOTERSTATE_IDLE);
    Order(looter);
    looter.SyncSquadMember(Scene());
    // The looter stands at the origin inside the yard, the target at z = 8 beyond the edge at 5.
    // At z = 4 the target is inside too and the pursuit is allowed.
    EXPECT_FALSE(looter.CanLooterPursue()) << "inside, the target outside";
    EXPECT_FALSE(looter.ShouldLooterHold()) << "aware inside the battle";
    mActor.SetPosition(COORD3(0.0f, 0.0f, 4.0f));
    EXPECT_TRUE(looter.CanLooterPursue());
    // Without the squad mode the yard no longer decides and the chase range of 20 m from home
    // does: a target at 4 m may be pursued, one at 30 m may not.
    battle.mMode = 0;
    EXPECT_TRUE(looter.CanLooterPursue());
    EXPECT_FALSE(looter.ShouldLooterHold());
    mActor.SetPosition(COORD3(0.0f, 0.0f, 30.0f));
    EXPECT_FALSE(looter.CanLooterPursue()) << "away from home";
}

}  // namespace
