/*
 * Moves props along with the bones of playing animation clips. Clips are looked up by name hash in
 * the animation banks and copied into players; slots tie a prop to a player and a bone. The frame
 * update first advances the players, then poses the skeleton once per occupied slot and writes the
 * resulting position and rotation into the prop. One poser serves every player, so each pose is
 * built from scratch and is valid only until the next. A slot counts as free once its prop handle
 * yields null, whether or not it was cleared.
 */
#include "source/common/ai/animatedsetpiece/animatedsetpiece.h"

#include <algorithm>
#include <cmath>

#include "library/renderlib/common/animationposer.h"
#include "library/renderlib/common/model.h"
#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/hash.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/prop.h"
#include "source/common/assets/assetmanager.h"

cAnimatedSetPiece::cAnimatedSetPiece(cScene* scene) : cPlaceholderManager(scene) { Reset(); }

cAnimatedSetPiece::~cAnimatedSetPiece() = default;

// Slots go through FreeSlot instead of being overwritten, so props still riding lose their marks.
// The model, the banks and the poser are kept.
void cAnimatedSetPiece::Reset() {
    for (tPlayer& player : mPlayers) player = tPlayer();
    for (tSlot& slot : mSlots) FreeSlot(slot);
    mSpeed = 1.0f;
    mFullLogged = false;
}

// Banks given by SetAnimBanks come before the asset manager's. The first entry that reads
// successfully wins; an unreadable one does not end the search, so a later channel can still
// supply the clip. Hash 0 means no clip and is refused at once.
bool cAnimatedSetPiece::FindClip(uint32_t nameHash, tAnimation* out) const {
    const cAnimBankManager* banks = mBanks != nullptr ? mBanks : cAssetManager::Instance();
    if (banks == nullptr || nameHash == 0) return false;
    // The channels in the order every lookup of any bank takes.
    for (int32_t channel : {0, 1, 4, 3, 2}) {
        const tAnimBankEntry* entry = banks->FindAnimationEntryInBank(channel, nameHash);
        if (entry != nullptr && tAnimation::Read(entry->mData, entry->mSize, out)) return true;
    }
    return false;
}

void cAnimatedSetPiece::SetModel(const cModel* model) {
    if (model == mModel) return;
    mModel = model;
    // The poser is built for one model, so it is dropped here and Poser makes a new one on the
    // next use.
    mPoser.reset();
}

const cModel* cAnimatedSetPiece::GetModel() const {
    if (mModel != nullptr) return mModel;
    cAssetManager* assets = cAssetManager::Instance();
    return assets != nullptr ? assets->GetSharedModelVariant(MODEL_ROW, 0) : nullptr;
}

cAnimationPoser* cAnimatedSetPiece::Poser() {
    const cModel* model = GetModel();
    if (model == nullptr) return nullptr;
    // The model is compared as well because the shared one comes from the asset manager on each
    // call and can change without SetModel.
    if (mPoser == nullptr || mPoser->GetModel() != model) {
        mPoser = std::make_unique<cAnimationPoser>(model);
        mPoser->AllocateJoints(std::max(model->GetNumNodes(), 1), 0);
    }
    return mPoser->GetChannelInfo() != nullptr ? mPoser.get() : nullptr;
}

bool cAnimatedSetPiece::PoseBone(const tPlayer& player, int32_t bone, MATRIX44* world) {
    cAnimationPoser* poser = Poser();
    if (poser == nullptr || !player.mClip.IsValid() || bone < 0 || bone >= poser->GetJointCount()) return false;
    // Joint indices mean something only on the skeleton the clip was made for, so a clip with
    // another key is refused before sampling.
    if (player.mClip.mSkeletonKey != poser->GetChannelInfo()->mSkeletonKey) return false;
    // The joints still hold the pose of the slot handled before; without this, joints the clip
    // does not drive would keep it.
    poser->ResetJointsToRest();
    poser->SampleAnimation(player.mTime, &player.mClip);
    // The joints are each relative to their parent: composed from the bone up to the root.
    MATRIX44 model;
    const cModel* skeleton = poser->GetModel();
    // For a bone 5 whose parent is 2 and whose root is 0, the joints are applied in the order 5,
    // 2, 0. The guard caps the steps at the joint count, so a loop in the parent links cannot hang
    // the frame.
    for (int32_t b = bone, guard = 0; b >= 0 && b < poser->GetJointCount() && guard < poser->GetJointCount(); ++guard) {
        const tPoseJoint& joint = poser->GetJoints()[b];
        MATRIX44 composed;
        MATRIX44::Multiply(MATRIX44::FromQuatTranslation(joint.mRotation, joint.mTranslation), model, composed);
        model = composed;
        const tModelNode* node = skeleton != nullptr ? skeleton->GetNode(b) : nullptr;
        b = node != nullptr ? node->mParent : -1;
    }
    *world = model;
    return true;
}

