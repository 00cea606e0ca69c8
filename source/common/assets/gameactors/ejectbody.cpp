// The human actor's eject body and clearance test: the free body that carries a thrown actor through
// the air while its proxy follows, and the four-ray corridor test through the overlap phantom.
#include "source/common/assets/gameactors/ejectbody.h"

#include <algorithm>
#include <cmath>

#include "library/physicslib/common/physicslib.h"
#include "library/physicslib/common/physicsproxyobject.h"
#include "platform/physics/physics.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/vehicle.h"
#include "source/common/assets/gameactors/humanactor.h"
#include "source/common/core/scene.h"

namespace ejectbody {

COORD3 HitLaunchVelocity(float strength, const COORD3& direction) {
    float share = (strength - MIN_LAUNCH_STRENGTH) / (MAX_LAUNCH_STRENGTH - MIN_LAUNCH_STRENGTH);
    // A strength that is not a number launches at the lowest speed.
    share = std::isfinite(share) ? std::clamp(share, 0.0f, 1.0f) : 0.0f;
    const float speed = MIN_LAUNCH_SPEED + (MAX_LAUNCH_SPEED - MIN_LAUNCH_SPEED) * share;
    // Taking the elevation from the ratio of height to flat length makes the direction's own
    // length irrelevant, so callers need not normalize it.
    const float flat = std::sqrt(direction.x * direction.x + direction.z * direction.z);
    float elevation = std::atan2(direction.y, flat) + LAUNCH_RAISE;
    // This test has to stand before the clamp, whose comparisons are false for a value that is no
    // number and would let it through.
    if (!std::isfinite(elevation)) elevation = MIN_LAUNCH_ELEVATION;
    elevation = std::clamp(elevation, MIN_LAUNCH_ELEVATION, MAX_LAUNCH_ELEVATION);
    // Straight up or down has no yaw of its own: atan2 (0, 0) flies along +z.
    const float yaw = std::atan2(direction.x, direction.z);
    const float c = std::cos(elevation);
    return COORD3(speed * c * std::sin(yaw), speed * std::sin(elevation), speed * c * std::cos(yaw));
}

// The lift is a share of the whole speed, not of the vertical part: (3, 0, 4) has length 5 and
// gains about 0.71 upward, while a body falling at 7 still falls at about 6. A body at rest gains
// nothing.
COORD3 AddRiddenLift(const COORD3& velocity) {
    return COORD3(velocity.x, velocity.y + velocity.Length() * LIFT_FACTOR, velocity.z);
}

void ClearanceRays(const COORD3& position, float height, float direction, tClearanceRay (&rays)[NUM_CLEARANCE_RAYS]) {
    const float width = CLEARANCE_HALF_WIDTH * height;
    // Heading 0 faces +z, so a quarter turn more points along +x and the offset stands square to
    // the corridor. For a height of 2 the rays start 0.49 to either side.
    const float side = direction + 1.5707964f;
    const COORD3 across(width * std::sin(side), 0.0f, width * std::cos(side));
    const COORD3 forward(CLEARANCE_LENGTH * std::sin(direction), 0.0f, CLEARANCE_LENGTH * std::cos(direction));
    const COORD3 low(0.0f, CLEARANCE_LOW_RAY, 0.0f);
    const COORD3 high(0.0f, height, 0.0f);
    const COORD3 starts[NUM_CLEARANCE_RAYS] = {position + across + low, position - across + low,
                                               position + across + high, position - across + high};
    for (int i = 0; i < NUM_CLEARANCE_RAYS; ++i) rays[i] = {starts[i], starts[i] + forward};
}

}  // namespace ejectbody

namespace {

constexpr uint32_t STATIC_WORLD_TYPE = 1;  // world geometry's physics type
constexpr uint32_t COLOUR_RAY_HIT = 0xFFFF0000u;
constexpr uint32_t COLOUR_RAY_CLEAR = 0xFF00FF00u;

physics::tVector ToKit(const COORD3& v) { return physics::tVector{v.x, v.y, v.z}; }

float SceneSeconds(const cHumanActor& actor) {
    const cScene* scene = actor.GetGameScene();
    return scene != nullptr ? scene->GetElapsedSeconds() : 0.0f;
}

}  // namespace

