// The world collision filter table, collision modes and the default kit operations of dynamic props.
#include "source/common/ai/environmentmanager/dynamicpropphysics.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "library/physicslib/common/physicslib.h"
#include "library/physicslib/common/physicsobject.h"
#include "library/renderlib/common/modelarchive.h"
#include "library/renderlib/common/renderobject.h"
#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/hash.h"
#include "library/systemlib/common/timer.h"
#include "platform/physics/physics.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/itemclassqueries.h"
#include "source/common/ai/environmentmanager/proputilities.h"
#include "source/common/ai/physics/worldcollisionfilter.h"
#include "source/common/ai/physics/worldphysics.h"
#include "source/common/assets/assetfactoryobjects/item/baseitem.h"
#include "source/common/assets/assetfactoryobjects/item/gameobjectitems.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/audio/audiomanager.h"
#include "source/common/audio/propaudioemitter.h"
#include "source/common/core/scene.h"

namespace {

// Ties the hash of a filter's full name to its collision mask. The table is built at compile time,
// so a lookup compares integers and no name text is hashed at run time.
struct tWorldCollisionFilter {
    uint32_t mNameHash;
    uint32_t mMask;
};

// The prefix is joined to the name before hashing, so a caller must look up the hash of the whole
// text, WORLDCOLLISIONFILTER_ included; the hash of the short name finds nothing.
#define WORLD_COLLISION_FILTER_ENTRY(name, mask) {HashName("WORLDCOLLISIONFILTER_" #name), mask},
constexpr tWorldCollisionFilter WORLD_COLLISION_FILTER_TABLE[] = {
    WORLD_COLLISION_FILTERS(WORLD_COLLISION_FILTER_ENTRY)};
#undef WORLD_COLLISION_FILTER_ENTRY
// Breaks the build when the filter list and its count constant drift apart.
static_assert(sizeof(WORLD_COLLISION_FILTER_TABLE) / sizeof(WORLD_COLLISION_FILTER_TABLE[0]) ==
              NUM_WORLD_COLLISION_FILTERS);

// ApplyCollisionMode leaves at most one of these two bits set in a mask.
constexpr uint32_t CAMERA_BLOCK_BIT = 0x400;
constexpr uint32_t CAMERA_TRANSPARENT_BIT = 0x400000;

// Returns null both for a null item and for an item that is not a physics item, so callers need
// one test and then choose their own default.
const cPhysicsItem* PhysicsItemOf(const cBaseItem* item) {
    return item != nullptr ? item->As<cPhysicsItem>() : nullptr;
}

physics::tVector ToKit(const COORD3& v) { return physics::tVector{v.x, v.y, v.z}; }

// The kit in use until SetPropPhysicsKit names another, and again after it is given null, so gKit
// is never null.
cPropPhysicsKit gDefaultKit;
cPropPhysicsKit* gKit = &gDefaultKit;

}  // namespace

// An unknown hash gives 0, which a caller cannot tell from a table entry whose mask is 0.
uint32_t GetWorldCollisionFilter(uint32_t nameHash) {
    for (const tWorldCollisionFilter& entry : WORLD_COLLISION_FILTER_TABLE)
        if (entry.mNameHash == nameHash) return entry.mMask;
    return 0;
}

// Rewrites the two camera bits and passes the rest of the mask through. With mode 1, 0x401 becomes
// 0x400001; with mode 2 that turns back into 0x401; any other mode leaves 0x1. Applying the same
// mode twice changes nothing more, and SetCollisionMode relies on this to skip needless updates.
uint32_t ApplyCollisionMode(uint32_t mask, int32_t mode) {
    switch (mode) {
        case 1: return (mask & ~CAMERA_BLOCK_BIT) | CAMERA_TRANSPARENT_BIT;
        case 2: return (mask & ~CAMERA_TRANSPARENT_BIT) | CAMERA_BLOCK_BIT;
        default: return mask & ~(CAMERA_BLOCK_BIT | CAMERA_TRANSPARENT_BIT);
    }
}

// The item's camera interaction mode is its collision mode: how the camera treats the body.
int32_t GetItemCollisionMode(const cBaseItem* item) {
    const cPhysicsItem* physicsItem = PhysicsItemOf(item);
    return physicsItem != nullptr ? physicsItem->mCameraInteractionMode : 0;
}

// Looks up the mask by the item's collision name hash, then lays the item's camera mode over it.
// An item without physics data gets 0, with no bits set at all.
uint32_t GetItemCollisionFilter(const cBaseItem* item) {
    const cPhysicsItem* physicsItem = PhysicsItemOf(item);
    if (physicsItem == nullptr) return 0;
    return ApplyCollisionMode(GetWorldCollisionFilter(physicsItem->mCollisionBits),
                              physicsItem->mCameraInteractionMode);
}

// Does nothing without a physics world. Lock and unlock each fetch the world anew, so the world
// must stay the same one between the two calls.
void cPropPhysicsKit::LockWorld() {
    if (physics::cWorld* world = physics::cWorld::Get()) world->Lock();
}

void cPropPhysicsKit::UnlockWorld() {
    if (physics::cWorld* world = physics::cWorld::Get()) world->Unlock();
}

bool cPropPhysicsKit::HasEntity(const cPhysicsObject& object) { return object.GetEntity() != nullptr; }

// The number is cast unchecked, so it must be a value of eMotionType.
void cPropPhysicsKit::SetMotionType(cPhysicsObject& object, int32_t motionType) {
    object.SetMotionType(static_cast<eMotionType>(motionType));
}

void cPropPhysicsKit::RestoreMotionType(cPhysicsObject& object) { object.RestoreMotionType(); }

int32_t cPropPhysicsKit::GetMotionType(const cPhysicsObject& object) { return object.GetMotionType(); }

// Stores the mask only. Freeze, Unfreeze and SetHidden follow it with UpdateFilter so that the
// world takes the new mask into account.
void cPropPhysicsKit::SetFilter(cPhysicsObject& object, uint32_t filter) { object.mMask = filter; }

uint32_t cPropPhysicsKit::GetFilter(const cPhysicsObject& object) { return object.mMask; }

void cPropPhysicsKit::UpdateFilter(cPhysicsObject& object) { object.UpdateCollisionFilterFull(); }

// The quality is a prop quality number, translated to the physics library's own by the factory. An
// object without a body is left alone.
void cPropPhysicsKit::SetQuality(cPhysicsObject& object, int32_t quality) {
    if (physics::cBody* body = object.GetEntity())
        physics::SetQuality(body, cPhysicsObjectFactory::KitQuality(quality));
}

void cPropPhysicsKit::SetLinearVelocity(cPhysicsObject& object, const COORD3& velocity) {
    object.SetLinearVelocity(velocity);
}

void cPropPhysicsKit::SetAngularVelocity(cPhysicsObject& object, const COORD3& velocity) {
    object.SetAngularVelocity(velocity);
}

void cPropPhysicsKit::ApplyLinearImpulse(cPhysicsObject& object, const COORD3& impulse) {
    object.ApplyLinearImpulse(impulse);
}

void cPropPhysicsKit::ApplyAngularImpulse(cPhysicsObject& object, const COORD3& impulse) {
    object.ApplyAngularImpulse(impulse);
}

