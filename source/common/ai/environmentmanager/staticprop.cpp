// cStaticProp: zone scenery. The zone loader makes, loads and places it; every frame it ticks its
// timer, fades, animations and texture-coordinate animation, tells the zone when a swap's fades are
// done, and draws with its fixed matrix.
#include "source/common/ai/environmentmanager/staticprop.h"

#include <algorithm>
#include <cmath>

#include "library/physicslib/common/physicslib.h"
#include "library/physicslib/common/physicsobject.h"
#include "library/renderlib/common/renderlibshaderconstantmanager.h"
#include "library/renderlib/common/renderobject.h"
#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/timer.h"
#include "source/common/assets/level.h"
#include "source/common/core/scene.h"

namespace {
cStaticPropServices gDefaultServices;
// Never null: SetStaticPropServices puts the default object back when given null, so
// GetStaticPropServices can dereference it unchecked.
cStaticPropServices* gServices = &gDefaultServices;

// The seconds of each of the four phases, by animation kind.
constexpr float UV_PHASE_SECONDS[2][cStaticProp::NUM_UV_PHASES] = {{12.0f, 3.0f, 4.0f, 3.5f}, {4.0f, 4.0f, 4.0f, 4.0f}};
// Kinds 0 and 1 animate; 2 and above (and -1, not set) do not.
bool Animates(int32_t kind) { return kind == 0 || kind == 1; }

float SceneSeconds(const cScene* scene) { return scene != nullptr ? scene->GetElapsedSeconds() : 0.0f; }
}  // namespace

void SetStaticPropServices(cStaticPropServices* services) {
    // Only the pointer is kept, so the given object must stay alive until another one, or null, is
    // set.
    gServices = services != nullptr ? services : &gDefaultServices;
}
cStaticPropServices& GetStaticPropServices() { return *gServices; }

cStaticProp::cStaticProp(cScene* scene, tPropTransform* transform) : cProp(scene, KIND_STATIC, transform) {
    // Named with its class because a virtual call in a constructor does not reach a derived
    // class's override anyway.
    cStaticProp::Reset();
}

cStaticProp::~cStaticProp() { ReleaseCustomUVAnimation(); }

int32_t cStaticProp::Reset() {
    const int32_t result = cProp::Reset();
    // A record still held goes back to its pool rather than being forgotten.
    ReleaseCustomUVAnimation();
    // Clears the zone's mesh mask as well, so the mask has to be set after a Reset and before
    // Instantiate, which applies it.
    mMeshHideMask = 0;
    mFlagTimer = 0.0f;
    // Frees the array of pointers only; the physics objects it points to are not destroyed here.
    delete[] mPhysicsObjects;
    mPhysicsObjects = nullptr;
    mPhysicsObject = nullptr;
    mNumPhysicsObjects = 0;
    if (mTransform != nullptr) {
        mTransform->mFlag2 |= FLAG2_AUDIO_BANK_DONE;
        mTransform->mFlag2 &= ~FLAG2_ACTIVE;
    }
    return result;
}

bool cStaticProp::Instantiate(int32_t zone) {
    const bool instantiated = cProp::Instantiate(zone);
    if (mModelInstance != nullptr) {
        mModelInstance->mStaticInstance = true;
        // The mask comes from the zone file: only meshes the model has are hidden.
        const int32_t meshes = std::min(mModelInstance->GetNumMeshes(), 32);
        // The mask has 32 bits, hence the limit of 32 meshes, beyond which the shift would be
        // undefined. Mask 0x5 on a model with two meshes hides mesh 0 only. The bit is widened to
        // 64 to match mHiddenMeshes.
        for (int32_t i = 0; i < meshes; ++i)
            if ((mMeshHideMask & (1u << i)) != 0) mModelInstance->mHiddenMeshes |= uint64_t{1} << i;
    }
    // Cleared whatever the base call returned, so a failed instantiation does not leave the prop
    // marked as queued.
    if (mTransform != nullptr) mTransform->mFlag2 &= ~FLAG2_QUEUED;
    return instantiated;
}

