// Play parameters: setters within tolerances, the change mask, merge, sync and the message forms.
#include "library/audiolib/common/audioplayparams.h"

#include <cmath>
#include <cstring>

#include "library/audiolib/common/audiolog.h"
#include "library/audiolib/common/audiomessage.h"
#include "library/audiolib/common/audioobject.h"
#include "library/systemlib/common/hash.h"

namespace {

// "Volume" and "Amplitude" name one stored level, in decibels and as a linear factor, so there is
// no second field to keep in step.
constexpr uint32_t KEY_VOLUME = HashName("Volume");
constexpr uint32_t KEY_AMPLITUDE = HashName("Amplitude");
constexpr uint32_t KEY_PITCH = HashName("Pitch");

// Strictly greater, so a difference equal to the tolerance counts as none. A NaN operand compares
// false and would read as "no change", which is why the setters test for finite values first.
bool Differs(float a, float b, float tolerance) { return std::fabs(a - b) > tolerance; }

// Limits the scale to 0..DOPPLER_MAX. A NaN would pass both comparisons unaltered, so
// SetDopplerScaler refuses it before calling.
float ClampDoppler(float scale) {
    return scale < 0.0f ? 0.0f : (scale > cAudioPlayParams::DOPPLER_MAX ? cAudioPlayParams::DOPPLER_MAX : scale);
}

// Levels in decibels to a linear send: -100 dB or less is silence.
float DecibelsToSend(float decibels) { return decibels <= -100.0f ? 0.0f : std::pow(10.0f, decibels * 0.05f); }

}  // namespace

// The constructor relies on this to give the members their first values, as they have no
// initialisers of their own; a new member must be set here too. Values are assigned directly, so a
// reset block reports no changes.
void cAudioPlayParams::Reset() {
    mChangedFlags = 0;
    // Filter 0's bit starts disabled, which hides it from IsChanged until SetFilter stores a real
    // change in slot 0.
    mDisabledFlags = DISABLED_AT_RESET;
    mVolume = 0.0f;
    mPitch = 0.0f;
    mMixerCategory = 0;
    mLoopCount = 0;
    mBankId = -1;
    mReverbSend = 0.0f;
    mSecondSend = 0.0f;
    for (cAudioEmitter*& emitter : mEmitters) emitter = nullptr;
    mNumEmitters = 0;
    mSurroundFlags = 0;
    mPositioning = AUDIO_POSITIONING_PLAIN;
    mNumMatrixCoefficients = 0;
    for (float& coefficient : mOutputMatrix) coefficient = 0.0f;
    mDopplerScaler = 1.0f;
    mDistanceValue = 0.0f;
    // Both scalers are multiplied into levels, so 1 is the neutral start.
    mOutputScalerA = 1.0f;
    mOutputScalerB = 1.0f;
    for (tFilter& filter : mFilters) filter = tFilter{};
    mPastCurveEnd = 0;
    // 31 sets the low five bits, one for each emitter slot: emitters start out of range, so the
    // first range update does not report a distant one as having just left.
    mOutOfRangeMask = 31;
}

float cAudioPlayParams::GetParameter(uint32_t keyHash) const {
    if (keyHash == KEY_VOLUME) return mVolume;
    // Twenty decibels are a factor of ten: -20 dB reads as 0.1 and 0 dB as 1. From -100 dB down
    // the result is exactly 0 instead of a tiny remainder.
    if (keyHash == KEY_AMPLITUDE) return mVolume <= -100.0f ? 0.0f : std::pow(10.0f, mVolume * 0.05f);
    if (keyHash == KEY_PITCH) return mPitch;
    return 0.0f;
}

void cAudioPlayParams::SetParameter(uint32_t keyHash, float value) {
    // An amplitude is converted and goes through SetVolume, so the finite test and the tolerance
    // apply to its decibel value.
    if (keyHash == KEY_VOLUME)
        SetVolume(value);
    else if (keyHash == KEY_AMPLITUDE)
        SetVolume(LinearToDecibels(value));
    else if (keyHash == KEY_PITCH)
        SetPitch(value);
}

