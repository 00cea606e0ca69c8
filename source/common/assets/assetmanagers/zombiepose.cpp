// The zombie transform routines.
#include "source/common/assets/assetmanagers/zombiepose.h"

#include <cmath>

namespace {
// Builds zombie transforms from a position and a heading about one shared up axis, then carries
// them to bones, attached parts and the visual record. No state is kept between calls: results go
// to the caller's structures, and the visual record's height correction is what carries progress
// from one sync to the next. The job runner applies a single kind of work to a range of entries,
// reusing the attached-parts sync and doing the bone loops itself.
const COORD3 UP_AXIS(0.0f, 1.0f, 0.0f);
}  // namespace

MATRIX44 ZombieWorldTransform(const COORD3& position, float heading) {
    return MATRIX44::FromScaleQuatTranslation(COORD3(1.0f, 1.0f, 1.0f), QUAT::FromAxisAngle(UP_AXIS, heading, false),
                                              position);
}

bool GetZombieBoneMatrixAtHeading(void* actor, const COORD3& position, float heading, int32_t bone, int32_t optionA,
                                  int32_t optionB, tZombieActorPoser poser, MATRIX44* boneWorld) {
    if (poser == nullptr || boneWorld == nullptr) return false;
    MATRIX44 result;
    // The poser writes to a local, so a failed call that has already written something cannot
    // disturb the caller's matrix.
    if (!poser(actor, ZombieWorldTransform(position, heading), bone, optionA, optionB, &result)) return false;
    *boneWorld = result;
    return true;
}

tZombieHeadingCorrection CorrectZombieHeading(float wanted, float current, const COORD3& pivot) {
    tZombieHeadingCorrection correction;
    float delta = wanted - current;
    if (!std::isfinite(delta)) return correction;
    // Picks the shorter way round: wanted 3.0 and current -3.0 differ by 6.0, which becomes about
    // -0.283.
    delta = std::remainder(delta, TWO_PI);
    correction.mDelta = delta;
    correction.mRotation = QUAT::FromAxisAngle(UP_AXIS, delta, false);
    // For a half turn, pivot (1, 0, 0) lands at (-1, 0, 0), giving offset (-2, 0, 0).
    correction.mOffset = correction.mRotation.RotateVector(pivot) - pivot;
    return correction;
}

void SyncZombieVisual(const COORD3& physicsPosition, float heading, int32_t posture,
                      const tZombiePosture (&postures)[NUM_ZOMBIE_POSTURES], float dt, tZombieVisualRecord& visual) {
    const tZombiePosture& stance = postures[posture >= 0 && posture < NUM_ZOMBIE_POSTURES ? posture : 0];
    const float step = stance.mSpeed * (dt > 0.0f ? dt : 0.0f);
    const float gap = stance.mStandHeight - visual.mHeightCorrection;
    // Snapping within one step prevents overshoot: from 0 towards 1 at speed 2 and dt 0.25, the
    // height goes to 0.5, then exactly 1.
    if (std::fabs(gap) <= step) {
        visual.mHeightCorrection = stance.mStandHeight;
    } else {
        visual.mHeightCorrection += gap > 0.0f ? step : -step;
    }
    visual.mPosition = physicsPosition + UP_AXIS * visual.mHeightCorrection;
    visual.mHeading = heading;
}

bool SyncZombieAttachedParts(const MATRIX44& zombieWorld, tZombieAttachedParts& parts) {
    if (!parts.mActive) return false;
    for (tZombieAttachedPart& part : parts.mParts)
        MATRIX44::Multiply(zombieWorld, MATRIX44::FromTransform(part.mLocal), part.mWorld);
    return true;
}

bool BlendZombieRagdollPose(TRANSFORM* animated, const TRANSFORM* ragdoll, int32_t boneCount, float weight,
                            float threshold) {
    // The negated comparison also rejects a NaN weight.
    if (animated == nullptr || ragdoll == nullptr || !(weight < 1.0f - threshold)) return false;
    for (int32_t i = 0; i < boneCount; ++i) animated[i].Interpolate(animated[i], ragdoll[i], weight);
    return true;
}

int32_t RunZombieJob(const tZombieJob& job) {
    if (job.mEntries == nullptr) return 0;
    int32_t worked = 0;
    // A negative first index clips the range rather than shifting it: first -2 with count 5 visits
    // entries 0 to 2.
    for (int32_t n = job.mFirst < 0 ? 0 : job.mFirst; n < job.mFirst + job.mCount; ++n) {
        tZombieJobEntry& entry = job.mEntries[n];
        switch (job.mKind) {
            case ZOMBIE_JOB_ATTACHED_PARTS:
                // Here continue advances the entry loop, bypassing the worked count; entries with
                // inactive parts still count.
                if (entry.mParts == nullptr) continue;
                SyncZombieAttachedParts(entry.mWorld, *entry.mParts);
                break;
            case ZOMBIE_JOB_POSE_UPDATE:
                if (entry.mPose == nullptr || entry.mBoneWorld == nullptr) continue;
                for (int32_t i = 0; i < entry.mBoneCount; ++i)
                    MATRIX44::Multiply(entry.mWorld, MATRIX44::FromTransform(entry.mPose[i]), entry.mBoneWorld[i]);
                break;
            case ZOMBIE_JOB_POSE_BLEND:
                if (entry.mPoseA == nullptr || entry.mPoseB == nullptr || entry.mPose == nullptr) continue;
                for (int32_t i = 0; i < entry.mBoneCount; ++i)
                    entry.mPose[i].Interpolate(entry.mPoseA[i], entry.mPoseB[i], entry.mBlend);
                break;
            default: continue;
        }
        ++worked;
    }
    return worked;
}
