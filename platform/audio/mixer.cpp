// The mixer graph: voices, sends, buffer queues, one pass, and the callbacks made after it.
#include "platform/audio/mixer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/kernel/kernel.h"

namespace audio {

namespace {

using tHold = kernel::cSystemMemoryHold<std::mutex>;

// Copies the bit pattern of a float into an integer, so a float argument fits the integer
// arguments of a recorded call unchanged. 1.0f gives 0x3F800000, where a plain cast would give 1
// and lose fractions.
uint32_t Bits(float value) {
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

// Channels matched by index; a mono source feeds both front channels.
std::vector<float> DefaultMatrix(uint32_t source, uint32_t destination) {
    // One row per destination channel, one column per source channel: the gain from s to d sits at
    // d * source + s, the layout Deliver reads. Mono into stereo gives {1, 1}; stereo into mono
    // gives {1, 0}, so the second source channel is dropped; stereo into six channels leaves the
    // last four rows at zero.
    std::vector<float> matrix(static_cast<size_t>(source) * destination, 0.0f);
    for (uint32_t d = 0; d < destination; ++d) {
        if (d < source) matrix[d * source + d] = 1.0f;
        else if (source == 1 && d == 1) matrix[d * source] = 1.0f;
    }
    return matrix;
}

// The finiteness tests come with the range tests so that neither a NaN nor an infinity reaches the
// filter. A frequency of zero is accepted, but mOneOverQ must be above zero.
bool ValidFilter(const tFilterParameters& parameters) {
    const int32_t type = static_cast<int32_t>(parameters.mType);
    return type >= 0 && type <= 3 && std::isfinite(parameters.mFrequency) && parameters.mFrequency >= 0.0f &&
           parameters.mFrequency <= MAX_FILTER_FREQUENCY && std::isfinite(parameters.mOneOverQ) &&
           parameters.mOneOverQ > 0.0f && parameters.mOneOverQ <= MAX_FILTER_ONE_OVER_Q;
}

}  // namespace

// ---- The voices forward to their mixer ----

void cVoice::GetVoiceDetails(tVoiceDetails* details) const { cMixer::Of(mNode)->GetDetails(mNode, details); }
// A send count of zero does not silence the voice: it brings back the default send to the master.
int32_t cVoice::SetOutputVoices(const tSend* sends, uint32_t count) {
    return cMixer::Of(mNode)->SetOutputVoices(mNode, sends, count);
}
int32_t cVoice::SetOutputMatrix(cVoice* destination, uint32_t sourceChannels, uint32_t destinationChannels,
                                const float* matrix) {
    return cMixer::Of(mNode)->SetOutputMatrix(mNode, destination, sourceChannels, destinationChannels, matrix);
}
void cVoice::GetOutputMatrix(cVoice* destination, uint32_t sourceChannels, uint32_t destinationChannels,
                             float* matrix) const {
    cMixer::Of(mNode)->GetOutputMatrix(mNode, destination, sourceChannels, destinationChannels, matrix);
}
int32_t cVoice::SetVolume(float volume) { return cMixer::Of(mNode)->SetVolume(mNode, volume); }
void cVoice::GetVolume(float* volume) const { cMixer::Of(mNode)->GetVolume(mNode, volume); }
int32_t cVoice::SetFilterParameters(const tFilterParameters& parameters) {
    return cMixer::Of(mNode)->SetFilter(mNode, nullptr, parameters);
}
void cVoice::GetFilterParameters(tFilterParameters* parameters) const {
    cMixer::Of(mNode)->GetFilter(mNode, nullptr, parameters);
}
// A null destination is refused here because cMixer::SetFilter takes null to mean the voice's own
// filter, and would change that one instead.
int32_t cVoice::SetOutputFilterParameters(cVoice* destination, const tFilterParameters& parameters) {
    if (!destination) return AUDIO_E_INVALID_CALL;
    return cMixer::Of(mNode)->SetFilter(mNode, destination, parameters);
}
void cVoice::GetOutputFilterParameters(cVoice* destination, tFilterParameters* parameters) const {
    if (destination) cMixer::Of(mNode)->GetFilter(mNode, destination, parameters);
}
int32_t cVoice::EnableEffect(uint32_t index) { return cMixer::Of(mNode)->SetEffectEnabled(mNode, index, true); }
int32_t cVoice::DisableEffect(uint32_t index) { return cMixer::Of(mNode)->SetEffectEnabled(mNode, index, false); }
void cVoice::GetEffectState(uint32_t index, bool* enabled) const {
    cMixer::Of(mNode)->GetEffectState(mNode, index, enabled);
}
int32_t cVoice::SetEffectParameters(uint32_t index, const void* parameters, uint32_t bytes) {
    return cMixer::Of(mNode)->SetEffectParameters(mNode, index, parameters, bytes);
}
int32_t cVoice::GetEffectParameters(uint32_t index, void* parameters, uint32_t bytes) const {
    return cMixer::Of(mNode)->GetEffectParameters(mNode, index, parameters, bytes);
}
void cVoice::DestroyVoice() { cMixer::Of(mNode)->DestroyVoice(mNode); }

// Start and Stop share one mixer method; the boolean picks which of the two calls is recorded and
// the new playing state.
int32_t cSourceVoice::Start() { return cMixer::Of(mNode)->Start(mNode, true); }
int32_t cSourceVoice::Stop(uint32_t flags) { return cMixer::Of(mNode)->Start(mNode, false, flags); }
int32_t cSourceVoice::SubmitSourceBuffer(const tBuffer& buffer, const tBufferWma* wma) {
    return cMixer::Of(mNode)->Submit(mNode, buffer, wma);
}
int32_t cSourceVoice::FlushSourceBuffers() { return cMixer::Of(mNode)->Flush(mNode); }
int32_t cSourceVoice::Discontinuity() { return cMixer::Of(mNode)->Discontinuity(mNode); }
int32_t cSourceVoice::ExitLoop() { return cMixer::Of(mNode)->ExitLoop(mNode); }
void cSourceVoice::GetState(tVoiceState* state) const { cMixer::Of(mNode)->GetState(mNode, state); }
int32_t cSourceVoice::SetFrequencyRatio(float ratio) { return cMixer::Of(mNode)->SetFrequencyRatio(mNode, ratio); }
void cSourceVoice::GetFrequencyRatio(float* ratio) const { cMixer::Of(mNode)->GetFrequencyRatio(mNode, ratio); }

// The Create methods store the mixer in the node before the voice object exists, so each forwarder
// above can rely on it.
cMixer* cMixer::Of(const tVoiceNode* node) { return node->mMixer; }

// ---- The mixer ----

cMixer::cMixer(cOutput* output, bool recordCalls) : mOutput(output), mRecordCalls(recordCalls) {}

// Releases voices still alive, so the owner need not destroy them one by one before the mixer
// goes.
cMixer::~cMixer() { DestroyAll(); }

// The caller holds mLock. Recording stops at MAX_RECORDED_CALLS: the oldest calls are kept and
// later ones dropped until ClearCalls. The mixer methods record before they check their arguments,
// so refused calls are in the list too.
void cMixer::Record(eCall call, uint32_t voice, uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
    if (!mRecordCalls || mCalls.size() >= MAX_RECORDED_CALLS) return;
    tCall record;
    record.mCall = call;
    record.mVoice = voice;
    record.mArguments[0] = a;
    record.mArguments[1] = b;
    record.mArguments[2] = c;
    record.mArguments[3] = d;
    mCalls.push_back(record);
}

// Writes one record for each send in list order, with the destination's number, the send's flags
// and its index. It must run after AddNode for a new voice, since the number is given there.
void cMixer::RecordSends(const tVoiceNode* node) {
    for (size_t i = 0; i < node->mSends.size(); ++i)
        Record(eCall::Send, node->mNumber, node->mSends[i].mDestination->mNumber, node->mSends[i].mFlags,
               static_cast<uint32_t>(i));
}

// Hands out a copy made under the lock, so the caller can walk it while other threads go on
// recording.
void cMixer::GetCalls(std::vector<tCall>* calls) const {
    tHold hold(mLock);
    if (calls) *calls = mCalls;
}

void cMixer::GetSubmissions(std::vector<tSubmission>* submissions) const {
    tHold hold(mLock);
    if (submissions) *submissions = mSubmissions;
}

void cMixer::ClearCalls() {
    tHold hold(mLock);
    mCalls.clear();
    mSubmissions.clear();
}

// Takes a mask of the FAIL_ bits, one for each kind of voice. While a bit is set, creating that
// kind returns AUDIO_E_FAIL, after the call has been recorded.
void cMixer::SetVoiceFailures(uint32_t kinds) {
    tHold hold(mLock);
    mFailVoices = kinds;
}

bool cMixer::IsLive(const tVoiceNode* node) const {
    if (!node) return false;
    // The master is kept in mMaster and not in a list, so it is matched before the kind chooses
    // which list to search.
    if (node == mMaster) return true;
    const auto& list = node->mKind == eVoiceKind::Source ? mSources : mSubmixes;
    return std::find(list.begin(), list.end(), node) != list.end();
}

// Turns a voice given by a caller into its node, or null when it is not in this mixer's graph. The
// caller holds mLock, as the lists are searched.
tVoiceNode* cMixer::NodeOf(cVoice* voice) const {
    if (!voice) return nullptr;
    tVoiceNode* node = voice->mNode;
    return IsLive(node) ? node : nullptr;
}

int32_t cMixer::GetDeviceCount(uint32_t* count) { return mOutput->CountDevices(count); }

int32_t cMixer::GetDeviceDetails(uint32_t index, tDeviceDetails* details) {
    return mOutput->DescribeDevice(index, details);
}

int32_t cMixer::RegisterForCallbacks(cEngineCallback* callback) {
    if (!callback) return AUDIO_E_INVALID_CALL;
    tHold hold(mLock);
    Record(eCall::RegisterForCallbacks, 0);
    // A callback is held once however often it is registered, so it is called once in a pass and
    // one unregistration removes it. A repeated registration still returns AUDIO_OK.
    if (std::find(mEngineCallbacks.begin(), mEngineCallbacks.end(), callback) == mEngineCallbacks.end())
        mEngineCallbacks.push_back(callback);
    return AUDIO_OK;
}

void cMixer::UnregisterForCallbacks(cEngineCallback* callback) {
    tHold hold(mLock);
    mEngineCallbacks.erase(std::remove(mEngineCallbacks.begin(), mEngineCallbacks.end(), callback),
                           mEngineCallbacks.end());
}

// Checks a whole send list and builds it into a separate vector, so that SetOutputVoices can keep
// the old sends when an entry is refused. The caller holds mLock. A count of zero gives an empty
// list and AUDIO_OK.
int32_t cMixer::BuildSends(tVoiceNode* node, const tSend* sends, uint32_t count, std::vector<tSendNode>* built) const {
    built->clear();
    if (count > 0 && !sends) return AUDIO_E_INVALID_CALL;
    for (uint32_t i = 0; i < count; ++i) {
        tVoiceNode* destination = NodeOf(sends[i].mOutputVoice);
        // A source takes no input from other voices, and a voice that fed itself would add into
        // the buffer it is reading from.
        if (!destination || destination == node || destination->mKind == eVoiceKind::Source)
            return AUDIO_E_INVALID_CALL;
        // Stages keep the graph in order: a submix feeds only a later stage or the master.
        if (node->mKind == eVoiceKind::Submix && destination->mKind == eVoiceKind::Submix &&
            destination->mStage <= node->mStage)
            return AUDIO_E_INVALID_CALL;
        // The master is the end of the graph, so a list with any entry is refused for it.
        if (node->mKind == eVoiceKind::Master) return AUDIO_E_INVALID_CALL;
        // One send per destination lets FindSend identify a send by its destination alone.
        for (const tSendNode& existing : *built)
            if (existing.mDestination == destination) return AUDIO_E_INVALID_CALL;
        tSendNode send;
        send.mDestination = destination;
        send.mFlags = sends[i].mFlags;
        // Each newly built send starts with the default matrix, so setting the output voices again
        // discards matrices set earlier, even for a destination that stays.
        send.mMatrix = DefaultMatrix(node->mChannels, destination->mChannels);
        built->push_back(send);
    }
    return AUDIO_OK;
}

// Fills the effect slots of a voice. Slots keep the order and index of the descriptors, since
// later calls address an effect by that index and RunEffects runs them in that order.
int32_t cMixer::BuildEffects(uint32_t channels, const tEffectDescriptor* effects, uint32_t count,
                             std::vector<tEffectSlot>* built) const {
    built->clear();
    if (count > 0 && !effects) return AUDIO_E_INVALID_CALL;
    for (uint32_t i = 0; i < count; ++i) {
        // The cast gives null both for an absent effect and for one that is not a cEffectImpl. The
        // test below tells them apart through the descriptor's own pointer: the first is kept as
        // an empty slot, the second is refused.
        cEffectImpl* effect = dynamic_cast<cEffectImpl*>(effects[i].mEffect);
        // An entry without its effect (one that could not be made) stays empty.
        if (effects[i].mEffect && (!effect || !effect->Accepts(channels, effects[i].mOutputChannels)))
            return AUDIO_E_INVALID_CALL;
        tEffectSlot slot;
        slot.mEffect = effect;
        slot.mEnabled = effects[i].mInitialState;
        built->push_back(slot);
    }
    // References are taken only once the entire list has passed. A refused list therefore holds
    // none, and the caller can delete its node without calling ReleaseEffects.
    for (tEffectSlot& slot : *built)
        if (slot.mEffect) slot.mEffect->AddRef();
    return AUDIO_OK;
}

// Gives back the one reference per slot taken by BuildEffects. Clearing the slots afterwards means
// a second call releases nothing.
void cMixer::ReleaseEffects(tVoiceNode* node) {
    for (tEffectSlot& slot : node->mEffects)
        if (slot.mEffect) slot.mEffect->Release();
    node->mEffects.clear();
}

// Numbers the node, sizes its buffers and puts it into the graph; the caller holds mLock, and from
// its release the next pass includes the voice. The node must be complete by then, with its kind,
// channels and stage set.
void cMixer::AddNode(tVoiceNode* node) {
    node->mNumber = mNextNumber++;
    // Samples are stored channel after channel, PASS_FRAMES apart, whatever the length of a pass:
    // sample i of channel c is at c * PASS_FRAMES + i.
    node->mInput.assign(static_cast<size_t>(node->mChannels) * PASS_FRAMES, 0.0f);
    node->mWork.assign(static_cast<size_t>(MAX_CHANNELS) * PASS_FRAMES, 0.0f);
    if (node->mKind == eVoiceKind::Source) {
        mSources.push_back(node);
    } else if (node->mKind == eVoiceKind::Submix) {
        // Keeps the submixes sorted by stage, which is the order Render mixes them in. Inserting
        // at the upper bound places a voice after those of its own stage: adding stage 1 to stages
        // 0, 1, 2 gives 0, 1, new 1, 2.
        auto at = std::upper_bound(mSubmixes.begin(), mSubmixes.end(), node,
                                   [](const tVoiceNode* a, const tVoiceNode* b) { return a->mStage < b->mStage; });
        mSubmixes.insert(at, node);
    } else {
        mMaster = node;
    }
}

int32_t cMixer::CreateSourceVoice(cSourceVoice** voice, const tWaveFormat& format, uint32_t flags, float maxRatio,
                                  cVoiceCallback* callback, const tSend* sends, uint32_t sendCount,
                                  const tEffectDescriptor* effects, uint32_t effectCount) {
    if (!voice) return AUDIO_E_INVALID_CALL;
    *voice = nullptr;
    tHold hold(mLock);
    Record(eCall::CreateSourceVoice, 0, format.mFormatTag, format.mChannels, format.mSamplesPerSec, flags);
    if (mFailVoices & FAIL_SOURCE_VOICE) return AUDIO_E_FAIL;
    // These formats are not decoded by this mixer. When mAllowVendorFormats permits them, the
    // voice is created and queues buffers, but RenderSource leaves it silent.
    const bool vendor = format.mFormatTag == FORMAT_WMA2 || format.mFormatTag == FORMAT_WMA3 ||
                        format.mFormatTag == FORMAT_XMA2;
    if (vendor && !mAllowVendorFormats) return AUDIO_E_NOT_SUPPORTED;
    if (format.mChannels < 1 || format.mChannels > MAX_CHANNELS || format.mSamplesPerSec < MIN_SAMPLE_RATE ||
        format.mSamplesPerSec > MAX_SAMPLE_RATE)
        return AUDIO_E_INVALID_CALL;
    tAdpcmLayout adpcm;
    if (format.mFormatTag == FORMAT_PCM) {
        // The block size must agree with the channels and sample width, because Submit divides by
        // it to count frames. Stereo at 16 bits needs 2 * 16 / 8 = 4 bytes; any other value is
        // refused.
        if ((format.mBitsPerSample != 8 && format.mBitsPerSample != 16) ||
            format.mBlockAlign != format.mChannels * format.mBitsPerSample / 8)
            return AUDIO_E_INVALID_CALL;
    } else if (format.mFormatTag == FORMAT_ADPCM) {
        if (!GetAdpcmLayout(format, &adpcm)) return AUDIO_E_INVALID_CALL;
    } else if (!vendor) {
        return AUDIO_E_NOT_SUPPORTED;
    }
    // Written as a negated comparison so that a NaN is caught along with zero and negative values.
    // They all fall back to the largest ratio rather than failing the call.
    if (!(maxRatio > 0.0f) || !std::isfinite(maxRatio)) maxRatio = MAX_FREQUENCY_RATIO;
    tVoiceNode* node = new tVoiceNode();
    node->mMixer = this;
    node->mKind = eVoiceKind::Source;
    node->mChannels = format.mChannels;
    node->mSampleRate = format.mSamplesPerSec;
    node->mFlags = flags;
    node->mFormat = format;
    node->mAdpcm = adpcm;
    node->mVendorFormat = vendor;
    node->mCallback = callback;
    // Clamping here keeps mMaxRatio at or above MIN_FREQUENCY_RATIO, which SetFrequencyRatio needs
    // for its own clamp to have ordered bounds.
    node->mMaxRatio = std::clamp(maxRatio, MIN_FREQUENCY_RATIO, MAX_FREQUENCY_RATIO);
    // With no sends given the voice only notes that it wants the master, since a source may be
    // created before any master exists. MaterialiseDefaultSend makes the real send later.
    if (sendCount == 0) {
        node->mDefaultSend = true;
    } else if (BuildSends(node, sends, sendCount, &node->mSends) != AUDIO_OK) {
        delete node;
        return AUDIO_E_INVALID_CALL;
    }
    if (BuildEffects(node->mChannels, effects, effectCount, &node->mEffects) != AUDIO_OK) {
        delete node;
        return AUDIO_E_INVALID_CALL;
    }
    // Room for one decoded block with its channels interleaved. ReadFrame keeps the latest block
    // here so that it is not decoded again for each frame.
    if (format.mFormatTag == FORMAT_ADPCM)
        node->mBlock.assign(static_cast<size_t>(adpcm.mSamplesPerBlock) * adpcm.mChannels, 0);
    cSourceVoice* made = new cSourceVoice(node);
    node->mVoice = made;
    AddNode(node);
    RecordSends(node);
    *voice = made;
    return AUDIO_OK;
}

int32_t cMixer::CreateSubmixVoice(cSubmixVoice** voice, uint32_t channels, uint32_t sampleRate, uint32_t flags,
                                  uint32_t stage, const tSend* sends, uint32_t sendCount,
                                  const tEffectDescriptor* effects, uint32_t effectCount) {
    if (!voice) return AUDIO_E_INVALID_CALL;
    *voice = nullptr;
    tHold hold(mLock);
    // Recorded ahead of the checks, so an attempt made without a master shows up in the call list
    // as well.
    Record(eCall::CreateSubmixVoice, 0, channels, sampleRate, stage, sendCount);
    if (mFailVoices & FAIL_SUBMIX_VOICE) return AUDIO_E_FAIL;
    // The graph runs at the mastering voice's rate.
    if (!mMaster || channels < 1 || channels > MAX_CHANNELS || sampleRate != mMaster->mSampleRate)
        return AUDIO_E_INVALID_CALL;
    // From here the steps match those for a source: sends first, then effects. Effects come last
    // because they take references, so the failures before them have nothing to release.
    tVoiceNode* node = new tVoiceNode();
    node->mMixer = this;
    node->mKind = eVoiceKind::Submix;
    node->mChannels = channels;
    node->mSampleRate = sampleRate;
    node->mFlags = flags;
    node->mStage = stage;
    // The default send waits for the voice's first mix or first matrix against the master, just as
    // for a source.
    if (sendCount == 0) {
        node->mDefaultSend = true;
    } else if (BuildSends(node, sends, sendCount, &node->mSends) != AUDIO_OK) {
        delete node;
        return AUDIO_E_INVALID_CALL;
    }
    if (BuildEffects(channels, effects, effectCount, &node->mEffects) != AUDIO_OK) {
        delete node;
        return AUDIO_E_INVALID_CALL;
    }
    cSubmixVoice* made = new cSubmixVoice(node);
    node->mVoice = made;
    AddNode(node);
    RecordSends(node);
    *voice = made;
    return AUDIO_OK;
}

int32_t cMixer::CreateMasteringVoice(cMasteringVoice** voice, uint32_t channels, uint32_t sampleRate, uint32_t flags,
                                     uint32_t deviceIndex, const tEffectDescriptor* effects, uint32_t effectCount) {
    if (!voice) return AUDIO_E_INVALID_CALL;
    *voice = nullptr;
    tDeviceDetails details;
    if (mOutput->DescribeDevice(deviceIndex, &details) != AUDIO_OK) return AUDIO_E_INVALID_CALL;
    // Zero means the device's own value. These are filled in before the call is recorded, so the
    // record shows the values really used.
    if (channels == 0) channels = details.mChannels;
    if (sampleRate == 0) sampleRate = details.mSampleRate;
    tVoiceNode* node = nullptr;
    {
        tHold hold(mLock);
        Record(eCall::CreateMasteringVoice, 0, channels, sampleRate, deviceIndex, effectCount);
        if (mFailVoices & FAIL_MASTERING_VOICE) return AUDIO_E_FAIL;
        // A mixer has one master at a time; the old one must be destroyed before another can be
        // made.
        if (mMaster || channels < 1 || channels > MAX_CHANNELS || sampleRate < MIN_SAMPLE_RATE ||
            sampleRate > MAX_SAMPLE_RATE)
            return AUDIO_E_INVALID_CALL;
        node = new tVoiceNode();
        node->mMixer = this;
        node->mKind = eVoiceKind::Master;
        node->mChannels = channels;
        node->mSampleRate = sampleRate;
        node->mFlags = flags;
        if (BuildEffects(channels, effects, effectCount, &node->mEffects) != AUDIO_OK) {
            delete node;
            return AUDIO_E_INVALID_CALL;
        }
        cMasteringVoice* made = new cMasteringVoice(node);
        node->mVoice = made;
        AddNode(node);
    }
    // The device asks for passes from here on (outside the lock: its first pass may already run).
    if (mOutput->Open(deviceIndex, channels, sampleRate) != AUDIO_OK) {
        // The node is already in the graph, so it is taken out by the full DestroyVoice, which
        // also closes the output and releases the effects. The lock was released above, as
        // DestroyVoice takes it itself.
        DestroyVoice(node);
        return AUDIO_E_DEVICE_INVALIDATED;
    }
    *voice = static_cast<cMasteringVoice*>(node->mVoice);
    return AUDIO_OK;
}

// The pass counters come from the last completed mix, while the voice counts are taken at the
// moment of the call. Sources count as active when started, even with an empty queue; submixes are
// all counted.
void cMixer::GetPerformanceData(tPerformanceData* data) {
    if (!data) return;
    tHold hold(mLock);
    *data = mPerformance;
    data->mTotalSourceVoices = static_cast<uint32_t>(mSources.size());
    data->mActiveSourceVoices = static_cast<uint32_t>(
        std::count_if(mSources.begin(), mSources.end(), [](const tVoiceNode* n) { return n->mPlaying; }));
    data->mActiveSubmixVoices = static_cast<uint32_t>(mSubmixes.size());
}

void cMixer::SetDebugConfiguration(const tDebugConfiguration& configuration) {
    tHold hold(mLock);
    mDebug = configuration;
}

uint32_t cMixer::GetMasterChannels() const {
    tHold hold(mLock);
    return mMaster ? mMaster->mChannels : 0;
}

// The caller holds mLock. The pointer goes into the node's send vector, so it is good only until
// the sends change.
tSendNode* cMixer::FindSend(tVoiceNode* node, const tVoiceNode* destination) {
    for (tSendNode& send : node->mSends)
        if (send.mDestination == destination) return &send;
    return nullptr;
}

const tSendNode* cMixer::FindSend(const tVoiceNode* node, const tVoiceNode* destination) const {
    for (const tSendNode& send : node->mSends)
        if (send.mDestination == destination) return &send;
    return nullptr;
}

// A default send is made real when the voice is first set up against the master.
static void MaterialiseDefaultSend(tVoiceNode* node, tVoiceNode* master) {
    // Without a master the wish is left standing, and a later call tries again. Clearing the flag
    // below makes sure the send is added once only, which keeps the rule of one send per
    // destination.
    if (!node->mDefaultSend || !master) return;
    node->mDefaultSend = false;
    tSendNode send;
    send.mDestination = master;
    send.mMatrix = DefaultMatrix(node->mChannels, master->mChannels);
    node->mSends.push_back(send);
}

int32_t cMixer::SetOutputVoices(tVoiceNode* node, const tSend* sends, uint32_t count) {
    tHold hold(mLock);
    Record(eCall::SetOutputVoices, node->mNumber, count);
    std::vector<tSendNode> built;
    // An empty list is not an error: the voice returns to its default send, and the matrices and
    // filters of its former sends are lost. For the master nothing is set, as it has nowhere to
    // send.
    if (count == 0) {
        node->mSends.clear();
        node->mDefaultSend = node->mKind != eVoiceKind::Master;
        return AUDIO_OK;
    }
    const int32_t result = BuildSends(node, sends, count, &built);
    if (result != AUDIO_OK) return result;
    // The old sends are replaced only after the whole new list was accepted, so a refused call
    // leaves the routing as it was.
    node->mSends = std::move(built);
    node->mDefaultSend = false;
    RecordSends(node);
    return AUDIO_OK;
}

// Replaces the gains of one send; a null destination means the master. The matrix has a row for
// each destination channel, so for stereo into stereo {1, 0, 0, 1} keeps the sides and {0, 1, 1,
// 0} swaps them.
int32_t cMixer::SetOutputMatrix(tVoiceNode* node, cVoice* destination, uint32_t sourceChannels,
                                uint32_t destinationChannels, const float* matrix) {
    tHold hold(mLock);
    Record(eCall::SetOutputMatrix, node->mNumber, destination ? destination->mNode->mNumber : 0, sourceChannels,
           destinationChannels, matrix ? Bits(matrix[0]) : 0);
    if (!matrix || node->mKind == eVoiceKind::Master) return AUDIO_E_INVALID_CALL;
    tVoiceNode* target = destination ? NodeOf(destination) : mMaster;
    if (!target) return AUDIO_E_INVALID_CALL;
    // A voice still on its default send has no entry to hold a matrix, so the entry is made first.
    // Without this, setting a matrix before the first pass would be refused.
    if (target == mMaster) MaterialiseDefaultSend(node, mMaster);
    tSendNode* send = FindSend(node, target);
    // A matrix of another size than the voice and its destination is refused, never read out of bounds.
    if (!send || sourceChannels != node->mChannels || destinationChannels != target->mChannels)
        return AUDIO_E_INVALID_CALL;
    const size_t count = static_cast<size_t>(sourceChannels) * destinationChannels;
    // Each value is checked before any is stored, so a refused matrix leaves the old one whole. A
    // NaN or infinity let in here would spread to everything mixed into the destination.
    for (size_t i = 0; i < count; ++i)
        if (!std::isfinite(matrix[i])) return AUDIO_E_INVALID_CALL;
    send->mMatrix.assign(matrix, matrix + count);
    return AUDIO_OK;
}

void cMixer::GetOutputMatrix(const tVoiceNode* node, cVoice* destination, uint32_t sourceChannels,
                             uint32_t destinationChannels, float* matrix) const {
    if (!matrix) return;
    tHold hold(mLock);
    tVoiceNode* target = destination ? NodeOf(destination) : mMaster;
    const tSendNode* send = target ? FindSend(node, target) : nullptr;
    const size_t count = static_cast<size_t>(sourceChannels) * destinationChannels;
    std::vector<float> fallback;
    // A default send not yet made is answered with the matrix it would get. This method is const,
    // so it works that out without adding the send.
    if (!send && node->mDefaultSend && target == mMaster && target)
        fallback = DefaultMatrix(node->mChannels, target->mChannels);
    const std::vector<float>& source = send ? send->mMatrix : fallback;
    // On a mismatch, or when there is no such send, the caller's array is left as it was.
    if (source.size() != count) return;
    std::copy(source.begin(), source.end(), matrix);
}

int32_t cMixer::SetVolume(tVoiceNode* node, float volume) {
    tHold hold(mLock);
    Record(eCall::SetVolume, node->mNumber, Bits(volume));
    // The volume is a linear gain. Negative values are allowed within the same limit and turn the
    // signal upside down; values that are not finite are refused, since they would spoil the mix.
    if (!std::isfinite(volume) || std::fabs(volume) > 16777216.0f) return AUDIO_E_INVALID_CALL;
    node->mVolume = volume;
    return AUDIO_OK;
}

void cMixer::GetVolume(const tVoiceNode* node, float* volume) const {
    if (!volume) return;
    tHold hold(mLock);
    *volume = node->mVolume;
}

// Sets the voice's own filter when the destination is null, otherwise the filter of the send to
// that destination. The filter must have been asked for beforehand, by VOICE_USE_FILTER on the
// voice or SEND_USE_FILTER on the send. Only the parameters change; the running filter state is
// kept, so the sound carries on from the last pass.
int32_t cMixer::SetFilter(tVoiceNode* node, cVoice* destination, const tFilterParameters& parameters) {
    tHold hold(mLock);
    Record(destination ? eCall::SetOutputFilterParameters : eCall::SetFilterParameters, node->mNumber,
           destination ? destination->mNode->mNumber : 0, static_cast<uint32_t>(parameters.mType),
           Bits(parameters.mFrequency), Bits(parameters.mOneOverQ));
    if (!ValidFilter(parameters)) return AUDIO_E_INVALID_CALL;
    if (!destination) {
        if (!(node->mFlags & VOICE_USE_FILTER)) return AUDIO_E_INVALID_CALL;
        node->mFilter = parameters;
        return AUDIO_OK;
    }
    tVoiceNode* target = NodeOf(destination);
    // The default send is not made here, so until it is made, a voice relying on it is refused.
    tSendNode* send = target ? FindSend(node, target) : nullptr;
    if (!send || !(send->mFlags & SEND_USE_FILTER)) return AUDIO_E_INVALID_CALL;
    send->mFilter = parameters;
    return AUDIO_OK;
}

void cMixer::GetFilter(const tVoiceNode* node, cVoice* destination, tFilterParameters* parameters) const {
    if (!parameters) return;
    tHold hold(mLock);
    if (!destination) {
        *parameters = node->mFilter;
        return;
    }
    tVoiceNode* target = NodeOf(destination);
    // If the voice has no send to the destination, the caller's structure is not written.
    if (const tSendNode* send = target ? FindSend(node, target) : nullptr) *parameters = send->mFilter;
}

int32_t cMixer::SetEffectEnabled(tVoiceNode* node, uint32_t index, bool enabled) {
    tHold hold(mLock);
    Record(enabled ? eCall::EnableEffect : eCall::DisableEffect, node->mNumber, index);
    if (index >= node->mEffects.size()) return AUDIO_E_INVALID_CALL;
    // An empty slot may be switched too: its state is kept and reported, but RunEffects passes
    // over it.
    node->mEffects[index].mEnabled = enabled;
    return AUDIO_OK;
}

void cMixer::GetEffectState(const tVoiceNode* node, uint32_t index, bool* enabled) const {
    if (!enabled) return;
    // An index past the end reads as disabled.
    tHold hold(mLock);
    *enabled = index < node->mEffects.size() && node->mEffects[index].mEnabled;
}

int32_t cMixer::SetEffectParameters(tVoiceNode* node, uint32_t index, const void* parameters, uint32_t bytes) {
    tHold hold(mLock);
    Record(eCall::SetEffectParameters, node->mNumber, index, bytes);
    if (index >= node->mEffects.size() || !node->mEffects[index].mEffect) return AUDIO_E_INVALID_CALL;
    // The effect is called with mLock held. Processing in a pass happens under the same lock, so
    // parameters cannot change halfway through a block.
    return node->mEffects[index].mEffect->SetParameters(parameters, bytes);
}

int32_t cMixer::GetEffectParameters(const tVoiceNode* node, uint32_t index, void* parameters, uint32_t bytes) const {
    tHold hold(mLock);
    if (index >= node->mEffects.size() || !node->mEffects[index].mEffect) return AUDIO_E_INVALID_CALL;
    return node->mEffects[index].mEffect->GetParameters(parameters, bytes);
}

// Takes a node out of everything that points to it: the lists, other voices' sends and the waiting
// events. The caller holds mLock and still owns the node afterwards.
void cMixer::RemoveNode(tVoiceNode* node) {
    auto drop = [node](std::vector<tVoiceNode*>& list) { list.erase(std::remove(list.begin(), list.end(), node), list.end()); };
    drop(mSources);
    drop(mSubmixes);
    if (mMaster == node) mMaster = nullptr;
    // Sends into a destroyed voice go with it.
    for (std::vector<tVoiceNode*>* list : {&mSources, &mSubmixes}) {
        for (tVoiceNode* other : *list) {
            other->mSends.erase(std::remove_if(other->mSends.begin(), other->mSends.end(),
                                               [node](const tSendNode& s) { return s.mDestination == node; }),
                                other->mSends.end());
        }
    }
    // Only events not yet taken by a pass are here. Those already handed to Dispatch are checked
    // there, one by one.
    mEvents.erase(std::remove_if(mEvents.begin(), mEvents.end(), [node](const tEvent& e) { return e.mNode == node; }),
                  mEvents.end());
}

// Call it without mLock, which it takes itself. The order matters: out of the graph first, so no
// later pass uses the node; then the wait for a running callback; then effects, voice and node are
// freed.
void cMixer::DestroyVoice(tVoiceNode* node) {
    // The device stops asking for passes before its mastering voice goes.
    if (node->mKind == eVoiceKind::Master) mOutput->Close();
    {
        tHold hold(mLock);
        Record(eCall::DestroyVoice, node->mNumber);
        RemoveNode(node);
        // Wait while one of its callbacks runs on another thread (from inside its own callback, the voice
        // is only taken out: its callback returns before the pass goes on).
        while (mCallbackNode == node && mCallbackThread != std::this_thread::get_id()) {
            // The mutex is already held by the hold above, so the wait adopts it instead of
            // locking again. Waiting gives it up, which lets the other thread finish its callback,
            // and release() then hands it back still locked for the hold to unlock. The
            // surrounding loop tests again after each wake, as a wake may come from another
            // voice's callback.
            std::unique_lock<std::mutex> wait(mLock, std::adopt_lock);
            mCallbackDone.wait(wait);
            wait.release();
        }
        ReleaseEffects(node);
    }
    kernel::cSystemMemoryScope scope;
    cVoice* voice = node->mVoice;
    switch (node->mKind) {
        case eVoiceKind::Source: delete static_cast<cSourceVoice*>(voice); break;
        case eVoiceKind::Submix: delete static_cast<cSubmixVoice*>(voice); break;
        case eVoiceKind::Master: delete static_cast<cMasteringVoice*>(voice); break;
    }
    delete node;
}

void cMixer::DestroyAll() {
    // Works from a copy of the lists, because each DestroyVoice changes them and takes the lock
    // itself. Sources go first, then submixes from the highest stage down, and the master last.
    std::vector<tVoiceNode*> all;
    {
        tHold hold(mLock);
        all = mSources;
        all.insert(all.end(), mSubmixes.rbegin(), mSubmixes.rend());
        if (mMaster) all.push_back(mMaster);
    }
    for (tVoiceNode* node : all) DestroyVoice(node);
}

int32_t cMixer::Start(tVoiceNode* node, bool start, uint32_t flags) {
    tHold hold(mLock);
    Record(start ? eCall::Start : eCall::Stop, node->mNumber, flags);
    if (node->mKind != eVoiceKind::Source) return AUDIO_E_INVALID_CALL;
    // Stopping keeps the queue, the position and the frames held for interpolation, so a later
    // start goes on from the same place. The flags are recorded and have no other effect here.
    node->mPlaying = start;
    return AUDIO_OK;
}

// Checks a buffer and adds it to the end of the queue. Only the description is copied: the audio
// is read from the caller's memory during passes, so it must stay in place until the buffer's end
// callback.
int32_t cMixer::Submit(tVoiceNode* node, const tBuffer& buffer, const tBufferWma* wma) {
    tHold hold(mLock);
    Record(eCall::SubmitSourceBuffer, node->mNumber, buffer.mAudioBytes, buffer.mPlayBegin, buffer.mPlayLength,
           buffer.mLoopCount);
    // Kept even for a buffer refused below. The packet table is copied in full, so the record does
    // not depend on the caller's memory.
    if (mRecordCalls && mSubmissions.size() < MAX_RECORDED_CALLS) {
        tSubmission submission;
        submission.mVoice = node->mNumber;
        submission.mBuffer = buffer;
        if (wma != nullptr && wma->mDecodedPacketCumulativeBytes != nullptr)
            submission.mPacketTable.assign(wma->mDecodedPacketCumulativeBytes,
                                           wma->mDecodedPacketCumulativeBytes + wma->mPacketCount);
        mSubmissions.push_back(std::move(submission));
    }
    if (node->mKind != eVoiceKind::Source || !buffer.mAudioData || buffer.mAudioBytes == 0 ||
        node->mQueue.size() >= MAX_QUEUED_BUFFERS)
        return AUDIO_E_INVALID_CALL;
    // An XWMA buffer is decoded by its packet table: one without is refused, as the device would.
    const bool wmaFormat =
        node->mFormat.mFormatTag == FORMAT_WMA2 || node->mFormat.mFormatTag == FORMAT_WMA3;
    if (wmaFormat && (wma == nullptr || wma->mDecodedPacketCumulativeBytes == nullptr || wma->mPacketCount == 0))
        return AUDIO_E_INVALID_CALL;
    tQueuedBuffer queued;
    queued.mBuffer = buffer;
    if (!node->mVendorFormat) {
        // Whole frames only: for PCM, bytes left over after the division are ignored. 4000 bytes
        // of 16-bit stereo give 1000 frames.
        const uint32_t frames = node->mFormat.mFormatTag == FORMAT_ADPCM
                                    ? AdpcmFrameCount(node->mAdpcm, buffer.mAudioBytes)
                                    : buffer.mAudioBytes / node->mFormat.mBlockAlign;
        // A play length of zero means up to the end of the data. The sum is made in 64 bits so it
        // cannot wrap: begin 100 with length 0xFFFFFFF0 would come to 84 in 32 bits, but here it
        // exceeds the frame count and is refused.
        const uint64_t playEnd = buffer.mPlayLength ? static_cast<uint64_t>(buffer.mPlayBegin) + buffer.mPlayLength : frames;
        if (frames == 0 || buffer.mPlayBegin >= frames || playEnd > frames || playEnd <= buffer.mPlayBegin)
            return AUDIO_E_INVALID_CALL;
        queued.mFrames = frames;
        queued.mPlayEnd = static_cast<uint32_t>(playEnd);
        if (buffer.mLoopCount > 0) {
            if (buffer.mLoopCount > MAX_LOOP_COUNT && buffer.mLoopCount != LOOP_INFINITE) return AUDIO_E_INVALID_CALL;
            // A loop length of zero means up to the end of the played part. With a play range of
            // 200 to 500, a loop begin of 250 and no length loops 250 to 500.
            const uint64_t loopEnd =
                buffer.mLoopLength ? static_cast<uint64_t>(buffer.mLoopBegin) + buffer.mLoopLength : playEnd;
            // The loop must lie inside the played part and hold at least one frame. PullFrame
            // jumps back to the begin without checking, so an empty loop would never move on.
            if (buffer.mLoopBegin < buffer.mPlayBegin || loopEnd > playEnd || loopEnd <= buffer.mLoopBegin)
                return AUDIO_E_INVALID_CALL;
            queued.mLoopBegin = buffer.mLoopBegin;
            queued.mLoopEnd = static_cast<uint32_t>(loopEnd);
            queued.mLoopsLeft = buffer.mLoopCount;
        }
    }
    node->mQueue.push_back(queued);
    return AUDIO_OK;
}

int32_t cMixer::Discontinuity(tVoiceNode* node) {
    tHold hold(mLock);
    Record(eCall::Discontinuity, node->mNumber);
    return node->mKind == eVoiceKind::Source ? AUDIO_OK : AUDIO_E_INVALID_CALL;
}

// Drops queued buffers but not the one being heard. When the voice is stopped that one goes as
// well. The end callbacks are queued, not called here; they are made after the next pass.
int32_t cMixer::Flush(tVoiceNode* node) {
    tHold hold(mLock);
    Record(eCall::FlushSourceBuffers, node->mNumber);
    if (node->mKind != eVoiceKind::Source) return AUDIO_E_INVALID_CALL;
    // The buffer playing stays when the voice plays; every other buffer ends now, in queue order.
    const size_t keep = (node->mPlaying && !node->mQueue.empty() && node->mQueue.front().mStarted) ? 1 : 0;
    for (size_t i = keep; i < node->mQueue.size(); ++i)
        mEvents.push_back({node, eEvent::BufferEnd, node->mQueue[i].mBuffer.mContext, 0});
    node->mQueue.resize(keep);
    if (keep == 0) {
        // With nothing left playing, the held frames and the decoded block belong to a dropped
        // buffer. Resetting both makes the next buffer start clean.
        node->mPrimed = false;
        node->mBlockIndex = -1;
    }
    return AUDIO_OK;
}

int32_t cMixer::ExitLoop(tVoiceNode* node) {
    tHold hold(mLock);
    if (node->mKind != eVoiceKind::Source) return AUDIO_E_INVALID_CALL;
    // Play does not stop at once: the position runs on past the loop end to the end of the played
    // part. Only the front buffer is affected, and loops of later buffers remain.
    if (!node->mQueue.empty()) node->mQueue.front().mLoopsLeft = 0;
    return AUDIO_OK;
}

void cMixer::GetState(const tVoiceNode* node, tVoiceState* state) const {
    if (!state) return;
    tHold hold(mLock);
    state->mBuffersQueued = static_cast<uint32_t>(node->mQueue.size());
    // The context is that of the front buffer, whether or not it has begun to play.
    state->mCurrentBufferContext = node->mQueue.empty() ? nullptr : node->mQueue.front().mBuffer.mContext;
    state->mSamplesPlayed = node->mSamplesPlayed;
}

int32_t cMixer::SetFrequencyRatio(tVoiceNode* node, float ratio) {
    tHold hold(mLock);
    Record(eCall::SetFrequencyRatio, node->mNumber, Bits(ratio));
    if (node->mKind != eVoiceKind::Source || !std::isfinite(ratio) || ratio <= 0.0f) return AUDIO_E_INVALID_CALL;
    // Values out of range are clamped rather than refused. RenderSource works out its step from
    // this at the next pass.
    node->mRatio = std::clamp(ratio, MIN_FREQUENCY_RATIO, node->mMaxRatio);
    return AUDIO_OK;
}

void cMixer::GetFrequencyRatio(const tVoiceNode* node, float* ratio) const {
    if (!ratio) return;
    tHold hold(mLock);
    *ratio = node->mRatio;
}

void cMixer::GetDetails(const tVoiceNode* node, tVoiceDetails* details) const {
    if (!details) return;
    tHold hold(mLock);
    details->mCreationFlags = node->mFlags;
    details->mInputChannels = node->mChannels;
    details->mInputSampleRate = node->mSampleRate;
}

void cMixer::RaiseCriticalError(int32_t error) {
    std::vector<cEngineCallback*> callbacks;
    {
        tHold hold(mLock);
        // The list is copied so that the callbacks run without the lock and may call the mixer
        // themselves.
        callbacks = mEngineCallbacks;
    }
    for (cEngineCallback* callback : callbacks) callback->OnCriticalError(error);
}

// ---- One pass ----

bool cMixer::ReadFrame(tVoiceNode* node, const tQueuedBuffer& queued, uint32_t position, float* frame) {
    const tWaveFormat& format = node->mFormat;
    if (format.mFormatTag == FORMAT_PCM) {
        ReadPcmFrame(queued.mBuffer.mAudioData, format.mBitsPerSample, format.mChannels, position, frame);
        return true;
    }
    const tAdpcmLayout& layout = node->mAdpcm;
    // With 512 frames per block, position 1300 is in block 2 at index 1300 - 1024 = 276.
    const int64_t block = position / static_cast<uint32_t>(layout.mSamplesPerBlock);
    // The data address is compared as well as the index, because block 0 of two buffers has the
    // same index.
    if (block != node->mBlockIndex || node->mBlockData != queued.mBuffer.mAudioData) {
        const size_t offset = static_cast<size_t>(block) * static_cast<size_t>(layout.mBlockAlign);
        // The last block may be cut short, so no more bytes are offered than the buffer still
        // holds.
        const size_t bytes = std::min(static_cast<size_t>(layout.mBlockAlign), queued.mBuffer.mAudioBytes - offset);
        const uint32_t decoded = DecodeAdpcmBlock(layout, queued.mBuffer.mAudioData + offset, bytes, node->mBlock.data(),
                                                  static_cast<uint32_t>(layout.mSamplesPerBlock));
        const uint32_t wanted = position % static_cast<uint32_t>(layout.mSamplesPerBlock);
        if (decoded <= wanted) return false;
        node->mBlockIndex = block;
        node->mBlockData = queued.mBuffer.mAudioData;
    }
    const uint32_t index = position % static_cast<uint32_t>(layout.mSamplesPerBlock);
    // Decoded samples are 16-bit, so dividing by 32768 maps them to -1.0 up to just under 1.0;
    // 16384 becomes 0.5.
    for (int32_t c = 0; c < layout.mChannels; ++c)
        frame[c] = static_cast<float>(node->mBlock[static_cast<size_t>(index) * layout.mChannels + c]) / 32768.0f;
    return true;
}

// Gives the next frame of the queue, moving through loops and from one buffer to the next without
// a gap. The loop goes round again only when a buffer has ended. False means silence was written
// instead, because the queue is empty or the data is bad. The lock is held, so callbacks are only
// queued as events.
bool cMixer::PullFrame(tVoiceNode* node, float* frame) {
    for (;;) {
        if (node->mQueue.empty()) {
            std::fill(frame, frame + node->mChannels, 0.0f);
            return false;
        }
        tQueuedBuffer& queued = node->mQueue.front();
        if (!queued.mStarted) {
            queued.mStarted = true;
            node->mPosition = queued.mBuffer.mPlayBegin;
            mEvents.push_back({node, eEvent::BufferStart, queued.mBuffer.mContext, 0});
        }
        // The loop end is tested before the play end, since the two may be equal and remaining
        // loops must win. Play 200 to 500, loop 250 to 350 and count 2 give frames 200-349, then
        // 250-349 twice, then 350-499.
        if (queued.mLoopsLeft > 0 && node->mPosition >= queued.mLoopEnd) {
            node->mPosition = queued.mLoopBegin;
            // An infinite loop is not counted down; it ends through ExitLoop or when the buffer is
            // dropped.
            if (queued.mLoopsLeft != LOOP_INFINITE) --queued.mLoopsLeft;
            mEvents.push_back({node, eEvent::LoopEnd, queued.mBuffer.mContext, 0});
        }
        if (node->mPosition >= queued.mPlayEnd) {
            // The events are taken from the buffer before it is popped, as the reference ends with
            // it. The end of the stream follows the end of its last buffer.
            mEvents.push_back({node, eEvent::BufferEnd, queued.mBuffer.mContext, 0});
            if (queued.mBuffer.mFlags & END_OF_STREAM) mEvents.push_back({node, eEvent::StreamEnd, nullptr, 0});
            node->mQueue.pop_front();
            // The next buffer may reuse the same memory with other contents, so the cached block
            // is dropped even if the address matches.
            node->mBlockIndex = -1;
            continue;
        }
        if (!ReadFrame(node, queued, node->mPosition, frame)) {
            // Data that cannot be decoded stops the voice; its owner hears of it.
            mEvents.push_back({node, eEvent::VoiceError, queued.mBuffer.mContext, AUDIO_E_INVALID_DATA});
            node->mPlaying = false;
            std::fill(frame, frame + node->mChannels, 0.0f);
            return false;
        }
        ++node->mPosition;
        ++node->mSamplesPlayed;
        return true;
    }
}

// Fills the work buffer with one pass of the source at the master's rate, by linear interpolation
// between two held frames. The held frames and the fraction stay in the node, so the next pass
// continues without a break. Whatever is not filled stays silent from the clearing at the top.
void cMixer::RenderSource(tVoiceNode* node, uint32_t frames) {
    float* work = node->mWork.data();
    const uint32_t channels = node->mChannels;
    std::fill(work, work + static_cast<size_t>(channels) * PASS_FRAMES, 0.0f);
    if (!node->mPlaying || node->mVendorFormat || !mMaster) return;
    // Source frames used per output frame. A 24000 Hz source under a 48000 Hz master at ratio 1
    // gives 0.5, so each second output frame is the midpoint of two neighbours; at ratio 2 it
    // gives 1.0 and frames pass unchanged.
    const double step = static_cast<double>(node->mRatio) * node->mSampleRate / mMaster->mSampleRate;
    for (uint32_t i = 0; i < frames; ++i) {
        // Priming loads the two frames to interpolate between. If only one could be had, the other
        // is silence, so a single last frame is still heard.
        if (!node->mPrimed) {
            if (node->mQueue.empty()) break;
            node->mPreviousValid = PullFrame(node, node->mPrevious);
            node->mNextValid = PullFrame(node, node->mNext);
            node->mFraction = 0.0;
            node->mPrimed = node->mPreviousValid;
            if (!node->mPrimed) break;
        }
        const float t = static_cast<float>(node->mFraction);
        for (uint32_t c = 0; c < channels; ++c)
            work[c * PASS_FRAMES + i] = node->mPrevious[c] + (node->mNext[c] - node->mPrevious[c]) * t;
        node->mFraction += step;
        // At steps above 1 several frames may be pulled for one output frame. With fraction 0.5
        // and step 1.75 the sum is 2.25: two frames are pulled and 0.25 remains.
        while (node->mFraction >= 1.0) {
            node->mFraction -= 1.0;
            std::copy(node->mNext, node->mNext + channels, node->mPrevious);
            node->mPreviousValid = node->mNextValid;
            node->mNextValid = node->mPlaying && PullFrame(node, node->mNext);
        }
        // Both held frames have run out. Priming again, in this pass or a later one, picks up
        // buffers submitted in the meantime.
        if (!node->mPreviousValid) node->mPrimed = false;
        if (!node->mPlaying) break;
    }
}

// Effects work in place and in slot order, each on the result of the one before.
void cMixer::RunEffects(tVoiceNode* node, float* data, uint32_t frames) {
    for (tEffectSlot& slot : node->mEffects)
        if (slot.mEffect && slot.mEnabled) slot.mEffect->Process(data, node->mChannels, frames, PASS_FRAMES, node->mSampleRate);
}

// Passes one voice's audio on: its own filter, then its volume, then each send. The sends add into
// the input of their destination, so many voices can share one; Render must have cleared those
// inputs first.
void cMixer::Deliver(tVoiceNode* node, float* data, uint32_t frames) {
    const uint32_t channels = node->mChannels;
    if (node->mFlags & VOICE_USE_FILTER) ApplyFilter(node->mFilter, node->mFilterState, data, channels, frames, PASS_FRAMES);
    if (node->mVolume != 1.0f)
        for (uint32_t c = 0; c < channels; ++c)
            for (uint32_t i = 0; i < frames; ++i) data[c * PASS_FRAMES + i] *= node->mVolume;
    // Done at mixing time because the master is known to exist here. It must come before the loop,
    // which would otherwise find no send on a new voice.
    MaterialiseDefaultSend(node, mMaster);
    float filtered[MAX_CHANNELS * PASS_FRAMES];
    for (tSendNode& send : node->mSends) {
        const float* source = data;
        if ((send.mFlags & SEND_USE_FILTER) && !IsFilterOpen(send.mFilter)) {
            // The send filter works on a copy, so that the other sends still get the sound without
            // it.
            std::copy(data, data + static_cast<size_t>(channels) * PASS_FRAMES, filtered);
            ApplyFilter(send.mFilter, send.mFilterState, filtered, channels, frames, PASS_FRAMES);
            source = filtered;
        }
        tVoiceNode* destination = send.mDestination;
        const uint32_t outputs = destination->mChannels;
        for (uint32_t d = 0; d < outputs; ++d) {
            float* target = destination->mInput.data() + static_cast<size_t>(d) * PASS_FRAMES;
            for (uint32_t s = 0; s < channels; ++s) {
                // For a stereo voice, the gain from channel 0 into output 1 is matrix[1 * 2 + 0],
                // the third element.
                const float gain = send.mMatrix[d * channels + s];
                if (gain == 0.0f) continue;
                const float* from = source + static_cast<size_t>(s) * PASS_FRAMES;
                for (uint32_t i = 0; i < frames; ++i) target[i] += gain * from[i];
            }
        }
    }
}

// One pass, called by the output: start callbacks, mixing under the lock, voice callbacks, end
// callbacks. Mixing follows the graph from sources through submixes by rising stage to the master,
// so a voice is read only after everything feeding it has been added.
void cMixer::Render(float* out, uint32_t frames) {
    kernel::cSystemMemoryScope scope;
    // The voice buffers hold PASS_FRAMES per channel. A larger request is cut to that, and the
    // rest of the output is not written.
    frames = std::min(frames, static_cast<uint32_t>(PASS_FRAMES));
    std::vector<cEngineCallback*> callbacks;
    {
        tHold hold(mLock);
        // The pass uses this copy for both its start and its end, so a callback registered in
        // between first hears of the next pass.
        callbacks = mEngineCallbacks;
    }
    for (cEngineCallback* callback : callbacks) callback->OnProcessingPassStart();
    std::vector<tEvent> events;
    uint32_t outputChannels = 0;
    {
        tHold hold(mLock);
        if (mMaster) {
            outputChannels = mMaster->mChannels;
            for (tVoiceNode* node : mSubmixes) std::fill(node->mInput.begin(), node->mInput.end(), 0.0f);
            std::fill(mMaster->mInput.begin(), mMaster->mInput.end(), 0.0f);
            for (tVoiceNode* node : mSources) {
                RenderSource(node, frames);
                // A source that is stopped and holds no frames has nothing but silence, so its
                // effects are not run.
                if (node->mPlaying || node->mPrimed) RunEffects(node, node->mWork.data(), frames);
                Deliver(node, node->mWork.data(), frames);
            }
            for (tVoiceNode* node : mSubmixes) {
                RunEffects(node, node->mInput.data(), frames);
                Deliver(node, node->mInput.data(), frames);
            }
            float* master = mMaster->mInput.data();
            RunEffects(mMaster, master, frames);
            // Turns the separate channels into interleaved output and applies the master volume:
            // in stereo, channel 1 of frame 3 goes to out[7]. Values are not limited to the range
            // -1 to 1.
            for (uint32_t i = 0; i < frames; ++i)
                for (uint32_t c = 0; c < outputChannels; ++c)
                    out[i * outputChannels + c] = master[c * PASS_FRAMES + i] * mMaster->mVolume;
            ++mPerformance.mPassesMixed;
            mPerformance.mFramesMixed += frames;
        }
        // Takes the events under the same hold as the mixing, including those a flush queued since
        // the last pass. They are then delivered with the lock released.
        events.swap(mEvents);
    }
    (void)outputChannels;
    Dispatch(events);
    for (cEngineCallback* callback : callbacks) callback->OnProcessingPassEnd();
}

// Makes the voice callbacks in the order their events arose. The lock is taken anew for each event
// and is free during the call, so a callback may submit buffers or destroy voices.
void cMixer::Dispatch(std::vector<tEvent>& events) {
    for (const tEvent& event : events) {
        cVoiceCallback* callback = nullptr;
        {
            tHold hold(mLock);
            // A voice destroyed since the pass hears nothing more.
            if (!IsLive(event.mNode) || !event.mNode->mCallback) continue;
            callback = event.mNode->mCallback;
            // Set under the same hold as the check above. A DestroyVoice on another thread thus
            // either removes the voice before the check or sees this mark and waits.
            mCallbackNode = event.mNode;
            mCallbackThread = std::this_thread::get_id();
        }
        switch (event.mEvent) {
            case eEvent::BufferStart: callback->OnBufferStart(event.mContext); break;
            case eEvent::BufferEnd: callback->OnBufferEnd(event.mContext); break;
            case eEvent::LoopEnd: callback->OnLoopEnd(event.mContext); break;
            case eEvent::StreamEnd: callback->OnStreamEnd(); break;
            case eEvent::VoiceError: callback->OnVoiceError(event.mContext, event.mError); break;
        }
        {
            tHold hold(mLock);
            // The event's node is not touched after the call, since the callback may have
            // destroyed its own voice.
            mCallbackNode = nullptr;
            mCallbackThread = std::thread::id();
        }
        // Wakes a DestroyVoice that is waiting for this callback to return.
        mCallbackDone.notify_all();
    }
}

// ---- The WAV writer ----

namespace {
// Writes the lowest byte first whatever the machine's own order, as WAV requires: 0x12345678
// becomes 78 56 34 12.
void PutU32(std::FILE* file, uint32_t value) {
    const uint8_t bytes[4] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
                              static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
    std::fwrite(bytes, 1, 4, file);
}
void PutU16(std::FILE* file, uint16_t value) {
    const uint8_t bytes[2] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8)};
    std::fwrite(bytes, 1, 2, file);
}
}  // namespace

