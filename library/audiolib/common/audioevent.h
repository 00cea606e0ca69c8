// An audio event: what game code fills to have a sound played — its kind, the asset (a name and a
// bank, or a prepared hash), where it plays and the local variables the sound's logic reads.
#pragma once

#include <cstdint>

#include "library/audiolib/common/audiomessage.h"
#include "library/audiolib/common/audiomessagekinds.h"
#include "library/systemlib/common/math.h"

class cAudioEvent {
public:
    static constexpr int32_t NAME_LENGTH = 64;
    static constexpr int32_t VARIABLE_NAME_LENGTH = 32;
    static constexpr int32_t MAX_VARIABLES = 8;
    static constexpr uint32_t NO_ASSET_HASH = 0xFFFFFFFFu;

    enum class eVariableKind : uint8_t { INT, FLOAT, BOOL, HASH, STRING };
    struct tVariable {
        char mName[VARIABLE_NAME_LENGTH] = {};
        eVariableKind mKind = eVariableKind::INT;
        int32_t mInt = 0;
        float mFloat = 0.0f;
        uint32_t mHash = 0;
        char mText[NAME_LENGTH] = {};  // the text of a hash or string variable
    };

    cAudioEvent() = default;
    // An event of a kind named by the game ("LegacyEvent", "PropEvent", or a sound's own name).
    explicit cAudioEvent(const char* kind) { SetKind(kind); }

    void SetKind(const char* kind);
    // An event of a kind given by its hash only (the kind's name stays empty).
    void SetKindHash(uint32_t hash) {
        mKind[0] = '\0';
        mKindHash = hash;
    }
    void SetAsset(const char* asset, const char* bank);
    void SetAssetHash(uint32_t hash) { mAssetHash = hash; }
    void SetPosition(const COORD3& position) {
        mPosition = position;
        mHasPosition = true;
    }
    void SetVelocity(const COORD3& velocity) { mVelocity = velocity; }
    void SetVolume(float volume) { mVolume = volume; }
    // A variable is replaced when set again; past MAX_VARIABLES new names are dropped.
    void SetInt(const char* name, int32_t value);
    void SetFloat(const char* name, float value);
    void SetBool(const char* name, bool value);
    // A hash variable keeps the text it was hashed from, so what was asked can be read back.
    void SetHash(const char* name, const char* text);
    void SetString(const char* name, const char* text);

    const char* GetKind() const { return mKind; }
    uint32_t GetKindHash() const { return mKindHash; }
    const char* GetAsset() const { return mAsset; }
    const char* GetBank() const { return mBank; }
    uint32_t GetAssetHash() const { return mAssetHash; }
    bool HasPosition() const { return mHasPosition; }
    const COORD3& GetPosition() const { return mPosition; }
    const COORD3& GetVelocity() const { return mVelocity; }
    float GetVolume() const { return mVolume; }
    int32_t GetVariableCount() const { return mVariableCount; }
    // The variable of that name; null when it was not set.
    const tVariable* FindVariable(const char* name) const;

private:
    tVariable* Slot(const char* name, eVariableKind kind);

    char mKind[NAME_LENGTH] = {};
    uint32_t mKindHash = 0;
    char mAsset[NAME_LENGTH] = {};
    char mBank[NAME_LENGTH] = {};
    uint32_t mAssetHash = NO_ASSET_HASH;
    COORD3 mPosition{0.0f, 0.0f, 0.0f};
    COORD3 mVelocity{0.0f, 0.0f, 0.0f};
    bool mHasPosition = false;
    float mVolume = 1.0f;
    tVariable mVariables[MAX_VARIABLES];
    int32_t mVariableCount = 0;
};

class cAudioMessageSerialiser;

// The play request: the "Play" message the engine queues to the audio thread.
class cAudioRequest : public cAudioMessage {
public:
    cAudioRequest() : cAudioMessage(AUDIOMSG_PLAY) {}

    // A request definition in the text form: its asset arrays and its untyped volume, pitch and expiry
    // time become fields; a text of another class adds nothing.
    virtual void Load(cAudioMessageSerialiser& reader);
};
