/*
 * Moves a hook point and a set of ropes tied to two actors, a holder and a target. ApplyAction
 * changes the mode and the actors, and Step then carries the rig forward: it pins rope points to
 * bones, moves the hook and lastly simulates the ropes. The hook circles the right hand while
 * twirling; in the other modes it flies on its own velocity under gravity. Ropes and bone
 * positions come through a replaceable services object, so the rig itself never creates a rope
 * directly.
 */
#include "source/common/ai/environmentmanager/hangmannooserig.h"

#include <cmath>

#include "library/physicslib/common/particlechainobject.h"
#include "library/systemlib/common/debug.h"
#include "source/common/assets/gameactors/gameactor.h"

namespace {

cHangmanNooseRigServices gDefaultRigServices;
// Never null: it starts at the default, and SetHangmanNooseRigServices puts the default back when
// given null.
cHangmanNooseRigServices* gRigServices = &gDefaultRigServices;

int32_t LastPoint(const cParticleChainObject& rope) { return rope.GetNumParticles() - 1; }

COORD3 PointOf(const cParticleChainObject& rope, int32_t index) {
    COORD3 out(0.0f, 0.0f, 0.0f);
    rope.GetParticlePosition(out, index);
    return out;
}

}  // namespace

// The chain is built from its number of links, one fewer than its points: 42 points need 41 links.
cParticleChainObject* cHangmanNooseRigServices::CreateRope(float length, int32_t points) {
    auto* rope = new cParticleChainObject;
    rope->BuildChain(length, points - 1);
    return rope;
}

// Counterpart of CreateRope's new. Services that allocate ropes in another way have to release
// them in that way too.
void cHangmanNooseRigServices::DestroyRope(cParticleChainObject* rope) { delete rope; }

// The default ignores the bone and answers with the actor's position, so both hands fall on one
// point.
COORD3 cHangmanNooseRigServices::GetBonePosition(const cGameActor& actor, int32_t) { return actor.GetPosition(); }

// The services are not owned and must outlive their use here. Keep the same ones in place for a
// rig's whole life, as its constructor and destructor each fetch the current ones.
void SetHangmanNooseRigServices(cHangmanNooseRigServices* services) {
    gRigServices = services != nullptr ? services : &gDefaultRigServices;
}
cHangmanNooseRigServices& GetHangmanNooseRigServices() { return *gRigServices; }

cHangmanNooseRig::cHangmanNooseRig() {
    cHangmanNooseRigServices& services = GetHangmanNooseRigServices();
    // Lengths, point counts and the named pointers below share one order, so a rope added or moved
    // must change in all three. The loop's length is its circumference: a radius of 0.5 gives
    // about 3.14.
    const float lengths[NUM_ROPES] = {mHandsRopeLength, TWO_PI * mLoopRadius, mTwirlRopeLength,
                                      mThrowRopeLength, mThrowRopeLength,     mLeashRopeLength};
    // 30 points a unit, the loop's own count as the battle builds it.
    const int32_t points[NUM_ROPES] = {42, 25, 18, 120, 120, 18};
    for (int32_t i = 0; i < NUM_ROPES; ++i) mRopes[i] = services.CreateRope(lengths[i], points[i]);
    // The named pointers are only second names for the array's entries; the destructor releases
    // ropes through the array alone.
    mHandsRope = mRopes[0];
    mLoopRope = mRopes[1];
    mTwirlRope = mRopes[2];
    mThrowRope = mRopes[3];
    mBoundRope = mRopes[4];
    mLeashRope = mRopes[5];
}

cHangmanNooseRig::~cHangmanNooseRig() {
    for (cParticleChainObject*& rope : mRopes) {
        GetHangmanNooseRigServices().DestroyRope(rope);
        rope = nullptr;
    }
}

namespace {

// Lifts a point below the ground straight up to it: with ground at 2, (1, 0.5, 3) becomes (1, 2,
// 3). The height is read from the rig at each call, so a new height applies at once.
COORD3* RaiseToGround(COORD3* out, void* data, const COORD3& position, const COORD3&) {
    const float ground = static_cast<const cHangmanNooseRig*>(data)->mGroundHeight;
    *out = position;
    if (out->y < ground) out->y = ground;
    return out;
}

}  // namespace

