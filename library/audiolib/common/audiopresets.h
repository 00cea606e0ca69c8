// The sound behaviour's presets by name: the reverb settings of the level's acoustics and the
// acoustic materials of its surfaces, which the level's audio description registers as it loads,
// and the audio side's hash of a name.
#pragma once

#include <cstdint>

// The I3DL2 reverb settings without the wet/dry mix, in their fixed order; the defaults are those of
// the I3DL2 "default" preset.
struct tI3DL2Reverb {
    int32_t mRoom = -10000;
    int32_t mRoomHF = 0;
    float mRoomRolloffFactor = 0.0f;
    float mDecayTime = 1.0f;
    float mDecayHFRatio = 0.5f;
    int32_t mReflections = -10000;
    float mReflectionsDelay = 0.02f;
    int32_t mReverb = -10000;
    float mReverbDelay = 0.04f;
    float mDiffusion = 100.0f;
    float mDensity = 100.0f;
    float mHFReference = 5000.0f;
};

// How a surface takes sound: each ratio from 0 to 1.
struct tAcousticMaterial {
    float mAbsorptionRatio = 0.0f;
    float mReflectionRatio = 0.0f;
    float mImpactRatio = 0.0f;
    float mLowFreqRatio = 0.0f;
};

class cAudioPresets {
public:
    static constexpr int32_t MAX_PRESETS = 64;

    // The preset registered under the name, replacing one of the same name; the settings are
    // clamped into their ranges. False when the table is full or the name is null.
    static bool RegisterReverb(const char* name, const tI3DL2Reverb& reverb);
    static bool RegisterMaterial(const char* name, const tAcousticMaterial& material);
    static const tI3DL2Reverb* FindReverb(uint32_t nameHash);
    static const tAcousticMaterial* FindMaterial(uint32_t nameHash);
    static void Clear();

    // The reverb table by name hash, as the engine's messages name its presets.
    static bool RegisterReverbByHash(uint32_t nameHash, const tI3DL2Reverb& reverb);
    // The preset takes the new name; false when no preset has the old one or one has the new one.
    static bool RenameReverb(uint32_t oldHash, uint32_t newHash);
    static void ClearReverbs();
    static void ClearMaterials();
};

// The audio side's hash of a name: HashName, and -1 for no name (null or empty).
int32_t AudioNameHash(const char* name);
