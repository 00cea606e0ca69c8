// The zombies' contacts in the running game: what the physics objects say of the zombies, and the
// drained contacts handed to the zombies' hit rules.
#include "source/common/ai/gameservices/zombiecontacts.h"

#include <cmath>

#include "library/physicslib/common/physicsobject.h"
#include "library/physicslib/common/physicsproxyobject.h"
#include "library/systemlib/common/debug.h"
#include "platform/physics/characterproxy.h"
#include "source/common/ai/actorrules.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/environmentmanager/bike.h"
#include "source/common/ai/environmentmanager/door.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/dynamicpropextension.h"
#include "source/common/ai/environmentmanager/pushable.h"
#include "source/common/ai/environmentmanager/rideables.h"
#include "source/common/ai/environmentmanager/rollable.h"
#include "source/common/ai/environmentmanager/vehicle.h"
#include "source/common/ai/gameservices/worldcollisionservices.h"
#include "source/common/ai/hitservices.h"
#include "source/common/ai/minigamemanager/minigamemanager.h"
#include "source/common/ai/minigamemanager/minigamewheelbarrow.h"
#include "source/common/ai/physics/actorproxies.h"
#include "source/common/ai/physics/worldcollisionlistener.h"
#include "source/common/ai/proptracker/proptracker.h"
#include "source/common/ai/zombiedamage.h"
#include "source/common/ai/zombieinfo.h"
#include "source/common/assets/assetmanagers/zombieassetphysicsmanager.h"
#include "source/common/assets/assetfactoryobjects/item/baseitem.h"
#include "source/common/assets/assetfactoryobjects/item/vehicleitems.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/core/scene.h"

namespace {

constexpr uint32_t TYPE_PROP = cWorldCollisionListener::TYPE_PROP;
constexpr uint32_t TYPE_ZOMBIE = cWorldCollisionListener::TYPE_ZOMBIE;
constexpr uint32_t TYPE_VEHICLE = cWorldCollisionListener::TYPE_VEHICLE;
constexpr float KMH_PER_MS = 3.6f;

COORD3 PropPosition(const cDynamicProp& prop) {
    return prop.mTransform != nullptr ? prop.mTransform->mPosition : COORD3(0.0f, 0.0f, 0.0f);
}

COORD3 PropAxis(const cDynamicProp& prop, const COORD3& axis) {
    return prop.mTransform != nullptr ? prop.mTransform->mRotation.RotateVector(axis) : axis;
}

COORD3 PropVelocity(const cDynamicProp& prop) {
    const cPhysicsObject* body = prop.GetPhysicsObject();
    return body != nullptr ? body->GetLinearVelocity() : COORD3(0.0f, 0.0f, 0.0f);
}

constexpr uint32_t FLAG_THROWN = 0x2000;  // the record's thrown flag, set where a throw is received
constexpr int32_t RELEASED_STATE = 2;

// The damage a thrown prop deals: the impact strength of combat's weapons.
float ThrownDamage(cAIManager* ai, const cDynamicProp& prop) {
    return ai != nullptr ? ai->GetHitServices().GetThrowStrength(&prop) : 0.0f;
}

// One list for the running game: contacts come from the one physics world of the game scene. It
// holds the pairs of one frame's contacts, so that a pair reacts at most once a frame and the next
// frame's contacts find the list empty again.
cZombiePropContactList gPropContacts;
uint32_t gPropContactsFrame = 0;

// The first contact of each kind is logged, as the props log theirs.
enum eContactKind {
    CONTACT_ZOMBIE,
    CONTACT_VEHICLE,
    CONTACT_PUSHABLE,
    CONTACT_PROP,
    CONTACT_OTHER,
    CONTACT_REACTION,
    CONTACT_MOVING_PROP,
    NUM_CONTACT_KINDS
};
int32_t gContactCounts[NUM_CONTACT_KINDS] = {};
const cDynamicProp* gLastThrownContact = nullptr;

void LogFirstContact(eContactKind kind, const cZombieInfo& zombie, const char* other, const COORD3& at) {
    if (++gContactCounts[kind] != 1) return;
    dbLog("[PHYS] First zombie contact with %s: zombie %d at (%.2f, %.2f, %.2f)\n", other, zombie.GetZombieIndex(),
          double(at.x), double(at.y), double(at.z));
}

}  // namespace

