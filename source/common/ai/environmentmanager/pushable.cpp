// The pushable's two bodies, taking and letting go, its update steps, ownership and network record.
#include "source/common/ai/environmentmanager/pushable.h"

#include <cmath>
#include <cstring>

#include "library/audiolib/common/audioevent.h"
#include "library/physicslib/common/collisiongroupmanager.h"
#include "library/physicslib/common/physicsobject.h"
#include "library/systemlib/common/debug.h"
#include "source/common/ai/environmentmanager/dynamicpropphysics.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/propcontrolword.h"
#include "source/common/ai/environmentmanager/savestream.h"
#include "source/common/ai/hitinfo.h"
#include "source/common/ai/zombieinfo.h"
#include "source/common/ai/zombiepropregistry.h"
#include "source/common/assets/assetfactoryobjects/item/gameobjectitems.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/audio/audiomanager.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/scene.h"

namespace {

// Runs a prop that a player pushes or a zombie rides by swapping the roles of its two physics
// bodies: body 1 is the active one while it is held, body 0 while it is free. Taking it leads
// through PrepareAttach to AttachBodies, and letting go leads to DetachBodies. Update steers the
// bodies to the prop's transform, and PostPhysicsUpdate then places the prop for its pusher or
// rider. A holder that arrives before the prop is ready is remembered in flags that Update works
// off. Questions about actors, zombies and collision groups go through a replaceable services
// object.
cPushableServices gDefaultPushableServices;
cPushableServices* gPushableServices = &gDefaultPushableServices;

constexpr int32_t ATTACH_KIND_RELEASE_PASSENGER = 5;
// The interaction a rider's sync announces (ZombieInteractWithObject).
constexpr int32_t INTERACTION_RIDING = 2;
// Radians in one degree: 90 times this is about 1.5708.
constexpr float DEGREES = 0.017453292f;
// The identity every pushable answers the online code with.
constexpr char PUSHABLE_IDENTITY[] = "Pushable";

// Holds the physics world's lock for a scope, so every way out of the block unlocks it. Copying is
// deleted because a copy would unlock a second time.
class cWorldLock {
public:
    cWorldLock() { GetPropPhysicsKit().LockWorld(); }
    ~cWorldLock() { GetPropPhysicsKit().UnlockWorld(); }
    cWorldLock(const cWorldLock&) = delete;
    cWorldLock& operator=(const cWorldLock&) = delete;
};

// Clears both velocities, so that a body changing roles does not carry on with the motion of its
// former one.
void StopBody(cPropPhysicsKit& kit, cPhysicsObject& body) {
    kit.SetLinearVelocity(body, {0.0f, 0.0f, 0.0f});
    kit.SetAngularVelocity(body, {0.0f, 0.0f, 0.0f});
}

}  // namespace

// Null brings the default back, so the pointer is never null and GetPushableServices needs no
// test. The object is not owned and must outlive its use here.
void SetPushableServices(cPushableServices* services) {
    gPushableServices = services != nullptr ? services : &gDefaultPushableServices;
}
cPushableServices& GetPushableServices() { return *gPushableServices; }

COORD3 cPushableServices::GetHandPosition(const cGameActor& actor) {
    return GetPlayerWeaponServices().GetActorPosition(actor);
}

void cPushableServices::ApplyHardKeyFrame(cPhysicsObject& body, const COORD3& position, const QUAT& rotation,
                                          float inverseTime) {
    body.ApplyHardKeyFrame(position, rotation, inverseTime);
}

// Without a collision group manager this and the two group calls below do nothing, so callers need
// no test of their own.
void cPushableServices::CreateGroup(cPhysicsObject* const* objects, int32_t count, float lifetime) {
    if (gCollisionGroupManager != nullptr) gCollisionGroupManager->CreateGroup(objects, count, lifetime, nullptr);
}

// The new lifetime is handed over with the lookup itself; the group found is not needed
// afterwards.
void cPushableServices::SetGroupLifetime(cPhysicsObject* const* objects, int32_t count, float lifetime) {
    if (gCollisionGroupManager != nullptr) gCollisionGroupManager->FindGroup(objects, count, lifetime);
}

void cPushableServices::GroupPair(cPhysicsObject& a, cPhysicsObject& b, float lifetime) {
    if (gCollisionGroupManager != nullptr) gCollisionGroupManager->GetGroupForPair(&a, &b, lifetime, nullptr);
}

// Both parts are required: AttachRiderBodies uses the physics object, and UpdateRider hangs the
// prop on the body part. UpdateRider detaches the bodies once this turns false.
bool cPushableServices::IsRiderReady(const cZombieInfo& zombie) {
    return zombie.mBodyPart != nullptr && zombie.mPhysicsObject != nullptr;
}

cZombieInfo* cPushableServices::FindZombie(cScene* scene, int32_t index) { return ResolveZombieIndex13(scene, index); }

