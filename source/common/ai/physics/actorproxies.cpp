// Actor and zombie proxies: shapes by pose state, proxy objects and their kit backings.
#include "source/common/ai/physics/actorproxies.h"

#include <cmath>
#include <cstdio>

#include "library/physicslib/common/physicslib.h"
#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/hash.h"
#include "library/systemlib/common/memory.h"
#include "source/common/ai/physics/actorproxylistener.h"
#include "source/common/ai/physics/shapefactory.h"
#include "source/common/ai/physics/worldphysics.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/core/scene.h"

namespace {

// One row a pose state: its name pattern, its shape kind, and whether its name takes 1.5 times the radius.
struct tActorProxyShape {
    // Takes one float. The text is hashed into the cache key, so a radius of 0.35 gives
    // "ACTORPROXY_DEFAULT_0.350000", and radii that agree to six decimals share one shape.
    const char* mPattern;
    int32_t mKind;
    // Changes the name alone: a radius of 0.35 is printed as 0.525000, while StateDescription
    // still hands over 0.35 as the shape's radius.
    bool mWideName;
};
// Indexed by pose state, so the rows have to stay in the order of eActorProxyState.
constexpr tActorProxyShape ACTOR_PROXY_SHAPES[cActorProxyObject::SHAPE_SLOTS] = {
    {"ACTORPROXY_DEFAULT_%.6f", SHAPE_DESC_PROXY_DEFAULT, false},
    {"ACTORPROXY_CROUCH_%.6f", SHAPE_DESC_PROXY_CROUCH, false},
    {"ACTORPROXY_ONGROUND_%.6f", SHAPE_DESC_BOX2, false},
    {"ACTORPROXY_JUMP_%.6f", SHAPE_DESC_PROXY_JUMP, false},
    {"ACTORPROXY_FREEFALL_%.6f", SHAPE_DESC_PROXY_FREEFALL, false},
    {"ACTORPROXY_WFREEFALL_%.6f", SHAPE_DESC_PROXY_FREEFALL3, false},
    {"ACTORPROXY_SHOULDERASSIST_%.6f", SHAPE_DESC_SHOULDER, true},
    {"ACTORPROXY_DROPKICK_%.6f", SHAPE_DESC_DROPKICK, false},
    {"ACTORPROXY_SFREEFALL_%.6f", SHAPE_DESC_PROXY_FREEFALL2, false},
    {"ACTORPROXY_ANIMSYNCPARTNER_%.6f", SHAPE_DESC_PARTNER, true},
    {"ACTORPROXY_GRAPPLEONGROUND_%.6f", SHAPE_DESC_GRAPPLE, true},
};
// Stands in for row 0's pattern. A quadruped's default shape is a different kind, so it needs a
// name apart from that of an upright actor of the same radius.
constexpr const char* QUADRUPED_PATTERN = "ACTORPROXY_QUAD_%.6f";

// The order the states are registered in.
constexpr int32_t REGISTRATION_ORDER[cActorProxyObject::SHAPE_SLOTS] = {0, 4, 8, 5, 1, 7, 6, 9, 10, 3, 2};

// CreateActorProxy asks this twice, once to build the shapes and once to register them. The answer
// must depend on the description alone, or a slot would be registered without its shape.
bool IsStateWanted(int32_t state, const tActorProxyDescription& d) {
    switch (state) {
        case ACTORPROXY_CROUCH: return d.mCrouch;
        case ACTORPROXY_JUMP: return d.mJump;
        case ACTORPROXY_FREEFALL:
        case ACTORPROXY_SFREEFALL: return d.mFreeFall;
        case ACTORPROXY_WFREEFALL: return d.mWideFreeFall;
        case ACTORPROXY_SHOULDERASSIST: return d.mShoulderAssist;
        case ACTORPROXY_ANIMSYNCPARTNER: return d.mPartner;
        case ACTORPROXY_GRAPPLEONGROUND: return d.mGrapple;
        default: return true;  // default, on-ground and drop-kick always
    }
}

float StateOffset(int32_t state, const tActorProxyDescription& d) {
    switch (state) {
        case ACTORPROXY_CROUCH:
        case ACTORPROXY_JUMP: return -d.mCrouchHeight / 2.0f;
        case ACTORPROXY_ONGROUND: return -0.15f;
        default: return d.mBaseOffset - d.mHeight / 2.0f;
    }
}

// Starts from the row's kind and the actor's base, height and radius, then lets single states
// override what differs. A state without a case goes out with the common values.
tCollisionShapeDesc StateDescription(int32_t state, const tActorProxyDescription& d) {
    tCollisionShapeDesc description;
    description.mKind = ACTOR_PROXY_SHAPES[state].mKind;
    description.mProxyBase = d.mBasePosition;
    description.mProxyHeight = d.mHeight;
    description.mProxyRadius = d.mRadius;
    auto size = [&](float a, float b, float c) {
        description.mSize[0] = a;
        description.mSize[1] = b;
        description.mSize[2] = c;
    };
    switch (state) {
        case ACTORPROXY_DEFAULT:
            if (d.mQuadruped) {
                // The kind changes along with the size, to match the quadruped name that
                // FormatActorProxyShapeName picks under the same condition.
                description.mKind = SHAPE_DESC_QUADRUPED;
                size(0.3f, 1.3f, 2.0f);
            }
            break;
        case ACTORPROXY_ONGROUND: size(0.2f, 0.14f, d.mHeight / 2.0f); break;
        case ACTORPROXY_FREEFALL:
        case ACTORPROXY_SFREEFALL: description.mProxyRadius = d.mFreeFallRadius; break;
        case ACTORPROXY_WFREEFALL: description.mProxyRadius = d.mWideFreeFallRadius; break;
        case ACTORPROXY_ANIMSYNCPARTNER: size(0.3f, 1.8288f, 3.5f); break;
        case ACTORPROXY_GRAPPLEONGROUND: size(1.0f, 1.8288f, 2.0f); break;
        default: break;
    }
    return description;
}

// The cached record of a name, built from the description when there is none yet.
physics::cShape* SharedShape(cShapeFactory& shapes, const char* name, const tCollisionShapeDesc& description,
                             uint32_t* outHash = nullptr) {
    // The hash of the name is the key handed to the factory, so two descriptions that need
    // different shapes must also have different names.
    const uint32_t hash = HashName(name);
    if (outHash) *outHash = hash;
    tCollisionShape* record = shapes.CreateShape(hash, description);
    return record ? record->mShape : nullptr;
}

// Up is the opposite of gravity: gravity (0, -10, 0) gives (0, 1, 0). Zero gravity has no
// direction to normalise, so it is caught first and answered with +Z.
COORD3 UpFromGravity() {
    COORD3 gravity = gLibPhysics ? gLibPhysics->GetGravity() : COORD3();
    if (gravity.LengthSquared() == 0.0f) return COORD3(0.0f, 0.0f, 1.0f);
    gravity.Normalize();
    return gravity * -1.0f;
}

// A hull of the box between two corners.
tCollisionShapeDesc BoxHull(const float (&corners)[8][3], tCollisionHullDesc& hull) {
    // Nothing is copied here: the description points at the hull and the hull at the corners. The
    // caller must keep both alive until the shape has been created.
    hull.mVertices = &corners[0][0];
    hull.mVertexCount = 8;
    tCollisionShapeDesc description;
    description.mKind = SHAPE_DESC_HULL;
    description.mHull = &hull;
    return description;
}

// The three low bits of the index pick the corner's sides: 5 is binary 101, giving +x, y0 and +z.
// So x and z are half widths around the origin, while y0 and y1 are the actual bottom and top.
struct tBoxCorners {
    float mPoints[8][3];
    tBoxCorners(float x, float y0, float y1, float z) {
        for (int32_t i = 0; i < 8; ++i) {
            mPoints[i][0] = i & 1 ? x : -x;
            mPoints[i][1] = i & 2 ? y1 : y0;
            mPoints[i][2] = i & 4 ? z : -z;
        }
    }
};

tProxyDeactivation gDeactivations[PROXY_DEACTIVATION_TRACE];
// The slot the next deactivation is written to. Once the ring has filled, that slot is also the
// oldest entry.
int32_t gNextDeactivation = 0;

}  // namespace

