// Audio events and play requests: names copied with their length cut, the named fields written and read.
#include "library/audiolib/common/audioevent.h"

#include <cstdio>
#include <cstring>

#include "library/audiolib/common/audiopresets.h"
#include "library/audiolib/common/audioserialiser.h"
#include "library/systemlib/common/hash.h"

// Fills and reads messages as sets of named fields: an event takes its kind from the hash of its
// name, and its setters and getters work on fields such as "AssetName" or "Position". The free
// Write and Read functions carry speaker levels, reverb settings and acoustic ratios through a
// message, so writer and reader must agree on field names and number kinds. A request starts as a
// modify message for one request id, and its loader turns serialised text into the same kind of
// named fields. Getters supply a default when a field is absent, so a partly filled message stays
// usable.
void cAudioEvent::SetName(const char* name) {
    if (name == nullptr) {
        // A null name changes the kind only; mName keeps the text it had.
        SetKind(HashName(""));
        return;
    }
    SetKind(HashName(name));
    // The kind comes from the full name, but the stored text is cut to the buffer with its
    // terminator. Two long names with the same beginning can therefore show the same text and
    // still differ in kind.
    std::snprintf(mName, sizeof(mName), "%s", name);
}

const char* cAudioEvent::GetDisplayName() const {
    return mName[0] != '\0' ? mName : cAudioMessage::GetDisplayName();
}

void cAudioEvent::SetEmitter(cAudioEmitter* emitter) {
    static constexpr uint32_t KEY_EMITTER = HashName("Emitter");
    // Null writes nothing, so an emitter field set earlier stays; SetSceneRef differs, writing an
    // empty text for null.
    if (emitter != nullptr) SetObject(KEY_EMITTER, emitter);
}

void cAudioEvent::SetSceneRef(const char* text) {
    static constexpr uint32_t KEY_SCENE_REF = HashName("SceneRef");
    SetString(KEY_SCENE_REF, text != nullptr ? text : "");
}

void cAudioEvent::SetLocalVariable(const char* name, int32_t value) {
    if (name == nullptr) return;
    SetInt(name, value);
    // The value is kept twice, as a plain field and as a local variable. The base class must be
    // named here: an unqualified call would pick this same overload and recurse without end.
    cAudioMessage::SetLocalVariable(name, value);
}

void cAudioEvent::SetLocalVariable(const char* name, float value, float rampTime) {
    if (name == nullptr) return;
    SetFloat(name, value);
    // The ramp time goes only with the local variable; the plain field holds the target value at
    // once.
    cAudioMessage::SetLocalVariable(name, value, rampTime);
}

const char* cAudioEvent::GetAsset() const {
    const char* text = FindText(HashName("AssetName"));
    // Never null, so callers can't tell a missing field from an empty text.
    return text != nullptr ? text : "";
}

const char* cAudioEvent::GetBank() const {
    const char* text = FindText(HashName("BigFileName"));
    return text != nullptr ? text : "";
}

uint32_t cAudioEvent::GetAssetHash() const {
    // The hash travels as a signed field and is cast back bit for bit: 0x80000001 is held as
    // -2147483647 and returns as 0x80000001.
    return static_cast<uint32_t>(GetInt("AssetHash", static_cast<int32_t>(NO_ASSET_HASH)));
}

// Asks only for presence. Check it before GetPosition, whose default of (0, 0, 0) looks the same
// as a real position at the origin.
bool cAudioEvent::HasPosition() const { return FindCoord3("Position", nullptr); }
COORD3 cAudioEvent::GetPosition() const { return GetCoord3("Position", COORD3(0.0f, 0.0f, 0.0f)); }
COORD3 cAudioEvent::GetVelocity() const { return GetCoord3("Velocity", COORD3(0.0f, 0.0f, 0.0f)); }
float cAudioEvent::GetVolume() const { return GetFloat("Volume", 1.0f); }

