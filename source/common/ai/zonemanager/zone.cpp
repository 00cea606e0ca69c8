// A loaded zone's contents, its collision and the streaming of its static props.
#include "source/common/ai/zonemanager/zone.h"

#include <cstdio>
#include <cstring>

#include "library/systemlib/common/bigfile.h"
#include "library/systemlib/common/debug.h"
#include "source/common/ai/zonemanager/zoneasyncloader.h"
#include "source/common/ai/zonemanager/zoneloadrequest.h"
#include "source/common/ai/zonemanager/zonemanager.h"

bool cZoneServices::AreLoaderQueuesEmpty() {
    cZoneAsyncLoader* loader = cZoneAsyncLoader::Instance();
    if (loader == nullptr) return true;
    for (int32_t priority = 0; priority < 3; ++priority)
        if (loader->GetQueueCount(priority) > 0) return false;
    return true;
}

namespace {

void BoxAround(const float (&centre)[3], float half, float (&box)[6]) {
    for (int32_t axis = 0; axis < 3; ++axis) {
        box[axis] = centre[axis] - half;
        box[axis + 3] = centre[axis] + half;
    }
}

bool StartsWith(const char* text, const char* prefix) { return std::strncmp(text, prefix, std::strlen(prefix)) == 0; }

}  // namespace

void cZone::Clear() {
    delete[] mProps;
    delete[] mGroupStates;
    delete[] mOccluderHandles;
    delete[] mProbeHandles;
    delete[] mLightHandles;
    mProbeHandles = nullptr;
    mLightHandles = nullptr;
    mProps = nullptr;
    mGroupStates = nullptr;
    mOccluderHandles = nullptr;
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
    Clear();
    if (services == nullptr || zoneId < 0 || zoneId >= ZONE_MAX_ZONES) return false;
    if (!ReadZoneOrganisation(organisation, &mContents)) {
        dbLog("ERROR: zone %d (%s) has a malformed organisation and is left empty\n", zoneId,
              path != nullptr ? path : "");
        return false;
    }
    mZoneId = zoneId;
    mServices = services;
    mRecord = record;
    std::snprintf(mPath, sizeof(mPath), "%s", path != nullptr ? path : "");
    const uint32_t level = services->GetLevelId();

    const int32_t instances = mContents.mInstances.mCount;
    mProps = new tZonePropState[instances > 0 ? instances : 1];
    for (int32_t i = 0; i < instances; ++i)
        mProps[i].mGlobalId = MakeGlobalObjectId(GLOBALOBJTYPE_STATICGEOMETRY, level, zoneId, static_cast<uint32_t>(i));
    std::snprintf(mGeometryName, sizeof(mGeometryName), "<FakeGeo>@%d", zoneId);
    mGeometry.mFlags = ZONE_PROP_GEOMETRY_OBJECT;

    const int32_t groups = mContents.mGroups.mCount;
    mGroupStates = new tZoneGroupState[groups > 0 ? groups : 1];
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

    mProbeHandles = new int32_t[mContents.mProbes.mCount > 0 ? mContents.mProbes.mCount : 1];
    for (int32_t p = 0; p < mContents.mProbes.mCount; ++p) {
        tProbeRecord& probe = mContents.mProbes[p];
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
        tLightRecord& light = mContents.mLights[l];
        const int32_t index = services->AddLight(light);
        float box[6];
        BoxAround(light.mPosition, light.mRadius, box);
        mLightHandles[l] = services->AddOctreeEntry(ZONE_OCTREE_LIGHT, 4, static_cast<uint32_t>(index), box);
        light.mLightIndex = index;
    }

    // Every static prop waits in the streaming list until its model and texture are in.
    for (int32_t i = 0; i < instances; ++i)
        services->AddOctreeEntry(ZONE_OCTREE_WAITING, 2, mProps[i].mGlobalId, mContents.mInstances[i].mBox);
    for (int32_t d = 0; d < mContents.mDynamicInstances.mCount; ++d) mContents.mDynamicInstances[d].mRunTimeFlags = 0;
    return true;
}

void cZone::PlaceProp(int32_t instance, tZonePropState& state, uint32_t recordFlags, const char* name) {
    uint32_t body = mServices->PlaceStaticProp(mZoneId, instance, name, state.mCollisionMeshes, ZONE_BODY_FLAG_MOVABLE);
    if ((recordFlags & ZONE_INSTANCE_FIXED_BODY) != 0 && (body & ZONE_BODY_FLAG_MOVABLE) != 0)
        body = (body & ~ZONE_BODY_FLAG_MOVABLE) | ZONE_BODY_FLAG_FIXED;
    state.mBodyFlags = body;
    state.mFlags2 |= ZONE_PROP_PLACED;
}

