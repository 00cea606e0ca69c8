/*
 * Carries a sound request from its play message to its release. HandleMessage passes each kind of
 * message to a handler: play fills the assets, listeners, emitters and play parameters, while the
 * others act on those or on the playing instance. Emitters are held as handles, sound effects as
 * counted references and rampers as records of one shared pool; Reset gives all of them back.
 * Local variables are the values sound effects read through EvaluateValueSource, and UpdateRampers
 * moves them over time.
 */
#include "library/audiolib/common/audiorequest.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "library/audiolib/common/audioacoustics.h"
#include "library/audiolib/common/audioasset.h"
#include "library/audiolib/common/audioinstance.h"
#include "library/audiolib/common/audiolog.h"
#include "library/audiolib/common/audiomessage.h"
#include "library/audiolib/common/audiomessagekinds.h"
#include "library/audiolib/common/audiomixer.h"
#include "library/audiolib/common/audioserialiser.h"
#include "library/audiolib/common/audiosfx.h"
#include "library/audiolib/common/audiostore.h"
#include "library/audiolib/common/audiosurroundemitter.h"
#include "library/systemlib/common/hash.h"
#include "library/systemlib/common/textnode.h"

namespace {
constexpr uint32_t KEY_ASSET_NAME = HashName("AssetName");
constexpr uint32_t KEY_BIG_FILE_NAME = HashName("BigFileName");
constexpr uint32_t KEY_ASSET_HASH = HashName("AssetHash");
constexpr uint32_t KEY_LISTENER = HashName("Listener");
constexpr uint32_t KEY_EMITTER = HashName("Emitter");
constexpr uint32_t KEY_ENVIRONMENT_ID = HashName("EnvironmentId");
constexpr uint32_t KEY_POSITION = HashName("Position");
constexpr uint32_t KEY_VELOCITY = HashName("Velocity");
constexpr uint32_t KEY_FRONT = HashName("Front");
constexpr uint32_t KEY_TOP = HashName("Top");
constexpr uint32_t KEY_OUTPUT_SCALER = HashName("OutputScaler");
constexpr uint32_t KEY_VOLUME = HashName("Volume");
constexpr uint32_t KEY_PITCH = HashName("Pitch");
constexpr uint32_t KEY_PRIORITY = HashName("Priority");
constexpr uint32_t KEY_VARIABLE_NAME = HashName("LocalVariableName");
constexpr uint32_t KEY_VARIABLE_VALUE = HashName("LocalVariableValue");
constexpr uint32_t KEY_VARIABLE_RAMP = HashName("LocalVariableRampTime");

// Shared by all requests; null until CreateAudioRamperPool succeeds.
tAudioRamperPool* gRamperPool = nullptr;

// Null without a mixer or outside its channels, so callers test the result. Index 0 is a channel
// here, though the play handler reads category 0 in a message as "none given".
cAudioMixerChannel* CategoryChannel(int32_t category) {
    cAudioMixer* mixer = cAudioMixer::Instance();
    if (mixer == nullptr || category < 0 || category >= mixer->GetChannelCount()) return nullptr;
    return mixer->GetChannel(category);
}

// The direct child channel whose name is the text.
cAudioMixerChannel* FindChildChannel(const cAudioMixerChannel& parent, const char* name) {
    const uint32_t hash = HashName(name);
    for (cAudioObject* child = parent.GetFirstChild(); child != nullptr; child = child->GetNextSibling()) {
        // The class test has to come before the cast, since a channel's children may be other
        // audio objects.
        if (!child->IsA(cAudioMixerChannel::CLASS_HASH)) continue;
        cAudioMixerChannel* channel = static_cast<cAudioMixerChannel*>(child);
        if (HashName(channel->GetChannelName()) == hash) return channel;
    }
    return nullptr;
}

// The acoustic world's zone at a point (the first room holding it), or -1.
int32_t FindZoneAt(const COORD3& position) {
    const cSurroundEnvironmentManager* world = GetRequestAcousticWorld();
    int32_t zone = -1;
    // Room for one result is passed, so at most the first room comes back in zone.
    if (world == nullptr || world->FindRoomsAt(position, &zone, 1, true) < 1) return -1;
    return zone;
}
}  // namespace

// ---- Rampers ----

float tAudioRamper::ValueAt(float now) const {
    // The negated test also catches NaN times and an empty span, which would divide by zero below.
    // At or after the end the exact target is returned, free of rounding.
    if (!(mEndTime > mStartTime) || now >= mEndTime) return mTargetValue;
    // Going from 0 to 10 between times 2 and 4, time 3 gives t = 0.5 and, without a curve, the
    // value 5. A time before the start gives the start value.
    const float t = std::clamp((now - mStartTime) / (mEndTime - mStartTime), 0.0f, 1.0f);
    const float shaped = mCurve.IsEmpty() ? t : mCurve.Evaluate(t);
    return mStartValue + (mTargetValue - mStartValue) * shaped;
}

// Runs before a record goes back, because the pool's Free clears just the in-use mark: the next
// user would otherwise inherit the old link, key and curve.
void tAudioRamper::Reset() {
    mCurve.ClearNodes();
    mCurve.mOwner = nullptr;
    mCurve.mOutputParam = 0;
    mCurve.mDuration = 0.0f;
    mKey = 0;
    mStartTime = mEndTime = mStartValue = mTargetValue = 0.0f;
    mRunning = false;
    mNext = nullptr;
}

bool CreateAudioRamperPool(int32_t count, int32_t heap) {
    // A second call keeps the existing pool and its size, whatever count it asks for.
    if (gRamperPool != nullptr) return true;
    gRamperPool = new (MAP_AUDIO, "Array", heap, MEM_PERM, __FILE__, __LINE__) tAudioRamperPool;
    if (gRamperPool != nullptr && gRamperPool->Create(count, MAP_AUDIO, heap, MEM_PERM)) return true;
    // Reached when either the pool object or its storage could not be had; deleting null does
    // nothing.
    delete gRamperPool;
    gRamperPool = nullptr;
    return false;
}