// The leading scope operator selects the global function; without it the method would call itself
// without end.
float cPushableServices::RandomFloat(float maximum) { return ::RandomFloat(maximum); }

void cPushableServices::SubmitZombieCount(int32_t count, int32_t player) {
    cAudioEvent event("SubmitZombieCount");
    event.SetInt("NumZombies", count);
    event.SetInt("minigamePlayer", player);
    cAudioManager::Instance().PostEvent(event, 0);
}

cPushable::cPushable(cDynamicProp* owner) : cPlayerWeapon(owner, TYPE_ID) { ResetFields(); }

cPushable::~cPushable() { mActiveBody = nullptr; }

// Shared by the constructor and Reset. It only overwrites members: a rider is forgotten here
// without leaving the registry, so Reset has to detach it beforehand.
void cPushable::ResetFields() {
    mHeadingOffset = mPushBack = mTargetHeadingOffset = mImpactDistance = mImpactTurn = mImpactSpeed = 0.0f;
    mLastPosition = {0.0f, 0.0f, 0.0f};
    for (COORD3& position : mWheelPositions) position = {0.0f, 0.0f, 0.0f};
    for (QUAT& rotation : mWheelRotations) rotation = QUAT();
    for (tPushableZombieSlot& slot : mZombieSlots) slot = tPushableZombieSlot();
    mLastHeading = 0.0f;
    mWheelsSetUp = false;
    mRearWheelRadius = mFrontWheelRadius = 0.0f;
    mRider = nullptr;
    mRiderPending = mRiderWaiting = false;
    mActiveBody = nullptr;
    mCreateArg = 0;
    // Negative means that no countdown runs, as Update acts only on a timer above zero.
    mDampingTimer = -1.0f;
    mLimbCooldown = mAttachCooldown = mHeldTime = 0.0f;
    mDeferredActivate = mQuickRelease = false;
    mImpactHeading = mImpactStrength = mImpactTimer = 0.0f;
    mPassenger.Clear();
    mLastPusher.Clear();
    mOwningPlayer = OWNER_NONE;
    mHolder = HOLDER_NONE;
}

void cPushable::Reset() {
    cPortableProp::Reset();
    // A reused prop must not stay registered with the zombie that rode it.
    if (mRider != nullptr) DetachFromZombie();
    ResetFields();
    // Keeps the upper four bits of the low byte and clears everything else: 0x35 becomes 0x30.
    mWeaponFlags &= 0xF0u;
    // Turns bit 2 off and bit 3 on in the transform's third flag word, leaving the other bits
    // alone.
    if (tDynamicPropTransform* transform = mOwnerProp->GetDynamicTransform())
        transform->mFlag3 = (transform->mFlag3 & ~0x4u) | 0x8u;
}

const cBaseItem* cPushable::SetItemDefinition(const cBaseItem* definition) {
    // Kept in its own type for the push angle. It may be null, and CanGrab then counts the angle
    // as zero.
    mPushableItem = AsItem<cPushableItem>(definition);
    return cPlayerWeapon::SetItemDefinition(definition);
}

bool cPushable::IsItemNamed(const char* name) const { return std::strcmp(mOwnerProp->GetName(), name) == 0; }

// Null for a missing array or an index out of range, so a prop with a single body answers null for
// body 1. Callers rely on this and test the result instead of the count.
cPhysicsObject* cPushable::GetBody(int32_t index) const {
    if (mOwnerProp->mPhysicsObjects == nullptr || index < 0 || index >= mOwnerProp->mNumPhysicsObjects) return nullptr;
    return mOwnerProp->mPhysicsObjects[index];
}

// ---- Ownership ----

const void* cPushable::GetIdentity() const { return PUSHABLE_IDENTITY; }

bool cPushable::IsOwnedLocally() const { return mOwningPlayer == GetPushableServices().GetLocalPlayerIndex(); }

// Records the number only. The holder, the bodies and the pusher are not affected.
void cPushable::SetOwner(int32_t networkOwner) { mOwningPlayer = networkOwner; }

// ---- Frames ----

