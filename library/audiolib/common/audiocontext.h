// Audio contexts: managers that answer the sound system's property queries about game objects, the
// query and result records those answers travel in.
#pragma once

#include <cstdint>

#include "library/systemlib/common/math.h"

constexpr uint32_t AUDIO_MESSAGE_CONTEXT_QUERY = 0x700;
constexpr int32_t AUDIO_CONTEXT_UNHANDLED = -3;
constexpr int32_t AUDIO_CONTEXT_NO_INSTANCE = -4;
constexpr int32_t AUDIO_CONTEXT_NOT_FOUND = -7;

// Entries looked up by key hash and index, each giving a name hash.
class cAudioContextQuery {
public:
    static constexpr int32_t MAX_ENTRIES = 16;
    // False when full.
    bool Add(uint32_t keyHash, uint32_t nameHash);
    // The index-th entry of that key, or null past the last.
    const uint32_t* Find(uint32_t keyHash, int32_t index) const;

private:
    uint32_t mKeys[MAX_ENTRIES] = {};
    uint32_t mNames[MAX_ENTRIES] = {};
    int32_t mCount = 0;
};

class cAudioContextResult {
public:
    static constexpr int32_t MAX_ENTRIES = 16;
    enum class eKind : uint8_t { NameId, Float, Vector };
    struct tEntry {
        uint32_t mNameHash = 0;
        eKind mKind = eKind::Float;
        uint32_t mNameId = 0;
        float mFloat = 0.0f;
        COORD3 mVector{0.0f, 0.0f, 0.0f};
    };
    void SetNameId(uint32_t propertyHash, uint32_t nameId);
    void SetFloat(uint32_t propertyHash, float value);
    void SetVector(uint32_t propertyHash, const COORD3& value);
    int32_t GetCount() const { return mCount; }
    const tEntry* Find(uint32_t propertyHash) const;

private:
    tEntry* Slot(uint32_t propertyHash);
    tEntry mEntries[MAX_ENTRIES];
    int32_t mCount = 0;
};

class cAudioContextManager {
public:
    explicit cAudioContextManager(uint32_t nameHash) : mNameHash(nameHash) {}
    virtual ~cAudioContextManager() = default;
    uint32_t GetNameHash() const { return mNameHash; }
    // Message 0x700 is the property query; every other message answers -3.
    virtual int32_t HandleMessage(uint32_t messageId, const cAudioContextQuery& query, cAudioContextResult& result) {
        if (messageId != AUDIO_MESSAGE_CONTEXT_QUERY) return AUDIO_CONTEXT_UNHANDLED;
        return QueryAudioContext(query, result);
    }
    virtual int32_t QueryAudioContext(const cAudioContextQuery& query, cAudioContextResult& result) = 0;

private:
    uint32_t mNameHash;
};
