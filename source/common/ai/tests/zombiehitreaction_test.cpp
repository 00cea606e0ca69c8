// The zombie's hit reaction choice: which animation a reaction index plays for a blow from a given
// direction, body type and random draws, and the heading the zombie takes for it.
#include "source/common/ai/combatmanager/zombiehitreaction.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "library/systemlib/common/math.h"
#include "source/common/ai/hitinfo.h"
#include "source/common/ai/tests/lonezombie.h"

namespace {

using A = eZombieHitAnim;

// Draws in order, then 0; a bike or train when given one.
class cScriptedServices : public cZombieHitReactionServices {
public:
    std::vector<float> mDraws;
    size_t mNext = 0;
    bool mHasVehicle = false;
    float mSpeedKmh = 0.0f;
    float mVehicleHeading = 0.0f;
    float RandomUnit() override { return mNext < mDraws.size() ? mDraws[mNext++] : 0.0f; }
    bool GetHitVehicle(const tHitInfo&, float* speed, float* heading) override {
        *speed = mSpeedKmh;
        *heading = mVehicleHeading;
        return mHasVehicle;
    }
    bool GetHitTrainHeading(const tHitInfo&, float* heading) override {
        *heading = mVehicleHeading;
        return mHasVehicle;
    }
};

float Radians(float degrees) { return degrees * PI / 180.0f; }

constexpr float ZOMBIE_HEADING = 0.3f;
constexpr int32_t GAS = 28;
constexpr float KEEP = 999.0f;  // the zombie keeps its heading

struct tCase {
    const char* mName;
    int32_t mReaction;
    float mD;  // degrees, the blow's heading against the zombie's
    int32_t mBodyType;
    std::vector<float> mDraws;
    A mAnimation;
    float mDAfter;  // degrees: where the blow arrives after the turn, or KEEP
};

void PrintTo(const tCase& c, std::ostream* out) { *out << c.mName; }

class ZombieHitReactionTest : public ::testing::TestWithParam<tCase> {
protected:
    void TearDown() override { SetZombieHitReactionServices(nullptr); }
};

TEST_P(ZombieHitReactionTest, TheRowQuadrantAndDrawsGiveTheAnimationAndHeading) {
    const tCase& c = GetParam();
    cScriptedServices services;
    services.mDraws = c.mDraws;
    SetZombieHitReactionServices(&services);
    testsupport::cLoneZombie zombie(nullptr, 0, c.mBodyType);
    zombie.mHeading = ZOMBIE_HEADING;
    zombie.GetPriorityCalcInfo()->SetState(ZOMBIESTATE_IDLE);
    tZombieBodyPart part;
    zombie.mBodyPart = &part;
    const float hitHeading = ZOMBIE_HEADING + Radians(c.mD);
    const COORD3 zero(0.0f, 0.0f, 0.0f);
    const tHitInfo hit(nullptr, &zombie, nullptr, 0.0f, nullptr, 0, 0, tHitInfo::DEFAULT_DEATH_REACTION, 0, zero, zero,
                       tHitInfo::NO_BONE, COORD3(std::sin(hitHeading), 0.0f, std::cos(hitHeading)), 1.0f, nullptr,
                       false, false);
    float heading = -100.0f;
    EXPECT_EQ(SelectZombieHitReaction(hit, c.mReaction, &heading), ZombieHitAnimKey(c.mAnimation));
    if (c.mDAfter == KEEP) {
        EXPECT_FLOAT_EQ(heading, ZOMBIE_HEADING);
    } else {
        const float after = WrapAngle(hitHeading - heading);
        EXPECT_NEAR(std::fabs(WrapAngle(after - Radians(c.mDAfter))), 0.0f, 1e-4f) << after;
    }
    EXPECT_NEAR(part.mLastHitAngle, Radians(c.mD), 1e-4f);
    zombie.mBodyPart = nullptr;
}

INSTANTIATE_TEST_SUITE_P(
    Rows, ZombieHitReactionTest,
    ::testing::Values(
        // Four-way rows, from behind (within 45 degrees) and from the front.
        tCase{"StaggerFromBehindSnapsToTheHit", 3, 0.0f, 0, {}, A::STAGGER_MEDIUM_Q4, 0.0f},
        tCase{"StaggerAt20Snaps", 3, 20.0f, 0, {}, A::STAGGER_MEDIUM_Q4, 0.0f},
        tCase{"StaggerAt170FacesTheHit", 3, 170.0f, 0, {}, A::STAGGER_MEDIUM_Q2, 180.0f},
        tCase{"StaggerAtMinus136IsTheFront", 3, -136.0f, 0, {}, A::STAGGER_MEDIUM_Q2, 180.0f},
        tCase{"StaggerAtMinus134IsTheFirstSide", 3, -134.0f, 0, {}, A::STAGGER_MEDIUM_Q1, -90.0f},
        tCase{"StaggerAt100IsTheThirdSide", 3, 100.0f, 0, {}, A::STAGGER_MEDIUM_Q3, 90.0f},
        tCase{"LightFromBehindKeepsTheHeading", 0, 20.0f, 0, {}, A::LIGHT_Q4, KEEP},
        tCase{"LightFromTheFrontSnaps", 1, 170.0f, 0, {}, A::LIGHT_Q2, 180.0f},
        tCase{"SharedHeavySetOfRow59", 59, -90.0f, 0, {}, A::WEAPON_HEAVY_Q1, -90.0f},
        // The mercenary bodies' own set never turns.
        tCase{"MercenaryShovedNeverTurns", 39, -90.0f, 24, {}, A::MERC_Q1, KEEP},
        tCase{"MercenaryLightStaggerFromTheFront", 52, 170.0f, 23, {}, A::MERC_Q2, KEEP},
        // Unknown reactions and "none" play the default.
        tCase{"Reaction87IsUnknown", 87, 170.0f, 0, {}, A::LIGHT_Q1, KEEP},
        tCase{"ReactionMinus1IsUnknown", -1, 0.0f, 0, {}, A::LIGHT_Q1, KEEP},
        tCase{"ReactionNoneIsTheDefault", 62, 0.0f, 0, {}, A::LIGHT_Q1, KEEP},
        tCase{"Row26IsTheDefault", 26, 90.0f, 0, {}, A::LIGHT_Q1, KEEP},
        // Random variants: above each threshold, or below each.
        tCase{"Row12FrontBetweenPicksRow33sFirst", 12, 170.0f, 0, {0.5f}, A::WEAPON_MEDIUM_Q2_A, 180.0f},
        tCase{"Row12SideHighPicksRow3s", 12, -90.0f, 0, {0.7f}, A::STAGGER_MEDIUM_Q1, -90.0f},
        tCase{"Row13SideHighKeeps", 13, -90.0f, 0, {0.7f}, A::STAGGER_LIGHT_Q1_A, KEEP},
        tCase{"Row13SideMiddleTurns", 13, -90.0f, 0, {0.5f}, A::STAGGER_LIGHT_Q1_B, -90.0f},
        tCase{"Row13SideLowKeeps", 13, -90.0f, 0, {0.3f}, A::STAGGER_LIGHT_Q1_C, KEEP},
        tCase{"Row13FrontFifth", 13, 170.0f, 0, {0.1f}, A::STAGGER_LIGHT_Q2_E, 180.0f},
        tCase{"Row32BehindBelowEach", 32, 0.0f, 0, {0.3f}, A::WEAPON_LIGHT_Q4_B, 0.0f},
        tCase{"Row32SideKeeps", 32, 100.0f, 0, {0.6f}, A::WEAPON_LIGHT_Q3_A, KEEP},
        tCase{"Row80FrontBelowHalf", 80, 170.0f, 0, {0.4f}, A::FATAL_THROWN_Q2_A, 180.0f},
        // Composite rows draw again, and the row they hand over to draws its own.
        tCase{"BhcGasZombieBySecondDraw", 72, 0.0f, GAS, {0.9f, 0.4f}, A::BHC_GAS_B, KEEP},
        tCase{"BhcHighSecondDrawTakesRow13", 72, -90.0f, 0, {0.1f, 0.9f, 0.7f}, A::STAGGER_LIGHT_Q1_A, KEEP},
        tCase{"BhcLowSecondDrawTakesRow12", 72, 0.0f, 0, {0.9f, 0.5f, 0.4f}, A::WEAPON_MEDIUM_Q4, 0.0f},
        tCase{"SbhcMiddleTakesRow9", 83, 170.0f, 0, {0.9f, 0.5f, 0.2f}, A::UPPERCUT_Q2_B, 180.0f},
        tCase{"BhcFatalGasTakesRow68", 82, 0.0f, GAS, {0.0f, 0.9f}, A::GAS_HEAD_EXPLODE_A, KEEP},
        tCase{"BhcFatalTakesRow50", 82, 0.0f, 0, {0.9f, 0.1f}, A::TO_KNEES_AND_DIE_D, KEEP},
        // Two halves.
        tCase{"FrontKickFromBehindIsRow0sFourth", 36, 0.0f, 0, {}, A::LIGHT_Q4, 0.0f},
        tCase{"FrontKickFromTheFrontIsRow6s", 37, 170.0f, 0, {}, A::KNOCKED_TO_GROUND, 180.0f},
        tCase{"FatalGetupFromTheFrontIsRow17s", 19, -100.0f, 0, {}, A::GETUP_REACTION, 180.0f},
        tCase{"SliceHorizontalSecondHalfKeeps", 44, 120.0f, 0, {}, A::SLICE_HORIZONTAL_SECOND, KEEP},
        tCase{"MediumReaction4FacesTheHit", 5, 30.0f, 0, {}, A::KNOCKED_TO_GROUND, 180.0f},
        // Single and random rows that keep the heading.
        tCase{"KnockedToGroundKeeps", 6, 170.0f, 0, {}, A::KNOCKED_TO_GROUND, KEEP},
        tCase{"RagdollSharesRow6", 38, 10.0f, 0, {}, A::KNOCKED_TO_GROUND, KEEP},
        tCase{"QueenBeeGasBelowHalf", 46, 0.0f, GAS, {0.3f}, A::QUEEN_BEE_GAS_B, KEEP},
        tCase{"QueenBeeLowDraw", 46, 0.0f, 0, {0.3f}, A::QUEEN_BEE_C, KEEP},
        tCase{"HeadburstSharesTheQueenBeeFirst", 56, 0.0f, 0, {0.9f, 0.45f}, A::QUEEN_BEE_A, KEEP},
        tCase{"HeadshotLooterPair", 69, 0.0f, 22, {0.6f}, A::HEADSHOT_B, KEEP},
        tCase{"HeadshotAtSixTenthsIsTheRest", 69, 0.0f, 0, {0.6f}, A::HEADSHOT_C, KEEP},
        tCase{"SoundHighIsThePaintingProp", 81, 0.0f, 0, {0.0f, 0.7f}, A::PLACE_PAINTING_PROP, KEEP},
        tCase{"DeathByFireStandingSeventh", 53, 0.0f, 0, {0.99f}, A::DEATH_BY_FIRE_IDLE_6, KEEP},
        // Side-sensitive rows.
        tCase{"SliceVerticalWithoutAttackerIsAhead", 2, 90.0f, 0, {}, A::SLICE_VERTICAL_AHEAD, KEEP},
        tCase{"PushableHeadOnFrontBySign", 60, 170.0f, 0, {}, A::PUSHABLE_HEAD_ON_Q2_A, 180.0f},
        tCase{"PushableHeadOnFrontOtherSign", 60, -170.0f, 0, {}, A::PUSHABLE_HEAD_ON_Q2_B, 180.0f},
        tCase{"PushableHeadOnBehindKeeps", 60, 0.0f, 0, {}, A::PUSHABLE_HEAD_ON_Q4, KEEP},
        tCase{"PushableSideNeverTurns", 61, -90.0f, 0, {}, A::PUSHABLE_SIDE_Q1, KEEP},
        tCase{"SuperSlicerBehind", 70, 10.0f, 0, {}, A::SUPER_SLICER_BEHIND, KEEP},
        tCase{"SuperSlicerFrontAtHalf", 70, 170.0f, 0, {0.5f}, A::SUPER_SLICER_FRONT_A, KEEP},
        tCase{"SuperSlicerSideTurns", 70, 100.0f, 0, {}, A::SUPER_SLICER_Q3, 90.0f},
        tCase{"PushableLightFront", 85, 170.0f, 0, {}, A::PUSHABLE_LIGHT_OTHER, KEEP},
        // Bike donuts by the side the blow comes from.
        tCase{"BikeDonutAlongTheSide", 42, -90.0f, 0, {}, A::BIKE_DONUT_A, KEEP},
        tCase{"BikeDonutHeavyOtherSide", 43, 90.0f, 0, {}, A::BIKE_DONUT_HEAVY_B, KEEP}));

// What the zombie itself answers: the lying side, the flag of rows 10 and 54, and the rows without
// an animation.
TEST(ZombieHitReactionZombieTest, TheZombieAnswersItsOwnRows) {
    cScriptedServices services;
    SetZombieHitReactionServices(&services);
    testsupport::cLoneZombie zombie;
    tHitInfo hit;
    hit.mVictimZombie = &zombie;
    float heading = 0.0f;
    // A standing zombie without an update info counts as kind 0.
    EXPECT_EQ(SelectZombieHitReaction(hit, 16, &heading), 0xCFED6ACCu);
    EXPECT_EQ(SelectZombieHitReaction(hit, 10, &heading), ZombieHitAnimKey(A::REACTION_TO_CRAWL_A));
    zombie.mFlag45 = 0x10;
    EXPECT_EQ(SelectZombieHitReaction(hit, 10, &heading), ZombieHitAnimKey(A::REACTION_TO_CRAWL_B));
    EXPECT_EQ(SelectZombieHitReaction(hit, 54, &heading), ZombieHitAnimKey(A::FALLING_TO_CRAWL_B));
    EXPECT_EQ(SelectZombieHitReaction(hit, 14, &heading), 0u);
    EXPECT_EQ(SelectZombieHitReaction(hit, 31, &heading), 0u);
    // Fire on a zombie that is not idle: floor(u x 6), 0 and 5 sharing one animation.
    zombie.GetPriorityCalcInfo()->SetState(ZOMBIESTATE_WANDER);
    const struct {
        float mDraw;
        A mAnimation;
    } fire[] = {{0.99f, A::DEATH_BY_FIRE_0}, {0.0f, A::DEATH_BY_FIRE_0}, {0.5f, A::DEATH_BY_FIRE_3}};
    for (const auto& c : fire) {
        services.mDraws = {c.mDraw};
        services.mNext = 0;
        EXPECT_EQ(SelectZombieHitReaction(hit, 53, &heading), ZombieHitAnimKey(c.mAnimation)) << c.mDraw;
    }
    // Every other known reaction plays something.
    for (int32_t reaction = 0; reaction <= 86; ++reaction) {
        if (reaction == 14 || reaction == 31) continue;
        EXPECT_NE(SelectZombieHitReaction(hit, reaction, &heading), 0u) << reaction;
    }
    // Without a victim zombie nothing is chosen and the heading is left.
    hit.mVictimZombie = nullptr;
    heading = 2.0f;
    EXPECT_EQ(SelectZombieHitReaction(hit, 3, &heading), 0u);
    EXPECT_EQ(heading, 2.0f);
    SetZombieHitReactionServices(nullptr);
}

// A bike faster than 75 km/h always takes a fast row, a stationary one always a slow row, each the row
// nearest the angle between the bike's heading and the blow.
TEST(ZombieHitReactionZombieTest, BikeSpeedPicksTheClassAndTheAngleTheRow) {
    struct {
        float mSpeed;
        float mDraw;
        float mAngle;  // bike heading minus blow heading, degrees
        A mAnimation;
    } cases[] = {
        {80.0f, 0.0f, 40.0f, A::BIKE_FAST_45},         {76.0f, 0.0f, 10.0f, A::BIKE_FAST_0},
        {0.0f, 0.999f, -40.0f, A::BIKE_SLOW_MINUS_45}, {0.0f, 0.999f, 30.0f, A::BIKE_SLOW_45},
        {30.0f, 0.9f, -50.0f, A::BIKE_FAST_MINUS_45},  // 30 + 48.15 > 75
    };
    cScriptedServices services;
    SetZombieHitReactionServices(&services);
    testsupport::cLoneZombie zombie;
    for (const auto& c : cases) {
        services.mDraws = {0.5f, c.mDraw};
        services.mNext = 0;
        services.mHasVehicle = true;
        services.mSpeedKmh = c.mSpeed;
        services.mVehicleHeading = Radians(c.mAngle);
        tHitInfo hit;  // the blow travels along +z: heading 0
        hit.mVictimZombie = &zombie;
        float heading = 0.0f;
        EXPECT_EQ(SelectZombieHitReaction(hit, 41, &heading), ZombieHitAnimKey(c.mAnimation)) << c.mSpeed;
    }
    // A train: its heading less a quarter turn against the blow.
    services.mVehicleHeading = Radians(90.0f + 45.0f);
    services.mNext = 0;
    tHitInfo hit;
    hit.mVictimZombie = &zombie;
    float heading = 0.0f;
    EXPECT_EQ(SelectZombieHitReaction(hit, 66, &heading), ZombieHitAnimKey(A::TRAIN_45));
    // Neither a bike nor a train to weigh: the default reaction, the heading kept.
    services.mHasVehicle = false;
    zombie.SetHeading(0.7f);
    hit.mImpactDirection = COORD3(1.0f, 0.0f, 0.0f);
    for (int32_t reaction : {41, 66}) {
        heading = 0.0f;
        EXPECT_EQ(SelectZombieHitReaction(hit, reaction, &heading), ZombieHitAnimKey(A::LIGHT_Q1)) << reaction;
        EXPECT_FLOAT_EQ(heading, 0.7f) << reaction;
    }
    SetZombieHitReactionServices(nullptr);
}

}  // namespace