void cPushable::Update(float seconds) {
    // Counting stops once the quick release limit is reached, since StopPushing only asks whether
    // the time is below it.
    if (mHeldTime < QUICK_RELEASE_SECONDS) mHeldTime += seconds;
    if (mImpactTimer > 0.0f) mImpactTimer -= seconds;
    if (!mWheelsSetUp) SetUpWheels();
    cPhysicsObject* body0 = GetBody(0);
    cPhysicsObject* body1 = GetBody(1);
    const bool driven = IsDriven();
    // The step must be above zero because its inverse is passed on: a step of 0.02 seconds gives
    // 50. A frame without time leaves the bodies where they are.
    if (driven && body0 != nullptr && body1 != nullptr && seconds > 1e-20f) {
        // The simulation carries both bodies to where the last placement put the prop.
        const tPropTransform& transform = *mOwnerProp->mTransform;
        cPushableServices& services = GetPushableServices();
        services.ApplyHardKeyFrame(*body1, transform.mPosition, transform.mRotation, 1.0f / seconds);
        services.ApplyHardKeyFrame(*body0, transform.mPosition, transform.mRotation, 1.0f / seconds);
    }
    cPlayerWeapon::Update(seconds);
    // DetachBodies starts this countdown while body 0 still has the speed limit of a pushed prop;
    // the free limit comes back when the timer passes below zero. The countdown stands still while
    // somebody pushes.
    if (GetPusher() == nullptr && body0 != nullptr && mDampingTimer > 0.0f) {
        mDampingTimer -= seconds;
        if (mDampingTimer < 0.0f) GetPropPhysicsKit().SetMaxLinearSpeed(*body0, FREE_MAX_SPEED);
    }
    if (mLimbCooldown > 0.0f) mLimbCooldown -= seconds;
    if (mAttachCooldown > 0.0f) mAttachCooldown -= seconds;
    if (body1 != nullptr && body0 != nullptr && !driven) {
        // The spare body rides along with the simulated one.
        cPropPhysicsKit& kit = GetPropPhysicsKit();
        kit.SetLinearVelocity(*body1, body0->GetLinearVelocity());
        kit.SetAngularVelocity(*body1, body0->GetAngularVelocity());
    }
    if (mOwnerProp->CheckFlag2(tPropFlags::FLAG2_READY)) {
        // SetRider leaves the attaching to this point, where body 1 exists. A rider that is not
        // ready is marked as waiting, and UpdateRider attaches it later; without that mark
        // UpdateRider would take it for a rider that lost its body and detach.
        if (mRiderPending && body1 != nullptr) {
            if (mRider != nullptr && GetPushableServices().IsRiderReady(*mRider))
                AttachRiderBodies(*mRider);
            else
                mRiderWaiting = true;
            mRiderPending = false;
        }
        // Set by AttachPusher when the prop was taken before it was ready. The flag goes down
        // first, so the activation happens once.
        if (mDeferredActivate) {
            mDeferredActivate = false;
            Activate();
        }
    }
    UpdateRider();
    UpdateZombies(seconds);
}

void cPushable::PostPhysicsUpdate(float seconds) {
    cPlayerWeapon::PostPhysicsUpdate(seconds);
    UpdateSteering(seconds);
    cGameActor* pusher = GetPusher();
    // A pusher takes precedence over a rider, and a prop that is not ready is not placed for
    // either.
    if (mOwnerProp->CheckFlag2(tPropFlags::FLAG2_READY)) {
        if (pusher != nullptr)
            PlaceForPusher(seconds, *pusher);
        else if (mRider != nullptr)
            PlaceForRider(seconds);
    }
    UpdateZombieSeats(seconds);
    AnimateWheels(pusher);
}

// ---- Bodies ----

cPhysicsObject* cPushable::CreatePhysicsObject(cScene* world, const char* name, int32_t index, bool forceKeyframed) {
    // Bodies can be created while the prop is already held, so the roles are applied again to
    // match the present holder. Until body 1 exists AttachBodies returns at once, and the call
    // that creates it completes the swap.
    cPhysicsObject* created = cPlayerWeapon::CreatePhysicsObject(world, name, index, forceKeyframed);
    cPhysicsObject* body1 = GetBody(1);
    if (cGameActor* pusher = GetPusher()) {
        AttachBodies(GetPushableServices().GetProxyBody(*pusher), GetPlayerWeaponServices().GetActorPosition(*pusher));
    } else if (mRider != nullptr) {
        AttachBodies(mRider->mPhysicsObject, mRider->GetPosition());
    } else {
        // With no holder, body 0 moves the prop, and body 1 gets back its own motion type and the
        // filter of an idle body.
        mActiveBody = GetBody(0);
        if (body1 != nullptr) {
            cPropPhysicsKit& kit = GetPropPhysicsKit();
            kit.RestoreMotionType(*body1);
            kit.SetFilter(*body1, ApplyCollisionMode(0, GetItemCollisionMode(mOwnerProp->mItemDef)));
        }
    }
    if (body1 != nullptr) {
        // Body 1 is weightless in either role. Gravity is switched on body 0 only: off in
        // AttachBodies, on again in DetachBodies.
        GetGameObjectServices().SetGravityFactor(*body1, GRAVITY_FACTOR_NONE);
        GetPropPhysicsKit().UpdateFilter(*body1);
    }
    return created;
}

void cPushable::ReleasePhysicsObject(cScene* world) {
    // Cleared before the base releases the bodies, so that the velocity methods cannot reach a
    // body that is gone.
    mActiveBody = nullptr;
    cPlayerWeapon::ReleasePhysicsObject(world);
}