void cStaticProp::RestoreParts() {
    if (mModelInstance != nullptr) {
        // Starts from nothing hidden and applies the zone's mask again: meshes hidden since
        // Instantiate come back, while those the zone hides stay hidden.
        mModelInstance->mHiddenMeshes = 0;
        const int32_t meshes = std::min(mModelInstance->GetNumMeshes(), 32);
        for (int32_t i = 0; i < meshes; ++i)
            if ((mMeshHideMask & (1u << i)) != 0) mModelInstance->mHiddenMeshes |= uint64_t{1} << i;
    }
    if (gLibPhysics == nullptr) return;
    // Adds an entity only if it exists and is out of the world, so calling RestoreParts again does
    // not add it twice.
    const auto restore = [](cPhysicsObject* object) {
        if (object != nullptr && object->GetEntity() != nullptr && !object->IsInWorld())
            gLibPhysics->AddEntity(object->GetEntity());
    };
    // When the array exists it is used alone; the single object counts only without it.
    if (mPhysicsObjects != nullptr) {
        for (int32_t i = 0; i < mNumPhysicsObjects; ++i) restore(mPhysicsObjects[i]);
    } else {
        restore(mPhysicsObject);
    }
}

void cStaticProp::Deinstantiate(cScene* scene, uint32_t flagsA, uint32_t flagsB) {
    if (mTransform != nullptr) mTransform->mFlag &= ~FLAG_TIMER_RUNNING;
    mFlagTimer = 0.0f;
    // The record is handed back while the prop still knows its level; a later instantiation needs
    // a new StartCustomUVAnimation to animate again.
    ReleaseCustomUVAnimation();
    cProp::Deinstantiate(scene, flagsA, flagsB);
}

bool cStaticProp::SetState(int32_t value) {
    if (value == mState) return false;
    // The services get both the old and the new state, so mState may change only after this call.
    GetStaticPropServices().MoveTextureSet(mTextureSetHandle, mState, value);
    mState = value;
    return true;
}

int32_t cStaticProp::OnTextureSetAttached(int32_t handle, uint32_t) {
    // Registered under the current state. SetState moves the set along with mState, so
    // OnTextureSetDetached finds it under the state held at that time.
    GetStaticPropServices().RegisterTextureSet(handle, mState);
    return 0;
}

void cStaticProp::OnTextureSetDetached(int32_t handle, uint32_t) {
    GetStaticPropServices().UnregisterTextureSet(handle, mState);
}

// ---- The frame ----

void cStaticProp::Tick(float seconds, int32_t /*zoneIndex*/, int32_t /*zoneInstance*/) {
    if (mTransform == nullptr) return;
    cStaticPropServices& services = GetStaticPropServices();
    if ((mTransform->mFlag & FLAG_TIMER_RUNNING) != 0) {
        // The timer runs even while the prop is not ready, as the readiness test comes later. With
        // 0.05 seconds left, a tick of 0.1 ends it and sets it to exactly 0.
        mFlagTimer -= seconds;
        if (mFlagTimer <= 0.0f) {
            mTransform->mFlag &= ~FLAG_TIMER_RUNNING;
            mFlagTimer = 0.0f;
        }
    }
    if (!IsReady()) return;
    // The zones take no swap state from their props: a finished fade-in only drops it.
    if (mPendingZoneState != -1 && IsFadeInDone()) mPendingZoneState = -1;
    UpdateModelAnimation(seconds);
    UpdateNodeAnimations();
    AdvanceCustomUVAnimation(seconds);
    // Back towards full opacity; a fade the camera held down this frame stays.
    FadeTowards(1.0f, seconds);
    COORD3 camera;
    // Without a level camera, mCameraDistance keeps its last value.
    if (services.GetLevelCameraPosition(camera)) {
        const COORD3& p = mTransform->mPosition;
        const float x = p.x - camera.x, y = p.y - camera.y, z = p.z - camera.z;
        mCameraDistance = std::sqrt(x * x + y * y + z * z);
    }
    if ((mTransform->mFlag & FLAG_FADING_OUT) != 0 && GetFadeOutFactor() <= 0.0f) {
        mTransform->mFlag &= ~FLAG_FADING_OUT;
    }
}

