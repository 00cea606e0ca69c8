// The ultimate fan's battle: the bike's crashes into driven vehicles and into actors judged by its
// rules, the push of an impact, the boss's hits without a repeat delay and the bike's waiting.
#include "source/common/ai/battlemanager/battleultimatefan.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "source/common/ai/battlemanager/tests/battlecharacters.h"
#include "library/physicslib/common/contactlistener.h"
#include "library/physicslib/common/physicsobject.h"
#include "source/common/ai/broadcastmanager.h"
#include "source/common/ai/hitinfo.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/ai/npcai/bosstuning.h"
#include "source/common/ai/tests/factoryscope.h"
#include "source/common/core/tests/gametestworld.h"

namespace {

using battletest::cCharacter;
using tResult = tFanVehicleCrashResult;

// Absolute tolerance for damages and pushes. The scripted contacts near the end allow 0.01 on a
// push of about 3535 instead, where neighbouring floats already lie about 0.00024 apart.
constexpr float NEAR = 1e-3f;

// Runs a table of crashes through JudgeFanVehicleCrash with the default tuning, then changes that
// same tuning object for a second set. The second part must stay last, because the table's
// expected numbers rest on the defaults.
TEST(UltimateFanRules, TheBikesCrashIntoADrivenVehicle) {
    tUltimateFanBossTuning tuning;
    // The rows are filled by position, so a new field in the middle shifts each value after it.
    // Fields with a default may be left off a row's end; the defaults from mBikeDamage on mean
    // that no damage is dealt and the bike is not pushed. Speeds are in metres per second: 5
    // against 3 is 2 m/s, or 7.2 km/h.
    struct tCase {
        const char* mWhat;
        float mBike, mOther;
        bool mDodging = false, mInterrupted = false, mOnBike = true, mDue = true;
        bool mCollided;
        bool mImpact;
        int32_t mOutcome;
        float mBikeDamage = 0.0f, mDriverDamage = 0.0f;
        int32_t mHitType = -1;
        float mBossDamage = 0.0f;
        bool mPushBike = false;
    };
    // Prop damage follows the bike's own speed, not the difference: at 10 against 5 it is 3 x 10 =
    // 30. At 3 m/s the raw 9 rises to 10, and at 20 m/s the raw 60 falls to 40. The driver's 375
    // is the clamped 75 times a player multiplier of 5. An impact and its damage are judged apart,
    // so the interrupted boss and the row inside the damage gap still expect an impact with the
    // outcome NOTHING.
    const tCase cases[] = {
        {"head-on at equal speeds only marks the collision", 12.0f, 12.0f, false, false, true, true, true, false,
         tResult::NOTHING},
        {"a slow nudge (7.2 km/h apart) only marks it", 5.0f, 3.0f, false, false, true, true, true, false,
         tResult::NOTHING},
        {"a dodging boss marks nothing", 5.0f, 3.0f, true, false, true, true, false, false, tResult::NOTHING},
        // 3 x 10 = 30 for the prop, 30 x 10 = 300 clamped to 75, ejected 18 km/h apart: 375.
        {"the faster bike ejects the driver", 10.0f, 5.0f, false, false, true, true, true, true, tResult::BIKE_HARDER,
         30.0f, 375.0f, cBattleUltimateFan::HIT_EJECT},
        {"the prop's damage is clamped to 10 below", 3.0f, 0.0f, false, false, true, true, true, true,
         tResult::BIKE_HARDER, 10.0f, 375.0f, cBattleUltimateFan::HIT_EJECT},
        {"and to 40 above", 20.0f, 0.0f, false, false, true, true, true, true, tResult::BIKE_HARDER, 40.0f, 375.0f,
         cBattleUltimateFan::HIT_EJECT},
        {"an interrupted boss deals nothing", 10.0f, 5.0f, false, true, true, true, true, true, tResult::NOTHING},
        {"within the prop's damage gap nothing", 10.0f, 5.0f, false, false, true, false, true, true, tResult::NOTHING},
        // 25 x the other's 8 m/s.
        {"the faster other vehicle hurts the boss and pushes the bike", 2.0f, 8.0f, false, false, true, true, true,
         true, tResult::OTHER_HARDER, 0.0f, 0.0f, -1, 200.0f, true},
        {"a boss off the bike leaves it unpushed", 2.0f, 8.0f, false, false, false, true, true, true,
         tResult::OTHER_HARDER, 0.0f, 0.0f, -1, 200.0f, false},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.mWhat);
        tFanVehicleCrash crash;
        crash.mBikeSpeed = c.mBike;
        crash.mOtherSpeed = c.mOther;
        // With the normal along +x the turned push has equal and opposite x and z parts, which the
        // two push checks below rely on.
        crash.mNormal = COORD3(1.0f, 0.0f, 0.0f);
        crash.mBossDodging = c.mDodging;
        crash.mBossInterrupted = c.mInterrupted;
        crash.mBossOnBike = c.mOnBike;
        crash.mDamageDue = c.mDue;
        const tResult result = JudgeFanVehicleCrash(crash, tuning);
        EXPECT_EQ(result.mCollided, c.mCollided);
        EXPECT_EQ(result.mImpact, c.mImpact);
        EXPECT_EQ(result.mOutcome, c.mOutcome);
        EXPECT_NEAR(result.mBikeDamage, c.mBikeDamage, NEAR);
        EXPECT_NEAR(result.mDriverDamage, c.mDriverDamage, NEAR);
        EXPECT_EQ(result.mDriverHitType, c.mHitType);
        EXPECT_NEAR(result.mBossDamage, c.mBossDamage, NEAR);
        EXPECT_EQ(result.mPushBike, c.mPushBike);
        // The push: 500 x the difference along the normal, turned 45 degrees about up.
        const float push = tuning.mBikeImpactBoost * (c.mBike - c.mOther) * std::sqrt(0.5f);
        // The push keeps the sign of the speed difference. At 10 against 5 it is 500 x 5 x 0.7071,
        // about 1768 in x; at 2 against 8 it is about -2121. Rows without an impact expect exactly
        // no push although the speeds may differ: 5 against 3 would otherwise give about 707.
        EXPECT_NEAR(result.mPush.x, c.mImpact ? push : 0.0f, NEAR);
        EXPECT_NEAR(result.mPush.z, c.mImpact ? -push : 0.0f, NEAR);
    }
    // Above the ejection's speed difference only; else a crash hit with the driver's damage in range.
    tuning.mEjectSpeedThreshold = 100.0f;
    // With the multiplier at 1 the clamped driver's damage shows directly. It is 3 x the speed
    // held between 25 and 40: 10 m/s gives 30, 3 m/s gives 9 raised to 25, and 30 m/s gives 90
    // lowered to 40.
    tuning.mPlayerDamageMultiplier = 1.0f;
    for (auto [bike, driver] : {std::pair{10.0f, 30.0f}, {3.0f, 25.0f}, {30.0f, 40.0f}}) {
        tFanVehicleCrash crash;
        // Only the bike's speed is set, so these crashes also rely on the struct's defaults for
        // the other speed and the boss's flags letting the hit through.
        crash.mBikeSpeed = bike;
        const tResult result = JudgeFanVehicleCrash(crash, tuning);
        EXPECT_EQ(result.mDriverHitType, cBattleUltimateFan::HIT_CRASH) << bike;
        EXPECT_FALSE(result.mEjected) << bike;
        EXPECT_NEAR(result.mDriverDamage, driver, NEAR) << bike;
    }
}

