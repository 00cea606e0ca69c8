// Sound effect playback: the tracks of a started sound effect resolved to their assets, queued with
// their random offsets, run together, one at random or one after another, looped, stopped (with the
// stop-triggered tracks and fades of a graceful stop), paused, resumed and advanced.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "library/audiolib/common/audioinstance.h"
#include "library/audiolib/common/audiolog.h"
#include "library/audiolib/common/audiomessage.h"
#include "library/audiolib/common/audiomessagekinds.h"
#include "library/audiolib/common/audioparamcurve.h"
#include "library/audiolib/common/audiorequest.h"
#include "library/audiolib/common/audiosfx.h"
#include "library/audiolib/common/audiostore.h"
#include "library/audiolib/common/audiostreammanager.h"
#include "library/systemlib/common/hash.h"
#include "library/systemlib/common/timer.h"

namespace {
constexpr uint32_t KEY_PITCH = HashName("Pitch");
// This one random stream serves both the variances and the random track choice, so an added or
// removed draw shifts the results of later ones.
constexpr int32_t VARIANCE_STREAM = 2;
// The ranges a variance is taken within before its conversion (the file's value is unchecked).
constexpr float VOLUME_VARIANCE_LIMIT = 112.0f;
constexpr float PITCH_VARIANCE_LIMIT = 6.0f;
constexpr float DELAY_VARIANCE_LIMIT = 60.0f;

// How deep the queueing of nested sound effects has gone.
int32_t gQueueDepth = 0;

// A held child does not count as alive, so a pass can end while stop-triggered tracks are still
// waiting for a stop that never came.
bool KeepsAlive(int32_t state) {
    return state == AUDIO_INSTANCE_WAITING || state == AUDIO_INSTANCE_PLAYING || state == AUDIO_INSTANCE_FADING;
}

// Turns the pitch in octaves into a time rate: 1 gives 2.0, -1 gives 0.5. The clamp to 8 octaves
// either way keeps the rate between 1/256 and 256, and a non-finite value falls back to normal
// speed.
float PitchScale(const cAudioAssetInstance& instance) {
    const float octaves = instance.GetParameter(KEY_PITCH);
    return octaves == 0.0f || !std::isfinite(octaves) ? 1.0f : std::exp2(std::clamp(octaves, -8.0f, 8.0f));
}

// Gives null both for a null instance and for one that is not a group, so callers need only one
// check before touching the children.
cAudioGroupInstance* AsGroup(cAudioAssetInstance* instance) { return dynamic_cast<cAudioGroupInstance*>(instance); }

bool IsSoundEffect(const cAudioAsset* asset) { return asset != nullptr && asset->GetKind() == AUDIO_ASSET_SOUND_EFFECT; }

// A relative curve adds its output to the parameter's current value, an absolute one replaces it.
// Relative curves therefore depend on what was applied before them.
void CurveTo(const cAudioParamCurve& curve, cAudioAssetInstance& instance, float time) {
    const float output = curve.Map(time);
    const float base = curve.mIsRelative ? instance.GetParameter(curve.mOutputParam) : 0.0f;
    instance.SetParameter(curve.mOutputParam, base + output);
}

void ApplyCurves(const cAudioObject& owner, cAudioAssetInstance& instance, float time) {
    for (const cAudioObject* child = owner.GetFirstChild(); child != nullptr; child = child->GetNextSibling())
        if (child->GetClassNameHash() == cAudioParamCurve::CLASS_HASH)
            CurveTo(*static_cast<const cAudioParamCurve*>(child), instance, time);
}
}  // namespace

// Draws a random offset in steps of 0.01 around zero. A variance of 3 gives a = 300 and r from 0
// to 599, so the result runs from -3.00 to +2.99. The sign of the variance has no effect, and a
// width under 0.01 returns 0 without using up a random number.
float DrawSfxVariance(float variance, float limit) {
    float width = std::fabs(variance);
    // The negated comparison is also true for NaN, which then becomes 0, while an infinite or
    // oversized width becomes the limit. Without this the conversion to an integer below could be
    // undefined.
    if (!(width <= limit)) width = std::isnan(width) ? 0.0f : limit;
    const int32_t a = static_cast<int32_t>(width * 100.0f);
    if (a <= 0) return 0.0f;
    // The remainder is unsigned, so it is widened to a signed type before a is subtracted;
    // otherwise the lower half of the range would wrap to huge values.
    const int64_t r = static_cast<int64_t>(Rand(VARIANCE_STREAM) % static_cast<uint32_t>(2 * a));
    return static_cast<float>(r - a) * 0.01f;
}

// Serves both the effect's own instance and the children of its tracks. Volume and pitch are added
// to what the instance already holds, while the start time is overwritten.
void ApplySfxPlayParams(const cSfxPlayParams& block, cAudioAssetInstance& instance) {
    float level = block.mVolume;
    if (block.mVolumeVariance != 0.0f) level += DrawSfxVariance(block.mVolumeVariance, VOLUME_VARIANCE_LIMIT);
    // Non-finite and practically zero levels are dropped here, so a bad value in the data leaves
    // the instance's volume as it was.
    if (std::isfinite(level) && std::fabs(level) >= 1e-20f) instance.mPlayParams.AddVolume(level);
    float pitch = block.mPitch;
    if (block.mPitchVariance != 0.0f) pitch += DrawSfxVariance(block.mPitchVariance, PITCH_VARIANCE_LIMIT);
    if (std::isfinite(pitch) && std::fabs(pitch) >= 1e-20f) instance.mPlayParams.AddPitch(pitch);
    float delay = block.mDelay;
    if (block.mDelayVariance != 0.0f) delay += DrawSfxVariance(block.mDelayVariance, DELAY_VARIANCE_LIMIT);
    // At this point the start time is only a delay from the start of the parent or pass. A
    // variance that pushes it below zero means an immediate start: a delay of 0.2 with a draw of
    // -0.5 gives 0.
    instance.mStartTime = std::isfinite(delay) ? std::max(delay, 0.0f) : 0.0f;
    // The count is kept within 0 to 255, so 300 becomes 255, the value UpdateInstance treats as
    // endless.
    if (block.mLoopCount != instance.mPlayParams.mLoopCount)
        instance.mPlayParams.SetLoopCount(std::clamp(block.mLoopCount, 0, 255));
}

