// The initial actor formation: a fixed ring, or ray probes outward from the centre and a floor search.
#include "source/common/core/formation.h"

#include <cmath>

#include "library/systemlib/common/debug.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/physics/worldphysics.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/camera/cameradirector.h"
#include "source/common/core/scene.h"
#include "source/common/online/onlinesession.h"

// Works out a standing position and heading for each actor when it is added, then applies the
// stored result later on request. Init must come first because placement reads the centre, radius
// and headings at the moment of adding; changing them afterwards moves no slot already computed.
// Placement of one slot shares a best cost and best point with the direction probes, and both
// restart for every probed slot. Actors are moved, and the camera turned, only by the two calls at
// the end, which look the actor up by pointer and do nothing if it holds no slot.
bool gFormationPlacementHappened = false;

namespace {

constexpr float PI_OVER_8 = 0.3926991f;
constexpr float PI_OVER_2 = 1.5707964f;
constexpr float FORMATION_DEGREES_TO_RADIANS = 0.017453292f;
constexpr float PROBE_STEP_DEGREES = 22.5f;
// Half a step past 180, so the loop's last offset is 180 (8 steps of 22.5) and 202.5 is never
// tried.
constexpr float PROBE_LIMIT_DEGREES = 191.25f;

// The slots' table angles in degrees.
constexpr float kSlotAngles[cInitialActorFormation::NUM_SLOTS] = {0, 0, 180, 270, 90, 225, 135, 315, 45};

// Heading 0 points along +Z and a quarter turn along +X; the result is flat and of unit length.
COORD3 DirectionOf(float angle) { return COORD3(std::sin(angle), 0.0f, std::cos(angle)); }

}  // namespace

cInitialActorFormation::cInitialActorFormation(cScene* scene) : mScene(scene) { Reset(); }

// The world given through SetWorldPhysics survives a reset, but the fixed-ring choice does not.
void cInitialActorFormation::Reset() {
    mCentre = COORD3(0.0f, 0.0f, 0.0f);
    mRadius = 0.0f;
    mCompact = 1;
    mHeading = 0.0f;
    mCameraHeading = 0.0f;
    mCameraPitch = 0.0f;
    mFixedRing = false;
    for (tSlot& slot : mSlots) slot = tSlot{};
}

void cInitialActorFormation::Init(const COORD3& centre, float radius, float heading, float cameraHeading,
                                  float cameraPitch, bool compact) {
    // This also clears the fixed-ring flag, so SetFixedRing has to be called after Init and before
    // the first AddActor.
    Reset();
    mCentre = centre;
    mRadius = radius;
    mHeading = heading;
    mCameraHeading = cameraHeading;
    mCameraPitch = cameraPitch;
    mCompact = compact ? 1 : 0;
    dbLog(
        "cInitialActorFormation was initialized at (%.2f, %.2f, %.2f) with radius %.2f, heading %.2f, camera "
        "heading %.2f, and camera pitch %.2f.\n",
        centre.x, centre.y, centre.z, radius, heading, cameraHeading, cameraPitch);
}

// An occupied slot is overwritten without notice. The actor itself is not moved here; only the
// slot's position and heading are filled in.
bool cInitialActorFormation::AddActor(cGameActor* actor, int32_t slotIndex) {
    if (slotIndex < 0 || slotIndex >= NUM_SLOTS) return false;
    mSlots[slotIndex].mActor = actor;
    ComputeSlotPlacement(slotIndex);
    const COORD3& position = mSlots[slotIndex].mPosition;
    dbLog("Actor added at index %i is at (%.2f, %.2f, %.2f)\n", slotIndex, position.x, position.y, position.z);
    return true;
}

int32_t cInitialActorFormation::GetFirstFreeSlot() const {
    for (int32_t i = 0; i < NUM_SLOTS; ++i) {
        if (!mSlots[i].mActor) return i;
    }
    return -1;
}

// Null is refused up front because it would otherwise match the first empty slot. An actor held in
// two slots is found in the lower one.
int32_t cInitialActorFormation::FindActorSlot(const cGameActor* actor) const {
    if (!actor) return -1;
    for (int32_t i = 0; i < NUM_SLOTS; ++i) {
        if (mSlots[i].mActor == actor) return i;
    }
    return -1;
}

float cInitialActorFormation::GetSlotAngleOffset(int32_t slotIndex) const {
    if (slotIndex < 0 || slotIndex >= NUM_SLOTS) return 0.0f;
    return kSlotAngles[slotIndex] == static_cast<float>(mFixedRing ? 1 : 0) ? 0.0f : PI_OVER_2;
}