bool cZone::LoadCollision(cBigFile& mergedCollision) {
    if (mZoneId < 0) return false;
    tZoneArray<tCollisionListEntry> list;
    const bool hasList = mergedCollision.GetNumFiles() > 0 && ReadCollisionList(mergedCollision, &list);
    for (int32_t i = 0; i < mContents.mInstances.mCount; ++i) {
        const tModelInstanceRecord& record = mContents.mInstances[i];
        if (record.mPartnerCount > 0) continue;
        uint32_t key = 0;
        if (!FindCollisionGroupKey(record, list, &key)) continue;
        if (key == 0) continue;  // key 0 is the zone's own geometry
        int32_t count = 0;
        for (int32_t e = 0; e < list.mCount; ++e)
            if (list[e].mGroupKey == key) ++count;
        if (count == 0) continue;
        if (count > ZONE_MAX_COLLISION_MESHES) {
            cZoneManager::PushLoadLogName(
                "Too many collision meshes in one model! Artists should take care of the collision!");
            for (int32_t extra = ZONE_MAX_COLLISION_MESHES; extra < count; ++extra)
                cZoneManager::PushLoadLogName("There are too many collision meshes without parent!");
            count = ZONE_MAX_COLLISION_MESHES;
        }
        mProps[i].mCollisionMeshes = count;
        PlaceProp(i, mProps[i], record.mFlags, record.mModelName);
    }
    int32_t geometry = 0;
    for (int32_t e = 0; e < list.mCount; ++e)
        if (list[e].mGroupKey == 0) ++geometry;
    if (geometry > 0) {
        mGeometry.mCollisionMeshes = geometry;
        PlaceProp(-1, mGeometry, 0, mGeometryName);
    }
    return hasList;
}

bool cZone::StreamIn(int32_t instance) {
    if (mZoneId < 0 || instance < 0 || instance >= mContents.mInstances.mCount) return false;
    tZonePropState& state = mProps[instance];
    const uint32_t present = ZONE_PROP_MODEL_PRESENT | ZONE_PROP_TEXTURE_PRESENT;
    if ((state.mFlags2 & present) != present) return false;
    const tModelInstanceRecord& record = mContents.mInstances[instance];
    if ((state.mFlags2 & ZONE_PROP_SET_UP) == 0) {
        state.mFlags2 |= ZONE_PROP_SET_UP;
        if (StartsWith(record.mInstanceName, "as_lca_screen")) mServices->EnableScreen(mZoneId, instance);
    }
    if ((state.mFlags2 & ZONE_PROP_PLACED) == 0) PlaceProp(instance, state, record.mFlags, record.mModelName);
    const int32_t group = record.mGroupPlusOne - 1;
    if (state.mOctreeHandle < 0) {
        if (group >= 0) {
            ++mGroupStates[group].mLoadedMembers;
            state.mOctreeHandle = mServices->AddOctreeEntry(ZONE_OCTREE_GROUP_PROP, 0, state.mGlobalId, record.mBox);
        } else {
            state.mOctreeHandle = mServices->AddOctreeEntry(ZONE_OCTREE_PROP, 1, state.mGlobalId, record.mBox);
        }
        mServices->RemoveOctreeEntry(-1, ZONE_OCTREE_WAITING, state.mGlobalId);
    }
    if (StartsWith(record.mInstanceName, "__tapes_")) {
        mContents.mInstances[instance].mRunTimeFlags |= 1u;
        mServices->AddToCrowdSprites(mZoneId, instance);
    }
    if (!mSuppressEvents) mServices->OnInstanceStreamedIn(mZoneId, instance);
    return true;
}

void cZone::StreamOut(int32_t instance, bool) {
    if (mZoneId < 0 || instance < 0 || instance >= mContents.mInstances.mCount) return;
    tZonePropState& state = mProps[instance];
    if (state.mOctreeHandle >= 0) {
        const int32_t group = mContents.mInstances[instance].mGroupPlusOne - 1;
        if (group >= 0) {
            --mGroupStates[group].mLoadedMembers;
            mServices->RemoveOctreeEntry(state.mOctreeHandle, ZONE_OCTREE_GROUP_PROP, state.mGlobalId);
        } else {
            mServices->RemoveOctreeEntry(state.mOctreeHandle, ZONE_OCTREE_PROP, state.mGlobalId);
        }
        state.mOctreeHandle = -1;
    }
    if ((state.mFlags2 & 0x7Fu) != 0) {
        state.mFlags2 &= ~0x7Fu;
        if (!mSuppressEvents) mServices->OnInstanceStreamedOut(mZoneId, instance);
    }
}