cZombieInfo* GetZombieOfObject(const cPhysicsObject* object) {
    if (object == nullptr || object->mType != TYPE_ZOMBIE) return nullptr;
    cPhysicsObject* proxy = const_cast<cPhysicsObject*>(object)->AsKind1();
    if (proxy == nullptr) return nullptr;
    auto* zombie = static_cast<cZombieInfo*>(static_cast<cPhysicsProxyObject*>(proxy)->mProxyOwner);
    return zombie != nullptr && zombie->IsInUse() ? zombie : nullptr;
}

cZombiePropContactList& GetZombiePropContactList(cScene& scene) {
    if (scene.GetFrameCount() != gPropContactsFrame) {
        gPropContactsFrame = scene.GetFrameCount();
        gPropContacts.Clear();
    }
    return gPropContacts;
}

void FillVehicleContact(cScene&, cVehicle& vehicle, tZombieVehicleContact& out) {
    cDynamicProp* prop = vehicle.GetOwner();
    out.mVehicle = &vehicle;
    out.mSource = prop;
    out.mDriver = vehicle.GetDriver();
    out.mDriverIncapacitated = out.mDriver != nullptr && out.mDriver->IsDown();
    if (prop != nullptr) {
        out.mPosition = PropPosition(*prop);
        out.mVelocity = PropVelocity(*prop);
        out.mForward = PropAxis(*prop, COORD3(0.0f, 0.0f, 1.0f));
        out.mSide = PropAxis(*prop, COORD3(1.0f, 0.0f, 0.0f));
        out.mYaw = std::atan2(out.mForward.x, out.mForward.z);
        out.mItemName = prop->GetName();
    }
    out.mIsBike = vehicle.VehicleAsBike() != nullptr;
    if (const cVehicleItem* item = vehicle.mItem) {
        out.mDamageFactor = item->mDamagePerKMH;
        out.mBaseDamage = item->mDamageFlat;
        out.mThresholdScale = item->mDamageHitReactionSpeedModifier;
        out.mSpeedOffset = item->mDamageHitReactionSpeedPadd;
        out.mTopSpeed = item->mVehicleTopSpeed / KMH_PER_MS;
    }
    // No vehicle item carries a weight value yet: 0 uses the item's threshold scale. The vehicle
    // kind, the bounding height and the attachments are the vehicles' to give.
}

void FillPropContact(cScene& scene, cDynamicProp& prop, tZombiePropContact& out) {
    out.mProp = &prop;
    out.mPosition = PropPosition(prop);
    out.mVelocity = PropVelocity(prop);
    cDynamicPropExtension* extension = prop.GetExtension();
    if (cDoor* door = extension != nullptr ? extension->AsDoor() : nullptr) {
        out.mIsMovingDoor = door->IsMotionStarted();
        out.mDoorPivot = PropPosition(prop);
    }
    out.mHolder = prop.GetParentAsActor();
    out.mHolderAlive = out.mHolder != nullptr && !out.mHolder->IsDown();
    const uint32_t flags = prop.mTransform != nullptr ? prop.mTransform->mFlag : 0u;
    out.mThrown = (flags & FLAG_THROWN) != 0;
    // The owner's state of the prop is its throw kind (2 is the released state). The environment's
    // release handling keeps a let-go prop released for a time; until it does, a thrown prop counts
    // as released while its flight lasts, so that a thrown prop at rest deals no blow.
    int32_t kind = 0, valueB = 0;
    float valueA = 0.0f, valueC = 0.0f;
    bool throwFlag = false;
    cGameActor* target = nullptr;
    prop.GetThrowState(kind, valueA, valueB, throwFlag, valueC, target);
    const bool inFlight = (flags & cDynamicProp::FLAG_LAUNCHED) != 0;
    out.mOwnerState = inFlight && out.mThrown && kind < RELEASED_STATE ? RELEASED_STATE : kind;
    // The receiver of a throw names the thrower as the prop's owner; the prop tracker remembers the
    // last thrower of props thrown otherwise.
    cAIManager* ai = scene.GetAIManager();
    out.mThrower = prop.GetOwnerActor();
    if (out.mThrower == nullptr && ai != nullptr) out.mThrower = ai->GetHitServices().GetPropLastThrower(&prop);
    out.mThrownDamage = ThrownDamage(ai, prop);
    const cPlayerActor* local = scene.GetPlayer(scene.GetLocalUserPlayer());
    out.mThrownByLocalPlayer = out.mThrower != nullptr && out.mThrower == static_cast<const cGameActor*>(local);
}