// The scene's world is asked for on each call and not kept, so a changed world is picked up by the
// next cast.
cWorldPhysics* cInitialActorFormation::GetWorld() const {
    if (mWorld) return mWorld;
    return mScene ? mScene->GetWorldPhysics() : nullptr;
}

bool cInitialActorFormation::IsBlocked(cGameActor& actor, const COORD3& from, const COORD3& to) {
    cWorldPhysics* world = GetWorld();
    // Without a world nothing blocks, so the first probe succeeds at the full radius.
    if (!world) return false;
    const cPhysicsObject* ownBody = actor.mProxy;
    tRayHit hits[cWorldPhysics::MAX_RAY_HITS];
    ++mCastCount;
    int32_t count = world->CastRayMultiHit(from, to, hits, cWorldPhysics::MAX_RAY_HITS, ownBody);
    // The count is clamped before it is used as a bound on the fixed-size hit array.
    if (count > cWorldPhysics::MAX_RAY_HITS) count = cWorldPhysics::MAX_RAY_HITS;
    for (int32_t i = 0; i < count; ++i) {
        // The actor's own body does not count as an obstacle; one hit on anything else is enough.
        if (!ownBody || hits[i].mObject != ownBody) return true;
    }
    return false;
}

bool cInitialActorFormation::ProbeDirection(cGameActor& actor, float offsetDegrees, float baseAngle,
                                            const COORD3& probePoint) {
    COORD3 direction = DirectionOf(offsetDegrees * FORMATION_DEGREES_TO_RADIANS + baseAngle);
    float length = mRadius;
    float previous = mRadius * 0.5f;
    float offset = std::fabs(offsetDegrees);
    // A halving search for the farthest clear point, kept beyond half the radius. With radius 2
    // the first cast reaches 2; if blocked the next tries 1.5, then 1.25 if blocked again or 1.75
    // if clear. A radius of 0.1 or less makes no cast, leaving the best point as it was.
    for (int32_t casts = 0; length > mRadius * 0.5f && length > 0.1f && casts < MAX_PROBE_CASTS; ++casts) {
        COORD3 end = probePoint + direction * length;
        float halfStep = std::fabs(length - previous) * 0.5f;
        previous = length;
        if (IsBlocked(actor, probePoint, end)) {
            length -= halfStep;
            continue;
        }
        // Degrees of turn and units of missing distance are added as equals: with radius 2, a
        // clear point at 1.5 straight ahead costs 0.5, while full distance at 22.5 degrees costs
        // 22.5. Small turns therefore win over distance.
        float cost = offset + std::fabs(length - mRadius);
        // Strictly less, so on a tie the earlier point stays, which favours the positive side of
        // each offset pair.
        if (cost < mBestCost) {
            mBestCost = cost;
            mBestPoint = end;
        }
        // No wider offset can cost less than its offset alone.
        if (offset >= mBestCost) return true;
        length += halfStep;
    }
    return false;
}

