// The level's streaming components: the shared services' defaults, the object priorities they all
// measure with, the loader's side of the streaming world and the stream rate meter's arithmetic.
#include "source/common/ai/zonemanager/streamingworld.h"

#include "library/systemlib/common/filesystem.h"
#include "library/systemlib/common/memory.h"
#include "source/common/ai/zonemanager/zone.h"
#include "source/common/ai/zonemanager/zoneasyncloader.h"
#include "source/common/ai/zonemanager/zonemanager.h"
#include "source/common/ai/zonemanager/zonestreamingloader.h"

// Answers what the streaming parts and the zone loader ask of the level, going through the
// pointers of one tStreamingWorld and giving a neutral answer where a needed pointer is null.
// Priorities come from the services for streamed props and from the owning zone for static ones.
// The loader reaches this code through a cStreamingWorldLoaderOwner, which has to be attached
// first; it asks about ids and priorities, and hands finished requests to OnLoadFinished, which
// passes them on by object type. The rate meter at the end stands alone and turns counted amounts
// into a running average.
bool cStreamingWorldServices::GetTextureHeapFree(uint32_t* total, uint32_t* largest) {
    const int32_t heap = GetTextureHeap();
    // Handle 0, the default of GetTextureHeap, counts as no heap here; the two outputs are then
    // left untouched, so a caller must test the result before reading them.
    if (heap < 1) return false;
    *total = cMemSystem::GetTotalFree(heap);
    *largest = cMemSystem::GetLargestFree(heap, 4);
    return true;
}

// A length of 0 counts as missing, so an empty file is reported as not there, and so is a null
// path.
bool cStreamingWorldServices::FileExists(const char* path) {
    return path != nullptr && cFileSystem::GetFileLength(path, false) != 0;
}

cStreamingWorldServices& tStreamingWorld::Services() const {
    // One default object serves every world without services. It lives for the rest of the
    // program, so the returned reference stays valid and callers need no null test.
    static cStreamingWorldServices none;
    return mServices != nullptr ? *mServices : none;
}

int32_t GetStreamingObjectPriority(const tStreamingWorld& world, int32_t zone, int32_t object) {
    // An object that is gone ranks just past the unload threshold: with a threshold of 5000 it
    // gets 5001. Without an unloader the result is 1, which matches the threshold of 0 that
    // GetUnloadThreshold reports in that case.
    const int32_t missing = world.mUnloader != nullptr ? world.mUnloader->GetThreshold() + 1 : 1;
    // The sign is tested first because a negative index can have the streamed prop bit set in its
    // two's complement form.
    const bool streamedProp = object >= 0 && (object & ZONE_STREAMED_PROP_BIT) != 0;
    if (streamedProp) {
        const tStreamedPropDefinition* definition =
            world.mPropDefs != nullptr ? world.mPropDefs->GetStreamedPropDefinition(object) : nullptr;
        if (definition == nullptr || definition->mPropDef == nullptr) return missing;
        return world.Services().GetStreamedPropPriority(*definition);
    }
    const cZone* owner = world.mZoneManager != nullptr ? world.mZoneManager->GetZone(zone) : nullptr;
    if (owner == nullptr || object < 0 || object >= owner->GetNumStaticProps()) return missing;
    return owner->GetPriority(object);
}

// The result points into the zone's own contents, so it must not be kept beyond the zone's stay in
// memory.
const tModelInstanceRecord* FindStaticPropRecord(const tStreamingWorld& world, int32_t zone, int32_t object) {
    const cZone* owner = world.mZoneManager != nullptr ? world.mZoneManager->GetZone(zone) : nullptr;
    if (owner == nullptr || object < 0 || object >= owner->GetNumStaticProps()) return nullptr;
    return &owner->GetContents().mInstances[object];
}

// ---- The loader's side ----

uint32_t cStreamingWorldLoaderOwner::ResolveAsyncObjectId(uint32_t id) {
    // Ids of other kinds, and ids whose row cannot be found, come back unchanged, so a caller can
    // pass in whatever id it has.
    if (GLOBALOBJ_GET_TYPE(id) != GLOBALOBJTYPE_ASYNCOBJ || mWorld.mObjectCreator == nullptr) return id;
    const tAsyncObjectRow* row = mWorld.mObjectCreator->GetRow(cAsyncObjectCreator::GetRowIndex(id));
    return row != nullptr ? row->mId : id;
}

