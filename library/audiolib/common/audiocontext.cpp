// The audio context records: small fixed tables, so a query costs no allocation.
#include "library/audiolib/common/audiocontext.h"

bool cAudioContextQuery::Add(uint32_t keyHash, uint32_t nameHash) {
    if (mCount >= MAX_ENTRIES) return false;
    mKeys[mCount] = keyHash;
    mNames[mCount] = nameHash;
    ++mCount;
    return true;
}

const uint32_t* cAudioContextQuery::Find(uint32_t keyHash, int32_t index) const {
    int32_t seen = 0;
    for (int32_t i = 0; i < mCount; ++i) {
        if (mKeys[i] != keyHash) continue;
        if (seen++ == index) return &mNames[i];
    }
    return nullptr;
}

cAudioContextResult::tEntry* cAudioContextResult::Slot(uint32_t propertyHash) {
    for (int32_t i = 0; i < mCount; ++i) {
        if (mEntries[i].mNameHash == propertyHash) return &mEntries[i];
    }
    if (mCount >= MAX_ENTRIES) return nullptr;
    tEntry* entry = &mEntries[mCount++];
    entry->mNameHash = propertyHash;
    return entry;
}

void cAudioContextResult::SetNameId(uint32_t propertyHash, uint32_t nameId) {
    if (tEntry* entry = Slot(propertyHash)) {
        entry->mKind = eKind::NameId;
        entry->mNameId = nameId;
    }
}

void cAudioContextResult::SetFloat(uint32_t propertyHash, float value) {
    if (tEntry* entry = Slot(propertyHash)) {
        entry->mKind = eKind::Float;
        entry->mFloat = value;
    }
}

void cAudioContextResult::SetVector(uint32_t propertyHash, const COORD3& value) {
    if (tEntry* entry = Slot(propertyHash)) {
        entry->mKind = eKind::Vector;
        entry->mVector = value;
    }
}

const cAudioContextResult::tEntry* cAudioContextResult::Find(uint32_t propertyHash) const {
    for (int32_t i = 0; i < mCount; ++i) {
        if (mEntries[i].mNameHash == propertyHash) return &mEntries[i];
    }
    return nullptr;
}
