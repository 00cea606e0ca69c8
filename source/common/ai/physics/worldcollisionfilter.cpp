// The world collision filter's rules, cheapest first: most pairs end at the masks.
#include "source/common/ai/physics/worldcollisionfilter.h"

#include <cstring>

#include "library/physicslib/common/physicsobject.h"
#include "library/systemlib/common/debug.h"

namespace {

bool IsNamed(const char* name, const char* wanted) { return name && std::strcmp(name, wanted) == 0; }

cCollisionIgnorePairs gIgnorePairs;

}  // namespace

cCollisionIgnorePairs& GetCollisionIgnorePairs() { return gIgnorePairs; }

bool cCollisionIgnorePairs::Add(cPhysicsObject* a, cPhysicsObject* b, float seconds, float now) {
    if (a == nullptr || b == nullptr) return false;
    if (now > mNow) mNow = now;
    // A pair already kept apart is renewed; else the first free or ended entry takes it.
    tPair* slot = nullptr;
    for (tPair& pair : mPairs) {
        if ((pair.mA == a && pair.mB == b) || (pair.mA == b && pair.mB == a)) {
            slot = &pair;
            break;
        }
        if (slot == nullptr && (pair.mA == nullptr || pair.mUntil <= mNow)) slot = &pair;
    }
    if (slot == nullptr) {
        dbLog("Collision ignore pairs full: a pair is not kept apart\n");
        return false;
    }
    *slot = tPair{a, b, now + seconds};
    return true;
}

bool cCollisionIgnorePairs::IsIgnored(const cPhysicsObject* a, const cPhysicsObject* b, float now) const {
    if (a == nullptr || b == nullptr) return false;
    for (const tPair& pair : mPairs)
        if (((pair.mA == a && pair.mB == b) || (pair.mA == b && pair.mB == a)) && now < pair.mUntil) return true;
    return false;
}

void cCollisionIgnorePairs::Advance(float now) {
    if (now > mNow) mNow = now;
    for (tPair& pair : mPairs) {
        if (pair.mA == nullptr || pair.mUntil > mNow) continue;
        cPhysicsObject* a = pair.mA;
        cPhysicsObject* b = pair.mB;
        pair = tPair{};
        a->UpdateCollisionFilterFull();
        b->UpdateCollisionFilterFull();
    }
}

void cCollisionIgnorePairs::Forget(const cPhysicsObject* object) {
    if (object == nullptr) return;
    for (tPair& pair : mPairs)
        if (pair.mA == object || pair.mB == object) pair = tPair{};
}

void cCollisionIgnorePairs::Clear() {
    for (tPair& pair : mPairs) pair = tPair{};
    mNow = 0.0f;
}

int32_t cCollisionIgnorePairs::GetCount() const {
    int32_t count = 0;
    for (const tPair& pair : mPairs) count += pair.mA != nullptr && pair.mUntil > mNow ? 1 : 0;
    return count;
}

namespace {

cCollisionFilterServices gNeutralFilterServices;
cCollisionFilterServices* gInstalledFilterServices = &gNeutralFilterServices;

// Stands for whatever services are installed when the filter asks, so that a filter made before the
// game's services (the world physics manager comes before the AI manager) still gets their answers.
class cInstalledFilterServices : public cCollisionFilterServices {
public:
    bool IsCarrierInVehicle(cPhysicsObject* v, cPhysicsObject* c) override {
        return gInstalledFilterServices->IsCarrierInVehicle(v, c);
    }
    bool AreBonesAdjacent(cPhysicsObject* r, int32_t a, int32_t b) override {
        return gInstalledFilterServices->AreBonesAdjacent(r, a, b);
    }
    bool IsPairExcepted(cPhysicsObject* a, cPhysicsObject* b) override {
        return gInstalledFilterServices->IsPairExcepted(a, b);
    }
    const char* GetPropName(cPhysicsObject* o) override { return gInstalledFilterServices->GetPropName(o); }
    bool ShouldActorCollideWith(cPhysicsObject* a, cPhysicsObject* p) override {
        return gInstalledFilterServices->ShouldActorCollideWith(a, p);
    }
    bool IsHeldUnmovableProp(cPhysicsObject* p) override { return gInstalledFilterServices->IsHeldUnmovableProp(p); }
    bool IsRollableAgainstActiveRagdoll(cPhysicsObject* b, cPhysicsObject* p) override {
        return gInstalledFilterServices->IsRollableAgainstActiveRagdoll(b, p);
    }
    bool ZombieVetoesBone(cPhysicsObject* b, cPhysicsObject* z) override {
        return gInstalledFilterServices->ZombieVetoesBone(b, z);
    }
};

cCollisionFilterServices& InstalledServices() {
    static cInstalledFilterServices installed;
    return installed;
}

}  // namespace

void SetWorldCollisionFilterServices(cCollisionFilterServices* services) {
    gInstalledFilterServices = services != nullptr ? services : &gNeutralFilterServices;
}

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
    : mServices(services ? *services : InstalledServices()), mBoneHook(mServices) {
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
    if (gIgnorePairs.IsIgnored(a, b)) return false;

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
