// The hardware voice slots: allocation, binding by surround mode, the play parameters turned into
// volume, frequency ratio, level matrices and filters, and the graph's notifications.
#include "library/audiolib/xaudio2/hwvoice.h"

#include <algorithm>
#include <cmath>

#include "library/audiolib/common/audiolog.h"
#include "library/audiolib/common/audiomixer.h"

namespace {

// Takes a slot from free through allocated, bound, playing and stopping back to free:
// AllocateVoice claims it, BindData builds its source voice and sends, Start runs it and Release
// tears it down. Parameter changes enter through ApplyParams, which sets volume and pitch itself
// and leaves matrices and filters to UpdateSends and ApplySendLevels. Those rely on the sends
// BindData recorded, so a slot must be bound before an update reaches the graph. State, priority
// and the finished buffer count are guarded by the slot's lock, while the table shares one search
// position and one count of source voices.
constexpr float FILTER_PI = 3.14159265358979f;
// The reverb level is computed from all three of these values, so a change of one of them calls
// for a new reverb matrix.
constexpr uint32_t DIRTY_SEND_LEVELS =
    AUDIO_PLAY_CHANGED_MATRIX | AUDIO_PLAY_CHANGED_REVERB_SEND | AUDIO_PLAY_CHANGED_SECOND_SEND;

// The send flag a filter descriptor asks for, unless the parameters disable that filter.
uint32_t SendFilterFlag(const cAudioPlayParams& params, uint32_t filterBit) {
    return (params.mDisabledFlags & filterBit) ? 0u : audio::SEND_USE_FILTER;
}

// The voice is dereferenced unchecked, so callers test for null first.
audio::tVoiceDetails DetailsOf(const audio::cVoice* voice) {
    audio::tVoiceDetails details;
    voice->GetVoiceDetails(&details);
    return details;
}

// The coefficient list onto a matrix of another size than the list: a shorter output takes every k-th
// entry, a six-channel one the rows the list has per source. Nothing is read past the list.
void FillFromList(cHWLevelMatrix& matrix, const cAudioPlayParams& params) {
    // The clamp comes before the cast: a negative count would otherwise turn into a huge unsigned
    // length.
    const uint32_t length = static_cast<uint32_t>(
        std::clamp<int32_t>(params.mNumMatrixCoefficients, 0, cAudioPlayParams::MAX_MATRIX_COEFFICIENTS));
    const uint32_t count = matrix.GetCount();
    float values[cHWLevelMatrix::MAX_COEFFICIENTS] = {};
    if (length == count) {
        std::copy(params.mOutputMatrix, params.mOutputMatrix + count, values);
    } else if (matrix.GetDestinations() < static_cast<uint32_t>(cHWLevelMatrix::MAX_CHANNELS)) {
        // With one source, two destinations and a list of 6, the step is 3 and the outputs take
        // entries 0 and 3. A list shorter than the destinations gives step 0, and then the whole
        // matrix is silent.
        const uint32_t step = length / matrix.GetDestinations();
        for (uint32_t i = 0; i < count; ++i) {
            const uint32_t at = i * step;
            values[i] = step > 0 && at < length ? params.mOutputMatrix[at] : 0.0f;
        }
    } else {
        // Two sources into six channels with a list of 6 give one entry per row: i = 4 and i = 5
        // both read entry 2, so both sources get the third speaker's gain. A list under six
        // entries gives perRow 0, and setting the index to the length then yields silence without
        // a division by zero.
        const uint32_t perRow = length / cHWLevelMatrix::MAX_CHANNELS;
        const uint32_t sources = matrix.GetSources();
        for (uint32_t i = 0; i < count; ++i) {
            const uint32_t at = perRow > 0 ? perRow * (i / sources) + i % perRow : length;
            values[i] = at < length ? params.mOutputMatrix[at] : 0.0f;
        }
    }
    // The current layout is passed along, so the copy's layout check passes and the values go in
    // unconverted.
    matrix.CopyFrom(values, count, HWGetMatrixLayout());
}

}  // namespace

// ---- Value conversions ----

float DecibelsToLinear(float decibels) { return decibels <= -100.0f ? 0.0f : std::pow(10.0f, decibels * 0.05f); }

// One octave up gives 2.0, one down 0.5; zero skips the power function.
float OctavesToRatio(float octaves) { return octaves == 0.0f ? 1.0f : std::exp2(octaves); }

