// The audio context records: small fixed tables, so a query costs no allocation.
#include "library/audiolib/common/audiocontext.h"

#include "library/audiolib/common/audiomessage.h"

// Equal keys are not merged: each call takes a new entry, and Find tells them apart by index.
bool cAudioContextQuery::Add(uint32_t keyHash, uint32_t nameHash) {
    if (mCount >= MAX_ENTRIES) return false;
    mKeys[mCount] = keyHash;
    mNames[mCount] = nameHash;
    ++mCount;
    return true;
}

// Counts only entries of the wanted key. With keys A, B, A, index 1 of A skips B and returns the
// third name. A negative index matches nothing. The pointer leads into this query's own table, so
// it must not outlive the query.
const uint32_t* cAudioContextQuery::Find(uint32_t keyHash, int32_t index) const {
    int32_t seen = 0;
    for (int32_t i = 0; i < mCount; ++i) {
        if (mKeys[i] != keyHash) continue;
        if (seen++ == index) return &mNames[i];
    }
    return nullptr;
}

// Finds the property's entry or appends one, so a name occurs once at most. The search comes
// before the room test: a full table still accepts new values for names it holds, and only a new
// name gets null, which makes the setters do nothing.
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
        // The kind alone decides which member WriteTo sends; members set earlier under another
        // kind keep their old values.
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

// Appends to the entries already present and stops at the first field that finds no room.
void cAudioContextQuery::ReadFrom(const cAudioMessage& message) {
    uint32_t key = 0;
    cAudioVariant value;
    for (int32_t i = 0; message.GetFieldAt(i, &key, &value); ++i)
        if (!Add(key, value.AsHash())) break;
}

// Fields are written in the order their properties were first set; setting one again does not move
// it.
void cAudioContextResult::WriteTo(cAudioMessage& reply) const {
    for (int32_t i = 0; i < mCount; ++i) {
        const tEntry& entry = mEntries[i];
        switch (entry.mKind) {
            case eKind::NameId: reply.SetHash(entry.mNameHash, entry.mNameId); break;
            case eKind::Float: reply.SetFloat(entry.mNameHash, entry.mFloat); break;
            case eKind::Vector: reply.SetCoord3(entry.mNameHash, entry.mVector); break;
        }
    }
}

int32_t cAudioContextProvider::HandleQuery(const cAudioMessage& message, cAudioMessage& reply) {
    if (message.GetKind() != AUDIO_MESSAGE_CONTEXT_QUERY) return AUDIO_CONTEXT_UNHANDLED;
    // The provider's own result code is passed back unchanged.
    return AnswerContextQuery(message, reply);
}
