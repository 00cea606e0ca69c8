// The zone manager: zone list, zone loads and unloads by mask, and the streaming message list.
#include "source/common/ai/zonemanager/zonemanager.h"

#include <cstdio>
#include <cstring>

#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/memory.h"
#include "library/systemlib/common/stringname.h"
#include "source/common/ai/zonemanager/zoneasyncloader.h"
#include "source/common/ai/zonemanager/zoneloadrequest.h"

void cZoneManager::PushLoadLogName(const char* text) {
    if (gFinal || text == nullptr || sLoadLogNameCount >= MAX_LOAD_LOG_NAMES) return;
    char* slot = sLoadLogNames[sLoadLogNameCount++];
    int32_t length = 0;
    for (; length < LOAD_LOG_NAME_SIZE - 1 && text[length] != '\0'; ++length) slot[length] = text[length];
    slot[length] = '\0';
}

void cZoneManager::ClearLoadLogNames() {
    for (int32_t i = 0; i < MAX_LOAD_LOG_NAMES; ++i) sLoadLogNames[i][0] = '\0';
    sLoadLogNameCount = 0;
}

const char* cZoneManager::GetLoadLogName(int32_t index) {
    return (index >= 0 && index < sLoadLogNameCount) ? sLoadLogNames[index] : "";
}

// ---- The zone manager's level side ----

bool cZoneManager::UpdateZones(int32_t, uint32_t zoneMask, uint32_t* appliedMask) {
    ++mZoneUpdates;
    // A level with a zone list streams its zones; without one the scripted work stands in.
    if (mZoneList.mCount > 0) {
        Update(zoneMask, false);
        if (appliedMask != nullptr) *appliedMask = zoneMask;
        return IsLoadingZones();
    }
    if (mWorkUpdates > 0) {
        --mWorkUpdates;
        return true;
    }
    if (appliedMask != nullptr) *appliedMask = zoneMask;
    return false;
}

void cZoneManager::GetLevelBounds(float (&bounds)[6]) const {
    const float* box = mZoneList.mCount > 0 ? mWorldBox : mLevelBounds;
    for (int32_t i = 0; i < 6; ++i) bounds[i] = box[i];
}

void cZoneManager::SetPendingZoneName(const char* name, int32_t value) {
    SafeStrCopy(mPendingZoneName, name != nullptr ? name : "", sizeof(mPendingZoneName));
    mPendingZoneValue = value;
}

// ---- Zones ----

namespace {

constexpr const char* ENVIRONMENT_FOLDER = "data/models/environment/";

bool MasksMeet(uint32_t a, uint32_t b) { return (a & b) != 0; }

}  // namespace

void cZoneServices::StartZoneFileRead(cZoneManager& manager, tZoneFileCallback* callback, cBigFile& zoneArchive,
                                      int32_t entry) {
    tBigFileEntry stored;
    void* data = nullptr;
    if (zoneArchive.GetEntry(entry, &stored) && stored.mStoredSize > 0)
        data = zoneArchive.ReadFileRange(entry, 0, stored.mStoredSize, MAP_MISC, 0, MEM_PERM, 256);
    manager.OnZoneFileLoaded(callback, data, data != nullptr ? stored.mStoredSize : 0);
}

void cZoneServices::RequestCommonTexturePart(cZoneManager& manager, tZoneFileCallback* callback, cBigFile& zoneArchive,
                                             const char* entryName, uint32_t) {
    int32_t entry = -1;
    if (!zoneArchive.FindFile(entryName, &entry)) entry = -1;
    StartZoneFileRead(manager, callback, zoneArchive, entry);
}

cZoneManager::cZoneManager() {
    for (int32_t i = 0; i < NUM_CALLBACKS; ++i) {
        mCallbacks[i].mIndex = i;
        PushCallback(&mCallbacks[i]);
    }
    Reset();
}

cZoneManager::~cZoneManager() { UnloadAllZones(); }

void cZoneManager::SetDataRoot(const char* root) {
    std::snprintf(mDataRoot, sizeof(mDataRoot), "%s", root != nullptr ? root : "");
}

void cZoneManager::MakePath(char* out, int32_t size, const char* name) const {
    const bool slash = mDataRoot[0] != '\0' && mDataRoot[std::strlen(mDataRoot) - 1] != '/';
    std::snprintf(out, static_cast<size_t>(size), "%s%s%s%s", mDataRoot, slash ? "/" : "", ENVIRONMENT_FOLDER, name);
}

