// The mixer's channels, parameter maps, curves, layers, messages and tick.
#include "library/audiolib/common/audiomixer.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "library/audiolib/common/audioengine.h"
#include "library/audiolib/common/audiolog.h"
#include "library/audiolib/common/audiomessagekinds.h"
#include "library/audiolib/common/audioplayparams.h"
#include "library/audiolib/common/audioremotelink.h"
#include "library/systemlib/common/filesystem.h"
#include "library/systemlib/common/memory.h"
#include "library/systemlib/common/timer.h"

namespace {

// Set by the mixer's constructor and cleared by its destructor; it does not own the mixer.
cAudioMixer* gMixer = nullptr;
// One pool of entry blocks shared by the parameter maps. While it is null, SetValue cannot start a
// new block and fails.
tAudioMixerParamMapBlockPool* gEntryBlocks = nullptr;

// Fills the unused places of a layer's kill list.
constexpr uint32_t NO_CATEGORY = 0xFFFFFFFFu;
// Doubles as the value a muted channel reports and as the floor at which DecibelsToAmplitude
// returns exactly 0.
constexpr float SILENT_DB = -100.0f;
constexpr float LOUDEST_DB = 12.0f;

// The mixer's keywords: message kinds, field names and parameter names, hashed once by the compiler.
namespace keyword {
// These are HashName hashes, unlike the file keys below, which go through KeyHash and ignore case.
// The two must not be compared with each other.
constexpr uint32_t LOAD_MIX = HashName("LoadMix");
constexpr uint32_t KEY_ON_MIX = HashName("KeyOnMix");
constexpr uint32_t KEY_OFF_MIX = HashName("KeyOffMix");
constexpr uint32_t PAUSE_CATEGORIES = HashName("PauseCategories");
constexpr uint32_t FLUSH_ALL = HashName("FlushAll");
constexpr uint32_t SET_USER_VOLUME = HashName("SetUserVolume");
constexpr uint32_t TELME_BROADCAST_STATE = HashName("TelmeBroadcastState");
constexpr uint32_t MIX_ID = HashName("MixID");
constexpr uint32_t MIX_NAME = HashName("MixName");
constexpr uint32_t MIX_CATEGORY = HashName("MixCategory");
constexpr uint32_t UN_PAUSE = HashName("UnPause");
constexpr uint32_t ALL_BUT_SELECTED = HashName("AllButSelected");
constexpr uint32_t CH_NAME = HashName("ChName");
constexpr uint32_t VOLUME = HashName("Volume");
constexpr uint32_t MASTER_VOLUME = HashName("MasterVolume");
constexpr uint32_t ACTIVE = HashName("Active");
constexpr uint32_t MUTE = HashName("Mute");
constexpr uint32_t SOLO = HashName("Solo");
constexpr uint32_t BLEND = HashName("Blend");
constexpr uint32_t DEFAULT_LAYER = HashName("Default");
}  // namespace keyword

// The channel's slots in order, with their parameter names; the file keys of the first two differ.
constexpr const char* SLOT_NAMES[cAudioMixerChannel::SLOT_COUNT] = {
    "Priority",    "Instances",          "ActiveVoiceCount", "EffectiveRadius",   "ChannelRadius",
    "InnerRadius", "ReverbRatio",        "FilterScaler",     "SourceFilterRatio", "2DPanLR",
    "2DPanFB",     "2DPanCenterPercent", "2DPanLFELevel",    "2DPanBlend"};
constexpr uint32_t SlotHash(int32_t slot) { return HashName(SLOT_NAMES[slot]); }

// The slot a layer's parameter map may drive, by parameter name; -1 for the others.
int32_t DrivenSlot(uint32_t hash) {
    // ActiveVoiceCount, ChannelRadius and InnerRadius are left out. A map that names one of them
    // gets -1 here, and AddToParameter then drops its contribution.
    static constexpr int32_t DRIVEN[] = {cAudioMixerChannel::SLOT_PRIORITY,
                                         cAudioMixerChannel::SLOT_INSTANCES,
                                         cAudioMixerChannel::SLOT_EFFECTIVE_RADIUS,
                                         cAudioMixerChannel::SLOT_REVERB_RATIO,
                                         cAudioMixerChannel::SLOT_FILTER_SCALER,
                                         cAudioMixerChannel::SLOT_SOURCE_FILTER_RATIO,
                                         cAudioMixerChannel::SLOT_PAN_LR,
                                         cAudioMixerChannel::SLOT_PAN_FB,
                                         cAudioMixerChannel::SLOT_PAN_CENTER_PERCENT,
                                         cAudioMixerChannel::SLOT_PAN_LFE_LEVEL,
                                         cAudioMixerChannel::SLOT_PAN_BLEND};
    for (int32_t slot : DRIVEN)
        if (SlotHash(slot) == hash) return slot;
    return -1;
}

// The slots a channel reads by name: the published values.
int32_t ReadableSlot(uint32_t hash) {
    // The loop relies on the slot constants being consecutive and in the order of SLOT_NAMES. The
    // pan slots lie past its end and so cannot be read by name; ActiveVoiceCount is skipped
    // although it is published.
    for (int32_t slot = cAudioMixerChannel::SLOT_PRIORITY; slot <= cAudioMixerChannel::SLOT_SOURCE_FILTER_RATIO; ++slot)
        if (slot != cAudioMixerChannel::SLOT_ACTIVE_VOICE_COUNT && SlotHash(slot) == hash) return slot;
    return -1;
}

uint32_t KeyHash(const char* name) { return HashNameNoCase(name); }

float Clamp(float value, float low, float high) { return value < low ? low : (value > high ? high : value); }

// Cuts a long value to NAME_SIZE - 1 characters and always writes the terminator. A null text or a
// negative length leaves an empty name.
void CopyName(char (&out)[cAudioObject::NAME_SIZE], const cTextSpan& value) {
    int32_t length = value.GetLength() < cAudioObject::NAME_SIZE - 1 ? value.GetLength() : cAudioObject::NAME_SIZE - 1;
    if (length < 0 || value.GetText() == nullptr) length = 0;
    if (length > 0) std::memcpy(out, value.GetText(), static_cast<size_t>(length));
    out[length] = '\0';
}

// A curve key's value: its name hash; an empty value stores 0.
uint32_t CurveHash(const cTextSpan& value) { return value.IsEmpty() ? 0u : value.ToHash(); }

// Twenty decibels are a factor of ten: 0 dB gives 1, -6 dB about 0.501 and -20 dB 0.1. At -100 dB
// and below the result is exactly 0 instead of 0.00001, so silence multiplies through a channel
// chain as true zero.
float DecibelsToAmplitude(float db) { return db <= SILENT_DB ? 0.0f : std::pow(10.0f, db * 0.05f); }

}  // namespace

// ---- Channels ----

cAudioMixerChannel::cAudioMixerChannel() {
    // Ties each slot to the definition found under its parameter name. EndTick takes its limits
    // and the watchers' name from that definition, so the slots it visits need one.
    for (int32_t slot = 0; slot < SLOT_COUNT; ++slot) mSlots[slot].Bind(FindAudioParamDef(SlotHash(slot)), this);
    // The indices follow the CURVES list in SetValueForKey: the direct and reverb curves start as
    // "CosineDecay", the two low-pass curves and the LFE curve start with all bits set.
    mCurves[0] = mCurves[1] = HashName("CosineDecay");
    mCurves[2] = mCurves[3] = mCurves[4] = 0xFFFFFFFFu;
}

