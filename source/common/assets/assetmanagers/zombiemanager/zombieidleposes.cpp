// The zombie manager's pre-posed idles: built once per level from the animation sets' idle
// animations, posed once a frame at the scene time.
#include "source/common/assets/assetmanagers/zombiemanager/zombieidleposes.h"

#include <cmath>

#include "library/renderlib/common/animationposebuffer.h"
#include "library/renderlib/common/animationposer.h"
#include "library/renderlib/common/model.h"
#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/memory.h"
#include "source/common/assets/assetfactoryobjects/item/zombieitems.h"
#include "source/common/assets/assetmanager.h"
#include "source/common/assets/assetmanagers/zombiemanager/zombiemanager.h"
#include "source/common/core/scene.h"

// Builds one shared pose per distinct idle animation of a level and moves those poses along with
// the scene clock. Loading collects the hashes from the animation set items, sets up an instance
// and matrices for each, then writes pointers to the poses back into the items. The four default
// poses are sampled once at their animation's end and are not touched by the per-frame step.
// Releasing clears the items' pointers before it frees the poses, and has to come before another
// load, which is refused while poses exist.
bool FindZombieIdleAnimation(uint32_t hash, tAnimation* out) {
    const cAssetManager* assets = cAssetManager::Instance();
    if (assets == nullptr || out == nullptr) return false;
    for (int32_t channel = 0; channel < NUM_ANIM_BANK_CHANNELS; ++channel) {
        const tAnimBankEntry* entry = assets->FindAnimationEntryInBank(channel, hash);
        // The first channel that has data for the hash decides the result: if reading it fails,
        // later channels are not tried.
        if (entry != nullptr && entry->mData != nullptr) return tAnimation::Read(entry->mData, entry->mSize, out);
    }
    return false;
}

namespace {
void SetUpPose(tPrePosedIdlePose& pose, uint32_t hash, const tZombieIdleSources& sources) {
    pose.mAnimationHash = hash;
    if (sources.mFindAnimation == nullptr || !sources.mFindAnimation(hash, &pose.mAnimation))
        pose.mAnimation = tAnimation();
    pose.mInstance = CreateAnimationPoser(sources.mSkeleton);
    pose.mMatrices = CreateAnimationPoseBuffer(sources.mSkeleton);
    // Without a skeleton the bone count is 0, so no joints or matrices are allocated and no
    // animation is attached; the record still exists under its hash.
    const int32_t bones = sources.mSkeleton != nullptr ? sources.mSkeleton->GetNumNodes() : 0;
    if (pose.mInstance != nullptr && bones > 0) {
        pose.mInstance->AllocateJoints(bones, MEM_PERM);
        pose.mInstance->mLooping = 1;
        // The instance gets the address of the record's own animation. Records are set up in their
        // final array, so that address holds until the pose is released.
        if (pose.mAnimation.IsValid()) pose.mInstance->SetAnimation(&pose.mAnimation);
    }
    if (pose.mMatrices != nullptr && bones > 0) pose.mMatrices->AllocateMatrices(bones);
}

void ReleasePose(tPrePosedIdlePose& pose) {
    if (pose.mInstance != nullptr) ReleaseAnimationPoser(pose.mInstance);
    if (pose.mMatrices != nullptr) ReleaseAnimationPoseBuffer(pose.mMatrices);
    // Back to a blank record, so releasing the same pose twice does nothing the second time.
    pose = tPrePosedIdlePose();
}

// The pose of the instance at the time: the animation sampled into the joints, the matrices built from
// them, the root's sampled translation kept apart.
void PoseAt(tPrePosedIdlePose& pose, float time) {
    cAnimationPoser* instance = pose.mInstance;
    if (instance == nullptr) return;
    // Scene time keeps growing, so it is wrapped by the length: at 7.5 seconds a 2 second idle is
    // sampled at 1.5.
    const float length = pose.mAnimation.IsValid() ? pose.mAnimation.mDuration : 0.0f;
    // No animation, or one without length, has no time to wrap by.
    instance->mTime = length > 0.0f ? std::fmod(time, length) : 0.0f;
    pose.mPosed = instance->GetAnimation() != nullptr;
    // Without an animation the matrices and root offset keep what they held, and mPosed tells
    // readers not to take them for a sampled pose.
    if (!pose.mPosed) return;
    instance->Update();
    const tPoseJoint* joints = instance->GetJoints();
    if (joints != nullptr && instance->GetJointCount() > 0) pose.mRootOffset = joints[0].mTranslation;
    if (pose.mMatrices != nullptr && joints != nullptr)
        pose.mMatrices->SetFromJoints(MATRIX44(), joints, instance->GetJointCount());
}
}  // namespace