tZoneFileCallback* cZoneManager::PopCallback() {
    if (mFreeCount == 0) return nullptr;
    tZoneFileCallback* callback = &mCallbacks[mFreeQueue[mFreeHead]];
    mFreeHead = (mFreeHead + 1) % CALLBACK_QUEUE_CAPACITY;
    --mFreeCount;
    return callback;
}

void cZoneManager::PushCallback(tZoneFileCallback* callback) {
    // One callback back twice would hand the same record to two reads.
    for (int32_t i = 0; i < mFreeCount; ++i)
        if (mFreeQueue[(mFreeHead + i) % CALLBACK_QUEUE_CAPACITY] == callback->mIndex) {
            dbLog("ERROR: zone file callback %d returned twice\n", callback->mIndex);
            return;
        }
    if (mFreeCount >= NUM_CALLBACKS) return;
    mFreeQueue[(mFreeHead + mFreeCount) % CALLBACK_QUEUE_CAPACITY] = callback->mIndex;
    ++mFreeCount;
}

void cZoneManager::Reset() {
    for (int32_t s = 0; s < NUM_SLOTS; ++s)
        if (mSlots[s].mZoneId >= 0) UnloadZone(s, nullptr);
    mZoneList.Release();
    mZoneListArchive.Release();
    for (int32_t z = 0; z < ZONE_MAX_ZONES; ++z) {
        mSlotOfZone[z] = -1;
        mZoneLoadInfoArray[z] = tZoneLoadInfo{};
    }
    mLoadInfoCount = 0;
    mRequestsInFlight = 0;
}

bool cZoneManager::LoadZoneList(const char* zoneListFile, float (&box)[6]) {
    for (int32_t axis = 0; axis < 3; ++axis) {
        box[axis] = 1e20f;
        box[axis + 3] = -1e20f;
    }
    UnloadAllZones();
    if (zoneListFile == nullptr || zoneListFile[0] == '\0') return false;
    char path[512];
    MakePath(path, sizeof(path), zoneListFile);
    if (!mZoneListArchive.Load(path, MAP_MISC, mHeap, MEM_PERM)) {
        dbLog("ERROR: zone list \"%s\" cannot be read\n", path);
        return false;
    }
    if (!ReadZoneList(mZoneListArchive, &mZoneList)) {
        dbLog("ERROR: zone list \"%s\" is malformed and is not used\n", path);
        mZoneListArchive.Release();
        return false;
    }
    for (int32_t z = 0; z < mZoneList.mCount; ++z)
        for (int32_t axis = 0; axis < 3; ++axis) {
            if (mZoneList[z].mBox[axis] < box[axis]) box[axis] = mZoneList[z].mBox[axis];
            if (mZoneList[z].mBox[axis + 3] > box[axis + 3]) box[axis + 3] = mZoneList[z].mBox[axis + 3];
        }
    for (int32_t i = 0; i < 6; ++i) mWorldBox[i] = box[i];
    return true;
}

const tZoneRecord* cZoneManager::GetZoneRecord(int32_t zone) const {
    return (zone >= 0 && zone < mZoneList.mCount) ? &mZoneList[zone] : nullptr;
}

cZone* cZoneManager::GetZone(int32_t zone) const {
    if (zone < 0 || zone >= ZONE_MAX_ZONES || mSlotOfZone[zone] < 0) return nullptr;
    return mSlots[mSlotOfZone[zone]].mZone;
}

cZoneManager::tZoneLoadInfo* cZoneManager::FindLoadInfo(int32_t zone) {
    for (int32_t i = 0; i < mLoadInfoCount; ++i)
        if (mZoneLoadInfoArray[i].mZoneID == zone) return &mZoneLoadInfoArray[i];
    return nullptr;
}

cZoneManager::tZoneSlot* cZoneManager::FindSlot(int32_t zone) {
    if (zone < 0 || zone >= ZONE_MAX_ZONES || mSlotOfZone[zone] < 0) return nullptr;
    return &mSlots[mSlotOfZone[zone]];
}

