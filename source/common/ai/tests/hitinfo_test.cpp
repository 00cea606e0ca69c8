// The hit record: its defaults, its four constructors and its name tables.
#include "source/common/ai/hitinfo.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "source/common/ai/tests/lonezombie.h"
#include "source/common/assets/assetfactoryobjects/item/weapon/attackinfo.h"

namespace {

// The comparison is byte by byte against a default-built matrix, so it is stricter than comparing
// floats: -0.0 in place of 0.0 would count as a difference.
bool IsIdentity(const MATRIX44& m) { return std::memcmp(m.m, MATRIX44().m, sizeof(m.m)) == 0; }

// A default record: the death reaction, bone, magnitude, knock-back and ids have their own defaults,
// all else is zero; Clear restores them and leaves the snapshot alone.
TEST(HitRecord, DefaultsAndClearLeaveTheSnapshotAlone) {
    tHitInfo hit;
    EXPECT_EQ(hit.mDeathReaction, 34);
    EXPECT_EQ(hit.mHitBone, 1);
    EXPECT_FLOAT_EQ(hit.mHitMagnitude, 1.0f);
    EXPECT_FLOAT_EQ(hit.mRerodiHitDistance, 2.0f);
    EXPECT_FLOAT_EQ(hit.mRerodiHitAirTime, 0.77f);
    EXPECT_EQ(hit.mCollisionKind, -1);
    EXPECT_EQ(hit.mSourcePropId, -1);
    EXPECT_EQ(hit.mExtraId, -1);
    EXPECT_TRUE(IsIdentity(hit.mPropCollidedSnapshot.mMatrix));
    EXPECT_FALSE(hit.mPropCollidedSnapshot.mTaken);
    EXPECT_EQ(hit.mAttackDef, nullptr);
    EXPECT_EQ(hit.mAttacker, nullptr);
    EXPECT_EQ(hit.mVictimZombie, nullptr);
    EXPECT_EQ(hit.mAttackType, 0);
    EXPECT_EQ(hit.mReaction, 0);
    EXPECT_EQ(hit.mLimbMask, 0u);
    EXPECT_EQ(hit.mDamage, 0.0f);
    EXPECT_EQ(hit.mRouting, 0);
    EXPECT_FALSE(hit.mCausesReaction || hit.mIgnored || hit.mFromObject || hit.mLevelTargetFlag);

    // Every field changed here gets a value other than its default, so a field that Clear skipped
    // would show up below.
    hit.mPropCollidedSnapshot.mTaken = true;
    hit.mPropCollidedSnapshot.mContactPoint = COORD3(1.0f, 2.0f, 3.0f);
    hit.mDeathReaction = 5;
    hit.mHitBone = 18;
    hit.mSourcePropId = 12;
    hit.mDamage = 40.0f;
    hit.Clear();
    EXPECT_EQ(hit.mDeathReaction, 34);
    EXPECT_EQ(hit.mHitBone, 1);
    EXPECT_EQ(hit.mSourcePropId, -1);
    EXPECT_EQ(hit.mDamage, 0.0f);
    // Clear does not reset the snapshot, so a record that is used again still carries the earlier
    // contact point and taken flag until something overwrites them.
    EXPECT_TRUE(hit.mPropCollidedSnapshot.mTaken);
    EXPECT_EQ(hit.mPropCollidedSnapshot.mContactPoint, COORD3(1.0f, 2.0f, 3.0f));
}

TEST(HitRecord, TheConstructorsFillTheirValuesInOrder) {
    const tAttackInfo attack;
    // These are made-up, distinct addresses with no objects behind them. The test compares them
    // only as pointers, so it works only while the constructors store them without reading through
    // them.
    auto* victim = reinterpret_cast<cGameActor*>(std::uintptr_t{0x1000});
    auto* attacker = reinterpret_cast<cGameActor*>(std::uintptr_t{0x2000});
    auto* source = reinterpret_cast<cProp*>(std::uintptr_t{0x3000});
    testsupport::cLoneZombie zombie;

    // Victim and attacker have the same pointer type, so the compiler would accept them in the
    // wrong order; the distinct addresses make such a swap fail the checks.
    const tHitInfo objects(&attack, victim, attacker, source, 3, 0.25f, COORD3(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(objects.mAttackDef, &attack);
    EXPECT_EQ(objects.mVictim, victim);
    EXPECT_EQ(objects.mAttacker, attacker);
    EXPECT_EQ(objects.mSource, source);
    EXPECT_EQ(objects.mAttackType, 3);
    EXPECT_FLOAT_EQ(objects.mHitDirection, 0.25f);
    EXPECT_EQ(objects.mContactPoint, COORD3(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(objects.mDeathReaction, 34);

    // Passing a zombie as the third argument fills mAttackerZombie and leaves mAttacker null, so
    // code that wants the attacker has to look at the field that matches its kind. The contact
    // point is left out here, and the bone keeps its default of 1.
    const tHitInfo bite(nullptr, victim, &zombie, nullptr, 0, 0.5f);
    EXPECT_EQ(bite.mVictim, victim);
    EXPECT_EQ(bite.mAttackerZombie, &zombie);
    EXPECT_EQ(bite.mAttacker, nullptr);
    EXPECT_FLOAT_EQ(bite.mHitDirection, 0.5f);
    EXPECT_EQ(bite.mHitBone, 1);

    tPropCollidedSnapshot snapshot;
    snapshot.mMatrix.SetTranslation(COORD3(7.0f, 8.0f, 9.0f));
    snapshot.mContactPoint = COORD3(1.0f, 0.0f, 0.0f);
    snapshot.mTravelDir = COORD3(0.0f, 0.0f, 1.0f);
    snapshot.mTaken = true;
    // The long constructor takes its snapshot by pointer, and null is a valid argument, so the
    // same checks run once without a snapshot and once with one.
    const tPropCollidedSnapshot* const givens[] = {nullptr, &snapshot};
    for (const tPropCollidedSnapshot* given : givens) {
        // The neighbouring integers 7, 44 and 41 are attack type, reaction and death reaction. All
        // are plain numbers that would convert silently if reordered, so each has its own value.
        // The given 41 replaces the default death reaction of 34, and likewise bone 3 replaces 1
        // and magnitude 2.5 replaces 1.0.
        const tHitInfo full(&attack, &zombie, attacker, 55.0f, source, 7, 44, 41, 0x9u, COORD3(1.0f, 1.0f, 1.0f),
                            COORD3(0.0f, 0.0f, 1.0f), 3, COORD3(1.0f, 0.0f, 0.0f), 2.5f, given, true, true);
        EXPECT_EQ(full.mVictimZombie, &zombie);
        EXPECT_EQ(full.mAttacker, attacker);
        EXPECT_EQ(full.mDamage, 55.0f);
        EXPECT_EQ(full.mSource, source);
        EXPECT_EQ(full.mAttackType, 7);
        EXPECT_EQ(full.mReaction, 44);
        EXPECT_EQ(full.mDeathReaction, 41);
        EXPECT_EQ(full.mLimbMask, 0x9u);
        EXPECT_EQ(full.mContactPoint, COORD3(1.0f, 1.0f, 1.0f));
        EXPECT_EQ(full.mSliceTravelDir, COORD3(0.0f, 0.0f, 1.0f));
        EXPECT_EQ(full.mHitBone, 3);
        EXPECT_EQ(full.mImpactDirection, COORD3(1.0f, 0.0f, 0.0f));
        EXPECT_FLOAT_EQ(full.mHitMagnitude, 2.5f);
        EXPECT_TRUE(full.mLimbCutFlag);
        EXPECT_TRUE(full.mLevelTargetFlag);
        // Every other field keeps its default.
        EXPECT_EQ(full.mVictim, nullptr);
        EXPECT_EQ(full.mSourcePropId, -1);
        EXPECT_FLOAT_EQ(full.mRerodiHitAirTime, 0.77f);
        const tPropCollidedSnapshot& kept = full.mPropCollidedSnapshot;
        // A null snapshot leaves the record's own one at its defaults, not taken and with an
        // identity matrix; otherwise the matrix, contact point, travel direction and flag all
        // carry over.
        if (given == nullptr) {
            EXPECT_FALSE(kept.mTaken);
            EXPECT_TRUE(IsIdentity(kept.mMatrix));
        } else {
            EXPECT_TRUE(kept.mTaken);
            EXPECT_EQ(kept.mMatrix.GetTranslation(), COORD3(7.0f, 8.0f, 9.0f));
            EXPECT_EQ(kept.mContactPoint, snapshot.mContactPoint);
            EXPECT_EQ(kept.mTravelDir, snapshot.mTravelDir);
        }
    }
}

// Values outside a table read as none and are carried as themselves, never used as an index.
TEST(HitRecord, AttackTypesOutsideTheTableAreNone) {
    // Each pair is input and expected result. Valid types run from 0 to 35 and 36 stands for none,
    // so 35 stays 35, while 37, 63 and -1 all become 36.
    const int32_t cases[][2] = {{0, 0}, {35, 35}, {36, 36}, {37, 36}, {63, 36}, {-1, 36}};
    for (const auto& c : cases) {
        EXPECT_EQ(tHitInfo::ClampAttackType(c[0]), c[1]) << c[0];
        // The cast gives the null attacker the actor type, so the choice of constructor does not
        // rest on a bare nullptr, which converts to any pointer type. The constructor must clamp
        // as well, since the stored type is compared with the same expected value.
        const tHitInfo hit(nullptr, nullptr, static_cast<cGameActor*>(nullptr), nullptr, c[0], 0.0f,
                           COORD3(0.0f, 0.0f, 0.0f));
        EXPECT_EQ(hit.mAttackType, c[1]) << c[0];
        // The name is null exactly when the type is 36, so callers need a null check before they
        // print it.
        EXPECT_EQ(tHitInfo::GetAttackTypeName(hit.mAttackType) == nullptr, c[1] == 36) << c[0];
    }
}

TEST(HitRecord, NamesByIndexMatchWithoutRegardToCase) {
    // The spellings mix upper and lower case on purpose, and each entry is checked both ways, from
    // index to name and from name to index.
    const struct {
        int32_t mIndex;
        const char* mName;
    } attacks[] = {{15, "explosion"}, {16, "Particle_Blob"}, {31, "FIELDGOALKICK"}, {35, "jumpkick"}};
    for (const auto& c : attacks) {
        EXPECT_STRCASEEQ(tHitInfo::GetAttackTypeName(c.mIndex), c.mName);
        EXPECT_EQ(tHitInfo::FindAttackType(c.mName), c.mIndex) << c.mName;
    }
    // A failed search gives the same 36 that clamping gives, so one comparison covers both. A null
    // name is accepted and counts as not found.
    EXPECT_EQ(tHitInfo::FindAttackType("nosuchattack"), 36);
    EXPECT_EQ(tHitInfo::FindAttackType(nullptr), 36);
    // Reaction 62 is a real table entry whose name is "none"; it is not the value for a failed
    // search, which is 87.
    const struct {
        int32_t mIndex;
        const char* mName;
    } reactions[] = {{34, "WeaponHeavy"}, {62, "none"}, {86, "DRILLBUCKET"}, {0, "lightreaction1"}};
    for (const auto& c : reactions) {
        EXPECT_STRCASEEQ(tHitInfo::GetReactionName(c.mIndex), c.mName);
        EXPECT_EQ(tHitInfo::FindReaction(c.mName), c.mIndex) << c.mName;
    }
    EXPECT_EQ(tHitInfo::FindReaction("nosuchreaction"), 87);
    // Both ends are checked: 87, the not-found result itself, and -1 give a null name instead of
    // reading outside the table, so the result of a failed search can be passed straight back in.
    EXPECT_EQ(tHitInfo::GetReactionName(87), nullptr);
    EXPECT_EQ(tHitInfo::GetReactionName(-1), nullptr);
}

}  // namespace