// Requests must have released their rampers before this, because their lists point into the pool's
// storage.
void DestroyAudioRamperPool() {
    delete gRamperPool;
    gRamperPool = nullptr;
}

tAudioRamperPool* GetAudioRamperPool() { return gRamperPool; }

// A constant comes back as it is. A local variable is mapped linearly from the input range to the
// output range. Global sources, other kinds, a missing request and an unset variable all give 0.
float EvaluateValueSource(const tValueSource& source, const cAudioAssetInstance* instance) {
    if (source.mKind == tValueSource::KIND_CONSTANT) return source.mConstant;
    if (source.mKind != tValueSource::KIND_LOCAL_VARIABLE || source.mGlobal) return 0.0f;
    const cAudioRequestState* request = instance != nullptr ? instance->GetRequest() : nullptr;
    float input = 0.0f;
    if (request == nullptr || request->GetLocalVariableFloat(source.mVariable, &input) != AudioResult::SUCCESS)
        return 0.0f;
    const float in0 = source.mIn[0];
    const float in1 = source.mIn[1];
    const float out0 = source.mOut[0];
    const float out1 = source.mOut[1];
    // The ranges come from sound-effect files: an input range of no width maps everything onto out0.
    if (in0 == in1) return out0;
    // Either range may run downward, and std::clamp needs its low bound first, hence the min and
    // max.
    input = std::clamp(input, std::min(in0, in1), std::max(in0, in1));
    // With input 0 to 100 and output 0 to 1, an input of 25 gives 0 + 25 x (-1) / (-100) = 0.25.
    const float result = out0 + (input - in0) * (out0 - out1) / (in0 - in1);
    // Keeps rounding from carrying the result past an end of the output range.
    return std::clamp(result, std::min(out0, out1), std::max(out0, out1));
}

// ---- The request state ----

cAudioRequestState::~cAudioRequestState() {
    // Asset references are dropped in Reset, not here, so a request that holds assets has to pass
    // through STATE_FREE first.
    ReleaseRampers();
    mLocalVariables.Clear();
    ReleaseEmitters();
}

float cAudioRequestState::GetParameter(uint32_t keyHash) const {
    cAudioVariant value;
    // An integer variable reads as 0 here, while GetLocalVariableFloat converts it.
    if (!mLocalVariables.Get(keyHash, value) || value.GetType() != AUDIO_TYPE_FLOAT) return 0.0f;
    return value.AsFloat();
}

bool cAudioRequestState::SetParameter(uint32_t keyHash, float value) {
    return mLocalVariables.Set(keyHash, cAudioVariant::Float(value));
}

// A result other than SUCCESS can come from the play message alone; the remaining handlers return
// nothing, even when they ignore the message.
int32_t cAudioRequestState::HandleMessage(const cAudioMessage& message) {
    switch (message.GetKind()) {
        case AUDIOMSG_PLAY: return HandleMessagePlay(message);
        case AUDIOMSG_MODIFY: HandleMessageModify(message); break;
        case AUDIOMSG_STOP: HandleMessageStop(message); break;
        case AUDIOMSG_REQUEST_CONTROL_259:
        case AUDIOMSG_REQUEST_CONTROL_260: HandleMessagePause(message); break;
        case AUDIOMSG_EDIT_REQUEST_OBJECT_FIELD: HandleMessageEditField(message); break;
        default: break;
    }
    return AudioResult::SUCCESS;
}