void cAnimatedSetPiece::UpdateAnimatedSetPiece(float dt) {
    for (tPlayer& player : mPlayers) {
        if (!player.mActive) continue;
        // Found again every frame: a bank unloaded since takes its clip with it.
        if (!FindClip(player.mAnimation, &player.mClip)) player.mClip = tAnimation();
        // The player stays active and keeps its time, so it carries on from there once a bank
        // holds the clip again.
        if (!player.mClip.IsValid()) continue;
        const float duration = player.mClip.mDuration;
        // Without a length the time stays where it is: nothing to wrap at or hold short of.
        if (duration <= 0.0f || !std::isfinite(dt)) continue;
        player.mTime += mSpeed * dt;
        // With a duration of 2.0, a looping player reaching 2.5 goes on at 0.5, which keeps the
        // overshoot.
        if (player.mTime >= duration)
            player.mTime = player.mLoop ? std::fmod(player.mTime, duration) : std::max(duration - MIN_SPEED, 0.0f);
        // A negative time step can take the time below zero; it stops at the start, even when
        // looping.
        if (player.mTime < 0.0f) player.mTime = 0.0f;
    }
    for (tSlot& slot : mSlots) {
        cDynamicProp* prop = slot.mProp.Get();
        if (prop == nullptr || !IsEntry(slot.mAnimation)) continue;
        MATRIX44 world;
        // When no pose can be made, the prop keeps the transform it last had.
        if (!PoseBone(mPlayers[slot.mAnimation], slot.mBone, &world)) continue;
        COORD3 position = world.GetTranslation();
        QUAT rotation = world.ToQuat();
        // The object's own attach offset (flag bit 2) is none: the props carry no such offset.
        if ((slot.mFlags & SLOT_APPLY_OFFSET) != 0) {
            // The offset is in the bone's space. With the bone at (10, 0, 0) and half a turn about
            // Y, an offset of (0, 0, 2) puts the prop at (10, 0, -2).
            position = position + rotation.RotateVector(slot.mOffset);
            rotation = QUAT::Multiply(rotation, slot.mRotation);
        }
        // Tested last, so the stored transform wins when both flags are set.
        if ((slot.mFlags & SLOT_STORED_TRANSFORM) != 0) {
            position = slot.mOffset;
            rotation = slot.mRotation;
        }
        prop->SetPosition(position);
        prop->SetRotation(rotation);
    }
}

// The slot already holding the object is searched for first, so attaching again rebinds that slot
// and does not take a second one.
bool cAnimatedSetPiece::AttachToSetPiece(cDynamicProp* object, int32_t animation, int32_t bone, uint32_t flags) {
    if (object == nullptr) return false;
    tSlot* target = nullptr;
    for (tSlot& slot : mSlots)
        if (slot.mProp.Get() == object) target = &slot;
    for (int32_t i = 0; target == nullptr && i < NUM_SLOTS; ++i)
        if (mSlots[i].mProp.Get() == nullptr) target = &mSlots[i];
    if (target == nullptr) {
        if (!mFullLogged) dbLog("[SETPIECE] All %d attachment slots are taken; the prop is not attached\n", NUM_SLOTS);
        mFullLogged = true;
        return false;
    }
    object->mPhysicsRecordFlags |= cDynamicProp::PHYSICS_RECORD_IN_RIG;
    object->mPhysicsRecordValue = cDynamicProp::PHYSICS_RECORD_RIG_VALUE;
    object->PlayAnimation(ATTACHED_ANIMATION_KEY, 0, 0, cProp::ANY_SECOND_KEY, false);
    if (tDynamicPropTransform* transform = object->GetDynamicTransform()) transform->mFlag3 |= FLAG3_ON_SET_PIECE;
    target->mProp = tPropHandle::Of(object);
    target->mAnimation = animation;
    target->mBone = bone;
    target->mFlags = flags;
    target->mOffset = object->mTransform != nullptr ? object->mTransform->mPosition : COORD3(0.0f, 0.0f, 0.0f);
    target->mRotation = object->mTransform != nullptr ? object->mTransform->mRotation : QUAT();
    return true;
}