void FillPushableContact(cDynamicProp& prop, cPushable& pushable, tZombiePushableContact& out, cScene* scene,
                         const cZombieInfo* zombie) {
    out.mSource = &prop;
    out.mPushable = &pushable;
    out.mDriver = pushable.GetPusher();
    out.mDriverAlive = out.mDriver != nullptr && !out.mDriver->IsDown();
    out.mDriverAnimState = out.mDriver != nullptr ? out.mDriver->GetStatusInfo().GetCurrentAnimState() : -1;
    out.mPosition = PropPosition(prop);
    out.mItemName = prop.GetName();
    // Just after a zombie took a seat the pushable catches no other until its delay runs out.
    out.mAttachReadiness = pushable.CanAttachZombie() ? 0.0f : 1.0f;
    // The front plane, the catching and the crush volume are the pushables' to give; until they do, no
    // contact counts as a front one.
    // In the arena a cart hurts nobody; while the wheelbarrow's clock runs it strikes nobody, and no
    // zombie takes a seat while a load tips or just after it was seen carried.
    out.mArenaMode = GetPushableServices().IsMinigameArena();
    cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    cMiniGameManager* minigames = ai != nullptr ? ai->GetMiniGameManager() : nullptr;
    const auto* wheelbarrow =
        minigames != nullptr && minigames->GetCurrentMiniGame() == cMiniGameWheelbarrow::TYPE
            ? dynamic_cast<const cMiniGameWheelbarrow*>(minigames->GetMiniGameByType(cMiniGameWheelbarrow::TYPE))
            : nullptr;
    if (wheelbarrow == nullptr) return;
    out.mArenaTimerRunning = wheelbarrow->IsTimerRunning();
    out.mMinigameRefusesZombie =
        wheelbarrow->IsTipping() || (zombie != nullptr && !wheelbarrow->IsZombieNotCarried(zombie->GetZombieIndex()));
}