// Tries the known keys group by group on the case-insensitive hash and returns at the first match;
// what is left goes to the base class. The static hashes are computed on the first call and kept.
void cAudioMixerChannel::SetValueForKey(const tAudioKey& key, const cTextSpan& value) {
    static const uint32_t DECODE_NAME = KeyHash("decode_name");
    static const uint32_t BOOLS[] = {KeyHash("Solo"), KeyHash("Mute"), KeyHash("EnableOcclusion"),
                                     KeyHash("2DPanEnabled")};
    static const uint32_t DEFAULT_PRIORITY = KeyHash("DefaultPriority");
    static const uint32_t DEFAULT_INSTANCES = KeyHash("DefaultInstances");
    static const uint32_t LIMIT_MODE = KeyHash("LimitMode");
    static const uint32_t FILTER_MODE = KeyHash("FilterMode");
    static const uint32_t CURVES[CURVE_COUNT] = {KeyHash("CurveDirect"), KeyHash("CurveReverb"),
                                                 KeyHash("CurveLPFDirect"), KeyHash("CurveLPFReverb"),
                                                 KeyHash("CurveLFE")};
    const uint32_t hash = key.mNoCaseHash;
    if (hash == DECODE_NAME) {
        CopyName(mChannelName, value);
        return;
    }
    // Must stay in the order of BOOLS, since the index of the matching key picks the switch to
    // write.
    bool* switches[] = {&mSolo, &mMute, &mEnableOcclusion, &m2DPanEnabled};
    for (int32_t i = 0; i < 4; ++i) {
        if (hash != BOOLS[i]) continue;
        *switches[i] = AudioTextToBool(value);
        return;
    }
    // These two file keys differ from the parameter names "Priority" and "Instances", so the loop
    // over SLOT_NAMES below could not find them. The base written here is published by the next
    // StartTick and EndTick.
    if (hash == DEFAULT_PRIORITY || hash == DEFAULT_INSTANCES) {
        mSlots[hash == DEFAULT_PRIORITY ? SLOT_PRIORITY : SLOT_INSTANCES].mBase = AudioTextToFloat(value);
        return;
    }
    if (hash == LIMIT_MODE || hash == FILTER_MODE) {
        (hash == LIMIT_MODE ? mLimitMode : mFilterMode) = AudioTextToInt(value);
        return;
    }
    // The position in CURVES is also the position in mCurves, so reordering one list means
    // reordering the other.
    for (int32_t i = 0; i < CURVE_COUNT; ++i) {
        if (hash != CURVES[i]) continue;
        mCurves[i] = CurveHash(value);
        return;
    }
    // The float keys are the parameter names themselves, from "EffectiveRadius" on.
    for (int32_t slot = SLOT_EFFECTIVE_RADIUS; slot < SLOT_COUNT; ++slot) {
        if (hash != KeyHash(SLOT_NAMES[slot])) continue;
        mSlots[slot].mBase = AudioTextToFloat(value);
        return;
    }
    cAudioObject::SetValueForKey(key, value);
}

// Links a child channel to its parent. IsChannelBelow and the effective volume methods climb this
// link, and a null parent ends their walk.
void cAudioMixerChannel::AddChild(cAudioObject* child) {
    cAudioObject::AddChild(child);
    if (child != nullptr && child->IsA(CLASS_HASH)) static_cast<cAudioMixerChannel*>(child)->mParentChannel = this;
}

void cAudioMixerChannel::AppendReportedParams(tAudioParamSlotList& list) {
    list.Add(&mSlots[SLOT_PRIORITY]);
    list.Add(&mSlots[SLOT_INSTANCES]);
    list.Add(&mSlots[SLOT_ACTIVE_VOICE_COUNT]);
}

// Answers the computed names first, then the published slots; an unknown name reads as 0. The
// result covers this channel alone: a parent's mute or volume does not enter it, unlike in
// GetEffectiveLinear.
float cAudioMixerChannel::GetParamValue(uint32_t paramHash) const {
    if (paramHash == keyword::ACTIVE) return mUseCount > 0 ? 1.0f : 0.0f;
    if (paramHash == keyword::VOLUME) {
        // Mute wins over solo. An unmuted channel without solo is silent as soon as some
        // registered channel has solo. mSolo is read directly, but AnySolo reads the mask built at
        // the end of the last tick, so another channel's solo counts from then on.
        if (mMute) return SILENT_DB;
        if (!mSolo && mMixer != nullptr && mMixer->AnySolo()) return SILENT_DB;
        // The atomic lets another thread read the volume while the tick stores a new one. Relaxed
        // order says nothing about the channel's other fields.
        return mPublishedVolume.load(std::memory_order_relaxed);
    }
    if (paramHash == keyword::MUTE) return mMute ? 1.0f : 0.0f;
    if (paramHash == keyword::SOLO) return mSolo ? 1.0f : 0.0f;
    const int32_t slot = ReadableSlot(paramHash);
    return slot >= 0 ? mSlots[slot].mPublished : 0.0f;
}

// Names the channel as the source for just those parameters that GetParamValue can answer.
// "MasterVolume" can be set but is not found here.
cAudioObject* cAudioMixerChannel::FindParam(uint32_t paramHash) {
    const bool named = paramHash == keyword::ACTIVE || paramHash == keyword::VOLUME || paramHash == keyword::MUTE ||
                       paramHash == keyword::SOLO || ReadableSlot(paramHash) >= 0;
    return named ? this : nullptr;
}

// Names other than these three are ignored. A new master volume is heard after the next tick,
// which copies it into mVolume; mute shows at once in GetParamValue; solo reaches the other
// channels when the tick rebuilds the solo mask.
void cAudioMixerChannel::SetParamValue(uint32_t paramHash, float value) {
    if (paramHash == keyword::MASTER_VOLUME) {
        mMasterVolume = value;
    } else if (paramHash == keyword::MUTE) {
        mMute = value > 0.0f;
    } else if (paramHash == keyword::SOLO) {
        mSolo = value > 0.0f;
    }
}

// Puts the working values back to their bases before the layers add to them. Without this the
// contributions would pile up from one tick to the next. The voice count is skipped because
// playing instances drive it, not layers.
void cAudioMixerChannel::StartTick() {
    mVolume = mMasterVolume;
    for (int32_t slot = 0; slot < SLOT_COUNT; ++slot)
        if (slot != SLOT_ACTIVE_VOICE_COUNT) mSlots[slot].mWorking = mSlots[slot].mBase;
}

// Amounts add up unclamped until EndTick, so the order of the layers does not decide when a limit
// cuts in. With a master volume of 0 dB, two layers of -3 dB each leave -6 dB.
void cAudioMixerChannel::AddToParameter(uint32_t paramHash, float amount) {
    if (paramHash == keyword::VOLUME) {
        mVolume += amount;
        return;
    }
    const int32_t slot = DrivenSlot(paramHash);
    if (slot >= 0) mSlots[slot].mWorking += amount;
}

// Publishes what the layers summed up. The volume is stored without a clamp and without a
// notification, while the slots are held to their definition's range and reported on change.
void cAudioMixerChannel::EndTick() {
    mPublishedVolume.store(mVolume, std::memory_order_relaxed);
    for (int32_t slot = 0; slot < SLOT_COUNT; ++slot) {
        if (slot == SLOT_ACTIVE_VOICE_COUNT) continue;
        tAudioParamSlot& record = mSlots[slot];
        const float value = Clamp(record.mWorking, record.mDef->mMin, record.mDef->mMax);
        record.mWorking = value;
        // Watchers hear of a value just when it differs from the last published one, so a steady
        // mix sends nothing. The comparison uses the clamped value: a sum that moves about beyond
        // the limit stays quiet.
        if (value == record.mPublished) continue;
        record.mPublished = value;
        NotifyWatchers(record.mDef->mHash, record.mDef->mName, value);
    }
}

