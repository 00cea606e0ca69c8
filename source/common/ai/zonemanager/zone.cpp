// A loaded zone's contents, its collision and the streaming of its static props.
#include "source/common/ai/zonemanager/zone.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "library/systemlib/common/bigfile.h"
#include "library/systemlib/common/chartz.h"
#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/timer.h"
#include "source/common/ai/zonemanager/zoneasyncloader.h"
#include "source/common/ai/zonemanager/zoneloadrequest.h"
#include "source/common/ai/zonemanager/zonemanager.h"
#include "source/common/ai/zonemanager/zoneoccluder.h"

// Fills a zone from its organisation archive, registers its contents with the services and follows
// its static props in and out of memory. Load comes first: it sets mZoneId, which the streaming
// and update methods test before they act, and LoadCollision can then place bodies. Update
// refreshes the priorities, while OnObjectEvent marks a loaded prop's resources present and calls
// StreamIn. The state and handle arrays run parallel to the record tables in mContents, so one
// index serves both. Unload takes the registrations back before Clear frees the arrays holding
// their handles.
bool cZoneServices::AreLoaderQueuesEmpty() {
    cZoneAsyncLoader* loader = cZoneAsyncLoader::Instance();
    if (loader == nullptr) return true;
    for (int32_t priority = 0; priority < 3; ++priority)
        if (loader->GetQueueCount(priority) > 0) return false;
    return true;
}

namespace {

// The box is laid out as three minimums, then three maximums: centre (10, 0, -2) with half 4 gives
// (6, -4, -6, 14, 4, 2).
void BoxAround(const float (&centre)[3], float half, float (&box)[6]) {
    for (int32_t axis = 0; axis < 3; ++axis) {
        box[axis] = centre[axis] - half;
        box[axis + 3] = centre[axis] + half;
    }
}

bool StartsWith(const char* text, const char* prefix) { return std::strncmp(text, prefix, std::strlen(prefix)) == 0; }

}  // namespace

// Frees memory only and calls no service. A loaded zone has to go through Unload first, or its
// octree entries, probes and lights stay registered with nothing left that knows their handles.
// The pointers are nulled so that a second Clear deletes nothing twice.
void cZone::Clear() {
    delete[] mProps;
    delete[] mGroupStates;
    delete[] mOccluderHandles;
    delete[] mOccluderMeshes;
    delete[] mOccluderEntries;
    delete[] mProbeHandles;
    delete[] mLightHandles;
    mProbeHandles = nullptr;
    mLightHandles = nullptr;
    mProps = nullptr;
    mGroupStates = nullptr;
    mOccluderHandles = nullptr;
    mOccluderMeshes = nullptr;
    mOccluderEntries = nullptr;
    mContents.Release();
    mGeometry = tZonePropState{};
    mGeometryName[0] = '\0';
    mPath[0] = '\0';
    mRecord = nullptr;
    mHasVolumes = false;
    mZoneId = -1;
}