namespace {

// What the special contact reactions read of the other body: the prop it stands for, its item's
// weight and the body's largest half extent. Every body takes impacts: the physics objects keep no
// impact query of their own yet.
void FillContactObject(cPhysicsObject* other, cDynamicProp* prop, tZombieContactObject& out) {
    out.mBody = other;
    out.mProp = prop;
    out.mTakesImpacts = true;
    if (prop == nullptr) return;
    const cPhysicsItem* item = prop->mItemDef != nullptr ? prop->mItemDef->As<cPhysicsItem>() : nullptr;
    out.mItemWeight = item != nullptr ? item->mWeight : 0.0f;
    if (const cPhysicsObject* body = prop->GetPhysicsObject()) {
        tOrientedBox box;
        body->GetOrientedBox(box, 0.0f);
        out.mHalfExtent = std::fmax(box.mHalfExtents.x, std::fmax(box.mHalfExtents.y, box.mHalfExtents.z));
    }
}

// A prop moved by an actor or driven along: where it stands and faces, how fast it goes, the contact's
// distance from its front plane (through its centre, across its forward axis) and the speed bands and
// damage of a vehicle item (a plain item strikes with the bands' defaults and no damage of its own).
void FillMovingProp(cDynamicProp& prop, cGameActor* attacker, const COORD3& point, tZombieMovingProp& out) {
    out.mProp = &prop;
    out.mPosition = PropPosition(prop);
    out.mForward = PropAxis(prop, COORD3(0.0f, 0.0f, 1.0f));
    out.mSide = PropAxis(prop, COORD3(1.0f, 0.0f, 0.0f));
    out.mVelocity = PropVelocity(prop);
    out.mOwnerHeading = std::atan2(out.mForward.x, out.mForward.z);
    out.mAttacker = attacker;
    out.mAttackerIncapacitated = attacker != nullptr && attacker->IsDown();
    out.mFrontPlaneDistance = Dot(point - out.mPosition, out.mForward);
    if (const cVehicleItem* item = prop.mItemDef != nullptr ? prop.mItemDef->As<cVehicleItem>() : nullptr) {
        out.mThresholdScale = item->mDamageHitReactionSpeedModifier;
        out.mDamageFactor = item->mDamagePerKMH;
        out.mBaseDamage = item->mDamageFlat;
    }
}

// A blast-launched zombie's touch of another zombie runs the push its launch installed.
void RunLaunchContact(cZombieInfo& launched, cZombieInfo& other) {
    const tZombieUpdateInfo* info = launched.GetUpdateInfo();
    if (info != nullptr && info->mLaunchContact != nullptr) info->mLaunchContact(&launched, &other);
}

}  // namespace