// ---- The track's per-instance operations ----

void cSfxTrack::ApplyToInstance(cAudioAssetInstance& instance) const { ApplySfxPlayParams(*this, instance); }

void cSfxTrack::StartChild(cAudioAssetInstance& child, float /*time*/) { child.Resume(); }

// Applies the track's modifiers first, then its curves and matrices in child order, and only then
// updates the child, so that the update sees the adjusted play parameters. UpdateInstance puts the
// parameters back afterwards.
void cSfxTrack::UpdateChild(cAudioAssetInstance& child, float effectiveTime, float now) {
    // Modifiers and curves run on the time since this child's own start: at effect time 5.0 a
    // child that started at 2.0 is at 3.0.
    const float since = effectiveTime - child.mStartTime;
    for (cSfxTrackModifier* modifier = mModifiers; modifier != nullptr; modifier = modifier->mNext)
        modifier->Apply(since, child);
    for (const cAudioObject* object = GetFirstChild(); object != nullptr; object = object->GetNextSibling()) {
        if (object->GetClassNameHash() == cAudioParamCurve::CLASS_HASH) {
            CurveTo(*static_cast<const cAudioParamCurve*>(object), child, since);
        } else if (object->GetClassNameHash() == cSurroundMatrix::CLASS_HASH) {
            const auto* matrix = static_cast<const cSurroundMatrix*>(object);
            if (matrix->mDisabled) continue;
            // The row count comes from the data, so it is bounded to the table's size; a larger
            // one would make the matrix call read past mLevels.
            const int32_t rows = std::clamp(matrix->mRowCount, 1, cSurroundMatrix::ROWS);
            child.mPlayParams.SetOutputMatrix(&matrix->mLevels[0][0], rows * cSurroundMatrix::SPEAKERS);
            child.mPlayParams.SetPositioning(AUDIO_POSITIONING_MATRIX);
            child.mPlayParams.SetReverbSend(matrix->mReverbSend);
        }
    }
    // A nested sound effect runs on this effect's time; a sample or stream on the clock, for its fades.
    if (IsSoundEffect(child.mAsset))
        child.mAsset->UpdateInstance(&child, effectiveTime);
    else
        child.Update(now);
}

// ---- Resolution ----

cAudioAsset* cSoundEffect::GetTrackAsset(int32_t index) const {
    // Returns the asset found by ResolveAudioAssets, checking first that the cached pointer still
    // stands. A resolved bank of -1 marks a track without an asset.
    cSfxTrack* track = GetTrack(index);
    if (track == nullptr || track->mResolvedBank < 0) return nullptr;
    cAudioStore* store = cAudioStore::Instance();
    if (store == nullptr) return track->mResolvedAsset;
    // An unchanged generation means the bank has lost no entry since the pointer was cached, so
    // the lookup by hash can be skipped.
    if (store->GetBankGeneration(track->mResolvedBank) == track->mResolvedGeneration) return track->mResolvedAsset;
    // The bank lost entries since: the handle holds only while its entry is still there.
    cAudioAsset* found = store->GetAsset(track->mResolvedBank, track->mResolvedHash);
    // The entry is gone, so the track is marked unresolved. Later calls then return null at once,
    // and an entry that comes back is not picked up until ResolveAudioAssets runs again.
    if (found == nullptr) {
        track->mResolvedBank = -1;
        track->mResolvedAsset = nullptr;
        return nullptr;
    }
    // The entry may now be a different object under the same hash, so the pointer is refreshed
    // together with the generation, and the next call takes the short path again.
    track->mResolvedAsset = found;
    track->mResolvedGeneration = store->GetBankGeneration(track->mResolvedBank);
    return found;
}

// Warns once per effect. The flag is set from both resolving and queueing, so an effect that is
// started repeatedly does not fill the log.
void cSoundEffect::LogCycle(int32_t track) const {
    if (mCycleLogged) return;
    mCycleLogged = true;
    AudioLibLog(AUDIOLOG_REQUESTS, AUDIOLOG_WARNING,
                "cSoundEffect: SFX #%d track %d nests sound effects deeper than %d or in a cycle; left unresolved",
                GetAssetHash(), track, SFX_MAX_NESTING);
}

