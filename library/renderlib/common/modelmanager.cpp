/*
 * Keeps model records findable by file name through pairs of name hash and handle. Allocate and
 * Rekey add a record's pair, Find walks the pairs that share a hash, and OnLastRelease drops the
 * pair before the model goes. The public operations here lock mMutex, while RemovePair takes no
 * lock and relies on its caller.
 */
#include "library/renderlib/common/modelmanager.h"

#include <atomic>
#include <utility>

#include "library/renderlib/common/modelarchive.h"
#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/memory.h"

namespace {
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Directories are ignored, so "a/Car.big" and "b/car.BIG" are the same name.
bool SameFileName(const char* a, const char* b) {
    a = ModelFileName(a);
    b = ModelFileName(b);
    for (; *a != '\0' && *b != '\0'; ++a, ++b)
        if (Lower(*a) != Lower(*b)) return false;
    // The loop also stops when just one name ends; "car" against "cart" compares the terminator
    // with 't' and fails.
    return *a == *b;
}
}  // namespace

cModelRecordManager::cModelRecordManager(int32_t capacity) : tBase(capacity, MAP_RENDER, "cModelRecordManager") {
    if (mCapacity > 0 && !mPairs.Init(mCapacity, MAP_RENDER, 0, MEM_PERM)) {
        dbLog("cModelRecordManager: the name table could not be made\n");
        mCapacity = 0;
    }
}

// Done here because a base destructor could no longer reach this class's OnLastRelease.
cModelRecordManager::~cModelRecordManager() { ReleaseAll(); }

int32_t cModelRecordManager::Find(const char* path) {
    if (path == nullptr) return -1;
    cMutexLock lock(mMutex);
    const int32_t key = static_cast<int32_t>(GetModelNameHash(path));
    // Equal keys lie side by side: with keys 5, 9, 9, 12, a search for 9 tests the two middle
    // pairs and stops at 12.
    for (int32_t i = mPairs.FindFirst(key); i != -1 && i < mPairs.GetCount(); ++i) {
        const tSortedPair& pair = mPairs.GetPair(i);
        if (pair.mKey != key) break;
        if (SameFileName(mRecords[pair.mValue].mName, path)) return pair.mValue;
    }
    return -1;
}

int32_t cModelRecordManager::Allocate(const char* path) {
    cMutexLock lock(mMutex);
    const int32_t handle = tBase::AllocateHandle();
    if (handle == -1) return -1;
    tModelRecord& record = mRecords[handle];
    SafeStrCopy(record.mName, path != nullptr ? path : "", tModelRecord::NAME_LENGTH);
    // Hashing the stored copy keeps the pair's key in step with mName, also for a null path, which
    // is stored as "".
    record.mNameHash = GetModelNameHash(record.mName);
    // Process-wide, so that a manager made after a Clear does not hand out the old generations again;
    // 0 is never one.
    static std::atomic<uint32_t> generations{0};
    // When the counter wraps to 0, the loop runs again and takes 1.
    do {
        record.mGeneration = ++generations;
    } while (record.mGeneration == 0);
    mPairs.Append(static_cast<int32_t>(record.mNameHash), handle);
    return handle;
}

int32_t cModelRecordManager::Release(int32_t handle) {
    cMutexLock lock(mMutex);
    return tBase::Release(handle);
}

void cModelRecordManager::ReleaseAll() {
    cMutexLock lock(mMutex);
    tBase::ReleaseAll();
}

void cModelRecordManager::Rekey(int32_t handle, const char* path) {
    cMutexLock lock(mMutex);
    if (!IsValid(handle)) return;
    // The old pair goes before the new one is added, since RemovePair searches by handle and could
    // not tell the two apart.
    RemovePair(handle);
    tModelRecord& record = mRecords[handle];
    SafeStrCopy(record.mName, path != nullptr ? path : "", tModelRecord::NAME_LENGTH);
    record.mNameHash = GetModelNameHash(record.mName);
    mPairs.Append(static_cast<int32_t>(record.mNameHash), handle);
}

void cModelRecordManager::RemovePair(int32_t handle) {
    for (int32_t i = 0; i < mPairs.GetCount(); ++i) {
        if (mPairs.GetPair(i).mValue == handle) {
            mPairs.RemoveAt(i);
            return;
        }
    }
}

void cModelRecordManager::OnLastRelease(int32_t handle) {
    tModelRecord& record = mRecords[handle];
    if (record.mNotCompleted)
        dbAssertFailed("false == model_record.mNotCompleted", "library/renderlib/common/modelmanager", 302);
    RemovePair(handle);
    // The exchange clears the record's pointer before the model is released, so the record never
    // holds a released model.
    ReleaseLoadedModel(std::exchange(record.mModel, nullptr));
    record.mName[0] = '\0';
    record.mNameHash = 0;
    record.mDataSize = 0;
    record.mNotCompleted = false;
    record.mFlags = record.mCreationFlags = 0;
    record.mFromArchive = record.mZoneCreation = false;
    record.mGeneration = 0;
}