void cPropPhysicsKit::Activate(cPhysicsObject& object) {
    if (physics::cBody* body = object.GetEntity()) physics::Activate(body);
}

// An object without a body counts as inactive, so callers that wake neighbours only for active
// bodies skip it.
bool cPropPhysicsKit::IsActive(const cPhysicsObject& object) {
    const physics::cBody* body = object.GetEntity();
    return body != nullptr && physics::IsActive(body);
}

// State 1 wakes the bodies round this one, so that something leaning or resting on a prop that has
// just been frozen or hidden is simulated again instead of sleeping on. Any other state is
// accepted and does nothing.
void cPropPhysicsKit::SetWorldActivation(cPhysicsObject& object, int32_t state) {
    // Bodies settle by themselves: only the waking needs doing.
    physics::cWorld* world = physics::cWorld::Get();
    physics::cBody* body = object.GetEntity();
    if (state != 1 || world == nullptr || body == nullptr) return;
    // The query fills at most this many entries, so in a dense pile the bodies beyond them are not
    // woken here.
    constexpr int32_t MAX_NEIGHBOURS = 32;
    constexpr float MARGIN = 0.05f;
    physics::tVector min, max;
    physics::GetAabb(body, min, max);
    // Resting bodies may lie a hair apart, so the box grows on every side: one reaching from 0 to
    // 1 on an axis is queried from -0.05 to 1.05.
    min = physics::tVector{min.x - MARGIN, min.y - MARGIN, min.z - MARGIN};
    max = physics::tVector{max.x + MARGIN, max.y + MARGIN, max.z + MARGIN};
    const physics::cBody* found[MAX_NEIGHBOURS];
    const int32_t count = world->QueryAabb(min, max, found, MAX_NEIGHBOURS);
    // The query finds the body itself in its own box as well; it is skipped so that this call does
    // not wake it. The cast is needed because the query hands out const bodies while waking
    // changes them.
    for (int32_t i = 0; i < count; ++i)
        if (found[i] != body) physics::Activate(const_cast<physics::cBody*>(found[i]));
}

void cPropPhysicsKit::SetMaxLinearSpeed(cPhysicsObject& object, float speed) { object.SetMaxLinearVelocity(speed); }

void cPropPhysicsKit::SetMaxAngularSpeed(cPhysicsObject& object, float speed) { object.SetMaxAngularVelocity(speed); }

COORD3 cPropPhysicsKit::GetPosition(const cPhysicsObject& object) { return object.GetPosition(); }

void cPropPhysicsKit::SetPosition(cPhysicsObject& object, const COORD3& position) { object.SetPosition(position); }

// Makes the two objects pass through each other for the given seconds, counted from now. When the
// pair is not added, the filters need no refresh and nothing else happens.
void cPropPhysicsKit::IgnoreCollisions(cPhysicsObject& a, cPhysicsObject& b, float seconds, float now) {
    if (!GetCollisionIgnorePairs().Add(&a, &b, seconds, now)) return;
    // Pairs the broadphase already holds are dropped now, not when the two part.
    UpdateFilter(a);
    UpdateFilter(b);
}

// Sweeps the object's own shape towards the given point, so the caller must first put the body
// where the sweep is to start, as CastOutOfWall does. Returns the number of hits written, 0
// without a body or without room for hits.
int32_t cPropPhysicsKit::CastBody(cPhysicsObject& object, const COORD3& to, tPropCastHit* hits, int32_t maxHits) {
    physics::cBody* body = object.GetEntity();
    if (body == nullptr || maxHits <= 0) return 0;
    // The local array has room for MAX_CAST_HITS, so a larger request is cut to that.
    if (maxHits > MAX_CAST_HITS) maxHits = MAX_CAST_HITS;
    tShapeCastHit found[MAX_CAST_HITS];
    const float margin = physics::GetShapeMargin(physics::GetShape(body));
    const int32_t count = WorldConvexShapeCast(&object, &object, to, margin, found, maxHits);
    for (int32_t i = 0; i < count; ++i) hits[i] = tPropCastHit{found[i].mObject, found[i].mDistance, found[i].mNormal};
    return count;
}

// Tests a temporary sphere against the world. With no world, or with a radius of zero or less,
// there is nothing to test and the place counts as clear.
bool cPropPhysicsKit::IsSphereClear(const COORD3& centre, float radius) {
    physics::cWorld* world = physics::cWorld::Get();
    if (world == nullptr || radius <= 0.0f) return true;
    physics::cShape* sphere = physics::CreateSphereShape(radius);
    physics::tTransform pose;
    pose.position = ToKit(centre);
    physics::tShapeHit hit;
    // One contact already settles the answer, so room for a single hit is enough.
    const int32_t count = world->GetShapeContacts(sphere, pose, &hit, 1);
    physics::DestroyShape(sphere);
    return count == 0;
}

// Null brings the default kit back. The pointer is kept and not owned: a kit passed here must live
// until it is replaced.
void SetPropPhysicsKit(cPropPhysicsKit* kit) { gKit = kit != nullptr ? kit : &gDefaultKit; }

cPropPhysicsKit& GetPropPhysicsKit() { return *gKit; }

// While true, Throw still launches the prop but sends nothing to the sound sink.
bool gPropThrowSoundsOff = false;

namespace {

// Only the event name reaches the audio manager from here; the position, the basis, the bank and
// the role in the sound serve sinks that replace this one.
void PostThrowSoundToAudioManager(const tPropThrowSound& sound) {
    // The audio manager keeps named posts until the engine plays positional events.
    cAudioManager::Instance().PostAudioEvent(sound.mEvent, "SubMixPostfix", 0);
}
// Never null, since the setter puts the default in place of null; Throw therefore calls it
// untested. The debug line sink below may be null, and Launch tests it.
void (*gThrowSoundSink)(const tPropThrowSound&) = PostThrowSoundToAudioManager;
void (*gDebugLineSink)(const COORD3&, const COORD3&, float) = nullptr;

}  // namespace

void SetPropThrowSoundSink(void (*sink)(const tPropThrowSound& sound)) {
    gThrowSoundSink = sink != nullptr ? sink : PostThrowSoundToAudioManager;
}

void SetPropDebugLineSink(void (*sink)(const COORD3& from, const COORD3& to, float seconds)) { gDebugLineSink = sink; }

// Builds a unit front along the throw and a unit up square to it, as near to world up as the front
// allows. For (0, 3, 4) the front is (0, 0.6, 0.8), the normalised side is (-1, 0, 0) and the up
// comes out as (0, 0.8, -0.6).
void GetThrowSoundBasis(const COORD3& direction, COORD3& front, COORD3& up) {
    const COORD3 worldUp(0.0f, 1.0f, 0.0f);
    front = COORD3(0.0f, 0.0f, 1.0f);
    up = worldUp;
    const float length = std::sqrt(Dot(direction, direction));
    // Written as a negated test so that a NaN length also ends here, leaving the default basis of
    // +z front and +y up.
    if (!(length > 1e-6f)) return;
    front = direction * (1.0f / length);
    const COORD3 side = Cross(front, worldUp);
    const float sideLength = std::sqrt(Dot(side, side));
    // A throw straight up or down is parallel to world up, so the cross product vanishes and gives
    // no side. +z is square to such a front and serves as the up.
    if (!(sideLength > 1e-6f)) {
        up = COORD3(0.0f, 0.0f, 1.0f);
        return;
    }
    up = Cross(side * (1.0f / sideLength), front);
}