// Answers for the body that moves the prop at present: body 1 after AttachBodies, body 0 after
// DetachBodies. Without bodies the velocity is zero.
COORD3 cPushable::GetLinearVelocity() const {
    return mActiveBody != nullptr ? mActiveBody->GetLinearVelocity() : COORD3{0.0f, 0.0f, 0.0f};
}

void cPushable::SetLinearVelocity(const COORD3& velocity) {
    if (mActiveBody != nullptr) GetPropPhysicsKit().SetLinearVelocity(*mActiveBody, velocity);
}

MATRIX44 cPushable::GetWorldMatrix() const {
    // While driven the transform leads and the bodies are steered after it in Update, so the
    // matrix is built from the transform. Otherwise the base decides.
    if (!IsDriven() || mOwnerProp->mTransform == nullptr) return cPlayerWeapon::GetWorldMatrix();
    return MATRIX44::FromQuatTranslation(mOwnerProp->mTransform->mRotation, mOwnerProp->mTransform->mPosition);
}

// Gives the moving role to body 1 and lets body 0 stand down. Without body 1 nothing changes. A
// null holder body is allowed and only skips the pairing.
void cPushable::AttachBodies(cPhysicsObject* body, const COORD3& position) {
    cPhysicsObject* body1 = GetBody(1);
    if (body1 == nullptr) return;
    cPhysicsObject* body0 = GetBody(0);
    const int32_t mode = GetItemCollisionMode(mOwnerProp->mItemDef);
    cPropPhysicsKit& kit = GetPropPhysicsKit();
    {
        // Held over the whole swap, so the simulation does not see one body changed and the other
        // not yet.
        cWorldLock lock;
        // A prop far from its pusher (a peer's late hand-over) comes to him rather than being dragged.
        if ((mOwnerProp->mTransform->mPosition - position).LengthSquared() > MOVE_TO_PUSHER_DISTANCE_SQ)
            mOwnerProp->SetPosition(position + COORD3{0.0f, MOVE_TO_PUSHER_LIFT, 0.0f});
        kit.SetFilter(*body1, ApplyCollisionMode(PUSHED_BODY_FILTER, mode));
        kit.SetMotionType(*body1, PROP_MOTION_DYNAMIC);
        mOwnerProp->mTransform->mFlag2 &= ~cDynamicProp::FLAG2_FROZEN_ONCE;
        StopBody(kit, *body1);
        // Pairs the prop with its holder for as long as the hold lasts; DetachBodies sets a new
        // lifetime for the same pair.
        if (body != nullptr) GetPushableServices().GroupPair(*body1, *body, cCollisionGroupManager::NO_EXPIRY);
        kit.UpdateFilter(*body1);
        if (body0 != nullptr) {
            // Body 0 is left weightless, at rest and limited in speed. DetachBodies restores its
            // gravity at once, while the speed limit stays until Update's countdown ends.
            kit.SetFilter(*body0, ApplyCollisionMode(0, mode));
            GetGameObjectServices().SetGravityFactor(*body0, GRAVITY_FACTOR_NONE);
            StopBody(kit, *body0);
            kit.SetMaxLinearSpeed(*body0, PUSHED_MAX_SPEED);
            kit.UpdateFilter(*body0);
        }
    }
    mActiveBody = body1;
}

// The counterpart of AttachBodies for pusher and rider alike. mRider must still be set when this
// runs, because the pairing below looks up the rider's body.
void cPushable::DetachBodies() {
    mDampingTimer = DAMPING_SECONDS;
    cPhysicsObject* body0 = GetBody(0);
    cPhysicsObject* body1 = GetBody(1);
    const int32_t mode = GetItemCollisionMode(mOwnerProp->mItemDef);
    cPropPhysicsKit& kit = GetPropPhysicsKit();
    {
        cWorldLock lock;
        if (body1 != nullptr) {
            kit.SetFilter(*body1, ApplyCollisionMode(0, mode));
            StopBody(kit, *body1);
            // The remembered pusher is used because GetPusher may already answer null by now. A
            // rider's body goes before it.
            cGameActor* pusher = mLastPusher.Get();
            cPhysicsObject* driver = mRider != nullptr   ? mRider->mPhysicsObject
                                     : pusher != nullptr ? GetPushableServices().GetProxyBody(*pusher)
                                                         : nullptr;
            if (driver != nullptr) GetPushableServices().GroupPair(*body1, *driver, -0.1f);
        }
        if (body0 != nullptr) {
            // Body 0 takes over: it becomes dynamic, has weight again and gets the filter that
            // body 1 had while the prop was held.
            kit.SetMotionType(*body0, PROP_MOTION_DYNAMIC);
            GetGameObjectServices().SetGravityFactor(*body0, GRAVITY_FACTOR_ONE);
            kit.SetFilter(*body0, ApplyCollisionMode(PUSHED_BODY_FILTER, mode));
            kit.UpdateFilter(*body0);
        }
        mActiveBody = body0;
    }
    Deactivate();
    mImpactHeading = 0.0f;
    mImpactStrength = 0.0f;
}