bool cZone::Load(int32_t zoneId, cZoneServices* services, cBigFile& organisation, tZoneRecord* record,
                 const char* path) {
    // Runs before the checks, so a failed load leaves an empty zone with mZoneId at -1 rather than
    // the old contents.
    Clear();
    if (services == nullptr || zoneId < 0 || zoneId >= ZONE_MAX_ZONES) return false;
    if (!ReadZoneOrganisation(organisation, &mContents)) {
        dbLog("ERROR: zone %d (%s) has a malformed organisation and is left empty\n", zoneId,
              path != nullptr ? path : "");
        return false;
    }
    // Set only once the records have been read, since a non-negative id is what tells the other
    // methods that the arrays below may be used.
    mZoneId = zoneId;
    mServices = services;
    mRecord = record;
    std::snprintf(mPath, sizeof(mPath), "%s", path != nullptr ? path : "");
    const uint32_t level = services->GetLevelId();

    const int32_t instances = mContents.mInstances.mCount;
    // At least one element is allocated, here and for the arrays below, so the pointer is not null
    // even when the table is empty.
    mProps = new tZonePropState[instances > 0 ? instances : 1];
    // The global id is built from the prop's index in the file's table. Removal has to quote the
    // same id that the octree entry was added with.
    for (int32_t i = 0; i < instances; ++i)
        mProps[i].mGlobalId = MakeGlobalObjectId(GLOBALOBJTYPE_STATICGEOMETRY, level, zoneId, static_cast<uint32_t>(i));
    std::snprintf(mGeometryName, sizeof(mGeometryName), "<FakeGeo>@%d", zoneId);
    mGeometry.mFlags = ZONE_PROP_GEOMETRY_OBJECT;

    const int32_t groups = mContents.mGroups.mCount;
    mGroupStates = new tZoneGroupState[groups > 0 ? groups : 1];
    // Groups enter the octree at once, before any member is resident; StreamIn and StreamOut keep
    // the count of loaded members.
    for (int32_t g = 0; g < groups; ++g)
        mGroupStates[g].mOctreeHandle = services->AddOctreeEntry(
            ZONE_OCTREE_GROUP, 1,
            MakeGlobalObjectId(GLOBALOBJTYPE_INSTANCEGROUP, level, zoneId, static_cast<uint32_t>(g)),
            reinterpret_cast<const float(&)[6]>(mContents.mGroups[g].mBox));

    const int32_t occluders = mContents.mOccluders.mCount;
    mOccluderHandles = new int32_t[occluders > 0 ? occluders : 1];
    for (int32_t o = 0; o < occluders; ++o)
        mOccluderHandles[o] = services->AddOctreeEntry(
            ZONE_OCTREE_OCCLUDER, 4,
            MakeGlobalObjectId(GLOBALOBJTYPE_OCCLUDER, level, zoneId, static_cast<uint32_t>(o)),
            mContents.mOccluders[o].mVolume.mBox);
    mOccluderMeshes = new tOccluderMesh[occluders > 0 ? occluders : 1];
    mOccluderEntries = new tOccluderEntry[occluders > 0 ? occluders : 1];
    // Each entry keeps a pointer to its mesh, so mOccluderMeshes must not be reallocated or freed
    // while the entries are in use.
    for (int32_t o = 0; o < occluders; ++o) {
        MakeOccluderMesh(mContents.mOccluders[o].mVolume, &mOccluderMeshes[o]);
        MakeOccluderEntry(mContents.mOccluders[o], &mOccluderMeshes[o], &mOccluderEntries[o]);
    }

    mProbeHandles = new int32_t[mContents.mProbes.mCount > 0 ? mContents.mProbes.mCount : 1];
    for (int32_t p = 0; p < mContents.mProbes.mCount; ++p) {
        tLightingProbeRecord& probe = mContents.mProbes[p];
        // The index is written back into the record because it also serves as the octree id, and
        // Unload needs it to remove both the probe and its box.
        probe.mLightIndex = services->AddProbe(probe.mCoefficients, probe.mPosition);
        float box[6];
        BoxAround(probe.mPosition, ZONE_PROBE_HALF_SIZE, box);
        mProbeHandles[p] =
            services->AddOctreeEntry(ZONE_OCTREE_PROBE, 4, static_cast<uint32_t>(probe.mLightIndex), box);
    }

    if (mContents.mVolumes.mCount > 0) {
        mHasVolumes = true;
        services->AddVolumes(&mContents.mVolumes[0], &mContents.mVolumeRecords[0], mContents.mVolumes.mCount);
    }

    mLightHandles = new int32_t[mContents.mLights.mCount > 0 ? mContents.mLights.mCount : 1];
    for (int32_t l = 0; l < mContents.mLights.mCount; ++l) {
        tZoneLightRecord& light = mContents.mLights[l];
        // As with the probes, the service's index becomes the octree id and is stored in the
        // record for Unload. The box reaches one light radius from the centre on each axis.
        const int32_t index = services->AddLight(light);
        float box[6];
        BoxAround(light.mPosition, light.mRadius, box);
        mLightHandles[l] = services->AddOctreeEntry(ZONE_OCTREE_LIGHT, 4, static_cast<uint32_t>(index), box);
        light.mLightIndex = index;
    }

    // Every static prop waits in the streaming list until its model and texture are in.
    mLevelId = static_cast<int32_t>(level);
    // The order counts: the priorities are worked out from the stream distances and the level's
    // tuning row, and the loop below hands each priority to the streaming loader.
    RefreshStreamDistances();
    UpdatePriorities(true);
    for (int32_t i = 0; i < instances; ++i) {
        mProps[i].mWaitingHandle =
            services->AddOctreeEntry(ZONE_OCTREE_WAITING, 2, mProps[i].mGlobalId, mContents.mInstances[i].mBox);
        services->AddToStreamingLoader(zoneId, i, mProps[i].mPriority);
    }
    // With the flags at zero, no dynamic instance counts as spawned, so SpawnDynamicInstances
    // considers each of them afresh.
    for (int32_t d = 0; d < mContents.mDynamicInstances.mCount; ++d) mContents.mDynamicInstances[d].mRunTimeFlags = 0;
    return true;
}

