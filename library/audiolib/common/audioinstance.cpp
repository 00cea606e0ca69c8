/*
 * Drives each playing asset instance: its state, fades and pauses, its links to parents, and the
 * parameters its voice gets. Instances form a tree whose root holds the request, so request, id
 * and mixer category are looked up through the root. TakeAssetInstance binds a pooled record to
 * its asset; Update then settles pauses and fades and hands over to the asset, which can use the
 * OnVoice drivers on a hardware voice. Those drivers merge the play parameters up the parent chain
 * and take a stopped or finished instance off its category's count. GiveBackAssetInstance returns
 * the record to its pool.
 */
#include "library/audiolib/common/audioinstance.h"

#include <algorithm>
#include <cmath>

#include "library/audiolib/common/audioacoustics.h"
#include "library/audiolib/common/audioasset.h"
#include "library/audiolib/common/audioengine.h"
#include "library/audiolib/common/audiolog.h"
#include "library/audiolib/common/audiomixer.h"
#include "library/audiolib/common/audioparamcurve.h"
#include "library/audiolib/common/audiorequest.h"
#include "library/systemlib/common/hash.h"
#include "library/systemlib/common/timer.h"

namespace {
// These keys are handled by the instance itself; a key outside this group goes on to the root's
// request.
constexpr uint32_t KEY_DELAY = HashName("Delay");
constexpr uint32_t KEY_VOLUME = HashName("Volume");
constexpr uint32_t KEY_AMPLITUDE = HashName("Amplitude");
constexpr uint32_t KEY_PITCH = HashName("Pitch");

// Both stay null in normal running, and the accessors below then use the engine's timer and the
// engine's world.
tAudioClock gClock = nullptr;
cSurroundEnvironmentManager* gWorld = nullptr;
tAudioAssetInstancePool gInstancePool;
tSoundEffectInstancePool gGroupInstancePool;

bool IsPlayParamKey(uint32_t key) { return key == KEY_VOLUME || key == KEY_AMPLITUDE || key == KEY_PITCH; }

// A held child waits for its effect's stop, a fading one still plays.
int32_t CountedState(int32_t state) {
    // GetState takes the largest value, and these two lie above PAUSED (16): unmapped, a held
    // child (64) would outrank one that is really playing (8).
    if (state == AUDIO_INSTANCE_FADING) return AUDIO_INSTANCE_PLAYING;
    if (state == AUDIO_INSTANCE_HELD) return AUDIO_INSTANCE_WAITING;
    return state;
}
}  // namespace

void SetAudioClock(tAudioClock clock) { gClock = clock; }

// Null when no world was put in and no engine exists, so callers test the result.
cSurroundEnvironmentManager* GetRequestAcousticWorld() {
    if (gWorld != nullptr) return gWorld;
    const cAudioEngine* engine = cAudioEngine::Instance();
    return engine != nullptr ? engine->GetAcousticWorld() : nullptr;
}

void SetRequestAcousticWorld(cSurroundEnvironmentManager* world) { gWorld = world; }
float GetAudioTime() { return gClock != nullptr ? gClock() : GetSecondsSinceStart(); }

// The factor 0.05 is the division by 20 of an amplitude level: 0 dB gives 1, -20 dB gives 0.1. The
// floor makes -100 dB true silence instead of 0.00001.
float AudioDecibelsToAmplitude(float decibels) {
    return decibels <= -100.0f ? 0.0f : std::pow(10.0f, decibels * 0.05f);
}

// An amplitude of 0.5 gives about -6.02 dB. Zero and below never reach the logarithm, and very
// small amplitudes are held at the same -100 dB floor.
float AudioAmplitudeToDecibels(float amplitude) {
    return amplitude > 0.0f ? std::max(20.0f * std::log10(amplitude), -100.0f) : -100.0f;
}

tAudioAssetInstancePool& GetAudioAssetInstancePool() { return gInstancePool; }

tSoundEffectInstancePool& GetSoundEffectInstancePool() { return gGroupInstancePool; }

