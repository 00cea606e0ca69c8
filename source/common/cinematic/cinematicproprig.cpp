// The cinematic prop rig: the rows' poses and the props on their slots.
#include "source/common/cinematic/cinematicproprig.h"

#include <cstdio>

#include "library/renderlib/common/debugrender.h"
#include "library/renderlib/common/model.h"
#include "library/renderlib/common/particleeffectmanager.h"
#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/hash.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/effectspawner/effectspawner.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/assets/assetmanager.h"
#include "source/common/assets/level.h"
#include "source/common/render/protolightmanager.h"
#include "source/common/core/scene.h"

namespace {

// Carries props, particle effects and point lights along the bones of up to three animated rows
// that share one skeleton. A slot number runs across the rows: slot / mSlotCount is the row and
// slot % mSlotCount the bone, which SlotAt, the effects and the lights all rely on. SetTime only
// moves the rows' clocks; Update then poses the rows and places their props, and afterwards moves
// effects and lights, which read the joints that posing left behind. BoneWorld is the common
// source of those positions, so everything on one bone agrees.
constexpr float LABEL_COLOURS[][4] = {{1.0f, 0.0f, 0.0f, 1.0f}, {0.0f, 1.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 1.0f, 1.0f},
                                      {1.0f, 1.0f, 0.0f, 1.0f}, {1.0f, 0.0f, 1.0f, 1.0f}, {0.0f, 1.0f, 1.0f, 1.0f},
                                      {1.0f, 1.0f, 1.0f, 1.0f}, {1.0f, 0.5f, 0.0f, 1.0f}};

// The effect's frame: the bone's three axes (the world matrix's columns) as rows.
MATRIX44 AxesOf(const MATRIX44& world) {
    MATRIX44 axes;
    // Transposes the upper 3x3 part: m[1] takes world.m[4], m[4] takes world.m[1]. The translation
    // is not copied, as the caller passes the position separately.
    for (int32_t row = 0; row < 3; ++row)
        for (int32_t column = 0; column < 3; ++column) axes.m[row * 4 + column] = world.m[column * 4 + row];
    return axes;
}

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
    // A null skeleton keeps the current one. Until the first one arrives mSlotCount is 0, so
    // IsSlot refuses every number, and that check is also what keeps the divisions by mSlotCount
    // from dividing by zero.
    if (skeleton == nullptr || skeleton == mSkeleton) return;
    mSkeleton = skeleton;
    // The count decides how slot numbers are read, also those already held by effects and lights:
    // slot 25 is row 1, bone 5 with 20 bones, but row 0, bone 25 with 30.
    mSlotCount = skeleton->GetNumNodes() < MAX_BONES ? skeleton->GetNumNodes() : MAX_BONES;
}

void cCinematicPropRig::Reset() {
    mFrozen = false;
    mDebugDraw = false;
    mStage = MATRIX44{};
    mLightRefusalLogged = false;
    // Entries here and below are only forgotten: no effect is stopped, no light leaves the level
    // and no prop is destroyed. Empty is the call that destroys props and removes lights. The
    // skeleton and slot count stay.
    for (tEffect& effect : mEffects) effect = tEffect{};
    for (tLight& light : mLights) light = tLight{};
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
            // The pointer is taken before the slot is cleared, and the slot is cleared before the
            // prop is destroyed, so this slot does not refer to the prop while it goes.
            cDynamicProp* prop = slot.mProp.Get();
            slot = tSlot{};
            if (prop == nullptr) continue;
            if (cEnvironmentManager* environment = prop->GetEnvironment()) environment->DestroyPropByPointer(prop);
        }
        // The track keeps its poser; Reset or the next Create on this row releases it.
        row.mActive = false;
    }
    RemoveActiveLights();
    mLightRefusalLogged = false;
    // SetTime does nothing from here until AttachAnimation or Reset unfreezes the rig.
    mFrozen = true;
}

void cCinematicPropRig::RemoveActiveLights() {
    cLevel* level = cLevel::Instance();
    for (tLight& light : mLights) {
        if (!light.mActive) continue;
        // Without a level there is nothing to remove the light from, but the entry is freed all
        // the same.
        if (level != nullptr) level->RemovePointLight(light.mLight);
        light = tLight{};
    }
}

