// The AV manager's effect rules: hit effects (a zombie blow's among them), rumble by hit type, camera shake, electric
// arcs, reflections, prop player bits and the prop state tracker.
#include "source/common/ai/avmanager/aveffects.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace {

// A choice has three effect ids, and 0 means that place shows nothing. Which place an id is in
// matters: type 4 fills the first, types 22 and 35 the second.
TEST(AVEffects, DefaultHitEffectsAndBikes) {
    const tHitEffectChoice grapple = aveffects::GetDefaultHitEffects(4);
    EXPECT_EQ(grapple.mIds[0], 2);
    EXPECT_EQ(grapple.mIds[1], 0);
    for (int32_t type : {22, 35}) {
        const tHitEffectChoice choice = aveffects::GetDefaultHitEffects(type);
        EXPECT_EQ(choice.mIds[0], 0);
        EXPECT_EQ(choice.mIds[1], 20);
        EXPECT_EQ(choice.mKind, tHitEffectChoice::KIND_NONE);
    }
    // Takes the neighbours 3, 21 and 36 of the types that have effects, so a comparison turned
    // into a range would show.
    for (int32_t type : {0, 3, 21, 36, -1}) {
        const tHitEffectChoice choice = aveffects::GetDefaultHitEffects(type);
        EXPECT_EQ(choice.mIds[0] + choice.mIds[1] + choice.mIds[2], 0) << type;
    }

    // The bike's rule is applied on top of the defaults and may keep part of them: the rabbit bike
    // sets the first id to 92, and the 20 in the second place is left from hit type 22.
    tHitEffectChoice rabbit = aveffects::GetDefaultHitEffects(22);
    aveffects::ApplyBikeHitEffects("RabbitBike", rabbit);
    EXPECT_EQ(rabbit.mIds[0], 92);
    EXPECT_EQ(rabbit.mIds[1], 20);
    EXPECT_FLOAT_EQ(rabbit.mRaise, 0.9144f);
    // This bike takes an effect away: type 4 had given id 2. Any other bike name replaces it with
    // the pair 280 and 162.
    tHitEffectChoice girls = aveffects::GetDefaultHitEffects(4);
    aveffects::ApplyBikeHitEffects("GirlsBike", girls);
    EXPECT_EQ(girls.mIds[0], 0);
    tHitEffectChoice other = aveffects::GetDefaultHitEffects(4);
    aveffects::ApplyBikeHitEffects("KXRBike", other);
    EXPECT_EQ(other.mIds[0], 280);
    EXPECT_EQ(other.mIds[1], 162);
    EXPECT_FLOAT_EQ(other.mRaise, 0.0f);
}