// Looks each track's hash up from the given bank down to bank 0 and takes the first hit, so with
// bank 3 an asset in bank 3 hides one with the same hash in bank 1. Stream tracks are left out, as
// they get their asset when they are queued.
void cSoundEffect::ResolveAudioAssets(int32_t bank) {
    cAudioStore* store = cAudioStore::Instance();
    if (store == nullptr) return;
    for (int32_t i = 0; i < mTrackCount; ++i) {
        cSfxTrack* track = mTracks[i];
        if (track == nullptr || track->mIsStream) continue;
        // The old result is cleared first, so a track that is not found this time does not keep an
        // asset from an earlier call.
        track->mResolvedBank = -1;
        track->mResolvedAsset = nullptr;
        for (int32_t b = std::min(bank, AUDIO_MAX_BANKS - 1); b >= 0; --b) {
            cAudioAsset* found = store->GetAsset(b, track->mAssetHash);
            if (found == nullptr) continue;
            const auto* nested = dynamic_cast<const cSoundEffect*>(found);
            // The nested effect is searched from depth 1 because this effect already takes up
            // level 0. Linking a track that leads back here would make the walks over nested
            // effects go round in a circle.
            if (found == this || (nested != nullptr && nested->RefersTo(GetAssetHash(), 1))) {
                LogCycle(i);
                // A cycle ends the search for this track: lower banks are not tried, and the track
                // stays unresolved.
                break;
            }
            track->mResolvedBank = b;
            track->mResolvedHash = track->mAssetHash;
            track->mResolvedGeneration = store->GetBankGeneration(b);
            track->mResolvedAsset = found;
            break;
        }
        // A track dropped for a cycle is unresolved too, so the missing-asset warning is held back
        // once a cycle has been logged on this effect.
        if (track->mResolvedBank < 0 && track->mResolvedAsset == nullptr && !mCycleLogged)
            AudioLibLog(AUDIOLOG_REQUESTS, AUDIOLOG_WARNING,
                        "cSoundEffect::ResolveAudioAssets: SFX #%d missing child asset %s/%s with hash = #%d",
                        GetAssetHash(), track->mBigFile, track->mSample, track->mAssetHash);
    }
}

bool cSoundEffect::RefersTo(int32_t assetHash) const { return RefersTo(assetHash, 0); }

// Compares the tracks' hashes before following their assets, so a reference counts even while its
// track is unresolved. At the nesting limit the answer is false, which ends the recursion.
bool cSoundEffect::RefersTo(int32_t assetHash, int32_t depth) const {
    if (depth >= SFX_MAX_NESTING) return false;
    for (int32_t i = 0; i < mTrackCount; ++i) {
        const cSfxTrack* track = mTracks[i];
        if (track == nullptr) continue;
        if (track->mAssetHash == assetHash) return true;
        const auto* nested = dynamic_cast<const cSoundEffect*>(GetTrackAsset(i));
        if (nested != nullptr && nested != this && nested->RefersTo(assetHash, depth + 1)) return true;
    }
    return false;
}

bool cSoundEffect::IsReady() { return IsReady(0); }

// The effect is ready when each track that has an asset is ready, nested effects included. Nesting
// past the limit counts as ready, so it cannot hold the effect back.
bool cSoundEffect::IsReady(int32_t depth) {
    if (depth >= SFX_MAX_NESTING) return true;
    for (int32_t i = 0; i < mTrackCount; ++i) {
        cAudioAsset* asset = GetTrackAsset(i);
        // A track without an asset has nothing to load, and waiting for it could hold the effect
        // back for good.
        if (asset == nullptr) continue;
        if (auto* nested = dynamic_cast<cSoundEffect*>(asset)) {
            if (nested != this && !nested->IsReady(depth + 1)) return false;
        } else if (!asset->IsReady()) {
            return false;
        }
    }
    return true;
}

// The count is read as well as written: the value passed in is the least that can come back. With
// 1 passed in and tracks of 2 and 6 channels, the result is 6.
int32_t cSoundEffect::GetChannelCountFloat(int32_t selector, float* count) {
    if (selector != 0) return AudioResult::ERROR_NOT_IMPLEMENTED;
    if (count == nullptr) return AudioResult::ERROR_BAD_PARAMETERS;
    int32_t status = AudioResult::ERROR_BAD_PARAMETERS;
    *count = static_cast<float>(ChannelCount(static_cast<int32_t>(*count), &status, 0));
    return status;
}

int32_t cSoundEffect::GetChannelCount(int32_t selector, int32_t* count) {
    if (selector != 0) return AudioResult::ERROR_NOT_IMPLEMENTED;
    if (count == nullptr) return AudioResult::ERROR_BAD_PARAMETERS;
    int32_t status = AudioResult::ERROR_BAD_PARAMETERS;
    *count = ChannelCount(*count, &status, 0);
    return status;
}

// Takes the largest channel count among the tracks, starting from the given value. The status is
// that of the last track that had an asset; if none had one, it stays at bad parameters.
int32_t cSoundEffect::ChannelCount(int32_t start, int32_t* status, int32_t depth) const {
    int32_t result = start;
    *status = AudioResult::ERROR_BAD_PARAMETERS;
    for (int32_t i = 0; i < mTrackCount; ++i) {
        cAudioAsset* asset = GetTrackAsset(i);
        const int32_t trackHash = mTracks[i] != nullptr ? mTracks[i]->mAssetHash : -1;
        int32_t channels = 1;
        if (asset == nullptr) {
            AudioLibLog(AUDIOLOG_REQUESTS, AUDIOLOG_WARNING,
                        "Warning: Could not get channel count for asset %d, track %d (track asset = %d) due to "
                        "unresolved asset.  Assuming mono content.",
                        GetAssetHash(), i, trackHash);
        } else {
            int32_t nestedStatus;
            const auto* nested = dynamic_cast<const cSoundEffect*>(asset);
            if (nested != nullptr) {
                // A nested effect too deep to follow, or this effect itself, is reported as bad
                // data and counted as mono instead of being entered.
                nestedStatus = depth + 1 < SFX_MAX_NESTING && nested != this
                                   ? AudioResult::SUCCESS
                                   : AudioResult::ERROR_BAD_DATA;
                if (nestedStatus == AudioResult::SUCCESS) channels = nested->ChannelCount(1, &nestedStatus, depth + 1);
            } else {
                nestedStatus = asset->GetChannelCount(0, &channels);
            }
            *status = nestedStatus;
            if (nestedStatus != AudioResult::SUCCESS) {
                AudioLibLog(AUDIOLOG_REQUESTS, AUDIOLOG_WARNING,
                            "Warning: Could not get channel count for asset %d, track %d (track asset = %d) due to "
                            "error in nested asset.  Assuming mono content.",
                            GetAssetHash(), i, trackHash);
                // The failed call may already have written to channels, so it is set back to mono
                // before the comparison.
                channels = 1;
            }
        }
        result = std::max(result, channels);
    }
    return result;
}

