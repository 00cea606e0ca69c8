// The preset tables and the I3DL2 arithmetic.
#include "library/audiolib/common/audiopresets.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <initializer_list>

#include "library/systemlib/common/hash.h"
#include "library/systemlib/common/thread.h"

namespace {

// A fixed table of parallel arrays searched linearly by hash. Places 0 to mCount - 1 are filled,
// no two hold the same hash, and a single entry is never removed, so an index stays good until the
// whole table is replaced. It takes no lock itself; the cAudioPresets methods hold TablesLock
// around each use.
template <typename T>
struct tPresetTable {
    uint32_t mHashes[cAudioPresets::MAX_PRESETS] = {};
    char mNames[cAudioPresets::MAX_PRESETS][cAudioPresets::NAME_SIZE] = {};
    T mValues[cAudioPresets::MAX_PRESETS];
    int32_t mCount = 0;

    // RegisterHash finds or makes the place and the text name is written over it afterwards. A
    // name longer than 31 characters is cut in mNames, but the hash covers all of it, so lookups
    // still work.
    bool Register(const char* name, const T& value) {
        if (name == nullptr) return false;
        const int32_t index = RegisterHash(HashName(name), value);
        if (index < 0) return false;
        std::snprintf(mNames[index], sizeof(mNames[index]), "%s", name);
        return true;
    }
    // The index the value went to, -1 when the table is full.
    int32_t RegisterHash(uint32_t hash, const T& value) {
        for (int32_t i = 0; i < mCount; ++i) {
            if (mHashes[i] != hash) continue;
            // Replacing keeps the index and the text name. It comes before the capacity test, so a
            // full table still accepts new values for the hashes it knows.
            mValues[i] = value;
            return i;
        }
        if (mCount >= cAudioPresets::MAX_PRESETS) return -1;
        mHashes[mCount] = hash;
        // The hash prints as a signed number: 0xFFFFFFFE gives "#-2". Register replaces this text
        // when it has the real name.
        std::snprintf(mNames[mCount], sizeof(mNames[mCount]), "#%d", static_cast<int32_t>(hash));
        mValues[mCount] = value;
        return mCount++;
    }
    // The entry keeps its index and value. Refusing a hash already present keeps hashes unique,
    // and it also refuses renaming an entry to itself. With no text for the new name, the entry
    // falls back to the number form.
    bool Rename(uint32_t oldHash, uint32_t newHash) {
        if (Find(newHash) != nullptr) return false;
        for (int32_t i = 0; i < mCount; ++i) {
            if (mHashes[i] != oldHash) continue;
            mHashes[i] = newHash;
            std::snprintf(mNames[i], sizeof(mNames[i]), "#%d", static_cast<int32_t>(newHash));
            return true;
        }
        return false;
    }
    int32_t IndexOf(uint32_t hash) const {
        for (int32_t i = 0; i < mCount; ++i)
            if (mHashes[i] == hash) return i;
        return -1;
    }
    // The pointer leads into mValues, so a later replacement or clear changes what it shows.
    const T* Find(uint32_t hash) const {
        const int32_t index = IndexOf(hash);
        return index >= 0 ? &mValues[index] : nullptr;
    }
};

// The reverb set always holds the default acoustics and the one blend target.
struct tReverbTable : tPresetTable<tI3DL2Reverb> {
    // Runs again whenever the table is reset, which puts the default acoustics back at index 0 and
    // "BlendAcoustics0" at index 1.
    tReverbTable() {
        Register(cAudioPresets::DEFAULT_ACOUSTICS, tI3DL2Reverb());
        char blend[cAudioPresets::NAME_SIZE];
        std::snprintf(blend, sizeof(blend), "%s%d", cAudioPresets::BLEND_ACOUSTICS, 0);
        Register(blend, tI3DL2Reverb());
    }
};

tReverbTable gReverbs;
tPresetTable<tAcousticMaterial> gMaterials;

cMutex& TablesLock() {
    // Built on the first call, so it is ready whenever that comes.
    static cMutex lock("cAudioPresets");
    return lock;
}

template <typename T>
T Clamp(T value, T low, T high) {
    return value < low ? low : (value > high ? high : value);
}

// Works on a copy; the caller's material keeps its raw ratios.
tAcousticMaterial ClampMaterial(const tAcousticMaterial& material) {
    tAcousticMaterial clamped = material;
    for (float* ratio :
         {&clamped.mAbsorptionRatio, &clamped.mReflectionRatio, &clamped.mImpactRatio, &clamped.mLowFreqRatio})
        *ratio = Clamp(*ratio, 0.0f, 1.0f);
    return clamped;
}

// A millibel field times a weight, truncated toward zero and kept within 32 bits.
int32_t ScaledLevel(int32_t level, float weight) {
    // Truncation toward zero makes -1001 x 0.5 = -500.5 into -500. A double holds every 32-bit
    // level exactly.
    const double product = std::trunc(static_cast<double>(level) * static_cast<double>(weight));
    // True for NaN alone, for example level 0 times an infinite weight; converting NaN to an
    // integer is undefined.
    if (!(product == product)) return 0;
    // Clamped before the cast, because casting a double outside the 32-bit range is undefined too.
    return static_cast<int32_t>(std::clamp(product, -2147483648.0, 2147483647.0));
}

// Adds in 64 bits and saturates, so INT32_MIN plus -1 stays INT32_MIN instead of overflowing.
int32_t AddLevels(int32_t a, int32_t b) {
    const int64_t sum = static_cast<int64_t>(a) + b;
    return static_cast<int32_t>(std::clamp<int64_t>(sum, INT32_MIN, INT32_MAX));
}

}  // namespace