// The asset is linked before Reset, which leaves mAsset alone. The caller owns the instance until
// GiveBackAssetInstance, and gets null for no asset or for an empty pool.
cAudioAssetInstance* TakeAssetInstance(cAudioAsset* asset) {
    if (asset == nullptr) return nullptr;
    cAudioAssetInstance* instance = nullptr;
    if (asset->GetKind() == AUDIO_ASSET_SOUND_EFFECT)
        instance = gGroupInstancePool.Allocate();
    else
        instance = gInstancePool.Allocate();
    if (instance == nullptr) return nullptr;
    instance->mAsset = asset;
    instance->Reset();
    return instance;
}

// The asset link is gone by the time the pool is chosen, so the choice rests on the record's type
// and on the group pool's storage.
void GiveBackAssetInstance(cAudioAssetInstance* instance) {
    if (instance == nullptr) return;
    instance->mAsset = nullptr;
    // The pool is the one whose storage holds the record, whichever kind its asset was.
    if (auto* group = dynamic_cast<cAudioGroupInstance*>(instance); group != nullptr && gGroupInstancePool.IndexOf(group) >= 0)
        gGroupInstancePool.Free(group);
    else
        gInstancePool.Free(instance);
}

// "Delay" reads back the start time, not a length of time. A child without a request of its own
// still answers local variables, through its root.
float cAudioAssetInstance::GetParameter(uint32_t keyHash) const {
    if (keyHash == KEY_DELAY) return mStartTime;
    if (IsPlayParamKey(keyHash)) return mPlayParams.GetParameter(keyHash);
    const cAudioRequestState* request = GetRequest();
    return request != nullptr ? request->GetParameter(keyHash) : 0.0f;
}

// A start time set after the wait is over is ignored, since playback time is measured from it.
void cAudioAssetInstance::SetParameter(uint32_t keyHash, float value) {
    if (keyHash == KEY_DELAY) {
        if (mState == AUDIO_INSTANCE_WAITING) mStartTime = value;
        return;
    }
    if (IsPlayParamKey(keyHash)) {
        mPlayParams.SetParameter(keyHash, value);
        return;
    }
    if (cAudioRequestState* request = GetRequest()) request->SetParameter(keyHash, value);
}

// mAsset, mReqID and mStartRequest are left as they were. The voice is only forgotten here, not
// stopped, so a voice still held has to be stopped before this.
void cAudioAssetInstance::Reset() {
    mParent = nullptr;
    mRequest = nullptr;
    mFadeCurve = nullptr;
    mFadeStart = mFadeDuration = mFadeStartAmplitude = 0.0f;
    mStartTime = mPauseTime = 0.0f;
    mPlayParams.Reset();
    mVoice = NO_VOICE;
    mState = AUDIO_INSTANCE_IDLE;
    mPlayCounted = false;
}

const cAudioAssetInstance* cAudioAssetInstance::GetRoot() const {
    const cAudioAssetInstance* root = this;
    // A chain is as deep as sound effects nest; the bound only guards against a loop.
    for (int32_t depth = 0; root->mParent != nullptr && depth < 64; ++depth) root = root->mParent;
    return root;
}

// Children keep mRequest null, so the request is reached through the root alone.
cAudioRequestState* cAudioAssetInstance::GetRequest() const { return GetRoot()->mRequest; }

int32_t cAudioAssetInstance::GetReqID() const { return GetRoot()->mReqID; }

// Only the root notes the pause time, because only the root's start time is moved on resume. A
// fading instance is not in the playing state and so is not paused.
void cAudioAssetInstance::Pause() {
    if (mAsset == nullptr || mState != AUDIO_INSTANCE_PLAYING) return;
    if (mParent == nullptr) mPauseTime = GetAudioTime();
    mAsset->PauseInstance(this);
    mState = AUDIO_INSTANCE_PAUSED;
}

// The start time moves by the length of the pause: started at 10, paused at 12 and resumed at 15,
// it becomes 13, and playback time goes on from 2. The state is left to the asset's
// ResumeInstance.
void cAudioAssetInstance::Resume() {
    if (mAsset == nullptr) return;
    if (mParent == nullptr && mState == AUDIO_INSTANCE_PAUSED) mStartTime += GetAudioTime() - mPauseTime;
    mAsset->ResumeInstance(this);
}

void cAudioAssetInstance::Stop(bool graceful) {
    if (mAsset != nullptr) mAsset->StopInstance(this, graceful);
}