int32_t cZoneManager::GetLoadStep(int32_t zone) const {
    for (int32_t i = 0; i < mLoadInfoCount; ++i)
        if (mZoneLoadInfoArray[i].mZoneID == zone) return mZoneLoadInfoArray[i].mStep;
    return -1;
}

bool cZoneManager::HasZoneFailed(int32_t zone) const {
    for (int32_t i = 0; i < mLoadInfoCount; ++i)
        if (mZoneLoadInfoArray[i].mZoneID == zone) return mZoneLoadInfoArray[i].mFailed;
    return false;
}

int32_t cZoneManager::GetCommonTexturePartCount(int32_t zone) const {
    if (zone < 0 || zone >= ZONE_MAX_ZONES || mSlotOfZone[zone] < 0) return 0;
    return mSlots[mSlotOfZone[zone]].mTexturePartCount;
}

const cBigFile* cZoneManager::GetZoneArchive(int32_t zone) const {
    if (zone < 0 || zone >= ZONE_MAX_ZONES || mSlotOfZone[zone] < 0) return nullptr;
    return &mSlots[mSlotOfZone[zone]].mZoneArchive;
}

cBigFile* cZoneManager::GetZoneArchive(int32_t zone) {
    if (zone < 0 || zone >= ZONE_MAX_ZONES || mSlotOfZone[zone] < 0) return nullptr;
    return &mSlots[mSlotOfZone[zone]].mZoneArchive;
}

void cZoneManager::UpdateAllPriorities() {
    for (tZoneSlot& slot : mSlots)
        if (slot.mZone != nullptr) slot.mZone->UpdatePriorities(true);
}

void cZoneManager::Update(float frameTime) {
    ++mFrameUpdates;
    for (tZoneSlot& slot : mSlots)
        if (slot.mZone != nullptr && slot.mZone->GetZoneId() >= 0) slot.mZone->Update(frameTime);
}

int32_t cZoneManager::GetCommonTextureSet(int32_t zone) const {
    if (zone < 0 || zone >= ZONE_MAX_ZONES || mSlotOfZone[zone] < 0) return -1;
    return mSlots[mSlotOfZone[zone]].mCommonTextureSet;
}

bool cZoneManager::IsLoadingZones() const {
    if (mFreeCount < NUM_CALLBACKS) return true;
    for (int32_t i = 0; i < mLoadInfoCount; ++i)
        if (mZoneLoadInfoArray[i].mStep < ZONE_LOAD_DONE) return true;
    return false;
}

bool cZoneManager::QueueZoneLoad(int32_t zone) {
    // A zone queued twice would be loaded into two slots.
    if (FindLoadInfo(zone) != nullptr) {
        dbLog("ERROR: zone %d is already queued\n", zone);
        return false;
    }
    if (mLoadInfoCount >= ZONE_MAX_ZONES) return false;
    mZoneLoadInfoArray[mLoadInfoCount++] = tZoneLoadInfo{zone, ZONE_LOAD_QUEUED, 0, false};
    return true;
}

void cZoneManager::Update(uint32_t zoneMask, bool sync) {
    bool lightingRemoved = false;
    for (int32_t z = 0; z < mZoneList.mCount; ++z) {
        tZoneRecord& record = mZoneList[z];
        const bool wanted = MasksMeet(record.mMask, zoneMask);
        if (record.mState == ZONE_STATE_UNLOADED && wanted) {
            if (QueueZoneLoad(z)) record.mState = ZONE_STATE_LOAD_PENDING;
        } else if (record.mState == ZONE_STATE_LOADED && !wanted) {
            dbAssert(z != 0 && "You cannot unload Zone 0!");
            record.mState = ZONE_STATE_UNLOADING;
            bool removed = false;
            if (mSlotOfZone[z] >= 0)
                UnloadZone(mSlotOfZone[z], &removed);
            else
                RemoveLoadInfo(z);
            record.mState = ZONE_STATE_UNLOADED;
            lightingRemoved = lightingRemoved || removed;
        }
    }
    if (lightingRemoved) mServices->OnLightingChanged(mWorldBox);
    LoadPendingZone(sync);
    mPreviousMask = zoneMask;
}