// False leaves the buffer untouched. A name longer than the buffer is cut off by snprintf and
// still returns true, so the caller has to bring enough room; CreateActorProxy uses 64 characters.
bool FormatActorProxyShapeName(int32_t state, bool quadruped, float radius, char* out, int32_t size) {
    if (state < 0 || state >= cActorProxyObject::SHAPE_SLOTS || !out || size <= 0) return false;
    const tActorProxyShape& row = ACTOR_PROXY_SHAPES[state];
    const char* pattern = state == ACTORPROXY_DEFAULT && quadruped ? QUADRUPED_PATTERN : row.mPattern;
    // The process never leaves the "C" locale, so the digits are the game's.
    std::snprintf(out, static_cast<size_t>(size), pattern, static_cast<double>(row.mWideName ? radius * 1.5f : radius));
    return true;
}

// Reading from next onwards and wrapping at the end gives the entries oldest first; slots not yet
// written have a null object. The destructor does not clear the entries, so a pointer here may
// outlive its object.
const tProxyDeactivation* GetProxyDeactivations(int32_t& next) {
    next = gNextDeactivation;
    return gDeactivations;
}

// Works in a fixed order: shapes, proxy object, phantom, kit proxy, listener, first pose. Each
// step uses what the one before it made, and a failure up to the kit proxy returns null.
cActorProxyObject* CreateActorProxy(cWorldPhysics* world, const tActorProxyDescription& description) {
    if (!world || !gLibPhysics || !gLibPhysics->IsSetUp()) return nullptr;
    cShapeFactory& shapes = *world->GetShapeFactory();
    // Slots of states the actor does not want stay null and are skipped again at registration.
    physics::cShape* stateShapes[cActorProxyObject::SHAPE_SLOTS] = {};
    uint32_t firstName = 0;
    for (int32_t state = 0; state < cActorProxyObject::SHAPE_SLOTS; ++state) {
        if (!IsStateWanted(state, description)) continue;
        char name[64];
        FormatActorProxyShapeName(state, description.mQuadruped, description.mRadius, name, sizeof(name));
        stateShapes[state] = SharedShape(shapes, name, StateDescription(state, description),
                                         state == ACTORPROXY_DEFAULT ? &firstName : nullptr);
    }
    const bool npc = description.mIsNPC;
    // Actors are made while the level plays too, when the primary heap takes no permanent blocks.
    auto* proxy = new (MAP_PHYSICS, description.mHeap, MEM_TEMP)
        cActorProxyObject(npc ? NPC_PROXY_TYPE : PLAYER_PROXY_TYPE, npc ? NPC_PROXY_MASK : PLAYER_PROXY_MASK, 0);
    if (!proxy) return nullptr;
    // The default shape's hash is the one name put on the proxy's value list; the other states'
    // hashes are not recorded here.
    proxy->AddValue(firstName);
    for (int32_t state : REGISTRATION_ORDER)
        if (IsStateWanted(state, description))
            proxy->SetShape(state, stateShapes[state], StateOffset(state, description));

    const COORD3 up = UpFromGravity();
    physics::cPhantom* phantom = nullptr;
    if (physics::cShape* shape = proxy->GetShape(ACTORPROXY_DEFAULT)) {
        // The phantom is made from the default shape, with the proxy as its owner. Without that
        // shape it stays null, and the kit is asked for a proxy with a null phantom.
        phantom = physics::CreateShapePhantom(shape, physics::tTransform{}, proxy, 0);
        // A phantom the world did not take stays the proxy's own no longer.
        if (phantom && gLibPhysics->AddPhantom(phantom) == 0) {
            physics::DestroyPhantom(phantom);
            phantom = nullptr;
        }
    }
    physics::tCharacterProxyInfo info;
    info.phantom = phantom;
    // Starts 10 units from the base position, against gravity.
    const COORD3 start = description.mBasePosition + up * 10.0f;
    info.position = {start.x, start.y, start.z};
    info.velocity = {};
    info.up = {up.x, up.y, up.z};
    info.dynamicFriction = 1.0f;
    info.staticFriction = 0.0f;
    info.keepDistance = 0.01f;
    info.characterStrength = 300000.0f;
    info.characterMass = 90.0f;
    // In radians: 45 degrees.
    info.maxSlope = 0.7853982f;
    info.userPlanes = 4;
    info.maxCharacterSpeedForSolver = 10.0f;
    info.penetrationRecoverySpeed = 12.0f;
    info.maxCastIterations = 20;
    info.refreshManifoldInCheckSupport = true;
    if (!gLibPhysics->CreateCharacterProxy(info, proxy, description.mActor)) {
        // A proxy the kit cannot move is no proxy: the actor gets none rather than one that never moves.
        if (phantom) {
            // The phantom was added to the world above, so it has to be taken out before it is
            // destroyed, or the world would keep a dead pointer.
            gLibPhysics->RemovePhantom(phantom);
            physics::DestroyPhantom(phantom);
        }
        dbLog("CreateActorProxy: the kit made no character proxy (radius %f)\n", description.mRadius);
        world->GetObjectFactory()->ReleaseObject(proxy, 0);
        return nullptr;
    }
    // Written once the kit proxy exists, so a failed creation leaves the actor's serial as it was.
    if (description.mActor) description.mActor->mProxySerial = proxy->mId;
    // The constructor registers the listener with the physics library, so making it is enough to
    // start its events.
    proxy->mOwnedListener = new (MAP_PHYSICS, description.mHeap, MEM_TEMP) cActorProxyListener(proxy);
    proxy->SelectShape(ACTORPROXY_DEFAULT);
    return proxy;
}