int32_t cSoundEffect::GetVoiceEstimate() const { return VoiceEstimate(0); }

// In random mode only one track is queued, so the costliest one counts; otherwise the tracks add
// up. Tracks needing 1, 1 and 3 voices give 3 at random and 5 otherwise. A sequence is summed too,
// since its children are all created up front. An unresolved track counts as one voice.
int32_t cSoundEffect::VoiceEstimate(int32_t depth) const {
    int32_t total = 0;
    for (int32_t i = 0; i < mTrackCount; ++i) {
        const auto* nested = dynamic_cast<const cSoundEffect*>(GetTrackAsset(i));
        const int32_t voices =
            nested != nullptr && nested != this && depth + 1 < SFX_MAX_NESTING ? nested->VoiceEstimate(depth + 1) : 1;
        total = mPlaybackMode == 1 ? std::max(total, voices) : total + voices;
    }
    return total;
}

// Tells whether a graceful stop can leave something sounding: a stop-triggered track or a
// fade-out, here or in a nested effect within the nesting limit.
bool cSoundEffect::ReactsToStop(int32_t depth) const {
    if (depth >= SFX_MAX_NESTING) return false;
    for (int32_t i = 0; i < mTrackCount; ++i) {
        const cSfxTrack* track = mTracks[i];
        if (track == nullptr) continue;
        if (track->TriggersOnStop() || track->GetFadeOutTime() > 0.0f) return true;
        const auto* nested = dynamic_cast<const cSoundEffect*>(GetTrackAsset(i));
        if (nested != nullptr && nested != this && nested->ReactsToStop(depth + 1)) return true;
    }
    return false;
}

// ---- Instances ----

cAudioAssetInstance* cSoundEffect::CreateInstance(cAudioRequestState* request) {
    cAudioAssetInstance* instance = TakeAssetInstance(this);
    if (instance == nullptr) return nullptr;
    // The request and its ID must be in place before QueuePlayback, which reads the request from
    // the instance and copies the ID to the children.
    instance->mRequest = request;
    if (request != nullptr) instance->mReqID = request->mReqID;
    // Queueing fails only when not a single track could be queued; the instance then goes back
    // through ReleaseInstance.
    if (!QueuePlayback(instance)) {
        ReleaseInstance(instance);
        return nullptr;
    }
    // The instance stays waiting until UpdateInstance starts the first child.
    instance->mState = AUDIO_INSTANCE_WAITING;
    if (request != nullptr) SetEvictionRank(request->mReqID);
    return instance;
}

// Releases each child through its own asset, which for a nested effect repeats this walk, and
// gives the effect's own instance back last.
void cSoundEffect::ReleaseInstance(cAudioAssetInstance* instance) {
    cAudioGroupInstance* group = AsGroup(instance);
    if (group != nullptr) {
        for (int32_t i = 0; i < group->mNumChildren; ++i) {
            cAudioAssetInstance* child = group->mChildren[i];
            // The slot is emptied before the child is released, so the group never holds a pointer
            // to a child that has been given back.
            group->mChildren[i] = nullptr;
            if (child == nullptr) continue;
            if (child->mAsset != nullptr) child->mAsset->ReleaseInstance(child);
            cSfxTrack* track = GetTrack(i);
            // The hash named the stream taken for this playback. With the child released that
            // stream is no longer the track's, so the hash is cleared.
            if (track != nullptr && track->mIsStream) track->mAssetHash = -1;
        }
        group->mNumChildren = 0;
    }
    GiveBackAssetInstance(instance);
}

// A stream track's child: the stream of the manager that plays the track's file, taken at the request's
// effective priority (a less important owner may lose its stream); none (logged) when the file is
// missing or no stream can be had.
cAudioAsset* cSoundEffect::PrepareStreamTrack(cSfxTrack& track, cAudioRequestState* request) {
    const int32_t reqId = request != nullptr ? request->mReqID : -1;
    cAudioStore* store = cAudioStore::Instance();
    tAudioArchiveAsset found;
    if (store == nullptr || !store->FindArchiveAsset(track.mSample, track.mBigFile, found)) {
        AudioLibLog(AUDIOLOG_REQUESTS, AUDIOLOG_WARNING,
                    "Warning: SFX #%d missing stream asset with Name = %s, BigFile = %s, ReqID = %d", track.mAssetHash,
                    track.mSample, track.mBigFile, reqId);
        return nullptr;
    }
    cAudioStreamManager* manager = cAudioStreamManager::GetInstance();
    const int32_t priority = request != nullptr ? cAudioStore::GetEffectivePriority(*request) : 0;
    cAudioStreamEx* stream = manager != nullptr ? manager->AllocateStream(request, priority, true) : nullptr;
    if (stream == nullptr) {
        AudioLibLog(AUDIOLOG_REQUESTS, AUDIOLOG_INFO, "Stream: Could not allocate SFX stream for ReqID = %d", reqId);
        return nullptr;
    }
    stream->ResetBuffers();
    if (request != nullptr) stream->HWSetFormat(request->mFormatHint);
    stream->AddAsset(found.mName, track.mBigFile);
    // The track takes on the stream's hash for as long as its child lives; ReleaseInstance and the
    // loop restart in UpdateInstance set it back to -1.
    track.mAssetHash = stream->GetAssetHash();
    return stream;
}