TEST(UltimateFanRules, ThePushIsTheNormalsHorizontalPartTurnedAndNeverANumberThatIsNone) {
    struct tCase {
        COORD3 mNormal;
        float mScale;
        COORD3 mPush;
    };
    const float half = std::sqrt(0.5f);
    // The turn takes (x, z) to ((x + z) x 0.7071, (z - x) x 0.7071). The horizontal part is
    // brought to length 1 first: (0.6, 0.8, 0) counts as (1, 0, 0) and gives 0.7071 in x, where
    // the bare 0.6 would give 0.42. A vertical or zero normal has no horizontal direction to
    // scale, so it must yield a zero push instead of a division by zero.
    const tCase cases[] = {{{0, 0, 1}, 2.0f, {2 * half, 0, 2 * half}},
                           {{0.6f, 0.8f, 0}, 1.0f, {half, 0, -half}},
                           {{0, 1, 0}, 500.0f, {0, 0, 0}},
                           {{0, -1, 0}, 500.0f, {0, 0, 0}},
                           {{0, 0, 0}, 500.0f, {0, 0, 0}}};
    for (const tCase& c : cases) {
        const COORD3 push = FanImpactPush(c.mNormal, c.mScale);
        EXPECT_NEAR(push.x, c.mPush.x, NEAR) << c.mNormal.y;
        // Compared exactly, since the push must have no upward part at all, whatever the normal's
        // slope.
        EXPECT_EQ(push.y, 0.0f);
        EXPECT_NEAR(push.z, c.mPush.z, NEAR) << c.mNormal.y;
    }
}

