// The hit record's defaults, constructors and name tables.
#include "source/common/ai/hitinfo.h"

#include "library/systemlib/common/textscan.h"
#include "source/common/ai/hittypenames.h"

// Delegating to the default constructor first runs Clear, so each field not passed here already
// holds its default. Damage and reaction stay 0 until the caller sets them.
tHitInfo::tHitInfo(const tAttackInfo* attackDef, cGameActor* victim, cGameActor* attacker, cProp* source,
                   int32_t attackType, float hitDirection, const COORD3& contactPoint)
    : tHitInfo() {
    mAttackDef = attackDef;
    mVictim = victim;
    mAttacker = attacker;
    mSource = source;
    // A type outside the name table is stored as 36, so 40 or -3 both become 36 and match none of
    // the hit types that processing treats apart.
    mAttackType = ClampAttackType(attackType);
    mHitDirection = hitDirection;
    mContactPoint = contactPoint;
}

// Only mAttackerZombie is set and mAttacker stays null. Hit processing tests mAttacker first, so a
// record carrying both would be handled as an actor's hit.
tHitInfo::tHitInfo(const tAttackInfo* attackDef, cGameActor* victim, cZombieInfo* attackerZombie,
                   cProp* source, int32_t attackType, float hitDirection)
    : tHitInfo() {
    mAttackDef = attackDef;
    mVictim = victim;
    mAttackerZombie = attackerZombie;
    mSource = source;
    mAttackType = ClampAttackType(attackType);
    mHitDirection = hitDirection;
}

tHitInfo::tHitInfo(const tAttackInfo* attackDef, cZombieInfo* victimZombie, cGameActor* attacker, float damage,
                   cProp* source, int32_t attackType, int32_t reaction, int32_t deathReaction, uint32_t limbMask,
                   const COORD3& contactPoint, const COORD3& sliceTravelDir, int32_t hitBone,
                   const COORD3& impactDirection, float hitMagnitude, const tPropCollidedSnapshot* snapshot,
                   bool limbCutFlag, bool levelTargetFlag)
    : tHitInfo() {
    mAttackDef = attackDef;
    mVictimZombie = victimZombie;
    mAttacker = attacker;
    mDamage = damage;
    mSource = source;
    mAttackType = ClampAttackType(attackType);
    // Both reactions replace Clear's defaults of 0 and 34, and a value such as 200 is stored as
    // 87.
    mReaction = ClampHitType(reaction);
    mDeathReaction = ClampHitType(deathReaction);
    mLimbMask = limbMask;
    mContactPoint = contactPoint;
    mSliceTravelDir = sliceTravelDir;
    mHitBone = hitBone;
    mImpactDirection = impactDirection;
    mHitMagnitude = hitMagnitude;
    // The snapshot is copied by value, so the caller's may go away afterwards. Without one, mTaken
    // keeps its initial false and the zombie damage event leaves the snapshot out.
    if (snapshot != nullptr) mPropCollidedSnapshot = *snapshot;
    mLimbCutFlag = limbCutFlag;
    mLevelTargetFlag = levelTargetFlag;
}

// The fields set here have no initialisers of their own, so a field added to the record must be
// set here too, or it starts with an indeterminate value. A reused record keeps its old snapshot,
// since mPropCollidedSnapshot is not touched.
void tHitInfo::Clear() {
    const COORD3 zero(0.0f, 0.0f, 0.0f);
    mAttackDef = nullptr;
    mAttacker = nullptr;
    mAttackerZombie = nullptr;
    mVictim = nullptr;
    mVictimZombie = nullptr;
    mHitDirection = 0.0f;
    mContactPoint = zero;
    mSource = nullptr;
    mShot = nullptr;
    mAttackType = 0;
    mOriginalAttackType = 0;
    mDamage = 0.0f;
    mReactionBlocked = false;
    mCausesReaction = false;
    mIgnored = false;
    mFromObject = false;
    mUseThrowStrength = false;
    mForceDamage = false;
    mReaction = 0;
    mDeathReaction = DEFAULT_DEATH_REACTION;
    mLimbMask = 0;
    mImpactDirection = zero;
    mSliceTravelDir = zero;
    mHitBone = NO_BONE;
    mHitMagnitude = 1.0f;
    mFreezeRate = 0.0f;
    mFreezeTime = 0.0f;
    mLimbCutFlag = false;
    mLevelTargetFlag = false;
    mCollisionKind = -1;
    mSourcePropId = -1;
    mExtraId = -1;
    mDamageReduction = 0.0f;
    mRerodiHitDistance = 2.0f;
    mRerodiHitAirTime = 0.77f;
    mRerodiHitDamageSourcePos = zero;
    mRouting = 0;
    mSecondAttacker = nullptr;
    mSecondVictim = nullptr;
    mWeaponProp = nullptr;
    mSecondKind = 0;
    mAttackId = 0;
    mHandled = false;
    mContextWord = 0;
}

namespace {

// A linear search in which the first match wins. The count itself means not found, which for
// attack types is 36, the same value as NO_ATTACK_TYPE.
int32_t FindNoCase(const char* name, const char* const* table, int32_t count) {
    if (name == nullptr || name[0] == '\0') return count;
    for (int32_t index = 0; index < count; ++index)
        if (CompareTextNoCase(name, table[index], 0) == 0) return index;
    return count;
}

}  // namespace

// The range test comes before the index, so type 36, meaning none, gives null instead of reading
// past the table.
const char* tHitInfo::GetAttackTypeName(int32_t type) { return IsAttackType(type) ? gAttackTypeNames[type] : nullptr; }

int32_t tHitInfo::FindAttackType(const char* name) { return FindNoCase(name, gAttackTypeNames, NUM_ATTACK_TYPES); }

const char* tHitInfo::GetReactionName(int32_t reaction) {
    return IsReaction(reaction) ? gHitReactionNames[reaction] : nullptr;
}

int32_t tHitInfo::FindReaction(const char* name) { return FindNoCase(name, gHitReactionNames, HIT_TYPE_COUNT); }