void cAudioMixerChannel::AddPlayingInstance() {
    ++mUseCount;
    PublishPlayingCount();
}

void cAudioMixerChannel::RemovePlayingInstance() {
    // An unmatched removal leaves the count at 0 instead of below it.
    if (mUseCount > 0) --mUseCount;
    PublishPlayingCount();
}

// The published count is clamped but mUseCount is not. Once the maximum is reached, further starts
// change nothing for watchers, yet the matching removals still count down correctly.
void cAudioMixerChannel::PublishPlayingCount() {
    tAudioParamSlot& record = mSlots[SLOT_ACTIVE_VOICE_COUNT];
    float value = static_cast<float>(mUseCount);
    if (record.mDef != nullptr) value = Clamp(value, record.mDef->mMin, record.mDef->mMax);
    if (value == record.mPublished) return;
    record.mPublished = value;
    NotifyWatchers(SlotHash(SLOT_ACTIVE_VOICE_COUNT), SLOT_NAMES[SLOT_ACTIVE_VOICE_COUNT], value);
}

// The category is an index into the registered channels. One out of range, such as the -1 of a
// failed lookup, does nothing.
void cAudioMixer::AddPlayingInstance(int32_t category) {
    if (cAudioMixerChannel* channel = GetChannel(category)) channel->AddPlayingInstance();
}

void cAudioMixer::RemovePlayingInstance(int32_t category) {
    if (cAudioMixerChannel* channel = GetChannel(category)) channel->RemovePlayingInstance();
}

// Turns the published pan, reverb and filter slots into settings of one voice. It reads
// mPublished, so a voice gets the values of the last finished tick and not a half-summed one.
void cAudioMixerChannel::ApplyToVoice(cAudioPlayParams& params) const {
    const float lfe = mSlots[SLOT_PAN_LFE_LEVEL].mPublished;
    if (m2DPanEnabled) {
        // Maps the pan range -1 to 1 onto 0 to 1. For x, 0 is left and 1 is right; for y, 0 is
        // rear and 1 is front, as the gains below show.
        const float x = Clamp((mSlots[SLOT_PAN_LR].mPublished + 1.0f) * 0.5f, 0.0f, 1.0f);
        const float y = Clamp((mSlots[SLOT_PAN_FB].mPublished + 1.0f) * 0.5f, 0.0f, 1.0f);
        const float c = mSlots[SLOT_PAN_CENTER_PERCENT].mPublished;
        // The centre's share of the power peaks at c in the middle and falls to 0 at either side.
        // The rest, l, goes to left and right so that the three squares add up to 1. With x = 0.5
        // and c = 0.5, h squared is 0.5 and left and right get 0.5 each: 0.25 + 0.25 + 0.5 = 1.
        // With x = 1 the right takes everything.
        const float centreWeight = (1.0f - std::fabs(2.0f * x - 1.0f)) * c;
        const float h = centreWeight > 0.0f ? std::sqrt(centreWeight) : 0.0f;
        const float l = 1.0f - h * h;
        const float rightSquare = (2.0f * x - 1.0f + l) * 0.5f;
        // Rounding, or a centre percentage above 1, can push a square below zero; the tests here
        // and for the left gain keep sqrt from returning NaN.
        const float r = rightSquare > 0.0f ? std::sqrt(rightSquare) : 0.0f;
        const float leftSquare = l - r * r;
        float gains[cAudioPlayParams::SPEAKERS];
        gains[0] = (leftSquare > 0.0f ? std::sqrt(leftSquare) : 0.0f) * y;
        gains[1] = r * y;
        gains[2] = h * y;
        // The matrix carries no low-frequency share; that level is set separately below.
        gains[3] = 0.0f;
        gains[4] = (1.0f - x) * (1.0f - y);
        gains[5] = x * (1.0f - y);
        params.BlendOutputMatrix(gains, mSlots[SLOT_PAN_BLEND].mPublished);
        params.SetLowFrequencyLevel(lfe);
    } else if (params.mPositioning != AUDIO_POSITIONING_EMITTERS) {
        params.SetLowFrequencyLevel(lfe);
    }
    if (params.mPositioning != AUDIO_POSITIONING_EMITTERS) params.SetReverbSend(mSlots[SLOT_REVERB_RATIO].mPublished);
    const float s = mSlots[SLOT_SOURCE_FILTER_RATIO].mPublished;
    // A ratio of 0 leaves the voice's filter as it is. In mode 0 a rising ratio lowers the value
    // from just under 8000 to 100, with 4050 at 0.5. In mode 1 it rises from just above 10 to
    // 2000, with 1005 at 0.5.
    if (s > 0.0f) {
        if (mFilterMode == 0) {
            params.SetFilter(0, AUDIO_FILTER_LOW_PASS, (1.0f - s) * 7900.0f + 100.0f, 1.0f);
        } else if (mFilterMode == 1) {
            params.SetFilter(0, AUDIO_FILTER_HIGH_PASS, s * 1990.0f + 10.0f, 1.0f);
        } else {
            params.SetFilter(0, AUDIO_FILTER_OPEN, 1000.0f, 1.0f);
        }
    }
}

// ---- Parameter maps ----

tAudioMixerParamMapBlockPool* cAudioMixerParamMap::GetEntryBlockPool() { return gEntryBlocks; }

// A second call keeps the existing pool and reports success, whatever count and heap it passes.
// After a failure the pointer is null again, so a later call can retry.
bool cAudioMixerParamMap::CreateEntryBlockPool(int32_t count, int32_t heap) {
    if (gEntryBlocks != nullptr) return true;
    gEntryBlocks = new (MAP_AUDIO, heap, MEM_PERM) tAudioMixerParamMapBlockPool;
    if (gEntryBlocks == nullptr) return false;
    if (gEntryBlocks->Create(count, MAP_AUDIO, heap, MEM_PERM)) return true;
    delete gEntryBlocks;
    gEntryBlocks = nullptr;
    return false;
}

void cAudioMixerParamMap::DestroyEntryBlockPool() {
    delete gEntryBlocks;
    gEntryBlocks = nullptr;
}

cAudioMixerParamMap::~cAudioMixerParamMap() {
    while (mFirst != nullptr) {
        // The link is read before the block goes back to the pool, because a freed block's
        // contents can no longer be relied on.
        tAudioMixerParamMapBlock* next = mFirst->mNext;
        if (gEntryBlocks != nullptr) gEntryBlocks->Free(mFirst);
        mFirst = next;
    }
    mCount = 0;
}

// Apart from "decode_name", a key is taken as a channel's name and its value as that channel's
// amount. The channels must therefore be registered before a map is read; until then the keys go
// to the base class.
void cAudioMixerParamMap::SetValueForKey(const tAudioKey& key, const cTextSpan& value) {
    static const uint32_t DECODE_NAME = KeyHash("decode_name");
    if (key.mNoCaseHash == DECODE_NAME) {
        mIsVolume = value.Equals("Volume");
        return;
    }
    const cAudioMixer* mixer = cAudioMixer::Instance();
    // Looks up the case-sensitive hash, since channels are registered under their own name hash.
    const int32_t channel = mixer != nullptr ? mixer->FindChannelByHash(key.mHash) : -1;
    if (channel >= 0) {
        SetValue(channel, AudioTextToFloat(value));
        return;
    }
    cAudioObject::SetValueForKey(key, value);
}