// The coefficient is 2 sin(pi f / rate), which reaches 1 at a sixth of the rate, hence the cap
// there. At 48000 Hz a cutoff of 1000 Hz gives about 0.13, and 8000 Hz or more gives 1.
float CutoffToFilterCoefficient(float frequency, float sampleRate) {
    if (!(sampleRate > 0.0f)) return 0.0f;
    const float f = std::min(frequency, sampleRate * (1.0f / 6.0f));
    // Written as a negation so that a NaN frequency is turned away together with the negative
    // ones.
    if (!(f >= 0.0f)) return 0.0f;
    if (f > sampleRate) return 1.0f;
    return std::clamp(2.0f * std::sin(FILTER_PI * f / sampleRate), 0.0f, 1.0f);
}

// ---- The level matrix ----

cHWLevelMatrix::cHWLevelMatrix(uint32_t sources, uint32_t destinations)
    : mSources(static_cast<uint8_t>(std::min<uint32_t>(sources, MAX_CHANNELS))),
      mDestinations(static_cast<uint8_t>(std::min<uint32_t>(destinations, MAX_CHANNELS))) {}

// Layout 1 keeps the sources of one destination side by side, otherwise the destinations of one
// source. In a matrix of 2 sources and 6 destinations, source 1 to destination 3 is entry 7 in
// layout 1 and entry 9 otherwise. Nothing is checked here: callers test both indexes first.
uint32_t cHWLevelMatrix::IndexOf(uint32_t source, uint32_t destination) const {
    return HWGetMatrixLayout() == 1 ? source + destination * mSources : destination + source * mDestinations;
}

float cHWLevelMatrix::Get(uint32_t source, uint32_t destination) const {
    if (source >= mSources || destination >= mDestinations) return 0.0f;
    return mCoefficients[IndexOf(source, destination)];
}

// Copies all or nothing, in the current layout's order; 0 means no buffer or too little room.
int32_t cHWLevelMatrix::CopyTo(float* buffer, uint32_t capacity) const {
    const uint32_t count = GetCount();
    if (!buffer || capacity < count) return 0;
    std::copy(mCoefficients, mCoefficients + count, buffer);
    return static_cast<int32_t>(count);
}

// Gathers one source's gains through IndexOf, so the result is in destination order whatever the
// layout. Returns how many were written.
int32_t cHWLevelMatrix::GetSource(uint32_t source, float* out, uint32_t capacity) const {
    if (!out || source >= mSources || capacity < mDestinations) return 0;
    for (uint32_t d = 0; d < mDestinations; ++d) out[d] = mCoefficients[IndexOf(source, d)];
    return mDestinations;
}

// An index outside the matrix gives -4 and changes nothing.
int32_t cHWLevelMatrix::Set(uint32_t source, uint32_t destination, float value) {
    if (source >= mSources || destination >= mDestinations) return -4;
    mCoefficients[IndexOf(source, destination)] = value;
    return 0;
}

int32_t cHWLevelMatrix::Scale(uint32_t source, uint32_t destination, float factor) {
    if (source >= mSources || destination >= mDestinations) return -4;
    mCoefficients[IndexOf(source, destination)] *= factor;
    return 0;
}

// Both checks come before the first write, so a refused call leaves the matrix as it was: -4 for
// too many values or no data, -3 for a foreign layout. Fewer values than the matrix holds are
// accepted, and the rest becomes zero.
int32_t cHWLevelMatrix::CopyFrom(const float* data, uint32_t count, int32_t layout) {
    if (count > GetCount() || (count > 0 && !data)) return -4;
    if (layout != HWGetMatrixLayout()) return -3;
    std::fill(std::begin(mCoefficients), std::end(mCoefficients), 0.0f);
    std::copy(data, data + count, mCoefficients);
    return 0;
}

// Destinations past the count keep their old gains, unlike in CopyFrom.
int32_t cHWLevelMatrix::SetSource(uint32_t source, const float* values, uint32_t count) {
    if (source >= mSources || count > mDestinations || (count > 0 && !values)) return -4;
    for (uint32_t d = 0; d < count; ++d) mCoefficients[IndexOf(source, d)] = values[d];
    return 0;
}

// ---- Matrices and filters from the play parameters ----

