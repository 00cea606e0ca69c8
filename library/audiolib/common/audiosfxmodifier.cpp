/*
 * Computes how a track's modifiers change the volume, pitch and output matrix of a playing child.
 * Each modifier's Apply works on the child's play parameters: maps and tables take their input
 * from a request variable, envelopes from the time since the child started. Some results replace
 * the current value and others are added to it, so the order in which modifiers are applied
 * affects the outcome. Envelopes take their storage from one shared pool, which has to be created
 * before they are made, while the other kinds use the audio heap. An envelope's last node must be
 * recomputed after its nodes are set and before it is applied.
 */
#include "library/audiolib/common/audiosfxmodifier.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "library/audiolib/common/audioinstance.h"
#include "library/audiolib/common/audiolog.h"
#include "library/audiolib/common/audiomessagekinds.h"
#include "library/audiolib/common/audioobject.h"
#include "library/audiolib/common/audiorequest.h"
#include "library/audiolib/common/audiosfxpool.h"
#include "library/systemlib/common/memory.h"

namespace {
cSfxSlotPool gEnvelopePool("cSfxTrackModifierVolumeEnvelope::Pool");

// The floor stands for silence. Both limits bound the volume map's output and the envelope's
// nodes.
constexpr float MIN_DB = -100.0f;
constexpr float MAX_DB = 12.0f;

// A frequency ratio in octaves: a ratio of 0 (a table reading 0 inside its range) would be minus
// infinity, so the result is kept within four octaves either way.
float RatioToOctaves(float ratio) {
    // Written as a negated test so that NaN takes this branch along with zero and negative ratios.
    if (!(ratio > 0.0f)) return -4.0f;
    return std::clamp(std::log2(ratio), -4.0f, 4.0f);
}

// The request variable as an integer: false when the child has no request or the request lacks it.
bool ReadIntVariable(const cAudioAssetInstance& child, int32_t source, uint32_t hash, int32_t* value) {
    // Only source 0, the request's own variables, is looked up. For any other source the table
    // leaves its child alone.
    if (source != 0) return false;
    const cAudioRequestState* request = child.GetRequest();
    return request != nullptr && request->GetLocalVariableInt(hash, value) == AudioResult::SUCCESS;
}

// Sets and does not add, so it overrides whatever earlier modifiers gave the child in this update.
void Silence(cAudioAssetInstance& child) {
    child.mPlayParams.SetVolume(MIN_DB);
    child.mPlayParams.SetPitch(0.0f);
}

void AddTableLevel(cAudioAssetInstance& child, float gain) {
    const float decibels = LinearToDecibels(gain);
    if (decibels != 0.0f) child.mPlayParams.AddVolume(decibels);
}
}  // namespace

// ---- Mapped modifiers ----

void cSfxTrackModifierMapped::SetInputRange(float minimum, float maximum) {
    // The negated comparison also refuses NaN. Equal bounds are accepted, and a refused pair
    // leaves the old range whole.
    if (!(minimum <= maximum)) {
        AudioLibLog(AUDIOLOG_GENERAL, AUDIOLOG_WARNING,
                    "SFX Track Modifier Warning: Map Input Bounds minimum greater than maximum.  Ignored.\n");
        return;
    }
    mInputMin = minimum;
    mInputMax = maximum;
}

void cSfxTrackModifierMapped::SetOutputRange(float minimum, float maximum) {
    mOutputMin = minimum;
    mOutputMax = maximum;
}

// Only map function 1 reads the variable. With any other, the current value is passed in as a
// constant.
float cSfxTrackModifierMapped::Evaluate(const cAudioAssetInstance& child, float current) const {
    tValueSource source;
    source.mKind = mMapFunction == 1 ? tValueSource::KIND_LOCAL_VARIABLE : tValueSource::KIND_CONSTANT;
    source.mVariable = mVariableHash;
    source.mGlobal = mVariableSource != 0;
    source.mConstant = current;
    source.mIn[0] = mInputMin;
    source.mIn[1] = mInputMax;
    source.mOut[0] = mOutputMin;
    source.mOut[1] = mOutputMax;
    return EvaluateValueSource(source, &child);
}

void cSfxTrackModifierVolumeMap::SetOutputRange(float minimum, float maximum) {
    // The minimum may lie above the maximum, as only the limits are checked. One bad or NaN bound
    // refuses both, and the previous range stays.
    if (!(minimum >= MIN_DB && minimum <= MAX_DB && maximum >= MIN_DB && maximum <= MAX_DB)) {
        AudioLibLog(AUDIOLOG_GENERAL, AUDIOLOG_WARNING, "SFX Track Modifier Warning: Volume Map Output Bounds invalid.");
        return;
    }
    cSfxTrackModifierMapped::SetOutputRange(minimum, maximum);
}