// The comparison is with the last stored value, not the last one offered, so a slow drift still
// gets through once it adds up to more than the tolerance. From 0 dB, 0.00005 is dropped, while
// 0.001 is stored and flagged.
void cAudioPlayParams::SetVolume(float decibels) {
    if (!std::isfinite(decibels) || !Differs(decibels, mVolume, VOLUME_TOLERANCE)) return;
    mVolume = decibels;
    mChangedFlags |= AUDIO_PLAY_CHANGED_VOLUME;
}

void cAudioPlayParams::SetPitch(float octaves) {
    if (!std::isfinite(octaves) || !Differs(octaves, mPitch, PITCH_TOLERANCE)) return;
    mPitch = octaves;
    mChangedFlags |= AUDIO_PLAY_CHANGED_PITCH;
}

// The step is tested against the tiny process-wide step tolerance, not VOLUME_TOLERANCE, so many
// small steps are not lost. A step of 0, as from a parent with no offset, leaves the change mask
// alone. The sum is not clamped.
void cAudioPlayParams::AddVolume(float step) {
    if (!std::isfinite(step) || std::fabs(step) <= sVolumeStepTolerance) return;
    mVolume += step;
    mChangedFlags |= AUDIO_PLAY_CHANGED_VOLUME;
}

void cAudioPlayParams::AddPitch(float step) {
    if (!std::isfinite(step) || std::fabs(step) <= sPitchStepTolerance) return;
    mPitch += step;
    mChangedFlags |= AUDIO_PLAY_CHANGED_PITCH;
}

// Counts are held to 0..255, so 300 becomes LOOP_FOREVER. The change bit here means "a count is
// set" rather than "the count differs": repeating a non-zero count raises it again, and 0 clears
// it.
void cAudioPlayParams::SetLoopCount(int32_t count) {
    count = count < 0 ? 0 : (count > LOOP_FOREVER ? LOOP_FOREVER : count);
    mLoopCount = static_cast<int16_t>(count);
    if (count != 0)
        mChangedFlags |= AUDIO_PLAY_CHANGED_LOOP_COUNT;
    else
        mChangedFlags &= ~static_cast<uint32_t>(AUDIO_PLAY_CHANGED_LOOP_COUNT);
}

void cAudioPlayParams::DecrementLoopCount() {
    // An endless loop must not count down, or it would turn into a finite one of 254.
    if (mLoopCount <= 0 || mLoopCount == LOOP_FOREVER) return;
    --mLoopCount;
    // Going from 1 to 0 still raises the bit, unlike SetLoopCount(0), so WriteToMessage passes the
    // final 0 on.
    mChangedFlags |= AUDIO_PLAY_CHANGED_LOOP_COUNT;
}

void cAudioPlayParams::SetPositioning(int32_t mode) {
    if (mode == mPositioning) return;
    mPositioning = static_cast<int16_t>(mode);
    // The positioning mask is a group of bits: it also makes the matrix, Doppler, distance, scaler
    // and emitter moved bits read as changed.
    mChangedFlags |= AUDIO_PLAY_CHANGED_POSITIONING;
}

// Flags have no change bit of their own and use the positioning mask. Adding bits already set, or
// removing bits already clear, ends at the comparison and reports nothing.
void cAudioPlayParams::SetSurroundFlags(uint16_t flags) {
    if (flags == mSurroundFlags) return;
    mSurroundFlags = flags;
    mChangedFlags |= AUDIO_PLAY_CHANGED_POSITIONING;
}

void cAudioPlayParams::AddSurroundFlags(uint16_t bits) { SetSurroundFlags(static_cast<uint16_t>(mSurroundFlags | bits)); }

void cAudioPlayParams::RemoveSurroundFlags(uint16_t bits) {
    SetSurroundFlags(static_cast<uint16_t>(mSurroundFlags & ~bits));
}