// Throw calls this with a thrower at hand, so its sounds carry one of the two roles of the line
// below; the first answer is for callers without an actor.
const char* GetActorAudioRole(const cGameActor* actor) {
    if (actor == nullptr) return "Zombie";
    return actor->IsPlayer() ? "Player" : "Default";
}

// Gives the ignore pairs the scene's elapsed time, against which their durations run. Without a
// scene they stay as they are.
void AdvancePropIgnorePairs(const cScene* scene) {
    if (scene != nullptr) GetCollisionIgnorePairs().Advance(scene->GetElapsedSeconds());
}

// ---- The physics of cDynamicProp ----

namespace {

// The world lock held for one block of body changes.
class cWorldLockScope {
public:
    // The destructor unlocks on every way out of the block, early returns included.
    explicit cWorldLockScope(cPropPhysicsKit& kit) : mKit(kit) { mKit.LockWorld(); }
    ~cWorldLockScope() { mKit.UnlockWorld(); }
    // A copy would unlock the world a second time.
    cWorldLockScope(const cWorldLockScope&) = delete;
    cWorldLockScope& operator=(const cWorldLockScope&) = delete;

private:
    // Held by reference so that the unlock goes to the kit that locked, even if another kit is set
    // in between.
    cPropPhysicsKit& mKit;
};

// The mask each body starts from. CreateDynamicPhysics clears it for bodies that are not dynamic
// and swaps it for the item's own filter on a single dynamic body.
constexpr uint32_t DYNAMIC_PROP_FILTER = 0x13CDBFB;
// The same bit as CAMERA_TRANSPARENT_BIT: a prop the camera sees through stays so while frozen.
constexpr uint32_t FROZEN_FILTER_KEPT_BIT = 0x400000;
constexpr int32_t WAKING_QUALITY = 2;
constexpr float DETACH_SPIN_XZ = 0.05f;
constexpr float DETACH_SPIN_Y = 0.01f;
constexpr int32_t HIT_KIND_STATIC = 1;
constexpr int32_t HIT_KIND_PROP = 2;
// The least vertical share of a unit normal that counts as floor, about 26 degrees from upright at
// most.
constexpr float FLOOR_NORMAL = 0.9f;
constexpr float CAST_MIN_FRACTION = 0.1f;
constexpr float STAND_PROBE_STEP = 0.3048037f;  // one foot beyond the stand node
constexpr float STAND_PROBE_LIFT = 0.1f;
constexpr int32_t STATION_KIND_STAND = 1;
const QUAT OARSAW_ROTATION(0.141067f, 0.0f, 0.0f, 0.99f);

// Scales 24 random bits, which a float holds exactly, to a fraction from 0 to just under 1. Bits
// of 0x800000 give 0.5, so the range -0.05 to 0.05 yields 0. An empty or reversed range returns
// low, though a random number is then not drawn.
float RandomInRange(float low, float high) {
    if (high - low < 1e-20f) return low;
    return low + (high - low) * (static_cast<float>(Rand(0) & 0xFFFFFFu) / 16777216.0f);
}

// Visits the single body if there is one, otherwise the array. A prop uses one or the other,
// depending on whether creation found one description or several. Empty array entries are passed
// over.
template <typename Function>
void ForEachBody(cDynamicProp& prop, Function&& function) {
    if (prop.mPhysicsObject != nullptr) {
        function(*prop.mPhysicsObject);
        return;
    }
    for (int32_t i = 0; prop.mPhysicsObjects != nullptr && i < prop.mNumPhysicsObjects; ++i)
        if (prop.mPhysicsObjects[i] != nullptr) function(*prop.mPhysicsObjects[i]);
}

// The dynamic props attached in the game object's slots.
template <typename Function>
void ForEachChild(cDynamicProp& prop, Function&& function) {
    cDynamicPropExtension* extension = prop.GetExtension();
    if (extension == nullptr) return;
    tParentLink* slots = extension->GetAttachSlots();
    // The prop itself is left out: FreezeAll and UnfreezeAll recurse through here and would not
    // end on a slot that points back at its own prop.
    for (int32_t i = 0; slots != nullptr && i < extension->GetNumAttachSlots(); ++i)
        if (cDynamicProp* child = slots[i].mChild.GetProp(); child != nullptr && child != &prop) function(*child);
}

// What the out-of-wall cast met: 1 static geometry, 2 a prop whose IsActive holds, else 0.
int32_t CastHitKind(const tPropCastHit& hit) {
    // A hit of kind 0 does not stop the cast in CastOutOfWall, so the prop is carried past it.
    if (hit.mObject == nullptr) return 0;
    if (hit.mObject->mType == cPhysicsObjectFactory::TYPE_STATIC) return HIT_KIND_STATIC;
    if (hit.mObject->mType == cPhysicsObjectFactory::TYPE_DYNAMIC_PROP && hit.mObject->mOwner != nullptr) {
        cProp* owner = static_cast<cProp*>(hit.mObject->mOwner);
        cProp* dynamic = owner->AsDynamicProp();
        if (dynamic != nullptr && static_cast<cDynamicProp*>(dynamic)->IsActive()) return HIT_KIND_PROP;
    }
    return 0;
}

}  // namespace

// Unmoveable items are refused by both Freeze and Unfreeze, so their bodies keep the state they
// were created in. A prop without physics data may freeze.
bool cDynamicProp::MayFreeze() const {
    const cPhysicsItem* item = PhysicsItemOf(mItemDef);
    return item == nullptr || !item->mUnmoveable;
}

float cDynamicProp::GetPushValue() const {
    // Items carry no push value of their own yet: every prop is pushed with the unit value.
    return 1.0f;
}

namespace {

// Prefers the model of the prop's own instance and falls back to the one its handle names. The
// result may be null, and callers test for it.
const cModel* ModelOf(const cProp& prop) {
    return prop.mModelInstance != nullptr ? prop.mModelInstance->GetModel()
                                          : cSubmitRender::Instance().GetModel(prop.mModelHandle);
}

// The item's shape kind for its model meshes: a mesh, a hull or a sphere; any other is a hull.
int32_t ItemShapeKind(const cPhysicsItem* item) {
    // Without an item the kind is 3, the hull. A collision type such as 7, which is none of the
    // three, also ends as 3.
    const int32_t kind = item != nullptr ? item->mCollisionType : 3;
    return kind == 0 || kind == 3 || kind == 11 ? kind : 3;
}

constexpr int32_t SHAPE_KIND_SPHERE = 11;

// The fixed mass properties of the "donuts" prop: the kit's own figures for its shape are off.
constexpr float DONUTS_FRICTION = 0.99999994f;
const COORD3 DONUTS_CENTRE_OF_MASS(3.2526379e-10f, 0.00026590755f, 2.4526938e-11f);
// A symmetric 3x3 matrix, so it reads the same by rows and by columns.
constexpr float DONUTS_INERTIA[9] = {0.0010270092f,  4.1976674e-12f, 2.6685670e-12f, 4.1976674e-12f, 0.0018342823f,
                                     1.3928809e-12f, 2.6685670e-12f, 1.3928809e-12f, 0.0010270092f};

}  // namespace