int32_t BuildPanMatrix(cHWLevelMatrix& matrix, const cAudioPlayParams& params) {
    const uint32_t sources = matrix.GetSources();
    const uint32_t destinations = matrix.GetDestinations();
    const uint32_t length = static_cast<uint32_t>(
        std::clamp<int32_t>(params.mNumMatrixCoefficients, 0, cAudioPlayParams::MAX_MATRIX_COEFFICIENTS));
    const float* list = params.mOutputMatrix;
    // The list must at least cover one gain per destination, as the branches below read that many
    // entries.
    if (length < destinations) return -4;
    // A full list is read source after source: with 6 destinations, entry 7 is source 1 to
    // destination 1. SetSource then stores it in whatever layout is current.
    if (length == sources * destinations) {
        for (uint32_t i = 0; i < sources; ++i) matrix.SetSource(i, list + i * destinations, destinations);
    } else if (sources == 1) {
        // The list is longer than the output: the gains the output has room for.
        matrix.SetSource(0, list, destinations);
    } else if (sources == 2) {
        // Centre and low frequency are shared between the two sides, each side at -6 dB.
        const float half = DecibelsToLinear(-6.0f);
        for (uint32_t j = 0; j < std::min<uint32_t>(destinations, 6); ++j) {
            const float entry = list[j];
            // With entries 0.8, 0.6 and 0.4 in front, source 0 gets 0.8, 0 and about 0.2, source 1
            // gets 0, 0.6 and about 0.2.
            const bool shared = j == 2 || j == 3;
            matrix.Set(0, j, (j == 1 || j == 5) ? 0.0f : shared ? half * entry : entry);
            matrix.Set(1, j, (j == 0 || j == 4) ? 0.0f : shared ? half * entry : entry);
        }
    } else {
        // More than two sources have no rule for spreading a list that doesn't fit; the matrix is
        // left untouched.
        return -3;
    }
    return 0;
}

// Returns -20 when none of the send levels changed, and callers set a matrix only on 0, so the
// reverb send then keeps the one it has.
int32_t BuildReverbMatrix(cHWLevelMatrix& matrix, const cAudioPlayParams& params) {
    if (!params.IsChanged(DIRTY_SEND_LEVELS)) return -20;
    const float send = params.mReverbSend;
    const float pan = params.mSecondSend;
    const uint32_t sources = matrix.GetSources();
    const uint32_t length = static_cast<uint32_t>(
        std::clamp<int32_t>(params.mNumMatrixCoefficients, 0, cAudioPlayParams::MAX_MATRIX_COEFFICIENTS));
    const bool lowFrequency = (params.mSurroundFlags & HW_ROUTE_REVERB_LFE) != 0;
    for (uint32_t i = 0; i < sources; ++i) {
        for (uint32_t j = 0; j < matrix.GetDestinations(); ++j) {
            const uint32_t at = HWGetMatrixLayout() == 1 ? i + j * sources : j + i * matrix.GetDestinations();
            // Entries past the list count as zero gain, so without a list the level below becomes
            // send * (1 - pan).
            const float m = at < length ? params.mOutputMatrix[at] : 0.0f;
            const bool silent = j == static_cast<uint32_t>(cAudioPlayParams::LOW_FREQUENCY_SPEAKER) && !lowFrequency;
            // Blends from an even send (pan 0) to one weighted by the direct matrix (pan 1). With
            // send 0.5 and m 0.4, pan 0 gives 0.5, pan 0.5 gives 0.35 and pan 1 gives 0.2.
            matrix.Set(i, j, silent ? 0.0f : send + pan * (send * m - send));
        }
    }
    return 0;
}

// Without a destination the voice's own filter is set, with one the filter on the send to it. A
// descriptor that can't be turned into valid parameters leaves the present filter in place.
void ApplyFilter(audio::cVoice* voice, float sampleRate, audio::cVoice* destination,
                 const cAudioPlayParams::tFilter& descriptor) {
    if (!voice) return;
    audio::tFilterParameters parameters;
    switch (descriptor.mType) {
        // Ignores the descriptor's frequency and value: a low-pass at the top coefficient replaces
        // whatever filter was set before.
        case 0: parameters = {audio::eFilterType::LowPass, 1.0f, 1.0f}; break;
        case 1:
        case 2:
        case 3:
        case 4: {
            const float coefficient = CutoffToFilterCoefficient(descriptor.mFrequency, sampleRate);
            if (!(coefficient > 0.0f)) return;
            // Indexed by the descriptor's type; entry 0 only fills the place, as type 0 is handled
            // above.
            static constexpr audio::eFilterType TYPES[5] = {audio::eFilterType::LowPass, audio::eFilterType::LowPass,
                                                            audio::eFilterType::HighPass, audio::eFilterType::BandPass,
                                                            audio::eFilterType::Notch};
            float oneOverQ = 1.0f;
            // Only band-pass and notch read the value as Q, so a Q of 2 becomes 0.5. Low-pass and
            // high-pass keep 1.
            if (descriptor.mType >= 3) {
                // A Q of zero or less has no inverse: the filter stays as it is.
                if (!(descriptor.mValue > 0.0f)) return;
                oneOverQ = 1.0f / descriptor.mValue;
            }
            parameters = {TYPES[descriptor.mType], coefficient, oneOverQ};
            break;
        }
        default: return;
    }
    if (destination)
        voice->SetOutputFilterParameters(destination, parameters);
    else
        voice->SetFilterParameters(parameters);
}