void cHangmanNooseRig::KeepAbove(float height) {
    mGroundHeight = height;
    for (cParticleChainObject* rope : mRopes) {
        if (rope == nullptr) continue;
        // Each rope now keeps the rig's address, so the rig must stay where it is while its ropes
        // are stepped.
        rope->mProjectParticle = RaiseToGround;
        rope->mProjectParticleData = this;
    }
}

// Pins the ropes to the actors' current bones; without both actors nothing moves. With full set,
// the hands rope is also laid out afresh.
void cHangmanNooseRig::PlaceAnchors(bool full) {
    if (mHolder == nullptr || mTarget == nullptr) return;
    cHangmanNooseRigServices& services = GetHangmanNooseRigServices();
    const COORD3 left = services.GetBonePosition(*mHolder, BONE_LEFT_HAND);
    const COORD3 right = services.GetBonePosition(*mHolder, BONE_RIGHT_HAND);
    const COORD3 target = services.GetBonePosition(*mTarget, BONE_TARGET);
    const int32_t hands = mHandsRope->GetNumParticles();
    // Spaces the points evenly from left to right hand: of 42 points, 0 lies on the left, 41 on
    // the right and 20 at 20/41 of the way. A single point would divide by zero, hence the test.
    if (full && hands > 1)
        for (int32_t i = 0; i < hands; ++i)
            mHandsRope->SetParticlePosition(
                i, left + (right - left) * (static_cast<float>(i) / static_cast<float>(hands - 1)));
    mHandsRope->SetParticlePosition(0, left);
    mHandsRope->SetParticlePosition(LastPoint(*mHandsRope), right);
    mThrowRope->SetParticlePosition(0, left);
    mTwirlRope->SetParticlePosition(0, right);
    mBoundRope->SetParticlePosition(0, left);
    mBoundRope->SetParticlePosition(BOUND_ROPE_HAND_POINT, right);
    mBoundRope->SetParticlePosition(LastPoint(*mBoundRope), target);
    mLeashRope->SetParticlePosition(0, left);
    // While leashed, the far end is left to AnchorLeashRope, which Step calls afterwards.
    if (mMode != MODE_LEASHED) mLeashRope->SetParticlePosition(LastPoint(*mLeashRope), target);
}

// Turning the offset about y keeps its height, so the hook runs on a level circle of radius
// mTwirlRopeLength * HOOK_REACH. The centre is the twirl rope's first point, which PlaceAnchors
// must have set to the right hand beforehand.
void cHangmanNooseRig::SwingHook() {
    const QUAT turn = QUAT::FromAxisAngle(COORD3(0.0f, 1.0f, 0.0f), mSpinAngle, false);
    const COORD3 offset = turn.RotateVector(COORD3(0.0f, HOOK_HEIGHT, mTwirlRopeLength * HOOK_REACH));
    mHookPosition = PointOf(*mTwirlRope, 0) + offset;
    mTwirlRope->SetParticlePosition(LastPoint(*mTwirlRope), mHookPosition);
    mThrowRope->SetParticlePosition(LastPoint(*mThrowRope), mHookPosition);
}

void cHangmanNooseRig::Step(float seconds) {
    PlaceAnchors(false);
    mSpinAngle += SPIN_DEGREES_PER_SECOND * seconds * PI / 180.0f;
    // One subtraction is enough as long as a single step turns less than a full circle.
    if (mSpinAngle > TWO_PI) mSpinAngle -= TWO_PI;
    if (mMode == MODE_TWIRLING) {
        SwingHook();
    } else {
        if (mMode == MODE_BOUND) AnchorBoundRope();
        if (mMode == MODE_LEASHED) AnchorLeashRope(true);
        // Velocity changes before position, so gravity already counts in this step: from rest,
        // with a gravity of 10 and a step of 0.1, velocity becomes -1 and the hook drops 0.1.
        mHookVelocity = mHookVelocity - COORD3(0.0f, GRAVITY * seconds, 0.0f);
        mHookPosition = mHookPosition + mHookVelocity * seconds;
        // The factor applies per step, not per second, so shorter steps slow the hook more over
        // the same time.
        mHookVelocity = mHookVelocity * FLIGHT_DAMPING;
    }
    // Both ends of the loop rope sit on the hook, which closes it into a ring.
    mLoopRope->SetParticlePosition(0, mHookPosition);
    mLoopRope->SetParticlePosition(LastPoint(*mLoopRope), mHookPosition);
    mThrowRope->SetParticlePosition(LastPoint(*mThrowRope), mHookPosition);
    // The ropes are simulated last, so they start from this step's pins.
    for (cParticleChainObject* rope : mRopes) rope->Step(seconds);
}

