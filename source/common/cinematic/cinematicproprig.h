// The cinematic prop rig: three rows, each an animation of the prop-rig skeleton whose bones are slots
// that carry props and items through a cinematic. The scene makes it and hands it to the cinematic
// manager, which drives its rows' time; the game's render pass updates it once per rendered frame.
#pragma once

#include <cstdint>

#include "library/systemlib/common/math.h"
#include "source/common/ai/environmentmanager/dynamicpropextension.h"
#include "source/common/cinematic/cinematictracks.h"

class cDebugRender;
class cDynamicProp;
class cModel;
class cScene;
struct tAnimation;

class cCinematicPropRig {
public:
    static constexpr int32_t NUM_ROWS = 3;
    // The slots of a row are held for this many bones; a skeleton with more uses only these.
    static constexpr int32_t MAX_BONES = 64;
    // The keyed animation a prop attached with its animation plays.
    static constexpr uint32_t RIG_ANIMATION_KEY = 3;
    static constexpr float DEBUG_LABEL_OFFSET = 0.01f;

    explicit cCinematicPropRig(cScene* scene);
    cCinematicPropRig(const cCinematicPropRig&) = delete;
    cCinematicPropRig& operator=(const cCinematicPropRig&) = delete;

    // The prop-rig skeleton whose bones are the slots (the bank's, once it is resident).
    void SetSkeleton(const cModel* skeleton);
    // Not frozen, no debug drawing, every row inactive and every slot empty.
    void Reset();
    // Every prop on a slot of an active row is destroyed, the rows made inactive; the rig is frozen.
    void Empty();
    // The row plays the animation over the prop-rig skeleton from the start time; its slots' bases are
    // cleared, its pose taken, and the rig unfrozen. False (nothing done) without an animation or a
    // skeleton, or for a row above 2.
    bool AttachAnimation(const cModel* skeleton, const tAnimation* animation, float start, int32_t row);
    // The row's pose, and every prop on its slots placed at its bone.
    void UpdatePose(int32_t row);
    // Once per rendered frame: every active row with an animation posed.
    void Update();
    // The manager's clock while the rig is not frozen: the rows' time and their pause.
    void SetTime(float seconds);
    void SetPaused(bool paused);

    // The prop goes under the rig's control (bit 0 of its physics record, its value 9999); with
    // AttachProp it also plays its keyed animation 3. An occupied slot takes it no further; otherwise
    // the slot holds it, with its offset kept when asked. Nothing for a null prop or a slot outside the
    // rows.
    void AttachProp(cDynamicProp* prop, int32_t slot, bool keepOffset);
    void AttachItem(cDynamicProp* prop, int32_t slot, bool keepOffset);
    // The slot's prop leaves the rig's control, shown, its bit cleared; the slot is emptied.
    void ReleaseProp(int32_t slot);
    // The slot's prop is hidden and destroyed; the slot is emptied.
    void DestroySlotProp(int32_t slot);
    // Null for an empty slot (also one whose prop was destroyed elsewhere) or one outside the rows.
    cDynamicProp* GetSlotProp(int32_t slot) const;
    // The bone's world position (the stage times the bone); the stage's origin for a slot outside the
    // rows.
    COORD3 GetSlotPosition(int32_t slot) const;
    // Every slot holding the prop is emptied.
    void ForgetProp(const cDynamicProp* prop);
    // The labels "prop%02d" (counted from 1 across the rows) at the bones of the active rows, while
    // debug drawing is on, in colours taken in turn by bone index.
    void DebugDraw(cDebugRender& render) const;

    bool IsSlot(int32_t slot) const { return slot >= 0 && slot < NUM_ROWS * mSlotCount; }
    int32_t GetSlotCount() const { return mSlotCount; }
    bool IsRowActive(int32_t row) const { return row >= 0 && row < NUM_ROWS && mRows[row].mActive; }

    cScene* mScene;
    bool mFrozen = false;
    MATRIX44 mStage;
    bool mDebugDraw = false;

private:
    struct tSlot {
        tPropHandle mProp;
        COORD3 mSavedPosition{0.0f, 0.0f, 0.0f};
        QUAT mSavedRotation;
        COORD3 mBasePosition{0.0f, 0.0f, 0.0f};
        QUAT mBaseRotation;
        bool mKeepOffset = false;
    };
    struct tRow {
        bool mActive = false;
        cCineTrack mTrack;
        tSlot mSlots[MAX_BONES];
    };

    void Attach(cDynamicProp* prop, int32_t slot, bool keepOffset, bool playAnimation);
    tSlot* SlotAt(int32_t slot);
    const tSlot* SlotAt(int32_t slot) const;
    // The bone's world transform in the row's current pose: the stage times the bone's model-space
    // matrix (its joints composed up the skeleton's parents).
    MATRIX44 BoneWorld(int32_t row, int32_t bone) const;

    const cModel* mSkeleton = nullptr;
    int32_t mSlotCount = 0;
    tRow mRows[NUM_ROWS];
};