// The launch state comes from the first source that has a physics body: the ridden vehicle's
// owner, then the attached object, then the last hit. Nothing is taken from a later source once an
// earlier one answers.
void cHumanActor::Eject(bool addLift) {
    cHumanStatusInfo& status = mStatusInfo;
    // A second call during a flight changes nothing; EndEject must bring the state back to 0
    // before the actor can be launched again.
    if (status.mEjectState != 0 || mEjectBody == nullptr) return;
    const COORD3 centre = mProxy != nullptr ? mProxy->GetPosition() : GetPosition();
    COORD3 position = centre;
    COORD3 velocity(0.0f, 0.0f, 0.0f);
    COORD3 spin(0.0f, 0.0f, 0.0f);
    QUAT rotation;
    cDynamicProp* ridden = status.mVehicle != nullptr ? status.mVehicle->GetOwner() : nullptr;
    const cPhysicsObject* riddenBody = ridden != nullptr ? ridden->GetPhysicsObject() : nullptr;
    cDynamicProp* attached = status.mAttachedVehicle.Get();
    const cPhysicsObject* attachedBody = attached != nullptr ? attached->GetPhysicsObject() : nullptr;
    if (riddenBody != nullptr) {
        position = riddenBody->GetPosition();
        rotation = riddenBody->GetRotation();
        velocity = riddenBody->GetLinearVelocity();
        spin = riddenBody->GetAngularVelocity();
        if (addLift) velocity = ejectbody::AddRiddenLift(velocity);
    } else if (attachedBody != nullptr) {
        rotation = attachedBody->GetRotation();
        spin = attachedBody->GetAngularVelocity();
        // The launch direction of the object the actor is fixed to; props (7) have no launch query of
        // their own yet, so the object's forward axis stands for it.
        const COORD3 launch = rotation.RotateVector(COORD3(0.0f, 0.0f, 1.0f));
        velocity = launch * ejectbody::ATTACHED_SPEED_FACTOR;
        if (addLift) {
            MATRIX44 root;
            GetObjectNodeWorldMatrix(root, ROOT_MOTION_MATRIX, false, 2);
            position = root.GetTranslation();
            // The vertical speed is replaced here, not added to, unlike the ridden case above.
            velocity.y = ejectbody::ATTACHED_LIFT_SPEED;
        }
    } else {
        const tHitReactionStatus& hit = status.mHitReaction;
        velocity = ejectbody::HitLaunchVelocity(hit.mLaunchStrength, hit.mLaunchDirection);
        rotation = QUAT::FromAxisAngle(COORD3(0.0f, 1.0f, 0.0f), hit.mLaunchHeading, false);
    }
    physics::cWorld* kit = physics::cWorld::Get();
    // The whole state is written under the world lock and before the entity is added, so the
    // simulation can't step the body with a stale position or velocity.
    if (kit != nullptr) kit->Lock();
    mEjectBody->SetPosition(position);
    mEjectBody->SetRotation(rotation);
    mEjectBody->SetLinearVelocity(velocity);
    mEjectBody->SetAngularVelocity(spin);
    if (gLibPhysics != nullptr) gLibPhysics->AddEntity(mEjectBody->GetEntity());
    if (kit != nullptr) kit->Unlock();
    status.mEjectState = cHumanStatusInfo::EJECT_FLYING;
}

// Takes the body out of the world but does not delete it, so a later Eject can launch the same
// one. The state is cleared even where there is no library to remove it from.
void cHumanActor::EndEject() {
    cHumanStatusInfo& status = mStatusInfo;
    if (status.mEjectState == 0) return;
    if (mEjectBody != nullptr && gLibPhysics != nullptr) gLibPhysics->RemoveEntity(mEjectBody->GetEntity());
    status.mEjectState = 0;
}

// True when no ray's closest hit is world geometry. Hits on other bodies leave a ray clear, and
// without a physics world no ray is cast, so the answer is true as well.
bool cHumanActor::TestClearance(float direction) {
    ejectbody::tClearanceRay rays[ejectbody::NUM_CLEARANCE_RAYS];
    ejectbody::ClearanceRays(GetPosition(), GetHeight(), direction, rays);
    // Both corners start from a real ray point, because starting from zero would stretch the box
    // to the world origin.
    COORD3 low = rays[0].mFrom;
    COORD3 high = rays[0].mFrom;
    for (const ejectbody::tClearanceRay& ray : rays) {
        for (const COORD3& point : {ray.mFrom, ray.mTo}) {
            low = COORD3(std::min(low.x, point.x), std::min(low.y, point.y), std::min(low.z, point.z));
            high = COORD3(std::max(high.x, point.x), std::max(high.y, point.y), std::max(high.z, point.z));
        }
    }
    const COORD3 growth(ejectbody::CLEARANCE_BOX_GROWTH, ejectbody::CLEARANCE_BOX_GROWTH,
                        ejectbody::CLEARANCE_BOX_GROWTH);
    physics::cWorld* world = gLibPhysics != nullptr && gLibPhysics->IsSetUp() ? physics::cWorld::Get() : nullptr;
    // The phantom must cover the corridor before the rays are cast through it. At the origin with
    // heading 0 and height 2 the rays span y 0.25 to 2 and z 0 to 2, which grows to y -1.75 to 4
    // and z -2 to 4.
    if (mPhantom != nullptr) physics::SetPhantomAabb(mPhantom, ToKit(low - growth), ToKit(high + growth));
    cDebugMarkerList* markers = mGameScene != nullptr ? &mGameScene->GetDebugMarkers() : nullptr;
    if (markers != nullptr) markers->Clear();
    int32_t blocked = 0;
    for (const ejectbody::tClearanceRay& ray : rays) {
        bool hitsWorld = false;
        physics::tRayHit hit;
        if (world != nullptr &&
            world->CastRayClosest(ToKit(ray.mFrom), ToKit(ray.mTo), &hit, nullptr, nullptr, mPhantom)) {
            const auto* object = static_cast<const cPhysicsObject*>(physics::GetUser(hit.body));
            hitsWorld = object != nullptr && object->mType == STATIC_WORLD_TYPE;
        }
        // The loop goes on after a hit so that all four rays get their debug marker.
        blocked += hitsWorld ? 1 : 0;
        if (markers != nullptr)
            markers->AddRay(ray.mFrom, ray.mTo, hitsWorld ? COLOUR_RAY_HIT : COLOUR_RAY_CLEAR, "clearance",
                            SceneSeconds(*this));
    }
    return blocked == 0;
}