// ---- The voice ----

HWVoiceState cHWVoice::GetState() const {
    cMutexLock hold(mLock);
    return mState;
}

void cHWVoice::SetState(HWVoiceState state) {
    cMutexLock hold(mLock);
    mState = state;
}

int16_t cHWVoice::GetPriority() const {
    cMutexLock hold(mLock);
    return mPriority;
}

int32_t cHWVoice::GetBuffersDone() const {
    cMutexLock hold(mLock);
    return mBuffersDone;
}

// Test and change happen under one lock, so two callers can't both take the same free slot.
bool cHWVoice::Claim(int16_t priority) {
    cMutexLock hold(mLock);
    if (mState != HWVOICE_FREE) return false;
    mPriority = priority;
    mState = HWVOICE_ALLOCATED;
    return true;
}

void cHWVoice::OnBufferEnd(void* bufferContext) {
    {
        // The lock covers the count alone and is gone before the owner is called, so the owner's
        // handler doesn't run under it and already finds this buffer counted.
        cMutexLock hold(mLock);
        ++mBuffersDone;
    }
    if (mOwner) mOwner->OnVoiceBufferFinished(this, mOwnerContext, bufferContext);
}

void cHWVoice::OnVoiceError(void*, int32_t error) {
    AudioLibLog(AUDIOLOG_GENERAL, AUDIOLOG_ERROR,
                "Error: IXAudio2VoiceCallback::OnVoiceError returned HRESULT %d (0x%X).\n", error,
                static_cast<uint32_t>(error));
    // Only the state changes here; the source voice stays until Release destroys it.
    SetState(HWVOICE_ERROR);
}

// Meant for sends whose voices this slot created. With shared sends it would destroy the output
// and reverb voices that other slots use, which is why callers check ownership first.
void cHWVoice::DestroySubmixes(uint32_t count) {
    for (uint32_t i = 0; i < count && i < static_cast<uint32_t>(HW_MAX_SENDS); ++i) {
        if (mSends[i].mVoice) mSends[i].mVoice->DestroyVoice();
        mSends[i] = tSend();
    }
}