// The order of the steps matters. Resolving assets may set the category, the message's category
// overrides that, the sub-mix variant refines it, and the emitter settings and default priority
// are then read from the final one. On a failed resolve, what was already filled stays until
// Reset.
int32_t cAudioRequestState::HandleMessagePlay(const cAudioMessage& message) {
    // 1. The play fields.
    mPlayParams.ApplyMessage(message);
    // 2. Assets by name (and archive); by hash only when no name is given.
    char name[tAudioStringRecord::TEXT_SIZE];
    char bigFile[tAudioStringRecord::TEXT_SIZE];
    for (int32_t i = 0; message.FindString(KEY_ASSET_NAME, name, i); ++i) {
        // The archive at position i belongs to the name at position i; a name without one gets an
        // empty archive.
        if (!message.FindString(KEY_BIG_FILE_NAME, bigFile, i)) bigFile[0] = '\0';
        AddAsset(name, bigFile);
    }
    if (mNumAssets == 0) {
        int32_t hash = 0;
        for (int32_t i = 0; message.FindInt(KEY_ASSET_HASH, &hash, i); ++i) AddAssetHash(static_cast<uint32_t>(hash));
    }
    // 3. Listeners.
    int32_t token = 0;
    for (int32_t i = 0; message.FindInt(KEY_LISTENER, &token, i); ++i) AddListener(token);
    // 4.
    mIsPaused = message.GetBool("IsPaused", false);
    // 5.
    if (!ResolveAssets()) return AudioResult::ERROR_DATA_NOT_FOUND;
    // A headerless stream's format travels with the message; the stream the store binds reads it.
    int32_t hint = 0;
    // Read after ResolveAssets, which sets the hint to 0 for each stream it finds in an archive.
    if (message.FindInt("FormatHint", &hint)) mFormatHint = static_cast<uint32_t>(hint);
    // 6. The category.
    const int32_t category = message.GetInt("MixerCategory", 0);
    // Zero means the message names no category and leaves the one taken from the first sound
    // effect.
    if (category != 0) SetMixerCategory(category);
    // 7. The sub-mix variant of the category: "<name>_<postfix>", else "<name>_Default".
    char postfix[tAudioStringRecord::TEXT_SIZE];
    if (message.FindString("SubMixPostfix", postfix)) {
        if (const cAudioMixerChannel* channel = CategoryChannel(mPlayParams.mMixerCategory)) {
            // Holds two full texts, the separator and the terminator, so the joined name is not
            // cut.
            char childName[2 * tAudioStringRecord::TEXT_SIZE + 16];
            // For channel "Music" and postfix "Night" this looks for "Music_Night", then
            // "Music_Default". If neither is a direct child, the category stays "Music".
            std::snprintf(childName, sizeof(childName), "%s_%s", channel->GetChannelName(), postfix);
            const cAudioMixerChannel* variant = FindChildChannel(*channel, childName);
            if (variant == nullptr) {
                std::snprintf(childName, sizeof(childName), "%s_Default", channel->GetChannelName());
                variant = FindChildChannel(*channel, childName);
            }
            if (variant != nullptr) SetMixerCategory(cAudioMixer::Instance()->IndexOfChannel(variant));
        }
    }
    // 8 to 10. Emitters: the message's own, else one per environment id, else one per position.
    AddMessageEmitters(message, false);
    if (mNumEmitters == 0) AddPooledEmitters(message, false);
    if (mNumEmitters == 0) {
        const cAudioMixerChannel* channel = CategoryChannel(mPlayParams.mMixerCategory);
        if (channel == nullptr) {
            AudioLibLog(AUDIOLOG_REQUESTS, AUDIOLOG_ERROR,
                        "cAudioRequestState::HandleMessagePlay : Invalid Mixer category!");
        } else {
            COORD3 position;
            for (int32_t i = 0; message.FindCoord3(KEY_POSITION, &position, i); ++i) {
                const uint32_t handle = cSurroundEmitter::Take();
                cSurroundEmitter* emitter = cSurroundEmitter::FromHandle(handle);
                // Running out ends the loop but not the request, which goes on with the emitters
                // it already has.
                if (emitter == nullptr) {
                    AudioLibLog(AUDIOLOG_REQUESTS, AUDIOLOG_ERROR,
                                "cAudioRequestState::HandleMessagePlay : Out of SurroundEmitters!");
                    break;
                }
                // The mark tells ReleaseEmitters that this record has to go back to the pool.
                emitter->mPooled = true;
                emitter->mPosition = position;
                emitter->mVelocity = message.GetCoord3(KEY_VELOCITY, COORD3{0.0f, 0.0f, 0.0f}, i);
                emitter->mTop = message.GetCoord3(KEY_TOP, emitter->mTop, i);
                emitter->mFront = message.GetCoord3(KEY_FRONT, emitter->mFront, i);
                emitter->mOutputScaler = message.GetFloat(KEY_OUTPUT_SCALER, 1.0f, i);
                // The message supplies place, motion, axes and output scale; radii, curves, filter
                // and volume come from the category's channel.
                ApplyCategoryEmitterSettings(mPlayParams.mMixerCategory, *emitter, mPlayParams);
                if (!AddEmitter(emitter)) {
                    // A refused emitter is in no slot, so ReleaseEmitters would never return it;
                    // it goes back here.
                    cSurroundEmitter::Give(handle);
                    break;
                }
                mEmittersFromCategory = true;
            }
            // Reached with no position in the message or no emitter to be had. A channel with 2D
            // panning then plays through matrix positioning.
            if (mNumEmitters == 0 && channel->m2DPanEnabled) {
                mPlayParams.SetPositioning(AUDIO_POSITIONING_MATRIX);
                mPlayParams.AddSurroundFlags(cAudioPlayParams::SURROUND_FLAG_MATRIX);
            }
        }
    }
    // 11. Priority and times.
    mPriority = message.GetInt(KEY_PRIORITY, static_cast<int32_t>(CategoryPriority()));
    mGaspDecisionID = message.GetInt("GaspDecisionID", -1);
    mStartTime = message.GetFloat("StartTime", 0.0f);
    mExpireTime = message.GetFloat("ExpireTime", 0.0f);
    mCompletionDelay = message.GetFloat("CompletionDelay", 0.0f);
    mHiFreqUpdate = message.GetBool("HiFreqUpdate", false);
    // 12. The loop count, only when it differs.
    const int32_t loops = message.GetInt("LoopCount", 0);
    if (loops != mPlayParams.mLoopCount) mPlayParams.SetLoopCount(loops);
    // 13.
    mIsSFX = message.GetBool("IsSFX", false);
    // 14. Volume and pitch within their tolerances (the setters compare).
    mPlayParams.SetVolume(message.GetFloat(KEY_VOLUME, mPlayParams.mVolume));
    mPlayParams.SetPitch(message.GetFloat(KEY_PITCH, mPlayParams.mPitch));
    // 15.
    ExtractLocalVariables(message);
    return AudioResult::SUCCESS;
}

// Uses emitters that the sender owns. A refused one is skipped without being given back, and the
// next is still tried.
void cAudioRequestState::AddMessageEmitters(const cAudioMessage& message, bool toInstance) {
    void* object = nullptr;
    for (int32_t i = 0; message.FindObject("Emitter", &object, i); ++i) {
        cAudioEmitter* emitter = static_cast<cAudioEmitter*>(object);
        if (!AddEmitter(emitter)) continue;
        // AddEmitter updates the request's play parameters; a playing instance has its own and
        // needs the emitter there too.
        if (toInstance && mInstance != nullptr) mInstance->mPlayParams.AddEmitter(emitter);
    }
}

// Takes one pool record per environment id. The first refusal ends the loop after returning the
// record just taken.
void cAudioRequestState::AddPooledEmitters(const cAudioMessage& message, bool toInstance) {
    int32_t zone = 0;
    for (int32_t i = 0; message.FindInt(KEY_ENVIRONMENT_ID, &zone, i); ++i) {
        const uint32_t handle = cSurroundEmitter::Take();
        cSurroundEmitter* emitter = cSurroundEmitter::FromHandle(handle);
        if (emitter == nullptr) {
            AudioLibLog(AUDIOLOG_REQUESTS, AUDIOLOG_ERROR,
                        "cAudioRequestState::HandleMessagePlay : Out of SurroundEmitters!");
            return;
        }
        emitter->mPooled = true;
        emitter->ReadFromMessage(message, i);
        if (!AddEmitter(emitter)) {
            cSurroundEmitter::Give(handle);
            return;
        }
        if (toInstance && mInstance != nullptr) mInstance->mPlayParams.AddEmitter(emitter);
    }
}

