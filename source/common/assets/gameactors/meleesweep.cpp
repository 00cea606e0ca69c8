// The human actor's melee sweep: up to seven samples of the main pose inside the frame's part of the
// current attack window, each the world matrices of the 23 sweep points, for the hit tests of the
// weapons.
#include "source/common/assets/gameactors/meleesweep.h"

#include <algorithm>
#include <cmath>

#include "library/renderlib/common/boneslots.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/itemclassqueries.h"
#include "source/common/ai/environmentmanager/propqueries.h"
#include "source/common/animation/animstatecontroller.h"
#include "source/common/animation/animstateworkspace.h"
#include "source/common/animation/events/animevent.h"
#include "source/common/assets/gameactors/humanactor.h"

namespace meleesweep {

const tSweepPoint gSweepPoints[NUM_POINTS] = {
    {BONE_LEFT_HAND_PROP, 0.0f},
    {BONE_RIGHT_HAND_PROP, 0.0f},
    {BONE_LEFT_UPPERARM_TWIST, 0.0f},
    {BONE_LEFT_FOREARM, 0.0f},
    {BONE_LEFT_FOREARM_TWIST, 0.12f},
    {BONE_LEFT_HAND, 0.25f},
    {BONE_RIGHT_UPPERARM_TWIST, 0.0f},
    {BONE_RIGHT_FOREARM, 0.0f},
    {BONE_RIGHT_FOREARM_TWIST, 0.12f},
    {BONE_RIGHT_HAND, 0.25f},
    {BONE_LEFT_CALF, -0.3f},
    {BONE_LEFT_CALF, -0.05f},
    {BONE_LEFT_CALF, 0.12f},
    {BONE_LEFT_CALF, 0.25f},
    {BONE_LEFT_FOOT, 0.05f},
    {BONE_RIGHT_CALF, -0.3f},
    {BONE_RIGHT_CALF, -0.05f},
    {BONE_RIGHT_CALF, 0.12f},
    {BONE_RIGHT_CALF, 0.25f},
    {BONE_RIGHT_FOOT, 0.05f},
    {BONE_SPINE_2, 0.0f},
    {BONE_NECK, 0.0f},
    {BONE_HEAD, 0.1f},
};

int32_t SampleCount(float duration, float step) {
    if (!(duration > 0.0f) || !(step > 0.0f)) return 2;
    // A whole number of steps must not gain one from the rounding of the division (0.2 / 0.04).
    const int32_t steps = static_cast<int32_t>(std::ceil(duration / step - 1e-4f));
    const int32_t kept = steps > MAX_STEPS - 1 ? MAX_STEPS : steps;
    return kept == 0 ? 2 : kept + 1;
}

tFrameWindow FrameWindow(bool ahead, float until, bool inside, float left, float windowLength, float elapsed) {
    tFrameWindow window;
    if (!inside && (!ahead || until > elapsed)) return window;
    window.mFound = true;
    window.mStart = inside ? 0.0f : until;
    window.mDuration = inside ? std::min(elapsed, left) : std::min(windowLength, elapsed - until);
    return window;
}

int32_t SampleTimes(float t0, float k, const tFrameWindow& window, float step, float (&times)[MAX_SAMPLES]) {
    const float first = window.mStart > 0.0f ? t0 + k * window.mStart : t0;
    const float last = first + k * window.mDuration;
    const int32_t count = SampleCount(window.mDuration, step);
    const float between = (last - first) / static_cast<float>(count - 1);
    for (int32_t i = 0; i < count - 1; ++i) times[i] = first + between * static_cast<float>(i);
    times[count - 1] = last;
    return count;
}

}  // namespace meleesweep

namespace {

constexpr int32_t EVENT_CAPACITY = 120;
constexpr int32_t LOCATOR_COLLISION_DETECTION_START = 42;

constexpr int32_t LOCATOR_RIGHT_HAND_HOLD_POSITION = 9;
constexpr int32_t LOCATOR_LEFT_HAND_HOLD_POSITION = 10;
constexpr int32_t LOCATOR_HEADWEAR_POSITION = 39;
// The item kind whose props name their own hold locator.
constexpr int32_t KIND_OWN_HOLD_LOCATOR = 116;

// The sweep's step for the striking prop: finer where the weapon marks its collision start, a little
// finer for a prop whose item has no physical record.
float StepFor(const cDynamicProp* prop) {
    if (prop == nullptr) return meleesweep::DEFAULT_STEP;
    if (prop->FindModelNode(LOCATOR_COLLISION_DETECTION_START, cProp::ANY_NAME) != nullptr)
        return meleesweep::FINE_STEP;
    if (!IsItemWithPhysics(prop)) return meleesweep::NO_PHYSICS_STEP;
    return meleesweep::DEFAULT_STEP;
}

// The weapon's hold locator as the hand carries it: its matrix in the prop's own frame, so that the
// hand-prop bone times it is where the weapon's grip is. Identity for a prop that is no weapon.
MATRIX44 WeaponTransform(cDynamicProp* prop, int32_t holdSlot) {
    cDynamicPropExtension* extension = prop != nullptr ? prop->GetExtension() : nullptr;
    if (extension == nullptr || extension->AsPlayerWeapon() == nullptr) return MATRIX44();
    int32_t locator = LOCATOR_RIGHT_HAND_HOLD_POSITION;
    if (IsActorOfKind(prop, KIND_OWN_HOLD_LOCATOR))
        locator = prop->mAttachLocatorType;
    else if (holdSlot == cActorStatusInfo::HOLD_LEFT_HAND)
        locator = LOCATOR_LEFT_HAND_HOLD_POSITION;
    else if (holdSlot == cActorStatusInfo::HOLD_HEAD)
        locator = LOCATOR_HEADWEAR_POSITION;
    if (prop->FindModelNode(locator, cProp::ANY_NAME) == nullptr) return MATRIX44();
    MATRIX44 toProp;
    GetInverseMatrix(prop->GetWorldMatrix(), toProp);
    MATRIX44 local;
    MATRIX44::Multiply(toProp, prop->GetNodeMatrix(locator, cProp::ANY_NAME, nullptr, false), local);
    return local;
}

}  // namespace

