// The proxy-shape path test over the world's shape casts.
#include "source/common/ai/physics/proxyshapetest.h"

#include "source/common/ai/physics/shapefactory.h"
#include "source/common/ai/physics/worldphysics.h"

namespace {
// Only y changes, so the raised path runs parallel to the asked one and its length stays the same.
COORD3 Raised(const COORD3& point) { return COORD3(point.x, point.y + cProxyShapeTest::PATH_LIFT, point.z); }
}  // namespace

cProxyShapeTest::cProxyShapeTest(cScene* scene) { mMade = CreateActorProxyShape(mHolder, scene); }

cProxyShapeTest::~cProxyShapeTest() {
    // Construction may have left the holder without a factory or record, so both are tested. The
    // release gives back one reference by name; a shape that others hold under that name stays.
    if (mHolder.mShapeFactory != nullptr && mHolder.mRecord != nullptr)
        mHolder.mShapeFactory->ReleaseShape(mHolder.mRecord->mName);
}

bool cProxyShapeTest::IsReady() const {
    return mMade && mHolder.mRecord != nullptr && mHolder.mRecord->mShape != nullptr;
}

bool cProxyShapeTest::IsPathFree(const COORD3& from, const COORD3& to, cGameActor* actor,
                                 const cPhysicsObject* ignored) const {
    (void)actor;
    if (!IsReady()) return false;
    return !IsShapeCastBlockedExceptObject(mHolder.mRecord->mShape, Raised(from), Raised(to), ignored);
}

bool cProxyShapeTest::IsPathFree(const COORD3& from, const COORD3& to, cGameActor* actor, cPhysicsObject* ignored,
                                 int32_t pass) const {
    switch (pass) {
        case PASS_IGNORING_ACTOR:
            // The two sweeps need the shape and refuse without it; the line pass casts no shape
            // and can answer even when IsReady is false.
            if (!IsReady()) return false;
            return !IsShapeCastBlockedExceptActor(mHolder.mRecord->mShape, Raised(from), Raised(to), ignored, actor);
        case PASS_SWEEP: return IsPathFree(from, to, actor, static_cast<const cPhysicsObject*>(ignored));
        case PASS_LINE: {
            // Only the rest of the world blocks the line: the ignored object is where it starts.
            static constexpr int32_t MAX_HITS = 8;
            cRayCastHit hits[MAX_HITS];
            const int32_t count = WorldRayCastAll(nullptr, Raised(from), Raised(to), hits, MAX_HITS);
            // A hit without an object blocks the line. The null test matters when ignored is null
            // too: the two nulls would otherwise compare equal and let the hit through. No hits at
            // all mean a free path.
            for (int32_t i = 0; i < count && i < MAX_HITS; ++i)
                if (hits[i].mObject == nullptr || hits[i].mObject != ignored) return false;
            return true;
        }
        default: return false;
    }
}
