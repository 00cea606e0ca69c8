// The world collision listener: eleven ordered rules for each new contact point.
#include "source/common/ai/physics/worldcollisionlistener.h"

#include <utility>

#include "library/physicslib/common/physicsobject.h"
#include "library/systemlib/common/debug.h"
#include "source/common/ai/physics/shapefactory.h"

// Judges a new contact point by trying rules in a fixed order until one returns, so moving a rule
// changes the answer for pairs that fit several. Facts about the game come from mServices; the
// answer goes back as the return value, false dropping the point, and as inverse mass factors
// written through out. Reports for gameplay leave through QueueCollision, with position and normal
// alone from the rules, and with materials and velocities added once a contact is confirmed. A
// vehicle's zombie list grows when a contact with a zombie is accepted and shrinks in
// OnContactRemoved.
int32_t cVehicleZombieContacts::Add(const void* zombie) {
    if (mCount >= MAX_ZOMBIES) return -1;
    for (int32_t i = 0; i < mCount; ++i)
        if (mZombies[i] == zombie) return i;
    mZombies[mCount] = zombie;
    return mCount++;
}

// Fills the gap with the last entry, so the order changes and an index handed out by Add can go
// stale: removing B from A, B, C leaves A, C, and C moves from 2 to 1. A zombie that is not listed
// changes nothing.
void cVehicleZombieContacts::Remove(const void* zombie) {
    for (int32_t i = 0; i < mCount; ++i) {
        if (mZombies[i] != zombie) continue;
        mZombies[i] = mZombies[--mCount];
        mZombies[mCount] = nullptr;
        return;
    }
}

bool cWorldCollisionServices::HasOwner(cPhysicsObject* object) { return object && object->mOwner; }

// The vertical speed is left out, so a prop that falls straight down counts as still. Mass 20 at
// velocity (3, -9, 4) gives 20 * 5 = 100, which is not yet above PUSH_START.
float cWorldCollisionServices::GetHorizontalMomentum(cPhysicsObject* prop) {
    if (!prop) return 0.0f;
    const COORD3 velocity = prop->GetLinearVelocity();
    const COORD3 flat(velocity.x, 0.0f, velocity.z);
    return prop->GetMass() * flat.Length();
}

namespace {
cWorldCollisionServices sNeutralServices;
}

cWorldCollisionListener::cWorldCollisionListener(cWorldCollisionServices* services) { SetServices(services); }

void cWorldCollisionListener::SetServices(cWorldCollisionServices* services) {
    mServices = services ? services : &sNeutralServices;
}

void cWorldCollisionListener::Queue(cPhysicsObject* a, cPhysicsObject* b, const tContactPointInfo& point) {
    tCollisionReport report;
    report.mPosition = point.mPosition;
    report.mNormal = point.mNormal;
    mServices->QueueCollision(a, b, report);
}