bool cCinematicPropRig::AttachAnimation(const cModel* skeleton, const tAnimation* animation, float start,
                                        int32_t row) {
    if (animation == nullptr || skeleton == nullptr || row < 0 || row >= NUM_ROWS) return false;
    // Comes before the pose is taken, since UpdatePose walks mSlotCount bones and BoneWorld
    // follows this skeleton's parents.
    SetSkeleton(skeleton);
    tRow& target = mRows[row];
    for (tSlot& slot : target.mSlots) {
        slot.mBasePosition = COORD3(0.0f, 0.0f, 0.0f);
        slot.mBaseRotation = QUAT();
    }
    // Created without looping, so a time past the animation's end holds its last moment.
    if (!target.mTrack.Create(skeleton, false, animation, start, false)) return false;
    target.mTrack.mActive = true;
    target.mActive = true;
    // Posing at once puts props already on the row's slots at the start time instead of leaving
    // them until the next Update.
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
        // With a kept offset the prop's transform from the moment of attaching acts as a parent
        // frame for the bone's world transform. A prop saved at (10, 0, 0) without rotation, on a
        // bone at (0, 2, 0), lands at (10, 2, 0). Otherwise the prop takes the bone's transform as
        // it is.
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
    for (tEffect& effect : mEffects)
        if (effect.mActive) UpdateEffect(effect);
    UpdateLights();
}

void cCinematicPropRig::UpdateEffect(tEffect& effect) {
    cAIManager* ai = mScene != nullptr ? mScene->GetAIManager() : nullptr;
    cEffectSpawner* spawner = ai != nullptr ? ai->GetEffectSpawner() : nullptr;
    // This is how an effect that ended by itself gives its entry back. A non-null spawner implies
    // a non-null ai, which the last line of the method depends on.
    if (spawner == nullptr || !spawner->GetParticleManager().IsAlive(effect.mHandle)) {
        effect = tEffect{};
        return;
    }
    // A living effect whose slot is out of range keeps its entry and its place. The row's active
    // flag is not asked here, unlike for lights.
    if (!IsSlot(effect.mSlot)) return;
    const MATRIX44 world = BoneWorld(effect.mSlot / mSlotCount, effect.mSlot % mSlotCount);
    ai->SetEffectTransform(effect.mHandle, world.GetTranslation(), AxesOf(world));
}

void cCinematicPropRig::UpdateLights() {
    cLevel* level = cLevel::Instance();
    cProtoLightManager* lights = level != nullptr ? level->GetLightManager() : nullptr;
    if (lights == nullptr) return;
    for (const tLight& light : mLights) {
        // IsSlot has to stand before the division. A light on an inactive row stays where it was
        // last put.
        if (!light.mActive || !IsSlot(light.mSlot) || !mRows[light.mSlot / mSlotCount].mActive) continue;
        const tLightDesc* desc = lights->GetLight(light.mLight);
        if (desc == nullptr) continue;
        const COORD3 at = GetSlotPosition(light.mSlot);
        // Moved only when the bone did: the light's constants are rebuilt then, not every frame.
        if (at.x != desc->mPosition.x || at.y != desc->mPosition.y || at.z != desc->mPosition.z)
            level->MovePointLight(light.mLight, at);
    }
}

int32_t cCinematicPropRig::StartEffect(const char* name, int32_t slot, bool loop) {
    if (name == nullptr || name[0] == '\0' || !IsSlot(slot)) return NO_ENTRY;
    cAIManager* ai = mScene != nullptr ? mScene->GetAIManager() : nullptr;
    if (ai == nullptr) return NO_ENTRY;
    for (int32_t entry = 0; entry < MAX_EFFECTS; ++entry) {
        tEffect& effect = mEffects[entry];
        if (effect.mActive) continue;
        const cPlayerActor* player = mScene->GetPlayer(mScene->GetLocalUserPlayer());
        const int32_t handle = ai->SpawnNamedEffect(name, player, GetSlotPosition(slot), loop ? 1 : 0);
        // The entry is written only after a successful start, so a failed one leaves it free. The
        // first free entry decides; no other is tried.
        if (handle < 0) return NO_ENTRY;
        effect.mHandle = handle;
        // Only this stored copy is cut, at 63 characters; the effect was started with the full
        // name.
        std::snprintf(effect.mName, sizeof(effect.mName), "%s", name);
        effect.mSlot = slot;
        effect.mActive = true;
        // The spawn took just a position, so this gives the effect the bone's axes before the next
        // Update.
        UpdateEffect(effect);
        return entry;
    }
    return NO_ENTRY;
}

void cCinematicPropRig::StopEffect(int32_t entry) {
    if (entry < 0 || entry >= MAX_EFFECTS || !mEffects[entry].mActive) return;
    if (cAIManager* ai = mScene != nullptr ? mScene->GetAIManager() : nullptr) ai->StopEffect(mEffects[entry].mHandle);
    mEffects[entry] = tEffect{};
}