void cAudioPlayParams::SetSurroundFlag20(bool on) {
    if (on)
        AddSurroundFlags(SURROUND_FLAG_20);
    else
        RemoveSurroundFlags(SURROUND_FLAG_20);
}

// The send is a linear level, not decibels; ApplyMessage converts before calling.
void cAudioPlayParams::SetReverbSend(float send) {
    if (!std::isfinite(send) || !Differs(send, mReverbSend, REVERB_SEND_TOLERANCE)) return;
    mReverbSend = send;
    mChangedFlags |= AUDIO_PLAY_CHANGED_REVERB_SEND;
}

void cAudioPlayParams::AddReverbSend(float step) {
    if (!std::isfinite(step) || std::fabs(step) <= sReverbSendStepTolerance) return;
    mReverbSend += step;
    mChangedFlags |= AUDIO_PLAY_CHANGED_REVERB_SEND;
}

void cAudioPlayParams::SetSecondSend(float send) {
    if (!std::isfinite(send) || !Differs(send, mSecondSend, SECOND_SEND_TOLERANCE)) return;
    mSecondSend = send;
    mChangedFlags |= AUDIO_PLAY_CHANGED_SECOND_SEND;
}

void cAudioPlayParams::AddSecondSend(float step) {
    if (!std::isfinite(step) || std::fabs(step) <= sSecondSendStepTolerance) return;
    mSecondSend += step;
    mChangedFlags |= AUDIO_PLAY_CHANGED_SECOND_SEND;
}

// Raises the distance bit alone; SyncFrom writes the field itself because there a new distance
// must raise the Doppler bit as well.
void cAudioPlayParams::SetDistanceValue(float value) {
    if (!std::isfinite(value) || !Differs(value, mDistanceValue, DISTANCE_TOLERANCE)) return;
    mDistanceValue = value;
    mChangedFlags |= AUDIO_PLAY_CHANGED_DISTANCE;
}

void cAudioPlayParams::SetOutputScalerA(float scale) {
    if (!std::isfinite(scale) || !Differs(scale, mOutputScalerA, SCALER_TOLERANCE)) return;
    mOutputScalerA = scale;
    mChangedFlags |= AUDIO_PLAY_CHANGED_SCALER_A;
}

void cAudioPlayParams::SetOutputScalerB(float scale) {
    if (!std::isfinite(scale) || !Differs(scale, mOutputScalerB, SCALER_TOLERANCE)) return;
    mOutputScalerB = scale;
    mChangedFlags |= AUDIO_PLAY_CHANGED_SCALER_B;
}

// There is no comparison with the stored scale: any finite value raises the bit, even an equal
// one. That bit lies inside emitter 0's moved mask, so IsEmitterChanged(0) then answers true
// unless the bit is disabled.
void cAudioPlayParams::SetDopplerScaler(float scale) {
    if (!std::isfinite(scale)) return;
    mDopplerScaler = ClampDoppler(scale);
    mChangedFlags |= AUDIO_PLAY_CHANGED_DOPPLER;
}

void cAudioPlayParams::SetFilter(int32_t slot, int32_t type, float value1, float value2) {
    if (slot < 0 || slot >= FILTER_SLOTS || !std::isfinite(value1) || !std::isfinite(value2)) return;
    tFilter& filter = mFilters[slot];
    // The type must match exactly, the values only within their tolerances. With type and second
    // value unchanged, a first value going from 1000 to 1000.4 is ignored, and one going to 1000.6
    // is stored.
    if (filter.mType == type && !Differs(value1, filter.mFrequency, FILTER_VALUE1_TOLERANCE) &&
        !Differs(value2, filter.mValue, FILTER_VALUE2_TOLERANCE))
        return;
    filter.mType = type;
    filter.mFrequency = value1;
    filter.mValue = value2;
    // The slots' bits are adjacent, so slot 2 gives 0x20000 << 2 = 0x80000.
    const uint32_t bit = AUDIO_PLAY_CHANGED_FILTER_0 << slot;
    mChangedFlags |= bit;
    // The first real change to slot 0 lifts the disabling done by Reset; without this the bit just
    // raised would stay hidden from IsChanged.
    if (slot == 0) mDisabledFlags &= ~static_cast<uint32_t>(AUDIO_PLAY_CHANGED_FILTER_0);
}