// Creates the child of one track and puts it in the slot with the track's index. On failure the
// slot is left alone, and the caller decides whether the effect can go on without this track.
bool cSoundEffect::QueueTrack(cAudioGroupInstance& instance, int32_t index, cAudioRequestState* request) {
    const int32_t reqId = request != nullptr ? request->mReqID : -1;
    cSfxTrack* track = GetTrack(index);
    if (track == nullptr) {
        AudioLibLog(AUDIOLOG_REQUESTS, AUDIOLOG_WARNING, "cSoundEffect::QueuePlayback: SFX #%d missing track object! ReqID = %d",
                    GetAssetHash(), reqId);
        return false;
    }
    cAudioAsset* asset = nullptr;
    if (track->mIsStream) {
        asset = PrepareStreamTrack(*track, request);
    } else {
        asset = GetTrackAsset(index);
    }
    if (asset == nullptr) {
        AudioLibLog(AUDIOLOG_REQUESTS, AUDIOLOG_WARNING, "cSoundEffect::QueuePlayback: SFX #%d missing child asset = #%d - ReqID = %d",
                    GetAssetHash(), track->mAssetHash, reqId);
        return false;
    }
    // The limit is tested before the nested effect is created, since creating it queues its own
    // tracks at once. Samples and streams are still allowed at the last level.
    if (gQueueDepth + 1 >= SFX_MAX_NESTING && IsSoundEffect(asset)) {
        LogCycle(index);
        return false;
    }
    // The depth is raised around the call because a nested effect's CreateInstance runs
    // QueuePlayback before mParent is set below. A depth above 0 is then the only sign that the
    // effect is nested and must not take the request's parameters itself.
    ++gQueueDepth;
    cAudioAssetInstance* child = asset->CreateInstance(request);
    --gQueueDepth;
    if (child == nullptr) {
        // A stream that could not start goes back to the manager at once.
        if (track->mIsStream)
            if (cAudioStreamManager* manager = cAudioStreamManager::GetInstance())
                manager->ReleaseStream(static_cast<cAudioStreamEx*>(asset));
        AudioLibLog(AUDIOLOG_REQUESTS, AUDIOLOG_WARNING, "cSoundEffect::QueuePlayback: SFX #%d child asset = #%d failed to Queue! - ReqID = %d",
                    GetAssetHash(), track->mAssetHash, reqId);
        return false;
    }
    instance.mChildren[index] = child;
    // This is the highest used index plus one, not the number of children: if only track 4 is
    // queued, it is 5 and slots 0 to 3 must be checked for null.
    instance.mNumChildren = std::max(instance.mNumChildren, index + 1);
    child->mParent = &instance;
    child->mReqID = instance.mReqID;
    // A stop-triggered track is held until a graceful stop changes it to waiting. In random mode
    // the chosen track is the only one, so it plays right away.
    if (mPlaybackMode != 1 && track->TriggersOnStop()) child->mState = AUDIO_INSTANCE_HELD;
    // This must follow CreateInstance: for a nested effect the track's volume and pitch add to the
    // values the effect has just set, and the track's delay replaces the effect's own.
    track->ApplyToInstance(*child);
    return true;
}

// Prepares one pass of the effect, both at creation and at each loop, and returns true when at
// least one track was queued. Variances and the random choice are drawn anew on each call.
bool cSoundEffect::QueuePlayback(cAudioAssetInstance* instance) {
    cAudioGroupInstance* group = AsGroup(instance);
    if (group == nullptr) return false;
    cAudioRequestState* request = instance->GetRequest();
    // 1. The request's parameters, on the effect the request plays (a nested one gets them through its
    // parents).
    if (request != nullptr && gQueueDepth == 0 && instance->mParent == nullptr) instance->mPlayParams = request->GetPlayParams();
    // 2. The variables the effect defines, when the request does not hold them yet.
    if (request != nullptr) {
        for (const cAudioObject* child = GetFirstChild(); child != nullptr; child = child->GetNextSibling())
            if (child->GetClassNameHash() == cAudioParamDefChild::CLASS_HASH) {
                const auto* def = static_cast<const cAudioParamDefChild*>(child);
                request->SetLocalVariableFloat(def->mVariableHash, def->mDefault, true);
            }
    }
    // 3.
    ApplySfxPlayParams(*this, *instance);
    // A looped sequence has to begin again at its first track.
    group->mSequenceCursor = 0;
    // 4. One track at random, never the one played last.
    if (mPlaybackMode == 1) {
        int32_t chosen = mTrackCount > 0 ? static_cast<int32_t>(Rand(VARIANCE_STREAM) % static_cast<uint32_t>(mTrackCount)) : 0;
        // A repeat moves on to the next track: with 3 tracks, drawing 2 again gives (2 + 1) % 3 =
        // 0. An effect with a single track plays it again. The last choice is kept on the effect,
        // so all its instances share it.
        if (mTrackCount > 0 && chosen == mLastRandomTrack) chosen = (chosen + 1) % mTrackCount;
        mLastRandomTrack = static_cast<int16_t>(chosen);
        return mTrackCount > 0 && QueueTrack(*group, chosen, request);
    }
    // 5. Every track.
    bool queued = false;
    // QueueTrack stands left of the || on purpose: the other way round, the first success would
    // keep the remaining tracks from being queued.
    for (int32_t i = 0; i < mTrackCount; ++i) queued = QueueTrack(*group, i, request) || queued;
    return queued;
}

