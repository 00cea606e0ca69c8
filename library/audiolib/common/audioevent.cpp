// Audio events: names copied with their length cut, variables kept by name.
#include "library/audiolib/common/audioevent.h"

#include <cstdio>
#include <cstring>

#include "library/audiolib/common/audioserialiser.h"
#include "library/systemlib/common/hash.h"

namespace {

template <size_t N>
void CopyText(char (&out)[N], const char* text) {
    std::snprintf(out, N, "%s", text ? text : "");
}

}  // namespace

void cAudioEvent::SetKind(const char* kind) {
    CopyText(mKind, kind);
    mKindHash = HashName(mKind);
}

void cAudioEvent::SetAsset(const char* asset, const char* bank) {
    CopyText(mAsset, asset);
    CopyText(mBank, bank);
}

cAudioEvent::tVariable* cAudioEvent::Slot(const char* name, eVariableKind kind) {
    if (name == nullptr) return nullptr;
    tVariable* variable = const_cast<tVariable*>(FindVariable(name));
    if (variable == nullptr) {
        if (mVariableCount >= MAX_VARIABLES) return nullptr;
        variable = &mVariables[mVariableCount++];
    }
    *variable = tVariable{};
    CopyText(variable->mName, name);
    variable->mKind = kind;
    return variable;
}

const cAudioEvent::tVariable* cAudioEvent::FindVariable(const char* name) const {
    if (name == nullptr) return nullptr;
    for (int32_t i = 0; i < mVariableCount; ++i)
        if (std::strncmp(mVariables[i].mName, name, VARIABLE_NAME_LENGTH - 1) == 0) return &mVariables[i];
    return nullptr;
}

void cAudioEvent::SetInt(const char* name, int32_t value) {
    if (tVariable* variable = Slot(name, eVariableKind::INT)) variable->mInt = value;
}

void cAudioEvent::SetFloat(const char* name, float value) {
    if (tVariable* variable = Slot(name, eVariableKind::FLOAT)) variable->mFloat = value;
}

void cAudioEvent::SetBool(const char* name, bool value) {
    if (tVariable* variable = Slot(name, eVariableKind::BOOL)) variable->mInt = value ? 1 : 0;
}

void cAudioEvent::SetHash(const char* name, const char* text) {
    if (tVariable* variable = Slot(name, eVariableKind::HASH)) {
        CopyText(variable->mText, text);
        variable->mHash = HashName(variable->mText);
    }
}

void cAudioEvent::SetString(const char* name, const char* text) {
    if (tVariable* variable = Slot(name, eVariableKind::STRING)) CopyText(variable->mText, text);
}

void cAudioRequest::Load(cAudioMessageSerialiser& reader) {
    static const uint32_t CLASS_NO_CASE = HashNameNoCase("cAudioRequest");
    constexpr uint32_t CLASS = HashName("cAudioRequest");
    cTextSpan className;
    cTextSpan objectName;
    if (!reader.ReadObjectHeader(&className, &objectName)) return;
    if (AudioTextHashNoCase(className) != CLASS_NO_CASE || AudioTextHash(className) != CLASS) return;
    struct tArrayKey {
        uint32_t mKey;
        const char* mField;
        bool mNumber;
    };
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
    tAudioTextKey key;
    uint32_t type = 0;
    cTextSpan value;
    char text[tAudioStringRecord::TEXT_SIZE];
    while (reader.ReadNextField(&key, &type)) {
        if (type == AUDIO_TEXT_TYPE_ARRAY) {
            uint32_t elementType = 0;
            int32_t count = 0;
            if (!reader.ReadArrayHeader(&elementType, &count)) return;
            const tArrayKey* array = nullptr;
            for (const tArrayKey& candidate : ARRAYS)
                if (candidate.mKey == key.mHash) array = &candidate;
            while (reader.ReadValueText(&value)) {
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
            if (!reader.SkipObject()) return;
        } else {
            reader.ReadValueText(&value);
            if (type != AUDIO_TEXT_TYPE_UNTYPED) continue;
            for (const tScalarKey& scalar : SCALARS)
                if (scalar.mKey == key.mHash) SetFloat(scalar.mField, AudioTextToFloat(value));
        }
    }
    reader.EndReading();
}