// ---- Taking and letting go ----

cGameActor* cPushable::GetPusher() const {
    // Being the parent is not enough: the actor must also count as pushing. A linked actor that is
    // not pushing gives null, and the prop is then treated as having no pusher.
    cGameActor* actor = GetParentActor();
    return actor != nullptr && GetPushableServices().IsPushing(*actor) ? actor : nullptr;
}

// The way in for both taking and letting go. The claim on the control word is made only for
// indices 0 to 3, as it has a bit set per player; the rest runs for other actors too.
void cPushable::SetPusher(cGameActor* actor, bool take) {
    if (actor == nullptr) return;
    if (actor->mIndex >= 0 && actor->mIndex <= 3 && mOwnerProp->mControl != nullptr)
        SetRenderLayerBits(*mOwnerProp->mControl, actor->mIndex, take ? CLAIM_PUSHING : 0, take);
    if (!take) {
        ReleasePusher(*actor);
        return;
    }
    AttachPusher(*actor);
    GetPushableServices().OnPushableTaken(*actor, *this);
    TakeSeatsForPlayer(actor->mIndex);
    // Set last, once the bodies are swapped and the seats taken. StopPushing clears the same two
    // flags.
    mOwnerProp->mTransform->mFlag |= FLAG_PUSHED;
    mOwnerProp->mTransform->mFlag2 |= FLAG2_PUSHED;
}

void cPushable::AttachPusher(cGameActor& actor) {
    cPushableServices& services = GetPushableServices();
    // Remembered beyond the hold itself, so that DetachBodies can still find the body to pair
    // with.
    mLastPusher = tActorHandle::Of(&actor);
    PrepareAttach(services.GetProxyBody(actor), actor.GetHeading(), GetPlayerWeaponServices().GetActorPosition(actor));
    // Activation needs a ready prop. Otherwise Update makes up for it, unless StopPushing cancels
    // it first.
    if (mOwnerProp->CheckFlag2(tPropFlags::FLAG2_READY))
        Activate();
    else
        mDeferredActivate = true;
    mHolder = actor.mIndex;
    mHeldTime = 0.0f;
    // Each of the two entries receives the result of the one before, starting from 1, so an actor
    // without bonuses ends with 1.
    float divisor = 1.0f;
    for (int32_t entry = 0; entry < 2; ++entry) divisor = services.FoldDamageBonus(actor, entry, divisor);
    // The divisor lives in sixteen bits of the reaction word; a bonus beyond 27 would overflow the scale.
    divisor = ClampF(divisor, 1.0f, MAX_DAMAGE_DIVISOR);
    // The fraction is cut off, so 2.75 is stored as 2. The value occupies bits 10 to 25 of the
    // reaction word; the ten bits below and the six above are kept.
    const uint32_t bits = static_cast<uint32_t>(static_cast<int16_t>(divisor)) & 0xFFFFu;
    mOwnerProp->mReaction = (mOwnerProp->mReaction & ~(0xFFFFu << 10)) | (bits << 10);
    mOwnerProp->SetOwnerActor(&actor);
}

// Common to pusher and rider. Offsets and impact values left by the previous holder are zeroed,
// and the last position and heading start from the prop's place and the new holder's heading.
void cPushable::PrepareAttach(cPhysicsObject* body, float heading, const COORD3& position) {
    mOwnerProp->mTransform->mFlag2 &= ~cDynamicProp::FLAG2_WAKES_ON_MOMENTUM;
    mOwnerProp->mTransform->mFlag &= ~cDynamicProp::FLAG_UNFROZEN_CLEARED;
    mHeadingOffset = mPushBack = mTargetHeadingOffset = mImpactDistance = mImpactTurn = 0.0f;
    mLastPosition = mOwnerProp->mTransform->mPosition;
    mLastHeading = heading;
    AttachBodies(body, position);
}

void cPushable::ReleasePusher(cGameActor& actor) {
    // Only the present pusher can let go; a call for another actor ends here. The release is
    // announced after StopPushing, when the bodies and flags are already those of a free prop.
    if (GetPusher() != &actor) return;
    StopPushing(actor);
    GetPushableServices().OnPushableReleased(actor, *this);
}