// Checks the choice between no hit, a light hit and a knock-down, and the damage of each. Several
// rows differ from another in one flag only, so a failure points at the rule for that flag.
TEST(UltimateFanRules, TheBikeRunningIntoAnActor) {
    // The fields are the speed in km/h where the curve starts, the damage added per km/h above it,
    // and the damage at the start. Standing at 36 km/h gives 25 + 5 x 11 = 80; at 72 km/h it gives
    // 260, which the judge cuts to 100.
    tVehicleDamageCurve standing{25.0f, 5.0f, 25.0f};
    tVehicleDamageCurve ground{0.0f, 2.0f, 40.0f};
    struct tCase {
        const char* mWhat;
        float mKmh;
        bool mOnGround, mStanding, mInFront, mInterrupted, mGettingIn;
        bool mHits;
        int32_t mType;
        float mDamage;
        bool mTowardsExit;
    };
    // Getting in changes the slow contact in front: the same 10 km/h expects no hit without the
    // flag and a light hit towards the exit with it. The staggered row is the first row with only
    // mStanding cleared, and the interrupted row is the clamped knock-down with only mInterrupted
    // set.
    const tCase cases[] = {
        {"a slow nudge of a standing player beside it", 10.0f, false, true, false, false, false, true,
         cBattleUltimateFan::HIT_LIGHT, 25.0f, false},
        {"slowly in front: no hit", 10.0f, false, true, true, false, false, false, -1, 0.0f, false},
        // 25 + 5 x (36 - 25).
        {"fast in front knocks down", 36.0f, false, true, true, false, false, true, cBattleUltimateFan::HIT_EJECT,
         80.0f, false},
        {"the knock-down is clamped to 100", 72.0f, false, true, true, false, false, true,
         cBattleUltimateFan::HIT_EJECT, 100.0f, false},
        // The ground curve: 40 + 2 x 18.
        {"running over a player on the ground", 18.0f, true, false, true, false, false, true,
         cBattleUltimateFan::HIT_EJECT, 76.0f, false},
        {"an interrupted actor takes nothing", 72.0f, false, true, true, true, false, false, -1, 0.0f, false},
        {"a staggered actor slowly beside it takes nothing", 10.0f, false, false, false, false, false, false, -1, 0.0f,
         false},
        {"getting in, slowly in front: a light hit the way out", 10.0f, false, true, true, false, true, true,
         cBattleUltimateFan::HIT_LIGHT, 25.0f, true},
        {"getting in, fast beside it: knocked from the bike", 36.0f, false, true, false, false, true, true,
         cBattleUltimateFan::HIT_EJECT, 80.0f, false},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.mWhat);
        tFanActorContact contact;
        contact.mSpeedKmh = c.mKmh;
        contact.mOnGround = c.mOnGround;
        contact.mStanding = c.mStanding;
        contact.mInFront = c.mInFront;
        contact.mInterrupted = c.mInterrupted;
        contact.mGettingIn = c.mGettingIn;
        // Both curves go in with each row, so the judge has to pick by posture. The ground curve
        // would give 40 + 2 x 36 = 112 for the standing player at 36 km/h, not the expected 80.
        contact.mStandingCurve = standing;
        contact.mGroundCurve = ground;
        const tFanActorHit hit = JudgeFanActorContact(contact);
        EXPECT_EQ(hit.mHits, c.mHits);
        EXPECT_EQ(hit.mHitType, c.mType);
        EXPECT_NEAR(hit.mDamage, c.mDamage, NEAR);
        EXPECT_EQ(hit.mTowardsExit, c.mTowardsExit);
    }
}

// Values copied out of a sent event, because the observer gets the event only by reference. The
// prop pointer is not owned and serves for comparison alone.
struct tSentImpact {
    const cDynamicProp* mProp;
    float mDamage;
    COORD3 mPush;
};
// RecordSent is a free function with no state of its own, so the list is reached through a static.
// It outlives each test and has to be cleared between them.
std::vector<tSentImpact>& SentImpacts() {
    static std::vector<tSentImpact> sent;
    return sent;
}
// Sees the events the world sends and keeps only the fan's action events. The push travels in the
// event's second point.
void RecordSent(cScene*, const cBroadcastEvent& event) {
    if (const auto* impact = dynamic_cast<const cUltimateFanActionBroadcastEvent*>(&event))
        SentImpacts().push_back({impact->mProp, impact->mDamage, impact->mSecondPoint});
}

