// Audio events: names copied with their length cut, variables kept by name.
#include "library/audiolib/common/audioevent.h"

#include <cstdio>
#include <cstring>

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