void cAudioAssetInstance::Release() {
    if (mAsset == nullptr) {
        AudioLibLog(AUDIOLOG_REQUESTS, AUDIOLOG_ERROR,
                    "cAudioAssetInstance::Release - Attempting to release instance with no attached asset! ReqID = %d",
                    mReqID);
        return;
    }
    mAsset->ReleaseInstance(this);
}

// The negated test also turns away a NaN. The starting amplitude is kept so that Update can scale
// from it on each pass rather than from an already faded volume.
void cAudioAssetInstance::StartFadeOut(float seconds) {
    if (mState != AUDIO_INSTANCE_PLAYING || !(seconds > 0.0f)) return;
    AudioLibLog(AUDIOLOG_REQUESTS, AUDIOLOG_INFO, "cAudioAssetInstance::StartFadeOut - %1.3f seconds (ReqID = %d)",
                static_cast<double>(seconds), mReqID);
    mFadeCurve = nullptr;
    mFadeStart = GetAudioTime();
    mFadeDuration = seconds;
    mFadeStartAmplitude = AudioDecibelsToAmplitude(mPlayParams.mVolume);
    mState = AUDIO_INSTANCE_FADING;
}

// The state is left unchanged; IsFadingOut sees the curve pointer instead. The curve is held by
// pointer and must outlive the fade.
void cAudioAssetInstance::StartFadeCurve(const cAudioParamCurve* curve) {
    mFadeCurve = curve;
    mFadeStart = GetAudioTime();
}

float cAudioAssetInstance::GetPlaybackTime() const {
    // A stream's position is its back-end stream's; the instance holds none of its own.
    if (mAsset != nullptr && mAsset->GetKind() == AUDIO_ASSET_STREAM) return 0.0f;
    return GetAudioTime() - mStartTime;
}

// Null for no request, no mixer or a category outside the mixer. Update does nothing in that case,
// so an instance without a channel does not advance.
cAudioMixerChannel* cAudioAssetInstance::GetCategoryChannel() const {
    const cAudioRequestState* request = GetRequest();
    const cAudioMixer* mixer = cAudioMixer::Instance();
    if (request == nullptr || mixer == nullptr) return nullptr;
    const int32_t category = request->GetMixerCategory();
    if (category < 0 || category >= mixer->GetChannelCount()) return nullptr;
    return mixer->GetChannel(category);
}

// The parent's block goes in first, then the grandparent's, up to the root, whose non-zero
// category replaces the one merged so far. Curves apply as the recursion unwinds: the root's, then
// each descendant's, with this instance's own last.
void cAudioAssetInstance::MergeChain(cAudioPlayParams& params) const {
    if (mParent != nullptr) {
        params.Merge(mParent->mPlayParams);
        mParent->MergeChain(params);
    } else {
        if (mPlayParams.mMixerCategory != 0) params.SetMixerCategory(mPlayParams.mMixerCategory);
        params.mDisabledFlags |= mPlayParams.mDisabledFlags;
    }
    if (mFadeCurve != nullptr) {
        const float output = mFadeCurve->Map(GetAudioTime() - mFadeStart);
        // A relative curve adds to the value merged so far; an absolute one starts from 0 and
        // replaces it.
        const float base = mFadeCurve->mIsRelative ? params.GetParameter(mFadeCurve->mOutputParam) : 0.0f;
        params.SetParameter(mFadeCurve->mOutputParam, base + output);
    }
}

