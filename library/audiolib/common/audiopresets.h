// The sound behaviour's presets by name: the reverb settings of the level's acoustics and the
// acoustic materials of its surfaces, which the level's audio description registers as it loads,
// the I3DL2 arithmetic of blends, and the audio side's hash of a name. The level registers on the main
// thread while the audio thread reads: every table operation takes the tables' lock.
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

// Every field of out = the preset's field x weight (the millibel fields truncated toward zero).
void I3DL2Scale(tI3DL2Reverb& out, const tI3DL2Reverb& preset, float weight);
// Every field of out += the preset's field x weight (the millibel fields add the truncated product).
void I3DL2Accumulate(tI3DL2Reverb& out, const tI3DL2Reverb& preset, float weight);
// Each field into its range: levels in hundredths of a decibel (silence -10000; only the reflections
// and the late reverb may rise above the room), times in seconds, percentages, the reference in hertz.
void I3DL2Clamp(tI3DL2Reverb& settings);

// One entry of the reverb set.
struct tReverbPreset {
    int32_t mNameHash = -1;
    tI3DL2Reverb mReverb;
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
    static constexpr int32_t NAME_SIZE = 32;
    // Always in the reverb set (first, with the default settings, also after it is emptied): the
    // acoustics of no room, and the target that receives blends of several rooms.
    static constexpr const char* DEFAULT_ACOUSTICS = "DefaultAcoustics";
    static constexpr const char* BLEND_ACOUSTICS = "BlendAcoustics";  // the target k is "BlendAcoustics%d"

    // The preset registered under the name, replacing one of the same name; the settings are
    // clamped into their ranges. False when the table is full or the name is null.
    static bool RegisterReverb(const char* name, const tI3DL2Reverb& reverb);
    static bool RegisterMaterial(const char* name, const tAcousticMaterial& material);
    // The table's own entry; for a reader on the main thread while nothing else registers (the
    // level's readers and tests). The audio thread copies through CopyReverb.
    static const tI3DL2Reverb* FindReverb(uint32_t nameHash);
    static const tAcousticMaterial* FindMaterial(uint32_t nameHash);
    // Copies the preset of that name hash (linear search); false when there is none.
    static bool CopyReverb(uint32_t nameHash, tReverbPreset* out);
    // The name a preset was registered by, "#<hash>" for one registered by hash only; false when
    // there is no preset of that hash.
    static bool CopyReverbName(uint32_t nameHash, char (&name)[NAME_SIZE]);
    // The material at a place of the table (the index rooms keep per face); false outside it.
    static bool CopyMaterialAt(int32_t index, tAcousticMaterial* out);
    // Both tables back to their built-in entries.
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
