// The zombie's hit reaction choice: the reaction rows as data, the quadrant of the blow, the random
// variants and the rows that read the zombie, the attacker, a vehicle or the source object.
#include "source/common/ai/combatmanager/zombiehitreaction.h"

#include <cmath>

#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/math.h"
#include "source/common/ai/hitinfo.h"
#include "source/common/ai/zombieinfo.h"
#include "source/common/animation/zombieanimnodes.h"
#include "source/common/assets/gameactors/actorstatusinfo/humanstatusinfo.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/core/scene.h"

namespace {

using A = eZombieHitAnim;

// The two limits that cut the circle into quadrants, applied to the blow's angle relative to the
// zombie's facing.
constexpr float QUARTER_TURN = 0.7853982f;        // 45 degrees
constexpr float THREE_QUARTER_TURN = 2.3561945f;  // 135 degrees
constexpr float HALF_PI = 1.5707963f;
// Limits for reaction 2 only, compared with the size of the angle to the attacker, so left and
// right count alike.
constexpr float SIDE_LOW = 1.0471976f;   // 60 degrees
constexpr float SIDE_HIGH = 2.0943952f;  // 120 degrees
constexpr float BEHIND = 1.9198623f;     // 110 degrees
// Speed and random spread are added before the comparison with this limit, so the change from slow
// to fast is gradual.
constexpr float FAST_BIKE_KMH = 75.0f;
constexpr float BIKE_SPEED_SPREAD = 53.5f;
constexpr float DEGREES_45 = 0.7853982f;
// Reactions run from 0 to this number; a new row above it is not reached until the limit is
// raised.
constexpr int32_t MAX_REACTION = 86;
// Lies inside the range yet has no row, so it is sorted out by name before the rows are searched.
constexpr int32_t REACTION_NONE = 62;

// The heading offset a snapped variant takes in each quadrant, Q1 to Q4: after the turn the blow
// arrives at exactly -pi/2, pi, pi/2 or 0 of the zombie's facing.
constexpr float SNAP_OFFSETS[4] = {-HALF_PI, PI, HALF_PI, 0.0f};

// How a draw picks a variant: the first threshold the draw exceeds (ABOVE) or stays under (BELOW)
// picks that variant; the last variant takes the rest.
enum class eDraw : uint8_t { ABOVE, BELOW };

// An animation together with whether choosing it turns the zombie. The offset is not stored here
// because it depends on the quadrant, not on the variant.
struct tVariant {
    A mAnim = A::LIGHT_Q1;
    bool mSnap = false;  // the zombie turns to the variant's offset
};

// A weighted choice as plain data: mCount variants use mCount - 1 thresholds, at most four. ABOVE
// needs falling thresholds and BELOW rising ones, or a later variant could never be picked.
struct tChoice {
    eDraw mDraw = eDraw::ABOVE;
    int32_t mCount = 1;
    float mThresholds[4] = {};
    tVariant mVariants[5] = {};
};

// With a count of 1 no threshold is read, so the draw has no influence.
constexpr tChoice One(A a, bool snap) { return {eDraw::ABOVE, 1, {}, {{a, snap}}}; }
// An even split: a draw above 0.5 takes the first, 0.5 itself and less the second.
constexpr tChoice Two(A a, A b, bool snap) { return {eDraw::ABOVE, 2, {0.5f}, {{a, snap}, {b, snap}}}; }
// The thresholds are limits, not weights. ABOVE with 0.6 and 0.3 gives shares of 40, 30 and 30
// percent; BELOW with 0.3 and 0.6 gives 30, 30 and 40.
constexpr tChoice Three(eDraw draw, float t0, float t1, A a, A b, A c, bool snap) {
    return {draw, 3, {t0, t1}, {{a, snap}, {b, snap}, {c, snap}}};
}
// Three evenly spaced thresholds, such as 0.25, 0.5 and 0.75, give each variant a quarter.
constexpr tChoice Four(eDraw draw, float t0, float t1, float t2, A a, A b, A c, A d, bool snap) {
    return {draw, 4, {t0, t1, t2}, {{a, snap}, {b, snap}, {c, snap}, {d, snap}}};
}
// Fixed to equal shares of a fifth. A draw of 0.5 fails 0.8 and 0.6 but exceeds 0.4, so it takes
// the third variant.
constexpr tChoice Five(A a, A b, A c, A d, A e, bool snap) {
    return {eDraw::ABOVE, 5, {0.8f, 0.6f, 0.4f, 0.2f}, {{a, snap}, {b, snap}, {c, snap}, {d, snap}, {e, snap}}};
}

// The rows with one choice per quadrant (Q1 to Q4).
struct tFourWayRow {
    // The number is the lookup key, not the position in the table, so the rows may stand in any
    // order.
    int32_t mReaction;
    tChoice mQuadrants[4];
};

// Short form for a row with one turning animation per quadrant. Rows with several variants, or
// with a quadrant that keeps the heading, such as Q4 of rows 0 and 1, have to be written out.
#define FOUR_WAY(r, q1, q2, q3, q4)                                                   \
    {                                                                                 \
        r, { One(A::q1, true), One(A::q2, true), One(A::q3, true), One(A::q4, true) } \
    }
// ChooseRow searches this table first and takes the first match. A reaction listed here therefore
// hides a row of the same number in PLAIN_ROWS or in the switch.
constexpr tFourWayRow FOUR_WAY_ROWS[] = {
    {0, {One(A::LIGHT_Q1, true), One(A::LIGHT_Q2, true), One(A::LIGHT_Q3, true), One(A::LIGHT_Q4, false)}},
    {1, {One(A::LIGHT_Q1, true), One(A::LIGHT_Q2, true), One(A::LIGHT_Q3, true), One(A::LIGHT_Q4, false)}},
    FOUR_WAY(3, STAGGER_MEDIUM_Q1, STAGGER_MEDIUM_Q2, STAGGER_MEDIUM_Q3, STAGGER_MEDIUM_Q4),
    FOUR_WAY(4, ON_KNEES_Q1, ON_KNEES_Q2, ON_KNEES_Q3, ON_KNEES_Q4),
    FOUR_WAY(34, WEAPON_HEAVY_Q1, WEAPON_HEAVY_Q2, WEAPON_HEAVY_Q3, WEAPON_HEAVY_Q4),
    FOUR_WAY(59, WEAPON_HEAVY_Q1, WEAPON_HEAVY_Q2, WEAPON_HEAVY_Q3, WEAPON_HEAVY_Q4),
    FOUR_WAY(39, SHOVED_Q1, SHOVED_Q2, SHOVED_Q3, SHOVED_Q4),
    FOUR_WAY(40, SHOVED_HARD_Q1, SHOVED_HARD_Q2, SHOVED_HARD_Q3, SHOVED_HARD_Q4),
    FOUR_WAY(73, SHOVED_HARD_Q1, SHOVED_HARD_Q2, SHOVED_HARD_Q3, SHOVED_HARD_Q4),
    FOUR_WAY(47, ZOMBIE_TANK_Q1, ZOMBIE_TANK_Q2, ZOMBIE_TANK_Q3, ZOMBIE_TANK_Q4),
    FOUR_WAY(57, ON_ASS_Q1, ON_ASS_Q2, ON_ASS_Q3, ON_ASS_Q4),
    FOUR_WAY(75, FOOTSWEEP_Q1, FOOTSWEEP_Q2, FOOTSWEEP_Q3, FOOTSWEEP_Q4),
    {9,
     {One(A::UPPERCUT_Q1, true), Two(A::UPPERCUT_Q2_A, A::UPPERCUT_Q2_B, true), One(A::UPPERCUT_Q3, true),
      One(A::UPPERCUT_Q4, true)}},
    // Row 3's animation against row 33's in every quadrant.
    {12,
     {Two(A::STAGGER_MEDIUM_Q1, A::WEAPON_MEDIUM_Q1, true),
      Three(eDraw::ABOVE, 0.6f, 0.3f, A::STAGGER_MEDIUM_Q2, A::WEAPON_MEDIUM_Q2_A, A::WEAPON_MEDIUM_Q2_B, true),
      Two(A::STAGGER_MEDIUM_Q3, A::WEAPON_MEDIUM_Q3, true), Two(A::STAGGER_MEDIUM_Q4, A::WEAPON_MEDIUM_Q4, true)}},
    // The sides: the outer two variants keep the heading, the middle one turns.
    {13,
     {{eDraw::ABOVE,
       3,
       {0.6f, 0.3f},
       {{A::STAGGER_LIGHT_Q1_A, false}, {A::STAGGER_LIGHT_Q1_B, true}, {A::STAGGER_LIGHT_Q1_C, false}}},
      Five(A::STAGGER_LIGHT_Q2_A, A::STAGGER_LIGHT_Q2_B, A::STAGGER_LIGHT_Q2_C, A::STAGGER_LIGHT_Q2_D,
           A::STAGGER_LIGHT_Q2_E, true),
      {eDraw::ABOVE,
       3,
       {0.6f, 0.3f},
       {{A::STAGGER_LIGHT_Q3_A, false}, {A::STAGGER_LIGHT_Q3_B, true}, {A::STAGGER_LIGHT_Q3_C, false}}},
      Three(eDraw::ABOVE, 0.6f, 0.3f, A::STAGGER_LIGHT_Q4_A, A::STAGGER_LIGHT_Q4_B, A::STAGGER_LIGHT_Q4_C, true)}},
    {32,
     {Two(A::WEAPON_LIGHT_Q1_A, A::WEAPON_LIGHT_Q1_B, false),
      Three(eDraw::BELOW, 0.3f, 0.6f, A::WEAPON_LIGHT_Q2_A, A::WEAPON_LIGHT_Q2_B, A::WEAPON_LIGHT_Q2_C, true),
      Two(A::WEAPON_LIGHT_Q3_A, A::WEAPON_LIGHT_Q3_B, false),
      Four(eDraw::BELOW, 0.25f, 0.5f, 0.75f, A::WEAPON_LIGHT_Q4_A, A::WEAPON_LIGHT_Q4_B, A::WEAPON_LIGHT_Q4_C,
           A::WEAPON_LIGHT_Q4_D, true)}},
    {33,
     {One(A::WEAPON_MEDIUM_Q1, true), Two(A::WEAPON_MEDIUM_Q2_A, A::WEAPON_MEDIUM_Q2_B, true),
      One(A::WEAPON_MEDIUM_Q3, true), One(A::WEAPON_MEDIUM_Q4, true)}},
    {51,
     {Two(A::FATAL_GROUP1_Q1_A, A::FATAL_GROUP1_Q1_B, true),
      Three(eDraw::ABOVE, 0.66f, 0.33f, A::FATAL_GROUP1_Q2_A, A::FATAL_GROUP1_Q2_B, A::FATAL_GROUP1_Q2_C, true),
      Two(A::FATAL_GROUP1_Q3_A, A::FATAL_GROUP1_Q3_B, true),
      Five(A::FATAL_GROUP1_Q4_A, A::FATAL_GROUP1_Q4_B, A::FATAL_GROUP1_Q4_C, A::FATAL_GROUP1_Q4_D, A::FATAL_GROUP1_Q4_E,
           true)}},
    {52,
     {Two(A::LIGHT_STAGGER_Q1_A, A::LIGHT_STAGGER_Q1_B, false),
      Four(eDraw::ABOVE, 0.6f, 0.4f, 0.2f, A::LIGHT_STAGGER_Q2_A, A::LIGHT_STAGGER_Q2_B, A::LIGHT_STAGGER_Q2_C,
           A::LIGHT_STAGGER_Q2_D, true),
      Two(A::LIGHT_STAGGER_Q3_A, A::LIGHT_STAGGER_Q3_B, false),
      Two(A::LIGHT_STAGGER_Q4_A, A::LIGHT_STAGGER_Q4_B, true)}},
    {58,
     {One(A::HEAVY_SPIN_Q1, true), Two(A::HEAVY_SPIN_Q2_A, A::HEAVY_SPIN_Q2_B, true), One(A::HEAVY_SPIN_Q3, true),
      One(A::HEAVY_SPIN_Q4, true)}},
    {74,
     {Two(A::FATAL_GROUP2_Q1_A, A::FATAL_GROUP2_Q1_B, true), One(A::FATAL_GROUP2_Q2, true),
      Two(A::FATAL_GROUP2_Q3_A, A::FATAL_GROUP2_Q3_B, true), One(A::FATAL_GROUP2_Q4, true)}},
    {79,
     {Three(eDraw::ABOVE, 0.66f, 0.33f, A::WEAPON_HEAVY_MEDIUM_Q1_A, A::WEAPON_HEAVY_MEDIUM_Q1_B,
            A::WEAPON_HEAVY_MEDIUM_Q1_C, true),
      Three(eDraw::ABOVE, 0.66f, 0.33f, A::WEAPON_HEAVY_MEDIUM_Q2_A, A::WEAPON_HEAVY_MEDIUM_Q2_B,
            A::WEAPON_HEAVY_MEDIUM_Q2_C, true),
      Three(eDraw::ABOVE, 0.66f, 0.33f, A::WEAPON_HEAVY_MEDIUM_Q3_A, A::WEAPON_HEAVY_MEDIUM_Q3_B,
            A::WEAPON_HEAVY_MEDIUM_Q3_C, true),
      Two(A::WEAPON_HEAVY_MEDIUM_Q4_A, A::WEAPON_HEAVY_MEDIUM_Q4_B, true)}},
    {80,
     {One(A::FATAL_THROWN_Q1, true),
      {eDraw::BELOW, 2, {0.5f}, {{A::FATAL_THROWN_Q2_A, true}, {A::FATAL_THROWN_Q2_B, true}}},
      One(A::FATAL_THROWN_Q3, true),
      Three(eDraw::BELOW, 0.3f, 0.6f, A::FATAL_THROWN_Q4_A, A::FATAL_THROWN_Q4_B, A::FATAL_THROWN_Q4_C, true)}},
};
#undef FOUR_WAY

// The mercenary bodies' own set for reactions 32, 39 and 52.
constexpr A MERCENARY_SET[4] = {A::MERC_Q1, A::MERC_Q2, A::MERC_Q3, A::MERC_Q4};

// The rows whose one choice is made without looking at the blow's direction; none of them turns the
// zombie.
struct tPlainRow {
    // Searched after FOUR_WAY_ROWS and before the switch, so a number belongs in one of the three
    // places only.
    int32_t mReaction;
    tChoice mChoice;
};
// All variants carry false for the turn. A true here would turn the zombie to the blow's own
// heading, since these rows are taken with offset 0.
constexpr tPlainRow PLAIN_ROWS[] = {
    {6, One(A::KNOCKED_TO_GROUND, false)},
    {38, One(A::KNOCKED_TO_GROUND, false)},
    {7, One(A::FATAL_REACTION1, false)},
    {11, One(A::PUSHABLE_DUMP, false)},
    {55, One(A::PUSHABLE_DUMP, false)},
    {17, One(A::GETUP_REACTION, false)},
    {20, One(A::FATAL_KICK_ON_BELLY, false)},
    {23, One(A::FATAL_PILEDRIVER, false)},
    {24, One(A::FATAL_COMBO_OARSAW_HEAVY, false)},
    {25, One(A::FATAL_CHAINSAW_HEAVY, false)},
    {26, One(ZOMBIE_HIT_DEFAULT_ANIM, false)},
    {28, One(A::STAGGER_AND_FALL_TO_BELLY, false)},
    {29, One(A::LAWNDART_SEIZURE, false)},
    {30, One(A::PROP_PLACE_ON_HEAD, false)},
    {35, One(A::WEAPON_CRUSH_FORWARD, false)},
    {45, One(A::PLACE_PAINTING_PROP, false)},
    {49, One(A::ROMAN_CANDLE, false)},
    {63, One(A::HANDS_OFF, false)},
    {64, One(A::FACEBREAKER, false)},
    {65, One(A::BELLYFLOP, false)},
    {67, One(A::PICKUP_ZOMBIE, false)},
    {71, One(A::ELECTROCUTED, false)},
    {76, One(A::HANDS_OFF_FRONT, false)},
    {77, One(A::FACEBREAKER_FRONT, false)},
    {78, One(A::POWERBOMB, false)},
    {84, One(A::PUSHABLE_SOFT_DUMP, false)},
    {86, One(A::DRILL_BUCKET, false)},
    {48, Two(A::SLIPPING_A, A::SLIPPING_B, false)},
    {50, Four(eDraw::ABOVE, 0.75f, 0.5f, 0.25f, A::TO_KNEES_AND_DIE_A, A::TO_KNEES_AND_DIE_B, A::TO_KNEES_AND_DIE_C,
              A::TO_KNEES_AND_DIE_D, false)},
    {68, Two(A::GAS_HEAD_EXPLODE_A, A::GAS_HEAD_EXPLODE_B, false)},
};

// Rows 46 and 56 share the queen bee's three ordinary variants; row 69's mercenary pair is two of its three.
constexpr tChoice QUEEN_BEE = Three(eDraw::ABOVE, 0.66f, 0.33f, A::QUEEN_BEE_A, A::QUEEN_BEE_B, A::QUEEN_BEE_C, false);
// Four equal quarters for a gas zombie, in place of the three ordinary variants.
constexpr tChoice QUEEN_BEE_GAS = Four(eDraw::BELOW, 0.25f, 0.5f, 0.75f, A::QUEEN_BEE_GAS_A, A::QUEEN_BEE_GAS_B,
                                       A::QUEEN_BEE_GAS_C, A::QUEEN_BEE_GAS_D, false);
// Uses the animations of QUEEN_BEE with the first two swapped and other shares: 30 percent B, 30
// percent A, 40 percent C.
constexpr tChoice HEADBURST = Three(eDraw::BELOW, 0.3f, 0.6f, A::QUEEN_BEE_B, A::QUEEN_BEE_A, A::QUEEN_BEE_C, false);
// An even split that replaces HEADBURST when the zombie is a gas zombie.
constexpr tChoice HEADBURST_GAS = Two(A::HEADBURST_GAS_A, A::HEADBURST_GAS_B, false);
// Shares of 30, 30 and 40 percent, the last variant taking what the thresholds leave.
constexpr tChoice HEADSHOT = Three(eDraw::BELOW, 0.3f, 0.6f, A::HEADSHOT_A, A::HEADSHOT_B, A::HEADSHOT_C, false);
// Leaves out variant A for body types 22 to 26 and splits evenly between the other two.
constexpr tChoice HEADSHOT_MERCENARY = Two(A::HEADSHOT_B, A::HEADSHOT_C, false);
// The first third plays the same animation as row 45, the others have their own.
constexpr tChoice SOUND = Three(eDraw::ABOVE, 0.66f, 0.33f, A::PLACE_PAINTING_PROP, A::SOUND_A, A::SOUND_B, false);
// Used by reaction 72 for a gas zombie, which then goes to neither row 12 nor row 13.
constexpr tChoice BHC_GAS = Two(A::BHC_GAS_A, A::BHC_GAS_B, false);
// Fire while moving: values 1 to 4 of floor(u x 6) their own, 0 and 5 the fifth; standing: seven.
constexpr A DEATH_BY_FIRE[6] = {A::DEATH_BY_FIRE_0, A::DEATH_BY_FIRE_1, A::DEATH_BY_FIRE_2,
                                A::DEATH_BY_FIRE_3, A::DEATH_BY_FIRE_4, A::DEATH_BY_FIRE_0};
// One entry for each value of floor(u x 7). The count of 7 is repeated in ChooseRow and has to
// follow the size of this array.
constexpr A DEATH_BY_FIRE_IDLE[7] = {A::DEATH_BY_FIRE_IDLE_0, A::DEATH_BY_FIRE_IDLE_1, A::DEATH_BY_FIRE_IDLE_2,
                                     A::DEATH_BY_FIRE_IDLE_3, A::DEATH_BY_FIRE_IDLE_4, A::DEATH_BY_FIRE_IDLE_5,
                                     A::DEATH_BY_FIRE_IDLE_6};

// A bike's rows by the angle between its heading and the blow: fast 0, 45, -45 degrees; slow 45, -45.
struct tAngleRow {
    // In radians, the vehicle's heading minus the blow's heading at which this animation fits.
    float mAngle;
    A mAnim;
};
// The row order matters only for ties: Nearest keeps the earlier of two equally close rows.
constexpr tAngleRow FAST_BIKE_ROWS[] = {
    {0.0f, A::BIKE_FAST_0}, {DEGREES_45, A::BIKE_FAST_45}, {-DEGREES_45, A::BIKE_FAST_MINUS_45}};
// There is no row for 0 degrees, so a slow bike straight along the blow is equally far from both
// and gets the first, plus 45.
constexpr tAngleRow SLOW_BIKE_ROWS[] = {{DEGREES_45, A::BIKE_SLOW_45}, {-DEGREES_45, A::BIKE_SLOW_MINUS_45}};
// The same three angles as the fast bike, but the train's heading is shifted by a quarter turn
// before it is compared.
constexpr tAngleRow TRAIN_ROWS[] = {{0.0f, A::TRAIN_0}, {DEGREES_45, A::TRAIN_45}, {-DEGREES_45, A::TRAIN_MINUS_45}};

// The sample zombie node plays the knock-down by this key.
static_assert(ZombieHitAnimKey(A::KNOCKED_TO_GROUND) == ZOMBIE_KEY_KNOCKED_TO_GROUND);

// The services in force until others are set, so the choice works without any setup.
cZombieHitReactionServices gNeutralServices;
// Points at services owned elsewhere and is not null: SetZombieHitReactionServices puts the
// neutral ones in place of a null.
cZombieHitReactionServices* gServices = &gNeutralServices;

// What one choice works with, and the turn it asks for.
struct tContext {
    // The references tie the context to one call of SelectZombieHitReaction; it must not be kept
    // beyond it.
    const tHitInfo& mHit;
    cZombieInfo& mZombie;
    cZombieHitReactionServices& mServices;
    // Direction in which the blow travels, as a heading in the world, in radians.
    float mHitHeading = 0.0f;
    // The blow's heading minus the zombie's facing, wrapped. Near 0 the blow travels the way the
    // zombie looks and so comes from behind; near half a turn it comes from the front.
    float mD = 0.0f;
    // Index 0 to 3 for Q1 to Q4, used directly on the arrays of four.
    int32_t mQuadrant = 3;
    bool mTurn = false;
    // Has a meaning only while mTurn is set.
    float mOffset = 0.0f;
};

// Expects a wrapped angle. In degrees -90 gives 0, 170 and -170 give 1, 90 gives 2 and 10 gives 3.
// The second quadrant lies across the wrap, hence its test from both ends; exactly 45 or -45 still
// counts as 3.
int32_t QuadrantOf(float d) {
    if (d > -THREE_QUARTER_TURN && d < -QUARTER_TURN) return 0;
    if (d <= -THREE_QUARTER_TURN || d > THREE_QUARTER_TURN) return 1;
    if (d > QUARTER_TURN && d < THREE_QUARTER_TURN) return 2;
    return 3;
}

// The returned reference points into the given choice, which must outlive its use; the choices
// here are constants.
const tVariant& Pick(const tChoice& choice, float draw) {
    // Stops one short of the count because the last variant has no threshold and takes whatever is
    // left.
    for (int32_t i = 0; i + 1 < choice.mCount; ++i) {
        const bool picked = choice.mDraw == eDraw::ABOVE ? draw > choice.mThresholds[i] : draw < choice.mThresholds[i];
        if (picked) return choice.mVariants[i];
    }
    return choice.mVariants[choice.mCount - 1];
}

// Records a wished turn in the context and returns the key. Without a turn the offset is dropped
// and the zombie's heading stays.
uint32_t Take(tContext& context, A animation, bool turn, float offset) {
    if (turn) {
        context.mTurn = true;
        context.mOffset = offset;
    }
    return ZombieHitAnimKey(animation);
}

// Whether the zombie turns comes from the picked variant, so variants of one row can differ in it,
// as on the sides of row 13.
uint32_t TakeVariant(tContext& context, const tChoice& choice, float draw, float offset) {
    const tVariant& variant = Pick(choice, draw);
    return Take(context, variant.mAnim, variant.mSnap, offset);
}

// Compares angles after wrapping, so 350 degrees is 10 away from 0. For e of 100 degrees the fast
// rows differ by 100, 55 and 145, and plus 45 wins. At least one row is needed.
uint32_t Nearest(const tAngleRow* rows, int32_t count, float e) {
    int32_t best = 0;
    // Larger than any wrapped difference, which is at most pi, so the first row is taken to begin
    // with.
    float bestDifference = 10.0f;
    for (int32_t i = 0; i < count; ++i) {
        const float difference = std::fabs(WrapAngle(e - rows[i].mAngle));
        if (difference < bestDifference) {
            bestDifference = difference;
            best = i;
        }
    }
    return ZombieHitAnimKey(rows[best].mAnim);
}

// One body type wider than the mercenary test in SelectZombieHitReaction, which starts at 23.
bool IsMercenaryOrLooterBody(int32_t bodyType) { return bodyType >= 22 && bodyType <= 26; }

// One row's rule with the given draw; a composite row hands over to another row with a draw of that
// row's own.
uint32_t ChooseRow(tContext& context, int32_t reaction, float u) {
    // The tables come before the switch; between them the three cover 0 to 86 apart from 62. The
    // composite rows 72, 82 and 83 hand over only to rows in the tables, so the recursion ends
    // after one step.
    for (const tFourWayRow& row : FOUR_WAY_ROWS)
        if (row.mReaction == reaction)
            return TakeVariant(context, row.mQuadrants[context.mQuadrant], u, SNAP_OFFSETS[context.mQuadrant]);
    for (const tPlainRow& row : PLAIN_ROWS)
        if (row.mReaction == reaction) return TakeVariant(context, row.mChoice, u, 0.0f);

    const float d = context.mD;
    const int32_t q = context.mQuadrant;
    const bool gas = context.mZombie.IsGasZombie();
    cZombieHitReactionServices& services = context.mServices;
    // The half turn centred on the zombie's facing direction. Exactly +90 degrees belongs to it,
    // exactly -90 does not.
    const bool firstHalf = d > -HALF_PI && d <= HALF_PI;
    switch (reaction) {
        // The zombie turns to face the blow.
        case 5: return Take(context, A::KNOCKED_TO_GROUND, true, PI);
        // Two halves: the row's own animation with the blow behind, else row 6's (or 17's) facing it.
        case 8:
        case 19:
        case 36:
        case 37: {
            // Offset 0 leaves the zombie facing the way the blow travels, its back to it; PI below
            // turns it to face the blow.
            if (firstHalf) {
                const A own = reaction == 8 ? A::WEAPON_SMASHDOWN : reaction == 19 ? A::FATAL_GETUP : A::LIGHT_Q4;
                return Take(context, own, true, 0.0f);
            }
            return Take(context, reaction == 19 ? A::GETUP_REACTION : A::KNOCKED_TO_GROUND, true, PI);
        }
        // The direction chooses the animation but the heading is kept.
        case 44: return Take(context, firstHalf ? A::SLICE_HORIZONTAL_FIRST : A::SLICE_HORIZONTAL_SECOND, false, 0.0f);
        case 72: {
            // The first draw chooses between rows and a second one chooses inside the row. Reusing
            // v would tie the variant to the row: above 0.75 only the first variants of row 13
            // could come up.
            const float v = services.RandomUnit();
            if (gas) return TakeVariant(context, BHC_GAS, v, 0.0f);
            return ChooseRow(context, v > 0.75f ? 13 : 12, services.RandomUnit());
        }
        case 83: {
            const float v = services.RandomUnit();
            // About a third each for rows 58, 9 and 74; v of 0.5 leads to row 9.
            return ChooseRow(context, v > 0.66f ? 58 : v > 0.33f ? 9 : 74, services.RandomUnit());
        }
        // Both targets are plain rows, so neither the direction nor the heading plays a part.
        case 82: return ChooseRow(context, gas ? 68 : 50, services.RandomUnit());
        case 81: return TakeVariant(context, SOUND, services.RandomUnit(), 0.0f);
        case 46: return TakeVariant(context, gas ? QUEEN_BEE_GAS : QUEEN_BEE, u, 0.0f);
        case 56: return TakeVariant(context, gas ? HEADBURST_GAS : HEADBURST, services.RandomUnit(), 0.0f);
        case 69:
            // Takes u itself rather than a new draw, since nothing else in this row has used it.
            return TakeVariant(
                context, IsMercenaryOrLooterBody(context.mZombie.mBodyType) ? HEADSHOT_MERCENARY : HEADSHOT, u, 0.0f);
        case 53: {
            const bool moving = context.mZombie.GetState() != ZOMBIESTATE_IDLE;
            // Must match the sizes of the two arrays indexed below.
            const int32_t count = moving ? 6 : 7;
            int32_t index = static_cast<int32_t>(std::floor(u * static_cast<float>(count)));
            // A draw of exactly 1 would give an index equal to the count, one past the end, so it
            // is held at the last entry. While moving, u of 0.5 gives 3 and u of 1 gives 5.
            index = index < 0 ? 0 : index >= count ? count - 1 : index;
            return Take(context, moving ? DEATH_BY_FIRE[index] : DEATH_BY_FIRE_IDLE[index], false, 0.0f);
        }
        // Where the attacker stands: beside, behind or ahead of the zombie.
        case 2: {
            // Without an attacker the angle stays 0, which leads to the animation for ahead.
            float l = 0.0f;
            if (const cGameActor* attacker = context.mHit.mAttacker) {
                const COORD3 to = attacker->GetPosition() - context.mZombie.GetPosition();
                // Uses the attacker's position, not the blow's direction: 0 means he stands
                // straight ahead of the zombie.
                l = WrapAngle(std::atan2(to.x, to.z) - context.mZombie.GetHeading());
            }
            const float a = std::fabs(l);
            // The side is tested first and wins up to 120 degrees. An attacker at 90 degrees
            // counts as beside, at 150 as behind and at 30 as ahead.
            if (a >= SIDE_LOW && a <= SIDE_HIGH) return Take(context, A::SLICE_VERTICAL_SIDE, false, 0.0f);
            return Take(context, a >= BEHIND ? A::SLICE_VERTICAL_BEHIND : A::SLICE_VERTICAL_AHEAD, false, 0.0f);
        }
        case 60:
        case 61: {
            // The two reactions share one layout; only 60 turns the zombie, and not in Q4, where
            // both keep the heading.
            const bool turns = reaction == 60;
            const A q1 = turns ? A::PUSHABLE_HEAD_ON_Q1 : A::PUSHABLE_SIDE_Q1;
            const A q3 = turns ? A::PUSHABLE_HEAD_ON_Q3 : A::PUSHABLE_SIDE_Q3;
            const A q2a = turns ? A::PUSHABLE_HEAD_ON_Q2_A : A::PUSHABLE_SIDE_Q2_A;
            const A q2b = turns ? A::PUSHABLE_HEAD_ON_Q2_B : A::PUSHABLE_SIDE_Q2_B;
            const A q4 = turns ? A::PUSHABLE_HEAD_ON_Q4 : A::PUSHABLE_SIDE_Q4;
            if (q == 0) return Take(context, q1, turns, SNAP_OFFSETS[0]);
            if (q == 2) return Take(context, q3, turns, SNAP_OFFSETS[2]);
            // Q2 spans the wrap, so the sign of d tells its halves apart: 170 degrees takes the
            // first animation, -170 the second.
            if (q == 1) return Take(context, d > 0.0f ? q2a : q2b, turns, SNAP_OFFSETS[1]);
            return Take(context, q4, false, 0.0f);
        }
        case 70: {
            if (q == 0) return Take(context, A::SUPER_SLICER_Q1, true, SNAP_OFFSETS[0]);
            if (q == 2) return Take(context, A::SUPER_SLICER_Q3, true, SNAP_OFFSETS[2]);
            // The side quadrants are gone by now, so this splits blows from behind from those in
            // front, where u decides evenly.
            if (std::fabs(d) < QUARTER_TURN) return Take(context, A::SUPER_SLICER_BEHIND, false, 0.0f);
            return Take(context, u <= 0.5f ? A::SUPER_SLICER_FRONT_A : A::SUPER_SLICER_FRONT_B, false, 0.0f);
        }
        case 85:
            return Take(context,
                        q == 0   ? A::PUSHABLE_LIGHT_Q1
                        : q == 2 ? A::PUSHABLE_LIGHT_Q3
                                 : A::PUSHABLE_LIGHT_OTHER,
                        false, 0.0f);
        case 10:
        case 54: {
            // One flag on the zombie chooses the second of two crawl animations for both
            // reactions.
            const bool bit4 = context.mZombie.IsFlag45Bit4();
            if (reaction == 10)
                return Take(context, bit4 ? A::REACTION_TO_CRAWL_B : A::REACTION_TO_CRAWL_A, false, 0.0f);
            return Take(context, bit4 ? A::FALLING_TO_CRAWL_B : A::FALLING_TO_CRAWL_A, false, 0.0f);
        }
        // No item names a stun animation of its own: the fixed one.
        case 15: return ZombieHitAnimKey(A::STUNNED);
        case 27: {
            // A zero from the services means there is no grapple animation, and the fixed push-off
            // takes its place.
            const uint32_t grapple = services.GetGrappleReactionAnimation(context.mHit);
            return grapple != 0 ? grapple : ZombieHitAnimKey(A::PUSH_OFF_GRAPPLE);
        }
        case 41: {
            float speed = 0.0f;
            float vehicleHeading = 0.0f;
            // Without a bike there is no heading to weigh: the default reaction, and no turn.
            if (!services.GetHitVehicle(context.mHit, &speed, &vehicleHeading))
                return Take(context, ZOMBIE_HIT_DEFAULT_ANIM, false, 0.0f);
            // At 30 km/h the draw must exceed about 0.84 to count as fast. Above 75 a bike is fast
            // with any draw from 0 to 1, and at 21.5 or less with none.
            const bool fast = speed + services.RandomUnit() * BIKE_SPEED_SPREAD > FAST_BIKE_KMH;
            // Left unwrapped here because Nearest wraps the difference.
            const float e = vehicleHeading - context.mHitHeading;
            return fast ? Nearest(FAST_BIKE_ROWS, 3, e) : Nearest(SLOW_BIKE_ROWS, 2, e);
        }
        case 42:
        case 43: {
            // Equals d plus a quarter turn, wrapped. For d of -45 degrees it is 45 and the first
            // animation plays; for d of 45 it is 135 and the second plays.
            const float side = WrapAngle(context.mHitHeading - (context.mZombie.GetHeading() - HALF_PI));
            const bool other = std::fabs(side) > HALF_PI;
            if (reaction == 43)
                return Take(context, other ? A::BIKE_DONUT_HEAVY_B : A::BIKE_DONUT_HEAVY_A, false, 0.0f);
            return Take(context, other ? A::BIKE_DONUT_B : A::BIKE_DONUT_A, false, 0.0f);
        }
        case 66: {
            float trainHeading = 0.0f;
            if (!services.GetHitTrainHeading(context.mHit, &trainHeading))
                return Take(context, ZOMBIE_HIT_DEFAULT_ANIM, false, 0.0f);
            // With the train heading 90 degrees and the blow 0 the angle is 0, which picks the
            // first row.
            return Nearest(TRAIN_ROWS, 3, trainHeading - HALF_PI - context.mHitHeading);
        }
        // The lying zombie's own answer for the side the blow strikes.
        case 16:
        // The zombie's answer is returned as it is, without ZombieHitAnimKey, and asks for no
        // turn.
        case 18:
        case 21:
        case 22: return context.mZombie.GetHitSide(context.mHit.mImpactDirection);
        // These reactions have no animation: the caller gets 0 and the heading stays.
        case 14:
        case 31: return 0;
        default: break;
    }
    // Reached by a number within the range that has a rule in neither the tables nor the switch;
    // it gets the default animation instead of none.
    dbLog("Hit reaction %d unknown\n", reaction);
    return ZombieHitAnimKey(ZOMBIE_HIT_DEFAULT_ANIM);
}

}  // namespace