// Read when a body is created, so a new value reaches later bodies only and leaves existing ones
// at their mass.
float gGlobalPropMass = cDynamicProp::DEFAULT_BODY_MASS;

// Returns the index of the mesh that stands for the whole prop, or -1 when there is no model or no
// mesh. A lone mesh is taken whatever its name; among several the named collision mesh is sought,
// and mesh 0 is the last resort.
int32_t cDynamicProp::FindMainCollisionMesh() const {
    const cModel* model = ModelOf(*this);
    if (model == nullptr || model->GetNumMeshes() <= 0) return -1;
    if (model->GetNumMeshes() == 1) return 0;
    // A prop with a parent item is one part of a shared model, so its extension says which mesh is
    // its own; the names would give the same mesh for each part.
    if (mParentItemDef != nullptr) return mExtension != nullptr ? mExtension->GetMeshIndexToEnable() : -1;
    int32_t mesh = FindModelMeshIndex(*model, "COL_MAINShape");
    if (mesh < 0) mesh = FindModelMeshIndex(*model, "meshCOL_MAINShape");
    return mesh < 0 ? 0 : mesh;
}

// Fills out with one description per body to build and returns their number. Descriptions from
// GatherCollisionDescriptions win; the model's meshes are turned to only when there are none.
// mTransform must be set, because each description copies the prop's pose from it.
int32_t cDynamicProp::GatherDynamicCollisionDescriptions(tCollisionDescription* out, int32_t capacity) const {
    if (out == nullptr || capacity <= 0) return 0;
    int32_t count = GatherCollisionDescriptions(out);
    if (count > 0) return std::min(count, capacity);
    const cModel* model = ModelOf(*this);
    // Skinned models give no mesh bodies: their vertices follow the bones, which a fixed shape
    // would not.
    if (model == nullptr || (model->mFlags & cModel::FLAG_SKINNED) != 0 || model->GetNumMeshes() <= 0) return 0;
    const int32_t shapeKind = ItemShapeKind(PhysicsItemOf(mItemDef));
    // Remembered so that running out of room is logged once at the end and not per mesh.
    bool full = false;
    auto add = [&](int32_t mesh) {
        // Lets the result of a mesh search be passed straight in, with -1 for a mesh that was not
        // found.
        if (mesh < 0) return;
        if (count >= capacity) {
            full = true;
            return;
        }
        tCollisionDescription& description = out[count++];
        description = tCollisionDescription{};
        description.mShapeType = COLLISION_SHAPE_MESH;
        description.mShapeKind = shapeKind;
        description.mSource = model->GetMesh(mesh);
        description.mMeshIndex = mesh;
        description.mPosition = mTransform->mPosition;
        description.mRotation = mTransform->mRotation;
    };
    if (mExtension != nullptr && mExtension->AsHelicopter() != nullptr) {
        for (int32_t i = 0; i < model->GetNumMeshes(); ++i)
            if (model->GetMesh(i)->mCollision) add(i);
        // A loaded model keeps its collision meshes in a list of their own, outside the drawn ones.
        const tModelArchiveData* archive = model->GetArchiveData();
        const int32_t collisionMeshes =
            archive != nullptr && archive->mCollisionMeshes != nullptr ? archive->mNumCollisionMeshes : 0;
        for (int32_t i = 0; i < collisionMeshes; ++i) {
            if (count >= capacity) {
                full = true;
                break;
            }
            tCollisionDescription& description = out[count++];
            description = tCollisionDescription{};
            description.mShapeType = COLLISION_SHAPE_MESH;
            description.mShapeKind = shapeKind;
            description.mSource = &archive->mCollisionMeshes[i];
            description.mPosition = mTransform->mPosition;
            description.mRotation = mTransform->mRotation;
        }
    } else if (mExtension != nullptr && mExtension->AsPushable() != nullptr && model->GetNumMeshes() > 1) {
        // A pushable is pushed by its own body: without it the prop gets no physics at all.
        const int32_t push = FindModelMeshIndex(*model, "COL_PUSHShape");
        if (push < 0) return 0;
        // The main mesh is added first, so it becomes body 0, the one CreateDynamicPhysics
        // returns. When the model lacks it, the push mesh is the only body.
        add(FindModelMeshIndex(*model, "COL_MAINShape"));
        add(push);
    } else if (IsActive()) {
        // An active prop gets a body for each mesh, while the branch below gives a plain prop just
        // its main one.
        for (int32_t i = 0; i < model->GetNumMeshes(); ++i) add(i);
    } else {
        add(FindMainCollisionMesh());
    }
    if (full) dbLog("Dynamic prop %s has more meshes than %d descriptions\n", GetName(), capacity);
    return count;
}