// Overwrites the channel's entry if there is one and appends otherwise, so a channel appears at
// most once. Entry i lies in block i / ENTRIES at place i % ENTRIES.
bool cAudioMixerParamMap::SetValue(int32_t channel, float value) {
    tAudioMixerParamMapBlock* block = mFirst;
    tAudioMixerParamMapBlock* last = nullptr;
    for (int32_t i = 0; i < mCount; ++i) {
        // Moves on at block boundaries. The next block exists there because entry i, which is
        // below mCount, is stored in it.
        if (i > 0 && i % tAudioMixerParamMapBlock::ENTRIES == 0) block = block->mNext;
        const int32_t at = i % tAudioMixerParamMapBlock::ENTRIES;
        if (block->mChannels[at] == channel) {
            block->mValues[at] = value;
            return true;
        }
        last = block;
    }
    const int32_t at = mCount % tAudioMixerParamMapBlock::ENTRIES;
    // A remainder of 0 means that the map is empty or its last block is full; both need a new
    // block. In the empty case last is still null and the block becomes the first, otherwise it is
    // linked behind last. With any other remainder the loop has run and last is the partly filled
    // block.
    if (at == 0) {
        tAudioMixerParamMapBlock* fresh = gEntryBlocks != nullptr ? gEntryBlocks->Allocate() : nullptr;
        // Returns before anything is changed, so the map keeps the entries it had.
        if (fresh == nullptr) {
            AudioLibLog(AUDIOLOG_GENERAL, AUDIOLOG_ERROR, "cAudioMixerParamMap::SetValue - Out of map entry blocks!!");
            return false;
        }
        *fresh = tAudioMixerParamMapBlock();
        if (last == nullptr) {
            mFirst = fresh;
        } else {
            last->mNext = fresh;
        }
        last = fresh;
    }
    last->mChannels[at] = channel;
    last->mValues[at] = value;
    ++mCount;
    return true;
}

bool cAudioMixerParamMap::GetEntry(int32_t index, int32_t* channel, float* value) const {
    // The false past the last entry is what ends the loop in cAudioMixerLayer::Update. Either
    // output pointer may be null if the caller does not need it.
    if (index < 0 || index >= mCount) return false;
    const tAudioMixerParamMapBlock* block = mFirst;
    for (int32_t i = 0; i < index / tAudioMixerParamMapBlock::ENTRIES; ++i) block = block->mNext;
    const int32_t at = index % tAudioMixerParamMapBlock::ENTRIES;
    if (channel != nullptr) *channel = block->mChannels[at];
    if (value != nullptr) *value = block->mValues[at];
    return true;
}

// ---- Layers ----

void cAudioMixerLayer::SetValueForKey(const tAudioKey& key, const cTextSpan& value) {
    // The constants index NAMES, so both lists must keep the same order. An unknown key runs the
    // search to KEY_COUNT and lands in the default case.
    enum {
        TYPE,
        FADE_IN_TYPE,
        FADE_OUT_TYPE,
        FADE_IN_TIME,
        FADE_OUT_TIME,
        DELAY,
        HOLD_TIME,
        BYPASS,
        FLUSH_ALL,
        INFINITELY_RESUMABLE,
        DISREGARD_CHANNEL_FLAGS,
        KILL,
        DECODE_NAME,
        KEY_COUNT
    };
    static const char* const NAMES[KEY_COUNT] = {
        "Type",       "FadeInType", "FadeOutType", "FadeInTime",          "FadeOutTime",           "Delay",
        "HoldTime",   "Bypass",     "FlushAll",    "InfinitelyResumable", "DisregardChannelFlags", "Kill",
        "decode_name"};
    int32_t which = 0;
    while (which < KEY_COUNT && KeyHash(NAMES[which]) != key.mNoCaseHash) ++which;
    switch (which) {
        case TYPE: mType = AudioTextToInt(value); break;
        case FADE_IN_TYPE: mFadeInType = AudioTextToInt(value); break;
        case FADE_OUT_TYPE: mFadeOutType = AudioTextToInt(value); break;
        case FADE_IN_TIME: mFadeInTime = AudioTextToFloat(value); break;
        case FADE_OUT_TIME: mFadeOutTime = AudioTextToFloat(value); break;
        case DELAY: mDelay = AudioTextToFloat(value); break;
        case HOLD_TIME: mHoldTime = AudioTextToFloat(value); break;
        case BYPASS: mBypass = AudioTextToBool(value); break;
        case FLUSH_ALL: mFlushAll = AudioTextToBool(value); break;
        case INFINITELY_RESUMABLE: mInfinitelyResumable = AudioTextToBool(value); break;
        case DISREGARD_CHANNEL_FLAGS: mDisregardChannelFlags = AudioTextToBool(value); break;
        case KILL:
            // Clears the whole list first, so that a shorter list read later leaves no hashes of
            // the earlier one behind.
            for (uint32_t& kill : mKill) kill = NO_CATEGORY;
            mKillCount = value.ToHashes(mKill, MAX_KILLS);
            break;
        case DECODE_NAME: CopyName(mDisplayName, value); break;
        default: cAudioObject::SetValueForKey(key, value); break;
    }
}

float cAudioMixerLayer::GetParamValue(uint32_t paramHash) const { return paramHash == keyword::BLEND ? mBlend : 0.0f; }

// Lets a parameter start, stop or blend the layer. No time is passed in, so mNow from the last
// Update serves. Starting this way does not touch the mixer's current exclusive layer, which
// Activate and Deactivate look after.
void cAudioMixerLayer::SetParamValue(uint32_t paramHash, float value) {
    if (paramHash == keyword::ACTIVE) {
        if (value >= 0.5f) {
            Start(mNow);
        } else {
            FadeOut(mNow);
        }
    } else if (paramHash == keyword::BLEND) {
        mBlend = Clamp(value, 0.0f, 1.0f);
    }
}

const char* cAudioMixerLayer::StateName(int32_t state) {
    static const char* const NAMES[] = {"IDLE", "WAIT", "FADE_IN", "HOLD", "FADE_OUT", "DONE"};
    return state >= 0 && state <= STATE_DONE ? NAMES[state] : "UNKNOWN";
}

// Returns how much of the layer applies at a moment of its fade, from 0 to 1. An unknown type
// gives 0 when the length is positive, which ends a fade-out at once and keeps a fade-in from
// reaching its hold.
float cAudioMixerLayer::FadeFraction(float now, float t0, float t1, int32_t type, bool fadingIn) {
    // A fade of no length is already complete, and this return also keeps the division below from
    // dividing by zero.
    if (t1 - t0 <= 0.0f) return fadingIn ? 1.0f : 0.0f;
    // Grows past 1 when the time is over. Linear fades are then held by the clamp, but an
    // exponential fade-out is still at exp(-5), about 0.0067, when f is 1; it falls to the 0.0001
    // that Update waits for at f of about 1.84.
    const float f = (now - t0) / (t1 - t0);
    float fraction = 0.0f;
    switch (type) {
        case FADE_LINEAR: fraction = fadingIn ? f : 1.0f - f; break;
        case FADE_EXPONENTIAL: fraction = fadingIn ? std::exp(-5.0f * (1.0f - f)) : std::exp(-5.0f * f); break;
        case FADE_INVERSE_EXPONENTIAL:
            fraction = fadingIn ? 1.0f - std::exp(-5.0f * f) : 1.0f - std::exp(-5.0f * (1.0f - f));
            break;
        case FADE_INSTANT:
        case 4:
        case 5: fraction = fadingIn ? 1.0f : 0.0f; break;
        default: fraction = 0.0f; break;
    }
    return Clamp(fraction, 0.0f, 1.0f);
}