// Builds the body description and lets the services place it. A null record means the zone's own
// geometry, which comes with instance -1 and keeps the default position and rotation of
// tZoneStaticBody. The caller refills its mesh array for the next prop, so body.mMeshes holds good
// only during the PlaceStaticProp call.
void cZone::PlaceProp(int32_t instance, tZonePropState& state, const tModelInstanceRecord* record, const char* name,
                      const tZoneCollisionMesh* meshes, int32_t meshCount) {
    tZoneStaticBody body;
    body.mZone = mZoneId;
    body.mInstance = instance;
    body.mName = name;
    body.mMeshes = meshes;
    body.mMeshCount = meshCount;
    if (record != nullptr) {
        std::memcpy(body.mPosition, record->mPosition, sizeof(body.mPosition));
        std::memcpy(body.mRotation, record->mRotation, sizeof(body.mRotation));
    }
    uint32_t flags = mServices->PlaceStaticProp(body, ZONE_BODY_FLAG_MOVABLE);
    const uint32_t recordFlags = record != nullptr ? record->mFlags : 0;
    // The movable bit is exchanged for the fixed one only if the services returned it as set;
    // otherwise their flags are kept as they came.
    if ((recordFlags & ZONE_INSTANCE_FIXED_BODY) != 0 && (flags & ZONE_BODY_FLAG_MOVABLE) != 0)
        flags = (flags & ~ZONE_BODY_FLAG_MOVABLE) | ZONE_BODY_FLAG_FIXED;
    state.mBodyFlags = flags;
    // Tells StreamIn that a body exists, so it does not place a second one without meshes over the
    // one from LoadCollision.
    state.mFlags2 |= ZONE_PROP_PLACED;
}

namespace {

// The meshes of one collision group key, in list order, at most the zone's limit; a mesh that cannot
// be read is left out (its reader logged why).
int32_t ReadGroupMeshes(cBigFile* persistent, const tZoneArray<tCollisionListEntry>& list, uint32_t key,
                        tZoneArray<tZoneCollisionMesh>* meshes) {
    int32_t count = 0;
    if (persistent == nullptr || !meshes->Allocate(ZONE_MAX_COLLISION_MESHES)) return 0;
    for (int32_t e = 0; e < list.mCount && count < ZONE_MAX_COLLISION_MESHES; ++e) {
        if (list[e].mGroupKey != key) continue;
        // The count moves on only after a successful read, so the next mesh reuses the slot of a
        // failed one and the result has no gaps.
        if (ReadCollisionMesh(*persistent, list[e].mName, &(*meshes)[count])) ++count;
    }
    return count;
}

}  // namespace

// Needs a zone that Load has filled. It places a body for each instance whose group key has meshes
// in the list, then one for the zone's own geometry. The result says whether a collision list was
// read, not whether each mesh was: without a persistent archive the bodies are still placed, with
// no meshes.
bool cZone::LoadCollision(cBigFile& mergedCollision) {
    if (mZoneId < 0) return false;
    tZoneArray<tCollisionListEntry> list;
    const bool hasList = mergedCollision.GetNumFiles() > 0 && ReadCollisionList(mergedCollision, &list);
    cBigFile persistent;
    cBigFile* meshArchive = hasList && OpenPersistentCollision(mergedCollision, &persistent) ? &persistent : nullptr;
    tZoneArray<tZoneCollisionMesh> meshes;
    for (int32_t i = 0; i < mContents.mInstances.mCount; ++i) {
        const tModelInstanceRecord& record = mContents.mInstances[i];
        if (record.mPartnerCount > 0) continue;
        uint32_t key = 0;
        if (!FindCollisionGroupKey(record, list, &key)) continue;
        if (key == 0) continue;  // key 0 is the zone's own geometry
        int32_t count = 0;
        // Counts the list entries first, so that an overfull group is logged and capped before
        // anything is read.
        for (int32_t e = 0; e < list.mCount; ++e)
            if (list[e].mGroupKey == key) ++count;
        if (count == 0) continue;
        if (count > ZONE_MAX_COLLISION_MESHES) {
            cZoneManager::PushLoadLogName(
                "Too many collision meshes in one model! Artists should take care of the collision!");
            // One line for each mesh over the limit: three too many give three lines after the
            // general message.
            for (int32_t extra = ZONE_MAX_COLLISION_MESHES; extra < count; ++extra)
                cZoneManager::PushLoadLogName("There are too many collision meshes without parent!");
            count = ZONE_MAX_COLLISION_MESHES;
        }
        // This is the number listed, up to the limit, and can exceed the number read. Unload uses
        // it to decide whether there is a body to remove.
        mProps[i].mCollisionMeshes = count;
        const int32_t read = ReadGroupMeshes(meshArchive, list, key, &meshes);
        PlaceProp(i, mProps[i], &record, record.mModelName, meshes.mItems, read);
    }
    int32_t geometry = 0;
    for (int32_t e = 0; e < list.mCount; ++e)
        if (list[e].mGroupKey == 0) ++geometry;
    if (geometry > 0) {
        mGeometry.mCollisionMeshes = geometry;
        const int32_t read = ReadGroupMeshes(meshArchive, list, 0, &meshes);
        // Instance -1 stands for the zone geometry, and Unload removes the body under the same
        // number.
        PlaceProp(-1, mGeometry, nullptr, mGeometryName, meshes.mItems, read);
    }
    return hasList;
}