void cZombieManager::LoadPrePosedIdleAnimations(int32_t heap) {
    // The animation sets hold raw pointers into the existing poses, so a second load keeps those
    // instead of replacing them.
    if (mPrePosedIdleAnimations != nullptr) {
        dbAssert(!"! mPrePosedIdleAnimations");
        return;
    }
    cProtoAssetFactory* items = ZombieItems();
    uint32_t hashes[MAX_PRE_POSED_IDLES];
    int32_t count = 0;
    // Distinct idle hashes in order of first appearance; past 99 the rest get no pose.
    for (cAssetFactoryObject* object = items != nullptr ? items->GetNextObject(cZombieAnimSetItem::TYPE, nullptr)
                                                        : nullptr;
         object != nullptr; object = items->GetNextObject(cZombieAnimSetItem::TYPE, object)) {
        const cZombieAnimSetItem* animSet = AsItem<cZombieAnimSetItem>(object);
        if (animSet == nullptr) continue;
        const uint32_t hash = static_cast<uint32_t>(animSet->mIdleAnimation);
        bool known = false;
        // Sets with the hashes A, B, A leave count at 2, and the third set later finds the first
        // one's pose.
        for (int32_t i = 0; i < count && !known; ++i) known = hashes[i] == hash;
        if (!known && count < MAX_PRE_POSED_IDLES) hashes[count++] = hash;
    }

    tPrePosedIdleAnimations* idles = new (MAP_ANIMATION_CORE, heap, MEM_PERM) tPrePosedIdleAnimations;
    if (idles == nullptr) return;
    if (count > 0) idles->mIdles = new (MAP_ANIMATION_CORE, heap, MEM_PERM) tPrePosedIdlePose[count];
    // A failed array allocation ends as a count of 0, which the loops here and the lookup treat as
    // having no idles.
    idles->mCount = idles->mIdles != nullptr ? count : 0;
    for (int32_t i = 0; i < idles->mCount; ++i) {
        SetUpPose(idles->mIdles[i], hashes[i], mIdleSources);
        // Posed at time 0 right away, so the idles have a pose before the first PosePrePosedIdles.
        PoseAt(idles->mIdles[i], 0.0f);
    }
    // The defaults are final poses: their animations' last frame.
    for (int32_t kind = 0; kind < NUM_DEFAULT_IDLE_POSES; ++kind) {
        tPrePosedIdlePose& pose = idles->mDefaults[kind];
        SetUpPose(pose, DEFAULT_IDLE_POSE_HASHES[kind], mIdleSources);
        cAnimationPoser* instance = pose.mInstance;
        pose.mPosed = instance != nullptr && instance->GetAnimation() != nullptr;
        // A default without an animation keeps its slot with mPosed false, and GetDefaultIdlePose
        // still returns it.
        if (!pose.mPosed) continue;
        // Set directly because PoseAt would wrap the full duration back to 0 and give the first
        // frame.
        instance->mTime = pose.mAnimation.mDuration;
        instance->SampleAtEnd();
        if (instance->GetJoints() != nullptr && instance->GetJointCount() > 0) {
            pose.mRootOffset = instance->GetJoints()[0].mTranslation;
            if (pose.mMatrices != nullptr)
                pose.mMatrices->SetFromJoints(MATRIX44(), instance->GetJoints(), instance->GetJointCount());
        }
    }
    // Stored before the loop below, since FindPrePosedIdle searches through this member.
    mPrePosedIdleAnimations = idles;
    dbLog("[AI] Zombie sets: %d sets, level tuning %s, %d pre-posed idles\n", mNumZombieSets,
          mLevelTuning != nullptr && mLevelTuning->GetName() != nullptr ? mLevelTuning->GetName() : "none",
          idles->mCount);

    for (cAssetFactoryObject* object = items != nullptr ? items->GetNextObject(cZombieAnimSetItem::TYPE, nullptr)
                                                        : nullptr;
         object != nullptr; object = items->GetNextObject(cZombieAnimSetItem::TYPE, object)) {
        cZombieAnimSetItem* animSet = AsItem<cZombieAnimSetItem>(object);
        if (animSet == nullptr) continue;
        const tPrePosedIdlePose* pose = FindPrePosedIdle(static_cast<uint32_t>(animSet->mIdleAnimation));
        // A hash that found no room among the poses gives null here, and the instance pointer
        // follows it.
        animSet->mPrePosedIdle = pose;
        animSet->mPrePosedIdleInstance = pose != nullptr ? pose->mInstance : nullptr;
    }
}