// Builds the prop's bodies: gathers the descriptions, completes each with the item's figures, has
// the factory make an object under a name of its own, then brings flags, carry layer and collision
// mode into line. Returns the first body, or null when there is no transform, nothing to build, or
// the factory yields no object.
cPhysicsObject* cDynamicProp::CreateDynamicPhysics(cScene* world, const char* name, int32_t index, bool forceKeyframed,
                                                   cPhysicsObject** subObjects) {
    if (world != nullptr) mScene = world;
    if (name == nullptr) name = GetName();
    if (mTransform == nullptr) return nullptr;
    // A prop that has its body array returns the first body instead of building again; passing an
    // array of one's own asks for a new build.
    if (mPhysicsObjects != nullptr && subObjects == nullptr) return mPhysicsObjects[0];
    tCollisionDescription descriptions[MAX_COLLISION_DESCRIPTIONS];
    int32_t count = GatherDynamicCollisionDescriptions(descriptions, MAX_COLLISION_DESCRIPTIONS);
    // The model sets the count; a prop has room for no more than eight bodies.
    if (count > MAX_DYNAMIC_BODIES) {
        dbLog("Dynamic prop %s has %d collision descriptions: only the first %d are used\n", name, count,
              MAX_DYNAMIC_BODIES);
        count = MAX_DYNAMIC_BODIES;
    }
    if (count <= 0) return nullptr;
    cPropPhysicsKit& kit = GetPropPhysicsKit();
    const cPhysicsItem* item = PhysicsItemOf(mItemDef);
    uint32_t& flag = mTransform->mFlag;
    uint32_t& flag2 = mTransform->mFlag2;
    // A prop already marked frozen gets keyframed bodies even when the caller does not force them.
    const bool dynamic = !(forceKeyframed || (flag & FLAG_FROZEN) != 0);
    if ((flag2 & FLAG2_WAKES_ON_MOMENTUM) != 0 || !dynamic) flag2 |= FLAG2_FROZEN_ONCE;
    // A passed array holds MAX_DYNAMIC_BODIES entries and passes to the prop.
    if (count > 1) SetPhysicsObjectArray(count, subObjects != nullptr ? subObjects : new cPhysicsObject*[count]);
    // The scene's own factory comes first, and the shared one serves props without a scene or
    // world physics. If that is null too, the creation below fails and null is returned.
    cPhysicsObjectFactory* factory = mScene != nullptr && mScene->GetWorldPhysics() != nullptr
                                         ? mScene->GetWorldPhysics()->GetObjectFactory()
                                         : GetPhysicsObjectFactory();
    const cModel* model = mModelInstance != nullptr ? mModelInstance->GetModel() : nullptr;
    for (int32_t i = 0; i < count; ++i) {
        tCollisionDescription& description = descriptions[i];
        char objectName[3 * NAME_LENGTH];
        // A mesh of the collision list has no drawn index: it names its body by its own record.
        const tModelMesh* mesh =
            model != nullptr && description.mMeshIndex >= 0 ? model->GetMesh(description.mMeshIndex)
            : description.mShapeType == COLLISION_SHAPE_MESH ? static_cast<const tModelMesh*>(description.mSource)
                                                             : nullptr;
        char meshName[16];
        // Eight hex digits and the terminator fit the 16 bytes. With name crate, mesh hash 0xabcd
        // and index 0 the object is called crate@0000abcd@0. The index is the caller's and not the
        // loop's, so the bodies of one prop differ by their mesh hash.
        std::snprintf(meshName, sizeof(meshName), "%08x", mesh != nullptr ? mesh->mNameHash : 0u);
        // An appliance's tread body carries the prop's name as well, so that each appliance's is its own.
        if (mExtension != nullptr && mExtension->AsAppliance() != nullptr && mesh != nullptr &&
            mesh->mNameHash == HashName("meshCOL_tred"))
            std::snprintf(objectName, sizeof(objectName), "%s@%s@%d@%s", name, meshName, index, GetName());
        else
            std::snprintf(objectName, sizeof(objectName), "%s@%s@%d", name, meshName, index);
        // The values for an ordinary moving body; the branches for frozen and waking props further
        // down overwrite them, so they must come after this.
        description.mMotionType = static_cast<eMotionType>(PROP_MOTION_DYNAMIC);
        description.mMask = DYNAMIC_PROP_FILTER;
        if (item != nullptr) {
            description.mFriction = item->mFriction;
            description.mRestitution = item->mRestitution;
        }
        description.mFlagByte = (mSpawnBits & 0x2) != 0 ? 1 : 0;
        // Minigames keep the fixed mass: their props are tuned to it.
        description.mMass =
            item != nullptr && !GetDynamicPropServices().IsMinigameRunning() ? gGlobalPropMass : DEFAULT_BODY_MASS;
        description.mQualityKind = item != nullptr ? item->mCollidableQuality : 0;
        description.mRecentlyHit = (mStateBits & STATE_RECENTLY_HIT) != 0 && mThrowKind == 2;
        if (description.mShapeType == COLLISION_SHAPE_MESH && description.mShapeKind == SHAPE_KIND_SPHERE) {
            // The sphere round the mesh's bounding box, as the physics object factory builds it.
            const float radius = mesh != nullptr
                                     ? std::max({mesh->mBoxMax.x - mesh->mBoxMin.x, mesh->mBoxMax.y - mesh->mBoxMin.y,
                                                 mesh->mBoxMax.z - mesh->mBoxMin.z}) *
                                           0.5f
                                     : 0.0f;
            description.mExtents = COORD3(radius, radius, radius);
            if (mExtension != nullptr) mExtension->OnRollRadius(radius);
        }
        // Compares the name passed in, which is the prop's own only when the caller gave null.
        if (std::strcmp(name, "donuts") == 0) {
            description.mFriction = DONUTS_FRICTION;
            description.mCentreOfMass = DONUTS_CENTRE_OF_MASS;
            std::copy(std::begin(DONUTS_INERTIA), std::end(DONUTS_INERTIA), description.mInertia);
            description.mHasMassProperties = true;
        }
        // A body that is not dynamic starts with an empty mask. A prop that wakes on momentum is
        // keyframed as well but keeps its mask.
        if (!dynamic) {
            description.mMask = 0;
            description.mMotionType = static_cast<eMotionType>(PROP_MOTION_KEYFRAMED);
        } else if ((flag2 & FLAG2_WAKES_ON_MOMENTUM) != 0) {
            description.mQualityKind = WAKING_QUALITY;
            description.mMotionType = static_cast<eMotionType>(PROP_MOTION_KEYFRAMED);
        }
        cPhysicsObject* object =
            factory != nullptr ? factory->CreateDynamicObject(HashName(objectName), description, false) : nullptr;
        if (object == nullptr) {
            // Only the first i entries have been filled, so the count is cut to them and loops
            // such as ForEachBody do not read the rest. The bodies made so far stay with the prop.
            mNumPhysicsObjects = i;
            return nullptr;
        }
        object->SetOwner(this);
        if (kit.HasEntity(*object)) kit.SetMaxAngularSpeed(*object, MAX_ANGULAR_SPEED);
        if (count == 1) {
            mPhysicsObject = object;
            mNumPhysicsObjects = 1;
            if (!dynamic) flag |= FLAG_FROZEN;
            // Done after creation, so the item's filter replaces the general one. Bodies in an
            // array keep the general mask here, and a frozen body keeps its empty one.
            if (dynamic && item != nullptr) kit.SetFilter(*object, GetItemCollisionFilter(mItemDef));
        } else {
            mPhysicsObjects[i] = object;
        }
    }
    if (model != nullptr && model->FindLocator(LOCATORTYPE_INTERACT_ICON, ANY_NAME) != nullptr)
        flag2 |= FLAG2_INTERACT_ICON;
    flag2 |= FLAG2_PHYSICS_CREATED;
    if (GetPropClocks().mWorldClock != nullptr) mFadeStartTicks = GetPropClocks().mWorldClock();
    mCarryKind = PropKindToLayer(item != nullptr ? item->mAttachPropToBoneType : 0);
    if (mExtension != nullptr) {
        cDynamicProp* parent = mExtension->mParentLink.mParent.GetProp();
        if (parent != nullptr &&
            (parent->GetExtension() == nullptr || parent->GetExtension()->AsComboStation() == nullptr)) {
            // A part fixed to a parent that is not a combo station is shown at once. The last
            // argument of 0 leaves its bodies alone, so only visibility and sound change.
            SetHidden(false, mScene, 0);
            flag |= FLAG_ATTACHED_AT_CREATION | FLAG_INTERACTIVE;
        }
    }
    // Cleared first so that the flag follows the spawn bit even when physics is created again.
    flag &= ~FLAG_ITEM_ACTIVE;
    if ((mSpawnBits & 0x2) != 0) flag |= FLAG_ITEM_ACTIVE;
    if (IsActive())
        mStateBits |= STATE_ACTIVE_AT_PHYSICS;
    else
        mStateBits &= ~STATE_ACTIVE_AT_PHYSICS;
    // Comes after the bodies exist, because the mode is written into a body's filter as well as
    // into the prop's bits.
    SetCollisionMode(GetItemCollisionMode(mItemDef));
    if (tDynamicPropTransform* record = GetDynamicTransform()) record->mFlag3 |= FLAG3_PHYSICS_PRESENT;
    return mPhysicsObject != nullptr ? mPhysicsObject : mPhysicsObjects[0];
}