// Makes a prop part of the scene once both its model and its texture are marked present; with only
// one of them it returns false and changes nothing. OnObjectEvent sets both marks before it calls
// this.
bool cZone::StreamIn(int32_t instance) {
    if (mZoneId < 0 || instance < 0 || instance >= mContents.mInstances.mCount) return false;
    tZonePropState& state = mProps[instance];
    const uint32_t present = ZONE_PROP_MODEL_PRESENT | ZONE_PROP_TEXTURE_PRESENT;
    if ((state.mFlags2 & present) != present) return false;
    const tModelInstanceRecord& record = mContents.mInstances[instance];
    // No prop has a screen behaviour to switch on, so the screen instances set up as any other.
    state.mFlags2 |= ZONE_PROP_SET_UP;
    // A prop that LoadCollision did not place still gets a body here, without collision meshes.
    if ((state.mFlags2 & ZONE_PROP_PLACED) == 0) PlaceProp(instance, state, &record, record.mModelName, nullptr, 0);
    // The record stores the group number plus one: 0 means no group and gives -1, while 3 means
    // group 2.
    const int32_t group = record.mGroupPlusOne - 1;
    // The handle guards against a repeated call, which would otherwise add a second entry and
    // count the member twice in its group.
    if (state.mOctreeHandle < 0) {
        if (group >= 0) {
            ++mGroupStates[group].mLoadedMembers;
            state.mOctreeHandle = mServices->AddOctreeEntry(ZONE_OCTREE_GROUP_PROP, 0, state.mGlobalId, record.mBox);
        } else {
            state.mOctreeHandle = mServices->AddOctreeEntry(ZONE_OCTREE_PROP, 1, state.mGlobalId, record.mBox);
        }
    }
    // Resident now: it waits no more, whoever asked for it again meanwhile.
    RemoveWaitingBox(state);
    if (StartsWith(record.mInstanceName, "__tapes_")) {
        mContents.mInstances[instance].mRunTimeFlags |= 1u;
        mServices->AddToCrowdSprites(mZoneId, instance);
    }
    state.mBulkType = mServices->FindBulkType(record.mModelName);
    return true;
}

// Takes over a waiting box that was added elsewhere. The prop's earlier box is removed first, so
// there is at most one on record and no handle is lost by being overwritten. A negative handle
// leaves the present box alone.
void cZone::KeepWaitingBox(int32_t instance, int32_t handle) {
    if (handle < 0) return;
    if (mZoneId < 0 || instance < 0 || instance >= mContents.mInstances.mCount) return;
    tZonePropState& state = mProps[instance];
    RemoveWaitingBox(state);
    state.mWaitingHandle = handle;
}

void cZone::RemoveWaitingBox(tZonePropState& state) {
    if (state.mWaitingHandle < 0) return;
    mServices->RemoveOctreeEntry(state.mWaitingHandle, ZONE_OCTREE_WAITING, state.mGlobalId);
    state.mWaitingHandle = -1;
}

// Undoes the octree entry and the resources, each only if present, so a second call does nothing.
// The body and the waiting box are not touched here; Unload and DestroyInstance remove the waiting
// box themselves.
void cZone::StreamOut(int32_t instance, bool) {
    if (mZoneId < 0 || instance < 0 || instance >= mContents.mInstances.mCount) return;
    tZonePropState& state = mProps[instance];
    if (state.mOctreeHandle >= 0) {
        const int32_t group = mContents.mInstances[instance].mGroupPlusOne - 1;
        if (group >= 0) {
            // Balances the increment in StreamIn. Both hang on mOctreeHandle, so the count changes
            // once per stay in the octree. The entry must be removed under the kind it was added
            // with.
            --mGroupStates[group].mLoadedMembers;
            mServices->RemoveOctreeEntry(state.mOctreeHandle, ZONE_OCTREE_GROUP_PROP, state.mGlobalId);
        } else {
            mServices->RemoveOctreeEntry(state.mOctreeHandle, ZONE_OCTREE_PROP, state.mGlobalId);
        }
        state.mOctreeHandle = -1;
    }
    if ((state.mFlags2 & 0x7Fu) != 0) {
        state.mFlags2 &= ~0x7Fu;
        // The model and texture set have to be handed over before they are reset to -1 below.
        mServices->ReleasePropResources(mZoneId, instance, state.mModel, state.mTextureSet);
        state.mModel = -1;
        state.mTextureSet = -1;
    }
}