void cInitialActorFormation::ComputeSlotPlacement(int32_t slotIndex) {
    tSlot& slot = mSlots[slotIndex];
    // The first slot takes the given centre and heading as they are, with no probe and no floor
    // search.
    if (slotIndex == 0) {
        slot.mPosition = mCentre;
        slot.mHeading = mHeading;
        return;
    }
    if (mFixedRing) {
        // Slots 1 to 8 run from 112.5 to 270 degrees past the heading, an arc behind the leader;
        // slot 4 lands at 180, directly behind.
        float angle = static_cast<float>(slotIndex) * PI_OVER_8 + mHeading + PI_OVER_2;
        // The compact distance is half the radius but at most 1.5: radius 2 gives 1, radius 4
        // gives 1.5.
        float distance = mCompact ? MinF(mRadius * 0.5f, 1.5f) : mRadius;
        slot.mPosition = mCentre + DirectionOf(angle) * distance;
        slot.mHeading = mHeading;
        return;
    }
    float baseAngle = GetSlotAngleOffset(slotIndex) + mCameraHeading;
    float height = slot.mActor ? slot.mActor->GetCapsuleHeight() : 0.0f;
    // Probes run at mid-body height, just above half the capsule: a height of 1.8 raises them by
    // 0.95.
    float probeRaise = height * 0.5f + 0.05f;
    COORD3 probePoint(mCentre.x, mCentre.y + probeRaise, mCentre.z);
    mBestCost = BEST_COST_START;
    // Starting from the centre means that an actor without a proxy, or with every direction
    // blocked, is set down on the floor below the centre.
    mBestPoint = probePoint;
    cPhysicsProxyObject* proxy = slot.mActor ? slot.mActor->mProxy : nullptr;
    const cPhysicsObject* ownBody = proxy;
    if (proxy) {
        COORD3 savedPosition = proxy->GetPosition();
        QUAT savedRotation = proxy->GetRotation();
        for (float offset = 0.0f; offset < PROBE_LIMIT_DEGREES; offset += PROBE_STEP_DEGREES) {
            if (ProbeDirection(*slot.mActor, offset, baseAngle, probePoint)) break;
            // Zero has no mirrored side, so it is probed once; other offsets are tried to both
            // sides before the turn widens.
            if (offset != 0.0f && ProbeDirection(*slot.mActor, -offset, baseAngle, probePoint)) break;
        }
        proxy->SetPosition(savedPosition);
        proxy->SetRotation(savedRotation);
    }
    // Down onto the floor: up to three casts of three units, each starting where the last ended.
    COORD3 from = mBestPoint;
    COORD3 to = mBestPoint + COORD3(0.0f, -FLOOR_CAST_LENGTH, 0.0f);
    // This starts lower than the end of the cast by the probe raise, so any counted hit on the ray
    // replaces it. With the centre at height 0 and a raise of 0.95 it is -3, while the ray ends at
    // -2.05.
    float floorHeight = mBestPoint.y - FLOOR_CAST_LENGTH - probeRaise;
    cWorldPhysics* world = GetWorld();
    for (int32_t cast = 0; cast < MAX_FLOOR_CASTS && world; ++cast) {
        tRayHit hits[cWorldPhysics::MAX_RAY_HITS];
        ++mCastCount;
        int32_t count = world->CastRayMultiHit(from, to, hits, cWorldPhysics::MAX_RAY_HITS, ownBody);
        if (count > cWorldPhysics::MAX_RAY_HITS) count = cWorldPhysics::MAX_RAY_HITS;
        if (count > 0) {
            for (int32_t i = 0; i < count; ++i) {
                if (hits[i].mObject && hits[i].mObject->IsSkippedByPlacement()) continue;
                // The highest counted hit becomes the floor, whatever order the hits arrive in.
                if (hits[i].mPosition.y > floorHeight) floorHeight = hits[i].mPosition.y;
            }
            break;
        }
        if (cast + 1 == MAX_FLOOR_CASTS) break;
        from.y -= FLOOR_CAST_LENGTH;
        to.y -= FLOOR_CAST_LENGTH;
        floorHeight -= FLOOR_CAST_LENGTH;
    }
    slot.mPosition = COORD3(mBestPoint.x, floorHeight, mBestPoint.z);
    // The actor faces the centre. The x, z argument order matches DirectionOf: standing at +X of
    // the centre gives minus a quarter turn, towards -X.
    slot.mHeading = std::atan2(mCentre.x - slot.mPosition.x, mCentre.z - slot.mPosition.z);
}

void cInitialActorFormation::PlaceActor(cGameActor* actor) {
    if (!actor) return;
    int32_t index = FindActorSlot(actor);
    if (index < 0) return;
    const tSlot& slot = mSlots[index];
    // Raised only after the slot lookup succeeds, so a call for an actor outside the formation
    // leaves it unchanged.
    gFormationPlacementHappened = true;
    actor->SetPosition(slot.mPosition);
    actor->mSpawnPosition = slot.mPosition;
    actor->SetHeading(slot.mHeading);
    // An actor busy with a special state is still moved and turned, but its current state is not
    // replaced by the arrival state.
    if (!actor->IsBusyWithSpecialState()) {
        const tLocalUserRecord& record = *GetLocalUserRecord(0);
        if (record.mState == 1) {
            int32_t blend = record.mMode == 2 ? 189 : 20;
            actor->GetStatusInfo().StartState(ARRIVAL_STATE, slot.mPosition, slot.mHeading, blend, 7);
        }
    }
    if (cAIManager* ai = mScene ? mScene->GetAIManager() : nullptr) {
        if (ai->IsWeaponAimActive()) ai->SetWeaponAimActive(false);
    }
    actor->mPlaced[0] = true;
    actor->mPlaced[1] = true;
}

void cInitialActorFormation::AimCameraAtActor(cGameActor* actor) {
    if (!actor || mFixedRing) return;
    int32_t index = FindActorSlot(actor);
    if (index < 0) return;
    // Set before the director is looked up, so the actor is marked even when there is no camera to
    // turn.
    actor->mPlaced[0] = true;
    cCameraDirector* director = mScene ? mScene->GetCameraDirector() : nullptr;
    if (!director) return;
    // The camera takes the slot's heading, not the camera heading given to Init, which serves only
    // as the base angle of the probes. The pitch is passed with its sign reversed.
    director->SetHeadingPitch(mSlots[index].mHeading, -mCameraPitch);
    director->Apply();
}