// Runs one update: works out the effect's own time, applies its curves, runs its children by
// playback mode, and finishes or loops once none is alive. The time is on the parent's scale for a
// nested effect, so the start time must be on that scale too.
void cSoundEffect::UpdateInstance(cAudioAssetInstance* instance, float time) {
    cAudioGroupInstance* group = AsGroup(instance);
    if (group == nullptr) return;
    const float elapsed = time - instance->mStartTime;
    if (elapsed < 0.0f) return;
    // The children run on this scaled time: 3 seconds in, at a pitch of one octave up, they are at
    // 6. The rate is read before the curves are applied below.
    const float e = elapsed * PitchScale(*instance);
    // The curves change the play parameters for this update only; they are restored after the
    // children have run, so relative changes do not pile up from update to update.
    const cAudioPlayParams saved = instance->mPlayParams;
    ApplyCurves(*this, *instance, e);
    cAudioRequestState* request = instance->GetRequest();
    const bool paused = request != nullptr && request->mIsPaused;
    const float now = GetAudioTime();
    bool alive = false;
    auto run = [&](int32_t i, cAudioAssetInstance& child, bool consultPause) {
        cSfxTrack* track = GetTrack(i);
        if (track == nullptr) return;
        // A child still in its delay is not started, but its caller has already counted it as
        // alive, so the pass does not end during the delay.
        if (e < child.mStartTime) return;
        if (child.mState == AUDIO_INSTANCE_WAITING && !(consultPause && paused)) {
            track->StartChild(child, e);
            if (instance->mState == AUDIO_INSTANCE_WAITING) instance->mState = AUDIO_INSTANCE_PLAYING;
        }
        // The same save and restore as for the effect, here for what the track's modifiers, curves
        // and matrices do to the child.
        const cAudioPlayParams baseline = child.mPlayParams;
        track->UpdateChild(child, e, now);
        child.mPlayParams = baseline;
    };
    if (mPlaybackMode != 2) {
        bool ready = true;
        for (int32_t i = 0; i < group->mNumChildren; ++i) {
            cAudioAssetInstance* child = group->mChildren[i];
            if (child == nullptr) continue;
            // Readiness is checked before the alive test, so children that are held or have ended
            // count towards it as well.
            if (child->mAsset != nullptr && !child->mAsset->IsReady()) ready = false;
            if (!KeepsAlive(child->GetState())) continue;
            alive = true;
            run(i, *child, true);
        }
        // A request paused until its streams are ready gets its control message once the assets of
        // all children are ready. The paused test also guarantees that request is not null.
        if (mPlaybackMode == 0 && paused && ready && request->mWaitForStream) {
            // Cleared before the message is sent, so that later updates do not send it again.
            request->mWaitForStream = false;
            cAudioMessage resume(AUDIOMSG_REQUEST_CONTROL_260);
            resume.SetInt("ReqID", request->mReqID);
            request->HandleMessage(resume);
        }
    } else {
        // One after another: the current track runs; one that has ended gives way to the next, whose
        // delay counts from now.
        while (group->mSequenceCursor < group->mNumChildren) {
            const int32_t i = group->mSequenceCursor;
            cAudioAssetInstance* child = group->mChildren[i];
            if (child != nullptr && KeepsAlive(child->GetState())) {
                alive = true;
                run(i, *child, false);
                break;
            }
            // A child that has finished is stopped outright before the cursor moves past it.
            if (child != nullptr && child->GetState() == AUDIO_INSTANCE_FINISHED && child->mAsset != nullptr)
                child->mAsset->StopInstance(child, false);
            ++group->mSequenceCursor;
            // The next child's start time is still a bare delay, so the current time is added: a
            // delay of 0.5 reached at 4.0 starts at 4.5. An empty or held slot is passed over in
            // the same loop, and the child after it gets the time instead.
            if (group->mSequenceCursor < group->mNumChildren && group->mChildren[group->mSequenceCursor] != nullptr)
                group->mChildren[group->mSequenceCursor]->mStartTime += e;
        }
    }
    // Restored before the pass is judged, so neither a finish nor a loop keeps the curves' values.
    instance->mPlayParams = saved;
    if (alive) return;
    // 6. The pass is over: finished, or looped.
    const int32_t loops = mLoopCount;
    // A loop count other than 0 overrides mLoop and gives the number of passes: with 3, the
    // counter is 0, 1 and then 2 at the end of each pass, and 2 >= 3 - 1 finishes. A count of 255,
    // or mLoop with a count of 0, repeats until a graceful stop sets mStopping.
    const bool finish = group->mStopping || (!mLoop && loops == 0) ||
                        (loops != 0 && loops != 255 && group->mLoopCounter >= loops - 1);
    if (finish) {
        // Held tracks sound only on a stop; a pass that ended without one lets them go.
        for (int32_t i = 0; i < group->mNumChildren; ++i) {
            cAudioAssetInstance* child = group->mChildren[i];
            if (child != nullptr && child->mState == AUDIO_INSTANCE_HELD && child->mAsset != nullptr)
                child->mAsset->StopInstance(child, false);
        }
        instance->mState = AUDIO_INSTANCE_FINISHED;
        return;
    }
    // The stop is not graceful, so held tracks are not triggered between passes and mStopping
    // stays unset.
    StopInstance(instance, false);
    for (int32_t i = 0; i < group->mNumChildren; ++i) {
        cAudioAssetInstance* child = group->mChildren[i];
        // The children are released as in ReleaseInstance, but the effect's own instance is kept
        // for the next pass.
        group->mChildren[i] = nullptr;
        if (child != nullptr && child->mAsset != nullptr) child->mAsset->ReleaseInstance(child);
        cSfxTrack* track = GetTrack(i);
        if (track != nullptr && track->mIsStream) track->mAssetHash = -1;
    }
    group->mNumChildren = 0;
    QueuePlayback(instance);
    // QueuePlayback has just set the start time to a new delay, so the current time is added after
    // it: a delay of 0.5 at time 10 gives 10.5. In the other order the time would be overwritten.
    instance->mStartTime += time;
    ++group->mLoopCounter;
    instance->mState = AUDIO_INSTANCE_WAITING;
}