// Fills an object the caller already made and returns that same pointer, also when the world is
// missing and nothing was done. The shapes must be in their slots before a state is selected and
// the backing is created.
cZombieProxyObject* CreateZombieProxy(cWorldPhysics* world, cZombieInfo* zombie, cZombieProxyObject* object,
                                      const COORD3& position) {
    if (!world || !object) return object;
    cShapeFactory& shapes = *world->GetShapeFactory();
    constexpr float L = ZOMBIE_PROXY_HEIGHT;
    physics::cShape* stateShapes[cZombieProxyObject::SHAPE_SLOTS] = {};
    uint32_t names[cZombieProxyObject::SHAPE_SLOTS] = {};

    // CreateActorProxyShape asks for this same name with the same sizes. Change both together,
    // since whichever runs first decides the shape under that name.
    tCollisionShapeDesc standing;
    standing.mKind = SHAPE_DESC_ZOMBIE;
    standing.mCapsuleRadius = ZOMBIE_PROXY_RADIUS;
    standing.mCapsuleHeight = L;
    stateShapes[0] = SharedShape(shapes, "ZOMBIEPROXY_DEFAULT_SHAPE", standing, &names[0]);

    tCollisionShapeDesc squeezed;
    squeezed.mKind = SHAPE_DESC_CAPSULE;
    squeezed.mCapsuleRadius = 0.18f;
    squeezed.mCapsuleHeight = L;
    squeezed.mCapsuleAxis = COORD3(0.0f, 0.0f, 0.0f);
    stateShapes[1] = SharedShape(shapes, "ZOMBIEPROXY_SQUEEZED_SHAPE", squeezed, &names[1]);

    tCollisionShapeDesc crawl;
    crawl.mKind = SHAPE_DESC_CAPSULE;
    crawl.mCapsuleRadius = 0.25f;
    crawl.mCapsuleHeight = L;
    // The axis runs along Z, so this capsule lies flat.
    crawl.mCapsuleAxis = COORD3(0.0f, 0.0f, 1.0f);
    stateShapes[2] = SharedShape(shapes, "ZOMBIEPROXY_CRAWL_SHAPE", crawl, &names[2]);

    struct tHullState {
        int32_t mState;
        const char* mName;
        tBoxCorners mCorners;
    };
    // Each row names its slot. Slot 5 is absent because the lunge is not a box and is built below.
    const tHullState boxes[] = {
        {3, "ZOMBIEPROXY_DEAD_SHAPE", tBoxCorners(0.2f, 0.0f, 0.2f, L / 2.0f)},
        {4, "ZOMBIEPROXY_INAIR_SHAPE", tBoxCorners(0.2f, 0.0f, L, L / 2.0f)},
        {6, "ZOMBIEPROXY_AUGERS_SHAPE", tBoxCorners(0.25f, 1.05f, 1.55f, 0.25f)},
        {7, "ZOMBIEPROXY_AUGERL_SHAPE", tBoxCorners(0.8f, 0.5f, 2.1f, 0.25f)},
    };
    for (const tHullState& box : boxes) {
        tCollisionHullDesc hull;
        stateShapes[box.mState] =
            SharedShape(shapes, box.mName, BoxHull(box.mCorners.mPoints, hull), &names[box.mState]);
    }
    // Five outline points, each at x = 0.2 and -0.2. The foot spans z from 0 to about 0.91 and the
    // top from about 1.37 to 2.29, so the hull leans forward along +Z.
    const float lunge[10][3] = {{0.2f, 0.0f, 0.0f},       {-0.2f, 0.0f, 0.0f},   {0.2f, 0.0f, L / 2},
                                {-0.2f, 0.0f, L / 2},     {0.2f, L, 0.75f * L},  {-0.2f, L, 0.75f * L},
                                {0.2f, L, 1.25f * L},     {-0.2f, L, 1.25f * L}, {0.2f, L / 2, 1.25f * L},
                                {-0.2f, L / 2, 1.25f * L}};
    tCollisionHullDesc lungeHull;
    lungeHull.mVertices = &lunge[0][0];
    lungeHull.mVertexCount = 10;
    tCollisionShapeDesc lungeDescription;
    lungeDescription.mKind = SHAPE_DESC_HULL;
    lungeDescription.mHull = &lungeHull;
    stateShapes[5] = SharedShape(shapes, "ZOMBIEPROXY_LUNGE_SHAPE", lungeDescription, &names[5]);

    // AddValue appends, so adding the names in slot order makes value i the name of slot i.
    for (uint32_t name : names) object->AddValue(name);
    object->mProxyOwner = zombie;
    for (int32_t state = 0; state < cZombieProxyObject::SHAPE_SLOTS; ++state)
        object->SetShape(state, stateShapes[state], 0.0f);
    // On an object that is not yet active this switches no shape; Activate applies the pending
    // state.
    object->SelectShape(0);

    tProxyDescription backing;
    backing.mKind = 1;
    physics::tCharacterRigidBodyInfo& info = backing.mCharacterRigidBodyInfo;
    info.position = {position.x, position.y, position.z};
    const COORD3 up = UpFromGravity();
    info.up = {up.x, up.y, up.z};
    info.mass = 30.0f;
    info.friction = 0.0f;
    info.allowedPenetrationDepth = 0.01f;
    // In radians: 70 degrees, steeper than the 45 an actor's proxy gets.
    info.maxSlope = 1.2217305f;
    info.maxForce = 1000.0f;
    info.maxSpeedForSimplexSolver = 3.0f;
    object->CreateBacking(backing);
    return object;
}