void cSfxTrackModifierVolumeMap::Apply(float /*time*/, cAudioAssetInstance& child) {
    const float level = child.mPlayParams.mVolume;
    const float result = Evaluate(child, level);
    // The mapped level replaces the child's volume, and differences below the tolerance are not
    // written.
    if (std::fabs(level - result) >= cAudioPlayParams::VOLUME_TOLERANCE) child.mPlayParams.SetVolume(result);
}

void cSfxTrackModifierPitchMap::SetOutputRange(float minimum, float maximum) {
    if (!(minimum >= -4.0f && maximum <= 2.0f)) {
        AudioLibLog(AUDIOLOG_GENERAL, AUDIOLOG_WARNING, "SFX Track Modifier Warning: Pitch Map Output Bounds invalid.");
        return;
    }
    cSfxTrackModifierMapped::SetOutputRange(minimum, maximum);
}

void cSfxTrackModifierPitchMap::Apply(float /*time*/, cAudioAssetInstance& child) {
    // Without a variable to follow there is nothing to map, so the pitch stays as earlier
    // modifiers left it.
    if (mMapFunction != 1) return;
    const float pitch = child.mPlayParams.mPitch;
    const float result = Evaluate(child, pitch);
    if (std::fabs(pitch - result) >= cAudioPlayParams::PITCH_TOLERANCE) child.mPlayParams.SetPitch(result);
}

// ---- The volume envelope ----

void* cSfxTrackModifierVolumeEnvelope::operator new(std::size_t size) noexcept { return gEnvelopePool.Take(size); }

// The base class has a virtual destructor, so deleting an envelope through a cSfxTrackModifier
// pointer still arrives here and the slot returns to the pool, not to the heap.
void cSfxTrackModifierVolumeEnvelope::operator delete(void* slot) noexcept { gEnvelopePool.Give(slot); }

bool cSfxTrackModifierVolumeEnvelope::SetNode(int32_t index, float time, float decibels) {
    // A refused node keeps its earlier time and gain; the negated tests refuse NaN too.
    if (index < 0 || index >= NODES || !(time >= 0.0f) || !(decibels >= MIN_DB && decibels <= MAX_DB)) {
        AudioLibLog(AUDIOLOG_GENERAL, AUDIOLOG_WARNING, "Warning: Volume Envelope Node has invalid parameters.\n");
        return false;
    }
    mNodes[index].mTime = time;
    // Levels are kept as linear gains because Evaluate interpolates in gain, not in decibels.
    mNodes[index].mGain = AudioDecibelsToAmplitude(decibels);
    return true;
}

// Finds the highest node with a positive time, since unused nodes stay at time 0. Times 0, 1, 3,
// 0, 0, 0 give 2; if no time is positive the result is -1.
void cSfxTrackModifierVolumeEnvelope::RecomputeLastNode() {
    mLastNode = -1;
    for (int32_t i = NODES - 1; i >= 0; --i) {
        if (mNodes[i].mTime > 0.0f) {
            mLastNode = static_cast<int16_t>(i);
            return;
        }
    }
}

bool cSfxTrackModifierVolumeEnvelope::CheckTimes() {
    for (int32_t i = 0; i < NODES - 1; ++i) {
        // Unused nodes all share time 0, so equal times count as a clash only when positive. Times
        // 0, 2, 2 fail at node 2.
        if (!(mNodes[i].mTime > 0.0f)) continue;
        if (std::fabs(mNodes[i + 1].mTime - mNodes[i].mTime) < 1e-20f) {
            AudioLibLog(AUDIOLOG_GENERAL, AUDIOLOG_ERROR, "Error: Node %d contains same time value as previous node.",
                        i + 1);
            mNodes[i + 1].mTime = 0.0f;
            return false;
        }
    }
    return true;
}