bool cWorldCollisionListener::OnContactAdded(cPhysicsObject* a, cPhysicsObject* b, uint32_t shapeDataA,
                                             uint32_t shapeDataB, const tContactPointInfo& point,
                                             tContactModifiers* out) {
    if (!a || !b || !out || !mServices) return true;
    cWorldCollisionServices& game = *mServices;
    // A vehicle's bumper pushes only other driven vehicles.
    if (a->mType == TYPE_VEHICLE && game.IsBumperShape(a, shapeDataA))
        return b->mType == TYPE_VEHICLE && game.HasOwner(b);
    if (b->mType == TYPE_VEHICLE && game.IsBumperShape(b, shapeDataB))
        return a->mType == TYPE_VEHICLE && game.HasOwner(a);
    // An object may meet itself only as a ragdoll. This return and the bumper ones come before the
    // reset below and leave out as the caller filled it.
    if (a == b) return a->mType == TYPE_RAGDOLL;

    out->mInverseMassFactorA = 1.0f;
    out->mInverseMassFactorB = 1.0f;
    auto setFactors = [out](float factorA, float factorB) {
        out->mInverseMassFactorA = factorA;
        out->mInverseMassFactorB = factorB;
        out->mApplyMassScaling = true;
    };
    // Has two meanings in turn: up to the vehicle rule it says that a side has the zombie type,
    // after it that a side is a vehicle.
    bool flag = false;
    const uint32_t typeA = a->mType;
    const uint32_t typeB = b->mType;
    if (typeA == TYPE_PROP && typeB == TYPE_PROP) {
        if (game.IsFixedInPlaceProp(a)) setFactors(0.0f, 1.0f);
        else if (game.IsFixedInPlaceProp(b)) setFactors(1.0f, 0.0f);
        return true;
    }
    if (typeA == TYPE_VEHICLE && typeB == TYPE_VEHICLE) {
        if (void* battle = game.GetBattleVehicle()) {
            if (a->mOwner == battle) setFactors(0.0f, 1.0f);
            else if (b->mOwner == battle) setFactors(1.0f, 0.0f);
        }
        return true;
    }
    if (typeA == TYPE_PLAYER) {
        if (typeB == TYPE_VEHICLE) return true;
        if (typeB == TYPE_ZOMBIE) {
            if (game.IsRidingHeldObject(a)) return true;
            flag = true;
        }
    } else if (typeA == TYPE_ZOMBIE) {
        if (typeB == TYPE_CARRIED) return true;
        flag = true;
    } else {
        flag = typeB == TYPE_ZOMBIE;
    }

    void* zombieA = game.GetZombie(a);
    void* zombieB = game.GetZombie(b);
    void* pending = zombieA && game.HasPendingRagdoll(zombieA) ? zombieA : zombieB;
    // pending falls back to zombieB unchecked, hence the second question. When neither side has
    // the zombie type, the ragdoll is marked and the contact kept; otherwise the contact is
    // reported and dropped.
    if (pending && game.HasPendingRagdoll(pending)) {
        if (!flag) {
            game.MarkRagdollTouched(pending);
            return true;
        }
        Queue(a, b, point);
        return false;
    }

    void* zombie = zombieA ? zombieA : zombieB;
    if ((typeA == TYPE_PROP || typeB == TYPE_PROP) && zombie) {
        const bool propIsA = typeA == TYPE_PROP;
        cPhysicsObject* prop = propIsA ? a : b;
        if (flag && game.IsUpdatingWithRagdoll(zombie)) return false;
        if (game.IsSpecialProp(prop) || game.IsSpecialAnimType(zombie)) {
            if (game.IsPushable(prop)) {
                propIsA ? setFactors(0.0f, out->mInverseMassFactorB) : setFactors(out->mInverseMassFactorA, 0.0f);
                return true;
            }
            if (!game.IsActiveInArena(prop)) {
                Queue(a, b, point);
                return false;
            }
            return true;
        }
        const float momentum = game.GetHorizontalMomentum(prop);
        if (momentum > PUSH_START) {
            // Falls linearly from 1 to 0 between the two limits: a momentum of 175 gives 1 - 75 /
            // 150 = 0.5. The faster or heavier the prop, the less it yields, and the contact goes
            // on to the rules below.
            const float factor = momentum > PUSH_THROUGH ? 0.0f : 1.0f - (momentum - PUSH_START) / (PUSH_THROUGH - PUSH_START);
            propIsA ? setFactors(factor, out->mInverseMassFactorB) : setFactors(out->mInverseMassFactorA, factor);
        }
    }

    if (typeA == TYPE_VEHICLE || typeB == TYPE_VEHICLE) {
        flag = true;
        if (zombie) {
            if (game.IsZombieTank(b) && game.HasStateFlag2000(zombie)) return false;
            setFactors(1.0f, 0.0f);
            cPhysicsObject* vehicle = typeA == TYPE_VEHICLE ? a : b;
            // Queued before the checks that follow, so gameplay hears of the touch even where they
            // drop the contact.
            Queue(a, b, point);
            cVehicleZombieContacts* contacts = game.GetVehicleContacts(vehicle);
            dbAssert(contacts && "vehicle");
            if (!contacts) return false;
            if (game.HasStateFlag2000(zombie) && game.IsSpecialAnimType(zombie)) return false;
            if (game.IsFastBike(vehicle)) return false;
            // The result is not needed: with a full list the contact is still kept, just not
            // listed.
            contacts->Add(zombie);
            return true;
        }
    } else {
        flag = false;
    }

    if (flag && (typeA == TYPE_STATIC || typeB == TYPE_STATIC)) {
        cPhysicsObject* vehicle = typeA == TYPE_VEHICLE ? a : b;
        if (game.HasOwner(a) && game.PropHasRenderModel(a) && game.GetEngineValue(vehicle) > CRASH_ENGINE) {
            game.MarkCrashed(vehicle);
            setFactors(CRASH_FACTOR_A, CRASH_FACTOR_B);
            return true;
        }
    }

    if (typeA == TYPE_ZOMBIE && typeB == TYPE_ZOMBIE && zombieA && zombieB) {
        if (game.HasRenderModel(zombieA) && game.HasRenderModel(zombieB)) return false;
        if (game.IsHeldByActor(zombieA) || game.IsHeldByActor(zombieB)) {
            Queue(a, b, point);
            return false;
        }
    }

    if (flag && (typeA == TYPE_PROP || typeB == TYPE_PROP)) {
        const bool propIsA = typeA == TYPE_PROP;
        cPhysicsObject* prop = propIsA ? a : b;
        cPhysicsObject* other = propIsA ? b : a;
        if (game.IsInPropList(prop)) return false;
        if (game.HasOwner(other) && game.IsRollable(prop)) {
            setFactors(1.0f, 0.0f);
            return true;
        }
        // The battle's vehicle does not give way to a prop: its own side gets 0 and the prop's
        // side 1, whichever of the two is a.
        void* battle = game.GetBattleVehicle();
        if (battle && other->mOwner == battle)
            propIsA ? setFactors(1.0f, 0.0f) : setFactors(0.0f, 1.0f);
    }

    if (typeA == TYPE_STATIC && typeB == TYPE_PROP && game.IsPassThroughProp(b)) return false;
    return true;
}