void cSoundEffect::StopInstance(cAudioAssetInstance* instance, bool graceful) { Stop(instance, graceful); }

void cSoundEffect::Stop(cAudioAssetInstance* instance, bool graceful) { StopDepth(instance, graceful, 0); }

// Stops each child in the way its state and track call for. The effect becomes idle at once only
// if all its children do; otherwise UpdateInstance goes on running the rest until they end.
void cSoundEffect::StopDepth(cAudioAssetInstance* instance, bool graceful, int32_t depth) {
    cAudioGroupInstance* group = AsGroup(instance);
    if (group == nullptr) return;
    // This makes the next end of a pass a finish, so a looping effect does not start over after
    // its fades and stop-triggered tracks.
    if (graceful) group->mStopping = true;
    bool allIdle = true;
    for (int32_t i = 0; i < group->mNumChildren; ++i) {
        cAudioAssetInstance* child = group->mChildren[i];
        cSfxTrack* track = GetTrack(i);
        if (child == nullptr || track == nullptr) continue;
        if (graceful && track->TriggersOnStop() && child->mState == AUDIO_INSTANCE_HELD) {
            // The delay of a stop-triggered track counts from the stop, so the effect's elapsed
            // time is added: started at 10, stopped at 14 at normal pitch, a delay of 0.5 becomes
            // 4.5.
            child->mStartTime += PitchScale(*instance) * (GetAudioTime() - instance->mStartTime);
            child->mState = AUDIO_INSTANCE_WAITING;
            if (instance->mParent != nullptr)
                AudioLibLog(AUDIOLOG_REQUESTS, AUDIOLOG_WARNING,
                            "cSoundEffect::Stop - Attempting to TriggerOnStop within a sub-sfx. ReqID = %d",
                            instance->GetReqID());
            allIdle = false;
            continue;
        }
        if (child->GetState() != AUDIO_INSTANCE_IDLE) {
            const float fade = track->GetFadeOutTime();
            // Only a child that is already playing is faded. One still waiting has nothing to fade
            // and is stopped through its asset.
            if (graceful && child->mState == AUDIO_INSTANCE_PLAYING && fade > 0.0f) {
                child->StartFadeOut(fade);
            } else if (auto* nested = dynamic_cast<cSoundEffect*>(child->mAsset)) {
                // The graceful flag is passed down, so stop-triggered tracks and fades inside the
                // nested effect run too. At the nesting limit the child is only marked idle.
                if (depth + 1 < SFX_MAX_NESTING) nested->StopDepth(child, graceful, depth + 1);
                else child->mState = AUDIO_INSTANCE_IDLE;
            } else if (child->mAsset != nullptr) {
                child->mAsset->StopInstance(child, graceful);
            } else {
                child->mState = AUDIO_INSTANCE_IDLE;
            }
        }
        // The state is read again after the stop, because a child that is fading or has
        // stop-triggered tracks of its own is not idle yet.
        if (child->GetState() != AUDIO_INSTANCE_IDLE) allIdle = false;
    }
    if (allIdle) instance->mState = AUDIO_INSTANCE_IDLE;
}

// Pauses only the children that are playing and leaves the effect's own state unchanged, whereas
// ResumeInstance does nothing unless that state is paused.
void cSoundEffect::PauseInstance(cAudioAssetInstance* instance) {
    cAudioGroupInstance* group = AsGroup(instance);
    if (group == nullptr) return;
    for (int32_t i = 0; i < group->mNumChildren; ++i) {
        cAudioAssetInstance* child = group->mChildren[i];
        if (child != nullptr && child->mState == AUDIO_INSTANCE_PLAYING) child->Pause();
    }
}

void cSoundEffect::ResumeInstance(cAudioAssetInstance* instance) {
    cAudioGroupInstance* group = AsGroup(instance);
    if (group == nullptr || instance->mState != AUDIO_INSTANCE_PAUSED) return;
    for (int32_t i = 0; i < group->mNumChildren; ++i) {
        cAudioAssetInstance* child = group->mChildren[i];
        if (child != nullptr && child->mState == AUDIO_INSTANCE_PAUSED) child->Resume();
    }
    instance->mState = AUDIO_INSTANCE_PLAYING;
}