void cAudioMixerLayer::SetState(int32_t state, float now) {
    // Setting the current state again changes nothing; in particular mStateTime, from which fades
    // and holds are measured, does not start over.
    if (state == mState) return;
    mStateTime = now;
    mState = state;
    AudioLibLog(AUDIOLOG_GENERAL, AUDIOLOG_INFO, "AudioMixer (%s) : State changed to %s", GetDisplayName(),
                StateName(state));
    AudioTextReport("mixer", "layer:%s:state:%s", GetDisplayName(), StateName(state));
    // Reaching full strength is the normal moment for the kill list to take effect. A layer that
    // leaves before its hold sends it from FadeOut or StopNow.
    if (state == STATE_HOLD) KillCategories();
}

void cAudioMixerLayer::KillCategories() {
    for (int32_t i = 0; i < mKillCount && i < MAX_KILLS; ++i) {
        // The name hash is resolved when the kill happens, so the index fits the channels
        // registered at that moment. A name that is not found gives -1.
        const int32_t index = mMixer != nullptr ? mMixer->FindChannelByHash(mKill[i]) : -1;
        // The audio thread ends every queued and playing request of the category.
        if (cAudioEngine* engine = cAudioEngine::Instance()) {
            cAudioMessage stop(AUDIOMSG_STOP_CATEGORY);
            stop.SetInt("CatID", index);
            engine->PostMessage(stop, 0, false);
        }
        AudioLibLog(AUDIOLOG_GENERAL, AUDIOLOG_INFO, "AudioMixer (%s) : Killed category #%d, channel index = %d",
                    GetDisplayName(), static_cast<int32_t>(mKill[i]), index);
    }
}

// A layer at rest goes through its delay first. One that is fading out or done skips the delay,
// and its fade-in runs from the beginning, not from the level it had. In the waiting, fading-in
// and holding states the call does nothing, so a repeated start does not lengthen the hold.
void cAudioMixerLayer::Start(float now) {
    if (mState == STATE_IDLE) {
        mStartTime = now;
        SetState(STATE_WAIT, now);
    } else if (mState == STATE_FADE_OUT || mState == STATE_DONE) {
        SetState(STATE_FADE_IN, now);
    }
}

void cAudioMixerLayer::FadeOut(float now) {
    if (mState != STATE_WAIT && mState != STATE_FADE_IN && mState != STATE_HOLD) return;
    // Before the hold the kill list has not been sent yet, so it goes out now; a layer in its hold
    // sent it on entry. The comparison depends on the waiting and fade-in states being numbered
    // below STATE_HOLD.
    if (mKillCount > 0 && mState < STATE_HOLD) KillCategories();
    SetState(STATE_FADE_OUT, now);
}

// Like FadeOut but without the fade: the layer adds nothing from the next update on, which takes
// it from done to idle. A layer already fading out is not cut short.
void cAudioMixerLayer::StopNow(float now) {
    if (mState != STATE_WAIT && mState != STATE_FADE_IN && mState != STATE_HOLD) return;
    if (mKillCount > 0 && mState < STATE_HOLD) KillCategories();
    SetState(STATE_DONE, now);
}

// Moves the state machine on by at most one step, adds the layer's share to the channels and then
// runs its curves. It must run between the channels' StartTick and EndTick, or the amounts are
// lost.
void cAudioMixerLayer::Update(float now) {
    mNow = now;
    bool contributes = false;
    float b = 0.0f;
    switch (mState) {
        case STATE_WAIT:
            if (now >= mStartTime + mDelay) SetState(STATE_FADE_IN, now);
            break;
        case STATE_FADE_IN:
            b = FadeFraction(now, mStateTime, mStateTime + mFadeInTime, mFadeInType, true);
            if (b >= 1.0f) SetState(STATE_HOLD, now);
            contributes = true;
            break;
        case STATE_HOLD:
            // A negative hold time holds until the layer is told to stop. A layer with a kill list
            // goes straight to done without a fade-out. This update still contributes in full in
            // both cases.
            if (mHoldTime >= 0.0f && now >= mStateTime + mHoldTime)
                SetState(mKillCount > 0 ? STATE_DONE : STATE_FADE_OUT, now);
            b = 1.0f;
            contributes = true;
            break;
        case STATE_FADE_OUT:
            b = FadeFraction(now, mStateTime, mStateTime + mFadeOutTime, mFadeOutType, false);
            if (b <= 0.0001f) SetState(STATE_DONE, now);
            contributes = true;
            break;
        // Done lasts until the next update, which returns the layer to idle; Start then applies
        // the delay again.
        case STATE_DONE: SetState(STATE_IDLE, now); break;
        default: break;
    }
    if (contributes && !mBypass && mMixer != nullptr) {
        const float c = mBlend * b;
        for (cAudioObject* child = GetFirstChild(); child != nullptr; child = child->GetNextSibling()) {
            if (!child->IsA(cAudioMixerParamMap::CLASS_HASH)) continue;
            const cAudioMixerParamMap* map = static_cast<const cAudioMixerParamMap*>(child);
            // An exclusive layer blends its volumes up from silence, other amounts blend from no
            // change. For a value of -6 dB at c = 0.5 an exclusive layer adds -100 + 94 * 0.5 =
            // -53 dB and any other layer -3 dB; at c = 1 both add -6 dB.
            const float base = map->IsVolume() && IsExclusive() ? SILENT_DB : 0.0f;
            int32_t index = 0;
            float value = 0.0f;
            for (int32_t i = 0; map->GetEntry(i, &index, &value); ++i)
                if (cAudioMixerChannel* channel = mMixer->GetChannel(index))
                    channel->AddToParameter(map->GetParamHash(), base + (value - base) * c);
        }
    }
    // Runs after the contribution, so a blend changed by a curve shows in the next update.
    for (cAudioObject* child = GetFirstChild(); child != nullptr; child = child->GetNextSibling()) {
        if (!child->IsA(cAudioParamCurve::CLASS_HASH)) continue;
        const cAudioParamCurve* curve = static_cast<const cAudioParamCurve*>(child);
        // An idle layer runs just the curves that drive its active state, because they are what
        // can wake it.
        if (mState != STATE_IDLE || curve->DrivesActive()) curve->Apply(*this, now);
    }
}

// ---- The mixer ----

cAudioMixer::cAudioMixer() {
    SetName("Mixer");
    // The scan reports differences from these values, so a channel at 0 dB is not reported until
    // it moves.
    for (float& volume : mReportedVolume) volume = 0.0f;
    gMixer = this;
}

cAudioMixer::~cAudioMixer() {
    // A mixer built later has taken over the pointer by now, and destroying the older one must not
    // clear it.
    if (gMixer == this) gMixer = nullptr;
}

cAudioMixer* cAudioMixer::Instance() { return gMixer; }

cAudioObject* cAudioMixer::CreateChild(const tAudioKey& classKey, const tAudioKey& header) {
    cAudioObject* child = cAudioObject::CreateChild(classKey, header);
    // Gives the layer its mixer as soon as it is made; AddChild does the same for layers that were
    // not made here.
    if (child != nullptr && child->IsA(cAudioMixerLayer::CLASS_HASH))
        static_cast<cAudioMixerLayer*>(child)->mMixer = this;
    return child;
}