float cZombieHitReactionServices::RandomUnit() { return RandomFloat(1.0f); }
// The neutral answers report no vehicle and no train and leave the outputs alone, so reactions 41
// and 66 play the default animation.
bool cZombieHitReactionServices::GetHitVehicle(const tHitInfo&, float*, float*) { return false; }
bool cZombieHitReactionServices::GetHitTrainHeading(const tHitInfo&, float*) { return false; }
// No attacker gives 0, which makes reaction 27 fall back to its fixed animation.
uint32_t cZombieHitReactionServices::GetGrappleReactionAnimation(const tHitInfo& hit) {
    const cGameActor* actor = hit.mAttacker;
    return actor != nullptr ? cActorStatusInfo::GetTuningForState(actor->GetStatusInfo().mGrapple.GetState()) : 0u;
}

// The object is not copied or owned: it must live until it is replaced, and passing null brings
// the neutral services back.
void SetZombieHitReactionServices(cZombieHitReactionServices* services) {
    gServices = services != nullptr ? services : &gNeutralServices;
}

cZombieHitReactionServices& GetZombieHitReactionServices() { return *gServices; }

// Works out the angles once, chooses the animation and then derives the heading from the turn the
// choice asked for. Without a victim zombie it returns 0 and leaves the heading unwritten, so a
// caller has to give it a value beforehand.
uint32_t SelectZombieHitReaction(const tHitInfo& hit, int32_t reaction, float* heading) {
    cZombieInfo* zombie = hit.mVictimZombie;
    if (zombie == nullptr) return 0;
    tContext context{hit, *zombie, *gServices};
    // Only the horizontal part of the direction counts; a blow straight up or down gets heading 0.
    context.mHitHeading = std::atan2(hit.mImpactDirection.x, hit.mImpactDirection.z);
    context.mD = WrapAngle(context.mHitHeading - zombie->GetHeading());
    context.mQuadrant = QuadrantOf(context.mD);
    // Drawn before the row is known, so it is used up even by rows that ignore it or draw again.
    const float u = gServices->RandomUnit();
    // Stored before the reaction is checked, so the angle is kept for unknown reactions as well.
    if (zombie->mBodyPart != nullptr) zombie->mBodyPart->mLastHitAngle = context.mD;

    uint32_t animation = 0;
    const bool mercenary = zombie->mBodyType >= 23 && zombie->mBodyType <= 26;
    // Has to come before the row search, because 32, 39 and 52 also have ordinary rows. The
    // mercenary set asks for no turn.
    if (mercenary && (reaction == 32 || reaction == 39 || reaction == 52)) {
        animation = ZombieHitAnimKey(MERCENARY_SET[context.mQuadrant]);
    } else if (reaction < 0 || reaction > MAX_REACTION || reaction == REACTION_NONE) {
        dbLog("Hit reaction %d unknown\n", reaction);
        animation = ZombieHitAnimKey(ZOMBIE_HIT_DEFAULT_ANIM);
    } else {
        animation = ChooseRow(context, reaction, u);
    }
    // The turn is applied to the returned heading only; the zombie is not moved here. With the
    // blow at 30 degrees and an offset of 90 the new heading is -60, and the blow then arrives at
    // exactly 90.
    if (heading != nullptr)
        *heading = context.mTurn ? WrapAngle(context.mHitHeading - context.mOffset) : zombie->GetHeading();
    return animation;
}
