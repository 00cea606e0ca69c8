// The AI manager's answers to the decal code's ray casts: what the hit collidable belongs to raises the
// decal ray notification of its kind, and the ray's decal kind decides whether the decal passes on and
// whether it marks what it hit.
#include <initializer_list>

#include "source/common/ai/aimanager.h"
#include "source/common/ai/combatmanager/combatmanager.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/prophitreactions.h"
#include "source/common/ai/physics/worldcollisionlistener.h"
#include "source/common/ai/physics/worldphysics.h"
#include "source/common/ai/weaponmanager/shotray.h"

namespace {

struct tKindRange {
    int32_t mFirst;
    int32_t mLast;
};

bool InRanges(int32_t kind, std::initializer_list<tKindRange> ranges) {
    for (const tKindRange& range : ranges)
        if (kind >= range.mFirst && kind <= range.mLast) return true;
    return false;
}

bool ZombiePasses(int32_t kind) {
    return InRanges(kind, {{11, 11}, {14, 17}, {20, 25}, {29, 32}, {48, 48}, {55, 56}, {65, 65}, {68, 68}, {71, 71},
                           {74, 74}, {83, 93}});
}
bool ZombieMarks(int32_t kind) {
    return InRanges(kind, {{11, 11}, {14, 17}, {20, 22}, {24, 25}, {29, 32}, {48, 48}, {77, 77}, {83, 93}});
}
bool ActorPasses(int32_t kind) { return InRanges(kind, {{0, 2}, {23, 23}, {65, 65}, {68, 68}, {71, 71}, {74, 74}}); }
bool ActorMarks(int32_t kind) { return InRanges(kind, {{0, 2}, {47, 47}, {77, 77}}); }

}  // namespace

void cAIManager::ClassifyRayHit(const COORD3& start, const COORD3& end, const cRayCastHit& hit, int32_t kind,
                                bool* passes, bool* marks) {
    *passes = false;
    *marks = false;
    const cPhysicsObject* collidable = hit.mObject;
    if (collidable == nullptr) return;
    const COORD3 ray = end - start;
    COORD3 direction(0.0f, 0.0f, 1.0f);
    if (ray.LengthSquared() > 0.0f) ray.GetNormalized(direction);

    const tShotTarget target = ClassifyShotHit(collidable);
    if (target.mKind == SHOT_HIT_ZOMBIE || target.mKind == SHOT_HIT_ACTOR) {
        // The combat manager's particle hit record: it reacts to the kind on the zombie or the actor.
        uint8_t result[2] = {0, 0};
        cCombatManager::tParticleHit record;
        record.mKind = kind;
        record.mResult = result;
        record.mDirection = direction;
        if (target.mKind == SHOT_HIT_ZOMBIE) {
            record.mZombie = static_cast<cZombieInfo*>(target.mObject);
            OnNotify107(reinterpret_cast<tAIWord>(&record));
            *passes = ZombiePasses(kind);
            *marks = ZombieMarks(kind);
        } else {
            record.mActor = static_cast<cGameActor*>(target.mObject);
            OnNotify108(reinterpret_cast<tAIWord>(&record));
            *passes = ActorPasses(kind);
            *marks = ActorMarks(kind);
        }
        return;
    }
    switch (collidable->mType) {
        case cWorldCollisionListener::TYPE_PROP:
        case cWorldCollisionListener::TYPE_VEHICLE: {
            auto* prop = static_cast<cProp*>(collidable->mOwner);
            tPropHitRecord record;
            record.mHitType = kind;
            record.mVictim = prop != nullptr ? static_cast<cDynamicProp*>(prop->AsDynamicProp()) : nullptr;
            record.mStart = start;
            record.mEnd = end;
            OnNotify109(reinterpret_cast<tAIWord>(&record));
            if (prop != nullptr) prop->AnswerDecalRay(kind, passes, marks);
            return;
        }
        case cWorldCollisionListener::TYPE_STATIC: {
            tPropHitRecord record;
            record.mHitType = kind;
            record.mStart = start;
            record.mEnd = end;
            OnNotify110(reinterpret_cast<tAIWord>(&record));
            // Static geometry blocks every decal ray and takes every mark.
            *marks = true;
            *passes = false;
            return;
        }
        default: return;
    }
}