// A zombie blow's effects: a ridden bike decides first, then a rerodi attacker, then hit type 10 of
// any attacker; without an attacker a free weapon on a mercenary or looter shows effect 18.
TEST(AVEffects, AZombieBlowsEffectsComeFromTheBikeTheAttackerOrTheVictim) {
    struct tCase {
        const char* mWhat;
        aveffects::tZombieHitEffectQuery mQuery;
        int32_t mIds[3];
        int32_t mKind;
    };
    // Every query built here has a zombie as the victim; the one without is made by hand after the
    // table.
    auto query = [](int32_t hitType, const char* bike, bool attacker, bool rerodi, bool held, int32_t bodyType) {
        aveffects::tZombieHitEffectQuery q;
        q.mHitType = hitType;
        q.mRiddenBike = bike;
        q.mHasAttacker = attacker;
        q.mRerodiAttacker = rerodi;
        q.mWeaponHeld = held;
        q.mHasZombie = true;
        q.mZombieBodyType = bodyType;
        return q;
    };
    // Several rows meet more than one rule in order to fix which wins. The ridden bike row also
    // has hit type 10 and a rerodi attacker, and still gives 280 and 162. The looter's row would
    // get 20 from type 22, but the loose weapon gives 18.
    const tCase cases[] = {
        {"the hit type's defaults for a player's blow", query(4, nullptr, true, false, false, 0), {2, 0, 0}, -1},
        {"hit type 10 of an attacker", query(10, nullptr, true, false, false, 24), {54, 0, 0}, 7},
        {"a rerodi attacker", query(4, nullptr, true, true, false, 0), {0, 20, 0}, 2},
        {"a ridden bike before the attacker", query(10, "KXRBike", true, true, false, 0), {280, 162, 0}, -1},
        {"a loose weapon on a mercenary", query(14, nullptr, false, false, false, 24), {0, 18, 0}, 7},
        {"a loose weapon on a looter", query(22, nullptr, false, false, false, 22), {0, 18, 0}, 7},
        {"a held weapon keeps the defaults", query(22, nullptr, false, false, true, 24), {0, 20, 0}, -1},
        {"an ordinary zombie keeps the defaults", query(14, nullptr, false, false, false, 27), {0, 0, 0}, -1},
    };
    for (const tCase& c : cases) {
        const tHitEffectChoice choice = aveffects::ChooseZombieHitEffects(c.mQuery);
        EXPECT_EQ(choice.mIds[0], c.mIds[0]) << c.mWhat;
        EXPECT_EQ(choice.mIds[1], c.mIds[1]) << c.mWhat;
        EXPECT_EQ(choice.mIds[2], c.mIds[2]) << c.mWhat;
        EXPECT_EQ(choice.mKind, c.mKind) << c.mWhat;
    }
    // The same as the mercenary row but for the missing zombie: the body type 24 must then be
    // ignored.
    aveffects::tZombieHitEffectQuery alone = query(14, nullptr, false, false, false, 24);
    alone.mHasZombie = false;
    EXPECT_EQ(aveffects::ChooseZombieHitEffects(alone).mIds[1], 0) << "without a zombie, the defaults";
}

TEST(AVEffects, RumbleByHitType) {
    // Pairs of hit type and rumble. Types without a rumble, and numbers outside the table such as
    // -1 and 1000, answer 0.
    const int32_t expected[][2] = {{0, 7}, {1, 8},  {2, 9},  {3, 0},  {4, 9},  {5, 7},  {6, 8},  {7, 9},  {8, 9},
                                   {9, 0}, {10, 9}, {13, 7}, {31, 9}, {48, 2}, {86, 0}, {87, 0}, {-1, 0}, {1000, 0}};
    for (const auto& row : expected) EXPECT_EQ(aveffects::GetHitTypeRumble(row[0]), row[1]) << row[0];
}

// The size of the height is held between 0.5 and 2 and the shake grows evenly between them. For
// kind 21 at 1.25 that is halfway: 0.02 to 0.055 gives 0.0375, and 0.5 to 1.05 gives 0.775. A
// height of -2 counts as 2. Kind 22 reaches the same amplitude but a shorter 0.85.
TEST(AVEffects, CameraShakeGrowsWithTheFallBetweenHalfAMetreAndTwo) {
    struct tCase {
        int32_t mKind;
        float mHeight;
        float mAmplitude;
        float mDuration;
    };
    const tCase cases[] = {
        {21, 1.25f, 0.0375f, 0.775f}, {22, 3.0f, 0.055f, 0.85f}, {35, 0.1f, 0.02f, 0.5f}, {21, -2.0f, 0.055f, 1.05f}};
    for (const tCase& c : cases) {
        aveffects::tCameraShake shake;
        ASSERT_TRUE(aveffects::ComputeCameraShake(c.mKind, c.mHeight, &shake)) << c.mKind;
        EXPECT_FLOAT_EQ(shake.mAmplitude, c.mAmplitude) << c.mHeight;
        EXPECT_FLOAT_EQ(shake.mDuration, c.mDuration) << c.mHeight;
    }
    // A kind without a shake is refused before the output is written, so null is allowed here.
    EXPECT_FALSE(aveffects::ComputeCameraShake(10, 3.0f, nullptr));
}

