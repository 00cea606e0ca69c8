// The weapon manager's shots: the shot ray with the limb test, and the four ways a gun's record gets
// its end (through the camera, as a pellet, with the reticle's spread, straight).
#include <cmath>

#include "library/systemlib/common/timer.h"
#include "source/common/ai/environmentmanager/launchers.h"
#include "source/common/ai/npcai/util/npcaibossutil.h"
#include "source/common/ai/weaponmanager/weaponmanager.h"
#include "source/common/ai/zombieinfo.h"
#include "source/common/assets/gameactors/gameactor.h"

namespace {

constexpr int32_t NO_LIMB = 8;
// The reticle's spread at accuracy 0, as a share of the range.
constexpr float SPREAD_PER_RANGE = 0.08f;

COORD3 Unit(const COORD3& v, const COORD3& fallback) {
    const float length = std::sqrt(Dot(v, v));
    return length > 0.0f ? v * (1.0f / length) : fallback;
}

float RandomSign() { return BossRandomFloat(1.0f) < 0.5f ? 1.0f : -1.0f; }

// Six draws, each an amount then its sign, over the two axes' components in turn.
COORD3 SpreadOffset(const COORD3& across, const COORD3& up, float amount) {
    float r[6];
    for (float& value : r) {
        const float size = BossRandomFloat(amount);
        value = size * RandomSign();
    }
    return COORD3(across.x * r[0], across.y * r[1], across.z * r[2]) + COORD3(up.x * r[3], up.y * r[4], up.z * r[5]);
}

// The camera's forward and up axes for its heading and pitch.
void CameraAxes(const cWeaponAim::tView& view, COORD3& forward, COORD3& up) {
    const float sh = std::sin(view.mHeading), ch = std::cos(view.mHeading);
    const float sp = std::sin(view.mPitch), cp = std::cos(view.mPitch);
    forward = COORD3(cp * sh, sp, cp * ch);
    up = COORD3(-sh * sp, cp, -ch * sp);
}

}  // namespace

int32_t cWeaponManager::GetShotLimb(const cGameActor* shooter) const {
    return shooter != nullptr && mLimbShooter.Get() == shooter ? mShotLimb : NO_LIMB;
}

COORD3 cWeaponManager::CastShotRayWithLimb(cGameActor* shooter, tShotRay& ray, const cGun* gun) {
    mLastShotZombie.Clear();
    const COORD3 output = CastShotRay(GetScene(), ray, gun);
    mLimbShooter = tActorHandle::Of(shooter);
    mShotLimb = NO_LIMB;
    mLimbHitActor = tActorHandle();
    for (float& channel : mAim.mReticleColour) channel = 1.0f;
    const tShotTarget& first = ray.mTargets[0];
    if (first.mKind == SHOT_HIT_ZOMBIE) {
        auto* zombie = static_cast<cZombieInfo*>(first.mObject);
        if (ShotZombieHasBody(*zombie)) {
            mLastShotZombie = tZombieHandle::Of(zombie);
            mShotLimb = FindShotLimb(*zombie, ray.mHitPoints[0]);
        }
    } else if (first.mKind == SHOT_HIT_ACTOR) {
        mLimbHitActor = tActorHandle::Of(static_cast<cGameActor*>(first.mObject));
    }
    return output;
}

COORD3 cWeaponManager::AimCameraShot(cGameActor* shooter, float range, tShotRay& gunRay, bool aimOnly,
                                     const cGun* gun) {
    const cWeaponAim::tView& view = mAim.mView;
    const COORD3 camera = view.mPosition;
    const COORD3 aimPoint = mAim.mAimPoint;
    const COORD3 direction = Unit(aimPoint - camera, COORD3(0.0f, 0.0f, 1.0f));
    COORD3 start = camera;
    // A camera behind the shooter would start the shot behind him: it starts on the vertical plane
    // through him instead, facing back along the shot.
    if (shooter != nullptr) {
        const COORD3 shooterPosition = shooter->GetPosition();
        const COORD3 flat(camera.x - shooterPosition.x, 0.0f, camera.z - shooterPosition.z);
        if (Dot(flat, flat) > 1e-20f && Dot(camera - shooterPosition, direction) < 0.0f) {
            const COORD3 normal = Unit(COORD3(-direction.x, 0.0f, -direction.z), COORD3(0.0f, 0.0f, 1.0f));
            const float along = Dot(normal, direction);
            if (std::fabs(along) >= 1e-5f) {
                const float t = -(Dot(normal, start) - Dot(normal, shooterPosition)) / along;
                if (t >= 0.0f) start = start + direction * t;
            }
        }
    }
    const COORD3 aimed = Unit(aimPoint - start, direction);
    COORD3 end = start + aimed * range;
    if (!aimOnly) {
        const float amount = (1.0f - mAim.mAccuracy) * SPREAD_PER_RANGE * range;
        COORD3 forward, up;
        CameraAxes(view, forward, up);
        end = end + SpreadOffset(Cross(forward, up), up, amount);
    }
    tShotRay ray = gunRay;
    ray.mStart = start;
    ray.mEnd = end;
    const COORD3 output = CastShotRayWithLimb(shooter, ray, gun);
    gunRay = ray;
    return output;
}

void cWeaponManager::AimPelletShot(tShotRay& gunRay, cGameActor* shooter, float range, float pelletSpread,
                                   const cGun* gun) {
    const float amount = BossRandomFloat(1.0f) * range * pelletSpread;
    // Each pellet spreads about the aim end, not about where the pellet before it ended.
    const COORD3 direction = Unit(gunRay.mAimEnd - gunRay.mStart, COORD3(0.0f, 0.0f, 1.0f));
    COORD3 forward, up;
    CameraAxes(mAim.mView, forward, up);
    gunRay.mEnd = gunRay.mStart + direction * range + SpreadOffset(Cross(forward, up), up, amount);
    gunRay.mEnd = CastShotRayWithLimb(shooter, gunRay, gun);
}

void cWeaponManager::AimSpreadShot(tShotRay& gunRay, cGameActor* shooter, float range, const cGun* gun) {
    const COORD3 d = Unit(gunRay.mEnd - gunRay.mStart, COORD3(0.0f, 0.0f, 1.0f));
    const COORD3 across(d.z, 0.0f, -d.x);
    const COORD3 up(-d.x * d.y, d.x * d.x + d.z * d.z, -d.y * d.z);
    const float amount = (1.0f - mAim.mAccuracy) * SPREAD_PER_RANGE * range;
    gunRay.mEnd = gunRay.mStart + d * range + SpreadOffset(across, up, amount);
    gunRay.mEnd = CastShotRayWithLimb(shooter, gunRay, gun);
}

COORD3 cWeaponManager::AimStraightShot(cGameActor* shooter, const COORD3& start, const COORD3& direction, float range,
                                       tShotRay& gunRay, const cGun* gun) {
    tShotRay ray;
    ray.mStart = start;
    ray.mEnd = start + direction * range;
    const COORD3 output = CastShotRayWithLimb(shooter, ray, gun);
    gunRay = ray;
    return output;
}