// Keeps the mode in bits 5 and 6 of mTextureBits, so mode 2 is stored as 0x40, and mirrors it in
// the body's camera bits. Without a body just the stored bits change. The world is told only when
// the filter really differs, which spares a needless refresh.
void cDynamicProp::SetCollisionMode(int32_t mode) {
    mTextureBits = (mTextureBits & ~0x60u) | ((static_cast<uint32_t>(mode) & 0x3u) << 5);
    cPhysicsObject* object = cProp::GetPhysicsObject();
    if (object == nullptr) return;
    cPropPhysicsKit& kit = GetPropPhysicsKit();
    const uint32_t filter = ApplyCollisionMode(kit.GetFilter(*object), mode);
    if (filter == kit.GetFilter(*object)) return;
    kit.SetFilter(*object, filter);
    kit.UpdateFilter(*object);
}

void cDynamicProp::RestoreCollisionMode() { SetCollisionMode(GetItemCollisionMode(mItemDef)); }

// The body stays in the world: what it gets back is its own motion type, the item's filter and the
// item's collision mode. SetHidden uses this to bring a hidden prop back.
void cDynamicProp::RemoveFromPhysicsWorld() {
    cPhysicsObject* object = cProp::GetPhysicsObject();
    if (object == nullptr) return;
    cPropPhysicsKit& kit = GetPropPhysicsKit();
    {
        cWorldLockScope lock(kit);
        kit.RestoreMotionType(*object);
        kit.SetFilter(*object, GetItemCollisionFilter(mItemDef));
        // The filter just set already holds the item's camera bits, so this leaves it as it is and
        // serves to bring the stored mode into line.
        SetCollisionMode(GetItemCollisionMode(mItemDef));
    }
    kit.UpdateFilter(*object);
}

// Stops one body and makes it keyframed under the given filter. It does not set FLAG_FROZEN: the
// flag also guards the entry here, so setting it would keep the prop's remaining bodies from
// freezing. FreezeAll sets it after the last one.
void cDynamicProp::Freeze(cScene*, cPhysicsObject* object, bool keepQuality, uint32_t filter) {
    cPropPhysicsKit& kit = GetPropPhysicsKit();
    if (object == nullptr || !kit.HasEntity(*object) || mTransform == nullptr ||
        (mTransform->mFlag & FLAG_FROZEN) != 0 || !MayFreeze())
        return;
    {
        cWorldLockScope lock(kit);
        kit.SetMotionType(*object, PROP_MOTION_KEYFRAMED);
        mTransform->mFlag2 |= FLAG2_FROZEN_ONCE;
        kit.SetLinearVelocity(*object, COORD3(0.0f, 0.0f, 0.0f));
        kit.SetAngularVelocity(*object, COORD3(0.0f, 0.0f, 0.0f));
        uint32_t newFilter = filter;
        // A filter of 0 thus becomes 0x400000 on a body that had this bit, and such a body takes
        // the frozen quality even when keepQuality is false.
        if ((kit.GetFilter(*object) & FROZEN_FILTER_KEPT_BIT) != 0) {
            kit.SetQuality(*object, FROZEN_QUALITY);
            newFilter |= FROZEN_FILTER_KEPT_BIT;
        } else if (keepQuality) {
            kit.SetQuality(*object, FROZEN_QUALITY);
        }
        if (mExtension != nullptr && mExtension->AsPlayerWeapon() != nullptr) newFilter += PLAYER_WEAPON_FREEZE_FILTER;
        kit.SetFilter(*object, newFilter);
    }
    kit.UpdateFilter(*object);
    // Bodies touching this one may be asleep or rely on its motion, so they are woken once the
    // change is complete.
    if (kit.IsActive(*object)) kit.SetWorldActivation(*object, 1);
}

// Freezes the prop's own bodies, then the props attached to it, each of which does the same for
// its own attachments.
void cDynamicProp::FreezeAll(cScene* world) {
    if (mTransform == nullptr) return;
    ForEachBody(*this, [&](cPhysicsObject& object) { Freeze(world, &object, false, 0); });
    ForEachChild(*this, [&](cDynamicProp& child) { child.FreezeAll(world); });
    // Must stay last: Freeze returns at once for a prop that already carries the flag.
    mTransform->mFlag |= FLAG_FROZEN;
}

// The reverse of Freeze for one body, with no velocity left over from before. It needs FLAG_FROZEN
// still set, so UnfreezeAll clears that only after the last body. A hidden prop is refused and
// keeps its hidden motion type and filter.
void cDynamicProp::Unfreeze(cScene*, cPhysicsObject* object) {
    cPropPhysicsKit& kit = GetPropPhysicsKit();
    if (object == nullptr || !kit.HasEntity(*object) || mTransform == nullptr || IsHidden() != 0 ||
        (mTransform->mFlag & FLAG_FROZEN) == 0 || !MayFreeze())
        return;
    mTransform->mFlag &= ~FLAG_UNFROZEN_CLEARED;
    mUnfrozenWord = -1;
    {
        cWorldLockScope lock(kit);
        kit.RestoreMotionType(*object);
        kit.SetLinearVelocity(*object, COORD3(0.0f, 0.0f, 0.0f));
        kit.SetAngularVelocity(*object, COORD3(0.0f, 0.0f, 0.0f));
        kit.SetFilter(*object, GetItemCollisionFilter(mItemDef));
        // The item's filter brings the item's camera bits with it, so the prop's own mode has to
        // be laid over it again.
        SetCollisionMode(GetCollisionMode());
    }
    // A body that has just become movable could otherwise sleep on where it was held and not fall.
    kit.Activate(*object);
    if (kit.IsActive(*object)) kit.SetWorldActivation(*object, 0);
    kit.UpdateFilter(*object);
}

void cDynamicProp::UnfreezeAll(cScene* world) {
    if (mTransform == nullptr) return;
    // A pushable keeps its other bodies as they are: only the body it is pushed by moves again.
    if (cPhysicsObject* pushBody = mExtension != nullptr ? mExtension->GetPushableBody() : nullptr) {
        cPropPhysicsKit& kit = GetPropPhysicsKit();
        {
            cWorldLockScope lock(kit);
            kit.RestoreMotionType(*pushBody);
            kit.SetFilter(*pushBody, GetItemCollisionFilter(mItemDef));
        }
        kit.UpdateFilter(*pushBody);
        // Attached props are not visited on this path; they stay frozen if they were.
        mTransform->mFlag &= ~FLAG_FROZEN;
        return;
    }
    ForEachBody(*this, [&](cPhysicsObject& object) { Unfreeze(world, &object); });
    ForEachChild(*this, [&](cDynamicProp& child) { child.UnfreezeAll(world); });
    // Cleared after the loop, since Unfreeze does nothing once the flag is gone.
    mTransform->mFlag &= ~FLAG_FROZEN;
}

