// The zones' static bodies.
#include "source/common/ai/gameservices/zonebodies.h"

#include <cmath>
#include <cstdio>

#include "library/physicslib/common/physicslib.h"
#include "library/physicslib/common/physicsobject.h"
#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/hash.h"
#include "source/common/ai/physics/shapefactory.h"

// Keeps the static collision bodies of loaded zones in one fixed table, each entry holding its
// zone, instance, object and the factory that made it. Place adds an entry for each mesh that
// yields a body, and the removals release the object and keep the table packed, so the first
// mCount entries are the live ones. The factories must outlive their entries, because releasing
// goes back through them, at the latest in this destructor.
cZoneStaticBodies::~cZoneStaticBodies() { RemoveAll(); }

int32_t cZoneStaticBodies::Place(cPhysicsObjectFactory* factory, const tZoneStaticBody& body) {
    if (factory == nullptr || body.mMeshes == nullptr) return 0;
    // The placement comes from the zone file: a point that is not finite places nothing, and a
    // rotation that is no rotation stands as none.
    for (const float value : body.mPosition)
        if (!std::isfinite(value)) {
            dbLog("[LOAD] zone %d: instance %d placed at a point that is not finite\n", body.mZone, body.mInstance);
            return 0;
        }
    QUAT rotation(body.mRotation[0], body.mRotation[1], body.mRotation[2], body.mRotation[3]);
    // The rotation is scaled to unit length: (0, 0, 0, 2) has length 2 and becomes (0, 0, 0, 1). A
    // component that is not finite makes the length not finite as well, so it ends in the
    // fallback, as does a length close to zero.
    const float length = std::sqrt(rotation.x * rotation.x + rotation.y * rotation.y + rotation.z * rotation.z +
                                   rotation.w * rotation.w);
    if (std::isfinite(length) && length > 1e-6f)
        rotation = QUAT(rotation.x / length, rotation.y / length, rotation.z / length, rotation.w / length);
    else
        rotation = QUAT();
    int32_t made = 0;
    for (int32_t m = 0; m < body.mMeshCount; ++m) {
        const tZoneCollisionMesh& mesh = body.mMeshes[m];
        // Checked for each mesh, so a placement can stop halfway; the bodies already made stay in
        // the table and are counted in the result. The flag keeps later placements from logging it
        // again.
        if (mCount >= MAX_BODIES) {
            if (!mFullLogged) dbLog("[LOAD] zone %d: static body table full at %d bodies\n", body.mZone, MAX_BODIES);
            mFullLogged = true;
            break;
        }
        // Both descriptions live for one pass of the loop and only point at the zone's vertex and
        // index arrays, so those must be valid during the call.
        tCollisionMeshDesc meshDesc;
        meshDesc.mVertexCount = mesh.mVertexCount;
        meshDesc.mTriangleCount = mesh.mTriangleCount;
        meshDesc.mVertices = mesh.mVertices.mItems;
        meshDesc.mIndices = mesh.mIndices.mItems;
        meshDesc.mIndexSize = 4;
        meshDesc.mFlags = mesh.mFlags;
        tCollisionShapeDesc description;
        description.mKind = SHAPE_DESC_MESH;
        description.mMesh = &meshDesc;
        char name[64];
        // Mesh "wall" of zone 3 gives "zone3@wall". The instance is not part of the name, so two
        // instances of a mesh share one hash, and names are cut at 63 characters.
        std::snprintf(name, sizeof(name), "zone%d@%s", body.mZone, mesh.mName);
        cPhysicsObject* object = factory->CreateStaticObject(HashName(name), description);
        // A mesh that yields no object is skipped and the rest go on, so the result can be smaller
        // than mMeshCount.
        if (object == nullptr) continue;
        object->SetRotation(rotation);
        object->SetPosition(COORD3(body.mPosition[0], body.mPosition[1], body.mPosition[2]));
        mEntries[mCount++] = tEntry{body.mZone, body.mInstance, object, factory};
        ++made;
    }
    return made;
}

void cZoneStaticBodies::Remove(int32_t zone, int32_t instance) { RemoveWhere(zone, instance, false); }

void cZoneStaticBodies::RemoveZone(int32_t zone) { RemoveWhere(zone, 0, true); }

void cZoneStaticBodies::RemoveWhere(int32_t zone, int32_t instance, bool wholeZone) {
    // Runs from the end because a removed slot is filled with the last entry. Going down, that
    // entry has already been checked: with 4 entries and slot 1 removed, entry 3 moves to slot 1
    // and the loop goes on at slot 0.
    for (int32_t i = mCount - 1; i >= 0; --i) {
        if (mEntries[i].mZone != zone || (!wholeZone && mEntries[i].mInstance != instance)) continue;
        Release(mEntries[i].mObject, mEntries[i].mFactory);
        mEntries[i] = mEntries[--mCount];
        mEntries[mCount] = tEntry{};
    }
}

void cZoneStaticBodies::RemoveAll() {
    while (mCount > 0) {
        tEntry& entry = mEntries[--mCount];
        Release(entry.mObject, entry.mFactory);
        entry = tEntry{};
    }
}

void cZoneStaticBodies::RestoreAll() {
    if (gLibPhysics == nullptr) return;
    for (int32_t i = 0; i < mCount; ++i) {
        cPhysicsObject* object = mEntries[i].mObject;
        // Only entities outside the world are added, so a body still in it is not added a second
        // time.
        if (object != nullptr && object->GetEntity() != nullptr && !object->IsInWorld())
            gLibPhysics->AddEntity(object->GetEntity());
    }
}

void cZoneStaticBodies::Release(cPhysicsObject* object, cPhysicsObjectFactory* factory) {
    // The hook runs before the factory takes the object back, while its pointer is still good to
    // use.
    if (mReleaseHook != nullptr) mReleaseHook(object, mReleaseContext);
    factory->ReleaseObject(object, 1);
}

int32_t cZoneStaticBodies::CountZone(int32_t zone) const {
    int32_t count = 0;
    for (int32_t i = 0; i < mCount; ++i)
        if (mEntries[i].mZone == zone) ++count;
    return count;
}