TEST(AVEffects, AnArcTakesAPointPerWholeStepAndABadStepDrawsNothing) {
    COORD3 points[aveffects::MAX_ARC_POINTS];
    // The start counts as a point: 2.5 holds two whole steps of 1, which makes three points, the
    // last at 2.0 and not at the far end.
    const int32_t n = aveffects::ComputeArcPoints({0, 0, 0}, {2.5f, 0, 0}, 1.0f, points, aveffects::MAX_ARC_POINTS);
    ASSERT_EQ(n, 3);
    EXPECT_FLOAT_EQ(points[2].x, 2.0f);
    // Height does not lengthen the arc, but the points follow the full direction.
    EXPECT_EQ(aveffects::CountArcPoints(0.0f, 1.0f), 1);
    EXPECT_EQ(aveffects::ComputeArcPoints({0, 0, 0}, {0, 5, 0}, 1.0f, points, aveffects::MAX_ARC_POINTS), 1);
    // NaN needs its own care, as every ordered comparison with it is false and a plain test for
    // zero or less would let it through.
    for (float step : {0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN()})
        EXPECT_EQ(aveffects::CountArcPoints(2.5f, step), 0) << step;
    // The quotient is about 1e33, far beyond an int32_t, so the limit has to be applied before the
    // conversion to an integer.
    EXPECT_EQ(aveffects::CountArcPoints(1000.0f, 1e-30f), aveffects::MAX_ARC_POINTS);
    // 101 points would fit the distance, but no more are written than the caller has room for.
    EXPECT_EQ(aveffects::ComputeArcPoints({0, 0, 0}, {100, 0, 0}, 1.0f, points, 4), 4);
}

TEST(AVEffects, ReflectionMirrorsAboutTheNormal) {
    // The part along the normal is turned round: the dot product is -1, so twice the normal is
    // added and (1, -1, 0) becomes (1, 1, 0).
    const COORD3 r = aveffects::ReflectDirection({1.0f, -1.0f, 0.0f}, {0.0f, 1.0f, 0.0f});
    EXPECT_FLOAT_EQ(r.x, 1.0f);
    EXPECT_FLOAT_EQ(r.y, 1.0f);
    EXPECT_FLOAT_EQ(r.z, 0.0f);
}

// A global, because the tracker calls back through a plain function pointer and the context given
// here is null.
std::vector<const cProp*> gCleared;
void RecordClear(const cProp* prop, void*) { gCleared.push_back(prop); }

TEST(AVEffects, TheTrackerHoldsThirtyPropsAndForgetsEachAfterThreeSeconds) {
    gCleared.clear();
    cPropStateTracker tracker;
    tracker.SetClearState(RecordClear, nullptr);
    // Bytes of a local array serve as distinct addresses. There is no cProp behind them, so the
    // tracker may compare and pass on the pointers but not read through them.
    char props[cPropStateTracker::NUM_ENTRIES + 1];
    auto prop = [&](int32_t i) { return reinterpret_cast<const cProp*>(&props[i]); };
    for (int32_t i = 0; i < cPropStateTracker::NUM_ENTRIES; ++i) EXPECT_TRUE(tracker.Add(prop(i), i));
    EXPECT_FALSE(tracker.Add(prop(0), 5));  // already there
    EXPECT_FALSE(tracker.Add(prop(cPropStateTracker::NUM_ENTRIES), 5));
    EXPECT_EQ(tracker.GetUsedCount(), cPropStateTracker::NUM_ENTRIES);

    tracker.Remove(prop(1), true);  // a player handles it: its state stays
    tracker.Remove(prop(2), false);
    EXPECT_EQ(gCleared, (std::vector<const cProp*>{prop(2)}));
    EXPECT_TRUE(tracker.Add(prop(cPropStateTracker::NUM_ENTRIES), 5));
    tracker.Update(3.0f);
    // 30 less two removed plus one added is 29. At exactly 3 seconds they are all still held; it
    // takes a little more to drop them.
    EXPECT_EQ(tracker.GetUsedCount(), cPropStateTracker::NUM_ENTRIES - 1);
    tracker.Update(0.01f);
    EXPECT_EQ(tracker.GetUsedCount(), 0);
    // One clear from the removal of prop 2 and 29 from the timeout. Prop 1 is not among them,
    // since a player had taken it over.
    EXPECT_EQ(gCleared.size(), 1u + cPropStateTracker::NUM_ENTRIES - 1);
    // Counts the 31 accepted adds; the two refused ones are left out, and removals do not lower
    // it.
    EXPECT_EQ(tracker.GetAddedCount(), cPropStateTracker::NUM_ENTRIES + 1);
}

}  // namespace