// Picks the sends by positioning mode, creates the source voice on them and then publishes the
// bound state. Nothing is returned: success shows as HWVOICE_BOUND. The early refusals leave the
// state alone, while a failed creation frees the slot.
void cHWVoice::BindData(const cAudioPlayParams& params, const audio::tWaveFormat& format, int16_t priority) {
    audio::cEngine* engine = HWGetEngine();
    // Without the output graph nothing is bound and nothing is said: the game runs silent.
    if (!engine) return;
    // Priorities from HW_STREAM_PRIORITY up are let through even at the limit. The count covers
    // source voices, not submixes.
    if (cHWMixer::mCreatedVoices >= HWGetMaxVoices() && priority < HW_STREAM_PRIORITY) {
        AudioLibLog(AUDIOLOG_GENERAL, AUDIOLOG_WARNING, "Warning: Out of hardware voices (%d)", HWGetMaxVoices());
        return;
    }
    // Binding over a live source voice would lose the only pointer to it here, so Release has to
    // come first.
    if (mSourceVoice) {
        AudioLibLog(AUDIOLOG_GENERAL, AUDIOLOG_WARNING, "Warning: Attempt to rebind voice to data.\n");
        return;
    }
    audio::cVoice* output = HWGetOutputVoice();
    audio::cVoice* reverb = HWGetSubmixVoice(0);
    audio::tSend sends[HW_MAX_SENDS];
    uint32_t sendCount = 0;
    uint32_t flags = 0;
    bool zeroReverb = false;
    bool ownsSubmixes = false;
    // Fills two lists in step: the local one for creating the source voice, and the slot's own,
    // which later updates use to find their destinations.
    const auto addSend = [&](uint32_t sendFlags, audio::cVoice* voice) {
        // A graph without its reverb submix binds with the direct send alone.
        if (!voice || sendCount >= static_cast<uint32_t>(HW_MAX_SENDS)) return;
        sends[sendCount] = {sendFlags, voice};
        mSends[sendCount] = {sendFlags, voice};
        ++sendCount;
    };
    switch (params.mPositioning) {
        case AUDIO_POSITIONING_PLAIN:
            if (params.mSurroundFlags & HW_ROUTE_REVERB_OR_MATRIX) {
                addSend(0, output);
                addSend(0, reverb);
                // A plain voice on this route is connected to the reverb but must not sound in it;
                // the send is silenced once the source voice exists.
                zeroReverb = reverb != nullptr;
            }
            break;
        case AUDIO_POSITIONING_EMITTERS: {
            flags = (params.mDisabledFlags & AUDIO_PLAY_CHANGED_FILTER_0) ? 0u : audio::VOICE_USE_FILTER;
            const int32_t emitters = std::min<int32_t>(params.mNumEmitters, cAudioPlayParams::MAX_EMITTERS);
            const uint32_t directFlags = SendFilterFlag(params, AUDIO_PLAY_CHANGED_FILTER_1);
            const uint32_t reverbFlags = SendFilterFlag(params, AUDIO_PLAY_CHANGED_FILTER_2);
            // Every emitter's reverb goes to reverb submix 0: the graph makes no other.
            if (emitters == 1) {
                // The order matters: UpdateSends takes slot 0 as the direct send and slot 1 as the
                // reverb send.
                addSend(directFlags, output);
                addSend(reverbFlags, reverb);
            } else if (emitters > 1) {
                // With three emitters and the first one skipped, two submixes are made, for
                // emitters 1 and 2. UpdateSends applies the same shift when it maps slots back to
                // emitters.
                const int32_t first = (params.mSurroundFlags & HW_ROUTE_SKIP_FIRST_EMITTER) ? 1 : 0;
                audio::tSend submixSends[2];
                uint32_t submixSendCount = 0;
                if (output) submixSends[submixSendCount++] = {directFlags, output};
                if (reverb) submixSends[submixSendCount++] = {reverbFlags, reverb};
                // The graph runs every submix at its output's rate; the source voice resamples into it.
                const uint32_t rate = output ? DetailsOf(output).mInputSampleRate : format.mSamplesPerSec;
                // Set before the first submix is made, so that a failure of the source voice later
                // also destroys the submixes.
                ownsSubmixes = true;
                for (int32_t i = first; i < emitters; ++i) {
                    audio::cSubmixVoice* submix = nullptr;
                    if (engine->CreateSubmixVoice(&submix, format.mChannels, rate, flags, 0, submixSends,
                                                  submixSendCount, nullptr, 0) != audio::AUDIO_OK ||
                        !submix) {
                        // Destroys the submixes made so far; sendCount tells how many were
                        // recorded.
                        DestroySubmixes(sendCount);
                        mSendCount = 0;
                        AudioLibLog(AUDIOLOG_GENERAL, AUDIOLOG_ERROR, "Error: Binding voice failed.  Releasing.");
                        SetState(HWVOICE_FREE);
                        return;
                    }
                    // No filter flag on this send: the direct and reverb filters sit on the
                    // submix's own sends.
                    addSend(0, submix);
                }
            }
            break;
        }
        case AUDIO_POSITIONING_MATRIX:
            addSend(0, output);
            addSend(0, reverb);
            break;
        default:
            AudioLibLog(AUDIOLOG_SURROUND, AUDIOLOG_ERROR, "Surround Error: Unimplemented surround mode (%d).",
                        static_cast<int32_t>(params.mPositioning));
            break;
    }
    // The slot passes itself as the callback, which is how OnBufferEnd and OnVoiceError get
    // called. Without sends a null list is given in place of an empty one.
    const int32_t result = engine->CreateSourceVoice(&mSourceVoice, format, flags, audio::MAX_FREQUENCY_RATIO, this,
                                                     sendCount ? sends : nullptr, sendCount, nullptr, 0);
    if (result != audio::AUDIO_OK || !mSourceVoice) {
        mSourceVoice = nullptr;
        // Only submixes are destroyed; the shared output and reverb voices are merely forgotten by
        // the loop below.
        if (ownsSubmixes) DestroySubmixes(sendCount);
        for (tSend& send : mSends) send = tSend();
        mSendCount = 0;
        AudioLibLog(AUDIOLOG_GENERAL, AUDIOLOG_ERROR, "Error: Binding voice failed.  Releasing.");
        SetState(HWVOICE_FREE);
        return;
    }
    mSendCount = sendCount;
    mOwnsSubmixes = ownsSubmixes;
    // Paired with the decrement in Release; the limit check above depends on the two staying
    // balanced.
    ++cHWMixer::mCreatedVoices;
    // The global offset applies from the start, before any play parameters arrive.
    mSourceVoice->SetVolume(DecibelsToLinear(HWGetVolumeOffset()));
    SetState(HWVOICE_BOUND);
    // Has to wait until the source voice exists. UpdateSends does nothing for plain voices, so
    // this matrix isn't replaced there.
    if (zeroReverb) {
        const uint32_t reverbChannels = DetailsOf(reverb).mInputChannels;
        const cHWLevelMatrix silent(format.mChannels, reverbChannels);
        mSourceVoice->SetOutputMatrix(reverb, silent.GetSources(), silent.GetDestinations(), silent.Data());
    }
}