void cAudioPlayParams::SetOutputMatrix(const float* values, int32_t count) {
    if (count < 0 || count > MAX_MATRIX_COEFFICIENTS || (count > 0 && values == nullptr)) return;
    // The whole input is checked before anything is written, so one bad coefficient leaves both
    // the count and the matrix as they were.
    for (int32_t i = 0; i < count; ++i)
        if (!std::isfinite(values[i])) return;
    // The count is stored and flagged by itself, since the coefficients may match what the array
    // already holds.
    if (count != mNumMatrixCoefficients) {
        mNumMatrixCoefficients = static_cast<int16_t>(count);
        mChangedFlags |= AUDIO_PLAY_CHANGED_MATRIX;
    }
    // One coefficient beyond the tolerance is enough to copy the full set. With a count of 0
    // nothing differs, so the copy is not reached with a null pointer.
    bool differs = false;
    for (int32_t i = 0; i < count && !differs; ++i) differs = Differs(values[i], mOutputMatrix[i], MATRIX_TOLERANCE);
    if (!differs) return;
    std::memcpy(mOutputMatrix, values, sizeof(float) * static_cast<size_t>(count));
    mChangedFlags |= AUDIO_PLAY_CHANGED_MATRIX;
}

void cAudioPlayParams::ClearOutputMatrix() {
    // Cleared even when the count is 0, because entries past the count can hold old values that
    // SetMatrixCoefficientCount would bring back into use.
    for (float& coefficient : mOutputMatrix) coefficient = 0.0f;
    if (mNumMatrixCoefficients == 0) return;
    mNumMatrixCoefficients = 0;
    mChangedFlags |= AUDIO_PLAY_CHANGED_MATRIX;
}

// Changes only how many coefficients count; growing it exposes whatever the array holds at those
// places.
void cAudioPlayParams::SetMatrixCoefficientCount(int32_t count) {
    if (count < 0 || count > MAX_MATRIX_COEFFICIENTS || count == mNumMatrixCoefficients) return;
    mNumMatrixCoefficients = static_cast<int16_t>(count);
    mChangedFlags |= AUDIO_PLAY_CHANGED_MATRIX;
}

// Matrix mode replaces the coefficients with the levels and ignores the weight, emitter mode mixes
// by weight, and plain mode changes nothing.
void cAudioPlayParams::BlendOutputMatrix(const float (&levels)[SPEAKERS], float weight) {
    if (!std::isfinite(weight)) return;
    for (float level : levels)
        if (!std::isfinite(level)) return;
    bool changed = false;
    if (mPositioning == AUDIO_POSITIONING_MATRIX) {
        if ((mSurroundFlags & SURROUND_FLAG_MATRIX) == 0) return;
        // A matrix of no coefficients takes one source channel.
        if (mNumMatrixCoefficients < SPEAKERS) {
            mNumMatrixCoefficients = SPEAKERS;
            changed = true;
        }
        for (int32_t i = 0; i < mNumMatrixCoefficients; ++i) {
            // Coefficients lie in groups of six, one speaker after another for each source
            // channel: index 8 is speaker 2 of the second channel.
            const float level = levels[i % SPEAKERS];
            if (Differs(level, mOutputMatrix[i], MATRIX_TOLERANCE)) changed = true;
            mOutputMatrix[i] = level;
        }
    } else if (mPositioning == AUDIO_POSITIONING_EMITTERS) {
        const float scale = mOutputScalerA * mOutputScalerB;
        for (int32_t i = 0; i < mNumMatrixCoefficients; ++i) {
            const int32_t speaker = i % SPEAKERS;
            // The low frequency speaker is left to SetLowFrequencyLevel and
            // ScaleLowFrequencyLevel.
            if (speaker == LOW_FREQUENCY_SPEAKER) continue;
            // The scalers apply to the new level only. With weight 0.25, level 0.8, scale 1 and
            // 0.4 stored, the result is 0.2 + 0.3 = 0.5.
            const float blended = weight * levels[speaker] * scale + mOutputMatrix[i] * (1.0f - weight);
            if (Differs(blended, mOutputMatrix[i], MATRIX_TOLERANCE)) changed = true;
            mOutputMatrix[i] = blended;
        }
    }
    // The blend mask joins the matrix bit and the moved bits of emitters 1 to 4, leaving the
    // Doppler, distance and scaler bits as they were.
    if (changed) mChangedFlags |= AUDIO_PLAY_CHANGED_BLEND;
}