void cStaticProp::Render(cScene* scene) {
    if (!IsReady()) return;
    cStaticPropServices& services = GetStaticPropServices();
    // The scene passed in sets the clock, with the prop's own scene as fallback; with neither, the
    // time is 0.
    const float clock = SceneSeconds(scene != nullptr ? scene : mScene);
    if (mModelInstance != nullptr) {
        if (tModelAnimationPlayer* player = mModelInstance->GetAnimationPlayer()) {
            // Without the animation flag the pose is held at time 0. A paused player keeps its
            // last time, and since the clock runs on meanwhile, it jumps to the current scene time
            // when the pause ends.
            if ((mTransform->mFlag & FLAG_ANIM_FLAG_KIND) == 0)
                player->mTime = 0.0f;
            else if ((mTransform->mFlag & FLAG_ANIM_PAUSED) == 0)
                player->mTime = clock;
        }
    }
    // The count is clamped to 0..3 before it reaches the services. From here on there is no early
    // return, so UnbindLights at the end is always reached.
    services.BindLights(mLightIds, std::clamp(mLightCount, 0, 3));
    if (mModelInstance != nullptr && (mTransform->mFlag & FLAG_INSTANCE_READY) != 0)
        mModelInstance->mAnimationTime = clock;
    // Has to come before the submits, so that the offsets are set when the model is drawn.
    if (mCustomUVAnimInfo != nullptr) ApplyCustomUVOffsets();
    // This factor is not handed to the draw; here it only decides between the translucent and the
    // opaque pass.
    const float alpha = (mTransform->mFlag & FLAG_FADING_OUT) != 0 ? GetFadeOutFactor() : GetFadeInFactor();
    // Strictly between 0 and 1: at 0 nothing is submitted, and at 1 no tint is needed. The same
    // flag guards PushTint and PopTint, which keeps them paired.
    const bool tinted = mOpacity > 0.0f && mOpacity < 1.0f;
    if (tinted) services.PushTint(1.0f, 1.0f, 1.0f, mOpacity);
    if (mOpacity > 0.0f && mModelInstance != nullptr) {
        if (alpha < 1.0f || tinted)
            services.Submit(*mModelInstance, mWorldMatrix, DRAW_TRANSLUCENT);
        else if ((mTransform->mFlag & FLAG_NODE_ANIMATED) != 0)
            services.SubmitPose(*mModelInstance, DRAW_OPAQUE);
        else
            services.Submit(*mModelInstance, mWorldMatrix, DRAW_OPAQUE);
    }
    if (tinted) services.PopTint();
    // The same condition under which GetCustomUVOffsets returns true, so offsets are popped only
    // if they were set. A record of kind 2 does neither.
    if (mCustomUVAnimInfo != nullptr && Animates(mCustomUVAnimInfo->mKind)) ResetUVOffsets();
    services.UnbindLights();
}

// ---- Custom texture-coordinate animation ----

float cStaticProp::StartCustomUVAnimation(int32_t kind) {
    // A second start would lose the first record: the caller's fault, refused.
    dbAssert(NULL == mCustomUVAnimInfo);
    // Where the assertion does not stop the program, the start is refused and the running record
    // stays as it is.
    if (mCustomUVAnimInfo != nullptr) return -1.0f;
    cLevel* level = cLevel::Instance();
    tCustomUVAnimationInfo* record = level != nullptr ? level->AllocCustomUVAnimInfo() : nullptr;
    if (record == nullptr) return -1.0f;
    const uint32_t r = Rand(UV_RANDOM_STREAM);
    record->mKind = kind;
    record->mPhase = 0;
    // Spreads the props' starting points over 0 to 99.99 seconds. A value of 12345 gives 23.45
    // seconds here and a return value of 1.2345. The time may exceed the phase;
    // AdvanceCustomUVAnimation carries the excess into later phases.
    record->mPhaseTime = static_cast<float>(r % 10000u) * 0.01f;
    mCustomUVAnimInfo = record;
    // Remembered so that ReleaseCustomUVAnimation can tell whether the record's pool still belongs
    // to the current level.
    mUVAnimLevel = level;
    return static_cast<float>(r) / 10000.0f;
}