// The scene and factory are stored in the holder even when the result is false; the record is
// written only once there is a factory to ask.
bool CreateActorProxyShape(tActorProxyShapeHolder& holder, cScene* scene) {
    holder.mScene = scene;
    cWorldPhysics* world = scene ? scene->GetWorldPhysics() : nullptr;
    holder.mShapeFactory = world ? world->GetShapeFactory() : nullptr;
    if (!holder.mShapeFactory) return false;
    tCollisionShapeDesc standing;
    standing.mKind = SHAPE_DESC_ZOMBIE;
    standing.mCapsuleRadius = ZOMBIE_PROXY_RADIUS;
    standing.mCapsuleHeight = ZOMBIE_PROXY_HEIGHT;
    holder.mRecord = holder.mShapeFactory->CreateShape(HashName("ZOMBIEPROXY_DEFAULT_SHAPE"), standing);
    return holder.mRecord != nullptr;
}

// ---- The zombie proxy object ----

namespace {
// NO_PENDING_STATE is 8, one past the last slot, so it can't be mistaken for a state.
bool IsZombieSlot(int32_t index) { return index >= 0 && index < cZombieProxyObject::SHAPE_SLOTS; }
}  // namespace

cZombieProxyObject::~cZombieProxyObject() {
    // The library may already be gone when the last proxies are destroyed.
    if (gLibPhysics) gLibPhysics->ReleaseProxy(this);
}