bool cWavWriter::Open(const std::string& path, uint32_t channels, uint32_t sampleRate) {
    // Completes a file still open, so that its sizes are filled in before the writer moves on.
    Finish();
    mFile = std::fopen(path.c_str(), "wb");
    if (!mFile) return false;
    mBytes = 0;
    std::fwrite("RIFF", 1, 4, mFile);
    // Both sizes are unknown until the end. This one and the one after "data" are written as zero
    // and filled in by Finish, which must be called for the file to be complete.
    PutU32(mFile, 0);
    std::fwrite("WAVEfmt ", 1, 8, mFile);
    PutU32(mFile, 16);
    PutU16(mFile, 3);  // float samples
    PutU16(mFile, static_cast<uint16_t>(channels));
    PutU32(mFile, sampleRate);
    // Bytes per second, then bytes per frame, at four bytes a sample: 48000 Hz stereo gives 384000
    // and 8.
    PutU32(mFile, sampleRate * channels * 4);
    PutU16(mFile, static_cast<uint16_t>(channels * 4));
    PutU16(mFile, 32);
    std::fwrite("data", 1, 4, mFile);
    PutU32(mFile, 0);
    return true;
}

// The count is in samples over all channels, not in frames, and the samples are expected
// interleaved. Without an open file the call does nothing.
void cWavWriter::Write(const float* samples, size_t count) {
    if (!mFile) return;
    for (size_t i = 0; i < count; ++i) {
        uint32_t bits = 0;
        std::memcpy(&bits, &samples[i], 4);
        PutU32(mFile, bits);
    }
    mBytes += count * 4;
}

void cWavWriter::Finish() {
    if (!mFile) return;
    // The size fields have 32 bits. The limit leaves room for the 36 header bytes added below, so
    // a very long recording states the largest size instead of a wrapped one.
    const uint32_t data = static_cast<uint32_t>(std::min<uint64_t>(mBytes, 0xFFFFFFFFu - 36));
    // The header is 44 bytes long: the file size without its first 8 bytes is at offset 4, and the
    // data size at offset 40. 1000 stereo frames give 8000 bytes of data, so 8036 and 8000 are
    // written.
    std::fseek(mFile, 4, SEEK_SET);
    PutU32(mFile, 36 + data);
    std::fseek(mFile, 40, SEEK_SET);
    PutU32(mFile, data);
    std::fclose(mFile);
    // Clearing the pointer makes a second Finish, or a later Write, do nothing.
    mFile = nullptr;
}

}  // namespace audio