// Goes through the dynamic instances and spawns those not yet marked whose streaming score is
// above zero, or all unmarked ones when the services load everything. The mark stays until
// ClearDynamicSpawnedFlags or a new Load, so a prop is not requested again each frame.
void cZone::SpawnDynamicInstances(bool force) {
    if (mZoneId < 0) return;
    for (int32_t d = 0; d < mContents.mDynamicInstances.mCount; ++d) {
        tModelInstanceRecord& record = mContents.mDynamicInstances[d];
        if ((record.mRunTimeFlags & ZONE_RUNTIME_SPAWNED) != 0) continue;
        // Written as a negated comparison so that a score that is not a number is skipped as well.
        if (!mServices->IsLoadEverything() && !(mServices->StreamingScore(record) > 0.0f)) continue;
        record.mRunTimeFlags |= ZONE_RUNTIME_SPAWNED;
        if (!mServices->HasItem(record.mModelName)) {
            dbLog("ERROR: Invalid Item Name (%s) !!\n", record.mModelName);
            char model[256];
            char texture[256];
            // One size is passed for both buffers, so model and texture must stay equally long.
            GetZoneModelFileNames(record, model, texture, sizeof(model));
            mServices->MakeDefaultItem(record.mModelName, model);
        }
        // Clients mark the record spawned too: the host's event brings the prop.
        if (!mServices->IsHostOrOffline()) continue;
        tZonePropCreation request{};
        request.mInstanceId = mServices->AllocateDynamicPropInstanceId();
        std::memcpy(request.mPosition, record.mPosition, sizeof(request.mPosition));
        std::memcpy(request.mRotation, record.mRotation, sizeof(request.mRotation));
        // Both names point into the zone's own records, so the request may be used only while the
        // zone stays loaded.
        request.mItemName = record.mModelName;
        request.mInstanceName = record.mInstanceName;
        request.mForce = force;
        request.mFlags = 0xE0;
        request.mRecordFlags = record.mFlags;
        mServices->BroadcastPropCreation(request);
    }
}

void cZone::ClearDynamicSpawnedFlags() {
    for (int32_t d = 0; d < mContents.mDynamicInstances.mCount; ++d)
        mContents.mDynamicInstances[d].mRunTimeFlags &= ~ZONE_RUNTIME_SPAWNED;
}

// Marks the record destroyed and takes the prop out of the octree, the waiting boxes and the
// queues. StreamOut leaves the waiting box behind, hence the separate removal.
void cZone::DestroyInstance(int32_t instance) {
    if (mZoneId < 0 || instance < 0 || instance >= mContents.mInstances.mCount) return;
    tModelInstanceRecord& record = mContents.mInstances[instance];
    record.mFlags |= ZONE_INSTANCE_DESTROYED;
    StreamOut(instance, true);
    RemoveWaitingBox(mProps[instance]);
    // A prop found in the unloader ends here; only one that was not there is taken from the
    // streaming loader and has the audio point at its box centre set.
    if (mServices->RemoveFromUnloader(mZoneId, instance)) return;
    mServices->RemoveFromStreamingLoader(mZoneId, instance);
    float centre[3];
    for (int32_t axis = 0; axis < 3; ++axis) centre[axis] = (record.mBox[axis] + record.mBox[axis + 3]) * 0.5f;
    mServices->SetAudioPointActive(centre);
}

bool cZone::SetInstanceHidden(const char* name, bool hidden) {
    const int32_t instance = FindInstanceByName(name);
    if (instance < 0) return false;
    uint32_t& flags = mContents.mInstances[instance].mRunTimeFlags;
    flags = hidden ? (flags | ZONE_RUNTIME_HIDDEN) : (flags & ~ZONE_RUNTIME_HIDDEN);
    return true;
}

// Returns the first match, so of two instances with the same name only the earlier can be reached.
// The comparison stops at the record's name size, which also covers a name that fills its field
// without a terminator.
int32_t cZone::FindInstanceByName(const char* name) const {
    if (name == nullptr) return -1;
    for (int32_t i = 0; i < mContents.mInstances.mCount; ++i)
        if (std::strncmp(mContents.mInstances[i].mInstanceName, name, ZONE_RECORD_NAME_SIZE) == 0) return i;
    return -1;
}

// Takes back what Load, LoadCollision and StreamIn registered, then clears the zone.
// lightingRemoved, if given, becomes true when the zone had probes or lights. On a zone that is
// not loaded it is set to false and nothing else happens.
void cZone::Unload(bool* lightingRemoved) {
    if (lightingRemoved != nullptr) *lightingRemoved = false;
    if (mZoneId < 0) return;
    // The group and occluder ids are built anew from this level id, so they match those from Load
    // only while the level is still the same.
    const uint32_t level = mServices->GetLevelId();
    for (int32_t i = 0; i < mContents.mInstances.mCount; ++i) {
        StreamOut(i, true);
        RemoveWaitingBox(mProps[i]);
        if (mProps[i].mCollisionMeshes > 0 || (mProps[i].mFlags2 & ZONE_PROP_PLACED) != 0)
            mServices->RemoveStaticProp(mZoneId, i);
    }
    if (mGeometry.mCollisionMeshes > 0) mServices->RemoveStaticProp(mZoneId, -1);
    for (int32_t g = 0; g < mContents.mGroups.mCount; ++g)
        mServices->RemoveOctreeEntry(
            mGroupStates[g].mOctreeHandle, ZONE_OCTREE_GROUP,
            MakeGlobalObjectId(GLOBALOBJTYPE_INSTANCEGROUP, level, mZoneId, static_cast<uint32_t>(g)));
    for (int32_t o = 0; o < mContents.mOccluders.mCount; ++o)
        mServices->RemoveOctreeEntry(
            mOccluderHandles[o], ZONE_OCTREE_OCCLUDER,
            MakeGlobalObjectId(GLOBALOBJTYPE_OCCLUDER, level, mZoneId, static_cast<uint32_t>(o)));
    if (mContents.mProbes.mCount > 0) {
        if (lightingRemoved != nullptr) *lightingRemoved = true;
        for (int32_t p = 0; p < mContents.mProbes.mCount; ++p) {
            // The record's index was filled in by Load and is needed for both removals, so this
            // has to happen before Clear releases the records.
            mServices->RemoveProbe(mContents.mProbes[p].mLightIndex);
            mServices->RemoveOctreeEntry(mProbeHandles[p], ZONE_OCTREE_PROBE,
                                         static_cast<uint32_t>(mContents.mProbes[p].mLightIndex));
        }
    }
    // The volume manager points into this zone's records: take them back before they go.
    if (mHasVolumes) mServices->ClearVolumes();
    if (mContents.mLights.mCount > 0) {
        if (lightingRemoved != nullptr) *lightingRemoved = true;
        for (int32_t l = 0; l < mContents.mLights.mCount; ++l) {
            const tZoneLightRecord& light = mContents.mLights[l];
            mServices->RemoveOctreeEntry(mLightHandles[l], ZONE_OCTREE_LIGHT, static_cast<uint32_t>(light.mLightIndex));
            mServices->RemoveLight(light.mNameHash);
        }
    }
    // Comes last, because the loops above read handles and indices from the memory it frees.
    Clear();
}