// Switches visibility and sound in any case, and the body only if allowPhysics is not 0, a body
// exists and the extension is neither player weapon nor vehicle. Hiding fixes the body under the
// hidden filter; showing gives it the carried filter or its ordinary state.
void cDynamicProp::SetHidden(bool hidden, cScene*, int32_t allowPhysics) {
    // Player weapons and vehicles keep their bodies as they are.
    const bool keepsBodies =
        mExtension != nullptr && (mExtension->AsPlayerWeapon() != nullptr || mExtension->AsVehicle() != nullptr);
    if (mExtension != nullptr) mExtension->OnHiddenChanged(hidden);
    cPhysicsObject* object = cProp::GetPhysicsObject();
    const bool changeBodies = !keepsBodies && allowPhysics != 0 && object != nullptr;
    cPropPhysicsKit& kit = GetPropPhysicsKit();
    if (hidden) {
        SetVisible(false);
        if (mAudioEmitter != nullptr) mAudioEmitter->SetHidden(true);
        if (!changeBodies) return;
        {
            cWorldLockScope lock(kit);
            kit.SetMotionType(*object, PROP_MOTION_FIXED);
            kit.SetFilter(*object, HIDDEN_PROP_FILTER);
        }
        // Whatever leaned on the prop loses its support with the new filter, so the neighbours are
        // woken.
        if (kit.IsActive(*object)) kit.SetWorldActivation(*object, 1);
        kit.UpdateFilter(*object);
        return;
    }
    if (mAudioEmitter != nullptr) mAudioEmitter->SetHidden(false);
    SetVisible(true);
    if (!changeBodies) return;
    // Only a prop parented to an actor, with an extension that is neither rollable nor pushable,
    // counts as carried. The others take the path that restores motion type and item filter.
    const bool carried = GetParentAsActor() != nullptr && mExtension != nullptr &&
                         mExtension->AsRollable() == nullptr && mExtension->AsPushable() == nullptr;
    if (carried) {
        kit.SetFilter(*object, CARRIED_PROP_FILTER);
        kit.UpdateFilter(*object);
    } else {
        RemoveFromPhysicsWorld();
    }
    if (kit.IsActive(*object)) kit.SetWorldActivation(*object, 0);
}

// Sends the prop off with the given velocities, unfreezing it first if need be. Without a
// transform or any physics nothing happens.
void cDynamicProp::Launch(const COORD3& linearVelocity, const COORD3& angularVelocity) {
    if (mTransform == nullptr || (!HasActivePhysics() && mPhysicsObjects == nullptr)) return;
    // Has to come before the velocities are set, because Unfreeze resets both to zero.
    if ((mTransform->mFlag & FLAG_FROZEN) != 0) UnfreezeAll(mScene);
    mTransform->mFlag2 |= FLAG2_COPY_ACTIVE_POSE;
    // The flight bit is set on the first launch alone; launching again while the flag stands
    // changes just the velocities.
    if ((mTransform->mFlag & FLAG_LAUNCHED) == 0) {
        mTransform->mFlag |= FLAG_LAUNCHED;
        mFlightBits |= 0x1;
    }
    if (gDebugLineSink != nullptr)
        gDebugLineSink(mTransform->mPosition, mTransform->mPosition + linearVelocity, LAUNCH_DEBUG_LINE_SECONDS);
    cProp::SetAngularVelocity(angularVelocity);
    cProp::SetLinearVelocity(linearVelocity);
}

// Launches the prop on behalf of an actor, who may be null: then there is no AI notice, no ignore
// pair, no sound and no throw frame. A prop without a body is not launched, yet its throw frame is
// still recorded.
void cDynamicProp::Throw(cGameActor* thrower, const COORD3& linearVelocity, const COORD3& angularVelocity) {
    cPropPhysicsKit& kit = GetPropPhysicsKit();
    cPhysicsObject* body = cProp::GetPhysicsObject();
    if (thrower != nullptr) {
        if (GetDynamicPropServices().IsHeldBy(*this, *thrower)) {
            if (cAIManager* ai = mScene != nullptr ? mScene->GetAIManager() : nullptr)
                ai->OnPropThrown(reinterpret_cast<tAIWord>(thrower), reinterpret_cast<tAIWord>(this));
        } else if (thrower->mProxy != nullptr && body != nullptr) {
            // The prop starts right beside the thrower, so without this it could strike the
            // thrower's own body on the way out.
            kit.IgnoreCollisions(*body, *thrower->mProxy, THROW_IGNORE_SECONDS, SceneSeconds());
        }
    }
    if (body != nullptr || mPhysicsObjects != nullptr) {
        Launch(linearVelocity, angularVelocity);
        if (thrower != nullptr && !gPropThrowSoundsOff && mTransform != nullptr) {
            tPropThrowSound sound;
            // The event is the item's audio name with Throw added, so an audio name of Crate posts
            // CrateThrow.
            std::snprintf(sound.mEvent, sizeof(sound.mEvent), "%sThrow", GetAudioName(mItemDef));
            sound.mPosition = mTransform->mPosition;
            GetThrowSoundBasis(linearVelocity, sound.mFront, sound.mUp);
            const cPhysicsItem* item = PhysicsItemOf(mItemDef);
            sound.mBank = item != nullptr ? PooledText(item->mAudioFilename) : "";
            sound.mSubMixPostfix = GetActorAudioRole(thrower);
            gThrowSoundSink(sound);
        }
    }
    // The scene time as a frame number at 30 per second, rounded to the nearest: 2.5 seconds give
    // 75, and 1.01 seconds give 30.
    if (thrower != nullptr && thrower->mGameScene != nullptr)
        mThrowFrame = static_cast<int32_t>(thrower->mGameScene->GetElapsedSeconds() * 30.0f + 0.5f);
}

// Makes the actor the owner and freezes the prop if it is carried. The owner is recorded even
// without a transform; the rest needs one.
void cDynamicProp::PickUp(cGameActor* actor) {
    mStateBits &= ~0x4;
    SetOwnerActor(actor);
    if (mTransform == nullptr) return;
    // Either a carry layer other than the default or an actor as parent is enough to count as
    // carried.
    const bool carried = mCarryKind != LAYER_DEFAULT || GetParentAsActor() != nullptr;
    if (carried && (mTransform->mFlag & FLAG_FROZEN) == 0) FreezeAll(mScene);
    mStateBits &= ~STATE_RECENTLY_HIT;
    mTransform->mFlag &= ~FLAG_DYNAMIC_LIGHTING;
    if (cDynamicProp* linked = GetLinked(); linked != nullptr && linked->mTransform != nullptr)
        linked->mTransform->mFlag |= FLAG_LAUNCHED;
}

// Lets go of the prop where it is, without a push. The carrier is ignored for a while, since the
// two usually overlap at this moment, and the frozen bodies are set moving again.
void cDynamicProp::ReleaseFromCarrier(cGameActor* actor) {
    mResetTime = SceneSeconds();
    cPhysicsObject* body = cProp::GetPhysicsObject();
    if (actor != nullptr && actor->mProxy != nullptr && body != nullptr)
        GetPropPhysicsKit().IgnoreCollisions(*body, *actor->mProxy, THROW_IGNORE_SECONDS, SceneSeconds());
    // A player weapon that still has an owner stays frozen, as it has not become a loose prop.
    const bool heldWeapon =
        mExtension != nullptr && mExtension->AsPlayerWeapon() != nullptr && GetOwnerActor() != nullptr;
    if (mTransform != nullptr && (mTransform->mFlag & FLAG_FROZEN) != 0 && !heldWeapon) UnfreezeAll(mScene);
}