int32_t cStreamingWorldLoaderOwner::GetAsyncObjectRowType(uint32_t id) {
    if (mWorld.mObjectCreator == nullptr) return -1;
    const tAsyncObjectRow* row = mWorld.mObjectCreator->GetRow(cAsyncObjectCreator::GetRowIndex(id));
    // A row that exists but is not in use gives -1 as well, so a stale id does not report the type
    // of a finished object.
    return row != nullptr && row->mInUse ? row->mRowType : -1;
}

int32_t cStreamingWorldLoaderOwner::GetObjectPriority(uint32_t id) {
    const uint32_t type = GLOBALOBJ_GET_TYPE(id);
    const int32_t zone = static_cast<int32_t>(GLOBALOBJ_GET_ZONEID(id));
    int32_t index = static_cast<int32_t>(GLOBALOBJ_GET_INDEX(id));
    // The id's index field comes without the streamed prop bit, so it is set here to steer
    // GetStreamingObjectPriority to the definition table. The zone argument plays no part on that
    // path, hence the 0.
    if (type == GLOBALOBJTYPE_ZONEPROP) return GetStreamingObjectPriority(mWorld, 0, index | ZONE_STREAMED_PROP_BIT);
    if (type != GLOBALOBJTYPE_STATICGEOMETRY) return 0;
    return GetStreamingObjectPriority(mWorld, zone, index);
}

int32_t cStreamingWorldLoaderOwner::GetUnloadThreshold() {
    return mWorld.mUnloader != nullptr ? mWorld.mUnloader->GetThreshold() : 0;
}

bool cStreamingWorldLoaderOwner::HasDetailPartner(uint32_t id) {
    if (mWorld.mZoneManager == nullptr || GLOBALOBJ_GET_TYPE(id) != GLOBALOBJTYPE_STATICGEOMETRY) return false;
    const tModelInstanceRecord* record = FindStaticPropRecord(
        mWorld, static_cast<int32_t>(GLOBALOBJ_GET_ZONEID(id)), static_cast<int32_t>(GLOBALOBJ_GET_INDEX(id)));
    return record != nullptr && record->mPartner >= 0;
}

tLoadRequestValidity cStreamingWorldLoaderOwner::CheckStreamedTexture(const cZoneLoadRequest& request) {
    // The empty verdict is the one CheckValidity also gives for a request that may stay where it
    // is.
    if (mWorld.mTextureManager == nullptr) return {};
    return mWorld.mTextureManager->CheckValidity(request);
}

bool cStreamingWorldLoaderOwner::IsPrioritySwitchOn() { return mWorld.Services().IsPrioritySwitchOn(); }

bool cStreamingWorldLoaderOwner::IsResident(const cZoneLoadRequest& request, bool registerAssets) {
    return mWorld.mObjectCreator != nullptr && mWorld.mObjectCreator->IsResident(request, registerAssets);
}

// Raises the row's count of outstanding pieces by one; OnLoadFinished takes it down again when the
// resident piece is reported.
void cStreamingWorldLoaderOwner::AddPendingPiece(const cZoneLoadRequest& request) {
    if (mWorld.mObjectCreator != nullptr)
        mWorld.mObjectCreator->AddPending(cAsyncObjectCreator::GetRowIndex(request.mObjID), 1);
}