void cHWVoice::Start(cHWVoiceOwner* owner, uint32_t ownerContext) {
    if (!mSourceVoice) {
        AudioLibLog(AUDIOLOG_GENERAL, AUDIOLOG_WARNING, "Warning: Starting an unbound voice.");
        return;
    }
    // The owner is stored before the source runs, because a buffer may finish, and be reported to
    // the owner, as soon as it does.
    mOwner = owner;
    mOwnerContext = ownerContext;
    mSourceVoice->Start();
    SetState(HWVOICE_PLAYING);
}

// Lets effect tails ring out and keeps the source voice, so the slot stays taken until Release.
void cHWVoice::Stop() {
    if (!mSourceVoice) return;
    mSourceVoice->Stop(audio::PLAY_TAILS);
    SetState(HWVOICE_STOPPING);
}

// Stops without tails and leaves the slot's state as it was.
void cHWVoice::StopNow() {
    if (mSourceVoice) mSourceVoice->Stop(0);
}

// Also works on a slot that was claimed but not bound: the graph part is skipped and the slot is
// still handed back.
void cHWVoice::Release() {
    if (mSourceVoice) {
        // The source first: its sends feed the submixes that go after it.
        mSourceVoice->DestroyVoice();
        mSourceVoice = nullptr;
        --cHWMixer::mCreatedVoices;
        if (mOwnsSubmixes) DestroySubmixes(mSendCount);
        mOwnsSubmixes = false;
        for (tSend& send : mSends) send = tSend();
        mSendCount = 0;
    }
    mOwner = nullptr;
    mOwnerContext = 0;
    mParams.Reset();
    // Freeing the slot comes last, since AllocateVoice may claim it for another sound once the
    // lock is dropped.
    cMutexLock hold(mLock);
    mBuffersDone = 0;
    mState = HWVOICE_FREE;
}

// A null pointer applies the parameters already held. New ones are merged in even while the slot
// is unbound, though nothing reaches the graph then.
void cHWVoice::ApplyParams(const cAudioPlayParams* params) {
    if (params) mParams.SyncFrom(*params);
    if (!mSourceVoice) return;
    // Volume and offset add up in decibels before the conversion: -6 with an offset of -3 gives -9
    // dB, a factor of about 0.355.
    if (mParams.IsChanged(AUDIO_PLAY_CHANGED_VOLUME))
        mSourceVoice->SetVolume(DecibelsToLinear(mParams.mVolume + HWGetVolumeOffset()));
    if (mParams.IsChanged(AUDIO_PLAY_CHANGED_POSITIONING)) UpdateSends(mParams);
    // Positional voices take their pitch with the Doppler factor, in the send levels.
    if (mParams.IsChanged(AUDIO_PLAY_CHANGED_PITCH) && mParams.mPositioning != AUDIO_POSITIONING_EMITTERS)
        mSourceVoice->SetFrequencyRatio(OctavesToRatio(mParams.mPitch));
}