// The message changes emitters in one of three ways: its own emitters replace the old ones, else
// its environment ids do, else its positions move the existing ones in place. The old set is
// released once the message is known to bring another, so a plain volume change leaves it alone.
void cAudioRequestState::HandleMessageModify(const cAudioMessage& message) {
    const bool playing = mState == STATE_PLAYING && mInstance != nullptr;
    void* object = nullptr;
    int32_t zone = 0;
    if (message.FindObject("Emitter", &object)) {
        ReleaseEmitters();
        AddMessageEmitters(message, playing);
    } else if (message.FindInt(KEY_ENVIRONMENT_ID, &zone)) {
        ReleaseEmitters();
        AddPooledEmitters(message, playing);
    } else {
        for (int32_t i = 0; i < mNumEmitters; ++i) {
            cAudioEmitter* emitter = GetEmitter(i);
            COORD3 position;
            // Position i moves emitter i. With three emitters and two positions, the first two
            // move and the third stays as it was.
            if (!message.FindCoord3(KEY_POSITION, &position, i)) break;
            // Skipped after the position was read, so later positions still match their emitters.
            if (emitter == nullptr) continue;
            emitter->mPosition = position;
            emitter->mVelocity = message.GetCoord3(KEY_VELOCITY, emitter->mVelocity, i);
            COORD3 front;
            COORD3 top;
            // Front and top are taken as a pair; one alone would join a new axis to an old one.
            if (message.FindCoord3(KEY_FRONT, &front, i) && message.FindCoord3(KEY_TOP, &top, i)) {
                emitter->mFront = front;
                emitter->mTop = top;
            }
            emitter->mOutputScaler = message.GetFloat(KEY_OUTPUT_SCALER, emitter->mOutputScaler, i);
            emitter->mChanged = true;
        }
    }
    for (int32_t i = 0; i < mNumEmitters; ++i) {
        cAudioEmitter* emitter = GetEmitter(i);
        // An emitter without a zone is looked up on each modify, so one that was in no room gets
        // another chance after moving.
        if (emitter != nullptr && emitter->mZoneId == -1) emitter->mZoneId = FindZoneAt(emitter->mPosition);
    }
    if (playing) {
        float value = 0.0f;
        if (message.FindFloat(KEY_VOLUME, &value)) mInstance->SetParameter(KEY_VOLUME, value);
        if (message.FindFloat(KEY_PITCH, &value)) mInstance->SetParameter(KEY_PITCH, value);
    }
    ExtractLocalVariables(message);
}

// A fade curve comes first, then a fade time, then a hard stop. A request that is not playing
// ignores the message.
void cAudioRequestState::HandleMessageStop(const cAudioMessage& message) {
    if (mState != STATE_PLAYING || mInstance == nullptr) return;
    void* curve = nullptr;
    if (message.FindObject("FadeOut", &curve) && curve != nullptr) {
        // The message carries an untyped pointer, so the sender must put a cAudioParamCurve under
        // "FadeOut".
        mInstance->StartFadeCurve(static_cast<const cAudioParamCurve*>(curve));
        return;
    }
    const float fadeTime = message.GetFloat("FadeOutTime", 0.0f);
    // An instance in another state has no running sound to fade, so it goes straight to the stop
    // below.
    if (fadeTime > 0.0f && mInstance->GetState() == AUDIO_INSTANCE_PLAYING) {
        mInstance->StartFadeOut(fadeTime);
        return;
    }
    mInstance->Stop(true);
}

void cAudioRequestState::HandleMessagePause(const cAudioMessage& message) {
    if (mState != STATE_PLAYING || mInstance == nullptr) return;
    if (mInstance->IsFadingOut()) {
        AudioLibLog(
            AUDIOLOG_REQUESTS, AUDIOLOG_WARNING,
            "Warning: Attempting to pause or resume request ReqID = %d with a fadeout curve.  This is unsupported.",
            mReqID);
        return;
    }
    if (message.GetKind() == AUDIOMSG_REQUEST_CONTROL_259) {
        // Pausing just sets the flag here; the instance itself is not called.
        mIsPaused = true;
        return;
    }
    mIsPaused = false;
    // The instance is resumed directly in this one case; an ordinary resume ends with the flag
    // cleared.
    if (message.GetBool("ResumeFromQueued", false)) {
        AudioLibLog(AUDIOLOG_REQUESTS, AUDIOLOG_INFO, "cAudioRequestState: Resuming Queued Asset.  ReqID = %d", mReqID);
        mInstance->Resume();
    }
}

// Edits a field in the sound effect's own object tree, then carries a volume or pitch change over
// to the matching playing instance. Requests other than sound effects are left alone.
void cAudioRequestState::HandleMessageEditField(const cAudioMessage& message) {
    if (mInstance == nullptr || mInstance->mAsset == nullptr ||
        mInstance->mAsset->GetKind() != AUDIO_ASSET_SOUND_EFFECT)
        return;
    cAudioObject* tree = mInstance->mAsset->GetObjectTree();
    if (tree == nullptr) return;
    // The remote tool's text: each segment and the segment count are bounded; a path that breaks them,
    // an unknown node or an unknown field changes nothing.
    char path[tAudioStringRecord::TEXT_SIZE];
    char field[tAudioStringRecord::TEXT_SIZE];
    char value[tAudioStringRecord::TEXT_SIZE];
    if (!message.FindString("ObjectPath", path) || !message.FindString("Field", field) ||
        !message.FindString("Value", value) || field[0] == '\0')
        return;
    // The walk starts at the root, so an empty path edits the root itself.
    cAudioObject* node = tree;
    int32_t segments = 0;
    const char* at = path;
    bool first = true;
    while (*at != '\0') {
        const char* end = std::strchr(at, ':');
        const int32_t length = static_cast<int32_t>(end != nullptr ? end - at : std::strlen(at));
        // Both limits are tested before the segment is hashed or searched.
        if (length > MAX_SEGMENT_LENGTH || ++segments > MAX_PATH_SEGMENTS) return;
        const uint32_t hash = HashName(at, length);
        // The first segment may name the root or one of its children: with a root called "Root",
        // "Root:Layer" and "Layer" reach the same node. An empty segment in the middle, as in
        // "a::b", ends the edit.
        if (!(first && hash == tree->GetNameHash())) {
            if (length == 0) return;
            node = node->FindChildByName(hash);
            if (node == nullptr) return;
        }
        first = false;
        if (end == nullptr) break;
        at = end + 1;
    }
    // Read before the edit, because the instance receives the difference. A node going from 0.5 to
    // 0.75 passes 0.25 to AddVolume, which keeps adjustments the instance already has.
    const float oldVolume = node->mVolume;
    const float oldPitch = node->mPitch;
    tAudioKey key;
    key.mText = field;
    key.mLength = static_cast<int32_t>(std::strlen(field));
    key.mHash = HashName(field);
    key.mNoCaseHash = HashNameNoCase(field);
    node->SetValueForKey(key, cTextSpan(value, static_cast<int32_t>(std::strlen(value))));
    cAudioAssetInstance* child = mInstance->mAsset->FindInstanceOfObject(mInstance, node);
    // Without a matching instance the edit still stays in the tree.
    if (child == nullptr) return;
    if (key.mHash == KEY_VOLUME) child->mPlayParams.AddVolume(node->mVolume - oldVolume);
    if (key.mHash == KEY_PITCH) child->mPlayParams.AddPitch(node->mPitch - oldPitch);
}