int32_t cCinematicPropRig::GetEffectHandle(int32_t entry) const {
    return entry >= 0 && entry < MAX_EFFECTS && mEffects[entry].mActive ? mEffects[entry].mHandle : -1;
}

int32_t cCinematicPropRig::AddLight(const tCineLightParams& params, int32_t slot) {
    if (!IsSlot(slot)) return -1;
    cLevel* level = cLevel::Instance();
    if (level == nullptr) return -1;
    for (int32_t entry = 0; entry < MAX_LIGHTS; ++entry) {
        tLight& light = mLights[entry];
        if (light.mActive) continue;
        char name[24];
        // The name depends on the entry alone, so a light made in a freed entry 3 is "propman3"
        // again, with the same hash.
        std::snprintf(name, sizeof(name), "propman%d", entry);
        const int32_t id = level->AddPointLight(HashName(name), COORD3(0.0f, 0.0f, 0.0f), params.mColour,
                                                params.mAttenuationStart, params.mAttenuationEnd, params.mApplyTo);
        // A refusal by the level leaves the entry free and is not logged, unlike running out of
        // entries.
        if (id < 0) return -1;
        light = tLight{id, slot, true};
        return id;
    }
    if (!mLightRefusalLogged && !gFinal) dbLog("[CINEMATIC] All %d prop rig lights are in use; light refused\n", MAX_LIGHTS);
    // Set even when nothing was printed. Empty and Reset clear it, which allows one log line for
    // the next cinematic.
    mLightRefusalLogged = true;
    return -1;
}

void cCinematicPropRig::RemoveLight(int32_t light) {
    if (light < 0) return;
    // Takes the level's index as returned by AddLight, not an entry number. The level is told for
    // any non-negative index, whether or not an entry holds it.
    if (cLevel* level = cLevel::Instance()) level->RemovePointLight(light);
    for (tLight& entry : mLights)
        if (entry.mActive && entry.mLight == light) entry = tLight{};
}

int32_t cCinematicPropRig::GetLightIndex(int32_t entry) const {
    return entry >= 0 && entry < MAX_LIGHTS && mLights[entry].mActive ? mLights[entry].mLight : -1;
}

int32_t cCinematicPropRig::GetActiveLightCount() const {
    int32_t count = 0;
    for (const tLight& light : mLights) count += light.mActive ? 1 : 0;
    return count;
}

void cCinematicPropRig::SetTime(float seconds) {
    if (mFrozen) return;
    // The time is absolute, not a step, and each track limits it to its own animation's length.
    for (tRow& row : mRows)
        if (row.mActive && !row.mTrack.mPaused) row.mTrack.SetTime(seconds);
}

void cCinematicPropRig::SetPaused(bool paused) {
    // Reaches inactive rows too, but Create clears the flag, so a row attached after a pause
    // starts unpaused.
    for (tRow& row : mRows) row.mTrack.mPaused = paused;
}

cCinematicPropRig::tSlot* cCinematicPropRig::SlotAt(int32_t slot) {
    // With 20 bones slot 45 is row 2, bone 5. The rows' arrays hold 64 slots, yet the numbering
    // leaves no gap between rows.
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
    // A slot whose prop was destroyed elsewhere also reads as null here, so it counts as free and
    // is overwritten.
    if (target->mProp.Get() != nullptr) return;
    prop->SetHidden(false, mScene, 0);
    target->mProp = tPropHandle::Of(prop);
    target->mBasePosition = COORD3(0.0f, 0.0f, 0.0f);
    target->mBaseRotation = QUAT();
    target->mKeepOffset = keepOffset;
    // Saved whether or not the offset is kept, though UpdatePose reads it only when it is. The
    // prop is not moved here; the row's next UpdatePose places it.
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
    // A prop that is still there stays where the rig last put it. The slot is emptied even when
    // its prop is already gone.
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
    // Only the handle is cleared. The offset left in the slot is not read while the slot is empty,
    // and Attach writes it anew.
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
    // Goes through all 64 slots of every row, active or not. A handle that no longer resolves
    // gives null and so cannot equal the prop.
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
            // Labels count from 1 while slots count from 0: with 20 bones, row 2, bone 5 is slot
            // 45 and reads "prop46".
            std::snprintf(label, sizeof(label), "prop%02d", row * mSlotCount + bone + 1);
            const COORD3 at = BoneWorld(row, bone).GetTranslation();
            // Eight colours taken in turn: bone 9 gets index 1, green, and does so in each row.
            const float* colour = LABEL_COLOURS[bone % (sizeof(LABEL_COLOURS) / sizeof(LABEL_COLOURS[0]))];
            render.DrawText3D(label, at.x, at.y, at.z, colour[0], colour[1], colour[2], colour[3], offset);
        }
    }
}
