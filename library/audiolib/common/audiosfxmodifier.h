// The modifiers of a sound effect's track: a volume map and a pitch map driven by a variable of the
// request, a six-node volume envelope over time, an explicit surround matrix and a table driven by a
// variable such as an engine's revolutions. A track's update applies each of them to its child once per
// update, always from the child's baseline, so what a modifier adds it adds afresh every time.
#pragma once

#include <cstdint>

class cAudioAssetInstance;

enum : int32_t {
    SFX_MODIFIER_VOLUME_MAP = 1,
    SFX_MODIFIER_VOLUME_ENVELOPE = 2,
    SFX_MODIFIER_PITCH_MAP = 3,
    SFX_MODIFIER_SURROUND = 4,
    SFX_MODIFIER_TABLE = 5,
};

enum : uint32_t {
    SFX_AFFECTS_LEVEL = 1,
    SFX_AFFECTS_PITCH = 2,
};

// Envelope shapes (the envelope's map function).
enum : int32_t {
    SFX_ENVELOPE_NONE = 0,
    SFX_ENVELOPE_LINEAR = 1,
    SFX_ENVELOPE_QUADRATIC = 2,
    SFX_ENVELOPE_EXPONENTIAL = 3,
    SFX_ENVELOPE_LOGARITHMIC = 5,
    SFX_ENVELOPE_POWER = 6,
};

// Table kinds (the table's map function).
enum : int32_t {
    SFX_TABLE_ENGINE_INLINE4 = 3,
    SFX_TABLE_ENGINE_V2 = 4,
    SFX_TABLE_ENGINE_SINGLE = 5,
    SFX_TABLE_ENGINE_V8 = 6,
    SFX_TABLE_TIRE_SKID = 7,
    SFX_TABLE_DIRECT = 8,
};

class cSfxTrackModifier {
public:
    cSfxTrackModifier(int32_t kind, uint32_t affects) : mKind(kind), mAffects(affects) {}
    virtual ~cSfxTrackModifier() = default;
    cSfxTrackModifier(const cSfxTrackModifier&) = delete;
    cSfxTrackModifier& operator=(const cSfxTrackModifier&) = delete;

    // Time since the child started, in seconds.
    virtual void Apply(float time, cAudioAssetInstance& child) = 0;

    int32_t mKind;
    uint32_t mAffects;
    cSfxTrackModifier* mNext = nullptr;
    int32_t mMapFunction = 0;
};

// The volume and pitch maps and the table: a controlling variable of the request and two ranges.
class cSfxTrackModifierMapped : public cSfxTrackModifier {
public:
    using cSfxTrackModifier::cSfxTrackModifier;
    // Refused (warned) when the minimum is above the maximum.
    virtual void SetInputRange(float minimum, float maximum);
    virtual void SetOutputRange(float minimum, float maximum);

    // The map of the variable onto the output range; `current` for map function 0, 0 without the
    // variable.
    float Evaluate(const cAudioAssetInstance& child, float current) const;

    int32_t mVariableSource = 0;
    uint32_t mVariableHash = 0xFFFFFFFFu;
    float mInputMin = 0.0f;
    float mInputMax = 1.0f;
    float mOutputMin = -100.0f;
    float mOutputMax = 0.0f;
};

class cSfxTrackModifierVolumeMap : public cSfxTrackModifierMapped {
public:
    cSfxTrackModifierVolumeMap() : cSfxTrackModifierMapped(SFX_MODIFIER_VOLUME_MAP, SFX_AFFECTS_LEVEL) {}
    void SetOutputRange(float minimum, float maximum) override;  // both within -100..+12 dB
    void Apply(float time, cAudioAssetInstance& child) override;
};

class cSfxTrackModifierPitchMap : public cSfxTrackModifierMapped {
public:
    cSfxTrackModifierPitchMap() : cSfxTrackModifierMapped(SFX_MODIFIER_PITCH_MAP, SFX_AFFECTS_PITCH) {}
    void SetOutputRange(float minimum, float maximum) override;  // minimum >= -4, maximum <= +2 octaves
    void Apply(float time, cAudioAssetInstance& child) override;
};

class cSfxTrackModifierVolumeEnvelope : public cSfxTrackModifier {
public:
    static constexpr int32_t NODES = 6;
    struct tNode {
        float mTime = 0.0f;
        float mGain = 0.0f;
    };

    cSfxTrackModifierVolumeEnvelope() : cSfxTrackModifier(SFX_MODIFIER_VOLUME_ENVELOPE, SFX_AFFECTS_LEVEL) {
        mMapFunction = SFX_ENVELOPE_LINEAR;
    }
    // The envelopes live in their pool ("cSfxTrackModifierVolumeEnvelope::Pool"): new takes a slot (none
    // when it is empty), delete gives it back.
    static void* operator new(std::size_t size) noexcept;
    static void operator delete(void* slot) noexcept;

    // Refused (warned) unless index <= 5, time >= 0 and the level within -100..+12 dB.
    bool SetNode(int32_t index, float time, float decibels);
    void RecomputeLastNode();
    // False (logged) when two neighbouring nodes share a positive time; the later one's time becomes 0.
    bool CheckTimes();
    // The envelope's gain at time t.
    float Evaluate(float t) const;
    void Apply(float time, cAudioAssetInstance& child) override;

    tNode mNodes[NODES];
    int16_t mLastNode = -1;
};

class cSfxTrackModifierSurround : public cSfxTrackModifier {
public:
    static constexpr int32_t MAX_COEFFICIENTS = 36;
    cSfxTrackModifierSurround() : cSfxTrackModifier(SFX_MODIFIER_SURROUND, 0) {}
    void Apply(float time, cAudioAssetInstance& child) override;
    int16_t GetCoefficientCount() const { return static_cast<int16_t>(mMapFunction); }
    void SetCoefficientCount(int32_t count) { mMapFunction = count < 0 ? 0 : (count > MAX_COEFFICIENTS ? MAX_COEFFICIENTS : count); }
    float mCoefficients[MAX_COEFFICIENTS] = {};
};

class cSfxTrackModifierTable : public cSfxTrackModifierMapped {
public:
    // The most values a table takes from a file.
    static constexpr int32_t MAX_VALUES = 1024;
    cSfxTrackModifierTable() : cSfxTrackModifierMapped(SFX_MODIFIER_TABLE, SFX_AFFECTS_LEVEL | SFX_AFFECTS_PITCH) {}
    ~cSfxTrackModifierTable() override;
    void SetOutputRange(float minimum, float maximum) override;  // unchecked
    // Taken only when 0 <= minimum < maximum.
    void SetTableInputRange(int32_t minimum, int32_t maximum);
    // Room for the values, zero-filled; false when it cannot be had or the count is out of 0..MAX_VALUES.
    bool SetValueCount(int32_t count);
    void Apply(float time, cAudioAssetInstance& child) override;

    int32_t mTableInputMin = -1;
    int32_t mTableInputMax = -1;
    int32_t mBase = 1;
    int32_t mOffset = 0;
    float mScale = 0.0f;
    int32_t mValueCount = 0;
    int32_t* mValues = nullptr;
};

// A modifier of the kind: an envelope from its pool, the others from the audio heap; none for another
// kind or when none can be had.
cSfxTrackModifier* MakeSfxTrackModifier(int32_t kind);
// The pool of envelopes; made with the other sound-effect pools.
bool CreateSfxEnvelopePool(int32_t count, int32_t heap);
void DestroySfxEnvelopePool();
int32_t GetSfxEnvelopePoolCount();
int32_t GetSfxEnvelopePoolLive();
int32_t GetSfxEnvelopePoolHighWater();
