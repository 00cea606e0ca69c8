// The cinematic prop rig: three rows, each an animation of the prop-rig skeleton whose bones are slots
// that carry props and items, particle effects and point lights through a cinematic. The scene makes it and hands it to the cinematic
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

// What a point light that follows a slot is made with: its colour, its two attenuation distances (the
// light's parameter and range) and the kinds of object it lights.
struct tCineLightParams {
    COORD4 mColour{1.0f, 1.0f, 1.0f, 1.0f};
    float mAttenuationStart = 0.0f;
    float mAttenuationEnd = 0.0f;
    uint32_t mApplyTo = 7;
};

class cCinematicPropRig {
public:
    static constexpr int32_t NUM_ROWS = 3;
    // The slots of a row are held for this many bones; a skeleton with more uses only these.
    static constexpr int32_t MAX_BONES = 64;
    // The keyed animation a prop attached with its animation plays.
    static constexpr uint32_t RIG_ANIMATION_KEY = 3;
    static constexpr float DEBUG_LABEL_OFFSET = 0.01f;
    static constexpr int32_t MAX_EFFECTS = 100;
    static constexpr int32_t MAX_LIGHTS = 10;
    static constexpr int32_t NO_ENTRY = -1;
    static constexpr int32_t EFFECT_NAME_SIZE = 64;

    explicit cCinematicPropRig(cScene* scene);
    cCinematicPropRig(const cCinematicPropRig&) = delete;
    cCinematicPropRig& operator=(const cCinematicPropRig&) = delete;

    // The prop-rig skeleton whose bones are the slots (the bank's, once it is resident).
    void SetSkeleton(const cModel* skeleton);
    // Not frozen, no debug drawing, every row inactive and every slot empty.
    void Reset();
    // Every prop on a slot of an active row is destroyed, the rows made inactive, every active light
    // removed from the level; the rig is frozen.
    void Empty();
    // The row plays the animation over the prop-rig skeleton from the start time; its slots' bases are
    // cleared, its pose taken, and the rig unfrozen. False (nothing done) without an animation or a
    // skeleton, or for a row above 2.
    bool AttachAnimation(const cModel* skeleton, const tAnimation* animation, float start, int32_t row);
    // The row's pose, and every prop on its slots placed at its bone.
    void UpdatePose(int32_t row);
    // Once per rendered frame: every active row with an animation posed, every running effect moved to
    // its bone (dropped once its instance is gone), every light moved when its bone moved.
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

    // The named effect started for the local player at the slot's bone, looping when asked, and kept
    // on the bone from then on: its entry, or -1 (nothing started) for a slot outside the rows, no free
    // entry or an effect that did not start.
    int32_t StartEffect(const char* name, int32_t slot, bool loop);
    // An active entry's effect stopped and the entry freed.
    void StopEffect(int32_t entry);
    // A point light "propman<entry>" made by the level at the origin and kept on the slot's bone: the
    // level's light index, or -1 for a slot outside the rows, no level to make it, or all ten entries
    // in use (that refusal logged once a cinematic).
    int32_t AddLight(const tCineLightParams& params, int32_t slot);
    // The level's light removed, and the entry that held it freed.
    void RemoveLight(int32_t light);
    // The effect handle of an entry, -1 for one not active.
    int32_t GetEffectHandle(int32_t entry) const;
    int32_t GetActiveLightCount() const;
    // The level's light index of an entry, -1 for one not active.
    int32_t GetLightIndex(int32_t entry) const;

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

    struct tEffect {
        int32_t mHandle = -1;
        char mName[EFFECT_NAME_SIZE] = {};
        int32_t mSlot = -1;
        bool mActive = false;
    };
    struct tLight {
        int32_t mLight = -1;
        int32_t mSlot = -1;
        bool mActive = false;
    };
    void UpdateEffect(tEffect& effect);
    void UpdateLights();
    void RemoveActiveLights();

    const cModel* mSkeleton = nullptr;
    int32_t mSlotCount = 0;
    tLight mLights[MAX_LIGHTS];
    tEffect mEffects[MAX_EFFECTS];
    tRow mRows[NUM_ROWS];
    bool mLightRefusalLogged = false;
};