void cZoneManager::LoadPendingZone(bool sync) {
    if (mRequestsInFlight > 1 || !mServices->AreLoaderQueuesEmpty()) return;
    for (int32_t i = 0; i < mLoadInfoCount; ++i) {
        if (mZoneLoadInfoArray[i].mStep != ZONE_LOAD_QUEUED) continue;
        const int32_t zone = mZoneLoadInfoArray[i].mZoneID;
        LoadZoneOrganisation(zone);
        if (FindLoadInfo(zone)->mStep == ZONE_LOAD_ORGANISATION) LoadZoneCollisionAndTextures(zone, sync);
        return;
    }
}

void cZoneManager::FailZone(int32_t zone, const char* why) {
    dbLog("ERROR: zone %d (%s) failed to load: %s\n", zone, mZoneList[zone].mName, why);
    tZoneLoadInfo* info = FindLoadInfo(zone);
    if (info != nullptr) {
        info->mFailed = true;
        info->mFlags = 0;
        info->mStep = ZONE_LOAD_DONE;
    }
    // Loaded without contents, so that the mask unloads it like any other zone.
    mZoneList[zone].mState = ZONE_STATE_LOADED;
}

void* cZoneManager::ReadZoneEntry(tZoneSlot& slot, const char* name, uint32_t* size) {
    *size = 0;
    int32_t index = -1;
    if (!slot.mZoneArchive.FindFile(name, &index) || index < 0) return nullptr;
    tBigFileEntry entry;
    if (!slot.mZoneArchive.GetEntry(index, &entry) || entry.mStoredSize == 0) return nullptr;
    if (entry.mCompression != BIG_FILE_COMPRESSION_NONE) {
        dbLog("ERROR: zone entry \"%s\" is compressed, which zone entries may not be\n", name);
        return nullptr;
    }
    void* data = slot.mZoneArchive.ReadFileRange(index, 0, entry.mStoredSize, MAP_MISC, mHeap, MEM_PERM, 256);
    if (data != nullptr) *size = entry.mStoredSize;
    return data;
}

void cZoneManager::LoadZoneOrganisation(int32_t zone) {
    tZoneLoadInfo* info = FindLoadInfo(zone);
    int32_t slotIndex = -1;
    for (int32_t s = 0; s < NUM_SLOTS && slotIndex < 0; ++s)
        if (mSlots[s].mZoneId < 0) slotIndex = s;
    if (slotIndex < 0) return FailZone(zone, "no free slot");
    tZoneSlot& slot = mSlots[slotIndex];
    slot.mZoneId = zone;
    slot.mGeneration = ++mNextGeneration;
    mSlotOfZone[zone] = slotIndex;
    {
        cMutexLock lock(mPoolMutex);
        for (int32_t p = 0; p < NUM_SLOTS; ++p)
            if (!mZoneInUse[p]) {
                mZoneInUse[p] = true;
                slot.mZone = &mZonePool[p];
                break;
            }
    }
    if (slot.mZone == nullptr) return FailZone(zone, "the cZone pool is empty");
    info->mFlags = LOAD_FLAG_TEXTURE | LOAD_FLAG_COLLISION;

    char path[512];
    char name[ZONE_NAME_SIZE + 8];
    std::snprintf(name, sizeof(name), "%s.big", mZoneList[zone].mName);
    MakePath(path, sizeof(path), name);
    if (!slot.mZoneArchive.LoadHeader(path, MAP_MISC, mHeap, MEM_PERM)) return FailZone(zone, "no zone archive");
    uint32_t size = 0;
    void* organisation = ReadZoneEntry(slot, "ZONE_ORGANIZATION.big", &size);
    if (organisation == nullptr ||
        !slot.mOrganisation.SetBuffer("ZONE_ORGANIZATION.big", organisation, size, true, true))
        return FailZone(zone, "no organisation archive");
    int32_t texture = -1;
    tBigFileEntry entry;
    if (!slot.mZoneArchive.FindFile("COMMON_TEXTURE.tex", &texture) || !slot.mZoneArchive.GetEntry(texture, &entry) ||
        entry.mStoredSize == 0)
        info->mFlags &= static_cast<uint8_t>(~LOAD_FLAG_TEXTURE);
    if (!slot.mZone->Load(zone, mServices, slot.mOrganisation, &mZoneList[zone], path))
        return FailZone(zone, "malformed organisation archive");
    info->mStep = ZONE_LOAD_ORGANISATION;
}