// Restores the speed limits and the carry layer, then hands over the release. With an extension
// its OnReleased decides what follows; without one ReleaseFromCarrier is called directly.
void cDynamicProp::ResetCarryState(cGameActor* actor) {
    // A carried prop may have been slowed or spun up by its carrier: it leaves with the usual limits.
    if (cPhysicsObject* body = cProp::GetPhysicsObject()) {
        cPropPhysicsKit& kit = GetPropPhysicsKit();
        kit.SetMaxLinearSpeed(*body, RELEASED_MAX_LINEAR_SPEED);
        kit.SetMaxAngularSpeed(*body, MAX_ANGULAR_SPEED);
    }
    ResetCarryLayer();
    if (mExtension != nullptr)
        mExtension->OnReleased(actor);
    else
        ReleaseFromCarrier(actor);
}

void cDynamicProp::ResetCarryLayer() {
    const cPhysicsItem* item = PhysicsItemOf(mItemDef);
    mCarryKind = PropKindToLayer(item != nullptr ? item->mAttachPropToBoneType : 0);
    mAttachLocatorType = 0;
}

// Breaks the link to the parent and pops the part off with an upward push and a slight random
// spin. A prop without an extension holds no link, so nothing is done. Without a body the link
// still goes but there is no push.
void cDynamicProp::DetachFromParent(cDynamicProp* parent) {
    if (mExtension == nullptr || mTransform == nullptr) return;
    // The marks of an actor's prop go with the link, so none is left on a loose prop.
    mExtension->ClearParent();
    mExtension->mParentLink.mChild.Clear();
    mTransform->mFlag &= ~FLAG_ATTACHED_AT_CREATION;
    mAttachLocatorType = 0;
    mAttachLocatorName = 0;
    // The push leads away from the parent on the ground plane; a parent at the same spot pushes along +z.
    float x = 0.0f, z = 1.0f;
    if (parent != nullptr && parent->mTransform != nullptr) {
        const float dx = mTransform->mPosition.x - parent->mTransform->mPosition.x;
        const float dz = mTransform->mPosition.z - parent->mTransform->mPosition.z;
        const float length = std::sqrt(dx * dx + dz * dz);
        if (length > 0.0f) {
            x = dx / length;
            z = dz / length;
        }
    }
    // With a push value of 1 this is 2. A part standing 3 along x and 4 along z from its parent
    // has the direction (0.6, 0.8) and gets the impulse (1.2, 2, 1.6).
    const float s = 2.0f * GetPushValue();
    cPhysicsObject* body = cProp::GetPhysicsObject();
    if (body == nullptr) return;
    cPropPhysicsKit& kit = GetPropPhysicsKit();
    kit.ApplyLinearImpulse(*body, COORD3(x * s, s, z * s));
    // Scaled by 2, the spin lies within 0.1 either way about x and z and within 0.02 about y.
    kit.ApplyAngularImpulse(*body, COORD3(RandomInRange(-DETACH_SPIN_XZ, DETACH_SPIN_XZ) * s,
                                          RandomInRange(-DETACH_SPIN_Y, DETACH_SPIN_Y) * s,
                                          RandomInRange(-DETACH_SPIN_XZ, DETACH_SPIN_XZ) * s));
}

// Keeps a released prop from ending up inside or behind a wall: it is moved back to the actor and
// swept to where it was, stopping at the first static body or active prop. Returns true when a hit
// decided the place. The oarsaw is placed by the same hit, then turned and perhaps lifted, and
// reports false.
bool cDynamicProp::CastOutOfWall(cGameActor* actor) {
    cPhysicsObject* body = cProp::GetPhysicsObject();
    if (actor == nullptr || mTransform == nullptr || body == nullptr) return false;
    // A living actor's prop is tested only once it is ready; for a dead actor this is not asked.
    if (GetDynamicPropServices().IsActorAlive(*actor) && !IsReady()) return false;
    cPropPhysicsKit& kit = GetPropPhysicsKit();
    const COORD3 before = mTransform->mPosition;
    const COORD3 end = kit.GetPosition(*body);
    // The body's position need not equal the prop's. The difference is kept through every move
    // below, so the two do not drift apart.
    const COORD3 offset = end - before;
    const COORD3 start = actor->GetPosition() + COORD3(0.0f, ACTOR_HEIGHT, 0.0f);
    SetPosition(start - offset);
    kit.SetPosition(*body, start);
    dbLog("Linear Cast Out of Wall: %s\n", mItemDef != nullptr ? mItemDef->GetName() : GetName());
    tPropCastHit hits[cPropPhysicsKit::MAX_CAST_HITS];
    const int32_t count = kit.CastBody(*body, end, hits, cPropPhysicsKit::MAX_CAST_HITS);
    const tPropCastHit* stop = nullptr;
    for (int32_t i = 0; i < count && stop == nullptr; ++i)
        if (CastHitKind(hits[i]) != 0) stop = &hits[i];
    // The way was free, so prop and body both go back exactly to where they were.
    if (stop == nullptr) {
        SetPosition(before);
        kit.SetPosition(*body, end);
        return false;
    }
    // Keeps the prop at least a tenth of the way out from the actor: a hit at 0.02 on a path of 2
    // units places it 0.2 from the start and not 0.04.
    const float fraction = std::min(std::max(stop->mFraction, CAST_MIN_FRACTION), 1.0f);
    const COORD3 placed = start + (end - start) * fraction;
    kit.SetPosition(*body, placed);
    SetPosition(placed - offset);
    if (mItemDefHash != HashName("Combo_Oarsaw")) return true;
    SetRotation(OARSAW_ROTATION);
    for (int32_t i = 0; i < count; ++i) {
        // The absolute value accepts normals pointing either up or down. One such hit is enough,
        // and the break keeps several from adding up their lifts.
        if (CastHitKind(hits[i]) == HIT_KIND_STATIC && std::fabs(hits[i].mNormal.y) >= FLOOR_NORMAL) {
            SetPosition(mTransform->mPosition + COORD3(0.0f, OARSAW_FLOOR_LIFT, 0.0f));
            break;
        }
    }
    return false;
}

// Tells whether there is room for the actor at a combo station's stand node. Anything but a
// station of the stand kind, or one whose model lacks the node, counts as clear.
bool cDynamicProp::IsStandPositionClear(cGameActor* actor) {
    const cComboStationItem* station = mItemDef != nullptr ? mItemDef->As<cComboStationItem>() : nullptr;
    if (station == nullptr || station->mPropType != STATION_KIND_STAND || mTransform == nullptr) return true;
    if (FindModelNode(LOCATORTYPE_COMBOSTATION_STAND_POS, ANY_NAME) == nullptr) return true;
    const COORD3 node = GetNodeWorldPosition(LOCATORTYPE_COMBOSTATION_STAND_POS, ANY_NAME);
    // A node at the prop's own position gives no direction: the probe stands at the node itself.
    COORD3 point = node;
    const COORD3 away = node - mTransform->mPosition;
    const float length = std::sqrt(Dot(away, away));
    // Dividing by the length makes the step the same for any distance: with the node 2 units from
    // the prop, the probe lies 2.3048 units from it on the same line.
    if (length > 0.0f) point = node + away * (STAND_PROBE_STEP / length);
    // The actor's height serves as the radius. Without an actor it is 0, which the default kit's
    // IsSphereClear answers with clear.
    const float radius = actor != nullptr ? GetDynamicPropServices().GetActorHeight(*actor) : 0.0f;
    return GetPropPhysicsKit().IsSphereClear(point + COORD3(0.0f, STAND_PROBE_LIFT, 0.0f), radius);
}
