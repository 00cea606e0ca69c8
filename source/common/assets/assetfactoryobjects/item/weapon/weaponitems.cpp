// The other weapons' Finalise rules and their own damage.
#include "source/common/assets/assetfactoryobjects/item/weapon/weaponitems.h"

#include "library/systemlib/common/debug.h"
#include "source/common/ai/hittypenames.h"

// The property name only labels the log line, so it has to match the field whose value is passed
// with it. The function changes nothing: a refused number stays in its field, and the caller
// decides whether the block fails.
bool CheckHitTypeProperty(const cBaseItem& definition, const char* property, int32_t value) {
    if (value >= -1 && value < HIT_TYPE_COUNT) return true;
    dbLog("[GAMEPLAY] %s: %s %d names no hit type\n", definition.GetName(), property, value);
    return false;
}

bool cFirearmItem::Finalise() {
    // The actions' verdict does not count for a gun.
    cPlayerWeaponItem::Finalise();
    if (!IsValidVibrationPattern(mVibrationPattern))
        dbLog("[GAMEPLAY] >>> INVALID VIBRATION PATTERN: firearm: %s, pattern: %d\n", GetName(), mVibrationPattern);
    // Both checks run before their results are combined, so a gun with two bad numbers logs both.
    const bool hit = CheckHitTypeProperty(*this, "HitReaction", mHitReaction);
    const bool fatal = CheckHitTypeProperty(*this, "FatalHitReaction", mFatalHitReaction);
    return hit && fatal;
}

bool cExplosiveItem::Finalise() {
    bool ok = cPlayerWeaponItem::Finalise();
    // The medium radius is cut first because the heavy one is then cut to it: radii of explosion
    // 5, medium 8 and heavy 7 become 5, 5 and 5.
    if (mExplodeRadius < mMediumDamageRadius) mMediumDamageRadius = mExplodeRadius;
    if (mMediumDamageRadius > 0.0f && mMediumDamageRadius < mHeavyDamageRadius)
        mHeavyDamageRadius = mMediumDamageRadius;
    // The falloff divides by the radius.
    if (!(mExplodeRadius > 0.0f)) {
        dbLog("[GAMEPLAY] %s: ExplodeRadius %f must be above 0\n", GetName(), static_cast<double>(mExplodeRadius));
        ok = false;
    }
    if (!CheckHitTypeProperty(*this, "HitReaction", mHitReaction)) ok = false;
    if (!CheckHitTypeProperty(*this, "FatalHitReaction", mFatalHitReaction)) ok = false;
    return ok;
}

float cExplosiveItem::GetFalloffDamage(float distance) const {
    // Written as a negated comparison so that a NaN radius also ends here, before the division.
    if (!(mExplodeRadius > 0.0f)) return 0.0f;
    // With a radius of 10 and a maximum of 80, a distance of 2.5 gives 0.75 and so 60; a distance
    // of 12 gives -0.2, which the next line turns into 0.
    const float falloff = 1.0f - distance / mExplodeRadius;
    if (falloff < 0.0f) return 0.0f;
    if (falloff > 1.0f) return mMaxDamage;
    return mMaxDamage * falloff;
}
