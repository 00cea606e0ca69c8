// The root-motion cache: animation travel by skeleton kind, measured once through a poser.
#include "source/common/ai/npcai/rootmotioncache.h"

#include <cmath>

#include "library/renderlib/common/animationposer.h"
#include "library/renderlib/common/model.h"
#include "library/systemlib/common/memory.h"
#include "source/common/assets/assetmanager.h"

namespace {

// The main controller plays its root channel from this bank set.
constexpr int32_t ROOT_BANK_SET = 1;

// False covers a missing manager, an unknown name, an entry without data and data that
// tAnimation::Read refuses; Get treats them all alike.
bool FindRootAnimation(uint32_t animation, tAnimation* out) {
    const cAssetManager* assets = cAssetManager::Instance();
    const tAnimBankEntry* entry =
        assets != nullptr ? assets->FindAnimationEntryInBank(ROOT_BANK_SET, animation) : nullptr;
    return entry != nullptr && entry->mData != nullptr && tAnimation::Read(entry->mData, entry->mSize, out);
}

// A null result needs no check by the caller: Measure counts a null rig as having no joints and
// returns false.
const cModel* SharedRootRig(int32_t skeletonKind) {
    cAssetManager* assets = cAssetManager::Instance();
    return assets != nullptr ? assets->GetSharedModelVariant(skeletonKind, cAssetManager::PART_ROOT) : nullptr;
}

}  // namespace

cRootMotionCache::tSources cRootMotionCache::GameSources() {
    tSources sources;
    sources.mFindAnimation = FindRootAnimation;
    sources.mRootRigOf = SharedRootRig;
    return sources;
}

cRootMotionCache& cRootMotionCache::Instance() {
    static cRootMotionCache cache;
    return cache;
}

// The old entries stay in the array, but every search stops at mCount, so they are out of reach
// until Get overwrites them.
void cRootMotionCache::Reset(const tSources& sources) {
    mCount = 0;
    mSources = sources;
}

bool cRootMotionCache::Measure(const tAnimation& animation, const cModel* rig, COORD3* travel) {
    return Measure(animation, rig, travel, nullptr);
}

namespace {

// Zero along +z and a quarter turn along +x; the forward vector's height plays no part.
float RootHeading(const QUAT& rotation) {
    const COORD3 forward = rotation.RotateVector(COORD3(0.0f, 0.0f, 1.0f));
    return std::atan2(forward.x, forward.z);
}

}  // namespace

// Both outputs are written only on success, so a caller's defaults survive a false return.
bool cRootMotionCache::Measure(const tAnimation& animation, const cModel* rig, COORD3* travel, float* turn) {
    const int32_t joints = rig != nullptr ? rig->GetNumNodes() : 0;
    if (travel == nullptr || !animation.IsValid() || joints <= 0) return false;
    cAnimationPoser* poser = CreateAnimationPoser(rig);
    if (poser == nullptr) return false;
    bool measured = poser->AllocateJoints(joints, MEM_TEMP) > 0 && poser->SetAnimation(&animation);
    if (measured) {
        poser->SampleAtStart();
        // Taken by value, since the end sample below is read through the same joints.
        const COORD3 start = poser->GetJoints()[0].mTranslation;
        const float startHeading = RootHeading(poser->GetJoints()[0].mRotation);
        // A new poser stands at the start, so its travel is taken at the animation's end.
        poser->SampleAtEnd();
        *travel = poser->GetJoints()[0].mTranslation - start;
        // Without the wrap, a turn across the back reads as nearly a full circle: from 3.0 to -3.0
        // gives -6.0, wrapped to about 0.28.
        if (turn != nullptr) *turn = WrapAngle(RootHeading(poser->GetJoints()[0].mRotation) - startHeading);
    }
    // Reached on failure too: a failed setup only skips the sampling, so the poser is always given
    // back.
    ReleaseAnimationPoser(poser);
    return measured;
}

// The search comes before the capacity check, so a full cache still answers the pairs it holds.
COORD3 cRootMotionCache::Get(uint32_t animation, int32_t skeletonKind) {
    for (int32_t i = 0; i < mCount; ++i)
        if (mEntries[i].mAnimation == animation && mEntries[i].mSkeletonKind == skeletonKind)
            return mEntries[i].mTravel;
    const COORD3 none(0.0f, 0.0f, 0.0f);
    if (mCount >= MAX_ENTRIES) return none;
    tAnimation played;
    COORD3 travel = none;
    // The order matters: the sources are tested before they are called, and played is filled
    // before Measure reads it.
    if (mSources.mFindAnimation == nullptr || mSources.mRootRigOf == nullptr ||
        !mSources.mFindAnimation(animation, &played) || !Measure(played, mSources.mRootRigOf(skeletonKind), &travel))
        return none;
    // A measured travel of zero is kept as well, so an animation that stays in place is not
    // sampled again.
    mEntries[mCount++] = {animation, skeletonKind, travel};
    return travel;
}
