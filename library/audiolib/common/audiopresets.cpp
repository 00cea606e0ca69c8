// The preset tables.
#include "library/audiolib/common/audiopresets.h"

#include <initializer_list>

#include "library/audiolib/common/audioengine.h"
#include "library/systemlib/common/hash.h"

namespace {

template <typename T>
struct tPresetTable {
    uint32_t mHashes[cAudioPresets::MAX_PRESETS] = {};
    T mValues[cAudioPresets::MAX_PRESETS];
    int32_t mCount = 0;

    bool Register(const char* name, const T& value) {
        if (name == nullptr) return false;
        return RegisterHash(HashName(name), value);
    }
    bool RegisterHash(uint32_t hash, const T& value) {
        for (int32_t i = 0; i < mCount; ++i) {
            if (mHashes[i] != hash) continue;
            mValues[i] = value;
            return true;
        }
        if (mCount >= cAudioPresets::MAX_PRESETS) return false;
        mHashes[mCount] = hash;
        mValues[mCount++] = value;
        return true;
    }
    bool Rename(uint32_t oldHash, uint32_t newHash) {
        if (Find(newHash) != nullptr) return false;
        for (int32_t i = 0; i < mCount; ++i) {
            if (mHashes[i] != oldHash) continue;
            mHashes[i] = newHash;
            return true;
        }
        return false;
    }
    const T* Find(uint32_t hash) const {
        for (int32_t i = 0; i < mCount; ++i)
            if (mHashes[i] == hash) return &mValues[i];
        return nullptr;
    }
};

tPresetTable<tI3DL2Reverb> gReverbs;
tPresetTable<tAcousticMaterial> gMaterials;

template <typename T>
T Clamp(T value, T low, T high) {
    return value < low ? low : (value > high ? high : value);
}

}  // namespace

bool cAudioPresets::RegisterReverb(const char* name, const tI3DL2Reverb& reverb) {
    tI3DL2Reverb clamped = reverb;
    ClampAudioParameterRecord(clamped);
    return gReverbs.Register(name, clamped);
}

namespace {
tAcousticMaterial ClampMaterial(const tAcousticMaterial& material) {
    tAcousticMaterial clamped = material;
    for (float* ratio :
         {&clamped.mAbsorptionRatio, &clamped.mReflectionRatio, &clamped.mImpactRatio, &clamped.mLowFreqRatio})
        *ratio = Clamp(*ratio, 0.0f, 1.0f);
    return clamped;
}
}  // namespace

bool cAudioPresets::RegisterMaterial(const char* name, const tAcousticMaterial& material) {
    return gMaterials.Register(name, ClampMaterial(material));
}

bool cAudioPresets::RegisterReverbByHash(uint32_t nameHash, const tI3DL2Reverb& reverb) {
    tI3DL2Reverb clamped = reverb;
    ClampAudioParameterRecord(clamped);
    return gReverbs.RegisterHash(nameHash, clamped);
}

bool cAudioPresets::RenameReverb(uint32_t oldHash, uint32_t newHash) { return gReverbs.Rename(oldHash, newHash); }

void cAudioPresets::ClearReverbs() { gReverbs = tPresetTable<tI3DL2Reverb>(); }

void cAudioPresets::ClearMaterials() { gMaterials = tPresetTable<tAcousticMaterial>(); }

const tI3DL2Reverb* cAudioPresets::FindReverb(uint32_t nameHash) { return gReverbs.Find(nameHash); }
const tAcousticMaterial* cAudioPresets::FindMaterial(uint32_t nameHash) { return gMaterials.Find(nameHash); }

void cAudioPresets::Clear() {
    gReverbs = tPresetTable<tI3DL2Reverb>();
    gMaterials = tPresetTable<tAcousticMaterial>();
}

int32_t AudioNameHash(const char* name) {
    if (name == nullptr || name[0] == '\0') return -1;
    return static_cast<int32_t>(HashName(name));
}