void I3DL2Scale(tI3DL2Reverb& out, const tI3DL2Reverb& preset, float weight) {
    out.mRoom = ScaledLevel(preset.mRoom, weight);
    out.mRoomHF = ScaledLevel(preset.mRoomHF, weight);
    out.mRoomRolloffFactor = preset.mRoomRolloffFactor * weight;
    out.mDecayTime = preset.mDecayTime * weight;
    out.mDecayHFRatio = preset.mDecayHFRatio * weight;
    out.mReflections = ScaledLevel(preset.mReflections, weight);
    out.mReflectionsDelay = preset.mReflectionsDelay * weight;
    out.mReverb = ScaledLevel(preset.mReverb, weight);
    out.mReverbDelay = preset.mReverbDelay * weight;
    out.mDiffusion = preset.mDiffusion * weight;
    out.mDensity = preset.mDensity * weight;
    out.mHFReference = preset.mHFReference * weight;
}

// Needs out to hold a running total already. Each product is truncated before it is added, so a
// level of -1 taken twice at 0.5 adds 0 + 0, not -1.
void I3DL2Accumulate(tI3DL2Reverb& out, const tI3DL2Reverb& preset, float weight) {
    out.mRoom = AddLevels(out.mRoom, ScaledLevel(preset.mRoom, weight));
    out.mRoomHF = AddLevels(out.mRoomHF, ScaledLevel(preset.mRoomHF, weight));
    out.mRoomRolloffFactor += preset.mRoomRolloffFactor * weight;
    out.mDecayTime += preset.mDecayTime * weight;
    out.mDecayHFRatio += preset.mDecayHFRatio * weight;
    out.mReflections = AddLevels(out.mReflections, ScaledLevel(preset.mReflections, weight));
    out.mReflectionsDelay += preset.mReflectionsDelay * weight;
    out.mReverb = AddLevels(out.mReverb, ScaledLevel(preset.mReverb, weight));
    out.mReverbDelay += preset.mReverbDelay * weight;
    out.mDiffusion += preset.mDiffusion * weight;
    out.mDensity += preset.mDensity * weight;
    out.mHFReference += preset.mHFReference * weight;
}

