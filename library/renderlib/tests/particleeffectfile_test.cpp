/*
 * Checks how a binary particle effect record turns into a cParticleEffect with emitters, shader
 * constants and bounds. Most tests fill a tParticleEffectFile, have the renderdata writer turn it
 * into bytes, load them and compare the fields with values worked out by hand or by a second
 * calculation. The table test works one level up and passes whole archive images through
 * LoadParticleEffects. The tests that count released constant sets and textures need a null render
 * object and read the counts from the shared cSubmitRender instance. Two globals outlive a single
 * load: gKeepParticleParameters must be set before a load and cleared afterwards, and
 * gLongestLivedParticleEffect points into a table until that table is destroyed.
 */
#include "library/renderlib/common/particleeffectfile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "library/renderlib/common/renderobject.h"
#include "library/renderlib/common/shaderconstantset.h"
#include "library/renderlib/testing/rendertesting.h"
#include "library/systemlib/common/bigfile.h"
#include "library/systemlib/common/debug.h"
#include "library/systemlib/testing/testsupport.h"
#include "tools/renderdata/renderdata.h"

namespace {

using namespace particlefile;
using renderdata::tBytes;
using renderdata::tParticleEffectFile;
using renderdata::tParticleEmitterFile;
using renderdata::tParticleFile;

// A definition loaded from the writer's record; the load must succeed.
void LoadRecord(cParticleEffect& definition, const tParticleEffectFile& effect) {
    const tBytes record = renderdata::ParticleEffectRecord(effect);
    // A failed ASSERT_TRUE returns from this helper but not from the test that called it, so the
    // caller carries on with whatever the definition then holds.
    ASSERT_TRUE(definition.Load(record.data(), record.size(), "test.qzp"));
}

// Several tests share this emitter and hard-code results that follow from its numbers: the box
// size, the end time of 2.5 s, the emission length of 12 and the 2 x 1 atlas. A change here has to
// be carried into the expectations of those tests.
tParticleEmitterFile BoxEmitter() {
    tParticleEmitterFile box;
    box.mTextureName = "spark";
    // Six floats, the minimum corner and then the maximum. The loaded constants hold the
    // difference, 2 x 0.5 x 4.
    box.SetShape(SHAPE_BOX, {-1.0f, 0.0f, -2.0f, 1.0f, 0.5f, 2.0f});
    box.SetInt(PARAM_EMISSION_LENGTH, 12);
    box.SetInt(PARAM_PARTICLES_PER_FRAME, 0x10004);  // the low 16 bits count
    // Key times are absolute seconds in the record, while the constants hold the gaps between
    // them: 0.25, 0.5, 0.5 and 1. The first key is the emission start and the last is the end.
    box.SetFloats(PARAM_KEY_TIMES, {0.25f, 0.5f, 1.0f, 1.5f, 2.5f});
    box.SetFloats(PARAM_FRAME_KEYS, {0.0f, 1.0f, 2.0f, 3.0f, 9.0f});
    box.SetInt(PARAM_ATLAS_COLUMNS, 2);
    box.SetInt(PARAM_ATLAS_ROWS, 0);     // counts as 1
    box.SetInt(PARAM_BLOB_TYPE, 0x1FF);  // low 8 bits signed: -1, no blobs
    // With blob type -1 an interval of 0 stays 0. The point emitter in the first test has blob
    // type 2, and there the same 0 loads as a spawn rate of 5.
    box.SetInt(PARAM_BLOB_SPAWN_INTERVAL, 0);
    // A minimum radius of 0 is raised to 1e-6 by the load, so the loaded radius is above zero.
    box.SetFloats(PARAM_BLOB_RADIUS_MIN, {0.0f});
    box.SetInt(PARAM_ATTACHMENT_MODE, 1);
    return box;
}

// Two emitters with different values go through one load, so the test can tell per-emitter results
// from those the effect gathers over both. Odd inputs such as oversized names, negative times and
// values wider than their field are mixed in with the plain ones.
TEST(ParticleEffectFile, ReadsTheRecordAndDerivesItsValues) {
    tParticleEffectFile effect;
    effect.mName = "fire_env_bs_1";
    effect.mRetriggerDelayMin = 3;
    effect.mRetriggerDelayMax = 9;
    effect.mBurstCut = 7;
    effect.mPriority = 0x1C8;    // low 8 bits signed: -56
    tParticleEmitterFile point;  // shape 0 holds no shape data: the box record follows its texture name
    // Six characters more than the 39 that the loaded emitter keeps.
    point.mTextureName = std::string(45, 't');
    // A first key before zero splits in two: the emission start becomes 0 and the 0.5 s before it
    // becomes the pre-roll in mMisc3.z.
    point.SetFloats(PARAM_KEY_TIMES, {-0.5f, 0.0f, 0.5f, 1.0f, 3.0f});
    point.SetInt(PARAM_EMISSION_LENGTH, 4);
    point.SetInt(PARAM_BLOB_TYPE, 2);
    point.SetInt(PARAM_BLOB_SPAWN_INTERVAL, 0);
    point.SetInt(PARAM_BLOB_LIFE, 1);
    point.SetInt(PARAM_BLEND_MODE, 7);
    effect.mEmitters = {point, BoxEmitter()};
    cParticleEffect definition;
    LoadRecord(definition, effect);

    EXPECT_STREQ(definition.mName, "fire_env_bs_1");
    EXPECT_EQ(definition.mRetriggerDelayMin, 3);
    EXPECT_EQ(definition.mRetriggerDelayMax, 9);
    EXPECT_TRUE(definition.mBurstCut);
    EXPECT_EQ(definition.mPriority, -56);
    EXPECT_TRUE(definition.mLit);
    ASSERT_EQ(definition.mNumEmitters, 2);
    // The effect takes the largest value over its emitters: burst length from 4 and 12, particle
    // life from 3 and 2.5, latest start from 0 and 0.25. The winners come from different emitters,
    // so reading just the first or the last one would fail here.
    EXPECT_EQ(definition.mBurstLength, 12);
    EXPECT_FLOAT_EQ(definition.mParticleLife, 3.0f);
    EXPECT_FLOAT_EQ(definition.mLatestStart, 0.25f);
    EXPECT_TRUE(definition.mNeedsMotionHistory);  // the point emitter's attachment mode is 0
    EXPECT_TRUE(definition.mHasBlobLife);
    EXPECT_FALSE(definition.mHasEmitterMotion);
    EXPECT_FALSE(definition.mHasOrientedEmitter);

    const cParticleEmitter& first = definition.mEmitters[0];
    // The back pointer must name the definition the caller holds, since the emitters live in an
    // array that belongs to it.
    EXPECT_EQ(first.mOwner, &definition);
    EXPECT_EQ(std::string(first.mTextureName), std::string(39, 't'));
    EXPECT_EQ(first.GetBox(), nullptr);
    EXPECT_FLOAT_EQ(first.mEmissionStart, 0.0f);
    EXPECT_FLOAT_EQ(first.mConstants.mMisc3.z, 0.5f);  // the pre-roll
    EXPECT_EQ(first.mBlobType, 2);
    EXPECT_EQ(first.GetCachedBlobSpawnRate(), 5);
    EXPECT_EQ(first.mBlendMode, 3);
    EXPECT_EQ(first.mParameters, nullptr);  // freed after the load

    const cParticleEmitter& second = definition.mEmitters[1];
    EXPECT_STREQ(second.mTextureName, "spark");
    // Fatal check, because the next two lines dereference the box.
    ASSERT_NE(second.GetBox(), nullptr);
    EXPECT_EQ(second.GetBox()->mMinimum, COORD3(-1.0f, 0.0f, -2.0f));
    EXPECT_EQ(second.GetBox()->mMaximum, COORD3(1.0f, 0.5f, 2.0f));
    EXPECT_EQ(second.mParticlesPerFrame, 4);
    EXPECT_EQ(second.mBlobType, -1);
    EXPECT_EQ(second.GetCachedBlobSpawnRate(), 0);
    EXPECT_FLOAT_EQ(second.mBlobRadiusMinimum, 1e-6f);
    EXPECT_FLOAT_EQ(second.mEmissionStart, 0.25f);
    EXPECT_FLOAT_EQ(second.mEmissionEnd, 2.5f);
    const tParticleEmitterConstants& c = second.mConstants;
    // Frame keys count from 1 in the file (0 stays 0), then stop below the atlas's 2 x 1 frames.
    EXPECT_FLOAT_EQ(c.mBirthParams.z, 0.0f);
    // The frame keys 0, 1, 2, 3, 9 load as 0, 0, 1, 2, 8, and the last two are then held at 1.999.
    // mBirthParams.z has the first key and mFrames the steps between neighbours: 0 - 0, 1 - 0,
    // 1.999 - 1 and 1.999 - 1.999.
    EXPECT_FLOAT_EQ(c.mFrames.x, 0.0f);
    EXPECT_FLOAT_EQ(c.mFrames.y, 1.0f);
    EXPECT_FLOAT_EQ(c.mFrames.z, 1.999f - 1.0f);
    EXPECT_FLOAT_EQ(c.mFrames.w, 0.0f);
    EXPECT_EQ(c.mTimeIntervals, COORD4(0.25f, 0.5f, 0.5f, 1.0f));
    // The last component is one over the particles per frame, 1 / 4. The second is the row count,
    // already raised from 0 to 1.
    EXPECT_EQ(c.mTextureLayout, COORD4(2.0f, 1.0f, 90.0f, 0.25f));
    // A thirtieth of a second shared by 4 particles, so one particle each 1/120 s.
    EXPECT_FLOAT_EQ(c.mMisc2.w, (1.0f / 30.0f) / 4.0f);
    EXPECT_EQ(c.mEmitterShapeData, COORD4(2.0f, 0.5f, 4.0f, 0.0f));
    EXPECT_FLOAT_EQ(c.mMisc3.y, 1.0f);  // blend mode 0
    // The default colour keys (1, 0.2, 0.3, 1), (1, 0.2, 0.3, 1), (0, 0.2, 1, 1), (0, 1, 0.3, 0.5), (0.7, 0.7, 0.3, 0).
    EXPECT_FLOAT_EQ(c.mColours[0].y, -1.0f);
    EXPECT_FLOAT_EQ(c.mColours[3].w, -0.5f);
    // The constants carry the logarithm of the damping, so that damping to the power t can be had
    // as ParticleExp(t * w).
    EXPECT_FLOAT_EQ(c.mVelocityFudgeMin.w, ParticleLog(0.85f));
}

// Each case damages a good two-emitter effect, either by editing it before it is written or by
// cutting bytes off the finished record. The load must then fail without touching the definition,
// both when that is fresh and when it already holds an effect.
TEST(ParticleEffectFile, RefusedRecordsLeaveTheDefinitionAsItWas) {
    struct tCase {
        const char* what;
        void (*damage)(tParticleEffectFile&);
        int32_t cut;  // bytes taken off the end of the record
    };
    // Emitter 0 is a plain point and emitter 1 the box, so shape damage goes to index 1. Offsets
    // into a parameter block count bytes: PARAM_KEY_TIMES + 16 is the fifth key, and 4000 s lies
    // past the 3600 s limit. Cutting 4 bytes removes the last float of the box; cutting 1 byte
    // from an effect without emitters cuts into the header itself.
    const tCase cases[] = {
        {"negative emitter count", [](tParticleEffectFile& e) { e.mEmitterCount = -2; }, 0},
        {"more emitters than bytes", [](tParticleEffectFile& e) { e.mEmitterCount = 3; }, 0},
        {"unknown shape type", [](tParticleEffectFile& e) { e.mEmitters[1].SetInt(PARAM_SHAPE, 4); }, 0},
        {"negative shape type", [](tParticleEffectFile& e) { e.mEmitters[0].SetInt(PARAM_SHAPE, -1); }, 0},
        {"shape data cut short", [](tParticleEffectFile&) {}, 4},
        {"header cut short", [](tParticleEffectFile& e) { e.mEmitters.clear(); }, 1},
        {"a float that is not a number",
         [](tParticleEffectFile& e) { e.mEmitters[0].SetFloats(PARAM_ACCELERATION + 4, {std::nanf("")}); }, 0},
        {"an infinite shape", [](tParticleEffectFile& e) { e.mEmitters[1].mShapeData[3] = INFINITY; }, 0},
        {"a key time beyond an hour",
         [](tParticleEffectFile& e) { e.mEmitters[0].SetFloats(PARAM_KEY_TIMES + 16, {4000.0f}); }, 0},
    };
    for (const tCase& test : cases) {
        SCOPED_TRACE(test.what);
        tParticleEffectFile effect;
        effect.mName = "broken";
        effect.mEmitters = {tParticleEmitterFile(), BoxEmitter()};
        test.damage(effect);
        tBytes record = renderdata::ParticleEffectRecord(effect);
        // The cut comes after writing, so the record still declares the full contents and the
        // loader has to notice the shortage from the size it is given.
        record.resize(record.size() - static_cast<size_t>(test.cut));
        cParticleEffect definition;
        EXPECT_FALSE(definition.Load(record.data(), record.size(), "test.qzp"));
        // These are the values a new definition starts with, so the refused load has left no
        // partial name, count or array behind.
        EXPECT_STREQ(definition.mName, "default_effect_name");
        EXPECT_EQ(definition.mNumEmitters, 0);
        EXPECT_EQ(definition.mEmitters, nullptr);

        // Over a loaded definition, the refusal keeps what it had.
        tParticleEffectFile good;
        good.mName = "kept";
        good.mEmitters = {BoxEmitter()};
        LoadRecord(definition, good);
        // The same bad record again, now over a loaded effect. A loader that released the old
        // emitters or copied the name before it finished checking would fail the next two lines.
        EXPECT_FALSE(definition.Load(record.data(), record.size(), "test.qzp"));
        EXPECT_STREQ(definition.mName, "kept");
        EXPECT_EQ(definition.mNumEmitters, 1);
    }
}

// The lit flag depends on an exact, case-sensitive match of the effect name. The last three cases
// differ from an unlit name by one added character, one missing character and one capital letter,
// and all three stay lit.
TEST(ParticleEffectFile, NamesAreCutAndTheNineUnlitEffectsMatchWhole) {
    const struct {
        std::string name;
        bool lit;
    } cases[] = {
        {"bullettrail_wpn_bs_1", false},     {"bullettrail_wpn_bs_2_unq", false},  {"bullettrail_wpn_bs_3_unq", false},
        {"bullettrail_wpn_bs_4_unq", false}, {"tracer_exp_bm_4_unq", false},       {"tracerfire_wpn_c_1", false},
        {"fwburstdmg_env_bs_2", false},      {"powerguitarblast_wpn_bs_2", false}, {"powerguitargrnd_wpn_c_1", false},
        {"bullettrail_wpn_bs_1x", true},     {"bullettrail_wpn_bs_", true},        {"Bullettrail_wpn_bs_1", true},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        tParticleEffectFile effect;
        effect.mName = test.name;
        cParticleEffect definition;
        LoadRecord(definition, effect);
        EXPECT_EQ(definition.mLit, test.lit);
        // An effect without emitters is a valid record; it loads with a count of 0.
        EXPECT_EQ(definition.mNumEmitters, 0);
    }
    // A name that fills the whole field keeps 127 characters.
    tParticleEffectFile effect;
    effect.mName = std::string(200, 'n');
    tBytes record = renderdata::ParticleEffectRecord(effect);
    // The name field starts at byte 4 of the record. Filling it to its last byte leaves no
    // terminator inside, so the loader has to stop at the field's end and put in its own, which
    // costs the last character.
    for (size_t i = 4; i < 4 + EFFECT_NAME_BYTES; ++i) record[i] = 'n';
    cParticleEffect definition;
    ASSERT_TRUE(definition.Load(record.data(), record.size(), "test.qzp"));
    EXPECT_EQ(std::string(definition.mName), std::string(127, 'n'));
}

// Covers the inputs that would otherwise give a division by zero or the logarithm of a number that
// has none. The terms must come out as exactly 0, which the later arithmetic can use: a logarithm
// of 0 makes ParticleExp(t * 0) equal 1, meaning no damping.
TEST(ParticleEffectFile, AParticleRateOfZeroAndDampingsOfZeroOrLessGiveZeroTerms) {
    tParticleEffectFile effect;
    effect.mName = "still";
    tParticleEmitterFile emitter;
    emitter.SetInt(PARAM_PARTICLES_PER_FRAME, 0);
    emitter.SetFloats(PARAM_DAMPING, {-1.0f});
    emitter.SetFloats(PARAM_EMITTER_INITIAL_VELOCITY, {0.0f, 1.0f, 0.0f});
    emitter.SetFloats(PARAM_EMITTER_DAMPING, {0.0f});
    effect.mEmitters = {emitter};
    cParticleEffect definition;
    LoadRecord(definition, effect);
    const tParticleEmitterConstants& c = definition.mEmitters[0].mConstants;
    // Both rate terms divide by the particles per frame, so without a special case for 0 they
    // would be infinite.
    EXPECT_EQ(c.mTextureLayout.w, 0.0f);
    EXPECT_EQ(c.mMisc2.w, 0.0f);
    EXPECT_EQ(c.mVelocityFudgeMax.w, 0.0f);
    EXPECT_EQ(c.mVelocityFudgeMin.w, 0.0f);
    EXPECT_EQ(c.mEmitterInitialVelocity, COORD4(0.0f, 1.0f, 0.0f, 0.0f));
    // The initial velocity of 1 along y is enough to mark the effect as having emitter motion,
    // even with an emitter damping of 0.
    EXPECT_TRUE(definition.mHasEmitterMotion);
    for (float value : {c.mTextureLayout.w, c.mMisc2.w, c.mVelocityFudgeMin.w, c.mEmitterInitialVelocity.w})
        EXPECT_TRUE(std::isfinite(value));
}

// The bounds and the constants are built on these approximations, so the test pins the formulas
// themselves and not just their closeness to the standard functions.
TEST(ParticleEffectFile, PowersFollowThePadeLogarithmAndTheNinthOrderExponential) {
    EXPECT_EQ(ParticleLog(1.0f), 0.0f);
    // Zero and negative input gives 0 instead of minus infinity or NaN.
    EXPECT_EQ(ParticleLog(0.0f), 0.0f);
    EXPECT_EQ(ParticleLog(-3.0f), 0.0f);
    // c = (a - 1) / (a + 1) = 1/3 for a = 2: 2c(15 - 4c^2) / (15 - 9c^2) = (2/3)(131/9) / 14.
    EXPECT_FLOAT_EQ(ParticleLog(2.0f), (2.0f / 3.0f) * (131.0f / 9.0f) / 14.0f);
    EXPECT_NEAR(ParticleLog(0.85f), std::log(0.85f), 1e-4f);
    // Sums 2^n / n! for n from 0 to 9, each term made from the one before. The result is about
    // 7.38871, while e squared is about 7.38906, so a call to std::exp would not pass the
    // comparison below.
    float sum = 0.0f, term = 1.0f;
    for (int n = 0; n <= 9; ++n) {
        sum += term;
        term *= 2.0f / static_cast<float>(n + 1);
    }
    EXPECT_FLOAT_EQ(ParticleExp(2.0f), sum);
    EXPECT_FLOAT_EQ(ParticlePow(1.0f, 5.0f), 1.0f);
    EXPECT_NEAR(ParticlePow(0.9f, 2.0f), 0.81f, 1e-4f);
}

// The loader has to find two unit vectors at right angles to the axis and to each other. The axes
// include coordinate directions, where a cross product with a fixed helper vector can vanish, and
// one of length 2, which shows that the axis need not be normalised.
TEST(ParticleEffectFile, RingConstantsSpanThePlaneAcrossTheAxis) {
    const COORD3 axes[] = {{0.0f, 1.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 2.0f}, {0.6f, 0.8f, 0.0f}};
    for (const COORD3& axis : axes) {
        tParticleEffectFile effect;
        effect.mName = "ring";
        tParticleEmitterFile ring;
        // Inner radius, outer radius, then the three components of the axis.
        ring.SetShape(SHAPE_RING, {0.5f, 2.0f, axis.x, axis.y, axis.z});
        effect.mEmitters = {ring};
        cParticleEffect definition;
        LoadRecord(definition, effect);
        const tParticleEmitterConstants& c = definition.mEmitters[0].mConstants;
        const COORD3 e1(c.mEmitterRingData[0].x, c.mEmitterRingData[0].y, c.mEmitterRingData[0].z);
        const COORD3 e2(c.mEmitterRingData[1].x, c.mEmitterRingData[1].y, c.mEmitterRingData[1].z);
        EXPECT_NEAR(e1.Length(), 1.0f, 1e-5f);
        EXPECT_NEAR(e2.Length(), 1.0f, 1e-5f);
        EXPECT_NEAR(Dot(e1, axis), 0.0f, 1e-5f);
        EXPECT_NEAR(Dot(e2, axis), 0.0f, 1e-5f);
        EXPECT_NEAR(Dot(e1, e2), 0.0f, 1e-5f);
        EXPECT_FLOAT_EQ(c.mEmitterRingData[0].w, 0.5f);
        // The second w is the width of the ring, 2 - 0.5, and not the outer radius.
        EXPECT_FLOAT_EQ(c.mEmitterRingData[1].w, 1.5f);
    }
    // A ring file that gives no shape bytes would be refused; the defaults stand before the copy.
    EXPECT_EQ(tParticleRingShape().mOuterRadius, 3.0f);
    EXPECT_EQ(tParticleBoxShape().mMaximum, COORD3(3.0f, 0.0f, 3.0f));
    EXPECT_EQ(tParticleLineShape().mEndB, COORD3(4.0f, 0.0f, 0.0f));
}

// Where a particle of the emitter can be at age t, as the particle constants move it: a point of the shape,
// the damped velocity and half the acceleration, turned with the instance for an oriented emitter.
COORD3 ParticleAt(const cParticleEmitter& emitter, std::mt19937& random, float t, const float (&turn)[3][3]) {
    // Draws from 0 to 1 are scaled into whatever range is needed: box extents, ring angle and
    // radius, and velocity spread.
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    COORD3 point;
    if (const tParticleBoxShape* box = emitter.GetBox())
        point = box->mMinimum + COORD3((box->mMaximum.x - box->mMinimum.x) * unit(random),
                                       (box->mMaximum.y - box->mMinimum.y) * unit(random),
                                       (box->mMaximum.z - box->mMinimum.z) * unit(random));
    if (const tParticleRingShape* ring = emitter.GetRing()) {
        const tParticleEmitterConstants& c = emitter.mConstants;
        const float angle = 6.2831853f * unit(random);
        const float radius = ring->mInnerRadius + (ring->mOuterRadius - ring->mInnerRadius) * unit(random);
        // The two ring vectors are perpendicular and of unit length, so cosine and sine weights
        // put the point at exactly the drawn radius in the ring's plane.
        point = COORD3(c.mEmitterRingData[0].x, c.mEmitterRingData[0].y, c.mEmitterRingData[0].z) *
                    (radius * std::cos(angle)) +
                COORD3(c.mEmitterRingData[1].x, c.mEmitterRingData[1].y, c.mEmitterRingData[1].z) *
                    (radius * std::sin(angle));
    }
    const tParticleEmitterConstants& c = emitter.mConstants;
    // Each component is the base velocity plus a random value between the two variation limits. In
    // the fountain below, y has a base of 6 and limits of -1 and 2, so it runs from 5 to 8.
    const COORD3 velocity(
        c.mInitialVelocity.x + c.mVelocityFudgeMin.x + (c.mVelocityFudgeMax.x - c.mVelocityFudgeMin.x) * unit(random),
        c.mInitialVelocity.y + c.mVelocityFudgeMin.y + (c.mVelocityFudgeMax.y - c.mVelocityFudgeMin.y) * unit(random),
        c.mInitialVelocity.z + c.mVelocityFudgeMin.z + (c.mVelocityFudgeMax.z - c.mVelocityFudgeMin.z) * unit(random));
    const COORD3 acceleration(c.mAcceleration.x, c.mAcceleration.y, c.mAcceleration.z);
    // With w the logarithm of the damping k, this is t * k^t. It shrinks the part of the path due
    // to velocity but not the part due to acceleration.
    const float damped = t * ParticleExp(t * c.mVelocityFudgeMin.w);
    const COORD3 local = emitter.mOffset + point + velocity * damped + acceleration * (0.5f * t * t);
    // The offset is part of the local position, so an oriented emitter swings its offset round
    // with the instance as well. Other emitters ignore the turn.
    if (!emitter.mOrientedA && !emitter.mOrientedB) return local;
    return COORD3(Dot(COORD3(turn[0][0], turn[0][1], turn[0][2]), local),
                  Dot(COORD3(turn[1][0], turn[1][1], turn[1][2]), local),
                  Dot(COORD3(turn[2][0], turn[2][1], turn[2][2]), local));
}

// Compares the loaded bounds with 400 random particle positions per emitter, each widened by the
// largest particle size. The sample effects are joined by a fountain whose two emitters differ in
// orientation and offset, so the box has to cover both the fixed and the turned case.
TEST(ParticleEffectFile, BoundsHoldEveryParticleAndItsReach) {
    renderdata::tParticleFile sample = renderdata::SampleParticleFile();
    tParticleEffectFile fountain;
    fountain.mName = "fountain";
    tParticleEmitterFile up = BoxEmitter();
    up.SetFloats(PARAM_OFFSET, {0.0f, 2.0f, 1.0f});
    up.SetFloats(PARAM_INITIAL_VELOCITY, {0.0f, 6.0f, 0.0f});
    up.SetFloats(PARAM_VELOCITY_VARIATION_MIN, {-1.0f, -1.0f, -1.0f});
    up.SetFloats(PARAM_VELOCITY_VARIATION_MAX, {1.0f, 2.0f, 1.0f});
    up.SetFloats(PARAM_ACCELERATION, {0.0f, -9.8f, 0.0f});
    up.SetFloats(PARAM_DAMPING, {0.7f});
    // The largest size counts by magnitude, so the last key gives 1.2 despite its sign, and a
    // reach of 1.2 * 1.4142, about 1.697.
    up.SetFloats(PARAM_SIZE_KEYS, {0.2f, 0.9f, 0.5f, 0.1f, -1.2f});
    tParticleEmitterFile turned = up;
    turned.SetInt(PARAM_ORIENTED_B, 1);
    turned.SetFloats(PARAM_OFFSET, {1.0f, 0.0f, 0.0f});
    fountain.mEmitters = {up, turned};
    sample.mEffects.push_back(fountain);
    // A fixed seed makes the generator give the same sequence in each run, so a failure can be
    // repeated.
    std::mt19937 random(7);
    std::uniform_real_distribution<float> angle(-3.14159f, 3.14159f);
    for (const tParticleEffectFile& effect : sample.mEffects) {
        SCOPED_TRACE(effect.mName);
        cParticleEffect definition;
        LoadRecord(definition, effect);
        for (int32_t e = 0; e < definition.mNumEmitters; ++e) {
            const cParticleEmitter& emitter = definition.mEmitters[e];
            float largest = 0.0f;
            for (int32_t k = 0; k < NUM_KEYS; ++k) {
                const uint32_t offset = PARAM_SIZE_KEYS + 4 * static_cast<uint32_t>(k);
                float size;
                // The size comes from the writer's block because the definition has freed its own
                // after the load. It is copied out since a float may not be read directly from a
                // byte array.
                std::memcpy(&size, &effect.mEmitters[e].mParameters[offset], sizeof(size));
                largest = std::max(largest, std::fabs(size));
            }
            // A square with half-width s has its corners s times the square root of 2 from the
            // centre, which is the farthest it reaches at any rotation.
            const float reach = largest * 1.4142135f;
            for (int32_t sample = 0; sample < 400; ++sample) {
                // A turn about y then x.
                const float a = angle(random), b = angle(random);
                const float turn[3][3] = {{std::cos(a), 0.0f, std::sin(a)},
                                          {std::sin(a) * std::sin(b), std::cos(b), -std::cos(a) * std::sin(b)},
                                          {-std::sin(a) * std::cos(b), std::sin(b), std::cos(a) * std::cos(b)}};
                // sample % 20 steps through 20 ages from 0 to the emission end, both included, and
                // the 400 samples go through them 20 times. An end before zero is treated as 0.
                const float t = std::max(emitter.mEmissionEnd, 0.0f) * static_cast<float>(sample % 20) / 19.0f;
                const COORD3 p = ParticleAt(emitter, random, t, turn);
                // Leaves room for rounding, since the test and the loader add up the same path in
                // different ways.
                const float slack = 1e-3f;
                EXPECT_GE(p.x - reach, definition.mBoundsMin.x - slack);
                EXPECT_GE(p.y - reach, definition.mBoundsMin.y - slack);
                EXPECT_GE(p.z - reach, definition.mBoundsMin.z - slack);
                EXPECT_LE(p.x + reach, definition.mBoundsMax.x + slack);
                EXPECT_LE(p.y + reach, definition.mBoundsMax.y + slack);
                EXPECT_LE(p.z + reach, definition.mBoundsMax.z + slack);
            }
        }
        COORD3 low, high;
        // World bounds are the local ones moved by the instance position, with no turn applied.
        // That works because the local box already allows for turned emitters.
        definition.GetWorldBounds(COORD3(10.0f, 0.0f, -5.0f), low, high);
        EXPECT_EQ(low, definition.mBoundsMin + COORD3(10.0f, 0.0f, -5.0f));
        EXPECT_EQ(high, definition.mBoundsMax + COORD3(10.0f, 0.0f, -5.0f));
    }
}

// A box built from evenly spaced samples could miss the farthest point, so the expected value
// comes from a very fine search over the flight.
TEST(ParticleEffectFile, BoundsReachThePeakOfADampedFlight) {
    // t k^t peaks at t = -1/ln k, between the samples of a long flight.
    struct tCase {
        float mDamping, mEnd;
    };
    // For a damping of 0.1, ParticleLog gives about -2.25 and the peak comes at about 0.45 s, a
    // tiny part of a 3600 s flight. With 0.9 and an end of 0.2 s the flight stops long before its
    // peak near 9.5 s, and with 1.5 the distance grows throughout, so in those two cases the end
    // is the farthest point.
    const tCase cases[] = {{0.1f, 60.0f}, {0.1f, 3600.0f}, {0.5f, 40.0f}, {0.9f, 0.2f}, {0.9f, 200.0f}, {1.5f, 3.0f}};
    for (const tCase& test : cases) {
        SCOPED_TRACE(testing::Message() << "damping " << test.mDamping << ", end " << test.mEnd);
        tParticleEffectFile effect;
        effect.mName = "damped";
        tParticleEmitterFile emitter;
        emitter.SetFloats(PARAM_INITIAL_VELOCITY, {2.0f, 0.0f, 0.0f});
        emitter.SetFloats(PARAM_VELOCITY_VARIATION_MIN, {0.0f, 0.0f, 0.0f});
        // No velocity spread, and further down no particle size, so neither widens the bound being
        // compared.
        emitter.SetFloats(PARAM_VELOCITY_VARIATION_MAX, {0.0f, 0.0f, 0.0f});
        emitter.SetFloats(PARAM_DAMPING, {test.mDamping});
        emitter.SetFloats(PARAM_KEY_TIMES, {0.0f, 0.0f, 0.0f, 0.0f, test.mEnd});
        emitter.SetFloats(PARAM_SIZE_KEYS, {0.0f, 0.0f, 0.0f, 0.0f, 0.0f});
        effect.mEmitters = {emitter};
        cParticleEffect definition;
        LoadRecord(definition, effect);
        const float logDamping = ParticleLog(test.mDamping);
        float farthest = 0.0f;
        // Over 3600 s the 200000 steps are 0.018 s each, fine enough to land close to a peak at
        // 0.45 s.
        for (int32_t step = 0; step <= 200000; ++step) {
            const float t = test.mEnd * static_cast<float>(step) / 200000.0f;
            farthest = std::max(farthest, 2.0f * t * ParticleExp(logDamping * t));
        }
        EXPECT_GE(definition.mBoundsMax.x, farthest);
        // The upper limit keeps the bound tight: a box more than 5 percent too large fails as
        // well.
        EXPECT_LE(definition.mBoundsMax.x, farthest * 1.05f);
        EXPECT_LE(definition.mBoundsMin.x, 0.0f);
    }
}

// Constant sets hold pointers into the emitter's own mConstants, so a set must not travel with a
// moved emitter: it would go on reading the old address. The test counts releases across a swap, a
// reload and the destruction of the definition.
TEST(ParticleEffectFile, MovedEmittersLeaveTheirConstantSetsBehind) {
    // Without a render object the handles are only forgotten.
    cParticleEmitter from, to;
    from.mConstantSets[0] = 4;
    to.mConstantSets[2] = 5;
    to.MoveFrom(from);
    for (int32_t set = 0; set < cParticleEmitter::NUM_CONSTANT_SETS; ++set) {
        EXPECT_EQ(from.mConstantSets[set], -1);
        EXPECT_EQ(to.mConstantSets[set], -1);
    }

    rendertesting::cNullRenderObject object;
    ASSERT_TRUE(object.IsCreated());
    cSubmitRender& render = cSubmitRender::Instance();
    cShaderConstantSetStack* stack = render.GetShaderConstantSetStack();
    ASSERT_NE(stack, nullptr);
    // Gives the emitter a handle in each of its slots, so that there is something to release
    // whether or not a draw has built its sets.
    auto build = [&](cParticleEmitter& emitter) {
        for (int32_t& handle : emitter.mConstantSets) handle = render.GetShaderConstantSetManager()->AllocateHandle();
    };
    tParticleEffectFile effect;
    effect.mName = "sets";
    effect.mEmitters = {BoxEmitter(), tParticleEmitterFile()};
    // Every set an emitter holds, and whether its first set is over the emitter's own constants.
    auto held = [&](const cParticleEffect& definition) {
        int32_t count = 0;
        for (int32_t e = 0; e < definition.mNumEmitters; ++e)
            for (int32_t handle : definition.mEmitters[e].mConstantSets) count += handle != -1 ? 1 : 0;
        return count;
    };
    auto ownSets = [&](const cParticleEmitter& emitter) {
        const cShaderConstantSet* set = render.GetShaderConstantSetManager()->GetSet(emitter.mConstantSets[0]);
        // Compares addresses and not values: the first pair has to point at this very emitter's
        // constants.
        return set != nullptr && set->mCount > 0 && set->mPairs[0].mData == &emitter.mConstants.mInitialVelocity;
    };
    int32_t released = stack->GetReleaseCount();
    {
        cParticleEffect definition;
        LoadRecord(definition, effect);
        // The sets of both slots point at constants that change places: all six go, and each emitter
        // builds its own afresh.
        build(definition.mEmitters[0]);
        build(definition.mEmitters[1]);
        int32_t fake[6];
        // Notes the old handles, three from each emitter, with i / 3 picking the emitter and i % 3
        // the slot.
        for (int32_t i = 0; i < 6; ++i) fake[i] = definition.mEmitters[i / 3].mConstantSets[i % 3];
        ASSERT_TRUE(definition.SwapEmitters(0, 1));
        EXPECT_EQ(stack->GetReleaseCount(), released + 6);
        for (int32_t e = 0; e < 2; ++e) {
            EXPECT_TRUE(ownSets(definition.mEmitters[e])) << e;
            for (int32_t handle : definition.mEmitters[e].mConstantSets)
                for (int32_t old : fake) EXPECT_NE(handle, old);
        }
        // A reload moves the emitters into a new array: the old array's sets go with it.
        build(definition.mEmitters[0]);
        released = stack->GetReleaseCount();
        // Counts the handles in use instead of assuming six, as the second emitter may hold fewer
        // after the swap.
        const int32_t before = held(definition);
        LoadRecord(definition, effect);
        EXPECT_EQ(stack->GetReleaseCount(), released + before);
        EXPECT_TRUE(ownSets(definition.mEmitters[0]));
        EXPECT_TRUE(ownSets(definition.mEmitters[1]));
        build(definition.mEmitters[1]);
        // Works out the final count while the definition still exists; its destructor runs at the
        // closing brace below and should add exactly the number of sets it holds.
        released = stack->GetReleaseCount() + held(definition);
    }
    // A destroyed emitter gives its sets back.
    EXPECT_EQ(stack->GetReleaseCount(), released);
    stack->ResetFrame();
}

TEST(ParticleEffectFile, RunningOutOfMemoryForTheBlocksLeavesTheDefinitionAsItWas) {
    // In a child process with a small primary heap: fill it, free room for exactly one emitter array, and
    // the parameter blocks of a reload can no longer be had.
    tParticleEffectFile first;
    first.mName = "first";
    first.mEmitters = {BoxEmitter()};
    tParticleEffectFile second;
    second.mName = "second";
    // Two emitters, to match the two-emitter arrays that the child process allocates: freeing one
    // of those leaves room for this effect's array and little more.
    second.mEmitters = {tParticleEmitterFile(), tParticleEmitterFile()};
    // Both records are written before the child's heap is set up and filled, so the loads under
    // test need no room for building them.
    const tBytes firstRecord = renderdata::ParticleEffectRecord(first);
    const tBytes secondRecord = renderdata::ParticleEffectRecord(second);
    // The child first takes arrays until none fits, then byte blocks from 4096 down to 16 to use
    // up the gaps, and frees the last array. The second load can then get its emitter array but
    // not the parameter blocks, and has to fail with name, emitter, burst length, life and bounds
    // unchanged. Exit code 0 reports that all of this held. std::_Exit ends the process without
    // running destructors, so nothing is given back to the full heap.
    EXPECT_EXIT(
        {
            static uint8_t heap[256 * 1024] alignas(64);
            cMemSystem::InitPrimaryHeap(heap, sizeof(heap));
            cParticleEffect* definition = new (MAP_RENDER_PARTICLES, 0, MEM_PERM) cParticleEffect;
            bool ok = definition != nullptr && definition->Load(firstRecord.data(), firstRecord.size(), "test.qzp");
            const int32_t burst = ok ? definition->mBurstLength : -1;
            const float life = ok ? definition->mParticleLife : -1.0f;
            const COORD3 bounds = ok ? definition->mBoundsMax : COORD3();
            // The log takes its buffer on first use; have it before the heap fills.
            dbPrintf("Filling the primary heap\n");
            cParticleEmitter* arrays[4096] = {};
            int32_t numArrays = 0;
            while (numArrays < 4096 && (arrays[numArrays] = new (MAP_MISC, 0, MEM_PERM) cParticleEmitter[2]) != nullptr)
                ++numArrays;
            for (uint32_t bytes = 4096; bytes >= 16; bytes /= 2)
                while (new (MAP_MISC, 0, MEM_PERM) uint8_t[bytes] != nullptr) {
                }
            ok = ok && numArrays > 0 && numArrays < 4096;
            if (ok) delete[] arrays[numArrays - 1];
            ok = ok && !definition->Load(secondRecord.data(), secondRecord.size(), "test.qzp");
            ok = ok && definition->mNumEmitters == 1 && definition->mEmitters[0].GetBox() != nullptr;
            ok = ok && std::strcmp(definition->mName, "first") == 0 && definition->mBurstLength == burst;
            ok = ok && definition->mParticleLife == life && definition->mBoundsMax == bounds;
            std::_Exit(ok ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

// Loads an archive image through the table loader.
cParticleEffect* LoadImage(const tParticleFile& file, int32_t* count, tBytes& image) {
    // EXPECT and not ASSERT, because a fatal assertion can be used only in a function that returns
    // void.
    EXPECT_TRUE(renderdata::MakeParticleFileImage(file, &image));
    cBigFile archive;
    EXPECT_TRUE(archive.SetBuffer("test.qzp", image.data(), image.size(), false, false));
    // The archive object ends with this function while the table goes on to the caller, who has to
    // pass it to DestroyParticleEffects.
    return LoadParticleEffects(archive, count);
}

TEST(ParticleEffectFile, TablesTakeTheTypeThirteenRecordsInOrder) {
    tParticleFile file = renderdata::SampleParticleFile();
    // A record without an entry uses no definition; a refused record keeps the default name.
    file.mSceneRecords = {{"not_an_effect", 0}, {"no_entry", 13}, {"refused", 13}, {"beyond", 40}};
    // Twenty bytes cannot hold even the name field, so this entry is found but its load is
    // refused.
    file.mEntries = {{"refused", tBytes(20, 1)}, {"not_an_effect", tBytes(8, 2)}};
    tBytes image;
    // Starts at a value that is no valid count, so the loader has to write it.
    int32_t count = -1;
    cParticleEffect* table = LoadImage(file, &count, image);
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(count, 6);
    const char* names[] = {"missing_effect",    "sample_sparks_box",   "sample_smoke_ring",
                           "sample_trail_line", "default_effect_name", "default_effect_name"};
    // The missing and the refused entry still take up their slots under the default name, so a
    // table index stays in step with the order of the type-13 records.
    for (int32_t i = 0; i < count; ++i) EXPECT_STREQ(table[i].mName, names[i]);
    EXPECT_EQ(table[0].mEmitters[0].mShapeType, SHAPE_POINT);
    EXPECT_NE(table[1].mEmitters[0].GetBox(), nullptr);
    EXPECT_EQ(table[1].mEmitters[0].GetCachedBlobSpawnRate(), 5);
    EXPECT_NE(table[2].mEmitters[0].GetRing(), nullptr);
    EXPECT_TRUE(table[2].mHasOrientedEmitter);
    EXPECT_TRUE(table[2].mEmitters[0].m3DRotation);
    EXPECT_NE(table[3].mEmitters[0].GetLine(), nullptr);
    EXPECT_TRUE(table[3].mNeedsMotionHistory);
    EXPECT_TRUE(table[3].mHasEmitterMotion);
    EXPECT_FALSE(table[0].mNeedsMotionHistory);
    // These starting values do not depend on a record, so they are checked for the two slots
    // without a loaded effect too.
    for (int32_t i = 0; i < count; ++i) {
        EXPECT_EQ(table[i].mFirstInstance, -1);
        EXPECT_EQ(table[i].mStartCallbackData, -1);
        EXPECT_TRUE(table[i].mDrawnInEveryPass);
    }
    EXPECT_EQ(gLongestLivedParticleEffect, &table[2]);  // the ring lives 2 s
    DestroyParticleEffects(table);
    // The global pointed into the table just freed, so it has to be cleared along with it.
    EXPECT_EQ(gLongestLivedParticleEffect, nullptr);

    // Without a type-13 record (or without a scene description) there is no table.
    tParticleFile none;
    none.mSceneRecords = {{"mesh", 0}};
    EXPECT_EQ(LoadImage(none, &count, image), nullptr);
    // The count still held 6 from the first table; a load that gives no table must set it back to
    // 0.
    EXPECT_EQ(count, 0);
    none.mSceneRecords.clear();
    EXPECT_EQ(LoadImage(none, &count, image), nullptr);
    // A scene header that claims more records than the description holds.
    tParticleFile claims = renderdata::SampleParticleFile();
    tBytes header(16, 0);
    header[12] = 50;
    claims.mEntries = {{"SceneHeader", header}};
    EXPECT_EQ(LoadImage(claims, &count, image), nullptr);
}

TEST(ParticleEffectFile, KeptParametersLetToolsEditADefinition) {
    // The flag is read during the load, so it must be set before LoadRecord. The editing calls
    // below work on the parameter blocks it keeps alive.
    gKeepParticleParameters = true;
    tParticleEffectFile effect;
    effect.mName = "edited";
    tParticleEmitterFile second = BoxEmitter();
    second.mTextureName = "second";
    effect.mEmitters = {tParticleEmitterFile(), second};
    cParticleEffect definition;
    LoadRecord(definition, effect);
    ASSERT_NE(definition.mEmitters[0].GetParameters(), nullptr);
    EXPECT_FLOAT_EQ(definition.mParticleLife, 7.0f);  // the default emitter's end
    EXPECT_TRUE(definition.SetEmitterEndTime(0, 1.0f));
    // Shortening emitter 0 from 7 s to 1 s leaves the box emitter's 2.5 s as the longest, so the
    // effect's life is worked out again over both emitters and not just set to the new value.
    EXPECT_FLOAT_EQ(definition.mParticleLife, 2.5f);
    EXPECT_TRUE(definition.SetEmitterEmissionLength(0, 40));
    // The new length of 40 passes the box emitter's 12 and becomes the effect's burst length.
    EXPECT_EQ(definition.mBurstLength, 40);
    // Eight frames spread over the box emitter's key times 0.25, 0.5, 1, 1.5 and 2.5.
    // Key 1 keeps its value (the file's 1, loaded as 0); keys 2 and 3 follow their key times.
    EXPECT_TRUE(definition.SpreadFrameKeys(1, 8));
    const tParticleEmitterConstants& c = definition.mEmitters[1].mConstants;
    EXPECT_FLOAT_EQ(c.mBirthParams.z, 0.0f);
    EXPECT_FLOAT_EQ(c.mFrames.x, 0.0f);
    float keys[NUM_KEYS];
    std::memcpy(keys, definition.mEmitters[1].GetParameters() + PARAM_FRAME_KEYS, sizeof(keys));
    EXPECT_FLOAT_EQ(keys[0], 0.0f);
    EXPECT_FLOAT_EQ(keys[1], 0.0f);
    // The part of the time window passed at that key, times the frame count: 8 * 0.75 / 2.25 is
    // about 2.67, and the next key gives 8 * 1.25 / 2.25, about 4.44. The parameter block keeps
    // these values although the atlas has just two frames.
    EXPECT_FLOAT_EQ(keys[2], 8.0f * (1.0f - 0.25f) / (2.5f - 0.25f));
    EXPECT_FLOAT_EQ(keys[3], 8.0f * (1.5f - 0.25f) / (2.5f - 0.25f));
    EXPECT_FLOAT_EQ(keys[4], 8.0f);
    std::memcpy(keys, definition.mEmitters[0].GetParameters() + PARAM_FRAME_KEYS, sizeof(keys));
    // A key time outside the window (the default emitter's, cut to end at 1 s) stays within the frames.
    EXPECT_TRUE(definition.SpreadFrameKeys(0, 4));
    std::memcpy(keys, definition.mEmitters[0].GetParameters() + PARAM_FRAME_KEYS, sizeof(keys));
    // The default key times are 0, 1.5, 3.5, 4 and 7. With the end moved to 1 s, the third key
    // would give 4 * 3.5 = 14 and the fourth 4 * 4 = 16, so both are held at the frame count of 4.
    EXPECT_FLOAT_EQ(keys[2], 4.0f);
    EXPECT_FLOAT_EQ(keys[3], 4.0f);
    const cParticleEmitter* box = &definition.mEmitters[1];
    EXPECT_EQ(definition.FindEmitterIndex(box), 1);
    EXPECT_TRUE(definition.SwapEmitters(0, 1));
    EXPECT_STREQ(definition.mEmitters[0].mTextureName, "second");
    EXPECT_NE(definition.mEmitters[0].GetBox(), nullptr);
    EXPECT_EQ(definition.mEmitters[1].GetBox(), nullptr);
    EXPECT_EQ(definition.FindEmitterIndex(nullptr), -1);
    // The effect has emitters 0 and 1, so index 2 is refused here and in the next call instead of
    // reaching past the array.
    EXPECT_FALSE(definition.SwapEmitters(0, 2));
    EXPECT_FALSE(definition.SetEmitterEndTime(2, 1.0f));
    // The flag is global, so it is cleared for the load below and for the tests that run after
    // this one.
    gKeepParticleParameters = false;
    cParticleEffect plain;
    LoadRecord(plain, effect);
    EXPECT_FALSE(plain.SetEmitterEndTime(0, 1.0f));  // the blocks went after the load
}

// Loads an emitter with no field changed, which pins the defaults in the writer's block. Other
// tests lean on them, for example the end time of 7 s and the damping of 0.85.
TEST(ParticleEffectFile, DefaultEmitterBlockHoldsTheNewEmitterValues) {
    tParticleEffectFile effect;
    effect.mName = "new";
    effect.mEmitters = {tParticleEmitterFile()};
    cParticleEffect definition;
    LoadRecord(definition, effect);
    const cParticleEmitter& emitter = definition.mEmitters[0];
    EXPECT_EQ(emitter.mEmissionLength, 1);
    EXPECT_EQ(emitter.mParticlesPerFrame, 10);
    EXPECT_EQ(emitter.mBlobType, -1);
    EXPECT_EQ(emitter.GetCachedBlobSpawnRate(), 3);
    EXPECT_FLOAT_EQ(emitter.mBlobRadiusMaximum, 10.0f);
    EXPECT_FLOAT_EQ(emitter.mMaximumSize, 2.4f);
    // Gaps between the default key times 0, 1.5, 3.5, 4 and 7; they add up to the default life of
    // 7 s.
    EXPECT_EQ(emitter.mConstants.mTimeIntervals, COORD4(1.5f, 2.0f, 0.5f, 3.0f));
    EXPECT_EQ(emitter.mConstants.mBirthColour, COORD4(1.0f, 0.2f, 0.3f, 1.0f));
    EXPECT_FLOAT_EQ(emitter.mConstants.mRotations.z, 3.14159265f);
    EXPECT_EQ(emitter.mConstants.mMisc3.x, 1.0f);
    EXPECT_EQ(emitter.mConstants.mMisc2.z, 1.0f);
    EXPECT_FLOAT_EQ(emitter.mConstants.mAcceleration.w, 0.55f);
    EXPECT_FALSE(emitter.mHasEmitterMotion);
}

// An emitter holds one reference to its texture and must give it back exactly once. The test
// follows the release count through a swap, a reload and the destruction of the definition.
TEST(ParticleEffectFile, EmittersGiveBackTheirTextureReferenceOnlyWhenTheyGo) {
    // Declared before the render object so that it is destroyed after it; the textures allocated
    // below live in this heap.
    testsupport::cTestHeap heap{1u << 20, "particle texture heap"};
    rendertesting::cNullRenderObject object;
    ASSERT_TRUE(object.IsCreated());
    cMemSystem::PushResourceHeap(RENDER_TEXTURE_HEAP_STACK, heap.Index(), MEM_PERM);
    cSubmitRender& render = cSubmitRender::Instance();
    render.LoadSystemTextures();  // the missing texture takes handle 0
    const renderdata::tBytes image = renderdata::QztBytes(
        renderdata::MakeTexture(renderdata::QZT_A8R8G8B8, 4, 4, renderdata::SolidPixels(4, 4, ~0u)));
    const int32_t texture = render.CreateTextureFromFile(image.data(), image.size(), "spark", MAP_RENDER, 0, 0);
    ASSERT_GT(texture, 0);
    tParticleEffectFile effect;
    effect.mName = "textured";
    effect.mEmitters = {BoxEmitter(), tParticleEmitterFile()};
    const int32_t queued = render.GetTextureReleaseCount();
    {
        cParticleEffect definition;
        LoadRecord(definition, effect);
        definition.mEmitters[0].mTexture = texture;
        // The handle is set by hand, so the matching reference has to be added by hand too.
        // Otherwise the emitter would later give back a reference it did not hold.
        render.AddTextureReference(texture);
        // Swapping moves the reference through the temporary emitter without giving it back.
        ASSERT_TRUE(definition.SwapEmitters(0, 1));
        EXPECT_EQ(definition.mEmitters[1].mTexture, texture);
        EXPECT_EQ(render.GetTextureReleaseCount(), queued);
        // A reload names the texture afresh: the old reference goes.
        LoadRecord(definition, effect);
        EXPECT_EQ(definition.mEmitters[1].mTexture, -1);
        EXPECT_EQ(render.GetTextureReleaseCount(), queued + 1);
        // A second reference on the fresh emitter, given back by the destructor at the end of this
        // block. Together with the one from the reload it makes the two releases expected below.
        definition.mEmitters[0].mTexture = texture;
        render.AddTextureReference(texture);
    }
    EXPECT_EQ(render.GetTextureReleaseCount(), queued + 2);
    // Draws must be finished before the heap that holds their textures is taken off the stack.
    cDrawRender::WaitForAllDrawsFinished();
    cMemSystem::PopResourceHeap(RENDER_TEXTURE_HEAP_STACK);
}

}  // namespace