void cStreamingWorldLoaderOwner::OnLoadFinished(void* owner, cZoneLoadRequest& request,
                                                const tAsyncFileOperation& result) {
    // The owner pointer is the one given to SetFinishHandler in AttachStreamingWorldToLoader; the
    // cast relies on that pairing.
    tStreamingWorld& world = static_cast<cStreamingWorldLoaderOwner*>(owner)->mWorld;
    const uint32_t type = GLOBALOBJ_GET_TYPE(request.mObjID);
    if (type == GLOBALOBJTYPE_ASYNCOBJ && world.mObjectCreator != nullptr) {
        cAsyncObjectCreator& creator = *world.mObjectCreator;
        const int32_t row = cAsyncObjectCreator::GetRowIndex(request.mObjID);
        if (result.mStatus == ASYNCFILESTATUS_CANCELLED) {
            creator.RemoveRows(request);
        } else if ((request.mFlags & LOADREQ_RESIDENT) != 0 && result.mBuffer == nullptr) {
            // The resident piece the loader held the row with is done.
            creator.AddPending(row, -1);
            // The pending count has to drop before this call, otherwise the row would still show
            // the held piece as outstanding when it is asked to complete.
            creator.CompleteRow(row);
        }
        return;
    }
    if (type == GLOBALOBJTYPE_CLOTHING || type == GLOBALOBJTYPE_CLOTHING_ALT) {
        cZoneStreamingLoader::OnClothingPieceFinished(request, result);
        return;
    }
    if (type == GLOBALOBJTYPE_COLOURCUBE && world.mServices != nullptr) {
        // A load counts as good only with both the done status and a buffer. In the other cases
        // the services still get the call, with null and size 0, so they learn of the failure.
        const bool done = result.mStatus == ASYNCFILESTATUS_DONE && result.mBuffer != nullptr;
        world.mServices->OnColourCubeLoaded(request.mObjID, done ? result.mBuffer : nullptr, done ? result.mSize : 0);
        return;
    }
    if (type == GLOBALOBJTYPE_STREAMEDWORLDTEXTURE && world.mTextureManager != nullptr) {
        const int32_t slot = static_cast<int32_t>(GLOBALOBJ_GET_INDEX(request.mObjID));
        const cBigFile* archive = nullptr;
        // Declared outside the status test because archive may point to it until OnReloadLoaded
        // has returned.
        cBigFile image;
        if (result.mStatus == ASYNCFILESTATUS_DONE) {
            if (request.mMainFile != nullptr && request.mMainFile->mReader.GetNumFiles() > 0)
                archive = &request.mMainFile->mReader;
            else if (result.mBuffer != nullptr &&
                     image.SetBuffer(request.GetFileName(), result.mBuffer, result.mSize, false, false))
                archive = &image;
        }
        // Called for failed and cancelled loads too, with a null archive, because this call is
        // what gives the reload's slot back.
        world.mTextureManager->OnReloadLoaded(archive, slot);
    }
}

// The object creator must be in the world before this call, since its handler is set only when it
// is there. The owner has to live until DetachStreamingWorldFromLoader, as the loader is given its
// address.
void AttachStreamingWorldToLoader(tStreamingWorld& world, cStreamingWorldLoaderOwner& owner) {
    if (world.mLoader == nullptr) return;
    world.mLoader->SetWorld(&owner);
    world.mLoader->SetFinishHandler(cStreamingWorldLoaderOwner::OnLoadFinished, &owner);
    if (world.mObjectCreator != nullptr)
        world.mLoader->SetAssetCreator(cAsyncObjectCreator::CreateAssetHandler, world.mObjectCreator);
}

void DetachStreamingWorldFromLoader(tStreamingWorld& world) {
    if (world.mLoader == nullptr) return;
    world.mLoader->SetWorld(nullptr);
    world.mLoader->SetFinishHandler(nullptr, nullptr);
    world.mLoader->SetAssetCreator(nullptr, nullptr);
}

void cStreamRateMeter::Update(double now) {
    // The negative start time marks a meter that has not run yet. The first call only sets the
    // starting time and drops what was counted before it, as there is no interval to divide by.
    if (mLastSampleTime < 0.0) {
        mLastSampleTime = now;
        mCounted = 0;
        return;
    }
    const double elapsed = now - mLastSampleTime;
    // Returning early leaves mCounted alone, so the amount carries over into the next sample.
    if (elapsed < SAMPLE_SECONDS) return;
    // For example, 50 counted over 0.2 s gives 50 x 100 / 0.2 = 25000.
    mSamples[mNext] = static_cast<float>(static_cast<double>(mCounted) * 100.0 / elapsed);
    mNext = (mNext + 1) % NUM_SAMPLES;
    if (mSampleCount < NUM_SAMPLES) ++mSampleCount;
    float sum = 0.0f;
    // Until the ring is full its samples lie in slots 0 to mSampleCount - 1, so summing from the
    // front is right both before and after it wraps. Two samples of 100 and 200 average to 150,
    // not to a tenth of their sum.
    for (int32_t i = 0; i < mSampleCount; ++i) sum += mSamples[i];
    mAverage = sum / static_cast<float>(mSampleCount);
    mCounted = 0;
    mLastSampleTime = now;
}
