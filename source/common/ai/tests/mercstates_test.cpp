// The mercenary states headless on the fake world: a scripted squad member runs the game's handlers
// through the state machine driver; tables give the states entered, the keys and the barks.
#include <memory>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/explosive.h"
#include "source/common/ai/environmentmanager/tests/testprops.h"
#include "source/common/ai/looterstates.h"
#include "source/common/ai/tests/squadtestworld.h"

using squadtest::cSquadTestWorld;
using squadtest::gEnteredStates;

namespace {

// The body type given to Make for the mercenaries here. The grenade test changes its member to 24
// afterwards, and the carrying test sets this type beside the looter's.
constexpr int32_t MERC = 23;

// The squad's world in mission mode 1 hands out grenades once the level says so.
class cGrenadeWorld : public cBulkActorWorld {
public:
    int32_t GetMissionMode() override { return 1; }
};

// gtest builds a new fixture for each test, so a rule changed in one test, such as the dodge or
// consume delay, does not reach another. gEnteredStates is no member of it, so tests that check a
// later Step apart from an earlier one clear the list in between.
class MercStatesTest : public ::testing::Test, public cSquadTestWorld {
public:
    MercStatesTest() {
        mBehaviour.mShootCooldownTime = 2.0f;
        // With equal ends the burst is one shot whatever mRandomInt holds. That leaves mRandomInt
        // free to choose between reload (0) and jam (1) in the gun cycle below.
        mBehaviour.mMinBurstBeforeReload = 1;
        mBehaviour.mMaxBurstBeforeReload = 1;
        // The ranges are picked around the actor's 8 m: inside shooting (15), chasing (20) and
        // grenade (5 to 20) range, but outside melee (3). A test that wants melee moves the actor
        // to 1 m.
        mBehaviour.mRangeShoot = 15.0f;
        mBehaviour.mRangePreferMelee = 3.0f;
        mBehaviour.mRangeChase = 20.0f;
        mBehaviour.mRangeGrenadeMin = 5.0f;
        mBehaviour.mRangeGrenadeMax = 20.0f;
        mBehaviour.mGrenadeMinMissTargetDist = 2.0f;
        mRules.mRandom = 0.5f;
        // Puts the clock at 200 s, which later tests use as a literal: the consume time is worked
        // out as 200 minus an age, and the aim and grenade stamps are compared with 200. Changing
        // it means changing those too.
        mWorld.AdvanceClock(200.0f);
    }
    // A mercenary at the origin in IDLE, its idle entered, ordered at the actor 8 m ahead.
    cZombieInfo& Mercenary(bool shotAllowed = true) {
        // The index is fixed at 1, so a second call in a loop sets up the same member again
        // instead of adding a fellow. The index is also odd, which the dodge's choice of animation
        // pair depends on.
        cZombieInfo& merc = Make(1, MERC, MERCSTATE_IDLE);
        MercIdleEnter(&merc, Scene(), nullptr);
        // Member gives the squad's own record, not the zombie's. Tests that change it and then
        // call a handler directly run SyncSquadMember in between; those that go through Step leave
        // that out.
        Member(merc).mShotAllowed = shotAllowed;
        return merc;
    }
    // Lays a two-point path from the mercenary to the actor. The cursor starts at 1 because point
    // 0 is where the mercenary already stands. Both positions are read at the call, so the actor
    // has to be placed first.
    void GivePath(cZombieInfo& merc) {
        tPathRecord& path = merc.GetUpdateInfo()->mPathTrack;
        path.AddPoint(merc.GetPosition());
        path.AddPoint(mActor.GetPosition());
        path.mCursor = 1;
    }
};

TEST_F(MercStatesTest, AMercenaryRaisesShootsReloadsAndLowersItsGun) {
    cZombieInfo& merc = Mercenary();
    EXPECT_EQ(Key(merc), 0x6872F6AEu);
    // The rows are consecutive frames of one mercenary and cannot be reordered. The first shot
    // falls at 200 s, the cooling row runs at 201 s, still inside the 2 s cooldown, and the next
    // at 202.5 s, past it. mEntered lists what a single Step enters: with the finished flag set,
    // reload or jam is over at once and AIM follows in the same frame.
    const struct {
        const char* mWhat;
        bool mAware;
        bool mFinished;
        float mSeconds;
        int32_t mRandomInt;
        std::vector<int32_t> mEntered;
        int32_t mState;
        uint32_t mKey;
        std::vector<std::string> mBarks;
    } frames[] = {
        {"aware: raise", true, false, 0.0f, 0, {MERCSTATE_IDLE2AIM}, MERCSTATE_IDLE2AIM, 0xB16B1830, {"MercAwareness"}},
        {"raised: aim", true, true, 0.0f, 0, {MERCSTATE_AIM}, MERCSTATE_AIM, 0xAD493FFF, {}},
        {"aiming: shoot", true, false, 0.0f, 0, {MERCSTATE_SHOOT}, MERCSTATE_SHOOT, 0xD0D9762E, {}},
        {"burst out: reload", true, true, 0.0f, 0, {MERCSTATE_RELOAD, MERCSTATE_AIM}, MERCSTATE_AIM, 0xAD493FFF,
         {"MercReload"}},
        {"cooling down", true, false, 1.0f, 0, {}, MERCSTATE_AIM, 0xAD493FFF, {}},
        {"cooled down: shoot", true, false, 1.5f, 0, {MERCSTATE_SHOOT}, MERCSTATE_SHOOT, 0xD0D9762E, {}},
        {"burst out: jam", true, true, 0.0f, 1, {MERCSTATE_RELOADJAM, MERCSTATE_AIM}, MERCSTATE_AIM, 0xAD493FFF,
         {"MercJammed"}},
        {"target gone: idle", false, false, 0.0f, 0, {MERCSTATE_IDLE}, MERCSTATE_IDLE, 0x6872F6AE, {}},
    };
    for (const auto& frame : frames) {
        Order(merc, frame.mAware);
        Finish(merc, frame.mFinished);
        mWorld.AdvanceClock(frame.mSeconds);
        mRules.mRandomInt = frame.mRandomInt;
        // Both logs grow across frames, so they are emptied just before Step to hold this frame's
        // entries alone.
        gEnteredStates.clear();
        mMerc.mBarks.clear();
        Step(merc);
        EXPECT_EQ(gEnteredStates, frame.mEntered) << frame.mWhat;
        EXPECT_EQ(merc.GetState(), frame.mState) << frame.mWhat;
        EXPECT_EQ(Key(merc), frame.mKey) << frame.mWhat;
        EXPECT_EQ(mMerc.mBarks, frame.mBarks) << frame.mWhat;
    }
    // The gun was shown while aiming.
    EXPECT_EQ(mSquadServices.mHides.size(), 0u) << "no weapon props to show";
}

TEST_F(MercStatesTest, TheAimDecisionFollowsItsOrder) {
    // Rows set several conditions at once to show which wins: melee over strafe, closing in over
    // grenade, grenade over shot. In the close-in row melee is allowed too, but 8 m is out of its
    // reach. A negative mConsumedAgo means no target was consumed.
    const struct {
        const char* mWhat;
        float mTargetZ;
        bool mInView;
        bool mSideA;
        bool mMelee;
        bool mCloseIn;
        bool mPath;
        bool mGrenades;
        bool mBlocker;
        float mConsumedAgo;
        int32_t mState;
    } cases[] = {
        {"melee before strafe", 1.0f, true, true, true, false, false, false, false, -1.0f, MERCSTATE_MELEE},
        {"one side free", 8.0f, true, true, false, false, false, false, false, -1.0f, MERCSTATE_STRAFE},
        {"a fellow in the line", 8.0f, true, false, false, false, false, false, true, -1.0f, MERCSTATE_STRAFE},
        {"close in", 8.0f, true, false, true, true, true, true, false, -1.0f, MERCSTATE_CHASE},
        {"grenade before shot", 8.0f, true, false, false, false, false, true, false, -1.0f, MERCSTATE_GRENADE},
        {"shoot", 8.0f, true, false, false, false, false, false, false, -1.0f, MERCSTATE_SHOOT},
        {"target just consumed", 8.0f, true, false, false, false, false, false, false, 0.5f, ZOMBIESTATE_NONE},
        {"hidden: chase", 8.0f, false, false, false, false, true, false, false, -1.0f, MERCSTATE_CHASE},
        {"hidden without a path", 8.0f, false, false, false, false, false, false, false, -1.0f, ZOMBIESTATE_NONE},
    };
    // With this delay, a target consumed 0.5 s ago (at 199.5 s) still holds the mercenary back at
    // 200 s, so that row decides on no state although a shot is allowed.
    mBehaviour.mDelayAfterTargetConsume = 1.0f;
    cGrenadeWorld world;
    for (const auto& c : cases) {
        // Each row starts from a reinitialised squad. The world and the level's grenade notice
        // come after this and before the mercenary is made, so nothing set for the previous row
        // decides this one.
        mSquad.Init();
        mSquad.SetWorld(c.mGrenades ? &world : nullptr);
        if (c.mGrenades) mSquad.OnNotify143();
        mActor.SetPosition(COORD3(0.0f, 0.0f, c.mTargetZ));
        cZombieInfo& merc = Mercenary();
        // The state is written directly, without running the aim state's enter, so the decision is
        // judged on the row's values alone.
        merc.GetPriorityCalcInfo()->SetState(MERCSTATE_AIM);
        Order(merc, true, c.mInView);
        Member(merc).mLeftClear = c.mSideA;
        Member(merc).mMeleeAllowed[0] = Member(merc).mMeleeAllowed[1] = c.mMelee;
        Member(merc).mCloseIn = c.mCloseIn;
        // The fellow stands at 4 m, halfway to the actor at 8 m. It has to join before the sync,
        // since that is what records the blocker of the line of fire.
        if (c.mBlocker) Make(2, MERC, MERCSTATE_AIM, COORD3(0.0f, 0.0f, 4.0f));
        if (c.mPath) GivePath(merc);
        mSquadServices.mView.mLastConsumeTime = c.mConsumedAgo >= 0.0f ? 200.0f - c.mConsumedAgo : -1.0f;
        merc.SyncSquadMember(Scene());
        EXPECT_EQ(DecideMercAim(&merc, Scene()), c.mState) << c.mWhat;
        mSquad.RemoveBulkActor(&mWorld.Zombie(2));
    }
    // The squad belongs to the fixture and outlives the local world, so it must not keep the
    // pointer. The last row already passes null, but a grenade row added at the end would not.
    mSquad.SetWorld(nullptr);
}

TEST_F(MercStatesTest, AHiddenTargetNeverDrawsAShot) {
    cZombieInfo& merc = Mercenary();
    merc.GetPriorityCalcInfo()->SetState(MERCSTATE_AIM);
    // Four frames of 1.5 s make 6 s, three times the cooldown, and still no shot comes: each
    // decision on a hidden target moves mLastShotTime up to the present. No path is given, so
    // chasing is no way out either.
    for (int32_t frame = 0; frame < 4; ++frame) {
        Order(merc, true, false);
        merc.SyncSquadMember(Scene());
        mWorld.AdvanceClock(1.5f);
        EXPECT_EQ(DecideMercAim(&merc, Scene()), ZOMBIESTATE_NONE);
        EXPECT_FLOAT_EQ(merc.GetUpdateInfo()->mLastShotTime, Scene()->GetElapsedSeconds());
    }
    // Seen again, the cooldown runs from the last hidden frame.
    Order(merc, true, true);
    merc.SyncSquadMember(Scene());
    // The last hidden decision was at 206 s. At 207.5 s only 1.5 s of the 2 s cooldown have
    // passed, so nothing is decided; at 208.5 s it is 2.5 s and the shot comes.
    mWorld.AdvanceClock(1.5f);
    EXPECT_EQ(DecideMercAim(&merc, Scene()), ZOMBIESTATE_NONE);
    mWorld.AdvanceClock(1.0f);
    EXPECT_EQ(DecideMercAim(&merc, Scene()), MERCSTATE_SHOOT);
}

TEST_F(MercStatesTest, TheAwarenessBarkNeedsLongWithoutRaisingTheGun) {
    // The time is 200 s, so a last aim at 30 s is 170 s old and counts as long ago, while one at
    // 31 s, 169 s old, does not. The key follows that age alone: raise when long ago, straight to
    // the aim key otherwise. The bark also needs the right previous state, so coming from taking
    // damage raises the gun silently.
    const struct {
        float mLastAim;
        int32_t mFrom;
        bool mBark;
        uint32_t mKey;
    } cases[] = {{-1.0f, MERCSTATE_IDLE, true, 0xB16B1830},   {30.0f, MERCSTATE_WANDER, true, 0xB16B1830},
                 {31.0f, MERCSTATE_IDLE, false, 0xAD493FFF},  {150.0f, MERCSTATE_IDLE, false, 0xAD493FFF},
                 {-1.0f, MERCSTATE_TAKINGDAMAGE, false, 0xB16B1830}};
    for (const auto& c : cases) {
        cZombieInfo& merc = Mercenary();
        Order(merc);
        merc.SyncSquadMember(Scene());
        merc.GetUpdateInfo()->mLastAimStart = c.mLastAim;
        merc.GetUpdateInfo()->mPreviousState = c.mFrom;
        mMerc.mBarks.clear();
        MercIdle2AimEnter(&merc, Scene(), nullptr);
        EXPECT_EQ(mMerc.mBarks.size(), c.mBark ? 1u : 0u) << c.mLastAim;
        EXPECT_EQ(Key(merc), c.mKey) << c.mLastAim;
        // The enter stamps the aim start in each row, with or without a bark, so the wait starts
        // over whenever the gun comes up.
        EXPECT_FLOAT_EQ(merc.GetUpdateInfo()->mLastAimStart, 200.0f);
    }
}

TEST_F(MercStatesTest, DirectionalTablesTakeTheNearestAngleAndTheFirstOnATie) {
    cZombieInfo& merc = Mercenary();
    // Entry 2 is the one for straight ahead, lower entries lie on the positive side and higher
    // ones on the negative. The change from 2 to 1 falls between 40 and 50 degrees. At 180 degrees
    // entries 0 and 4 are equally near, and the lower index wins.
    const struct {
        float mDegrees;
        int32_t mEntry;
    } cases[] = {{0.0f, 2}, {40.0f, 2}, {50.0f, 1}, {-50.0f, 3}, {140.0f, 0}, {-140.0f, 4}, {180.0f, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(PickDirectionalAnim(&merc, mercstate::AIM, 5, c.mDegrees * 0.017453292f), c.mEntry) << c.mDegrees;
    // The re-aim table has no straight entry: straight ahead ties between the two sides.
    EXPECT_EQ(PickDirectionalAnim(&merc, mercstate::REAIM, 4, 0.0f), 1);
}

TEST_F(MercStatesTest, ADodgeComesAfterEnoughHitsAndNotAgainWithinItsCooldown) {
    mBehaviour.mHitsBeforeDodge = 2;
    mBehaviour.mDodgeTimer = 2.0f;
    mBehaviour.mDodgeCooldown = 3.0f;
    cZombieInfo& merc = Mercenary();
    cBulkActorAIManager::tBulkActor& member = Member(merc);
    member.mLeftClear = true;
    // The hits must exceed mHitsBeforeDodge: two do not dodge, three do. The clock runs on through
    // the rows: the dodge at 200 s blocks the one at 201 s, and at 203.5 s the 3 s cooldown is
    // over.
    const struct {
        int32_t mHits;
        float mSeconds;
        bool mDodge;
    } cases[] = {{2, 0.0f, false}, {3, 0.0f, true}, {3, 1.0f, false}, {3, 2.5f, true}};
    for (const auto& c : cases) {
        mWorld.AdvanceClock(c.mSeconds);
        const float now = Scene()->GetElapsedSeconds();
        // The list is rebuilt for each row with hits 0.1 s apart ending now, so hits from earlier
        // rows do not add to the count.
        member.mHits = tTimedEntryList();
        for (int32_t i = 0; i < c.mHits; ++i)
            member.mHits.Add(now - 0.1f * static_cast<float>(i), 1.0f, tTimedEntryList::NO_KIND, 0.0f);
        merc.SyncSquadMember(Scene());
        // The request's key stands for the plain hit reaction. Finding it on the mercenary after
        // the enter means no dodge was chosen.
        merc.SetMoveRequest(true, 0x12345678, 1.0f, false);
        MercTakingDamageEnter(&merc, Scene(), nullptr);
        // Index 1 dodges with the second pair; side A alone is free.
        EXPECT_EQ(Key(merc), c.mDodge ? 0x9ED6E6A4u : 0x12345678u) << c.mHits << " at " << now;
        // The pending hit is used up in both outcomes; a dodge must not leave it waiting.
        EXPECT_FALSE(merc.GetUpdateInfo()->mMoveRequest.mPendingHit);
    }
}

TEST_F(MercStatesTest, AfterAGetUpATargetInReachIsStruck) {
    cZombieInfo& merc = Mercenary();
    merc.GetPriorityCalcInfo()->SetState(MERCSTATE_GETUP);
    // State and desired state are set alike, so Step starts inside GETUP instead of entering it.
    // The entered list therefore begins with what follows the get-up.
    merc.mDesiredState = MERCSTATE_GETUP;
    mActor.SetPosition(COORD3(0.0f, 0.0f, 1.0f));
    Order(merc);
    Member(merc).mMeleeAllowed[0] = Member(merc).mMeleeAllowed[1] = true;
    Finish(merc, true);
    Step(merc);
    // The strike's animation is over at once here, so the mercenary aims again in the same frame.
    EXPECT_EQ(gEnteredStates, (std::vector<int32_t>{MERCSTATE_MELEE, MERCSTATE_AIM}));
    EXPECT_EQ(mMerc.mBarks, (std::vector<std::string>{"MercMelee"}));
    EXPECT_EQ(Flags(merc) & zombiesquad::CLOSE_IN, 0u);
    // Out of reach it idles.
    merc.GetPriorityCalcInfo()->SetState(MERCSTATE_GETUP);
    merc.mDesiredState = MERCSTATE_GETUP;
    mActor.SetPosition(COORD3(0.0f, 0.0f, 5.0f));
    Finish(merc, false);
    gEnteredStates.clear();
    // Wipes the time of the strike made in the first half, so that the second half turns on the
    // distance: 5 m against a melee range of 3 m.
    merc.GetUpdateInfo()->mLastMeleeTime = -1.0f;
    Finish(merc, true);
    Step(merc);
    // Only the first state is compared, as the mercenary is still ordered at its target and may
    // leave idle within the same Step.
    EXPECT_EQ(gEnteredStates.front(), MERCSTATE_IDLE);
}

TEST_F(MercStatesTest, ThePatrolTurnsByTheFreeSidesAndTheIndexParity) {
    // The turn is 30 degrees, pi/6. With both sides free an even index turns positive and an odd
    // one negative; with one side free that side decides, so index 3 turns positive when only side
    // A is open.
    const struct {
        int32_t mIndex;
        bool mSideA;
        bool mSideB;
        float mTurn;
    } cases[] = {{2, true, true, 0.5235988f}, {3, true, true, -0.5235988f}, {3, true, false, 0.5235988f},
                 {2, false, true, -0.5235988f}};
    for (const auto& c : cases) {
        cZombieInfo& merc = Make(c.mIndex, MERC, MERCSTATE_WANDER);
        Member(merc).mLeftClear = c.mSideA;
        Member(merc).mRightClear = c.mSideB;
        merc.GetUpdateInfo()->mStateTimer = 5.0f;
        merc.SyncSquadMember(Scene());
        MercWanderUpdate(&merc, Scene());
        EXPECT_FLOAT_EQ(merc.GetUpdateInfo()->mFacing, c.mTurn) << c.mIndex;
        // Indices 2 and 3 each come up twice, and a member left behind would also count as a
        // fellow in the next row.
        mSquad.RemoveBulkActor(&merc);
    }
}

TEST_F(MercStatesTest, TheStrafeSideAvoidsTheFellowInTheLine) {
    cZombieInfo& merc = Mercenary();
    Order(merc);
    Make(2, MERC, MERCSTATE_AIM, COORD3(-0.2f, 0.0f, 4.0f));
    merc.SyncSquadMember(Scene());
    ASSERT_EQ(merc.GetUpdateInfo()->mLineOfFireBlocker, 2);
    MercStrafeEnter(&merc, Scene(), nullptr);
    EXPECT_EQ(Key(merc), mercstate::STRAFE_A_KEY) << "the fellow stands left of the line";
    // The fellow moves across the line without a new sync, and the key still changes. The enter
    // takes the blocker's index from the last sync but reads its position at the moment of the
    // call.
    mWorld.Zombie(2).StorePosition(COORD3(0.2f, 0.0f, 4.0f));
    MercStrafeEnter(&merc, Scene(), nullptr);
    EXPECT_EQ(Key(merc), mercstate::STRAFE_B_KEY);
    // Without a blocker: side B alone gives its key.
    mSquad.RemoveBulkActor(&mWorld.Zombie(2));
    Member(merc).mRightClear = true;
    // Here the sync is needed: it takes up the newly free side and drops the removed fellow as
    // blocker.
    merc.SyncSquadMember(Scene());
    MercStrafeEnter(&merc, Scene(), nullptr);
    EXPECT_EQ(Key(merc), mercstate::STRAFE_B_KEY);
}

TEST_F(MercStatesTest, TheGrenadeIsThrownOnceAndOnlyWhenAThrowReaches) {
    cZombieInfo& merc = Mercenary();
    Order(merc);
    int grenade = 0, gun = 0;
    // The two ints only lend distinct addresses that serve as the identity of the props. They are
    // not cProp objects, so code reached from here must not look inside them. Item 0 is the
    // grenade and is shown on entering; item 1 is the gun and is not.
    Member(merc).mItems[0] = reinterpret_cast<const cProp*>(&grenade);
    Member(merc).mItems[1] = reinterpret_cast<const cProp*>(&gun);
    merc.SyncSquadMember(Scene());
    merc.GetPriorityCalcInfo()->SetState(MERCSTATE_GRENADE);
    merc.mDesiredState = MERCSTATE_GRENADE;
    merc.mBodyType = 24;
    MercGrenadeEnter(&merc, Scene(), nullptr);
    EXPECT_EQ(Key(merc), mercstate::GRENADE_KEY);
    EXPECT_TRUE(mSquadServices.IsShown(&grenade));
    EXPECT_FALSE(mSquadServices.IsShown(&gun));
    EXPECT_EQ(mMerc.mBarks, (std::vector<std::string>{"ArmyGrenade"}));

    // A target far above: no throw reaches it, and the grenade stays in the hand.
    mActor.SetPosition(COORD3(0.0f, 40.0f, 8.0f));
    // The event is added once and is still active in all three updates. The first finds no throw
    // for a target 40 m up, the second throws, and the third must not throw again although the
    // event is still there.
    merc.AddActiveAnimEvent(mercstate::EVENT_THROW);
    MercGrenadeUpdate(&merc, Scene());
    EXPECT_TRUE(mMerc.mCreated.empty());
    EXPECT_TRUE(mSquadServices.IsShown(&grenade));

    mActor.SetPosition(COORD3(0.0f, 0.0f, 8.0f));
    MercGrenadeUpdate(&merc, Scene());
    MercGrenadeUpdate(&merc, Scene());
    ASSERT_EQ(mMerc.mCreated, (std::vector<std::string>{"ThrownGrenade"}));
    EXPECT_FLOAT_EQ(mMerc.mFuse, 4.25f);
    EXPECT_GT(mMerc.mVelocity.z, 0.0f);
    EXPECT_GT(mMerc.mVelocity.y, 0.0f);
    EXPECT_FALSE(mSquadServices.IsShown(&grenade));
    EXPECT_FLOAT_EQ(merc.GetUpdateInfo()->mLastGrenadeTime, 200.0f);
}

TEST_F(MercStatesTest, ABurstRangeUpsideDownInTheDataGivesItsLowEnd) {
    // The draw is added to the first argument, so 2 to 6 gives 2 + 3 = 5. When the second argument
    // is not above the first, the first is returned whatever the draw.
    mRules.mRandomInt = 3;
    EXPECT_EQ(MercRandomIntRange(4, 2), 4);
    EXPECT_EQ(MercRandomIntRange(2, 6), 5);
    EXPECT_EQ(MercRandomIntRange(3, 3), 3);
}

TEST_F(MercStatesTest, FightingAZombieNeedsNoTokenAndNeverChases) {
    cZombieInfo& merc = Mercenary();
    cZombieInfo& zombie = Make(5, 0, ZOMBIESTATE_IDLE, COORD3(0.0f, 0.0f, 6.0f));
    tBulkTargetCandidate& current = Member(merc).mCandidates[cBulkActorAIManager::CURRENT];
    // The current candidate is written by hand because Order would aim the mercenary at the actor
    // instead of at a zombie.
    current.mZombie = &zombie;
    current.mAware = true;
    merc.SyncSquadMember(Scene());
    // Spends the shot's token. Against the zombie the state stays open all the same; against the
    // actor further down, the same spent token closes it.
    mSquad.TakeToken(MERCSTATE_SHOOT);
    EXPECT_TRUE(CanEnterMercState(&merc, MERCSTATE_SHOOT));
    EXPECT_FALSE(CanEnterMercState(&merc, MERCSTATE_CHASE));
    const int32_t before = mSquad.GetToken(MERCSTATE_IDLE2AIM)->mCount;
    RequestMercState(&merc, MERCSTATE_IDLE2AIM);
    EXPECT_EQ(mSquad.GetToken(MERCSTATE_IDLE2AIM)->mCount, before) << "not counted against a zombie";
    // Against an actor the spent shot counts.
    current = tBulkTargetCandidate();
    Order(merc);
    merc.SyncSquadMember(Scene());
    EXPECT_FALSE(CanEnterMercState(&merc, MERCSTATE_SHOOT));
    RequestMercState(&merc, MERCSTATE_IDLE2AIM);
    // mCount is what remains: a request against the actor takes one away, while the one made
    // against the zombie left it as it was.
    EXPECT_EQ(mSquad.GetToken(MERCSTATE_IDLE2AIM)->mCount, before - 1);
}

TEST_F(MercStatesTest, AMercenaryFarFromItsPostWalksBack) {
    cZombieInfo& merc = Mercenary();
    // Make placed the mercenary at the origin, and that stays its post; only the current position
    // moves, 6 m away.
    merc.StorePosition(COORD3(6.0f, 0.0f, 0.0f));
    EXPECT_TRUE(ShouldRelent(&merc));
    Step(merc);
    EXPECT_EQ(gEnteredStates, (std::vector<int32_t>{MERCSTATE_RELENT}));
    EXPECT_EQ(Key(merc), mercstate::LOWER_KEY);
    // A path home: the walk; arrived: idle.
    tPathRecord& path = merc.GetUpdateInfo()->mPathTrack;
    // Built like GivePath, but leading to the post at the origin instead of to the actor.
    path.AddPoint(merc.GetPosition());
    path.AddPoint(COORD3(0.0f, 0.0f, 0.0f));
    path.mCursor = 1;
    merc.mHeading = -1.5707964f;
    // Cleared before two Steps, not one. The walk goes on inside RELENT and enters nothing, so the
    // list at the end holds IDLE alone.
    gEnteredStates.clear();
    // The lowering animation has to be over before the walk key can replace it.
    Finish(merc, true);
    Step(merc);
    EXPECT_EQ(Key(merc), mercstate::RELENT_WALK_KEY);
    // 1 m from the post already counts as arrived; the exact spot need not be reached.
    merc.StorePosition(COORD3(1.0f, 0.0f, 0.0f));
    Step(merc);
    EXPECT_EQ(gEnteredStates, (std::vector<int32_t>{MERCSTATE_IDLE}));
}

// A mercenary or looter carrying an explosive is hit in its carrying reaction and throws the explosive
// off behind itself at the reaction's event; a prop of another kind leaves the plain reaction.
TEST_F(MercStatesTest, ACarriedExplosiveIsHitAroundAndThrownOffBehind) {
    const struct {
        int32_t mBodyType;
        int32_t mState;
        uint32_t mCarryKey;
        uint32_t mDropEvent;
        tZombieStateEnter mEnter;
        tZombieStateUpdate mUpdate;
    } enemies[] = {
        {MERC, MERCSTATE_TAKINGDAMAGE, mercstate::CARRY_HIT_KEY, mercstate::EVENT_DROP_CARRIED, MercTakingDamageEnter,
         MercTakingDamageUpdate},
        {BODYTYPE_LOOTER, LOOTERSTATE_TAKINGDAMAGE, looter::CARRIED_PROP_HIT_KEY, looter::THROW_CARRIED_PROP_EVENT,
         LooterTakingDamageEnter, LooterTakingDamageUpdate},
    };
    cEnvironmentManager environment{Scene()};
    for (const auto& enemy : enemies) {
        cDynamicProp& plain = *testsupport::MakeNamedProp(environment, "Plain", COORD3(0.0f, 0.0f, 0.0f));
        cDynamicProp& carried = *testsupport::MakeNamedProp(environment, "Carried", COORD3(0.0f, 0.0f, 0.0f));
        auto explosive = std::make_unique<cExplosive>(&carried);
        carried.SetExtension(explosive.get());
        cZombieInfo& zombie = Make(1, enemy.mBodyType, enemy.mState);
        zombie.SetMoveRequest(true, 0x0000AAAA, 0.0f, false);
        // The plain prop stays attached when the explosive joins it below, so the reaction has to
        // find the explosive among several carried props, not just look at the first.
        ASSERT_TRUE(zombie.AttachProp(&plain));
        enemy.mEnter(&zombie, Scene(), nullptr);
        EXPECT_EQ(Key(zombie), 0x0000AAAAu) << enemy.mBodyType;
        ASSERT_TRUE(zombie.AttachProp(&carried));
        enemy.mEnter(&zombie, Scene(), nullptr);
        EXPECT_EQ(Key(zombie), enemy.mCarryKey) << enemy.mBodyType;

        // Turned a quarter left, the throw goes out along +z.
        zombie.mHeading = 1.5707964f;
        // Both rows share this log, so the mercenary's throw must not be counted for the looter.
        mMerc.mThrown.clear();
        zombie.AddActiveAnimEvent(enemy.mDropEvent);
        enemy.mUpdate(&zombie, Scene());
        ASSERT_EQ(mMerc.mThrown.size(), 1u) << enemy.mBodyType;
        // The throw is turned with the heading, and the cosine of a quarter turn in floats is not
        // exactly zero, so x and z get a tolerance. A turn about the vertical leaves y untouched
        // at -4.
        EXPECT_NEAR(mMerc.mThrown[0].x, 0.0f, 1e-4f);
        EXPECT_FLOAT_EQ(mMerc.mThrown[0].y, -4.0f);
        EXPECT_NEAR(mMerc.mThrown[0].z, 20.0f, 1e-4f);
        // The props leave the zombie before they are destroyed, and the extension is cleared
        // before the explosive is freed, so neither the zombie nor the prop is left pointing at
        // something gone.
        zombie.DetachProp(&carried);
        zombie.DetachProp(&plain);
        carried.SetExtension(nullptr);
        explosive.reset();  // a weapon goes before its prop, as the prop's own release of it has it
        environment.DestroyProp(carried.GetSlot());
        environment.DestroyProp(plain.GetSlot());
    }
}

}  // namespace