void cAudioPlayParams::SetLowFrequencyLevel(float level) {
    if (!std::isfinite(level) || mNumMatrixCoefficients < SPEAKERS) return;
    const float value = level * mOutputScalerA * mOutputScalerB;
    bool changed = false;
    // Steps through the low frequency entry of each source channel: 3 and 9 for a matrix of 12.
    // Values are stored even when the difference is too small to flag.
    for (int32_t i = LOW_FREQUENCY_SPEAKER; i < mNumMatrixCoefficients; i += SPEAKERS) {
        if (Differs(value, mOutputMatrix[i], MATRIX_TOLERANCE)) changed = true;
        mOutputMatrix[i] = value;
    }
    if (changed) mChangedFlags |= AUDIO_PLAY_CHANGED_MATRIX;
}

void cAudioPlayParams::ScaleLowFrequencyLevel(float scale) {
    if (!std::isfinite(scale) || scale == 1.0f || mNumMatrixCoefficients < SPEAKERS) return;
    bool changed = false;
    for (int32_t i = LOW_FREQUENCY_SPEAKER; i < mNumMatrixCoefficients; i += SPEAKERS) {
        if (mOutputMatrix[i] == 0.0f) continue;
        const float value = mOutputMatrix[i] * scale;
        if (Differs(value, mOutputMatrix[i], MATRIX_TOLERANCE)) changed = true;
        mOutputMatrix[i] = value;
    }
    if (changed) mChangedFlags |= AUDIO_PLAY_CHANGED_MATRIX;
}

// The block keeps the bare pointer and does not own the emitter, which must outlive its use here.
// The same emitter added twice takes two slots.
bool cAudioPlayParams::AddEmitter(cAudioEmitter* emitter) {
    if (emitter == nullptr) return false;
    if (mNumEmitters >= MAX_EMITTERS) {
        AudioLibLog(AUDIOLOG_REQUESTS, AUDIOLOG_WARNING, "cAudioPlayParams: Exceeded emitter count!");
        return false;
    }
    mEmitters[mNumEmitters++] = emitter;
    mPositioning = AUDIO_POSITIONING_EMITTERS;
    mChangedFlags |= AUDIO_PLAY_CHANGED_POSITIONING;
    return true;
}

// A null list or negative count means none, and entries past five are dropped. Order matters in
// the comparison. Unlike AddEmitter this leaves the positioning mode alone, so Merge and SyncFrom
// set it separately.
void cAudioPlayParams::SetEmitters(cAudioEmitter* const* emitters, int32_t count) {
    count = count < 0 || emitters == nullptr ? 0 : (count > MAX_EMITTERS ? MAX_EMITTERS : count);
    bool differs = count != mNumEmitters;
    for (int32_t i = 0; i < count && !differs; ++i) differs = emitters[i] != mEmitters[i];
    if (!differs) return;
    for (int32_t i = 0; i < MAX_EMITTERS; ++i) mEmitters[i] = i < count ? emitters[i] : nullptr;
    mNumEmitters = static_cast<int16_t>(count);
    mChangedFlags |= AUDIO_PLAY_CHANGED_POSITIONING;
}

void cAudioPlayParams::ClearEmitters() {
    if (mNumEmitters == 0) return;
    for (cAudioEmitter*& emitter : mEmitters) emitter = nullptr;
    mNumEmitters = 0;
    mChangedFlags |= AUDIO_PLAY_CHANGED_POSITIONING;
}