// The slots are emptied first, so the loop in Reset cannot drop the same reference a second time.
// DropReference undoes the AddReference made in ResolveAssets.
void cAudioRequestState::ReleaseSplitEffect() {
    if (mSplitEffect == nullptr) return;
    for (cAudioAsset*& asset : mAssets)
        if (asset == mSplitEffect) asset = nullptr;
    mSplitEffect->DropReference();
    mSplitEffect->Release();
    mSplitEffect = nullptr;
}

void cAudioRequestState::Reset() {
    // The built effect is this request's alone: it goes with it (its instance was released before).
    ReleaseSplitEffect();
    // Gives back the references ResolveAssets took. Stream slots are null and are passed over;
    // this has to run before the slots and the count are cleared.
    for (int32_t i = 0; i < mNumAssets; ++i) {
        if (mAssets[i] != nullptr && mAssets[i]->GetKind() == AUDIO_ASSET_SOUND_EFFECT) mAssets[i]->DropReference();
    }
    for (int32_t i = 0; i < MAX_ASSETS; ++i) {
        mAssets[i] = nullptr;
        mAssetNames[i].Set("");
        mBigFileNames[i].Set("");
        mAssetHashes[i] = 0;
    }
    mNumAssets = 0;
    mFormatHint = 0;
    ReleaseEmitters();
    for (int32_t& listener : mListeners) listener = 0;
    mPriority = 0;
    mReqID = -1;
    mGaspDecisionID = -1;
    mExtra = 0;
    mPlayParams.Reset();
    mStartTime = mExpireTime = mCompletionDelay = mLingerStart = 0.0f;
    mIsSFX = mNeedsStream = mIsPaused = mWaitForStream = false;
    mEmittersFromCategory = false;
    mInstance = nullptr;
    mHiFreqUpdate = false;
    mState = STATE_FREE;
    mVoicesNeeded = 1;
    mLocalVariables.Clear();
    ReleaseRampers();
}

void cAudioRequestState::SetState(int32_t state) {
    // Freeing goes through Reset, which sets the state itself after everything held has been let
    // go.
    if (state == STATE_FREE) {
        Reset();
        return;
    }
    // The time is stamped on entering the state, so a repeated call restarts the linger.
    if (state == STATE_LINGERING) mLingerStart = GetAudioTime();
    mState = state;
}

// Zero marks an empty slot, so a token of 0 reports success but leaves its slot free for the next
// one.
bool cAudioRequestState::AddListener(int32_t token) {
    for (int32_t& slot : mListeners) {
        if (slot != 0) continue;
        slot = token;
        return true;
    }
    AudioLibLog(AUDIOLOG_REQUESTS, AUDIOLOG_ERROR, "cAudioRequestState::AddListener : Out of listener slots!");
    return false;
}

bool cAudioRequestState::AddEmitter(cAudioEmitter* emitter) {
    // Only records of the pool are kept: a handle stays safe when the record is given back.
    const uint32_t handle = cSurroundEmitter::HandleOf(emitter);
    if (handle == cSurroundEmitter::NO_HANDLE) {
        AudioLibLog(AUDIOLOG_REQUESTS, AUDIOLOG_ERROR,
                    "cAudioRequestState: emitter is not a surround emitter in use; ignored (ReqID = %d)", mReqID);
        return false;
    }
    if (mNumEmitters >= MAX_EMITTERS) {
        AudioLibLog(AUDIOLOG_REQUESTS, AUDIOLOG_ERROR, "cAudioRequestState: Exceeded emitter count!");
        return false;
    }
    // Slots 0 to mNumEmitters - 1 are filled, without gaps.
    mEmitters[mNumEmitters++] = handle;
    emitter->mChanged = true;
    mPlayParams.AddEmitter(emitter);
    return true;
}

// Also null when the stored handle no longer leads to a record, so callers test the result even
// for a valid index.
cAudioEmitter* cAudioRequestState::GetEmitter(int32_t index) const {
    if (index < 0 || index >= mNumEmitters) {
        AudioLibLog(AUDIOLOG_REQUESTS, AUDIOLOG_ERROR, "cAudioRequestState: invalid emitter index!");
        return nullptr;
    }
    return cSurroundEmitter::FromHandle(mEmitters[index]);
}

// Forgets the handles without returning pool records; ReleaseEmitters does that first. The playing
// instance's list is emptied along with the request's.
void cAudioRequestState::ClearEmitters() {
    for (uint32_t& handle : mEmitters) handle = cSurroundEmitter::NO_HANDLE;
    mNumEmitters = 0;
    mPlayParams.ClearEmitters();
    if (mInstance != nullptr) mInstance->mPlayParams.ClearEmitters();
}