bool DispatchZombieContact(cScene& scene, cPhysicsObject* a, cPhysicsObject* b, const tCollisionReport& report) {
    cZombieInfo* zombieA = GetZombieOfObject(a);
    cZombieInfo* zombieB = GetZombieOfObject(b);
    if (zombieA == nullptr && zombieB == nullptr) return false;
    const COORD3& point = report.mPosition;
    if (zombieA != nullptr && zombieB != nullptr) {
        LogFirstContact(CONTACT_ZOMBIE, *zombieA, "a zombie", point);
        RunLaunchContact(*zombieA, *zombieB);
        RunLaunchContact(*zombieB, *zombieA);
        zombieA->OnZombieContact(*zombieB, point);
        return true;
    }
    cZombieInfo& zombie = zombieA != nullptr ? *zombieA : *zombieB;
    cPhysicsObject* other = zombieA != nullptr ? b : a;
    cDynamicProp* prop = other != nullptr && (other->mType == TYPE_PROP || other->mType == TYPE_VEHICLE)
                             ? GetOwningProp(other)
                             : nullptr;
    // An impaled zombie or a flung ragdoll decides its own contact with anything but the actors, whose
    // holds and throws keep touching it.
    tZombieContactObject object;
    FillContactObject(other, prop, object);
    const bool actorBody = other != nullptr && other->mType == cWorldCollisionListener::TYPE_PLAYER;
    if (!actorBody && zombie.ReactToContact(object, point)) {
        LogFirstContact(CONTACT_REACTION, zombie, prop != nullptr ? prop->GetName() : "the world", point);
        return true;
    }
    if (prop == nullptr) {
        LogFirstContact(CONTACT_OTHER, zombie, "the world", point);
        return true;
    }
    cDynamicPropExtension* extension = prop->GetExtension();
    if (cVehicle* vehicle = extension != nullptr ? extension->AsVehicle() : nullptr) {
        tZombieVehicleContact contact;
        FillVehicleContact(scene, *vehicle, contact);
        LogFirstContact(CONTACT_VEHICLE, zombie, prop->GetName(), point);
        zombie.OnVehicleContact(contact, &point);
        return true;
    }
    if (cPushable* pushable = extension != nullptr ? extension->AsPushable() : nullptr) {
        tZombiePushableContact contact;
        FillPushableContact(*prop, *pushable, contact, &scene, &zombie);
        LogFirstContact(CONTACT_PUSHABLE, zombie, prop->GetName(), point);
        zombie.OnPushableContact(contact, point);
        return true;
    }
    // A rollable strikes as a prop linked to the actor riding it, or as one an actor set rolling.
    if (cRollable* rollable = extension != nullptr ? extension->AsRollable() : nullptr) {
        cGameActor* rider = rollable->GetActorInsideUs();
        // One at rest strikes nobody, whoever set it rolling last.
        constexpr float ROLLING_SPEED_SQ = 0.01f;
        const COORD3 velocity = PropVelocity(*prop);
        cGameActor* mover = rider != nullptr                             ? rider
                            : Dot(velocity, velocity) > ROLLING_SPEED_SQ ? prop->GetOwnerActor()
                                                                         : nullptr;
        if (mover != nullptr) {
            tZombieMovingProp moving;
            FillMovingProp(*prop, mover, point, moving);
            LogFirstContact(CONTACT_MOVING_PROP, zombie, prop->GetName(), point);
            if (rider != nullptr)
                zombie.OnLinkedPropImpact(moving, point);
            else
                zombie.OnActorPropImpact(moving, point);
            return true;
        }
    }
    tZombiePropContact contact;
    FillPropContact(scene, *prop, contact);
    tZombieMovingProp driven;
    if (extension != nullptr && extension->AsKCTrain() != nullptr) {
        FillMovingProp(*prop, nullptr, point, driven);
        contact.mDriven = &driven;
    }
    LogFirstContact(CONTACT_PROP, zombie, prop->GetName(), point);
    // A thrown prop in flight is logged at its first zombie contact.
    if (contact.mThrown && contact.mOwnerState >= RELEASED_STATE && gLastThrownContact != prop) {
        gLastThrownContact = prop;
        dbLog("[PHYS] Thrown %s meets zombie %d: thrown damage %.1f, by the local player %d\n", prop->GetName(),
              zombie.GetZombieIndex(), double(contact.mThrownDamage), contact.mThrownByLocalPlayer ? 1 : 0);
    }
    GetZombiePropContactList(scene).Report(zombie, contact, 0, point, point);
    return true;
}

int32_t GatherZombieBodyContacts(const cZombieInfo* zombie, tZombieContact* out, int32_t capacity) {
    if (zombie == nullptr || out == nullptr || capacity <= 0 || zombie->mPhysicsProxy == nullptr) return 0;
    const cZombieProxyObject* proxy = zombie->mPhysicsProxy->mProxy;
    const physics::cBody* body = proxy != nullptr ? proxy->GetRigidBody() : nullptr;
    if (body == nullptr) return 0;
    physics::tBodyProxyContact points[physics::MAX_PROXY_CONTACTS];
    const int32_t found = physics::FindProxyContactsWithBody(body, points, physics::MAX_PROXY_CONTACTS);
    int32_t count = 0;
    const physics::cCharacterProxy* last = nullptr;
    for (int32_t i = 0; i < found; ++i) {
        // The points come proxy by proxy: a new proxy opens the next contact.
        if (points[i].proxy != last) {
            if (count == capacity) break;
            last = points[i].proxy;
            tZombieContact& contact = out[count++];
            contact = tZombieContact{};
            contact.mKind = tZombieContact::KIND_RIGID;
            contact.mOtherPosition = COORD3(points[i].proxyPosition.x, points[i].proxyPosition.y, points[i].proxyPosition.z);
        }
        tZombieContact& contact = out[count - 1];
        if (contact.mPointCount == tZombieContact::MAX_POINTS) continue;
        contact.mNormals[contact.mPointCount++] = COORD3(points[i].normal.x, points[i].normal.y, points[i].normal.z);
    }
    return count;
}