void cPushable::StopPushing(cGameActor& actor) {
    cPushableServices& services = GetPushableServices();
    // A prop let go before it became ready must not be activated by a later Update.
    mDeferredActivate = false;
    if (services.IsPushing(actor)) services.RefreshHeldItem(actor);
    DetachBodies();
    mHolder = HOLDER_NONE;
    // A hold shorter than the limit makes CanGrab refuse everybody until OnReleased clears the
    // mark. The minigame arena is exempt, so a pushable can be taken again there immediately.
    if (mHeldTime < QUICK_RELEASE_SECONDS && !services.IsMinigameArena()) mQuickRelease = true;
    mOwnerProp->mTransform->mFlag &= ~FLAG_PUSHED;
    mOwnerProp->mTransform->mFlag2 &= ~FLAG2_PUSHED;
}

// Finishes the release: the prop can be grabbed again, body 0 is unfrozen and becomes the active
// one, and the reset time starts from now. A null actor only leaves out the pairing.
void cPushable::OnReleased(cGameActor* actor) {
    mQuickRelease = false;
    mOwnerProp->mAttachLocatorType = 0;
    mOwnerProp->mResetTime = GetClockSeconds();
    cPhysicsObject* body0 = GetBody(0);
    if (body0 != nullptr) mOwnerProp->Unfreeze(mOwnerProp->mScene, body0);
    mActiveBody = body0;
    mOwnerProp->mTransform->mFlag &= ~cDynamicProp::FLAG_FROZEN;
    cPhysicsObject* proxy = actor != nullptr ? GetPushableServices().GetProxyBody(*actor) : nullptr;
    // The pair expires after a set time, unlike the one made on taking, so the former pusher and
    // the prop are bound only briefly.
    if (body0 != nullptr && proxy != nullptr) GetPushableServices().GroupPair(*body0, *proxy, RELEASE_GROUP_SECONDS);
}

bool cPushable::CanGrab(const cGameActor& actor) const {
    cPushableServices& services = GetPushableServices();
    if (mQuickRelease || mOwnerProp->mModelInstance == nullptr || GetParentActor() == &actor ||
        services.IsCarrying(actor))
        return false;
    const COORD3 actorPosition = GetPlayerWeaponServices().GetActorPosition(actor);
    const COORD3 toActor = actorPosition - mOwnerProp->mTransform->mPosition;
    // The distance must be strictly below the sum: a radius of 1.0 with an extra of 0.5 would
    // refuse an actor at exactly 1.5.
    const float reach = services.GetPickUpRadius(*this) + GRAB_REACH_EXTRA;
    if (toActor.Length() >= reach || services.IsGrabBlocked(actor, *this)) return false;
    // In the arena reach alone decides; height, side and tilt are not looked at.
    if (services.IsMinigameArena()) return true;
    const float hardpointHeight = GetWorldMatrix().TransformPoint(GetHardpoint(LOCATOR_RIGHT_BACK)).y;
    if (std::fabs(hardpointHeight - actorPosition.y) > GRAB_HEIGHT_TOLERANCE) return false;
    const float angleForPush = mPushableItem != nullptr ? mPushableItem->mAngleForPushDegrees * DEGREES : 0.0f;
    const float toActorHeading = std::atan2(toActor.x, toActor.z);
    // Refuses an actor standing ahead of the prop. With an angle of 60 degrees, somebody 30
    // degrees off its heading is refused and somebody directly behind, at 180, passes. With an
    // angle of zero only a place exactly ahead is refused.
    if (std::fabs(AngleDifference(toActorHeading, GetOwnerHeading())) <= angleForPush) return false;
    const COORD3 up = mOwnerProp->mTransform->mRotation.RotateVector({0.0f, 1.0f, 0.0f});
    // Measures the tilt from the x and y parts of the prop's up axis: (0, 1, 0) gives 0 and (1, 0,
    // 0) gives about 1.57.
    return std::fabs(std::atan2(up.x, up.y)) < UPRIGHT_TILT;
}

// ---- Passenger ----

void cPushable::SetPassenger(cGameActor* actor) {
    cPushableServices& services = GetPushableServices();
    cPropPhysicsKit& kit = GetPropPhysicsKit();
    if (cPhysicsObject* body = actor != nullptr ? services.GetProxyBody(*actor) : nullptr) {
        // Clears bits 1 and 3 of the new passenger's filter and keeps the others: 0x1F becomes
        // 0x15.
        kit.SetFilter(*body, kit.GetFilter(*body) & ~0xAu);
        kit.UpdateFilter(*body);
    }
    // Read before the handle is overwritten below, as the former passenger's body still has to get
    // its filter back. A null actor leaves the seat empty.
    cGameActor* previous = mPassenger.Get();
    if (cPhysicsObject* body = previous != nullptr ? services.GetProxyBody(*previous) : nullptr) {
        kit.SetFilter(*body, PASSENGER_FILTER);
        kit.UpdateFilter(*body);
    }
    mPassenger = tActorHandle::Of(actor);
}