void cAudioRequestState::ReleaseEmitters() {
    for (int32_t i = 0; i < mNumEmitters; ++i) {
        cSurroundEmitter* emitter = cSurroundEmitter::FromHandle(mEmitters[i]);
        // Emitters that came with a message are not marked as pooled and stay with their sender.
        if (emitter != nullptr && emitter->mPooled) cSurroundEmitter::Give(mEmitters[i]);
    }
    ClearEmitters();
    mEmittersFromCategory = false;
}

bool cAudioRequestState::AddAssetHash(uint32_t hash) {
    if (mNumAssets >= MAX_ASSETS) {
        AudioLibLog(AUDIOLOG_REQUESTS, AUDIOLOG_ERROR, "cAudioRequestState: Exceeded asset count!");
        return false;
    }
    mAssetHashes[mNumAssets++] = hash;
    // A stream is found in its archive by name, so an asset known by hash alone is treated as a
    // sound effect.
    mIsSFX = true;
    return true;
}

bool cAudioRequestState::AddAsset(const char* name, const char* bigFile) {
    if (mNumAssets >= MAX_ASSETS) {
        AudioLibLog(AUDIOLOG_REQUESTS, AUDIOLOG_ERROR, "cAudioRequestState: Exceeded asset count!");
        return false;
    }
    if (name == nullptr) name = "";
    if (bigFile == nullptr) bigFile = "";
    const cAudioStore* store = cAudioStore::Instance();
    // With a store the archive takes part in the hash; without one the name alone is hashed.
    const uint32_t hash =
        static_cast<uint32_t>(store != nullptr ? store->HashAssetName(name, bigFile) : HashName(name));
    mAssetNames[mNumAssets].Set(name);
    mBigFileNames[mNumAssets].Set(bigFile);
    // The three arrays share one index, so the count goes up after the last of them is written.
    mAssetHashes[mNumAssets++] = hash;
    return true;
}

const char* cAudioRequestState::GetAssetName(int32_t index) const {
    return index >= 0 && index < mNumAssets ? mAssetNames[index].GetText() : "";
}

const char* cAudioRequestState::GetBigFileName(int32_t index) const {
    return index >= 0 && index < mNumAssets ? mBigFileNames[index].GetText() : "";
}

// Any one sign is enough: a resolved sound effect, no asset name, an archive whose name starts
// with "fx_", or the flag. ResolveAssets uses the answer to decide whether a failed search may go
// on to streams.
bool cAudioRequestState::IsSoundEffectRequest() const {
    if (mAssets[0] != nullptr && mAssets[0]->GetKind() == AUDIO_ASSET_SOUND_EFFECT) return true;
    if (mAssetNames[0].GetText()[0] == '\0') return true;
    if (std::strncmp(mBigFileNames[0].GetText(), "fx_", 3) == 0) return true;
    return mIsSFX;
}

void cAudioRequestState::SetMixerCategory(int32_t id) {
    if (id < 0) {
        AudioLibLog(AUDIOLOG_REQUESTS, AUDIOLOG_WARNING,
                    "Warning: Invalid mixer category ID %d attempted to be assigned.", id);
        return;
    }
    mPlayParams.SetMixerCategory(id);
}

// Works in two passes. The first looks for every asset as a loaded sound effect. If one is missing
// and the request is not a sound effect request, the second looks for all of them as streams in
// their archives.
bool cAudioRequestState::ResolveAssets() {
    if (mNumAssets == 0) return false;
    cAudioStore* store = cAudioStore::Instance();
    bool found = store != nullptr;
    for (int32_t i = 0; found && i < mNumAssets; ++i) {
        // A slot already resolved is skipped, so calling this again does not count its reference
        // twice.
        if (mAssets[i] != nullptr) continue;
        int32_t bank = TRY_ALL;
        cAudioAsset* asset = store->FindAsset(static_cast<int32_t>(mAssetHashes[i]), &bank);
        if (asset == nullptr || asset->GetKind() != AUDIO_ASSET_SOUND_EFFECT) {
            found = false;
            break;
        }
        // If a later asset is missing, the references taken so far stay in their slots until Reset
        // drops them.
        asset->AddReference();
        mAssets[i] = asset;
        // The first asset speaks for the request: its category applies if none was set, and its
        // estimate, at least 1, becomes the voice count.
        if (i == 0) {
            if (mPlayParams.mMixerCategory == 0) mPlayParams.SetMixerCategory(asset->GetMixerCategory());
            // What admission reserves: the effect's estimate, its tracks counted together.
            mVoicesNeeded = std::max(asset->GetVoiceEstimate(), 1);
        }
    }
    if (found) return true;
    if (IsSoundEffectRequest()) {
        if (mAssetNames[0].GetText()[0] != '\0')
            AudioLibLog(AUDIOLOG_REQUESTS, AUDIOLOG_WARNING,
                        "Warning: Did not find all SFX assets for ReqID = %d, AssetName = %s, BigFile = %s", mReqID,
                        mAssetNames[0].GetText(), mBigFileNames[0].GetText());
        else
            AudioLibLog(AUDIOLOG_REQUESTS, AUDIOLOG_WARNING,
                        "Warning: Did not find all SFX assets for ReqID = %d, AssetHash = #%d", mReqID,
                        static_cast<int32_t>(mAssetHashes[0]));
        return false;
    }
    // A stream: each file looked up in its archive under its own name, or as the first of its parts.
    for (int32_t i = 0; i < mNumAssets; ++i) {
        tAudioArchiveAsset entry;
        const char* name = mAssetNames[i].GetText();
        const char* bigFile = mBigFileNames[i].GetText();
        if (store != nullptr && store->FindArchiveAsset(name, bigFile, entry)) {
            // The archive entry's own name replaces the requested one, so the hash is computed
            // again to match it.
            mAssetNames[i].Set(entry.mName);
            mAssetHashes[i] = static_cast<uint32_t>(store->HashAssetName(entry.mName, bigFile));
            mFormatHint = 0;
            continue;
        }
        char firstPart[tAudioStringRecord::TEXT_SIZE + 4];
        // A file split into parts is recognised by its first: "intro" is tried as "intro_0".
        std::snprintf(firstPart, sizeof(firstPart), "%s_0", name);
        if (store == nullptr || !store->FindArchiveAsset(firstPart, bigFile, entry)) {
            AudioLibLog(AUDIOLOG_REQUESTS, AUDIOLOG_WARNING, "Warning: Cannot find stream %s inside big file %s!", name,
                        bigFile);
            return false;
        }
        // The parts play together as the stream tracks of a sound effect built for this request; it
        // starts paused and its playback lifts the pause once every part's stream is ready.
        cSoundEffect* parts = cSoundEffect::BuildFromSplitStreams(name, bigFile, mPlayParams.mLoopCount != 0);
        if (parts == nullptr || parts->GetTrackCount() == 0) {
            if (parts != nullptr) parts->Release();
            AudioLibLog(AUDIOLOG_REQUESTS, AUDIOLOG_WARNING,
                        "Warning: Cannot play the split stream %s inside big file %s!", name, bigFile);
            return false;
        }
        // An effect built by an earlier call has to go before mSplitEffect is overwritten, or
        // nothing would lead to it any more.
        ReleaseSplitEffect();
        parts->AddReference();
        mSplitEffect = parts;
        mAssets[i] = parts;
        mVoicesNeeded = std::max(parts->GetVoiceEstimate(), 1);
        mIsPaused = true;
        mWaitForStream = true;
        // A split stream settles the whole request: later assets are not looked up, and
        // mNeedsStream is not set because the parts play as a sound effect.
        return true;
    }
    // Reached when every asset was found whole in its archive.
    mNeedsStream = true;
    mVoicesNeeded = 1;
    return true;
}