void cZombieManager::PosePrePosedIdles() {
    if (mPrePosedIdleAnimations == nullptr) return;
    // Without a scene the idles stay at time 0. The one time is shared, so zombies on the same
    // idle move in step.
    const float time = mScene != nullptr ? mScene->GetElapsedSeconds() : 0.0f;
    for (int32_t i = 0; i < mPrePosedIdleAnimations->mCount; ++i) PoseAt(mPrePosedIdleAnimations->mIdles[i], time);
}

void cZombieManager::ReleasePrePosedIdles() {
    if (mPrePosedIdleAnimations == nullptr) return;
    // The animation sets must not keep poses that go now.
    if (cProtoAssetFactory* items = ZombieItems()) {
        for (cAssetFactoryObject* object = items->GetNextObject(cZombieAnimSetItem::TYPE, nullptr); object != nullptr;
             object = items->GetNextObject(cZombieAnimSetItem::TYPE, object)) {
            if (cZombieAnimSetItem* animSet = AsItem<cZombieAnimSetItem>(object)) {
                animSet->mPrePosedIdle = nullptr;
                animSet->mPrePosedIdleInstance = nullptr;
            }
        }
    }
    for (int32_t i = 0; i < mPrePosedIdleAnimations->mCount; ++i) ReleasePose(mPrePosedIdleAnimations->mIdles[i]);
    for (tPrePosedIdlePose& pose : mPrePosedIdleAnimations->mDefaults) ReleasePose(pose);
    // ReleasePose gives back what each record holds, but not the array itself, so the poses go
    // first and their storage after.
    delete[] mPrePosedIdleAnimations->mIdles;
    delete mPrePosedIdleAnimations;
    mPrePosedIdleAnimations = nullptr;
}

const tPrePosedIdlePose* cZombieManager::FindPrePosedIdle(uint32_t hash) const {
    if (mPrePosedIdleAnimations == nullptr) return nullptr;
    // A linear search is enough for at most 99 entries. The pointer returned is good until
    // ReleasePrePosedIdles.
    for (int32_t i = 0; i < mPrePosedIdleAnimations->mCount; ++i)
        if (mPrePosedIdleAnimations->mIdles[i].mAnimationHash == hash) return &mPrePosedIdleAnimations->mIdles[i];
    return nullptr;
}

const tPrePosedIdlePose* cZombieManager::GetDefaultIdlePose(int32_t kind) const {
    if (mPrePosedIdleAnimations == nullptr || kind < 0 || kind >= NUM_DEFAULT_IDLE_POSES) return nullptr;
    return &mPrePosedIdleAnimations->mDefaults[kind];
}