bool cAudioPlayParams::IsEmitterChanged(int32_t index) const {
    // The limit is the number of slots, not of emitters held; it also keeps a negative index out
    // of the shift in EmitterMovedBit.
    if (index < 0 || index >= MAX_EMITTERS) return false;
    return IsChanged(EmitterMovedBit(index));
}

void cAudioPlayParams::UpdateEmitterRanges(const cAudioListener& listener) {
    for (int32_t i = 0; i < mNumEmitters; ++i) {
        const cAudioEmitter* emitter = mEmitters[i];
        if (emitter == nullptr) continue;
        const COORD3 offset = emitter->mPosition - listener.GetPosition();
        const float distanceSquared = offset.x * offset.x + offset.y * offset.y + offset.z * offset.z;
        const uint8_t bit = static_cast<uint8_t>(1u << i);
        const bool wasOut = (mOutOfRangeMask & bit) != 0;
        // Comparing squares avoids a root. The boundary counts as outside: radius 10 and offset
        // (6, 8, 0) give 100 <= 100. A radius of 0 is thus out of range at any distance.
        if (emitter->mRadius * emitter->mRadius <= distanceSquared) {
            mOutOfRangeMask |= bit;
            if (!wasOut) mChangedFlags |= EmitterMovedBit(i);
        } else {
            mOutOfRangeMask &= static_cast<uint8_t>(~bit);
            // Depends on the listener's update flag, so this must run before ClearUpdateFlag.
            if (listener.IsUpdated()) mChangedFlags |= EmitterMovedBit(i);
        }
    }
}

void cAudioPlayParams::ApplyMessage(const cAudioMessage& message) {
    // Disabled bits are only added; a message cannot enable a bit again.
    mDisabledFlags |= static_cast<uint32_t>(message.GetInt("PlayParametersDisabled", 0));
    SetSurroundFlags(static_cast<uint16_t>(message.GetInt("SurroundFlags", mSurroundFlags)));
    SetDopplerScaler(message.GetFloat("DopplerScaler", mDopplerScaler));
    // Only the presence of "SpkL" is asked for; it selects matrix mode, and no coefficients are
    // read here.
    if (message.FindFloat("SpkL", nullptr)) SetPositioning(AUDIO_POSITIONING_MATRIX);
    // A message without "ReverbSend" falls back to -100 dB, which sets the send to 0 instead of
    // keeping it. -20 dB gives 0.1.
    SetReverbSend(DecibelsToSend(message.GetFloat("ReverbSend", -100.0f)));
}

void cAudioPlayParams::Merge(const cAudioPlayParams& other) {
    // Offsets add up in decibels and octaves: -3 dB merged with -6 dB gives -9 dB.
    AddVolume(other.mVolume);
    AddPitch(other.mPitch);
    // A block in plain mode has no position to pass on, so the one already here stays.
    if (other.mPositioning == AUDIO_POSITIONING_MATRIX || other.mPositioning == AUDIO_POSITIONING_EMITTERS) {
        SetPositioning(other.mPositioning);
        SetOutputMatrix(other.mOutputMatrix, other.mNumMatrixCoefficients);
        SetSurroundFlags(other.mSurroundFlags);
    }
    if (other.mPositioning == AUDIO_POSITIONING_EMITTERS) {
        mOutOfRangeMask = other.mOutOfRangeMask;
        SetEmitters(other.mEmitters, other.mNumEmitters);
        SetOutputScalerA(other.mOutputScalerA);
        SetOutputScalerB(other.mOutputScalerB);
        SetDopplerScaler(other.mDopplerScaler);
        SetDistanceValue(other.mDistanceValue);
        AddSecondSend(other.mSecondSend);
    }
    // Filters replace instead of adding up: the block merged last decides each slot, an open
    // filter included.
    for (int32_t slot = 0; slot < FILTER_SLOTS; ++slot)
        SetFilter(slot, other.mFilters[slot].mType, other.mFilters[slot].mFrequency, other.mFilters[slot].mValue);
}