// Copies the channel's distance, filter and curve settings into the emitter. Without a channel for
// the category, the emitter and the parameters stay untouched.
void cAudioRequestState::ApplyCategoryEmitterSettings(int32_t category, cAudioEmitter& emitter,
                                                      cAudioPlayParams& params) {
    const cAudioMixerChannel* channel = CategoryChannel(category);
    if (channel == nullptr) return;
    static constexpr uint32_t EFFECTIVE_RADIUS = HashName("EffectiveRadius");
    static constexpr uint32_t CHANNEL_RADIUS = HashName("ChannelRadius");
    static constexpr uint32_t INNER_RADIUS = HashName("InnerRadius");
    static constexpr uint32_t FILTER_SCALER = HashName("FilterScaler");
    const float radius = channel->GetParamValue(EFFECTIVE_RADIUS);
    // One radius serves twice, as the emitter's own and as the scale of its distance curves.
    emitter.mRadius = radius;
    emitter.mCurveDistanceScaler = radius;
    emitter.mChannelRadius = channel->GetParamValue(CHANNEL_RADIUS);
    // The lower limit holds even when the channel gives a smaller inner radius or none.
    emitter.mInnerRadius = std::max(channel->GetParamValue(INNER_RADIUS), MIN_CATEGORY_INNER_RADIUS);
    // A channel has no emitter level of its own (its volume reaches the voice through the category):
    // the positional levels keep their own scale.
    emitter.mVolume = 1.0f;
    emitter.mFilterMode = channel->mFilterMode;
    emitter.mFilterScaler = channel->GetParamValue(FILTER_SCALER);
    for (int32_t i = 0; i < cAudioEmitter::CURVES; ++i) emitter.mCurves[i] = channel->mCurves[i];
    emitter.mChanged = true;
    // A channel carries no surround switch: the block's surround bit follows its "off".
    if ((params.mSurroundFlags & cAudioPlayParams::SURROUND_FLAG_20) != 0) params.SetSurroundFlag20(false);
}

float cAudioRequestState::CategoryPriority() const {
    const cAudioMixerChannel* channel = CategoryChannel(mPlayParams.mMixerCategory);
    return channel != nullptr ? std::round(channel->GetParamValue(KEY_PRIORITY)) : 0.0f;
}

float cAudioRequestState::GetInstanceStartTime() const { return mInstance != nullptr ? mInstance->mStartTime : 0.0f; }

float cAudioRequestState::GetPlaybackTime() const { return mInstance != nullptr ? mInstance->GetPlaybackTime() : 0.0f; }

void cAudioRequestState::DescribeRequest(const char* stateName) const {
    int32_t priority = mPriority;
    // Priority 0 counts as unset in the log line: the category's rounded priority is shown
    // instead, or 1 when the category has no channel.
    if (priority == 0 && mPlayParams.mMixerCategory != 0) {
        const cAudioMixerChannel* channel = CategoryChannel(mPlayParams.mMixerCategory);
        priority = channel != nullptr ? static_cast<int32_t>(std::round(channel->GetParamValue(KEY_PRIORITY))) : 1;
    }
    AudioLibLog(AUDIOLOG_REQUESTS, AUDIOLOG_ERROR,
                "- ReqID: %04d  State: %s  AssetName: %s  AssetHash: #%d  Loop: %s  Priority: %d  A.Start: %.2f  Vol: "
                "%.2f  Hi-Freq: %s",
                mReqID, stateName != nullptr ? stateName : "", mAssetNames[0].GetText(),
                static_cast<int32_t>(mAssetHashes[0]), mPlayParams.mLoopCount != 0 ? "True" : "False", priority,
                static_cast<double>(GetInstanceStartTime()), static_cast<double>(mPlayParams.mVolume),
                NeedsHighFrequencyUpdate() ? "True" : "False");
}

// ---- Local variables ----