// Only broadcasts the release. The handle is not cleared here, so it may still name the actor when
// this returns.
void cPushable::ReleasePassenger() {
    cGameActor* passenger = mPassenger.Get();
    if (passenger == nullptr) return;
    cAttachPropToPlayerBroadcastEvent event(20);
    event.mActor = passenger;
    event.mProp = mOwnerProp;
    event.mAttachType = ATTACH_KIND_RELEASE_PASSENGER;
    GetGameObjectServices().Broadcast(*mOwnerProp, event);
}

// ---- Expiry ----

void cPushable::Expire() {
    // A pusher goes through the same two steps as in ReleasePusher and is then told of the expiry
    // as well. The rider is dealt with only when nobody pushes.
    if (cGameActor* pusher = GetPusher()) {
        StopPushing(*pusher);
        GetPushableServices().OnPushableReleased(*pusher, *this);
        GetPushableServices().OnPropExpired(*pusher, *this);
    } else if (cZombieInfo* rider = mRider) {
        // The broadcast may free the rider at once: the hit keeps its own reference.
        cDetachPropFromZombieBroadcastEvent detach(rider, mOwnerProp);
        GetGameObjectServices().Broadcast(*mOwnerProp, detach);
        tHitInfo hit;
        hit.mVictimZombie = rider;
        hit.mSource = mOwnerProp;
        hit.mAttackType = EXPIRY_HIT_TYPE;
        hit.mDamage = 0.0f;
        hit.mImpactDirection = COORD3::SafeNormalize(rider->GetPosition() - mOwnerProp->mTransform->mPosition);
        hit.mContactPoint = rider->GetPosition();
        GetGameObjectServices().ProcessHit(*mOwnerProp, hit);
    }
    if (mPassenger.Get() != nullptr)
        ReleasePassenger();
    else
        DumpZombies(false, nullptr, -1, false);
    // The base comes last, because the steps above still need the prop's bodies, transform and
    // links.
    cPlayerWeapon::Expire();
}

// ---- Network ----

void cPushable::FillNetworkInfo(tNetworkInfo& out) const {
    cPlayerWeapon::FillNetworkInfo(out);
    const cGameActor* pusher = GetPusher();
    // Sends the actor pushing at this moment, which need not be the recorded owning player.
    out.mOwner = pusher != nullptr ? pusher->mIndex : OWNER_NONE;
    out.mActive = IsActiveWeapon();
}

bool cPushable::ApplyNetworkInfo(const tNetworkInfo& info) {
    // A peer may hand the pushable only to a real player, and only while it owns the prop itself.
    if (info.mOwner != OWNER_NONE) {
        const int32_t controller =
            mOwnerProp->mControl != nullptr ? static_cast<int32_t>(*mOwnerProp->mControl & 0x7u) : OWNER_NONE;
        // An owner of 4 is refused as out of range, and sender 2 is refused while the control word
        // names player 1. A refusal returns before the base sees the record, so nothing of it is
        // applied.
        if (info.mOwner < 0 || info.mOwner > 3 || (controller != OWNER_NONE && info.mSender != controller)) {
            dbLog("cPushable: refused a hand-over to player %d from player %d\n", info.mOwner, info.mSender);
            return false;
        }
        mOwningPlayer = info.mOwner;
        GetPushableServices().GiveToPlayer(info.mOwner, *this);
    }
    // The record can only switch the weapon on; an inactive one leaves the state as it is at this
    // point.
    if (info.mActive && !IsActiveWeapon()) Activate();
    return cPlayerWeapon::ApplyNetworkInfo(info);
}

// The same calls write and read, so their order is the layout: two bytes, then, if an event is
// carried, two 32-bit values. The locals start with this side's values, and reading replaces them.
bool cPushable::SerializeChildren(cSerializeStream& stream, uint32_t& cursor, int32_t argument) {
    uint8_t hasRider = mRider != nullptr ? 1 : 0;
    uint8_t carried = hasRider != 0 && stream.CarriesChildEvents(argument) ? 1 : 0;
    // Without a rider this holds -1, which is not written, because nothing is carried then.
    uint32_t zombieIndex = static_cast<uint32_t>(mRider != nullptr ? mRider->mZombieIndex : -1);
    uint32_t propId = static_cast<uint32_t>(mOwnerProp->GetInstanceId());
    if (!SerializeU8(stream, cursor, hasRider) || !SerializeU8(stream, cursor, carried)) return false;
    if (carried != 0 && (!SerializeU32(stream, cursor, zombieIndex) || !SerializeU32(stream, cursor, propId)))
        return false;
    if (!stream.IsReading()) return cPlayerWeapon::SerializeChildren(stream, cursor, argument);
    // A peer's event is sent on only when it names this prop and a zombie in play here.
    cZombieInfo* rider = nullptr;
    if (carried != 0 && hasRider != 0) {
        if (static_cast<int32_t>(propId) != mOwnerProp->GetInstanceId()) {
            dbLog("cPushable::SerializeChildren: a rider event for prop 0x%x refused by 0x%x\n", propId,
                  static_cast<uint32_t>(mOwnerProp->GetInstanceId()));
            return false;
        }
        rider = GetPushableServices().FindZombie(mOwnerProp->mScene, static_cast<int32_t>(zombieIndex));
        // A zombie that is unknown or out of play only drops the event, and reading continues. A
        // wrong prop id, by contrast, fails the whole record.
        if (rider != nullptr && !rider->IsActive()) rider = nullptr;
    }
    // The base's part is read before the event is sent, so a record that fails there starts no
    // ride.
    if (!cPlayerWeapon::SerializeChildren(stream, cursor, argument)) return false;
    if (rider != nullptr) {
        cZombieInteractWithObjectBroadcastEvent event;
        event.mAction = INTERACTION_RIDING;
        event.mZombie = rider;
        event.mProp = mOwnerProp;
        GetGameObjectServices().Broadcast(*mOwnerProp, event);
    }
    return true;
}