void cAudioMessage::SetPlayParams(const cAudioPlayParams& block) { block.WriteToMessage(*this, false); }

void cAudioMessage::SetModify(const cAudioEvent& other) {
    // The play parameters are a separate member of the event, so they are written in a second step
    // after its fields.
    CopyFields(other);
    other.mPlayParams.WriteToMessage(*this, true);
}

void WriteSpeakerLevels(cAudioMessage& message, const float (&levels)[cAudioPlayParams::SPEAKERS], float reverbSend) {
    // The order is the speaker index: levels[3] goes out as "SpkLFE". Reordering the names would
    // send levels to other speakers.
    static const char* const NAMES[cAudioPlayParams::SPEAKERS] = {"SpkL", "SpkR", "SpkC", "SpkLFE", "SpkSL", "SpkSR"};
    for (int32_t i = 0; i < cAudioPlayParams::SPEAKERS; ++i) message.SetFloat(NAMES[i], levels[i]);
    message.SetFloat("ReverbSend", reverbSend);
}

void WriteReverbSettings(cAudioMessage& message, const tI3DL2Reverb& reverb) {
    // Names and int or float kinds mirror ReadReverbSettings; a name changed on one side only
    // would leave the reader silently on its old value.
    message.SetInt("Room", reverb.mRoom, true);
    message.SetInt("RoomHF", reverb.mRoomHF, true);
    message.SetFloat("RoomRolloffFactor", reverb.mRoomRolloffFactor, true);
    message.SetFloat("DecayTime", reverb.mDecayTime, true);
    message.SetFloat("DecayHFRatio", reverb.mDecayHFRatio, true);
    message.SetInt("Reflections", reverb.mReflections, true);
    message.SetFloat("ReflectionsDelay", reverb.mReflectionsDelay, true);
    message.SetInt("Reverb", reverb.mReverb, true);
    message.SetFloat("ReverbDelay", reverb.mReverbDelay, true);
    message.SetFloat("Diffusion", reverb.mDiffusion, true);
    message.SetFloat("Density", reverb.mDensity, true);
    message.SetFloat("HFReference", reverb.mHFReference, true);
}

void WriteAcousticRatios(cAudioMessage& message, const tAcousticMaterial& material) {
    message.SetFloat("AbsorptionRatio", material.mAbsorptionRatio);
    message.SetFloat("ReflectionRatio", material.mReflectionRatio);
    message.SetFloat("ImpactRatio", material.mImpactRatio);
    message.SetFloat("LowFreqRatio", material.mLowFreqRatio);
}

void ReadReverbSettings(const cAudioMessage& message, tI3DL2Reverb& reverb) {
    // The current member is the default, so a message may carry just some settings and the rest
    // stay. The caller must pass a filled record.
    reverb.mRoom = message.GetInt("Room", reverb.mRoom);
    reverb.mRoomHF = message.GetInt("RoomHF", reverb.mRoomHF);
    reverb.mRoomRolloffFactor = message.GetFloat("RoomRolloffFactor", reverb.mRoomRolloffFactor);
    reverb.mDecayTime = message.GetFloat("DecayTime", reverb.mDecayTime);
    reverb.mDecayHFRatio = message.GetFloat("DecayHFRatio", reverb.mDecayHFRatio);
    reverb.mReflections = message.GetInt("Reflections", reverb.mReflections);
    reverb.mReflectionsDelay = message.GetFloat("ReflectionsDelay", reverb.mReflectionsDelay);
    reverb.mReverb = message.GetInt("Reverb", reverb.mReverb);
    reverb.mReverbDelay = message.GetFloat("ReverbDelay", reverb.mReverbDelay);
    reverb.mDiffusion = message.GetFloat("Diffusion", reverb.mDiffusion);
    reverb.mDensity = message.GetFloat("Density", reverb.mDensity);
    reverb.mHFReference = message.GetFloat("HFReference", reverb.mHFReference);
}