void cAudioRequestState::ExtractLocalVariables(const cAudioMessage& message) {
    // One time for the whole message, so all ramps it starts run together.
    const float now = GetAudioTime();
    int32_t name = 0;
    for (int32_t i = 0; message.FindInt(KEY_VARIABLE_NAME, &name, i); ++i) {
        const uint32_t key = static_cast<uint32_t>(name);
        cAudioVariant value;
        // Names and values pair up by position, so the first name without a value ends the list.
        if (!message.FindVariant(KEY_VARIABLE_VALUE, value, i)) break;
        const float ramp = message.GetFloat(KEY_VARIABLE_RAMP, 0.0f, i);
        tAudioRamper* ramper = nullptr;
        if (ramp > 0.0f) {
            // A ramp time does not ramp this value. The value is set at once and the ramper
            // installed beside it waits for the next target. Value 0 with ramp time 2, then value
            // 10 without one, sets 0 now and later moves from 0 to 10 over 2 seconds.
            if (value.GetType() == AUDIO_TYPE_FLOAT) SetLocalVariableFloat(key, value.AsFloat());
            ramper = InstallRamper(key, ramp, now);
        } else {
            ramper = const_cast<tAudioRamper*>(FindRamper(key));
        }
        // Integers are set directly and never ramped, even when a ramper was just installed.
        if (value.GetType() == AUDIO_TYPE_INT) {
            SetLocalVariableInt(key, value.AsInt());
            continue;
        }
        const float target = value.AsFloat();
        // No ramper, including when the pool had none left, means the value changes at once.
        if (ramper == nullptr) {
            SetLocalVariableFloat(key, target);
            continue;
        }
        // Repeating the current target leaves a running ramp undisturbed instead of starting it
        // over. It is also how the value that came with a new ramper ends here, as InstallRamper
        // made it the target.
        if (ramper->mCurve.mOwner == nullptr || target == ramper->mTargetValue) continue;
        float current = 0.0f;
        // Starting from the variable's present value lets a new target in mid-ramp continue
        // without a jump.
        GetLocalVariableFloat(key, &current);
        ramper->mStartTime = now;
        ramper->mEndTime = now + ramper->mCurve.mDuration;
        ramper->mStartValue = current;
        ramper->mTargetValue = target;
        ramper->mRunning = true;
    }
}

tAudioRamper* cAudioRequestState::InstallRamper(uint32_t key, float duration, float now) {
    // The new record is taken before the old one is freed, so with a full pool the variable's
    // existing ramper stays in the list.
    tAudioRamper* ramper = gRamperPool != nullptr ? gRamperPool->Allocate() : nullptr;
    if (ramper == nullptr) {
        AudioLibLog(AUDIOLOG_REQUESTS, AUDIOLOG_ERROR, "cAudioRequestState::ExtractLocalVariables : Out of rampers!");
        return nullptr;
    }
    ramper->mCurve.StartRamp(this, key, duration);
    ramper->mKey = key;
    float current = 0.0f;
    // An unset variable leaves current at 0, so its first ramp begins there.
    GetLocalVariableFloat(key, &current);
    // Start equals end and current equals target: the ramper is idle until ExtractLocalVariables
    // gives it another target.
    ramper->mStartTime = ramper->mEndTime = now;
    ramper->mStartValue = ramper->mTargetValue = current;
    ramper->mRunning = false;
    // At most one per variable: the one it replaces goes back.
    for (tAudioRamper** link = &mRampers; *link != nullptr; link = &(*link)->mNext) {
        if ((*link)->mKey != key) continue;
        tAudioRamper* old = *link;
        *link = old->mNext;
        old->Reset();
        gRamperPool->Free(old);
        break;
    }
    ramper->mNext = mRampers;
    mRampers = ramper;
    return ramper;
}

void cAudioRequestState::ReleaseRampers() {
    while (mRampers != nullptr) {
        tAudioRamper* ramper = mRampers;
        // The head moves on before Reset clears the record's link; the other way round the rest of
        // the list would be lost.
        mRampers = ramper->mNext;
        ramper->Reset();
        if (gRamperPool != nullptr) gRamperPool->Free(ramper);
    }
}

const tAudioRamper* cAudioRequestState::FindRamper(uint32_t key) const {
    for (const tAudioRamper* ramper = mRampers; ramper != nullptr; ramper = ramper->mNext)
        if (ramper->mKey == key) return ramper;
    return nullptr;
}

int32_t cAudioRequestState::CountRampers() const {
    int32_t count = 0;
    for (const tAudioRamper* ramper = mRampers; ramper != nullptr; ramper = ramper->mNext) ++count;
    return count;
}

// A missing variable leaves out untouched. A null out turns the call into a test of whether the
// variable exists.
int32_t cAudioRequestState::GetLocalVariableInt(uint32_t key, int32_t* out) const {
    cAudioVariant value;
    if (!mLocalVariables.Get(key, value)) return AudioResult::ERROR_DATA_NOT_FOUND;
    if (out != nullptr) *out = value.AsInt();
    return AudioResult::SUCCESS;
}

int32_t cAudioRequestState::GetLocalVariableFloat(uint32_t key, float* out) const {
    cAudioVariant value;
    if (!mLocalVariables.Get(key, value)) return AudioResult::ERROR_DATA_NOT_FOUND;
    if (out != nullptr) *out = value.AsFloat();
    return AudioResult::SUCCESS;
}

int32_t cAudioRequestState::SetLocalVariableInt(uint32_t key, int32_t value, bool onlyIfAbsent) {
    // With onlyIfAbsent an existing value wins, and the call still reports SUCCESS.
    if (!(onlyIfAbsent && mLocalVariables.Has(key))) mLocalVariables.Set(key, cAudioVariant::Int(value));
    return AudioResult::SUCCESS;
}

int32_t cAudioRequestState::SetLocalVariableFloat(uint32_t key, float value, bool onlyIfAbsent) {
    if (!(onlyIfAbsent && mLocalVariables.Has(key))) mLocalVariables.Set(key, cAudioVariant::Float(value));
    return AudioResult::SUCCESS;
}

// Writes each running ramp's value into its variable, where EvaluateValueSource reads it.
void cAudioRequestState::UpdateRampers(float now) {
    for (tAudioRamper* ramper = mRampers; ramper != nullptr; ramper = ramper->mNext) {
        if (ramper->mCurve.mOwner == nullptr || !ramper->mRunning) continue;
        SetParameter(ramper->mKey, ramper->ValueAt(now));
        // Stopped after the write, so the last update has stored the exact target. The ramper
        // stays in the list and serves the variable's next target.
        if (now >= ramper->mEndTime) ramper->mRunning = false;
    }
}