namespace {
// The material of a side's sub-shape: only keys inside the table name one.
void ReadMaterial(cPhysicsObject* object, uint32_t key, uint32_t& material, bool& has) {
    const auto* record = object ? static_cast<const tCollisionShape*>(object->mShapeRecord) : nullptr;
    // Large keys are refused before the cast, since 0xFFFFFFFF would turn into -1. Where no
    // material is found, both outputs keep what the report already held.
    if (!record || key == 0xFFFF || key > static_cast<uint32_t>(INT32_MAX)) return;
    if (record->MaterialAt(static_cast<int32_t>(key), material)) has = true;
}
}  // namespace

void cWorldCollisionListener::OnContactConfirmed(cPhysicsObject* a, cPhysicsObject* b, const tCollisionReport* report) {
    if (!report || !mServices) return;
    // The report is const, so the additions go into a copy. A null side is allowed and keeps the
    // velocity the report came with.
    tCollisionReport filled = *report;
    ReadMaterial(a, filled.mShapeKeyA, filled.mMaterialA, filled.mHasMaterialA);
    ReadMaterial(b, filled.mShapeKeyB, filled.mMaterialB, filled.mHasMaterialB);
    if (a) filled.mVelocityA = a->GetLinearVelocity();
    if (b) filled.mVelocityB = b->GetLinearVelocity();
    mServices->QueueCollision(a, b, filled);
}

void cWorldCollisionListener::OnContactRemoved(cPhysicsObject* a, cPhysicsObject* b) {
    if (!a || !b || !mServices) return;
    // Either side may be the zombie, so both orders are tried. A contact that the rules dropped
    // may have no entry, and Remove accepts that.
    for (auto [zombieSide, vehicle] : {std::pair{a, b}, std::pair{b, a}}) {
        void* zombie = mServices->GetZombie(zombieSide);
        if (!zombie || vehicle->mType != TYPE_VEHICLE) continue;
        if (cVehicleZombieContacts* contacts = mServices->GetVehicleContacts(vehicle)) contacts->Remove(zombie);
    }
}