void cZoneManager::LoadZoneCollisionAndTextures(int32_t zone, bool sync) {
    tZoneSlot& slot = *FindSlot(zone);
    tZoneLoadInfo* info = FindLoadInfo(zone);
    int32_t index = -1;
    tBigFileEntry entry;
    if (!slot.mZoneArchive.FindFile("MERGED_COLLISION.big", &index) || !slot.mZoneArchive.GetEntry(index, &entry))
        return FailZone(zone, "Couldn't find the collision file!");
    if (sync) {
        uint32_t size = 0;
        void* data = ReadZoneEntry(slot, "MERGED_COLLISION.big", &size);
        if (data == nullptr) return FailZone(zone, "collision unreadable");
        LoadCollisionForZone(data, size, zone);
    } else {
        tZoneFileCallback* callback = PopCallback();
        if (callback == nullptr) return FailZone(zone, "no free file callback");
        callback->mKind = ZONE_FILE_COLLISION;
        callback->mZoneId = zone;
        callback->mPart = 0;
        callback->mGeneration = slot.mGeneration;
        callback->mBufferSize = entry.mStoredSize + GetCompressionMargin(entry.mCompression);
        ++mRequestsInFlight;
        mServices->StartZoneFileRead(*this, callback, slot.mZoneArchive, index);
    }
    // The collision's completion may have failed the zone already.
    info = FindLoadInfo(zone);
    if (info == nullptr || info->mFailed) return;

    slot.mCommonTextureSet = -1;
    for (int32_t& part : slot.mTextureParts) part = -1;
    slot.mTexturePartCount = 0;
    if ((info->mFlags & LOAD_FLAG_TEXTURE) != 0) {
        slot.mTexturePartCount = 1;
        char partName[32];
        for (int32_t part = 1; part < MAX_TEXTURE_PARTS; ++part) {
            std::snprintf(partName, sizeof(partName), "COMMON_TEXTURE%d.tex", part);
            int32_t found = -1;
            if (!slot.mZoneArchive.FindFile(partName, &found)) break;
            ++slot.mTexturePartCount;
        }
        const int32_t parts = slot.mTexturePartCount;
        for (int32_t part = 0; part < parts; ++part) {
            if (part == 0)
                std::snprintf(partName, sizeof(partName), "COMMON_TEXTURE.tex");
            else
                std::snprintf(partName, sizeof(partName), "COMMON_TEXTURE%d.tex", part);
            RequestCommonTexturePart(partName, sync, zone, part);
            if (FindSlot(zone) != &slot) return;
        }
    }
    info = FindLoadInfo(zone);
    if (info != nullptr && info->mStep < ZONE_LOAD_DONE) {
        info->mStep = sync ? ZONE_LOAD_DONE : ZONE_LOAD_REQUESTED;
        FinishStepWhenDone(zone);
    }
}

void cZoneManager::RequestCommonTexturePart(const char* name, bool sync, int32_t zone, int32_t part) {
    tZoneSlot& slot = *FindSlot(zone);
    if (sync) {
        uint32_t size = 0;
        void* data = ReadZoneEntry(slot, name, &size);
        if (data != nullptr) OnCommonTexturePartLoaded(data, size, zone, part);
        delete[] static_cast<uint8_t*>(data);
        return;
    }
    tZoneFileCallback* callback = PopCallback();
    if (callback == nullptr) {
        dbLog("ERROR: no free file callback for \"%s\" of zone %d\n", name, zone);
        return;
    }
    callback->mKind = ZONE_FILE_COMMON_TEXTURE;
    callback->mZoneId = zone;
    callback->mPart = part;
    callback->mGeneration = slot.mGeneration;
    callback->mBufferSize = 0;
    ++mRequestsInFlight;
    const uint32_t id = MakeGlobalObjectId(GLOBALOBJTYPE_ZONEPIECE, mServices->GetLevelId(),
                                           static_cast<uint32_t>(zone), static_cast<uint32_t>(part));
    mServices->RequestCommonTexturePart(*this, callback, slot.mZoneArchive, name, id);
}