float cSfxTrackModifierVolumeEnvelope::Evaluate(float t) const {
    const int32_t last = mLastNode >= 0 ? mLastNode : NODES - 1;
    // Finds the first node at or after t. Up to the first node's time its gain holds, and past the
    // last node that node's gain holds; between them t0 < t <= t1, so m runs from just above 0 to
    // 1.
    int32_t i = 0;
    while (i <= last && mNodes[i].mTime < t) ++i;
    if (i == 0) return mNodes[0].mGain;
    if (i > last) return mNodes[last].mGain;
    const float t0 = mNodes[i - 1].mTime;
    const float t1 = mNodes[i].mTime;
    const float g0 = mNodes[i - 1].mGain;
    const float g1 = mNodes[i].mGain;
    const float d = g1 - g0;
    const float span = t1 - t0;
    const float m = span != 0.0f ? (t - t0) / span : 0.0f;
    // The curves below are written as the lower gain plus a share of the step, with one form for
    // falling and one for rising segments.
    const float lo = std::min(g0, g1);
    switch (mMapFunction) {
        case SFX_ENVELOPE_LINEAR:
            if (!(span > 0.0f)) return 1.0f;
            // From gain 0 at 0 s to gain 1 at 2 s, t = 0.5 gives m = 0.25 and a gain of 0.25.
            return g0 + std::clamp(m, 0.0f, 1.0f) * d;
        case SFX_ENVELOPE_QUADRATIC:
        case SFX_ENVELOPE_EXPONENTIAL:
            // Both shapes use the same curve, driven by seconds since the earlier node and not by
            // m. One second into a segment it has covered about 99.3% of the step, however long
            // the segment is.
            if (d < 0.0f) return lo - d * std::exp(-5.0f * (t - t0));
            if (d > 0.0f) return lo + d * (1.0f - std::exp(-5.0f * (t - t0)));
            return g0;
        case SFX_ENVELOPE_LOGARITHMIC:
            // Driven by m, with most of the change near the segment's end: halfway through, a
            // rising segment has covered only about 8% of the step.
            if (d < 0.0f) return lo - d * (1.0f - std::exp(-5.0f * (1.0f - m)));
            if (d > 0.0f) return lo + d * std::exp(-5.0f * (1.0f - m));
            return g0;
        case SFX_ENVELOPE_POWER:
            // Keeps to the louder side in both directions: halfway through, the gain lies three
            // quarters of the step above the lower one.
            if (d < 0.0f) return lo - d * (1.0f - m * m);
            if (d > 0.0f) return lo + d * (1.0f - (1.0f - m) * (1.0f - m));
            return g0;
        default: return 0.0f;
    }
}

void cSfxTrackModifierVolumeEnvelope::Apply(float time, cAudioAssetInstance& child) {
    if (mMapFunction == SFX_ENVELOPE_NONE || time < 0.0f) return;
    // A child with loop count 0 that is past a silent last node has nothing left to be heard, so
    // it is marked as past its curve and lowered by 100 dB without evaluating.
    if (child.mPlayParams.mLoopCount == 0 && mLastNode >= 0 && time > mNodes[mLastNode].mTime &&
        mNodes[mLastNode].mGain == 0.0f) {
        child.mPlayParams.mPastCurveEnd = 1;
        child.mPlayParams.AddVolume(MIN_DB);
        return;
    }
    child.mPlayParams.AddVolume(LinearToDecibels(Evaluate(time)));
}

// ---- The surround matrix ----

void cSfxTrackModifierSurround::Apply(float /*time*/, cAudioAssetInstance& child) {
    // The coefficient count is held in mMapFunction, so for this modifier that field is a size
    // from 0 to 36 and not a shape.
    child.mPlayParams.SetOutputMatrix(mCoefficients, GetCoefficientCount());
    child.mPlayParams.SetPositioning(AUDIO_POSITIONING_MATRIX);
}

// ---- The table ----

cSfxTrackModifierTable::~cSfxTrackModifierTable() { delete[] mValues; }

void cSfxTrackModifierTable::SetOutputRange(float minimum, float maximum) {
    cSfxTrackModifierMapped::SetOutputRange(minimum, maximum);
}

void cSfxTrackModifierTable::SetTableInputRange(int32_t minimum, int32_t maximum) {
    // An invalid range is ignored without a warning. Until a valid one is set both limits are -1,
    // an empty range in which the engine and direct kinds silence the child.
    if (minimum >= 0 && minimum < maximum) {
        mTableInputMin = minimum;
        mTableInputMax = maximum;
    }
}

bool cSfxTrackModifierTable::SetValueCount(int32_t count) {
    if (count < 0 || count > MAX_VALUES) return false;
    int32_t* values = nullptr;
    if (count > 0) {
        // The new array is obtained before the old one is freed, so a failure leaves the existing
        // table usable. Old values are not carried over, and a count of 0 just drops the table.
        values = new (MAP_AUDIO, GetAudioHeap(), MEM_PERM) int32_t[static_cast<size_t>(count)];
        if (values == nullptr) return false;
        std::memset(values, 0, sizeof(int32_t) * static_cast<size_t>(count));
    }
    delete[] mValues;
    mValues = values;
    mValueCount = count;
    return true;
}