// The order matters: pauses are settled first, then the fade volume is set, and only then does the
// asset see the instance. A finished fade is stopped after UpdateInstance, so the asset gets the
// last volume before the stop.
void cAudioAssetInstance::Update(float now) {
    cAudioRequestState* request = GetRequest();
    const cAudioMixerChannel* channel = GetCategoryChannel();
    if (mAsset == nullptr || request == nullptr || channel == nullptr || mState == AUDIO_INSTANCE_IDLE) return;
    // Pauses of the request and of its category; a fade-out runs on through both.
    const cAudioAssetInstance* played = request->mInstance != nullptr ? request->mInstance : this;
    // The request's own instance decides for the whole tree: while it fades out, its children are
    // not paused either.
    const bool pauseWanted = !played->IsFadingOut() && (channel->mPauseCount > 0 || request->mIsPaused);
    if (mState == AUDIO_INSTANCE_PLAYING && pauseWanted) {
        AudioLibLog(AUDIOLOG_REQUESTS, AUDIOLOG_INFO, "cAudioAssetInstance::Update - Pausing Instance - ReqID = %d",
                    GetReqID());
        Pause();
    } else if (mState == AUDIO_INSTANCE_PAUSED && !pauseWanted) {
        AudioLibLog(AUDIOLOG_REQUESTS, AUDIOLOG_INFO, "cAudioAssetInstance::Update - Resuming Instance - ReqID = %d",
                    GetReqID());
        Resume();
    }
    bool fadeDone = false;
    if (mState == AUDIO_INSTANCE_FADING) {
        if (mFadeDuration > 0.0f) {
            // The amplitude falls in a straight line and is then turned into decibels: half a
            // second into a two-second fade from amplitude 1, t is 0.75, or about -2.5 dB. The
            // clamp holds t at 0 on a late pass.
            const float t = std::clamp(1.0f - (now - mFadeStart) / mFadeDuration, 0.0f, 1.0f);
            mPlayParams.SetVolume(AudioAmplitudeToDecibels(mFadeStartAmplitude * t));
            fadeDone = mFadeDuration <= now - mFadeStart;
        } else {
            AudioLibLog(AUDIOLOG_REQUESTS, AUDIOLOG_ERROR,
                        "cAudioAssetInstance::Update - Attempt to fade out with invalid fade params - ReqID = %d",
                        GetReqID());
            fadeDone = true;
        }
    }
    mAsset->UpdateInstance(this, now);
    if (fadeDone) mAsset->StopInstance(this, false);
    // A fade curve has ended once its input has run past its range.
    if (mFadeCurve != nullptr && !mFadeCurve->mLooped && now - mFadeStart >= mFadeCurve->mInputMax)
        mState = AUDIO_INSTANCE_FINISHED;
}

// Works on the caller's copy, so the merged values and the category volume do not pile up in the
// instance's own block from pass to pass.
void cAudioAssetInstance::MergeVoiceParams(cAudioPlayParams& params) const {
    params = mPlayParams;
    MergeChain(params);
    // AddVolume leaves out a step within its tolerance.
    if (const cAudioMixerChannel* channel = GetCategoryChannel()) params.AddVolume(channel->GetParamValue(KEY_VOLUME));
}

void cAudioAssetInstance::ResumeOnVoice(cAudioVoicePlayer& player) {
    if (mVoice == NO_VOICE) {
        mState = AUDIO_INSTANCE_FINISHED;
        return;
    }
    cAudioPlayParams params;
    MergeVoiceParams(params);
    // A voice that starts (or starts again) takes every parameter, not only what moved.
    params.mChangedFlags = ~0u;
    player.PlayVoice(*this, params);
    mState = AUDIO_INSTANCE_PLAYING;
}

// The voice number guards the count: once it is NO_VOICE, a second stop only sets the state and
// does not take the instance off its category again.
void cAudioAssetInstance::StopOnVoice(cAudioVoicePlayer& player) {
    if (mVoice != NO_VOICE && mState != AUDIO_INSTANCE_IDLE) {
        player.StopVoice(*this);
        if (cAudioMixerChannel* channel = GetCategoryChannel()) channel->RemovePlayingInstance();
        mVoice = NO_VOICE;
    }
    mState = AUDIO_INSTANCE_IDLE;
}

void cAudioAssetInstance::UpdateOnVoice(cAudioVoicePlayer& player) {
    if (mVoice == NO_VOICE || (mState != AUDIO_INSTANCE_PLAYING && mState != AUDIO_INSTANCE_FADING)) return;
    cAudioPlayParams params;
    MergeVoiceParams(params);
    int32_t state = mState;
    mVoice = player.UpdateVoice(*this, params, state);
    // Counted off only on the step into finished.
    if (state == AUDIO_INSTANCE_FINISHED && mState != AUDIO_INSTANCE_FINISHED) {
        if (cAudioMixerChannel* channel = GetCategoryChannel()) channel->RemovePlayingInstance();
    }
    mState = state;
}