void cZoneManager::LoadCollisionForZone(void* data, uint32_t size, int32_t zone) {
    tZoneSlot& slot = *FindSlot(zone);
    dbLog("[LOAD] Something before <cZoneManager::LoadCollisionForZone>\n");
    if (!slot.mCollision.SetBuffer("MERGED_COLLISION.big", data, size, true, true)) {
        delete[] static_cast<uint8_t*>(data);
        return FailZone(zone, "malformed collision archive");
    }
    slot.mZone->LoadCollision(slot.mCollision);
    tZoneLoadInfo* info = FindLoadInfo(zone);
    if (info != nullptr) info->mFlags &= static_cast<uint8_t>(~LOAD_FLAG_COLLISION);
    mZoneList[zone].mState = ZONE_STATE_LOADED;
    mZoneList[zone].mLoaded = 1;
    mServices->OnZoneLoaded(zone);
    dbLog("[LOAD] <cZoneManager::LoadCollisionForZone>\n");
}

void cZoneManager::OnCommonTexturePartLoaded(const void* data, uint32_t size, int32_t zone, int32_t part) {
    tZoneSlot& slot = *FindSlot(zone);
    const char* zoneName = mZoneList[zone].mName;
    char name[ZONE_NAME_SIZE + 32];
    std::snprintf(name, sizeof(name), "%s^CommonTex%d", zoneName, part);
    const int32_t set = mServices->CreateTextureSet(name, data, size);
    if (part < 0 || slot.mTexturePartCount < 2) {
        slot.mCommonTextureSet = set;
    } else if (part < MAX_TEXTURE_PARTS) {
        slot.mTextureParts[part] = set;
        for (int32_t p = 0; p < slot.mTexturePartCount; ++p)
            if (slot.mTextureParts[p] == -1) return;
        std::snprintf(name, sizeof(name), "%s^CommonTex", zoneName);
        slot.mCommonTextureSet = mServices->MergeTextureSets(name, slot.mTextureParts, slot.mTexturePartCount);
        for (int32_t p = 0; p < slot.mTexturePartCount; ++p) {
            mServices->ReleaseTextureSet(slot.mTextureParts[p]);
            slot.mTextureParts[p] = -1;
        }
        slot.mTexturePartCount = 0;
    }
    tZoneLoadInfo* info = FindLoadInfo(zone);
    if (info != nullptr) info->mFlags &= static_cast<uint8_t>(~LOAD_FLAG_TEXTURE);
}

void cZoneManager::FinishStepWhenDone(int32_t zone) {
    tZoneLoadInfo* info = FindLoadInfo(zone);
    if (info != nullptr && info->mStep == ZONE_LOAD_REQUESTED && info->mFlags == 0) info->mStep = ZONE_LOAD_DONE;
}

void cZoneManager::OnZoneFileLoaded(tZoneFileCallback* callback, void* data, uint32_t size) {
    if (callback == nullptr || callback->mIndex < 0 || callback->mIndex >= NUM_CALLBACKS ||
        callback != &mCallbacks[callback->mIndex]) {
        delete[] static_cast<uint8_t*>(data);
        return;
    }
    if (mRequestsInFlight > 0) --mRequestsInFlight;
    const int32_t zone = callback->mZoneId;
    tZoneSlot* slot = FindSlot(zone);
    // A completion for a zone load that is gone (the mask dropped the zone while it was in flight).
    const bool stale = slot == nullptr || slot->mGeneration != callback->mGeneration;
    tZoneLoadInfo* info = stale ? nullptr : FindLoadInfo(zone);
    if (stale || info == nullptr || info->mFailed) {
        delete[] static_cast<uint8_t*>(data);
    } else if (data == nullptr) {
        FailZone(zone, callback->mKind == ZONE_FILE_COLLISION ? "collision read failed" : "texture read failed");
    } else if (callback->mKind == ZONE_FILE_COLLISION) {
        LoadCollisionForZone(data, size, zone);  // the collision archive owns the data now
    } else {
        OnCommonTexturePartLoaded(data, size, zone, callback->mPart);
        delete[] static_cast<uint8_t*>(data);
    }
    if (!stale) FinishStepWhenDone(zone);
    PushCallback(callback);
}

void cZoneManager::RemoveLoadInfo(int32_t zone) {
    for (int32_t i = 0; i < mLoadInfoCount; ++i)
        if (mZoneLoadInfoArray[i].mZoneID == zone) {
            for (int32_t j = i + 1; j < mLoadInfoCount; ++j) mZoneLoadInfoArray[j - 1] = mZoneLoadInfoArray[j];
            --mLoadInfoCount;
            return;
        }
}