// ---- Streaming priorities and the per-frame step ----

tStreamingWorldParameters gStreamingWorldParameters;

namespace {
// Level 0 switches the far and fade rules off; the rows after it follow the levels' own tuning, and
// every level without a row of its own uses level 0's.
constexpr tStreamingTuning STREAMING_TUNING[] = {
    {9999.0f, 1.0f, 1.0f, 9999.0f, 1.0f},
    {79.0f, 10.0f, 1.0f, 30.0f, 2.5f},
    {59.0f, 10.0f, 1.5f, 25.0f, 2.5f},
};

float Distance(const float (&a)[3], const float (&b)[3]) {
    const float x = a[0] - b[0], y = a[1] - b[1], z = a[2] - b[2];
    return std::sqrt(x * x + y * y + z * z);
}
}  // namespace

const tStreamingTuning& GetStreamingTuning(int32_t levelId) {
    // The row count follows from the table, so a new level needs only a new row at the index of
    // its id.
    const int32_t rows = static_cast<int32_t>(sizeof(STREAMING_TUNING) / sizeof(STREAMING_TUNING[0]));
    return STREAMING_TUNING[levelId >= 0 && levelId < rows ? levelId : 0];
}

// Scales the distance left before the prop falls out of range to 10000: with stream distance 50, a
// prop 20 away gets (50 - 20) / 50 * 10000 = 6000, and one 75 away gets -5000. At distance 0 or
// inside the sphere it gets MAX_PRIORITY.
int32_t ComputeStreamPriority(float streamDistance, float distance) {
    // A file can give a stream distance of 0: such a prop is never wanted, and no division by it is made.
    if (!(streamDistance > 0.0f) || std::isnan(distance)) return -cZone::MAX_PRIORITY;
    const double value = static_cast<double>(streamDistance - distance) / streamDistance * 10000.0;
    if (value >= 10000.0) return cZone::MAX_PRIORITY;
    // Keeps the value within int32_t before the cast: stream distance 0.001 at distance 1000 would
    // give about -10,000,000,000.
    if (value <= -2.0e9) return -2000000000;
    return static_cast<int32_t>(value);
}

// Works out the distances in place from the radius or from the file's own values, never from an
// earlier computed stream distance, so it can be run again whenever the parameters change.
void cZone::ComputeStreamDistances(tModelInstanceRecord* records, int32_t count) {
    const tStreamingWorldParameters& p = gStreamingWorldParameters;
    for (int32_t i = 0; i < count; ++i) {
        tModelInstanceRecord& record = records[i];
        if ((record.mFlags & ZONE_INSTANCE_DISTANCE_FROM_RADIUS) != 0) {
            // With a radius factor of 10 and a base of 20, radius 4 gives 60. A low detail factor
            // of 2 makes that 120 for a record with partners, and its near distance 60.
            record.mStreamDistance = record.mSphereRadius * p.mRadiusFactor + p.mBaseDistance;
            if (record.mPartnerCount > 0) record.mStreamDistance *= p.mLowDetailFactor;
        }
        // Either flag sets the near distance to half the stream distance. Without them a near
        // distance from the file is kept, and 0 means the full stream distance.
        if ((record.mFlags & (ZONE_INSTANCE_DISTANCE_FROM_RADIUS | ZONE_INSTANCE_HALF_NEAR)) != 0)
            record.mNearDistance = record.mStreamDistance * 0.5f;
        else if (record.mNearDistance == 0.0f)
            record.mNearDistance = record.mStreamDistance;
    }
}