// The members are built in the order they are declared and destroyed in reverse. The battle's
// record takes the scene of mWorld, so mBattle must stay below it.
class BattleUltimateFanTest : public testing::Test {
protected:
    void SetUp() override {
        SentImpacts().clear();
        mWorld.Broadcasts().SetSendObserver(RecordSent);
    }
    // Removes the observer while the world still exists, so nothing sent during its destruction is
    // recorded.
    void TearDown() override { mWorld.Broadcasts().SetSendObserver(nullptr); }
    testsupport::tGameObjectFactoryScope mFactory;
    gametest::cGameWorld mWorld;
    cBattleUltimateFan mBattle{tBattleRecord{&mWorld.Scene(), "Ultimate Fan", 21, 29}};
};

// Passes each hit through both battle hooks in turn: AdjustHitSourceId may change the id, and
// OnHit may clear the reaction in the hit itself.
TEST_F(BattleUltimateFanTest, TheBossesHitsCountAgainAtOnceAndAnObjectsHitOnHimMovesHimNot) {
    cCharacter fan{cBattleUltimateFan::BOSS_NAME, 19};
    cCharacter player{"srv_player"};
    cNPCActor* boss = battletest::SpawnNPC(mWorld, fan, 2, 2);
    cNPCActor* victim = battletest::SpawnNPC(mWorld, player, 3, 0);
    ASSERT_NE(boss, nullptr);
    ASSERT_NE(victim, nullptr);
    // The rows tell the boss from the other actor, which rests on the battle having him registered
    // in his slot.
    ASSERT_TRUE(mBattle.RegisterBoss(cBattleUltimateFan::BOSS_NAME, cBattleUltimateFan::BOSS_SLOT));
    // Stands for an object as the hit's source; what matters to the rows is that the source is not
    // null.
    char object[8] = {};
    cProp* bike = reinterpret_cast<cProp*>(object);
    struct tCase {
        const char* mWhat;
        cGameActor* mAttacker;
        cGameActor* mVictim;
        cProp* mSource;
        int32_t mId;
        bool mReaction;
    };
    // Only the boss striking with an object turns the id 7 into 0; his bare-handed blow keeps 7.
    // Only the last row loses its reaction, which takes both an object as source and the boss as
    // victim.
    const tCase cases[] = {{"the boss with his bike", boss, victim, bike, 0, true},
                           {"the boss bare-handed", boss, victim, nullptr, 7, true},
                           {"another's blow", victim, boss, nullptr, 7, true},
                           {"an object on the boss", victim, boss, bike, 7, false}};
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.mWhat);
        tHitInfo hit;
        hit.mAttacker = c.mAttacker;
        hit.mVictim = c.mVictim;
        hit.mSource = c.mSource;
        // Starts true, as the id below starts at 7, so that a change made by a hook shows.
        hit.mCausesReaction = true;
        int32_t id = 7;
        mBattle.AdjustHitSourceId(&id, hit);
        EXPECT_EQ(id, c.mId);
        mBattle.OnHit(hit);
        EXPECT_EQ(hit.mCausesReaction, c.mReaction);
    }
    EXPECT_FLOAT_EQ(mBattle.GetEndDelay(), 1.0f);
}

TEST_F(BattleUltimateFanTest, WithoutItsBikeTheBattleWaitsAndThePlacementFollowsEachPrepare) {
    // No boss and no bike have been spawned, so registration has to cope with finding neither.
    mBattle.RegisterBosses();
    EXPECT_EQ(mBattle.GetBike(), nullptr);
    EXPECT_FALSE(mBattle.CheckRegistration());
    EXPECT_EQ(mBattle.GetBattleVehicle(), nullptr) << "nothing made immovable";
    mBattle.PrepareData();
    EXPECT_TRUE(mBattle.mPlaceBike);
    mBattle.OnSuspend();
    EXPECT_FALSE(mBattle.mPlaceBike);
    // Arms the flag again. Without this it would still be false from the suspend, and the check
    // after Reset would prove nothing.
    mBattle.PrepareData();
    mBattle.Reset();
    EXPECT_FALSE(mBattle.mPlaceBike);
    mBattle.UnloadBattleData();
}