// Looks up a percentage in the table by an integer variable and turns it into a level; the engine
// and direct kinds also derive a pitch. Any other map function leaves the child unchanged.
void cSfxTrackModifierTable::Apply(float /*time*/, cAudioAssetInstance& child) {
    int32_t v = 0;
    if (!ReadIntVariable(child, mVariableSource, mVariableHash, &v)) return;
    // A table without values has nothing to look up: it leaves the child alone.
    if (mValueCount <= 0 || mValues == nullptr) return;
    const int32_t kind = mMapFunction;
    // The upper limit is exclusive.
    const bool inRange = v >= mTableInputMin && v < mTableInputMax;
    // Indexes outside the table use its nearest end. The check above guarantees at least one
    // value, which the clamp needs for its bounds to be in order.
    auto lookup = [this](int64_t index) {
        return mValues[std::clamp<int64_t>(index, 0, static_cast<int64_t>(mValueCount) - 1)];
    };
    if (kind >= SFX_TABLE_ENGINE_INLINE4 && kind <= SFX_TABLE_ENGINE_V8) {
        if (!inRange) {
            Silence(child);
            return;
        }
        // Indexed by kind, so the entries must follow the order of the four consecutive engine
        // kinds.
        static constexpr int32_t CYLINDERS[] = {4, 2, 1, 8};
        const int32_t cylinders = CYLINDERS[kind - SFX_TABLE_ENGINE_INLINE4];
        // With v = 3000 and four cylinders this is 50, then 25, then 100. Both divisions drop
        // remainders, so the result moves only once every 120 units of v.
        int64_t f = static_cast<int64_t>(cylinders) * ((v / 60) / 2);
        if (kind == SFX_TABLE_ENGINE_SINGLE) f *= 10;
        if (mBase > 0)
            child.mPlayParams.AddPitch(RatioToOctaves(static_cast<float>(f) / static_cast<float>(mBase)));
        else
            child.mPlayParams.SetPitch(0.0f);
        // With f = 100, an offset of 20 reads entry 80; a value of 50 at scale 1 is a gain of 0.5.
        AddTableLevel(child, mScale * static_cast<float>(lookup(f - mOffset)) * 0.01f);
    } else if (kind == SFX_TABLE_TIRE_SKID) {
        const int64_t width = static_cast<int64_t>(mTableInputMax) - mTableInputMin;
        // An empty range (none was ever set) gives no position in the table.
        if (width <= 0) return;
        // Values outside the range are held at its ends here, where the other kinds silence the
        // child.
        const int64_t f = std::clamp<int64_t>(static_cast<int64_t>(v) - mTableInputMin, 0, width);
        // Spreads the range over the whole table: for 0 to 100 and 11 values, v = 55 reads entry 5
        // and v = 100 the last. The 64-bit product cannot overflow.
        const int64_t index = f * (mValueCount - 1) / width;
        // Replaces the child's volume, unlike the other kinds, which add to it.
        child.mPlayParams.SetVolume(LinearToDecibels(static_cast<float>(lookup(index)) * mScale * 0.01f));
    } else if (kind == SFX_TABLE_DIRECT) {
        if (v < 0 || !inRange) {
            Silence(child);
            return;
        }
        if (mBase < 1)
            child.mPlayParams.SetPitch(0.0f);
        else
            child.mPlayParams.AddPitch(RatioToOctaves(static_cast<float>(v) / static_cast<float>(mBase)));
        // The variable itself, less the offset, is the index here.
        AddTableLevel(child, mScale * static_cast<float>(lookup(static_cast<int64_t>(v) - mOffset)) * 0.01f);
    }
}

// ---- Making modifiers and the envelope pool ----

cSfxTrackModifier* MakeSfxTrackModifier(int32_t kind) {
    const int32_t heap = GetAudioHeap();
    switch (kind) {
        case SFX_MODIFIER_VOLUME_MAP: return new (MAP_AUDIO, heap, MEM_PERM) cSfxTrackModifierVolumeMap;
        // Uses the class's own operator new. That is noexcept, so an exhausted pool makes the
        // expression null without running the constructor, and callers must check for it.
        case SFX_MODIFIER_VOLUME_ENVELOPE: return new cSfxTrackModifierVolumeEnvelope;
        case SFX_MODIFIER_PITCH_MAP: return new (MAP_AUDIO, heap, MEM_PERM) cSfxTrackModifierPitchMap;
        case SFX_MODIFIER_SURROUND: return new (MAP_AUDIO, heap, MEM_PERM) cSfxTrackModifierSurround;
        case SFX_MODIFIER_TABLE: return new (MAP_AUDIO, heap, MEM_PERM) cSfxTrackModifierTable;
        default: return nullptr;
    }
}

bool CreateSfxEnvelopePool(int32_t count, int32_t heap) {
    return gEnvelopePool.Create(count, sizeof(cSfxTrackModifierVolumeEnvelope), heap);
}
// Live envelopes have their storage in the pool, so they must be deleted before this.
void DestroySfxEnvelopePool() { gEnvelopePool.Destroy(); }
int32_t GetSfxEnvelopePoolCount() { return gEnvelopePool.GetCount(); }
int32_t GetSfxEnvelopePoolLive() { return gEnvelopePool.GetLiveCount(); }
int32_t GetSfxEnvelopePoolHighWater() { return gEnvelopePool.GetHighWaterMark(); }