void ReadAcousticRatios(const cAudioMessage& message, tAcousticMaterial& material) {
    // Same merging as the reverb: a message with only "ImpactRatio" 0.5 changes that ratio and
    // leaves the other three.
    material.mAbsorptionRatio = message.GetFloat("AbsorptionRatio", material.mAbsorptionRatio);
    material.mReflectionRatio = message.GetFloat("ReflectionRatio", material.mReflectionRatio);
    material.mImpactRatio = message.GetFloat("ImpactRatio", material.mImpactRatio);
    material.mLowFreqRatio = message.GetFloat("LowFreqRatio", material.mLowFreqRatio);
}

cAudioRequest::cAudioRequest(int32_t requestId) : cAudioMessage(AUDIOMSG_MODIFY) { SetInt("ReqID", requestId); }

void cAudioRequest::Load(cAudioMessageSerialiser& reader) {
    static const uint32_t CLASS_NO_CASE = HashNameNoCase("cAudioRequest");
    constexpr uint32_t CLASS = HashName("cAudioRequest");
    cTextSpan className;
    cTextSpan objectName;
    if (!reader.ReadObjectHeader(&className, &objectName)) return;
    // Both hashes must match; another class ends the load before any field is set.
    if (AudioTextHashNoCase(className) != CLASS_NO_CASE || AudioTextHash(className) != CLASS) return;
    struct tArrayKey {
        uint32_t mKey;
        const char* mField;
        bool mNumber;
    };
    // Maps the serialised array names to message fields; the flag chooses between an integer and a
    // text for the elements.
    static const tArrayKey ARRAYS[] = {
        {HashName("mAssetHashes"), "AssetHash", true},
        {HashName("mAssetNames"), "AssetName", false},
        {HashName("mBigFileNames"), "BigFileName", false},
    };
    struct tScalarKey {
        uint32_t mKey;
        const char* mField;
    };
    static const tScalarKey SCALARS[] = {
        {HashName("mVolume"), "Volume"},
        {HashName("mPitch"), "Pitch"},
        {HashName("mExpireTime"), "ExpireTime"},
    };
    tAudioKey key;
    uint32_t type = 0;
    cTextSpan value;
    char text[tAudioStringRecord::TEXT_SIZE];
    while (reader.ReadNextField(&key, &type)) {
        if (type == AUDIO_TEXT_TYPE_ARRAY) {
            uint32_t elementType = 0;
            int32_t count = 0;
            // Fields set before a failure here stay in the request.
            if (!reader.ReadArrayHeader(&elementType, &count)) return;
            const tArrayKey* array = nullptr;
            for (const tArrayKey& candidate : ARRAYS)
                if (candidate.mKey == key.mHash) array = &candidate;
            while (reader.ReadValueText(&value)) {
                // Elements of an unknown array are still read, and dropped, so that the reader
                // reaches the array's end.
                if (array == nullptr) continue;
                if (array->mNumber) {
                    SetInt(array->mField, AudioTextToInt(value));
                } else {
                    value.CopyTo(text, static_cast<int32_t>(sizeof(text)));
                    SetString(array->mField, text);
                }
            }
            reader.ReadEndArray();
        } else if (type == AUDIO_TEXT_TYPE_OBJECT) {
            // Nested objects are passed over whole, so their fields are not taken for the
            // request's own.
            if (!reader.SkipObject()) return;
        } else {
            // The value is read before its type is judged, so a typed scalar is consumed too and
            // the next field is read from the right place. Only untyped ones are stored: "mPitch"
            // with 0.5 becomes the float "Pitch" 0.5, while an unknown key sets nothing.
            reader.ReadValueText(&value);
            if (type != AUDIO_TEXT_TYPE_UNTYPED) continue;
            for (const tScalarKey& scalar : SCALARS)
                if (scalar.mKey == key.mHash) SetFloat(scalar.mField, AudioTextToFloat(value));
        }
    }
    reader.EndReading();
}