// The change flags are cleared before anything is set here. Without a request or a category
// channel, only the emitter ranges are brought up to date.
void cAudioAssetInstance::UpdateEnvironment() {
    mPlayParams.mChangedFlags = 0;
    cSurroundEnvironmentManager* world = GetRequestAcousticWorld();
    static const cAudioListener NO_LISTENER;
    mPlayParams.UpdateEmitterRanges(world != nullptr ? world->GetListener() : NO_LISTENER);
    cAudioRequestState* request = GetRequest();
    cAudioMixerChannel* channel = GetCategoryChannel();
    if (request == nullptr || channel == nullptr) return;
    float factor = 1.0f;
    int32_t zone = -1;
    cAudioEmitter* emitter = request->GetNumEmitters() > 0 ? request->GetEmitter(0) : nullptr;
    if (emitter != nullptr && mPlayParams.mPositioning == AUDIO_POSITIONING_EMITTERS) {
        if (request->mEmittersFromCategory)
            cAudioRequestState::ApplyCategoryEmitterSettings(request->GetMixerCategory(), *emitter, mPlayParams);
        // -1 means the zone is not known yet. A zone found is kept on the emitter, so later passes
        // skip the room search.
        if (emitter->mZoneId == -1 && world != nullptr) {
            int32_t found = -1;
            if (world->FindRoomsAt(emitter->mPosition, &found, 1, true) > 0) emitter->mZoneId = found;
        }
        zone = emitter->mZoneId;
        // Out of range, the matrix, reverb send and output scaler are cleared and the positional
        // calculation is skipped.
        if (mPlayParams.IsEmitterOutOfRange(0)) {
            mPlayParams.ClearOutputMatrix();
            mPlayParams.SetMatrixCoefficientCount(cAudioPlayParams::SPEAKERS * emitter->mChannelCount);
            mPlayParams.SetReverbSend(0.0f);
            mPlayParams.SetOutputScalerA(0.0f);
        } else {
            tHWOcclusionState occlusion;
            CalculatePositional(*emitter, mPlayParams, occlusion);
            if (occlusion.mDiffracted) {
                factor = occlusion.mSpread;
                emitter->mZoneId = zone = occlusion.mZone;
            }
        }
    }
    if (world != nullptr) {
        // A zone that is unknown, or among the listener's current rooms, uses the listener's own
        // record.
        bool listenerZone = zone == -1;
        for (int32_t slot = 0; slot < cSurroundEnvironmentManager::MAX_CURRENT && !listenerZone; ++slot)
            listenerZone = world->GetCurrentRoom(slot) == zone;
        // A zone outside the array has no record: the listener's current one stands in.
        const tSurroundEnvironment* record = listenerZone ? nullptr : world->GetRoomRecord(zone);
        if (record == nullptr) record = &world->GetCurrentRecord();
        mPlayParams.SetSecondSend(record->mDirectionalBias);
        // The upper bound is raised to the lower when a record has them crossed, since std::clamp
        // needs them in order: 0.4 and 0.2 both become 0.4. The spread factor comes after the
        // clamp and can take the send below the minimum.
        mPlayParams.SetReverbSend(
            std::clamp(mPlayParams.mReverbSend, record->mLevelMin, std::max(record->mLevelMin, record->mLevelMax)) *
            factor);
    }
    channel->ApplyToVoice(mPlayParams);
}

// The children are unlinked, not given back, so they must be released before this.
void cAudioGroupInstance::Reset() {
    cAudioAssetInstance::Reset();
    for (cAudioAssetInstance*& child : mChildren) child = nullptr;
    mNumChildren = 0;
    mLoopCounter = 0;
    mSequenceCursor = 0;
    mStopping = false;
}

// An idle group (1) with one held child reports waiting (4); with one fading child it reports
// playing (8). Its own state is taken as it is.
int32_t cAudioGroupInstance::GetState() const {
    int32_t state = mState;
    for (int32_t i = 0; i < mNumChildren; ++i)
        if (mChildren[i] != nullptr) state = std::max(state, CountedState(mChildren[i]->GetState()));
    return state;
}

// On false the child was not linked and still belongs to the caller. Linking sets the parent,
// through which the child finds its request.
bool cAudioGroupInstance::AddChild(cAudioAssetInstance* child) {
    if (child == nullptr || mNumChildren >= MAX_CHILDREN) return false;
    mChildren[mNumChildren++] = child;
    child->mParent = this;
    return true;
}