// A target of -1 means the next track and -2 the last one. In a sequence the tracks before the
// target are cut; in the other modes -2 stops the effect gracefully and other targets are handed
// to the children.
void cSoundEffect::AdvanceInstance(cAudioAssetInstance* instance, int32_t targetTrack) {
    cAudioGroupInstance* group = AsGroup(instance);
    if (group == nullptr) return;
    if (mPlaybackMode != 2) {
        // An advance to the last track ends the effect: its stop behaviour runs (so a looping effect of
        // one looping track comes to its end too). Another target goes on to the tracks' own assets.
        if (targetTrack == -2) {
            Stop(instance, true);
            return;
        }
        for (int32_t i = 0; i < group->mNumChildren; ++i) {
            cAudioAssetInstance* child = group->mChildren[i];
            if (child != nullptr && child->mAsset != nullptr) child->mAsset->AdvanceInstance(child, targetTrack);
        }
        return;
    }
    const int32_t target = targetTrack == -2 ? mTrackCount - 1 : targetTrack;
    // The end is exclusive, so the target itself is spared: with 5 tracks and -2 the target is 4,
    // and tracks 0 to 3 are cut. With a single track there is nothing to move on to, so the end
    // becomes 1 and that track is cut.
    const int32_t end = targetTrack == -1 ? group->mNumChildren : std::min(target + (mTrackCount == 1 ? 1 : 0), group->mNumChildren);
    const float e = (GetAudioTime() - instance->mStartTime) * PitchScale(*instance);
    for (int32_t i = 0; i < end; ++i) {
        cAudioAssetInstance* child = group->mChildren[i];
        cSfxTrack* track = GetTrack(i);
        if (child == nullptr || track == nullptr) continue;
        // Copied before the child is faded or stopped, since both can change its state.
        const int32_t state = child->mState;
        if (state == AUDIO_INSTANCE_PLAYING || state == AUDIO_INSTANCE_WAITING) {
            AudioLibLog(AUDIOLOG_REQUESTS, AUDIOLOG_INFO, "cSoundEffect: Skipping track %d, target=%d\n", i, targetTrack);
            const float fade = track->GetFadeOutTime();
            if (state == AUDIO_INSTANCE_PLAYING && fade > 0.0f)
                child->StartFadeOut(fade);
            else if (child->mAsset != nullptr)
                child->mAsset->StopInstance(child, true);
            // The next track's delay counts from the cut.
            if (i == group->mSequenceCursor) {
                // Moving the cursor here keeps UpdateInstance from passing over the cut track
                // itself and adding the elapsed time to the next one a second time.
                group->mSequenceCursor = static_cast<int16_t>(i + 1);
                if (i + 1 < group->mNumChildren && group->mChildren[i + 1] != nullptr)
                    group->mChildren[i + 1]->mStartTime += e;
            }
            // An advance to the next track cuts just one: the first that is playing or waiting.
            if (targetTrack == -1) break;
        } else if (child->mAsset != nullptr) {
            child->mAsset->AdvanceInstance(child, targetTrack);
        }
    }
}

// ---- Split streams ----

cSoundEffect* cSoundEffect::BuildFromSplitStreams(const char* name, const char* bigFile, bool loop) {
    cAudioStore* store = cAudioStore::Instance();
    if (name == nullptr || store == nullptr) return nullptr;
    auto* effect = new cSoundEffect;
    if (effect == nullptr) return nullptr;
    // The rows of each part: front pair, centre and low frequency, surround pair.
    static constexpr int32_t ROUTES[3][2] = {{0, 1}, {2, 3}, {4, 5}};
    // Parts are looked up as name_0, name_1 and so on until the first one missing, so with 0, 1
    // and 3 in the archive only two tracks are built.
    int32_t parts = 0;
    for (int32_t i = 0; i < SFX_MAX_TRACKS; ++i) {
        char part[cSfxTrack::TEXT_SIZE];
        std::snprintf(part, sizeof(part), "%s_%d", name, i);
        tAudioArchiveAsset found;
        if (!store->FindArchiveAsset(part, bigFile != nullptr ? bigFile : "", found)) break;
        auto* track = new cSfxTrack;
        if (track == nullptr) {
            delete effect;
            return nullptr;
        }
        track->mIsStream = true;
        track->SetSample(part);
        track->SetBigFile(bigFile);
        // The loop is set on the tracks, not on the effect, so each part repeats by itself and the
        // effect's pass does not restart.
        if (loop) track->mLoop = true;
        auto* matrix = new (MAP_AUDIO, GetAudioHeap(), MEM_PERM) cSurroundMatrix;
        if (matrix != nullptr) {
            matrix->SetName("Matrix");
            matrix->mRowCount = 2;
            std::memset(matrix->mLevels, 0, sizeof(matrix->mLevels));
            // Row 0 and row 1 each go at full level to one speaker: part 1 sends them to speakers
            // 2 and 3. Parts from 3 on keep an all-zero matrix.
            if (i < 3) {
                matrix->mLevels[0][ROUTES[i][0]] = 1.0f;
                matrix->mLevels[1][ROUTES[i][1]] = 1.0f;
            }
            track->AddChild(matrix);
        }
        track->OnBlockEnd();
        track->SetName("NA");
        effect->AddChild(track);
        ++parts;
    }
    // With just two parts the second is the surround pair rather than centre and low frequency, so
    // its matrix is rewritten to speakers 4 and 5.
    if (parts == 2) {
        if (auto* matrix = static_cast<cSurroundMatrix*>(cAudioObject::FindChildOfClass(effect->GetTrack(1), cSurroundMatrix::CLASS_HASH))) {
            std::memset(matrix->mLevels, 0, sizeof(matrix->mLevels));
            matrix->mLevels[0][4] = 1.0f;
            matrix->mLevels[1][5] = 1.0f;
        }
    }
    // When no part was found this is an effect without tracks, not null; creating an instance of
    // it then fails, because nothing can be queued.
    return effect;
}