void cAudioMixer::AddChild(cAudioObject* child) {
    cAudioObject::AddChild(child);
    if (child == nullptr) return;
    // Runs while no channel is registered. The walk covers the channels present at that moment,
    // and a channel added to the mixer after it gets no index.
    if (child->IsA(cAudioMixerChannel::CLASS_HASH) && mChannelCount == 0) RegisterChannels();
    if (child->IsA(cAudioMixerLayer::CLASS_HASH)) {
        cAudioMixerLayer* layer = static_cast<cAudioMixerLayer*>(child);
        layer->mMixer = this;
        // Remembered as the layer Deactivate returns to when the current exclusive layer ends; it
        // is not started here.
        if (layer->GetNameHash() == keyword::DEFAULT_LAYER) mDefault = layer;
    }
}

void cAudioMixer::RegisterChannels() {
    // The order of the walk fixes each channel's index, which is the category number used by
    // playing instances, pauses and the solo mask. The class filter is what makes the cast inside
    // valid. A remote link has to be set before this to receive the channels.
    ForEachChild(
        [](cAudioObject* object, void* userData) {
            cAudioMixer& mixer = *static_cast<cAudioMixer*>(userData);
            // The limit also protects the arrays of MAX_CHANNELS elements that other methods index
            // by channel.
            if (mixer.mChannelCount >= MAX_CHANNELS) return;  // more are not registered
            cAudioMixerChannel* channel = static_cast<cAudioMixerChannel*>(object);
            channel->mMixer = &mixer;
            mixer.mChannels[mixer.mChannelCount++] = channel;
            if (mixer.mRemoteLink != nullptr) mixer.mRemoteLink->AddChannel(channel);
        },
        this, cAudioMixerChannel::CLASS_HASH);
}

// The folder is joined to the file name as it stands, so it must end with its separator. The
// result is 0 just when the file cannot be read; a text with errors still returns 1 and is
// reported in the log.
int32_t cAudioMixer::Load(const char* folder) {
    char path[256];
    std::snprintf(path, sizeof(path), "%s%s", folder != nullptr ? folder : "", "audiomixer.txt");
    uint32_t size = 0;
    char* text = cFileSystem::LoadTextFile(path, MAP_AUDIO, GetAudioHeap(), MEM_TEMP, 4, &size);
    if (text == nullptr) {
        // With a count of 0 the lookups by name and by index find nothing.
        mChannelCount = 0;
        AudioLibLog(AUDIOLOG_GENERAL, AUDIOLOG_ERROR, "AudioMixer : %s could not be read", path);
        return 0;
    }
    const bool read = LoadText(text, static_cast<int32_t>(size));
    operator delete[](text);  // routed by address: a game heap or the standard one
    AudioLibLog(AUDIOLOG_GENERAL, read ? AUDIOLOG_INFO : AUDIOLOG_ERROR, "AudioMixer : %s read, %d channels%s", path,
                mChannelCount, read ? "" : " (the text has errors)");
    return 1;
}

bool cAudioMixer::LoadText(const char* text, int32_t length) {
    // Has to be 0 before the loader runs, as AddChild registers channels just while the count is
    // 0.
    mChannelCount = 0;
    const bool read = cAudioObjectLoader().Load(text, length, this);
    // Set even when the text had errors, so whatever was read is used. The release order puts the
    // writes of the load before the flag for a thread that reads it with acquire order.
    mLoaded.store(true, std::memory_order_release);
    return read;
}

// If two channels share a name hash, the one registered first wins.
int32_t cAudioMixer::FindChannelByHash(uint32_t nameHash) const {
    for (int32_t i = 0; i < mChannelCount; ++i)
        if (mChannels[i]->GetNameHash() == nameHash) return i;
    return -1;
}

// Finds a channel without the warning that FindChannel logs; a null name gives -1.
int32_t cAudioMixer::FindChannelQuiet(const char* name) const {
    return name != nullptr ? FindChannelByHash(HashName(name)) : -1;
}

int32_t cAudioMixer::FindChannel(const char* name) const {
    const int32_t index = FindChannelQuiet(name);
    if (index < 0 && name != nullptr && name[0] != '\0')
        AudioLibLog(AUDIOLOG_GENERAL, AUDIOLOG_WARNING, "Warning: Invalid channel name = %s", name);
    return index;
}

// Returning null for a bad index lets callers pass the result of a lookup straight in and test
// once.
cAudioMixerChannel* cAudioMixer::GetChannel(int32_t index) const {
    return index >= 0 && index < mChannelCount ? mChannels[index] : nullptr;
}

int32_t cAudioMixer::IndexOfChannel(const cAudioMixerChannel* channel) const {
    for (int32_t i = 0; i < mChannelCount; ++i)
        if (mChannels[i] == channel) return i;
    return -1;
}

// Asks whether b is a itself or, with orBelow, somewhere under it. If channel 1 is a child of
// channel 0, (0, 1, true) is true, while (1, 0, true) and (0, 1, false) are false. An invalid
// index makes it false even when both are equal.
bool cAudioMixer::IsChannelBelow(int32_t a, int32_t b, bool orBelow) const {
    const cAudioMixerChannel* top = GetChannel(a);
    const cAudioMixerChannel* channel = GetChannel(b);
    if (top == nullptr || channel == nullptr) return false;
    if (a == b) return true;
    if (!orBelow) return false;
    for (const cAudioMixerChannel* up = channel->GetParentChannel(); up != nullptr; up = up->GetParentChannel())
        if (up == top) return true;
    return false;
}

// The subtree sum includes the channel's own count, since IsChannelBelow holds for equal indices.
int32_t cAudioMixer::GetUseCount(int32_t index, bool subtree) const {
    const cAudioMixerChannel* channel = GetChannel(index);
    if (channel == nullptr) return 0;
    if (!subtree) return channel->mUseCount;
    int32_t count = 0;
    for (int32_t i = 0; i < mChannelCount; ++i)
        if (IsChannelBelow(index, i, true)) count += mChannels[i]->mUseCount;
    return count;
}

int32_t cAudioMixer::GetTotalUseCount() const {
    int32_t count = 0;
    for (int32_t i = 0; i < mChannelCount; ++i) count += mChannels[i]->mUseCount;
    return count;
}

// Reads the mask made at the end of the last tick, so it does not change between ticks even if a
// solo switch does.
bool cAudioMixer::AnySolo() const {
    for (uint32_t word : mSoloMask)
        if (word != 0) return true;
    return false;
}

// The channel's own solo does not count. Channel i has bit i % 32 of word i / 32, so channel 37 is
// bit 5 of word 1. An unregistered channel has index -1, for which IsChannelBelow gives false.
bool cAudioMixer::HasSoloBelow(const cAudioMixerChannel* channel) const {
    const int32_t index = IndexOfChannel(channel);
    for (int32_t i = 0; i < mChannelCount; ++i)
        if (i != index && (mSoloMask[i / 32] & (1u << (i % 32))) != 0 && IsChannelBelow(index, i, true)) return true;
    return false;
}

// Multiplies the gains from the channel up to its root, so one muted ancestor silences it. Two
// levels of -6 dB give about 0.501 * 0.501 = 0.251. Priority and instances come from the channel
// itself, other parameters have a neutral factor of 1, and an invalid index gives 0.
float cAudioMixer::GetEffectiveLinear(int32_t index, uint32_t paramHash) const {
    const cAudioMixerChannel* channel = GetChannel(index);
    if (channel == nullptr) return 0.0f;
    if (paramHash != keyword::VOLUME) {
        if (paramHash == SlotHash(cAudioMixerChannel::SLOT_PRIORITY) ||
            paramHash == SlotHash(cAudioMixerChannel::SLOT_INSTANCES))
            return channel->GetParamValue(paramHash);
        return 1.0f;
    }
    float gain = 1.0f;
    for (const cAudioMixerChannel* at = channel; at != nullptr; at = at->GetParentChannel()) {
        float term = 0.0f;
        if (at->mMute) {
            term = 0.0f;
        } else if (at->mSolo || !AnySolo()) {
            term = DecibelsToAmplitude(at->mVolume);
        } else {
            // While some channel has solo, a channel without it counts as 1 if a soloed one lies
            // beneath it, so the soloed channel stays audible. Its own volume is left out of the
            // product in that case. Every other channel without solo becomes 0.
            term = HasSoloBelow(at) ? 1.0f : 0.0f;
        }
        gain *= term;
    }
    return gain;
}

