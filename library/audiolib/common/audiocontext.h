// Audio contexts: providers that answer the sound system's property queries about game objects (a query
// message of kind 1792), and the typed query and result records that read and write those messages.
#pragma once

#include <cstdint>

#include "library/systemlib/common/math.h"

class cAudioMessage;

constexpr uint32_t AUDIO_MESSAGE_CONTEXT_QUERY = 0x700;
constexpr uint32_t AUDIO_MESSAGE_CONTEXT_ANSWER = 0x701;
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
    // Every field of a query message as an entry of its key, in field order, as far as there is room.
    void ReadFrom(const cAudioMessage& message);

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
    // Each entry as a field of the answer under its property hash: a hash, a float or three floats.
    void WriteTo(cAudioMessage& reply) const;

private:
    tEntry* Slot(uint32_t propertyHash);
    tEntry mEntries[MAX_ENTRIES];
    int32_t mCount = 0;
};

// The base of the objects that answer audio context queries; the engine's list of providers finds one
// by its id.
class cAudioContextProvider {
public:
    cAudioContextProvider() = default;
    virtual ~cAudioContextProvider() = default;
    virtual uint32_t GetId() const = 0;
    // A context query (kind 1792) goes to AnswerContextQuery; any other kind answers -3 unasked.
    virtual int32_t HandleQuery(const cAudioMessage& message, cAudioMessage& reply);
    virtual int32_t AnswerContextQuery(const cAudioMessage& message, cAudioMessage& reply) = 0;
};