// Both instance tables follow the current parameters, and the sum they were taken at is kept.
void cZone::RefreshStreamDistances() {
    if (mContents.mInstances.mCount > 0) ComputeStreamDistances(&mContents.mInstances[0], mContents.mInstances.mCount);
    if (mContents.mDynamicInstances.mCount > 0)
        ComputeStreamDistances(&mContents.mDynamicInstances[0], mContents.mDynamicInstances.mCount);
    // Update compares this sum with the current one to notice changed parameters.
    mParameterSum = gStreamingWorldParameters.Sum();
}

void cZone::UpdatePriorities(bool) {
    if (mZoneId < 0) return;
    const tTicks start = ReadTimer();
    const tStreamingTuning& tuning = GetStreamingTuning(mLevelId);
    float position[3];
    mServices->GetStreamingPosition(position);
    for (int32_t i = 0; i < mContents.mInstances.mCount; ++i) {
        const tModelInstanceRecord& record = mContents.mInstances[i];
        float s = record.mStreamDistance;
        // The distance is scaled in a local copy; the record keeps its value, so the scale does
        // not build up from frame to frame.
        s *= s >= tuning.mFarThreshold ? tuning.mFarScale : tuning.mNearScale;
        // Measured to the sphere's surface and therefore negative inside it, which
        // ComputeStreamPriority turns into the highest priority.
        const float d = Distance(position, record.mSphereCentre) - record.mSphereRadius;
        int32_t priority = ComputeStreamPriority(s, d);
        // This flag keeps a prop at priority 1 or more, however far away it is.
        if ((mProps[i].mFlags & (1u << 10)) != 0 && priority < 1) priority = 1;
        mProps[i].mPriority = priority;
    }
    if (gChartzManager.mMaxCounters > 0)
        cChartzManager::GetCounter("<> cZone::UpdatePriorities", cChartzManager::GetFrameTracker("submit"))
            ->Add(TimerDeltaSeconds(start, ReadTimer()) * 1000.0f);
}

// Answers for an instance index or for the id of a streamed prop. A negative or out-of-range id
// gets one more than the unload threshold instead of an error value, and the negative one is also
// logged.
int32_t cZone::GetPriority(int32_t objectId) const {
    if (objectId < 0) {
        cZoneManager::PushLoadLogName("obj_id shouldn't be negative!");
        dbAssert(0 && "obj_id shouldn't be negative!");
        return mServices != nullptr ? mServices->GetUnloadThreshold() + 1 : 1;
    }
    // Tested before the range check, because an id with this bit is not an index into mInstances.
    if ((objectId & ZONE_STREAMED_PROP_BIT) != 0) return mServices->GetStreamedPropPriority(objectId);
    if (objectId >= mContents.mInstances.mCount) return mServices->GetUnloadThreshold() + 1;
    return mProps[objectId].mPriority;
}

// Compares the distance to the sphere's surface, less 0.01, with the near distance: near distance
// 20 and radius 3 switch just past 23.01 from the centre. Near distances below the level's fade
// threshold are scaled first. Records flagged as prop models never count as beyond.
bool cZone::IsBeyondNearDistance(int32_t instance, const float (&view)[3]) const {
    if (instance < 0 || instance >= mContents.mInstances.mCount) return false;
    const tModelInstanceRecord& record = mContents.mInstances[instance];
    if ((record.mFlags & ZONE_INSTANCE_PROP_MODEL) != 0) return false;
    const tStreamingTuning& tuning = GetStreamingTuning(mLevelId);
    float nearDistance = record.mNearDistance;
    if (nearDistance < tuning.mFadeThreshold) nearDistance *= tuning.mFadeScale;
    return Distance(view, record.mSphereCentre) - 0.01f - record.mSphereRadius > nearDistance;
}

const tOccluderEntry* cZone::GetOccluderEntry(int32_t occluder) const {
    if (occluder < 0 || occluder >= mContents.mOccluders.mCount || mOccluderEntries == nullptr) return nullptr;
    return &mOccluderEntries[occluder];
}

// Rates an occluder by radius over distance to its surface: radius 5 at 16 from the centre gives 5
// / (16 - 1 - 5) * 1000 = 500.
int32_t cZone::GetOccluderImportance(int32_t occluder, const float (&view)[3]) const {
    if (occluder < 0 || occluder >= mContents.mOccluders.mCount) return 0;
    const tConvexVolume& volume = mContents.mOccluders[occluder].mVolume;
    // The floor of 0.1 avoids a zero or negative divisor when the view is at or inside the sphere;
    // the cap below limits the result to 100000.
    const float d = std::max(Distance(view, volume.mCentre) - 1.0f - volume.mRadius, 0.1f);
    return static_cast<int32_t>(std::min(volume.mRadius / d, 100.0f) * 1000.0f);
}