void cAudioPlayParams::SyncFrom(const cAudioPlayParams& source) {
    // Cleared first, so that afterwards the mask describes this sync alone.
    mChangedFlags = 0;
    mDisabledFlags |= source.mDisabledFlags;
    SetVolume(source.mVolume);
    SetPitch(source.mPitch);
    SetLoopCount(source.mLoopCount);
    SetPositioning(source.mPositioning);
    SetOutputMatrix(source.mOutputMatrix, source.mNumMatrixCoefficients);
    SetEmitters(source.mEmitters, source.mNumEmitters);
    SetOutputScalerA(source.mOutputScalerA);
    SetDopplerScaler(source.mDopplerScaler);
    if (std::isfinite(source.mDistanceValue) && Differs(source.mDistanceValue, mDistanceValue, DISTANCE_TOLERANCE)) {
        mDistanceValue = source.mDistanceValue;
        mChangedFlags |= AUDIO_PLAY_CHANGED_DISTANCE | AUDIO_PLAY_CHANGED_DOPPLER;
    }
    SetOutputScalerB(source.mOutputScalerB);
    SetSurroundFlags(source.mSurroundFlags);
    // An emitter or listener that moved leaves the pointers equal, so SetEmitters sees no
    // difference; the source's own bits carry that news. The sync must therefore come before the
    // source's mask is cleared.
    mChangedFlags |= source.mChangedFlags & AUDIO_PLAY_CHANGED_POSITIONING;
    mOutOfRangeMask = source.mOutOfRangeMask;
    SetReverbSend(source.mReverbSend);
    SetSecondSend(source.mSecondSend);
    // The category has no change bit, so a new one is copied without being reported.
    mMixerCategory = source.mMixerCategory;
    for (int32_t slot = 0; slot < FILTER_SLOTS; ++slot)
        SetFilter(slot, source.mFilters[slot].mType, source.mFilters[slot].mFrequency, source.mFilters[slot].mValue);
}

void cAudioPlayParams::WriteToMessage(cAudioMessage& message, bool changedOnly) const {
    static constexpr uint32_t KEY_EMITTER = HashName("Emitter");
    // The changedOnly switch decides for volume and pitch alone; the fields below follow their own
    // tests, and the bank is written every time.
    if (!changedOnly || IsChanged(AUDIO_PLAY_CHANGED_VOLUME)) message.SetFloat("Volume", mVolume);
    if (!changedOnly || IsChanged(AUDIO_PLAY_CHANGED_PITCH)) message.SetFloat("Pitch", mPitch);
    if (mMixerCategory > 0) message.SetInt("MixerCategory", mMixerCategory);
    if (IsChanged(AUDIO_PLAY_CHANGED_LOOP_COUNT)) message.SetInt("LoopCount", mLoopCount);
    message.SetInt("BankId", mBankId);
    // Emitters go out in slot order, all under the same key.
    for (int32_t i = 0; i < mNumEmitters; ++i) message.SetObject(KEY_EMITTER, mEmitters[i]);
    if (IsChanged(AUDIO_PLAY_CHANGED_POSITIONING)) message.SetInt("SurroundFlags", mSurroundFlags);
    // Written as raw mask bits, which ApplyMessage ORs into the receiving block. A freshly reset
    // block already has filter 0's bit to send.
    if (mDisabledFlags != 0) message.SetInt("PlayParametersDisabled", static_cast<int32_t>(mDisabledFlags));
    if (IsChanged(AUDIO_PLAY_CHANGED_DOPPLER)) message.SetFloat("DopplerScaler", mDopplerScaler);
}

void cAudioEmitter::WriteToMessage(cAudioMessage& message) const {
    // The zone is written as it stands, including the default of -1.
    message.SetInt("EnvironmentId", mZoneId);
    message.SetCoord3("Position", mPosition);
    message.SetCoord3("Velocity", mVelocity);
    message.SetCoord3("Front", mFront);
    message.SetCoord3("Top", mTop);
}