void cZoneManager::UnloadZone(int32_t slotIndex, bool* lightingRemoved) {
    if (lightingRemoved != nullptr) *lightingRemoved = false;
    tZoneSlot& slot = mSlots[slotIndex];
    const int32_t zone = slot.mZoneId;
    if (zone < 0) return;
    if (slot.mCommonTextureSet >= 0) mServices->ReleaseTextureSet(slot.mCommonTextureSet);
    for (int32_t& part : slot.mTextureParts) {
        if (part >= 0) mServices->ReleaseTextureSet(part);
        part = -1;
    }
    if (slot.mZone != nullptr) {
        slot.mZone->Unload(lightingRemoved);
        cMutexLock lock(mPoolMutex);
        mZoneInUse[slot.mZone - mZonePool] = false;
        slot.mZone = nullptr;
    }
    if (zone < mZoneList.mCount) mZoneList[zone].mState = ZONE_STATE_UNLOADED;
    mSlotOfZone[zone] = -1;
    RemoveLoadInfo(zone);
    slot.mCollision.Release();
    slot.mOrganisation.Release();
    slot.mZoneArchive.Release();
    slot.mZoneId = -1;
    slot.mCommonTextureSet = -1;
    slot.mTexturePartCount = 0;
    mServices->OnZoneUnloaded(zone);
}

void cZoneManager::UnloadAllZones() {
    for (int32_t s = 0; s < NUM_SLOTS; ++s)
        if (mSlots[s].mZoneId >= 0) UnloadZone(s, nullptr);
    mZoneList.Release();
    mZoneListArchive.Release();
    mLoadInfoCount = 0;
    mRequestsInFlight = 0;
}

void cZoneManager::SpawnDynamicInstancesAll(bool force) {
    for (tZoneSlot& slot : mSlots)
        if (slot.mZoneId >= 0 && slot.mZone != nullptr) slot.mZone->SpawnDynamicInstances(force);
}

void cZoneManager::ClearDynamicSpawnedFlags() {
    for (tZoneSlot& slot : mSlots)
        if (slot.mZoneId >= 0 && slot.mZone != nullptr) slot.mZone->ClearDynamicSpawnedFlags();
}

bool cZoneManager::SetInstanceHidden(const char* name) {
    for (tZoneSlot& slot : mSlots)
        if (slot.mZoneId >= 0 && slot.mZone != nullptr && slot.mZone->SetInstanceHidden(name, true)) return true;
    return false;
}

bool cZoneManager::ClearInstanceHidden(const char* name) {
    for (tZoneSlot& slot : mSlots)
        if (slot.mZoneId >= 0 && slot.mZone != nullptr && slot.mZone->SetInstanceHidden(name, false)) return true;
    return false;
}

bool cZoneManager::DestroyInstanceByName(const char* name) {
    for (tZoneSlot& slot : mSlots) {
        if (slot.mZoneId < 0 || slot.mZone == nullptr) continue;
        const int32_t instance = slot.mZone->FindInstanceByName(name);
        if (instance < 0) continue;
        slot.mZone->DestroyInstance(instance);
        return true;
    }
    return false;
}

bool cZoneManager::RunNamedDestruction(const char* name) {
    if (name == nullptr || name[0] == '\0') return false;
    std::snprintf(mLastDestructionName, sizeof(mLastDestructionName), "%s", name);
    ++mDestructionRuns;
    return false;
}

bool cZoneManager::QueueFileLoad(uint32_t levelCounter, int32_t row, int32_t priority, int32_t resultKind,
                                 const char* fileName, int32_t readHeap) {
    cZoneAsyncLoader* loader = cZoneAsyncLoader::Instance();
    if (loader == nullptr || fileName == nullptr || row < 0 || std::strlen(fileName) >= LOADREQ_FILE_NAME_SIZE)
        return false;
    const uint32_t id = MakeGlobalObjectId(GLOBALOBJTYPE_ASYNCOBJ, levelCounter, 0, static_cast<uint32_t>(row));
    tStreamParams params;
    params.mPool = static_cast<int32_t>(MAP_TEMP);
    params.mHeap = readHeap;
    params.mMode = static_cast<int32_t>(MEM_TEMP);
    return loader->QueueLoadRequest(priority, resultKind, fileName, id, 0, nullptr, readHeap >= 0 ? &params : nullptr,
                                    0) != nullptr;
}