void cStaticProp::AdvanceCustomUVAnimation(float seconds) {
    tCustomUVAnimationInfo* record = mCustomUVAnimInfo;
    if (record == nullptr || !Animates(record->mKind)) return;
    const float* durations = UV_PHASE_SECONDS[record->mKind];
    // The phase indexes the duration table, so it is forced into range first.
    record->mPhase = std::clamp(record->mPhase, 0, NUM_UV_PHASES - 1);
    record->mPhaseTime += seconds;
    // The excess carries over: kind 0 in phase 0 at 11.9 seconds plus 0.2 goes to phase 1 at 0.1.
    // The step limit bounds the work of one call, and any time left over stays in mPhaseTime for
    // the next.
    for (int32_t step = 0; step < MAX_UV_STEPS && record->mPhaseTime >= durations[record->mPhase]; ++step) {
        record->mPhaseTime -= durations[record->mPhase];
        record->mPhase = (record->mPhase + 1) % NUM_UV_PHASES;
    }
}

bool cStaticProp::GetCustomUVOffsets(float& u, float& v) const {
    const tCustomUVAnimationInfo* record = mCustomUVAnimInfo;
    if (record == nullptr || !Animates(record->mKind)) return false;
    const float t = record->mPhaseTime;
    // In phase 2 at 0.25 seconds, u is (2 + 0.5) * 0.25 = 0.625; from half a second on it rests at
    // 0.75 until the phase ends.
    if (record->mKind == 1) {
        // Four frames in a row, each sliding in over half a second.
        u = (static_cast<float>(record->mPhase) + std::min(2.0f * t, 1.0f)) * 0.25f;
        v = 0.0f;
        return true;
    }
    // Phase 0 slides u from 0 to 1.5 over its 12 seconds, and phase 2 brings v from 0.5 down to 0
    // over 4. Phases 1 and 3 jump v by half a unit every half second: 0.7 seconds gives floor(1.4)
    // * 0.5 = 0.5.
    switch (record->mPhase) {
        case 0:
            u = t * 0.125f;
            v = 0.0f;
            break;
        case 2:
            u = 0.0f;
            v = 0.5f - t * 0.125f;
            break;
        default:
            u = 0.0f;
            v = std::floor(2.0f * t) * 0.5f;
            break;
    }
    return true;
}

void cStaticProp::ApplyCustomUVOffsets() {
    float uv[2];
    // The same pair goes to the first two constants and the third stays 0. Without an animating
    // record nothing is set, so nothing needs releasing.
    if (GetCustomUVOffsets(uv[0], uv[1])) SetPropUVOffsets(uv, uv, nullptr);
}

void cStaticProp::ResetUVOffsets() { ReleasePropUVOffsets(); }

void SetPropUVOffsets(const float* first, const float* second, const float* third) {
    // Each given pair leads its constant ("gUVOffset01", "gUVOffset23", "gUVOffset45"); the rest is 0.
    float pairs[cRenderLibShaderConstantManager::NUM_UV_OFFSET_PAIRS * 2] = {};
    const float* given[] = {first, second, third};
    for (int32_t i = 0; i < 3; ++i) {
        if (given[i] == nullptr) continue;
        // Each constant holds four floats, so the pairs start at 0, 4 and 8, and the two floats
        // after each stay 0.
        pairs[4 * i] = given[i][0];
        pairs[4 * i + 1] = given[i][1];
    }
    cSubmitRender::Instance().SetUVOffsets(pairs);
}

// Undoes one SetPropUVOffsets, so every set needs exactly one release.
void ReleasePropUVOffsets() { cSubmitRender::Instance().PopUVOffsets(); }

void cStaticProp::ReleaseCustomUVAnimation() {
    // The record goes back to the pool of the level it came from, if that level is still the current one.
    if (mCustomUVAnimInfo != nullptr && mUVAnimLevel != nullptr && mUVAnimLevel == cLevel::Instance())
        mUVAnimLevel->ReleaseCustomUVAnimInfo(mCustomUVAnimInfo);
    // Cleared even when the level has changed and the record was not handed back, so repeated
    // calls from Reset, Deinstantiate and the destructor do nothing more.
    mCustomUVAnimInfo = nullptr;
    mUVAnimLevel = nullptr;
}
