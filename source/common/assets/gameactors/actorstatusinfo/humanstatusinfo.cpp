#include "source/common/assets/gameactors/actorstatusinfo/humanstatusinfo.h"

#include "source/common/ai/hitinfo.h"
#include "source/common/assets/assetfactoryobjects/item/weapon/playerweaponitem.h"

void cHumanStatusInfo::Reset() {
    mParent = nullptr;
    // What linked the actor to others, and the layer and look-at requests, go with the actor's life.
    mPartner = nullptr;
    mRiddenProp = nullptr;
    mRiddenPushable = nullptr;
    mAimObject = nullptr;
    mLookAtActive = false;
    mLayer2Locked = false;
    mForcedLayer2State = -1;
    mRequestedMainState = NO_ANIM_STATE;
    mPendingAnimRequest = 0;
    mVehicle = nullptr;
    mStartedState = 0;
    mItemActionId = NO_ITEM_ACTION;
    mItemActionState = NO_ANIM_STATE;
    mItemActionPending = false;
    mItemAction = nullptr;
    mTransitionFlag = false;
}

const tItemAction* cHumanStatusInfo::GetCurrentItemAction(bool remote) const {
    if (mItemAction != nullptr) return mItemAction;
    if (remote || mCurrentAction < 0) return nullptr;
    return GetItemAction(mHeldItem, mCurrentAction);
}

void cHumanStatusInfo::StartState(int32_t state, const COORD3&, float, int32_t blend, int32_t priority) {
    mStartedState = state;
    mStartedBlend = blend;
    mStartedPriority = priority;
}

void cHumanStatusInfo::TakeHit(const tHitInfo& hit) {
    ++mHitsTaken;
    mLastHitDamage = hit.mDamage;
    mLastHitType = hit.mHitType;
}

void cHumanStatusInfo::ApplyKnockback(float heading, float first, float second, float damage, const COORD3& source) {
    ++mKnockbacks;
    mKnockbackHeading = heading;
    mKnockbackValues[0] = first;
    mKnockbackValues[1] = second;
    mKnockbackDamage = damage;
    mKnockbackSource = source;
}