// ---- Breaking and zombies ----

bool cPushable::GetPieceItem(int32_t, const cBaseItem*& item, uint32_t& value, bool& flag) {
    const cEnvironmentManager* environment = mOwnerProp->GetEnvironment();
    const cAssetFactoryObject* lamp =
        environment != nullptr ? environment->FindItemDefinitionByHash(HashName("HotelLamp")) : nullptr;
    // Every piece is the same item, whatever its index. The cast relies on the asset of that name
    // being an item; without an environment or that asset the pointer stays null and the answer is
    // false.
    item = static_cast<const cBaseItem*>(lamp);
    value = 0;
    flag = false;
    return item != nullptr;
}

void cPushable::DetachFromZombie() {
    // With a rider only the registry pair is removed and mRider stays set, so the caller has to
    // clear it. ReleaseRider and Reset both do.
    if (mRider == nullptr) {
        cPortableProp::DetachFromZombie();
        return;
    }
    if (cZombiePropRegistry* registry = GetGameObjectServices().GetZombiePropRegistry(*mOwnerProp))
        registry->RemovePair(mRider, mOwnerProp);
}

// ---- The riding zombie ----

void cPushable::SetRider(cZombieInfo* zombie) {
    // Null merely forgets the rider: bodies and registry stay as they are, and ReleaseRider is the
    // full way to let go. A new rider is registered at once, but its bodies are joined in Update.
    mRider = zombie;
    if (zombie == nullptr) return;
    if (cZombiePropRegistry* registry = GetGameObjectServices().GetZombiePropRegistry(*mOwnerProp))
        registry->Add(zombie, mOwnerProp);
    mRiderPending = true;
}

void cPushable::AttachRiderBodies(cZombieInfo& zombie) {
    PrepareAttach(zombie.mPhysicsObject, zombie.mHeading, zombie.GetPosition());
}

void cPushable::UpdateRider() {
    if (mRider == nullptr) return;
    cPushableServices& services = GetPushableServices();
    cPhysicsObject* body1 = GetBody(1);
    // Handles a rider that gets or loses its body while it keeps the prop. Once it is ready, a
    // waiting rider is attached a single time; with nothing waiting there is nothing to do.
    if (services.IsRiderReady(*mRider) && body1 != nullptr) {
        if (!mRiderWaiting) return;
        AttachRiderBodies(*mRider);
        mRiderWaiting = false;
        // Tested although the default readiness check implies it, since a replaced service may
        // answer differently.
        if (mRider->mBodyPart != nullptr) mRider->mBodyPart->mHeldProp = mOwnerProp;
        uint32_t holdSet = 0;
        if (services.GetHoldAnimationSet(holdSet)) {
            mRider->mHoldAnimationSet = holdSet;
            mRider->PlayAnimation(RIDE_ANIM_STATE, holdSet);
        }
        return;
    }
    // The rider lost what it rides with: the prop is free until it is back.
    if (mRiderWaiting) return;
    // Both bodies leave the world before their roles are swapped back. mRider is kept, so the ride
    // resumes when the zombie is ready again.
    if (body1 != nullptr) services.RemoveFromWorld(*body1);
    if (cPhysicsObject* body0 = GetBody(0)) services.RemoveFromWorld(*body0);
    DetachBodies();
    mRiderWaiting = true;
}

void cPushable::ReleaseRider() {
    if (mRider == nullptr) return;
    // The rider's pointer has to last through both calls: DetachBodies pairs with its body, and
    // DetachFromZombie needs it to find the registry pair. That is why it is cleared at the end.
    DetachBodies();
    DetachFromZombie();  // with a rider this only takes the pair out of the registry
    mRider = nullptr;
}
