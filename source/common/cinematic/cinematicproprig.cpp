// The cinematic prop rig: the rows' poses and the props on their slots.
#include "source/common/cinematic/cinematicproprig.h"

#include <cstdio>

#include "library/renderlib/common/debugrender.h"
#include "library/renderlib/common/model.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/assets/assetmanager.h"
#include "source/common/core/scene.h"

namespace {

constexpr float LABEL_COLOURS[][4] = {{1.0f, 0.0f, 0.0f, 1.0f}, {0.0f, 1.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 1.0f, 1.0f},
                                      {1.0f, 1.0f, 0.0f, 1.0f}, {1.0f, 0.0f, 1.0f, 1.0f}, {0.0f, 1.0f, 1.0f, 1.0f},
                                      {1.0f, 1.0f, 1.0f, 1.0f}, {1.0f, 0.5f, 0.0f, 1.0f}};

void PlacePropAt(cDynamicProp& prop, const COORD3& position, const QUAT& rotation) {
    prop.SetPosition(position);
    prop.SetRotation(rotation);
}

}  // namespace

cCinematicPropRig::cCinematicPropRig(cScene* scene) : mScene(scene) {
    // The prop-rig skeleton gives the slots when its row is resident already; else the manager hands
    // it over as a cinematic loads.
    if (cAssetManager* assets = cAssetManager::Instance())
        SetSkeleton(assets->GetSharedModelVariant(CINE_BANK_PROP, cAssetManager::PART_FULL_BODY));
    Reset();
}

void cCinematicPropRig::SetSkeleton(const cModel* skeleton) {
    if (skeleton == nullptr || skeleton == mSkeleton) return;
    mSkeleton = skeleton;
    mSlotCount = skeleton->GetNumNodes() < MAX_BONES ? skeleton->GetNumNodes() : MAX_BONES;
}

void cCinematicPropRig::Reset() {
    mFrozen = false;
    mDebugDraw = false;
    mStage = MATRIX44{};
    for (tRow& row : mRows) {
        row.mActive = false;
        row.mTrack.Release();
        for (tSlot& slot : row.mSlots) slot = tSlot{};
    }
}

void cCinematicPropRig::Empty() {
    for (tRow& row : mRows) {
        if (!row.mActive) continue;
        for (tSlot& slot : row.mSlots) {
            cDynamicProp* prop = slot.mProp.Get();
            slot = tSlot{};
            if (prop == nullptr) continue;
            if (cEnvironmentManager* environment = prop->GetEnvironment()) environment->DestroyPropByPointer(prop);
        }
        row.mActive = false;
    }
    mFrozen = true;
}

bool cCinematicPropRig::AttachAnimation(const cModel* skeleton, const tAnimation* animation, float start,
                                        int32_t row) {
    if (animation == nullptr || skeleton == nullptr || row < 0 || row >= NUM_ROWS) return false;
    SetSkeleton(skeleton);
    tRow& target = mRows[row];
    for (tSlot& slot : target.mSlots) {
        slot.mBasePosition = COORD3(0.0f, 0.0f, 0.0f);
        slot.mBaseRotation = QUAT();
    }
    if (!target.mTrack.Create(skeleton, false, animation, start, false)) return false;
    target.mTrack.mActive = true;
    target.mActive = true;
    UpdatePose(row);
    mFrozen = false;
    return true;
}

MATRIX44 cCinematicPropRig::BoneWorld(int32_t row, int32_t bone) const {
    const cAnimationPoser* poser = mRows[row].mTrack.GetPoser();
    MATRIX44 model;
    if (poser != nullptr && mSkeleton != nullptr) {
        // The joints are each relative to their parent: composed from the bone up to the root.
        for (int32_t b = bone, guard = 0; b >= 0 && b < poser->GetJointCount() && guard < MAX_BONES; ++guard) {
            const tPoseJoint& joint = poser->GetJoints()[b];
            MATRIX44 composed;
            MATRIX44::Multiply(MATRIX44::FromQuatTranslation(joint.mRotation, joint.mTranslation), model, composed);
            model = composed;
            const tModelNode* node = mSkeleton->GetNode(b);
            b = node != nullptr ? node->mParent : -1;
        }
    }
    MATRIX44 world;
    MATRIX44::Multiply(mStage, model, world);
    return world;
}

void cCinematicPropRig::UpdatePose(int32_t row) {
    if (row < 0 || row >= NUM_ROWS) return;
    tRow& target = mRows[row];
    if (!target.mTrack.IsCreated()) return;
    target.mTrack.Pose();
    for (int32_t bone = 0; bone < mSlotCount; ++bone) {
        tSlot& slot = target.mSlots[bone];
        cDynamicProp* prop = slot.mProp.Get();
        if (prop == nullptr) continue;
        const MATRIX44 world = BoneWorld(row, bone);
        const QUAT rotation = world.ToQuat();
        if (slot.mKeepOffset)
            PlacePropAt(*prop, slot.mSavedPosition + slot.mSavedRotation.RotateVector(world.GetTranslation()),
                        QUAT::Multiply(slot.mSavedRotation, rotation));
        else
            PlacePropAt(*prop, world.GetTranslation(), rotation);
    }
}