void cHWVoice::UpdateSends(const cAudioPlayParams& params) {
    switch (params.mPositioning) {
        case AUDIO_POSITIONING_PLAIN: return;
        case AUDIO_POSITIONING_EMITTERS: {
            if (params.mNumEmitters == 1) {
                ApplySendLevels(mSourceVoice, params, mSends[0], mSends[1]);
                return;
            }
            // Several emitters need the submixes made at binding. If the slot was bound without
            // them, there is nothing to set levels on.
            if (!mOwnsSubmixes) return;
            const bool skipFirst = (params.mSurroundFlags & HW_ROUTE_SKIP_FIRST_EMITTER) != 0;
            // With several emitters the slot's sends are the submixes, so the submixes' own two
            // destinations are described again here, with the flags BindData gave them.
            const tSend direct{SendFilterFlag(params, AUDIO_PLAY_CHANGED_FILTER_1), HWGetOutputVoice()};
            const tSend reverb{SendFilterFlag(params, AUDIO_PLAY_CHANGED_FILTER_2), HWGetSubmixVoice(0)};
            const cAudioMixer* mixer = cAudioMixer::Instance();
            for (uint32_t i = 0; i < mSendCount; ++i) {
                const int32_t e = skipFirst ? static_cast<int32_t>(i) + 1 : static_cast<int32_t>(i);
                // A slot follows the emitter it renders (and the sound's own changes, which emitter 0's bits carry).
                if (!params.IsEmitterChanged(0) && !params.IsEmitterChanged(e)) continue;
                // Each slot works on its own copy, so one emitter's levels don't leak into the
                // next slot or back into the caller's parameters.
                cAudioPlayParams copy = params;
                if (e > 0) {
                    // The slot's emitter becomes the copy's current one, its movement with it.
                    copy.mEmitters[0] = params.mEmitters[e];
                    if (params.IsEmitterChanged(e)) copy.mChangedFlags |= cAudioPlayParams::EmitterMovedBit(0);
                    if (mixer)
                        if (const cAudioMixerChannel* channel = mixer->GetChannel(copy.mMixerCategory))
                            channel->ApplyToVoice(copy);
                }
                ApplySendLevels(mSends[i].mVoice, copy, direct, reverb);
            }
            return;
        }
        case AUDIO_POSITIONING_MATRIX: {
            const audio::tVoiceDetails source = DetailsOf(mSourceVoice);
            // The direct matrix is renewed only when it changed and the routing flag asks for it;
            // the reverb matrix below has its own test in BuildReverbMatrix.
            if (params.IsChanged(AUDIO_PLAY_CHANGED_MATRIX) && (params.mSurroundFlags & HW_ROUTE_REVERB_OR_MATRIX)) {
                if (audio::cVoice* output = HWGetOutputVoice()) {
                    cHWLevelMatrix pan(source.mInputChannels, DetailsOf(output).mInputChannels);
                    // A list that can't be fitted to the output leaves the send's present matrix
                    // in force.
                    if (BuildPanMatrix(pan, params) == 0)
                        mSourceVoice->SetOutputMatrix(output, pan.GetSources(), pan.GetDestinations(), pan.Data());
                }
            }
            audio::cVoice* reverb = HWGetSubmixVoice(0);
            if (mSendCount > 0 && reverb) {
                cHWLevelMatrix levels(source.mInputChannels, DetailsOf(reverb).mInputChannels);
                if (BuildReverbMatrix(levels, params) == 0)
                    mSourceVoice->SetOutputMatrix(reverb, levels.GetSources(), levels.GetDestinations(), levels.Data());
            }
            return;
        }
        default:
            AudioLibLog(AUDIOLOG_SURROUND, AUDIOLOG_ERROR, "Surround Error: Unimplemented surround mode (%d).\n",
                        static_cast<int32_t>(params.mPositioning));
            return;
    }
}

// The voice is the source itself for one emitter, or an emitter's submix for several. Levels and
// filters go on that voice, while the frequency ratio goes on the source voice.
void cHWVoice::ApplySendLevels(audio::cVoice* voice, const cAudioPlayParams& params, const tSend& direct,
                               const tSend& reverb) {
    // Both destinations are required: without a reverb submix the direct levels aren't set either.
    if (!voice || !direct.mVoice || !reverb.mVoice) {
        AudioLibLog(AUDIOLOG_SURROUND, AUDIOLOG_WARNING, "Warning: Crash averted due to NULL destination voice(s).");
        return;
    }
    const audio::tVoiceDetails details = DetailsOf(voice);
    const audio::tVoiceDetails directDetails = DetailsOf(direct.mVoice);
    const audio::tVoiceDetails reverbDetails = DetailsOf(reverb.mVoice);
    // No list yet means no positional levels yet: the send keeps the matrix it has.
    if (params.IsChanged(AUDIO_PLAY_CHANGED_MATRIX) && params.mNumMatrixCoefficients > 0) {
        cHWLevelMatrix levels(details.mInputChannels, directDetails.mInputChannels);
        FillFromList(levels, params);
        voice->SetOutputMatrix(direct.mVoice, levels.GetSources(), levels.GetDestinations(), levels.Data());
    }
    cHWLevelMatrix reverbLevels(details.mInputChannels, reverbDetails.mInputChannels);
    if (BuildReverbMatrix(reverbLevels, params) == 0)
        voice->SetOutputMatrix(reverb.mVoice, reverbLevels.GetSources(), reverbLevels.GetDestinations(),
                               reverbLevels.Data());
    // Filter coefficients are relative to this rate, the input rate of the filtered voice, so a
    // submix uses its own and not the source's.
    const float rate = static_cast<float>(details.mInputSampleRate);
    // Each filter is touched only if the voice or send was set up to have one and its descriptor
    // changed.
    if ((details.mCreationFlags & audio::VOICE_USE_FILTER) && params.IsChanged(AUDIO_PLAY_CHANGED_FILTER_0))
        ApplyFilter(voice, rate, nullptr, params.mFilters[0]);
    if ((direct.mFlags & audio::SEND_USE_FILTER) && params.IsChanged(AUDIO_PLAY_CHANGED_FILTER_1))
        ApplyFilter(voice, rate, direct.mVoice, params.mFilters[1]);
    if ((reverb.mFlags & audio::SEND_USE_FILTER) && params.IsChanged(AUDIO_PLAY_CHANGED_FILTER_2))
        ApplyFilter(voice, rate, reverb.mVoice, params.mFilters[2]);
    if (params.IsChanged(AUDIO_PLAY_CHANGED_PITCH | AUDIO_PLAY_CHANGED_DISTANCE)) {
        // Pitch in octaves becomes a ratio and is multiplied by the distance value: one octave up
        // with 1.05 gives 2.1. A change of either one calls for the product again.
        const float ratio = OctavesToRatio(params.mPitch) * params.mDistanceValue;
        // A zero product is no usable ratio, so the present one stays.
        if (ratio != 0.0f && mSourceVoice) mSourceVoice->SetFrequencyRatio(ratio);
    }
}