float cAudioMixer::GetEffectiveDecibels(int32_t index, uint32_t paramHash) const {
    const cAudioMixerChannel* channel = GetChannel(index);
    if (channel == nullptr || paramHash != keyword::VOLUME) return 0.0f;
    // From the root down, each level clamped.
    const cAudioMixerChannel* path[MAX_CHANNELS];
    int32_t depth = 0;
    for (const cAudioMixerChannel* at = channel; at != nullptr && depth < MAX_CHANNELS; at = at->GetParentChannel())
        path[depth++] = at;
    float db = 0.0f;
    // The clamp at each level makes the direction matter. Levels of +10, +8 and -5 dB give 10,
    // then 12 instead of 18, then 7; clamping just the final sum of 13 would give 12.
    for (int32_t i = depth - 1; i >= 0; --i) {
        const cAudioMixerChannel* at = path[i];
        float term = 0.0f;
        if (at->mMute) {
            term = SILENT_DB;
        } else if (at->mSolo || !AnySolo()) {
            term = at->mVolume;
        } else {
            term = HasSoloBelow(at) ? 0.0f : SILENT_DB;
        }
        db = Clamp(term + db, SILENT_DB, LOUDEST_DB);
    }
    return db;
}

cAudioMixerLayer* cAudioMixer::FindLayer(uint32_t layerHash) const {
    struct tSearch {
        uint32_t mHash;
        cAudioMixerLayer* mFound;
    } search{layerHash, nullptr};
    // The cast is needed because ForEachChild is not const; the callback changes nothing but the
    // search record. The walk is not stopped at a match, so the test for a null result keeps the
    // first one.
    const_cast<cAudioMixer*>(this)->ForEachChild(
        [](cAudioObject* object, void* userData) {
            tSearch& found = *static_cast<tSearch*>(userData);
            if (found.mFound == nullptr && object->GetNameHash() == found.mHash)
                found.mFound = static_cast<cAudioMixerLayer*>(object);
        },
        &search, cAudioMixerLayer::CLASS_HASH);
    return search.mFound;
}

// Starts a layer and, if it is exclusive, makes it the current one while the previous one fades
// out. An unknown hash does nothing.
void cAudioMixer::Activate(uint32_t layerHash) {
    cAudioMixerLayer* layer = FindLayer(layerHash);
    if (layer == nullptr) return;
    // Comes before the start, or a layer that is not exclusive would stop itself. If such a layer
    // is already running, the flush sets it to done and Start then takes it straight into its
    // fade-in.
    if (layer->mFlushAll) FlushAll();
    if (layer->IsExclusive() && layer != mExclusive) {
        if (mExclusive != nullptr) mExclusive->FadeOut(mNow);
        mExclusive = layer;
    }
    layer->Start(mNow);
}

void cAudioMixer::Deactivate(uint32_t layerHash) {
    cAudioMixerLayer* layer = FindLayer(layerHash);
    if (layer == nullptr) return;
    if (!layer->IsExclusive()) {
        layer->FadeOut(mNow);
    } else if (layer == mExclusive && layer != mDefault) {
        layer->FadeOut(mNow);
        mExclusive = mDefault;
        if (mDefault != nullptr) mDefault->Start(mNow);
    }
}

// Stops the layers that are not exclusive, without a fade. The exclusive layers keep running, so
// the basic mix stays in place.
void cAudioMixer::FlushAll() {
    for (cAudioObject* child = GetFirstChild(); child != nullptr; child = child->GetNextSibling()) {
        if (!child->IsA(cAudioMixerLayer::CLASS_HASH)) continue;
        cAudioMixerLayer* layer = static_cast<cAudioMixerLayer*>(child);
        if (!layer->IsExclusive()) layer->StopNow(mNow);
    }
}

void cAudioMixer::SetUserVolume(const char* channelName, float volume) {
    // The quiet lookup avoids a second log line, as the failure is reported below. Past this test
    // channelName is not null, because a null name finds no channel.
    cAudioMixerChannel* channel = GetChannel(FindChannelQuiet(channelName));
    if (channel == nullptr) {
        AudioLibLog(AUDIOLOG_GENERAL, AUDIOLOG_ERROR, "AudioMixer : SetUserVolume - Invalid Channel = %s",
                    channelName != nullptr ? channelName : "");
        return;
    }
    // StartTick takes the volume from here, so the layers' amounts are added on top of it from the
    // next tick on.
    channel->mMasterVolume = volume;
    AudioLibLog(AUDIOLOG_GENERAL, AUDIOLOG_INFO, "AudioMixer : SetUserVolume - Channel (%s) = %.2f", channelName,
                static_cast<double>(volume));
}

void cAudioMixer::PauseCategories(const cAudioMessage& message) {
    const bool unPause = message.GetBool(keyword::UN_PAUSE, false);
    const bool allButSelected = message.GetBool(keyword::ALL_BUT_SELECTED, false);
    bool selected[MAX_CHANNELS];
    // Starts with the answer for the channels that are not named, and each name found then gets
    // the opposite. With AllButSelected and just "Music" named, Music stays as it is and the
    // others are changed. Working with flags also means that a name given twice counts once.
    for (bool& flag : selected) flag = allButSelected;
    int32_t category = 0;
    for (int32_t i = 0; message.FindInt(keyword::MIX_CATEGORY, &category, i); ++i) {
        // The field holds a channel's name hash, not its index; an unknown one is skipped.
        const int32_t index = FindChannelByHash(static_cast<uint32_t>(category));
        if (index >= 0) selected[index] = !allButSelected;
    }
    // The count is not held at 0: an unmatched release leaves it below.
    for (int32_t i = 0; i < mChannelCount; ++i)
        if (selected[i]) mChannels[i]->mPauseCount += unPause ? -1 : 1;
}

void cAudioMixer::HandleMessage(cAudioMessage& message) {
    // Messages that arrive before a mix is loaded are dropped, not kept for later.
    if (!IsLoaded()) return;
    const uint32_t kind = message.GetKind();
    if (kind == keyword::LOAD_MIX || kind == keyword::KEY_ON_MIX || kind == keyword::KEY_OFF_MIX) {
        uint32_t layer = 0;
        int32_t id = 0;
        // The id is the layer's name hash, so both forms end in the same lookup; the name is read
        // just when there is no id.
        if (message.FindInt(keyword::MIX_ID, &id)) {
            layer = static_cast<uint32_t>(id);
        } else {
            char name[tAudioStringRecord::TEXT_SIZE];
            message.GetString(name, keyword::MIX_NAME, "");
            layer = HashName(name);
        }
        if (kind == keyword::KEY_OFF_MIX) {
            Deactivate(layer);
        } else {
            Activate(layer);
        }
    } else if (kind == keyword::PAUSE_CATEGORIES) {
        PauseCategories(message);
    } else if (kind == keyword::FLUSH_ALL) {
        FlushAll();
    } else if (kind == keyword::SET_USER_VOLUME) {
        char name[tAudioStringRecord::TEXT_SIZE];
        message.GetString(name, keyword::CH_NAME, "");
        SetUserVolume(name, message.GetFloat(keyword::VOLUME, 0.0f));
    } else if (kind == keyword::TELME_BROADCAST_STATE) {
        // Only notes the request. The report is made in Tick, once there is a log callback to
        // receive it.
        mBroadcastRequested = true;
    }
}