void cCinematicPropRig::Update() {
    for (int32_t row = 0; row < NUM_ROWS; ++row)
        if (mRows[row].mActive && mRows[row].mTrack.HasAnimation()) UpdatePose(row);
}

void cCinematicPropRig::SetTime(float seconds) {
    if (mFrozen) return;
    for (tRow& row : mRows)
        if (row.mActive && !row.mTrack.mPaused) row.mTrack.SetTime(seconds);
}

void cCinematicPropRig::SetPaused(bool paused) {
    for (tRow& row : mRows) row.mTrack.mPaused = paused;
}

cCinematicPropRig::tSlot* cCinematicPropRig::SlotAt(int32_t slot) {
    return IsSlot(slot) ? &mRows[slot / mSlotCount].mSlots[slot % mSlotCount] : nullptr;
}

const cCinematicPropRig::tSlot* cCinematicPropRig::SlotAt(int32_t slot) const {
    return IsSlot(slot) ? &mRows[slot / mSlotCount].mSlots[slot % mSlotCount] : nullptr;
}

void cCinematicPropRig::Attach(cDynamicProp* prop, int32_t slot, bool keepOffset, bool playAnimation) {
    tSlot* target = SlotAt(slot);
    if (prop == nullptr || target == nullptr) return;
    prop->mPhysicsRecordFlags |= cDynamicProp::PHYSICS_RECORD_IN_RIG;
    prop->mPhysicsRecordValue = cDynamicProp::PHYSICS_RECORD_RIG_VALUE;
    if (playAnimation) prop->PlayAnimation(RIG_ANIMATION_KEY, 0, 0, cProp::ANY_SECOND_KEY, false);
    if (target->mProp.Get() != nullptr) return;
    prop->SetHidden(false, mScene, 0);
    target->mProp = tPropHandle::Of(prop);
    target->mBasePosition = COORD3(0.0f, 0.0f, 0.0f);
    target->mBaseRotation = QUAT();
    target->mKeepOffset = keepOffset;
    target->mSavedPosition = prop->mTransform != nullptr ? prop->mTransform->mPosition : COORD3(0.0f, 0.0f, 0.0f);
    target->mSavedRotation = prop->mTransform != nullptr ? prop->mTransform->mRotation : QUAT();
}

void cCinematicPropRig::AttachProp(cDynamicProp* prop, int32_t slot, bool keepOffset) {
    Attach(prop, slot, keepOffset, true);
}

void cCinematicPropRig::AttachItem(cDynamicProp* prop, int32_t slot, bool keepOffset) {
    Attach(prop, slot, keepOffset, false);
}

void cCinematicPropRig::ReleaseProp(int32_t slot) {
    tSlot* target = SlotAt(slot);
    if (target == nullptr) return;
    if (cDynamicProp* prop = target->mProp.Get()) {
        prop->SetHidden(false, mScene, 0);
        prop->mPhysicsRecordFlags &= ~cDynamicProp::PHYSICS_RECORD_IN_RIG;
    }
    *target = tSlot{};
}

void cCinematicPropRig::DestroySlotProp(int32_t slot) {
    tSlot* target = SlotAt(slot);
    if (target == nullptr) return;
    cDynamicProp* prop = target->mProp.Get();
    target->mProp.Clear();
    if (prop == nullptr) return;
    prop->SetHidden(true, mScene, 0);
    if (cEnvironmentManager* environment = prop->GetEnvironment()) environment->DestroyPropByPointer(prop);
}

cDynamicProp* cCinematicPropRig::GetSlotProp(int32_t slot) const {
    const tSlot* target = SlotAt(slot);
    return target != nullptr ? target->mProp.Get() : nullptr;
}

COORD3 cCinematicPropRig::GetSlotPosition(int32_t slot) const {
    if (!IsSlot(slot)) return mStage.GetTranslation();
    return BoneWorld(slot / mSlotCount, slot % mSlotCount).GetTranslation();
}

void cCinematicPropRig::ForgetProp(const cDynamicProp* prop) {
    if (prop == nullptr) return;
    for (tRow& row : mRows)
        for (tSlot& slot : row.mSlots)
            if (slot.mProp.Get() == prop) slot = tSlot{};
}

void cCinematicPropRig::DebugDraw(cDebugRender& render) const {
    if (!mDebugDraw) return;
    const float offset[2] = {DEBUG_LABEL_OFFSET, DEBUG_LABEL_OFFSET};
    for (int32_t row = 0; row < NUM_ROWS; ++row) {
        if (!mRows[row].mActive) continue;
        for (int32_t bone = 0; bone < mSlotCount; ++bone) {
            char label[16];
            std::snprintf(label, sizeof(label), "prop%02d", row * mSlotCount + bone + 1);
            const COORD3 at = BoneWorld(row, bone).GetTranslation();
            const float* colour = LABEL_COLOURS[bone % (sizeof(LABEL_COLOURS) / sizeof(LABEL_COLOURS[0]))];
            render.DrawText3D(label, at.x, at.y, at.z, colour[0], colour[1], colour[2], colour[3], offset);
        }
    }
}