// Names beyond the eighth are dropped without notice.
void cZombieProxyObject::AddValue(uint32_t name) {
    if (!IsZombieSlot(mValueCount)) return;
    mShapeNames[mValueCount++] = name;
}

uint32_t* cZombieProxyObject::GetValue(int32_t index) { return IsZombieSlot(index) ? &mShapeNames[index] : nullptr; }

// A second call does nothing. The active flag has to be set before the pending state is selected,
// because SelectShape on an inactive object would just store it again.
void cZombieProxyObject::Activate(bool addToWorld) {
    if (mActive) return;
    if (addToWorld) AddToWorld();
    mActive = true;
    if (mPendingState != NO_PENDING_STATE) SelectShape(mPendingState);
}

// Each change from active to inactive is traced, whether or not the body leaves the world. The
// write index wraps: after slot 999 comes 0.
void cZombieProxyObject::Deactivate(bool removeBody) {
    if (!mActive) return;
    gDeactivations[gNextDeactivation] = {this, removeBody};
    gNextDeactivation = (gNextDeactivation + 1) % PROXY_DEACTIVATION_TRACE;
    if (removeBody && gLibPhysics) {
        if (physics::cBody* body = GetRigidBody()) gLibPhysics->QueueRemoveEntity(body);
    }
    mActive = false;
}

void cZombieProxyObject::SelectShape(int32_t index) {
    if (index == mShapeIndex || !IsZombieSlot(index)) return;
    if (!mActive) {
        mPendingState = index;
        return;
    }
    // The request is used up even when its slot is empty; the body then keeps its current shape.
    mPendingState = NO_PENDING_STATE;
    if (!mShapes[index]) return;
    mShapeIndex = index;
    ChangeShape(mShapes[index]);
}

// Fills the table only: the body keeps its present shape until SelectShape switches to another
// slot. The offset is ignored, since GetShapeOffset returns 0 for a zombie.
void cZombieProxyObject::SetShape(int32_t index, physics::cShape* shape, float) {
    if (IsZombieSlot(index)) mShapes[index] = shape;
}

physics::cShape* cZombieProxyObject::GetShape(int32_t index) const {
    return IsZombieSlot(index) ? mShapes[index] : nullptr;
}