void I3DL2Clamp(tI3DL2Reverb& settings) {
    // A value that is not a number takes the low end of its range.
    auto clamp = [](float& value, float low, float high) {
        // The self-comparison fails for NaN alone, which would otherwise pass through min and max
        // unpredictably.
        value = value == value ? std::min(std::max(value, low), high) : low;
    };
    settings.mRoom = Clamp(settings.mRoom, -10000, 0);
    settings.mRoomHF = Clamp(settings.mRoomHF, -10000, 0);
    clamp(settings.mRoomRolloffFactor, 0.0f, 10.0f);
    clamp(settings.mDecayTime, 0.1f, 20.0f);
    clamp(settings.mDecayHFRatio, 0.1f, 2.0f);
    settings.mReflections = Clamp(settings.mReflections, -10000, 1000);
    clamp(settings.mReflectionsDelay, 0.0f, 0.3f);
    settings.mReverb = Clamp(settings.mReverb, -10000, 2000);
    clamp(settings.mReverbDelay, 0.0f, 0.1f);
    clamp(settings.mDiffusion, 0.0f, 100.0f);
    clamp(settings.mDensity, 0.0f, 100.0f);
    clamp(settings.mHFReference, 20.0f, 20000.0f);
}

// The clamping is done on a local copy before the lock is taken, so the lock is held just for the
// table write.
bool cAudioPresets::RegisterReverb(const char* name, const tI3DL2Reverb& reverb) {
    tI3DL2Reverb clamped = reverb;
    I3DL2Clamp(clamped);
    cMutexLock lock(TablesLock());
    return gReverbs.Register(name, clamped);
}

bool cAudioPresets::RegisterMaterial(const char* name, const tAcousticMaterial& material) {
    cMutexLock lock(TablesLock());
    return gMaterials.Register(name, ClampMaterial(material));
}

bool cAudioPresets::RegisterReverbByHash(uint32_t nameHash, const tI3DL2Reverb& reverb) {
    tI3DL2Reverb clamped = reverb;
    I3DL2Clamp(clamped);
    cMutexLock lock(TablesLock());
    return gReverbs.RegisterHash(nameHash, clamped) >= 0;
}

bool cAudioPresets::RenameReverb(uint32_t oldHash, uint32_t newHash) {
    cMutexLock lock(TablesLock());
    return gReverbs.Rename(oldHash, newHash);
}

void cAudioPresets::ClearReverbs() {
    cMutexLock lock(TablesLock());
    // Assigning a fresh table drops every registered entry and restores the two built-in ones in
    // one step under the lock, so no locked reader meets an empty set.
    gReverbs = tReverbTable();
}

void cAudioPresets::ClearMaterials() {
    cMutexLock lock(TablesLock());
    gMaterials = tPresetTable<tAcousticMaterial>();
}

const tI3DL2Reverb* cAudioPresets::FindReverb(uint32_t nameHash) {
    cMutexLock lock(TablesLock());
    return gReverbs.Find(nameHash);
}

const tAcousticMaterial* cAudioPresets::FindMaterial(uint32_t nameHash) {
    cMutexLock lock(TablesLock());
    return gMaterials.Find(nameHash);
}

// Copies while the lock is held, so a registration on another thread cannot change the settings
// halfway through. The hash keeps its bits when stored as signed.
bool cAudioPresets::CopyReverb(uint32_t nameHash, tReverbPreset* out) {
    cMutexLock lock(TablesLock());
    const int32_t index = gReverbs.IndexOf(nameHash);
    if (index < 0 || out == nullptr) return false;
    out->mNameHash = static_cast<int32_t>(nameHash);
    out->mReverb = gReverbs.mValues[index];
    return true;
}

bool cAudioPresets::CopyReverbName(uint32_t nameHash, char (&name)[NAME_SIZE]) {
    cMutexLock lock(TablesLock());
    const int32_t index = gReverbs.IndexOf(nameHash);
    if (index < 0) return false;
    std::snprintf(name, sizeof(name), "%s", gReverbs.mNames[index]);
    return true;
}

bool cAudioPresets::CopyMaterialAt(int32_t index, tAcousticMaterial* out) {
    cMutexLock lock(TablesLock());
    if (index < 0 || index >= gMaterials.mCount || out == nullptr) return false;
    *out = gMaterials.mValues[index];
    return true;
}

// Takes the lock once for both tables; a locked reader cannot find one cleared and the other still
// filled.
void cAudioPresets::Clear() {
    cMutexLock lock(TablesLock());
    gReverbs = tReverbTable();
    gMaterials = tPresetTable<tAcousticMaterial>();
}

// The -1 matches the initial mNameHash of a tReverbPreset.
int32_t AudioNameHash(const char* name) {
    if (name == nullptr || name[0] == '\0') return -1;
    return static_cast<int32_t>(HashName(name));
}
