// The loaded models: one reference-counted record per model file, shared by everyone who loads that
// file, released only when its last reference goes.
#pragma once

#include <cstdint>

#include "library/renderlib/common/model.h"
#include "library/systemlib/common/thread.h"
#include "library/systemlib/templates/refmanager.h"
#include "library/systemlib/templates/sortedpairarray.h"

// One model file as it was loaded.
struct tModelRecord : cRefCounted {
    static constexpr int32_t NAME_LENGTH = 128;
    char mName[NAME_LENGTH] = {};  // the path or entry the load was asked for
    uint32_t mNameHash = 0;        // GetModelNameHash of the name
    uint32_t mDataSize = 0;        // bytes of the archive image the model came from
    bool mNotCompleted = false;    // its GPU buffers are still being created
    // The loaded model, made with the record. Its last release destroys it, unless instances of it are
    // still alive: then the last of them does (ReleaseLoadedModel).
    cModel* mModel = nullptr;
    // What the submit side was asked for.
    uint32_t mFlags = 0;
    uint32_t mCreationFlags = 0;
    bool mFromArchive = false;
    bool mZoneCreation = false;  // made while the creation switch was raised
    // Which use of the handle this is: every allocation of any record manager takes a new one, so
    // work queued for a record that went (a creation's completion) knows a handle taken again.
    uint32_t mGeneration = 0;
    int32_t GetReferences() const { return GetRefCount(); }
};

// The records by handle and by name. A name is found by its hash first and then by the stored file name
// compared without regard to case: two names can share a hash, and a model must never stand in for
// another. Allocation, lookup, release and re-keying take the manager's mutex.
class cModelRecordManager : public cRefManager<tModelRecord> {
    using tBase = cRefManager<tModelRecord>;

public:
    explicit cModelRecordManager(int32_t capacity);
    // Releases every record still in use.
    ~cModelRecordManager() override;

    // The record loaded from a file of that name, or -1; no reference is added.
    int32_t Find(const char* path);
    // A new record with one reference under the name, or -1 when the table is full.
    int32_t Allocate(const char* path);
    // One reference less; the last one destroys the model (a record still completing is reported
    // first). The count left.
    int32_t Release(int32_t handle);
    // Releases the first record in use again and again until none is.
    void ReleaseAll();
    // The record answers to another name from now on.
    void Rekey(int32_t handle, const char* path);
    cMutex& GetMutex() { return mMutex; }

protected:
    void OnLastRelease(int32_t handle) override;

private:
    void RemovePair(int32_t handle);

    cMutex mMutex{"cModelRecordManager"};
    cSortedPairArray mPairs;
};
