// The audio event: the message game code builds for every sound event. Its kind is the HashName of the
// event's name, it carries a block of play parameters, and its fields are the well-known play fields
// ("AssetName", "Position", ...) and the sound's own variables. Built before the messaging pools exist
// (or with them full) it carries no fields.
#pragma once

#include <cstdint>

#include "library/audiolib/common/audiomessage.h"
#include "library/audiolib/common/audiomessagekinds.h"
#include "library/audiolib/common/audioplayparams.h"
#include "library/systemlib/common/hash.h"
#include "library/systemlib/common/math.h"

class cAudioEvent : public cAudioMessage {
public:
    static constexpr int32_t NAME_LENGTH = 64;  // at most 63 characters kept
    static constexpr uint32_t NO_ASSET_HASH = 0xFFFFFFFFu;
    static constexpr uint32_t NO_KIND = 0xFFFFFFFFu;
    // A variable as it is read back: the first field of its name, whatever its type.
    using tVariable = cAudioField;

    cAudioEvent() : cAudioMessage(NO_KIND) {}
    // An event of a kind named by the game ("LegacyEvent", "PropEvent", or a sound's own name).
    explicit cAudioEvent(const char* name) { SetName(name); }
    // An event of a kind given by its hash only; the name stays empty.
    explicit cAudioEvent(uint32_t kind) : cAudioMessage(kind) {}

    // The kind becomes the name's hash (the whole name's, past the 63 characters kept); no name gives
    // kind 0 and keeps the name there was.
    void SetName(const char* name);
    const char* GetName() const { return mName; }
    // The stored name; without one, the kind as "#%d".
    const char* GetDisplayName() const override;

    // An "Emitter" field; nothing for no emitter.
    void SetEmitter(cAudioEmitter* emitter);
    void SetSceneRef(const char* text);
    // The value under the variable's own name, then the message's two (or three) local-variable fields.
    void SetLocalVariable(const char* name, int32_t value);
    void SetLocalVariable(const char* name, float value, float rampTime = 0.0f);
    using cAudioMessage::SetLocalVariable;

    // Readers of the fields written; texts are empty and values their defaults when a field is absent.
    const char* GetAsset() const;
    const char* GetBank() const;
    uint32_t GetAssetHash() const;
    bool HasPosition() const;
    COORD3 GetPosition() const;
    COORD3 GetVelocity() const;
    float GetVolume() const;
    // The first field of that name; null when it was not set.
    const tVariable* FindVariable(const char* name) const { return name != nullptr ? Find(HashName(name), AUDIO_TYPE_ANY, 0) : nullptr; }

    cAudioPlayParams mPlayParams;

private:
    char mName[NAME_LENGTH] = {};
};

struct tI3DL2Reverb;
struct tAcousticMaterial;

// Writers from other objects: six speaker levels ("SpkL", "SpkR", "SpkC", "SpkLFE", "SpkSL", "SpkSR")
// and "ReverbSend"; a reverb environment's twelve settings with the wait flag ("Room" and "RoomHF" as
// integers); a material's four acoustic ratios.
void WriteSpeakerLevels(cAudioMessage& message, const float (&levels)[cAudioPlayParams::SPEAKERS], float reverbSend);
void WriteReverbSettings(cAudioMessage& message, const tI3DL2Reverb& reverb);
void WriteAcousticRatios(cAudioMessage& message, const tAcousticMaterial& material);
// Their readers: a field that is missing keeps what the record held.
void ReadReverbSettings(const cAudioMessage& message, tI3DL2Reverb& reverb);
void ReadAcousticRatios(const cAudioMessage& message, tAcousticMaterial& material);

class cAudioMessageSerialiser;

// The play request: the "Play" message the engine queues to the audio thread, or a "Modify" of a
// request already playing.
class cAudioRequest : public cAudioMessage {
public:
    cAudioRequest() : cAudioMessage(AUDIOMSG_PLAY) {}
    cAudioRequest(const char* assetName, const char* archiveName) : cAudioMessage(AUDIOMSG_PLAY) {
        SetAsset(assetName, archiveName);
    }
    explicit cAudioRequest(int32_t requestId);

    // A request definition in the text form: its asset arrays and its untyped volume, pitch and expiry
    // time become fields; a text of another class adds nothing.
    virtual void Load(cAudioMessageSerialiser& reader);
};