// Scripted contacts between the boss's bike and driven vehicles, as the contact slot delivers them:
// the velocities of sides A and B go with vehicles A and B, whichever of them is the bike.
TEST_F(BattleUltimateFanTest, TheBikesContactsWithDrivenVehiclesAreJudgedForTheBikesSide) {
    cCharacter fan{cBattleUltimateFan::BOSS_NAME, 19};
    cNPCActor* boss = battletest::SpawnNPC(mWorld, fan, 2, 2);
    ASSERT_NE(boss, nullptr);
    ASSERT_TRUE(mBattle.RegisterBoss(cBattleUltimateFan::BOSS_NAME, cBattleUltimateFan::BOSS_SLOT));
    cDynamicProp* bikeProp = mWorld.MakeProp("UltimateFanBike");
    cDynamicProp* carProp = mWorld.MakeProp("car");
    cDynamicProp* vanProp = mWorld.MakeProp("van");
    ASSERT_NE(bikeProp, nullptr);
    ASSERT_NE(carProp, nullptr);
    ASSERT_NE(vanProp, nullptr);
    // The bodies and vehicles are locals, while the props belong to the fixture's world and
    // outlive them.
    cPhysicsObject bodies[3];
    cVehicle bike(bikeProp), car(carProp), van(vanProp);
    cDynamicProp* props[3] = {bikeProp, carProp, vanProp};
    cVehicle* vehicles[3] = {&bike, &car, &van};
    for (int32_t i = 0; i < 3; ++i) {
        props[i]->mPhysicsObject = &bodies[i];
        props[i]->SetExtension(vehicles[i]);
    }
    // This handle is how the battle knows which prop is its bike. The last row has that prop on
    // neither side and expects no mark.
    mBattle.mWeapons[cBattleUltimateFan::WEAPON_BIKE] = tPropHandle::Of(bikeProp);
    ASSERT_TRUE(bike.SetPassengerSeat(boss, 0));
    ASSERT_TRUE(car.SetPassengerSeat(mWorld.ActivePlayer(0), 0));
    ASSERT_TRUE(van.SetPassengerSeat(mWorld.ActivePlayer(1), 0));
    const float half = std::sqrt(0.5f);
    struct tCase {
        const char* mWhat;
        cVehicle* mA;
        cVehicle* mB;
        COORD3 mVelocityA, mVelocityB;
        bool mCollided;
        const cDynamicProp* mStruck;  // none: no impact sent
        float mDamage;
        float mPushX;
    };
    // Row order matters, as the battle and its damage gaps carry over. The equal-speed contact
    // starts no gap, so the car can be struck in the second row; that impact then blocks the
    // third, while the van is still free in the fourth. Speeds are compared as magnitudes: 10 and
    // -10 count as equal although the vehicles close at 20 m/s.
    const tCase cases[] = {
        {"head-on at equal speeds", &bike, &car, {10, 0, 0}, {-10, 0, 0}, true, nullptr, 0.0f, 0.0f},
        // 3 x 10 m/s; 500 x 10 along the normal, turned.
        {"the bike as A, faster", &bike, &car, {10, 0, 0}, {0, 0, 0}, true, carProp, 30.0f, 5000.0f * half},
        {"the same car again within its gap", &bike, &car, {10, 0, 0}, {0, 0, 0}, true, nullptr, 0.0f, 0.0f},
        {"the bike as B, faster", &van, &bike, {0, 0, 0}, {8, 0, 0}, true, vanProp, 24.0f, 4000.0f * half},
        {"two vehicles without the bike", &car, &van, {10, 0, 0}, {0, 0, 0}, false, nullptr, 0.0f, 0.0f},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.mWhat);
        SentImpacts().clear();
        // Only the mark and the recorded list are reset per row; the time of the last damage is
        // kept on purpose for the repeated contact.
        mBattle.mBikeCollided = false;
        tCollisionReport report;
        report.mPosition = COORD3(1.0f, 0.5f, 0.0f);
        // The normal is the same whichever side the bike is on, and so is the push's direction: as
        // B at 8 m/s the bike still pushes towards +x and -z, by 500 x 8 x 0.7071, about 2828 in
        // each.
        report.mNormal = COORD3(1.0f, 0.0f, 0.0f);
        report.mVelocityA = c.mVelocityA;
        report.mVelocityB = c.mVelocityB;
        mBattle.OnVehicleHitVehicle(c.mA, c.mB, report);
        EXPECT_EQ(mBattle.mBikeCollided, c.mCollided);
        // Must be an ASSERT, since the lines below read the first entry.
        ASSERT_EQ(SentImpacts().size(), c.mStruck != nullptr ? 1u : 0u);
        if (c.mStruck == nullptr) continue;
        EXPECT_EQ(SentImpacts()[0].mProp, c.mStruck);
        EXPECT_NEAR(SentImpacts()[0].mDamage, c.mDamage, NEAR);
        EXPECT_NEAR(SentImpacts()[0].mPush.x, c.mPushX, 0.01f);
        EXPECT_NEAR(SentImpacts()[0].mPush.z, -c.mPushX, 0.01f);
    }
    // Detaches the local bodies and vehicles before they go out of scope; otherwise the world's
    // props would keep pointers to them.
    for (cDynamicProp* prop : props) {
        prop->SetExtension(nullptr);
        prop->mPhysicsObject = nullptr;
    }
}

}  // namespace