// Seconds played by the source voice: 72000 samples at 48000 Hz give 1.5. Zero stands for an
// unbound slot as well as for nothing played yet.
float cHWVoice::GetPlaybackTime() const {
    if (!mSourceVoice) return 0.0f;
    audio::tVoiceState state;
    mSourceVoice->GetState(&state);
    const uint32_t rate = DetailsOf(mSourceVoice).mInputSampleRate;
    if (rate == 0) return 0.0f;
    // Divided in double, since a float can't hold large sample counts exactly.
    return static_cast<float>(static_cast<double>(state.mSamplesPlayed) / rate);
}

// ---- The slot table ----

cHWVoice cHWMixer::mVoices[HW_VOICE_COUNT];
// The slot claimed last, and where the next search begins.
int32_t cHWMixer::mNextVoice = 0;
// Source voices now in existence, over all slots; a slot that is claimed but not yet bound isn't
// counted.
int32_t cHWMixer::mCreatedVoices = 0;

// With the last slot at 5, the first pass tries 5 to the end and the second 0 to 4, so each slot
// is looked at once. HW_NO_VOICE means that none could be claimed. The caller owns the returned
// slot until ReleaseVoice.
uint16_t cHWMixer::AllocateVoice(int16_t priority) {
    // Next-fit from the slot taken last; the claim checks the state again under the slot's lock.
    for (int32_t pass = 0; pass < 2; ++pass) {
        const int32_t from = pass == 0 ? mNextVoice : 0;
        const int32_t to = pass == 0 ? HW_VOICE_COUNT : mNextVoice;
        for (int32_t i = from; i < to; ++i) {
            if (mVoices[i].GetState() != HWVOICE_FREE || !mVoices[i].Claim(priority)) continue;
            mNextVoice = i;
            return static_cast<uint16_t>(i);
        }
    }
    return HW_NO_VOICE;
}

// Checks the range only; the slot returned may well be free.
cHWVoice* cHWMixer::GetVoice(uint32_t id) {
    return id < static_cast<uint32_t>(HW_VOICE_COUNT) ? &mVoices[id] : nullptr;
}

void cHWMixer::ReleaseVoice(uint32_t id) {
    if (id >= static_cast<uint32_t>(HW_VOICE_COUNT)) {
        AudioLibLog(AUDIOLOG_REQUESTS, AUDIOLOG_WARNING, "cHWMixer::ReleaseVoice - Invalid ID passed in! = %d",
                    static_cast<int32_t>(id));
        return;
    }
    cHWVoice& voice = mVoices[id];
    // The stopping state is visible to other threads while Release takes the graph voices down.
    if (voice.mSourceVoice) {
        voice.mSourceVoice->Stop(audio::PLAY_TAILS);
        voice.SetState(HWVOICE_STOPPING);
    }
    voice.Release();
}

// Covers free slots too; for them Release only resets the fields.
void cHWMixer::ReleaseAllVoices() {
    for (int32_t i = 0; i < HW_VOICE_COUNT; ++i) ReleaseVoice(static_cast<uint32_t>(i));
}

// The slot stays claimed and bound, so ReleaseVoice is still needed. An id outside the table is
// ignored without a log line.
void cHWMixer::StopVoice(uint16_t id) {
    if (cHWVoice* voice = GetVoice(id)) voice->Stop();
}