void cHangmanNooseRig::Attach(cGameActor* holder, cGameActor* target) {
    mTarget = target;
    mHolder = holder;
    // Needs both actors stored first, and SwingHook below needs the hand position set here.
    PlaceAnchors(true);
    mMode = MODE_TWIRLING;
    mSpinAngle = 0.0f;
    SwingHook();
}

void cHangmanNooseRig::Launch(const COORD3& direction, float speed) {
    mMode = MODE_LAUNCHED;
    COORD3 unit = direction;
    // A direction without length falls back to +z, so the hook still leaves at the given speed.
    if (unit.Normalize() <= 0.0f) unit = COORD3(0.0f, 0.0f, 1.0f);
    mHookVelocity = unit * speed;
}

// Enters the bound mode and pins the rope to both hands and the target. Step repeats this, so the
// rope follows the bones; when CanAnchor refuses, the mode stays as it was.
void cHangmanNooseRig::AnchorBoundRope() {
    if (!CanAnchor()) return;
    cHangmanNooseRigServices& services = GetHangmanNooseRigServices();
    mMode = MODE_BOUND;
    mBoundRope->SetParticlePosition(0, services.GetBonePosition(*mHolder, BONE_LEFT_HAND));
    mBoundRope->SetParticlePosition(BOUND_ROPE_HAND_POINT, services.GetBonePosition(*mHolder, BONE_RIGHT_HAND));
    mBoundRope->SetParticlePosition(LastPoint(*mBoundRope), services.GetBonePosition(*mTarget, BONE_TARGET));
}

// Passing false for lastPoint pins only the hand end and leaves the far end where it is.
void cHangmanNooseRig::AnchorLeashRope(bool lastPoint) {
    if (!CanAnchor()) return;
    cHangmanNooseRigServices& services = GetHangmanNooseRigServices();
    mMode = MODE_LEASHED;
    mLeashRope->SetParticlePosition(0, services.GetBonePosition(*mHolder, BONE_LEFT_HAND));
    if (lastPoint)
        mLeashRope->SetParticlePosition(LastPoint(*mLeashRope), services.GetBonePosition(*mTarget, BONE_TARGET));
}

// The result tells whether the action was known and its arguments accepted. The anchor actions
// answer true even when CanAnchor refused them.
bool cHangmanNooseRig::ApplyAction(int32_t action, cGameActor* first, cGameActor* second, const COORD3& direction,
                                   float speed) {
    switch (action) {
        // The rope shows while in use; at rest the noose prop in his hand stands for it.
        case ACTION_ENABLE:
            mDisabled = 0;
            mHidden = 0;
            return true;
        case ACTION_DISABLE:
            mDisabled = 1;
            mHidden = 1;
            // Without actors, PlaceAnchors returns at once, so the ropes no longer follow anybody
            // until the next attach.
            mHolder = mTarget = nullptr;
            return true;
        case ACTION_ATTACH:
            if (first == nullptr || second == nullptr) return false;
            Attach(first, second);
            return true;
        case ACTION_LAUNCH:
            // A NaN or infinity would enter the hook's velocity, then its position, and from there
            // the ropes pinned to it.
            if (!std::isfinite(direction.x) || !std::isfinite(direction.y) || !std::isfinite(direction.z) ||
                !std::isfinite(speed)) {
                dbLog("cHangmanNooseRig: a launch that is not finite is refused\n");
                return false;
            }
            Launch(direction, speed);
            return true;
        case ACTION_ANCHOR_BOUND: AnchorBoundRope(); return true;
        case ACTION_ANCHOR_LEASH:
        case ACTION_ANCHOR_LEASH_AGAIN: AnchorLeashRope(true); return true;
        default: return false;
    }
}

COORD3 cHangmanNooseRig::GetEndPosition() const {
    // Without a throw rope point to read, the hook's own position stands in for the end.
    if (mThrowRope == nullptr || mThrowRope->GetNumParticles() < 1) return mHookPosition;
    COORD3 end;
    mThrowRope->GetParticlePosition(end, LastPoint(*mThrowRope));
    return end;
}