// The frame's step. Changed parameters are taken in before the priorities that depend on them. The
// view position decides the texture detail, while UpdatePriorities asks the services for the
// streaming position itself.
void cZone::Update(float frameTime) {
    if (mZoneId < 0) return;
    if (!gFinal && gStreamingWorldParameters.Sum() != mParameterSum) {
        dbLog("Streaming world parameters are updated!\n");
        RefreshStreamDistances();
    }
    float view[3];
    mServices->GetViewPosition(view);
    mForceLowLOD = false;
    if (mContents.mLodControllers.mCount > 0) {
        dbAssert(0 && "We're assuming mForceLowLOD is alway false! Check out cZone::UpdatePriorities()");
        bool inside = false;
        for (int32_t c = 0; c < mContents.mLodControllers.mCount && !inside; ++c)
            inside = IsPointInConvexVolume(mContents.mLodControllers[c], view);
        mForceLowLOD = !inside;
    }
    UpdatePriorities(false);
    mServices->TickStaticProps(mZoneId, frameTime);
    for (int32_t i = 0; i < mContents.mInstances.mCount; ++i) {
        if (!IsFullyLoaded(i)) continue;
        // A prop beyond its near distance wants its textures at low detail.
        tZonePropState& state = mProps[i];
        // Level 0 is full detail and 1 is low. The services hear of it only when the level
        // changes, not each frame.
        const int32_t wanted = IsBeyondNearDistance(i, view) ? 1 : 0;
        if (wanted == state.mTextureLevel) continue;
        const int32_t old = state.mTextureLevel;
        state.mTextureLevel = wanted;
        mServices->OnPropTextureLevelChanged(mZoneId, i, state.mGlobalId, state.mTextureSet, old, wanted);
    }
    SpawnDynamicInstances(false);
}

// Kind 1 reports a loaded prop and kind 2 asks for it to be streamed out; both return 0. Another
// kind or a bad instance returns -1 and changes nothing.
int32_t cZone::OnObjectEvent(int32_t kind, int32_t instance, int32_t model, int32_t textureSet) {
    if (mZoneId < 0 || instance < 0 || instance >= mContents.mInstances.mCount) return -1;
    tZonePropState& state = mProps[instance];
    if (kind == 2) {
        StreamOut(instance, true);
        return 0;
    }
    if (kind != 1) return -1;
    // The resources and both present marks are stored before StreamIn, which refuses a prop that
    // lacks either mark.
    state.mModel = model;
    state.mTextureSet = textureSet;
    state.mStreaming = false;
    state.mFlags2 |= ZONE_PROP_MODEL_PRESENT | ZONE_PROP_TEXTURE_PRESENT;
    // The textures come in at full detail; a prop already beyond its near distance asks for low detail.
    float view[3];
    mServices->GetViewPosition(view);
    state.mTextureLevel = 0;
    mServices->OnPropTexturesReady(mZoneId, instance, state.mGlobalId, textureSet, 0);
    if (IsBeyondNearDistance(instance, view)) {
        state.mTextureLevel = 1;
        mServices->OnPropTextureLevelChanged(mZoneId, instance, state.mGlobalId, textureSet, 0, 1);
    }
    StreamIn(instance);
    dbLog("cZone: %s of zone %d streamed in (priority %d)\n", mContents.mInstances[instance].mInstanceName, mZoneId,
          state.mPriority);
    // Pushed with the priority from the last UpdatePriorities, which this event does not
    // recompute.
    mServices->PushToUnloader(mZoneId, instance, state.mPriority);
    return 0;
}

// Returns true only for a prop drawn here on its own. One with a bulk type is added to its batch
// and returns false, as does one not fully loaded, so false does not mean that nothing will be
// shown.
bool cZone::RenderInstance(int32_t, int32_t instance, uint32_t viewportMask) {
    if (!IsFullyLoaded(instance)) return false;
    const tZonePropState& state = mProps[instance];
    if (state.mBulkType < 0) {
        mServices->DrawStaticProp(mZoneId, instance);
        return true;
    }
    mServices->AddBulkInstance(state.mBulkType, viewportMask, state);
    return false;
}

// The result counts only the members drawn singly, as RenderInstance reports them. The loop stops
// at ZONE_GROUP_MAX_MEMBERS even if the record states a larger count.
int32_t cZone::RenderGroup(int32_t view, int32_t group, uint32_t viewportMask) {
    if (mZoneId < 0 || group < 0 || group >= mContents.mGroups.mCount) return 0;
    const tInstanceGroupRecord& record = mContents.mGroups[group];
    int32_t drawn = 0;
    for (int32_t m = 0; m < record.mMemberCount && m < ZONE_GROUP_MAX_MEMBERS; ++m)
        drawn += RenderInstance(view, record.mMembers[m], viewportMask) ? 1 : 0;
    return drawn;
}

// An instance out of range is ignored. OnObjectEvent clears the flag again when the prop has
// loaded.
void cZone::SetStreaming(int32_t instance, bool streaming) {
    if (instance >= 0 && instance < mContents.mInstances.mCount) mProps[instance].mStreaming = streaming;
}