void cAudioMixer::Update(int64_t startTicks) { Tick(TicksToSeconds(startTicks)); }

void cAudioMixer::Tick(float now) {
    if (!IsLoaded()) return;
    // Kept current even when the tick below is skipped, so that layers started or stopped by a
    // message between ticks get the right time.
    mNow = now;
    // Limits the work to one run per TICK_SECONDS. The flag lets the first call through whatever
    // the clock shows.
    if (mHasTicked && now - mLastTick < TICK_SECONDS) return;
    mHasTicked = true;
    mLastTick = now;
    // The order is fixed: the channels reset, the layers add their shares, then the channels clamp
    // and publish.
    for (int32_t i = 0; i < mChannelCount; ++i) mChannels[i]->StartTick();
    for (cAudioObject* child = GetFirstChild(); child != nullptr; child = child->GetNextSibling())
        if (child->IsA(cAudioMixerLayer::CLASS_HASH)) static_cast<cAudioMixerLayer*>(child)->Update(now);
    for (int32_t i = 0; i < mChannelCount; ++i) mChannels[i]->EndTick();
    // Rebuilt from nothing, so that a solo switched off since the last tick disappears.
    for (uint32_t& word : mSoloMask) word = 0;
    for (int32_t i = 0; i < mChannelCount; ++i)
        if (mChannels[i]->mSolo) mSoloMask[i / 32] |= 1u << (i % 32);
    // Without a listener nothing is reported, and a requested broadcast stays pending until there
    // is one.
    if (!HasAudioLogCallback()) return;
    if (mBroadcastRequested) ReportState();
    if (now - mLastScan >= SCAN_SECONDS) {
        mLastScan = now;
        ScanVolumes();
    }
}

// Sends the state that differs from rest: reported parameters away from their default, layers that
// are not idle, and mute and solo switches that are on. A listener that joins late can take
// whatever is not mentioned as being at its default.
void cAudioMixer::ReportState() {
    if (mRemoteLink != nullptr) {
        for (int32_t i = 0; i < mRemoteLink->GetChannelCount(); ++i) {
            cAudioObject* channel = mRemoteLink->GetChannel(i);
            tAudioParamSlotList list;
            channel->AppendReportedParams(list);
            for (int32_t s = 0; s < list.mCount; ++s) {
                const tAudioParamSlot& slot = *list.mSlots[s];
                if (slot.mPublished == slot.mDef->mDefault) continue;
                AudioTextReport("mixer", "ch:%s:%s:%.2f", channel->GetName(), slot.mDef->mName,
                                static_cast<double>(slot.mPublished));
            }
        }
    }
    // Forgets what was reported, so the following scans send again each volume that is not 0 dB.
    for (float& volume : mReportedVolume) volume = 0.0f;
    ForEachChild(
        [](cAudioObject* object, void*) {
            const cAudioMixerLayer* layer = static_cast<const cAudioMixerLayer*>(object);
            if (layer->GetState() != cAudioMixerLayer::STATE_IDLE)
                AudioTextReport("mixer", "layer:%s:state:%s", layer->GetDisplayName(),
                                cAudioMixerLayer::StateName(layer->GetState()));
        },
        nullptr, cAudioMixerLayer::CLASS_HASH);
    for (int32_t i = 0; i < mChannelCount; ++i) {
        const cAudioMixerChannel* channel = mChannels[i];
        if (channel->GetParamValue(keyword::MUTE) > 0.0f)
            AudioTextReport("mixer", "ch:%s:Mute:%.2f", channel->GetChannelName(), 1.0);
        if (channel->GetParamValue(keyword::SOLO) > 0.0f)
            AudioTextReport("mixer", "ch:%s:Solo:%.2f", channel->GetChannelName(), 1.0);
    }
    mBroadcastRequested = false;
}

// Spreads volume reports over several scans: mScanChannel keeps its place between calls, and a
// scan stops after SCAN_REPORTS lines. It compares the value from GetParamValue, so muting a
// channel shows up as -100 dB.
void cAudioMixer::ScanVolumes() {
    int32_t reports = 0;
    while (mScanChannel < mChannelCount) {
        const cAudioMixerChannel* channel = mChannels[mScanChannel];
        const float volume = channel->GetParamValue(keyword::VOLUME);
        if (volume != mReportedVolume[mScanChannel]) {
            AudioTextReport("mixer", "ch:%s:Volume:%.2f", channel->GetChannelName(), static_cast<double>(volume));
            // Stored before the early return, so when the next scan resumes at this channel it
            // passes it by unless the volume has moved again.
            mReportedVolume[mScanChannel] = volume;
            if (++reports >= SCAN_REPORTS) return;  // resumes at this channel next time
        }
        ++mScanChannel;
    }
    mScanChannel = 0;
}

// Sends the message with the mixer's own token as destination, so the change is made in
// HandleMessage and not by the caller. Without an engine the result is -1 and the message is lost.
int32_t cAudioMixer::PostToMixer(const cAudioMessage& message) {
    cAudioEngine* engine = cAudioEngine::Instance();
    return engine != nullptr ? engine->PostMessage(message, GetToken(), false) : -1;
}

// The counterpart of SetUserVolume by message; PostToMixer's result is not passed on. A null name
// is sent as an empty one.
void cAudioMixer::SetChannelVolume(const char* channelName, float volume) {
    cAudioMessage message(keyword::SET_USER_VOLUME);
    message.SetString(keyword::CH_NAME, channelName != nullptr ? channelName : "");
    message.SetFloat(keyword::VOLUME, volume);
    PostToMixer(message);
}

void cAudioMixer::PostKeyOnMix(const char* layerName) {
    cAudioMessage message(keyword::KEY_ON_MIX);
    message.SetString(keyword::MIX_NAME, layerName != nullptr ? layerName : "");
    PostToMixer(message);
}

void cAudioMixer::PostKeyOffMix(const char* layerName) {
    cAudioMessage message(keyword::KEY_OFF_MIX);
    message.SetString(keyword::MIX_NAME, layerName != nullptr ? layerName : "");
    PostToMixer(message);
}

void cAudioMixer::PostPauseCategories(const uint32_t* categories, int32_t count, bool unPause, bool allButSelected) {
    cAudioMessage message(keyword::PAUSE_CATEGORIES);
    message.SetBool(keyword::UN_PAUSE, unPause);
    message.SetBool(keyword::ALL_BUT_SELECTED, allButSelected);
    // A null array or a count of 0 still posts the message, with no category in it. Together with
    // allButSelected that applies to every registered channel.
    for (int32_t i = 0; i < count && categories != nullptr; ++i)
        message.SetInt(keyword::MIX_CATEGORY, static_cast<int32_t>(categories[i]));
    PostToMixer(message);
}

// ---- The message's category by name ----

void cAudioMessage::SetMixerCategoryByName(const char* name) {
    // Stores the channel's index, or -1 with a logged warning when a non-empty name is unknown.
    // Without a mixer the field is not set.
    if (const cAudioMixer* mixer = cAudioMixer::Instance()) SetInt("MixerCategory", mixer->FindChannel(name));
}