void cAnimatedSetPiece::FreeSlot(tSlot& slot) {
    if (cDynamicProp* prop = slot.mProp.Get()) {
        if (tDynamicPropTransform* transform = prop->GetDynamicTransform()) transform->mFlag3 &= ~FLAG3_ON_SET_PIECE;
        prop->mPhysicsRecordFlags &= ~cDynamicProp::PHYSICS_RECORD_IN_RIG;
    }
    // Cleared only after the marks are removed, since the handle in the slot is what leads to the
    // prop.
    slot = tSlot();
    mFullLogged = false;
}

bool cAnimatedSetPiece::BindAnimation(int32_t player, const char* fileName, float time, bool loop) {
    if (!IsEntry(player) || fileName == nullptr) return false;
    const uint32_t hash = HashName(fileName);
    tAnimation clip;
    // Looked up into a local clip, so a failure leaves the player as it was.
    if (!FindClip(hash, &clip)) return false;
    tPlayer& target = mPlayers[player];
    target.mAnimation = hash;
    target.mClip = clip;
    target.mActive = true;
    target.mLoop = loop;
    // Must follow the clip assignment, because SetTime checks and clamps against the player's own
    // clip.
    SetTime(player, time);
    return true;
}

void cAnimatedSetPiece::SetTime(int32_t player, float time) {
    if (!IsEntry(player) || !mPlayers[player].mClip.IsValid() || !std::isfinite(time)) return;
    mPlayers[player].mTime = std::clamp(time, 0.0f, mPlayers[player].mClip.mDuration);
}

bool cAnimatedSetPiece::StartAnimation(int32_t entry, uint32_t animation, float blendTime, bool flag) {
    tAnimation clip;
    if (!IsEntry(entry) || !FindClip(animation, &clip)) return false;
    tPlayer& record = mPlayers[entry];
    // Blend times of 0.5, 0.2 and 0.4 started in turn on a fresh player give 0.5, 0.2 and 0.2.
    record.mBlendTime = record.mAnimation != 0 ? std::min(blendTime, record.mBlendTime) : blendTime;
    record.mAnimation = animation;
    record.mClip = clip;
    record.mTime = 0.0f;
    record.mActive = true;
    record.mFlag = flag;
    return true;
}

const cAnimatedSetPiece::tSlot* cAnimatedSetPiece::FindPoint(int32_t entry, int32_t point) const {
    for (const tSlot& slot : mSlots)
        if (slot.mAnimation == entry && slot.mBone == point && slot.mProp.Get() != nullptr) return &slot;
    return nullptr;
}

void cAnimatedSetPiece::AttachProp(int32_t entry, int32_t point, cDynamicProp* prop, int32_t mode) {
    if (!IsEntry(entry) || point < 0 || point >= NUM_ATTACH_POINTS || prop == nullptr) return;
    // A prop already on this point gives up its slot to the new one; otherwise the first free slot
    // is taken.
    tSlot* target = const_cast<tSlot*>(FindPoint(entry, point));
    for (int32_t i = 0; target == nullptr && i < NUM_SLOTS; ++i)
        if (mSlots[i].mProp.Get() == nullptr) target = &mSlots[i];
    if (target == nullptr) return;
    target->mProp = tPropHandle::Of(prop);
    target->mAnimation = entry;
    target->mBone = point;
    target->mFlags = static_cast<uint32_t>(mode);
    if (tDynamicPropTransform* transform = prop->GetDynamicTransform()) transform->mFlag3 |= FLAG3_ON_SET_PIECE;
}

void cAnimatedSetPiece::DetachPoint(int32_t entry, int32_t point) {
    if (const tSlot* slot = FindPoint(entry, point)) FreeSlot(*const_cast<tSlot*>(slot));
}

float cAnimatedSetPiece::GetCurrentTime(int32_t entry) const {
    const tPlayer* record = GetEntry(entry);
    return record != nullptr && record->mActive && record->mAnimation != 0 ? record->mTime : 0.0f;
}

// Becomes 0 while no bank holds the clip, whereas GetCurrentTime still returns the kept time.
float cAnimatedSetPiece::GetLength(int32_t entry) const {
    const tPlayer* record = GetEntry(entry);
    return record != nullptr && record->mActive && record->mClip.IsValid() ? record->mClip.mDuration : 0.0f;
}