void cZone::SpawnDynamicInstances(bool force) {
    if (mZoneId < 0) return;
    for (int32_t d = 0; d < mContents.mDynamicInstances.mCount; ++d) {
        tModelInstanceRecord& record = mContents.mDynamicInstances[d];
        if ((record.mRunTimeFlags & ZONE_RUNTIME_SPAWNED) != 0) continue;
        if (!mServices->IsLoadEverything() && !(mServices->StreamingScore(record) > 0.0f)) continue;
        record.mRunTimeFlags |= ZONE_RUNTIME_SPAWNED;
        if (!mServices->HasItem(record.mModelName)) {
            dbLog("ERROR: Invalid Item Name (%s) !!\n", record.mModelName);
            char model[256];
            char texture[256];
            GetZoneModelFileNames(record, model, texture, sizeof(model));
            mServices->MakeDefaultItem(record.mModelName, model);
        }
        // Clients mark the record spawned too: the host's event brings the prop.
        if (!mServices->IsHostOrOffline()) continue;
        tZonePropCreation request{};
        request.mInstanceId = mServices->AllocateDynamicPropInstanceId();
        std::memcpy(request.mPosition, record.mPosition, sizeof(request.mPosition));
        std::memcpy(request.mRotation, record.mRotation, sizeof(request.mRotation));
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

void cZone::DestroyInstance(int32_t instance) {
    if (mZoneId < 0 || instance < 0 || instance >= mContents.mInstances.mCount) return;
    tModelInstanceRecord& record = mContents.mInstances[instance];
    record.mFlags |= ZONE_INSTANCE_DESTROYED;
    StreamOut(instance, true);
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

int32_t cZone::FindInstanceByName(const char* name) const {
    if (name == nullptr) return -1;
    for (int32_t i = 0; i < mContents.mInstances.mCount; ++i)
        if (std::strncmp(mContents.mInstances[i].mInstanceName, name, ZONE_RECORD_NAME_SIZE) == 0) return i;
    return -1;
}

void cZone::Unload(bool* lightingRemoved) {
    if (lightingRemoved != nullptr) *lightingRemoved = false;
    if (mZoneId < 0) return;
    const uint32_t level = mServices->GetLevelId();
    const bool suppressed = mSuppressEvents;
    mSuppressEvents = true;
    for (int32_t i = 0; i < mContents.mInstances.mCount; ++i) {
        StreamOut(i, true);
        if (mProps[i].mCollisionMeshes > 0 || (mProps[i].mFlags2 & ZONE_PROP_PLACED) != 0)
            mServices->RemoveStaticProp(mZoneId, i);
    }
    if (mGeometry.mCollisionMeshes > 0) mServices->RemoveStaticProp(mZoneId, -1);
    for (int32_t g = 0; g < mContents.mGroups.mCount; ++g)
        mServices->RemoveOctreeEntry(
            mGroupStates[g].mOctreeHandle, ZONE_OCTREE_GROUP,
            MakeGlobalObjectId(GLOBALOBJTYPE_INSTANCEGROUP, level, mZoneId, static_cast<uint32_t>(g)));
    mSuppressEvents = suppressed;
    mServices->OnInstanceStreamedOut(-1, -1);
    for (int32_t o = 0; o < mContents.mOccluders.mCount; ++o)
        mServices->RemoveOctreeEntry(
            mOccluderHandles[o], ZONE_OCTREE_OCCLUDER,
            MakeGlobalObjectId(GLOBALOBJTYPE_OCCLUDER, level, mZoneId, static_cast<uint32_t>(o)));
    if (mContents.mProbes.mCount > 0) {
        if (lightingRemoved != nullptr) *lightingRemoved = true;
        for (int32_t p = 0; p < mContents.mProbes.mCount; ++p) {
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
            const tLightRecord& light = mContents.mLights[l];
            mServices->RemoveOctreeEntry(mLightHandles[l], ZONE_OCTREE_LIGHT, static_cast<uint32_t>(light.mLightIndex));
            mServices->RemoveLight(light.mNameHash);
        }
    }
    Clear();
}