bool cHumanActor::SampleMeleeSweep(float elapsed) {
    using namespace meleesweep;
    cAnimStateController* main = GetAnimController(MAIN_ANIM_CONTROLLER);
    cAnimStateWorkspace* workspace = main != nullptr ? main->GetCurrentWorkspace() : nullptr;
    if (workspace == nullptr || gSweepEventQuery == nullptr || !std::isfinite(elapsed)) return false;
    const cAnimEvent* events[EVENT_CAPACITY] = {};
    const int32_t count = main->CollectEventsOfCurrent(events, 0, EVENT_CAPACITY);
    const float rate = workspace->GetDataRate();
    const float length = workspace->GetLayerLength(0);
    // A layer without frames or rate gives no times to sample at.
    if (count <= 0 || !(rate > 0.0f) || !(length > 0.0f)) return false;
    const cAnimEvent* chosen = nullptr;
    bool ahead = false;
    bool inside = false;
    float until = 0.0f;
    float left = 0.0f;
    for (int32_t i = 0; i < count && chosen == nullptr; ++i) {
        const cAnimEvent* event = events[i];
        if (event == nullptr || !event->Query()) continue;
        float frames = 0.0f;
        float framesLeft = 0.0f;
        ahead = main->GetFramesToEvent(event->mNameOrNumber, frames);
        inside = main->GetFramesLeftInEvent(event->mNameOrNumber, framesLeft);
        // The controller counts frames; the window is compared with the frame's seconds.
        until = frames / rate;
        left = framesLeft / rate;
        if (ahead ? until <= elapsed : inside) chosen = event;
    }
    if (chosen == nullptr) return false;
    tSweepEventInfo info;
    if (!gSweepEventQuery(*chosen, info) || !(info.mHandToHand || info.mWeapon)) return false;
    const tFrameWindow window = FrameWindow(ahead, until, inside, left, chosen->mDuration / rate, elapsed);
    if (!window.mFound) return false;

    cHumanStatusInfo& status = mStatusInfo;
    status.mSweepSampleCount = 0;
    // A hold slot outside the four names no prop.
    cDynamicProp* prop = info.mHoldSlot >= 0 && info.mHoldSlot < cActorStatusInfo::NUM_HOLD_SLOTS
                             ? status.mHoldSlots[info.mHoldSlot].Get()
                             : nullptr;
    const MATRIX44 weapon = WeaponTransform(prop, info.mHoldSlot);
    workspace->mPreviousTime = workspace->mTime;
    float times[MAX_SAMPLES];
    const int32_t samples = SampleTimes(workspace->mTime, rate / length, window, StepFor(prop), times);
    MATRIX44 scratch;
    for (int32_t i = 0; i < samples; ++i) {
        // The first sample of a window running since the frame began is this frame's own pose, sampled
        // too: the pose buffer may hold a pose another pass built at another time since.
        SampleMainPoseAtTime(scratch, 0, times[i], true);
        RecordSweepSample(weapon, i);
    }
    return true;
}

void cHumanActor::RecordSweepSample(const MATRIX44& weapon, int32_t sample) {
    using namespace meleesweep;
    cHumanStatusInfo& status = mStatusInfo;
    if (sample < 0 || sample >= cHumanStatusInfo::MAX_SWEEP_SAMPLES) return;
    const COORD3& centre = GetPosition();
    for (int32_t j = 0; j < NUM_POINTS; ++j) {
        MATRIX44& out = status.mSweepSamples[sample][j];
        const MATRIX44* bone = FindBoneMatrix(FindBoneIndex(gSweepPoints[j].mBone));
        out = bone != nullptr ? *bone : MATRIX44();
        if (j < 2) {
            status.mSweepHandProps[sample][j] = out;
            MATRIX44::Multiply(status.mSweepHandProps[sample][j], weapon, out);
        }
        const float offset = gSweepPoints[j].mOffset;
        if (j == 0 || !(offset > MIN_OFFSET)) continue;
        COORD3 point = out.GetTranslation();
        const float dx = point.x - centre.x;
        const float dz = point.z - centre.z;
        const float flat = std::sqrt(dx * dx + dz * dz);
        // A point straight above the actor has no outward direction.
        if (!(flat > 0.0f)) continue;
        point.x += dx / flat * offset;
        point.z += dz / flat * offset;
        out.SetTranslation(point);
    }
    status.mSweepSampleCount = std::max(status.mSweepSampleCount, sample + 1);
}
