// The world collision filter's rules, cheapest first: most pairs end at the masks.
#include "source/common/ai/physics/worldcollisionfilter.h"

#include <cstring>

#include "library/physicslib/common/physicsobject.h"

namespace {

bool IsNamed(const char* name, const char* wanted) { return name && std::strcmp(name, wanted) == 0; }

}  // namespace

cRagdollBoneCollisionHook* GetRagdollBoneCollisionHook() {
    return static_cast<cRagdollBoneCollisionHook*>(GetRagdollVetoHook());
}

bool cRagdollBoneCollisionHook::Vetoes(cPhysicsObject* bone, int32_t, cPhysicsObject* other, int32_t) {
    if (!other) return false;
    switch (other->mType) {
        case cWorldCollisionFilter::TYPE_DYNAMIC_PROP: return mServices.IsRollableAgainstActiveRagdoll(bone, other);
        case cWorldCollisionFilter::TYPE_ZOMBIE: return mServices.ZombieVetoesBone(bone, other);
        case cWorldCollisionFilter::TYPE_RAGDOLL_BONE: return true;  // ragdolls never meet each other
        default: return false;
    }
}

cWorldCollisionFilter::cWorldCollisionFilter(cCollisionFilterServices* services)
    : mServices(services ? *services : mDefaultServices), mBoneHook(mServices) {
    SetRagdollVetoHook(&mBoneHook);
}

cWorldCollisionFilter::~cWorldCollisionFilter() {
    if (GetRagdollVetoHook() == &mBoneHook) SetRagdollVetoHook(nullptr);
}

bool cWorldCollisionFilter::IsCollisionEnabled(cPhysicsObject* a, cPhysicsObject* b, int32_t partA, int32_t partB) {
    if (!a || !b) return true;

    const bool carriedPair = (a->mType == TYPE_CARRIED || b->mType == TYPE_CARRIED) &&
                             (a->mType == TYPE_VEHICLE || b->mType == TYPE_VEHICLE);
    if (carriedPair) {
        cPhysicsObject* vehicle = a->mType == TYPE_VEHICLE ? a : b;
        cPhysicsObject* carried = vehicle == a ? b : a;
        if (!vehicle->mOwner) return false;
        if (mServices.IsCarrierInVehicle(vehicle, carried)) return false;
    }

    if (a == b) {
        return a->mType == TYPE_RAGDOLL_BONE && partA != -1 && partB != -1 &&
               !mServices.AreBonesAdjacent(a, partA, partB);
    }

    if (!(a->mType & b->mMask) || !(b->mType & a->mMask) || (a->mGroupBits & b->mGroupBits)) return false;

    if (mServices.IsPairExcepted(a, b)) return false;
    const bool propSide = a->mType == TYPE_DYNAMIC_PROP || a->mType == TYPE_VEHICLE;
    const bool actorSide = b->mType == TYPE_PLAYER || b->mType == TYPE_NPC || b->mType == TYPE_VEHICLE;
    if (propSide && actorSide && a->mOwner) {
        const char* name = mServices.GetPropName(a);
        if (IsNamed(name, "VardoWalkieTalkie") || IsNamed(name, "fe_watch")) return false;
        cPhysicsObject* actorProxy = b->AsKind10();
        if (actorProxy && !mServices.ShouldActorCollideWith(actorProxy, a)) return false;
        if (a->mType == TYPE_DYNAMIC_PROP && b->mType == TYPE_VEHICLE && mServices.IsHeldUnmovableProp(a)) return false;
    }

    if (cCollisionVetoHook* hook = a->GetVetoHook()) {
        if (hook->Vetoes(a, partA, b, partB)) return false;
    }
    if (cCollisionVetoHook* hook = b->GetVetoHook()) return !hook->Vetoes(b, partB, a, partA);
    return true;
}
